#include "SettingsLocation.h"

#include "Disk.h"
#include "SettingsStore.h"

#include <cstdlib>
#include <optional>

#ifdef _WIN32
#include "WideText.h"
#endif

namespace
{

// Paths are handled as UTF-8 text in the executable's path style, not as std::filesystem paths:
// on Windows those read a narrow string in the system's code page, where C:\Użytkownicy has no
// form, and the same rules are tested for either style on any system.

bool IsSeparator(char c, PathStyle style)
{
    return c == '/' || (style == PathStyle::Windows && c == '\\');
}

bool IsDrive(std::string_view svText)
{
    return svText.size() == 2 && svText[1] == ':' &&
           ((svText[0] >= 'A' && svText[0] <= 'Z') || (svText[0] >= 'a' && svText[0] <= 'z'));
}

// Only an absolute folder counts: a relative one would move with the working folder. On Windows,
// C:\... or a share's \\server\...; C:folder and \folder depend on the current drive's state.
bool IsAbsoluteFolder(std::string_view svPath, PathStyle style)
{
    if (style == PathStyle::Posix)
        return svPath.starts_with('/');
    return (svPath.size() >= 3 && IsDrive(svPath.substr(0, 2)) && IsSeparator(svPath[2], style)) ||
           (svPath.size() >= 2 && IsSeparator(svPath[0], style) && IsSeparator(svPath[1], style));
}

// The folder that holds strPath; the root keeps its separator (/ and C:\).
std::string FolderOf(const std::string& strPath, PathStyle style)
{
    std::size_t nSep = strPath.size();
    while (nSep > 0 && !IsSeparator(strPath[nSep - 1], style))
        --nSep;
    if (nSep == 0)
        return {};
    const std::string_view svBefore = std::string_view(strPath).substr(0, nSep - 1);
    return strPath.substr(0, svBefore.empty() || IsDrive(svBefore) ? nSep : nSep - 1);
}

std::string Joined(const std::string& strFolder, std::string_view svName, PathStyle style)
{
    std::string strPath = strFolder;
    if (!strPath.empty() && !IsSeparator(strPath.back(), style))
        strPath += style == PathStyle::Windows ? '\\' : '/';
    return strPath.append(svName);
}

} // namespace

std::string SettingsConfigFolder(const ConfigEnvironment& environment, PathStyle style)
{
    if (style == PathStyle::Windows)
        return IsAbsoluteFolder(environment.strAppData, style)
                   ? Joined(environment.strAppData, "Quorvane", style)
                   : std::string();
    if (IsAbsoluteFolder(environment.strXdgConfigHome, style))
        return Joined(environment.strXdgConfigHome, "quorvane", style);
    if (IsAbsoluteFolder(environment.strHome, style))
        return Joined(Joined(environment.strHome, ".config", style), "quorvane", style);
    return {};
}

SettingsPlace ChooseSettingsPlace(const std::string& strExePath,
                                  const ConfigEnvironment& environment, CDisk& disk,
                                  const std::string& strInstallFolder, PathStyle style)
{
    const std::string strBeside = SettingsPathForExecutable(strExePath, style);
    if (strBeside.empty())
        return {strBeside, false};
    const std::string strExeFolder = FolderOf(strExePath, style);
    const bool bInstallerFolder =
        !strExeFolder.empty() && disk.Exists(Joined(strExeFolder, kInstallerMarkerName, style));
    if (!bInstallerFolder &&
        (disk.Exists(strBeside) ? disk.MayWrite(strBeside)
                                : disk.MayWriteIn(strExeFolder) &&
                                      !IsSameFolder(disk, strExeFolder, strInstallFolder)))
        return {strBeside, false};
    const std::string strFolder = SettingsConfigFolder(environment, style);
    // With no configuration folder the installer's folder still gets nothing: no settings file.
    if (strFolder.empty())
        return {bInstallerFolder ? std::string() : strBeside, false};
    return {Joined(strFolder, ApplicationNameForExecutable(strExePath, style) + ".ini", style),
            true};
}

bool IsSameFolder(CDisk& disk, const std::string& strFolder, const std::string& strOther)
{
    // By identity: /bin and /usr/bin are one folder on most systems now.
    const std::optional<FileIdentity> identity = disk.Identify(strFolder, FileKinds::any);
    return identity && identity == disk.Identify(strOther, FileKinds::any);
}

std::string InstallFolder()
{
    return QUORVANE_INSTALL_BINDIR;
}

#ifdef _WIN32
ConfigEnvironment ProcessConfigEnvironment()
{
    // The wide variable: the narrow one is in the system's code page.
    const wchar_t* pszAppData = _wgetenv(L"APPDATA");
    return {{}, {}, pszAppData != nullptr ? Utf8FromUtf16(pszAppData) : std::string()};
}
#else
ConfigEnvironment ProcessConfigEnvironment()
{
    const auto Variable = [](const char* pszName)
    {
        const char* pszValue = std::getenv(pszName);
        return std::string(pszValue != nullptr ? pszValue : "");
    };
    return {Variable("XDG_CONFIG_HOME"), Variable("HOME"), {}};
}
#endif

std::string SettingsPathForUser(const std::string& strExePath)
{
    CDisk& disk = SystemDisk();
    const SettingsPlace place =
        ChooseSettingsPlace(strExePath, ProcessConfigEnvironment(), disk, InstallFolder());
    // A failure shows later as a save that does not happen, silent like any failed save.
    if (place.bInConfigFolder)
        disk.CreatePrivateFolders(FolderOf(place.strIniPath, kHostPathStyle));
    return place.strIniPath;
}
