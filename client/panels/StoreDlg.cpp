/*
 * Shows the customer's stored stock and turns a row into a spot sale at the best bid. FillList
 * rebuilds the rows from the position cache when a storage message arrives, and a row keeps only
 * its displayed text, so MakeSellOrder goes back to the cache for the amounts. A click passes the
 * resulting order to the order entry group; a double click does the same and then runs SellRow,
 * which checks, optionally confirms and sends. The window registers for holdings notices in
 * OnInitDialog and unregisters in PostNcDestroy.
 */
#include "client/panels/StoreDlg.h"

#include "client/business/CustPosiCache.h"
#include "client/business/InstMgr.h"
#include "client/business/PriceText.h"
#include "client/business/QuoteCache.h"
#include "client/business/VarietyTables.h"
#include "client/controls/Selectors.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/LanguageMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/panels/ConfirmDlg.h"
#include "client/panels/OrderChecks.h"
#include "client/panels/OrderCodes.h"
#include "client/panels/PanelsResource.h"
#include "client/panels/TradeDlg.h"
#include "client/trade/TradeHandler.h"

namespace {

constexpr const char kStoreListName[] = "Store";
// Usable stock is counted in grams; dividing by this gives the kilograms shown in the
// confirmation, so 2500 becomes 2.5.
constexpr double kGramsPerKg = 1000.0;
constexpr double kStorePriceTolerance = 0.001;
constexpr int kStoreButtonWidth = 60;
constexpr int kButtonWidthEnglish = 120;
constexpr int kStoreButtonHeight = 18;

// FillList writes cells by these same keys, and MakeSellOrder reads "prod_code" back to find the
// entry, so a key changed here must change there too.
const std::vector<std::pair<const char*, const char*>> kStoreColumns = {
    {"prod_code", "品种"},       {"all_amt", "库存总量"},       {"useful_amt", "可用库存"},
    {"exch_freeze", "交易冻结"}, {"s_offset_froz", "充抵冻结"},
};

std::string StorAmount(int value) { return FormatAmount(value, 0); }

constexpr int kSpotMarketKind = 0;
constexpr int kTableMarket = 1;

// The instrument a sale of the stock under `stored` sells: the key itself
// when it names an instrument; else, as storage is held under the
// variety's name, a spot instrument of that variety, the first in the
// table's order that has a best bid (else the first). The key itself when
// no spot instrument is of that variety.
InstKey SaleInstrument(const InstKey& stored) {
  const CInstMgr& insts = CInstMgr::Instance();
  // A key that already names an instrument is sold as it is, whether or not it has a bid.
  if (insts.FindInst(stored)) return stored;
  std::vector<InstKey> spot;
  insts.CollectInstIds(spot, kTableMarket, kSpotMarketKind, "");
  // Starting from the stored key makes it the result when no instrument in the loop matches.
  InstKey first = stored;
  bool found = false;
  for (const InstKey& key : spot) {
    const InstInfo* info = insts.FindInst(key);
    // The stored key holds a variety name while the table holds variety ids, so each id is
    // translated to its name before comparing.
    if (!info || info->varietyId.empty() || CVarietyMgr::GetVarietyName(info->varietyId) != stored.instId) continue;
    double bid = 0;
    // With matching instruments A, B and C bidding 0, 5 and 6, this returns B: the first positive
    // bid wins, not the highest.
    if (CQuoteCache::Instance().GetQuoteValue(bid, kPriceTypeBid, key) && bid > 0) return key;
    // Only the first match is remembered; if A, B and C all lack a bid, the result is A, and the
    // sale later stops for want of a price.
    if (!found) first = key, found = true;
  }
  return first;
}

}  // namespace

// The take-delivery entry uses the button's control id as a window message number, so
// OnTakeDelivery answers that message and not a WM_COMMAND.
BEGIN_MESSAGE_MAP(CStoreDlg, CAutoAdjustScrollCtrlBaseDlg)
ON_COMMAND(kCommandStoreRefresh, OnRefresh)
ON_NOTIFY(NM_CLICK, kListControlId, OnListClick)
ON_NOTIFY(NM_DBLCLK, kListControlId, OnListDoubleClick)
ON_MESSAGE(kMsgStorageUpdated, OnStorageUpdated)
ON_MESSAGE(IDC_STORE_TAKE_DELIVERY, OnTakeDelivery)
END_MESSAGE_MAP()

CStoreDlg::CStoreDlg(CWnd* parent) : CAutoAdjustScrollCtrlBaseDlg(parent) {
  SetPageKind(kStorePanelKind);
  SetListName(kStoreListName);
  SetListId(kStoreListId);
}

BOOL CStoreDlg::OnInitDialog() {
  CAutoAdjustScrollCtrlBaseDlg::OnInitDialog();
  // The handle is kept because MFC has already detached the window, leaving m_hWnd null, by the
  // time PostNcDestroy has to unregister it.
  m_registered = m_hWnd;
  CMsgNotifyMgr::Instance().Register(kGroupHoldings, m_hWnd);
  // The button is a child of the strip, so it is made only once the strip exists; if the strip
  // fails, the page still opens, without the button.
  if (m_bar.CreateStrip(&m_list, this)) {
    const int width = CConfigMgr::Instance().GetLanguage() == 1 ? kButtonWidthEnglish : kStoreButtonWidth;
    m_takeDelivery.Create(CustomText("Inventory_TakeDelivery", "提货").c_str(),
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, CRect(0, 0, width, kStoreButtonHeight),
                          &m_bar, IDC_STORE_TAKE_DELIVERY);
    m_bar.AddChild(&m_takeDelivery);
    m_bar.LayoutChildren();
    m_list.SetCompanionWnd(&m_bar);
    m_list.SetCompanionWidth(kStoreBarWidth);
    SetCompanionWnd(&m_bar);
  }
  return TRUE;
}

void CStoreDlg::PostNcDestroy() {
  if (m_registered) {
    CMsgNotifyMgr::Instance().Unregister(kGroupHoldings, m_registered);
    m_registered = nullptr;
  }
  CAutoAdjustScrollCtrlBaseDlg::PostNcDestroy();
}

// Tab moves the focus to the strip and is swallowed here. The window test lets the key take its
// usual way when the strip was not created.
BOOL CStoreDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && ::IsWindow(m_bar.GetSafeHwnd())) {
    m_bar.SetFocus();
    return TRUE;
  }
  return CAutoAdjustScrollCtrlBaseDlg::PreTranslateMessage(msg);
}

LRESULT CStoreDlg::OnTakeDelivery(WPARAM, LPARAM) {
  // Sent with a zero lParam, as a menu command would be, so the main window opens the dialog
  // through its command handling.
  CAppContext::Instance().SendMainWndMsg(WM_COMMAND, kCommandTakeDelivery, 0);
  return 0;
}

void CStoreDlg::AppendMenuItems(CMenu* menu) {
  CListBaseDlg::AppendMenuItems(menu);
  menu->AppendMenu(MF_STRING, kCommandStoreRefresh, CustomText("Refresh", "刷新").c_str());
}

void CStoreDlg::LoadListColumns() {
  HoldingColumnFile(kStoreListName, kStoreColumns);
  CAutoAdjustScrollCtrlBaseDlg::LoadListColumns();
}

void CStoreDlg::FillList() {
  m_list.DeleteAllItems();
  // The loop runs over a local copy, so a change of the cache during the fill does not disturb the
  // iteration.
  const StorMap storage = CCustPosiCache::Instance().CopyPosiMap2();
  for (const auto& [key, entry] : storage) {
    const int row = m_list.InsertItem(m_list.GetItemCount(), "");
    if (row < 0) continue;
    SetCellByKey(m_list, row, "prod_code", key.instId);
    SetCellByKey(m_list, row, "all_amt", StorAmount(entry.counts[kStorCurrAmt]));
    SetCellByKey(m_list, row, "useful_amt", StorAmount(entry.counts[kStorCanUseAmt]));
    SetCellByKey(m_list, row, "exch_freeze", StorAmount(entry.counts[kStorEntrSellAmt]));
    SetCellByKey(m_list, row, "s_offset_froz", StorAmount(entry.counts[kStorOffsetFroz]));
  }
}

// Builds the sale from the cache and not from the displayed amounts, so it uses current stock even
// when the list is behind. On false the caller's order is untouched, since it is reset only after
// the lookup succeeds.
bool CStoreDlg::MakeSellOrder(int row, OrderParam& order) {
  if (row < 0 || row >= m_list.GetItemCount()) return false;
  const InstKey key(m_list.GetCellTextById(row, "prod_code").GetString(), 1);
  const StorMap storage = CCustPosiCache::Instance().CopyPosiMap2();
  const auto it = storage.find(key);
  if (it == storage.end()) return false;
  const int usable = it->second.counts[kStorCanUseAmt];
  order = OrderParam();
  // The instrument must be settled first: both the conversion to lots and the bid below depend on
  // it.
  order.key = SaleInstrument(it->first);
  order.tradeType.Set(kSideSell, kKindSpot);
  // price2 carries the weight in kilograms here, not a price; SellRow prints it as the weight
  // sold.
  order.price2 = usable / kGramsPerKg;
  order.amount = CInstMgr::Instance().WeightToLots(usable, order.key);
  double bid = 0;
  // A missing quote becomes a price of 0. The order is still built, so a click can propose it, but
  // SellRow refuses to send it.
  if (!CQuoteCache::Instance().GetQuoteValue(bid, kPriceTypeBid, order.key)) bid = 0;
  order.price = bid;
  order.orderCmd = "0";
  return true;
}

// Builds its own order from the row, so what is sent reflects the cache and the bid at this
// moment, not the order proposed just before. Price and amount are checked before the
// confirmation, so the user is not asked about a sale that cannot go out.
void CStoreDlg::SellRow(int row) {
  OrderParam order;
  if (!MakeSellOrder(row, order)) return;
  CAppContext& app = CAppContext::Instance();
  if (CompareDouble(order.price, 0, kStorePriceTolerance) == 0) {
    app.ShowMessage(TipsText("NoBid1", "当前市场不存在买一价，不允许此操作！"), this);
    return;
  }
  // Stock below one trading unit makes no sale.
  if (order.amount <= 0) {
    app.ShowMessage(TipsText("AmountNull", "手数必须大于0！"), this);
    return;
  }
  CConfigMgr& config = CConfigMgr::Instance();
  // With the setting off the order goes out at once; with it on, a refusal returns before anything
  // is sent.
  if (config.m_CovPosiConfirm) {
    const std::string colon = CLanguageMgr::Instance().GetColon();
    const std::string body = CustomText("Inst", "合约代码") + colon + order.key.instId + "\r\n\r\n" +
                             TipsText("SellWeight", "卖出库存重量") + colon + FormatDouble3(order.price2) +
                             CustomText("Kg", "千克") + "\r\n" + CustomText("Price", "价格") + colon +
                             FormatInstPrice(order.price, order.key.instId) + "\r\n";
    if (!ConfirmWithOption(TipsText("SellStoreConfirm", "卖出库存确认"), body, config.m_CovPosiConfirm,
                           "CovPosiConfirm", this))
      return;
  }
  RspPlaceOrder rsp;
  SendCheckedOrder(rsp, order, OrderTipMode(), false, true);
}

void CStoreDlg::OnListClick(NMHDR* header, LRESULT* result) {
  const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(header);
  *result = 0;
  // A click on the empty area below the rows arrives with an item of -1 and does nothing.
  if (!activate || activate->iItem < 0) return;
  OrderParam order;
  if (CConfigMgr::Instance().m_ClickUpdateOrder && MakeSellOrder(activate->iItem, order))
    CMsgNotifyMgr::Instance().Notify(kGroupOrderProposal, kMsgOrderProposal, reinterpret_cast<WPARAM>(&order), 0);
  SetFocus();
}

void CStoreDlg::OnListDoubleClick(NMHDR* header, LRESULT* result) {
  const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(header);
  *result = 0;
  if (!activate || activate->iItem < 0) return;
  OrderParam order;
  // One setting governs both steps: with it off, a double click neither fills the order entry
  // panel nor sells.
  if (CConfigMgr::Instance().m_DbClickUpdateTrade && MakeSellOrder(activate->iItem, order)) {
    CMsgNotifyMgr::Instance().Notify(kGroupOrderProposal, kMsgOrderProposal, reinterpret_cast<WPARAM>(&order), 0);
    SellRow(activate->iItem);
  }
  SetFocus();
}

// Only asks the server for storage. The answer is not listed here; the rows are refilled by
// OnStorageUpdated.
void CStoreDlg::OnRefresh() {
  ReqUserInfo req;
  req.qry_storage = "1";
  RspUserInfo rsp;
  CTradeHandler::Instance().QueryUserInfo(rsp, req, 2);
}

LRESULT CStoreDlg::OnStorageUpdated(WPARAM, LPARAM) {
  FillList();
  return 0;
}
