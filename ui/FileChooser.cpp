#include "FileChooser.h"

#include "PathBytes.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

std::string ChooserInitialName(const std::string& strFileName)
{
    return strFileName.substr(0, kChooserNameChars);
}

void ConfigureFileChooser(QFileDialog& dialog, const FileChooserRequest& request,
                          FileChooserLook eLook)
{
    dialog.setWindowTitle(request.strTitle);
    dialog.setOptions(request.options);
    dialog.setOption(QFileDialog::DontUseNativeDialog, eLook == FileChooserLook::Widgets);
    dialog.setAcceptMode(request.eAcceptMode);
    dialog.setFileMode(request.eFileMode);
    dialog.setDefaultSuffix(request.strDefaultSuffix);
    if (!request.nameFilters.isEmpty())
    {
        dialog.setNameFilters(request.nameFilters);
        dialog.selectNameFilter(request.nameFilters.first());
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
