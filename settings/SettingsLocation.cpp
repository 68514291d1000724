#include "SettingsLocation.h"

#include "FileSystem.h"
#include "SettingsStore.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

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
                                  const ConfigEnvironment& environment,
                                  const CSettingsFolders& folders)
{
    const std::string strBeside = SettingsPathForExecutable(strExePath);
    const std::string strExeFolder = fs::path(strExePath).parent_path().string();
    if (strBeside.empty())
        return {strBeside, false};
    if (folders.Exists(strBeside)
            ? folders.MayWrite(strBeside)
            : folders.MayWriteIn(strExeFolder) && !folders.IsInstallFolder(strExeFolder))
        return {strBeside, false};
    const std::string strFolder = SettingsConfigFolder(environment);
    if (strFolder.empty())
        return {strBeside, false};
    return {(fs::path(strFolder) / (ApplicationNameForExecutable(strExePath) + ".ini")).string(),
            true};
}

bool CSystemSettingsFolders::Exists(const std::string& strPath) const
{
    std::error_code ec;
    return fs::exists(strPath, ec);
}

bool CSystemSettingsFolders::MayWriteIn(const std::string& strFolder) const
{
    return MayWriteInFolder(strFolder);
}

CSystemSettingsFolders::CSystemSettingsFolders() : m_strInstallFolder(QUORVANE_INSTALL_BINDIR) {}

bool CSystemSettingsFolders::MayWrite(const std::string& strPath) const
{
    return MayWriteFile(strPath);
}

bool CSystemSettingsFolders::IsInstallFolder(const std::string& strFolder) const
{
    // By identity: /bin and /usr/bin are one folder on most systems now.
    std::error_code ec;
    return fs::equivalent(strFolder, m_strInstallFolder, ec) && !ec;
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
    const SettingsPlace place =
        ChooseSettingsPlace(strExePath, ProcessConfigEnvironment(), CSystemSettingsFolders());
    // A failure shows later as a save that does not happen, silent like any failed save.
    if (place.bInConfigFolder)
        CreatePrivateFolders(fs::path(place.strIniPath).parent_path().string());
    return place.strIniPath;
}
