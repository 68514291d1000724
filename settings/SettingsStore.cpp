#include "SettingsStore.h"

// Placeholder until the profile file is read and written: defaults only, nothing saved.
void LoadSettings(const std::string&, ConversionSettings& settings)
{
    settings.m_strSource = "In.srt";
    settings.m_strOutput = "Out.txt";
    settings.m_nOffset = 0;
    settings.m_nTimeScale = 0;
    settings.m_strFrameRate = "25";
}

void SaveSettings(const std::string&, const ConversionSettings&) {}
