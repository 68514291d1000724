// The helper on a folder whose files stall (a FUSE folder served by stalling_fs.py): a stalled
// open, look or read is cut at the deadline, and the helper's /proc shows what it holds.
#include "VideoRateRead.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using testfiles::CTempDir;
using testfiles::Fixture;
namespace fs = std::filesystem;

constexpr std::chrono::seconds kMountWait{30};
constexpr std::chrono::seconds kStallDeadline{2};

/// The stalling folder mounted for one test; unmounted, and its stalls released, at the end.
class StallingFolder
{
public:
    explicit StallingFolder(const fs::path& mount) : m_mount(mount)
    {
        fs::create_directory(mount);
        std::array<int, 2> input{-1, -1};
        std::array<int, 2> output{-1, -1};
        if (!fs::exists("/dev/fuse") || ::pipe(input.data()) != 0 || ::pipe(output.data()) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0)
        {
            ::dup2(input[0], STDIN_FILENO);
            ::dup2(output[1], STDOUT_FILENO);
            ::close(input[1]);
            ::close(output[0]);
            const std::string strScript = QUORVANE_STALLING_FS;
            const std::string strVideo = Fixture("video", "rate_25.mkv").string();
            ::execl("/usr/bin/python3", "python3", strScript.c_str(), strVideo.c_str(),
                    mount.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(input[0]);
        ::close(output[1]);
        m_nInput = input[1];
        m_nOutput = output[0];
        m_bMounted = WaitForLine("mounted");
    }
    ~StallingFolder()
    {
        if (m_nInput >= 0)
            ::close(m_nInput); // releases every stall
        if (m_bMounted)
            std::system(("fusermount -u " + m_mount.string() + " 2>/dev/null").c_str());
        if (m_pid > 0)
        {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_nOutput >= 0)
            ::close(m_nOutput);
    }
    StallingFolder(const StallingFolder&) = delete;
    StallingFolder& operator=(const StallingFolder&) = delete;

    bool Mounted() const { return m_bMounted; }

    /// Waits, at most kMountWait, for the server to say svLine.
    bool WaitForLine(std::string_view svLine)
    {
        const auto deadline = std::chrono::steady_clock::now() + kMountWait;
        std::string strSeen;
        while (strSeen.find(std::string(svLine) + "\n") == std::string::npos)
        {
            const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd ready{m_nOutput, POLLIN, 0};
            if (remaining.count() <= 0 ||
                ::poll(&ready, 1, static_cast<int>(remaining.count())) <= 0)
                return false;
            std::array<char, 256> buffer{};
            const ssize_t nRead = ::read(m_nOutput, buffer.data(), buffer.size());
            if (nRead <= 0)
                return false;
            strSeen.append(buffer.data(), static_cast<std::size_t>(nRead));
        }
        return true;
    }

private:
    fs::path m_mount;
    pid_t m_pid = -1;
    int m_nInput = -1;
    int m_nOutput = -1;
    bool m_bMounted = false;
};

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

#define SKIP_WITHOUT_FUSE(folder)                                                                  \
    if (!(folder).Mounted())                                                                       \
    GTEST_SKIP() << "no FUSE folder could be mounted here (/dev/fuse, fusermount, python3-fusepy)"

TEST(VideoStall, AStalledOpenLookOrReadIsCutAtTheDeadline)
{
    CTempDir dir;
    StallingFolder folder(dir / "mount");
    SKIP_WITHOUT_FUSE(folder);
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
    StallingFolder folder(dir / "mount");
    SKIP_WITHOUT_FUSE(folder);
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
