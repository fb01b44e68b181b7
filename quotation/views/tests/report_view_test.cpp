// The market quote report page and the table windows a page embeds: the
// report page makes its own table window (slot 1, id 101) that fills it,
// hands it the answers that reach the page and turns two-digit wizard
// shortcuts into function keys of the table's grid; a page that cannot host
// a table asks the system page of its kind, and a request without a name
// takes it from the frame title.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quotation/controls/menus/SuperTitle.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/PageViews.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/grid/QVGridCtrl.h"
#include "quotation/grid/QVGridTable.h"
#include "quotation/views/BlockMenu.h"
#include "quotation/views/PageTable.h"
#include "quotation/views/ViewDetail.h"
#include "quotation/views/ViewReport.h"
#include "quotation/views/tests/page_frame.h"

namespace {

// Records the keys a grid receives.
class KeyGrid : public CWnd {
 public:
  std::vector<std::pair<UINT, LPARAM>> keys;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_KEYDOWN) keys.push_back({static_cast<UINT>(wParam), lParam});
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// A quote table that counts the asks for its rows' data.
class AskingTable : public CQVGridTable {
 public:
  void RequestRealTimeData() override { ++asked; }
  int asked = 0;
};

// A table window that records what its page asks of it.
class FakeTable : public CWnd, public PageTableWindow {
 public:
  explicit FakeTable(std::string made) : madeAs(std::move(made)) {}
  ~FakeTable() override { ++deleted; }
  CWnd* TableWindow() override { return this; }
  BOOL CreateTable(CWnd* parent, const DisplayRequest& request, const RECT& rect, UINT id) override {
    if (failCreate) return FALSE;
    created = request;
    if (!CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, parent, id)) return FALSE;
    return grid.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), this, 1000);
  }
  void SetHostPage(CViewCutPage* page) override { host = page; }
  void SetTableRequest(const DisplayRequest& request, int) override { kept = request; }
  int LoadRequest(const DisplayRequest& request, bool refresh) override {
    loaded.push_back(request);
    refreshed.push_back(refresh);
    return 1;
  }
  void RelayoutTable() override {
    ++relayouts;
    CRect client;
    GetParent()->GetClientRect(&client);
    MoveWindow(&client);
  }
  CWnd* GetTableGrid() override { return gridInstead ? gridInstead : &grid; }
  CString GetTableTitle() override { return "现货"; }
  const DisplayRequest* GetCurrentRequest() override { return hasCurrent ? &current : nullptr; }
  int PassTableCommand(UINT id) override {
    commands.push_back(id);
    return 1;
  }
  std::vector<UINT> commands;
  int TakeNotification(const void* note) override {
    notes.push_back(note);
    return 1;
  }
  void RefreshRows() override { ++refreshes; }
  int refreshes = 0;
  std::string madeAs;
  KeyGrid grid;
  CViewCutPage* host = nullptr;
  DisplayRequest created, kept, current;
  bool hasCurrent = false;
  CWnd* gridInstead = nullptr;
  std::vector<DisplayRequest> loaded;
  std::vector<bool> refreshed;
  std::vector<const void*> notes;
  int relayouts = 0;
  static bool failCreate;
  static int deleted;
};
bool FakeTable::failCreate = false;
int FakeTable::deleted = 0;

class ReportParent : public CWnd {
 public:
  ReportParent() { CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 800, 600, nullptr, 0); }
  ~ReportParent() override { DestroyWindow(); }
};

class ReportViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeTable::failCreate = false;
    FakeTable::deleted = 0;
    InstallPageTableMaker([this](const char* className) -> PageTableWindow* {
      madeClasses.push_back(className ? className : "(plain)");
      if (className) return nullptr;  // only the plain window is built here
      auto* table = new FakeTable("(plain)");
      tables.push_back(table);
      return table;
    });
  }
  void TearDown() override {
    InstallPageTableMaker(nullptr);
    CViewReport::SetWizardTextSource(nullptr);
    qshell::InstallDocumentServices(qshell::DocumentServices());
    qshell::RecordActiveChildFrame(nullptr);
    qshell::SetFrameHooks(qshell::FrameHooks());
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  // Table windows of every class are made (and kept in `tables`), not only
  // the plain one.
  void MakeEveryTableKind() {
    InstallPageTableMaker([this](const char* className) -> PageTableWindow* {
      auto* table = new FakeTable(className ? className : "(plain)");
      tables.push_back(table);
      return table;
    });
  }
  // The program's main frame, the page frames' hooks doing nothing.
  CMainFrame* MainFrame(CWinApp& app) {
    qshell::FrameHooks hooks;
    hooks.openFormulary = [](HWND) { return false; };
    hooks.connectAll = [](CQVChildFrame*) { return true; };
    qshell::SetFrameHooks(hooks);
    qshell::ResetFirstFrameFlags();
    auto* frame = new CMainFrame;
    if (!frame->CreateMainFrame("Quotation")) return nullptr;
    app.m_pMainWnd = frame;
    return frame;
  }
  TempProgramFolder folder_;
  ReportParent parent;
  std::vector<std::string> madeClasses;
  std::vector<FakeTable*> tables;
};

TEST_F(ReportViewTest, TheReportPageMakesItsTableWindowWhichFillsItAndTakesItsAnswers) {
  auto* page = new CViewReport;
  page->SetAutoDelete(true);
  ASSERT_TRUE(page->CreateView(&parent, CRect(0, 0, 400, 300), 1));
  ASSERT_EQ(1u, tables.size());
  FakeTable* table = tables[0];
  EXPECT_EQ(std::vector<std::string>{"(plain)"}, madeClasses);
  EXPECT_EQ(table, page->m_tableSlots[pagetable::ReportSlot]);
  EXPECT_EQ(table, page->m_pTableWnd);
  EXPECT_EQ(page, table->host);
  EXPECT_EQ(101, table->GetDlgCtrlID());
  EXPECT_TRUE(page->IsReportPage());
  EXPECT_EQ(&table->grid, page->GetTableGrid());
  EXPECT_EQ(CString("现货"), page->GetPageTitle());
  // it fills the page, also after a resize
  page->MoveWindow(0, 0, 500, 350);
  CRect rect;
  table->GetWindowRect(&rect);
  EXPECT_EQ(500, rect.Width());
  EXPECT_EQ(350, rect.Height());
  // the answers reaching the page go to the table
  int note = 0;
  page->OnCommData(0, reinterpret_cast<LPARAM>(&note));
  ASSERT_EQ(1u, table->notes.size());
  EXPECT_EQ(&note, table->notes[0]);
  // a request shown in the page opens the same table once; its data step
  // asks the rows of the table opened
  auto* grid = new AskingTable;  // deletes itself with its window
  ASSERT_TRUE(grid->Create(CRect(0, 0, 200, 100), table, 1001));
  table->gridInstead = grid;
  table->hasCurrent = true;
  DisplayRequest request;
  request.kind = 130;
  request.flags = 0x8100;
  request.code.type = static_cast<short>(0x8100);
  EXPECT_EQ(1, page->ShowRequestInPage(&request, 0, TRUE));
  EXPECT_EQ(1u, tables.size());
  ASSERT_EQ(1u, table->loaded.size()) << "shown once in the report page itself";
  EXPECT_EQ(130, table->loaded[0].kind);
  EXPECT_FALSE(table->refreshed[0]);
  EXPECT_EQ(1, grid->asked);
  EXPECT_EQ(130, page->displayRequest.kind);
  // a table that shows another request by the data step (a tab of its
  // own chosen) opens the page's request again, with its rows
  request.code.type = static_cast<short>(0x6100);
  page->ShowRequest(&request, true, true, 0, false);
  table->current.kind = 131;
  page->ApplyRequest();
  ASSERT_EQ(3u, table->loaded.size());
  EXPECT_TRUE(table->refreshed[2]);
  EXPECT_EQ(1, grid->asked);
  // without a show step first the data step opens the request too
  page->ApplyRequest();
  ASSERT_EQ(4u, table->loaded.size());
  EXPECT_TRUE(table->refreshed[3]);
  // the reload clears the name and asks every row again
  strcpy(page->displayRequest.name, "现货");
  page->displayRequest.kind = 131;
  EXPECT_EQ(0, page->ReloadTable(1));
  EXPECT_EQ(0, page->displayRequest.name[0]);
  ASSERT_EQ(5u, table->loaded.size());
  EXPECT_EQ(130, table->loaded[4].kind);
  EXPECT_TRUE(table->refreshed[4]);
  table->gridInstead = nullptr;
  page->DestroyWindow();
  EXPECT_EQ(1, FakeTable::deleted) << "the page frees its slot's window";
}

TEST_F(ReportViewTest, TwoDigitWizardShortcutsAreFunctionKeysOfTheGrid) {
  CWinApp app("Quotation");
  CMainFrame* frame = MainFrame(app);
  ASSERT_NE(nullptr, frame);
  auto* child = new CChildFrame;
  qshell::FramePage record;
  record.name = "市场报价";
  ASSERT_TRUE(child->CreatePageFrame(frame, record));
  auto* page = new CViewReport;
  page->SetAutoDelete(true);
  ASSERT_TRUE(page->CreateView(child, CRect(0, 0, 400, 300), 1));
  ASSERT_EQ(1u, tables.size());
  KeyGrid& grid = tables[0]->grid;
  CString wizard;
  CViewReport::SetWizardTextSource([&wizard] { return wizard; });
  const struct {
    const char* text;
    int key;  // the key the grid gets, 0 for none
  } cases[] = {{"03", VK_F3}, {"01", VK_F1}, {"06", VK_F6}, {"07", 0}, {"08", 0}, {"09", 0}, {"3", 0}, {"600", 0}};
  for (const auto& c : cases) {
    wizard = c.text;
    grid.keys.clear();
    page->SendMessage(WM_KEYDOWN, VK_RETURN, viewreport::WizardKey);
    if (c.key) {
      ASSERT_EQ(1u, grid.keys.size()) << c.text;
      EXPECT_EQ(static_cast<UINT>(c.key), grid.keys[0].first) << c.text;
      EXPECT_EQ(viewreport::WizardKey, grid.keys[0].second) << c.text;
    } else {
      EXPECT_TRUE(grid.keys.empty()) << c.text;
    }
  }
  // 07 and 08 are swallowed; a choice of the report kind is taken as Enter
  wizard = "04";
  StockUserInfo stock;
  grid.keys.clear();
  EXPECT_EQ(1, page->OnForwardedKey(viewreport::ReportChoice, &stock));
  ASSERT_EQ(1u, grid.keys.size());
  EXPECT_EQ(static_cast<UINT>(VK_F4), grid.keys[0].first);
  EXPECT_EQ(0, page->OnForwardedKey(viewreport::ReportChoice, nullptr));
  EXPECT_EQ(0, page->OnForwardedKey(12, &stock));
  CViewReport::SetSameMarketTest([](const CQVView*, const StockUserInfo*) { return false; });
  EXPECT_EQ(viewreport::WizardChoice, page->OnForwardedKey(viewreport::WizardChoice, &stock))
      << "a choice of another market is handed back";
  CViewReport::SetSameMarketTest(nullptr);
  // by itself the page compares the market bits of its code type and the
  // choice's: a share is handed back on a gold report, a gold contract taken
  ASSERT_EQ(nullptr, page->GetCurrentStock());
  page->displayRequest.code.type = 0x6101;
  StockUserInfo share, gold;
  share.codeInfo.type = 0x1101;
  gold.codeInfo.type = 0x6102;
  EXPECT_EQ(viewreport::WizardChoice, page->OnForwardedKey(viewreport::WizardChoice, &share));
  EXPECT_NE(viewreport::WizardChoice, page->OnForwardedKey(viewreport::WizardChoice, &gold));
  app.m_pMainWnd = nullptr;
  frame->DestroyWindow();
}

TEST_F(ReportViewTest, APageThatCannotHostATableShowsItsRequestInTheSystemPage) {
  // the system page 26201: a report page in a page frame of its own
  CWinApp app("Quotation");
  CMainFrame* frame = MainFrame(app);
  ASSERT_NE(nullptr, frame);
  auto* reportFrame = new CChildFrame;
  qshell::FramePage record;
  record.name = "市场报价";
  record.pageId = 26201;
  ASSERT_TRUE(reportFrame->CreatePageFrame(frame, record));
  auto* report = new CViewReport;
  report->SetAutoDelete(true);
  ASSERT_TRUE(report->CreateView(reportFrame, CRect(0, 0, 400, 300), 1));
  std::vector<int> opened;
  qshell::DocumentServices documents;
  documents.openSystemPage = [&](int pageId, bool activate, int) -> CQVChildFrame* {
    opened.push_back(pageId * 10 + (activate ? 1 : 0));
    return pageId == 26201 ? reportFrame : nullptr;
  };
  qshell::InstallDocumentServices(documents);
  // a plain chart page in another frame titled "技术分析- 黄金 "
  auto* chartFrame = new CChildFrame;
  qshell::FramePage chartRecord;
  chartRecord.name = "技术分析- 黄金 ";
  ASSERT_TRUE(chartFrame->CreatePageFrame(frame, chartRecord));
  chartFrame->SetWindowText("技术分析- 黄金 ");
  auto* chart = new CViewCutPage;
  chart->SetAutoDelete(true);
  ASSERT_TRUE(chart->CreateView(chartFrame, CRect(0, 0, 400, 300), 1));
  chart->displayRequest.kind = 130;
  chart->displayRequest.flags = 0x8100;
  ASSERT_EQ(1u, tables.size());
  EXPECT_EQ(1, chart->CreateReportTable(0));
  EXPECT_EQ((std::vector<int>{262010}), opened) << "opened without activation first";
  EXPECT_EQ(1u, tables.size()) << "the report page's own table is used";
  EXPECT_EQ(tables[0], report->m_pTableWnd);
  EXPECT_EQ(CString("黄金"), CString(chart->displayRequest.name)) << "the name from the frame title";
  EXPECT_EQ(CString("黄金"), CString(tables[0]->kept.name));
  // a list table that is not built is a plain table; it stays in the second slot
  EXPECT_EQ(1, chart->CreateListTable(0));
  ASSERT_EQ(2u, tables.size());
  EXPECT_EQ(tables[1], report->m_tableSlots[pagetable::ListSlot]);
  EXPECT_EQ(1, chart->CreateSecondReportTable(0));
  EXPECT_EQ(2u, tables.size()) << "the second slot is reused whatever its class";
  EXPECT_EQ((std::vector<std::string>{"(plain)", "CTableBaseWndList", "(plain)"}), madeClasses);
  // a request shown from another page runs twice in the report page: it
  // opens there twice, its data step asks the rows the show step opened
  tables[0]->hasCurrent = true;
  const size_t before = tables[0]->loaded.size();
  EXPECT_EQ(1, chart->ShowRequestInPage(&chart->displayRequest, 0, TRUE));
  ASSERT_EQ(before + 2, tables[0]->loaded.size());
  EXPECT_FALSE(tables[0]->refreshed[before]);
  EXPECT_FALSE(tables[0]->refreshed[before + 1]);
  // the detail page's way (F2) shows it in the system page once
  opened.clear();
  EXPECT_EQ(1, chart->ShowInSystemPage(&chart->displayRequest, 26201, TRUE));
  EXPECT_EQ(before + 3, tables[0]->loaded.size());
  EXPECT_EQ((std::vector<int>{262010}), opened);
  EXPECT_EQ(0, chart->ShowInSystemPage(&chart->displayRequest, 0, TRUE)) << "no detail page to open";
  // with the view style 0x2 the page hosts the table itself
  chart->options |= 0x2;
  opened.clear();
  EXPECT_EQ(1, chart->CreateDetailTable(0));
  EXPECT_TRUE(opened.empty());
  ASSERT_EQ(3u, tables.size());
  EXPECT_EQ(tables[2], chart->m_tableSlots[pagetable::DetailSlot]);
  EXPECT_EQ(chart, tables[2]->host);
  // no system page: nothing is made
  chart->options &= ~0x2u;
  EXPECT_EQ(0, chart->CreateAnalysisTable(0));
  EXPECT_EQ(3u, tables.size());
  app.m_pMainWnd = nullptr;
  frame->DestroyWindow();
}

TEST_F(ReportViewTest, MarketCommandsShowTheirMarketsRequestInThePage) {
  auto* page = new CViewReport;
  page->SetAutoDelete(true);
  ASSERT_TRUE(page->CreateView(&parent, CRect(0, 0, 400, 300), 1));
  FakeTable* table = tables[0];
  const struct {
    UINT id;
    int32_t kind;
    uint32_t flags;
    uint16_t type;
  } cases[] = {{26202, 130, 0x8100, 0x1100}, {26207, 130, 0x8100, 0x1103}, {26214, 130, 0x8100, 0x1204},
               {26221, 130, 0x8100, 0xFFFF}, {26231, 131, 0x8C00, 0x1101}, {27293, 272, 0x140, 0x1101},
               {27304, 272, 0x140, 0x1203}};
  for (const auto& c : cases) {
    table->loaded.clear();
    EXPECT_EQ(1, page->OnMarketCommand(c.id)) << c.id;
    ASSERT_FALSE(table->loaded.empty()) << c.id;
    EXPECT_EQ(c.kind, table->loaded[0].kind) << c.id;
    EXPECT_EQ(c.flags, table->loaded[0].flags) << c.id;
    EXPECT_EQ(c.type, static_cast<uint16_t>(table->loaded[0].code.type)) << c.id;
  }
  // a kind-153 request keeps its kind; the composite market types go
  page->displayRequest.kind = 153;
  page->displayRequest.values[3] = 7;
  table->loaded.clear();
  EXPECT_EQ(1, page->OnMarketCommand(26203));
  ASSERT_FALSE(table->loaded.empty());
  EXPECT_EQ(153, table->loaded[0].kind);
  EXPECT_EQ(0, table->loaded[0].values[3]);
  // the sorted rankings: the ranking table's request with the sort code
  auto* ranking = new FakeTable("(ranking)");
  ASSERT_TRUE(ranking->CreateTable(page, DisplayRequest(), CRect(0, 0, 10, 10), 102));
  page->m_tableSlots[pagetable::RankingSlot] = ranking;
  table->loaded.clear();
  EXPECT_EQ(1, page->OnMarketCommand(27325));
  EXPECT_TRUE(table->loaded.empty()) << "a ranking table without a request";
  ranking->hasCurrent = true;
  ranking->current.code = MakeKey(0x1201, "");
  EXPECT_EQ(1, page->OnMarketCommand(27325));
  ASSERT_FALSE(table->loaded.empty());
  EXPECT_EQ(272, table->loaded[0].kind);
  EXPECT_EQ(0x100u | 68u, table->loaded[0].flags) << "sort code 64 + 4";
  EXPECT_EQ(0x1201, static_cast<uint16_t>(table->loaded[0].code.type));
  EXPECT_EQ(272, page->displayRequest.kind);
  // the table's date and tab commands go to the table window
  table->loaded.clear();
  for (UINT id : {26217u, 26234u, 26235u, 27221u, 27280u}) EXPECT_EQ(1, page->OnMarketCommand(id)) << id;
  EXPECT_EQ((std::vector<UINT>{26217, 26234, 26235, 27221, 27280}), table->commands);
  EXPECT_TRUE(table->loaded.empty());
  // large text in the table, on and off
  auto* large = new CQVGridCtrl;  // deletes itself with its window
  ASSERT_TRUE(large->Create(CRect(0, 0, 200, 100), page, 103));
  table->gridInstead = large;
  EXPECT_EQ(1, page->OnMarketCommand(27332));
  EXPECT_NE(0u, large->GetGridStyle() & GridStyle::LargeText);
  EXPECT_EQ(1, page->OnMarketCommand(27332));
  EXPECT_EQ(0u, large->GetGridStyle() & GridStyle::LargeText);
  table->gridInstead = nullptr;
  large->DestroyWindow();
  // the rankings of the market kinds and the page's own command are not
  // taken here
  table->loaded.clear();
  EXPECT_EQ(0, page->OnMarketCommand(27108));
  EXPECT_EQ(0, page->OnMarketCommand(26201));
  EXPECT_TRUE(table->loaded.empty());
  page->DestroyWindow();
}

// The block menus number the user blocks (at most 20) and the system blocks
// of "block.def" section after section; a command of such a menu shows the
// block's report (the user block 0x8300, the system block 0x8200 with the
// code type the report tab setting gives it), the alternate ids too. A
// market kind's command shows that kind's report.
TEST_F(ReportViewTest, BlockAndMarketKindCommandsShowTheirReportsInThePage) {
  WriteFileBytes(folder_.Native("Block/UsrDefblock.def"), "[自定义板块]\r\n自选板块=-\r\n我的=\r\n");
  std::string many = "[多]\r\n";
  for (int i = 0; i < 21; ++i) many += "b" + std::to_string(i) + "=\r\n";
  WriteFileBytes(folder_.Native("Block/block.def"),
                 "[行业]\r\n钢铁=\r\n煤炭=\r\n[自定义板块]\r\nx=\r\n[地区]\r\n上海=\r\n[空]\r\n" + many);
  WriteFileBytes(folder_.Native("Setting/ReportTab.ini"), "[1000]\r\n钢铁=a;b;1201\r\n自选板块=a;b;1,2\r\n");
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  EXPECT_EQ(2, BuildBlockMenu(&menu, blockmenu::UserBlocks));
  ASSERT_EQ(3, menu.GetMenuItemCount());
  EXPECT_EQ(0u, menu.GetMenuItemID(0)) << "a separator first";
  EXPECT_EQ(26237u, menu.GetMenuItemID(1));
  EXPECT_EQ(26238u, menu.GetMenuItemID(2));
  CString text;
  menu.GetMenuString(2, text, MF_BYPOSITION);
  EXPECT_STREQ("我的", text);
  CMenu alternate;
  ASSERT_TRUE(alternate.CreatePopupMenu());
  BuildBlockMenu(&alternate, blockmenu::UserBlocks, "我的", true);
  EXPECT_EQ(27477u, alternate.GetMenuItemID(2));
  EXPECT_NE(0u, alternate.GetMenuState(2, MF_BYPOSITION) & MF_CHECKED) << "the check text's item";

  CMenu system;
  ASSERT_TRUE(system.CreatePopupMenu());
  EXPECT_EQ(24, BuildBlockMenu(&system, blockmenu::SystemBlocks));
  ASSERT_EQ(5, system.GetMenuItemCount()) << "a separator and four sections, the user's left out";
  CMenu* trades = system.GetSubMenu(1);
  ASSERT_NE(nullptr, trades);
  EXPECT_EQ(26265u, trades->GetMenuItemID(0));
  EXPECT_EQ(26266u, trades->GetMenuItemID(1));
  ASSERT_NE(nullptr, system.GetSubMenu(2));
  EXPECT_EQ(26267u, system.GetSubMenu(2)->GetMenuItemID(0)) << "counted on from the section before";
  EXPECT_NE(0u, system.GetMenuState(3, MF_BYPOSITION) & MF_GRAYED) << "a section without blocks";
  CMenu* wide = system.GetSubMenu(4);
  ASSERT_NE(nullptr, wide);
  EXPECT_EQ(0u, wide->GetMenuState(19, MF_BYPOSITION) & MF_MENUBREAK);
  EXPECT_NE(0u, wide->GetMenuState(20, MF_BYPOSITION) & MF_MENUBREAK) << "the 21st item starts a column";
  CMenu region;
  ASSERT_TRUE(region.CreatePopupMenu());
  EXPECT_EQ(1, BuildBlockMenu(&region, blockmenu::SystemBlocks, nullptr, false, "地区"));
  EXPECT_EQ(26267u, region.GetMenuItemID(1));
  CMenu other;
  ASSERT_TRUE(other.CreatePopupMenu());
  EXPECT_EQ(0, BuildBlockMenu(&other, 26300));
  EXPECT_EQ(0, other.GetMenuItemCount());

  auto* page = new CViewReport;
  page->SetAutoDelete(true);
  ASSERT_TRUE(page->CreateView(&parent, CRect(0, 0, 400, 300), 1));
  FakeTable* table = tables[0];
  const struct {
    UINT id;
    uint32_t flags;
    const char* name;
    uint16_t type;
  } cases[] = {
      {26238, 0x8300, "我的", 0x1101}, {27476, 0x8300, "自选板块", 0x1101}, {26265, 0x8200, "钢铁", 0x1201},
      {27498, 0x8200, "煤炭", 0x1101}, {26267, 0x8200, "上海", 0x1101},     {26256, 0x8300, "", 0x1101},
  };
  for (const auto& c : cases) {
    page->displayRequest = DisplayRequest();
    page->displayRequest.kind = 130;
    page->displayRequest.code = MakeKey(0x1101, "");
    table->loaded.clear();
    EXPECT_EQ(1, page->OnMarketCommand(c.id)) << c.id;
    ASSERT_FALSE(table->loaded.empty()) << c.id;
    EXPECT_EQ(130, table->loaded[0].kind) << c.id;
    EXPECT_EQ(c.flags, table->loaded[0].flags) << c.id;
    EXPECT_STREQ(c.name, table->loaded[0].name) << c.id;
    EXPECT_EQ(c.type, static_cast<uint16_t>(table->loaded[0].code.type)) << c.id;
  }

  // the market kinds by their command ids
  const std::string market = EncodeMarket(MakeShanghaiStocks(60));
  ASSERT_EQ(1, BuildMarketFromAnswer(market.data(), static_cast<int>(market.size()), 60, nullptr, nullptr, 1));
  AssignKindCommandIds(0x1100);
  const int shares = FindKindCommandId(0x1100, 0x01);
  ASSERT_GE(shares, 26637);
  table->loaded.clear();
  EXPECT_EQ(1, page->OnMarketCommand(static_cast<UINT>(shares)));
  ASSERT_FALSE(table->loaded.empty());
  EXPECT_EQ(130, table->loaded[0].kind);
  EXPECT_EQ(0x8100u, table->loaded[0].flags);
  EXPECT_EQ(0x1101, static_cast<uint16_t>(table->loaded[0].code.type));
  table->loaded.clear();
  EXPECT_EQ(1, page->OnMarketCommand(27100)) << "no kind has the command";
  EXPECT_TRUE(table->loaded.empty());
  FreeAllBourseInfo();
  page->DestroyWindow();
}

// 26233 shows the detail (kind 104) of the table's current row in the
// detail page.
TEST_F(ReportViewTest, TheDetailCommandShowsTheCurrentRowInTheDetailPage) {
  class Report : public CViewReport {
   public:
    int ShowRequestInPage(const DisplayRequest* request, int pageId, BOOL requestData) override {
      shown.push_back(*request);
      shownIn.push_back(pageId);
      return 1;
    }
    std::vector<DisplayRequest> shown;
    std::vector<int> shownIn;
  };
  auto* page = new Report;
  page->SetAutoDelete(true);
  ASSERT_TRUE(page->CreateView(&parent, CRect(0, 0, 400, 300), 1));
  StockUserInfo rows[2];
  rows[0].codeInfo = MakeKey(0x6101, "AU9999");
  rows[1].codeInfo = MakeKey(0x6101, "AUTD");
  auto* grid = new CQVGridTable;  // deletes itself with its window
  ASSERT_TRUE(grid->Create(CRect(0, 0, 200, 100), page, 103));
  grid->SetRowCount(3);
  grid->SetColumnCount(2);
  grid->SetFixedRowCount(1);
  grid->AddRowStock(nullptr);
  grid->AddRowStock(&rows[0]);
  grid->AddRowStock(&rows[1]);
  grid->SetFocusCell(2, 1);
  tables[0]->gridInstead = grid;
  page->displayRequest.kind = 130;
  page->displayRequest.flags = 0x8100;
  EXPECT_EQ(1, page->OnMarketCommand(26233));
  ASSERT_EQ(1u, page->shown.size());
  EXPECT_EQ(26023, page->shownIn[0]);
  EXPECT_EQ(104, page->shown[0].kind);
  EXPECT_EQ(0, memcmp(&rows[1].codeInfo, &page->shown[0].code, sizeof(CodeInfo))) << "the current row's contract";
  tables[0]->gridInstead = nullptr;
  grid->DestroyWindow();
  page->DestroyWindow();
}

// The table menu's commands that the frame hands to the page reach the
// page's grid: the automatic scrolling modes and, through the grid's own
// command route, its field dialog; other commands and a page without a
// grid are left alone.
TEST_F(ReportViewTest, TheTableMenusScrollModesAndFieldCommandReachThePagesGrid) {
  class Grid : public CQVGridTable {
   public:
    void OnTableCommand(UINT command) override { commands.push_back(command); }
    std::vector<UINT> commands;
  };
  auto* page = new CViewReport;
  page->SetAutoDelete(true);
  ASSERT_TRUE(page->CreateView(&parent, CRect(0, 0, 400, 300), 1));
  EXPECT_EQ(0, page->OnTableMenuCommand(30039)) << "the fake table's window is no grid table";
  auto* grid = new Grid;  // deletes itself with its window
  ASSERT_TRUE(grid->Create(CRect(0, 0, 200, 100), page, 103));
  tables[0]->gridInstead = grid;
  const struct {
    UINT command;
    int mode;
  } cases[] = {{30039, 0}, {30040, 1}, {30042, 2}, {30043, 3}, {30038, -1}};
  for (const auto& one : cases) {
    page->SendMessage(WM_COMMAND, one.command, 0);
    EXPECT_EQ(one.mode, grid->GetAutoScrollMode()) << one.command;
  }
  page->SendMessage(WM_COMMAND, 30044, 0);
  EXPECT_EQ(grid->commands, std::vector<UINT>{27442}) << "the field dialog's command through the grid's messages";
  EXPECT_EQ(0, page->OnTableMenuCommand(30041)) << "not a command of the table menu";
  grid->commands.clear();
  const struct {
    UINT command;
    bool taken;
  } routed[] = {{27431, false}, {27432, true}, {27443, true}, {27474, true}, {27475, false}};
  for (const auto& one : routed) {
    grid->SendMessage(WM_COMMAND, one.command, 0);
    EXPECT_EQ(one.taken, !grid->commands.empty() && grid->commands.back() == one.command) << one.command;
  }
  tables[0]->gridInstead = nullptr;
  grid->DestroyWindow();
  page->DestroyWindow();
}

TEST_F(ReportViewTest, ATableWindowThatCannotBeMadeLeavesThePageWithoutATable) {
  FakeTable::failCreate = true;
  auto* page = new CViewReport;
  page->SetAutoDelete(true);
  ASSERT_TRUE(page->CreateView(&parent, CRect(0, 0, 400, 300), 1));
  EXPECT_FALSE(page->IsReportPage());
  EXPECT_EQ(nullptr, page->GetTableGrid());
  EXPECT_EQ(CString(" "), page->GetPageTitle());
  EXPECT_EQ(0, page->SendToTableGrid(WM_KEYDOWN, VK_F3, 0));
  page->DestroyWindow();
  // the name of a request: the trimmed part after the first "-"
  EXPECT_EQ(CString("黄金"), RequestNameFromTitle("技术分析- 黄金 "));
  EXPECT_EQ(CString("报价"), RequestNameFromTitle("  报价 "));
  EXPECT_EQ(CString(""), RequestNameFromTitle("报价-"));
  EXPECT_EQ(CString("b-c"), RequestNameFromTitle("a-b-c"));
}

namespace report_view_tests {
// The instruments the caption names, by code.
struct TitleStocks : ViewTitleHost {
  std::vector<StockUserInfo*> known;
  StockUserInfo* FindStock(const CodeInfo* code) override {
    for (StockUserInfo* one : known)
      if (code && one->GetCode() == code->GetCode()) return one;
    return nullptr;
  }
};
}  // namespace report_view_tests

// The detail page's caption window (template 30844, one text, no tips) lies
// across its top above the table and names the shown instrument and the
// table's title; a typed instrument renames it; it goes with the page.
TEST_F(ReportViewTest, TheDetailPagesCaptionNamesItsInstrumentAboveTheTable) {
  MakeEveryTableKind();
  StockUserInfo gold, silver;
  SetFixedText(gold.codeInfo.code, sizeof gold.codeInfo.code, "AUTD");
  SetFixedText(gold.name, sizeof gold.name, "黄金延期");
  SetFixedText(silver.codeInfo.code, sizeof silver.codeInfo.code, "AGTD");
  SetFixedText(silver.name, sizeof silver.name, "白银延期");
  report_view_tests::TitleStocks stocks;
  stocks.known = {&gold, &silver};
  SetViewTitleHost(&stocks);
  pagetest::PageFrame frame;
  auto* page = new CViewDetail;
  page->SetAutoDelete(true);
  ASSERT_TRUE(page->CreateView(&frame, CRect(0, 0, 400, 300), 1));
  frame.state.currentPage = page;
  page->OnInitialUpdate();
  CSuperTitle* caption = page->Caption();
  ASSERT_TRUE(caption && caption->IsValid());
  EXPECT_EQ(caption, page->GetSideBar());
  EXPECT_NE(nullptr, caption->GetDlgItem(10206));
  EXPECT_EQ(CString(), caption->Title()) << "no request: no title";

  DisplayRequest ticks;
  ticks.kind = 104;
  ticks.code = gold.codeInfo;
  ASSERT_EQ(1, page->ShowRequest(&ticks, true, true, 0, false));
  FakeTable* table = tables.back();
  EXPECT_EQ(CString("黄金延期[AUTD]-现货"), caption->Title());
  // the table below the caption, over the rest of the page
  CRect bar, area, client;
  caption->GetWindowRect(&bar);
  table->GetWindowRect(&area);
  page->ScreenToClient(&bar);
  page->ScreenToClient(&area);
  page->GetClientRect(&client);
  EXPECT_EQ(0, bar.top);
  EXPECT_GT(bar.Height(), 0);
  EXPECT_EQ(bar.bottom, area.top);
  EXPECT_EQ(client.bottom, area.bottom);
  // a new size keeps the table under the caption
  page->MoveWindow(0, 0, 500, 360);
  table->GetWindowRect(&area);
  page->ScreenToClient(&area);
  EXPECT_EQ(bar.bottom, area.top);
  EXPECT_EQ(360, area.bottom);

  // the instrument changes: the caption follows
  table->current = ticks;
  table->hasCurrent = true;
  CViewDetail::SetWizardLookup([] { return CString("AGTD"); }, [&](const CString&) { return &silver; });
  page->SendMessage(WM_KEYDOWN, VK_RETURN, 4096);
  table->current = table->loaded.back();
  page->ChangeStock(&silver, 0, nullptr);
  EXPECT_EQ(CString("白银延期[AGTD]-现货"), caption->Title());
  CViewDetail::SetWizardLookup(nullptr, nullptr);

  const HWND window = caption->GetSafeHwnd();
  page->DestroyWindow();
  EXPECT_FALSE(::IsWindow(window)) << "the caption goes with the page";
  SetViewTitleHost(nullptr);
}

// The detail page: a typed full code replaces its window's instrument and
// keeps the window's display kind; "03" to "05" are F3 to F5 of the active
// page's grid, other short texts are left to the page view; a wizard choice
// of another market is handed back.
TEST_F(ReportViewTest, TheDetailPageTakesATypedCodeAndTheShortcutsOfItsGrid) {
  MakeEveryTableKind();
  pagetest::PageFrame frame;
  auto* page = new CViewDetail;
  page->SetAutoDelete(true);
  ASSERT_TRUE(page->CreateView(&frame, CRect(0, 0, 400, 300), 1));
  frame.state.currentPage = page;
  StockUserInfo gold, silver, share;
  SetFixedText(gold.codeInfo.code, sizeof gold.codeInfo.code, "AUTD");
  gold.codeInfo.type = static_cast<short>(0x6101);
  SetFixedText(silver.codeInfo.code, sizeof silver.codeInfo.code, "AGTD");
  silver.codeInfo.type = static_cast<short>(0x6101);
  SetFixedText(share.codeInfo.code, sizeof share.codeInfo.code, "600000");
  share.codeInfo.type = 0x1101;
  DisplayRequest ticks;
  ticks.kind = 104;
  ticks.code = gold.codeInfo;
  ASSERT_EQ(1, page->ShowRequest(&ticks, true, true, 0, false));
  ASSERT_FALSE(tables.empty());
  FakeTable* table = tables.back();
  EXPECT_EQ("CTableBaseWndDetail", table->madeAs);
  table->current = ticks;
  table->hasCurrent = true;
  CString typed;
  CViewDetail::SetWizardLookup([&] { return typed; },
                               [&](const CString& text) { return text == "AGTD" ? &silver : nullptr; });
  const size_t loads = table->loaded.size();
  typed = "AGTD";
  page->SendMessage(WM_KEYDOWN, VK_RETURN, 4096);
  ASSERT_EQ(loads + 1, table->loaded.size());
  EXPECT_EQ(CString("AGTD"), table->loaded.back().code.GetCode());
  EXPECT_EQ(104, table->loaded.back().kind);
  EXPECT_GE(table->relayouts, 1);
  // an unknown code changes nothing
  typed = "XXXX";
  page->SendMessage(WM_KEYDOWN, VK_RETURN, 4096);
  EXPECT_EQ(loads + 1, table->loaded.size());
  const struct {
    const char* text;
    UINT key;  // 0: the grid gets nothing
  } shortcuts[] = {{"03", VK_F3}, {"05", VK_F5}, {"07", 0}, {"1", 0}};
  for (const auto& c : shortcuts) {
    table->grid.keys.clear();
    typed = c.text;
    page->SendMessage(WM_KEYDOWN, VK_RETURN, 4096);
    if (c.key) {
      ASSERT_EQ(1u, table->grid.keys.size()) << c.text;
      EXPECT_EQ(c.key, table->grid.keys[0].first);
      EXPECT_EQ(4096, table->grid.keys[0].second);
    } else {
      EXPECT_TRUE(table->grid.keys.empty()) << c.text;
    }
  }
  EXPECT_EQ(4096, page->OnForwardedKey(4096, &share));
  EXPECT_EQ(0, page->OnForwardedKey(4097, &silver));
  EXPECT_EQ(0, page->OnForwardedKey(4096, nullptr));
  typed = "AUTD";
  EXPECT_EQ(1, page->OnForwardedKey(4096, &gold));
  CViewDetail::SetWizardLookup(nullptr, nullptr);
  page->DestroyWindow();
}

// The detail page's instrument change told to refresh (the low word of its
// flags) has the table ask all its rows again, besides loading the
// instrument; the page's re-layout shows a disabled or hidden table again,
// hands it the page, lays it over the page and asks all its rows; a page
// with an active pane keeps the view's own re-layout.
TEST_F(ReportViewTest, TheDetailPagesRefreshingChangeAndThePagesRelayoutAskAllTheTablesRows) {
  MakeEveryTableKind();
  pagetest::PageFrame frame;
  auto* page = new CViewDetail;
  page->SetAutoDelete(true);
  ASSERT_TRUE(page->CreateView(&frame, CRect(0, 0, 400, 300), 1));
  frame.state.currentPage = page;
  page->OnInitialUpdate();
  ASSERT_TRUE(page->Caption() && page->Caption()->IsValid());
  StockUserInfo gold, silver;
  SetFixedText(gold.codeInfo.code, sizeof gold.codeInfo.code, "AUTD");
  SetFixedText(silver.codeInfo.code, sizeof silver.codeInfo.code, "AGTD");
  DisplayRequest ticks;
  ticks.kind = 97;
  ticks.code = gold.codeInfo;
  ASSERT_EQ(1, page->ShowRequest(&ticks, true, true, 0, false));
  FakeTable* table = tables.back();
  const struct {
    uint32_t flags;
    int refreshes;
  } changes[] = {{0, 0}, {1, 1}, {0x10000, 0}, {0x10002, 1}};
  for (const auto& c : changes) {
    table->refreshes = 0;
    const size_t loads = table->loaded.size();
    EXPECT_EQ(1, page->ChangeStock(c.flags & 1 ? &silver : &gold, c.flags, nullptr)) << c.flags;
    ASSERT_EQ(loads + 1, table->loaded.size()) << c.flags;
    EXPECT_TRUE(table->refreshed.back()) << "the instrument's rows are asked as it loads";
    EXPECT_EQ(c.refreshes, table->refreshes) << "flags 0x" << std::hex << c.flags;
  }

  table->EnableWindow(FALSE);
  table->ShowWindow(SW_HIDE);
  table->MoveWindow(0, 0, 10, 10);
  table->host = nullptr;
  table->refreshes = 0;
  page->Relayout(0, 0, 0, 0, -1);
  EXPECT_TRUE(table->IsWindowEnabled());
  EXPECT_TRUE(table->GetStyle() & WS_VISIBLE);
  EXPECT_EQ(page, table->host);
  EXPECT_EQ(1, table->refreshes);
  // over the page below its caption
  CRect area, client, bar;
  table->GetWindowRect(&area);
  page->ScreenToClient(&area);
  page->GetClientRect(&client);
  page->Caption()->GetWindowRect(&bar);
  page->ScreenToClient(&bar);
  EXPECT_EQ(CRect(0, bar.bottom, client.right, client.bottom), area);

  CQVBase pane;
  page->activePane = &pane;
  const int relayouts = page->relayouts;
  page->Relayout(0, 0, 0, 0, -1);
  EXPECT_EQ(relayouts + 1, page->relayouts);
  EXPECT_EQ(1, table->refreshes);
  page->activePane = nullptr;
  page->DestroyWindow();
}

}  // namespace
