#pragma once

#include "DialogTemplate.h"
#include "DialogUnits.h"
#include "UserInteraction.h"

#include <QDialog>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class CDataExchange;
class CDialogWindow;
class QComboBox;

/// A modal dialog made from a template. The object lives longer than its window: the window is
/// made by DoModal (or Create), and destroyed when the dialog ends.
class CTemplateDialog
{
public:
    CTemplateDialog(const DialogTemplate& dlgTemplate, CUserInteraction& userInteraction,
                    QString strAppName);
    virtual ~CTemplateDialog();
    CTemplateDialog(const CTemplateDialog&) = delete;
    CTemplateDialog& operator=(const CTemplateDialog&) = delete;

    /// Makes the window, runs it until the dialog is ended, destroys it; returns the end code:
    /// the value given to EndDialog, or -1 when the window could not be made or initialised.
    int DoModal();

    /// Makes the window and initialises it without showing it or running a loop (DoModal's first
    /// half; tests drive the window from here). False when the initialisation ended the dialog;
    /// the window is gone again then.
    bool Create();
    /// Centres the window on the primary screen's work area and shows it.
    void ShowWindow();
    /// Ends the dialog with the code. Outside DoModal the window is destroyed right after the
    /// current event.
    void EndDialog(int nResult);
    /// Runs OnDestroy while the controls still exist, then deletes the window. Messages that
    /// came up meanwhile are shown after it has gone.
    void DestroyWindow();

    /// The window, or null while there is none.
    QDialog* GetSafeHwnd() const;
    /// The control with the id, or null.
    QWidget* GetDlgItem(int nID) const;
    /// Runs the data exchange: true saves the controls into the members, false loads them.
    /// False when a step failed (the user has been told).
    bool UpdateData(bool bSaveAndValidate = true);

    void SetIcon(const QIcon& icon, bool bBigIcon);
    /// Whether files dropped on the window reach OnDropFiles.
    void DragAcceptFiles(bool bAccept = true);

    /// A message box over the window with one OK button, captioned with the application's name.
    int MessageBox(const QString& strText, MessageIcon eIcon = MessageIcon::None);
    /// The framework's message for a failed exchange: warning icon, the application's name as
    /// caption. While the window is destroyed it waits until the window has gone.
    int ValidationMessageBox(const QString& strText);

    const QString& GetAppName() const { return m_strAppName; }
    CUserInteraction& GetUserInteraction() const { return m_userInteraction; }
    const DialogTemplate& GetTemplate() const { return m_template; }
    /// The dialog font's units, valid while the window exists.
    DialogBaseUnits GetBaseUnits() const { return m_baseUnits; }
    /// The code the dialog last ended with; -1 before it ended.
    int GetEndCode() const { return m_nEndCode; }

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    /// Applies the template's initialisation data, then loads the controls; ends the dialog with
    /// -1 when either fails. True: the focus goes to the first tab stop.
    virtual bool OnInitDialog();
    /// Runs while the window is destroyed, with all controls still there.
    virtual void OnDestroy();
    /// A command from a button, Enter (IDOK) or Escape and the close box (IDCANCEL).
    virtual void OnCommand(int nID);
    virtual void OnOK();
    virtual void OnCancel();
    /// F1 anywhere in the window.
    virtual void OnHelp();
    /// Local files dropped on the window, once DragAcceptFiles is on.
    virtual void OnDropFiles(const QStringList& files);

private:
    friend class CDialogWindow;

    void CreateControls();
    /// Adds each record of the initialisation data to its control; false on the first failure.
    bool ExecuteDlgInit();
    void CenterWindow();
    void SetFocusToFirstTabStop();

    const DialogTemplate& m_template;
    CUserInteraction& m_userInteraction;
    QString m_strAppName;
    std::unique_ptr<CDialogWindow> m_pWnd;
    std::vector<std::pair<int, QPointer<QWidget>>> m_controls;
    DialogBaseUnits m_baseUnits;
    int m_nEndCode = -1;
    bool m_bEnded = false;
    bool m_bInModalLoop = false;
    bool m_bDestroying = false;
    std::vector<QString> m_deferredMessages;
    QObject m_queue; ///< context of the deferred window destruction; dies with the object
};

/// Adds a text to a combo box's list at the place that keeps it in order without regard to case;
/// returns its index.
int AddStringSorted(QComboBox& comboBox, const QString& strText);
