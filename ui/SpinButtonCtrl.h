#pragma once

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPointer>

/// Up and down arrows that step the integer held by a buddy field; they sit on the buddy's right
/// end and never take the focus. The Up and Down keys step too while the buddy has the focus.
class CUpDownControl : public QAbstractSpinBox
{
    Q_OBJECT

public:
    explicit CUpDownControl(QWidget* pParent);

    /// The field whose number the arrows step.
    void SetBuddy(QLineEdit* pBuddy);
    QLineEdit* GetBuddy() const { return m_pBuddy; }

    /// The lowest and the highest value the arrows reach; steps stop there.
    void SetRange32(int nLower, int nUpper);
    void GetRange32(int& nLower, int& nUpper) const;

    /// Steps from the number the buddy holds now and writes the result there in decimal.
    void stepBy(int nSteps) override;
    QValidator::State validate(QString& strInput, int& nPos) const override;

protected:
    StepEnabled stepEnabled() const override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    /// The buddy's number, or the last value written when the buddy holds none.
    int CurrentPosition() const;

    QPointer<QLineEdit> m_pBuddy;
    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nPos = 0;
};

/// The control object of an up-down; attached to the window's control by the data exchange.
/// Lets go on its own when the control is destroyed.
class CSpinButtonCtrl
{
public:
    /// Attaches to a control of the window.
    void Attach(CUpDownControl* pControl) { m_pControl = pControl; }
    CUpDownControl* GetSafeHwnd() const { return m_pControl; }

    /// Sets the arrows' range; does nothing while unattached.
    void SetRange32(int nLower, int nUpper);
    void GetRange32(int& nLower, int& nUpper) const;

private:
    QPointer<CUpDownControl> m_pControl;
};
