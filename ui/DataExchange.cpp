/*
 * Runs each step of a dialog's data exchange between a control and a member, in the direction the
 * CDataExchange holds. Every step gets its control through PrepareCtrlOf, which returns null once
 * any step has failed, so after the first failure later steps leave controls and members as they
 * are. A failing step shows its message and calls Fail, which focuses the control prepared last.
 */
#include "DataExchange.h"

#include "PathBytes.h"
#include "SpinButtonCtrl.h"
#include "TemplateDialog.h"

#include <QComboBox>
#include <QLineEdit>

#include <limits>

namespace
{

constexpr qsizetype kIntegerFieldChars = 31;

bool IsBlankOrTab(QChar ch)
{
    return ch == QLatin1Char(' ') || ch == QLatin1Char('\t');
}

// The control of a step, or null when the exchange has failed already or fails here: a missing
// control or one of another kind is the program's fault, reported as such.
template <typename T> T* PrepareCtrlOf(CDataExchange* pDX, int nIDC)
{
    if (pDX->Failed())
        return nullptr;
    QWidget* pWidget = pDX->PrepareCtrl(nIDC);
    if (pWidget == nullptr)
        return nullptr;
    auto* pControl = qobject_cast<T*>(pWidget);
    // PrepareCtrl has already remembered this widget, so Fail points the user to the control of
    // the wrong kind; null is returned all the same.
    if (pControl == nullptr)
    {
        pDX->m_pDlgWnd->ValidationMessageBox(QStringLiteral("Internal application error."));
        pDX->Fail();
    }
    return pControl;
}

} // namespace

CDataExchange::CDataExchange(CTemplateDialog* pDlgWnd, bool bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd)
{
}

QWidget* CDataExchange::PrepareCtrl(int nIDC)
{
    m_pLastControl = m_pDlgWnd->GetDlgItem(nIDC);
    if (m_pLastControl == nullptr)
    {
        m_pDlgWnd->ValidationMessageBox(QStringLiteral("Internal application error."));
        Fail();
    }
    return m_pLastControl;
}

void CDataExchange::Fail()
{
    m_bFailed = true;
    // A missing control or a hidden one cannot take the focus; the exchange is still marked
    // failed.
    if (m_pLastControl == nullptr || !m_pLastControl->isVisibleTo(m_pDlgWnd->GetSafeHwnd()))
        return;
    m_pLastControl->setFocus(Qt::OtherFocusReason);
    if (auto* pEdit = qobject_cast<QLineEdit*>(m_pLastControl))
        pEdit->selectAll();
    else if (auto* pCombo = qobject_cast<QComboBox*>(m_pLastControl); pCombo && pCombo->lineEdit())
        pCombo->lineEdit()->selectAll();
}

std::optional<std::int32_t> ParseDialogInteger(QStringView strText)
{
    const QStringView text = strText.left(kIntegerFieldChars);
    qsizetype nPos = 0;
    while (nPos < text.size() && IsBlankOrTab(text[nPos]))
        ++nPos;
    const QChar chFirst = nPos < text.size() ? text[nPos] : QChar();

    bool bNegative = false;
    if (nPos < text.size() && (text[nPos] == QLatin1Char('-') || text[nPos] == QLatin1Char('+')))
        bNegative = text[nPos++] == QLatin1Char('-');
    // Accumulate the magnitude only up to just past the 32-bit limit, so any length is safe.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t nMagnitude = 0;
    while (nPos < text.size() && text[nPos] >= QLatin1Char('0') && text[nPos] <= QLatin1Char('9'))
    {
        nMagnitude = std::min(nMagnitude * 10 + (text[nPos].unicode() - u'0'), kLimit);
        ++nPos;
    }
    // Clamping the magnitude at 2147483648 lets "-99999999999" give the 32-bit minimum, while the
    // positive side is cut one lower to 2147483647.
    const std::int64_t nValue = bNegative ? -nMagnitude : std::min(nMagnitude, kLimit - 1);

    // Catches text with no digits: "abc", "" and "-" all give 0 with a first character other than
    // "0", so they fail; "-0" fails too, while "0" and " 0" pass.
    if (nValue == 0 && chFirst != QLatin1Char('0'))
        return std::nullopt;
    while (nPos < text.size() && IsBlankOrTab(text[nPos]))
        ++nPos;
    if (nPos != text.size())
        return std::nullopt;
    return static_cast<std::int32_t>(nValue);
}

void DDX_Control(CDataExchange* pDX, int nIDC, CSpinButtonCtrl& rControl)
{
    // A control object that is already attached has a window, so a second exchange does not attach
    // it again.
    if (rControl.GetSafeHwnd() != nullptr)
        return;
    if (auto* pUpDown = PrepareCtrlOf<CUpDownControl>(pDX, nIDC))
        rControl.Attach(pUpDown);
}

void DDX_Text(CDataExchange* pDX, int nIDC, std::int32_t& value)
{
    auto* pEdit = PrepareCtrlOf<QLineEdit>(pDX, nIDC);
    if (pEdit == nullptr)
        return;
    if (!pDX->m_bSaveAndValidate)
    {
        pEdit->setText(QString::number(value));
        return;
    }
    // On failure the member keeps its old value: "12x" leaves it unchanged and puts the focus in
    // the field.
    if (const auto nValue = ParseDialogInteger(pEdit->text()))
    {
        value = *nValue;
        return;
    }
    pDX->m_pDlgWnd->ValidationMessageBox(QStringLiteral("Please enter an integer."));
    pDX->Fail();
}

void DDX_Text(CDataExchange* pDX, int nIDC, std::string& value)
{
    auto* pEdit = PrepareCtrlOf<QLineEdit>(pDX, nIDC);
    if (pEdit == nullptr)
        return;
    if (pDX->m_bSaveAndValidate)
        value = PathBytesFromString(pEdit->text());
    else
        pEdit->setText(StringFromPathBytes(value));
}

void DDX_CBString(CDataExchange* pDX, int nIDC, std::string& value)
{
    auto* pCombo = PrepareCtrlOf<QComboBox>(pDX, nIDC);
    if (pCombo == nullptr)
        return;
    if (pDX->m_bSaveAndValidate)
    {
        value = PathBytesFromString(pCombo->currentText());
        return;
    }
    const QString strValue = StringFromPathBytes(value);
    // An empty value skips the search and empties the edit text. Otherwise, with entries "23.976",
    // "24" and "25", a value of "2" selects "23.976", and setEditText replaces the typed prefix
    // with the entry's full text.
    for (int i = 0; !strValue.isEmpty() && i < pCombo->count(); ++i)
    {
        if (pCombo->itemText(i).startsWith(strValue, Qt::CaseInsensitive))
        {
            pCombo->setCurrentIndex(i);
            pCombo->setEditText(pCombo->itemText(i));
            return;
        }
    }
    pCombo->setEditText(strValue);
}
