// The rebar: bands and their children laid out in rows, the bar's height,
// maximizing and minimizing, hit tests, dragging bands by the gripper.
#include "platform/base/tests/suite_paths.h"
#include "bars_fixture.h"

using namespace bars;

namespace {

// Drives a rebar through its messages and simulated mouse input, then checks band rectangles, row
// counts, child positions and the notifications the parent receives. A test calls make first,
// because insert, band, height, rows and drag send to the handle it stores in rb. Children start
// under the parent window and move into the bar when insert adds their band. Notification counts
// add up until clear is called, so a test that wants an exact count for one step clears just
// before it.
class ReBarTest : public BarsTest {
 protected:
  HWND rb = nullptr;
  // The bar goes before the base fixture is torn down. The null check covers a test that makes no
  // bar, such as RecordSizes.
  void TearDown() override {
    if (rb) DestroyWindow(rb);
    BarsTest::TearDown();
  }
  // Created with zero size: without CCS_NOPARENTALIGN the bar takes its width from the parent and
  // its height from its rows.
  HWND make(DWORD style) {
    rb = CreateWindowEx(0, REBARCLASSNAME, nullptr, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent, (HMENU)30,
                        nullptr, nullptr);
    return rb;
  }
  // The 10 by 10 size is a placeholder, since the band's layout sizes the child once it is
  // inserted.
  HWND child(const char* text) {
    return CreateWindowEx(0, "Static", text, WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, 10, 10, parent, nullptr, nullptr,
                          nullptr);
  }
  // cx is the width of the whole band, header included, while cxMin covers the child alone. A band
  // can therefore shrink to its header width plus cxMin. Passing -1 for `at` appends, and a null
  // text leaves RBBIM_TEXT out of the mask so the band gets no caption.
  bool insert(int at, UINT id, const char* text, HWND c, UINT cxMin, UINT cyMin, UINT cx, UINT style = 0) {
    REBARBANDINFOA bi{sizeof bi};
    bi.fMask = RBBIM_ID | RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | (text ? RBBIM_TEXT : 0);
    bi.wID = id;
    bi.fStyle = style;
    bi.lpText = (LPSTR)text;
    bi.hwndChild = c;
    bi.cxMinChild = cxMin;
    bi.cyMinChild = cyMin;
    bi.cx = cx;
    return SendMessage(rb, RB_INSERTBAND, at, (LPARAM)&bi) != 0;
  }
  RECT band(int i) {
    RECT r{};
    SendMessage(rb, RB_GETRECT, i, (LPARAM)&r);
    return r;
  }
  int height() { return (int)SendMessage(rb, RB_GETBARHEIGHT, 0, 0); }
  int rows() { return (int)SendMessage(rb, RB_GETROWCOUNT, 0, 0); }
  // Points are relative to the bar's top left corner, which is read once before the press. The
  // extra move to the midpoint makes the drag pass through a place between start and end instead
  // of jumping.
  void drag(int fromX, int fromY, int toX, int toY) {
    RECT s = ScreenRect(rb);
    MouseDown(s.left + fromX, s.top + fromY);
    Pump();
    MouseMove(s.left + (fromX + toX) / 2, s.top + (fromY + toY) / 2);
    MouseMove(s.left + toX, s.top + toY);
    Pump();
    MouseUp(s.left + toX, s.top + toY);
    Pump();
  }
};

TEST_F(ReBarTest, RecordSizes) {
  // The record holds pointers and handles, so its size differs between 32-bit and 64-bit builds.
  // Callers pass it in cbSize, which makes the exact value part of the interface.
  EXPECT_EQ(sizeof(REBARBANDINFOA), sizeof(void*) == 8 ? 128u : 100u);
  EXPECT_EQ(REBARBANDINFOA_V3_SIZE, sizeof(void*) == 8 ? 76u : 56u);
}

TEST_F(ReBarTest, BandsLayOutInRowsAndTheBarFollows) {
  make(RBS_VARHEIGHT | RBS_BANDBORDERS);
  HWND c1 = child("一"), c2 = child("二"), c3 = child("三");
  ASSERT_TRUE(insert(-1, 11, "行情", c1, 100, 22, 150));
  ASSERT_TRUE(insert(-1, 12, nullptr, c2, 80, 24, 100));
  ASSERT_TRUE(insert(-1, 13, nullptr, c3, 80, 30, 100, RBBS_BREAK));
  // Four bytes short of the smallest accepted record, so the insert must fail; the band count of 3
  // below shows that nothing was added.
  REBARBANDINFOA small{REBARBANDINFOA_V3_SIZE - 4, RBBIM_ID};
  EXPECT_FALSE(SendMessage(rb, RB_INSERTBAND, -1, (LPARAM)&small));
  EXPECT_EQ(GetParent(c1), rb);  // the children move into the bar
  EXPECT_EQ(SendMessage(rb, RB_GETBANDCOUNT, 0, 0), 3);
  EXPECT_EQ(rows(), 2);
  // rows are as high as their highest band, with a border between them
  EXPECT_EQ(height(), 24 + 2 + 30);
  EXPECT_EQ(SendMessage(rb, RB_GETROWHEIGHT, 0, 0), 24);
  EXPECT_EQ(SendMessage(rb, RB_GETROWHEIGHT, 2, 0), 30);
  RECT w = clientRectIn(rb);
  EXPECT_EQ(w.top, 0);
  EXPECT_EQ(w.right, 400);
  EXPECT_EQ(w.bottom, height());
  // the first band keeps its width, the last of the row takes the rest
  EXPECT_EQ(band(0).left, 0);
  EXPECT_EQ(band(0).right, 150);
  // RBS_BANDBORDERS puts 2 pixels between neighbours: 150 + 2 = 152 across, and 24 + 2 = 26 down
  // for the second row.
  EXPECT_EQ(band(1).left, 152);
  EXPECT_EQ(band(1).right, 400);
  EXPECT_EQ(band(2).top, 26);
  EXPECT_EQ(band(2).right, 400);
  // children sit after the band's header, centred in the row
  RECT borders{};
  SendMessage(rb, RB_GETBANDBORDERS, 0, (LPARAM)&borders);
  RECT cr = clientRectIn(c1);
  // Band 0 starts at x 0, so the left border, which is the header's width, is also where its child
  // begins.
  EXPECT_EQ(cr.left, borders.left);
  EXPECT_GT(borders.left, 8 + 10);  // gripper and caption
  EXPECT_EQ(cr.right, 150);
  // The child is 22 high in a row of 24, leaving (24 - 22) / 2 = 1 pixel above it.
  EXPECT_EQ(cr.top, 1);
  EXPECT_EQ(cr.bottom - cr.top, 22);
  EXPECT_GE(count(RBN_HEIGHTCHANGE), 1);
  EXPECT_GE(count(RBN_CHILDSIZE), 3);

  // band information
  char text[32] = "";
  REBARBANDINFOA bi{sizeof bi};
  bi.fMask = RBBIM_TEXT | RBBIM_SIZE | RBBIM_CHILD | RBBIM_ID | RBBIM_CHILDSIZE;
  bi.lpText = text;
  bi.cch = sizeof text;
  EXPECT_TRUE(SendMessage(rb, RB_GETBANDINFO, 0, (LPARAM)&bi));
  EXPECT_STREQ(text, "行情");
  EXPECT_EQ(bi.cx, 150u);
  EXPECT_EQ(bi.hwndChild, c1);
  EXPECT_EQ(bi.wID, 11u);
  EXPECT_EQ(bi.cyMinChild, 22u);
  EXPECT_FALSE(SendMessage(rb, RB_GETBANDINFO, 5, (LPARAM)&bi));
  EXPECT_EQ(SendMessage(rb, RB_IDTOINDEX, 13, 0), 2);
  EXPECT_EQ(SendMessage(rb, RB_IDTOINDEX, 99, 0), -1);

  // a hidden band takes its row and child away
  clear();
  EXPECT_TRUE(SendMessage(rb, RB_SHOWBAND, 2, FALSE));
  EXPECT_EQ(rows(), 1);
  // The second row's 30 pixels and the 2 pixel border above it both go, which takes the height
  // from 56 back to 24.
  EXPECT_EQ(height(), 24);
  EXPECT_FALSE(IsWindowVisible(c3));
  EXPECT_EQ(clientRectIn(rb).bottom, 24);
  EXPECT_EQ(count(RBN_HEIGHTCHANGE), 1);
  SendMessage(rb, RB_SHOWBAND, 2, TRUE);
  EXPECT_TRUE(IsWindowVisible(c3));
  EXPECT_EQ(rows(), 2);

  // moving and deleting
  EXPECT_TRUE(SendMessage(rb, RB_MOVEBAND, 0, 1));
  EXPECT_EQ(SendMessage(rb, RB_IDTOINDEX, 11, 0), 1);
  clear();
  // After the move the ids stand in the order 12, 11, 13, so index 0 is now the band that holds
  // c2.
  EXPECT_TRUE(SendMessage(rb, RB_DELETEBAND, 0, 0));
  EXPECT_EQ(count(RBN_DELETINGBAND), 1);
  EXPECT_EQ(count(RBN_DELETEDBAND), 1);
  EXPECT_FALSE(IsWindowVisible(c2));
  EXPECT_EQ(SendMessage(rb, RB_GETBANDCOUNT, 0, 0), 2);
  EXPECT_FALSE(SendMessage(rb, RB_DELETEBAND, 5, 0));
}

TEST_F(ReBarTest, RowsShareOneHeightWithoutVarHeightAndWrapWhenFull) {
  make(0);
  insert(-1, 1, nullptr, child("a"), 50, 20, 100);
  insert(-1, 2, nullptr, child("b"), 50, 30, 100, RBBS_BREAK);
  // The rows need 20 and 30, but without RBS_VARHEIGHT both get the larger: 2 * 30 = 60.
  EXPECT_EQ(height(), 60);
  // bands that do not fit at their smallest go to the next row
  insert(-1, 3, nullptr, child("c"), 300, 20, 300);
  // The second row already holds b and c, whose children need 50 + 300 of the 400 pixels. Another
  // 300 cannot fit, so d opens a third row.
  insert(-1, 4, nullptr, child("d"), 300, 20, 300);
  EXPECT_EQ(rows(), 3);
  EXPECT_EQ(band(3).top, band(2).bottom);
}

TEST_F(ReBarTest, ChildSizeNotificationMayMoveTheChild) {
  make(0);
  // The handler edits rcChild in place, and the bar reads the rectangle back after the
  // notification. Returning false does not undo the change.
  notifyHandler() = [](NMHDR* h, LRESULT*) {
    if (h->code != RBN_CHILDSIZE) return false;
    NMREBARCHILDSIZE* cs = (NMREBARCHILDSIZE*)h;
    cs->rcChild.right = cs->rcChild.left + 40;
    return false;
  };
  HWND c = child("x");
  insert(-1, 1, nullptr, c, 50, 20, 100);
  RECT r = clientRectIn(c);
  EXPECT_EQ(r.right - r.left, 40);
  EXPECT_GE(count(RBN_CHILDSIZE), 1);
}

TEST_F(ReBarTest, AutoSizeTellsTheParentOfANewSize) {
  // CCS_NOPARENTALIGN lets the widths given to MoveWindow stand; otherwise the bar would line
  // itself up with the parent again.
  make(RBS_AUTOSIZE | CCS_NOPARENTALIGN);
  insert(-1, 1, nullptr, child("a"), 50, 20, 100);
  insert(-1, 2, nullptr, child("b"), 50, 20, 100);
  clear();
  MoveWindow(rb, 0, 0, 220, 20, TRUE);
  EXPECT_EQ(count(RBN_AUTOSIZE), 1);
  EXPECT_EQ(band(1).right, 220);
  // too narrow for both bands in one row: a second row, and the bar grows
  MoveWindow(rb, 0, 0, 100, 20, TRUE);
  EXPECT_EQ(rows(), 2);
  // Two child minimums of 50 plus their headers exceed 100, so there are two rows of 20, and the
  // bar becomes 40 high although MoveWindow asked for 20.
  EXPECT_EQ(clientRectIn(rb).bottom, 40);
  // The count includes the first resize, as nothing was cleared in between.
  EXPECT_EQ(count(RBN_AUTOSIZE), 2);
}

TEST_F(ReBarTest, MaximizeMinimizeAndHitTest) {
  make(0);
  insert(-1, 1, "甲", child("a"), 60, 22, 150);
  insert(-1, 2, nullptr, child("b"), 80, 22, 150);
  RECT b0 = band(0);
  RECT borders{};
  SendMessage(rb, RB_GETBANDBORDERS, 1, (LPARAM)&borders);
  // Band 1's smallest width is its header plus the child's 80. Maximizing band 0 squeezes band 1
  // to exactly this, so band 0 ends at 400 - min1.
  int min1 = borders.left + 80;
  SendMessage(rb, RB_MAXIMIZEBAND, 0, FALSE);
  EXPECT_EQ(band(0).right, 400 - min1);
  SendMessage(rb, RB_MINIMIZEBAND, 0, 0);
  // Reuses `borders` for band 0; the hit test table below relies on these values too, to find
  // where its child area begins.
  SendMessage(rb, RB_GETBANDBORDERS, 0, (LPARAM)&borders);
  EXPECT_EQ(band(0).right, borders.left + 60);
  EXPECT_EQ(band(1).right, 400);
  (void)b0;

  // The points are worked out after the minimize, so band(1).left is the current edge. Band 1 has
  // no caption, which is why 30 pixels in is already its client area.
  struct Case {
    int x, y;
    UINT flags;
    int index;
  } cases[] = {{4, 10, RBHT_GRABBER, 0},
               {12, 10, RBHT_CAPTION, 0},
               {borders.left + 5, 10, RBHT_CLIENT, 0},
               {band(1).left + 4, 10, RBHT_GRABBER, 1},
               {band(1).left + 30, 10, RBHT_CLIENT, 1}};
  for (auto& c : cases) {
    RBHITTESTINFO hi{{c.x, c.y}};
    EXPECT_EQ(SendMessage(rb, RB_HITTEST, 0, (LPARAM)&hi), c.index) << c.x;
    EXPECT_EQ(hi.flags, c.flags) << c.x;
  }
  RBHITTESTINFO out{{10, 100}};
  EXPECT_EQ(SendMessage(rb, RB_HITTEST, 0, (LPARAM)&out), -1);
  EXPECT_EQ(out.flags, (UINT)RBHT_NOWHERE);
}

// The drag messages a program sends: the point packed in lParam, or -1 for
// where the cursor is.
TEST_F(ReBarTest, DragMessagesTakeThePointOrTheCursor) {
  make(0);
  insert(-1, 1, nullptr, child("a"), 50, 22, 200);
  insert(-1, 2, nullptr, child("b"), 50, 22, 100);
  // Three pixels into the gripper. The drag keeps that offset: the pointer goes from 203 to 143
  // and the band's edge from 200 to 140.
  int x = band(1).left + 3;
  SendMessage(rb, RB_BEGINDRAG, 1, MAKELPARAM(x, 10));
  SendMessage(rb, RB_DRAGMOVE, 0, MAKELPARAM(x - 60, 10));
  SendMessage(rb, RB_ENDDRAG, 0, 0);
  EXPECT_EQ(band(1).left, 140);
  RECT s = ScreenRect(rb);
  x = band(1).left + 3;
  // With -1 the bar reads the cursor, which is in screen coordinates, so the cursor has to be in
  // place before each message is sent.
  SetCursorPos(s.left + x, s.top + 10);
  SendMessage(rb, RB_BEGINDRAG, 1, -1);
  SetCursorPos(s.left + x + 30, s.top + 10);
  SendMessage(rb, RB_DRAGMOVE, 0, -1);
  SendMessage(rb, RB_ENDDRAG, 0, 0);
  EXPECT_EQ(band(1).left, 170);
  SendMessage(rb, RB_DRAGMOVE, 0, MAKELPARAM(20, 10));  // after the end it moves nothing
  EXPECT_EQ(band(1).left, 170);
}

TEST_F(ReBarTest, DraggingTheGripperResizesAndMovesBands) {
  make(0);
  insert(-1, 1, nullptr, child("a"), 50, 22, 200);
  insert(-1, 2, nullptr, child("b"), 50, 22, 100);
  insert(-1, 3, nullptr, child("c"), 50, 22, 100);
  ASSERT_EQ(band(1).left, 200);
  // the band's left edge follows the mouse; the band before gives way
  drag(band(1).left + 3, 10, band(1).left + 3 - 60, 10);
  EXPECT_EQ(band(0).right, 140);
  EXPECT_EQ(band(1).left, 140);
  EXPECT_EQ(band(2).right, 400);
  EXPECT_EQ(count(RBN_BEGINDRAG), 1);
  EXPECT_EQ(count(RBN_ENDDRAG), 1);
  EXPECT_EQ(count(RBN_LAYOUTCHANGED), 1);
  // not below the band before's smallest width
  drag(band(1).left + 3, 10, 5, 10);
  RECT borders{};
  SendMessage(rb, RB_GETBANDBORDERS, 0, (LPARAM)&borders);
  EXPECT_EQ(band(0).right, borders.left + 50);

  // dragged below the bar the band makes a row of its own, and the bar grows
  clear();
  // The bar is 22 high, so y 40 lies below it. The new row starts at 22 with no border between,
  // giving a height of 44.
  drag(band(2).left + 3, 10, band(2).left + 3, 40);
  EXPECT_EQ(rows(), 2);
  EXPECT_EQ(SendMessage(rb, RB_IDTOINDEX, 3, 0), 2);
  EXPECT_EQ(band(2).top, 22);
  EXPECT_EQ(band(2).left, 0);
  EXPECT_EQ(height(), 44);
  EXPECT_EQ(count(RBN_HEIGHTCHANGE), 1);
  // and back up into the first row
  drag(3, 30, 300, 5);
  EXPECT_EQ(rows(), 1);
  EXPECT_EQ(height(), 22);

  // the parent may refuse a drag; a fixed order keeps the rows
  notifyHandler() = [](NMHDR* h, LRESULT* r) {
    if (h->code != RBN_BEGINDRAG) return false;
    *r = 1;
    return true;
  };
  RECT before = band(1);
  drag(band(1).left + 3, 10, band(1).left + 40, 10);
  EXPECT_EQ(band(1).left, before.left);
  // The refusing handler must go first, or it would block the next drag as well and RBS_FIXEDORDER
  // would not be put to the test.
  notifyHandler() = nullptr;
  SetWindowLong(rb, GWL_STYLE, GetWindowLong(rb, GWL_STYLE) | RBS_FIXEDORDER);
  drag(band(2).left + 3, 10, band(2).left + 3, 40);
  EXPECT_EQ(rows(), 1);
}

TEST_F(ReBarTest, Picture) {
  MoveWindow(parent, 0, 0, 420, 90, TRUE);
  make(RBS_VARHEIGHT | RBS_BANDBORDERS);
  HWND tb = CreateWindowEx(0, TOOLBARCLASSNAME, nullptr,
                           WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | CCS_NORESIZE | CCS_NODIVIDER | CCS_NOPARENTALIGN, 0,
                           0, 100, 22, parent, (HMENU)41, nullptr, nullptr);
  HBITMAP strip = makeStrip({RGB(200, 40, 40), RGB(40, 160, 40), RGB(40, 40, 200)});
  // With a null instance, the second field is the bitmap handle itself, so the strip is kept until
  // the picture has been saved.
  TBADDBITMAP ab{nullptr, (UINT_PTR)strip};
  SendMessage(tb, TB_ADDBITMAP, 3, (LPARAM)&ab);
  TBBUTTON bs[] = {button(0, 1), button(1, 2), separator(), button(2, 3)};
  SendMessage(tb, TB_ADDBUTTONS, 4, (LPARAM)bs);
  insert(-1, 1, "工具", tb, 90, 22, 160);
  HWND combo = CreateWindowEx(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 0, 0, 100, 200, parent,
                              (HMENU)42, nullptr, nullptr);
  SendMessage(combo, CB_ADDSTRING, 0, (LPARAM) "Au(T+D)");
  SendMessage(combo, CB_SETCURSEL, 0, 0);
  insert(-1, 2, "合约", combo, 100, 22, 200);
  insert(-1, 3, "状态", child("已连接"), 80, 20, 100, RBBS_BREAK);
  // the toolbar's clicks still reach the parent through the bar
  RECT r;
  // TB_GETRECT takes a command id, not an index: 2 is the second button, while index 2 would be
  // the separator.
  SendMessage(tb, TB_GETRECT, 2, (LPARAM)&r);
  Click(tb, r.left + 5, r.top + 5);
  Pump();
  EXPECT_EQ(commandIds(), std::vector<int>{2});
  std::string out = suitepaths::BinaryDir() + "/rebar.png";
  // Checks that the image could be written; its pixels are not compared with anything.
  EXPECT_TRUE(SaveWindowPNG(parent, out.c_str()));
  DeleteObject(strip);
}

}  // namespace
