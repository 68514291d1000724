/*
 * Checks CSubRipReader against in-memory inputs and fixture files. ReadAll runs a reader over a
 * CMemorySource cut into chunks of a given size and collects each record, the reader's line after
 * it, the skips that lenient reading reports, the lines of records skipped for long texts, and the
 * result that ended the reading. The parameterised cases repeat at chunk sizes 1, 2, 3 and 1 MiB
 * so that buffering can't change a result. Where the standard reading reaches the end, lenient
 * reading must give the same. Further tests cover timing lines, bad timings, the quick path for
 * heads and text against byte-by-byte reading, the text limit, whole files, and failed opens.
 */
#include "SubRipReader.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

// Found by argument lookup, so beside the type rather than in the anonymous namespace.
std::ostream& operator<<(std::ostream& os, const SubtitleTime& t)
{
    // Prints every field of a SubtitleTime, from hours down to milliseconds, so that a failed
    // EXPECT_EQ on timeStart or timeEnd shows readable values.
    return os << t.nHours << "h " << t.nMinutes << "m " << t.nSeconds << "s " << t.nMillis << "ms";
}

namespace
{
// A skip of lenient reading, with the number of records read before it.
struct SkipAt
{
    // records.size() at the moment the skip is seen. A skip before the first record therefore has
    // 0, as in lenient_skips_first_lines.
    std::size_t nBefore;
    SkipKind eKind;
    std::int64_t nLine;

    // The defaulted equality lets EXPECT_EQ compare whole vectors of skips between readings and
    // against a case's expectations.
    bool operator==(const SkipAt&) const = default;
};

// Used in gtest failure messages when two vectors of SkipAt differ.
std::ostream& operator<<(std::ostream& os, const SkipAt& skip)
{
    return os << (skip.eKind == SkipKind::textLines ? "text lines" : "unreadable subtitle")
              << " at line " << skip.nLine << " before record " << skip.nBefore;
}

// Everything one pass of a reader yields. ExpectSameReading compares two of these field by field.
struct ReadAllResult
{
    std::vector<SubtitleRecord> records;
    std::vector<std::int64_t> lines; // Line() after each record
    std::vector<SkipAt> skips;
    std::vector<std::int64_t> textSkips; // the lines of records skipped for their long texts
    // The ReadRecord result that stopped the loop in ReadAll, either readEnd or an error.
    ReadResult final = readOk;
    // The reader's Line() after that final result, which is where the error or the end stands.
    std::int64_t nFinalLine = 0;
    SubtitleRecord last; // the run's one record after the final read
};

// nChunk is the chunk size handed to CMemorySource. The default of 1 MiB puts every test input
// into one read, while 1 hands the input out a byte at a time.
ReadAllResult ReadAll(std::string_view input, std::size_t nChunk = 1 << 20,
                      ReadingMode eMode = ReadingMode::standard)
{
    CSubRipReader reader(eMode);
    EXPECT_TRUE(reader.Open(std::make_unique<CMemorySource>(input, nChunk)));
    ReadAllResult result;
    // Called after every read, including the final one. Each reported skip is thus stored with the
    // count of records kept before it.
    const auto noteSkip = [&]
    {
        if (const std::optional<ReadSkip>& skip = reader.Skipped())
            result.skips.push_back({result.records.size(), skip->eKind, skip->nLine});
    };
    // The loop goes on through readOk and readTextSkipped. Any other result ends it and stays in
    // result.final, with result.last holding whatever the reader last wrote into the record.
    while ((result.final = reader.ReadRecord(result.last)) == readOk ||
           result.final == readTextSkipped)
    {
        noteSkip();
        // A record skipped for its long text is not kept; only its line is recorded. This keeps
        // records and lines the same length, one entry per record read.
        if (result.final == readTextSkipped)
        {
            result.textSkips.push_back(reader.Line());
            continue;
        }
        result.records.push_back(result.last);
        result.lines.push_back(reader.Line());
    }
    // Catches a skip reported together with the final result, such as lines skipped up to the end
    // of the input in lenient_skip_to_end.
    noteSkip();
    result.nFinalLine = reader.Line();
    reader.Close();
    return result;
}

// A well-formed standard timing line, shared by Record and many cases.
constexpr const char* kTiming = "00:00:01,000 --> 00:00:02,000";

// A number line, kTiming and its LF, then strBody exactly as given. The body supplies all later
// line ends, so a case can choose blank lines, CRLF or no final line end.
std::string Record(int nNumber, const std::string& strBody)
{
    return std::to_string(nNumber) + "\n" + kTiming + "\n" + strBody;
}

// A line of 0 is not checked.
struct Expected
{
    std::int32_t nNumber;
    std::string strText;
    std::int64_t nLine = 0; ///< the line of its number
};

// One reading: the input, the records expected in order, the final result, and for lenient cases
// the skips expected.
struct ReadCase
{
    const char* szName;
    std::string strInput;
    std::vector<Expected> records;
    // The ReadRecord result expected to end the reading.
    ReadResult final;
    std::int64_t nFinalLine = 0; ///< where the final result stands
    ReadingMode eMode = ReadingMode::standard;
    // Skips lenient reading must report, in order, each with the count of records before it.
    std::vector<SkipAt> skips = {};
    // The lines of records that lenient reading skips for their long texts.
    std::vector<std::int64_t> textSkips = {};
    bool bLenientAlike = true; ///< lenient reading reads what the standard reading reads to its end
};

// Sizes are asserted first so that the loop never indexes past the shorter vector. Texts are
// compared as C strings, not as pointers.
void ExpectSameReading(const ReadAllResult& a, const ReadAllResult& b)
{
    ASSERT_EQ(a.records.size(), b.records.size());
    for (std::size_t i = 0; i < a.records.size(); ++i)
    {
        EXPECT_EQ(a.records[i].nNumber, b.records[i].nNumber);
        EXPECT_EQ(a.records[i].timeStart, b.records[i].timeStart);
        EXPECT_EQ(a.records[i].timeEnd, b.records[i].timeEnd);
        EXPECT_STREQ(a.records[i].szText, b.records[i].szText);
    }
    EXPECT_EQ(a.lines, b.lines);
    EXPECT_EQ(a.skips, b.skips);
    EXPECT_EQ(a.textSkips, b.textSkips);
    EXPECT_EQ(a.final, b.final);
    EXPECT_EQ(a.nFinalLine, b.nFinalLine);
}

std::ostream& operator<<(std::ostream& os, const ReadCase& c)
{
    return os << c.szName;
}

class ReadingTest : public ::testing::TestWithParam<ReadCase>
{
};

// Chunk sizes 1, 2 and 3 cut number lines, timing lines and CRLF pairs across reads at every
// place. A case must read the same at each size as it does in one read.
TEST_P(ReadingTest, RecordsAndFinalResult)
{
    const ReadCase& c = GetParam();
    for (std::size_t nChunk :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{1} << 20})
    {
        SCOPED_TRACE("chunk " + std::to_string(nChunk));
        const ReadAllResult result = ReadAll(c.strInput, nChunk, c.eMode);
        EXPECT_EQ(result.skips, c.skips);
        EXPECT_EQ(result.textSkips, c.textSkips);
        // Whatever the standard reading reads to its end, lenient reading reads alike, but for
        // what lies behind a 0x1A.
        if (c.eMode == ReadingMode::standard && c.final == readEnd && c.bLenientAlike &&
            c.strInput.find('\x1A') == std::string::npos)
        {
            SCOPED_TRACE("lenient");
            // The lenient reading is passed first and the standard one second, so a failure shows
            // the lenient values as the first argument.
            ExpectSameReading(ReadAll(c.strInput, nChunk, ReadingMode::lenient), result);
        }
        // Asserted so that the per-record loop below never indexes past result.records or
        // result.lines.
        ASSERT_EQ(result.records.size(), c.records.size());
        for (std::size_t i = 0; i < c.records.size(); ++i)
        {
            EXPECT_EQ(result.records[i].nNumber, c.records[i].nNumber) << "record " << i;
            EXPECT_EQ(std::string(result.records[i].szText), c.records[i].strText)
                << "record " << i;
            // A line of 0 in Expected means the case doesn't check where that record stands.
            if (c.records[i].nLine != 0)
            {
                EXPECT_EQ(result.lines[i], c.records[i].nLine) << "record " << i;
            }
        }
        EXPECT_EQ(result.final, c.final);
        // A final line of 0 in a case means the final position isn't checked.
        if (c.nFinalLine != 0)
        {
            EXPECT_EQ(result.nFinalLine, c.nFinalLine);
        }
    }
}

const ReadCase kReadingCases[] = {
    ReadCase{"empty", "", {}, readEnd},
    // Source lines: the line of each record's number and of the final result.
    ReadCase{"lines_of_records",
             "\n \n" + Record(1, "A\nB\n\n\n") + "  " + Record(2, "C\n"),
             {{1, "A|B", 3}, {2, "C", 9}},
             readEnd,
             11},
    ReadCase{
        "line_of_bad_number", Record(1, "A\n\n") + "\n \n  x\n", {{1, "A", 1}}, readBadNumber, 7},
    ReadCase{"line_of_bad_number_crlf",
             "1\r\n" + std::string(kTiming) + "\r\nA\r\n\r\n\r\n \r\n  +x\r\n",
             {{1, "A", 1}},
             readBadNumber,
             7},
    ReadCase{"line_of_bad_timing",
             Record(1, "A\n\n") + "2\n00:00:0x,000 --> 00:00:01,000\n",
             {{1, "A", 1}},
             readBadTiming,
             6},
    ReadCase{
        "line_of_bad_timing_behind_blank_lines", "1\n00:00:01,000\n\n--x\n", {}, readBadTiming, 4},
    ReadCase{"line_of_bad_timing_at_end", "1\n00:00:01,000 -->\n", {}, readBadTiming, 2},
    ReadCase{"line_of_bad_timing_at_end_behind_blank_lines",
             "1\n00:00:01,000 -->\n\n \n",
             {},
             readBadTiming,
             4},
    ReadCase{"line_of_bad_timing_at_end_without_line_feed",
             "1\n\n00:00:01,000 -->",
             {},
             readBadTiming,
             3},
    ReadCase{"line_of_bad_timing_at_eof_mark",
             Record(1, "A\n\n") + "2\n\x1A\n\n",
             {{1, "A", 1}},
             readBadTiming,
             5},
    ReadCase{"separator_line_feed_counts",
             "1\n00:00:01\n000 --> 00:00:02,000\nA\n\n2\n00:x\n",
             {{1, "A", 1}},
             readBadTiming,
             7},
    ReadCase{"lone_cr_no_line_end",
             Record(1, "A\rB\rC\n\n") + "x\r\r\n",
             {{1, "A\rB\rC", 1}},
             readBadNumber,
             5},
    ReadCase{"line_of_text_too_long",
             Record(3, "A\n" + std::string(1100, 'x') + "\n\n"),
             {},
             readTextTooLong,
             4},
    // The empty line that ends a text must fit as well.
    ReadCase{"line_of_text_too_long_at_empty_line",
             Record(3, std::string(1022, 'x') + "\n\n"),
             {},
             readTextTooLong,
             4},
    // Lenient reading.
    ReadCase{"lenient_arrows",
             "1\n00:00:01,000 -> 00:00:02,000\nA\n\n"
             "2\n00:00:01,000 - > 00:00:02,000\nB\n\n"
             "3\n00:00:01,000 -- > 00:00:02,000\nC\n\n"
             "4\n00:00:01,000\t\xE2\x80\x94>\t00:00:02,000\nD\n",
             {{1, "A", 1}, {2, "B", 5}, {3, "C", 9}, {4, "D", 13}},
             readEnd,
             15,
             ReadingMode::lenient},
    ReadCase{"lenient_missing_numbers",
             "00:00:01,000 --> 00:00:02,000\nA\n\n" + Record(53, "B\n\n") +
                 "00:05,000 --> 00:06,000\nC\n\n" + Record(55, "D\n"),
             {{1, "A", 1}, {53, "B", 4}, {54, "C", 8}, {55, "D", 11}},
             readEnd,
             13,
             ReadingMode::lenient},
    ReadCase{"lenient_number_with_lenient_timing",
             "7\n\n0:1.5 -> 0:2\nA\n\n8 0:3 -> 0:4\nB\n",
             {{7, "A", 1}, {8, "B", 6}},
             readEnd,
             7,
             ReadingMode::lenient},
    ReadCase{"lenient_skips_unreadable_subtitle",
             Record(1, "A\n\n") + "2\n00:00:0x --> y\nlost\n\n" + Record(3, "C\n"),
             {{1, "A", 1}, {3, "C", 9}},
             readEnd,
             11,
             ReadingMode::lenient,
             {{1, SkipKind::unreadableSubtitle, 5}}},
    ReadCase{"lenient_skips_bad_arrow",
             Record(1, "A\n\n") + "2\n00:00:01,000 => 00:00:02,000\nB\n\n" + Record(3, "C\n"),
             {{1, "A", 1}, {3, "C", 9}},
             readEnd,
             11,
             ReadingMode::lenient,
             {{1, SkipKind::unreadableSubtitle, 5}}},
    ReadCase{"lenient_skips_text_lines",
             Record(1, "A\n\n  more text\nand more\n\n") + Record(2, "B\n"),
             {{1, "A", 1}, {2, "B", 8}},
             readEnd,
             10,
             ReadingMode::lenient,
             {{1, SkipKind::textLines, 5}}},
    ReadCase{"lenient_skip_goes_on_at_timing_alone",
             Record(4, "A\n\n") + "- junk\n00:00:05,000 --> 00:00:06,000\nB\n",
             {{4, "A", 1}, {5, "B", 6}},
             readEnd,
             7,
             ReadingMode::lenient,
             {{1, SkipKind::textLines, 5}}},
    ReadCase{"lenient_skip_to_end",
             Record(1, "A\n\n") + "junk\n9\n\n",
             {{1, "A", 1}},
             readEnd,
             7,
             ReadingMode::lenient,
             {{1, SkipKind::textLines, 5}}},
    ReadCase{"lenient_skips_first_lines",
             "Title\n" + Record(1, "A\n\n") + "2\n" + kTiming + "\nB\n",
             {{1, "A", 2}, {2, "B", 6}},
             readEnd,
             8,
             ReadingMode::lenient,
             {{0, SkipKind::textLines, 1}}},
    ReadCase{"lenient_two_skips",
             Record(1, "A\n\n") + "x\n\n" + Record(2, "B\n\n") + "3\nbad\n",
             {{1, "A", 1}, {2, "B", 7}},
             readEnd,
             12,
             ReadingMode::lenient,
             {{1, SkipKind::textLines, 5}, {2, SkipKind::unreadableSubtitle, 11}}},
    ReadCase{"lenient_skips_text_too_long",
             Record(1, "A\n" + std::string(1100, 'x') + "\nB\n\n") + Record(2, "C\n"),
             {{2, "C", 7}},
             readEnd,
             9,
             ReadingMode::lenient,
             {},
             {1}},
    ReadCase{"lenient_skips_text_too_long_behind_skipped_lines",
             Record(1, "A\n\n") + "junk\n\n" + Record(2, std::string(1100, 'x') + "\n\n") +
                 Record(3, std::string(1100, 'y')),
             {{1, "A", 1}},
             readEnd,
             13,
             ReadingMode::lenient,
             {{1, SkipKind::textLines, 5}},
             {7, 11}},
    // A minus before an hour of 0 is kept.
    ReadCase{"lenient_minus_zero_hour_keeps_the_rest",
             "1\n-0:00:04,567 --> 0:00:05,000\nA\n\n" + Record(2, "B\n"),
             {{1, "A", 1}, {2, "B", 5}},
             readEnd,
             7,
             ReadingMode::lenient},
    // A line of digits alone, and a timing line by the reading in force, begin a record.
    ReadCase{"number_line_then_lenient_timing_ends_text_in_lenient_reading",
             Record(1, "A\n2\n0:03 -> 0:04\nB\n"),
             {{1, "A", 1}, {2, "B", 4}},
             readEnd,
             6,
             ReadingMode::lenient},
    ReadCase{"number_line_then_lenient_timing_is_text_by_default",
             Record(1, "A\n2\n0:03 -> 0:04\nB\n"),
             {{1, "A|2|0:03 -> 0:04|B"}},
             readEnd,
             0,
             ReadingMode::standard,
             {},
             {},
             false},
    ReadCase{"lenient_timing_alone_is_text_in_a_text",
             Record(1, "A\n0:03 -> 0:04\nB\n"),
             {{1, "A|0:03 -> 0:04|B"}},
             readEnd,
             0,
             ReadingMode::lenient},
    ReadCase{"lenient_reads_past_eof_mark",
             Record(1, "Hel\x1Alo\n\n\x1A") + Record(2, "X\n"),
             {{1, "Hello", 1}, {2, "X", 5}},
             readEnd,
             7,
             ReadingMode::lenient},
    // Blank lines behind a timing line, then a timing line alone: text, in either reading.
    ReadCase{"blank_lines_then_timing_alone_is_text",
             Record(1, "\n00:00:03,000 --> 00:00:04,000\nHi\n"),
             {{1, "00:00:03,000 --> 00:00:04,000|Hi"}},
             readEnd},
    ReadCase{"cr_only_lines",
             "1\r" + std::string(kTiming) + "\rA\r\r2\r\rx\r",
             {{1, "A", 1}},
             readBadTiming,
             7},
    ReadCase{"whitespace_alone", " \r\n\t\v\f\n\n", {}, readEnd},
    ReadCase{"blank_lines_around_records",
             "\n \n\t\n" + Record(1, "A\n\n \n\n") + Record(2, "B\n\n\n  \n"),
             {{1, "A"}, {2, "B"}},
             readEnd},
    ReadCase{"line_of_spaces_behind_text", Record(1, "Hello\n  \n\n"), {{1, "Hello|"}}, readEnd},
    // Cue boundaries: a line of blanks, or a number alone, where a record begins ends the text.
    ReadCase{"line_of_spaces_ends_text_before_record",
             Record(1, "Hello\n  \n") + Record(2, "World\n"),
             {{1, "Hello", 1}, {2, "World", 5}},
             readEnd,
             7},
    ReadCase{"line_of_tab_ends_text_before_record_crlf",
             "1\r\n" + std::string(kTiming) + "\r\nA\r\nB\r\n\t\r\n \r\n2\r\n" + kTiming +
                 "\r\nC\r\n",
             {{1, "A|B", 1}, {2, "C", 7}},
             readEnd,
             9},
    ReadCase{"no_blank_line_before_next_record",
             Record(1, "A\nB\n") + Record(2, "C\n\n") + Record(3, "D\n"),
             {{1, "A|B", 1}, {2, "C", 5}, {3, "D", 9}},
             readEnd,
             11},
    ReadCase{"number_line_with_blanks_around",
             Record(1, "A\n  12\t\n") + kTiming + "\nB\n",
             {{1, "A", 1}, {12, "B", 4}},
             readEnd,
             6},
    ReadCase{"number_line_crlf",
             "1\r\n" + std::string(kTiming) + "\r\nA\r\n2\r\n" + kTiming + "\r\nB\r\n",
             {{1, "A", 1}, {2, "B", 4}},
             readEnd},
    ReadCase{"number_line_then_text_stays_text", Record(1, "A\n2\nB\n"), {{1, "A|2|B"}}, readEnd},
    ReadCase{"number_line_then_unreadable_timing_stays_text",
             Record(1, "A\n2\n00:00:03,000 => 00:00:04,000\nB\n\n") + Record(3, "C\n"),
             {{1, "A|2|00:00:03,000 => 00:00:04,000|B"}, {3, "C"}},
             readEnd},
    ReadCase{"number_line_at_end_stays_text", Record(1, "A\n2\n"), {{1, "A|2"}}, readEnd},
    ReadCase{"signed_number_line_stays_text",
             Record(1, "A\n+2\n") + kTiming + "\nB\n",
             {{1, std::string("A|+2|") + kTiming + "|B"}},
             readEnd},
    ReadCase{"number_and_timing_on_one_line_stay_text",
             Record(1, "A\n2 ") + kTiming + "\nB\n",
             {{1, std::string("A|2 ") + kTiming + "|B"}},
             readEnd},
    ReadCase{
        "line_of_spaces_then_text_stays_text", Record(1, "A\n \t\nB\n"), {{1, "A| \t|B"}}, readEnd},

    ReadCase{"numbers_not_validated",
             Record(5, "a\n\n") + Record(3, "b\n\n") + Record(3, "c\n\n") + Record(-1, "d\n"),
             {{5, "a"}, {3, "b"}, {3, "c"}, {-1, "d"}},
             readEnd},
    ReadCase{"number_on_timing_line", std::string("7 ") + kTiming + "\nX\n", {{7, "X"}}, readEnd},
    ReadCase{"text_behind_end_time",
             std::string("1\n") + kTiming + " X1:100 X2:600 Y1:20 Y2:50\nHi\n",
             {{1, "Hi"}},
             readEnd},
    ReadCase{"rest_of_timing_line_then_blank_lines",
             std::string("1\n") + kTiming + "0 x\r\n \n\t\n  Hi\n",
             {{1, "Hi"}},
             readEnd},
    ReadCase{
        "rest_of_timing_line_at_end", std::string("1\n") + kTiming + " X1:1", {{1, ""}}, readEnd},
    ReadCase{"leading_blanks_of_first_line_only",
             Record(1, " \t First\n  Second\n"),
             {{1, "First|  Second"}},
             readEnd},
    ReadCase{"record_without_text_before_next_record",
             Record(1, "\n2\n00:00:03,000 --> 00:00:04,000\nHi\n\n"),
             {{1, "", 1}, {2, "Hi", 4}},
             readEnd},
    ReadCase{"without_text_many_blank_lines_crlf",
             Record(1, "\r\n \r\n\t\r\n") + Record(2, "Hi\r\n"),
             {{1, ""}, {2, "Hi"}},
             readEnd},
    ReadCase{"without_text_next_head_spread_out",
             Record(1, "\n  7 \n\n00:00:03,000-->0:0:4,5 x\nHi\n"),
             {{1, "", 1}, {7, "Hi", 4}},
             readEnd},
    ReadCase{"without_text_twice",
             Record(1, "\n") + Record(2, "\n\n") + Record(3, "C\n"),
             {{1, ""}, {2, ""}, {3, "C"}},
             readEnd},
    ReadCase{
        "blank_lines_then_number_alone_is_text", Record(1, "\n2\nHi\n"), {{1, "2|Hi"}}, readEnd},
    ReadCase{"blank_lines_then_timing_cut_before_end_millis",
             Record(1, "\n2\n00:00:03,000 --> 00:00:04,\nHi\n"),
             {{1, "2|00:00:03,000 --> 00:00:04,|Hi"}},
             readEnd},
    ReadCase{"blank_lines_then_timing_at_end_of_input",
             Record(1, "\n2\n00:00:03,000 --> 00:00:04,000"),
             {{1, ""}, {2, ""}},
             readEnd},
    ReadCase{"number_and_timing_right_behind_timing_begin_a_record",
             Record(1, "2\n00:00:03,000 --> 00:00:04,000\nHi\n"),
             {{1, "", 1}, {2, "Hi", 3}},
             readEnd},
    ReadCase{"without_text_head_across_buffer_end",
             std::string(65530, '\n') + Record(1, "\n") + Record(2, "Hi\n"),
             {{1, "", 65531}, {2, "Hi", 65534}},
             readEnd},
    ReadCase{"without_text_blank_lines_inside_next_head",
             Record(1, "\n2" + std::string(100, '\n') + kTiming + "\nHi\n"),
             {{1, ""}, {2, "Hi"}},
             readEnd},
    // The look-ahead goes as far as the reader's 64 KiB buffer.
    ReadCase{"without_text_next_head_longer_than_buffer",
             Record(1, "\n2" + std::string(70000, '\n') + kTiming + "\nHi\n"),
             {{1, "2"}},
             readBadTiming},
    ReadCase{"cr_only_line_ends",
             "1\r" + std::string(kTiming) + "\rA\rB\r\r2\r" + kTiming + "\rC\r\r\n",
             {{1, "A|B", 1}, {2, "C", 6}},
             readEnd,
             9},
    ReadCase{"cr_only_crlf_still_one_line_end",
             "1\r" + std::string(kTiming) + "\r\nA\r\r\n2\r" + kTiming + "\rC",
             {{1, "A"}, {2, "C"}},
             readEnd},
    ReadCase{
        "cr_only_cr_at_end_of_input", "1\r" + std::string(kTiming) + "\rA\r", {{1, "A"}}, readEnd},
    ReadCase{
        "cr_only_first_line_end_behind_text", "Hi\r1\r" + std::string(kTiming), {}, readBadNumber},
    ReadCase{"cr_cr_lf_first_reads_as_today",
             "1\r\r\n" + std::string(kTiming) + "\r\r\nA\rB\r\r\n\r\n",
             {{1, "A\rB\r"}},
             readEnd},
    ReadCase{"lf_first_keeps_later_lone_cr",
             "1\n" + std::string(kTiming) + "\nA\rB\rC\n",
             {{1, "A\rB\rC"}},
             readEnd},
    ReadCase{"cr_before_eof_mark_ends_line",
             "1\r" + std::string(kTiming) + "\rA\r\x1A\nB\n",
             {{1, "A"}},
             readEnd},
    ReadCase{"spaces_line_between_lines",
             Record(1, "Hello\n   \nWorld"),
             {{1, "Hello||World"}},
             readEnd},
    ReadCase{
        "trailing_spaces_go_tabs_stay", Record(1, "Hello  \nHi\t\n"), {{1, "Hello|Hi\t"}}, readEnd},
    ReadCase{"crlf_and_lf_alike",
             "1\r\n" + std::string(kTiming) + "\r\nA\r\nB\n\r\n" + Record(2, "C\r\n"),
             {{1, "A|B"}, {2, "C"}},
             readEnd},
    ReadCase{"lone_cr_kept", Record(1, "A\rB\r\r\n\r\r\n"), {{1, "A\rB\r|\r"}}, readEnd},
    ReadCase{
        "eof_mark_ends_text", Record(1, "Hel\x1Alo\n\n") + Record(2, "X\n"), {{1, "Hel"}}, readEnd},
    ReadCase{"eof_mark_behind_cr", Record(1, "A\r\x1A\nB\n"), {{1, "A\r"}}, readEnd},
    ReadCase{
        "eof_mark_between_records", Record(1, "A\n\n\x1A") + Record(2, "B\n"), {{1, "A"}}, readEnd},
    ReadCase{"last_line_without_line_end", Record(1, "Last  "), {{1, "Last"}}, readEnd},
    ReadCase{"end_right_after_timing", std::string("1\n") + kTiming, {{1, ""}}, readEnd},
    ReadCase{"end_after_timing_and_blank_lines", Record(1, "\n\n \n"), {{1, ""}}, readEnd},
    ReadCase{"byte_order_mark", "\xEF\xBB\xBF" + Record(1, "A\n"), {}, readBadNumber},
    ReadCase{
        "text_where_number_belongs", Record(1, "A\n\n") + "Hello\n", {{1, "A"}}, readBadNumber},
    ReadCase{"lone_sign_at_end", Record(1, "A\n\n-"), {{1, "A"}}, readEnd},
    ReadCase{"sign_then_blank", Record(1, "A\n\n+ 2\n"), {{1, "A"}}, readBadNumber},
    ReadCase{"number_wraps_modulo_2_32",
             Record(1, "A\n\n").replace(0, 1, "4294967297"),
             {{1, "A"}},
             readEnd},
    ReadCase{"long_number_wraps",
             Record(1, "A\n\n").replace(0, 1, "12345678901234567890") +
                 Record(1, "B\n").replace(0, 1, "-12345678901234567890"),
             {{-350287150, "A"}, {350287150, "B"}},
             readEnd},
    ReadCase{"negative_number_below_range",
             Record(1, "A\n").replace(0, 1, "-2147483649"),
             {{2147483647, "A"}},
             readEnd},
    ReadCase{"end_right_after_number", "1", {}, readBadTiming},
    ReadCase{"end_after_number_and_blank_lines", "1\n\n\n", {}, readBadTiming}};

// Every row of kReadingCases, named by testfiles::CaseName().
INSTANTIATE_TEST_SUITE_P(Cases, ReadingTest, ::testing::ValuesIn(kReadingCases),
                         testfiles::CaseName());

using Time = SubtitleTime;

// A timing line with the start and end times it must give, and the reading mode to read it in.
struct TimingCase
{
    const char* szLine;
    Time start;
    Time end;
    ReadingMode eMode = ReadingMode::standard;
};

std::ostream& operator<<(std::ostream& os, const TimingCase& c)
{
    return os << c.szLine;
}

class TimingLineTest : public ::testing::TestWithParam<TimingCase>
{
};

// Each line is wrapped as a whole record, with "1" above it and "Text" below it. Under the
// standard reading, lenient reading must give the same result, so lenient rules never change a
// line the standard reading accepts.
TEST_P(TimingLineTest, ReadsStartAndEnd)
{
    const TimingCase& c = GetParam();
    for (std::size_t nChunk : {std::size_t{1}, std::size_t{1} << 20})
    {
        SCOPED_TRACE("chunk " + std::to_string(nChunk));
        const std::string strInput = std::string("1\n") + c.szLine + "\nText\n";
        const ReadAllResult result = ReadAll(strInput, nChunk, c.eMode);
        if (c.eMode == ReadingMode::standard)
            ExpectSameReading(ReadAll(strInput, nChunk, ReadingMode::lenient), result);
        ASSERT_EQ(result.records.size(), 1u);
        EXPECT_TRUE(result.skips.empty());
        const SubtitleRecord& r = result.records[0];
        EXPECT_EQ(r.timeStart, c.start);
        EXPECT_EQ(r.timeEnd, c.end);
        EXPECT_STREQ(r.szText, "Text");
    }
}

// The standard reading doesn't check field ranges, so 75 minutes stays 75. Milliseconds keep their
// digits as written, so ",5" is 5, not 500. Commas, full stops and blanks all separate the
// milliseconds. Each field can carry its own sign. In the last case, blanks and line feeds between
// the fields of the end time are crossed, and 1, 2, 3 and 4 are read from three lines.
INSTANTIATE_TEST_SUITE_P(
    Lines, TimingLineTest,
    ::testing::Values(TimingCase{"00:00:20,000 --> 00:00:24,400", {0, 0, 20, 0}, {0, 0, 24, 400}},
                      TimingCase{"0:0:1,5 --> 0:0:2,75", {0, 0, 1, 5}, {0, 0, 2, 75}},
                      TimingCase{"00:00:01.000 --> 00:00:02.000", {0, 0, 1, 0}, {0, 0, 2, 0}},
                      TimingCase{"00:00:01,000-->00:00:02,000", {0, 0, 1, 0}, {0, 0, 2, 0}},
                      TimingCase{"00:00:01 000 --> 00:00:02 000", {0, 0, 1, 0}, {0, 0, 2, 0}},
                      TimingCase{"00:00:01, 250 --> 00:00:02,000", {0, 0, 1, 250}, {0, 0, 2, 0}},
                      TimingCase{"00:75:00,000 --> 01:15:05,000", {0, 75, 0, 0}, {1, 15, 5, 0}},
                      TimingCase{"-1:00:00,000 --> 00:00:01,000", {-1, 0, 0, 0}, {0, 0, 1, 0}},
                      TimingCase{
                          "+1:-2:+3,-99 -->\t1:\n2: 3\n\n4", {1, -2, 3, -99}, {1, 2, 3, 4}}));

// A short name that keeps the lenient rows below on one line each.
constexpr ReadingMode kLenient = ReadingMode::lenient;

// Lenient reading accepts arrows such as "->" and an em dash followed by ">". Two fields are read
// as minutes and seconds, and a missing millisecond field is read as 0. Of four or more
// millisecond digits, the first three are kept, so 12345 gives 123. Hours of any length are read
// and wrap like numbers, so 4294967297 gives 1. A leading minus in front of an hour of 0, or in
// front of two fields, is carried onto every later field; "-1:02.5" gives -1 minute, -2 seconds
// and -5 milliseconds.
const TimingCase kTimingLineLenientLinesCases[] = {
    TimingCase{"00:00:01,000 -> 00:00:02,000", {0, 0, 1, 0}, {0, 0, 2, 0}, kLenient},
    TimingCase{"00:00:01,000 \xE2\x80\x94> 00:00:02,000", {0, 0, 1, 0}, {0, 0, 2, 0}, kLenient},
    TimingCase{"00:01,500 --> 00:02,5", {0, 0, 1, 500}, {0, 0, 2, 5}, kLenient},
    TimingCase{"01:05.25 --> 01:06:07:1234", {0, 1, 5, 25}, {1, 6, 7, 123}, kLenient},
    TimingCase{"00:00:01 --> 00:00:02", {0, 0, 1, 0}, {0, 0, 2, 0}, kLenient},
    TimingCase{"0:0:1,12345 --> 0:0:2 X1:3", {0, 0, 1, 123}, {0, 0, 2, 0}, kLenient},
    TimingCase{"100:00:00,000 --> 123:4:5,6", {100, 0, 0, 0}, {123, 4, 5, 6}, kLenient},
    TimingCase{"00:00,000 --> 00:01,000", {0, 0, 0, 0}, {0, 0, 1, 0}, kLenient},
    TimingCase{"-00:00:01,000 --> -1:02.5", {0, 0, -1, 0}, {0, -1, -2, -5}, kLenient},
    // The standard reading reads an hour "-0" as 0; lenient reading keeps its minus.
    TimingCase{"-0:00:04,567 --> 0:00:05,000", {0, 0, -4, -567}, {0, 0, 5, 0}, kLenient},
    TimingCase{"00:00:01,000 --> -0:00:02,500", {0, 0, 1, 0}, {0, 0, -2, -500}, kLenient},
    TimingCase{"4294967297:00:00,000 --> 0:0", {1, 0, 0, 0}, {0, 0, 0, 0}, kLenient},
    // What the standard reading reads stays as it reads it.
    TimingCase{"-1:30:00,000 --> 00:00:01,000", {-1, 30, 0, 0}, {0, 0, 1, 0}, kLenient},
    TimingCase{"00:00:01 000 --> 00:00:02 000", {0, 0, 1, 0}, {0, 0, 2, 0}, kLenient}};

// No name generator is passed, so gtest numbers these rows.
INSTANTIATE_TEST_SUITE_P(LenientLines, TimingLineTest,
                         ::testing::ValuesIn(kTimingLineLenientLinesCases));

// Each parameter is a timing line that the standard reading rejects.
class BadTimingTest : public ::testing::TestWithParam<const char*>
{
};

// Under the standard reading, record 1 is read, then readBadTiming stops the reading with
// last.nNumber at 2, because the number line was read before the timing failed. In lenient
// reading, records plus skips must come to 3, so each of the three subtitles is either read or
// covered by exactly one skip, and reading goes on to record 3.
TEST_P(BadTimingTest, GivesBadTiming)
{
    const ReadAllResult result = ReadAll(Record(1, "A\n\n") + "2\n" + GetParam() + "\nText\n\n");
    EXPECT_EQ(result.records.size(), 1u);
    EXPECT_EQ(result.final, readBadTiming);
    EXPECT_EQ(result.last.nNumber, 2);
    // Lenient reading reads it or skips it, and goes on.
    const ReadAllResult lenient =
        ReadAll(Record(1, "A\n\n") + "2\n" + GetParam() + "\nText\n\n" + Record(3, "B\n"), 1 << 20,
                ReadingMode::lenient);
    EXPECT_EQ(lenient.final, readEnd);
    ASSERT_GE(lenient.records.size(), 2u);
    EXPECT_EQ(lenient.records.back().nNumber, 3);
    EXPECT_EQ(lenient.records.size() + lenient.skips.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BadTimingTest,
    ::testing::Values("100:00:00,000 --> 00:00:01,000", "00:00:01,0000 --> 00:00:02,000",
                      "00 :00:01,000 --> 00:00:02,000", "00:00:01,000 - -> 00:00:02,000",
                      "00:00:01,000 -> 00:00:02,000", "00:00:01,000 -->", "00:00:01,000",
                      "-12:00:00,000 --> 00:00:01,000", "00:00:01,000 --> x"));

// A record whose bytes all stand in one read is taken by a quicker path than one handed out a
// byte at a time; both must read the same. Every byte of a usual head in turn becomes a byte
// next to what belongs there: around the digits, around the separators, and bytes whose high
// bits or carries could pass for a digit.
TEST(UsualHead, NearMissesReadAsByteByByte)
{
    // Each record is separated from the next by an empty line, so changing a byte of strHead can't
    // affect how strFirst is read.
    const std::string strFirst = Record(1, "A\n\n");
    // A head with CRLF line ends, a two-digit number, and all four time fields of both times
    // filled.
    const std::string strHead = "12\r\n01:23:45,678 --> 09:08:07,654\r\n";
    const std::string strRest = "Text\r\n\r\n" + Record(3, "B\n");
    // The baseline, with nothing changed, must read as three records before the near misses are
    // worth comparing.
    ASSERT_EQ(ReadAll(strFirst + strHead + strRest).records.size(), 3u);
    // Each byte of the head in turn is replaced by each candidate. In ASCII, '/' lies just below
    // '0' and ':' just above '9', and ';' lies just above ':'. NUL and 0x1A are also tried; 0x1A
    // ends the text in the standard reading.
    for (std::size_t nAt = 0; nAt < strHead.size(); ++nAt)
        for (const char c : {'/', ':', '0', '9', ';', '?', '+', '-', ' ', '\n', '>', ',', '\0',
                             '\x1A', '\x70', '\xB5', '\xF9', '\xFA', '\xFF'})
        {
            std::string strInput = strFirst + strHead + strRest;
            // The offset skips strFirst, so only the head of the second record is changed.
            strInput[strFirst.size() + nAt] = c;
            SCOPED_TRACE("byte " + std::to_string(nAt) + " set to " +
                         std::to_string(static_cast<unsigned char>(c)));
            // One read holds every byte of the record and takes the quick path; a chunk of 1
            // forces the byte-at-a-time path.
            const ReadAllResult whole = ReadAll(strInput);
            const ReadAllResult byteByByte = ReadAll(strInput, 1);
            ASSERT_EQ(whole.records.size(), byteByByte.records.size());
            for (std::size_t i = 0; i < whole.records.size(); ++i)
            {
                EXPECT_EQ(whole.records[i].nNumber, byteByByte.records[i].nNumber);
                EXPECT_EQ(whole.records[i].timeStart, byteByByte.records[i].timeStart);
                EXPECT_EQ(whole.records[i].timeEnd, byteByByte.records[i].timeEnd);
                EXPECT_STREQ(whole.records[i].szText, byteByByte.records[i].szText);
            }
            EXPECT_EQ(whole.final, byteByByte.final);
            EXPECT_EQ(whole.last.nNumber, byteByByte.last.nNumber);
            EXPECT_EQ(whole.lines, byteByByte.lines);
            EXPECT_EQ(whole.nFinalLine, byteByByte.nFinalLine);
            // Lenient reading must also read the same in one read as it does byte by byte.
            ExpectSameReading(ReadAll(strInput, 1 << 20, ReadingMode::lenient),
                              ReadAll(strInput, 1, ReadingMode::lenient));
        }
}

// Text is taken eight bytes at a time where the buffer allows: every place of the line end
// within those eight, and bytes one bit away from an LF, must read as they do a byte at a time.
TEST(Text, LinesOfEveryLengthAroundAWord)
{
    // Control bytes, bytes one bit away from an LF, and bytes above 0x7F, 17 in all, so a line can
    // end at each place within an eight-byte word and within the next word.
    const std::string strChars = "z\x0B\x08\x0E\x02\x2A\x4A\x8A"
                                 "ab\xCA,\xE9-xyz";
    // Each prefix length in turn moves the CRLF one byte further along. Every prefix must come
    // back unchanged, joined to the second line by "|".
    for (std::size_t nLength = 1; nLength <= strChars.size(); ++nLength)
    {
        const std::string strLine = strChars.substr(0, nLength);
        for (std::size_t nChunk : {std::size_t{1}, std::size_t{1} << 20})
        {
            SCOPED_TRACE("length " + std::to_string(nLength) + ", chunk " + std::to_string(nChunk));
            const ReadAllResult result =
                ReadAll(Record(1, strLine + "\r\nSecond line\r\n\r\n") + Record(2, "B\n"), nChunk);
            ASSERT_EQ(result.records.size(), 2u);
            EXPECT_EQ(std::string(result.records[0].szText), strLine + "|Second line");
        }
    }
}

TEST(BadTiming, KeepsTheFieldsItDidNotReach)
{
    // Minutes fail: the hours are new, everything behind them is the first record's.
    const ReadAllResult result =
        ReadAll("1\n01:02:03,004 --> 05:06:07,008\nA\n\n2\n09:x0:11,012 --> 00:00:00,000\n");
    ASSERT_EQ(result.final, readBadTiming);
    const SubtitleRecord& r = result.last;
    EXPECT_EQ(r.nNumber, 2);
    // Only the start hours, 9, come from record 2. The start minutes, seconds and milliseconds,
    // the whole end time and the text "A" are still those of record 1. This shows the reader
    // writes each field into the same record as it goes, and that a failure doesn't reset the
    // record.
    EXPECT_EQ(r.timeStart, (Time{9, 2, 3, 4}));
    EXPECT_EQ(r.timeEnd, (Time{5, 6, 7, 8}));
    EXPECT_STREQ(r.szText, "A");
}

// The line "x" fails as a number before any field is written, so last still holds record 41 with
// its text.
TEST(BadNumber, KeepsThePreviousRecord)
{
    const ReadAllResult result = ReadAll(Record(41, "A\n\n") + "x\n");
    ASSERT_EQ(result.final, readBadNumber);
    EXPECT_EQ(result.last.nNumber, 41);
    EXPECT_STREQ(result.last.szText, "A");
}

// Each line read, with its LF and a zero byte behind it, must fit the 1024 bytes behind what
// is already collected; the line counts as read, before its trailing spaces go.
struct LimitCase
{
    const char* szName;
    std::string strBody;
    ReadResult result;
    std::size_t nTextLength;
};

std::ostream& operator<<(std::ostream& os, const LimitCase& c)
{
    return os << c.szName;
}

class TextLimitTest : public ::testing::TestWithParam<LimitCase>
{
};

// For readOk, only the length of the text is checked. For readTextTooLong, no record is kept, and
// last.nNumber is 3 because the number and timing were read before the text failed.
TEST_P(TextLimitTest, FitsOrIsTooLong)
{
    const LimitCase& c = GetParam();
    for (std::size_t nChunk : {std::size_t{1}, std::size_t{1} << 20})
    {
        SCOPED_TRACE("chunk " + std::to_string(nChunk));
        const ReadAllResult result = ReadAll(Record(3, c.strBody), nChunk);
        if (c.result == readOk)
        {
            ASSERT_EQ(result.records.size(), 1u);
            EXPECT_EQ(std::string(result.records[0].szText).size(), c.nTextLength);
        }
        else
        {
            EXPECT_TRUE(result.records.empty());
            EXPECT_EQ(result.final, c.result);
            EXPECT_EQ(result.last.nNumber, 3);
        }
    }
}

// Filler text of nCount 'x' bytes, to size the lines against the limit.
std::string Chars(std::size_t nCount)
{
    return std::string(nCount, 'x');
}

// A worked example: 1021 'x' take 1021 + LF + zero byte = 1023 bytes. The empty line then needs LF
// + zero byte, 2 bytes, on top of the 1022 already collected, giving 1024, which fits. With 1022
// 'x' the empty line would need 1025, which is too long. With "  " after 1021 'x', the line needs
// 1023 + 1 + 1 = 1025 before the trailing spaces are removed, so it is too long as well.
INSTANTIATE_TEST_SUITE_P(
    Lines, TextLimitTest,
    ::testing::Values(
        LimitCase{"ended_by_empty_line_fits", Chars(1021) + "\n\n", readOk, 1021},
        LimitCase{"ended_by_empty_line_too_long", Chars(1022) + "\n\n", readTextTooLong, 0},
        LimitCase{"crlf_counts_once", Chars(1021) + "\r\n\r\n", readOk, 1021},
        LimitCase{"line_feed_then_end_fits", Chars(1022) + "\n", readOk, 1022},
        LimitCase{"line_feed_then_end_too_long", Chars(1023) + "\n", readTextTooLong, 0},
        LimitCase{"no_line_end_fits", Chars(1023), readOk, 1023},
        LimitCase{"no_line_end_too_long", Chars(1024), readTextTooLong, 0},
        LimitCase{"two_lines_fit", Chars(510) + "\n" + Chars(510) + "\n\n", readOk, 1021},
        LimitCase{"two_lines_too_long", Chars(511) + "\n" + Chars(511) + "\n\n", readTextTooLong,
                  0},
        LimitCase{"trailing_spaces_count", Chars(1021) + "  \n\n", readTextTooLong, 0},
        LimitCase{"far_too_long", Chars(100000) + "\n\n", readTextTooLong, 0}),
    testfiles::CaseName());

// Whole files as other programs write them: lines ended by a CR alone, and a ripper's position
// coordinates behind the end time (no text of their own, not even for a record without text).
struct FileCase
{
    // A fixture file under the "convert" test data, and the records expected from it in order.
    const char* szName;
    const char* szFile;
    std::vector<Expected> records;
};

std::ostream& operator<<(std::ostream& os, const FileCase& c)
{
    return os << c.szName;
}

class FileTest : public ::testing::TestWithParam<FileCase>
{
};

// Each expected record must read as readOk, and the next read must give readEnd, so a file with
// extra records fails too. The reader opens these files by path rather than through a memory
// source.
TEST_P(FileTest, ReadsEveryRecord)
{
    const FileCase& c = GetParam();
    CSubRipReader reader;
    ASSERT_TRUE(reader.Open(testfiles::Fixture("convert", c.szFile).string()));
    SubtitleRecord record;
    for (const Expected& expected : c.records)
    {
        ASSERT_EQ(reader.ReadRecord(record), readOk);
        EXPECT_EQ(record.nNumber, expected.nNumber);
        EXPECT_EQ(std::string(record.szText), expected.strText);
    }
    EXPECT_EQ(reader.ReadRecord(record), readEnd);
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileTest,
    ::testing::Values(
        FileCase{
            "cr_only", "cr_only_line_ends.srt", {{1, "First line|Second line"}, {2, "Last one"}}},
        FileCase{"coordinates", "coordinates.srt", {{1, "On screen"}, {2, ""}, {3, "Last"}}}),
    testfiles::CaseName());

// Open must fail for a file that doesn't exist, for a folder, and for a null source. The same
// reader must still open a real file after those failures and read its first record.
TEST(Reader, OpenFailsForMissingFileAndFolder)
{
    CSubRipReader reader;
    EXPECT_FALSE(reader.Open(std::string(QUORVANE_TEST_DATA) + "/convert/no-such-file.srt"));
    EXPECT_FALSE(reader.Open(std::string(QUORVANE_TEST_DATA) + "/convert"));
    EXPECT_FALSE(reader.Open(std::unique_ptr<CByteSource>()));
    ASSERT_TRUE(reader.Open(std::string(QUORVANE_TEST_DATA) + "/convert/two_records.srt"));
    SubtitleRecord record;
    EXPECT_EQ(reader.ReadRecord(record), readOk);
    EXPECT_STREQ(record.szText, "Hello|world");
    reader.Close();
}
} // namespace
