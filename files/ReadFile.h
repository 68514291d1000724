// Reading a file front to back, and a whole small file at once.
#pragma once

#include "Descriptor.h"
#include "RegularFile.h"

#include <cstddef>
#include <string>

/// A file open for reading, front to back.
class CReadFile
{
public:
    /// Opens strPath; a folder is never a file to read.
    CReadFile(const std::string& strPath, FileKinds eKinds);

    /// True when the open succeeded.
    bool IsOpen() const { return m_fd.IsOpen(); }

    /// Reads up to nSize bytes; 0 at the end of the file or after a failure.
    std::size_t Read(char* pBuffer, std::size_t nSize);

    /// The system's error number of the failed open or read; 0 when nothing failed.
    int Error() const { return m_nError; }

private:
    CFileDescriptor m_fd;
    int m_nError = 0;
};

/// What reading a whole file found.
enum class FileReadState
{
    Missing,    ///< no file at the path
    Read,       ///< the bytes were read
    Unreadable, ///< something is there but cannot be read as a regular file
};

/// Reads the whole regular file at strPath into strBytes.
FileReadState ReadWholeFile(const std::string& strPath, std::string& strBytes);
