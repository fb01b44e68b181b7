#pragma once
// CViewReport, the market quote report page (system page 26201): a page
// view whose report table window (slot 1, made by the report windows)
// fills the page. Its two-digit keyboard shortcuts become function keys of
// the table's grid, the answers that reach the page go to its table, and a
// request shown in the page loads into the table. Main thread only.
#include <functional>

#include "quotation/views/ViewCutPage.h"

namespace viewreport {
// The display kind the report reloads with.
constexpr int32_t ReportKind = 130;
// The lParam of a keyboard-wizard key and the forwarded-choice codes.
constexpr LPARAM WizardKey = 4096;
constexpr int WizardChoice = 4096, ReportChoice = 4097;
// The frame's range of market commands.
constexpr UINT FirstMarketCommand = 26201, LastMarketCommand = 28401;
}  // namespace viewreport

class CViewReport : public CViewCutPage {
  DECLARE_DYNCREATE(CViewReport)
 public:
  CViewReport() = default;

  bool IsReportView() const override { return true; }
  // A report page while its table window is a window.
  bool IsReportPage() const override;
  // The table window's grid; null without one.
  CWnd* GetTableGrid() override;
  // The instrument of the table's current row, which the page's chart
  // commands (technical analysis, trend, tick chart) and the frame's
  // commands act on; else the page's own.
  StockUserInfo* GetCurrentStock() override;
  // The instruments of the table's rows, in the table's order (those with
  // a quoted code); without rows the page's paging list.
  std::vector<StockUserInfo*> ListedInstruments() override;

  // The page view's initial update, then the frame caption from the page.
  void OnInitialUpdate() override;
  // The table's grid takes the focus.
  void SetDefaultFocus();
  // Sends a message to the table's grid; 0 without one.
  LRESULT SendToTableGrid(UINT message, WPARAM wParam, LPARAM lParam);
  // The page's request without its name, as a market report (kind 130):
  // with `reload` 1 the table loads it and asks all its rows again, else
  // the page opens it through its own request step. 0.
  int ReloadTable(int reload);
  // The table window's title on a report page, else " ".
  CString GetPageTitle();
  // A keyboard-wizard choice handed over by the frame (4096, 4097): 4097,
  // or 4096 of the view's market, is taken as Enter; 4096 of another
  // market is handed back (4096); anything else 0.
  int OnForwardedKey(int code, const StockUserInfo* record) override;
  bool TakesForwardedKeys() override { return true; }
  // Two-digit wizard shortcuts 1-6 are F1-F6 of the grid, 7 and 8 are
  // swallowed; other keys go to the page view. 1 when taken here.
  int OnReportKeyDown(UINT key, LPARAM data);

  // A request shown in the page becomes the page's and loads into its
  // report table (made on first use). 1 when a table shows it.
  int ShowRequest(DisplayRequest* request, bool build, bool notifyFrame, int value, bool forceStock) override;
  // The market commands: 26202-26207 and 26211-26216 (the stock markets),
  // 26221-26226 (every market), 26229-26232 (kind 131), 27293-27295 and
  // 27302-27304 (rankings), the market kinds by their command ids
  // (26576-26636, 26637-27107, 27209-27219 the block market's kinds), the
  // user blocks (26237-26256) and the system blocks (26265-26564) of the
  // block menus, and the alternate ids 27475-27868 of those menus; the
  // request is shown in this page (a star field page shows it in place).
  // 27321-27331 sort the ranking table's report; 26233 shows the detail of
  // the table's current row in the detail page; 27332 switches the
  // table's large text; 26217, 26234, 26235 and 27221-27280 go to the
  // table window.
  // 1 when the command was one of them.
  int OnMarketCommand(UINT command) override;
  // The page's data: the table asks all its rows again. A table the show
  // step has just opened for the page's request is not opened again.
  void ApplyRequest() override;
  // The answers that reach the page go to its table.

  // The keyboard wizard's current text: the shared typed input, unless a
  // source is set (tests; null: the typed input again).
  static void SetWizardTextSource(std::function<CString()> source);
  static CString WizardText();
  // Whether a wizard choice is of the market of the view's instrument (its
  // request's code type where it has none): the market bits of both code
  // types, unless a test is set (tests; null: the market bits again).
  static void SetSameMarketTest(std::function<bool(const CQVView*, const StockUserInfo*)> test);

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool IsSameMarket(const StockUserInfo* record) const;
  // Whether the table shows what the last show step opened: the page's
  // request then, and the table's own request right after.
  bool ShowsOpenedRequest();

  bool m_opened = false;
  DisplayRequest m_openedPage, m_openedTable;
};
