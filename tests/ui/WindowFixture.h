#pragma once

// The one fixture of the window tests: a converter window made the way the program makes it,
// from an "executable" in a folder of its own (which decides the settings file and the
// application's name), with the recording seam answering choosers and message boxes.

#include "ConverterDlg.h"
#include "ExecutablePath.h"
#include "IntegerSpinBox.h"
#include "PathBytes.h"
#include "RecordingUserInteraction.h"
#include "SettingsStore.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

inline std::string Bytes(const QString& strPath)
{
    return QFile::encodeName(strPath).toStdString();
}

inline QString FixtureDir()
{
    return QStringLiteral(QUORVANE_TEST_DATA "/ui");
}

inline QString FixturePath(const char* pszName)
{
    return FixtureDir() + u'/' + QString::fromLatin1(pszName);
}

/// The four fields of the window, read or typed as a user sees them.
struct DialogFields
{
    QString strSource;
    QString strOffset;
    QString strStretch;
    QString strFrameRate;

    bool operator==(const DialogFields&) const = default;
};

inline char* toString(const DialogFields& fields)
{
    return qstrdup(
        QStringLiteral("source \"%1\", offset \"%2\", stretch \"%3\", rate \"%4\"")
            .arg(fields.strSource, fields.strOffset, fields.strStretch, fields.strFrameRate)
            .toUtf8()
            .constData());
}

class CWindowFixture
{
public:
    explicit CWindowFixture(QString strExeName = QStringLiteral("quorvane"))
        : m_strExeName(std::move(strExeName))
    {
    }

    /// The executable's path: the settings file is its name with ".ini" beside it.
    std::string ExePath() const { return Bytes(m_dir.filePath(m_strExeName)); }
    QString IniPath() const { return m_dir.filePath(m_strExeName + QStringLiteral(".ini")); }
    QString DirPath() const { return m_dir.path(); }
    QString FilePath(const QString& strName) const { return m_dir.filePath(strName); }

    void WriteIni(const QByteArray& text) const
    {
        QFile file(IniPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    /// The settings file's lines without their line ends; nothing when there is no file.
    std::optional<QStringList> IniLines() const
    {
        QFile file(IniPath());
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        QStringList lines = QString::fromLocal8Bit(file.readAll()).split(u'\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        for (QString& strLine : lines)
        {
            if (strLine.endsWith(u'\r'))
                strLine.chop(1);
        }
        return lines;
    }

    /// A dialog made as the program's start-up makes it, not shown; the recording seam unless
    /// another is given.
    std::unique_ptr<CConverterDlg> Make(CUserInteraction* pUserInteraction = nullptr)
    {
        const std::string strExePath = ExePath();
        m_settingsFiles.push_back(
            std::make_unique<CFormSettingsFile>(SettingsPathForExecutable(strExePath)));
        auto pDlg = std::make_unique<CConverterDlg>(
            pUserInteraction != nullptr ? *pUserInteraction : m_ui, *m_settingsFiles.back(),
            StringFromPathBytes(ApplicationNameForExecutable(strExePath)));
#ifdef QUORVANE_VIDEO
        pDlg->SetVideoRateHelper(m_strVideoHelper,
                                 std::chrono::seconds{QUORVANE_VIDEO_HELPER_SECONDS_FOR_TESTS});
#endif
        return pDlg;
    }

    /// A dialog made and shown, its window active; null when it could not be activated.
    std::unique_ptr<CConverterDlg> Open(CUserInteraction* pUserInteraction = nullptr)
    {
        auto pDlg = Make(pUserInteraction);
        pDlg->show();
        if (!QTest::qWaitForWindowActive(pDlg.get()))
            return nullptr;
        return pDlg;
    }

    CRecordingUserInteraction m_ui;
#ifdef QUORVANE_VIDEO
    /// What reads a dropped video in the windows made here.
    std::string m_strVideoHelper = QUORVANE_VIDEO_HELPER_FOR_TESTS;
#endif

private:
    QString m_strExeName;
    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<CFormSettingsFile>> m_settingsFiles; ///< one for each window made
};

/// The control with the name (IDC_SOURCE, IDCANCEL ...), found as a tool finds it: by its object
/// name among the window's own children. A name that no control carries ends the test run.
inline QWidget* Control(const CConverterDlg& dlg, const QString& strName)
{
    auto* pControl = dlg.findChild<QWidget*>(strName, Qt::FindDirectChildrenOnly);
    if (pControl == nullptr)
        qFatal("the window has no control named %s", qPrintable(strName));
    return pControl;
}

inline CIntegerSpinBox* Spin(const CConverterDlg& dlg, const QString& strName)
{
    return qobject_cast<CIntegerSpinBox*>(Control(dlg, strName));
}

inline QComboBox* FrameRateBox(const CConverterDlg& dlg)
{
    return qobject_cast<QComboBox*>(Control(dlg, QStringLiteral("IDC_FRAMERATE")));
}

/// The text field of the source, offset, stretch or frame-rate control.
inline QLineEdit* Edit(const CConverterDlg& dlg, const QString& strName)
{
    QWidget* pControl = Control(dlg, strName);
    if (auto* pSpin = qobject_cast<CIntegerSpinBox*>(pControl))
        return pSpin->lineEdit();
    if (auto* pCombo = qobject_cast<QComboBox*>(pControl))
        return pCombo->lineEdit();
    return qobject_cast<QLineEdit*>(pControl);
}

/// The name of the control that holds pWidget (a control may have inner widgets), or nothing.
inline QString ControlNameOf(const CConverterDlg& dlg, const QWidget* pWidget)
{
    for (; pWidget != nullptr; pWidget = pWidget->parentWidget())
    {
        if (pWidget->parentWidget() == &dlg)
            return pWidget->objectName();
    }
    return {};
}

inline DialogFields ReadFields(const CConverterDlg& dlg)
{
    return {Edit(dlg, "IDC_SOURCE")->text(), Edit(dlg, "IDC_OFFSET")->text(),
            Edit(dlg, "IDC_STRETCH")->text(), FrameRateBox(dlg)->currentText()};
}

inline void TypeFields(const CConverterDlg& dlg, const DialogFields& fields)
{
    Edit(dlg, "IDC_SOURCE")->setText(fields.strSource);
    Edit(dlg, "IDC_OFFSET")->setText(fields.strOffset);
    Edit(dlg, "IDC_STRETCH")->setText(fields.strStretch);
    FrameRateBox(dlg)->setEditText(fields.strFrameRate);
}

inline void Click(const CConverterDlg& dlg, const QString& strName)
{
    auto* pButton = qobject_cast<QPushButton*>(Control(dlg, strName));
    QVERIFY(pButton != nullptr);
    pButton->click();
}

/// Leaves with Exit, the way most users close the window, and waits until the window is gone.
inline void CloseWithExit(const CConverterDlg& dlg)
{
    Click(dlg, "IDCANCEL");
    QTRY_VERIFY(!dlg.isVisible());
}

/// The commands the window received, in order: Browse and Save clicked (by mouse, Enter or a
/// mnemonic), and the cancel path (IDCANCEL) however it was taken.
class CCommandLog
{
public:
    explicit CCommandLog(CConverterDlg& dlg)
    {
        for (const char* pszButton : {"IDC_BROWSE", "IDC_SAVE"})
        {
            QObject::connect(qobject_cast<QPushButton*>(Control(dlg, pszButton)),
                             &QPushButton::clicked, &dlg,
                             [this, pszButton] { m_commands.append(pszButton); });
        }
        QObject::connect(&dlg, &QDialog::rejected, &dlg, [this] { m_commands.append("IDCANCEL"); });
    }

    QStringList m_commands;
};
