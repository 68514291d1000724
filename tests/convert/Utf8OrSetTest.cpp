#include "Utf8OrSet.h"
#include "FaultInjectingHost.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <string_view>

namespace
{
struct Utf8CheckCase
{
    const char* szName;
    std::string strBytes;
    bool bValid;
};

std::ostream& operator<<(std::ostream& os, const Utf8CheckCase& c)
{
    return os << c.szName;
}

class Utf8CheckTest : public ::testing::TestWithParam<Utf8CheckCase>
{
};

// Whole, cut in two at every byte, and a byte at a time: a character cut by a piece's end is
// judged with the piece that completes it.
TEST_P(Utf8CheckTest, JudgesEveryCutAlike)
{
    const Utf8CheckCase& c = GetParam();
    for (std::size_t nCut = 0; nCut <= c.strBytes.size(); ++nCut)
    {
        SCOPED_TRACE("cut after " + std::to_string(nCut));
        CUtf8Check check;
        check.Add(c.strBytes.data(), nCut);
        check.Add(c.strBytes.data() + nCut, c.strBytes.size() - nCut);
        EXPECT_EQ(check.Valid(), c.bValid);
    }
    CUtf8Check byBytes;
    for (const char& cByte : c.strBytes)
        byBytes.Add(&cByte, 1);
    EXPECT_EQ(byBytes.Valid(), c.bValid);
}

const Utf8CheckCase kUtf8CheckCases[] = {
    {"empty", "", true},
    {"ascii", "1\r\n00:00:01,000 --> 00:00:02,000\r\nA\r\n", true},
    {"two_bytes", "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87", true},
    {"three_bytes", "\xE2\x82\xAC 5", true},
    {"four_bytes", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80", true},
    {"highest", "\xF4\x8F\xBF\xBF", true},
    {"two_bytes_cut_at_end", "ab\xC4", false},
    {"four_bytes_cut_at_end", "ab\xF0\x9F\x98", false},
    {"lone_continuation", "a\x85", false},
    {"windows_1250", "Za\xBF\xF3\xB3\xE6", false},
    {"overlong", "\xC0\xAF", false},
    {"overlong_three", "\xE0\x9F\xBF", false},
    {"surrogate", "\xED\xA0\x80", false},
    {"above_highest", "\xF4\x90\x80\x80", false},
    {"lead_then_ascii", "\xE2(\xA1", false},
    {"fault_then_valid", "\xFF\xC4\x85", false},
    {"fault_after_ascii_words", std::string(1000, 'a') + "\xC4\x85\x85", false},
};

INSTANTIATE_TEST_SUITE_P(Bytes, Utf8CheckTest, ::testing::ValuesIn(kUtf8CheckCases),
                         testfiles::CaseName());

/// Everything the source gives, to its end.
std::string ReadAll(CByteSource& source)
{
    std::string strOut;
    std::string strBuffer(std::size_t{64} * 1024, '\0');
    while (const std::size_t nCount = source.Read(strBuffer.data(), strBuffer.size()))
        strOut.append(strBuffer, 0, nCount);
    return strOut;
}

struct CheckedSourceCase
{
    const char* szName;
    std::string strBytes;
    bool bValidInFile;   // read twice: all of it decides
    bool bValidInStream; // held: at most kUtf8CheckHeld bytes decide
};

std::ostream& operator<<(std::ostream& os, const CheckedSourceCase& c)
{
    return os << c.szName;
}

class CheckedSourceTest : public ::testing::TestWithParam<CheckedSourceCase>
{
};

// A file (in memory, rewinding) and a stream of the same bytes, handed out in pieces that end
// anywhere in a read: either way every byte is given again from the first.
TEST_P(CheckedSourceTest, GivesEveryByteAgain)
{
    const CheckedSourceCase& c = GetParam();
    for (const std::size_t nPiece : {std::size_t{1021}, std::size_t{64} * 1024 + 1})
    {
        SCOPED_TRACE("pieces of " + std::to_string(nPiece));
        testsupport::CFaultInjectingHost files(c.strBytes, {}, nPiece);
        CheckedSource file = CheckForUtf8(files.OpenSource("film.srt").pStream);
        EXPECT_EQ(file.bValidUtf8, c.bValidInFile);
        EXPECT_TRUE(ReadAll(*file.pSource) == c.strBytes);

        CheckedSource stream = CheckForUtf8(std::make_unique<CMemorySource>(c.strBytes, nPiece));
        EXPECT_EQ(stream.bValidUtf8, c.bValidInStream);
        EXPECT_TRUE(ReadAll(*stream.pSource) == c.strBytes);
    }
}

std::string AsciiThen(std::size_t nAscii, std::string_view svTail)
{
    return std::string(nAscii, 'a') + std::string(svTail);
}

const CheckedSourceCase kCheckedSourceCases[] = {
    {"valid", AsciiThen(100000, "\xC4\x85"), true, true},
    {"fault_after_a_megabyte", AsciiThen(std::size_t{1} << 20, "\xB9"), false, false},
    {"cut_at_the_end", AsciiThen(100000, "\xC4"), false, false},
    // A stream's fault beyond what it holds is met by its reader, reading it as UTF-8.
    {"fault_beyond_the_held_bytes", AsciiThen(kUtf8CheckHeld + 1, "\xB9"), false, true},
    {"character_cut_by_the_held_bytes", AsciiThen(kUtf8CheckHeld - 1, "\xC4\x85"), true, true},
};

INSTANTIATE_TEST_SUITE_P(Sources, CheckedSourceTest, ::testing::ValuesIn(kCheckedSourceCases),
                         testfiles::CaseName());

// A read that fails in the check fails again at the same byte when the file is read again, as
// a bad sector does; the bytes before it decide.
TEST(CheckedSource, ReadFailureComesAgain)
{
    const std::string strBytes = AsciiThen(200000, "\xB9");
    testsupport::CFaultInjectingHost files(strBytes, {.nReadable = 100000});
    CheckedSource checked = CheckForUtf8(files.OpenSource("film.srt").pStream);
    EXPECT_TRUE(checked.bValidUtf8);
    EXPECT_EQ(ReadAll(*checked.pSource), strBytes.substr(0, 100000));
    EXPECT_TRUE(checked.pSource->Failed());
    EXPECT_EQ(checked.pSource->Error(), EIO);
}
} // namespace
