#include "ExactTiming.h"

#include <cmath>
#include <limits>

// The bounds, with f, offset and stretch any 32-bit values (|x| <= 2^31):
//  - A rate F from 10 to 100 lies in [8, 128), where a float's step is at most 2^-20, so
//    nF = F x 2^20 is a whole number, nF < 2^27, and F = nF / 2^20 exactly.
//  - K = 36000 + stretch (wrapped to 32 bits): |K| <= 2^31.
//  - A frame: t + offset / 10 = A / (10 nF) with A = 10 f 2^20 + offset nF,
//    |A| < 10 x 2^51 + 2^31 x 2^27 < 2^59.
//    Then t' x R = A K nR / (360000 nF 2^20): |A K nR| < 2^59 x 2^31 x 2^27 = 2^117, and the
//    divisor is below 2^66; both fit a signed 128-bit integer.
//    And t' x 1000 = A K / (360 nF): |2 A K| < 2^91, divisor 720 nF >= 720 x 10 x 2^20, so the
//    milliseconds are below 2^91 / 2^32 = 2^59 and fit 64 bits.
//  - A SubRip time: ms = ((h x 60 + m) x 60 + s) x 1000 + millis, |ms| < 2^31 x 3661001 < 2^53;
//    A = ms + 100 offset, |A| < 2^54, and t' x 1000 = A K / 36000 with |2 A K| < 2^86: exact in
//    128 bits, though the result may pass 64 bits.

namespace
{
__extension__ using Int128 = __int128;

constexpr int kRateShift = 20;
constexpr Int128 kRateScale = Int128{1} << kRateShift;

/// F x 2^20, a whole number for a rate IsExactRate takes.
Int128 ScaledRate(float fRate)
{
    return static_cast<Int128>(std::ldexp(static_cast<double>(fRate), kRateShift));
}

Int128 StretchFactor(std::int32_t nStretch)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(36000) +
                                     static_cast<std::uint32_t>(nStretch));
}

/// The largest whole number not above n / d, d > 0.
Int128 FloorDivide(Int128 n, Int128 d)
{
    const Int128 q = n / d;
    return n % d != 0 && n < 0 ? q - 1 : q;
}

/// floor(n / d + 1/2), d > 0.
Int128 RoundHalfUp(Int128 n, Int128 d)
{
    return FloorDivide(2 * n + d, 2 * d);
}

/// A = 10 f 2^20 + offset nF: ten times nF times t + offset / 10.
Int128 ScaledTime(std::int32_t nFrame, Int128 nScaledFrom, std::int32_t nOffset)
{
    return 10 * Int128{nFrame} * kRateScale + Int128{nOffset} * nScaledFrom;
}
} // namespace

bool IsExactRate(float fRate)
{
    return fRate >= 10.0f && fRate <= 100.0f;
}

std::int32_t RetimeFrame(std::int32_t nFrame, float fFromRate, std::int32_t nOffset,
                         std::int32_t nStretch, float fToRate)
{
    if (!IsExactRate(fFromRate) || !IsExactRate(fToRate))
        return 0;
    const Int128 nScaledFrom = ScaledRate(fFromRate);
    const Int128 nFrames = ScaledTime(nFrame, nScaledFrom, nOffset) * StretchFactor(nStretch) *
                           ScaledRate(fToRate) / (360000 * nScaledFrom * kRateScale);
    // Division truncates toward zero; the low 32 bits are the frame number.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(nFrames));
}

std::int64_t FrameToMillis(std::int32_t nFrame, float fFromRate, std::int32_t nOffset,
                           std::int32_t nStretch)
{
    if (!IsExactRate(fFromRate))
        return 0;
    const Int128 nScaledFrom = ScaledRate(fFromRate);
    return static_cast<std::int64_t>(RoundHalfUp(
        ScaledTime(nFrame, nScaledFrom, nOffset) * StretchFactor(nStretch), 360 * nScaledFrom));
}

std::int64_t ShiftMillis(const SubtitleTime& time, std::int32_t nOffset, std::int32_t nStretch)
{
    const Int128 nMillis =
        ((Int128{time.nHours} * 60 + time.nMinutes) * 60 + time.nSeconds) * 1000 + time.nMillis;
    const Int128 nShifted =
        RoundHalfUp((nMillis + Int128{nOffset} * 100) * StretchFactor(nStretch), 36000);
    constexpr Int128 kMin = std::numeric_limits<std::int64_t>::min();
    constexpr Int128 kMax = std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(nShifted < kMin ? kMin : nShifted > kMax ? kMax : nShifted);
}
