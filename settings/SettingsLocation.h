// Where the settings file lives: beside the executable wherever that works (a portable copy, a
// build folder), otherwise in the user's configuration folder; never a new file in the folder the
// program is installed in. Standard C++ only.
#pragma once

#include <string>
#include <utility>

/// What choosing the settings file asks of the system, so that the rule can be tried without it.
class CSettingsFolders
{
public:
    virtual ~CSettingsFolders() = default;

    /// Whether something exists at strPath.
    virtual bool Exists(const std::string& strPath) const = 0;

    /// Whether this user may create and replace files in the folder strFolder.
    virtual bool MayWriteIn(const std::string& strFolder) const = 0;

    /// Whether this user may write the existing file at strPath.
    virtual bool MayWrite(const std::string& strPath) const = 0;

    /// Whether strFolder is the folder the build installs executables in: a system folder, where
    /// a file made by one user (root) would be read by all and written by none of the others.
    virtual bool IsInstallFolder(const std::string& strFolder) const = 0;
};

/// The user's configuration folders where they exist: the environment's XDG_CONFIG_HOME and HOME,
/// each empty when unset.
struct ConfigEnvironment
{
    std::string strXdgConfigHome;
    std::string strHome;
};

/// Where the settings file of an executable is, and whether that is the configuration folder.
struct SettingsPlace
{
    std::string strIniPath;
    bool bInConfigFolder = false; ///< its folder may still have to be created
};

/// The settings file for the executable at strExePath: the file beside it when that file exists
/// and this user may write it, or when none exists and its folder is writable and not the install
/// folder; else <config>/quorvane/<name>.ini; else the file beside it all the same (nowhere better
/// is known).
SettingsPlace ChooseSettingsPlace(const std::string& strExePath,
                                  const ConfigEnvironment& environment,
                                  const CSettingsFolders& folders);

/// The folder that holds every configuration-folder settings file for environment; empty when
/// neither XDG_CONFIG_HOME nor HOME names an absolute folder.
std::string SettingsConfigFolder(const ConfigEnvironment& environment);

/// The system's answers: the file system and this user's access rights.
class CSystemSettingsFolders : public CSettingsFolders
{
public:
    /// With the install folder the build was configured with.
    CSystemSettingsFolders();
    explicit CSystemSettingsFolders(std::string strInstallFolder)
        : m_strInstallFolder(std::move(strInstallFolder))
    {
    }

    bool Exists(const std::string& strPath) const override;
    bool MayWriteIn(const std::string& strFolder) const override;
    bool MayWrite(const std::string& strPath) const override;
    bool IsInstallFolder(const std::string& strFolder) const override;

private:
    std::string m_strInstallFolder;
};

/// The environment of this process.
ConfigEnvironment ProcessConfigEnvironment();

/// The settings file for the running executable at strExePath on this system, with its folder
/// created when it is the configuration folder.
std::string SettingsPathForUser(const std::string& strExePath);
