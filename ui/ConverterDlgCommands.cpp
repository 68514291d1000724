#include "ConverterDlg.h"

#include "ConversionRun.h"
#include "FileDialog.h"
#include "PathBytes.h"
#include "SettingsLocation.h"

#include <QDir>
#include <QLineEdit>

namespace
{

const char* const kSourceFilter =
    "SubRip Files (*.srt)|*.srt|Text Files (*.txt)|*.txt|All files (*.*)|*.*||";
const char* const kOutputFilter = "Text Files (*.txt)|*.txt|All files (*.*)|*.*||";

} // namespace

void CConverterDlg::LoadSettingsAtConstruction(const std::string& strExePath)
{
    m_strIniPath = SettingsPathForUser(strExePath);
    LoadSettings(m_strIniPath, *this);
}

void CConverterDlg::OnBrowse()
{
    // A field that failed has been pointed out; the chooser opens all the same.
    UpdateData(true);
    const FileChooserRequest request{FileChooserMode::Open, "srt", m_strSource,
                                     kChooserFileMustExist | kChooserHideReadOnly, kSourceFilter};
    const std::optional<std::string> chosen =
        GetUserInteraction().ChooseFile(GetSafeHwnd(), request);
    if (!chosen)
        return;
    m_strSource = *chosen;
    UpdateData(false);
}

void CConverterDlg::OnSave()
{
    // As in Browse, the run starts even when a field failed, with the members as they stand.
    UpdateData(true);
    // The window's chooser and message boxes; its files are regular files on disk alone, so that
    // the window never waits on another program.
    class CWindowHost : public CRunHost
    {
    public:
        explicit CWindowHost(CConverterDlg& dlg) : m_dlg(dlg) {}

        std::optional<std::string> PromptSavePath(const std::string& strInitialName) override
        {
            const FileChooserRequest request{FileChooserMode::Save, "txt", strInitialName,
                                             kChooserOverwritePrompt | kChooserHideReadOnly,
                                             kOutputFilter};
            return m_dlg.GetUserInteraction().ChooseFile(m_dlg.GetSafeHwnd(), request);
        }
        // The texts name paths, so they are the system's bytes as well.
        void ShowMessage(const std::string& strText) override
        {
            m_dlg.MessageBox(StringFromPathBytes(strText));
        }

    private:
        CConverterDlg& m_dlg;
    } host(*this);
    ConversionRun(*this, host);
}

void CConverterDlg::OnDestroy()
{
    CTemplateDialog::OnDestroy();
    // Whatever the exchange makes of the fields, all five settings are written; a field that
    // failed keeps its member, and the user hears of it once the window has gone.
    UpdateData(true);
    SaveSettings(m_strIniPath, *this);
}

void CConverterDlg::OnDropFiles(const QStringList& files)
{
    // Like typing the path: the member follows at the next exchange.
    auto* pSource = qobject_cast<QLineEdit*>(GetDlgItem(IDC_SOURCE));
    if (pSource == nullptr || files.isEmpty())
        return;
    pSource->setText(QDir::toNativeSeparators(files.first()));
    pSource->setFocus(Qt::OtherFocusReason);
    pSource->selectAll();
}
