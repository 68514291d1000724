// The settings file beside the executable: its path, and the five settings loaded from and
// saved to it. Standard C++ only; never links the engine.
#pragma once

#include "ConversionSettings.h"
#include "ExecutablePath.h"

#include <string>
#include <string_view>

/// The settings file that belongs to the executable at strExePath read in the given path
/// style; empty for an empty path.
std::string SettingsPathForExecutable(const std::string& strExePath,
                                      PathStyle style = kHostPathStyle);

/// Loads the five settings from the bytes of a settings file, each key falling back on its default.
void LoadSettingsFromText(std::string_view svIni, ConversionSettings& settings);

/// The bytes of a settings file after the five keys are written into svIni in their fixed order.
std::string SaveSettingsToText(std::string_view svIni, const ConversionSettings& settings);

/// Loads the five settings from the file, key by key, each falling back on its default.
void LoadSettings(const std::string& strIniPath, ConversionSettings& settings);

/// Writes the five settings in their fixed order. Failures are silent and never damage the file.
void SaveSettings(const std::string& strIniPath, const ConversionSettings& settings);
