#pragma once

#include "ByteStream.h"

#include <cstddef>
#include <memory>
#include <string_view>

/// A byte source read through a large buffer as subtitle readers take it: the first 0x1A byte
/// (the old end-of-file mark) or a read failure ends the input.
class CTextInput
{
public:
    static constexpr int kEnd = -1; ///< no byte: the input has ended

    /// Takes the source (not null).
    explicit CTextInput(std::unique_ptr<CByteSource> pSource);
    ~CTextInput();
    CTextInput(const CTextInput&) = delete;
    CTextInput& operator=(const CTextInput&) = delete;

    /// The bytes buffered and not yet taken; empty only when Refill has to run.
    std::string_view Buffered() const { return {m_pBuffer.get() + m_nPos, m_nLength - m_nPos}; }

    /// Takes nCount of the buffered bytes.
    void Take(std::size_t nCount) { m_nPos += nCount; }

    /// The next byte, or kEnd; refills as needed.
    int Peek()
    {
        if (m_nPos < m_nLength || Refill())
            return static_cast<unsigned char>(m_pBuffer[m_nPos]);
        return kEnd;
    }

    /// Drops what is buffered and reads more; false once the input has ended.
    bool Refill();

    /// True when the input ended because the source failed to read.
    bool Failed() const { return m_bReadFailed; }

private:
    std::unique_ptr<CByteSource> m_pSource;
    std::unique_ptr<char[]> m_pBuffer;
    std::size_t m_nPos = 0;
    std::size_t m_nLength = 0;
    bool m_bInputEnded = false; // end of source, read failure or 0x1A: nothing more is read
    bool m_bReadFailed = false;
};
