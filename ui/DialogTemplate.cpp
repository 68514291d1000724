#include "DialogTemplate.h"

#include "IntegerSpinBox.h"

#include <QCollator>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{

// A label whose mnemonic also selects the text of its field when that field has the focus
// already: the focus does not move then, so the field's own select-on-focus does not run.
class CMnemonicLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    bool event(QEvent* pEvent) override
    {
        const bool bHandled = QLabel::event(pEvent);
        if (pEvent->type() == QEvent::Shortcut && buddy() != nullptr && buddy()->hasFocus())
            SelectAllText(buddy());
        return bHandled;
    }
};

QWidget* CreateControl(QWidget& parent, const ControlTemplate& control, bool bWithUpDown)
{
    const QString strText = QString::fromLatin1(control.pszText);
    switch (control.eKind)
    {
    case ControlKind::Label:
    {
        auto* pLabel = new CMnemonicLabel(strText, &parent);
        pLabel->setWordWrap(true);
        pLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return pLabel;
    }
    case ControlKind::Field:
        if (bWithUpDown)
            return new CIntegerSpinBox(&parent);
        return new QLineEdit(strText, &parent);
    case ControlKind::UpDown:
        return nullptr;
    case ControlKind::Button:
    case ControlKind::DefaultButton:
    {
        auto* pButton = new QPushButton(strText, &parent);
        pButton->setAutoDefault(true);
        pButton->setDefault(control.eKind == ControlKind::DefaultButton);
        return pButton;
    }
    case ControlKind::Combo:
    {
        auto* pCombo = new QComboBox(&parent);
        // Editable at once, before anything else: a line edit added later would come after
        // the buttons in the focus chain.
        pCombo->setEditable(true);
        pCombo->setInsertPolicy(QComboBox::NoInsert);
        pCombo->setCompleter(nullptr); // it would swallow the first Enter
        return pCombo;
    }
    }
    return nullptr;
}

} // namespace

std::vector<QWidget*> CreateControls(QWidget& parent, std::span<const ControlTemplate> controls,
                                     DialogBaseUnits units)
{
    std::vector<QWidget*> widgets;
    std::vector<QWidget*> tabStops;
    std::vector<std::pair<QLabel*, std::size_t>> mnemonicLabels; // label, tab stops before it
    for (std::size_t i = 0; i < controls.size(); ++i)
    {
        const ControlTemplate& control = controls[i];
        const bool bWithUpDown =
            i + 1 < controls.size() && controls[i + 1].eKind == ControlKind::UpDown;
        QWidget* pWidget = CreateControl(parent, control, bWithUpDown);
        widgets.push_back(pWidget);
        if (pWidget == nullptr)
            continue;
        QRect rc = MapDialogRect(control.x, control.y, control.cx, control.cy, units);
        // The template's height of a combo box covers the open list; the field's own follows
        // the font.
        if (control.eKind == ControlKind::Combo)
            rc.setHeight(pWidget->sizeHint().height());
        pWidget->setGeometry(rc);
        const bool bTabStop = IsTabStop(control.eKind);
        pWidget->setFocusPolicy(bTabStop ? Qt::StrongFocus : Qt::NoFocus);
        if (bTabStop)
            tabStops.push_back(pWidget);
        auto* pLabel = qobject_cast<QLabel*>(pWidget);
        if (pLabel != nullptr && pLabel->text().contains(QLatin1Char('&')))
            mnemonicLabels.emplace_back(pLabel, tabStops.size());
    }

    for (std::size_t i = 1; i < tabStops.size(); ++i)
        QWidget::setTabOrder(tabStops[i - 1], tabStops[i]);
    // A label's mnemonic moves the focus to the first tab stop after it.
    for (const auto& [pLabel, nTabStopsBefore] : mnemonicLabels)
    {
        if (nTabStopsBefore < tabStops.size())
            pLabel->setBuddy(tabStops[nTabStopsBefore]);
    }
    return widgets;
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
