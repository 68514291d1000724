#include "SourceFormat.h"

#include "AsciiChars.h"

#include <algorithm>
#include <utility>

std::optional<SourceFormat> SourceFormatOf(std::string_view start, bool bWhole)
{
    if (const std::size_t nText = TextBeforeEndMark(start); nText < start.size())
    {
        start = start.substr(0, nText);
        bWhole = true;
    }
    const auto pFirst =
        std::find_if_not(start.begin(), start.end(), [](char c) { return IsAsciiWhitespace(c); });
    if (pFirst == start.end())
        return bWhole ? std::optional(SourceFormat::subRip) : std::nullopt;
    const auto nFirst = static_cast<std::size_t>(pFirst - start.begin());
    // Blanks before the brace on its own line make it no MicroDVD line.
    const bool bLineStart = nFirst == 0 || start[nFirst - 1] == '\n' || start[nFirst - 1] == '\r';
    if (!bLineStart || start[nFirst] != '{')
        return SourceFormat::subRip;
    if (nFirst + 1 == start.size())
        return bWhole ? std::optional(SourceFormat::subRip) : std::nullopt;
    const char c = start[nFirst + 1];
    return IsAsciiDigit(c) || c == '+' || c == '-' ? SourceFormat::microDvd : SourceFormat::subRip;
}

DetectedSource DetectSourceFormat(std::unique_ptr<CByteSource> pSource, EndMark eEndMark)
{
    // The start is looked at with all of it in the buffer; the reader then begins where it began.
    CTextInput input(std::move(pSource), eEndMark);
    input.BeginLookAhead();
    for (;;)
    {
        input.Take(input.Buffered().size());
        const bool bMore = input.Refill();
        const bool bFull = !bMore && input.LookAheadFull();
        input.BackToAnchor();
        const std::string_view start = input.Buffered();
        if (const std::optional<SourceFormat> format = SourceFormatOf(start, !bMore && !bFull))
        {
            input.EndLookAhead();
            return {*format, std::move(input)};
        }
        if (bFull)
        {
            // A blank start as long as the buffer: all of it but the last two bytes is taken, as
            // the readers would skip it; those two still tell whether a "{" begins a line.
            const std::size_t nTaken = start.size() - 2;
            input.CountLines(static_cast<std::size_t>(std::count(
                start.begin(), start.begin() + static_cast<std::ptrdiff_t>(nTaken), '\n')));
            input.Take(nTaken);
            input.BeginLookAhead();
        }
    }
}
