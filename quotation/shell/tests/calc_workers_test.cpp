// The program's calculation workers behind the "Compile Data" channel: a
// block statistics run over the instruments of a block, with their day
// files in the local store and the formulas in the engine's map, reports
// each instrument's values to the frame, and an alarm list is watched
// until it is stopped; both go on with the listed stocks when a start-up
// answer rebuilds the market lists under them.
#include <gtest/gtest.h>

#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/SelectionCondition.h"
#include "formulary/engine/ValueNodes.h"
#include "platform/paths.h"
#include "platform/user_test.h"
#include "quotation/datalink/StorePaths.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/StockListHolder.h"
#include "quotation/indicators/CalcRecords.h"
#include "quotation/indicators/FormulaCalc.h"
#include "quotation/indicators/FormulaHostData.h"
#include "quotation/indicators/tests/formulas.h"
#include "quotation/shell/CalcWorkers.h"
#include "quotation/shell/CompileData.h"
#include "quotation/shell/InitialData.h"
#include "quotation/shell/tests/pump_until.h"
#include "quotation/shell/tests/startup_answer.h"
#include "platform/base/tests/temp_folder.h"

#include "platform/sound.h"

#include <string.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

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

// The block statistics compute their columns over the program's formula
// table once the program has one (a test before may have made it: a page
// frame registers it), else over the engine's map: the tests' formulas go
// into that table too, when there is one, for the test's life.
class ProgramTableFormulas {
 public:
  ProgramTableFormulas() = default;
  ProgramTableFormulas(const ProgramTableFormulas&) = delete;
  ProgramTableFormulas& operator=(const ProgramTableFormulas&) = delete;
  void Add(const char* name, const char* text) {
    CMapVariabile* table = GetPublicData()->GetFormulaTable();
    if (!table) return;
    auto* formula = new CExpression;
    formula->SetName(name);
    formula->m_cKind = 1;
    formula->m_strText = text;
    formula->m_strText.AppendChar('\0');
    formula->m_strText.AppendChar('\0');
    auto* value = new CExpValue(formula);
    if (!AddExpression(table, name, value)) {
      delete value;
      return;
    }
    added_.emplace_back(name, value);
  }
  ~ProgramTableFormulas() {
    CMapVariabile* table = GetPublicData()->GetFormulaTable();
    for (const auto& [name, value] : added_) {
      if (table) {
        table->RemoveFromOrder(value);
        RemoveExpression(table, name.c_str(), 1);
      }
      // kept to the program's end: a formula's compiled state may still
      // point at it
      Retired().push_back(value);
    }
  }

 private:
  static std::vector<CValue*>& Retired() {
    static auto* values = new std::vector<CValue*>;
    return *values;
  }
  std::vector<std::pair<std::string, CValue*>> added_;
};

class CalcWorkers : public ::testing::Test {
 protected:
  CalcWorkers() {
    store::ResetStoreRoots();
    formulas.Add("LASTC", "LAST:C;");
    formulas.Add("TWICE", "DOUBLED:C*2;");
    programFormulas.Add("LASTC", "LAST:C;");
    programFormulas.Add("TWICE", "DOUBLED:C*2;");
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
  ProgramTableFormulas programFormulas;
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

// The condition: the last close above 100.
void SetCloseAbove100(SingleSelCondition& above) {
  above.m_strName = "LASTC";
  above.m_nKind = 1;
  above.m_item.m_cType = COMPARE_GREATER;
  above.m_item.m_strValue1 = "100";
}

// An alarm of a condition, watched once an hour (the tests step the cycles).
struct HourlyAlarm {
  explicit HourlyAlarm(SingleSelCondition* condition) {
    definition.single = condition;
    definition.rangeEnd = 20991231;
    item.definition = &definition;
    item.interval = 3600;
  }
  HourlyAlarm(const HourlyAlarm&) = delete;
  HourlyAlarm& operator=(const HourlyAlarm&) = delete;
  indicators::FormulaCalcRequest definition;
  indicators::AlarmItem item;
};

TEST_F(CalcWorkers, AlarmsAreWatchedUntilStopped) {
  SingleSelCondition above;
  SetCloseAbove100(above);
  HourlyAlarm alarm(&above);
  indicators::AlarmItem& item = alarm.item;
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
    if (wParam == indicators::CalcReportCode::Progress && progress->result) {
      selected.emplace_back(progress->current ? progress->current->codeInfo.GetCode() : "none");
      std::vector<std::string> list;
      if (progress->result->selected)
        for (const StockUserInfo* stock : *progress->result->selected) list.emplace_back(stock->codeInfo.GetCode());
      lists.push_back(list);
    }
    return 0;
  }
  // The selected list of each report that names an instrument selected.
  std::vector<std::vector<std::string>> lists;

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
  explicit ReportPagesHost(CWnd* grid, indicators::CalcDataLink* link = nullptr) : CalcWorkersHost(link), grid_(grid) {}
  std::vector<std::string> texts;
  CWnd* ActivePage(CWnd* frame) override { return frame; }
  bool IsReportAnalysisPage(CWnd*) override { return true; }
  CWnd* ReportGrid(CWnd*) override { return grid_; }
  std::unique_ptr<ProgressView> CreateProgress(CWnd*) override { return std::make_unique<RecordedProgress>(&texts); }

 private:
  CWnd* grid_;
};

// A request to run one condition over the stocks of one area.
struct AreaRequest {
  AreaRequest(SingleSelCondition* condition, std::unique_ptr<StockArea> area) {
    areas.push_back(std::move(area));
    request.flags = indicators::CalcFlag::Single;
    request.single = condition;
    request.range = &areas;
  }
  AreaRequest(const AreaRequest&) = delete;
  AreaRequest& operator=(const AreaRequest&) = delete;

  std::vector<std::unique_ptr<StockArea>> areas;
  indicators::FormulaCalcRequest request;
};

std::unique_ptr<StockArea> NamedArea(const char* name) {
  auto area = std::make_unique<StockArea>();
  area->name = name;
  return area;
}

class ReportRuns : public CalcWorkers {
 protected:
  ReportRuns() { SetCloseAbove100(above); }

  SingleSelCondition above;
  AreaRequest run{&above, NamedArea("贵金属")};
  indicators::FormulaCalcRequest& request = run.request;
};

TEST_F(ReportRuns, AReportRunTellsTheFrameItsStepsAndItsEnd) {
  ASSERT_EQ(1, frame.SendMessage(CompileDataMessageId(), StartReport, reinterpret_cast<LPARAM>(&request)));
  ASSERT_TRUE(PumpUntil([&] { return frame.reportEnds == 1; }));
  // The three instruments of the block, one selected (AU9999 closes above
  // 100); then the end closes the progress dialog.
  EXPECT_EQ((std::vector<std::vector<int32_t>>{{1, 3, 0}, {1, 3, 1}, {1, 3, 2}}), frame.progress);
  // the worker posts its end before its thread is done
  EXPECT_TRUE(PumpUntil([] { return !GetCompileDataHost()->FormulaWorkerRunning(); }));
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
  // twice. It starts once the first run's thread is done, which posts its
  // end before it ends (a start while it still runs is refused).
  ASSERT_TRUE(PumpUntil([] { return !GetCompileDataHost()->FormulaWorkerRunning(); }));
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

// The trade-system evaluation's data service, asked for on the main thread
// before a run, calculates and reads the stored bars on the worker's own
// thread: the same lines as the channel's calculation, the bars as stored.
TEST_F(CalcWorkers, TheEvaluationsDataServiceAnswersOnTheWorkersThread) {
  auto* service = reinterpret_cast<indicators::ExchDataService*>(
      frame.SendMessage(CompileDataMessageId(), compiledata::ExchDataService, 0));
  ASSERT_NE(nullptr, service);
  EXPECT_EQ(reinterpret_cast<LRESULT>(service),
            frame.SendMessage(CompileDataMessageId(), compiledata::ExchDataService, 0))
      << "the program keeps one";
  DoubleValue buffers[3][8];
  indicators::ExchCalcResultLine lines[3] = {{0, buffers[0], 8}, {0, buffers[1], 8}, {0, buffers[2], 8}};
  indicators::ExchCalcRequest exch;
  exch.code = &codes[0];
  exch.formulaName = "TWICE";
  exch.lineNames[0] = "DOUBLED";
  exch.endDate = 20240302;
  exch.periodId = 6;
  exch.results = lines;
  const CodeInfo noFile = MakeKey(0x6100, "AUTD00");
  int result = -1;
  bool read = false, readMissing = true;
  std::vector<uint8_t> bytes, missing;
  std::thread worker([&] {
    result = service->Calc(exch);
    read = service->DayHistory(codes[0], bytes);
    readMissing = service->DayHistory(noFile, missing);
  });
  worker.join();
  EXPECT_EQ(indicators::ExchResult::Done, result);
  ASSERT_EQ(2, lines[0].count);
  EXPECT_DOUBLE_EQ(800, buffers[0][0].m_dValue);
  EXPECT_DOUBLE_EQ(820, buffers[0][1].m_dValue);
  ASSERT_TRUE(read);
  ASSERT_EQ(0u, bytes.size() % indicators::ExchBarBytes);
  std::vector<store::StockDay> bars(bytes.size() / indicators::ExchBarBytes);
  memcpy(bars.data(), bytes.data(), bytes.size());
  ASSERT_GE(bars.size(), 2u);
  EXPECT_EQ(20240301, bars[0].date);
  EXPECT_EQ(20240302, bars[1].date);
  EXPECT_FALSE(readMissing);
  EXPECT_TRUE(missing.empty());
}

}  // namespace

namespace {

constexpr uint16_t GoldMarket = 0x6100, GoldKind = 0x6101;

// The start-up answer of one gold market of the contracts, as a reconnect
// brings it: the records of the contracts it drops are deleted.
void ApplyGoldAnswer(const std::vector<const char*>& codes) {
  ASSERT_EQ(qshell::InitStatusDone, ApplyStartupAnswer(GoldStartupAnswer(GoldMarket, GoldKind, codes)));
}

StockUserInfo* Listed(const char* code) { return ListedStock(GoldKind, code); }

std::unique_ptr<StockArea> GoldArea() {
  auto area = std::make_unique<StockArea>();
  area->kind = GoldKind;
  return area;
}

// The store's link, holding the run in the first instruments it is asked
// for until the test lets each go on.
class HeldLink : public indicators::StoreCalcLink {
 public:
  explicit HeldLink(int held) : held_(held) {}
  bool ReadHistory(const indicators::HistoryAsk& request, bool option, std::vector<store::StockDay>& bars) override {
    {
      std::unique_lock<std::mutex> guard(lock_);
      const int at = asked_++;
      changed_.notify_all();
      if (at < held_) changed_.wait(guard, [&] { return open_ > at; });
    }
    return StoreCalcLink::ReadHistory(request, option, bars);
  }
  void WaitAsked(int count) {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [&] { return asked_ >= count; });
  }
  void Open(int count) {
    std::lock_guard<std::mutex> guard(lock_);
    open_ = std::max(open_, count);
    changed_.notify_all();
  }

 private:
  const int held_;
  std::mutex lock_;
  std::condition_variable changed_;
  int asked_ = 0;
  int open_ = 0;
};

// A holder of no records, asked before the workers' host, that lets the
// link's first instrument go on once the rebuild holds the threads back:
// the run then ends that instrument and waits before the next one. (Let go
// before, the run could be held in the next instrument's read, where the
// rebuild would wait for it.)
class OpensAtRebuild : public StockListHolder {
 public:
  explicit OpensAtRebuild(HeldLink& link) : open_([&link] { link.Open(1); }) {}
  // What it lets go on (the run held in a step of its own).
  explicit OpensAtRebuild(std::function<void()> open) : open_(std::move(open)) {}
  // The host, made after this holder.
  CalcWorkersHost* host = nullptr;
  ~OpensAtRebuild() override {
    if (opener_.joinable()) opener_.join();
  }
  void NoteListedStocks(const ListedStocks&) override {
    indicators::CFormulaCalc& service = host->Service();
    opener_ = std::thread([this, &service] {
      while (!service.ListsPaused()) std::this_thread::yield();
      open_();
    });
  }
  void RefindListedStocks() override { opener_.join(); }

 private:
  std::function<void()> open_;
  std::thread opener_;
};

// Instruments follow each other at once; the next cycle waits until the
// test lets it go (or the alarms stop).
class CycleTiming : public indicators::AlarmTiming {
 public:
  int64_t NowMs() override { return 0; }
  void Wait(int ms, const std::function<bool()>& stop) override {
    if (ms <= 500) return;
    std::unique_lock<std::mutex> guard(lock_);
    wake_.wait(guard, [&] { return cycles_ > 0 || stop(); });
    if (cycles_ > 0) cycles_--;
  }
  void Wake() override {
    std::lock_guard<std::mutex> guard(lock_);
    wake_.notify_all();
  }
  void NextCycle() {
    std::lock_guard<std::mutex> guard(lock_);
    cycles_++;
    wake_.notify_all();
  }

 private:
  std::mutex lock_;
  std::condition_variable wake_;
  int cycles_ = 0;
};

// The workers while the market lists are rebuilt under them: they go on
// with the listed stocks of their instruments' codes, and leave those no
// longer listed.
// The program's workers with a report-analysis page holding the grid,
// showing the program's own progress window for a report run.
class WindowedReportHost : public CalcWorkersHost {
 public:
  WindowedReportHost(CWnd* grid, indicators::CalcDataLink* link) : CalcWorkersHost(link), grid_(grid) {}
  CWnd* ActivePage(CWnd* frame) override { return frame; }
  bool IsReportAnalysisPage(CWnd*) override { return true; }
  CWnd* ReportGrid(CWnd*) override { return grid_; }

 private:
  CWnd* grid_;
};

BOOL CALLBACK FindWaitWindow(HWND window, LPARAM found) {
  if (::IsWindowVisible(window) && platform::test::Text(window) == "请等待...") {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

// An analysis report's run shows the progress window "请等待..."; its Stop
// (once the user confirmed) or the program's cancel of the run (a report
// that closes) stops the run after the instrument it is in: the grid gets
// that instrument and the end, the window goes.
TEST_F(ReportRuns, TheProgressWindowOfAnAnalysisReportStopsItsRun) {
  const struct {
    const char* what;
    bool user;
  } cases[] = {{"the user's Stop", true}, {"the program's cancel", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HeldLink link(1);
    ReportGridWindow grid(&request);
    WindowedReportHost host(&grid, &link);
    InstallCompileDataHost(&host);
    struct Release {
      HeldLink& link;
      ~Release() {
        link.Open(1);
        InstallCompileDataHost(nullptr);
      }
    } release{link};
    std::vector<std::string> boxes;
    platform::test::SetMessageBoxHandler([&](const std::string& text, const std::string&, UINT) {
      boxes.push_back(text);
      return IDYES;
    });
    const int ends = frame.reportEnds;
    ASSERT_EQ(1, frame.SendMessage(CompileDataMessageId(), 29881, 7));
    link.WaitAsked(1);  // the run is within AU9999
    ProgressView* progress = service.ReportProgressView();
    ASSERT_NE(nullptr, progress);
    ASSERT_TRUE(progress->IsWindow());
    HWND shown = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), &FindWaitWindow, reinterpret_cast<LPARAM>(&shown));
    ASSERT_NE(nullptr, shown) << "the window shows";
    if (c.user) ::SendMessage(shown, WM_COMMAND, IDCANCEL, 0);
    // the run is still within AU9999: the report that cancels may not go yet
    else EXPECT_EQ(0, frame.SendMessage(CompileDataMessageId(), CancelReport, 0));
    EXPECT_FALSE(::IsWindow(shown));
    EXPECT_EQ(c.user ? std::vector<std::string>{"这将导致计算结果不完整甚至错误!\n确实要停止吗?"}
                     : std::vector<std::string>{},
              boxes);
    link.Open(1);
    ASSERT_TRUE(PumpUntil([&] { return frame.reportEnds == ends + 1; }));
    EXPECT_EQ((std::vector<WPARAM>{4, 5}), grid.codes) << "AG9999 and AUTD00 are left";
    EXPECT_TRUE(PumpUntil([] { return !GetCompileDataHost()->FormulaWorkerRunning(); }));
    EXPECT_EQ(nullptr, service.ReportProgressView());
    platform::test::SetMessageBoxHandler({});
  }
}

class WorkersOverARebuild : public ::testing::Test {
 protected:
  WorkersOverARebuild() {
    store::ResetStoreRoots();
    qshell::InitDataServices services;
    services.prepareTrendFile = [](CQVBourseInfo*) {};
    services.saveMarket = [](CQVBourseInfo*) {};
    qshell::SetInitDataServices(services);
    formulas.Add("LASTC", "LAST:C;");
    // closes in the kind's price unit, 100
    WriteDayFile(MakeKey(GoldKind, "AU9999"), {40000, 41000, 42000});
    WriteDayFile(MakeKey(GoldKind, "AG9999"), {500, 600});
    WriteDayFile(MakeKey(GoldKind, "AUTD"), {30000, 31000});
    SetCloseAbove100(above);
  }
  ~WorkersOverARebuild() override {
    InstallCompileDataHost(nullptr);
    qshell::SetInitDataServices(qshell::InitDataServices());
    store::ResetStoreRoots();
  }

  TempProgramFolder folder;  // empties the market table at the end
  indicators::testing::TestFormulas formulas;
  SingleSelCondition above;  // closes above 100: AU9999 and AUTD
  CCompileDataService service;
  Frame frame{&service};
};

TEST_F(WorkersOverARebuild, AReportRunGoesOnWithTheListedStocks) {
  ApplyGoldAnswer({"AU9999", "AG9999", "AUTD"});
  AreaRequest run(&above, GoldArea());
  indicators::FormulaCalcRequest& request = run.request;
  HeldLink link(2);
  OpensAtRebuild opener(link);
  ReportGridWindow grid(&request);
  ReportPagesHost host(&grid, &link);
  opener.host = &host;
  InstallCompileDataHost(&host);
  struct Release {
    HeldLink& link;
    ~Release() { link.Open(2); }
  } release{link};

  ASSERT_EQ(1, frame.SendMessage(CompileDataMessageId(), 29881, 7));
  link.WaitAsked(1);  // the run is within AU9999
  // AU9999 is reported before the answer drops it and AG9999, the run's
  // next instrument
  ApplyGoldAnswer({"AUTD"});
  link.Open(2);
  ASSERT_TRUE(PumpUntil([&] { return frame.reportEnds == 1; }));
  EXPECT_EQ((std::vector<WPARAM>{4, 4, 5}), grid.codes) << "AG9999 is left";
  EXPECT_EQ((std::vector<std::string>{"none", "AUTD"}), grid.selected) << "the report waiting names no record";
  EXPECT_EQ((std::vector<std::vector<std::string>>{{}, {"AUTD"}}), grid.lists);
  EXPECT_EQ((std::vector<std::vector<int32_t>>{{1, 3, 0}, {2, 3, 2}}), frame.progress);
}

TEST_F(WorkersOverARebuild, TheAlarmsWatchTheListedStocks) {
  ApplyGoldAnswer({"AU9999", "AG9999", "AUTD"});
  HourlyAlarm alarm(&above);
  indicators::AlarmItem& item = alarm.item;
  item.instruments = {Listed("AU9999"), Listed("AG9999"), Listed("AUTD")};
  std::vector<indicators::AlarmItem*> alarms = {&item};
  CycleTiming timing;
  CalcWorkersHost host;
  host.Service().SetAlarmTiming(&timing);
  InstallCompileDataHost(&host);
  ASSERT_EQ(0, frame.SendMessage(CompileDataMessageId(), StartAlarms, reinterpret_cast<LPARAM>(&alarms)));
  ASSERT_TRUE(PumpUntil([&] { return item.cycles.load() == 1; }));

  ApplyGoldAnswer({"AG9999", "AUTD"});
  EXPECT_EQ((std::vector<StockUserInfo*>{nullptr, Listed("AG9999"), Listed("AUTD")}), item.instruments);
  timing.NextCycle();
  ASSERT_TRUE(PumpUntil([&] { return item.cycles.load() == 2; }));
  frame.SendMessage(CompileDataMessageId(), StopAlarms, 0);
  ASSERT_TRUE(PumpUntil([&] { return frame.ends == 1; }));
  EXPECT_EQ((std::vector<std::string>{"AU9999", "AUTD", "AUTD"}), frame.hits);
}

// The store's link whose snapshot of an instrument is made of the market
// lists' record (the store's own path reads the market table first): a
// run's formula reading DYNAINFO has the worker read the lists' record and
// the kind's price unit, as the program's store does.
class ListedSnapshotLink : public indicators::StoreCalcLink {
 public:
  bool Snapshot(const CodeInfo& code, store::StockSnapshot& snapshot) override {
    StoreCalcLink::Snapshot(code, snapshot);
    snapshot = store::StockSnapshot{};
    const StockUserInfo* listed = GetStockByCodeInfo(&code, 0);
    if (!listed) return false;
    memcpy(snapshot.record.stock + 4, &listed->codeInfo, sizeof listed->codeInfo);
    const int32_t newest = 12345;
    memcpy(snapshot.record.realTime + 12, &newest, sizeof newest);
    snapshots.fetch_add(1);
    return true;
  }
  int PriceUnit(const CodeInfo& code) override {
    priceUnits.fetch_add(1);
    return StoreCalcLink::PriceUnit(code);
  }
  std::atomic<int> snapshots{0}, priceUnits{0};
};

// Cycles follow each other at once, as instruments do.
class BusyTiming : public indicators::AlarmTiming {
 public:
  int64_t NowMs() override { return 0; }
  void Wait(int, const std::function<bool()>&) override {}
  void Wake() override {}
};

// The alarms' formula reads DYNAINFO (the instrument's snapshot and its
// price unit through the run's link) without a pause while the market lists
// are rebuilt again and again: the worker reads the lists' records and the
// kinds only between rebuilds (a sanitizer build tells a read racing with
// the rebuild or of a freed record), and watches the listed ones.
TEST_F(WorkersOverARebuild, TheAlarmsRealTimeReadsOfTheListsKeepOutOfTheRebuilds) {
  ApplyGoldAnswer({"AU9999", "AG9999", "AUTD"});
  formulas.Add("LIVE", "LIVE:DYNAINFO(7);");
  SingleSelCondition never;  // DYNAINFO(7) is read, never above a million
  never.m_strName = "LIVE";
  never.m_nKind = 1;
  never.m_item.m_cType = COMPARE_GREATER;
  never.m_item.m_strValue1 = "1000000";
  HourlyAlarm alarm(&never);
  indicators::AlarmItem& item = alarm.item;
  item.instruments = {Listed("AU9999"), Listed("AG9999"), Listed("AUTD")};
  std::vector<indicators::AlarmItem*> alarms = {&item};
  ListedSnapshotLink link;
  BusyTiming timing;
  CalcWorkersHost host(&link);
  host.Service().SetAlarmTiming(&timing);
  InstallCompileDataHost(&host);
  SetRecordReaders(indicators::StoreRecordReaders());
  struct Reset {
    ~Reset() { SetRecordReaders(RecordReaders{}); }
  } reset;
  ASSERT_EQ(0, frame.SendMessage(CompileDataMessageId(), StartAlarms, reinterpret_cast<LPARAM>(&alarms)));
  ASSERT_TRUE(PumpUntil([&] { return item.cycles.load() >= 1; }));
  EXPECT_GE(link.snapshots.load(), 3) << "each instrument's snapshot read";
  for (int i = 0; i < 12; i++) {
    if (i % 2) ApplyGoldAnswer({"AU9999", "AG9999", "AUTD"});
    else ApplyGoldAnswer({"AG9999", "AUTD"});
    // a whole cycle after each rebuild
    const int cycles = item.cycles.load();
    ASSERT_TRUE(PumpUntil([&] { return item.cycles.load() >= cycles + 2; })) << i;
  }
  frame.SendMessage(CompileDataMessageId(), StopAlarms, 0);
  ASSERT_TRUE(PumpUntil([&] { return frame.ends == 1; }));
  EXPECT_TRUE(frame.hits.empty());
  // AU9999's entry left with the first rebuild that dropped it
  EXPECT_EQ((std::vector<StockUserInfo*>{nullptr, Listed("AG9999"), Listed("AUTD")}), item.instruments);
  EXPECT_GT(link.priceUnits.load(), link.snapshots.load()) << "the snapshots' price units besides the bars'";
}

// A report grid that has the market lists rebuilt while it handles the
// first report naming a selected instrument, and then notes what that
// report names.
class RebuildingGrid : public CWnd {
 public:
  RebuildingGrid(const indicators::FormulaCalcRequest* request, std::vector<const char*> answer)
      : request_(request), answer_(std::move(answer)) {
    CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 10, 10, nullptr, 0);
  }
  ~RebuildingGrid() override { DestroyWindow(); }
  std::string current;
  std::vector<std::string> selected;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != CompileDataMessageId()) return CWnd::WindowProc(message, wParam, lParam);
    if (compiledata::IsAnalysisReportCode(static_cast<uint32_t>(wParam))) return reinterpret_cast<LRESULT>(request_);
    const auto* progress = reinterpret_cast<const indicators::CalcProgress*>(lParam);
    if (wParam != indicators::CalcReportCode::Progress || !progress->result || rebuilt_) return 0;
    rebuilt_ = true;
    ApplyGoldAnswer(answer_);
    current = Named(progress->current);
    if (progress->result->selected)
      for (const StockUserInfo* stock : *progress->result->selected) selected.push_back(Named(stock));
    return 0;
  }

 private:
  // The code of a listed record, "none" for none, "stale" for a record
  // the lists no longer hold (never read).
  static std::string Named(const StockUserInfo* stock) {
    if (!stock) return "none";
    for (const char* code : {"AU9999", "AG9999", "AUTD"})
      if (Listed(code) == stock) return code;
    return "stale";
  }
  const indicators::FormulaCalcRequest* request_;
  std::vector<const char*> answer_;
  bool rebuilt_ = false;
};

TEST_F(WorkersOverARebuild, TheReportAWindowHandlesNamesTheListedStocksAfterARebuildWithinIt) {
  struct Case {
    const char* what;
    std::vector<const char*> after;
    const char* current;
    std::vector<std::string> selected;
  } cases[] = {
      {"the answer keeps the instrument", {"AU9999", "AG9999", "AUTD"}, "AU9999", {"AU9999"}},
      {"the answer drops the instrument", {"AG9999", "AUTD"}, "none", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ApplyGoldAnswer({"AU9999", "AG9999", "AUTD"});
    AreaRequest run(&above, GoldArea());
    RebuildingGrid grid(&run.request, c.after);
    ReportPagesHost host(&grid);
    InstallCompileDataHost(&host);
    const int ends = frame.reportEnds;
    ASSERT_EQ(1, frame.SendMessage(CompileDataMessageId(), 29881, 7));
    ASSERT_TRUE(PumpUntil([&] { return frame.reportEnds == ends + 1; }));
    InstallCompileDataHost(nullptr);
    EXPECT_EQ(c.current, grid.current);
    EXPECT_EQ(c.selected, grid.selected);
  }
}

// Holds the first call of a block column until the test lets it go on.
struct ColumnGate {
  void Enter() {
    std::unique_lock<std::mutex> guard(lock);
    if (entered) return;
    entered = true;
    changed.notify_all();
    changed.wait(guard, [&] { return open; });
  }
  void WaitEntered() {
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [&] { return entered; });
  }
  void Open() {
    std::lock_guard<std::mutex> guard(lock);
    open = true;
    changed.notify_all();
  }
  std::mutex lock;
  std::condition_variable changed;
  bool entered = false, open = false;
};
ColumnGate* heldColumn = nullptr;

// Block columns: the number of members (the first call held at the gate),
// and the index of the last one (its text the member's name).
DoubleValue* HeldMemberCount(DoubleValue* result, const indicators::ColumnCall& call, int* status) {
  if (heldColumn) heldColumn->Enter();
  result->m_dValue = static_cast<double>(call.members->size());
  *status = indicators::BlockValueStatus;
  return result;
}
DoubleValue* LastMember(DoubleValue* result, const indicators::ColumnCall& call, int*) {
  result->m_dValue = call.members->empty() ? kNoValue : static_cast<double>(call.members->size() - 1);
  return result;
}

// Keeps each block report's block, member count and last member's name.
class BlockReportWindow : public CWnd {
 public:
  BlockReportWindow() { CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 10, 10, nullptr, 0); }
  ~BlockReportWindow() override { DestroyWindow(); }
  std::vector<std::string> blocks;
  bool ended = false;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != CompileDataMessageId()) return CWnd::WindowProc(message, wParam, lParam);
    if (wParam == indicators::CalcReportCode::End) ended = true;
    const auto* progress = reinterpret_cast<const indicators::CalcProgress*>(lParam);
    if (wParam != indicators::CalcReportCode::Progress || !progress->result) return 0;
    const indicators::FormulaIndicatorSortResult& holder = *progress->result->holders->front();
    const auto* count = holder.FindValue(12000);
    const CString* last = holder.FindText(12001);
    blocks.push_back(std::string(static_cast<const indicators::CalcBlock*>(progress->result->item)->name) + " " +
                     (count ? std::to_string(int(count->value.m_dValue)) : "-") + " " +
                     (last ? std::string(*last) : "-"));
    return 0;
  }
};

TEST_F(WorkersOverARebuild, ABlockReportReadsTheListedMembersOfItsBlocks) {
  ApplyGoldAnswer({"AU9999", "AG9999", "AUTD"});
  indicators::CalcBlock first{"甲", {Listed("AU9999"), Listed("AG9999")}};
  indicators::CalcBlock second{"乙", {Listed("AU9999"), Listed("AUTD"), Listed("AG9999")}};
  std::vector<indicators::CalcBlock*> blocks{&first, &second};
  const int record = 0;
  indicators::QuoteMap records;
  for (const char* code : {"AU9999", "AG9999", "AUTD"})
    records[indicators::QuoteKeyOf(MakeKey(GoldKind, code))] = &record;
  indicators::FormulaColumnItem count{12000, "个数", {}, &HeldMemberCount};
  indicators::FormulaColumnItem last{12001, "末位", {}, &LastMember};
  indicators::FormulaColumns columns;
  columns.columns = {&count, &last};
  indicators::FormulaCalcRequest request;
  request.flags = indicators::CalcFlag::BlockReport;
  request.blocks = &blocks;
  request.codeMap = &records;
  request.columns = &columns;
  ColumnGate gate;
  heldColumn = &gate;
  OpensAtRebuild opener([&gate] { gate.Open(); });
  CalcWorkersHost host;
  opener.host = &host;
  BlockReportWindow window;
  struct Release {
    ColumnGate& gate;
    ~Release() {
      gate.Open();
      heldColumn = nullptr;
    }
  } release{gate};
  indicators::CFormulaCalc& calc = host.Service();
  calc.SetRequest(&request);
  calc.SetNotifyWindow(window.GetSafeHwnd());
  ASSERT_EQ(1, calc.StartCalc());
  gate.WaitEntered();  // the run is within the first block
  // the answer drops AG9999; the rebuild waits until the first block is
  // reported and the second is read with the listed members
  ApplyGoldAnswer({"AU9999", "AUTD"});
  ASSERT_TRUE(PumpUntil([&] { return window.ended; }));
  EXPECT_EQ((std::vector<std::string>{"甲 2 AG9999", "乙 2 AUTD"}), window.blocks);
  EXPECT_EQ((std::vector<StockUserInfo*>{Listed("AU9999"), nullptr}), first.members);
  EXPECT_EQ((std::vector<StockUserInfo*>{Listed("AU9999"), Listed("AUTD"), nullptr}), second.members);
}

// The trade-system evaluation's calculation on its worker, within an
// instrument whose record a rebuild drops (the evaluation hands it that
// record's code): the rebuild waits until the calculation has done with the
// record, which computes as before.
TEST_F(WorkersOverARebuild, TheEvaluationsCalculationIsDoneWithItsRecordBeforeARebuildDropsIt) {
  ApplyGoldAnswer({"AU9999", "AG9999", "AUTD"});
  HeldLink link(1);
  OpensAtRebuild opener(link);
  CalcWorkersHost host(&link);
  opener.host = &host;
  host.Service();  // the opener waits until the rebuild holds the program's runs
  InstallCompileDataHost(&host);
  auto* data = reinterpret_cast<indicators::ExchDataService*>(
      frame.SendMessage(CompileDataMessageId(), compiledata::ExchDataService, 0));
  ASSERT_NE(nullptr, data);
  DoubleValue buffers[3][8];
  indicators::ExchCalcResultLine lines[3] = {{0, buffers[0], 8}, {0, buffers[1], 8}, {0, buffers[2], 8}};
  indicators::ExchCalcRequest exch;
  exch.code = &Listed("AU9999")->codeInfo;
  exch.formulaName = "LASTC";
  exch.lineNames[0] = "LAST";
  exch.endDate = 20240303;
  exch.periodId = 6;
  exch.results = lines;
  int result = -1;
  std::thread worker([&] { result = data->Calc(exch); });
  struct Release {
    HeldLink& link;
    std::thread& worker;
    ~Release() {
      link.Open(1);
      if (worker.joinable()) worker.join();
    }
  } release{link, worker};
  link.WaitAsked(1);  // the calculation is within AU9999
  ApplyGoldAnswer({"AUTD"});
  worker.join();
  EXPECT_EQ(indicators::ExchResult::Done, result);
  ASSERT_EQ(3, lines[0].count);
  EXPECT_DOUBLE_EQ(420, buffers[0][2].m_dValue);
  EXPECT_EQ(nullptr, Listed("AU9999"));
}

// The channel's own lists (the areas' instruments, a category's selected
// stocks and its blocks') take the listed stocks again; a category keeps
// its run's places.
TEST_F(WorkersOverARebuild, TheChannelsListsTakeTheListedStocks) {
  ApplyGoldAnswer({"AU9999", "AG9999", "AUTD"});
  std::string block("\x78\x03\x00\x00", 4);
  for (const char* code : {"AU9999", "AG9999", "AUTD"}) {
    const CodeInfo key = MakeKey(GoldKind, code);
    block += std::string(reinterpret_cast<const char*>(&key), sizeof key);
  }
  WriteFileBytes(folder.Native("Block/贵金属.blk"), block);
  ASSERT_EQ(0, frame.SendMessage(CompileDataMessageId(), BlockCategories, 0));
  ASSERT_FALSE(service.Categories().empty());
  BlockTypeInfo& all = *service.Categories()[0];
  auto metals = std::find_if(all.blocks.begin(), all.blocks.end(),
                             [](const std::unique_ptr<BlockInfo>& block) { return block->name == "贵金属"; });
  ASSERT_NE(all.blocks.end(), metals);
  all.columns = {"LASTC"};
  frame.SendMessage(CompileDataMessageId(), StartBlockStatistics, 0);
  ASSERT_TRUE(PumpUntil([&] { return all.results.size() == 3 && !GetCompileDataHost()->FormulaWorkerRunning(); }));

  ApplyGoldAnswer({"AG9999", "AUTD"});
  const std::vector<StockUserInfo*> kept{Listed("AG9999"), Listed("AUTD")};
  EXPECT_EQ(kept, service.SelectedStocks());
  EXPECT_EQ(kept, (*metals)->stocks);
  EXPECT_EQ((std::vector<StockUserInfo*>{nullptr, kept[0], kept[1]}), all.stocks);
  frame.SendMessage(CompileDataMessageId(), EndBlockStatistics, 0);
}

}  // namespace

// The alarm sound of the program's host: the alarm's WAV file loops until
// the alarm sound is stopped; a file that is no sound plays nothing.
TEST(AlarmSound, TheHostLoopsTheAlarmFileUntilItIsStopped) {
  suitepaths::TempFolder folder("alarm-sound");
  // 10 ms of 8-bit mono silence
  std::string wave = std::string("RIFF") + std::string("\x2e\0\0\0", 4) + "WAVEfmt " + std::string("\x10\0\0\0", 4) +
                     std::string("\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0", 16) + "data" +
                     std::string("\x50\0\0\0", 4) + std::string(80, '\x80');
  wave[4] = static_cast<char>(wave.size() - 8);
  const std::string good = folder.path() + "/alarm.wav", bad = folder.path() + "/bad.wav";
  ASSERT_TRUE(platform::ReplaceFileContents(good, wave));
  ASSERT_TRUE(platform::ReplaceFileContents(bad, "no sound"));
  CalcWorkersHost host;
  host.PlaySoundLoop(platform::WindowsPath(bad).c_str());
  EXPECT_FALSE(PlatformSoundPlaying());
  host.PlaySoundLoop(platform::WindowsPath(good).c_str());
  EXPECT_TRUE(PlatformSoundPlaying());
  host.StopSound();
  EXPECT_FALSE(PlatformSoundPlaying());
}
