#include "TemporaryFiles.h"

#include "TemporaryNames.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace
{
constexpr int kNameTries = 16;
constexpr unsigned kPrivateMode = 0600;
constexpr unsigned kPrivateFolderMode = 0700;
constexpr std::uint64_t kHundredths = 100;
constexpr std::uint64_t kNanoseconds = 1'000'000'000;
// Told apart from a device number, which has its major number in its high bits, and from no
// value at all.
constexpr std::uint64_t kBirthTimeMark = ~std::uint64_t{0};

std::uint32_t RandomHalf()
{
    std::uint32_t value = 0;
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) == sizeof value)
        return value;
    static std::uint64_t s_counter = 0;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return static_cast<std::uint32_t>(MixedBits(static_cast<std::uint64_t>(now) ^
                                                (std::uint64_t(::getpid()) << 32) ^ ++s_counter));
}

/// What the mark of the file open as fd rests on, which the file keeps through a remount and a
/// copy of it does not have: its inode and device; but where the file system numbers its files
/// afresh at each mount, its birth time as FAT and exFAT keep it, to the hundredth of a second,
/// and where it keeps none either, nothing: the name's random half alone.
bool MarkValues(int fd, std::uint64_t& fileValue, std::uint64_t& volumeValue)
{
    struct statx st
    {
    };
    struct statfs fileSystem
    {
    };
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_INO | STATX_BTIME, &st) != 0 ||
        ::fstatfs(fd, &fileSystem) != 0)
        return false;
    if (fileSystem.f_type != FUSE_SUPER_MAGIC && fileSystem.f_type != MSDOS_SUPER_MAGIC &&
        fileSystem.f_type != EXFAT_SUPER_MAGIC)
    {
        fileValue = st.stx_ino;
        volumeValue = makedev(st.stx_dev_major, st.stx_dev_minor);
        return true;
    }
    fileValue = 0;
    volumeValue = 0;
    if ((st.stx_mask & STATX_BTIME) != 0)
    {
        fileValue = static_cast<std::uint64_t>(st.stx_btime.tv_sec) * kHundredths +
                    st.stx_btime.tv_nsec / (kNanoseconds / kHundredths);
        volumeValue = kBirthTimeMark;
    }
    return true;
}

/// The cleanup name of the file open as fd, or empty when the file cannot be looked at.
std::string CleanupName(int fd)
{
    std::uint64_t fileValue = 0;
    std::uint64_t volumeValue = 0;
    if (!MarkValues(fd, fileValue, volumeValue))
        return {};
    return CleanupTemporaryName(RandomHalf(), fileValue, volumeValue);
}

/// Locks a file just made; the system's error number, or 0. A live writer's lock tells a cleaner
/// to keep away, so a file that cannot be locked is not used.
int Lock(const CFileDescriptor& fd)
{
    return ::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
}

/// Renames the locked file made as created to its cleanup name; the system's error number, or 0.
int GiveCleanupName(int folderFd, const std::string& created, TemporaryFile& temporary)
{
    for (int tries = 0; tries < kNameTries; ++tries)
    {
        const std::string name = CleanupName(temporary.fd.Get());
        if (name.empty())
            return errno;
        // A file system without RENAME_NOREPLACE takes a plain rename: the names are random.
        if (::renameat2(folderFd, created.c_str(), folderFd, name.c_str(), RENAME_NOREPLACE) == 0 ||
            (errno == EINVAL && ::renameat(folderFd, created.c_str(), folderFd, name.c_str()) == 0))
        {
            temporary.name = name;
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}
} // namespace

TemporaryFile CreateNamedTemporary(int folderFd, unsigned permissions)
{
    TemporaryFile temporary;
    // A cleaner may take the empty file between its creation and its lock: it holds the lock
    // then, or the name is gone at the rename. Another name is tried; the cleaner removes that one.
    for (int tries = 0; tries < kNameTries; ++tries)
    {
        const std::string created = CreatedTemporaryName(RandomHalf());
        temporary.fd = OpenAt(folderFd, created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW,
                              permissions);
        if (!temporary.fd.IsOpen())
        {
            temporary.error = errno;
            if (temporary.error == EEXIST)
                continue;
            return temporary;
        }
        temporary.error = Lock(temporary.fd);
        if (temporary.error == 0)
            temporary.error = GiveCleanupName(folderFd, created, temporary);
        if (temporary.error == 0)
            return temporary;
        temporary.fd.Close();
        if (temporary.error != EWOULDBLOCK && temporary.error != ENOENT)
        {
            ::unlinkat(folderFd, created.c_str(), 0);
            return temporary;
        }
    }
    return temporary;
}

TemporaryFile CreateTemporary(int folderFd, unsigned permissions)
{
    TemporaryFile temporary;
    temporary.fd = OpenAt(folderFd, ".", O_TMPFILE | O_WRONLY, permissions);
    if (!temporary.fd.IsOpen())
        return CreateNamedTemporary(folderFd, permissions);
    temporary.error = Lock(temporary.fd);
    if (temporary.error != 0)
        temporary.fd.Close();
    return temporary;
}

int NameTemporary(int folderFd, TemporaryFile& temporary)
{
    const std::string open = "/proc/self/fd/" + std::to_string(temporary.fd.Get());
    for (int tries = 0; tries < kNameTries; ++tries)
    {
        const std::string name = CleanupName(temporary.fd.Get());
        if (name.empty())
            return errno;
        if (::linkat(AT_FDCWD, open.c_str(), folderFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
            (errno == ENOENT &&
             ::linkat(temporary.fd.Get(), "", folderFd, name.c_str(), AT_EMPTY_PATH) == 0))
        {
            temporary.name = name;
            return 0;
        }
        if (errno != EEXIST)
            break;
    }
    return errno;
}

TemporaryFile CreateStagingFile()
{
    const char* folder = std::getenv("TMPDIR");
    if (folder == nullptr || *folder == '\0')
        folder = "/tmp";
    TemporaryFile staging;
    staging.fd = OpenAt(AT_FDCWD, folder, O_TMPFILE | O_RDWR, kPrivateMode);
    if (staging.fd.IsOpen())
        return staging;
    const CFileDescriptor folderFd = OpenAt(AT_FDCWD, folder, O_PATH | O_DIRECTORY);
    for (int tries = 0; tries < kNameTries && folderFd.IsOpen() && !staging.fd.IsOpen(); ++tries)
    {
        const std::string name = CreatedTemporaryName(RandomHalf());
        staging.fd = OpenAt(folderFd.Get(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW,
                            kPrivateMode);
        if (staging.fd.IsOpen())
            ::unlinkat(folderFd.Get(), name.c_str(), 0);
        else if (errno != EEXIST)
            break;
    }
    if (!staging.fd.IsOpen())
        staging.error = errno;
    return staging;
}

TemporaryFile CreateProbeFolder(int folderFd)
{
    TemporaryFile probe;
    // Locked, as a temporary file is; a cleaner that took it first sends the probe to another
    // name.
    for (int tries = 0; tries < kNameTries && probe.name.empty(); ++tries)
    {
        const std::string name = CreatedTemporaryName(RandomHalf());
        if (::mkdirat(folderFd, name.c_str(), kPrivateFolderMode) != 0)
        {
            probe.error = errno;
            if (probe.error == EEXIST)
                continue;
            return probe;
        }
        probe.fd = OpenAt(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        struct stat opened
        {
        };
        struct stat named
        {
        };
        if (probe.fd.IsOpen() && Lock(probe.fd) == 0 && ::fstat(probe.fd.Get(), &opened) == 0 &&
            ::fstatat(folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            opened.st_ino == named.st_ino && opened.st_dev == named.st_dev)
            probe.name = name;
        else
            probe.fd.Close();
        probe.error = probe.name.empty() ? EEXIST : 0;
    }
    return probe;
}

bool IsMarkedTemporary(int fd, std::string_view name)
{
    struct stat st
    {
    };
    std::uint64_t fileValue = 0;
    std::uint64_t volumeValue = 0;
    return HasCleanupName(name) && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
           MarkValues(fd, fileValue, volumeValue) &&
           CarriesTemporaryMark(name, fileValue, volumeValue);
}
