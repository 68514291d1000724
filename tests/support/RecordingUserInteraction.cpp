#include "RecordingUserInteraction.h"

#include <utility>

void CRecordingUserInteraction::MessageBox(QWidget* pOwner, const QString& strText,
                                           const QString& strCaption, MessageIcon eIcon)
{
    m_messages.push_back({pOwner, pOwner != nullptr, strText, strCaption, eIcon});
    if (m_fnOnMessage)
        m_fnOnMessage(m_messages.back());
}

std::optional<std::string> CRecordingUserInteraction::ChooseFile(QWidget* pOwner,
                                                                 const FileChooserRequest& request)
{
    m_choosers.push_back({pOwner, pOwner != nullptr, request});
    if (m_fnOnChooser)
        m_fnOnChooser(m_choosers.back());
    if (m_chooserAnswers.empty())
        return std::nullopt;
    std::optional<std::string> answer = std::move(m_chooserAnswers.front());
    m_chooserAnswers.pop_front();
    return answer;
}
