// An open file descriptor with one owner, and the one way this program opens a path.
#pragma once

#include <utility>

/// Owns a descriptor: closes it once, when replaced or destroyed; moves, never copies.
class CFileDescriptor
{
public:
    CFileDescriptor() = default;
    explicit CFileDescriptor(int fd) : m_fd(fd) {}
    ~CFileDescriptor() { Close(); }
    CFileDescriptor(CFileDescriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    CFileDescriptor& operator=(CFileDescriptor&& other) noexcept
    {
        if (this != &other)
        {
            Close();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    CFileDescriptor(const CFileDescriptor&) = delete;
    CFileDescriptor& operator=(const CFileDescriptor&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    int Get() const { return m_fd; }

    /// Gives the descriptor up to the caller, who closes it.
    int Release() { return std::exchange(m_fd, -1); }

    /// Closes it now; the system's error number of the close, 0 when it succeeded or nothing was
    /// open. Never retried: the descriptor is gone whatever the answer.
    int Close();

private:
    int m_fd = -1;
};

/// Opens path (relative to the folder folderFd, or AT_FDCWD) closed on exec and never as the
/// controlling terminal, again when a signal interrupts the open. Not open on failure, errno set.
CFileDescriptor OpenAt(int folderFd, const char* path, int flags, unsigned mode = 0);
