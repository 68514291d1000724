#pragma once

#include <algorithm>
#include <string_view>

// The character classes and case folds of the C locale, whatever the locale: subtitles, settings
// files and file names are read as bytes.

/// '0' to '9'.
constexpr bool IsAsciiDigit(int c)
{
    return c >= '0' && c <= '9';
}

/// 'A' to 'Z' and 'a' to 'z'.
constexpr bool IsAsciiLetter(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

/// A digit or 'a' to 'f' in either case.
constexpr bool IsAsciiHexDigit(int c)
{
    return IsAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

/// Space, tab, LF, vertical tab, form feed and CR.
constexpr bool IsAsciiWhitespace(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

/// Nothing but spaces, tabs, CRs, vertical tabs and form feeds: a line that shows nothing. (Not
/// find_first_not_of, which calls memchr on its set for every byte.)
constexpr bool IsBlankLine(std::string_view line)
{
    return std::all_of(line.begin(), line.end(),
                       [](char c) { return c != '\n' && IsAsciiWhitespace(c); });
}

/// 'A' to 'Z' as 'a' to 'z'; every other byte as it is.
constexpr char ToAsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// 'a' to 'z' as 'A' to 'Z'; every other byte as it is.
constexpr char ToAsciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

/// The same bytes but for the case of ASCII letters.
constexpr bool EqualsIgnoringAsciiCase(std::string_view svA, std::string_view svB)
{
    return std::ranges::equal(svA, svB,
                              [](char a, char b) { return ToAsciiLower(a) == ToAsciiLower(b); });
}
