// The settings reader and writer on arbitrary bytes of a settings file. Input layout
// (FuzzedDataProvider): a value (ended by a backslash and one more byte), then the file's bytes;
// which key is written and two integers come from the input's last bytes.
//
// Beyond "no crash", each input checks: every read gives at most 259 bytes; a write of a key
// reads back as written (up to a line break, at most 259 bytes) and changes no other key's value
// and no other line; a save of all five settings gives the text of the five written in turn and
// loads back as saved.

#include "FuzzCheck.h"
#include "IniText.h"
#include "SettingsStore.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace
{
constexpr std::string_view kSection = "Settings";
constexpr std::array<std::string_view, 6> kKeys = {"Source",    "Output",    "Offset",
                                                   "TimeScale", "FrameRate", "OutputType"};
// No read can give this back: it is longer than any read.
const std::string kAbsent(kIniStringMax + 1, '?');

/// What reading gives for a value that was written: up to its first line break, then cut.
std::string AsReadBack(std::string_view svValue)
{
    return std::string(svValue.substr(0, svValue.find_first_of("\r\n")).substr(0, kIniStringMax));
}

std::array<std::string, kKeys.size()> ReadAll(std::string_view svIni)
{
    std::array<std::string, kKeys.size()> values;
    for (std::size_t i = 0; i < kKeys.size(); ++i)
    {
        values[i] = ReadIniString(svIni, kSection, kKeys[i], kAbsent);
        Check(values[i] == kAbsent || values[i].size() <= kIniStringMax, "read too long");
        ReadIniInt(svIni, kSection, kKeys[i], 0);
    }
    return values;
}

/// The text's lines without their line ends; a byte-order mark is no part of the first one.
std::vector<std::string_view> Lines(std::string_view svIni)
{
    if (svIni.starts_with("\xEF\xBB\xBF"))
        svIni.remove_prefix(3);
    std::vector<std::string_view> lines;
    while (!svIni.empty())
    {
        const std::size_t nLf = svIni.find('\n');
        std::string_view svLine = svIni.substr(0, nLf);
        // A last line may gain the file's CR LF; its content stays.
        if (svLine.ends_with('\r'))
            svLine.remove_suffix(1);
        lines.push_back(svLine);
        svIni.remove_prefix(nLf == std::string_view::npos ? svIni.size() : nLf + 1);
    }
    return lines;
}

bool IsKeyLine(std::string_view svLine, std::string_view svKey)
{
    const std::size_t nEquals = svLine.find('=');
    if (nEquals == std::string_view::npos)
        return false;
    std::string_view svName = svLine.substr(0, nEquals);
    while (!svName.empty() && (svName.front() == ' ' || svName.front() == '\t'))
        svName.remove_prefix(1);
    while (!svName.empty() && (svName.back() == ' ' || svName.back() == '\t'))
        svName.remove_suffix(1);
    if (svName.size() != svKey.size())
        return false;
    for (std::size_t i = 0; i < svKey.size(); ++i)
        if ((svName[i] | 0x20) != (svKey[i] | 0x20))
            return false;
    return true;
}

/// Every line of the text before the write is still there, in order; what the write changed is
/// the key's own line, or one new key line (after a section header when the section is new).
void CheckOtherLinesKept(std::string_view svBefore, std::string_view svAfter,
                         std::string_view svKey)
{
    const auto before = Lines(svBefore);
    const auto after = Lines(svAfter);
    std::size_t nChanged = 0;
    std::size_t nAdded = 0;
    std::size_t j = 0;
    for (std::size_t i = 0; i < before.size(); ++i)
    {
        while (j < after.size() && after[j] != before[i] &&
               !(IsKeyLine(before[i], svKey) && IsKeyLine(after[j], svKey)))
        {
            ++nAdded;
            ++j;
        }
        Check(j < after.size(), "a line of the file was lost");
        if (after[j] != before[i])
            ++nChanged;
        ++j;
    }
    nAdded += after.size() - j;
    Check(nChanged <= 1 && nAdded <= 2 && (nChanged == 0 || nAdded == 0),
          "write touched more than the key's line");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    FuzzedDataProvider provider(pData, nSize);
    const std::size_t nKey = provider.ConsumeIntegralInRange<std::size_t>(0, kKeys.size() - 1);
    const auto nOffset = provider.ConsumeIntegral<std::int32_t>();
    const auto nTimeScale = provider.ConsumeIntegral<std::int32_t>();
    const std::string strValue = provider.ConsumeRandomLengthString(400);
    const std::string strIni = provider.ConsumeRemainingBytesAsString();

    const auto before = ReadAll(strIni);
    ConversionSettings loaded;
    LoadSettingsFromText(strIni, loaded);

    const std::string strWritten = WithIniString(strIni, kSection, kKeys[nKey], strValue);
    const auto after = ReadAll(strWritten);
    for (std::size_t i = 0; i < kKeys.size(); ++i)
    {
        if (i == nKey)
            Check(after[i] == AsReadBack(strValue), "written value does not read back");
        else
            Check(after[i] == before[i], "a write changed another key");
    }
    CheckOtherLinesKept(strIni, strWritten, kKeys[nKey]);

    ConversionSettings saved;
    saved.m_strSource = strValue;
    saved.m_strOutput = loaded.m_strSource;
    saved.m_nOffset = nOffset;
    saved.m_nTimeScale = nTimeScale;
    saved.m_strFrameRate = loaded.m_strOutput;
    const std::string strSaved = SaveSettingsToText(strIni, saved);
    // The keys written in one pass give what their writes in turn give.
    std::string strInTurn = strIni;
    const std::array<std::string, kKeys.size()> values = {
        saved.m_strSource,          saved.m_strOutput,    std::to_string(nOffset),
        std::to_string(nTimeScale), saved.m_strFrameRate, saved.m_strOutputType};
    for (std::size_t i = 0; i < kKeys.size(); ++i)
        strInTurn = WithIniString(strInTurn, kSection, kKeys[i], values[i]);
    Check(strSaved == strInTurn, "a save differs from its keys written in turn");
    ConversionSettings reloaded;
    LoadSettingsFromText(strSaved, reloaded);
    Check(reloaded.m_strSource == AsReadBack(saved.m_strSource) &&
              reloaded.m_strOutput == AsReadBack(saved.m_strOutput) &&
              reloaded.m_nOffset == nOffset && reloaded.m_nTimeScale == nTimeScale &&
              reloaded.m_strFrameRate == AsReadBack(saved.m_strFrameRate),
          "saved settings do not load back");
    return 0;
}
