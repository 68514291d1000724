// The temporary files of replacements on Windows, named as TemporaryNames.h says. A temporary is
// held open without read or write sharing, which is its lock: a cleaner opens a file only with
// no sharing at all, so it never gets a file a live writer holds. Delete sharing stays, so that
// the writer can rename it by its path while it holds it. The mark rests on the volume's serial
// number and the file's creation time, set to a value that NTFS, FAT and exFAT all keep to the
// hundredth of a second, since FAT changes a file's index at every mount.
#pragma once

#include "FileHandle.h"

#include <string>

/// A temporary file being written.
struct WindowsTemporary
{
    CFileHandle file;  ///< open for writing, locked against the cleanup
    std::wstring path; ///< its full path
    DWORD nError = 0;  ///< the system's error number when it could not be made
};

/// Creates a locked temporary file under its cleanup name in the folder strFolder (a SystemPath
/// ending in a separator), with the file attributes nAttributes.
WindowsTemporary CreateWindowsTemporary(const std::wstring& strFolder, DWORD nAttributes);

/// Removes from the folder strFolder (as above) the temporary files that runs killed midway left
/// there: only files named and marked as such that nothing holds open, and files with the marked
/// name of one still being made that are empty and that nothing holds open.
void RemoveStaleWindowsTemporaries(const std::wstring& strFolder);

/// A random 32-bit number from the system's generator.
std::uint32_t RandomNumber();
