#pragma once
// Where the panes get the text tables and the price ladder of the
// right-hand quote panels: MakeQuoteTable builds one by its kind and mode,
// defined for the view (its rows and columns laid out) and given the
// instrument, ready to be placed (SetRect), fed (OnAnswerData) and asked
// for its request (MakeAskData). The caller owns what it gets and adds it
// to the view's objects when it shows it. Every table can also be made by
// its run-time class name (CDrawRStockTitle, CDrawRStockForm,
// CDrawRForeignForm, CDrawRFuturesForm, CDrawRFuturesValue,
// CDrawRFuturesTotalTable, CDrawRIndexForm, CDrawRStockTick, CDrawSpread,
// CDrawRHKForm, CDrawRHKTableQuote, CDrawRHKValue, CDrawRHKTableStatic,
// CDrawRHKTableOrder, CDrawRHKTableBorker, CDrawRHKTableLine;
// undefined then).
#include <stdint.h>

#include <vector>

#include "quotation/chart/DrawObject.h"

class CQVView;

enum class QuoteTableKind {
  Title,         // CDrawRStockTitle; mode unused
  StockForm,     // CDrawRStockForm; mode: form kind 1 stocks, 2 bonds, 3 funds
  IndexForm,     // CDrawRIndexForm; mode unused
  Tick,          // CDrawRStockTick; mode: layout 0 to 5 (TickLayout)
  PriceLadder,   // CDrawSpread, the panel ladder (margins 60, 30, 30, 40); mode unused
  ForeignForm,   // CDrawRForeignForm in one column; mode: 1 international (bourse 0x6300), 0 not
  FuturesForm,   // CDrawRFuturesForm laid out for the instrument (five levels for bourse 0x6100); mode unused
  FuturesValue,  // CDrawRFuturesValue; mode unused
  FuturesTotal,  // CDrawRFuturesTotalTable; mode unused
  HKForm,        // CDrawRHKForm; mode unused
  HKQuote,       // CDrawRHKTableQuote; mode: 1 stocks, 0 warrants
  HKValue,       // CDrawRHKValue; mode: 1 stocks, 0 warrants
  HKStatic,      // CDrawRHKTableStatic; mode: 1 stocks, 0 warrants
  HKOrder,       // CDrawRHKTableOrder, CDrawRHKTableBorker, CDrawRHKTableLine; mode unused
  HKBroker,      // CDrawRHKTableBorker; mode: 1 the buy side, 0 the sell side, + 2 Chinese broker names
  HKLine         // CDrawRHKTableLine with three item rows; mode unused
};

// Null for a mode the kind does not know (a form kind outside 1 to 3, a
// tick layout outside 0 to 5, a foreign form or Hong Kong table mode other
// than 0 and 1, a broker table mode outside 0 to 3). `stock` may be null (given later with
// SetStock, or SetStocks on the text tables).
CQVDrawObj* MakeQuoteTable(QuoteTableKind kind, int mode, CQVView* view, const StockUserInfo* stock,
                           const RECT& rect = RECT{});

// What a pane does with a table it got from MakeQuoteTable. Each answers 0,
// an empty result or nothing for an object that is not one of these tables.
// Whether the object is one of them.
bool IsQuoteTable(const CQVDrawObj* table);
// The table shows the instrument (a text table's SetStocks with a count of
// 1; the ladder's UpdateStock).
void SetQuoteTableStock(CQVDrawObj* table, StockUserInfo* stock, CQVView* view);
// The height the table takes for its rows: the rows from its definitions
// (title, forms), the rows it shows now (tick table) or its rectangle's
// (ladder); at least one row.
int QuoteTableNaturalHeight(CQVDrawObj* table, CQVView* view);
// The table's own request with the serial (MakeAskData); empty for none.
std::vector<uint8_t> QuoteTableRequest(CQVDrawObj* table, StockUserInfo* stock, int serial);
// A tick table's layout (TickLayout; the futures tick table takes 2 or 3).
void SetQuoteTableMode(CQVDrawObj* table, int mode);
// The text of the first cell of the row whose value lies under the point;
// empty when none does.
CString QuoteTableRowCodeAt(CQVDrawObj* table, POINT point, CQVView* view);
// The ladder starts over (a new instrument).
void ResetQuoteTable(CQVDrawObj* table);
