#include "StallingFolder.h"

#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

CStallingFolder::CStallingFolder(const fs::path& mount, const fs::path& video) : m_mount(mount)
{
    fs::create_directory(mount);
    std::array<int, 2> input{-1, -1};
    std::array<int, 2> output{-1, -1};
    // Close-on-exec: a process the test starts later, still in a stalled request at the end,
    // must not hold the server's input open and so its stalls.
    if (!fs::exists("/dev/fuse") || ::pipe2(input.data(), O_CLOEXEC) != 0 ||
        ::pipe2(output.data(), O_CLOEXEC) != 0)
        return;
    // The system's interpreter, which the Debian package serves.
    const std::string strScript = QUORVANE_STALLING_FS;
    m_pid = ::fork();
    if (m_pid == 0)
    {
        ::dup2(input[0], STDIN_FILENO);
        ::dup2(output[1], STDOUT_FILENO);
        ::execl("/usr/bin/python3", "python3", strScript.c_str(), video.c_str(), mount.c_str(),
                nullptr);
        ::_exit(127);
    }
    ::close(input[0]);
    ::close(output[1]);
    m_nInput = input[1];
    m_nOutput = output[0];
    m_bMounted = m_pid > 0 && WaitForLine("mounted");
}

CStallingFolder::~CStallingFolder()
{
    if (m_nInput >= 0)
        ::close(m_nInput); // releases every stall
    // Lazily: a helper still in a request the stall held keeps no folder mounted.
    if (m_bMounted)
        std::system(("fusermount -u -z " + m_mount.string() + " 2>/dev/null").c_str());
    if (m_pid > 0)
    {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_nOutput >= 0)
        ::close(m_nOutput);
}

bool CStallingFolder::WaitForLine(std::string_view svLine)
{
    constexpr std::chrono::seconds kWait{30};
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    const std::string strLine = std::string(svLine) + "\n";
    std::size_t nFound = 0;
    while ((nFound = m_strUnread.find(strLine)) == std::string::npos)
    {
        const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{m_nOutput, POLLIN, 0};
        if (remaining.count() <= 0 || ::poll(&ready, 1, static_cast<int>(remaining.count())) <= 0)
            return false;
        std::array<char, 256> buffer{};
        const ssize_t nRead = ::read(m_nOutput, buffer.data(), buffer.size());
        if (nRead <= 0)
            return false;
        m_strUnread.append(buffer.data(), static_cast<std::size_t>(nRead));
    }
    m_strUnread.erase(0, nFound + strLine.size());
    return true;
}
