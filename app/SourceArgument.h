// The file a start names on its command line ("Open with", a desktop entry's %f).
#pragma once

#include <optional>
#include <string>
#include <vector>

/// The first of arguments (the program's own name excluded) that names an existing regular file,
/// made absolute so that the remembered path holds from any folder; nothing when none does.
std::optional<std::string> SourceFromArguments(const std::vector<std::string>& arguments);
