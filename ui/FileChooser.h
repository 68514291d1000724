#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <string>

class QWidget;

/// Everything that decides how a file chooser behaves, in the toolkit's terms.
struct FileChooserRequest
{
    QFileDialog::AcceptMode eAcceptMode = QFileDialog::AcceptOpen;
    QFileDialog::FileMode eFileMode = QFileDialog::AnyFile; ///< ExistingFile: it must exist
    QFileDialog::Options options;
    QString strDefaultSuffix; ///< added to a confirmed name that has no extension
    std::string strFileName;  ///< initial name or path, as path bytes
    /// In the toolkit's syntax, the first active when the chooser opens. With
    /// HideNameFilterDetails the user sees each filter without its last parentheses, which hold
    /// its patterns: "All files (*.*) (*)" shows "All files (*.*)" and matches every name.
    QStringList nameFilters;
    QString strTitle; ///< the chooser's caption (the desktop's own chooser shows none of its own)
    /// The suffix each filter adds instead of strDefaultSuffix once the user selects it; none:
    /// strDefaultSuffix stays whatever is selected.
    QStringList filterSuffixes;
    qsizetype nInitialFilter = 0; ///< the filter active when the chooser opens
};

/// A confirmed choice: the full path as path bytes, and the filter selected at the end.
struct ChooserResult
{
    std::string strPath;
    qsizetype nFilter = 0;
};

/// Which dialog a chooser is: the desktop's own where it has one, or the toolkit's widgets, which
/// behave alike everywhere and which tests can drive.
enum class FileChooserLook
{
    Native,
    Widgets,
};

/// The chooser's name buffer holds 260 characters with the terminator.
inline constexpr std::size_t kChooserNameChars = 259;

/// The part of a requested initial name that the chooser takes.
std::string ChooserInitialName(const std::string& strFileName);

/// Sets up a toolkit file dialog as the request asks; the dialog is not shown.
void ConfigureFileChooser(QFileDialog& dialog, const FileChooserRequest& request,
                          FileChooserLook eLook = FileChooserLook::Widgets);

/// Shows the chooser modally over pOwner; nothing when the user cancelled.
std::optional<ChooserResult> RunFileChooser(const FileChooserRequest& request, QWidget* pOwner,
                                            FileChooserLook eLook = FileChooserLook::Widgets);
