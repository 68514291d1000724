// The settings file beside the executable: its path, the application's name, and the five
// settings loaded from and saved to it. Standard C++ only; never links the engine.
#pragma once

#include "ConversionSettings.h"

#include <string>
#include <string_view>

/// How a path separates its folders: Windows (backslash, slash, colon; executables carry an
/// extension) or POSIX (slash only; an executable's whole file name is its name).
enum class PathStyle
{
    Windows,
    Posix,
};

/// The path style of the system this program was built for.
#ifdef _WIN32
inline constexpr PathStyle kHostPathStyle = PathStyle::Windows;
#else
inline constexpr PathStyle kHostPathStyle = PathStyle::Posix;
#endif

/// The running executable's full path; empty when the system cannot tell.
std::string RunningExecutablePath();

/// The settings file that belongs to the executable at strExePath.
std::string SettingsPathForExecutable(const std::string& strExePath);

/// The settings file for strExePath read in the given path style; empty for an empty path.
std::string SettingsPathForExecutable(const std::string& strExePath, PathStyle style);

/// The application's name (the caption of every message box) for the executable at strExePath.
std::string ApplicationNameForExecutable(const std::string& strExePath);

/// The application's name for strExePath read in the given path style.
std::string ApplicationNameForExecutable(const std::string& strExePath, PathStyle style);

/// Loads the five settings from the bytes of a settings file, each key falling back on its default.
void LoadSettingsFromText(std::string_view svIni, ConversionSettings& settings);

/// The bytes of a settings file after the five keys are written into svIni in their fixed order.
std::string SaveSettingsToText(std::string_view svIni, const ConversionSettings& settings);

/// Loads the five settings from the file, key by key, each falling back on its default.
void LoadSettings(const std::string& strIniPath, ConversionSettings& settings);

/// Writes the five settings in their fixed order. Failures are silent and never damage the file.
void SaveSettings(const std::string& strIniPath, const ConversionSettings& settings);
