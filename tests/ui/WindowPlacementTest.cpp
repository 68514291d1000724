// Where a frame goes to be centred in the work area, for the margins a window manager reports.

#include "WindowPlacement.h"

#include <gtest/gtest.h>

namespace
{

struct PlacementCase
{
    const char* szName;
    QRect rcWork;
    QSize clientSize;
    QMargins frameMargins; // left, top, right, bottom
    QRect rcExpectedFrame;
};

const PlacementCase kCases[] = {
    // 462 x 190 in a 1 / 20 / 1 / 1 frame: 464 x 211, (1280 - 464) / 2 = 408, (800 - 211) / 2 =
    // 294 with the odd pixel below.
    {"openbox_frame", {0, 0, 1280, 800}, {462, 190}, {1, 20, 1, 1}, {408, 294, 464, 211}},
    {"no_frame_yet", {0, 0, 1280, 800}, {462, 190}, {}, {409, 305, 462, 190}},
    // A panel of 30 at the top: the work area starts below it.
    {"panel_above", {0, 30, 1280, 770}, {462, 190}, {1, 20, 1, 1}, {408, 309, 464, 211}},
    // Larger than the work area: its top-left corner stays inside.
    {"too_large", {100, 50, 300, 200}, {400, 300}, {4, 24, 4, 4}, {100, 50, 408, 328}},
};

class CentredFrameTest : public ::testing::TestWithParam<PlacementCase>
{
};

TEST_P(CentredFrameTest, PlacesTheFrame)
{
    const PlacementCase& c = GetParam();
    EXPECT_EQ(CentredFrame(c.rcWork, c.clientSize, c.frameMargins), c.rcExpectedFrame);
}

INSTANTIATE_TEST_SUITE_P(Margins, CentredFrameTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.szName); });

} // namespace
