// The settings file on disk: read whole as bytes, replaced whole so that no reader and no crash
// ever sees it half written.
#pragma once

#include <string>
#include <string_view>

/// What reading a file found.
enum class FileReadState
{
    Missing,    ///< no file at the path
    Read,       ///< the bytes are in m_strBytes
    Unreadable, ///< something is there but cannot be read as a file
};

/// A file's bytes as read, unconverted.
struct FileBytes
{
    FileReadState m_eState = FileReadState::Missing;
    std::string m_strBytes;
};

/// Reads the whole file at strPath as bytes.
FileBytes ReadFileBytes(const std::string& strPath);

/// Makes svBytes the content of the regular file at strPath (created when missing) through a
/// temporary file in the same folder renamed over it; false and the old file untouched on failure.
bool ReplaceFileContents(const std::string& strPath, std::string_view svBytes);
