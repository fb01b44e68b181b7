#pragma once
// What the order flow and the match flows share: the item data of their
// rows, the texts of their cells by column key, their column files (written
// with the default columns when the program folder has none yet) and the
// row helpers over the toolkit's list. The lists show the columns their
// column files choose; cells are filled by key, so a column the user hid
// simply takes no text.
#include <functional>
#include <string>
#include <vector>

#include "client/trade/TradeRecords.h"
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
  std::string match_no;  // a deal row's match number
  bool is_deal = false;  // a deal row under its order (the child level of the order flow)
};

// Cell texts by column key.
std::string OrderCellText(const OrderRecord& order, const std::string& key);
std::string MatchCellText(const MatchRecord& match, const std::string& key);

// The column files of the order flow and of the match flows.
extern const char kEntryFlowListName[];
extern const char kMatchFlowListName[];

// The column file of the list name in the program's List folder. When the
// file gives no columns it is first written with every column of the list,
// in their order, so that a new installation shows its lists.
std::string FlowColumnFile(const std::string& listName);

// The row's item data, null for a row without any.
FlowRowData* FlowData(CTreeListCtrl& list, int row);
// The selected rows, from the top.
std::vector<int> SelectedRows(CListCtrl& list);
// Writes the text of every shown column of the row; in tree mode onto the
// list's current node (the one last inserted or looked up).
void FillFlowCells(CTreeListCtrl& list, int row, const std::function<std::string(const std::string&)>& text);
// Text and background of every cell of the row.
void SetFlowRowColors(CListControl& list, int row, COLORREF text, COLORREF back);
