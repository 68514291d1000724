#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

/// The integer in a field's text (its UTF-16 characters), or nothing when the text does not hold
/// one. Reads the first 31 characters: blanks and tabs, an optional sign and digits, blanks and
/// tabs. Values beyond 32 bits become the nearer limit; a value of 0 whose first character is
/// not "0" fails.
std::optional<std::int32_t> ParseDialogInteger(std::u16string_view fieldText);
