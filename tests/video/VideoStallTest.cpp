// The helper on a folder whose files stall (a FUSE folder, CStallingFolder): a stalled
// open, look or read is cut at the deadline, and the helper's /proc shows what it holds.
#include "VideoRateRead.h"

#include "StallingFolder.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
using testfiles::CTempDir;
using testfiles::Fixture;
namespace fs = std::filesystem;

constexpr std::chrono::seconds kStallDeadline{2};

std::string ReadText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

/// The value of a "Name:\tvalue" line of /proc/PID/status.
std::string StatusField(const std::string& strStatus, const std::string& strName)
{
    const auto nStart = strStatus.find("\n" + strName + ":");
    if (nStart == std::string::npos)
        return {};
    const auto nValue = strStatus.find_first_not_of(" \t", nStart + strName.size() + 2);
    return strStatus.substr(nValue, strStatus.find('\n', nValue) - nValue);
}

TEST(VideoStall, AStalledOpenLookOrReadIsCutAtTheDeadline)
{
    CTempDir dir;
    CStallingFolder folder(dir / "mount", Fixture("video", "rate_25.mkv"));
    SKIP_WITHOUT_STALLING_FOLDER(folder);
    // The folder answers where it does not stall.
    EXPECT_EQ(
        ReadVideoFrameRateInHelper(dir / "mount/video.mkv", QUORVANE_VIDEO_HELPER_FOR_TESTS,
                                   std::chrono::seconds{QUORVANE_VIDEO_HELPER_SECONDS_FOR_TESTS})
            .rate,
        (VideoRate{25, 1}));
    for (const char* szFile : {"open.mkv", "stat.mkv", "read.mkv"})
    {
        SCOPED_TRACE(szFile);
        const VideoRateResult result = ReadVideoFrameRateInHelper(
            dir / "mount" / szFile, QUORVANE_VIDEO_HELPER_FOR_TESTS, kStallDeadline);
        EXPECT_EQ(result.eProblem, VideoRateProblem::TooSlow);
        EXPECT_EQ(result.strReason, "took too long to read");
    }
}

TEST(VideoStall, TheHelperHoldsNothing)
{
    CTempDir dir;
    CStallingFolder folder(dir / "mount", Fixture("video", "rate_25.mkv"));
    SKIP_WITHOUT_STALLING_FOLDER(folder);
    // Kept waiting in its read: its video open, its filter on.
    CVideoRateRead read(dir / "mount/read.mkv", QUORVANE_VIDEO_HELPER_FOR_TESTS,
                        std::chrono::seconds{QUORVANE_VIDEO_HELPER_SECONDS_FOR_TESTS});
    ASSERT_TRUE(read.Running());
    ASSERT_TRUE(folder.WaitForLine("reading"));
    const fs::path proc = "/proc/" + std::to_string(read.Pid());
    const std::string strStatus = ReadText(proc / "status");
    for (const char* szSet : {"CapInh", "CapPrm", "CapEff", "CapBnd", "CapAmb"})
        EXPECT_EQ(StatusField(strStatus, szSet), "0000000000000000") << szSet;
    EXPECT_EQ(StatusField(strStatus, "NoNewPrivs"), "1");
    EXPECT_EQ(fs::read_symlink(proc / "cwd"), "/");
    const std::string strEnvironment = ReadText(proc / "environ");
    if (QUORVANE_SANITIZED == 0)
    {
        EXPECT_EQ(strEnvironment, "");
        EXPECT_EQ(StatusField(strStatus, "Seccomp"), "2");
    }
    else
    {
        // Only the sanitizers' options; their leak check at exit rules out the filter.
        for (std::size_t nStart = 0; nStart < strEnvironment.size();
             nStart = strEnvironment.find('\0', nStart) + 1)
            EXPECT_TRUE(strEnvironment.compare(nStart, 12, "ASAN_OPTIONS") == 0 ||
                        strEnvironment.compare(nStart, 12, "LSAN_OPTIONS") == 0 ||
                        strEnvironment.compare(nStart, 13, "UBSAN_OPTIONS") == 0)
                << strEnvironment.substr(nStart);
    }
}

} // namespace
