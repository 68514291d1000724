#include "FileAccess.h"

namespace
{
class CDiskSource : public CByteSource
{
public:
    CDiskSource(const std::string& strPath, FileKinds eKinds) : m_file(strPath, eKinds) {}
    bool IsOpen() const { return m_file.IsOpen(); }

    std::size_t Read(char* pBuffer, std::size_t nSize) override
    {
        return m_file.Read(pBuffer, nSize);
    }
    bool Failed() const override { return m_file.Error() != 0; }
    int Error() const override { return m_file.Error(); }

private:
    CReadFile m_file;
};

class CDiskSink : public CByteSink
{
public:
    CDiskSink(const std::string& strPath, FileKinds eKinds, CReplacementBatch* pBatch)
        : m_file(strPath, eKinds, pBatch)
    {
    }
    bool IsOpen() const { return m_file.IsOpen(); }

    bool Write(const char* pData, std::size_t nSize) override { return m_file.Write(pData, nSize); }
    bool Close() override { return m_file.Commit(); }
    int Error() const override { return m_file.Error(); }

private:
    CFileReplacement m_file;
};

/// The stream when it opened, its error number when it did not.
template <class Stream, class DiskStream>
Opened<Stream> OpenedDisk(std::unique_ptr<DiskStream> pDisk)
{
    if (!pDisk->IsOpen())
        return {nullptr, pDisk->Error()};
    return {std::move(pDisk), 0};
}
} // namespace

// Standard streams are unbuffered here: the engine buffers its own reads and writes in large
// blocks, and a second buffer would only add a copy.

std::size_t CStdFileSource::Read(char* pBuffer, std::size_t nSize)
{
    return std::fread(pBuffer, 1, nSize, m_pFile);
}

bool CStdFileSource::Failed() const
{
    return std::ferror(m_pFile) != 0;
}

bool CStdFileSink::Write(const char* pData, std::size_t nSize)
{
    return std::fwrite(pData, 1, nSize, m_pFile) == nSize;
}

bool CStdFileSink::Close()
{
    return std::fflush(m_pFile) == 0 && std::ferror(m_pFile) == 0;
}

Opened<CByteSource> OpenSourceFile(const std::string& strPath, FileKinds eKinds)
{
    return OpenedDisk<CByteSource>(std::make_unique<CDiskSource>(strPath, eKinds));
}

Opened<CByteSink> OpenOutputFile(const std::string& strPath, FileKinds eKinds,
                                 CReplacementBatch* pBatch)
{
    return OpenedDisk<CByteSink>(std::make_unique<CDiskSink>(strPath, eKinds, pBatch));
}
