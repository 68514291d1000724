#include "TemporaryFiles.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr std::string_view kPrefix = ".quorvane-";
constexpr std::string_view kCreatedEnd = ".new"; // while it is made: never matched by the cleanup
constexpr std::string_view kTemporaryEnd = ".tmp";
constexpr std::size_t kHexDigits = 16;
constexpr int kNameTries = 16;
constexpr unsigned kPrivateMode = 0600;

std::uint64_t Mixed(std::uint64_t value)
{
    // splitmix64's finaliser: every input bit moves every output bit.
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ULL;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBULL;
    return value ^ (value >> 31);
}

std::uint32_t RandomHalf()
{
    std::uint32_t value = 0;
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) == sizeof value)
        return value;
    static std::uint64_t s_counter = 0;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return static_cast<std::uint32_t>(
        Mixed(static_cast<std::uint64_t>(now) ^ (std::uint64_t(::getpid()) << 32) ^ ++s_counter));
}

std::uint32_t Mark(std::uint32_t random, const struct stat& st)
{
    return static_cast<std::uint32_t>(
        Mixed(Mixed((std::uint64_t(random) << 32) ^ std::uint64_t(st.st_ino)) ^
              std::uint64_t(st.st_dev)));
}

std::string Name(std::uint32_t high, std::uint32_t low, std::string_view end)
{
    char digits[kHexDigits + 1];
    std::snprintf(digits, sizeof digits, "%08x%08x", unsigned(high), unsigned(low));
    return std::string(kPrefix).append(digits).append(end);
}

/// The cleanup name of the file open as fd, or empty when the file cannot be looked at.
std::string CleanupName(int fd)
{
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0)
        return {};
    const std::uint32_t random = RandomHalf();
    return Name(random, Mark(random, st), kTemporaryEnd);
}

/// Locks a file just made; the system's error number, or 0. A live writer's lock tells a cleaner
/// to keep away, so a file that cannot be locked is not used.
int Lock(const CFileDescriptor& fd)
{
    return ::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
}

} // namespace

TemporaryFile CreateNamedTemporary(int folderFd, unsigned permissions)
{
    TemporaryFile temporary;
    std::string created;
    for (int tries = 0; tries < kNameTries && !temporary.fd.IsOpen(); ++tries)
    {
        created = Name(RandomHalf(), RandomHalf(), kCreatedEnd);
        temporary.fd = OpenAt(folderFd, created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW,
                              permissions);
        if (!temporary.fd.IsOpen() && errno != EEXIST)
            break;
    }
    if (!temporary.fd.IsOpen())
    {
        temporary.error = errno;
        return temporary;
    }
    temporary.error = Lock(temporary.fd);
    for (int tries = 0; tries < kNameTries && temporary.error == 0 && temporary.name.empty();
         ++tries)
    {
        const std::string name = CleanupName(temporary.fd.Get());
        // A file system without RENAME_NOREPLACE takes a plain rename: the names are random.
        if (!name.empty() && (::renameat2(folderFd, created.c_str(), folderFd, name.c_str(),
                                          RENAME_NOREPLACE) == 0 ||
                              (errno == EINVAL &&
                               ::renameat(folderFd, created.c_str(), folderFd, name.c_str()) == 0)))
            temporary.name = name;
        else if (name.empty() || errno != EEXIST)
            temporary.error = errno;
    }
    if (temporary.name.empty())
    {
        temporary.error = temporary.error != 0 ? temporary.error : EEXIST;
        temporary.fd.Close();
        ::unlinkat(folderFd, created.c_str(), 0);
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
        const std::string name = Name(RandomHalf(), RandomHalf(), kCreatedEnd);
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

bool HasCleanupName(std::string_view name)
{
    const std::size_t length = kPrefix.size() + kHexDigits + kTemporaryEnd.size();
    return name.size() == length && name.starts_with(kPrefix) && name.ends_with(kTemporaryEnd) &&
           name.substr(kPrefix.size(), kHexDigits).find_first_not_of("0123456789abcdef") ==
               std::string_view::npos;
}

bool IsMarkedTemporary(int fd, std::string_view name)
{
    struct stat st
    {
    };
    if (!HasCleanupName(name) || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const auto Half = [&](std::size_t offset)
    {
        const std::string digits(name.substr(kPrefix.size() + offset, kHexDigits / 2));
        return static_cast<std::uint32_t>(std::strtoul(digits.c_str(), nullptr, 16));
    };
    return Mark(Half(0), st) == Half(kHexDigits / 2);
}
