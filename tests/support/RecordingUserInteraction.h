#pragma once

#include "UserInteraction.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

/// Records what the window would have shown and answers at once.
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

    void MessageBox(QWidget* pOwner, const QString& strText, const QString& strCaption,
                    MessageIcon eIcon) override;
    bool AskYesNo(QWidget* pOwner, const QString& strText, const QString& strCaption) override;
    std::optional<ChooserResult> ChooseFile(QWidget* pOwner,
                                            const FileChooserRequest& request) override;

    std::vector<MessageRecord> m_messages;
    /// Runs while a message "is up", e.g. to look at the window at that moment.
    std::function<void(const MessageRecord&)> m_fnOnMessage;

    /// Questions are recorded with the messages, with no icon; each answers the next of these,
    /// No when none is left.
    std::deque<bool> m_questionAnswers;

    std::vector<ChooserRecord> m_choosers;
    /// What the coming choosers answer, in turn; a chooser with no answer left is cancelled.
    std::deque<std::optional<std::string>> m_chooserAnswers;
    /// The filter each confirmed chooser ends on, in turn; the first when none is left.
    std::deque<qsizetype> m_chooserFilters;
    /// Runs while a chooser "is up".
    std::function<void(const ChooserRecord&)> m_fnOnChooser;
};
