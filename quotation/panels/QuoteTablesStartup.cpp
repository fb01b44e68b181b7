// The program's start of the quote tables: hands them to the right-side
// panes, which make their tables through the panes' table operations
// (PanelTables.h). Objects that are not theirs keep the
// operations installed before. While the panes' operations are not part of
// the program, this installs nothing.
#if __has_include("quotation/panels/PanelTables.h")
#include "quotation/panels/HKBrokers.h"
#include "quotation/panels/PanelTables.h"
#include "quotation/panels/QuoteTables.h"
#include "quotation/panels/TickTable.h"

namespace {

// The table and its mode that stand for a kind of the panes; false for the
// kinds these tables do not cover.
bool OwnKind(PanelTableKind kind, QuoteTableKind& own, int& mode) {
  // Kinds that have no variants rely on this zero, since they set only the table kind.
  mode = 0;
  switch (kind) {
    case PanelTableKind::StockTitle:
      own = QuoteTableKind::Title;
      return true;
    case PanelTableKind::StockForm1:
    case PanelTableKind::StockForm2:
    case PanelTableKind::StockForm3:
      own = QuoteTableKind::StockForm;
      // The last branch can only be StockForm3, because the case labels let no other kind in.
      mode = kind == PanelTableKind::StockForm1 ? 1 : kind == PanelTableKind::StockForm2 ? 2 : 3;
      return true;
    case PanelTableKind::IndexForm:
      own = QuoteTableKind::IndexForm;
      return true;
    case PanelTableKind::FuturesFormA:
    case PanelTableKind::FuturesFormB:
      // Both futures forms become one table kind. What differs between them comes from the
      // instrument, which MakeQuoteTable passes to the form's layout.
      own = QuoteTableKind::FuturesForm;
      return true;
    case PanelTableKind::FuturesValue:
      own = QuoteTableKind::FuturesValue;
      return true;
    case PanelTableKind::FuturesTotal:
      own = QuoteTableKind::FuturesTotal;
      return true;
    case PanelTableKind::ForeignForm:
    case PanelTableKind::ForeignFormForex:
      own = QuoteTableKind::ForeignForm;
      // The Forex kind is the one that turns on the international flag (mode 1); the plain foreign
      // form stays at 0.
      mode = kind == PanelTableKind::ForeignFormForex ? 1 : 0;
      return true;
    case PanelTableKind::Tick0:
    case PanelTableKind::Tick1:
    case PanelTableKind::Tick2:
    case PanelTableKind::Tick4:
    case PanelTableKind::IndexTick:
      own = QuoteTableKind::Tick;
      // The final branch stands for IndexTick alone. The futures layout is only the starting one:
      // a pane can switch it later through setMode.
      mode = kind == PanelTableKind::Tick0   ? TickLayout::Spot
             : kind == PanelTableKind::Tick1 ? TickLayout::Shenzhen
             : kind == PanelTableKind::Tick2 ? TickLayout::Futures
             : kind == PanelTableKind::Tick4 ? TickLayout::PriceOnly
                                             : TickLayout::IndexList;
      return true;
    case PanelTableKind::PriceLadder:
      own = QuoteTableKind::PriceLadder;
      return true;
    case PanelTableKind::HKForm:
      own = QuoteTableKind::HKForm;
      return true;
    case PanelTableKind::HKOrder:
      own = QuoteTableKind::HKOrder;
      return true;
    case PanelTableKind::HKLine:
      own = QuoteTableKind::HKLine;
      return true;
    case PanelTableKind::HKBrokerCodesSell:
    case PanelTableKind::HKBrokerCodesBuy:
    case PanelTableKind::HKBrokerNamesSell:
    case PanelTableKind::HKBrokerNamesBuy:
      own = QuoteTableKind::HKBroker;
      // The side adds 1 and the names add 2, so the four kinds give 0 for sell codes, 1 for buy
      // codes, 2 for sell names and 3 for buy names.
      mode = (kind == PanelTableKind::HKBrokerCodesBuy || kind == PanelTableKind::HKBrokerNamesBuy ? 1 : 0) +
             (kind == PanelTableKind::HKBrokerNamesSell || kind == PanelTableKind::HKBrokerNamesBuy ? 2 : 0);
      return true;
    case PanelTableKind::HKQuote0:
    case PanelTableKind::HKQuote1:
      own = QuoteTableKind::HKQuote;
      mode = kind == PanelTableKind::HKQuote1 ? 1 : 0;
      return true;
    case PanelTableKind::HKValue0:
    case PanelTableKind::HKValue1:
      own = QuoteTableKind::HKValue;
      mode = kind == PanelTableKind::HKValue1 ? 1 : 0;
      return true;
    case PanelTableKind::HKStatic0:
    case PanelTableKind::HKStatic1:
      own = QuoteTableKind::HKStatic;
      mode = kind == PanelTableKind::HKStatic1 ? 1 : 0;
      return true;
    default:
      return false;
  }
}

// Puts a new set of operations in front of the installed one. The object operations first ask
// whether the table is one of these and otherwise pass the call to the set found before; an
// operation missing there gives null, zero, an empty result or nothing.
bool InstallQuoteTables() {
  // This must be a copy taken before the install, and the lambdas capture it by value. A reference
  // to the installed set could name the new operations afterwards, and the forwarded calls would
  // then run into themselves.
  const PanelTables before = GetPanelTables();
  PanelTables tables;
  tables.make = [before](PanelTableKind kind, CQVView* view, StockUserInfo* stock) -> CQVDrawObj* {
    QuoteTableKind own;
    int mode = 0;
    // Once a kind is covered its result is final: a null from MakeQuoteTable is returned and the
    // earlier maker is not tried.
    if (OwnKind(kind, own, mode)) return MakeQuoteTable(own, mode, view, stock);
    return before.make ? before.make(kind, view, stock) : nullptr;
  };
  tables.setStock = [before](CQVDrawObj* table, StockUserInfo* stock, CQVView* view) {
    if (IsQuoteTable(table)) SetQuoteTableStock(table, stock, view);
    else if (before.setStock) before.setStock(table, stock, view);
  };
  tables.naturalHeight = [before](CQVDrawObj* table, CQVView* view) {
    if (IsQuoteTable(table)) return QuoteTableNaturalHeight(table, view);
    return before.naturalHeight ? before.naturalHeight(table, view) : 0;
  };
  tables.request = [before](CQVDrawObj* table, StockUserInfo* stock, int serial) {
    if (IsQuoteTable(table)) return QuoteTableRequest(table, stock, serial);
    return before.request ? before.request(table, stock, serial) : std::vector<uint8_t>();
  };
  tables.setMode = [before](CQVDrawObj* table, int mode) {
    if (IsQuoteTable(table)) SetQuoteTableMode(table, mode);
    else if (before.setMode) before.setMode(table, mode);
  };
  tables.rowCodeAt = [before](CQVDrawObj* table, POINT point, CQVView* view) {
    if (IsQuoteTable(table)) return QuoteTableRowCodeAt(table, point, view);
    return before.rowCodeAt ? before.rowCodeAt(table, point, view) : CString();
  };
  tables.reset = [before](CQVDrawObj* table) {
    if (IsQuoteTable(table)) ResetQuoteTable(table);
    else if (before.reset) before.reset(table);
  };
  tables.brokerNames = [before](CQVDrawObj* table, int nameStyle, CQVDrawObj* from) {
    // The test is for the broker table and not IsQuoteTable, since the two calls below belong to
    // that class. Other tables, quote tables included, go to the earlier operation.
    auto* brokers = dynamic_cast<CDrawRHKTableBorker*>(table);
    if (!brokers) {
      if (before.brokerNames) before.brokerNames(table, nameStyle, from);
      return;
    }
    // A negative style means keep the present one and take over the queue only; the pane passes -1
    // when it goes back to broker codes.
    if (nameStyle >= 0) brokers->SetNameStyle(nameStyle);
    brokers->CopyQueueFrom(dynamic_cast<CDrawRHKTableBorker*>(from));
  };
  InstallPanelTables(tables);
  return true;
}

// The initializer does the install during static initialization, and the bool exists only to give
// it something to initialize. The language sets no order between the initializers of different
// source files, so what the copied earlier set holds depends on which of them ran first.
const bool g_quoteTablesInstalled = InstallQuoteTables();

}  // namespace
#endif
