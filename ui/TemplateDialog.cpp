#include "TemplateDialog.h"

#include "DataExchange.h"
#include "DialogInitData.h"
#include "SpinButtonCtrl.h"

#include <QCloseEvent>
#include <QCollator>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QUrl>

// The window of a CTemplateDialog: hands the toolkit's dialog events to the dialog object.
class CDialogWindow : public QDialog
{
public:
    explicit CDialogWindow(CTemplateDialog& owner) : m_owner(owner)
    {
        auto* pHelp = new QShortcut(QKeySequence(Qt::Key_F1), this);
        pHelp->setContext(Qt::WindowShortcut);
        connect(pHelp, &QShortcut::activated, this, [this] { m_owner.OnHelp(); });
    }

    // Escape, the close box and Alt+F4 arrive here; Enter presses the default button itself.
    void reject() override { m_owner.OnCommand(IDCANCEL); }
    void accept() override { m_owner.OnCommand(IDOK); }

    /// Takes file drags from every control, so that a field never swallows a file's name as
    /// text; other drags still reach the controls.
    void AcceptFileDrops(bool bAccept)
    {
        setAcceptDrops(bAccept);
        for (QWidget* pChild : findChildren<QWidget*>())
        {
            if (bAccept)
                pChild->installEventFilter(this);
            else
                pChild->removeEventFilter(this);
        }
    }

protected:
    void dragEnterEvent(QDragEnterEvent* pEvent) override { HandleDrag(pEvent); }
    void dragMoveEvent(QDragMoveEvent* pEvent) override { HandleDrag(pEvent); }
    void dropEvent(QDropEvent* pEvent) override { HandleDrag(pEvent); }

    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        const QEvent::Type type = pEvent->type();
        if ((type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) &&
            HandleDrag(static_cast<QDropEvent*>(pEvent)))
        {
            return true;
        }
        return QDialog::eventFilter(pWatched, pEvent);
    }

private:
    static QStringList LocalFiles(const QMimeData* pMimeData)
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

    // True when the drag carries local files: the window takes it, and a drop goes to the
    // dialog object.
    bool HandleDrag(QDropEvent* pEvent)
    {
        const QStringList files = LocalFiles(pEvent->mimeData());
        if (files.isEmpty())
            return false;
        pEvent->acceptProposedAction();
        if (pEvent->type() == QEvent::Drop)
            m_owner.OnDropFiles(files);
        return true;
    }

    CTemplateDialog& m_owner;
};

CTemplateDialog::CTemplateDialog(const DialogTemplate& dlgTemplate,
                                 CUserInteraction& userInteraction, QString strAppName)
    : m_template(dlgTemplate), m_userInteraction(userInteraction),
      m_strAppName(std::move(strAppName))
{
}

// A window still up here is deleted without OnDestroy: the derived part is already gone.
CTemplateDialog::~CTemplateDialog() = default;

int CTemplateDialog::DoModal()
{
    m_bInModalLoop = true;
    if (!Create())
    {
        m_bInModalLoop = false;
        return -1;
    }
    CenterWindow();
    m_pWnd->exec();
    m_bInModalLoop = false;
    DestroyWindow();
    return m_nEndCode;
}

bool CTemplateDialog::Create()
{
    if (m_pWnd)
        return true;
    m_bEnded = false;
    m_nEndCode = -1;
    m_pWnd = std::make_unique<CDialogWindow>(*this);
    CreateControls();
    const bool bDefaultFocus = OnInitDialog();
    if (m_bEnded)
    {
        DestroyWindow();
        m_nEndCode = -1;
        return false;
    }
    if (bDefaultFocus)
        SetFocusToFirstTabStop();
    return true;
}

void CTemplateDialog::ShowWindow()
{
    if (!m_pWnd)
        return;
    CenterWindow();
    m_pWnd->show();
}

void CTemplateDialog::EndDialog(int nResult)
{
    m_nEndCode = nResult;
    m_bEnded = true;
    if (!m_pWnd || m_bDestroying)
        return;
    if (m_bInModalLoop)
    {
        // Ends exec(); DoModal destroys the window. During Create the window is not shown yet.
        m_pWnd->done(nResult);
        return;
    }
    m_pWnd->hide();
    // Not from inside the window's own event handling, which may still be on the stack.
    // Only this window: a later Create may have made another by then.
    const QPointer<QDialog> pEnded = m_pWnd.get();
    QMetaObject::invokeMethod(
        &m_queue,
        [this, pEnded]
        {
            if (pEnded && pEnded == m_pWnd.get())
                DestroyWindow();
        },
        Qt::QueuedConnection);
}

void CTemplateDialog::DestroyWindow()
{
    if (!m_pWnd || m_bDestroying)
        return;
    m_bDestroying = true;
    OnDestroy();
    m_controls.clear();
    m_pWnd.reset();
    m_bDestroying = false;
    std::vector<QString> messages;
    messages.swap(m_deferredMessages);
    for (const QString& strText : messages)
        m_userInteraction.MessageBox(nullptr, strText, m_strAppName, MessageIcon::Warning);
}

QDialog* CTemplateDialog::GetSafeHwnd() const
{
    return m_pWnd.get();
}

QWidget* CTemplateDialog::GetDlgItem(int nID) const
{
    for (const auto& [nControlID, pControl] : m_controls)
    {
        if (nControlID == nID)
            return pControl;
    }
    return nullptr;
}

bool CTemplateDialog::UpdateData(bool bSaveAndValidate)
{
    if (!m_pWnd)
        return false;
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return !dx.Failed();
}

void CTemplateDialog::SetIcon(const QIcon& icon, bool /*bBigIcon*/)
{
    // The toolkit derives every size of the window's icon from one set.
    if (m_pWnd)
        m_pWnd->setWindowIcon(icon);
}

void CTemplateDialog::DragAcceptFiles(bool bAccept)
{
    if (m_pWnd)
        m_pWnd->AcceptFileDrops(bAccept);
}

int CTemplateDialog::MessageBox(const QString& strText, MessageIcon eIcon)
{
    return m_userInteraction.MessageBox(m_pWnd.get(), strText, m_strAppName, eIcon);
}

int CTemplateDialog::ValidationMessageBox(const QString& strText)
{
    if (m_bDestroying)
    {
        m_deferredMessages.push_back(strText);
        return IDOK;
    }
    return m_userInteraction.MessageBox(m_pWnd.get(), strText, m_strAppName, MessageIcon::Warning);
}

void CTemplateDialog::DoDataExchange(CDataExchange* /*pDX*/) {}

bool CTemplateDialog::OnInitDialog()
{
    if (!ExecuteDlgInit() || !UpdateData(false))
    {
        EndDialog(-1);
        return false;
    }
    return true;
}

void CTemplateDialog::OnDestroy() {}

void CTemplateDialog::OnCommand(int nID)
{
    if (nID == IDOK)
        OnOK();
    else if (nID == IDCANCEL)
        OnCancel();
}

void CTemplateDialog::OnOK()
{
    if (UpdateData(true))
        EndDialog(IDOK);
}

void CTemplateDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CTemplateDialog::OnHelp() {}

void CTemplateDialog::OnDropFiles(const QStringList& /*files*/) {}

void CTemplateDialog::CreateControls()
{
    CDialogWindow& wnd = *m_pWnd;
    // A plain window type, not a dialog type: a dialog without an owner is made transient for
    // the application on some platforms and then gets no task-bar button.
    wnd.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    wnd.setWindowTitle(QString::fromLatin1(m_template.pszCaption));
    const QFont font = ChooseDialogFont(m_template.pszFaceName, m_template.nPointSize);
    wnd.setFont(font);
    m_baseUnits = BaseUnitsForFont(font);
    const QRect rcClient = MapDialogRect(0, 0, m_template.cx, m_template.cy, m_baseUnits);
    wnd.setFixedSize(rcClient.size());

    QWidget* pPrevious = nullptr;
    std::vector<QWidget*> tabStops;
    std::vector<std::pair<QLabel*, std::size_t>> mnemonicLabels; // label, tab stops before it
    for (const ControlTemplate& control : m_template.controls)
    {
        const QString strText = QString::fromLatin1(control.pszText);
        const QRect rc = MapDialogRect(control.x, control.y, control.cx, control.cy, m_baseUnits);
        QWidget* pWidget = nullptr;
        switch (control.eKind)
        {
        case ControlKind::Label:
        {
            auto* pLabel = new QLabel(strText, &wnd);
            pLabel->setWordWrap(true);
            pLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            pLabel->setGeometry(rc);
            if (strText.contains(QLatin1Char('&')))
                mnemonicLabels.emplace_back(pLabel, tabStops.size());
            pWidget = pLabel;
            break;
        }
        case ControlKind::Edit:
        {
            auto* pEdit = new QLineEdit(strText, &wnd);
            pEdit->setGeometry(rc);
            pWidget = pEdit;
            break;
        }
        case ControlKind::Button:
        {
            auto* pButton = new QPushButton(strText, &wnd);
            pButton->setAutoDefault(true);
            pButton->setDefault(control.eStyle == StyleKind::DefaultButton);
            pButton->setGeometry(rc);
            const int nID = control.nID;
            QObject::connect(pButton, &QPushButton::clicked, &wnd, [this, nID] { OnCommand(nID); });
            pWidget = pButton;
            break;
        }
        case ControlKind::UpDown:
        {
            auto* pUpDown = new CUpDownControl(&wnd);
            // The buddy is the control before it; the arrows take the right end of its
            // rectangle, at its height, and the buddy gives that strip up.
            if (auto* pBuddy = qobject_cast<QLineEdit*>(pPrevious))
            {
                const QRect rcBuddy = pBuddy->geometry();
                const int cxArrows = std::min(rc.width(), rcBuddy.width());
                pBuddy->setGeometry(rcBuddy.adjusted(0, 0, -cxArrows, 0));
                pUpDown->setGeometry(rcBuddy.right() + 1 - cxArrows, rcBuddy.top(), cxArrows,
                                     rcBuddy.height());
                pUpDown->SetBuddy(pBuddy);
            }
            else
            {
                pUpDown->setGeometry(rc);
            }
            pWidget = pUpDown;
            break;
        }
        case ControlKind::ComboBox:
        {
            auto* pCombo = new QComboBox(&wnd);
            // Editable at once, before anything else: a line edit added later would come after
            // the buttons in the focus chain.
            pCombo->setEditable(true);
            pCombo->setInsertPolicy(QComboBox::NoInsert);
            pCombo->setCompleter(nullptr); // it would swallow the first Enter
            // The template's height covers the open list; the field's own follows the font.
            pCombo->setGeometry(rc.x(), rc.y(), rc.width(), pCombo->sizeHint().height());
            pWidget = pCombo;
            break;
        }
        }
        const bool bTabStop = IsTabStop(control.eStyle);
        pWidget->setFocusPolicy(bTabStop ? Qt::StrongFocus : Qt::NoFocus);
        if (bTabStop)
            tabStops.push_back(pWidget);
        if (control.nID != -1)
            m_controls.emplace_back(control.nID, pWidget);
        pPrevious = pWidget;
    }

    for (std::size_t i = 1; i < tabStops.size(); ++i)
        QWidget::setTabOrder(tabStops[i - 1], tabStops[i]);
    // A label's mnemonic moves the focus to the first tab stop after it.
    for (const auto& [pLabel, nTabStopsBefore] : mnemonicLabels)
    {
        if (nTabStopsBefore < tabStops.size())
            pLabel->setBuddy(tabStops[nTabStopsBefore]);
    }
}

bool CTemplateDialog::ExecuteDlgInit()
{
    const auto records = ParseDialogInitData(m_template.initData);
    if (!records)
        return false;
    for (const DialogInitRecord& record : *records)
    {
        auto* pCombo = qobject_cast<QComboBox*>(GetDlgItem(record.nControlID));
        if (pCombo == nullptr || record.nMessage != kInitComboAddString)
            return false;
        AddStringSorted(*pCombo, QString::fromLatin1(record.strText));
    }
    return true;
}

void CTemplateDialog::CenterWindow()
{
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    if (pScreen == nullptr)
        return;
    const QRect rcWork = pScreen->availableGeometry();
    m_pWnd->winId(); // the platform window knows its frame
    QRect rcWindow = m_pWnd->frameGeometry();
    rcWindow.moveCenter(rcWork.center());
    // A window larger than the work area keeps its top-left corner inside it.
    rcWindow.moveLeft(
        std::max(rcWork.left(), std::min(rcWindow.left(), rcWork.right() + 1 - rcWindow.width())));
    rcWindow.moveTop(
        std::max(rcWork.top(), std::min(rcWindow.top(), rcWork.bottom() + 1 - rcWindow.height())));
    m_pWnd->move(rcWindow.topLeft());
}

void CTemplateDialog::SetFocusToFirstTabStop()
{
    for (const ControlTemplate& control : m_template.controls)
    {
        if (!IsTabStop(control.eStyle))
            continue;
        if (QWidget* pControl = GetDlgItem(control.nID))
        {
            pControl->setFocus(Qt::TabFocusReason);
            if (auto* pEdit = qobject_cast<QLineEdit*>(pControl))
                pEdit->selectAll();
        }
        return;
    }
}

int AddStringSorted(QComboBox& comboBox, const QString& strText)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    int nIndex = 0;
    while (nIndex < comboBox.count() && collator.compare(comboBox.itemText(nIndex), strText) <= 0)
        ++nIndex;
    comboBox.insertItem(nIndex, strText);
    return nIndex;
}
