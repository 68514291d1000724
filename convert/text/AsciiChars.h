#pragma once

#include <algorithm>
#include <string_view>

// The digit and whitespace classes of the C locale, whatever the locale: the engine reads bytes.

/// '0' to '9'.
constexpr bool IsAsciiDigit(int c)
{
    return c >= '0' && c <= '9';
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
