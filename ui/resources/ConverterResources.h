#pragma once

#include "DialogTemplate.h"
#include "Resource.h"

#include <QIcon>
#include <QString>

#include <array>

/// The converter window's client area in dialog units, and the font its units come from.
inline constexpr int kConverterWidth = 264;
inline constexpr int kConverterHeight = 117;
inline constexpr const char* kConverterFontFace = "MS Sans Serif";
inline constexpr int kConverterFontPoints = 8;

/// The converter window's controls in z-order, which is also the Tab order.
inline constexpr std::array<ControlTemplate, 14> kConverterControls = {{
    {ControlKind::Label, IDC_STATIC, "&SubRip file", 8, 6, 35, 8},
    {ControlKind::Field, IDC_SOURCE, "", 8, 16, 224, 12},
    {ControlKind::Button, IDC_BROWSE, "...", 232, 16, 25, 12},
    {ControlKind::Label, IDC_STATIC, "&Add this time to each subtitle (in 1/10th s)", 8, 38, 72,
     16},
    {ControlKind::Field, IDC_OFFSET, "", 8, 56, 72, 13},
    {ControlKind::UpDown, IDC_OFFSET_SPIN, "Spin1", 80, 56, 11, 14},
    {ControlKind::Label, IDC_STATIC, "Make every hour &longer by (in 1/10th s)", 96, 38, 72, 16},
    {ControlKind::Field, IDC_STRETCH, "", 96, 56, 72, 13},
    {ControlKind::UpDown, IDC_STRETCH_SPIN, "Spin1", 168, 56, 11, 14},
    {ControlKind::Label, IDC_STATIC, "&Framerate", 184, 46, 72, 8},
    {ControlKind::Combo, IDC_FRAMERATE, "", 184, 56, 72, 56},
    {ControlKind::DefaultButton, IDC_SAVE, "&Save", 208, 80, 48, 14},
    {ControlKind::Button, IDCANCEL, "E&xit", 208, 96, 48, 14},
    {ControlKind::Label, IDC_STATIC,
     "This program converts subtitles from SubRip 0.7b+ format *.srt into MicroDVD format.", 8, 80,
     184, 32},
}};

/// The converter window's caption: the program, its version and the maker's contact note.
QString ConverterCaption();

/// The program's icon, IDR_MAINFRAME.
QIcon ConverterIcon();
