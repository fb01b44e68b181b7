// Dragging headings and rows through the input road: the loop runs while
// the button is held, a drag window with the cell follows the cursor, the
// heading's cursor is held to its row, and only a drag that moved acts.
#include <gtest/gtest.h>

#include <afxcmn.h>

#include <cstring>
#include <functional>
#include <vector>

#include "quotation/grid/DragWnd.h"
#include "quotation/grid/QVGridTable.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "support.h"

namespace {

using platform::test::MouseDown;
using platform::test::MouseMove;
using platform::test::MouseUp;

// Runs one step each time the drag loop waits for input.
class DragSteps {
 public:
  // The handler captures this object, which must therefore outlive the drag loop. Each wait takes
  // the next step; once they are used up the handler does nothing, so the last step has to end the
  // drag itself, by a button release or Escape.
  explicit DragSteps(std::vector<std::function<void()>> steps) : m_steps(std::move(steps)) {
    platform::test::SetModalHandler([this](HWND) {
      if (m_next < m_steps.size()) m_steps[m_next++]();
    });
  }
  // Takes the handler away before the object it points to is gone.
  ~DragSteps() { platform::test::SetModalHandler(nullptr); }
  size_t Done() const { return m_next; }

 private:
  std::vector<std::function<void()>> m_steps;
  size_t m_next = 0;
};

// Looks for a drag window the user can see, and returns null when there is none. AnyDragWindow
// also counts hidden ones, since after a drag not even those may be left.
HWND VisibleDragWindow() {
  for (HWND window : platform::test::TopLevelWindows())
    if (platform::test::ClassName(window) == CQELDragWnd::ClassName() && ::IsWindowVisible(window)) return window;
  return nullptr;
}

bool AnyDragWindow() {
  for (HWND window : platform::test::TopLevelWindows())
    if (platform::test::ClassName(window) == CQELDragWnd::ClassName()) return true;
  return false;
}

class ColumnDrag : public ::testing::Test {
 protected:
  // Five columns of 60 fit into the 400 wide grid, so every heading can be reached without
  // scrolling, and OverColumn relies on that width for its offset. The letters under the digits
  // show whether cells move with their headings.
  void SetUp() override {
    grid = new CQVGridCtrl(4, 5, 1, 1);
    ASSERT_NE(0u, grid->Create(CRect(0, 0, 400, 200), &host, 0));
    for (int col = 0; col < 5; ++col) {
      grid->SetColumnWidth(col, 60);
      grid->SetItemText(0, col, CString(static_cast<char>('0' + col)));
      for (int row = 1; row < 4; ++row) grid->SetItemText(row, col, CString(static_cast<char>('a' + col)));
    }
    platform::test::Pump();
  }
  // Runs after each column test, whichever way its drag ended. Pumping first lets pending messages
  // finish before the drag window, the capture and the cursor clip are checked.
  void TearDown() override {
    platform::test::Pump();
    EXPECT_FALSE(AnyDragWindow()) << "the drag window is gone";
    EXPECT_EQ(::GetCapture(), nullptr);
    RECT clip{};
    ::GetClipCursor(&clip);
    // A free cursor has the whole screen as its clip rectangle; one still held would end at the
    // grid's right edge.
    EXPECT_EQ(clip.right, ::GetSystemMetrics(SM_CXSCREEN)) << "the cursor is free again";
  }
  // Gives the centre of a cell in screen coordinates, as the mouse helpers take them. dx shifts
  // the point sideways, so that successive presses fall on different spots.
  CPoint Screen(int row, int col, int dx = 0) {
    CRect rect;
    EXPECT_TRUE(grid->GetCellRect(row, col, &rect));
    CPoint point(rect.CenterPoint().x + dx, rect.CenterPoint().y);
    grid->ClientToScreen(&point);
    return point;
  }
  // The cursor point that puts the dragged heading's left edge on the left
  // edge of the column (the drag window is centred on the cursor).
  CPoint OverColumn(int col) {
    CRect rect;
    EXPECT_TRUE(grid->GetCellRect(0, col, &rect));
    // 30 is half the column width of 60 set in SetUp: with the cursor there, the centred drag
    // window begins at rect.left.
    CPoint point(rect.left + 30, rect.CenterPoint().y);
    grid->ClientToScreen(&point);
    return point;
  }
  CString Order() {
    CString order;
    for (int col = 0; col < grid->GetColumnCount(); ++col) order += grid->GetItemText(0, col) + "|";
    return order;
  }
  // The steps run inside Pump: it delivers the press, the grid enters its drag loop, and each wait
  // of that loop runs one step. Pump comes back after the loop has ended, so the callers can check
  // the result at once.
  void Drag(const CPoint& from, std::vector<std::function<void()>> steps) {
    DragSteps run(std::move(steps));
    MouseMove(from.x, from.y);
    MouseDown(from.x, from.y);
    platform::test::Pump();
    // Without this, a press that started no drag at all would pass the tests that expect an
    // unchanged order.
    EXPECT_GT(run.Done(), 0u) << "the loop waited for the mouse";
  }
  TestLook look;
  HostWindow host;
  CQVGridCtrl* grid = nullptr;
};

// Column 1 dropped over column 4 ends at index 3, since taking it out shifts columns 2 and 3 one
// place left.
TEST_F(ColumnDrag, AHeadingDroppedOnAColumnStandsBeforeItAndKeepsItsSortMark) {
  grid->SetSortColumn(1, TRUE);
  const CPoint from = Screen(0, 1);
  const CPoint to = OverColumn(4);
  // The clip is read in the first step, while the loop holds the cursor, because it is lifted
  // again when the drag ends.
  RECT clip{};
  CRect cell;
  grid->GetCellRect(0, 1, &cell);
  bool shownWithCell = false;
  Drag(from, {[&] {
                ::GetClipCursor(&clip);
                // 80 pixels down is well below the heading row, yet the drop must still count for
                // the heading.
                MouseMove(to.x, to.y + 80);  // downwards is held to the heading
              },
              [&] {
                // This has to wait for the second step: the loop handles the move of the first one
                // in between, and only then can the drag window be measured.
                HWND window = VisibleDragWindow();
                RECT rect{};
                if (window) ::GetWindowRect(window, &rect);
                shownWithCell =
                    window && rect.right - rect.left == cell.Width() && rect.bottom - rect.top == cell.Height();
                MouseUp(to.x, to.y + 80);
              }});
  EXPECT_STREQ("0|2|3|1|4|", Order());
  EXPECT_EQ(3, grid->GetSortColumn()) << "the mark follows its heading";
  EXPECT_EQ(0, grid->GetMouseState());
  EXPECT_TRUE(shownWithCell) << "a drag window of the cell's size followed the cursor";
  CRect window, heading;
  grid->GetWindowRect(&window);
  // Columns have moved by now, but only top and bottom of this cell are used, and they are the
  // same for every heading.
  grid->GetCellRect(0, 1, &heading);
  grid->ClientToScreen(&heading);
  EXPECT_EQ(clip.left, window.left);
  EXPECT_EQ(clip.right, window.right);
  EXPECT_EQ(clip.top, heading.top);
  EXPECT_EQ(clip.bottom, heading.bottom);
  for (int col = 0; col < 5; ++col)
    EXPECT_EQ(grid->GetItemText(0, col)[0] - '0' + 'a', grid->GetItemText(2, col)[0]) << "the cells follow";
}

TEST_F(ColumnDrag, TheRightNeighbourEscapeAndAPlainClickMoveNothing) {
  // Presses apart, so that no two make a double click.
  CPoint from = Screen(0, 1, -12);
  // Column 1 over column 2 is a real drag without effect: the order stays, and because the mouse
  // moved it does not count as a sorting click either.
  const CPoint neighbour = OverColumn(2);
  Drag(from, {[&] { MouseMove(neighbour.x, neighbour.y); }, [&] { MouseUp(neighbour.x, neighbour.y); }});
  EXPECT_STREQ("0|1|2|3|4|", Order()) << "before its own neighbour it stands already";
  EXPECT_EQ(-1, grid->GetSortColumn());

  const CPoint far = OverColumn(4);
  from = Screen(0, 1);
  Drag(from, {[&] { MouseMove(far.x, far.y); }, [&] { platform::test::KeyDown(VK_ESCAPE); }});
  // Escape ended the loop with the button still down. Key and button are released afterwards, and
  // that late release must not be taken for a click on the heading.
  platform::test::KeyUp(VK_ESCAPE);
  MouseUp(far.x, far.y);
  platform::test::Pump();
  EXPECT_STREQ("0|1|2|3|4|", Order()) << "Escape cancels";
  EXPECT_EQ(-1, grid->GetSortColumn()) << "and sorts nothing";

  from = Screen(0, 1, 12);
  // Released where it was pressed, the drag never moved, so it becomes a click and column 1 gets
  // the sort mark.
  Drag(from, {[&] { MouseUp(from.x, from.y); }});
  EXPECT_STREQ("0|1|2|3|4|", Order());
  EXPECT_EQ(1, grid->GetSortColumn()) << "a click without a move sorts the column";
}

TEST_F(ColumnDrag, TheDragImageHoldsTheFocusCell) {
  grid->SetFocusCell(2, 3);
  CPoint hot;
  // The image comes back as a single picture, with the hot spot at the cell's width and height,
  // its lower right corner. The caller owns the list and deletes it; without a focus cell the
  // result is null.
  CImageList* image = grid->CreateDragImage(&hot);
  ASSERT_NE(image, nullptr);
  CRect cell;
  grid->GetCellRect(2, 3, &cell);
  EXPECT_EQ(hot, CPoint(cell.Width(), cell.Height()));
  EXPECT_EQ(1, image->GetImageCount());
  delete image;
  grid->SetFocusCell(-1, -1);
  EXPECT_EQ(grid->CreateDragImage(&hot), nullptr);
}

// A block table whose rows are dragged by their name cell.
class RowDrag : public ::testing::Test {
 protected:
  // nameFirst chooses which column comes first and so lies in the fixed part, Name or Code. The
  // table is set up before it has rows, then filled by a second InitTable with RowList, which
  // comes after SetRowStocks.
  void Build(bool nameFirst) {
    // The table is handed pointers into this vector, and Order works out indexes from them, so it
    // must not grow or shrink once the rows are set.
    stocks.assign(5, StockUserInfo());
    for (int i = 0; i < 5; ++i) {
      stocks[i].codeInfo.type = 0x6100;
      std::snprintf(stocks[i].codeInfo.code, 7, "D%05d", i);
      std::snprintf(stocks[i].name, sizeof stocks[i].name, "m%d", i);
    }
    table = new Table;
    table->AddColumn(nameFirst ? ColumnId::Name : ColumnId::Code);
    table->AddColumn(ColumnId::Price);
    table->AddColumn(nameFirst ? ColumnId::Code : ColumnId::Name);
    ASSERT_NE(0u, table->Create(CRect(0, 0, 400, 300), &host, 0));
    GridTableInit setup;
    table->InitTable(setup);
    CArray<StockUserInfo*, StockUserInfo*> rows;
    for (StockUserInfo& stock : stocks) rows.Add(&stock);
    table->SetRowStocks(rows);
    GridTableInit fill;
    fill.options = TableInit::RowList;
    table->InitTable(fill);
    ASSERT_GE(table->GetFixedColumnCount(), 1);
    platform::test::Pump();
  }
  CPoint Screen(int row, int col, int dx = 0) {
    CRect rect;
    EXPECT_TRUE(table->GetCellRect(row, col, &rect));
    CPoint point = rect.CenterPoint() + CPoint(dx, 0);
    table->ClientToScreen(&point);
    return point;
  }
  // Lists, from row 1 down, which stock each row shows, as its index in stocks. Row 0 is skipped
  // and a row without a stock reads -1.
  std::vector<int> Order() {
    std::vector<int> order;
    for (int i = 1; i < table->GetRowStockCount(); ++i)
      order.push_back(table->GetRowStockByIndex(i) ? static_cast<int>(table->GetRowStockByIndex(i) - &stocks[0]) : -1);
    return order;
  }
  // Unlike the column version this does not demand that a step ran, because one test expects no
  // drag loop at all. In that case the button is still down on return.
  void Drag(const CPoint& from, const CPoint& to) {
    DragSteps run({[&] { MouseMove(to.x, to.y); }, [&] { MouseUp(to.x, to.y); }});
    MouseMove(from.x, from.y);
    MouseDown(from.x, from.y);
    platform::test::Pump();
  }

  class Table : public CQVGridTable {
   public:
    int AllowsDropOutside() override { return outside; }
    int outside = 0;
  };
  // The window dropped rows go to.
  class DropTarget : public CWnd {
   public:
    // Stands in for a page that takes dropped rows: it notes the payload pointer and answers 1.
    // The local struct has to keep the layout of the record the grid sends, or payload is read
    // from the wrong place.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message == WM_USER + 101) {
        const struct {
          int kind;
          CQVGridCtrl* source;
          void* payload;
        }* record = reinterpret_cast<decltype(record)>(lParam);
        payloads.push_back(record->payload);
        return 1;
      }
      return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<void*> payloads;
  };

  TestLook look;
  TempProgramFolder folder;
  HostWindow host{600, 400};
  std::vector<StockUserInfo> stocks;
  Table* table = nullptr;
};

// Row 1 shows stock 0 and row 4 stock 3. With stock 0 out the list is 1, 2, 3, 4, and it goes back
// in before stock 3.
TEST_F(RowDrag, ARowDraggedByItsNameLandsOnTheRowBelowTheCursor) {
  Build(true);
  const int name = table->FindColumnIndex(ColumnId::Name);
  ASSERT_LT(name, table->GetFixedColumnCount());
  Drag(Screen(1, name), Screen(4, name));
  EXPECT_EQ(Order(), (std::vector<int>{1, 2, 0, 3, 4})) << "taken out first, so it lands above row 4";
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_FALSE(AnyDragWindow());
}

TEST_F(RowDrag, AnotherFixedColumnStartsNoDrag) {
  Build(false);
  ASSERT_NE(table->FindColumnIndex(ColumnId::Code), -1);
  const int code = table->FindColumnIndex(ColumnId::Code);
  ASSERT_LT(code, table->GetFixedColumnCount());
  Drag(Screen(1, code), Screen(4, code));
  EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3, 4}));
  // No loop ran the releasing step, so the button is let go here, leaving no press behind for the
  // next test.
  MouseUp(Screen(4, code).x, Screen(4, code).y);
  platform::test::Pump();
}

// Three drops at the same outside point: the grid forbids it, the grid allows it, and the grid
// allows it but has no target. Rows stay in place, since a drop outside hands over a stock and
// does not take it out of the table.
TEST_F(RowDrag, ADropOutsideReachesTheTargetOnlyWhenTheGridAllowsIt) {
  Build(true);
  DropTarget page;
  ASSERT_TRUE(page.Create(nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), &host, 4));
  table->m_pDropTargetWnd = &page;
  const int name = table->FindColumnIndex(ColumnId::Name);
  CRect window;
  table->GetWindowRect(&window);
  const CPoint outside(window.right + 50, window.top + 40);
  // Presses apart, so that no two make a double click.
  Drag(Screen(2, name, -10), outside);
  EXPECT_TRUE(page.payloads.empty()) << "the grid keeps its rows by default";
  table->outside = 1;
  Drag(Screen(2, name, 10), outside);
  ASSERT_EQ(page.payloads.size(), 1u);
  // Row 2 shows stock 1, and the payload is the table's own pointer to it, not a copy.
  EXPECT_EQ(page.payloads[0], &stocks[1]);
  EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3, 4}));
  // Also keeps the table from pointing at page, a local that is destroyed when the test ends.
  table->m_pDropTargetWnd = nullptr;
  Drag(Screen(2, name), outside);
  EXPECT_EQ(page.payloads.size(), 1u) << "without a target nothing is sent";
}

}  // namespace
