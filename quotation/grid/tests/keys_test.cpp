// The grid's keys, sent as the window receives them.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "quotation/chart/DisplayRequest.h"
#include "quotation/grid/QVGridCtrl.h"
#include "quotation/grid/TableHost.h"
#include "support.h"

namespace {

// A grid with field sets and a child frame that keeps its commands.
class KeyGrid : public CQVGridCtrl {
 public:
  // Twelve rows and four columns, one of each fixed as headings. The focus can therefore move over
  // rows 1 to 11 and columns 1 to 3, the limits the tests below run into.
  KeyGrid() : CQVGridCtrl(12, 4, 1, 1) {}
  CString fieldSet = "股票";
  std::vector<CString> applied;
  CWnd* frame = nullptr;
  CString GetDefaultTabTitle() override { return fieldSet; }
  // Makes the applied set the current one, so the next Tab starts from it, as it would in a real
  // table.
  int ApplyFieldSet(const CString& name) override {
    applied.push_back(name);
    fieldSet = name;
    return 1;
  }
  CWnd* GetChildFrame() override { return frame; }
};

class CommandFrame : public HostWindow {
 public:
  std::vector<UINT> commands;

 protected:
  // The low word of wParam is the command id. Returning TRUE marks the command as handled, so MFC
  // routes it no further.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    commands.push_back(LOWORD(wParam));
    return TRUE;
  }
};

class GridKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    grid = new KeyGrid;
    ASSERT_NE(0u, grid->Create(CRect(0, 0, 300, 300), &host, 0));
    grid->frame = &frame;
  }
  // SendMessage returns after the key has been handled, so the grid's state can be checked
  // straight away. The 1 in lParam is the repeat count.
  void Press(UINT key) { grid->SendMessage(WM_KEYDOWN, key, 1); }
  TestLook look;
  HostWindow host;
  CommandFrame frame;
  KeyGrid* grid = nullptr;
};

// The steps build on each other from (3, 1), so inserting one changes what the later ones must
// expect. Repeated keys check the edges: Up stays in row 1 below the heading, Down in row 11 and
// Right in column 3.
TEST_F(GridKeys, ArrowsAndEndsMoveTheFocusRow) {
  grid->SetFocusCell(3, 1);
  struct Case {
    UINT key;
    int row, col;
  } cases[] = {{VK_DOWN, 4, 1},  {VK_UP, 3, 1},    {VK_UP, 2, 1},   {VK_UP, 1, 1},    {VK_UP, 1, 1},
               {VK_END, 11, 1},  {VK_DOWN, 11, 1}, {VK_HOME, 1, 1}, {VK_RIGHT, 1, 2}, {VK_RIGHT, 1, 3},
               {VK_RIGHT, 1, 3}, {VK_NEXT, 11, 3}, {VK_PRIOR, 1, 3}};
  // Several steps use the same key, so the number tells which one failed.
  int step = 0;
  for (const Case& c : cases) {
    Press(c.key);
    EXPECT_EQ(c.row, grid->GetFocusCell().row) << "step " << step;
    EXPECT_EQ(c.col, grid->GetFocusCell().col) << "step " << step;
    ++step;
  }
  // The focus is in column 3 by now, so a selected cell in column 2 shows that the whole row is
  // marked and not just the focus cell.
  EXPECT_TRUE(grid->GetItemState(1, 2) & CellState::Selected) << "the focus row is selected";
  EXPECT_FALSE(grid->GetItemState(11, 2) & CellState::Selected) << "the old row is not";
}

TEST_F(GridKeys, SectionsStopTheFocusAtTheirLastRowAndPagesTurn) {
  // With sections of five rows Down stops at row 5, although the grid has rows up to 11.
  grid->SetRowsPerSection(5);
  grid->SetFocusCell(5, 1);
  Press(VK_DOWN);
  EXPECT_EQ(5, grid->GetFocusCell().row) << "the last row of the sections";
  // Sections are switched off first, so that their limit plays no part in paging.
  grid->SetRowsPerSection(0);
  grid->SetPaging(TRUE);
  grid->BuildPages(40, -1, 0);
  ASSERT_GT(grid->GetPageCount(), 1);
  Press(VK_NEXT);
  EXPECT_EQ(1, grid->GetCurrentPage());
  // In a paged grid End goes to the last page instead of the last row. Pages count from 0, so the
  // keys lead from page 0 to 1, to the last one and round to 0.
  Press(VK_END);
  EXPECT_EQ(grid->GetPageCount() - 1, grid->GetCurrentPage());
  Press(VK_NEXT);
  EXPECT_EQ(0, grid->GetCurrentPage()) << "page down on the last page wraps";
}

// Columns wider than the window: Right brings the next column in and Left
// takes it back, in a paged table (the quote tables page their rows) as in
// an unpaged one.
TEST_F(GridKeys, RightAndLeftScrollTheColumnsOfAPagedGridToo) {
  for (const bool paged : {true, false}) {
    SCOPED_TRACE(paged ? "paged" : "not paged");
    // Four columns of 150 make 600 pixels in a window of 300, so column 3 starts out of view.
    for (int col = 0; col < 4; ++col) grid->SetColumnWidth(col, 150);
    grid->SetPaging(paged ? TRUE : FALSE);
    // The two modes bring their scroll state up to date in different ways after the widths change:
    // a paged grid needs its pages built first and then its scroll bars, an unpaged one is
    // adjusted as after a resize.
    if (paged) {
      grid->BuildPages(40, -1, 0);
      grid->UpdatePagedScrollBars();
    } else {
      grid->AdjustAfterResize(0);
    }
    grid->SetFocusCell(2, 1);
    // The unpaged round uses the same grid, so this also checks that the paged round has left the
    // view scrolled fully back.
    ASSERT_EQ(1, grid->GetTopLeftCell().col);
    Press(VK_RIGHT);
    Press(VK_RIGHT);
    EXPECT_EQ(3, grid->GetFocusCell().col);
    EXPECT_GT(grid->GetTopLeftCell().col, 1) << "the view moved right";
    EXPECT_TRUE(grid->IsCellVisible(2, 3)) << "the last column is in view";
    Press(VK_LEFT);
    Press(VK_LEFT);
    EXPECT_EQ(1, grid->GetTopLeftCell().col);
  }
}

TEST_F(GridKeys, AFocusRowOutOfViewScrollsIntoIt) {
  grid->SetRowCount(40);
  // The new row count has to reach the scroll state before the visible range is read, as the rest
  // of the test counts from that range.
  grid->AdjustAfterResize(0);
  CellRange visible;
  grid->GetVisibleRange(&visible);
  const int top = grid->GetTopLeftCell().row;
  // Starting on the last visible row, a single Down must bring in exactly one row; the view may
  // not jump by a page.
  grid->SetFocusCell(visible.maxRow, 1);
  Press(VK_DOWN);
  EXPECT_EQ(visible.maxRow + 1, grid->GetFocusCell().row);
  EXPECT_EQ(top + 1, grid->GetTopLeftCell().row) << "one row scrolled in";
  EXPECT_TRUE(grid->IsCellVisible(visible.maxRow + 1, 1));
  Press(VK_END);
  Press(VK_HOME);
  EXPECT_EQ(top, grid->GetTopLeftCell().row);
  // Back up from a row below the view: the view follows to it.
  grid->SetFocusCell(30, 1);
  Press(VK_UP);
  EXPECT_TRUE(grid->IsCellVisible(29, 1));
}

TEST_F(GridKeys, TabSwitchesTheFieldSet) {
  // Starts in column 3 so that the return to column 1 after switching can be seen.
  grid->SetFocusCell(4, 3);
  // The sets alternate: from 股票 the first Tab applies 财务 and the second goes back to 股票.
  Press(VK_TAB);
  Press(VK_TAB);
  ASSERT_EQ(2u, grid->applied.size());
  EXPECT_STREQ("财务", grid->applied[0]);
  EXPECT_STREQ("股票", grid->applied[1]);
  EXPECT_EQ(1, grid->GetFocusCell().col);
}

TEST_F(GridKeys, EscapeClearsTheSortThenGoesBack) {
  grid->SetSortColumn(2, TRUE);
  // While a sort is set, Escape is used up by clearing it and the frame hears nothing; the second
  // press finds no sort and sends the back command.
  Press(VK_ESCAPE);
  EXPECT_EQ(-1, grid->GetSortColumn());
  EXPECT_TRUE(frame.commands.empty());
  Press(VK_ESCAPE);
  ASSERT_EQ(1u, frame.commands.size());
  EXPECT_EQ(kBackCommand, frame.commands[0]);
}

// Delete is tried three times on the same cell: without the editable style, with the style but a
// read-only cell, and with both conditions met. Only the last empties it.
TEST_F(GridKeys, DeleteEmptiesOnlyEditableCells) {
  grid->SetItemText(2, 2, "x");
  grid->SetFocusCell(2, 2);
  Press(VK_DELETE);
  EXPECT_STREQ("x", grid->GetItemText(2, 2)) << "not editable";
  grid->SetStyleBits(GridStyle::Editable, 0);
  grid->SetItemState(2, 2, CellState::ReadOnly);
  Press(VK_DELETE);
  EXPECT_STREQ("x", grid->GetItemText(2, 2)) << "read-only";
  grid->SetItemState(2, 2, 0);
  Press(VK_DELETE);
  EXPECT_STREQ("", grid->GetItemText(2, 2));
  EXPECT_TRUE(grid->GetGridStyle() & GridStyle::Modified);
}

}  // namespace

namespace {

// Selected cells as (row, column) pairs in row order.
std::vector<std::pair<int, int>> Selected(CQVGridCtrl& grid) {
  // Goes over the heading row and column too, so a heading selected by mistake would show up, and
  // returns the cells row by row, the order in which the expected lists are written.
  std::vector<std::pair<int, int>> cells;
  for (int row = 0; row < grid.GetRowCount(); ++row)
    for (int col = 0; col < grid.GetColumnCount(); ++col)
      if (grid.GetItemState(row, col) & CellState::Selected) cells.emplace_back(row, col);
  return cells;
}

TEST(GridSelection, RangesFromTheAnchorReplaceTheSelectionBefore) {
  TestLook look;
  using Cells = std::vector<std::pair<int, int>>;
  // No window is created: selection works on the cells alone. Rows 1 to 4 and columns 1 to 3 can
  // be selected, 12 cells together.
  CQVGridCtrl grid(5, 4, 1, 1);
  grid.ClearStyleBits(GridStyle::Selection);
  grid.SelectRange(1, 1, 2, 2, 0);
  EXPECT_TRUE(Selected(grid).empty()) << "no selection without the selection style";
  grid.SetStyleBits(GridStyle::Selection, 0);

  // The anchor stays at (2, 2) for the row, column and cell selections that follow; each one spans
  // from it to the cell given.
  grid.SetAnchorCell(CCellID(2, 2));
  grid.SelectCellsTo(CCellID(3, 3));
  EXPECT_EQ((Cells{{2, 2}, {2, 3}, {3, 2}, {3, 3}}), Selected(grid));
  const CellRange range = grid.GetSelectedRange();
  EXPECT_EQ(2, range.minRow);
  EXPECT_EQ(2, range.minCol);
  EXPECT_EQ(3, range.maxRow);
  EXPECT_EQ(3, range.maxCol);

  // A second range clears what lies outside it.
  grid.SelectRowsTo(CCellID(1, 3));
  EXPECT_EQ((Cells{{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}}), Selected(grid));
  // Columns 2 and 3, from the anchor to the target, are taken over rows 1 to 4, which makes 8
  // cells. The target's own row does not matter.
  grid.SelectColumnsTo(CCellID(4, 3));
  EXPECT_EQ((Cells{{1, 2}, {1, 3}, {2, 2}, {2, 3}, {3, 2}, {3, 3}, {4, 2}, {4, 3}}), Selected(grid));
  // Row 0 is the heading, so the call changes nothing and the 8 cells from before stay selected.
  grid.SelectCellsTo(CCellID(0, 3));
  EXPECT_EQ(8u, Selected(grid).size()) << "a heading cell is no end of a cell range";

  grid.SelectAll();
  EXPECT_EQ(12u, Selected(grid).size());
  // A range of -1 is valid nowhere in the grid, so it selects nothing new and only clears the old
  // selection.
  grid.SelectRange(-1, -1, -1, -1, 0);
  EXPECT_TRUE(Selected(grid).empty());
  EXPECT_FALSE(grid.IsValidRange(grid.GetSelectedRange())) << "nothing selected";
}

// A host with one frame and page view that keeps the keys passed to it.
class KeyHost : public TableHost {
 public:
  KeyHost() { InstallTableHost(this); }
  ~KeyHost() override { InstallTableHost(nullptr); }
  CWnd* GetActiveChildFrame() override { return frame; }
  // The page is given for the known frame alone, so a grid that asks with another frame gets null.
  CWnd* GetActivePageView(CWnd* f) override { return f == frame ? page : nullptr; }
  // Fills in kind, flags and name but not the code. A code found later in the passed request must
  // have come from the grid.
  bool GetPageDisplayRequest(CWnd*, DisplayRequest* out) override {
    out->kind = 7;
    out->flags = 0x300;
    strcpy(out->name, "page");
    return true;
  }
  // The request is copied because the pointer is only sure to be good during the call. A null one
  // is stored as a default request with withRequest false, to tell it from a real but empty
  // request.
  void PassPageKey(CWnd* to, UINT key, const DisplayRequest* request) override {
    passed.push_back({to, key, request ? *request : DisplayRequest(), request != nullptr});
  }
  struct Passed {
    CWnd* page;
    UINT key;
    DisplayRequest request;
    bool withRequest;
  };
  CWnd* frame = nullptr;
  CWnd* page = nullptr;
  std::vector<Passed> passed;
};

class StockGrid : public CQVGridCtrl {
 public:
  StockGrid() : CQVGridCtrl(4, 2, 1, 1) {}
  // Null stands for a grid with no current instrument.
  StockUserInfo* GetCurrentStock() override { return stock; }
  StockUserInfo* stock = nullptr;
};

TEST(GridFunctionKeys, F1AndF2GoWithTheInstrumentToThePageView) {
  TestLook look;
  KeyHost keys;
  HostWindow host, frame, page;
  auto* grid = new StockGrid;
  ASSERT_NE(0u, grid->Create(CRect(0, 0, 200, 200), &host, 0));
  StockUserInfo stock;
  stock.codeInfo.type = 0x6101;
  memcpy(stock.codeInfo.code, "AU9999", 6);
  const auto press = [&](UINT key) { grid->SendMessage(WM_KEYDOWN, key, 1); };

  press(VK_F1);
  EXPECT_TRUE(keys.passed.empty()) << "no instrument: nothing";
  grid->stock = &stock;
  press(VK_F1);
  EXPECT_TRUE(keys.passed.empty()) << "no active child frame: nothing";
  keys.frame = &frame;
  keys.page = &page;
  // F1 and F2 arrive with a request. F10 is passed to the page as well, but with none.
  for (UINT key : {VK_F1, VK_F2, VK_F10}) press(key);
  ASSERT_EQ(3u, keys.passed.size());
  for (int i = 0; i < 2; ++i) {
    const KeyHost::Passed& p = keys.passed[static_cast<size_t>(i)];
    EXPECT_EQ(&page, p.page);
    EXPECT_EQ(i == 0 ? UINT(VK_F1) : UINT(VK_F2), p.key);
    ASSERT_TRUE(p.withRequest);
    // Compares the whole key, type included, and not just the six characters of the code.
    EXPECT_EQ(0, memcmp(&p.request.code, &stock.codeInfo, sizeof(CodeInfo))) << "the instrument's key";
    EXPECT_EQ(7, p.request.kind) << "the rest is the page's request";
    EXPECT_EQ(0x300u, p.request.flags);
    EXPECT_STREQ("page", p.request.name);
  }
  EXPECT_EQ(UINT(VK_F10), keys.passed[2].key);
  EXPECT_FALSE(keys.passed[2].withRequest);
}

// Records what an update handler enables.
class EnableRecorder : public CCmdUI {
 public:
  // No menu or control stands behind this object, so the base version has nothing to enable. The
  // flag is set as the base would set it, to tell DoUpdate that a handler has answered.
  void Enable(BOOL on) override {
    enabled = on != FALSE;
    m_bEnableChanged = TRUE;
  }
  bool enabled = false;
};

TEST(GridEditCommands, UpdateHandlersFollowSelectionStyleAndClipboard) {
  TestLook look;
  HostWindow host;
  auto* grid = new CQVGridCtrl(5, 4, 1, 1);
  ASSERT_NE(0u, grid->Create(CRect(0, 0, 300, 200), &host, 0));
  // Uses a new recorder for each question, so a command that no handler answers reads as disabled
  // rather than keeping an earlier result.
  const auto enabled = [&](UINT id) {
    EnableRecorder ui;
    ui.m_nID = id;
    ui.DoUpdate(grid, FALSE);
    return ui.enabled;
  };
  EXPECT_FALSE(enabled(ID_EDIT_COPY)) << "nothing selected";
  EXPECT_TRUE(enabled(ID_EDIT_SELECT_ALL));
  grid->SendMessage(WM_COMMAND, ID_EDIT_SELECT_ALL, 0);
  EXPECT_TRUE(grid->IsValidRange(grid->GetSelectedRange())) << "the command reaches the grid";
  EXPECT_TRUE(enabled(ID_EDIT_COPY));
  // The selection is still there, so the cut command is now held back by the missing style alone.
  grid->ClearStyleBits(GridStyle::Editable);
  EXPECT_FALSE(enabled(ID_EDIT_CUT)) << "cutting needs the editable style";
  grid->SetStyleBits(GridStyle::Editable, 0);
  EXPECT_TRUE(enabled(ID_EDIT_CUT));

  grid->SetFocusCell(2, 2);
  // Emptied first, so what was on the machine's clipboard before cannot decide the result.
  ASSERT_TRUE(::OpenClipboard(grid->GetSafeHwnd()));
  ::EmptyClipboard();
  ::CloseClipboard();
  EXPECT_FALSE(enabled(ID_EDIT_PASTE)) << "no text on the clipboard";
  ASSERT_TRUE(::OpenClipboard(grid->GetSafeHwnd()));
  // Three bytes hold "12" and the terminator that CF_TEXT requires. The clipboard needs movable
  // memory and owns it once SetClipboardData succeeds, so it is not freed here.
  HGLOBAL text = ::GlobalAlloc(GMEM_MOVEABLE, 3);
  memcpy(::GlobalLock(text), "12", 3);
  ::GlobalUnlock(text);
  ::SetClipboardData(CF_TEXT, text);
  ::CloseClipboard();
  // Paste needs text and an editable focus cell. Checking the cell first means that a failure on
  // the next line points to the clipboard side.
  ASSERT_TRUE(grid->IsCellEditable(2, 2));
  EXPECT_TRUE(enabled(ID_EDIT_PASTE));
  grid->ClearStyleBits(GridStyle::Selection);
  EXPECT_FALSE(enabled(ID_EDIT_SELECT_ALL));
}

}  // namespace
