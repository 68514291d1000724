#include "SettingsStore.h"

#include "Disk.h"
#include "IniText.h"

#include <array>
#include <utility>
#include <variant>

namespace
{

constexpr std::string_view kSection = "Settings";

struct StringKey
{
    std::string_view svName;
    std::string ConversionSettings::*pMember;
    std::string_view svDefault;
};

struct IntKey
{
    std::string_view svName;
    std::int32_t ConversionSettings::*pMember;
    std::int32_t nDefault;
};

// The one list that loading and saving both walk, in the order the keys are read and written.
constexpr std::array<std::variant<StringKey, IntKey>, 6> kSettingKeys{
    StringKey{"Source", &ConversionSettings::m_strSource, "In.srt"},
    StringKey{"Output", &ConversionSettings::m_strOutput, "Out.txt"},
    IntKey{"Offset", &ConversionSettings::m_nOffset, 0},
    IntKey{"TimeScale", &ConversionSettings::m_nTimeScale, 0},
    StringKey{"FrameRate", &ConversionSettings::m_strFrameRate, "25"},
    StringKey{"OutputType", &ConversionSettings::m_strOutputType, "Text"},
};

template <class... Fs> struct Overloaded : Fs...
{
    using Fs::operator()...;
};
template <class... Fs> Overloaded(Fs...) -> Overloaded<Fs...>;

} // namespace

void LoadSettingsFromText(std::string_view svIni, ConversionSettings& settings)
{
    for (const auto& key : kSettingKeys)
        std::visit(
            Overloaded{
                [&](const StringKey& k)
                { settings.*k.pMember = ReadIniString(svIni, kSection, k.svName, k.svDefault); },
                [&](const IntKey& k)
                { settings.*k.pMember = ReadIniInt(svIni, kSection, k.svName, k.nDefault); },
            },
            key);
}

namespace
{
/// Hands write the bytes of a settings file after the five keys are written into svIni, in
/// pieces; false as soon as write gives false.
bool WriteSettingsToText(std::string_view svIni, const ConversionSettings& settings,
                         const IniWrite& write)
{
    std::array<std::string, kSettingKeys.size()> values;
    std::array<IniEntry, kSettingKeys.size()> entries;
    for (std::size_t i = 0; i < kSettingKeys.size(); ++i)
    {
        const auto [svName, strValue] = std::visit(
            Overloaded{
                [&](const StringKey& k) { return std::pair(k.svName, settings.*k.pMember); },
                [&](const IntKey& k)
                { return std::pair(k.svName, std::to_string(settings.*k.pMember)); },
            },
            kSettingKeys[i]);
        values[i] = strValue;
        entries[i] = {svName, values[i]};
    }
    // All five in one pass: a large file is read through once, not once a key.
    return WriteIniStrings(svIni, kSection, entries, write);
}
} // namespace

std::string SaveSettingsToText(std::string_view svIni, const ConversionSettings& settings)
{
    std::string strOut;
    strOut.reserve(svIni.size() + kIniStringMax);
    WriteSettingsToText(svIni, settings,
                        [&strOut](std::string_view svPiece)
                        {
                            strOut.append(svPiece);
                            return true;
                        });
    return strOut;
}

void LoadSettings(const std::string& strIniPath, ConversionSettings& settings)
{
    std::string strIni;
    SystemDisk().ReadWholeFile(strIniPath, strIni);
    LoadSettingsFromText(strIni, settings);
}

void SaveSettings(const std::string& strIniPath, const ConversionSettings& settings)
{
    // A file that is there but cannot be read is left alone rather than replaced by five keys.
    CDisk& disk = SystemDisk();
    std::string strIni;
    if (disk.ReadWholeFile(strIniPath, strIni) == FileReadState::Unreadable)
        return;
    // Written straight from the text read: the file is read once and written once, and never
    // copied in memory on the way.
    disk.ReplaceFileContents(strIniPath,
                             [&](CDiskWriter& file)
                             {
                                 return WriteSettingsToText(
                                     strIni, settings,
                                     [&file](std::string_view svPiece)
                                     { return file.Write(svPiece.data(), svPiece.size()); });
                             });
}
