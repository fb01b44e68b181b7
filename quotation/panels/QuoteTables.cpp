#include "quotation/panels/QuoteTables.h"

#include "quotation/panels/IndexForm.h"
#include "quotation/panels/PriceLadder.h"
#include "quotation/panels/QuoteForm.h"
#include "quotation/panels/StockTitle.h"
#include "quotation/panels/TickTable.h"

CQVDrawObj* MakeQuoteTable(QuoteTableKind kind, int mode, CQVView* view, const StockUserInfo* stock, const RECT& rect) {
  CDrawRTable* table = nullptr;
  switch (kind) {
    case QuoteTableKind::Title: {
      auto* title = new CDrawRStockTitle(rect);
      title->DefineTitle(view);
      table = title;
      break;
    }
    case QuoteTableKind::StockForm: {
      if (mode < QuoteFormKind::Stocks || mode > QuoteFormKind::Funds) return nullptr;
      auto* form = new CDrawRStockForm(rect, mode);
      form->DefineForm(view);
      table = form;
      break;
    }
    case QuoteTableKind::IndexForm: {
      auto* form = new CDrawRIndexForm(rect);
      form->DefineIndexForm(view);
      table = form;
      break;
    }
    case QuoteTableKind::Tick: {
      if (mode < TickLayout::Spot || mode > TickLayout::IndexList) return nullptr;
      auto* tick = new CDrawRStockTick(rect);
      tick->DefineTick(view, mode);
      table = tick;
      break;
    }
    case QuoteTableKind::PriceLadder: {
      auto* ladder = new CDrawSpread(rect, RECT{60, 30, 30, 40});
      ladder->AddStyle(SpreadPanelLayout);
      ladder->SetView(view);
      if (stock) ladder->UpdateStock(stock, 0, view);
      return ladder;
    }
  }
  if (!table) return nullptr;
  table->SetView(view);
  if (stock) table->SetStocks(stock, 1, view);
  return table;
}
