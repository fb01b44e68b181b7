// The colour palette: the grid's layout, the pop-up's place next to its
// anchor, the keyboard walk over the cells, and what a click, a key or the
// loss of the activation tells the owner.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "quotation/controls/palette/ColorPalette.h"
#include "support.h"

namespace {
// Tests the palette at two levels. The grid control alone is created at a fixed size and asked for
// its rectangles and selected index, and the placing rule is called with plain rectangles. The
// whole pop-up is driven with clicks and key messages: Popup ties it to an Owner, whose told list
// collects the palette messages in order of arrival. A test then acts, pumps the waiting messages
// and compares that list and the pop-up's visibility.
class Owner : public CWnd {
 public:
  std::vector<std::pair<UINT, COLORREF>> told;
  Owner() { CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr); }
  // The window goes while the object is still an Owner. Once this destructor has ended, the
  // WindowProc override no longer applies.
  ~Owner() override { DestroyWindow(); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The range test relies on the palette messages having neighbouring numbers, with
    // WM_PALETTE_CANCELLED and WM_PALETTE_MORE lying between the two ends. The wParam carries the
    // colour.
    if (message >= WM_PALETTE_CHOSEN && message <= WM_PALETTE_LINESTYLE) told.push_back({message, COLORREF(wParam)});
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST(Palette, ColumnEdgesAndRowsSplitTheGridEvenly) {
  CFODropColorPaletteControl control;
  control.Create(nullptr, RGB(255, 0, 0), CRect(0, 0, 300, 200), TRUE);
  // The 300-pixel width less a 2-pixel margin on both sides leaves 296, so each of the 8 columns
  // is 37 wide: 2, 39, 76 and so on up to 261.
  const int edges[] = {2, 39, 76, 113, 150, 187, 224, 261};
  for (int c = 0; c < 8; c++) EXPECT_EQ(control.m_cells[c].m_rcCell.left, edges[c]) << c;
  EXPECT_EQ(control.m_cells[7].m_rcCell.right, 298);
  EXPECT_EQ(control.m_cells[0].m_rcCell.top, 14) << "the pop-up's title band";
  // Cell 47 is the last of 6 rows of 8. Its bottom at 174 leaves a 2-pixel gap above the
  // separator, which starts at 176.
  EXPECT_EQ(control.m_cells[47].m_rcCell.bottom, 198 - 24);
  EXPECT_EQ(control.m_rcMoreArea, CRect(2, 180, 298, 198));
  EXPECT_EQ(control.m_rcSeparator, CRect(2, 176, 298, 180));
  // Cells are numbered row by row, so 17 is the second cell of the third row (2 * 8 + 1).
  EXPECT_EQ(control.m_cells[17].m_crColor, RGB(255, 0, 0));
  EXPECT_EQ(control.SelectedIndex(), 17);
  // The selected index follows from the current colour. Changing m_crCurrent is enough to move it,
  // and a colour found in no cell gives -1.
  control.m_crCurrent = RGB(12, 34, 56);
  EXPECT_EQ(control.SelectedIndex(), -1);
}

TEST(Palette, ThePopupOpensBesideTheAnchorInsideTheWorkArea) {
  // The pop-up is 306 by 220. In the second case 668 + 220 = 888 passes the bottom at 768, so it
  // goes above, at 652 - 220 = 432. In the third 800 + 306 = 1106 passes 1024, so its right edge
  // meets the anchor's at 860.
  const CRect work(0, 0, 1024, 768);
  struct Case {
    DWORD style;
    CRect anchor;
    CPoint at;
  } cases[] = {
      {1, CRect(100, 100, 160, 116), CPoint(100, 116)},        // below, left edges aligned
      {1, CRect(100, 652, 160, 668), CPoint(100, 652 - 220)},  // 100 above the bottom: above the anchor
      {1, CRect(800, 100, 860, 116), CPoint(860 - 306, 116)},  // would reach the right: right edges aligned
      {0, CRect(100, 100, 160, 116), CPoint(160, 116)},        // unaligned: right of the anchor
      {0, CRect(800, 100, 860, 116), CPoint(800 - 306, 116)},  // no room: left of it
  };
  for (const Case& c : cases)
    EXPECT_EQ(CFOPopupColorPaletteWnd::Place(c.style, c.anchor, CSize(306, 220), work), c.at) << c.anchor.top;
}

TEST(Palette, ArrowKeysWalkTheGridAndWrap) {
  struct Case {
    int from;
    UINT key;
    // Right wraps from the last cell to the first, and Up and Down wrap within their column, 3 to
    // 43 and back. Left is the exception: it stops at cell 0.
    int to;
  } cases[] = {
      {47, VK_RIGHT, 0}, {7, VK_RIGHT, 8}, {3, VK_UP, 43},   {43, VK_DOWN, 3},
      {0, VK_LEFT, 0},   {8, VK_LEFT, 7},  {9, VK_DOWN, 17},
  };
  for (const Case& c : cases) {
    CFODropColorPaletteControl control;
    // The starting cell is set through its colour, because the control works out the selected
    // index from that.
    control.Create(nullptr, PaletteColor(c.from), CRect(0, 0, 300, 200), TRUE);
    control.OnKeyDown(c.key);
    EXPECT_EQ(control.SelectedIndex(), c.to) << c.from << " key " << c.key;
  }
  CFODropColorPaletteControl none;
  none.Create(nullptr, RGB(12, 34, 56), CRect(0, 0, 300, 200), TRUE);
  none.OnKeyDown(VK_RIGHT);
  EXPECT_EQ(none.SelectedIndex(), 1) << "no cell current: the walk starts at cell 0";
}

struct Popup {
  // The owner is declared before the palette, so it is built first and destroyed last. The pop-up
  // thus has a live owner window for its whole life.
  Owner owner;
  CFOPopupColorPaletteWnd palette;
  explicit Popup(COLORREF colour, BOOL split = TRUE) {
    CRect anchor(50, 50, 110, 66);
    // The low style bit is the same 1 that Place gets in the cases above for aligned edges.
    EXPECT_TRUE(palette.Create(WS_POPUP | WS_VISIBLE | 1, &anchor, &owner, colour, 300, 200));
    palette.SetSplit(split, TRUE);
    palette.UpdateWindow();
    Pump();
  }
  CPoint Screen(CPoint client) {
    palette.ClientToScreen(&client);
    return client;
  }
  void ClickAt(CPoint client) { platform::test::Click(palette.m_hWnd, client.x, client.y); }
};

TEST(PalettePopup, ACellClickChoosesItsColourAndHides) {
  Popup p(RGB(255, 255, 255));
  ASSERT_TRUE(p.palette.IsWindowVisible());
  CFODropColorPaletteControl* c = p.palette.m_pControl;
  p.ClickAt(c->m_cells[20].m_rcCell.CenterPoint());
  Pump();
  ASSERT_FALSE(p.owner.told.empty());
  // Only the first message is compared, so the test leaves open whether hiding the pop-up sends
  // another one.
  EXPECT_EQ(p.owner.told[0], (std::pair<UINT, COLORREF>{WM_PALETTE_CHOSEN, RGB(0, 255, 0)}));
  EXPECT_FALSE(p.palette.IsWindowVisible());
}

TEST(PalettePopup, AfterTheLineStyleTheDeactivationChoosesNothingButAfterMoreColoursItDoes) {
  struct Case {
    bool lineStyle;
    // Both clicks hide the pop-up, which costs it the activation. After more colours that loss
    // still reports a choice, but after the line style it must stay silent, or the owner would
    // take the old colour as newly chosen.
    std::vector<UINT> told;
  } cases[] = {
      {true, {WM_PALETTE_LINESTYLE}},
      {false, {WM_PALETTE_MORE, WM_PALETTE_CHOSEN}},
  };
  for (const Case& k : cases) {
    Popup p(RGB(255, 0, 0));
    CFODropColorPaletteControl* c = p.palette.m_pControl;
    CRect half = c->LineStyleRect();
    // Both points lie at the same height in the split bottom row. The second is 40 pixels from the
    // row's right end, outside the line style part.
    CPoint at = k.lineStyle ? half.CenterPoint() : CPoint(c->m_rcMoreArea.right - 40, half.CenterPoint().y);
    p.ClickAt(at);
    Pump();
    EXPECT_FALSE(p.palette.IsWindowVisible()) << "hidden, and so no longer active";
    std::vector<UINT> told;
    for (auto& [m, colour] : p.owner.told) {
      told.push_back(m);
      // Nothing new has been picked in either case, so the messages carry the colour the pop-up
      // was opened with.
      EXPECT_EQ(colour, RGB(255, 0, 0));
    }
    EXPECT_EQ(told, k.told) << (k.lineStyle ? "line style" : "more colours");
  }
}

TEST(PalettePopup, EscapeCancelsAndEnterChoosesTheWalkedColour) {
  {
    // The inner block destroys this pop-up before the next one opens, so the two cannot take the
    // activation from each other.
    Popup p(RGB(255, 0, 0));
    p.palette.SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    Pump();
    ASSERT_FALSE(p.owner.told.empty());
    EXPECT_EQ(p.owner.told[0], (std::pair<UINT, COLORREF>{WM_PALETTE_CANCELLED, RGB(255, 0, 0)}));
  }
  Popup p(RGB(255, 0, 0));
  // Down moves from cell 17 to cell 25, one row of 8 further, whose colour is the dark red
  // expected below. The key alone only walks; Enter makes the choice.
  p.palette.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
  p.palette.SendMessage(WM_KEYDOWN, VK_RETURN, 0);
  Pump();
  ASSERT_FALSE(p.owner.told.empty());
  EXPECT_EQ(p.owner.told[0], (std::pair<UINT, COLORREF>{WM_PALETTE_CHOSEN, RGB(0xC0, 0, 0)}));
}

TEST(PalettePopup, AColourOfNoCellShowsAsASwatchThatTakesNoClick) {
  Popup p(RGB(12, 34, 56), FALSE);
  CFODropColorPaletteControl* c = p.palette.m_pControl;
  const CRect row = c->m_rcMoreArea;
  EXPECT_EQ(platform::test::WindowPixel(p.palette.m_hWnd, row.right - 10, row.CenterPoint().y), RGB(12, 34, 56));
  // The clickable part ends 23 pixels before the row's right end, which keeps the swatch out of
  // it.
  EXPECT_EQ(c->m_rcMore.right, row.right - 23);
  // the current red cell is framed: black just outside, white just inside
  p.ClickAt(CPoint(row.right - 10, row.CenterPoint().y));
  Pump();
  EXPECT_TRUE(p.owner.told.empty()) << "the swatch does not react";
  EXPECT_TRUE(p.palette.IsWindowVisible());
  p.ClickAt(CPoint(row.left + 20, row.CenterPoint().y));
  Pump();
  ASSERT_FALSE(p.owner.told.empty());
  EXPECT_EQ(p.owner.told[0].first, WM_PALETTE_MORE) << "unsplit: the whole row is more colours";
}

TEST(PalettePopup, TheCurrentCellIsFramed) {
  Popup p(RGB(255, 0, 0));
  const CRect cell = p.palette.m_pControl->m_cells[17].m_rcCell;
  // The black line lies outside the cell's own rectangle and the white one inside it, while the
  // middle keeps the cell's colour. The frame therefore stands out against light and dark colours
  // alike.
  EXPECT_EQ(platform::test::WindowPixel(p.palette.m_hWnd, cell.CenterPoint().x, cell.top - 1), RGB(0, 0, 0));
  EXPECT_EQ(platform::test::WindowPixel(p.palette.m_hWnd, cell.CenterPoint().x, cell.top + 1), RGB(255, 255, 255));
  EXPECT_EQ(platform::test::WindowPixel(p.palette.m_hWnd, cell.CenterPoint().x, cell.CenterPoint().y), RGB(255, 0, 0));
}
}  // namespace
