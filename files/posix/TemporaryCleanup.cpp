#include "TemporaryCleanup.h"

#include "Descriptor.h"
#include "TemporaryFiles.h"
#include "TemporaryNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/// Removes the probe folder name, open as probe, with the empty files a killed probe left in it;
/// a folder that holds anything else stays.
void RemoveProbeFolder(int folderFd, const char* name, const CFileDescriptor& probe)
{
    CFileDescriptor listing = OpenAt(probe.Get(), ".", O_RDONLY | O_DIRECTORY);
    DIR* pFolder = listing.IsOpen() ? ::fdopendir(listing.Get()) : nullptr;
    if (pFolder == nullptr)
        return;
    listing.Release(); // closedir closes it
    struct stat st
    {
    };
    while (const dirent* pEntry = ::readdir(pFolder))
        if (::fstatat(probe.Get(), pEntry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode) && st.st_size == 0)
            ::unlinkat(probe.Get(), pEntry->d_name, 0);
    ::closedir(pFolder);
    ::unlinkat(folderFd, name, AT_REMOVEDIR);
}
} // namespace

void RemoveStaleTemporaries(int folderFd)
{
    CFileDescriptor listing = OpenAt(folderFd, ".", O_RDONLY | O_DIRECTORY);
    DIR* pFolder = listing.IsOpen() ? ::fdopendir(listing.Get()) : nullptr;
    if (pFolder == nullptr)
        return;
    listing.Release(); // closedir closes it
    while (const dirent* pEntry = ::readdir(pFolder))
    {
        const char* name = pEntry->d_name;
        const bool bNamed = HasCleanupName(name);
        if (!bNamed && !CarriesCreatedMark(name))
            continue;
        const CFileDescriptor file = OpenAt(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
        struct stat opened
        {
        };
        struct stat named
        {
        };
        // A file still being made is empty: one that holds anything is not ours.
        const auto IsOurs = [&]
        {
            return bNamed ? IsMarkedTemporary(file.Get(), name)
                          : S_ISREG(opened.st_mode) && opened.st_size == 0;
        };
        // Still under that name once locked: a writer that finished meanwhile renamed it away.
        if (!file.IsOpen() || ::flock(file.Get(), LOCK_EX | LOCK_NB) != 0 ||
            ::fstat(file.Get(), &opened) != 0 ||
            ::fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            named.st_ino != opened.st_ino || named.st_dev != opened.st_dev)
            continue;
        if (!bNamed && S_ISDIR(opened.st_mode) && opened.st_uid == ::geteuid())
            RemoveProbeFolder(folderFd, name, file);
        else if (IsOurs())
            ::unlinkat(folderFd, name, 0);
    }
    ::closedir(pFolder);
}
