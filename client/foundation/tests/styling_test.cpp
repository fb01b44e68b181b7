// Date controls in the colours of the scheme, and the selection of a list
// row.
#include <gtest/gtest.h>

#include <afxcmn.h>

#include "../ColorFontMgr.h"
#include "../ControlStyling.h"
#include "wnd_fixture.h"

namespace {

// Every key the styling reads gets a colour of its own, so that a swapped
// key shows.
const char* const kKeys[] = {"clrListEven",  "clrListOdd",       "clrListText",    "clrListSelected", "clrListBorder",
                             "clrListbk",    "clrListSpliter",   "clrListHeadBk",  "clrPriceEven",    "clrPriceOdd",
                             "clrPriceText", "clrPriceSelected", "clrPriceBorder", "clrPricebk",      "clrPriceSpliter",
                             "clrText",      "ScrollBarSpin",    "ScrollBarBk",    "DateCtrlTitleBk", "clrbk"};

COLORREF Distinct(int i) { return RGB(10 + i, 100 + i, 200 - i); }

class StylingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = CColorMgr::Instance().GetColorMap();
    ColorTable t;
    for (int i = 0; i < static_cast<int>(sizeof kKeys / sizeof kKeys[0]); ++i)
      t[kKeys[i]] = ColorEntry{Distinct(i), true};
    CColorMgr::Instance().SetColorMap(t);
    parent.Attach(rec.Create());
  }
  void TearDown() override {
    CColorMgr::Instance().SetColorMap(saved);
    ::DestroyWindow(parent.Detach());
  }
  static COLORREF C(const char* key) { return CColorMgr::Instance().GetColor(key); }
  bool MakeList(CListCtrl& list) {
    return list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 200, 100), &parent, 100) != FALSE;
  }
  RecordingWindows rec;
  CWnd parent;
  ColorTable saved;
};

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
  EXPECT_EQ(list.GetItemState(1, both), both);
  EXPECT_EQ(list.GetSelectionMark(), 1);
  SelectListItem(&list, 2);
  EXPECT_EQ(list.GetItemState(2, both), both);
  SelectListItem(&list, -1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list.GetItemState(i, LVIS_SELECTED), 0u) << i;
  EXPECT_EQ(list.GetSelectionMark(), -1);
  SelectListItem(nullptr, 0);
}

}  // namespace
