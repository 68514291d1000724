#pragma once

#include "ByteStream.h"
#include "Disk.h"

#include <cstdio>
#include <memory>
#include <string>

/// A byte source reading a C stream it does not own, such as standard input.
class CStdFileSource : public CByteSource
{
public:
    explicit CStdFileSource(std::FILE* pFile) : m_pFile(pFile) {}

    std::size_t Read(char* pBuffer, std::size_t nSize) override;
    bool Failed() const override;

private:
    std::FILE* m_pFile;
};

/// A byte sink writing a C stream it does not own, such as standard output.
class CStdFileSink : public CByteSink
{
public:
    explicit CStdFileSink(std::FILE* pFile) : m_pFile(pFile) {}

    bool Write(const char* pData, std::size_t nSize) override;
    bool Close() override;
    bool Flush() override { return Close(); }

private:
    std::FILE* m_pFile;
};

/// Opens the file at strPath on disk as a source of the given kinds; a failed read gives its error
/// number through the source's Error.
Opened<CByteSource> OpenSourceFile(CDisk& disk, const std::string& strPath, FileKinds eKinds);

/// The source on the system's disk alone, for callers that give no reason: null when it cannot be
/// opened.
inline std::unique_ptr<CByteSource> OpenDiskSource(const std::string& strPath, FileKinds eKinds)
{
    return OpenSourceFile(SystemDisk(), strPath, eKinds).pStream;
}

/// Starts replacing the file at strPath on disk (see CDisk::StartReplacement): Close puts the new
/// content in place whole, or hands it to pBatch (one of disk's), which puts it in place with its
/// group; a sink destroyed unclosed leaves the old file as it was. A failed write or close gives
/// its error number through the sink's Error.
Opened<CByteSink> OpenOutputFile(CDisk& disk, const std::string& strPath, FileKinds eKinds,
                                 CReplacementBatch* pBatch = nullptr);
