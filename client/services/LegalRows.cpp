/*
 * Queries the business rows, judges from their fixed positions which ones need a signature, and
 * sets up list columns whose keys CellText later uses to read cells.
 */
#include "client/services/LegalRows.h"

#include <vector>

#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/messages/MsgSeat.h"
#include "client/trade/ResultModes.h"
#include "client/trade/TradeHandler.h"

namespace {
constexpr int kBusinessRows = 3;
constexpr int kDefaultWidth = 100;
}  // namespace

// The last position read is 15, so a row needs at least 16 values.
bool IsBusiRow(const ArrayListMsg& row) { return row.size() > busirow::kShortRow; }

bool QueryBusiRows(const std::string& seat, const std::string& title, ArrayListMsg& rows) {
  rows.clear();
  ReqQuerySeatRights request;
  request.oper_flag = kBusinessRows;
  request.acct_no = CAppContext::Instance().GetUserId();
  request.member_id = seat;
  RspQuerySeatRights answer;
  if (CTradeHandler::Instance().QuerySeatRights(answer, request, title, kShowFailures) != 0) return false;
  rows = answer.alm_busi_info;
  return true;
}

// State "1" needs signing whatever the signed value is; state "2" needs it unless that value is
// "1". Any other state, or a fixed value of "1", needs none.
bool NeedsSigning(const ArrayListMsg& row) {
  if (row.GetStringEx(busirow::kFixed) == "1") return false;
  const std::string state = row.GetStringEx(busirow::kState);
  return state == "1" || (state == "2" && row.GetStringEx(busirow::kSigned) != "1");
}

void LoadKeyedColumns(CListCtlEx& list, const char* listName, const char* const* keys, const char* const* titles,
                      int count, const int* widths) {
  list.ResetList();
  if (list.LoadColumns(CConfigMgr::Instance().GetListIniPath(listName).c_str()) && list.GetColumnCount() > 0) return;
  // Clears whatever an unsuccessful load left, so that inserted indexes and keys line up from 0.
  list.ResetList();
  std::vector<CString> columnKeys;
  for (int i = 0; i < count; ++i) {
    list.InsertColumn(i, titles[i], LVCFMT_LEFT, widths ? widths[i] : kDefaultWidth);
    columnKeys.push_back(keys[i]);
  }
  list.SetColumnKeys(columnKeys);
}

std::string CellText(const CListControl& list, int row, const char* key) {
  return list.GetCellTextById(row, key).GetString();
}
