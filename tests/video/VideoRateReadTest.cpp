// The video's rate read in a helper process: how each way a helper ends is reported, what it
// inherits, and the real helper on a hostile file.

#include "VideoRateRead.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
using testfiles::CTempDir;
using testfiles::Fixture;
using testfiles::WriteBytes;

const std::string kFakeHelper = QUORVANE_FAKE_VIDEO_HELPER;
const std::string kHelper = QUORVANE_VIDEO_HELPER_FOR_TESTS;
constexpr std::chrono::seconds kHelperTimeAllowed{QUORVANE_VIDEO_HELPER_SECONDS_FOR_TESTS};
const std::optional<VideoRate> kNoRate;

struct HelperCase
{
    const char* szName;
    const char* szInput; // what the fake helper reads as its video, and obeys
    std::optional<VideoRate> rate;
    VideoRateProblem eProblem;
    const char* szReason;
};

std::ostream& operator<<(std::ostream& os, const HelperCase& c)
{
    return os << c.szName;
}

class VideoRateHelperEndTest : public ::testing::TestWithParam<HelperCase>
{
};

TEST_P(VideoRateHelperEndTest, IsReportedAsTheTableSays)
{
    const HelperCase& c = GetParam();
    CTempDir dir;
    WriteBytes(dir / "video", c.szInput);
    // Open without close-on-exec, as a careless library of the caller's might leave one.
    const int nStray = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(nStray, 0);

    const VideoRateResult result = ReadVideoFrameRateInHelper(dir / "video", kFakeHelper);
    ::close(nStray);

    EXPECT_EQ(result.rate, c.rate);
    EXPECT_EQ(result.eProblem, c.eProblem);
    EXPECT_EQ(result.strReason, c.szReason);
}

INSTANTIATE_TEST_SUITE_P(
    Helpers, VideoRateHelperEndTest,
    ::testing::Values(
        HelperCase{"rate", "rate 24000 1001\n", VideoRate{24000, 1001}, VideoRateProblem::None, ""},
        HelperCase{"no_video_stream", "none no-video-stream\n", kNoRate,
                   VideoRateProblem::NoVideoStream, "no video stream"},
        HelperCase{"not_media", "none not-media\n", kNoRate, VideoRateProblem::NotMedia,
                   "not a video file in a known container"},
        HelperCase{"unknown_rate", "none unknown-rate\n", kNoRate, VideoRateProblem::UnknownRate,
                   "frame rate unknown"},
        HelperCase{"its_own_deadline", "none too-slow\n", kNoRate, VideoRateProblem::TooSlow,
                   "took too long to read"},
        HelperCase{"variable_rate", "none variable-rate\n", kNoRate, VideoRateProblem::VariableRate,
                   "variable frame rate"},
        HelperCase{"not_regular", "none not-regular\n", kNoRate, VideoRateProblem::NotRegularFile,
                   "not a regular file"},
        HelperCase{"cannot_open", "none cannot-open 13\n", kNoRate, VideoRateProblem::CannotOpen,
                   "Permission denied"},
        HelperCase{"cannot_open_without_a_number", "none cannot-open EACCES\n", kNoRate,
                   VideoRateProblem::Unreadable, "could not be read"},
        // Only the pipe, and /dev/null as standard input and error.
        HelperCase{"inherits_three_descriptors", "count descriptors\n", VideoRate{3, 1},
                   VideoRateProblem::None, ""},
        HelperCase{"killed_at_the_deadline", "wait\n", kNoRate, VideoRateProblem::TooSlow,
                   "took too long to read"},
        HelperCase{"answer_without_an_end", "answer then wait\n", kNoRate,
                   VideoRateProblem::TooSlow, "took too long to read"},
        HelperCase{"crashed", "crash\n", kNoRate, VideoRateProblem::Unreadable,
                   "could not be read"},
        HelperCase{"failed", "fail\n", kNoRate, VideoRateProblem::Unreadable, "could not be read"},
        HelperCase{"zero_rate", "rate 0 1\n", kNoRate, VideoRateProblem::Unreadable,
                   "could not be read"},
        HelperCase{"cut_answer", "rate 25 1", kNoRate, VideoRateProblem::Unreadable,
                   "could not be read"},
        HelperCase{"two_answers", "rate 25 1\nrate 30 1\n", kNoRate, VideoRateProblem::Unreadable,
                   "could not be read"},
        HelperCase{"overlong", "rate 25 100000000000000000000000000000000000000000000000000000\n",
                   kNoRate, VideoRateProblem::Unreadable, "could not be read"},
        HelperCase{"unknown_word", "none sure\n", kNoRate, VideoRateProblem::Unreadable,
                   "could not be read"},
        HelperCase{"nothing", "", kNoRate, VideoRateProblem::Unreadable, "could not be read"}),
    testfiles::CaseName());

TEST(VideoRateRead, FilesThatAreNotRegularAreNeverOpened)
{
    CTempDir dir;
    // With no writer, opening the FIFO for reading would wait for ever.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    for (const std::filesystem::path& path : {dir / "fifo", dir.Path()})
    {
        SCOPED_TRACE(path);
        const VideoRateResult result =
            ReadVideoFrameRateInHelper(path, kHelper, kHelperTimeAllowed);
        EXPECT_EQ(result.eProblem, VideoRateProblem::NotRegularFile);
        EXPECT_EQ(result.strReason, "not a regular file");
    }
    const VideoRateResult missing =
        ReadVideoFrameRateInHelper(dir / "missing.mkv", kHelper, kHelperTimeAllowed);
    EXPECT_EQ(missing.eProblem, VideoRateProblem::CannotOpen);
    EXPECT_EQ(missing.strReason, "No such file or directory");
}

TEST(VideoRateRead, AMissingHelperIsReported)
{
    CTempDir dir;
    const std::string strHelper = (dir / "quorvane-video-rate").string();
    const VideoRateResult result =
        ReadVideoFrameRateInHelper(Fixture("video", "rate_25.mkv"), strHelper);
    EXPECT_FALSE(result.rate);
    EXPECT_EQ(result.eProblem, VideoRateProblem::NotInstalled);
    EXPECT_EQ(result.strReason,
              "video support not installed: " + strHelper + ": No such file or directory");
}

TEST(VideoRateRead, AHelperDestroyedUnfinishedIsReaped)
{
    CTempDir dir;
    WriteBytes(dir / "video", "wait\n");
    pid_t pid = 0;
    int nHelperFd = -1;
    {
        CVideoRateRead read(dir / "video", kFakeHelper);
        ASSERT_TRUE(read.Running());
        ASSERT_GE(read.ExitDescriptor(), 0);
        pid = read.Pid();
        nHelperFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        ASSERT_GE(nHelperFd, 0);
    }
    // Reaped on a thread of the reader's: a process descriptor says POLLHUP once that is done
    // (on kernels older than this wake-up, the poll waits out its time and the check holds).
    pollfd reaped{nHelperFd, 0, 0};
    ::poll(&reaped, 1, 10000);
    ::close(nHelperFd);
    // Killed and reaped: no such process, not even a zombie.
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

// A few bytes of MP4 that declare 83 million samples in one chunk: libavformat would build an
// index of gigabytes while opening it. The helper answers, well within its limits.
TEST(VideoRateRead, AnIndexBombIsNoRateAndCostsLittle)
{
    const VideoRateResult result =
        ReadVideoFrameRateInHelper(Fixture("video", "index_bomb.mp4"), kHelper, kHelperTimeAllowed);
    EXPECT_FALSE(result.rate);
    EXPECT_EQ(result.eProblem, VideoRateProblem::UnknownRate) << result.strReason;

    rusage usage{};
    ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &usage), 0);
    constexpr long kLimitKiB = 256 * 1024; // half the helper's address space
    EXPECT_LT(usage.ru_maxrss, kLimitKiB);
}

TEST(VideoRateRead, TheRealHelperReadsAVideo)
{
    const VideoRateResult result = ReadVideoFrameRateInHelper(
        Fixture("video", "rate_24000_1001.mkv"), kHelper, kHelperTimeAllowed);
    EXPECT_EQ(result.rate, (VideoRate{24000, 1001}));
    EXPECT_EQ(result.eProblem, VideoRateProblem::None);
}

} // namespace
