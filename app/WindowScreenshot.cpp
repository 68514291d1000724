// Renders the converter window off screen and saves it as an image, for the README:
//   QT_QPA_PLATFORM=offscreen quorvane-screenshot docs/window.png
#include "ConverterDlg.h"
#include "UserInteraction.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <image.png>\n", argv[0]);
        return 2;
    }
    int nQtArgc = 1;
    QApplication application(nQtArgc, argv);

    // A settings file of its own, so the real one is neither read nor written.
    QTemporaryDir tempDir;
    CFormSettingsFile settingsFile(QDir(tempDir.path()).filePath("quorvane.ini").toStdString());
    CQtUserInteraction userInteraction; // nothing is asked: the window is only drawn
    CConverterDlg dlg(userInteraction, settingsFile, QStringLiteral("quorvane"));
    dlg.Form().SetSource("/home/user/Videos/holiday.srt");
    dlg.show();
    QApplication::processEvents();
    const bool bSaved = dlg.grab().save(QString::fromLocal8Bit(argv[1]));
    if (!bSaved)
    {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
