// The data exchange between the converter window's fields and its members, the layer's
// initialisation data, and the application's name in message boxes.

#include "tst_window_support.h"

#include "DataExchange.h"
#include "DialogInitData.h"
#include "TemplateDialog.h"
#include "resources/ConverterResources.h"

#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

#include <array>
#include <limits>

namespace
{

constexpr int kValueField = 100;
constexpr std::array<ControlTemplate, 2> kFieldControls = {{
    {ControlKind::Label, -1, "&Value", 4, 4, 40, 8, StyleKind::Label},
    {ControlKind::Edit, kValueField, "", 4, 14, 40, 12, StyleKind::Field},
}};

// A small dialog of one integer field that reads it back while its window is destroyed.
class CFieldDialog : public CTemplateDialog
{
public:
    CFieldDialog(const DialogTemplate& dlgTemplate, CUserInteraction& userInteraction)
        : CTemplateDialog(dlgTemplate, userInteraction, QStringLiteral("fieldtest"))
    {
    }

    std::int32_t m_nValue = 7;
    int m_nExchangedID = kValueField;
    bool m_bDestroyExchange = false;

protected:
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, m_nExchangedID, m_nValue); }
    void OnDestroy() override { m_bDestroyExchange = UpdateData(true); }
};

DialogTemplate FieldTemplate(std::span<const std::uint8_t> initData)
{
    return {900, "Field", 60, 40, "MS Sans Serif", 8, kFieldControls, initData};
}

QLineEdit* Field(const CTemplateDialog& dlg, int nID)
{
    return qobject_cast<QLineEdit*>(dlg.GetDlgItem(nID));
}

} // namespace

class TestWindowExchange : public QObject
{
    Q_OBJECT

private slots:
    void integerFieldRules_data()
    {
        QTest::addColumn<QString>("strText");
        QTest::addColumn<bool>("bValid");
        QTest::addColumn<int>("nValue");
        QTest::newRow("blanks around -15") << " \t -15 \t " << true << -15;
        QTest::newRow("+7") << "+7" << true << 7;
        QTest::newRow("007") << "007" << true << 7;
        QTest::newRow("0") << "0" << true << 0;
        QTest::newRow("00") << "00" << true << 0;
        QTest::newRow("beyond 32 bits")
            << "99999999999" << true << std::numeric_limits<std::int32_t>::max();
        QTest::newRow("beyond 32 bits, negative")
            << "-99999999999" << true << std::numeric_limits<std::int32_t>::min();
        QTest::newRow("very long number") << QString(200, QLatin1Char('9')).left(31) << true
                                          << std::numeric_limits<std::int32_t>::max();
        QTest::newRow("lowest 32-bit value")
            << "-2147483648" << true << std::numeric_limits<std::int32_t>::min();
        QTest::newRow("only 31 characters count") << "5" + QString(30, ' ') + "x" << true << 5;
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
    }

    void integerFieldRules()
    {
        QFETCH(QString, strText);
        QFETCH(bool, bValid);
        QFETCH(int, nValue);
        WindowUnderTest window;
        window.pDlg->m_nOffset = 4242;
        window.pDlg->m_strSource = "old.srt";
        QVERIFY(window.pDlg->Create());
        QLineEdit* pOffset = Field(*window.pDlg, IDC_OFFSET);
        pOffset->setText(strText);
        Field(*window.pDlg, IDC_SOURCE)->setText("new.srt");
        window.pDlg->GetDlgItem(IDC_SOURCE)->setFocus();

        QCOMPARE(window.pDlg->UpdateData(true), bValid);
        if (bValid)
        {
            QCOMPARE(window.pDlg->m_nOffset, nValue);
            QCOMPARE(window.pDlg->m_strSource, std::string("new.srt"));
            QVERIFY(window.userInteraction.m_messages.empty());
            return;
        }
        // The failing member and every later one keep their values.
        QCOMPARE(window.pDlg->m_nOffset, 4242);
        QCOMPARE(window.pDlg->m_strSource, std::string("old.srt"));
        QCOMPARE(window.userInteraction.m_messages.size(), std::size_t{1});
        const auto& message = window.userInteraction.m_messages.front();
        QCOMPARE(message.strText, QStringLiteral("Please enter an integer."));
        QCOMPARE(message.strCaption, QStringLiteral("quorvane"));
        QCOMPARE(message.eIcon, MessageIcon::Warning);
        QCOMPARE(message.pOwner.data(), window.pDlg->GetSafeHwnd());
        QCOMPARE(window.pDlg->GetSafeHwnd()->focusWidget(), pOffset);
        QCOMPARE(pOffset->selectedText(), strText);
    }

    void failingStretchStopsBeforeTheFrameRate()
    {
        WindowUnderTest window;
        window.pDlg->m_strFrameRate = "24";
        QVERIFY(window.pDlg->Create());
        Field(*window.pDlg, IDC_OFFSET)->setText("-5");
        Field(*window.pDlg, IDC_SOURCE)->setText("in.srt");
        Field(*window.pDlg, IDC_STRETCH)->setText("ten");
        qobject_cast<QComboBox*>(window.pDlg->GetDlgItem(IDC_FRAMERATE))->setEditText("30");
        QVERIFY(!window.pDlg->UpdateData(true));
        QCOMPARE(window.pDlg->m_nOffset, -5);
        QCOMPARE(window.pDlg->m_strSource, std::string("in.srt"));
        QCOMPARE(window.pDlg->m_strFrameRate, std::string("24"));
        QCOMPARE(window.pDlg->GetSafeHwnd()->focusWidget(), window.pDlg->GetDlgItem(IDC_STRETCH));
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
        WindowUnderTest window;
        window.pDlg->m_nTimeScale = nValue;
        QVERIFY(window.pDlg->Create());
        QCOMPARE(Field(*window.pDlg, IDC_STRETCH)->text(), strShown);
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
        WindowUnderTest window;
        window.pDlg->m_strFrameRate = strStored.toStdString();
        QVERIFY(window.pDlg->Create());
        auto* pCombo = qobject_cast<QComboBox*>(window.pDlg->GetDlgItem(IDC_FRAMERATE));
        QCOMPARE(pCombo->currentText(), strShown);
        QCOMPARE(pCombo->count(), 5);
        // What the box shows is what the next read-back stores.
        QVERIFY(window.pDlg->UpdateData(true));
        QCOMPARE(window.pDlg->m_strFrameRate, strShown.toStdString());
    }

    void presetDataParses()
    {
        const auto records = ParseDialogInitData(ConverterDialogTemplate().initData);
        QVERIFY(records.has_value());
        QStringList texts;
        for (const DialogInitRecord& record : *records)
        {
            QCOMPARE(record.nControlID, IDC_FRAMERATE);
            QCOMPARE(record.nMessage, kInitComboAddString);
            texts << QString::fromStdString(record.strText);
        }
        QCOMPARE(texts, QStringList({"23.976 (NTSC)", "24", "25 (PAL)", "29.97 (NTSC)", "30"}));
        QCOMPARE(ConverterDialogTemplate().initData.size(), std::size_t{84});
    }

    void damagedInitDataIsRefused_data()
    {
        QTest::addColumn<QByteArray>("data");
        // id 1004, add-string, length 3, "24\0", then the end mark.
        const QByteArray good("\xEC\x03\x03\x04\x03\x00\x00\x00"
                              "24\0"
                              "\x00\x00",
                              13);
        QTest::newRow("cut inside the text") << good.left(10);
        QTest::newRow("cut inside the head") << good.left(5);
        QTest::newRow("length past the end") << QByteArray("\xEC\x03\x03\x04\xFF\xFF\xFF\xFF"
                                                           "24\0",
                                                           11);
    }

    void damagedInitDataIsRefused()
    {
        QFETCH(QByteArray, data);
        const auto* pBytes = reinterpret_cast<const std::uint8_t*>(data.constData());
        QVERIFY(!ParseDialogInitData({pBytes, static_cast<std::size_t>(data.size())}).has_value());
    }

    void failedPresetAddEndsTheDialogWithMinusOne()
    {
        // A record for a control that is no combo box: the add fails.
        static constexpr std::array<std::uint8_t, 13> kData = {100, 0,   0x03, 0x04, 3, 0, 0,
                                                               0,   '2', '4',  0,    0, 0};
        const DialogTemplate dlgTemplate = FieldTemplate(kData);
        CRecordingUserInteraction userInteraction;
        CFieldDialog dlg(dlgTemplate, userInteraction);
        QCOMPARE(dlg.DoModal(), -1);
        QVERIFY(dlg.GetSafeHwnd() == nullptr);
    }

    void messageOfTheLastReadBackComesAfterTheWindowHasGone()
    {
        const DialogTemplate dlgTemplate = FieldTemplate({});
        CRecordingUserInteraction userInteraction;
        CFieldDialog dlg(dlgTemplate, userInteraction);
        bool bWindowGone = false;
        userInteraction.m_fnOnMessage = [&](const auto&)
        { bWindowGone = dlg.GetSafeHwnd() == nullptr; };
        QVERIFY(dlg.Create());
        Field(dlg, kValueField)->setText("x");
        dlg.DestroyWindow();
        QVERIFY(!dlg.m_bDestroyExchange);
        QCOMPARE(dlg.m_nValue, 7);
        QCOMPARE(userInteraction.m_messages.size(), std::size_t{1});
        QCOMPARE(userInteraction.m_messages.front().strText,
                 QStringLiteral("Please enter an integer."));
        QVERIFY(!userInteraction.m_messages.front().bHadOwner);
        QVERIFY(bWindowGone);
    }

    void exchangeWithAMissingControlFailsSafely_data()
    {
        QTest::addColumn<int>("nID");
        QTest::newRow("no such control") << 555;
        QTest::newRow("a label") << -1;
    }

    void exchangeWithAMissingControlFailsSafely()
    {
        QFETCH(int, nID);
        const DialogTemplate dlgTemplate = FieldTemplate({});
        CRecordingUserInteraction userInteraction;
        CFieldDialog dlg(dlgTemplate, userInteraction);
        QVERIFY(dlg.Create());
        dlg.m_nExchangedID = nID;
        QVERIFY(!dlg.UpdateData(true));
        QCOMPARE(dlg.m_nValue, 7);
        QCOMPARE(userInteraction.m_messages.size(), std::size_t{1});
        QCOMPARE(userInteraction.m_messages.front().strText,
                 QStringLiteral("Internal application error."));
    }

    void messageBoxesCarryTheExecutablesName_data()
    {
        QTest::addColumn<QString>("strExeName");
        QTest::addColumn<QString>("strAppName");
#ifdef _WIN32
        QTest::newRow("conv.exe") << "conv.exe"
                                  << "conv";
        QTest::newRow("tool2.exe") << "tool2.exe"
                                   << "tool2";
        QTest::newRow("several dots") << "my.conv.exe"
                                      << "my.conv";
#else
        // Executables here carry no extension: the whole file name is the name.
        QTest::newRow("conv") << "conv"
                              << "conv";
        QTest::newRow("tool2") << "tool2"
                               << "tool2";
        QTest::newRow("with a dot") << "my.conv"
                                    << "my.conv";
#endif
    }

    void messageBoxesCarryTheExecutablesName()
    {
        QFETCH(QString, strExeName);
        QFETCH(QString, strAppName);
        WindowUnderTest window(strExeName);
        QCOMPARE(window.pDlg->GetAppName(), strAppName);
        QVERIFY(window.pDlg->Create());
        window.pDlg->ShowWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.pDlg->GetSafeHwnd()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        Field(*window.pDlg, IDC_OFFSET)->setText("?");
        window.pDlg->UpdateData(true);
        const auto& messages = window.userInteraction.m_messages;
        QCOMPARE(messages.size(), std::size_t{2});
        // F1: a help box of our own.
        QCOMPARE(messages[0].strCaption, strAppName);
        QCOMPARE(messages[0].eIcon, MessageIcon::Information);
        QVERIFY(messages[0].strText.contains(QStringLiteral("README")));
        QCOMPARE(messages[1].strCaption, strAppName);
    }
};

QTEST_MAIN(TestWindowExchange)
#include "tst_windowexchange.moc"
