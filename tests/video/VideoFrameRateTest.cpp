/*
 * Checks that ReadVideoFrameRate, from a path, and ReadVideoFrameRateFromBytes, from memory, find
 * each fixture's frame rate or name why they cannot. The RateCase table runs through both readers,
 * which must agree on the rate and the problem. Further tests check that the contents, not the
 * file name, decide the format, and that input cut at any point gives exactly one of a rate or a
 * reason. They also check that a cut transport stream never gives a wrong rate, and that
 * non-regular files, missing files and playlists are refused without being followed.
 */
#include "VideoFrameRate.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include <sys/stat.h>

namespace
{
using testfiles::CTempDir;
using testfiles::Fixture;
using testfiles::ReadBytes;
using testfiles::WriteBytes;
namespace fs = std::filesystem;

// One fixture with its expected outcome: rate is empty exactly when eProblem is anything but None.
struct RateCase
{
    const char* szName;
    const char* szFile;
    std::optional<VideoRate> rate;
    VideoRateProblem eProblem;
};

// Printing the file name lets a failing parameterised case be identified in gtest's output.
std::ostream& operator<<(std::ostream& os, const RateCase& c)
{
    return os << c.szFile;
}

// An empty optional, named once so that the failure rows of the table read as having no rate.
const std::optional<VideoRate> kNoRate;

class VideoFrameRateTest : public ::testing::TestWithParam<RateCase>
{
};

TEST_P(VideoFrameRateTest, ReadsTheFirstVideoStreamsRate)
{
    const RateCase& c = GetParam();
    const VideoRateResult outcome = ReadVideoFrameRate(Fixture("video", c.szFile));
    EXPECT_EQ(outcome.rate, c.rate);
    EXPECT_EQ(outcome.eProblem, c.eProblem);
    // A reason is given exactly when no rate is; on failure the streamed text shows the reason
    // that was given.
    EXPECT_EQ(outcome.strReason.empty(), c.rate.has_value()) << outcome.strReason;
}

TEST_P(VideoFrameRateTest, BytesInMemoryGiveTheSameAnswer)
{
    const RateCase& c = GetParam();
    const std::string strBytes = ReadBytes(Fixture("video", c.szFile));
    // The string's chars are read as unsigned bytes through a pointer and length; this test leaves
    // strReason unchecked and compares only the rate and the problem.
    const VideoRateResult outcome = ReadVideoFrameRateFromBytes(
        {reinterpret_cast<const unsigned char*>(strBytes.data()), strBytes.size()});
    EXPECT_EQ(outcome.rate, c.rate);
    EXPECT_EQ(outcome.eProblem, c.eProblem);
}

// Rates are exact fractions, so 23.976 fps is compared as 24000/1001, with no rounding.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, VideoFrameRateTest,
    ::testing::Values(
        RateCase{"mkv_23976", "rate_24000_1001.mkv", VideoRate{24000, 1001},
                 VideoRateProblem::None},
        RateCase{"mp4_23976", "rate_24000_1001.mp4", VideoRate{24000, 1001},
                 VideoRateProblem::None},
        RateCase{"avi_23976", "rate_24000_1001.avi", VideoRate{24000, 1001},
                 VideoRateProblem::None},
        RateCase{"mkv_25", "rate_25.mkv", VideoRate{25, 1}, VideoRateProblem::None},
        RateCase{"mp4_25", "rate_25.mp4", VideoRate{25, 1}, VideoRateProblem::None},
        RateCase{"avi_25", "rate_25.avi", VideoRate{25, 1}, VideoRateProblem::None},
        RateCase{"mkv_2997", "rate_30000_1001.mkv", VideoRate{30000, 1001}, VideoRateProblem::None},
        RateCase{"mp4_2997", "rate_30000_1001.mp4", VideoRate{30000, 1001}, VideoRateProblem::None},
        RateCase{"avi_2997", "rate_30000_1001.avi", VideoRate{30000, 1001}, VideoRateProblem::None},
        RateCase{"mkv_50", "rate_50.mkv", VideoRate{50, 1}, VideoRateProblem::None},
        RateCase{"mp4_50", "rate_50.mp4", VideoRate{50, 1}, VideoRateProblem::None},
        RateCase{"avi_50", "rate_50.avi", VideoRate{50, 1}, VideoRateProblem::None},
        RateCase{"mkv_120", "rate_120.mkv", VideoRate{120, 1}, VideoRateProblem::None},
        RateCase{"mpeg_ts_25", "rate_25.mpegts", VideoRate{25, 1}, VideoRateProblem::None},
        RateCase{"mpeg_ps_2997", "rate_30000_1001.mpeg", VideoRate{30000, 1001},
                 VideoRateProblem::None},
        RateCase{"flv_25", "rate_25.flv", VideoRate{25, 1}, VideoRateProblem::None},
        RateCase{"asf_25", "rate_25.asf", VideoRate{25, 1}, VideoRateProblem::None},
        RateCase{"sound_only", "sound_only.mkv", kNoRate, VideoRateProblem::NoVideoStream},
        // 83 million frames declared in a few bytes: no index of gigabytes is built for them.
        RateCase{"index_bomb", "index_bomb.mp4", kNoRate, VideoRateProblem::UnknownRate},
        // SubRip is a format the library knows, but not a video container.
        RateCase{"subrip", "../ui/two_records.srt", kNoRate, VideoRateProblem::NotMedia}),
    testfiles::CaseName());

TEST(VideoFrameRate, TheBytesDecideNotTheName)
{
    CTempDir dir;
    // An MKV under a .srt name must still give 25/1, so detection has to come from the bytes and
    // not from the extension.
    fs::copy_file(Fixture("video", "rate_25.mkv"), dir / "film.srt");
    EXPECT_EQ(ReadVideoFrameRate(dir / "film.srt").rate, (VideoRate{25, 1}));
}

TEST(VideoFrameRate, ACutFileGivesARateOrAReason)
{
    // Cut anywhere (the index at its end too), a file gives one of the two, never both or none.
    const std::string strBytes = ReadBytes(Fixture("video", "rate_24000_1001.mp4"));
    // The cut sizes are 0, 37, 74 and so on, each below the full size: the empty input and a file
    // missing its tail, where an MP4 index may sit, are both covered.
    for (std::size_t nSize = 0; nSize < strBytes.size(); nSize += 37)
    {
        SCOPED_TRACE(nSize);
        const VideoRateResult outcome = ReadVideoFrameRateFromBytes(
            {reinterpret_cast<const unsigned char*>(strBytes.data()), nSize});
        // Together the two checks require the rate to be present exactly when the problem is None
        // and the reason is empty.
        EXPECT_EQ(outcome.rate.has_value(), outcome.eProblem == VideoRateProblem::None);
        EXPECT_EQ(outcome.rate.has_value(), outcome.strReason.empty());
    }
}

TEST(VideoFrameRate, AStreamCutShortNeverGivesItsClockAsTheRate)
{
    // Cut before its packets tell the rate, a transport stream leaves libavformat only its
    // 90 kHz clock to fall back on; that is no frame rate.
    const std::string strBytes = ReadBytes(Fixture("video", "rate_25.mpegts"));
    // Steps of 188 bytes, the MPEG-TS packet size, so every cut ends on a whole packet.
    for (std::size_t nSize = 188; nSize < strBytes.size(); nSize += 188)
    {
        SCOPED_TRACE(nSize);
        const VideoRateResult outcome = ReadVideoFrameRateFromBytes(
            {reinterpret_cast<const unsigned char*>(strBytes.data()), nSize});
        // With value_or, "no rate" passes but any rate other than 25/1 fails, such as one taken
        // from the 90 kHz clock.
        EXPECT_EQ(outcome.rate.value_or(VideoRate{25, 1}), (VideoRate{25, 1}));
    }
}

TEST(VideoFrameRate, FilesThatAreNotRegularAreNeverOpened)
{
    CTempDir dir;
    // With no writer, opening the FIFO for reading would wait for ever.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // A FIFO, a directory and the character device /dev/null: each is refused with the same fixed
    // reason.
    for (const fs::path& path : {dir / "fifo", dir.Path(), fs::path("/dev/null")})
    {
        SCOPED_TRACE(path);
        const VideoRateResult outcome = ReadVideoFrameRate(path);
        EXPECT_FALSE(outcome.rate);
        EXPECT_EQ(outcome.eProblem, VideoRateProblem::NotRegularFile);
        EXPECT_EQ(outcome.strReason, "not a regular file");
    }
}

TEST(VideoFrameRate, AMissingFileSaysWhy)
{
    CTempDir dir;
    const VideoRateResult outcome = ReadVideoFrameRate(dir / "missing.mkv");
    EXPECT_EQ(outcome.eProblem, VideoRateProblem::CannotOpen);
    // For CannotOpen the reason is the system's own text for the error, here a missing file.
    EXPECT_EQ(outcome.strReason, "No such file or directory");
}

TEST(VideoFrameRate, ListsOfOtherFilesAreNotFollowed)
{
    // Playlists and concatenation lists name a readable video; none of them is opened.
    CTempDir dir;
    const std::string strVideo = Fixture("video", "rate_25.mkv").string();
    // Each list names the real 25 fps fixture by its absolute path; getting NotMedia rather than
    // 25/1 shows the named file was not opened.
    const std::pair<const char*, std::string> lists[] = {
        {"list.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\nfile://" + strVideo +
                          "\n#EXT-X-ENDLIST\n"},
        {"list.ffconcat", "ffconcat version 1.0\nfile '" + strVideo + "'\n"},
        {"list.m3u", "#EXTM3U\n" + strVideo + "\n"},
    };
    for (const auto& [szName, strText] : lists)
    {
        SCOPED_TRACE(szName);
        WriteBytes(dir / szName, strText);
        const VideoRateResult outcome = ReadVideoFrameRate(dir / szName);
        EXPECT_FALSE(outcome.rate);
        EXPECT_EQ(outcome.eProblem, VideoRateProblem::NotMedia);
    }
}

} // namespace
