#include "ConverterDlg.h"
#include "ExecutablePath.h"
#include "FileSystem.h"
#include "PathBytes.h"
#include "QtTranslation.h"
#include "QuorvaneVersion.h"
#include "SettingsLocation.h"
#include "SourceArgument.h"
#include "TerminationSignals.h"
#include "UserInteraction.h"

#include <QApplication>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include <cstdlib>
#include <filesystem>
#include <system_error>

int main(int argc, char** argv)
{
    // Of the command line only a file to open is used ("Open with"); the toolkit gets none of
    // it, so only the environment picks its platform.
    int nToolkitArgc = 1;
    QApplication application(nToolkitArgc, argv);
    // An output beyond the file-size limit then gets "Can't write to file" instead of the
    // process ending unsaved.
    ReportOversizedWrites();
    // Qt's own texts (the choosers, the buttons) follow the desktop's language where their
    // translation is installed.
    QTranslator qtTranslation;
    InstallQtTranslation(qtTranslation, QLocale());

    const std::string strExePath = RunningExecutablePath();
    const QString strAppName = StringFromPathBytes(ApplicationNameForExecutable(strExePath));
    QApplication::setApplicationName(strAppName);
    // Lets the desktop match the window to the installed entry and its icon.
    QApplication::setDesktopFileName(QStringLiteral(QUORVANE_APP_ID));

    CQtUserInteraction userInteraction(FileChooserLook::Native);
    CFormSettingsFile settingsFile(SettingsPathForUser(strExePath));
    CConverterDlg dlg(userInteraction, settingsFile, strAppName);
    std::error_code error;
    const std::filesystem::path workingFolder = std::filesystem::current_path(error);
    if (const auto strSource = SourceFromArguments({argv + 1, argv + argc}, workingFolder.string()))
        dlg.Form().SetSource(*strSource);
    CTerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &CTerminationSignals::Received, &dlg,
                     [&dlg]
                     {
                         dlg.CloseFromOutside();
                         // The settings are written by now. Should a window of the desktop's
                         // (a chooser) not go away, the process ends all the same.
                         QTimer::singleShot(500, [] { std::_Exit(0); });
                     });
    dlg.exec(); // every way of ending leads to the same shut-down
    return 0;
}
