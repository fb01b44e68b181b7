// Drag list boxes: the notifications of a drag, the parent moving the item,
// cancelling, and the hit test with automatic scrolling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commctrl.h"
#include "parent_window.h"
#include "platform/controls.h"
#include "platform/user_test.h"
#include "platform/winbase.h"
#include "platform/winuser.h"

using namespace platform::test;

namespace {
// Turns a list box into a drag list, drives it with simulated mouse and key input and checks what
// its parent hears. The parent procedure knows the drag notifications by their registered message
// number, records each in g_seen and moves the item itself on a drop. The fixture builds a parent
// with a ten-item list for each test and resets g_seen and g_allowDrag, the globals that the
// procedure and the tests share. A test must call MakeDragList before it drags, while the hit test
// and the insert mark also work on a plain list.
UINT g_dragMsg = RegisterWindowMessage(DRAGLISTMSGSTRING);
struct Seen {
  UINT code;
  int item;  // the item under the cursor
  WPARAM id;
};
std::vector<Seen> g_seen;
BOOL g_allowDrag = TRUE;

LRESULT CALLBACK dragParentProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == g_dragMsg) {
    auto info = (DRAGLISTINFO*)lp;
    int item = LBItemFromPt(info->hWnd, info->ptCursor, FALSE);
    g_seen.push_back({info->uNotification, item, wp});
    switch (info->uNotification) {
      case DL_BEGINDRAG:
        // FALSE refuses the drag: the parent then hears nothing more of it, even though the mouse
        // moves on.
        return g_allowDrag;
      case DL_DRAGGING:
        DrawInsert(h, info->hWnd, item);
        return item >= 0 ? DL_MOVECURSOR : DL_STOPCURSOR;
      case DL_CANCELDRAG:
        DrawInsert(h, info->hWnd, -1);
        return 0;
      case DL_DROPPED: {
        DrawInsert(h, info->hWnd, -1);
        int src = (int)SendMessage(info->hWnd, LB_GETCURSEL, 0, 0);
        // Inserting before the next item would leave the order as it is, so src + 1 counts as no
        // move, just like src.
        if (src < 0 || item < 0 || item == src || item == src + 1) return 0;
        char text[64];
        // The text is read before the deletion, because afterwards src names the item that
        // followed.
        SendMessage(info->hWnd, LB_GETTEXT, src, (LPARAM)text);
        SendMessage(info->hWnd, LB_DELETESTRING, src, 0);
        // Deleting src moves the later items up by one. With src 1 and item 4 the insertion index
        // becomes 3, still just before the item that was under the cursor.
        if (src < item) --item;
        SendMessage(info->hWnd, LB_INSERTSTRING, item, (LPARAM)text);
        SendMessage(info->hWnd, LB_SETCURSEL, item, 0);
        return 0;
      }
    }
  }
  return DefWindowProc(h, m, wp, lp);
}

class DragListTest : public ::testing::Test {
 protected:
  HWND parent = nullptr, list = nullptr;
  void SetUp() override {
    parent = ctltest::makeParentWindow("DragParent", dragParentProc, 300, 300);
    list = CreateWindowEx(0, WC_LISTBOX, "", WS_CHILD | WS_VISIBLE | LBS_NOTIFY, 40, 20, 150, 100, parent,
                          (HMENU)(INT_PTR)31, nullptr, nullptr);
    for (const char* s : {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"})
      SendMessage(list, LB_ADDSTRING, 0, (LPARAM)s);
    Pump();
    // Both globals outlive a test, so what an earlier one left is dropped here.
    g_seen.clear();
    g_allowDrag = TRUE;
  }
  void TearDown() override {
    DestroyWindow(parent);
    Pump();
  }
  // Gives the item's centre in screen coordinates, as the mouse helpers take them. The point goes
  // stale once the list scrolls.
  POINT itemPoint(int i) {
    RECT r;
    SendMessage(list, LB_GETITEMRECT, i, (LPARAM)&r);
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(list, &p);
    return p;
  }
  std::vector<std::string> items() {
    std::vector<std::string> v;
    int n = (int)SendMessage(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
      char t[32];
      SendMessage(list, LB_GETTEXT, i, (LPARAM)t);
      v.push_back(t);
    }
    return v;
  }
  // Passes through a halfway point and pumps after each step, so that the windows handle one input
  // before the next arrives.
  void drag(int from, int to) {
    POINT a = itemPoint(from), b = itemPoint(to);
    MouseDown(a.x, a.y);
    Pump();
    MouseMove(a.x, (a.y + b.y) / 2);
    Pump();
    MouseMove(b.x, b.y);
    Pump();
    MouseUp(b.x, b.y);
    Pump();
  }
  // Collapses runs of equal codes, so that the number of DL_DRAGGING reports does not matter:
  // begin, dragging, dragging, dropped gives three codes.
  std::vector<UINT> codes() {
    std::vector<UINT> v;
    for (auto& s : g_seen)
      if (v.empty() || v.back() != s.code) v.push_back(s.code);
    return v;
  }
};

TEST_F(DragListTest, DragMovesTheItem) {
  ASSERT_TRUE(MakeDragList(list));
  EXPECT_FALSE(MakeDragList(list));  // once is enough
  drag(1, 4);
  EXPECT_EQ(codes(), (std::vector<UINT>{DL_BEGINDRAG, DL_DRAGGING, DL_DROPPED}));
  EXPECT_EQ(g_seen.front().item, 1);
  EXPECT_EQ(g_seen.front().id, 31u);
  EXPECT_EQ(g_seen.back().item, 4);
  EXPECT_EQ(items(), (std::vector<std::string>{"零", "二", "三", "一", "四", "五", "六", "七", "八", "九"}));
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(GetCapture(), nullptr);
  // upwards, and onto itself (nothing moves)
  drag(5, 0);
  EXPECT_EQ(items()[0], "五");
  auto before = items();
  drag(2, 2);
  EXPECT_EQ(items(), before);
}

TEST_F(DragListTest, RefusedOrCancelledDrags) {
  MakeDragList(list);
  g_allowDrag = FALSE;
  drag(1, 4);
  EXPECT_EQ(codes(), std::vector<UINT>{DL_BEGINDRAG});
  g_allowDrag = TRUE;
  g_seen.clear();
  POINT a = itemPoint(2), b = itemPoint(5);
  MouseDown(a.x, a.y);
  MouseMove(b.x, b.y);
  Pump();
  // Key input goes to the window with the focus, so the list needs it to receive Escape.
  SetFocus(list);
  Key(VK_ESCAPE);
  MouseUp(b.x, b.y);
  Pump();
  EXPECT_EQ(codes(), (std::vector<UINT>{DL_BEGINDRAG, DL_DRAGGING, DL_CANCELDRAG}));
  EXPECT_EQ(items()[2], "二");
  g_seen.clear();
  a = itemPoint(3);  // not where the last press was: that would be a double click
  MouseDown(a.x, a.y);
  MouseMove(b.x, b.y);
  // Pressing the right button during the drag cancels it too; neither release afterwards may add a
  // DL_DROPPED.
  MouseDown(b.x, b.y, 1);
  MouseUp(b.x, b.y, 1);
  MouseUp(b.x, b.y);
  Pump();
  EXPECT_EQ(codes(), (std::vector<UINT>{DL_BEGINDRAG, DL_DRAGGING, DL_CANCELDRAG}));
}

TEST_F(DragListTest, ItemFromPointScrollsWhenAsked) {
  RECT r;
  GetWindowRect(list, &r);
  POINT item3 = itemPoint(3);
  // The rows depend on their order, because the scroll position carries over: the fifth leaves
  // item 1 at the top and the sixth brings item 0 back.
  struct {
    POINT pt;
    BOOL scroll;
    int want, top;
  } cases[] = {
      {item3, FALSE, 3, 0},
      {{r.left - 5, item3.y}, FALSE, -1, 0},    // beside the list
      {{item3.x, r.top - 5}, TRUE, -1, 0},      // above the top: nothing to scroll
      {{item3.x, r.bottom + 5}, FALSE, -1, 0},  // below, no scrolling
      {{item3.x, r.bottom + 5}, TRUE, -1, 1},   // below: one item down
      {{item3.x, r.top - 5}, TRUE, -1, 0},      // and back up
  };
  for (auto& c : cases) {
    EXPECT_EQ(LBItemFromPt(list, c.pt, c.scroll), c.want);
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), c.top);
  }
  // the insert arrow is drawn in the parent, left of the list
  DrawInsert(parent, list, 2);
  RECT ir;
  SendMessage(list, LB_GETITEMRECT, 2, (LPARAM)&ir);
  // The left end of item 2's upper edge. Mapped to the parent, 8 pixels further left is outside
  // the list, where the mark is drawn.
  POINT p{0, ir.top};
  MapWindowPoints(list, parent, &p, 1);
  EXPECT_EQ(WindowPixel(parent, p.x - 8, p.y), RGB(0, 0, 0));
  DrawInsert(parent, list, -1);
  Pump();
  EXPECT_EQ(WindowPixel(parent, p.x - 8, p.y), GetSysColor(COLOR_BTNFACE));
}

// Programs look the hit test up by name in the common-controls library.
TEST_F(DragListTest, HitTestFoundByName) {
  HMODULE m = LoadLibrary("comctl32.dll");
  ASSERT_NE(m, nullptr);
  auto f = (int (*)(HWND, POINT, BOOL))GetProcAddress(m, "LBItemFromPt");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f(list, itemPoint(2), FALSE), 2);
  RECT r;
  GetWindowRect(list, &r);
  EXPECT_EQ(f(list, POINT{r.right + 3, r.top + 3}, FALSE), -1);
  // The function pointer may be used only while the library is loaded, so this comes after the
  // last call.
  FreeLibrary(m);
}

}  // namespace
