// quorvane.exe: the converter window on Windows.
#include "ConverterDlg.h"
#include "ExecutablePath.h"
#include "SettingsLocation.h"
#include "SourceArgument.h"
#include "WideText.h"
#include "WindowsCommandLine.h"

#include <windows.h>

#include <string>
#include <vector>

namespace
{

std::string WorkingFolder()
{
    std::wstring strFolder(MAX_PATH, L'\0');
    DWORD nLength = GetCurrentDirectoryW(static_cast<DWORD>(strFolder.size()), strFolder.data());
    // On a buffer too small, GetCurrentDirectoryW returns the size needed with the terminator
    // counted; on success it returns the length without it, which is below the buffer's size.
    if (nLength >= strFolder.size())
    {
        strFolder.resize(nLength);
        nLength = GetCurrentDirectoryW(static_cast<DWORD>(strFolder.size()), strFolder.data());
    }
    // A failure (zero), or a folder grown again between the two calls, gives an empty string;
    // SourceFromArguments then returns a relative argument unchanged.
    strFolder.resize(nLength < strFolder.size() ? nLength : 0);
    return Utf8FromUtf16(strFolder);
}

} // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE /*hPrevInstance*/, LPSTR /*pszCmdLine*/,
                   int /*nShowCmd*/)
{
    const std::string strExePath = RunningExecutablePath();
    const std::wstring strAppName = Utf16FromUtf8(ApplicationNameForExecutable(strExePath));
    CFormSettingsFile settingsFile(SettingsPathForUser(strExePath));
    CConverterDlg dlg(settingsFile, strAppName);
    // Without a created window there is nothing to show or fill, so the start ends with status 1.
    if (!dlg.Create(hInstance))
        return 1;
    // "Open with": the file named after the program's own name.
    const std::vector<std::string> arguments = Utf8Arguments();
    // An empty list has no program name to skip, and begin() + 1 would then pass end().
    if (!arguments.empty())
    {
        if (const auto strSource =
                SourceFromArguments({arguments.begin() + 1, arguments.end()}, WorkingFolder()))
            dlg.Form().SetSource(*strSource);
    }
    dlg.RunMessageLoop();
    return 0;
}
