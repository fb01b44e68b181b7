/*
 * Shows the customer's positions with one row for each instrument and side, and turns a row into a
 * closing order, a reversal or a closing trial. The button bar only sends messages to its target,
 * and the panel then acts on the selected row. Rows follow the position cache: MergeRows adds,
 * updates and removes them, while OnFloatPL rewrites a single cell. Each row carries its key and
 * side as item data, from which MakeCloseOrder builds an order with fresh quantity and price.
 * CheckClosable and an optional confirmation come before SendCheckedOrder.
 */
#include "client/panels/PosiDlg.h"

#include <cstdlib>
#include <vector>

#include "client/business/CodeTexts.h"
#include "client/business/InstMgr.h"
#include "client/business/PriceText.h"
#include "client/business/QuoteCache.h"
#include "client/controls/SchemeLink.h"
#include "client/controls/Selectors.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/LanguageMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/foundation/TipsStore.h"
#include "client/panels/ConfirmDlg.h"
#include "client/panels/HoldingParts.h"
#include "client/panels/OrderChecks.h"
#include "client/panels/OrderCodes.h"
#include "client/panels/PanelsResource.h"
#include "client/panels/TradeDlg.h"
#include "client/trade/TradeHandler.h"

namespace {

constexpr const char kPosiListName[] = "Posi";
constexpr int kNoTipMode = 3;
constexpr int kReversePromptKind = 5;
constexpr double kPosiPriceTolerance = 0.001;
// The bar's layout.
constexpr int kPosiButtonWidth = 60;
constexpr int kButtonStart = 10;
constexpr int kTrialExtra = 30;
constexpr int kTrialExtraEnglish = 50;
constexpr int kMaxGap = 20;
constexpr int kMinGap = 10;

const std::vector<std::pair<const char*, const char*>> kPosiColumns = {
    {"prod_code", "合约代码"}, {"long_short", "多空方向"}, {"all_posi", "持仓量"},    {"yes_posi", "昨仓"},
    {"tod_posi", "今仓"},      {"useful_posi", "可用"},    {"avg_price", "持仓均价"}, {"open_avg", "开仓均价"},
    {"posi_pl", "浮动盈亏"},   {"gua_money", "保证金"},
};

std::string LongText() { return CustomText("LongPosi", "多仓"); }
std::string ShortText() { return CustomText("ShortPosi", "空仓"); }

// Null means a row out of range or one whose data is not set yet, as happens between InsertItem
// and SetItemData in UpsertRow. Callers have to test for it.
PosiRowData* RowData(CListControl& list, int row) {
  if (row < 0 || row >= list.GetItemCount()) return nullptr;
  return reinterpret_cast<PosiRowData*>(list.GetItemData(row));
}

// The orders a panel builds go out as ordinary orders.
void AsOrdinaryOrder(OrderParam& order) {
  // OrderRefusal turns away an order with an empty instruction, so an order built from a row needs
  // this before it is sent.
  if (order.orderCmd.empty()) order.orderCmd = "0";
}

}  // namespace

int GetClosableAmount(const InstKey& key, bool isLong) {
  int amount = 0;
  // A failed lookup counts as nothing to close, which CheckClosable then refuses as a quantity of
  // 0.
  return CCustPosiCache::Instance().GetSideCanUse(amount, key, isLong) ? amount : 0;
}

// ---- the bar ----

BEGIN_MESSAGE_MAP(CPosiCtrlDlg, CBaseDialog)
ON_WM_SIZE()
END_MESSAGE_MAP()

CPosiCtrlDlg::CPosiCtrlDlg(CWnd* parent) : CBaseDialog(IDD_POSI_CTRL, parent, false) {}

BOOL CPosiCtrlDlg::CreateBar(CWnd* parent) {
  if (!Create(IDD_POSI_CTRL, parent)) return FALSE;
  ShowWindow(SW_SHOW);
  return TRUE;
}

BOOL CPosiCtrlDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
  // The buttons start without captions and with provisional sizes; LoadTexts and LayoutButtons
  // below give them their final ones.
  m_trial.Create("", style, CRect(0, 0, kPosiButtonWidth + kTrialExtra, 20), this, kIdPosiTrial);
  m_close.Create("", style, CRect(0, 0, kPosiButtonWidth, 20), this, kIdPosiClose);
  m_reverse.Create("", style, CRect(0, 0, kPosiButtonWidth, 20), this, kIdPosiReverse);
  LoadTexts();
  LayoutButtons();
  return TRUE;
}

void CPosiCtrlDlg::LoadTexts() {
  if (::IsWindow(m_trial.GetSafeHwnd())) m_trial.SetWindowText(CustomText("PreLiqClearing", "平仓试算").c_str());
  if (::IsWindow(m_close.GetSafeHwnd())) m_close.SetWindowText(CustomText("Position_Close", "平仓").c_str());
  if (::IsWindow(m_reverse.GetSafeHwnd())) m_reverse.SetWindowText(CustomText("Position_Reverse", "反手").c_str());
}

CMyButton& CPosiCtrlDlg::Button(UINT id) {
  // Any id other than the trial and close ids yields the reverse button.
  return id == kIdPosiTrial ? m_trial : id == kIdPosiClose ? m_close : m_reverse;
}

void CPosiCtrlDlg::LayoutButtons() {
  CRect client;
  GetClientRect(&client);
  int x = kButtonStart;
  const int y = client.top + 1;
  const int height = client.Height() - 2;
  // The free width is shared out as three gaps. A client width of 320 leaves 90, so 30 each, cut
  // to 20; a width of 260 gives exactly 10. A width of 245 gives 5, which is below the minimum, so
  // the left margin shrinks to 5 as well.
  int gap = (client.Width() - 3 * kPosiButtonWidth - 2 * kButtonStart - kTrialExtra) / 3;
  if (gap > kMaxGap) gap = kMaxGap;
  else if (gap < kMinGap) x = gap;
  const bool english = CConfigMgr::Instance().GetLanguage() == 1;
  const struct {
    CMyButton* button;
    int width;
  } buttons[] = {{&m_trial, kPosiButtonWidth + (english ? kTrialExtraEnglish : kTrialExtra)},
                 {&m_close, kPosiButtonWidth},
                 {&m_reverse, kPosiButtonWidth}};
  for (const auto& b : buttons) {
    // A size message can arrive while the dialog is still being created, before OnInitDialog has
    // made the buttons.
    if (!::IsWindow(b.button->GetSafeHwnd())) continue;
    b.button->MoveWindow(x, y, b.width, height);
    x += b.width + gap;
  }
}

void CPosiCtrlDlg::OnSize(UINT type, int cx, int cy) {
  CBaseDialog::OnSize(type, cx, cy);
  LayoutButtons();
}

BOOL CPosiCtrlDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT message = id == kIdPosiTrial     ? kMsgPosiTrial
                       : id == kIdPosiClose   ? kMsgPosiClose
                       : id == kIdPosiReverse ? kMsgPosiReverse
                                              : 0;
  // Other notifications of the three buttons, and commands of other controls, go on to the base
  // class.
  if (message == 0 || HIWORD(wParam) != BN_CLICKED) return CBaseDialog::OnCommand(wParam, lParam);
  // The message is sent, not posted, so the panel has finished its work, dialogs included, before
  // the click returns. Without a live target the click is still swallowed.
  if (m_target && ::IsWindow(m_target->GetSafeHwnd())) m_target->SendMessage(message, 0, 0);
  return TRUE;
}

// ---- the panel ----

BEGIN_MESSAGE_MAP(CPosiDlg, CAutoAdjustScrollCtrlBaseDlg)
ON_COMMAND(kCommandPosiRefresh, OnRefresh)
ON_NOTIFY(NM_CLICK, kListControlId, OnListClick)
ON_NOTIFY(NM_DBLCLK, kListControlId, OnListDoubleClick)
ON_MESSAGE(kMsgPosiClose, OnCloseSelected)
ON_MESSAGE(kMsgPosiReverse, OnReverseSelected)
ON_MESSAGE(kMsgPosiTrial, OnTrialSelected)
ON_MESSAGE(kMsgPositionsUpdated, OnPositionsUpdated)
ON_MESSAGE(kMsgPosiFloatPL, OnFloatPL)
END_MESSAGE_MAP()

CPosiDlg::CPosiDlg(CWnd* parent) : CAutoAdjustScrollCtrlBaseDlg(parent), m_bar(nullptr) {
  SetPageKind(kPosiPanelKind);
  SetListName(kPosiListName);
  SetListId(kPosiListId);
  // Nothing in this class frees the data of a row once it is attached. The calls that delete rows
  // rely on the list knowing the type it owns.
  m_list.SetOwnedItemType<PosiRowData>();
}

BOOL CPosiDlg::OnInitDialog() {
  CAutoAdjustScrollCtrlBaseDlg::OnInitDialog();
  // The bar is a child of the list, while its messages go to the panel. If it cannot be created,
  // the panel goes on without it.
  if (m_bar.CreateBar(&m_list)) {
    m_bar.SetTargetWnd(this);
    m_list.SetCompanionWnd(&m_bar);
    m_list.SetCompanionWidth(kPosiBarWidth);
    SetCompanionWnd(&m_bar);
  }
  CRect client;
  GetClientRect(&client);
  // The bar is attached only now, so the panel sends itself its current size to have everything
  // laid out again with the bar in place.
  SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
  // The handle is kept separately because MFC has already cleared m_hWnd when PostNcDestroy runs,
  // and unregistering needs the same value.
  m_registered = m_hWnd;
  CMsgNotifyMgr::Instance().Register(kGroupHoldings, m_hWnd);
  CMsgNotifyMgr::Instance().Register(kGroupFloatPL, m_hWnd);
  return TRUE;
}

void CPosiDlg::PostNcDestroy() {
  if (m_registered) {
    CMsgNotifyMgr::Instance().Unregister(kGroupFloatPL, m_registered);
    CMsgNotifyMgr::Instance().Unregister(kGroupHoldings, m_registered);
    m_registered = nullptr;
  }
  // The base class goes last, since modeless dialogs commonly delete themselves at this point and
  // no member may be touched afterwards.
  CAutoAdjustScrollCtrlBaseDlg::PostNcDestroy();
}

BOOL CPosiDlg::PreTranslateMessage(MSG* msg) {
  // Tab moves into the button bar instead of taking the usual dialog navigation, as long as the
  // bar has a window.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && ::IsWindow(m_bar.GetSafeHwnd())) {
    m_bar.SetFocus();
    return TRUE;
  }
  return CAutoAdjustScrollCtrlBaseDlg::PreTranslateMessage(msg);
}

void CPosiDlg::AppendMenuItems(CMenu* menu) {
  CListBaseDlg::AppendMenuItems(menu);
  menu->AppendMenu(MF_STRING, kCommandPosiRefresh, CustomText("Refresh", "刷新").c_str());
}

void CPosiDlg::LoadListColumns() {
  HoldingColumnFile(kPosiListName, kPosiColumns);
  CAutoAdjustScrollCtrlBaseDlg::LoadListColumns();
}

void CPosiDlg::FillList() {
  // Emptying the list first makes MergeRows build every row anew, whereas a position update keeps
  // the rows that are still held.
  m_list.DeleteAllItems();
  MergeRows();
}

int CPosiDlg::FindRow(const InstKey& key, bool isLong) {
  for (int row = 0; row < m_list.GetItemCount(); ++row)
    if (const PosiRowData* data = RowData(m_list, row))
      if (data->key == key && data->is_long == isLong) return row;
  return -1;
}

void CPosiDlg::MergeRows() {
  // Both maps are copies, so the removal and the update below work on the same state even if the
  // cache changes meanwhile.
  const PosiMap defer = CCustPosiCache::Instance().CopyPosiMap();
  const PosiMap forward = CCustPosiCache::Instance().CopyForwardPosiMap();
  auto held = [](const PosiMap& map, const PosiRowData& data) {
    const auto it = map.find(data.key);
    if (it == map.end()) return false;
    const PosiSide& side = data.is_long ? it->second.longSide : it->second.shortSide;
    return side.counts[kPosiAmount] > 0;
  };
  // This pass is needed for instruments that have left both maps, which the update loop below
  // never visits. The index moves on only when a row stays, because a deletion shifts the next row
  // into the same place.
  for (int row = 0; row < m_list.GetItemCount();) {
    const PosiRowData* data = RowData(m_list, row);
    if (data && (held(defer, *data) || held(forward, *data))) ++row;
    else m_list.DeleteItem(row);
  }
  for (const PosiMap* map : {&defer, &forward})
    for (const auto& [key, entry] : *map) {
      UpsertRow(entry.longSide, key);
      UpsertRow(entry.shortSide, key);
    }
  ColourDirections();
}

void CPosiDlg::UpsertRow(const PosiSide& side, const InstKey& key) {
  const bool isLong = side.isLong != 0;
  // A side that is no longer held loses its row, and one that never had a row gets none.
  if (side.counts[kPosiAmount] < 1) {
    const int row = FindRow(key, isLong);
    if (row >= 0) m_list.DeleteItem(row);
    return;
  }
  int row = -1;
  int lastOfInst = -1;
  for (int i = 0; i < m_list.GetItemCount(); ++i) {
    const PosiRowData* data = RowData(m_list, i);
    if (!data || data->key != key) continue;
    if (data->is_long == isLong) {
      row = i;
      break;
    }
    // Remembers where the other side of the same instrument stands, so that a new row can be
    // placed next to it.
    lastOfInst = i;
  }
  if (row < 0) {
    // An instrument without rows starts at the top. Otherwise a long row goes below its short row
    // and a short row takes the place of the long one, pushing it down. When both are new, the
    // long side enters at 0, then the short side enters at 0 and the long row moves to 1.
    row = lastOfInst < 0 ? 0 : isLong ? lastOfInst + 1 : lastOfInst;
    auto* data = new PosiRowData{key, isLong};
    // The returned index is used from here on, since the list may put the row elsewhere. After a
    // failure the list never received the data, so it is deleted here.
    row = m_list.InsertItem(row, "");
    if (row < 0) {
      delete data;
      return;
    }
    m_list.SetItemData(row, reinterpret_cast<DWORD_PTR>(data));
  }
  FillRow(row, side, key);
}

void CPosiDlg::FillRow(int row, const PosiSide& side, const InstKey& key) {
  auto amount = [](double value) { return FormatAmount(value, 2); };
  // Cells are addressed by column id, not by position, so the values do not depend on the order of
  // the columns.
  SetCellByKey(m_list, row, "prod_code", key.instId);
  SetCellByKey(m_list, row, "long_short", side.isLong ? LongText() : ShortText());
  SetCellByKey(m_list, row, "all_posi", std::to_string(side.counts[kPosiAmount]));
  SetCellByKey(m_list, row, "yes_posi", std::to_string(side.counts[kPosiPrevAmount]));
  SetCellByKey(m_list, row, "tod_posi", std::to_string(side.counts[kPosiTodayOpen]));
  SetCellByKey(m_list, row, "useful_posi", std::to_string(side.counts[kPosiCanUse]));
  SetCellByKey(m_list, row, "avg_price", amount(side.prices[kPosiAvgPrice]));
  SetCellByKey(m_list, row, "open_avg", amount(side.prices[kPosiOpenAvgPrice]));
  SetCellByKey(m_list, row, "posi_pl", amount(side.prices[kPosiFloatPL]));
  SetCellByKey(m_list, row, "gua_money", amount(side.prices[kPosiMargin]));
}

void CPosiDlg::ColourDirections() {
  // Colours belong to row indexes, which a merge moves: all again.
  m_list.ClearCellColors();
  const int column = m_list.FindColumnById("long_short");
  if (column < 0) return;
  const std::string longText = LongText();
  const std::string shortText = ShortText();
  for (int row = 0; row < m_list.GetItemCount(); ++row) {
    CString text = m_list.GetItemText(row, column);
    // The direction is recognised by the cell's text, so it has to match the words that FillRow
    // writes. Texts other than these two get no colour.
    text.Trim();
    // A stored colour covers the background too, so the stripe colour of the row is passed along
    // to keep the alternating pattern.
    const COLORREF back = row % 2 == 0 ? m_list.GetEvenRowColor() : m_list.GetOddRowColor();
    if (text == longText.c_str()) m_list.StoreCellColor(row, column, SchemeColor("clrPriceBull"), back);
    else if (text == shortText.c_str()) m_list.StoreCellColor(row, column, SchemeColor("clrPriceBearish"), back);
  }
  m_list.Invalidate(FALSE);
}

bool CPosiDlg::MakeCloseOrder(int row, OrderParam& order) {
  const PosiRowData* data = RowData(m_list, row);
  if (!data) return false;
  // Clears whatever the caller's order held, so that no field of an earlier order survives.
  order = OrderParam();
  order.key = data->key;
  // A long position is closed by selling at the bid and a short one by buying at the ask, so side
  // and price type have to be chosen from the same flag.
  order.tradeType.Set(data->is_long ? kSideSell : kSideBuy, kKindClose);
  // The quantity comes from the cache at this moment, not from the cell, which may show an older
  // number.
  order.amount = GetClosableAmount(data->key, data->is_long);
  double price = 0;
  if (!CQuoteCache::Instance().GetQuoteValue(price, data->is_long ? kPriceTypeBid : kPriceTypeAsk, data->key))
    price = 0;
  order.price = RoundOrderPrice(price);
  AsOrdinaryOrder(order);
  return true;
}

// The forward texts are passed in because closing and reversing word that refusal differently; the
// other messages are shared.
bool CPosiDlg::CheckClosable(const OrderParam& order, const char* forwardKey, const char* forwardText) {
  CAppContext& app = CAppContext::Instance();
  if (CInstMgr::Instance().GetInstKind(order.key) == kMarketForward) {
    app.ShowMessage(TipsText(forwardKey, forwardText), this);
    return false;
  }
  // A missing quote leaves the price at 0, but the rounding in MakeCloseOrder may add a tiny
  // amount, so an exact comparison could miss it.
  if (CompareDouble(order.price, 0, kPosiPriceTolerance) == 0) {
    app.ShowMessage(order.tradeType.bs == kSideSell ? TipsText("NoBid1", "当前市场不存在买一价，不允许此操作！")
                                                    : TipsText("NoAsk1", "当前市场不存在卖一价，不允许此操作！"),
                    this);
    return false;
  }
  // An order without a quantity is refused before any question.
  if (order.amount <= 0) {
    app.ShowMessage(TipsText("AmountNull", "手数必须大于0！"), this);
    return false;
  }
  return true;
}

int CPosiDlg::SelectedRow() {
  // The mark is -1 when no row was chosen. The message is shown here, so callers only have to stop
  // on a negative row.
  const int row = m_list.GetSelectionMark();
  if (row < 0) CAppContext::Instance().ShowMessage(TipsText("SelNull", "当前没有选中项！"), this);
  return row;
}

void CPosiDlg::ClosePosition(int row) {
  OrderParam order;
  if (!MakeCloseOrder(row, order)) return;
  if (!CheckClosable(order, "ForwardNoCovPosi", "远期合约，不允许平仓操作！")) return;
  CConfigMgr& config = CConfigMgr::Instance();
  if (config.m_CovPosiConfirm) {
    const std::string colon = "：";
    const std::string body =
        CustomText("Inst", "合约代码") + colon + order.key.instId + "\r\n" + CustomText("LongShort", "多空方向") +
        colon + (order.tradeType.bs == kSideSell ? LongText() : ShortText()) + "\r\n" +
        TipsText("CovAmount", "平仓数量") + colon + std::to_string(order.amount) + "\r\n" +
        CustomText("Price", "价格") + colon + FormatInstPrice(order.price, order.key.instId) + "\r\n";
    if (!ConfirmWithOption(TipsText("CovConfirm", "平仓确认"), body, config.m_CovPosiConfirm, "CovPosiConfirm", this))
      return;
  }
  RspPlaceOrder rsp;
  // The handler gets a fixed tip mode because the panel reports the outcome itself on the next
  // line, following the user's feedback options.
  const int result = SendCheckedOrder(rsp, order, kNoTipMode, false);
  ShowOrderResultTip(order, result, rsp.rsp_msg, OrderTipMode());
}

void CPosiDlg::ReversePosition(int row) {
  OrderParam closing;
  if (!MakeCloseOrder(row, closing)) return;
  if (!CheckClosable(closing, "ForwardNoOppPosi", "远期合约，不支持反手操作！")) return;
  // The second order keeps side, quantity and price, and only its kind changes. Reversing a long
  // position of 5 sells 5 to close and then sells 5 to open a short one.
  OrderParam opening = closing;
  opening.tradeType.kind = kKindOpen;
  CConfigMgr& config = CConfigMgr::Instance();
  if (config.m_OppCovConfirm) {
    const std::string body = "平仓：" + FormatOrderLine(closing) + "\r\n开仓：" + FormatOrderLine(opening) + "\r\n";
    if (!ConfirmWithOption(TipsText("OppConfirm", "反手平仓确认"), body, config.m_OppCovConfirm, "OppCovConfirm", this))
      return;
  }
  // Read once before sending, so that the tips of both orders follow the same options.
  const int mode = OrderTipMode();
  RspPlaceOrder closeRsp;
  const int closed = SendCheckedOrder(closeRsp, closing, kNoTipMode, false);
  ShowOrderResultTip(closing, closed, closeRsp.rsp_msg, mode);
  // The opening order depends on the closing one. After any nonzero result it is not sent, so the
  // old position is not joined by a new one on the other side.
  if (closed != 0) return;
  RspPlaceOrder openRsp;
  const int opened = SendCheckedOrder(openRsp, opening, kNoTipMode, false);
  CLanguageMgr& texts = CLanguageMgr::Instance();
  const std::string colon = texts.GetColon();
  PromptMsg tip;
  tip.kind = kReversePromptKind;
  tip.popup = 1;
  const std::string closeWord = TipsText("CovPosi", "平仓");
  const std::string openWord = TipsText("OpenPosi", "开仓");
  if (opened != 0) {
    // Closed but not opened again: told whatever the options, popped up
    // only when they show failures.
    tip.popup = TipModeShowsFailure(mode) ? 1 : 0;
    tip.body = closeWord + CustomText("sus", "成功") + colon + FormatOrderLine(closing) + "\r\n" + openWord +
               CustomText("failed", "失败") + colon + FormatOrderLine(opening) + "\r\n";
    CAppContext::Instance().AddPrompt(tip);
  } else if (TipModeShowsSuccess(mode) && opened == 0) {
    tip.body =
        closeWord + colon + FormatOrderLine(closing) + "\r\n" + openWord + colon + FormatOrderLine(opening) + "\r\n";
    CAppContext::Instance().AddPrompt(tip);
  }
}

void CPosiDlg::OpenTrial(int row) {
  const std::string instId = m_list.GetCellTextById(row, "prod_code").GetString();
  if (CInstMgr::Instance().GetInstKind(InstKey(instId)) == kMarketForward) {
    CAppContext::Instance().ShowMessage(TipsText("ForwardNoPosiSS", "远期合约，不支持平仓试算操作！"), this);
    return;
  }
  // The message carries the address of this local order, so a receiver has to copy what it wants
  // to keep beyond the call.
  OrderParam order = TrialOrder(row);
  CAppContext::Instance().SendMainWndMsg(kMsgOpenCloseTrial, reinterpret_cast<WPARAM>(&order), 0);
}

OrderParam CPosiDlg::TrialOrder(int row) {
  OrderParam order;
  // The key made from the cell is a fallback; the row data, when present, replaces it and also
  // supplies the side.
  order.key = InstKey(m_list.GetCellTextById(row, "prod_code").GetString());
  if (const PosiRowData* data = RowData(m_list, row)) {
    order.key = data->key;
    order.tradeType.Set(data->is_long ? kSideSell : kSideBuy, kKindClose);
  }
  // Unlike MakeCloseOrder, the trial takes the usable quantity shown in the list. A cell without a
  // number gives 0.
  order.amount = std::atoi(m_list.GetCellTextById(row, "useful_posi").GetString());
  order.price = 0;
  return order;
}

bool CPosiDlg::FirstTrialOrder(OrderParam& order) {
  for (int row = 0; row < m_list.GetItemCount(); ++row) {
    const std::string instId = m_list.GetCellTextById(row, "prod_code").GetString();
    // Forward contracts have no trial, so the search passes over them. When no row fits, the
    // caller's order stays untouched.
    if (instId.empty() || CInstMgr::Instance().GetInstKind(InstKey(instId)) == kMarketForward) continue;
    order = TrialOrder(row);
    return true;
  }
  return false;
}

LRESULT CPosiDlg::OnCloseSelected(WPARAM, LPARAM) {
  const int row = SelectedRow();
  if (row >= 0) ClosePosition(row);
  return 0;
}

LRESULT CPosiDlg::OnReverseSelected(WPARAM, LPARAM) {
  const int row = SelectedRow();
  if (row >= 0) ReversePosition(row);
  return 0;
}

LRESULT CPosiDlg::OnTrialSelected(WPARAM, LPARAM) {
  const int row = SelectedRow();
  if (row >= 0) OpenTrial(row);
  return 0;
}

void CPosiDlg::OnListClick(NMHDR* header, LRESULT* result) {
  const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(header);
  OrderParam order;
  // A click on empty space has a negative item. The proposal points to a local order, so it is
  // valid for its receivers only during Notify.
  if (activate && activate->iItem >= 0 && CConfigMgr::Instance().m_ClickUpdateOrder &&
      MakeCloseOrder(activate->iItem, order))
    CMsgNotifyMgr::Instance().Notify(kGroupOrderProposal, kMsgOrderProposal, reinterpret_cast<WPARAM>(&order), 0);
  if (activate && activate->iItem >= 0) SetFocus();
  *result = 0;
}

void CPosiDlg::OnListDoubleClick(NMHDR* header, LRESULT* result) {
  const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(header);
  *result = 0;
  if (!activate || activate->iItem < 0) return;
  OrderParam order;
  if (CConfigMgr::Instance().m_DClickSendOrder && MakeCloseOrder(activate->iItem, order)) {
    // The proposal goes out before the closing starts. ClosePosition then builds its own order, so
    // its quantity or price can be newer than the proposed one.
    CMsgNotifyMgr::Instance().Notify(kGroupOrderProposal, kMsgOrderProposal, reinterpret_cast<WPARAM>(&order), 0);
    ClosePosition(activate->iItem);
  }
  SetFocus();
}

void CPosiDlg::OnRefresh() {
  ReqUserInfo req;
  req.qry_forward = "1";
  req.qry_defer = "1";
  // The answer is not read here; the list changes when the panel receives kMsgPositionsUpdated.
  RspUserInfo rsp;
  CTradeHandler::Instance().QueryUserInfo(rsp, req, 2);
}

LRESULT CPosiDlg::OnPositionsUpdated(WPARAM, LPARAM) {
  // Merging instead of refilling leaves rows that are still held in the list, so they are not
  // recreated at every update.
  MergeRows();
  return 0;
}

LRESULT CPosiDlg::OnFloatPL(WPARAM wParam, LPARAM) {
  const auto* entry = reinterpret_cast<const PosiEntry*>(wParam);
  if (!entry) return 0;
  for (const PosiSide* side : {&entry->longSide, &entry->shortSide}) {
    // The side follows from which member of the entry is being visited. A side without a row is
    // skipped, since adding rows is left to MergeRows.
    const int row = FindRow(entry->key, side == &entry->longSide);
    if (row >= 0) SetCellByKey(m_list, row, "posi_pl", FormatInstPrice(side->prices[kPosiFloatPL], entry->key.instId));
  }
  return 0;
}
