// MicroDVD sources and SubRip output on the command line: the round trip, SubRip re-timed as
// SubRip, mixed batches and the formats that are named rather than read. What each MicroDVD
// source gives is in CliReadingTest, the options that do not go together in CliTest.

#include "CliRun.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

namespace
{
using testfiles::CTempDir;
using testfiles::ReadBytes;
using testfiles::WriteBytes;
namespace fs = std::filesystem;

// SubRip on the 25 fps frame grid, through MicroDVD at 25 and back, comes back byte for byte.
TEST(CliMicroDvd, RoundTripOnTheFrameGrid)
{
    CTempDir dir;
    const std::string strSubRip = "1\r\n00:00:01,040 --> 00:00:02,000\r\nHello\r\nworld\r\n\r\n"
                                  "2\r\n00:59:59,960 --> 01:00:03,480\r\n<i>x</i>\r\n\r\n"
                                  "3\r\n27:46:39,880 --> 27:46:40,000\r\nlast\r\n\r\n";
    WriteBytes(dir / "film.srt", strSubRip);

    CliResult result = RunCli(dir, "-r 25 film.srt");
    ASSERT_EQ(result.nExit, 0) << result.strErr;
    EXPECT_EQ(ReadBytes(dir / "film.txt"), "{26}{50}Hello|world\r\n{89999}{90087}<i>x</i>\r\n"
                                           "{2499997}{2500000}last\r\n");
    result = RunCli(dir, "--to subrip --from-rate 25 -o back.srt film.txt");
    ASSERT_EQ(result.nExit, 0) << result.strErr;
    EXPECT_EQ(ReadBytes(dir / "back.srt"), strSubRip);
}

// SubRip re-timed as SubRip: (t + offset / 10) x (36000 + stretch) / 36000, rounded to the
// millisecond, a half up; the text lines as read, a "|" in them being text.
TEST(CliMicroDvd, ShiftsAndStretchesSubRip)
{
    CTempDir dir;
    WriteBytes(dir / "film.srt", "1\n00:00:01,000 --> 00:00:02,500\nA|B  \nC\n\n"
                                 "2\n01:00:00,000 --> 02:00:00,000\nD\n   \nE\n\n"
                                 "3\n00:00:00,000 --> 00:00:00,100\n\n");

    CliResult result = RunCli(dir, "--to subrip -s 15 -t 36 -o out.srt film.srt");
    EXPECT_EQ(result.nExit, 0) << result.strErr;
    // 2.5 s x 1.001 = 2.5025 s; 4.004 s; 3601.5 s x 1.001 = 3605.1015 s; 7208.7015 s;
    // 1.5015 s; 1.6016 s.
    EXPECT_EQ(ReadBytes(dir / "out.srt"), "1\r\n00:00:02,503 --> 00:00:04,004\r\nA|B\r\nC\r\n\r\n"
                                          "2\r\n01:00:05,102 --> 02:00:08,702\r\nD\r\nE\r\n\r\n"
                                          "3\r\n00:00:01,502 --> 00:00:01,602\r\n \r\n\r\n");

    // Earlier by a second and a half: the first start is held at 0.
    result = RunCli(dir, "--to subrip -s -15 -o - film.srt");
    EXPECT_EQ(result.nExit, 1);
    EXPECT_EQ(result.strOut, "1\r\n00:00:00,000 --> 00:00:01,000\r\nA|B\r\nC\r\n\r\n"
                             "2\r\n00:59:58,500 --> 01:59:58,500\r\nD\r\nE\r\n\r\n");
    EXPECT_EQ(result.strErr,
              "quorvane-cli: 1 subtitle ends before 0:00:00 and was left out: film.srt\n");
}

// In a batch, each source is read by its content, whatever its name; --from-rate is for the
// MicroDVD ones, and one without a rate stops alone.
TEST(CliMicroDvd, MixedBatch)
{
    CTempDir dir;
    WriteBytes(dir / "a.srt", "1\n00:00:01,000 --> 00:00:02,000\nA\n");
    WriteBytes(dir / "b.srt", "\n\n{50}{100}B\n");
    WriteBytes(dir / "c.sub", "{1}{1}25\n{50}{100}C\n");

    CliResult result = RunCli(dir, "--from-rate 50 a.srt b.srt c.sub");
    EXPECT_EQ(result.nExit, 0) << result.strErr;
    EXPECT_EQ(ReadBytes(dir / "a.txt"), "{25}{50}A\r\n");
    EXPECT_EQ(ReadBytes(dir / "b.txt"), "{25}{50}B\r\n");
    EXPECT_EQ(ReadBytes(dir / "c.txt"), "{25}{50}C\r\n");

    for (const char* szName : {"a.txt", "b.txt", "c.txt"})
        fs::remove(dir / szName);
    result = RunCli(dir, "a.srt b.srt c.sub");
    EXPECT_EQ(result.nExit, 1);
    EXPECT_EQ(result.strErr, "quorvane-cli: Unknown frame rate of: b.srt (give --from-rate)\n");
    EXPECT_EQ(ReadBytes(dir / "a.txt"), "{25}{50}A\r\n");
    EXPECT_FALSE(fs::exists(dir / "b.txt"));
    EXPECT_EQ(ReadBytes(dir / "c.txt"), "{50}{100}C\r\n");
}
// The formats told by their first line are named and not read, before the SubRip or MicroDVD
// choice; with --lenient they are read as SubRip, a WebVTT file's cues converting.
const std::string kWebVttSource = "WEBVTT\n\n00:00:01.000 --> 00:00:02.000\nHello\n";

const ReadingCase kOtherFormatCases[] = {
    ReadingCase{"webvtt", "", "\xEF\xBB\xBF" + kWebVttSource, 1, "",
                "quorvane-cli: Not a SubRip or MicroDVD file: film.srt (WebVTT)\n"},
    ReadingCase{"substation", "", "\r\n[Script Info]\r\nTitle: x\r\n", 1, "",
                "quorvane-cli: Not a SubRip or MicroDVD file: film.srt (SubStation Alpha)\n"},
    ReadingCase{"mpl2", "--from-rate 25", "[10][25]Hello\n[30][40]Bye\n", 1, "",
                "quorvane-cli: Not a SubRip or MicroDVD file: film.srt (MPL2)\n"},
    ReadingCase{"webvtt_lenient", "--lenient", kWebVttSource, 1, "{25}{50}Hello\r\n",
                "quorvane-cli: Skipped text lines: film.srt (line 1)\n"},
    // A first line that only begins like one is SubRip's to judge.
    ReadingCase{"webvtt_word_longer", "", "WEBVTTS\n", 1, "",
                "quorvane-cli: Invalid format: film.srt subtitle #1 (line 1)\n" + kLenientAdvice},
};

INSTANTIATE_TEST_SUITE_P(OtherFormats, CliReadingTest, ::testing::ValuesIn(kOtherFormatCases),
                         testfiles::CaseName());

// The advice to read leniently comes once a command, after the first record that does not
// read, whichever input it was in; Not valid names --input-encoding each time.
TEST(CliAdvice, LenientOnceAfterTheFirstFault)
{
    CTempDir dir;
    WriteBytes(dir / "a.srt", "1\n00:00:01,000 -> 00:00:02,000\nA\n");
    WriteBytes(dir / "b.srt", "1\n00:00:01,000 --> 00:00:02,000\nB\n\nx\n");
    WriteBytes(dir / "c.srt", "1\n00:00:01,000 --> 00:00:02,000\n\xFF\n");

    const CliResult result = RunCli(dir, "--input-encoding UTF-8 a.srt b.srt c.srt");

    EXPECT_EQ(result.nExit, 1);
    EXPECT_EQ(result.strErr,
              "quorvane-cli: Invalid format: a.srt subtitle #1 (line 2)\n" + kLenientAdvice +
                  "quorvane-cli: Invalid format: b.srt subtitle #2 (line 5)\n"
                  "quorvane-cli: Not valid UTF-8: c.srt (line 3); give --input-encoding the "
                  "character set the file is in\n");
    EXPECT_EQ(ReadBytes(dir / "b.txt"), "{25}{50}B\r\n");
}

struct LongLineCase
{
    const char* szName;
    const char* szOptions;
    int nExit;
    std::string strStdout;
    std::string strStderr;
};

std::ostream& operator<<(std::ostream& os, const LongLineCase& c)
{
    return os << c.szName;
}

class CliMicroDvdLongLineTest : public ::testing::TestWithParam<LongLineCase>
{
};

// A MicroDVD line of 100 MB, made as it is read and never stored, converts in the memory of any
// conversion: under an address-space limit that the line alone would pass, and within the 16 MB
// that the README promises.
TEST_P(CliMicroDvdLongLineTest, ConvertsInBoundedMemory)
{
    if (QUORVANE_SANITIZED != 0)
        GTEST_SKIP() << "the sanitizers reserve far more address space than any limit allows";
    const LongLineCase& c = GetParam();
    CTempDir dir;
    constexpr long kAddressSpaceKiB = 96 * 1024;
    const std::string strCommand =
        "cd '" + dir.Path().string() +
        "' && { printf '{1}{1}25\\n{25}{50}A\\n{75}{100}'; head -c 104857600 /dev/zero | "
        "tr '\\0' x; printf '\\n{125}{150}C\\n'; } | (ulimit -v " +
        std::to_string(kAddressSpaceKiB) + " && exec '" QUORVANE_PEAK_MEMORY "' peak.txt '" +
        QUORVANE_BIN_DIR "/quorvane-cli' " + c.szOptions + " -) >cli.out 2>cli.err";

    const CliResult result = CliResultOf(dir, std::system(strCommand.c_str()));

    EXPECT_EQ(result.nExit, c.nExit) << result.strErr;
    EXPECT_EQ(result.strOut, c.strStdout);
    EXPECT_EQ(result.strErr, c.strStderr);
    const long nPeakKiB = std::strtol(ReadBytes(dir / "peak.txt").c_str(), nullptr, 10);
    EXPECT_GT(nPeakKiB, 0);
    EXPECT_LT(nPeakKiB, 16 * 1024);
}

const std::string kToSubRipFirst = "1\r\n00:00:01,000 --> 00:00:02,000\r\nA\r\n\r\n";

const LongLineCase kCliMicroDvdLongLineCases[] = {
    {"too_long", "", 1, "{25}{50}A\r\n",
     "quorvane-cli: Text too long: - subtitle #2 (line 3)\n" + kLenientAdvice},
    {"too_long_to_subrip", "--to subrip", 1, kToSubRipFirst,
     "quorvane-cli: Text too long: - subtitle #2 (line 3)\n" + kLenientAdvice},
    {"skipped", "--lenient", 1, "{25}{50}A\r\n{125}{150}C\r\n",
     "quorvane-cli: Skipped subtitle with too long a text: - (line 3)\n"},
    {"skipped_to_subrip", "--lenient --to subrip", 1,
     kToSubRipFirst + "2\r\n00:00:05,000 --> 00:00:06,000\r\nC\r\n\r\n",
     "quorvane-cli: Skipped subtitle with too long a text: - (line 3)\n"}};

INSTANTIATE_TEST_SUITE_P(Lines, CliMicroDvdLongLineTest,
                         ::testing::ValuesIn(kCliMicroDvdLongLineCases), testfiles::CaseName());
} // namespace
