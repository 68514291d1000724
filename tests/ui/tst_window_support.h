#pragma once

// Shared by the window tests: a converter window whose settings file lives in a temporary folder
// and whose message boxes are recorded, and a look-up from a focused widget to its control id.

#include "ConverterDlg.h"
#include "UserInteraction.h"

#include <QDir>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

/// A converter window that records its commands instead of running Browse and Save.
class CCommandRecordingDlg : public CConverterDlg
{
public:
    using CConverterDlg::CConverterDlg;

    std::vector<int> m_commands;

protected:
    void OnCommand(int nID) override
    {
        m_commands.push_back(nID);
        if (nID != IDC_BROWSE && nID != IDC_SAVE)
            CConverterDlg::OnCommand(nID);
    }
};

/// A fresh window per test, with its own settings folder and recorded message boxes.
struct WindowUnderTest
{
    QTemporaryDir tempDir;
    CRecordingUserInteraction userInteraction;
    std::unique_ptr<CCommandRecordingDlg> pDlg;

    explicit WindowUnderTest(const QString& strExeName = QStringLiteral("quorvane"))
        : pDlg(std::make_unique<CCommandRecordingDlg>(userInteraction, ExePath(strExeName)))
    {
    }

    std::string ExePath(const QString& strExeName) const
    {
        return QDir(tempDir.path()).filePath(strExeName).toStdString();
    }
};

/// The id of the control that holds pWidget (a control may have inner widgets), or 0.
inline int ControlIdOf(const CTemplateDialog& dlg, const QWidget* pWidget)
{
    for (; pWidget != nullptr; pWidget = pWidget->parentWidget())
    {
        for (const int nID : {IDC_SOURCE, IDC_BROWSE, IDC_OFFSET, IDC_STRETCH, IDC_FRAMERATE,
                              IDC_SAVE, IDCANCEL, IDC_OFFSET_SPIN, IDC_STRETCH_SPIN})
        {
            if (dlg.GetDlgItem(nID) == pWidget)
                return nID;
        }
    }
    return 0;
}
