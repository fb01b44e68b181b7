/*
 * Keeps one list row per instrument with four lot counts, and turns a double click on a row into a
 * one-lot order proposal. Rows come from the cached delivery quotes, the application context's
 * delivery quota and pushed messages; all three paths add rows through AddInstRow and fill them
 * through WriteRow. The instrument id attached to a row, not its cell text, identifies it when a
 * push arrives. The window is registered for the quotes group from OnInitDialog until OnDestroy.
 */
#include "client/panels/DeliveryQtDlg.h"

#include <cstdlib>
#include <map>
#include <vector>

#include "client/business/InstMgr.h"
#include "client/business/QuoteCache.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/panels/HoldingParts.h"
#include "client/panels/OrderCodes.h"
#include "client/panels/PanelsResource.h"
#include "client/panels/TradeDlg.h"

namespace {

constexpr const char kDeliveryListName[] = "DeliveryQt";
constexpr int kKindMidDelivery = 9;
constexpr int kBuy = 1;
constexpr int kSell = 2;
// WriteRow pairs these keys with its texts by index, so every four-text array built below must
// keep this order.
const char* const kLotKeys[4] = {"bid_numb", "ask_numb", "mid_bid_numb", "mid_ask_numb"};
const std::vector<std::pair<const char*, const char*>> kDeliveryColumns = {
    {"prod_code", "合约代码"},    {"prod_name", "合约名称"},          {"bid_numb", "交收申报买量"},
    {"ask_numb", "交收申报卖量"}, {"mid_bid_numb", "中立仓申报买量"}, {"mid_ask_numb", "中立仓申报卖量"}};

// strtol stops at a comma, so "1,200" would read as 1 with the separators left in; an empty cell
// counts as 0.
long LotsOf(const std::string& text) { return std::strtol(RemoveCommas(text).c_str(), nullptr, 10); }

}  // namespace

OrderParam MakeDeliveryProposal(const std::string& instId, const std::string& key, const std::string& midBid,
                                const std::string& midAsk) {
  OrderParam order;
  order.key = InstKey(instId);
  order.amount = 1;
  order.price = 0;
  if (key == "ask_numb") {
    order.tradeType.Set(kSell, kKindDelivery);
  } else if (key == "mid_bid_numb" || key == "mid_ask_numb") {
    // The middle delivery takes the side with fewer lots applied.
    const long bid = LotsOf(midBid);
    const long ask = LotsOf(midAsk);
    // Bid 30 and ask 12 give a sell, bid 5 and ask 12 a buy; on a tie, including two empty cells,
    // the clicked column decides.
    const int side = ask < bid ? kSell : bid < ask ? kBuy : key == "mid_bid_numb" ? kBuy : kSell;
    order.tradeType.Set(side, kKindMidDelivery);
  } else {
    // Reached for "bid_numb" and for any other key, so a double click on the code or name column
    // proposes a buy too.
    order.tradeType.Set(kBuy, kKindDelivery);
  }
  return order;
}

BEGIN_MESSAGE_MAP(CDeliveryQtDlg, CListBaseDlg)
ON_WM_DESTROY()
ON_NOTIFY(NM_DBLCLK, kListControlId, OnListDoubleClick)
ON_COMMAND(kCommandDeliveryQtPlace, OnPlaceCommand)
ON_MESSAGE(kMsgDeliveryQuote, OnDeliveryQuote)
END_MESSAGE_MAP()

CDeliveryQtDlg::CDeliveryQtDlg(CWnd* parent) : CListBaseDlg(IDD_DELIVERY_QT, parent, false) {
  SetPageKind(kDeliveryQtPanelKind);
  SetListName(kDeliveryListName);
  SetListId(kDeliveryQtListId);
  // Each row keeps its instrument id: rows are found by it whatever the
  // columns shown.
  m_list.SetOwnedItemType<std::string>();
}

BOOL CDeliveryQtDlg::CreatePage(CWnd* parent) {
  if (!Create(IDD_DELIVERY_QT, parent)) return FALSE;
  ShowWindow(SW_HIDE);
  return TRUE;
}

BOOL CDeliveryQtDlg::OnInitDialog() {
  CListBaseDlg::OnInitDialog();
  // Kept so that OnDestroy unregisters exactly the handle registered here, and nothing if this
  // never ran.
  m_registered = m_hWnd;
  CMsgNotifyMgr::Instance().Register(kGroupQuotes, m_hWnd);
  AddLoginRows();
  return TRUE;
}

void CDeliveryQtDlg::LoadTexts() {
  CConfigMgr& config = CConfigMgr::Instance();
  SetWindowText(config.ReadIniString("Menu", "DDQt", config.GetLanguageFilePath(), "交收行情").c_str());
}

void CDeliveryQtDlg::OnDestroy() {
  if (m_registered) CMsgNotifyMgr::Instance().Unregister(kGroupQuotes, m_registered);
  m_registered = nullptr;
  CListBaseDlg::OnDestroy();
}

void CDeliveryQtDlg::WriteColumnFile() { HoldingColumnFile(kDeliveryListName, kDeliveryColumns); }

void CDeliveryQtDlg::LoadListColumns() {
  // Runs first so that the base finds a column file to load.
  WriteColumnFile();
  CListBaseDlg::LoadListColumns();
}

// Appends without looking for existing rows, so it expects an empty list; rows follow the map's
// order, sorted by instrument id.
void CDeliveryQtDlg::FillList() {
  const std::map<std::string, DeliveryQuoteLots> quotes = CQuoteCache::Instance().GetDeliveryQuotes();
  for (const auto& entry : quotes) {
    const int row = AddInstRow(entry.first);
    if (row < 0) continue;
    const DeliveryQuoteLots& lots = entry.second;
    const std::string texts[4] = {FormatAmount(lots.bidLot, 0), FormatAmount(lots.askLot, 0),
                                  FormatAmount(lots.midBidLot, 0), FormatAmount(lots.midAskLot, 0)};
    WriteRow(row, entry.first, texts);
  }
}

int CDeliveryQtDlg::FindInstRow(const std::string& instId) const {
  for (int row = 0; row < m_list.GetItemCount(); ++row) {
    const auto* id = static_cast<const std::string*>(m_list.GetRowData(row));
    if (id && *id == instId) return row;
  }
  return -1;
}

int CDeliveryQtDlg::AddInstRow(const std::string& instId) {
  const int row = m_list.InsertItem(m_list.GetItemCount(), "");
  // The list owns this string, as the constructor declared; the casts in FindInstRow and ProposeAt
  // rely on the item data being a std::string.
  if (row >= 0) m_list.SetItemData(row, reinterpret_cast<DWORD_PTR>(new std::string(instId)));
  return row;
}

void CDeliveryQtDlg::WriteRow(int row, const std::string& instId, const std::string (&lots)[4]) {
  SetCellByKey(m_list, row, "prod_code", instId);
  // For an unknown instrument the name cell is left as it is; a later push rewrites the row and
  // fills it once the instrument is found.
  if (CInstMgr::Instance().FindInst(InstKey(instId)))
    SetCellByKey(m_list, row, "prod_name", CInstMgr::Instance().GetInstName(InstKey(instId)));
  for (int i = 0; i < 4; ++i) SetCellByKey(m_list, row, kLotKeys[i], lots[i]);
}

void CDeliveryQtDlg::ApplyLots(const DeliveryQuoteLots& lots) {
  int row = FindInstRow(lots.instID);
  if (row < 0) row = AddInstRow(lots.instID);
  if (row < 0) return;
  const std::string texts[4] = {FormatAmount(lots.bidLot, 0), FormatAmount(lots.askLot, 0),
                                FormatAmount(lots.midBidLot, 0), FormatAmount(lots.midAskLot, 0)};
  WriteRow(row, lots.instID, texts);
}

void CDeliveryQtDlg::AddLoginRows() {
  const ArrayListMsg quota = CAppContext::Instance().GetDeliveryQuota();
  for (unsigned i = 0; i < quota.size(); ++i) {
    const ArrayListMsg row = quota.GetValue(i);
    const std::string instId = row.GetStringEx(0);
    // A row already present keeps its values, and of duplicate ids in the quota the first wins.
    if (FindInstRow(instId) >= 0) continue;
    const int added = AddInstRow(instId);
    if (added < 0) continue;
    std::string texts[4];
    // Field 0 is the id, so the lots in the order of kLotKeys are fields 1 to 4.
    for (unsigned k = 0; k < 4; ++k) texts[k] = FormatNumberText(row.GetStringEx(k + 1), false, 0, 8);
    WriteRow(added, instId, texts);
  }
}

LRESULT CDeliveryQtDlg::OnDeliveryQuote(WPARAM wParam, LPARAM) {
  if (const auto* lots = reinterpret_cast<const DeliveryQuoteLots*>(wParam)) ApplyLots(*lots);
  return 1;
}

void CDeliveryQtDlg::ProposeAt(int row, int column) {
  // A double click below the last row arrives with item -1.
  if (row < 0 || row >= m_list.GetItemCount()) return;
  const auto* id = static_cast<const std::string*>(m_list.GetRowData(row));
  const std::string instId = id ? *id : std::string(m_list.GetCellTextById(row, "prod_code").GetString());
  OrderParam order = MakeDeliveryProposal(instId, m_list.GetColumnKey(column).GetString(),
                                          m_list.GetCellTextById(row, "mid_bid_numb").GetString(),
                                          m_list.GetCellTextById(row, "mid_ask_numb").GetString());
  // The order lives on this stack frame, so receivers must copy what they keep beyond the call.
  CMsgNotifyMgr::Instance().Notify(kGroupOrderProposal, kMsgOrderProposal, reinterpret_cast<WPARAM>(&order), 0);
}

void CDeliveryQtDlg::OnListDoubleClick(NMHDR* header, LRESULT* result) {
  const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(header);
  if (activate) ProposeAt(activate->iItem, activate->iSubItem);
  *result = 0;
}

void CDeliveryQtDlg::OnPlaceCommand() {
  CConfigMgr& config = CConfigMgr::Instance();
  // Flipped and saved before the main window is told, so its handler already sees the new value.
  config.m_DeliveryQtInMain = !config.m_DeliveryQtInMain;
  config.WriteIniString("System", "DeliveryQtInMain", config.GetUserIniPath(), config.m_DeliveryQtInMain ? "1" : "0");
  CAppContext::Instance().SendMainWndMsg(kCommandDeliveryQtPlace, 0, 0);
}
