/*
 * Turns a dialog font into base units and maps dialog-unit rectangles to pixels: the font is
 * chosen, measured once, and its units scale each rectangle edge through MulDivRound.
 */
#include "DialogUnits.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

QFont ChooseDialogFont(const char* pszFaceName, int nPointSize)
{
    const QString strFace = QString::fromLatin1(pszFaceName);
    QFont font;
    if (QFontDatabase::families().contains(strFace))
        font = QFont(strFace);
    else
        font = QGuiApplication::font(); // the desktop's own sans-serif unless set otherwise
    // Size, weight and slant are set on either font, so the application font's own style never
    // carries over.
    font.setPointSize(nPointSize);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

DialogBaseUnits BaseUnitsForFont(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int cxAlphabet = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // A 364-pixel alphabet gives 364 / 26 = 14, then (14 + 1) / 2 = 7; the height is the metrics'
    // as given.
    return {(cxAlphabet / 26 + 1) / 2, metrics.height()};
}

int MulDivRound(int n, int nNumerator, int nDenominator)
{
    const std::int64_t nProduct = std::int64_t{n} * nNumerator;
    const std::int64_t nHalf = nDenominator / 2;
    // The 64-bit product cannot overflow; 2 * 5 / 4 gives (10 + 2) / 4 = 3, and -2 gives (-10 - 2)
    // / 4 = -3.
    const std::int64_t nRounded =
        (nProduct >= 0 ? nProduct + nHalf : nProduct - nHalf) / nDenominator;
    return static_cast<int>(nRounded);
}

QRect MapDialogRect(const DialogRect& rc, DialogBaseUnits units)
{
    const int nLeft = MulDivRound(rc.x, units.cxChar, 4);
    const int nTop = MulDivRound(rc.y, units.cyChar, 8);
    const int nRight = MulDivRound(rc.x + rc.cx, units.cxChar, 4);
    const int nBottom = MulDivRound(rc.y + rc.cy, units.cyChar, 8);
    // With cxChar 7, x 10 and cx 5 the edges are 18 and 26, a width of 8, where 5 mapped alone
    // would round to 9.
    return {nLeft, nTop, nRight - nLeft, nBottom - nTop};
}
