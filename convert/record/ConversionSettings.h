#pragma once

#include <cstdint>
#include <string>

/// The five values of the converter window: what one conversion needs, and what the
/// settings file keeps between runs. Paths are the bytes the system gives, unconverted.
struct ConversionSettings
{
    std::string m_strSource;       ///< SubRip source path
    std::string m_strOutput;       ///< path of the last output file; the save prompt's initial name
    std::int32_t m_nOffset = 0;    ///< tenths of a second added to every time
    std::int32_t m_nTimeScale = 0; ///< hour stretch: tenths of a second per hour
    std::string m_strFrameRate;    ///< text whose leading number is the frame rate
    std::string m_strOutputType;   ///< the window's type of output, as the settings file names it
};
