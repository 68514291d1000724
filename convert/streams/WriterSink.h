#pragma once

#include "ByteStream.h"

#include <cstddef>
#include <cstdint>
#include <memory>

/// The sink end of a writer: after the first failed write nothing more is written, and a close
/// after a failure drops the sink unclosed, so that nothing cut short is put in place.
class CWriterSink
{
public:
    explicit CWriterSink(std::unique_ptr<CByteSink> pSink) : m_pSink(std::move(pSink)) {}

    /// Writes the bytes unless a write has failed before; they count as written either way.
    void Write(const char* pData, std::size_t nSize);

    /// The bytes handed to Write so far.
    std::uint64_t Written() const { return m_nWritten; }

    /// False once any write has failed.
    bool Ok() const { return !m_bFailed; }

    /// False once closed or abandoned.
    bool IsOpen() const { return m_pSink != nullptr; }

    /// Has the sink hand on what it holds; false when closed, after a failed write, or when
    /// that fails.
    bool Flush() { return IsOpen() && !m_bFailed && m_pSink->Flush(); }

    /// Closes the sink; false when anything failed along the way, and then the sink is dropped
    /// unclosed.
    bool Close();

    /// Has the sink hand on what it holds, then drops it unclosed: a stream shows every byte
    /// written, a file being replaced keeps its old content.
    void Abandon();

    /// The sink's error number of the failed write or close, or of a close that put the output
    /// in place without the disk confirming it; 0 when there is none to give.
    int Error() const { return m_nError; }

private:
    std::unique_ptr<CByteSink> m_pSink;
    std::uint64_t m_nWritten = 0;
    bool m_bFailed = false;
    int m_nError = 0;
};
