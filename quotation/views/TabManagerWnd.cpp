/*
 * Keeps a bar of window tabs in the main frame in step with the MDI page frames. The manager
 * subclasses the MDI client window, so it sees page frames being created, activated and destroyed;
 * the bar, a child of the main frame, paints the tabs and reports clicks to that frame. MDI events
 * make quick corrections and start a short timer, after which Synchronize compares the tabs with
 * the frames, unless a Lock is held. There is one manager at a time, and the main frame reaches it
 * through the services installed at the end.
 */
#include "quotation/views/TabManagerWnd.h"

#include <stdint.h>

#include <memory>

#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/PageCommands.h"
#include "quotation/shell/WindowTabs.h"
#include "quotation/views/PageFrame.h"
#include "quotation/views/PageRecords.h"

namespace {
constexpr const char* WindowTabFile = "WindowTab.ini";
constexpr const char* TabGroupSection = "TAB页面分组";
constexpr const char* ApplicationProfile = "Orionel.ini";
constexpr COLORREF ClientBorder = RGB(46, 44, 44);
constexpr COLORREF BarBackground = RGB(46, 44, 44);
constexpr COLORREF BarText = RGB(192, 192, 192);
constexpr COLORREF BarChosenFill = RGB(128, 0, 0);
constexpr COLORREF BarChosenText = RGB(255, 255, 0);
// Tabs repeat every 100 pixels, a cell of 96 and a gap of 4. HitTab and the painting both rely on
// these two values, so clicks land on the tab that is drawn there.
constexpr int BarTabWidth = 96;
constexpr int BarGap = 4;

// Returns a reference so that callers can set the single instance as well as read it.
CTabManagerWnd*& TheInstance() {
  static CTabManagerWnd* instance = nullptr;
  return instance;
}

// The manager's address serves as timer id, which lets WM_TIMER tell its own timer from others on
// the subclassed window.
UINT_PTR TimerIdOf(const CTabManagerWnd* manager) { return reinterpret_cast<UINT_PTR>(manager); }
}  // namespace

// ---- the bar

int CWindowTabBar::FindTab(const CString& text) const {
  // Case is ignored and the first match wins; -1 when there is none.
  for (size_t i = 0; i < tabs.size(); ++i)
    if (tabs[i].text.CompareNoCase(text) == 0) return static_cast<int>(i);
  return -1;
}

int CWindowTabBar::FindWindowTab(HWND window) const {
  // Tabs whose page is not open hold a null window, so a null argument would otherwise match the
  // first of them.
  if (!window) return -1;
  for (size_t i = 0; i < tabs.size(); ++i)
    if (tabs[i].window == window) return static_cast<int>(i);
  return -1;
}

int CWindowTabBar::HitTab(CPoint point) const {
  // Needed because division rounds toward zero: x = -5 would otherwise count as tab 0.
  if (point.x < 0 || point.y < 0) return -1;
  const int index = point.x / (BarTabWidth + BarGap);
  // At x = 195 the remainder is 95 and tab 1 is hit; at x = 196 it is 96, which lies in the gap
  // and hits nothing.
  if (point.x % (BarTabWidth + BarGap) >= BarTabWidth || index >= static_cast<int>(tabs.size())) return -1;
  return index;
}

LRESULT CWindowTabBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Reported as erased because WM_PAINT fills the whole client area itself, which avoids flicker.
  if (message == WM_ERASEBKGND) return 1;
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_RBUTTONUP) {
    // the main frame answers for the tab (it may open, activate or close
    // its page, which may take this bar with it)
    const int index = HitTab(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
    CWnd* frame = GetParent();
    if (index < 0 || !frame) return 0;
    // The handle is read before sending, and no member is used after it, since the bar may no
    // longer exist when the call returns.
    const HWND owner = frame->GetSafeHwnd();
    // The two messages carry the code differently: the right button passes the address of a local,
    // valid because SendMessage returns only after handling, while a press or double click passes
    // the code itself in lParam.
    if (message == WM_RBUTTONUP) {
      int code = RightButtonCode;
      ::SendMessage(owner, RegisteredMessage(MessageId::RightButtonUpTab), static_cast<WPARAM>(index),
                    reinterpret_cast<LPARAM>(&code));
    } else {
      ::SendMessage(owner, RegisteredMessage(MessageId::ChangeActiveTab), static_cast<WPARAM>(index),
                    message == WM_LBUTTONDBLCLK ? CloseCode : PressCode);
    }
    return 0;
  }
  if (message == WM_PAINT) {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, BarBackground);
    // The previous font is kept and selected back before the paint DC is released.
    HGDIOBJ font = ::SelectObject(dc.GetSafeHdc(), ::GetStockObject(DEFAULT_GUI_FONT));
    dc.SetBkMode(TRANSPARENT);
    for (size_t i = 0; i < tabs.size(); ++i) {
      CRect cell(static_cast<int>(i) * (BarTabWidth + BarGap), 2,
                 static_cast<int>(i) * (BarTabWidth + BarGap) + BarTabWidth, client.bottom);
      // A selection of -1 matches no tab, so none is drawn as chosen.
      const bool chosen = static_cast<int>(i) == selected;
      if (chosen) dc.FillSolidRect(&cell, BarChosenFill);
      dc.SetTextColor(chosen ? BarChosenText : BarText);
      dc.DrawText(tabs[i].text, tabs[i].text.GetLength(), &cell,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
    ::SelectObject(dc.GetSafeHdc(), font);
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// ---- the manager

CTabManagerWnd::~CTabManagerWnd() {
  Detach();
  // Cleared only if this object is the instance, so that destroying another manager does not
  // unregister the current one.
  if (TheInstance() == this) TheInstance() = nullptr;
}

CTabManagerWnd* CTabManagerWnd::Instance() { return TheInstance(); }

// The former manager is detached first, which releases its MDI client. The new one is returned
// even when Attach fails, so callers must ask IsAttached.
CTabManagerWnd* CTabManagerWnd::CreateFor(CMDIFrameWnd* frame) {
  DestroyInstance();
  auto* manager = new CTabManagerWnd;
  // Registered before Attach, because Attach lays the frame out and the services called meanwhile
  // look the manager up here.
  TheInstance() = manager;
  manager->Attach(frame);
  return manager;
}

void CTabManagerWnd::DestroyInstance() {
  CTabManagerWnd* old = TheInstance();
  if (!old) return;
  // Detaching lays the frame out while the instance is still registered; its bar is gone by then,
  // so CalcWindowRect takes no room. The destructor's own Detach then finds nothing to do.
  old->Detach();
  delete old;
  TheInstance() = nullptr;
}

// Fails for a manager already attached, for a frame that is not an MDI frame, and when the frame
// or its client window does not exist.
bool CTabManagerWnd::Attach(CWnd* frame, bool withoutLayout) {
  if (!frame || !::IsWindow(frame->GetSafeHwnd()) || m_pMainFrame) return false;
  auto* mdi = dynamic_cast<CMDIFrameWnd*>(frame);
  if (!mdi || !::IsWindow(mdi->m_hWndMDIClient)) return false;
  // From here on the MDI client's messages pass through this class's WindowProc.
  if (!SubclassWindow(mdi->m_hWndMDIClient)) return false;
  m_pMainFrame = mdi;
  m_hMainFrame = mdi->GetSafeHwnd();
  m_pTabBar = new CWindowTabBar;
  if (!m_pTabBar->CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, CRect(0, 0, 0, 0), mdi,
                           static_cast<UINT>(-1))) {
    // The manager stays attached without a bar and still returns true, which is why other methods
    // test m_pTabBar.
    delete m_pTabBar;
    m_pTabBar = nullptr;
  }
  if (!withoutLayout) mdi->RecalcLayout();
  return true;
}

// May be called repeatedly; false means there was nothing attached.
bool CTabManagerWnd::Detach() {
  if (!m_pMainFrame) return false;
  // The timer belongs to the subclassed window, so it is stopped while this object still has the
  // handle.
  if (GetSafeHwnd() && m_bTimerPending) KillTimer(TimerIdOf(this));
  m_bTimerPending = 0;
  if (m_pTabBar) {
    if (::IsWindow(m_pTabBar->GetSafeHwnd())) m_pTabBar->DestroyWindow();
    delete m_pTabBar;
    m_pTabBar = nullptr;
  }
  if (GetSafeHwnd()) UnsubclassWindow();
  // a frame destroyed without its close (which removes the manager first)
  // is gone with its object: only a living one lays itself out again
  CMDIFrameWnd* frame = m_pMainFrame;
  const HWND window = m_hMainFrame;
  // Cleared before the layout below, which may call back into the manager; it then finds neither
  // frame nor bar.
  m_pMainFrame = nullptr;
  m_hMainFrame = nullptr;
  // The frame pointer is only compared until the handle map confirms that the object still belongs
  // to that window.
  if (::IsWindow(window) && CWnd::FromHandlePermanent(window) == frame) frame->RecalcLayout();
  return true;
}

// Without kWindowOwnsTab the tab is appended with no check for duplicates. With it, the window's
// own tab is renamed if there is one; otherwise an existing tab of that name is enough, and only
// failing both is a new tab added.
void CTabManagerWnd::AddTab(const CString& name, HWND window, DWORD flags) {
  if (!m_pMainFrame || !m_pTabBar) return;
  if (flags & kWindowOwnsTab) {
    // the page's own tab takes the page's new name (another instrument shown)
    const int own = window ? m_pTabBar->FindWindowTab(window) : -1;
    // A tab may hold this window without being its own, as a group tab does; such a tab is not
    // renamed here.
    if (own >= 0 && (m_pTabBar->tabs[static_cast<size_t>(own)].flags & kWindowOwnsTab)) {
      m_pTabBar->tabs[static_cast<size_t>(own)].text = name;
      if (m_pTabBar->GetSafeHwnd()) m_pTabBar->Invalidate(FALSE);
      return;
    }
    // a tab of that name serves the page, unless it is another page's own
    for (const WindowTabItem& tab : m_pTabBar->tabs)
      if (tab.text.CompareNoCase(name) == 0 &&
          !((tab.flags & kWindowOwnsTab) && tab.window && window && tab.window != window))
        return;
  }
  m_pTabBar->tabs.push_back(WindowTabItem{name, window, flags});
  if (m_pTabBar->GetSafeHwnd()) m_pTabBar->Invalidate(FALSE);
}

CString CTabManagerWnd::GetWindowTabIniPath() { return GetSystemPath(FolderKind::Setting) + WindowTabFile; }

// Gives an empty name when the profile has no entry, and then neither RecordTabPage nor
// ForgetTabPage writes anything.
CString CTabManagerWnd::CurrentTabGroup() {
  char group[256] = {0};
  ::GetPrivateProfileStringA(TabGroupSection, TabGroupSection, "", group, sizeof group,
                             GetSettingFilePath(ApplicationProfile));
  return group;
}

bool CTabManagerWnd::RecordTabPage(const PageInfo& record) {
  const CString group = CurrentTabGroup();
  if (group.IsEmpty()) return false;
  const CString name = qshell::WindowTabName(record.name, record.openCodes);
  if (name.IsEmpty()) return false;
  // The name is both key and value, so recording the same page again replaces its entry and does
  // not add a second.
  return ::WritePrivateProfileStringA(group, name, name, GetWindowTabIniPath()) != FALSE;
}

bool CTabManagerWnd::ForgetTabPage(const CString& name) {
  const CString group = CurrentTabGroup();
  if (group.IsEmpty()) return false;
  // A null value makes the profile call delete the key. The name must be the one RecordTabPage
  // wrote, as it is the key.
  return ::WritePrivateProfileStringA(group, name, nullptr, GetWindowTabIniPath()) != FALSE;
}

// Puts the bar along the top of the rectangle and shrinks the rectangle to what is left for the
// pages. If the bar wants 20 pixels it gets 24, and a top of 0 becomes 24. Without a bar the
// rectangle stays as it was.
void CTabManagerWnd::CalcWindowRect(LPRECT rect, UINT) {
  if (!m_pTabBar || !m_pTabBar->GetSafeHwnd() || !rect) return;
  const int height = m_pTabBar->WantedHeight() + 4;
  m_pTabBar->MoveWindow(rect->left, rect->top, rect->right - rect->left, height, TRUE);
  rect->top += height;
}

CString CTabManagerWnd::PageNameOf(CWnd* frame) {
  // a technical-analysis page goes by its instrument's code, not by the
  // caption, which names the instrument
  if (auto* page = dynamic_cast<CQVChildFrame*>(frame))
    if (page->GetPageRecord().name == qshell::TechnicalAnalysisPage) return qshell::PageWindowTabName(page);
  // Forms the name as RecordTabPage does, so a frame's name agrees with the recorded one; a frame
  // without a named record falls back to its caption below.
  if (CPageFrameState* state = FindPageFrame(frame))
    if (state->record && !state->record->name.IsEmpty())
      return qshell::WindowTabName(state->record->name, state->record->openCodes);
  CString title;
  frame->GetWindowText(title);
  return title;
}

// Renames, binds, removes and selects tabs but adds none: a frame without a matching tab is passed
// over. While a Lock is held it does nothing at all.
void CTabManagerWnd::Synchronize() {
  if (m_bLocked || !m_pTabBar || !m_pMainFrame || !GetSafeHwnd()) return;
  bool changed = false;
  int active = -1;
  CMDIChildWnd* activeChild = m_pMainFrame->MDIGetActive();
  // the page frames in window order, from the active child's first sibling on
  HWND first = activeChild ? ::GetWindow(activeChild->GetSafeHwnd(), GW_HWNDFIRST) : ::GetWindow(m_hWnd, GW_CHILD);
  for (HWND child = first; child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    CWnd* frame = CWnd::FromHandlePermanent(child);
    // Only children with a permanent frame object count; other windows in the MDI client are
    // skipped.
    if (!frame || !dynamic_cast<CFrameWnd*>(frame)) continue;
    const CString name = PageNameOf(frame);
    // the page's own tab (which follows the page's new name), else a tab of
    // its name
    int index = name.IsEmpty() ? -1 : m_pTabBar->FindWindowTab(child);
    // A tab merely bound to the window does not settle the match; the search by name below
    // decides.
    if (index >= 0 && !(m_pTabBar->tabs[static_cast<size_t>(index)].flags & kWindowOwnsTab)) index = -1;
    // Stops at the first tab of the name that is not another window's own.
    for (size_t i = 0; index < 0 && i < m_pTabBar->tabs.size(); ++i) {
      const WindowTabItem& tab = m_pTabBar->tabs[i];
      const bool othersOwn = (tab.flags & kWindowOwnsTab) && tab.window && tab.window != child;
      if (tab.text.CompareNoCase(name) == 0 && !othersOwn) index = static_cast<int>(i);
    }
    if (index < 0) continue;
    WindowTabItem& tab = m_pTabBar->tabs[static_cast<size_t>(index)];
    // the frame's own show state (the main window may be out of sight)
    if (::GetWindowLong(child, GWL_STYLE) & WS_VISIBLE) {
      if (frame == activeChild) active = index;
      // Unlike the search, this comparison heeds case, so a change of case alone still updates the
      // tab.
      if (tab.text != name) {
        tab.text = name;
        changed = true;
      }
      // A group tab without a window is bound to the frame it matched; one that has a window keeps
      // it.
      if (!tab.window) tab.window = child;
    } else {
      // A frame that is not visible loses its tab, and the erase shifts those after it: with the
      // active tab at 3, erasing tab 1 makes it 2.
      m_pTabBar->tabs.erase(m_pTabBar->tabs.begin() + index);
      if (active > index) --active;
      changed = true;
    }
  }
  if (active >= 0) {
    if (active != m_pTabBar->selected) {
      m_pTabBar->selected = active;
      changed = true;
    }
  } else {
    // No tab belongs to the active child, or there is no child, so nothing stays highlighted.
    m_pTabBar->selected = -1;
    if (m_pTabBar->GetSafeHwnd()) m_pTabBar->Invalidate(FALSE);
  }
  if (changed) {
    m_pMainFrame->RecalcLayout();
    if (m_pTabBar->GetSafeHwnd()) m_pTabBar->Invalidate(FALSE);
  }
}

void CTabManagerWnd::ScheduleSync() {
  // Requests made while the timer runs are merged into it without restarting it, so a burst of MDI
  // events leads to one synchronisation about 100 ms after the first.
  if (!GetSafeHwnd() || m_bTimerPending) return;
  m_bTimerPending = 1;
  SetTimer(TimerIdOf(this), 100, nullptr);
}

LRESULT CTabManagerWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MDIACTIVATE: {
      // Holds Synchronize off while the default handling sends its nested messages. Scheduling
      // under the lock does no harm, since the timer message arrives later.
      Lock lock;
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      if (m_pTabBar) {
        const int index = m_pTabBar->FindWindowTab(reinterpret_cast<HWND>(wParam));
        // The tab is highlighted at once and does not wait for the timer.
        if (index >= 0) m_pTabBar->selected = index;
        if (m_pTabBar->GetSafeHwnd()) m_pTabBar->Invalidate(FALSE);
      }
      ScheduleSync();
      return result;
    }
    case WM_MDICREATE: {
      Lock lock;
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      // The new child has no tab of its own yet, so the former highlight is dropped until the
      // synchronisation finds one.
      if (result && m_pTabBar) m_pTabBar->selected = -1;
      ScheduleSync();
      return result;
    }
    case WM_MDIDESTROY:
      if (m_pTabBar) {
        // Done before the default handling destroys the child, so no tab is left holding a dead
        // window handle.
        const int index = m_pTabBar->FindWindowTab(reinterpret_cast<HWND>(wParam));
        if (index >= 0) {
          WindowTabItem& tab = m_pTabBar->tabs[static_cast<size_t>(index)];
          // a tab of its window goes with it; a tab of the group stays
          if (tab.flags & kWindowOwnsTab) m_pTabBar->tabs.erase(m_pTabBar->tabs.begin() + index);
          else tab.window = nullptr;
          if (m_pTabBar->selected >= static_cast<int>(m_pTabBar->tabs.size())) m_pTabBar->selected = -1;
          if (m_pTabBar->GetSafeHwnd()) m_pTabBar->Invalidate(FALSE);
        }
      }
      ScheduleSync();
      return CWnd::WindowProc(message, wParam, lParam);
    case WM_TIMER:
      if (wParam == TimerIdOf(this)) {
        // SetTimer repeats, so the timer is stopped to run once. The flag is cleared before
        // Synchronize so that events caused by it can schedule another run.
        KillTimer(TimerIdOf(this));
        m_bTimerPending = 0;
        Synchronize();
        return 0;
      }
      break;
    case WM_PAINT: {
      // validated without drawing, through the paint cycle, so that the
      // page frames inside paint after it
      PAINTSTRUCT paint;
      ::BeginPaint(m_hWnd, &paint);
      ::EndPaint(m_hWnd, &paint);
      return 0;
    }
    case WM_NCPAINT: {
      CWindowDC dc(this);
      CRect window;
      GetWindowRect(&window);
      // A window DC counts from the window's own corner, so both rectangles are shifted to it.
      // With the window at (100, 50) and the client area at (102, 52) on the screen, the client
      // rectangle starts at (2, 2).
      window.OffsetRect(-window.left, -window.top);
      CRect client;
      GetClientRect(&client);
      ClientToScreen(&client);
      CRect outer;
      GetWindowRect(&outer);
      client.OffsetRect(-outer.left, -outer.top);
      // Leaves the client area out of the fill, so that only the border is coloured and the pages
      // are not painted over.
      dc.ExcludeClipRect(&client);
      dc.FillSolidRect(&window, ClientBorder);
      return 0;
    }
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

CTabManagerWnd::Lock::Lock() : held_(CTabManagerWnd::Instance()) {
  if (held_) {
    // The former state is remembered so that locks can nest: an inner one restores 1, and only the
    // outermost lets Synchronize run again.
    was_ = held_->m_bLocked;
    held_->m_bLocked = 1;
  }
}

CTabManagerWnd::Lock::~Lock() {
  // The manager may have been destroyed or replaced while the lock was held, so it is touched only
  // if it is still the instance.
  if (held_ && CTabManagerWnd::Instance() == held_) held_->m_bLocked = was_;
}

// ---- what the main frame reaches of the manager

void InstallProgramWindowTabs() {
  // The lambdas capture nothing and look the manager up when called, so the table stays usable
  // when a manager is destroyed and another created.
  qshell::WindowTabServices services;
  services.create = [](CMDIFrameWnd* frame) {
    CTabManagerWnd* manager = CTabManagerWnd::CreateFor(frame);
    return manager && manager->IsAttached();
  };
  services.destroy = [] { CTabManagerWnd::DestroyInstance(); };
  services.ready = [] {
    CTabManagerWnd* manager = CTabManagerWnd::Instance();
    // Stricter than the result of create: a manager can be attached and still have no bar.
    return manager && manager->IsAttached() && manager->TabBar() && manager->TabBar()->GetSafeHwnd();
  };
  // The lock lasts until the last copy of the pointer is released; the void type spares the holder
  // from knowing the manager's class.
  services.hold = [] { return std::shared_ptr<void>(std::make_shared<CTabManagerWnd::Lock>()); };
  services.item = [](int index, qshell::WindowTabEntry* entry) {
    CTabManagerWnd* manager = CTabManagerWnd::Instance();
    CWindowTabBar* bar = manager ? manager->TabBar() : nullptr;
    // On false the entry is left untouched.
    if (!bar || index < 0 || index >= static_cast<int>(bar->tabs.size()) || !entry) return false;
    entry->text = bar->tabs[static_cast<size_t>(index)].text;
    entry->window = bar->tabs[static_cast<size_t>(index)].window;
    return true;
  };
  services.find = [](const CString& text) {
    CTabManagerWnd* manager = CTabManagerWnd::Instance();
    return manager && manager->TabBar() ? manager->TabBar()->FindTab(text) : -1;
  };
  services.setWindow = [](int index, HWND window) {
    CTabManagerWnd* manager = CTabManagerWnd::Instance();
    CWindowTabBar* bar = manager ? manager->TabBar() : nullptr;
    if (!bar || index < 0 || index >= static_cast<int>(bar->tabs.size())) return;
    // A null window marks the tab as having no open page.
    bar->tabs[static_cast<size_t>(index)].window = window;
    if (bar->GetSafeHwnd()) bar->Invalidate(FALSE);
  };
  services.remove = [](int index) {
    CTabManagerWnd* manager = CTabManagerWnd::Instance();
    CWindowTabBar* bar = manager ? manager->TabBar() : nullptr;
    if (!bar || index < 0 || index >= static_cast<int>(bar->tabs.size())) return;
    // Removes only the tab on the bar; the entry in the group's file is the business of forget.
    bar->tabs.erase(bar->tabs.begin() + index);
    // With tab 3 selected, removing tab 1 makes the selection 2, and removing tab 3 itself leaves
    // none.
    if (bar->selected == index) bar->selected = -1;
    else if (bar->selected > index) --bar->selected;
    if (bar->GetSafeHwnd()) bar->Invalidate(FALSE);
  };
  services.forget = [](const CString& name) {
    CTabManagerWnd* manager = CTabManagerWnd::Instance();
    return manager && manager->ForgetTabPage(name);
  };
  services.add = [](const CString& name, HWND window, DWORD flags) {
    CTabManagerWnd* manager = CTabManagerWnd::Instance();
    if (!manager || name.IsEmpty()) return;
    // a frame that has its tab already keeps it; a tab of its own takes
    // the frame's new name
    CWindowTabBar* bar = manager->TabBar();
    // A null window is never found, so a tab without a page always goes on to AddTab.
    if (const int index = bar ? bar->FindWindowTab(window) : -1; index >= 0) {
      WindowTabItem& tab = bar->tabs[static_cast<size_t>(index)];
      if ((tab.flags & kWindowOwnsTab) && tab.text != name) {
        tab.text = name;
        if (bar->GetSafeHwnd()) bar->Invalidate(FALSE);
      }
      return;
    }
    manager->AddTab(name, window, flags);
    // The new tab is not selected by AddTab; the synchronisation does that if its frame is the
    // active one.
    manager->ScheduleSync();
  };
  services.bar = []() -> HWND {
    CTabManagerWnd* manager = CTabManagerWnd::Instance();
    return manager && manager->TabBar() ? manager->TabBar()->GetSafeHwnd() : nullptr;
  };
  services.selected = [] {
    CTabManagerWnd* manager = CTabManagerWnd::Instance();
    return manager && manager->TabBar() ? manager->TabBar()->selected : -1;
  };
  services.layout = [](RECT* pages) {
    // The caller's rectangle is changed in place; without a manager the pages keep all of it.
    if (CTabManagerWnd* manager = CTabManagerWnd::Instance()) manager->CalcWindowRect(pages);
  };
  qshell::InstallWindowTabServices(services);
}
