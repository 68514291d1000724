/*
 * Wraps another byte source and reads its first bytes to find a byte-order mark. It then either
 * passes the bytes on or decodes UTF-16 or UTF-32 code units into UTF-8. Detect runs lazily on the
 * first Marked or Read and fixes m_encoding, which Read uses to choose between copying and Decode.
 * Decoding pulls units through NextUnit from m_pInput, which also holds the bytes Detect read past
 * the mark. DecodeNext pairs surrogates and PutCodePoint encodes each code point into m_szOutput,
 * from which Decode copies across calls. Rewind clears this state so detection starts over.
 */
#include "ByteOrderMarkSource.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace
{
// Large enough that decoding costs one inner read per many of the reader's; small enough to
// keep memory flat.
constexpr std::size_t kInputSize = std::size_t{16} * 1024;
// Detect reads at most this many bytes, so the start of m_pInput holds the whole candidate mark;
// kInputSize has to stay at least this large.
constexpr std::size_t kMarkBytes = 4; // the longest mark
constexpr std::uint32_t kReplacement = 0xFFFD;

bool StartsWith(const char* pData, std::size_t nSize, std::string_view mark)
{
    // An input shorter than the mark never matches, and memcmp is reached only when nSize covers
    // the whole mark.
    return nSize >= mark.size() && std::memcmp(pData, mark.data(), mark.size()) == 0;
}

bool IsHighSurrogate(std::uint32_t nUnit)
{
    return nUnit >= 0xD800 && nUnit <= 0xDBFF;
}

bool IsLowSurrogate(std::uint32_t nUnit)
{
    return nUnit >= 0xDC00 && nUnit <= 0xDFFF;
}
} // namespace

CByteOrderMarkSource::CByteOrderMarkSource(std::unique_ptr<CByteSource> pInner)
    : m_pInner(std::move(pInner)), m_pInput(std::make_unique<char[]>(kInputSize))
{
}

CByteOrderMarkSource::~CByteOrderMarkSource() = default;

bool CByteOrderMarkSource::Marked()
{
    Detect();
    return m_bMarked;
}

bool CByteOrderMarkSource::Failed() const
{
    return m_pInner->Failed();
}

int CByteOrderMarkSource::Error() const
{
    return m_pInner->Error();
}

bool CByteOrderMarkSource::Rewind()
{
    // If the inner source cannot rewind, nothing here is reset and reading goes on where it was.
    if (!m_pInner->Rewind())
        return false;
    m_encoding = Encoding::unknown;
    m_bMarked = false;
    // Cleared with the rest because the rewound inner source can be read again.
    m_bInnerEnded = false;
    m_nUnitSize = 1;
    m_nInputPos = 0;
    m_nInputLength = 0;
    m_nHighSurrogate = 0;
    m_nOutputPos = 0;
    m_nOutputLength = 0;
    return true;
}

std::size_t CByteOrderMarkSource::ReadInner(char* pBuffer, std::size_t nSize)
{
    // Once the inner source has returned 0, every later call returns 0 without asking it, so the
    // loops in Detect and NextUnit end there each time.
    if (m_bInnerEnded)
        return 0;
    const std::size_t nRead = m_pInner->Read(pBuffer, nSize);
    m_bInnerEnded = nRead == 0;
    return nRead;
}

void CByteOrderMarkSource::Detect()
{
    // Detect never leaves m_encoding unknown, so the start of the input is examined once per
    // rewind.
    if (m_encoding != Encoding::unknown)
        return;
    // A source may hand out its bytes one at a time: read until a mark can be told.
    while (m_nInputLength < kMarkBytes)
    {
        const std::size_t nRead =
            ReadInner(m_pInput.get() + m_nInputLength, kMarkBytes - m_nInputLength);
        if (nRead == 0)
            break;
        m_nInputLength += nRead;
    }
    // UTF-32 LE before UTF-16 LE: its mark begins with theirs.
    struct Mark
    {
        std::string_view bytes;
        Encoding encoding;
        std::size_t nUnitSize;
    };
    static constexpr Mark kMarks[] = {
        {std::string_view("\xFF\xFE\0\0", 4), Encoding::utf32le, 4},
        {std::string_view("\0\0\xFE\xFF", 4), Encoding::utf32be, 4},
        {"\xFF\xFE", Encoding::utf16le, 2},
        {"\xFE\xFF", Encoding::utf16be, 2},
        {"\xEF\xBB\xBF", Encoding::bytes, 1},
    };
    // Without a matching mark the bytes already read stay in m_pInput from position 0, and Read
    // hands them on before any further inner read.
    m_encoding = Encoding::bytes;
    for (const Mark& mark : kMarks)
    {
        if (StartsWith(m_pInput.get(), m_nInputLength, mark.bytes))
        {
            m_encoding = mark.encoding;
            m_nUnitSize = mark.nUnitSize;
            // The bytes read past the mark, at most kMarkBytes minus its length, become the first
            // input for Read or Decode.
            m_nInputPos = mark.bytes.size();
            m_bMarked = true;
            break;
        }
    }
}

std::size_t CByteOrderMarkSource::Read(char* pBuffer, std::size_t nSize)
{
    Detect();
    if (m_encoding != Encoding::bytes)
        return Decode(pBuffer, nSize);
    // Buffered bytes go first so nothing read during detection is lost; after that, reads go
    // straight from the inner source into the caller's buffer.
    if (m_nInputPos < m_nInputLength)
    {
        const std::size_t nCount = std::min(nSize, m_nInputLength - m_nInputPos);
        std::memcpy(pBuffer, m_pInput.get() + m_nInputPos, nCount);
        m_nInputPos += nCount;
        return nCount;
    }
    return ReadInner(pBuffer, nSize);
}

std::size_t CByteOrderMarkSource::Decode(char* pBuffer, std::size_t nSize)
{
    std::size_t nDone = 0;
    while (nDone < nSize)
    {
        // Output left from an earlier call is used up before the next code point is decoded; when
        // DecodeNext has nothing more, the loop ends with what was copied.
        if (m_nOutputPos == m_nOutputLength && !DecodeNext())
            break;
        const std::size_t nCount = std::min(nSize - nDone, m_nOutputLength - m_nOutputPos);
        std::memcpy(pBuffer + nDone, m_szOutput + m_nOutputPos, nCount);
        m_nOutputPos += nCount;
        nDone += nCount;
    }
    return nDone;
}

// The next code unit, its bytes in the mark's order; false at the end of the input, which may
// leave an incomplete unit behind.
bool CByteOrderMarkSource::NextUnit(std::uint32_t& nUnit)
{
    // Fewer bytes than one unit remain: they are moved to the front and more is read behind them,
    // so a unit split across inner reads is joined again.
    if (m_nInputLength - m_nInputPos < m_nUnitSize)
    {
        std::memmove(m_pInput.get(), m_pInput.get() + m_nInputPos, m_nInputLength - m_nInputPos);
        m_nInputLength -= m_nInputPos;
        m_nInputPos = 0;
        while (m_nInputLength < m_nUnitSize)
        {
            const std::size_t nRead =
                ReadInner(m_pInput.get() + m_nInputLength, kInputSize - m_nInputLength);
            if (nRead == 0)
                return false;
            m_nInputLength += nRead;
        }
    }
    const auto* p = reinterpret_cast<const unsigned char*>(m_pInput.get() + m_nInputPos);
    m_nInputPos += m_nUnitSize;
    switch (m_encoding)
    {
    case Encoding::utf16le:
        // For example the bytes 0xE9 0x00 give the unit 0x00E9 here and 0xE900 in the big-endian
        // case.
        nUnit = static_cast<std::uint32_t>(p[0] | p[1] << 8);
        break;
    case Encoding::utf16be:
        nUnit = static_cast<std::uint32_t>(p[0] << 8 | p[1]);
        break;
    case Encoding::utf32le:
        nUnit = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
        break;
    case Encoding::utf32be:
        nUnit = static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
                static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
        break;
    case Encoding::unknown:
    case Encoding::bytes:
        nUnit = p[0];
        break;
    }
    return true;
}

// Fills the output with the UTF-8 of at least one code point; false at the end of the input.
bool CByteOrderMarkSource::DecodeNext()
{
    // At most 6 bytes are put per call: two U+FFFD at the end, U+FFFD plus a unit below 0x10000
    // after an unpaired high surrogate, or one 4-byte code point, so the 8 bytes of m_szOutput
    // suffice.
    m_nOutputPos = m_nOutputLength = 0;
    while (m_nOutputLength == 0)
    {
        std::uint32_t nUnit = 0;
        if (!NextUnit(nUnit))
        {
            // Nothing is dropped silently: a lone high surrogate and an incomplete last unit
            // each stand as U+FFFD.
            if (m_nHighSurrogate != 0)
                PutCodePoint(kReplacement);
            // NextUnit returns false only after moving the leftover to position 0, so a nonzero
            // length here is an incomplete last unit.
            if (m_nInputPos < m_nInputLength)
                PutCodePoint(kReplacement);
            m_nHighSurrogate = 0;
            // Emptying the input makes the next call return false at once, since the inner source
            // is no longer read.
            m_nInputPos = m_nInputLength = 0;
            return m_nOutputLength > 0;
        }
        // UTF-32 units are code points themselves; values above U+10FFFF and surrogate values
        // become U+FFFD.
        if (m_nUnitSize == 4)
        {
            PutCodePoint(nUnit > 0x10FFFF || IsHighSurrogate(nUnit) || IsLowSurrogate(nUnit)
                             ? kReplacement
                             : nUnit);
            continue;
        }
        if (m_nHighSurrogate != 0)
        {
            if (IsLowSurrogate(nUnit))
            {
                // For example 0xD83D followed by 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // U+1F600.
                PutCodePoint(0x10000 + ((m_nHighSurrogate - 0xD800) << 10) + (nUnit - 0xDC00));
                m_nHighSurrogate = 0;
                continue;
            }
            PutCodePoint(kReplacement); // its partner is missing; this unit stands on its own
            m_nHighSurrogate = 0;
        }
        if (IsHighSurrogate(nUnit))
            m_nHighSurrogate = nUnit;
        else
            PutCodePoint(IsLowSurrogate(nUnit) ? kReplacement : nUnit);
    }
    return true;
}

void CByteOrderMarkSource::PutCodePoint(std::uint32_t nCodePoint)
{
    char* p = m_szOutput + m_nOutputLength;
    // Each range takes 1 to 4 bytes; for example U+00E9 gives 0xC3 0xA9.
    if (nCodePoint < 0x80)
    {
        *p++ = static_cast<char>(nCodePoint);
    }
    else if (nCodePoint < 0x800)
    {
        *p++ = static_cast<char>(0xC0 | nCodePoint >> 6);
        *p++ = static_cast<char>(0x80 | (nCodePoint & 0x3F));
    }
    else if (nCodePoint < 0x10000)
    {
        *p++ = static_cast<char>(0xE0 | nCodePoint >> 12);
        *p++ = static_cast<char>(0x80 | (nCodePoint >> 6 & 0x3F));
        *p++ = static_cast<char>(0x80 | (nCodePoint & 0x3F));
    }
    else
    {
        *p++ = static_cast<char>(0xF0 | nCodePoint >> 18);
        *p++ = static_cast<char>(0x80 | (nCodePoint >> 12 & 0x3F));
        *p++ = static_cast<char>(0x80 | (nCodePoint >> 6 & 0x3F));
        *p++ = static_cast<char>(0x80 | (nCodePoint & 0x3F));
    }
    // Appending at m_nOutputLength lets DecodeNext put two code points one after the other.
    m_nOutputLength = static_cast<std::size_t>(p - m_szOutput);
}
