/*
 * Shows the quote-driven market's instruments in two live tables, one of quoted prices and one of
 * deals. The shared base fills the rows, runs the highlight timer and writes the instrument
 * states; each list supplies its columns, its zero row and the handling of its own record. A
 * pushed record reaches ApplyRecord, which compares it with the last one kept for that instrument,
 * updates the row and then keeps the new record for the next comparison. A click on a price in the
 * first table opens the quote order window with the row's instrument and price.
 */
#include "client/panels/QuoteDrivenLists.h"

#include <cstdio>
#include <cstdlib>

#include "client/business/CodeTableMgr.h"
#include "client/controls/InputLimits.h"
#include "client/business/InstMgr.h"
#include "client/business/PriceText.h"
#include "client/controls/SchemeLink.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/HotKeyMgr.h"
#include "client/foundation/LanguageMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/panels/HoldingParts.h"
#include "client/panels/QuoteDrivenDlgs.h"

namespace {

constexpr int kDragKind = 18;
constexpr UINT_PTR kPriceTimer = 3;
constexpr UINT_PTR kDealTimer = 2;
constexpr double kTolerance = 0.001;
constexpr int kQuoteDrivenKind = 6;
constexpr int kHiddenKind = 5;

std::string Decimal(long value) {
  char text[32];
  std::snprintf(text, sizeof text, "%ld", value);
  return text;
}

// The deal record's doubles by key, with their display form.
enum class DealForm { kPrice, kWhole, kFixed2, kFixed3 };
// Ties a column key to the record's field and its display form, so that the cell text and the
// comparison in CQuoDealQuotation::ApplyRecord read the same field. A new numeric column needs a
// line in the table below and its key in WriteZeroRow and ApplyRecord.
struct DealValue {
  const char* key;
  double QuotedDealRecord::*member;
  DealForm form;
};
const DealValue kDealValues[] = {
    {"lastClosePrice", &QuotedDealRecord::lastClosePrice, DealForm::kPrice},
    {"lastSettlePrice", &QuotedDealRecord::lastSettlePrice, DealForm::kPrice},
    {"settlePrice", &QuotedDealRecord::settlePrice, DealForm::kPrice},
    {"openPrice", &QuotedDealRecord::openPrice, DealForm::kPrice},
    {"highPrice", &QuotedDealRecord::highPrice, DealForm::kPrice},
    {"lowPrice", &QuotedDealRecord::lowPrice, DealForm::kPrice},
    {"closePrice", &QuotedDealRecord::closePrice, DealForm::kPrice},
    {"highLimitPrice", &QuotedDealRecord::highLimitPrice, DealForm::kPrice},
    {"lowLimitPrice", &QuotedDealRecord::lowLimitPrice, DealForm::kPrice},
    {"lastPrice", &QuotedDealRecord::lastPrice, DealForm::kPrice},
    {"averagePrice", &QuotedDealRecord::averagePrice, DealForm::kPrice},
    {"tradeVolume", &QuotedDealRecord::tradeVolume, DealForm::kWhole},
    {"turnOver", &QuotedDealRecord::turnOver, DealForm::kPrice},
    {"Posi", &QuotedDealRecord::Posi, DealForm::kWhole},
    {"upDown", &QuotedDealRecord::upDown, DealForm::kPrice},
    {"upDownRate", &QuotedDealRecord::upDownRate, DealForm::kFixed2},
    {"tradeWeight", &QuotedDealRecord::tradeWeight, DealForm::kFixed3},
};
const DealValue* FindDealValue(const std::string& key) {
  for (const DealValue& value : kDealValues)
    if (key == value.key) return &value;
  return nullptr;
}

// Whatever is not one of the first three keys is read as bidLot, so callers pass only the four
// price and quantity keys.
double PriceMember(const QuotePriceRecord& record, const std::string& key) {
  if (key == "askPrice") return record.askPrice;
  if (key == "askLot") return record.askLot;
  if (key == "bidPrice") return record.bidPrice;
  return record.bidLot;
}

std::string StateName(const std::string& code) { return CCodeTableMgr::GetCodeName("b_inst_stat", code); }

CQuoQuotation::OrderOpener& Opener() {
  static CQuoQuotation::OrderOpener opener = nullptr;
  return opener;
}

// Instrument and price go in before DoModal, because the dialog writes its title and price once,
// when it initialises. The call returns when the customer closes the window, which may have sent
// several orders at that price by then.
void OpenQuoteOrder(const std::string& instId, const std::string& price, bool buy, CWnd* parent) {
  CQuoOrderDlg dialog(parent);
  dialog.SetInstrument(instId);
  dialog.SetPrice(price, buy);
  dialog.DoModal();
}

}  // namespace

// Has no text for "pos" and "instState": FillList writes the row number and OnQuotedState the
// state. Zero rows and pushed records both pass through here, so a cell has the same format
// whichever wrote it last.
std::string QuotedPriceCellText(const QuotePriceRecord& record, const std::string& key) {
  const std::string& id = record.key.instId;
  if (key == "instNo") return id;
  if (key == "marketNo") return record.marketNo;
  if (key == "askPrice" || key == "askLot" || key == "bidPrice" || key == "bidLot")
    return FormatInstPrice(PriceMember(record, key), id);
  // The dates as the deal list shows its own, "2026-12-20"; the time
  // formatter would leave eight digits as they came.
  if (key == "quoteDate") return FormatDateText(record.quoteDate);
  if (key == "quoteTime") return FormatTimeText(record.quoteTime);
  if (key == "naturalDate") return FormatDateText(record.naturalDate);
  if (key == "seqNo2") return record.seqNo;
  return std::string();
}

std::string QuotedDealCellText(const QuotedDealRecord& record, const std::string& key) {
  const std::string& id = record.key.instId;
  if (key == "instNo") return id;
  if (key == "marketNo") return record.marketNo;
  if (key == "seqNo2") return Decimal(record.seqNo);
  // The deal record keeps its dates, time and sequence number as whole numbers, where the price
  // record has texts, so they become digits first: 20261220 turns into "20261220" and then
  // "2026-12-20".
  if (key == "quoteDate") return FormatDateText(Decimal(record.quoteDate));
  if (key == "naturalDate") return FormatDateText(Decimal(record.naturalDate));
  if (key == "quoteTime") return FormatTimeText(Decimal(record.quoteTime));
  const DealValue* value = FindDealValue(key);
  if (!value) return std::string();
  const double v = record.*(value->member);
  switch (value->form) {
    case DealForm::kPrice:
      return FormatInstPrice(v, id);
    case DealForm::kWhole:
      // The fraction is cut off, not rounded: 1234.7 shows as 1234.
      return Decimal(static_cast<long>(v));
    case DealForm::kFixed2:
      return FormatAmount(v, 2);
    case DealForm::kFixed3:
      return FormatAmount(v, 3);
  }
  return std::string();
}

// ---- what both lists share ----

BEGIN_MESSAGE_MAP(CQuoListBase, CListBaseDlg)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_MESSAGE(kMsgQuotedState, OnQuotedState)
END_MESSAGE_MAP()

CQuoListBase::CQuoListBase(CWnd* parent, UINT_PTR timerId, const char* listName, std::vector<int> groups)
    : CListBaseDlg(parent), m_timerId(timerId), m_groups(std::move(groups)) {
  SetPageKind(kDragKind);
  SetListName(listName);
  SetListId(kQuoListId);
  // FillList gives each row a heap-allocated InstKey as its item data; the type named here must
  // stay the one allocated there.
  m_list.SetOwnedItemType<InstKey>();
}

BOOL CQuoListBase::OnInitDialog() {
  CListBaseDlg::OnInitDialog();
  m_list.SetKeyNotify(true, true);
  // The timer's period is also the highlight time. With ticks at 1000 and 2000, a cell lit at 200
  // is only 800 old at the first and goes back at the second, 1800 after it was lit.
  SetTimer(m_timerId, kHighlightMs, nullptr);
  m_registered = m_hWnd;
  // The groups are joined only after the base has initialised the dialog, so that a record finds a
  // list to write to. OnDestroy leaves the same groups with the handle kept above.
  for (int group : m_groups) CMsgNotifyMgr::Instance().Register(group, m_hWnd);
  return TRUE;
}

void CQuoListBase::OnDestroy() {
  KillTimer(m_timerId);
  UnregisterGroups(m_registered, m_groups);
  CListBaseDlg::OnDestroy();
}

void CQuoListBase::InitListStyle() {
  CListBaseDlg::InitListStyle();
  m_list.SetItemHeight(kListPageRowHeight);
}

CFont* CQuoListBase::GetListFont() {
  if (CFont* font = PriceTableFont(m_font)) return font;
  return CListBaseDlg::GetListFont();
}

void CQuoListBase::FillList() {
  m_list.DeleteAllItems();
  // Highlights hold row numbers, so they go with the rows; left in place, they would later
  // recolour cells of whatever instruments took those rows.
  m_highlights.clear();
  m_list.ClearCellColors();
  std::vector<InstKey> ids;
  if (CConfigMgr::Instance().m_QtLoadAllInst) CInstMgr::Instance().FillInstList(ids, 1, kQuoteDrivenKind);
  else CInstListMgr::Instance().GetInstList(ids, 1, kQuoteDrivenKind);
  RemoveInstsOfKind(kHiddenKind, ids);
  int row = 0;
  for (const InstKey& key : ids) {
    // The row number moves on only after a successful insertion, so a failed one leaves no hole:
    // if the second of three fails, the third takes row 1 and shows "2".
    if (m_list.InsertItem(row, "") < 0) continue;
    SetCellByKey(m_list, row, "pos", std::to_string(row + 1));
    SetCellByKey(m_list, row, "instNo", key.instId);
    m_list.SetItemData(row, reinterpret_cast<DWORD_PTR>(new InstKey(key.instId)));
    WriteZeroRow(row, key.instId);
    ++row;
  }
}

// Finds the row by the text FillList wrote in the instNo column, so that text must stay the bare
// instrument id. ApplyRecord takes a negative result as an instrument without a row and draws
// nothing.
int CQuoListBase::RowOf(const std::string& instId) const {
  return m_list.FindRowByCellText("instNo", instId.c_str(), 0);
}

void CQuoListBase::LightCell(const std::string& text, const char* key, int row, int direction, DWORD now) {
  LightQuoteCell(m_list, m_highlights, text, key, row, direction, now);
}

void CQuoListBase::ExpireHighlights(DWORD now) { ExpireQuoteHighlights(m_list, m_highlights, now); }

void CQuoListBase::OnTimer(UINT_PTR id) {
  if (id == m_timerId) ExpireHighlights(Now());
  CListBaseDlg::OnTimer(id);
}

LRESULT CQuoListBase::OnQuotedState(WPARAM wParam, LPARAM) {
  const auto* state = reinterpret_cast<const QuotedStateRecord*>(wParam);
  if (!state) return 1;
  // Matches the rows by their item data, not by cell text, and stops at the first hit. A state for
  // an instrument without a row changes nothing here.
  for (int row = 0; row < m_list.GetItemCount(); ++row) {
    const auto* key = reinterpret_cast<const InstKey*>(m_list.GetItemData(row));
    if (key && key->instId == state->instId) {
      SetCellByKey(m_list, row, "instState", StateName(state->state));
      break;
    }
  }
  return 1;
}

// ---- the quoted prices ----

BEGIN_MESSAGE_MAP(CQuoQuotation, CQuoListBase)
ON_MESSAGE(kMsgQuotedPrice, OnRecord)
ON_NOTIFY(NM_CLICK, kListControlId, OnListClick)
END_MESSAGE_MAP()

CQuoQuotation::CQuoQuotation(CWnd* parent)
    : CQuoListBase(parent, kPriceTimer, "QuQtSel", {kGroupQuotedPrices, kGroupQuotedStates}) {}

void CQuoQuotation::SetOrderOpener(OrderOpener opener) { Opener() = opener; }

void CQuoQuotation::LoadListColumns() {
  // The keys tie a column to its value: QuotedPriceCellText, WriteZeroRow, ApplyRecord and
  // ClickCell use these same strings, so a key cannot be renamed here alone. The two columns
  // titled alike are the row number and the quote's sequence number.
  HoldingColumnFile(GetListName().GetString(), {{"pos", "序号"},
                                                {"instNo", "合约代码"},
                                                {"instState", "交易状态"},
                                                {"bidPrice", "买价"},
                                                {"bidLot", "买量"},
                                                {"askPrice", "卖价"},
                                                {"askLot", "卖量"},
                                                {"quoteDate", "报价日期"},
                                                {"quoteTime", "报价时间"},
                                                {"naturalDate", "自然日"},
                                                {"seqNo2", "序号"},
                                                {"marketNo", "市场"}});
  CListBaseDlg::LoadListColumns();
}

void CQuoQuotation::WriteZeroRow(int row, const std::string& instId) {
  QuotePriceRecord zero;
  zero.key = InstKey(instId);
  for (const char* key :
       {"askLot", "askPrice", "bidLot", "bidPrice", "quoteDate", "quoteTime", "naturalDate", "seqNo2", "marketNo"})
    SetCellByKey(m_list, row, key, QuotedPriceCellText(zero, key));
}

void CQuoQuotation::ApplyRecord(const QuotePriceRecord& record) {
  // A reference into the map, which makes a default record on an instrument's first quote; that
  // quote is compared with the default. The reference must be overwritten only after the
  // comparisons, since they read the previous values through it.
  QuotePriceRecord& old = m_lastQuotes[record.key];
  const int row = RowOf(record.key.instId);
  if (row >= 0) {
    const DWORD now = Now();
    for (const char* key : {"askPrice", "askLot", "bidPrice", "bidLot"}) {
      // A move within kTolerance counts as none and leaves the cell alone: 10.00 to 10.05 is a
      // rise, 10.0000 to 10.0005 is no change.
      const int direction = CompareDouble(PriceMember(record, key), PriceMember(old, key), kTolerance);
      if (direction != 0) LightCell(QuotedPriceCellText(record, key), key, row, direction, now);
    }
    // The stamps are lit on every record: rising when the bid quantity rose.
    const int stamps = record.bidLot > old.bidLot ? 1 : -1;
    for (const char* key : {"quoteDate", "quoteTime", "naturalDate", "seqNo2"})
      LightCell(QuotedPriceCellText(record, key), key, row, stamps, now);
  }
  // Kept even when the instrument has no row, so the map holds the latest record whatever the
  // table shows.
  old = record;
}

LRESULT CQuoQuotation::OnRecord(WPARAM wParam, LPARAM) {
  if (const auto* record = reinterpret_cast<const QuotePriceRecord*>(wParam)) ApplyRecord(*record);
  return 1;
}

// Side and column are crossed: a click under askPrice opens a purchase at the row's bidPrice, one
// under bidPrice a sale at its askPrice, because bidPrice holds the customer's buy price and
// askPrice the sell price. Other columns do nothing. The price is passed on as the text shown in
// the cell, and the order window turns it into a number.
void CQuoQuotation::ClickCell(int row, int column) {
  if (row < 0 || row >= m_list.GetItemCount() || column < 0) return;
  const std::string instId = m_list.GetCellTextById(row, "instNo").GetString();
  bool buy;
  std::string price;
  if (column == m_list.FindColumnById("askPrice")) {
    buy = true;
    price = m_list.GetCellTextById(row, "bidPrice").GetString();
  } else if (column == m_list.FindColumnById("bidPrice")) {
    buy = false;
    price = m_list.GetCellTextById(row, "askPrice").GetString();
  } else {
    return;
  }
  (Opener() ? Opener() : OpenQuoteOrder)(instId, price, buy, this);
}

void CQuoQuotation::OnListClick(NMHDR* header, LRESULT* result) {
  const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(header);
  if (activate) ClickCell(activate->iItem, activate->iSubItem);
  *result = 0;
}

// ---- the deals ----

BEGIN_MESSAGE_MAP(CQuoDealQuotation, CQuoListBase)
ON_MESSAGE(kMsgQuotedDeal, OnRecord)
ON_MESSAGE(kMsgShortcutsChanged, OnShortcutsChanged)
ON_MESSAGE(kMsgActivatePageKind, OnActivatePageKind)
END_MESSAGE_MAP()

// The deals come on group 19, as the order boards hear them, and on 6.
CQuoDealQuotation::CQuoDealQuotation(CWnd* parent)
    : CQuoListBase(parent, kDealTimer, "QuDealQtSel", {kGroupQuotedPrices, kGroupQuotedDeals, kGroupQuotedStates}) {}

// Both lists carry the quoted prices' page kind, but its key is the quoted
// prices' ("报价行情"): the deals neither come forward on it nor show it,
// so that the key turns no other panel away from what it shows.
LRESULT CQuoDealQuotation::OnShortcutsChanged(WPARAM, LPARAM) {
  CString padded;
  padded.Format("  %s  ", CLanguageMgr::Instance().Custom.TabTitleQuoTrader.c_str());
  SetOwnTabTitle(padded);
  return 1;
}

LRESULT CQuoDealQuotation::OnActivatePageKind(WPARAM, LPARAM) { return 1; }

void CQuoDealQuotation::LoadListColumns() {
  HoldingColumnFile(GetListName().GetString(), {{"pos", "序号"},
                                                {"instNo", "合约代码"},
                                                {"instState", "交易状态"},
                                                {"lastPrice", "最新价"},
                                                {"upDown", "涨跌"},
                                                {"upDownRate", "涨跌幅"},
                                                {"openPrice", "开盘价"},
                                                {"highPrice", "最高价"},
                                                {"lowPrice", "最低价"},
                                                {"tradeVolume", "成交量"},
                                                {"tradeWeight", "成交重量"},
                                                {"turnOver", "成交额"},
                                                {"Posi", "持仓量"},
                                                {"lastSettlePrice", "昨结算"},
                                                {"quoteDate", "日期"},
                                                {"quoteTime", "时间"},
                                                {"naturalDate", "自然日"}});
  CListBaseDlg::LoadListColumns();
}

void CQuoDealQuotation::WriteZeroRow(int row, const std::string& instId) {
  QuotedDealRecord zero;
  zero.key = InstKey(instId);
  // Covers more keys than the default columns, settlePrice and averagePrice among them, so those
  // values have a zero text too.
  for (const char* key :
       {"marketNo",   "lastClosePrice", "lastSettlePrice", "settlePrice", "openPrice",    "highPrice",   "lowPrice",
        "closePrice", "highLimitPrice", "lowLimitPrice",   "lastPrice",   "averagePrice", "tradeVolume", "turnOver",
        "Posi",       "seqNo2",         "upDown",          "upDownRate",  "tradeWeight",  "quoteDate",   "quoteTime",
        "naturalDate"})
    SetCellByKey(m_list, row, key, QuotedDealCellText(zero, key));
}

void CQuoDealQuotation::ApplyRecord(const QuotedDealRecord& record) {
  QuotedDealRecord& old = m_lastQuotes[record.key];
  const int row = RowOf(record.key.instId);
  if (row >= 0) {
    const DWORD now = Now();
    // Takes only keys of kDealValues, as the lookup is used untested. Direction and text come from
    // the same table line, so a cell is lit for the very field it shows.
    auto compare = [&](const char* key) {
      const DealValue* value = FindDealValue(key);
      const int direction = CompareDouble(record.*(value->member), old.*(value->member), kTolerance);
      if (direction != 0) LightCell(QuotedDealCellText(record, key), key, row, direction, now);
    };
    for (const char* key :
         {"lastClosePrice", "lastSettlePrice", "settlePrice", "openPrice", "highPrice", "lowPrice", "closePrice",
          "highLimitPrice", "lowLimitPrice", "lastPrice", "averagePrice", "tradeVolume", "turnOver", "Posi"})
      compare(key);
    // Written on every record without being lit, unlike the price list's stamps; the sequence
    // number below is treated the same way.
    for (const char* key : {"quoteTime", "quoteDate", "naturalDate"})
      SetCellByKey(m_list, row, key, QuotedDealCellText(record, key));
    for (const char* key : {"upDown", "upDownRate", "tradeWeight"}) compare(key);
    SetCellByKey(m_list, row, "seqNo2", QuotedDealCellText(record, "seqNo2"));
  }
  old = record;
}

LRESULT CQuoDealQuotation::OnRecord(WPARAM wParam, LPARAM) {
  // The pointer is used only within this call: ApplyRecord copies the record into its map and
  // keeps no reference to the sender's.
  if (const auto* record = reinterpret_cast<const QuotedDealRecord*>(wParam)) ApplyRecord(*record);
  return 1;
}
