/*
 * Records each message, question and file chooser with its owner, runs the matching hook while it
 * is up, and answers from the queues front first.
 */
#include "RecordingUserInteraction.h"

#include <utility>

void CRecordingUserInteraction::MessageBox(QWidget* pOwner, const QString& strText,
                                           const QString& strCaption, MessageIcon eIcon)
{
    // bHadOwner is kept apart because the QPointer goes null once the owner widget is destroyed.
    m_messages.push_back({pOwner, pOwner != nullptr, strText, strCaption, eIcon});
    if (m_fnOnMessage)
        m_fnOnMessage(m_messages.back());
}

bool CRecordingUserInteraction::AskYesNo(QWidget* pOwner, const QString& strText,
                                         const QString& strCaption)
{
    MessageBox(pOwner, strText, strCaption, MessageIcon::None);
    if (m_questionAnswers.empty())
        return false;
    const bool bYes = m_questionAnswers.front();
    m_questionAnswers.pop_front();
    return bYes;
}

std::optional<ChooserResult>
CRecordingUserInteraction::ChooseFile(QWidget* pOwner, const FileChooserRequest& request)
{
    m_choosers.push_back({pOwner, pOwner != nullptr, request});
    if (m_fnOnChooser)
        m_fnOnChooser(m_choosers.back());
    if (m_chooserAnswers.empty())
        return std::nullopt;
    // A queued empty answer cancels and takes no filter from its queue.
    std::optional<std::string> answer = std::move(m_chooserAnswers.front());
    m_chooserAnswers.pop_front();
    if (!answer)
        return std::nullopt;
    // Filter 0 when none is queued.
    qsizetype nFilter = 0;
    if (!m_chooserFilters.empty())
    {
        nFilter = m_chooserFilters.front();
        m_chooserFilters.pop_front();
    }
    return ChooserResult{*std::move(answer), nFilter};
}
