// Device contexts and drawing objects, geometry helpers, painting through
// CPaintDC and owner-drawn menus.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <vector>

using namespace platform::test;

// Rectangles are half-open: left and top belong to them, right and bottom don't, which is why (9,
// 9) is inside a and (10, 5) is not.
TEST(UiGeometry, RectOperations) {
  CRect a(0, 0, 10, 10), b(5, 5, 20, 20);
  EXPECT_EQ(a & b, CRect(5, 5, 10, 10));
  EXPECT_EQ(a | b, CRect(0, 0, 20, 20));
  EXPECT_TRUE((a & CRect(10, 0, 20, 10)).IsRectNull());  // touching edges don't intersect
  EXPECT_TRUE(a.PtInRect(CPoint(9, 9)));
  EXPECT_FALSE(a.PtInRect(CPoint(10, 5)));  // right and bottom are outside
  // Both pairs are reversed here (left 10 > right 0, top 20 > bottom 5), so NormalizeRect has to
  // swap each of them.
  CRect n(10, 20, 0, 5);
  n.NormalizeRect();
  EXPECT_EQ(n, CRect(0, 5, 10, 20));
  CRect m = a;
  // Deflating takes the amount off both sides: 10 - 2*2 = 6 wide and 10 - 2*3 = 4 high, with the
  // corner at (2, 3) until the offset moves it to (3, 4).
  m.DeflateRect(2, 3);
  EXPECT_EQ(m.Size(), CSize(6, 4));
  m.OffsetRect(CPoint(1, 1));
  EXPECT_EQ(m.TopLeft(), CPoint(3, 4));
  // The packed words must be sign-extended, or -3 would come back as 65533.
  EXPECT_EQ(CPoint(MAKELPARAM((WORD)-3, 4)), CPoint(-3, 4));
}

namespace {
// An offscreen canvas, filled white, whose pixels can be read back. The destructor puts the old
// bitmap back first, so bmp is no longer selected when its own destructor deletes the handle.
struct MemDC {
  CDC dc;
  CBitmap bmp;
  CBitmap* old = nullptr;
  MemDC(int cx, int cy) {
    dc.CreateCompatibleDC(nullptr);
    bmp.Attach(PlatformCreateBitmap32(cx, cy, nullptr));  // a colour bitmap of its own
    old = dc.SelectObject(&bmp);
    dc.FillSolidRect(0, 0, cx, cy, RGB(255, 255, 255));
  }
  ~MemDC() { dc.SelectObject(old); }
  // Row by row, so pixel (x, y) is at index y * cx + x and two snapshots of the same size compare
  // directly.
  std::vector<COLORREF> pixels(int cx, int cy) {
    std::vector<COLORREF> v;
    for (int y = 0; y < cy; y++)
      for (int x = 0; x < cx; x++) v.push_back(dc.GetPixel(x, y));
    return v;
  }
};
}  // namespace

TEST(UiGdi, ShapesPensAndBrushes) {
  MemDC m(40, 30);
  CPen red(PS_SOLID, 1, RGB(255, 0, 0));
  CBrush blue(RGB(0, 0, 255));
  CPen* oldPen = m.dc.SelectObject(&red);
  CBrush* oldBrush = m.dc.SelectObject(&blue);
  ASSERT_NE(oldPen, nullptr);  // the stock pen, wrapped in a temporary object
  m.dc.Rectangle(5, 5, 20, 15);
  EXPECT_EQ(m.dc.GetPixel(5, 5), RGB(255, 0, 0));    // the frame
  EXPECT_EQ(m.dc.GetPixel(19, 14), RGB(255, 0, 0));  // right/bottom exclusive
  EXPECT_EQ(m.dc.GetPixel(20, 15), RGB(255, 255, 255));
  EXPECT_EQ(m.dc.GetPixel(10, 10), RGB(0, 0, 255));  // the fill
  // Both come out of the DC before red is deleted below and before blue goes out of scope.
  m.dc.SelectObject(oldPen);
  m.dc.SelectObject(oldBrush);
  m.dc.Draw3dRect(CRect(22, 2, 32, 12), RGB(0, 255, 0), RGB(0, 0, 0));
  EXPECT_EQ(m.dc.GetPixel(22, 2), RGB(0, 255, 0));
  EXPECT_EQ(m.dc.GetPixel(31, 11), RGB(0, 0, 0));
  EXPECT_EQ(m.dc.GetPixel(27, 7), RGB(255, 255, 255));
  // a deleted object lets go of its handle
  HGDIOBJ h = red.GetSafeHandle();
  // DeleteObject clears the wrapper's handle, so h keeps the raw value to show that the GDI object
  // itself is gone.
  EXPECT_TRUE(red.DeleteObject());
  EXPECT_EQ(red.GetSafeHandle(), nullptr);
  EXPECT_EQ(::GetObjectType(h), 0u);
}

// Temporary objects are of the class of their handle's kind, so what a DC
// hands back may be used as the pen, brush, font or bitmap it is.
TEST(UiGdi, TemporaryObjectsAreOfTheirHandlesClass) {
  {
    // The block ends before AfxDeleteTempMaps below, since MemDC's destructor still uses the old
    // bitmap's wrapper, which may be a temporary.
    MemDC m(8, 8);
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(90, "Sans"));
    CFont* oldFont = m.dc.SelectObject(&font);
    ASSERT_NE(oldFont, nullptr);
    EXPECT_TRUE(oldFont->IsKindOf(RUNTIME_CLASS(CFont)));
    CFont* back = m.dc.SelectObject(oldFont);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetSafeHandle(), font.GetSafeHandle());
    EXPECT_EQ(m.dc.GetCurrentFont()->GetSafeHandle(), oldFont->GetSafeHandle());
    struct Case {
      int stock;
      CRuntimeClass* kind;
    };
    const Case cases[] = {{BLACK_PEN, RUNTIME_CLASS(CPen)},
                          {WHITE_BRUSH, RUNTIME_CLASS(CBrush)},
                          {SYSTEM_FONT, RUNTIME_CLASS(CFont)},
                          {DEFAULT_PALETTE, RUNTIME_CLASS(CPalette)}};
    for (const Case& c : cases) {
      HGDIOBJ h = ::GetStockObject(c.stock);
      CGdiObject* any = CGdiObject::FromHandle(h);
      ASSERT_NE(any, nullptr) << c.stock;
      EXPECT_TRUE(any->IsKindOf(c.kind)) << c.stock;
      EXPECT_EQ(any->GetSafeHandle(), h);
      EXPECT_EQ(CGdiObject::FromHandle(h), any) << "one temporary per handle and class";
    }
    CBitmap* selected = CBitmap::FromHandle((HBITMAP)::GetCurrentObject(m.dc.m_hDC, OBJ_BITMAP));
    EXPECT_TRUE(dynamic_cast<CBitmap*>(CGdiObject::FromHandle(selected->GetSafeHandle())));
  }
  // the lookup by kind and the lookup by class share their temporary
  HGDIOBJ brush = ::GetStockObject(GRAY_BRUSH);
  CGdiObject* plain = CGdiObject::FromHandle(brush);
  CBrush* typed = CBrush::FromHandle((HBRUSH)brush);
  EXPECT_EQ(static_cast<CGdiObject*>(typed), plain);
  EXPECT_EQ(CGdiObject::FromHandle(nullptr), nullptr);
  // Frees the temporary wrappers, so plain and typed dangle from here on; only the raw handle may
  // be used.
  AfxDeleteTempMaps();
  EXPECT_EQ(::GetObjectType(brush), (DWORD)OBJ_BRUSH) << "a temporary never deletes its handle";
}

// Inverting the same pixels twice restores them, so the test compares whole snapshots rather than
// single points.
TEST(UiGdi, RubberBandDrawnTwiceLeavesThePicture) {
  MemDC m(60, 40);
  m.dc.FillSolidRect(10, 10, 30, 10, RGB(200, 30, 40));
  m.dc.TextOut(2, 2, "金");
  auto before = m.pixels(60, 40);
  CRect r1(5, 5, 50, 30), r2(8, 3, 40, 35);
  m.dc.DrawDragRect(r1, CSize(2, 2), nullptr, CSize(0, 0));
  EXPECT_NE(m.pixels(60, 40), before);
  m.dc.DrawDragRect(r2, CSize(2, 2), r1, CSize(2, 2));  // move: erase old, draw new
  // No new rectangle this time, so only the r2 outline is drawn again, which erases it.
  m.dc.DrawDragRect(nullptr, CSize(0, 0), r2, CSize(2, 2));
  EXPECT_EQ(m.pixels(60, 40), before);
  // XOR with white flips every bit: (200, 30, 40) becomes (55, 225, 215) on the first pass and
  // returns on the second.
  m.dc.SetROP2(R2_XORPEN);
  CPen p(PS_SOLID, 1, RGB(255, 255, 255));
  CPen* old = m.dc.SelectObject(&p);
  for (int i = 0; i < 2; i++) {
    m.dc.MoveTo(0, 0);
    m.dc.LineTo(59, 39);
  }
  m.dc.SelectObject(old);
  EXPECT_EQ(m.pixels(60, 40), before);
}

namespace {
class CPaintProbe : public CWnd {
 public:
  int paints = 0;

 protected:
  // CPaintDC must be constructed even if nothing is drawn, because it validates the update region;
  // otherwise WM_PAINT would keep coming. The yellow disc is centred on (40, 40), and (5, 5) stays
  // green, the two points the test samples.
  afx_msg void OnPaint() {
    CPaintDC dc(this);
    paints++;
    CRect c;
    GetClientRect(&c);
    dc.FillSolidRect(&c, RGB(0, 128, 0));
    CBrush y(RGB(255, 255, 0));
    CBrush* old = dc.SelectObject(&y);
    dc.SelectStockObject(NULL_PEN);
    dc.Ellipse(20, 20, 60, 60);
    // y is destroyed before dc, so it has to be deselected first.
    dc.SelectObject(old);
  }
  // TRUE reports the background as erased; OnPaint fills the whole client area itself.
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CPaintProbe, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

class COwnerMenu : public CMenu {
 public:
  int measured = 0, drawn = 0;
  void MeasureItem(LPMEASUREITEMSTRUCT mis) override {
    measured++;
    mis->itemWidth = 80;
    mis->itemHeight = 20;
  }
  // Runs again whenever an item's highlight changes, so the test sets only a lower bound on drawn.
  void DrawItem(LPDRAWITEMSTRUCT dis) override {
    drawn++;
    CDC* dc = CDC::FromHandle(dis->hDC);
    dc->FillSolidRect(&dis->rcItem, (dis->itemState & ODS_SELECTED) ? RGB(0, 0, 128) : RGB(240, 240, 240));
  }
};
}  // namespace

TEST(UiGdi, PaintDCAndOwnerDrawnMenu) {
  CPaintProbe w;
  ASSERT_TRUE(w.CreateEx(0, AfxRegisterWndClass(0), "画", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80, nullptr, nullptr));
  w.UpdateWindow();
  Pump();
  EXPECT_GE(w.paints, 1);
  EXPECT_EQ(WindowPixel(w.m_hWnd, 5, 5), RGB(0, 128, 0));
  EXPECT_EQ(WindowPixel(w.m_hWnd, 40, 40), RGB(255, 255, 0));

  COwnerMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  // With MF_OWNERDRAW the last argument is item data, not a string pointer, so 1 and 2 are plain
  // values.
  menu.AppendMenu(MF_OWNERDRAW, 901, (LPCSTR)1);
  menu.AppendMenu(MF_OWNERDRAW, 902, (LPCSTR)2);
  // TrackPopupMenu doesn't return until the menu closes, so the keys must come from a handler
  // installed beforehand. The first Down highlights 901, the second 902, and Return chooses it.
  SetModalHandler([](HWND) {
    Key(VK_DOWN);
    Key(VK_DOWN);
    Key(VK_RETURN);
  });
  // TPM_RETURNCMD makes the result the chosen command id, not a success flag, despite the BOOL
  // type.
  BOOL cmd = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_LEFTALIGN, 10, 10, &w);
  SetModalHandler(nullptr);
  EXPECT_EQ(cmd, 902);
  EXPECT_EQ(menu.measured, 2);
  EXPECT_GE(menu.drawn, 2);
  w.DestroyWindow();
  AfxDeleteTempMaps();
}
