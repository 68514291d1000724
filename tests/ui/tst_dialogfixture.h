#pragma once

// A converter dialog in a folder of its own: the "executable" there decides the settings file and
// the application's name, and the recording seam answers the choosers and message boxes.

#include "ConverterDlg.h"
#include "UserInteraction.h"
#include "resources/Resource.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>
#include <string>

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

class CDialogFixture
{
public:
    /// The executable's path: the settings file is quorvane.ini beside it.
    std::string ExePath() const { return Bytes(m_dir.filePath(QStringLiteral("quorvane"))); }
    QString IniPath() const { return m_dir.filePath(QStringLiteral("quorvane.ini")); }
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

    /// A dialog with its window made, initialised and shown; the recording seam unless another
    /// is given.
    std::unique_ptr<CConverterDlg> Open(CUserInteraction* pUserInteraction = nullptr)
    {
        auto pDlg = std::make_unique<CConverterDlg>(
            pUserInteraction != nullptr ? *pUserInteraction : m_ui, ExePath());
        if (!pDlg->Create())
            return nullptr;
        pDlg->ShowWindow();
        return pDlg;
    }

    CRecordingUserInteraction m_ui;

private:
    QTemporaryDir m_dir;
};

inline QLineEdit* Edit(const CConverterDlg& dlg, int nID)
{
    return qobject_cast<QLineEdit*>(dlg.GetDlgItem(nID));
}

inline QComboBox* FrameRateBox(const CConverterDlg& dlg)
{
    return qobject_cast<QComboBox*>(dlg.GetDlgItem(IDC_FRAMERATE));
}

inline DialogFields ReadFields(const CConverterDlg& dlg)
{
    return {Edit(dlg, IDC_SOURCE)->text(), Edit(dlg, IDC_OFFSET)->text(),
            Edit(dlg, IDC_STRETCH)->text(), FrameRateBox(dlg)->currentText()};
}

inline void TypeFields(const CConverterDlg& dlg, const DialogFields& fields)
{
    Edit(dlg, IDC_SOURCE)->setText(fields.strSource);
    Edit(dlg, IDC_OFFSET)->setText(fields.strOffset);
    Edit(dlg, IDC_STRETCH)->setText(fields.strStretch);
    FrameRateBox(dlg)->setEditText(fields.strFrameRate);
}

inline void Click(const CConverterDlg& dlg, int nID)
{
    auto* pButton = qobject_cast<QPushButton*>(dlg.GetDlgItem(nID));
    QVERIFY(pButton != nullptr);
    pButton->click();
}

/// Leaves with Exit, the way most users close the window, and waits until the window is gone.
inline void CloseWithExit(const CConverterDlg& dlg)
{
    Click(dlg, IDCANCEL);
    QTRY_VERIFY(dlg.GetSafeHwnd() == nullptr);
}
