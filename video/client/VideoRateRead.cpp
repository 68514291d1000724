#include "VideoRateRead.h"

#include "ExecutablePath.h"
#include "RegularFile.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ; // POSIX names it without declaring it in a header

namespace
{

/// The answer words on the helper's pipe, one per problem a video itself can give.
constexpr std::array<std::pair<VideoRateProblem, std::string_view>, 6> kAnswerWords{{
    {VideoRateProblem::NotMedia, "not-media"},
    {VideoRateProblem::NoVideoStream, "no-video-stream"},
    {VideoRateProblem::UnknownRate, "unknown-rate"},
    {VideoRateProblem::VariableRate, "variable-rate"},
    {VideoRateProblem::TooSlow, "too-slow"},
    {VideoRateProblem::Unreadable, "unreadable"},
}};

// A sound answer is one short line; anything longer is not one.
constexpr std::size_t kMaxAnswer = 64;

VideoRateResult Problem(VideoRateProblem eProblem, std::string strReason = {})
{
    if (strReason.empty())
        strReason = VideoRateProblemText(eProblem);
    return {std::nullopt, eProblem, std::move(strReason)};
}

std::optional<std::int32_t> ParsePositive(std::string_view svText)
{
    std::int32_t nValue = 0;
    const char* pEnd = svText.data() + svText.size();
    const auto result = std::from_chars(svText.data(), pEnd, nValue);
    if (result.ec != std::errc() || result.ptr != pEnd || nValue <= 0)
        return std::nullopt;
    return nValue;
}

/// The answer line's meaning; Unreadable for anything that is not an answer.
VideoRateResult ParseAnswer(std::string_view svOutput)
{
    if (!svOutput.ends_with('\n'))
        return Problem(VideoRateProblem::Unreadable);
    svOutput.remove_suffix(1);
    if (svOutput.starts_with("rate "))
    {
        svOutput.remove_prefix(5);
        const auto nSpace = svOutput.find(' ');
        if (nSpace == std::string_view::npos)
            return Problem(VideoRateProblem::Unreadable);
        const auto nNumerator = ParsePositive(svOutput.substr(0, nSpace));
        const auto nDenominator = ParsePositive(svOutput.substr(nSpace + 1));
        if (!nNumerator || !nDenominator)
            return Problem(VideoRateProblem::Unreadable);
        return {VideoRate{*nNumerator, *nDenominator}, VideoRateProblem::None, {}};
    }
    if (svOutput.starts_with("none "))
    {
        svOutput.remove_prefix(5);
        for (const auto& [eProblem, svWord] : kAnswerWords)
            if (svOutput == svWord)
                return Problem(eProblem);
    }
    return Problem(VideoRateProblem::Unreadable);
}

/// The same open descriptor at 3 or above, close-on-exec, so that the child's 0 and 1 can be set
/// from it whatever the parent's own 0, 1 and 2 are; -1 on failure. Closes nFd.
int AboveStandardStreams(int nFd)
{
    if (nFd < 0 || nFd > STDERR_FILENO)
        return nFd;
    const int nMoved = ::fcntl(nFd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(nFd);
    return nMoved;
}

/// Closes a descriptor once, on every path.
/// Starts strProgram with the video as its standard input, the pipe's write end as its standard
/// output, /dev/null as its standard error and no other descriptor; 0 or the error number.
int SpawnHelper(const std::string& strProgram, const std::string& strVideo, int nVideoFd,
                int nPipeFd, pid_t& pid)
{
    posix_spawn_file_actions_t actions;
    if (int nError = posix_spawn_file_actions_init(&actions); nError != 0)
        return nError;
    posix_spawnattr_t attributes;
    if (int nError = posix_spawnattr_init(&attributes); nError != 0)
    {
        posix_spawn_file_actions_destroy(&actions);
        return nError;
    }
    // Signals the caller blocks or ignores (a window may) are the helper's defaults again.
    sigset_t noSignals;
    sigset_t allSignals;
    sigemptyset(&noSignals);
    sigfillset(&allSignals);
    int nError = posix_spawn_file_actions_adddup2(&actions, nVideoFd, STDIN_FILENO);
    if (nError == 0)
        nError = posix_spawn_file_actions_adddup2(&actions, nPipeFd, STDOUT_FILENO);
    if (nError == 0)
        nError =
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Whatever else the caller has open without close-on-exec stays out of the helper.
    if (nError == 0)
        nError = posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    if (nError == 0)
        nError =
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    if (nError == 0)
        nError = posix_spawnattr_setsigmask(&attributes, &noSignals);
    if (nError == 0)
        nError = posix_spawnattr_setsigdefault(&attributes, &allSignals);
    if (nError == 0)
    {
        // The video's name only hints at its container; the bytes decide.
        std::string strProgramArg = strProgram;
        std::string strVideoArg = strVideo;
        std::array<char*, 3> argv{strProgramArg.data(), strVideoArg.data(), nullptr};
        nError = posix_spawn(&pid, strProgram.c_str(), &actions, &attributes, argv.data(), environ);
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return nError;
}

} // namespace

const char* VideoRateProblemText(VideoRateProblem eProblem)
{
    switch (eProblem)
    {
    case VideoRateProblem::None:
        return "";
    case VideoRateProblem::NotRegularFile:
        return "not a regular file";
    case VideoRateProblem::CannotOpen:
        return "cannot open";
    case VideoRateProblem::NotMedia:
        return "not a video file in a known container";
    case VideoRateProblem::NoVideoStream:
        return "no video stream";
    case VideoRateProblem::UnknownRate:
        return "frame rate unknown";
    case VideoRateProblem::VariableRate:
        return "variable frame rate";
    case VideoRateProblem::TooSlow:
        return "took too long to read";
    case VideoRateProblem::Unreadable:
        return "could not be read";
    case VideoRateProblem::NotInstalled:
        return "video support not installed";
    }
    return "";
}

std::string VideoRateHelperProgram()
{
    return (std::filesystem::path(RunningExecutablePath()).parent_path() / QUORVANE_VIDEO_HELPER)
        .string();
}

std::string VideoRateAnswerLine(const std::optional<VideoRate>& rate, VideoRateProblem eProblem)
{
    if (rate)
        return "rate " + std::to_string(rate->nNumerator) + " " +
               std::to_string(rate->nDenominator) + "\n";
    for (const auto& [eWordProblem, svWord] : kAnswerWords)
        if (eWordProblem == eProblem)
            return "none " + std::string(svWord) + "\n";
    return "none unreadable\n";
}

VideoRateResult InterpretVideoRateHelper(std::string_view svOutput, const VideoRateHelperEnd& end)
{
    if (end.bDeadlinePassed)
        return Problem(VideoRateProblem::TooSlow);
    if (!end.bExited || end.nExitCode != 0)
        return Problem(VideoRateProblem::Unreadable);
    return ParseAnswer(svOutput);
}

VideoFileOpening OpenVideoFile(const std::string& strPath)
{
    VideoFileOpening opening;
    RegularFileOpening file = OpenRegularFile(AT_FDCWD, strPath.c_str(), O_RDONLY);
    opening.bNotRegular = file.notRegular;
    if (!file.fd.IsOpen())
    {
        opening.nError = file.notRegular ? 0 : file.error;
        return opening;
    }
    opening.nFd = file.fd.Release();
    return opening;
}

CVideoRateRead::CVideoRateRead(const std::string& strVideo, const std::string& strProgram,
                               std::chrono::milliseconds timeAllowed)
    : m_deadline(std::chrono::steady_clock::now() + timeAllowed)
{
    const VideoFileOpening opening = OpenVideoFile(strVideo);
    if (opening.bNotRegular)
    {
        m_startFailure = Problem(VideoRateProblem::NotRegularFile);
        return;
    }
    if (opening.nFd < 0)
    {
        m_startFailure = Problem(VideoRateProblem::CannotOpen, std::strerror(opening.nError));
        return;
    }
    CFileDescriptor video(AboveStandardStreams(opening.nFd));
    std::array<int, 2> pipeFds{-1, -1};
    if (::pipe2(pipeFds.data(), O_CLOEXEC | O_NONBLOCK) != 0)
    {
        m_startFailure = Problem(VideoRateProblem::Unreadable);
        return;
    }
    CFileDescriptor output(AboveStandardStreams(pipeFds[0]));
    CFileDescriptor input(AboveStandardStreams(pipeFds[1]));
    if (video.Get() < 0 || output.Get() < 0 || input.Get() < 0)
    {
        m_startFailure = Problem(VideoRateProblem::Unreadable);
        return;
    }
    // The helper writes one short line: a pipe holds it without the helper blocking, so its
    // end is what the caller waits for.
    m_deadline = std::chrono::steady_clock::now() + timeAllowed;
    if (const int nError = SpawnHelper(strProgram, strVideo, video.Get(), input.Get(), m_pid);
        nError != 0)
    {
        m_pid = -1;
        m_startFailure = Problem(VideoRateProblem::NotInstalled,
                                 std::string(VideoRateProblemText(VideoRateProblem::NotInstalled)) +
                                     ": " + strProgram + ": " + std::strerror(nError));
        return;
    }
    // glibc 2.36 declares pidfd_open without C linkage for C++: called directly.
    m_nExitFd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
    if (m_nExitFd < 0)
    {
        Stop();
        m_startFailure = Problem(VideoRateProblem::Unreadable);
        return;
    }
    m_nOutputFd = output.Release();
}

CVideoRateRead::~CVideoRateRead()
{
    if (m_pid > 0)
        Stop();
    if (m_nExitFd >= 0)
        ::close(m_nExitFd);
    if (m_nOutputFd >= 0)
        ::close(m_nOutputFd);
}

void CVideoRateRead::Stop()
{
    ::kill(m_pid, SIGKILL);
    while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR)
    {
    }
    m_pid = -1;
}

VideoRateResult CVideoRateRead::Finish()
{
    if (m_pid <= 0)
        return m_startFailure;
    int nStatus = 0;
    pid_t ended = 0;
    while ((ended = ::waitpid(m_pid, &nStatus, WNOHANG)) < 0 && errno == EINTR)
    {
    }
    VideoRateHelperEnd end;
    end.bDeadlinePassed = std::chrono::steady_clock::now() >= m_deadline;
    if (ended != m_pid)
    {
        // Still running: stopped here, it gives no answer.
        Stop();
        end.bDeadlinePassed = true;
        return InterpretVideoRateHelper({}, end);
    }
    m_pid = -1;
    end.bExited = WIFEXITED(nStatus);
    end.nExitCode = end.bExited ? WEXITSTATUS(nStatus) : 0;
    std::array<char, kMaxAnswer + 1> buffer{};
    std::size_t nRead = 0;
    while (nRead < buffer.size())
    {
        const ssize_t nGot = ::read(m_nOutputFd, buffer.data() + nRead, buffer.size() - nRead);
        if (nGot < 0 && errno == EINTR)
            continue;
        if (nGot <= 0)
            break;
        nRead += static_cast<std::size_t>(nGot);
    }
    if (nRead > kMaxAnswer)
        return Problem(VideoRateProblem::Unreadable);
    return InterpretVideoRateHelper({buffer.data(), nRead}, end);
}

VideoRateResult ReadVideoFrameRateInHelper(const std::string& strVideo,
                                           const std::string& strProgram,
                                           std::chrono::milliseconds timeAllowed)
{
    CVideoRateRead read(strVideo, strProgram, timeAllowed);
    if (read.Running())
    {
        pollfd exitPoll{read.ExitDescriptor(), POLLIN, 0};
        for (;;)
        {
            const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(
                read.Deadline() - std::chrono::steady_clock::now());
            if (remaining.count() <= 0)
                break;
            const int nReady = ::poll(&exitPoll, 1, static_cast<int>(remaining.count()));
            if (nReady > 0 || (nReady < 0 && errno != EINTR))
                break;
        }
    }
    return read.Finish();
}
