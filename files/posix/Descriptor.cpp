/*
 * Closes an owned descriptor at most once, and opens paths closed on exec, never as the
 * controlling terminal, retrying interrupted opens.
 */
#include "Descriptor.h"

#include "Interrupted.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

int CFileDescriptor::Close()
{
    if (m_fd < 0)
        return 0;
    return ::close(std::exchange(m_fd, -1)) == 0 ? 0 : errno;
}

CFileDescriptor OpenAt(int folderFd, const char* path, int flags, unsigned mode)
{
    return CFileDescriptor(RetryOnInterrupt(
        [&] { return ::openat(folderFd, path, flags | O_CLOEXEC | O_NOCTTY, mode_t(mode)); }));
}
