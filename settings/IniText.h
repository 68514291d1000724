// Reading and setting values in the text of an INI file held in memory. Section and key names match
// without regard to case; comments, blank lines and other sections are left as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

/// The line end that a new INI file gets on this system.
inline constexpr std::string_view kHostLineEnd = "\n";

/// The longest string a read gives back: a 260-byte buffer less its terminator.
inline constexpr std::size_t kIniStringMax = 259;

/// The value of svKey in svSection (blanks and one pair of quotes dropped), or svDefault when
/// the section or the key is missing; at most kIniStringMax bytes either way.
std::string ReadIniString(std::string_view svIni, std::string_view svSection,
                          std::string_view svKey, std::string_view svDefault);

/// The integer stored for svKey in svSection, or nDefault when the section or the key is missing.
std::int32_t ReadIniInt(std::string_view svIni, std::string_view svSection, std::string_view svKey,
                        std::int32_t nDefault);

/// The integer that a stored value begins with: optional sign, decimal digits, the rest ignored;
/// 0 without a digit, the nearer 32-bit limit when out of range.
std::int32_t ParseLeadingInt32(std::string_view svValue);

/// svIni with svKey of svSection set to svValue (up to any line break; in quotes only when blanks
/// or quotes at its edges would otherwise be lost): replaced in place, or added at the end of the
/// section, the section added at the end when missing. Every other line stays byte for byte; new
/// lines take the text's line end, or svNewLineEnd when the text has none yet.
std::string WithIniString(std::string_view svIni, std::string_view svSection,
                          std::string_view svKey, std::string_view svValue,
                          std::string_view svNewLineEnd = kHostLineEnd);

/// A key and the value to set it to.
struct IniEntry
{
    std::string_view svKey;
    std::string_view svValue;
};

/// Takes the next piece of a text being written; false when it could not be written.
using IniWrite = std::function<bool(std::string_view)>;

/// Hands write, piece by piece, svIni with each key (all of different names) of svSection set to
/// its value: the text that WithIniString gives for each in turn. One pass over svIni, and the
/// pieces are views into it but for the values, so that a large file is never copied. False as
/// soon as write gives false.
bool WriteIniStrings(std::string_view svIni, std::string_view svSection,
                     std::span<const IniEntry> entries, const IniWrite& write,
                     std::string_view svNewLineEnd = kHostLineEnd);

/// The text that WriteIniStrings hands out, as one string.
std::string WithIniStrings(std::string_view svIni, std::string_view svSection,
                           std::span<const IniEntry> entries,
                           std::string_view svNewLineEnd = kHostLineEnd);
