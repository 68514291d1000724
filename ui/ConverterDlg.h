#pragma once

#include "ConverterForm.h"
#include "ConverterView.h"
#include "DialogUnits.h"
#include "DroppedFileReader.h"
#include "FrameExtentsWatch.h"
#include "UserInteraction.h"

#include <QDialog>
#include <QIcon>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <string>

class CIntegerSpinBox;
class QComboBox;
class QDropEvent;
class QLineEdit;
class QPushButton;

/// The converter window: the five settings' fields, Browse, Save and Exit, shown for a
/// CConverterForm, which holds the values and decides what every command does.
class CConverterDlg : public QDialog, private CConverterView
{
    Q_OBJECT

public:
    /// The settings are loaded from settingsStore now and saved to it once the window closes;
    /// strAppName captions every message box.
    CConverterDlg(CUserInteraction& userInteraction, CFormSettingsStore& settingsStore,
                  QString strAppName, QWidget* pParent = nullptr);

    CConverterForm& Form() { return m_form; }
    const CConverterForm& Form() const { return m_form; }
    const QString& AppName() const { return m_strAppName; }

    /// For tests: the program that reads a dropped video's rate instead of the installed helper,
    /// and the time it has to answer.
    void SetVideoRateHelper(std::string strProgram, std::chrono::milliseconds timeAllowed);
    /// True while a dropped video is being read.
    bool ReadingDrop() const { return m_dropReader.Reading(); }

public slots:
    /// Every way of closing ends here (Exit, Escape, the close box, a termination signal).
    void done(int nResult) override;
    /// Closes the window for a request from outside (a termination signal): a chooser or message
    /// box standing over it is cancelled first, a run in progress is abandoned, and the fields
    /// are read back and the settings written as Exit does, but no message box is shown.
    void CloseFromOutside();

protected:
    /// Local files dropped anywhere on the window: sorted in the background, a drop still being
    /// read given up.
    void OnDropFiles(const QStringList& files);
    /// What a drop changes, as soon as it is known.
    void OnDropChanges(const DroppedFileChanges& changes);

    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dragMoveEvent(QDragMoveEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;

private:
    /// Makes the controls in their z-order, which is also the Tab order, each at its place in
    /// dialog units and with its IDC_ name as its object name.
    void CreateControls(DialogBaseUnits units);
    /// Puts a frame-rate text in its box, selecting the preset when it is one.
    void SetFrameRateText(const QString& strText);
    /// The control that shows a field.
    QWidget* FieldControl(FormField eField) const;

    // What the form asks of the window.
    std::string FieldText(FormField eField) override;
    std::u16string NumberFieldText(FormField eField) override;
    void SetFieldText(FormField eField, const std::string& strText) override;
    void FocusField(FormField eField) override;
    void ShowMessage(const std::string& strText, MessageIcon eIcon, bool bOverWindow) override;
    bool AskYesNo(const std::string& strText) override;
    std::optional<ChosenFile> ChooseFile(FileChoice eChoice, const std::string& strInitialName,
                                         const std::vector<FileType>& types,
                                         std::size_t nInitialType) override;
    void DismissModalWindows() override;
    void EndDialog() override;

    /// True when the drag carries local files: the window takes it, a drop goes to OnDropFiles.
    bool HandleFileDrag(QDropEvent* pEvent);
    /// Centres the whole frame in the primary screen's work area.
    void CentreOnWorkArea();
    /// The window manager has put its frame around the window, or changed it: centre the new
    /// frame unless the user has moved the window.
    void OnFrameExtents();

    QLineEdit* m_pSource = nullptr;
    QPushButton* m_pBrowse = nullptr;
    CIntegerSpinBox* m_spinOffset = nullptr;
    CIntegerSpinBox* m_spinStretch = nullptr;
    QComboBox* m_pFrameRate = nullptr;
    QPushButton* m_pSave = nullptr;
    QPushButton* m_pExit = nullptr;

    CUserInteraction& m_userInteraction;
    QString m_strAppName;
    QIcon m_hIcon;
    int m_nResult = QDialog::Rejected; ///< what the last done() was given
    QPoint m_ptCentred;                ///< where the last centring put the frame's top-left corner
    CFrameExtentsWatch m_frameExtentsWatch;
    CDroppedFileReader m_dropReader;
    CConverterForm m_form;
};
