#pragma once

#include "FileDialog.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

/// End codes of dialogs and message boxes.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

/// The icon a message box shows.
enum class MessageIcon
{
    None,
    Information,
    Warning,
};

/// Everything the window asks of the user goes through here, so that tests can answer it
/// without a real modal window.
class CUserInteraction
{
public:
    virtual ~CUserInteraction() = default;

    /// Shows a modal message box with one OK button over pOwner (none: no owner); returns the
    /// button that closed it.
    virtual int MessageBox(QWidget* pOwner, const QString& strText, const QString& strCaption,
                           MessageIcon eIcon) = 0;

    /// Shows a modal file chooser over pOwner; gives the confirmed full path as path bytes, or
    /// nothing when the user cancelled.
    virtual std::optional<std::string> ChooseFile(QWidget* pOwner,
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

    int MessageBox(QWidget* pOwner, const QString& strText, const QString& strCaption,
                   MessageIcon eIcon) override;
    std::optional<std::string> ChooseFile(QWidget* pOwner,
                                          const FileChooserRequest& request) override;

private:
    FileChooserLook m_eChooserLook;
};

/// Records what would have been shown and answers at once; for tests.
class CRecordingUserInteraction : public CUserInteraction
{
public:
    struct MessageRecord
    {
        QPointer<QWidget> pOwner;
        bool bHadOwner = false; ///< an owner was given (it may be gone by now)
        QString strText;
        QString strCaption;
        MessageIcon eIcon = MessageIcon::None;
    };

    struct ChooserRecord
    {
        QPointer<QWidget> pOwner;
        bool bHadOwner = false;
        FileChooserRequest request;
    };

    int MessageBox(QWidget* pOwner, const QString& strText, const QString& strCaption,
                   MessageIcon eIcon) override;
    std::optional<std::string> ChooseFile(QWidget* pOwner,
                                          const FileChooserRequest& request) override;

    std::vector<MessageRecord> m_messages;
    /// Runs while a message "is up", e.g. to look at the window at that moment.
    std::function<void(const MessageRecord&)> m_fnOnMessage;

    std::vector<ChooserRecord> m_choosers;
    /// What the coming choosers answer, in turn; a chooser with no answer left is cancelled.
    std::deque<std::optional<std::string>> m_chooserAnswers;
    /// Runs while a chooser "is up".
    std::function<void(const ChooserRecord&)> m_fnOnChooser;
};
