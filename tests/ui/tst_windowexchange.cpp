// The two field functions of the converter window (load the fields, read them back), the
// integer rule of its number fields, and the application's name in its message boxes.

#include "WindowFixture.h"

#include "DialogInteger.h"

#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

#include <limits>

class TestWindowExchange : public QObject
{
    Q_OBJECT

private slots:
    void integerFieldRules_data()
    {
        QTest::addColumn<QString>("strText");
        QTest::addColumn<bool>("bValid");
        QTest::addColumn<int>("nValue");
        const int nMax = std::numeric_limits<std::int32_t>::max();
        const int nMin = std::numeric_limits<std::int32_t>::min();
        QTest::newRow("blanks around -15") << " \t -15 \t " << true << -15;
        QTest::newRow("+7") << "+7" << true << 7;
        QTest::newRow("007") << "007" << true << 7;
        QTest::newRow("0") << "0" << true << 0;
        QTest::newRow("00") << "00" << true << 0;
        QTest::newRow("beyond 32 bits") << "99999999999" << true << nMax;
        QTest::newRow("beyond 32 bits, negative") << "-99999999999" << true << nMin;
        QTest::newRow("31 nines") << QString(31, u'9') << true << nMax;
        QTest::newRow("lowest 32-bit value") << "-2147483648" << true << nMin;
        QTest::newRow("just below the lowest") << "-2147483649" << true << nMin;
        QTest::newRow("largest unsigned 32-bit") << "4294967295" << true << nMax;
        QTest::newRow("only 31 characters count") << "5" + QString(30, ' ') + "x" << true << 5;
        QTest::newRow("ten thousand nines") << QString(10000, u'9') << true << nMax;
        QTest::newRow("minus ten thousand nines") << "-" + QString(10000, u'9') << true << nMin;
        QTest::newRow("ten thousand zeros, then 7") << QString(10000, u'0') + "7" << true << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("-0") << "-0" << false << 0;
        QTest::newRow("+0") << "+0" << false << 0;
        QTest::newRow("sign alone") << "-" << false << 0;
        QTest::newRow("1.5") << "1.5" << false << 0;
        QTest::newRow("two numbers") << "12 34" << false << 0;
        QTest::newRow("12abc") << "12abc" << false << 0;
        QTest::newRow("abc") << "abc" << false << 0;
        QTest::newRow("0x10") << "0x10" << false << 0;
        QTest::newRow("blank between sign and digits") << "- 5" << false << 0;
        QTest::newRow("fullwidth digits") << QStringLiteral("\uFF11\uFF12") << false << 0;
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("\u0661\u0662") << false << 0;
        QTest::newRow("superscript two") << QStringLiteral("\u00B2") << false << 0;
        QTest::newRow("zero character inside") << QString("1") + QChar(u'\0') + "2" << false << 0;
        QTest::newRow("no-break space behind") << QStringLiteral("12\u00A0") << false << 0;
        QTest::newRow("half a surrogate pair") << QString(QChar(0xD83D)) + "5" << false << 0;
        QTest::newRow("sign, then ten thousand blanks") << "-" + QString(10000, u' ') << false << 0;
    }

    void integerFieldRules()
    {
        QFETCH(QString, strText);
        QFETCH(bool, bValid);
        QFETCH(int, nValue);

        // The rule itself, on texts of any length and any junk.
        const std::optional<std::int32_t> nParsed = ParseDialogInteger(strText);
        QCOMPARE(nParsed.has_value(), bValid);
        if (bValid)
            QCOMPARE(*nParsed, nValue);

        // The rule as the window applies it to the offset field, which comes before the source.
        CWindowFixture fixture;
        fixture.WriteIni("[Settings]\nSource=old.srt\nOffset=4242\n");
        auto pDlg = fixture.Make();
        QLineEdit* pOffset = Edit(*pDlg, "IDC_OFFSET");
        pOffset->setText(strText);
        Edit(*pDlg, "IDC_SOURCE")->setText("new.srt");
        Edit(*pDlg, "IDC_SOURCE")->setFocus();

        QCOMPARE(pDlg->ReadFields(), bValid);
        if (bValid)
        {
            QCOMPARE(pDlg->m_settings.m_nOffset, nValue);
            QCOMPARE(pDlg->m_settings.m_strSource, std::string("new.srt"));
            QVERIFY(fixture.m_ui.m_messages.empty());
            return;
        }
        // The failing member and every later one keep their values.
        QCOMPARE(pDlg->m_settings.m_nOffset, 4242);
        QCOMPARE(pDlg->m_settings.m_strSource, std::string("old.srt"));
        QCOMPARE(fixture.m_ui.m_messages.size(), std::size_t{1});
        const auto& message = fixture.m_ui.m_messages.front();
        QCOMPARE(message.strText, QStringLiteral("Please enter an integer."));
        QCOMPARE(message.strCaption, QStringLiteral("quorvane"));
        QCOMPARE(message.eIcon, MessageIcon::Warning);
        QCOMPARE(message.pOwner.data(), pDlg.get());
        QCOMPARE(ControlNameOf(*pDlg, pDlg->focusWidget()), "IDC_OFFSET");
        QCOMPARE(pOffset->selectedText(), strText);
    }

    void failingStretchStopsBeforeTheFrameRate()
    {
        CWindowFixture fixture;
        fixture.WriteIni("[Settings]\nFrameRate=24\n");
        auto pDlg = fixture.Make();
        Edit(*pDlg, "IDC_OFFSET")->setText("-5");
        Edit(*pDlg, "IDC_SOURCE")->setText("in.srt");
        Edit(*pDlg, "IDC_STRETCH")->setText("ten");
        FrameRateBox(*pDlg)->setEditText("30");
        QVERIFY(!pDlg->ReadFields());
        QCOMPARE(pDlg->m_settings.m_nOffset, -5);
        QCOMPARE(pDlg->m_settings.m_strSource, std::string("in.srt"));
        QCOMPARE(pDlg->m_settings.m_strFrameRate, std::string("24"));
        QCOMPARE(ControlNameOf(*pDlg, pDlg->focusWidget()), "IDC_STRETCH");
    }

    void integersLoadAsPlainDecimals_data()
    {
        QTest::addColumn<int>("nValue");
        QTest::addColumn<QString>("strShown");
        QTest::newRow("negative") << -15 << "-15";
        QTest::newRow("no separators") << 60000 << "60000";
        QTest::newRow("lowest") << std::numeric_limits<std::int32_t>::min() << "-2147483648";
    }

    void integersLoadAsPlainDecimals()
    {
        QFETCH(int, nValue);
        QFETCH(QString, strShown);
        CWindowFixture fixture;
        auto pDlg = fixture.Make();
        pDlg->m_settings.m_nTimeScale = nValue;
        pDlg->LoadFields();
        QCOMPARE(Edit(*pDlg, "IDC_STRETCH")->text(), strShown);
    }

    void frameRateLoadsByPrefix_data()
    {
        QTest::addColumn<QString>("strStored");
        QTest::addColumn<QString>("strShown");
        QTest::newRow("25") << "25"
                            << "25 (PAL)";
        QTest::newRow("2") << "2"
                           << "23.976 (NTSC)";
        QTest::newRow("23") << "23"
                            << "23.976 (NTSC)";
        QTest::newRow("29") << "29"
                            << "29.97 (NTSC)";
        QTest::newRow("3") << "3"
                           << "30";
        QTest::newRow("lower case") << "25 (pal)"
                                    << "25 (PAL)";
        QTest::newRow("leading blank stays") << " 25"
                                             << " 25";
        QTest::newRow("no preset stays") << "50"
                                         << "50";
        QTest::newRow("decimals stay") << "23.98"
                                       << "23.98";
    }

    void frameRateLoadsByPrefix()
    {
        QFETCH(QString, strStored);
        QFETCH(QString, strShown);
        CWindowFixture fixture;
        auto pDlg = fixture.Make();
        pDlg->m_settings.m_strFrameRate = strStored.toStdString();
        pDlg->LoadFields();
        QCOMPARE(FrameRateBox(*pDlg)->currentText(), strShown);
        QCOMPARE(FrameRateBox(*pDlg)->count(), 5);
        // What the box shows is what the next read-back stores.
        QVERIFY(pDlg->ReadFields());
        QCOMPARE(pDlg->m_settings.m_strFrameRate, strShown.toStdString());
    }

    void messageBoxesCarryTheExecutablesName_data()
    {
        QTest::addColumn<QString>("strExeName");
        // Executables here carry no extension: the whole file name is the name.
        QTest::newRow("conv") << "conv";
        QTest::newRow("tool2") << "tool2";
        QTest::newRow("with a dot") << "my.conv";
    }

    void messageBoxesCarryTheExecutablesName()
    {
        QFETCH(QString, strExeName);
        CWindowFixture fixture(strExeName);
        auto pDlg = fixture.Open();
        QVERIFY(pDlg);
        QCOMPARE(pDlg->AppName(), strExeName);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        Edit(*pDlg, "IDC_OFFSET")->setText("?");
        pDlg->ReadFields();
        const auto& messages = fixture.m_ui.m_messages;
        QCOMPARE(messages.size(), std::size_t{2});
        // F1: the help itself, not a pointer to papers the installed program does not have.
        QCOMPARE(messages[0].strCaption, strExeName);
        QCOMPARE(messages[0].eIcon, MessageIcon::Information);
        QVERIFY(messages[0].strText.contains(QStringLiteral("Framerate: ")));
        QVERIFY(messages[0].strText.contains(QStringLiteral("Save")));
        QVERIFY(!messages[0].strText.contains(QStringLiteral("README")));
        QCOMPARE(messages[1].strCaption, strExeName);
    }
};

QTEST_MAIN(TestWindowExchange)
#include "tst_windowexchange.moc"
