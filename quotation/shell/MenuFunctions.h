#pragma once
// Menu helpers other windows of the program use: the command-state update
// over a whole menu tree, and the copy of a menu tree into another menu
// (the insert-content menu is handed out this way); the page view of a page
// frame, and the recalculation of the active page's K-line pane after its
// cost-distribution settings changed. Main thread only.
#include <afxwin.h>

#include <vector>

class CQVView;

namespace qshell {

// Runs the command-state update of the menu's items against `target`,
// disabling items nobody handles. With `all` every item that has an id is
// updated and sub-menus are updated in the same way; without it only the
// last item is. Nothing happens without a target or a menu.
void UpdateMenuCommandUI(CMenu* menu, CWnd* target, bool all);

// The text that marks the futures items a copy can leave out.
extern const char* const FuturesText;  // "期货"

// Copies the items of `source` (and of its sub-menus, each into a new
// pop-up recorded in `created`) to the end of `destination`. With `reset`
// -1 `created` is emptied first (its menus are not deleted). From an
// owner-drawn source (`CQelMenu`) the commands and sub-menus whose text
// holds "期货" are left out unless `keepFutures`. The caller deletes the
// menus of `created`. 0 when either menu is missing, else 1.
int CopyMenuItems(std::vector<CMenu*>& created, CMenu* destination, CMenu* source, int reset, bool keepFutures);

// The page view of a page frame: the active view its frame part records,
// else its active view when that is a page view, else the first page view
// inside that view or the frame; null without one.
CQVView* FindFramePageView(CWnd* frame);

// The active page frame's page view recalculates its K-line pane (the pane
// of page type 4) at the current position and redraws it; nothing without
// an active page frame, a page view or such a pane.
void RefreshActiveChartPane();

}  // namespace qshell
