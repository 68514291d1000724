// The disk of a POSIX system: files reached through descriptors, replaced through temporary files
// renamed over their targets.
#pragma once

#include "Disk.h"

#include <cstddef>

/// The POSIX implementation of the disk. SystemDisk() gives one; a test may derive from it to make
/// the calls that put a batch's group in place fail.
class CPosixDisk : public CDisk
{
public:
    DiskOpening<CDiskReader> OpenRead(const std::string& strPath, FileKinds eKinds) override;
    FileReadState ReadWholeFile(const std::string& strPath, std::string& strBytes) override;
    DiskOpening<CDiskWriter> StartReplacement(const std::string& strPath, FileKinds eKinds,
                                              CReplacementBatch* pBatch = nullptr) override;
    std::unique_ptr<CReplacementBatch> StartBatch(CReplacementBatch::Report report) override;
    std::optional<FileIdentity> Identify(const std::string& strPath, FileKinds eKinds) override;
    ReplacedFile WhatWritingReplaces(const std::string& strPath) override;
    std::vector<std::size_t> FirstOfSameName(const std::vector<std::string>& paths) override;
    bool MayWriteIn(const std::string& strFolder) override;
    bool MayWrite(const std::string& strPath) override;
    bool CreatePrivateFolders(const std::string& strFolder) override;

    /// A batch whose groups hold at most groupSize outputs.
    std::unique_ptr<CReplacementBatch> StartBatch(CReplacementBatch::Report report,
                                                  std::size_t groupSize);

    // The calls that put a batch's group in place; each gives 0 or the system's error number.

    /// Flushes the data of the file open as fd to the disk.
    virtual int FlushFile(int fd);

    /// Renames from over to, both in the folder open as folderFd.
    virtual int RenameInFolder(int folderFd, const char* from, const char* to);

    /// Flushes the names in the folder open as folderFd to the disk.
    virtual int FlushFolder(int folderFd);
};
