// The header control: items and their order, hit testing, tracking a
// divider with the mouse, clicks, reordering by dragging, owner draw.
#include "notify_fixture.h"

#include <string>

using namespace platform::test;
using ctltest::Parent;

namespace {

// Drives header controls with messages and simulated mouse input, and checks their state, the
// notifications sent to the parent and the pixels drawn. Each test makes a Parent, creates a
// header as its child and fills it through addItems, which gives item i the lParam 100 + i. A test
// can set the parent's answer callback, which sees incoming messages: returning false only
// observes, while setting the result and returning true replies for the parent, for instance to
// refuse a change. The recorded codes pile up, so tests clear them before a step whose
// notifications they compare.
void addItems(HWND hd, std::initializer_list<std::pair<const char*, int>> items) {
  int i = 0;
  for (auto& it : items) {
    HDITEMA hi{};
    hi.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT | HDI_LPARAM;
    hi.pszText = (LPSTR)it.first;
    hi.cxy = it.second;
    hi.fmt = HDF_LEFT | HDF_STRING;
    hi.lParam = 100 + i;
    // ASSERT_EQ leaves only this function when it fails; the calling test goes on with the items
    // added so far.
    ASSERT_EQ(Header_InsertItem(hd, i, &hi), i);
    ++i;
  }
}
int widthOf(HWND hd, int i) {
  HDITEMA hi{};
  hi.mask = HDI_WIDTH;
  Header_GetItem(hd, i, &hi);
  return hi.cxy;
}
// Screen point of client (x, y) of a window.
POINT at(HWND h, int x, int y) {
  POINT p{x, y};
  ClientToScreen(h, &p);
  return p;
}
// Presses at x0 and passes through each x in turn at the same height. All positions are client
// coordinates, and the last is where the button is released.
void drag(HWND h, int x0, int y, std::initializer_list<int> xs) {
  std::vector<POINT> v{{x0, y}};
  for (int x : xs) v.push_back({x, y});
  ctltest::dragThrough(h, v);
}

TEST(Header, ItemsOrderAndLayout) {
  Parent p;
  HWND hd = p.child(WC_HEADER, HDS_BUTTONS, 7, 0, 0, 300, 20);
  addItems(hd, {{"代码", 60}, {"名称", 80}, {"价格", 50}});
  EXPECT_EQ(Header_GetItemCount(hd), 3);
  // an insertion in the middle moves the later items on
  HDITEMA hi{};
  hi.mask = HDI_TEXT | HDI_WIDTH;
  hi.pszText = (LPSTR) "新";
  hi.cxy = 30;
  EXPECT_EQ(Header_InsertItem(hd, 1, &hi), 1);
  char buf[32];
  HDITEMA got{};
  got.mask = HDI_TEXT | HDI_WIDTH | HDI_LPARAM | HDI_ORDER;
  got.pszText = buf;
  got.cchTextMax = sizeof buf;
  ASSERT_TRUE(Header_GetItem(hd, 2, &got));
  EXPECT_STREQ(buf, "名称");
  EXPECT_EQ(got.cxy, 80);
  // This is the item added second, with 100 + 1; the insertion moved its index to 2 but left its
  // data alone.
  EXPECT_EQ(got.lParam, 101);
  EXPECT_EQ(got.iOrder, 2);
  RECT r;
  ASSERT_TRUE(Header_GetItemRect(hd, 2, &r));
  // The items before it are 60 and 30 wide, so it starts at 90 and, being 80 wide, ends at 170.
  EXPECT_EQ(r.left, 90);
  EXPECT_EQ(r.right, 170);
  EXPECT_TRUE(Header_DeleteItem(hd, 1));
  EXPECT_FALSE(Header_DeleteItem(hd, 5));
  // a text that does not fit is cut at the buffer
  got.cchTextMax = 3;
  // Only the stated limit shrinks, as buf still has 32 bytes, so the cut shows that the control
  // goes by cchTextMax.
  Header_GetItem(hd, 0, &got);
  EXPECT_STREQ(buf, "代");

  // order: displayed as 2, 0, 1
  int order[3] = {2, 0, 1};
  EXPECT_TRUE(Header_SetOrderArray(hd, 3, order));
  int back[3] = {};
  EXPECT_TRUE(Header_GetOrderArray(hd, 3, back));
  EXPECT_EQ(std::vector<int>(back, back + 3), std::vector<int>({2, 0, 1}));
  // Takes a display position and gives the item's index: the leftmost place holds item 2.
  EXPECT_EQ(Header_OrderToIndex(hd, 0), 2);
  Header_GetItemRect(hd, 0, &r);
  EXPECT_EQ(r.left, 50);  // after the 50-wide item 2
  // The image has the size of the item, 80 wide and as high as the header. The caller owns the
  // list and destroys it.
  HIMAGELIST drag = (HIMAGELIST)SendMessage(hd, HDM_CREATEDRAGIMAGE, 1, 0);
  ASSERT_NE(drag, nullptr);
  int cx = 0, cy = 0;
  ImageList_GetIconSize(drag, &cx, &cy);
  EXPECT_EQ(cx, 80);
  EXPECT_EQ(cy, 20);
  ImageList_Destroy(drag);
  // Index 0 appears twice and 2 is missing, so this is no permutation of the items and is refused.
  int bad[3] = {0, 0, 1};
  EXPECT_FALSE(Header_SetOrderArray(hd, 3, bad));
  // The count must match the number of items, so 2 for three items fails.
  EXPECT_FALSE(Header_GetOrderArray(hd, 2, back));

  // layout: full width at the top, the rest below
  RECT rc{0, 10, 300, 200};
  WINDOWPOS wp{};
  HDLAYOUT lay{&rc, &wp};
  // The call fills in the proposed position and takes the header's height off the top of rc,
  // leaving the space for the content below.
  ASSERT_TRUE(Header_Layout(hd, &lay));
  EXPECT_EQ(wp.x, 0);
  EXPECT_EQ(wp.y, 10);
  EXPECT_EQ(wp.cx, 300);
  EXPECT_GT(wp.cy, 10);
  EXPECT_EQ(rc.top, 10 + wp.cy);
}

TEST(Header, HitTest) {
  Parent p;
  HWND hd = p.child(WC_HEADER, HDS_BUTTONS, 7, 0, 0, 300, 20);
  // The items cover 0 to 60, nothing at 60, and 60 to 110. The empty one can be reached only
  // through its divider: just right of 60 the hit is HHT_ONDIVOPEN for item 1, just left of it
  // HHT_ONDIVIDER for item 0.
  addItems(hd, {{"a", 60}, {"b", 0}, {"c", 50}});
  struct Case {
    int x, y;
    UINT flags;
    int item;
  } cases[] = {
      {10, 5, HHT_ONHEADER, 0}, {55, 5, HHT_ONHEADER, 0},   {57, 5, HHT_ONDIVIDER, 0}, {61, 5, HHT_ONDIVOPEN, 1},
      {70, 5, HHT_ONHEADER, 2}, {108, 5, HHT_ONDIVIDER, 2}, {200, 5, HHT_NOWHERE, -1}, {10, -3, HHT_ABOVE, -1},
      {10, 25, HHT_BELOW, -1},  {-2, 5, HHT_TOLEFT, -1},    {305, 5, HHT_TORIGHT, -1},
  };
  for (auto& c : cases) {
    HDHITTESTINFO hi{{c.x, c.y}, 0, 0};
    int r = (int)SendMessage(hd, HDM_HITTEST, 0, (LPARAM)&hi);
    EXPECT_EQ(hi.flags, c.flags) << c.x << "," << c.y;
    EXPECT_EQ(hi.iItem, c.item) << c.x << "," << c.y;
    EXPECT_EQ(r, c.item);
  }
}

TEST(Header, TrackingADividerWithTheMouse) {
  Parent p;
  HWND hd = p.child(WC_HEADER, HDS_BUTTONS | HDS_FULLDRAG, 7, 0, 0, 300, 20);
  addItems(hd, {{"a", 60}, {"b", 80}});
  std::vector<int> tracked;
  p.answer = [&](UINT m, WPARAM, LPARAM lp, LRESULT*) {
    if (m == WM_NOTIFY && ((NMHDR*)lp)->code == HDN_TRACK) tracked.push_back(((NMHEADER*)lp)->pitem->cxy);
    return false;
  };
  // Drops the codes recorded while the header was set up, so that the first event is the start of
  // tracking.
  p.codes.clear();
  drag(hd, 60, 10, {70, 90, 100});
  EXPECT_EQ(widthOf(hd, 0), 100);
  // Three positions give four values, as the final width is reported once more before
  // HDN_ENDTRACK.
  EXPECT_EQ(tracked, std::vector<int>({70, 90, 100, 100}));
  auto ev = p.events();
  ASSERT_FALSE(ev.empty());
  EXPECT_EQ(ev.front(), (UINT)HDN_BEGINTRACK);
  EXPECT_EQ(ev.back(), (UINT)HDN_ENDTRACK);
  EXPECT_GE(p.countOf(HDN_ITEMCHANGED), 1);
  RECT r;
  Header_GetItemRect(hd, 1, &r);
  EXPECT_EQ(r.left, 100);
  // grabbed a little left of the divider: the grab offset is kept; narrower
  // than zero is zero
  drag(hd, 98, 10, {-40});
  // The divider stood at 100 and was grabbed at 98, so 2 is added to the mouse position: -40
  // becomes -38, which is held at 0.
  EXPECT_EQ(widthOf(hd, 0), 0);

  // the parent refuses: nothing moves
  Header_GetItemRect(hd, 1, &r);
  p.answer = [&](UINT m, WPARAM, LPARAM lp, LRESULT* res) {
    // The comma operator stores TRUE as the reply first and then returns true. For HDN_BEGINTRACK,
    // TRUE forbids the tracking.
    if (m == WM_NOTIFY && ((NMHDR*)lp)->code == HDN_BEGINTRACK) return *res = TRUE, true;
    return false;
  };
  p.codes.clear();
  // Item 0 now has no width, so item 1 ends at 80, and the drag to 110 would have widened it.
  drag(hd, r.right, 10, {r.right + 30});
  EXPECT_EQ(widthOf(hd, 1), 80);
  EXPECT_EQ(p.countOf(HDN_ENDTRACK), 0);
}

TEST(Header, TrackingWithoutFullDragChangesOnRelease) {
  Parent p;
  HWND hd = p.child(WC_HEADER, HDS_BUTTONS, 7, 0, 0, 300, 20);
  addItems(hd, {{"a", 60}});
  // A value no width can have: if no HDN_TRACK came, the check for 60 would fail.
  int seenDuring = -1;
  p.answer = [&](UINT m, WPARAM, LPARAM lp, LRESULT*) {
    // Asks the control itself in the middle of the drag; without HDS_FULLDRAG it still has the old
    // width.
    if (m == WM_NOTIFY && ((NMHDR*)lp)->code == HDN_TRACK) seenDuring = widthOf(((NMHDR*)lp)->hwndFrom, 0);
    return false;
  };
  drag(hd, 60, 10, {90});
  EXPECT_EQ(seenDuring, 60);
  EXPECT_EQ(widthOf(hd, 0), 90);
  // a refused change keeps the width
  p.answer = [&](UINT m, WPARAM, LPARAM lp, LRESULT* res) {
    if (m == WM_NOTIFY && ((NMHDR*)lp)->code == HDN_ITEMCHANGING) return *res = TRUE, true;
    return false;
  };
  drag(hd, 90, 10, {120});
  EXPECT_EQ(widthOf(hd, 0), 90);
}

TEST(Header, ClicksDoubleClicksAndRightClicks) {
  Parent p;
  HWND hd = p.child(WC_HEADER, HDS_BUTTONS, 7, 0, 0, 300, 20);
  addItems(hd, {{"a", 60}, {"b", 80}});
  std::vector<int> clicked;
  p.answer = [&](UINT m, WPARAM, LPARAM lp, LRESULT*) {
    if (m == WM_NOTIFY && ((NMHDR*)lp)->code == HDN_ITEMCLICK) clicked.push_back(((NMHEADER*)lp)->iItem);
    return false;
  };
  Click(hd, 100, 10);
  EXPECT_EQ(clicked, std::vector<int>{1});
  // pressed on one item, released elsewhere: no click
  POINT a = at(hd, 20, 10), b = at(hd, 20, 40);
  MouseDown(a.x, a.y);
  Pump();
  // The point is at y 40, below the header's 20 pixels, so the release falls outside the pressed
  // item.
  MouseMove(b.x, b.y);
  Pump();
  MouseUp(b.x, b.y);
  Pump();
  EXPECT_EQ(clicked, std::vector<int>{1});
  p.codes.clear();
  Click(hd, 20, 10, 1);  // (a right click also keeps the next left click single)
  EXPECT_EQ(p.events(), std::vector<UINT>{(UINT)NM_RCLICK});
  p.codes.clear();
  // Client x 60 is the right edge of item 0, so this hits the divider and not an item.
  DoubleClick(hd, 60, 10);
  EXPECT_EQ(p.countOf(HDN_DIVIDERDBLCLICK), 1);

  // without HDS_BUTTONS the items are not buttons
  HWND plain = p.child(WC_HEADER, 0, 8, 0, 30, 300, 20);
  addItems(plain, {{"a", 60}});
  // The callback serves both headers, so the clicks recorded from the first must go before the
  // second is tried.
  clicked.clear();
  Click(plain, 20, 10);
  EXPECT_TRUE(clicked.empty());
}

TEST(Header, DraggingAnItemReordersIt) {
  Parent p;
  HWND hd = p.child(WC_HEADER, HDS_BUTTONS | HDS_DRAGDROP, 7, 0, 0, 300, 20);
  addItems(hd, {{"a", 50}, {"b", 50}, {"c", 50}});
  int endOrder = -1;
  p.answer = [&](UINT m, WPARAM, LPARAM lp, LRESULT*) {
    if (m == WM_NOTIFY && ((NMHDR*)lp)->code == HDN_ENDDRAG) endOrder = ((NMHEADER*)lp)->pitem->iOrder;
    return false;
  };
  // The items are 50 wide, so the drop at 140 lies in the right half of the last one, which spans
  // 100 to 150.
  drag(hd, 20, 10, {40, 90, 140});  // item 0 dropped behind item 2
  int order[3];
  Header_GetOrderArray(hd, 3, order);
  EXPECT_EQ(std::vector<int>(order, order + 3), std::vector<int>({1, 2, 0}));
  // HDN_ENDDRAG carries the new display position, not an index: item 0 goes to the last place, 2.
  EXPECT_EQ(endOrder, 2);
  EXPECT_EQ(p.countOf(HDN_BEGINDRAG), 1);
  EXPECT_EQ(p.countOf(HDN_ITEMCLICK), 0);  // a drag is no click
  // the parent may refuse the drop
  p.answer = [&](UINT m, WPARAM, LPARAM lp, LRESULT* res) {
    if (m == WM_NOTIFY && ((NMHDR*)lp)->code == HDN_ENDDRAG) return *res = TRUE, true;
    return false;
  };
  // After the first drag item 1 is leftmost, so this press picks up that one; the refused drop
  // leaves the order alone.
  drag(hd, 20, 10, {60, 120});
  Header_GetOrderArray(hd, 3, order);
  EXPECT_EQ(std::vector<int>(order, order + 3), std::vector<int>({1, 2, 0}));
}

TEST(Header, ImagesBesideTheText) {
  Parent p;
  HWND hd = p.child(WC_HEADER, HDS_BUTTONS, 7, 0, 0, 300, 24);
  addItems(hd, {{"左", 120}, {"右", 120}});
  HIMAGELIST il = ImageList_Create(8, 8, ILC_COLOR24, 1, 1);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP b = CreateCompatibleBitmap(nullptr, 8, 8);
  HGDIOBJ o = SelectObject(dc, b);
  RECT all{0, 0, 8, 8};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &all, red);
  // The bitmap has to be out of the device context before the context is deleted and the image
  // list reads it.
  SelectObject(dc, o);
  DeleteObject(red);
  DeleteDC(dc);
  ImageList_Add(il, b, nullptr);
  // The image list keeps its own copy of the pixels, so the bitmap can go at once.
  DeleteObject(b);
  EXPECT_EQ(Header_SetImageList(hd, il), nullptr);
  EXPECT_EQ(Header_GetImageList(hd), il);
  HDITEMA hi{};
  // Only the format and image are changed; the texts and widths from addItems stay.
  hi.mask = HDI_FORMAT | HDI_IMAGE;
  hi.iImage = 0;
  hi.fmt = HDF_STRING | HDF_IMAGE;
  Header_SetItem(hd, 0, &hi);
  hi.fmt = HDF_STRING | HDF_IMAGE | HDF_BITMAP_ON_RIGHT;
  Header_SetItem(hd, 1, &hi);
  Pump();
  // the first shows it before its text, the second after
  auto redAt = [&](int from, int to) {
    int first = -1;
    for (int x = from; x < to && first < 0; ++x)
      if (WindowPixel(hd, x, 12) == RGB(255, 0, 0)) first = x;
    return first;
  };
  int a = redAt(0, 120), c = redAt(120, 240);
  ASSERT_GE(a, 0);
  ASSERT_GE(c, 0);
  EXPECT_LT(a, 20);
  // Item 1 starts at 120, so the offset within the item is compared: its image comes only after
  // the text.
  EXPECT_GT(c - 120, 20);
  ImageList_Destroy(il);
}

TEST(Header, OwnerDrawAndCustomDraw) {
  Parent p;
  HWND hd = p.child(WC_HEADER, HDS_BUTTONS, 7, 0, 0, 300, 20);
  addItems(hd, {{"a", 60}, {"b", 80}});
  HDITEMA hi{};
  hi.mask = HDI_FORMAT;
  hi.fmt = HDF_OWNERDRAW;
  Header_SetItem(hd, 1, &hi);
  std::vector<UINT> drawn, stages;
  RECT rc{};
  p.answer = [&](UINT m, WPARAM, LPARAM lp, LRESULT* res) {
    if (m == WM_DRAWITEM) {
      auto* di = (DRAWITEMSTRUCT*)lp;
      EXPECT_EQ(di->CtlType, (UINT)ODT_HEADER);
      drawn.push_back(di->itemID);
      rc = di->rcItem;
      FillRect(di->hDC, &di->rcItem, (HBRUSH)GetStockObject(BLACK_BRUSH));
      // TRUE tells the control that the parent has drawn the item.
      return *res = TRUE, true;
    }
    if (m == WM_NOTIFY && ((NMHDR*)lp)->code == NM_CUSTOMDRAW) {
      auto* cd = (NMCUSTOMDRAW*)lp;
      stages.push_back(cd->dwDrawStage);
      // Without this reply to the first stage the control would not report the single items; the
      // later stages are only recorded.
      if (cd->dwDrawStage == CDDS_PREPAINT) return *res = CDRF_NOTIFYITEMDRAW, true;
    }
    return false;
  };
  InvalidateRect(hd, nullptr, TRUE);
  Pump();
  // Only item 1 has HDF_OWNERDRAW, so the parent is asked to draw that one alone, once for the
  // single repaint.
  EXPECT_EQ(drawn, std::vector<UINT>{1});
  EXPECT_EQ(rc.left, 60);
  // One stage for the whole control and one for each of the two items, so the owner-drawn item is
  // reported here as well.
  EXPECT_EQ(stages, std::vector<UINT>({CDDS_PREPAINT, CDDS_ITEMPREPAINT, CDDS_ITEMPREPAINT}));
  EXPECT_EQ(WindowPixel(hd, 100, 10), RGB(0, 0, 0));
}

}  // namespace
