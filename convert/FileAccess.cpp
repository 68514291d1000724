#include "FileAccess.h"

#include <filesystem>
#include <system_error>

// The C library's streams take no locks, so other programs may keep these files open for
// reading and writing at the same time. Streams are unbuffered: the engine buffers its own
// reads and writes in large blocks, and a second buffer would only add a copy.

CStdFileSource::~CStdFileSource()
{
    if (m_bOwned)
        std::fclose(m_pFile);
}

std::size_t CStdFileSource::Read(char* pBuffer, std::size_t nSize)
{
    return std::fread(pBuffer, 1, nSize, m_pFile);
}

bool CStdFileSource::Failed() const
{
    return std::ferror(m_pFile) != 0;
}

CStdFileSink::~CStdFileSink()
{
    if (m_pFile != nullptr)
        Close();
}

bool CStdFileSink::Write(const char* pData, std::size_t nSize)
{
    return std::fwrite(pData, 1, nSize, m_pFile) == nSize;
}

bool CStdFileSink::Close()
{
    std::FILE* pFile = m_pFile;
    m_pFile = nullptr;
    if (pFile == nullptr)
        return false;
    const bool bFlushed = std::fflush(pFile) == 0 && std::ferror(pFile) == 0;
    if (!m_bOwned)
        return bFlushed;
    return std::fclose(pFile) == 0 && bFlushed;
}

std::unique_ptr<CByteSource> OpenFileForReading(const std::string& strPath)
{
    // Opening a folder for reading succeeds on some systems; it is no source all the same.
    std::error_code error;
    if (std::filesystem::is_directory(strPath, error))
        return nullptr;
    std::FILE* pFile = std::fopen(strPath.c_str(), "rb");
    if (pFile == nullptr)
        return nullptr;
    std::setvbuf(pFile, nullptr, _IONBF, 0);
    return std::make_unique<CStdFileSource>(pFile, true);
}

std::unique_ptr<CByteSink> OpenFileForWriting(const std::string& strPath)
{
    std::FILE* pFile = std::fopen(strPath.c_str(), "wb");
    if (pFile == nullptr)
        return nullptr;
    std::setvbuf(pFile, nullptr, _IONBF, 0);
    return std::make_unique<CStdFileSink>(pFile, true);
}

bool IsSameFile(const std::string& strPathA, const std::string& strPathB)
{
    // Only a regular file is emptied by opening it for writing; a device or a pipe on both
    // sides (a terminal as input and output) is no danger.
    std::error_code error;
    return std::filesystem::equivalent(strPathA, strPathB, error) && !error &&
           std::filesystem::is_regular_file(strPathA, error) && !error;
}
