// The detail tables' base: column groups, pages drawn row by row, the sort
// by a heading, Escape, the instrument kept and the switches it answers.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/user_test.h"
#include "quotation/grid/ColProperty.h"
#include "quotation/grid/QVGridCtrl.h"
#include "quotation/grid/TableHost.h"
#include "quotation/panels/GridTableDetailBase.h"
#include "support.h"

namespace {

// A detail table that records what the base asks of it.
class RecordingDetail : public CGridTableDetailBase {
 public:
  // The columns are deleted first so that a repeated reset does not double them. The call then
  // goes straight to CQVGridTable, passing over the detail base's own version, which keeps the two
  // columns known to the tests.
  void ResetColumnMap(const CString& layout) override {
    DeleteColumns(-1, -1);
    AddColumn(ColumnId::DetailTime);
    AddColumn(ColumnId::Price);
    CQVGridTable::ResetColumnMap(layout);
  }
  // Notes the grid row and the record number it stands for, and writes no text, so whatever a cell
  // holds after a fill was not put there by the drawing.
  void DrawRow(int row, int pageRow, long, int, long) override { drawn.push_back({row, pageRow}); }
  // The direction is noted before the base sorts, so the list shows what the heading click asked
  // for.
  void SortRecords(int columnId) override {
    sorts.push_back({columnId, IsSortAscending()});
    CGridTableDetailBase::SortRecords(columnId);
  }
  void TrackTableMenu(CMenu*, CPoint, CWnd*) override { ++menus; }
  std::vector<std::pair<int, int>> drawn;
  std::vector<std::pair<int, int>> sorts;
  int menus = 0;
};

// Counts the page menus the tables ask for.
class PageMenuHost : public TableHost {
 public:
  // The host is installed for the lifetime of this object, and the destructor takes it out again
  // so that no later test reaches a destroyed host.
  PageMenuHost() { InstallTableHost(this); }
  ~PageMenuHost() override { InstallTableHost(nullptr); }
  bool ShowParentPageMenu(CWnd*, CPoint) override {
    ++asked;
    return true;
  }
  int asked = 0;
};

// A window that counts WM_MDINEXT.
class MdiClient : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The message is counted and still handed to the normal window handling.
    if (message == WM_MDINEXT) ++next;
    return CWnd::WindowProc(message, wParam, lParam);
  }
  int next = 0;
};

// The type takes two bytes and the code text follows directly; the zeros of the record end the
// text.
std::vector<BYTE> OpenRecord(uint16_t type, const char* code) {
  std::vector<BYTE> record(kDisplayRequestSize, 0);
  std::memcpy(record.data() + kSettingCodeOffset, &type, 2);
  std::memcpy(record.data() + kSettingCodeOffset + 2, code, std::strlen(code));
  return record;
}

// The result is either the requested number or 1. One group requested, or no frame, gives 1, and
// an unsplit frame gives the number requested. In a split frame the page decides: 26043 looks at
// its group and, for group 0, at the style; 29867 and -1 take the number requested; 26201 falls
// back to 1.
TEST(DetailColumnGroups, ByTheFrameThePageAndItsGroup) {
  struct Case {
    const char* name;
    int requested;
    bool inFrame;
    int pageId;
    bool split;
    int group;
    bool style;
    int groups;
  } cases[] = {
      {"one asked", 1, true, 26201, false, 0, true, 1},
      {"no frame", 3, false, -1, false, 0, true, 1},
      {"a plain report frame", 3, true, 26201, false, 0, false, 3},
      {"split, group 0, style clear", 3, true, 26043, true, 0, false, 1},
      {"split, group 0, style set", 3, true, 26043, true, 0, true, 3},
      {"split, group 5", 3, true, 26043, true, 5, false, 3},
      {"split, group 21", 3, true, 26043, true, 21, false, 1},
      {"split frame of the multi-chart page", 3, true, 29867, true, 0, false, 3},
      {"split frame of the quote view", 2, true, -1, true, 0, false, 2},
      {"split frame of another page", 3, true, 26201, true, 7, false, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseDetailColumnGroups(c.requested, c.inFrame, c.pageId, c.split, c.group, c.style), c.groups)
        << c.name;
}

class DetailTable : public ::testing::Test {
 protected:
  DetailTable() : market(0x1101, {"600000", "600001"}, 100) {
    // Three groups are requested before the window is made, yet the parent is a plain host window
    // and not a child frame, so the table ends up with one.
    table.SetRequestedGroups(3);
    table.Create(CRect(0, 0, 300, 200), &host, 1, WS_CHILD | WS_VISIBLE);
    GridTableInit setup;
    setup.rows = 0;
    setup.columns = 2;
    table.InitTable(setup);
  }
  PanelsProgramFolder folder;
  HostWindow host;
  TestMarket market;
  RecordingDetail table;
};

TEST_F(DetailTable, OutsideAChildFrameItIsOneGroupAndAnswersItsSwitches) {
  EXPECT_EQ(table.GetSectionCount(), 1);
  EXPECT_TRUE(table.IsPaging());
  EXPECT_EQ(table.IsDetailTable(), 1);
  EXPECT_EQ(table.GetLayoutId(), 26190);
  EXPECT_EQ(table.CanSwitchFieldSet(), 0);
  EXPECT_EQ(table.GetPagingOption(0), 1) << "a reset shows the last page";
  EXPECT_EQ(table.HandlesKey(0, 5, 5), 0) << "a double click on a row opens nothing";
  EXPECT_EQ(table.GetChildFrame(), nullptr);
}

TEST_F(DetailTable, KeepsItsFirstInstrument) {
  EXPECT_EQ(table.GetStock(), nullptr);
  const std::vector<BYTE> first = OpenRecord(0x1101, "600000");
  const std::vector<BYTE> second = OpenRecord(0x1101, "600001");
  table.SetStock(first.data());
  ASSERT_NE(table.GetStock(), nullptr);
  EXPECT_EQ(std::string(table.GetStock()->GetCode()), "600000");
  table.SetStock(second.data());
  EXPECT_EQ(std::string(table.GetStock()->GetCode()), "600000");
  // The second call replaces the stored record but not the instrument, so from here on the record
  // names 600001 while GetStock still gives 600000.
  EXPECT_EQ(std::memcmp(table.GetTableSetting(), second.data(), kDisplayRequestSize), 0) << "the record is the new one";
  EXPECT_EQ(table.GetCurrentStock(), table.GetStock());
}

TEST_F(DetailTable, APageIsDrawnRowByRowUpToItsCapacity) {
  PAGEINFO page{1, 40};
  // The capacity is 2 * 3 = 6 rows, so the page of records 1 to 40 is cut off after the sixth.
  table.SetSectionCount(2);
  table.SetRowsPerSection(3);
  table.FillPageRows(page);
  EXPECT_TRUE(table.drawn.empty()) << "without an instrument nothing happens";

  const std::vector<BYTE> record = OpenRecord(0x1101, "600000");
  table.SetStock(record.data());
  // DrawRow of this table writes nothing, so an empty cell afterwards can only come from the
  // clearing.
  table.SetItemText(1, 0, "old");
  table.FillPageRows(page);
  const std::vector<std::pair<int, int>> rows = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}};
  EXPECT_EQ(table.drawn, rows) << "two groups of three rows";
  EXPECT_EQ(std::string(table.GetItemText(1, 0)), "") << "rows are cleared first";
  EXPECT_EQ(table.GetFocusCell().row, 1);
  EXPECT_TRUE(table.GetItemState(1, 0) & 0x02) << "the focus row is shown selected";

  table.drawn.clear();
  // Grid rows start at 1 on any page, while the record numbers go on from the page's first:
  // records 10 and 11 land in rows 1 and 2.
  table.FillPageRows(PAGEINFO{10, 11});
  const std::vector<std::pair<int, int>> shortPage = {{1, 10}, {2, 11}};
  EXPECT_EQ(table.drawn, shortPage);
}

TEST_F(DetailTable, HeadingsSortAndEscapeClearsTheMarkOrMovesToTheNextPage) {
  const std::vector<BYTE> record = OpenRecord(0x1101, "600000");
  table.SetStock(record.data());
  ASSERT_GE(table.GetColumnCount(), 2);
  const int id = table.GetColumnDef(1)->columnId;
  // Two clicks without a direction on the same heading turn the order around: 1, then 0. The list
  // holds the column's id, not its index.
  table.OnFixedRowClick(CCellID(0, 1));
  table.OnFixedRowClick(CCellID(0, 1));
  const std::vector<std::pair<int, int>> sorts = {{id, 1}, {id, 0}};
  EXPECT_EQ(table.sorts, sorts) << "ascending, then descending";
  // A direction passed along is taken as it is: this first click on column 0 sorts descending at
  // once.
  table.OnFixedRowClick(CCellID(0, 0), 0);
  EXPECT_EQ(table.sorts.back(), std::make_pair(static_cast<int>(table.GetColumnDef(0)->columnId), 0));

  // Escape on an unsorted table sends WM_MDINEXT to the MDI client of the program's main window. A
  // frame object that is never created as a window is enough, with the counting window put in as
  // its client.
  CWinApp app{"DetailTest"};
  MdiClient client;
  client.Create(nullptr, "", WS_CHILD, CRect(0, 0, 1, 1), &host, 9);
  CMDIFrameWnd main;
  main.m_hWndMDIClient = client.GetSafeHwnd();
  app.m_pMainWnd = &main;

  table.SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(table.GetSortColumn(), -1) << "the mark goes";
  // Three sorts came from the three clicks; the first Escape adds none and sends nothing to the
  // client.
  EXPECT_EQ(table.sorts.size(), 3u) << "the records keep their order";
  EXPECT_EQ(client.next, 0);
  table.SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(client.next, 1) << "unsorted: the next page window";
  // The links are cut before the local objects are destroyed, so the application keeps no pointer
  // to the frame and the frame no handle of the client window.
  app.m_pMainWnd = nullptr;
  main.m_hWndMDIClient = nullptr;
}

TEST_F(DetailTable, HasNoContextMenuOfItsOwnNorThePages) {
  // the program holds no detail menu: a right click on a row shows none
  // and does not hand the click to the page
  PageMenuHost pageHost;
  // The fixture starts without rows, so some are added to give the click a real cell in row 2; its
  // centre is passed as the mouse position.
  table.SetRowCount(5);
  CRect cell;
  table.GetCellRect(2, 0, &cell);
  table.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(cell.CenterPoint().x, cell.CenterPoint().y));
  EXPECT_EQ(table.menus, 0);
  EXPECT_EQ(pageHost.asked, 0);
}

}  // namespace
