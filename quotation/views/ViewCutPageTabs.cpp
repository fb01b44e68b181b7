// The tab strip of a page: tabs from a menu, what a tab does when it
// becomes active, and the formula library's drag notifications.
#include <algorithm>

#include "formulary/engine/FormulaMaps.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/config/Favorites.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/views/PageFrame.h"
#include "quotation/views/PageToolStrip.h"
#include "quotation/views/ViewCutPage.h"

using namespace tabstrip;

namespace {
// Passed to GetMenuString as its count, which includes the terminator: a text is cut at 127 bytes.
constexpr int MenuTextLength = 128;
}  // namespace

// Makes the strip's state on the first call and hands back the same object afterwards, so tabs
// already added survive. The page keeps ownership; callers must not delete the pointer.
PageTabStrip* CViewCutPage::EnsureTabStrip() {
  if (!tabStrip_) tabStrip_ = std::make_unique<PageTabStrip>();
  return tabStrip_.get();
}

// ShowFlag is the one bit read from `flags`. Passing 0 yields a strip that exists but is hidden,
// which is how the fill methods below get something to add tabs to.
PageTabStrip* CViewCutPage::ShowTabStrip(uint32_t flags) {
  PageTabStrip* strip = EnsureTabStrip();
  const bool show = (flags & ShowFlag) != 0;
  if (show) m_dwViewStyle |= VisibleStyle;
  else m_dwViewStyle &= ~VisibleStyle;
  strip->shown = strip->enabled = show;
  if (strip->hasSecondRow) strip->secondRowShown = show;
  // Must follow the assignments above, since PlaceTabStrip reads `shown` to choose between showing
  // and hiding.
  PlaceTabStrip();
  Invalidate(FALSE);
  return strip;
}

// Brings the strip's window in line with its state. The window is made the first time the strip is
// to be shown and is kept, hidden and disabled, when it is not. Before the page has a window
// nothing happens; the state stays, and a later call applies it.
void CViewCutPage::PlaceTabStrip() {
  if (!GetSafeHwnd()) return;
  PageTabStrip* strip = GetTabStrip();
  const bool show = strip && strip->shown;
  if (show && !stripWindow_) {
    auto made = std::make_unique<CPageToolStrip>(this);
    // Kept only if creation succeeded; otherwise stripWindow_ stays empty and the next call tries
    // again.
    if (made->CreateOn(this)) stripWindow_ = std::move(made);
  }
  if (!stripWindow_ || !stripWindow_->GetSafeHwnd()) return;
  // A plain pointer to the same window; stripWindow_ remains the owner.
  m_pToolBar = stripWindow_.get();
  CRect client;
  GetClientRect(&client);
  const int height = stripWindow_->WantedHeight();
  // The strip sits on the bottom edge. If the page is lower than the strip, its top stays at 0: a
  // client height of 20 and a strip height of 30 give 0, not -10.
  stripWindow_->MoveWindow(0, std::max<LONG>(0, client.bottom - height), client.Width(), height, FALSE);
  if (show) {
    m_dwViewStyle |= VisibleStyle;
    RelayoutToolBar();
    stripWindow_->Invalidate(FALSE);
  } else {
    m_dwViewStyle &= ~VisibleStyle;
    stripWindow_->ShowWindow(SW_HIDE);
    stripWindow_->EnableWindow(FALSE);
  }
  // Runs after showing and after hiding alike, because the room left for the panes changes in both
  // cases.
  LayoutPanes(CRect(0, 0, 0, 0));
}

// Appends one tab and returns 1, or 0 when there is no strip. A selected tab gets the index it was
// just stored at, so the third tab gives 2. Selecting here does not run OnTabChanged.
int CViewCutPage::AddTabItem(const CString& text, intptr_t data, int kind, bool select, uint32_t flags) {
  PageTabStrip* strip = GetTabStrip();
  if (!strip) return 0;
  strip->tabs.push_back(StripTab{flags, text, kind, data});
  if (select) strip->selected = static_cast<int>(strip->tabs.size()) - 1;
  if (stripWindow_ && stripWindow_->GetSafeHwnd()) stripWindow_->Invalidate(FALSE);
  return 1;
}

// Appends a tab per menu item to those already there. Returns -1 for a handle that is no menu, 0
// when no item has a text and 1 otherwise, even if the one item with a text was the online
// information and got no tab.
int CViewCutPage::FillTabsFromMenu(HMENU menu) {
  if (!menu || !::IsMenu(menu)) return -1;
  if (!GetTabStrip()) ShowTabStrip(0);
  const int count = ::GetMenuItemCount(menu);
  bool any = false;
  for (int position = 0; position < count; ++position) {
    char text[MenuTextLength + 1] = {0};
    ::GetMenuString(menu, position, text, MenuTextLength, MF_BYPOSITION);
    // Items without text, such as separators, get no tab.
    if (!text[0]) continue;
    any = true;
    const UINT id = ::GetMenuItemID(menu, position);
    uint32_t flags = NewTabFlags;
    // OnTabChanged tests this flag: a command tab that has it opens a menu by its id, one without
    // it sends the id as a command.
    if (strchr(text, '^')) flags |= MenuTabFlag;
    if (id == OnlineInfoItem) {
      if (HasOnlineInformation()) AddTabItem(text, id, CommandTab, false, 0);
      continue;
    }
    // The low 16 bits are read as a signed number, so an id of 65535 becomes kind -1. This lets
    // special kinds be stored as menu ids; the remaining ids become plain commands.
    const int kind = static_cast<int16_t>(id);
    if (kind == FormulaTab)
      AddTabItem(text, reinterpret_cast<intptr_t>(GetPublicData()->GetExpression(text, 1)), FormulaTab, false, flags);
    else if (kind == GroupsShowRow || kind == GroupsHideRow) AddTabItem(text, 0, kind, false, flags);
    else AddTabItem(text, id, CommandTab, false, flags);
  }
  return any ? 1 : 0;
}

// Replaces the tabs with the named indicators of the settings. The result tells whether the list
// has entries, not whether tabs were added, since entries with an empty name are skipped.
int CViewCutPage::FillFormulaTabs() {
  if (!GetTabStrip()) ShowTabStrip(0);
  PageTabStrip* strip = GetTabStrip();
  strip->tabs.clear();
  // The old index would point into the tabs just removed.
  strip->selected = -1;
  CPublicData* settings = GetPublicData();
  const CMapVariabile* list = settings->GetSettingVariableMap();
  const int count = list ? list->GetOrderCount() : 0;
  for (int index = 0; index < count; ++index) {
    const CString name = settings->GetCommonIndicatorName(index);
    // The data is a marker instead of a formula pointer; OnTabChanged compares against it before
    // it casts the data.
    if (!name.IsEmpty()) AddTabItem(name, cutpage::FormulaListTab, FormulaTab, false, NewTabFlags);
  }
  if (stripWindow_ && stripWindow_->GetSafeHwnd()) stripWindow_->Invalidate(FALSE);
  return count > 0 ? 1 : 0;
}

// Carries out what the chosen tab stands for. An index outside the tabs, one of the four codes
// below or a missing page frame ends the call with nothing done.
LRESULT CViewCutPage::OnTabChanged(int index, int code) {
  PageTabStrip* strip = GetTabStrip();
  if (!strip || index == -1) return 0;
  if (code == -6 || code == -5 || code == -3 || code == -2) return 0;
  if (index < 0 || index >= static_cast<int>(strip->tabs.size())) return 0;
  CWnd* frame = GetActivePageFrame();
  if (!frame) return 0;
  // A copy, because the messages sent below run other handlers at once, and a change to `tabs`
  // there would leave a reference dangling.
  const StripTab tab = strip->tabs[index];
  // Told before the messages go out: OnCompileDragData passes groups to a pane only while this
  // page is the frame's current one.
  if (CPageFrameState* state = GetFrameState()) state->SetCurrentCutPage(this, true);
  switch (tab.kind) {
    case FormulaTab: {
      // the formula of the tab's text (tabs of the formula list carry no formula)
      CompileDataRecord record;
      record.data = GetPublicData()->GetExpression(tab.text, 1);
      // The stored pointer is the fallback when the text finds no formula. The marker must not be
      // cast; such a tab sends a record with null data.
      if (!record.data && tab.data != cutpage::FormulaListTab) record.data = reinterpret_cast<const void*>(tab.data);
      // SendMessage returns after the receiver is done, so the local record outlives its use; a
      // receiver must not keep its address.
      frame->SendMessage(RegisteredMessage(MessageId::CompileDragData), IndicatorCode,
                         reinterpret_cast<LPARAM>(&record));
      break;
    }
    case CommandTab:
      if (tab.flags & MenuTabFlag) ShowTabMenu(static_cast<UINT>(tab.data));
      else frame->SendMessage(WM_COMMAND, static_cast<WPARAM>(tab.data), 0);
      break;
    case GroupsShowRow:
    case GroupsHideRow: {
      strip->secondRowShown = tab.kind == GroupsShowRow;
      std::vector<FormulaGroup> groups;
      ReadFormulaGroups(tab.text, groups);
      // The last group read from the tab's text becomes the selected entry of the second row. If
      // that name occurs twice there, the later position wins.
      if (!groups.empty() && strip->hasSecondRow) {
        const CString& last = groups.back().name;
        for (size_t at = 0; at < strip->secondRow.size(); ++at)
          if (strip->secondRow[at] == last) strip->secondSelected = static_cast<int>(at);
      }
      // the second row came or went: the strip takes its new height
      if (strip->shown) PlaceTabStrip();
      // Goes to this page, not to the frame, and reaches the panes through OnCompileDragData. It
      // is sent even when no group was read.
      SendMessage(RegisteredMessage(MessageId::CompileDragData), GroupsCode, reinterpret_cast<LPARAM>(&groups));
      break;
    }
    default:
      break;
  }
  return 0;
}

// Takes `record` in three shapes: a vector of groups, a CompileDataRecord or a bare data pointer.
// Zero just repaints the page.
LRESULT CViewCutPage::OnCompileDragData(WPARAM code, LPARAM record) {
  if (code == IgnoredCode) return 0;
  if (!record) {
    Invalidate(FALSE);
    return 0;
  }
  CPageFrameState* frame = GetFrameState();
  // a container the frame's page view is hands the drag to the frame's
  // current page, which shows the panes
  if (frame && !activePane && frame->currentPage && frame->currentPage != this &&
      ::IsWindow(frame->currentPage->GetSafeHwnd()))
    return frame->currentPage->SendMessage(RegisteredMessage(MessageId::CompileDragData), code, record);
  // A page without a frame state counts as active.
  const bool active = !frame || frame->currentPage == this;
  if (!active || !activePane) return 0;
  // Has to be sorted out before the kind is read below, since a vector of groups does not begin
  // with one.
  if (code == GroupsCode) {
    PassToPane(activePane, PaneGroupsCode, record);
    return 0;
  }
  // The first four bytes tell a full record from bare data. Bare data is wrapped in a record that
  // lives only until PassToPane returns.
  if (*reinterpret_cast<const int32_t*>(record) == CompileDataKind) return PassToPane(activePane, code, record);
  CompileDataRecord wrapped;
  wrapped.data = reinterpret_cast<const void*>(record);
  return PassToPane(activePane, code, reinterpret_cast<LPARAM>(&wrapped));
}

// Gives the menu id for the kind of the page's request, for example 30863 for kind 105, and -1 for
// a kind without a menu.
int CViewCutPage::GetMenuIdByKind() const {
  switch (displayRequest.kind) {
    case 36:
    case 105:
      return 30863;
    case 96:
    case 113:
    case 115:
      return 30864;
    case 130:
    case 131:
    case 132:
    case 134:
    case 135:
    case 136:
    case 137:
    case 144:
    case 153:
    case 272:
      return 30862;
    default:
      return -1;
  }
}

// ---- the indicator-chart sets

namespace {
// Both ends belong to the range, which leaves room for 20 sets.
constexpr UINT FirstChartSetCommand = 28858, LastChartSetCommand = 28877;
constexpr int ItemsPerColumn = 15;
}  // namespace

int CViewCutPage::FillIndicatorChartMenu(CMenu* menu) {
  if (!menu || !menu->GetSafeHmenu()) return 0;
  CStringArray names;
  GetFavoriteNames(names);
  bool hasDefault = false;
  for (INT_PTR i = 0; i < names.GetSize(); ++i)
    if (names[i].CompareNoCase("缺省") == 0) hasDefault = true;
  // The default set is added if missing and the names are read again, so that it appears in the
  // list the menu is built from.
  if (!hasDefault) {
    // written once: a profile that cannot be written still lists the rest
    WriteFavoriteEntry("缺省", "VOL;MACD");
    names.RemoveAll();
    GetFavoriteNames(names);
  }
  if (names.GetSize() == 0) return 0;
  // Added after the check for names, so an empty list leaves the menu unchanged.
  menu->AppendMenu(MF_SEPARATOR);
  int added = 0;
  for (INT_PTR i = 0; i < names.GetSize(); ++i) {
    if (names[i].IsEmpty()) continue;
    // Counts the items added, not the array positions, so blank names leave no gap in the ids. A
    // twenty-first name would get 28878 and ends the loop.
    const UINT id = FirstChartSetCommand + static_cast<UINT>(added);
    if (id > LastChartSetCommand) break;  // the commands of the range
    // The break falls where `added` is 14, on the fifteenth name. In a menu that was empty the
    // first column thus holds the separator and 14 names.
    const UINT column = (added + 1) % ItemsPerColumn == 0 ? MF_MENUBREAK : 0;
    menu->AppendMenu(MF_STRING | column, id, names[i]);
    ++added;
  }
  return added;
}
