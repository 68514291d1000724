// quorvane-cli --frame-rate-from: the frame rate taken from a video.

#include "CliRun.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace
{
using testfiles::CTempDir;
using testfiles::Fixture;
using testfiles::ReadBytes;
using testfiles::WriteBytes;
namespace fs = std::filesystem;

// The video fixtures that PrepareFolder copies into every test folder, so each case can name one
// by its bare file name. SameBytesAsTypingTheRate pairs the first four with a rate typed by hand,
// for example rate_24000_1001.mkv with "23.976 (NTSC)".
const char* const kVideos[] = {"rate_24000_1001.mkv", "rate_25.mp4",  "rate_30000_1001.avi",
                               "rate_50.mkv",         "rate_120.mkv", "sound_only.mkv",
                               "index_bomb.mp4"};
// Content of existing.txt, compared after every parameterized case. That includes
// no_rate_leaves_the_output_alone, which names that file as the -o output of a run whose rate
// cannot be read.
const std::string kUntouched = "untouched\n";

/// A folder with the SubRip fixture as movie.srt and second.srt, the videos, a FIFO and an
/// output file that no run here may change.
void PrepareFolder(const CTempDir& dir)
{
    // One SubRip fixture under two names lets the batch case expect movie.txt and second.txt to
    // equal the same output fixture.
    fs::copy_file(Fixture("cli", "movie.srt"), dir / "movie.srt");
    fs::copy_file(Fixture("cli", "movie.srt"), dir / "second.srt");
    for (const char* szVideo : kVideos)
        fs::copy_file(Fixture("video", szVideo), dir / szVideo);
    // The FIFO has no writer, so opening it for reading would block; fifo_never_opened expects the
    // command to refuse it as not a regular file instead.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    WriteBytes(dir / "existing.txt", kUntouched);
}

// One command line and what it must leave behind: exit status, standard error, output files
// compared with cli fixtures, and files that must not exist afterwards.
struct VideoCliCase
{
    const char* szName;
    const char* szArgs;
    // 0 when the conversion ran, 1 when no rate could be taken from the video, 2 for a command
    // line the parser refuses.
    int nExit;
    std::string strStderr;
    std::vector<std::pair<const char*, const char*>> outputs; // file written -> fixture
    std::vector<const char*> absent;                          // files that must not appear
};

// Prints the argument string, so a failing case shows the command line that was run.
std::ostream& operator<<(std::ostream& os, const VideoCliCase& c)
{
    return os << c.szArgs;
}

class CliVideoTest : public ::testing::TestWithParam<VideoCliCase>
{
};

// Each case runs in a fresh folder prepared the same way, so no case can see another's output.
TEST_P(CliVideoTest, TakesTheRateFromTheVideo)
{
    const VideoCliCase& c = GetParam();
    CTempDir dir;
    PrepareFolder(dir);

    const CliResult result = RunCli(dir, c.szArgs);

    EXPECT_EQ(result.nExit, c.nExit);
    // Usage errors only have to say something: their wording belongs to the argument parser, so
    // strStderr stays empty in those cases.
    if (c.nExit == 2)
        EXPECT_FALSE(result.strErr.empty());
    else
        EXPECT_EQ(result.strErr, c.strStderr);
    // Nothing goes to standard output on any path; the --verbose rate line is expected on standard
    // error, as the verbose case shows.
    EXPECT_EQ(result.strOut, "");
    // Outputs are compared byte for byte, and the written file's name is added to a failure
    // message.
    for (const auto& [szWritten, szFixture] : c.outputs)
        EXPECT_EQ(ReadBytes(dir / szWritten), ReadBytes(Fixture("cli", szFixture))) << szWritten;
    for (const char* szAbsent : c.absent)
        EXPECT_FALSE(fs::exists(dir / szAbsent)) << szAbsent;
    EXPECT_EQ(ReadBytes(dir / "existing.txt"), kUntouched);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, CliVideoTest,
    ::testing::Values(
        VideoCliCase{"silent",
                     "--frame-rate-from rate_24000_1001.mkv movie.srt",
                     0,
                     "",
                     {{"movie.txt", "movie_23976.txt"}},
                     {}},
        VideoCliCase{"verbose",
                     "--frame-rate-from rate_25.mp4 --verbose movie.srt",
                     0,
                     "quorvane-cli: frame rate from rate_25.mp4: 25 (PAL)\n",
                     {{"movie.txt", "movie_25.txt"}},
                     {}},
        VideoCliCase{"every_input_of_a_batch",
                     "--frame-rate-from=rate_24000_1001.mkv movie.srt second.srt",
                     0,
                     "",
                     {{"movie.txt", "movie_23976.txt"}, {"second.txt", "movie_23976.txt"}},
                     {}},
        VideoCliCase{"rate_out_of_range",
                     "--verbose --frame-rate-from rate_120.mkv movie.srt",
                     1,
                     "quorvane-cli: No video frame rate in: rate_120.mkv (120 frames per second "
                     "is outside 10-100)\n",
                     {},
                     {"movie.txt"}},
        VideoCliCase{"no_video_stream",
                     "--frame-rate-from sound_only.mkv movie.srt second.srt",
                     1,
                     "quorvane-cli: No video frame rate in: sound_only.mkv (no video stream)\n",
                     {},
                     {"movie.txt", "second.txt"}},
        VideoCliCase{"no_rate_leaves_the_output_alone",
                     "--frame-rate-from sound_only.mkv -o existing.txt movie.srt",
                     1,
                     "quorvane-cli: No video frame rate in: sound_only.mkv (no video stream)\n",
                     {},
                     {}},
        // libavformat would index 83 million frames declared in a few bytes.
        VideoCliCase{"index_bomb",
                     "--frame-rate-from index_bomb.mp4 movie.srt",
                     1,
                     "quorvane-cli: No video frame rate in: index_bomb.mp4 (frame rate unknown)\n",
                     {},
                     {"movie.txt"}},
        VideoCliCase{"missing_video",
                     "--frame-rate-from missing.mkv movie.srt",
                     1,
                     "quorvane-cli: No video frame rate in: missing.mkv (No such file or "
                     "directory)\n",
                     {},
                     {"movie.txt"}},
        VideoCliCase{"subrip_as_video",
                     "--frame-rate-from movie.srt movie.srt",
                     1,
                     "quorvane-cli: No video frame rate in: movie.srt (not a video file in a "
                     "known container)\n",
                     {},
                     {"movie.txt"}},
        VideoCliCase{"fifo_never_opened",
                     "--frame-rate-from fifo movie.srt",
                     1,
                     "quorvane-cli: No video frame rate in: fifo (not a regular file)\n",
                     {},
                     {"movie.txt"}},
        VideoCliCase{"folder",
                     "--frame-rate-from . movie.srt",
                     1,
                     "quorvane-cli: No video frame rate in: . (not a regular file)\n",
                     {},
                     {"movie.txt"}},
        VideoCliCase{"with_rate_first",
                     "-r 25 --frame-rate-from rate_25.mp4 movie.srt",
                     2,
                     "",
                     {},
                     {"movie.txt"}},
        VideoCliCase{"with_rate_after",
                     "--frame-rate-from rate_25.mp4 --frame-rate=25 movie.srt",
                     2,
                     "",
                     {},
                     {"movie.txt"}},
        VideoCliCase{"with_subrip_output",
                     "--to subrip --frame-rate-from rate_25.mp4 -o out.srt movie.srt",
                     2,
                     "",
                     {},
                     {"out.srt"}},
        VideoCliCase{"without_video_name", "movie.srt --frame-rate-from", 2, "", {}, {"movie.txt"}},
        // an empty value never takes the next argument as the video
        VideoCliCase{"empty_after_equals",
                     "--frame-rate-from= movie.srt second.srt",
                     2,
                     "",
                     {},
                     {"second.txt"}},
        VideoCliCase{"empty_argument", "--frame-rate-from '' movie.srt", 2, "", {}, {"movie.txt"}}),
    testfiles::CaseName());

// Converting with the rate read from each video must give the same bytes as typing that rate with
// -r.
TEST(CliVideo, SameBytesAsTypingTheRate)
{
    const std::pair<const char*, const char*> pairs[] = {
        {"rate_24000_1001.mkv", "23.976 (NTSC)"},
        {"rate_25.mp4", "25 (PAL)"},
        {"rate_30000_1001.avi", "29.97 (NTSC)"},
        {"rate_50.mkv", "50"},
    };
    CTempDir dir;
    PrepareFolder(dir);
    for (const auto& [szVideo, szTyped] : pairs)
    {
        SCOPED_TRACE(szVideo);
        // Both runs share one folder but write under different -o names, so neither overwrites the
        // other before they are compared.
        const CliResult fromVideo =
            RunCli(dir, std::string("--frame-rate-from ") + szVideo + " -o video.txt movie.srt");
        // The typed rate is wrapped in single quotes because names such as 23.976 (NTSC) hold a
        // space and must stay one argument.
        const CliResult typed =
            RunCli(dir, std::string("-r '") + szTyped + "' -o typed.txt movie.srt");
        // The ASSERT ends the test at the first video whose run fails and shows that run's
        // standard error.
        ASSERT_EQ(fromVideo.nExit, 0) << fromVideo.strErr;
        ASSERT_EQ(typed.nExit, 0) << typed.strErr;
        // Without this check, two empty files would pass the comparison below.
        EXPECT_FALSE(ReadBytes(dir / "typed.txt").empty());
        EXPECT_EQ(ReadBytes(dir / "video.txt"), ReadBytes(dir / "typed.txt"));
    }
}

// The help text must name the option with its argument, include it in the parenthesised "not with"
// list, and show an example that uses --verbose.
TEST(CliVideo, HelpShowsAnExample)
{
    CTempDir dir;
    const CliResult result = RunCli(dir, "--help");
    EXPECT_EQ(result.nExit, 0);
    EXPECT_NE(result.strOut.find("--frame-rate-from VIDEO"), std::string::npos) << result.strOut;
    EXPECT_NE(result.strOut.find("not with -r, --frame-rate-from, --header or --markup)"),
              std::string::npos)
        << result.strOut;
    EXPECT_NE(result.strOut.find("Example: quorvane-cli --frame-rate-from film.mkv --verbose"),
              std::string::npos)
        << result.strOut;
}

} // namespace

// A copy of the command without the video helper at its place, as a build or an install that
// lost it: the conversion is refused with the reason, and nothing is written.
TEST(CliVideo, MissingVideoHelperIsReported)
{
    CTempDir dir;
    fs::create_directory(dir / "bin");
    // Only the binary is copied into bin, so whatever the command expects beside itself is not
    // found, and the run must say so.
    fs::copy_file(QUORVANE_BIN_DIR "/quorvane-cli", dir / "bin" / "quorvane-cli");
    fs::copy_file(Fixture("video", "rate_25.mkv"), dir / "film.mkv");
    fs::copy_file(Fixture("cli", "movie.srt"), dir / "movie.srt");
    // The shell changes into the temp folder so relative names resolve there, reads from
    // /dev/null, and sends both output streams to files that are read below.
    const std::string strCommand = "cd '" + dir.Path().string() +
                                   "' && bin/quorvane-cli --frame-rate-from film.mkv movie.srt "
                                   "</dev/null >cli.out 2>cli.err";
    // On POSIX std::system returns a wait status, so the exit code is taken with WIFEXITED and
    // WEXITSTATUS.
    const int nStatus = std::system(strCommand.c_str());
    ASSERT_TRUE(WIFEXITED(nStatus));
    EXPECT_EQ(WEXITSTATUS(nStatus), 1);
    const std::string strErr = ReadBytes(dir / "cli.err");
    // Only the start of the message is fixed; the text after "not installed: " is not checked.
    EXPECT_TRUE(strErr.starts_with("quorvane-cli: No video frame rate in: film.mkv (video support "
                                   "not installed: "))
        << strErr;
    EXPECT_FALSE(fs::exists(dir / "movie.txt"));
}
