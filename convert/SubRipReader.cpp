#include "SubRipReader.h"

#include "FileAccess.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr std::size_t kBufferSize = 64 * 1024;
constexpr int kEndOfFileMark = 0x1A;

bool IsWhitespace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(int c)
{
    return c >= '0' && c <= '9';
}

bool IsLineBreakOrMark(unsigned char c)
{
    return c == '\r' || c == '\n' || c == kEndOfFileMark;
}
} // namespace

CSubRipReader::CSubRipReader() : m_pBuffer(std::make_unique<char[]>(kBufferSize)) {}

CSubRipReader::~CSubRipReader() = default;

bool CSubRipReader::Open(const std::string& strPath)
{
    return Open(OpenFileForReading(strPath));
}

bool CSubRipReader::Open(std::unique_ptr<CByteSource> pSource)
{
    m_pSource = std::move(pSource);
    m_nPos = m_nLength = 0;
    m_bInputEnded = m_pSource == nullptr;
    m_nLook = kNone;
    return m_pSource != nullptr;
}

void CSubRipReader::Close()
{
    m_pSource.reset();
    m_bInputEnded = true;
    m_nPos = m_nLength = 0;
    m_nLook = kNone;
}

bool CSubRipReader::Refill()
{
    if (m_bInputEnded)
        return false;
    m_nPos = 0;
    m_nLength = m_pSource->Read(m_pBuffer.get(), kBufferSize);
    if (m_nLength == 0)
        m_bInputEnded = true;
    return m_nLength != 0;
}

// One character of the translated input: CR LF reads as LF, a lone CR as itself, and the first
// 0x1A ends the input for good.
int CSubRipReader::Fetch()
{
    if (m_nPos == m_nLength && !Refill())
        return kEnd;
    const auto c = static_cast<unsigned char>(m_pBuffer[m_nPos++]);
    if (c == kEndOfFileMark)
    {
        m_bInputEnded = true;
        m_nPos = m_nLength = 0;
        return kEnd;
    }
    if (c == '\r' && (m_nPos < m_nLength || Refill()) && m_pBuffer[m_nPos] == '\n')
    {
        ++m_nPos;
        return '\n';
    }
    return c;
}

void CSubRipReader::SkipWhitespace()
{
    while (IsWhitespace(Peek()))
        m_nLook = kNone;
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
    while ((nMaxChars == 0 || nTaken < nMaxChars) && IsDigit(Peek()))
    {
        nDigitsValue = nDigitsValue * 10u + static_cast<std::uint32_t>(Get() - '0');
        ++nTaken;
        ++nDigits;
    }
    if (nDigits == 0)
        return Peek() == kEnd ? NumberResult::end : NumberResult::noDigit;
    nValue = static_cast<std::int32_t>(bNegative ? 0u - nDigitsValue : nDigitsValue);
    return NumberResult::ok;
}

bool CSubRipReader::Expect(char c)
{
    if (Peek() != static_cast<unsigned char>(c))
        return false;
    m_nLook = kNone;
    return true;
}

// "%2d:%2d:%2d%c%3d": the separator before the milliseconds may be any character.
bool CSubRipReader::ReadTime(std::int32_t& nHours, std::int32_t& nMinutes, std::int32_t& nSeconds,
                             std::int32_t& nMillis)
{
    return ReadNumber(2, nHours) == NumberResult::ok && Expect(':') &&
           ReadNumber(2, nMinutes) == NumberResult::ok && Expect(':') &&
           ReadNumber(2, nSeconds) == NumberResult::ok && Get() != kEnd &&
           ReadNumber(3, nMillis) == NumberResult::ok;
}

// Lines up to an empty line or the end of the input, trailing spaces removed, joined by "|".
// Each line, with its LF and a zero byte, must fit behind what is already collected; false when
// one does not.
bool CSubRipReader::ReadText(char* szText)
{
    constexpr std::size_t kLastCharIndex = kSubtitleTextSize - 2;
    std::size_t nUsed = 0;
    while (Peek() != kEnd)
    {
        const std::size_t nLineStart = nUsed;
        bool bLineFeed = false;
        for (;;)
        {
            if (m_nLook == kNone)
            {
                // Plain bytes go straight from the buffer.
                const std::size_t nRoom = kLastCharIndex + 1 - nUsed;
                const std::size_t nAvailable = std::min(m_nLength - m_nPos, nRoom);
                const char* pFirst = m_pBuffer.get() + m_nPos;
                std::size_t nPlain = 0;
                while (nPlain < nAvailable &&
                       !IsLineBreakOrMark(static_cast<unsigned char>(pFirst[nPlain])))
                    ++nPlain;
                std::memcpy(szText + nUsed, pFirst, nPlain);
                nUsed += nPlain;
                m_nPos += nPlain;
            }
            const int c = Get();
            if (c == kEnd)
                break;
            if (c == '\n')
            {
                if (nUsed > kLastCharIndex)
                    return false;
                bLineFeed = true;
                break;
            }
            if (nUsed >= kLastCharIndex + 1)
                return false;
            szText[nUsed++] = static_cast<char>(c);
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

ReadResult CSubRipReader::ReadRecord(SubtitleRecord& record)
{
    SkipWhitespace();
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
    if (!ReadTime(record.nStartHours, record.nStartMinutes, record.nStartSeconds,
                  record.nStartMillis))
        return readBadTiming;
    SkipWhitespace();
    if (!(Expect('-') && Expect('-') && Expect('>')))
        return readBadTiming;
    SkipWhitespace();
    if (!ReadTime(record.nEndHours, record.nEndMinutes, record.nEndSeconds, record.nEndMillis))
        return readBadTiming;
    SkipWhitespace();
    return ReadText(record.szText) ? readOk : readTextTooLong;
}
