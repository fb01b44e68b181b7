/*
 * Turns order and match records into cell texts, looked up by column key and not by position, so a
 * list can hide or reorder columns without touching the text code. FlowColumnFile supplies the
 * column file and writes the defaults first when it names no columns. FillFlowCells then asks its
 * callback for the text of each keyed column; OrderCellText and MatchCellText answer by those same
 * keys. A key that they don't know gives an empty cell.
 */
#include "client/panels/FlowRows.h"

#include "client/business/CodeTableMgr.h"
#include "client/business/CodeTexts.h"
#include "client/business/PriceText.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/TextConst.h"
#include "client/panels/OrderChecks.h"

namespace {

// Every column of the two lists, key and caption, in their default order.
struct FlowColumn {
  const char* key;
  const char* caption;
};
constexpr FlowColumn kEntryFlowColumns[] = {
    {"instID", "合约代码"},
    {"exchType", "交易方式"},
    {"price", "价格"},
    {"amount", "手数"},
    {"remainAmount", "剩余手数"},
    {"state", "状态"},
    {"orderType", "报单类型"},
    {"applyTime", "申报时间"},
    {"rspMsg", "信息"},
    {"localOrderNo", "本地报单号"},
    {"orderNo", "报单号"},
    {"matchNo", "成交编号"},
    {"matchTime", "成交时间"},
};
constexpr FlowColumn kMatchFlowColumns[] = {
    {"instID", "合约代码"},  {"exchType", "交易方式"},  {"amount", "手数"},    {"price", "价格"},
    {"matchNo", "成交编号"}, {"matchTime", "成交时间"}, {"orderNo", "报单号"},
};

// Taking the array by reference keeps its length N, which the range loop needs. The three vectors
// grow in step, one entry per column, with a least width of 0 for columns other than the state.
template <size_t N>
void WriteDefaults(const std::string& file, const FlowColumn (&columns)[N]) {
  std::vector<CString> keys, captions;
  std::vector<int> least;
  for (const FlowColumn& column : columns) {
    keys.emplace_back(column.key);
    captions.emplace_back(column.caption);
    // The order states' column shows the longest name of the states whole
    // ("报入一级系统成功" is wider than a default column).
    int width = 0;
    if (std::string(column.key) == "state")
      for (const CodeItem& item : CCodeTableMgr::GetCodeList("b_entr_stat"))
        width = CListCtlEx::CaptionWidth(item.codeDesc.c_str(), width);
    least.push_back(width);
  }
  CListCtlEx::WriteDefaultColumns(file.c_str(), keys, captions, least);
}

}  // namespace

const char kEntryFlowListName[] = "EntrFlow";
const char kMatchFlowListName[] = "MatchFlow";

// A file that already names columns is returned untouched, which keeps the user's choice. The
// folder is created before the defaults are written into it; if it exists, the call fails without
// effect. Any other list name gets its path back with nothing written.
std::string FlowColumnFile(const std::string& listName) {
  const std::string file = CConfigMgr::Instance().GetListIniPath(listName);
  if (!CListCtlEx::ReadConfigTexts(file.c_str(), COLKEY_AllColumnNames.c_str()).empty()) return file;
  const std::string::size_type slash = file.find_last_of("\\/");
  if (slash != std::string::npos) ::CreateDirectoryA(file.substr(0, slash).c_str(), nullptr);
  if (listName == kEntryFlowListName) WriteDefaults(file, kEntryFlowColumns);
  else if (listName == kMatchFlowListName) WriteDefaults(file, kMatchFlowColumns);
  return file;
}

// The deal columns matchNo and matchTime fall through to the empty text, so they stay blank on an
// order row.
std::string OrderCellText(const OrderRecord& order, const std::string& key) {
  if (key == "instID") return order.key.instId;
  if (key == "exchType") return GetTradeTypeName(order.tradeType);
  if (key == "price") return FormatOrderPrice(order);
  if (key == "amount") return std::to_string(order.amount);
  if (key == "remainAmount") return std::to_string(order.remainAmount);
  if (key == "state") return CCodeTableMgr::GetCodeName("b_entr_stat", order.status);
  if (key == "orderType") return GetOrderKindText(order.localOrderNo);
  if (key == "applyTime") return FormatTimeText(order.applyTime);
  if (key == "rspMsg") return order.rspMsg;
  if (key == "localOrderNo") return order.localOrderNo;
  if (key == "orderNo") return order.orderNo;
  return std::string();
}

std::string MatchCellText(const MatchRecord& match, const std::string& key) {
  if (key == "instID") return match.key.instId;
  if (key == "exchType") return GetTradeTypeName(match.tradeType);
  if (key == "price")
    return IsDeliveryTradeKind(match.tradeType.kind) ? std::string("--")
                                                     : FormatInstPrice(match.price, match.key.instId);
  if (key == "amount") return std::to_string(match.amount);
  if (key == "matchNo") return match.matchNo;
  if (key == "matchTime") return FormatTimeText(match.matchTime);
  if (key == "orderNo") return match.orderNo;
  return std::string();
}

// An index outside the list, such as -1 from a failed search, gives null.
FlowRowData* FlowData(CTreeListCtrl& list, int row) {
  if (row < 0 || row >= list.GetItemCount()) return nullptr;
  return reinterpret_cast<FlowRowData*>(list.GetItemData(row));
}

// The indexes ascend and hold only until rows are added or removed: deleting row 2 turns row 5
// into row 4, so delete from the last one back.
std::vector<int> SelectedRows(CListCtrl& list) {
  std::vector<int> rows;
  for (int row = 0; row < list.GetItemCount(); ++row)
    if (list.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) rows.push_back(row);
  return rows;
}

void FillFlowCells(CTreeListCtrl& list, int row, const std::function<std::string(const std::string&)>& text) {
  for (int column = 0; column < list.GetColumnCount(); ++column) {
    const CString key = list.GetColumnKey(column);
    if (!key.IsEmpty()) list.SetItemText(row, key, text(key.GetString()).c_str());
  }
}

void SetFlowRowColors(CListControl& list, int row, COLORREF text, COLORREF back) {
  for (int column = 0; column < list.GetColumnCount(); ++column) list.SetCellColor(row, column, text, back);
}
