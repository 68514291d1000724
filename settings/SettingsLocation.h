// Where the settings file lives: beside the executable wherever that works (a portable copy, a
// build folder), otherwise in the user's configuration folder; never a new file in the folder the
// program is installed in. Standard C++ only.
#pragma once

#include "ExecutablePath.h"

#include <string>
#include <string_view>

class CDisk;

/// The file the Windows installer leaves beside the programs it installs: the settings never go
/// beside an executable in a folder that holds it.
inline constexpr std::string_view kInstallerMarkerName = "quorvane.installed";

/// The user's configuration folders where they exist, in UTF-8, each empty when unset: the
/// environment's XDG_CONFIG_HOME and HOME (POSIX), APPDATA (Windows).
struct ConfigEnvironment
{
    std::string strXdgConfigHome;
    std::string strHome;
    std::string strAppData;
};

/// Where the settings file of an executable is, and whether that is the configuration folder.
struct SettingsPlace
{
    std::string strIniPath;
    bool bInConfigFolder = false; ///< its folder may still have to be created
};

/// The settings file for the executable at strExePath (UTF-8, in the given path style), as disk
/// answers: the file beside it when that file exists and this user may write it, or when none
/// exists and its folder is writable and not strInstallFolder (the folder the build installs
/// executables in: a system folder, where a file made by one user, root, would be read by all and
/// written by none of the others, known by its identity); else the configuration folder's
/// <name>.ini; else the file beside it all the same (nowhere better is known). In a folder that
/// holds the installer's marker, never the file beside it: an administrator's run must not write
/// where the installer put the programs.
SettingsPlace ChooseSettingsPlace(const std::string& strExePath,
                                  const ConfigEnvironment& environment, CDisk& disk,
                                  const std::string& strInstallFolder,
                                  PathStyle style = kHostPathStyle);

/// Whether strFolder and strOther name one existing folder on disk, however each is spelt.
bool IsSameFolder(CDisk& disk, const std::string& strFolder, const std::string& strOther);

/// The folder the build installs executables in.
std::string InstallFolder();

/// The folder that holds every configuration-folder settings file for environment: on POSIX
/// <XDG_CONFIG_HOME or HOME/.config>/quorvane, on Windows <APPDATA>\Quorvane; empty when the
/// variable it needs names no absolute folder.
std::string SettingsConfigFolder(const ConfigEnvironment& environment,
                                 PathStyle style = kHostPathStyle);

/// The environment of this process.
ConfigEnvironment ProcessConfigEnvironment();

/// The settings file for the running executable at strExePath on this system, with its folder
/// created when it is the configuration folder.
std::string SettingsPathForUser(const std::string& strExePath);
