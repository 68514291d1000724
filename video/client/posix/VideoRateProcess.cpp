// The helper as a POSIX process: started with posix_spawn, watched through a process descriptor.
#include "VideoRateRead.h"

#include "Descriptor.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ; // POSIX names it without declaring it in a header

namespace
{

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

/// The helper's environment: none, but in a sanitizer build the options the tests give the
/// sanitizers, so that the helper's reports go where theirs do.
std::vector<std::string> HelperEnvironment()
{
    std::vector<std::string> environment;
    if (QUORVANE_SANITIZED == 0)
        return environment;
    for (const char* szName : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* szValue = std::getenv(szName); szValue != nullptr)
            environment.push_back(std::string(szName) + "=" + szValue);
    return environment;
}

/// Starts strProgram on strVideo with /dev/null as its standard input and error, the pipe's
/// write end as its standard output and no other descriptor, in the root folder and with the
/// environment above; 0 or the error number.
int SpawnHelper(const std::string& strProgram, const std::string& strVideo, int nPipeFd, pid_t& pid)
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
    int nError = posix_spawn_file_actions_adddup2(&actions, nPipeFd, STDOUT_FILENO);
    if (nError == 0)
        nError = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (nError == 0)
        nError =
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Whatever else the caller has open without close-on-exec stays out of the helper.
    if (nError == 0)
        nError = posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    // No folder of the caller's to work in: the video's path is absolute.
    if (nError == 0)
        nError = posix_spawn_file_actions_addchdir_np(&actions, "/");
    if (nError == 0)
        nError =
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    if (nError == 0)
        nError = posix_spawnattr_setsigmask(&attributes, &noSignals);
    if (nError == 0)
        nError = posix_spawnattr_setsigdefault(&attributes, &allSignals);
    if (nError == 0)
    {
        std::string strProgramArg = strProgram;
        std::string strVideoArg = strVideo;
        std::array<char*, 3> argv{strProgramArg.data(), strVideoArg.data(), nullptr};
        std::vector<std::string> environment = HelperEnvironment();
        std::vector<char*> envp;
        envp.reserve(environment.size() + 1);
        for (std::string& strVariable : environment)
            envp.push_back(strVariable.data());
        envp.push_back(nullptr);
        nError =
            posix_spawn(&pid, strProgram.c_str(), &actions, &attributes, argv.data(), envp.data());
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return nError;
}

/// Reaps the killed helper pid on a thread of its own. A helper killed inside a stalled FUSE
/// request ends only when the folder answers, which may be never: the caller answers at its
/// deadline and ends at once on SIGTERM rather than wait for it, and a window that gives up many
/// reads keeps no zombies.
void ReapWhenEnded(pid_t pid)
{
    try
    {
        std::thread(
            [pid]
            {
                while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR)
                {
                }
            })
            .detach();
    }
    catch (const std::system_error&)
    {
        // No thread to be had: the helper stays a zombie until the caller ends.
    }
}

} // namespace

bool VideoRateReadingBuilt()
{
    return true;
}

CVideoRateRead::CVideoRateRead(const std::string& strVideo, const std::string& strProgram,
                               std::chrono::milliseconds timeAllowed)
    : m_deadline(std::chrono::steady_clock::now() + timeAllowed)
{
    std::array<int, 2> pipeFds{-1, -1};
    if (::pipe2(pipeFds.data(), O_CLOEXEC | O_NONBLOCK) != 0)
    {
        m_startFailure = VideoRateProblemResult(VideoRateProblem::Unreadable);
        return;
    }
    CFileDescriptor output(AboveStandardStreams(pipeFds[0]));
    CFileDescriptor input(AboveStandardStreams(pipeFds[1]));
    if (output.Get() < 0 || input.Get() < 0)
    {
        m_startFailure = VideoRateProblemResult(VideoRateProblem::Unreadable);
        return;
    }
    // Made absolute by name only (the folder the caller is in), never looked at here.
    std::error_code error;
    std::filesystem::path video = std::filesystem::absolute(strVideo, error);
    if (error)
        video = strVideo;
    // The helper writes one short line: a pipe holds it without the helper blocking, so its
    // end is what the caller waits for.
    pid_t pid = -1;
    if (const int nError = SpawnHelper(strProgram, video.string(), input.Get(), pid); nError != 0)
    {
        m_startFailure = VideoRateProblemResult(
            VideoRateProblem::NotInstalled,
            std::string(VideoRateProblemText(VideoRateProblem::NotInstalled)) + ": " + strProgram +
                ": " + std::strerror(nError));
        return;
    }
    m_pid = pid;
    // glibc 2.36 declares pidfd_open without C linkage for C++: called directly.
    m_nExitFd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
    if (m_nExitFd < 0)
    {
        Stop();
        m_startFailure = VideoRateProblemResult(VideoRateProblem::Unreadable);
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
    ReapWhenEnded(m_pid);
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
    std::array<char, kMaxVideoRateAnswer + 1> buffer{};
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
    if (nRead > kMaxVideoRateAnswer)
        return VideoRateProblemResult(VideoRateProblem::Unreadable);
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
