// The quote table's keys, mouse buttons and timers, and the opening of an
// instrument's chart page from a table or a page view.
#include <cstdlib>
#include <cstring>

#include "quotation/chart/ChartSettings.h"
#include "quotation/controls/dialogs/BaseDialog.h"
#include "quotation/controls/dialogs/Edits.h"
#include "quotation/controls/dialogs/QVSplitterWnd.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/grid/GridLook.h"
#include "quotation/grid/QVGridTable.h"
#include "quotation/grid/TableHost.h"

namespace table_input {
void SendBlockPageRequest(CWnd* frame, const CString& name);
}

namespace {
constexpr UINT kInputAutoScrollTimer = 30041;
constexpr UINT kAutoScrollDelay = 1000;
constexpr int kAutoScrollSetting = 26165;
constexpr UINT kHeaderMenu = 26016;
constexpr UINT kDetailMenu = 26017;
constexpr UINT kInputPadMinus = 109;
constexpr UINT kMinus = 189;
constexpr int kOwnBlockPage = 26201;
constexpr UINT kTrendCommand = 30024;
constexpr UINT kContractInfoCommand = 30025;
constexpr UINT kOrderEntryCommand = 28912;
// 加入到自选板块 / 从自选板块删除, the Ins of the table's menu
constexpr UINT kSelfBlockCommand = 30008;
constexpr UINT kEmptyTableMenu = 31906;

constexpr DWORD kInPlaceOption = 0x1000000;
constexpr uint16_t kBlockMarket = 0x1400;
constexpr DWORD kPageStyleChart = 1;

// Tells whether the parent is to see a key before the table does. The window classes known here
// are tested first; the installed host is asked last and can add further kinds.
bool IsKeyHost(CWnd* parent) {
  if (!parent) return false;
  return parent->IsKindOf(RUNTIME_CLASS(CQVSplitterWnd)) || parent->IsKindOf(RUNTIME_CLASS(CQelTabCtrl)) ||
         parent->IsKindOf(RUNTIME_CLASS(CQelBaseDialog)) || dynamic_cast<TableKeyHost*>(parent) ||
         GetTableHost().TakesTableKeys(parent);
}
}  // namespace

// Mode -1 stops the scrolling, 0 and 1 run at one second, and other modes take their delay from
// the setting. The mode is stored even without a window, but a timer needs one.
void CQVGridTable::SetAutoScroll(int mode) {
  m_nAutoScrollMode = mode;
  if (GetSafeHwnd()) KillTimer(kInputAutoScrollTimer);
  if (mode == -1 || !GetSafeHwnd()) return;
  UINT delay = kAutoScrollDelay;
  if (mode != 0 && mode != 1) {
    GridSettingProperty setting;
    if (GetGridLook().GetSettingProperty(kAutoScrollSetting, &setting)) {
      // The setting is in seconds: "2.5" gives 2500 ms. Text that is not a number gives 0, as "0"
      // does.
      const UINT milliseconds = static_cast<UINT>(std::atof(setting.text) * 1000);
      // A setting that gives no time becomes one second.
      if (milliseconds) delay = milliseconds;
      else GetGridLook().SetSettingText(kAutoScrollSetting, "1");
    }
  }
  SetTimer(kInputAutoScrollTimer, delay, nullptr);
}

void CQVGridTable::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  CWnd* parent = GetParent();
  if (IsKeyHost(parent)) {
    TableKeyRecord record = KeyDownRecord(key);
    // The record lives on the stack, which works because SendMessage returns only after the parent
    // has handled it. A nonzero answer ends the key here; otherwise the parent may have put
    // another key into the record, and that one is used from here on.
    if (parent->SendMessage(RegisteredMessage(MessageId::ParentMsg), reinterpret_cast<WPARAM>(this),
                            reinterpret_cast<LPARAM>(&record)))
      return;
    key = record.key;
  }
  CQVGridCtrl::OnKeyDown(key, repeat, flags);
  TableHost& host = GetTableHost();
  switch (key) {
    case VK_RETURN:
    case VK_F5:
      // The key code travels in the flags argument, which tells OnLButtonDblClk to skip the hit
      // test on the point. F5 arrives there as VK_RETURN too.
      SendMessage(WM_LBUTTONDBLCLK, VK_RETURN, 0);
      break;
    case kInputPadMinus:
    case kMinus:
      // Either minus key stops a running mode, whichever it is, or starts mode 3 when none is
      // running.
      SetAutoScroll(m_nAutoScrollMode == -1 ? 3 : -1);
      break;
    case VK_F6:
      if (CWnd* frame = host.OpenSystemPage(kOwnBlockPage, 1))
        if (CWnd* view = host.GetActivePageView(frame)) host.ShowUserBlock(view);
      break;
    case VK_F12:
      if (CWnd* frame = host.GetActiveChildFrame()) frame->SendMessage(WM_COMMAND, kOrderEntryCommand, 0);
      break;
    case VK_INSERT:
      // the page hands its keys to its table, so the table's frame takes
      // Ins as the page's own key gives it: the current row's instrument
      // goes into the user's own block, or out of it when it is there
      if (CWnd* frame = GetChildFrame()) {
        // The stock and the window handle are taken before the command is sent, because handling
        // it may change the current row or destroy the table. IsWindow must therefore stay ahead
        // of the member calls in the condition below.
        StockUserInfo* stock = GetCurrentStock();
        const HWND self = GetSafeHwnd();
        frame->SendMessage(WM_COMMAND, kSelfBlockCommand, 0);
        // the own block's page lists the block: a row the key took out of
        // it goes from the page at once
        if (stock && ::IsWindow(self) && ShowsOwnBlock() &&
            !GetPublicData()->LoadBlockStocks(nullptr, GetBlockName(), true, &stock->codeInfo, nullptr))
          RemoveRowStock(0, stock);
      }
      break;
    default:
      break;
  }
}

// The trading window is told on release, so holding an arrow key down over many rows leads to one
// notice from here.
void CQVGridTable::OnKeyUp(UINT, UINT, UINT) {
  Default();
  NotifyTradeWindow();
}

void CQVGridTable::OnSysKeyDown(UINT key, UINT, UINT) {
  // Windows delivers F10 as a system key, so it comes here and not to OnKeyDown.
  if (key != VK_F10) return;
  if (CWnd* frame = GetTableHost().GetActiveChildFrame()) frame->SendMessage(WM_COMMAND, kContractInfoCommand, 0);
}

void CQVGridTable::OnLButtonDown(UINT flags, CPoint point) {
  CQVGridCtrl::OnLButtonDown(flags, point);
  NotifyTradeWindow();
}

CWnd* CQVGridCtrl::GetChildFrame() { return GetSafeHwnd() ? GetTableHost().FindChildFrame(this) : nullptr; }

CWnd* CQVGridCtrl::GetOwnerPage() {
  if (CWnd* page = GetPageView()) return page;
  return GetSafeHwnd() ? GetTableHost().FindPageView(this) : nullptr;
}

int CQVGridCtrl::ActivateInFrame(CWnd* wnd) {
  CWnd* frame = GetChildFrame();
  if (!frame) return 0;
  GetTableHost().SetActivePane(frame, wnd);
  return 1;
}

// Makes the owning page active first, then picks the menu by what was hit: a heading cell, a table
// with a drop target, or any other table, in that order.
void CQVGridTable::OnRButtonUp(UINT, CPoint point) {
  ActivateInFrame(GetOwnerPage());
  const CCellID cell = CellFromPoint(point, 1);
  if (IsValid(cell.row, cell.col) && cell.row < m_nFixedRowCount) {
    m_nMenuColumn = static_cast<short>(cell.col);
    OnHeaderContextMenu(point.x, point.y, GetItemText(cell.row, cell.col));
    return;
  }
  if (HasDropTarget()) {
    CPoint screen;
    ::GetCursorPos(&screen);
    // A table with nothing below its fixed rows asks for the empty-table menu; otherwise 0 is
    // passed as the menu id.
    const UINT menu = m_nRowCount <= m_nFixedRowCount ? kEmptyTableMenu : 0;
    GetTableHost().ShowPageContextMenu(m_pDropTargetWnd, menu, screen);
    return;
  }
  OnContextMenu(point.x, point.y);
}

// Uses the cursor position instead of the message's point, which is (-1, -1) when the menu is
// called up from the keyboard. OnRButtonUp then goes on to the overload taking x and y, so the two
// do not call each other in a loop.
void CQVGridTable::OnContextMenu(CWnd*, CPoint) {
  CPoint point;
  ::GetCursorPos(&point);
  ScreenToClient(&point);
  OnRButtonUp(0, point);
}

// Without TPM_RETURNCMD the chosen item reaches the owner as WM_COMMAND, so the owner must be the
// window that handles the commands.
void CQVGridTable::TrackTableMenu(CMenu* popup, CPoint screen, CWnd* owner) {
  if (popup && owner && owner->GetSafeHwnd())
    ::TrackPopupMenu(popup->GetSafeHmenu(), TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, 0,
                     owner->GetSafeHwnd(), nullptr);
}

void CQVGridTable::OnHeaderContextMenu(int, int, const CString&) {
  if (HasTitleRow() || !IsReportTable() || !CanSwitchFieldSet()) return;
  CMenu menu;
  if (!menu.LoadMenu(kHeaderMenu)) return;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return;
  // The entries go into the loaded popup before it is shown. The local CMenu destroys it on
  // return, which is after tracking has ended.
  AppendFieldSetMenu(popup);
  CPoint screen;
  ::GetCursorPos(&screen);
  TrackTableMenu(popup, screen, this);
}

void CQVGridTable::OnContextMenu(int x, int y) {
  CPoint screen;
  ::GetCursorPos(&screen);
  if (IsDetailTable()) {
    // The program's resources may not hold the detail menu.
    CMenu menu;
    if (!menu.LoadMenu(kDetailMenu)) return;
    if (CMenu* popup = menu.GetSubMenu(0)) TrackTableMenu(popup, screen, this);
    return;
  }
  GetTableHost().ShowParentPageMenu(this, CPoint(x, y));
}

LRESULT CQVGridTable::OnRefreshMessage(WPARAM wParam, LPARAM) {
  if (wParam != 1) RequestRealTimeData();
  return 0;
}

void CQVGridTable::OnTimer(UINT_PTR id) {
  // The timer's id is the table's own address, and m_nRedrawTimer tells whether it is pending.
  // While another frame is active the timer is left running, so each tick tries again.
  if (id == reinterpret_cast<UINT_PTR>(this) && m_nRedrawTimer) {
    // The redraw after pushed records waits until the table's frame is the
    // active one.
    if (GetTableHost().GetActiveChildFrame() != GetChildFrame()) return;
    KillTimer(id);
    m_nRedrawTimer = 0;
    Refresh();
    return;
  }
  if (id != 0 && id == m_nRowsTimer) {
    KillTimer(id);
    // Cleared before the rows are applied, so that a timer started during that call would keep its
    // id.
    m_nRowsTimer = 0;
    ApplyPendingRows();
    return;
  }
  if (id == kInputAutoScrollTimer) {
    if (!IsWindowVisible()) {
      SetAutoScroll(-1);
      return;
    }
    const int mode = m_nAutoScrollMode;
    if (m_bPaging) {
      // Wraps round by stepping outside the range before the scroll. With 5 pages, page 0 becomes
      // 5, from which one step back is 4; page 4 becomes -1, from which one step on is 0.
      if ((mode == 0 || mode == 2) && m_nCurPage < 1) m_nCurPage = m_nPageCount;
      if ((mode == 1 || mode == 3) && m_nCurPage >= m_nPageCount - 1) m_nCurPage = -1;
    }
    // The mode doubles as the scroll code: 0 and 1 are a line up and down, 2 and 3 a page up and
    // down.
    OnVScroll(static_cast<UINT>(mode), 0, nullptr);
    return;
  }
  CQVGridCtrl::OnTimer(id);
}

void CQVGridTable::OnDestroy() {
  CQVGridCtrl::OnDestroy();
  // The window handle is still valid during WM_DESTROY, so the timers can be stopped after the
  // base class has run.
  if (m_nRedrawTimer) {
    KillTimer(reinterpret_cast<UINT_PTR>(this));
    m_nRedrawTimer = 0;
  }
  if (m_nRowsTimer) {
    KillTimer(m_nRowsTimer);
    m_nRowsTimer = 0;
  }
  SetAutoScroll(-1);
}

void CQVGridTable::OnLButtonDblClk(UINT flags, CPoint point) {
  const bool key = flags == VK_RETURN || flags == VK_F5;
  bool heading = false;
  if (!key) {
    const CCellID cell = CellFromPoint(point, 1);
    heading = IsValid(cell.row, cell.col) && cell.row < m_nFixedRowCount;
  }
  // A heading opens nothing; the grid's own handling (fitting a column at
  // its border) still runs.
  if (!heading && (key || HandlesKey(flags, point.x, point.y))) {
    CWnd* page = GetPageView();
    // Inside a page view the page's instrument is opened, not the one of the table's current row.
    StockUserInfo* stock = page ? GetTableHost().GetPageStock(page) : GetCurrentStock();
    if (stock && stock->name[0]) {
      if (page && FindContainer()) GetTableHost().ToggleSplitUnit(this);
      OpenContractChart(stock, this, page, key ? flags : 0);
      NotifyTradeWindow();
      return;
    }
    // A key that finds no named instrument ends here, since its point is no real mouse position; a
    // mouse click goes on to the grid.
    if (key) return;
  }
  CQVGridCtrl::OnLButtonDblClk(flags, point);
}

// Tries the cases from the most special to the general one, and the order matters because each
// returns. Null does not mean failure: it is also the result when the command went to an existing
// page or when a table's instrument was shown through handOver.
CWnd* CQVGridTable::OpenContractChart(StockUserInfo* stock, CQVGridTable* table, CWnd* pageView, UINT key) {
  if (!stock) return nullptr;
  TableHost& host = GetTableHost();
  // Only the high byte decides: a type of 0x1403 masks to 0x1400 and counts as a block.
  if ((static_cast<uint16_t>(stock->codeInfo.type) & 0xFF00) == kBlockMarket) {
    if (key == VK_F5) return nullptr;
    table_input::SendBlockPageRequest(host.GetActiveChildFrame(), stock->GetName());
    return nullptr;
  }
  if (pageView && host.TestViewOption(pageView, kInPlaceOption)) {
    if (host.PageTakesTrendCommand(pageView)) pageView->SendMessage(WM_COMMAND, kTrendCommand, 0);
    return nullptr;
  }
  const bool chartStyle = GetPublicData()->IsPageStyle(kPageStyleChart) != 0;
  if (table && pageView && table->FindContainer() && key != VK_F5 && key != VK_RETURN) {
    const int panes = host.GetPaneCount(pageView);
    // A pane count of -1 also passes as fewer than 2. Enter and F5 never get here, so they go on
    // to open a page.
    if ((!host.IsOwnPage(pageView) || panes < 2) && chartStyle) {
      pageView->SendMessage(WM_COMMAND, kTrendCommand, 0);
      return nullptr;
    }
  }
  CArray<StockUserInfo*, StockUserInfo*> list;
  if (table) table->GetAllRowStocks(&list);
  if (chartStyle) {
    CWnd* frame = host.OpenDefaultPage(stock);
    if (!frame) return nullptr;
    CWnd* view = host.GetActivePageView(frame);
    if (!view) return nullptr;
    host.ShowStock(view, stock, list, 1);
    if (key == VK_RETURN) {
      if (table) host.ShowTrend(view, stock);
      else host.OpenTechAnalysis(view, stock);
    }
    return frame;
  }
  CWnd* target = table ? table->GetChildFrame() : host.GetActiveChildFrame();
  // Without a table the frame is simply returned for the caller to use. With one, the instrument
  // and the row list are shown in the frame's view, and the result is null.
  auto handOver = [&](CWnd* frame, bool refresh) -> CWnd* {
    if (!frame) return nullptr;
    if (!table) return frame;
    CWnd* view = host.GetActivePageView(frame);
    if (!view) return nullptr;
    host.ShowStock(view, stock, list, 0);
    if (refresh) host.RefreshPanes(view);
    return nullptr;
  };
  if (IsIndexCode(stock->codeInfo.type)) {
    // Page loading is off only while the page opens. It is turned on again before the frame is
    // checked, so a failed opening does not leave it off.
    host.SetPageLoading(false);
    CWnd* frame = host.OpenDefaultPage(stock);
    host.SetPageLoading(true);
    return handOver(frame, true);
  }
  const CString page = target ? host.GetPageNameForCommand(kTrendCommand, stock) : CString();
  // The trend page opens in the target frame when there is one and a page name is known; otherwise
  // the instrument's default page is used.
  if (target && !page.IsEmpty()) return handOver(host.OpenPageInFrame(target, page), false);
  host.SetPageLoading(false);
  CWnd* frame = host.OpenDefaultPage(stock);
  host.SetPageLoading(true);
  return handOver(frame, false);
}
