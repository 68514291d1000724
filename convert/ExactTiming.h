// Re-timing in exact arithmetic: MicroDVD frames to frames at another rate or to SubRip
// milliseconds, and SubRip times to SubRip times. Nothing is rounded before the last step.
#pragma once

#include "SubtitleTime.h"

#include <cstdint>

/// The rates taken here: from 10 to 100, the valid range of a frame-rate text, whose
/// single-precision value is used exactly. With any other rate the functions below give 0.
bool IsExactRate(float fRate);

/// Frame nFrame at fFromRate (F) under the offset (tenths of a second) and the hour stretch
/// (tenths per hour), as a frame at fToRate (R):
///   t = f / F;  t' = (t + offset / 10) x (36000 + stretch) / 36000;  frame = trunc(t' x R),
/// truncated toward zero, its low 32 bits kept. 36000 + stretch wraps at 32 bits, as for SubRip
/// sources.
std::int32_t RetimeFrame(std::int32_t nFrame, float fFromRate, std::int32_t nOffset,
                         std::int32_t nStretch, float fToRate);

/// Frame nFrame at fFromRate as SubRip milliseconds: t' as for RetimeFrame, then
/// ms = floor(t' x 1000 + 1/2). Never beyond the 64-bit range for any argument.
std::int64_t FrameToMillis(std::int32_t nFrame, float fFromRate, std::int32_t nOffset,
                           std::int32_t nStretch);

/// A SubRip time shifted and stretched: ms = ((h x 60 + m) x 60 + s) x 1000 + millis, t =
/// ms / 1000, t' as for RetimeFrame, result floor(t' x 1000 + 1/2). A result beyond the 64-bit
/// range (only with stretches and hours far beyond any film) is held at its limit.
std::int64_t ShiftMillis(const SubtitleTime& time, std::int32_t nOffset, std::int32_t nStretch);
