/*
 * Tests the command-line helpers against fixed data, with no disk access. The helpers covered
 * convert text between UTF-16 and UTF-8, tell whether the last path component holds a wildcard,
 * match names case-insensitively per character, and expand a pattern against a given list of
 * names. Each case table runs as one parameterised test per row.
 */
#include "WindowsCommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
TEST(WindowsCommandLineTest, TextBetweenUtf16AndUtf8)
{
    EXPECT_EQ(Utf8FromUtf16(L"Wied\u017Amin.srt"), "Wied\xC5\xBAmin.srt");
    EXPECT_EQ(Utf8FromUtf16(L"\u65E5\u672C\u8A9E.srt"), "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.srt");
    // A code point above U+FFFF is a surrogate pair in UTF-16 and comes out as four UTF-8 bytes.
    EXPECT_EQ(Utf8FromUtf16(L"\U0001F600"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf16FromUtf8("\xF0\x9F\x98\x80 \xC5\xBA"), L"\U0001F600 \u017A");
    EXPECT_EQ(Utf8FromUtf16(L""), "");
}

struct WildcardCase
{
    const char* szPath;
    bool bWildcard;
};

class HasWildcardTest : public ::testing::TestWithParam<WildcardCase>
{
};

TEST_P(HasWildcardTest, OnlyInTheLastComponent)
{
    EXPECT_EQ(HasWildcard(GetParam().szPath), GetParam().bWildcard) << GetParam().szPath;
}

// A '*' or '?' counts only after the last '\', '/' or drive colon, so "sub*\a.srt" has no
// wildcard.
const WildcardCase kWildcardCases[] = {
    {"*.srt", true},        {"a?.srt", true},      {"C:\\subs\\*.srt", true},
    {"subs/*.srt", true},   {"C:*.srt", true},     {"a.srt", false},
    {"sub*\\a.srt", false}, {"sub?/a.srt", false}, {"", false},
};

INSTANTIATE_TEST_SUITE_P(Paths, HasWildcardTest, ::testing::ValuesIn(kWildcardCases));

struct MatchCase
{
    const char* szPattern;
    const char* szName;
    bool bMatches;
};

class MatchesWildcardTest : public ::testing::TestWithParam<MatchCase>
{
};

TEST_P(MatchesWildcardTest, AsWindowsMatchesNames)
{
    const MatchCase& c = GetParam();
    EXPECT_EQ(MatchesWildcard(c.szPattern, c.szName), c.bMatches)
        << c.szPattern << " against " << c.szName;
}

const MatchCase kMatchCases[] = {
    {"*.srt", "Film.SRT", true},
    {"*.srt", "film.srtx", false},
    {"*.srt", ".srt", true},
    {"?.srt", "a.srt", true},
    {"?.srt", "ab.srt", false},
    {"?.srt", ".srt", false},
    {"a*b*c", "aXbYc", true},
    {"a*b*c", "abcbc", true},
    {"a*b*c", "aXbY", false},
    {"*", "anything", true},
    {"**.srt", "a.srt", true},
    // Letters beyond ASCII match in either case too.
    {"\xC5\xBB\xC3\x93\xC5\x81W*.srt", "\xC5\xBC\xC3\xB3\xC5\x82w 1.srt", true},
    {"\xE6\x97\xA5\xE6\x9C\xAC*.srt", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.srt", true},
    // A character outside the basic plane is one character, two UTF-16 units.
    {"?.srt", "\xF0\x9F\x98\x80.srt", true},
    {"a.srt", "b.srt", false},
};

INSTANTIATE_TEST_SUITE_P(Names, MatchesWildcardTest, ::testing::ValuesIn(kMatchCases));

TEST(WindowsCommandLineTest, ExpansionSortedByUtf8Bytes)
{
    const std::vector<std::string> names = {"b.srt", "A.SRT",        "a.txt", ".",
                                            "..",    "\xC3\x84.srt", "c.srt"};
    const std::vector<std::string> expected = {"subs\\A.SRT", "subs\\b.srt", "subs\\c.srt",
                                               "subs\\\xC3\x84.srt"};
    // The folder prefix is kept on each result, "." and ".." are dropped, and 'Ä' (0xC3 lead byte)
    // sorts after the ASCII letters.
    EXPECT_EQ(ExpandWildcard("subs\\*.srt", names), expected);
    EXPECT_EQ(ExpandWildcard("*.SRT", {"x.srt"}), std::vector<std::string>{"x.srt"});
    EXPECT_TRUE(ExpandWildcard("subs\\*.ass", names).empty());
    // "*" would match "." and "..", yet neither is ever returned.
    EXPECT_TRUE(ExpandWildcard("*", {".", ".."}).empty());
}
} // namespace
