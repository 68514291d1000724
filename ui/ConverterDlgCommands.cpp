#include "ConverterDlg.h"

void CConverterDlg::LoadSettingsAtConstruction(const std::string& strExePath)
{
    m_strIniPath = SettingsPathForExecutable(strExePath);
}

void CConverterDlg::OnBrowse() {}

void CConverterDlg::OnSave() {}

void CConverterDlg::OnDestroy()
{
    CTemplateDialog::OnDestroy();
}

void CConverterDlg::OnDropFiles(const QStringList& /*files*/) {}
