#pragma once

#include <QAbstractSpinBox>

/// A field for a whole number with the style's own up and down arrows at its right end. Any
/// text can be typed: the window reads it back by its own integer rule. The arrows, the Up and
/// Down keys and the wheel step by 1 from the number the field holds and stop at the range's
/// ends, where the arrow that cannot step is drawn disabled. Screen readers get the number and
/// the range through the properties below, which Qt's accessible spin box reads by name.
class CIntegerSpinBox : public QAbstractSpinBox
{
    Q_OBJECT
    Q_PROPERTY(int value READ CurrentValue WRITE SetValue NOTIFY ValueChanged)
    Q_PROPERTY(int minimum READ Minimum)
    Q_PROPERTY(int maximum READ Maximum)

public:
    explicit CIntegerSpinBox(QWidget* pParent = nullptr);

    using QAbstractSpinBox::lineEdit;

    /// The lowest and the highest value the arrows reach.
    void SetRange(int nMinimum, int nMaximum);

    /// Replaces the field's text, as typing it would.
    void SetText(const QString& strText);

    /// The field's number, or the last value stepped to when the field holds none.
    int CurrentValue() const;
    /// Writes the number as the field's text.
    void SetValue(int nValue);
    int Minimum() const { return m_nMinimum; }
    int Maximum() const { return m_nMaximum; }

    void stepBy(int nSteps) override;
    QValidator::State validate(QString& strInput, int& nPos) const override;

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* pEvent) override;

signals:
    /// The number changed, by typing or stepping; a text that is no number changes none.
    void ValueChanged(int nValue);

private:
    void OnTextChanged();

    int m_nMinimum = 0;
    int m_nMaximum = 99;
    int m_nLast = 0;
    int m_nAnnounced = 0; ///< the value last told to ValueChanged's listeners
};
