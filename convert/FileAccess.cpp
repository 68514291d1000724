/*
 * Adapts files on disk and C stdio streams to the CByteSource and CByteSink interfaces. Disk
 * sources read through a CReadFile. Disk sinks write through a CFileReplacement, which their Close
 * commits. Both disk wrappers copy any nonzero error code from their file into a caller-supplied
 * int, so the caller can read the latest failure after a constructor, Read, Write or Close. The
 * two Open functions build a wrapper and return null when the file did not open, with the reason
 * already reported.
 */
#include "FileAccess.h"

namespace
{
// A zero code never overwrites, so a later success cannot clear an earlier error; a null pnError
// turns reporting off.
void Report(int* pnError, int nError)
{
    if (pnError != nullptr && nError != 0)
        *pnError = nError;
}

class CDiskSource : public CByteSource
{
public:
    CDiskSource(const std::string& strPath, FileKinds eKinds, int* pnError)
        : m_file(strPath, eKinds), m_pnError(pnError)
    {
        Report(m_pnError, m_file.Error());
    }
    bool IsOpen() const { return m_file.IsOpen(); }

    std::size_t Read(char* pBuffer, std::size_t nSize) override
    {
        const std::size_t nRead = m_file.Read(pBuffer, nSize);
        Report(m_pnError, m_file.Error());
        return nRead;
    }
    bool Failed() const override { return m_file.Error() != 0; }

private:
    CReadFile m_file;
    int* m_pnError;
};

class CDiskSink : public CByteSink
{
public:
    CDiskSink(const std::string& strPath, FileKinds eKinds, int* pnError)
        : m_file(strPath, eKinds), m_pnError(pnError)
    {
        Report(m_pnError, m_file.Error());
    }
    bool IsOpen() const { return m_file.IsOpen(); }

    bool Write(const char* pData, std::size_t nSize) override
    {
        // Failed() only reports the error and always returns false, so the result is exactly
        // whether the write succeeded.
        return m_file.Write(pData, nSize) || Failed();
    }
    bool Close() override { return m_file.Commit() || Failed(); }

private:
    bool Failed()
    {
        Report(m_pnError, m_file.Error());
        return false;
    }

    CFileReplacement m_file;
    int* m_pnError;
};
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
    // A short write counts as a failure.
    return std::fwrite(pData, 1, nSize, m_pFile) == nSize;
}

bool CStdFileSink::Close()
{
    // ferror also catches errors left by earlier writes, not only by this flush.
    return std::fflush(m_pFile) == 0 && std::ferror(m_pFile) == 0;
}

std::unique_ptr<CByteSource> OpenDiskSource(const std::string& strPath, FileKinds eKinds,
                                            int* pnError)
{
    auto pSource = std::make_unique<CDiskSource>(strPath, eKinds, pnError);
    // The constructor has already reported why the open failed; the wrapper is destroyed here.
    if (!pSource->IsOpen())
        return nullptr;
    return pSource;
}

std::unique_ptr<CByteSink> OpenDiskOutput(const std::string& strPath, FileKinds eKinds,
                                          int* pnError)
{
    auto pSink = std::make_unique<CDiskSink>(strPath, eKinds, pnError);
    if (!pSink->IsOpen())
        return nullptr;
    return pSink;
}
