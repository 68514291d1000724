#pragma once

#include "DialogUnits.h"

#include <QLabel>
#include <QString>

class QComboBox;
class QPushButton;
class QWidget;

/// A label that wraps its text at word boundaries within its width. Its mnemonic moves the focus
/// to its buddy and, when the buddy has the focus already, selects the buddy's whole text again,
/// as reaching a field by Tab does.
class CMnemonicLabel : public QLabel
{
    Q_OBJECT

public:
    CMnemonicLabel(const QString& strText, QWidget* pParent);

protected:
    bool event(QEvent* pEvent) override;
};

/// A push button that Enter presses while it has the focus; bDefault: also while a field has it.
QPushButton* NewPushButton(const QString& strText, bool bDefault, QWidget* pParent);

/// An editable drop-down box whose typed text is never added to its list.
QComboBox* NewDropDownBox(QWidget* pParent);

/// Puts a control at its rectangle in dialog units. A combo box's rectangle covers its open
/// list as well: the closed box keeps the height its font gives it.
void PlaceControl(QWidget& control, const DialogRect& rc, DialogBaseUnits units);

/// Selects the whole text of a field, a spin field or an editable combo box.
void SelectAllText(QWidget* pControl);

/// Adds a text to a combo box's list at the place that keeps it in order without regard to case;
/// returns its index.
int AddStringSorted(QComboBox& comboBox, const QString& strText);
