// SubRip markup to MicroDVD codes on arbitrary bytes of one subtitle's text.
//
// Beyond "no crash", each input checks: the text keeps its number of lines; a text without "<"
// and "{\" comes out unchanged; every line of the result is some MicroDVD codes followed by what is
// left of the same line of the text with characters taken out, none added or moved.

#include "FuzzCheck.h"
#include "SubRipMarkup.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace
{
std::vector<std::string_view> Lines(std::string_view svText)
{
    std::vector<std::string_view> lines;
    for (;;)
    {
        const std::size_t nBar = svText.find('|');
        lines.push_back(svText.substr(0, nBar));
        if (nBar == std::string_view::npos)
            return lines;
        svText.remove_prefix(nBar + 1);
    }
}

/// svLine without the style and colour codes at its start.
std::string_view AfterCodes(std::string_view svLine)
{
    for (;;)
    {
        if (svLine.size() < 4 || svLine[0] != '{' || svLine[2] != ':')
            return svLine;
        const char cCode = svLine[1];
        if (cCode != 'y' && cCode != 'Y' && cCode != 'c' && cCode != 'C')
            return svLine;
        const std::size_t nEnd = svLine.find('}');
        if (nEnd == std::string_view::npos)
            return svLine;
        svLine.remove_prefix(nEnd + 1);
    }
}

bool IsSubsequence(std::string_view svPart, std::string_view svWhole)
{
    std::size_t nAt = 0;
    for (const char c : svPart)
    {
        nAt = svWhole.find(c, nAt);
        if (nAt == std::string_view::npos)
            return false;
        ++nAt;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    const std::string_view svText(reinterpret_cast<const char*>(pData), nSize);
    const std::string strResult = SubRipMarkupToMicroDvd(svText);

    if (svText.find('<') == std::string_view::npos && svText.find("{\\") == std::string_view::npos)
        Check(strResult == svText, "a text without tags or override blocks changed");
    const std::vector<std::string_view> textLines = Lines(svText);
    const std::vector<std::string_view> resultLines = Lines(strResult);
    Check(textLines.size() == resultLines.size(), "number of lines changed");
    for (std::size_t nLine = 0; nLine < textLines.size() && nLine < resultLines.size(); ++nLine)
        Check(IsSubsequence(AfterCodes(resultLines[nLine]), textLines[nLine]),
              "a line gained or reordered text");
    return 0;
}
