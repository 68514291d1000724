#include "UserInteraction.h"

#include <QMessageBox>

int CQtUserInteraction::MessageBox(QWidget* pOwner, const QString& strText,
                                   const QString& strCaption, MessageIcon eIcon)
{
    QMessageBox box(pOwner);
    box.setWindowTitle(strCaption);
    box.setText(strText);
    box.setStandardButtons(QMessageBox::Ok);
    switch (eIcon)
    {
    case MessageIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MessageIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    }
    box.exec();
    return IDOK;
}

int CRecordingUserInteraction::MessageBox(QWidget* pOwner, const QString& strText,
                                          const QString& strCaption, MessageIcon eIcon)
{
    m_messages.push_back({pOwner, pOwner != nullptr, strText, strCaption, eIcon});
    if (m_fnOnMessage)
        m_fnOnMessage(m_messages.back());
    return IDOK;
}

std::optional<std::string> CQtUserInteraction::ChooseFile(QWidget* pOwner,
                                                          const FileChooserRequest& request)
{
    return RunFileChooser(request, pOwner, m_eChooserLook);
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
