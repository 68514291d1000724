#include "SettingsStore.h"

#include <filesystem>
#include <system_error>

namespace
{

// Where the file name starts: just past the last folder separator of the style.
std::string::size_type FileNameStart(std::string_view svPath, PathStyle style)
{
    const auto nSep = svPath.find_last_of(style == PathStyle::Windows ? "\\/:" : "/");
    return nSep == std::string_view::npos ? 0 : nSep + 1;
}

} // namespace

std::string RunningExecutablePath()
{
    std::error_code ec;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : path.string();
}

std::string SettingsPathForExecutable(const std::string& strExePath)
{
    return SettingsPathForExecutable(strExePath, kHostPathStyle);
}

std::string SettingsPathForExecutable(const std::string& strExePath, PathStyle style)
{
    if (strExePath.empty())
        return {};
    if (style == PathStyle::Posix)
        return strExePath + ".ini";
    // The last dot of the whole path, even one in a folder name when the file has none.
    const auto nDot = strExePath.rfind('.');
    if (nDot == std::string::npos)
        return strExePath + ".ini";
    return strExePath.substr(0, nDot + 1) + "ini";
}

std::string ApplicationNameForExecutable(const std::string& strExePath)
{
    return ApplicationNameForExecutable(strExePath, kHostPathStyle);
}

std::string ApplicationNameForExecutable(const std::string& strExePath, PathStyle style)
{
    std::string_view svPath = strExePath;
    if (style == PathStyle::Windows)
        svPath = svPath.substr(0, svPath.rfind('.'));
    return std::string(svPath.substr(FileNameStart(svPath, style)));
}
