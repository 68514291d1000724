// The converter window as it is laid out for a fixed font (DejaVu Sans 8 pt: dialog base units
// of 7 x 13 pixels, so one horizontal unit is 1.75 pixels and one vertical unit 1.625), caption
// and frame, presets, icon, placement and first focus.

#include "WindowFixture.h"

#include "DialogControls.h"
#include "DialogUnits.h"

#include <QAccessible>
#include <QComboBox>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QtTest>

namespace
{

// The rectangles of the arrows that the style draws in a spin field, in its own coordinates.
struct ArrowRects
{
    // The up arrow, in the spin field's own coordinates.
    QRect rcUp;
    // The down arrow, in the same coordinates.
    QRect rcDown;
};

// The style is asked with every spin-box sub-control present, frame and edit field included, so
// the arrows come out where they sit beside the field's text.
ArrowRects ArrowsOf(const CIntegerSpinBox& spin)
{
    QStyleOptionSpinBox option;
    option.initFrom(&spin);
    option.frame = spin.hasFrame();
    option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame |
                         QStyle::SC_SpinBoxEditField;
    option.buttonSymbols = spin.buttonSymbols();
    return {
        spin.style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, &spin),
        spin.style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxDown, &spin)};
}

} // namespace

class TestWindowLayout : public QObject
{
    Q_OBJECT

private slots:
    // Each row names a control by its object name. A name ending in " edit" means the line edit
    // inside that control.
    void accessibleNames_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::newRow("browse") << "IDC_BROWSE"
                                << "Browse for the SubRip file";
        QTest::newRow("frame-rate edit") << "IDC_FRAMERATE edit"
                                         << "Framerate";
        QTest::newRow("save") << "IDC_SAVE"
                              << "Save";
        QTest::newRow("exit") << "IDCANCEL"
                              << "Exit";
    }
    void accessibleNames()
    {
        QFETCH(QString, control);
        QFETCH(QString, name);
        CWindowFixture fixture;
        auto pDlg = fixture.Make();
        // section(' ', 0, 0) keeps the part before the first space, so "IDC_FRAMERATE edit"
        // becomes "IDC_FRAMERATE", and the line edit inside it is the widget checked.
        QWidget* pWidget = control.endsWith(u" edit") ? Edit(*pDlg, control.section(u' ', 0, 0))
                                                      : Control(*pDlg, control);
        QAccessibleInterface* pInterface = QAccessible::queryAccessibleInterface(pWidget);
        QVERIFY(pInterface != nullptr);
        QCOMPARE(pInterface->text(QAccessible::Name), name);
    }
    // The frame-rate box must have exactly one Label relation, and that label's name must be
    // "Framerate".
    void frameRateLabelledByItsLabel()
    {
        CWindowFixture fixture;
        auto pDlg = fixture.Make();
        QAccessibleInterface* pBox = QAccessible::queryAccessibleInterface(FrameRateBox(*pDlg));
        QVERIFY(pBox != nullptr);
        QStringList labels;
        // Each relation pairs the interface at the other end with the kind of relation. Only that
        // other end's name is kept.
        for (const auto& [pOther, relation] : pBox->relations(QAccessible::Label))
            labels << pOther->text(QAccessible::Name);
        QCOMPARE(labels, QStringList{QStringLiteral("Framerate")});
    }
    // A screen reader reads a number field's value and range through Qt's accessible spin box,
    // and hears each new number; a text that is no number keeps the one the arrows step from.
    // The value-change event is sent only while a screen reader listens, which the offscreen
    // platform never says (only Qt's private API turns it on): the value property's change
    // signal, sent with it, stands for it.
    void numberFieldsAccessibleValue_data()
    {
        // The typed texts are set one after another, then the field steps by steps. value is the
        // final accessible value, and told lists the value carried by each change signal, in
        // order.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("value");
        QTest::addColumn<QList<int>>("told");
        QTest::newRow("offset typed")
            << "IDC_OFFSET" << QStringList{"-250"} << 0 << -250 << QList<int>{-250};
        // The stretch is typed as 41 and stepped up once, so the signals carry 41 for the typed
        // text and 42 for the step.
        QTest::newRow("stretch stepped")
            << "IDC_STRETCH" << QStringList{"41"} << 1 << 42 << QList<int>{41, 42};
        // At 60000 a step up changes nothing, so only the typed value is reported.
        QTest::newRow("stepped at the top")
            << "IDC_OFFSET" << QStringList{"60000"} << 1 << 60000 << QList<int>{60000};
        // 70000 is reported as typed, outside the range, and one step down brings it to 60000.
        QTest::newRow("typed beyond the range")
            << "IDC_STRETCH" << QStringList{"70000"} << -1 << 60000 << QList<int>{70000, 60000};
        // "7x" is no number and is reported as 0, so the step goes from 0 to 1.
        QTest::newRow("no number, then stepped")
            << "IDC_OFFSET" << QStringList{"7", "7x"} << 1 << 1 << QList<int>{7, 0, 1};
    }
    void numberFieldsAccessibleValue()
    {
        QFETCH(QString, control);
        QFETCH(QStringList, typed);
        QFETCH(int, steps);
        QFETCH(int, value);
        QFETCH(QList<int>, told);
        CWindowFixture fixture;
        auto pDlg = fixture.Make();
        CIntegerSpinBox* pSpin = Spin(*pDlg, control);
        QAccessibleInterface* pInterface = QAccessible::queryAccessibleInterface(pSpin);
        QVERIFY(pInterface != nullptr && pInterface->valueInterface() != nullptr);
        QAccessibleValueInterface* pValue = pInterface->valueInterface();
        // A new window's number field starts at 0, with the range -60000 to 60000.
        QCOMPARE(pValue->currentValue().toInt(), 0);
        QCOMPARE(pValue->minimumValue(), QVariant(-60000));
        QCOMPARE(pValue->maximumValue(), QVariant(60000));

        // The notify signal is read from the meta-property, so the spy follows whichever signal
        // the value property declares.
        const QMetaProperty property =
            pSpin->metaObject()->property(pSpin->metaObject()->indexOfProperty("value"));
        QVERIFY(property.hasNotifySignal());
        // The spy starts after the initial checks, so it catches only the changes made by the
        // typed texts and the steps.
        QSignalSpy changes(pSpin, property.notifySignal());
        for (const QString& strText : typed)
            Edit(*pDlg, control)->setText(strText);
        // Each stepBy call in this test uses -1, 0 or 1.
        pSpin->stepBy(steps);

        QCOMPARE(pValue->currentValue(), QVariant(value));
        QList<int> toldValues;
        for (const QList<QVariant>& arguments : changes)
            toldValues.append(arguments.at(0).toInt());
        QCOMPARE(toldValues, told);
    }
    // The dialog itself carries the help hint as its accessible description.
    void describedWithItsHelpKey()
    {
        CWindowFixture fixture;
        auto pDlg = fixture.Make();
        QAccessibleInterface* pInterface = QAccessible::queryAccessibleInterface(pDlg.get());
        QVERIFY(pInterface != nullptr);
        QCOMPARE(pInterface->text(QAccessible::Description), QStringLiteral("Press F1 for help."));
    }
    // Runs once before the tests. The application font must be set before any window is made,
    // because the layout is computed from it.
    void initTestCase()
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSize(8);
        QApplication::setFont(font);
        // QFontInfo reports the family actually matched. If another font was substituted, every
        // pixel number below would be wrong, so QSKIP here skips the whole test case.
        if (QFontInfo(font).family() != QStringLiteral("DejaVu Sans"))
            QSKIP("the layout's numbers are for DejaVu Sans, which is not installed");
        // Base units of 7 x 13 give the 1.75 and 1.625 pixels per unit that the rows below rely
        // on.
        const DialogBaseUnits units = BaseUnitsForFont(font);
        QCOMPARE(units.cxChar, 7);
        QCOMPARE(units.cyChar, 13);
    }

    // Each row is expected to map the edges, each rounded on its own. The width is then the
    // difference between the rounded edges rather than a mapped width.
    void mapsEdgesNotWidths_data()
    {
        QTest::addColumn<QRect>("rcUnits");
        QTest::addColumn<int>("cxChar");
        QTest::addColumn<int>("cyChar");
        QTest::addColumn<QRect>("rcPixels");
        // With a 6 x 13 font, one horizontal unit is 1.5 pixels and one vertical unit 1.625. So
        // 264 × 1.5 = 396, and 117 × 1.625 = 190.125, which rounds to 190.
        QTest::newRow("client area, 6 x 13 font")
            << QRect(0, 0, 264, 117) << 6 << 13 << QRect(0, 0, 396, 190);
        // 1.5 rounds up to 2 and 3 stays 3: one pixel wide, where a mapped width would give 2.
        QTest::newRow("half pixels") << QRect(1, 1, 1, 1) << 6 << 13 << QRect(2, 2, 1, 1);
        // With a 7 x 15 font, the top is 56 × 1.875 = 105 and the bottom 69 × 1.875 = 129.375,
        // rounded to 129, giving a height of 24. The right edge is 80 × 1.75 = 140, giving a width
        // of 126.
        QTest::newRow("offset field, 7 x 15 font")
            << QRect(8, 56, 72, 13) << 7 << 15 << QRect(14, 105, 126, 24);
    }

    void mapsEdgesNotWidths()
    {
        QFETCH(QRect, rcUnits);
        QFETCH(int, cxChar);
        QFETCH(int, cyChar);
        QFETCH(QRect, rcPixels);
        // The rectangle is passed as x, y, width and height, and the base units as cxChar then
        // cyChar.
        QCOMPARE(MapDialogRect({rcUnits.x(), rcUnits.y(), rcUnits.width(), rcUnits.height()},
                               {cxChar, cyChar}),
                 rcPixels);
    }

    void controlsCarryTheirNames()
    {
        // Tools and tests find every control but the labels by its name, and only one by each.
        CWindowFixture fixture;
        auto pDlg = fixture.Make();
        QStringList named;
        // Only direct children are visited, so the line edits inside the spin fields and the combo
        // box are not counted. Children with an empty object name are left out.
        for (const QWidget* pChild : pDlg->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        {
            if (!pChild->objectName().isEmpty())
                named << pChild->objectName() + u' ' + pChild->metaObject()->className();
        }
        // The list is sorted so the comparison does not depend on the order of creation. A
        // duplicated name would appear twice and fail it.
        named.sort();
        QCOMPARE(named, QStringList({"IDCANCEL QPushButton", "IDC_BROWSE QPushButton",
                                     "IDC_FRAMERATE QComboBox", "IDC_OFFSET CIntegerSpinBox",
                                     "IDC_SAVE QPushButton", "IDC_SOURCE QLineEdit",
                                     "IDC_STRETCH CIntegerSpinBox"}));
    }

    void controlsSitWhereTheTemplateSays_data()
    {
        QTest::addColumn<QString>("strName");
        QTest::addColumn<QRect>("rcPixels");
        // Edges: x * 1.75 and y * 1.625, each rounded, halves away from zero.
        QTest::newRow("source field (8,16 224x12)") << "IDC_SOURCE" << QRect(14, 26, 392, 20);
        // The right edge is 257 × 1.75 = 449.75, rounded to 450, giving a width of 44 and the same
        // height of 20 as the source field.
        QTest::newRow("browse button (232,16 25x12)") << "IDC_BROWSE" << QRect(406, 26, 44, 20);
        // Field and arrows together fill the field's rectangle (8,56 72x13 and 96,56 72x13).
        QTest::newRow("offset field with its arrows") << "IDC_OFFSET" << QRect(14, 91, 126, 21);
        QTest::newRow("stretch field with its arrows") << "IDC_STRETCH" << QRect(168, 91, 126, 21);
        // The right edge is 256 × 1.75 = 448, giving a width of 84. The bottom is 94 × 1.625 =
        // 152.75, rounded to 153, giving a height of 23.
        QTest::newRow("save (208,80 48x14)") << "IDC_SAVE" << QRect(364, 130, 84, 23);
        // The top is 96 × 1.625 = 156 and the bottom 110 × 1.625 = 178.75, rounded to 179.
        QTest::newRow("exit (208,96 48x14)") << "IDCANCEL" << QRect(364, 156, 84, 23);
    }

    void controlsSitWhereTheTemplateSays()
    {
        QFETCH(QString, strName);
        QFETCH(QRect, rcPixels);
        CWindowFixture fixture;
        auto pDlg = fixture.Make();
        QCOMPARE(Control(*pDlg, strName)->geometry(), rcPixels);
        // The window is 264 × 1.75 = 462 wide, and 117 × 1.625 = 190.125, rounded to 190, high.
        QCOMPARE(pDlg->size(), QSize(462, 190)); // 264 x 117 units
    }

    void frameRateBoxTakesItsFieldHeight()
    {
        // The template's 56 units cover the open list; the closed box has its own height.
        CWindowFixture fixture;
        auto pDlg = fixture.Make();
        const QRect rc = FrameRateBox(*pDlg)->geometry();
        // The box starts at 322 = 184 × 1.75 across and at 91 = 56 × 1.625 down, the same top as
        // the two number fields.
        QCOMPARE(rc.topLeft(), QPoint(322, 91));
        QCOMPARE(rc.width(), 126);
        // The height comes from the box's size hint, not from the template.
        QCOMPARE(rc.height(), FrameRateBox(*pDlg)->sizeHint().height());
    }

    void labelsSitWhereTheTemplateSays()
    {
        CWindowFixture fixture;
        auto pDlg = fixture.Make();
        QStringList placed;
        // Each label is recorded by its first eight characters and its rectangle, so the check
        // does not depend on the full text.
        for (const QLabel* pLabel : pDlg->findChildren<QLabel*>())
        {
            const QRect rc = pLabel->geometry();
            placed << QStringLiteral("%1 %2,%3 %4x%5")
                          .arg(pLabel->text().left(8))
                          .arg(rc.x())
                          .arg(rc.y())
                          .arg(rc.width())
                          .arg(rc.height());
        }
        placed.sort();
        QCOMPARE(placed, QStringList({"&Add thi 14,62 126x26", "&Framera 322,75 126x13",
                                      "&SubRip  14,10 61x13", "Make eve 168,62 126x26",
                                      "This pro 14,130 322x52"}));
    }

    void sourceFieldAndBrowseButtonTouch()
    {
        CWindowFixture fixture;
        auto pDlg = fixture.Make();
        const QRect rcSource = Edit(*pDlg, "IDC_SOURCE")->geometry();
        const QRect rcBrowse = Control(*pDlg, "IDC_BROWSE")->geometry();
        // QRect::right() is left + width - 1, so the button starts on the pixel right after the
        // field, with no gap and no overlap.
        QCOMPARE(rcBrowse.left(), rcSource.right() + 1);
        QCOMPARE(rcBrowse.height(), rcSource.height());
    }

    void arrowsSitInTheRightEndOfTheirField_data()
    {
        QTest::addColumn<QString>("strField");
        QTest::newRow("offset") << "IDC_OFFSET";
        QTest::newRow("stretch") << "IDC_STRETCH";
    }

    void arrowsSitInTheRightEndOfTheirField()
    {
        QFETCH(QString, strField);
        CWindowFixture fixture;
        auto pDlg = fixture.Make();
        auto* pSpin = Spin(*pDlg, strField);
        // The arrows are the style's own, inside the field's frame: up above down, at the
        // right end, together about the field's height.
        const ArrowRects arrows = ArrowsOf(*pSpin);
        // The union of both arrows is compared with rect(), and both are in the field's own
        // coordinates.
        const QRect rcArrows = arrows.rcUp.united(arrows.rcDown);
        QVERIFY(pSpin->rect().contains(rcArrows));
        QVERIFY(!arrows.rcUp.isEmpty() && !arrows.rcDown.isEmpty());
        // The bottom row of the up arrow may at most touch the top row of the down arrow, so up
        // lies above down.
        QVERIFY(arrows.rcUp.bottom() < arrows.rcDown.top() + 1);
        // There may be at most 3 pixels between the arrows and the field's right edge. The failure
        // message shows the right edge that was found.
        QVERIFY2(pSpin->rect().right() - rcArrows.right() <= 3,
                 qPrintable(QString::number(rcArrows.right())));
        QVERIFY(rcArrows.height() >= pSpin->height() - 6);
        // The text field gives the arrows their strip.
        QVERIFY(pSpin->lineEdit()->geometry().right() < rcArrows.left());
    }

    void arrowAtTheEndOfTheRangeLooksDisabled()
    {
        CWindowFixture fixture;
        auto pDlg = fixture.Make();
        // The window is shown so that grab paints the field as it appears on screen.
        pDlg->show();
        CIntegerSpinBox& spin = *Spin(*pDlg, "IDC_OFFSET");
        const QRect rcUp = ArrowsOf(spin).rcUp;
        spin.SetText(QStringLiteral("0"));
        // The up arrow is captured at a value that can still step, then at the top, 60000.
        const QImage imgStepping = spin.grab(rcUp).toImage();
        spin.SetText(QStringLiteral("60000"));
        const QImage imgAtTop = spin.grab(rcUp).toImage();
        QVERIFY(imgStepping != imgAtTop);
        spin.SetText(QStringLiteral("59999"));
        // 59999 can still step, so the arrow must look exactly as it did at 0. This shows the
        // change comes from reaching the top alone.
        QCOMPARE(spin.grab(rcUp).toImage(), imgStepping);
    }

    void labelTextsFitTheirRectangles()
    {
        CWindowFixture fixture;
        auto pDlg = fixture.Make();
        const auto labels = pDlg->findChildren<QLabel*>();
        QCOMPARE(labels.size(), 5);
        for (const QLabel* pLabel : labels)
        {
            // heightForWidth gives the height the wrapped text needs at the label's width, and it
            // must not exceed the height the label was given.
            QVERIFY2(pLabel->heightForWidth(pLabel->width()) <= pLabel->height(),
                     qPrintable(pLabel->text()));
        }
    }

    void captionAndFixedFrame()
    {
        CWindowFixture fixture;
        auto pDlg = fixture.Make();
        const QString strCaption = pDlg->windowTitle();
        // The start of the caption, its closing parenthesis and the mention of README are checked,
        // without fixing the whole text.
        QVERIFY2(strCaption.startsWith(QStringLiteral("Quorvane 0.9 beta 1 (")),
                 qPrintable(strCaption));
        QVERIFY(strCaption.endsWith(QLatin1Char(')')));
        QVERIFY(strCaption.contains(QStringLiteral("README")));
        // An owner-less dialog type would be transient and lose its task-bar button.
        QCOMPARE(pDlg->windowType(), Qt::Window);
        const Qt::WindowFlags flags = pDlg->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        // The minimum, maximum and current sizes are equal, so the window cannot be resized.
        QCOMPARE(pDlg->minimumSize(), pDlg->size());
        QCOMPARE(pDlg->maximumSize(), pDlg->size());
    }

    void presetsInTheirOrder()
    {
        CWindowFixture fixture;
        auto pDlg = fixture.Make();
        const QComboBox* pCombo = FrameRateBox(*pDlg);
        // The box is editable, so a rate that is not in the list can be typed.
        QVERIFY(pCombo->isEditable());
        QStringList items;
        for (int i = 0; i < pCombo->count(); ++i)
            items << pCombo->itemText(i);
        QCOMPARE(items, QStringList({"23.976 (NTSC)", "24", "25 (PAL)", "29.97 (NTSC)", "30"}));
    }

    // The sort ignores case. "b" and "B" compare equal, so which of them comes first is not
    // checked, only that both lie between "a" and "C".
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
        CWindowFixture fixture;
        auto pDlg = fixture.Open();
        QVERIFY(pDlg);
        CCommandLog log(*pDlg);
        QComboBox* pCombo = FrameRateBox(*pDlg);
        pCombo->setFocus();
        // The edit is cleared first, so the typed keys make up the whole text.
        pCombo->lineEdit()->clear();
        QTest::keyClicks(pCombo->lineEdit(), QStringLiteral("47.5"));
        QTest::keyClick(pCombo->lineEdit(), Qt::Key_Return);
        // Return in the box's edit presses the default Save button.
        QCOMPARE(log.m_commands, QStringList{"IDC_SAVE"});
        // An editable QComboBox can insert an entered text as a new item on Return. Here the count
        // must stay at the five presets.
        QCOMPARE(pCombo->count(), 5);
        QCOMPARE(pCombo->currentText(), QStringLiteral("47.5"));
    }

    void iconIsTheProgramsPicture()
    {
        CWindowFixture fixture;
        auto pDlg = fixture.Make();
        const QIcon icon = pDlg->windowIcon();
        QVERIFY(!icon.isNull());
        QVERIFY(icon.availableSizes().contains(QSize(32, 32)));
        const QImage image = icon.pixmap(32, 32).toImage();
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);                 // transparent background
        QCOMPARE(image.pixelColor(3, 23), QColor(0, 255, 255)); // cyan ellipse
        QCOMPARE(image.pixelColor(0, 23), QColor(0, 255, 0));   // its bright green outline
        QCOMPARE(image.pixelColor(2, 5), QColor(0, 0, 255));    // bar to the upper left
        QCOMPARE(image.pixelColor(29, 5), QColor(255, 0, 0));   // bar to the upper right
        int nTransparent = 0;
        for (int y = 0; y < 32; ++y)
        {
            for (int x = 0; x < 32; ++x)
                nTransparent += qAlpha(image.pixel(x, y)) == 0 ? 1 : 0;
        }
        // A fixed count of fully transparent pixels out of 32 × 32 = 1024 catches any change to
        // the picture's shape.
        QCOMPARE(nTransparent, 417);
    }

    void opensCentredWithTheSourceSelected()
    {
        CWindowFixture fixture;
        // A path is stored so that the selection check has a known, non-empty text.
        fixture.WriteIni("[Settings]\nSource=/videos/film.srt\n");
        auto pDlg = fixture.Open();
        QVERIFY(pDlg);
        // The frame geometry, window frame included, is measured against the centre of the
        // screen's available area.
        const QPoint ptOff = pDlg->frameGeometry().center() -
                             QGuiApplication::primaryScreen()->availableGeometry().center();
        // Up to two pixels of difference are allowed, for rounding when sizes are halved.
        QVERIFY2(ptOff.manhattanLength() <= 2,
                 qPrintable(QString("off by %1,%2").arg(ptOff.x()).arg(ptOff.y())));
        QCOMPARE(ControlNameOf(*pDlg, QApplication::focusWidget()), QStringLiteral("IDC_SOURCE"));
        QCOMPARE(Edit(*pDlg, "IDC_SOURCE")->selectedText(), QStringLiteral("/videos/film.srt"));
    }
};

// QTEST_MAIN creates the QApplication that the widgets and the accessibility queries need, then
// runs the slots with initTestCase first.
QTEST_MAIN(TestWindowLayout)
#include "tst_windowlayout.moc"
