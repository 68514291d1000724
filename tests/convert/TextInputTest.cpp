/*
 * Reads CTextInput over in-memory sources and checks what it gives. Each parameterized case reads
 * characters up to kEnd and compares the bytes with the stop line, or with the line of a 0x1A
 * mark. Each case runs once with one-byte pieces and once whole, so the result must not depend on
 * where a read ends. The last test checks look-ahead: BackToAnchor returns to the anchored line,
 * and reading past the anchor is capped by the buffer until EndLookAhead.
 */
#include "TextInput.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace
{
// One source together with exactly what reading it must give.
struct InputCase
{
    std::string_view svSource;
    std::string_view svRead; // the bytes as the input gives them
    std::int64_t nStopLine;  // the line where reading stopped at the end
};

class TextInputTest : public ::testing::TestWithParam<InputCase>
{
};

TEST_P(TextInputTest, GivesLinesAsReadersTakeThem)
{
    const InputCase& c = GetParam();
    // One byte a read puts a CR at the end of every read.
    for (const std::size_t nPiece : std::array<std::size_t, 2>{1, std::string_view::npos})
    {
        CTextInput input(std::make_unique<CMemorySource>(c.svSource, nPiece));
        std::string strRead;
        for (int ch = input.Get(); ch != CTextInput::kEnd; ch = input.Get())
            strRead.push_back(static_cast<char>(ch));
        EXPECT_EQ(strRead, c.svRead);
        EXPECT_EQ(input.StopLine(), c.nStopLine);
        EXPECT_FALSE(input.Failed());
    }
}

INSTANTIATE_TEST_SUITE_P(LineEnds, TextInputTest,
                         ::testing::ValuesIn(std::array<InputCase, 9>{{
                             {"a\nb", "a\nb", 2},
                             {"a\r\nb\r\n", "a\r\nb\r\n", 2},
                             {"a\rb\r", "a\nb\n", 2},
                             {"a\rb\r\nc\r\r", "a\nb\r\nc\n\n", 4},
                             {"a\nb\rc\r", "a\nb\rc\r", 2},
                             {"a\r\rb", "a\r\rb", 1},
                             {"\r", "\n", 1},
                             {"a\x1A"
                              "b\nc",
                              "a", 1},
                             {"", "", 1},
                         }}));

// A 0x1A ends the input, and is told when more than blank lines and further marks follow it;
// or every one is dropped.
struct EndMarkCase
{
    const char* szName;
    std::string strSource;
    EndMark eEndMark;
    std::string_view svRead;
    std::optional<std::int64_t> nMarkLine;
};

std::ostream& operator<<(std::ostream& os, const EndMarkCase& c)
{
    return os << c.szName;
}

class EndMarkTest : public ::testing::TestWithParam<EndMarkCase>
{
};

TEST_P(EndMarkTest, EndsOrIsDropped)
{
    const EndMarkCase& c = GetParam();
    for (const std::size_t nPiece : std::array<std::size_t, 2>{1, std::string_view::npos})
    {
        CTextInput input(std::make_unique<CMemorySource>(c.strSource, nPiece), c.eEndMark);
        std::string strRead;
        for (int ch = input.Get(); ch != CTextInput::kEnd; ch = input.Get())
            strRead.push_back(static_cast<char>(ch));
        EXPECT_EQ(strRead, c.svRead);
        EXPECT_EQ(input.EndMarkLine(), c.nMarkLine);
    }
}

// With EndMark::dropped, every 0x1A is removed and reading goes on: "a\x1Ab\n\x1A\x1Ac\x1A" reads
// "ab\nc".
const EndMarkCase kEndMarkCases[] = {
    {"text_behind",
     "a\x1A"
     "b\nc",
     EndMark::endsInput, "a", 1},
    {"blank_lines_and_marks_behind", "a\n\x1A\r\n \x1A\t\n\x1A", EndMark::endsInput, "a\n",
     std::nullopt},
    {"mark_last", "a\nb\n\x1A", EndMark::endsInput, "a\nb\n", std::nullopt},
    // The rest is read on past the buffer, and not kept.
    {"text_far_behind", "a\n\x1A" + std::string(200000, '\n') + "x", EndMark::endsInput, "a\n", 2},
    {"dropped",
     "a\x1A"
     "b\n\x1A\x1A"
     "c\x1A",
     EndMark::dropped, "ab\nc", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Cases, EndMarkTest, ::testing::ValuesIn(kEndMarkCases),
                         testfiles::CaseName());

TEST(TextInput, GoesBackAsFarAsTheBufferReaches)
{
    const std::string strSource = "x\n" + std::string(70000, '\n');
    CTextInput input(std::make_unique<CMemorySource>(strSource));
    input.Get();
    input.BeginLookAhead();
    for (int n = 0; n < 1000; ++n)
        input.Get();
    EXPECT_EQ(input.Line(), 1001);
    input.BackToAnchor();
    EXPECT_EQ(input.Line(), 1);
    EXPECT_EQ(input.Peek(), '\n');
    std::int64_t nTaken = 0;
    while (input.Get() != CTextInput::kEnd)
        ++nTaken;
    EXPECT_TRUE(input.LookAheadFull());
    // Reading from the anchor stops at kEnd once the 64 KiB look-ahead buffer is full, here after
    // 65536 characters.
    EXPECT_EQ(nTaken, 64 * 1024);
    input.EndLookAhead();
    while (input.Get() != CTextInput::kEnd)
        ++nTaken;
    // Once EndLookAhead is called, the rest follows: 70001 characters in all after 'x'.
    EXPECT_EQ(nTaken, 70001);
}
} // namespace
