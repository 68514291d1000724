// The video reader as a module that quorvane-cli loads only when a video is to be read, so that
// a plain conversion does not load libavformat and the many libraries behind it.
#pragma once

#include <cstddef>

/// The module's one entry point, looked up by this name.
inline constexpr const char* kVideoModuleEntry = "QuorvaneReadVideoFrameRate";

/// Reads the frame rate of the file szPath as ReadVideoFrameRate does: true with the fraction in
/// pNumerator / pDenominator, or false with the reason, cut to nReasonSize bytes, in szReason.
using VideoModuleEntry = bool (*)(const char* szPath, int* pNumerator, int* pDenominator,
                                  char* szReason, std::size_t nReasonSize);
