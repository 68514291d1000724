#include "ConverterDlg.h"

#include "ConversionRun.h"
#include "DialogControls.h"
#include "DialogInteger.h"
#include "DroppedFiles.h"
#include "FileChooser.h"
#include "FrameRateText.h"
#include "IntegerSpinBox.h"
#include "PathBytes.h"
#include "ProblemWindowText.h"
#include "SettingsStore.h"
#include "WindowPlacement.h"
#include "resources/ConverterResources.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QUrl>
#include <QWindow>

#include <array>

namespace
{

// The toolkit takes a filter's patterns from its last parentheses and, with
// HideNameFilterDetails, shows the text before them: "All files (*.*)" matches every name, one
// without a dot included.
FileChooserRequest SourceChooserRequest(const std::string& strSource)
{
    return {QFileDialog::AcceptOpen,
            QFileDialog::ExistingFile,
            QFileDialog::HideNameFilterDetails,
            QStringLiteral("srt"),
            strSource,
            {QStringLiteral("SubRip Files (*.srt) (*.srt)"),
             QStringLiteral("Text Files (*.txt) (*.txt)"), QStringLiteral("All files (*.*) (*)")}};
}

FileChooserRequest OutputChooserRequest(const std::string& strInitialName)
{
    return {QFileDialog::AcceptSave,
            QFileDialog::AnyFile, // the toolkit asks before an existing file is replaced
            QFileDialog::HideNameFilterDetails,
            QStringLiteral("txt"),
            strInitialName,
            {QStringLiteral("Text Files (*.txt) (*.txt)"), QStringLiteral("All files (*.*) (*)")}};
}

const QString kIntegerMessage = QStringLiteral("Please enter an integer.");

constexpr int kSpinLowest = -60000;
constexpr int kSpinHighest = 60000;

// The window's font where it is installed; the dialog units come from the font in use.
constexpr const char* kFontFace = "MS Sans Serif";
constexpr int kFontPoints = 8;

QStringList LocalFiles(const QMimeData* pMimeData)
{
    QStringList files;
    if (pMimeData == nullptr)
        return files;
    for (const QUrl& url : pMimeData->urls())
    {
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    }
    return files;
}

} // namespace

CConverterDlg::CConverterDlg(CUserInteraction& userInteraction, std::string strIniPath,
                             QString strAppName, QWidget* pParent)
    : QDialog(pParent), m_strIniPath(std::move(strIniPath)), m_hIcon(ConverterIcon()),
      m_userInteraction(userInteraction), m_strAppName(std::move(strAppName)),
      m_frameExtentsWatch(*this, [this] { OnFrameExtents(); }),
      m_dropReader([this](const DroppedFileChanges& changes) { OnDropChanges(changes); })
{
    LoadSettings(m_strIniPath, m_settings);

    // A plain window type, not a dialog type: a dialog without an owner is made transient for
    // the application on some platforms and then gets no task-bar button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(ConverterCaption());
    setWindowIcon(m_hIcon);
    const QFont font = ChooseDialogFont(kFontFace, kFontPoints);
    setFont(font);
    const DialogBaseUnits units = BaseUnitsForFont(font);
    setFixedSize(MapDialogRect({0, 0, 264, 117}, units).size());
    CreateControls(units);

    for (const std::string_view svPreset : kFrameRatePresets)
        AddStringSorted(*m_pFrameRate, QString::fromUtf8(svPreset.data(), svPreset.size()));
    m_spinOffset->SetRange(kSpinLowest, kSpinHighest);
    m_spinStretch->SetRange(kSpinLowest, kSpinHighest);
    LoadFields();

    connect(m_pBrowse, &QPushButton::clicked, this, &CConverterDlg::OnBrowse);
    connect(m_pSave, &QPushButton::clicked, this, &CConverterDlg::OnSave);
    connect(m_pExit, &QPushButton::clicked, this, &QDialog::reject);
    auto* pHelp = new QShortcut(QKeySequence(Qt::Key_F1), this);
    pHelp->setContext(Qt::WindowShortcut);
    connect(pHelp, &QShortcut::activated, this, &CConverterDlg::OnHelp);

    // Files are taken from every control, so that a field never swallows a file's name as
    // text; other drags still reach the controls.
    setAcceptDrops(true);
    for (QWidget* pChild : findChildren<QWidget*>())
        pChild->installEventFilter(this);

    // The first tab stop takes the focus when the window opens, its text selected.
    m_pSource->setFocus(Qt::TabFocusReason);
    m_pSource->selectAll();
}

void CConverterDlg::CreateControls(DialogBaseUnits units)
{
    // Made in z-order. The labels are never addressed and carry no name.
    const auto place = [units](QWidget* pControl, const DialogRect& rc, const char* pszName = "")
    {
        pControl->setObjectName(QLatin1String(pszName));
        PlaceControl(*pControl, rc, units);
    };

    auto* pSourceLabel = new CMnemonicLabel(QStringLiteral("&SubRip file"), this);
    place(pSourceLabel, {8, 6, 35, 8});
    m_pSource = new QLineEdit(this);
    place(m_pSource, {8, 16, 224, 12}, "IDC_SOURCE");
    m_pBrowse = NewPushButton(QStringLiteral("..."), false, this);
    place(m_pBrowse, {232, 16, 25, 12}, "IDC_BROWSE");

    // Each number field draws its arrows inside the right end of its own rectangle.
    auto* pOffsetLabel =
        new CMnemonicLabel(QStringLiteral("&Add this time to each subtitle (in 1/10th s)"), this);
    place(pOffsetLabel, {8, 38, 72, 16});
    m_spinOffset = new CIntegerSpinBox(this);
    place(m_spinOffset, {8, 56, 72, 13}, "IDC_OFFSET");
    auto* pStretchLabel =
        new CMnemonicLabel(QStringLiteral("Make every hour &longer by (in 1/10th s)"), this);
    place(pStretchLabel, {96, 38, 72, 16});
    m_spinStretch = new CIntegerSpinBox(this);
    place(m_spinStretch, {96, 56, 72, 13}, "IDC_STRETCH");

    auto* pFrameRateLabel = new CMnemonicLabel(QStringLiteral("&Framerate"), this);
    place(pFrameRateLabel, {184, 46, 72, 8});
    m_pFrameRate = NewDropDownBox(this);
    place(m_pFrameRate, {184, 56, 72, 56}, "IDC_FRAMERATE");

    m_pSave = NewPushButton(QStringLiteral("&Save"), true, this);
    place(m_pSave, {208, 80, 48, 14}, "IDC_SAVE");
    m_pExit = NewPushButton(QStringLiteral("E&xit"), false, this);
    place(m_pExit, {208, 96, 48, 14}, "IDCANCEL");
    auto* pDescription = new CMnemonicLabel(
        QStringLiteral("This program converts subtitles from SubRip 0.7b+ format *.srt into "
                       "MicroDVD format."),
        this);
    place(pDescription, {8, 80, 184, 32});

    // What a screen reader says: "..." and the mnemonics' ampersands mean nothing spoken. The
    // frame-rate box is named by its value on some platforms; its label reaches it as its buddy.
    m_pBrowse->setAccessibleName(QStringLiteral("Browse for the SubRip file"));
    m_pFrameRate->lineEdit()->setAccessibleName(QStringLiteral("Framerate"));
    m_pSave->setAccessibleName(QStringLiteral("Save"));
    m_pExit->setAccessibleName(QStringLiteral("Exit"));
    pSourceLabel->setBuddy(m_pSource);
    pOffsetLabel->setBuddy(m_spinOffset);
    pStretchLabel->setBuddy(m_spinStretch);
    pFrameRateLabel->setBuddy(m_pFrameRate);
    const std::array<QWidget*, 7> tabStops = {m_pSource,    m_pBrowse, m_spinOffset, m_spinStretch,
                                              m_pFrameRate, m_pSave,   m_pExit};
    for (std::size_t i = 1; i < tabStops.size(); ++i)
        QWidget::setTabOrder(tabStops[i - 1], tabStops[i]);
}

void CConverterDlg::LoadFields()
{
    m_spinOffset->SetText(QString::number(m_settings.m_nOffset));
    m_pSource->setText(StringFromPathBytes(m_settings.m_strSource));
    m_spinStretch->SetText(QString::number(m_settings.m_nTimeScale));
    const QString strFrameRate = StringFromPathBytes(m_settings.m_strFrameRate);
    for (int i = 0; !strFrameRate.isEmpty() && i < m_pFrameRate->count(); ++i)
    {
        if (m_pFrameRate->itemText(i).startsWith(strFrameRate, Qt::CaseInsensitive))
        {
            m_pFrameRate->setCurrentIndex(i);
            m_pFrameRate->setEditText(m_pFrameRate->itemText(i));
            return;
        }
    }
    m_pFrameRate->setEditText(strFrameRate);
}

bool CConverterDlg::ReadFields()
{
    const auto readInteger = [this](CIntegerSpinBox* pField, std::int32_t& nMember)
    {
        const std::optional<std::int32_t> nValue = ParseDialogInteger(pField->text());
        if (nValue)
        {
            nMember = *nValue;
            return true;
        }
        MessageBox(kIntegerMessage, MessageIcon::Warning);
        pField->setFocus(Qt::OtherFocusReason);
        pField->selectAll();
        return false;
    };
    if (!readInteger(m_spinOffset, m_settings.m_nOffset))
        return false;
    m_settings.m_strSource = PathBytesFromString(m_pSource->text());
    if (!readInteger(m_spinStretch, m_settings.m_nTimeScale))
        return false;
    m_settings.m_strFrameRate = PathBytesFromString(m_pFrameRate->currentText());
    return true;
}

void CConverterDlg::done(int nResult)
{
    if (m_bClosed)
        return;
    m_bClosed = true;
    // A video still being read would change a field after the settings were written.
    m_dropReader.Cancel();
    OnDestroy();
    QDialog::done(nResult);
    // Held back until the window has gone, so that the message does not stand over a window
    // that is closing.
    std::vector<QString> messages;
    messages.swap(m_heldMessages);
    for (const QString& strText : messages)
        m_userInteraction.MessageBox(nullptr, strText, m_strAppName, MessageIcon::Warning);
}

void CConverterDlg::CloseFromOutside()
{
    // Nobody is there to answer a message box: it would keep the process alive after a logout.
    m_bClosingFromOutside = true;
    while (auto* pModal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
    {
        if (pModal == this)
            break;
        pModal->reject();
    }
    reject();
}

void CConverterDlg::OnDestroy()
{
    // Whatever the fields hold, all five settings are written; a field that fails keeps its
    // member, and the user hears of it once the window has gone.
    m_bHoldMessages = true;
    ReadFields();
    m_bHoldMessages = false;
    SaveSettings(m_strIniPath, m_settings);
}

void CConverterDlg::OnBrowse()
{
    // A field that failed has been pointed out; the chooser opens all the same, unless the
    // window was closed from outside while the message was up.
    ReadFields();
    if (m_bClosed)
        return;
    const std::optional<std::string> chosen =
        m_userInteraction.ChooseFile(this, SourceChooserRequest(m_settings.m_strSource));
    if (!chosen)
        return;
    m_settings.m_strSource = *chosen;
    LoadFields();
}

void CConverterDlg::OnSave()
{
    // A field that failed has been pointed out and holds the focus: a run now would use values
    // the user has not seen.
    if (!ReadFields() || m_bClosed)
        return;
    RunConversion();
}

void CConverterDlg::RunConversion()
{
    // The window's chooser and message boxes; its files are regular files on disk alone, so that
    // the window never waits on another program.
    class CWindowHost : public CRunHost
    {
    public:
        explicit CWindowHost(CConverterDlg& dlg) : m_dlg(dlg) {}

        std::optional<std::string> PromptSavePath(const std::string& strInitialName) override
        {
            std::optional<std::string> chosen =
                m_dlg.m_userInteraction.ChooseFile(&m_dlg, OutputChooserRequest(strInitialName));
            // A window closed while its chooser was up abandons the run: the output stays as it
            // was.
            if (m_dlg.m_bClosed)
                return std::nullopt;
            return chosen;
        }
        // The texts name paths, so they are the system's bytes as well.
        void ReportProblem(const Problem& problem) override
        {
            m_dlg.MessageBox(StringFromPathBytes(ProblemWindowText(problem)), MessageIcon::None);
        }

    private:
        CConverterDlg& m_dlg;
    } host(*this);
    ConversionRun(m_settings, host);
}

void CConverterDlg::OnHelp()
{
    MessageBox(
        QStringLiteral(
            "Converts a SubRip subtitle file (.srt) into a MicroDVD subtitle file.\n\n"
            "SubRip file: the file to convert; \"...\" picks it, or drop the file on the "
            "window.\n"
            "Add this time to each subtitle: tenths of a second added to every time "
            "(negative: earlier).\n"
            "Make every hour longer by: tenths of a second added per hour of playing time "
            "(negative: shorter).\n"
            "Framerate: the video's frames per second, from 10 to 100; pick a preset or type "
            "a number.\n\n"
            "Save (or Enter) asks where to write the MicroDVD file and writes it; only "
            "problems are reported. A number field that is not a whole number stops Save "
            "before anything is asked or written: its message is shown and the field is "
            "selected for correcting. Exit, Escape or the close box close the window, and the "
            "values are kept for the next start.\n\n"
            "Tab moves between the fields; Up and Down step a number by 1 between -60000 and "
            "60000; Alt with an underlined letter jumps to its field or button."),
        MessageIcon::Information);
}

void CConverterDlg::MessageBox(const QString& strText, MessageIcon eIcon)
{
    if (m_bClosingFromOutside)
        return;
    if (m_bHoldMessages)
    {
        m_heldMessages.push_back(strText);
        return;
    }
    m_userInteraction.MessageBox(this, strText, m_strAppName, eIcon);
}

void CConverterDlg::OnDropFiles(const QStringList& files)
{
    std::vector<std::string> paths;
    for (const QString& strFile : files)
        paths.push_back(PathBytesFromString(strFile));
    m_dropReader.Start(paths);
}

void CConverterDlg::OnDropChanges(const DroppedFileChanges& changes)
{
    // Like typing the path or the rate: the members follow at the next read-back.
    if (changes.strFrameRate)
        SetFrameRateText(QString::fromStdString(*changes.strFrameRate));
    if (!changes.strSource)
        return;
    m_pSource->setText(QDir::toNativeSeparators(StringFromPathBytes(*changes.strSource)));
    m_pSource->setFocus(Qt::OtherFocusReason);
    m_pSource->selectAll();
}

void CConverterDlg::SetVideoRateHelper(std::string strProgram,
                                       std::chrono::milliseconds timeAllowed)
{
    m_dropReader.SetHelper(std::move(strProgram), timeAllowed);
}

void CConverterDlg::SetFrameRateText(const QString& strText)
{
    const int nPreset = m_pFrameRate->findText(strText, Qt::MatchExactly);
    if (nPreset >= 0)
        m_pFrameRate->setCurrentIndex(nPreset);
    m_pFrameRate->setEditText(strText);
}

bool CConverterDlg::HandleFileDrag(QDropEvent* pEvent)
{
    const QStringList files = LocalFiles(pEvent->mimeData());
    if (files.isEmpty())
        return false;
    pEvent->acceptProposedAction();
    if (pEvent->type() == QEvent::Drop)
        OnDropFiles(files);
    return true;
}

bool CConverterDlg::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    const QEvent::Type type = pEvent->type();
    if ((type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) &&
        HandleFileDrag(static_cast<QDropEvent*>(pEvent)))
    {
        return true;
    }
    return QDialog::eventFilter(pWatched, pEvent);
}

void CConverterDlg::dragEnterEvent(QDragEnterEvent* pEvent)
{
    HandleFileDrag(pEvent);
}

void CConverterDlg::dragMoveEvent(QDragMoveEvent* pEvent)
{
    HandleFileDrag(pEvent);
}

void CConverterDlg::dropEvent(QDropEvent* pEvent)
{
    HandleFileDrag(pEvent);
}

void CConverterDlg::showEvent(QShowEvent* pEvent)
{
    if (!pEvent->spontaneous())
        CentreOnWorkArea();
    QDialog::showEvent(pEvent);
}

void CConverterDlg::OnFrameExtents()
{
    // The widget learns of the new frame only with the next move; its native window knows it
    // now. Before the manager's placement has come back the client is still where the frame was
    // asked to go, after it the frame is there; anywhere else the user has put it.
    const QWindow* pWindow = windowHandle();
    if (pWindow != nullptr && isVisible() &&
        (pWindow->framePosition() == m_ptCentred || pWindow->position() == m_ptCentred))
    {
        CentreOnWorkArea();
    }
}

void CConverterDlg::CentreOnWorkArea()
{
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    if (pScreen == nullptr)
        return;
    QWindow* pWindow = windowHandle();
    const QMargins frameMargins = pWindow != nullptr ? pWindow->frameMargins() : QMargins();
    m_ptCentred = CentredFrame(pScreen->availableGeometry(), size(), frameMargins).topLeft();
    // A window's position is its frame's; a shown one is moved through its native window, which
    // knows the frame already.
    if (pWindow != nullptr && pWindow->isVisible())
        pWindow->setFramePosition(m_ptCentred);
    else
        move(m_ptCentred);
}
