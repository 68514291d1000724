#include "FileDialog.h"

#include "PathBytes.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace
{

// The toolkit reads the patterns from the last parentheses of a filter, separated by blanks,
// while a "|" filter separates them with ";". "*.*" means every file there, also one without a
// dot in its name, which the toolkit's "*.*" would leave out.
QString ToolkitPatterns(const QString& strPatterns)
{
    QStringList patterns;
    for (const QString& strPattern : strPatterns.split(u';', Qt::SkipEmptyParts))
    {
        const QString strTrimmed = strPattern.trimmed();
        if (!strTrimmed.isEmpty())
            patterns.append(strTrimmed == u"*.*" ? QStringLiteral("*") : strTrimmed);
    }
    return patterns.join(u' ');
}

} // namespace

QStringList ChooserNameFilters(const std::string& strFilter)
{
    // Pairs of description and pattern up to the first empty description ("||" ends the list);
    // a description without its pattern is no pair.
    const QStringList parts = QString::fromStdString(strFilter).split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size() && !parts[i].isEmpty(); i += 2)
    {
        const QString strPatterns = ToolkitPatterns(parts[i + 1]);
        if (!strPatterns.isEmpty())
            filters.append(parts[i] + QStringLiteral(" (") + strPatterns + u')');
    }
    return filters;
}

std::string ChooserInitialName(const std::string& strFileName)
{
    return strFileName.substr(0, kChooserNameChars);
}

void ConfigureFileChooser(QFileDialog& dialog, const FileChooserRequest& request,
                          FileChooserLook eLook)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog, eLook == FileChooserLook::Widgets);
    // Descriptions are shown as written, without the toolkit's pattern list.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(request.eMode == FileChooserMode::Save ? QFileDialog::AcceptSave
                                                                : QFileDialog::AcceptOpen);
    dialog.setFileMode((request.nFlags & kChooserFileMustExist) != 0 ? QFileDialog::ExistingFile
                                                                     : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite,
                     (request.nFlags & kChooserOverwritePrompt) == 0);
    dialog.setDefaultSuffix(QString::fromStdString(request.strDefExt));

    const QStringList filters = ChooserNameFilters(request.strFilter);
    if (!filters.isEmpty())
    {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.first());
    }

    const QString strInitialName = StringFromPathBytes(ChooserInitialName(request.strFileName));
    if (strInitialName.isEmpty())
        return;
    // A remembered path whose folder has gone would leave the toolkit's chooser in its default
    // folder with the whole path mangled into the name field: offer the bare name there.
    const QFileInfo initial(strInitialName);
    dialog.selectFile(initial.isAbsolute() && !initial.dir().exists() ? initial.fileName()
                                                                      : strInitialName);
}

std::optional<std::string> RunFileChooser(const FileChooserRequest& request, QWidget* pOwner,
                                          FileChooserLook eLook)
{
    QFileDialog dialog(pOwner);
    ConfigureFileChooser(dialog, request, eLook);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return std::nullopt;
    return PathBytesFromString(QDir::toNativeSeparators(files.first()));
}
