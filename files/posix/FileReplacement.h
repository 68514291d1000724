// One way to replace a file so that it holds either its old or its new content.
#pragma once

#include "Descriptor.h"
#include "RegularFile.h"
#include "ReplacementBatch.h"
#include "ReplacementPlan.h"
#include "TemporaryFiles.h"

#include <cstddef>
#include <string>

/// New content for the file at a path, which Commit puts there whole. Until then it goes to a
/// temporary file in the same folder (unnamed where the system allows), so that the old file
/// stays as it was whatever happens to the process; destroyed uncommitted, it leaves the old file
/// untouched and no temporary file behind. A symbolic link is written through, and another user's
/// file in a shared sticky folder written at all, only where the kernel's rules allow it (see
/// ChooseReplacement), the mode of an existing file kept. An existing writable
/// file whose folder refuses new files is written in place: the content is staged in $TMPDIR and
/// copied over the old one at the commit, once the space for it is reserved. Two cases are
/// written directly: a file that is not a regular file (with FileKinds::any only), and one of the
/// process's own descriptors named as a file (/dev/stdout).
class CFileReplacement : public CDiskWriter
{
public:
    /// Prepares the replacement; check IsOpen(). With a batch, a replacement beside its target is
    /// handed to the batch at the commit, which puts it in place with the rest of its group;
    /// without one, it is a group of its own.
    /// The commit goes through the calls of disk.
    CFileReplacement(CPosixDisk& disk, const std::string& strPath, FileKinds eKinds,
                     CPosixReplacementBatch* pBatch = nullptr);
    ~CFileReplacement() override;
    CFileReplacement(const CFileReplacement&) = delete;
    CFileReplacement& operator=(const CFileReplacement&) = delete;

    /// True when the new content can be written.
    bool IsOpen() const { return m_written.fd.IsOpen(); }

    /// Writes all nSize bytes; false when any of them could not be written.
    bool Write(const char* pData, std::size_t nSize) override;

    /// Flushes the content to the disk and puts it in place, or hands it to the batch, which
    /// reports what fails from then on; false (old file kept where there is one) when anything
    /// failed since the open. True with Error() set when only the flush of the folder failed
    /// after the rename. Called at most once.
    bool Commit() override;

    /// The system's error number of the first failure; 0 when nothing failed.
    int Error() const override { return m_nError; }

private:
    bool Fail(int nError);
    void Discard();
    void OpenDirect(const ReplacementPlan& plan, FileKinds eKinds);
    bool PutInPlace();
    bool CopyInPlace();
    void StartWriteBack();

    CPosixDisk& m_disk;
    int m_nError = 0;
    ReplacementMode m_eMode = ReplacementMode::beside;
    CPosixReplacementBatch* m_pBatch = nullptr;
    std::string m_strPath;
    CFileDescriptor m_folder; // beside: the target's folder
    std::string m_strName;    // beside: the target's name in it
    // Where Write puts the content: a temporary file, a staging file, or the target (direct).
    TemporaryFile m_written;
    CFileDescriptor m_target;     // in place: the target, written at the commit
    std::size_t m_nFlushed = 0;   // bytes whose way to the disk has been started
    std::size_t m_nUnflushed = 0; // bytes written behind those
    bool m_bUnconfirmed = false;  // in place, but the folder's flush failed
};
