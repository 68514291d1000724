#include "ConverterDlg.h"
#include "ExecutablePath.h"
#include "PathBytes.h"
#include "SettingsStore.h"
#include "TerminationSignals.h"
#include "UserInteraction.h"

#include <QApplication>

int main(int /*argc*/, char** argv)
{
    // The command line is not used: the toolkit gets none of it either, so only the
    // environment picks its platform.
    int nToolkitArgc = 1;
    QApplication application(nToolkitArgc, argv);

    const std::string strExePath = RunningExecutablePath();
    const QString strAppName = StringFromPathBytes(ApplicationNameForExecutable(strExePath));
    QApplication::setApplicationName(strAppName);

    CQtUserInteraction userInteraction;
    CConverterDlg dlg(userInteraction, SettingsPathForExecutable(strExePath), strAppName);
    CTerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &CTerminationSignals::Received, &dlg,
                     &CConverterDlg::CloseFromOutside);
    dlg.exec(); // every way of ending leads to the same shut-down
    return 0;
}
