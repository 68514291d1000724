/*
 * Shows the toolkit's modal windows for CUserInteraction: an OK message box, a yes/no question,
 * and the file chooser in the look chosen at construction.
 */
#include "UserInteraction.h"

#include <QMessageBox>

void CQtUserInteraction::MessageBox(QWidget* pOwner, const QString& strText,
                                    const QString& strCaption, MessageIcon eIcon)
{
    QMessageBox box(pOwner);
    box.setWindowTitle(strCaption);
    box.setText(strText);
    box.setStandardButtons(QMessageBox::Ok);
    // Each of the three icon values maps to the toolkit's matching icon.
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
    // Blocks until the box closes; the result is not needed because OK is the only button.
    box.exec();
}

bool CQtUserInteraction::AskYesNo(QWidget* pOwner, const QString& strText,
                                  const QString& strCaption)
{
    QMessageBox box(pOwner);
    box.setWindowTitle(strCaption);
    box.setText(strText);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // Enter keeps the run's result, as the one OK of every other box does.
    box.setDefaultButton(QMessageBox::No);
    // Escape or the close box ends exec with a value other than Yes, so those count as No.
    return box.exec() == QMessageBox::Yes;
}

std::optional<ChooserResult> CQtUserInteraction::ChooseFile(QWidget* pOwner,
                                                            const FileChooserRequest& request)
{
    return RunFileChooser(request, pOwner, m_eChooserLook);
}
