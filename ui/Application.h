#pragma once

#include <QString>

class CTemplateDialog;

/// The application object: the start-up driver runs InitInstance and ends when it returns.
class CApplicationBase
{
public:
    CApplicationBase() = default;
    virtual ~CApplicationBase() = default;
    CApplicationBase(const CApplicationBase&) = delete;
    CApplicationBase& operator=(const CApplicationBase&) = delete;

    virtual bool InitApplication() { return true; }
    /// Runs the application's work; false: no message loop follows and the process ends.
    virtual bool InitInstance() = 0;
    /// Runs last; its value is the exit status.
    virtual int ExitInstance() { return 0; }

    /// The window that runs while InitInstance waits on it; cleared when the driver ends.
    CTemplateDialog* m_pMainWnd = nullptr;
    /// The executable's name without extension: the caption of every message box.
    QString m_strAppName;
};

/// The start-up driver: sets up the toolkit (with none of the command-line arguments, so only
/// the environment picks its platform), names the application after the executable, calls
/// InitApplication and InitInstance, runs the toolkit's loop only when InitInstance returns true,
/// and returns ExitInstance's status.
int RunApplication(CApplicationBase& app, const char* pszArgv0);
