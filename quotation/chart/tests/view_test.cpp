// View services: periods, paging, trend modes, the object list, and
// ShowRequest turning requests into panes made by registered factories.
#include <gtest/gtest.h>
#include <string.h>

#include <utility>
#include <vector>

#include "platform/paths.h"
#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/Pane.h"
#include "quotation/chart/PaneFactory.h"
#include "quotation/chart/tests/support.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/StockManager.h"

namespace {

// Periods run from 1 to 9 in a ring: after 9 comes 1, before 1 comes 9. A period outside the ring,
// here 0 or 12, gives 6 in both directions rather than a neighbour of 6.
TEST(ViewPeriods, StepCyclicallyAndFallBackToDays) {
  CQVView view;
  struct Case {
    int16_t period;
    int next, previous;
  } cases[] = {{9, 1, 8}, {1, 2, 9}, {0, 6, 6}, {12, 6, 6}, {6, 7, 5}};
  for (const Case& c : cases) {
    EXPECT_EQ(view.NextPeriod(c.period), c.next) << c.period;
    EXPECT_EQ(view.PreviousPeriod(c.period), c.previous) << c.period;
  }
  // The top byte is filled to show what SetPeriod keeps: the period goes into the low word, 3 into
  // the byte above it, and 0xAB survives.
  view.displayRequest.flags = 0xAB000000;
  view.SetPeriod(7);
  EXPECT_EQ(view.displayRequest.flags, 0xAB030007u);
  // -1 stands for the period already in the request, here the 7 just set, so the next one is 8.
  EXPECT_EQ(view.NextPeriod(-1), 8);
  // With option 0x2 the flags are replaced as a whole: the top byte is lost and the byte above the
  // period becomes 1 instead of 3.
  view.options = 0x2;
  view.SetPeriod(4);
  EXPECT_EQ(view.displayRequest.flags, 0x00010004u);
}

// The list owns the stocks on the heap, so the pointers handed out stay valid when it grows; they
// end with the list.
StockUserInfo* Stock(std::vector<std::unique_ptr<StockUserInfo>>& keep, uint16_t type, const char* code) {
  keep.emplace_back(new StockUserInfo);
  keep.back()->codeInfo = MakeCode(type, code);
  return keep.back().get();
}

// The code 600001 stands at positions 1 and 2 under different types, and the request has the type
// of position 1. The answer 2 shows that the text alone decides and that the last match wins. The
// steps after it depend on each other, since each call moves the position on.
TEST(ViewPaging, TheLastMatchPositionsAndPagingWraps) {
  std::vector<std::unique_ptr<StockUserInfo>> keep;
  std::vector<StockUserInfo*> stocks = {Stock(keep, 0x1101, "600000"), Stock(keep, 0x1101, "600001"),
                                        Stock(keep, 0x1201, "600001"), Stock(keep, 0x1101, "600003")};
  CQVView view;
  DisplayRequest current;
  current.code = MakeCode(0x1101, "600001");
  EXPECT_EQ(view.SetPagingList(&current, &stocks, -1), 2);  // the second of two matches
  EXPECT_EQ(view.NextPagingStock(nullptr, true), stocks[3]);
  EXPECT_EQ(view.NextPagingStock(nullptr, true), stocks[0]);        // past the end to the first
  EXPECT_EQ(view.NextPagingStock(nullptr, false), stocks[3]);       // before the first to the last
  // The view's own list is passed in as the source, so clearing the target before copying would
  // lose the entries. The position stays at 3, where the step back left it.
  EXPECT_EQ(view.SetPagingList(&current, &view.pagingList, 0), 3);  // its own list: unchanged
  EXPECT_EQ(view.SetPagingList(nullptr, &stocks, 1), 0);
  view.FreeStockList();
  EXPECT_EQ(view.NextPagingStock(nullptr, true), nullptr);
}

// Modes 48 and 51 are exchanged according to the stock's type and, within 0x6101, its code;
// another mode, such as 7, passes through. In each row but the last the mode passed in is the
// wrong one of the two, so handing the input back would fail. AG999 and AG9991 differ by one
// character yet give 48 and 51, so a test of the first characters would not do.
TEST(ViewTrendModes, NightMarketsAndTheDaySpotContracts) {
  std::vector<std::unique_ptr<StockUserInfo>> keep;
  struct Case {
    uint16_t type;
    const char* code;
    int mode, expected;
  } cases[] = {
      {0x6101, "AU9999", 51, 48}, {0x6101, "AUTD", 48, 51}, {0x6101, "AG999", 51, 48},  {0x6101, "AG9991", 48, 51},
      {0x6101, "AG9999", 51, 48}, {0x6101, "AU50", 51, 48}, {0x6301, "XAU", 51, 48},    {0x4101, "CU", 48, 51},
      {0x5101, "X", 51, 48},      {0x5201, "X", 48, 51},    {0x1101, "600000", 51, 48}, {0x1101, "600000", 7, 7},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CQVView::TrendModeFor(Stock(keep, c.type, c.code), c.mode), c.expected) << c.code << std::hex << c.type;
  CQVView view;
  CQVBase object;
  view.AddObject(&object);
  // The second call must leave one entry: the object list holds an object once.
  view.AddObject(&object);
  EXPECT_EQ(view.objects.size(), 1u);
}

// A pane that records what the view hands it.
class StubPane : public CCutBase {
 public:
  // The stock and kind of the request are taken here without counting, so stockChanges shows just
  // the later calls of ChangeStock. The kind is set nowhere else, which lets a test tell a new
  // pane from a reused one.
  StubPane(PaneClass made, const PaneRequest& request) : CCutBase(RECT{0, 0, 100, 100}), paneClass(made) {
    SetStock(request.stock);
    kind = request.kind;
  }
  void ChangeStock(StockUserInfo* stock) override {
    ++stockChanges;
    SetStock(stock);
  }
  void ChangeTrendMode(int mode) override { trendMode = mode; }
  // Packs both arguments into one number, so their order can be checked: 3 and 4 give 34.
  void Hook88(int a, int b) override { forwarded = a * 10 + b; }
  void ChangeRequest(const DisplayRequest& request) override {
    ++requests;
    requestFlags = request.flags;
  }
  // Counts a call only when it brings a stock.
  void SetUpPane(StockUserInfo* stock, CQVView*) override { setUps += stock != nullptr; }
  int Hook90(int value) override { return notified += value; }
  PaneClass paneClass;
  // trendMode begins at -1, so a pane that was told no mode differs from one told mode 0.
  int kind = 0, stockChanges = 0, trendMode = -1, forwarded = 0, notified = 0, requests = 0, setUps = 0;
  uint32_t requestFlags = 0;
};

// A view whose overridable answers are set by the test. It accepts requests in place unless
// inPlace is cleared, and it records the hook numbers in the order in which they come.
class PageView : public CQVView {
 public:
  int CanShowInPlace(const DisplayRequest*) const override { return inPlace; }
  int PageHook(int number) override {
    hooks.push_back(number);
    return 0;
  }
  CWnd* GetHistoryWindow() override { return history; }
  int inPlace = 1;
  std::vector<int> hooks;
  CWnd* history = nullptr;
};

// Prepares two markets and a stub factory for each pane class that the requests reach. The view
// makes its panes through these factories, so the tests see which class was asked for without
// building real panes.
class ShowRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddTestMarket(0x1100, {{0x1100, {"000300"}}, {0x1101, {"600000"}}});
    AddTestMarket(0x6100, {{0x6101, {"AU9999", "AUTD"}}});
    // Factories are kept for the whole process, not for one view. Each lambda copies its class
    // because it runs long after the loop variable has gone.
    for (PaneClass paneClass : {PaneClass::TechAnalysis, PaneClass::StockTrend, PaneClass::IndexTrend,
                                PaneClass::IndexADLBBI, PaneClass::MultiIndex, PaneClass::TwoIndex,
                                PaneClass::StarField, PaneClass::GannAnalysis, PaneClass::BasicInfo})
      RegisterPaneFactory(
          paneClass, [paneClass](const PaneRequest& request) -> CCutBase* { return new StubPane(paneClass, request); });
    view.frame = &frame;
  }
  // Clears the class numbers from 0 to GannAnalysis, so the range rests on the order of the
  // enumeration. A test that registers a class beyond it has to clear that class itself.
  void TearDown() override {
    for (int i = 0; i <= static_cast<int>(PaneClass::GannAnalysis); ++i)
      RegisterPaneFactory(static_cast<PaneClass>(i), nullptr);
  }
  DisplayRequest Request(int kind, uint16_t type, const char* code, uint32_t flags = 0) {
    DisplayRequest request;
    request.kind = kind;
    request.code = MakeCode(type, code);
    request.flags = flags;
    return request;
  }
  // Null means either that there is no active pane or that the active one is not a stub.
  StubPane* Active() { return dynamic_cast<StubPane*>(view.activePane); }
  // Members are destroyed in reverse order, so the folder stays first: the view and the frame go
  // before the market table is emptied.
  ChartTestFolder folder;
  CQVBaseMainFrame frame;
  PageView view;
};

// A row with hook 0 expects a pane of the named class. Any other hook value expects exactly one
// page hook with that number, and the pane class of such a row is not checked: kind 98 gives page
// type 1 and hook 134.
TEST_F(ShowRequestTest, KindsChoosePageTypesAndPanes) {
  struct Case {
    int kind;
    int pageType;
    PaneClass paneClass;
    int hook;
  } cases[] = {
      {16, 6, PaneClass::IndexTrend, 0},      {27, 9, PaneClass::IndexTrend, 0},
      {22, 7, PaneClass::IndexADLBBI, 0},     {24, 8, PaneClass::MultiIndex, 0},
      {34, 8, PaneClass::TwoIndex, 0},        {105, 4, PaneClass::TechAnalysis, 0},
      {114, 15, PaneClass::StarField, 0},     {116, 17, PaneClass::GannAnalysis, 0},
      {132, 1, PaneClass::BasicInfo, 0},      {98, 1, PaneClass::TechAnalysis, 134},
      {130, 1, PaneClass::TechAnalysis, 136}, {272, 2, PaneClass::TechAnalysis, 133},
      {136, 1, PaneClass::TechAnalysis, 135}, {153, 1, PaneClass::TechAnalysis, 139},
  };
  for (const Case& c : cases) {
    view.hooks.clear();
    // All rows run on one view, so the pane of the row before must be cleared or it could pass for
    // the result of this one.
    view.activePane = nullptr;
    DisplayRequest request = Request(c.kind, 0x1101, "600000");
    view.ShowRequest(&request, true, false, 0, false);
    EXPECT_EQ(view.pageType, c.pageType) << c.kind;
    if (c.hook) {
      EXPECT_EQ(view.hooks, std::vector<int>{c.hook}) << c.kind;
      continue;
    }
    ASSERT_NE(Active(), nullptr) << c.kind;
    EXPECT_EQ(Active()->paneClass, c.paneClass) << c.kind;
    EXPECT_TRUE(view.HasObject(Active())) << c.kind;
  }
  // Flags of 'J' lead kind 272 to hook 141, where the table's row without flags gives 133.
  DisplayRequest special = Request(272, 0x1101, "600000", 'J');
  view.hooks.clear();
  view.ShowRequest(&special, true, false, 0, false);
  EXPECT_EQ(view.hooks, std::vector<int>{141});
}

// The pane made for the first request already carries its stock, so the single stock change
// counted comes from the second request, which finds the pane of its class in the view's cache
// even though the stock is of another market.
TEST_F(ShowRequestTest, CachedPanesAreReusedWithTheNewStock) {
  DisplayRequest first = Request(105, 0x1101, "600000");
  view.ShowRequest(&first, true, false, 0, false);
  StubPane* pane = Active();
  ASSERT_NE(pane, nullptr);
  DisplayRequest second = Request(105, 0x6101, "AUTD");
  view.ShowRequest(&second, true, false, 0, false);
  EXPECT_EQ(Active(), pane);
  EXPECT_EQ(pane->stockChanges, 1);
  EXPECT_STREQ(pane->GetStock()->GetCode(), "AUTD");
}

// The request stored in the view can differ from the one passed in: an index code turns a trend or
// K-line kind into its index form, and the trend mode follows the stock.
TEST_F(ShowRequestTest, IndexCodesAndTrendModesAreRewritten) {
  DisplayRequest index = Request(96, 0x1100, "000300");
  view.ShowRequest(&index, true, false, 0, false);
  EXPECT_EQ(view.displayRequest.kind, 40);  // an index that is no major one
  EXPECT_EQ(view.pageType, PageType::IndexTrend);
  DisplayRequest kline = Request(105, 0x1100, "000300");
  view.ShowRequest(&kline, true, false, 0, false);
  EXPECT_EQ(view.displayRequest.kind, DisplayKind::IndexKLine);
  EXPECT_EQ(view.pageType, PageType::IndexKLine);

  // Mode 51 is asked for and AU9999 takes 48. The corrected mode must reach both the pane and the
  // stored flags, or the two would disagree.
  DisplayRequest gold = Request(96, 0x6101, "AU9999", 51);
  view.ShowRequest(&gold, true, false, 0, false);
  ASSERT_NE(Active(), nullptr);
  EXPECT_EQ(Active()->trendMode, 48);
  EXPECT_EQ(view.displayRequest.flags, 48u);
  // The opposite case: AUTD turns 48 into 51.
  DisplayRequest deferred = Request(96, 0x6101, "AUTD", 48);
  view.ShowRequest(&deferred, true, false, 0, false);
  EXPECT_EQ(Active()->trendMode, 51);

  DisplayRequest adl = Request(21, 0x1101, "600000");
  view.ShowRequest(&adl, true, false, 0, false);
  // Both kinds use the same pane class, so a reused pane would still report 21; the kind of a stub
  // is fixed when it is built.
  DisplayRequest adl2 = Request(30, 0x1101, "600000");
  view.ShowRequest(&adl2, true, false, 0, false);
  EXPECT_EQ(Active()->kind, 30);  // an ADL/BBI pane is made anew for its kind
}

// Covers the three ways a request ends without the pane it asked for: the view does not show it in
// place, a K-line page answers with its own pane, or there is no frame.
TEST_F(ShowRequestTest, ABareViewStoresATrendRequestAsAKLineOne) {
  // The plain base class stores the request under the K-line kind and answers 0, with no pane made
  // and no object listed.
  CQVView bare;
  bare.frame = &frame;
  DisplayRequest request = Request(96, 0x1101, "600000");
  EXPECT_EQ(bare.ShowRequest(&request, true, false, 0, false), 0);
  EXPECT_EQ(bare.displayRequest.kind, DisplayKind::KLine);
  EXPECT_EQ(bare.activePane, nullptr);
  EXPECT_TRUE(bare.objects.empty());

  // On a K-line page the K-line pane is rebuilt for the stock.
  DisplayRequest kline = Request(105, 0x1101, "600000");
  view.ShowRequest(&kline, true, false, 0, false);
  // From here the view refuses to show the trend in place, while its K-line page is still up.
  view.inPlace = 0;
  DisplayRequest trend = Request(96, 0x6101, "AUTD");
  view.ShowRequest(&trend, true, false, 0, false);
  ASSERT_NE(Active(), nullptr);
  EXPECT_EQ(Active()->paneClass, PaneClass::TechAnalysis);
  EXPECT_STREQ(Active()->GetStock()->GetCode(), "AUTD");

  // Without a frame the request is not even stored, so the kind keeps its first value of 0.
  CQVView frameless;
  DisplayRequest none = Request(105, 0x1101, "600000");
  EXPECT_EQ(frameless.ShowRequest(&none, true, false, 0, false), 0);
  EXPECT_EQ(frameless.displayRequest.kind, 0);
}

}  // namespace

namespace {

// A pane that counts how it goes, and may step back on its own.
class OwnedPane : public CQVBase {
 public:
  // The counter belongs to the test and is written in the destructor, so it has to outlive the
  // pane.
  explicit OwnedPane(int* gone) : gone_(gone) {}
  ~OwnedPane() override { ++*gone_; }
  void ReleaseStock() override { ++released; }
  // Answers the steps that were left and uses one up; at 0 it answers 0 and the view has to step
  // back itself.
  int GoBack() override { return stepsBack > 0 ? stepsBack-- : 0; }
  int released = 0, stepsBack = 0;

 private:
  int* gone_;
};

// The pane is built on the first successful call and kept by the view from then on. The builds
// counter separates showing the kept pane from making another.
TEST_F(ShowRequestTest, TheRightManagerIsMadeOnceForTheRequestsStock) {
  PaneRequest made;
  int builds = 0;
  RegisterPaneFactory(PaneClass::RightManager, [&](const PaneRequest& request) -> CCutBase* {
    // Keeps a copy of the request, so its stock and page type can be checked after the factory has
    // returned.
    made = request;
    ++builds;
    return new StubPane(PaneClass::RightManager, request);
  });
  view.displayRequest = Request(105, 0x1101, "600000");
  // The failed call must come first: it shows that a missing frame builds nothing and does not
  // block the later attempt.
  view.frame = nullptr;  // no frame to find the stock
  EXPECT_EQ(view.ShowRightManager(nullptr), 0);
  EXPECT_EQ(builds, 0);
  view.frame = &frame;
  EXPECT_EQ(view.ShowRightManager(nullptr), 1);
  ASSERT_EQ(builds, 1);
  EXPECT_EQ(view.hooks, std::vector<int>{142});
  EXPECT_STREQ(made.stock->GetCode(), "600000");
  // The factory is given page type 4, while the view itself moves on to the right manager's page
  // type.
  EXPECT_EQ(made.pageType, 4);
  EXPECT_EQ(view.pageType, PageType::RightManager);
  StubPane* pane = Active();
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->paneClass, PaneClass::RightManager);
  EXPECT_TRUE(view.HasObject(pane));

  // it exists: only a view of option 0x1000000 shows it again
  view.RemoveAllObjects();
  // The view forgets what it shows but still has the pane. The next call must therefore change
  // nothing, and the one after setting the option must bring back the same pane without a build.
  view.activePane = nullptr;
  view.pageType = 0;
  EXPECT_EQ(view.ShowRightManager(nullptr), 0);
  EXPECT_EQ(view.activePane, nullptr);
  EXPECT_EQ(view.pageType, 0);
  view.options |= 0x1000000;
  EXPECT_EQ(view.ShowRightManager(nullptr), 1);
  EXPECT_EQ(view.activePane, pane);
  EXPECT_TRUE(view.HasObject(pane));
  EXPECT_EQ(view.pageType, PageType::RightManager);
  EXPECT_EQ(builds, 1);
  // The lambda refers to local variables, so it must be unregistered before they go.
  RegisterPaneFactory(PaneClass::RightManager, nullptr);
}

class CommandPane : public CCutBase {
 public:
  CommandPane() : CCutBase(RECT{0, 0, 10, 10}) {}
  // Notes number and flag as a pair, in the order of arrival.
  int OnPaneCommand(CQVView* view, int number, int flag) override {
    commands.emplace_back(number, flag);
    return 1;
  }
  std::vector<std::pair<int, int>> commands;
};

TEST_F(ShowRequestTest, PaneCommandsGoToTheActivePaneWithTheirFlag) {
  EXPECT_EQ(view.PaneCommand(0), 0);  // no pane
  CommandPane pane;
  view.activePane = &pane;
  // Runs one step past both ends. -1 and 6 never reach the pane; 0 to 2 arrive with flag 0 and 3
  // to 5 with flag 1.
  for (int number = -1; number <= 6; ++number) view.PaneCommand(number);
  EXPECT_EQ(pane.commands, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 1}}));
  // The pane is a local and ends before the fixture's view, which must not keep a pointer to it.
  view.activePane = nullptr;
}

// Stores a view and loads it into another one. The request carries AU9999 and the pane AUTD, so a
// mix-up of the two codes would show.
TEST_F(ShowRequestTest, TheViewsArchiveHoldsPageTypeFlagRequestAndActivePane) {
  view.pageType = 4;
  view.viewFlag = 7;
  view.displayRequest = Request(105, 0x6101, "AU9999", 0x30006);
  strcpy(view.displayRequest.name, "黄金");
  view.displayRequest.values[11] = -3;
  CCutBase pane(RECT{0, 0, 10, 10});
  CodeInfo autd = MakeCode(0x6101, "AUTD");
  pane.SetStock(GetStockByCodeInfo(&autd, 0));
  view.activePane = &pane;
  CMemFile file;
  {
    CArchive out(&file, CArchive::store);
    view.Serialize(out);
    view.SerializeActivePane(out);
    // Closing flushes the archive's buffer; the file is complete only after this.
    out.Close();
  }
  file.SeekToBegin();
  PageView copy;
  CCutBase target(RECT{0, 0, 10, 10});
  // The loading view needs a pane of its own, since the stored stock is put into the pane that is
  // active there.
  copy.activePane = &target;
  {
    CArchive in(&file, CArchive::load);
    // Loading must follow the order of storing, the view first and its active pane second, because
    // the two parts lie one after the other in the file.
    copy.Serialize(in);
    copy.SerializeActivePane(in);
    in.Close();
  }
  // Loading must use up exactly the bytes that were stored. A field missing on one side would
  // leave the position short of the end or run past it.
  EXPECT_EQ(file.GetPosition(), file.GetLength());
  EXPECT_EQ(copy.pageType, 4);
  EXPECT_EQ(copy.viewFlag, 7);
  EXPECT_EQ(copy.displayRequest.kind, 105);
  EXPECT_EQ(copy.displayRequest.flags, 0x30006u);
  EXPECT_EQ(copy.displayRequest.code.type, 0x6101);
  EXPECT_STREQ(copy.displayRequest.code.GetCode(), "AU9999");
  EXPECT_STREQ(copy.displayRequest.GetName(), "黄金");
  EXPECT_EQ(copy.displayRequest.values[11], -3);
  ASSERT_NE(target.GetStock(), nullptr);
  EXPECT_STREQ(target.GetStock()->GetCode(), "AUTD");

  // without an active pane one zero byte stands for it
  CMemFile empty;
  view.activePane = nullptr;
  {
    CArchive out(&empty, CArchive::store);
    view.SerializeActivePane(out);
    out.Close();
  }
  EXPECT_EQ(empty.GetLength(), 1u);
}

// The same request is shown twice and only the view mode changes between, so the mode alone
// decides whether the window is hidden.
TEST_F(ShowRequestTest, AnOrdinaryViewHidesTheHistoryWindowWhenItShowsARequest) {
  CWnd history;
  ASSERT_TRUE(history.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, 0));
  view.history = &history;
  view.viewMode = 2;  // a history view keeps it
  DisplayRequest request = Request(105, 0x1101, "600000");
  view.ShowRequest(&request, true, false, 0, false);
  EXPECT_TRUE(::IsWindowVisible(history.GetSafeHwnd()));
  view.viewMode = 1;
  view.ShowRequest(&request, true, false, 0, false);
  EXPECT_FALSE(::IsWindowVisible(history.GetSafeHwnd()));
  // The window object is a local, so the view lets go of it before it is destroyed.
  view.history = nullptr;
  history.DestroyWindow();
}

}  // namespace

// The created list is the view's way back. The test walks it from the second entry to the first,
// closes that one, and then checks which entries own their panes.
TEST_F(ShowRequestTest, GoingBackShowsTheEarlierRequestAndFreesTheEntryLeft) {
  int gone = 0;
  EXPECT_EQ(view.GoBack(), 0) << "no active pane";
  EXPECT_EQ(view.CloseActivePane(), 0);
  OwnedPane* first = new OwnedPane(&gone);
  OwnedPane* second = new OwnedPane(&gone);
  DisplayRequest early = Request(0, 0x6101, "AU9999"), late = Request(0, 0x6101, "AUTD");
  CodeInfo code = MakeCode(0x6101, "AUTD");
  StockUserInfo* autd = GetStockByCodeInfo(&code, 0);
  ASSERT_NE(autd, nullptr);
  // The entry holds a stock as well as a request, and going back takes the code from the stock.
  // The stored STALE must therefore not turn up in the view's request.
  early.code = MakeCode(0x6101, "STALE");  // refreshed from the entry's stock
  // The last argument makes the entry the owner of its pane, so the pane is deleted together with
  // the entry.
  view.AddCreatedObject(first, early, autd, true);
  view.AddCreatedObject(second, late, nullptr, true);
  view.AddObject(second);
  view.activePane = second;
  EXPECT_EQ(view.GetActiveRequest()->code.GetCodeText(), CString("AUTD"));
  EXPECT_EQ(view.FindCreatedObject(nullptr, nullptr, &late)->object, second);

  // The pane steps back on its own first.
  second->stepsBack = 1;
  EXPECT_EQ(view.GoBack(), 1);
  EXPECT_EQ(view.createdList.size(), 2u);
  // Then the view shows the entry before and frees the one it left.
  EXPECT_EQ(view.GoBack(), 1);
  EXPECT_EQ(gone, 1);
  ASSERT_EQ(view.createdList.size(), 1u);
  EXPECT_EQ(view.createdList[0]->object, first);
  EXPECT_EQ(view.displayRequest.code.GetCodeText(), CString("AUTD"));
  EXPECT_FALSE(view.HasObject(second));

  // The first entry has nothing before it.
  view.activePane = first;
  EXPECT_EQ(view.GoBack(), 0);
  EXPECT_EQ(view.CloseActivePane(), 1);
  EXPECT_EQ(gone, 2);
  EXPECT_TRUE(view.createdList.empty());
  EXPECT_EQ(view.activePane, nullptr);

  // Entries that do not own their pane leave it alone; ReleaseAll frees the
  // entries of the view.
  CQVBase kept;
  view.AddCreatedObject(&kept, late, nullptr, false);
  OwnedPane* owned = new OwnedPane(&gone);
  view.AddCreatedObject(owned, late, nullptr, true);
  view.ReleaseAll();
  EXPECT_EQ(gone, 3);
  EXPECT_TRUE(view.createdList.empty());
}

// One view lends its cached panes and its created list to another. The borrower can find
// everything in them, but ownership stays with the lender.
TEST_F(ShowRequestTest, SharedPanesAndTheirCreatedListAreBorrowedNotFreed) {
  DisplayRequest request = Request(105, 0x6101, "AU9999");
  view.ShowRequest(&request, true, false, 0, false);
  StubPane* pane = Active();
  ASSERT_NE(pane, nullptr);
  const PaneClass paneClass = pane->paneClass;
  ASSERT_EQ(view.GetCachedPane(paneClass), pane);
  int gone = 0;
  OwnedPane* entryPane = new OwnedPane(&gone);
  view.AddCreatedObject(entryPane, request, nullptr, true);
  {
    // The inner block destroys the borrowing view before the checks, so anything it wrongly freed
    // would already be counted.
    PageView other;
    other.frame = &frame;
    EXPECT_EQ(other.ShareCachedPanes(&view), 1);
    EXPECT_EQ(other.GetCachedPane(paneClass), pane);
    EXPECT_EQ(other.FindCreatedObject(nullptr, entryPane, nullptr)->object, entryPane) << "the borrowed list";
    EXPECT_EQ(other.ShareCachedPanes(nullptr), 0);
  }
  EXPECT_EQ(gone, 0) << "the borrowing view freed nothing of the other's";
  EXPECT_EQ(view.GetCachedPane(paneClass), pane);
  // The owning view frees its entry's pane (here, while `gone` still lives).
  view.ReleaseAll();
  EXPECT_EQ(gone, 1);
}

// Three objects sit in the same list: one with no owner, one owned by a created entry and one with
// a parent pane. Releasing the panes empties the list but deletes just the first. The entry's pane
// goes later with ReleaseAll, and the child, a local, is still alive at the last check.
TEST_F(ShowRequestTest, ReleasingPanesDeletesOnlyWhatNobodyOwns) {
  int gone = 0;
  OwnedPane* loose = new OwnedPane(&gone);
  OwnedPane* entryPane = new OwnedPane(&gone);
  StubPane parent(PaneClass::StarField, PaneRequest{});
  OwnedPane child(&gone);
  child.SetParentCut(&parent);
  view.AddObject(loose);
  view.AddObject(entryPane);
  view.AddObject(&child);
  // The entry is what protects this pane from ReleasePanes; without it the pane would count as
  // loose.
  view.AddCreatedObject(entryPane, Request(0, 0x6101, "AU9999"), nullptr, true);
  view.ReleasePanes(false);
  EXPECT_EQ(gone, 1) << "only the loose object";
  EXPECT_TRUE(view.objects.empty());
  view.ReleaseAll();
  EXPECT_EQ(gone, 2);
}

// An empty rectangle means the view's chart rectangle, here 20 by 10: the point at 5,5 is painted,
// while 25,5 keeps the surface's first colour. A rectangle that is not empty is painted itself,
// even outside the chart.
TEST_F(ShowRequestTest, TheBackgroundIsTheChartBackgroundColour) {
  GetPublicData()->InitProperties();
  MemorySurface surface(40, 30, RGB(1, 2, 3));
  view.chartRect = RECT{0, 0, 20, 10};
  view.EraseBackground(&surface.dc(), RECT{});
  EXPECT_EQ(surface.Pixel(5, 5), GetPublicData()->GetColorItem(4)->colour);
  EXPECT_EQ(surface.Pixel(25, 5), RGB(1, 2, 3));
  view.EraseBackground(&surface.dc(), RECT{30, 20, 40, 30});
  EXPECT_EQ(surface.Pixel(35, 25), GetPublicData()->GetColorItem(4)->colour);
}

namespace {

class RedrawCount : public CQVView {
 public:
  // A null object asks for the whole view to be redrawn; requests for a single object are not
  // counted.
  void RedrawObject(CQVBase* object) override { wholeView += object == nullptr; }
  int wholeView = 0;
};

// Walks through the setters on one view, so the redraw count builds up from step to step: adding
// the option without a redraw leaves 0, removing it with one gives 1, and the first change of
// rectangle gives 2.
TEST(ViewMembers, OptionsModesFlagsAndTheViewRectangle) {
  RedrawCount view;
  EXPECT_EQ(view.options, 0x30u);
  view.AddOption(0x2, false);
  EXPECT_EQ(view.IsPartView(), 1);
  view.RemoveOption(0x2, true);
  EXPECT_EQ(view.options, 0x30u);
  EXPECT_EQ(view.wholeView, 1);
  view.SetViewRect(RECT{0, 0, 10, 10});
  view.SetViewRect(RECT{0, 0, 10, 10});  // unchanged: no redraw
  EXPECT_EQ(view.wholeView, 2);
  view.SetPageType(PageType::KLine);
  EXPECT_EQ(view.IsPageType(PageType::KLine), 1);
  view.SetViewMode(2);
  EXPECT_EQ(view.IsViewMode(2), 1);
  view.SetViewFlag(2);
  EXPECT_EQ(view.IsViewFlag2(), 1);
  EXPECT_EQ(view.IsViewFlag0(), 0);
  // Everything set above must fall back to its first value, so a released view can be used again
  // like a new one.
  view.ReleaseAll();  // back to the first values
  EXPECT_EQ(view.pageType, 0);
  EXPECT_EQ(view.viewMode, 1);
  EXPECT_EQ(view.IsViewFlag0(), 1);
  EXPECT_EQ(view.options, 0x30u);
  std::vector<StockUserInfo*> stocks;
  EXPECT_EQ(view.AppendCurrentStock(&stocks), 0);  // no active stock
  EXPECT_EQ(view.AppendCurrentStock(nullptr), 0);
  // The entry is put in directly and not through SetPagingList, so the list has no current
  // position and the getter treats it as empty.
  view.pagingList.push_back(nullptr);
  EXPECT_TRUE(view.GetPagingList()->empty()) << "no entry positioned";
  view.SetMajorIndex(16);  // without a frame: nothing
  EXPECT_EQ(view.displayRequest.kind, 0);
}

}  // namespace

// Checks what the view passes on to its active pane or to all its objects, and then which panes
// count as belonging to the page that is showing.
TEST_F(ShowRequestTest, TheActivePanesStockStylesAndHooksAndThePanesOfThePage) {
  DisplayRequest kline = Request(105, 0x1101, "600000");
  view.ShowRequest(&kline, true, false, 0, false);
  StubPane* pane = Active();
  ASSERT_NE(pane, nullptr);
  // Both K-line page types share one pane; a trend page type has no K-line pane to give.
  EXPECT_EQ(view.GetKLinePane(PageType::KLine), pane);
  EXPECT_EQ(view.GetKLinePane(PageType::IndexKLine), pane);
  EXPECT_EQ(view.GetKLinePane(PageType::StockTrend), nullptr);
  EXPECT_EQ(view.IsPaneOfPage(pane), 1);
  // Null candidates are skipped, so callers may pass panes that have not been made yet.
  EXPECT_EQ(view.IsActivePaneOneOf(nullptr, pane, nullptr), 1);
  EXPECT_EQ(view.IsActivePaneOneOf(nullptr, nullptr, nullptr), 0);

  // A second object beside the active pane tells the two scopes apart: with true the style reaches
  // the active pane alone, with false it reaches every object of the view.
  CQVDrawObj other(RECT{0, 0, 5, 5});
  view.AddObject(&other);
  view.AddObjectStyle(0x8000, true);
  EXPECT_TRUE(pane->IsStyle(0x8000));
  EXPECT_FALSE(other.IsStyle(0x8000));
  view.AddObjectStyle(0x10000, false);
  EXPECT_TRUE(other.IsStyle(0x10000));
  view.RemoveObjectStyle(0x10000, false);
  EXPECT_FALSE(pane->IsStyle(0x10000));
  EXPECT_FALSE(other.IsStyle(0x10000));
  EXPECT_EQ(view.ActivePaneHasStyle(0x8000), true);
  view.RemoveObjectStyle(0x8000, true);
  EXPECT_EQ(view.ActivePaneHasStyle(0x8000), false);

  view.ForwardToActivePane(3, 4);
  EXPECT_EQ(pane->forwarded, 34);
  EXPECT_EQ(view.NotifyObjects(5), 1);
  EXPECT_EQ(pane->notified, 5);

  StockUserInfo gold;
  gold.codeInfo = MakeCode(0x6101, "AUTD");
  // A null stock must be accepted without harm before the real one is set.
  view.SetCurrentStock(nullptr);
  view.SetCurrentStock(&gold);
  EXPECT_STREQ(pane->GetStock()->GetCode(), "AUTD");
  // Compares the whole code record, so the type has to arrive in the request as well as the text.
  EXPECT_EQ(memcmp(&view.displayRequest.code, &gold.codeInfo, sizeof gold.codeInfo), 0);
  // The object is a local, and the view must not keep its address in the list.
  view.RemoveObject(&other);

  DisplayRequest trend = Request(96, 0x1101, "600000");
  view.ShowRequest(&trend, true, false, 0, false);
  EXPECT_EQ(view.IsPaneOfPage(pane), 0) << "the K-line pane is not the trend page's";
  EXPECT_EQ(view.IsPaneOfPage(Active()), 1);
  // On the report page no pane at all counts as the page's own.
  view.pageType = PageType::Report;
  EXPECT_EQ(view.IsPaneOfPage(nullptr), 1);
}

// These two classes are handed the request when they are made and again when they are reused, so
// two showings give two calls on the same pane. An ordinary cached pane gets just a new stock.
TEST_F(ShowRequestTest, TheStarFieldAndTheGannPaneTakeTheRequestAtEveryShowing) {
  DisplayRequest stars = Request(114, 0x1101, "600000");
  view.ShowRequest(&stars, true, false, 0, false);
  StubPane* field = Active();
  ASSERT_NE(field, nullptr);
  view.ShowRequest(&stars, true, false, 0, false);
  EXPECT_EQ(Active(), field);
  EXPECT_EQ(field->requests, 2);
  EXPECT_EQ(field->requestFlags, 0x8100u) << "flags of 0 become 0x8100";
  // The star field is given no stock change in either showing, unlike the Gann pane below.
  EXPECT_EQ(field->stockChanges, 0);

  DisplayRequest gann = Request(116, 0x1101, "600000", 6);
  view.ShowRequest(&gann, true, false, 0, false);
  StubPane* pane = Active();
  ASSERT_NE(pane, nullptr);
  view.ShowRequest(&gann, true, false, 0, false);
  EXPECT_EQ(Active(), pane);
  EXPECT_EQ(pane->requests, 2);
  EXPECT_EQ(pane->requestFlags, 6u);
  EXPECT_EQ(pane->setUps, 2);
  // Here the stock change comes at the first showing too, although the pane was built with that
  // stock, and flags of 6 pass through unaltered.
  EXPECT_EQ(pane->stockChanges, 2);

  // A Gann pane that cannot be made is logged.
  PageView other;
  other.frame = &frame;
  RegisterPaneFactory(PaneClass::GannAnalysis, [](const PaneRequest&) -> CCutBase* { return nullptr; });
  other.ShowRequest(&gann, true, false, 0, false);
  EXPECT_EQ(other.activePane, nullptr);
  // The log lies below this test's own program folder, so what is found in it was written during
  // this test.
  std::string log = ReadFileBytes(platform::NativePath(GetSystemPath(FolderKind::Setting) + "runlog.dat"));
  EXPECT_NE(log.find("QVViewObj 行：1013"), std::string::npos);
  EXPECT_NE(log.find("无可分配内存"), std::string::npos);
}

namespace {

// Kinds 24 and 33 share page type and pane class but not the pane. Returning to a kind must bring
// back its own pane, and the one stock change counted on the first shows that it was reused.
TEST_F(ShowRequestTest, TheTwoMultiIndexPairsKeepTheirOwnPanesAndBorrowNone) {
  DisplayRequest first = Request(24, 0x1100, "000300"), second = Request(33, 0x1100, "000300");
  view.ShowRequest(&first, true, false, 0, false);
  StubPane* a = Active();
  view.ShowRequest(&second, true, false, 0, false);
  StubPane* b = Active();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b) << "kind 33 has a pane of its own";
  EXPECT_EQ(view.pageType, PageType::MultiIndex);
  EXPECT_EQ(b->paneClass, PaneClass::MultiIndex) << "made by the multi-index factory";
  view.ShowRequest(&first, true, false, 0, false);
  EXPECT_EQ(Active(), a);
  EXPECT_EQ(a->stockChanges, 1);
  view.ShowRequest(&second, true, false, 0, false);
  EXPECT_EQ(Active(), b);

  PageView other;
  other.frame = &frame;
  // The other view now holds the shared panes, yet showing kind 24 must still build one for
  // itself.
  other.ShareCachedPanes(&view);
  other.ShowRequest(&first, true, false, 0, false);
  ASSERT_NE(other.activePane, nullptr);
  EXPECT_NE(other.activePane, a) << "a multi-index page uses only its own pane";
}

// A basic-information pane that counts its kind's panes going.
struct BasicInfoCount {
  // Kept apart from the panes, so that it can be read after they have gone.
  int made = 0, gone = 0;
};
// Counts its making and its end separately; equal counts at the end mean that no pane was leaked
// or deleted twice.
class BasicInfoPane : public StubPane {
 public:
  BasicInfoPane(const PaneRequest& request, BasicInfoCount* count)
      : StubPane(PaneClass::BasicInfo, request), count_(count) {
    ++count_->made;
  }
  ~BasicInfoPane() override { ++count_->gone; }

 private:
  BasicInfoCount* count_;
};

// Follows one view through first showing, repeated showing, return by way of the created list and
// change of view mode. The counts tell at each stage whether a pane was built, reused or freed.
TEST_F(ShowRequestTest, BasicInfoComesBackFromTheCreatedListInViewModeOneAndIsMadeAnewInOthers) {
  BasicInfoCount count;
  RegisterPaneFactory(PaneClass::BasicInfo,
                      [&count](const PaneRequest& request) -> CCutBase* { return new BasicInfoPane(request, &count); });
  {
    PageView page;
    page.frame = &frame;
    DisplayRequest request = Request(132, 0x1101, "600000");
    page.ShowRequest(&request, true, false, 0, false);
    CQVBase* first = page.activePane;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(page.GetBasicInfoPane(), first);
    EXPECT_EQ(page.pageType, PageType::Report);

    // No entry of the request: a further pane; the first stays the view's.
    page.ShowRequest(&request, true, false, 0, false);
    CQVBase* second = page.activePane;
    EXPECT_NE(second, first);
    EXPECT_EQ(page.GetBasicInfoPane(), first);
    EXPECT_EQ(count.made, 2);

    // The entry of the request brings its pane back, with the stock.
    page.AddCreatedObject(second, page.displayRequest, nullptr, false);
    page.ShowRequest(&request, true, false, 0, false);
    EXPECT_EQ(page.activePane, second);
    EXPECT_EQ(count.made, 2);
    EXPECT_EQ(static_cast<StubPane*>(second)->stockChanges, 1) << "the request's instrument";
    std::vector<std::unique_ptr<StockUserInfo>> keep;
    // Showing another stock directly goes to the same pane, so the stock changes rise from 1 to 2
    // and nothing is built.
    EXPECT_EQ(page.ShowBasicInfo(Stock(keep, 0x6101, "AUTD")), 1);
    EXPECT_EQ(static_cast<StubPane*>(second)->stockChanges, 2);
    EXPECT_TRUE(page.HasObject(second));

    // The panes leave the view's lists of shown objects but are not deleted, unlike the loose
    // objects of an ordinary release.
    page.ReleasePanes(false);
    EXPECT_EQ(count.gone, 0) << "the view keeps its basic-information panes";

    // Another view mode: the view's pane is freed and a new one takes its place.
    page.SetViewMode(2);
    page.ShowRequest(&request, true, false, 0, false);
    EXPECT_EQ(count.gone, 1);
    EXPECT_EQ(count.made, 3);
    EXPECT_EQ(page.GetBasicInfoPane(), page.activePane);
    EXPECT_EQ(page.objects, std::vector<CQVBase*>{page.activePane});
  }
  EXPECT_EQ(count.gone, count.made) << "the view frees them all";
  // The factory refers to the local counter, so it must not stay registered beyond this test.
  RegisterPaneFactory(PaneClass::BasicInfo, nullptr);
}

// Adds a page with a stock of its own, which the test switches on and off apart from the page
// type.
class StockPageView : public PageView {
 public:
  int HasPage() override { return hasPage; }
  StockUserInfo* GetPageStock() override { return pageStock; }
  int hasPage = 0;
  StockUserInfo* pageStock = nullptr;
};

// Builds the sources up from the weakest to the strongest: the request's code, the stock set on
// the view, the active pane's stock and last the page's. Each step leaves the weaker ones in
// place, so the answer shows which one comes first.
TEST_F(ShowRequestTest, TheCurrentStockIsThePanesThePagesTheViewsOrTheRequestsAndOnlyOfAValidCode) {
  StockPageView page;
  EXPECT_EQ(page.GetCurrentStock(), nullptr) << "a request without a code has no stock";
  // The fixture's market lists AU9999 and AUTD but not this code.
  page.displayRequest.code = MakeCode(0x6101, "AGTD");
  EXPECT_EQ(page.GetCurrentStock(), nullptr) << "an unlisted code gets no stand-in";
  page.displayRequest.code = MakeCode(0x6101, "AUTD");
  StockUserInfo* requested = page.GetCurrentStock();
  ASSERT_NE(requested, nullptr);
  EXPECT_STREQ(requested->GetCode(), "AUTD");

  std::vector<std::unique_ptr<StockUserInfo>> keep;
  // This stock is in no market table and is still answered as it stands; only the code in the
  // request has to be looked up.
  StockUserInfo* set = Stock(keep, 0x1101, "600001");
  page.currentStock = set;
  EXPECT_EQ(page.GetCurrentStock(), set);

  StubPane pane(PaneClass::TechAnalysis, PaneRequest{});
  StockUserInfo* shown = Stock(keep, 0x1101, "600002");
  pane.SetStock(shown);
  page.activePane = &pane;
  EXPECT_STREQ(page.GetCurrentStock()->GetCode(), "600002") << "the active pane's first";

  StockUserInfo* listed = Stock(keep, 0x1101, "600003");
  // The page has a stock now, but the page type is not yet one that uses it, so the pane's stock
  // still comes first.
  page.pageStock = listed;
  page.hasPage = 1;
  EXPECT_STREQ(page.GetCurrentStock()->GetCode(), "600002") << "not a report page";
  for (int type : {PageType::Report, PageType::Special}) {
    page.pageType = type;
    EXPECT_EQ(page.GetCurrentStock(), listed) << type;
  }
  // The page type is still Special from the loop. Without a page the answer falls back to the
  // active pane.
  page.hasPage = 0;
  EXPECT_STREQ(page.GetCurrentStock()->GetCode(), "600002");

  // The stock is set, but its type belongs to no valid market, so the check of the code has the
  // last word over the order of sources.
  StockUserInfo* odd = Stock(keep, 0x3101, "600004");
  page.activePane = nullptr;
  page.currentStock = odd;
  EXPECT_EQ(page.GetCurrentStock(), nullptr) << "market 0x3000 is no valid code";
  pane.ReleaseStock();
}

// Device coordinates are logical ones less the scroll origin. The corners are given in the wrong
// order: less 10 and 20 they become 40,40 and 20,20, and are then swapped so that left and top are
// the smaller values.
TEST(ViewConversions, BothWaysByTheScrollOriginWithDeviceRectanglesNormalised) {
  CQVView view;
  view.scrollOrigin = POINT{10, 20};
  RECT device = view.LPtoDPRect(RECT{50, 60, 30, 40});
  EXPECT_EQ(device.left, 20);
  EXPECT_EQ(device.top, 20);
  EXPECT_EQ(device.right, 40);
  EXPECT_EQ(device.bottom, 40);
  // The other way adds the origin: 1 + 10 is 11 and 2 + 20 is 22.
  POINT logical = view.DPtoLPPoint(POINT{1, 2});
  EXPECT_EQ(logical.x, 11);
  EXPECT_EQ(logical.y, 22);
  POINT back = view.LPtoDPPoint(logical);
  EXPECT_EQ(back.x, 1);
  EXPECT_EQ(back.y, 2);
  // The right edge goes from 5 to -5 and back to 5, so negative device values survive the round
  // trip.
  RECT round = view.DPtoLPRect(view.LPtoDPRect(RECT{0, 0, 5, 5}));
  EXPECT_EQ(round.right, 5);
}

}  // namespace
