#pragma once

#include "ConversionSettings.h"
#include "DialogUnits.h"
#include "DroppedFileReader.h"
#include "FrameExtentsWatch.h"
#include "UserInteraction.h"

#include <QDialog>
#include <QIcon>
#include <QString>
#include <QStringList>

#include <chrono>
#include <string>
#include <vector>

class CIntegerSpinBox;
class QComboBox;
class QDropEvent;
class QLineEdit;
class QPushButton;

/// The converter window: the five settings with their fields, Browse, Save and Exit. The
/// settings are loaded when the dialog is made and written once when it closes, however it
/// closes.
class CConverterDlg : public QDialog
{
    Q_OBJECT

public:
    /// strIniPath is the settings file; strAppName captions every message box.
    CConverterDlg(CUserInteraction& userInteraction, std::string strIniPath, QString strAppName,
                  QWidget* pParent = nullptr);

    /// Members to fields: the integers in plain decimal, the source as it is, and the frame
    /// rate as the first preset that begins with it (case ignored), else as it is.
    void LoadFields();
    /// Fields to members in a fixed order: offset, source, stretch, frame rate. An integer field
    /// that holds no integer stops it there, so that field and the later ones keep their values;
    /// the user is told, the field gets the focus with its text selected, and the result is
    /// false.
    bool ReadFields();

    const QString& AppName() const { return m_strAppName; }

    /// For tests: the program that reads a dropped video's rate instead of the installed helper,
    /// and the time it has to answer.
    void SetVideoRateHelper(std::string strProgram, std::chrono::milliseconds timeAllowed);
    /// True while a dropped video is being read.
    bool ReadingDrop() const { return m_dropReader.Reading(); }

    /// The five values the fields show and a conversion run takes: m_strSource, m_strOutput,
    /// m_nOffset, m_nTimeScale and m_strFrameRate.
    ConversionSettings m_settings;
    std::string m_strIniPath;
    QIcon m_hIcon;

public slots:
    /// Every way of closing ends here (Exit, Escape, the close box, a termination signal).
    void done(int nResult) override;
    /// Closes the window for a request from outside (a termination signal): a chooser or message
    /// box standing over it is cancelled first, a run in progress is abandoned, and the fields
    /// are read back and the settings written as Exit does, but no message box is shown.
    void CloseFromOutside();

protected:
    void OnBrowse();
    void OnSave();
    void OnHelp();
    /// The close path: reads the fields back and writes the settings while the controls exist.
    void OnDestroy();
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
    /// One conversion with the members as they stand; the window answers its prompts.
    void RunConversion();
    void MessageBox(const QString& strText, MessageIcon eIcon);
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
    bool m_bClosed = false;
    bool m_bClosingFromOutside = false;
    bool m_bHoldMessages = false;
    std::vector<QString> m_heldMessages;
    QPoint m_ptCentred; ///< where the last centring put the frame's top-left corner
    CFrameExtentsWatch m_frameExtentsWatch;
    CDroppedFileReader m_dropReader;
};
