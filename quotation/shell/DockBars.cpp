/*
 * Ties the docking bars to the running program and keeps the main frame's bars in shape. Creation
 * installs one shared host object first, and the bars then reach chart colours, page frames, views
 * and the ini through it. A layout pass places the bars, trims the MDI client for the window tabs
 * and then syncs the page tab strip, which also syncs itself at idle. The state saved at exit is
 * what the next creation reads to decide which bars start hidden, so saving must run while the bar
 * windows still exist.
 */
#include "quotation/shell/DockBars.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/datalink/SiteConfig.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/MenuFunctions.h"
#include "quotation/shell/PageViews.h"
#include "quotation/shell/StartupSteps.h"
#include "quotation/shell/StatusWnd.h"
#include "quotation/shell/TradeArea.h"
#include "quotation/shell/WindowTabs.h"

namespace qshell {

namespace {
// SetDockBarHost is given this object's address, so it has static storage and outlives the frame's
// bars.
CShellDockBarHost g_host;
constexpr UINT PageTabStripId = 1002;
}  // namespace

namespace {
// Callers pass the base class's colour as `otherwise`, so a bar still has a colour when the
// settings hold no item for the id.
COLORREF SettingsColour(int id, COLORREF otherwise) {
  ColorProperty* item = GetPublicData()->GetColorItem(id);
  return item ? item->GetColor() : otherwise;
}
}  // namespace

COLORREF CShellDockBarHost::Background() { return SettingsColour(BarBackgroundColour, DockBarHost::Background()); }

COLORREF CShellDockBarHost::FrameColour() { return SettingsColour(BarFrameColour, DockBarHost::FrameColour()); }

COLORREF CShellDockBarHost::EdgeLine() { return SettingsColour(BarFrameColour, DockBarHost::EdgeLine()); }

// An image list that has not been created has no handle; null is returned in its place.
CImageList* CShellDockBarHost::Images() {
  CImageList& images = GetPublicData()->GetImageList();
  return images.GetSafeHandle() ? &images : nullptr;
}

CWnd* CShellDockBarHost::ActiveChildFrame() { return GetActiveChildFrame(); }

// Makes the frame's active view current, then moves the focus to the page view. When no page view
// is found, or the one found lies inside the right panel, the active view is returned and the
// focus is not moved here. Null means no page frame is active or its view has no window.
CWnd* CShellDockBarHost::ActivatePageView() {
  CMDIChildWnd* child = GetActiveChildFrame();
  if (!child) return nullptr;
  CView* view = child->GetActiveView();
  if (!view || !view->GetSafeHwnd()) return nullptr;
  child->SetActiveView(view);
  // the page view the panes live in, which takes the keys (not the right
  // panel's own view)
  CWnd* page = FindFramePageView(child);
  CDlgToolBarBase* panel = FindDockBar(child, BarKindRight);
  // IsChild is true at any depth, so a view nested deeper in the right panel is caught as well.
  if (!page || (panel && ::IsChild(panel->GetSafeHwnd(), page->GetSafeHwnd()))) return view;
  page->SetFocus();
  return page;
}

void CShellDockBarHost::LayoutMainPanes() {
  if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd())) frame->RecalcLayout();
}

CWnd* CShellDockBarHost::CreateCoolTab(CWnd* parent, DWORD) {
  auto* tabs = new CPageTabStrip;
  // The 10 by 10 rectangle is only a starting size.
  if (!tabs->Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TCS_BOTTOM, CRect(0, 0, 10, 10), parent,
                    PageTabStripId)) {
    delete tabs;
    return nullptr;
  }
  // FromHandle may give a temporary CFont, which is enough because SetFont passes only the font's
  // handle to the control.
  tabs->SetFont(CFont::FromHandle(SettingsFont()));
  return tabs;
}

// When the program's status window cannot be created, the base class's window takes its place.
CWnd* CShellDockBarHost::CreateStatusWindow(CWnd* bar, UINT id) {
  auto* status = new CQVStatusWnd(1);
  if (status->CreateStatus(bar, id)) return status;
  delete status;
  return DockBarHost::CreateStatusWindow(bar, id);
}

// The choice rests on whether a maker is installed, not on its result: a null from the maker is
// passed on without trying the base class.
CWnd* CShellDockBarHost::CreateRightView(CWnd* bar, UINT id) {
  const PageViewServices& views = InstalledPageViews();
  if (views.makeRightView) return views.makeRightView(bar, id);
  return DockBarHost::CreateRightView(bar, id);
}

// With no service installed the result is false and `type` keeps the value the caller gave it.
bool CShellDockBarHost::RightViewStockType(CWnd* view, short& type) {
  const PageViewServices& views = InstalledPageViews();
  return views.rightViewStockType && views.rightViewStockType(view, type);
}

void CShellDockBarHost::RightViewNotify(CWnd* view, BOOL isIndex, int pageKind, int codeType) {
  const PageViewServices& views = InstalledPageViews();
  if (views.rightViewNotify) views.rightViewNotify(view, isIndex, pageKind, codeType);
}

int CShellDockBarHost::ReadIniBinary(const char* section, const char* key, void* buffer, int length, const char* file) {
  return siteconfig::ReadIniBinary(section, key, buffer, length, file);
}

BOOL CShellDockBarHost::WriteIniBinary(const char* section, const char* key, const void* data, int length,
                                       const char* file) {
  return siteconfig::WriteIniBinary(section, key, data, length, file);
}

// ---- the page tab strip ----------------------------------------------------
namespace {
// Null when the main window is missing or is not an MDI frame; both users of this function test
// for that.
HWND MdiClientOf(CWnd* strip) {
  auto* frame = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
  (void)strip;
  return frame ? frame->m_hWndMDIClient : nullptr;
}

// A page's name on the strip, as on the page tab bar.
CString PageTabName(HWND page) {
  // FromHandlePermanent finds only windows that already have a lasting MFC object, so another kind
  // of window gives null here and falls through to its title text.
  if (auto* frame = dynamic_cast<CQVChildFrame*>(CWnd::FromHandlePermanent(page))) return frame->PageTabText();
  CString text;
  if (CWnd* window = CWnd::FromHandle(page)) window->GetWindowText(text);
  return text;
}
}  // namespace

// Works in passes: drop tabs whose page is gone, append new pages, refresh changed names, then
// select the active page. Since it runs at every idle, it touches only what differs. While
// PageTabsHeld is true the strip is left as it stands.
void CPageTabStrip::SyncPages() {
  HWND client = MdiClientOf(this);
  if (!m_hWnd || !client || PageTabsHeld(m_hWnd)) return;
  std::vector<HWND> pages;
  for (HWND child = ::GetWindow(client, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    pages.push_back(child);
  // the MDI client keeps its children in activation order; the tabs keep the
  // order in which the pages came
  std::vector<HWND> kept;
  // Runs backwards because a deletion shifts the later tabs down: after deleting tab 1 of three,
  // the old tab 2 becomes tab 1, and a forward loop would skip it.
  for (int i = GetItemCount() - 1; i >= 0; --i) {
    const HWND page = PageOfTab(i);
    if (std::find(pages.begin(), pages.end(), page) == pages.end()) DeleteItem(i);
  }
  for (int i = 0; i < GetItemCount(); ++i) kept.push_back(PageOfTab(i));
  // The list starts with the page activated last, so it is walked from its end. Pages A, B, C
  // opened in turn since the last sync are listed C, B, A and get their tabs as A, B, C.
  for (auto it = pages.rbegin(); it != pages.rend(); ++it) {
    if (std::find(kept.begin(), kept.end(), *it) != kept.end()) continue;
    TCITEM item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    char text[128] = {};
    lstrcpynA(text, PageTabName(*it), sizeof text);
    item.pszText = text;
    // The page's handle is the tab's identity, read back by PageOfTab; names may change or repeat.
    item.lParam = LPARAM(*it);
    InsertItem(GetItemCount(), &item);
    kept.push_back(*it);
  }
  for (int i = 0; i < GetItemCount(); ++i) {
    char text[128] = {}, shown[128] = {};
    lstrcpynA(text, PageTabName(PageOfTab(i)), sizeof text);
    TCITEM item{};
    item.mask = TCIF_TEXT;
    item.pszText = shown;
    item.cchTextMax = sizeof shown;
    GetItem(i, &item);
    // The text is set only when it differs, which spares the strip a repaint at every idle. Names
    // are cut to 127 bytes before comparing.
    if (strcmp(text, shown) != 0) {
      // The mask still holds only TCIF_TEXT, so the page handle in the tab's lParam survives the
      // update.
      item.pszText = text;
      SetItem(i, &item);
    }
  }
  // Selecting a tab with SetCurSel sends no TCN_SELCHANGE, so marking the active page does not
  // come back through OnChildNotify as another activation.
  const HWND active = HWND(::SendMessage(client, WM_MDIGETACTIVE, 0, 0));
  for (int i = 0; i < GetItemCount(); ++i)
    if (PageOfTab(i) == active && GetCurSel() != i) SetCurSel(i);
}

// Null for an index without a tab, such as the -1 that GetCurSel gives when nothing is selected.
HWND CPageTabStrip::PageOfTab(int index) const {
  TCITEM item{};
  item.mask = TCIF_PARAM;
  if (!const_cast<CPageTabStrip*>(this)->GetItem(index, &item)) return nullptr;
  return HWND(item.lParam);
}

// MFC offers the parent's WM_NOTIFY to the control that sent it first. Returning TRUE ends the
// handling here, so the parent bar does not process the selection change.
BOOL CPageTabStrip::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == TCN_SELCHANGE) {
    const HWND page = PageOfTab(GetCurSel());
    HWND client = MdiClientOf(this);
    // A page may have been destroyed since the last sync while its tab remains, hence the IsWindow
    // test.
    if (page && client && ::IsWindow(page)) ::SendMessage(client, WM_MDIACTIVATE, WPARAM(page), 0);
    if (result) *result = 0;
    return TRUE;
  }
  return CTabCtrl::OnChildNotify(message, wParam, lParam, result);
}

// MFC sends WM_IDLEUPDATECMDUI down the main window's descendants when the message loop goes idle;
// this is how the strip follows pages opened, closed or renamed without a layout.
LRESULT CPageTabStrip::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_IDLEUPDATECMDUI) {
    SyncPages();
    return 0;
  }
  return CTabCtrl::WindowProc(message, wParam, lParam);
}

// ---- the main frame's bars -------------------------------------------------
bool CreateMainFrameBars(CFrameWnd* frame, CWnd** statusSlot) {
  // The host goes in before the first bar is made, so it is in place for whatever the bars ask of
  // it.
  SetDockBarHost(&g_host);
  // Only a missing status panel makes the whole call fail; a missing tool column is tolerated and
  // tested for below.
  auto* status = dynamic_cast<CDlgToolBarStatus*>(CreateDockBar(frame, BarKindStatus));
  if (!status) return false;
  status->CreateContent(statusSlot);
  CDlgToolBarBase* tools = CreateDockBar(frame, BarKindMain);
  CreateDockBar(frame, BarKindPage);
  // the status panel and the tool button column the user hid at the last
  // exit stay hidden (SaveMainBarState wrote them)
  if (CWinApp* app = AfxGetApp()) {
    // A missing entry counts as shown. The last TRUE delays the change, so the bar is hidden at a
    // later layout or idle pass rather than at once.
    if (app->GetProfileInt(BarStateSection, StatusPanelShownKey, SW_SHOW) == SW_HIDE)
      frame->ShowControlBar(status, FALSE, TRUE);
    // Only the WS_VISIBLE bit (0x10000000) of the saved style is used here; the default 0x50002FB4
    // contains it, so a first start shows the column.
    const DWORD style = static_cast<DWORD>(app->GetProfileInt(BarStateSection, MainBarStyleKey, MainBarDefaultStyle));
    if (tools && !(style & WS_VISIBLE)) frame->ShowControlBar(tools, FALSE, TRUE);
  }
  return true;
}

void LayoutMainFrameBars(CFrameWnd* frame, int top) {
  if (!frame || !frame->m_hWnd) return;
  CRect client;
  frame->GetClientRect(&client);
  // Clamped so that the area never turns inside out: with a client 30 high and `top` 50, the top
  // edge becomes 30 and the area is empty.
  client.top = std::min(client.bottom, LONG(client.top + top));
  // Each bar takes its room from the rectangle, and the window with id AFX_IDW_PANE_FIRST, the MDI
  // client, gets the rest.
  frame->RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, CWnd::reposDefault, nullptr, &client);
  // the window tabs take their room off the top of the pages' area
  const WindowTabServices& windowTabs = InstalledWindowTabServices();
  auto* mdi = dynamic_cast<CMDIFrameWnd*>(frame);
  // Must follow RepositionBars, which has just given the MDI client its full area; taking the
  // tabs' room off first would be overwritten.
  if (mdi && ::IsWindow(mdi->m_hWndMDIClient) && windowTabs.layout && windowTabs.ready && windowTabs.ready()) {
    CRect pages;
    ::GetWindowRect(mdi->m_hWndMDIClient, &pages);
    // GetWindowRect answers in screen coordinates, while MoveWindow wants those of the frame's
    // client area.
    frame->ScreenToClient(&pages);
    windowTabs.layout(&pages);
    ::MoveWindow(mdi->m_hWndMDIClient, pages.left, pages.top, pages.Width(), pages.Height(), TRUE);
  }
  if (auto* page = dynamic_cast<CDlgToolBarPage*>(FindDockBar(frame, BarKindPage)))
    if (auto* strip = dynamic_cast<CPageTabStrip*>(page->m_pContent)) strip->SyncPages();
  // the trace tells each new place of the status panel on the screen
  static CRect traced;
  CDlgToolBarBase* status = FindDockBar(frame, BarKindStatus);
  if (status && getenv("QUOTATION_TRACE")) {
    CRect area;
    status->GetWindowRect(&area);
    // Layouts are frequent, so a line is printed only when the rectangle differs from the last one
    // traced.
    if (area != traced) {
      traced = area;
      printf("Quotation: the status panel is %ld high, its top edge at %ld,%ld on the screen\n", long(area.Height()),
             long(area.left), long(area.top));
      fflush(stdout);
    }
  }
}

// False, with nothing written, when the tool column or its window is missing.
bool SaveMainBarState(CFrameWnd* frame, CWinApp* app) {
  if (!frame || !app) return false;
  CControlBar* tools = frame->GetControlBar(BarKindMain);
  if (!tools || !::IsWindow(tools->GetSafeHwnd())) return false;
  const char* const section = BarStateSection;
  DWORD style = tools->GetBarStyle();
  // Tests the bar's own style bit, so a hidden parent does not make the bar count as hidden.
  if (tools->GetStyle() & WS_VISIBLE) {
    // WS_CHILD and WS_VISIBLE together: a bar style of 0x2FB4 is saved as 0x50002FB4.
    style |= 0x50000000;
    CRect place;
    tools->GetWindowRect(&place);
    if (CWnd* parent = tools->GetParent()) parent->ScreenToClient(&place);
    int32_t v[4] = {place.left, place.top, place.right, place.bottom};
    app->WriteProfileBinary(section, "主工具条-pos", reinterpret_cast<LPBYTE>(v), sizeof v);
    app->WriteProfileInt(section, "主工具条-FLOAT", tools->IsFloating() ? 1 : 0);
  } else {
    // The same 0x2FB4 is saved as 0x40002FB4, which the next start reads as hidden. The position
    // and float entries keep their earlier values.
    style = (style | 0x40000000) & ~static_cast<DWORD>(WS_VISIBLE);
  }
  // the tool band switched off keeps the main tool bar off at the next start
  if (auto* main = dynamic_cast<CMainFrame*>(frame);
      main && main->GetToolBand()->Exists() && !main->GetToolBand()->Shown())
    style &= ~static_cast<DWORD>(WS_VISIBLE);
  app->WriteProfileInt(section, MainBarStyleKey, static_cast<int>(style));
  CControlBar* status = frame->GetControlBar(BarKindStatus);
  const bool shown = status && ::IsWindow(status->GetSafeHwnd()) && (status->GetStyle() & WS_VISIBLE);
  app->WriteProfileInt(section, StatusPanelShownKey, shown ? SW_SHOW : SW_HIDE);
  return true;
}

// `frame` must be a live window, as it is used without a test. Bars not in the frame's map get no
// line.
std::string DescribeMainFrameBars(CFrameWnd* frame) {
  std::string out;
  CRect area;
  frame->GetClientRect(&area);
  out += "frame client " + std::to_string(area.Width()) + "x" + std::to_string(area.Height()) + "\n";
  // A negative `extra` leaves the trailing number off. Visibility here also depends on the
  // parents, unlike the style test in SaveMainBarState.
  auto line = [&](const char* what, HWND hwnd, int extra) {
    CRect r;
    ::GetWindowRect(hwnd, &r);
    frame->ScreenToClient(&r);
    char text[160];
    snprintf(text, sizeof text, "%s at %ld,%ld %ldx%ld %s", what, long(r.left), long(r.top), long(r.Width()),
             long(r.Height()), ::IsWindowVisible(hwnd) ? "shown" : "hidden");
    out += text;
    if (extra >= 0) out += ", " + std::to_string(extra);
    out += "\n";
  };
  for (int kind : {BarKindRight, BarKindMain, BarKindStatus, BarKindStatus2, BarKindPage}) {
    CDlgToolBarBase* bar = FindDockBar(frame, kind);
    if (!bar) continue;
    const std::string name = "bar " + std::to_string(kind);
    int extra = -1;
    if (auto* column = dynamic_cast<CDlgToolBarMain*>(bar)) {
      // the rows the column's buttons take
      int rows = 0, lastTop = -1;
      for (int i = 0; i < column->m_toolBar.GetButtonCount(); ++i) {
        CRect b;
        column->m_toolBar.GetItemRect(i, &b);
        // A new row starts where the top edge changes: tops 2, 2, 26 give two rows.
        if (b.top != lastTop) ++rows, lastTop = b.top;
      }
      extra = rows;
    } else if (auto* page = dynamic_cast<CDlgToolBarPage*>(bar)) {
      if (auto* strip = dynamic_cast<CTabCtrl*>(page->m_pContent)) extra = strip->GetItemCount();
    }
    line(name.c_str(), bar->m_hWnd, extra);
  }
  // the page tab bar at the left edge, with its number of tabs
  if (auto* main = dynamic_cast<CMainFrame*>(frame))
    if (CTabBar* pageTabs = main->GetPageTabBar(); ::IsWindow(pageTabs->GetSafeHwnd()))
      line("page tab bar", pageTabs->m_hWnd, pageTabs->GetTabCount());
  // the window tabs above the pages, with their number of tabs
  const WindowTabServices& windowTabs = InstalledWindowTabServices();
  // The bar's handle is asked for only once the service reports ready.
  if (HWND tabs = windowTabs.bar && windowTabs.ready && windowTabs.ready() ? windowTabs.bar() : nullptr) {
    // Asks for entries 0, 1, 2 and so on until one is refused; with three tabs, index 3 fails and
    // the count is 3.
    int count = 0;
    WindowTabEntry entry;
    while (windowTabs.item && windowTabs.item(count, &entry)) ++count;
    line("window tabs", tabs, count);
  }
  if (auto* mdi = dynamic_cast<CMDIFrameWnd*>(frame))
    if (mdi->m_hWndMDIClient) line("pages", mdi->m_hWndMDIClient, -1);
  return out;
}

}  // namespace qshell
