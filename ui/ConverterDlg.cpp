#include "ConverterDlg.h"

#include "DialogControls.h"
#include "DroppedFiles.h"
#include "FileChooser.h"
#include "FrameRateText.h"
#include "IntegerSpinBox.h"
#include "PathBytes.h"
#include "WindowPlacement.h"
#include "resources/ConverterResources.h"

#include <QApplication>
#include <QComboBox>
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

// The toolkit takes a filter's patterns from its last parentheses, separated by blanks, and, with
// HideNameFilterDetails, shows the text before them: "All files (*.*)" matches every name, one
// without a dot included.
FileChooserRequest ChooserRequest(FileChoice eChoice, const std::string& strInitialName,
                                  const std::vector<FileType>& types, std::size_t nInitialType)
{
    const bool bOpen = eChoice == FileChoice::Source;
    FileChooserRequest request;
    request.eAcceptMode = bOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave;
    // Save: the toolkit asks before an existing file is replaced.
    request.eFileMode = bOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile;
    request.options = QFileDialog::HideNameFilterDetails;
    request.strFileName = strInitialName;
    request.strTitle =
        bOpen ? QStringLiteral("Open SubRip file") : QStringLiteral("Save MicroDVD file");
    for (const FileType& type : types)
    {
        QString strPatterns = QString::fromUtf8(type.svPatterns.data(),
                                                static_cast<qsizetype>(type.svPatterns.size()));
        strPatterns.replace(u';', u' ');
        request.nameFilters.append(
            QString::fromUtf8(type.svName.data(), static_cast<qsizetype>(type.svName.size())) +
            QStringLiteral(" (") + strPatterns + u')');
        request.filterSuffixes.append(
            QString::fromUtf8(type.svSuffix.data(), static_cast<qsizetype>(type.svSuffix.size())));
    }
    request.nInitialFilter = static_cast<qsizetype>(nInitialType);
    if (nInitialType < types.size())
        request.strDefaultSuffix = request.filterSuffixes.at(request.nInitialFilter);
    return request;
}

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

CConverterDlg::CConverterDlg(CUserInteraction& userInteraction, CFormSettingsStore& settingsStore,
                             QString strAppName, QWidget* pParent)
    : QDialog(pParent), m_userInteraction(userInteraction), m_strAppName(std::move(strAppName)),
      m_hIcon(ConverterIcon()), m_frameExtentsWatch(*this, [this] { OnFrameExtents(); }),
      m_dropReader([this](const DroppedFileChanges& changes) { OnDropChanges(changes); }),
      m_form(*this, settingsStore)
{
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
    m_form.LoadFields();

    connect(m_pBrowse, &QPushButton::clicked, this, [this] { m_form.OnBrowse(); });
    connect(m_pSave, &QPushButton::clicked, this, [this] { m_form.OnSave(); });
    connect(m_pExit, &QPushButton::clicked, this, &QDialog::reject);
    auto* pHelp = new QShortcut(QKeySequence(Qt::Key_F1), this);
    pHelp->setContext(Qt::WindowShortcut);
    connect(pHelp, &QShortcut::activated, this, [this] { m_form.OnHelp(); });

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
    setAccessibleDescription(QStringLiteral("Press F1 for help."));
    pSourceLabel->setBuddy(m_pSource);
    pOffsetLabel->setBuddy(m_spinOffset);
    pStretchLabel->setBuddy(m_spinStretch);
    pFrameRateLabel->setBuddy(m_pFrameRate);
    const std::array<QWidget*, 7> tabStops = {m_pSource,    m_pBrowse, m_spinOffset, m_spinStretch,
                                              m_pFrameRate, m_pSave,   m_pExit};
    for (std::size_t i = 1; i < tabStops.size(); ++i)
        QWidget::setTabOrder(tabStops[i - 1], tabStops[i]);
}

QWidget* CConverterDlg::FieldControl(FormField eField) const
{
    switch (eField)
    {
    case FormField::Offset:
        return m_spinOffset;
    case FormField::Source:
        return m_pSource;
    case FormField::Stretch:
        return m_spinStretch;
    case FormField::FrameRate:
        return m_pFrameRate;
    }
    return nullptr;
}

std::string CConverterDlg::FieldText(FormField eField)
{
    return PathBytesFromString(eField == FormField::FrameRate ? m_pFrameRate->currentText()
                                                              : m_pSource->text());
}

std::u16string CConverterDlg::NumberFieldText(FormField eField)
{
    return (eField == FormField::Offset ? m_spinOffset : m_spinStretch)->text().toStdU16String();
}

void CConverterDlg::SetFieldText(FormField eField, const std::string& strText)
{
    const QString strShown = StringFromPathBytes(strText);
    switch (eField)
    {
    case FormField::Offset:
        m_spinOffset->SetText(strShown);
        break;
    case FormField::Source:
        m_pSource->setText(strShown);
        break;
    case FormField::Stretch:
        m_spinStretch->SetText(strShown);
        break;
    case FormField::FrameRate:
        SetFrameRateText(strShown);
        break;
    }
}

void CConverterDlg::FocusField(FormField eField)
{
    QWidget* pControl = FieldControl(eField);
    pControl->setFocus(Qt::OtherFocusReason);
    SelectAllText(pControl);
}

void CConverterDlg::ShowMessage(const std::string& strText, MessageIcon eIcon, bool bOverWindow)
{
    // The texts name paths, so they are the system's bytes as well.
    m_userInteraction.MessageBox(bOverWindow ? this : nullptr, StringFromPathBytes(strText),
                                 m_strAppName, eIcon);
}

bool CConverterDlg::AskYesNo(const std::string& strText)
{
    return m_userInteraction.AskYesNo(this, StringFromPathBytes(strText), m_strAppName);
}

std::optional<ChosenFile> CConverterDlg::ChooseFile(FileChoice eChoice,
                                                    const std::string& strInitialName,
                                                    const std::vector<FileType>& types,
                                                    std::size_t nInitialType)
{
    const std::optional<ChooserResult> chosen = m_userInteraction.ChooseFile(
        this, ChooserRequest(eChoice, strInitialName, types, nInitialType));
    if (!chosen)
        return std::nullopt;
    return ChosenFile{chosen->strPath, static_cast<std::size_t>(chosen->nFilter)};
}

void CConverterDlg::DismissModalWindows()
{
    while (auto* pModal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
    {
        if (pModal == this)
            break;
        pModal->reject();
    }
}

void CConverterDlg::done(int nResult)
{
    m_nResult = nResult;
    m_form.OnClose();
}

void CConverterDlg::EndDialog()
{
    // A video still being read would change a field after the settings were written.
    m_dropReader.Cancel();
    QDialog::done(m_nResult);
}

void CConverterDlg::CloseFromOutside()
{
    m_form.CloseFromOutside();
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
    m_form.OnDropChanges(changes.strSource, changes.strFrameRate);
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
