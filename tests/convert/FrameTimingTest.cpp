/*
 * Checks ParseFrameRate and TimeToFrame through gtest tables. Each RateCase row feeds a text to
 * ParseFrameRate and compares the parsed float and its validity flag. Each FrameCase row parses a
 * rate text, then converts a SubtitleTime with an offset and a stretch into a 32-bit frame and
 * compares the result. The rate rows show that the leading number of a text is read, and that it
 * is valid only when its float value lies from 10 to 100.
 */
#include "FrameTiming.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace
{
// Limits used as offsets, stretches and time fields in the wrapping rows.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// One ParseFrameRate row: the input text, the expected rate and whether that rate should be valid.
struct RateCase
{
    const char* szText;
    double fRate; // the expected value; rounded to single precision before comparing
    bool bValid;
};

// Lets gtest name a failing row by its quoted text, so that leading blanks and the empty string
// stay visible.
std::ostream& operator<<(std::ostream& os, const RateCase& c)
{
    return os << '"' << c.szText << '"';
}

class FrameRateTest : public ::testing::TestWithParam<RateCase>
{
};

TEST_P(FrameRateTest, ParsesLeadingNumber)
{
    const RateCase& c = GetParam();
    const FrameRate rate = ParseFrameRate(c.szText);
    // This is exact float equality, so each row gives the double value that the float actually
    // holds, as with 23.97599983215332.
    EXPECT_EQ(rate.fRate, static_cast<float>(c.fRate));
    EXPECT_EQ(rate.bValid, c.bValid);
}

// Validity is judged on the float, not on the text: "9.9999999" rounds to 10.0f and passes,
// "9.99999" stays below 10 and fails, and "100.000001" rounds to 100.0f. Parsing stops at the
// first byte that cannot extend the number, so "25e" and "25e+x" give 25 and "0x20" gives 0. Texts
// with no number, infinity, NaN and values that overflow or underflow a float give 0 and are
// invalid.
const RateCase kFrameRateTextsCases[] = {
    RateCase{"25 (PAL)", 25.0, true},
    RateCase{"23.976 (NTSC)", 23.97599983215332, true},
    RateCase{"29.97 (NTSC)", 29.969999313354492, true},
    RateCase{"10", 10.0, true},
    RateCase{"100", 100.0, true},
    RateCase{"9.99", 9.99, false},
    RateCase{"100.5", 100.5, false},
    RateCase{"100.000001", 100.0, true},
    RateCase{"9.9999999", 10.0, true},
    RateCase{"9.99999", 9.999990463256836, false},
    RateCase{" 25", 25.0, true},
    RateCase{"\t\r\n\v\f25", 25.0, true},
    RateCase{"+25", 25.0, true},
    RateCase{"2.5e1", 25.0, true},
    RateCase{".5e2", 50.0, true},
    RateCase{"25.", 25.0, true},
    RateCase{"25e", 25.0, true},
    RateCase{"25e+x", 25.0, true},
    RateCase{"2500E-2fps", 25.0, true},
    RateCase{"-25", -25.0, false},
    RateCase{"0x20", 0.0, false},
    RateCase{"", 0.0, false},
    RateCase{"PAL", 0.0, false},
    RateCase{".", 0.0, false},
    RateCase{"+", 0.0, false},
    RateCase{"- 25", 0.0, false},
    RateCase{"inf", 0.0, false},
    RateCase{"nan", 0.0, false},
    RateCase{"1e39", 0.0, false},
    RateCase{"1e-50", 0.0, false},
    RateCase{"000000000000000000000000000000000000000025.0000000000000000001", 25.0, true}};

INSTANTIATE_TEST_SUITE_P(Texts, FrameRateTest, ::testing::ValuesIn(kFrameRateTextsCases));

// A comma between two digits of the leading number is its decimal point; any other comma ends
// the number.
const RateCase kFrameRateDecimalCommaCases[] = {RateCase{"23,976", 23.97599983215332, true},
                                                RateCase{"29,97 (NTSC)", 29.969999313354492, true},
                                                RateCase{"25,5", 25.5, true},
                                                RateCase{"+23,976 (NTSC)", 23.97599983215332, true},
                                                RateCase{" 2,5e1", 25.0, true},
                                                RateCase{"100,000001", 100.0, true},
                                                RateCase{"9,99", 9.99, false},
                                                RateCase{"25, PAL", 25.0, true},
                                                RateCase{"25,", 25.0, true},
                                                RateCase{"25,,5", 25.0, true},
                                                RateCase{"25,5,5", 25.5, true},
                                                RateCase{"25.5,5", 25.5, true},
                                                RateCase{"25,5.5", 25.5, true},
                                                RateCase{"1,000", 1.0, false},
                                                RateCase{"-23,976", -23.97599983215332, false},
                                                RateCase{",5", 0.0, false},
                                                RateCase{",", 0.0, false},
                                                RateCase{"+,5", 0.0, false}};

INSTANTIATE_TEST_SUITE_P(DecimalComma, FrameRateTest,
                         ::testing::ValuesIn(kFrameRateDecimalCommaCases));

// A TimeToFrame row: the time, a rate text for ParseFrameRate, the offset and stretch, and the
// expected frame.
struct FrameCase
{
    SubtitleTime time;
    const char* szRate;
    std::int32_t nOffset, nStretch;
    std::int32_t nFrame;
};

// Prints the time as h:m:s,ms followed by the other inputs, so that a failing row shows what it
// was given.
std::ostream& operator<<(std::ostream& os, const FrameCase& c)
{
    return os << c.time.nHours << ':' << c.time.nMinutes << ':' << c.time.nSeconds << ','
              << c.time.nMillis << " at " << c.szRate << " offset " << c.nOffset << " stretch "
              << c.nStretch;
}

class TimeToFrameTest : public ::testing::TestWithParam<FrameCase>
{
};

TEST_P(TimeToFrameTest, GivesFrame)
{
    const FrameCase& c = GetParam();
    // The parsed rate is used even when bValid is false, which the "1e7" rows rely on.
    const FrameRate rate = ParseFrameRate(c.szRate);
    EXPECT_EQ(TimeToFrame(c.time, c.nOffset, c.nStretch, rate.fRate), c.nFrame);
}

// Frames truncate toward zero: 60 s at 23.976 is 1438.56 frames, giving 1438, and 10 s at 29.97 is
// 299.7, giving 299. The offset counts tenths of a second: 1 s with -20 becomes -1 s, or -25
// frames, and 0.25 s with -5 becomes -0.25 s, or -6.25 frames, giving -6. Each unit of stretch
// adds a 36000th of the time: one hour at 25 with a stretch of 10 is 3601 s, or 90025 frames, and
// a stretch of -36000 gives 0.
const FrameCase kTimeToFrameWorkedExamplesCases[] = {
    FrameCase{{0, 0, 1, 0}, "25", 0, 0, 25},
    FrameCase{{0, 0, 4, 0}, "30", 0, 0, 120},
    FrameCase{{0, 1, 0, 0}, "23.976 (NTSC)", 0, 0, 1438},
    FrameCase{{0, 0, 10, 0}, "29.97 (NTSC)", 0, 0, 299},
    FrameCase{{0, 2, 5, 0}, "23.976 (NTSC)", 0, 0, 2996},
    FrameCase{{0, 1, 40, 0}, "29.97 (NTSC)", 0, 0, 2996},
    FrameCase{{0, 16, 40, 0}, "29.97 (NTSC)", 0, 0, 29969},
    FrameCase{{1, 23, 45, 678}, "24", 600, 0, 122056},
    FrameCase{{1, 0, 0, 0}, "25 (PAL)", 0, 10, 90025},
    FrameCase{{1, 0, 0, 0}, "29.97 (NTSC)", 0, -36, 107784},
    FrameCase{{12, 34, 56, 789}, "23.976 (NTSC)", 15, 3, 1086162},
    FrameCase{{0, 0, 1, 5}, "25", 0, 0, 25},
    FrameCase{{0, 0, 1, 0}, "25", -20, 0, -25},
    FrameCase{{0, 0, 0, 250}, "25", -5, 0, -6},
    FrameCase{{0, 0, 0, 80}, "25", -1, 0, 0},
    FrameCase{{0, 0, 0, 30}, "25", 0, 0, 0},
    FrameCase{{0, 0, 2, 0}, "25", 0, -36000, 0},
    FrameCase{{0, 0, 2, 0}, "25", 0, -72000, -50},
    FrameCase{{99, 99, 99, 999}, "100", 0, 0, 36243999}};

INSTANTIATE_TEST_SUITE_P(WorkedExamples, TimeToFrameTest,
                         ::testing::ValuesIn(kTimeToFrameWorkedExamplesCases));

// Beyond the 32-bit range the frame is the low 32 bits of the truncated value. The expected
// values come from exact integer arithmetic on the same double steps.
INSTANTIATE_TEST_SUITE_P(
    Wraps, TimeToFrameTest,
    ::testing::Values(FrameCase{{99, 99, 99, 999}, "100", kMax, kMax, 7615834},
                      FrameCase{{99, 99, 99, 999}, "100", kMin, kMin, 1019320257},
                      FrameCase{{-99, -99, -99, -99}, "23.976", kMin, 0, -862529302},
                      FrameCase{{1, 2, 3, 456}, "1e7", kMax, kMax - 36000, -1432698880},
                      FrameCase{{-1, -2, -3, -456}, "1e7", kMin, kMax - 36000, 1909915648},
                      // Every time field at its limit: the widest time a record can give.
                      FrameCase{{kMax, kMax, kMax, kMax}, "25", kMax, 0, -1020146261},
                      FrameCase{{kMin, kMin, kMin, kMin}, "25", kMin, 0, 1020054733},
                      FrameCase{{kMin, kMax, kMin, kMax}, "23.976", 0, 0, -2129080411},
                      FrameCase{{kMax, kMin, kMax, kMin}, "29.97", kMin, kMax - 36000, 430944256}));

// A rate of infinity or NaN gives frame 0 instead of a wrapped value.
TEST(TimeToFrame, NonFiniteOrHugeGivesZero)
{
    EXPECT_EQ(TimeToFrame({1, 0, 0, 0}, 0, 0, std::numeric_limits<float>::infinity()), 0);
    EXPECT_EQ(TimeToFrame({1, 0, 0, 0}, 0, 0, std::numeric_limits<float>::quiet_NaN()), 0);
    // About 1e55: a double that large is a multiple of 2^32.
    EXPECT_EQ(TimeToFrame({kMax, kMax, kMax, kMax}, kMax, kMax, std::numeric_limits<float>::max()),
              0);
}
} // namespace
