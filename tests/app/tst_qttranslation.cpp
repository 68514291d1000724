// Qt's own texts in the user's language: run with LANG=pl_PL.UTF-8 (and no other locale
// variable), so that the process's own locale is Polish.

#include "QtTranslation.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QPushButton>
#include <QTranslator>
#include <QtTest>

// One data-driven test covers three locales: the process's own, Czech, and C, which has no
// translation.
class TestQtTranslation : public QObject
{
    Q_OBJECT

private slots:
    void buttonsInTheLocalesLanguage_data();
    void buttonsInTheLocalesLanguage();
};

// Columns: the locale name, empty for the process's own; the translation file a row needs; what
// InstallQtTranslation should return; and the expected text of Cancel.
void TestQtTranslation::buttonsInTheLocalesLanguage_data()
{
    QTest::addColumn<QString>("locale"); // empty: the process's own, from LANG
    QTest::addColumn<QString>("file");   // the translation it needs, empty for none
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("cancel");
    QTest::newRow("LANG=pl_PL.UTF-8") << ""
                                      << "qtbase_pl.qm" << true << "Anuluj";
    QTest::newRow("cs_CZ") << "cs_CZ"
                           << "qtbase_cs.qm" << true << QStringLiteral("Zru\u0161it");
    QTest::newRow("C: none") << "C"
                             << "" << false << "Cancel";
}

void TestQtTranslation::buttonsInTheLocalesLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QString, file);
    QFETCH(bool, installed);
    QFETCH(QString, cancel);
    // The Polish row first checks that LANG really made the default locale pl_PL, else it would
    // test another language.
    if (locale.isEmpty())
        QCOMPARE(QLocale().name(), QStringLiteral("pl_PL"));
    const QString strFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // A row whose file is missing from Qt's translations folder is skipped, not failed; the C row
    // names no file and always runs.
    if (!file.isEmpty() && !QFileInfo::exists(strFolder + u'/' + file))
        QSKIP(qPrintable(QStringLiteral("%1 is not installed in %2 (Debian: qt6-translations-l10n)")
                             .arg(file, strFolder)));

    QTranslator translator;
    QCOMPARE(InstallQtTranslation(translator, locale.isEmpty() ? QLocale() : QLocale(locale)),
             installed);
    // The box is built after the call, so any translation the call installed applies to its text.
    const QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    // The mnemonic marker '&' is removed so that a translation with or without one compares alike.
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text().remove(u'&'), cancel);
}

QTEST_MAIN(TestQtTranslation)
#include "tst_qttranslation.moc"
