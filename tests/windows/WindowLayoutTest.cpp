// The live window on an X server under Wine: every control where the dialog units of the
// window's tables put it in pixels, the up-downs in the strip they take from their fields, the
// open list of the frame-rate box, the Tab order and the window centred on the work area.
#include "ConverterDlg.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <cstdlib>
#include <iostream>
#include <ostream>
#include <vector>

namespace
{

/// Settings that are never read from or written to a file.
class CNoSettings : public CFormSettingsStore
{
public:
    void Load(ConversionSettings& /*settings*/) override {}
    void Save(const ConversionSettings& /*settings*/) override {}
};

struct PixelRect
{
    LONG left, top, right, bottom;
    bool operator==(const PixelRect&) const = default;
};

void PrintTo(const PixelRect& rc, std::ostream* pOut)
{
    *pOut << "(" << rc.left << ", " << rc.top << ") - (" << rc.right << ", " << rc.bottom << ")";
}

/// What a rectangle in dialog units measures in the window's pixels.
PixelRect Mapped(HWND hDlg, int x, int y, int cx, int cy)
{
    RECT rc{x, y, x + cx, y + cy};
    EXPECT_NE(MapDialogRect(hDlg, &rc), 0);
    return {rc.left, rc.top, rc.right, rc.bottom};
}

/// Where a control is, in the window's client coordinates.
PixelRect Placed(HWND hDlg, HWND hControl)
{
    RECT rc{};
    GetWindowRect(hControl, &rc);
    MapWindowPoints(nullptr, hDlg, reinterpret_cast<POINT*>(&rc), 2);
    return {rc.left, rc.top, rc.right, rc.bottom};
}

/// The window's controls in z-order, which is the template's order.
std::vector<HWND> Controls(HWND hDlg)
{
    std::vector<HWND> controls;
    for (HWND hChild = GetWindow(hDlg, GW_CHILD); hChild != nullptr;
         hChild = GetWindow(hChild, GW_HWNDNEXT))
        controls.push_back(hChild);
    return controls;
}

/// The window, made once for every test: each making costs Wine seconds.
CConverterDlg& TheWindow()
{
    static CNoSettings settings;
    static CConverterDlg dlg(settings, L"quorvane");
    static const bool bCreated = dlg.Create(GetModuleHandleW(nullptr));
    EXPECT_TRUE(bCreated) << "the window was not made: " << GetLastError();
    return dlg;
}

class CWindowLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(Dlg(), nullptr); }

    static HWND Dlg() { return TheWindow().Window(); }
};

// A control's place in the window's tables, in dialog units; the up-downs and their fields take
// the place the derived layout gives them (below).
struct ControlPlace
{
    std::size_t nIndex; // in z-order
    int nId;
    int x, y, cx, cy;
};

const ControlPlace kPlaces[] = {
    {0, -1, 8, 6, 35, 8},        {1, 1000, 8, 16, 224, 12}, {2, 1001, 232, 16, 25, 12},
    {3, -1, 8, 38, 72, 16},      {6, -1, 96, 38, 72, 16},   {9, -1, 184, 46, 72, 8},
    {11, 1005, 208, 80, 48, 14}, {12, 2, 208, 96, 48, 14},  {13, -1, 8, 80, 184, 32},
};

class ControlPlaceTest : public CWindowLayoutTest,
                         public ::testing::WithParamInterface<ControlPlace>
{
};

TEST_P(ControlPlaceTest, IsTheTemplateRectangleInPixels)
{
    const ControlPlace& place = GetParam();
    const std::vector<HWND> controls = Controls(Dlg());
    ASSERT_EQ(controls.size(), 14U);
    const HWND hControl = controls[place.nIndex];
    EXPECT_EQ(static_cast<short>(GetDlgCtrlID(hControl)), place.nId);
    EXPECT_EQ(Placed(Dlg(), hControl), Mapped(Dlg(), place.x, place.y, place.cx, place.cy));
}

INSTANTIATE_TEST_SUITE_P(Window, ControlPlaceTest, ::testing::ValuesIn(kPlaces));

// Each field with its up-down: the field narrowed by the up-down's width, the up-down in the strip
// freed at the right end and at the field's height. The platform's up-down keeps a width of its
// own (Wine's: 16 pixels) and reaches over its field's border by the border's width.
struct SpinPlace
{
    int nField;
    int nSpin;
    int x, y, cx, cy; // the field's template rectangle
};

const SpinPlace kSpins[] = {
    {1002, 1006, 8, 56, 72, 13},
    {1003, 1007, 96, 56, 72, 13},
};

class SpinPlaceTest : public CWindowLayoutTest, public ::testing::WithParamInterface<SpinPlace>
{
};

TEST_P(SpinPlaceTest, UpDownTakesTheRightEndOfItsField)
{
    const SpinPlace& spin = GetParam();
    const PixelRect rcTemplate = Mapped(Dlg(), spin.x, spin.y, spin.cx, spin.cy);
    const PixelRect rcField = Placed(Dlg(), GetDlgItem(Dlg(), spin.nField));
    const PixelRect rcSpin = Placed(Dlg(), GetDlgItem(Dlg(), spin.nSpin));
    const LONG nSpinWidth = rcSpin.right - rcSpin.left;
    const LONG nBorder = GetSystemMetrics(SM_CXEDGE);
    EXPECT_GT(nSpinWidth, 2 * nBorder);
    EXPECT_EQ(rcField, (PixelRect{rcTemplate.left, rcTemplate.top, rcTemplate.right - nSpinWidth,
                                  rcTemplate.bottom}));
    EXPECT_EQ(rcSpin, (PixelRect{rcField.right - nBorder, rcTemplate.top,
                                 rcTemplate.right - nBorder, rcTemplate.bottom}));
}

INSTANTIATE_TEST_SUITE_P(Window, SpinPlaceTest, ::testing::ValuesIn(kSpins));

bool RunningUnderWine()
{
    const HMODULE hNtdll = GetModuleHandleW(L"ntdll.dll");
    return hNtdll != nullptr && GetProcAddress(hNtdll, "wine_get_version") != nullptr;
}

TEST_F(CWindowLayoutTest, FrameRateListOpensTo56UnitsBelowTheBoxTop)
{
    const HWND hBox = GetDlgItem(Dlg(), 1004);
    const PixelRect rcTemplate = Mapped(Dlg(), 184, 56, 72, 56);
    RECT rc{};
    SendMessageW(hBox, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&rc));
    MapWindowPoints(nullptr, Dlg(), reinterpret_cast<POINT*>(&rc), 2);
    const PixelRect rcDropped{rc.left, rc.top, rc.right, rc.bottom};
    EXPECT_EQ(Placed(Dlg(), hBox).top, rcTemplate.top);
    if (!RunningUnderWine())
    {
        EXPECT_EQ(rcDropped, rcTemplate);
        return;
    }
    // Wine's combo box leaves the field's own height out of the dropped rectangle's.
    EXPECT_EQ(rcDropped.left, rcTemplate.left);
    EXPECT_EQ(rcDropped.top, rcTemplate.top);
    EXPECT_EQ(rcDropped.right, rcTemplate.right);
    std::cout << "Under Wine the dropped rectangle ends at " << rcDropped.bottom
              << " rather than at " << rcTemplate.bottom << "\n";
}

TEST_F(CWindowLayoutTest, ClientAreaIsTheTemplateSize)
{
    RECT rcClient{};
    GetClientRect(Dlg(), &rcClient);
    EXPECT_EQ((PixelRect{rcClient.left, rcClient.top, rcClient.right, rcClient.bottom}),
              Mapped(Dlg(), 0, 0, 264, 117));
    const auto nStyle = static_cast<DWORD>(GetWindowLongPtrW(Dlg(), GWL_STYLE));
    EXPECT_EQ(nStyle & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0U);
}

TEST_F(CWindowLayoutTest, OpensCentredOnTheWorkArea)
{
    RECT rcWork{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &rcWork, 0);
    RECT rcFrame{};
    GetWindowRect(Dlg(), &rcFrame);
    // Equal margins on either side, to the pixel that an odd difference leaves over.
    EXPECT_LE(std::abs((rcFrame.left - rcWork.left) - (rcWork.right - rcFrame.right)), 1);
    EXPECT_LE(std::abs((rcFrame.top - rcWork.top) - (rcWork.bottom - rcFrame.bottom)), 1);
}

TEST_F(CWindowLayoutTest, TabVisitsTheSevenStopsInOrder)
{
    const int kStops[] = {1000, 1001, 1002, 1003, 1004, 1005, 2, 1000};
    HWND hStop = GetDlgItem(Dlg(), kStops[0]);
    for (std::size_t i = 1; i < std::size(kStops); ++i)
    {
        hStop = GetNextDlgTabItem(Dlg(), hStop, FALSE);
        EXPECT_EQ(GetDlgCtrlID(hStop), kStops[i]) << "after stop " << i;
    }
}

TEST_F(CWindowLayoutTest, UpDownsStopAtTheRangeEnds)
{
    for (const int nSpin : {1006, 1007})
    {
        int nLowest = 0;
        int nHighest = 0;
        SendDlgItemMessageW(Dlg(), nSpin, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&nLowest),
                            reinterpret_cast<LPARAM>(&nHighest));
        EXPECT_EQ(nLowest, -60000);
        EXPECT_EQ(nHighest, 60000);
    }
}

TEST_F(CWindowLayoutTest, FrameRateListHoldsThePresetsInOrder)
{
    const wchar_t* const kPresets[] = {L"23.976 (NTSC)", L"24", L"25 (PAL)", L"29.97 (NTSC)",
                                       L"30"};
    const HWND hBox = GetDlgItem(Dlg(), 1004);
    ASSERT_EQ(SendMessageW(hBox, CB_GETCOUNT, 0, 0), static_cast<LRESULT>(std::size(kPresets)));
    for (std::size_t i = 0; i < std::size(kPresets); ++i)
    {
        wchar_t szItem[64] = {};
        SendMessageW(hBox, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(szItem));
        EXPECT_EQ(std::wstring(szItem), kPresets[i]);
    }
}

} // namespace
