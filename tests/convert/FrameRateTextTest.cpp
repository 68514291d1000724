#include "FrameRateText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct NumberTextCase
{
    double dRate;
    const char* szText;
};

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

INSTANTIATE_TEST_SUITE_P(
    Rates, FrameRateNumberTextTest,
    ::testing::Values(NumberTextCase{25.0, "25"}, NumberTextCase{23.97599983215332, "23.976"},
                      NumberTextCase{24000.0 / 1001.0, "23.976"},
                      NumberTextCase{29.969999313354492, "29.97"},
                      NumberTextCase{30000.0 / 1001.0, "29.97"},
                      NumberTextCase{60000.0 / 1001.0, "59.94"}, NumberTextCase{12.5, "12.5"},
                      NumberTextCase{100.0, "100"}, NumberTextCase{10.0005, "10.001"},
                      NumberTextCase{9.9996, "10"}, NumberTextCase{120.0, "120"},
                      NumberTextCase{0.0, "0"}));

} // namespace
