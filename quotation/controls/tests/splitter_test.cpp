// The two-pane splitter: the proportional layout's sizes, hiding and
// showing a pane, a drag that snaps to the minimum, fixed sizes, the ratio
// kept from the sizes, and the data notification passed to the panes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "quotation/controls/dialogs/SplitWnd.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "support.h"

namespace t = platform::test;

namespace {
// A pane that notes what the splitter asks of it: its fixed flags are set by the test, and resets
// and data notifications are recorded. The splitter creates it from its runtime class.
class Pane : public CWnd, public SplitPaneSizing {
  DECLARE_DYNCREATE(Pane)
 public:
  BOOL fixedWidth = FALSE, fixedHeight = FALSE;
  int resets = 0;
  std::vector<LPARAM> notes;
  BOOL IsFixedWidth() override { return fixedWidth; }
  BOOL IsFixedHeight() override { return fixedHeight; }
  void ResetSize() override { resets++; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Recorded and still passed on, so normal handling is unchanged.
    if (message == RegisteredMessage(MessageId::CommData)) notes.push_back(lParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
  // The splitter creates the pane on the heap and nobody else deletes it, so it goes with its
  // window. A Pane on the stack would break here.
  void PostNcDestroy() override { delete this; }
};
IMPLEMENT_DYNCREATE(Pane, CWnd)

// A page view of a split page: the splitter creates it by its own path and
// releases it, not destroys it, in the page styles.
class PagePane : public CWnd, public SplitPaneSizing, public SplitPageView {
  DECLARE_DYNCREATE(PagePane)
 public:
  // Static, because the panes have deleted themselves by the time the test reads the counts.
  static inline int created = 0, released = 0;
  BOOL CreateInPane(CWnd* splitter, const RECT& rect, UINT id) override {
    created++;
    return Create(AfxRegisterWndClass(0), "page", WS_CHILD | WS_VISIBLE, rect, splitter, id);
  }
  void ReleasePageServices() override { released++; }

 protected:
  void PostNcDestroy() override { delete this; }
};
IMPLEMENT_DYNCREATE(PagePane, CWnd)

class ModeHost : public SplitHost {
 public:
  // A negative mode means there is no record for the splitter, and FindSplitMode then reports
  // false.
  int mode = -1, bar = 0;
  bool FindSplitMode(CSplitterWnd*, int& m) override {
    m = mode;
    return mode >= 0;
  }
  int SplitBarWidth() override { return bar; }
};

// A popup host with a splitter of two panes, side by side or one above the other. The constructor
// leaves it laid out at the given size, and the destructor takes down all windows.
struct Split {
  CWnd host;
  ST_SplitterWnd split;
  Split(BOOL columns, int style, int width, int height = 300, CRuntimeClass* pane = RUNTIME_CLASS(Pane))
      : split(7, columns) {
    host.CreateEx(0, AfxRegisterWndClass(0), "pages", WS_POPUP | WS_VISIBLE, 0, 0, 1000, 600, nullptr, nullptr);
    // The grid has to exist before views can be created in its cells.
    split.CreateStatic(&host, columns ? 1 : 2, columns ? 2 : 1);
    for (int i = 0; i < 2; i++) split.CreateView(columns ? 0 : i, columns ? i : 0, pane, CSize(0, 0), nullptr);
    // The bar width is a setting shared by all splitters, so each Split sets it again before
    // choosing its style.
    splitter::SetSplitBarWidth(3);
    split.SetBarStyle(style);
    // Sizing comes last, so the layout it causes already sees both panes and the style.
    split.MoveWindow(0, 0, width, height);
  }
  ~Split() {
    // Destroying the host takes the splitter and panes with it. Pending messages are then handled
    // while the members still exist.
    host.DestroyWindow();
    Pump();
  }
  // Valid only for splits made of Pane, since the cast is unchecked. It takes the current grid
  // position, so while a pane is hidden index 0 gives the one that remains.
  Pane* At(int i) { return static_cast<Pane*>(split.m_byColumns ? split.GetPane(0, i) : split.GetPane(i, 0)); }
  int Width(int col) {
    int cur, mn;
    split.GetColumnInfo(col, cur, mn);
    return cur;
  }
  float Ratio() {
    float ratio = 0;
    split.GetSplitRatio(ratio);
    return ratio;
  }
  // Drags the bar at `x` (client) by `by` pixels with the mouse, in two moves.
  void DragBar(int x, int by) {
    CPoint bar(x, 100);
    split.ClientToScreen(&bar);
    t::MouseMove(bar.x, bar.y);
    t::MouseDown(bar.x, bar.y);
    Pump();
    t::MouseMove(bar.x + by / 2, bar.y);
    t::MouseMove(bar.x + by, bar.y);
    Pump();
    t::MouseUp(bar.x + by, bar.y);
    Pump();
  }
  // The pane's rectangle in the splitter's client coordinates, where the first pane starts at 0.
  CRect PaneRect(CWnd* pane) {
    CRect r;
    pane->GetWindowRect(&r);
    split.ScreenToClient(&r);
    return r;
  }
};

// Style 5 gives a 3-pixel bar (the chart settings' split-bar width set
// above) and no border: the panes share the width less 3.
constexpr int kFrame = 3;

TEST(Splitter, TheProportionalLayoutSharesTheRoomByRatioMinimumsAndFixedPanes) {
  // room is the width left for both panes, and a and b are the expected widths. Half of 801 is
  // 400.5, which gives 401 and 400; a quarter is 200.25, which gives 200 and 601. With both panes
  // fixed at 100 and 200, the spare 501 is halved: 100 + 250 = 350, and the second takes 451.
  struct Case {
    int room, minA, minB;
    BOOL fixedA, fixedB;
    float ratio;
    int a, b;
  } cases[] = {
      {801, 0, 0, FALSE, FALSE, 0.5f, 401, 400},
      {801, 0, 0, FALSE, FALSE, 0.25f, 200, 601},
      {250, 100, 200, TRUE, TRUE, 0.5f, 100, 200},  // no spare room: both keep their minimums
      {801, 100, 200, TRUE, TRUE, 0.5f, 350, 451},  // the spare half goes to the first
      {801, 0, 300, FALSE, FALSE, 0.5f, 401, 400},
      {801, 0, 500, FALSE, FALSE, 0.5f, 301, 500},  // the second's minimum wins
      {801, 0, 200, FALSE, TRUE, 0.5f, 601, 200},
      {801, 150, 0, TRUE, FALSE, 0.5f, 150, 651},
      {801, 150, 100, FALSE, FALSE, 0.5f, 150, 651},
      {801, 150, 100, FALSE, TRUE, 0.5f, 701, 100},
  };
  for (const Case& c : cases) {
    Split s(TRUE, 5, c.room + kFrame);
    ASSERT_EQ(s.split.PaneRoom(), c.room);
    s.split.SetColumnInfo(0, 0, c.minA);
    s.split.SetColumnInfo(1, 0, c.minB);
    s.At(0)->fixedWidth = c.fixedA;
    s.At(1)->fixedWidth = c.fixedB;
    s.split.SetSplitRatio(c.ratio);
    EXPECT_TRUE(s.split.RelayoutPanes(FALSE));
    EXPECT_EQ(s.Width(0), c.a) << c.room << " " << c.minA << "/" << c.minB;
    EXPECT_EQ(s.Width(1), c.b) << c.room << " " << c.minA << "/" << c.minB;
    // The second pane starts right after the 3-pixel bar that follows the first.
    EXPECT_EQ(s.PaneRect(s.At(1)), CRect(c.a + 3, 0, c.a + 3 + c.b, 300)) << "placed at those sizes";
  }
}

TEST(Splitter, PageViewsAreMadeByTheirOwnPathAndOnlyReleasedInThePageStyles) {
  struct Case {
    int style, released;
  } cases[] = {{5, 2}, {3, 2}, {2, 0}};
  for (const Case& c : cases) {
    PagePane::created = PagePane::released = 0;
    {
      // The inner block destroys the split before the release count is read.
      Split s(TRUE, c.style, 400, 300, RUNTIME_CLASS(PagePane));
      EXPECT_EQ(PagePane::created, 2);
      ASSERT_TRUE(dynamic_cast<PagePane*>(s.split.GetPane(0, 1)));
      EXPECT_EQ(s.split.GetPane(0, 1)->GetDlgCtrlID(), s.split.IdFromRowCol(0, 1));
      EXPECT_EQ(s.split.GetColumnIdeal(0), 0) << "the ideal size given to the view";
    }
    EXPECT_EQ(PagePane::released, c.released) << c.style;
  }
}

TEST(Splitter, ThePageFramesSplitRecordDecidesTheFirstPane) {
  ModeHost modes;
  SetSplitHost(&modes);
  // Mode 0 shares by the ratio, and a ratio of 0 means equal halves after the host's 5-pixel bar:
  // (804 - 5 - 1) / 2 = 399. Mode 1 gives the first pane all 798, mode 2 nothing.
  struct Case {
    int mode;
    float ratio;
    int a;
  } cases[] = {{0, 0.5f, 401}, {0, 0.0f, (801 + kFrame - 5 - 1) / 2}, {1, 0.5f, 801 + kFrame - 5 - 1}, {2, 0.5f, 0}};
  for (const Case& c : cases) {
    Split s(TRUE, 5, 801 + kFrame);
    modes.mode = c.mode;
    modes.bar = 5;
    s.split.SetSplitRatio(c.ratio);
    s.split.RelayoutPanes(FALSE);
    EXPECT_EQ(s.Width(0), c.a) << c.mode;
    // Whatever the mode gives the first pane, the second gets the rest of 801: 402 beside 399, or
    // 3 beside 798.
    EXPECT_EQ(s.Width(1), 801 - c.a) << c.mode;
  }
  // modes is a local object, so the global host pointer must be cleared before it goes.
  SetSplitHost(nullptr);
}

TEST(Splitter, AHiddenColumnLeavesTheOtherPaneAndComesBackAtItsWidth) {
  Split s(TRUE, 2, 400);
  // 120 is the current width, which must return after hiding; 10 is only the minimum.
  s.split.SetColumnInfo(0, 120, 10);
  s.split.RecalcLayout();
  Pane* first = s.At(0);
  Pane* second = s.At(1);
  s.split.TogglePane(0);
  EXPECT_EQ(s.split.GetColumnCount(), 1);
  // With column 0 hidden, the second pane moves into cell (0, 0) and fills the whole 400 pixels.
  EXPECT_EQ(s.split.GetPane(0, 0), second);
  EXPECT_FALSE(first->IsWindowVisible());
  EXPECT_EQ(first->GetDlgCtrlID(), s.split.IdFromRowCol(0, 1)) << "parked one past the last column";
  EXPECT_EQ(s.PaneRect(second).Width(), 400);
  // A second hide is ignored while one column is away, so the splitter never ends up without a
  // pane.
  s.split.HideColumn(0);
  EXPECT_EQ(s.split.GetColumnCount(), 1) << "one hidden at a time";

  s.split.TogglePane(0);
  EXPECT_EQ(s.split.GetColumnCount(), 2);
  EXPECT_EQ(s.split.GetPane(0, 0), first);
  EXPECT_EQ(s.split.GetPane(0, 1), second);
  EXPECT_TRUE(first->IsWindowVisible());
  EXPECT_EQ(s.Width(0), 120);
  EXPECT_EQ(s.PaneRect(first), CRect(0, 0, 120, 300));

  // in style 5 the proportional layout recomputes the widths on showing
  Split p(TRUE, 5, 801 + kFrame);
  p.split.RelayoutPanes(FALSE);
  p.split.HideColumn(1);
  EXPECT_EQ(p.split.GetPane(0, 0), p.At(0));
  p.split.ShowColumn();
  EXPECT_EQ(p.Width(0), 401);
  EXPECT_EQ(p.Width(1), 400);
  // The remembered rectangle is used up by showing, and an empty one means nothing is stored.
  EXPECT_TRUE(p.split.m_rcRemembered.IsRectEmpty());
}

// Hiding a pane remembers the sizes of the splitters nested in the panes
// first; a nested splitter that goes leaves no pointer behind.
TEST(Splitter, ANestedSplitterRemembersItsSizesWithTheOuterOneAndGoesCleanly) {
  Split outer(TRUE, 2, 600);
  // Held by pointer so that it can be destroyed in the middle of the test, before the outer
  // splitter.
  auto inner = std::make_unique<Split>(FALSE, 2, 300, 400);
  inner->split.SetRowInfo(0, 150, 20);
  inner->split.RecalcLayout();
  // The link is set by hand: the outer splitter reaches a nested one only through this array.
  outer.split.m_pChildSplitter[1] = &inner->split;
  outer.split.HideColumn(0);
  EXPECT_EQ(inner->split.m_savedCur[0], 150);
  EXPECT_EQ(inner->split.m_savedMin[0], 20);
  EXPECT_EQ(inner->split.m_rcRemembered.Width(), 300);
  outer.split.ShowColumn();
  // The nested splitter clears its slot in the outer one as it goes. The next hide walks the same
  // slots and would otherwise follow a dead pointer.
  inner.reset();
  EXPECT_EQ(outer.split.m_pChildSplitter[1], nullptr);
  outer.split.HideColumn(0);
  EXPECT_EQ(outer.split.m_hiddenCol, 0);
}

TEST(Splitter, MaximisingHidesTheOtherRowAndAgainShowsIt) {
  Split s(FALSE, 2, 400, 400);
  Pane* top = s.At(0);
  Pane* bottom = s.At(1);
  // Maximising the bottom pane hides row 0, so the bottom becomes cell (0, 0). The same call again
  // finds a row hidden and shows it.
  s.split.ToggleMaximise(bottom);
  EXPECT_EQ(s.split.GetRowCount(), 1);
  EXPECT_EQ(s.split.m_hiddenRow, 0);
  EXPECT_EQ(s.split.GetPane(0, 0), bottom);
  EXPECT_FALSE(top->IsWindowVisible());
  s.split.ToggleMaximise(bottom);
  EXPECT_EQ(s.split.GetRowCount(), 2);
  EXPECT_EQ(s.split.GetPane(0, 0), top);
}

TEST(Splitter, ABarDraggedPastTheMinimumSnapsToIt) {
  Split s(TRUE, 2, 400);
  // The drag would leave 200 - 170 = 30 pixels, below the minimum of 100, so the column stops at
  // 100 and both columns remain.
  s.split.SetColumnInfo(0, 200, 100);
  s.split.RecalcLayout();
  s.DragBar(200, -170);  // the one-pixel bar after the first column
  EXPECT_EQ(s.Width(0), 100) << "not collapsed";
  EXPECT_EQ(s.split.GetColumnCount(), 2);
}

// A new size of the halves (style 5) shares the room by the ratio: the
// first half no longer keeps its width with the second taking all the
// change. A drag of the bar sets the ratio the next resizes keep.
TEST(Splitter, ResizedHalvesKeepTheirRatioAndADragSetsIt) {
  Split s(TRUE, 5, 801 + kFrame);
  s.split.SetColumnInfo(0, 200, 0);  // sizes given, not dragged: the ratio stays
  s.split.SetColumnInfo(1, 601, 0);
  s.split.RecalcLayout();
  ASSERT_EQ(s.Width(0), 200);
  // Odd rooms show the rounding: 1201 gives 601 and 600, 401 gives 201 and 200, 801 gives 401 and
  // 400. The first pane takes the extra pixel.
  for (int room : {1201, 401, 801}) {
    s.split.MoveWindow(0, 0, room + kFrame, 300);
    EXPECT_EQ(s.Width(0), (room + 1) / 2) << room;
    EXPECT_EQ(s.Width(1), room / 2) << room;
    EXPECT_EQ(s.PaneRect(s.At(1)).right, room + kFrame) << room << ": placed so";
  }
  s.DragBar(401 + 1, -200);  // the middle of the 3-pixel bar
  const int dragged = s.Width(0);
  ASSERT_NEAR(dragged, 201, 2) << "the drag moved the bar";
  // The ratio is taken from the full client width of 804, bar included, and not from the 801 the
  // panes share.
  EXPECT_NEAR(s.Ratio(), float(dragged) / (801 + kFrame), 1e-6);
  s.split.MoveWindow(0, 0, 1601 + kFrame, 300);
  // The allowance covers that difference in base: 201 / 804 is 0.25, and a quarter of 1601 is
  // about 400, against 2 x 201 = 402.
  EXPECT_NEAR(s.Width(0), 2 * dragged, 2) << "twice the room, twice the first half";
  EXPECT_EQ(s.Width(0) + s.Width(1), 1601);
}

TEST(Splitter, FixedSizesSetTheMinimumsOnlyForPanesAndTheOrientation) {
  Split s(TRUE, 5, 801 + kFrame);
  s.split.RelayoutPanes(FALSE);
  CWnd stranger;
  // A child of the host but not a pane of the splitter, so the call must refuse it.
  stranger.CreateEx(0, AfxRegisterWndClass(0), "x", WS_CHILD, 0, 0, 5, 5, s.host.m_hWnd, nullptr);
  int size = 150;
  EXPECT_FALSE(s.split.SetPaneFixedSize(&stranger, size, 0x2000, TRUE));
  EXPECT_TRUE(s.split.SetPaneFixedSize(s.At(1), size, 0x2000, TRUE));
  int cur, mn;
  s.split.GetColumnInfo(1, cur, mn);
  EXPECT_EQ(mn, 150);
  // size is passed by reference and works both ways: 0 asks for the pane's current width, and the
  // sum of the minimums comes back in it.
  size = 0;
  EXPECT_TRUE(s.split.SetPaneFixedSize(s.At(0), size, 0x2000, TRUE));
  s.split.GetColumnInfo(0, cur, mn);
  EXPECT_EQ(mn, 401) << "the current width becomes the minimum";
  EXPECT_EQ(size, 401 + 150) << "and the minimums add up in the size";
  size = 90;
  EXPECT_TRUE(s.split.SetPaneFixedSize(s.At(0), size, 0x4000, FALSE));
  int rowCur, rowMin;
  s.split.GetRowInfo(0, rowCur, rowMin);
  EXPECT_EQ(rowMin, 0) << "a height across columns sets no minimum";
  EXPECT_TRUE(s.split.SetPaneFixedSize(s.At(0), size, 0, TRUE));
  s.split.GetColumnInfo(0, cur, mn);
  EXPECT_EQ(mn, 0) << "without the flag the minimum goes";
  // Each pane is told to reset itself once, and the minimum of 150 set above is dropped.
  s.split.ResetPaneSizes();
  EXPECT_EQ(s.At(0)->resets + s.At(1)->resets, 2);
  s.split.GetColumnInfo(1, cur, mn);
  EXPECT_EQ(mn, 0);
}

TEST(Splitter, TheRatioFollowsTheFirstPane) {
  Split s(TRUE, 5, 801 + kFrame);
  s.split.SetSplitRatio(0.25f);
  // Lays the first pane out at 801 x 0.25 = 200 pixels. The 0.9 set next is never laid out, so
  // SaveRatio must replace it with a value worked out from those 200.
  s.split.RelayoutPanes(FALSE);
  s.split.SetSplitRatio(0.9f);
  s.split.SaveRatio(CRect(0, 0, 400, 10));
  EXPECT_FLOAT_EQ(s.Ratio(), 200.0f / 400);
  // An empty rectangle stands for the splitter's own client area, so the divisor becomes 804.
  s.split.SaveRatio(CRect(0, 0, 0, 0));  // the client rectangle
  EXPECT_FLOAT_EQ(s.Ratio(), 200.0f / (801 + kFrame));
  Split two(TRUE, 2, 400);
  two.split.SetSplitRatio(0.7f);
  two.split.SaveRatio(CRect(0, 0, 400, 10));
  EXPECT_FLOAT_EQ(two.Ratio(), 0.7f) << "only in style 5";
}

TEST(Splitter, DataNotificationsReachThePanesOnlyWithAValue) {
  Split s(TRUE, 2, 400);
  const UINT note = RegisteredMessage(MessageId::CommData);
  // A notification whose lParam is 0 stops at the splitter, so each pane records 77 and nothing
  // else.
  s.split.SendMessage(note, 1, 0);
  s.split.SendMessage(note, 1, 77);
  EXPECT_EQ(s.At(0)->notes, std::vector<LPARAM>{77});
  EXPECT_EQ(s.At(1)->notes, std::vector<LPARAM>{77});
}
}  // namespace
