// The list-family wrappers: CImageList from a bitmap resource, CListCtrl with
// reflected notifications (sorting on a column click, owner-drawn rows) and
// CHeaderCtrl reached through the list.
#include <gtest/gtest.h>

#include <afxcmn.h>
#include <afxwin.h>

#include <string>
#include <vector>

#include "ui_sample_resource.h"

using namespace platform::test;

namespace {

const COLORREF kMagenta = RGB(255, 0, 255);

// A 32-bit surface of 48 by 16 pixels, which gives room for three 16-pixel images side by side.
struct MemCanvas {
  CDC dc;
  CBitmap bmp;
  CBitmap* old;
  MemCanvas(COLORREF bg) {
    dc.CreateCompatibleDC(nullptr);
    bmp.CreateBitmap(48, 16, 1, 32, nullptr);
    old = dc.SelectObject(&bmp);
    dc.FillSolidRect(0, 0, 48, 16, bg);
  }
  // Members are destroyed in reverse order, the bitmap before the DC, so the bitmap has to be
  // selected out here, or it would be deleted while still in use by the DC.
  ~MemCanvas() { dc.SelectObject(old); }
};

TEST(CImageListTest, FromABitmapResourceWithAMaskColour) {
  CImageList il;
  EXPECT_EQ(il.GetSafeHandle(), nullptr);
  // The bitmap is cut into cells 16 pixels wide, and the count of three below follows from its
  // width.
  ASSERT_TRUE(il.Create(IDB_MARKS, 16, 1, kMagenta));
  EXPECT_EQ(il.GetImageCount(), 3);
  int cx = 0, cy = 0;
  il.GetIconSize(&cx, &cy);
  EXPECT_EQ(cx, 16);
  EXPECT_EQ(cy, 16);
  EXPECT_EQ(CImageList::FromHandle(il.m_hImageList), &il);
  MemCanvas c(RGB(0, 0, 0));
  // Image 1 is drawn at x = 16, hence the offset of 16 in the two pixels read back.
  EXPECT_TRUE(il.Draw(&c.dc, 1, CPoint(16, 0), ILD_TRANSPARENT));
  EXPECT_EQ(c.dc.GetPixel(16 + 1, 1), RGB(0, 0, 0));  // the magenta is transparent
  EXPECT_EQ(c.dc.GetPixel(16 + 8, 8), RGB(30, 160, 60));
  // ILD_NORMAL fills the masked pixels with the given background, so the corner that a transparent
  // draw leaves black turns white here.
  EXPECT_TRUE(il.DrawEx(&c.dc, 0, CPoint(0, 0), CSize(16, 16), RGB(255, 255, 255), CLR_DEFAULT, ILD_NORMAL));
  EXPECT_EQ(c.dc.GetPixel(1, 1), RGB(255, 255, 255));
  // CLR_DEFAULT as the mask colour: the top-left pixel
  CImageList il2;
  ASSERT_TRUE(il2.Create(IDB_MARKS, 16, 1, CLR_DEFAULT));
  il2.Draw(&c.dc, 2, CPoint(32, 0), ILD_TRANSPARENT);
  EXPECT_EQ(c.dc.GetPixel(33, 1), RGB(0, 0, 0));
  EXPECT_FALSE(il2.Create(16, 16, ILC_COLOR24, 1, 1));  // already has a list
  // attach and detach move the ownership
  HIMAGELIST h = il2.Detach();
  EXPECT_EQ(il2.GetSafeHandle(), nullptr);
  CImageList other;
  EXPECT_TRUE(other.Attach(h));
  EXPECT_EQ((HIMAGELIST)other, h);
  // a copy, and a list made of two images
  CImageList dup;
  ASSERT_TRUE(dup.Create(&other));
  EXPECT_EQ(dup.GetImageCount(), 3);
  CImageList merged;
  // The second image is laid over the first with an offset of 4, so the result is 16 + 4 = 20
  // wide.
  ASSERT_TRUE(merged.Create(il, 0, other, 1, 4, 4));
  merged.GetIconSize(&cx, &cy);
  EXPECT_EQ(cx, 20);
  EXPECT_FALSE(CImageList().Create(99999, 16, 1, kMagenta));  // no such bitmap
  HICON ic = il.ExtractIcon(0);
  EXPECT_NE(ic, nullptr);
  // The list holds images 0 to 2, so the added one gets index 3. The list keeps its own copy of
  // the picture, and the extracted icon still has to be destroyed by the caller.
  EXPECT_EQ(il.Add(ic), 3);
  DestroyIcon(ic);
  EXPECT_TRUE(il.Remove(3));
  // The first call clears the handle, which is why the second has nothing to delete and returns
  // FALSE.
  EXPECT_TRUE(other.DeleteImageList());
  EXPECT_FALSE(other.DeleteImageList());
}

TEST(CImageListTest, DragImageOverAWindow) {
  CWnd w;
  ASSERT_TRUE(w.CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)GetStockObject(WHITE_BRUSH)), "拖",
                         WS_POPUP | WS_VISIBLE, 0, 0, 120, 80, nullptr, nullptr));
  // The window must have painted its white background before pixels are compared.
  Pump();
  CImageList il;
  ASSERT_TRUE(il.Create(IDB_MARKS, 16, 1, kMagenta));
  // The hot spot is the middle of the image. Entering at (40, 40) therefore puts the image's
  // top-left corner at (32, 32), and the pixel read at (40, 40) is the image's own (8, 8).
  ASSERT_TRUE(il.BeginDrag(0, CPoint(8, 8)));
  ASSERT_TRUE(CImageList::DragEnter(&w, CPoint(40, 40)));
  EXPECT_EQ(WindowPixel(w.m_hWnd, 40, 40), RGB(220, 30, 30));
  CPoint pt, hot;
  CImageList* drag = CImageList::GetDragImage(&pt, &hot);
  ASSERT_NE(drag, nullptr);
  EXPECT_EQ(drag->GetImageCount(), 1);
  EXPECT_EQ(hot, CPoint(8, 8));
  CImageList::DragMove(CPoint(80, 40));
  // A move has to restore what was under the old position as well as draw at the new one.
  EXPECT_EQ(WindowPixel(w.m_hWnd, 40, 40), RGB(255, 255, 255));
  EXPECT_EQ(WindowPixel(w.m_hWnd, 80, 40), RGB(220, 30, 30));
  CImageList::DragLeave(&w);
  CImageList::EndDrag();
  EXPECT_EQ(WindowPixel(w.m_hWnd, 80, 40), RGB(255, 255, 255));
  w.DestroyWindow();
}

// A list that sorts itself when its column header is clicked, the way the
// system's lists do: item data becomes the row index, the compare function
// reads the texts by it.
class CSortingList : public CListCtrl {
 public:
  int m_col = -1;
  bool m_asc = true;
  // The callback is static, so the list itself comes in as the third argument. The first two are
  // item data, not row numbers as such: they work as rows only because OnColumnClick has just
  // stored the indexes there.
  static int CALLBACK Compare(LPARAM a, LPARAM b, LPARAM self) {
    auto* l = (CSortingList*)self;
    CString x = l->GetItemText((int)a, l->m_col), y = l->GetItemText((int)b, l->m_col);
    int c = x.CompareNoCase(y);
    return l->m_asc ? c : -c;
  }

 protected:
  afx_msg void OnColumnClick(NMHDR* nm, LRESULT* r) {
    int col = ((NMLISTVIEW*)nm)->iSubItem;
    // This has to run before m_col is overwritten. A repeated click on one column flips the
    // direction, and a new column starts ascending; with m_col at -1 the first click is always
    // ascending.
    m_asc = col == m_col ? !m_asc : true;
    m_col = col;
    // The data is renumbered on each click because sorting carries it along with the rows. After
    // one sort it would name the earlier positions, and Compare would read the wrong texts. Data a
    // caller stored in the items is lost.
    for (int i = 0; i < GetItemCount(); ++i) SetItemData(i, i);
    SortItems(Compare, (DWORD_PTR)this);
    *r = 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CSortingList, CListCtrl)
ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, OnColumnClick)
END_MESSAGE_MAP()

struct ListWindow : ::testing::Test {
  CWnd parent;
  void SetUp() override {
    ASSERT_TRUE(
        parent.CreateEx(0, AfxRegisterWndClass(0), "列表", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
  }
  void TearDown() override {
    parent.DestroyWindow();
    Pump();
  }
};

TEST_F(ListWindow, ItemsTextsDataAndSelection) {
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(0, 0, 380, 280), &parent, 77));
  EXPECT_EQ(list.InsertColumn(0, "代码", LVCFMT_LEFT, 80), 0);
  EXPECT_EQ(list.InsertColumn(1, "名称", LVCFMT_LEFT, 120), 1);
  EXPECT_EQ(list.InsertColumn(2, "价格", LVCFMT_RIGHT, 70), 2);
  EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 3);
  const char* rows[][3] = {
      {"600000", "浦发银行", "10.52"}, {"000001", "平安银行", "12.08"}, {"601318", "中国平安", "48.66"}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list.InsertItem(i, rows[i][0]), i);
    list.SetItemText(i, 1, rows[i][1]);
    list.SetItemText(i, 2, rows[i][2]);
    // Values from 1000 up cannot be mistaken for row indexes, so finding 1001 in row 1 shows that
    // the search compares the data.
    list.SetItemData(i, 1000 + i);
  }
  EXPECT_EQ(list.GetItemText(1, 1), CString("平安银行"));
  EXPECT_EQ(list.GetItemData(2), (DWORD_PTR)1002);
  // a long text comes back whole
  CString longText('x', 700);
  list.SetItemText(0, 1, longText);
  EXPECT_EQ(list.GetItemText(0, 1).GetLength(), 700);
  list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  // The focus goes to row 2 and not to the first selected row, so the LVNI_FOCUSED search below
  // has a distinct answer.
  list.SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  std::vector<int> sel;
  // GetNextSelectedItem returns the current row and advances pos, which becomes null after the
  // last one and ends the loop.
  for (POSITION pos = list.GetFirstSelectedItemPosition(); pos;) sel.push_back(list.GetNextSelectedItem(pos));
  EXPECT_EQ(sel, std::vector<int>({0, 2}));
  EXPECT_EQ(list.GetSelectedCount(), 2u);
  EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 2);
  // The call returns the previous extended style, which is 0 on a new list.
  EXPECT_EQ(list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES), 0u);
  EXPECT_EQ(list.GetExtendedStyle(), (DWORD)(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES));
  EXPECT_FALSE(list.GetCheck(1));
  list.SetCheck(1);
  EXPECT_TRUE(list.GetCheck(1));
  CRect r;
  ASSERT_TRUE(list.GetSubItemRect(1, 2, LVIR_BOUNDS, r));
  // The first two columns are 80 and 120 wide, so the third starts at 200.
  EXPECT_EQ(r.left, 200);
  UINT flags = 0;
  // x = 250 is in the third column. Without LVS_EX_FULLROWSELECT only the first column would count
  // as a hit on the item.
  EXPECT_EQ(list.HitTest(CPoint(250, r.top + 2), &flags), 1);  // full-row select
  EXPECT_EQ(flags, (UINT)LVHT_ONITEMLABEL);
  LVFINDINFO fi{LVFI_PARAM, nullptr, 1001};
  EXPECT_EQ(list.FindItem(&fi), 1);
  EXPECT_TRUE(list.DeleteItem(0));
  EXPECT_EQ(list.GetItemCount(), 2);
  EXPECT_TRUE(list.DeleteAllItems());
  EXPECT_EQ(list.GetFirstSelectedItemPosition(), (POSITION) nullptr);
}

TEST_F(ListWindow, ColumnClickSortsThroughTheReflectedNotification) {
  CSortingList list;
  ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT, CRect(0, 0, 380, 280), &parent, 78));
  list.InsertColumn(0, "代码", LVCFMT_LEFT, 80);
  list.InsertColumn(1, "名称", LVCFMT_LEFT, 120);
  const char* codes[] = {"600036", "000001", "300750"};
  const char* names[] = {"招商银行", "平安银行", "宁德时代"};
  for (int i = 0; i < 3; ++i) {
    list.InsertItem(i, codes[i]);
    list.SetItemText(i, 1, names[i]);
  }
  CHeaderCtrl* hd = list.GetHeaderCtrl();
  CRect r;
  hd->GetItemRect(1, &r);
  // The click goes to the header window in its own coordinates, 10 pixels inside the column to
  // stay clear of the divider. The list then reports the column click to its parent, which
  // reflects it back to OnColumnClick.
  Click(hd->m_hWnd, r.left + 10, r.Height() / 2);
  EXPECT_EQ(list.m_col, 1);
  EXPECT_EQ(list.GetItemText(0, 1), CString("宁德时代"));
  // The code in column 0 has to travel with the name that was sorted on.
  EXPECT_EQ(list.GetItemText(0, 0), CString("300750"));
  Click(hd->m_hWnd, r.left + 10, r.Height() + 20, 1);  // keeps the next click single
  Click(hd->m_hWnd, r.left + 10, r.Height() / 2);
  EXPECT_EQ(list.GetItemText(0, 1), CString("招商银行"));
  int order[2];
  // No count is passed, so one entry per column is written and the array must have room for all of
  // them, two here.
  EXPECT_TRUE(list.GetColumnOrderArray(order));
  EXPECT_EQ(order[1], 1);
}

class COwnerList : public CListCtrl {
 public:
  std::vector<UINT> m_drawn;
  int m_measured = 0;
  void DrawItem(LPDRAWITEMSTRUCT di) override {
    m_drawn.push_back(di->itemID);
    CDC* dc = CDC::FromHandle(di->hDC);
    dc->FillSolidRect(&di->rcItem, (di->itemState & ODS_SELECTED) ? RGB(0, 0, 128) : RGB(240, 240, 200));
  }
  // This is reached through the reflect entry in the message map, not as an override. Without that
  // entry the rows would not get the height of 24 checked below.
  void MeasureItem(LPMEASUREITEMSTRUCT mi) {
    ++m_measured;
    mi->itemHeight = 24;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(COwnerList, CListCtrl)
ON_WM_MEASUREITEM_REFLECT()
END_MESSAGE_MAP()

TEST_F(ListWindow, OwnerDrawnRowsComeBackToTheControl) {
  COwnerList list;
  ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED, CRect(0, 0, 380, 200), &parent, 79));
  list.InsertColumn(0, "名称", LVCFMT_LEFT, 200);
  for (int i = 0; i < 30; ++i) list.InsertItem(i, "行");
  list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  // Rows drawn before this point are forgotten, so that m_drawn counts the one repaint that
  // follows.
  list.m_drawn.clear();
  list.Invalidate();
  Pump();
  EXPECT_GE(list.m_measured, 1);
  CRect r;
  list.GetItemRect(1, &r, LVIR_BOUNDS);
  EXPECT_EQ(r.Height(), 24);
  ASSERT_FALSE(list.m_drawn.empty());
  // Only visible rows may be drawn. GetCountPerPage counts whole rows, and the extra one allows
  // for a row cut off at the bottom.
  EXPECT_LE((int)list.m_drawn.size(), list.GetCountPerPage() + 1);
  EXPECT_EQ(WindowPixel(list.m_hWnd, 50, r.top + 5), RGB(0, 0, 128));
  // Five pixels below row 1 is row 2, which is not selected and has the light colour.
  EXPECT_EQ(WindowPixel(list.m_hWnd, 50, r.bottom + 5), RGB(240, 240, 200));
  EXPECT_TRUE(list.EnsureVisible(29, FALSE));
  // The last row sits at the bottom of the page: with 7 rows to a page, the top row would be 30 -
  // 7 = 23.
  EXPECT_EQ(list.GetTopIndex(), 30 - list.GetCountPerPage());
}

TEST_F(ListWindow, OwnerDataCountsAndAsks) {
  struct CDataList : CListCtrl {
  } list;
  ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, CRect(0, 0, 380, 280), &parent, 80));
  list.InsertColumn(0, "名称", LVCFMT_LEFT, 200);
  // An owner-data list is told only how many rows there are; no item is inserted.
  EXPECT_TRUE(list.SetItemCountEx(50000));
  EXPECT_EQ(list.GetItemCount(), 50000);
  list.EnsureVisible(40000, FALSE);
  // Row 40000 becomes the last on its page, so the first is 40000 - n + 1 for a page of n rows.
  EXPECT_EQ(list.GetTopIndex(), 40001 - list.GetCountPerPage());
  list.SetItemState(40000, LVIS_SELECTED, LVIS_SELECTED);
  POSITION pos = list.GetFirstSelectedItemPosition();
  EXPECT_EQ(list.GetNextSelectedItem(pos), 40000);
  EXPECT_EQ(pos, (POSITION) nullptr);
}

}  // namespace
