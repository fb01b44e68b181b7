/*
 * Turns the notices of a tab strip into MDI actions and names tabs after what their pages show.
 * The functions reach the tab manager through one shared set of callbacks, and each callback is
 * tested for being set before it is called. A notice enters at OnWindowTabChanged, directly or by
 * way of OnWindowTabRButtonUp, is resolved to a tab entry, and usually ends in
 * ActivateOrClosePage. Tabs refer to pages by window handle, which PageFrameOf turns back into a
 * frame object before use.
 */
#include "quotation/shell/WindowTabs.h"

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include "platform/winstr.h"
#include "quotation/chart/ChartView.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/MenuFunctions.h"
#include "quotation/shell/PageCommands.h"
#include "quotation/shell/PageTabs.h"

namespace qshell {

namespace {
WindowTabServices& Services() {
  static WindowTabServices services;
  return services;
}

// FromHandlePermanent finds only windows that already have a lasting MFC object and makes no
// temporary one, so the cast sees the real class. A stale handle or another kind of window gives
// null.
CQVChildFrame* PageFrameOf(HWND window) {
  if (!window || !::IsWindow(window)) return nullptr;
  return dynamic_cast<CQVChildFrame*>(CWnd::FromHandlePermanent(window));
}

// Walks the client's direct children and counts page frames only, so other child windows cannot
// make the last page look like one of several.
int PageFrameCount(CMDIFrameWnd* frame) {
  int count = 0;
  for (HWND child = ::GetWindow(frame->m_hWndMDIClient, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    if (PageFrameOf(child)) ++count;
  return count;
}
}  // namespace

// Replaces the whole set: a member left empty in the new one is empty from then on, even if it was
// set before.
void InstallWindowTabServices(const WindowTabServices& services) { Services() = services; }

const WindowTabServices& InstalledWindowTabServices() { return Services(); }

CString WindowTabName(const CString& pageName, const CString& openCode) {
  if (pageName != TechnicalAnalysisPage || openCode.IsEmpty()) return pageName;
  return pageName + "-" + openCode;
}

CString PageShownCode(CQVChildFrame* page) {
  if (!page) return CString();
  CString code;
  if (StockUserInfo* shown = page->PageViewStock()) code = shown->GetCode();
  if (code.IsEmpty())
    if (CQVView* view = FindFramePageView(page); view && view->GetDisplayRequest()) {
      // The code array may be full without a terminating zero, so its length is bounded by the
      // array size.
      const CodeInfo& asked = view->GetDisplayRequest()->code;
      code = CString(asked.code, static_cast<int>(strnlen(asked.code, sizeof asked.code)));
    }
  if (code.IsEmpty()) code = page->GetPageRecord().openCode;
  return code.Left(6);
}

CString PageWindowTabName(CQVChildFrame* page) {
  if (!page) return CString();
  const FramePage& record = page->GetPageRecord();
  if (record.name.IsEmpty()) {
    CString caption;
    if (::IsWindow(page->GetSafeHwnd())) page->GetWindowText(caption);
    return caption;
  }
  if (record.name != TechnicalAnalysisPage) return record.name;
  return WindowTabName(record.name, PageShownCode(page));
}

void AddPageWindowTab(CFrameWnd* frame) {
  const WindowTabServices& tabs = Services();
  if (!frame || !::IsWindow(frame->GetSafeHwnd()) || !tabs.add || !tabs.ready || !tabs.ready()) return;
  CString name = PageWindowTabName(dynamic_cast<CQVChildFrame*>(frame));
  // The cast above gives null for a frame of another class, and the name is then empty; the window
  // caption stands in for it.
  if (name.IsEmpty()) frame->GetWindowText(name);
  tabs.add(name, frame->GetSafeHwnd(), 0x1);
}

bool RecreateTabManager(CMDIFrameWnd* frame) {
  const WindowTabServices& tabs = Services();
  if (!tabs.create || !frame || !::IsWindow(frame->GetSafeHwnd())) return false;
  // Reached only once a maker and a live frame are known, so an early refusal leaves the old
  // manager in place. A failure in create comes after the old one has gone.
  if (tabs.destroy) tabs.destroy();
  if (!tabs.create(frame)) return false;
  // the open pages keep their tabs in the new manager: in the order of the
  // page tab bar, then the rest
  std::vector<CFrameWnd*> pages;
  // Skips null, dead and already listed frames. The second pass over the client's children
  // therefore adds only pages the tab bar did not give, and the bar's order is kept.
  auto keep = [&pages](CWnd* window) {
    auto* page = dynamic_cast<CFrameWnd*>(window);
    if (page && ::IsWindow(page->GetSafeHwnd()) && std::find(pages.begin(), pages.end(), page) == pages.end())
      pages.push_back(page);
  };
  if (CTabBar* bar = MainPageTabBar())
    for (int i = 0; i < bar->GetTabCount(); ++i) keep(bar->GetTabFrame(i));
  for (HWND child = ::GetWindow(frame->m_hWndMDIClient, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    keep(PageFrameOf(child));
  for (CFrameWnd* page : pages) AddPageWindowTab(page);
  return true;
}

void DestroyTabManager() {
  if (Services().destroy) Services().destroy();
}

LRESULT ActivateOrClosePage(CMDIFrameWnd* frame, const WindowTabEntry& item, int code) {
  CQVChildFrame* page = PageFrameOf(item.window);
  if (!page || !frame) return 0;
  if (code != TabCodeClose) {
    ::SendMessage(frame->m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(page->GetSafeHwnd()), 0);
    // The active child is asked for again after the activation, so the caption is refreshed on
    // whichever page really became active.
    if (auto* active = dynamic_cast<CQVChildFrame*>(frame->MDIGetActive())) active->UpdatePageCaption(CString());
    return 1;
  }
  // the last page stays
  if (PageFrameCount(frame) <= 1) return 0;
  ::SendMessage(frame->m_hWndMDIClient, WM_MDINEXT, reinterpret_cast<WPARAM>(page->GetSafeHwnd()), 0);
  // WM_MDINEXT has already moved the activation to a neighbouring child. The close is sent, not
  // posted, so the frame may be destroyed on return and the pointer must not be used afterwards.
  page->SendMessage(WM_CLOSE);
  return 1;
}

// The meaning of wParam depends on the code: for -3 and -5 it is a pointer to a WindowTabEntry,
// otherwise it is -1 for the active page or a tab position. The pointer codes must be sorted out
// first, before the value is read as a number.
LRESULT OnWindowTabChanged(CMDIFrameWnd* frame, WPARAM wParam, LPARAM lParam) {
  const int code = static_cast<int>(lParam);
  if (code == TabCodeNothing) return 0;
  const WindowTabServices& tabs = Services();
  if (!frame || !tabs.ready || !tabs.ready()) return 0;
  if (code == TabCodeItem || code == TabCodeItemAgain) {
    const auto* item = reinterpret_cast<const WindowTabEntry*>(wParam);
    if (!item) return 0;
    const UINT_PTR data = reinterpret_cast<UINT_PTR>(item->window);
    // The special values are compared as plain numbers before anything treats them as a window.
    if (data == InertTabWindow) return 1;
    if (data == FoundTabWindow) {
      // the tab is read again at its place
      const int index = tabs.find ? tabs.find(item->text) : -1;
      WindowTabEntry again;
      if (index < 0 || !tabs.item || !tabs.item(index, &again)) return 0;
      CQVChildFrame* page = PageFrameOf(again.window);
      if (!page) return 0;
      ::SendMessage(frame->m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(page->GetSafeHwnd()), 0);
      return 1;
    }
    return ActivateOrClosePage(frame, *item, code);
  }
  if (wParam == ActiveFrameTab) {
    WindowTabEntry active;
    // With no active child the window stays null, and ActivateOrClosePage answers 0.
    if (CMDIChildWnd* child = frame->MDIGetActive()) active.window = child->GetSafeHwnd();
    return ActivateOrClosePage(frame, active, code);
  }
  const int index = static_cast<int>(wParam);
  WindowTabEntry entry;
  if (!tabs.item || !tabs.item(index, &entry)) return 0;
  // With -2 a tab without a page is not opened; it falls through to the last call, which returns 0
  // for the null window.
  if (code != TabCodeSelectOnly && !entry.window) {
    // a tab of a page not open: the page opens by its caption, the tabs
    // held meanwhile, and its frame refreshes once the page stands
    CQVChildFrame* opened = nullptr;
    {
      // The hold ends with this block, before the message box or any change to the tab itself.
      const std::shared_ptr<void> held = tabs.hold ? tabs.hold() : nullptr;
      opened = OpenPageByName(entry.text, true);
    }
    if (!opened) {
      CString text;
      text.Format(" 抱歉！ \"%s\" 页面不存在或已经损坏,请重新建立。", entry.text.GetString());
      ::MessageBoxA(frame->GetSafeHwnd(), text, "提示", MB_OK | MB_ICONINFORMATION);
      if (tabs.forget) tabs.forget(entry.text);
      if (tabs.remove) tabs.remove(index);
      return 0;
    }
    // Links the tab to its new frame, so that the next notice for it activates the page instead of
    // opening it again.
    if (tabs.setWindow) tabs.setWindow(index, opened->GetSafeHwnd());
    return 0;
  }
  return ActivateOrClosePage(frame, entry, code);
}

LRESULT OnWindowTabRButtonUp(CMDIFrameWnd* frame, WPARAM wParam, LPARAM pointer) {
  const auto* value = reinterpret_cast<const int*>(pointer);
  if (!value) return 0;
  // The pointed-to value serves as the notice code. With wParam 2 and value -8 the tab at position
  // 2 is asked to close; equal values are not passed on. The result of the call is dropped, and 1
  // is returned only when both are -7.
  if (*value != static_cast<int>(wParam)) OnWindowTabChanged(frame, wParam, *value);
  return static_cast<int>(wParam) == TabCodeRightButton && *value == TabCodeRightButton ? 1 : 0;
}

std::string DescribeWindowTabs() {
  const WindowTabServices& tabs = Services();
  if (!tabs.ready || !tabs.ready() || !tabs.item) return std::string();
  const int chosen = tabs.selected ? tabs.selected() : -1;
  std::string out;
  WindowTabEntry entry;
  // The tab count is not known here: the loop ends at the first position for which item returns
  // false.
  for (int i = 0; tabs.item(i, &entry); ++i) {
    if (i) out += ", ";
    out += platform::GbkToUtf8(static_cast<const char*>(entry.text));
    if (!entry.window) out += " (closed)";
    if (i == chosen) out += "*";
  }
  return out;
}

}  // namespace qshell
