// The program's calculation workers behind the "Compile Data" channel: a
// block statistics run over the instruments of a block, with their day
// files in the local store and the formulas in the engine's map, reports
// each instrument's values to the frame, and an alarm list is watched
// until it is stopped.
#include <gtest/gtest.h>

#include "formulary/engine/SelectionCondition.h"
#include "platform/paths.h"
#include "quotation/datalink/StorePaths.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/indicators/CalcRecords.h"
#include "quotation/indicators/tests/formulas.h"
#include "quotation/shell/CalcWorkers.h"
#include "quotation/shell/CompileData.h"
#include "quotation/shell/tests/pump_until.h"

using namespace compiledata;

namespace {

UINT CompileDataMessageId() { return RegisteredMessage(MessageId::CompileData); }

// A page frame answering through the channel; it keeps the alarm hits.
class Frame : public CWnd {
 public:
  explicit Frame(CCompileDataService* service) : service_(service) {
    CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 10, 10, nullptr, 0);
  }
  ~Frame() override { DestroyWindow(); }
  std::vector<std::string> hits;
  int ends = 0;
  // The report progress (selected, steps, current) and ends it was told.
  std::vector<std::vector<int32_t>> progress;
  int reportEnds = 0;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == CompileDataMessageId() && wParam == ReportProgress && lParam) {
      const auto* fields = reinterpret_cast<const int32_t*>(lParam);
      progress.push_back({fields[4], fields[6], fields[7]});
    }
    if (message == CompileDataMessageId() && wParam == EndReport) reportEnds++;
    if (message == CompileDataMessageId() && wParam == AlarmHit) {
      const auto* hit = reinterpret_cast<const indicators::AlarmHit*>(lParam);
      if (hit) hits.emplace_back(hit->code.GetCode());
      else ends++;
      return 1;
    }
    if (message == CompileDataMessageId()) return service_->OnCompileData(this, wParam, lParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }

 private:
  CCompileDataService* service_;
};

// Closes in the market's price unit (1: none is set).
void WriteDayFile(const CodeInfo& code, const std::vector<int>& closes) {
  std::vector<store::StockDay> bars;
  for (size_t i = 0; i < closes.size(); i++)
    bars.push_back(store::StockDay{20240301 + static_cast<int>(i), 0, 0, 0, closes[i], 0, 0, 0, 0, 0, 0});
  CString path;
  int16_t period = 1;
  store::GetStoreFilePath(path, &code, store::StoreType::Day, store::PathKind::Normal, "", &period);
  WriteFileBytes(platform::NativePath(path),
                 std::string(reinterpret_cast<const char*>(bars.data()), bars.size() * sizeof(store::StockDay)));
}

class CalcWorkers : public ::testing::Test {
 protected:
  CalcWorkers() {
    store::ResetStoreRoots();
    formulas.Add("LASTC", "LAST:C;");
    formulas.Add("TWICE", "DOUBLED:C*2;");
    auto* market = new CQVBourseInfo(static_cast<short>(0x6100));
    market->type = static_cast<short>(0x6100);
    market->kindCount = 1;
    market->kinds[0].type = static_cast<short>(0x6100);
    market->stocks = new std::vector<StockUserInfo*>;
    std::string block("\x78\x03\x00\x00", 4);
    for (const char* text : {"AU9999", "AG9999", "AUTD00"}) {
      const CodeInfo code = MakeKey(0x6100, text);
      auto* stock = new StockUserInfo;
      stock->codeInfo = code;
      market->stocks->push_back(stock);
      block += std::string(reinterpret_cast<const char*>(&code), sizeof code);
    }
    market->stockCount = 3;
    for (int i = 0; i < 3; i++) {
      const CString code = (*market->stocks)[static_cast<size_t>(i)]->codeInfo.GetCode();
      market->AddStockKeys(code, code, code, i);
    }
    AddBourseInfo(market);
    codes = {MakeKey(0x6100, "AU9999"), MakeKey(0x6100, "AG9999")};
    WriteDayFile(codes[0], {400, 410, 420});
    WriteDayFile(codes[1], {5, 6});
    WriteFileBytes(folder.Native("Block/贵金属.blk"), block);
  }
  ~CalcWorkers() override { store::ResetStoreRoots(); }

  TempProgramFolder folder;
  indicators::testing::TestFormulas formulas;
  std::vector<CodeInfo> codes;
  CCompileDataService service;
  Frame frame{&service};
};

TEST_F(CalcWorkers, BlockStatisticsReportEveryInstrumentsValues) {
  ASSERT_EQ(0, frame.SendMessage(CompileDataMessageId(), BlockCategories, 0));
  ASSERT_FALSE(service.Categories().empty());
  BlockTypeInfo& all = *service.Categories()[0];
  ASSERT_FALSE(all.blocks.empty());
  all.columns = {"LASTC", "TWICE"};
  frame.SendMessage(CompileDataMessageId(), StartBlockStatistics, 0);
  ASSERT_EQ(3u, all.stocks.size()) << "the block's instruments";
  ASSERT_TRUE(PumpUntil([&] { return all.results.size() == 3 && !GetCompileDataHost()->FormulaWorkerRunning(); }));
  // One result per instrument (the shares are the summary): the last
  // close, twice it; nothing without a day file.
  EXPECT_EQ((std::vector<double>{420, 840}), all.results[0]);
  EXPECT_EQ((std::vector<double>{6, 12}), all.results[1]);
  EXPECT_EQ((std::vector<double>{0, 0}), all.results[2]);
  frame.SendMessage(CompileDataMessageId(), EndBlockStatistics, 0);
  EXPECT_FALSE(GetCompileDataHost()->FormulaWorkerRunning());
}

TEST_F(CalcWorkers, AlarmsAreWatchedUntilStopped) {
  SingleSelCondition above;
  above.m_strName = "LASTC";
  above.m_nKind = 1;
  above.m_item.m_cType = COMPARE_GREATER;
  above.m_item.m_strValue1 = "100";
  indicators::FormulaCalcRequest definition;
  definition.single = &above;
  definition.rangeEnd = 20991231;
  indicators::AlarmItem item;
  item.definition = &definition;
  item.interval = 3600;
  std::vector<indicators::AlarmItem*> alarms = {&item};
  for (const CodeInfo& code : codes) item.instruments.push_back(GetStockByCodeInfo(&code, 0));
  ASSERT_NE(nullptr, item.instruments[0]);
  EXPECT_EQ(0, frame.SendMessage(CompileDataMessageId(), StartAlarms, reinterpret_cast<LPARAM>(&alarms)));
  ASSERT_TRUE(PumpUntil([&] { return item.cycles.load() == 1; }));
  frame.SendMessage(CompileDataMessageId(), StopAlarms, 0);
  ASSERT_TRUE(PumpUntil([&] { return frame.ends == 1; }));
  EXPECT_EQ(std::vector<std::string>{"AU9999"}, frame.hits);
}

}  // namespace

namespace {

// A report grid: answers a report code with its calculation request and
// keeps the codes of what the run reports to it, and the instruments its
// progress reports name as selected.
class ReportGridWindow : public CWnd {
 public:
  explicit ReportGridWindow(const indicators::FormulaCalcRequest* request) : request_(request) {
    CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 10, 10, nullptr, 0);
  }
  ~ReportGridWindow() override { DestroyWindow(); }
  std::vector<WPARAM> codes;
  std::vector<std::string> selected;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != CompileDataMessageId()) return CWnd::WindowProc(message, wParam, lParam);
    if (compiledata::IsAnalysisReportCode(static_cast<uint32_t>(wParam))) return reinterpret_cast<LRESULT>(request_);
    codes.push_back(wParam);
    const auto* progress = reinterpret_cast<const indicators::CalcProgress*>(lParam);
    if (wParam == indicators::CalcReportCode::Progress && progress->result)
      selected.emplace_back(progress->current->codeInfo.GetCode());
    return 0;
  }

 private:
  const indicators::FormulaCalcRequest* request_;
};

// A progress dialog that keeps its texts.
class RecordedProgress : public ProgressView {
 public:
  explicit RecordedProgress(std::vector<std::string>* texts) : texts_(texts) {}
  bool IsWindow() const override { return true; }
  void SetText(const CString& text) override { texts_->emplace_back(text); }
  void SetPosition(double) override {}
  void SetMode(int) override {}
  void MarkCancelled() override {}

 private:
  std::vector<std::string>* texts_;
};

// The program's workers with a report-analysis page holding the grid.
class ReportPagesHost : public CalcWorkersHost {
 public:
  explicit ReportPagesHost(CWnd* grid) : grid_(grid) {}
  std::vector<std::string> texts;
  CWnd* ActivePage(CWnd* frame) override { return frame; }
  bool IsReportAnalysisPage(CWnd*) override { return true; }
  CWnd* ReportGrid(CWnd*) override { return grid_; }
  std::unique_ptr<ProgressView> CreateProgress(CWnd*) override { return std::make_unique<RecordedProgress>(&texts); }

 private:
  CWnd* grid_;
};

class ReportRuns : public CalcWorkers {
 protected:
  ReportRuns() {
    above.m_strName = "LASTC";
    above.m_nKind = 1;
    above.m_item.m_cType = COMPARE_GREATER;
    above.m_item.m_strValue1 = "100";
    auto area = std::make_unique<StockArea>();
    area->name = "贵金属";
    areas.push_back(std::move(area));
    request.flags = indicators::CalcFlag::Single;
    request.single = &above;
    request.range = &areas;
  }

  SingleSelCondition above;
  std::vector<std::unique_ptr<StockArea>> areas;
  indicators::FormulaCalcRequest request;
};

TEST_F(ReportRuns, AReportRunTellsTheFrameItsStepsAndItsEnd) {
  ASSERT_EQ(1, frame.SendMessage(CompileDataMessageId(), StartReport, reinterpret_cast<LPARAM>(&request)));
  ASSERT_TRUE(PumpUntil([&] { return frame.reportEnds == 1; }));
  // The three instruments of the block, one selected (AU9999 closes above
  // 100); then the end closes the progress dialog.
  EXPECT_EQ((std::vector<std::vector<int32_t>>{{1, 3, 0}, {1, 3, 1}, {1, 3, 2}}), frame.progress);
  EXPECT_FALSE(GetCompileDataHost()->FormulaWorkerRunning());
  EXPECT_EQ(nullptr, service.ReportProgressView());

  // Without a record nothing starts (the channel ends the report itself).
  EXPECT_EQ(0, frame.SendMessage(CompileDataMessageId(), StartReport, 0));
  EXPECT_FALSE(GetCompileDataHost()->FormulaWorkerRunning());
}

TEST_F(ReportRuns, AnAnalysisReportReportsToItsGridAndShowsItsProgress) {
  ReportGridWindow grid(&request);
  ReportPagesHost host(&grid);
  InstallCompileDataHost(&host);
  struct Uninstall {
    ~Uninstall() { InstallCompileDataHost(nullptr); }
  } uninstall;
  ASSERT_EQ(1, frame.SendMessage(CompileDataMessageId(), 29881, 7));
  ASSERT_TRUE(PumpUntil([&] { return frame.reportEnds == 1; }));
  EXPECT_EQ((std::vector<WPARAM>{4, 4, 4, 5}), grid.codes) << "every report reaches the grid, the end last";
  EXPECT_EQ(std::vector<std::string>{"AU9999"}, grid.selected);
  EXPECT_EQ((std::vector<std::string>{"进行中...", "进行中: 0 / 3", "进行中: 1 / 3", "进行中: 2 / 3"}), host.texts);

  // A second run gets a window of its own: nothing of the first reaches it
  // twice.
  grid.codes.clear();
  ASSERT_EQ(1, frame.SendMessage(CompileDataMessageId(), 29881, 7));
  ASSERT_TRUE(PumpUntil([&] { return frame.reportEnds == 2; }));
  EXPECT_EQ((std::vector<WPARAM>{4, 4, 4, 5}), grid.codes);
}

TEST_F(CalcWorkers, TheSingleInstrumentCalculationRunsOnTheCallersThread) {
  DoubleValue buffers[3][8];
  indicators::ExchCalcResultLine lines[3] = {{0, buffers[0], 8}, {0, buffers[1], 8}, {0, buffers[2], 8}};
  indicators::ExchCalcRequest exch;
  exch.code = &codes[0];
  exch.formulaName = "TWICE";
  exch.lineNames[0] = "DOUBLED";
  exch.endDate = 20240302;
  exch.periodId = 6;
  exch.results = lines;
  EXPECT_EQ(indicators::ExchResult::Done,
            frame.SendMessage(CompileDataMessageId(), SingleCalc, reinterpret_cast<LPARAM>(&exch)));
  ASSERT_EQ(2, lines[0].count) << "the bars up to the end date";
  EXPECT_DOUBLE_EQ(800, buffers[0][0].m_dValue);
  EXPECT_DOUBLE_EQ(820, buffers[0][1].m_dValue);

  EXPECT_EQ(101, frame.SendMessage(CompileDataMessageId(), SingleCalc, 0)) << "no record";
  const CodeInfo unknown = MakeKey(0x6100, "PT9999");
  exch.code = &unknown;
  EXPECT_EQ(101, frame.SendMessage(CompileDataMessageId(), SingleCalc, reinterpret_cast<LPARAM>(&exch)))
      << "unknown instrument";
  const CodeInfo noFile = MakeKey(0x6100, "AUTD00");
  exch.code = &noFile;
  EXPECT_EQ(100, frame.SendMessage(CompileDataMessageId(), SingleCalc, reinterpret_cast<LPARAM>(&exch)))
      << "no stored data";
}

}  // namespace
