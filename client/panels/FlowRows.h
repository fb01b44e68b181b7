#pragma once
// What the order flow and the match flows share: the item data of their
// rows, the texts of their cells by column key, and a report list that owns
// the item data of its rows.
#include <string>
#include <vector>

#include "client/business/TradeRecords.h"
#include "client/controls/ListControl.h"
#include "client/trade/BroadcastRecords.h"

// The item data of a row. An order row's key is its local order number; a
// deal row of the order flow carries its order's, a row of the match flow
// the deal key.
struct FlowRowData {
  InstKey inst;
  std::string local_order_no;
  std::string order_no;
  std::string state;
  bool is_deal = false;  // a deal row under its order (the child level of the order flow)
  COLORREF text_color = 0;
};

// Cell texts by column key.
std::string OrderCellText(const OrderRecord& order, const std::string& key);
std::string MatchCellText(const MatchRecord& match, const std::string& key);

// The column keys of the order flow and of the match flow, in their order.
const std::vector<std::string>& OrderFlowColumns();
const std::vector<std::string>& MatchFlowColumns();

// A report list whose rows own their FlowRowData.
class CFlowList : public CListCtlEx {
 public:
  CFlowList() { SetOwnedItemType<FlowRowData>(); }
  // Sets up the columns (captions are the keys' titles).
  void SetColumns(const std::vector<std::string>& keys);
  const std::vector<std::string>& Columns() const { return m_columns; }
  int InsertRow(int index, const FlowRowData& data);
  void SetCell(int row, const std::string& key, const std::string& text);
  std::string Cell(int row, const std::string& key);
  FlowRowData* Data(int row) const;
  void DeleteRow(int row);
  void DeleteAllRows();
  // Text and background of every cell of the row.
  void SetRowColors(int row, COLORREF text, COLORREF back);
  std::vector<int> SelectedRows() const;

 private:
  int ColumnOf(const std::string& key) const;
  std::vector<std::string> m_columns;
};
