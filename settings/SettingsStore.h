#pragma once

#include "ConversionSettings.h"

#include <string>

/// The running executable's full path.
std::string RunningExecutablePath();

/// The settings file that belongs to the executable at strExePath.
std::string SettingsPathForExecutable(const std::string& strExePath);

/// The application's name (the caption of every message box) for the executable at strExePath.
std::string ApplicationNameForExecutable(const std::string& strExePath);

/// Loads the five settings from the file, key by key, each falling back on its default.
void LoadSettings(const std::string& strIniPath, ConversionSettings& settings);

/// Writes the five settings in their fixed order. Failures are silent and never damage the file.
void SaveSettings(const std::string& strIniPath, const ConversionSettings& settings);
