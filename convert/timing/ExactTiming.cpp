#include "ExactTiming.h"

#include <bit>
#include <cmath>
#include <limits>
#include <utility>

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
//  - Frames to frames: the divisor is at least 360000 x 10 x 2^40 > 2^61, so the quotient is
//    below 2^117 / 2^61 and fits 64 bits before its low 32 bits are taken.
//  - Reduced by their common factor, the terms of a rate pair without extreme offsets or
//    stretches are small: 25 -> 23.976 is f x 23.976 x 2^20 / 25 in whole numbers, below 2^25 f.

namespace
{
using Int128 = ExactInt128;
using UInt128 = ExactUInt128;

constexpr int kRateShift = 20;
constexpr Int128 kRateScale = Int128{1} << kRateShift;
constexpr Int128 kInt64Max = std::numeric_limits<std::int64_t>::max();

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
template <class Int> Int FloorDivide(Int n, Int d)
{
    const Int q = n / d;
    return n % d != 0 && n < 0 ? q - 1 : q;
}

/// floor(n / d + 1/2), d > 0.
Int128 RoundHalfUp(Int128 n, Int128 d)
{
    return FloorDivide(2 * n + d, 2 * d);
}

/// |n|; n is never the smallest 128-bit value here.
UInt128 Magnitude(Int128 n)
{
    return static_cast<UInt128>(n < 0 ? -n : n);
}

/// The greatest common divisor of a and b, 0 when both are 0.
UInt128 CommonDivisor(UInt128 a, UInt128 b)
{
    while (b != 0)
        a = std::exchange(b, a % b);
    return a;
}

/// A quotient that is always 0, for rates IsExactRate refuses.
CFrameQuotient Zero()
{
    return {0, 0, 1, CFrameQuotient::Rounding::towardZero};
}
} // namespace

bool IsExactRate(float fRate)
{
    return fRate >= 10.0f && fRate <= 100.0f;
}

CFrameQuotient::CFrameQuotient(Int128 nScale, Int128 nShift, Int128 nDivisor, Rounding eRounding)
    : m_bDown(eRounding == Rounding::down)
{
    const auto nCommon = static_cast<Int128>(
        CommonDivisor(CommonDivisor(Magnitude(nScale), Magnitude(nShift)), Magnitude(nDivisor)));
    m_nScale = nScale / nCommon;
    m_nShift = nShift / nCommon;
    m_nDivisor = nDivisor / nCommon;
    // |f| <= 2^31: the sum stays within 64 bits when |scale| 2^31 + |shift| does.
    m_bNarrow =
        m_nDivisor <= kInt64Max && Magnitude(m_nScale) <= (UInt128{1} << 32) &&
        (Magnitude(m_nScale) << 31) + Magnitude(m_nShift) <= static_cast<UInt128>(kInt64Max);
    if (m_bNarrow)
    {
        m_nNarrowScale = static_cast<std::int64_t>(m_nScale);
        m_nNarrowShift = static_cast<std::int64_t>(m_nShift);
        m_nNarrowDivisor = static_cast<std::uint64_t>(m_nDivisor);
        // Granlund and Montgomery's reciprocal for n < 2^63 and d < 2^63: with l = ceil(log2 d)
        // and m = floor(2^(63 + l) / d) + 1, m d = 2^(63 + l) + e where 0 < e <= d <= 2^l. So
        // n m / 2^(63 + l) = n / d + n e / (d 2^(63 + l)), and the second term, below 1 / d,
        // cannot reach the next whole number. m < 2^64, as d > 2^(l - 1) or d = 1.
        m_nReciprocalShift = 63 + static_cast<int>(std::bit_width(m_nNarrowDivisor - 1));
        m_nReciprocal =
            static_cast<std::uint64_t>((UInt128{1} << m_nReciprocalShift) / m_nNarrowDivisor + 1);
    }
}

std::int64_t CFrameQuotient::Wide(std::int32_t nFrame) const
{
    const Int128 nDividend = m_nScale * nFrame + m_nShift;
    return static_cast<std::int64_t>(m_bDown ? FloorDivide(nDividend, m_nDivisor)
                                             : nDividend / m_nDivisor);
}

// t' x R = A K nR / (360000 nF 2^20) with A = 10 f 2^20 + offset nF.
CFrameRetiming::CFrameRetiming(float fFromRate, std::int32_t nOffset, std::int32_t nStretch,
                               float fToRate)
    : m_quotient(Zero())
{
    if (!IsExactRate(fFromRate) || !IsExactRate(fToRate))
        return;
    const Int128 nScaledFrom = ScaledRate(fFromRate);
    const Int128 nFactor = StretchFactor(nStretch) * ScaledRate(fToRate);
    m_quotient =
        CFrameQuotient(10 * kRateScale * nFactor, nOffset * nScaledFrom * nFactor,
                       360000 * nScaledFrom * kRateScale, CFrameQuotient::Rounding::towardZero);
}

// floor(t' x 1000 + 1/2) = floor((2 A K + 360 nF) / (720 nF)), A as above.
CFrameMillis::CFrameMillis(float fFromRate, std::int32_t nOffset, std::int32_t nStretch)
    : m_quotient(Zero())
{
    if (!IsExactRate(fFromRate))
        return;
    const Int128 nScaledFrom = ScaledRate(fFromRate);
    const Int128 nFactor = StretchFactor(nStretch);
    m_quotient = CFrameQuotient(20 * kRateScale * nFactor,
                                Int128{2} * nOffset * nScaledFrom * nFactor + 360 * nScaledFrom,
                                720 * nScaledFrom, CFrameQuotient::Rounding::down);
}

std::int32_t RetimeFrame(std::int32_t nFrame, float fFromRate, std::int32_t nOffset,
                         std::int32_t nStretch, float fToRate)
{
    return CFrameRetiming(fFromRate, nOffset, nStretch, fToRate)(nFrame);
}

std::int64_t FrameToMillis(std::int32_t nFrame, float fFromRate, std::int32_t nOffset,
                           std::int32_t nStretch)
{
    return CFrameMillis(fFromRate, nOffset, nStretch)(nFrame);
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
