#pragma once

#include "ConverterView.h"
#include "FileChooser.h"

#include <QString>

#include <optional>
#include <string>

class QWidget;

/// Everything the window asks of the user goes through here, so that tests can answer it
/// without a real modal window.
class CUserInteraction
{
public:
    CUserInteraction() = default;
    virtual ~CUserInteraction() = default;
    CUserInteraction(const CUserInteraction&) = delete;
    CUserInteraction& operator=(const CUserInteraction&) = delete;

    /// Shows a modal message box with one OK button over pOwner (none: no owner).
    virtual void MessageBox(QWidget* pOwner, const QString& strText, const QString& strCaption,
                            MessageIcon eIcon) = 0;

    /// Shows a modal box over pOwner with Yes and No; true for Yes, false for No or a box closed
    /// any other way.
    virtual bool AskYesNo(QWidget* pOwner, const QString& strText, const QString& strCaption) = 0;

    /// Shows a modal file chooser over pOwner; nothing when the user cancelled.
    virtual std::optional<ChooserResult> ChooseFile(QWidget* pOwner,
                                                    const FileChooserRequest& request) = 0;
};

/// The toolkit's own modal windows.
class CQtUserInteraction : public CUserInteraction
{
public:
    /// eChooserLook: the desktop's own file chooser for the program, the toolkit's for tests.
    explicit CQtUserInteraction(FileChooserLook eChooserLook = FileChooserLook::Widgets)
        : m_eChooserLook(eChooserLook)
    {
    }

    void MessageBox(QWidget* pOwner, const QString& strText, const QString& strCaption,
                    MessageIcon eIcon) override;
    bool AskYesNo(QWidget* pOwner, const QString& strText, const QString& strCaption) override;
    std::optional<ChooserResult> ChooseFile(QWidget* pOwner,
                                            const FileChooserRequest& request) override;

private:
    FileChooserLook m_eChooserLook;
};
