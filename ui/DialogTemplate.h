#pragma once

#include "DialogUnits.h"

#include <QString>

#include <cstddef>
#include <span>
#include <vector>

class QComboBox;
class QWidget;

/// What a row of a window's control table makes; each kind fixes the look and keyboard role.
enum class ControlKind
{
    Label,         ///< left-aligned wrapping text; its mnemonic focuses the next tab stop
    Field,         ///< bordered single-line field, tab stop
    UpDown,        ///< arrows drawn inside the right end of the field before it; not a control
    Button,        ///< push button, tab stop
    DefaultButton, ///< the push button that Enter presses
    Combo,         ///< editable drop-down with a sorted list, tab stop
};

/// One row of a control table. Positions and sizes are in dialog units.
struct ControlTemplate
{
    ControlKind eKind;
    int nID;
    const char* pszText;
    int x;
    int y;
    int cx;
    int cy;
};

/// Whether a control of this kind takes part in Tab and Shift+Tab.
constexpr bool IsTabStop(ControlKind eKind)
{
    return eKind == ControlKind::Field || eKind == ControlKind::Button ||
           eKind == ControlKind::DefaultButton || eKind == ControlKind::Combo;
}

/// Not constant: reaching it while the build evaluates ControlIndex stops the build.
std::size_t NoControlWithThisId();

/// The row of the control with the id; the table is fixed when the program is built, so a
/// missing id stops the build where the index is needed as a constant.
constexpr std::size_t ControlIndex(std::span<const ControlTemplate> controls, int nID)
{
    for (std::size_t i = 0; i < controls.size(); ++i)
    {
        if (controls[i].nID == nID)
            return i;
    }
    return NoControlWithThisId();
}

/// Makes the controls of the table in pParent, in table order (also the Tab order), placed by
/// units. A field followed by an up-down row becomes a CIntegerSpinBox. Gives each row's widget;
/// none for an up-down row.
std::vector<QWidget*> CreateControls(QWidget& parent, std::span<const ControlTemplate> controls,
                                     DialogBaseUnits units);

/// Selects the whole text of a field, a spin field or an editable combo box.
void SelectAllText(QWidget* pControl);

/// Adds a text to a combo box's list at the place that keeps it in order without regard to case;
/// returns its index.
int AddStringSorted(QComboBox& comboBox, const QString& strText);
