/*
 * Implements arrows that step the integer held in a buddy line edit, plus a thin handle that
 * forwards range calls to them. Each step reads the buddy's current number, clamps it into the
 * range and writes it back, so typing and stepping share one value. The arrows' enabled state
 * comes from that same number on every repaint. The Up and Down keys in the buddy reach stepBy
 * through an event filter.
 */
#include "SpinButtonCtrl.h"

#include "DataExchange.h"

#include <QKeyEvent>

#include <algorithm>
#include <cstdint>

CUpDownControl::CUpDownControl(QWidget* pParent) : QAbstractSpinBox(pParent)
{
    setFocusPolicy(Qt::NoFocus);
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setFrame(false);
    // Only the arrows show: the number lives in the buddy.
    lineEdit()->setFocusPolicy(Qt::NoFocus);
    lineEdit()->hide();
}

void CUpDownControl::SetBuddy(QLineEdit* pBuddy)
{
    // The old buddy's filter comes off first, so its keys stop stepping this control.
    if (m_pBuddy)
        m_pBuddy->removeEventFilter(this);
    m_pBuddy = pBuddy;
    if (!m_pBuddy)
        return;
    m_pBuddy->installEventFilter(this);
    // The arrows' enabled look follows the number typed in the buddy.
    connect(m_pBuddy, &QLineEdit::textChanged, this, [this] { update(); });
}

void CUpDownControl::SetRange32(int nLower, int nUpper)
{
    m_nLower = nLower;
    m_nUpper = nUpper;
    update();
}

void CUpDownControl::GetRange32(int& nLower, int& nUpper) const
{
    nLower = m_nLower;
    nUpper = m_nUpper;
}

int CUpDownControl::CurrentPosition() const
{
    if (m_pBuddy)
    {
        if (const auto nValue = ParseDialogInteger(m_pBuddy->text()))
            return *nValue;
    }
    return m_nPos;
}

void CUpDownControl::stepBy(int nSteps)
{
    // The bounds are ordered here, so a range given high to low still works, and 64-bit sums keep
    // a step such as INT_MAX + 1 from overflowing before the clamp.
    const std::int64_t nLow = std::min(m_nLower, m_nUpper);
    const std::int64_t nHigh = std::max(m_nLower, m_nUpper);
    const std::int64_t nNext = std::clamp(std::int64_t{CurrentPosition()} + nSteps, nLow, nHigh);
    m_nPos = static_cast<int>(nNext);
    if (m_pBuddy)
        m_pBuddy->setText(QString::number(m_nPos));
    update();
}

QValidator::State CUpDownControl::validate(QString& /*strInput*/, int& /*nPos*/) const
{
    return QValidator::Acceptable;
}

QAbstractSpinBox::StepEnabled CUpDownControl::stepEnabled() const
{
    const int nPos = CurrentPosition();
    StepEnabled enabled = StepNone;
    // With a range of 0 to 100 and the buddy at 100, only Down is enabled; a reversed range of 100
    // to 0 gives the same.
    if (nPos < std::max(m_nLower, m_nUpper))
        enabled |= StepUpEnabled;
    if (nPos > std::min(m_nLower, m_nUpper))
        enabled |= StepDownEnabled;
    return enabled;
}

bool CUpDownControl::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // The type first: the buddy also sends events while it is being destroyed.
    if (pEvent->type() == QEvent::KeyPress && pWatched == m_pBuddy)
    {
        const auto* pKey = static_cast<QKeyEvent*>(pEvent);
        const bool bUp = pKey->key() == Qt::Key_Up;
        if ((bUp || pKey->key() == Qt::Key_Down) && isEnabled())
        {
            if (stepEnabled() & (bUp ? StepUpEnabled : StepDownEnabled))
                stepBy(bUp ? 1 : -1);
            // Up and Down are consumed even at a range end, so the buddy never acts on them.
            return true;
        }
    }
    return QAbstractSpinBox::eventFilter(pWatched, pEvent);
}

void CSpinButtonCtrl::SetRange32(int nLower, int nUpper)
{
    if (m_pControl)
        m_pControl->SetRange32(nLower, nUpper);
}

void CSpinButtonCtrl::GetRange32(int& nLower, int& nUpper) const
{
    // While unattached, both outputs read 0 rather than keeping the caller's values.
    nLower = nUpper = 0;
    if (m_pControl)
        m_pControl->GetRange32(nLower, nUpper);
}
