#pragma once
// What the control-bar sources share: the registry of live bars, their
// window class, the layout of a dock site, and the common-control messages
// of the toolbar, status bar and rebar the bars are built on.
#include <commctrl.h>

#include <vector>

#include "mfc/ui/ctrlbar.h"

namespace afxbar {
// Room a gripper takes at the leading edge of a docked bar.
const int kGripperSpace = 7;
std::vector<CControlBar*>& liveBars();
LPCSTR barClass();
// Lays out the bars and the pane of a dock site: a frame through its
// RecalcLayout (at its next idle time with bDelay), any other window with
// RepositionBars.
void recalcSite(CWnd* site, bool bDelay = false);
}  // namespace afxbar
