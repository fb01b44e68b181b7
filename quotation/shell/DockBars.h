#pragma once
// The main frame's docking bars and what they ask of the program: the page
// frames and their views, the main frame's layout below its title bar, the
// page tab strip over the page frames, and the profile's letter pairs
// through the data link. Main thread only.
#include <afxcmn.h>
#include <afxwin.h>

#include <string>

#include "quotation/controls/bars/DlgToolBar.h"

namespace qshell {

// The chart settings' colours: the background (item 4) fills the bars, the
// complement of the chart frame line (item 21) frames them, and the frame
// line draws the right panel's inner edge; the settings' image list gives
// the corner handle.
constexpr int BarBackgroundColour = 4, BarFrameColour = 21;

class CShellDockBarHost : public DockBarHost {
 public:
  COLORREF Background() override;
  COLORREF FrameColour() override;
  COLORREF EdgeLine() override;
  CImageList* Images() override;
  CWnd* ActiveChildFrame() override;
  CWnd* ActivatePageView() override;
  void LayoutMainPanes() override;
  CWnd* CreateCoolTab(CWnd* parent, DWORD style) override;
  // The page views' right view when they give one, else the plain window.
  CWnd* CreateRightView(CWnd* bar, UINT id) override;
  bool RightViewStockType(CWnd* view, short& type) override;
  void RightViewNotify(CWnd* view, BOOL isIndex, int pageKind, int codeType) override;
  // The status window (StatusWnd.h).
  CWnd* CreateStatusWindow(CWnd* bar, UINT id) override;
  int ReadIniBinary(const char* section, const char* key, void* buffer, int length, const char* file) override;
  BOOL WriteIniBinary(const char* section, const char* key, const void* data, int length, const char* file) override;
};

// The page tab strip: one tab per page frame of the main frame, in the
// order the pages came; picking a tab activates its page frame. It follows
// the pages at every layout of the frame and at the program's idle time.
class CPageTabStrip : public CTabCtrl {
 public:
  // Brings the tabs in line with the page frames and marks the active one.
  void SyncPages();
  HWND PageOfTab(int index) const;

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// Installs the program's bar host and makes the main frame's bars in its
// map: the status panel (4099) with its status window, kept in
// `statusSlot`, the tool button column (4098) and the page tab strip
// (4102). The status panel and the column start hidden when the bar state
// of the last exit (SaveMainBarState) says so. False when the status panel
// cannot be made.
bool CreateMainFrameBars(CFrameWnd* frame, CWnd** statusSlot);
// Lays out the frame's bars and the MDI client in its client area below
// `top` pixels, and brings the page tab strip in line.
void LayoutMainFrameBars(CFrameWnd* frame, int top);
// The bar state written at exit into the profile's "工具条" section: the
// main tool bar (the tool button column 4098) as "主工具条" (its bar style;
// shown: 0x50000000 added, its rectangle in its parent in "主工具条-pos", 16
// bytes, and "主工具条-FLOAT"; hidden: 0x40000000) and the status panel as
// "状态栏" (5 shown, 0 hidden). Without the tool column nothing is written;
// false then.
bool SaveMainBarState(CFrameWnd* frame, CWinApp* app);
constexpr const char* MainBarStyleKey = "主工具条";
constexpr int MainBarDefaultStyle = 0x50002FB4;
constexpr const char* StatusPanelShownKey = "状态栏";
// One line per bar of the frame's map and one for the MDI client, in client
// coordinates: "bar 4099 at 0,1010 1920x46 shown".
std::string DescribeMainFrameBars(CFrameWnd* frame);

}  // namespace qshell
