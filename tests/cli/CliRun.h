#pragma once

// Runs quorvane-cli as a user would, in a test's own folder.

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

struct CliResult
{
    int nExit = -1;  ///< its exit status; -1 when a signal ended it
    int nSignal = 0; ///< the signal that ended it, if one did
    std::string strOut;
    std::string strErr;
};

/// The line the command says once after the first record that does not read by default.
inline const std::string kLenientAdvice =
    "quorvane-cli: --lenient reads past what players pass over and names what it skips\n";

/// The shell command that runs quorvane-cli in dir with the arguments (shell syntax), stdin from
/// szStdin (/dev/null by default), and its output streams into cli.out and cli.err there;
/// strLauncher, if given, is a command (shell syntax) that runs it. The shell becomes the command
/// (exec), so that its process is the command's.
inline std::string CliCommand(const testfiles::CTempDir& dir, const std::string& strArgs,
                              const char* szStdin = nullptr, const std::string& strLauncher = {})
{
    const std::string strStdin = szStdin != nullptr ? szStdin : "/dev/null";
    return "cd '" + dir.Path().string() + "' && exec " + strLauncher +
           " '" QUORVANE_BIN_DIR "/quorvane-cli' " + strArgs + " <" + strStdin +
           " >cli.out 2>cli.err";
}

/// The result of a command of CliCommand's that ended with the wait status nStatus.
inline CliResult CliResultOf(const testfiles::CTempDir& dir, int nStatus)
{
    CliResult result;
    if (WIFEXITED(nStatus))
        result.nExit = WEXITSTATUS(nStatus);
    if (WIFSIGNALED(nStatus))
        result.nSignal = WTERMSIG(nStatus);
    result.strOut = testfiles::ReadBytes(dir / "cli.out");
    result.strErr = testfiles::ReadBytes(dir / "cli.err");
    return result;
}

/// Runs quorvane-cli in dir with the arguments (shell syntax) and stdin from szStdin, if any;
/// strLauncher, if given, is a command (shell syntax) that runs it.
inline CliResult RunCli(const testfiles::CTempDir& dir, const std::string& strArgs,
                        const char* szStdin = nullptr, const std::string& strLauncher = {})
{
    return CliResultOf(dir, std::system(CliCommand(dir, strArgs, szStdin, strLauncher).c_str()));
}

/// quorvane-cli started in dir as RunCli starts it, and not waited for: a test can signal it
/// while it runs. Killed, should it still run, when the object goes.
class CCliProcess
{
public:
    CCliProcess(const testfiles::CTempDir& dir, const std::string& strArgs) : m_dir(dir)
    {
        std::string strShell = "sh";
        std::string strOption = "-c";
        std::string strCommand = CliCommand(dir, strArgs);
        std::array<char*, 4> argv{strShell.data(), strOption.data(), strCommand.data(), nullptr};
        if (::posix_spawn(&m_pid, "/bin/sh", nullptr, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        else
            m_nExitFd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
    }
    ~CCliProcess()
    {
        if (m_pid > 0)
        {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_nExitFd >= 0)
            ::close(m_nExitFd);
    }
    CCliProcess(const CCliProcess&) = delete;
    CCliProcess& operator=(const CCliProcess&) = delete;
    CCliProcess(CCliProcess&&) = delete;
    CCliProcess& operator=(CCliProcess&&) = delete;

    /// The command's process; -1 when it could not be started.
    pid_t Pid() const { return m_pid; }

    /// Its result once it has ended, waiting for that at most limit; none while it still runs.
    std::optional<CliResult> WaitFor(std::chrono::milliseconds limit)
    {
        if (m_pid <= 0 || m_nExitFd < 0)
            return std::nullopt;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        pollfd ended{m_nExitFd, POLLIN, 0};
        for (;;)
        {
            const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (remaining.count() <= 0)
                return std::nullopt;
            const int nReady = ::poll(&ended, 1, static_cast<int>(remaining.count()));
            if (nReady > 0)
                break;
            if (nReady < 0 && errno != EINTR)
                return std::nullopt;
        }
        int nStatus = 0;
        if (::waitpid(m_pid, &nStatus, 0) != m_pid)
            return std::nullopt;
        m_pid = -1;
        return CliResultOf(m_dir, nStatus);
    }

private:
    const testfiles::CTempDir& m_dir;
    pid_t m_pid = -1;
    int m_nExitFd = -1;
};

/// One source converted to standard output: "film.srt" holds strSource, and the command is run
/// as szOptions + " -o - film.srt". Its TEST_P is in CliReadingTest.cpp; other files instantiate
/// it with tables of their own.
struct ReadingCase
{
    const char* szName;
    const char* szOptions;
    std::string strSource;
    int nExit;
    std::string strStdout;
    std::string strStderr;
};

inline std::ostream& operator<<(std::ostream& os, const ReadingCase& c)
{
    return os << c.szName;
}

class CliReadingTest : public ::testing::TestWithParam<ReadingCase>
{
};
