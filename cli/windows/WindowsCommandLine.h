#pragma once

// What the command line needs of Windows itself: its arguments, which arrive as UTF-16, its
// messages, which a console shows only as UTF-16, and the expansion of wildcards, which Windows
// shells leave to each program.

#include "WideText.h"

#include <string>
#include <string_view>
#include <vector>

/// The program's arguments (its own name first) in UTF-8, from GetCommandLineW: the narrow argv
/// holds them in the system's code page, where a name in another script has no form.
std::vector<std::string> Utf8Arguments();

/// text in UTF-8 on standard error: through WriteConsoleW when it is a console, which shows every
/// character whatever the console's code page; as the bytes themselves when it is redirected.
void WriteStandardError(std::string_view svText);

/// True when the last component of the path holds '*' or '?'.
bool HasWildcard(std::string_view svPath);

/// Whether name matches pattern, both UTF-8: '*' stands for any characters, '?' for one, and
/// letters match in either case, as Windows matches file names.
bool MatchesWildcard(std::string_view svPattern, std::string_view svName);

/// The paths that an input whose last component holds wildcards stands for: the names of the
/// folder's entries that match it, after the folder part as given, sorted by their UTF-8 bytes.
/// Empty when none matches, which the caller reports as "File not found".
std::vector<std::string> ExpandWildcard(std::string_view svPattern,
                                        const std::vector<std::string>& folderNames);
