#include "SubRipReader.h"

#include "AsciiChars.h"
#include "FileAccess.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace
{
constexpr std::size_t kBufferSize = std::size_t{64} * 1024;
constexpr char kEndOfFileMark = 0x1A;

// Eight bytes at a time: text lines and timing lines are short, and a byte loop (or a library
// search and copy per line) cost the reader most of its time.
constexpr bool kWordAtATime = std::endian::native == std::endian::little;
constexpr std::uint64_t kEveryByte = 0x0101010101010101u;

std::uint64_t LoadWord(const char* p)
{
    std::uint64_t nWord = 0;
    std::memcpy(&nWord, p, sizeof nWord);
    return nWord;
}

/// The high bit of the first zero byte of nWord set (and perhaps of later ones); 0 when none is.
std::uint64_t ZeroBytes(std::uint64_t nWord)
{
    return (nWord - kEveryByte) & ~nWord & (kEveryByte * 0x80);
}

/// The first byte from p on that is no whitespace; pLast when there is none before it.
const char* SkipWhitespaceIn(const char* p, const char* pLast)
{
    while (p < pLast && IsAsciiWhitespace(static_cast<unsigned char>(*p)))
        ++p;
    return p;
}

/// Takes the digits from p on, up to pLast, into nValue (modulo 2^32); where they end.
const char* ReadDigitsIn(const char* p, const char* pLast, std::uint32_t& nValue)
{
    while (p < pLast && IsAsciiDigit(static_cast<unsigned char>(*p)))
        nValue = nValue * 10u + static_cast<std::uint32_t>(*p++ - '0');
    return p;
}

// The usual timing line: every 0 stands for a digit, the byte after the seconds may be any.
constexpr std::string_view kUsualTiming = "00:00:00,000 --> 00:00:00,000";
constexpr std::size_t kEndTimeAt = 17;

/// What the eight bytes of kUsualTiming at one offset must hold, as masks over a word.
struct WordPattern
{
    std::uint64_t nDigits = 0; // 0xFF in every byte that must be a digit
    std::uint64_t nFixed = 0;  // 0xFF in every byte that must be one character...
    std::uint64_t nValue = 0;  // ...and that character
};

constexpr WordPattern PatternAt(std::size_t nOffset)
{
    WordPattern pattern;
    for (std::size_t i = 0; i < sizeof(std::uint64_t); ++i)
    {
        const char c = kUsualTiming[nOffset + i];
        const std::uint64_t nByte = std::uint64_t{0xFF} << (8 * i);
        if (c == '0')
            pattern.nDigits |= nByte;
        else if (c != ',')
        {
            pattern.nFixed |= nByte;
            pattern.nValue |= std::uint64_t{static_cast<unsigned char>(c)} << (8 * i);
        }
    }
    return pattern;
}

/// True when the word holds the pattern. A byte is a digit when its high half is 3 and stays 3
/// after adding 6; a carry out of a byte can only come from one that already failed the first.
bool Matches(std::uint64_t nWord, const WordPattern& pattern)
{
    const std::uint64_t nHighHalves = pattern.nDigits & (kEveryByte * 0xF0);
    const std::uint64_t nThrees = pattern.nDigits & (kEveryByte * 0x30);
    const std::uint64_t nDigits = nWord & pattern.nDigits;
    return (nWord & pattern.nFixed) == pattern.nValue && (nDigits & nHighHalves) == nThrees &&
           ((nDigits + (pattern.nDigits & (kEveryByte * 0x06))) & nHighHalves) == nThrees;
}

/// Reads the usual timing line from the kUsualTiming.size() bytes at p into start and end; false,
/// with both untouched, when they are not in that form.
bool ReadUsualTimingAt(const char* p, SubtitleTime& start, SubtitleTime& end)
{
    if constexpr (kWordAtATime)
    {
        // Four overlapping words cover the line.
        constexpr std::size_t kLastWord = kUsualTiming.size() - sizeof(std::uint64_t);
        static constexpr WordPattern kPatterns[] = {PatternAt(0), PatternAt(8), PatternAt(16),
                                                    PatternAt(kLastWord)};
        if (!(Matches(LoadWord(p), kPatterns[0]) && Matches(LoadWord(p + 8), kPatterns[1]) &&
              Matches(LoadWord(p + 16), kPatterns[2]) &&
              Matches(LoadWord(p + kLastWord), kPatterns[3])))
            return false;
    }
    else
    {
        for (std::size_t i = 0; i < kUsualTiming.size(); ++i)
            if (kUsualTiming[i] == '0' ? !IsAsciiDigit(static_cast<unsigned char>(p[i]))
                                       : kUsualTiming[i] != ',' && p[i] != kUsualTiming[i])
                return false;
    }
    const auto value = [p](std::size_t i, std::size_t nDigits)
    {
        std::int32_t nValue = 0;
        for (std::size_t n = 0; n < nDigits; ++n)
            nValue = nValue * 10 + (p[i + n] - '0');
        return nValue;
    };
    const auto timeAt = [&](std::size_t i) {
        return SubtitleTime{value(i, 2), value(i + 3, 2), value(i + 6, 2), value(i + 9, 3)};
    };
    start = timeAt(0);
    end = timeAt(kEndTimeAt);
    return true;
}

/// Copies pSource to pTarget up to the first LF among its first nMax bytes (all nMax without
/// one); the number copied. Up to eight bytes behind those, within the first nMax, may be
/// overwritten as well.
std::size_t CopyUpToLineFeed(char* pTarget, const char* pSource, std::size_t nMax)
{
    std::size_t nCopied = 0;
    if constexpr (kWordAtATime)
    {
        for (; nCopied + sizeof(std::uint64_t) <= nMax; nCopied += sizeof(std::uint64_t))
        {
            const std::uint64_t nWord = LoadWord(pSource + nCopied);
            std::memcpy(pTarget + nCopied, &nWord, sizeof nWord);
            if (const std::uint64_t nFound = ZeroBytes(nWord ^ (kEveryByte * '\n')))
                return nCopied + static_cast<std::size_t>(std::countr_zero(nFound) / 8);
        }
    }
    for (; nCopied < nMax && pSource[nCopied] != '\n'; ++nCopied)
        pTarget[nCopied] = pSource[nCopied];
    return nCopied;
}
} // namespace

CSubRipReader::CSubRipReader() : m_pBuffer(std::make_unique<char[]>(kBufferSize)) {}

CSubRipReader::~CSubRipReader() = default;

bool CSubRipReader::Open(const std::string& strPath)
{
    return Open(OpenDiskSource(strPath, FileKinds::regularOnly));
}

bool CSubRipReader::Open(std::unique_ptr<CByteSource> pSource)
{
    m_pSource = std::move(pSource);
    m_nPos = m_nLength = 0;
    m_bInputEnded = m_pSource == nullptr;
    m_bReadFailed = false;
    return m_pSource != nullptr;
}

void CSubRipReader::Close()
{
    m_pSource.reset();
    m_bInputEnded = true;
    m_nPos = m_nLength = 0;
}

bool CSubRipReader::Refill()
{
    m_nPos = m_nLength = 0;
    if (m_bInputEnded)
        return false;
    std::size_t nRead = m_pSource->Read(m_pBuffer.get(), kBufferSize);
    if (nRead == 0)
    {
        m_bInputEnded = true;
        m_bReadFailed = m_pSource->Failed();
    }
    if (const void* pMark = std::memchr(m_pBuffer.get(), kEndOfFileMark, nRead))
    {
        nRead = static_cast<std::size_t>(static_cast<const char*>(pMark) - m_pBuffer.get());
        m_bInputEnded = true;
    }
    m_nLength = nRead;
    return nRead > 0;
}

void CSubRipReader::SkipWhitespace()
{
    do
        m_nPos = static_cast<std::size_t>(
            SkipWhitespaceIn(m_pBuffer.get() + m_nPos, m_pBuffer.get() + m_nLength) -
            m_pBuffer.get());
    while (m_nPos == m_nLength && Refill());
}

// A number of at most nMaxChars characters, the sign included (0: no limit). Digits beyond
// 32 bits wrap around modulo 2^32.
CSubRipReader::NumberResult CSubRipReader::ReadNumber(std::size_t nMaxChars, std::int32_t& nValue)
{
    SkipWhitespace();
    bool bNegative = false;
    std::size_t nDigitLimit = nMaxChars == 0 ? SIZE_MAX : nMaxChars;
    if (const int c = Peek(); c == '+' || c == '-')
    {
        bNegative = c == '-';
        ++m_nPos;
        if (nMaxChars != 0)
            --nDigitLimit; // the sign takes one of the characters
    }
    std::uint32_t nDigitsValue = 0;
    std::size_t nDigits = 0;
    do
    {
        const char* const pFirst = m_pBuffer.get() + m_nPos;
        const char* const pEnd = ReadDigitsIn(
            pFirst, pFirst + std::min(m_nLength - m_nPos, nDigitLimit - nDigits), nDigitsValue);
        nDigits += static_cast<std::size_t>(pEnd - pFirst);
        m_nPos = static_cast<std::size_t>(pEnd - m_pBuffer.get());
    } while (m_nPos == m_nLength && nDigits < nDigitLimit && Refill());
    if (nDigits == 0)
        return Peek() == kEnd ? NumberResult::end : NumberResult::noDigit;
    nValue = static_cast<std::int32_t>(bNegative ? 0u - nDigitsValue : nDigitsValue);
    return NumberResult::ok;
}

bool CSubRipReader::Expect(char c)
{
    if (Peek() != static_cast<unsigned char>(c))
        return false;
    ++m_nPos;
    return true;
}

// "%2d:%2d:%2d%c%3d": the separator before the milliseconds may be any character.
bool CSubRipReader::ReadTime(SubtitleTime& time)
{
    return ReadNumber(2, time.nHours) == NumberResult::ok && Expect(':') &&
           ReadNumber(2, time.nMinutes) == NumberResult::ok && Expect(':') &&
           ReadNumber(2, time.nSeconds) == NumberResult::ok && Get() != kEnd &&
           ReadNumber(3, time.nMillis) == NumberResult::ok;
}

// Lines up to an empty line or the end of the input, trailing spaces removed, joined by "|".
// Each line, with its LF and a zero byte, must fit behind what is already collected; false when
// one does not. A CR right before an LF is half of the line end, not text.
bool CSubRipReader::ReadText(char* szText)
{
    constexpr std::size_t kCharLimit = kSubtitleTextSize - 1; // the zero byte's place
    std::size_t nUsed = 0;
    while (Peek() != kEnd)
    {
        const std::size_t nLineStart = nUsed;
        bool bLineFeed = false;
        while (m_nPos < m_nLength || Refill())
        {
            const char* pFirst = m_pBuffer.get() + m_nPos;
            const std::size_t nAvailable = m_nLength - m_nPos;
            const std::size_t nFits = std::min(nAvailable, kCharLimit - nUsed);
            const std::size_t nChars = CopyUpToLineFeed(szText + nUsed, pFirst, nFits);
            const bool bFoundLineFeed = nChars < nAvailable && pFirst[nChars] == '\n';
            if (nChars < nAvailable && !bFoundLineFeed)
                return false;
            nUsed += nChars;
            m_nPos += nChars;
            if (bFoundLineFeed)
            {
                ++m_nPos;
                if (nUsed > nLineStart && szText[nUsed - 1] == '\r')
                    --nUsed;
                if (nUsed + 2 > kSubtitleTextSize) // the LF and the zero byte
                    return false;
                bLineFeed = true;
                break;
            }
        }
        if (bLineFeed && nUsed == nLineStart)
            break;
        while (nUsed > nLineStart && szText[nUsed - 1] == ' ')
            --nUsed;
        szText[nUsed++] = '|';
    }
    if (nUsed > 0)
        --nUsed;
    szText[nUsed] = '\0';
    return true;
}

// The usual start of a record, a plain number and the usual timing line, each with the
// whitespace behind it, taken straight from the buffer. It gives what the element-by-element
// reading gives for it; any other form, or one that reaches the end of the buffer, is left to
// that reading. A fast path, kept on purpose: the element-by-element reading alone takes about
// twice the instructions for a whole conversion.
bool CSubRipReader::ReadUsualHead(SubtitleRecord& record)
{
    const char* const pBuffer = m_pBuffer.get();
    const char* const pLast = pBuffer + m_nLength;
    const char* const pNumber = SkipWhitespaceIn(pBuffer + m_nPos, pLast);
    std::uint32_t nNumber = 0;
    const char* p = SkipWhitespaceIn(ReadDigitsIn(pNumber, pLast, nNumber), pLast);
    if (p == pNumber || static_cast<std::size_t>(pLast - p) < kUsualTiming.size() ||
        !ReadUsualTimingAt(p, record.timeStart, record.timeEnd))
        return false;
    p = SkipWhitespaceIn(p + kUsualTiming.size(), pLast);
    if (p == pLast) // the whitespace may go on in the next buffer
        return false;
    record.nNumber = static_cast<std::int32_t>(nNumber);
    m_nPos = static_cast<std::size_t>(p - pBuffer);
    return true;
}

// A read failure is no end of the input: whatever the record looked like up to it, it may be
// cut short, so it is reported rather than passed on as a shorter record or a quiet end.
ReadResult CSubRipReader::ReadRecord(SubtitleRecord& record)
{
    const ReadResult result = ReadFields(record);
    return m_bReadFailed ? readError : result;
}

ReadResult CSubRipReader::ReadFields(SubtitleRecord& record)
{
    if (!ReadUsualHead(record))
    {
        switch (ReadNumber(0, record.nNumber))
        {
        case NumberResult::end:
            return readEnd;
        case NumberResult::noDigit:
            return readBadNumber;
        case NumberResult::ok:
            break;
        }
        if (!ReadTime(record.timeStart))
            return readBadTiming;
        SkipWhitespace();
        if (!(Expect('-') && Expect('-') && Expect('>')))
            return readBadTiming;
        if (!ReadTime(record.timeEnd))
            return readBadTiming;
        SkipWhitespace();
    }
    return ReadText(record.szText) ? readOk : readTextTooLong;
}
