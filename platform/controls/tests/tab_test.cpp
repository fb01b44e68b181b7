// The tab control: selection by mouse and keys with the parent's veto, the
// item geometry (rows, fixed widths, display rectangle) and owner drawing.
#include "notify_fixture.h"

using namespace platform::test;
using ctltest::NotifyTest;

namespace {

class TabTest : public NotifyTest {
 protected:
  HWND tabs(DWORD style, std::initializer_list<const char*> names, int cx = 300, int cy = 150) {
    HWND h = make(WC_TABCONTROL, style, 200, 10, 10, cx, cy);
    int i = 0;
    for (const char* n : names) {
      TCITEM it{};
      it.mask = TCIF_TEXT | TCIF_PARAM;
      it.pszText = (LPSTR)n;
      it.lParam = 100 + i;
      EXPECT_EQ(TabCtrl_InsertItem(h, i, &it), i);
      ++i;
    }
    Pump();
    log().clear();
    return h;
  }
  static POINT centre(HWND h, int i) {
    RECT r;
    EXPECT_TRUE(TabCtrl_GetItemRect(h, i, &r));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
};

TEST_F(TabTest, OnlyTheTabsTakeTheMouseThePageControlsBeneathGetTheRest) {
  // a page control created after the tab control lies beneath it
  HWND h = tabs(0, {"下单", "预警"});
  HWND check = make("Button", BS_AUTOCHECKBOX, 201, 30, 80, 100, 20, "预警");
  POINT tab = centre(h, 1), body{40, 90};
  ClientToScreen(h, &tab);
  ClientToScreen(parent, &body);
  EXPECT_EQ(WindowFromPoint(tab), h);
  EXPECT_EQ(WindowFromPoint(body), check);
  Click(check);
  Pump();
  EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), BST_CHECKED);
  RECT wr;
  GetWindowRect(h, &wr);
  POINT empty{wr.right - 20, wr.bottom - 20};  // over the display area, nothing beneath
  EXPECT_EQ(WindowFromPoint(empty), parent);
}

TEST_F(TabTest, ItemsKeepTheirFieldsAndTheSelectionFollowsEdits) {
  HWND h = tabs(0, {});
  EXPECT_EQ(TabCtrl_GetCurSel(h), -1);
  TCITEM it{};
  it.mask = TCIF_TEXT;
  it.pszText = (LPSTR) "委托";
  TabCtrl_InsertItem(h, 0, &it);
  EXPECT_EQ(TabCtrl_GetCurSel(h), 0);  // the first tab is selected
  it.pszText = (LPSTR) "成交";
  EXPECT_EQ(TabCtrl_InsertItem(h, 99, &it), 1);  // past the end: appended
  it.pszText = (LPSTR) "持仓";
  EXPECT_EQ(TabCtrl_InsertItem(h, 0, &it), 0);  // before the selection: it moves along
  EXPECT_EQ(TabCtrl_GetCurSel(h), 1);
  EXPECT_EQ(TabCtrl_GetItemCount(h), 3);
  // text cut to the buffer on a character boundary, parameters kept
  char buf[4];
  TCITEM g{};
  g.mask = TCIF_TEXT | TCIF_PARAM;
  g.pszText = buf;
  g.cchTextMax = sizeof buf;
  ASSERT_TRUE(TabCtrl_GetItem(h, 2, &g));
  EXPECT_STREQ(buf, "成");
  TCITEM s{};
  s.mask = TCIF_PARAM;
  s.lParam = 42;
  TabCtrl_SetItem(h, 2, &s);
  g.mask = TCIF_PARAM;
  TabCtrl_GetItem(h, 2, &g);
  EXPECT_EQ(g.lParam, 42);
  EXPECT_FALSE(TabCtrl_GetItem(h, 3, &g));
  // setting the selection by message tells nobody and returns the previous one
  EXPECT_EQ(TabCtrl_SetCurSel(h, 2), 1);
  EXPECT_EQ(TabCtrl_SetCurSel(h, 5), -1);
  EXPECT_EQ(TabCtrl_GetCurSel(h), 2);
  EXPECT_TRUE(notes().empty());
  // deleting before the selection shifts it; deleting it leaves none
  TabCtrl_DeleteItem(h, 0);
  EXPECT_EQ(TabCtrl_GetCurSel(h), 1);
  TabCtrl_DeleteItem(h, 1);
  EXPECT_EQ(TabCtrl_GetCurSel(h), -1);
  TabCtrl_DeleteAllItems(h);
  EXPECT_EQ(TabCtrl_GetItemCount(h), 0);
}

TEST_F(TabTest, ClicksAndKeysSelectUnlessTheParentVetoes) {
  HWND h = tabs(0, {"买入", "卖出", "撤单", "查询"});
  static bool veto;
  static int curDuringChanging;
  veto = false;
  answer() = [](UINT m, WPARAM, LPARAM lp, LRESULT* r) {
    if (m == WM_NOTIFY && ((NMHDR*)lp)->code == TCN_SELCHANGING) {
      curDuringChanging = TabCtrl_GetCurSel(((NMHDR*)lp)->hwndFrom);
      *r = veto;
      return true;
    }
    return false;
  };
  POINT p = centre(h, 2);
  Click(h, p.x, p.y);
  EXPECT_EQ(notes(), (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE, (UINT)NM_CLICK}));
  EXPECT_EQ(curDuringChanging, 0);
  EXPECT_EQ(TabCtrl_GetCurSel(h), 2);
  EXPECT_EQ(GetFocus(), h);
  // clicking the selected tab changes nothing
  Click(parent, 400, 300);
  log().clear();
  Click(h, p.x, p.y);
  EXPECT_EQ(notes(), (std::vector<UINT>{(UINT)NM_CLICK}));
  veto = true;
  log().clear();
  p = centre(h, 0);
  Click(h, p.x, p.y);
  EXPECT_EQ(notes(), (std::vector<UINT>{TCN_SELCHANGING, (UINT)NM_CLICK}));
  EXPECT_EQ(TabCtrl_GetCurSel(h), 2);
  // the keyboard: each key is told first, then the selection moves
  veto = false;
  struct Step {
    UINT vk;
    int sel;
    std::vector<UINT> notes;
  } steps[] = {
      {VK_RIGHT, 3, {TCN_KEYDOWN, TCN_SELCHANGING, TCN_SELCHANGE}},
      {VK_RIGHT, 3, {TCN_KEYDOWN}},  // at the end
      {VK_HOME, 0, {TCN_KEYDOWN, TCN_SELCHANGING, TCN_SELCHANGE}},
      {VK_LEFT, 0, {TCN_KEYDOWN}},
  };
  for (auto& s : steps) {
    log().clear();
    Key(s.vk);
    EXPECT_EQ(TabCtrl_GetCurSel(h), s.sel) << s.vk;
    EXPECT_EQ(notes(), s.notes) << s.vk;
  }
  // focus by message selects too (tabs, not buttons), and is told
  log().clear();
  TabCtrl_SetCurFocus(h, 1);
  EXPECT_EQ(TabCtrl_GetCurSel(h), 1);
  EXPECT_EQ(notes(), (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
}

TEST_F(TabTest, GeometryRowsHitTestAndDisplayArea) {
  HWND h = tabs(TCS_FIXEDWIDTH, {"一", "二", "三"});
  TabCtrl_SetItemSize(h, 80, 24);
  RECT r0, r1;
  TabCtrl_GetItemRect(h, 0, &r0);
  TabCtrl_GetItemRect(h, 1, &r1);
  EXPECT_EQ(r0.right - r0.left, 80);
  EXPECT_EQ(r0.bottom - r0.top, 24);
  EXPECT_EQ(r1.left, r0.right);
  struct Case {
    POINT pt;
    int index;
    UINT flags;
  } cases[] = {
      {{r0.left + 5, r0.top + 5}, 0, TCHT_ONITEMLABEL},
      {{r1.right - 2, r1.bottom - 2}, 1, TCHT_ONITEMLABEL},
      {{r1.right + 80 + 10, r0.top + 5}, -1, TCHT_NOWHERE},
      {{50, 100}, -1, TCHT_NOWHERE},
  };
  for (auto& c : cases) {
    TCHITTESTINFO hi{c.pt};
    EXPECT_EQ(TabCtrl_HitTest(h, &hi), c.index) << c.pt.x;
    EXPECT_EQ(hi.flags, c.flags) << c.pt.x;
  }
  // the display area lies below the tabs, and the two directions agree
  RECT rc;
  GetClientRect(h, &rc);
  RECT d = rc;
  TabCtrl_AdjustRect(h, FALSE, &d);
  EXPECT_GE(d.top, r0.bottom);
  EXPECT_GT(d.left, rc.left);
  EXPECT_LT(d.right, rc.right);
  TabCtrl_AdjustRect(h, TRUE, &d);
  EXPECT_EQ(d.left, rc.left);
  EXPECT_EQ(d.top, rc.top);
  EXPECT_EQ(d.right, rc.right);
  EXPECT_EQ(d.bottom, rc.bottom);
  EXPECT_EQ(TabCtrl_GetRowCount(h), 1);
}

TEST_F(TabTest, MultilineWrapsAndBringsTheSelectedRowToThePage) {
  HWND h = tabs(TCS_MULTILINE | TCS_FIXEDWIDTH, {"甲", "乙", "丙", "丁", "戊"}, 200);
  TabCtrl_SetItemSize(h, 80, 20);
  EXPECT_EQ(TabCtrl_GetRowCount(h), 3);  // two to a row in 200 pixels
  RECT a, e;
  TabCtrl_GetItemRect(h, 0, &a);
  TabCtrl_GetItemRect(h, 4, &e);
  EXPECT_GT(a.top, e.top);  // the selected row (with 甲) is nearest the page
  TabCtrl_SetCurSel(h, 4);
  TabCtrl_GetItemRect(h, 0, &a);
  TabCtrl_GetItemRect(h, 4, &e);
  EXPECT_GT(e.top, a.top);
  // rows are stretched to the width, unless ragged
  RECT c;
  TabCtrl_GetItemRect(h, 2, &c);
  EXPECT_GT(c.right - c.left, 80);
  RECT d{0, 0, 200, 150};
  TabCtrl_AdjustRect(h, FALSE, &d);
  EXPECT_GE(d.top, e.bottom);
  // buttons keep their rows in order
  HWND b = tabs(TCS_BUTTONS | TCS_MULTILINE | TCS_FIXEDWIDTH, {"甲", "乙", "丙"}, 200);
  TabCtrl_SetItemSize(b, 80, 20);
  TabCtrl_SetCurSel(b, 2);
  RECT ba, bc;
  TabCtrl_GetItemRect(b, 0, &ba);
  TabCtrl_GetItemRect(b, 2, &bc);
  EXPECT_LT(ba.top, bc.top);
}

TEST_F(TabTest, ALineThatDoesNotFitScrollsWithArrows) {
  HWND h = tabs(TCS_FIXEDWIDTH, {"一", "二", "三", "四", "五", "六"}, 200);
  TabCtrl_SetItemSize(h, 60, 20);
  RECT r;
  TabCtrl_GetItemRect(h, 0, &r);
  HWND spin = FindWindowEx(h, nullptr, UPDOWN_CLASS, nullptr);
  ASSERT_NE(spin, nullptr);
  EXPECT_TRUE(IsWindowVisible(spin));
  int first = r.left;
  RECT sr;
  GetWindowRect(spin, &sr);
  MapWindowPoints(nullptr, h, (POINT*)&sr, 2);
  Click(spin, sr.right - sr.left - 3, 5);  // the right arrow: one tab on
  TabCtrl_GetItemRect(h, 1, &r);
  EXPECT_EQ(r.left, first);
  EXPECT_EQ(TabCtrl_GetCurSel(h), 0);  // scrolling does not select
  EXPECT_TRUE(notes().empty());
  // selecting the last tab brings it in before the arrows
  TabCtrl_SetCurSel(h, 5);
  TabCtrl_GetItemRect(h, 5, &r);
  EXPECT_LE(r.right, sr.left);
  EXPECT_GT(r.left, 0);
  // with room enough the arrows go
  SetWindowPos(h, nullptr, 0, 0, 400, 150, SWP_NOMOVE | SWP_NOZORDER);
  TabCtrl_GetItemRect(h, 0, &r);
  EXPECT_EQ(r.left, first);
  EXPECT_FALSE(IsWindowVisible(spin));
}

TEST_F(TabTest, BottomTabsLieBelowThePage) {
  HWND h = tabs(TCS_BOTTOM, {"上", "下"});
  RECT rc, r, d;
  GetClientRect(h, &rc);
  TabCtrl_GetItemRect(h, 0, &r);
  EXPECT_GT(r.top, rc.bottom / 2);
  d = rc;
  TabCtrl_AdjustRect(h, FALSE, &d);
  EXPECT_LE(d.bottom, r.top);
  TCHITTESTINFO hi{{(r.left + r.right) / 2, (r.top + r.bottom) / 2}};
  EXPECT_EQ(TabCtrl_HitTest(h, &hi), 0);
}

TEST_F(TabTest, OwnerDrawnTabsAskTheParent) {
  static std::vector<std::pair<UINT, UINT>> drawn;  // item, state
  drawn.clear();
  answer() = [](UINT m, WPARAM, LPARAM lp, LRESULT* r) {
    if (m != WM_DRAWITEM) return false;
    auto* di = (DRAWITEMSTRUCT*)lp;
    EXPECT_EQ(di->CtlType, (UINT)ODT_TAB);
    EXPECT_EQ(di->itemData, 100 + di->itemID);
    drawn.push_back({di->itemID, di->itemState & ODS_SELECTED});
    *r = TRUE;
    return true;
  };
  HWND h = tabs(TCS_OWNERDRAWFIXED, {"a", "b"});
  TabCtrl_SetCurSel(h, 1);
  drawn.clear();
  UpdateWindow(h);
  std::sort(drawn.begin(), drawn.end());
  EXPECT_EQ(drawn, (std::vector<std::pair<UINT, UINT>>{{0, 0}, {1, ODS_SELECTED}}));
}

}  // namespace
