#pragma once

#include "SubtitleTime.h"

#include <cstdint>
#include <string_view>

/// The frame rate read from a frame-rate text.
struct FrameRate
{
    bool bNumber = false; ///< the text began with a number
    float fRate = 0.0f;   ///< that number rounded to single precision (0 without one)
    bool bValid = false;  ///< a number from 10 to 100 inclusive
};

/// Reads the leading decimal number of a frame-rate text such as "25 (PAL)" or "23,976" (a
/// comma between two digits is a decimal point) and checks it.
FrameRate ParseFrameRate(std::string_view svText);

/// Maps one time plus offset (tenths), under the hour stretch (tenths per hour), to a frame:
/// fixed double-precision steps on the single-precision rate, truncated, low 32 bits kept.
std::int32_t TimeToFrame(const SubtitleTime& time, std::int32_t nOffset, std::int32_t nStretch,
                         float fRate);
