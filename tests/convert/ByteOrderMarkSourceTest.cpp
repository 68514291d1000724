/*
 * Tests CByteOrderMarkSource, which wraps an inner source, drops a byte-order mark at the very
 * start and hands UTF-16 and UTF-32 text on as UTF-8. Unmarked bytes pass through unchanged.
 * DecodingTest runs a table of inputs through every pairing of inner piece size and read size, so
 * marks, code units and surrogate pairs get split at many boundaries. Further tests cover an input
 * far larger than the buffers, a read failure that passes through with EIO, and Rewind, which
 * starts over only when the inner source can.
 */
#include "ByteOrderMarkSource.h"
#include "FaultInjectingHost.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <string_view>

namespace
{
using namespace std::string_literals;

constexpr const char* kReplacement = "\xEF\xBF\xBD"; // U+FFFD in UTF-8

/// Everything the source gives, taking it in reads of at most nRead bytes.
std::string ReadAll(CByteOrderMarkSource& source, std::size_t nRead)
{
    std::string strOut;
    std::string strBuffer(nRead, '\0');
    // Reads until a call gives zero bytes. Only the count returned is appended, so bytes left in
    // the buffer from an earlier, longer read never get in.
    while (const std::size_t nCount = source.Read(strBuffer.data(), nRead))
        strOut.append(strBuffer, 0, nCount);
    return strOut;
}

// Whether Marked() must report a recognised mark, also when the mark is the whole input and the
// output is empty.
struct DecodeCase
{
    const char* szName;
    std::string strInput;
    std::string strOutput;
    bool bMarked;
};

std::ostream& operator<<(std::ostream& os, const DecodeCase& c)
{
    return os << c.szName;
}

class DecodingTest : public ::testing::TestWithParam<DecodeCase>
{
};

// Every split of the input into pieces and of the output into reads gives the same bytes.
TEST_P(DecodingTest, GivesUtf8)
{
    const DecodeCase& c = GetParam();
    // Piece sizes 1, 2, 3 and 5 split marks and 2- and 4-byte units at many offsets; 1 << 20 hands
    // the whole input over at once.
    for (const std::size_t nPiece : {1, 2, 3, 5, 1 << 20})
    {
        for (const std::size_t nRead : {1, 2, 3, 64 * 1024})
        {
            SCOPED_TRACE("pieces of " + std::to_string(nPiece) + ", reads of " +
                         std::to_string(nRead));
            CByteOrderMarkSource source(std::make_unique<CMemorySource>(c.strInput, nPiece));
            // Marked() is asked before any Read, so it must answer without the caller having read
            // anything.
            EXPECT_EQ(source.Marked(), c.bMarked);
            EXPECT_EQ(ReadAll(source, nRead), c.strOutput);
            // Invalid or incomplete units become replacement characters, never a failure.
            EXPECT_FALSE(source.Failed());
        }
    }
}

// A mark counts only at the very start and only once: a second one, or one behind other bytes, is
// text. Unpaired surrogates, UTF-32 values beyond Unicode or in the surrogate range, and
// incomplete final units each become one replacement character.
const DecodeCase kDecodingCases[] = {
    DecodeCase{"empty", "", "", false},
    DecodeCase{"no_mark", "1\r\nA\n", "1\r\nA\n", false},
    DecodeCase{"eight_bit_bytes_unchanged", "\xE9t\xE9\xFF\xFE", "\xE9t\xE9\xFF\xFE", false},
    DecodeCase{"half_a_utf8_mark", "\xEF\xBB", "\xEF\xBB", false},
    DecodeCase{"mark_not_first", " \xEF\xBB\xBF", " \xEF\xBB\xBF", false},
    DecodeCase{"utf8_mark",
               "\xEF\xBB\xBF"
               "1\r\n\xC3\xA9",
               "1\r\n\xC3\xA9", true},
    DecodeCase{"utf8_mark_alone", "\xEF\xBB\xBF", "", true},
    DecodeCase{"utf8_second_mark_is_text", "\xEF\xBB\xBF\xEF\xBB\xBF", "\xEF\xBB\xBF", true},
    DecodeCase{"utf16le",
               "\xFF\xFE"
               "A\0\xE9\0\r\0\n\0"s,
               "A\xC3\xA9\r\n", true},
    DecodeCase{"utf16be", "\xFE\xFF\0A\x20\xAC\x4E\x16"s, "A\xE2\x82\xAC\xE4\xB8\x96", true},
    DecodeCase{"utf16_mark_alone", "\xFF\xFE", "", true},
    DecodeCase{"utf16_zero_character", "\xFE\xFF\0\0\0A"s, "\0A"s, true},
    DecodeCase{"utf16_second_mark_is_text", "\xFF\xFE\xFF\xFE", "\xEF\xBB\xBF", true},
    DecodeCase{"surrogate_pair", "\xFF\xFE\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80", true},
    DecodeCase{"highest_pair", "\xFE\xFF\xDB\xFF\xDF\xFF", "\xF4\x8F\xBF\xBF", true},
    DecodeCase{"high_surrogate_then_letter",
               "\xFF\xFE\x3D\xD8"
               "A\0"s,
               kReplacement + "A"s, true},
    DecodeCase{"high_surrogate_at_end", "\xFF\xFE\x3D\xD8", kReplacement, true},
    DecodeCase{"two_highs_then_low", "\xFE\xFF\xD8\x3D\xD8\x3D\xDE\x00"s,
               kReplacement + "\xF0\x9F\x98\x80"s, true},
    DecodeCase{"lone_low_surrogate", "\xFE\xFF\xDE\x00\0A"s, kReplacement + "A"s, true},
    DecodeCase{"odd_final_byte",
               "\xFF\xFE"
               "A\0B"s,
               "A"s + kReplacement, true},
    DecodeCase{"high_surrogate_and_odd_byte",
               "\xFF\xFE\x3D\xD8"
               "B",
               kReplacement + std::string(kReplacement), true},
    DecodeCase{"utf16le_mark_and_odd_zero", "\xFF\xFE\0"s, kReplacement, true},
    DecodeCase{"utf32le",
               "\xFF\xFE\0\0"
               "A\0\0\0\x00\xF6\x01\0"s,
               "A\xF0\x9F\x98\x80", true},
    DecodeCase{"utf32be", "\0\0\xFE\xFF\0\0\0A\0\0\x00\xE9"s, "A\xC3\xA9", true},
    DecodeCase{"utf32_mark_alone", "\xFF\xFE\0\0"s, "", true},
    DecodeCase{"utf32_beyond_unicode", "\0\0\xFE\xFF\0\x11\0\0\0\0\0A"s, kReplacement + "A"s, true},
    DecodeCase{"utf32_surrogate_value", "\0\0\xFE\xFF\0\0\xD8\0"s, kReplacement, true},
    DecodeCase{"utf32_incomplete_last_unit",
               "\xFF\xFE\0\0"
               "A\0\0\0B\0"s,
               "A"s + kReplacement, true}};

INSTANTIATE_TEST_SUITE_P(Inputs, DecodingTest, ::testing::ValuesIn(kDecodingCases),
                         testfiles::CaseName());

// Far more than the decoder's buffers, so that units and characters straddle every boundary.
TEST(Decoding, LongUtf16Text)
{
    // One unit is 20 UTF-16 bytes, so 100000 of them make 2,000,002 input bytes with the mark.
    // Pieces of 7 put boundaries inside units and inside the surrogate pair.
    const std::string strUnit = "Gr\xC3\xBC\xC3\x9F"
                                "e \xF0\x9F\x98\x80\r\n";
    const std::string strUnitLe = "G\0r\0\xFC\0\xDF\0"
                                  "e\0 \0\x3D\xD8\x00\xDE\r\0\n\0"s;
    std::string strInput = "\xFF\xFE";
    std::string strExpected;
    for (int i = 0; i < 100000; ++i)
    {
        strInput += strUnitLe;
        strExpected += strUnit;
    }
    for (const std::size_t nPiece : {7, 1 << 20})
    {
        CByteOrderMarkSource source(std::make_unique<CMemorySource>(strInput, nPiece));
        EXPECT_EQ(ReadAll(source, 64 * 1024), strExpected);
    }
}

// A failure is the inner source's to report, with its error number; what came before it is
// still handed on.
TEST(Decoding, ReadFailurePassesThrough)
{
    // One unmarked input and one UTF-16 input, so the failure is seen both on the pass-through
    // path and on the converting path.
    for (const std::string& strInput : {"AB"s, "\xFF\xFE"
                                               "A\0B"s})
    {
        // Readable up to the input's size, so every byte arrives before a read fails.
        testsupport::CFaultInjectingHost files(strInput, {.nReadable = strInput.size()});
        CByteOrderMarkSource source(files.OpenSource("in.srt").pStream);
        EXPECT_FALSE(ReadAll(source, 16).empty());
        EXPECT_TRUE(source.Failed());
        EXPECT_EQ(source.Error(), EIO);
    }
}

// Rewound partway, a source gives its text again from the first character, its mark looked for
// anew; a stream cannot rewind and reads on where it was.
TEST(Decoding, RewindStartsOverWhereTheSourceCan)
{
    const std::string strInput = "\xFF\xFE"
                                 "A\0\xE9\0\r\0\n\0"s;
    testsupport::CFaultInjectingHost files(strInput, {}, 3);
    CByteOrderMarkSource file(files.OpenSource("in.srt").pStream);
    char cFirst = 0;
    // One byte is taken, then Rewind restarts from the file's first byte: the mark is found again
    // and none of the text is lost.
    EXPECT_EQ(file.Read(&cFirst, 1), 1u);
    EXPECT_TRUE(file.Rewind());
    EXPECT_TRUE(file.Marked());
    EXPECT_EQ(ReadAll(file, 2), "A\xC3\xA9\r\n");

    CByteOrderMarkSource stream(std::make_unique<CMemorySource>(strInput, 3));
    EXPECT_EQ(stream.Read(&cFirst, 1), 1u);
    // A memory source cannot rewind: Rewind reports false, and the next read goes on after the A
    // already taken.
    EXPECT_FALSE(stream.Rewind());
    EXPECT_EQ(ReadAll(stream, 2), "\xC3\xA9\r\n");
}
} // namespace
