/*
 * Builds the text tables and the price ladder of the quote panels from a kind and a mode, and lets
 * a pane drive them without knowing their classes. Creation picks the class, lays it out against
 * the view and then hands it the instrument. The later calls find the class again by dynamic_cast:
 * text tables share CDrawRTable, while the ladder stands apart as CDrawSpread. Nothing is
 * remembered here between calls, as all state lives in the object the caller owns.
 */
#include "quotation/panels/QuoteTables.h"

#include "quotation/panels/ForeignForm.h"
#include "quotation/panels/FuturesForm.h"
#include "quotation/panels/FuturesTotal.h"
#include "quotation/panels/FuturesValue.h"
#include "quotation/panels/HKBrokers.h"
#include "quotation/panels/HKOrderQueue.h"
#include "quotation/panels/HKTables.h"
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
      // The mode is tested before the allocation, so a refused mode returns null with nothing to
      // free. The other kinds with modes keep the same order.
      if (mode < QuoteFormKind::Stocks || mode > QuoteFormKind::Funds) return nullptr;
      auto* form = new CDrawRStockForm(rect, mode);
      form->DefineForm(view);
      table = form;
      break;
    }
    case QuoteTableKind::ForeignForm: {
      if (mode != 0 && mode != 1) return nullptr;
      auto* form = new CDrawRForeignForm(rect);
      form->SetInternational(mode == 1);
      form->InitLayout(view, 0);
      table = form;
      break;
    }
    case QuoteTableKind::FuturesForm: {
      auto* form = new CDrawRFuturesForm(rect);
      // This layout takes the instrument itself, so stock is passed here as well as to SetStocks
      // below; a null stock goes through unchanged.
      form->InitLayout(view, stock);
      table = form;
      break;
    }
    case QuoteTableKind::FuturesValue: {
      auto* values = new CDrawRFuturesValue(rect);
      values->InitLayout(view);
      table = values;
      break;
    }
    case QuoteTableKind::FuturesTotal: {
      auto* totals = new CDrawRFuturesTotalTable(rect);
      totals->InitLayout(view);
      table = totals;
      break;
    }
    case QuoteTableKind::HKForm: {
      auto* form = new CDrawRHKForm(rect);
      form->DefineForm(view);
      table = form;
      break;
    }
    case QuoteTableKind::HKQuote: {
      if (mode != 0 && mode != 1) return nullptr;
      auto* quote = new CDrawRHKTableQuote(rect, mode);
      quote->InitLayout(view);
      table = quote;
      break;
    }
    case QuoteTableKind::HKValue: {
      if (mode != 0 && mode != 1) return nullptr;
      auto* values = new CDrawRHKValue(rect);
      values->InitLayout(view, mode);
      table = values;
      break;
    }
    case QuoteTableKind::HKStatic: {
      if (mode != 0 && mode != 1) return nullptr;
      auto* statics = new CDrawRHKTableStatic(rect, mode);
      statics->InitLayout(view);
      table = statics;
      break;
    }
    case QuoteTableKind::HKOrder: {
      auto* order = new CDrawRHKTableOrder(rect);
      order->InitLayout(view);
      table = order;
      break;
    }
    case QuoteTableKind::HKBroker: {
      if (mode < 0 || mode > 3) return nullptr;
      // Bit 0 picks the side and bit 1 the names: mode 3 gives 3 & 1 = 1 and 3 >> 1 = 1, mode 2
      // gives 0 and 1.
      auto* brokers = new CDrawRHKTableBorker(rect, mode & 1);
      brokers->InitLayout(view, mode >> 1);
      table = brokers;
      break;
    }
    case QuoteTableKind::HKLine: {
      auto* related = new CDrawRHKTableLine(rect);
      related->InitLayout(view, 3);
      table = related;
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
      // The ladder is not a CDrawRTable, so it cannot use the common tail: it sets its own view
      // and instrument and returns from here.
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

// A dynamic_cast of null gives null, so a null table answers false.
bool IsQuoteTable(const CQVDrawObj* table) {
  return dynamic_cast<const CDrawRTable*>(table) || dynamic_cast<const CDrawSpread*>(table);
}

// A null instrument leaves the table as it is. With a null view the table keeps the view it was
// given before.
void SetQuoteTableStock(CQVDrawObj* table, StockUserInfo* stock, CQVView* view) {
  if (!stock) return;
  if (auto* text = dynamic_cast<CDrawRTable*>(table)) {
    if (view) text->SetView(view);
    text->SetStocks(stock, 1, view);
  } else if (auto* ladder = dynamic_cast<CDrawSpread*>(table)) {
    if (view) ladder->SetView(view);
    ladder->UpdateStock(stock, 0, view);
  }
}

int QuoteTableNaturalHeight(CQVDrawObj* table, CQVView*) {
  if (auto* text = dynamic_cast<CDrawRTable*>(table)) return text->NaturalHeight();
  if (auto* ladder = dynamic_cast<CDrawSpread*>(table)) {
    RECT rect{};
    ladder->GetRect(rect);
    return rect.bottom - rect.top;
  }
  return 0;
}

std::vector<uint8_t> QuoteTableRequest(CQVDrawObj* table, StockUserInfo*, int serial) {
  std::vector<uint8_t> packet;
  if (!IsQuoteTable(table)) return packet;
  int16_t length = 0;
  StockUserInfo* out = nullptr;
  // The buffer comes back through the return value and its size through length. The bytes are
  // copied into the vector and the buffer is freed here, so the caller never holds it; delete[]
  // accepts null when there was no request.
  auto* request = static_cast<uint8_t*>(table->MakeAskData(&out, serial, 0, &length, 0, 0, 0));
  if (request && length > 0) packet.assign(request, request + length);
  delete[] request;
  return packet;
}

void SetQuoteTableMode(CQVDrawObj* table, int mode) {
  if (auto* tick = dynamic_cast<CDrawRStockTick*>(table)) {
    RECT rect{};
    tick->GetRect(rect);
    // The rectangle is read before the layout changes, then set again so that the new columns are
    // placed in the same area. A mode DefineTick refuses skips this.
    if (tick->DefineTick(tick->GetView(), mode)) tick->SetRect(rect, tick->GetView());
  }
}

CString QuoteTableRowCodeAt(CQVDrawObj* table, POINT point, CQVView* view) {
  auto* text = dynamic_cast<CDrawRTable*>(table);
  if (!text || text->GetColumns() <= 0) return CString();
  // The value index runs along the rows, so dividing by the columns gives the row: with 4 columns,
  // index 9 is row 2. The test above also keeps the division from meeting zero columns.
  const int index = text->HitTestValue(point.x, point.y, view, nullptr);
  return index < 0 ? CString() : text->CellText(0, index / text->GetColumns());
}

void ResetQuoteTable(CQVDrawObj* table) {
  if (auto* ladder = dynamic_cast<CDrawSpread*>(table)) ladder->ClearLevels();
}
