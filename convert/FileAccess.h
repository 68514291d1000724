#pragma once

#include "ByteStream.h"

#include <cstdio>
#include <memory>
#include <string>

/// A byte source reading a C stream; owns (and closes) it only when told so.
class CStdFileSource : public CByteSource
{
public:
    CStdFileSource(std::FILE* pFile, bool bOwned) : m_pFile(pFile), m_bOwned(bOwned) {}
    ~CStdFileSource() override;
    CStdFileSource(const CStdFileSource&) = delete;
    CStdFileSource& operator=(const CStdFileSource&) = delete;

    std::size_t Read(char* pBuffer, std::size_t nSize) override;
    bool Failed() const override;

private:
    std::FILE* m_pFile;
    bool m_bOwned;
};

/// A byte sink writing a C stream; owns (and closes) it only when told so.
class CStdFileSink : public CByteSink
{
public:
    CStdFileSink(std::FILE* pFile, bool bOwned) : m_pFile(pFile), m_bOwned(bOwned) {}
    ~CStdFileSink() override;
    CStdFileSink(const CStdFileSink&) = delete;
    CStdFileSink& operator=(const CStdFileSink&) = delete;

    bool Write(const char* pData, std::size_t nSize) override;
    bool Close() override;

private:
    std::FILE* m_pFile;
    bool m_bOwned;
};

/// Opens an existing file for reading, shared with other programs; null when it is missing,
/// unreadable or a folder.
std::unique_ptr<CByteSource> OpenFileForReading(const std::string& strPath);

/// Creates or empties a file for writing, shared with other programs; null when that fails.
std::unique_ptr<CByteSink> OpenFileForWriting(const std::string& strPath);

/// True when both paths name one existing regular file, however they are spelt.
bool IsSameFile(const std::string& strPathA, const std::string& strPathB);
