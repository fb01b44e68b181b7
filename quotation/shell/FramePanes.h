#pragma once
// What the page views (a higher folder) tell a page frame of its pages: the
// frame's active page view, the pane pages of a page (the leaf pages of the
// frame's split tree), a page's pane command, and the frame's current pane,
// which a click or the activation makes current. The page views keep that
// state; the frame only asks. Without the services a frame knows only its
// own views. Main thread only.
#include <afxwin.h>
#include <stdint.h>

#include <functional>
#include <vector>

class CQVChildFrame;
class CQVView;
class StockUserInfo;

namespace qshell {

struct FramePaneServices {
  // The frame's active page view (its current page while it lives, else
  // the page its active view holds); null for none.
  std::function<CQVView*(CQVChildFrame* frame)> activePage;
  // Whether a view is a page view (one with panes and a pane list).
  std::function<bool(CQVView* view)> isPageView;
  // The pane pages of a page's pane list that are windows, in order.
  std::function<std::vector<CQVView*>(CQVView* page)> panePages;
  // A page's pane command (id, argument); id 0 redraws the page.
  std::function<LRESULT(CQVView* page, WPARAM id, LPARAM argument)> paneCommand;
  // The frame's current pane page while it lives; null for none.
  std::function<CWnd*(CQVChildFrame* frame)> currentPane;
  // The page the window is (or lies in) becomes the frame's current page,
  // activated and focused; nothing for a window outside the frame.
  std::function<void(CQVChildFrame* frame, CWnd* window)> setActivePane;
  // The current page is forgotten and made current again (the frame's
  // active page when it has none).
  std::function<void(CQVChildFrame* frame)> activateCurrentPane;
  // A page's action by name ("GoBack", "Export", "ActivatePage" with its
  // flag, "RedrawCurrentPane", "Refresh" with a page command,
  // "SplitHorizontal" and "SplitVertical" with 1 for the new unit first
  // (left, upper) and 0 for it second, or 29998 to give the unit's halves
  // the whole space and back, "DeletePane", "UnitCommand" with a command
  // of the unit menu for an analysis unit, ...); false when the page has no
  // such action or did not take it.
  std::function<bool(CQVView* page, const char* name, int value)> pageAction;
  // Whether a window is a split view (an analysis unit of a split page).
  std::function<bool(CWnd* window)> isSplitView;
  // A page's box flag.
  std::function<int(CQVView* page)> boxFlag;
  // A keyboard-wizard choice handed to a page (with code 4096, 4097 to a
  // report page) with the chosen instrument: the page's answer (1 taken,
  // 4096 of another market, 0 not taken), -1 for a page that answers no
  // choices itself (the frame gives it the wizard's Enter).
  std::function<int(CQVView* page, const StockUserInfo* record)> forwardChoice;
};
void InstallFramePanes(FramePaneServices services);
const FramePaneServices& InstalledFramePanes();

// A page's box flag, as the page views keep it; 1 without a page or
// without the page views.
int IsPaneBoxEnabled(CQVView* page);

// The room a floating window (the page box) may be moved in: the main
// window's rectangle less its sizing frame at both sides, less the first
// docked bar on its side (dock flags 0x1000 left, 0x4000 right, 0x8000
// bottom, else top) and the second on its side (0x1000, 0x4000, 0x8000,
// 0x2000 top; only where the first does not sit), and with the status bar
// shown the bottom less its height and 1.5 sizing-frame heights.
struct DockedBarPlace {
  CRect rect;
  DWORD dockFlags = 0;
};
CRect FloatingWorkArea(const CRect& mainWindow, int frameWidth, int frameHeight, const DockedBarPlace* first,
                       const DockedBarPlace* second, const CRect* statusBar);
// The same for the program's main frame: its tool column (4098) first, its
// page tab bar (4102) second and its status bar (4099); false without a
// main window.
BOOL GetFloatingWorkArea(CRect& rect);

// 1 when the alarm list window is there and answers Compile Data 5 with 1.
int IsAlarmOn(CWnd* alarmList);
// The program's top-level main window takes the focus, then the window.
void FocusWithMainWindow(CWnd* window);

// Whether a page view shows in its frame: it and every child window
// between it and its frame (or its top-level window) are visible; the
// frame's own state does not count, so a frame behind the active one
// refreshes its pages too. A page of a tab not chosen, or of a unit
// another unit's zoom hides, does not show. False for null.
bool IsShownInFrame(const CWnd* page);

// The pane command that refreshes a page's panes.
constexpr WPARAM RefreshPanesCommand = 28704;
// The page id of the split pages (the multi-pane page).
constexpr int SplitPageId = 26043;
// The page command a split page's current pane refreshes itself with for
// its instrument, and the send flag of a frame's refreshed requests
// (grouped by market).
constexpr int RefreshPageCommand = 41;
constexpr uint32_t RefreshSendFlags = 1;

}  // namespace qshell
