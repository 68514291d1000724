// The temporary files a replacement writes before it puts the new content in place, named as
// TemporaryNames.h says whatever the target's name, so that a target may have a name as long as
// the system allows. The mark rests on the file's inode and device; on file systems that number
// their files afresh at each mount (FAT, exFAT, FUSE's), on its birth time where the file system
// keeps one, else on the name alone.
#pragma once

#include "Descriptor.h"
#include "TemporaryNames.h"

#include <string>
#include <string_view>

/// A temporary file being written.
struct TemporaryFile
{
    CFileDescriptor fd; ///< open for writing, locked against the cleanup
    std::string name;   ///< its name in its folder; empty while it has none
    int error = 0;      ///< the system's error number when it could not be made
};

/// Creates a locked temporary file in the folder folderFd, with the mode bits permissions (less
/// the umask) from the start, so that no moment shows its content to more users than the file
/// will: unnamed where the system allows, else under a cleanup name.
TemporaryFile CreateTemporary(int folderFd, unsigned permissions);

/// The same, always named: made under a name the cleanup never takes, locked, then renamed to its
/// cleanup name.
TemporaryFile CreateNamedTemporary(int folderFd, unsigned permissions);

/// Gives an unnamed temporary file its cleanup name in the folder folderFd; the system's error
/// number, or 0.
int NameTemporary(int folderFd, TemporaryFile& temporary);

/// A private folder (mode 0700) made in the folder folderFd under a created temporary's name, open
/// for reading and locked against the cleanup, which removes it with the empty files in it once
/// nothing holds it; its name, or the system's error number.
TemporaryFile CreateProbeFolder(int folderFd);

/// A file that holds staged content for this process alone: mode 0600, in the folder $TMPDIR
/// (/tmp when unset), without a name or unlinked at once.
TemporaryFile CreateStagingFile();

/// Whether the regular file open as fd, named name, carries the mark of a temporary file made by
/// CreateTemporary: a copy of one, or a file merely named like one, does not.
bool IsMarkedTemporary(int fd, std::string_view name);
