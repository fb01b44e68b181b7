/*
 * Fetches the day's orders and matches page by page and turns the rows into records. A
 * DayListQuery names the list, the fields wanted and the filters; QueryAllPages runs it through
 * QueryPage and hands the rows to a callback that appends to the caller's vector. Rows already
 * appended stay there when a later page fails, so callers must look at the returned bool before
 * treating a list as whole. Two users build on this: the settling of pre-orders, which needs the
 * whole list, and the order book's catching up, which merges whatever came.
 */
#include "client/business/DayOrders.h"

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>

#include "client/business/AlmHtmBase.h"
#include "client/business/OrderHandler.h"
#include "client/foundation/AppContext.h"
#include "client/trade/TradeCodes.h"
#include "client/trade/TradeHandler.h"

namespace {

constexpr char kDayOrdersList[] = "AcctEntrFlow";
constexpr char kDayMatchesList[] = "AcctMatchFlow";
// No filter: every row of the day, as the list windows ask with their
// filters empty.
constexpr const char* kOrderFilters[] = {"prod_code", "exch_code", "b_offset_flag", "order_type"};
constexpr const char* kMatchFilters[] = {"prod_code", "exch_code", "b_offset_flag"};
// Failures are logged, not shown: nothing the user asked for.
constexpr int kNoTip = 3;
// The trade kinds that have a transaction code of their own.
constexpr int kDayCodedKinds[] = {1, 2, 3, 4, 8, 9, 10};
constexpr int kDaySpotKind = 1;
constexpr int kDayForwardKind = 2;
constexpr int kDaySpotMarket = 0;
constexpr int kDayForwardMarket = 2;

// One row of a list, its cells by field name.
class DayListRow {
 public:
  // Holds references only, so a row is good just for the duration of the callback; what is to be
  // kept must be copied out of it.
  DayListRow(const ArrayListMsg& cells, const std::vector<const char*>& fields) : m_cells(cells), m_fields(fields) {}
  std::string operator[](const char* field) const {
    // Cells carry no names: the n-th cell belongs to the n-th field asked for. A field that was
    // not asked for, or that a short row lacks, reads as empty text, which atoi and atof then turn
    // into 0.
    for (unsigned i = 0; i < m_fields.size() && i < m_cells.size(); ++i)
      if (std::string(m_fields[i]) == field) return m_cells.GetStringEx(i);
    return "";
  }

 private:
  const ArrayListMsg& m_cells;
  const std::vector<const char*>& m_fields;
};

struct DayListQuery {
  const char* list;
  const char* title;
  std::vector<const char*> fields;
  std::vector<const char*> filters;
};

// Succeeds only when the exchange returns 0 and the answer names the page asked for.
bool QueryPage(const DayListQuery& query, int page, int pageSize, RspQueryPaged& rsp) {
  ReqQueryPaged req;
  req.oper_flag = 1;
  req.login_branch_id = CAppContext::Instance().GetBranchName();
  req.login_teller_id = CAppContext::Instance().GetUserId();
  req.paginal_num = pageSize;
  req.curr_page = page;
  req.query_id = query.list;
  for (const char* field : query.fields) req.alm_view_field.AddString(field);
  ExtraPairs pairs;
  for (const char* filter : query.filters) pairs.emplace_back(filter, "");
  // Cleared first so that an answer without these values cannot pass: pages count from 1, so a
  // curr_page left at 0 matches none.
  rsp.page_count = 0;
  rsp.curr_page = 0;
  return CTradeHandler::Instance().QueryPaged(rsp, req, pairs, kNoTip, query.title) == 0 && rsp.curr_page == page;
}

// Every page of the list, each row handed over in order; false when a page
// did not come.
bool QueryAllPages(const DayListQuery& query, int pageSize, const std::function<void(const DayListRow&)>& take) {
  // The bound starts at one page and grows from the answers. With 120 orders and 50 rows a page,
  // the first answer's page_count of 3 makes the loop go on to pages 2 and 3.
  int pages = 1;
  for (int page = 1; page <= pages; ++page) {
    RspQueryPaged rsp;
    if (!QueryPage(query, page, pageSize, rsp)) {
      BusinessLog("QueryAllPages", __LINE__, "%s第%d页未能取得", query.title, page);
      return false;
    }
    const unsigned rows = rsp.alm_result.size();
    // Without a page count only a first page that is not full is the whole
    // list; an order placed meanwhile may add a page.
    if (page == 1 && rsp.page_count < 1 && rows >= static_cast<unsigned>(pageSize)) {
      BusinessLog("QueryAllPages", __LINE__, "%s的应答没有页数", query.title);
      return false;
    }
    // Raised but never lowered, so a later answer with a smaller or absent page count does not cut
    // the loop short.
    if (rsp.page_count > pages) pages = rsp.page_count;
    for (unsigned i = 0; i < rows; ++i) {
      // This local keeps the cells alive while the callback reads them through the row's
      // references.
      const ArrayListMsg cells = rsp.alm_result.GetValue(i);
      take(DayListRow(cells, query.fields));
    }
  }
  return true;
}

// The trade type of a row: its transaction code names kind and side; a code
// this client does not place falls back to the market and the offset flag.
TradeType RowTradeType(const DayListRow& row) {
  // Tries the seven coded kinds with both sides, 14 combinations, and returns the first whose
  // order code equals the row's. An empty code skips the match and goes to the fallback.
  TradeType type;
  const int bs = BsCodeToBs(row["bs"]);
  const std::string code = row["exch_code"];
  for (int kind : kDayCodedKinds)
    for (int side : {1, 2}) {
      type.Set(side, kind);
      if (!code.empty() && GetOrderCode(type) == code) return type;
    }
  const int market = MarketIdToIndex(row["market_id"]);
  int kind = OffsetFlagToKind(row["offset_flag"]);
  // In the fallback the market outranks the offset flag: market 0 gives kind 1 and market 2 gives
  // kind 2 whatever the flag says. Other markets keep the kind derived from the flag.
  if (market == kDaySpotMarket) kind = kDaySpotKind;
  else if (market == kDayForwardMarket) kind = kDayForwardKind;
  type.Set(bs, kind);
  return type;
}

// Built once and shared by later calls. The record builder looks cells up by these names, so a
// field it reads must stay in this list.
const DayListQuery& OrderList() {
  static const DayListQuery query{
      kDayOrdersList,
      "当日委托查询",
      {"prod_code", "bs", "entr_price", "entr_amount", "remain_amount", "e_exch_time", "local_order_no", "order_no",
       "entr_stat", "exch_code", "offset_flag", "order_type", "market_id"},
      {std::begin(kOrderFilters), std::end(kOrderFilters)}};
  return query;
}

}  // namespace

// Asks for just the four fields a DayOrder holds. Rows are appended, so the caller passes an empty
// vector if it wants only today's list.
bool QueryDayOrders(std::vector<DayOrder>& out, int pageSize) {
  static const DayListQuery query{kDayOrdersList,
                                  "当日委托查询",
                                  {"prod_code", "bs", "entr_price", "entr_amount"},
                                  {std::begin(kOrderFilters), std::end(kOrderFilters)}};
  return QueryAllPages(query, pageSize, [&out](const DayListRow& row) {
    out.push_back(DayOrder{row["prod_code"], row["bs"], row["entr_price"], row["entr_amount"]});
  });
}

bool QueryDayOrderRecords(std::vector<OrderRecord>& out, int pageSize) {
  return QueryAllPages(OrderList(), pageSize, [&out](const DayListRow& row) {
    OrderRecord order;
    order.key = InstKey(row["prod_code"]);
    order.tradeType = RowTradeType(row);
    order.price = std::atof(row["entr_price"].c_str());
    order.amount = std::atoi(row["entr_amount"].c_str());
    order.remainAmount = std::atoi(row["remain_amount"].c_str());
    order.applyTime = row["e_exch_time"];
    order.localOrderNo = row["local_order_no"];
    order.orderNo = row["order_no"];
    order.status = row["entr_stat"];
    order.text = row["order_type"];
    out.push_back(order);
  });
}

bool QueryDayMatchRecords(std::vector<MatchRecord>& out, int pageSize) {
  static const DayListQuery query{kDayMatchesList,
                                  "当日成交查询",
                                  {"match_no", "local_order_no", "order_no", "prod_code", "bs", "offset_flag",
                                   "match_price", "match_amount", "exch_time", "exch_code", "market_id"},
                                  {std::begin(kMatchFilters), std::end(kMatchFilters)}};
  // The callback copies text and numbers out of each row, because the row's cells are gone once it
  // returns.
  return QueryAllPages(query, pageSize, [&out](const DayListRow& row) {
    MatchRecord match;
    match.key = InstKey(row["prod_code"]);
    match.tradeType = RowTradeType(row);
    match.price = std::atof(row["match_price"].c_str());
    match.amount = std::atoi(row["match_amount"].c_str());
    match.matchTime = row["exch_time"];
    match.matchNo = row["match_no"];
    match.orderNo = row["order_no"];
    match.localOrderNo = row["local_order_no"];
    // The key joins both numbers without a separator: match "12" of order "345" gives "12345".
    match.matchKey = match.matchNo + match.orderNo;
    out.push_back(match);
  });
}

int SettleUnknownPreOrdersWithDayOrders(CPreOrderMgr& store, int pageSize) {
  // Without unknown records the server is not asked at all.
  if (!store.HasUnknownPreOrders()) return 0;
  std::vector<DayOrder> orders;
  // A partial list must not reach the store: an order on the page that failed would look as if it
  // had never arrived, and its record could be settled wrongly.
  if (!QueryDayOrders(orders, pageSize)) {
    BusinessLog("SettleUnknownPreOrdersWithDayOrders", __LINE__, "当日委托未能全部取得，发送结果未知的预埋单保持不变");
    return -1;
  }
  return store.SettleUnknownPreOrders(orders);
}

BookCatchUp CatchUpOrderBook(int pageSize) {
  BookCatchUp result;
  std::vector<OrderRecord> orders;
  std::vector<MatchRecord> matches;
  // Both lists are queried before their results are combined, so a failed order list does not keep
  // the matches from being fetched.
  const bool ordersWhole = QueryDayOrderRecords(orders, pageSize);
  const bool matchesWhole = QueryDayMatchRecords(matches, pageSize);
  result.whole = ordersWhole && matchesWhole;
  COrderHandler& book = COrderHandler::Instance();
  // Rows without a local order number are passed over, and the count rises only when the book
  // reports that it took the order.
  for (const OrderRecord& order : orders)
    if (!order.localOrderNo.empty() && book.MergeOrderIfApplies(order)) ++result.orders;
  for (const MatchRecord& match : matches)
    if (!match.matchNo.empty() && book.AddMatch(match)) ++result.matches;
  BusinessLog("CatchUpOrderBook", __LINE__, "当日委托%zu笔、成交%zu笔，补入委托%d笔、成交%d笔%s", orders.size(),
              matches.size(), result.orders, result.matches, result.whole ? "" : "（列表未能全部取得）");
  return result;
}
