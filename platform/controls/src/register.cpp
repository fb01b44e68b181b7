#include "common.h"
#include "commctrl.h"

extern "C" void platform_controls_register() {
  ctl::registerButton();
  ctl::registerStatic();
  ctl::registerEdit();
  ctl::registerListBox();
  ctl::registerComboBox();
  ctl::registerScrollBar();
  ctl::registerListView();
  ctl::registerHeader();
  ctl::registerTreeView();
  ctl::registerTab();
  ctl::registerProgress();
  ctl::registerHotKey();
  ctl::registerUpDown();
  ctl::registerTrackbar();
  ctl::registerDateTime();
  ctl::registerTooltips();
  ctl::registerToolbar();
  ctl::registerStatusBar();
  ctl::registerReBar();
  ctl::registerRichEdit();
}

// The classes are registered when the library links; these remain for callers
// that ask for them by family.
void InitCommonControls() {}
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc) { return icc && icc->dwSize == sizeof(*icc); }
