#pragma once

#include <QFont>
#include <QRect>

/// The dialog font's average character width and its height, in pixels: a horizontal dialog
/// unit is a quarter of the first, a vertical one an eighth of the second.
struct DialogBaseUnits
{
    int cxChar = 0;
    int cyChar = 0;
};

/// The font a template asks for where it exists, else the application's font (the desktop's
/// sans-serif) at that size in normal weight.
QFont ChooseDialogFont(const char* pszFaceName, int nPointSize);

/// The base units of a font: the width of the 52 letters A-Z a-z averaged and rounded as the
/// platform does it, and the font's height.
DialogBaseUnits BaseUnitsForFont(const QFont& font);

/// A rectangle in dialog units: its left and top edges, its width and its height.
struct DialogRect
{
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
};

/// n * nNumerator / nDenominator, rounded to the nearest integer (halves away from zero).
int MulDivRound(int n, int nNumerator, int nDenominator);

/// A rectangle in dialog units as pixels. Edges are mapped, not widths, so neighbours that touch
/// in dialog units touch on screen.
QRect MapDialogRect(const DialogRect& rc, DialogBaseUnits units);
