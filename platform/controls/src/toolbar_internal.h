#pragma once
// What the toolbar shares with its customize dialog.
#include "common.h"
#include "commctrl.h"
#include "notify.h"

namespace ctl {
// The window that receives the toolbar's notifications and commands.
HWND toolbarNotifyWindow(HWND tb);
// Sends a WM_NOTIFY from the toolbar to its notify window.
LRESULT toolbarNotify(HWND tb, UINT code, NMHDR* hdr);
// Runs the modal customize dialog of the toolbar (TB_CUSTOMIZE).
void runToolbarCustomize(HWND tb);
// The image of a button: draws image `image` of the toolbar at (x, y).
void drawToolbarImage(HWND tb, HDC dc, int image, int x, int y, bool disabled);
SIZE toolbarBitmapSize(HWND tb);
}  // namespace ctl
