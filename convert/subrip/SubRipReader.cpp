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

/// The first byte from p on that is no whitespace; pLast when there is none before it. Counts the
/// LFs passed into nLineFeeds.
const char* SkipWhitespaceIn(const char* p, const char* pLast, std::size_t& nLineFeeds)
{
    for (; p < pLast && IsAsciiWhitespace(static_cast<unsigned char>(*p)); ++p)
        nLineFeeds += *p == '\n' ? 1 : 0;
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

CSubRipReader::CSubRipReader(ReadingMode eMode, TextLines eLines) : m_eMode(eMode), m_eLines(eLines)
{
}

CSubRipReader::~CSubRipReader() = default;

bool CSubRipReader::Open(const std::string& strPath)
{
    return Open(OpenDiskSource(strPath, FileKinds::regularOnly));
}

bool CSubRipReader::Open(std::unique_ptr<CByteSource> pSource)
{
    const bool bOpened = pSource != nullptr;
    Open(CTextInput(std::move(pSource),
                    m_eMode == ReadingMode::lenient ? EndMark::dropped : EndMark::endsInput));
    return bOpened;
}

void CSubRipReader::Open(CTextInput input)
{
    m_input = std::move(input);
    m_nRecordLine = m_nResultLine = m_nTextLine = m_input.Line();
    m_nLastNumber = 0;
    m_skipped.reset();
    m_nTimingLinesSkipped = 0;
}

void CSubRipReader::Close()
{
    m_input = CTextInput();
}

std::size_t CSubRipReader::SkipWhitespace()
{
    std::size_t nLineFeeds = 0;
    do
        m_input.TakeTo(SkipWhitespaceIn(m_input.Next(), m_input.Last(), nLineFeeds));
    while (m_input.Next() == m_input.Last() && m_input.Refill());
    m_input.CountLines(nLineFeeds);
    return nLineFeeds;
}

// A number of at most nMaxChars characters, the sign included (0: no limit). Digits beyond
// 32 bits wrap around modulo 2^32.
CSubRipReader::NumberResult CSubRipReader::ReadNumber(std::size_t nMaxChars, std::int32_t& nValue)
{
    SkipWhitespace();
    bool bNegative = false;
    std::size_t nDigitLimit = nMaxChars == 0 ? SIZE_MAX : nMaxChars;
    if (const int c = m_input.Peek(); c == '+' || c == '-')
    {
        bNegative = c == '-';
        m_input.Take(1);
        if (nMaxChars != 0)
            --nDigitLimit; // the sign takes one of the characters
    }
    std::uint32_t nDigitsValue = 0;
    if (ReadDigits(nDigitLimit, nDigitsValue) == 0)
        return m_input.Peek() == kEnd ? NumberResult::end : NumberResult::noDigit;
    nValue = static_cast<std::int32_t>(bNegative ? 0u - nDigitsValue : nDigitsValue);
    return NumberResult::ok;
}

// Up to nLimit digits into nValue, modulo 2^32; how many there were.
std::size_t CSubRipReader::ReadDigits(std::size_t nLimit, std::uint32_t& nValue)
{
    std::size_t nDigits = 0;
    do
    {
        const char* const pFirst = m_input.Next();
        const auto nAvailable = static_cast<std::size_t>(m_input.Last() - pFirst);
        const char* const pEnd =
            ReadDigitsIn(pFirst, pFirst + std::min(nAvailable, nLimit - nDigits), nValue);
        nDigits += static_cast<std::size_t>(pEnd - pFirst);
        m_input.TakeTo(pEnd);
    } while (m_input.Next() == m_input.Last() && nDigits < nLimit && m_input.Refill());
    return nDigits;
}

bool CSubRipReader::Expect(char c)
{
    if (m_input.Peek() != static_cast<unsigned char>(c))
        return false;
    m_input.Take(1);
    return true;
}

// "%2d:%2d:%2d%c%3d": the separator before the milliseconds may be any character.
bool CSubRipReader::ReadTime(SubtitleTime& time)
{
    SkipWhitespace();
    const bool bMinus = m_input.Peek() == '-';
    if (ReadNumber(2, time.nHours) != NumberResult::ok)
        return false;
    m_bMinusZeroHour = m_bMinusZeroHour || (bMinus && time.nHours == 0);
    return Expect(':') && ReadNumber(2, time.nMinutes) == NumberResult::ok && Expect(':') &&
           ReadNumber(2, time.nSeconds) == NumberResult::ok && m_input.Get() != kEnd &&
           ReadNumber(3, time.nMillis) == NumberResult::ok;
}

// The record number and the timing line up to the end time's milliseconds, element by element.
ReadResult CSubRipReader::ReadHead(std::int32_t& nNumber, SubtitleTime& start, SubtitleTime& end)
{
    m_bMinusZeroHour = false;
    switch (ReadNumber(0, nNumber))
    {
    case NumberResult::end:
        return readEnd;
    case NumberResult::noDigit:
        return readBadNumber;
    case NumberResult::ok:
        break;
    }
    if (!ReadTime(start))
        return readBadTiming;
    SkipWhitespace();
    if (!(Expect('-') && Expect('-') && Expect('>') && ReadTime(end)))
        return readBadTiming;
    return readOk;
}

// Whatever follows the end time on its line is no text: coordinates, stray characters. The
// blank lines behind it, and the blanks that begin the first text line, go as well.
bool CSubRipReader::SkipBehindTiming()
{
    return SkipLine() && SkipWhitespace() > 0;
}

// The rest of the line with its LF; false when the input ends first. With pArrow, whether the
// rest holds an arrow "->", the mark of a timing line.
bool CSubRipReader::SkipLine(bool* pArrow)
{
    char cLast = '\0'; // the last byte taken from the line so far
    do
    {
        const std::string_view buffered = m_input.Buffered();
        const void* pLineFeed = std::memchr(buffered.data(), '\n', buffered.size());
        const std::string_view piece = buffered.substr(
            0, pLineFeed == nullptr ? buffered.size()
                                    : static_cast<std::size_t>(static_cast<const char*>(pLineFeed) -
                                                               buffered.data()));
        if (pArrow != nullptr && !piece.empty())
        {
            *pArrow = *pArrow || (cLast == '-' && piece.front() == '>') ||
                      piece.find("->") != std::string_view::npos;
            cLast = piece.back();
        }
        if (pLineFeed != nullptr)
        {
            m_input.TakeTo(static_cast<const char*>(pLineFeed) + 1);
            m_input.CountLines(1);
            return true;
        }
        m_input.Take(buffered.size());
    } while (m_input.Refill());
    return false;
}

// A number and a timing line ahead by the reading in force, within what the buffer can hold from
// here; nothing is taken.
bool CSubRipReader::RecordBeginsHere()
{
    if (m_input.Peek() == kEnd)
        return false;
    m_input.BeginLookAhead();
    RecordHead head;
    const bool bBegins = ReadNumberedHead(head) == readOk;
    m_input.BackToAnchor();
    m_input.EndLookAhead();
    return bBegins;
}

// At the start of a text line that begins with a digit or a blank: a line of blanks or of digits
// alone, and a record beginning there, the line of digits being its number. Players find cue
// boundaries so, where a cue lacks the empty line before the next or has one of spaces or a tab.
bool CSubRipReader::TextEndsHere()
{
    m_input.BeginLookAhead();
    SkipBlanks();
    std::uint32_t nDigits = 0;
    if (ReadDigits(SIZE_MAX, nDigits) > 0)
        SkipBlanks();
    Expect('\r');
    const bool bLineAlone = Expect('\n');
    m_input.BackToAnchor();
    m_input.EndLookAhead();
    return bLineAlone && RecordBeginsHere();
}

void CSubRipReader::SkipBlanks()
{
    while (m_input.Peek() == ' ' || m_input.Peek() == '\t')
        m_input.Take(1);
}

// [-]H:M:S[F] or [-]M:S[F], each field any number of digits; F is "," "." or ":" and digits, of
// which the first three are the milliseconds. A minus makes the whole time negative.
bool CSubRipReader::ReadLenientTime(SubtitleTime& time)
{
    const bool bNegative = Expect('-');
    std::uint32_t nFields[3] = {};
    std::size_t nCount = 0;
    if (ReadDigits(SIZE_MAX, nFields[0]) == 0 || !Expect(':') ||
        ReadDigits(SIZE_MAX, nFields[1]) == 0)
        return false;
    nCount = 2;
    if (Expect(':'))
    {
        if (ReadDigits(SIZE_MAX, nFields[2]) == 0)
            return false;
        nCount = 3;
    }
    std::uint32_t nMillis = 0;
    if (Expect(',') || Expect('.') || Expect(':'))
    {
        std::uint32_t nDropped = 0;
        if (ReadDigits(3, nMillis) == 0)
            return false;
        ReadDigits(SIZE_MAX, nDropped);
    }
    const auto value = [bNegative](std::uint32_t n)
    { return static_cast<std::int32_t>(bNegative ? 0u - n : n); };
    const bool bHours = nCount == 3;
    time = SubtitleTime{value(bHours ? nFields[0] : 0), value(nFields[bHours ? 1 : 0]),
                        value(nFields[bHours ? 2 : 1]), value(nMillis)};
    return true;
}

// Start, arrow and end, with blanks around the arrow.
bool CSubRipReader::ReadLenientTiming(SubtitleTime& start, SubtitleTime& end)
{
    if (!ReadLenientTime(start))
        return false;
    SkipBlanks();
    if (Expect('-'))
        Expect('-');
    else if (!(Expect('\xE2') && Expect('\x80') && Expect('\x94'))) // an em dash in UTF-8
        return false;
    SkipBlanks();
    if (!Expect('>'))
        return false;
    SkipBlanks();
    return ReadLenientTime(end);
}

// Looking ahead from where a record should begin, a number and its timing line: the standard
// reading first, so that whatever it reads is read alike, then in lenient reading a lenient timing
// line. An hour of "-0" reads as 0 in the standard reading; lenient reading keeps its minus. Behind
// the end time when one reads; back where it began otherwise.
ReadResult CSubRipReader::ReadNumberedHead(RecordHead& head)
{
    const ReadResult result = ReadHead(head.nNumber, head.start, head.end);
    if (m_eMode == ReadingMode::standard || result == readEnd ||
        (result == readOk && !m_bMinusZeroHour))
        return result;
    m_input.BackToAnchor();
    RecordHead lenient;
    if (ReadNumber(0, lenient.nNumber) == NumberResult::ok &&
        (SkipWhitespace(), ReadLenientTiming(lenient.start, lenient.end)))
    {
        head = lenient;
        return readOk;
    }
    m_input.BackToAnchor();
    return result == readOk ? ReadHead(head.nNumber, head.start, head.end) : result;
}

// Looking ahead from where a record should begin: a number and its timing line, then a lenient
// timing line alone. Behind the end time when one reads; back where it began otherwise.
ReadResult CSubRipReader::ReadAnyHead(RecordHead& head)
{
    const ReadResult result = ReadNumberedHead(head);
    if (result == readOk || result == readEnd)
        return result;
    m_input.BackToAnchor();
    if (ReadLenientTiming(head.start, head.end))
    {
        head.nNumber = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_nLastNumber) + 1u);
        return readOk;
    }
    m_input.BackToAnchor();
    return result;
}

ReadResult CSubRipReader::ReadHeadLeniently(SubtitleRecord& record)
{
    for (;;)
    {
        SkipWhitespace();
        m_nRecordLine = m_input.Line();
        RecordHead head;
        m_input.BeginLookAhead();
        ReadResult result = ReadAnyHead(head);
        m_input.EndLookAhead();
        // A head longer than the buffer cannot be gone back over: read as the standard reading
        // reads it.
        if (result != readOk && m_input.LookAheadFull())
            result = ReadHead(head.nNumber, head.start, head.end);
        if (result == readOk)
        {
            record.nNumber = head.nNumber;
            record.timeStart = head.start;
            record.timeEnd = head.end;
            return readOk;
        }
        if (result == readEnd)
            return readEnd;
        if (!m_skipped)
            m_skipped = ReadSkip{result == readBadTiming ? SkipKind::unreadableSubtitle
                                                         : SkipKind::textLines,
                                 m_nRecordLine};
        SkipToRecord();
    }
}

// Whole lines up to the next one that begins a record in either reading, or to the end.
void CSubRipReader::SkipToRecord()
{
    for (;;)
    {
        bool bArrow = false;
        const bool bLineEnd = SkipLine(&bArrow);
        m_nTimingLinesSkipped += bArrow ? 1 : 0;
        if (!bLineEnd)
            return;
        SkipWhitespace();
        m_input.BeginLookAhead();
        RecordHead head;
        const bool bBegins = ReadAnyHead(head) == readOk;
        m_input.BackToAnchor();
        m_input.EndLookAhead();
        if (bBegins)
            return;
    }
}

// Lines up to an empty line or the end of the input, trailing spaces removed, joined by "|" or
// LF.
// Each line, with its LF and a zero byte, must fit behind what is already collected; false when
// one does not. A CR right before an LF is half of the line end, not text.
bool CSubRipReader::ReadText(char* szText)
{
    constexpr std::size_t kCharLimit = kSubtitleTextSize - 1; // the zero byte's place
    const bool bLineFeeds = m_eLines == TextLines::joinedByLineFeed;
    std::size_t nUsed = 0;
    for (int c = m_input.Peek(); c != kEnd; c = m_input.Peek())
    {
        // Most text lines begin with neither, and the first byte tells them apart at once.
        if ((IsAsciiDigit(c) || c == ' ' || c == '\t') && TextEndsHere())
            break;
        const std::size_t nLineStart = nUsed;
        bool bLineFeed = false;
        while (m_input.Next() < m_input.Last() || m_input.Refill())
        {
            const char* pFirst = m_input.Next();
            const auto nAvailable = static_cast<std::size_t>(m_input.Last() - pFirst);
            const std::size_t nFits = std::min(nAvailable, kCharLimit - nUsed);
            const std::size_t nChars = CopyUpToLineFeed(szText + nUsed, pFirst, nFits);
            const bool bFoundLineFeed = nChars < nAvailable && pFirst[nChars] == '\n';
            if (nChars < nAvailable && !bFoundLineFeed)
                return false;
            nUsed += nChars;
            m_input.Take(nChars);
            if (bFoundLineFeed)
            {
                if (nUsed > nLineStart && szText[nUsed - 1] == '\r')
                    --nUsed;
                if (nUsed + 2 > kSubtitleTextSize) // the LF and the zero byte
                    return false;
                m_input.Take(1);
                m_input.CountLines(1);
                bLineFeed = true;
                break;
            }
        }
        if (bLineFeed && nUsed == nLineStart)
            break;
        while (nUsed > nLineStart && szText[nUsed - 1] == ' ')
            --nUsed;
        if (bLineFeeds && nUsed == nLineStart)
            continue;
        szText[nUsed++] = bLineFeeds ? '\n' : '|';
    }
    if (nUsed > 0)
        --nUsed;
    szText[nUsed] = '\0';
    return true;
}

// The usual start of a record, a plain number and the usual timing line, each with what
// follows it up to the first text line, taken straight from the buffer. It gives what the
// element-by-element reading gives for it; any other form, or one that reaches the end of the
// buffer, is left to that reading. A fast path, kept on purpose: the element-by-element reading
// alone takes about twice the instructions for a whole conversion.
bool CSubRipReader::ReadUsualHead(SubtitleRecord& record, bool& bBlankLines)
{
    const char* const pLast = m_input.Last();
    std::size_t nLinesBefore = 0;
    const char* const pNumber = SkipWhitespaceIn(m_input.Next(), pLast, nLinesBefore);
    std::size_t nLineFeeds = 0;
    std::uint32_t nNumber = 0;
    const char* p = SkipWhitespaceIn(ReadDigitsIn(pNumber, pLast, nNumber), pLast, nLineFeeds);
    if (p == pNumber || static_cast<std::size_t>(pLast - p) < kUsualTiming.size() ||
        !ReadUsualTimingAt(p, record.timeStart, record.timeEnd))
        return false;
    // The separators before the milliseconds may be any byte, an LF too.
    constexpr std::size_t kSeparator = 8;
    nLineFeeds += (p[kSeparator] == '\n' ? 1 : 0) + (p[kEndTimeAt + kSeparator] == '\n' ? 1 : 0);
    p += kUsualTiming.size();
    while (p < pLast && *p != '\n')
        ++p;
    if (p == pLast)
        return false;
    std::size_t nBlankLines = 0;
    p = SkipWhitespaceIn(p + 1, pLast, nBlankLines);
    if (p == pLast) // the whitespace may go on in the next buffer
        return false;
    m_nRecordLine = m_input.Line() + static_cast<std::int64_t>(nLinesBefore);
    m_input.CountLines(nLinesBefore + nLineFeeds + 1 + nBlankLines);
    record.nNumber = static_cast<std::int32_t>(nNumber);
    bBlankLines = nBlankLines > 0;
    m_input.TakeTo(p);
    return true;
}

// A read failure is no end of the input: whatever the record looked like up to it, it may be
// cut short, so it is reported rather than passed on as a shorter record or a quiet end.
ReadResult CSubRipReader::ReadRecord(SubtitleRecord& record)
{
    m_skipped.reset();
    const ReadResult result = ReadFields(record);
    m_nResultLine =
        result == readOk || result == readTextSkipped ? m_nRecordLine : m_input.StopLine();
    return m_input.Failed() ? readError : result;
}

ReadResult CSubRipReader::ReadFields(SubtitleRecord& record)
{
    bool bBlankLines = false;
    if (!ReadUsualHead(record, bBlankLines))
    {
        ReadResult result = readOk;
        if (m_eMode == ReadingMode::lenient)
            result = ReadHeadLeniently(record);
        else
        {
            SkipWhitespace();
            m_nRecordLine = m_input.Line();
            result = ReadHead(record.nNumber, record.timeStart, record.timeEnd);
        }
        if (result != readOk)
            return result;
        bBlankLines = SkipBehindTiming();
    }
    m_nLastNumber = record.nNumber;
    m_nTextLine = m_input.Line();
    // Blank lines and then the next record: this one has no text.
    if (bBlankLines && RecordBeginsHere())
    {
        record.szText[0] = '\0';
        return readOk;
    }
    if (ReadText(record.szText))
        return readOk;
    if (m_eMode == ReadingMode::standard)
        return readTextTooLong;
    SkipToRecord();
    return readTextSkipped;
}
