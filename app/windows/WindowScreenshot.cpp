// Shows the converter window and saves what the screen shows of it, frame included, as a 32-bit
// bitmap, for the README (tools/windows-screenshot.sh makes the PNG):
//   quorvane-screenshot.exe window.bmp
#include "ConverterDlg.h"
#include "WideText.h"
#include "WindowsCommandLine.h"

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace
{

/// Handles what is waiting, so that the window has painted itself.
void HandlePendingMessages()
{
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) != 0)
    {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

bool SaveScreenArea(const RECT& rc, const std::wstring& strPath)
{
    const LONG nWidth = rc.right - rc.left;
    const LONG nHeight = rc.bottom - rc.top;
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = nWidth;
    header.biHeight = nHeight; // bottom-up, as a bitmap file stores it
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    void* pBits = nullptr;
    const HDC hScreen = GetDC(nullptr);
    const HDC hMemory = CreateCompatibleDC(hScreen);
    const HBITMAP hBitmap = CreateDIBSection(hScreen, reinterpret_cast<BITMAPINFO*>(&header),
                                             DIB_RGB_COLORS, &pBits, nullptr, 0);
    const HGDIOBJ hOld = SelectObject(hMemory, hBitmap);
    const bool bCopied =
        BitBlt(hMemory, 0, 0, nWidth, nHeight, hScreen, rc.left, rc.top, SRCCOPY) != 0;
    SelectObject(hMemory, hOld);
    const auto nPixelBytes = static_cast<DWORD>(nWidth * nHeight * 4);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42; // "BM"
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + nPixelBytes;
    std::ofstream out(std::filesystem::path(strPath), std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(static_cast<const char*>(pBits), nPixelBytes);
    DeleteObject(hBitmap);
    DeleteDC(hMemory);
    ReleaseDC(nullptr, hScreen);
    return bCopied && out.good();
}

} // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE /*hPrevInstance*/, LPSTR /*pszCmdLine*/,
                   int /*nShowCmd*/)
{
    const std::vector<std::string> arguments = Utf8Arguments();
    if (arguments.size() != 2)
        return 2;
    // A settings file that does not exist: the picture shows the defaults, and nothing is saved,
    // as the window is never closed.
    std::wstring strTemp(MAX_PATH + 1, L'\0');
    strTemp.resize(GetTempPathW(static_cast<DWORD>(strTemp.size()), strTemp.data()));
    CFormSettingsFile settings(Utf8FromUtf16(strTemp) + "quorvane-screenshot-none.ini");
    CConverterDlg dlg(settings, L"quorvane");
    if (!dlg.Create(hInstance))
        return 1;
    dlg.Form().SetSource("C:\\Users\\user\\Videos\\holiday.srt");
    HandlePendingMessages();
    UpdateWindow(dlg.Window());
    RedrawWindow(dlg.Window(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    HandlePendingMessages();
    RECT rcFrame{};
    GetWindowRect(dlg.Window(), &rcFrame);
    return SaveScreenArea(rcFrame, Utf16FromUtf8(arguments[1])) ? 0 : 1;
}
