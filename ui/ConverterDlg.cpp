#include "ConverterDlg.h"

#include "DataExchange.h"
#include "PathBytes.h"
#include "resources/ConverterResources.h"

CConverterDlg::CConverterDlg(CUserInteraction& userInteraction, const std::string& strExePath)
    : CTemplateDialog(ConverterDialogTemplate(), userInteraction,
                      StringFromPathBytes(ApplicationNameForExecutable(strExePath)))
{
    LoadSettingsAtConstruction(strExePath);
    m_hIcon = LoadIcon(IDR_MAINFRAME);
}

CConverterDlg::~CConverterDlg() = default;

void CConverterDlg::DoDataExchange(CDataExchange* pDX)
{
    CTemplateDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_STRETCH_SPIN, m_spinStretch);
    DDX_Control(pDX, IDC_OFFSET_SPIN, m_spinOffset);
    DDX_Text(pDX, IDC_OFFSET, m_nOffset);
    DDX_Text(pDX, IDC_SOURCE, m_strSource);
    DDX_Text(pDX, IDC_STRETCH, m_nTimeScale);
    DDX_CBString(pDX, IDC_FRAMERATE, m_strFrameRate);
}

bool CConverterDlg::OnInitDialog()
{
    // When the presets or the first load fail the dialog has ended; the rest is then harmless.
    CTemplateDialog::OnInitDialog();
    SetIcon(m_hIcon, true);
    SetIcon(m_hIcon, false);
    m_spinOffset.SetRange32(-60000, 60000);
    m_spinStretch.SetRange32(-60000, 60000);
    DragAcceptFiles();
    return true;
}

void CConverterDlg::OnCommand(int nID)
{
    switch (nID)
    {
    case IDC_BROWSE:
        OnBrowse();
        break;
    case IDC_SAVE:
        OnSave();
        break;
    default:
        CTemplateDialog::OnCommand(nID);
        break;
    }
}

void CConverterDlg::OnHelp()
{
    MessageBox(QStringLiteral(
                   "Converts a SubRip subtitle file (.srt) into a MicroDVD subtitle file.\n\n"
                   "SubRip file: the file to convert; \"...\" picks it.\n"
                   "Add this time to each subtitle: tenths of a second added to every time "
                   "(negative: earlier).\n"
                   "Make every hour longer by: tenths of a second added per hour of playing "
                   "time (negative: shorter).\n"
                   "Framerate: the video's frames per second; pick a preset or type a number.\n\n"
                   "Save asks where to write the MicroDVD file and writes it. Exit closes the "
                   "window; the values are kept for the next start.\n\n"
                   "More in the README of the project."),
               MessageIcon::Information);
}
