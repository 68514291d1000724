#include "ConverterResources.h"

#include "QuorvaneVersion.h"

QString ConverterCaption()
{
    return QStringLiteral("Quorvane " QUORVANE_VERSION_LABEL " (contact: see the README)");
}

QIcon ConverterIcon()
{
    // The resource file lives in a static library: register its data once, on first use.
    static const bool bRegistered = []
    {
        Q_INIT_RESOURCE(quorvane_ui);
        return true;
    }();
    (void)bRegistered;
    return QIcon(QStringLiteral(":/icons/quorvane.ico"));
}
