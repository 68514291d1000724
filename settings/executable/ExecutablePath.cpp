/*
 * Finds the running executable's full path: on Windows by asking the system for the module's file
 * name in UTF-16 and converting it to UTF-8, elsewhere by reading the /proc/self/exe link, giving
 * an empty string on failure. From a path, it derives the application name by dropping the folders
 * and, in Windows style, the extension.
 */
#include "ExecutablePath.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#ifdef _WIN32
#include "WideText.h"

#include <windows.h>
#endif

#ifdef _WIN32
std::string RunningExecutablePath()
{
    // Any length: the buffer grows until the whole path fits.
    std::wstring strPath(MAX_PATH, L'\0');
    for (;;)
    {
        const DWORD nLength =
            GetModuleFileNameW(nullptr, strPath.data(), static_cast<DWORD>(strPath.size()));
        if (nLength == 0)
            return {};
        // A length equal to the buffer's size means the path was cut, so only a shorter one is
        // whole; otherwise the buffer doubles and the call is repeated.
        if (nLength < strPath.size())
        {
            strPath.resize(nLength);
            return Utf8FromUtf16(strPath);
        }
        strPath.resize(strPath.size() * 2);
    }
}
#else
std::string RunningExecutablePath()
{
    std::error_code ec;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : path.string();
}
#endif

std::string ApplicationNameForExecutable(const std::string& strExePath, PathStyle style)
{
    std::string_view svPath = strExePath;
    if (style == PathStyle::Windows)
        svPath = svPath.substr(0, svPath.rfind('.'));
    const auto nSep = svPath.find_last_of(style == PathStyle::Windows ? "\\/:" : "/");
    // With no separator the whole text is the name: "/usr/bin/quorvane" gives "quorvane",
    // "quorvane" stays "quorvane".
    return std::string(nSep == std::string_view::npos ? svPath : svPath.substr(nSep + 1));
}
