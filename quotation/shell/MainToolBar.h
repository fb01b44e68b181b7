#pragma once
// The main tool bar: its buttons act on the current page. A button's
// command goes to the active page frame's command handler instead of the
// main window; a tool bar placed inside a control bar forwards nothing.
// Main thread only.
#include "quotation/controls/dialogs/Bars.h"

class CMainToolBar : public CQelToolBarBase {
 public:
  // 1 in every case.
  LRESULT SendCommand(UINT command, LPARAM ignored) override;
};
