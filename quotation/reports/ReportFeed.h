#pragma once
// What the market quote report page needs of the quote session in the
// running program: the tables' requests leave on the session that answered
// the program, and once a table showed its first real-time answer the
// pushes (0x0A01) are subscribed, so the pushes that follow are newer than
// that answer; a table that shows other rows (another block or market, or
// the rows the server's sorted page chose) subscribes again after its
// answer. The session has one subscription, so each one names the
// instruments of every view (PushSubscription). Main thread only.
#include <stdint.h>

#include <vector>

#include "quotation/chart/DisplayRequest.h"
#include "quotation/datalink/LibraryBinders.h"

class CTableBaseWnd;

class CQVGridTable;
class CGridTableReport;

class ReportQuoteFeed {
 public:
  ReportQuoteFeed() = default;
  ReportQuoteFeed(const ReportQuoteFeed&) = delete;
  ReportQuoteFeed& operator=(const ReportQuoteFeed&) = delete;
  // Takes the program's request sender back when this feed installed it.
  ~ReportQuoteFeed();

  // The session of a notification: the first one becomes the tables'
  // (when no other sender is installed). Whether a session is bound.
  bool Bind(uint32_t session);
  uint32_t Session() const { return m_session; }
  // Subscribes the pushes of every view's instruments, the grid's rows
  // among them, unless the session sent that subscription last; nothing
  // while no view shows an instrument (an empty list would mean every
  // instrument). The number of instruments subscribed now.
  int Subscribe(CQVGridTable* grid);
  bool Subscribed() const { return m_subscribed > 0; }

 private:
  uint32_t m_session = 0;
  bool m_ownsSender = false;
  int m_subscribed = 0;  // the instruments this feed's last subscription named
  binders::CApiCommunication m_api;
};

// The market kind a page without a table shows: the kind of the first
// instrument of the gold spot bourse 0x6100 when the program lists it, else
// of the first market with instruments; 0 when none is listed yet.
short ChooseReportMarket();
// The market quote record of a code type: kind 130, the market category.
DisplayRequest MarketReportRecord(short codeType);

// The trace lines of the running program (QUOTATION_TRACE): the table that
// opened, its first row once it has a price, each change of that price and
// each own real-time answer after which it subscribed pushes.
void TraceOpenedTable(CTableBaseWnd* table, short market);
// A block's table opened: its name and the codes of its rows; a block that
// opened again once the market lists were built again also tells its
// rows as a pane's data ("the block table of 自选板块 lists again AUTD ...").
void TraceBlockRows(CGridTableReport* grid);
void TraceReopenedBlock(CGridTableReport* grid);
void TraceFilledTable(CTableBaseWnd* table, bool* traced);
void TraceChangedTable(CTableBaseWnd* table, int answerType, CString* shown);
// A table took its own real-time answer and subscribed the pushes of that
// many of its rows (nothing when it subscribed none).
void TraceOwnAnswer(CTableBaseWnd* table, int subscribed);
// With QUOTATION_CLICK_TABLE also: a click in the table's first data row,
// and the pane it made current in the table's page frame.
void TraceTableClick(CQVGridTable* grid);
// With QUOTATION_ENTER_TABLE=N also: N times Enter on the table's first data
// row (the table's page brought back by its page tab before each one after
// the first), and each time the page frame and page that then show the
// instrument, the page tabs and the main window's title.
void TraceTableEnter(CQVGridTable* grid);
// QUOTATION_CLICK_TAB=<tab text>: the window's strip lists its tabs and
// that tab is clicked, once the table's prices are in.
void TraceTabClick(CTableBaseWnd* table);
// With QUOTATION_MARKET_KIND (a code type in hexadecimal) also: the menu
// command of that market kind posted to the main frame.
void PostMarketKindCommand();
// With QUOTATION_TABLE_KEY (a virtual key in decimal) that key is posted to
// the table once its prices are in.

// Installs the request services, the grid look and the page views' maker of
// table windows.
void InstallReportWindows();
