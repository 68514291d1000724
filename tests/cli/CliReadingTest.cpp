// How the command line reads real files: the source line of a fault in its message, and what
// --lenient reads, skips and says.

#include "CliRun.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
using testfiles::CTempDir;
using testfiles::Fixture;
using testfiles::WriteBytes;
namespace fs = std::filesystem;

const std::string kLongLine(1100, 'x'); // more than a record's text holds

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
                    "quorvane-cli: Invalid format: film.srt subtitle #2 (line 6)\n"},
        ReadingCase{"bad_timing", "",
                    "1\r\n00:00:01,000 --> 00:00:02,000\r\nA\r\n\r\n"
                    "2\r\n00:00:03,000 => 00:00:04,000\r\nB\r\n",
                    1, "{25}{50}A\r\n",
                    "quorvane-cli: Invalid format: film.srt subtitle #2 (line 6)\n"},
        ReadingCase{"bad_timing_at_end_of_input", "",
                    "1\n00:00:01,000 --> 00:00:02,000\nA\n\n2\n00:00:03,000 -->\n\n", 1,
                    "{25}{50}A\r\n",
                    "quorvane-cli: Invalid format: film.srt subtitle #2 (line 7)\n"},
        ReadingCase{"text_too_long", "",
                    "1\n00:00:01,000 --> 00:00:02,000\nA\n\n2\n00:00:03,000 --> 00:00:04,000\nB\n" +
                        kLongLine + "\n\n3\n00:00:05,000 --> 00:00:06,000\nC\n",
                    1, "{25}{50}A\r\n",
                    "quorvane-cli: Text too long: film.srt subtitle #2 (line 8)\n"},
        // A CR alone ends lines, and is counted, when the first line end is one.
        ReadingCase{"line_of_cr_only_file", "",
                    "1\r00:00:01,000 --> 00:00:02,000\rA\r\r"
                    "2\r00:00:03,000 --> 00:00:04,000\rB\r\rx\r",
                    1, "{25}{50}A\r\n{75}{100}B\r\n",
                    "quorvane-cli: Invalid format: film.srt subtitle #3 (line 9)\n"},
        // The timing forms players read: by default the first one stops the film.
        ReadingCase{"player_forms_by_default", "",
                    "1\n00:00:01,000 - > 00:00:02,000\nA\n\n"
                    "00:00:03,000 --> 00:00:04,000\nB\n\n"
                    "3\n00:00:05 --> 00:00:06\nC\n\n"
                    "4\n-00:00:01,000 --> 0:07,040 -> 0:08\nD\n",
                    1, "", "quorvane-cli: Invalid format: film.srt subtitle #1 (line 2)\n"},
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
        // Each message as it is met: the skip, then the fault that stops the reading.
        ReadingCase{"skip_then_text_too_long", "--lenient",
                    "1\n00:00:01,000 --> 00:00:02,000\nA\n\njunk\n\n"
                    "2\n00:00:03,000 --> 00:00:04,000\n" +
                        kLongLine + "\n",
                    1, "{25}{50}A\r\n",
                    "quorvane-cli: Skipped text lines: film.srt (line 5)\n"
                    "quorvane-cli: Text too long: film.srt subtitle #2 (line 9)\n"}),
    testfiles::CaseName());

// The reading mends, in every reading: an empty text, coordinates behind the timing, CR-only
// line ends.
const std::string kMendedSource = "1\n00:00:01,000 --> 00:00:02,000\n\n\n"
                                  "2\n00:00:03,000 --> 00:00:04,000  X1:100 X2:600\n\tB\n\n";
const std::string kCrOnlySource =
    "1\r00:00:01,000 --> 00:00:02,000\rA\r\r2\r00:00:03,000 --> 00:00:04,000\rB\r";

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
