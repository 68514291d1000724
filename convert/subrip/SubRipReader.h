#pragma once

#include "ByteStream.h"
#include "SubtitleTime.h"
#include "TextInput.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

/// One SubRip record as read. A read that fails keeps the fields it did not reach.
struct SubtitleRecord
{
    std::int32_t nNumber = 0; ///< the number as written, modulo 2^32
    SubtitleTime timeStart;
    SubtitleTime timeEnd;
    char szText[kSubtitleTextSize] = {}; ///< the text lines, joined as read, zero-terminated
};

/// What one CSubRipReader::ReadRecord found.
enum ReadResult
{
    readOk,          ///< a whole record was read
    readEnd,         ///< the input ended before a record number began
    readBadNumber,   ///< no number where a record must begin
    readBadTiming,   ///< the number was read, the timing line does not match
    readTextTooLong, ///< the number and timing were read, the text does not fit szText
    readTextSkipped, ///< lenient reading passed over that record and stands at the next one
    readError        ///< the source failed to read before the record was complete
};

/// How CSubRipReader reads.
enum class ReadingMode
{
    standard, ///< the reading rules alone
    lenient   ///< also the timing forms players read; what still cannot be read is skipped
};

/// How CSubRipReader joins a record's text lines.
enum class TextLines
{
    joinedByBar, ///< by "|", as MicroDVD separates lines
    /// by LF, as SubRip writes them: a "|" in a line stays text; a line of spaces alone, which
    /// would end the record when written, is left out
    joinedByLineFeed
};

/// What lenient reading passed over on its way to a record.
enum class SkipKind
{
    unreadableSubtitle, ///< a record whose number or timing line neither reading takes
    textLines           ///< lines where a record should begin that begin none
};

/// One passage that lenient reading skipped.
struct ReadSkip
{
    SkipKind eKind;
    std::int64_t nLine; ///< the first line skipped

    bool operator==(const ReadSkip&) const = default;
};

/// Reads SubRip records one at a time from a byte source, as a text input (CTextInput) gives its
/// bytes and lines: CR LF reads as LF, a lone CR stays text where lines end in LF.
class CSubRipReader
{
public:
    explicit CSubRipReader(ReadingMode eMode = ReadingMode::standard,
                           TextLines eLines = TextLines::joinedByBar);
    ~CSubRipReader();
    CSubRipReader(const CSubRipReader&) = delete;
    CSubRipReader& operator=(const CSubRipReader&) = delete;

    /// Opens a regular file as the source; false when it is missing, unreadable or no regular file.
    bool Open(const std::string& strPath);

    /// Takes any byte source (null is refused) in place of a file.
    bool Open(std::unique_ptr<CByteSource> pSource);

    /// Goes on reading an input another reader has begun (the format detection).
    void Open(CTextInput input);

    /// Reads the next record into record. After anything but readOk and readTextSkipped, call it
    /// no more.
    ///
    /// A text ends at an empty line, or at a line of blanks or of digits alone (spaces and tabs
    /// around them) where a record number and its timing line begin by the reading in force: a
    /// record that another follows with no blank line, or with one of blanks, ends there.
    ///
    /// Lenient reading reads what the standard reading reads alike, but for an hour of "-0",
    /// whose minus it keeps. Where that fails, it also takes the times [-]H:M:S[F] and [-]M:S[F]
    /// (any number of digits a field, F a "," "." or ":" and digits of which the first three are
    /// the milliseconds; a minus makes the whole time negative), the arrows "->" "- >" "-- >" and
    /// an em dash with ">", and a timing line without a number (numbered one above the record
    /// before). A record that still cannot be read is skipped up to the next line that begins
    /// one: Skipped() then tells, and the call goes on to that record. A record whose text does
    /// not fit is skipped as well, up to the next record, and gives readTextSkipped. It never
    /// gives readBadNumber, readBadTiming or readTextTooLong; its input drops every 0x1A byte.
    ReadResult ReadRecord(SubtitleRecord& record);

    /// What the last ReadRecord skipped before its result, in lenient reading; at most one skip
    /// a call, since it goes on at a line that begins a record.
    const std::optional<ReadSkip>& Skipped() const { return m_skipped; }

    /// The source line of what the last ReadRecord gave, counted from 1 (LF ends a line, CR LF
    /// counts once, a CR alone only where it ends lines): for readOk and readTextSkipped the line
    /// of the record's number; for readBadNumber the line where the number should begin; for
    /// readBadTiming the line where the failing element stopped; for readTextTooLong the text line
    /// that did not fit; at the end of the input its last line.
    std::int64_t Line() const { return m_nResultLine; }

    /// For readOk, the source line where the record's text begins.
    std::int64_t TextLine() const { return m_nTextLine; }

    /// How many of the lines lenient reading skipped hold an arrow "->", as timing lines do.
    std::uint64_t TimingLinesSkipped() const { return m_nTimingLinesSkipped; }

    /// After readEnd: the line of a 0x1A that ended the input with more than blank lines behind
    /// it, which the standard reading does not read; none otherwise.
    std::optional<std::int64_t> EndMarkLine() const { return m_input.EndMarkLine(); }

    /// Releases the source.
    void Close();

private:
    static constexpr int kEnd = CTextInput::kEnd;

    enum class NumberResult
    {
        ok,
        noDigit,
        end
    };

    struct RecordHead
    {
        std::int32_t nNumber = 0;
        SubtitleTime start;
        SubtitleTime end;
    };

    std::size_t ReadDigits(std::size_t nLimit, std::uint32_t& nValue);
    void SkipBlanks();
    bool SkipLine(bool* pArrow = nullptr);
    bool ReadLenientTime(SubtitleTime& time);
    bool ReadLenientTiming(SubtitleTime& start, SubtitleTime& end);
    ReadResult ReadNumberedHead(RecordHead& head);
    ReadResult ReadAnyHead(RecordHead& head);
    ReadResult ReadHeadLeniently(SubtitleRecord& record);
    void SkipToRecord();
    std::size_t SkipWhitespace();
    NumberResult ReadNumber(std::size_t nMaxChars, std::int32_t& nValue);
    bool ReadTime(SubtitleTime& time);
    bool Expect(char c);
    ReadResult ReadHead(std::int32_t& nNumber, SubtitleTime& start, SubtitleTime& end);
    bool SkipBehindTiming();
    bool RecordBeginsHere();
    bool TextEndsHere();
    ReadResult ReadFields(SubtitleRecord& record);
    bool ReadUsualHead(SubtitleRecord& record, bool& bBlankLines);
    bool ReadText(char* szText);

    ReadingMode m_eMode;
    TextLines m_eLines;
    // Outside the text a CR and an LF are both whitespace, and a CR fails every match an LF
    // fails, so CR LF needs no joining there: the text step alone takes it as one line end.
    CTextInput m_input;
    std::int64_t m_nRecordLine = 1; // the line of the number being read
    std::int64_t m_nResultLine = 1;
    std::int64_t m_nTextLine = 1;
    std::int32_t m_nLastNumber = 0;
    bool m_bMinusZeroHour = false; // the last time read had the hour "-0", which reads as 0
    std::optional<ReadSkip> m_skipped;
    std::uint64_t m_nTimingLinesSkipped = 0;
};
