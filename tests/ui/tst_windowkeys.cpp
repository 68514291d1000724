// Moving around the converter window with the keyboard, the ways out, and the up-down arrows.

#include "tst_window_support.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

Q_DECLARE_METATYPE(std::vector<int>)

class TestWindowKeys : public QObject
{
    Q_OBJECT

private:
    // A shown, active window; null when it could not be activated.
    static QDialog* Open(WindowUnderTest& window)
    {
        if (!window.pDlg->Create())
            return nullptr;
        window.pDlg->ShowWindow();
        QDialog* pWnd = window.pDlg->GetSafeHwnd();
        return QTest::qWaitForWindowActive(pWnd) ? pWnd : nullptr;
    }

private slots:
    void tabVisitsTheSevenStopsAndWraps_data()
    {
        QTest::addColumn<bool>("bBackwards");
        QTest::addColumn<std::vector<int>>("stops");
        QTest::newRow("Tab") << false
                             << std::vector<int>{IDC_BROWSE, IDC_OFFSET, IDC_STRETCH, IDC_FRAMERATE,
                                                 IDC_SAVE,   IDCANCEL,   IDC_SOURCE};
        QTest::newRow("Shift+Tab")
            << true << std::vector<int>{IDCANCEL,   IDC_SAVE,   IDC_FRAMERATE, IDC_STRETCH,
                                        IDC_OFFSET, IDC_BROWSE, IDC_SOURCE};
    }

    void tabVisitsTheSevenStopsAndWraps()
    {
        QFETCH(bool, bBackwards);
        QFETCH(std::vector<int>, stops);
        WindowUnderTest window;
        QVERIFY(Open(window) != nullptr);
        QCOMPARE(ControlIdOf(*window.pDlg, QApplication::focusWidget()), IDC_SOURCE);
        std::vector<int> visited;
        for (std::size_t i = 0; i < stops.size(); ++i)
        {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                            bBackwards ? Qt::ShiftModifier : Qt::NoModifier);
            visited.push_back(ControlIdOf(*window.pDlg, QApplication::focusWidget()));
        }
        QCOMPARE(visited, stops);
    }

    void labelMnemonicsFocusTheirFields_data()
    {
        QTest::addColumn<int>("nKey");
        QTest::addColumn<int>("nFocused");
        QTest::newRow("Alt+A") << int(Qt::Key_A) << IDC_OFFSET;
        QTest::newRow("Alt+L") << int(Qt::Key_L) << IDC_STRETCH;
        QTest::newRow("Alt+F") << int(Qt::Key_F) << IDC_FRAMERATE;
    }

    void labelMnemonicsFocusTheirFields()
    {
        QFETCH(int, nKey);
        QFETCH(int, nFocused);
        WindowUnderTest window;
        QVERIFY(Open(window) != nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(nKey), Qt::AltModifier);
        QCOMPARE(ControlIdOf(*window.pDlg, QApplication::focusWidget()), nFocused);
        QVERIFY(window.pDlg->m_commands.empty());
    }

    void enterPressesTheDefaultOrFocusedButton_data()
    {
        QTest::addColumn<int>("nFocus");
        QTest::addColumn<int>("nCommand");
        QTest::newRow("source field") << IDC_SOURCE << IDC_SAVE;
        QTest::newRow("offset field") << IDC_OFFSET << IDC_SAVE;
        QTest::newRow("stretch field") << IDC_STRETCH << IDC_SAVE;
        QTest::newRow("closed frame-rate box") << IDC_FRAMERATE << IDC_SAVE;
        QTest::newRow("browse button") << IDC_BROWSE << IDC_BROWSE;
        QTest::newRow("exit button") << int(IDCANCEL) << int(IDCANCEL);
    }

    void enterPressesTheDefaultOrFocusedButton()
    {
        QFETCH(int, nFocus);
        QFETCH(int, nCommand);
        WindowUnderTest window;
        QVERIFY(Open(window) != nullptr);
        window.pDlg->GetDlgItem(nFocus)->setFocus(Qt::TabFocusReason);
        QCOMPARE(ControlIdOf(*window.pDlg, QApplication::focusWidget()), nFocus);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(window.pDlg->m_commands, std::vector<int>{nCommand});
    }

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
        WindowUnderTest window;
        QDialog* pWnd = Open(window);
        QVERIFY(pWnd != nullptr);
        if (strWay == "escape")
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else if (strWay == "close")
            pWnd->close();
        else if (strWay == "click")
            QTest::mouseClick(window.pDlg->GetDlgItem(IDCANCEL), Qt::LeftButton);
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::AltModifier);
        // A mnemonic presses its button with the toolkit's short click animation.
        QTRY_COMPARE(window.pDlg->m_commands, std::vector<int>{IDCANCEL});
        QCOMPARE(window.pDlg->GetEndCode(), IDCANCEL);
        QTRY_VERIFY(window.pDlg->GetSafeHwnd() == nullptr);
    }

    void modalRunEndsWithCancelAndDestroysTheWindow()
    {
        WindowUnderTest window;
        QPointer<QDialog> pSeen;
        // Escape once the window is up; should that not end it, end it anyway so the test
        // cannot hang.
        QTimer::singleShot(0,
                           [&]
                           {
                               pSeen = window.pDlg->GetSafeHwnd();
                               if (pSeen && QTest::qWaitForWindowActive(pSeen))
                                   QTest::keyClick(pSeen->focusWidget(), Qt::Key_Escape);
                               if (window.pDlg->GetSafeHwnd() != nullptr &&
                                   window.pDlg->GetSafeHwnd()->isVisible())
                                   window.pDlg->EndDialog(-2);
                           });
        QCOMPARE(window.pDlg->DoModal(), IDCANCEL);
        QVERIFY(window.pDlg->GetSafeHwnd() == nullptr);
        QVERIFY(pSeen.isNull()); // the window seen while running has been deleted
    }

    void upDownsStepAndStopAtTheirRange_data()
    {
        QTest::addColumn<int>("nField");
        QTest::addColumn<QString>("strStart");
        QTest::addColumn<QString>("strWay");
        QTest::addColumn<QString>("strResult");
        const auto row = [](const char* pszName, int nField, const char* pszStart,
                            const char* pszWay, const char* pszResult) {
            QTest::newRow(pszName)
                << nField << QString(pszStart) << QString(pszWay) << QString(pszResult);
        };
        row("up key", IDC_OFFSET, "1234", "up", "1235");
        row("down key below zero", IDC_STRETCH, "0", "down", "-1");
        row("up to the top", IDC_OFFSET, "59999", "up", "60000");
        row("stops at the top", IDC_STRETCH, "60000", "up", "60000");
        row("down to the bottom", IDC_STRETCH, "-59999", "down", "-60000");
        row("stops at the bottom", IDC_OFFSET, "-60000", "down", "-60000");
        row("steps from the typed number", IDC_OFFSET, " 41 ", "up", "42");
        row("typed beyond the range steps back into it", IDC_STRETCH, "70000", "down", "60000");
        row("upper arrow clicked", IDC_OFFSET, "9999", "click-up", "10000");
        row("lower arrow clicked", IDC_STRETCH, "-9999", "click-down", "-10000");
        row("clicked at the top", IDC_STRETCH, "60000", "click-up", "60000");
    }

    void upDownsStepAndStopAtTheirRange()
    {
        QFETCH(int, nField);
        QFETCH(QString, strStart);
        QFETCH(QString, strWay);
        QFETCH(QString, strResult);
        WindowUnderTest window;
        QVERIFY(Open(window) != nullptr);
        auto* pField = qobject_cast<QLineEdit*>(window.pDlg->GetDlgItem(nField));
        QWidget* pUpDown =
            window.pDlg->GetDlgItem(nField == IDC_OFFSET ? IDC_OFFSET_SPIN : IDC_STRETCH_SPIN);
        pField->setFocus();
        pField->setText(strStart);
        if (strWay == "up" || strWay == "down")
        {
            QTest::keyClick(pField, strWay == "up" ? Qt::Key_Up : Qt::Key_Down);
        }
        else
        {
            const int y = strWay == "click-up" ? pUpDown->height() / 4 : pUpDown->height() * 3 / 4;
            QTest::mouseClick(pUpDown, Qt::LeftButton, {}, QPoint(pUpDown->width() / 2, y));
        }
        QCOMPARE(pField->text(), strResult);
        // The arrows never take the focus from the field.
        QCOMPARE(QApplication::focusWidget(), pField);
    }
};

QTEST_MAIN(TestWindowKeys)
#include "tst_windowkeys.moc"
