#include "FileSystem.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
constexpr int kMaxLinks = 40; // as the system's own path lookup allows
constexpr unsigned kNewFileMode = 0666;
constexpr unsigned kModeBits = 07777;
constexpr const char* kTemporaryEnd = ".tmp";
constexpr std::size_t kTemporaryDigits = 12;

int OpenCloseOnExec(const char* szPath, int nFlags, unsigned nMode = 0)
{
    int nFd = -1;
    do
        nFd = ::open(szPath, nFlags | O_CLOEXEC | O_NOCTTY, static_cast<mode_t>(nMode));
    while (nFd < 0 && errno == EINTR);
    return nFd;
}

/// The file a path ends at once every symbolic link on its last step is followed; a link to a
/// file that does not exist yet gives that file's path. Empty for a link to one of the process's
/// own descriptors (/dev/stdout, /dev/fd/3), which has no folder to put a file in.
std::string ResolveLinks(std::string strPath)
{
    for (int nLink = 0; nLink < kMaxLinks; ++nLink)
    {
        struct stat st
        {
        };
        if (::lstat(strPath.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return strPath;
        std::error_code ec;
        const fs::path link = fs::read_symlink(strPath, ec);
        if (ec)
            return strPath;
        const fs::path folder = fs::weakly_canonical(fs::absolute(strPath).parent_path(), ec);
        if (link.string().starts_with("/proc/") || folder.string().starts_with("/proc/"))
            return {};
        strPath =
            link.is_absolute() ? link.string() : (fs::path(strPath).parent_path() / link).string();
    }
    return strPath;
}

std::string FolderOf(const std::string& strPath)
{
    const fs::path folder = fs::path(strPath).parent_path();
    return folder.empty() ? std::string(".") : folder.string();
}

/// A temporary name beside strTarget: its name, a dot, twelve hexadecimal digits and ".tmp".
std::string TemporaryName(const std::string& strTarget)
{
    static std::uint64_t s_nCounter = 0;
    std::uint64_t nSeed =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    nSeed ^= static_cast<std::uint64_t>(::getpid()) << 32;
    nSeed += ++s_nCounter * 0x9E3779B97F4A7C15ULL;
    nSeed = nSeed * 6364136223846793005ULL + 1442695040888963407ULL;
    char szSuffix[32];
    std::snprintf(szSuffix, sizeof szSuffix, ".%012llx%s",
                  static_cast<unsigned long long>(nSeed >> 16), kTemporaryEnd);
    return strTarget + szSuffix;
}

bool IsTemporaryOf(const std::string& strName, const std::string& strTargetName)
{
    const std::size_t nLength = strTargetName.size() + 1 + kTemporaryDigits + 4;
    if (strName.size() != nLength || !strName.starts_with(strTargetName + ".") ||
        !strName.ends_with(kTemporaryEnd))
        return false;
    const std::string_view digits =
        std::string_view(strName).substr(strTargetName.size() + 1, kTemporaryDigits);
    return digits.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

/// Removes the temporary files that earlier runs killed midway left beside strTarget. A live
/// writer holds a lock on its temporary file, so only abandoned ones are taken.
void RemoveStaleTemporaries(const std::string& strTarget)
{
    const fs::path target(strTarget);
    const std::string strTargetName = target.filename().string();
    std::error_code ec;
    fs::directory_iterator entries(FolderOf(strTarget), ec);
    for (; !ec && entries != fs::directory_iterator(); entries.increment(ec))
    {
        const fs::path& path = entries->path();
        if (!IsTemporaryOf(path.filename().string(), strTargetName))
            continue;
        const int nFd = OpenCloseOnExec(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
        if (nFd < 0)
            continue;
        struct stat opened
        {
        };
        struct stat named
        {
        };
        if (::flock(nFd, LOCK_EX | LOCK_NB) == 0 && ::fstat(nFd, &opened) == 0 &&
            S_ISREG(opened.st_mode) && ::lstat(path.c_str(), &named) == 0 &&
            named.st_ino == opened.st_ino && named.st_dev == opened.st_dev)
            ::unlink(path.c_str());
        ::close(nFd);
    }
}
} // namespace

CReadFile::CReadFile(const std::string& strPath, FileKinds eKinds)
{
    // Not waiting is asked of the open itself: a check before it could be outrun.
    const int nFlags = O_RDONLY | (eKinds == FileKinds::regularOnly ? O_NONBLOCK : 0);
    const int nFd = OpenCloseOnExec(strPath.c_str(), nFlags);
    if (nFd < 0)
    {
        m_nError = errno;
        return;
    }
    struct stat st
    {
    };
    if (::fstat(nFd, &st) != 0)
        m_nError = errno;
    else if (S_ISDIR(st.st_mode))
        m_nError = EISDIR;
    else if (eKinds == FileKinds::regularOnly && !S_ISREG(st.st_mode))
        m_nError = EINVAL;
    if (m_nError != 0)
    {
        ::close(nFd);
        return;
    }
    m_nFd = nFd;
}

CReadFile::~CReadFile()
{
    if (m_nFd >= 0)
        ::close(m_nFd);
}

std::size_t CReadFile::Read(char* pBuffer, std::size_t nSize)
{
    if (m_nFd < 0 || m_nError != 0)
        return 0;
    for (;;)
    {
        const ssize_t nRead = ::read(m_nFd, pBuffer, nSize);
        if (nRead >= 0)
            return static_cast<std::size_t>(nRead);
        if (errno != EINTR)
        {
            m_nError = errno;
            return 0;
        }
    }
}

CFileReplacement::CFileReplacement(const std::string& strPath, FileKinds eKinds)
{
    if (strPath.empty())
    {
        Fail(ENOENT);
        return;
    }
    m_strTarget = ResolveLinks(strPath);
    if (m_strTarget.empty())
    {
        OpenDirect(strPath, eKinds);
        return;
    }
    struct stat st
    {
    };
    if (::stat(m_strTarget.c_str(), &st) != 0)
    {
        if (errno == ENOENT)
            CreateTemporary(kNewFileMode, false);
        else
            Fail(errno);
        return;
    }
    int nExisting = -1;
    if (S_ISREG(st.st_mode))
    {
        // Opened without waiting: it must be writable, and it is the way in when the folder
        // refuses a temporary file.
        nExisting = OpenCloseOnExec(m_strTarget.c_str(), O_WRONLY | O_NONBLOCK);
        if (nExisting < 0)
        {
            Fail(errno);
            return;
        }
        if (::fstat(nExisting, &st) != 0)
        {
            Fail(errno);
            ::close(nExisting);
            return;
        }
    }
    if (!S_ISREG(st.st_mode))
    {
        if (nExisting >= 0)
            ::close(nExisting);
        if (eKinds == FileKinds::regularOnly)
        {
            Fail(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
            return;
        }
        OpenDirect(m_strTarget, eKinds);
        return;
    }

    const unsigned nMode = st.st_mode & kModeBits;
    if (CreateTemporary(nMode, true))
    {
        // The replacement keeps the owner too where this process may give it.
        if (st.st_uid != ::geteuid() || st.st_gid != ::getegid())
            if (::fchown(m_nFd, st.st_uid, st.st_gid) == 0)
                ::fchmod(m_nFd, static_cast<mode_t>(nMode));
        ::close(nExisting);
        return;
    }
    const int nTemporaryError = m_nError;
    if ((nTemporaryError == EACCES || nTemporaryError == EPERM) && ::ftruncate(nExisting, 0) == 0 &&
        ::fcntl(nExisting, F_SETFL, 0) == 0)
    {
        m_nError = 0;
        m_eMode = Mode::inPlace;
        m_nFd = nExisting;
        return;
    }
    ::close(nExisting);
}

CFileReplacement::~CFileReplacement()
{
    Discard();
}

void CFileReplacement::OpenDirect(const std::string& strPath, FileKinds eKinds)
{
    m_eMode = Mode::direct;
    const int nWait = eKinds == FileKinds::regularOnly ? O_NONBLOCK : 0;
    m_nFd = OpenCloseOnExec(strPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | nWait, kNewFileMode);
    if (m_nFd < 0)
    {
        Fail(errno);
        return;
    }
    struct stat st
    {
    };
    if (eKinds == FileKinds::regularOnly && (::fstat(m_nFd, &st) != 0 || !S_ISREG(st.st_mode)))
    {
        Fail(EINVAL);
        Discard();
        return;
    }
    ::fcntl(m_nFd, F_SETFL, 0);
}

bool CFileReplacement::Fail(int nError)
{
    if (m_nError == 0)
        m_nError = nError;
    return false;
}

void CFileReplacement::Discard()
{
    if (m_nFd >= 0)
        ::close(m_nFd);
    m_nFd = -1;
    if (!m_strTemporary.empty())
        ::unlink(m_strTemporary.c_str());
    m_strTemporary.clear();
}

bool CFileReplacement::CreateTemporary(unsigned nMode, bool bExactMode)
{
    RemoveStaleTemporaries(m_strTarget);
    // Created with the final mode (less the umask) from the start, so that no moment shows the
    // content to more users than the file will.
    const std::string strFolder = FolderOf(m_strTarget);
    m_nFd = OpenCloseOnExec(strFolder.c_str(), O_TMPFILE | O_WRONLY, nMode);
    if (m_nFd >= 0)
        m_eMode = Mode::unnamed;
    else
    {
        m_eMode = Mode::temporary;
        for (int nTry = 0; nTry < 16 && m_nFd < 0; ++nTry)
        {
            const std::string strName = TemporaryName(m_strTarget);
            m_nFd =
                OpenCloseOnExec(strName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, nMode);
            if (m_nFd >= 0)
                m_strTemporary = strName;
            else if (errno != EEXIST)
                break;
        }
        if (m_nFd < 0)
            return Fail(errno);
    }
    // A live writer's lock tells a later cleaner to keep away.
    ::flock(m_nFd, LOCK_EX | LOCK_NB);
    if (bExactMode)
        ::fchmod(m_nFd, static_cast<mode_t>(nMode));
    return true;
}

bool CFileReplacement::Write(const char* pData, std::size_t nSize)
{
    if (m_nFd < 0 || m_nError != 0)
        return false;
    while (nSize > 0)
    {
        const ssize_t nWritten = ::write(m_nFd, pData, nSize);
        if (nWritten < 0)
        {
            if (errno == EINTR)
                continue;
            return Fail(errno);
        }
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
    if (m_eMode == Mode::direct || m_nUnflushed < kWriteBackStep)
        return;
    ::sync_file_range(m_nFd, static_cast<off_t>(m_nFlushed), static_cast<off_t>(m_nUnflushed),
                      SYNC_FILE_RANGE_WRITE);
    m_nFlushed += m_nUnflushed;
    m_nUnflushed = 0;
#endif
}

bool CFileReplacement::PutInPlace()
{
    if (m_eMode == Mode::unnamed)
    {
        // The unnamed file gets a name only now, for the instant before the rename.
        const std::string strOpen = "/proc/self/fd/" + std::to_string(m_nFd);
        for (int nTry = 0; nTry < 16 && m_strTemporary.empty(); ++nTry)
        {
            const std::string strName = TemporaryName(m_strTarget);
            if (::linkat(AT_FDCWD, strOpen.c_str(), AT_FDCWD, strName.c_str(), AT_SYMLINK_FOLLOW) ==
                    0 ||
                (errno == ENOENT &&
                 ::linkat(m_nFd, "", AT_FDCWD, strName.c_str(), AT_EMPTY_PATH) == 0))
                m_strTemporary = strName;
            else if (errno != EEXIST)
                break;
        }
        if (m_strTemporary.empty())
            return Fail(errno);
    }
    if (::rename(m_strTemporary.c_str(), m_strTarget.c_str()) != 0)
        return Fail(errno);
    m_strTemporary.clear();
    return true;
}

bool CFileReplacement::Commit()
{
    if (m_nFd < 0 || m_nError != 0)
    {
        Discard();
        return false;
    }
    // One flush to the disk for the whole content, never one per write.
    const bool bDurable = m_eMode == Mode::direct || ::fsync(m_nFd) == 0 || Fail(errno);
    if (bDurable && (m_eMode == Mode::temporary || m_eMode == Mode::unnamed))
        PutInPlace();
    const int nFd = m_nFd;
    m_nFd = -1;
    if (::close(nFd) != 0)
        Fail(errno);
    Discard();
    return m_nError == 0;
}

bool ReplaceFileContents(const std::string& strPath, std::string_view svBytes)
{
    CFileReplacement replacement(strPath, FileKinds::regularOnly);
    return replacement.IsOpen() && replacement.Write(svBytes.data(), svBytes.size()) &&
           replacement.Commit();
}

FileReadState ReadWholeFile(const std::string& strPath, std::string& strBytes)
{
    strBytes.clear();
    CReadFile file(strPath, FileKinds::regularOnly);
    if (!file.IsOpen())
        return file.Error() == ENOENT ? FileReadState::Missing : FileReadState::Unreadable;
    char buffer[4096];
    std::size_t nRead = 0;
    while ((nRead = file.Read(buffer, sizeof buffer)) > 0)
        strBytes.append(buffer, nRead);
    if (file.Error() != 0)
    {
        strBytes.clear();
        return FileReadState::Unreadable;
    }
    return FileReadState::Read;
}

bool MayWriteInFolder(const std::string& strFolder)
{
    return !strFolder.empty() && ::access(strFolder.c_str(), W_OK | X_OK) == 0;
}

bool CreatePrivateFolders(const std::string& strFolder)
{
    // mkdir with 0700 itself, so that no moment shows the folder to others.
    fs::path partial;
    for (const fs::path& part : fs::path(strFolder))
    {
        partial /= part;
        ::mkdir(partial.c_str(), S_IRWXU);
    }
    std::error_code ec;
    return fs::is_directory(strFolder, ec);
}

bool IsSameFile(const std::string& strPathA, const std::string& strPathB)
{
    // Only a regular file is emptied by writing it; a device or a pipe on both sides (a
    // terminal as input and output) is no danger.
    std::error_code error;
    return fs::equivalent(strPathA, strPathB, error) && !error &&
           fs::is_regular_file(strPathA, error) && !error;
}

std::string SystemErrorText(int nError)
{
    return std::strerror(nError);
}

void ReportOversizedWrites()
{
    std::signal(SIGXFSZ, SIG_IGN);
}
