#include "SubRipReader.h"

#include "FileAccess.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
constexpr std::size_t kBufferSize = std::size_t{64} * 1024;
constexpr char kEndOfFileMark = 0x1A;

// Space, tab, LF, vertical tab, form feed and CR.
bool IsWhitespace(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(int c)
{
    return c >= '0' && c <= '9';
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
    {
        while (m_nPos < m_nLength && IsWhitespace(static_cast<unsigned char>(m_pBuffer[m_nPos])))
            ++m_nPos;
    } while (m_nPos == m_nLength && Refill());
}

// A number of at most nMaxChars characters, the sign included (0: no limit). Digits beyond
// 32 bits wrap around modulo 2^32.
CSubRipReader::NumberResult CSubRipReader::ReadNumber(std::size_t nMaxChars, std::int32_t& nValue)
{
    SkipWhitespace();
    std::size_t nTaken = 0;
    bool bNegative = false;
    if (Peek() == '+' || Peek() == '-')
    {
        bNegative = Get() == '-';
        ++nTaken;
    }
    std::uint32_t nDigitsValue = 0;
    std::size_t nDigits = 0;
    const std::size_t nDigitLimit =
        nMaxChars == 0 ? SIZE_MAX : nMaxChars - nTaken; // the sign leaves one less
    do
    {
        const char* p = m_pBuffer.get() + m_nPos;
        const char* const pLast = m_pBuffer.get() + m_nLength;
        while (p < pLast && nDigits < nDigitLimit && IsDigit(static_cast<unsigned char>(*p)))
        {
            nDigitsValue = nDigitsValue * 10u + static_cast<std::uint32_t>(*p++ - '0');
            ++nDigits;
        }
        m_nPos = static_cast<std::size_t>(p - m_pBuffer.get());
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
            // Lines are short: a plain loop beats a search and a copy.
            const char* pFirst = m_pBuffer.get() + m_nPos;
            const std::size_t nAvailable = m_nLength - m_nPos;
            const std::size_t nFits = std::min(nAvailable, kCharLimit - nUsed);
            std::size_t nChars = 0;
            while (nChars < nFits && pFirst[nChars] != '\n')
            {
                szText[nUsed + nChars] = pFirst[nChars];
                ++nChars;
            }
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

// The usual timing line, "hh:mm:ss,mmm --> hh:mm:ss,mmm" with every digit in place, taken
// straight from the buffer. It gives what the element-by-element reading gives for it; any other
// form (or a line split across two buffers) is left to that reading. A fast path, kept on
// purpose: with the element-by-element reading alone a whole conversion takes 1.8 times the
// instructions and about 1.5 times the CPU time.
bool CSubRipReader::ReadUsualTiming(SubtitleRecord& record)
{
    constexpr std::size_t kLength = 29;
    constexpr std::size_t kEndAt = 17;
    if (m_nLength - m_nPos < kLength)
        return false;
    const char* p = m_pBuffer.get() + m_nPos;
    const auto digit = [p](std::size_t i) { return IsDigit(static_cast<unsigned char>(p[i])); };
    const auto isTime = [&](std::size_t i)
    {
        return digit(i) && digit(i + 1) && p[i + 2] == ':' && digit(i + 3) && digit(i + 4) &&
               p[i + 5] == ':' && digit(i + 6) && digit(i + 7) && digit(i + 9) && digit(i + 10) &&
               digit(i + 11);
    };
    if (!(isTime(0) && p[12] == ' ' && p[13] == '-' && p[14] == '-' && p[15] == '>' &&
          p[16] == ' ' && isTime(kEndAt)))
        return false;
    const auto value = [p](std::size_t i, std::size_t nDigits)
    {
        std::int32_t nValue = 0;
        for (std::size_t n = 0; n < nDigits; ++n)
            nValue = nValue * 10 + (p[i + n] - '0');
        return nValue;
    };
    const auto setTime = [&](std::size_t i, SubtitleTime& time)
    {
        time.nHours = value(i, 2);
        time.nMinutes = value(i + 3, 2);
        time.nSeconds = value(i + 6, 2);
        time.nMillis = value(i + 9, 3);
    };
    setTime(0, record.timeStart);
    setTime(kEndAt, record.timeEnd);
    m_nPos += kLength;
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
    switch (ReadNumber(0, record.nNumber))
    {
    case NumberResult::end:
        return readEnd;
    case NumberResult::noDigit:
        return readBadNumber;
    case NumberResult::ok:
        break;
    }
    SkipWhitespace();
    if (!ReadUsualTiming(record))
    {
        if (!ReadTime(record.timeStart))
            return readBadTiming;
        SkipWhitespace();
        if (!(Expect('-') && Expect('-') && Expect('>')))
            return readBadTiming;
        if (!ReadTime(record.timeEnd))
            return readBadTiming;
    }
    SkipWhitespace();
    return ReadText(record.szText) ? readOk : readTextTooLong;
}
