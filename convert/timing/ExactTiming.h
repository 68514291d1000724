// Re-timing in exact arithmetic: MicroDVD frames to frames at another rate or to SubRip
// milliseconds, and SubRip times to SubRip times. Nothing is rounded before the last step.
#pragma once

#include "SubtitleTime.h"

#include <cstdint>

/// The rates taken here: from 10 to 100, the valid range of a frame-rate text, whose
/// single-precision value is used exactly. With any other rate the re-timings below give 0.
bool IsExactRate(float fRate);

__extension__ using ExactInt128 = __int128;
__extension__ using ExactUInt128 = unsigned __int128;

/// q(f) = (scale x f + shift) / divisor for 32-bit frames f, rounded down or toward zero, its
/// terms reduced by their common factor once. Computed in 64 bits when no 32-bit frame can
/// overflow them, else in 128 bits; exact either way.
class CFrameQuotient
{
public:
    enum class Rounding
    {
        towardZero,
        down
    };

    /// nDivisor > 0; |scale x f + shift| must fit 128 bits and the quotient 64 bits for every f.
    CFrameQuotient(ExactInt128 nScale, ExactInt128 nShift, ExactInt128 nDivisor,
                   Rounding eRounding);

    std::int64_t operator()(std::int32_t nFrame) const
    {
        // Inline, as it runs for every frame; the 128-bit path, for extreme terms only, apart.
        if (!m_bNarrow)
            return Wide(nFrame);
        const std::int64_t nDividend = m_nNarrowScale * nFrame + m_nNarrowShift;
        // A multiply by the reciprocal in place of the slow 64-bit division; exact, as
        // |dividend| < 2^63 (see the constructor).
        const std::uint64_t nMagnitude = nDividend < 0 ? 0u - static_cast<std::uint64_t>(nDividend)
                                                       : static_cast<std::uint64_t>(nDividend);
        const auto nQuotient = static_cast<std::uint64_t>(
            (static_cast<ExactUInt128>(nMagnitude) * m_nReciprocal) >> m_nReciprocalShift);
        if (nDividend >= 0)
            return static_cast<std::int64_t>(nQuotient);
        // Rounding down, a negative quotient with a remainder is one further from zero.
        const bool bOneMore = m_bDown && nQuotient * m_nNarrowDivisor != nMagnitude;
        return -static_cast<std::int64_t>(nQuotient) - (bOneMore ? 1 : 0);
    }

private:
    std::int64_t Wide(std::int32_t nFrame) const;

    ExactInt128 m_nScale;
    ExactInt128 m_nShift;
    ExactInt128 m_nDivisor;
    bool m_bDown;
    bool m_bNarrow; // scale x f + shift and the divisor fit 64 bits for every 32-bit f
    // The terms in 64 bits, when narrow, and the divisor's reciprocal:
    // n / divisor = n x reciprocal >> shift for 0 <= n < 2^63.
    std::int64_t m_nNarrowScale = 0;
    std::int64_t m_nNarrowShift = 0;
    std::uint64_t m_nNarrowDivisor = 1;
    std::uint64_t m_nReciprocal = 0;
    int m_nReciprocalShift = 0;
};

/// Frames of one source re-timed, fixed for a run: frame f at fFromRate (F) under the offset
/// (tenths of a second) and the hour stretch (tenths per hour), as a frame at fToRate (R):
///   t = f / F;  t' = (t + offset / 10) x (36000 + stretch) / 36000;  frame = trunc(t' x R),
/// truncated toward zero, its low 32 bits kept. 36000 + stretch wraps at 32 bits, as for SubRip
/// sources.
class CFrameRetiming
{
public:
    CFrameRetiming(float fFromRate, std::int32_t nOffset, std::int32_t nStretch, float fToRate);

    std::int32_t operator()(std::int32_t nFrame) const
    {
        // The low 32 bits are the frame number.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(m_quotient(nFrame)));
    }

private:
    CFrameQuotient m_quotient;
};

/// Frames of one source as SubRip milliseconds, fixed for a run: t' as for CFrameRetiming, then
/// ms = floor(t' x 1000 + 1/2). Never beyond the 64-bit range for any argument.
class CFrameMillis
{
public:
    CFrameMillis(float fFromRate, std::int32_t nOffset, std::int32_t nStretch);

    std::int64_t operator()(std::int32_t nFrame) const { return m_quotient(nFrame); }

private:
    CFrameQuotient m_quotient;
};

/// CFrameRetiming for a single frame.
std::int32_t RetimeFrame(std::int32_t nFrame, float fFromRate, std::int32_t nOffset,
                         std::int32_t nStretch, float fToRate);

/// CFrameMillis for a single frame.
std::int64_t FrameToMillis(std::int32_t nFrame, float fFromRate, std::int32_t nOffset,
                           std::int32_t nStretch);

/// A SubRip time shifted and stretched: ms = ((h x 60 + m) x 60 + s) x 1000 + millis, t =
/// ms / 1000, t' as for CFrameRetiming, result floor(t' x 1000 + 1/2). A result beyond the 64-bit
/// range (only with stretches and hours far beyond any film) is held at its limit.
std::int64_t ShiftMillis(const SubtitleTime& time, std::int32_t nOffset, std::int32_t nStretch);
