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
// A button the notify window offers (TBN_GETBUTTONINFOA): its description,
// and its text in `text` unless the answer points `info.pszText` elsewhere.
// Filled in place: `info` points into `text`.
struct OfferedButton {
  char text[260];
  NMTOOLBARA info;
};
// Asks for the offered button `index` into `offered`; false where the notify
// window offers no more. The text ends within its buffer whatever the
// answer wrote there.
bool askOfferedButton(HWND tb, int index, OfferedButton& offered);
// Runs the modal customize dialog of the toolbar (TB_CUSTOMIZE).
void runToolbarCustomize(HWND tb);
// The image of a button: draws image `image` of the toolbar at (x, y).
void drawToolbarImage(HWND tb, HDC dc, int image, int x, int y, bool disabled);
SIZE toolbarBitmapSize(HWND tb);
}  // namespace ctl
