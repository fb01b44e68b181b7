#include "client/panels/FlowRows.h"

#include <map>

#include "client/business/CodeTableMgr.h"
#include "client/business/CodeTexts.h"
#include "client/business/PriceText.h"
#include "client/foundation/Formatting.h"
#include "client/panels/OrderChecks.h"

namespace {

constexpr int kColumnWidth = 80;

// The column titles until the list column files give them.
const std::map<std::string, std::string>& ColumnTitles() {
  static const std::map<std::string, std::string> titles = {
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
  return titles;
}

}  // namespace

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

const std::vector<std::string>& OrderFlowColumns() {
  static const std::vector<std::string> keys = {"instID",  "exchType",  "price",     "amount", "remainAmount",
                                                "state",   "orderType", "applyTime", "rspMsg", "localOrderNo",
                                                "orderNo", "matchNo",   "matchTime"};
  return keys;
}

const std::vector<std::string>& MatchFlowColumns() {
  static const std::vector<std::string> keys = {"instID",  "exchType",  "amount", "price",
                                                "matchNo", "matchTime", "orderNo"};
  return keys;
}

void CFlowList::SetColumns(const std::vector<std::string>& keys) {
  m_columns = keys;
  for (size_t i = 0; i < keys.size(); ++i) {
    const auto title = ColumnTitles().find(keys[i]);
    InsertColumn(int(i), title == ColumnTitles().end() ? keys[i].c_str() : title->second.c_str(), LVCFMT_LEFT,
                 kColumnWidth);
  }
}

int CFlowList::ColumnOf(const std::string& key) const {
  for (size_t i = 0; i < m_columns.size(); ++i)
    if (m_columns[i] == key) return int(i);
  return -1;
}

int CFlowList::InsertRow(int index, const FlowRowData& data) {
  const int row = InsertItem(index, "");
  if (row >= 0) SetItemData(row, reinterpret_cast<DWORD_PTR>(new FlowRowData(data)));
  return row;
}

void CFlowList::SetCell(int row, const std::string& key, const std::string& text) {
  const int column = ColumnOf(key);
  if (column >= 0) SetItemText(row, column, text.c_str());
}

std::string CFlowList::Cell(int row, const std::string& key) {
  const int column = ColumnOf(key);
  return column >= 0 ? std::string(GetItemText(row, column).GetString()) : std::string();
}

FlowRowData* CFlowList::Data(int row) const {
  if (row < 0 || row >= const_cast<CFlowList*>(this)->GetItemCount()) return nullptr;
  return reinterpret_cast<FlowRowData*>(const_cast<CFlowList*>(this)->GetItemData(row));
}

// The list frees each row's data with the row.
void CFlowList::DeleteRow(int row) { DeleteItem(row); }

void CFlowList::DeleteAllRows() {
  DeleteAllItems();
  ClearCellColors();
}

void CFlowList::SetRowColors(int row, COLORREF text, COLORREF back) {
  if (FlowRowData* data = Data(row)) data->text_color = text;
  for (size_t column = 0; column < m_columns.size(); ++column) SetCellColor(row, int(column), text, back);
}

std::vector<int> CFlowList::SelectedRows() const {
  std::vector<int> rows;
  CFlowList* self = const_cast<CFlowList*>(this);
  for (int row = 0; row < self->GetItemCount(); ++row)
    if (self->GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) rows.push_back(row);
  return rows;
}
