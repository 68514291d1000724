// Moving around the converter window with the keyboard, the ways out, and the arrows of the two
// number fields.

#include "WindowFixture.h"

#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTimer>
#include <QtTest>

namespace
{

// The middle of the up or the down arrow that the style draws in a spin field.
QPoint ArrowCentre(const CIntegerSpinBox& spin, bool bUp)
{
    // The option is filled in the way the style reads it when painting a spin box, so the
    // rectangle returned is the arrow actually drawn where a click lands. The frame and the button
    // symbols can change the arrows' size and place.
    QStyleOptionSpinBox option;
    option.initFrom(&spin);
    option.frame = spin.hasFrame();
    option.buttonSymbols = spin.buttonSymbols();
    // Both arrows are marked as present, or the style may give an empty rectangle for the arrow
    // asked for.
    option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    // The centre is in the spin field's own coordinates, which is what QTest::mouseClick expects
    // when it is given that widget.
    return spin.style()
        ->subControlRect(QStyle::CC_SpinBox, &option,
                         bUp ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown, &spin)
        .center();
}

// Reads the selection from whichever kind of control it is given. Spin fields and the editable
// combo box keep their text in an inner line edit.
QString SelectedTextOf(QWidget* pControl)
{
    if (auto* pEdit = qobject_cast<QLineEdit*>(pControl))
        return pEdit->selectedText();
    if (auto* pSpin = qobject_cast<CIntegerSpinBox*>(pControl))
        return pSpin->lineEdit()->selectedText();
    if (auto* pCombo = qobject_cast<QComboBox*>(pControl))
        return pCombo->lineEdit()->selectedText();
    // Any other widget gives an empty string, so comparing it with a non-empty text fails rather
    // than passes.
    return {};
}

// Everything a field, a spin field or the frame-rate box holds.
QString WholeText(const CConverterDlg& dlg, const QString& strField)
{
    return Edit(dlg, strField)->text();
}

} // namespace

class TestWindowKeys : public QObject
{
    Q_OBJECT

private slots:
    // Each row lists where focus lands after each of seven presses, counted from the source field.
    // The seventh press brings focus back to the source, which shows the cycle wraps and has no
    // eighth stop.
    void tabVisitsTheSevenStopsAndWraps_data()
    {
        QTest::addColumn<bool>("bBackwards");
        QTest::addColumn<QStringList>("stops");
        QTest::newRow("Tab") << false << QStringList{"IDC_BROWSE",    "IDC_OFFSET", "IDC_STRETCH",
                                                     "IDC_FRAMERATE", "IDC_SAVE",   "IDCANCEL",
                                                     "IDC_SOURCE"};
        // Backwards, the order is the forward one reversed, and it ends again at the source.
        QTest::newRow("Shift+Tab")
            << true << QStringList{"IDCANCEL",   "IDC_SAVE",   "IDC_FRAMERATE", "IDC_STRETCH",
                                   "IDC_OFFSET", "IDC_BROWSE", "IDC_SOURCE"};
    }

    void tabVisitsTheSevenStopsAndWraps()
    {
        QFETCH(bool, bBackwards);
        QFETCH(QStringList, stops);
        CWindowFixture fixture;
        auto pDlg = fixture.Open();
        QVERIFY(pDlg);
        // Both rows count their stops from the source field, so the window must open with focus
        // there.
        QCOMPARE(ControlNameOf(*pDlg, QApplication::focusWidget()), "IDC_SOURCE");
        QStringList visited;
        // Each press goes to the widget that holds focus at that moment, as a real key would.
        for (qsizetype i = 0; i < stops.size(); ++i)
        {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                            bBackwards ? Qt::ShiftModifier : Qt::NoModifier);
            visited.push_back(ControlNameOf(*pDlg, QApplication::focusWidget()));
        }
        QCOMPARE(visited, stops);
    }

    // nTabs counts presses from the source field along the Tab order checked above. Browse is 1,
    // so 2 reaches the offset, 3 the stretch and 4 the frame rate, and 7 wraps back to the source.
    void tabSelectsTheWholeTextOfTheFieldItReaches_data()
    {
        QTest::addColumn<QString>("strField");
        QTest::addColumn<int>("nTabs");
        QTest::newRow("offset") << "IDC_OFFSET" << 2;
        QTest::newRow("stretch") << "IDC_STRETCH" << 3;
        QTest::newRow("frame rate") << "IDC_FRAMERATE" << 4;
        QTest::newRow("source, after wrapping") << "IDC_SOURCE" << 7;
    }

    void tabSelectsTheWholeTextOfTheFieldItReaches()
    {
        QFETCH(QString, strField);
        QFETCH(int, nTabs);
        CWindowFixture fixture;
        // Every field is given a non-empty value from the settings file, so a selection that
        // covers nothing cannot pass as the whole text.
        fixture.WriteIni("[Settings]\nSource=film.srt\nOffset=-15\nTimeScale=36\n"
                         "FrameRate=29.97\n");
        auto pDlg = fixture.Open();
        QVERIFY(pDlg);
        for (int i = 0; i < nTabs; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(ControlNameOf(*pDlg, QApplication::focusWidget()), strField);
        // Without this check, an empty text would equal an empty selection and the comparison
        // below would pass.
        QVERIFY(!WholeText(*pDlg, strField).isEmpty());
        QCOMPARE(SelectedTextOf(Control(*pDlg, strField)), WholeText(*pDlg, strField));
    }

    // Alt with the underlined letter of a label moves focus to the field that label is tied to.
    void labelMnemonicsFocusTheirFields_data()
    {
        QTest::addColumn<int>("nKey");
        QTest::addColumn<QString>("strFocused");
        QTest::newRow("Alt+A") << int(Qt::Key_A) << "IDC_OFFSET";
        QTest::newRow("Alt+L") << int(Qt::Key_L) << "IDC_STRETCH";
        QTest::newRow("Alt+F") << int(Qt::Key_F) << "IDC_FRAMERATE";
    }

    void labelMnemonicsFocusTheirFields()
    {
        QFETCH(int, nKey);
        QFETCH(QString, strFocused);
        CWindowFixture fixture;
        auto pDlg = fixture.Open();
        QVERIFY(pDlg);
        // The log is made after the window opens, so it holds only what the key press causes.
        CCommandLog log(*pDlg);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(nKey), Qt::AltModifier);
        QCOMPARE(ControlNameOf(*pDlg, QApplication::focusWidget()), strFocused);
        QCOMPARE(SelectedTextOf(Control(*pDlg, strFocused)), WholeText(*pDlg, strFocused));
        // A mnemonic that only moves focus must send no command.
        QVERIFY(log.m_commands.empty());
    }

    // Here the field already has focus, so selecting its text cannot be a side effect of gaining
    // focus.
    void mnemonicSelectsTheTextOfAnAlreadyFocusedField_data()
    {
        QTest::addColumn<int>("nKey");
        QTest::addColumn<QString>("strField");
        QTest::addColumn<QString>("strText");
        QTest::newRow("Alt+A in the offset") << int(Qt::Key_A) << "IDC_OFFSET"
                                             << "-1234";
        QTest::newRow("Alt+L in the stretch") << int(Qt::Key_L) << "IDC_STRETCH"
                                              << "36";
        QTest::newRow("Alt+F in the frame rate") << int(Qt::Key_F) << "IDC_FRAMERATE"
                                                 << "23.976";
        QTest::newRow("Alt+S in the source") << int(Qt::Key_S) << "IDC_SOURCE"
                                             << "film.srt";
    }

    void mnemonicSelectsTheTextOfAnAlreadyFocusedField()
    {
        QFETCH(int, nKey);
        QFETCH(QString, strField);
        QFETCH(QString, strText);
        CWindowFixture fixture;
        auto pDlg = fixture.Open();
        QVERIFY(pDlg);
        QWidget* pControl = Control(*pDlg, strField);
        QLineEdit* pEdit = Edit(*pDlg, strField);
        // In Qt, a line edit selects all of its text when it gains focus by Tab or a shortcut, but
        // not when it gains focus by a mouse click, so this starts with no selection.
        pControl->setFocus(Qt::MouseFocusReason);
        // The text is set after focusing and the caret is placed after that, so nothing is
        // selected before the key is pressed.
        pEdit->setText(strText);
        pEdit->setCursorPosition(1); // a caret in the middle, nothing selected
        QCOMPARE(pEdit->selectedText(), QString());
        // The letter S is shared with Save: each press moves on between the two, so press until
        // the source field has it again.
        for (int nPress = 0; nPress < 3; ++nPress)
        {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(nKey), Qt::AltModifier);
            if (ControlNameOf(*pDlg, QApplication::focusWidget()) == strField)
                break;
        }
        QCOMPARE(ControlNameOf(*pDlg, QApplication::focusWidget()), strField);
        QCOMPARE(pEdit->selectedText(), strText);
    }

    // Return in any of the four fields presses the default Save button. Return on a focused push
    // button presses that button instead.
    void enterPressesTheDefaultOrFocusedButton_data()
    {
        QTest::addColumn<QString>("strFocus");
        QTest::addColumn<QString>("strCommand");
        QTest::newRow("source field") << "IDC_SOURCE"
                                      << "IDC_SAVE";
        QTest::newRow("offset field") << "IDC_OFFSET"
                                      << "IDC_SAVE";
        QTest::newRow("stretch field") << "IDC_STRETCH"
                                       << "IDC_SAVE";
        QTest::newRow("closed frame-rate box") << "IDC_FRAMERATE"
                                               << "IDC_SAVE";
        QTest::newRow("browse button") << "IDC_BROWSE"
                                       << "IDC_BROWSE";
        QTest::newRow("exit button") << "IDCANCEL"
                                     << "IDCANCEL";
    }

    void enterPressesTheDefaultOrFocusedButton()
    {
        QFETCH(QString, strFocus);
        QFETCH(QString, strCommand);
        CWindowFixture fixture;
        auto pDlg = fixture.Open();
        QVERIFY(pDlg);
        CCommandLog log(*pDlg);
        // The focus reason is TabFocusReason, as if the control had been reached by keyboard.
        Control(*pDlg, strFocus)->setFocus(Qt::TabFocusReason);
        QCOMPARE(ControlNameOf(*pDlg, QApplication::focusWidget()), strFocus);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Exactly one command must be logged: the key must not press both the default button and
        // the focused one.
        QCOMPARE(log.m_commands, QStringList{strCommand});
    }

    // Each of the four ways out must log only the Cancel command and reject the dialog.
    void everyWayOutCancels_data()
    {
        QTest::addColumn<QString>("strWay");
        QTest::newRow("Escape") << "escape";
        QTest::newRow("close box or Alt+F4") << "close";
        QTest::newRow("Exit clicked") << "click";
        QTest::newRow("Alt+X") << "alt-x";
    }

    void everyWayOutCancels()
    {
        QFETCH(QString, strWay);
        CWindowFixture fixture;
        auto pDlg = fixture.Open();
        QVERIFY(pDlg);
        CCommandLog log(*pDlg);
        if (strWay == "escape")
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else if (strWay == "close")
            pDlg->close();
        else if (strWay == "click")
            QTest::mouseClick(Control(*pDlg, "IDCANCEL"), Qt::LeftButton);
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::AltModifier);
        // A mnemonic presses its button with the toolkit's short click animation.
        QTRY_COMPARE(log.m_commands, QStringList{"IDCANCEL"});
        // The result is read after the log has been waited for, so the button has already been
        // pressed.
        QCOMPARE(pDlg->result(), int(QDialog::Rejected));
        // The window may hide after the command is logged, so this check also waits.
        QTRY_VERIFY(!pDlg->isVisible());
    }

    // The dialog is run modally through exec, as a program that uses it would run it.
    void modalRunEndsWithCancelAndHidesTheWindow()
    {
        CWindowFixture fixture;
        auto pDlg = fixture.Make();
        bool bSeen = false;
        // Escape once the window is up; should that not end it, end it anyway so the test
        // cannot hang.
        QTimer::singleShot(0,
                           [&]
                           {
                               // A zero-delay timer fires inside exec's event loop. Escape is sent
                               // only once the window is shown and active, so that the key reaches
                               // it.
                               bSeen = pDlg->isVisible() && QTest::qWaitForWindowActive(pDlg.get());
                               if (bSeen)
                                   QTest::keyClick(pDlg->focusWidget(), Qt::Key_Escape);
                               // The qualified call runs QDialog's own done rather than any
                               // override in the dialog. Its -2 makes the exec comparison below
                               // fail rather than leave the test hanging.
                               if (pDlg->isVisible())
                                   pDlg->QDialog::done(-2);
                           });
        QCOMPARE(pDlg->exec(), int(QDialog::Rejected));
        // Shows that the window was really up and took the key, and that exec did not return for
        // some other reason.
        QVERIFY(bSeen);
        QVERIFY(!pDlg->isVisible());
    }

    // Both fields share the range -60000 to 60000 and step by one. A step past either end leaves
    // the value at that end.
    void arrowsStepAndStopAtTheirRange_data()
    {
        QTest::addColumn<QString>("strField");
        QTest::addColumn<QString>("strStart");
        QTest::addColumn<QString>("strWay");
        QTest::addColumn<QString>("strResult");
        const auto row = [](const char* pszName, const char* pszField, const char* pszStart,
                            const char* pszWay, const char* pszResult)
        {
            QTest::newRow(pszName)
                << QString(pszField) << QString(pszStart) << QString(pszWay) << QString(pszResult);
        };
        row("up key", "IDC_OFFSET", "1234", "up", "1235");
        row("down key below zero", "IDC_STRETCH", "0", "down", "-1");
        row("up to the top", "IDC_OFFSET", "59999", "up", "60000");
        row("stops at the top", "IDC_STRETCH", "60000", "up", "60000");
        row("down to the bottom", "IDC_STRETCH", "-59999", "down", "-60000");
        row("stops at the bottom", "IDC_OFFSET", "-60000", "down", "-60000");
        // The text is read as a number even with spaces around it, so " 41 " steps up to 42.
        row("steps from the typed number", "IDC_OFFSET", " 41 ", "up", "42");
        // A typed 70000 is outside the range, so one step down lands on the top, 60000, not on
        // 69999.
        row("typed beyond the range steps back into it", "IDC_STRETCH", "70000", "down", "60000");
        row("upper arrow clicked", "IDC_OFFSET", "9999", "click-up", "10000");
        row("lower arrow clicked", "IDC_STRETCH", "-9999", "click-down", "-10000");
        row("clicked at the top", "IDC_STRETCH", "60000", "click-up", "60000");
        // Page Up leaves the number unchanged in these fields.
        row("page up steps nothing", "IDC_OFFSET", "5", "page-up", "5");
    }

    void arrowsStepAndStopAtTheirRange()
    {
        QFETCH(QString, strField);
        QFETCH(QString, strStart);
        QFETCH(QString, strWay);
        QFETCH(QString, strResult);
        CWindowFixture fixture;
        auto pDlg = fixture.Open();
        QVERIFY(pDlg);
        auto* pSpin = Spin(*pDlg, strField);
        // Focus is set first so that the last check can show the field still holds it after the
        // step.
        pSpin->setFocus();
        pSpin->SetText(strStart);
        if (strWay == "up" || strWay == "down")
            QTest::keyClick(pSpin, strWay == "up" ? Qt::Key_Up : Qt::Key_Down);
        else if (strWay == "page-up")
            QTest::keyClick(pSpin, Qt::Key_PageUp);
        else
            QTest::mouseClick(pSpin, Qt::LeftButton, {}, ArrowCentre(*pSpin, strWay == "click-up"));
        // The shown text is compared, so what the user sees must be what changed.
        QCOMPARE(pSpin->text(), strResult);
        // The arrows never take the focus from the field.
        QCOMPARE(ControlNameOf(*pDlg, QApplication::focusWidget()), strField);
    }
};

// QTEST_MAIN creates the application object the widgets need and runs every private slot. Each
// _data slot supplies the rows for the slot of the same name.
QTEST_MAIN(TestWindowKeys)
#include "tst_windowkeys.moc"
