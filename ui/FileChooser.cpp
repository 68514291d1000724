/*
 * Applies a FileChooserRequest to a toolkit file dialog and runs it: options and modes are set,
 * the filters are installed with a per-filter default suffix kept in step through filterSelected,
 * and the initial name is cut to the chooser's length. RunFileChooser shows the dialog modally and
 * returns the path with native separators as path bytes, together with the index of the filter
 * that was left selected.
 */
#include "FileChooser.h"

#include "PathBytes.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <algorithm>

namespace
{
// The filter a chooser names, in full or, with HideNameFilterDetails, without its patterns; -1
// when none.
qsizetype FilterIndex(const QStringList& nameFilters, const QString& strShown)
{
    for (qsizetype n = 0; n < nameFilters.size(); ++n)
    {
        const QString& strFilter = nameFilters.at(n);
        // For "All files (*.*) (*)", the text left of the last "(" trimmed is "All files (*.*)",
        // so both the full and the detail-hidden form match.
        if (strFilter == strShown ||
            strFilter.left(strFilter.lastIndexOf(u'(')).trimmed() == strShown)
            return n;
    }
    return -1;
}
} // namespace

std::string ChooserInitialName(const std::string& strFileName)
{
    // Takes at most 259 bytes; a shorter name comes back whole.
    return strFileName.substr(0, kChooserNameChars);
}

void ConfigureFileChooser(QFileDialog& dialog, const FileChooserRequest& request,
                          FileChooserLook eLook)
{
    dialog.setWindowTitle(request.strTitle);
    dialog.setOptions(request.options);
    // setOptions replaces every option, so this one must follow it or it would be lost.
    dialog.setOption(QFileDialog::DontUseNativeDialog, eLook == FileChooserLook::Widgets);
    dialog.setAcceptMode(request.eAcceptMode);
    dialog.setFileMode(request.eFileMode);
    dialog.setDefaultSuffix(request.strDefaultSuffix);
    if (!request.nameFilters.isEmpty())
    {
        dialog.setNameFilters(request.nameFilters);
        const qsizetype nInitial =
            request.nInitialFilter < request.nameFilters.size() ? request.nInitialFilter : 0;
        dialog.selectNameFilter(request.nameFilters.at(nInitial));
        // Per-filter suffixes are used only with exactly one per filter; otherwise
        // strDefaultSuffix stays for all.
        if (request.filterSuffixes.size() == request.nameFilters.size())
        {
            dialog.setDefaultSuffix(request.filterSuffixes.at(nInitial));
            QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                             [&dialog, nameFilters = request.nameFilters,
                              suffixes = request.filterSuffixes](const QString& strFilter)
                             {
                                 // A filter that matches none leaves the suffix as it was.
                                 if (const qsizetype n = FilterIndex(nameFilters, strFilter);
                                     n >= 0)
                                     dialog.setDefaultSuffix(suffixes.at(n));
                             });
        }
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

std::optional<ChooserResult> RunFileChooser(const FileChooserRequest& request, QWidget* pOwner,
                                            FileChooserLook eLook)
{
    QFileDialog dialog(pOwner);
    ConfigureFileChooser(dialog, request, eLook);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return std::nullopt;
    return ChooserResult{
        PathBytesFromString(QDir::toNativeSeparators(files.first())),
        std::max<qsizetype>(FilterIndex(request.nameFilters, dialog.selectedNameFilter()), 0)};
}
