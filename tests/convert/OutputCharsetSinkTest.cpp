#include "OutputCharsetSink.h"
#include "MicroDvdWriter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <string_view>

namespace
{
using namespace std::string_literals;

constexpr std::size_t kWhole = std::string::npos;

std::string repeat(std::string_view svText, std::size_t nTimes)
{
    std::string strRepeated;
    while (nTimes-- > 0)
        strRepeated += svText;
    return strRepeated;
}

/// Glibc transliterates by the locale's table; these tests expect the C locale's, which the
/// sink uses whatever the process's locale is. The process's is set too, so that a failure of
/// that promise shows in its own test alone.
class COutputEncodingTest : public ::testing::Test
{
protected:
    void SetUp() override { std::setlocale(LC_ALL, "C"); }
};

struct Encoded
{
    std::string strBytes;
    std::uint64_t nNoForm = 0;
    std::uint64_t nNearForms = 0;
    std::uint64_t nFirstLine = 0;
    bool bClosed = false;
};

/// strUtf8 through a sink for the set, written in pieces of at most nPiece bytes.
Encoded Encode(std::string_view svUtf8, std::string_view svSet, std::size_t nPiece,
               bool bMark = false, const char* szFrom = nullptr)
{
    std::optional<CByteCharset> from;
    if (szFrom != nullptr)
        from = CByteCharset::Read(szFrom);
    Encoded encoded;
    const std::optional<OutputCharset> charset = ResolveOutputCharset(svSet, bMark);
    if (!charset)
    {
        ADD_FAILURE() << "unknown set " << svSet;
        return encoded;
    }
    CharactersWithoutForm noForm;
    std::unique_ptr<COutputCharsetSink> pSink = COutputCharsetSink::Open(
        std::make_unique<CStringSink>(encoded.strBytes), *charset, noForm, from ? &*from : nullptr);
    while (!svUtf8.empty())
    {
        const std::string_view svPiece = svUtf8.substr(0, nPiece);
        EXPECT_TRUE(pSink->Write(svPiece.data(), svPiece.size()));
        svUtf8.remove_prefix(svPiece.size());
    }
    encoded.bClosed = pSink->Close();
    encoded.nNoForm = noForm.nCount;
    encoded.nNearForms = noForm.nNearForms;
    encoded.nFirstLine = noForm.nFirstLine;
    return encoded;
}

struct EncodeCase
{
    const char* szName;
    const char* szSet;
    std::string strUtf8;
    std::string strBytes;  // written by hand from the sets' code charts
    std::uint64_t nNoForm; // counted, written as near forms or as "?"
    bool bMark = false;
    const char* szFrom = nullptr; // the one-byte set strUtf8 is in instead of UTF-8
    std::uint64_t nNearForms = 0; // of nNoForm, those written as near forms
};

std::ostream& operator<<(std::ostream& os, const EncodeCase& c)
{
    return os << c.szName;
}

class EncodeTest : public ::testing::TestWithParam<EncodeCase>
{
protected:
    void SetUp() override { std::setlocale(LC_ALL, "C"); }
};

// Every split of the input between writes, down to single bytes, gives the same bytes.
TEST_P(EncodeTest, WritesTheSet)
{
    const EncodeCase& c = GetParam();
    for (const std::size_t nPiece :
         {kWhole, std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{7}})
    {
        SCOPED_TRACE("pieces of " + std::to_string(nPiece));
        const Encoded encoded = Encode(c.strUtf8, c.szSet, nPiece, c.bMark, c.szFrom);
        EXPECT_EQ(encoded.strBytes, c.strBytes);
        EXPECT_EQ(encoded.nNoForm, c.nNoForm);
        EXPECT_EQ(encoded.nNearForms, c.nNearForms);
        EXPECT_TRUE(encoded.bClosed);
    }
}

const EncodeCase kEncodeCases[] = {
    EncodeCase{"polish_1250", "windows-1250", "ąćęłńóśźż ĄĆĘŁŃÓŚŹŻ\r\n",
               "\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF \xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF\r\n", 0},
    EncodeCase{"czech_1250", "WINDOWS-1250", "{1}{2}ěščřžýáíéůú|Ř",
               "{1}{2}\xEC\x9A\xE8\xF8\x9E\xFD\xE1\xED\xE9\xF9\xFA|\xD8", 0},
    EncodeCase{"russian_1251", "windows-1251", "Привет, Ёжик! Щука",
               "\xCF\xF0\xE8\xE2\xE5\xF2, \xA8\xE6\xE8\xEA! \xD9\xF3\xEA\xE0", 0},
    EncodeCase{"cp1251_alias", "cp1251", "я", "\xFF", 0},
    EncodeCase{"polish_has_no_form_in_1251", "windows-1251", "ząb ść", "z?b ??", 3},
    // The C locale's table spells Cyrillic in Latin letters; every near form counts.
    EncodeCase{"russian_transliterated_in_1250", "windows-1250", "Да", "Da", 2, false, nullptr, 2},
    EncodeCase{"cjk_1250", "windows-1250", "a世界b", "a??b", 2},
    EncodeCase{"near_forms_and_no_form", "windows-1250", "Я世", "YA?", 2, false, nullptr, 1},
    EncodeCase{"ellipsis_transliterated", "ISO-8859-2", "Tak…", "Tak...", 1, false, nullptr, 1},
    EncodeCase{"quotes_transliterated", "ISO-8859-2", "“ó”", "\"\xF3\"", 2, false, nullptr, 2},
    // A zero-width character is left out, neither written nor counted.
    EncodeCase{"zero_width_left_out", "windows-1250",
               "a\xEF\xBB\xBF"
               "b",
               "ab", 0},
    EncodeCase{"ellipsis_held_by_1250", "windows-1250", "…„”€", "\x85\x84\x94\x80", 0},
    EncodeCase{"replacement_character", "windows-1250",
               "a\xEF\xBF\xBD"
               "b",
               "a?b", 1},
    EncodeCase{"replacement_character_even_in_utf8", "UTF-8", "\xEF\xBF\xBD", "?", 1},
    EncodeCase{"not_utf8", "windows-1250",
               "a\xFF"
               "b\x80",
               "a?b?", 2},
    EncodeCase{"overlong", "windows-1250", "\xC0\xAF", "??", 2},
    EncodeCase{"surrogate", "windows-1250", "\xED\xA0\x80", "???", 3},
    EncodeCase{"above_unicode", "UTF-8", "\xF4\x90\x80\x80", "????", 4},
    EncodeCase{"cut_off_at_the_end", "windows-1250", "a\xE2\x82", "a?", 1},
    EncodeCase{"cut_short_inside", "windows-1250",
               "\xE2\x82"
               "a",
               "?a", 1},
    EncodeCase{"utf8_unchanged", "utf8", "Zażółć 世界 \xF0\x9F\x98\x80\r\n",
               "Zażółć 世界 \xF0\x9F\x98\x80\r\n", 0},
    EncodeCase{"utf8_mark", "UTF-8", "ą", "\xEF\xBB\xBF\xC4\x85", 0, true},
    EncodeCase{"no_mark_in_8_bits", "windows-1250", "ą", "\xB9", 0, true},
    EncodeCase{"utf16le_one_mark", "UTF-16LE", "Aą\r\n",
               "\xFF\xFE"
               "A\0\x05\x01\r\0\n\0"s,
               0},
    EncodeCase{"utf16_little_endian", "utf-16", "A\xF0\x9F\x98\x80",
               "\xFF\xFE"
               "A\0\x3D\xD8\x00\xDE"s,
               0},
    EncodeCase{"utf16be", "UTF16BE", "Aą", "\xFE\xFF\0A\x01\x05"s, 0},
    EncodeCase{"utf32", "UTF-32", "A", "\xFF\xFE\0\0A\0\0\0"s, 0},
    EncodeCase{"utf32be", "UTF-32BE", "A", "\0\0\xFE\xFF\0\0\0A"s, 0},
    EncodeCase{"mark_alone", "UTF-16LE", "", "\xFF\xFE", 0},
    EncodeCase{"empty", "windows-1250", "", "", 0},
    // A stateful set returns to ASCII before the copied ASCII and at the end.
    EncodeCase{"stateful", "ISO-2022-JP", "世 and a line of ASCII long enough to be copied 世",
               "\x1B$B\x40\x24\x1B(B and a line of ASCII long enough to be copied "
               "\x1B$B\x40\x24\x1B(B",
               0},
    EncodeCase{"stateful_no_form", "ISO-2022-JP", "世ą世",
               "\x1B$B\x40\x24\x1B(B?\x1B$B\x40\x24\x1B(B", 1},
    // ISO-2022-KR announces itself once at the start ("ESC $ ) C"), then shifts out for
    // Korean; Thai has no form in it.
    EncodeCase{"stateful_announced_no_form", "ISO-2022-KR", "가ก가 ก",
               "\x1B$)C\x0E\x30\x21\x0F?\x0E\x30\x21\x0F ?", 2},
    EncodeCase{"stateful_announced", "ISO-2022-KR", "a가", "\x1B$)Ca\x0E\x30\x21\x0F", 0},
    // "?" is no base64 letter, so it ends UTF-7's shifted run without a "-".
    EncodeCase{"stateful_utf7_replacement", "UTF-7", "ą\xEF\xBF\xBD", "+AQU?", 1},
    EncodeCase{
        "from_1250_to_utf8", "UTF-8",
        "\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF \xEC\x9A\xE8\xF8\x9E\xFD\xE1\xED\xE9\xF9\xFA\r\n",
        "ąćęłńóśźż ěščřžýáíéůú\r\n", 0, false, "windows-1250"},
    EncodeCase{"from_1250_to_1250", "windows-1250", "{1}{2}\x85\xB9|\xA5\r\n",
               "{1}{2}\x85\xB9|\xA5\r\n", 0, false, "windows-1250"},
    EncodeCase{"from_1250_to_8859_2", "ISO-8859-2", "\xB9\x85", "\xB1...", 1, false, "windows-1250",
               1},
    EncodeCase{"from_1251_to_1250", "windows-1250", "\xC4\xE0", "Da", 2, false, "windows-1251", 2},
    EncodeCase{"from_1251_to_utf16le", "UTF-16LE", "\xCF\r\n", "\xFF\xFE\x1F\x04\r\0\n\0"s, 0,
               false, "windows-1251"},
    EncodeCase{"from_1250_undefined_byte", "windows-1250", "a\x81", "a?", 1, false, "windows-1250"},
    EncodeCase{"from_1250_long", "UTF-8", std::string(5000, '\xB9'), repeat("ą", 5000), 0, false,
               "windows-1250"},
    EncodeCase{"long_ascii_between", "windows-1250",
               "ą" + std::string(100, 'x') + "ś\r\n" + std::string(40, 'y'),
               "\xB9" + std::string(100, 'x') + "\x9C\r\n" + std::string(40, 'y'), 0}};

// Named by their rows, so that a build can leave out the rows of its system's character sets.
INSTANTIATE_TEST_SUITE_P(Sets, EncodeTest, ::testing::ValuesIn(kEncodeCases),
                         [](const auto& info) { return std::string(info.param.szName); });

TEST_F(COutputEncodingTest, TransliteratesByTheCLocaleWhateverTheProcessUses)
{
    // Under C.UTF-8 glibc writes "a" for "ą" in windows-1251; the C locale has no form for it.
    if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr)
        GTEST_SKIP() << "no C.UTF-8 locale";
    const Encoded encoded = Encode("ą", "windows-1251", kWhole);
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(encoded.strBytes, "?");
    EXPECT_EQ(encoded.nNoForm, 1u);
}

TEST_F(COutputEncodingTest, LargeInputStreamsThroughInPieces)
{
    // Several buffers' worth, with characters split by the buffers' edges somewhere in between
    // and one near the end that only UTF-32 holds, which takes four times the room of its input.
    struct LargeCase
    {
        const char* szSet;
        std::string_view svLine;
        std::string_view svExpectedLine;
        std::string_view svExpectedEnd;
        std::uint64_t nNoForm;
    };
    const LargeCase cases[] = {
        {"windows-1250", "{1}{2}Zażółć gęślą jaźń|a line of plain text\r\n",
         "{1}{2}Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1|a line of plain text\r\n", "?\r\n", 1},
        {"UTF-32LE", "ą\n", std::string_view("\x05\x01\0\0\n\0\0\0", 8),
         std::string_view("\x16\x4E\0\0\r\0\0\0\n\0\0\0", 12), 0},
    };
    for (const LargeCase& c : cases)
    {
        SCOPED_TRACE(c.szSet);
        std::string strInput;
        std::string strExpected = c.szSet[0] == 'U' ? std::string("\xFF\xFE\0\0", 4) : "";
        while (strInput.size() < 1000000)
        {
            strInput += c.svLine;
            strExpected += c.svExpectedLine;
        }
        strInput += "世\r\n";
        strExpected += c.svExpectedEnd;
        for (const std::size_t nPiece : {kWhole, std::size_t{4093}})
        {
            const Encoded encoded = Encode(strInput, c.szSet, nPiece);
            EXPECT_TRUE(encoded.strBytes == strExpected);
            EXPECT_EQ(encoded.nNoForm, c.nNoForm);
        }
    }
}

/// A sink that takes nGood bytes and then refuses, counting the closes.
class CFailingSink : public CByteSink
{
public:
    CFailingSink(std::size_t nGood, int& nClosed) : m_nGood(nGood), m_nClosed(nClosed) {}
    bool Write(const char* /*pData*/, std::size_t nSize) override
    {
        if (nSize > m_nGood)
            return false;
        m_nGood -= nSize;
        return true;
    }
    bool Close() override
    {
        ++m_nClosed;
        return true;
    }

private:
    std::size_t m_nGood;
    int& m_nClosed;
};

TEST_F(COutputEncodingTest, FailedWriteIsNotClosed)
{
    int nClosed = 0;
    CharactersWithoutForm noForm;
    std::unique_ptr<COutputCharsetSink> pSink =
        COutputCharsetSink::Open(std::make_unique<CFailingSink>(0, nClosed),
                                 *ResolveOutputCharset("windows-1250", false), noForm);
    const std::string strText(200000, 'a'); // more than the sink holds before writing
    EXPECT_FALSE(pSink->Write(strText.data(), strText.size()));
    EXPECT_FALSE(pSink->Write("b", 1));
    EXPECT_FALSE(pSink->Close());
    EXPECT_EQ(nClosed, 0);
}

TEST_F(COutputEncodingTest, FailureAtCloseIsReported)
{
    int nClosed = 0;
    CharactersWithoutForm noForm;
    std::unique_ptr<COutputCharsetSink> pSink =
        COutputCharsetSink::Open(std::make_unique<CFailingSink>(0, nClosed),
                                 *ResolveOutputCharset("windows-1250", false), noForm);
    EXPECT_TRUE(pSink->Write("ą", 2)); // held until the close
    EXPECT_FALSE(pSink->Close());
    EXPECT_EQ(nClosed, 0);
}

// The run gives each record's source line at the writer's count of bytes, ahead of the sink.
TEST_F(COutputEncodingTest, FirstCharacterWithoutFormHasItsSourceLine)
{
    struct LineCase
    {
        const char* szName;
        std::vector<std::string> texts; // one record each, from source lines 3, 7, 11 ...
        std::uint64_t nNoForm;
        std::uint64_t nFirstLine;
    };
    const LineCase cases[] = {
        {"none", {"a", "b"}, 0, 0},
        {"first_record", {"世", "b"}, 1, 3},
        {"third_record", {"a", "b", "x世y世", "世"}, 3, 11},
        {"malformed_source", {"a", "\xEF\xBF\xBD"}, 1, 7},
        // A near form is the first as much as a "?" is.
        {"near_form_before_no_form", {"a", "\xD0\xAF", "\xE4\xB8\x96"}, 2, 7},
    };
    for (const LineCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        std::string strOut;
        CharactersWithoutForm noForm;
        std::unique_ptr<COutputCharsetSink> pOwned =
            COutputCharsetSink::Open(std::make_unique<CStringSink>(strOut),
                                     *ResolveOutputCharset("windows-1250", false), noForm);
        COutputCharsetSink* pSink = pOwned.get();
        MicroDvdLayout layout;
        layout.strFirstLine = "{1}{1}25";
        CMicroDvdWriter writer(std::move(pOwned), std::move(layout));
        std::uint64_t nLine = 3;
        for (const std::string& strText : c.texts)
        {
            pSink->SetLine(writer.BytesPut(), nLine);
            writer.WriteLine(10, 20, strText.c_str());
            nLine += 4;
        }
        // The sink has seen nothing yet: the writer holds it all.
        EXPECT_EQ(noForm.nCount, 0u);
        EXPECT_TRUE(writer.Close()); // which destroys the sink
        EXPECT_EQ(noForm.nCount, c.nNoForm);
        EXPECT_EQ(noForm.nFirstLine, c.nFirstLine);
    }
}

TEST_F(COutputEncodingTest, LineOfALaterBufferIsFound)
{
    // From UTF-8, and from a one-byte set, whose UTF-8 is longer than the bytes written.
    struct LaterCase
    {
        const char* szFrom;
        const char* szSet;
        const char* szNoForm;
        std::uint64_t nNoForm;
    };
    const LaterCase cases[] = {{nullptr, "windows-1250", "ab世", 1},
                               {"windows-1250", "windows-1251", "\xB9\xB9\xB9", 3}};
    for (const LaterCase& c : cases)
    {
        SCOPED_TRACE(c.szSet);
        std::string strOut;
        CharactersWithoutForm noForm;
        const std::optional<CByteCharset> from =
            c.szFrom ? CByteCharset::Read(c.szFrom) : std::nullopt;
        std::unique_ptr<COutputCharsetSink> pOwned = COutputCharsetSink::Open(
            std::make_unique<CStringSink>(strOut), *ResolveOutputCharset(c.szSet, false), noForm,
            from ? &*from : nullptr);
        COutputCharsetSink* pSink = pOwned.get();
        CMicroDvdWriter writer(std::move(pOwned));
        // Far more records than the writer buffers, so that the sink converts many times over.
        for (std::uint64_t nRecord = 1; nRecord <= 20000; ++nRecord)
        {
            pSink->SetLine(writer.BytesPut(), nRecord * 4 - 1);
            writer.WriteLine(1, 2, nRecord == 15001 ? c.szNoForm : "abc");
        }
        EXPECT_TRUE(writer.Close());
        EXPECT_EQ(noForm.nCount, c.nNoForm);
        EXPECT_EQ(noForm.nFirstLine, 60003u);
    }
}
} // namespace
