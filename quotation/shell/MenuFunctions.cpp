/*
 * Walks Win32 menu trees by position, either to refresh each item's command state or to copy the
 * items into another menu, and finds the page view inside a frame window. Both menu walks recurse
 * into sub-menus and rely on GetMenuItemID giving 0 for a separator and -1 for a sub-menu. The
 * view search feeds the chart refresh, which asks the active frame's page for its K-line pane,
 * recalculates it and then redraws it.
 */
#include "quotation/shell/MenuFunctions.h"

#include "quotation/chart/ChartView.h"
#include "quotation/controls/dialogs/SheetBases.h"
#include "quotation/kline/TechAnalysisPane.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/MainFrame.h"

namespace qshell {

const char* const FuturesText = "期货";

namespace {

// The longest item text a copy reads.
constexpr int MenuTextLength = 1024;
constexpr UINT SubMenuId = static_cast<UINT>(-1);

}  // namespace

void UpdateMenuCommandUI(CMenu* menu, CWnd* target, bool all) {
  if (!target || !menu || !menu->GetSafeHmenu()) return;
  const UINT count = menu->GetMenuItemCount();
  // -1 is the failure result of GetMenuItemCount; held unsigned it would be a huge loop bound.
  if (count == 0 || count == static_cast<UINT>(-1)) return;
  for (UINT index = all ? 0 : count - 1; index < count; ++index) {
    UINT id = menu->GetMenuItemID(static_cast<int>(index));
    if (id == 0) continue;  // a separator
    if (id == SubMenuId) {
      // Without `all` the loop starts at count - 1, so a last item that is a sub-menu leaves
      // nothing updated.
      if (!all) continue;
      CMenu* sub = menu->GetSubMenu(static_cast<int>(index));
      if (sub && IsMenu(sub->GetSafeHmenu())) UpdateMenuCommandUI(sub, target, true);
      continue;
    }
    CCmdUI state;
    state.m_nID = id;
    state.m_nIndex = index;
    state.m_nIndexMax = count;
    state.m_pMenu = menu;
    // TRUE disables an item whose command has no handler in the target's routing.
    state.DoUpdate(target, TRUE);
  }
}

namespace {

// The copy below one menu; the sub-menus of an owner-drawn menu are copied
// as owner-drawn too.
void CopyItems(std::vector<CMenu*>& created, CMenu* destination, CMenu* source, bool ownerDrawn, bool keepFutures) {
  // Only text, id and nesting are carried over; check marks and greying are not, so a copy needs
  // its own state update.
  const UINT count = source->GetMenuItemCount();
  for (UINT index = 0; index < count && count != static_cast<UINT>(-1); ++index) {
    const int position = static_cast<int>(index);
    UINT id = source->GetMenuItemID(position);
    char text[MenuTextLength + 1] = {0};
    source->GetMenuString(index, text, MenuTextLength, MF_BYPOSITION);
    // With 5 items of which 2 hold the text, an owner-drawn source yields 3; a plain CMenu source
    // yields all 5.
    const bool dropped = ownerDrawn && !keepFutures && strstr(text, FuturesText) != nullptr;
    UINT state = source->GetMenuState(index, MF_BYPOSITION);
    if (id == SubMenuId) {
      CMenu* sub = source->GetSubMenu(position);
      if (dropped || !sub) continue;
      CMenu* popup = new CMenu;
      popup->CreatePopupMenu();
      // Recorded before the recursion, so a pop-up stands ahead of its own sub-menus. The
      // destination gets only the handle, so the CMenu objects must live as long as it is used.
      created.push_back(popup);
      CopyItems(created, popup, sub, ownerDrawn, keepFutures);
      destination->AppendMenu(MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup->GetSafeHmenu()), text);
    } else if (id == 0 && (state & MF_SEPARATOR)) {
      destination->AppendMenu(MF_SEPARATOR, 0, ownerDrawn ? "" : nullptr);
    } else if (!dropped) {
      destination->AppendMenu(MF_STRING, id, text);
    }
  }
}

}  // namespace

int CopyMenuItems(std::vector<CMenu*>& created, CMenu* destination, CMenu* source, int reset, bool keepFutures) {
  if (!destination || !source || !destination->GetSafeHmenu() || !source->GetSafeHmenu()) return 0;
  // With another value the new pop-ups are added behind those already recorded.
  if (reset == -1) created.clear();
  CopyItems(created, destination, source, dynamic_cast<CQelMenu*>(source) != nullptr, keepFutures);
  return 1;
}

namespace {
// The first page view at or below `window`, depth first.
CQVView* FirstPageView(CWnd* window) {
  if (!window || !::IsWindow(window->GetSafeHwnd())) return nullptr;
  if (auto* view = dynamic_cast<CQVView*>(window)) return view;
  // FromHandlePermanent gives null for a window without a lasting CWnd, which ends that branch,
  // its children included.
  for (HWND child = ::GetWindow(window->GetSafeHwnd(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    if (CQVView* view = FirstPageView(CWnd::FromHandlePermanent(child))) return view;
  return nullptr;
}
// The K-line pane's page type.
constexpr int KLinePageType = 4;
}  // namespace

CQVView* FindFramePageView(CWnd* frame) {
  if (!frame || !::IsWindow(frame->GetSafeHwnd())) return nullptr;
  // The qualified call picks the page view recorded by the CQVBaseMainFrame part, not the frame
  // window's own active view. It counts only while its window exists.
  if (auto* page = dynamic_cast<CQVChildFrame*>(frame))
    if (CQVView* recorded = page->CQVBaseMainFrame::GetActiveView())
      if (::IsWindow(recorded->GetSafeHwnd())) return recorded;
  if (auto* child = dynamic_cast<CFrameWnd*>(frame))
    if (CQVView* view = FirstPageView(child->GetActiveView())) return view;
  return FirstPageView(frame);
}

void RefreshActiveChartPane() {
  CQVView* page = FindFramePageView(GetActiveChildFrame());
  auto* pane = page ? dynamic_cast<CCutTechAnalysis*>(page->GetKLinePane(KLinePageType)) : nullptr;
  // A non-null pane implies a non-null page, so the page needs no test of its own below.
  if (!pane) return;
  pane->RecalcAtPosition(nullptr, -1);
  page->RedrawObject(pane);
}

}  // namespace qshell
