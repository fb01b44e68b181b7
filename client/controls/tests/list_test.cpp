// The list core: sorting by a clicked column (numbers and texts), colours and
// item data that follow their rows, owned item data freed once, column keys,
// key notifications, the drawn rows and header; the drawn scroll bars over a
// 10,000-row list; the tree list's nodes.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "client/controls/ListControl.h"
#include "client/controls/SchemeLink.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "support.h"

namespace {
// MakeList gives this id to its lists, and NotifyParent records row notifications from this id
// only.
constexpr int kListId = 100;

// Keeps the code and row of every row notification from a list.
class NotifyParent : public ParentWindow {
 public:
  std::vector<std::pair<int, int>> rowNotifies;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_NOTIFY) {
      // Other WM_NOTIFY messages point at other structures that share only the leading header, so
      // the row is read last, once the id and the code have shown that this is a row notification.
      const auto* notify = reinterpret_cast<const ListRowNotify*>(lParam);
      if (notify->header.idFrom == kListId && int(wParam) == int(notify->header.code) &&
          (notify->header.code == NM_DBLCLK || notify->header.code == NM_CLICK))
        rowNotifies.emplace_back(int(notify->header.code), notify->row);
    }
    return ParentWindow::WindowProc(message, wParam, lParam);
  }
};

// Counts its living copies, so that a double free or a leak shows.
struct Tracked {
  static int alive;
  Tracked() { ++alive; }
  ~Tracked() { --alive; }
};
int Tracked::alive = 0;

// ASSERT_TRUE leaves only this helper, so after a failed Create the calling test still runs on.
// Every column is 80 pixels wide, and the tests count on it: x 20 lies in the first column and x
// 100 in the second.
template <class List>
void MakeList(List& list, CWnd& parent, std::initializer_list<const char*> columns,
              CRect rect = CRect(0, 0, 300, 200)) {
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, rect, &parent, kListId));
  int column = 0;
  for (const char* caption : columns) list.InsertColumn(column++, caption, LVCFMT_LEFT, 80);
}

std::vector<std::string> Column(CListCtrl& list, int column) {
  std::vector<std::string> texts;
  for (int row = 0; row < list.GetItemCount(); ++row) texts.emplace_back(list.GetItemText(row, column).GetString());
  return texts;
}

// The point is in the list's client coordinates: the caller picks the column through x, and y is
// the middle of the row, clear of the separator line.
CPoint RowPoint(CListCtrl& list, int row, int x) {
  CRect rect;
  list.GetItemRect(row, &rect, LVIR_BOUNDS);
  return CPoint(x, rect.CenterPoint().y);
}
}  // namespace

TEST(ListSort, NumbersAndTextsByTheTable) {
  // The last field tells whether the column was compared as numbers (1) or as texts (0). It
  // explains the order of the times: the colon makes them texts, and "10:30:00" comes before
  // "9:00:00" because '1' sorts before '9'.
  struct Case {
    const char* name;
    std::vector<const char*> cells;
    int direction;
    std::vector<std::string> sorted;
    int numeric;
  } cases[] = {
      {"thousands and sign", {"1,200", "-5", "300"}, kSortAscending, {"-5", "300", "1,200"}, 1},
      {"descending numbers", {"2.5", "-10", "2.25"}, kSortDescending, {"2.5", "2.25", "-10"}, 1},
      {"dates by their digits",
       {"2024-01-05", "2023-12-31", "2024-01-04"},
       kSortAscending,
       {"2023-12-31", "2024-01-04", "2024-01-05"},
       1},
      {"a time is text", {"10:30:00", "9:00:00", "11:00:00"}, kSortAscending, {"10:30:00", "11:00:00", "9:00:00"}, 0},
      {"text without case", {"b", "A", "c"}, kSortAscending, {"A", "b", "c"}, 0},
      {"text descending", {"黄金", "Ag", "白银"}, kSortDescending, {"黄金", "白银", "Ag"}, 0},
      {"empty cells are numbers", {"3", "", "1"}, kSortAscending, {"", "1", "3"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParentWindow parent;
    CListControl list;
    MakeList(list, parent, {"value", "other"});
    for (size_t i = 0; i < c.cells.size(); ++i) list.InsertItem(int(i), c.cells[i]);
    list.SortColumn(0, c.direction);
    EXPECT_EQ(Column(list, 0), c.sorted);
    EXPECT_EQ(list.GetSortParam().numeric, c.numeric);
  }
}

TEST(ListSort, NumericTextTest) {
  struct Case {
    const char* text;
    BOOL numeric;
  } cases[] = {{"", TRUE},       {"-5", TRUE},  {"1,200.50", TRUE}, {"2024-01-05", TRUE},
               {"10:30", FALSE}, {".5", FALSE}, {"5a", FALSE},      {"+5", FALSE}};
  // Digits may be mixed with commas, dots and dashes, and a leading minus is accepted, but a
  // leading dot or plus, a letter or a colon makes the cell a text. An empty cell counts as a
  // number, so gaps do not turn a price column into texts.
  for (const Case& c : cases) EXPECT_EQ(CSortListCtrl::IsNumericText(c.text), c.numeric) << c.text;
  // Commas are dropped and a leading minus is the sign. Dashes further in are dropped too, so
  // 2024-01-05 becomes 20240105, and dates compare in calendar order.
  EXPECT_DOUBLE_EQ(CSortListCtrl::NumericValue("-1,234.5"), -1234.5);
  EXPECT_DOUBLE_EQ(CSortListCtrl::NumericValue("2024-01-05"), 20240105.0);
}

TEST(ListSort, HeaderClicksToggleAndTheTriangleFollows) {
  ParentWindow parent;
  CListControl list;
  MakeList(list, parent, {"price", "name"});
  const char* prices[] = {"2", "3", "1"};
  for (int i = 0; i < 3; ++i) list.InsertItem(i, prices[i]);
  HWND header = list.GetListHeader().GetSafeHwnd();
  ASSERT_TRUE(header);
  // The first click on a column sorts it descending, the next ascending.
  platform::test::Click(header, 20, 10);
  platform::test::Pump();
  // The clicks at x 20 fall on the first header item, which spans 0 to 80. The list sorts its rows
  // and the header keeps the mark, so both are checked after each click.
  EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"3", "2", "1"}));
  EXPECT_EQ(list.GetListHeader().GetSortMark().column, 0);
  EXPECT_EQ(list.GetListHeader().GetSortMark().ascending, 0);
  platform::test::Click(header, 20, 10);
  platform::test::Pump();
  EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(list.GetListHeader().GetSortMark().ascending, 1);

  // The sorted item shows the triangle in its own colour.
  CRect item;
  list.GetListHeader().GetItemRect(0, &item);
  // The probe is 11 pixels in from the item's right edge, which is x 69 for an 80-pixel item
  // starting at 0.
  EXPECT_EQ(ClientPixelAt(header, item.right - 11, 11), RGB(86, 125, 177));
  // A column whose mark was cleared by another column's sort starts
  // ascending.
  platform::test::Click(header, 100, 10);
  platform::test::Pump();
  // x 100 is in the second item, 80 to 160. The header holds a single mark, so sorting this column
  // takes the mark away from the first.
  EXPECT_EQ(list.GetListHeader().GetSortMark().column, 1);
  platform::test::Click(header, 20, 10);
  platform::test::Pump();
  EXPECT_EQ(list.GetListHeader().GetSortMark().ascending, 1);

  // The last sort was ascending, so one more click on this column would turn the order to 3, 2, 1.
  // The unchanged order shows that the click was ignored.
  list.SetSortable(false);
  platform::test::Click(header, 20, 10);
  platform::test::Pump();
  EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"1", "2", "3"}));
}

TEST(ListHeader, DividerDoubleClicksDoNotSizeTheColumn) {
  ParentWindow parent;
  CListControl list;
  MakeList(list, parent, {"price", "name"});
  // The text has to be wider than the 80-pixel column: a header fitting the column to its content
  // on a divider double click would then change the width.
  list.InsertItem(0, "a much longer text than the column shows");
  HWND header = list.GetListHeader().GetSafeHwnd();
  POINT divider{80, 10};  // the first item's right edge
  ::ClientToScreen(header, &divider);
  // Two quick press and release pairs at one spot make the double click. The messages are pumped
  // after each half so that the header handles them in turn.
  for (int click = 0; click < 2; ++click) {
    platform::test::MouseDown(divider.x, divider.y);
    PumpTranslated(parent.GetSafeHwnd());
    platform::test::MouseUp(divider.x, divider.y);
    PumpTranslated(parent.GetSafeHwnd());
  }
  EXPECT_EQ(list.GetColumnWidth(0), 80);
}

TEST(ListSort, ALonelyColumnSortsAndStaysAlone) {
  ParentWindow parent;
  CListControl list;
  MakeList(list, parent, {"only"});
  list.InsertItem(0, "b");
  list.InsertItem(1, "a");
  list.SortColumn(0, kSortAscending);
  EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"a", "b"}));
  // Counting the columns after the sort shows that sorting leaves no extra column behind.
  EXPECT_EQ(list.GetColumnCount(), 1);
}

TEST(ListSort, ColoursAndItemDataFollowTheirRows) {
  ParentWindow parent;
  CListControl list;
  // The item data points into an array on the stack, so the list must not own it; freeing it with
  // the rows would corrupt memory.
  list.SetOwnItemData(false);
  MakeList(list, parent, {"value"});
  const char* cells[] = {"30", "10", "20"};
  int data[3] = {0, 1, 2};
  for (int i = 0; i < 3; ++i) list.InsertItemWithData(i, DWORD_PTR(&data[i]));
  for (int i = 0; i < 3; ++i) list.SetItemText(i, 0, cells[i]);
  list.SetCellColor(0, 0, RGB(255, 0, 0), RGB(1, 1, 1));   // "30"
  // Column -1 colours the whole row. Looking up cell (0, 0) after the sort finds this entry,
  // although no colour was set for that cell itself.
  list.SetCellColor(1, -1, RGB(0, 0, 255), RGB(1, 1, 1));  // the row of "10"
  list.SortColumn(0, kSortAscending);
  ASSERT_EQ(Column(list, 0), (std::vector<std::string>{"10", "20", "30"}));
  // The ascending order 10, 20, 30 takes the old rows 1, 2, 0, so the data pointers must appear in
  // that same order.
  EXPECT_EQ(list.GetRowData(0), &data[1]);
  EXPECT_EQ(list.GetRowData(1), &data[2]);
  EXPECT_EQ(list.GetRowData(2), &data[0]);
  ASSERT_TRUE(list.FindCellColor(2, 0));
  EXPECT_EQ(list.FindCellColor(2, 0)->text, RGB(255, 0, 0));
  ASSERT_TRUE(list.FindCellColor(0, 0));
  EXPECT_EQ(list.FindCellColor(0, 0)->text, RGB(0, 0, 255));
  // The row of "20" never had a colour. A null here shows that the entries moved with their rows
  // and did not stay at their old positions.
  EXPECT_EQ(list.FindCellColor(1, 0), nullptr);
}

TEST(ListRows, OwnedItemDataIsFreedOnce) {
  Tracked::alive = 0;
  {
    ParentWindow parent;
    CListControl list;
    // The list is told the type before any row exists, because item data is a bare DWORD_PTR and a
    // Tracked can only be destroyed properly when its type is known.
    list.SetOwnedItemType<Tracked>();
    MakeList(list, parent, {"a"});
    for (int i = 0; i < 4; ++i) EXPECT_EQ(list.InsertItemWithData(i, DWORD_PTR(new Tracked)), i);
    list.InsertItemWithData(4, 0);  // no data to free
    EXPECT_EQ(Tracked::alive, 4);
    EXPECT_TRUE(list.DeleteItem(1));
    EXPECT_EQ(Tracked::alive, 3);
    // Row 10 is past the end, so the call fails and removes nothing.
    EXPECT_FALSE(list.DeleteItem(10));
    list.SortColumn(0, kSortAscending);
    // Sorting through SortColumn puts no mark on the header; only the header clicks do that.
    // Column -1 means that no column is marked.
    EXPECT_EQ(list.GetListHeader().GetSortMark().column, -1);
    // The mark is set by hand from the list's last sort, so that DeleteAllItems has a mark to
    // clear. Otherwise the check for -1 after it would pass without testing anything.
    list.GetListHeader().SetSortMark(list.GetSortParam());
    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(Tracked::alive, 0);
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.GetListHeader().GetSortMark().column, -1);
    // Rows left when the window goes are freed with it.
    list.InsertItemWithData(0, DWORD_PTR(new Tracked));
    list.InsertItemWithData(1, DWORD_PTR(new Tracked));
    list.DestroyWindow();
    EXPECT_EQ(Tracked::alive, 0);
  }
  {
    // Data given by each road alone is freed with the rows.
    ParentWindow parent;
    CListControl list;
    list.SetOwnedItemType<Tracked>();
    MakeList(list, parent, {"a"});
    // The three ways go round InsertItemWithData: an insert through the base class, the base
    // class's SetItemData, and a message sent straight to the window. Ownership therefore cannot
    // depend on the list's own methods having seen the pointer; what the rows hold when they go is
    // what counts.
    const std::function<void(int)> roads[] = {
        [&](int row) { list.CListCtrl::InsertItem(LVIF_TEXT | LVIF_PARAM, row, "p", 0, 0, 0, LPARAM(new Tracked)); },
        [&](int row) { list.CListCtrl::SetItemData(list.InsertItem(row, "q"), DWORD_PTR(new Tracked)); },
        [&](int row) {
          LVITEMA item{};
          item.mask = LVIF_PARAM;
          item.iItem = list.InsertItem(row, "r");
          item.lParam = LPARAM(new Tracked);
          ::SendMessage(list.GetSafeHwnd(), LVM_SETITEMA, 0, LPARAM(&item));
        }};
    for (const auto& road : roads) {
      // Each way leaves three living objects and must be back at 0 before the next one starts, so
      // a leak is reported for the way that caused it.
      for (int row = 0; row < 3; ++row) road(row);
      EXPECT_EQ(Tracked::alive, 3);
      list.DeleteAllItems();
      EXPECT_EQ(Tracked::alive, 0);
    }
  }
  // A list that does not own its data leaves it alone.
  ParentWindow parent;
  CListControl list;
  list.SetOwnItemData(false);
  MakeList(list, parent, {"a"});
  // The object is on the stack and brings the count from 0 to 1. If the list destroyed it with its
  // row, the count would fall back to 0.
  Tracked kept;
  list.InsertItemWithData(0, DWORD_PTR(&kept));
  list.DeleteAllItems();
  EXPECT_EQ(Tracked::alive, 1);
}

TEST(ListColumns, KeysHiddenColumnsAndLockedDividers) {
  ParentWindow parent;
  CListCtlEx list;
  MakeList(list, parent, {"代码", "名称", "价格"});
  // Keys belong to columns by position, so "price" is column 2. The tests go by key from here on,
  // whatever the captions say.
  list.SetColumnKeys({"code", "name", "price"});
  list.InsertItem(0, "Au99.99");
  list.SetItemTextByKey(0, "price", "420.50");
  EXPECT_FALSE(list.SetItemTextByKey(0, "missing", "x"));
  EXPECT_EQ(list.FindColumnById("price"), 2);
  EXPECT_EQ(list.FindColumnById("missing"), -1);
  EXPECT_EQ(list.GetColumnKey(1), CString("name"));
  EXPECT_EQ(list.GetColumnKey(7), CString(""));
  EXPECT_EQ(list.GetCellTextById(0, "price"), CString("420.50"));
  EXPECT_EQ(list.FindRowByCellText("code", "Au99.99", 0), 0);
  // The search compares upper and lower case as different, and -1 means that no row matched.
  EXPECT_EQ(list.FindRowByCellText("code", "au99.99", 0), -1);
  EXPECT_EQ(list.GetColumnInfo(3), nullptr);

  // Hiding sets the column's width to 0 and locks its divider, so the user cannot drag it open
  // again. The column keeps its index, and an unknown key changes nothing.
  list.HideColumn("name");
  list.HideColumn("missing");
  EXPECT_EQ(list.GetColumnWidth(1), 0);
  EXPECT_TRUE(list.IsColumnLocked(1));
  EXPECT_FALSE(list.IsColumnLocked(2));
  EXPECT_TRUE(list.IsColumnLocked(3));  // no column info

  // Dragging a divider starts only for an unlocked column.
  HWND header = list.GetListHeader().GetSafeHwnd();
  // The message is the one a header sends its parent before a drag, and a nonzero answer forbids
  // the drag. Item 1 is hidden and item 3 has no column info, so both are refused; item 2 is free.
  for (int item : {1, 3, 2}) {
    NMHEADER track{};
    track.hdr.hwndFrom = header;
    track.hdr.idFrom = 0;
    track.hdr.code = HDN_BEGINTRACKA;
    track.iItem = item;
    const LRESULT refused = list.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&track));
    EXPECT_EQ(refused, item == 2 ? 0 : 1) << item;
  }
  // Colours set by key end up in the same store as those set by index. The unknown key adds no
  // entry, which leaves a count of 1.
  list.SetCellColor(0, "price", RGB(9, 9, 9), 0);
  list.SetCellColor(0, "missing", RGB(8, 8, 8), 0);
  EXPECT_EQ(list.CellColorCount(), 1u);
  // Unlike DeleteAllItems, which the other tests use to clear the rows, this takes the columns
  // away as well.
  list.ResetList();
  EXPECT_EQ(list.GetColumnCount(), 0);
  EXPECT_EQ(list.GetItemCount(), 0);
}

TEST(ListKeys, EnterAndArrowsTellTheParentOfRowsInTheList) {
  NotifyParent parent;
  CListControl list;
  MakeList(list, parent, {"a"});
  for (int i = 0; i < 3; ++i) list.InsertItem(i, "r");
  list.SetFocus();
  // Nothing is told while the flags are off.
  KeyTranslated(parent.GetSafeHwnd(), VK_RETURN);
  EXPECT_TRUE(parent.rowNotifies.empty());
  // Both flags are switched on together: the Enter key and the arrow keys are covered by the
  // checks that follow.
  list.SetKeyNotify(true, true);
  list.SetSelectionMark(-1);
  KeyTranslated(parent.GetSafeHwnd(), VK_RETURN);  // no selection mark: nothing
  EXPECT_TRUE(parent.rowNotifies.empty());
  list.SetSelectionMark(1);
  KeyTranslated(parent.GetSafeHwnd(), VK_RETURN);
  list.SetSelectionMark(0);
  KeyTranslated(parent.GetSafeHwnd(), VK_UP);  // above the first row: nothing
  // The mark is set again before each key, so every step starts from a known row whatever the
  // previous key did to the selection.
  list.SetSelectionMark(0);
  KeyTranslated(parent.GetSafeHwnd(), VK_DOWN);
  list.SetSelectionMark(2);
  KeyTranslated(parent.GetSafeHwnd(), VK_DOWN);  // below the last row: nothing
  // Enter reports the marked row as a double click. An arrow reports the row it leads to as a
  // click: down from 0 gives 1, while up from 0 gives -1 and down from 2 gives 3, both outside the
  // rows 0 to 2 and so not told.
  EXPECT_EQ(parent.rowNotifies, (std::vector<std::pair<int, int>>{{NM_DBLCLK, 1}, {NM_CLICK, 1}}));
}

TEST(ListDrawing, RowsSeparatorsSelectionAndHeaderInTheirColours) {
  ParentWindow parent;
  CListControl list;
  MakeList(list, parent, {"a", "b"});
  // At 150 pixels the second column covers x 80 to 230, so the probe at x 160 is well inside it
  // and away from the texts of the first column.
  list.SetColumnWidth(1, 150);
  for (int i = 0; i < 3; ++i) list.InsertItem(i, "x");
  list.SetItemHeight(30);
  list.SetEvenRowColor(RGB(200, 0, 0));
  list.SetOddRowColor(RGB(0, 200, 0));
  list.SetSelectedColor(RGB(0, 0, 200));
  list.SetGridLineColor(RGB(90, 90, 90));
  list.GetListHeader().SetBkColor(RGB(10, 20, 30));
  list.GetListHeader().SetSplitterColor(RGB(40, 50, 60));
  // Row 2 is an even row, so its selection colour also shows that selection wins over the
  // alternating colours.
  list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  CRect row;
  ASSERT_TRUE(list.GetItemRect(0, &row, LVIR_BOUNDS));
  EXPECT_EQ(row.Height(), 30);
  // Row rectangles are measured from the top of the list's client area, which includes the header,
  // so the first row starts at the header's height.
  EXPECT_EQ(row.top, list.GetListHeader().GetHeight());
  HWND hwnd = list.GetSafeHwnd();
  const int x = 160;  // an empty cell of the second column
  EXPECT_EQ(ClientPixelAt(hwnd, x, RowPoint(list, 0, x).y), RGB(200, 0, 0));
  EXPECT_EQ(ClientPixelAt(hwnd, x, RowPoint(list, 1, x).y), RGB(0, 200, 0));
  EXPECT_EQ(ClientPixelAt(hwnd, x, RowPoint(list, 2, x).y), RGB(0, 0, 200));
  EXPECT_EQ(ClientPixelAt(hwnd, x, row.bottom - 1), RGB(90, 90, 90));
  // A focused row of a list without the keyboard focus: the selection
  // colour's value less 100.
  parent.SetFocus();
  list.SetItemState(1, LVIS_FOCUSED, LVIS_FOCUSED);
  // The 100 is taken from the whole colour value and not from each channel. RGB(0, 0, 200) is
  // 0xC80000, and less 100 it is 0xC7FF9C, which is red 156, green 255 and blue 199.
  EXPECT_EQ(ClientPixelAt(hwnd, x, RowPoint(list, 1, x).y), COLORREF(RGB(0, 0, 200) - 100));
  HWND header = list.GetListHeader().GetSafeHwnd();
  EXPECT_EQ(ClientPixelAt(header, 40, 10), RGB(10, 20, 30));
  EXPECT_EQ(ClientPixelAt(header, 79, 10), RGB(40, 50, 60));  // the first item's right edge
}

TEST(ListDrawing, TheFrameFollowsTheColourScheme) {
  SchemeColors scheme(
      {{"clrbk", RGB(1, 2, 3)}, {"clrFrameBorder", RGB(10, 120, 200)}, {"clrEditDisable", RGB(7, 7, 7)}});
  ParentWindow parent;
  CListControl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT, CRect(0, 0, 200, 100), &parent, kListId));
  list.Invalidate();
  // The point lies on the one-pixel left border, halfway down the 100-pixel window.
  EXPECT_EQ(PixelAt(list.GetSafeHwnd(), 0, 50), RGB(10, 120, 200));
  scheme.Set("clrFrameBorder", RGB(200, 30, 30));
  // Setting the colour changes the scheme alone; the group message tells the controls about it.
  // WM_NCPAINT with 1 then asks for the whole frame to be painted again.
  CMsgNotifyMgr::Instance().Notify(kGroupColorScheme, kMsgColorSchemeChanged, 0, 0);
  list.SendMessage(WM_NCPAINT, 1, 0);
  EXPECT_EQ(PixelAt(list.GetSafeHwnd(), 0, 50), RGB(200, 30, 30));
}

TEST(ListDrawing, TheWheelScrollsOnlyWhatDoesNotFit) {
  ParentWindow parent;
  CListControl list;
  MakeList(list, parent, {"a"});
  list.SetItemHeight(20);
  for (int i = 0; i < 3; ++i) list.InsertItem(i, "r");
  // The list has the focus and the cursor is over its middle, so the wheel message reaches it
  // whichever of the two decides.
  list.SetFocus();
  CRect screen;
  list.GetWindowRect(&screen);
  platform::test::MouseWheel(screen.CenterPoint().x, screen.CenterPoint().y, -WHEEL_DELTA);
  platform::test::Pump();
  // Three rows of 20 pixels need 60 and fit into the 200-pixel list, so the wheel has nothing to
  // move. With 40 rows the need is 800 pixels, and the same turn scrolls.
  EXPECT_EQ(list.GetTopIndex(), 0);
  for (int i = 3; i < 40; ++i) list.InsertItem(i, "r");
  platform::test::MouseWheel(screen.CenterPoint().x, screen.CenterPoint().y, -WHEEL_DELTA);
  platform::test::Pump();
  EXPECT_GT(list.GetTopIndex(), 0);
}

namespace {
// The pixels of an area of a device context, row by row.
std::vector<COLORREF> PixelsOf(HDC dc, const CRect& area) {
  HDC memory = ::CreateCompatibleDC(dc);
  HBITMAP bitmap = ::CreateCompatibleBitmap(dc, area.Width(), area.Height());
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, area.Width(), area.Height(), dc, area.left, area.top, SRCCOPY);
  ::SelectObject(memory, old);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = area.Width();
  // The negative height asks for the rows from top to bottom, so the pixel at (x, y) is at index y
  // * width + x. Callers turn an index back into a position on that basis.
  info.bmiHeader.biHeight = -area.Height();
  info.bmiHeader.biPlanes = 1;
  // With 32 bits a pixel fills one element and rows need no padding. Red and blue lie the other
  // way round than in a COLORREF, so these values are good for comparing with each other but not
  // with RGB().
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<COLORREF> pixels(size_t(area.Width()) * size_t(area.Height()));
  ::GetDIBits(memory, bitmap, 0, UINT(area.Height()), pixels.data(), &info, DIB_RGB_COLORS);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  return pixels;
}

// The rows drawn one cell at a time, as the list's drawing is laid down: the
// list view's colour under the header, then for each row on screen every
// cell from the last column to the first filled with the row's colour and
// its text written in it, and the row's separator.
void PaintCellByCell(CListControl& list, HDC dc, const CRect& client, int headerHeight) {
  FillRectColor(dc, CRect(0, headerHeight, client.right, client.bottom), list.GetBkColor());
  ::IntersectClipRect(dc, 0, headerHeight, client.right, client.bottom);
  // A list without a font of its own is drawn in the font its window reports, so the measured text
  // matches in both cases.
  CFont* listFont = list.GetListFont();
  HFONT font = listFont ? HFONT(listFont->GetSafeHandle()) : HFONT(list.SendMessage(WM_GETFONT));
  HGDIOBJ oldFont = ::SelectObject(dc, font);
  for (int row = list.GetTopIndex(); row < list.GetItemCount(); ++row) {
    CRect rowRect;
    list.GetItemRect(row, &rowRect, LVIR_BOUNDS);
    if (rowRect.top >= client.bottom) break;
    // The order of these tests sets the precedence. Focus replaces the alternating colour, with
    // the full selection colour only while the list has the keyboard focus, and selection comes
    // last, so a row both focused and selected never shows the shifted colour.
    COLORREF background = row % 2 == 0 ? list.GetEvenRowColor() : list.GetOddRowColor();
    const UINT state = list.GetItemState(row, LVIS_FOCUSED | LVIS_SELECTED);
    if ((state & LVIS_FOCUSED) && ::GetFocus() == list.GetSafeHwnd()) background = list.GetSelectedColor();
    else if (state & LVIS_FOCUSED) background = list.GetSelectedColor() - kFocusedRowShift;
    if (state & LVIS_SELECTED) background = list.GetSelectedColor();
    for (int column = list.GetColumnCount() - 1; column >= 0; --column) {
      CRect cell;
      if (!list.GetSubItemRect(row, column, LVIR_LABEL, cell)) continue;
      // The label rectangle may leave out the space before the first column's text. Starting at
      // the row's left edge fills that strip with the row's colour too.
      if (column == 0) cell.left = rowRect.left;
      if (cell.right <= client.left || cell.left >= client.right) continue;
      FillRectColor(dc, cell, background);
      // The cell shrinks only after it has been filled: the colour covers the full width while the
      // text keeps 5 pixels of room on each side. A 70-pixel cell leaves 60 for its text.
      cell.DeflateRect(5, 0);
      // Only the text colour of the entry is used. The cell's background stays the row's colour
      // even when the entry carries a background of its own.
      const CListControl::GridColor* entry = list.FindCellColor(row, column);
      ::SetTextColor(dc, entry ? entry->text : list.GetTextColor());
      ::SetBkMode(dc, TRANSPARENT);
      const CString text = list.GetItemText(row, column);
      ::DrawText(dc, text, -1, &cell, list.GetColumnFormat(column));
    }
    // The separator comes after the cells because their fill covers the row's last pixel line. The
    // pen is taken out of the device context before it is deleted, as GDI requires.
    HPEN pen = ::CreatePen(PS_SOLID, 1, list.GetGridLineColor());
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    ::MoveToEx(dc, rowRect.left, rowRect.bottom - 1, nullptr);
    ::LineTo(dc, rowRect.right, rowRect.bottom - 1);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);
  }
  ::SelectObject(dc, oldFont);
}

// Paints the list and compares what lies below its header with the rows
// drawn cell by cell; the first differing pixel is named.
void ExpectRowsDrawnCellByCell(CListControl& list, const char* what) {
  SCOPED_TRACE(what);
  list.Invalidate();
  platform::test::Pump();
  CRect client;
  list.GetClientRect(&client);
  const int headerHeight = list.GetListHeader().GetHeight();
  const CRect area(0, headerHeight, client.right, client.bottom);
  HDC screen = ::GetDC(list.GetSafeHwnd());
  const std::vector<COLORREF> painted = PixelsOf(screen, area);
  HDC memory = ::CreateCompatibleDC(screen);
  // The bitmap is made to match the screen's context; one made for the fresh memory context would
  // be monochrome and lose the colours.
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, client.Width(), client.Height());
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  PaintCellByCell(list, memory, client, headerHeight);
  ::SelectClipRgn(memory, nullptr);
  const std::vector<COLORREF> expected = PixelsOf(memory, area);
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(list.GetSafeHwnd(), screen);
  // The loop indexes both vectors by the size of the first, so unequal sizes have to stop the
  // comparison here.
  ASSERT_EQ(painted.size(), expected.size());
  size_t differing = 0, first = 0;
  for (size_t i = 0; i < painted.size(); ++i)
    if (painted[i] != expected[i] && differing++ == 0) first = i;
  EXPECT_EQ(differing, 0u) << "first at x " << first % size_t(area.Width()) << ", y "
                           << headerHeight + int(first / size_t(area.Width()));
}

// Rows of texts longer and shorter than their cells in four alignments
// (one column hidden), with a selected row, a focused row, a coloured cell
// and room to the right and below; then in colours where even rows share
// the list view's own; then wider than the list and scrolled both ways.
template <class List>
void FillPictureList(List& list, CWnd& parent) {
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &parent, kListId));
  const struct {
    const char* caption;
    int format, width;
  } columns[] = {{"a", LVCFMT_LEFT, 70}, {"b", LVCFMT_RIGHT, 60}, {"c", LVCFMT_CENTER, 0}, {"d", LVCFMT_CENTER, 45}};
  // The widths add up to 175, which leaves 125 of the 300 pixels to the right of the last column.
  // The column of width 0 still gets texts, so drawing has to cope with a cell that has no room.
  for (int column = 0; column < 4; ++column)
    list.InsertColumn(column, columns[column].caption, columns[column].format, columns[column].width);
  list.SetItemHeight(18);
  for (int row = 0; row < 6; ++row) {
    list.InsertItem(row, row % 2 ? "合约 Au(T+D) 很长的名字" : "Ag");
    list.SetItemText(row, 1, row % 3 ? "1,234.56" : "-7");
    list.SetItemText(row, 2, "hidden");
    list.SetItemText(row, 3, row % 2 ? "买入开仓" : "W");
  }
  // Selection and focus sit on different rows so that each colour can be seen. The parent takes
  // the keyboard focus at the end, which gives row 3 the shifted colour until a test focuses the
  // list.
  list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  list.SetItemState(3, LVIS_FOCUSED, LVIS_FOCUSED);
  list.SetCellColor(1, 1, RGB(220, 0, 0), RGB(255, 255, 255));
  parent.SetFocus();
}

// The header's picture, painted now.
std::vector<COLORREF> HeaderPicture(CListHeaderCtrl& header) {
  header.Invalidate();
  platform::test::Pump();
  CRect client;
  header.GetClientRect(&client);
  HDC screen = ::GetDC(header.GetSafeHwnd());
  std::vector<COLORREF> pixels = PixelsOf(screen, client);
  ::ReleaseDC(header.GetSafeHwnd(), screen);
  return pixels;
}

template <class List>
void ExpectPicturesCellByCell(const char* kind) {
  SCOPED_TRACE(kind);
  ParentWindow parent;
  List list;
  FillPictureList(list, parent);
  // The header paints into the bitmap it kept from a paint with the sort
  // triangle as into a new one.
  CListHeaderCtrl& header = list.GetListHeader();
  header.SetSortMark(SortParam{&list, 1, 0, 1});
  HeaderPicture(header);
  header.ClearSortMark();
  const std::vector<COLORREF> kept = HeaderPicture(header);
  // One pixel wider and back again brings the header to its old size with a new bitmap. The
  // pictures must be equal, so nothing of the triangle may remain in the kept one.
  list.SetWindowPos(nullptr, 0, 0, 301, 200, SWP_NOMOVE | SWP_NOZORDER);
  list.SetWindowPos(nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(HeaderPicture(header), kept);
  ExpectRowsDrawnCellByCell(list, "default colours");
  // Even rows now have the same colour as the area behind them, so drawing that leaves out a
  // needless fill still has to give the same picture, including under the texts.
  list.SetBkColor(RGB(250, 240, 200));
  list.SetEvenRowColor(RGB(250, 240, 200));
  list.SetOddRowColor(RGB(30, 60, 90));
  list.SetTextColor(RGB(255, 255, 0));
  ExpectRowsDrawnCellByCell(list, "even rows in the list view's colour");
  // Only the keyboard focus changes, which moves row 3 from the shifted colour to the plain
  // selection colour.
  list.SetFocus();
  ExpectRowsDrawnCellByCell(list, "focused");
  // Four columns of 120 make 480 pixels and 30 rows of 18 make 540, more than the list can show
  // either way. Scrolled by 70, the first column runs from -70 to 50, so a cell cut off at the
  // left edge is compared as well. The formerly hidden column is now visible.
  for (int column = 0; column < 4; ++column) list.SetColumnWidth(column, 120);
  for (int row = 6; row < 30; ++row) list.InsertItem(row, std::to_string(row).c_str());
  list.EnsureVisible(20, FALSE);
  list.Scroll(CSize(70, 0));
  ExpectRowsDrawnCellByCell(list, "scrolled");
}

}  // namespace

TEST(ListDrawing, RowsLookAsIfDrawnCellByCell) {
  ExpectPicturesCellByCell<CListControl>("list control");
  ExpectPicturesCellByCell<CMulLanListCtl>("language list");
}

// ---- drawn scroll bars ----

TEST(ScrollBarGeometry, ThumbOfTheRangeWithItsMinimumSize) {
  // A thumb's place is the track's start plus its share of the 218 pixels. For 0 to 99 with a page
  // of 25 that is 218 * 25 / 100 = 54.5, rounded to 55, and position 50 starts at 21 + 109 = 130.
  // For 0 to 999 a page of 3 gives less than one pixel, so the thumb gets 20, and at the end it is
  // held at 219 to stay within the track.
  const RECT bar{0, 0, 20, 262};  // track from 21 to 239: 218 pixels
  struct Case {
    const char* name;
    int min, max, page, pos;
    int top, bottom;
  } cases[] = {
      {"nothing to scroll", 0, 0, 10, 0, 21, 21},
      {"a quarter page at the start", 0, 99, 25, 0, 21, 76},
      {"half way", 0, 99, 25, 50, 130, 185},
      {"tiny thumb grows to 20", 0, 999, 3, 0, 21, 41},
      {"tiny thumb at the end ends at the track bottom", 0, 999, 3, 999, 219, 239},
  };
  for (const Case& c : cases) {
    SCROLLINFO info{sizeof info, SIF_ALL, c.min, c.max, UINT(c.page), c.pos, c.pos};
    const ScrollBarGeometry g = CScrollBarEx::ComputeGeometry(bar, CScrollBarEx::kVertical, info);
    EXPECT_EQ(g.firstArrow.top, 1) << c.name;
    EXPECT_EQ(g.firstArrow.bottom - g.firstArrow.top, 18) << c.name;
    EXPECT_EQ(g.track.top, 21) << c.name;
    EXPECT_EQ(g.track.bottom, 239) << c.name;
    EXPECT_EQ(g.thumb.top, c.top) << c.name;
    EXPECT_EQ(g.thumb.bottom, c.bottom) << c.name;
  }
  // Horizontal: the range counts max - min units.
  SCROLLINFO info{sizeof info, SIF_ALL, 0, 400, 100, 100, 100};
  // The track is 198 pixels long, and 198 * 100 / 400 = 49.5 is rounded to 50, for the thumb's
  // length as well as for its offset from 21.
  const ScrollBarGeometry g = CScrollBarEx::ComputeGeometry(RECT{0, 0, 242, 20}, CScrollBarEx::kHorizontal, info);
  EXPECT_EQ(g.track.left, 21);
  EXPECT_EQ(g.track.right, 219);
  EXPECT_EQ(g.thumb.left, 21 + 50);
  EXPECT_EQ(g.thumb.right - g.thumb.left, 50);
}

class TenThousandRows : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeList(list, parent, {"no", "text"}, CRect(0, 0, 300, 260));
    list.SetItemHeight(24);
    list.SetEvenRowColor(RGB(200, 0, 0));
    list.SetOddRowColor(RGB(0, 200, 0));
    // Redrawing is off while the 10,000 rows go in, so the inserts do not each repaint the list.
    // The bars are set up afterwards, when the full range is known.
    list.SetRedraw(FALSE);
    for (int i = 0; i < kRows; ++i) list.InsertItem(i, std::to_string(i).c_str());
    list.SetRedraw(TRUE);
    list.InitScrollBars();
    platform::test::Pump();
  }
  // The colour the first shown row is drawn in.
  COLORREF FirstRowColor() { return ClientPixelAt(list.GetSafeHwnd(), 100, RowPoint(list, list.GetTopIndex(), 0).y); }
  // The bar's geometry is in its own client coordinates, but the simulated mouse works in screen
  // coordinates.
  CPoint BarPoint(CScrollBarEx& bar, POINT client) {
    CPoint point(client);
    bar.ClientToScreen(&point);
    return point;
  }

  static constexpr int kRows = 10000;
  // The parent is declared before the list, so the list is destroyed first, while its parent still
  // exists.
  ParentWindow parent;
  CMulLanListCtl list;
};

TEST_F(TenThousandRows, ScrollsAndRepaintsThroughItsBars) {
  CScrollBarEx& bar = list.GetVerticalBar();
  ASSERT_TRUE(::IsWindowVisible(bar.GetSafeHwnd()));
  CRect barRect;
  bar.GetWindowRect(&barRect);
  EXPECT_EQ(barRect.Width(), CScrollListCtrl::kBarWidth);
  EXPECT_EQ(FirstRowColor(), RGB(200, 0, 0));

  bar.ScrollLineDown();
  platform::test::Pump();
  EXPECT_EQ(list.GetTopIndex(), 1);
  // Rows alternate in colour, so a scroll by one line must turn the top pixel from the even to the
  // odd colour. A list that moved its index without repainting would fail here.
  EXPECT_EQ(FirstRowColor(), RGB(0, 200, 0));

  // A click low in the track jumps near the end.
  const RECT track = bar.GetGeometry().track;
  const CPoint low = BarPoint(bar, POINT{track.left + 5, track.bottom - 3});
  platform::test::MouseDown(low.x, low.y);
  platform::test::MouseUp(low.x, low.y);
  platform::test::Pump();
  EXPECT_GT(list.GetTopIndex(), kRows - 200);
  const COLORREF expected = list.GetTopIndex() % 2 == 0 ? RGB(200, 0, 0) : RGB(0, 200, 0);
  EXPECT_EQ(FirstRowColor(), expected);
  EXPECT_EQ(bar.GetGeometry().thumb.bottom, track.bottom);

  // Dragging the thumb back to the top.
  const RECT thumb = bar.GetGeometry().thumb;
  // The thumb has moved since the click in the track, so its rectangle is read anew. Gripping it
  // in the middle keeps the press away from the track and the arrows.
  const CPoint grip = BarPoint(bar, POINT{thumb.left + 5, (thumb.top + thumb.bottom) / 2});
  platform::test::MouseDown(grip.x, grip.y);
  platform::test::Pump();
  platform::test::MouseMove(grip.x, grip.y - 60);
  platform::test::Pump();
  // The drag takes effect while messages are pumped, so the test polls up to 50 times 40
  // milliseconds and goes on as soon as the rows have moved.
  for (int wait = 0; wait < 50 && list.GetTopIndex() > 9000; ++wait) platform::test::PumpFor(40);
  EXPECT_LT(list.GetTopIndex(), 9000);
  // The cursor is held near the bar; far above it the thumb reaches the top.
  platform::test::MouseMove(grip.x, grip.y - 400);
  platform::test::Pump();
  for (int wait = 0; wait < 50 && list.GetTopIndex() > 0; ++wait) platform::test::PumpFor(40);
  platform::test::MouseUp(grip.x, grip.y - 400);
  platform::test::Pump();
  EXPECT_EQ(list.GetTopIndex(), 0);
}

TEST_F(TenThousandRows, OwnBarsPushTheNativeOnesOutOfSight) {
  CRect window, client;
  list.GetWindowRect(&window);
  list.GetClientRect(&client);
  ASSERT_TRUE(list.GetStyle() & WS_VSCROLL);
  EXPECT_LT(client.Width(), window.Width());
  list.SetOwnScrollBars();
  // The client area is only worked out again when the frame changes. SWP_FRAMECHANGED forces this
  // without moving or resizing the window.
  list.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  list.GetClientRect(&client);
  EXPECT_EQ(client.Width(), window.Width());    // over the native bar, to the window's edge
  EXPECT_EQ(client.Height(), window.Height());  // no native bar below, nothing beyond the edge
  // The drawn bars are child windows that now lie over the list's client area; clipping the
  // children keeps the list from painting over them.
  EXPECT_TRUE(list.GetStyle() & WS_CLIPCHILDREN);
  // The drawn bar still sits at the right edge of what shows.
  CRect bar;
  list.GetVerticalBar().GetWindowRect(&bar);
  list.ScreenToClient(&bar);
  EXPECT_EQ(bar.right, client.right);
}

TEST_F(TenThousandRows, AHeldArrowRepeatsUntilReleased) {
  CScrollBarEx& bar = list.GetVerticalBar();
  platform::test::Pump();
  const RECT arrow = bar.GetGeometry().secondArrow;
  const CPoint point = BarPoint(bar, POINT{(arrow.left + arrow.right) / 2, (arrow.top + arrow.bottom) / 2});
  platform::test::MouseDown(point.x, point.y);
  // A single step moves the list from row 0 to row 1, so reaching row 2 takes at least one repeat.
  // The wait ends early on success and gives up after about five seconds.
  for (int wait = 0; wait < 100 && list.GetTopIndex() < 2; ++wait) platform::test::PumpFor(50);
  EXPECT_GE(list.GetTopIndex(), 2);
  platform::test::MouseUp(point.x, point.y);
  platform::test::Pump();
  const int released = list.GetTopIndex();
  // The pause leaves time for a repeat that was still running to show itself; the top row must
  // stay where it was at the release.
  platform::test::PumpFor(150);
  EXPECT_EQ(list.GetTopIndex(), released);
}

// ---- tree list ----

class TreeListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeList(list, parent, {"名称", "价格"});
    // The keys come before any row because AddParent writes its texts by key, and the nodes store
    // them under those keys.
    list.SetColumnKeys({"name", "price"});
    list.SetTreeMode(true);
  }
  // A top-level row with children named "child 1" ... at the end.
  RowNode* AddParent(const char* name, int children) {
    // The new row goes to the end, and the node just inserted becomes the current one, which is
    // how its pointer is obtained. The children get no visible rows while the parent is collapsed,
    // so their texts reach them through the current node and not through the row number. Child 2
    // gets the price 200. Afterwards the last child is current, or the parent if it has none.
    const int row = list.GetItemCount();
    list.InsertItem(row, name);
    RowNode* node = list.GetCurrentNode();
    list.SetItemText(row, "name", name);
    for (int i = 1; i <= children; ++i) {
      list.InsertItem(row + i, "", node);
      list.SetItemText(row + i, "name", ("child " + std::to_string(i)).c_str());
      list.SetItemText(row + i, "price", std::to_string(100 * i).c_str());
    }
    return node;
  }
  // x decides what the click does: 20 falls in the first column, which toggles a parent, and 100
  // in the second, which does not.
  void ClickRow(int row, int x) {
    platform::test::Click(list.GetSafeHwnd(), x, RowPoint(list, row, x).y);
    platform::test::Pump();
  }

  ParentWindow parent;
  CTreeListCtrl list;
};

TEST_F(TreeListTest, ChildrenShowWhenTheParentExpandsAndGoWhenItCollapses) {
  RowNode* gold = AddParent("黄金", 3);
  AddParent("白银", 1);
  EXPECT_EQ(list.GetItemCount(), 2);  // children of collapsed parents have no rows
  EXPECT_FALSE(list.IsSortable());

  ClickRow(0, 100);  // the second column does not toggle
  EXPECT_EQ(list.GetItemCount(), 2);
  ClickRow(0, 20);
  EXPECT_TRUE(gold->expanded);
  EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"黄金", "child 1", "child 2", "child 3", "白银"}));
  EXPECT_EQ(Column(list, 1), (std::vector<std::string>{"", "100", "200", "300", ""}));
  // Visible rows count parents and their shown children in one run: row 0 is the gold, so row 2 is
  // its second child and row 4 the silver. Row 5 is past the end and gives null.
  EXPECT_EQ(list.FindNode(2), *std::next(gold->children.begin()));
  EXPECT_EQ(list.FindNode(4), list.GetNodes().back());
  EXPECT_EQ(list.FindNode(5), nullptr);
  EXPECT_EQ(list.FindNode(-1), nullptr);
  ClickRow(2, 20);  // a child row does not toggle
  EXPECT_EQ(list.GetItemCount(), 5);

  ClickRow(0, 20);
  EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"黄金", "白银"}));
  // Collapsing removes only the rows. The child nodes keep their texts, from which the rows can be
  // built again at the next expansion.
  ASSERT_EQ(gold->children.size(), 3u);
  EXPECT_EQ(gold->children.back()->texts.at("price"), CString("300"));
}

TEST_F(TreeListTest, TextsAndDataLiveOnTheNodes) {
  RowNode* gold = AddParent("黄金", 1);
  EXPECT_EQ(list.GetCurrentNode(), gold->children.front());
  list.SetItemData(0, 77);  // the current node, whatever the row
  EXPECT_EQ(gold->children.front()->itemData, 77u);
  // The call is made for its side effect: reading a row's data makes that row's node the current
  // one, and the writes below then go to the gold.
  list.GetItemData(0);
  EXPECT_EQ(list.GetCurrentNode(), gold);
  EXPECT_TRUE(list.SetItemText(0, "volume", "12"));  // not a column: kept on the node only
  EXPECT_EQ(gold->texts.at("volume"), CString("12"));
  EXPECT_EQ(list.GetItemText(0, 1), CString(""));
  // Row 99 does not exist, yet the write succeeds because it goes to the current node. Reading row
  // 0 then returns 55, while a read of the missing row 7 gives 0.
  EXPECT_TRUE(list.SetItemData(99, 55));
  EXPECT_EQ(list.GetItemData(0), 55u);
  EXPECT_EQ(list.GetItemData(7), 0u);
  // Without nodes there is no current node, so both writes are refused. The pointer to the gold
  // must not be used after this call.
  list.FreeNodes();
  EXPECT_FALSE(list.SetItemText(0, "name", "x"));
  EXPECT_FALSE(list.SetItemData(0, 1));
}

TEST_F(TreeListTest, DeletingAnExpandedParentTakesItsChildRowsAndNodes) {
  AddParent("黄金", 2);
  AddParent("白银", 1);
  ClickRow(0, 20);
  // The four rows are the gold, its two children and the silver. Deleting row 0 has to take three
  // of them, or the children would stay behind without a parent.
  ASSERT_EQ(list.GetItemCount(), 4);
  list.GetItemData(2);  // the gold's second child becomes the current node
  EXPECT_TRUE(list.DeleteItem(0));
  EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"白银"}));
  // Only top-level nodes are counted here, so the single one left is the silver with its own child
  // still beneath it.
  EXPECT_EQ(list.GetNodes().size(), 1u);
  EXPECT_EQ(list.GetCurrentNode(), nullptr);  // the current node was the gold's child
  EXPECT_FALSE(list.DeleteItem(3));
  list.ResetList();
  EXPECT_TRUE(list.GetNodes().empty());
  EXPECT_EQ(list.GetColumnCount(), 0);
}

TEST_F(TreeListTest, RowsShowTheirBoxAndHeaderClicksDoNotSort) {
  list.SetEvenRowColor(RGB(250, 250, 250));
  AddParent("b", 1);
  AddParent("a", 0);
  HWND header = list.GetListHeader().GetSafeHwnd();
  platform::test::Click(header, 20, 10);
  platform::test::Pump();
  EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"b", "a"}));
  // The box's left edge in the first column of a top-level row.
  CRect row;
  list.GetItemRect(0, &row, LVIR_BOUNDS);
  // The box is 8 pixels high and centred in the row: a row of 16 pixels puts its top 4 pixels
  // down. Adding 4 gives its middle line, where both the left edge and the bar of the plus are
  // hit.
  const int boxTop = row.top + (row.Height() - 8) / 2;
  EXPECT_EQ(ClientPixelAt(list.GetSafeHwnd(), 0, boxTop + 4), RGB(0, 0, 0));
  EXPECT_EQ(ClientPixelAt(list.GetSafeHwnd(), 4, boxTop + 4), RGB(0, 0, 0));  // the bar of the plus
  // In list mode the same list sorts again.
  CTreeListCtrl flat;
  MakeList(flat, parent, {"v"}, CRect(0, 0, 100, 100));
  flat.InsertItem(0, "2");
  flat.InsertItem(1, "1");
  EXPECT_EQ(flat.GetNodes().size(), 0u);
  flat.SortColumn(0, kSortAscending);
  EXPECT_EQ(Column(flat, 0), (std::vector<std::string>{"1", "2"}));
  EXPECT_TRUE(flat.DeleteItem(0));
}
