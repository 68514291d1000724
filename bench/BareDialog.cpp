// The yardstick of the window's start-up: a bare dialog built against the same Qt.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QDialog dialog;
    auto* pLayout = new QVBoxLayout(&dialog);
    pLayout->addWidget(new QLabel(QStringLiteral("A bare dialog"), &dialog));
    return dialog.exec();
}
