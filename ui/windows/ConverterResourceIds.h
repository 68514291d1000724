// The identifiers of the window's resources and controls, shared by the resource script and the
// code that addresses them.
#pragma once

#define IDR_MAINFRAME 128
#define IDD_CONVERTER_DIALOG 102

#define IDC_SOURCE 1000
#define IDC_BROWSE 1001
#define IDC_OFFSET 1002
#define IDC_STRETCH 1003
#define IDC_FRAMERATE 1004
#define IDC_SAVE 1005
#define IDC_OFFSET_SPIN 1006
#define IDC_STRETCH_SPIN 1007
