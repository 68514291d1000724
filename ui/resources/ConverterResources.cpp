#include "ConverterResources.h"

#include "QuorvaneVersion.h"

#include <QDir>
#include <QImageReader>
#include <QPixmap>

namespace
{

// A file whose format is left to be recognised, or is one no plugin names, has every image
// plugin loaded to be asked about it (JPEG's library among them): a cost the start-up need not
// pay.
QPixmap PixmapOfFormat(const QString& strPath, const char* pszFormat)
{
    QImageReader reader(strPath, pszFormat);
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

} // namespace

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
    QIcon icon(PixmapOfFormat(QStringLiteral(":/icons/quorvane.ico"), "ico"));
    // The larger renderings of the same design, for HiDPI screens and large task bars.
    const QDir larger(QStringLiteral(":/icons/large"));
    for (const QString& strName : larger.entryList(QDir::Files))
        icon.addPixmap(PixmapOfFormat(larger.filePath(strName), "png"));
    return icon;
}
