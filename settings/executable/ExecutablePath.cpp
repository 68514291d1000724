#include "ExecutablePath.h"

#include <filesystem>
#include <string_view>
#include <system_error>

std::string RunningExecutablePath()
{
    std::error_code ec;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : path.string();
}

std::string ApplicationNameForExecutable(const std::string& strExePath, PathStyle style)
{
    std::string_view svPath = strExePath;
    if (style == PathStyle::Windows)
        svPath = svPath.substr(0, svPath.rfind('.'));
    const auto nSep = svPath.find_last_of(style == PathStyle::Windows ? "\\/:" : "/");
    return std::string(nSep == std::string_view::npos ? svPath : svPath.substr(nSep + 1));
}
