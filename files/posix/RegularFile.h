// The one rule for files that must be regular files: a FIFO or a device is never opened, so that
// nothing waits on another program and no device acts on being opened.
#pragma once

#include "Descriptor.h"
#include "Disk.h"

#include <string>

/// An existing regular file opened, or why not.
struct RegularFileOpening
{
    CFileDescriptor fd;      ///< open (without O_NONBLOCK) when it is a regular file
    int error = 0;           ///< the system's error number; EISDIR or EINVAL when not regular
    bool notRegular = false; ///< something else is there: never opened, or closed at once
    long long size = 0;      ///< the file's size when opened
};

/// Opens path (relative to folderFd, or AT_FDCWD; links followed) with flags when it names a
/// regular file. It is looked at first, then opened without waiting in case it was swapped for a
/// FIFO since, and checked to be the file looked at.
RegularFileOpening OpenRegularFile(int folderFd, const char* path, int flags);
