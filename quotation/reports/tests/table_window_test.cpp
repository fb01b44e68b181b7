// The report window on a host window of the test: the layout of the grid,
// the scroll bars and the splitter, opening tables by kind and title, the
// prompt of a window without a grid, the composite market types and the
// page record of the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <cstring>
#include <string>
#include <vector>

#include "platform/idtable.h"
#include "platform/user_test.h"
#include "platform/paths.h"
#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/ChartView.h"
#include "quotation/foundation/config/TextConstants.h"
#include "quotation/datalink/SiteConfig.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/grid/ColProperty.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/grid/tests/support.h"
#include "quotation/reports/GridTableReport.h"
#include "quotation/reports/ReportServices.h"
#include "quotation/reports/ReportMenus.h"
#include "quotation/reports/TableBaseWnd.h"

namespace {

// A page that may hide the scroll bars.
class TestPage : public HostWindow, public ReportPageHost {
 public:
  DWORD GetReportPageState() override { return state; }
  DWORD state = 0;
};

// A window whose tab strip takes 20 pixels, as the list window's does.
class TabbedWindow : public CTableBaseWnd {
 public:
  TabbedWindow() { m_bShowTab = 1; }

 protected:
  int GetTabHeight() override { return 20; }
};

DisplayRequest Record(int32_t kind, uint32_t flags, uint16_t type, const char* name = "") {
  DisplayRequest record;
  record.kind = kind;
  record.flags = flags;
  record.code.type = static_cast<short>(type);
  std::strncpy(record.name, name, sizeof record.name);
  return record;
}

CRect WindowRectIn(CWnd* child, CWnd* parent) {
  CRect rect;
  child->GetWindowRect(&rect);
  parent->ScreenToClient(&rect);
  return rect;
}

class TableWindow : public ::testing::Test {
 protected:
  TableWindow() {
    // the market's kind has a name: the table's title
    if (CQVBourseInfo* gold = GetBourseInfoOfType(static_cast<short>(0x8100))) std::strcpy(gold->kinds[0].name, "现货");
  }
  void Open(CTableBaseWnd* window, CRect rect = CRect(0, 0, 500, 300)) {
    ASSERT_TRUE(window->Create(&page, rect, 101));
    DisplayRequest record = Record(130, 0x8100, 0x8100);
    ASSERT_EQ(1, window->OpenTable(&record, 0, 0));
    ASSERT_NE(nullptr, window->GetGridTable());
  }
  CQVBaseMainFrame mainFrame;  // names the kinds
  TestLook look;
  TempProgramFolder folder;
  TestMarket market{0x8100, {"AU9999", "AU9995", "AG9999"}};
  TestPage page;
};

// The market quote table is paged: the vertical bar shows beside it only
// while its rows take more than one page.
TEST_F(TableWindow, WithoutATabStripTheGridTakesTheWholeHeightBesideTheVerticalBar) {
  CTableBaseWnd window;
  Open(&window);
  CQVGridTable* grid = window.GetGridTable();
  ASSERT_EQ(1, grid->GetPageCount()) << "three rows";
  EXPECT_FALSE(window.VertBar().IsWindowVisible());
  EXPECT_EQ(CRect(0, 0, 500, 300), WindowRectIn(grid, &window)) << "one page: the bar's room too";
  window.MoveWindow(0, 0, 500, 80);
  ASSERT_GT(grid->GetPageCount(), 1) << "a row or two a page";
  EXPECT_TRUE(window.VertBar().IsWindowVisible());
  EXPECT_EQ(CRect(0, 0, 487, 80), WindowRectIn(grid, &window));
  EXPECT_EQ(CRect(487, 0, 503, 80), WindowRectIn(&window.VertBar(), &window));
  EXPECT_EQ(0, WindowRectIn(&window.HorzBar(), &window).Height()) << "the strip's height is the bar's";
  // the grid scrolls on the window's bars
  EXPECT_EQ(&window.VertBar(), window.GetGridScrollBar(1));
  EXPECT_EQ(&window.HorzBar(), window.GetGridScrollBar(0));
  EXPECT_EQ(nullptr, window.GetGridScrollBar(2));
  EXPECT_EQ(&window.VertBar(), grid->GetHostVertScrollBar());

  // a page that hides the bars gives them no room
  page.state = kPageHidesScrollBars;
  window.Relayout();
  EXPECT_EQ(CRect(0, 0, 500, 80), WindowRectIn(grid, &window));
  EXPECT_EQ(0, WindowRectIn(&window.VertBar(), &window).Width());
}

TEST_F(TableWindow, TheSplitterDragStopsShortOfBothEdgesAndPaintingKeepsItsBand) {
  TabbedWindow window;
  Open(&window);
  EXPECT_EQ(CRect(375, 279, 380, 300), window.GetSplitRect());
  EXPECT_EQ(CRect(0, 0, 500, 280), WindowRectIn(window.GetGridTable(), &window)) << "one page, no vertical bar";
  for (int i = 0; i < 3; ++i) {
    window.Invalidate();
    window.UpdateWindow();
  }
  EXPECT_EQ(CRect(375, 279, 380, 300), window.GetSplitRect());

  window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(377, 290));
  window.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(-2000), 290));
  EXPECT_EQ(450, window.GetHScrollWidth()) << "client width - 50";
  EXPECT_EQ(CRect(45, 278, 50, 300), window.GetSplitRect());
  window.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(3000, 290));
  EXPECT_EQ(40, window.GetHScrollWidth()) << "twice the strip's height";
  window.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3000, 290));
  window.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(100, 290));
  EXPECT_EQ(40, window.GetHScrollWidth()) << "the drag ended";
}

TEST_F(TableWindow, OnlyQuoteTableKindsGetAGridAndTheFirstGridIsReused) {
  CTableBaseWnd window;
  ASSERT_TRUE(window.Create(&page, CRect(0, 0, 500, 300), 101));
  EXPECT_EQ(0, window.OpenTable(nullptr, 0, 0));
  DisplayRequest detail = Record(97, 0x8100, 0x8100);
  EXPECT_EQ(0, window.OpenTable(&detail, 0, 0)) << "a detail kind";
  EXPECT_EQ(nullptr, window.GetGridTable());
  EXPECT_EQ(nullptr, window.GetCurStock());
  EXPECT_EQ(0, window.RequestRealTimeData(-1, -1, nullptr));
  // the window without a grid asks to be clicked
  window.Invalidate();
  window.UpdateWindow();
  EXPECT_GT(CountColor(window.GetSafeHwnd(), CRect(0, 10, 500, 40), RGB(255, 0, 0), kTextTolerance), 20);
  EXPECT_EQ(0, CountColor(window.GetSafeHwnd(), CRect(0, 60, 500, 300), RGB(255, 0, 0), kTextTolerance));

  DisplayRequest quotes = Record(130, 0x8100, 0x8100);
  ASSERT_EQ(1, window.OpenTable(&quotes, 0, 0));
  auto* grid = dynamic_cast<CGridTableReport*>(window.GetGridTable());
  ASSERT_NE(nullptr, grid);
  EXPECT_EQ(1, grid->IsReportTable());
  EXPECT_EQ(3 + grid->GetFixedRowCount(), grid->GetRowStockCount()) << "the market's instruments";
  EXPECT_EQ(130, int{window.GetCurStock()->kind});
  EXPECT_EQ(CString("现货"), window.GetTitle());
  EXPECT_STREQ("现货", window.GetCurStock()->name) << "the title becomes the record's name";
  EXPECT_EQ(CString("缺省"), window.TabItems().empty() ? CString("缺省") : window.TabItems()[0]->styleName);

  // a block of the same kind: the grid stays, its record and title change
  DisplayRequest block = Record(130, 0x8200, 0x1400, "我的板块");
  ASSERT_EQ(1, window.OpenTable(&block, 0, 0));
  EXPECT_EQ(grid, window.GetGridTable());
  EXPECT_EQ(uint32_t(0x8200), uint32_t{window.GetCurStock()->flags});
  EXPECT_EQ(CString("我的板块"), window.GetTitle());
  EXPECT_EQ(CString("我的板块"), grid->GetBlockName());
  EXPECT_EQ(grid->GetFixedRowCount(), grid->GetRowStockCount()) << "a block without a file lists nothing";
}

// The market quote table, showing its menus in a list instead of on screen.
class MenuTable : public CGridTableReport {
 public:
  void TrackTableMenu(CMenu* popup, CPoint, CWnd*) override {
    CString text;
    if (popup && popup->GetMenuItemCount() > 0) popup->GetMenuString(0, text, MF_BYPOSITION);
    shown.push_back(std::string(text.GetString()));
  }
  std::vector<std::string> shown;
};

TEST_F(TableWindow, TheMarketQuoteTableIsAReportTableWithTheFieldSetMenu) {
  auto* table = new MenuTable;
  ASSERT_NE(0u, table->Create(CRect(0, 0, 400, 300), &page, 0));
  DisplayRequest record = Record(130, 0x8100, 0x8100);
  EXPECT_EQ(1, table->OpenReport(&record, 0));
  table->OnHeaderContextMenu(10, 5, "现价");
  ASSERT_EQ(1u, table->shown.size());
  EXPECT_EQ("设置显示字段", table->shown[0]);
  // a category without instruments: nothing to refresh
  DisplayRequest empty = Record(130, 0x8100, 0x4100);
  EXPECT_EQ(3, table->OpenReport(&empty, 0));
  EXPECT_EQ(0, table->OpenReport(nullptr, 0));
}

namespace table_window_tests {
// The column ids of a grid table, in order.
std::vector<int> ColumnIds(CQVGridTable* grid) {
  std::vector<int> ids;
  for (int i = 0; i < grid->GetColumnItemCount(); ++i)
    if (ColumnItem* item = grid->GetColumnDef(i)) ids.push_back(item->columnId);
  return ids;
}
bool Has(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
}  // namespace table_window_tests

// The market quote table shows the column set of its tab: the set stored
// for the tab or the market's own, a set of the column-group file by its
// name, the built-in sets by theirs; a switch of the set keeps the rows'
// names and codes.
TEST_F(TableWindow, TheMarketQuoteTableShowsTheColumnSetOfItsTab) {
  using table_window_tests::ColumnIds;
  using table_window_tests::Has;
  CWinApp application;  // the program's profile, for this test only
  const CString profile = folder.path + "program.ini";
  application.m_pszProfileName = profile.GetString();
  {
    std::ofstream sets(platform::NativePath(GetSettingFilePath("TableColGroup.cfg")), std::ios::binary);
    sets << "[三列]\r\n1=10047\r\n2=10049\r\n3=10057\r\n";
  }
  CTableBaseWnd window;
  Open(&window);
  auto* grid = dynamic_cast<CGridTableReport*>(window.GetGridTable());
  ASSERT_NE(nullptr, grid);
  // the gold spot contracts of the forex types: the market's set
  std::vector<int> ids = ColumnIds(grid);
  EXPECT_EQ(CString("外汇"), grid->GetColumnSetName());
  EXPECT_TRUE(Has(ids, 10055) && Has(ids, 10056) && Has(ids, 10070)) << "买入, 卖出, 振幅";
  EXPECT_FALSE(Has(ids, 10171));
  EXPECT_EQ(CString("缺省"), application.GetProfileString("报表TAB对应的抬头", "现货", "-"));
  // the first row's instrument, as its name cell holds it
  const int row = grid->GetFixedRowCount();
  auto named = [grid, row] {
    CGridCell* cell = grid->GetCell(row, grid->FindColumnIndex(ColumnId::Name));
    return cell ? cell->data : 0;
  };
  const DWORD_PTR name = named();
  ASSERT_NE(0u, name);
  EXPECT_EQ(reinterpret_cast<DWORD_PTR>(grid->GetRowStock(row)), name);

  // the built-in sets, by the name the grid sets up its columns with
  const struct {
    const char* set;
    std::vector<int> present, absent;
  } cases[] = {
      {"黄金", {10171, 10172, 10173, 10180, 10103, 10113}, {10051}},
      {"期货", {10171, 10175}, {10067}},
      {"外汇", {10055, 10056}, {10171, 10051}},
      {"没有", {10051, 10052, 10067, 10122, 10060}, {10171}},
  };
  for (const auto& c : cases) {
    GridTableInit setup;
    setup.rows = grid->GetRowCount();
    setup.fixedRows = grid->GetFixedRowCount();
    setup.layout = c.set;
    grid->InitTable(setup);
    ids = ColumnIds(grid);
    for (int id : c.present) EXPECT_TRUE(Has(ids, id)) << c.set << " " << id;
    for (int id : c.absent) EXPECT_FALSE(Has(ids, id)) << c.set << " " << id;
    EXPECT_TRUE(Has(ids, ColumnId::Name) && Has(ids, ColumnId::Code)) << c.set;
    EXPECT_EQ(CString("缺省"), application.GetProfileString("报表TAB对应的抬头", "现货", "-")) << c.set;
  }
  // the switch to the table's own set keeps the rows' instruments
  ASSERT_EQ(1, grid->ApplyFieldSet("缺省"));
  EXPECT_TRUE(Has(ColumnIds(grid), 10051)) << "the stock set";
  EXPECT_EQ(name, named());
  // a set of the file: its columns in its order, kept for the tab
  ASSERT_EQ(1, grid->ApplyFieldSet("三列"));
  EXPECT_EQ((std::vector<int>{ColumnId::Name, ColumnId::Price, 10057}), ColumnIds(grid));
  EXPECT_EQ(CString("三列"), application.GetProfileString("报表TAB对应的抬头", "现货", "-"));
  EXPECT_EQ(name, named());
  // a sorted column stays in a set that lacks it
  ASSERT_EQ(1, grid->ApplyFieldSet("三列"));
  grid->SetSortColumn(grid->FindColumnIndex(10057), TRUE);
  grid->ResetColumnMap("外汇");
  ASSERT_GE(grid->GetSortColumn(), 0);
  EXPECT_EQ(10057, grid->GetColumnDef(grid->GetSortColumn())->columnId);
  application.m_pszProfileName = nullptr;
}

// The same window opening the report of another market (the market kinds'
// menu does so) shows that market's set, not the one it showed before; a
// column the old set was sorted by does not come along.
TEST_F(TableWindow, AReportOfAnotherMarketShowsThatMarketsColumnSet) {
  using table_window_tests::ColumnIds;
  using table_window_tests::Has;
  CWinApp application;
  const CString profile = folder.path + "program.ini";
  application.m_pszProfileName = profile.GetString();
  TestMarket shares{0x1101, {"600000", "600001"}};
  TestMarket gold{0x6101, {"AUTD00", "AGTD00"}};
  CTableBaseWnd window;
  Open(&window);
  const struct {
    uint16_t type;
    const char* set;
    std::vector<int> present, absent;
  } cases[] = {
      {0x6101, "黄金", {10172, 10173, 10103}, {10051, 10122}},
      {0x1101, "股票", {10051, 10122, 10060}, {10172, 10173, 10180, 10103}},
      {0x8100, "外汇", {10055, 10056}, {10051, 10172}},
      {0x6101, "黄金", {10172, 10173, 10103}, {10051, 10122}},
  };
  for (const auto& c : cases) {
    auto* grid = dynamic_cast<CGridTableReport*>(window.GetGridTable());
    ASSERT_NE(nullptr, grid);
    // sorted by the last column of the set shown before
    grid->SetSortColumn(grid->GetColumnCount() - 1, TRUE);
    DisplayRequest record = Record(130, 0x100, c.type);
    ASSERT_EQ(1, window.OpenTable(&record, 0, 0)) << c.set;
    grid = dynamic_cast<CGridTableReport*>(window.GetGridTable());
    ASSERT_NE(nullptr, grid);
    EXPECT_EQ(CString(c.set), grid->GetColumnSetName());
    const std::vector<int> ids = ColumnIds(grid);
    for (int id : c.present) EXPECT_TRUE(Has(ids, id)) << c.set << " " << id;
    for (int id : c.absent) EXPECT_FALSE(Has(ids, id)) << c.set << " " << id;
    EXPECT_TRUE(Has(ids, ColumnId::Name) && Has(ids, ColumnId::Code)) << c.set;
  }
  application.m_pszProfileName = nullptr;
}

// A built-in set the user edited in the column-group file (the field
// dialog writes it there under the set's name) shows under that name, in
// its order, kept for the tab, also in a table made afresh; a section
// without a column the grid knows leaves the built-in set.
TEST_F(TableWindow, AnEditedBuiltInSetOfTheGroupFileShowsAndStays) {
  using table_window_tests::ColumnIds;
  using table_window_tests::Has;
  CWinApp application;
  const CString profile = folder.path + "program.ini";
  application.m_pszProfileName = profile.GetString();
  {
    std::ofstream sets(platform::NativePath(GetSettingFilePath("TableColGroup.cfg")), std::ios::binary);
    sets << "[黄金]\r\n0=10058\r\n1=10047\r\n2=10049\r\n3=10171\r\n"
         << "[外汇]\r\n0=10047\r\n1=10049\r\n2=10057\r\n"
         << "[期货]\r\n0=9\r\n1=abc\r\n";
  }
  const std::vector<int> gold = {ColumnId::Code, ColumnId::Name, ColumnId::Price, 10171};
  const std::vector<int> forex = {ColumnId::Name, ColumnId::Price, 10057};
  {
    CTableBaseWnd window;
    Open(&window);
    auto* grid = dynamic_cast<CGridTableReport*>(window.GetGridTable());
    ASSERT_NE(nullptr, grid);
    EXPECT_EQ(forex, ColumnIds(grid)) << "the market's set, as edited";
    ASSERT_EQ(1, grid->ApplyFieldSet("黄金"));
    EXPECT_EQ(gold, ColumnIds(grid));
    EXPECT_EQ(CString("黄金"), application.GetProfileString("报表TAB对应的抬头", "现货", "-"));
    // nothing the grid knows: the built-in futures set, the tab back on its market's
    ASSERT_EQ(1, grid->ApplyFieldSet("期货"));
    const std::vector<int> futures = ColumnIds(grid);
    EXPECT_TRUE(Has(futures, 10175) && Has(futures, 10113) && Has(futures, ColumnId::Code)) << futures.size();
    EXPECT_EQ(CString("缺省"), application.GetProfileString("报表TAB对应的抬头", "现货", "-"));
    ASSERT_EQ(1, grid->ApplyFieldSet("黄金"));
  }
  // the next start: the tab's stored set, from the file
  CTableBaseWnd window;
  Open(&window);
  EXPECT_EQ(gold, ColumnIds(window.GetGridTable()));
  application.m_pszProfileName = nullptr;
}

// A real-time answer of the window's table, each value byte 0x05, handed
// over as the quote session's notification.
TEST_F(TableWindow, CompleteAnswersOfTheSessionReachTheGrid) {
  CTableBaseWnd window;
  Open(&window);
  CQVGridTable* grid = window.GetGridTable();
  const int price = grid->FindColumnIndex(ColumnId::Price);
  const int row = grid->GetFixedRowCount();
  const CString before = grid->GetItemText(row, price);
  const BYTE serial = GetQuoteRequests().AdvanceRequestSerial(0);
  std::string answer("\x01\x02", 2);
  answer += static_cast<char>(serial);
  answer += '\0';
  const uint32_t requester = platform::IdOf(grid);
  answer.append(reinterpret_cast<const char*>(&requester), 4);
  answer += std::string(8, '\0');
  const uint32_t count = 1;
  answer.append(reinterpret_cast<const char*>(&count), 4);
  CodeInfo gold{};
  gold.type = static_cast<short>(0x8100);
  std::memcpy(gold.code, "AU9999", 6);
  answer.append(reinterpret_cast<const char*>(&gold), 8);
  answer += std::string(GetRealTimeDataSize(&gold, 32) - 8, '\x05');
  quotepackets::CommNotifyData note{};
  note.kind = quotepackets::NotifyReceive;
  note.status = 0;  // still arriving
  note.data = platform::IdOf(&answer[0]);
  note.total = note.done = static_cast<int32_t>(answer.size());
  EXPECT_EQ(0, window.OnAnswerData(&note));
  EXPECT_EQ(before, grid->GetItemText(row, price));
  note.status = quotepackets::StatusComplete;
  EXPECT_EQ(1, window.OnAnswerData(&note));
  EXPECT_NE(before, grid->GetItemText(row, price)) << "the row was filled";
  platform::ReleaseId(&answer[0]);
  EXPECT_EQ(0, window.OnAnswerData(nullptr));
}

TEST_F(TableWindow, RequestsComeFromTheGridAndOnlyPageViewsArePages) {
  CTableBaseWnd window;
  ASSERT_TRUE(window.Create(&page, CRect(0, 0, 500, 300), 101));
  int length = -1;
  EXPECT_TRUE(window.MakeRequest(3, &length).empty());
  EXPECT_EQ(0, length) << "no grid";
  DisplayRequest record = Record(130, 0x8100, 0x8100);
  ASSERT_EQ(1, window.OpenTable(&record, 0, 0));
  const RequestPacket packet = window.MakeRequest(3, &length);
  ASSERT_GE(packet.size(), 20u);
  EXPECT_EQ(static_cast<int>(packet.size()), length);
  EXPECT_EQ(0x01, packet[0]);
  EXPECT_EQ(0x02, packet[1]) << "the real-time request of the rows";
  EXPECT_EQ(nullptr, window.GetParentPage()) << "the test's window is no page view";
  EXPECT_EQ(0, window.DeleteSelectedFromBlock()) << "no current tab";
}

TEST_F(TableWindow, KeysOfTheWindowGoToItsGrid) {
  CTableBaseWnd window;
  Open(&window);
  CQVGridTable* grid = window.GetGridTable();
  grid->SetFocusCell(1, 1);
  window.SendMessage(WM_KEYDOWN, VK_DOWN, 1);
  EXPECT_EQ(2, grid->GetFocusCell().row);
}

// The page's export of a market table: the text kinds write the rows the
// table shows, headings first, every cell but the first column's followed
// by a tab and every line by CR LF; kind 2 a picture of the table. Nothing
// is written without a grid.
TEST_F(TableWindow, TheExportWritesTheTablesRowsAsTabSeparatedTextOrItsPicture) {
  CTableBaseWnd empty;
  ASSERT_TRUE(empty.Create(&page, CRect(0, 0, 500, 300), 101));
  const CString none = folder.path + "none.txt";
  EXPECT_EQ(0, empty.ExportTable(none, 0, &page));
  EXPECT_FALSE(std::filesystem::exists(platform::NativePath(none)));

  CTableBaseWnd window;
  Open(&window);
  CQVGridTable* grid = window.GetGridTable();
  grid->SetItemText(2, grid->FindColumnIndex(ColumnId::Price), "+598.50");
  for (int kind : {0, 1}) {
    const CString file = folder.path + (kind ? "rows.xls" : "rows.txt");
    ASSERT_EQ(1, window.ExportTable(file, kind, &page));
    std::ifstream in(platform::NativePath(file), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> lines;
    for (size_t from = 0, end; (end = text.find("\r\n", from)) != std::string::npos; from = end + 2)
      lines.push_back(text.substr(from, end - from));
    ASSERT_EQ(4u, lines.size()) << "the headings and three contracts: " << text;
    EXPECT_EQ(text.size(), text.rfind("\r\n") + 2) << "nothing after the last line";
    const int columns = grid->GetColumnCount();
    for (const std::string& line : lines) {
      EXPECT_EQ(static_cast<size_t>(columns - 1), std::count(line.begin(), line.end(), '\t')) << line;
      EXPECT_EQ('\t', line.back()) << line;
    }
    EXPECT_EQ(0u, lines[0].find("代码\t名称\t")) << "the first column is left out: " << lines[0];
    EXPECT_NE(std::string::npos, lines[2].find("AU9995\t")) << lines[2];
    EXPECT_NE(std::string::npos, lines[2].find("\t+598.50\t")) << "the cells as they show: " << lines[2];
  }
  const CString picture = folder.path + "rows.bmp";
  ASSERT_EQ(1, window.ExportTable(picture, 2, &page));
  std::ifstream bitmap(platform::NativePath(picture), std::ios::binary);
  char magic[2] = {};
  bitmap.read(magic, 2);
  EXPECT_EQ("BM", std::string(magic, 2));
}

TEST(ReportClasses, PagesMakeTheWindowAndItsTableByClassName) {
  for (const char* name : {"CTableBaseWnd", "CGridTableReport"}) {
    CRuntimeClass* made = CRuntimeClass::FromName(name);
    ASSERT_NE(nullptr, made) << name;
    CObject* object = made->CreateObject();
    EXPECT_NE(nullptr, object) << name;
    delete object;
  }
  EXPECT_TRUE(CRuntimeClass::FromName("CGridTableReport")->IsDerivedFrom(RUNTIME_CLASS(CQVGridTable)));
}

// The share and bond categories of Shanghai and Shenzhen have the
// exchange's title; any other category keeps the title it was given.
TEST(MarketQuoteTable, TheExchangesCategoriesHaveTheirOwnTitles) {
  struct Case {
    uint16_t type;
    const char* title;
  } cases[] = {{0x1101, "上海Ａ股报价表"}, {0x1102, "上海Ｂ股报价表"}, {0x1103, "上海国债报价表"},
               {0x1201, "深圳Ａ股报价表"}, {0x1202, "深圳Ｂ股报价表"}, {0x1203, "深圳国债报价表"},
               {0x1100, "现货"},           {0x1104, "现货"},           {0x8100, "现货"}};
  CGridTableReport table;
  EXPECT_EQ(CString("[报价分析报表]"), table.GetHelpID());
  for (const Case& c : cases) {
    table.SetStock(Record(130, 0x8100, c.type));
    table.SetTitle("现货");
    EXPECT_EQ(CString(c.title), table.GetTitle()) << std::hex << c.type;
  }
}

TEST_F(TableWindow, TitlesFollowTheListKind) {
  CTableBaseWnd window;
  struct Case {
    uint32_t flags;
    const char* title;
  } cases[] = {{0x8200, "板块甲"},   {0x8300, "板块甲"},   {0x8700, "条件选股"}, {0x8A00, "股本权息"},
               {0x8B00, "财务数据"}, {0x8C00, "财务指标"}, {0x8D00, "基金周报"}, {0x8E00, ""}};
  for (const Case& c : cases) {
    CString category;
    const DisplayRequest record = Record(130, c.flags, 0x8100, "板块甲");
    EXPECT_EQ(CString(c.title), window.MakeTableTitle(record, &category)) << std::hex << c.flags;
    if ((c.flags & 0xF00) == 0x200 || (c.flags & 0xF00) == 0x300) {
      EXPECT_EQ(CString("板块甲"), category);
    }
  }
  // an empty title opens nothing
  DisplayRequest nothing = Record(130, 0x8E00, 0x8100);
  int index = 0;
  EXPECT_EQ(nullptr, window.GetTabItemData("", nothing, &index));
  EXPECT_EQ(-1, index);
}

TEST(CompositeRecords, TwelveMarketTypesFromTheTwoCompositeCodeTypes) {
  struct Case {
    uint16_t type;
    int16_t first, last;
  } cases[] = {{0x5009, 0x5009, 0x50B9}, {0x5210, 0x5210, 0x52C0}, {0x8100, 0, 0}};
  for (const Case& c : cases) {
    DisplayRequest record = Record(130, 0x8100, c.type);
    record.values[5] = 77;
    CTableBaseWnd::FillMarketTypes(&record);
    EXPECT_EQ(c.first, record.values[0]) << std::hex << c.type;
    EXPECT_EQ(c.last, record.values[11]) << std::hex << c.type;
    CTableBaseWnd::ResetMarketTypes(&record);
    EXPECT_EQ(c.first, record.values[0]) << "the composite types stay";
  }
}

TEST_F(TableWindow, ThePageRecordOfAWindowWithoutTabsHoldsNoTabs) {
  CTableBaseWnd window;
  Open(&window);
  CMemFile file;
  {
    CArchive store(&file, CArchive::store);
    window.Serialize(store);
  }
  EXPECT_EQ(4u, file.GetLength()) << "a zero tab count";
  // records of tabs the window does not have are read and dropped; a file
  // cut short ends the reading quietly
  CMemFile saved;
  {
    CArchive store(&saved, CArchive::store);
    store << int32_t(2);
    store << CString("黄金");
    store << int32_t(130) << int32_t(0x8100) << int16_t(0x8100) << CString("AU9999");
    char name[32] = "黄金";
    store.Write(name, sizeof name);
    int16_t values[12] = {};
    store.Write(values, sizeof values);
    store << CString("白银");
  }
  saved.SeekToBegin();
  CArchive load(&saved, CArchive::load);
  window.Serialize(load);
  EXPECT_EQ(130, int{window.GetCurStock()->kind}) << "the open table is untouched";
}

// The requests the tables post, in order.
class RecordedRequests : public QuoteRequests {
 public:
  RecordedRequests() { InstallQuoteRequests(this); }
  ~RecordedRequests() override { InstallQuoteRequests(nullptr); }
  bool PostRequestPackets(BYTE, const std::vector<RequestPacket>& packets, int) override {
    posted.insert(posted.end(), packets.begin(), packets.end());
    return true;
  }
  std::vector<RequestPacket> posted;
};

template <class T>
std::string BytesOf(const T& value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// The market quote table of twelve gold contracts in a window whose pages
// hold a few of them: a heading the server sorts asks for the shown page in
// the column's order, the page keys ask for the next pages, the server's
// answer fills the rows in its order, and the sort stays for every request
// until another report opens.
class SortedPages : public TableWindow {
 protected:
  void SetUp() override {
    CQVBourseInfo* bourse = GetBourseInfoOfType(static_cast<short>(0x6101));
    ASSERT_NE(nullptr, bourse);
    std::strcpy(bourse->kinds[GetKindIndex(static_cast<short>(0x6101))].name, "上海黄金");
    ASSERT_TRUE(window.Create(&page, CRect(0, 0, 500, 130), 101));
    DisplayRequest record = Record(130, 0x8100, 0x6101);
    ASSERT_EQ(1, window.OpenTable(&record, 0, 0));
    grid = window.GetGridTable();
    ASSERT_NE(nullptr, grid);
    grid->SetDropTarget(&page);  // a page view lets the server's pages in
    ASSERT_GT(grid->GetPageCount(), 2);
    rows = grid->GetPageInfo(0)->lastRow - grid->GetPageInfo(0)->firstRow + 1;
    change = grid->FindColumnIndex(10057);
    ASSERT_GE(change, 0);
    requests.posted.clear();  // the opening's request of the rows
  }
  void TearDown() override { grid->SetDropTarget(nullptr); }
  // The request of the change column's page from `first`, ascending or not
  // (of `size` rows, the first page's when 0).
  std::string ChangePage(BYTE serial, WORD first, bool descending, WORD size = 0) {
    const std::string head = std::string("\x03\x02", 2) + static_cast<char>(serial) + '\0' +
                             BytesOf(platform::IdOf(grid)) + std::string(8, '\0') + std::string("\x03\0\0\0", 4);
    return head + std::string("\x01\x61", 2) + BytesOf(first) + BytesOf(static_cast<WORD>(size ? size : rows)) +
           static_cast<char>(descending ? 1 : 0) + '\0' + BytesOf(static_cast<DWORD>(10057)) +
           std::string(12, '\0');  // no codes listed, and the rest of the body's three units
  }
  std::string Last() {
    if (requests.posted.empty()) return {};
    return std::string(requests.posted.back().begin(), requests.posted.back().end());
  }
  // Waits for the table's next request: the page keys ask once their timer
  // has run.
  bool NextRequest(size_t before) {
    for (int waited = 0; waited < 200 && requests.posted.size() <= before; ++waited) platform::test::PumpFor(10);
    return requests.posted.size() > before;
  }
  // A sorted page answer of the server: the codes in its order.
  // Its items' bytes are 0x05 but for the last price (at 12 of the record)
  // when one is given.
  void Answer(const std::vector<const char*>& codes, WORD total, const std::vector<int32_t>& lasts = {}) {
    const std::string head = std::string("\x03\x02", 2) + static_cast<char>(Last()[2]) + '\0' +
                             BytesOf(platform::IdOf(grid)) + std::string(8, '\0');
    Deliver(head + BytesOf(static_cast<WORD>(codes.size())) + BytesOf(total) + Items(codes, lasts));
  }
  // A push (0x0A01) of the instruments.
  void Push(const std::vector<const char*>& codes, const std::vector<int32_t>& lasts) {
    Deliver(std::string("\x01\x0A", 2) + std::string(14, '\0') + BytesOf(static_cast<uint32_t>(codes.size())) +
            Items(codes, lasts));
  }
  std::string Items(const std::vector<const char*>& codes, const std::vector<int32_t>& lasts) {
    std::string items;
    for (size_t i = 0; i < codes.size(); ++i) {
      CodeInfo key{};
      key.type = static_cast<short>(0x6101);
      std::strncpy(key.code, codes[i], sizeof key.code);
      std::string item = BytesOf(key) + std::string(GetRealTimeDataSize(&key, 32) - 8, '\x05');
      if (i < lasts.size()) std::memcpy(&item[32 + 12], &lasts[i], 4);
      items += item;
    }
    return items;
  }
  void Deliver(const std::string& answer) {
    grid->OnCommNotify(4, reinterpret_cast<const BYTE*>(answer.data()), answer.size());
  }
  std::string Shown() {
    std::string codes;
    for (int row = grid->GetFixedRowCount(); row < grid->GetRowCount(); ++row)
      if (StockUserInfo* stock = grid->GetRowStock(row)) codes += stock->GetCode() + " ";
    return codes;
  }

  TestMarket gold{
      0x6101,
      {"AU9999", "AU9995", "AU100", "AU50", "AG9999", "PT9995", "AUTD", "AGTD", "AU01", "AU02", "AU03", "AU04"}};
  RecordedRequests requests;
  CTableBaseWnd window;
  CQVGridTable* grid = nullptr;
  int rows = 0;
  int change = -1;
};

TEST_F(SortedPages, AHeadingTheServerSortsAsksForThePageShownAndThePageKeysForTheNextPages) {
  grid->OnFixedRowClick(CCellID(0, change));
  ASSERT_EQ(1u, requests.posted.size());
  EXPECT_EQ(ChangePage(Last()[2], 0, false), Last()) << "the kind's first page, ascending";

  grid->SendMessage(WM_KEYDOWN, VK_NEXT, 0);
  ASSERT_TRUE(NextRequest(1));
  EXPECT_EQ(ChangePage(Last()[2], static_cast<WORD>(rows), false), Last()) << "the second page";
  grid->SendMessage(WM_KEYDOWN, VK_PRIOR, 0);
  ASSERT_TRUE(NextRequest(2));
  EXPECT_EQ(ChangePage(Last()[2], 0, false), Last()) << "back on the first page";

  // the window's scroll bar pages too
  window.SendMessage(WM_VSCROLL, SB_PAGEDOWN, reinterpret_cast<LPARAM>(window.VertBar().GetSafeHwnd()));
  ASSERT_EQ(4u, requests.posted.size());
  EXPECT_EQ(ChangePage(Last()[2], static_cast<WORD>(rows), false), Last()) << "the bar's page down";

  grid->OnFixedRowClick(CCellID(0, change));
  EXPECT_EQ(ChangePage(Last()[2], static_cast<WORD>(rows), true), Last()) << "the second click: descending";
}

TEST_F(SortedPages, TheServersPageFillsTheRowsInItsOrderAndTheSortStaysUntilAnotherReportOpens) {
  const std::string listed = Shown();
  grid->OnFixedRowClick(CCellID(0, change));
  EXPECT_EQ(listed, Shown()) << "the rows wait for the server";
  // a whole page of the server's ranking
  const std::vector<const char*> reversed = {"AU04", "AU03", "AU02", "AU01", "AGTD", "AUTD", "PT9995", "AG9999"};
  ASSERT_LE(rows, static_cast<int>(reversed.size()));
  Answer(std::vector<const char*>(reversed.begin(), reversed.begin() + rows), 12);
  const std::string ranked = Shown();
  EXPECT_EQ(0u, ranked.find("AU04 AU03 AU02 ")) << ranked;
  EXPECT_EQ(rows, grid->GetRowCount() - grid->GetFixedRowCount());
  EXPECT_NE('\0', grid->GetItemText(grid->GetFixedRowCount(), change)[0]) << "the row's values came with it";

  grid->RequestRealTimeData();
  EXPECT_EQ(ChangePage(Last()[2], 0, false), Last()) << "the next request keeps the sort";
  EXPECT_EQ(change, grid->GetSortColumn());

  // a total below the list: the rows of the server's set
  Answer({"AU04", "AGTD"}, 2);
  EXPECT_EQ("AU04 AGTD ", Shown());
  EXPECT_EQ(1, grid->GetPageCount());

  DisplayRequest other = Record(130, 0x8100, 0x6101);
  ASSERT_EQ(1, window.OpenTable(&other, 0, 0));
  EXPECT_EQ(-1, grid->GetSortColumn()) << "another report opens unsorted";
  grid->RequestRealTimeData();
  EXPECT_EQ(0x0201, Last()[0] | Last()[1] << 8);
}

// The server's ranking of fewer instruments than the table lists shows
// those; the others come back once the server no longer sorts the rows (a
// click on 代码 sorts the whole list), also after the market lists were
// built again meanwhile.
TEST_F(SortedPages, InstrumentsTheServerDoesNotRankComeBackWhenItNoLongerSortsTheRows) {
  grid->OnFixedRowClick(CCellID(0, change));
  Answer({"AU04", "AGTD"}, 2);
  ASSERT_EQ("AU04 AGTD ", Shown());
  ASSERT_EQ(1, grid->GetPageCount());
  std::unique_ptr<TestMarket> rebuilt;
  {
    StockListRebuild rebuild;
    FreeAllBourseInfo();
    rebuilt = std::make_unique<TestMarket>(
        0x6101, std::vector<const char*>{"AU9999", "AU9995", "AU100", "AU50", "AG9999", "PT9995", "AUTD", "AGTD",
                                         "AU02", "AU03", "AU04"});
  }
  grid->OnFixedRowClick(CCellID(0, grid->FindColumnIndex(ColumnId::Code)));
  EXPECT_EQ(12, grid->GetRowStockCount()) << "the eleven still listed";
  EXPECT_GT(grid->GetPageCount(), 1);
  EXPECT_EQ(0u, Shown().find("AG9999 AGTD AU02 ")) << Shown();
  EXPECT_EQ(GetStockByCodeInfo(&grid->GetRowStockByIndex(1)->codeInfo, 0), grid->GetRowStockByIndex(1))
      << "the listed records";
}

// The server's total decides the pages and the page shown stays: on the
// second page a total below or above the list's keeps that page, its rows
// the server's, and the next request asks for it again.
TEST_F(SortedPages, AnotherTotalOfTheServerKeepsThePageShown) {
  grid->OnFixedRowClick(CCellID(0, change));
  grid->SendMessage(WM_KEYDOWN, VK_NEXT, 0);
  ASSERT_TRUE(NextRequest(1));
  const std::vector<const char*> ranked = {"AU04", "AU03", "AU02", "AU01", "AGTD", "AUTD", "PT9995", "AG9999"};
  ASSERT_LE(rows, static_cast<int>(ranked.size()));
  struct Case {
    const char* name;
    int total, shown;
  } cases[] = {{"fewer than listed", rows + 2, 2}, {"more than listed", 30, rows}};
  for (const Case& c : cases) {
    Answer(std::vector<const char*>(ranked.begin(), ranked.begin() + c.shown), static_cast<WORD>(c.total));
    EXPECT_EQ(1, grid->GetCurrentPage()) << c.name;
    ASSERT_NE(nullptr, grid->GetCurRowData()) << c.name;
    EXPECT_EQ(grid->GetFixedRowCount() + rows, grid->GetCurRowData()->firstRow) << c.name;
    EXPECT_EQ((c.total + rows - 1) / rows, grid->GetPageCount()) << c.name;
    EXPECT_EQ(c.shown, grid->GetRowCount() - grid->GetFixedRowCount()) << c.name;
    EXPECT_EQ(0u, Shown().find("AU04 AU03 ")) << c.name << ": " << Shown();
    grid->RequestRealTimeData();
    EXPECT_EQ(ChangePage(Last()[2], static_cast<WORD>(rows), false), Last()) << c.name;
  }
  // a page past the server's set: its last page is asked for
  Answer({}, 2);
  EXPECT_EQ(1, grid->GetPageCount());
  EXPECT_EQ(0, grid->GetCurrentPage());
  EXPECT_EQ(ChangePage(Last()[2], 0, false, 2), Last()) << "the two rows of the only page";
  EXPECT_EQ(change, grid->GetSortColumn());
}

// A column of the layout the server cannot rank by (结算价): its answer
// holds no positions, the sort ends and the rows keep the list's order, each
// page showing its own rows with their data.
TEST_F(SortedPages, AColumnTheServerCannotRankKeepsTheListsOrderOnEveryPage) {
  const int settle = grid->FindColumnIndex(10173);
  ASSERT_GE(settle, 0);
  auto page = [&](int first) {
    std::string codes;
    for (int k = 0; k < rows; ++k) codes += grid->GetRowStockByIndex(first + k)->GetCode() + " ";
    return codes;
  };
  const int fixed = grid->GetFixedRowCount();
  grid->OnFixedRowClick(CCellID(0, settle));
  ASSERT_EQ(0x0203, Last()[0] | Last()[1] << 8);
  Answer({}, 12);
  EXPECT_EQ(-1, grid->GetSortColumn());
  EXPECT_EQ(page(fixed), Shown());
  EXPECT_EQ(0x0201, Last()[0] | Last()[1] << 8) << "the rows' own data";
  grid->SendMessage(WM_KEYDOWN, VK_NEXT, 0);
  EXPECT_EQ(page(fixed + rows), Shown()) << "the second page's rows";
}

// Pushed prices move the rows of the server's page into the sort column's
// order, as the server would rank them.
TEST_F(SortedPages, PushesKeepTheServersRowsInTheColumnsOrder) {
  const int price = grid->FindColumnIndex(ColumnId::Price);
  ASSERT_GE(price, 0);
  grid->ShowWindow(SW_SHOW);
  grid->OnFixedRowClick(CCellID(0, price));  // ascending
  ASSERT_GE(rows, 3);
  Answer({"AU01", "AU02", "AU03"}, 12, {100000, 200000, 300000});
  ASSERT_EQ(0u, Shown().find("AU01 AU02 AU03 ")) << Shown();
  Push({"AU01"}, {400000});
  EXPECT_EQ(0u, Shown().find("AU02 AU03 AU01 ")) << Shown();
}

// The rankings of the market quote table: the ranking menu's items of the
// profile rank the rows by their column, which comes first after the fixed
// columns, and the ranking keys step through the rankings.
class Rankings : public SortedPages {
 protected:
  void SetUp() override {
    profile = folder.SettingFile("Orionel.ini");
    std::filesystem::create_directories(platform::NativePath(GetSystemPath(FolderKind::Setting).GetString()));
    saved = ProfileFileName;
    ProfileFileName = profile;
    AddItem("1", 10057, 27221, 27222);
    AddItem("2", 10070, 27223, 0);
    AddItem("3", 10067, 0, 27226);
    SortedPages::SetUp();
  }
  void TearDown() override {
    SortedPages::TearDown();
    ProfileFileName = saved;
  }
  void AddItem(const char* key, int32_t column, int32_t descending, int32_t ascending) {
    reportmenus::RankMenuItem item{};
    item.columnId = column;
    item.commandA = descending;
    item.commandB = ascending;
    std::strncpy(item.textA, "降序", sizeof item.textA);
    siteconfig::WriteIniBinary(reportmenus::RankSection, key, &item, sizeof item, profile);
  }
  CGridTableReport* Report() { return static_cast<CGridTableReport*>(grid); }
  // The sorted page the last request asks for: its column, descending or
  // not ("10057-" for 涨幅% descending), and the first row asked.
  std::string Asked() {
    const std::string packet = Last();
    if (packet.size() < 32 || (packet[0] & 0xFF) != 0x03 || packet[1] != 0x02) return "no sorted page";
    const int column = static_cast<BYTE>(packet[28]) | static_cast<BYTE>(packet[29]) << 8;
    const int first = static_cast<BYTE>(packet[22]) | static_cast<BYTE>(packet[23]) << 8;
    return std::to_string(column) + (packet[26] ? "-" : "+") + " from " + std::to_string(first);
  }
  // The column first after the fixed ones, and how many columns show `id`.
  int FirstFree() { return grid->GetColumnDef(grid->GetFixedColumnCount())->columnId; }
  int Shown(int id) {
    int count = 0;
    for (int i = 0; i < grid->GetColumnItemCount(); ++i)
      if (ColumnItem* item = grid->GetColumnDef(i)) count += item->columnId == id;
    return count;
  }
  void Key(UINT key) { grid->SendMessage(WM_KEYDOWN, key, 0); }

  CString profile, saved;
};

TEST_F(Rankings, TheMenusCommandsRankTheRowsByTheItemsColumnFirstAfterTheFixedOnes) {
  const int set = FirstFree();
  EXPECT_EQ(0, window.OnGridCommand(27230)) << "no item carries it";
  EXPECT_TRUE(requests.posted.empty());
  EXPECT_EQ(-1, Report()->GetRankedColumnId());

  ASSERT_EQ(1, window.OnGridCommand(27222));
  EXPECT_EQ("10057+ from 0", Asked()) << "the item's ascending command";
  EXPECT_EQ(10057, FirstFree());
  EXPECT_EQ(1, Shown(10057)) << "moved, not doubled";
  EXPECT_EQ(grid->GetFixedColumnCount(), grid->GetSortColumn());
  EXPECT_EQ(10057, Report()->GetRankedColumnId());

  ASSERT_EQ(1, window.OnGridCommand(27223));
  EXPECT_EQ("10070- from 0", Asked()) << "the descending command";
  EXPECT_EQ(10070, FirstFree());
  EXPECT_EQ(1, Shown(10057)) << "the previous ranking's column went back";
  // the ranking stays for the next pages
  grid->SendMessage(WM_KEYDOWN, VK_NEXT, 0);
  ASSERT_TRUE(NextRequest(requests.posted.size()));
  EXPECT_EQ("10070- from " + std::to_string(rows), Asked());
  // a click on another heading sorts by it and ends the ranking
  grid->OnFixedRowClick(CCellID(0, grid->FindColumnIndex(10057)));
  EXPECT_EQ("10057+ from " + std::to_string(rows), Asked());
  EXPECT_EQ(-1, Report()->GetRankedColumnId());
  const size_t clicked = requests.posted.size();
  Key(VK_DIVIDE);
  EXPECT_EQ(clicked, requests.posted.size()) << "no ranking to step";

  // another report opens unranked, its columns in the set's order
  DisplayRequest other = Record(130, 0x8100, 0x6101);
  ASSERT_EQ(1, window.OpenTable(&other, 0, 0));
  EXPECT_EQ(-1, Report()->GetRankedColumnId());
  EXPECT_EQ(-1, grid->GetSortColumn());
  EXPECT_EQ(set, FirstFree());
}

TEST_F(Rankings, TheKeysStepThroughTheMenusItemsOrTheRankingReportsColumns) {
  const size_t before = requests.posted.size();
  Key(VK_DIVIDE);
  EXPECT_EQ(before, requests.posted.size()) << "not ranked: the key is the table's";

  ASSERT_EQ(1, window.OnGridCommand(27221));
  EXPECT_EQ("10057- from 0", Asked());
  // the menu's items in key order, wrapping, in the ranking's direction
  const std::vector<std::pair<UINT, std::string>> steps = {{VK_DIVIDE, "10070- from 0"},
                                                           {VK_OEM_2, "10067- from 0"},
                                                           {VK_DIVIDE, "10057- from 0"},
                                                           {VK_MULTIPLY, "10067- from 0"},
                                                           {VK_MULTIPLY, "10070- from 0"}};
  for (const auto& step : steps) {
    Key(step.first);
    EXPECT_EQ(step.second, Asked()) << step.first;
    EXPECT_EQ(std::stoi(step.second), FirstFree());
  }

  // a ranking report opens ranked by 涨幅%, descending, and steps through
  // its own columns
  DisplayRequest ranking = Record(272, 0x140, 0x6101);
  ASSERT_EQ(1, window.OpenTable(&ranking, 0, 0));
  EXPECT_EQ("10057- from 0", Asked()) << "its opening request";
  EXPECT_EQ(10057, FirstFree());
  EXPECT_EQ(grid->GetFixedColumnCount(), grid->GetSortColumn());
  Key(VK_DIVIDE);
  EXPECT_EQ("10070- from 0", Asked()) << "振幅 after 涨幅%";
  Key(VK_MULTIPLY);
  Key(VK_MULTIPLY);
  EXPECT_EQ(HasColumnDefinition(10071) ? "10071- from 0" : "10057- from 0", Asked()) << "wrapped to the last";

  // another market's ranking lists its own rows until the server's come
  TestMarket shares{0x1101, {"600000", "600001"}};
  DisplayRequest other = Record(272, 0x140, 0x1101);
  ASSERT_EQ(1, window.OpenTable(&other, 0, 0));
  EXPECT_EQ("600000 600001 ", SortedPages::Shown());
}

TEST(ReportServices, TheProgramsRequestsUseItsSerialAndTheSendersSession) {
  ProgramQuoteRequests requests;
  const BYTE serial = requests.AdvanceRequestSerial(1);
  EXPECT_EQ(serial, requests.AdvanceRequestSerial(0));
  EXPECT_FALSE(requests.PostRequestPackets(serial, {RequestPacket(20, 1)}, 1)) << "no session yet";
  std::vector<RequestPacket> sent;
  requests.SetSender([&](const RequestPacket& packet) {
    sent.push_back(packet);
    return true;
  });
  // a batch leaves once the waiting messages are handled: the requester's
  // newer batch replaces its older one, another requester's stays
  auto packet = [](size_t size, uint32_t requester) {
    RequestPacket bytes(size, 1);
    memcpy(bytes.data() + 4, &requester, 4);
    return bytes;
  };
  auto pump = [&] {
    const DWORD until = ::GetTickCount() + 10000;
    for (MSG message; requests.PendingBatches() > 0 && static_cast<int>(until - ::GetTickCount()) > 0;)
      if (::PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&message);
      else ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  };
  EXPECT_TRUE(requests.PostRequestPackets(serial, {packet(20, 7), RequestPacket(), packet(24, 7)}, 1));
  EXPECT_TRUE(sent.empty()) << "held back";
  pump();
  ASSERT_EQ(2u, sent.size()) << "empty packets stay";
  EXPECT_EQ(24u, sent[1].size());
  sent.clear();
  for (const auto& batch : {std::make_pair(28, 7), {32, 7}, {36, 9}, {40, 7}})
    EXPECT_TRUE(requests.PostRequestPackets(serial, {packet(batch.first, batch.second)}, 2));
  EXPECT_EQ(3, requests.PendingBatches());
  pump();
  ASSERT_EQ(3u, sent.size()) << "the requester's second batch replaced its first";
  EXPECT_EQ(32u, sent[0].size());
  EXPECT_EQ(36u, sent[1].size());
  EXPECT_EQ(40u, sent[2].size()) << "another requester's batch came between";
  sent.clear();
  // at once with 0x1000
  EXPECT_TRUE(requests.PostRequestPackets(serial, {packet(40, 7)}, 0x1000));
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(40u, sent[0].size());
  // answers of the current serial and pushes are current
  BYTE answer[20] = {0x01, 0x02, serial};
  EXPECT_TRUE(requests.IsCurrentAnswer(answer, sizeof answer));
  answer[2] = static_cast<BYTE>(serial + 1);
  EXPECT_FALSE(requests.IsCurrentAnswer(answer, sizeof answer));
  answer[1] = 0x0A;
  EXPECT_TRUE(requests.IsCurrentAnswer(answer, sizeof answer));
}

}  // namespace
