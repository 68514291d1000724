#pragma once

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
