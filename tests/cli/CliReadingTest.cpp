// How the command line reads real files: the source line of a fault in its message, what
// --lenient reads, skips and says, and what MicroDVD sources give, told by their content alone.

#include "CliRun.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace
{
using testfiles::CTempDir;
using testfiles::Fixture;
using testfiles::WriteBytes;
namespace fs = std::filesystem;

const std::string kLongLine(1100, 'x'); // more than a record's text holds

/// ASCII text as UTF-16 LE behind its mark.
std::string MarkedUtf16Le(std::string_view ascii)
{
    std::string strBytes = "\xFF\xFE";
    for (const char c : ascii)
        strBytes += {c, '\0'};
    return strBytes;
}

TEST_P(CliReadingTest, WritesAndSays)
{
    const ReadingCase& c = GetParam();
    CTempDir dir;
    WriteBytes(dir / "film.srt", c.strSource);

    const CliResult result = RunCli(dir, std::string(c.szOptions) + " -o - film.srt");

    EXPECT_EQ(result.nExit, c.nExit);
    EXPECT_EQ(result.strOut, c.strStdout);
    EXPECT_EQ(result.strErr, c.strStderr);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, CliReadingTest,
    ::testing::Values(
        // The line of the fault, by default.
        ReadingCase{"bad_number_behind_blank_lines", "",
                    "1\n00:00:01,000 --> 00:00:02,000\nA\n\n\n  x\n", 1, "{25}{50}A\r\n",
                    "quorvane-cli: Invalid format: film.srt subtitle #2 (line 6)\n" +
                        kLenientAdvice},
        ReadingCase{"bad_timing", "",
                    "1\r\n00:00:01,000 --> 00:00:02,000\r\nA\r\n\r\n"
                    "2\r\n00:00:03,000 => 00:00:04,000\r\nB\r\n",
                    1, "{25}{50}A\r\n",
                    "quorvane-cli: Invalid format: film.srt subtitle #2 (line 6)\n" +
                        kLenientAdvice},
        ReadingCase{
            "bad_timing_at_end_of_input", "",
            "1\n00:00:01,000 --> 00:00:02,000\nA\n\n2\n00:00:03,000 -->\n\n", 1, "{25}{50}A\r\n",
            "quorvane-cli: Invalid format: film.srt subtitle #2 (line 7)\n" + kLenientAdvice},
        ReadingCase{"text_too_long", "",
                    "1\n00:00:01,000 --> 00:00:02,000\nA\n\n2\n00:00:03,000 --> 00:00:04,000\nB\n" +
                        kLongLine + "\n\n3\n00:00:05,000 --> 00:00:06,000\nC\n",
                    1, "{25}{50}A\r\n",
                    "quorvane-cli: Text too long: film.srt subtitle #2 (line 8)\n" +
                        kLenientAdvice},
        // A CR alone ends lines, and is counted, when the first line end is one.
        ReadingCase{"line_of_cr_only_file", "",
                    "1\r00:00:01,000 --> 00:00:02,000\rA\r\r"
                    "2\r00:00:03,000 --> 00:00:04,000\rB\r\rx\r",
                    1, "{25}{50}A\r\n{75}{100}B\r\n",
                    "quorvane-cli: Invalid format: film.srt subtitle #3 (line 9)\n" +
                        kLenientAdvice},
        // The timing forms players read: by default the first one stops the film.
        ReadingCase{"player_forms_by_default", "",
                    "1\n00:00:01,000 - > 00:00:02,000\nA\n\n"
                    "00:00:03,000 --> 00:00:04,000\nB\n\n"
                    "3\n00:00:05 --> 00:00:06\nC\n\n"
                    "4\n-00:00:01,000 --> 0:07,040 -> 0:08\nD\n",
                    1, "",
                    "quorvane-cli: Invalid format: film.srt subtitle #1 (line 2)\n" +
                        kLenientAdvice},
        ReadingCase{"player_forms_lenient", "--lenient",
                    "1\n00:00:01,000 - > 00:00:02,000\nA\n\n"
                    "00:00:03,000 --> 00:00:04,000\nB\n\n"
                    "3\n00:00:05 --> 00:00:06\nC\n\n"
                    "4\n-00:00:01,000 --> 00:00:01,000\nD\n\n"
                    "5\n0:07,040 -- > 0:08\nE\n",
                    0, "{25}{50}A\r\n{75}{100}B\r\n{125}{150}C\r\n{-25}{25}D\r\n{176}{200}E\r\n",
                    ""},
        // What lenient reading still cannot read is skipped and reported; the rest is written.
        ReadingCase{"skips_unreadable_subtitle", "--lenient",
                    "1\n00:00:01,000 --> 00:00:02,000\nA\n\n"
                    "2\n00:00:0x --> y\nlost\n\n"
                    "3\n00:00:05,000 --> 00:00:06,000\nC\n",
                    1, "{25}{50}A\r\n{125}{150}C\r\n",
                    "quorvane-cli: Skipped unreadable subtitle: film.srt (line 5)\n"},
        ReadingCase{"skips_text_lines", "--lenient",
                    "1\n00:00:01,000 --> 00:00:02,000\nA\n\n  more text\nand more\n\n"
                    "2\n00:00:03,000 --> 00:00:04,000\nB\n",
                    1, "{25}{50}A\r\n{75}{100}B\r\n",
                    "quorvane-cli: Skipped text lines: film.srt (line 5)\n"},
        ReadingCase{"skips_to_end_of_input", "--lenient",
                    "1\n00:00:01,000 --> 00:00:02,000\nA\n\njunk\n9\n\n", 1, "{25}{50}A\r\n",
                    "quorvane-cli: Skipped text lines: film.srt (line 5)\n"},
        // Each message as it is met, and a text too long is skipped too.
        ReadingCase{"skip_then_text_too_long", "--lenient",
                    "1\n00:00:01,000 --> 00:00:02,000\nA\n\njunk\n\n"
                    "2\n00:00:03,000 --> 00:00:04,000\n" +
                        kLongLine + "\n",
                    1, "{25}{50}A\r\n",
                    "quorvane-cli: Skipped text lines: film.srt (line 5)\n"
                    "quorvane-cli: Skipped subtitle with too long a text: film.srt (line 7)\n"},
        ReadingCase{"text_too_long_lenient", "--lenient",
                    "1\n00:00:01,000 --> 00:00:02,000\nA\n\n2\n00:00:03,000 --> 00:00:04,000\nB\n" +
                        kLongLine + "\n\n3\n00:00:05,000 --> 00:00:06,000\nC\n",
                    1, "{25}{50}A\r\n{125}{150}C\r\n",
                    "quorvane-cli: Skipped subtitle with too long a text: film.srt (line 5)\n"},
        // Nothing readable: one message, and no output.
        ReadingCase{"nothing_read_lenient", "--lenient",
                    "1\n00.00.01,000 --> 00.00.02,000\nA\n\n"
                    "2\n00.00.03,000 --> 00.00.04,000\nB\n",
                    1, "",
                    "quorvane-cli: No subtitle could be read: film.srt (2 timing lines, none "
                    "readable; first on line 1)\n"},
        ReadingCase{"nothing_read_lenient_no_timing", "--lenient", "Title\n\nSome text\n", 1, "",
                    "quorvane-cli: No subtitle could be read: film.srt (no timing line; first on "
                    "line 1)\n"},
        // Cue boundaries, by default and with --lenient: no blank line before the next number
        // and timing, or one of blanks.
        ReadingCase{"cue_without_blank_line", "",
                    "1\n00:00:01,000 --> 00:00:02,000\nA\n2\n00:00:03,000 --> 00:00:04,000\nB\n", 0,
                    "{25}{50}A\r\n{75}{100}B\r\n", ""},
        ReadingCase{"cue_without_blank_line_lenient", "--lenient",
                    "1\n00:00:01,000 --> 00:00:02,000\nA\n2\n0:03 -> 0:04\nB\n", 0,
                    "{25}{50}A\r\n{75}{100}B\r\n", ""},
        ReadingCase{"blank_line_of_blanks", "",
                    "1\r\n00:00:01,000 --> 00:00:02,000\r\nA\r\n \t\r\n"
                    "2\r\n00:00:03,000 --> 00:00:04,000\r\nB\r\n",
                    0, "{25}{50}A\r\n{75}{100}B\r\n", ""},
        ReadingCase{"number_line_then_text", "", "1\n00:00:01,000 --> 00:00:02,000\nA\n2\nB\n", 0,
                    "{25}{50}A|2|B\r\n", ""},
        // A minus before an hour of 0 is kept with --lenient.
        ReadingCase{"minus_zero_hour_lenient", "--lenient -r 100",
                    "1\n-0:00:04,567 --> 0:00:05,000\nA\n", 0, "{-456}{500}A\r\n", ""},
        // A 0x1A ends the input by default, told when more than blank lines follow; --lenient
        // drops it.
        ReadingCase{"end_mark_in_text", "",
                    "1\n00:00:01,000 --> 00:00:02,000\nHel\x1Alo\n\n"
                    "2\n00:00:03,000 --> 00:00:04,000\nB\n",
                    1, "{25}{50}Hel\r\n",
                    "quorvane-cli: Stopped at an end-of-file mark (0x1A), which --lenient reads "
                    "past: film.srt (line 3)\n"},
        ReadingCase{"end_mark_in_text_lenient", "--lenient",
                    "1\n00:00:01,000 --> 00:00:02,000\nHel\x1Alo\n\n"
                    "2\n00:00:03,000 --> 00:00:04,000\nB\n",
                    0, "{25}{50}Hello\r\n{75}{100}B\r\n", ""},
        ReadingCase{"end_mark_last", "", "1\n00:00:01,000 --> 00:00:02,000\nA\n\x1A\r\n", 0,
                    "{25}{50}A\r\n", ""}),
    testfiles::CaseName());

// MicroDVD sources, in film.srt all the same: their content tells. Frames at 23.976 are computed
// with its single-precision value, 23.97599983215332.
const ReadingCase kCliReadingMicroDvdSourcesCases[] = {
    // The rate line gives the source's rate and is not written without --header.
    ReadingCase{"rate_line_same_rate", "", "{1}{1}25\r\n{10}{20}Hello|world\r\n{30}{}Bye\r\n", 0,
                "{10}{20}Hello|world\r\n{30}{105}Bye\r\n", ""},
    ReadingCase{"rate_line_to_ntsc_with_header", "--header -r '23.976 (NTSC)'",
                "{1}{1}25\n{250}{500}Hi\n", 0, "{1}{1}23.976\r\n{239}{479}Hi\r\n", ""},
    ReadingCase{"rate_line_decimal_comma_to_subrip", "--to subrip", "{1}{1}23,976\n{24}{48}A\n", 0,
                "1\r\n00:00:01,001 --> 00:00:02,002\r\nA\r\n\r\n", ""},
    ReadingCase{"from_rate_without_rate_line", "--from-rate 25 -r 50", "{25}{50}A\n", 0,
                "{50}{100}A\r\n", ""},
    ReadingCase{"from_rate_over_rate_line", "--from-rate 50", "{1}{1}25\n{50}{100}A\n", 0,
                "{25}{50}A\r\n", ""},
    ReadingCase{"no_rate", "", "{25}{50}A\n", 1, "",
                "quorvane-cli: Unknown frame rate of: film.srt (give --from-rate)\n"},
    // A rate out of range makes the first line an ordinary subtitle.
    ReadingCase{"out_of_range_rate_line", "", "{1}{1}200\n{25}{50}A\n", 1, "",
                "quorvane-cli: Unknown frame rate of: film.srt (give --from-rate)\n"},
    ReadingCase{"out_of_range_rate_line_is_a_subtitle", "--to subrip --from-rate 25",
                "{1}{1}200\n{25}{50}A\n", 0,
                "1\r\n00:00:00,040 --> 00:00:00,040\r\n200\r\n\r\n"
                "2\r\n00:00:01,000 --> 00:00:02,000\r\nA\r\n\r\n",
                ""},
    // An empty end is the next start when that is later, else three seconds on.
    ReadingCase{"empty_end", "--from-rate 25", "{0}{}A\n\n{50}{75}B\n", 0,
                "{0}{50}A\r\n{50}{75}B\r\n", ""},
    ReadingCase{"unsorted_empty_end", "--from-rate 25", "{100}{}A\n{50}{75}B\n", 0,
                "{100}{175}A\r\n{50}{75}B\r\n", ""},
    ReadingCase{"empty_end_at_ntsc_to_subrip", "--to subrip --from-rate 23.976", "{0}{}A\n", 0,
                "1\r\n00:00:00,000 --> 00:00:03,003\r\nA\r\n\r\n", ""},
    // Signs, and the low 32 bits of long numbers.
    ReadingCase{"signs_and_wrapping", "--from-rate 25",
                "{-25}{+50}A\n{2147483647}{-2147483648}B\n{4294967296}{1}C\n", 0,
                "{-25}{50}A\r\n{2147483647}{-2147483648}B\r\n{0}{1}C\r\n", ""},
    ReadingCase{"stretch", "--from-rate 25 -t 36", "{36000}{90000}A\n", 0, "{36036}{90090}A\r\n",
                ""},
    // SubRip output: a start below 0 is 0, a subtitle ending below 0 is left out.
    ReadingCase{"negative_start_to_subrip", "--to subrip --from-rate 25", "{-25}{+50}A\n", 0,
                "1\r\n00:00:00,000 --> 00:00:02,000\r\nA\r\n\r\n", ""},
    ReadingCase{"one_left_out", "--to subrip --from-rate 25", "{-50}{-25}A\n{25}{50}B\n", 1,
                "1\r\n00:00:01,000 --> 00:00:02,000\r\nB\r\n\r\n",
                "quorvane-cli: 1 subtitle ends before 0:00:00 and was left out: film.srt\n"},
    ReadingCase{"two_left_out_by_offset", "--to subrip --from-rate 25 -s -20",
                "{0}{25}X\n{10}{40}Y\n{75}{100}B\n{25}{50}Z\n", 1,
                "1\r\n00:00:01,000 --> 00:00:02,000\r\nB\r\n\r\n"
                "2\r\n00:00:00,000 --> 00:00:00,000\r\nZ\r\n\r\n",
                "quorvane-cli: 2 subtitles end before 0:00:00 and were left out: film.srt\n"},
    // Control codes become SubRip tags or go; empty lines go; no text is one space.
    ReadingCase{"codes_to_subrip_tags", "--to subrip --from-rate 25",
                "{25}{50}{y:i}Hello|{c:$0000FF}world||{s:20}\n{50}{75}{Y:b}|\n"
                "{75}{100}{Y:u}a|b\n",
                0,
                "1\r\n00:00:01,000 --> 00:00:02,000\r\n<i>Hello</i>\r\n"
                "<font color=\"#FF0000\">world</font>\r\n\r\n"
                "2\r\n00:00:02,000 --> 00:00:03,000\r\n \r\n\r\n"
                "3\r\n00:00:03,000 --> 00:00:04,000\r\n<u>a</u>\r\n<u>b</u>\r\n\r\n",
                ""},
    // Codes stay as they are in MicroDVD output, --markup or not.
    ReadingCase{"codes_kept_in_microdvd", "--from-rate 25 --markup",
                "{25}{50}{y:i}<b>Hi</b>|{\\an8}x\n", 0, "{25}{50}{y:i}<b>Hi</b>|{\\an8}x\r\n", ""},
    // The mark and the line ends, as for SubRip sources.
    ReadingCase{"marked_crlf_to_subrip", "--to subrip", "\xEF\xBB\xBF{1}{1}25\r\n{25}{50}A\r\n", 0,
                "\xEF\xBB\xBF"
                "1\r\n00:00:01,000 --> 00:00:02,000\r\nA\r\n\r\n",
                ""},
    ReadingCase{"utf16_told_by_its_text", "", MarkedUtf16Le("\r\n{1}{1}25\r\n{25}{50}A\r\n"), 0,
                "{25}{50}A\r\n", ""},
    // Bad lines stop the reading, or with --lenient are skipped; the rate line is no
    // subtitle in the count.
    ReadingCase{"bad_line", "--from-rate 25", "{25}{50}A\nfoo\n{75}{100}B\n", 1, "{25}{50}A\r\n",
                "quorvane-cli: Invalid format: film.srt subtitle #2 (line 2)\n" + kLenientAdvice},
    ReadingCase{"bad_line_behind_rate_line", "", "{1}{1}25\n\n{25}{50}A\n{x}{1}B\n", 1,
                "{25}{50}A\r\n",
                "quorvane-cli: Invalid format: film.srt subtitle #2 (line 4)\n" + kLenientAdvice},
    // The 0x1A end and what --lenient makes of it, as for SubRip sources.
    ReadingCase{"end_mark_in_the_middle", "", "{1}{1}25\n{25}{50}A\n\x1A{75}{100}B\n", 1,
                "{25}{50}A\r\n",
                "quorvane-cli: Stopped at an end-of-file mark (0x1A), which --lenient reads past: "
                "film.srt (line 3)\n"},
    ReadingCase{"end_mark_in_the_middle_lenient", "--lenient",
                "{1}{1}25\n{25}{50}A\n\x1A{75}{100}B\n", 0, "{25}{50}A\r\n{75}{100}B\r\n", ""},
    ReadingCase{"nothing_read_lenient", "--from-rate 25 --lenient", "{1}{x}A\nfoo\n", 1, "",
                "quorvane-cli: No subtitle could be read: film.srt (2 timing lines, none readable; "
                "first on line 1)\n"},
    ReadingCase{"bad_line_lenient", "--from-rate 25 --lenient",
                "{25}{50}A\nfoo\n{75}{100}B\n{1}{2\n", 1, "{25}{50}A\r\n{75}{100}B\r\n",
                "quorvane-cli: Skipped unreadable subtitle: film.srt (line 2)\n"
                "quorvane-cli: Skipped unreadable subtitle: film.srt (line 4)\n"},
    // A text held to a SubRip record's 1,023 bytes: the same message, the same --lenient skip.
    ReadingCase{"text_too_long", "", "{1}{1}25\n{25}{50}A\n{75}{100}" + kLongLine + "\n{1}{2}C\n",
                1, "{25}{50}A\r\n",
                "quorvane-cli: Text too long: film.srt subtitle #2 (line 3)\n" + kLenientAdvice},
    ReadingCase{"text_too_long_to_subrip", "--to subrip", "{1}{1}25\n{75}{100}" + kLongLine + "\n",
                1, "",
                "quorvane-cli: Text too long: film.srt subtitle #1 (line 2)\n" + kLenientAdvice},
    ReadingCase{"text_too_long_lenient", "--lenient",
                "{1}{1}25\r\n{25}{}A\r\n{75}{100}" + kLongLine + "\r\n{125}{150}C\r\n", 1,
                "{25}{125}A\r\n{125}{150}C\r\n",
                "quorvane-cli: Skipped subtitle with too long a text: film.srt (line 3)\n"}};

INSTANTIATE_TEST_SUITE_P(MicroDvdSources, CliReadingTest,
                         ::testing::ValuesIn(kCliReadingMicroDvdSourcesCases),
                         testfiles::CaseName());

// The reading mends, in every reading: an empty text, coordinates behind the timing, CR-only
// line ends.
const std::string kMendedSource = "1\n00:00:01,000 --> 00:00:02,000\n\n\n"
                                  "2\n00:00:03,000 --> 00:00:04,000  X1:100 X2:600\n\tB\n\n";
const std::string kCrOnlySource =
    "1\r00:00:01,000 --> 00:00:02,000\rA\r\r2\r00:00:03,000 --> 00:00:04,000\rB\r";

// A source in which nothing reads puts no output in place, not even an empty one; the old
// output stays as it was.
TEST(CliLenient, NothingReadPutsNoOutputInPlace)
{
    CTempDir dir;
    WriteBytes(dir / "film.srt", "1\n00.00.01,000 --> 00.00.02,000\nA\n");
    WriteBytes(dir / "old.txt", "{1}{2}Old\r\n");

    EXPECT_EQ(RunCli(dir, "--lenient film.srt").nExit, 1);
    EXPECT_EQ(RunCli(dir, "--lenient -o old.txt film.srt").nExit, 1);

    EXPECT_FALSE(fs::exists(dir / "film.txt"));
    EXPECT_EQ(testfiles::ReadBytes(dir / "old.txt"), "{1}{2}Old\r\n");
}

// A file the default reads without a message converts to the same bytes with --lenient.
TEST(CliLenient, CleanFileGivesTheDefaultOutput)
{
    CTempDir dir;
    for (const char* szName : {"movie.srt", "movie_utf16le.srt", "markup.srt"})
        fs::copy_file(Fixture("cli", szName), dir / szName);
    WriteBytes(dir / "mends.srt", kMendedSource);
    WriteBytes(dir / "cr.srt", kCrOnlySource);
    EXPECT_EQ(RunCli(dir, "-o - mends.srt").strOut, "{25}{50}\r\n{75}{100}B\r\n");
    EXPECT_EQ(RunCli(dir, "-o - cr.srt").strOut, "{25}{50}A\r\n{75}{100}B\r\n");

    for (const char* szName :
         {"movie.srt", "movie_utf16le.srt", "markup.srt", "mends.srt", "cr.srt"})
        for (const char* szOptions : {"", "--markup --header -r 23.976 "})
        {
            SCOPED_TRACE(std::string(szOptions) + szName);
            const std::string strArgs = std::string(szOptions) + "-o - " + szName;
            const CliResult standard = RunCli(dir, strArgs);
            const CliResult lenient = RunCli(dir, "--lenient " + strArgs);
            EXPECT_EQ(standard.nExit, 0);
            EXPECT_EQ(standard.strErr, "");
            EXPECT_FALSE(standard.strOut.empty());
            EXPECT_EQ(lenient.nExit, 0);
            EXPECT_EQ(lenient.strErr, "");
            EXPECT_EQ(lenient.strOut, standard.strOut);
        }
}
} // namespace
