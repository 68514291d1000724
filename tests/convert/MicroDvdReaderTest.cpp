/*
 * Tests CMicroDvdReader, CMicroDvdWriter and source-format detection. ReadAll builds a reader over
 * a byte source, records SourceRate, then calls Read until it gets a result that stops the reader.
 * It writes each result as one text line, so a whole table row compares as a single string. Each
 * reader row is run with its input handed over in several piece sizes, so that line ends, braces
 * and long texts split across reads must give the same results. Further tests write lines with
 * CMicroDvdWriter and read them back, and check that SourceFormatOf and DetectSourceFormat tell
 * the format from the first line while leaving the input readable from its start.
 */
#include "MicroDvdReader.h"
#include "MicroDvdWriter.h"
#include "SourceFormat.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace
{
/// Fails once all of its bytes were read, as a disk error at the end of a file would.
class CFailingSource : public CMemorySource
{
public:
    using CMemorySource::CMemorySource;
    // Reports failure only after its last byte has been handed out, so the reader sees every byte
    // before the error.
    bool Failed() const override { return AllRead(); }
};

// One reader row: the input, the rate passed to the reader, whether bad lines are skipped instead
// of ending the read, the rate SourceRate should give, and every expected Read. A kNone rate makes
// the reader depend on a {1}{1} rate line.
struct ReaderCase
{
    const char* szName;
    std::string_view input;
    std::optional<float> fGivenRate;
    bool bLenient;
    std::optional<float> fSourceRate; // what SourceRate gives
    const char* szExpected;           // every Read, one to a line, as Describe writes them
};

std::ostream& operator<<(std::ostream& os, const ReaderCase& c)
{
    return os << c.szName;
}

/// Every Read until the reader stops: "{S}{E}text @L", "skip @L", "bad #N @L", "end", "error",
/// "unknown rate".
std::string ReadAll(std::unique_ptr<CByteSource> pSource, const ReaderCase& c,
                    std::optional<float>& fSourceRate)
{
    // The reader options are the given rate and the leniency flag, in that order.
    CMicroDvdReader reader(std::move(pSource), {c.fGivenRate, c.bLenient});
    // Asked before any Read, so the rate from a rate line must already be known when the reader is
    // built, as the rate-line rows check.
    fSourceRate = reader.SourceRate();
    std::string strRead;
    MicroDvdSubtitle subtitle;
    // Subtitle, skipped and longTextSkipped results continue the loop; every other result stops
    // the reader and ends the transcript.
    for (;;)
    {
        const MicroDvdReadResult result = reader.Read(subtitle);
        switch (result.eRead)
        {
        case MicroDvdRead::subtitle:
            strRead += "{" + std::to_string(subtitle.nStart) + "}{" +
                       std::to_string(subtitle.nEnd) + "}" + subtitle.strText + " @" +
                       std::to_string(subtitle.nLine) + "\n";
            continue;
        case MicroDvdRead::skipped:
            strRead += "skip @" + std::to_string(result.nLine) + "\n";
            continue;
        case MicroDvdRead::longTextSkipped:
            strRead += "long @" + std::to_string(result.nLine) + "\n";
            continue;
        case MicroDvdRead::badLine:
            strRead += "bad #" + std::to_string(result.nPosition) + " @" +
                       std::to_string(result.nLine) + "\n";
            break;
        case MicroDvdRead::textTooLong:
            strRead += "too long #" + std::to_string(result.nPosition) + " @" +
                       std::to_string(result.nLine) + "\n";
            break;
        case MicroDvdRead::end:
            strRead += "end\n";
            break;
        case MicroDvdRead::readError:
            strRead += "error\n";
            break;
        case MicroDvdRead::unknownRate:
            strRead += "unknown rate\n";
            break;
        }
        // A reader that has stopped stays stopped.
        EXPECT_EQ(reader.Read(subtitle), result);
        return strRead;
    }
}

class MicroDvdReaderTest : public ::testing::TestWithParam<ReaderCase>
{
};

TEST_P(MicroDvdReaderTest, ReadsSubtitlesAndFaults)
{
    const ReaderCase& c = GetParam();
    // Read boundaries anywhere must not matter.
    for (const std::size_t nPiece : std::array<std::size_t, 4>{1, 2, 7, std::string_view::npos})
    {
        SCOPED_TRACE(nPiece);
        std::optional<float> fSourceRate;
        // A piece size of npos hands over the whole input at once, which covers reads with no
        // split at all.
        EXPECT_EQ(ReadAll(std::make_unique<CMemorySource>(c.input, nPiece), c, fSourceRate),
                  c.szExpected);
        EXPECT_EQ(fSourceRate, c.fSourceRate);
    }
}

// No given rate: the reader must find its rate in the input.
constexpr std::optional<float> kNone;
constexpr float k23976 = 23.976f;

// Frame numbers take an optional sign and keep the low 32 bits of their value: 4294967297 is 2^32
// + 1 and reads as 1, and 2147483648 reads as -2147483648. Whitespace-only lines are skipped but
// still counted, text bytes pass through unchanged, and 0x1A ends the input. The first line's end
// decides how lines end: after an LF or CR LF, a lone CR stays in the text; after a CR alone, each
// CR ends a line.
INSTANTIATE_TEST_SUITE_P(
    Subtitles, MicroDvdReaderTest,
    ::testing::Values(
        ReaderCase{"plain", "{1}{25}Hello\r\n{30}{50}A|B\r\n", 25.0f, false, 25.0f,
                   "{1}{25}Hello @1\n{30}{50}A|B @2\nend\n"},
        ReaderCase{"no final line end", "{1}{25}Hello\n{30}{50}x", 25.0f, false, 25.0f,
                   "{1}{25}Hello @1\n{30}{50}x @2\nend\n"},
        ReaderCase{"empty", "", 25.0f, false, 25.0f, "end\n"},
        ReaderCase{"blank lines alone", "\r\n \t\n\v\f\n", 25.0f, false, 25.0f, "end\n"},
        ReaderCase{"blank lines skipped and counted", "\n \t\n{1}{2}a\r\n\r\n{3}{4}b", 25.0f, false,
                   25.0f, "{1}{2}a @3\n{3}{4}b @5\nend\n"},
        ReaderCase{"text bytes unchanged",
                   "{1}{2}{y:i}Hi |there\t \x80\xff\r\n{3}{4}\n{5}{6}   \n{7}{8}{}{9}\n", 25.0f,
                   false, 25.0f,
                   "{1}{2}{y:i}Hi |there\t \x80\xff @1\n{3}{4} @2\n{5}{6}    @3\n"
                   "{7}{8}{}{9} @4\nend\n"},
        ReaderCase{"lone CR is text where an LF ends the first line",
                   "{0}{1}x\n{1}{2}a\rb\n{3}{4}c\r\r\n", 25.0f, false, 25.0f,
                   "{0}{1}x @1\n{1}{2}a\rb @2\n{3}{4}c\r @3\nend\n"},
        ReaderCase{"CR CR LF: a CR of text", "{1}{2}a\r\r\n{3}{4}b\r", 25.0f, false, 25.0f,
                   "{1}{2}a\r @1\n{3}{4}b\r @2\nend\n"},
        ReaderCase{"CR-only line ends", "{1}{2}a\r{3}{4}b\r\r{5}{6}c\r\n{7}{8}d", 25.0f, false,
                   25.0f, "{1}{2}a @1\n{3}{4}b @2\n{5}{6}c @4\n{7}{8}d @5\nend\n"},
        ReaderCase{"0x1A ends the input", "{1}{2}a\n\x1A{3}{4}b\n", 25.0f, false, 25.0f,
                   "{1}{2}a @1\nend\n"},
        ReaderCase{"signs and low 32 bits",
                   "{-5}{+7}x\n{4294967297}{-4294967297}y\n{99999999999999999999}{-0}z\n"
                   "{-2147483648}{2147483648}w\n",
                   25.0f, false, 25.0f,
                   "{-5}{7}x @1\n{1}{-1}y @2\n{1661992959}{0}z @3\n"
                   "{-2147483648}{-2147483648}w @4\nend\n"}));

// A first non-blank line of exactly {1}{1} followed by a valid rate is a rate line. It sets
// SourceRate, is not handed out and is not counted among positions, and the rate text may use a
// decimal comma and trailing words. A given rate overrides it, but the line is still consumed. An
// invalid rate makes the line an ordinary subtitle when a rate was given, and gives unknownRate
// when none was. A leading zero or a sign inside the braces means the line is no rate line.
INSTANTIATE_TEST_SUITE_P(
    RateLine, MicroDvdReaderTest,
    ::testing::Values(
        ReaderCase{"rate line", "{1}{1}23.976\r\n{10}{20}x\r\n", kNone, false, k23976,
                   "{10}{20}x @2\nend\n"},
        ReaderCase{"after blank lines, decimal comma, words", "\r\n{1}{1}29,97 fps\n{5}{}a\n",
                   kNone, false, 29.97f, "{5}{95}a @3\nend\n"},
        ReaderCase{"rate line alone", "{1}{1}25", kNone, false, 25.0f, "end\n"},
        ReaderCase{"out of range is a subtitle", "{1}{1}120\n{2}{3}b\n", 25.0f, false, 25.0f,
                   "{1}{1}120 @1\n{2}{3}b @2\nend\n"},
        ReaderCase{"out of range gives no rate", "{1}{1}9.99\n{2}{3}b\n", kNone, false, kNone,
                   "unknown rate\n"},
        ReaderCase{"no rate anywhere", "{2}{3}b\n", kNone, false, kNone, "unknown rate\n"},
        ReaderCase{"only the first line", "{2}{3}a\n{1}{1}25\n", 30.0f, false, 30.0f,
                   "{2}{3}a @1\n{1}{1}25 @2\nend\n"},
        ReaderCase{"only exactly {1}{1}", "{01}{1}25\n{+1}{1}25\n", 25.0f, false, 25.0f,
                   "{1}{1}25 @1\n{1}{1}25 @2\nend\n"},
        ReaderCase{"the given rate wins, the line is still no subtitle", "{1}{1}25\n{0}{}x\n",
                   30.0f, false, 30.0f, "{0}{90}x @2\nend\n"},
        ReaderCase{"not counted among the subtitles", "{1}{1}25\n{1}{2}a\nbad\n", kNone, false,
                   25.0f, "{1}{2}a @2\nbad #2 @3\n"}));

// An empty end frame takes the next subtitle's start when that start is later. Otherwise, and at
// the end of input, it is the start plus three seconds of frames rounded to nearest, with halves
// rounding up: 3 × 23.976 = 71.928 gives 72, 3 × 12.5 = 37.5 gives 38, and 3 × 29.97 = 89.91 gives
// 90, so a start of -100 ends at -10. The sum wraps in 32 bits, as 2147483647 + 75 shows.
INSTANTIATE_TEST_SUITE_P(
    EmptyEnd, MicroDvdReaderTest,
    ::testing::Values(
        ReaderCase{"next start", "{10}{}a\n{40}{50}b\n", 25.0f, false, 25.0f,
                   "{10}{40}a @1\n{40}{50}b @2\nend\n"},
        ReaderCase{"unsorted: three seconds", "{100}{}a\n{40}{50}b\n", 25.0f, false, 25.0f,
                   "{100}{175}a @1\n{40}{50}b @2\nend\n"},
        ReaderCase{"same start: three seconds", "{40}{}a\n{40}{50}b\n", 25.0f, false, 25.0f,
                   "{40}{115}a @1\n{40}{50}b @2\nend\n"},
        ReaderCase{"a chain", "{10}{}a\n{20}{}b\n\n{30}{}c\n", 25.0f, false, 25.0f,
                   "{10}{20}a @1\n{20}{30}b @2\n{30}{105}c @4\nend\n"},
        ReaderCase{"rounded to the nearest frame", "{0}{}a\n", k23976, false, k23976,
                   "{0}{72}a @1\nend\n"},
        ReaderCase{"a half rounds up", "{0}{}a\n", 12.5f, false, 12.5f, "{0}{38}a @1\nend\n"},
        ReaderCase{"29.97", "{-100}{}a\n", 29.97f, false, 29.97f, "{-100}{-10}a @1\nend\n"},
        ReaderCase{"wraps", "{2147483647}{}a\n", 25.0f, false, 25.0f,
                   "{2147483647}{-2147483574}a @1\nend\n"}));

// Without leniency a bad line is the last result; with leniency each bad line gives a skip and
// reading goes on. A line is bad when anything comes before its brace, when a frame is empty, only
// a sign or holds letters, or when a brace is missing. While a subtitle with an empty end waits
// for the next start, skips met on the way are reported before it.
const ReaderCase kMicroDvdReaderBadLinesCases[] = {
    ReaderCase{"words", "{1}{2}a\nhello\n{3}{4}b\n", 25.0f, false, 25.0f,
               "{1}{2}a @1\nbad #2 @2\n"},
    ReaderCase{"words, lenient", "{1}{2}a\nhello\n{3}{4}b\n", 25.0f, true, 25.0f,
               "{1}{2}a @1\nskip @2\n{3}{4}b @3\nend\n"},
    ReaderCase{"first line", "x{1}{2}a\n", 25.0f, false, 25.0f, "bad #1 @1\n"},
    ReaderCase{"blank before the brace", "{1}{2}a\n {3}{4}b\n", 25.0f, false, 25.0f,
               "{1}{2}a @1\nbad #2 @2\n"},
    ReaderCase{"no start", "\n\n{}{2}a\n", 25.0f, false, 25.0f, "bad #1 @3\n"},
    ReaderCase{"a sign alone", "{1}{-}a\n", 25.0f, false, 25.0f, "bad #1 @1\n"},
    ReaderCase{"a sign alone at the start", "{+}{1}a\n", 25.0f, false, 25.0f, "bad #1 @1\n"},
    ReaderCase{"no second brace", "{1}2}a\n", 25.0f, false, 25.0f, "bad #1 @1\n"},
    ReaderCase{"unclosed end", "{1}{2\n", 25.0f, false, 25.0f, "bad #1 @1\n"},
    ReaderCase{"letters in a frame", "{1}{2a}x\n", 25.0f, false, 25.0f, "bad #1 @1\n"},
    ReaderCase{"two signs", "{--1}{2}x\n", 25.0f, false, 25.0f, "bad #1 @1\n"},
    ReaderCase{"lines counted with CR LF", "{1}{2}a\r\n\r\n{3}{4}b\r\n}\r\n", 25.0f, false, 25.0f,
               "{1}{2}a @1\n{3}{4}b @3\nbad #3 @4\n"},
    ReaderCase{"a bad line behind an empty end", "{10}{}a\nbad\n", 25.0f, false, 25.0f,
               "{10}{85}a @1\nbad #2 @2\n"},
    ReaderCase{"lenient: skips while looking ahead are told first",
               "{10}{}a\nbad\nworse\n{40}{50}b\n", 25.0f, true, 25.0f,
               "skip @2\nskip @3\n{10}{40}a @1\n{40}{50}b @4\nend\n"},
    ReaderCase{"lenient: the first line, which then is no rate line", "bad\n{1}{1}25\n{2}{3}x",
               25.0f, true, 25.0f, "skip @1\n{1}{1}25 @2\n{2}{3}x @3\nend\n"},
    ReaderCase{"lenient: without a rate nothing is read", "bad\n{1}{1}25\n", kNone, true, kNone,
               "unknown rate\n"}};

INSTANTIATE_TEST_SUITE_P(BadLines, MicroDvdReaderTest,
                         ::testing::ValuesIn(kMicroDvdReaderBadLinesCases));

/// A line of nCount bytes of c.
std::string Bytes(std::size_t nCount, char c = 'x')
{
    return std::string(nCount, c);
}

// A text-limit row: the input, the leniency flag and every expected Read; the rate is fixed at 25.
struct TextLimitCase
{
    const char* szName;
    std::string strInput;
    bool bLenient;
    std::string strExpected; // every Read, as ReadAll writes them
};

std::ostream& operator<<(std::ostream& os, const TextLimitCase& c)
{
    return os << c.szName;
}

class MicroDvdTextLimitTest : public ::testing::TestWithParam<TextLimitCase>
{
};

// A text takes 1,023 bytes at most, its line end not counted; lines far longer than the input's
// buffer are never held whole, yet read to their end and counted.
TEST_P(MicroDvdTextLimitTest, FitsOrIsTooLong)
{
    const TextLimitCase& c = GetParam();
    // The input field stays empty because ReadAll takes its bytes from the source built below;
    // only the rate and leniency are used from this row.
    const ReaderCase reading{c.szName, {}, 25.0f, c.bLenient, 25.0f, ""};
    for (const std::size_t nPiece : std::array<std::size_t, 3>{1, 7, std::string_view::npos})
    {
        SCOPED_TRACE(nPiece);
        std::optional<float> fSourceRate;
        EXPECT_EQ(
            ReadAll(std::make_unique<CMemorySource>(c.strInput, nPiece), reading, fSourceRate),
            c.strExpected);
    }
}

const TextLimitCase kMicroDvdTextLimitCases[] = {
    {"fits", "{1}{2}" + Bytes(1023) + "\r\n{3}{4}b", false,
     "{1}{2}" + Bytes(1023) + " @1\n{3}{4}b @2\nend\n"},
    {"too long", "{1}{2}a\n{3}{4}" + Bytes(1024) + "\n{5}{6}c\n", false,
     "{1}{2}a @1\ntoo long #2 @2\n"},
    {"too long without a line end", "{3}{}" + Bytes(1024), false, "too long #1 @1\n"},
    {"too long, lenient", "{1}{2}a\n{3}{4}" + Bytes(1024) + "\n{5}{6}c\n", true,
     "{1}{2}a @1\nlong @2\n{5}{6}c @3\nend\n"},
    {"past the buffer, CR LF", "{1}{2}a\r\n{3}{4}" + Bytes(300000) + "\r\n\r\n{5}{6}c\r\n", false,
     "{1}{2}a @1\ntoo long #2 @2\n"},
    {"past the buffer, lenient, lines counted",
     "{3}{4}" + Bytes(300000) + "\r\n\r\n{5}{6}c\r\n" + Bytes(200000) + "\r\n{7}{8}d", true,
     "long @1\n{5}{6}c @3\nskip @4\n{7}{8}d @5\nend\n"},
    {"skipped while an empty end waits", "{10}{}a\n{20}{30}" + Bytes(2000) + "\n{40}{50}b\n", true,
     "long @2\n{10}{40}a @1\n{40}{50}b @3\nend\n"},
    {"a blank line past the buffer", "{1}{2}a\n" + Bytes(200000, ' ') + "\t\r\n{3}{4}b\n", false,
     "{1}{2}a @1\n{3}{4}b @3\nend\n"},
    {"blanks past the buffer, then a letter", "{1}{2}a\n" + Bytes(200000, ' ') + "x\n{3}{4}b\n",
     false, "{1}{2}a @1\nbad #2 @2\n"},
    {"an unclosed head past the buffer", "{1}{2" + Bytes(200000, '0') + "\n", true,
     "skip @1\nend\n"}};

INSTANTIATE_TEST_SUITE_P(Lines, MicroDvdTextLimitTest,
                         ::testing::ValuesIn(kMicroDvdTextLimitCases));

// The source fails right after its last byte, so the waiting {10}{} subtitle has no next start and
// gets 10 + 75 = 85; it is handed out before the error.
TEST(MicroDvdReaderFailure, HandsOutWhatWasReadThenTheError)
{
    const ReaderCase c{"", "", 25.0f, false, 25.0f, ""};
    std::optional<float> fSourceRate;
    EXPECT_EQ(ReadAll(std::make_unique<CFailingSource>("{1}{2}a\n{10}{}b\n"), c, fSourceRate),
              "{1}{2}a @1\n{10}{85}b @2\nerror\n");
}

TEST(MicroDvdReaderRoundTrip, ReadsBackWhatTheWriterWrote)
{
    using namespace std::string_literals;
    const std::array<MicroDvdSubtitle, 5> written = {{
        {1, 1, "25", 2}, // behind the rate line, an ordinary subtitle
        {-7, 2147483647, "a\0b"s, 3},
        {0, 0, "x\r", 4},
        {5, 6, "", 5},
        {8, 9, "{y:i}|\x80\r\r", 6},
    }};
    std::string strOutput;
    MicroDvdLayout layout;
    layout.strFirstLine = "{1}{1}25.000";
    CMicroDvdWriter writer(std::make_unique<CStringSink>(strOutput), std::move(layout));
    for (const MicroDvdSubtitle& subtitle : written)
        writer.WriteLine(subtitle.nStart, subtitle.nEnd, subtitle.strText);
    ASSERT_TRUE(writer.Close());

    CMicroDvdReader reader(std::make_unique<CMemorySource>(strOutput));
    EXPECT_EQ(reader.SourceRate(), 25.0f);
    for (const MicroDvdSubtitle& expected : written)
    {
        MicroDvdSubtitle subtitle;
        ASSERT_EQ(reader.Read(subtitle).eRead, MicroDvdRead::subtitle);
        EXPECT_EQ(subtitle, expected);
    }
    MicroDvdSubtitle subtitle;
    EXPECT_EQ(reader.Read(subtitle).eRead, MicroDvdRead::end);
}

// Every length of a frame number, at both of its ends, and the signed extremes.
TEST(MicroDvdWriter, WritesFrameNumbersOfEveryLength)
{
    // Starts with 0, -1 and both extremes, then adds 10^k - 1, 10^k, -10^k + 1 and -10^k for k
    // from 1 to 9. The 64-bit steps let nPower reach 10^10 and end the loop without overflowing.
    std::vector<std::int32_t> frames = {0, -1, std::numeric_limits<std::int32_t>::min(),
                                        std::numeric_limits<std::int32_t>::max()};
    for (std::int64_t nPower = 10; nPower <= 1000000000; nPower *= 10)
        for (const std::int64_t n : {nPower - 1, nPower, -nPower + 1, -nPower})
            frames.push_back(static_cast<std::int32_t>(n));
    std::string strOutput;
    std::string strExpected;
    CMicroDvdWriter writer(std::make_unique<CStringSink>(strOutput));
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        // Ends run through the list backwards, so each value appears both as a start and as an
        // end.
        const std::int32_t nEnd = frames[frames.size() - 1 - i];
        writer.WriteLine(frames[i], nEnd, "t");
        // Each line is expected as {start}{end}text followed by CR LF, with the numbers in plain
        // decimal as std::to_string writes them.
        strExpected += "{" + std::to_string(frames[i]) + "}{" + std::to_string(nEnd) + "}t\r\n";
    }
    ASSERT_TRUE(writer.Close());
    EXPECT_EQ(strOutput, strExpected);
}

// A single line goes out as WriteLine writes it; with a transform, whose text may hold LFs, those
// still go out as CR LF.
TEST(MicroDvdWriter, WritesASingleLineAsTheLineItIs)
{
    std::string strOutput;
    CMicroDvdWriter writer(std::make_unique<CStringSink>(strOutput));
    // The CR and the high byte pass unchanged, and an empty text still gets its line end.
    writer.WriteSingleLine(-5, 2147483647, "a|b\r\x80");
    writer.WriteSingleLine(0, 0, "");
    ASSERT_TRUE(writer.Close());
    EXPECT_EQ(strOutput, "{-5}{2147483647}a|b\r\x80\r\n{0}{0}\r\n");

    std::string strTransformed;
    MicroDvdLayout layout;
    // The transform adds an LF, which the writer sends out as CR LF, so one call gives two output
    // lines.
    layout.transformText = [](std::string_view svText) { return std::string(svText) + "\nz"; };
    CMicroDvdWriter transforming(std::make_unique<CStringSink>(strTransformed), std::move(layout));
    transforming.WriteSingleLine(1, 2, "a");
    ASSERT_TRUE(transforming.Close());
    EXPECT_EQ(strTransformed, "{1}{2}a\r\nz\r\n");
}

// A start of input, whether that start is the whole input, and the expected format or kUndecided.
struct FormatCase
{
    std::string_view start;
    bool bWhole;
    std::optional<SourceFormat> format;
};

class SourceFormatTest : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(SourceFormatTest, TellsFromTheFirstLine)
{
    const FormatCase& c = GetParam();
    SCOPED_TRACE(std::string(c.start));
    // SourceFormatOf gives no format while the start could still turn into more than one format;
    // with bWhole set it must decide.
    EXPECT_EQ(SourceFormatOf(c.start, c.bWhole), c.format);
}

// No format yet, because more bytes could change the answer.
constexpr std::optional<SourceFormat> kUndecided;
constexpr SourceFormat kSubRip = SourceFormat::subRip;
constexpr SourceFormat kMicroDvd = SourceFormat::microDvd;
constexpr SourceFormat kWebVtt = SourceFormat::webVtt;
constexpr SourceFormat kSubStation = SourceFormat::subStation;
constexpr SourceFormat kMpl2 = SourceFormat::mpl2;

// MicroDVD needs the first non-blank line to begin with a brace followed by a digit or a sign; a
// blank before the brace, a byte-order mark or 0x1A makes it SubRip. WEBVTT must start its line
// and be followed by a blank, a line end or the end of input. [Script Info] gives SubStation, and
// [n][m] gives MPL2, though a 13-digit number does not. Any start that is left undecided falls to
// SubRip when it is the whole input.
const FormatCase kSourceFormatCases[] = {
    FormatCase{"{1}{2}a", false, kMicroDvd}, FormatCase{"{-1}{2}a", false, kMicroDvd},
    FormatCase{"{+", false, kMicroDvd}, FormatCase{"\r\n \t\r\n{0", false, kMicroDvd},
    FormatCase{"\r{0", false, kMicroDvd}, FormatCase{"1\r\n{1}", true, kSubRip},
    FormatCase{"{y:i}", false, kSubRip}, FormatCase{"{}", false, kSubRip},
    FormatCase{" {1}{2}a", false, kSubRip}, FormatCase{"\n\t{1}{2}a", false, kSubRip},
    FormatCase{"\xEF\xBB\xBF{1}", false, kSubRip}, FormatCase{"", false, kUndecided},
    FormatCase{"", true, kSubRip}, FormatCase{"\r\n\r\n ", false, kUndecided},
    FormatCase{"\r\n\r\n ", true, kSubRip}, FormatCase{"\n{", false, kUndecided},
    FormatCase{"\n{", true, kSubRip}, FormatCase{"\n\x1A{1}{2}", false, kSubRip},
    // The formats told by name, from their first lines.
    FormatCase{"\r\nWEBVTT\r\n", false, kWebVtt}, FormatCase{"WEBVTT - film", false, kWebVtt},
    FormatCase{"WEBVTT", true, kWebVtt}, FormatCase{"WEBVTT", false, kUndecided},
    FormatCase{"WEB", false, kUndecided}, FormatCase{"WEB", true, kSubRip},
    FormatCase{"WEBVTTX\n", false, kSubRip}, FormatCase{" WEBVTT\n", false, kSubRip},
    FormatCase{"[Script Info]\n", false, kSubStation}, FormatCase{"[Script", false, kUndecided},
    FormatCase{"[Scripts]\n", false, kSubRip}, FormatCase{"[12][345]Hi\n", false, kMpl2},
    FormatCase{"\n[0][1]", false, kMpl2}, FormatCase{"[12][3", false, kUndecided},
    FormatCase{"[12][3", true, kSubRip}, FormatCase{"[12]x", false, kSubRip},
    FormatCase{"[][1]", false, kSubRip}, FormatCase{"[1234567890123][1]", false, kSubRip}};

INSTANTIATE_TEST_SUITE_P(Starts, SourceFormatTest, ::testing::ValuesIn(kSourceFormatCases));

// A detection row: the input, its expected format and, for MicroDVD, the line of the first
// subtitle.
struct DetectionCase
{
    std::string strInput;
    SourceFormat eFormat;
    std::int64_t nFirstLine; ///< MicroDVD: the line of the first subtitle
};

TEST(DetectSourceFormat, ItsReaderGoesOnFromTheStart)
{
    // Blank starts shorter and longer than the input's 64 KiB buffer, a brace behind a blank
    // just where the buffer ends, and another format's first line across the buffer's end.
    const std::array<DetectionCase, 7> cases{{
        {std::string(10000, '\n') + "{1}{2}a\n", SourceFormat::microDvd, 10001},
        {std::string(70000, '\n') + "{1}{2}a\n", SourceFormat::microDvd, 70001},
        {std::string(65535, '\n') + "{1}{2}a\n", SourceFormat::microDvd, 65536},
        {std::string(65535, ' ') + "{1}{2}a\n", SourceFormat::subRip, 0},
        {std::string(70000, ' ') + "\r\n \n{1}{2}a", SourceFormat::microDvd, 3},
        {std::string(65530, '\n') + "WEBVTT\n", SourceFormat::webVtt, 0},
        {std::string(65533, '\n') + "[12][34]a\n", SourceFormat::mpl2, 0},
    }};
    for (const DetectionCase& c : cases)
        for (const std::size_t nPiece : std::array<std::size_t, 2>{3, std::string_view::npos})
        {
            SCOPED_TRACE(c.nFirstLine);
            DetectedSource detected =
                DetectSourceFormat(std::make_unique<CMemorySource>(c.strInput, nPiece));
            EXPECT_EQ(detected.eFormat, c.eFormat);
            // Only MicroDVD results are read further; the other rows check the detected format
            // alone.
            if (detected.eFormat != SourceFormat::microDvd)
                continue;
            // A given rate of 25 means the reader needs no rate line.
            CMicroDvdReader reader(std::move(detected.input), {.fRate = 25.0f});
            MicroDvdSubtitle subtitle;
            ASSERT_EQ(reader.Read(subtitle).eRead, MicroDvdRead::subtitle);
            EXPECT_EQ(subtitle, (MicroDvdSubtitle{1, 2, "a", c.nFirstLine}));
        }
    // A whole input that holds only blanks falls to SubRip.
    const DetectedSource detected = DetectSourceFormat(std::make_unique<CMemorySource>(" \n"));
    EXPECT_EQ(detected.eFormat, SourceFormat::subRip);
}
} // namespace
