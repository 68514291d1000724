// What the converter form asks of a window that shows it. Nothing here knows a toolkit: each
// window (one per toolkit) implements it with its own controls and modal boxes.
#pragma once

#include "FileTypes.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

/// The four fields of the window, in the order the form reads them back.
enum class FormField
{
    Offset,
    Source,
    Stretch,
    FrameRate,
};

/// The icon a message box shows.
enum class MessageIcon
{
    None,
    Information,
    Warning,
};

/// What a file chooser is for: the SubRip file to open, or the MicroDVD file to write.
enum class FileChoice
{
    Source,
    Output,
};

/// What a file chooser confirmed: the full path as the system's bytes, and the index of the
/// type selected in its list when it closed.
struct ChosenFile
{
    std::string strPath;
    std::size_t nType = 0;
};

class CConverterView
{
public:
    CConverterView() = default;
    virtual ~CConverterView() = default;
    CConverterView(const CConverterView&) = delete;
    CConverterView& operator=(const CConverterView&) = delete;

    /// The text of the source or frame-rate field, as the system's bytes (the bytes of a path).
    virtual std::string FieldText(FormField eField) = 0;
    /// The text of the offset or stretch field as the UTF-16 characters typed, which the integer
    /// rule counts.
    virtual std::u16string NumberFieldText(FormField eField) = 0;
    /// Shows the text (the system's bytes) in a field; the frame-rate box selects its preset
    /// when the text is one.
    virtual void SetFieldText(FormField eField, const std::string& strText) = 0;
    /// Gives the field the focus with its whole text selected.
    virtual void FocusField(FormField eField) = 0;

    /// Shows a modal message box (text in the system's bytes) with one OK button, over the
    /// window, or with no owner once the window has gone.
    virtual void ShowMessage(const std::string& strText, MessageIcon eIcon, bool bOverWindow) = 0;
    /// Asks a question in a modal box over the window with Yes and No (text in the system's
    /// bytes); true for Yes. A box closed any other way answers No.
    virtual bool AskYesNo(const std::string& strText) = 0;
    /// Shows a modal file chooser over the window, starting from strInitialName, offering the
    /// types with nInitialType selected, each adding its suffix to a name without one; nothing
    /// when the user cancelled.
    virtual std::optional<ChosenFile> ChooseFile(FileChoice eChoice,
                                                 const std::string& strInitialName,
                                                 const std::vector<FileType>& types,
                                                 std::size_t nInitialType) = 0;
    /// Cancels every chooser and message box standing over the window.
    virtual void DismissModalWindows() = 0;
    /// Takes the window away; anything it still has running for the form stops.
    virtual void EndDialog() = 0;
};
