/*
 * Adapts files on a disk and borrowed C streams to the engine's byte source and sink interfaces.
 * CDiskSource and CDiskSink forward each call to the disk reader or writer they own. OpenedDisk
 * turns a disk opening into either a stream or the opening's error number. The C stream classes
 * read and write through stdio, and closing them only flushes.
 */
#include "FileAccess.h"

namespace
{
class CDiskSource : public CByteSource
{
public:
    explicit CDiskSource(std::unique_ptr<CDiskReader> pFile) : m_pFile(std::move(pFile)) {}

    std::size_t Read(char* pBuffer, std::size_t nSize) override
    {
        return m_pFile->Read(pBuffer, nSize);
    }
    // A nonzero error number from the reader is what marks a failed read, as opposed to the end of
    // the input.
    bool Failed() const override { return m_pFile->Error() != 0; }
    int Error() const override { return m_pFile->Error(); }
    bool Rewind() override { return m_pFile->Rewind(); }

private:
    std::unique_ptr<CDiskReader> m_pFile;
};

class CDiskSink : public CByteSink
{
public:
    explicit CDiskSink(std::unique_ptr<CDiskWriter> pFile) : m_pFile(std::move(pFile)) {}

    bool Write(const char* pData, std::size_t nSize) override
    {
        return m_pFile->Write(pData, nSize);
    }
    // Closing commits the writer, so the new content is put in place only here.
    bool Close() override { return m_pFile->Commit(); }
    int Error() const override { return m_pFile->Error(); }

private:
    std::unique_ptr<CDiskWriter> m_pFile;
};

/// The stream when the file opened, its error number when it did not.
template <class Stream, class DiskStream, class File>
Opened<Stream> OpenedDisk(DiskOpening<File> opening)
{
    // The file did not open: no stream, and the opening's error number is passed on.
    if (opening.pFile == nullptr)
        return {nullptr, opening.nError};
    return {std::make_unique<DiskStream>(std::move(opening.pFile)), 0};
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
    // A short write counts as a failure.
    return std::fwrite(pData, 1, nSize, m_pFile) == nSize;
}

bool CStdFileSink::Close()
{
    // The stream is not owned, so it is flushed but never closed. The error flag also reports
    // writes that failed earlier.
    return std::fflush(m_pFile) == 0 && std::ferror(m_pFile) == 0;
}

Opened<CByteSource> OpenSourceFile(CDisk& disk, const std::string& strPath, FileKinds eKinds)
{
    return OpenedDisk<CByteSource, CDiskSource>(disk.OpenRead(strPath, eKinds));
}

Opened<CByteSink> OpenOutputFile(CDisk& disk, const std::string& strPath, FileKinds eKinds,
                                 CReplacementBatch* pBatch)
{
    return OpenedDisk<CByteSink, CDiskSink>(disk.StartReplacement(strPath, eKinds, pBatch));
}
