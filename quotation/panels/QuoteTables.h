#pragma once
// Where the panes get the text tables and the price ladder of the
// right-hand quote panels: MakeQuoteTable builds one by its kind and mode,
// defined for the view (its rows and columns laid out) and given the
// instrument, ready to be placed (SetRect), fed (OnAnswerData) and asked
// for its request (MakeAskData). The caller owns what it gets and adds it
// to the view's objects when it shows it. Every table can also be made by
// its run-time class name (CDrawRStockTitle, CDrawRStockForm,
// CDrawRIndexForm, CDrawRStockTick, CDrawSpread; undefined then).
#include "quotation/chart/DrawObject.h"

class CQVView;

enum class QuoteTableKind {
  Title,       // CDrawRStockTitle; mode unused
  StockForm,   // CDrawRStockForm; mode: form kind 1 stocks, 2 bonds, 3 funds
  IndexForm,   // CDrawRIndexForm; mode unused
  Tick,        // CDrawRStockTick; mode: layout 0 to 5 (TickLayout)
  PriceLadder  // CDrawSpread, the panel ladder (margins 60, 30, 30, 40); mode unused
};

// Null for a mode the kind does not know (a form kind outside 1 to 3, a
// tick layout outside 0 to 5). `stock` may be null (given later with
// SetStock, or SetStocks on the text tables).
CQVDrawObj* MakeQuoteTable(QuoteTableKind kind, int mode, CQVView* view, const StockUserInfo* stock,
                           const RECT& rect = RECT{});
