/*
 * Parses the integer that a dialog field holds, reading at most 31 characters: leading blanks or
 * tabs, an optional sign, digits, then trailing blanks or tabs. Values past 32 bits are clamped.
 */
#include "DialogInteger.h"

#include <algorithm>
#include <limits>

namespace
{

constexpr qsizetype kIntegerFieldChars = 31;

bool IsBlankOrTab(QChar ch)
{
    return ch == QLatin1Char(' ') || ch == QLatin1Char('\t');
}

} // namespace

std::optional<std::int32_t> ParseDialogInteger(QStringView fieldText)
{
    const QStringView text = fieldText.left(kIntegerFieldChars);
    qsizetype nPos = 0;
    while (nPos < text.size() && IsBlankOrTab(text[nPos]))
        ++nPos;
    const QChar chFirst = nPos < text.size() ? text[nPos] : QChar();

    bool bNegative = false;
    if (nPos < text.size() && (text[nPos] == QLatin1Char('-') || text[nPos] == QLatin1Char('+')))
        bNegative = text[nPos++] == QLatin1Char('-');
    // Accumulate the magnitude only up to just past the 32-bit limit, so any length is safe.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t nMagnitude = 0;
    while (nPos < text.size() && text[nPos] >= QLatin1Char('0') && text[nPos] <= QLatin1Char('9'))
    {
        nMagnitude = std::min(nMagnitude * 10 + (text[nPos].unicode() - u'0'), kLimit);
        ++nPos;
    }
    // For example, " -12 " gives -12; "99999999999" clamps to 2147483647, and its negative to
    // -2147483648.
    const std::int64_t nValue = bNegative ? -nMagnitude : std::min(nMagnitude, kLimit - 1);

    // When no digits are read, as in "abc" or "+", the value is still 0; the first character after
    // the blanks tells this apart from a real "0".
    if (nValue == 0 && chFirst != QLatin1Char('0'))
        return std::nullopt;
    while (nPos < text.size() && IsBlankOrTab(text[nPos]))
        ++nPos;
    if (nPos != text.size())
        return std::nullopt;
    return static_cast<std::int32_t>(nValue);
}
