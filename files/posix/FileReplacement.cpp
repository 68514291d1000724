#include "FileReplacement.h"

#include "Interrupted.h"
#include "TemporaryCleanup.h"

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr unsigned kNewFileMode = 0666;
constexpr std::size_t kCopyBlock = std::size_t{64} << 10;

/// Writes all size bytes at offset; the system's error number, or 0.
int WriteAllAt(int fd, const char* pData, std::size_t size, off_t offset)
{
    while (size > 0)
    {
        const ssize_t written = RetryOnInterrupt([&] { return ::pwrite(fd, pData, size, offset); });
        if (written < 0)
            return errno;
        pData += written;
        size -= static_cast<std::size_t>(written);
        offset += written;
    }
    return 0;
}
} // namespace

CFileReplacement::CFileReplacement(CPosixDisk& disk, const std::string& strPath, FileKinds eKinds,
                                   CPosixReplacementBatch* pBatch)
    : m_disk(disk), m_pBatch(pBatch)
{
    ReplacementPlan plan = ChooseReplacement(strPath, eKinds);
    m_eMode = plan.mode;
    if (plan.error != 0)
    {
        Fail(plan.error);
        return;
    }
    switch (plan.mode)
    {
    case ReplacementMode::direct:
        OpenDirect(plan, eKinds);
        return;
    case ReplacementMode::inPlace:
        // Staged elsewhere, so that nothing of the old content is lost before the new one is
        // whole and the space for it is reserved.
        m_target = std::move(plan.existing);
        m_written = CreateStagingFile();
        if (!m_written.fd.IsOpen())
            Fail(m_written.error);
        return;
    case ReplacementMode::beside:
        break;
    }
    if (m_pBatch != nullptr)
        m_pBatch->CleanFolderOnce(plan.folder.Get());
    else
        RemoveStaleTemporaries(plan.folder.Get());
    const bool bExisting = plan.existing.IsOpen();
    m_written = CreateTemporary(plan.folder.Get(), bExisting ? plan.permissions : kNewFileMode);
    if (!m_written.fd.IsOpen())
    {
        Fail(m_written.error);
        return;
    }
    m_folder = std::move(plan.folder);
    m_strName = std::move(plan.name);
    m_strPath = strPath;
    if (!bExisting)
        return;
    // The replacement keeps the owner too where this process may give it, and the exact mode.
    const int fd = m_written.fd.Get();
    if (plan.owner != ::geteuid() || plan.group != ::getegid())
        (void)::fchown(fd, plan.owner, plan.group);
    ::fchmod(fd, static_cast<mode_t>(plan.permissions));
}

CFileReplacement::~CFileReplacement()
{
    Discard();
}

void CFileReplacement::OpenDirect(const ReplacementPlan& plan, FileKinds eKinds)
{
    const int nWait = eKinds == FileKinds::regularOnly ? O_NONBLOCK : 0;
    const int nFollow = plan.followLast ? 0 : O_NOFOLLOW;
    CFileDescriptor fd = OpenAt(plan.folder.Get(), plan.name.c_str(),
                                O_WRONLY | O_CREAT | O_TRUNC | nWait | nFollow, kNewFileMode);
    if (!fd.IsOpen())
    {
        Fail(errno);
        return;
    }
    struct stat st
    {
    };
    if (::fstat(fd.Get(), &st) != 0)
    {
        Fail(errno);
        return;
    }
    if (eKinds == FileKinds::regularOnly && !S_ISREG(st.st_mode))
    {
        Fail(EINVAL);
        return;
    }
    // What the name held when it was chosen was checked; this is what the open found there.
    if (const int nError = plan.followLast ? 0 : MayWriteFileIn(plan.folder.Get(), st); nError != 0)
    {
        Fail(nError);
        return;
    }
    ::fcntl(fd.Get(), F_SETFL, 0);
    m_written.fd = std::move(fd);
}

bool CFileReplacement::Fail(int nError)
{
    if (m_nError == 0)
        m_nError = nError;
    return false;
}

void CFileReplacement::Discard()
{
    m_written.fd.Close();
    m_target.Close();
    if (!m_written.name.empty())
        ::unlinkat(m_folder.Get(), m_written.name.c_str(), 0);
    m_written.name.clear();
}

bool CFileReplacement::Write(const char* pData, std::size_t nSize)
{
    if (!IsOpen() || m_nError != 0)
        return false;
    while (nSize > 0)
    {
        const ssize_t nWritten =
            RetryOnInterrupt([&] { return ::write(m_written.fd.Get(), pData, nSize); });
        if (nWritten < 0)
            return Fail(errno);
        pData += nWritten;
        nSize -= static_cast<std::size_t>(nWritten);
        m_nUnflushed += static_cast<std::size_t>(nWritten);
    }
    StartWriteBack();
    return true;
}

// A large output goes to the disk while the rest is still being made, so that the one fsync at
// the commit waits for the last part only. A hint: what it fails to do, the fsync does.
void CFileReplacement::StartWriteBack()
{
#ifdef SYNC_FILE_RANGE_WRITE
    constexpr std::size_t kWriteBackStep = std::size_t{8} << 20;
    if (m_eMode != ReplacementMode::beside || m_nUnflushed < kWriteBackStep)
        return;
    ::sync_file_range(m_written.fd.Get(), static_cast<off_t>(m_nFlushed),
                      static_cast<off_t>(m_nUnflushed), SYNC_FILE_RANGE_WRITE);
    m_nFlushed += m_nUnflushed;
    m_nUnflushed = 0;
#endif
}

bool CFileReplacement::PutInPlace()
{
    FinishedReplacement finished;
    if (!IdentifyFolder(m_folder.Get(), finished.folderId))
        return Fail(errno);
#ifdef SYNC_FILE_RANGE_WRITE
    // The content is whole: its way to the disk starts now, so that the flush at the group's
    // commit finds little left to wait for.
    ::sync_file_range(m_written.fd.Get(), static_cast<off_t>(m_nFlushed), 0, SYNC_FILE_RANGE_WRITE);
#endif
    finished.folder = std::move(m_folder);
    finished.name = std::move(m_strName);
    finished.written = std::exchange(m_written, {});
    finished.path = std::move(m_strPath);
    if (m_pBatch != nullptr)
    {
        m_pBatch->Add(std::move(finished));
        return true;
    }
    std::vector<FinishedReplacement> group;
    group.push_back(std::move(finished));
    CommitGroup(group, m_disk);
    const FinishedReplacement& output = group.front();
    m_bUnconfirmed = output.renamed && output.error != 0;
    return output.error == 0 || Fail(output.error);
}

bool CFileReplacement::CopyInPlace()
{
    const auto size = static_cast<off_t>(m_nFlushed + m_nUnflushed);
    // Every block the new content needs is the file's before its first byte is overwritten, so a
    // full disk or a file system that cannot promise it leaves the old content whole.
    if (size > 0 && ::fallocate(m_target.Get(), FALLOC_FL_KEEP_SIZE, 0, size) != 0)
        return Fail(errno);
    std::vector<char> block(kCopyBlock);
    for (off_t offset = 0; offset < size;)
    {
        const std::size_t wanted = std::min(block.size(), static_cast<std::size_t>(size - offset));
        const ssize_t nRead = RetryOnInterrupt(
            [&] { return ::pread(m_written.fd.Get(), block.data(), wanted, offset); });
        if (nRead <= 0)
            return Fail(nRead < 0 ? errno : EIO);
        if (const int nError =
                WriteAllAt(m_target.Get(), block.data(), static_cast<std::size_t>(nRead), offset);
            nError != 0)
            return Fail(nError);
        offset += nRead;
    }
    if (::ftruncate(m_target.Get(), size) != 0 || ::fsync(m_target.Get()) != 0)
        return Fail(errno);
    const int nError = m_target.Close();
    return nError == 0 || Fail(nError);
}

bool CFileReplacement::Commit()
{
    if (!IsOpen() || m_nError != 0)
    {
        Discard();
        return false;
    }
    switch (m_eMode)
    {
    case ReplacementMode::beside:
        PutInPlace();
        break;
    case ReplacementMode::inPlace:
        CopyInPlace();
        break;
    case ReplacementMode::direct:
        break;
    }
    if (const int nError = m_written.fd.Close(); nError != 0)
        Fail(nError);
    Discard();
    return m_nError == 0 || m_bUnconfirmed;
}
