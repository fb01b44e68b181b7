// The windows around a grid and what the grid takes from them: a table
// window's scroll bars, the page view an embedded grid paints into, the
// strip a line scroll paints again, the cursors over borders, the program's
// context-help mode, the shared cell icons with the marker column, and the
// sort-key cache by which tables sort by finance figures, names and codes.
#include <gtest/gtest.h>

#include <string.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "quotation/foundation/stocks/FinanceData.h"
#include "quotation/grid/QVGridTable.h"
#include "support.h"

namespace {

// Shares the look and the making of a small table. The look is a fixture member, so it outlives
// the windows and tables that the test bodies create.
class GridWithRows : public ::testing::Test {
 protected:
  // A table of `rows` rows inside `parent`.
  CQVGridTable* MakeTable(CWnd* parent, CRect rect, int rows) {
    // The parent window takes the table along when it is destroyed; callers hold a plain pointer
    // and must not delete it.
    auto* table = new CQVGridTable;
    for (int id : {10058, 10049, 10050}) table->AddColumn(id);
    EXPECT_NE(0u, table->Create(rect, parent, 0));
    GridTableInit setup;
    setup.rows = rows;
    table->InitTable(setup);
    return table;
  }
  TestLook look;
};

// A table window that keeps the grid's scroll bars.
class TableWindow : public HostWindow, public GridScrollBarHost {
 public:
  // The base class has already made the window when this body runs, so the bars can be created as
  // its children.
  TableWindow() {
    vert.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(580, 0, 596, 380), this, 201);
    horz.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, CRect(0, 380, 580, 396), this, 202);
  }
  // Kind 1 is the vertical bar, the same number that GetScrollPosition takes for the vertical
  // position.
  CScrollBar* GetGridScrollBar(int kind) override { return kind == 1 ? &vert : &horz; }
  CScrollBar vert, horz;
};

TEST_F(GridWithRows, AGridInATableWindowScrollsOnTheWindowsBars) {
  TableWindow window;
  CQVGridTable* table = MakeTable(&window, CRect(0, 0, 400, 200), 40);
  EXPECT_EQ(&window.vert, table->GetHostVertScrollBar());
  EXPECT_EQ(&window.horz, table->GetHostHorzScrollBar());
  // Brings the bars up to date with the 40 rows; the range is read only after this.
  table->UpdateScrollBars();
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL};
  ASSERT_TRUE(window.vert.GetScrollInfo(&info, SIF_ALL));
  EXPECT_EQ(table->GetVertScrollRange(), info.nMax);
  EXPECT_GT(info.nMax, 0);
  SCROLLINFO own{sizeof(SCROLLINFO), SIF_ALL};
  // Reads the bar of the grid's own window. Its maximum must differ from the grid's range, which
  // shows that the range went to the window's bar alone.
  table->GetScrollInfoOf(SB_VERT, &own, SIF_ALL);
  EXPECT_NE(table->GetVertScrollRange(), own.nMax) << "the grid's own bar is left alone";

  // The message goes to the table although the bar belongs to the window. The new position must
  // appear both on that bar and in the grid.
  table->SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_GT(window.vert.GetScrollPos(), 0);
  EXPECT_EQ(window.vert.GetScrollPos(), table->GetScrollPosition(1));

  // A grid in a plain window uses its own bars.
  HostWindow plain;
  // HostWindow does not implement GridScrollBarHost, so the grid finds no foreign bar and falls
  // back to its own.
  CQVGridTable* other = MakeTable(&plain, CRect(0, 0, 400, 200), 40);
  EXPECT_EQ(nullptr, other->GetHostVertScrollBar());
  other->UpdateScrollBars();
  SCROLLINFO mine{sizeof(SCROLLINFO), SIF_ALL};
  ASSERT_TRUE(other->GetScrollInfoOf(SB_VERT, &mine, SIF_ALL));
  EXPECT_EQ(other->GetVertScrollRange(), mine.nMax);
}

// A page view whose drawing rectangle an embedded grid takes.
class PageWindow : public HostWindow, public GridPageView {
 public:
  // A rectangle 400 by 300 whose corner is not at 0,0, so a grid that ignored the offset would be
  // noticed.
  CRect GetDrawRect() override { return CRect(10, 20, 410, 320); }
};

TEST_F(GridWithRows, AnEmbeddedGridDrawsIntoItsPageView) {
  PageWindow page;
  CWnd middle;  // the page view is an ancestor, not only the parent
  middle.Create(nullptr, "middle", WS_CHILD | WS_VISIBLE, CRect(0, 0, 500, 380), &page, 300);
  CQVGridTable* table = MakeTable(&middle, CRect(0, 0, 300, 200), 10);
  EXPECT_EQ(&page, table->GetPageView());
  CRect rect;
  table->GetGridRect(&rect);
  EXPECT_EQ(CRect(0, 0, 300, 200), rect) << "not embedded: the grid's client area";

  // The table's own client area no longer counts. The bottom edge becomes 320 - 100 = 220, while
  // the other three edges are the page's.
  table->SetDrawInPageView(TRUE);
  table->GetGridRect(&rect);
  EXPECT_EQ(CRect(10, 20, 410, 220), rect) << "the page's drawing rectangle, 100 pixels shorter";
  table->SetSectionCount(2);
  table->GetGridRect(&rect);
  // The right edge itself is halved, 410 / 2 = 205; the left offset of 10 is not taken out first.
  EXPECT_EQ(205, rect.right) << "one section of it";
  table->SetSectionCount(1);

  // Both windows are painted now, so that the update rectangle read below comes from Refresh
  // alone.
  page.UpdateWindow();
  table->UpdateWindow();
  CRect update;
  table->Refresh();
  ASSERT_TRUE(page.GetUpdateRect(&update)) << "the page view paints again";
  EXPECT_EQ(CRect(0, 0, 600, 400), update);
  page.UpdateWindow();
  const CRect part(30, 40, 90, 70);
  // The rectangle is passed on as it stands: it is in page coordinates and is not moved by the
  // drawing rectangle's corner.
  table->InvalidateGridRect(&part, TRUE);
  ASSERT_TRUE(page.GetUpdateRect(&update));
  EXPECT_EQ(part, update) << "the rectangle is the page's";

  // Embedded without a page view: no drawing rectangle at all.
  HostWindow plain;
  // The drawing flag is set but no ancestor is a GridPageView, so the grid rectangle is empty
  // instead of falling back to the client area.
  CQVGridTable* lost = MakeTable(&plain, CRect(0, 0, 300, 200), 10);
  lost->SetDrawInPageView(TRUE);
  EXPECT_EQ(nullptr, lost->GetPageView());
  lost->GetGridRect(&rect);
  EXPECT_TRUE(rect.IsRectEmpty());
}

TEST_F(GridWithRows, ALineScrollPaintsOnlyTheUncoveredStrip) {
  HostWindow host;
  CQVGridTable* table = MakeTable(&host, CRect(0, 0, 400, 300), 40);
  table->UpdateScrollBars();
  // Empties the update region. Without this the first full paint would still be pending and hide
  // the size of the strip.
  table->UpdateWindow();
  CRect area;
  table->GetGridRect(&area);
  const int height = table->GetRowHeight(1);
  table->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  // Positions are in pixels, so one line down moves by the height of a row.
  EXPECT_EQ(height, table->GetScrollPosition(1));
  CRect update;
  ASSERT_TRUE(table->GetUpdateRect(&update));
  // Scrolling down moves the picture up and uncovers one row at the bottom; 5 pixels of slack are
  // allowed.
  EXPECT_GE(update.top, area.bottom - height - 5) << "only the bottom strip";
  table->UpdateWindow();
  table->SendMessage(WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(0, table->GetScrollPosition(1));
  ASSERT_TRUE(table->GetUpdateRect(&update));
  // Scrolling up uncovers one row just below the fixed heading, so nothing under that row may need
  // painting.
  EXPECT_LE(update.bottom, table->GetFixedRowHeight() + height) << "only the strip under the headings";
  table->UpdateWindow();
  // The position is already 0, so a further line up must neither scroll nor invalidate.
  table->SendMessage(WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_FALSE(table->GetUpdateRect(&update)) << "at the top nothing moves";
}

TEST_F(GridWithRows, TheCursorShowsTheSizingArrowsOverBorders) {
  HostWindow host;
  CQVGridTable* table = MakeTable(&host, CRect(0, 0, 400, 300), 5);
  CRect heading, data;
  table->GetCellRect(0, 1, &heading);
  table->GetCellRect(2, 1, &data);
  const HCURSOR sizeWE = ::LoadCursor(nullptr, IDC_SIZEWE);
  const HCURSOR arrow = ::LoadCursor(nullptr, IDC_ARROW);
  // The move is sent first because WM_SETCURSOR carries a hit code but no position; the grid has
  // to know the place already.
  const auto cursorAt = [&](CPoint point, UINT hit) {
    table->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
    table->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(table->GetSafeHwnd()), MAKELPARAM(hit, WM_MOUSEMOVE));
    return ::GetCursor();
  };
  // One pixel inside the heading's right edge counts as the column border.
  EXPECT_EQ(sizeWE, cursorAt(CPoint(heading.right - 1, heading.CenterPoint().y), HTCLIENT));
  EXPECT_EQ(arrow, cursorAt(data.CenterPoint(), HTCLIENT));
  ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  // The wait cursor was put in place as one the grid would not choose itself. With a hit code
  // other than HTCLIENT it must stay.
  table->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(table->GetSafeHwnd()), MAKELPARAM(HTBORDER, WM_MOUSEMOVE));
  EXPECT_EQ(::LoadCursor(nullptr, IDC_WAIT), ::GetCursor()) << "outside the client area the grid sets none";
}

// Records the help tips the grid shows.
class HelpLook : public TestLook {
 public:
  // The answer contains the id, so a recorded tip shows which id was looked up.
  CString GetHelpIdText(const CString& id) override { return "help of " + id; }
  void ShowHelpTip(CWnd*, CPoint, const CString& title, const CString& text) override {
    tips.push_back(std::string(title) + "|" + std::string(text));
  }
  std::vector<std::string> tips;
};

// Counts the clicks the grid reports to its owner.
class OwnerWindow : public HostWindow {
 public:
  // Returns TRUE to mark the command as handled.
  BOOL OnCommand(WPARAM, LPARAM) override {
    ++commands;
    return TRUE;
  }
  int commands = 0;
};

TEST(GridContextHelp, AClickShowsTheHelpTextAndEndsTheMode) {
  HelpLook look;
  OwnerWindow owner;
  auto* table = new CQVGridCtrl(5, 2, 1, 1);
  ASSERT_NE(0u, table->Create(CRect(0, 0, 300, 200), &owner, 0));
  table->SetHelpID("[个股-右小图值]");
  CRect cell;
  table->GetCellRect(3, 1, &cell);
  const CPoint at = cell.CenterPoint();
  const LPARAM point = MAKELPARAM(at.x, at.y);

  // The whole click, button down and up, must produce one tip and end the mode without moving the
  // focus or telling the owner.
  look.SetContextHelpMode(true);
  table->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, point);
  table->SendMessage(WM_LBUTTONUP, 0, point);
  // ASSERT, because the next line reads the first tip.
  ASSERT_EQ(1u, look.tips.size());
  EXPECT_EQ("[个股-右小图值]|help of [个股-右小图值]", look.tips[0]);
  EXPECT_FALSE(look.IsContextHelpMode());
  EXPECT_NE(3, table->GetFocusCell().row) << "the click chose no row";
  EXPECT_EQ(0, owner.commands);

  // A right click in the mode ends it (no main frame here) and selects nothing.
  look.SetContextHelpMode(true);
  // That this click shows no tip and sends no command is settled by the totals at the end of the
  // test, which are still 1 each after the normal click.
  table->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, point);
  table->SendMessage(WM_RBUTTONUP, 0, point);
  EXPECT_FALSE(look.IsContextHelpMode());
  EXPECT_NE(3, table->GetFocusCell().row);

  // Out of the mode the same clicks act as usual.
  table->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, point);
  table->SendMessage(WM_LBUTTONUP, 0, point);
  EXPECT_EQ(3, table->GetFocusCell().row);
  EXPECT_EQ(1, owner.commands);
  EXPECT_EQ(1u, look.tips.size());
}

TEST_F(GridWithRows, TheMarkerColumnShowsTheCellIconsUnlessMarkedOff) {
  HostWindow host;
  auto* table = new CQVGridTable;
  for (int id : {ColumnId::Marker, ColumnId::Code, ColumnId::Price}) table->AddColumn(id);
  ASSERT_NE(0u, table->Create(CRect(0, 0, 400, 300), &host, 0));
  GridTableInit setup;
  setup.rows = 4;
  table->InitTable(setup);
  ASSERT_GE(table->GetFixedColumnCount(), 1);

  CBitmap* icons = GetCellIconImage();
  ASSERT_NE(nullptr, icons) << "loaded by the first grid";
  BITMAP info{};
  icons->GetBitmap(&info);
  EXPECT_EQ(32, info.bmWidth);
  EXPECT_EQ(16, info.bmHeight);

  const int col = table->GetColumnIndex(ColumnId::Marker);
  ASSERT_GE(col, 0);
  // Wide enough for the 32 pixel image.
  table->SetColumnWidth(col, 40);
  // A blank leaves the icons visible; an exclamation mark in row 2 switches them off for that
  // cell.
  table->SetItemText(1, col, " ");
  table->SetItemText(2, col, "!");
  CRect shown, off;
  table->GetCellRect(1, col, &shown);
  table->GetCellRect(2, col, &off);
  table->Invalidate();
  // The icons' red triangle lies in their left half.
  EXPECT_GT(CountColor(table->GetSafeHwnd(), shown, RGB(255, 0, 0)), 10);
  EXPECT_EQ(0, CountColor(table->GetSafeHwnd(), off, RGB(255, 0, 0)));
}

TEST(TableCursors, TheFirstTableLoadsTheThreeCursorsForAll) {
  // Two tables are made, so the check also covers a second one being built after the cursors are
  // loaded.
  CQVGridTable first, second;
  std::set<HCURSOR> seen;
  for (int i = 0; i < 3; ++i) {
    const HCURSOR cursor = CQVGridTable::GetTableCursor(i);
    EXPECT_NE(nullptr, cursor) << i;
    seen.insert(cursor);
  }
  // The set drops duplicates, so a size of 3 proves three different handles. Index 3 is past the
  // end and gives null.
  EXPECT_EQ(3u, seen.size());
  EXPECT_EQ(nullptr, CQVGridTable::GetTableCursor(3));
}

// ---- the sort-key cache

void WriteFinanceFile(const std::string& path, const std::vector<std::pair<const char*, float>>& records) {
  // The file is an 8 byte header and then records of 166 bytes: 18 bytes in front and 37 floats of
  // 4 bytes, 18 + 148 = 166. Bytes not written stay zero.
  std::string file(8, '\0');
  for (const auto& [code, value] : records) {
    std::string record(166, '\0');
    // Copied without its terminator; the zero-filled record ends the text.
    memcpy(&record[4], code, strlen(code));
    float items[37] = {};
    // Item 6 lies at byte 18 + 6 * 4 = 42 of the record and is the figure that column 11157 sorts
    // by.
    items[6] = value;  // 11157
    memcpy(&record[18], items, sizeof items);
    file += record;
  }
  // Binary mode keeps Windows from expanding bytes that look like line feeds, which would shift
  // the records.
  std::ofstream(path, std::ios::binary) << file;
}

StockUserInfo* MakeStock(const char* code, const char* name) {
  auto* stock = new StockUserInfo;
  stock->codeInfo.type = 0x1101;
  // Copies exactly six bytes, so the code passed in must have at least that many.
  memcpy(stock->codeInfo.code, code, 6);
  strncpy(stock->name, name, sizeof stock->name);
  return stock;
}

class SortKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder must exist before the file is written, as an output stream does not create
    // folders.
    std::filesystem::create_directories(folder.native + "Setting");
    WriteFinanceFile(folder.native + "Setting/curfinance.fin", {{"600001", 30.f}, {"600002", -5.f}, {"600003", 12.f}});
    ASSERT_EQ(3, LoadCurFinanceFile(""));
    // 600004 has no record in the finance file; it tests the missing figure.
    for (auto [code, name] : std::vector<std::pair<const char*, const char*>>{
             {"600001", "Gamma"}, {"600002", "Alpha"}, {"600003", "Beta"}, {"600004", "Delta"}})
      stocks.emplace_back(MakeStock(code, name));
  }
  // The finance table is not part of the fixture, so it is cleared to keep the figures out of
  // later tests.
  void TearDown() override { ClearFinanceTable(false); }
  // One kept entry in front, the four instruments and a null entry.
  void Fill(SortKeyCache::StockList& list) {
    list.RemoveAll();
    // The list becomes null, 600001, null, 600002, 600003, 600004. The leading null is the entry
    // the sorts are told to keep in place.
    list.Add(nullptr);
    list.Add(stocks[0].get());
    list.Add(nullptr);
    for (size_t i = 1; i < stocks.size(); ++i) list.Add(stocks[i].get());
  }
  // Writes the order as a short text: the last digit of each code, and a dash for a null entry.
  static std::string Codes(const SortKeyCache::StockList& list) {
    std::string out;
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
      out += list[i] ? std::string(list[i]->GetCode().Right(1)) : std::string("-");
    return out;
  }
  TempProgramFolder folder;
  std::vector<std::unique_ptr<StockUserInfo>> stocks;
};

TEST_F(SortKeys, FinanceFiguresSortByNumberAndKeepTheirValues) {
  SortKeyCache cache;
  SortKeyCache::StockList list;
  Fill(list);
  // The last two arguments are the direction, 1 for ascending, and the number of entries kept in
  // front. The figures 30, -5, 12 and 0 sort to -5, 0, 12, 30, which are stocks 2, 4, 3, 1.
  const double* keys = cache.Sort(&list, 11157, 1, 1);
  ASSERT_NE(nullptr, keys);
  EXPECT_EQ("-2431", Codes(list)) << "kept entry first, null records gone, a missing record counts 0";
  // Keys are numbered without the kept entry: key 0 belongs to list entry 1.
  EXPECT_DOUBLE_EQ(-5, keys[0]);
  EXPECT_DOUBLE_EQ(30, keys[3]);
  // The lookup needs a position and the instrument standing there. Position 2 holds 600003; a
  // wrong instrument or a position past the end gives -2147483648.
  EXPECT_DOUBLE_EQ(12, cache.GetKeyValue(2, stocks[2].get()));
  EXPECT_EQ(-2147483648.0, cache.GetKeyValue(2, stocks[0].get())) << "another instrument has no key there";
  EXPECT_EQ(-2147483648.0, cache.GetKeyValue(9, nullptr));

  cache.Sort(&list, 11157, 0, 1);
  EXPECT_EQ("-1342", Codes(list)) << "the same keys the other way";

  // A column without finance figures (an unknown id) gives every key 0.
  EXPECT_NE(nullptr, cache.Sort(&list, 11190, 1, 1));
  EXPECT_EQ(11190, cache.GetColumnId());
  EXPECT_EQ(nullptr, cache.Sort(nullptr, 11157, 1, 1));
}

TEST_F(SortKeys, NamesAndCodesSortAsTextsAndAreBuiltEachTime) {
  SortKeyCache cache;
  SortKeyCache::StockList list;
  Fill(list);
  // Text sorts return no number keys. The order is the null entry, Alpha, Beta, Delta, Gamma, that
  // is stocks 2, 3, 4, 1 behind the kept entry.
  EXPECT_EQ(nullptr, cache.Sort(&list, ColumnId::Name, 1, 1));
  EXPECT_EQ("--2341", Codes(list)) << "lowest byte first; the null entry stays and sorts first";
  EXPECT_EQ(0, cache.GetKeyCount()) << "text keys are freed after the sort";
  cache.Sort(&list, ColumnId::Code, 0, 1);
  // In descending order the null entry moves to the end, while the kept entry stays in front.
  EXPECT_EQ("-4321-", Codes(list));
}

TEST_F(SortKeys, ATableSortedByTheCacheIsNotStale) {
  HostWindow host;
  auto* table = new CQVGridTable;
  for (int id : {10058, 11157, 10049}) table->AddColumn(id);
  ASSERT_NE(0u, table->Create(CRect(0, 0, 400, 300), &host, 0));
  GridTableInit setup;
  setup.rows = 3;
  table->InitTable(setup);
  EXPECT_EQ(0, table->IsSortKeyStale()) << "not sorted";
  const int col = table->GetColumnIndex(11157);
  ASSERT_GE(col, 0);
  // Takes a column index, whereas the cache is given the column id 11157. Until the cache has
  // sorted by that id the table reports its keys as stale.
  table->SetSortColumn(col, TRUE);
  EXPECT_EQ(1, table->IsSortKeyStale());
  SortKeyCache::StockList list;
  Fill(list);
  // The sorted list is not handed to the table; sorting in the table's own cache is enough to end
  // the stale state.
  table->GetSortKeyCache().Sort(&list, 11157, 1, 1);
  EXPECT_EQ(0, table->IsSortKeyStale());
  table->ClearSort();
  EXPECT_EQ(-1, table->GetSortKeyCache().GetColumnId()) << "clearing the sort resets the cache";
}

}  // namespace
