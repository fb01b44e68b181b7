// Date controls in the colours of the scheme, and the selection of a list
// row.
#include <gtest/gtest.h>

#include <afxcmn.h>

#include "../ColorFontMgr.h"
#include "../ControlStyling.h"
#include "styling_fixture.h"

namespace {

using stylingtest::StylingTest;

// A null pointer and a control without a window must both be tolerated, so the colours are applied
// again once the window exists. The fixture gives each key its own colour, so a part coloured from
// the wrong key fails.
TEST_F(StylingTest, DateTimeCalendarColours) {
  CDateTimeCtrl dt;
  ApplyDateTimeColors(nullptr);
  ApplyDateTimeColors(&dt);
  ASSERT_TRUE(dt.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 120, 24), &parent, 101));
  ApplyDateTimeColors(&dt);
  EXPECT_EQ(dt.GetMonthCalColor(MCSC_TEXT), C("clrText"));
  EXPECT_EQ(dt.GetMonthCalColor(MCSC_TITLETEXT), C("clrText"));
  EXPECT_EQ(dt.GetMonthCalColor(MCSC_TITLEBK), C("DateCtrlTitleBk"));
  EXPECT_EQ(dt.GetMonthCalColor(MCSC_MONTHBK), C("clrbk"));
}

TEST_F(StylingTest, SelectListItemSelectsOneOrClearsAll) {
  CListCtrl list;
  ASSERT_TRUE(MakeList(list));
  list.InsertColumn(0, "c", LVCFMT_LEFT, 80);
  for (int i = 0; i < 3; ++i) list.InsertItem(i, "r");
  const UINT both = LVIS_SELECTED | LVIS_FOCUSED;
  SelectListItem(&list, 1);
  // Comparing with both bits requires the row to be selected and focused at once.
  EXPECT_EQ(list.GetItemState(1, both), both);
  EXPECT_EQ(list.GetSelectionMark(), 1);
  SelectListItem(&list, 2);
  EXPECT_EQ(list.GetItemState(2, both), both);
  // Index -1 stands for no row: it clears the selection and resets the selection mark to -1.
  SelectListItem(&list, -1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list.GetItemState(i, LVIS_SELECTED), 0u) << i;
  EXPECT_EQ(list.GetSelectionMark(), -1);
  SelectListItem(nullptr, 0);
}

}  // namespace
