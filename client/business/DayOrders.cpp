#include "client/business/DayOrders.h"

#include "client/business/AlmHtmBase.h"
#include "client/foundation/AppContext.h"
#include "client/trade/TradeHandler.h"

namespace {

constexpr char kDayOrdersList[] = "AcctEntrFlow";
// The fields asked of each row, in the row's order.
constexpr const char* kFields[] = {"prod_code", "bs", "entr_price", "entr_amount"};
// No filter: every order of the day, as the list window asks with its
// filters empty.
constexpr const char* kFilters[] = {"prod_code", "exch_code", "b_offset_flag", "order_type"};
// Failures are logged, not shown: nothing the user asked for.
constexpr int kNoTip = 3;

bool QueryPage(int page, int pageSize, RspQueryPaged& rsp) {
  ReqQueryPaged req;
  req.oper_flag = 1;
  req.login_branch_id = CAppContext::Instance().GetBranchName();
  req.login_teller_id = CAppContext::Instance().GetUserId();
  req.paginal_num = pageSize;
  req.curr_page = page;
  req.query_id = kDayOrdersList;
  for (const char* field : kFields) req.alm_view_field.AddString(field);
  ExtraPairs pairs;
  for (const char* filter : kFilters) pairs.emplace_back(filter, "");
  rsp.page_count = 0;
  rsp.curr_page = 0;
  return CTradeHandler::Instance().QueryPaged(rsp, req, pairs, kNoTip, "当日委托查询") == 0 && rsp.curr_page == page;
}

}  // namespace

bool QueryDayOrders(std::vector<DayOrder>& out, int pageSize) {
  int pages = 1;
  for (int page = 1; page <= pages; ++page) {
    RspQueryPaged rsp;
    if (!QueryPage(page, pageSize, rsp)) {
      BusinessLog("QueryDayOrders", __LINE__, "当日委托第%d页未能取得", page);
      return false;
    }
    const unsigned rows = rsp.alm_result.size();
    // Without a page count only a first page that is not full is the whole
    // list; an order placed meanwhile may add a page.
    if (page == 1 && rsp.page_count < 1 && rows >= static_cast<unsigned>(pageSize)) {
      BusinessLog("QueryDayOrders", __LINE__, "当日委托的应答没有页数");
      return false;
    }
    if (rsp.page_count > pages) pages = rsp.page_count;
    for (unsigned i = 0; i < rows; ++i) {
      const ArrayListMsg row = rsp.alm_result.GetValue(i);
      auto cell = [&](unsigned j) { return j < row.size() ? row.GetStringEx(j) : std::string(); };
      out.push_back(DayOrder{cell(0), cell(1), cell(2), cell(3)});
    }
  }
  return true;
}

int SettleUnknownPreOrdersWithDayOrders(CPreOrderMgr& store, int pageSize) {
  if (!store.HasUnknownPreOrders()) return 0;
  std::vector<DayOrder> orders;
  if (!QueryDayOrders(orders, pageSize)) {
    BusinessLog("SettleUnknownPreOrdersWithDayOrders", __LINE__, "当日委托未能全部取得，发送结果未知的预埋单保持不变");
    return -1;
  }
  return store.SettleUnknownPreOrders(orders);
}
