// The settings file around the converter window: loaded when the dialog is made, written once
// while it closes, whichever way it closes (a termination signal included), and never by a
// conversion.

#include "WindowFixture.h"

#include "TerminationSignals.h"
#include "tst_dialogmodal.h"

#include <QFileDialog>
#include <QMessageBox>

#include <QTimer>

#include <csignal>

namespace
{

// Stored values that differ from every default, so a row that leaves a field alone shows that
// field coming back unchanged; Output has no field in the window and stays Out.txt in every
// expected file.
const QByteArray kStoredIni = "[Settings]\n"
                              "Source=old.srt\n"
                              "Output=Out.txt\n"
                              "Offset=4\n"
                              "TimeScale=7\n"
                              "FrameRate=24\nOutputType=Text\n";

// The warning text the form gives for a field that holds no integer; it is matched against both
// recorded messages and the text of a real box.
const QString kIntegerMessage = QStringLiteral("Please enter an integer.");

// Builds the expected settings file line by line, in the order it is written and without line
// ends, to match IniLines; for example ("new.srt", "Out.txt", -50, -12, "30") gives
// "Source=new.srt", "Offset=-50", "TimeScale=-12" and "FrameRate=30", with OutputType always Text.
QStringList SettingsLines(const QString& strSource, const QString& strOutput, int nOffset,
                          int nTimeScale, const QString& strFrameRate)
{
    return {QStringLiteral("[Settings]"),
            QStringLiteral("Source=") + strSource,
            QStringLiteral("Output=") + strOutput,
            QStringLiteral("Offset=%1").arg(nOffset),
            QStringLiteral("TimeScale=%1").arg(nTimeScale),
            QStringLiteral("FrameRate=") + strFrameRate,
            QStringLiteral("OutputType=Text")};
}

// An unreadable or missing file yields an empty array, so a deleted output fails the comparison
// with "old" rather than passing it.
QByteArray ReadFile(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// QTest columns and QFETCH need these types registered; the optional form lets a row say that
// nothing is typed.
Q_DECLARE_METATYPE(DialogFields)
Q_DECLARE_METATYPE(std::optional<DialogFields>)

class TestDialogSettings : public QObject
{
    Q_OBJECT

private slots:
    void closeWritesSettings_data();
    void closeWritesSettings();
    void runOutputReachesFileOnlyAtClose();
    void everyWayOfClosingWritesOnce_data();
    void everyWayOfClosingWritesOnce();
    void signalWhileAModalIsUp_data();
    void signalWhileAModalIsUp();
    void runAbandonedWhenClosedDuringItsChooser();
    void closedFromOutsideDuringSaveRunsNothing();
};

void TestDialogSettings::closeWritesSettings_data()
{
    // A null array means no file is written at all, which differs from writing an empty one; typed
    // empty means the loaded fields are left as they are.
    QTest::addColumn<QByteArray>("ini"); // null: no settings file yet
    QTest::addColumn<std::optional<DialogFields>>("typed");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<DialogFields>("reopened");
    QTest::addColumn<QString>("message");

    QTest::newRow("first run, nothing changed")
        << QByteArray() << std::optional<DialogFields>()
        << SettingsLines("In.srt", "Out.txt", 0, 0, "25 (PAL)")
        << DialogFields{"In.srt", "0", "0", "25 (PAL)"} << QString();
    QTest::newRow("edited") << kStoredIni
                            << std::optional<DialogFields>({"new.srt", "-50", "-12", "30"})
                            << SettingsLines("new.srt", "Out.txt", -50, -12, "30")
                            << DialogFields{"new.srt", "-50", "-12", "30"} << QString();
    QTest::newRow("source emptied")
        << kStoredIni << std::optional<DialogFields>({"", "4", "7", "24"})
        << SettingsLines("", "Out.txt", 4, 7, "24") << DialogFields{"", "4", "7", "24"}
        << QString();
    // A field that fails keeps its member and every later one: offset, source, stretch, rate.
    QTest::newRow("invalid offset")
        << kStoredIni << std::optional<DialogFields>({"new.srt", "x", "-12", "30"})
        << SettingsLines("old.srt", "Out.txt", 4, 7, "24")
        << DialogFields{"old.srt", "4", "7", "24"} << kIntegerMessage;
    // Traced through the read order: offset -50 and source new.srt are read and kept before "1.5"
    // fails, so TimeScale stays 7 and FrameRate stays 24 rather than 30.
    QTest::newRow("invalid stretch")
        << kStoredIni << std::optional<DialogFields>({"new.srt", "-50", "1.5", "30"})
        << SettingsLines("new.srt", "Out.txt", -50, 7, "24")
        << DialogFields{"new.srt", "-50", "7", "24"} << kIntegerMessage;
}

void TestDialogSettings::closeWritesSettings()
{
    QFETCH(QByteArray, ini);
    QFETCH(std::optional<DialogFields>, typed);
    QFETCH(QStringList, written);
    QFETCH(DialogFields, reopened);
    QFETCH(QString, message);

    CWindowFixture fixture;
    // Only a non-null array creates the file, so the first row starts from the dialog's defaults.
    if (!ini.isNull())
        fixture.WriteIni(ini);
    auto pDlg = fixture.Open();
    QVERIFY(pDlg);
    if (typed)
        TypeFields(*pDlg, *typed);
    // The hook runs as each message is recorded. It notes whether the window was already hidden
    // and the box had no owner, and takes a snapshot of the file at that moment, which shows that
    // the write came before the warning.
    bool bWindowGoneAtMessage = false;
    std::optional<QStringList> iniAtMessage;
    fixture.m_ui.m_fnOnMessage = [&](const CRecordingUserInteraction::MessageRecord& record)
    {
        bWindowGoneAtMessage = !pDlg->isVisible() && !record.bHadOwner;
        iniAtMessage = fixture.IniLines();
    };

    // Exit must hide and destroy the window before the settings are checked, since the write
    // happens during the close.
    CloseWithExit(*pDlg);

    QCOMPARE(fixture.IniLines(), std::optional<QStringList>(written));
    if (message.isEmpty())
    {
        QVERIFY(fixture.m_ui.m_messages.empty());
    }
    else
    {
        QCOMPARE(fixture.m_ui.m_messages.size(), std::size_t{1});
        QCOMPARE(fixture.m_ui.m_messages[0].strText, message);
        QVERIFY(bWindowGoneAtMessage);
        // The settings were written while the window still stood, before the message.
        QCOMPARE(iniAtMessage, std::optional<QStringList>(written));
    }

    // The next start shows what was written.
    pDlg.reset();
    fixture.m_ui.m_messages.clear();
    auto pNext = fixture.Open();
    QVERIFY(pNext);
    QCOMPARE(ReadFields(*pNext), reopened);
}

// The conversion writes its output file and updates the form's Output at once, but the settings
// file keeps its old bytes until the window closes.
void TestDialogSettings::runOutputReachesFileOnlyAtClose()
{
    CWindowFixture fixture;
    const QByteArray ini =
        "[Settings]\nSource=" + QFile::encodeName(FixturePath("two_records.srt")) +
        "\nOutput=Out.txt\nOffset=0\nTimeScale=0\nFrameRate=25 (PAL)\nOutputType=Text\n";
    fixture.WriteIni(ini);
    auto pDlg = fixture.Open();
    QVERIFY(pDlg);
    const QString strOutput = fixture.FilePath(QStringLiteral("converted.txt"));
    // The recording seam gives this path as the next chooser answer, so Save converts into the
    // temporary folder.
    fixture.m_ui.m_chooserAnswers.push_back(Bytes(strOutput));

    Click(*pDlg, "IDC_SAVE");
    QVERIFY(QFile::exists(strOutput));
    QCOMPARE(pDlg->Form().Settings().m_strOutput, Bytes(strOutput));
    QFile file(fixture.IniPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The bytes are compared with what was written, so any early rewrite of the settings file,
    // even one that keeps the same values, fails here.
    QCOMPARE(file.readAll(), ini);
    file.close();

    CloseWithExit(*pDlg);
    const std::optional<QStringList> lines = fixture.IniLines();
    QVERIFY(lines);
    // value(2) is the Output line, after the section header and Source; value returns an empty
    // string on a short file, so the comparison fails instead of reading past the end.
    QCOMPARE(lines->value(2), QStringLiteral("Output=") + strOutput);
}

void TestDialogSettings::everyWayOfClosingWritesOnce_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Exit") << "exit";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("close box") << "close";
    QTest::newRow("SIGTERM") << "sigterm";
    QTest::newRow("SIGHUP") << "sighup";
}

// exec runs the dialog's own loop. The zero-delay timer then fires inside that loop, with the
// window already shown, and closes it in the way the row names.
void TestDialogSettings::everyWayOfClosingWritesOnce()
{
    QFETCH(QString, way);

    CWindowFixture fixture;
    fixture.WriteIni(kStoredIni);
    auto pDlg = fixture.Make();
    CConverterDlg& dlg = *pDlg;
    // As the program's start-up wires them.
    CTerminationSignals terminationSignals;
    // The check is kept here so that the signal rows cannot pass while the handlers are not
    // installed.
    QVERIFY(terminationSignals.IsActive());
    QObject::connect(&terminationSignals, &CTerminationSignals::Received, &dlg,
                     &CConverterDlg::CloseFromOutside);
    // An edited source and an invalid stretch: one read-back at the close reads the source and
    // warns once, so a second read-back (or a second write) would show.
    QTimer::singleShot(0,
                       [&]
                       {
                           QVERIFY(dlg.isVisible());
                           Edit(dlg, "IDC_SOURCE")->setText(QStringLiteral("new.srt"));
                           Edit(dlg, "IDC_STRETCH")->setText(QStringLiteral("x"));
                           if (way == u"exit")
                           {
                               Click(dlg, "IDCANCEL");
                           }
                           else if (way == u"escape")
                           {
                               QWidget* pFocus = dlg.focusWidget();
                               // Escape goes to the focused widget, as a key press would, and
                               // falls back to the dialog when nothing has focus.
                               QTest::keyClick(pFocus != nullptr ? pFocus : &dlg, Qt::Key_Escape);
                           }
                           else if (way == u"close")
                           {
                               dlg.close();
                           }
                           else
                           {
                               // The window closes once the loop has read the signal.
                               std::raise(way == u"sigterm" ? SIGTERM : SIGHUP);
                               // No done(-2) check follows a raised signal, because the window
                               // closes only later, once the loop has handled the signal.
                               return;
                           }
                           // A way that does not close leaves the loop running: end it so the test
                           // can fail.
                           if (dlg.isVisible())
                               dlg.QDialog::done(-2);
                       });
    // A signal that never arrives must not hang the test either.
    QTimer::singleShot(10000, &dlg,
                       [&]
                       {
                           if (dlg.isVisible())
                               dlg.QDialog::done(-2);
                       });

    // Every way of closing must end in Rejected.
    QCOMPARE(dlg.exec(), int(QDialog::Rejected));
    // Source is read before stretch, so new.srt is stored, while the failing "x" keeps TimeScale
    // at 7 and FrameRate at 24.
    QCOMPARE(fixture.IniLines(),
             std::optional<QStringList>(SettingsLines("new.srt", "Out.txt", 4, 7, "24")));
    // Nobody answers a box after a logout: a signal shows none.
    QCOMPARE(fixture.m_ui.m_messages.size(), std::size_t{way.startsWith(u"sig") ? 0u : 1u});

    // Nothing writes them again afterwards, a second close or the dialog's end included.
    QVERIFY(QFile::remove(fixture.IniPath()));
    // The file is deleted first, so a second reject, the dialog's destruction or a late queued
    // event that wrote again would make the file reappear.
    dlg.reject();
    pDlg.reset();
    QCoreApplication::processEvents();
    QVERIFY(!QFile::exists(fixture.IniPath()));
}

void TestDialogSettings::signalWhileAModalIsUp_data()
{
    QTest::addColumn<QString>("modal");
    QTest::newRow("Save's warning") << "message";
    QTest::newRow("Save's chooser") << "chooser";
}

// The real interaction seam is used so that real boxes and a real chooser appear. Each one runs
// its own modal loop, which a raised SIGTERM has to end.
void TestDialogSettings::signalWhileAModalIsUp()
{
    // A logout while a box or the chooser stands over the window: it goes, the window closes
    // writing the settings once, no box follows, and the old output is left alone.
    QFETCH(QString, modal);
    CWindowFixture fixture;
    fixture.WriteIni("[Settings]\nSource=old.srt\nOutput=out.txt\nOffset=4\nTimeScale=7\n"
                     "FrameRate=24\nOutputType=Text\n");
    // An existing output holding "old" shows that the cut-short Save overwrites nothing.
    const QString strOutput = fixture.FilePath(QStringLiteral("out.txt"));
    {
        QFile old(strOutput);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    CQtUserInteraction realUserInteraction;
    auto pDlg = fixture.Open(&realUserInteraction);
    QVERIFY(pDlg);
    CTerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &CTerminationSignals::Received, pDlg.get(),
                     &CConverterDlg::CloseFromOutside);
    const bool bMessage = modal == u"message";
    const QString strSource = FixturePath("two_records.srt");
    // Offset "x" makes Save warn before any chooser opens, while offset 5 lets the chooser open.
    TypeFields(*pDlg, {strSource, bMessage ? "x" : "5", "7", "24"});

    QStringList shown;
    bool bMissed = false;
    // Any box that comes is noted and answered, so that it cannot hold the test.
    QTimer boxWatch;
    QObject::connect(&boxWatch, &QTimer::timeout,
                     [&]
                     {
                         if (auto* pBox =
                                 qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                         {
                             shown << pBox->text();
                             pBox->button(QMessageBox::Ok)->click();
                         }
                     });
    if (bMessage)
    {
        WhenModal<QMessageBox>(
            [&](QMessageBox* pBox)
            {
                shown << pBox->text();
                boxWatch.start(10);
                std::raise(SIGTERM);
            },
            &bMissed);
    }
    else
    {
        boxWatch.start(10);
        WhenModal<QFileDialog>([&](QFileDialog*) { std::raise(SIGTERM); }, &bMissed);
    }
    // The click blocks in the modal's loop, where the WhenModal timer finds the modal and raises
    // the signal.
    Click(*pDlg, "IDC_SAVE");
    QTRY_VERIFY(!pDlg->isVisible());
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);

    // bMissed stays false only when the awaited kind of modal really appeared.
    QVERIFY(!bMissed);
    QCOMPARE(shown, bMessage ? QStringList{kIntegerMessage} : QStringList{});
    // With the warning, offset fails first, so the stored old.srt and 4 remain; with the chooser,
    // the typed source and 5 are both read.
    QCOMPARE(fixture.IniLines(), std::optional<QStringList>(
                                     SettingsLines(bMessage ? QStringLiteral("old.srt") : strSource,
                                                   "out.txt", bMessage ? 4 : 5, 7, "24")));
    QCOMPARE(ReadFile(strOutput), QByteArray("old"));
}

void TestDialogSettings::runAbandonedWhenClosedDuringItsChooser()
{
    // The chooser answers after the window was closed from outside: nothing is written.
    CWindowFixture fixture;
    // Only Source is stored, so every other field starts at its default.
    fixture.WriteIni("[Settings]\nSource=" + QFile::encodeName(FixturePath("two_records.srt")) +
                     "\n");
    auto pDlg = fixture.Open();
    QVERIFY(pDlg);
    const QString strOutput = fixture.FilePath(QStringLiteral("out.txt"));
    fixture.m_ui.m_chooserAnswers.push_back(Bytes(strOutput));
    // Runs as the chooser is recorded, before its queued answer reaches the dialog, so the window
    // is already closed when the answer arrives.
    fixture.m_ui.m_fnOnChooser = [&](const CRecordingUserInteraction::ChooserRecord&)
    { pDlg->CloseFromOutside(); };
    Click(*pDlg, "IDC_SAVE");
    QVERIFY(!pDlg->isVisible());
    // Exactly one chooser is asked for, and its answer must produce no output and no message.
    QCOMPARE(fixture.m_ui.m_choosers.size(), std::size_t{1});
    QVERIFY(!QFile::exists(strOutput));
    QVERIFY(fixture.m_ui.m_messages.empty());
}

void TestDialogSettings::closedFromOutsideDuringSaveRunsNothing()
{
    // Closed while Save's warning is up: nothing follows it, neither a run nor a held box.
    CWindowFixture fixture;
    fixture.WriteIni("[Settings]\nSource=" + QFile::encodeName(FixturePath("two_records.srt")) +
                     "\n");
    auto pDlg = fixture.Open();
    QVERIFY(pDlg);
    Edit(*pDlg, "IDC_OFFSET")->setText(QStringLiteral("x"));
    fixture.m_ui.m_chooserAnswers.push_back(Bytes(fixture.FilePath(QStringLiteral("out.txt"))));
    fixture.m_ui.m_fnOnMessage = [&](const CRecordingUserInteraction::MessageRecord& record)
    {
        // Only the owned box, Save's warning, triggers the close; a box without an owner would
        // come from the closing read-back.
        if (record.bHadOwner)
            pDlg->CloseFromOutside();
    };
    Click(*pDlg, "IDC_SAVE");
    QVERIFY(!pDlg->isVisible());
    // The queued chooser answer is never consumed, because the run stops at the warning.
    QVERIFY(fixture.m_ui.m_choosers.empty());
    QVERIFY(!QFile::exists(fixture.FilePath(QStringLiteral("out.txt"))));
    QCOMPARE(fixture.m_ui.m_messages.size(), std::size_t{1}); // Save's warning alone
}

// Builds main, which creates the application and runs each private slot, each one fed by the rows
// of its _data slot.
QTEST_MAIN(TestDialogSettings)
#include "tst_dialogsettings.moc"
