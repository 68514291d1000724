#pragma once

#include <cstdint>
#include <span>

/// The kinds of control a dialog template can hold.
enum class ControlKind
{
    Label,
    Edit,
    Button,
    UpDown,
    ComboBox,
};

/// The style kinds the converter's template uses; each fixes a control's look and keyboard role.
enum class StyleKind
{
    Label,         ///< left-aligned wrapping text; opens a keyboard group
    Field,         ///< bordered single-line field, tab stop, scrolls sideways
    Button,        ///< push button, tab stop
    DefaultButton, ///< the push button that Enter presses
    UpDown,        ///< arrows on the right end of the control before it; not a tab stop
    Combo,         ///< editable drop-down with a sorted list, tab stop
};

/// One control of a template. Positions and sizes are in dialog units.
struct ControlTemplate
{
    ControlKind eKind;
    int nID;
    const char* pszText;
    int x;
    int y;
    int cx;
    int cy;
    StyleKind eStyle;
};

/// A dialog window as data: caption, client size in dialog units, font, controls in tab and
/// z-order, and the initialisation data applied when the window initialises.
struct DialogTemplate
{
    int nID;
    const char* pszCaption;
    int cx;
    int cy;
    const char* pszFaceName;
    int nPointSize;
    std::span<const ControlTemplate> controls;
    std::span<const std::uint8_t> initData;
};

/// Whether a control of this style takes part in Tab and Shift+Tab.
constexpr bool IsTabStop(StyleKind eStyle)
{
    return eStyle == StyleKind::Field || eStyle == StyleKind::Button ||
           eStyle == StyleKind::DefaultButton || eStyle == StyleKind::Combo;
}
