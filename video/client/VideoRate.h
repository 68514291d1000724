// A video's frame rate as an exact fraction.
#pragma once

#include <cstdint>

/// An exact frame rate: nNumerator / nDenominator frames per second, both positive.
struct VideoRate
{
    std::int32_t nNumerator = 0;
    std::int32_t nDenominator = 1;

    bool operator==(const VideoRate&) const = default;
};
