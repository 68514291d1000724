// Browse, Save and dropped files on the converter window, with the seam answering the choosers
// and recording the message boxes.

#include "WindowFixture.h"
#include "tst_dialogmodal.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Drives the converter window through Browse, Save and dropped files, and through the toolkit's
// real boxes and chooser. Most tests build a CWindowFixture, write a settings file, open the
// window, type fields, queue chooser answers in fixture.m_ui and click a control. They then
// compare the recorded chooser requests and messages, the fields, the form's settings and the
// files on disk. The real* tests pass a CQtUserInteraction and answer the modal widget through
// WhenModal, set up before the action that shows it. kLoadedIni opens the window with the fields
// "old.srt", "4", "7", "24".
const QByteArray kLoadedIni = "[Settings]\n"
                              "Source=old.srt\n"
                              "Output=Out.txt\n"
                              "Offset=4\n"
                              "TimeScale=7\n"
                              "FrameRate=24\n";

// The only message the checks expect with a warning icon; every other recorded text must come
// without one.
const QString kIntegerMessage = QStringLiteral("Please enter an integer.");

// The folder of the video fixtures; QUORVANE_TEST_DATA is pasted in as a string literal, so the
// path is fixed at build time.
QString VideoDir()
{
    return QStringLiteral(QUORVANE_TEST_DATA "/video");
}

// Table cells name the test's own folder "<dir>" and the fixtures' folder "<data>".
QString Expand(QString strText, const CWindowFixture& fixture)
{
    // Each placeholder is replaced everywhere it occurs, so "<dir>/out.txt" becomes the fixture's
    // own directory followed by "/out.txt". Other text passes through unchanged.
    return strText.replace(QStringLiteral("<dir>"), fixture.DirPath())
        .replace(QStringLiteral("<data>"), FixtureDir());
}

// The texts shown, one after another; a list in one string so that a failure shows them.
QString Texts(const std::vector<CRecordingUserInteraction::MessageRecord>& messages)
{
    // With no messages the join is an empty string, which is also what an empty expected
    // QStringList joins to, so "no message" rows compare equal.
    QStringList texts;
    for (const auto& message : messages)
        texts.append(message.strText);
    return texts.join(QStringLiteral(" / "));
}

// A file that cannot be opened reads as an empty array, so a missing output shows up as a content
// mismatch rather than an error.
QByteArray ReadFile(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Checks one recorded chooser request against what Browse (open mode) or Save (save mode) must ask
// for, and that the window owns it.
void CheckChooser(const CRecordingUserInteraction::ChooserRecord& chooser, const CConverterDlg& dlg,
                  QFileDialog::AcceptMode eAcceptMode)
{
    const FileChooserRequest& request = chooser.request;
    const bool bOpen = eAcceptMode == QFileDialog::AcceptOpen;
    QCOMPARE(request.eAcceptMode, eAcceptMode);
    // Only an existing file can be opened; the toolkit asks before a save replaces one.
    QCOMPARE(request.eFileMode, bOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // HideNameFilterDetails is why the real chooser lists each filter without its trailing
    // pattern, as realChooserBrowse sees.
    QCOMPARE(request.options, QFileDialog::Options(QFileDialog::HideNameFilterDetails));
    QCOMPARE(request.strDefaultSuffix, bOpen ? QStringLiteral("srt") : QStringLiteral("txt"));
    // Each filter carries its pattern twice; the second copy is the one the toolkit hides.
    const QStringList sourceFilters{"SubRip Files (*.srt) (*.srt)",
                                    "MicroDVD Files (*.sub;*.txt) (*.sub *.txt)",
                                    "Text Files (*.txt) (*.txt)", "All files (*.*) (*)"};
    const QStringList outputFilters{
        "Text Files (*.txt) (*.txt)",
        "MicroDVD for players, Central European windows-1250 (*.sub) (*.sub)",
        "MicroDVD for players, Cyrillic windows-1251 (*.sub) (*.sub)",
        "MicroDVD for players, Western windows-1252 (*.sub) (*.sub)",
        "MicroDVD for players, Greek windows-1253 (*.sub) (*.sub)",
        "MicroDVD for players, Turkish windows-1254 (*.sub) (*.sub)",
        "MicroDVD for players, Hebrew windows-1255 (*.sub) (*.sub)",
        "MicroDVD for players, Arabic windows-1256 (*.sub) (*.sub)",
        "MicroDVD for players, Baltic windows-1257 (*.sub) (*.sub)",
        "MicroDVD, UTF-8 (*.txt) (*.txt)",
        "All files (*.*) (*)"};
    QCOMPARE(request.nameFilters, bOpen ? sourceFilters : outputFilters);
    // One suffix per filter, in the same order: an open always defaults to "srt", even under "All
    // files". Save's first filter gives "txt", the eight MicroDVD-for-players filters "sub", and
    // the last two "txt" again.
    const QStringList sourceSuffixes{"srt", "srt", "srt", "srt"};
    const QStringList outputSuffixes{"txt", "sub", "sub", "sub", "sub", "sub",
                                     "sub", "sub", "sub", "txt", "txt"};
    QCOMPARE(request.filterSuffixes, bOpen ? sourceSuffixes : outputSuffixes);
    // The first filter is preselected, so the first suffix of each list is the one in effect when
    // the chooser opens.
    QCOMPARE(request.nInitialFilter, 0);
    QCOMPARE(request.strTitle,
             bOpen ? QStringLiteral("Open SubRip file") : QStringLiteral("Save MicroDVD file"));
    QCOMPARE(chooser.pOwner.data(), static_cast<const QWidget*>(&dlg));
}

// Applies the rules shared by every recorded box: the fixed caption, the window as owner, and the
// icon depending only on the text.
void CheckMessageBoxes(const CRecordingUserInteraction& ui, const CConverterDlg& dlg)
{
    for (const auto& message : ui.m_messages)
    {
        QCOMPARE(message.strCaption, QStringLiteral("quorvane"));
        QCOMPARE(message.pOwner.data(), static_cast<const QWidget*>(&dlg));
        // The exchange warns; what a run says comes without an icon.
        QVERIFY(message.eIcon ==
                (message.strText == kIntegerMessage ? MessageIcon::Warning : MessageIcon::None));
    }
}

// Drags local files onto a control (the window's background when it is the window) and drops them.
void Drop(QWidget* pTarget, const QList<QUrl>& urls, bool bWithText = false)
{
    // Lives on the stack; both events only borrow it, and they are sent synchronously before it
    // goes out of scope.
    QMimeData mime;
    mime.setUrls(urls);
    // Reads urls.first(), so bWithText needs at least one URL.
    if (bWithText)
        mime.setText(urls.first().toString());
    // A window gets a point two pixels inside its lower left corner, away from its child controls.
    // A control gets its centre, so the event reaches it and not the background.
    const QPoint pt =
        pTarget->isWindow() ? QPoint(2, pTarget->height() - 2) : pTarget->rect().center();
    // The enter event goes first so the target can accept the drag before the drop arrives.
    QDragEnterEvent enter(pt, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pTarget, &enter);
    QDropEvent drop(QPointF(pt), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pTarget, &drop);
}

} // namespace

// Lets DialogFields serve as a QTest column type and be read back with QFETCH.
Q_DECLARE_METATYPE(DialogFields)

class TestDialogCommands : public QObject
{
    Q_OBJECT

private slots:
    void browse_data();
    void browse();
    void save_data();
    void save();
    void invalidOffsetThenBrowseThenSave();
    void accentedPathsRoundTrip();
    void droppedFile_data();
    void droppedFile();
    void droppedVideoSavesAsTypedRate();
    void slowVideoRead_data();
    void slowVideoRead();
    void realMessageBoxes();
    void realYesNoBox_data();
    void realYesNoBox();
    void realChooserBrowse();
    void fifoSourceAndOutputNeverBlock();
};

// Each row gives the fields typed before Browse, the chooser's answer, the name the chooser must
// start from, the fields afterwards and the texts shown.
void TestDialogCommands::browse_data()
{
    QTest::addColumn<DialogFields>("typed");
    QTest::addColumn<QString>("answer"); // empty: the chooser is cancelled
    QTest::addColumn<QString>("initialName");
    QTest::addColumn<DialogFields>("after");
    QTest::addColumn<QStringList>("messages");

    // The rows of the rules are the form's (ConverterFormTest); here the window's chooser and its
    // fields.
    const DialogFields typed{"typed.srt", "12", "-3", "29"};
    // The typed rate "29" comes back as the preset text "29.97 (NTSC)" once the confirmed Browse
    // has exchanged the fields.
    QTest::newRow("confirmed") << typed << "/films/chosen.srt"
                               << "typed.srt"
                               << DialogFields{"/films/chosen.srt", "12", "-3", "29.97 (NTSC)"}
                               << QStringList{};
    // The stretch comes after the offset and the source: those two are read back.
    const DialogFields badStretch{"typed.srt", "12", "abc", "29"};
    // The failing "abc" ends the exchange. The typed offset "12" stays, but the stretch and the
    // typed rate "29" are replaced by the stored 7 and 24 from kLoadedIni.
    QTest::newRow("invalid stretch, confirmed")
        << badStretch << "/films/chosen.srt"
        << "typed.srt" << DialogFields{"/films/chosen.srt", "12", "7", "24"}
        << QStringList{kIntegerMessage};
}

void TestDialogCommands::browse()
{
    QFETCH(DialogFields, typed);
    QFETCH(QString, answer);
    QFETCH(QString, initialName);
    QFETCH(DialogFields, after);
    QFETCH(QStringList, messages);

    CWindowFixture fixture;
    fixture.WriteIni(kLoadedIni);
    auto pDlg = fixture.Open();
    QVERIFY(pDlg);
    // Confirms the starting point the rows assume before any typing.
    QCOMPARE(ReadFields(*pDlg), (DialogFields{"old.srt", "4", "7", "24"}));
    TypeFields(*pDlg, typed);
    // With no queued answer the recording chooser is taken as cancelled.
    if (!answer.isEmpty())
        fixture.m_ui.m_chooserAnswers.push_back(answer.toStdString());

    Click(*pDlg, "IDC_BROWSE");

    // Exactly one chooser: Browse asks once, whether or not a field failed.
    QCOMPARE(fixture.m_ui.m_choosers.size(), std::size_t{1});
    CheckChooser(fixture.m_ui.m_choosers[0], *pDlg, QFileDialog::AcceptOpen);
    // The chooser starts from the typed source name, not the stored "old.srt".
    QCOMPARE(QString::fromStdString(fixture.m_ui.m_choosers[0].request.strFileName), initialName);
    QCOMPARE(ReadFields(*pDlg), after);
    QCOMPARE(Texts(fixture.m_ui.m_messages), messages.join(QStringLiteral(" / ")));
    CheckMessageBoxes(fixture.m_ui, *pDlg);
    // A confirmed answer also reaches the form's stored settings, not only the field.
    if (!answer.isEmpty())
        QCOMPARE(QString::fromStdString(pDlg->Form().Settings().m_strSource), answer);
}

// Each row gives the typed fields, the output chooser's answer, whether the chooser must appear,
// the expected output bytes, the texts shown and the control expected to hold the focus.
void TestDialogCommands::save_data()
{
    QTest::addColumn<DialogFields>("typed");
    QTest::addColumn<QString>("answer"); // empty: the prompt is cancelled
    QTest::addColumn<bool>("prompted");
    QTest::addColumn<QByteArray>("output"); // null: no output file
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("focused"); // the control left with the focus, empty: not looked at

    // The rows of the run and its stops are the form's (ConverterFormTest); here the window's
    // chooser, boxes and focus.
    const QString strSource = QStringLiteral("<data>/two_records.srt");
    // The first UTF-16 row expects the same bytes as this one, so the source's encoding and mark
    // leave no trace in the output.
    QTest::newRow("two records") << DialogFields{strSource, "0", "0", "25 (PAL)"} << "<dir>/out.txt"
                                 << true << QByteArray("{25}{87}Hello|world\r\n{1500}{1551}Bye\r\n")
                                 << QStringList{} << QString();
    QTest::newRow("UTF-16 source with its mark, written without one")
        << DialogFields{QStringLiteral("<data>/two_records_utf16be.srt"), "0", "0", "25 (PAL)"}
        << "<dir>/out.txt" << true << QByteArray("{25}{87}Hello|world\r\n{1500}{1551}Bye\r\n")
        << QStringList{} << QString();
    // The missing source is reported before any chooser appears, so no output name is asked for
    // and no file is written.
    QTest::newRow("missing source")
        << DialogFields{"<dir>/missing.srt", "0", "0", "25 (PAL)"} << "<dir>/out.txt" << false
        << QByteArray() << QStringList{"File not found: <dir>/missing.srt\n"} << QString();
    // A failing field stops Save before the chooser, the rate typed after it included.
    QTest::newRow("invalid offset, rate typed after")
        << DialogFields{strSource, "abc", "0", "30"} << "<dir>/out.txt" << false << QByteArray()
        << QStringList{kIntegerMessage} << "IDC_OFFSET";
}

void TestDialogCommands::save()
{
    QFETCH(DialogFields, typed);
    QFETCH(QString, answer);
    QFETCH(bool, prompted);
    QFETCH(QByteArray, output);
    QFETCH(QStringList, messages);
    QFETCH(QString, focused);

    CWindowFixture fixture;
    fixture.WriteIni(kLoadedIni);
    auto pDlg = fixture.Open();
    QVERIFY(pDlg);
    // Placeholders are expanded only after the fixture exists, since they name its directory.
    typed.strSource = Expand(typed.strSource, fixture);
    TypeFields(*pDlg, typed);
    answer = Expand(answer, fixture);
    if (!answer.isEmpty())
        fixture.m_ui.m_chooserAnswers.push_back(Bytes(answer));

    Click(*pDlg, "IDC_SAVE");

    // A stop before the prompt must leave no chooser at all, not a cancelled one.
    QCOMPARE(fixture.m_ui.m_choosers.size(), std::size_t{prompted ? 1u : 0u});
    if (prompted)
    {
        CheckChooser(fixture.m_ui.m_choosers[0], *pDlg, QFileDialog::AcceptSave);
        // Save starts the chooser from the stored output name "Out.txt" of kLoadedIni.
        QCOMPARE(fixture.m_ui.m_choosers[0].request.strFileName, std::string("Out.txt"));
    }
    // Expected texts can name the fixture's directory too, so they are expanded before the
    // comparison.
    for (QString& strMessage : messages)
        strMessage = Expand(strMessage, fixture);
    QCOMPARE(Texts(fixture.m_ui.m_messages), messages.join(QStringLiteral(" / ")));
    CheckMessageBoxes(fixture.m_ui, *pDlg);
    // The answered path exists only when an output is expected. Rows that stop early leave
    // "<dir>/out.txt" absent.
    QCOMPARE(QFile::exists(answer), !output.isNull());
    if (!output.isNull())
        QCOMPARE(ReadFile(answer), output);
    // The stored output changes only when the chooser was shown and answered; otherwise it keeps
    // "Out.txt" from the settings file.
    const bool bConfirmed = prompted && !answer.isEmpty();
    QCOMPARE(QString::fromStdString(pDlg->Form().Settings().m_strOutput),
             bConfirmed ? answer : QStringLiteral("Out.txt"));
    // No exchange after the run: the fields are left as they were typed.
    QCOMPARE(ReadFields(*pDlg), typed);
    if (!focused.isEmpty())
    {
        // The failing field takes the focus with its whole text selected, so typing replaces it;
        // selectedText equal to text checks the full selection.
        QCOMPARE(ControlNameOf(*pDlg, QApplication::focusWidget()), focused);
        QCOMPARE(Edit(*pDlg, focused)->selectedText(), Edit(*pDlg, focused)->text());
    }
}

// A warning from Browse must not stop Browse from asking, yet must stop Save before its chooser.
// The typed fields must survive both commands.
void TestDialogCommands::invalidOffsetThenBrowseThenSave()
{
    CWindowFixture fixture;
    const QString strSource = FixturePath("two_records.srt");
    // The stored source is a real file, so the chooser's starting name can be told apart from the
    // typed "elsewhere.srt".
    fixture.WriteIni("[Settings]\nSource=" + QFile::encodeName(strSource) +
                     "\nOffset=10\nTimeScale=0\nFrameRate=25\n");
    auto pDlg = fixture.Open();
    QVERIFY(pDlg);
    const DialogFields typed{"elsewhere.srt", "abc", "0", "25 (PAL)"};
    TypeFields(*pDlg, typed);

    Click(*pDlg, "IDC_BROWSE"); // cancelled
    QCOMPARE(fixture.m_ui.m_choosers.size(), std::size_t{1});
    // The chooser starts from the stored source: the failing offset ended the exchange before the
    // typed source was taken.
    QCOMPARE(QString::fromStdString(fixture.m_ui.m_choosers[0].request.strFileName), strSource);
    QCOMPARE(ReadFields(*pDlg), typed);

    const QString strOutput = fixture.FilePath(QStringLiteral("out.txt"));
    // Queued but never used: Save stops at the offset, as the single chooser below shows.
    fixture.m_ui.m_chooserAnswers.push_back(Bytes(strOutput));
    Click(*pDlg, "IDC_SAVE");

    // Each command warned once; Browse went on, Save stopped before its chooser.
    QCOMPARE(Texts(fixture.m_ui.m_messages),
             kIntegerMessage + QStringLiteral(" / ") + kIntegerMessage);
    QCOMPARE(fixture.m_ui.m_choosers.size(), std::size_t{1});
    QVERIFY(!QFile::exists(strOutput));
    QCOMPARE(ReadFields(*pDlg), typed);
}

void TestDialogCommands::accentedPathsRoundTrip()
{
    // Paths travel as the system's bytes from the field through the run and the settings file
    // and back into the field at the next start.
    CWindowFixture fixture;
    // Source and output names carry accented letters, so any wrong conversion on the way would
    // change the path.
    const QString strSource = fixture.FilePath(QStringLiteral("f\u00e9e \u00e0 l'\u00e9cole.srt"));
    const QString strOutput = fixture.FilePath(QStringLiteral("sortie \u00e9t\u00e9.txt"));
    // The accented source is a copy of the two-record fixture, so the run's output can be compared
    // with the usual bytes.
    QVERIFY(QFile::copy(FixturePath("two_records.srt"), strSource));
    auto pDlg = fixture.Open();
    QVERIFY(pDlg);
    Edit(*pDlg, "IDC_SOURCE")->setText(strSource);
    fixture.m_ui.m_chooserAnswers.push_back(Bytes(strOutput));

    Click(*pDlg, "IDC_SAVE");
    QCOMPARE(Texts(fixture.m_ui.m_messages), QString());
    QCOMPARE(ReadFile(strOutput), QByteArray("{25}{87}Hello|world\r\n{1500}{1551}Bye\r\n"));
    // The form stores the path as the system's encoded bytes, which is what Bytes gives for the
    // same string.
    QCOMPARE(pDlg->Form().Settings().m_strSource, Bytes(strSource));

    // Leaving through Exit writes the settings file; the window is then destroyed before the file
    // is read and a second window opened.
    CloseWithExit(*pDlg);
    pDlg.reset();
    const std::optional<QStringList> lines = fixture.IniLines();
    QVERIFY(lines);
    // The file holds readable paths, with no escaping of the accented letters.
    QVERIFY(lines->contains(QStringLiteral("Source=") + strSource));
    QVERIFY(lines->contains(QStringLiteral("Output=") + strOutput));
    auto pNext = fixture.Open();
    QVERIFY(pNext);
    QCOMPARE(Edit(*pNext, "IDC_SOURCE")->text(), strSource);
    QCOMPARE(pNext->Form().Settings().m_strOutput, Bytes(strOutput));
}

// Each row gives the drop target, the dropped entries, whether plain text comes along, and the
// expected source text, rate text and rate list selection.
void TestDialogCommands::droppedFile_data()
{
    QTest::addColumn<QString>("target"); // control dropped on; empty: the window's own background
    QTest::addColumn<QStringList>("files"); // local paths; anything else is an address as it is
    QTest::addColumn<bool>("withText");     // file managers often add the addresses as plain text
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("frameRate");
    QTest::addColumn<int>("rateIndex"); // the list's selection

    // The settings select "24", the second preset.
    const QString srt = QStringLiteral("<data>/two_records.srt");
    // A second real SubRip file, so the two-file row shows that only the first one is taken.
    const QString second = QStringLiteral(QUORVANE_TEST_DATA "/convert/two_records.srt");
    QTest::newRow("on the window") << "" << QStringList{srt} << false << srt << "24" << 1;
    QTest::newRow("on the source field")
        << "IDC_SOURCE" << QStringList{srt} << true << srt << "24" << 1;
    QTest::newRow("on the offset field")
        << "IDC_OFFSET" << QStringList{srt} << true << srt << "24" << 1;
    QTest::newRow("two files: the first")
        << "" << QStringList{srt, second} << false << srt << "24" << 1;
    // A non-local address is not a file; the source keeps "old.srt" from the settings.
    QTest::newRow("web address ignored")
        << "" << QStringList{"https://example.org/a.srt"} << false << "old.srt"
        << "24" << 1;
    // A SubRip name lands unlooked-at (the window never waits on a disk); Save then says why.
    QTest::newRow("missing SubRip file: lands as named")
        << "" << QStringList{"<dir>/missing.srt"} << false << "<dir>/missing.srt"
        << "24" << 1;
#ifdef QUORVANE_VIDEO
    // Neither a FIFO nor a folder is taken in a video build: both fields keep their values.
    QTest::newRow("FIFO and folder: nothing, never opened")
        << "" << QStringList{"<dir>/fifo", "<dir>"} << false << "old.srt"
        << "24" << 1;
    // This row expects the first preset "23.976 (NTSC)" at index 0; a 29.97 video gives index 3.
    const QString video = QStringLiteral("<video>/rate_24000_1001.mkv");
    QTest::newRow("video: its rate's preset") << "" << QStringList{video} << false << "old.srt"
                                              << "23.976 (NTSC)" << 0;
    // A rate without a preset shows as the bare number, and the list's selection stays at 1, where
    // the settings put it.
    QTest::newRow("video at another rate: the number")
        << "" << QStringList{"<video>/rate_50.mkv"} << false << "old.srt"
        << "50" << 1;
    // One drop can set both fields: the video gives the rate and the SubRip file the source, in
    // either order.
    QTest::newRow("video and SubRip file: both")
        << "IDC_FRAMERATE" << QStringList{video, srt} << true << srt << "23.976 (NTSC)" << 0;
    QTest::newRow("SubRip file and video: both")
        << "" << QStringList{srt, "<video>/rate_30000_1001.avi"} << false << srt << "29.97 (NTSC)"
        << 3;
    // The name alone decides: the file is a 50 fps video, yet it becomes the source and the rate
    // stays "24".
    QTest::newRow("SubRip name in capitals: a source, never read")
        << "" << QStringList{"<dir>/film.SRT"} << false << "<dir>/film.SRT"
        << "24" << 1;
    // A file with no video stream counts as a source, not as a video.
    QTest::newRow("sound only: a source")
        << "" << QStringList{"<video>/sound_only.mkv"} << false << "<video>/sound_only.mkv"
        << "24" << 1;
#else
    // Without video reading nothing tells a video: the first file is the source, as named and
    // never opened; Save says why when it is none.
    QTest::newRow("FIFO and folder: the first, never opened")
        << "" << QStringList{"<dir>/fifo", "<dir>"} << false << "<dir>/fifo"
        << "24" << 1;
    // In this build even a video path becomes the source, and the rate keeps "24".
    QTest::newRow("video: a source, its rate untouched")
        << "" << QStringList{"<video>/rate_24000_1001.mkv"} << false
        << "<video>/rate_24000_1001.mkv"
        << "24" << 1;
    // Here a SubRip file later in the list wins over a video before it.
    QTest::newRow("video and SubRip file: the SubRip file")
        << "" << QStringList{"<video>/rate_25.mp4", srt} << false << srt << "24" << 1;
#endif
}

// Drops the row's entries on the row's target, waits for any background read, and checks that only
// the source and rate text changed while the stored settings and the messages did not.
void TestDialogCommands::droppedFile()
{
    QFETCH(QString, target);
    QFETCH(QStringList, files);
    QFETCH(bool, withText);
    QFETCH(QString, source);
    QFETCH(QString, frameRate);
    QFETCH(int, rateIndex);

    CWindowFixture fixture;
    fixture.WriteIni(kLoadedIni);
    // Nothing writes to it: opening it for reading would wait for ever.
    QCOMPARE(
        ::mkfifo(QFile::encodeName(fixture.FilePath(QStringLiteral("fifo"))).constData(), 0600), 0);
    // A video under a SubRip name.
    QVERIFY(QFile::copy(VideoDir() + QStringLiteral("/rate_50.mkv"),
                        fixture.FilePath(QStringLiteral("film.SRT"))));
    auto pDlg = fixture.Open();
    QVERIFY(pDlg);
    // An empty target stands for the window itself, so Drop aims at its background.
    QWidget* pTarget = target.isEmpty() ? pDlg.get() : Control(*pDlg, target);
    QVERIFY(pTarget != nullptr);
    const DialogFields before = ReadFields(*pDlg);

    const auto expand = [&fixture](const QString& strText)
    { return Expand(strText, fixture).replace(QStringLiteral("<video>"), VideoDir()); };
    QList<QUrl> urls;
    for (const QString& strFile : files)
    {
        const QString strPath = expand(strFile);
        // Only absolute paths become file URLs. The web address is parsed as it stands and must be
        // ignored by the window.
        urls.append(strPath.startsWith(u'/') ? QUrl::fromLocalFile(strPath) : QUrl(strPath));
    }
    Drop(pTarget, urls, withText);
    // A video is read in the background.
    QTRY_VERIFY_WITH_TIMEOUT(!pDlg->ReadingDrop(), QUORVANE_VIDEO_HELPER_SECONDS_FOR_TESTS * 1000);

    // Only the source and the rate change, and only their text: the members follow at the next
    // exchange. Nothing is shown.
    QCOMPARE(ReadFields(*pDlg),
             (DialogFields{expand(source), before.strOffset, before.strStretch, frameRate}));
    QCOMPARE(FrameRateBox(*pDlg)->currentIndex(), rateIndex);
    // The stored settings stay "old.srt" and "24" after every row, since a drop changes only the
    // fields' text.
    QCOMPARE(pDlg->Form().Settings().m_strSource, std::string("old.srt"));
    QCOMPARE(pDlg->Form().Settings().m_strFrameRate, std::string("24"));
    QVERIFY(fixture.m_ui.m_messages.empty());
}

// A dropped video and SubRip file fill the fields, and a Save then converts with the rate text the
// drop put in the box.
void TestDialogCommands::droppedVideoSavesAsTypedRate()
{
#ifndef QUORVANE_VIDEO
    QSKIP("built without reading videos");
#endif
    CWindowFixture fixture;
    fixture.WriteIni(kLoadedIni);
    auto pDlg = fixture.Open();
    QVERIFY(pDlg);
    // Offset and stretch at zero, so the output matches the two-record bytes of the save rows.
    Edit(*pDlg, "IDC_OFFSET")->setText(QStringLiteral("0"));
    Edit(*pDlg, "IDC_STRETCH")->setText(QStringLiteral("0"));
    Drop(pDlg.get(), {QUrl::fromLocalFile(VideoDir() + QStringLiteral("/rate_25.mp4")),
                      QUrl::fromLocalFile(FixturePath("two_records.srt"))});
    QTRY_VERIFY_WITH_TIMEOUT(!pDlg->ReadingDrop(), QUORVANE_VIDEO_HELPER_SECONDS_FOR_TESTS * 1000);
    // The mp4 gives "25 (PAL)" and the SubRip file the source, both from one drop.
    QCOMPARE(ReadFields(*pDlg),
             (DialogFields{FixturePath("two_records.srt"), "0", "0", "25 (PAL)"}));
    fixture.m_ui.m_chooserAnswers.push_back(Bytes(fixture.FilePath(QStringLiteral("out.txt"))));

    Click(*pDlg, "IDC_SAVE");

    // What "25 (PAL)" typed in the box gives.
    QCOMPARE(Texts(fixture.m_ui.m_messages), QString());
    // Same bytes as the "two records" save row, which typed "25 (PAL)" by hand.
    QCOMPARE(ReadFile(fixture.FilePath(QStringLiteral("out.txt"))),
             QByteArray("{25}{87}Hello|world\r\n{1500}{1551}Bye\r\n"));
    QCOMPARE(fixture.m_ui.m_choosers.size(), std::size_t{1});
    QCOMPARE(Texts(fixture.m_ui.m_messages), QString());
}

// Each row names one thing done while a video read is still under way.
void TestDialogCommands::slowVideoRead_data()
{
    QTest::addColumn<QString>("during"); // what the user does while the video is read

    QTest::newRow("typing") << "type";
    QTest::newRow("a SubRip file dropped") << "drop subrip";
    QTest::newRow("another video dropped") << "drop video";
    QTest::newRow("Save") << "save";
    QTest::newRow("Escape") << "escape";
}

void TestDialogCommands::slowVideoRead()
{
#ifndef QUORVANE_VIDEO
    QSKIP("built without reading videos");
#else
    QFETCH(QString, during);

    CWindowFixture fixture;
    fixture.WriteIni(kLoadedIni);
    // The stand-in helper does what its "video" says: this one never answers.
    fixture.m_strVideoHelper = QUORVANE_FAKE_VIDEO_HELPER;
    // Two helper inputs: slow.mkv keeps the read going, and fast.mkv lets it finish with a rate
    // the "drop video" row expects to show as "50".
    const QString strSlow = fixture.FilePath(QStringLiteral("slow.mkv"));
    const QString strFast = fixture.FilePath(QStringLiteral("fast.mkv"));
    for (const auto& [strPath, text] :
         {std::pair{strSlow, QByteArray("wait\n")}, std::pair{strFast, QByteArray("rate 50 1\n")}})
    {
        QFile file(strPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    auto pDlg = fixture.Open();
    QVERIFY(pDlg);

    Drop(pDlg.get(), {QUrl::fromLocalFile(strSlow)});
    // Checked straight after the drop: the read is still under way, so the window returned without
    // waiting for it.
    QVERIFY(pDlg->ReadingDrop());
    const DialogFields before = ReadFields(*pDlg);

    if (during == QStringLiteral("type"))
    {
        QLineEdit* pOffset = Edit(*pDlg, "IDC_OFFSET");
        pOffset->setFocus();
        pOffset->selectAll();
        QTest::keyClicks(pOffset, QStringLiteral("12"));
        QCOMPARE(pOffset->text(), QStringLiteral("12"));
        // Typing is handled while the read goes on, and does not end it.
        QVERIFY(pDlg->ReadingDrop());
    }
    else if (during == QStringLiteral("drop subrip"))
    {
        // Sorted at once, and the slow read is given up.
        Drop(pDlg.get(), {QUrl::fromLocalFile(FixturePath("two_records.srt"))});
        QVERIFY(!pDlg->ReadingDrop());
        QCOMPARE(ReadFields(*pDlg), (DialogFields{FixturePath("two_records.srt"), before.strOffset,
                                                  before.strStretch, before.strFrameRate}));
    }
    else if (during == QStringLiteral("drop video"))
    {
        // The second video replaces the slow read; once it ends, only the rate field has changed.
        Drop(pDlg.get(), {QUrl::fromLocalFile(strFast)});
        QTRY_VERIFY_WITH_TIMEOUT(!pDlg->ReadingDrop(),
                                 QUORVANE_VIDEO_HELPER_SECONDS_FOR_TESTS * 1000);
        QCOMPARE(ReadFields(*pDlg), (DialogFields{before.strSource, before.strOffset,
                                                  before.strStretch, QStringLiteral("50")}));
    }
    else if (during == QStringLiteral("save"))
    {
        Edit(*pDlg, "IDC_SOURCE")->setText(FixturePath("two_records.srt"));
        Edit(*pDlg, "IDC_OFFSET")->setText(QStringLiteral("0"));
        Edit(*pDlg, "IDC_STRETCH")->setText(QStringLiteral("0"));
        // The rate is typed over the box's edit text while the read is still under way; the run
        // uses the fields as they stand.
        FrameRateBox(*pDlg)->setEditText(QStringLiteral("25"));
        const QString strOutput = fixture.FilePath(QStringLiteral("out.txt"));
        fixture.m_ui.m_chooserAnswers.push_back(Bytes(strOutput));
        Click(*pDlg, "IDC_SAVE");
        // The fields as they stand: 25 frames a second.
        QCOMPARE(Texts(fixture.m_ui.m_messages), QString());
        QCOMPARE(ReadFile(strOutput), QByteArray("{25}{87}Hello|world\r\n{1500}{1551}Bye\r\n"));
    }
    else
    {
        // Escape goes to whatever holds the focus, closing the window while the slow read is still
        // under way.
        QTest::keyClick(pDlg->focusWidget(), Qt::Key_Escape);
        QVERIFY(!pDlg->isVisible());
        QVERIFY(!pDlg->ReadingDrop());
        const std::optional<QStringList> lines = fixture.IniLines();
        QVERIFY(lines);
        // The settings keep the loaded rate 24, as the read never finished.
        QVERIFY(lines->contains(QStringLiteral("FrameRate=24")));
    }
#endif
}

namespace
{

// What a real message box showed while it was up.
struct ShownBox
{
    // Filled from the box while it is shown, since the box is gone once it is answered.
    QString strCaption;
    QString strText;
    QMessageBox::Icon eIcon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    // Compared against the window to check that the box is owned by it.
    QWidget* pOwner = nullptr;
    // True only when the toolkit reports this box as the active modal widget.
    bool bModal = false;
    QMessageBox::StandardButton eDefault = QMessageBox::NoButton; ///< what Enter presses
};

// Takes a snapshot of a shown box. The default button is mapped back to its standard value, so
// NoButton means no default was set.
ShownBox Look(QMessageBox* pBox)
{
    return {pBox->windowTitle(),
            pBox->text(),
            pBox->icon(),
            pBox->standardButtons(),
            pBox->parentWidget(),
            QApplication::activeModalWidget() == pBox,
            pBox->standardButton(pBox->defaultButton())};
}

} // namespace

// Two Saves on the real boxes: the first stops at the offset "x", the second runs and finds no
// source. Each box is recorded, then closed with Ok.
void TestDialogCommands::realMessageBoxes()
{
    // The toolkit's own boxes: an invalid offset warns; once it is mended, the run cannot find
    // the stored source.
    CWindowFixture fixture;
    const QString strMissing = fixture.FilePath(QStringLiteral("missing.srt"));
    // The stored source points into the fixture's directory, where no such file is made.
    fixture.WriteIni("[Settings]\nSource=" + QFile::encodeName(strMissing) + "\n");
    CQtUserInteraction realUserInteraction;
    auto pDlg = fixture.Open(&realUserInteraction);
    QVERIFY(pDlg);
    TypeFields(*pDlg, {strMissing, "x", "0", "25 (PAL)"});

    std::vector<ShownBox> shown;
    bool bMissed = false;
    // Set up again before each Click; each call answers one box, and the two records are kept in
    // order.
    const auto answerNextBox = [&]
    {
        WhenModal<QMessageBox>(
            [&](QMessageBox* pBox)
            {
                shown.push_back(Look(pBox));
                pBox->button(QMessageBox::Ok)->click();
            },
            &bMissed);
    };
    answerNextBox();
    Click(*pDlg, "IDC_SAVE");
    // Waits until no modal box is left before the next step, so the second box cannot be taken for
    // the first.
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    Edit(*pDlg, "IDC_OFFSET")->setText(QStringLiteral("0"));
    answerNextBox();
    Click(*pDlg, "IDC_SAVE");
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);

    // bMissed must stay false, so neither Save went without its box.
    QVERIFY(!bMissed);
    QCOMPARE(shown.size(), std::size_t{2});
    const QWidget* pWindow = pDlg.get();
    QCOMPARE(shown[0].strText, kIntegerMessage);
    QCOMPARE(shown[0].eIcon, QMessageBox::Warning);
    QCOMPARE(shown[1].strText, QStringLiteral("File not found: %1\n").arg(strMissing));
    // The run's own message comes with no icon, unlike the offset warning.
    QCOMPARE(shown[1].eIcon, QMessageBox::NoIcon);
    for (const ShownBox& box : shown)
    {
        QCOMPARE(box.strCaption, QStringLiteral("quorvane"));
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(box.pOwner, pWindow);
        QVERIFY(box.bModal);
    }
}

// Each row gives a key pressed on the box, or 0 to click a button, the button clicked, and the
// answer expected.
void TestDialogCommands::realYesNoBox_data()
{
    QTest::addColumn<int>("key");    // pressed on the box; 0: a button is clicked
    QTest::addColumn<int>("button"); // clicked
    QTest::addColumn<bool>("yes");   // what the question gives

    QTest::newRow("yes clicked") << 0 << int(QMessageBox::Yes) << true;
    QTest::newRow("no clicked") << 0 << int(QMessageBox::No) << false;
    // Enter presses the default No and Escape also gives No, so neither key alone can answer yes.
    QTest::newRow("enter keeps the result") << int(Qt::Key_Return) << 0 << false;
    QTest::newRow("escape keeps the result") << int(Qt::Key_Escape) << 0 << false;
}

void TestDialogCommands::realYesNoBox()
{
    // The toolkit's own box asks over the window whether to skip what does not read.
    QFETCH(int, key);
    QFETCH(int, button);
    QFETCH(bool, yes);
    CWindowFixture fixture;
    CQtUserInteraction realUserInteraction;
    auto pDlg = fixture.Open(&realUserInteraction);
    QVERIFY(pDlg);
    const QString strText = QStringLiteral("Invalid format: film.srt subtitle #2\n\n"
                                           "Skip what does not read and convert the rest?");

    std::optional<ShownBox> shown;
    bool bMissed = false;
    // Set up before AskYesNo, which returns the answer only after the box is closed.
    WhenModal<QMessageBox>(
        [&](QMessageBox* pBox)
        {
            shown = Look(pBox);
            if (key != 0)
                QTest::keyClick(pBox, Qt::Key(key));
            else
                pBox->button(QMessageBox::StandardButton(button))->click();
        },
        &bMissed);
    // Asked directly on the real interaction, with no command of the window involved.
    const bool bYes = realUserInteraction.AskYesNo(pDlg.get(), strText, QStringLiteral("quorvane"));

    QVERIFY(!bMissed);
    QCOMPARE(bYes, yes);
    QVERIFY(shown);
    QCOMPARE(shown->strText, strText);
    QCOMPARE(shown->strCaption, QStringLiteral("quorvane"));
    QCOMPARE(shown->buttons, QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No));
    // No is the default, which is why the Enter row gives false.
    QCOMPARE(shown->eDefault, QMessageBox::No);
    QCOMPARE(shown->eIcon, QMessageBox::NoIcon);
    QCOMPARE(shown->pOwner, static_cast<QWidget*>(pDlg.get()));
    QVERIFY(shown->bModal);
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
}

// The real chooser starts from the typed source's folder and name. Typing "two_records" without an
// extension selects the SubRip file, which lands in the field and the settings.
void TestDialogCommands::realChooserBrowse()
{
    // The toolkit's chooser over the window, starting at the stored source; a name typed
    // without extension finds the SubRip file.
    CWindowFixture fixture;
    const QString strSource = FixturePath("two_records.srt");
    fixture.WriteIni("[Settings]\nSource=" + QFile::encodeName(strSource) + "\n");
    CQtUserInteraction realUserInteraction;
    auto pDlg = fixture.Open(&realUserInteraction);
    QVERIFY(pDlg);
    // A name different from the stored source, so the chooser's starting name can be told apart.
    Edit(*pDlg, "IDC_SOURCE")->setText(QStringLiteral("%1/other.srt").arg(FixtureDir()));

    QWidget* pOwner = nullptr;
    QString strShownName;
    QString strShownFolder;
    QStringList shownFilters;
    bool bMissed = false;
    WhenModal<QFileDialog>(
        [&](QFileDialog* pChooser)
        {
            pOwner = pChooser->parentWidget();
            // Reads the chooser's own name field and type list by their object names, as the
            // toolkit's non-native chooser names them.
            strShownName = pChooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            strShownFolder = pChooser->directory().path();
            const auto* pTypes = pChooser->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            // A missing list leaves shownFilters empty, and the comparison below then fails.
            for (int i = 0; pTypes != nullptr && i < pTypes->count(); ++i)
                shownFilters << pTypes->itemText(i);
            ConfirmInChooser(pChooser, QStringLiteral("two_records"));
        },
        &bMissed);
    Click(*pDlg, "IDC_BROWSE");

    QVERIFY(!bMissed);
    QCOMPARE(pOwner, static_cast<QWidget*>(pDlg.get()));
    // The chooser shows the typed "other.srt", not the stored source's name.
    QCOMPARE(strShownName, QStringLiteral("other.srt"));
    QCOMPARE(strShownFolder, FixtureDir());
    QCOMPARE(shownFilters, QStringList({"SubRip Files (*.srt)", "MicroDVD Files (*.sub;*.txt)",
                                        "Text Files (*.txt)", "All files (*.*)"}));
    // The "srt" default suffix completes "two_records" into the existing fixture path.
    QCOMPARE(Edit(*pDlg, "IDC_SOURCE")->text(), strSource);
    QCOMPARE(pDlg->Form().Settings().m_strSource, Bytes(strSource));
}

// A pipe as the source or as the chosen output: the window answers with its message at once and
// never waits for another program. Should the run wait all the same, a watchdog opens both ends of
// the pipe after a while, so that the test ends and fails instead of hanging.
void TestDialogCommands::fifoSourceAndOutputNeverBlock()
{
    CWindowFixture fixture;
    fixture.WriteIni(kLoadedIni);
    const QString strFifo = fixture.FilePath(QStringLiteral("pipe"));
    QCOMPARE(mkfifo(Bytes(strFifo).c_str(), 0600), 0);
    const QString strSource = FixturePath("two_records.srt");
    // Two cases: a pipe as the source stops the run before any chooser, and a pipe as the answered
    // output lets the chooser appear once and then fails the write.
    const struct
    {
        QString strSource;
        QString strAnswer;
        int nChoosers;
        QString strMessage;
    } cases[] = {
        {strFifo, fixture.FilePath(QStringLiteral("out.txt")), 0,
         QStringLiteral("File not found: ") + strFifo + u'\n'},
        {strSource, strFifo, 1, QStringLiteral("Can't write to file: ") + strFifo + u'\n'},
    };
    for (const auto& c : cases)
    {
        auto pDlg = fixture.Open();
        QVERIFY(pDlg);
        // Records are cleared for each case, since one fixture serves both windows.
        fixture.m_ui.m_choosers.clear();
        fixture.m_ui.m_messages.clear();
        fixture.m_ui.m_chooserAnswers.push_back(Bytes(c.strAnswer));
        TypeFields(*pDlg, DialogFields{c.strSource, "0", "0", "25"});

        std::mutex mutex;
        std::condition_variable done;
        bool bDone = false;
        bool bRescued = false;
        // Written only by the watchdog before join and read only after it, so no lock is needed
        // once the thread has ended.
        int nRescueFd =
            -1; // kept open until the run has returned, so that no write meets a closed pipe
        std::thread watchdog(
            [&]
            {
                std::unique_lock lock(mutex);
                // Returns at once if the run finished within 20 seconds; the predicate also covers
                // a notification sent before the wait began.
                if (done.wait_for(lock, std::chrono::seconds(20), [&] { return bDone; }))
                    return;
                bRescued = true;
                // Opening read-write gives the pipe both a reader and a writer, so an open waiting
                // on either end inside the run can return.
                nRescueFd = open(Bytes(strFifo).c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            });
        Click(*pDlg, "IDC_SAVE");
        {
            std::lock_guard lock(mutex);
            // Set under the mutex so the watchdog cannot miss it between its check and its wait.
            bDone = true;
        }
        done.notify_one();
        // Joined before bRescued and nRescueFd are read, so both hold the watchdog's final values.
        watchdog.join();
        if (nRescueFd >= 0)
            close(nRescueFd);

        // Any rescue means the run blocked on the pipe, even if it then finished normally.
        QVERIFY2(!bRescued, "the run waited on the pipe");
        QCOMPARE(int(fixture.m_ui.m_choosers.size()), c.nChoosers);
        QCOMPARE(Texts(fixture.m_ui.m_messages), c.strMessage);
        // In the first case the run stops before the chooser and the queued answer is never used;
        // clearing it keeps it from answering the next case.
        fixture.m_ui.m_chooserAnswers.clear();
        CloseWithExit(*pDlg);
    }
}

// Creates the application and runs every private slot, each _data slot feeding rows to the slot of
// the same name.
QTEST_MAIN(TestDialogCommands)
#include "tst_dialogcommands.moc"
