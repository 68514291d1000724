#pragma once

// Drives the modal windows that a test opens: an action runs from inside the modal loop as soon
// as a window of the wanted kind is the active modal widget.

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

/// Polls for a modal window of type T; once one is up, hands it to fnAction. When none comes,
/// every modal window is rejected so that the test ends instead of hanging, and *pbMissed is set.
template <typename T> void WhenModal(std::function<void(T*)> fnAction, bool* pbMissed = nullptr)
{
    auto* pTimer = new QTimer;
    auto pnTicks = std::make_shared<int>(0);
    pTimer->setInterval(10);
    QObject::connect(pTimer, &QTimer::timeout,
                     [pTimer, pnTicks, fnAction, pbMissed]
                     {
                         QWidget* pModal = QApplication::activeModalWidget();
                         if (T* pWanted = qobject_cast<T*>(pModal))
                         {
                             pTimer->stop();
                             pTimer->deleteLater();
                             fnAction(pWanted);
                             return;
                         }
                         if (++*pnTicks < 1000)
                             return;
                         pTimer->stop();
                         pTimer->deleteLater();
                         if (pbMissed != nullptr)
                             *pbMissed = true;
                         while (QWidget* pStray = QApplication::activeModalWidget())
                         {
                             if (!QMetaObject::invokeMethod(pStray, "reject"))
                                 pStray->close();
                             QApplication::processEvents();
                             if (QApplication::activeModalWidget() == pStray)
                                 break;
                         }
                     });
    pTimer->start();
}

/// Types strName into a file chooser's name field and presses Enter, as a user confirms a name.
inline void ConfirmInChooser(QFileDialog* pDialog, const QString& strName)
{
    auto* pEdit = pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(pEdit != nullptr);
    pEdit->setText(strName);
    QTest::keyClick(pEdit, Qt::Key_Return);
}
