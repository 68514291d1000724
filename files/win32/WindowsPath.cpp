#include "WindowsPath.h"

#include "WideText.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace
{
constexpr std::wstring_view kLiteral = L"\\\\?\\";
constexpr std::wstring_view kLiteralShare = L"\\\\?\\UNC\\";
constexpr std::wstring_view kDevice = L"\\\\.\\";

/// The name of the last component before its first dot and any spaces there, in capitals; the
/// part Windows compares with its device names.
std::string DeviceStem(std::string_view svPath)
{
    std::string_view svName = svPath.substr(LastComponentAt(svPath));
    svName = svName.substr(0, svName.find('.'));
    while (!svName.empty() && (svName.back() == ' '))
        svName.remove_suffix(1);
    std::string strStem(svName);
    std::transform(strStem.begin(), strStem.end(), strStem.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return strStem;
}

bool IsDeviceStem(const std::string& strStem)
{
    static constexpr std::array<std::string_view, 6> kNames = {"CON", "PRN",    "AUX",
                                                               "NUL", "CONIN$", "CONOUT$"};
    if (std::find(kNames.begin(), kNames.end(), strStem) != kNames.end())
        return true;
    return strStem.size() == 4 && (strStem.starts_with("COM") || strStem.starts_with("LPT")) &&
           strStem[3] >= '1' && strStem[3] <= '9';
}
} // namespace

std::size_t LastComponentAt(std::string_view svPath)
{
    const std::size_t nSeparator = svPath.find_last_of("\\/:");
    return nSeparator == std::string_view::npos ? 0 : nSeparator + 1;
}

bool IsReservedDeviceName(std::string_view svPath)
{
    // A trailing colon ends the name Windows reads ("NUL:"), so it is no separator here.
    while (svPath.ends_with(':'))
        svPath.remove_suffix(1);
    return IsDeviceStem(DeviceStem(svPath));
}

std::wstring BareDevicePath(std::string_view svPath)
{
    while (svPath.ends_with(':'))
        svPath.remove_suffix(1);
    if (svPath.find_first_of("\\/:.") != std::string_view::npos || !IsReservedDeviceName(svPath))
        return {};
    return std::wstring(kDevice) + Utf16FromUtf8(DeviceStem(svPath));
}

bool HasWildcardName(std::string_view svPath)
{
    return svPath.find_first_of("*?", LastComponentAt(svPath)) != std::string_view::npos;
}

std::wstring SystemPath(std::string_view svPath)
{
    std::wstring strPath = Utf16FromUtf8(svPath);
    if (strPath.empty() || strPath.starts_with(kLiteral) || strPath.starts_with(kDevice))
        return strPath;
    // GetFullPathNameW resolves . and .. and turns slashes round, which \\?\ paths no longer
    // have done for them; it takes paths of any length.
    std::wstring strFull(std::max<std::size_t>(strPath.size() + MAX_PATH, 1), L'\0');
    for (;;)
    {
        const DWORD nLength = GetFullPathNameW(strPath.c_str(), static_cast<DWORD>(strFull.size()),
                                               strFull.data(), nullptr);
        if (nLength == 0)
            return strPath;
        if (nLength < strFull.size())
        {
            strFull.resize(nLength);
            break;
        }
        strFull.resize(nLength);
    }
    if (strFull.starts_with(kDevice))
        return strFull;
    if (strFull.starts_with(L"\\\\"))
        return std::wstring(kLiteralShare) + strFull.substr(2);
    return std::wstring(kLiteral) + strFull;
}
