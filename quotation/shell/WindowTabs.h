#pragma once
// The main frame's side of the window tabs above the page area: the frame
// makes the tab manager the page views install (`WindowTabServices`) when
// it is created and again when its window mode changes, removes it at the
// start of its close, and answers the tabs' notices ("BCGM_ONCHANGE_ACTIVE_TAB",
// "BCGM_ONRBUP_ACTIVE_TAB"): a tab of an open page activates or closes its
// page frame, a tab of a page not open opens the page by its name. Main
// thread only.
#include <afxwin.h>

#include <functional>
#include <memory>
#include <string>

class CQVChildFrame;

namespace qshell {

// One window tab as the frame reads it: its caption and its page frame's
// window (none for a page not open; 0x1000 and 0x2000 are the tab
// control's two special values).
struct WindowTabEntry {
  CString text;
  HWND window = nullptr;
};
constexpr UINT_PTR FoundTabWindow = 0x1000, InertTabWindow = 0x2000;

// The name a page's window tab goes by: the page's name, except that a
// technical-analysis page ("技术分析"), which every such page shares, is
// told apart by its instrument as its saved page is ("技术分析-AU9999").
CString WindowTabName(const CString& pageName, const CString& openCode);
// The code of the instrument a page shows now (one dropped on it or paged
// to), else the one its request names, else the one it was opened with; at
// most six characters.
CString PageShownCode(CQVChildFrame* page);
// The name a page frame goes by on its window tab: a technical-analysis
// page by the page name and `PageShownCode`, as its saved page is named;
// another page by its page name; a frame without one by its caption.
CString PageWindowTabName(CQVChildFrame* page);

// Codes of the tabs' notices.
constexpr int TabCodeSelectOnly = -2, TabCodeItem = -3, TabCodeItemAgain = -5, TabCodeNothing = -6,
              TabCodeRightButton = -7, TabCodeClose = -8;
// The wParam that stands for the active page frame's tab.
constexpr WPARAM ActiveFrameTab = static_cast<WPARAM>(-1);

// What the frame needs of the window-tab manager (installed by the page
// views at start; every member may be missing).
struct WindowTabServices {
  // Makes a new manager attached to the frame with layout (the old one
  // goes first); false when none could be made.
  std::function<bool(CMDIFrameWnd* frame)> create;
  // Detaches and deletes the manager.
  std::function<void()> destroy;
  // Whether there is a manager with its tab bar.
  std::function<bool()> ready;
  // Holds the manager's synchronisation while the returned object lives.
  std::function<std::shared_ptr<void>()> hold;
  // The tab at a position: false when there is none.
  std::function<bool(int index, WindowTabEntry* entry)> item;
  // The position of the tab of that caption, -1 when none.
  std::function<int(const CString& text)> find;
  // Gives the tab at a position its page frame's window.
  std::function<void(int index, HWND window)> setWindow;
  // Deletes the tab at a position.
  std::function<void(int index)> remove;
  // Removes a page name from the current tab group ("WindowTab.ini").
  std::function<bool(const CString& name)> forget;
  // Adds a tab for a page frame (flags 0x1: the tab belongs to the window,
  // not added when a tab of the name is there); nothing for a frame that
  // has a tab.
  std::function<void(const CString& name, HWND window, DWORD flags)> add;
  // The tab bar's window (null without one).
  std::function<HWND()> bar;
  // The place of the chosen tab, -1 for none.
  std::function<int()> selected;
  // Takes the tab bar's room off the top of the page area (frame client
  // coordinates) and moves the bar there.
  std::function<void(RECT* pages)> layout;
};
void InstallWindowTabServices(const WindowTabServices& services);
const WindowTabServices& InstalledWindowTabServices();

// Gives an activated page frame its own window tab (named by its page
// record, else its caption) unless it has one.
void AddPageWindowTab(CFrameWnd* page);

// Replaces the window-tab manager of the frame by a new one; false when
// none is installed or it could not be made.
bool RecreateTabManager(CMDIFrameWnd* frame);
// The manager goes (the frame's close).
void DestroyTabManager();

// The notices of the window tabs (the frame's handlers).
LRESULT OnWindowTabChanged(CMDIFrameWnd* frame, WPARAM wParam, LPARAM code);
LRESULT OnWindowTabRButtonUp(CMDIFrameWnd* frame, WPARAM wParam, LPARAM pointer);
// Activates the tab's page frame (any code but -8) or closes it (-8, not
// the last page); 1 when done, 0 when the tab holds no page frame or the
// page may not close.
LRESULT ActivateOrClosePage(CMDIFrameWnd* frame, const WindowTabEntry& item, int code);

// The window tabs in one line for the program's trace: "黄金, 市场报价*"
// (the chosen one marked, a tab without its page "(closed)"); empty
// without a manager.
std::string DescribeWindowTabs();

}  // namespace qshell
