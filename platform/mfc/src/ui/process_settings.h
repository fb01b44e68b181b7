#pragma once
// The framework's settings that are the process's: the drag and scroll
// thresholds of drag and drop and the colour dialog's custom colours.
//
// Every program and every shared library that carries the window half of
// the framework has its own copy of it; these functions keep default
// visibility, so that a library's copy binds to the program's (the first
// definition in the process, exported with the program's other window-layer
// symbols) and a setting changed in one copy holds in all of them, as a
// custom colour picked in a library's dialog is offered by the program's.
#include <afxwin.h>

#define AFX_SETTINGS_PROCESS_WIDE __attribute__((visibility("default")))

struct AfxDragSettings {
  UINT dragMinDist;
  UINT dragDelay;
  int scrollInset;
  UINT scrollDelay;
  UINT scrollInterval;
};

extern "C" {
// Made at first use with the defaults, kept as long as the process.
AFX_SETTINGS_PROCESS_WIDE AfxDragSettings* platform_mfc_drag_settings();
// The 16 custom colours, white at first.
AFX_SETTINGS_PROCESS_WIDE COLORREF* platform_mfc_custom_colors();
}
