/*
 * Reads a number field's text as a 32-bit integer in one forward pass: skip blanks and tabs, take
 * one sign, add up the digits with a cap, skip trailing blanks, and fail if anything is left.
 */
#include "DialogInteger.h"

#include <algorithm>
#include <limits>

namespace
{

constexpr std::size_t kIntegerFieldChars = 31;

bool IsBlankOrTab(char16_t ch)
{
    return ch == u' ' || ch == u'\t';
}

} // namespace

std::optional<std::int32_t> ParseDialogInteger(std::u16string_view fieldText)
{
    const std::u16string_view text = fieldText.substr(0, kIntegerFieldChars);
    std::size_t nPos = 0;
    while (nPos < text.size() && IsBlankOrTab(text[nPos]))
        ++nPos;
    const char16_t chFirst = nPos < text.size() ? text[nPos] : u'\0';

    bool bNegative = false;
    if (nPos < text.size() && (text[nPos] == u'-' || text[nPos] == u'+'))
        bNegative = text[nPos++] == u'-';
    // Accumulate the magnitude only up to just past the 32-bit limit, so any length is safe.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t nMagnitude = 0;
    while (nPos < text.size() && text[nPos] >= u'0' && text[nPos] <= u'9')
    {
        nMagnitude = std::min(nMagnitude * 10 + (text[nPos] - u'0'), kLimit);
        ++nPos;
    }
    // Only the positive side is clamped again, so a capped magnitude of 2147483648 stays as
    // -2147483648 when negative and becomes 2147483647 otherwise.
    const std::int64_t nValue = bNegative ? -nMagnitude : std::min(nMagnitude, kLimit - 1);

    // chFirst is the first non-blank character, so "0" and "00" pass, while "", "-", "+0", "-0"
    // and "abc" all fail.
    if (nValue == 0 && chFirst != u'0')
        return std::nullopt;
    while (nPos < text.size() && IsBlankOrTab(text[nPos]))
        ++nPos;
    if (nPos != text.size())
        return std::nullopt;
    return static_cast<std::int32_t>(nValue);
}
