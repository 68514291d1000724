#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

/// A source of raw bytes read front to back; the engine's only view of an input.
class CByteSource
{
public:
    virtual ~CByteSource() = default;

    /// Reads up to nSize bytes into pBuffer; 0 means the end of the input or a read failure.
    virtual std::size_t Read(char* pBuffer, std::size_t nSize) = 0;

    /// True once a read has failed, as opposed to the input having ended.
    virtual bool Failed() const { return false; }

    /// The system's error number of the failed read; 0 when there is none to give.
    virtual int Error() const { return 0; }

    /// Starts again at the first byte, as if just opened, failure forgotten, and gives true; a
    /// source that cannot (a pipe, standard input) gives false and reads on where it was. One
    /// that rewound once always does.
    virtual bool Rewind() { return false; }
};

/// A destination for raw bytes; the engine's only view of an output. A sink destroyed without
/// Close drops what it was given where it can: a file being replaced keeps its old content.
class CByteSink
{
public:
    virtual ~CByteSink() = default;

    /// Writes all nSize bytes; false when any of them could not be written.
    virtual bool Write(const char* pData, std::size_t nSize) = 0;

    /// Flushes and releases the destination; false when that failed. True with Error() set when
    /// a file's new content is in place but the disk did not confirm it. Called at most once.
    virtual bool Close() = 0;

    /// Hands on what it holds without ending the output, so that a stream shows it; a file being
    /// replaced still drops it all when the sink is destroyed unclosed. False when a write failed.
    virtual bool Flush() { return true; }

    /// The system's error number of the failed write or close; 0 when there is none to give.
    virtual int Error() const { return 0; }
};

/// What an open gives: the stream, or none and the system's error number of the failure (0 when
/// there is none to give).
template <class Stream> struct Opened
{
    std::unique_ptr<Stream> pStream;
    int nError = 0;
};

/// A byte source over memory that the caller keeps alive. A piece size hands the bytes out in
/// pieces of at most that many, so that tests can put read boundaries anywhere.
class CMemorySource : public CByteSource
{
public:
    explicit CMemorySource(std::string_view data, std::size_t nPiece = std::string_view::npos)
        : m_data(data), m_nPiece(nPiece)
    {
    }

    std::size_t Read(char* pBuffer, std::size_t nSize) override
    {
        const std::size_t nCount = m_data.copy(pBuffer, nSize < m_nPiece ? nSize : m_nPiece);
        m_data.remove_prefix(nCount);
        return nCount;
    }

protected:
    bool AllRead() const { return m_data.empty(); }

private:
    std::string_view m_data;
    std::size_t m_nPiece;
};

/// A byte sink appending to a string that the caller keeps alive.
class CStringSink : public CByteSink
{
public:
    explicit CStringSink(std::string& strTarget) : m_strTarget(strTarget) {}

    bool Write(const char* pData, std::size_t nSize) override
    {
        m_strTarget.append(pData, nSize);
        return true;
    }
    bool Close() override { return true; }

private:
    std::string& m_strTarget;
};
