#include "ReplacementBatch.h"

#include "PosixDisk.h"
#include "TemporaryCleanup.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <utility>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Descriptors kept for what a conversion opens besides its waiting outputs: the standard streams,
// its source, the output being written and its folder, a helper's pipes.
constexpr rlim_t kSpareDescriptors = 64;
// Waiting outputs hold their pages; beyond this many a longer group saves nothing worth having.
constexpr std::size_t kLargestGroup = std::size_t{1} << 16;

/// Takes the temporary file away: closed, and unlinked when it has a name.
void Remove(FinishedReplacement& output)
{
    output.written.fd.Close();
    if (!output.written.name.empty())
        ::unlinkat(output.folder.Get(), output.written.name.c_str(), 0);
    output.written.name.clear();
}

/// Puts one flushed output in place; the system's error number, or 0.
int Rename(FinishedReplacement& output, CPosixDisk& disk)
{
    // An unnamed file gets a name only now, for the instant before the rename.
    if (output.written.name.empty())
        if (const int error = NameTemporary(output.folder.Get(), output.written); error != 0)
            return error;
    const int error =
        disk.RenameInFolder(output.folder.Get(), output.written.name.c_str(), output.name.c_str());
    if (error == 0)
        output.written.name.clear();
    return error;
}
} // namespace

bool IdentifyFolder(int folderFd, FolderIdentity& identity)
{
    struct stat st
    {
    };
    if (::fstat(folderFd, &st) != 0)
        return false;
    identity = {st.st_dev, st.st_ino};
    return true;
}

void CommitGroup(std::vector<FinishedReplacement>& group, CPosixDisk& disk)
{
    // Every output's data is on the disk before the first rename, so that a crash at any moment
    // leaves each target old or whole; their write-back started when each was finished.
    int flushError = 0;
    for (auto it = group.begin(); it != group.end() && flushError == 0; ++it)
        flushError = disk.FlushFile(it->written.fd.Get());
    for (FinishedReplacement& output : group)
    {
        output.error = flushError != 0 ? flushError : Rename(output, disk);
        output.renamed = output.error == 0;
        if (output.error != 0)
            Remove(output);
    }
    // The renames are on the disk once each folder is; a folder that cannot be flushed (EINVAL)
    // is one whose file system keeps its names without being asked. Renamed is renamed: when the
    // flush fails, what a power cut would leave is not known, and no undoing would be surer.
    std::map<FolderIdentity, int> folderErrors;
    for (FinishedReplacement& output : group)
    {
        if (output.error != 0)
            continue;
        const auto [it, isNew] = folderErrors.try_emplace(output.folderId, 0);
        if (isNew)
            it->second = disk.FlushFolder(output.folder.Get());
        if (it->second != 0 && it->second != EINVAL)
            output.error = it->second;
    }
    for (FinishedReplacement& output : group)
        if (const int error = output.written.fd.Close(); error != 0 && output.error == 0)
            output.error = error;
}

CPosixReplacementBatch::CPosixReplacementBatch(Report report, std::size_t groupSize,
                                               CPosixDisk& disk)
    : m_report(std::move(report)), m_groupSize(std::max<std::size_t>(groupSize, 1)), m_disk(disk)
{
}

CPosixReplacementBatch::~CPosixReplacementBatch()
{
    Commit();
}

void CPosixReplacementBatch::CleanFolderOnce(int folderFd)
{
    // Its own temporaries are never stale, so one look per folder is enough for a batch.
    FolderIdentity identity;
    if (!IdentifyFolder(folderFd, identity) || m_cleaned.insert(identity).second)
        RemoveStaleTemporaries(folderFd);
}

void CPosixReplacementBatch::Add(FinishedReplacement finished)
{
    m_waiting.push_back(std::move(finished));
    if (m_waiting.size() >= m_groupSize)
        Commit();
}

void CPosixReplacementBatch::Commit()
{
    if (m_waiting.empty())
        return;
    CommitGroup(m_waiting, m_disk);
    std::vector<FinishedReplacement> group = std::exchange(m_waiting, {});
    for (const FinishedReplacement& output : group)
        if (output.error != 0)
            m_report(output.path, output.error,
                     output.renamed ? Failure::newUnconfirmed : Failure::oldKept);
}

std::size_t CPosixReplacementBatch::GroupSizeForOpenFiles()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur <= kSpareDescriptors)
        return 1;
    // Each waiting output holds two descriptors: its file and its folder.
    const rlim_t free = (limit.rlim_cur - kSpareDescriptors) / 2;
    return free >= kLargestGroup ? kLargestGroup : std::max<std::size_t>(free, 1);
}
