/*
 * Replaces a file's content in the mode ChooseReplacement picks: writing the path directly,
 * emptying the existing file and writing over it, or writing a temporary beside it that a rename
 * puts in place. Write and Commit both use m_temporary.fd. Fail keeps the first error; after it,
 * Write refuses and Commit only discards, as the destructor does.
 */
#include "FileReplacement.h"

#include "Interrupted.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr unsigned kNewFileMode = 0666;
} // namespace

CFileReplacement::CFileReplacement(const std::string& strPath, FileKinds eKinds)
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
        OpenDirect(plan.name, eKinds);
        return;
    case ReplacementMode::inPlace:
        // The old content is gone from here on, so a failure in a later write leaves this file
        // partly written.
        if (::ftruncate(plan.existing.Get(), 0) != 0)
            Fail(errno);
        else
            m_temporary.fd = std::move(plan.existing);
        return;
    case ReplacementMode::beside:
        break;
    }
    const bool bExisting = plan.existing.IsOpen();
    // A replacement of an existing file starts with its permissions, a new one with 0666.
    m_temporary =
        CreateTemporary(plan.folder.Get(), plan.name, bExisting ? plan.permissions : kNewFileMode);
    if (!m_temporary.fd.IsOpen())
    {
        Fail(m_temporary.error);
        return;
    }
    m_folder = std::move(plan.folder);
    m_strName = std::move(plan.name);
    if (!bExisting)
        return;
    // The replacement keeps the owner too where this process may give it, and the exact mode.
    const int fd = m_temporary.fd.Get();
    // The fchmod follows the fchown because changing the owner can clear the set-id bits.
    if (plan.owner != ::geteuid() || plan.group != ::getegid())
        (void)::fchown(fd, plan.owner, plan.group);
    ::fchmod(fd, static_cast<mode_t>(plan.permissions));
}

CFileReplacement::~CFileReplacement()
{
    Discard();
}

void CFileReplacement::OpenDirect(const std::string& strPath, FileKinds eKinds)
{
    // Without O_NONBLOCK, opening a pipe with no reader would wait; fstat then refuses anything
    // but a regular file with EINVAL.
    const int nWait = eKinds == FileKinds::regularOnly ? O_NONBLOCK : 0;
    CFileDescriptor fd =
        OpenAt(AT_FDCWD, strPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | nWait, kNewFileMode);
    if (!fd.IsOpen())
    {
        Fail(errno);
        return;
    }
    struct stat st
    {
    };
    if (eKinds == FileKinds::regularOnly && (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)))
    {
        Fail(EINVAL);
        return;
    }
    ::fcntl(fd.Get(), F_SETFL, 0);
    m_temporary.fd = std::move(fd);
}

bool CFileReplacement::Fail(int nError)
{
    // Returns false so that callers can write return Fail(errno).
    if (m_nError == 0)
        m_nError = nError;
    return false;
}

void CFileReplacement::Discard()
{
    m_temporary.fd.Close();
    // An unnamed temporary has nothing to unlink; closing it is enough.
    if (!m_temporary.name.empty())
        ::unlinkat(m_folder.Get(), m_temporary.name.c_str(), 0);
    m_temporary.name.clear();
}

bool CFileReplacement::Write(const char* pData, std::size_t nSize)
{
    if (!IsOpen() || m_nError != 0)
        return false;
    // write may take fewer bytes than asked, so the loop goes on from where it stopped.
    while (nSize > 0)
    {
        const ssize_t nWritten =
            RetryOnInterrupt([&] { return ::write(m_temporary.fd.Get(), pData, nSize); });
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
    // For example, once 8 MiB have built up, the range from m_nFlushed of that length is started,
    // and m_nFlushed moves past it.
    if (m_eMode == ReplacementMode::direct || m_nUnflushed < kWriteBackStep)
        return;
    ::sync_file_range(m_temporary.fd.Get(), static_cast<off_t>(m_nFlushed),
                      static_cast<off_t>(m_nUnflushed), SYNC_FILE_RANGE_WRITE);
    m_nFlushed += m_nUnflushed;
    m_nUnflushed = 0;
#endif
}

bool CFileReplacement::PutInPlace()
{
    // An unnamed file gets a name only now, for the instant before the rename.
    if (m_temporary.name.empty())
        if (const int nError = NameTemporary(m_folder.Get(), m_strName, m_temporary); nError != 0)
            return Fail(nError);
    // Both names are in one folder, so the rename swaps the old file for the new one in a single
    // step.
    if (::renameat(m_folder.Get(), m_temporary.name.c_str(), m_folder.Get(), m_strName.c_str()) !=
        0)
        return Fail(errno);
    // The temporary name no longer exists, so Discard must not unlink anything under it.
    m_temporary.name.clear();
    return true;
}

bool CFileReplacement::Commit()
{
    if (!IsOpen() || m_nError != 0)
    {
        Discard();
        return false;
    }
    // One flush to the disk for the whole content, never one per write.
    const bool bDurable =
        m_eMode == ReplacementMode::direct || ::fsync(m_temporary.fd.Get()) == 0 || Fail(errno);
    // The rename comes only after a successful fsync, so the path never names content that is not
    // yet on disk.
    if (bDurable && m_eMode == ReplacementMode::beside)
        PutInPlace();
    if (const int nError = m_temporary.fd.Close(); nError != 0)
        Fail(nError);
    Discard();
    // True only when no step since the open recorded an error, including the close.
    return m_nError == 0;
}

bool ReplaceFileContents(const std::string& strPath, std::string_view svBytes)
{
    CFileReplacement replacement(strPath, FileKinds::regularOnly);
    return replacement.IsOpen() && replacement.Write(svBytes.data(), svBytes.size()) &&
           replacement.Commit();
}
