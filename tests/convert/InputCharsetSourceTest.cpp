#include "InputCharsetSource.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace
{
using namespace std::string_literals;

struct Decoded
{
    std::string strUtf8;
    std::optional<std::uint64_t> nNotValidLine;
    bool bFailed = false;
};

/// Everything the source gives for svInput read as svSet, the input handed over in pieces of
/// nPiece bytes and taken in reads of nRead.
Decoded Decode(std::string_view svInput, std::string_view svSet, std::size_t nPiece,
               std::size_t nRead)
{
    Decoded decoded;
    const std::optional<InputCharset> charset = ResolveInputCharset(svSet);
    if (!charset)
    {
        ADD_FAILURE() << "unknown set " << svSet;
        return decoded;
    }
    std::unique_ptr<CInputCharsetSource> pSource =
        CInputCharsetSource::Open(std::make_unique<CMemorySource>(svInput, nPiece), *charset);
    std::string strBuffer(nRead, '\0');
    while (const std::size_t nCount = pSource->Read(strBuffer.data(), nRead))
        decoded.strUtf8.append(strBuffer, 0, nCount);
    EXPECT_EQ(pSource->Read(strBuffer.data(), nRead), 0u); // stays at its end
    decoded.nNotValidLine = pSource->NotValidLine();
    decoded.bFailed = pSource->Failed();
    return decoded;
}

struct DecodeCase
{
    const char* szName;
    const char* szSet;
    std::string strInput;
    std::string strUtf8;                  // what is handed on, up to a fault
    std::optional<std::uint64_t> nLine{}; // the fault's line
};

std::ostream& operator<<(std::ostream& os, const DecodeCase& c)
{
    return os << c.szName;
}

class DecodeTest : public ::testing::TestWithParam<DecodeCase>
{
};

// Every split of the input into pieces and of the output into reads gives the same bytes.
TEST_P(DecodeTest, GivesUtf8OrStopsAtTheFault)
{
    const DecodeCase& c = GetParam();
    for (const std::size_t nPiece :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::string_view::npos})
    {
        for (const std::size_t nRead : {std::size_t{1}, std::size_t{2}, std::size_t{64 * 1024}})
        {
            SCOPED_TRACE("pieces of " + std::to_string(nPiece) + ", reads of " +
                         std::to_string(nRead));
            const Decoded decoded = Decode(c.strInput, c.szSet, nPiece, nRead);
            EXPECT_EQ(decoded.strUtf8, c.strUtf8);
            EXPECT_EQ(decoded.nNotValidLine, c.nLine);
            EXPECT_EQ(decoded.bFailed, c.nLine.has_value());
        }
    }
}

const DecodeCase kDecodeCases[] = {
    // A one-byte set is checked; its bytes go on as they are, the output converts them.
    DecodeCase{"polish_1250", "windows-1250",
               "\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF \xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF\r\n",
               "\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF \xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF\r\n"},
    DecodeCase{"russian_1251", "CP1251", "\xCF\xF0\xE8\xE2\xE5\xF2 \xA8\xB8",
               "\xCF\xF0\xE8\xE2\xE5\xF2 \xA8\xB8"},
    DecodeCase{"undefined_in_1251", "CP1251", "\n\n\n\xE0\x98", "\n\n\n\xE0", 4},
    // Other sets reach the reader as UTF-8.
    DecodeCase{"shift_jis", "SHIFT_JIS",
               "a\x90\xA2"
               "b",
               "a世b"},
    DecodeCase{"utf16le_unmarked", "UTF-16LE", "a\0\x16\x4E\n\0"s, "a世\n"},
    DecodeCase{"utf16le_odd_byte", "UTF-16LE", "a\0\n\0b"s, "a\n", 2},
    DecodeCase{"empty", "windows-1250", "", ""},
    DecodeCase{"undefined_in_1250", "windows-1250", "1\r\nab\r\n\x81x", "1\r\nab\r\n", 3},
    DecodeCase{"stateful", "ISO-2022-JP", "a\x1B$B\x40\x24\x1B(Bb", "a世b"},
    DecodeCase{"stateful_cut_off", "ISO-2022-JP", "a\n\x1B$B\x40", "a\n", 2},
    DecodeCase{"utf8_unchanged", "UTF-8",
               "Zażółć\r\n世界 \xF0\x9F\x98\x80 \xEF\xBF\xBD \xF4\x8F\xBF\xBF\0"s,
               "Zażółć\r\n世界 \xF0\x9F\x98\x80 \xEF\xBF\xBD \xF4\x8F\xBF\xBF\0"s},
    DecodeCase{"utf8_8bit_text", "utf8", "1\r\n2\r\nZa\xBF\xF3", "1\r\n2\r\nZa", 3},
    DecodeCase{"utf8_overlong", "UTF-8", "a\n\n\xC0\xAF", "a\n\n", 3},
    DecodeCase{"utf8_overlong_three_bytes", "UTF-8", "\xE0\x80\xAF", "", 1},
    DecodeCase{"utf8_surrogate", "UTF-8", "x\xED\xA0\x80", "x", 1},
    DecodeCase{"utf8_above_unicode", "UTF-8", "\n\xF4\x90\x80\x80", "\n", 2},
    DecodeCase{"utf8_lone_continuation", "UTF-8", "ab\x80", "ab", 1},
    DecodeCase{"utf8_cut_off", "UTF-8", "a\r\nb\xE2\x82", "a\r\nb", 2},
    DecodeCase{"utf8_cut_short", "UTF-8",
               "\xE2\x82"
               "a",
               "", 1},
    // A CR alone ends no line.
    DecodeCase{"utf8_cr_alone", "UTF-8", "a\rb\r\xFF", "a\rb\r", 1}};

// Named by their rows, so that a build can leave out the rows of its system's character sets.
INSTANTIATE_TEST_SUITE_P(Inputs, DecodeTest, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return std::string(info.param.szName); });

TEST(CCharsetSourceTest, UnknownSetIsNone)
{
    for (const char* szSet : {"no-such-set", "", "windows-1250//IGNORE"})
    {
        SCOPED_TRACE(szSet);
        EXPECT_EQ(ResolveInputCharset(szSet), std::nullopt);
    }
}

/// A source that hands out its bytes, then fails.
class CFailingSource : public CMemorySource
{
public:
    using CMemorySource::CMemorySource;
    bool Failed() const override { return AllRead(); }
};

// A character cut off by a failed read is the read's fault, not the text's.
TEST(CCharsetSourceTest, ReadFailureIsNoFault)
{
    const std::pair<const char*, const char*> cases[] = {
        {"UTF-8", "ab\xE2\x82"},
        {"SHIFT_JIS", "ab\x82"},
#ifndef _WIN32
        // A shift sequence alone; Windows converts no set that has them.
        {"ISO-2022-JP", "ab\x1B$B\x40"},
#endif
    };
    for (const auto& [szSet, szInput] : cases)
    {
        SCOPED_TRACE(szSet);
        const std::optional<InputCharset> charset = ResolveInputCharset(szSet);
        ASSERT_TRUE(charset.has_value());
        std::unique_ptr<CInputCharsetSource> pSource =
            CInputCharsetSource::Open(std::make_unique<CFailingSource>(szInput, 1), *charset);
        char szBuffer[16];
        std::string strOut;
        while (const std::size_t nCount = pSource->Read(szBuffer, sizeof szBuffer))
            strOut.append(szBuffer, nCount);
        EXPECT_EQ(strOut, "ab");
        EXPECT_TRUE(pSource->Failed());
        EXPECT_EQ(pSource->NotValidLine(), std::nullopt);
    }
}
} // namespace
