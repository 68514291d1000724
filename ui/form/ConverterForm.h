// The converter window's rules without its controls: the five values, reading the fields back,
// Browse, Save, dropped files, the help and closing, for any window that implements
// CConverterView.
#pragma once

#include "ConversionSettings.h"
#include "ConverterView.h"

#include <optional>
#include <string>
#include <vector>

/// Where the five settings are kept between runs of the program.
class CFormSettingsStore
{
public:
    CFormSettingsStore() = default;
    virtual ~CFormSettingsStore() = default;
    CFormSettingsStore(const CFormSettingsStore&) = delete;
    CFormSettingsStore& operator=(const CFormSettingsStore&) = delete;

    /// Fills the five settings, each falling back on its default.
    virtual void Load(ConversionSettings& settings) = 0;
    /// Keeps the five settings; a failure is silent.
    virtual void Save(const ConversionSettings& settings) = 0;
};

/// The five values and what the window's commands do with them. The settings are loaded from
/// the store when the form is made and saved to it once when the window closes, however it
/// closes.
class CConverterForm
{
public:
    /// Loads the settings; the fields are filled by LoadFields once the view has them.
    CConverterForm(CConverterView& view, CFormSettingsStore& store);

    /// The five values the fields show and a conversion run takes: m_strSource, m_strOutput,
    /// m_nOffset, m_nTimeScale and m_strFrameRate.
    const ConversionSettings& Settings() const { return m_settings; }

    /// Members to fields: the integers in plain decimal, the source as it is, and the frame
    /// rate as the first preset that begins with it (ASCII case ignored), else as it is.
    void LoadFields();
    /// Fields to members in a fixed order: offset, source, stretch, frame rate. An integer field
    /// that holds no integer stops it there, so that field and the later ones keep their values;
    /// the user is told, the field gets the focus with its text selected, and the result is
    /// false.
    bool ReadFields();

    /// A source named from outside the window (the command line): shown in the field and kept
    /// at close like a typed path.
    void SetSource(std::string strSource);

    /// The "..." button: the fields are read back (a failing one is pointed out, and the chooser
    /// opens all the same), and a chosen file refills every field.
    void OnBrowse();
    /// Save: the fields are read back, and a conversion runs unless one failed. The output's
    /// type, chosen with it, is kept with the settings.
    void OnSave();
    /// F1.
    void OnHelp();
    /// What files dropped on the window change, as soon as it is known: like typing the path or
    /// the rate, the members follow at the next read-back.
    void OnDropChanges(const std::optional<std::string>& strSource,
                       const std::optional<std::string>& strFrameRate);

    /// Every way of closing ends here: the fields are read back, the settings saved and the
    /// window ended; a field that failed is told of once the window has gone. Later calls do
    /// nothing.
    void OnClose();
    /// Closing for a request from outside (a termination signal): the boxes standing over the
    /// window are cancelled, a run in progress is abandoned, and the window closes as it does
    /// for Exit, but no message box is shown.
    void CloseFromOutside();
    bool Closed() const { return m_bClosed; }

private:
    class CFormHost;

    void MessageBox(const std::string& strText, MessageIcon eIcon);
    /// A Yes/No question over the window; No when nobody is there to answer.
    bool AskYesNo(const std::string& strText);
    /// One conversion with the members as they stand, written as the type chosen with the
    /// output says; the view answers its prompts. A run stopped by a record that does not read
    /// offers to convert again, skipping what does not read.
    void RunConversion();

    CConverterView& m_view;
    CFormSettingsStore& m_store;
    ConversionSettings m_settings;
    bool m_bClosed = false;
    bool m_bClosingFromOutside = false;
    bool m_bHoldMessages = false;
    std::vector<std::string> m_heldMessages;
};

/// The settings file at a path, in its fixed layout.
class CFormSettingsFile : public CFormSettingsStore
{
public:
    explicit CFormSettingsFile(std::string strIniPath) : m_strIniPath(std::move(strIniPath)) {}

    void Load(ConversionSettings& settings) override;
    void Save(const ConversionSettings& settings) override;

private:
    std::string m_strIniPath;
};
