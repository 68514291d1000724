#pragma once

#include <cstdint>

/// One time of a subtitle as written in its source; no field is tested against a range.
struct SubtitleTime
{
    std::int32_t nHours = 0;
    std::int32_t nMinutes = 0;
    std::int32_t nSeconds = 0;
    std::int32_t nMillis = 0; ///< as the digits give them: a single 5 is 5 ms

    bool operator==(const SubtitleTime&) const = default;
};
