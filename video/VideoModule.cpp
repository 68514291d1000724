#include "VideoModule.h"

#include "VideoFrameRate.h"

#include <cstdio>

extern "C" __attribute__((visibility("default"))) bool
QuorvaneReadVideoFrameRate(const char* szPath, int* pNumerator, int* pDenominator, char* szReason,
                           std::size_t nReasonSize)
{
    const VideoRateOutcome outcome = ReadVideoFrameRate(szPath);
    if (outcome.rate)
    {
        *pNumerator = outcome.rate->nNumerator;
        *pDenominator = outcome.rate->nDenominator;
        return true;
    }
    std::snprintf(szReason, nReasonSize, "%s", outcome.strReason.c_str());
    return false;
}

// The loader casts the symbol to this type: the build fails when the two part.
[[maybe_unused]] constexpr VideoModuleEntry kEntryType = &QuorvaneReadVideoFrameRate;
