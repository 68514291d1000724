// The converter window's fields as the form fills and reads them, its warning on a field that
// holds no integer, and the application's name in its message boxes.

#include "WindowFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

class TestWindowExchange : public QObject
{
    Q_OBJECT

private slots:
    // The rule and its order are the form's (ConverterFormTest); here the window shows them.
    void failingFieldIsWarnedAndSelected_data()
    {
        QTest::addColumn<QString>("strField");
        QTest::newRow("offset") << "IDC_OFFSET";
        QTest::newRow("stretch") << "IDC_STRETCH";
    }

    void failingFieldIsWarnedAndSelected()
    {
        QFETCH(QString, strField);
        CWindowFixture fixture;
        auto pDlg = fixture.Make();
        const QString strText = QStringLiteral("1\u00A0");
        Edit(*pDlg, strField)->setText(strText);
        Edit(*pDlg, "IDC_SOURCE")->setFocus();

        QVERIFY(!pDlg->Form().ReadFields());
        QCOMPARE(fixture.m_ui.m_messages.size(), std::size_t{1});
        const auto& message = fixture.m_ui.m_messages.front();
        QCOMPARE(message.strText, QStringLiteral("Please enter an integer."));
        QCOMPARE(message.strCaption, QStringLiteral("quorvane"));
        QCOMPARE(message.eIcon, MessageIcon::Warning);
        QCOMPARE(message.pOwner.data(), pDlg.get());
        QCOMPARE(ControlNameOf(*pDlg, pDlg->focusWidget()), strField);
        QCOMPARE(Edit(*pDlg, strField)->selectedText(), strText);
    }

    void fieldsCarryTheStoredValues_data()
    {
        QTest::addColumn<QString>("strStoredRate");
        QTest::addColumn<QString>("strShownRate");
        QTest::addColumn<int>("nPreset"); // the box's selected entry, -1: not looked at
        QTest::newRow("preset") << "25"
                                << "25 (PAL)" << 2;
        QTest::newRow("no preset") << "50"
                                   << "50" << -1;
    }

    void fieldsCarryTheStoredValues()
    {
        QFETCH(QString, strStoredRate);
        QFETCH(QString, strShownRate);
        QFETCH(int, nPreset);
        CWindowFixture fixture;
        fixture.WriteIni("[Settings]\nSource=f\xc3\xa9"
                         "e.srt\nOffset=-15\nTimeScale=60000\nFrameRate=" +
                         strStoredRate.toUtf8() + "\n");
        auto pDlg = fixture.Make();
        QCOMPARE(ReadFields(*pDlg),
                 (DialogFields{QStringLiteral("f\u00e9e.srt"), "-15", "60000", strShownRate}));
        QCOMPARE(FrameRateBox(*pDlg)->count(), 5);
        if (nPreset >= 0)
            QCOMPARE(FrameRateBox(*pDlg)->currentIndex(), nPreset);
        // What the window shows is what the next read-back stores.
        QVERIFY(pDlg->Form().ReadFields());
        QCOMPARE(pDlg->Form().Settings().m_strFrameRate, strShownRate.toStdString());
        QCOMPARE(pDlg->Form().Settings().m_strSource, std::string("f\xc3\xa9"
                                                                  "e.srt"));
        QCOMPARE(pDlg->Form().Settings().m_nOffset, -15);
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
        pDlg->Form().ReadFields();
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
