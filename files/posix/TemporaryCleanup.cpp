#include "TemporaryCleanup.h"

#include "Descriptor.h"
#include "TemporaryFiles.h"
#include "TemporaryNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
        if (file.IsOpen() && ::flock(file.Get(), LOCK_EX | LOCK_NB) == 0 &&
            ::fstat(file.Get(), &opened) == 0 && IsOurs() &&
            ::fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_ino == opened.st_ino && named.st_dev == opened.st_dev)
            ::unlinkat(folderFd, name, 0);
    }
    ::closedir(pFolder);
}
