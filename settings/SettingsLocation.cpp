#include "SettingsLocation.h"

#include "Disk.h"
#include "SettingsStore.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace
{

// Only an absolute folder counts: a relative one would move with the working folder.
bool IsAbsoluteFolder(const std::string& strPath)
{
    return !strPath.empty() && fs::path(strPath).is_absolute();
}

} // namespace

std::string SettingsConfigFolder(const ConfigEnvironment& environment)
{
    fs::path base;
    if (IsAbsoluteFolder(environment.strXdgConfigHome))
        base = environment.strXdgConfigHome;
    else if (IsAbsoluteFolder(environment.strHome))
        base = fs::path(environment.strHome) / ".config";
    else
        return {};
    return (base / "quorvane").string();
}

SettingsPlace ChooseSettingsPlace(const std::string& strExePath,
                                  const ConfigEnvironment& environment, CDisk& disk,
                                  const std::string& strInstallFolder)
{
    const std::string strBeside = SettingsPathForExecutable(strExePath);
    const std::string strExeFolder = fs::path(strExePath).parent_path().string();
    if (strBeside.empty())
        return {strBeside, false};
    if (disk.Exists(strBeside)
            ? disk.MayWrite(strBeside)
            : disk.MayWriteIn(strExeFolder) && !IsSameFolder(disk, strExeFolder, strInstallFolder))
        return {strBeside, false};
    const std::string strFolder = SettingsConfigFolder(environment);
    if (strFolder.empty())
        return {strBeside, false};
    return {(fs::path(strFolder) / (ApplicationNameForExecutable(strExePath) + ".ini")).string(),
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

ConfigEnvironment ProcessConfigEnvironment()
{
    const auto Variable = [](const char* pszName)
    {
        const char* pszValue = std::getenv(pszName);
        return std::string(pszValue != nullptr ? pszValue : "");
    };
    return {Variable("XDG_CONFIG_HOME"), Variable("HOME")};
}

std::string SettingsPathForUser(const std::string& strExePath)
{
    CDisk& disk = SystemDisk();
    const SettingsPlace place =
        ChooseSettingsPlace(strExePath, ProcessConfigEnvironment(), disk, InstallFolder());
    // A failure shows later as a save that does not happen, silent like any failed save.
    if (place.bInConfigFolder)
        disk.CreatePrivateFolders(fs::path(place.strIniPath).parent_path().string());
    return place.strIniPath;
}
