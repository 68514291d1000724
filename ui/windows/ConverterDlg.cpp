#include "ConverterDlg.h"

#include "ConverterResourceIds.h"
#include "DroppedFiles.h"
#include "FrameRateText.h"
#include "SystemFileChooser.h"
#include "VideoRateRead.h"
#include "WideText.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

namespace
{

constexpr int kSpinLowest = -60000;
constexpr int kSpinHighest = 60000;

std::wstring WindowText(HWND hControl)
{
    std::wstring strText(static_cast<std::size_t>(GetWindowTextLengthW(hControl)) + 1, L'\0');
    strText.resize(static_cast<std::size_t>(
        GetWindowTextW(hControl, strText.data(), static_cast<int>(strText.size()))));
    return strText;
}

UINT MessageBoxIcon(MessageIcon eIcon)
{
    switch (eIcon)
    {
    case MessageIcon::None:
        break;
    case MessageIcon::Information:
        return MB_ICONINFORMATION;
    case MessageIcon::Warning:
        return MB_ICONWARNING;
    }
    return 0;
}

HICON LoadWindowIcon(HINSTANCE hInstance, int nWidthMetric, int nHeightMetric)
{
    // The group's image nearest the size the system draws, rather than one size scaled.
    return static_cast<HICON>(LoadImageW(hInstance, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON,
                                         GetSystemMetrics(nWidthMetric),
                                         GetSystemMetrics(nHeightMetric), LR_DEFAULTCOLOR));
}

} // namespace

CConverterDlg::CConverterDlg(CFormSettingsStore& settingsStore, std::wstring strAppName)
    : m_strAppName(std::move(strAppName)), m_form(*this, settingsStore)
{
}

CConverterDlg::~CConverterDlg()
{
    if (m_hWnd != nullptr)
        DestroyWindow(m_hWnd);
    if (m_hIcon != nullptr)
        DestroyIcon(m_hIcon);
    if (m_hSmallIcon != nullptr)
        DestroyIcon(m_hSmallIcon);
}

bool CConverterDlg::Create(HINSTANCE hInstance)
{
    // The template names the up-down class, which exists once the common controls are set up.
    const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    m_hInstance = hInstance;
    m_hIcon = LoadWindowIcon(hInstance, SM_CXICON, SM_CYICON);
    m_hSmallIcon = LoadWindowIcon(hInstance, SM_CXSMICON, SM_CYSMICON);
    CreateDialogParamW(hInstance, MAKEINTRESOURCEW(IDD_CONVERTER_DIALOG), nullptr, DialogProc,
                       reinterpret_cast<LPARAM>(this));
    return m_hWnd != nullptr;
}

void CConverterDlg::RunMessageLoop()
{
    MSG msg{};
    while (!m_bEnded && GetMessageW(&msg, nullptr, 0, 0) > 0)
    {
        // F1 anywhere in the window; the boxes over it have loops of their own.
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_F1 &&
            (msg.hwnd == m_hWnd || IsChild(m_hWnd, msg.hwnd) != FALSE))
        {
            m_form.OnHelp();
            continue;
        }
        if (IsDialogMessageW(m_hWnd, &msg) == FALSE)
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

INT_PTR CALLBACK CConverterDlg::DialogProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_INITDIALOG)
    {
        auto* pDlg = reinterpret_cast<CConverterDlg*>(lParam);
        SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
        pDlg->m_hWnd = hWnd;
        if (pDlg->OnInitDialog())
            return TRUE; // the first tab stop takes the focus, its text selected
        // The window is not shown: it is taken away before CreateDialogParamW returns.
        pDlg->m_hWnd = nullptr;
        DestroyWindow(hWnd);
        return FALSE;
    }
    auto* pDlg = reinterpret_cast<CConverterDlg*>(GetWindowLongPtrW(hWnd, DWLP_USER));
    if (pDlg == nullptr || pDlg->m_hWnd != hWnd)
        return FALSE;
    return pDlg->OnMessage(nMessage, wParam);
}

bool CConverterDlg::OnInitDialog()
{
    SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hSmallIcon));
    // The presets first, as the box's list, then the values.
    const HWND hFrameRate = GetDlgItem(m_hWnd, IDC_FRAMERATE);
    for (const std::string_view svPreset : kFrameRatePresets)
    {
        const std::wstring strPreset = Utf16FromUtf8(svPreset);
        const LRESULT nAdded =
            SendMessageW(hFrameRate, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strPreset.c_str()));
        if (nAdded == CB_ERR || nAdded == CB_ERRSPACE)
            return false;
    }
    for (const int nSpin : {IDC_OFFSET_SPIN, IDC_STRETCH_SPIN})
        SendDlgItemMessageW(m_hWnd, nSpin, UDM_SETRANGE32, static_cast<WPARAM>(kSpinLowest),
                            kSpinHighest);
    m_form.LoadFields();
    DragAcceptFiles(m_hWnd, TRUE);
    CentreOnWorkArea();
    return true;
}

INT_PTR CConverterDlg::OnMessage(UINT nMessage, WPARAM wParam)
{
    switch (nMessage)
    {
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED)
            OnCommand(LOWORD(wParam));
        return TRUE;
    case WM_DROPFILES:
        OnDropFiles(reinterpret_cast<HDROP>(wParam));
        return TRUE;
    case WM_HELP:
        // F1 is the message loop's; the system's help request would show the help twice.
        return TRUE;
    case WM_QUERYENDSESSION:
        SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, TRUE);
        return TRUE;
    case WM_ENDSESSION:
        // Windows may end the process once this returns: the settings are written now, and no
        // box waits for an answer nobody will give.
        if (wParam != FALSE)
            m_form.CloseFromOutside();
        return TRUE;
    default:
        break;
    }
    return FALSE;
}

void CConverterDlg::OnCommand(int nId)
{
    switch (nId)
    {
    case IDC_BROWSE:
        m_form.OnBrowse();
        break;
    case IDC_SAVE:
        m_form.OnSave();
        break;
    case IDCANCEL: // Exit, Escape and the close box
        m_form.OnClose();
        break;
    default:
        break;
    }
}

void CConverterDlg::OnDropFiles(HDROP hDrop)
{
    std::vector<std::string> paths;
    const UINT nFiles = DragQueryFileW(hDrop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < nFiles; ++i)
    {
        std::wstring strPath(DragQueryFileW(hDrop, i, nullptr, 0) + 1, L'\0');
        strPath.resize(DragQueryFileW(hDrop, i, strPath.data(), static_cast<UINT>(strPath.size())));
        paths.push_back(Utf8FromUtf16(strPath));
    }
    DragFinish(hDrop);
    // This build reads no video: every read answers "not installed" at once, so the files are
    // sorted here and now.
    CDroppedFiles dropped(paths);
    while (const std::string* pNext = dropped.NextToRead())
        dropped.TakeReading(
            ReadVideoFrameRateInHelper(*pNext, VideoRateHelperProgram(), kVideoRateDeadline));
    const DroppedFileChanges changes = dropped.TakeChanges();
    m_form.OnDropChanges(changes.strSource, changes.strFrameRate);
}

void CConverterDlg::CentreOnWorkArea()
{
    // The whole frame in the primary display's work area, shifted inside it should it not fit.
    RECT rcWork{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &rcWork, 0);
    RECT rcFrame{};
    GetWindowRect(m_hWnd, &rcFrame);
    const LONG nWidth = rcFrame.right - rcFrame.left;
    const LONG nHeight = rcFrame.bottom - rcFrame.top;
    const LONG nLeft =
        std::max(rcWork.left, std::min(rcWork.left + (rcWork.right - rcWork.left - nWidth) / 2,
                                       rcWork.right - nWidth));
    const LONG nTop =
        std::max(rcWork.top, std::min(rcWork.top + (rcWork.bottom - rcWork.top - nHeight) / 2,
                                      rcWork.bottom - nHeight));
    SetWindowPos(m_hWnd, nullptr, nLeft, nTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND CConverterDlg::FieldControl(FormField eField) const
{
    switch (eField)
    {
    case FormField::Offset:
        return GetDlgItem(m_hWnd, IDC_OFFSET);
    case FormField::Source:
        return GetDlgItem(m_hWnd, IDC_SOURCE);
    case FormField::Stretch:
        return GetDlgItem(m_hWnd, IDC_STRETCH);
    case FormField::FrameRate:
        return GetDlgItem(m_hWnd, IDC_FRAMERATE);
    }
    return nullptr;
}

std::string CConverterDlg::FieldText(FormField eField)
{
    return Utf8FromUtf16(WindowText(FieldControl(eField)));
}

std::u16string CConverterDlg::NumberFieldText(FormField eField)
{
    const std::wstring strText = WindowText(FieldControl(eField));
    return {strText.begin(), strText.end()};
}

void CConverterDlg::SetFieldText(FormField eField, const std::string& strText)
{
    const HWND hControl = FieldControl(eField);
    const std::wstring strShown = Utf16FromUtf8(strText);
    if (eField == FormField::FrameRate)
    {
        // A preset is selected in the list as well; the field shows the text as given.
        const LRESULT nPreset = SendMessageW(hControl, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                             reinterpret_cast<LPARAM>(strShown.c_str()));
        SendMessageW(hControl, CB_SETCURSEL, static_cast<WPARAM>(nPreset), 0);
    }
    SetWindowTextW(hControl, strShown.c_str());
}

void CConverterDlg::FocusField(FormField eField)
{
    // Through the dialog manager, which selects the text of the field it gives the focus to.
    const HWND hControl = FieldControl(eField);
    SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hControl), TRUE);
    if (eField == FormField::FrameRate)
        SendMessageW(hControl, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    else
        SendMessageW(hControl, EM_SETSEL, 0, -1);
}

void CConverterDlg::ShowMessage(const std::string& strText, MessageIcon eIcon, bool bOverWindow)
{
    MessageBoxW(bOverWindow && !m_bEnded ? m_hWnd : nullptr, Utf16FromUtf8(strText).c_str(),
                m_strAppName.c_str(), MB_OK | MessageBoxIcon(eIcon));
}

bool CConverterDlg::AskYesNo(const std::string& strText)
{
    // Enter keeps the run's result, as the one OK of every other box does.
    return MessageBoxW(m_hWnd, Utf16FromUtf8(strText).c_str(), m_strAppName.c_str(),
                       MB_YESNO | MB_DEFBUTTON2) == IDYES;
}

std::optional<ChosenFile> CConverterDlg::ChooseFile(FileChoice eChoice,
                                                    const std::string& strInitialName,
                                                    const std::vector<FileType>& types,
                                                    std::size_t nInitialType)
{
    return ShowSystemFileChooser(m_hWnd, eChoice, strInitialName, types, nInitialType);
}

void CConverterDlg::DismissModalWindows()
{
    // The choosers and boxes over the window are dialogs it owns: each is ended as if cancelled,
    // and woken so that its loop sees it.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hWnd, LPARAM lParam) -> BOOL
        {
            if (GetWindow(hWnd, GW_OWNER) == reinterpret_cast<HWND>(lParam))
            {
                ::EndDialog(hWnd, IDCANCEL);
                PostMessageW(hWnd, WM_NULL, 0, 0);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(m_hWnd));
}

void CConverterDlg::EndDialog()
{
    m_bEnded = true;
    const HWND hWnd = m_hWnd;
    m_hWnd = nullptr;
    DestroyWindow(hWnd);
    // Wakes the message loop, which then ends.
    PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
}
