// The toolkit's lists and price tables in the colours of the scheme.
#include <gtest/gtest.h>

#include <afxcmn.h>

#include "client/controls/ListControl.h"
#include "client/controls/ListStyle.h"
#include "client/foundation/ColorFontMgr.h"
#include "client/foundation/tests/styling_fixture.h"

namespace {

using stylingtest::StylingTest;

// Both style functions run through the same checks, each with its own set of colour keys. The
// price table takes its header text from clrText and uses clrPricebk for both the list and the
// header background, so a key swapped between the two functions shows up here.
TEST_F(StylingTest, ListAndPriceTableColoursByKey) {
  struct Case {
    void (*apply)(CListCtlEx*, int);
    const char *even, *odd, *text, *selected, *border, *bk, *splitter, *headText, *headBk;
  } cases[] = {
      {&ApplyListStyle, "clrListEven", "clrListOdd", "clrListText", "clrListSelected", "clrListBorder", "clrListbk",
       "clrListSpliter", "clrListText", "clrListHeadBk"},
      {&ApplyPriceTableStyle, "clrPriceEven", "clrPriceOdd", "clrPriceText", "clrPriceSelected", "clrPriceBorder",
       "clrPricebk", "clrPriceSpliter", "clrText", "clrPricebk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.even);
    CListCtlEx list;
    ASSERT_TRUE(MakeList(list));
    // A cell colour is planted first so that the count of 0 after styling proves that styling
    // drops the colours set on single cells.
    list.SetCellColor(0, 1, RGB(1, 1, 1), RGB(2, 2, 2));
    c.apply(&list, 24);
    EXPECT_EQ(list.CellColorCount(), 0u);
    EXPECT_EQ(list.GetTextFormat(), 38u);
    EXPECT_EQ(list.GetItemHeight(), 24);
    EXPECT_EQ(list.GetEvenRowColor(), C(c.even));
    EXPECT_EQ(list.GetOddRowColor(), C(c.odd));
    EXPECT_EQ(list.GetTextColor(), C(c.text));  // the platform list's own colours
    EXPECT_EQ(list.GetBkColor(), C(c.bk));
    EXPECT_EQ(list.GetSelectedColor(), C(c.selected));
    EXPECT_EQ(list.GetBorderColor(), C(c.border));
    EXPECT_EQ(list.GetGridLineColor(), C(c.splitter));
    EXPECT_EQ(list.GetScrollThumbColor(), C("ScrollBarSpin"));
    EXPECT_EQ(list.GetScrollBkColor(), C("ScrollBarBk"));
    EXPECT_EQ(list.GetListHeader().GetTextColor(), C(c.headText));
    EXPECT_EQ(list.GetListHeader().GetBkColor(), C(c.headBk));
    EXPECT_EQ(list.GetListHeader().GetSplitterColor(), C(c.splitter));
    list.DestroyWindow();
  }
}

// A styled list that scrolls shows its drawn bars only: its client area
// reaches over the native bars, which lie outside the window.
TEST_F(StylingTest, AStyledListPushesTheNativeBarsOutOfSight) {
  CListCtlEx list;
  ASSERT_TRUE(MakeList(list));
  // The 400-pixel column and the 50 rows are there to overflow the list both ways; the style
  // checks below stop the test if either native bar is absent.
  list.InsertColumn(0, "a", LVCFMT_LEFT, 400);
  for (int i = 0; i < 50; ++i) list.InsertItem(i, "row");
  list.InitScrollBars();
  ASSERT_TRUE(list.GetStyle() & WS_VSCROLL);
  ASSERT_TRUE(list.GetStyle() & WS_HSCROLL);
  CRect window, client;
  list.GetWindowRect(&window);
  list.GetClientRect(&client);
  // The native vertical bar still takes width from the client area here. Without this starting
  // point the comparison after styling would prove nothing.
  ASSERT_LT(client.Width(), window.Width());
  ApplyListStyle(&list, 24);
  list.GetClientRect(&client);
  EXPECT_GE(client.Width(), window.Width());
  EXPECT_GE(client.Height(), window.Height());
  // Styling again changes nothing more.
  ApplyListStyle(&list, 24);
  CRect again;
  list.GetClientRect(&again);
  EXPECT_EQ(again, client);
  list.DestroyWindow();
}

TEST_F(StylingTest, ListWithoutWindowIsLeftAlone) {
  CListCtlEx list;
  ApplyListStyle(nullptr, 20);
  ApplyListStyle(&list, 20);  // never created
  ASSERT_TRUE(MakeList(list));
  // This colour is the witness: a style call that went ahead would clear it, as the first test
  // shows, and would set the row height to 20. It outlives the window, so it can be counted after
  // DestroyWindow.
  list.SetCellColor(2, 2, 0, 0);
  list.DestroyWindow();
  ApplyPriceTableStyle(&list, 20);
  EXPECT_EQ(list.CellColorCount(), 1u);
  EXPECT_EQ(list.GetItemHeight(), 16);  // the list's own row height
}

}  // namespace
