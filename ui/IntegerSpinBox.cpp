#include "IntegerSpinBox.h"

#include "DialogInteger.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

CIntegerSpinBox::CIntegerSpinBox(QWidget* pParent) : QAbstractSpinBox(pParent)
{
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // A tab stop like the other fields: the wheel alone does not take the focus.
    setFocusPolicy(Qt::StrongFocus);
    connect(lineEdit(), &QLineEdit::textChanged, this, &CIntegerSpinBox::OnTextChanged);
}

void CIntegerSpinBox::OnTextChanged()
{
    // The arrows' enabled look follows the number as it is typed.
    update();
    const int nValue = CurrentValue();
    if (nValue == m_nAnnounced)
        return;
    m_nAnnounced = nValue;
    // A screen reader hears the new number, as from Qt's own spin boxes.
    QAccessibleValueChangeEvent event(this, nValue);
    QAccessible::updateAccessibility(&event);
    emit ValueChanged(nValue);
}

void CIntegerSpinBox::SetRange(int nMinimum, int nMaximum)
{
    m_nMinimum = std::min(nMinimum, nMaximum);
    m_nMaximum = std::max(nMinimum, nMaximum);
    update();
}

void CIntegerSpinBox::SetText(const QString& strText)
{
    lineEdit()->setText(strText);
}

int CIntegerSpinBox::CurrentValue() const
{
    return ParseDialogInteger(text().toStdU16String()).value_or(m_nLast);
}

void CIntegerSpinBox::SetValue(int nValue)
{
    SetText(QString::number(nValue));
}

void CIntegerSpinBox::stepBy(int nSteps)
{
    // A typed number beyond the range steps back into it.
    const long long nNext =
        std::clamp(static_cast<long long>(CurrentValue()) + nSteps,
                   static_cast<long long>(m_nMinimum), static_cast<long long>(m_nMaximum));
    m_nLast = static_cast<int>(nNext);
    SetValue(m_nLast);
}

QValidator::State CIntegerSpinBox::validate(QString& /*strInput*/, int& /*nPos*/) const
{
    return QValidator::Acceptable;
}

QAbstractSpinBox::StepEnabled CIntegerSpinBox::stepEnabled() const
{
    const int nValue = CurrentValue();
    StepEnabled enabled = StepNone;
    if (nValue < m_nMaximum)
        enabled |= StepUpEnabled;
    if (nValue > m_nMinimum)
        enabled |= StepDownEnabled;
    return enabled;
}

void CIntegerSpinBox::keyPressEvent(QKeyEvent* pEvent)
{
    // Page Up and Page Down would step by ten: the field steps by one only.
    if (pEvent->key() == Qt::Key_PageUp || pEvent->key() == Qt::Key_PageDown)
    {
        pEvent->ignore();
        return;
    }
    QAbstractSpinBox::keyPressEvent(pEvent);
}
