// Reading a file front to back.
#pragma once

#include "Descriptor.h"
#include "RegularFile.h"

#include <cstddef>
#include <string>

/// A file open for reading, front to back.
class CReadFile : public CDiskReader
{
public:
    /// Opens strPath; a folder is never a file to read.
    CReadFile(const std::string& strPath, FileKinds eKinds);

    /// True when the open succeeded.
    bool IsOpen() const { return m_fd.IsOpen(); }

    /// Reads up to nSize bytes; 0 at the end of the file or after a failure.
    std::size_t Read(char* pBuffer, std::size_t nSize) override;

    /// The system's error number of the failed open or read; 0 when nothing failed.
    int Error() const override { return m_nError; }

    /// Seeks back to the start of a regular file.
    bool Rewind() override;

    /// The size of a regular file as it is now; 0 for any other file, or when it is not known.
    std::size_t SizeNow() const;

private:
    CFileDescriptor m_fd;
    int m_nError = 0;
    bool m_bRegular = false; // the one kind of file that gives the same bytes when read again
};
