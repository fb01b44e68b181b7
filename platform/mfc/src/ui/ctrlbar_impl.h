#pragma once
// What the control-bar sources share: the registry of live bars, their
// window class, the layout of a dock site, and the common-control messages
// of the toolbar, status bar and rebar the bars are built on.
#include <commctrl.h>

#include <vector>

#include "mfc/ui/ctrlbar.h"

// Set when the frame classes are there to be dock sites; until then any
// window is one and lays its bars out with RepositionBars.
#ifndef AFX_SPLITBARS_HAVE_FRAME
#define AFX_SPLITBARS_HAVE_FRAME 0
#endif

namespace afxbar {
// Room a gripper takes at the leading edge of a docked bar.
const int kGripperSpace = 7;
std::vector<CControlBar*>& liveBars();
LPCSTR barClass();
// Lays out the bars and the pane of a dock site.
void recalcSite(CWnd* site);
}  // namespace afxbar

#include "barmsgs.h"
