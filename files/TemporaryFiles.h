// The temporary files a replacement writes before it puts the new content in place, and the names
// they carry while they have one.
#pragma once

#include "Descriptor.h"

#include <string>
#include <string_view>

/// A temporary file beside the file it will replace.
struct TemporaryFile
{
    CFileDescriptor fd; ///< open for writing, locked against the cleanup
    std::string name;   ///< its name in the folder; empty while it has none
    int error = 0;      ///< the system's error number when it could not be made
};

/// Creates a temporary file in the folder folderFd for the file named targetName, with the mode
/// bits permissions (less the umask) from the start, so that no moment shows its content to more
/// users than the file will: unnamed where the system allows, else under a fresh name.
TemporaryFile CreateTemporary(int folderFd, const std::string& targetName, unsigned permissions);

/// Gives an unnamed temporary file a fresh name in its folder; the system's error number, or 0.
int NameTemporary(int folderFd, const std::string& targetName, TemporaryFile& temporary);

/// Whether name is that of a temporary file of the file named targetName.
bool IsTemporaryName(std::string_view name, std::string_view targetName);
