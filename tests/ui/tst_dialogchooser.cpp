// The file-chooser layer and the path-bytes crossing, driven through the toolkit's own dialog.

#include "FileChooser.h"
#include "PathBytes.h"
#include "tst_dialogmodal.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <optional>
#include <string>

// Registers FileChooserLook with the meta-type system so QTest can hold it in a data column and
// QFETCH can read it back.
Q_DECLARE_METATYPE(FileChooserLook)

namespace
{

// The window's two requests, as the window makes them.
FileChooserRequest OpenRequest(const std::string& strFileName)
{
    // The filter strings carry their pattern twice; with HideNameFilterDetails the type list shows
    // only "SubRip Files (*.srt)", as filterShowsFiles expects. The default suffix is "srt", so a
    // typed name without an extension is completed to .srt.
    return {QFileDialog::AcceptOpen,
            QFileDialog::ExistingFile,
            QFileDialog::HideNameFilterDetails,
            "srt",
            strFileName,
            {"SubRip Files (*.srt) (*.srt)", "Text Files (*.txt) (*.txt)", "All files (*.*) (*)"},
            "Open SubRip file",
            {},
            0};
}

// The save request puts text files first with default suffix "txt". lookKeepsTheRequest checks
// these fields one by one on the configured dialog.
FileChooserRequest SaveRequest(const std::string& strFileName)
{
    return {QFileDialog::AcceptSave,
            QFileDialog::AnyFile,
            QFileDialog::HideNameFilterDetails,
            "txt",
            strFileName,
            {"Text Files (*.txt) (*.txt)", "All files (*.*) (*)"},
            "Save MicroDVD file",
            {},
            0};
}

// Drops the filter index and keeps only the path; a cancelled chooser gives nullopt.
std::optional<std::string> PathOf(const std::optional<ChooserResult>& result)
{
    return result ? std::optional(result->strPath) : std::nullopt;
}

// Creates an empty file or truncates an existing one; if it cannot be opened, a test failure is
// recorded.
void Touch(const QString& strPath)
{
    QFile file(strPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// The local 8-bit path bytes that FileChooserRequest takes as its file name.
std::string Bytes(const QString& strPath)
{
    return QFile::encodeName(strPath).toStdString();
}

// Reads the names from the widget dialog's list view; sorted, so the result does not depend on the
// model's row order. The result is empty when there is no such view.
QStringList ListedNames(QFileDialog& dialog)
{
    auto* pList = dialog.findChild<QListView*>(QStringLiteral("listView"));
    QStringList names;
    if (pList == nullptr)
        return names;
    const QModelIndex root = pList->rootIndex();
    for (int nRow = 0; nRow < pList->model()->rowCount(root); ++nRow)
        names.append(pList->model()->index(nRow, 0, root).data().toString());
    names.sort();
    return names;
}

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows for the slot of the same
// name.
class TestDialogChooser : public QObject
{
    Q_OBJECT

private slots:
    void pathBytes_data();
    void pathBytes();
    void filterShowsFiles_data();
    void filterShowsFiles();
    void initialName_data();
    void initialName();
    void lookKeepsTheRequest_data();
    void lookKeepsTheRequest();
    void openAddsExtensionAndNeedsExistingFile();
    void saveAddsExtension_data();
    void saveAddsExtension();
    void typeGivesItsSuffix_data();
    void typeGivesItsSuffix();
    void saveAsksBeforeReplacing();
    void cancelGivesNothing();
};

// Text and bytes must turn into each other both ways, the empty string included.
void TestDialogChooser::pathBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("plain") << QStringLiteral("In.srt") << QByteArray("In.srt");
    QTest::newRow("blanks and folders")
        << QStringLiteral("/tmp/my films/a b.srt") << QByteArray("/tmp/my films/a b.srt");
    // The literal is split so that the 'e' after \xa9 is not taken as part of that hex escape.
    QTest::newRow("accented") << QStringLiteral("/tmp/f\u00e9e.srt")
                              << QByteArray("/tmp/f\xc3\xa9"
                                            "e.srt");
    QTest::newRow("empty") << QString() << QByteArray();
}

// Checks both directions against the same pair, so a row fails if either conversion differs.
void TestDialogChooser::pathBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(QByteArray::fromStdString(PathBytesFromString(text)), bytes);
    QCOMPARE(StringFromPathBytes(bytes.toStdString()), text);
}

// filterIndex -1 leaves the request's first filter active. The "All files" filter lists README, a
// name without a dot, because its pattern is "*".
void TestDialogChooser::filterShowsFiles_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("first filter active")
        << false << -1 << "SubRip Files (*.srt)" << QStringList{"a.srt"};
    QTest::newRow("text") << false << 1 << "Text Files (*.txt)" << QStringList{"b.txt"};
    QTest::newRow("all, also without a dot")
        << false << 2 << "All files (*.*)" << QStringList{"README", "a.srt", "b.txt"};
    QTest::newRow("save: text first") << true << -1 << "Text Files (*.txt)" << QStringList{"b.txt"};
    QTest::newRow("save: all, also without a dot")
        << true << 1 << "All files (*.*)" << QStringList{"README", "a.srt", "b.txt"};
}

void TestDialogChooser::filterShowsFiles()
{
    QFETCH(bool, save);
    QFETCH(int, filterIndex);
    QFETCH(QString, shown);
    QFETCH(QStringList, listed);

    QTemporaryDir dir;
    for (const char* pszName : {"a.srt", "b.txt", "README"})
        Touch(dir.filePath(QString::fromLatin1(pszName)));

    QFileDialog dialog;
    // The start path lies in the temporary folder, so the dialog lists that folder.
    const std::string strStart = Bytes(dir.filePath(save ? "Out.txt" : "a.srt"));
    const FileChooserRequest request = save ? SaveRequest(strStart) : OpenRequest(strStart);
    ConfigureFileChooser(dialog, request);
    auto* pTypes = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QVERIFY(pTypes != nullptr);
    dialog.show();
    // The filter is selected after show, as a user would change it in an open dialog.
    if (filterIndex >= 0)
        dialog.selectNameFilter(request.nameFilters.at(filterIndex));
    QCOMPARE(pTypes->currentText(), shown);
    // QTRY_COMPARE waits, because the folder's listing fills in after the dialog is shown.
    QTRY_COMPARE(ListedNames(dialog), listed);
}

// A requested name longer than 259 characters is cut to 259, e.g. 260 'n's show as 259. A folder
// that does not exist leaves only the file name in the field.
void TestDialogChooser::initialName_data()
{
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QString>("shown");
    const QString strLong = QString(300, u'n');
    QTest::newRow("short") << "In.srt"
                           << "In.srt";
    QTest::newRow("259 kept") << strLong.left(259) << strLong.left(259);
    QTest::newRow("260 cut") << strLong.left(260) << strLong.left(259);
    QTest::newRow("300 cut") << strLong << strLong.left(259);
    QTest::newRow("folder gone") << "/no-such-folder/sub/In.srt"
                                 << "In.srt";
}

// The field is read straight after configuring; the dialog is never shown.
void TestDialogChooser::initialName()
{
    QFETCH(QString, requested);
    QFETCH(QString, shown);
    QFileDialog dialog;
    ConfigureFileChooser(dialog, SaveRequest(requested.toStdString()));
    auto* pEdit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(pEdit != nullptr);
    QCOMPARE(pEdit->text(), shown);
}

void TestDialogChooser::lookKeepsTheRequest_data()
{
    QTest::addColumn<FileChooserLook>("look");
    QTest::addColumn<bool>("widgets");
    QTest::newRow("native") << FileChooserLook::Native << false;
    QTest::newRow("widgets") << FileChooserLook::Widgets << true;
}

// Native and widget looks differ only in DontUseNativeDialog; every other setting of the request
// is checked as equal.
void TestDialogChooser::lookKeepsTheRequest()
{
    // Only the kind of dialog changes: what the desktop's own chooser is given stays the same.
    QFETCH(FileChooserLook, look);
    QFETCH(bool, widgets);
    QTemporaryDir dir;
    QFileDialog dialog;
    ConfigureFileChooser(dialog, SaveRequest(Bytes(dir.filePath("Out.txt"))), look);
    QCOMPARE(dialog.testOption(QFileDialog::DontUseNativeDialog), widgets);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Save MicroDVD file"));
    QCOMPARE(dialog.testOption(QFileDialog::HideNameFilterDetails), true);
    QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(dialog.fileMode(), QFileDialog::AnyFile);
    QCOMPARE(dialog.testOption(QFileDialog::DontConfirmOverwrite), false);
    QCOMPARE(dialog.defaultSuffix(), QStringLiteral("txt"));
    QCOMPARE(dialog.nameFilters(),
             (QStringList{"Text Files (*.txt) (*.txt)", "All files (*.*) (*)"}));
    // The dialog starts in the folder of the requested path.
    QCOMPARE(dialog.directory().path(), dir.path());
}

// Typing "missing" must be refused with a message box. Typing "fée" must then give fée.srt and not
// fée.txt, through the default suffix "srt".
void TestDialogChooser::openAddsExtensionAndNeedsExistingFile()
{
    QTemporaryDir dir;
    const QString strWanted = dir.filePath(QStringLiteral("f\u00e9e.srt"));
    Touch(strWanted);
    Touch(dir.filePath(QStringLiteral("f\u00e9e.txt")));

    bool bRefused = false;
    bool bMissed = false;
    // The expected dialogs are arranged before RunFileChooser is called; bMissed must stay false
    // afterwards.
    WhenModal<QFileDialog>(
        [&](QFileDialog* pDialog)
        {
            // A name that does not exist is refused with a message and the chooser stays.
            WhenModal<QMessageBox>(
                [&](QMessageBox* pBox)
                {
                    bRefused = true;
                    pBox->reject();
                },
                &bMissed);
            ConfirmInChooser(pDialog, QStringLiteral("missing"));
            // If the refusal closed the chooser, the second name is not tried and the checks below
            // fail.
            if (!pDialog->isVisible())
                return;
            ConfirmInChooser(pDialog, QStringLiteral("f\u00e9e"));
        },
        &bMissed);
    const std::optional<std::string> chosen =
        PathOf(RunFileChooser(OpenRequest(Bytes(dir.filePath("start.srt"))), nullptr));
    QVERIFY(!bMissed);
    QVERIFY(bRefused);
    QVERIFY(chosen.has_value());
    // The result is compared as bytes, the form the chooser returns.
    QCOMPARE(QByteArray::fromStdString(*chosen), QFile::encodeName(strWanted));
    QVERIFY(std::filesystem::exists(*chosen));
}

void TestDialogChooser::saveAddsExtension_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("confirmed");
    QTest::newRow("no extension") << "out"
                                  << "out.txt";
    QTest::newRow("own extension") << "out.sub"
                                   << "out.sub";
    QTest::newRow("dot in the name") << "v1.2 final"
                                     << "v1.2 final";
}

// "out" gains ".txt"; "out.sub" keeps its own extension; "v1.2 final" already holds a dot, so
// nothing is added.
void TestDialogChooser::saveAddsExtension()
{
    QFETCH(QString, typed);
    QFETCH(QString, confirmed);
    QTemporaryDir dir;
    bool bMissed = false;
    WhenModal<QFileDialog>([&](QFileDialog* pDialog) { ConfirmInChooser(pDialog, typed); },
                           &bMissed);
    const std::optional<std::string> chosen =
        PathOf(RunFileChooser(SaveRequest(Bytes(dir.filePath("Out.txt"))), nullptr));
    QVERIFY(!bMissed);
    QVERIFY(chosen.has_value());
    QCOMPARE(QString::fromStdString(*chosen), dir.filePath(confirmed));
}

void TestDialogChooser::typeGivesItsSuffix_data()
{
    QTest::addColumn<int>("initial");
    QTest::addColumn<int>("selected"); // -1: the initial type stays
    QTest::addColumn<QString>("confirmed");
    QTest::newRow("initial type") << 1 << -1 << "out.sub";
    QTest::newRow("type selected") << 1 << 0 << "out.txt";
    QTest::newRow("back to the type with sub") << 0 << 1 << "out.sub";
}

// Rows: initial 1 unchanged gives out.sub; initial 1 stepped up to 0 gives out.txt; initial 0
// stepped down to 1 gives out.sub.
void TestDialogChooser::typeGivesItsSuffix()
{
    // The suffix follows the type selected, and the type confirmed comes back with the path.
    QFETCH(int, initial);
    QFETCH(int, selected);
    QFETCH(QString, confirmed);
    QTemporaryDir dir;
    FileChooserRequest request = SaveRequest(Bytes(dir.filePath("Out.txt")));
    request.nameFilters = {"Text Files (*.txt) (*.txt)", "Player Files (*.sub) (*.sub)"};
    request.filterSuffixes = {"txt", "sub"};
    request.nInitialFilter = initial;
    bool bMissed = false;
    WhenModal<QFileDialog>(
        [&](QFileDialog* pDialog)
        {
            if (selected >= 0)
            {
                auto* pTypes = pDialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                // As the user picks it: the list steps to the type.
                QTest::keyClick(pTypes, selected > initial ? Qt::Key_Down : Qt::Key_Up);
                QCOMPARE(pTypes->currentIndex(), selected);
            }
            ConfirmInChooser(pDialog, QStringLiteral("out"));
        },
        &bMissed);
    const std::optional<ChooserResult> result = RunFileChooser(request, nullptr);
    QVERIFY(!bMissed);
    QVERIFY(result.has_value());
    QCOMPARE(QString::fromStdString(result->strPath), dir.filePath(confirmed));
    // With no selection the initial index comes back, e.g. 1 in the "initial type" row.
    QCOMPARE(result->nFilter, selected >= 0 ? selected : initial);
}

// "taken" is completed to taken.txt, which exists, so a question appears. No keeps the chooser
// open; Yes on the second try confirms that path.
void TestDialogChooser::saveAsksBeforeReplacing()
{
    QTemporaryDir dir;
    Touch(dir.filePath(QStringLiteral("taken.txt")));
    bool bAsked = false;
    bool bMissed = false;
    WhenModal<QFileDialog>(
        [&](QFileDialog* pDialog)
        {
            WhenModal<QMessageBox>(
                [&](QMessageBox* pBox)
                {
                    bAsked = true;
                    // Declining returns to the chooser, so the check below must find it still
                    // visible.
                    pBox->button(QMessageBox::No)->click();
                },
                &bMissed);
            ConfirmInChooser(pDialog, QStringLiteral("taken"));
            if (!pDialog->isVisible())
                return;
            // Declining keeps the chooser open; saying yes the second time confirms.
            WhenModal<QMessageBox>(
                [](QMessageBox* pBox) { pBox->button(QMessageBox::Yes)->click(); }, &bMissed);
            ConfirmInChooser(pDialog, QStringLiteral("taken"));
        },
        &bMissed);
    const std::optional<std::string> chosen =
        PathOf(RunFileChooser(SaveRequest(Bytes(dir.filePath("Out.txt"))), nullptr));
    QVERIFY(!bMissed);
    QVERIFY(bAsked);
    QVERIFY(chosen.has_value());
    QCOMPARE(QString::fromStdString(*chosen), dir.filePath("taken.txt"));
}

// Rejecting the chooser gives no result at all, not an empty path.
void TestDialogChooser::cancelGivesNothing()
{
    bool bMissed = false;
    WhenModal<QFileDialog>([](QFileDialog* pDialog) { pDialog->reject(); }, &bMissed);
    const std::optional<std::string> chosen =
        PathOf(RunFileChooser(OpenRequest("In.srt"), nullptr));
    QVERIFY(!bMissed);
    QVERIFY(!chosen.has_value());
}

// Creates the application object and runs every private slot; the .moc include is needed because
// Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestDialogChooser)
#include "tst_dialogchooser.moc"
