// The character sets of the command line's output and input, and the extension of outputs
// written beside their inputs. Every expected byte is written out by hand from the code pages'
// tables.

#include "CliRun.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <locale.h>

namespace
{
using testfiles::CTempDir;
using testfiles::ReadBytes;
using testfiles::WriteBytes;
namespace fs = std::filesystem;

const std::string kFirst = "1\n00:00:01,000 --> 00:00:02,000\n";    // text on line 3
const std::string kSecond = "\n2\n00:00:03,000 --> 00:00:04,000\n"; // text on line 7

/// The UTF-16 code units of svText, each as two bytes in the order given.
std::string Utf16(std::u16string_view svText, bool bLittleEndian)
{
    std::string strBytes;
    for (const char16_t c : svText)
    {
        const char cLow = static_cast<char>(c & 0xFF);
        const char cHigh = static_cast<char>(c >> 8);
        strBytes += bLittleEndian ? cLow : cHigh;
        strBytes += bLittleEndian ? cHigh : cLow;
    }
    return strBytes;
}

const std::string kFirstUtf16Le = Utf16(u"1\n00:00:01,000 --> 00:00:02,000\n", true);

/// Records of one text line at kFirst's time, as many as fill a source's first bytes, and their
/// output at 25 frames per second in the source's set.
struct Filled
{
    std::string strSource;
    std::string strOutput;
};

Filled Filling(std::size_t nBytes, const std::string& strText = "Line")
{
    Filled filled;
    while (filled.strSource.size() < nBytes)
    {
        filled.strSource += kFirst + strText + "\n\n";
        filled.strOutput += "{25}{50}" + strText + "\r\n";
    }
    return filled;
}

// A text of 4-byte characters over the source's first 64 KiB boundary behind nPad ASCII bytes:
// of the four rows one cuts a character wherever a read ends near that boundary, whatever its
// read sizes.
constexpr std::size_t kBeforeBoundary = 64 * 1024 - 512;
std::string Smileys()
{
    std::string strText;
    for (int i = 0; i < 240; ++i)
        strText += "\xF0\x9F\x98\x80";
    return strText;
}

ReadingCase CutAtABoundary(const char* szName, std::size_t nPad)
{
    const std::string strText = std::string(nPad, 'x') + Smileys();
    return {szName,
            "--utf8-first --input-encoding windows-1252 --encoding UTF-8",
            Filling(kBeforeBoundary).strSource + kFirst + strText + "\n",
            0,
            Filling(kBeforeBoundary).strOutput + "{25}{50}" + strText + "\r\n",
            ""};
}

// Each source converted to standard output (see ReadingCase).
const ReadingCase kCliReadingCases[] = {
    // Polish, Czech and Russian letters in their players' code pages; the name in any case.
    ReadingCase{"polish_to_windows_1250", "--encoding windows-1250",
                kFirst + "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9B\x6C\xC4\x85 "
                         "ja\xC5\xBA\xC5\x84 \xC5\x81\xC5\x9A\xC5\xBB\n",
                0, "{25}{50}Za\xBF\xF3\xB3\xE6 g\xEA\x9C\x6C\xB9 ja\x9F\xF1 \xA3\x8C\xAF\r\n", ""},
    ReadingCase{"czech_to_windows_1250", "--encoding WINDOWS-1250",
                kFirst + "P\xC5\x99\xC3\xADli\xC5\xA1 \xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD "
                         "k\xC5\xAF\xC5\x88|\xC4\x9B \xC5\x98\xC4\x8C\n",
                0, "{25}{50}P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2|\xEC \xD8\xC8\r\n", ""},
    ReadingCase{"russian_to_windows_1251", "--encoding cp1251",
                kFirst +
                    "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\n\xD1\x91\xD0\x81\xD0\xAF\n",
                0, "{25}{50}\xCF\xF0\xE8\xE2\xE5\xF2|\xB8\xA8\xDF\r\n", ""},
    // Curly quotes and the ellipsis are windows-1250's own; ISO-8859-2 writes the ellipsis
    // as three dots, by the C locale's table, and counts it as a near form.
    ReadingCase{"quotes_to_windows_1250", "--encoding windows-1250",
                kFirst + "\xE2\x80\x9ETak\xE2\x80\xA6\xE2\x80\x9D\n", 0,
                "{25}{50}\x84Tak\x85\x94\r\n", ""},
    ReadingCase{"ellipsis_to_iso_8859_2", "--encoding ISO-8859-2",
                kFirst + "Tak\xE2\x80\xA6 \xC5\xBC\n", 1, "{25}{50}Tak... \xBF\r\n",
                "quorvane-cli: 1 character has no form in ISO-8859-2 and was written as a near "
                "form: film.srt (first on line 3)\n"},
    // A Russian line in the Polish code page: every letter a near form, counted with the "?"
    // of a character that has none.
    ReadingCase{"cyrillic_to_windows_1250", "--encoding windows-1250",
                kFirst + "A\n" + kSecond +
                    "\xD0\xAF \xD0\x94\xD0\xB6\xD0\xB5\xD0\xB9\xD0\xBC\xD1\x81\n"
                    "\xE4\xB8\x96\n",
                1, "{25}{50}A\r\n{75}{100}YA Dzhejms|?\r\n",
                "quorvane-cli: 8 characters have no form in windows-1250 (7 written as near forms, "
                "1 as \"?\"): film.srt (first on line 7)\n"},
    ReadingCase{"cyrillic_letters_only_to_windows_1250", "--encoding windows-1250",
                kFirst + "\xD0\xAF\xD0\xB0\n", 1, "{25}{50}YAa\r\n",
                "quorvane-cli: 2 characters have no form in windows-1250 and were written as "
                "near forms: film.srt (first on line 3)\n"},
    // A windows-1250 source read in its set: to UTF-8, by --encoding or by default, and kept
    // in its set, bytes that UTF-8 would refuse and all.
    ReadingCase{"windows_1250_source_to_utf8", "--input-encoding windows-1250 --encoding UTF-8",
                kFirst + "Za\xBF\xF3\xB3\xE6 \x84\x9C\x94\n", 0,
                "{25}{50}Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 \xE2\x80\x9E\xC5\x9B\xE2\x80\x9D\r\n",
                ""},
    ReadingCase{"input_encoding_alone_writes_utf8", "--input-encoding windows-1250",
                kFirst + "\xB9\xE6\n", 0, "{25}{50}\xC4\x85\xC4\x87\r\n", ""},
    ReadingCase{"windows_1250_kept", "--input-encoding windows-1250 --encoding windows-1250",
                kFirst + "\xB9\xE6\x84\x85\x94\n", 0, "{25}{50}\xB9\xE6\x84\x85\x94\r\n", ""},
    ReadingCase{"windows_1251_source_to_utf16le",
                "--input-encoding windows-1251 --encoding UTF-16LE", kFirst + "\xCF\xF0\n", 0,
                "\xFF\xFE" + Utf16(u"{25}{50}\u041F\u0440\r\n", true), ""},
    // A marked source is read as its mark says, whatever --input-encoding names.
    ReadingCase{"utf16le_source_to_windows_1252", "--encoding windows-1252",
                "\xFF\xFE" + kFirstUtf16Le + Utf16(u"caf\u00E9 \u20AC \u201Cx\u201D\n", true), 0,
                "{25}{50}caf\xE9 \x80 \x93x\x94\r\n", ""},
    ReadingCase{"utf16be_source_over_input_encoding",
                "--input-encoding windows-1251 --encoding windows-1250",
                "\xFE\xFF" + Utf16(u"1\n00:00:01,000 --> 00:00:02,000\n\u0105\n", false), 0,
                "{25}{50}\xB9\r\n", ""},
    ReadingCase{"utf8_marked_source_without_mark", "--encoding UTF-8",
                "\xEF\xBB\xBF" + kFirst + "\xC4\x85\n", 0, "{25}{50}\xC4\x85\r\n", ""},
    // One mark, never two: UTF-16 writes its own, UTF-8 with --mark.
    ReadingCase{"utf16le_with_mark", "--encoding UTF-16LE --mark",
                "\xEF\xBB\xBF" + kFirst + "\xC4\x85\n", 0,
                "\xFF\xFE" + Utf16(u"{25}{50}\u0105\r\n", true), ""},
    ReadingCase{"utf16_little_endian_by_default", "--encoding utf-16", kFirst + "A\n", 0,
                "\xFF\xFE" + Utf16(u"{25}{50}A\r\n", true), ""},
    ReadingCase{"utf16be_header", "--encoding UTF-16BE --header", kFirst + "A\n", 0,
                "\xFE\xFF" + Utf16(u"{1}{1}25\r\n{25}{50}A\r\n", false), ""},
    ReadingCase{"utf8_with_mark_from_marked_source", "--encoding UTF-8 --mark",
                "\xEF\xBB\xBF" + kFirst + "\xC4\x85\n", 0, "\xEF\xBB\xBF{25}{50}\xC4\x85\r\n", ""},
    ReadingCase{"mark_alone", "--mark", kFirst + "\xC4\x85\n", 0,
                "\xEF\xBB\xBF{25}{50}\xC4\x85\r\n", ""},
    // MicroDVD has no mark unless --mark asks for one, whatever the source had.
    ReadingCase{"marked_source_written_without_mark", "", "\xEF\xBB\xBF" + kFirst + "\xC4\x85\n", 0,
                "{25}{50}\xC4\x85\r\n", ""},
    ReadingCase{"marked_utf16_source_written_without_mark", "",
                "\xFF\xFE" + kFirstUtf16Le + Utf16(u"\u0105\n", true), 0, "{25}{50}\xC4\x85\r\n",
                ""},
    ReadingCase{"mark_on_marked_source", "--mark", "\xEF\xBB\xBF" + kFirst + "\xC4\x85\n", 0,
                "\xEF\xBB\xBF{25}{50}\xC4\x85\r\n", ""},
    // Characters without a form: written as "?", counted once per file, with the line where
    // the text of the first one's subtitle begins; the output is written.
    ReadingCase{"cjk_to_windows_1250", "--encoding windows-1250",
                kFirst + "A\n" + kSecond +
                    "x\n\xE4\xB8\x96\xE7\x95\x8C \xC4\x85\n\n"
                    "3\n00:00:05,000 --> 00:00:06,000\n\xE4\xB8\x96\n",
                1, "{25}{50}A\r\n{75}{100}x|?? \xB9\r\n{125}{150}?\r\n",
                "quorvane-cli: 3 characters have no form in windows-1250 and became \"?\": "
                "film.srt (first on line 7)\n"},
    ReadingCase{"one_character_without_form", "--encoding windows-1251 --header --markup",
                kFirst + "<i>\xE4\xB8\x96</i>\n", 1, "{1}{1}25\r\n{25}{50}{y:i}?\r\n",
                "quorvane-cli: 1 character has no form in windows-1251 and became \"?\": "
                "film.srt (first on line 3)\n"},
    // A stateful set that announces itself at its start counts the same (Thai has no form
    // in ISO-2022-KR, Korean is shifted out).
    ReadingCase{"thai_to_iso_2022_kr", "--encoding ISO-2022-KR",
                kFirst + "\xEA\xB0\x80\xE0\xB8\x81\n", 1, "\x1B$)C{25}{50}\x0E\x30\x21\x0F?\r\n",
                "quorvane-cli: 1 character has no form in ISO-2022-KR and became \"?\": "
                "film.srt (first on line 3)\n"},
    // A malformed UTF-16 sequence became U+FFFD, which counts the same.
    ReadingCase{"unpaired_surrogate", "--encoding windows-1250",
                "\xFF\xFE" + kFirstUtf16Le + Utf16(u"A", true) + std::string("\x00\xD8", 2) +
                    Utf16(u"B\n", true),
                1, "{25}{50}A?B\r\n",
                "quorvane-cli: 1 character has no form in windows-1250 and became \"?\": "
                "film.srt (first on line 3)\n"},
    // A source not valid in its set stops; a stream has the lines before the fault.
    ReadingCase{"not_valid_utf8", "--encoding windows-1250",
                kFirst + "A\n" + kSecond + "B\n" + "\n3\n00:00:05,000 --> 00:00:06,000\n" +
                    "\xC5\n",
                1, "{25}{50}A\r\n{75}{100}B\r\n",
                "quorvane-cli: Not valid UTF-8: film.srt (line 11); give --input-encoding the "
                "character set the file is in\n"},
    ReadingCase{"not_valid_in_named_set", "--input-encoding Windows-1250",
                kFirst + "A\n" + kSecond + "B\x98\n", 1, "{25}{50}A\r\n",
                "quorvane-cli: Not valid Windows-1250: film.srt (line 7); give --input-encoding "
                "the character set the file is in\n"},
    // MicroDVD sources and SubRip output go through the same sets; the format is told from
    // the text as read in its set.
    ReadingCase{"microdvd_windows_1250_retimed", "--input-encoding windows-1250 -r 50",
                "{1}{1}25\r\n{25}{50}Za\xBF\xF3|\xB9\r\n", 0,
                "{50}{100}Za\xC5\xBC\xC3\xB3|\xC4\x85\r\n", ""},
    ReadingCase{"microdvd_to_subrip_windows_1251", "--to subrip --encoding cp1251",
                "{1}{1}25\n{25}{50}\xD0\x9F\xD1\x80|\xD1\x91\n", 0,
                "1\r\n00:00:01,000 --> 00:00:02,000\r\n\xCF\xF0\r\n\xB8\r\n\r\n", ""},
    ReadingCase{"microdvd_not_valid_utf8", "--encoding windows-1250",
                "{1}{1}25\n{25}{50}A\n{50}{75}\xFF\n", 1, "{25}{50}A\r\n",
                "quorvane-cli: Not valid UTF-8: film.srt (line 3); give --input-encoding the "
                "character set the file is in\n"},
    ReadingCase{"microdvd_no_form_line", "--encoding windows-1250",
                "{1}{1}25\n{25}{50}A\n\n{50}{75}\xE4\xB8\x96\n", 1, "{25}{50}A\r\n{50}{75}?\r\n",
                "quorvane-cli: 1 character has no form in windows-1250 and became \"?\": "
                "film.srt (first on line 4)\n"},
    // --utf8-first: an unmarked source valid UTF-8 throughout is UTF-8, any other is in the
    // named set, a fault late in the file included; a mark still decides.
    ReadingCase{"utf8_first_utf8_source",
                "--utf8-first --input-encoding windows-1250 "
                "--encoding windows-1250 --markup",
                kFirst + "<i>Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87</i>\n", 0,
                "{25}{50}{y:i}Za\xBF\xF3\xB3\xE6\r\n", ""},
    ReadingCase{"utf8_first_code_page_source",
                "--utf8-first --input-encoding windows-1250 --encoding windows-1250",
                kFirst + "Za\xC5\xBC\n" + kSecond + "\xB9\xE6\n", 0,
                "{25}{50}Za\xC5\xBC\r\n{75}{100}\xB9\xE6\r\n", ""},
    ReadingCase{"utf8_first_to_utf8_reads_windows_1252",
                "--utf8-first --input-encoding windows-1252 --encoding UTF-8",
                kFirst + "caf\xE9 \x80\n", 0, "{25}{50}caf\xC3\xA9 \xE2\x82\xAC\r\n", ""},
    ReadingCase{"utf8_first_cut_character_is_the_set",
                "--utf8-first --input-encoding windows-1250 --encoding UTF-8",
                kFirst + "\xC4\x85\xC4", 0, "{25}{50}\xC3\x84\xE2\x80\xA6\xC3\x84\r\n", ""},
    ReadingCase{"utf8_first_marked_source",
                "--utf8-first --input-encoding windows-1251 "
                "--encoding windows-1250",
                "\xEF\xBB\xBF" + kFirst + "\xC4\x85\n", 0, "{25}{50}\xB9\r\n", ""},
    ReadingCase{"utf8_first_alone_reads_utf8", "--utf8-first", kFirst + "\xC4\x85\n", 0,
                "{25}{50}\xC4\x85\r\n", ""},
    // The whole file is checked, not its first read.
    ReadingCase{"utf8_first_fault_after_a_megabyte",
                "--utf8-first --input-encoding windows-1250 --encoding UTF-8",
                Filling(std::size_t{1} << 20).strSource + kFirst + "\xB9\xE6\n", 0,
                Filling(std::size_t{1} << 20).strOutput + "{25}{50}\xC4\x85\xC4\x87\r\n", ""},
    CutAtABoundary("utf8_first_cut_by_a_read_0", 0),
    CutAtABoundary("utf8_first_cut_by_a_read_1", 1),
    CutAtABoundary("utf8_first_cut_by_a_read_2", 2),
    CutAtABoundary("utf8_first_cut_by_a_read_3", 3),
    // Without the options the bytes pass as they are, as ever.
    ReadingCase{"no_option_keeps_bytes", "", kFirst + "\xB9\xC4\x85\xFF\n", 0,
                "{25}{50}\xB9\xC4\x85\xFF\r\n", ""}};

INSTANTIATE_TEST_SUITE_P(Sets, CliReadingTest, ::testing::ValuesIn(kCliReadingCases),
                         testfiles::CaseName());

// A source not valid in its set leaves no output: an existing one keeps its content, though
// --overwrite allowed replacing it.
TEST(CliEncoding, NotValidSourceLeavesTheOldOutput)
{
    CTempDir dir;
    WriteBytes(dir / "film.srt", kFirst + "A\n" + kSecond + "\xFF\n");
    WriteBytes(dir / "film.txt", "old");
    WriteBytes(dir / "new.srt", kFirst + "A\n" + kSecond + "\xFF\n");

    const CliResult result = RunCli(dir, "--overwrite --encoding windows-1250 film.srt new.srt");

    EXPECT_EQ(result.nExit, 1);
    EXPECT_EQ(result.strErr, "quorvane-cli: Not valid UTF-8: film.srt (line 7); give "
                             "--input-encoding the character set the file is in\n"
                             "quorvane-cli: Not valid UTF-8: new.srt (line 7); give "
                             "--input-encoding the character set the file is in\n");
    EXPECT_EQ(ReadBytes(dir / "film.txt"), "old");
    EXPECT_FALSE(fs::exists(dir / "new.txt"));
}

// Standard input cannot be read twice: its first 4 MiB tell its set. Valid UTF-8 there, it is
// read as UTF-8, and a byte further on that is not stops it as in any set; the same file on disk
// is read twice and converts.
TEST(CliEncoding, Utf8FirstTellsStandardInputByItsFirstBytes)
{
    CTempDir dir;
    const Filled filled = Filling((std::size_t{4} << 20) + 100);
    WriteBytes(dir / "film.srt", filled.strSource + kFirst + "\xB9\n");
    const std::size_t nRecords =
        filled.strOutput.size() / std::string_view("{25}{50}Line\r\n").size();
    const std::string strOptions = "--utf8-first --input-encoding windows-1250 -o - ";

    const CliResult stream = RunCli(dir, strOptions + "-", "film.srt");
    EXPECT_EQ(stream.nExit, 1);
    EXPECT_EQ(stream.strErr, "quorvane-cli: Not valid UTF-8: - (line " +
                                 std::to_string(4 * nRecords + 3) +
                                 "); give --input-encoding the character set the file is in\n");
    EXPECT_TRUE(stream.strOut == filled.strOutput);

    const CliResult file = RunCli(dir, strOptions + "film.srt");
    EXPECT_EQ(file.nExit, 0);
    EXPECT_TRUE(file.strOut == filled.strOutput + "{25}{50}\xC4\x85\r\n");
}

// Telling a UTF-8 source from one in a code page costs no memory that grows with the source: a
// file is read twice, and of standard input at most 4 MiB are held. Converting 68 MB, from a file
// and from standard input, peaks within 8 MiB of converting one record; held whole, the source
// alone would be 68 MB.
TEST(CliEncoding, Utf8FirstMemoryStaysFlatWhateverTheSourceSize)
{
    if (QUORVANE_SANITIZED != 0)
        GTEST_SKIP() << "the sanitizers' shadow memory and quarantine make resident memory no "
                        "measure of the program's";
    CTempDir dir;
    std::string strText = "Line ";
    for (int i = 0; i < 70; ++i)
        strText += "\xC4\x85"; // valid UTF-8 throughout, so all of it is checked
    const Filled large = Filling(std::size_t{68} << 20, strText);
    WriteBytes(dir / "large.srt", large.strSource);
    WriteBytes(dir / "small.srt", kFirst + strText + "\n");
    const auto peakKiB = [&dir](const char* szSource, const char* szStdin)
    {
        fs::remove(dir / "out.txt");
        const CliResult result = RunCli(
            dir, std::string("--utf8-first --input-encoding windows-1250 -o out.txt ") + szSource,
            szStdin, "'" QUORVANE_PEAK_MEMORY "' peak.txt");
        EXPECT_EQ(result.nExit, 0) << result.strErr;
        return std::strtol(ReadBytes(dir / "peak.txt").c_str(), nullptr, 10);
    };

    const long nSmallKiB = peakKiB("small.srt", nullptr);
    const long nFileKiB = peakKiB("large.srt", nullptr);
    EXPECT_TRUE(ReadBytes(dir / "out.txt") == large.strOutput);
    const long nStdinKiB = peakKiB("-", "large.srt");
    EXPECT_TRUE(ReadBytes(dir / "out.txt") == large.strOutput);

    constexpr long kGrowthKiB = 8 * 1024;
    EXPECT_GT(nSmallKiB, 0);
    EXPECT_LT(nFileKiB, nSmallKiB + kGrowthKiB) << "from a file";
    EXPECT_LT(nStdinKiB, nSmallKiB + kGrowthKiB) << "from standard input";
}

// The output does not depend on the user's locale: under a UTF-8 locale glibc would write "a"
// for "ä" in ASCII.
TEST(CliEncoding, ConvertsInTheCLocale)
{
    const locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
    if (utf8 == nullptr)
        GTEST_SKIP() << "no C.UTF-8 locale on this machine";
    freelocale(utf8);
    CTempDir dir;
    WriteBytes(dir / "film.srt", kFirst + "\xC3\xA4\xE2\x80\xA6\n");

    ::setenv("LC_ALL", "C.UTF-8", 1);
    const CliResult result = RunCli(dir, "--encoding ASCII -o - film.srt");
    ::unsetenv("LC_ALL");

    EXPECT_EQ(result.nExit, 1);
    EXPECT_EQ(result.strOut, "{25}{50}?...\r\n");
    EXPECT_EQ(result.strErr, "quorvane-cli: 2 characters have no form in ASCII (1 written as a "
                             "near form, 1 as \"?\"): film.srt (first on line 3)\n");
}

// --extension names the outputs beside their inputs, dot or not; -o and streams keep theirs.
TEST(CliEncoding, ExtensionNamesOutputsBesideInputs)
{
    CTempDir dir;
    WriteBytes(dir / "a.srt", kFirst + "A\n");
    WriteBytes(dir / "b.srt", kFirst + "B\n");
    WriteBytes(dir / "c", kFirst + "C\n");

    EXPECT_EQ(RunCli(dir, "--extension sub a.srt b.srt").nExit, 0);
    EXPECT_EQ(RunCli(dir, "--extension .sub c").nExit, 0);
    EXPECT_EQ(RunCli(dir, "--extension sub -o out.txt a.srt").nExit, 0);
    const CliResult stream = RunCli(dir, "--extension sub -", "a.srt");

    EXPECT_EQ(ReadBytes(dir / "a.sub"), "{25}{50}A\r\n");
    EXPECT_EQ(ReadBytes(dir / "b.sub"), "{25}{50}B\r\n");
    EXPECT_EQ(ReadBytes(dir / "c.sub"), "{25}{50}C\r\n");
    EXPECT_EQ(ReadBytes(dir / "out.txt"), "{25}{50}A\r\n");
    EXPECT_EQ(stream.strOut, "{25}{50}A\r\n");
    EXPECT_FALSE(fs::exists(dir / "a.txt"));
    EXPECT_FALSE(fs::exists(dir / "b.txt"));
    EXPECT_FALSE(fs::exists(dir / "-.sub"));
}
} // namespace
