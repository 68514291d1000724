/*
 * Opens a path only when it names a regular file: it is looked at, opened without waiting, then
 * checked by device and inode to be the same regular file, so a FIFO swapped in meanwhile never
 * blocks the open.
 */
#include "RegularFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

namespace
{
RegularFileOpening Refused(int error, bool notRegular = false)
{
    RegularFileOpening opening;
    opening.error = error;
    opening.notRegular = notRegular;
    return opening;
}

RegularFileOpening NotRegular(const struct stat& st)
{
    // A folder reports EISDIR; every other kind, such as a FIFO or device, reports EINVAL.
    return Refused(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, true);
}
} // namespace

RegularFileOpening OpenRegularFile(int folderFd, const char* path, int flags)
{
    struct stat before
    {
    };
    if (::fstatat(folderFd, path, &before, 0) != 0)
        return Refused(errno);
    if (!S_ISREG(before.st_mode))
        return NotRegular(before);
    RegularFileOpening opening;
    opening.fd = OpenAt(folderFd, path, flags | O_NONBLOCK);
    struct stat after
    {
    };
    if (!opening.fd.IsOpen() || ::fstat(opening.fd.Get(), &after) != 0)
        return Refused(errno);
    // A different device or inode means the path was swapped between the look and the open.
    if (!S_ISREG(after.st_mode) || after.st_dev != before.st_dev || after.st_ino != before.st_ino)
        return NotRegular(after);
    // Not waiting mattered for the open alone.
    const int status = ::fcntl(opening.fd.Get(), F_GETFL);
    // Later reads and writes then wait as usual.
    if (status == -1 || ::fcntl(opening.fd.Get(), F_SETFL, status & ~O_NONBLOCK) != 0)
        return Refused(errno);
    opening.size = after.st_size;
    return opening;
}
