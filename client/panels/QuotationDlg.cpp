/*
 * Lists instruments with their live quotes, lights the cells that change and turns clicks on a row
 * into order proposals. `FillList` builds the rows from the instrument lists and the quote cache;
 * after that, each quote message goes through `ApplyQuote`, which compares it with the last one
 * received for that instrument in `m_lastQuotes`. Changed cells are coloured and noted in
 * `m_highlights`, and a timer restores their colour. The notes hold row and column numbers, so
 * they are valid only until the rows are rebuilt. `QuoteColumns` names the members for both
 * filling and comparing.
 */
#include "client/panels/QuotationDlg.h"

#include <cstdio>

#include "client/business/CodeTableMgr.h"
#include "client/business/CustPosiCache.h"
#include "client/controls/InputLimits.h"
#include "client/business/InstMgr.h"
#include "client/business/OrderFunctions.h"
#include "client/business/PriceText.h"
#include "client/controls/SchemeLink.h"
#include "client/controls/Selectors.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/panels/HoldingParts.h"
#include "client/panels/OrderCodes.h"
#include "client/panels/TradeDlg.h"

namespace {

constexpr const char kQuotationListName[] = "QtSel";
constexpr UINT_PTR kHighlightTimer = 1;
constexpr double kQuoteTolerance = 0.001;

// A compared member of a quote: a price-like value, a level quantity, or
// a member rewritten without a highlight.
enum class Compare { kDouble, kLots, kNone };
// The key serves twice: it is the id of the list column and the name by which `MemberOf` and
// `QuoteCellText` find the value.
struct QuoteColumn {
  std::string key;
  Compare compare;
};

// Built once, on first use. It names more members than the default columns show; a changed value
// whose key has no column is dropped in `LightQuoteCell`.
const std::vector<QuoteColumn>& QuoteColumns() {
  static const std::vector<QuoteColumn> columns = [] {
    std::vector<QuoteColumn> c;
    for (const char* key : {"lastClose", "lastSettle", "settle", "open", "high", "low", "close", "highLimit",
                            "lowLimit", "last", "average", "volume", "turnOver", "Posi"})
      c.push_back({key, Compare::kDouble});
    c.push_back({"quoteTime", Compare::kNone});
    c.push_back({"quoteDate", Compare::kNone});
    for (const char* key : {"upDown", "upDownRate", "weight"}) c.push_back({key, Compare::kDouble});
    c.push_back({"sequenceNo", Compare::kNone});
    // Adds a price and its quantity for one level: side "bid" with 3 gives the keys "bid3" and
    // "bidLot3".
    auto level = [&c](const char* side, int n) {
      c.push_back({std::string(side) + std::to_string(n), Compare::kDouble});
      c.push_back({std::string(side) + "Lot" + std::to_string(n), Compare::kLots});
    };
    for (int n = 1; n <= 5; ++n) level("bid", n);
    for (int n = 1; n <= 5; ++n) level("ask", n);
    for (int n = 6; n <= 10; ++n) {
      level("bid", n);
      level("ask", n);
    }
    return c;
  }();
  return columns;
}

// The field number of a plain quote key; -1 for the computed ones and
// unknown keys.
int FieldOfKey(const std::string& key) {
  static const std::map<std::string, int> fields = {
      {"lastClose", QuoteRecord::kLastClose}, {"lastSettle", QuoteRecord::kLastSettle},
      {"settle", QuoteRecord::kSettle},       {"open", QuoteRecord::kOpen},
      {"high", QuoteRecord::kHigh},           {"low", QuoteRecord::kLow},
      {"close", QuoteRecord::kClose},         {"highLimit", QuoteRecord::kHighLimit},
      {"lowLimit", QuoteRecord::kLowLimit},   {"last", QuoteRecord::kLast},
      {"average", QuoteRecord::kAverage},     {"volume", QuoteRecord::kVolume},
      {"turnOver", QuoteRecord::kTurnOver},   {"Posi", QuoteRecord::kPosi},
      {"weight", QuoteRecord::kWeight},       {"sequenceNo", QuoteRecord::kSequenceNo},
      {"quoteTime", QuoteRecord::kQuoteTime}, {"quoteDate", QuoteRecord::kQuoteDate}};
  const auto it = fields.find(key);
  if (it != fields.end()) return it->second;
  for (const char* side : {"bid", "ask"})
    for (bool lots : {false, true}) {
      const std::string prefix = std::string(side) + (lots ? "Lot" : "");
      // The bare prefix is no level key. For "askLot7" the prefix "ask" leaves "Lot7", which fails
      // the digit test below; only "askLot" leaves "7".
      if (key.compare(0, prefix.size(), prefix) != 0 || key.size() == prefix.size()) continue;
      const std::string number = key.substr(prefix.size());
      if (number.find_first_not_of("0123456789") != std::string::npos) continue;
      const int level = std::atoi(number.c_str());
      // Levels outside 1 to 10 fall through to -1, so "bid11" is unknown. `QuoteLevelField` does
      // not check the range itself.
      if (level >= 1 && level <= 10) return QuoteLevelField(side[0] == 'a', level, lots);
    }
  return -1;
}

// The change and its rate are members of their own without a field number, so they must be caught
// before the lookup. A key that `FieldOfKey` does not know reaches `GetField` as -1.
double MemberOf(const QuoteRecord& quote, const std::string& key) {
  if (key == "upDown") return quote.upDown;
  if (key == "upDownRate") return quote.upDownRate;
  return quote.GetField(FieldOfKey(key));
}

// The offsets refer to the text as passed in and must ascend; `shift` makes up for the marks
// already inserted. "20240131" with 4 and 6 becomes "2024-0131" and then, at 6 + 1, "2024-01-31".
// An offset past the end makes `insert` throw, so callers check the length first.
std::string Insert(std::string text, std::initializer_list<size_t> after, char mark) {
  size_t shift = 0;
  for (size_t at : after) text.insert(at + shift++, 1, mark);
  return text;
}

// Row 0 is shown as number 1, which is why even indexes take the odd colour.
COLORREF RowBack(int row) { return SchemeColor(row % 2 == 0 ? "clrPriceOdd" : "clrPriceEven"); }

}  // namespace

// Price and quantity of a level are neighbours, so a level takes two numbers. Levels 6 to 10 start
// from bases of their own: bid level 7 has its price at 39 + 2 * 1 = 41 and its quantity at 42,
// ask level 7 at 51 and 52.
int QuoteLevelField(bool ask, int level, bool lots) {
  const int base = level <= 5 ? (ask ? QuoteRecord::kAsk1 : QuoteRecord::kBid1) + 2 * (level - 1)
                              : (ask ? 49 : 39) + 2 * (level - 6);
  return base + (lots ? 1 : 0);
}

// The order of the tests matters: quantities, rate, weight, date and time mostly have field
// numbers too, and would be formatted as prices if the general case at the end came first. An
// unknown key gives an empty text.
std::string QuoteCellText(const QuoteRecord& quote, const std::string& key) {
  const std::string& id = quote.key.instId;
  char buffer[64];
  if (key == "volume" || key == "Posi") {
    std::snprintf(buffer, sizeof buffer, "%ld", static_cast<long>(MemberOf(quote, key)));
    return buffer;
  }
  if (key == "sequenceNo" || key.find("Lot") != std::string::npos) {
    std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(MemberOf(quote, key)));
    return buffer;
  }
  if (key == "upDownRate") return FormatAmount(quote.upDownRate, 2);
  if (key == "weight") return FormatAmount(quote.GetField(QuoteRecord::kWeight), 3);
  if (key == "quoteDate") {
    const std::string text = std::to_string(static_cast<int>(quote.GetField(QuoteRecord::kQuoteDate)));
    // Only a full eight-digit date is split; a missing one, held as 0, stays "0".
    return text.size() == 8 ? Insert(text, {4, 6}, '-') : text;
  }
  if (key == "quoteTime") {
    // As a number the time loses its leading zero, so morning hours have five digits: 93005
    // becomes "9:30:05" and 103005 becomes "10:30:05". Shorter values are shown as they are.
    const std::string text = std::to_string(static_cast<int>(quote.GetField(QuoteRecord::kQuoteTime)));
    if (text.size() == 6) return Insert(text, {2, 4}, ':');
    if (text.size() == 5) return Insert(text, {1, 3}, ':');
    return text;
  }
  if (key == "upDown" || FieldOfKey(key) >= 0) return FormatInstPrice(MemberOf(quote, key), id);
  return std::string();
}

// Proposes to close what the customer holds, or to buy one lot if nothing is usable. For a market
// handled by neither branch, the trade type and amount keep the defaults of `OrderParam`.
OrderParam MakeQuoteProposal(const std::string& instId) {
  OrderParam order;
  order.key = InstKey(instId);
  order.orderCmd = "0";
  CCustPosiCache& cache = CCustPosiCache::Instance();
  const int market = CInstMgr::Instance().GetInstKind(order.key);
  if (market == kMarketSpot) {
    const bool selling = cache.GetStorCanUse(order.key) >= 1;
    order.tradeType.Set(selling ? kSideSell : kSideBuy, kKindSpot);
    order.amount = cache.GetStorCanUseLots(order.key);
    // Nothing to sell still has to give an order of at least one lot.
    if (order.amount <= 0) order.amount = 1;
  } else if (market == kMarketDeferred || market == kMarketForward) {
    const PosiMap map = market == kMarketDeferred ? cache.CopyPosiMap() : cache.CopyForwardPosiMap();
    const auto it = map.find(order.key);
    order.tradeType.Set(kSideBuy, kKindOpen);
    order.amount = 1;
    if (it != map.end()) {
      const int longUsable = it->second.longSide.counts[kPosiCanUse];
      const int shortUsable = it->second.shortSide.counts[kPosiCanUse];
      // The long side is asked first and wins if both can be closed: 3 long and 2 short give a
      // sale that closes 3. A purchase that closes the short side follows only when no long lot is
      // usable.
      if (longUsable >= 1) {
        order.tradeType.Set(kSideSell, kKindClose);
        order.amount = longUsable;
      } else if (shortUsable >= 1) {
        order.tradeType.Set(kSideBuy, kKindClose);
        order.amount = shortUsable;
      }
    }
  }
  QuoteRecord quote;
  quote.key = order.key;
  // The default price depends on the side, so this must come after the trade type is settled.
  // Without a cached quote the price is left alone.
  if (CQuoteCache::Instance().FindQuote(quote)) order.price = GetDefaultOrderPriceValue(quote, order.tradeType.bs);
  return order;
}

BEGIN_MESSAGE_MAP(CQuotationDlg, CListBaseDlg)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_NOTIFY(NM_CLICK, kListControlId, OnListClick)
ON_NOTIFY(NM_DBLCLK, kListControlId, OnListDoubleClick)
ON_COMMAND(kCommandSetSelfContract, OnSetSelfContract)
ON_COMMAND(kCommandToggleAllInst, OnToggleAllInst)
ON_MESSAGE(kMsgQuoteUpdated, OnQuote)
ON_MESSAGE(kMsgInstState, OnInstState)
ON_MESSAGE(kMsgFavouritesSaved, OnFavourites)
END_MESSAGE_MAP()

CQuotationDlg::CQuotationDlg(CWnd* parent) : CListBaseDlg(parent) {
  SetPageKind(kQuotationPanelKind);
  SetListName(kQuotationListName);
  SetListId(kQuotationListId);
  // Names the type of the objects attached to the rows; it has to match the `InstKey` that
  // `FillList` allocates for each of them.
  m_list.SetOwnedItemType<InstKey>();
}

BOOL CQuotationDlg::OnInitDialog() {
  CListBaseDlg::OnInitDialog();
  m_list.SetKeyNotify(true, true);
  // The timer period equals the highlight time, and a highlight ends only when it is older than
  // that. A cell can therefore stay lit for up to about two periods.
  SetTimer(kHighlightTimer, kHighlightMs, nullptr);
  // The handle is remembered so that `OnDestroy` takes exactly this one out of the groups.
  m_registered = m_hWnd;
  for (int group : {kGroupQuotes, kGroupInstState, kGroupFavourites}) CMsgNotifyMgr::Instance().Register(group, m_hWnd);
  return TRUE;
}

void CQuotationDlg::OnDestroy() {
  // Timer and notifications are stopped before the base class takes the page down, since their
  // handlers work on the list.
  KillTimer(kHighlightTimer);
  UnregisterGroups(m_registered, {kGroupFavourites, kGroupQuotes, kGroupInstState});
  CListBaseDlg::OnDestroy();
}

void CQuotationDlg::AppendMenuItems(CMenu* menu) {
  CListBaseDlg::AppendMenuItems(menu);
  // The entry names what a click will switch to, not what is shown now. Choosing the instruments
  // is offered only while the list shows the customer's own selection.
  if (CConfigMgr::Instance().m_QtLoadAllInst) {
    menu->AppendMenu(MF_STRING, kCommandToggleAllInst, CustomText("ShowSelfContract", "显示自选合约").c_str());
  } else {
    menu->AppendMenu(MF_STRING, kCommandToggleAllInst, CustomText("ShowAllContract", "显示全部合约").c_str());
    menu->AppendMenu(MF_STRING, kCommandSetSelfContract, CustomText("SetSelfContract", "设置自选合约").c_str());
  }
}

void CQuotationDlg::InitListStyle() {
  CListBaseDlg::InitListStyle();
  m_list.SetItemHeight(kListPageRowHeight);
}

CFont* CQuotationDlg::GetListFont() {
  if (CFont* font = PriceTableFont(m_font)) return font;
  return CListBaseDlg::GetListFont();
}

void CQuotationDlg::LoadListColumns() {
  // The first value of a pair is the column id. `FillList` itself fills "pos", "instID", "name"
  // and "tradestate"; any other id must appear in `QuoteColumns`, or its cells stay empty.
  std::vector<std::pair<const char*, const char*>> columns = {
      {"pos", "序号"},       {"instID", "合约代码"}, {"name", "合约名称"},     {"tradestate", "交易状态"},
      {"last", "最新价"},    {"upDown", "涨跌"},     {"upDownRate", "涨跌幅"}, {"bid1", "买一价"},
      {"bidLot1", "买一量"}, {"ask1", "卖一价"},     {"askLot1", "卖一量"},    {"volume", "成交量"},
      {"open", "开盘价"},    {"high", "最高价"},     {"low", "最低价"},        {"lastSettle", "昨结算"},
      {"quoteTime", "时间"}};
  HoldingColumnFile(kQuotationListName, columns);
  CListBaseDlg::LoadListColumns();
}

void CQuotationDlg::FillList() {
  m_list.DeleteAllItems();
  // The rows are new: no highlight of the old ones may colour them.
  m_highlights.clear();
  m_list.ClearCellColors();
  std::vector<InstKey> ids;
  if (CConfigMgr::Instance().m_QtLoadAllInst) CInstMgr::Instance().FillInstList(ids, 1, 7);
  else CInstListMgr::Instance().GetInstList(ids, 1, 7);
  RemoveInstsOfKind(5, ids);
  RemoveInstsOfKind(6, ids);
  int row = 0;
  for (const InstKey& key : ids) {
    // A failed insert leaves `row` unchanged, so the numbers shown and the row indexes run on
    // without a gap.
    if (m_list.InsertItem(row, "") < 0) continue;
    SetCellByKey(m_list, row, "pos", std::to_string(row + 1));
    SetCellByKey(m_list, row, "instID", key.instId);
    SetCellByKey(m_list, row, "tradestate",
                 CCodeTableMgr::GetCodeName("b_inst_stat", CQuoteCache::Instance().GetInstState(key.instId)));
    SetCellByKey(m_list, row, "name", CInstMgr::Instance().GetInstName(InstKey(key.instId)));
    // Each row gets its own key object, which `OnInstState` later reads to find the row of an
    // instrument.
    m_list.SetItemData(row, reinterpret_cast<DWORD_PTR>(new InstKey(key.instId)));
    QuoteRecord quote;
    quote.key = InstKey(key.instId);
    // The result is not needed: without a cached quote the row is filled from the record's initial
    // values.
    CQuoteCache::Instance().FindQuote(quote);
    FillRow(row, quote);
    ++row;
  }
}

void CQuotationDlg::FillRow(int row, const QuoteRecord& quote) {
  for (const QuoteColumn& column : QuoteColumns())
    SetCellByKey(m_list, row, column.key.c_str(), QuoteCellText(quote, column.key));
}

void CQuotationDlg::ApplyQuote(const QuoteRecord& quote) {
  // The first quote of an instrument creates an empty entry here, so it is compared with initial
  // values. The entry is a reference and must not be overwritten until the comparison is done.
  QuoteRecord& old = m_lastQuotes[quote.key];
  const int row = m_list.FindRowByCellText("instID", quote.key.instId.c_str(), 0);
  if (row >= 0) {
    const DWORD now = m_clock ? m_clock() : ::GetTickCount();
    for (const QuoteColumn& column : QuoteColumns()) {
      const double before = MemberOf(old, column.key);
      const double after = MemberOf(quote, column.key);
      int direction = 0;
      switch (column.compare) {
        case Compare::kDouble:
          direction = CompareDouble(after, before, kQuoteTolerance);
          break;
        case Compare::kLots:
          // Only the sign counts: from 12 to 9 lots gives -3, a fall.
          direction = static_cast<int>(after) - static_cast<int>(before);
          break;
        case Compare::kNone:
          SetCellByKey(m_list, row, column.key.c_str(), QuoteCellText(quote, column.key));
          // Goes on with the next column, past the highlighting below.
          continue;
      }
      // With no difference the cell is not touched at all, so neither its text nor a running
      // highlight changes.
      if (direction != 0) LightCell(QuoteCellText(quote, column.key), column.key.c_str(), row, direction, now);
    }
  }
  // Done even when the instrument has no row, so that a row added later is compared with the
  // latest quote.
  old = quote;
}

void LightQuoteCell(CMulLanListCtl& list, std::vector<HighlightCell>& lit, const std::string& text, const char* key,
                    int row, int direction, DWORD now) {
  const int column = list.FindColumnById(key);
  if (column < 0) return;
  list.SetItemText(row, column, text.c_str());
  bool found = false;
  // A cell that is already lit only has its time restarted. A second entry would let the older one
  // expire first and take the colour away too early.
  for (HighlightCell& cell : lit)
    if (cell.row == row && cell.column == column) {
      cell.start = now;
      found = true;
    }
  if (!found) lit.push_back({row, column, now});
  list.SetCellColor(row, column, SchemeColor(direction > 0 ? "clrPriceBull" : "clrPriceBearish"), RowBack(row));
}

void ExpireQuoteHighlights(CMulLanListCtl& list, std::vector<HighlightCell>& lit, DWORD now) {
  for (auto it = lit.begin(); it != lit.end();) {
    // With the start held as a `DWORD`, the unsigned difference stays right when the tick count
    // wraps: from 0xFFFFFF00 to 0x100 is 512 ms.
    if (now - it->start > kHighlightMs) {
      list.SetCellColor(it->row, it->column, SchemeColor("clrPriceText"), RowBack(it->row));
      // `erase` returns the entry after the removed one, so the iterator is advanced only in the
      // other branch.
      it = lit.erase(it);
    } else {
      ++it;
    }
  }
}

void CQuotationDlg::LightCell(const std::string& text, const char* key, int row, int direction, DWORD now) {
  LightQuoteCell(m_list, m_highlights, text, key, row, direction, now);
}

void CQuotationDlg::ExpireHighlights(DWORD now) { ExpireQuoteHighlights(m_list, m_highlights, now); }

void CQuotationDlg::OnTimer(UINT_PTR id) {
  if (id == kHighlightTimer) ExpireHighlights(m_clock ? m_clock() : ::GetTickCount());
  CListBaseDlg::OnTimer(id);
}

LRESULT CQuotationDlg::OnQuote(WPARAM wParam, LPARAM) {
  // The message carries a pointer to the sender's record, which must stay valid during the call;
  // `ApplyQuote` keeps a copy. A null pointer is ignored.
  if (const auto* quote = reinterpret_cast<const QuoteRecord*>(wParam)) ApplyQuote(*quote);
  return 1;
}

LRESULT CQuotationDlg::OnInstState(WPARAM wParam, LPARAM) {
  const auto* state = reinterpret_cast<const InstStateInfo*>(wParam);
  if (!state) return 1;
  for (int row = 0; row < m_list.GetItemCount(); ++row) {
    const auto* key = reinterpret_cast<const InstKey*>(m_list.GetItemData(row));
    if (key && key->instId == state->instID) {
      SetCellByKey(m_list, row, "tradestate", CCodeTableMgr::GetCodeName("b_inst_stat", state->tradeState));
      // Stops at the first match, which relies on an instrument having only one row.
      break;
    }
  }
  return 1;
}

LRESULT CQuotationDlg::OnFavourites(WPARAM, LPARAM) {
  FillList();
  return 1;
}

void CQuotationDlg::Propose(int row, LPARAM flag) {
  // A click on the empty part of the list reports row -1 and must not produce a proposal.
  if (row < 0 || row >= m_list.GetItemCount()) return;
  OrderParam order = MakeQuoteProposal(m_list.GetCellTextById(row, "instID").GetString());
  // The order is a local variable passed by address, so it is gone once this method returns:
  // receivers have to copy what they keep. The flag is 0 for a click and 1 for a double click.
  CMsgNotifyMgr::Instance().Notify(kGroupOrderProposal, kMsgOrderProposal, reinterpret_cast<WPARAM>(&order), flag);
}

void CQuotationDlg::OnListClick(NMHDR* header, LRESULT* result) {
  const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(header);
  // A double click is preceded by a single-click notification, so with both settings on the same
  // row is proposed twice, first with flag 0 and then with 1.
  if (activate && CConfigMgr::Instance().m_ClickUpdateTrade) Propose(activate->iItem, 0);
  SetFocus();
  *result = 0;
}

void CQuotationDlg::OnListDoubleClick(NMHDR* header, LRESULT* result) {
  const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(header);
  if (activate && CConfigMgr::Instance().m_DbClickUpdateTrade) Propose(activate->iItem, 1);
  SetFocus();
  *result = 0;
}

void CQuotationDlg::OnSetSelfContract() { CAppContext::Instance().SendMainWndMsg(kMsgShowOptionPage, 5, 0); }

void CQuotationDlg::OnToggleAllInst() {
  CConfigMgr& config = CConfigMgr::Instance();
  // Flipped before the refill because `FillList` reads this flag to choose its source; the new
  // value is also written to the user's settings.
  config.m_QtLoadAllInst = !config.m_QtLoadAllInst;
  config.WriteIniString("System", "QtLoadAllInst", config.GetUserIniPath(), config.m_QtLoadAllInst ? "1" : "0");
  FillList();
}
