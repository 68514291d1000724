#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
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
};

/// The toolkit's own modal windows.
class CQtUserInteraction : public CUserInteraction
{
public:
    int MessageBox(QWidget* pOwner, const QString& strText, const QString& strCaption,
                   MessageIcon eIcon) override;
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

    int MessageBox(QWidget* pOwner, const QString& strText, const QString& strCaption,
                   MessageIcon eIcon) override;

    std::vector<MessageRecord> m_messages;
    /// Runs while a message "is up", e.g. to look at the window at that moment.
    std::function<void(const MessageRecord&)> m_fnOnMessage;
};
