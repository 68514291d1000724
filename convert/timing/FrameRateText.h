// Frame-rate texts shared by the window's list, the command line and the video's rate.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// The frame-rate presets in the order the window lists them (sorted, case-insensitively).
inline constexpr std::array<std::string_view, 5> kFrameRatePresets = {
    "23.976 (NTSC)", "24", "25 (PAL)", "29.97 (NTSC)", "30",
};

/// dRate rounded to three decimals, without trailing zeros or a trailing point ("23.976",
/// "25", "12.5"); dRate is a finite rate, never negative.
std::string FrameRateNumberText(double dRate);

/// The text for a video's rate of nNumerator / nDenominator frames per second: the first preset
/// whose leading number is within 0.001 of it, else FrameRateNumberText of it; nothing for a
/// zero or negative denominator or a negative numerator.
std::optional<std::string> FrameRateTextForRate(std::int32_t nNumerator, std::int32_t nDenominator);
