#include "Application.h"

#include "PathBytes.h"
#include "QuorvaneVersion.h"
#include "SettingsStore.h"

#include <QApplication>

#ifdef _WIN32
#include <windows.h>
#endif

int RunApplication(CApplicationBase& app, const char* pszArgv0)
{
#ifdef _WIN32
    // Failures such as a drive without a medium reach the caller as failed calls, never as a
    // system box.
    SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
#endif
    int argc = 1;
    char szArgv0[] = "quorvane";
    char* argv[] = {pszArgv0 != nullptr ? const_cast<char*>(pszArgv0) : szArgv0, nullptr};
    QApplication application(argc, argv);

    app.m_strAppName = StringFromPathBytes(ApplicationNameForExecutable(RunningExecutablePath()));
    QApplication::setApplicationName(app.m_strAppName);
    // Lets the desktop match the window to the installed entry and its icon.
    QApplication::setDesktopFileName(QStringLiteral(QUORVANE_APP_ID));

    int nStatus = 0;
    if (app.InitApplication())
    {
        if (app.InitInstance())
            QApplication::exec();
        app.m_pMainWnd = nullptr;
        nStatus = app.ExitInstance();
    }
    return nStatus;
}
