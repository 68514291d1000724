/*
 * Checks the exact-fraction timing functions against a fixture generated with exact fractions,
 * hand-worked values, 32-bit extremes, identity at equal rates, a 25 fps round trip and a 128-bit
 * long-division reference. Rates are always built from text through ParseFrameRate, so every case
 * uses the same float a parsed rate would give. The one-shot functions (RetimeFrame,
 * FrameToMillis, ShiftMillis, TimeToFrame) and the reusable CFrameRetiming, CFrameMillis and
 * CFrameQuotient objects are held to the same expected values. Rates the exact path refuses must
 * give zero.
 */
#include "ExactTiming.h"
#include "FrameTiming.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The lowest and highest 32-bit values serve as extreme frames, offsets and stretches below.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// Goes through ParseFrameRate so "23.976" becomes the float a parsed rate would be, not a
// hand-written float literal.
float Rate(const std::string& strText)
{
    return ParseFrameRate(strText).fRate;
}

// Frames and times computed with exact fractions by make_exact_timing.py, beside the fixture.
TEST(ExactTiming, MatchesExactFractions)
{
    std::ifstream fixture(std::string(QUORVANE_TEST_DATA) +
                          "/convert/exact_timing/exact_timing.txt");
    // Stops at once if the fixture is missing, rather than running with no lines and failing only
    // on the counts.
    ASSERT_TRUE(fixture.is_open());
    int nFrameLines = 0;
    int nTimeLines = 0;
    std::string strLine;
    while (std::getline(fixture, strLine))
    {
        // Lines starting with '#' are skipped; a blank line is not, and would fail the "subrip"
        // check below.
        if (strLine.starts_with('#'))
            continue;
        // Each failure then shows the whole fixture line it came from.
        SCOPED_TRACE(strLine);
        std::istringstream fields(strLine);
        std::string strKind;
        fields >> strKind;
        if (strKind == "frame")
        {
            std::string strFrom;
            std::string strTo;
            std::int32_t nOffset = 0;
            std::int32_t nStretch = 0;
            std::int32_t nFrame = 0;
            std::int32_t nRetimed = 0;
            std::int64_t nMillis = 0;
            // Field order of a frame line: source rate text, target rate text, offset, stretch,
            // frame, expected retimed frame, expected milliseconds.
            fields >> strFrom >> strTo >> nOffset >> nStretch >> nFrame >> nRetimed >> nMillis;
            // Fails on a short line or on a field that does not parse as a number.
            ASSERT_FALSE(fields.fail());
            EXPECT_EQ(RetimeFrame(nFrame, Rate(strFrom), nOffset, nStretch, Rate(strTo)), nRetimed);
            EXPECT_EQ(FrameToMillis(nFrame, Rate(strFrom), nOffset, nStretch), nMillis);
            ++nFrameLines;
        }
        else
        {
            // Any kind other than "frame" must be "subrip"; the fixture has only these two.
            ASSERT_EQ(strKind, "subrip");
            SubtitleTime time;
            std::int32_t nOffset = 0;
            std::int32_t nStretch = 0;
            std::int64_t nMillis = 0;
            // Field order of a subrip line: hours, minutes, seconds, milliseconds, offset,
            // stretch, expected milliseconds.
            fields >> time.nHours >> time.nMinutes >> time.nSeconds >> time.nMillis >> nOffset >>
                nStretch >> nMillis;
            ASSERT_FALSE(fields.fail());
            EXPECT_EQ(ShiftMillis(time, nOffset, nStretch), nMillis);
            ++nTimeLines;
        }
    }
    // Keeps a truncated or emptied fixture from passing.
    EXPECT_GT(nFrameLines, 1000);
    EXPECT_GT(nTimeLines, 100);
}

// Worked by hand: 25 fps, frame 250 is 10 s; two seconds earlier and 36 tenths longer per hour
// is 8 x 36036 / 36000 = 8.008 s.
TEST(ExactTiming, WorkedExamples)
{
    EXPECT_EQ(FrameToMillis(250, 25.0f, -20, 36), 8008);
    // At 25 fps, 8.008 s is frame 200.2.
    EXPECT_EQ(RetimeFrame(250, 25.0f, -20, 36, 25.0f), 200); // 200.2 truncated
    // Negative frames scale exactly: -250 at 25 fps is -10 s, which is -300 at 30 fps.
    EXPECT_EQ(RetimeFrame(-250, 25.0f, 0, 0, 30.0f), -300);
    EXPECT_EQ(RetimeFrame(-1, 25.0f, 0, 0, 24.0f), 0); // -0.96 truncated toward zero
    EXPECT_EQ(FrameToMillis(1, 30.0f, 0, 0), 33);      // 33.33...
    EXPECT_EQ(FrameToMillis(2, 30.0f, 0, 0), 67);      // 66.66...
    // -1/80 s is -12.5 ms, and the half goes toward plus infinity to -12, not away from zero.
    EXPECT_EQ(FrameToMillis(-1, 80.0f, 0, 0), -12);    // -12.5 rounds up
    // One minute is 60000 ms; minus 2000 ms is 58000, times 36036/36000 is 58058.
    EXPECT_EQ(ShiftMillis({0, 1, 0, 0}, -20, 36), 58058);
    // A stretch of -18000 leaves 36000 - 18000 = 18000, so times are halved.
    EXPECT_EQ(ShiftMillis({0, 0, 0, 1}, 0, -18000), 1);  // 0.5 rounds up
    EXPECT_EQ(ShiftMillis({0, 0, 0, -1}, 0, -18000), 0); // -0.5 too
    EXPECT_EQ(ShiftMillis({kMax, kMax, kMax, kMax}, 0, kMax),
              std::numeric_limits<std::int64_t>::min()); // the stretch wraps to a negative one
}

// The extremes, where the 64-bit shortcut must hand over to 128 bits: the lowest and highest
// rates, frames, offsets and stretches (36000 + stretch wrapping, or 0). Expected values worked
// out with Python's exact fractions.
TEST(ExactTiming, Extremes)
{
    // One extreme case: rate texts, offset, stretch, frame, then the expected retimed frame and
    // milliseconds.
    struct Case
    {
        const char* szFrom;
        const char* szTo;
        std::int32_t nOffset;
        std::int32_t nStretch;
        std::int32_t nFrame;
        std::int32_t nRetimed;
        std::int64_t nMillis;
    };
    const Case cases[] = {
        {"10", "100", 0, 0, kMax, -10, 214748364700LL},
        {"100", "10", 0, 0, kMin, -214748364, -21474836480LL},
        {"10", "100", kMax, kMax, kMax, -1011703427, -25620048383422755LL},
        {"100", "10", kMin, kMin, kMin, 979061656, 14091026610882405LL},
        {"10", "10", kMin, kMax, -1, -1452534080, 12810024203641642LL},
        {"100", "100", 1, -36000, kMax, 0, 0LL},
        {"10", "100", -1, -36001, 7, 0, 0LL},
        {"99.99", "10.01", 0, 0, kMax, 214984621, 21476984627LL},
        {"23.976", "100", -20, 36, kMax, 375827410, 89657620024LL},
        {"100", "23.976", kMax, -36, kMin, 334324858, 193080254692LL},
        {"10", "23.976", kMin, 36000, kMax, -4, -200LL},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.szFrom) + " -> " + c.szTo + " offset " +
                     std::to_string(c.nOffset) + " stretch " + std::to_string(c.nStretch) +
                     " frame " + std::to_string(c.nFrame));
        // The objects are built once and then called per frame, so the precomputed path is checked
        // against the same values as the functions.
        const CFrameRetiming retiming(Rate(c.szFrom), c.nOffset, c.nStretch, Rate(c.szTo));
        const CFrameMillis millis(Rate(c.szFrom), c.nOffset, c.nStretch);
        EXPECT_EQ(retiming(c.nFrame), c.nRetimed);
        EXPECT_EQ(millis(c.nFrame), c.nMillis);
    }
}

TEST(ExactTiming, SameRateGivesEveryFrameBack)
{
    for (const char* szRate : {"23.976", "25", "29.97", "10", "100", "59.94", "12.345"})
    {
        const float fRate = Rate(szRate);
        // The counter is 64-bit so that stepping past kMax ends the loop instead of overflowing;
        // about 430 frames per rate.
        for (std::int64_t n = kMin; n <= kMax; n += 9999991)
            EXPECT_EQ(RetimeFrame(static_cast<std::int32_t>(n), fRate, 0, 0, fRate), n) << szRate;
        // The step above does not land on the ends, so they are checked here.
        for (const std::int32_t nFrame : {kMin, kMin + 1, -1, 0, 1, kMax - 1, kMax})
            EXPECT_EQ(RetimeFrame(nFrame, fRate, 0, 0, fRate), nFrame) << szRate;
    }
}

// SubRip -> MicroDVD at 25 (today's rule) -> SubRip gives the times of the 25 fps grid back.
TEST(ExactTiming, RoundTripOnTheFrameGrid)
{
    // Every frame up to 100000, then every 997th up to 2500000; each frame at 25 fps is 40 ms.
    for (std::int64_t nFrame = -100000; nFrame <= 2500000; nFrame += nFrame < 100000 ? 1 : 997)
    {
        const std::int64_t nMillis = nFrame * 40;
        // Truncating division gives a negative time the same sign in every field, e.g. -40 ms is 0
        // h, 0 min, 0 s, -40 ms.
        const SubtitleTime time{static_cast<std::int32_t>(nMillis / 3600000),
                                static_cast<std::int32_t>(nMillis / 60000 % 60),
                                static_cast<std::int32_t>(nMillis / 1000 % 60),
                                static_cast<std::int32_t>(nMillis % 1000)};
        const std::int32_t nFrameWritten = TimeToFrame(time, 0, 0, 25.0f);
        // The frame written for the time must read back as exactly the same milliseconds.
        ASSERT_EQ(FrameToMillis(nFrameWritten, 25.0f, 0, 0), nMillis) << nFrame;
    }
}

// The quotient against the compiler's 128-bit division, at the edges of the 64-bit path: a
// divisor of 1, powers of two and their neighbours, up to 2^63 - 1; dividends up to 2^63 - 1 in
// magnitude; both roundings; and terms just past the 64-bit path.
TEST(ExactTiming, QuotientMatchesLongDivision)
{
    using Int128 = ExactInt128;
    constexpr Int128 kInt64Max = std::numeric_limits<std::int64_t>::max();
    constexpr Int128 kTwo31 = Int128{1} << 31;
    constexpr Int128 kTwo32 = Int128{1} << 32;
    constexpr Int128 kTwo62 = Int128{1} << 62;
    const Int128 divisors[] = {1,          2,
                               3,          7,
                               10,         1001,
                               36000,      kTwo31 - 1,
                               kTwo31,     kTwo31 + 1,
                               kTwo32 + 1, 999999937,
                               kTwo62 - 1, kTwo62,
                               kTwo62 + 1, kInt64Max - 1,
                               kInt64Max,  Int128{360000} * 25 * (1 << 20)};
    // Both ends of the 32-bit range and the values beside zero, where rounding direction matters.
    std::vector<std::int32_t> frames = {kMin, kMin + 1, -1000001, -2,       -1,  0,
                                        1,    2,        999999,   kMax - 1, kMax};
    // Fixed-seed linear congruential steps give the same frames on every run; unsigned overflow
    // wraps, and the cast spreads them over negative values too.
    std::uint32_t nSeed = 12345;
    for (int i = 0; i < 200; ++i)
    {
        nSeed = nSeed * 1664525u + 1013904223u;
        frames.push_back(static_cast<std::int32_t>(nSeed));
    }
    for (const Int128 nDivisor : divisors)
    {
        struct Terms
        {
            Int128 nScale;
            Int128 nShift;
        };
        const Terms terms[] = {
            {1, 0},
            {-1, 7},
            {24, -1},
            {-(kTwo32 - 1), kTwo31 - 1}, // 2^63 - 1 at the lowest frame
            {kTwo32 - 1, -(kTwo31 - 1)}, // -(2^63 - 1) there
            {kTwo32 - 1, kTwo31 - 1},
            {kTwo32, 0},          // past the 64-bit path
            {kTwo32 - 1, kTwo31}, // past it by one
        };
        for (const Terms& t : terms)
            for (const auto eRounding :
                 {CFrameQuotient::Rounding::towardZero, CFrameQuotient::Rounding::down})
            {
                const CFrameQuotient quotient(t.nScale, t.nShift, nDivisor, eRounding);
                for (const std::int32_t nFrame : frames)
                {
                    // The dividend is formed in 128 bits, where scale times frame (at most 2^32
                    // times 2^31 in magnitude) cannot overflow.
                    const Int128 nDividend = t.nScale * nFrame + t.nShift;
                    // C++ division truncates toward zero.
                    Int128 nExpected = nDividend / nDivisor;
                    // For rounding down, a negative inexact dividend needs one less: -7 / 2
                    // truncates to -3, while rounding down gives -4.
                    if (eRounding == CFrameQuotient::Rounding::down && nDividend < 0 &&
                        nDividend % nDivisor != 0)
                        --nExpected;
                    ASSERT_EQ(quotient(nFrame), static_cast<std::int64_t>(nExpected))
                        << "scale " << static_cast<std::int64_t>(t.nScale) << " shift "
                        << static_cast<std::int64_t>(t.nShift) << " divisor "
                        << static_cast<std::int64_t>(nDivisor) << " frame " << nFrame
                        << (eRounding == CFrameQuotient::Rounding::down ? " down" : "");
                }
            }
    }
}

// 9.99 and 100.01 lie just outside the accepted range of 10 to 100; zero, negative, infinite and
// NaN rates are refused too.
TEST(ExactTiming, RatesOutsideTheRangeGiveZero)
{
    for (const float fRate : {9.99f, 100.01f, 0.0f, -25.0f, std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN()})
    {
        EXPECT_FALSE(IsExactRate(fRate));
        // A refused rate on either side of a retiming gives frame 0.
        EXPECT_EQ(RetimeFrame(100, fRate, 0, 0, 25.0f), 0);
        EXPECT_EQ(RetimeFrame(100, 25.0f, 0, 0, fRate), 0);
        EXPECT_EQ(FrameToMillis(100, fRate, 0, 0), 0);
    }
    // Both ends of the range are accepted.
    EXPECT_TRUE(IsExactRate(10.0f));
    EXPECT_TRUE(IsExactRate(100.0f));
}
} // namespace
