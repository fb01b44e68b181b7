// The tree, tab, progress, spin, slider, date-time and month calendar
// wrappers: their helpers, reflected notifications through message maps,
// and the conversions between the time classes and the controls.
#include <gtest/gtest.h>

#include <afxcmn.h>
#include <afxwin.h>

#include <string>
#include <vector>

using namespace platform::test;

namespace {
// The log that carries results from CTreeHost's handlers to the test bodies. A handler appends one
// line per notification, and the tests compare the whole list, so order and repeats count as well
// as content. It is global and outlives each test, which is why SetUp empties it.
std::vector<std::string> g_treeLog;

// A check-box tree that toggles a whole branch itself when its box is
// pressed, and tells the tree not to toggle it a second time.
class CBranchCheckTree : public CTreeCtrl {
 public:
  UINT m_flags = 0;
  // Depth first: sets the item, then recurses into its children. Each level gets the same value
  // rather than a toggle, so a branch with mixed boxes ends up uniform.
  void SetCheckTree(HTREEITEM h, BOOL check) {
    SetCheck(h, check);
    for (HTREEITEM c = GetChildItem(h); c; c = GetNextSiblingItem(c)) SetCheckTree(c, check);
  }

 protected:
  // Must run the hit test before the base class handles the press: m_flags stays behind for
  // OnClick, which gets no position in its NMHDR and relies on what was found here.
  afx_msg void OnLButtonDown(UINT nFlags, CPoint pt) {
    HTREEITEM h = HitTest(pt, &m_flags);
    if (h && (m_flags & TVHT_ONITEMSTATEICON)) {
      SelectItem(h);
      // The new state is worked out once, before anything changes: with the parent clear and one
      // child checked, the whole branch becomes checked.
      SetCheckTree(h, !GetCheck(h));
    }
    CTreeCtrl::OnLButtonDown(nFlags, pt);
  }
  // A result of 1 makes the tree skip its own click handling, which would toggle the pressed box
  // back. Clicks elsewhere return 0 and get the default treatment.
  afx_msg void OnClick(NMHDR*, LRESULT* r) { *r = (m_flags & TVHT_ONITEMSTATEICON) ? 1 : 0; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CBranchCheckTree, CTreeCtrl)
ON_WM_LBUTTONDOWN()
ON_NOTIFY_REFLECT(NM_CLICK, OnClick)
END_MESSAGE_MAP()

class CTreeHost : public CWnd {
 public:
  // Returned as the result of TCN_SELCHANGING, where a nonzero value keeps the current tab.
  BOOL m_vetoTab = FALSE;

 protected:
  afx_msg void OnTreeSel(NMHDR* nm, LRESULT* r) {
    auto* tv = (NMTREEVIEW*)nm;
    // FromHandle finds the wrapper that Create attached to the handle, so the cast holds as long
    // as control 10 is a CTreeCtrl.
    CTreeCtrl* t = (CTreeCtrl*)CWnd::FromHandle(nm->hwndFrom);
    g_treeLog.push_back("sel " + std::string((LPCSTR)t->GetItemText(tv->itemNew.hItem)));
    *r = 0;
  }
  afx_msg void OnTabChanging(NMHDR*, LRESULT* r) {
    g_treeLog.push_back("tab changing");
    *r = m_vetoTab;
  }
  afx_msg void OnTabChange(NMHDR*, LRESULT* r) {
    g_treeLog.push_back("tab change");
    *r = 0;
  }
  afx_msg void OnTimeChange(NMHDR* nm, LRESULT* r) {
    auto* dt = (NMDATETIMECHANGE*)nm;
    g_treeLog.push_back("time " + std::to_string(dt->st.wYear) + "-" + std::to_string(dt->st.wMonth) + "-" +
                        std::to_string(dt->st.wDay));
    *r = 0;
  }
  // The position travels as 16 bits, so the cast through short restores its sign: 0xFFFB is logged
  // as -5. The bar pointer is null for the window's own scroll bar and set when a control sent the
  // message.
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
    g_treeLog.push_back("vscroll " + std::to_string(code) + " " + std::to_string((int)(short)pos) +
                        (bar ? " bar" : ""));
  }
  DECLARE_MESSAGE_MAP()
};
// The ids tie the handlers to controls that the tests create as 10, 20 and 30; a control that
// should be logged needs its matching id. WM_VSCROLL has no such filter.
BEGIN_MESSAGE_MAP(CTreeHost, CWnd)
ON_NOTIFY(TVN_SELCHANGED, 10, OnTreeSel)
ON_NOTIFY(TCN_SELCHANGING, 20, OnTabChanging)
ON_NOTIFY(TCN_SELCHANGE, 20, OnTabChange)
ON_NOTIFY(DTN_DATETIMECHANGE, 30, OnTimeChange)
ON_WM_VSCROLL()
END_MESSAGE_MAP()

class WrapperTest : public ::testing::Test {
 protected:
  CTreeHost host;
  void SetUp() override {
    g_treeLog.clear();
    LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, nullptr, (HBRUSH)::GetStockObject(WHITE_BRUSH));
    ASSERT_TRUE(host.CreateEx(0, cls, "host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
    Pump();
  }
  // The controls are locals of the test body, so their wrappers are already destructed when the
  // host goes.
  void TearDown() override {
    host.DestroyWindow();
    Pump();
  }
};

TEST_F(WrapperTest, TreeHelpersWalkAndChangeItems) {
  CTreeCtrl tree;
  ASSERT_TRUE(tree.Create(WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, CRect(10, 10, 210, 210), &host, 10));
  HTREEITEM a = tree.InsertItem("甲");
  HTREEITEM a1 = tree.InsertItem("甲一", a);
  // The mask decides which arguments count: text and the 42 are stored, while the zeros for images
  // and state are ignored.
  HTREEITEM a2 = tree.InsertItem(TVIF_TEXT | TVIF_PARAM, "甲二", 0, 0, 0, 0, 42, a, TVI_LAST);
  HTREEITEM b = tree.InsertItem("乙", 3, 4);
  EXPECT_EQ(tree.GetCount(), 4u);
  EXPECT_EQ(tree.GetRootItem(), a);
  EXPECT_EQ(tree.GetChildItem(a), a1);
  EXPECT_EQ(tree.GetNextSiblingItem(a1), a2);
  EXPECT_EQ(tree.GetPrevSiblingItem(a2), a1);
  EXPECT_EQ(tree.GetParentItem(a2), a);
  EXPECT_TRUE(tree.ItemHasChildren(a));
  EXPECT_FALSE(tree.ItemHasChildren(b));
  // a depth-first walk over everything
  std::vector<HTREEITEM> order;
  // The walk takes the first child, else the next sibling, else the next sibling of an ancestor:
  // a2 has neither child nor sibling, so b is reached through a. Branch a has not been expanded
  // yet, so hidden items are visited too.
  for (HTREEITEM h = tree.GetRootItem(); h; h = tree.GetNextItem(h)) order.push_back(h);
  EXPECT_EQ(order, (std::vector<HTREEITEM>{a, a1, a2, b}));
  EXPECT_EQ(tree.GetItemData(a2), 42u);
  tree.SetItemData(a1, 7);
  EXPECT_EQ(tree.GetItemData(a1), 7u);
  int img = 0, sel = 0;
  ASSERT_TRUE(tree.GetItemImage(b, img, sel));
  EXPECT_EQ(img, 3);
  EXPECT_EQ(sel, 4);
  // Longer than a MAX_PATH buffer of 260, so reading through a single buffer of that size would
  // cut the text and fail the comparison.
  std::string longText(600, 'x');
  tree.SetItemText(b, longText.c_str());
  EXPECT_EQ(std::string((LPCSTR)tree.GetItemText(b)), longText);
  EXPECT_TRUE(tree.GetItemText(nullptr).IsEmpty());
  // selection goes through the message map of the parent
  tree.SelectItem(a2);
  EXPECT_EQ(g_treeLog, (std::vector<std::string>{"sel 甲二"}));
  EXPECT_EQ(tree.GetSelectedItem(), a2);
  CRect r;
  // An item inside a collapsed branch has no rectangle, so this also relies on SelectItem having
  // opened a. TRUE asks for the text part only, which is why its centre hits the label.
  EXPECT_TRUE(tree.GetItemRect(a2, &r, TRUE));
  UINT flags = 0;
  EXPECT_EQ(tree.HitTest(r.CenterPoint(), &flags), a2);
  EXPECT_EQ(flags, (UINT)TVHT_ONITEMLABEL);
  tree.Expand(a, TVE_COLLAPSE);
  EXPECT_FALSE(tree.GetItemState(a, TVIS_EXPANDED));
  EXPECT_TRUE(tree.DeleteAllItems());
  EXPECT_EQ(tree.GetCount(), 0u);
  // the image list goes in and comes back as the same handle
  CImageList il;
  ASSERT_TRUE(il.Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 2));
  tree.SetImageList(&il, TVSIL_NORMAL);
  EXPECT_EQ(tree.GetImageList(TVSIL_NORMAL)->GetSafeHandle(), il.GetSafeHandle());
  // The list is taken out first because il, declared after tree, is destructed before it and would
  // leave the tree with a dead handle.
  tree.SetImageList(nullptr, TVSIL_NORMAL);
}

TEST_F(WrapperTest, ReflectedClickKeepsABranchCheckOnce) {
  CBranchCheckTree tree;
  ASSERT_TRUE(
      tree.Create(WS_VISIBLE | TVS_CHECKBOXES | TVS_HASBUTTONS | TVS_LINESATROOT, CRect(10, 10, 210, 210), &host, 11));
  HTREEITEM a = tree.InsertItem("组");
  HTREEITEM a1 = tree.InsertItem("一", a);
  HTREEITEM a2 = tree.InsertItem("二", a);
  tree.Expand(a, TVE_EXPAND);
  EXPECT_FALSE(tree.GetCheck(a));
  CRect r;
  tree.GetItemRect(a, &r, TRUE);
  // The text rectangle starts right of the box, so 8 pixels to its left lands on the state icon.
  Click(tree.m_hWnd, r.left - 8, r.CenterPoint().y);  // the box of 组
  // The check that catches a double toggle: a second one would clear a again and leave its
  // children checked.
  EXPECT_TRUE(tree.GetCheck(a));
  EXPECT_TRUE(tree.GetCheck(a1));
  EXPECT_TRUE(tree.GetCheck(a2));
  EXPECT_EQ(tree.GetSelectedItem(), a);
  // a click on a label is left to the tree
  tree.GetItemRect(a2, &r, TRUE);
  // This press overwrites m_flags with a label hit, so OnClick returns 0 and the tree selects the
  // item itself, leaving its box alone.
  Click(tree.m_hWnd, r.CenterPoint().x, r.CenterPoint().y);
  EXPECT_EQ(tree.GetSelectedItem(), a2);
  EXPECT_TRUE(tree.GetCheck(a2));
}

TEST_F(WrapperTest, TabSpinSliderAndProgressWrappers) {
  CTabCtrl tab;
  ASSERT_TRUE(tab.Create(WS_VISIBLE, CRect(10, 10, 300, 100), &host, 20));
  EXPECT_EQ(tab.InsertItem(0, "公式组"), 0);
  EXPECT_EQ(tab.InsertItem(1, "所有"), 1);
  EXPECT_EQ(tab.InsertItem(TCIF_TEXT | TCIF_PARAM, 2, "常用", -1, 0x80001), 2);
  EXPECT_EQ(tab.GetItemCount(), 3);
  TCITEM it{};
  it.mask = TCIF_PARAM;
  tab.GetItem(2, &it);
  EXPECT_EQ(it.lParam, 0x80001);
  CRect r;
  tab.GetItemRect(1, &r);
  host.m_vetoTab = TRUE;
  Click(tab.m_hWnd, r.CenterPoint().x, r.CenterPoint().y);
  EXPECT_EQ(tab.GetCurSel(), 0);
  host.m_vetoTab = FALSE;
  // A click on the bare host between the two tab clicks keeps them from pairing into a double
  // click.
  Click(host.m_hWnd, 390, 290);
  Click(tab.m_hWnd, r.CenterPoint().x, r.CenterPoint().y);
  EXPECT_EQ(tab.GetCurSel(), 1);
  // One "tab changing" per click, but a "tab change" only for the one that was not vetoed.
  EXPECT_EQ(g_treeLog, (std::vector<std::string>{"tab changing", "tab changing", "tab change"}));

  CSpinButtonCtrl spin;
  ASSERT_TRUE(spin.Create(WS_VISIBLE, CRect(10, 120, 26, 150), &host, 21));
  spin.SetRange(-5, 5);
  int lo = 0, hi = 0;
  spin.GetRange(lo, hi);
  EXPECT_EQ(lo, -5);
  EXPECT_EQ(hi, 5);
  spin.SetPos(4);
  g_treeLog.clear();
  // Near the top of a 30-pixel-high control, so the up arrow is hit and the position goes from 4
  // to 5.
  Click(spin.m_hWnd, 8, 3);
  EXPECT_EQ(spin.GetPos32(), 5);
  EXPECT_EQ(LOWORD(spin.GetPos()), 5);
  // One click gives two messages: code 4 (SB_THUMBPOSITION) with the new position, then code 8
  // (SB_ENDSCROLL) on release.
  EXPECT_EQ(g_treeLog, (std::vector<std::string>{"vscroll 4 5 bar", "vscroll 8 5 bar"}));

  CSliderCtrl slider;
  ASSERT_TRUE(slider.Create(WS_VISIBLE, CRect(40, 120, 240, 150), &host, 22));
  slider.SetRange(-100000, 100000);  // beyond 16 bits
  EXPECT_EQ(slider.GetRangeMin(), -100000);
  EXPECT_EQ(slider.GetRangeMax(), 100000);
  // Below the minimum, so the slider stops at -100000.
  slider.SetPos(-200000);
  EXPECT_EQ(slider.GetPos(), -100000);

  CProgressCtrl prog;
  ASSERT_TRUE(prog.Create(WS_VISIBLE, CRect(10, 160, 210, 180), &host, 23));
  prog.SetRange32(0, 1000);
  prog.SetPos(250);
  // OffsetPos returns the position before the step; the new one, 250 + 100 = 350, is read below.
  EXPECT_EQ(prog.OffsetPos(100), 250);
  prog.GetRange(lo, hi);
  EXPECT_EQ(hi, 1000);
  EXPECT_EQ(prog.GetPos(), 350);
}

TEST_F(WrapperTest, DateTimeConvertsThroughEveryTimeClass) {
  CDateTimeCtrl dt;
  // DTS_SHOWNONE lets the control hold no date at all, which the NULL time further down needs.
  ASSERT_TRUE(dt.Create(WS_VISIBLE | DTS_SHOWNONE, CRect(10, 10, 200, 34), &host, 30));
  ASSERT_TRUE(dt.SetFormat("yyyy-MM-dd HH:mm"));
  COleDateTime ole(2025, 12, 31, 15, 30, 0);
  ASSERT_TRUE(dt.SetTime(ole));
  CTime ct;
  // This overload returns a GDT_ code, and GDT_VALID is 0, so it must be compared and not tested
  // for truth. The COleDateTime overload returns a BOOL instead.
  EXPECT_EQ(dt.GetTime(ct), (DWORD)GDT_VALID);
  EXPECT_EQ(ct.GetYear(), 2025);
  EXPECT_EQ(ct.GetHour(), 15);
  EXPECT_EQ(std::string((LPCSTR)ct.Format("%Y%m%d")), "20251231");
  EXPECT_TRUE(dt.SetTime(CTime(2026, 2, 1, 9, 0, 0)));
  COleDateTime back;
  EXPECT_TRUE(dt.GetTime(back));
  EXPECT_EQ(back.GetStatus(), COleDateTime::valid);
  EXPECT_EQ(back.GetMonth(), 2);
  SYSTEMTIME st{};
  EXPECT_EQ(dt.GetTime(&st), (DWORD)GDT_VALID);
  EXPECT_EQ(st.wDay, 1);
  // nothing: a NULL time, and a null COleDateTime
  EXPECT_TRUE(dt.SetTime((const CTime*)nullptr));
  EXPECT_EQ(dt.GetTime(&st), (DWORD)GDT_NONE);
  // An empty control still counts as a successful read; only the status tells that there is no
  // date.
  EXPECT_TRUE(dt.GetTime(back));
  EXPECT_EQ(back.GetStatus(), COleDateTime::null);
  // ranges in either class; a missing bound is left open
  COleDateTime lo(2026, 1, 1, 0, 0, 0);
  ASSERT_TRUE(dt.SetRange(&lo, nullptr));
  COleDateTime glo, ghi;
  EXPECT_EQ(dt.GetRange(&glo, &ghi), (DWORD)GDTR_MIN);
  EXPECT_EQ(glo.GetYear(), 2026);
  EXPECT_EQ(ghi.GetStatus(), COleDateTime::null);
  dt.SetTime(CTime(2020, 5, 5, 0, 0, 0));
  dt.GetTime(ct);
  EXPECT_EQ(ct.GetYear(), 2026);  // kept inside the range
  // the user's change reaches the parent's map
  dt.SetFocus();
  // The year is the first field of the format, so Up takes the clamped 2026-1-1 to 2027-1-1.
  Key(VK_UP);
  EXPECT_EQ(g_treeLog.back(), "time 2027-1-1");

  CMonthCalCtrl cal;
  ASSERT_TRUE(cal.Create(WS_VISIBLE, CPoint(10, 50), &host, 31));
  CRect need, have;
  cal.GetMinReqRect(&need);
  cal.GetWindowRect(&have);
  // Create was given only a point, so the control must take its minimum size itself. Only width
  // and height are compared, since GetWindowRect answers in screen coordinates.
  EXPECT_EQ(have.Width(), need.Width());
  EXPECT_EQ(have.Height(), need.Height());
  ASSERT_TRUE(cal.SetCurSel(COleDateTime(2026, 3, 8, 0, 0, 0)));
  CTime sel;
  ASSERT_TRUE(cal.GetCurSel(sel));
  EXPECT_EQ(sel.GetDay(), 8);
  // the calendar's ranges: both bounds in CTime, then only an upper one
  CTime clo(2026, 3, 1, 0, 0, 0), chi(2026, 3, 20, 0, 0, 0);
  ASSERT_TRUE(cal.SetRange(&clo, &chi));
  CTime rlo, rhi;
  EXPECT_EQ(cal.GetRange(&rlo, &rhi), (DWORD)(GDTR_MIN | GDTR_MAX));
  EXPECT_EQ(rlo.GetDay(), 1);
  EXPECT_EQ(rhi.GetDay(), 20);
  COleDateTime ohi(2026, 12, 31, 0, 0, 0), olo2, ohi2;
  // Replaces the earlier range entirely: the missing lower bound drops 1 March, and only GDTR_MAX
  // is reported.
  ASSERT_TRUE(cal.SetRange(nullptr, &ohi));
  EXPECT_EQ(cal.GetRange(&olo2, &ohi2), (DWORD)GDTR_MAX);
  EXPECT_EQ(olo2.GetStatus(), COleDateTime::null);
  EXPECT_EQ(ohi2.GetMonth(), 12);
  int old = -1;
  cal.SetFirstDayOfWeek(0, &old);
  // Days count from Monday as 0, so the previous value 6 is Sunday.
  EXPECT_EQ(old, 6);
  BOOL local = FALSE;
  EXPECT_EQ(cal.GetFirstDayOfWeek(&local), 0);
  EXPECT_FALSE(local);
}

}  // namespace

namespace {
TEST_F(WrapperTest, DataExchangeReadsAndWritesTheControls) {
  CDateTimeCtrl dt;
  CMonthCalCtrl cal;
  CSliderCtrl slider;
  ASSERT_TRUE(dt.Create(WS_VISIBLE, CRect(10, 10, 200, 34), &host, 40));
  ASSERT_TRUE(cal.Create(WS_VISIBLE, CPoint(10, 40), &host, 41));
  ASSERT_TRUE(slider.Create(WS_VISIBLE, CRect(210, 10, 390, 40), &host, 42));
  CTime when(2026, 4, 9, 10, 11, 12);
  COleDateTime day(2026, 7, 1, 0, 0, 0);
  int pos = 33;
  {
    // FALSE copies the variables into the controls, which are found by id in the host; the TRUE
    // exchange below goes the other way.
    CDataExchange out(&host, FALSE);
    DDX_DateTimeCtrl(&out, 40, when);
    DDX_MonthCalCtrl(&out, 41, day);
    DDX_Slider(&out, 42, pos);
  }
  EXPECT_EQ(slider.GetPos(), 33);
  SYSTEMTIME st{};
  dt.GetTime(&st);
  EXPECT_EQ(st.wMonth, 4);
  EXPECT_EQ(st.wSecond, 12);
  slider.SetPos(70);
  COleDateTime other(2025, 1, 2, 0, 0, 0);
  cal.SetCurSel(other);
  CTime back;
  COleDateTime backDay;
  int backPos = 0;
  {
    CDataExchange in(&host, TRUE);
    DDX_DateTimeCtrl(&in, 40, back);
    DDX_MonthCalCtrl(&in, 41, backDay);
    DDX_Slider(&in, 42, backPos);
  }
  // The date control was not touched between the exchanges, so the full time must survive the
  // round trip, seconds included.
  EXPECT_TRUE(back == when);
  EXPECT_EQ(backDay.GetYear(), 2025);
  EXPECT_EQ(backDay.GetDay(), 2);
  EXPECT_EQ(backPos, 70);
}
}  // namespace
