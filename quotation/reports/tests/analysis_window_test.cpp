// The analysis report window: titles and grids by analysis kind, the
// history warning, the indicator ranking's command handed to its grid once
// the opening has finished, a second report replacing the first; and a
// report run of the "Compile Data" channel over a block, whose start code
// opens the analysis page in an MDI frame, takes the request from its grid
// and fills the grid with the instruments the run selected.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include "formulary/engine/SelectionCondition.h"
#include "platform/paths.h"
#include "quotation/datalink/StorePaths.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/grid/tests/support.h"
#include "quotation/indicators/tests/formulas.h"
#include "quotation/foundation/tests/modal_runner.h"
#include "quotation/chart/ChartView.h"
#include "quotation/reports/RangeDialog.h"
#include "quotation/reports/ReportAnalysisPage.h"
#include "quotation/reports/TableBaseWndReportAnalysis.h"
#include "quotation/views/ViewCutPage.h"
#include "quotation/foundation/tests/test_market.h"
#include "quotation/shell/CompileData.h"
#include "quotation/shell/tests/pump_until.h"
// after the window headers, which it needs
#include "platform/user_test.h"
#include "quotation/controls/dialogs/MessageBoxes.h"

namespace {

UINT CompileData() { return RegisteredMessage(MessageId::CompileData); }

void Pump() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

DisplayRequest AnalysisRecord(int32_t kind, uint16_t type, const char* code = "") {
  DisplayRequest record;
  record.kind = kind;
  record.code.type = static_cast<short>(type);
  std::strncpy(record.code.code, code, sizeof record.code.code);
  return record;
}

// The warning is ticked "do not show again" for every report, as a user
// would have done: the tests never wait on the box.
void SuppressWarnings(const TempProgramFolder& folder) {
  const CString again = folder.SettingFile("again.ini");
  for (int32_t kind : {134, 135, 136}) {
    const char* section = CTableBaseWndReportAnalysis::WarningSection(kind);
    ::WritePrivateProfileString(section, "33554432", "0", again);
    ::WritePrivateProfileString(section, "33554432-answer", "1", again);
  }
}

// Runs `step` on the top-level window captioned `caption` once it is up,
// from a timer inside the box's own modal loop.
std::function<void(HWND)> g_step;
std::string g_caption;
void CALLBACK Drive(HWND, UINT, UINT_PTR id, DWORD) {
  HWND box = platform::test::FindTopLevel(g_caption.c_str());
  if (!box || !g_step) return;
  ::KillTimer(nullptr, id);
  auto step = std::move(g_step);
  g_step = nullptr;
  step(box);
}
void WhenShown(const char* caption, std::function<void(HWND)> step) {
  g_caption = caption;
  g_step = std::move(step);
  ::SetTimer(nullptr, 0, 10, Drive);
}

TEST(AnalysisWarning, TheHistoryWarningShowsOnOpeningAndTickedStaysAwayAfterwards) {
  TempProgramFolder folder;
  HostWindow host;
  CTableBaseWndReportAnalysis window;
  ASSERT_TRUE(window.Create(&host, CRect(0, 0, 600, 400), 101));
  std::string shown;
  WhenShown("提示", [&](HWND box) {
    char text[512] = {};
    ::GetDlgItemText(box, QelMbTextId, text, sizeof text);
    shown = text;
    ::CheckDlgButton(box, QelMbCheckId, BST_CHECKED);
    ::SendMessage(box, WM_COMMAND, IDOK, 0);
  });
  DisplayRequest ranking = AnalysisRecord(134, 0);
  ASSERT_EQ(1, window.OpenTable(&ranking, 0, 0));
  Pump();
  EXPECT_TRUE(g_step == nullptr) << "the warning was shown and closed";
  EXPECT_NE(std::string::npos, shown.find("请确保历史数据的完整")) << shown;
  const CString again = folder.SettingFile("again.ini");
  char kept[16] = {};
  ::GetPrivateProfileString(CTableBaseWndReportAnalysis::WarningSection(134), "33554432", "", kept, sizeof kept, again);
  EXPECT_STREQ("0", kept) << "ticked: not shown again";
  // the next opening returns without a box
  ASSERT_EQ(1, window.OpenTable(&ranking, 0, 0));
  Pump();
  EXPECT_EQ(std::vector<UINT>{29881}, window.GetReportGrid()->BarCommands());
}

class AnalysisWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    SuppressWarnings(folder);
    ASSERT_TRUE(window.Create(&host, CRect(0, 0, 600, 400), 101));
  }
  TempProgramFolder folder;
  HostWindow host;
  CTableBaseWndReportAnalysis window;
};

TEST_F(AnalysisWindow, EachAnalysisKindHasItsTitleAndOnlyTheRankingsAGrid) {
  struct Case {
    DisplayRequest record;
    const char* title;
    bool grid;
  } cases[] = {{AnalysisRecord(134, 0), "指标排列分析", true},
               {AnalysisRecord(135, 0), "强弱报表分析", true},
               {AnalysisRecord(136, 29924), "区间分析-涨跌幅度", true},
               {AnalysisRecord(136, 29925), "区间分析-换手率排名", true},
               {AnalysisRecord(136, 29926), "区间分析-量比幅度", true},
               {AnalysisRecord(136, 29927), "区间分析-震荡幅度", true},
               {AnalysisRecord(136, 29926, "AU9999"), "阶段排序", true},
               {AnalysisRecord(136, 29928), "阶段排序", true},
               {AnalysisRecord(137, 0), "条件选股结果", false},
               {AnalysisRecord(144, 0), "热门板块分析", false}};
  for (Case& c : cases) {
    EXPECT_EQ(std::string(c.title), CTableBaseWndReportAnalysis::AnalysisTitle(c.record).GetString());
    EXPECT_EQ(c.grid ? 1 : 0, window.OpenTable(&c.record, 0, 0)) << c.title;
    EXPECT_EQ(c.grid, window.GetReportGrid() != nullptr) << c.title;
    if (c.grid) {
      EXPECT_EQ(std::string(c.title), window.GetReportGrid()->GetTitle().GetString());
      EXPECT_EQ(c.record.code.type, window.GetReportGrid()->Variant()) << "the code type is the variant";
    }
    EXPECT_EQ(0u, window.GetCategoryButtons()) << c.title;
  }
  DisplayRequest other = AnalysisRecord(130, 0x8100);
  EXPECT_TRUE(CTableBaseWndReportAnalysis::AnalysisTitle(other).IsEmpty());
  EXPECT_EQ(0, window.OpenTable(&other, 0, 0)) << "a quote table is no analysis report";
  EXPECT_EQ(0, window.SendMessage(CGridReportAnalysisBase::BarCommandMessage, 30001, 0)) << "no grid: 0";
}

TEST_F(AnalysisWindow, TheRankingGetsItsCommandOnceAndASecondReportReplacesTheFirst) {
  EXPECT_EQ(0xC1u, window.GetCategoryButtons()) << "沪深, 板块 and 自定 before a report opens";
  DisplayRequest ranking = AnalysisRecord(134, 0);
  ASSERT_EQ(1, window.OpenTable(&ranking, 0, 0));
  CGridReportAnalysisBase* first = window.GetReportGrid();
  EXPECT_TRUE(first->BarCommands().empty()) << "handed over only after the opening";
  Pump();
  EXPECT_EQ(std::vector<UINT>{29881}, first->BarCommands());
  EXPECT_EQ(1, window.SendMessage(CGridReportAnalysisBase::BarCommandMessage, 29930, 0));
  EXPECT_EQ((std::vector<UINT>{29881, 29930}), first->BarCommands()) << "the bar's commands go on to the grid";

  const HWND firstWindow = first->GetSafeHwnd();
  DisplayRequest strength = AnalysisRecord(135, 0);
  ASSERT_EQ(1, window.OpenTable(&strength, 0, 0));
  Pump();
  EXPECT_FALSE(::IsWindow(firstWindow)) << "the first report's grid is gone";
  ASSERT_NE(nullptr, window.GetReportGrid());
  EXPECT_TRUE(window.GetReportGrid()->BarCommands().empty()) << "the strength report is posted nothing";

  DisplayRequest condition = AnalysisRecord(137, 0);
  EXPECT_EQ(0, window.OpenTable(&condition, 0, 0));
  EXPECT_EQ(nullptr, window.GetGridTable()) << "no grid is left behind";
}

// A report opened before the messages are handled gets none of the
// previous opening's command: the ranking's goes to its own grid only.
TEST_F(AnalysisWindow, ACommandPostedForAReportNeverReachesTheOneOpenedAfterIt) {
  DisplayRequest ranking = AnalysisRecord(134, 0), strength = AnalysisRecord(135, 0);
  ASSERT_EQ(1, window.OpenTable(&ranking, 0, 0));
  ASSERT_EQ(1, window.OpenTable(&strength, 0, 0));
  Pump();
  ASSERT_NE(nullptr, window.GetReportGrid());
  EXPECT_TRUE(window.GetReportGrid()->BarCommands().empty()) << "the strength report got the ranking's command";

  ASSERT_EQ(1, window.OpenTable(&ranking, 0, 0));
  ASSERT_EQ(1, window.OpenTable(&ranking, 0, 0));
  Pump();
  EXPECT_EQ(std::vector<UINT>{29881}, window.GetReportGrid()->BarCommands()) << "its own command, once";
}

// Closes in the market's price unit (1000).
void WriteDayFile(const CodeInfo& code, const std::vector<int>& closes) {
  std::vector<store::StockDay> bars;
  for (size_t i = 0; i < closes.size(); i++)
    bars.push_back(store::StockDay{20240301 + static_cast<int>(i), 0, 0, 0, closes[i], 0, 0, 0, 0, 0, 0});
  CString path;
  int16_t period = 1;
  store::GetStoreFilePath(path, &code, store::StoreType::Day, store::PathKind::Normal, "", &period);
  const std::string native = platform::NativePath(path);
  std::filesystem::create_directories(std::filesystem::path(native).parent_path());
  std::ofstream(native, std::ios::binary)
      .write(reinterpret_cast<const char*>(bars.data()), static_cast<std::streamsize>(bars.size() * sizeof bars[0]));
}

// The program's main frame, answering "Compile Data" through the channel
// as the child frame does, and counting the ends of report runs.
class MainFrame : public CMDIFrameWnd {
 public:
  int reportEnds = 0;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == CompileData()) {
      if (wParam == compiledata::EndReport) reportEnds++;
      return GetCompileDataService()->OnCompileData(this, wParam, lParam);
    }
    return CMDIFrameWnd::WindowProc(message, wParam, lParam);
  }
};

TEST(AnalysisPage, AReportOverABlockRunsFromItsStartCodeIntoTheAnalysisPagesGrid) {
  TempProgramFolder folder;
  SuppressWarnings(folder);
  store::ResetStoreRoots();
  indicators::testing::TestFormulas formulas;
  formulas.Add("LASTC", "LAST:C;");
  TestMarket market(0x6100, {"AU9999", "AG9999", "AUTD00"});
  std::string block("\x78\x03\x00\x00", 4);
  std::vector<CodeInfo> codes;
  for (const char* text : {"AU9999", "AG9999", "AUTD00"}) {
    CodeInfo code;
    code.type = static_cast<short>(0x6100);
    std::strncpy(code.code, text, sizeof code.code);
    codes.push_back(code);
    block += std::string(reinterpret_cast<const char*>(&code), sizeof code);
  }
  WriteDayFile(codes[0], {400000, 410000, 420000});
  WriteDayFile(codes[1], {5000, 6000});
  std::filesystem::create_directories(folder.native + "Block");
  std::ofstream(platform::NativePath(folder.path + "Block\\贵金属.blk"), std::ios::binary) << block;

  AnalysisPagesHost host;
  InstallCompileDataHost(&host);
  struct Uninstall {
    ~Uninstall() {
      InstallCompileDataHost(nullptr);
      store::ResetStoreRoots();
    }
  } uninstall;
  auto* frame = new MainFrame;
  ASSERT_TRUE(frame->Create(nullptr, "Quotation", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600)));
  ASSERT_TRUE(frame->CreateClient(nullptr, nullptr));

  // The strength report's start code opens the page with that report.
  SingleSelCondition above;
  above.m_strName = "LASTC";
  above.m_nKind = 1;
  above.m_item.m_cType = COMPARE_GREATER;
  above.m_item.m_strValue1 = "100";
  // the range of the report: the block (the range dialog fills it)
  auto page = [&] { return dynamic_cast<CReportAnalysisPage*>(frame->MDIGetActive()); };
  EXPECT_EQ(nullptr, page());
  CWnd* opened = host.OpenReportAnalysisPageFor(frame, 29908);
  ASSERT_NE(nullptr, opened);
  ASSERT_EQ(opened, page());
  CGridReportAnalysisBase* grid = page()->Table()->GetReportGrid();
  ASSERT_NE(nullptr, grid);
  EXPECT_EQ(135, grid->GetStock().kind);
  // the info bar shows the report's description over the report window
  EXPECT_EQ(grid->GetDescription(), page()->InfoField(10221));
  EXPECT_TRUE(page()->InfoField(10223).IsEmpty());
  CRect bar, table;
  page()->MDIRestore();
  page()->MoveWindow(0, 0, 600, 400);
  page()->GetDlgItem(10221)->GetWindowRect(&bar);
  page()->Table()->GetWindowRect(&table);
  EXPECT_GE(table.top, bar.bottom) << "the report window lies below the bar";
  EXPECT_GT(table.Height(), 200);
  CString caption;
  page()->GetWindowText(caption);
  EXPECT_STREQ("报表分析-强弱报表分析", caption.GetString());
  auto area = std::make_unique<StockArea>();
  area->name = "贵金属";
  grid->Range().push_back(std::move(area));
  grid->SetCondition(&above);

  ASSERT_EQ(3u, host.ResolveStockAreas(grid->Range()).size());
  ASSERT_EQ(1, frame->SendMessage(CompileData(), 29908, 0)) << "the run starts over the grid's request";
  EXPECT_TRUE(grid->Running());
  EXPECT_EQ(0, frame->SendMessage(CompileData(), 29908, 0)) << "a start during the run answers 0";
  ASSERT_TRUE(PumpUntil([&] { return frame->reportEnds == 1 && !grid->Running(); }));
  // the report's title row comes first in its row list
  const int fixed = grid->GetFixedRowCount();
  ASSERT_EQ(1, grid->GetRowStockCount() - fixed) << "one of the block's three closes above 100";
  ASSERT_NE(nullptr, grid->GetRowStockByIndex(fixed));
  EXPECT_STREQ("AU9999", grid->GetRowStockByIndex(fixed)->GetCode().GetString());
  EXPECT_EQ(opened, page()) << "the open page is taken again";

  // Another report's start code on the page shows that report first.
  frame->SendMessage(CompileData(), 29881, 0);
  ASSERT_TRUE(PumpUntil([&] { return !GetCompileDataHost()->FormulaWorkerRunning(); }));
  EXPECT_EQ(opened, page());
  ASSERT_NE(nullptr, page()->Table()->GetReportGrid());
  EXPECT_EQ(134, page()->Table()->GetReportGrid()->GetStock().kind);
  page()->GetWindowText(caption);
  EXPECT_STREQ("报表分析-指标排列分析", caption.GetString());
  Pump();

  frame->DestroyWindow();
  Pump();
}

// The strength report over a block without a condition: the engine
// calculates its columns over each instrument's history, and the cells show
// them signed.
TEST(AnalysisPage, TheStrengthReportCalculatesItsColumnsOverTheHistoryOfItsRange) {
  TempProgramFolder folder;
  SuppressWarnings(folder);
  store::ResetStoreRoots();
  TestMarket market(0x6100, {"AU9999", "AG9999"});
  std::string block("\x78\x03\x00\x00", 4);
  std::vector<CodeInfo> codes;
  for (const char* text : {"AU9999", "AG9999"}) {
    CodeInfo code;
    code.type = static_cast<short>(0x6100);
    std::strncpy(code.code, text, sizeof code.code);
    codes.push_back(code);
    block += std::string(reinterpret_cast<const char*>(&code), sizeof code);
  }
  WriteDayFile(codes[0], {400000, 410000, 420000, 430000});
  WriteDayFile(codes[1], {6000, 5000, 4000, 4500});
  std::filesystem::create_directories(folder.native + "Block");
  std::ofstream(platform::NativePath(folder.path + "Block\\贵金属.blk"), std::ios::binary) << block;
  AnalysisPagesHost host;
  InstallCompileDataHost(&host);
  struct Uninstall {
    ~Uninstall() {
      InstallCompileDataHost(nullptr);
      store::ResetStoreRoots();
    }
  } uninstall;
  auto* frame = new MainFrame;
  ASSERT_TRUE(frame->Create(nullptr, "Quotation", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600)));
  ASSERT_TRUE(frame->CreateClient(nullptr, nullptr));
  ASSERT_NE(nullptr, host.OpenReportAnalysisPageFor(frame, 29908));
  auto* page = dynamic_cast<CReportAnalysisPage*>(frame->MDIGetActive());
  ASSERT_NE(nullptr, page);
  CGridReportAnalysisBase* grid = page->Table()->GetReportGrid();
  ASSERT_NE(nullptr, grid);
  auto area = std::make_unique<StockArea>();
  area->name = "贵金属";
  grid->Range().push_back(std::move(area));
  grid->SetDates(0, 20240304);  // the last day of the history
  ASSERT_EQ(1, frame->SendMessage(CompileData(), 29908, 0));
  ASSERT_TRUE(PumpUntil([&] { return frame->reportEnds == 1 && !grid->Running(); }));
  const int fixed = grid->GetFixedRowCount();
  ASSERT_EQ(2, grid->GetRowStockCount() - fixed);
  const int strength = grid->FindColumnByTitle("3日强度(%)");
  ASSERT_GE(strength, 0);
  ASSERT_GE(grid->FindColumnIndex(strength), 0) << "a grid column";
  StockUserInfo* gold = grid->GetRowStockByIndex(fixed);
  StockUserInfo* silver = grid->GetRowStockByIndex(fixed + 1);
  ASSERT_NE(nullptr, gold);
  ASSERT_NE(nullptr, silver);
  std::map<std::string, CString> shown{
      {gold->GetCode().GetString(), grid->GetItemText(grid->GetRowData(gold), strength)},
      {silver->GetCode().GetString(), grid->GetItemText(grid->GetRowData(silver), strength)}};
  EXPECT_EQ(CString("+100.00"), shown["AU9999"]) << "three rising closes";
  EXPECT_EQ(CString("-33.33"), shown["AG9999"]) << "two falls and a rise of half their size";
  frame->DestroyWindow();
  Pump();
}

// ---- the range

// Names a kind of a test market (the dialog lists named kinds only).
void NameKind(uint16_t type, const char* name, int stocks = -1) {
  CQVBourseInfo* market = GetBourseInfoOfType(static_cast<short>(type));
  ASSERT_NE(nullptr, market);
  const int slot = GetKindIndex(static_cast<short>(type));
  KindRecord& kind = market->kinds[slot];
  kind.type = static_cast<short>(type);
  std::strncpy(kind.name, name, sizeof kind.name);
  if (stocks >= 0) kind.stockCount = static_cast<uint16_t>(stocks);
  market->kindCount = std::max<short>(market->kindCount, static_cast<short>(slot + 1));
}

// A block file of the program folder's Block folder.
void WriteBlock(const TempProgramFolder& folder, const char* name,
                const std::vector<std::pair<uint16_t, const char*>>& codes) {
  std::string block("\x78\x03\x00\x00", 4);
  for (const auto& [type, text] : codes) {
    CodeInfo code;
    code.type = static_cast<short>(type);
    std::strncpy(code.code, text, sizeof code.code);
    block += std::string(reinterpret_cast<const char*>(&code), sizeof code);
  }
  std::filesystem::create_directories(folder.native + "Block");
  std::ofstream(platform::NativePath(folder.path + "Block\\" + name + ".blk"), std::ios::binary) << block;
}

// A window whose range the dialog edits: it answers its range (code 3) and
// keeps the areas it is given (code 1).
class RangeParent : public CWnd {
 public:
  std::vector<std::unique_ptr<StockArea>> range, received;
  int newRanges = 0;
  void Add(const char* name, int32_t kind) {
    range.push_back(std::make_unique<StockArea>());
    range.back()->name = name;
    range.back()->kind = kind;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != CompileData()) return CWnd::WindowProc(message, wParam, lParam);
    if (wParam == 3) return reinterpret_cast<LRESULT>(&range);
    if (wParam == 1) {
      newRanges++;
      received.clear();
      for (const auto& area : *reinterpret_cast<std::vector<std::unique_ptr<StockArea>>*>(lParam))
        received.push_back(std::make_unique<StockArea>(*area));
    }
    return 0;
  }
};

struct ListedItem {
  std::string text;
  int32_t type;
  int image;
  bool operator==(const ListedItem& other) const {
    return text == other.text && type == other.type && image == other.image;
  }
};
std::vector<ListedItem> ListedItems(HWND dialog) {
  std::vector<ListedItem> items;
  HWND list = ::GetDlgItem(dialog, CDlgIncluedStock::ListId);
  const int count = static_cast<int>(::SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < count; row++) {
    char text[64] = {};
    LVITEM item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = row;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    ::SendMessage(list, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
    items.push_back({text, static_cast<int32_t>(item.lParam), item.iImage});
  }
  return items;
}

// The range dialog over a window's range: the market kinds that have
// instruments and the blocks are listed, an item is ticked when an area of
// its type begins with its text; OK without a tick tells so and keeps the
// dialog, OK hands the ticked items back as the new range.
TEST(RangeDialog, ListsKindsAndBlocksTicksTheRangeAndHandsBackTheTickedItems) {
  TempProgramFolder folder;
  TestMarket spot(0x8101, {"AU9999", "AU9995"});
  TestMarket deferred(0x8202, {"AUTD"});
  NameKind(0x8101, "现货");
  NameKind(0x8202, " 延期");
  NameKind(0x8203, "远期", 0);
  WriteBlock(folder, "贵金属", {{0x8101, "AU9999"}, {0x8202, "AUTD"}});
  HostWindow host;
  RangeParent parent;
  ASSERT_TRUE(parent.Create(nullptr, "range", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &host, 7));
  parent.Add("现货黄金", 0x8101);
  parent.Add("延期", 0x8101);
  parent.Add("贵金属", -1);

  std::vector<ListedItem> listed;
  std::vector<std::string> told;
  bool stayed = false;
  platform::test::SetMessageBoxHandler([&](const std::string& text, const std::string&, UINT) {
    told.push_back(text);
    return IDOK;
  });
  WhenShown("选择范围", [&](HWND dialog) {
    listed = ListedItems(dialog);
    platform::test::Key('A', {VK_SHIFT});
    ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
    stayed = ::IsWindow(dialog) && ::IsWindowVisible(dialog);
    platform::test::Key('A', {VK_CONTROL});
    ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  CDlgIncluedStock dialog(&parent);
  EXPECT_EQ(IDOK, quotetests::RunModalInHandler(dialog));
  platform::test::SetMessageBoxHandler(nullptr);
  EXPECT_EQ((std::vector<ListedItem>{{"现货", 0x8101, 1}, {"延期", 0x8202, 0}, {"自选板块", -1, 0}, {"贵金属", -1, 1}}),
            listed)
      << "the kind without instruments is left out; the range's type must match";
  EXPECT_EQ(std::vector<std::string>{"对不起，您还没有选取分类，请重新选择！"}, told);
  EXPECT_TRUE(stayed) << "nothing ticked: the dialog stays open";
  ASSERT_EQ(1, parent.newRanges);
  ASSERT_EQ(4u, parent.received.size());
  EXPECT_STREQ("延期", parent.received[1]->name.GetString());
  EXPECT_EQ(0x8202, parent.received[1]->kind);
  EXPECT_EQ(-1, parent.received[3]->kind);
  parent.DestroyWindow();
}

// The common blocks: those named in "常用板块" of block.def or of
// UsrDefblock.def come ticked; OK writes the ticked ones as the user's, so
// with none ticked the user's section goes, and block.def stays as it was.
TEST(RangeDialog, TheCommonBlocksModeWritesTheTickedBlocksAsTheUsersCommonBlocks) {
  TempProgramFolder folder;
  for (const char* name : {"白银", "贵金属", "铂金"}) WriteBlock(folder, name, {});
  // besides the program's own user block "自选板块"
  const std::string system = folder.native + "Block/block.def", user = folder.native + "Block/UsrDefblock.def";
  std::ofstream(system) << "[常用板块]\n 白银 =\n";
  std::ofstream(user) << "[常用板块]\n贵金属=\n";
  HostWindow host;
  auto run = [&](std::function<void()> keys) {
    std::vector<ListedItem> listed;
    WhenShown("选择范围", [&](HWND dialog) {
      listed = ListedItems(dialog);
      keys();
      ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    CDlgIncluedStock dialog(&host);
    dialog.m_nMode = CDlgIncluedStock::CommonBlocksMode;
    EXPECT_EQ(IDOK, quotetests::RunModalInHandler(dialog));
    std::sort(listed.begin(), listed.end(), [](const ListedItem& a, const ListedItem& b) { return a.text < b.text; });
    return listed;
  };
  auto read = [](const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const std::string systemBefore = read(system);
  // byte order of the GBK names: 白银, 铂金, 贵金属, 自选板块
  EXPECT_EQ((std::vector<ListedItem>{{"白银", -1, 1}, {"铂金", -1, 0}, {"贵金属", -1, 1}, {"自选板块", -1, 0}}),
            run([] { platform::test::Key('A', {VK_SHIFT}); }));
  EXPECT_EQ(std::string::npos, read(user).find("常用板块")) << read(user);
  EXPECT_EQ(systemBefore, read(system));
  EXPECT_EQ((std::vector<ListedItem>{{"白银", -1, 1}, {"铂金", -1, 0}, {"贵金属", -1, 0}, {"自选板块", -1, 0}}),
            run([] { platform::test::Key('A', {VK_CONTROL}); }))
      << "白银 stays common through block.def";
  const std::string written = read(user);
  for (const char* name : {"[常用板块]", "白银=", "贵金属=", "铂金="})
    EXPECT_NE(std::string::npos, written.find(name)) << written;
}

// The channel's range dialog (code 2) edits a caller's areas in place: they
// tick their items, the ticked items replace them.
TEST(RangeDialog, TheChannelsRangeDialogEditsTheCallersAreas) {
  TempProgramFolder folder;
  TestMarket spot(0x8101, {"AU9999"});
  NameKind(0x8101, "现货");
  AnalysisPagesHost host;
  InstallCompileDataHost(&host);
  struct Uninstall {
    ~Uninstall() { InstallCompileDataHost(nullptr); }
  } uninstall;
  HostWindow frame;
  std::vector<std::unique_ptr<StockArea>> areas;
  areas.push_back(std::make_unique<StockArea>());
  areas.back()->name = "现货";
  areas.back()->kind = 0x8101;
  std::vector<ListedItem> listed;
  WhenShown("选择范围", [&](HWND dialog) {
    listed = ListedItems(dialog);
    platform::test::Key('A', {VK_CONTROL});
    ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(0, quotetests::RunInHandler([&] {
              return GetCompileDataService()->OnCompileData(&frame, compiledata::StockRange,
                                                            reinterpret_cast<LPARAM>(&areas));
            }));
  EXPECT_EQ((std::vector<ListedItem>{{"现货", 0x8101, 1}, {"自选板块", -1, 0}}), listed);
  ASSERT_EQ(2u, areas.size());
  EXPECT_STREQ("自选板块", areas[1]->name.GetString());
  EXPECT_EQ(-1, areas[1]->kind);
}

// In the analysis page: a start over an empty range runs nothing and leaves
// the report idle; "市场" runs the range dialog over the report, and its new
// range goes on the page's bar and is run at once: every instrument of the
// areas is a row, once.
TEST(AnalysisPage, TheRangeButtonRunsTheDialogAndTheReportOverItsNewRange) {
  TempProgramFolder folder;
  SuppressWarnings(folder);
  store::ResetStoreRoots();
  TestMarket spot(0x8101, {"AU9999", "AU9995"});
  TestMarket deferred(0x8202, {"AUTD"});
  NameKind(0x8101, "现货");
  NameKind(0x8202, "延期");
  WriteBlock(folder, "贵金属", {{0x8101, "AU9999"}, {0x8202, "AUTD"}});
  AnalysisPagesHost host;
  InstallCompileDataHost(&host);
  struct Uninstall {
    ~Uninstall() {
      InstallCompileDataHost(nullptr);
      store::ResetStoreRoots();
    }
  } uninstall;
  auto* frame = new MainFrame;
  ASSERT_TRUE(frame->Create(nullptr, "Quotation", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600)));
  ASSERT_TRUE(frame->CreateClient(nullptr, nullptr));
  ASSERT_NE(nullptr, host.OpenReportAnalysisPageFor(frame, 29908));
  auto* page = dynamic_cast<CReportAnalysisPage*>(frame->MDIGetActive());
  ASSERT_NE(nullptr, page);
  CGridReportAnalysisBase* grid = page->Table()->GetReportGrid();
  ASSERT_NE(nullptr, grid);

  SingleSelCondition condition;
  condition.m_strName = "LASTC";
  grid->SetCondition(&condition);
  EXPECT_EQ(0, frame->SendMessage(CompileData(), 29908, 0)) << "nothing to select from";
  EXPECT_FALSE(grid->Running()) << "a run that never started leaves the report idle";
  grid->SetCondition(nullptr);

  std::vector<ListedItem> listed;
  WhenShown("选择范围", [&](HWND dialog) {
    listed = ListedItems(dialog);
    platform::test::Key('A', {VK_CONTROL});
    ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  CWnd* button = page->GetDlgItem(CGridReportAnalysisBase::RangeCommand);
  ASSERT_NE(nullptr, button);
  char text[16] = {};
  ::GetWindowText(button->GetSafeHwnd(), text, sizeof text);
  EXPECT_STREQ("市场", text);
  quotetests::RunInHandler([&] {
    return page->SendMessage(WM_COMMAND, MAKEWPARAM(CGridReportAnalysisBase::RangeCommand, BN_CLICKED),
                             reinterpret_cast<LPARAM>(button->GetSafeHwnd()));
  });
  EXPECT_EQ(4u, listed.size());
  EXPECT_STREQ("现货,延期,自选板块,贵金属", page->InfoField(10221).GetString());
  ASSERT_TRUE(PumpUntil([&] { return frame->reportEnds == 1 && !grid->Running(); }));
  // the run's calculation columns gave the table its title row
  const int fixed = grid->GetFixedRowCount();
  ASSERT_EQ(3, grid->GetRowStockCount() - fixed) << "AU9999 and AUTD of the block are rows once";
  std::vector<std::string> rows;
  for (int i = fixed; i < fixed + 3; i++) rows.push_back(grid->GetRowStockByIndex(i)->GetCode().GetString());
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ((std::vector<std::string>{"AU9995", "AU9999", "AUTD"}), rows) << "in the order of the last column";

  frame->DestroyWindow();
  Pump();
}

// The market lists rebuilt while a report's rows are shown, as a reconnect's
// start-up answer does: the rows become the listed stocks of their codes
// again, and one no longer listed leaves them, the others keeping their
// order.
TEST(AnalysisReport, ItsRowsAreLookedUpAgainWhenTheMarketListsAreRebuilt) {
  struct Case {
    const char* what;
    std::vector<const char*> after;
    std::vector<std::string> rows;
  } cases[] = {
      {"every contract stays", {"AUTD00", "AG9999", "AU9999"}, {"AUTD00", "AU9999", "AG9999"}},
      {"a row's contract goes", {"AUTD00", "AG9999"}, {"AUTD00", "AG9999"}},
  };
  TestLook look;
  HostWindow host;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto market = std::make_unique<TestMarket>(0x6100, std::vector<const char*>{"AU9999", "AG9999", "AUTD00"});
    auto* grid = new CGridReportAnalysisBase(0);  // a window that deletes itself
    ASSERT_NE(0u, grid->Create(CRect(0, 0, 500, 300), &host, 0));
    const DisplayRequest record = AnalysisRecord(135, 0);
    grid->OpenReport(&record, 0);
    ASSERT_NE(0, grid->SendMessage(CompileData(), 29908, 0)) << "the run starts";
    indicators::CalcResultBlock result;
    for (const char* code : {"AUTD00", "AU9999", "AG9999"}) {
      CodeInfo key{};
      key.type = 0x6100;
      std::strncpy(key.code, code, sizeof key.code);
      indicators::CalcProgress progress;
      progress.current = GetStockByCodeInfo(&key, 0);
      progress.result = &result;
      ASSERT_NE(nullptr, progress.current);
      grid->SendMessage(CompileData(), indicators::CalcReportCode::Progress, reinterpret_cast<LPARAM>(&progress));
    }
    grid->SendMessage(CompileData(), indicators::CalcReportCode::End, 0);
    {
      StockListRebuild rebuild;
      market.reset();
      market = std::make_unique<TestMarket>(0x6100, c.after);
    }
    grid->OpenReport(&record, 0);  // shows the run's rows again
    std::vector<std::string> rows;
    for (int i = grid->GetFixedRowCount(); i < grid->GetRowStockCount(); ++i)
      rows.push_back(grid->GetRowStockByIndex(i) ? grid->GetRowStockByIndex(i)->GetCode().GetString() : "none");
    EXPECT_EQ(c.rows, rows);
    grid->DestroyWindow();
  }
}

// The channel's current instrument (code 71, the formula library's default
// test stock) is the one the page view of the page frame in front shows;
// none without a page frame.
TEST(AnalysisPage, TheCurrentInstrumentIsTheOneThePageFrameInFrontShows) {
  quotetests::TestMarket market(0x6101, {"AUTD", "AGTD"});
  AnalysisPagesHost host;
  InstallCompileDataHost(&host);
  struct Uninstall {
    ~Uninstall() { InstallCompileDataHost(nullptr); }
  } uninstall;
  auto* frame = new MainFrame;
  ASSERT_TRUE(frame->Create(nullptr, "Quotation", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600)));
  ASSERT_TRUE(frame->CreateClient(nullptr, nullptr));
  EXPECT_EQ(0, frame->SendMessage(CompileData(), 71, 0)) << "no page frame";
  std::vector<StockUserInfo*> shown;
  std::vector<CMDIChildWnd*> frames;
  for (const char* code : {"AUTD", "AGTD"}) {
    CodeInfo key{};
    key.type = 0x6101;
    std::strncpy(key.code, code, sizeof key.code);
    shown.push_back(GetStockByCodeInfo(&key, 0));
    ASSERT_NE(nullptr, shown.back()) << code;
    auto* child = new CMDIChildWnd;
    ASSERT_TRUE(
        child->Create(nullptr, code, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault, frame));
    auto* page = new CViewCutPage;
    ASSERT_TRUE(page->CreateView(child, CRect(0, 0, 300, 200), AFX_IDW_PANE_FIRST));
    page->SetAutoDelete(true);
    page->currentStock = shown.back();
    frames.push_back(child);
  }
  for (size_t i : {size_t(0), size_t(1), size_t(0)}) {
    frame->MDIActivate(frames[i]);
    EXPECT_EQ(reinterpret_cast<LRESULT>(shown[i]), frame->SendMessage(CompileData(), 71, 0)) << i;
  }
  frame->DestroyWindow();
  Pump();
}

}  // namespace
