#include "SourceFormat.h"

#include "AsciiChars.h"

#include <algorithm>
#include <utility>

namespace
{
constexpr std::string_view kWebVtt = "WEBVTT";
constexpr std::string_view kScriptInfo = "[Script Info]";
// An MPL2 time longer than this is no time, and the line is SubRip's to judge.
constexpr std::size_t kMaxMpl2Digits = 12;

/// What a first line svLine (the rest of the start from the line's first byte) shows of the
/// formats told by name: the format, SubRip when none, nothing while it may still be one.
std::optional<SourceFormat> NamedFormatOf(std::string_view svLine, bool bWhole)
{
    const auto prefixOf = [&](std::string_view svWhole)
    { return svLine.size() < svWhole.size() && svWhole.starts_with(svLine); };
    if (svLine.starts_with(kWebVtt))
    {
        // "WEBVTT" alone or followed by a blank, as the format's own rule has it.
        if (svLine.size() == kWebVtt.size())
            return bWhole ? std::optional(SourceFormat::webVtt) : std::nullopt;
        return IsAsciiWhitespace(svLine[kWebVtt.size()]) ? SourceFormat::webVtt
                                                         : SourceFormat::subRip;
    }
    if (svLine.starts_with(kScriptInfo))
        return SourceFormat::subStation;
    if (prefixOf(kWebVtt) || prefixOf(kScriptInfo))
        return bWhole ? std::optional(SourceFormat::subRip) : std::nullopt;
    if (!svLine.starts_with('['))
        return SourceFormat::subRip;
    // "[digits][digits]": each time is read up to its closing bracket.
    std::size_t nAt = 0;
    for (int nTime = 0; nTime < 2; ++nTime)
    {
        if (nAt == svLine.size())
            return bWhole ? std::optional(SourceFormat::subRip) : std::nullopt;
        if (svLine[nAt++] != '[')
            return SourceFormat::subRip;
        const std::size_t nDigits = nAt;
        while (nAt < svLine.size() && IsAsciiDigit(svLine[nAt]) && nAt - nDigits < kMaxMpl2Digits)
            ++nAt;
        if (nAt == svLine.size())
            return bWhole ? std::optional(SourceFormat::subRip) : std::nullopt;
        if (nAt == nDigits || svLine[nAt++] != ']')
            return SourceFormat::subRip;
    }
    return SourceFormat::mpl2;
}
} // namespace

const char* OtherFormatName(SourceFormat eFormat)
{
    switch (eFormat)
    {
    case SourceFormat::webVtt:
        return "WebVTT";
    case SourceFormat::subStation:
        return "SubStation Alpha";
    case SourceFormat::mpl2:
        return "MPL2";
    case SourceFormat::subRip:
    case SourceFormat::microDvd:
        break;
    }
    return nullptr;
}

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
    if (!bLineStart)
        return SourceFormat::subRip;
    if (start[nFirst] != '{')
        return NamedFormatOf(start.substr(nFirst), bWhole);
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
            // A blank start as long as the buffer: all of it but the last two bytes, or but the
            // line it ends in that may yet be another format's first, is taken, as the readers
            // would skip it; the byte before what is kept still tells whether a line begins.
            const auto pFirst = std::find_if_not(start.begin(), start.end(),
                                                 [](char c) { return IsAsciiWhitespace(c); });
            const auto nFirst = static_cast<std::size_t>(pFirst - start.begin());
            const std::size_t nTaken = std::min(start.size(), nFirst) - 2;
            input.CountLines(static_cast<std::size_t>(std::count(
                start.begin(), start.begin() + static_cast<std::ptrdiff_t>(nTaken), '\n')));
            input.Take(nTaken);
            input.BeginLookAhead();
        }
    }
}
