// The desktop theme's images and the window's icon: the design of the window's 32 x 32 image,
// drawn with smooth edges at every size.

#include "QuorvaneVersion.h"
#include "resources/ConverterResources.h"

#include <QIcon>
#include <QImage>
#include <QTest>

#include <algorithm>
#include <cstdlib>

namespace
{
QImage ThemeImage(int nSize)
{
    const QString strPng =
        QStringLiteral(QUORVANE_THEME_ICONS "/%1x%1/apps/" QUORVANE_APP_ID ".png").arg(nSize);
    const QImage image(strPng);
    if (image.isNull())
        qWarning("cannot read %s", qPrintable(strPng));
    return image.convertToFormat(QImage::Format_ARGB32);
}

/// The drawing's pixel and its eight neighbours are one colour: away from every edge of the
/// design, where a smooth redrawing must show that colour too.
bool IsInside(const QImage& drawing, int x, int y)
{
    if (x < 1 || y < 1 || x >= drawing.width() - 1 || y >= drawing.height() - 1)
        return false;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (drawing.pixel(x + dx, y + dy) != drawing.pixel(x, y))
                return false;
    return true;
}

int Difference(QRgb want, QRgb got)
{
    if (qAlpha(want) == 0)
        return qAlpha(got);
    return std::max({std::abs(qRed(want) - qRed(got)), std::abs(qGreen(want) - qGreen(got)),
                     std::abs(qBlue(want) - qBlue(got)), std::abs(qAlpha(want) - qAlpha(got))});
}
} // namespace

class TestThemeIcons : public QObject
{
    Q_OBJECT

private slots:
    void sameDesign_data();
    void sameDesign();
    void windowCarriesLargerRenderings_data();
    void windowCarriesLargerRenderings();
};

void TestThemeIcons::sameDesign_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("tolerance"); // per channel, where the drawing is one colour
    // Below 32 pixels a theme pixel spans parts of several of the drawing's pixels.
    QTest::newRow("16") << 16 << 48;
    QTest::newRow("22") << 22 << 16;
    QTest::newRow("24") << 24 << 16;
    QTest::newRow("32") << 32 << 0;
    QTest::newRow("48") << 48 << 0;
    QTest::newRow("64") << 64 << 0;
    QTest::newRow("128") << 128 << 0;
    QTest::newRow("256") << 256 << 0;
}

void TestThemeIcons::sameDesign()
{
    QFETCH(int, size);
    QFETCH(int, tolerance);
    const QImage drawing =
        ConverterIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(drawing.size(), QSize(32, 32));
    const QImage theme = ThemeImage(size);
    QCOMPARE(theme.size(), QSize(size, size));

    int nCompared = 0;
    int nClear = 0;
    int nSmooth = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const QRgb got = theme.pixel(x, y);
            if (qAlpha(got) > 0 && qAlpha(got) < 255)
                ++nSmooth;
            // The drawing's pixel under this pixel's centre.
            const int nDrawX = (2 * x + 1) * 32 / (2 * size);
            const int nDrawY = (2 * y + 1) * 32 / (2 * size);
            if (!IsInside(drawing, nDrawX, nDrawY))
                continue;
            const QRgb want = drawing.pixel(nDrawX, nDrawY);
            ++nCompared;
            nClear += qAlpha(want) == 0 ? 1 : 0;
            QVERIFY2(Difference(want, got) <= tolerance,
                     qPrintable(QStringLiteral("%1,%2: %3, drawing %4")
                                    .arg(x)
                                    .arg(y)
                                    .arg(got, 8, 16, QLatin1Char('0'))
                                    .arg(want, 8, 16, QLatin1Char('0'))));
        }
    // Most of the image lies inside a shape or the clear background; the edges are blended,
    // not stepped.
    QVERIFY2(nCompared > size * size / 4, qPrintable(QString::number(nCompared)));
    QVERIFY(nClear > 0);
    QVERIFY(nSmooth > size);
}

void TestThemeIcons::windowCarriesLargerRenderings_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("48") << 48;
    QTest::newRow("64") << 64;
    QTest::newRow("128") << 128;
}

void TestThemeIcons::windowCarriesLargerRenderings()
{
    QFETCH(int, size);
    const QIcon icon = ConverterIcon();
    QVERIFY(icon.availableSizes().contains(QSize(32, 32)));
    QVERIFY(icon.availableSizes().contains(QSize(size, size)));
    // Compared as the screen gets them: premultiplied, as pixmaps hold them.
    const QImage shown =
        icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(shown, ThemeImage(size).convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

QTEST_MAIN(TestThemeIcons)
#include "tst_themeicons.moc"
