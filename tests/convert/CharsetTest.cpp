#include "Charset.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace std::string_literals;

struct OutputNameCase
{
    const char* szName;
    bool bMark;
    const char* szIconvName; // null: unknown
    std::string strMark;
};

TEST(CharsetTest, OutputNames)
{
    const OutputNameCase cases[] = {
        {"windows-1250", false, "windows-1250", ""},
        {"WINDOWS-1250", false, "WINDOWS-1250", ""},
        {"cp1251", true, "cp1251", ""}, // no mark in an 8-bit set
        {"ISO-8859-2", false, "ISO-8859-2", ""},
        {"UTF-8", false, "UTF-8", ""},
        {"utf8", true, "utf8", "\xEF\xBB\xBF"},
        {"utf-16", false, "UTF-16LE", "\xFF\xFE"},
        {"UTF16LE", false, "UTF-16LE", "\xFF\xFE"},
        {"Utf_16be", false, "UTF-16BE", "\xFE\xFF"},
        {"UTF-32", false, "UTF-32LE", "\xFF\xFE\0\0"s},
        {"utf-32le", true, "UTF-32LE", "\xFF\xFE\0\0"s},
        {"UTF-32BE", false, "UTF-32BE", "\0\0\xFE\xFF"s},
        {"no-such-set", false, nullptr, ""},
        {"", false, nullptr, ""},
        {"windows-1250//TRANSLIT", false, nullptr, ""},
        {"UTF-8//IGNORE", false, nullptr, ""},
    };
    for (const OutputNameCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        const std::optional<OutputCharset> charset = ResolveOutputCharset(c.szName, c.bMark);
        ASSERT_EQ(charset.has_value(), c.szIconvName != nullptr);
        if (charset)
        {
            EXPECT_EQ(charset->strIconvName, c.szIconvName);
            EXPECT_EQ(charset->strMark, c.strMark);
        }
    }
}

TEST(CharsetTest, InputNames)
{
    EXPECT_TRUE(IsKnownInputCharset("windows-1250"));
    EXPECT_TRUE(IsKnownInputCharset("Windows-1250"));
    EXPECT_TRUE(IsKnownInputCharset("CP1251"));
    EXPECT_TRUE(IsKnownInputCharset("utf-8"));
    EXPECT_FALSE(IsKnownInputCharset("no-such-set"));
    EXPECT_FALSE(IsKnownInputCharset(""));
    EXPECT_FALSE(IsKnownInputCharset("windows-1250//IGNORE"));
    EXPECT_FALSE(IsKnownInputCharset("UTF-8\0X"s));

    EXPECT_TRUE(IsUtf8Name("UTF-8"));
    EXPECT_TRUE(IsUtf8Name("utf8"));
    EXPECT_TRUE(IsUtf8Name("Utf_8"));
    EXPECT_FALSE(IsUtf8Name("UTF-16"));
    EXPECT_FALSE(IsUtf8Name("UTF-8X"));
}
} // namespace
