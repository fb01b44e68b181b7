#pragma once
// CViewMulti, the page view of the combination pages: a grid of cells, each
// a small page of its own, made by SplitIntoGrid. The mode decides what
// the cells show:
// - 512 "多品种组合" (29867): one instrument per cell, paged through a list
//   (Page Up and Down by a page of cells, Home and End), the same chart in
//   every cell;
// - 2048 "多周期组合" (29868): one instrument, the intraday trend in the
//   first cell and K-line charts of increasing periods in the others;
// - 1024 "多分时组合": intraday trends of consecutive trading days, today
//   in the last cell;
// - 4096: one table page per cell; 0: a plain page.
// Cells of modes 512 and 2048 are CViewMulti objects of the same mode
// without a grid; the page that holds them asks their data in one batch
// and hands them its answers. The page's cells are the program's cell
// list. The comprehensive ranking board (mode 256) has its answer split by
// `SplitRankingAnswer`; its nine tables are not hosted here yet. Main
// thread only.
#include <stdint.h>

#include <functional>
#include <memory>
#include <vector>

#include "quotation/views/ViewCutPage.h"

namespace multichart {
constexpr int ModeNone = 0, ModeRanking = 256, ModeStocks = 512, ModeDays = 1024, ModePeriods = 2048, ModeTables = 4096;
extern const char* const StocksTitle;     // "多品种组合"
extern const char* const DaysTitle;       // "多分时组合"
extern const char* const PeriodsTitle;    // "多周期组合"
extern const char* const PlainTitle;      // "多图组合"
extern const char* const DaysChartTitle;  // "--多日分时走势图", after the instrument's name
constexpr int32_t TableKind = 132, KLineKind = 105, IndexKLineKind = 36;
// The modes whose cells form the program's cell list (512, 1024, 2048).
constexpr int CellListModes = ModeStocks | ModeDays | ModePeriods;
// The ex-rights commands of the cells: "前复权" (toggled), "后复权",
// "不复权", and the frame's step through them.
constexpr UINT ForwardExRights = 29936, BackwardExRights = 29937, NoExRights = 29939, StepExRights = 29940;
// The period after `period` in the multi-period page.
int NextPeriod(int period);

// A comprehensive-ranking answer (type 517): its mask at 16, the entries
// per ranking at 18, the minutes at 22, 16-byte entries from 24, one run
// of n per ranking in the mask in ascending bit order. Each ranking gets a
// buffer of the 24-byte head (its mask the single bit) and its n entries;
// false when the answer is not of type 517, has no ranking, or is shorter
// than the rankings it names (nothing is delivered then).
constexpr uint16_t RankingAnswerType = 517;
constexpr size_t RankingHeadSize = 24, RankingEntrySize = 16;
bool SplitRankingAnswer(const uint8_t* answer, size_t length,
                        const std::function<void(uint16_t bit, const std::vector<uint8_t>& part)>& deliver);
// The minutes of a ranking answer's fast rankings (0: none).
int RankingMinutes(const uint8_t* answer, size_t length);
}  // namespace multichart

class CQelGridTableSpe;

class CViewMulti : public CViewCutPage {
  DECLARE_DYNCREATE(CViewMulti)
 public:
  CViewMulti();
  ~CViewMulti() override;

  // A grid of trading days is split as the grid of periods is (2 x 4).
  void SetGridMode(int mode) override {
    m_nMode = m_bDaysGrid && mode == cutpage::ModeTwoByFour ? multichart::ModeDays : mode;
  }
  int GridMode() const { return m_nMode; }
  int TestMultiMode(int mask) override { return m_nMode & mask; }
  // A combination page and each of its cells is a part view whatever its
  // options: the cells' charts take their compact form (the trend's quote
  // title of name, price, change and current volume, the cells' menus).
  int IsPartView() const override { return 1; }
  // Fills the cells the grid made (the page's request and instrument list).
  void OnGridCreated(UINT command, int first, UINT command2, int second) override;
  // The list the cells of mode 512 page through; empty: the instruments of
  // the request's market from the request's instrument on.
  void SetStockList(const std::vector<StockUserInfo*>& stocks) { m_stocks = stocks; }
  const std::vector<StockUserInfo*>& PagedStocks() const { return m_stocks; }
  int FirstIndex() const { return m_nFirstIndex; }
  // The page's cells in row-major order (the program's cell list while this
  // page laid them out last).
  std::vector<CViewCutPage*> Cells() const;

  CString PageTitleText() override;
  void PrepareData() override;
  uint8_t* MakeAskData(int serial, int16_t* length) override;
  // The instruments the page shows: those of its cells, each once (a cell
  // gives its holding page's), so that the pushes of every cell's
  // instrument are subscribed, each on its own class's session, not only
  // those of the active cell's.
  int AppendCurrentStock(std::vector<StockUserInfo*>* stocks) override;
  LRESULT OnAnswerData(const void* answer) override;
  // The page's paging and cell keys: Page Up and Down, Home and End (mode
  // 512), Escape, Enter (the current cell opens in its own page); in mode
  // 512 F5 switches every cell between the intraday trend and the K-line
  // and F8 steps every cell to the next period (a trend to the K-line); on a page of
  // trading days or periods F3, F4 and F5 show the page's instrument in
  // the default page and send it the key, and F8 does nothing. 1 when the
  // key was the page's.
  int OnCellKey(UINT key);
  // A cell's key handed on by its splitter ("QEL_PARENT_MSG") on a page of
  // instruments, days or periods: Escape, the paging keys, Up and Down, and
  // F5 and F8 outside the grids of days and periods act on the grid as the
  // cell keys do; 0 for any other key and on the other pages.
  int OnGridKey(UINT key);
  // The keyboard wizard's shortcut number on a cell (its Enter) is the
  // page's function key, not the cell opened in full.
  BOOL HandleKeyDown(UINT key, UINT repeat, UINT flags) override;
  // A cell's double click: the pane first; a click the pane does not take
  // (and Enter, sent as a double click) opens the cell's request in a
  // page of its own, which shows it and asks its data.
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  // The page that takes F3 to F5 from a page of trading days or periods:
  // the active page of the default system page (null: none opens).
  virtual CViewCutPage* FunctionKeyPage();
  // The page that opens a cell's request in full (null: none opens).
  virtual CViewCutPage* FullPageFor(const DisplayRequest& request);
  // The page that holds this cell (its splitter's parent), or null.
  CViewMulti* HoldingPage() const;
  // The page file keeps the grid mode (and, in mode 512, the first cell's
  // instrument); a loaded page of mode 256, 512 or 2048 builds its grid
  // again, so that a stored combination page reopens as one. A stored
  // instrument of code "000000" (or none) leaves mode 512 without a grid.
  void StoreGridRecord(PageFileNode& node) override;
  void LoadGridRecord(const PageFileNode& node) override;
  const StockUserInfo& SavedStock() const { return m_savedStock; }
  // The ex-rights commands for every cell: 29939 clears the adjustment,
  // 29937 selects the backward one, 29936 toggles the forward one, 29940
  // steps forward, backward, none; then every cell shows its data again.
  // The number of cells (0 for another command).
  int ApplyExRightsToCells(UINT command);
  // The grid of trading days carries its title across the top, the
  // instrument's name and "--多日分时走势图" in the view titles' font and
  // colour; the cells lie below it. Its extent as last drawn.
  void OnDrawOverlay(CDC* dc, CRect rect) override;
  CString DaysTitleText();
  // The page becomes a grid of trading days of its instrument: 2 x 4
  // intraday trends, the oldest day first and today last, whose price
  // figures share one value scale. 1 when the grid was made.
  int ShowTradingDays();
  CSize TitleExtent() const { return CSize(m_nTitleWidth, m_nTitleHeight); }
  // Refused on the ranking board.
  int ActivatePage(int panelType, StockUserInfo* stock, int flag, CViewCutPage* page) override;

  // ---- the comprehensive ranking board (mode 256)
  // The page becomes the board of a market: a 3 x 3 grid of the nine
  // ranking tables, asked for with one request; 1 when it was made.
  int ShowRankingBoard(short codeType);
  // The board's tables, row-major; empty outside the board.
  const std::vector<CQelGridTableSpe*>& RankingTables() const { return m_tables; }
  int RankingMarket() const { return m_nRankingMarket; }
  int RequestState() const { return m_nRequestState; }
  // A ranking answer (its bytes): each table takes its part, the fast
  // tables their titles, and the refresh timer starts after a complete
  // answer while the market is open or on the first answer; 1 when taken.
  int OnRankingAnswer(const uint8_t* answer, size_t length);
  // The program-wide refresh timer of the board (0: none runs).
  static UINT_PTR RankingTimer();
  // The refresh: while the page's frame is the active one the timer stops
  // and the board asks again.
  void OnRankingTimer();
  // The time limit of the refresh as minutes of the day; tests replace the
  // clock and the limit (the bourse information's close otherwise).
  static void SetRankingClock(std::function<int()> minutesNow, std::function<int()> limit);
  void StopUpdates();

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // Shows the instruments of the list from `first` on in the cells.
  void ShowStocksFrom(int first);
  void FillPeriods(const std::vector<CViewCutPage*>& cells, StockUserInfo* stock);
  void FillDays(const std::vector<CViewCutPage*>& cells, StockUserInfo* stock);
  void LayOutGrid();
  // F5 (toggle) or F8 on every cell of the instrument grid.
  void SwitchCellCharts(bool toggle);
  // The trace of the first answer a cell's pane takes.
  void TraceCellAnswer(CViewCutPage* cell, const void* answer);
  std::vector<CViewCutPage*> m_traced;
  // The trace of a trend cell's compact quote title, once it has a price.
  void TraceCellTitle(CViewCutPage* cell);
  std::vector<CViewCutPage*> m_titled;
  // The trace of the days once every cell of a grid of days has its points.
  void TraceDays();
  bool m_bDaysTraced = false;
  std::vector<int32_t> m_dayOffsets;  // per cell, the day offset it shows

  int m_nRequestState = 1;
  int m_nMode = multichart::ModeNone;
  int m_nRankingMarket = 0;
  std::vector<StockUserInfo*> m_stocks;
  int m_nFirstIndex = 0;
  int m_nTitleWidth = 0, m_nTitleHeight = 20;
  int m_bWasActive = 1;
  bool m_bDaysGrid = false;  // the grid being split is one of trading days
  StockUserInfo m_savedStock;
  std::unique_ptr<CQVSplitterWnd> m_pBoard;
  std::vector<CQelGridTableSpe*> m_tables;
  void DestroyBoard();
};
