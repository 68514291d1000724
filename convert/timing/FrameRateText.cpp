#include "FrameRateText.h"

#include "FrameTiming.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

std::string FrameRateNumberText(double dRate)
{
    // printf rounds the binary value itself, so 23.976f (23.9759998...) still prints 23.976.
    std::array<char, 64> szText{};
    std::snprintf(szText.data(), szText.size(), "%.3f", dRate);
    std::string strText = szText.data();
    strText.erase(strText.find_last_not_of('0') + 1);
    if (strText.back() == '.')
        strText.pop_back();
    return strText;
}

std::optional<std::string> FrameRateTextForRate(std::int32_t nNumerator, std::int32_t nDenominator)
{
    if (nDenominator <= 0 || nNumerator < 0)
        return std::nullopt;
    // Compared in whole thousandths, exactly: a preset's leading number has three decimals at
    // most, and |n/d - p/1000| <= 1/1000 is |1000 n - p d| <= d.
    const std::int64_t nDen = nDenominator;
    for (const std::string_view svPreset : kFrameRatePresets)
    {
        const std::int64_t nPresetThousandths =
            std::llround(static_cast<double>(ParseFrameRate(svPreset).fRate) * 1000.0);
        if (std::llabs(1000 * std::int64_t{nNumerator} - nPresetThousandths * nDen) <= nDen)
            return std::string(svPreset);
    }
    return FrameRateNumberText(static_cast<double>(nNumerator) / static_cast<double>(nDen));
}
