// The character sets of the Windows build: Windows' conversions must give the bytes the Linux
// build gives (the expected bytes were written by glibc's iconv), read them back, and count what
// a set cannot hold as the Linux build does.

#include "InputCharsetSource.h"
#include "OutputCharsetSink.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace
{
// What Encode produced: the output bytes and how many characters the set had no form for.
struct Encoded
{
    std::string strBytes;
    std::uint64_t nNoForm = 0;
};

// Resolves the set and writes the whole UTF-8 text through a sink that appends to
// encoded.strBytes. It closes the sink and then takes the count from the counter the sink was
// given. An unknown set adds a failure and returns empty bytes with a zero count.
Encoded Encode(std::string_view svUtf8, const char* szSet)
{
    Encoded encoded;
    const std::optional<OutputCharset> charset = ResolveOutputCharset(szSet, false);
    if (!charset)
    {
        ADD_FAILURE() << "unknown set " << szSet;
        return encoded;
    }
    CharactersWithoutForm noForm;
    std::unique_ptr<COutputCharsetSink> pSink = COutputCharsetSink::Open(
        std::make_unique<CStringSink>(encoded.strBytes), *charset, noForm, nullptr);
    EXPECT_TRUE(pSink->Write(svUtf8.data(), svUtf8.size()));
    EXPECT_TRUE(pSink->Close());
    encoded.nNoForm = noForm.nCount;
    return encoded;
}

/// The UTF-8 of bytes in the set, as the engine reads a source in it; "<not valid>" when it stops.
std::string Decode(std::string_view svBytes, const char* szSet)
{
    const std::optional<InputCharset> charset = ResolveInputCharset(szSet);
    if (!charset)
        return "<unknown set>";
    std::string strUtf8;
    // A single-byte set maps each byte to its UTF-8 form through the table. A byte whose form is
    // empty has no character, and the whole result becomes "<not valid>" rather than a partial
    // text.
    if (charset->byteCharset)
    {
        for (const char c : svBytes)
        {
            const std::string_view svForm =
                charset->byteCharset->Utf8(static_cast<unsigned char>(c));
            if (svForm.empty())
                return "<not valid>";
            strUtf8 += svForm;
        }
        return strUtf8;
    }
    // Other sets are read through the source 256 bytes at a time until Read returns 0. Failed()
    // then chooses between the text and the marker, so a stop midway is not mistaken for a shorter
    // text.
    std::unique_ptr<CInputCharsetSource> pSource =
        CInputCharsetSource::Open(std::make_unique<CMemorySource>(svBytes), *charset);
    char buffer[256];
    while (const std::size_t nRead = pSource->Read(buffer, sizeof buffer))
        strUtf8.append(buffer, nRead);
    return pSource->Failed() ? "<not valid>" : strUtf8;
}

struct SetCase
{
    const char* szSet;
    const char* szText;
    // The lengths are given explicitly because the UTF-16 and UTF-32 rows contain zero bytes. A
    // string_view built from a bare pointer would stop at the first of them.
    std::string_view svBytes;
    std::string_view svMark = {}; // written before the text, not read
};

class WindowsCharsetsTest : public ::testing::TestWithParam<SetCase>
{
};

TEST_P(WindowsCharsetsTest, SameBytesAsLinuxBothWays)
{
    const SetCase& c = GetParam();
    // Windows has these two as optional parts, which Wine leaves out.
    if ((std::string_view(c.szSet) == "EUC-KR" || std::string_view(c.szSet) == "GB18030") &&
        !ResolveOutputCharset(c.szSet, false))
        GTEST_SKIP() << c.szSet << " is not installed";
    // Only the two sets above are skipped. Any other set that fails to resolve fails inside
    // Encode.
    const Encoded encoded = Encode(c.szText, c.szSet);
    // The expected output is the mark followed by the text's bytes. Decode below is given the
    // bytes without the mark, so reading back must work without one.
    EXPECT_EQ(encoded.strBytes, std::string(c.svMark) + std::string(c.svBytes));
    EXPECT_EQ(encoded.nNoForm, 0U);
    EXPECT_EQ(Decode(c.svBytes, c.szSet), c.szText);
}

// clang-format off
const SetCase kSetCases[] = {
        {"windows-1250", "Zażółć gęślą jaźń", std::string_view("\x5A\x61\xBF\xF3\xB3\xE6\x20\x67\xEA\x9C\x6C\xB9\x20\x6A\x61\x9F\xF1", 17)},
        {"windows-1251", "Привет, мир", std::string_view("\xCF\xF0\xE8\xE2\xE5\xF2\x2C\x20\xEC\xE8\xF0", 11)},
        {"windows-1252", "Café “déjà” €", std::string_view("\x43\x61\x66\xE9\x20\x93\x64\xE9\x6A\xE0\x94\x20\x80", 13)},
        {"windows-1253", "Καλημέρα", std::string_view("\xCA\xE1\xEB\xE7\xEC\xDD\xF1\xE1", 8)},
        {"windows-1254", "Günaydın ş", std::string_view("\x47\xFC\x6E\x61\x79\x64\xFD\x6E\x20\xFE", 10)},
        {"windows-1255", "שלום", std::string_view("\xF9\xEC\xE5\xED", 4)},
        {"windows-1256", "مرحبا", std::string_view("\xE3\xD1\xCD\xC8\xC7", 5)},
        {"windows-1257", "Labdien ąčę", std::string_view("\x4C\x61\x62\x64\x69\x65\x6E\x20\xE0\xE8\xE6", 11)},
        {"windows-1258", "Xin chào", std::string_view("\x58\x69\x6E\x20\x63\x68\xE0\x6F", 8)},
        {"CP437", "Größe ½ ░", std::string_view("\x47\x72\x94\xE1\x65\x20\xAB\x20\xB0", 9)},
        {"CP850", "Ñandú ©", std::string_view("\xA5\x61\x6E\x64\xA3\x20\xB8", 7)},
        {"CP852", "Zażółć", std::string_view("\x5A\x61\xBE\xA2\x88\x86", 6)},
        {"CP866", "Привет", std::string_view("\x8F\xE0\xA8\xA2\xA5\xE2", 6)},
        {"KOI8-R", "Привет", std::string_view("\xF0\xD2\xC9\xD7\xC5\xD4", 6)},
        {"KOI8-U", "Привіт ґ", std::string_view("\xF0\xD2\xC9\xD7\xA6\xD4\x20\xAD", 8)},
        {"ISO-8859-1", "Café ÿ", std::string_view("\x43\x61\x66\xE9\x20\xFF", 6)},
        {"ISO-8859-2", "Zażółć", std::string_view("\x5A\x61\xBF\xF3\xB3\xE6", 6)},
        {"ISO-8859-3", "Ħ ĝ", std::string_view("\xA1\x20\xF8", 3)},
        {"ISO-8859-4", "Ā ŗ Ŗ", std::string_view("\xC0\x20\xB3\x20\xA3", 5)},
        {"ISO-8859-5", "Привет", std::string_view("\xBF\xE0\xD8\xD2\xD5\xE2", 6)},
        {"ISO-8859-6", "مرحبا", std::string_view("\xE5\xD1\xCD\xC8\xC7", 5)},
        {"ISO-8859-7", "Καλημέρα", std::string_view("\xCA\xE1\xEB\xE7\xEC\xDD\xF1\xE1", 8)},
        {"ISO-8859-8", "שלום", std::string_view("\xF9\xEC\xE5\xED", 4)},
        {"ISO-8859-9", "Günaydın", std::string_view("\x47\xFC\x6E\x61\x79\x64\xFD\x6E", 8)},
        {"ISO-8859-13", "Labdien ąčę", std::string_view("\x4C\x61\x62\x64\x69\x65\x6E\x20\xE0\xE8\xE6", 11)},
        {"ISO-8859-15", "€ Œ ž", std::string_view("\xA4\x20\xBC\x20\xB8", 5)},
        {"SHIFT_JIS", "日本語テキスト", std::string_view("\x93\xFA\x96\x7B\x8C\xEA\x83\x65\x83\x4C\x83\x58\x83\x67", 14)},
        {"GBK", "中文字幕", std::string_view("\xD6\xD0\xCE\xC4\xD7\xD6\xC4\xBB", 8)},
        {"BIG5", "中文字幕", std::string_view("\xA4\xA4\xA4\xE5\xA6\x72\xB9\xF5", 8)},
        {"EUC-KR", "한국어", std::string_view("\xC7\xD1\xB1\xB9\xBE\xEE", 6)},
        {"GB18030", "中文 😀", std::string_view("\xD6\xD0\xCE\xC4\x20\x94\x39\xFC\x36", 9)},
        {"UTF-16LE", "Aé😀", std::string_view("\x41\x00\xE9\x00\x3D\xD8\x00\xDE", 8), "\xFF\xFE"},
        {"UTF-16BE", "Aé😀", std::string_view("\x00\x41\x00\xE9\xD8\x3D\xDE\x00", 8), "\xFE\xFF"},
        {"UTF-32LE", "Aé😀", std::string_view("\x41\x00\x00\x00\xE9\x00\x00\x00\x00\xF6\x01\x00", 12), std::string_view("\xFF\xFE\0\0", 4)},
        {"UTF-32BE", "Aé😀", std::string_view("\x00\x00\x00\x41\x00\x00\x00\xE9\x00\x01\xF6\x00", 12), std::string_view("\0\0\xFE\xFF", 4)},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Sets, WindowsCharsetsTest, ::testing::ValuesIn(kSetCases),
                         [](const ::testing::TestParamInfo<SetCase>& info)
                         {
                             // Test names may hold only letters, digits and underscores, so every
                             // other character becomes '_': "windows-1250" gives "windows_1250"
                             // and "UTF-16LE" gives "UTF_16LE".
                             std::string strName = info.param.szSet;
                             for (char& c : strName)
                                 c = std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
                             return strName;
                         });

struct NameCase
{
    const char* szName;
    bool bKnown;
};

class WindowsCharsetNamesTest : public ::testing::TestWithParam<NameCase>
{
};

// The output and input resolvers must agree on every name. Case, '-' versus '_' and aliases are
// accepted, while the empty name and a name with a "//TRANSLIT" suffix are not.
TEST_P(WindowsCharsetNamesTest, KnownInAnyCaseAndByAlias)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(ResolveOutputCharset(c.szName, false).has_value(), c.bKnown) << c.szName;
    EXPECT_EQ(ResolveInputCharset(c.szName).has_value(), c.bKnown) << c.szName;
}

const NameCase kNameCases[] = {
    {"cp1250", true},
    {"Windows-1250", true},
    {"WINDOWS_1251", true},
    {"latin2", true},
    {"ISO8859-2", true},
    {"iso_8859-15", true},
    {"Latin-9", true},
    {"koi8r", true},
    {"ibm866", true},
    {"sjis", true},
    {"Shift_JIS", true},
    {"big5", true},
    {"utf8", true},
    {"utf-16", true},
    {"UTF32BE", true},
    {"cp936", true},
    {"windows-9999", false},
    {"ISO-2022-JP", false},
    {"nonsense", false},
    {"", false},
    {"cp1250//TRANSLIT", false},

};

INSTANTIATE_TEST_SUITE_P(Names, WindowsCharsetNamesTest, ::testing::ValuesIn(kNameCases));

// A text holding characters the set cannot hold, with the bytes expected and the count expected.
struct NoFormCase
{
    const char* szName;
    const char* szSet;
    std::string_view svUtf8;
    std::string_view svBytes;
    std::uint64_t nNoForm;
};

class WindowsNoFormTest : public ::testing::TestWithParam<NoFormCase>
{
};

TEST_P(WindowsNoFormTest, CountedAsOnLinux)
{
    const NoFormCase& c = GetParam();
    // Unlike SameBytesAsLinuxBothWays there is no reading back, since a '?' or a near form would
    // not give the input again.
    const Encoded encoded = Encode(c.svUtf8, c.szSet);
    EXPECT_EQ(encoded.strBytes, c.svBytes);
    EXPECT_EQ(encoded.nNoForm, c.nNoForm);
}

const NoFormCase kNoFormCases[] = {
    // Windows writes "?" for Cyrillic in windows-1250 where glibc would too: counted.
    {"cyrillic_in_1250", "windows-1250",
     "a\xD0\x96"
     "b",
     "a?b", 1},
    // Windows gives holes of windows-1252 C1 controls; glibc has no character there.
    {"c1_hole_of_1252", "windows-1252", "\xC2\x81", "?", 1},
    // A near form is written and counted, as on Linux.
    {"best_fit_a_macron", "windows-1252", "\xC4\x80", "A", 1},
    {"japanese_in_latin1", "ISO-8859-1", "\xE6\x97\xA5\xE6\x9C\xAC", "??", 2},
};

INSTANTIATE_TEST_SUITE_P(Cases, WindowsNoFormTest, ::testing::ValuesIn(kNoFormCases),
                         testfiles::CaseName());

// In windows-1252, 0x81 fails the whole text instead of giving just "a". The two-byte Shift_JIS
// form is read, while a lone byte with nothing after it is not.
TEST(WindowsCharsetsTest, HolesOfACodePageAreNotRead)
{
    EXPECT_EQ(Decode("a\x81", "windows-1252"), "<not valid>");
    EXPECT_EQ(Decode("\x81\x40", "SHIFT_JIS"), "\xE3\x80\x80");
    EXPECT_EQ(Decode("\x93", "SHIFT_JIS"), "<not valid>");
}
} // namespace
