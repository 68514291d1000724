#pragma once

#include "ConversionSettings.h"
#include "SettingsStore.h"
#include "SpinButtonCtrl.h"
#include "TemplateDialog.h"
#include "resources/Resource.h"

#include <QIcon>

#include <string>

/// The converter window: the five settings with their fields, Browse, Save and Exit. The
/// settings are loaded when the object is made and written when its window is destroyed.
class CConverterDlg : public CTemplateDialog, public ConversionSettings
{
public:
    enum
    {
        IDD = IDD_CONVERTER_DIALOG
    };

    /// strExePath decides the settings file and the application's name.
    explicit CConverterDlg(CUserInteraction& userInteraction,
                           const std::string& strExePath = RunningExecutablePath());
    ~CConverterDlg() override;

    // m_strOutput, m_nOffset, m_strSource, m_nTimeScale and m_strFrameRate come from
    // ConversionSettings, so a conversion run takes the dialog's settings as they are.
    std::string m_strIniPath;
    CSpinButtonCtrl m_spinStretch;
    CSpinButtonCtrl m_spinOffset;
    QIcon m_hIcon;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnDestroy() override;
    void OnCommand(int nID) override;
    void OnHelp() override;
    void OnDropFiles(const QStringList& files) override;

    void OnBrowse();
    void OnSave();

private:
    /// Puts a frame-rate text in its box, selecting the preset when it is one.
    void SetFrameRateText(const QString& strText);

    /// Computes the settings file's path from the executable and loads the five settings.
    void LoadSettingsAtConstruction(const std::string& strExePath);
};
