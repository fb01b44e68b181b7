// The drawing object base: redraws of SetRect and Show, handles and their
// dragging, intersection, trackers, the own stock copy, and the
// right-bottom page options.
#include <gtest/gtest.h>

#include "quotation/chart/ChartView.h"
#include "quotation/chart/DrawObject.h"
#include "quotation/chart/tests/support.h"

namespace {

// Exercises the drawing object base and reads the effects back from a recording view, a small
// memory surface, a replaying subclass and an archive. The recording view notes an object's redraw
// rectangle at the moment of each request, so a test sees how many redraws were asked for and
// which area each covered. It has to copy the rectangle at once, because SetRect changes it
// between two requests. The page options are tested on their own, as bits in two bytes.
class RedrawLog : public CQVView {
 public:
  void RedrawObject(CQVBase* object) override {
    RECT rect{};
    object->GetRedrawRect(rect);
    redrawn.push_back(rect);
  }
  std::vector<RECT> redrawn;
};

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(DrawObjects, SetRectRedrawsTheOldAndTheNewArea) {
  CQVDrawObj object(RECT{0, 0, 10, 10});
  EXPECT_EQ(object.SetRect(RECT{1, 1, 5, 5}, nullptr), 1);
  RECT redraw{}, rect{};
  object.GetRedrawRect(redraw);
  EXPECT_TRUE(IsRectEmpty(&redraw));  // untouched without a view
  RedrawLog view;
  // The old area is requested before the rectangle changes and the new one after it; without the
  // first request the object's former picture would stay on the screen.
  object.SetRect(RECT{20, 20, 30, 30}, &view);
  ASSERT_EQ(view.redrawn.size(), 2u);
  EXPECT_TRUE(Same(view.redrawn[0], RECT{1, 1, 5, 5}));
  EXPECT_TRUE(Same(view.redrawn[1], RECT{20, 20, 30, 30}));
  object.GetObjectRect(rect);
  EXPECT_TRUE(Same(rect, RECT{20, 20, 30, 30}));
}

TEST(DrawObjects, ShowPassesToChildrenAndRedrawsOnce) {
  RedrawLog view;
  CQVDrawObj parent(RECT{0, 0, 50, 50});
  CQVBase child;
  parent.AddChild(&child);
  parent.SetView(&view);
  // The object is visible already, so showing it again requests no redraw.
  parent.Show(1, nullptr);
  EXPECT_TRUE(view.redrawn.empty());
  // The view argument is null, so the redraw goes to the view set earlier with SetView. The child
  // is hidden too but adds no request of its own.
  parent.Show(0, nullptr);
  EXPECT_EQ(child.GetVisibleByte(), 0);
  ASSERT_EQ(view.redrawn.size(), 1u);
  EXPECT_TRUE(Same(view.redrawn[0], RECT{0, 0, 50, 50}));
}

TEST(DrawObjects, HandlesCursorsAndDragging) {
  CQVDrawObj object(RECT{10, 20, 30, 41});
  // Handles 1 to 8 run clockwise from the top left corner, with the edge middles between the
  // corners. Middles use integer division: (20 + 41) / 2 gives 30. Number 9 is outside the range
  // and falls back to the top left.
  struct Case {
    int handle;
    POINT point;
  } cases[] = {{1, {10, 20}}, {2, {20, 20}}, {3, {30, 20}}, {4, {30, 30}}, {5, {30, 41}},
               {6, {20, 41}}, {7, {10, 41}}, {8, {10, 30}}, {9, {10, 20}}};
  for (const Case& c : cases) {
    POINT point{};
    object.GetHandle(point, c.handle);
    EXPECT_EQ(point.x, c.point.x) << c.handle;
    EXPECT_EQ(point.y, c.point.y) << c.handle;
  }
  EXPECT_EQ(object.GetHandleCursor(1), LoadCursor(nullptr, IDC_SIZENWSE));
  EXPECT_EQ(object.GetHandleCursor(8), LoadCursor(nullptr, IDC_SIZEWE));
  EXPECT_EQ(object.GetHandleCursor(9), nullptr);
  CQVView view;
  view.scrollOrigin = POINT{100, 0};
  // The corner handle sits at (30, 41). A point 2 and 1 pixels away hits it, one 3 pixels away in
  // both directions misses, and the scroll origin of 100 does not shift the test.
  EXPECT_EQ(object.HitTestHandle(32, 42, &view, 0, 0), 5);
  EXPECT_EQ(object.HitTestHandle(33, 44, &view, 0, 0), 0);
  EXPECT_EQ(object.HitTestHandle(20, 30, &view, 0, 0), 0);

  // A handle moves only the edges it lies on, and the result is not normalised: handle 4 puts
  // right at 1 although left is 10, and handle 6 puts bottom at 2, above top 20.
  struct Move {
    int handle;
    RECT after;
  } moves[] = {{9, {1, 2, 30, 41}}, {4, {10, 20, 1, 41}}, {6, {10, 20, 30, 2}}, {7, {1, 20, 30, 2}}};
  for (const Move& m : moves) {
    CQVDrawObj moved(RECT{10, 20, 30, 41});
    moved.MoveHandleTo(m.handle, 1, 2, nullptr, 0);
    RECT rect{};
    moved.GetObjectRect(rect);
    EXPECT_TRUE(Same(rect, m.after)) << m.handle;
  }
  EXPECT_EQ(CQVDrawObj::GetZoomLevelCount(-5), 17);
}

TEST(DrawObjects, IntersectionTrackerAndStockCopy) {
  CQVDrawObj object(RECT{10, 10, 20, 20});
  // The edges are put in order first: 25 to 15 becomes 15 to 25, which overlaps 10 to 20.
  EXPECT_EQ(object.Intersects(RECT{25, 0, 15, 30}), 1);  // given right to left
  EXPECT_EQ(object.Intersects(RECT{21, 0, 30, 30}), 0);
  // Hiding by the pane makes the object invisible but leaves it open to intersection; only
  // NoHitTest shuts that off.
  object.AddStyle(ObjectStyle::HiddenByPane);
  EXPECT_EQ(object.Intersects(RECT{0, 0, 30, 30}), 1);
  EXPECT_EQ(object.IsVisible(), 0);
  object.AddStyle(ObjectStyle::NoHitTest);
  EXPECT_EQ(object.Intersects(RECT{0, 0, 30, 30}), 0);
  object.RemoveStyle(ObjectStyle::NoHitTest);

  MemorySurface surface(40, 40);
  object.AddStyle(ObjectStyle::Selected);
  // State 3 leaves the white surface as it is, while state 1 paints the handles. The square around
  // (20, 20) reaches pixel 22 but not 23.
  object.DrawTracker(&surface.dc(), 3, RECT{0, 0, 40, 40});
  EXPECT_EQ(surface.Pixel(10, 10), RGB(255, 255, 255));
  object.DrawTracker(&surface.dc(), 1, RECT{0, 0, 40, 40});
  EXPECT_EQ(surface.Pixel(10, 10), RGB(0, 0, 0));
  EXPECT_EQ(surface.Pixel(22, 22), RGB(0, 0, 0));
  EXPECT_EQ(surface.Pixel(23, 23), RGB(255, 255, 255));

  StockUserInfo first, second;
  first.codeInfo = MakeCode(0x1101, "600000");
  first.prevClose = 5;
  second.codeInfo = MakeCode(0x1101, "600001");
  EXPECT_EQ(object.UpdateSameStock(&first), 0);  // no copy yet
  // The object keeps a copy of its own, so later changes to first reach it only through
  // UpdateSameStock, and only when the codes agree: 600001 is refused, 600000 brings the new price
  // 9.
  object.SetStock(&first);
  ASSERT_NE(object.GetStock(), &first);
  EXPECT_EQ(object.GetStock()->prevClose, 5);
  EXPECT_EQ(object.UpdateSameStock(&second), 0);
  EXPECT_STREQ(object.GetStock()->GetCode(), "600000");
  first.prevClose = 9;
  EXPECT_EQ(object.UpdateSameStock(&first), 1);
  EXPECT_EQ(object.GetStock()->prevClose, 9);
  object.ReleaseStock();
  EXPECT_EQ(object.GetStock(), nullptr);
}

// A replaying object of another subsystem: it writes the four values the
// base only reads.
class ReplayingObject : public CQVDrawObj {
 public:
  void SetReplayValues(int32_t a, int32_t b, int32_t c, int32_t d) {
    replayValues_[0] = a;
    replayValues_[1] = b;
    replayValues_[2] = c;
    replayValues_[3] = d;
  }
};

TEST(DrawObjects, TheReplayPartIsClearAndOnlyItsFlagMoves) {
  ReplayingObject object;
  CReplayer& replay = object;
  EXPECT_EQ(replay.IsReplaying(), 0);
  EXPECT_EQ(replay.GetReplayStart(), 0);
  EXPECT_EQ(replay.GetReplayEnd(), 0);
  EXPECT_FALSE(replay.CanReplay(1, 2));
  EXPECT_EQ(replay.GetReplayIndex(7), -1);
  replay.OnReplayValue(5);
  replay.DrawReplay(1, 2);
  replay.StartReplay();
  EXPECT_EQ(replay.IsReplaying(), 1);
  EXPECT_EQ(replay.GetReplayStart(), 0);  // starting writes no value
  // The start is read from the first value and the end from the third, not from the second.
  object.SetReplayValues(10, 20, 30, 40);
  EXPECT_EQ(replay.GetReplayStart(), 10);
  EXPECT_EQ(replay.GetReplayEnd(), 30);
  // Stopping clears the flag only; the end value of 30 remains.
  replay.StopReplay();
  EXPECT_EQ(replay.IsReplaying(), 0);
  EXPECT_EQ(replay.GetReplayEnd(), 30);

  // The constructor that takes a rectangle has to clear the replay part and the pointers as well.
  CQVDrawObj made(RECT{1, 2, 3, 4});
  EXPECT_EQ(made.IsReplaying(), 0);
  EXPECT_EQ(made.GetReplayEnd(), 0);
  EXPECT_EQ(made.GetDocument(), nullptr);
  EXPECT_EQ(made.GetStock(), nullptr);

  // Loading from a document's archive remembers the document; storing does not.
  CDocument document;
  CMemFile memory;
  {
    // The inner scope closes the archive, which flushes its buffer into the memory file before
    // that file is read.
    CArchive archive(&memory, CArchive::store);
    archive.m_pDocument = &document;
    made.Serialize(archive);
  }
  EXPECT_EQ(made.GetDocument(), nullptr);
  // Without the rewind, loading would start at the end of the file and find no data.
  memory.SeekToBegin();
  CQVDrawObj loaded;
  {
    CArchive archive(&memory, CArchive::load);
    archive.m_pDocument = &document;
    loaded.Serialize(archive);
  }
  EXPECT_EQ(loaded.GetDocument(), &document);
  RECT rect{};
  loaded.GetObjectRect(rect);
  EXPECT_TRUE(Same(rect, RECT{1, 2, 3, 4}));
}

TEST(PageOptions, CommandsAddressOneBitEach) {
  RBottomPageOptions options;
  // The rows build on one another, since the options object keeps its bytes between them. An odd
  // value sets the command's bit and an even one clears it, so 3 and 5 act like 1. Command 40009
  // changes neither byte and reads 0.
  struct Case {
    unsigned command;
    int value;
    uint8_t byte0, byte1;
    int shown;
  } cases[] = {
      {40002, 3, 0x02, 0, -1},    {40002, 2, 0x00, 0, 0},    {40030, 1, 0x10, 0, -1},
      {40031, 1, 0x10, 0x08, -1}, {40009, 1, 0x10, 0x08, 0}, {40008, 5, 0x10, 0x09, -1},
  };
  for (const Case& c : cases) {
    options.SetPageShown(c.command, c.value, nullptr);
    EXPECT_EQ(options.bytes[0], c.byte0) << c.command;
    EXPECT_EQ(options.bytes[1], c.byte1) << c.command;
    // Without a view, a set bit reads back as -1 and not 1, so compare the result with 0.
    EXPECT_EQ(options.IsPageShown(c.command, nullptr), c.shown) << c.command;
  }
  CQVView all;
  // With this view option even 40009, which has just read 0, counts as shown; without it the
  // stored bits decide again.
  all.options = 0x800000;
  EXPECT_EQ(options.IsPageShown(40001, &all), 1);
  EXPECT_EQ(options.IsPageShown(40009, &all), 1);
  CQVView plain;
  EXPECT_EQ(options.IsPageShown(40001, &plain), 0);
}

}  // namespace
