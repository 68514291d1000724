#pragma once

#include "ConversionSettings.h"

#include <functional>
#include <optional>
#include <string>

/// Asks the user where to write the output, starting from the given file name.
/// Gives the confirmed full path, or nothing when the user cancelled.
using PromptSavePath = std::function<std::optional<std::string>(const std::string& strInitialName)>;

/// Shows one message to the user and returns when it has been dismissed.
using ShowMessage = std::function<void(const std::string& strText)>;

/// One conversion: checks the frame rate, opens the SubRip source, prompts for the output and
/// writes one MicroDVD line per record. Everything it has to say goes through showMessage;
/// of the settings it changes m_strOutput alone.
void ConversionRun(ConversionSettings& settings, const PromptSavePath& promptSavePath,
                   const ShowMessage& showMessage);
