// Many replacements put in place together: each output's content is flushed to the disk before
// any of its group is renamed, and the folders once each afterwards, so that a batch waits for
// the disk once per group rather than once per file.
#pragma once

#include "Descriptor.h"
#include "TemporaryFiles.h"

#include <cstddef>
#include <functional>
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

/// The calls that put a group in place; each gives 0 or the system's error number. Tests make them
/// fail; everyone else takes SystemCommitCalls.
struct CommitCalls
{
    std::function<int(int fd)> flushFile;
    std::function<int(int folderFd, const char* from, const char* to)> rename;
    std::function<int(int folderFd)> flushFolder;
};

/// The system's fsync and renameat.
CommitCalls SystemCommitCalls();

/// One output whose new content is whole in its temporary file, waiting to be put in place.
struct FinishedReplacement
{
    CFileDescriptor folder;  ///< the target's folder
    FolderIdentity folderId; ///< and its identity
    std::string name;        ///< the target's name in it
    TemporaryFile written;   ///< the new content, named or not
    std::string path;        ///< the target as its caller named it, for reports
    int error = 0;           ///< the system's error number once the commit failed for it
};

/// Puts the group in place: flushes every temporary's data to the disk, then renames each over
/// its target, then flushes each distinct folder once. A failed flush of the data fails the whole
/// group, every output keeping its old content; a failed rename fails its output alone. Each
/// output's error tells its outcome; no temporary stays behind.
void CommitGroup(std::vector<FinishedReplacement>& group, const CommitCalls& calls);

/// The replacements of one batch (a command over many files): the folders of its outputs are
/// cleaned of stale temporaries once each, and finished outputs are put in place a group at a
/// time, a group as large as the process's descriptor limit allows, since each waiting output
/// holds its file and its folder open. Failures found at a group's commit go to the report.
class CReplacementBatch
{
public:
    using Report = std::function<void(const std::string& path, int error)>;

    explicit CReplacementBatch(Report report, std::size_t groupSize = GroupSizeForOpenFiles(),
                               CommitCalls calls = SystemCommitCalls());
    /// Commits what still waits.
    ~CReplacementBatch();
    CReplacementBatch(const CReplacementBatch&) = delete;
    CReplacementBatch& operator=(const CReplacementBatch&) = delete;

    /// Removes the stale temporaries of the folder folderFd unless this batch has done so already.
    void CleanFolderOnce(int folderFd);

    /// Takes a finished output; commits its group once the group is full.
    void Add(FinishedReplacement finished);

    /// Commits the outputs that wait; every failure is reported when it returns.
    void Commit();

    /// The group size that the current limit on open descriptors allows, with room to spare for
    /// the files a conversion has open besides.
    static std::size_t GroupSizeForOpenFiles();

private:
    Report m_report;
    std::size_t m_groupSize;
    CommitCalls m_calls;
    std::set<FolderIdentity> m_cleaned;
    std::vector<FinishedReplacement> m_waiting;
};

/// The identity of the folder open as folderFd; false when it cannot be looked at.
bool IdentifyFolder(int folderFd, FolderIdentity& identity);
