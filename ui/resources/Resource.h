/*
 * Integer constants for the converter's control identifiers, numbered as the macros in
 * ConverterResourceIds.h; IDC_STATIC is -1 and IDCANCEL is 2.
 */
#pragma once

// Identifiers of the converter's controls.

inline constexpr int IDC_STATIC = -1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDC_SOURCE = 1000;
inline constexpr int IDC_BROWSE = 1001;
inline constexpr int IDC_OFFSET = 1002;
inline constexpr int IDC_STRETCH = 1003;
inline constexpr int IDC_FRAMERATE = 1004;
inline constexpr int IDC_SAVE = 1005;
inline constexpr int IDC_OFFSET_SPIN = 1006;
inline constexpr int IDC_STRETCH_SPIN = 1007;
