#pragma once

#include "ByteStream.h"

#include <cstddef>
#include <cstdint>
#include <memory>

/// A source that looks for a byte-order mark at the start of another source and drops it.
/// Behind a UTF-16 or UTF-32 mark the text is handed on as UTF-8, a malformed sequence as
/// U+FFFD; behind a UTF-8 mark, or without a mark, the bytes pass unchanged.
class CByteOrderMarkSource : public CByteSource
{
public:
    /// Takes the source to read (not null).
    explicit CByteOrderMarkSource(std::unique_ptr<CByteSource> pInner);
    ~CByteOrderMarkSource() override;
    CByteOrderMarkSource(const CByteOrderMarkSource&) = delete;
    CByteOrderMarkSource& operator=(const CByteOrderMarkSource&) = delete;

    /// True when the source began with a byte-order mark; reads its first bytes to know.
    bool Marked();

    std::size_t Read(char* pBuffer, std::size_t nSize) override;
    bool Failed() const override;
    int Error() const override;
    /// Rewinds the source beneath; the mark is looked for again.
    bool Rewind() override;

private:
    enum class Encoding
    {
        unknown, // nothing read yet
        bytes,   // no mark, or the UTF-8 mark: passed as read
        utf16le,
        utf16be,
        utf32le,
        utf32be
    };

    void Detect();
    std::size_t ReadInner(char* pBuffer, std::size_t nSize);
    std::size_t Decode(char* pBuffer, std::size_t nSize);
    bool DecodeNext();
    bool NextUnit(std::uint32_t& nUnit);
    void PutCodePoint(std::uint32_t nCodePoint);

    std::unique_ptr<CByteSource> m_pInner;
    Encoding m_encoding = Encoding::unknown;
    bool m_bMarked = false;
    bool m_bInnerEnded = false; // the inner source gave 0 once: it is read no more
    std::size_t m_nUnitSize = 1;
    // Bytes read but not handed on: what followed the mark, or the undecoded input.
    std::unique_ptr<char[]> m_pInput;
    std::size_t m_nInputPos = 0;
    std::size_t m_nInputLength = 0;
    std::uint32_t m_nHighSurrogate = 0; // a UTF-16 high surrogate waiting for its partner
    // The UTF-8 of the code points decoded last that did not fit into the caller's buffer.
    char m_szOutput[8] = {};
    std::size_t m_nOutputPos = 0;
    std::size_t m_nOutputLength = 0;
};
