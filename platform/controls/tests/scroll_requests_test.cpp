// The vertical scroll requests of the list box, the list view and the tree
// view: lines, pages, the ends, requests that move nothing, and clamping.
#include <gtest/gtest.h>

#include <string>

#include "notify_fixture.h"

using ctltest::NotifyTest;

namespace {

// Far more rows than a 160 pixel high control can show, so line, page and end positions stay
// distinct. The bounds for the last top row are computed from it.
const int kItems = 100;

// Fills a list box, a list view and a tree view with the same numbered rows, so that one test can
// send WM_VSCROLL to each and read back the first visible row. The makers share one signature
// because the test calls them through a table of member pointers.
class ScrollRequestTest : public NotifyTest {
 public:
  HWND listBox() {
    // LBS_NOINTEGRALHEIGHT keeps the height at 160 pixels instead of rounding it to whole rows, so
    // a partly visible row may remain at the bottom.
    HWND h = make(WC_LISTBOX, WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 1, 10, 10, 150, 160);
    for (int i = 0; i < kItems; ++i) SendMessage(h, LB_ADDSTRING, 0, (LPARAM)std::to_string(i).c_str());
    return h;
  }
  HWND listView() {
    HWND h = make(WC_LISTVIEW, LVS_REPORT, 2, 10, 10, 150, 160);
    LVCOLUMNA col{LVCF_WIDTH | LVCF_TEXT, 0, 100, (LPSTR) "c"};
    SendMessage(h, LVM_INSERTCOLUMNA, 0, (LPARAM)&col);
    for (int i = 0; i < kItems; ++i) {
      std::string s = std::to_string(i);
      LVITEMA it{LVIF_TEXT, i, 0, 0, 0, &s[0]};
      SendMessage(h, LVM_INSERTITEMA, 0, (LPARAM)&it);
    }
    return h;
  }
  HWND treeView() {
    HWND h = make(WC_TREEVIEW, 0, 3, 10, 10, 150, 160);
    for (int i = 0; i < kItems; ++i) {
      std::string s = std::to_string(i);
      TVINSERTSTRUCTA ins{};
      ins.hParent = TVI_ROOT;
      ins.hInsertAfter = TVI_LAST;
      ins.item.mask = TVIF_TEXT;
      ins.item.pszText = &s[0];
      SendMessage(h, TVM_INSERTITEMA, 0, (LPARAM)&ins);
    }
    return h;
  }
};

// The index of the first row shown.
int topRow(HWND h) {
  char cls[32] = "";
  GetClassName(h, cls, sizeof cls);
  std::string c = cls;
  if (c == WC_LISTBOX) return (int)SendMessage(h, LB_GETTOPINDEX, 0, 0);
  if (c == WC_LISTVIEW) return (int)SendMessage(h, LVM_GETTOPINDEX, 0, 0);
  HTREEITEM first = (HTREEITEM)SendMessage(h, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0);
  int n = 0;
  // Tree items have no index, so siblings are counted from the root item up to the first visible
  // one. That equals the row only while the tree is flat: with the third item on top, two are
  // stepped over and the result is 2.
  for (HTREEITEM it = (HTREEITEM)SendMessage(h, TVM_GETNEXTITEM, TVGN_ROOT, 0); it && it != first;
       it = (HTREEITEM)SendMessage(h, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)it))
    ++n;
  return n;
}

int request(HWND h, WORD code) {
  // SendMessage returns after the control has handled the request, so the top row can be read
  // straight away.
  SendMessage(h, WM_VSCROLL, code, 0);
  return topRow(h);
}

TEST_F(ScrollRequestTest, LinesPagesEndsAndClamping) {
  HWND(ScrollRequestTest::*makers[])
  () = {&ScrollRequestTest::listBox, &ScrollRequestTest::listView, &ScrollRequestTest::treeView};
  for (auto maker : makers) {
    HWND h = (this->*maker)();
    char cls[32] = "";
    GetClassName(h, cls, sizeof cls);
    SCOPED_TRACE(cls);
    ASSERT_EQ(topRow(h), 0);
    EXPECT_EQ(request(h, SB_LINEUP), 0);  // nothing above the first row
    EXPECT_EQ(request(h, SB_LINEDOWN), 1);
    EXPECT_EQ(request(h, SB_LINEDOWN), 2);
    EXPECT_EQ(request(h, SB_LINEUP), 1);
    EXPECT_EQ(request(h, SB_ENDSCROLL), 1);  // moves nothing
    // The page is measured from row 1: landing on row 9 gives a page of 8, and the last top row
    // must then be 91 or 92.
    int page = request(h, SB_PAGEDOWN) - 1;
    EXPECT_GT(page, 3);
    EXPECT_LT(page, 20);
    EXPECT_EQ(request(h, SB_PAGEUP), 1);
    EXPECT_EQ(request(h, SB_PAGEUP), 0);
    int last = request(h, SB_BOTTOM);
    EXPECT_GE(last, kItems - page - 1);
    EXPECT_LE(last, kItems - page);
    EXPECT_EQ(request(h, SB_LINEDOWN), last);  // nothing below the last page
    EXPECT_EQ(request(h, SB_PAGEDOWN), last);
    EXPECT_EQ(request(h, SB_LINEUP), last - 1);
    EXPECT_EQ(request(h, SB_TOP), 0);
    DestroyWindow(h);
  }
}

}  // namespace
