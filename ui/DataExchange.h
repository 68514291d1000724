#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <string>

class CTemplateDialog;
class CSpinButtonCtrl;
class QWidget;

/// One run of a dialog's data exchange: its direction, and whether a step has failed. After a
/// failure every later step does nothing.
class CDataExchange
{
public:
    CDataExchange(CTemplateDialog* pDlgWnd, bool bSaveAndValidate);

    /// The control with the id, remembered as the one a failure points the user to; null (and
    /// the exchange failed) when the window has no such control.
    QWidget* PrepareCtrl(int nIDC);
    /// Marks the exchange failed and puts the focus into the last prepared control, its text
    /// selected.
    void Fail();
    bool Failed() const { return m_bFailed; }

    bool m_bSaveAndValidate; ///< true: controls to members; false: members to controls
    CTemplateDialog* m_pDlgWnd;

private:
    QWidget* m_pLastControl = nullptr;
    bool m_bFailed = false;
};

/// The integer in a field's text, or nothing when the text does not hold one. Reads the first 31
/// characters: blanks and tabs, an optional sign and digits, blanks and tabs. Values beyond 32
/// bits become the nearer limit; a value of 0 whose first character is not "0" fails.
std::optional<std::int32_t> ParseDialogInteger(QStringView strText);

/// Attaches the control object to the window's up-down the first time; later calls do nothing.
void DDX_Control(CDataExchange* pDX, int nIDC, CSpinButtonCtrl& rControl);
/// An integer field: decimal text on load; on save the integer rules, with a message on failure.
void DDX_Text(CDataExchange* pDX, int nIDC, std::int32_t& value);
/// A text field holding bytes in the system's 8-bit form: the whole text both ways.
void DDX_Text(CDataExchange* pDX, int nIDC, std::string& value);
/// An editable combo box: on load, selects the first entry that begins with the value (case
/// ignored), else shows the value unchanged; on save, the text of its edit part.
void DDX_CBString(CDataExchange* pDX, int nIDC, std::string& value);
