// Many replacements put in place together: each output's content is flushed to the disk before
// any of its group is renamed, and the folders once each afterwards, so that a batch waits for
// the disk once per group rather than once per file.
#pragma once

#include "Descriptor.h"
#include "Disk.h"
#include "TemporaryFiles.h"

#include <cstddef>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <sys/types.h>

/// A folder as the system knows it, however it was reached.
struct FolderIdentity
{
    dev_t device = 0;
    ino_t inode = 0;

    bool operator<(const FolderIdentity& other) const
    {
        return std::tie(device, inode) < std::tie(other.device, other.inode);
    }
};

class CPosixDisk;

/// One output whose new content is whole in its temporary file, waiting to be put in place.
struct FinishedReplacement
{
    CFileDescriptor folder;  ///< the target's folder
    FolderIdentity folderId; ///< and its identity
    std::string name;        ///< the target's name in it
    TemporaryFile written;   ///< the new content, named or not
    std::string path;        ///< the target as its caller named it, for reports
    int error = 0;           ///< the system's error number once the commit failed for it
    bool renamed = false;    ///< the new content is in place, whatever error says
};

/// Puts the group in place through the disk's calls: flushes every temporary's data to the disk,
/// then renames each over its target, then flushes each distinct folder once. A failed flush of the
/// data fails the whole group, every output keeping its old content; a failed rename fails its
/// output alone; a failed flush of a folder fails the outputs renamed in it, which hold their new
/// content by then. Each output's error and renamed tell its outcome; no temporary stays behind.
void CommitGroup(std::vector<FinishedReplacement>& group, CPosixDisk& disk);

/// The replacements of one batch (a command over many files): the folders of its outputs are
/// cleaned of stale temporaries once each, and finished outputs are put in place a group at a
/// time, a group as large as the process's descriptor limit allows, since each waiting output
/// holds its file and its folder open. Failures found at a group's commit go to the report.
class CPosixReplacementBatch : public CReplacementBatch
{
public:
    /// Puts its groups in place through the calls of disk.
    CPosixReplacementBatch(Report report, std::size_t groupSize, CPosixDisk& disk);
    /// Commits what still waits.
    ~CPosixReplacementBatch() override;
    CPosixReplacementBatch(const CPosixReplacementBatch&) = delete;
    CPosixReplacementBatch& operator=(const CPosixReplacementBatch&) = delete;

    /// Removes the stale temporaries of the folder folderFd unless this batch has done so already.
    void CleanFolderOnce(int folderFd);

    /// Takes a finished output; commits its group once the group is full.
    void Add(FinishedReplacement finished);

    void Commit() override;

    /// The group size that the current limit on open descriptors allows, with room to spare for
    /// the files a conversion has open besides.
    static std::size_t GroupSizeForOpenFiles();

private:
    Report m_report;
    std::size_t m_groupSize;
    CPosixDisk& m_disk;
    std::set<FolderIdentity> m_cleaned;
    std::vector<FinishedReplacement> m_waiting;
};

/// The identity of the folder open as folderFd; false when it cannot be looked at.
bool IdentifyFolder(int folderFd, FolderIdentity& identity);
