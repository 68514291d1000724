#include "ConverterForm.h"

#include "AsciiChars.h"
#include "ConversionRun.h"
#include "DialogInteger.h"
#include "FrameRateText.h"
#include "ProblemWindowText.h"
#include "SettingsStore.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace
{

constexpr std::string_view kIntegerMessage = "Please enter an integer.";

constexpr std::string_view kHelpText =
    "Converts a SubRip subtitle file (.srt) into a MicroDVD subtitle file.\n\n"
    "SubRip file: the file to convert; \"...\" picks it, or drop the file on the window.\n"
    "Add this time to each subtitle: tenths of a second added to every time "
    "(negative: earlier).\n"
    "Make every hour longer by: tenths of a second added per hour of playing time "
    "(negative: shorter).\n"
    "Framerate: the video's frames per second, from 10 to 100; pick a preset or type a "
    "number.\n\n"
    "Save (or Enter) asks where to write the MicroDVD file and writes it; only problems are "
    "reported. A number field that is not a whole number stops Save before anything is asked or "
    "written: its message is shown and the field is selected for correcting. Exit, Escape or the "
    "close box close the window, and the values are kept for the next start.\n\n"
    "Tab moves between the fields; Up and Down step a number by 1 between -60000 and 60000; Alt "
    "with an underlined letter jumps to its field or button.";

constexpr std::string_view kSkipQuestion = "Skip what does not read and convert the rest?";

// A run that stops at a record: reading leniently would skip it and go on.
bool StopsAtARecord(ProblemKind kind)
{
    return kind == ProblemKind::invalidFormat || kind == ProblemKind::textTooLong;
}

bool StartsWithIgnoringCase(std::string_view svText, std::string_view svPrefix)
{
    return svPrefix.size() <= svText.size() &&
           EqualsIgnoringAsciiCase(svText.substr(0, svPrefix.size()), svPrefix);
}

// What the frame-rate box shows for a stored rate: its preset when one begins with it.
std::string FrameRateFieldText(const std::string& strStored)
{
    if (strStored.empty())
        return strStored;
    const auto* pPreset = std::find_if(kFrameRatePresets.begin(), kFrameRatePresets.end(),
                                       [&strStored](std::string_view svPreset)
                                       { return StartsWithIgnoringCase(svPreset, strStored); });
    return pPreset != kFrameRatePresets.end() ? std::string(*pPreset) : strStored;
}

} // namespace

CConverterForm::CConverterForm(CConverterView& view, CFormSettingsStore& store)
    : m_view(view), m_store(store)
{
    m_store.Load(m_settings);
    // An output type this window does not know is its first.
    m_settings.m_strOutputType = kOutputTypes[OutputTypeIndex(m_settings.m_strOutputType)].svKey;
}

void CConverterForm::LoadFields()
{
    m_view.SetFieldText(FormField::Offset, std::to_string(m_settings.m_nOffset));
    m_view.SetFieldText(FormField::Source, m_settings.m_strSource);
    m_view.SetFieldText(FormField::Stretch, std::to_string(m_settings.m_nTimeScale));
    m_view.SetFieldText(FormField::FrameRate, FrameRateFieldText(m_settings.m_strFrameRate));
}

bool CConverterForm::ReadFields()
{
    const auto readInteger = [this](FormField eField, std::int32_t& nMember)
    {
        const std::optional<std::int32_t> nValue =
            ParseDialogInteger(m_view.NumberFieldText(eField));
        if (nValue)
        {
            nMember = *nValue;
            return true;
        }
        MessageBox(std::string(kIntegerMessage), MessageIcon::Warning);
        m_view.FocusField(eField);
        return false;
    };
    if (!readInteger(FormField::Offset, m_settings.m_nOffset))
        return false;
    m_settings.m_strSource = m_view.FieldText(FormField::Source);
    if (!readInteger(FormField::Stretch, m_settings.m_nTimeScale))
        return false;
    m_settings.m_strFrameRate = m_view.FieldText(FormField::FrameRate);
    return true;
}

void CConverterForm::SetSource(std::string strSource)
{
    m_settings.m_strSource = std::move(strSource);
    LoadFields();
}

void CConverterForm::OnBrowse()
{
    // A field that failed has been pointed out; the chooser opens all the same, unless the
    // window was closed from outside while the message was up.
    ReadFields();
    if (m_bClosed)
        return;
    const std::optional<ChosenFile> chosen =
        m_view.ChooseFile(FileChoice::Source, m_settings.m_strSource,
                          std::vector<FileType>(kSourceTypes.begin(), kSourceTypes.end()), 0);
    if (!chosen)
        return;
    m_settings.m_strSource = chosen->strPath;
    LoadFields();
}

void CConverterForm::OnSave()
{
    // A field that failed has been pointed out and holds the focus: a run now would use values
    // the user has not seen.
    if (!ReadFields() || m_bClosed)
        return;
    RunConversion();
}

// The view's chooser and message boxes; its files are regular files on disk alone, so that the
// window never waits on another program.
class CConverterForm::CFormHost : public CRunHost
{
public:
    /// A run writing the type nType to the output the user chooses, or to strOutput when it has
    /// been chosen; with bCollect its problems are kept for one message instead of shown.
    CFormHost(CConverterForm& form, std::size_t nType, std::optional<std::string> strOutput = {},
              bool bCollect = false)
        : m_form(form), m_nType(nType), m_strOutput(std::move(strOutput)), m_bCollect(bCollect)
    {
    }

    std::optional<std::string> PromptSavePath(const std::string& strInitialName) override
    {
        if (m_strOutput)
            return m_strOutput;
        std::optional<ChosenFile> chosen = m_form.m_view.ChooseFile(
            FileChoice::Output, strInitialName, OutputFileTypes(), m_nType);
        // A window closed while its chooser was up abandons the run: the output stays as it was.
        if (!chosen || m_form.m_bClosed)
            return std::nullopt;
        m_chosen = chosen;
        // The type decides how the source is read: a run for another type stops here, and one
        // with the type's own options writes the output.
        if (chosen->nType != m_nType)
            return std::nullopt;
        return chosen->strPath;
    }

    void ReportProblem(const Problem& problem) override
    {
        // The window keeps the old rule without a word: the first 0x1A ends the source.
        if (problem.kind == ProblemKind::stoppedAtEndMark)
            return;
        if (m_bCollect)
        {
            m_strCollected += ProblemSentence(problem) + ProblemLineNote(problem) + "\n";
            return;
        }
        if (StopsAtARecord(problem.kind))
        {
            m_bSkipAccepted =
                m_form.AskYesNo(ProblemWindowText(problem) + "\n" + std::string(kSkipQuestion));
            return;
        }
        m_form.MessageBox(ProblemWindowText(problem), MessageIcon::None);
    }

    /// What the user confirmed in this run's chooser; nothing when it was not shown or was
    /// cancelled.
    const std::optional<ChosenFile>& Chosen() const { return m_chosen; }
    /// The user asked for the run again, skipping what does not read.
    bool SkipAccepted() const { return m_bSkipAccepted; }
    const std::string& Collected() const { return m_strCollected; }

private:
    CConverterForm& m_form;
    std::size_t m_nType;
    std::optional<std::string> m_strOutput;
    bool m_bCollect;
    std::optional<ChosenFile> m_chosen;
    bool m_bSkipAccepted = false;
    std::string m_strCollected;
};

void CConverterForm::RunConversion()
{
    const std::size_t nRemembered = OutputTypeIndex(m_settings.m_strOutputType);
    CFormHost host(*this, nRemembered);
    ConversionRun(m_settings, host, OutputTypeOptions(kOutputTypes[nRemembered]));
    const std::optional<ChosenFile> chosen = host.Chosen();
    if (!chosen)
        return;
    const OutputType& type = kOutputTypes[chosen->nType];
    m_settings.m_strOutputType = type.svKey;
    ConversionOptions options = OutputTypeOptions(type);
    bool bSkip = host.SkipAccepted();
    if (chosen->nType != nRemembered)
    {
        CFormHost typedHost(*this, chosen->nType, chosen->strPath);
        ConversionRun(m_settings, typedHost, options);
        bSkip = typedHost.SkipAccepted();
    }
    // A window closed during the question keeps the first output.
    if (!bSkip || m_bClosed)
        return;
    options.bLenient = true;
    CFormHost lenientHost(*this, chosen->nType, chosen->strPath, true);
    ConversionRun(m_settings, lenientHost, options);
    if (!lenientHost.Collected().empty())
        MessageBox(lenientHost.Collected(), MessageIcon::None);
}

void CConverterForm::OnHelp()
{
    MessageBox(std::string(kHelpText), MessageIcon::Information);
}

void CConverterForm::OnDropChanges(const std::optional<std::string>& strSource,
                                   const std::optional<std::string>& strFrameRate)
{
    if (m_bClosed)
        return;
    if (strFrameRate)
        m_view.SetFieldText(FormField::FrameRate, *strFrameRate);
    if (!strSource)
        return;
    m_view.SetFieldText(FormField::Source, *strSource);
    m_view.FocusField(FormField::Source);
}

void CConverterForm::OnClose()
{
    if (m_bClosed)
        return;
    m_bClosed = true;
    // Whatever the fields hold, all five settings are saved; a field that fails keeps its
    // member, and the user hears of it once the window has gone, so that the message does not
    // stand over a window that is closing.
    m_bHoldMessages = true;
    ReadFields();
    m_bHoldMessages = false;
    m_store.Save(m_settings);
    m_view.EndDialog();
    std::vector<std::string> messages;
    messages.swap(m_heldMessages);
    for (const std::string& strText : messages)
        m_view.ShowMessage(strText, MessageIcon::Warning, false);
}

void CConverterForm::CloseFromOutside()
{
    // Nobody is there to answer a message box: it would keep the process alive after a logout.
    m_bClosingFromOutside = true;
    m_view.DismissModalWindows();
    OnClose();
}

void CConverterForm::MessageBox(const std::string& strText, MessageIcon eIcon)
{
    if (m_bClosingFromOutside)
        return;
    if (m_bHoldMessages)
    {
        m_heldMessages.push_back(strText);
        return;
    }
    m_view.ShowMessage(strText, eIcon, true);
}

bool CConverterForm::AskYesNo(const std::string& strText)
{
    if (m_bClosingFromOutside)
        return false;
    const bool bYes = m_view.AskYesNo(strText);
    return bYes && !m_bClosed;
}

// The one place the window reaches the settings file.
void CFormSettingsFile::Load(ConversionSettings& settings)
{
    LoadSettings(m_strIniPath, settings);
}

void CFormSettingsFile::Save(const ConversionSettings& settings)
{
    SaveSettings(m_strIniPath, settings);
}
