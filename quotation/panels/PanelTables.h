#pragma once
// What the right-side panes ask of the quote text tables they show (the
// title, the quote forms of each market, the tick tables, the price
// ladder, the Hong Kong and futures tables): a table made by kind, given
// its instrument, measured, asked for its request, switched between its
// modes, read at a point and reset. The panes reach every table only
// through these operations.
//
// Until the tables are installed (InstallPanelTables), each kind is a
// stand-in drawing object that frames its place, names the table and says
// it is not built yet ("尚未建成"), with a natural height by kind; it has
// no request, no modes and no rows. Main thread only.
#include <stdint.h>

#include <functional>
#include <vector>

#include "quotation/chart/DrawObject.h"

class CQVView;

enum class PanelTableKind {
  StockTitle,
  StockForm1,
  StockForm2,
  StockForm3,
  FuturesFormA,  // contracts other than the deferred ones of bourse 0x6100
  FuturesFormB,  // the deferred contracts of bourse 0x6100 ("AGTD", "AUTD")
  IndexForm,
  ForeignForm,
  ForeignFormForex,  // the foreign form in its foreign-exchange mode (bourse 0x6300)
  HKForm,
  HKQuote0,
  HKQuote1,
  HKStatic0,
  HKStatic1,
  HKLine,
  HKBrokerCodesSell,  // (0,0)
  HKBrokerCodesBuy,   // (0,1)
  HKBrokerNamesSell,  // (1,0)
  HKBrokerNamesBuy,   // (1,1)
  HKOrder,
  HKValue0,
  HKValue1,
  FuturesValue,
  FuturesTotal,
  Tick0,
  Tick1,
  Tick2,
  Tick4,
  IndexTick,  // the index tick list (mode 5)
  PriceLadder,
};

struct PanelTables {
  // A new table of the kind for the view and the instrument; null when it
  // cannot be made.
  std::function<CQVDrawObj*(PanelTableKind kind, CQVView* view, StockUserInfo* stock)> make;
  // The table shows the instrument (its SetStocks with a count of 1).
  std::function<void(CQVDrawObj* table, StockUserInfo* stock, CQVView* view)> setStock;
  // The height the table takes for its rows.
  std::function<int(CQVDrawObj* table, CQVView* view)> naturalHeight;
  // The table's own request with the serial; empty for none.
  std::function<std::vector<uint8_t>(CQVDrawObj* table, StockUserInfo* stock, int serial)> request;
  // A tick table's mode (2 or 3 for the futures tick table).
  std::function<void(CQVDrawObj* table, int mode)> setMode;
  // The text of the first cell of the row whose value cell lies under the
  // point; empty when none does.
  std::function<CString(CQVDrawObj* table, POINT point, CQVView* view)> rowCodeAt;
  // The price ladder starts over for a new instrument.
  std::function<void(CQVDrawObj* table)> reset;
  // A broker table takes the name style (0 seat codes, 1 Chinese, 2 English
  // names; -1 keeps its own) and the queue of `from` (the table itself: it
  // builds its pages again).
  std::function<void(CQVDrawObj* table, int nameStyle, CQVDrawObj* from)> brokerNames;
};

// The tables' operations: the installed ones, else the stand-ins.
const PanelTables& GetPanelTables();
// Replaces the operations; an empty member keeps the stand-in's.
void InstallPanelTables(const PanelTables& tables);

// The name a stand-in shows for a kind ("分笔明细", "报价" ...).
const char* PanelTableName(PanelTableKind kind);

// Whether two instrument records hold the same fields (code, name, short
// name, previous close, second reference and five-day volume).
bool SameStockRecord(const StockUserInfo& a, const StockUserInfo& b);
