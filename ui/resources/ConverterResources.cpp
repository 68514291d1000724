#include "ConverterResources.h"

#include "QuorvaneVersion.h"

#include <QDir>

QString ConverterCaption()
{
    return QStringLiteral("Quorvane " QUORVANE_VERSION_LABEL " (contact: see the README)");
}

QIcon ConverterIcon()
{
    // The resource files live in a static library: register their data once, on first use.
    static const bool bRegistered = []
    {
        Q_INIT_RESOURCE(quorvane_ui);
        Q_INIT_RESOURCE(quorvane_window_icons);
        return true;
    }();
    (void)bRegistered;
    QIcon icon(QStringLiteral(":/icons/quorvane.ico"));
    // The larger renderings of the same design, for HiDPI screens and large task bars.
    const QDir larger(QStringLiteral(":/icons/large"));
    for (const QString& strName : larger.entryList(QDir::Files))
        icon.addFile(larger.filePath(strName));
    return icon;
}
