// The desktop theme's images show the very picture of the window's icon.

#include "QuorvaneVersion.h"
#include "resources/ConverterResources.h"

#include <QIcon>
#include <QImage>
#include <QTest>

class TestThemeIcons : public QObject
{
    Q_OBJECT

private slots:
    void sameDrawing_data();
    void sameDrawing();
};

void TestThemeIcons::sameDrawing_data()
{
    QTest::addColumn<int>("size");
    // Whole multiples of the drawing's 32 pixels: every pixel of the image is one of the icon's.
    QTest::newRow("32") << 32;
    QTest::newRow("64") << 64;
    QTest::newRow("128") << 128;
    QTest::newRow("256") << 256;
}

void TestThemeIcons::sameDrawing()
{
    QFETCH(int, size);
    const QIcon icon = ConverterIcon();
    QVERIFY(!icon.isNull());
    const QImage drawing = icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(drawing.size(), QSize(32, 32));

    const QString strPng =
        QStringLiteral(QUORVANE_THEME_ICONS "/%1x%1/apps/" QUORVANE_APP_ID ".png").arg(size);
    QImage theme(strPng);
    QVERIFY2(!theme.isNull(), qPrintable(strPng));
    theme = theme.convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(theme.size(), QSize(size, size));

    const int nScale = size / 32;
    int nClear = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const QRgb want = drawing.pixel(x / nScale, y / nScale);
            const QRgb got = theme.pixel(x, y);
            if (qAlpha(want) == 0)
            {
                ++nClear;
                QVERIFY2(qAlpha(got) == 0, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }
            else
                QVERIFY2(got == want, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    QVERIFY(nClear > 0); // the drawing has a clear background
}

QTEST_MAIN(TestThemeIcons)
#include "tst_themeicons.moc"
