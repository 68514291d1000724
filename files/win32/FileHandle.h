// An open Windows handle with one owner.
#pragma once

#include <windows.h>

#include <string>
#include <utility>

/// Owns a file handle: closes it once, when replaced or destroyed; moves, never copies.
class CFileHandle
{
public:
    CFileHandle() = default;
    explicit CFileHandle(HANDLE hFile) : m_hFile(hFile) {}
    ~CFileHandle() { Close(); }
    CFileHandle(CFileHandle&& other) noexcept
        : m_hFile(std::exchange(other.m_hFile, INVALID_HANDLE_VALUE))
    {
    }
    CFileHandle& operator=(CFileHandle&& other) noexcept
    {
        if (this != &other)
        {
            Close();
            m_hFile = std::exchange(other.m_hFile, INVALID_HANDLE_VALUE);
        }
        return *this;
    }
    CFileHandle(const CFileHandle&) = delete;
    CFileHandle& operator=(const CFileHandle&) = delete;

    bool IsOpen() const { return m_hFile != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_hFile; }

    /// Closes it now; the system's error number of the close, 0 when it succeeded or nothing was
    /// open.
    DWORD Close()
    {
        if (!IsOpen())
            return 0;
        const bool bClosed = CloseHandle(std::exchange(m_hFile, INVALID_HANDLE_VALUE)) != 0;
        return bClosed ? 0 : GetLastError();
    }

private:
    HANDLE m_hFile = INVALID_HANDLE_VALUE;
};

/// Opens the path (a SystemPath) with CreateFileW; not open on failure, GetLastError set.
inline CFileHandle OpenHandle(const std::wstring& strPath, DWORD nAccess, DWORD nShare,
                              DWORD nDisposition, DWORD nFlags = FILE_ATTRIBUTE_NORMAL)
{
    return CFileHandle(
        CreateFileW(strPath.c_str(), nAccess, nShare, nullptr, nDisposition, nFlags, nullptr));
}
