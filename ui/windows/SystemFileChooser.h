// The system's Open and Save choosers for the window's file types.
#pragma once

#include "ConverterView.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

/// Shows the chooser for eChoice over hOwner, starting from strInitialName (UTF-8, a name or a
/// path), with the types listed and nInitialType selected; a confirmed name without an extension
/// gets the selected type's suffix. Save asks before an existing file is replaced. Nothing when
/// the user cancelled.
std::optional<ChosenFile> ShowSystemFileChooser(HWND hOwner, FileChoice eChoice,
                                                const std::string& strInitialName,
                                                const std::vector<FileType>& types,
                                                std::size_t nInitialType);

/// The chooser's list of types as the system takes it: name and patterns of each, every one
/// ended by a zero, and a zero after the last.
std::wstring ChooserFilter(const std::vector<FileType>& types);
