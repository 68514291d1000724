#include "IniText.h"

#include "AsciiChars.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace
{

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view sv)
{
    const auto nFirst = sv.find_first_not_of(kBlanks);
    if (nFirst == std::string_view::npos)
        return {};
    return sv.substr(nFirst, sv.find_last_not_of(kBlanks) - nFirst + 1);
}

bool NamesMatch(std::string_view svA, std::string_view svB)
{
    return EqualsIgnoringAsciiCase(svA, svB);
}

bool IsQuoted(std::string_view svValue)
{
    return svValue.size() >= 2 && svValue.front() == svValue.back() &&
           (svValue.front() == '"' || svValue.front() == '\'');
}

std::string_view Unquote(std::string_view svValue)
{
    return IsQuoted(svValue) ? svValue.substr(1, svValue.size() - 2) : svValue;
}

// A value that reading would trim or unquote is stored in quotes, so that it reads back whole.
std::string StoredForm(std::string_view svValue)
{
    const bool bBlankAtEdge = !svValue.empty() && (kBlanks.find(svValue.front()) != kBlanks.npos ||
                                                   kBlanks.find(svValue.back()) != kBlanks.npos);
    if (bBlankAtEdge || IsQuoted(svValue))
        return "\"" + std::string(svValue) + "\"";
    return std::string(svValue);
}

// Where the key's line is, and where a missing key or section would go.
struct KeyLocation
{
    bool bSectionFound = false;
    bool bKeyFound = false;
    std::size_t nValueBegin = 0; // the stored value, from past '=' and its blanks
    std::size_t nValueEnd = 0;   // to the end of the line, its line end excluded
    std::size_t nInsertAt = 0;   // just past the section's last line that is not blank or comment
};

// Only the first section of the name counts, for reading and writing alike, so the two agree.
KeyLocation LocateKey(std::string_view svIni, std::string_view svSection, std::string_view svKey)
{
    KeyLocation loc;
    bool bInSection = false;
    // A byte-order mark, as some editors write, is not part of the first line's text.
    std::size_t nLineBegin = svIni.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
    while (nLineBegin < svIni.size())
    {
        const auto nLf = svIni.find('\n', nLineBegin);
        const auto nNext = nLf == std::string_view::npos ? svIni.size() : nLf + 1;
        auto nLineEnd = nLf == std::string_view::npos ? svIni.size() : nLf;
        if (nLineEnd > nLineBegin && svIni[nLineEnd - 1] == '\r')
            --nLineEnd;
        const auto svLine = svIni.substr(nLineBegin, nLineEnd - nLineBegin);
        const auto svTrimmed = Trim(svLine);
        nLineBegin = nNext;

        if (svTrimmed.empty() || svTrimmed.front() == ';' || svTrimmed.front() == '#')
            continue;
        if (svTrimmed.front() == '[')
        {
            if (bInSection)
                break;
            const auto svName = Trim(svTrimmed.substr(1, svTrimmed.find(']') - 1));
            bInSection = NamesMatch(svName, svSection);
            if (bInSection)
            {
                loc.bSectionFound = true;
                loc.nInsertAt = nNext;
            }
            continue;
        }
        if (!bInSection)
            continue;
        loc.nInsertAt = nNext;
        const auto nEquals = svLine.find('=');
        if (loc.bKeyFound || nEquals == std::string_view::npos ||
            !NamesMatch(Trim(svLine.substr(0, nEquals)), svKey))
            continue;
        loc.bKeyFound = true;
        const auto svAfter = svLine.substr(nEquals + 1);
        const auto nSkip = std::min(svAfter.find_first_not_of(kBlanks), svAfter.size());
        loc.nValueBegin = static_cast<std::size_t>(svAfter.data() - svIni.data()) + nSkip;
        loc.nValueEnd = static_cast<std::size_t>(svLine.data() - svIni.data()) + svLine.size();
    }
    return loc;
}

std::optional<std::string_view> FindValue(std::string_view svIni, std::string_view svSection,
                                          std::string_view svKey)
{
    const auto loc = LocateKey(svIni, svSection, svKey);
    if (!loc.bKeyFound)
        return std::nullopt;
    return Unquote(Trim(svIni.substr(loc.nValueBegin, loc.nValueEnd - loc.nValueBegin)));
}

std::string_view LineEndOf(std::string_view svIni, std::string_view svNewLineEnd)
{
    const auto nLf = svIni.find('\n');
    if (nLf == std::string_view::npos)
        return svNewLineEnd;
    return nLf > 0 && svIni[nLf - 1] == '\r' ? "\r\n" : "\n";
}

} // namespace

std::string ReadIniString(std::string_view svIni, std::string_view svSection,
                          std::string_view svKey, std::string_view svDefault)
{
    const auto svValue = FindValue(svIni, svSection, svKey).value_or(svDefault);
    return std::string(svValue.substr(0, kIniStringMax));
}

std::int32_t ReadIniInt(std::string_view svIni, std::string_view svSection, std::string_view svKey,
                        std::int32_t nDefault)
{
    const std::optional<std::string_view> stored = FindValue(svIni, svSection, svKey);
    return stored ? ParseLeadingInt32(*stored) : nDefault;
}

std::int32_t ParseLeadingInt32(std::string_view svValue)
{
    constexpr std::int64_t nMax = std::numeric_limits<std::int32_t>::max();
    std::size_t i = 0;
    const bool bNegative = !svValue.empty() && svValue[0] == '-';
    if (!svValue.empty() && (svValue[0] == '-' || svValue[0] == '+'))
        ++i;
    // The magnitude stops growing just past the 32-bit range, so no digit count can overflow it.
    std::int64_t nMagnitude = 0;
    for (; i < svValue.size() && svValue[i] >= '0' && svValue[i] <= '9'; ++i)
        nMagnitude = std::min(nMagnitude * 10 + (svValue[i] - '0'), nMax + 1);
    return static_cast<std::int32_t>(bNegative ? -nMagnitude : std::min(nMagnitude, nMax));
}

std::string WithIniString(std::string_view svIni, std::string_view svSection,
                          std::string_view svKey, std::string_view svValue,
                          std::string_view svNewLineEnd)
{
    // A line break inside the value would split the line and forge keys or sections of its own.
    const auto strValue = StoredForm(svValue.substr(0, svValue.find_first_of("\r\n")));
    const auto svLineEnd = LineEndOf(svIni, svNewLineEnd);
    const auto loc = LocateKey(svIni, svSection, svKey);
    std::string strOut;
    strOut.reserve(svIni.size() + svSection.size() + svKey.size() + strValue.size() + 8);
    if (loc.bKeyFound)
    {
        strOut.append(svIni.substr(0, loc.nValueBegin));
        strOut.append(strValue);
        strOut.append(svIni.substr(loc.nValueEnd));
        return strOut;
    }
    const auto nInsertAt = loc.bSectionFound ? loc.nInsertAt : svIni.size();
    const auto nFirstLine = svIni.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
    strOut.append(svIni.substr(0, nInsertAt));
    // A last line without its line end gets one; a lone CR there only lacks its LF, and a
    // second CR would become part of that line's value.
    if (nInsertAt > nFirstLine && svIni[nInsertAt - 1] != '\n')
        strOut.append(svIni[nInsertAt - 1] == '\r' ? "\n" : svLineEnd);
    if (!loc.bSectionFound)
        strOut.append("[").append(svSection).append("]").append(svLineEnd);
    strOut.append(svKey).append("=").append(strValue).append(svLineEnd);
    strOut.append(svIni.substr(nInsertAt));
    return strOut;
}
