// The multi-chart page: its grid of instruments paged through a list, its
// grid of periods, and the split of a comprehensive-ranking answer.
#include <afxwin.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/grid/CompositeRanking.h"
#include "quotation/shell/FrameCommands.h"
#include "quotation/shell/WizardInput.h"
#include "quotation/views/PageFile.h"
#include "quotation/views/ViewMulti.h"
#include "quotation/views/tests/page_frame.h"

namespace multi_chart_tests {

std::string CodeOf(const CViewCutPage* page) { return std::string(page->displayRequest.code.GetCode()); }

// A cell's chart that keeps the keys it is given.
struct KeyPane : CQVDrawObj {
  int OnKeyDown(UINT key, UINT, UINT, CQVView*) override {
    keys.push_back(key);
    return 1;
  }
  std::vector<UINT> keys;
};

class MultiChartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 12; ++i) {
      auto stock = std::make_unique<StockUserInfo>();
      char code[8];
      snprintf(code, sizeof code, "S%02d", i);
      SetFixedText(stock->codeInfo.code, sizeof stock->codeInfo.code, code);
      stock->codeInfo.type = 0x1101;
      list_.push_back(stock.get());
      stocks_.push_back(std::move(stock));
    }
    // the grid of the instruments: 3 x 3
    if (QelSettingProperty* grid = GetPublicData()->GetSettingProperty(cutpage::GridSetting)) {
      savedGrid_ = grid->value;
      grid->value = "3*3";
      hadGrid_ = true;
    }
    page_ = new CViewMulti;
    ASSERT_TRUE(page_->CreateView(&frame_, CRect(0, 0, 600, 400), 1));
  }
  void TearDown() override {
    if (page_) page_->DestroyWindow();
    delete page_;
    if (hadGrid_)
      if (QelSettingProperty* grid = GetPublicData()->GetSettingProperty(cutpage::GridSetting))
        grid->value = savedGrid_;
  }
  // The codes the cells show, row-major.
  std::string Shown() {
    std::string codes;
    for (CViewCutPage* cell : page_->Cells()) codes += CodeOf(cell) + " ";
    return codes;
  }

  pagetest::PageFrame frame_;
  std::vector<std::unique_ptr<StockUserInfo>> stocks_;
  std::vector<StockUserInfo*> list_;
  CViewMulti* page_ = nullptr;
  CString savedGrid_;
  bool hadGrid_ = false;
};

// The grid of instruments starts at the page's instrument and pages by a
// page of cells, wrapping round the list; Home and End show the first and
// the last page without moving the stored first index. The cells show the
// intraday trend unless the page shows a K-line chart.
TEST_F(MultiChartTest, TheInstrumentGridPagesThroughItsListByAPageOfCells) {
  page_->SetStockList(list_);
  page_->displayRequest.code = list_[2]->codeInfo;
  page_->displayRequest.kind = multichart::KLineKind;
  page_->displayRequest.flags = 12;  // no period: the day bars
  page_->SplitIntoGrid(RUNTIME_CLASS(CViewMulti), cutpage::GridBySetting, 0, 0);
  ASSERT_EQ(9u, page_->Cells().size()) << "the setting's 3 x 3";
  EXPECT_EQ(multichart::ModeStocks, page_->GridMode());
  EXPECT_EQ(CString(multichart::StocksTitle), page_->PageTitleText());
  for (CViewCutPage* cell : page_->Cells()) {
    ASSERT_NE(nullptr, dynamic_cast<CViewMulti*>(cell));
    EXPECT_EQ(multichart::ModeStocks, static_cast<CViewMulti*>(cell)->GridMode());
    EXPECT_EQ(page_, static_cast<CViewMulti*>(cell)->HoldingPage());
    EXPECT_EQ(multichart::KLineKind, cell->displayRequest.kind);
    EXPECT_EQ(6u + 0x20000, cell->displayRequest.flags);
  }
  EXPECT_EQ("S02 S03 S04 S05 S06 S07 S08 S09 S10 ", Shown());
  EXPECT_EQ(frame_.state.currentPage, page_->Cells().front());

  struct Step {
    UINT key;
    const char* shown;
    int first;
  };
  const Step steps[] = {
      {VK_NEXT, "S11 S00 S01 S02 S03 S04 S05 S06 S07 ", 11}, {VK_PRIOR, "S02 S03 S04 S05 S06 S07 S08 S09 S10 ", 2},
      {VK_END, "S03 S04 S05 S06 S07 S08 S09 S10 S11 ", 2},   {VK_HOME, "S00 S01 S02 S03 S04 S05 S06 S07 S08 ", 2},
      {VK_NEXT, "S11 S00 S01 S02 S03 S04 S05 S06 S07 ", 11},
  };
  for (const Step& step : steps) {
    // a cell's key is the page's
    EXPECT_TRUE(page_->Cells()[4]->HandleKeyDown(step.key, 1, 0));
    EXPECT_EQ(step.shown, Shown()) << step.key;
    EXPECT_EQ(step.first, page_->FirstIndex()) << step.key;
  }

  // a list no longer than the grid does not page
  std::vector<StockUserInfo*> few(list_.begin(), list_.begin() + 4);
  auto* small = new CViewMulti;
  ASSERT_TRUE(small->CreateView(&frame_, CRect(0, 0, 600, 400), 2));
  small->SetStockList(few);
  small->displayRequest.code = few[0]->codeInfo;
  small->SplitIntoGrid(RUNTIME_CLASS(CViewMulti), cutpage::GridBySetting, 0, 0);
  ASSERT_EQ(9u, small->Cells().size());
  EXPECT_EQ(cutpage::StockTrendKind, small->Cells()[0]->displayRequest.kind);
  EXPECT_EQ(cutpage::TrendFlags, small->Cells()[0]->displayRequest.flags);
  EXPECT_EQ(std::string(""), CodeOf(small->Cells()[4])) << "cells beyond the list stay empty";
  EXPECT_TRUE(small->Cells()[0]->HandleKeyDown(VK_NEXT, 1, 0));
  EXPECT_EQ(0, small->FirstIndex());
  small->DestroyWindow();
  delete small;
}

// The grid of periods shows the instrument's intraday trend first and then
// K-line charts from period 2 on, each the period after the one before.
TEST_F(MultiChartTest, ThePeriodGridShowsTheTrendAndThenRisingPeriods) {
  page_->displayRequest.code = list_[5]->codeInfo;
  page_->SetStockList(list_);
  page_->SplitIntoGrid(RUNTIME_CLASS(CViewMulti), cutpage::GridTwoByFour, 0, 0);
  const std::vector<CViewCutPage*> cells = page_->Cells();
  ASSERT_EQ(8u, cells.size());
  EXPECT_EQ(CString(multichart::PeriodsTitle), page_->PageTitleText());
  EXPECT_EQ(cutpage::StockTrendKind, cells[0]->displayRequest.kind);
  EXPECT_EQ(0x20030u, cells[0]->displayRequest.flags);
  const uint32_t periods[] = {2, 3, 4, 5, 6, 7, 8};
  for (size_t k = 1; k < cells.size(); ++k) {
    EXPECT_EQ(multichart::KLineKind, cells[k]->displayRequest.kind) << k;
    EXPECT_EQ(periods[k - 1] + 0x10000, cells[k]->displayRequest.flags) << k;
    EXPECT_EQ("S05", CodeOf(cells[k]));
  }
  const int next[][2] = {{1, 2}, {4, 5}, {5, 6}, {8, 9}, {9, 1}, {0, 6}, {12, 6}};
  for (const auto& pair : next) EXPECT_EQ(pair[1], multichart::NextPeriod(pair[0])) << pair[0];
  // Page Down takes the next instrument of the list into every cell
  EXPECT_TRUE(cells[3]->HandleKeyDown(VK_NEXT, 1, 0));
  for (CViewCutPage* cell : page_->Cells()) EXPECT_EQ("S06", CodeOf(cell));
}

// A grid of trading days (a stored page's mode) lays its cells below its
// title strip and draws its title there: the instrument's name and
// "--多日分时走势图".
TEST_F(MultiChartTest, TheGridOfTradingDaysCarriesItsTitleAboveTheCells) {
  SetFixedText(list_[4]->name, sizeof list_[4]->name, "Gold");
  page_->displayRequest.code = list_[4]->codeInfo;
  page_->SetStockList(list_);
  page_->SplitIntoGrid(RUNTIME_CLASS(CViewMulti), cutpage::GridTwoByFour, 0, 0);
  page_->SetGridMode(multichart::ModeDays);
  page_->OnGridCreated(0, 0, 0, 0);
  ASSERT_EQ(8u, page_->Cells().size());
  EXPECT_EQ(CString("Gold--多日分时走势图"), page_->DaysTitleText());
  for (CViewCutPage* cell : page_->Cells()) EXPECT_EQ(cutpage::StockTrendKind, cell->displayRequest.kind);
  CBitmap bitmap;
  EXPECT_TRUE(page_->DrawNow(&bitmap));
  const CSize title = page_->TitleExtent();
  EXPECT_GT(title.cx, 0) << "the title was drawn";
  EXPECT_GE(title.cy, 20);
  CRect first;
  page_->Cells()[0]->GetWindowRect(&first);
  page_->ScreenToClient(&first);
  EXPECT_GE(first.top, 20) << "the cells lie below the title";
}

// A grid of trading days, as a stored page of that mode reopens: 2 x 4
// cells of the page's instrument, each a cell of the same mode showing the
// intraday trend; the page file keeps the mode and the instrument. (The
// days and the shared scale of the cells' trend panes are the program
// test's: the panes need the program's instruments.)
TEST_F(MultiChartTest, AGridOfTradingDaysIsMadeAgainFromItsPageFile) {
  page_->SetStockList(list_);
  page_->displayRequest.code = list_[3]->codeInfo;
  ASSERT_EQ(1, page_->ShowTradingDays());
  EXPECT_EQ(multichart::ModeDays, page_->GridMode());
  EXPECT_EQ(CString(multichart::DaysTitle), page_->PageTitleText());
  const std::vector<CViewCutPage*> cells = page_->Cells();
  ASSERT_EQ(8u, cells.size());
  for (size_t k = 0; k < cells.size(); ++k) {
    EXPECT_EQ(multichart::ModeDays, dynamic_cast<CViewMulti*>(cells[k])->GridMode()) << k;
    EXPECT_EQ("S03", CodeOf(cells[k])) << k;
    EXPECT_EQ(cutpage::StockTrendKind, cells[k]->displayRequest.kind) << k;
  }
  const std::string path = ::testing::TempDir() + "multi_chart_tests_days.qte";
  ASSERT_TRUE(SavePageViews(path.c_str(), {page_}));
  auto* loaded = new CViewMulti;
  ASSERT_TRUE(loaded->CreateView(&frame_, CRect(0, 0, 600, 400), 3));
  loaded->SetStockList(list_);
  EXPECT_TRUE(LoadPageViews(path.c_str(), {loaded}));
  EXPECT_EQ(multichart::ModeDays, loaded->GridMode());
  const std::vector<CViewCutPage*> again = loaded->Cells();
  ASSERT_EQ(8u, again.size());
  for (CViewCutPage* cell : again) EXPECT_EQ("S03", CodeOf(cell));
  loaded->DestroyWindow();
  delete loaded;
}

// A stored combination page reopens as one: the page file keeps the grid
// mode and, for the instrument grid, the first cell's instrument, from
// which the loaded page lays out its grid again; a stored instrument
// "000000" leaves the page without a grid, and a file written before the
// mode was kept loads as a plain page.
TEST_F(MultiChartTest, AStoredCombinationPageReopensWithItsGrid) {
  const std::string path = ::testing::TempDir() + "multi_chart_tests_page.qte";
  struct Case {
    UINT command;
    const char* code;  // the instrument stored for the grid
    int mode;
    size_t cells;
    const char* firstCell;
  };
  const Case cases[] = {
      {cutpage::GridBySetting, nullptr, multichart::ModeStocks, 9, "S11"},
      {cutpage::GridTwoByFour, nullptr, multichart::ModePeriods, 8, "S05"},
      {cutpage::GridBySetting, "000000", multichart::ModeStocks, 0, nullptr},
  };
  for (const Case& c : cases) {
    page_->SetStockList(list_);
    page_->displayRequest.code = list_[5]->codeInfo;
    page_->SplitIntoGrid(RUNTIME_CLASS(CViewMulti), c.command, 0, 0);
    // the instrument grid paged on: its first cell is the one kept
    if (c.command == cutpage::GridBySetting) {
      ASSERT_TRUE(page_->HandleKeyDown(VK_NEXT, 1, 0));
      ASSERT_EQ("S02", CodeOf(page_->Cells().front()));
      ASSERT_TRUE(page_->HandleKeyDown(VK_NEXT, 1, 0));
      ASSERT_EQ("S11", CodeOf(page_->Cells().front()));
    }
    if (c.code) {
      // the page file as a page of that instrument leaves it
      std::vector<PageFileNode> nodes(1);
      nodes[0].nodeClass = pagefile::MultiPageClass;
      page_->StoreRecord(nodes[0]);
      SetFixedText(nodes[0].savedStock.codeInfo.code, sizeof nodes[0].savedStock.codeInfo.code, c.code);
      ASSERT_TRUE(SavePageFile(path.c_str(), nodes));
    } else {
      ASSERT_TRUE(SavePageViews(path.c_str(), {page_}));
    }
    auto* loaded = new CViewMulti;
    ASSERT_TRUE(loaded->CreateView(&frame_, CRect(0, 0, 600, 400), 3));
    loaded->SetStockList(list_);
    EXPECT_TRUE(LoadPageViews(path.c_str(), {loaded})) << c.command;
    EXPECT_EQ(c.mode, loaded->GridMode()) << c.command;
    const std::vector<CViewCutPage*> cells = loaded->Cells();
    ASSERT_EQ(c.cells, cells.size()) << c.command;
    if (c.firstCell) EXPECT_EQ(c.firstCell, CodeOf(cells.front())) << c.command;
    if (c.mode == multichart::ModePeriods) EXPECT_EQ(multichart::KLineKind, cells[1]->displayRequest.kind);
    loaded->DestroyWindow();
    delete loaded;
  }

  // a file of a combination page without the mode after its record
  std::vector<PageFileNode> older(1);
  older[0].nodeClass = "CViewCutPage";
  older[0].request.code = list_[1]->codeInfo;
  ASSERT_TRUE(SavePageFile(path.c_str(), older));
  std::vector<PageFileNode> read(1);
  read[0].nodeClass = pagefile::MultiPageClass;
  read[0].gridMode = 99;
  ASSERT_TRUE(LoadPageFile(path.c_str(), read));
  EXPECT_EQ(0, read[0].gridMode);
  EXPECT_EQ(CString("S01"), read[0].request.code.GetCode());
  // one cut inside the mode is refused
  {
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeWrite));
    file.SeekToEnd();
    const char two[2] = {0, 2};
    file.Write(two, 2);
    file.Close();
  }
  EXPECT_FALSE(LoadPageFile(path.c_str(), read));
  remove(path.c_str());
}

// The page a cell's keys and double clicks open: it notes the instrument
// it is given, the keys it is sent and the request it is shown.
class FullPage : public CViewCutPage {
 public:
  int ChangeStock(const StockUserInfo* stock, uint32_t, const std::vector<StockUserInfo*>*) override {
    given = stock ? std::string(stock->GetCode()) : std::string();
    return 1;
  }
  int ShowRequest(DisplayRequest* request, bool, bool, int, bool) override {
    if (request) shown = *request;
    ++shows;
    return 1;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_KEYDOWN) keys.push_back(static_cast<UINT>(wParam));
    return CViewCutPage::WindowProc(message, wParam, lParam);
  }
  std::string given;
  std::vector<UINT> keys;
  DisplayRequest shown;
  int shows = 0;
};

// A combination page whose default and full pages are a page of the test.
class KeyedMulti : public CViewMulti {
 public:
  CViewCutPage* FunctionKeyPage() override {
    ++asked;
    return target;
  }
  CViewCutPage* FullPageFor(const DisplayRequest& request) override {
    opened.push_back(std::string(request.code.GetCode()));
    return target;
  }
  CViewCutPage* target = nullptr;
  int asked = 0;
  std::vector<std::string> opened;
};

// The cells' keys: on the instrument grid F5 switches every cell between
// the trend and the K-line and F8 steps the K-line's period (from the trend
// to the K-line); on the period grid F3 to F5 show the instrument in the
// default page and send it the key, F8 does nothing; Enter and a double
// click open the current cell in a page of its own, which is shown its
// request.
TEST_F(MultiChartTest, TheCellsFunctionKeysAndEnterActOnTheGridOrOpenThePageInFull) {
  pagetest::PageFrame other;
  FullPage full;
  ASSERT_TRUE(full.CreateView(&other, CRect(0, 0, 300, 200), 1));
  auto* keyed = new KeyedMulti;
  ASSERT_TRUE(keyed->CreateView(&frame_, CRect(0, 0, 600, 400), 4));
  keyed->target = &full;
  keyed->SetStockList(list_);
  keyed->displayRequest.code = list_[3]->codeInfo;
  keyed->SplitIntoGrid(RUNTIME_CLASS(CViewMulti), cutpage::GridBySetting, 0, 0);
  ASSERT_EQ(9u, keyed->Cells().size());
  const struct {
    UINT key;
    int32_t kind;
    uint32_t flags;
  } steps[] = {{VK_F8, multichart::KLineKind, 6 + 0x20000}, {VK_F5, cutpage::StockTrendKind, cutpage::TrendFlags},
               {VK_F5, multichart::KLineKind, 6 + 0x20000}, {VK_F8, multichart::KLineKind, 7 + 0x20000},
               {VK_F8, multichart::KLineKind, 8 + 0x20000}, {VK_F5, cutpage::StockTrendKind, cutpage::TrendFlags}};
  for (const auto& step : steps) {
    EXPECT_TRUE(keyed->Cells()[2]->HandleKeyDown(step.key, 1, 0));
    for (CViewCutPage* cell : keyed->Cells()) {
      EXPECT_EQ(step.kind, cell->displayRequest.kind) << step.key;
      EXPECT_EQ(step.flags, cell->displayRequest.flags) << step.key;
    }
  }
  EXPECT_EQ("S03 S04 S05 S06 S07 S08 S09 S10 S11 ", std::string([&] {
              std::string codes;
              for (CViewCutPage* cell : keyed->Cells()) codes += CodeOf(cell) + " ";
              return codes;
            }()))
      << "the cells keep their instruments";
  EXPECT_EQ(0, keyed->asked);
  EXPECT_TRUE(full.keys.empty());

  // Up and Down on a cell go to every cell's chart
  {
    std::vector<KeyPane> panes(keyed->Cells().size());
    std::vector<CQVBase*> kept;
    for (size_t k = 0; k < panes.size(); ++k) {
      kept.push_back(keyed->Cells()[k]->activePane);
      keyed->Cells()[k]->activePane = &panes[k];
    }
    EXPECT_TRUE(keyed->Cells()[6]->HandleKeyDown(VK_UP, 1, 0));
    EXPECT_TRUE(keyed->Cells()[1]->HandleKeyDown(VK_DOWN, 1, 0));
    for (size_t k = 0; k < panes.size(); ++k) {
      EXPECT_EQ((std::vector<UINT>{VK_UP, VK_DOWN}), panes[k].keys) << k;
      keyed->Cells()[k]->activePane = kept[k];
    }
  }

  // Enter on the current cell (the first) and a double click on another
  frame_.state.currentPage = keyed->Cells()[0];
  EXPECT_TRUE(keyed->Cells()[4]->HandleKeyDown(VK_RETURN, 1, 0));
  keyed->Cells()[5]->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 5));
  ASSERT_EQ(2u, keyed->opened.size());
  EXPECT_EQ("S03", keyed->opened[0]);
  EXPECT_EQ("S08", keyed->opened[1]);
  EXPECT_EQ(2, full.shows);
  EXPECT_EQ(CString("S08"), full.shown.code.GetCode());
  EXPECT_EQ(cutpage::StockTrendKind, full.shown.kind);

  // the period grid sends F3 to F5 to the default page with the instrument
  keyed->displayRequest.code = list_[7]->codeInfo;
  keyed->SplitIntoGrid(RUNTIME_CLASS(CViewMulti), cutpage::GridTwoByFour, 0, 0);
  ASSERT_EQ(8u, keyed->Cells().size());
  for (UINT key : {VK_F3, VK_F8, VK_F4, VK_F5}) EXPECT_TRUE(keyed->Cells()[3]->HandleKeyDown(key, 1, 0)) << key;
  EXPECT_EQ("S07", full.given);
  EXPECT_EQ((std::vector<UINT>{VK_F3, VK_F4, VK_F5}), full.keys);
  // F8 does not change the periods
  EXPECT_EQ(2u + 0x10000, keyed->Cells()[1]->displayRequest.flags);
  keyed->DestroyWindow();
  delete keyed;
  full.DestroyWindow();
}

// The keyboard wizard's "05" and "08" picked over a cell of the instrument
// grid are the grid's F5 and F8, handed on by the cell's splitter: every
// cell turns to the K-line and steps its period; no cell opens in full and
// the number is read once.
TEST_F(MultiChartTest, TheWizardsFiveAndEightOnACellTurnEveryCell) {
  auto* keyed = new KeyedMulti;
  ASSERT_TRUE(keyed->CreateView(&frame_, CRect(0, 0, 600, 400), 4));
  keyed->SetStockList(list_);
  keyed->displayRequest.code = list_[0]->codeInfo;
  keyed->SplitIntoGrid(RUNTIME_CLASS(CViewMulti), cutpage::GridBySetting, 0, 0);
  ASSERT_EQ(9u, keyed->Cells().size());
  frame_.state.currentPage = keyed->Cells()[4];
  const struct {
    const char* typed;
    int32_t kind;
    uint32_t flags;
  } steps[] = {{"05", multichart::KLineKind, 6 + 0x20000},
               {"08", multichart::KLineKind, 7 + 0x20000},
               {"05", cutpage::StockTrendKind, cutpage::TrendFlags}};
  for (const auto& step : steps) {
    qshell::TypedInput& typed = qshell::GetTypedInput();
    typed.Clear();
    strncpy(typed.text, step.typed, sizeof typed.text - 1);
    EXPECT_TRUE(keyed->Cells()[4]->HandleKeyDown(VK_RETURN, 4096, 0)) << step.typed;
    EXPECT_STREQ("", typed.text);
    for (CViewCutPage* cell : keyed->Cells()) {
      EXPECT_EQ(step.kind, cell->displayRequest.kind) << step.typed;
      EXPECT_EQ(step.flags, cell->displayRequest.flags) << step.typed;
    }
  }
  EXPECT_TRUE(keyed->opened.empty()) << "no cell opened in full";
  keyed->DestroyWindow();
  delete keyed;
}

// The ex-rights commands on a combination page switch the chart settings
// for every cell: "后复权", "不复权", "前复权" toggled, and the frame's step
// through forward, backward and none; another command changes nothing.
TEST_F(MultiChartTest, TheExRightsCommandsSwitchTheSettingsForEveryCell) {
  uint64_t& flags = GetPublicData()->chartFlags;
  const uint64_t saved = flags;
  using qshell::BackwardMark;
  using qshell::ExRightsBackward;
  using qshell::ExRightsOn;
  using qshell::ForwardMark;
  const uint64_t all = ExRightsOn | ExRightsBackward | ForwardMark | BackwardMark;
  const uint64_t forward = ExRightsOn | ForwardMark, backward = ExRightsOn | ExRightsBackward | BackwardMark;
  flags &= ~all;
  page_->displayRequest.code = list_[4]->codeInfo;
  page_->SetStockList(list_);
  page_->SplitIntoGrid(RUNTIME_CLASS(CViewMulti), cutpage::GridTwoByFour, 0, 0);
  const struct {
    UINT command;
    int cells;
    uint64_t after;
  } steps[] = {{multichart::BackwardExRights, 8, backward},
               {multichart::ForwardExRights, 8, forward},
               {multichart::ForwardExRights, 8, 0},
               {multichart::StepExRights, 8, forward},
               {multichart::StepExRights, 8, backward},
               {multichart::StepExRights, 8, 0},
               {multichart::BackwardExRights, 8, backward},
               {29938, 0, backward},
               {multichart::NoExRights, 8, 0}};
  for (const auto& step : steps) {
    EXPECT_EQ(step.cells, page_->ApplyExRightsToCells(step.command)) << step.command;
    EXPECT_EQ(step.after, flags & all) << step.command;
  }
  for (CViewCutPage* cell : page_->Cells()) EXPECT_EQ("S04", CodeOf(cell));
  flags = saved;
}

// One answer of the nine rankings is cut into one part per ranking, in the
// bits' order, each with the head and its own entries; an answer shorter
// than the rankings it names, of another type or without rankings delivers
// nothing.
TEST(MultiChartRanking, TheAnswerIsCutIntoOnePartPerRanking) {
  const size_t n = 10;
  std::vector<uint8_t> answer(multichart::RankingHeadSize + 9 * n * multichart::RankingEntrySize, 0);
  auto put16 = [&](size_t at, uint16_t value) {
    answer[at] = static_cast<uint8_t>(value);
    answer[at + 1] = static_cast<uint8_t>(value >> 8);
  };
  put16(0, multichart::RankingAnswerType);
  answer[2] = 7;  // the serial
  put16(16, 0x1FF);
  put16(18, static_cast<uint16_t>(n));
  put16(22, 5);
  for (size_t e = 0; e < 9 * n; ++e)
    answer[multichart::RankingHeadSize + e * multichart::RankingEntrySize] = static_cast<uint8_t>(e);
  std::vector<uint16_t> bits;
  std::vector<std::vector<uint8_t>> parts;
  ASSERT_TRUE(
      multichart::SplitRankingAnswer(answer.data(), answer.size(), [&](uint16_t bit, const std::vector<uint8_t>& part) {
        bits.push_back(bit);
        parts.push_back(part);
      }));
  ASSERT_EQ(9u, bits.size());
  for (size_t r = 0; r < 9; ++r) {
    EXPECT_EQ(1u << r, bits[r]);
    ASSERT_EQ(multichart::RankingHeadSize + n * multichart::RankingEntrySize, parts[r].size());
    EXPECT_EQ(7, parts[r][2]) << "the head is copied";
    EXPECT_EQ(bits[r], parts[r][16] | parts[r][17] << 8) << "its own bit alone";
    EXPECT_EQ(r * n, parts[r][multichart::RankingHeadSize]) << "its first entry";
    EXPECT_EQ(r * n + n - 1, parts[r][multichart::RankingHeadSize + (n - 1) * multichart::RankingEntrySize]);
  }
  EXPECT_EQ(5, multichart::RankingMinutes(answer.data(), answer.size()));

  int delivered = 0;
  auto count = [&](uint16_t, const std::vector<uint8_t>&) { ++delivered; };
  EXPECT_FALSE(multichart::SplitRankingAnswer(answer.data(), answer.size() - 1, count)) << "cut short";
  put16(16, 0);
  EXPECT_FALSE(multichart::SplitRankingAnswer(answer.data(), answer.size(), count)) << "no ranking";
  put16(16, 0x101);
  put16(0, 518);
  EXPECT_FALSE(multichart::SplitRankingAnswer(answer.data(), answer.size(), count)) << "another answer";
  EXPECT_EQ(0, delivered);
  put16(0, multichart::RankingAnswerType);
  EXPECT_TRUE(multichart::SplitRankingAnswer(answer.data(), multichart::RankingHeadSize + 2 * n * 16, count));
  EXPECT_EQ(2, delivered) << "two rankings need only their entries";
}

}  // namespace multi_chart_tests

namespace multi_chart_tests {

// The board of a market: nine tables, each bound to its ranking, filled
// from one answer in the rankings' order; the fast tables take the
// answer's minutes in their titles; the refresh timer starts only after an
// answer with the last ranking, on the first answer or while the market is
// open; the page goes with its tables.
TEST(MultiChartBoard, TheBoardsNineTablesTakeTheirPartsOfOneAnswer) {
  pagetest::PageFrame frame;
  int now = 600, limit = 900;
  CViewMulti::SetRankingClock([&] { return now; }, [&] { return limit; });
  auto* page = new CViewMulti;
  ASSERT_TRUE(page->CreateView(&frame, CRect(0, 0, 600, 400), 1));
  ASSERT_EQ(1, page->ShowRankingBoard(0x1141));
  EXPECT_EQ(CString("A股综合排名"), page->PageTitleText());
  EXPECT_EQ(0x1141, page->RankingMarket());
  ASSERT_EQ(9u, page->RankingTables().size());
  for (size_t i = 0; i < 9; ++i) {
    ASSERT_NE(nullptr, page->RankingTables()[i]->GetBlock());
    EXPECT_EQ(page->RankingTables()[i], g_CompositeRankingBlocks[i].owner);
  }

  auto answerOf = [](uint16_t mask, uint16_t n, uint16_t minutes) {
    size_t rankings = 0;
    for (int bit = 0; bit < 9; ++bit) rankings += (mask >> bit) & 1;
    std::vector<uint8_t> answer(24 + rankings * n * 16, 0);
    answer[0] = 0x05;
    answer[1] = 0x02;
    answer[16] = static_cast<uint8_t>(mask);
    answer[17] = static_cast<uint8_t>(mask >> 8);
    answer[18] = static_cast<uint8_t>(n);
    answer[22] = static_cast<uint8_t>(minutes);
    return answer;
  };
  // without the last ranking no refresh starts
  std::vector<uint8_t> first = answerOf(0x0FF, 10, 5);
  EXPECT_EQ(1, page->OnRankingAnswer(first.data(), first.size()));
  EXPECT_EQ(0u, CViewMulti::RankingTimer());
  EXPECT_EQ(2, page->RequestState());
  EXPECT_EQ(std::string("5分钟涨幅排名"), std::string(g_CompositeRankingBlocks[1].title));
  std::vector<uint8_t> all = answerOf(0x1FF, 10, 0);
  EXPECT_EQ(1, page->OnRankingAnswer(all.data(), all.size()));
  EXPECT_EQ(std::string("快速涨幅排名"), std::string(g_CompositeRankingBlocks[1].title));
  EXPECT_EQ(reinterpret_cast<UINT_PTR>(page), CViewMulti::RankingTimer()) << "the market is open";
  page->StopUpdates();
  EXPECT_EQ(0u, CViewMulti::RankingTimer());
  now = 960;  // after the close, and no longer the first answer
  EXPECT_EQ(1, page->OnRankingAnswer(all.data(), all.size()));
  EXPECT_EQ(0u, CViewMulti::RankingTimer());
  std::vector<uint8_t> cut = answerOf(0x1FF, 10, 0);
  cut.resize(cut.size() - 16);
  EXPECT_EQ(0, page->OnRankingAnswer(cut.data(), cut.size())) << "cut short";

  page->DestroyWindow();
  delete page;
  for (const CompositeRankingBlock& block : g_CompositeRankingBlocks) EXPECT_EQ(nullptr, block.owner);
  CViewMulti::SetRankingClock(nullptr, nullptr);
}

}  // namespace multi_chart_tests
