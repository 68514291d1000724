#include "IniText.h"

#include "AsciiChars.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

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

// Where a key's line is.
struct ValueLocation
{
    bool bFound = false;
    std::size_t nBegin = 0; // the stored value, from past '=' and its blanks
    std::size_t nEnd = 0;   // to the end of the line, its line end excluded
};

// Where the keys' lines are, and where a missing key or section would go.
struct KeyLocation
{
    bool bSectionFound = false;
    std::size_t nInsertAt = 0; // just past the section's last line that is not blank or comment
    std::vector<ValueLocation> values; // one for each entry, in their order
};

// Only the first section of the name counts, for reading and writing alike, so the two agree.
// One pass over the text, however many keys are asked for.
KeyLocation LocateKeys(std::string_view svIni, std::string_view svSection,
                       std::span<const IniEntry> entries)
{
    KeyLocation loc;
    loc.values.resize(entries.size());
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
        nLineBegin = nNext;

        // Only the first character that is not blank tells what the line is; the lines of other
        // sections, which may be most of a large file, need no more.
        std::size_t nFirst = 0;
        while (nFirst < svLine.size() && (svLine[nFirst] == ' ' || svLine[nFirst] == '\t'))
            ++nFirst;
        if (nFirst == svLine.size() || svLine[nFirst] == ';' || svLine[nFirst] == '#')
            continue;
        if (svLine[nFirst] == '[')
        {
            if (bInSection)
                break;
            const auto svTrimmed = Trim(svLine);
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
        if (nEquals == std::string_view::npos)
            continue;
        const auto svName = Trim(svLine.substr(0, nEquals));
        for (std::size_t i = 0; i < entries.size(); ++i)
        {
            ValueLocation& value = loc.values[i];
            if (value.bFound || !NamesMatch(svName, entries[i].svKey))
                continue;
            value.bFound = true;
            const auto svAfter = svLine.substr(nEquals + 1);
            const auto nSkip = std::min(svAfter.find_first_not_of(kBlanks), svAfter.size());
            value.nBegin = static_cast<std::size_t>(svAfter.data() - svIni.data()) + nSkip;
            value.nEnd = static_cast<std::size_t>(svLine.data() - svIni.data()) + svLine.size();
        }
    }
    return loc;
}

std::optional<std::string_view> FindValue(std::string_view svIni, std::string_view svSection,
                                          std::string_view svKey)
{
    const IniEntry entry{svKey, {}};
    const auto value = LocateKeys(svIni, svSection, {&entry, 1}).values[0];
    if (!value.bFound)
        return std::nullopt;
    return Unquote(Trim(svIni.substr(value.nBegin, value.nEnd - value.nBegin)));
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
    const IniEntry entry{svKey, svValue};
    return WithIniStrings(svIni, svSection, {&entry, 1}, svNewLineEnd);
}

bool WriteIniStrings(std::string_view svIni, std::string_view svSection,
                     std::span<const IniEntry> entries, const IniWrite& write,
                     std::string_view svNewLineEnd)
{
    std::vector<std::string> values;
    for (const IniEntry& entry : entries)
        // A line break inside the value would split the line and forge keys or sections of its own.
        values.push_back(StoredForm(entry.svValue.substr(0, entry.svValue.find_first_of("\r\n"))));
    auto svLineEnd = LineEndOf(svIni, svNewLineEnd);
    const bool bHasLineEnd = svIni.find('\n') != std::string_view::npos;
    const auto loc = LocateKeys(svIni, svSection, entries);

    // What has been handed out, as far as the line ends of added keys depend on it.
    std::size_t nWritten = 0;
    char cLast = '\0';
    const auto put = [&](std::string_view svPiece)
    {
        if (svPiece.empty())
            return true;
        nWritten += svPiece.size();
        cLast = svPiece.back();
        return write(svPiece);
    };

    // The values found are replaced in place, in the order of the text.
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (loc.values[i].bFound)
            found.push_back(i);
    std::sort(found.begin(), found.end(),
              [&](std::size_t a, std::size_t b)
              { return loc.values[a].nBegin < loc.values[b].nBegin; });
    std::size_t nCopied = 0;
    for (const std::size_t i : found)
    {
        if (!put(svIni.substr(nCopied, loc.values[i].nBegin - nCopied)) || !put(values[i]))
            return false;
        nCopied = loc.values[i].nEnd;
    }

    // The missing keys are added in their order, where each would be added alone: in one piece,
    // made up behind what was handed out before it.
    const auto nInsertAt = loc.bSectionFound ? loc.nInsertAt : svIni.size();
    const auto nFirstLine = svIni.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
    bool bSectionThere = loc.bSectionFound;
    std::string strAdded;
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        if (loc.values[i].bFound)
            continue;
        if (!put(svIni.substr(nCopied, nInsertAt - nCopied)))
            return false;
        nCopied = nInsertAt;
        // A last line without its line end gets one; a lone CR there only lacks its LF, and a
        // second CR would become part of that line's value.
        const char cBefore = strAdded.empty() ? cLast : strAdded.back();
        bool bCrCompleted = false;
        if (nWritten + strAdded.size() > nFirstLine && cBefore != '\n')
        {
            bCrCompleted = cBefore == '\r';
            strAdded.append(bCrCompleted ? "\n" : svLineEnd);
        }
        if (!bSectionThere)
            strAdded.append("[").append(svSection).append("]").append(svLineEnd);
        bSectionThere = true;
        strAdded.append(entries[i].svKey).append("=").append(values[i]).append(svLineEnd);
        // A text that had no line end has one now, and the lines added after take it.
        if (bCrCompleted && !bHasLineEnd)
            svLineEnd = "\r\n";
    }
    return put(strAdded) && put(svIni.substr(nCopied));
}

std::string WithIniStrings(std::string_view svIni, std::string_view svSection,
                           std::span<const IniEntry> entries, std::string_view svNewLineEnd)
{
    std::string strOut;
    // Room for what the keys add to a text of a few lines, so that a large one is copied once.
    strOut.reserve(svIni.size() + kIniStringMax);
    WriteIniStrings(
        svIni, svSection, entries,
        [&strOut](std::string_view svPiece)
        {
            strOut.append(svPiece);
            return true;
        },
        svNewLineEnd);
    return strOut;
}
