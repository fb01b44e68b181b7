#pragma once
// The status window's index ticker: a program-wide array of 20 entries, a
// block of five per index of the current index set (blocks at 0, 5 and 10;
// the set's fourth index is not shown): the index's name, its price, its
// change, its relative change and its amount, each a text. The status
// window does not draw it. Main thread only.
#include <afx.h>

#include <vector>

#include "quotation/foundation/stocks/CodeInfo.h"

namespace qshell {

struct DrawIndexInfo {
  StockUserInfo stock;
  CString text;
  long values[3] = {0, 0, 0};
};

constexpr int TickerEntries = 20;
constexpr int TickerBlock = 5;
constexpr int TickerIndices = 3;

// The array (made on first use).
std::vector<DrawIndexInfo>& GetStatusIndexArray();
// The current index set (at most four records); selecting one rebuilds the
// placeholders and raises the changed flag.
const std::vector<StockUserInfo>& StatusIndexSet();
void SelectStatusIndexSet(const std::vector<StockUserInfo>& set);
bool StatusIndexSetChanged();
void ClearStatusIndexSetChanged();
// Empties the texts and writes the placeholders: " name" at 0, 5, 10,
// "     —" at 1, 6, 11, 16, "    —" at 2, 7, 12, 17 and 4, 9, 14, 19 and
// "   —%" at 3, 8, 13, 18.
void InitIndexTicker();
// A price (in the code's price unit) and an amount of an instrument: when
// it is an index of the current set, its block shows them. False for any
// other instrument.
bool UpdateIndexTicker(const StockUserInfo& code, long price, double amount);
// The reference price of the change: the second reference (the field after
// the previous close) for gold codes other than the spot contracts when it
// is set, else the previous close.
long TickerReference(const StockUserInfo& code);
// Frees the array (at exit).
void FreeStatusIndexArray();

}  // namespace qshell
