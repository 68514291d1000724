// The window's answers to what Windows sends it, in the test's own process on an X server: the
// end of a Windows session, files dropped from Explorer and F1. A message box the window would
// show is noted and answered as it opens, so that no test waits on one.
#include "ConverterDlg.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <shlobj.h>
#include <string>
#include <vector>

namespace
{

/// Settings kept in memory, counting the saves.
class CCountingSettings : public CFormSettingsStore
{
public:
    void Load(ConversionSettings& settings) override { settings.m_strFrameRate = "25"; }
    void Save(const ConversionSettings& settings) override
    {
        ++m_nSaves;
        m_saved = settings;
    }

    int m_nSaves = 0;
    ConversionSettings m_saved;
};

/// A box shown over the window: its owner and caption.
struct BoxShown
{
    HWND hOwner;
    std::wstring strCaption;
};

std::vector<BoxShown> g_boxesShown;
HWND g_hWindowUnderTest = nullptr;

// Every other window about to be activated on this thread (none: the window has gone) is a box: it
// is noted and answered with OK, so that no test waits on it.
LRESULT CALLBACK AnswerBoxes(int nCode, WPARAM wParam, LPARAM lParam)
{
    const auto hWnd = reinterpret_cast<HWND>(wParam);
    if (nCode == HCBT_ACTIVATE && hWnd != nullptr && hWnd != g_hWindowUnderTest)
    {
        wchar_t szCaption[256] = {};
        GetWindowTextW(hWnd, szCaption, static_cast<int>(std::size(szCaption)));
        g_boxesShown.push_back({GetWindow(hWnd, GW_OWNER), szCaption});
        PostMessageW(hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
    return CallNextHookEx(nullptr, nCode, wParam, lParam);
}

class CWindowMessagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dlg.Create(GetModuleHandleW(nullptr))) << GetLastError();
        g_hWindowUnderTest = Dlg();
        g_boxesShown.clear();
        m_hHook = SetWindowsHookExW(WH_CBT, AnswerBoxes, nullptr, GetCurrentThreadId());
        ASSERT_NE(m_hHook, nullptr);
    }
    void TearDown() override
    {
        if (m_hHook != nullptr)
            UnhookWindowsHookEx(m_hHook);
    }

    HWND Dlg() const { return m_dlg.Window(); }
    std::wstring FieldText(int nId) const
    {
        wchar_t szText[512] = {};
        GetDlgItemTextW(m_hDlgAtStart, nId, szText, static_cast<int>(std::size(szText)));
        return szText;
    }

    CCountingSettings m_settings;
    CConverterDlg m_dlg{m_settings, L"quorvane"};
    HWND m_hDlgAtStart = nullptr;
    HHOOK m_hHook = nullptr;
};

TEST_F(CWindowMessagesTest, EndOfSessionSavesOnceWithoutABox)
{
    SetDlgItemTextW(Dlg(), 1002, L"42");
    // A field that holds no integer would be told of in a box on Exit; not at a logout.
    SetDlgItemTextW(Dlg(), 1003, L"x");
    const HWND hDlg = Dlg();
    EXPECT_EQ(SendMessageW(hDlg, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
    EXPECT_EQ(m_settings.m_nSaves, 0);
    SendMessageW(hDlg, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    EXPECT_EQ(m_settings.m_nSaves, 1);
    EXPECT_EQ(m_settings.m_saved.m_nOffset, 42);
    EXPECT_TRUE(g_boxesShown.empty());
    EXPECT_FALSE(IsWindow(hDlg));
}

TEST_F(CWindowMessagesTest, CancelledEndOfSessionKeepsTheWindow)
{
    SendMessageW(Dlg(), WM_QUERYENDSESSION, 0, 0);
    SendMessageW(Dlg(), WM_ENDSESSION, FALSE, 0);
    EXPECT_EQ(m_settings.m_nSaves, 0);
    EXPECT_TRUE(IsWindow(Dlg()));
}

TEST_F(CWindowMessagesTest, F1ShowsTheHelpInABoxOwnedByTheWindow)
{
    const HWND hDlg = Dlg();
    PostMessageW(GetDlgItem(hDlg, 1000), WM_KEYDOWN, VK_F1, 0);
    PostMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    m_dlg.RunMessageLoop(); // ends with the Exit posted after F1
    ASSERT_EQ(g_boxesShown.size(), 1U);
    EXPECT_EQ(g_boxesShown[0].hOwner, hDlg);
    EXPECT_EQ(g_boxesShown[0].strCaption, L"quorvane");
    EXPECT_EQ(m_settings.m_nSaves, 1);
}

/// Files dropped as Explorer drops them: a DROPFILES block with the UTF-16 paths.
HDROP DroppedFiles(const std::vector<std::wstring>& files)
{
    std::wstring strList;
    for (const std::wstring& strFile : files)
        strList += strFile + L'\0';
    strList += L'\0';
    const std::size_t nBytes = sizeof(DROPFILES) + strList.size() * sizeof(wchar_t);
    const HGLOBAL hDrop = GlobalAlloc(GHND, nBytes);
    auto* pDrop = static_cast<DROPFILES*>(GlobalLock(hDrop));
    pDrop->pFiles = sizeof(DROPFILES);
    pDrop->fWide = TRUE;
    std::memcpy(pDrop + 1, strList.data(), strList.size() * sizeof(wchar_t));
    GlobalUnlock(hDrop);
    return static_cast<HDROP>(hDrop);
}

struct DropCase
{
    const char* pszName;
    std::vector<std::wstring> files;
    const wchar_t* pszSource; // the source field afterwards
};

const DropCase kDropCases[] = {
    {"SubRipLandsAtOnce", {L"C:\\films\\holiday.srt"}, L"C:\\films\\holiday.srt"},
    // Without video reading a video is a file like any other; a SubRip file still wins.
    {"SubRipBeforeAVideo",
     {L"C:\\films\\holiday.mkv", L"D:\\subs\\holiday.SRT"},
     L"D:\\subs\\holiday.SRT"},
    {"FirstOtherFileIsTheSource",
     {L"C:\\films\\notes.txt", L"C:\\films\\more.txt"},
     L"C:\\films\\notes.txt"},
    {"NamesInAnyScript", {L"C:\\filmy\\Wied\u017Amin.srt"}, L"C:\\filmy\\Wied\u017Amin.srt"},
};

class DropTest : public CWindowMessagesTest, public ::testing::WithParamInterface<DropCase>
{
};

TEST_P(DropTest, SetsTheSourceField)
{
    m_hDlgAtStart = Dlg();
    SendMessageW(Dlg(), WM_DROPFILES, reinterpret_cast<WPARAM>(DroppedFiles(GetParam().files)), 0);
    EXPECT_EQ(FieldText(1000), GetParam().pszSource);
    EXPECT_EQ(FieldText(1004), L"25 (PAL)") << "a drop without a video leaves the rate";
    EXPECT_EQ(GetFocus(), GetDlgItem(Dlg(), 1000));
    EXPECT_TRUE(g_boxesShown.empty());
}

INSTANTIATE_TEST_SUITE_P(Window, DropTest, ::testing::ValuesIn(kDropCases),
                         [](const ::testing::TestParamInfo<DropCase>& info)
                         { return std::string(info.param.pszName); });

} // namespace
