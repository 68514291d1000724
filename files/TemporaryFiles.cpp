/*
 * Creates the temporary file a replacement writes, after first removing the stale ones of the same
 * target. It is made unnamed through O_TMPFILE where the folder allows, else under a fresh random
 * name, and NameTemporary links an unnamed one into the folder once a name is needed. Every name
 * is the target's name, a dot, twelve lower-case hexadecimal digits and ".tmp", the form
 * IsTemporaryName checks.
 */
#include "TemporaryFiles.h"

#include "TemporaryCleanup.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{
constexpr std::string_view kTemporaryEnd = ".tmp";
constexpr std::size_t kTemporaryDigits = 12;
constexpr int kNameTries = 16;

/// A fresh name: the target's name, a dot, twelve hexadecimal digits and ".tmp".
std::string TemporaryName(const std::string& targetName)
{
    // The counter gives two calls within one clock tick of the same process different seeds.
    static std::uint64_t s_counter = 0;
    std::uint64_t seed =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    // The process id in the upper bits keeps processes that start at the same moment apart.
    seed ^= static_cast<std::uint64_t>(::getpid()) << 32;
    seed += ++s_counter * 0x9E3779B97F4A7C15ULL;
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    char suffix[32];
    // Shifting right by 16 leaves 48 bits, exactly twelve hexadecimal digits, so %012llx always
    // prints twelve, never more.
    std::snprintf(suffix, sizeof suffix, ".%012llx%s", static_cast<unsigned long long>(seed >> 16),
                  kTemporaryEnd.data());
    return targetName + suffix;
}
} // namespace

bool IsTemporaryName(std::string_view name, std::string_view targetName)
{
    // For the target "a.txt": 5 + 1 + 12 + 4 = 22 characters.
    const std::size_t length = targetName.size() + 1 + kTemporaryDigits + kTemporaryEnd.size();
    if (name.size() != length || !name.starts_with(targetName) || name[targetName.size()] != '.' ||
        !name.ends_with(kTemporaryEnd))
        return false;
    const std::string_view digits = name.substr(targetName.size() + 1, kTemporaryDigits);
    // Only lower-case digits, as %llx prints them.
    return digits.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

TemporaryFile CreateTemporary(int folderFd, const std::string& targetName, unsigned permissions)
{
    RemoveStaleTemporaries(folderFd, targetName);
    TemporaryFile temporary;
    // An O_TMPFILE file has no name, so it leaves nothing behind if the process ends. When the
    // open fails, the loop below makes named files instead, and the name stays empty.
    temporary.fd = OpenAt(folderFd, ".", O_TMPFILE | O_WRONLY, permissions);
    // Only a name that is already taken (EEXIST) leads to another try. Any other error stops the
    // loop, and errno is kept for the report.
    for (int tries = 0; tries < kNameTries && !temporary.fd.IsOpen(); ++tries)
    {
        temporary.name = TemporaryName(targetName);
        temporary.fd = OpenAt(folderFd, temporary.name.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, permissions);
        if (!temporary.fd.IsOpen() && errno != EEXIST)
            break;
    }
    if (!temporary.fd.IsOpen())
    {
        // The name is cleared because O_EXCL created no file under it, so nothing is unlinked
        // later.
        temporary.error = errno;
        temporary.name.clear();
        return temporary;
    }
    // A live writer's lock tells a later cleaner to keep away.
    ::flock(temporary.fd.Get(), LOCK_EX | LOCK_NB);
    return temporary;
}

int NameTemporary(int folderFd, const std::string& targetName, TemporaryFile& temporary)
{
    const std::string open = "/proc/self/fd/" + std::to_string(temporary.fd.Get());
    for (int tries = 0; tries < kNameTries; ++tries)
    {
        const std::string name = TemporaryName(targetName);
        // The /proc path comes first. Only when it is missing (ENOENT) is the descriptor linked
        // directly with AT_EMPTY_PATH.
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
    // After sixteen taken names, this is EEXIST.
    return errno;
}
