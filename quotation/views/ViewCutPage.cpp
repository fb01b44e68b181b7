#include "quotation/views/ViewCutPage.h"

#include "quotation/views/PageToolStrip.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>

#include "quotation/chart/ChartHelpers.h"
#include "quotation/chart/ChartItems.h"
#include "quotation/chart/BaseMainFrame.h"
#include "quotation/controls/palette/CutPageBox.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/datalink/CommManager.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/kline/StarField.h"
#include "quotation/kline/TechAnalysisPane.h"
#include "quotation/shell/ChildFrameSplit.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/trend/IndexPanes.h"
#include "quotation/trend/StockTrendPane.h"
#include "quotation/trend/TrendFormula.h"
#include "quotation/views/PageFrame.h"

using namespace cutpage;

namespace {

// Display kinds of the index displays and the others ChangeStock tells
// apart.
bool IsIndexDisplay(int32_t kind) { return (kind >= 16 && kind <= 34) || kind == 40; }
bool KeepsItsKind(int32_t kind) { return kind == 105 || kind == 36 || kind == 117; }
bool IsSpecialDisplay(int32_t kind) { return (kind >= 160 && kind <= 163) || kind < 0; }
constexpr int32_t TrendKind = 96;
constexpr UINT MillisecondsPerSecond = 1000;
int32_t g_latestTrendValue = 0;

}  // namespace

int32_t GetLatestTrendValue() { return g_latestTrendValue; }

CViewCutPage::CViewCutPage() : m_pOwnerPage(this) {}

CViewCutPage::~CViewCutPage() {
  DestroyTableWnds();
  m_pSplitter.reset();
  if (GetSafeHwnd()) KillTimer(RefreshTimer);
  if (m_pToolBar == stripWindow_.get()) m_pToolBar = nullptr;
  stripWindow_.reset();
}

int CViewCutPage::RightPanelKind(const StockUserInfo* stock) const {
  // a page opened from no page file keeps no kind of its own: the panel of
  // an index takes the kind of the index's display (its index panes; an
  // index has no right-bottom pane of kind 0), every other instrument's
  // the right-bottom pane it always gets
  if (pageKind || !stock || !IsStockIndexCode(static_cast<uint16_t>(stock->codeInfo.type))) return pageKind;
  return GetPageTypeOf(&displayRequest);
}

bool CViewCutPage::IsTrendKind() const {
  return (pageKind >= 3 && pageKind <= 7) || pageKind == 9 || pageKind == 15 || pageKind == 17;
}

// ---- answers

LRESULT CViewCutPage::OnCommData(WPARAM wParam, LPARAM lParam) {
  const void* answer = reinterpret_cast<const void*>(lParam);
  try {
    OnAnswerData(answer);
    // the array set on the page, else its frame's
    const std::vector<CViewCutPage*>* array = pageArray_;
    if (!array)
      if (CPageFrameState* frame = GetFrameState()) array = &frame->pages;
    if (array) {
      const std::vector<CViewCutPage*> pages = *array;  // a page may change the array
      for (CViewCutPage* page : pages)
        if (page && page != this && ::IsWindow(page->GetSafeHwnd())) page->OnAnswerData(answer);
    }
    if (m_pLinkPage) m_pLinkPage->OnAnswerData(answer);
  } catch (CException* error) {
    error->Delete();
  }
  return NotTaken;
}

bool CViewCutPage::IsInformationAnswer(const void* answer) {
  const auto* note = static_cast<const quotepackets::CommNotifyData*>(answer);
  if (!note) return false;
  const commlink::CommConnection* connection = commlink::GetManager().FindConnection(InformationClass);
  return connection && connection->session && note->session == connection->session;
}

LRESULT CViewCutPage::OnAnswerData(const void* answer) {
  if (IsInformationAnswer(answer)) {
    // the information connection notifies; only its data notices count
    if (static_cast<const quotepackets::CommNotifyData*>(answer)->kind != InformationDataKind) return 0;
    const std::vector<CQVBase*> listed = objects;
    for (CQVBase* object : listed)
      if (HasObject(object)) object->OnNotifyData(answer, this);
    if (m_pLinkPage && m_pLinkPage->GetRolePane()) m_pLinkPage->GetRolePane()->OnNotifyData(answer, m_pLinkPage);
    return 0;
  }
  if (IsReportPage() && m_pTableWnd) return m_pTableWnd->TakeNotification(answer);
  if (!activePane) return NotTaken;
  const std::vector<CQVBase*> listed = objects;
  for (CQVBase* object : listed) {
    if (!HasObject(object) || !object->IsVisible()) continue;
    object->OnAnswerData(answer, this);
    // the detail panels read the newest minute of the trend shown last
    if (auto* trend = dynamic_cast<CCutStockTrend*>(object); trend && HasObject(object))
      g_latestTrendValue = trend->m_pPoints.empty() ? 0 : trend->m_pPoints.back().lPrice;
  }
  if (m_pLinkPage && m_pLinkPage->GetRolePane()) m_pLinkPage->GetRolePane()->OnAnswerData(answer, m_pLinkPage);
  return NotTaken;
}

// ---- another instrument

int CViewCutPage::NotifyStarField(const StockUserInfo* stock) {
  auto* field = dynamic_cast<CCutStarField*>(activePane);
  if (!field || !stock || displayRequest.kind != StarFieldKind) return 0;
  CutDropRecord notification;
  notification.kind = DropKind::Instrument;
  notification.sender = this;
  notification.payload = const_cast<StockUserInfo*>(stock);
  return field->OnStockNotify(&notification);
}

int CViewCutPage::ChangeStock(const StockUserInfo* stock, uint32_t flags, const std::vector<StockUserInfo*>* list) {
  if (IsReportPage() || !stock) return 0;
  // the star field keeps its category: a stock it shows has its star
  // selected (another one goes on as below)
  if (NotifyStarField(stock)) return 1;
  const bool fit = (flags >> 16) == FitSwitch;
  const CodeInfo& code = stock->codeInfo;
  const bool index = IsIndexCode(code.type);
  DisplayRequest& request = displayRequest;
  const int32_t kind = request.kind;
  bool taken = true;
  auto toIndexDisplay = [&] {
    request.kind = GetIndexId(&code);
    request.flags = TrendFlags;
  };
  auto toTrend = [&] {
    request.kind = TrendKind;
    request.flags = TrendFlags;
  };
  if (KeepsItsKind(kind)) {
  } else if (kind == TrendKind) {
    if (fit) taken = !index;
    else if (index) toIndexDisplay();
  } else if (IsIndexDisplay(kind)) {
    if (index) toIndexDisplay();
    else if (fit) taken = false;
    else toTrend();
  } else if (IsSpecialDisplay(kind)) {
    taken = (flags >> 16) == 0;
  } else if (kind > 0) {
    toTrend();
  } else {  // kind 0
    request.kind = index ? GetIndexId(&code) : TrendKind;
    request.flags = TrendFlags;
  }
  if (taken) request.code = code;
  ApplyRequest();
  if (flags & 0xFFFF) PrepareData();
  if (list) SetPagingList(&request, list, 0);
  // the frame's right panel follows the page the user works in
  // and the frame's caption names the instrument of the page in front
  if (CPageFrameState* frame = GetFrameState(); taken && frame && !IsRightHandView())
    if (!frame->currentPage || frame->currentPage == this) {
      frame->NotifyRightPanel(RightPanelKind(stock), const_cast<StockUserInfo*>(stock));
      UpdateMainTitle();
    }
  return 1;
}

void CViewCutPage::OnStockChanged(StockUserInfo* stock) {
  if (!stock || IsReportPage() || IsRightHandView()) return;
  if (CPageFrameState* frame = GetFrameState())
    if (!frame->currentPage || frame->currentPage == this) frame->NotifyRightPanel(RightPanelKind(stock), stock);
}

// ---- preparing, refreshing and redrawing

void CViewCutPage::PrepareData() {
  if (activePane) {
    ReadMultiPeriod(displayRequest);
    return;
  }
  if (IsReportPage() && m_pTableWnd) m_pTableWnd->RefreshRows();
  m_bDataPending = true;
}

void CViewCutPage::ReadMultiPeriod(DisplayRequest& request) {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  const int type = static_cast<int>(app->GetProfileInt(MultiPeriodSection, "多周期类型", 0));
  request.multiPeriodType = type;
  const char* key = type == 2 ? "多秒钟" : type == 1 ? "多分钟" : "多日线天数";
  const int fallback = type == 2 || type == 1 ? 3 : 10;
  request.multiPeriodCount = static_cast<int16_t>(app->GetProfileInt(MultiPeriodSection, key, fallback));
}

void CViewCutPage::RefreshDisplay() {
  ApplyRequest();
  LayoutPanes(CRect());
  PrepareData();
}

void CViewCutPage::AskPaneData() {
  PrepareData();
  if (activePane && !IsReportPage()) activePane->RequestData();
}

void CViewCutPage::Redraw(int, int) {
  if (IsReportPage() && m_pTableWnd) m_pTableWnd->RedrawTable();
  else if (activePane) activePane->Redraw(this);
  auto invalidate = [](CWnd* window) {
    if (window && ::IsWindow(window->GetSafeHwnd()) && window->IsWindowVisible()) window->Invalidate(FALSE);
  };
  invalidate(GetToolBar());
  invalidate(m_pSplitter.get());
  invalidate(m_pPageBox.get());
}

void CViewCutPage::Relayout(int a, int b, int c, int d, int e) {
  CWnd* table = m_pTableWnd ? m_pTableWnd->TableWindow() : nullptr;
  if (activePane || !table || !::IsWindow(table->GetSafeHwnd())) {
    CQVBaseView::Relayout(a, b, c, d, e);
    return;
  }
  if (!table->IsWindowEnabled()) table->EnableWindow(TRUE);
  m_pTableWnd->SetHostPage(this);
  if (!(table->GetStyle() & WS_VISIBLE)) table->ShowWindow(SW_SHOW);
  LayoutPanes(CRect());
  m_pTableWnd->RefreshRows();
}

void CViewCutPage::ApplyRequest() {
  // The view services make (or take again) the panes of the request's kind
  // for its instrument; a report page and the right-hand view keep what
  // they show, and a page outside a page frame has no services to ask.
  if (IsReportPage() || IsRightHandView()) return;
  if (!frame) frame = dynamic_cast<CQVBaseMainFrame*>(GetParentFrame());
  if (!frame) return;
  DisplayRequest request = displayRequest;
  ShowRequest(&request, true, false, 0, false);
  LayoutPanes(CRect());
  if (GetSafeHwnd()) Invalidate(FALSE);
}

bool CViewCutPage::DrawsContent() {
  if (IsReportPage()) return false;
  return activePane || !(m_pFirstPage && m_pSecondPage);
}

int CViewCutPage::IsPageSettled() {
  if (m_pLinkPage == this || IsSplit()) return 1;
  if (IsReportPage() || IsAtMinimumSize()) return 1;
  if (pageKind != 0) return IsTrendKind() ? 0 : 1;
  return 0;
}

int CViewCutPage::EveryPageSettled() {
  if (!pageArray_) return 1;
  for (CViewCutPage* page : *pageArray_)
    if (page && ::IsWindow(page->GetSafeHwnd()) && !page->IsPageSettled()) return 0;
  return 1;
}

CMainFrame* CViewCutPage::GetMainFrameOfPage() {
  CWnd* frame = FindPageFrameWindow(this);
  for (CWnd* window = frame ? frame->GetParent() : nullptr; window; window = window->GetParent())
    if (auto* main = dynamic_cast<CMainFrame*>(window)) return main;
  return nullptr;
}

// ---- refresh

void CViewCutPage::SetAutoRefresh(bool on) {
  if (!activePane) return;
  m_bAutoRefresh = on;
  if (!on) {
    if (GetSafeHwnd()) KillTimer(RefreshTimer);
    return;
  }
  QelSettingProperty* item = GetPublicData()->GetSettingProperty(RefreshSetting);
  int seconds = item ? atoi(item->value) : 0;
  if (seconds <= 0) {
    if (item) item->value = "1";
    seconds = 1;
  }
  refreshPeriod_ = static_cast<UINT>(seconds) * MillisecondsPerSecond;
  if (GetSafeHwnd()) SetTimer(RefreshTimer, refreshPeriod_, nullptr);
}

// ---- wheel

CWnd* CViewCutPage::WindowUnder(CPoint screenPoint) { return CWnd::WindowFromPoint(screenPoint); }

namespace {
// The grid control's header does not sit beside the chart's (both declare
// the help-id base), so the grid is known by its class name.
bool IsGridWindow(CWnd* window) {
  for (CRuntimeClass* c = window ? window->GetRuntimeClass() : nullptr; c; c = c->m_pBaseClass)
    if (strcmp(c->m_lpszClassName, "CQVGridCtrl") == 0) return true;
  return false;
}
}  // namespace

int CViewCutPage::OnMouseWheel(UINT flags, short delta, CPoint screenPoint) {
  auto passOn = [&](CWnd* target) {
    target->PostMessage(WM_MOUSEWHEEL, MAKEWPARAM((flags & 0xFFFF) | PassedOnWheel, static_cast<WORD>(delta)),
                        MAKELPARAM(screenPoint.x, screenPoint.y));
  };
  if (!(flags & PassedOnWheel)) {
    CWnd* under = WindowUnder(screenPoint);
    auto* page = dynamic_cast<CViewCutPage*>(under);
    if (page && page != this) {
      passOn(page);
      return 1;
    }
    // a table of the right-hand panel scrolls with the panel's page
    if (IsGridWindow(under) && under->GetParent()) {
      auto* host = dynamic_cast<CViewCutPage*>(under->GetParent()->GetParent());
      if (host && host != this && host->IsRightHandView()) {
        passOn(host);
        return 1;
      }
    }
    // the right-hand view's wheel goes on to the page it follows
    if (IsRightHandView()) {
      if (m_pLinkPage && ::IsWindow(m_pLinkPage->GetSafeHwnd())) passOn(m_pLinkPage);
      return 0;
    }
  }
  if (IsRightHandView()) return 0;
  const int notches = delta / WheelNotch;
  // the kind of what the page shows (a page opened from no page file keeps
  // no kind of its own)
  const int kind = pageKind ? pageKind : GetPageTypeOf(nullptr);
  if (pageSubKind != 2 && ((kind >= 3 && kind <= 9) || kind == 17)) {
    for (int i = 0; i < std::abs(notches); ++i) PostMessage(WM_KEYDOWN, notches > 0 ? VK_PRIOR : VK_NEXT, 0);
  } else if (IsReportPage()) {
    // a report page moves its table's selection
    if (CWnd* grid = GetTableGrid()) grid->SetFocus();
    for (int i = 0; i < std::abs(notches); ++i) PostMessage(WM_KEYDOWN, notches > 0 ? VK_UP : VK_DOWN, 0);
  }
  FocusMainWindow();
  return 0;
}

// ---- the mouse

namespace {
constexpr uint64_t ContextHelpBit = 0x10000000;
constexpr UINT ContextHelpCommand = 57669;
constexpr uint32_t OwnRightButtonStyle = 0x10000;
constexpr uint32_t CurrentOnPressStyle = 0x2;
}  // namespace

bool CViewCutPage::InContextHelp() { return (GetPublicData()->chartFlags & ContextHelpBit) != 0; }
void CViewCutPage::LeaveContextHelp() { GetPublicData()->chartFlags &= ~ContextHelpBit; }

// PageDataTip.cpp: the data tip pinned at a screen point, owned by the
// main window.
void ShowPinnedDataTip(CPoint screen, const CString& title, const CString& text);

void CViewCutPage::ShowHelpTip(const CString& id, const CString& text, CPoint point) {
  ClientToScreen(&point);
  ShowPinnedDataTip(point, id, text);
}

void CViewCutPage::ShowDataTip(const CString& title, const CString& text) {
  // the notification gives no point: the tip goes beside the pointer
  CPoint cursor;
  ::GetCursorPos(&cursor);
  ShowPinnedDataTip(cursor, title, text);
}

void CViewCutPage::OnLButtonDown(UINT flags, CPoint point) {
  CPageFrameState* state = FindPageFrame(this);
  if (!state || InContextHelp()) return;
  if (IsReportPage()) {
    if (CWnd* grid = GetTableGrid()) grid->SendMessage(WM_LBUTTONDOWN, flags, MAKELPARAM(point.x, point.y));
    return;
  }
  CQVBaseView::OnLButtonDown(flags, point);
  if (!m_bFlag) {
    // the first click after the flag was cleared only sets it again
    m_bFlag = 1;
    return;
  }
  const CPoint logical = DeviceToLogical(point);
  if (IsRightHandView() || pageSubKind == 2) {
    if (m_dwViewStyle & CurrentOnPressStyle) {
      state->SetCurrentCutPage(this, true);
      g_pCurCutPage = this;
    }
    if (activePane && activePane->OnLButtonDown(flags, logical.x, logical.y, this)) return;
    SetFocus();
    FocusMainWindow();
    return;
  }
  state->SetCurrentCutPage(this, true);
  g_pCurCutPage = this;
  if (activePane && (m_nDrawMode >> 16) == 0 && activePane->OnLButtonDown(flags, logical.x, logical.y, this)) return;
  FocusMainWindow();
}

void CViewCutPage::OnLButtonUp(UINT flags, CPoint point) {
  if (InContextHelp() && activePane) {
    const CString id = activePane->GetHelpID();
    const CString text = id.IsEmpty() ? CString() : GetHelpText(id);
    if (!text.IsEmpty()) ShowHelpTip(id, text, point);
    LeaveContextHelp();
  } else {
    CQVBaseView::OnLButtonUp(flags, point);
    const CPoint logical = DeviceToLogical(point);
    if (activePane) activePane->OnLButtonUp(flags, logical.x, logical.y, this);
  }
  FocusMainWindow();
}

void CViewCutPage::OnLButtonDblClk(UINT flags, CPoint point) {
  m_ptLastMove.x = -1;
  const CPoint logical = DeviceToLogical(point);
  if (activePane) activePane->OnLButtonDblClk(flags, logical.x, logical.y, this);
  FocusMainWindow();
}

void CViewCutPage::OnPageMouseMove(UINT flags, CPoint point) {
  if (point == m_ptLastMove) return;
  m_bFlag = 1;
  CQVBaseView::OnMouseMove(flags, point);
  const CPoint logical = DeviceToLogical(point);
  if (flags != MK_LBUTTON) {
    if (InContextHelp()) {
      ::SetCursor(::LoadCursor(nullptr, IDC_HELP));
      return;
    }
    if (activePane) activePane->OnMouseMove(flags, logical.x, logical.y, this);
    FocusMainWindow();
    return;
  }
  if (m_nTrackMode > 0 && activePane) {
    CWnd* frame = FindPageFrameWindow(this);
    if (frame && frame == GetActivePageFrame()) activePane->OnMouseMove(flags, logical.x, logical.y, this);
  }
  FocusMainWindow();
}

void CViewCutPage::OnRButtonDown(UINT flags, CPoint point) {
  CPageFrameState* state = FindPageFrame(this);
  if (!state || InContextHelp() || (m_dwViewStyle & OwnRightButtonStyle)) return;
  state->SetCurrentCutPage(this, true);
  g_pCurCutPage = this;
  const CPoint logical = DeviceToLogical(point);
  if (activePane && activePane->OnRButtonDown(flags, logical.x, logical.y, this, 0)) {
    // a panning pane that took the press drags the chart
    if (!IsRightHandView() && pageSubKind != 2 && (activePane->GetStyle() & PanPaneStyle))
      if (HCURSOR drag = GetPublicData()->GetCursors().drag[0]) ::SetCursor(drag);
  }
  FocusMainWindow();
}

void CViewCutPage::OnRButtonUp(UINT flags, CPoint point) {
  if (InContextHelp()) {
    // the main window leaves the mode through its command
    if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_COMMAND, ContextHelpCommand);
    else LeaveContextHelp();
    return;
  }
  if (m_dwViewStyle & OwnRightButtonStyle) return;
  if (IsRightHandView()) {
    // the panel's pane takes the release, else the panel's menu shows
    if (!activePane) return;
    const CPoint logical = DeviceToLogical(point);
    if (activePane->OnRButtonUp(flags, logical.x, logical.y, this, 0)) return;
    ShowPaneMenu(flags, point.x, point.y);
    return;
  }
  if (!activePane && !IsReportPage()) {
    ShowPageMenu(flags, point.x, point.y);
    return;
  }
  if (activePane && (activePane->GetStyle() & PanPaneStyle)) {
    // a pane marked for leaving the pan mode leaves it; otherwise the
    // release keeps panning
    if (activePane->GetStyle() & PanLeavingStyle) activePane->RemoveStyle(PanPaneStyle | PanLeavingStyle);
    else if (HCURSOR pan = GetPublicData()->GetCursors().drag[1]) ::SetCursor(pan);
    return;
  }
  const CPoint logical = DeviceToLogical(point);
  if (activePane && activePane->OnRButtonUp(flags, logical.x, logical.y, this, 0)) return;
  CPoint cursor;
  ::GetCursorPos(&cursor);
  ScreenToClient(&cursor);
  ShowPaneMenu(flags, cursor.x, cursor.y);
  FocusMainWindow();
}

void CViewCutPage::ShowPaneMenu(UINT flags, int x, int y) {
  if (!activePane) return;
  const CPoint logical = DeviceToLogical(CPoint(x, y));
  const int paneMenu = activePane->GetContextMenuId(flags, logical.x, logical.y);
  const int id = PaneMenuId(paneMenu);
  CMenu menu;
  if (id <= 0 || !menu.LoadMenu(static_cast<UINT>(id))) return;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return;
  if (id == IndexAnalysisMenu) {
    // the index display the page shows
    const UINT shown = IndexAnalysisCheckBase + LOWORD(static_cast<uint32_t>(displayRequest.kind));
    popup->CheckMenuItem(shown, MF_BYCOMMAND | MF_CHECKED);
  } else if (id != RightPanelMenu || paneMenu == RightPanelMenu) {
    // a K-line page's menu gets its indicator pop-ups; every chart menu
    // its commands' states
    if (pageKind == 4 || pageKind == 5 || dynamic_cast<CCutTechAnalysis*>(activePane)) FillIndicatorMenus(popup, 1);
    else if (auto* pane = dynamic_cast<CCutBase*>(activePane)) pane->InitMenu(popup);
    ApplyChartCommandStates(popup);
  } else if (auto* pane = dynamic_cast<CCutBase*>(activePane)) {
    pane->InitMenu(popup);
  }
  if (id == RightPanelMenu) ApplySidePanelStates(popup);
  if (getenv("QUOTATION_TRACE")) {
    CString checked;
    for (int at = 0, count = popup->GetMenuItemCount(); at < count; ++at)
      if (popup->GetMenuState(at, MF_BYPOSITION) & MF_CHECKED) checked.Format("%u", popup->GetMenuItemID(at));
    printf("Quotation: the page %s shows its pane menu %d%s%s\n", GetRuntimeClass()->m_lpszClassName, id,
           checked.IsEmpty() ? "" : ", checked ", static_cast<const char*>(checked));
    fflush(stdout);
  }
  CPoint screen(x, y);
  ClientToScreen(&screen);
  const UINT chosen = static_cast<UINT>(
      popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x, screen.y, this));
  if (!chosen || !activePane) return;
  if (activePane->OnCommand(chosen, this)) return;
  // the index displays are the page's own; the rest goes to the main window
  if (chosen >= FirstIndexDisplay && chosen <= LastIndexDisplay) {
    OnIndexDisplay(chosen);
    return;
  }
  // and so are the right-hand panel's
  if (chosen >= FirstSidePanelCommand && chosen <= LastSidePanelCommand) {
    OnSidePanelCommand(chosen);
    return;
  }
  if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_COMMAND, chosen);
}

void CViewCutPage::ApplySidePanelStates(CMenu* popup) {
  CString states;
  for (int at = 0, count = popup->GetMenuItemCount(); at < count; ++at) {
    const UINT id = popup->GetMenuItemID(at);
    bool enabled = true, checked = false;
    if (id < FirstSidePanelCommand || id > LastSidePanelCommand || !SidePanelState(id, enabled, checked)) continue;
    popup->EnableMenuItem(id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    popup->CheckMenuItem(id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
    CString one;
    one.Format("%s%u%s%s", states.IsEmpty() ? "" : ", ", id, enabled ? "" : " grayed", checked ? " checked" : "");
    states += one;
  }
  if (getenv("QUOTATION_TRACE") && !states.IsEmpty()) {
    printf("Quotation: the right panel's menu on %s: %s\n", GetRuntimeClass()->m_lpszClassName,
           static_cast<const char*>(states));
    fflush(stdout);
  }
}

int CViewCutPage::MenuUnitKind() const {
  // an index display shown on a page is a unit of its index kind
  switch (displayRequest.kind) {
    case 16:
    case 17:
    case 19:
    case 20:
    case 25:
    case 26:
    case 28:
    case 29:
      return 6;
    case 18:
    case 27:
      return 9;
    case 21:
    case 22:
    case 23:
    case 30:
    case 31:
    case 32:
      return 7;
    default:
      return pageKind;
  }
}

int CViewCutPage::PaneMenuId(int paneMenu) const {
  const int pageKind = MenuUnitKind();
  // the index pages show their index displays whatever the pane names
  if (pageKind >= 6 && pageKind <= 9) return IndexAnalysisMenu;
  // the right-hand panel's pane menu is the panel's own unless its pane
  // names another
  if (IsRightHandView() && pageKind == 15) return RightPanelMenu;
  // (a panel not yet told the kind of the page it serves counts as a chart's)
  if (IsRightHandView() && paneMenu == -1 && (pageKind == 3 || pageKind == 4 || pageKind <= 0)) return RightPanelMenu;
  return paneMenu;
}

LRESULT CViewCutPage::PassToPane(CQVBase* pane, WPARAM wParam, LPARAM lParam) {
  auto* cut = dynamic_cast<CCutBase*>(pane);
  if (!cut) return 0;
  // an instrument to overlay on the chart ({13, the page, the instrument}:
  // 叠加品种, or the keyboard wizard's choice taken with Ctrl): the trend
  // adds its minutes, the K-line its bars on the price figure
  if (wParam == OverlayStockFlag && lParam) {
    const auto* told = reinterpret_cast<const OverlayStockRecord*>(lParam);
    if (told->code != DropKind::Instrument || !told->stock) return 0;
    CutDropRecord drop;
    drop.kind = DropKind::Instrument;
    drop.payload = told->stock;
    if (auto* trend = dynamic_cast<CCutStockTrend*>(cut)) return trend->OnDrop(&drop);
    // the K-line takes what its own page frame sends
    CQVBaseMainFrame* frame = GetBaseMainFrame(this);
    drop.sender = frame ? frame->GetFrameWnd() : nullptr;
    return cut->ApplyDropData(static_cast<int>(KLineFigureId::KLine), &drop);
  }
  if (wParam == PassToPaneFlag)
    return cut->ApplyDropData(static_cast<int>(wParam), reinterpret_cast<const void*>(lParam));
  if (wParam == static_cast<WPARAM>(-1) && lParam) return cut->ApplyDropData(-1, reinterpret_cast<const void*>(lParam));
  // a dragged formula (the formula tabs, the moving-average groups, the
  // formula library's picks and drags): the pane's drop record of a formula
  if ((wParam == tabstrip::IndicatorCode || wParam == tabstrip::LibraryFormulaCode ||
       wParam == tabstrip::DraggedFormulaCode) &&
      lParam) {
    const auto* wrapped = reinterpret_cast<const CompileDataRecord*>(lParam);
    if (wrapped->kind != tabstrip::CompileDataKind || !wrapped->data) return 0;
    CutDropRecord drop;
    drop.kind = DropKind::Formula;
    drop.payload = const_cast<void*>(wrapped->data);
    const int answer = cut->ApplyDropData(static_cast<int>(wParam), &drop);
    if (cut == activePane) TraceKLineCommand(static_cast<UINT>(wParam));
    return answer;
  }
  // formula groups (a favourite): a K-line pane takes them as its figure
  // list, one region per group under the price region
  if (wParam == tabstrip::PaneGroupsCode && lParam)
    if (auto* kline = dynamic_cast<CCutTechAnalysis*>(cut)) {
      const auto* groups = reinterpret_cast<const FormulaGroupList*>(lParam);
      FigureList list;
      for (const FormulaGroup& group : *groups)
        if (!group.name.IsEmpty()) list.push_back(std::vector<std::string>{static_cast<const char*>(group.name)});
      if (list.empty()) return 0;
      const int answer = kline->ApplyDropData(static_cast<int>(tabstrip::PaneGroupsCode), &list);
      if (cut == activePane) TraceKLineCommand(static_cast<UINT>(wParam));
      return answer;
    }
  return 0;
}

int CViewCutPage::OnMouseActivate(HWND topLevel, UINT hitTest, UINT message) {
  // nothing is activated for a click that comes from no window
  if (!topLevel || !::IsWindow(topLevel)) return 0;
  if (pageSubKind == 2) m_bFlag = 1;
  const int result = static_cast<int>(
      CQVBaseView::WindowProc(WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(topLevel), MAKELPARAM(hitTest, message)));
  if (result == MA_NOACTIVATE || result == MA_NOACTIVATEANDEAT) return result;
  // the view's activation: the page becomes its frame's active view and
  // takes the focus (the keys the user presses next are the clicked page's)
  if (CPageFrameState* frame = FindPageFrame(this)) {
    HWND focus = ::GetFocus();
    if (frame->activeView != this) frame->ActivateView(this, 0);
    if (focus != m_hWnd && !::IsChild(m_hWnd, focus)) SetFocus();
  }
  FocusMainWindow();
  return result;
}

LRESULT CViewCutPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE:
      OnPageMouseMove(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      return 0;
    case WM_RBUTTONDOWN:
      OnRButtonDown(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      return 0;
    case WM_MOUSEACTIVATE:
      return OnMouseActivate(reinterpret_cast<HWND>(wParam), LOWORD(lParam), HIWORD(lParam));
    case WM_RBUTTONUP:
      OnRButtonUp(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      return 0;
    case WM_CONTEXTMENU: {
      // the menu key or Shift+F10: a release where the pointer is
      CPoint cursor;
      ::GetCursorPos(&cursor);
      ScreenToClient(&cursor);
      OnRButtonUp(0, cursor);
      return 0;
    }
    case WM_DESTROY:
      OnDestroyPage();
      break;
    case FillFormulaTabsMessage:
      return FillFormulaTabs();
    case WM_COMMAND:
      if (HIWORD(wParam) == 0 && !lParam && HandlePageCommand(LOWORD(wParam))) return 0;
      // the panes' menus and the frame's page commands reach the active
      // pane; the line studies' stay the base view's
      if (HIWORD(wParam) == 0 && !lParam && activePane &&
          (LOWORD(wParam) < baseview::FirstLineTool || LOWORD(wParam) > baseview::LastLineCommand) &&
          activePane->OnCommand(LOWORD(wParam), this))
        return 0;
      break;
    case MarketMessage:
      return OnMarketMessage(wParam);
    case ChartModeMessage:
      return OnChartMode(wParam, lParam);
    case PaneMessage:
      return activePane ? PassToPane(activePane, wParam, lParam) : -1;
    case RemoveSplitMessage:
      return OnRemoveSplit();
    case PrepareDataMessage:
      PrepareData();
      return 0;
    case IsActiveFrameMessage: {
      CWnd* frame = FindPageFrameWindow(this);
      return frame && frame == GetActivePageFrame() ? 1 : 0;
    }
    case WM_MOUSEWHEEL:
      return OnMouseWheel(LOWORD(wParam), static_cast<short>(HIWORD(wParam)),
                          CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
    case WM_TIMER:
      if (wParam == RefreshTimer) {
        KillTimer(RefreshTimer);
        DispatchKeyToObjects(RefreshKey, 1, 0);
        SetTimer(RefreshTimer, refreshPeriod_, nullptr);
        return 0;
      }
      break;
    default:
      if (message && message == RegisteredMessage(MessageId::CompileDragData)) return OnCompileDragData(wParam, lParam);
      if (message && message == RegisteredMessage(MessageId::ChangeActiveTab)) {
        const int* record = reinterpret_cast<const int*>(lParam);
        return OnTabChanged(static_cast<int>(wParam), record ? record[0] : tabstrip::FromStripCode);
      }
      break;
  }
  return CQVBaseView::WindowProc(message, wParam, lParam);
}

// ---- the split page frames' active page

namespace {
// The page each split page frame remembers, by window.
std::map<HWND, HWND>& SplitFramePages() {
  static std::map<HWND, HWND> pages;
  return pages;
}

CChildFrameSplit* SplitFrameOf(CWnd* window) {
  for (CWnd* at = window ? window->GetParent() : nullptr; at; at = at->GetParent())
    if (auto* frame = dynamic_cast<CFrameWnd*>(at)) return dynamic_cast<CChildFrameSplit*>(frame);
  return nullptr;
}
}  // namespace

CViewCutPage* CViewCutPage::SplitFrameActivePage(CWnd* frame) {
  if (!frame || !::IsWindow(frame->GetSafeHwnd())) return nullptr;
  auto found = SplitFramePages().find(frame->GetSafeHwnd());
  if (found == SplitFramePages().end() || !::IsWindow(found->second)) return nullptr;
  return dynamic_cast<CViewCutPage*>(CWnd::FromHandlePermanent(found->second));
}

int CViewCutPage::ActivateInSplitFrame() {
  if (!(options & 0x1000000) || !GetSafeHwnd()) return 0;
  CChildFrameSplit* frame = SplitFrameOf(this);
  if (!frame || SplitFrameActivePage(frame) == this) return 0;
  // forget the pages of frames that went
  for (auto at = SplitFramePages().begin(); at != SplitFramePages().end();)
    at = ::IsWindow(at->first) ? std::next(at) : SplitFramePages().erase(at);
  ::SetWindowPos(GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetFocus();
  if (CPageFrameState* state = GetFrameState()) {
    state->ActivateView(this, 0);
    state->SetCurrentCutPage(this, true);
  }
  SplitFramePages()[frame->GetSafeHwnd()] = GetSafeHwnd();
  return 1;
}
