// The converter window as it is laid out: rectangles from dialog units of the font in use,
// caption and frame, presets, icon, placement and first focus.

#include "tst_window_support.h"

#include "DialogUnits.h"
#include "TemplateDialog.h"
#include "resources/ConverterResources.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QtTest>

namespace
{

// Base units worked out here from the window's font, to check the layer's own.
struct Units
{
    double cx;
    double cy;
};

Units UnitsOf(const QWidget& window)
{
    const QFontMetrics metrics(window.font());
    const int cxAlphabet = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {((cxAlphabet / 26 + 1) / 2) / 4.0, metrics.height() / 8.0};
}

QRect Expected(Units units, int x, int y, int cx, int cy)
{
    const int nLeft = qRound(x * units.cx);
    const int nTop = qRound(y * units.cy);
    return QRect(QPoint(nLeft, nTop),
                 QPoint(qRound((x + cx) * units.cx) - 1, qRound((y + cy) * units.cy) - 1));
}

} // namespace

class TestWindowLayout : public QObject
{
    Q_OBJECT

private slots:
    void mapsEdgesNotWidths_data()
    {
        QTest::addColumn<QRect>("rcUnits");
        QTest::addColumn<int>("cxChar");
        QTest::addColumn<int>("cyChar");
        QTest::addColumn<QRect>("rcPixels");
        QTest::newRow("client area, 6 x 13 font")
            << QRect(0, 0, 264, 117) << 6 << 13 << QRect(0, 0, 396, 190);
        // 1.5 rounds up to 2 and 3 stays 3: one pixel wide, where a mapped width would give 2.
        QTest::newRow("half pixels") << QRect(1, 1, 1, 1) << 6 << 13 << QRect(2, 2, 1, 1);
        QTest::newRow("offset field, 7 x 15 font")
            << QRect(8, 56, 72, 13) << 7 << 15 << QRect(14, 105, 126, 24);
    }

    void mapsEdgesNotWidths()
    {
        QFETCH(QRect, rcUnits);
        QFETCH(int, cxChar);
        QFETCH(int, cyChar);
        QFETCH(QRect, rcPixels);
        QCOMPARE(MapDialogRect(rcUnits.x(), rcUnits.y(), rcUnits.width(), rcUnits.height(),
                               {cxChar, cyChar}),
                 rcPixels);
    }

    void controlsSitWhereTheTemplateSays_data()
    {
        QTest::addColumn<int>("nID");
        QTest::addColumn<QRect>("rcUnits");
        QTest::newRow("source field") << IDC_SOURCE << QRect(8, 16, 224, 12);
        QTest::newRow("browse button") << IDC_BROWSE << QRect(232, 16, 25, 12);
        QTest::newRow("save") << IDC_SAVE << QRect(208, 80, 48, 14);
        QTest::newRow("exit") << IDCANCEL << QRect(208, 96, 48, 14);
    }

    void controlsSitWhereTheTemplateSays()
    {
        QFETCH(int, nID);
        QFETCH(QRect, rcUnits);
        WindowUnderTest window;
        QVERIFY(window.pDlg->Create());
        const QWidget& wnd = *window.pDlg->GetSafeHwnd();
        const Units units = UnitsOf(wnd);
        QCOMPARE(window.pDlg->GetDlgItem(nID)->geometry(),
                 Expected(units, rcUnits.x(), rcUnits.y(), rcUnits.width(), rcUnits.height()));
        QCOMPARE(wnd.size(), Expected(units, 0, 0, 264, 117).size());
    }

    void sourceFieldAndBrowseButtonTouch()
    {
        WindowUnderTest window;
        QVERIFY(window.pDlg->Create());
        const QRect rcSource = window.pDlg->GetDlgItem(IDC_SOURCE)->geometry();
        const QRect rcBrowse = window.pDlg->GetDlgItem(IDC_BROWSE)->geometry();
        QCOMPARE(rcBrowse.left(), rcSource.right() + 1);
        QCOMPARE(rcBrowse.height(), rcSource.height());
    }

    void upDownsFillTheRightEndOfTheirField_data()
    {
        QTest::addColumn<int>("nField");
        QTest::addColumn<int>("nUpDown");
        QTest::addColumn<QRect>("rcFieldUnits");
        QTest::newRow("offset") << IDC_OFFSET << IDC_OFFSET_SPIN << QRect(8, 56, 72, 13);
        QTest::newRow("stretch") << IDC_STRETCH << IDC_STRETCH_SPIN << QRect(96, 56, 72, 13);
    }

    void upDownsFillTheRightEndOfTheirField()
    {
        QFETCH(int, nField);
        QFETCH(int, nUpDown);
        QFETCH(QRect, rcFieldUnits);
        WindowUnderTest window;
        QVERIFY(window.pDlg->Create());
        const QRect rcField = window.pDlg->GetDlgItem(nField)->geometry();
        const QRect rcUpDown = window.pDlg->GetDlgItem(nUpDown)->geometry();
        QCOMPARE(rcField.united(rcUpDown),
                 Expected(UnitsOf(*window.pDlg->GetSafeHwnd()), rcFieldUnits.x(), rcFieldUnits.y(),
                          rcFieldUnits.width(), rcFieldUnits.height()));
        QCOMPARE(rcUpDown.left(), rcField.right() + 1);
        QCOMPARE(rcUpDown.height(), rcField.height());
        QVERIFY(rcUpDown.width() > 0);
    }

    void labelTextsFitTheirRectangles()
    {
        WindowUnderTest window;
        QVERIFY(window.pDlg->Create());
        const auto labels = window.pDlg->GetSafeHwnd()->findChildren<QLabel*>();
        QCOMPARE(labels.size(), 5);
        for (const QLabel* pLabel : labels)
        {
            QVERIFY2(pLabel->heightForWidth(pLabel->width()) <= pLabel->height(),
                     qPrintable(pLabel->text()));
        }
    }

    void captionAndFixedFrame()
    {
        WindowUnderTest window;
        QVERIFY(window.pDlg->Create());
        const QDialog& wnd = *window.pDlg->GetSafeHwnd();
        const QString strCaption = wnd.windowTitle();
        QVERIFY2(strCaption.startsWith(QStringLiteral("Quorvane 0.9 beta 1 (")),
                 qPrintable(strCaption));
        QVERIFY(strCaption.endsWith(QLatin1Char(')')));
        QVERIFY(strCaption.contains(QStringLiteral("README")));
        // An owner-less dialog type would be transient and lose its task-bar button.
        QCOMPARE(wnd.windowType(), Qt::Window);
        const Qt::WindowFlags flags = wnd.windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(wnd.minimumSize(), wnd.size());
        QCOMPARE(wnd.maximumSize(), wnd.size());
    }

    void presetsInTheirOrder()
    {
        WindowUnderTest window;
        QVERIFY(window.pDlg->Create());
        const auto* pCombo = qobject_cast<QComboBox*>(window.pDlg->GetDlgItem(IDC_FRAMERATE));
        QVERIFY(pCombo != nullptr);
        QVERIFY(pCombo->isEditable());
        QStringList items;
        for (int i = 0; i < pCombo->count(); ++i)
            items << pCombo->itemText(i);
        QCOMPARE(items, QStringList({"23.976 (NTSC)", "24", "25 (PAL)", "29.97 (NTSC)", "30"}));
    }

    void listSortsWithoutRegardToCase()
    {
        QComboBox combo;
        for (const char* pszText : {"b", "C", "a", "B"})
            AddStringSorted(combo, QString::fromLatin1(pszText));
        QCOMPARE(combo.itemText(0), QStringLiteral("a"));
        QCOMPARE(combo.itemText(1).toLower(), QStringLiteral("b"));
        QCOMPARE(combo.itemText(2).toLower(), QStringLiteral("b"));
        QCOMPARE(combo.itemText(3), QStringLiteral("C"));
    }

    void typedFrameRateIsNotAdded()
    {
        WindowUnderTest window;
        QVERIFY(window.pDlg->Create());
        window.pDlg->ShowWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.pDlg->GetSafeHwnd()));
        auto* pCombo = qobject_cast<QComboBox*>(window.pDlg->GetDlgItem(IDC_FRAMERATE));
        pCombo->setFocus();
        pCombo->lineEdit()->clear();
        QTest::keyClicks(pCombo->lineEdit(), QStringLiteral("47.5"));
        QTest::keyClick(pCombo->lineEdit(), Qt::Key_Return);
        QCOMPARE(window.pDlg->m_commands, std::vector<int>{IDC_SAVE});
        QCOMPARE(pCombo->count(), 5);
        QCOMPARE(pCombo->currentText(), QStringLiteral("47.5"));
    }

    void iconIsTheProgramsPicture()
    {
        WindowUnderTest window;
        QVERIFY(window.pDlg->Create());
        const QIcon icon = window.pDlg->GetSafeHwnd()->windowIcon();
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.cacheKey(), window.pDlg->m_hIcon.cacheKey());
        QVERIFY(icon.availableSizes().contains(QSize(32, 32)));
        const QImage image = icon.pixmap(32, 32).toImage();
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);                 // transparent background
        QCOMPARE(image.pixelColor(3, 23), QColor(0, 255, 255)); // cyan ellipse
        QCOMPARE(image.pixelColor(0, 23), QColor(0, 255, 0));   // its bright green outline
        QCOMPARE(image.pixelColor(2, 5), QColor(0, 0, 255));    // bar to the upper left
        QCOMPARE(image.pixelColor(29, 5), QColor(255, 0, 0));   // bar to the upper right
    }

    void opensCentredWithTheSourceSelected()
    {
        WindowUnderTest window;
        window.pDlg->m_strSource = "/videos/film.srt";
        QVERIFY(window.pDlg->Create());
        window.pDlg->ShowWindow();
        QDialog* pWnd = window.pDlg->GetSafeHwnd();
        QVERIFY(QTest::qWaitForWindowActive(pWnd));
        const QPoint ptOff = pWnd->frameGeometry().center() -
                             QGuiApplication::primaryScreen()->availableGeometry().center();
        QVERIFY2(ptOff.manhattanLength() <= 2,
                 qPrintable(QString("off by %1,%2").arg(ptOff.x()).arg(ptOff.y())));
        auto* pSource = qobject_cast<QLineEdit*>(window.pDlg->GetDlgItem(IDC_SOURCE));
        QCOMPARE(QApplication::focusWidget(), pSource);
        QCOMPARE(pSource->selectedText(), QStringLiteral("/videos/film.srt"));
    }
};

QTEST_MAIN(TestWindowLayout)
#include "tst_windowlayout.moc"
