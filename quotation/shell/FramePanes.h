#pragma once
// What the page views (a higher folder) tell a page frame of its pages: the
// frame's active page view, the pane pages of a page (the leaf pages of the
// frame's split tree), a page's pane command, and the frame's current pane,
// which a click or the activation makes current. The page views keep that
// state; the frame only asks. Without the services a frame knows only its
// own views. Main thread only.
#include <afxwin.h>

#include <functional>
#include <vector>

class CQVChildFrame;
class CQVView;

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
  // flag, "RedrawCurrentPane", ...); false when the page has no such action.
  std::function<bool(CQVView* page, const char* name, int value)> pageAction;
  // Whether a window is a split view (an analysis unit of a split page).
  std::function<bool(CWnd* window)> isSplitView;
};
void InstallFramePanes(FramePaneServices services);
const FramePaneServices& InstalledFramePanes();

// 1 when the alarm list window is there and answers Compile Data 5 with 1.
int IsAlarmOn(CWnd* alarmList);
// The program's top-level main window takes the focus, then the window.
void FocusWithMainWindow(CWnd* window);

// The pane command that refreshes a page's panes.
constexpr WPARAM RefreshPanesCommand = 28704;
// The page id of the split pages (the multi-pane page).
constexpr int SplitPageId = 26043;

}  // namespace qshell
