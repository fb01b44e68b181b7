#pragma once
// CTabManagerWnd, the window tabs above the main frame's page area: it
// takes over the frame's MDI client window (subclassing), keeps a bar of
// tabs named after the pages above it (a tab may stand for a page that is
// not open: it keeps no window then), follows the activation, creation and
// closing of page frames and brings its tabs in line with the open page
// frames on a timer after each. The pages opened in the current tab group
// (profile value "TAB页面分组") are recorded in "WindowTab.ini" of the
// settings folder, whose sections are the groups and whose keys and values
// are the page names. Main thread only.
#include <afxwin.h>

#include <vector>

class PageInfo;

// One window tab: the page name, its frame's window (none for a page not
// open) and its flags (0x1: the tab belongs to its window, at most one per
// name, removed when the window closes).
struct WindowTabItem {
  CString text;
  HWND window = nullptr;
  DWORD flags = 0;
};
constexpr DWORD kWindowOwnsTab = 0x1;

class CTabManagerWnd;

// The bar of window tabs, which the manager lays out above the page area;
// it paints its tabs, the chosen one marked.
class CWindowTabBar : public CWnd {
 public:
  std::vector<WindowTabItem> tabs;
  int selected = -1;
  // The bar's height for its font.
  int WantedHeight() const { return 20; }
  int FindTab(const CString& text) const;
  int FindWindowTab(HWND window) const;
  // The tab under a point of the bar, -1 for none.
  int HitTab(CPoint point) const;
  // The codes the bar tells the main frame with "BCGM_ONCHANGE_ACTIVE_TAB"
  // (wParam the tab's place): a press opens or activates the tab's page, a
  // double click closes it; a release of the right button is told with
  // "BCGM_ONRBUP_ACTIVE_TAB" and a pointer to -7.
  static constexpr int PressCode = 0, CloseCode = -8, RightButtonCode = -7;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// Gives the main frame the window-tab manager of the program (made,
// removed, held and read through qshell::WindowTabServices); at start.
void InstallProgramWindowTabs();

class CTabManagerWnd : public CWnd {
 public:
  CTabManagerWnd() = default;
  ~CTabManagerWnd() override;

  // The one instance of the program (null when none); a new one replaces
  // the old, which is detached and deleted first.
  static CTabManagerWnd* Instance();
  static CTabManagerWnd* CreateFor(CMDIFrameWnd* frame);
  static void DestroyInstance();

  // Takes over the frame's MDI client and makes the tab bar; false when
  // the frame is no window or no MDI frame, when already attached or when
  // the client cannot be taken. The frame lays itself out again unless
  // `withoutLayout`.
  bool Attach(CWnd* frame, bool withoutLayout = false);
  // Gives the client back and deletes the bar; false when not attached.
  bool Detach();
  bool IsAttached() const { return m_pMainFrame != nullptr; }

  // Appends a tab for a page (flag 0x1: not when a tab of that name is
  // there). Nothing unless attached with a bar.
  void AddTab(const CString& name, HWND window, DWORD flags);
  // The page opened in the current tab group: recorded (false without a
  // group); a page name removed from the group.
  bool RecordTabPage(const PageInfo& record);
  bool ForgetTabPage(const CString& name);
  static CString GetWindowTabIniPath();
  // The current tab group (the value "TAB页面分组" of section "TAB页面分组"
  // of the application profile); empty for none.
  static CString CurrentTabGroup();

  // The room of the bar taken off the top of the page area's rectangle,
  // the bar moved there (the frame's layout calls it).
  void CalcWindowRect(LPRECT rect, UINT adjust = 0);
  // Brings the tabs in line with the open page frames (nothing while
  // locked, without a bar or a frame).
  void Synchronize();
  // Asks for a synchronisation on the manager's timer.
  void ScheduleSync();
  CWindowTabBar* TabBar() const { return m_pTabBar; }

  // Holds the manager's synchronisation while it lives.
  class Lock {
   public:
    Lock();
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    CTabManagerWnd* held_;
    int was_ = 0;
  };
  bool IsLocked() const { return m_bLocked != 0; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // The page name of a page frame: its page record's, else its title.
  static CString PageNameOf(CWnd* frame);
  CWindowTabBar* m_pTabBar = nullptr;
  CMDIFrameWnd* m_pMainFrame = nullptr;
  // the frame's window, by which a detach tells whether the frame still lives
  HWND m_hMainFrame = nullptr;
  int m_bTimerPending = 0;
  int m_bLocked = 0;
};
