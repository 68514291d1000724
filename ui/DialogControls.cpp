#include "DialogControls.h"

#include <QAbstractSpinBox>
#include <QCollator>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>

CMnemonicLabel::CMnemonicLabel(const QString& strText, QWidget* pParent) : QLabel(strText, pParent)
{
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

bool CMnemonicLabel::event(QEvent* pEvent)
{
    // The focus does not move then, so the field's own select-on-focus does not run.
    const bool bHandled = QLabel::event(pEvent);
    if (pEvent->type() == QEvent::Shortcut && buddy() != nullptr && buddy()->hasFocus())
        SelectAllText(buddy());
    return bHandled;
}

QPushButton* NewPushButton(const QString& strText, bool bDefault, QWidget* pParent)
{
    auto* pButton = new QPushButton(strText, pParent);
    pButton->setAutoDefault(true);
    pButton->setDefault(bDefault);
    return pButton;
}

QComboBox* NewDropDownBox(QWidget* pParent)
{
    auto* pCombo = new QComboBox(pParent);
    // Editable at once, before the controls after it are made: a line edit added later would
    // come after them in the focus chain.
    pCombo->setEditable(true);
    pCombo->setInsertPolicy(QComboBox::NoInsert);
    pCombo->setCompleter(nullptr);           // it would swallow the first Enter
    pCombo->setFocusPolicy(Qt::StrongFocus); // a tab stop; the wheel alone takes no focus
    return pCombo;
}

void PlaceControl(QWidget& control, const DialogRect& rc, DialogBaseUnits units)
{
    QRect rcPixels = MapDialogRect(rc, units);
    if (qobject_cast<QComboBox*>(&control) != nullptr)
        rcPixels.setHeight(control.sizeHint().height());
    control.setGeometry(rcPixels);
}

void SelectAllText(QWidget* pControl)
{
    if (auto* pEdit = qobject_cast<QLineEdit*>(pControl))
        pEdit->selectAll();
    else if (auto* pSpin = qobject_cast<QAbstractSpinBox*>(pControl))
        pSpin->selectAll();
    else if (auto* pCombo = qobject_cast<QComboBox*>(pControl); pCombo && pCombo->lineEdit())
        pCombo->lineEdit()->selectAll();
}

int AddStringSorted(QComboBox& comboBox, const QString& strText)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    int nIndex = 0;
    while (nIndex < comboBox.count() && collator.compare(comboBox.itemText(nIndex), strText) <= 0)
        ++nIndex;
    comboBox.insertItem(nIndex, strText);
    return nIndex;
}
