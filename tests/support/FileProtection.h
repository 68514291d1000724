// Files that another user put in a sticky folder: the kernel's protection of them
// (fs.protected_regular and fs.protected_fifos) set to one level for the length of a test, and
// what a FIFO among them was given.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace testfiles
{
/// What the FIFO open as fd for reading without waiting holds now: what the writers that got
/// through wrote into it.
inline std::string ReadAvailable(int fd)
{
    std::string strBytes;
    char buffer[256];
    for (ssize_t nRead; (nRead = ::read(fd, buffer, sizeof buffer)) > 0;)
        strBytes.append(buffer, static_cast<std::size_t>(nRead));
    return strBytes;
}

/// Sets both protections to one level while it lives and gives each back its old value
/// afterwards; where a value cannot be set (no root, a read-only /proc/sys), Failure() says why
/// and nothing is changed.
class CFileProtectionLevel
{
public:
    explicit CFileProtectionLevel(int nLevel)
    {
        const std::string strLevel = std::to_string(nLevel);
        for (const char* szKey : {"protected_regular", "protected_fifos"})
        {
            const std::string strPath = std::string("/proc/sys/fs/") + szKey;
            std::string strOld;
            if (!ReadValue(strPath, strOld))
            {
                m_strFailure = "cannot read fs." + std::string(szKey) + ": " + Reason();
                return;
            }
            if (strOld == strLevel)
                continue;
            if (!WriteValue(strPath, strLevel))
            {
                m_strFailure = "cannot set fs." + std::string(szKey) + " to " + strLevel +
                               " here (it is " + strOld + "): " + Reason();
                return;
            }
            m_changed.emplace_back(strPath, strOld);
        }
    }
    ~CFileProtectionLevel()
    {
        for (const auto& [strPath, strOld] : m_changed)
            WriteValue(strPath, strOld);
    }
    CFileProtectionLevel(const CFileProtectionLevel&) = delete;
    CFileProtectionLevel& operator=(const CFileProtectionLevel&) = delete;

    /// Empty when the level is in force; otherwise why it is not.
    const std::string& Failure() const { return m_strFailure; }

private:
    static std::string Reason() { return std::strerror(errno); }

    static bool ReadValue(const std::string& strPath, std::string& strValue)
    {
        const int fd = ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        char sz[16] = {};
        const ssize_t nRead = ::read(fd, sz, sizeof sz - 1);
        ::close(fd);
        if (nRead <= 0)
            return false;
        strValue.assign(sz, static_cast<std::size_t>(nRead));
        while (!strValue.empty() && strValue.back() == '\n')
            strValue.pop_back();
        return true;
    }

    static bool WriteValue(const std::string& strPath, const std::string& strValue)
    {
        const int fd = ::open(strPath.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const std::string strLine = strValue + "\n";
        const bool bWritten =
            ::write(fd, strLine.data(), strLine.size()) == static_cast<ssize_t>(strLine.size());
        return ::close(fd) == 0 && bWritten;
    }

    std::vector<std::pair<std::string, std::string>> m_changed;
    std::string m_strFailure;
};
} // namespace testfiles
