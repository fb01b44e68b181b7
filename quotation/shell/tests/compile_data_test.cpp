// The "Compile Data" service channel against a recording host: the codes
// and their answers, the block statistics exchange with a tool window, the
// progress texts, the alarm sound, the analysis reports, and a worker that
// reports from its own thread while the statistics are released.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/shell/CompileData.h"
#include "quotation/foundation/stocks/FinanceData.h"
#include "platform/paths.h"
#include "quotation/datalink/StoreLock.h"
#include "quotation/datalink/StorePaths.h"
#include "quotation/kline/FormulaBridge.h"
#include "formulary/engine/DrawItem.h"

using namespace compiledata;

namespace {

UINT Message() { return RegisteredMessage(MessageId::CompileData); }

// A window that answers "Compile Data" through a service (a page frame)
// or records what it receives (a window of the formula library).
class ChannelWindow : public CWnd {
 public:
  explicit ChannelWindow(CCompileDataService* service = nullptr) : service_(service) {
    CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 10, 10, nullptr, 0);
  }
  ~ChannelWindow() override { DestroyWindow(); }
  struct Received {
    WPARAM code;
    LPARAM lParam;
  };
  std::vector<Received> received;
  std::vector<UINT> commands;
  LRESULT answer = 0;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == Message()) {
      if (service_) return service_->OnCompileData(this, wParam, lParam);
      received.push_back({wParam, lParam});
      return answer;
    }
    if (message == WM_COMMAND) commands.push_back(static_cast<UINT>(wParam));
    return CWnd::WindowProc(message, wParam, lParam);
  }

 private:
  CCompileDataService* service_;
};

class RecordingProgress : public ProgressView {
 public:
  struct Log {
    std::vector<std::string> texts;
    std::vector<double> positions;
    std::vector<int> modes;
    bool closed = false;
    bool cancelled = false;
    int made = 0;
    int destroyed = 0;
  };
  explicit RecordingProgress(Log* log) : log_(log) { ++log_->made; }
  ~RecordingProgress() override { ++log_->destroyed; }
  bool IsWindow() const override { return !log_->closed; }
  void SetText(const CString& text) override { log_->texts.emplace_back(text); }
  void SetPosition(double fraction) override { log_->positions.push_back(fraction); }
  void SetMode(int mode) override { log_->modes.push_back(mode); }
  void MarkCancelled() override { log_->cancelled = true; }

 private:
  Log* log_;
};

class RecordingHost : public CompileDataHost {
 public:
  RecordingProgress::Log progress;
  std::vector<StockUserInfo> stocks = std::vector<StockUserInfo>(3);
  std::vector<std::string> calls;
  bool startWorker = true;
  bool running = false;
  StatisticsRequest lastRequest;
  std::vector<std::string> lastConditions;
  size_t lastAreaCount = 0;
  CWnd* activePage = nullptr;
  bool pageIsReport = false;
  CWnd* reportPage = nullptr;
  CWnd* grid = nullptr;

  bool StartFormulaWorker(const StatisticsRequest& request, CWnd*) override {
    calls.push_back("start");
    lastRequest = request;
    lastAreaCount = request.areas ? request.areas->size() : 0;
    lastConditions.clear();
    if (request.conditions)
      for (const CString& c : *request.conditions) lastConditions.emplace_back(c);
    running = startWorker;
    return startWorker;
  }
  bool StartReportWorker(void* request, CWnd*) override {
    calls.push_back("report " + std::to_string(reinterpret_cast<intptr_t>(request)));
    return startWorker;
  }
  // The last selection: its request and conditions as the run sees them.
  indicators::FormulaCalcRequest selection;
  HWND selectionNotify = nullptr;
  size_t selectionStocks = 0;
  bool StartSelectionWorker(const indicators::FormulaCalcRequest& request, const std::vector<StockUserInfo*>& list,
                            HWND notify) override {
    calls.push_back("selection");
    selection = request;
    selectionNotify = notify;
    selectionStocks = list.size();
    running = startWorker;
    return startWorker;
  }
  bool FormulaWorkerRunning() override { return running; }
  void RequestFormulaWorkerStop() override { calls.push_back("stop"); }
  void StopFormulaWorkerAndWait() override {
    calls.push_back("stop and wait");
    running = false;
  }
  std::vector<StockUserInfo*> ResolveStockAreas(const std::vector<std::unique_ptr<StockArea>>& areas) override {
    std::vector<StockUserInfo*> out;
    if (areas.empty()) return out;
    for (StockUserInfo& stock : stocks) out.push_back(&stock);
    return out;
  }
  std::unique_ptr<ProgressView> CreateProgress(CWnd*) override {
    progress.closed = false;
    return std::make_unique<RecordingProgress>(&progress);
  }
  void PlaySoundLoop(const CString& path) override { calls.push_back("play " + std::string(path)); }
  void StopSound() override { calls.push_back("stop sound"); }
  void TellAlarmNotice(int code) override { calls.push_back("notice " + std::to_string(code)); }
  CWnd* ActivePage(CWnd*) override { return activePage; }
  bool IsReportAnalysisPage(CWnd* page) override { return page == reportPage || (page == activePage && pageIsReport); }
  CWnd* OpenReportAnalysisPage() override {
    calls.push_back("open 26024");
    return reportPage;
  }
  CWnd* ReportGrid(CWnd*) override { return grid; }
  StockUserInfo* CurrentStock(CWnd*) override { return &stocks[1]; }
  int32_t Today() override { return 20261216; }
  CWnd* alarmList = nullptr;
  bool popsUp = false;
  std::vector<std::vector<StockUserInfo*>> quoted;
  CWnd* OpenIntervalReportPage(CWnd*, CWnd* from, int32_t reportCode) override {
    calls.push_back("interval " + std::to_string(reportCode) + (from == activePage ? " from the active page" : ""));
    return reportPage;
  }
  CWnd* AlarmList(bool create) override {
    calls.push_back(create ? "alarm list made" : "alarm list");
    return alarmList;
  }
  bool AlarmListPopsUp() override { return popsUp; }
  void RunAlarmSettings(CWnd* parent, CWnd* list) override {
    calls.push_back(std::string("settings") + (list == alarmList ? " over the list" : "") +
                    (parent ? " on " + std::to_string(parent->GetDlgCtrlID()) : ""));
  }
  void SendQuoteRequests(const std::vector<StockUserInfo*>& list) override { quoted.push_back(list); }
  std::vector<std::pair<HWND, char>> wizards;
  LRESULT OpenKeyboardWizard(HWND window, char key) override {
    wizards.push_back({window, key});
    return 9;
  }
};

// The alarm list dialog: it answers code 7 with its instruments.
class AlarmListWindow : public ChannelWindow {
 public:
  std::vector<StockUserInfo*> instruments;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == Message() && wParam == AlarmListInstruments && lParam)
      *reinterpret_cast<std::vector<StockUserInfo*>*>(lParam) = instruments;
    return ChannelWindow::WindowProc(message, wParam, lParam);
  }
};

class ChannelTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallCompileDataHost(&host); }
  void TearDown() override { InstallCompileDataHost(nullptr); }
  LRESULT Send(WPARAM code, LPARAM lParam = 0) { return frame.SendMessage(Message(), code, lParam); }
  template <class T>
  LRESULT Send(WPARAM code, T* pointer) {
    return Send(code, reinterpret_cast<LPARAM>(pointer));
  }
  std::string Blk(const char* name) { return "Block/" + std::string(name) + ".blk"; }

  TempProgramFolder folder;
  RecordingHost host;
  CCompileDataService service;
  ChannelWindow frame{&service};
  ChannelWindow tool;
};

const std::string Magic("\x78\x03\x00\x00", 4);

}  // namespace

TEST_F(ChannelTest, FixedAnswersAndCodesThatChangeNothing) {
  struct Case {
    WPARAM code;
    LPARAM lParam;
    LRESULT result;
  } cases[] = {
      {FixedOne, 0, 1},
      {FixedTwo, 0, 2},
      {3, 5, 0},
      {8, 5, 0},
      {20, 5, 0},
      {ShowStocks, 0, 0},  // the instruments to show need their array
      {37, 5, 0},
      {38, 5, 0},
      {45, 5, 0},
      {48, 5, 0},
      {55, 5, 0},
      {29875, 5, 0},
      {29877, 0, 0},  // a selection by indicator needs its request
      {29878, 5, 0},
      {StockOfCode, 0, 0},
      {CountBlockStocks, 0, 0},
      {CopyBlockStocks, 0, 0},
      {AlarmHit, 0, -1},
      {KindPriceUnit, 0x7777, 1},
      {CurrentStock, 0, 0},
      {CollectPageStocks, -1, 0},
      {CancelReport, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, Send(c.code, c.lParam)) << c.code;
  EXPECT_TRUE(host.calls.empty());
  // Code 0 reaches the frame's handler directly too: the shared objects.
  EXPECT_NE(0, Send(HostList));
  EXPECT_EQ(Send(HostList), Send(HostList));
}

TEST_F(ChannelTest, TheLibrarysSelectionsRunOnCopiesAndReportToTheirDialogOrToTheChannel) {
  SingleSelCondition single;
  single.m_strName = "MYSEL";
  single.m_nKind = 1;
  StockAreaList ranges;
  ranges.push_back(std::make_unique<StockArea>());
  ranges.back()->name = "黄金现货";
  ranges.back()->kind = 0x8100;
  ConditionCalcRequest request;
  request.m_wFlags = ConditionCalcRequest::kSingle | ConditionCalcRequest::kMarkOnChart;
  request.m_pSingle = &single;
  request.m_pRanges = &ranges;
  request.m_nEndDate = 20240105;
  // without a published dialog the condition selection starts nothing
  EXPECT_EQ(0, Send(29875, &request));
  EXPECT_TRUE(host.calls.empty());
  *service.SelectionDialogSlot() = &tool;
  EXPECT_EQ(1, Send(29875, &request));
  EXPECT_EQ(tool.GetSafeHwnd(), host.selectionNotify);
  EXPECT_EQ(request.m_wFlags, host.selection.flags);
  EXPECT_EQ(20240105, host.selection.rangeEnd);
  ASSERT_NE(nullptr, host.selection.single);
  EXPECT_NE(&single, host.selection.single) << "a copy: the dialog may go first";
  EXPECT_EQ(CString("MYSEL"), host.selection.single->m_strName);
  EXPECT_NE(static_cast<const void*>(&ranges), host.selection.range);
  EXPECT_EQ(3u, host.selectionStocks);
  // a dialog that goes stops its run
  EXPECT_EQ(0, Send(20, 0));
  EXPECT_EQ(nullptr, *service.SelectionDialogSlot());
  EXPECT_EQ((std::vector<std::string>{"selection", "stop"}), host.calls);
  // the selection by indicator reports to the channel's own receiver
  host.running = false;
  EXPECT_EQ(1, Send(29877, &request));
  EXPECT_NE(nullptr, host.selectionNotify);
  EXPECT_NE(tool.GetSafeHwnd(), host.selectionNotify);
}

TEST_F(ChannelTest, AnInstrumentsFinanceRecordExRightsEventsAndQuoteSnapshotNeedTheirTables) {
  CodeInfo code;
  code.type = 0x1101;
  memcpy(code.code, "600000", sizeof code.code);
  // the channel answers the program's tables' records of the code: none
  // before the tables are read, nothing for no code
  ClearFinanceTable(true);
  ClearChuQuanTable(true);
  for (WPARAM kind : {WPARAM(FinanceRecord), WPARAM(ExRightsRecords)}) {
    EXPECT_EQ(0, Send(kind, reinterpret_cast<LPARAM>(&code))) << kind;
    EXPECT_EQ(0, Send(kind, 0)) << kind;
  }
  // the quote snapshot: none for no text, an unknown code or a market without its trend file
  EXPECT_EQ(0, Send(QuoteSnapshot, 0));
  EXPECT_EQ(0, Send(QuoteSnapshot, reinterpret_cast<LPARAM>("ZZZZZZ")));
  EXPECT_EQ(0, Send(QuoteSnapshot, reinterpret_cast<LPARAM>("600000")));
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(ChannelTest, TheBlockStatisticsExchangeFromListToRelease) {
  WriteFileBytes(folder.Native(Blk("甲")), Magic);
  WriteFileBytes(folder.Native(Blk("乙")), Magic);
  WriteFileBytes(folder.Native("Block/UsrDefblock.def"), "[自定义]\r\n我的=\r\n");
  WriteFileBytes(folder.Native("Block/block.def"), "[行业]\r\n钢铁=\r\n煤炭=\r\n[空]\r\n");

  EXPECT_EQ(0, Send(compiledata::BlockAnalysisWindow, tool.GetSafeHwnd()));
  EXPECT_EQ(0, Send(BlockCategories, 0));
  ASSERT_EQ(1u, tool.received.size());
  EXPECT_EQ(CategoriesBuilt, tool.received[0].code);
  const auto& categories = service.Categories();
  EXPECT_EQ(reinterpret_cast<LPARAM>(&categories), tool.received[0].lParam);
  ASSERT_EQ(4u, categories.size());
  EXPECT_EQ(CString("所有板块"), categories[0]->name);
  CStringArray allBlocks;
  const size_t blockCount = static_cast<size_t>(GetPublicData()->GetBlockNames(AllBlocks, &allBlocks, nullptr));
  EXPECT_GE(blockCount, 2u);
  EXPECT_EQ(blockCount, categories[0]->blocks.size());
  EXPECT_EQ(CString("自定义"), categories[1]->name);
  EXPECT_EQ(CString("行业"), categories[2]->name);
  EXPECT_EQ(CString("空"), categories[3]->name);

  // A category's blocks, loaded on demand and again on a second ask.
  EXPECT_EQ(0, Send(BlockCategories, 2));
  EXPECT_EQ(CategoryLoaded, tool.received.back().code);
  EXPECT_EQ(2, tool.received.back().lParam);
  EXPECT_EQ(2u, categories[2]->blocks.size());
  Send(BlockCategories, 2);
  EXPECT_EQ(4u, categories[2]->blocks.size());
  const size_t before = tool.received.size();
  EXPECT_EQ(0, Send(BlockCategories, 9));  // outside the list: refused
  EXPECT_EQ(0, Send(StartBlockStatistics, 9));
  EXPECT_EQ(before, tool.received.size());
  EXPECT_EQ(0, host.progress.made);

  // A category without blocks starts nothing.
  EXPECT_EQ(0, Send(StartBlockStatistics, 3));
  EXPECT_TRUE(host.calls.empty());

  categories[0]->columns = {"MA5", "VOL"};
  EXPECT_EQ(0, Send(StartBlockStatistics, 0));
  ASSERT_EQ((std::vector<std::string>{"start"}), host.calls);
  EXPECT_EQ(BlockStatisticsKind, host.lastRequest.kind);
  EXPECT_EQ(20261216, host.lastRequest.date);
  EXPECT_EQ(blockCount, host.lastAreaCount);
  EXPECT_EQ((std::vector<std::string>{"MA5", "VOL"}), host.lastConditions);
  EXPECT_EQ("准备...", host.progress.texts.front());
  EXPECT_EQ(4, host.progress.modes.front());
  EXPECT_EQ(3u, categories[0]->stocks.size());

  // Three results (position 3 equals the count and is still stored), then
  // one beyond the end finishes the run.
  for (int32_t position = 1; position <= 3; ++position) {
    BlockResultRecord record{position, {1.0 * position, 2.0 * position, 10.0 * position}};
    EXPECT_EQ(0, Send(BlockResult, &record));
  }
  EXPECT_EQ(3u, categories[0]->results.size());
  EXPECT_EQ((std::vector<double>{3.0, 6.0}), categories[0]->results[2]);
  EXPECT_EQ((std::vector<double>{10.0, 20.0, 30.0}), categories[0]->summaries);
  // Each result reports position × 100 / count as progress: the last one
  // reaches 100, the start of the block phase.
  // (The empty category showed "准备..." before it found no blocks.)
  EXPECT_EQ((std::vector<std::string>{"准备...", "准备...", "单股计算...", "单股计算...", "板块统计..."}),
            host.progress.texts);
  EXPECT_EQ((std::vector<double>{0.33, 0.66, 0.0}), host.progress.positions);
  BlockResultRecord beyond{4, {}};
  Send(BlockResult, &beyond);
  EXPECT_EQ(StatisticsFinished, tool.received.back().code);
  EXPECT_EQ(0, tool.received.back().lParam);
  EXPECT_EQ(3u, categories[0]->results.size());

  // Released: the worker is stopped and waited for first.
  EXPECT_EQ(0, Send(EndBlockStatistics));
  EXPECT_EQ("stop and wait", host.calls.back());
  EXPECT_TRUE(service.Categories().empty());
  EXPECT_TRUE(service.StockAreas().empty());
  EXPECT_EQ(nullptr, service.GetBlockAnalysisWindow());
}

TEST_F(ChannelTest, ProgressTextsAndClamping) {
  const char* text = "准备...";
  Send(BlockProgressDialog, &text);
  struct Case {
    WPARAM code;
    LPARAM value;
    const char* text;
    double position;
  } cases[] = {
      {BlockProgress, 99, "单股计算...", 0.99},   {BlockProgress, 150, "板块统计...", 0.5},
      {BlockProgress, 100, "板块统计...", 0.0},   {ImportProgress, 150, "导入中: 100%...", 1.0},
      {ImportProgress, -5, "导入中: 0%...", 0.0}, {ImportProgress, 42, "导入中: 42%...", 0.42},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(0, Send(c.code, c.value)) << c.value;
    EXPECT_EQ(c.text, host.progress.texts.back()) << c.value;
    EXPECT_DOUBLE_EQ(c.position, host.progress.positions.back()) << c.value;
  }
  // Closing through code 14 with no text.
  EXPECT_EQ(0, Send(BlockProgressDialog, 0));
  EXPECT_EQ("终止...", host.progress.texts.back());
  EXPECT_EQ(1, host.progress.destroyed);
  EXPECT_EQ(0, Send(ImportProgress, 10));  // without a dialog
  EXPECT_EQ(nullptr, service.BlockProgressView());
}

TEST_F(ChannelTest, ClosingTheProgressDialogStopsTheRunAndTheToolHearsItOnce) {
  WriteFileBytes(folder.Native(Blk("甲")), Magic);
  Send(compiledata::BlockAnalysisWindow, tool.GetSafeHwnd());
  Send(BlockCategories, 0);
  Send(StartBlockStatistics, 0);
  host.progress.closed = true;  // the user closes the dialog
  Send(BlockProgress, 20);
  Send(BlockProgress, 30);
  int stopped = 0;
  for (const auto& r : tool.received) stopped += r.code == StatisticsStopped;
  EXPECT_EQ(1, stopped);
  EXPECT_EQ((std::vector<std::string>{"start", "stop"}), host.calls);
}

// A run that cannot start (another calculation still runs) leaves no
// progress window up and gives the tool its buttons back.
TEST_F(ChannelTest, AStatisticsRunThatCannotStartGivesTheToolItsButtonsBack) {
  WriteFileBytes(folder.Native(Blk("甲")), Magic);
  Send(compiledata::BlockAnalysisWindow, tool.GetSafeHwnd());
  Send(BlockCategories, 0);
  host.startWorker = false;
  Send(StartBlockStatistics, 0);
  ASSERT_EQ((std::vector<std::string>{"start"}), host.calls);
  EXPECT_EQ(1, host.progress.destroyed);
  EXPECT_EQ(nullptr, service.BlockProgressView());
  ASSERT_FALSE(tool.received.empty());
  EXPECT_EQ(StatisticsStopped, tool.received.back().code);
}

TEST_F(ChannelTest, BlockStocksIntoTheCallersArray) {
  WriteFileBytes(folder.Native(Blk("空块")), Magic);
  std::vector<StockUserInfo*> small, large(3, nullptr);
  BlockRequest none{"无此块", &small};
  EXPECT_EQ(1, Send(CopyBlockStocks, &none));  // nothing to copy fits
  BlockRequest request{"空块", &large};
  EXPECT_EQ(1, Send(CopyBlockStocks, &request));
  EXPECT_EQ(3u, large.size());
  EXPECT_EQ(0, Send(CountBlockStocks, "空块"));
  EXPECT_EQ(0, Send(LoadBlockStocks, &request));
  EXPECT_TRUE(large.empty());
  // Names of the user blocks to the block list window, and of all blocks
  // to a given window.
  CStringArray user, all;
  const int userCount = GetPublicData()->GetBlockNames(UserBlocks, &user, nullptr);
  GetPublicData()->GetBlockNames(AllBlocks, &all, nullptr);
  EXPECT_EQ(userCount, Send(ListUserBlocks));  // no block list window yet
  EXPECT_TRUE(tool.received.empty());
  Send(BlockListWindow, tool.GetSafeHwnd());
  EXPECT_EQ(userCount, Send(ListUserBlocks));
  EXPECT_EQ(CategoryLoaded, tool.received.back().code);
  EXPECT_EQ(0, Send(ListAllBlocks, tool.GetSafeHwnd()));
  EXPECT_EQ(0u, tool.received.back().code);
  EXPECT_EQ(all.GetSize(), reinterpret_cast<CStringArray*>(tool.received.back().lParam)->GetSize());
}

TEST_F(ChannelTest, CodeThirtyWithAShortArrayLeavesItUnchanged) {
  // A block of two known instruments needs a market; the stock index's
  // default answers stand for none, so the block is read through a request
  // whose array is smaller than the block.
  WriteFileBytes(folder.Native(Blk("二")), Magic);
  std::vector<StockUserInfo*> empty;
  BlockRequest request{"二", &empty};
  EXPECT_EQ(1, Send(CopyBlockStocks, &request));
  EXPECT_TRUE(empty.empty());
}

// Code 6 hands the caller a copy of a formula value record that shares
// nothing with the original: its text, its sub-values and what they carry
// are the program's own; code 7 frees it.
TEST_F(ChannelTest, AFormulaValueRecordIsCopiedWholeAndGivenBackToBeFreed) {
  formulabridge::EnsureEngine();
  DrawItem inner{};
  inner.m_cKind = DRAW_ICON;
  inner.m_cInfo1 = 4;
  DrawItem item{};
  item.m_cKind = DRAW_LINE;
  item.m_cInfo1 = 3;
  item.m_cInfo3 = 1;
  item.m_dPrice2 = 12.5;
  item.m_nDistance = 300;
  item.SetText("金叉");
  item.m_pValues = static_cast<DoubleValue*>(HostAlloc(2, kHostSeries));
  item.m_nCount = 2;
  item.m_pValues[0].m_dValue = 1.5;
  item.m_pValues[1].m_dValue = 2.5;
  item.m_pValues[1].m_pAttached = HostAlloc(reinterpret_cast<INT_PTR>(&inner), kHostDrawItem);

  auto* copy = reinterpret_cast<DrawItem*>(Send(CopyFormulaValue, &item));
  ASSERT_NE(nullptr, copy);
  ASSERT_NE(&item, copy);
  // the original goes away first: the copy keeps everything
  item.ClearText();
  item.ClearValues();
  EXPECT_EQ(DRAW_LINE, copy->m_cKind);
  EXPECT_EQ(3, copy->m_cInfo1);
  EXPECT_EQ(1, copy->m_cInfo3);
  EXPECT_EQ(12.5, copy->m_dPrice2);
  EXPECT_EQ(300, copy->m_nDistance);
  EXPECT_STREQ("金叉", copy->GetText());
  ASSERT_EQ(2, copy->m_nCount);
  EXPECT_EQ(1.5, copy->m_pValues[0].m_dValue);
  EXPECT_EQ(nullptr, copy->m_pValues[0].m_pAttached);
  EXPECT_EQ(2.5, copy->m_pValues[1].m_dValue);
  const DrawItem* carried = GetDrawItem(copy->m_pValues[1]);
  ASSERT_NE(nullptr, carried);
  EXPECT_EQ(DRAW_ICON, carried->m_cKind);
  EXPECT_EQ(4, carried->m_cInfo1);
  EXPECT_EQ(0, Send(FreeFormulaValue, copy));
  // nothing to copy or free
  EXPECT_EQ(0, Send(CopyFormulaValue, 0));
  EXPECT_EQ(0, Send(FreeFormulaValue, 0));
}

TEST_F(ChannelTest, AnAlarmSoundPlaysOnceUntilStopped) {
  Send(AlarmManagerWindow, tool.GetSafeHwnd());
  int hit = 1;
  tool.answer = AlarmWantsSound | AlarmAnswerFlag;
  EXPECT_EQ(8, Send(AlarmHit, &hit));
  EXPECT_EQ(8, Send(AlarmHit, &hit));
  EXPECT_TRUE(service.AlarmSoundPlaying());
  tool.answer = AlarmWantsSound;
  EXPECT_EQ(0, Send(AlarmHit, &hit));
  EXPECT_EQ(0, Send(StopAlarmSound));
  EXPECT_EQ(0, Send(StopAlarmSound));
  EXPECT_EQ(0, Send(AlarmHit, &hit));
  const std::string sound = "play " + std::string(GetSystemPath(FolderKind::Setting) + "AlarmSound.wav");
  EXPECT_EQ((std::vector<std::string>{sound, "notice 0", "notice 0", "notice 0", "stop sound", sound, "notice 0"}),
            host.calls);
  EXPECT_EQ(4u, tool.received.size());
  EXPECT_EQ(reinterpret_cast<LPARAM>(&hit), tool.received[0].lParam);

  // The alarm manager: brought forward when visible, else opened by command.
  host.calls.clear();
  Send(ShowAlarmManager);
  EXPECT_EQ((std::vector<UINT>{OpenAlarmManagerCommand}), frame.commands);
  tool.ShowWindow(SW_SHOW);
  Send(ShowAlarmManager);
  EXPECT_EQ(RaiseAlarmManager, tool.received.back().code);
  // Stopping alarms tells the notice window.
  Send(StopAlarms, 0);
  EXPECT_EQ((std::vector<std::string>{"notice 1"}), host.calls);
}

TEST_F(ChannelTest, AReportOnAChartPageOpensTheReportPageFirst) {
  ChannelWindow chart, report, grid;
  grid.answer = 777;  // the grid's calculation request
  host.activePage = &chart;
  host.reportPage = &report;
  host.grid = &grid;
  EXPECT_EQ(1, Send(29908, 55));
  EXPECT_EQ((std::vector<UINT>{29908}), frame.commands);
  EXPECT_EQ((std::vector<std::string>{"open 26024", "report 777"}), host.calls);
  ASSERT_EQ(1u, grid.received.size());
  EXPECT_EQ(29908u, grid.received[0].code);
  EXPECT_EQ(55, grid.received[0].lParam);
  EXPECT_EQ("进行中...", host.progress.texts.back());
  EXPECT_EQ(6, host.progress.modes.back());

  // On the report page itself nothing is opened; a grid without a request,
  // a missing grid, a page that cannot open or a worker that does not
  // start answers 0.
  host.calls.clear();
  host.activePage = &report;
  EXPECT_EQ(1, Send(29881, 1));
  EXPECT_EQ((std::vector<std::string>{"report 777"}), host.calls);
  grid.answer = 0;
  EXPECT_EQ(0, Send(29882, 1));
  host.grid = nullptr;
  EXPECT_EQ(0, Send(29924, 1));
  host.activePage = &chart;
  host.reportPage = nullptr;
  EXPECT_EQ(0, Send(29907, 1));
  host.grid = &grid;
  host.reportPage = &report;
  grid.answer = 5;
  host.startWorker = false;
  EXPECT_EQ(0, Send(29928, 1));
}

TEST_F(ChannelTest, ReportCalculationProgressAndCancel) {
  int32_t request = 0;
  EXPECT_EQ(1, Send(StartReport, &request));
  EXPECT_EQ(3, host.progress.modes.back());
  int32_t progress[8] = {0, 0, 0, 0, 0, 0, 4, 1};
  Send(ReportProgress, progress);
  EXPECT_EQ("进行中: 1 / 4", host.progress.texts.back());
  EXPECT_DOUBLE_EQ(0.25, host.progress.positions.back());
  progress[6] = 0;
  Send(ReportProgress, progress);
  EXPECT_EQ("进行中: 1 / 4", host.progress.texts.back());
  EXPECT_EQ(1, Send(CancelReport));
  EXPECT_TRUE(host.progress.cancelled);
  // Without a record, or when the worker does not start: closed, code 18's
  // answer.
  EXPECT_EQ(0, Send(StartReport, 0));
  EXPECT_EQ(nullptr, service.ReportProgressView());
  EXPECT_EQ(0, Send(CancelReport));
}

TEST_F(ChannelTest, ThePageCollectsItsInstrumentForTheGivenWindow) {
  ChannelWindow page;
  host.activePage = &page;
  EXPECT_EQ(1, Send(CollectPageStocks, -1));
  EXPECT_TRUE(tool.received.empty());
  EXPECT_EQ(1, Send(CollectPageStocks, tool.GetSafeHwnd()));
  ASSERT_EQ(1u, tool.received.size());
  auto* stocks = reinterpret_cast<std::vector<StockUserInfo*>*>(tool.received[0].lParam);
  EXPECT_EQ(&host.stocks[1], stocks->front());
  EXPECT_EQ(reinterpret_cast<LRESULT>(&host.stocks[1]), Send(CurrentStock));
}

namespace {

// A calculation worker on its own thread that sends a progress report per
// step to the frame until it is asked to stop.
class ThreadedHost : public RecordingHost {
 public:
  std::thread worker;
  std::atomic<bool> stop{false};
  std::atomic<bool> alive{false};
  std::atomic<int> steps{0};
  std::atomic<bool> areasSeenWhole{true};
  HWND frame = nullptr;

  bool StartFormulaWorker(const StatisticsRequest& request, CWnd* owner) override {
    frame = owner->GetSafeHwnd();
    const auto* areas = request.areas;
    const size_t count = areas->size();
    alive = true;
    worker = std::thread([this, areas, count] {
      while (!stop) {
        if (areas->size() != count || count == 0) areasSeenWhole = false;
        ::SendMessage(frame, Message(), BlockProgress, 10);
        ++steps;
      }
      alive = false;
    });
    return true;
  }
  bool FormulaWorkerRunning() override { return alive; }
  void RequestFormulaWorkerStop() override { stop = true; }
  void StopFormulaWorkerAndWait() override {
    stop = true;
    // The worker may be waiting in a send to this thread: serve it.
    while (alive) {
      MSG msg;
      ::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
      std::this_thread::yield();
    }
    worker.join();
  }
};

}  // namespace

TEST(ChannelWorker, ReleasingWaitsForAWorkerThatStillReports) {
  TempProgramFolder folder;
  WriteFileBytes(folder.Native("Block/甲.blk"), std::string("\x78\x03\x00\x00", 4));
  ThreadedHost host;
  InstallCompileDataHost(&host);
  CCompileDataService service;
  ChannelWindow frame(&service);
  frame.SendMessage(Message(), BlockCategories, 0);
  frame.SendMessage(Message(), StartBlockStatistics, 0);
  // Let the worker's reports arrive for a while.
  while (host.steps < 20) {
    MSG msg;
    if (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&msg);
    std::this_thread::yield();
  }
  frame.SendMessage(Message(), EndBlockStatistics, 0);
  EXPECT_FALSE(host.alive);
  EXPECT_FALSE(host.worker.joinable());
  EXPECT_TRUE(host.areasSeenWhole);
  EXPECT_TRUE(service.StockAreas().empty());
  InstallCompileDataHost(nullptr);
}

// Code 0x10004: the day history the local store keeps for the instrument of
// the data source's record (a 20-byte head, then the CodeInfo), as the
// formula library reads it (bars and count); 0 without a record or a file.
TEST_F(ChannelTest, TheDayHistoryOfTheLocalStoreForTheFormulaLibrary) {
  struct Source {
    uint8_t head[20];
    CodeInfo code;
  } source{};
  static_assert(sizeof(Source) == 28, "the data source's record is 28 bytes");
  source.code.type = 0x6102;
  strncpy(source.code.code, "AUTD", sizeof source.code.code);
  EXPECT_EQ(0, Send(DayHistory, 0));
  EXPECT_EQ(0, Send(DayHistory, &source)) << "no history file yet";
  std::vector<store::StockDay> days(3);
  for (int i = 0; i < 3; ++i) days[size_t(i)] = store::StockDay{20261214 + i, 1, 2, 0, 100 + i, 0, 0, 0, 0, 0, 0};
  CString path;
  int16_t period = 1;
  store::GetStoreFilePath(path, &source.code, store::StoreType::Day, store::PathKind::Normal, "", &period);
  WriteFileBytes(platform::NativePath(path),
                 std::string(reinterpret_cast<const char*>(days.data()), days.size() * sizeof(store::StockDay)));
  struct List {
    const store::StockDay* bars;
    int32_t count;
  };
  const auto* list = reinterpret_cast<const List*>(Send(DayHistory, &source));
  ASSERT_NE(nullptr, list);
  ASSERT_EQ(3, list->count);
  EXPECT_EQ(20261214, list->bars[0].date);
  EXPECT_EQ(102, list->bars[2].close);
  EXPECT_TRUE(host.calls.empty());
}

// Codes 40 to 44 and 47 drive the alarm list dialog and give its
// instruments live quotes; code 70 opens the interval report.
TEST_F(ChannelTest, TheAlarmListItsQuotesTheCurrentCodeAndTheIntervalReport) {
  // without the dialog nothing is told and nothing is sent
  EXPECT_EQ(0, Send(AlarmListSwitch, 1));
  EXPECT_EQ(1, Send(AlarmListQuotes));
  EXPECT_TRUE(host.quoted.empty());
  AlarmListWindow list;
  list.instruments = {&host.stocks[0], nullptr, &host.stocks[2]};
  host.alarmList = &list;
  host.calls.clear();
  struct Case {
    WPARAM code;
    LPARAM lParam;
    LRESULT result;
    std::vector<std::string> calls;
    std::vector<WPARAM> toList;
  } cases[] = {
      {AlarmListSwitch, 1, 0, {"alarm list made", "notice 0"}, {AlarmsOn}},
      {AlarmListSwitch, 0, 0, {"alarm list made"}, {AlarmsOff}},
      {ShowAlarmList, 0, 0, {"alarm list made", "notice 0"}, {}},
      {AlarmSettings, 0, 0, {"alarm list made", "settings over the list on 0"}, {}},
      {AlarmListQuotes, 0, 1, {"alarm list"}, {AlarmListInstruments}},
      {AlarmListQuotesAgain, 0, 1, {"alarm list"}, {AlarmListInstruments}},
  };
  for (const Case& c : cases) {
    host.calls.clear();
    list.received.clear();
    EXPECT_EQ(c.result, Send(c.code, c.lParam)) << c.code;
    EXPECT_EQ(c.calls, host.calls) << c.code;
    std::vector<WPARAM> codes;
    for (const auto& r : list.received) codes.push_back(r.code);
    EXPECT_EQ(c.toList, codes) << c.code;
  }
  // the dialog shows when asked, or when its settings pop it up
  EXPECT_FALSE(list.GetStyle() & WS_VISIBLE);
  host.popsUp = true;
  Send(ShowAlarmList, 0);
  EXPECT_TRUE(list.GetStyle() & WS_VISIBLE);
  // its instruments got their quotes, the empty entry left out
  ASSERT_EQ(2u, host.quoted.size());
  EXPECT_EQ((std::vector<StockUserInfo*>{&host.stocks[0], &host.stocks[2]}), host.quoted[0]);
  // 47 keeps the text and asks for the quotes again
  const char* text = "AU9999";
  EXPECT_EQ(1, Send(SetCurrentCode, &text));
  EXPECT_EQ("AU9999", std::string(service.CurrentCodeText()));
  EXPECT_EQ(3u, host.quoted.size());
  EXPECT_EQ(1, Send(SetCurrentCode, 0));  // no text: the text stays
  EXPECT_EQ("AU9999", std::string(service.CurrentCodeText()));

  // 70: the report code (the third int) goes to the interval page's grid
  ChannelWindow chart, report, grid;
  int32_t request[4] = {1, 2, 29926, 4};
  EXPECT_EQ(0, Send(IntervalReport, request));  // no active page
  host.activePage = &chart;
  host.calls.clear();
  EXPECT_EQ(0, Send(IntervalReport, request));  // the page did not open
  EXPECT_EQ((std::vector<std::string>{"interval 29926 from the active page"}), host.calls);
  host.reportPage = &report;
  host.grid = &grid;
  EXPECT_EQ(0, Send(IntervalReport, request));
  ASSERT_EQ(1u, grid.received.size());
  EXPECT_EQ(29926u, grid.received[0].code);
  EXPECT_EQ(reinterpret_cast<LPARAM>(request), grid.received[0].lParam);
  EXPECT_EQ(0, Send(IntervalReport, 0));
  EXPECT_EQ(1u, grid.received.size());
}

// Code 23 opens the keyboard wizard at the window for a plain letter or
// digit only, with the wizard's answer.
TEST_F(ChannelTest, TheKeyboardWizardOpensForAPlainLetterOrDigit) {
  struct Case {
    UINT message;
    WPARAM key;
    LRESULT result;
    char opened;  // 0: not opened
  } cases[] = {
      {WM_CHAR, 'a', 9, 'a'}, {WM_KEYDOWN, 'K', 9, 'K'}, {WM_KEYDOWN, VK_NUMPAD7, 9, '7'}, {WM_CHAR, VK_RETURN, 0, 0},
      {WM_CHAR, '+', 0, 0},   {WM_KEYDOWN, VK_F5, 0, 0}, {WM_LBUTTONDOWN, 'a', 0, 0},      {WM_CHAR, '.', 0, 0},
  };
  for (const Case& c : cases) {
    host.wizards.clear();
    MSG message{};
    message.message = c.message;
    message.wParam = c.key;
    KeyboardWizardRequest request{&message, tool.GetSafeHwnd()};
    EXPECT_EQ(c.result, Send(KeyboardWizard, &request)) << c.message << " " << c.key;
    if (c.opened) {
      ASSERT_EQ(1u, host.wizards.size()) << c.key;
      EXPECT_EQ(tool.GetSafeHwnd(), host.wizards[0].first);
      EXPECT_EQ(c.opened, host.wizards[0].second);
    } else {
      EXPECT_TRUE(host.wizards.empty()) << c.key;
    }
  }
  EXPECT_EQ(0, Send(KeyboardWizard, 0));
  KeyboardWizardRequest empty{nullptr, tool.GetSafeHwnd()};
  EXPECT_EQ(0, Send(KeyboardWizard, &empty));
  // without the formula library the program's host opens nothing
  CompileDataHost plain;
  EXPECT_EQ(0, plain.OpenKeyboardWizard(tool.GetSafeHwnd(), 'a'));
}

// The instrument of a code: by its code type and code (the default entry
// when unknown); a code type that names no market (the intelligent
// selection reads one back from the first letter of a code) and the
// lookup by code alone find the instrument of the code in any market.
TEST_F(ChannelTest, TheInstrumentOfACodeIsFoundByItsCodeWhereItsTypeNamesNoMarket) {
  const std::vector<std::pair<short, short>> day{{570, 690}, {780, 900}};
  MarketSpec market{"黄金", 0x6100, 20240105, {{"现货", 0x6101, 1, 100, 2, day}}, {}};
  market.instruments = {{MakeKey(0x6101, "AUTD"), "黄金延期", 39000, 0}};
  const std::string bytes = EncodeMarket(market);
  ASSERT_EQ(1, BuildMarketFromAnswer(bytes.data(), int(bytes.size()),
                                     GetMarketAnswerStockCount(bytes.data(), int(bytes.size())), nullptr, nullptr, 1));
  StockUserInfo* listed = FindStock("AUTD", 0x6101, FindFlag::Code, 0);
  ASSERT_NE(nullptr, listed);
  const struct {
    short type;
    const char* code;
    bool found;
  } cases[] = {{0x6101, "AUTD", true}, {'A', "AUTD", true}, {'A', "NOSUCH", false}, {0x6101, "NOSUCH", false}};
  for (const auto& c : cases) {
    CodeInfo code{};
    code.type = c.type;
    strncpy(code.code, c.code, sizeof code.code);
    const auto* answer = reinterpret_cast<StockUserInfo*>(Send(StockOfCode, &code));
    EXPECT_EQ(c.found, answer == listed) << c.type << " " << c.code;
    EXPECT_NE(nullptr, answer) << "the default entry at least";
  }
  const char* text = "AUTD";
  EXPECT_EQ(listed, reinterpret_cast<StockUserInfo*>(Send(FindStockByCode, &text)));
  RemoveBourseInfo(0x6100);
}

// The instrument of a code text is found in the markets listed, whatever
// market it is in; a code no market lists is none (never the default
// instrument, whose data a formula naming the code would read).
TEST_F(ChannelTest, TheInstrumentOfACodeTextIsTheListedOne) {
  const std::string market = EncodeMarket(MakeShanghaiGold(0));
  ASSERT_EQ(1, BuildMarketFromAnswer(market.data(), static_cast<int>(market.size()),
                                     GetMarketAnswerStockCount(market.data(), static_cast<int>(market.size())), nullptr,
                                     nullptr, 1));
  StockUserInfo* listed = ListedStock(0x6101, "AUTD");
  ASSERT_NE(nullptr, listed);
  const char* text = "AUTD";
  EXPECT_EQ(reinterpret_cast<LRESULT>(listed), Send(FindStockByCode, &text));
  for (const char* unknown : {"ZZ9999", ""}) EXPECT_EQ(0, Send(FindStockByCode, &unknown)) << unknown;
  FreeAllBourseInfo();
}

// The store's readers for the formula library (the day history and the
// quote snapshot) wait while another thread holds the store's files (an
// install writes them).
TEST_F(ChannelTest, TheStoreReadersWaitForAnInstallHoldingTheStoresFiles) {
  const std::string market = EncodeMarket(MakeShanghaiGold(0));
  ASSERT_EQ(1, BuildMarketFromAnswer(market.data(), static_cast<int>(market.size()),
                                     GetMarketAnswerStockCount(market.data(), static_cast<int>(market.size())), nullptr,
                                     nullptr, 1));
  ASSERT_NE(nullptr, ListedStock(0x6101, "AUTD"));
  struct {
    uint8_t head[20];
    CodeInfo code;
  } source{};
  source.code.type = 0x6101;
  strncpy(source.code.code, "AUTD", sizeof source.code.code);
  const std::pair<WPARAM, LPARAM> readers[] = {{DayHistory, reinterpret_cast<LPARAM>(&source)},
                                               {QuoteSnapshot, reinterpret_cast<LPARAM>("AUTD")}};
  for (const auto& reader : readers) {
    std::mutex m;
    std::condition_variable changed;
    bool held = false, answered = false;
    std::atomic<bool> released{false};
    std::thread install([&] {
      std::unique_lock<std::recursive_mutex> files(store::StoreFilesLock());
      std::unique_lock<std::mutex> lock(m);
      held = true;
      changed.notify_all();
      // a reader that does not wait answers within this time
      changed.wait_for(lock, std::chrono::milliseconds(200), [&] { return answered; });
      released = true;
    });
    {
      std::unique_lock<std::mutex> lock(m);
      changed.wait(lock, [&] { return held; });
    }
    Send(reader.first, reader.second);
    const bool waited = released;
    {
      std::lock_guard<std::mutex> lock(m);
      answered = true;
    }
    changed.notify_all();
    install.join();
    EXPECT_TRUE(waited) << std::hex << reader.first;
  }
  FreeAllBourseInfo();
}
