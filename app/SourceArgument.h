// The file a start names on its command line ("Open with", a desktop entry's %f).
#pragma once

#include <optional>
#include <string>
#include <vector>

/// The first of arguments (the program's own name excluded) that is not empty and not an option
/// (an option begins with '-'), made absolute against strWorkingFolder so that the remembered path
/// holds from any folder; nothing when there is none. Never looked at: a stalled disk must not
/// hold up the window's start, and Save says why a path names no file.
std::optional<std::string> SourceFromArguments(const std::vector<std::string>& arguments,
                                               const std::string& strWorkingFolder);
