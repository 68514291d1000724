#include "SettingsStore.h"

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
