/*
 * Tests the helpers that read and rewrite INI settings held as a string, with no file involved.
 * ParseLeadingInt32 reads an optional sign and leading decimal digits and clamps the result to the
 * 32-bit range. ReadIniString finds a key in a named section regardless of case, trims blanks,
 * removes one matching pair of quotes and caps the result at 259 bytes. ReadIniInt reads a value
 * the same way and then parses it. WithIniString and WithIniStrings return a new text with keys
 * set, changing only those keys' lines and keeping the text's own line ends. The round-trip test
 * ties writer and reader together: whatever the writer quotes, the reader must give back
 * unchanged.
 */
#include "IniText.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace
{

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// Parsing stops at the first non-digit, so "12abc" and "12 34" give 12 and "0x1F" gives 0. A sign
// with no digit after it, or two signs, gives 0. Values past the range clamp: "2147483648" gives
// kMax, and thousands of digits still never overflow.
TEST(ParseLeadingInt32Test, ReadsLeadingSignedDigitsAndClamps)
{
    const struct
    {
        std::string strValue;
        std::int32_t nExpected;
    } cases[] = {
        {"-50", -50},
        {"-12", -12},
        {"+7", 7},
        {"007", 7},
        {"12abc", 12},
        {"12 34", 12},
        {"0x1F", 0},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"+-3", 0},
        {"2147483647", kMax},
        {"2147483648", kMax},
        {"-2147483648", kMin},
        {"-2147483649", kMin},
        {"99999999999999999999", kMax},
        {std::string(5000, '9'), kMax},
        {"-" + std::string(5000, '9'), kMin},
        {"000000000000000000000000000000042", 42},
    };
    for (const auto& c : cases)
    {
        // Only the first 40 characters go into the trace, which keeps the messages for the
        // 5000-digit cases short.
        SCOPED_TRACE(c.strValue.substr(0, 40));
        EXPECT_EQ(ParseLeadingInt32(c.strValue), c.nExpected);
    }
}

// Section and key names match regardless of case and after blanks are trimmed. One matching pair
// of quotes is removed, which keeps blanks inside it, while mismatched or lone quotes stay. An
// empty value counts as present and wins over the default. Only the first matching key in the
// first section of that name counts. Lines starting with ';' or '#' are not keys, and a UTF-8
// byte-order mark before the first section is skipped.
TEST(ReadIniStringTest, ReadsHandEditedText)
{
    const struct
    {
        const char* pszName;
        std::string strIni;
        std::string strExpected;
    } cases[] = {
        {"plain", "[Settings]\nSource=a.srt\n", "a.srt"},
        {"names in another case", "[sETTINGS]\nsource=a.srt\n", "a.srt"},
        {"blanks around names and value", " [ Settings ] \n\t Source \t=  a b.srt \t\n", "a b.srt"},
        {"double quotes", "[Settings]\nSource=\" a.srt \"\n", " a.srt "},
        {"single quotes", "[Settings]\nSource='a.srt'\n", "a.srt"},
        {"only one pair of quotes", "[Settings]\nSource=\"\"a\"\"\n", "\"a\""},
        {"unmatched quotes kept", "[Settings]\nSource=\"a.srt'\n", "\"a.srt'"},
        {"a lone quote kept", "[Settings]\nSource=\"\n", "\""},
        {"empty value is not the default", "[Settings]\nSource=\n", ""},
        {"empty quoted value", "[Settings]\nSource=''\n", ""},
        {"equals sign inside the value", "[Settings]\nSource=a=b\n", "a=b"},
        {"CR LF line ends", "[Settings]\r\nSource=a.srt\r\nOutput=b\r\n", "a.srt"},
        {"no line end at the end", "[Settings]\nSource=a.srt", "a.srt"},
        {"first of two equal keys", "[Settings]\nSource=first\nSource=second\n", "first"},
        {"byte-order mark before the section", "\xEF\xBB\xBF[Settings]\nSource=a.srt\n", "a.srt"},
        {"bytes kept as they are", "[Settings]\nSource=caf\xE9\x01.srt\n", "caf\xE9\x01.srt"},
        {"comment lines are not keys", "[Settings]\n;Source=x\n# Source=y\n", "default"},
        {"key of another section", "[Other]\nSource=x\n[Settings]\nOutput=y\n", "default"},
        {"key before any section", "Source=x\n[Settings]\n", "default"},
        {"a longer name is another key", "[Settings]\nSourceFile=x\n", "default"},
        {"section name inside a longer one", "[Settings2]\nSource=x\n", "default"},
        {"missing section", "[Other]\nSource=x\n", "default"},
        {"empty text", "", "default"},
        {"only the first section of the name", "[Settings]\nOutput=a\n[Settings]\nSource=x\n",
         "default"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(ReadIniString(c.strIni, "Settings", "Source", "default"), c.strExpected);
    }
}

// A value from the text and the default are both cut to 259 bytes. A value of exactly 259 bytes,
// even with no final line end, comes back whole.
TEST(ReadIniStringTest, GivesAtMost259Bytes)
{
    const std::string strLong(300, 'x');
    EXPECT_EQ(ReadIniString("[Settings]\nSource=" + strLong + "\n", "Settings", "Source", ""),
              strLong.substr(0, 259));
    EXPECT_EQ(ReadIniString("", "Settings", "Source", strLong), strLong.substr(0, 259));
    const std::string strExact(259, 'y');
    EXPECT_EQ(ReadIniString("[Settings]\nSource=" + strExact, "Settings", "Source", ""), strExact);
}

// An empty value parses to 0 instead of taking the fallback 5. Quotes and blanks around the number
// are removed before parsing, as "-7" shows.
TEST(ReadIniIntTest, FallsBackOnlyWhenTheKeyIsMissing)
{
    EXPECT_EQ(ReadIniInt("", "Settings", "Offset", 5), 5);
    EXPECT_EQ(ReadIniInt("[Settings]\nOffset=-50\n", "Settings", "Offset", 5), -50);
    EXPECT_EQ(ReadIniInt("[Settings]\noffset = \"-7\"\n", "Settings", "Offset", 5), -7);
    EXPECT_EQ(ReadIniInt("[Settings]\nOffset=\n", "Settings", "Offset", 5), 0);
}

// Only the first matching line's value changes, and the key's spelling and the blanks before the
// value are kept. A missing key goes after the section's last key line, ahead of any blank and
// comment lines before the next section. A missing section is added at the end. A last line with
// no line end gets one, and a lone CR is completed to CR LF. A value is cut at its first line
// break, so it cannot add lines. Values with blanks at the edges or with surrounding quotes are
// wrapped in double quotes.
TEST(WithIniStringTest, ChangesOnlyTheKeyLine)
{
    const struct
    {
        const char* pszName;
        std::string strBefore;
        std::string strValue;
        std::string strAfter;
    } cases[] = {
        {"new file", "", "v", "[Settings]\nKey=v\n"},
        {"value replaced in place", "[Settings]\nA=1\nKey=old\nB=2\n", "new",
         "[Settings]\nA=1\nKey=new\nB=2\n"},
        {"key spelling and blanks before the value kept", "[settings]\n  kEY =  'old'  \n", "new",
         "[settings]\n  kEY =  new\n"},
        {"replaced with empty", "[Settings]\nKey=old\n", "", "[Settings]\nKey=\n"},
        {"empty value replaced", "[Settings]\nKey=\nB=2\n", "x", "[Settings]\nKey=x\nB=2\n"},
        {"added at the end of the section", "[Settings]\nA=1\n\n[Other]\nKey=o\n", "v",
         "[Settings]\nA=1\nKey=v\n\n[Other]\nKey=o\n"},
        {"added before comments that close the section",
         "[Settings]\nA=1\n; about Other\n[Other]\n", "v",
         "[Settings]\nA=1\nKey=v\n; about Other\n[Other]\n"},
        {"added after an empty section's header", "[Settings]\n[Other]\n", "v",
         "[Settings]\nKey=v\n[Other]\n"},
        {"section added at the end", "; top\n[Other]\nKey=o\n", "v",
         "; top\n[Other]\nKey=o\n[Settings]\nKey=v\n"},
        {"last line given its line end", "[Other]\nA=1", "v", "[Other]\nA=1\n[Settings]\nKey=v\n"},
        {"key added after a last line without line end", "[Settings]\nA=1", "v",
         "[Settings]\nA=1\nKey=v\n"},
        {"last line ending in a lone CR completed, not doubled", "[Settings]\r\nA=1\r", "v",
         "[Settings]\r\nA=1\r\nKey=v\r\n"},
        {"CR LF kept", "[Settings]\r\nA=1\r\nKey=old\r\n", "new",
         "[Settings]\r\nA=1\r\nKey=new\r\n"},
        {"CR LF used for new lines", "[Settings]\r\nA=1\r\n", "v",
         "[Settings]\r\nA=1\r\nKey=v\r\n"},
        {"CR LF used for a new section", "; top\r\n", "v", "; top\r\n[Settings]\r\nKey=v\r\n"},
        {"byte-order mark kept", "\xEF\xBB\xBF", "v", "\xEF\xBB\xBF[Settings]\nKey=v\n"},
        {"other bytes untouched", "[Settings]\n; caf\xE9\nKey=\xFF\n", "\xE9",
         "[Settings]\n; caf\xE9\nKey=\xE9\n"},
        {"only the first of two equal keys", "[Settings]\nKey=1\nKey=2\n", "3",
         "[Settings]\nKey=3\nKey=2\n"},
        {"line break in the value cannot forge lines", "[Settings]\nKey=old\n", "a\n[Other]\r\nX=1",
         "[Settings]\nKey=a\n"},
        {"blanks at the edges kept by quotes", "[Settings]\nKey=old\n", " a ",
         "[Settings]\nKey=\" a \"\n"},
        {"quotes around the value kept by more quotes", "", "'a'", "[Settings]\nKey=\"'a'\"\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(WithIniString(c.strBefore, "Settings", "Key", c.strValue), c.strAfter);
    }
}

// The fifth argument sets the line end only for a text that has none yet; otherwise the text's
// first line end is used.
TEST(WithIniStringTest, NewTextTakesTheGivenLineEnd)
{
    EXPECT_EQ(WithIniString("", "Settings", "Key", "v", "\r\n"), "[Settings]\r\nKey=v\r\n");
    // Once the text has a line end, that one wins.
    EXPECT_EQ(WithIniString("[Settings]\nA=1\n", "Settings", "Key", "v", "\r\n"),
              "[Settings]\nA=1\nKey=v\n");
}

// Several keys at once give what writing them one after another gives.
TEST(WithIniStringsTest, SetsEachKeyAsWritesInTurnWould)
{
    // Entries are applied in array order, so a key missing from the section goes after the keys
    // already there, as the second case shows with A placed after B.
    const IniEntry entries[] = {{"A", "1"}, {"B", "2"}};
    const struct
    {
        const char* pszName;
        std::string strBefore;
        std::string strAfter;
    } cases[] = {
        {"new file", "", "[Settings]\nA=1\nB=2\n"},
        {"one replaced, one added behind the section's last key",
         "[Settings]\nB=old\n\n[Other]\nA=o\n", "[Settings]\nB=2\nA=1\n\n[Other]\nA=o\n"},
        {"both replaced, in the text's order", "[Settings]\r\nB=old\r\nA=old\r\n",
         "[Settings]\r\nB=2\r\nA=1\r\n"},
        // The CR LF that completes the last line is the text's first line end from then on.
        {"lone CR and no line end", "x\r", "x\r\n[Settings]\nA=1\nB=2\r\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(WithIniStrings(c.strBefore, "Settings", entries), c.strAfter);
    }
}

// Each value is written over the previous one in the same text, so repeated rewrites must also
// keep the text readable. The values cover comment characters, brackets, blanks at the edges and
// every mix of quotes that the reader removes.
TEST(WithIniStringTest, ReadsBackWhatItWrote)
{
    const std::string strValues[] = {
        "plain",          "",  "with blanks inside", "a=b;c#d", "[x]",    " lead",
        "trail\t",        " ", "'quoted'",           "\"\"",    "\"half", "'",
        "\"a\" and \"b\""};
    std::string strIni = "; hand-written\n[Settings]\nKey=old\n";
    for (const auto& strValue : strValues)
    {
        SCOPED_TRACE(strValue);
        strIni = WithIniString(strIni, "Settings", "Key", strValue);
        EXPECT_EQ(ReadIniString(strIni, "Settings", "Key", "default"), strValue);
    }
}

} // namespace
