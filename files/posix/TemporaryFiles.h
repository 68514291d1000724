// The temporary files a replacement writes before it puts the new content in place. Each is made
// under a name the cleanup never takes, locked, and only then given its cleanup name: a dot,
// "quorvane-", sixteen hexadecimal digits and ".tmp", whatever the target's name, so that a target
// may have a name as long as the system allows. Half of the digits are a mark worked out from the
// file's own identity, so that a file merely named like one (a copy, a user's) is never taken.
#pragma once

#include "Descriptor.h"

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

/// A file that holds staged content for this process alone: mode 0600, in the folder $TMPDIR
/// (/tmp when unset), without a name or unlinked at once.
TemporaryFile CreateStagingFile();

/// Whether name has the form of a temporary file's cleanup name.
bool HasCleanupName(std::string_view name);

/// Whether the regular file open as fd, named name, carries the mark of a temporary file made by
/// CreateTemporary: a copy of one, or a file merely named like one, does not.
bool IsMarkedTemporary(int fd, std::string_view name);
