/*
 * Tests how charset names resolve. ResolveOutputCharset maps a name and a mark request to an iconv
 * name and mark bytes. ResolveInputCharset accepts known names and gives one-byte sets a table,
 * which CByteCharset::Read builds from iconv so that Utf8 returns each byte's UTF-8 text.
 */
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
    // UTF-16 and UTF-32 given without a byte order become little-endian and always carry a mark.
    // UTF-8 gets one only when asked, and an 8-bit set never does. A plain name keeps its case,
    // and any // suffix is refused.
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
        // The ASSERT means a case whose presence is wrong never dereferences the optional below.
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
    struct InputNameCase
    {
        const char* szName;
        bool bKnown;
        bool bOneByte; // read by a table taken from iconv; the reader gets the bytes as they are
    };
    const InputNameCase cases[] = {
        {"windows-1250", true, true},
        {"Windows-1250", true, true},
        {"CP1251", true, true},
        {"ISO-8859-2", true, true},
        {"KOI8-R", true, true},
        {"utf-8", true, false},
        {"UTF-16LE", true, false},
        {"SHIFT_JIS", true, false},
#ifndef _WIN32
        // Stateful sets: Windows converts none.
        {"ISO-2022-JP", true, false},
        {"UTF-7", true, false},
#endif
        {"no-such-set", false, false},
        {"", false, false},
        {"windows-1250//IGNORE", false, false},
    };
    for (const InputNameCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        const std::optional<InputCharset> charset = ResolveInputCharset(c.szName);
        ASSERT_EQ(charset.has_value(), c.bKnown);
        if (charset)
        {
            // The name is kept as given, not normalised.
            EXPECT_EQ(charset->strName, c.szName);
            EXPECT_EQ(charset->byteCharset.has_value(), c.bOneByte);
        }
    }
    // A name with an embedded NUL is refused rather than read up to the NUL.
    EXPECT_FALSE(ResolveInputCharset("UTF-8\0X"s));

    // Letter case and the separator between UTF and 8 are ignored; anything else, such as a
    // trailing letter, is not.
    EXPECT_TRUE(IsUtf8Name("UTF-8"));
    EXPECT_TRUE(IsUtf8Name("utf8"));
    EXPECT_TRUE(IsUtf8Name("Utf_8"));
    EXPECT_FALSE(IsUtf8Name("UTF-16"));
    EXPECT_FALSE(IsUtf8Name("UTF-8X"));
}

TEST(CharsetTest, OneByteSetTakenFromIconv)
{
    const std::optional<CByteCharset> charset = CByteCharset::Read("windows-1250");
    ASSERT_TRUE(charset);
    EXPECT_EQ(charset->Utf8('A'), "A");
    EXPECT_EQ(charset->Utf8('\0'), std::string_view("\0", 1));
    EXPECT_EQ(charset->Utf8(0xB9), "ą");
    EXPECT_EQ(charset->Utf8(0x85), "…");
    EXPECT_EQ(charset->Utf8(0x80), "€");
    // An unassigned byte gives an empty string, whereas the NUL byte above gives a one-byte
    // string.
    EXPECT_EQ(charset->Utf8(0x81), ""); // none
}
} // namespace
