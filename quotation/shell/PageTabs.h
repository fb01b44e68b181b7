#pragma once
// The main frame's side of the page tab bar at its left edge: the bar is
// made with the frame (its pictures from "res\theme.ini" beside the
// program), every page frame has a tab from its creation until it goes,
// the tab of the active page is current and named by the page's caption,
// and the frame answers the commands of the tab's menu (1938 close, 1939
// maximise, 1940 close the others, 1941 restore) on the tab the menu was
// opened on. Main thread only.
#include <afxwin.h>

#include <string>

#include "quotation/controls/bars/TabBar.h"

namespace qshell {

// The theme file of the bar: "res\theme.ini" of the program's folder. A
// folder without it gets a theme of plain pictures first, so that a tab
// always has its pictures (a tab without them asks the user with a message
// box at every new page); where the program's folder cannot take one, the
// theme is "qv-tabbar\theme.ini" of the temporary folder.
CString PageTabBarTheme();
// Loads the theme and makes the bar in the frame: docked at the left edge
// with a right border, a gripper, tool tips and a dynamic size (template and
// id 10326). False when it could not be made.
bool CreatePageTabBar(CFrameWnd* frame, CTabBar* bar);
// The main window's page tab bar while it is a window; null otherwise.
CTabBar* MainPageTabBar();

// A page frame being created gets its tab with the provisional title "ab".
void AddPageTab(CFrameWnd* page);
// The tab of a page frame shows its text: a page frame's own
// (`CQVChildFrame::PageTabText`: a technical-analysis page its name with
// its instrument, as its window tab; another page its caption or page
// name), another frame's caption.
void NamePageTab(CFrameWnd* page);
// The tab of an activated (or renamed) page frame becomes current and shows
// its text.
void ShowPageTab(CFrameWnd* page);
// A page frame that closes: the bar removes its tab and destroys the frame
// (true); false when the bar does not hold it or holds only its tab, or the
// program is closing, and the frame destroys itself.
bool ClosePageTab(CFrameWnd* page);
// A page frame that is destroyed loses its tab, however it goes.
void ForgetPageTab(CFrameWnd* page);

// The tab menu's commands in the main frame (`bar` may be null: nothing).
constexpr UINT PageTabFirstCommand = ID_TAB_CLOSE, PageTabLastCommand = ID_TAB_RESTORE;
void RunPageTabCommand(CMDIFrameWnd* frame, CTabBar* bar, UINT id);
// 1938 always; 1939 while the target page is there and not maximised; 1940
// while the target page is there and the bar has more than one tab; 1941
// while the target page is maximised. A target whose tab closed is none.
void UpdatePageTabCommand(CTabBar* bar, CCmdUI* cmd);

// The tabs in one line for the program's trace: "市场报价, 第2页*" (the
// current one marked, the menu's target "^", a maximised page "+");
// empty without a bar.
std::string DescribePageTabs();

}  // namespace qshell
