/*
 * Parameterised tests for two text functions: FrameRateNumberText writes a rate rounded to three
 * decimals with trailing zeros dropped, and FrameRateTextForRate turns a numerator/denominator
 * rate into a preset label when close enough, into the number otherwise, and into no text when
 * there is no valid rate. Each table of cases is fed to its test through INSTANTIATE_TEST_SUITE_P.
 */
#include "FrameRateText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace
{
// One case: the rate as a double and the text expected for it.
struct NumberTextCase
{
    double dRate;
    const char* szText;
};

// Lets gtest print a case by its expected text in failure messages.
std::ostream& operator<<(std::ostream& os, const NumberTextCase& c)
{
    return os << c.szText;
}

class FrameRateNumberTextTest : public ::testing::TestWithParam<NumberTextCase>
{
};

TEST_P(FrameRateNumberTextTest, RoundsToThreeDecimalsWithoutTrailingZeros)
{
    EXPECT_EQ(FrameRateNumberText(GetParam().dRate), GetParam().szText);
}

// 9.9996 rounds to 10.000, and dropping zeros also drops the point, giving "10".
const NumberTextCase kFrameRateNumberTextCases[] = {NumberTextCase{25.0, "25"},
                                                    NumberTextCase{23.97599983215332, "23.976"},
                                                    NumberTextCase{24000.0 / 1001.0, "23.976"},
                                                    NumberTextCase{29.969999313354492, "29.97"},
                                                    NumberTextCase{30000.0 / 1001.0, "29.97"},
                                                    NumberTextCase{60000.0 / 1001.0, "59.94"},
                                                    NumberTextCase{12.5, "12.5"},
                                                    NumberTextCase{100.0, "100"},
                                                    NumberTextCase{10.0005, "10.001"},
                                                    NumberTextCase{9.9996, "10"},
                                                    NumberTextCase{120.0, "120"},
                                                    NumberTextCase{0.0, "0"}};

INSTANTIATE_TEST_SUITE_P(Rates, FrameRateNumberTextTest,
                         ::testing::ValuesIn(kFrameRateNumberTextCases));

// A rate as a fraction and its expected label; no value means no rate.
struct RateTextCase
{
    std::int32_t nNumerator;
    std::int32_t nDenominator;
    std::optional<std::string> text;
};

// Prints a case as numerator/denominator in failure messages.
std::ostream& operator<<(std::ostream& os, const RateTextCase& c)
{
    return os << c.nNumerator << '/' << c.nDenominator;
}

class FrameRateTextForRateTest : public ::testing::TestWithParam<RateTextCase>
{
};

TEST_P(FrameRateTextForRateTest, PresetWithinAThousandthElseTheNumber)
{
    EXPECT_EQ(FrameRateTextForRate(GetParam().nNumerator, GetParam().nDenominator),
              GetParam().text);
}

// The boundary pairs put a rate 0.001 from a preset, which still gets the label, against one
// 0.001001 away, which gets three-decimal text instead; a zero or negative denominator, or a
// negative numerator, gives no text.
const RateTextCase kFrameRateTextForRateCases[] = {
    // The rates of film and television.
    RateTextCase{24000, 1001, "23.976 (NTSC)"}, RateTextCase{24, 1, "24"},
    RateTextCase{25, 1, "25 (PAL)"}, RateTextCase{30000, 1001, "29.97 (NTSC)"},
    RateTextCase{30, 1, "30"}, RateTextCase{50, 1, "50"}, RateTextCase{60000, 1001, "59.94"},
    RateTextCase{25, 2, "12.5"}, RateTextCase{120, 1, "120"},
    // A thousandth away still counts; a millionth more does not.
    RateTextCase{23977, 1000, "23.976 (NTSC)"}, RateTextCase{23975, 1000, "23.976 (NTSC)"},
    RateTextCase{23977001, 1000000, "23.977"}, RateTextCase{23974999, 1000000, "23.975"},
    RateTextCase{24001, 1000, "24"}, RateTextCase{24001001, 1000000, "24.001"},
    RateTextCase{23999, 1000, "24"}, RateTextCase{29971, 1000, "29.97 (NTSC)"},
    RateTextCase{29971001, 1000000, "29.971"}, RateTextCase{29969, 1000, "29.97 (NTSC)"},
    RateTextCase{30001, 1000, "30"}, RateTextCase{30001001, 1000000, "30.001"},
    RateTextCase{24999, 1000, "25 (PAL)"}, RateTextCase{24998999, 1000000, "24.999"},
    // Whatever the rate, the text follows; the conversion refuses what is out of range.
    RateTextCase{0, 1, "0"}, RateTextCase{2147483647, 1, "2147483647"},
    RateTextCase{1, 2147483647, "0"},
    // No rate at all.
    RateTextCase{0, 0, std::nullopt}, RateTextCase{25, 0, std::nullopt},
    RateTextCase{25, -1, std::nullopt}, RateTextCase{-25, 1, std::nullopt}};

INSTANTIATE_TEST_SUITE_P(Rates, FrameRateTextForRateTest,
                         ::testing::ValuesIn(kFrameRateTextForRateCases));

} // namespace
