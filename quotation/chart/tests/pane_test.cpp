// Panes and splitter bars: routing of clicks, attaching to the view's
// object list, zooming one child, notifications, the stock in the archive,
// and the bars' drag limits and neighbour moves.
#include <gtest/gtest.h>

#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/Figure.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/chart/Pane.h"
#include "quotation/chart/tests/support.h"

namespace {

// Drives panes, splitter bars and the info box with plain rectangles and reads back rectangles,
// style bits and the view's object list. Figures and bars are made with new, handed to the pane
// and not deleted by the tests. A bar knows its neighbours by object id, so these figures are
// added to the pane before the bar is dragged. The info box comes from a maker installed for the
// whole process, which the last test has to take out again.
class ClickLog : public CQVDrawObj {
 public:
  using CQVDrawObj::CQVDrawObj;
  // Returns the running count, so the first click that arrives gives 1 and one that reaches no
  // child leaves the pane's 0.
  int OnLButtonDown(UINT, int, int, CQVView*) override { return ++clicks; }
  int clicks = 0;
};

RECT RectOf(CQVBase* object) {
  RECT rect{};
  object->GetRect(rect);
  return rect;
}

TEST(Panes, ClicksReachOnlyActiveOrWillingChildren) {
  CCutBase pane(RECT{0, 0, 400, 300});
  ClickLog* figure = new ClickLog(RECT{0, 0, 200, 300});
  pane.AddFigure(figure);
  EXPECT_EQ(pane.OnLButtonDown(0, 50, 50, nullptr), 0);  // state 0
  // This state bit is enough for a figure that is not active to receive the click. At x 250 the
  // point lies beyond its right edge of 200, and the click goes nowhere.
  figure->SetState(ObjectState::TakesButtonDown);
  EXPECT_EQ(pane.OnLButtonDown(0, 50, 50, nullptr), 1);
  EXPECT_EQ(pane.OnLButtonDown(0, 250, 50, nullptr), 0);
  EXPECT_EQ(pane.FindFigureAt(POINT{250, 50}), nullptr);
  EXPECT_EQ(pane.FindFigureAt(POINT{10, 10}), figure);
  // Code 2 is not kept for TakeNotify, code 7 is. Taking also clears, so the second take gives 0.
  pane.Notify(2);
  EXPECT_EQ(pane.TakeNotify(), 0);
  pane.Notify(7);
  EXPECT_EQ(pane.TakeNotify(), 7);
  EXPECT_EQ(pane.TakeNotify(), 0);
}

TEST(Panes, AttachingEntersFiguresAndTipsAndZoomTogglesBack) {
  CQVView view;
  CCutBase pane(RECT{0, 0, 400, 300});
  CQVDrawObj* left = new CQVDrawObj(RECT{0, 0, 200, 300});
  CQVDrawObj* right = new CQVDrawObj(RECT{201, 0, 400, 300});
  pane.AddFigure(left);
  pane.AddFigure(right);
  // Has to be set before attaching, since that is when the tips enter the view.
  pane.tipsWanted = true;
  EXPECT_EQ(pane.AttachToView(nullptr, 1), 0);
  EXPECT_EQ(pane.AttachToView(&view, 1), 1);
  EXPECT_TRUE(view.HasObject(left));
  EXPECT_TRUE(view.HasObject(&pane));
  ASSERT_NE(pane.GetTip(0), nullptr);
  EXPECT_TRUE(pane.GetTip(0)->IsStyle(TipStyle::First));
  EXPECT_TRUE(pane.GetTip(1)->IsStyle(TipStyle::Second));
  // Two figures, two tips and the pane itself.
  EXPECT_EQ(view.objects.size(), 5u);

  // Zooming hides the other figure and takes it out of the view's list, but the pane keeps it for
  // the way back.
  pane.ToggleZoom(right);
  EXPECT_TRUE(pane.HasZoomed());
  EXPECT_EQ(left->IsVisible(), 0);
  EXPECT_EQ(right->IsVisible(), 1);
  EXPECT_FALSE(view.HasObject(left));
  EXPECT_TRUE(view.HasObject(right));
  // While zoomed, the layout gives the figure the whole pane, so its left moves from 201 to 0.
  EXPECT_EQ(pane.LayoutPane(RECT{0, 0, 400, 300}, nullptr, &view, 0), 1);
  EXPECT_EQ(RectOf(right).left, 0);  // over the whole pane
  // Toggling the same figure again undoes the zoom.
  pane.ToggleZoom(right);
  EXPECT_FALSE(pane.HasZoomed());
  EXPECT_EQ(left->IsVisible(), 1);
  EXPECT_EQ(right->IsVisible(), 1);
  EXPECT_TRUE(view.HasObject(left));
  // Matches the two toggles; the direct LayoutPane call above is not counted.
  EXPECT_EQ(view.relayouts, 2);
  pane.DetachFromView(false, true);
  EXPECT_FALSE(view.HasObject(left));
  EXPECT_FALSE(view.HasObject(&pane));
}

TEST(Panes, TheStockTravelsWithThePage) {
  CCutBase pane(RECT{0, 0, 10, 10});
  StockUserInfo stock;
  stock.codeInfo = MakeCode(0x6101, "AUTD");
  pane.SetStock(&stock);
  CMemFile memory;
  {
    CArchive archive(&memory, CArchive::store);
    pane.Serialize(archive);
  }
  memory.SeekToBegin();
  // Starts with an empty rectangle and no stock set, so the code checked below can only come from
  // the archive.
  CCutBase loaded(RECT{});
  {
    CArchive archive(&memory, CArchive::load);
    loaded.Serialize(archive);
  }
  ASSERT_NE(loaded.GetStock(), nullptr);
  EXPECT_STREQ(loaded.GetStock()->GetCode(), "AUTD");
  CCutBase empty(RECT{});
  CMemFile none;
  {
    CArchive archive(&none, CArchive::store);
    empty.Serialize(archive);
  }
  // Without a stock the pane adds one byte to the 49 of the object base.
  EXPECT_EQ(none.GetLength(), static_cast<ULONGLONG>(ChartObjectArchiveSize + 1));
}

class SplitterTest : public ::testing::Test {
 protected:
  CQVDrawObj* Add(const RECT& rect) {
    CQVDrawObj* object = new CQVDrawObj(rect);
    object->SetView(&view);
    pane.AddFigure(object);
    return object;
  }
  // Members are destroyed in reverse order, so the view, declared first, is still there while the
  // pane goes.
  CQVView view;
  CCutBase pane{RECT{0, 0, 1000, 1000}};
};

TEST_F(SplitterTest, AnXBarKeepsItsNeighboursTenPixelsWide) {
  CQVDrawObj* left = Add(RECT{100, 0, 300, 500});
  CQVDrawObj* right = Add(RECT{304, 0, 600, 500});
  CDrawXSplitter* bar = new CDrawXSplitter(RECT{301, 0, 303, 500}, &view, &pane);
  pane.AddBar(bar);
  bar->AddLeftLink(left->GetObjectID());
  bar->AddRightLink(right->GetObjectID());
  RECT limit{};
  ASSERT_TRUE(bar->GetLogicalLimit(limit));
  // Ten pixels from the far edge of each neighbour: 100 + 10 = 110 and 600 - 10 = 590.
  EXPECT_EQ(limit.left, 110);
  EXPECT_EQ(limit.right, 590);
  // Setting the rectangle does what the mouse would do, and OnDragged then carries the neighbours
  // along. They stop one pixel off the bar on either side, at 200 - 1 = 199 and 202 + 1 = 203.
  bar->SetRect(RECT{200, 0, 202, 500}, nullptr);
  bar->OnDragged();
  EXPECT_EQ(RectOf(left).right, 199);
  EXPECT_EQ(RectOf(right).left, 203);
  // The second argument picks the side: true for the left links, false for the right.
  EXPECT_TRUE(bar->IsLinked(left->GetObjectID(), true));
  EXPECT_FALSE(bar->IsLinked(left->GetObjectID(), false));
  EXPECT_EQ(bar->GetObjectType(), ObjectType::Horizontal);

  // A bar of no width and no neighbours found has no room to move.
  CDrawXSplitter* lonely = new CDrawXSplitter(RECT{105, 0, 105, 500}, &view, &pane);
  pane.AddBar(lonely);
  // An id that belongs to no figure of the pane.
  lonely->AddLeftLink(0x7777777);
  EXPECT_EQ(lonely->GetDragLimitRect(limit, 0, 0), 0);
}

TEST_F(SplitterTest, AYBarMovesEdgesAndLimitsByItsFirstLowerNeighbour) {
  CQVDrawObj* upper = Add(RECT{0, 50, 500, 299});
  CQVDrawObj* lower = Add(RECT{0, 302, 500, 600});
  CQVDrawObj* farther = Add(RECT{0, 302, 500, 900});
  CDrawYSplitter* bar = new CDrawYSplitter(RECT{0, 299, 500, 301}, &view, &pane);
  pane.AddBar(bar);
  // Before linking the result is 0; a bar answers TestState from its links and not from state
  // bits.
  EXPECT_EQ(bar->TestState(0), 0);
  bar->AddTopLink(upper->GetObjectID());
  bar->AddBottomLink(lower->GetObjectID());
  bar->AddBottomLink(farther->GetObjectID());
  EXPECT_EQ(bar->TestState(0), 1);  // links, whatever the mask
  RECT limit{};
  ASSERT_TRUE(bar->GetLogicalLimit(limit));
  // The top limit is 50 + 10 = 60. The bottom comes from the first lower link, 600 - 10 = 590; the
  // farther one would have allowed 890. The order of the AddBottomLink calls therefore matters.
  EXPECT_EQ(limit.top, 60);
  EXPECT_EQ(limit.bottom, 590);
  bar->SetRect(RECT{0, 300, 500, 302}, nullptr);
  bar->OnDragged();
  // An x bar leaves a free pixel on each side, but here the edges meet inside the bar: with the
  // bar at 300 to 302 the upper figure ends at 300 and the lower ones start at 301. Both lower
  // figures move, although one alone set the limit.
  EXPECT_EQ(RectOf(upper).bottom, 300);
  EXPECT_EQ(RectOf(lower).top, 301);
  EXPECT_EQ(RectOf(farther).top, 301);
  EXPECT_EQ(bar->GetFirstLink(true), static_cast<int>(upper->GetObjectID()));
  bar->ClearLinks();
  // -1 says that a side has no links; true above asked for the top side.
  EXPECT_EQ(bar->GetFirstLink(false), -1);
}

// A figure whose indicator object has a flag word.
class FlaggedFigure : public CQVMinuteFigure {
 public:
  FlaggedFigure() : CQVMinuteFigure(RECT{0, 0, 100, 100}, FigureMargins{0, 0, 0, 0}) {}
  // Lends out the address of the word itself, so the pane can clear the mark bits in place.
  uint32_t* GetTechState(int* lineCount) override { return &techState; }
  void Redraw(CQVView* view) override { ++redraws; }
  uint32_t techState = 0;
  int redraws = 0;
};

TEST(Panes, FiguresMarkedChangedAreRedrawnOnceAndTheirPlotsTakeAxisFlags) {
  CCutBase pane(RECT{0, 0, 400, 300});
  FlaggedFigure* quiet = new FlaggedFigure;
  FlaggedFigure* flagged = new FlaggedFigure;
  FlaggedFigure* selected = new FlaggedFigure;
  pane.AddFigure(quiet);
  pane.AddFigure(flagged);
  pane.AddFigure(selected);
  // Bit 30 is the mark, and the low bits 3 are ordinary state that must survive the refresh.
  flagged->techState = 0x40000003;
  // The second kind of mark: a plot state of 2 also asks for a redraw and is set back to -1, so
  // the next refresh finds nothing.
  selected->GetPlot()->m_nLinearState = 2;
  pane.RefreshFigures();
  EXPECT_EQ(quiet->redraws, 0);
  EXPECT_EQ(flagged->redraws, 1);
  EXPECT_EQ(flagged->techState, 3u) << "the top three bits cleared";
  EXPECT_EQ(selected->redraws, 1);
  EXPECT_EQ(selected->GetPlot()->m_nLinearState, -1);
  pane.RefreshFigures();
  EXPECT_EQ(flagged->redraws, 1) << "nothing marked any more";

  // A stale figure redraws the whole view, not itself.
  CQVView view;
  // Set now because redrawing for a stale figure goes through the view.
  quiet->SetView(&view);
  quiet->AddStyle(ObjectStyle::StaleFigure);
  pane.RefreshFigures();
  EXPECT_EQ(quiet->redraws, 0);
  EXPECT_FALSE(quiet->IsStyle(ObjectStyle::StaleFigure));

  quiet->GetPlot()->m_dwStyle = 0x10;
  // The first argument is set and the second cleared: 0x10 | 0xC0 = 0xD0, then without 0x50 it is
  // 0x80. In the other order 0x40 would survive and give 0xC0.
  pane.SetFigureAxisFlags(0x80 | 0x40, 0x10 | 0x40);
  EXPECT_EQ(quiet->GetPlot()->m_dwStyle, 0x80u) << "set first, then cleared";
}

TEST(Panes, TimeTextsOfADataIndex) {
  ChartTestFolder folder;
  CQVBourseInfo* market = AddTestMarket(0x6100, {{0x6101, {"AU9999"}}});
  KindRecord& kind = market->kinds[GetKindIndex(0x6101)];
  // Minutes of the day: 570 is 09:30, 690 is 11:30, 780 is 13:00 and 900 is 15:00, so there are
  // two sessions with a break between them.
  const short sections[] = {570, 690, 780, 900, -1};
  for (int i = 0; i < 5; ++i) kind.sections[i] = sections[i];
  market->date = 20240315;
  CCutBase pane(RECT{0, 0, 400, 300});
  CodeInfo code = MakeCode(0x6101, "AU9999");
  pane.SetStock(GetStockByCodeInfo(&code, 0));
  ASSERT_NE(pane.GetStock(), nullptr);
  struct Case {
    // The index counts trading minutes and skips the break. The morning has 690 - 570 = 120, so
    // index 125 is five minutes after 13:00. Kinds 1 and 2 put the date in front, and an index
    // below zero or past the last session gives an empty text.
    int index, kind;
    const char* text;
  } cases[] = {
      {0, 3, "09:30"}, {125, 4, "13:05"}, {30, 1, "03/15-10:00"}, {30, 2, "03151000"}, {-1, 3, ""}, {10000, 3, ""},
  };
  for (const Case& c : cases) {
    // Filled beforehand, so an empty result proves that both texts were really written.
    CString out = "x", second = "y";
    EXPECT_EQ(pane.GetTimeText(out, c.index, second, c.kind), c.text) << c.index << "/" << c.kind;
    EXPECT_EQ(second, c.text);
  }
  CCutBase bare(RECT{0, 0, 10, 10});
  CString out, second = "y";
  EXPECT_EQ(bare.GetTimeText(out, 0, second, 3), "");
  EXPECT_EQ(second, "");
}

}  // namespace

namespace {

// The boxes of a maker the test installs.
class CountedBox : public CQVDrawObj {
 public:
  // Counts itself in and out through the maker's counter, which shows when the pane deletes a box.
  CountedBox(const RECT& rect, int* alive) : CQVDrawObj(rect), alive_(alive) { ++*alive_; }
  ~CountedBox() override { --*alive_; }

 private:
  int* alive_;
};

class TestBoxMaker : public InfoBoxMaker {
 public:
  // The new box passes to the caller; the maker keeps only a record of the rectangle and kind
  // asked for.
  CQVDrawObj* MakeInfoBox(const RECT& rect, CQVView* view, uint32_t kind) override {
    made.push_back(rect);
    kinds.push_back(kind);
    return new CountedBox(rect, &alive);
  }
  void FillInfoBox(CQVDrawObj* box, void* source, void* data) override { ++fills; }
  std::vector<RECT> made;
  std::vector<uint32_t> kinds;
  int fills = 0, alive = 0;
};

RECT BoxRect(CQVBase* box) {
  RECT rect{};
  box->GetRect(rect);
  return rect;
}

TEST(PaneInfoBox, MadeForItsKindPlacedShownFilledAndReleased) {
  // Declared before the pane and so destroyed after it, because each box still writes to the
  // maker's counter when it goes.
  TestBoxMaker maker;
  SetInfoBoxMaker(&maker);
  CQVView view;
  view.chartRect = RECT{30, 40, 500, 400};
  CCutBase pane(RECT{0, 0, 600, 400});
  pane.AttachToView(&view, 1);
  EXPECT_EQ(pane.GetInfoBox(), nullptr);  // no kind, no box

  int source = 0, data = 0;
  pane.ShowInfoBox(&source, 0, 4, &data, 0);
  CQVDrawObj* box = pane.GetInfoBox();
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(maker.made.size(), 1u);
  EXPECT_EQ(maker.made[0].left, 30);  // the chart rectangle's left and right values
  // The top is the chart rectangle's right value, 500, and the bottom is 136 more. The placements
  // below keep that height.
  EXPECT_EQ(maker.made[0].top, 500);
  EXPECT_EQ(maker.made[0].right, 297);
  EXPECT_EQ(maker.made[0].bottom, 636);
  EXPECT_EQ(maker.kinds[0], 4u);
  EXPECT_TRUE(view.HasObject(box));
  EXPECT_TRUE(view.HasObject(&pane));
  EXPECT_EQ(maker.fills, 1);
  EXPECT_TRUE(box->IsVisible());

  // placed under the rectangle's top at the chart's left, or at its right edge
  const uint64_t flags = GetPublicData()->chartFlags;
  GetPublicData()->chartFlags &= ~0x100000ull;
  // The left is the chart rectangle's 30 and the top is 50 + 14 = 64. The box is 50 wide.
  pane.PlaceInfoBox(1, 100, 50, 400, 300);
  RECT placed = BoxRect(box);
  EXPECT_EQ(placed.left, 30);
  EXPECT_EQ(placed.top, 64);
  EXPECT_EQ(placed.right, 80);
  EXPECT_EQ(placed.bottom, 64 + 136);
  GetPublicData()->chartFlags |= 0x100000;
  // Now the box sits at the right edge passed in: 400 - 50 = 350 up to 399, with its top at 50. It
  // gets this rectangle although it is hidden afterwards.
  pane.PlaceInfoBox(0, 100, 50, 400, 300);
  placed = BoxRect(box);
  EXPECT_EQ(placed.left, 350);
  EXPECT_EQ(placed.top, 50);
  EXPECT_EQ(placed.right, 399);
  EXPECT_EQ(placed.bottom, 186);
  EXPECT_FALSE(box->IsVisible());
  // The flags belong to the whole process, so the saved value goes back.
  GetPublicData()->chartFlags = flags;

  // the same kind keeps the box; without data it is only redrawn
  pane.ShowInfoBox(&source, 0, 4, &data, 0);
  pane.ShowInfoBox(&source, 0, 4, nullptr, 0);
  EXPECT_EQ(pane.GetInfoBox(), box);
  // The call with data filled the box once more; the one with null did not.
  EXPECT_EQ(maker.fills, 2);
  // another kind makes a new box
  pane.ShowInfoBox(&source, 0, 8, &data, 0);
  ASSERT_EQ(maker.made.size(), 2u);
  EXPECT_EQ(maker.kinds[1], 8u);
  // The box of the old kind was deleted when the new one took its place.
  EXPECT_EQ(maker.alive, 1);
  EXPECT_TRUE(view.HasObject(pane.GetInfoBox()));

  // Giving up the stock also deletes the box and takes it out of the view's list, which would
  // otherwise hold a dead pointer.
  pane.ReleaseStock();
  EXPECT_EQ(maker.alive, 0);
  EXPECT_EQ(pane.GetInfoBox(), nullptr);
  EXPECT_EQ(view.objects.size(), 1u);  // the pane itself

  // without a maker no box is made
  SetInfoBoxMaker(nullptr);
  pane.ShowInfoBox(&source, 0, 4, &data, 0);
  // Clearing the maker serves the cleanup too: the installed one is a local of this test.
  EXPECT_EQ(pane.GetInfoBox(), nullptr);
}

}  // namespace
