#include "FatFolder.h"

#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
constexpr std::chrono::seconds kMountWait{30};

/// Whether mount is a mount point in this process's mount table.
bool IsMountPoint(const fs::path& mount)
{
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    while (std::getline(table, line))
    {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        if (fields >> id >> parent >> device >> root >> point && point == mount.string())
            return true;
    }
    return false;
}

/// Waits, at most kMountWait, until mount is a mount point or no longer one as bMounted says,
/// or until the server (when there is one) ends: the mount table wakes a poll whenever it changes.
bool WaitForMount(const fs::path& mount, bool bMounted, pid_t server)
{
    const int table = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    const int ended = server > 0 ? static_cast<int>(::syscall(SYS_pidfd_open, server, 0)) : -1;
    const auto deadline = std::chrono::steady_clock::now() + kMountWait;
    bool bReached = false;
    while (!(bReached = IsMountPoint(mount) == bMounted))
    {
        const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        std::array<pollfd, 2> events{pollfd{table, POLLPRI, 0}, pollfd{ended, POLLIN, 0}};
        if (table < 0 || remaining.count() <= 0 ||
            ::poll(events.data(), events.size(), static_cast<int>(remaining.count())) < 0 ||
            (events[1].revents & POLLIN) != 0)
            break;
    }
    for (const int fd : {table, ended})
        if (fd >= 0)
            ::close(fd);
    return bReached;
}
} // namespace

CFatFolder::CFatFolder(const fs::path& folder)
    : m_image(folder / "fat.img"), m_mount(folder / "fat")
{
    fs::create_directory(m_mount);
    if (!HasFuse())
        return;
    const std::string strMake = "truncate -s 8M " + m_image.string() + " && mkfs.vfat " +
                                m_image.string() + " >/dev/null 2>&1";
    if (std::system(strMake.c_str()) == 0)
        Mount();
}

CFatFolder::~CFatFolder()
{
    Unmount();
}

bool CFatFolder::HasFuse()
{
    return fs::exists("/dev/fuse");
}

bool CFatFolder::Remount()
{
    Unmount();
    return Mount();
}

bool CFatFolder::Mount()
{
    m_pid = ::fork();
    if (m_pid == 0)
    {
        // Its chatter would land in the test's output.
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execlp("fusefat", "fusefat", "-f", "-o", "rw+", m_image.c_str(), m_mount.c_str(),
                 nullptr);
        ::_exit(127);
    }
    if (m_pid > 0 && !WaitForMount(m_mount, true, m_pid))
    {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    return Mounted();
}

void CFatFolder::Unmount()
{
    if (m_pid <= 0)
        return;
    std::system(("fusermount -u " + m_mount.string() + " 2>/dev/null").c_str());
    // The server writes what it holds back to the image before it ends.
    if (!WaitForMount(m_mount, false, -1))
        ::kill(m_pid, SIGTERM);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}
