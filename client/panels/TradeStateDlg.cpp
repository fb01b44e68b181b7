/*
 * Fills three lists, one per market, with each instrument and the name of its trading state, then
 * rewrites single state cells as notifications come in. OnInitDialog loads the texts and columns,
 * fills the lists, registers the window for state messages and only then hands the controls to the
 * layout objects that OnSize drives. A notification is routed by the instrument's market to one
 * list, where the row is found by instrument code. The registration lasts until PostNcDestroy,
 * which ends it with the handle saved at start.
 */
#include "client/panels/TradeStateDlg.h"

#include <algorithm>
#include <vector>

#include "client/business/CodeTableMgr.h"
#include "client/business/CodeTexts.h"
#include "client/business/InstMgr.h"
#include "client/business/QuoteCache.h"
#include "client/controls/LayoutMgr.h"
#include "client/controls/ListStyle.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/panels/HoldingParts.h"
#include "client/panels/PanelsResource.h"

namespace {

constexpr int kRowHeight = 24;
// Each pair is a column key and its title. SetCellByKey and GetCellTextById address cells by these
// keys, so a key renamed here must be renamed in FillMarket and OnInstState too. The widths below
// match by position: 94 belongs to "Market".
const std::vector<std::pair<const char*, const char*>> kStateColumns = {
    {"Market", "市场"}, {"Inst", "合约代码"}, {"InstState", "交易状态"}};
// Widths that hold the longest market name, instrument and state whole in a
// market's list of an 800 by 600 screen.
const std::vector<int> kStateWidths = {94, 70, 80};

std::string SectionText(const char* section, const char* key, const char* text) {
  CConfigMgr& config = CConfigMgr::Instance();
  return config.ReadIniString(section, key, config.GetLanguageFilePath(), text);
}

// An empty code gives an empty cell without a table lookup. Otherwise the market decides which
// code table names the state.
std::string StateName(const std::string& marketId, const std::string& code) {
  if (code.empty()) return std::string();
  return CCodeTableMgr::GetCodeName(marketId == "60" ? "b_q_inst_stat" : "b_inst_stat", code);
}

// A screen narrower than the template has made the window narrower than its
// controls before they are laid out: they are drawn together across the
// client area first, each edge in proportion, with the template's margins
// on both sides, so that the layouts take them as they would have lain.
void SqueezeChildrenAcross(HWND parent) {
  RECT client;
  ::GetClientRect(parent, &client);
  // Starting values for a minimum and a maximum. Without children they stay as they are, so needed
  // equals client.right and the function returns without moving anything.
  int left = client.right, right = 0;
  for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    const RECT r = RectInParent(child);
    left = std::min<int>(left, r.left);
    right = std::max<int>(right, r.right);
  }
  // The leftmost control's margin is counted again on the right. Controls lying from 10 to 790
  // need 800.
  const int needed = right + left;
  if (needed <= client.right || client.right <= 0) return;
  // SWP_NOZORDER keeps the sibling order while the children are moved, so this walk still meets
  // each child once.
  for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    const RECT r = RectInParent(child);
    // Both edges are scaled, not the position and the width, so controls that share an edge still
    // share it after rounding. With 800 needed and 600 available, a control from 10 to 270 goes to
    // 7 and 202, which makes it 195 wide.
    const int x = int(static_cast<long long>(r.left) * client.right / needed);
    const int to = int(static_cast<long long>(r.right) * client.right / needed);
    ::SetWindowPos(child, nullptr, x, r.top, to - x, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

}  // namespace

BEGIN_MESSAGE_MAP(CTradeStateDlg, CBaseDialog)
ON_MESSAGE(kMsgInstState, OnInstState)
ON_WM_SIZE()
END_MESSAGE_MAP()

CTradeStateDlg::CTradeStateDlg(CWnd* parent, bool hosted) : CBaseDialog(IDD_TRADE_STATE, parent, hosted) {}

void CTradeStateDlg::DoDataExchange(CDataExchange* dx) {
  CBaseDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_STATE_SPOT_LIST, m_spot);
  DDX_Control(dx, IDC_STATE_DEFER_LIST, m_deferred);
  DDX_Control(dx, IDC_STATE_FORWARD_LIST, m_forward);
}

void CTradeStateDlg::LoadTexts() {
  SetWindowText(SectionText("Menu", "InstState", "交易状态").c_str());
  SetDlgItemText(IDOK, SectionText("Custom", "Close", "关闭").c_str());
  SetDlgItemText(IDC_STATE_SPOT_GROUP, SectionText("InstStateDlg", "SpotMarket", "现货市场").c_str());
  SetDlgItemText(IDC_STATE_DEFER_GROUP, SectionText("InstStateDlg", "DeferMarket", "延期（T+D）市场").c_str());
  SetDlgItemText(IDC_STATE_FORWARD_GROUP, SectionText("InstStateDlg", "ForwardMarket", "远期（T+5）市场").c_str());
}

void CTradeStateDlg::ApplyColors() {
  // A list without a window is skipped, so the colours may be applied before the controls are
  // bound.
  for (CMulLanListCtl* list : {&m_spot, &m_deferred, &m_forward})
    if (list->GetSafeHwnd()) ApplyListStyle(list, kRowHeight);
}

BOOL CTradeStateDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  LoadTexts();
  const std::string columns = FittedColumnFile("TradeState", kStateColumns, kStateWidths);
  for (CMulLanListCtl* list : {&m_spot, &m_deferred, &m_forward}) {
    list->SetItemHeight(kRowHeight);
    list->LoadColumns(columns.c_str());
  }
  // These pairs of list and market id must agree with ListOfMarket. Otherwise a notification would
  // search the wrong list and the shown state would stay old.
  FillMarket(m_spot, "00");
  FillMarket(m_forward, "01");
  FillMarket(m_deferred, "02");
  m_registered = m_hWnd;
  CMsgNotifyMgr::Instance().Register(kGroupInstState, m_hWnd);
  SqueezeChildrenAcross(m_hWnd);
  const auto item = [this](int id) { return ::GetDlgItem(m_hWnd, id); };
  constexpr int kKeepLeftEdgeAndHeight = TOOL::kMoveKeepLeftTop | TOOL::kMoveKeepLeftBottom;
  m_mover.SetParent(m_hWnd);
  for (int id : {IDC_STATE_SPOT_GROUP, IDC_STATE_SPOT_LIST, IDC_STATE_DEFER_GROUP, IDC_STATE_DEFER_LIST,
                 IDC_STATE_FORWARD_GROUP, IDC_STATE_FORWARD_LIST})
    m_mover.AddWindow(item(id), kKeepLeftEdgeAndHeight, nullptr);
  m_mover.AddWindow(item(IDOK), TOOL::kMoveKeepRightBottom, nullptr);
  // Groups and lists are given in the same order, spot, deferred, forward, so that each list keeps
  // its place with its group when the width is divided.
  m_groups.Init(m_hWnd, CRatioLayout::kHorizontal, 3, item(IDC_STATE_SPOT_GROUP), item(IDC_STATE_DEFER_GROUP),
                item(IDC_STATE_FORWARD_GROUP));
  m_lists.Init(m_hWnd, CRatioLayout::kHorizontal, 3, item(IDC_STATE_SPOT_LIST), item(IDC_STATE_DEFER_LIST),
               item(IDC_STATE_FORWARD_LIST));
  return TRUE;
}

void CTradeStateDlg::OnSize(UINT type, int cx, int cy) {
  CBaseDialog::OnSize(type, cx, cy);
  // A minimized window reports a client size of zero, and laying out for that would collapse the
  // controls.
  if (type == SIZE_MINIMIZED) return;
  m_mover.Relayout(cx, cy);
  m_groups.Relayout(cx, cy);
  m_lists.Relayout(cx, cy);
}

// Clears the list first, so a repeated call replaces the rows instead of adding to them. The
// states come from the quote cache here; later changes arrive through OnInstState.
void CTradeStateDlg::FillMarket(CMulLanListCtl& list, const std::string& marketId) {
  list.DeleteAllItems();
  std::vector<InstKey> ids;
  CInstMgr::Instance().FillInstList(ids, 1, MarketIdToIndex(marketId));
  const std::string market = CCodeTableMgr::GetCodeName("b_market_id", marketId);
  for (size_t i = 0; i < ids.size(); ++i) {
    const int row = list.InsertItem(int(i), "");
    SetCellByKey(list, row, "Market", market);
    SetCellByKey(list, row, "Inst", ids[i].instId);
    SetCellByKey(list, row, "InstState", StateName(marketId, CQuoteCache::Instance().GetInstState(ids[i].instId)));
  }
}

CMulLanListCtl* CTradeStateDlg::ListOfMarket(const std::string& marketId) {
  if (marketId == "00") return &m_spot;
  if (marketId == "02") return &m_deferred;
  if (marketId == "01") return &m_forward;
  return nullptr;
}

// Goes from the instrument to its kind, from that to a market id, and from that to a list: "02"
// leads to m_deferred. A null pointer, another market or an instrument without a row changes
// nothing, and no row is ever added here. The pointer is used only during the call.
LRESULT CTradeStateDlg::OnInstState(WPARAM wParam, LPARAM) {
  const auto* state = reinterpret_cast<const InstStateInfo*>(wParam);
  if (!state) return 1;
  const std::string marketId = GetMarketId(CInstMgr::Instance().GetInstKind(InstKey(state->instID)));
  CMulLanListCtl* list = ListOfMarket(marketId);
  if (!list) return 1;
  for (int row = 0; row < list->GetItemCount(); ++row) {
    if (std::string(list->GetCellTextById(row, "Inst")) != state->instID) continue;
    // ListOfMarket has let only "00", "01" and "02" through, and for these StateName uses this
    // same table.
    SetCellByKey(*list, row, "InstState", CCodeTableMgr::GetCodeName("b_inst_stat", state->tradeState));
    break;
  }
  return 1;
}

void CTradeStateDlg::PostNcDestroy() {
  // MFC has already detached the window when this runs, so m_hWnd is null and the saved handle has
  // to be used. It is null if the dialog was never initialised, and then there is nothing to
  // unregister.
  if (m_registered) CMsgNotifyMgr::Instance().Unregister(kGroupInstState, m_registered);
  m_registered = nullptr;
  CBaseDialog::PostNcDestroy();
}
