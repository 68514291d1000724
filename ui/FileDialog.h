#pragma once

#include <QStringList>

#include <cstddef>
#include <optional>
#include <string>

class QFileDialog;
class QWidget;

/// Options of a file chooser, combined with |.
enum FileChooserOption : unsigned
{
    kChooserOverwritePrompt = 0x0002, ///< choosing an existing file asks before replacing it
    kChooserHideReadOnly = 0x0004,    ///< no read-only check box (the toolkit never shows one)
    kChooserFileMustExist = 0x1000,   ///< only an existing file can be confirmed
};

/// Whether the chooser opens a file or names one to write.
enum class FileChooserMode
{
    Open,
    Save,
};

/// Everything that decides how a file chooser behaves.
struct FileChooserRequest
{
    FileChooserMode eMode = FileChooserMode::Open;
    std::string strDefExt;   ///< added to a confirmed name that has no extension
    std::string strFileName; ///< initial name or path, as path bytes
    unsigned nFlags = 0;     ///< FileChooserOption values
    std::string strFilter;   ///< "Description|pattern|Description|pattern||"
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

/// The toolkit's name filters for a "Description|pattern|...||" string, first pair first.
QStringList ChooserNameFilters(const std::string& strFilter);

/// The part of a requested initial name that the chooser takes.
std::string ChooserInitialName(const std::string& strFileName);

/// Sets up a toolkit file dialog as the request asks; the dialog is not shown.
void ConfigureFileChooser(QFileDialog& dialog, const FileChooserRequest& request,
                          FileChooserLook eLook = FileChooserLook::Widgets);

/// Shows the chooser modally over pOwner; gives the confirmed full path as path bytes, or nothing
/// when the user cancelled.
std::optional<std::string> RunFileChooser(const FileChooserRequest& request, QWidget* pOwner,
                                          FileChooserLook eLook = FileChooserLook::Widgets);
