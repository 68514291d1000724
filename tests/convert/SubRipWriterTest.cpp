/*
 * Tests the conversion of MicroDVD subtitle text into SubRip lines, and the SubRip writer that
 * numbers, times and emits records through a byte sink. Text cases pair an input with its exact
 * expected output and run through one parameterized test. Writer cases feed records in order,
 * close the writer, then compare the collected string and the count of left-out records. Two
 * further tests use a sink that fails every write, and a record larger than the writer's buffer.
 */
#include "SubRipWriter.h"
#include "MicroDvdText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace
{
// One text case: the MicroDVD input and the exact SubRip text expected, with each kept line ending
// in "\n".
struct TextCase
{
    std::string_view microDvd;
    std::string_view subRipLines;
};

class MicroDvdTextTest : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(MicroDvdTextTest, GivesSubRipLines)
{
    const TextCase& c = GetParam();
    SCOPED_TRACE(std::string(c.microDvd));
    EXPECT_EQ(SubRipLinesFromMicroDvd(c.microDvd), c.subRipLines);
}

// A '|' splits lines, and lines that are empty or hold only whitespace are dropped, so "a|
// \t|\r\v\f|b" gives "a\nb\n". All other bytes, markup and high bytes included, pass through
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Lines, MicroDvdTextTest,
    ::testing::Values(TextCase{"Hello|world", "Hello\nworld\n"}, TextCase{"", ""},
                      TextCase{"||a||", "a\n"}, TextCase{"a| \t|\r\v\f|b", "a\nb\n"},
                      TextCase{"a\rb| x ", "a\rb\n x \n"},
                      TextCase{"<b>x</b> & \x80\xff", "<b>x</b> & \x80\xff\n"}));

// Lowercase y styles only its own line, while uppercase Y also styles every line after it. Tags
// always nest i, b, u whatever order they are written in, and a code anywhere in a line wraps the
// whole line. Colors written $BBGGRR become #RRGGBB with letter case kept, so "$112233" gives
// "#332211". A code with an unknown style letter, or a color that is not six hex digits, adds
// nothing, and lines left empty once their codes are removed are dropped.
const TextCase kMicroDvdTextCodesCases[] = {
    TextCase{"{y:i}Hello|world", "<i>Hello</i>\nworld\n"},
    TextCase{"{Y:i}Hello|world", "<i>Hello</i>\n<i>world</i>\n"},
    TextCase{"one|{Y:b}two|three", "one\n<b>two</b>\n<b>three</b>\n"},
    TextCase{"{y:i,b}x", "<i><b>x</b></i>\n"}, TextCase{"{y:u}{y:b}x", "<b><u>x</u></b>\n"},
    TextCase{"{Y:i}a|{y:u}b", "<i>a</i>\n<i><u>b</u></i>\n"},
    TextCase{"{y:I,B,U}x", "<i><b><u>x</u></b></i>\n"},
    // Style letters run together, as real files write them.
    TextCase{"{y:ui}x", "<i><u>x</u></i>\n"},
    TextCase{"{Y:ubi}a|b", "<i><b><u>a</u></b></i>\n<i><b><u>b</u></b></i>\n"},
    TextCase{"{y:bI,u}x", "<i><b><u>x</u></b></i>\n"}, TextCase{"{y:is}x|{y:bold}y", "x\ny\n"},
    TextCase{"{c:$0000FF}red", "<font color=\"#FF0000\">red</font>\n"},
    TextCase{"{C:$112233}a|{c:$aabbcc}b",
             "<font color=\"#332211\">a</font>\n<font color=\"#ccbbaa\">b</font>\n"},
    TextCase{"{c:$0000FF}{y:i}x", "<font color=\"#FF0000\"><i>x</i></font>\n"},
    TextCase{"a {y:i}b", "<i>a b</i>\n"}, TextCase{"{f:Arial}{s:20}{P:1}{H:x}text", "text\n"},
    TextCase{"{c:red}x|{c:$12345}y|{c:$12345G}z", "x\ny\nz\n"}, TextCase{"{y:s}x|{y:}y", "x\ny\n"},
    TextCase{"{y:i}|b", "b\n"}, TextCase{"{y:i}   |b", "b\n"}, TextCase{"{Y:i}", ""},
    TextCase{"{y:i}}x", "<i>}x</i>\n"}};

INSTANTIATE_TEST_SUITE_P(Codes, MicroDvdTextTest, ::testing::ValuesIn(kMicroDvdTextCodesCases));

// Braces that begin no code are text.
INSTANTIATE_TEST_SUITE_P(NoCodes, MicroDvdTextTest,
                         ::testing::Values(TextCase{"{not code}|{1:x}|{y:i|{y|{", "{not code}\n"
                                                                                  "{1:x}\n"
                                                                                  "{y:i\n"
                                                                                  "{y\n"
                                                                                  "{\n"},
                                           TextCase{"{{y:i}x", "<i>{x</i>\n"},
                                           TextCase{"{:y}x{}", "{:y}x{}\n"}));

struct Record
{
    std::int64_t nStart;
    std::int64_t nEnd;
    std::string_view lines;
};

// bMark asks for the UTF-8 byte order mark before any record; nLeftOut is the expected count of
// records the writer dropped.
struct WriterCase
{
    const char* szName;
    bool bMark;
    std::vector<Record> records;
    std::string_view expected;
    std::int64_t nLeftOut;
};

// Printing the case name makes a failing parameter identify itself by name.
std::ostream& operator<<(std::ostream& os, const WriterCase& c)
{
    return os << c.szName;
}

class SubRipWriterTest : public ::testing::TestWithParam<WriterCase>
{
};

TEST_P(SubRipWriterTest, WritesRecords)
{
    const WriterCase& c = GetParam();
    std::string strOutput;
    CSubRipWriter writer(std::make_unique<CStringSink>(strOutput), {c.bMark});
    for (const Record& record : c.records)
        EXPECT_EQ(writer.WriteRecord(record.nStart, record.nEnd, record.lines), record.nEnd >= 0);
    EXPECT_TRUE(writer.Close());
    EXPECT_EQ(strOutput, c.expected);
    EXPECT_EQ(writer.LeftOut(), c.nLeftOut);
}

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// Times are milliseconds shown as h:mm:ss,mmm, so 3723004 is 1 h, 2 min, 3 s and 4 ms, giving
// 01:02:03,004. Records whose end is below zero are dropped and counted without using up a number,
// and a negative start becomes zero. Hours grow past two digits rather than wrap. Each "\n" in the
// text becomes "\r\n", a final line break is added if missing, and empty text becomes a single
// space.
INSTANTIATE_TEST_SUITE_P(
    Records, SubRipWriterTest,
    ::testing::Values(
        WriterCase{"none", false, {}, "", 0}, WriterCase{"mark alone", true, {}, "\xEF\xBB\xBF", 0},
        WriterCase{"two",
                   true,
                   {{1000, 2500, "Hello\nworld\n"}, {3723004, 3725000, "<i>x</i>"}},
                   "\xEF\xBB\xBF"
                   "1\r\n00:00:01,000 --> 00:00:02,500\r\nHello\r\nworld\r\n\r\n"
                   "2\r\n01:02:03,004 --> 01:02:05,000\r\n<i>x</i>\r\n\r\n",
                   0},
        WriterCase{"no text: a space",
                   false,
                   {{0, 40, ""}},
                   "1\r\n00:00:00,000 --> 00:00:00,040\r\n \r\n\r\n",
                   0},
        WriterCase{"lines as they are",
                   false,
                   {{0, 1, "a|b\rc\n"}},
                   "1\r\n00:00:00,000 --> 00:00:00,001\r\na|b\rc\r\n\r\n",
                   0},
        WriterCase{"below zero",
                   false,
                   {{-5000, -1, "gone"}, {-1, 0, "a"}, {-3000, -2000, "gone"}, {-20, 999, "b"}},
                   "1\r\n00:00:00,000 --> 00:00:00,000\r\na\r\n\r\n"
                   "2\r\n00:00:00,000 --> 00:00:00,999\r\nb\r\n\r\n",
                   2},
        WriterCase{"hours beyond two digits",
                   false,
                   {{359999999, 360000000, "a"}, {kMax, kMax, "b"}},
                   "1\r\n99:59:59,999 --> 100:00:00,000\r\na\r\n\r\n"
                   "2\r\n2562047788015:12:55,807 --> 2562047788015:12:55,807\r\nb\r\n\r\n",
                   0}));

/// Fails every write, counting them.
class CFailingSink : public CByteSink
{
public:
    // Holds a reference to the caller's counter, so the counter must outlive the sink.
    explicit CFailingSink(int& nWrites) : m_nWrites(nWrites) {}
    bool Write(const char* /*pData*/, std::size_t /*nSize*/) override
    {
        ++m_nWrites;
        return false;
    }
    bool Close() override { return true; }
    int Error() const override { return ENOSPC; }

private:
    int& m_nWrites;
};

// 200 records of 1000 bytes exceed one buffer, yet only one write reaches the sink. After that
// failure the writer writes no more, Ok and Close report failure, and Error passes on the sink's
// ENOSPC.
TEST(SubRipWriterFailure, StopsAtTheFirstFailedWrite)
{
    int nWrites = 0;
    CSubRipWriter writer(std::make_unique<CFailingSink>(nWrites));
    const std::string strLine(1000, 'x');
    for (int i = 0; i < 200; ++i) // more than one buffer
        writer.WriteRecord(0, 1, strLine);
    EXPECT_FALSE(writer.Ok());
    EXPECT_FALSE(writer.Close());
    EXPECT_EQ(nWrites, 1); // none after the failed one
    EXPECT_EQ(writer.Error(), ENOSPC);
}

// A single 70000-byte record, larger than the buffer, must still arrive whole and ahead of the
// record that follows it.
TEST(SubRipWriterFailure, LargeOutputsArriveWhole)
{
    std::string strOutput;
    CSubRipWriter writer(std::make_unique<CStringSink>(strOutput));
    const std::string strLine(70000, 'x'); // more than a buffer in one record
    writer.WriteRecord(0, 1, strLine);
    writer.WriteRecord(0, 1, "y");
    EXPECT_TRUE(writer.Close());
    EXPECT_EQ(strOutput, "1\r\n00:00:00,000 --> 00:00:00,001\r\n" + strLine +
                             "\r\n\r\n2\r\n00:00:00,000 --> 00:00:00,001\r\ny\r\n\r\n");
}
} // namespace
