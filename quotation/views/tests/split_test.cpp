// Split pages: the halves' sizes, the frame's page array and its numbers,
// grids by setting text, the splitter's proportional layout and pane
// navigation, closing a half, tab containers, and a nested page saved and
// loaded again.
#include <gtest/gtest.h>

#include <stdio.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "quotation/controls/dialogs/SplitWnd.h"
#include "quotation/controls/menus/SuperTitle.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/views/PageFile.h"
#include "quotation/views/PageFrame.h"
#include "quotation/views/PageRecords.h"
#include "quotation/views/TabManagerView.h"
#include "quotation/views/ViewDetail.h"
#include "quotation/views/ViewQuote.h"

using namespace cutpage;

// A hosted page class a page file may name: the chart page under its own
// name, counting the requests it applies.
namespace split_tests {
// Inside this namespace the plain name CViewQuote means this class and hides the program's, so the
// base and the program's run-time class have to be written with a leading ::.
class CViewQuote : public ::CViewQuote {
 public:
  // its own run-time class under the chart page's name (not in the class
  // list, so that the program's class is the one found by name)
  static CRuntimeClass classCViewQuote;
  // Code that asks a live page for its class gets the hand-made record below, whose name is the
  // program's. A page file written from this page therefore names CViewQuote, and whichever class
  // is registered under that name at load time is built.
  CRuntimeClass* GetRuntimeClass() const override { return &classCViewQuote; }
  static CObject* PASCAL CreateObject() { return new CViewQuote; }
  int applied = 0;
  // The base is not called, so applying a request does nothing but count. A test can then require
  // exactly one application per load without any chart being set up.
  void ApplyRequest() override { ++applied; }
};
// Filled in by hand in the order of the MFC structure: name, object size, schema, creation
// function, base class, next class. 0xFFFF is the schema MFC gives classes without serialization
// of their own. The base link lets a kind-of test walk up to the program's chart page, and the
// next link stays null because the record joins no class list.
CRuntimeClass CViewQuote::classCViewQuote = {"CViewQuote",
                                             static_cast<int>(sizeof(CViewQuote)),
                                             0xFFFF,
                                             CViewQuote::CreateObject,
                                             &::CViewQuote::classCViewQuote,
                                             nullptr};

// Page files name the counting page while it lives, the program's chart
// page after.
class CountingQuotePages {
 public:
  // Registering replaces what the name CViewQuote leads to. A test has to hold this object across
  // both its save and its load; declared first in the test, it is destroyed last, after the frames
  // and pages that use the class.
  CountingQuotePages() { RegisterViewClass(&CViewQuote::classCViewQuote); }
  ~CountingQuotePages() { RegisterViewClass(&::CViewQuote::classCViewQuote); }
};
}  // namespace split_tests
using CountedQuoteView = split_tests::CViewQuote;

namespace {

// A page frame: a window with the frame state registered.
class Frame : public CWnd {
 public:
  // The window is created without WS_VISIBLE, so it stays hidden and no descendant counts as
  // visible to the system. Tests on showing must read a window's own style bit instead.
  // Registration follows creation, so the registered frame has a window from the start.
  explicit Frame(int width = 1000, int height = 600) {
    CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, width, height, nullptr, 0);
    RegisterPageFrame(this, &state);
  }
  // The reverse of the constructor: the registration goes first, while both the window and the
  // state it points to still exist. Pages that a test declares after its frame are destroyed
  // before this runs.
  ~Frame() override {
    UnregisterPageFrame(this);
    DestroyWindow();
  }
  CPageFrameState state;
};

// Keeps the order of the array, so one comparison checks both which place a page has and which
// number it was given.
std::vector<int> Ids(const std::vector<CViewCutPage*>& pages) {
  std::vector<int> ids;
  for (CViewCutPage* page : pages) ids.push_back(page->GetPageId());
  return ids;
}

// A file that cannot be opened gives an empty string, not an error. A test comparing two files
// must therefore first check that one of them is not empty, or two missing files would compare
// equal.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Takes the type unsigned so that hexadecimal types pass unchanged, and stores it in the signed
// field. Tests that compare the type cast it back to uint16_t. The record is zeroed first, so
// fields other than type and code are zero.
CodeInfo MakeCode(uint16_t type, const char* text) {
  CodeInfo code{};
  code.type = static_cast<short>(type);
  SetFixedText(code.code, sizeof code.code, text);
  return code;
}

// The process number keeps test processes running side by side off each other's files. Within one
// process the name alone tells files apart: process 1234 and "_cut.qte" give
// /tmp/qviews_1234_cut.qte. The file is not created here, and each test removes its own.
std::string TempPath(const char* name) { return std::string("/tmp/qviews_") + std::to_string(getpid()) + name; }

}  // namespace

namespace {
// Notes each key before the page's own handling, so a key counts as arrived whatever the base
// class then does with it.
class KeyPage : public CViewCutPage {
 public:
  std::vector<UINT> keys;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_KEYDOWN) keys.push_back(static_cast<UINT>(wParam));
    return CViewCutPage::WindowProc(message, wParam, lParam);
  }
};
}  // namespace

// The active page frame's current page takes a forwarded key once it is not
// yet the frame's active view (then it is made so and focused); the quote
// views among the frame's own children are told to refresh, nothing else.
TEST(PageFrames, TheActivePageFrameTakesForwardedKeysAndRefreshesItsQuoteViews) {
  // This needs no active page frame left over from another test. The active frame is program-wide
  // state, so a test that sets one must set it back to null before it ends.
  EXPECT_EQ(0, ForwardKeyToActivePage(WM_KEYDOWN, VK_F5)) << "no page frame";
  Frame frame;
  SetActivePageFrame(&frame);
  EXPECT_EQ(0, ForwardKeyToActivePage(WM_KEYDOWN, VK_F5)) << "no current page";
  KeyPage page;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 400, 300), 1));
  frame.state.currentPage = &page;
  // One forwarded key has three effects checked here: the page receives it, becomes the frame's
  // active view and takes the focus. The second of these makes the next call answer 0, and the key
  // count staying at 1 shows that VK_F6 was not delivered at all.
  EXPECT_EQ(1, ForwardKeyToActivePage(WM_KEYDOWN, VK_F5));
  EXPECT_EQ(std::vector<UINT>{VK_F5}, page.keys);
  EXPECT_EQ(&page, frame.state.activeView);
  EXPECT_EQ(page.GetSafeHwnd(), ::GetFocus());
  EXPECT_EQ(0, ForwardKeyToActivePage(WM_KEYDOWN, VK_F6)) << "the active view already";
  EXPECT_EQ(1u, page.keys.size());

  // One chart page is a direct child of the frame, the other a child of the page. They differ only
  // in depth, so the peeks below show that the refresh does not go down the window tree.
  CountedQuoteView quote, nested;
  ASSERT_TRUE(quote.CreateView(&frame, CRect(0, 0, 100, 100), 2));
  ASSERT_TRUE(nested.CreateView(&page, CRect(0, 0, 100, 100), 3));
  // The refresh is posted, so it waits in the queue until it is peeked. Each peek filters on this
  // one message and removes it, which lets the second peek at the same window prove that it was
  // posted once.
  PostQuoteViewsRefresh();
  MSG msg;
  EXPECT_TRUE(::PeekMessage(&msg, quote.GetSafeHwnd(), QuoteViewsRefreshMessage, QuoteViewsRefreshMessage, PM_REMOVE));
  EXPECT_FALSE(::PeekMessage(&msg, quote.GetSafeHwnd(), QuoteViewsRefreshMessage, QuoteViewsRefreshMessage, PM_REMOVE))
      << "once";
  EXPECT_FALSE(::PeekMessage(&msg, nested.GetSafeHwnd(), QuoteViewsRefreshMessage, QuoteViewsRefreshMessage, PM_REMOVE))
      << "not a child of the frame";
  EXPECT_FALSE(::PeekMessage(&msg, page.GetSafeHwnd(), QuoteViewsRefreshMessage, QuoteViewsRefreshMessage, PM_REMOVE))
      << "no quote view";
  // The page is a local declared after the frame and is destroyed before it. Without clearing
  // these pointers the frame's state would still refer to a dead page while the frame is taken
  // down.
  frame.state.currentPage = nullptr;
  frame.state.activeView = nullptr;
  SetActivePageFrame(nullptr);
}

// The panel's width is fixed and the chart gets the rest: 1000 - 180 = 820. At a width of 150 the
// rest would be -30, so the chart's ideal is held at 0 while the panel keeps its 180, more than
// the page has.
TEST(SplitPage, AColumnSplitGivesTheRightPanel180Pixels) {
  struct Case {
    int width;
    int chart, panel;
  } cases[] = {{1000, 820, 180}, {150, 0, 180}};
  for (const Case& c : cases) {
    Frame frame(c.width, 400);
    CViewCutPage page;
    ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, c.width, 400), 1));
    ASSERT_EQ(1, page.SplitPage(TwoColumns));
    ASSERT_TRUE(page.IsSplit());
    EXPECT_EQ(TwoColumns, page.pageState);
    EXPECT_EQ(c.chart, page.m_pSplitter->GetColumnIdeal(0)) << c.width;
    EXPECT_EQ(c.panel, page.m_pSplitter->GetColumnIdeal(1)) << c.width;
    ASSERT_TRUE(page.m_pFirstPage && page.m_pSecondPage);
    EXPECT_EQ(frame.state.currentPage, page.m_pFirstPage);

    // A page split already, or a state that is no split, is refused and
    // left as it was.
    CQVSplitterWnd* before = page.m_pSplitter.get();
    CViewCutPage* first = page.m_pFirstPage;
    // Both states are tried on a page split into columns: asking for the same split again is
    // refused just as a different one is. The pointers compared after it show that the splitter
    // and the first half were not rebuilt.
    for (int state : {TwoRows, TwoColumns}) EXPECT_EQ(0, page.SplitPage(state));
    EXPECT_EQ(before, page.m_pSplitter.get());
    EXPECT_EQ(first, page.m_pFirstPage);
  }
  Frame frame;
  CViewCutPage page;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 500, 400), 1));
  // A fresh, unsplit page is used here, so the refusal comes from the state given and not from the
  // page being split already.
  for (int state : {0, 3, -1}) EXPECT_EQ(0, page.SplitPage(state));
  EXPECT_FALSE(page.IsSplit());
  EXPECT_EQ(NotSplit, page.pageState);
}

// The halves live in the hideable two-pane splitter: hiding the second half
// gives the first the whole page, and showing it again brings both back in
// the proportion the split gave them (a 180-pixel panel of 1000).
TEST(SplitPage, TheHalvesLiveInTheHideableSplitterAndComeBackInTheirProportion) {
  Frame frame(1000, 400);
  CViewCutPage page;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 1000, 400), 1));
  ASSERT_EQ(1, page.SplitPage(TwoColumns));
  auto* bars = dynamic_cast<ST_SplitterWnd*>(page.m_pSplitter.get());
  ASSERT_NE(nullptr, bars);
  EXPECT_TRUE(bars->m_byColumns);
  // Measures the real window rather than the splitter's ideal sizes, which do not take off the
  // bar.
  auto width = [](CWnd* half) {
    CRect r;
    half->GetWindowRect(&r);
    return int(r.Width());
  };
  // Reads the half's own style bit. IsWindowVisible would be false for both halves throughout,
  // because the frame around them is hidden.
  auto shown = [](CWnd* half) { return (half->GetStyle() & WS_VISIBLE) != 0; };
  // The bar's width is taken from the splitter, not assumed. Were it 4 pixels, the halves would
  // share 996: 0.82 * 996 + 0.5 is 817.22, so the first gets 817 and the second the remaining 179.
  const int bar = splitter::GetSplitBarWidth();
  // 820 and 180 of 1000: the halves share the room less the bar so
  EXPECT_EQ(int(0.82 * (1000 - bar) + 0.5), width(page.m_pFirstPage));
  EXPECT_EQ(1000 - bar - width(page.m_pFirstPage), width(page.m_pSecondPage));
  // With the second half hidden the bar goes too, so the first half is 1000 wide and not 1000 less
  // the bar. ShowColumn takes no argument: the splitter itself remembers the column in
  // m_hiddenCol.
  bars->HideColumn(1);
  EXPECT_EQ(1, bars->m_hiddenCol);
  EXPECT_FALSE(shown(page.m_pSecondPage));
  EXPECT_EQ(1000, width(page.m_pFirstPage));
  bars->ShowColumn();
  EXPECT_TRUE(shown(page.m_pSecondPage));
  EXPECT_EQ(page.m_pSecondPage, bars->GetPane(0, 1));
  // The same widths as before hiding. The proportion has to be kept apart from the current sizes,
  // since those were 1000 and nothing in between.
  EXPECT_EQ(int(0.82 * (1000 - bar) + 0.5), width(page.m_pFirstPage));
  EXPECT_EQ(1000 - bar - width(page.m_pFirstPage), width(page.m_pSecondPage));

  // a half split again is the outer splitter's nested one until it goes
  CViewCutPage* second = page.m_pSecondPage;
  // The child slots go by column, so splitting the second half fills slot 1 and leaves slot 0
  // null. The outer splitter holds a plain pointer to a splitter that belongs to the half, which
  // is why the slot must be emptied when that split is removed.
  ASSERT_EQ(1, second->SplitPage(TwoRows));
  EXPECT_EQ(second->m_pSplitter.get(), bars->m_pChildSplitter[1]);
  EXPECT_EQ(nullptr, bars->m_pChildSplitter[0]);
  second->OnRemoveSplit();
  EXPECT_EQ(nullptr, bars->m_pChildSplitter[1]);

  // a row split's first row takes the height until the bar is moved
  CViewCutPage rows;
  ASSERT_TRUE(rows.CreateView(&frame, CRect(0, 0, 1000, 400), 2));
  ASSERT_EQ(1, rows.SplitPage(TwoRows));
  auto* rowBars = dynamic_cast<ST_SplitterWnd*>(rows.m_pSplitter.get());
  ASSERT_NE(nullptr, rowBars);
  EXPECT_FALSE(rowBars->m_byColumns);
}

// The split root is not in the array, and the numbers start at 2. A split half stays in the array,
// directly before its own two halves.
TEST(SplitPage, TheFramesPagesAreNumberedDepthFirst) {
  Frame frame;
  CQVSplitViewBase root;
  ASSERT_TRUE(root.CreateView(&frame, CRect(0, 0, 600, 400), 1));
  ASSERT_EQ(1, root.ResplitPage(TwoColumns));
  ASSERT_EQ(2u, frame.state.pages.size());
  EXPECT_EQ((std::vector<int>{2, 3}), Ids(frame.state.pages));
  // ResplitPage halves the 600 pixels, unlike SplitPage, which gives a right panel its fixed 180.
  EXPECT_EQ(300, root.m_pSplitter->GetColumnIdeal(0)) << "a re-split divides evenly";

  CViewCutPage* first = root.m_pFirstPage;
  ASSERT_EQ(1, first->ResplitPage(TwoRows));
  EXPECT_EQ(200, first->m_pSplitter->GetRowIdeal(0));
  ASSERT_EQ(4u, frame.state.pages.size());
  EXPECT_EQ(first, frame.state.pages[0]);
  EXPECT_EQ(first->m_pFirstPage, frame.state.pages[1]);
  EXPECT_EQ(first->m_pSecondPage, frame.state.pages[2]);
  EXPECT_EQ(root.m_pSecondPage, frame.state.pages[3]);
  // Splitting the first half puts its two halves at 3 and 4 and pushes the root's second half from
  // 3 to 5. A page's number therefore holds only until the next split or close and must not be
  // kept across one.
  EXPECT_EQ((std::vector<int>{2, 3, 4, 5}), Ids(frame.state.pages));
  // The outer page is the root of the whole tree, not the half directly above.
  EXPECT_EQ(&root, first->m_pFirstPage->GetOuterCutPage());

  // A split view that is split already, or that shows panes, is not split.
  EXPECT_EQ(0, first->ResplitPage(TwoColumns));
  // Setting activePane by hand is enough to make the page count as showing something. The pane is
  // a local that is destroyed before the root, so the pointer has to be cleared again before the
  // test ends.
  CQVDrawObj pane(RECT{0, 0, 10, 10});
  CViewCutPage* second = root.m_pSecondPage;
  second->activePane = &pane;
  EXPECT_EQ(0, second->ResplitPage(TwoRows));
  second->activePane = nullptr;
  EXPECT_FALSE(second->IsSplit());
}

// A usable "rows*columns" text is taken as it stands, while 1*1, which would split nothing, and
// 0*5 both end as one row of two. A missing item is passed as a null pointer and gives three by
// three; the caller must not turn it into a text first, or it would get another grid.
TEST(SplitPage, GridsBySettingText) {
  struct Case {
    const char* text;  // null: no setting item
    int rows, columns;
  } cases[] = {{"3*2", 3, 2}, {"1*1", 1, 2}, {"0*5", 1, 2}, {"4", 2, 3}, {"", 2, 2}, {nullptr, 3, 3}};
  for (const Case& c : cases) {
    CString text = c.text ? c.text : "";
    int rows = 0, columns = 0;
    GridFromSetting(c.text ? &text : nullptr, rows, columns);
    EXPECT_EQ(c.rows, rows) << (c.text ? c.text : "missing");
    EXPECT_EQ(c.columns, columns) << (c.text ? c.text : "missing");
  }
  Frame frame;
  CViewCutPage page;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 800, 400), 1));
  // A null view class and an unknown grid command are each refused before a splitter is made, so
  // the page can still be split by the valid call that follows.
  EXPECT_EQ(0, page.SplitIntoGrid(nullptr, GridTwoByFour, 0, 0));
  EXPECT_FALSE(page.m_pSplitter);
  EXPECT_EQ(0, page.SplitIntoGrid(RUNTIME_CLASS(CViewCutPage), 12345, 0, 0));
  EXPECT_FALSE(page.m_pSplitter) << "an unknown grid command does nothing";
  page.SplitIntoGrid(RUNTIME_CLASS(CViewCutPage), GridTwoByFour, 0, 0);
  ASSERT_TRUE(page.m_pSplitter);
  EXPECT_EQ(2, page.m_pSplitter->GetRowCount());
  EXPECT_EQ(4, page.m_pSplitter->GetColumnCount());
  EXPECT_EQ(splitter::PageGrid, page.m_pSplitter->GetBarStyle());
  // Rows and columns count from zero, so (1, 3) is the last cell of two rows by four. Finding a
  // page of the requested class there shows that the grid was filled to its end.
  EXPECT_TRUE(dynamic_cast<CViewCutPage*>(page.m_pSplitter->GetPane(1, 3)));
}

// A first column of 300 in 1000 becomes 150 in 500. A first column of 0 has no proportion to scale
// and gets half the new width, 250. The gap is taken from the second column: 500 - 150 - gap in
// the first case.
TEST(Splitter, HalvesKeepTheirProportionsWhenResized) {
  struct Case {
    int firstColumn;
    int expected;
  } cases[] = {{300, 150}, {0, 250}};
  for (const Case& c : cases) {
    Frame host;
    CQVSplitterWnd bars;
    ASSERT_TRUE(bars.CreateStatic(&host, 1, 2));
    bars.SetBarStyle(splitter::PageHalves);
    bars.SetColumnInfo(0, c.firstColumn, 0);
    bars.SetColumnInfo(1, 1000 - c.firstColumn, 0);
    // This first layout, at the width the two columns add up to, gives the splitter the size it
    // scales from later. The assertion after it makes sure that the layout itself did not move the
    // column.
    bars.MoveWindow(0, 0, 1000, 300, FALSE);
    int current = 0, minimum = 0;
    bars.GetColumnInfo(0, current, minimum);
    ASSERT_EQ(c.firstColumn, current);
    bars.MoveWindow(0, 0, 500, 300, FALSE);
    bars.GetColumnInfo(0, current, minimum);
    EXPECT_EQ(c.expected, current) << c.firstColumn;
    bars.GetColumnInfo(1, current, minimum);
    EXPECT_EQ(500 - c.expected - bars.GetGap(), current) << c.firstColumn;
  }
}

// Tab and the arrows ask a pair of callbacks which page is current and tell them which one is to
// be. The grid itself keeps no current pane in this test; the local variable does.
TEST(Splitter, TabAndArrowsMoveRoundThePanes) {
  Frame host;
  CQVSplitterWnd grid;
  ASSERT_TRUE(grid.CreateStatic(&host, 2, 2));
  grid.SetBarStyle(splitter::PageGrid);
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 2; ++col)
      ASSERT_TRUE(grid.CreateView(row, col, RUNTIME_CLASS(CViewCutPage), CSize(100, 100), nullptr));
  CWnd* current = grid.GetPane(1, 1);
  // Both callbacks refer to a local variable and are held program-wide, so they must be replaced
  // by empty ones before the test returns, or a later key would reach a variable that is gone.
  splitter::SetPaneNavigation({[&] { return current; }, [&](CWnd* page) { current = page; }});
  // Plays the part of a window passing a key up to its parent: the sender's window goes in WPARAM,
  // a pointer to the key record in LPARAM. The record lives on the stack, which works because
  // SendMessage returns after it has been handled.
  auto send = [&](UINT key, CWnd* sender) {
    ParentKeyRecord msg = KeyDownRecord(key);
    return grid.SendMessage(RegisteredMessage(MessageId::ParentMsg), reinterpret_cast<WPARAM>(sender->GetSafeHwnd()),
                            reinterpret_cast<LPARAM>(&msg));
  };
  EXPECT_EQ(1, send(VK_TAB, current));
  EXPECT_EQ(grid.GetPane(0, 0), current) << "Tab on the last pane wraps to the first";
  // The answer 0 means not taken. The sender decides: the same key from the host, which is no pane
  // of the grid, moves the current pane two lines further on.
  EXPECT_EQ(0, send(VK_RIGHT, current)) << "a page's arrows without Shift go to the parent";
  EXPECT_EQ(grid.GetPane(0, 0), current);
  EXPECT_EQ(1, send(VK_RIGHT, &host)) << "another sender's arrows move";
  EXPECT_EQ(grid.GetPane(0, 1), current);
  EXPECT_EQ(1, send(VK_DOWN, &host));
  EXPECT_EQ(grid.GetPane(1, 1), current) << "down walks the columns";

  // L and R walk row by row, T and B column by column, and both wrap. From (1, 0), B leaves the
  // foot of column 0 and comes to the top of column 1, (0, 1). From (0, 0), both L and T step back
  // over the start to the last pane, (1, 1).
  struct Case {
    int row, col;
    char direction;
    int toRow, toCol;
  } walks[] = {{0, 0, 'L', 1, 1}, {0, 0, 'T', 1, 1}, {1, 1, 'R', 0, 0}, {1, 0, 'B', 0, 1}, {0, 1, 'L', 0, 0}};
  for (const Case& c : walks)
    EXPECT_EQ(grid.GetPane(c.toRow, c.toCol), grid.FindNeighbourPane(grid.GetPane(c.row, c.col), c.direction))
        << c.direction;
  // An unknown direction gives null and not the pane itself, so callers have to check the result.
  EXPECT_EQ(nullptr, grid.FindNeighbourPane(grid.GetPane(0, 0), 'X'));
  splitter::SetPaneNavigation({});
}

// Closing one half removes the container as well, and the other half takes over its place in the
// frame.
TEST(SplitPage, ClosingAHalfKeepsTheOtherInTheContainersPlace) {
  Frame frame;
  auto* root = new CQVSplitViewBase;
  // The root is on the heap and deletes itself with its window, because Unsplit below destroys it.
  // A root on the stack could not be used here.
  root->SetAutoDelete(true);
  ASSERT_TRUE(root->CreateView(&frame, CRect(0, 0, 600, 400), 77));
  ASSERT_EQ(1, root->ResplitPage(TwoColumns));
  CViewCutPage* first = root->m_pFirstPage;
  CViewCutPage* second = root->m_pSecondPage;
  // The handles are taken before the close. Afterwards neither root nor first may be used, and a
  // window handle can still be asked whether its window exists.
  HWND firstWindow = first->GetSafeHwnd();
  HWND rootWindow = root->GetSafeHwnd();

  first->Unsplit();
  EXPECT_FALSE(::IsWindow(rootWindow));
  EXPECT_FALSE(::IsWindow(firstWindow));
  ASSERT_TRUE(::IsWindow(second->GetSafeHwnd())) << "the kept half outlives the splitter";
  // The kept half moves from the splitter to the frame and takes the root's control number 77, so
  // code that looks the view up by its number finds it. It also becomes the frame view, and the
  // page array empties because nothing is split any more.
  EXPECT_EQ(&frame, second->GetParent());
  EXPECT_EQ(77, second->GetDlgCtrlID());
  EXPECT_EQ(second, frame.state.frameView);
  EXPECT_TRUE(frame.state.pages.empty());

  // Nothing to close on a page that is in no split.
  second->Unsplit();
  EXPECT_TRUE(::IsWindow(second->GetSafeHwnd()));
  second->DestroyWindow();
}

TEST(SplitPage, AGridInsideAPageCollapsesIntoItsOuterSplit) {
  Frame frame;
  CQVSplitViewBase root;
  ASSERT_TRUE(root.CreateView(&frame, CRect(0, 0, 600, 400), 1));
  ASSERT_EQ(1, root.ResplitPage(TwoColumns));
  CViewCutPage* left = root.m_pFirstPage;
  ASSERT_EQ(1, left->ResplitPage(TwoRows));
  CViewCutPage* bottom = left->m_pSecondPage;
  // Read before the close, since the page on the left goes away in it.
  const int cellId = left->GetDlgCtrlID();
  // Closing the upper of the two nested halves leaves the lower one alone, so the page that held
  // both is dropped and the lower half moves up into its cell. It must take that cell's control
  // number too, because an MFC splitter finds its panes by number.
  left->m_pFirstPage->Unsplit();
  EXPECT_EQ(bottom, root.m_pFirstPage);
  EXPECT_EQ(root.m_pSplitter.get(), bottom->GetParent());
  EXPECT_EQ(cellId, bottom->GetDlgCtrlID());
  // Before the close the array held four pages, with the lower half as number 4 and the right one
  // as 5. Now two are left and are numbered 2 and 3 afresh.
  EXPECT_EQ((std::vector<CViewCutPage*>{bottom, root.m_pSecondPage}), frame.state.pages);
  EXPECT_EQ((std::vector<int>{2, 3}), Ids(frame.state.pages));
}

// Adding a tab can rename earlier ones: a title that stands alone has no number, and the first tab
// gets its ":1" when a second of the same title arrives. Titles are compared whole, so a longer
// title that begins with another's text is left out of the count.
TEST(TabContainer, TabsOfOneTitleAreNumbered) {
  Frame frame;
  CQVTabManagerView container;
  ASSERT_TRUE(container.CreateView(&frame, CRect(0, 0, 600, 400), 1));
  std::vector<std::vector<std::string>> expected = {
      {"分时"}, {"分时:1", "分时:2"}, {"分时:1", "分时:2", "分时:3"}, {"分时:1", "分时:2", "分时:3", "分时图"}};
  const char* titles[] = {"分时", "分时", "分时", "分时图"};
  for (size_t step = 0; step < 4; ++step) {
    // The third argument activates the new tab, and -1 puts it at the end.
    ASSERT_TRUE(container.CreateTabPage(RUNTIME_CLASS(CViewCutPage), titles[step], true, -1));
    std::vector<std::string> texts;
    for (const PageTab& tab : container.Tabs()) texts.push_back(static_cast<const char*>(tab.text));
    EXPECT_EQ(expected[step], texts) << step;
    EXPECT_EQ(step >= 1, container.IsStripShown()) << "the strip shows from two tabs on";
  }
  // A tab whose title only contains another's keeps its text.
  ASSERT_TRUE(container.CreateTabPage(RUNTIME_CLASS(CViewCutPage), "时", false, -1));
  EXPECT_EQ(CString("分时:1"), container.Tabs()[0].text);
  EXPECT_EQ(CString("时"), container.Tabs()[4].text);
  // The fifth tab was made without activation, so the selection stays on the tab with index 3, the
  // last one that was activated.
  EXPECT_EQ(3, container.GetCurSel());
}

TEST(TabContainer, PlusAndMinusWrapAndClosingActivatesTheNeighbour) {
  Frame frame;
  CQVTabManagerView container;
  ASSERT_TRUE(container.CreateView(&frame, CRect(0, 0, 600, 400), 1));
  for (const char* title : {"A", "B", "C"})
    ASSERT_TRUE(container.CreateTabPage(RUNTIME_CLASS(CViewCutPage), title, true, -1));
  ASSERT_EQ(2, container.GetCurSel());
  // Three tabs were made with activation, so the last, index 2, is current. Stepping past either
  // end wraps: 2 goes to 0 here, and the '-' further down goes from 0 back to 2.
  container.SendMessage(WM_KEYDOWN, tabs::NextTabKey, 0);
  EXPECT_EQ(0, container.GetCurSel()) << "'+' on the last tab selects the first";
  EXPECT_EQ(container.Tabs()[0].page, container.GetActivePage());
  // The selection, the active page and the visible style have to change together: the page left is
  // hidden as the new one is shown.
  EXPECT_TRUE(container.GetActivePage()->GetStyle() & WS_VISIBLE);
  EXPECT_FALSE(container.Tabs()[2].page->GetStyle() & WS_VISIBLE);
  container.SendMessage(WM_KEYDOWN, tabs::PreviousTabKey, 0);
  EXPECT_EQ(2, container.GetCurSel()) << "'-' on the first selects the last";
  EXPECT_EQ(container.Tabs()[2].page, frame.state.activeView);

  EXPECT_EQ(1, container.CloseActiveTab());
  EXPECT_EQ(1, container.GetCurSel()) << "closing tab 2 activates tab 1";
  EXPECT_EQ(CString("B"), container.Tabs()[container.GetActiveIndex()].text);
  container.ActivateTab(0);
  EXPECT_EQ(1, container.CloseActiveTab());
  EXPECT_EQ(0, container.GetCurSel()) << "closing the first activates the new first";
  EXPECT_EQ(CString("B"), container.Tabs()[0].text);
  EXPECT_FALSE(container.IsStripShown()) << "one tab left: the strip hides";
  // The answer tells whether a tab was left to activate, not whether one was closed: here the tab
  // does close, the container is empty afterwards, and the answer is 0.
  EXPECT_EQ(0, container.CloseActiveTab());
  EXPECT_TRUE(container.Tabs().empty());
  EXPECT_EQ(nullptr, container.GetActivePage());
}

// A clicked tab's page makes its caption window the program's current one,
// shown over its page; the page left goes with its caption.
TEST(TabContainer, AClickedTabsCaptionBecomesTheCurrentOne) {
  Frame frame;
  CQVTabManagerView container;
  ASSERT_TRUE(container.CreateView(&frame, CRect(0, 0, 600, 400), 1));
  for (const char* title : {"明细", "分笔"})
    ASSERT_TRUE(container.CreateTabPage(RUNTIME_CLASS(CViewDetail), title, true, -1));
  std::vector<CSuperTitle*> captions;
  for (const PageTab& tab : container.Tabs()) {
    auto* detail = dynamic_cast<CViewDetail*>(tab.page);
    ASSERT_NE(nullptr, detail);
    // The caption window is made with the side bar, so this has to succeed before the caption is
    // asked for.
    ASSERT_TRUE(detail->CreateSideBar());
    captions.push_back(detail->Caption());
  }
  // shown: the window and every parent up to the container
  auto shown = [&container](CWnd* window) {
    for (; window && window != &container; window = window->GetParent())
      if (!(window->GetStyle() & WS_VISIBLE)) return false;
    return window == &container;
  };
  // The second tab is current after creation, so each of the three clicks changes the tab. With
  // two tabs, 1 - tab is the one just left, whose caption has to be hidden.
  for (int tab : {0, 1, 0}) {
    EXPECT_EQ(1, container.OnTabClicked(tab, 0));
    EXPECT_EQ(captions[size_t(tab)], ActiveTitle()) << tab;
    EXPECT_TRUE(shown(captions[size_t(tab)])) << tab;
    EXPECT_FALSE(shown(captions[size_t(1 - tab)])) << tab;
  }
}

namespace {
// A page whose multi-chart page is a given frame and whose multi-chart
// views are plain pages.
class MultiChartPage : public CViewCutPage {
 public:
  CWnd* multiChartFrame = nullptr;
  std::vector<int> opened;
  CWnd* activates = nullptr;  // the frame that comes to the front as it opens
  // Notes the page asked for and answers the frame the test has chosen. The activation happens
  // before the return, so the caller already finds the new active frame when it gets its answer.
  CWnd* OpenSystemPageById(int pageId) override {
    opened.push_back(pageId);
    if (activates) SetActivePageFrame(activates);
    return multiChartFrame;
  }

  CRuntimeClass* MultiChartViewClass() override { return RUNTIME_CLASS(CViewCutPage); }
};
}  // namespace

// The multi-chart page: open in this frame, the page splits into the
// setting's grid; open in another frame, that frame's page makes the grid
// and this page stays as it was.
TEST(SplitPage, TheMultiChartPageSplitsTheActiveFramesOuterPage) {
  Frame frame, other;
  MultiChartPage here, there;
  ASSERT_TRUE(here.CreateView(&frame, CRect(0, 0, 1000, 600), 1));
  ASSERT_TRUE(there.CreateView(&other, CRect(0, 0, 1000, 600), 1));
  frame.state.frameView = &here;
  other.state.frameView = &there;
  // Seen from the second page the multi-chart page is in its own frame, seen from the first it is
  // in the other one. That difference decides which page splits: the first call leaves the page it
  // was made on whole and makes the grid in the other frame.
  there.multiChartFrame = &other;
  SetActivePageFrame(&frame);
  here.multiChartFrame = &other;
  there.activates = &other;  // activated, the other frame is in front
  EXPECT_EQ(1, here.OpenMultiChart(0));
  EXPECT_EQ((std::vector<int>{MultiChartPageId}), here.opened);
  EXPECT_FALSE(here.IsSplit());
  EXPECT_TRUE(there.IsSplit()) << "the other frame's page makes the grid";
  // The first call can leave the other frame active, so the second case sets its own starting
  // point. Now the page opens in this page's own frame, and this page splits.
  SetActivePageFrame(&frame);
  here.multiChartFrame = &frame;
  EXPECT_EQ(1, here.OpenMultiChart(0));
  EXPECT_TRUE(here.IsSplit());
  SetActivePageFrame(nullptr);
}

namespace {
// A container whose pop-ups answer a chosen command and note their items.
class MenuContainer : public CQVTabManagerView {
 public:
  // The command the menu answers with; 0 stands for a menu closed without a choice.
  UINT choice = 0;
  std::vector<std::string> items;
  // Takes the place of the real pop-up, which would wait for the user. The items of an earlier
  // menu are dropped first, so the list describes the last menu opened.
  UINT TrackTabMenu(CMenu* popup) override {
    items.clear();
    for (int at = 0; at < static_cast<int>(popup->GetMenuItemCount()); ++at) {
      CString text;
      popup->GetMenuString(at, text, MF_BYPOSITION);
      // GetMenuItemID answers -1 for an item that opens a submenu. Such items are noted with a
      // trailing ">", checked ones with "*".
      const UINT id = popup->GetMenuItemID(at);
      const bool checked = popup->GetMenuState(at, MF_BYPOSITION) & MF_CHECKED;
      items.push_back(std::string(text) + (id == UINT(-1) ? ">" : "") + (checked ? "*" : ""));
    }
    return choice;
  }
};
}  // namespace

// The strip's list button lists the tabs, the current one checked, and
// activates the one chosen; a right click outside every tab opens the tab
// menu with the insert-content menu in it, whose 标签顶部显示 moves the tabs
// to the top and shows checked after; a right click on a tab only
// activates it.
TEST(TabContainer, TheListButtonAndTheTabMenu) {
  Frame frame;
  MenuContainer container;
  ASSERT_TRUE(container.CreateView(&frame, CRect(0, 0, 600, 400), 1));
  for (const char* title : {"A", "B", "C"})
    ASSERT_TRUE(container.CreateTabPage(RUNTIME_CLASS(CViewCutPage), title, true, -1));
  container.ActivateTab(0);
  ASSERT_EQ(0, container.GetActiveIndex());
  const UINT changed = RegisteredMessage(MessageId::ChangeActiveTab);
  // LPARAM points to two ints, the first of which says what was hit, and WPARAM then names the
  // button or the tab. The same shape serves the clicks outside the tabs and on a tab below.
  const int item[2] = {tabs::ButtonCode, 0};
  EXPECT_EQ(0, container.SendMessage(changed, tabs::ListButton, reinterpret_cast<LPARAM>(item))) << "nothing chosen";
  EXPECT_EQ((std::vector<std::string>{"1、A*", "2、B", "3、C"}), container.items);
  EXPECT_EQ(0, container.GetActiveIndex());
  // The list's commands are the tab's index plus one, which leaves 0 free for nothing chosen.
  // Command 3 therefore activates the tab with index 2.
  container.choice = 3;
  EXPECT_EQ(1, container.SendMessage(changed, tabs::ListButton, reinterpret_cast<LPARAM>(item)));
  EXPECT_EQ(container.Tabs()[2].page, container.GetActivePage());

  const UINT released = RegisteredMessage(MessageId::RightButtonUpTab);
  const int outside[2] = {tabs::OutsideTabsCode, 0};
  container.choice = tabs::TabsAtTopCommand;
  EXPECT_EQ(1, container.SendMessage(released, WPARAM(tabs::OutsideTabsCode), reinterpret_cast<LPARAM>(outside)));
  ASSERT_EQ(5u, container.items.size()) << ::testing::PrintToString(container.items);
  EXPECT_EQ("返回\tEsc", container.items[0]);
  EXPECT_EQ("插入内容>", container.items[2]);
  EXPECT_EQ("标签顶部显示", container.items[3]);
  EXPECT_TRUE(container.m_dwViewStyle & tabs::TabsAtTop);
  // Opening the menu again without choosing changes nothing; it is done to read the check mark,
  // which follows the style bit the first call set.
  container.choice = 0;
  container.SendMessage(released, WPARAM(tabs::OutsideTabsCode), reinterpret_cast<LPARAM>(outside));
  EXPECT_EQ("标签顶部显示*", container.items[3]);
  // a right click on a tab activates it and opens no menu
  container.items.clear();
  const int onTab[2] = {2, 0};
  // The list was emptied by hand just before, so its staying empty proves that no menu was opened.
  // The click still moves the active tab from index 2 to 0.
  EXPECT_EQ(0, container.SendMessage(released, 0, reinterpret_cast<LPARAM>(onTab)));
  EXPECT_TRUE(container.items.empty());
  EXPECT_EQ(container.Tabs()[0].page, container.GetActivePage());
}

TEST(PageFile, ANestedPageOfUnitsAndContainersRoundTrips) {
  // Declared first, so the counting class stays registered through the save, the load and the
  // destruction of both page trees.
  split_tests::CountingQuotePages counting;
  const std::string path = TempPath("_nested.qte"), again = TempPath("_again.qte");
  {
    // The whole first tree is destroyed at the end of this block, so what is found after the load
    // can have come from nothing but the file.
    Frame frame;
    CViewCutPage root;
    ASSERT_TRUE(root.CreateView(&frame, CRect(0, 0, 1000, 600), 1));
    root.pageKind = 4;
    root.displayRequest.kind = 105;
    root.displayRequest.code = MakeCode(0x6100, "AUTD");
    // Sizes and ratio are packed into words and have to agree: 700 and 300 share the page's 1000,
    // which is the ratio 0.7. The checks after the load read back the 700 and the ratio.
    const uint32_t layout[4] = {LayoutSizeWord(700, 0), LayoutRatioWord(0.7f), LayoutSizeWord(300, 0),
                                LayoutSizeWord(600, 0)};
    ASSERT_EQ(1, root.LoadSplit(TwoColumns, layout));
    ASSERT_EQ(1, root.m_pFirstPage->ResplitPage(TwoRows));
    auto* unit = dynamic_cast<CQVSplitViewBase*>(root.m_pSecondPage);
    ASSERT_TRUE(unit);
    auto* quote =
        dynamic_cast<CountedQuoteView*>(unit->CreateTabPage(&CountedQuoteView::classCViewQuote, "分时", true, -1));
    ASSERT_TRUE(quote);
    quote->displayRequest.kind = 96;
    // The type has a low byte of 01 on purpose, so that the load can be seen to give 0x6100 and
    // not 0x6101.
    quote->displayRequest.code = MakeCode(0x6101, "AGTD");
    // Brings the frame's array and the page numbers in line with the finished tree before it is
    // saved.
    CViewCutPage::RebuildPaneArray(&root, &frame.state.pages);
    ASSERT_TRUE(SavePageViews(path.c_str(), {&root}));
  }
  const std::string saved = FileBytes(path);
  ASSERT_FALSE(saved.empty());

  Frame frame;
  CViewCutPage root;
  ASSERT_TRUE(root.CreateView(&frame, CRect(0, 0, 1000, 600), 1));
  ASSERT_TRUE(LoadPageViews(path.c_str(), {&root}));
  EXPECT_EQ(4, root.pageKind);
  EXPECT_EQ(105, root.displayRequest.kind);
  ASSERT_TRUE(root.IsSplit());
  EXPECT_EQ(TwoColumns, root.pageState);
  EXPECT_EQ(700, root.m_pSplitter->GetColumnIdeal(0));
  float ratio = 0;
  root.m_pSplitter->GetSplitRatio(ratio);
  EXPECT_FLOAT_EQ(0.7f, ratio);
  CViewCutPage* left = root.m_pFirstPage;
  ASSERT_TRUE(left && left->IsSplit());
  EXPECT_EQ(TwoRows, left->pageState);
  EXPECT_TRUE(dynamic_cast<CQVSplitViewBase*>(left->m_pFirstPage));
  auto* unit = dynamic_cast<CQVSplitViewBase*>(root.m_pSecondPage);
  ASSERT_TRUE(unit);
  auto* quote = dynamic_cast<CountedQuoteView*>(unit->GetActivePage());
  ASSERT_TRUE(quote) << "the unit hosts a page of the stored class again";
  // The title given on creation does not come back: a rebuilt tab gets this fixed text instead, so
  // nothing should rely on a title surviving a save.
  EXPECT_EQ(CString("未知"), unit->Tabs()[0].text);
  EXPECT_EQ(96, quote->displayRequest.kind);
  EXPECT_EQ(0x6100, static_cast<uint16_t>(quote->displayRequest.code.type)) << "the code type's low byte is cleared";
  EXPECT_EQ(1, quote->applied);
  EXPECT_EQ((std::vector<int>{2, 3, 4, 5}), Ids(frame.state.pages));

  ASSERT_TRUE(SavePageViews(again.c_str(), {&root}));
  // The loaded page differs from the first in its tab title and in the low byte of the code type.
  // Equal files show that neither difference reaches what is written.
  EXPECT_EQ(saved, FileBytes(again)) << "the rebuilt page writes the same file";
  remove(path.c_str());
  remove(again.c_str());
}

// A load must read the whole file before it touches a page. The request kind 33 is a mark that has
// to survive each failed load.
TEST(PageFile, AFileThatDoesNotReadWholeChangesNoPage) {
  const std::string path = TempPath("_cut.qte");
  Frame frame;
  CViewCutPage root;
  ASSERT_TRUE(root.CreateView(&frame, CRect(0, 0, 800, 400), 1));
  ASSERT_EQ(1, root.SplitPage(TwoColumns));
  ASSERT_TRUE(SavePageViews(path.c_str(), {&root}));
  std::string bytes = FileBytes(path);
  // With just the last three bytes gone, the beginning still reads well. A loader that applied
  // records as it read them would already have split the page before it met the end.
  bytes.resize(bytes.size() - 3);
  // The stream is a temporary that closes at the end of the statement, so the bytes are in the
  // file before it is loaded. The bare statement further down uses the same thing to cut the file
  // to nothing.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

  CViewCutPage fresh;
  ASSERT_TRUE(fresh.CreateView(&frame, CRect(0, 0, 800, 400), 2));
  fresh.displayRequest.kind = 33;
  EXPECT_FALSE(LoadPageViews(path.c_str(), {&fresh}));
  EXPECT_FALSE(fresh.IsSplit());
  EXPECT_EQ(33, fresh.displayRequest.kind);
  // A missing file fails, while an empty one succeeds and leaves the page as it is. Callers cannot
  // take success to mean that something was loaded.
  EXPECT_FALSE(LoadPageViews("/nonexistent/page.qte", {&fresh}));
  std::ofstream(path, std::ios::binary | std::ios::trunc);
  EXPECT_TRUE(LoadPageViews(path.c_str(), {&fresh})) << "an empty file opens an empty page";
  EXPECT_EQ(33, fresh.displayRequest.kind);
  remove(path.c_str());
}

namespace {

class CountingPage : public CViewCutPage {
  DECLARE_DYNCREATE(CountingPage)

 public:
  std::vector<uint32_t> flagsSeen;
  // Records the flags and stops there. The answer 5 is a mark: when the container returns it, it
  // has handed on a page's answer and not one of its own.
  int ChangeStock(const StockUserInfo*, uint32_t flags, const std::vector<StockUserInfo*>*) override {
    flagsSeen.push_back(flags);
    return 5;
  }
};
// The container builds its tabs from a run-time class, so the page needs dynamic creation, though
// it is not stored in a file here.
IMPLEMENT_DYNCREATE(CountingPage, CViewCutPage)

}  // namespace

TEST(TabContainer, DoubleClicksThePositionToggleAndInstruments) {
  Frame frame;
  CQVTabManagerView container;
  ASSERT_TRUE(container.CreateView(&frame, CRect(0, 0, 600, 400), 1));
  ASSERT_TRUE(container.CreateTabPage(RUNTIME_CLASS(CViewCutPage), "A", true, -1));
  const UINT change = RegisteredMessage(MessageId::ChangeActiveTab);
  int doubleClick[2] = {tabs::DoubleClickCode, 0};
  // A double click closes the tab whose index is in WPARAM, but the last remaining tab is refused
  // with 0. CloseActiveTab has no such guard and does empty the container.
  EXPECT_EQ(0, container.SendMessage(change, 0, reinterpret_cast<LPARAM>(doubleClick)));
  EXPECT_EQ(1u, container.Tabs().size()) << "the only tab stays";
  ASSERT_TRUE(container.CreateTabPage(RUNTIME_CLASS(CViewCutPage), "B", true, -1));
  ASSERT_TRUE(container.CreateTabPage(RUNTIME_CLASS(CViewCutPage), "C", true, -1));
  // Tab 1, B, is closed while C is the active one, and yet A becomes active: the choice goes by
  // the place of the closed tab, not by what was shown before.
  EXPECT_EQ(1, container.SendMessage(change, 1, reinterpret_cast<LPARAM>(doubleClick)));
  ASSERT_EQ(2u, container.Tabs().size());
  EXPECT_EQ(CString("A"), container.Tabs()[0].text);
  EXPECT_EQ(CString("C"), container.Tabs()[1].text);
  EXPECT_EQ(container.Tabs()[0].page, container.GetActivePage()) << "the tab before the closed one";
  int closeButton[2] = {tabs::ButtonCode, 0};
  EXPECT_EQ(1, container.SendMessage(change, tabs::CloseButton, reinterpret_cast<LPARAM>(closeButton)));
  EXPECT_EQ(1u, container.Tabs().size());

  const uint32_t style = container.m_dwViewStyle;
  // The argument names the style bit to flip, not the state to set, so a second call with the same
  // value undoes the first.
  container.UpdateTabBar(tabs::TabsAtTop);
  EXPECT_NE(style & tabs::TabsAtTop, container.m_dwViewStyle & tabs::TabsAtTop);
  container.UpdateTabBar(tabs::TabsAtTop);
  EXPECT_EQ(style & tabs::TabsAtTop, container.m_dwViewStyle & tabs::TabsAtTop) << "twice: back where it was";

  // An instrument reaches the hidden pages with 1 in the high word, then the
  // shown one with the flags as given; an index reaches the shown one only.
  CQVTabManagerView host;
  ASSERT_TRUE(host.CreateView(&frame, CRect(0, 0, 600, 400), 2));
  // Made without activation, so this page stays hidden once the next one is activated.
  auto* hidden = static_cast<CountingPage*>(host.CreateTabPage(RUNTIME_CLASS(CountingPage), "隐", false, -1));
  auto* shown = static_cast<CountingPage*>(host.CreateTabPage(RUNTIME_CLASS(CountingPage), "显", true, -1));
  ASSERT_TRUE(hidden && shown);
  StockUserInfo gold, index;
  gold.codeInfo = MakeCode(0x6100, "AUTD");
  index.codeInfo = MakeCode(0x1100, "000001");
  // The flags 1 reach the hidden page as 0x10000 | 1 = 0x10001, which lets a page tell that it is
  // not the one shown. The shown page gets the plain 1.
  EXPECT_EQ(5, host.ChangeStock(&gold, 1, nullptr));
  EXPECT_EQ((std::vector<uint32_t>{0x10001}), hidden->flagsSeen);
  EXPECT_EQ((std::vector<uint32_t>{1}), shown->flagsSeen);
  // The code type 0x1100 marks an index here. The hidden page's count stays at 1 while the shown
  // page's goes to 2.
  host.ChangeStock(&index, 1, nullptr);
  EXPECT_EQ(1u, hidden->flagsSeen.size());
  EXPECT_EQ(2u, shown->flagsSeen.size());
}

TEST(PageFile, APageStoredByItsClassNameIsRebuiltInATab) {
  split_tests::CountingQuotePages counting;
  CMemFile file;
  {
    Frame frame;
    CountedQuoteView page;
    ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 300, 200), 1));
    page.displayRequest.kind = 105;
    page.displayRequest.code = MakeCode(0x6100, "AUTD");
    page.m_nPageId = 40533;
    CArchive out(&file, CArchive::store);
    // The same method saves and loads, going by the direction of the archive: here it writes the
    // page's class name and data, below it makes the container read them and build a tab.
    page.SaveByClassName(out);
    // Closing the archive empties its buffer into the memory file. The file then stands at its
    // end, so it has to be rewound before it is read.
    out.Close();
  }
  file.SeekToBegin();
  Frame frame;
  CQVTabManagerView container;
  ASSERT_TRUE(container.CreateView(&frame, CRect(0, 0, 300, 200), 1));
  CArchive in(&file, CArchive::load);
  container.SaveByClassName(in);
  in.Close();
  ASSERT_EQ(1u, container.Tabs().size());
  auto* rebuilt = dynamic_cast<CountedQuoteView*>(container.Tabs()[0].page);
  ASSERT_TRUE(rebuilt) << "a tab of the stored class";
  // The tab exists, but no page is active until someone activates one. Code that runs after such a
  // load must be ready for a null active page.
  EXPECT_EQ(nullptr, container.GetActivePage()) << "rebuilt without activation";
  EXPECT_EQ(CString("未知"), container.Tabs()[0].text);
  EXPECT_EQ(105, rebuilt->displayRequest.kind);
  EXPECT_EQ(CString("AUTD"), FixedText(rebuilt->displayRequest.code.code, 6));
  EXPECT_EQ(40533, rebuilt->m_nPageId);
  EXPECT_EQ(1, rebuilt->applied);
}

// A page frame that is a frame window: its halves lay out without
// automatic zoom.
class FrameWindow : public CFrameWnd {
 public:
  FrameWindow() {
    CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 600, 400, nullptr, 0);
    RegisterPageFrame(this, &state);
  }
  ~FrameWindow() override {
    UnregisterPageFrame(this);
    DestroyWindow();
  }
  // CFrameWnd deletes itself here once its window is destroyed. This frame is a local variable, so
  // the empty override prevents a delete of an object that is not on the heap.
  void PostNcDestroy() override {}
  CPageFrameState state;
};

TEST(SplitPage, AHalfMaximisedAndHiddenAndTheFramesActiveTest) {
  FrameWindow frame;
  CViewCutPage page;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 600, 400), 1));
  EXPECT_EQ(0, page.ToggleHalf(nullptr, 1)) << "no splitter";
  ASSERT_EQ(1, page.SplitPage(TwoRows));
  // each toggle hides one half (maximising the other, or hiding the given
  // one), the next shows both again
  struct Case {
    bool first;
    int flag;
    bool firstHidden;
  } cases[] = {{true, 1, false}, {true, 0, true}, {false, 1, true}, {false, 0, false}};
  for (const Case& c : cases) {
    CViewCutPage* half = c.first ? page.m_pFirstPage : page.m_pSecondPage;
    ASSERT_EQ(1, page.ToggleHalf(half, c.flag));
    // A hidden row is no longer counted, so the row count drops to 1. Code that walks the rows
    // must not take two for granted, and IsAtMinimumSize tells which half is the hidden one.
    EXPECT_EQ(1, page.m_pSplitter->GetRowCount()) << c.first << c.flag;
    EXPECT_EQ(c.firstHidden ? 1 : 0, page.m_pFirstPage->IsAtMinimumSize()) << c.first << c.flag;
    EXPECT_EQ(c.firstHidden ? 0 : 1, page.m_pSecondPage->IsAtMinimumSize()) << c.first << c.flag;
    ASSERT_EQ(1, page.ToggleHalf(half, c.flag));
    EXPECT_EQ(2, page.m_pSplitter->GetRowCount()) << c.first << c.flag;
  }
  ASSERT_EQ(1, page.ToggleHalf(page.m_pFirstPage, 1));
  EXPECT_EQ(0, page.m_pFirstPage->IsAtMinimumSize());
  EXPECT_EQ(1, page.m_pSecondPage->IsAtMinimumSize()) << "the second row is hidden";

  SetActivePageFrame(nullptr);
  EXPECT_EQ(0, page.SendMessage(IsActiveFrameMessage, 0, 0));
  SetActivePageFrame(&frame);
  // The question is put to the hidden half, and still the answer is that of the frame it belongs
  // to. With no active frame it was 0.
  EXPECT_EQ(1, page.m_pSecondPage->SendMessage(IsActiveFrameMessage, 0, 0));
  SetActivePageFrame(nullptr);

  StockUserInfo gold;
  gold.codeInfo = MakeCode(0x6100, "AUTD");
  CountedQuoteView quote;
  quote.displayRequest.kind = 96;
  // The page has no window here; the request is worked out from the instrument alone. For this one
  // kind 96 is replaced by 105, the flags are set, and the request is applied once.
  quote.SetDataByRequest(&gold);
  EXPECT_EQ(105, quote.displayRequest.kind);
  EXPECT_EQ(0x30006u, quote.displayRequest.flags);
  EXPECT_EQ(1, quote.applied);
}

TEST(SplitPage, SplittingAUnitMovesItsPagesIntoTheChosenHalf) {
  Frame frame;
  CQVSplitViewBase unit;
  ASSERT_TRUE(unit.CreateView(&frame, CRect(0, 0, 600, 400), 1));
  CViewCutPage* first = unit.CreateTabPage(RUNTIME_CLASS(CViewCutPage), "分时", true, -1);
  CViewCutPage* second = unit.CreateTabPage(RUNTIME_CLASS(CViewCutPage), "分时", true, -1);
  ASSERT_TRUE(first && second);
  // Asked of the unit itself, the split goes ahead but its two tabs stay in the unit. Asked of a
  // page in a tab, as below, it moves the tabs into a half.
  EXPECT_EQ(1, unit.SplitOwnerColumns(0)) << "the unit itself asks: split, nothing moved";
  ASSERT_TRUE(unit.IsSplit());
  EXPECT_EQ(2u, unit.Tabs().size());

  CQVSplitViewBase other;
  ASSERT_TRUE(other.CreateView(&frame, CRect(0, 0, 600, 400), 2));
  CViewCutPage* a = other.CreateTabPage(RUNTIME_CLASS(CViewCutPage), "A", true, -1);
  CViewCutPage* b = other.CreateTabPage(RUNTIME_CLASS(CViewCutPage), "B", true, -1);
  ASSERT_TRUE(a && b);
  // The argument picks the half that receives the tabs, 1 being the second, here the bottom one.
  // The pages are moved and not rebuilt: the pointers taken before stay valid, and just their
  // parent changes.
  EXPECT_EQ(1, b->SplitOwnerRows(1));
  ASSERT_TRUE(other.IsSplit());
  EXPECT_TRUE(other.Tabs().empty());
  auto* bottom = dynamic_cast<CQVTabManagerView*>(other.m_pSecondPage);
  ASSERT_TRUE(bottom);
  ASSERT_EQ(2u, bottom->Tabs().size());
  EXPECT_EQ(CString("A"), bottom->Tabs()[0].text);
  EXPECT_EQ(bottom, a->GetParent());
  EXPECT_EQ(b, bottom->GetActivePage()) << "the tab shown before stays shown";
  EXPECT_EQ(0, CViewCutPage().SplitOwnerRows(0)) << "no unit: nothing";
}

TEST(Splitter, KeysOfAPageGridGoToTheCurrentPage) {
  Frame host;
  CQVSplitterWnd grid;
  ASSERT_TRUE(grid.CreateStatic(&host, 1, 2));
  grid.SetBarStyle(splitter::PageGrid);
  for (int col = 0; col < 2; ++col)
    ASSERT_TRUE(grid.CreateView(0, col, RUNTIME_CLASS(CViewCutPage), CSize(100, 100), nullptr));
  // Hides the page class of the same name above. This one is a bare window and also keeps LPARAM,
  // in which the grid marks the keys it passes on.
  struct KeyPage : CWnd {
    std::vector<std::pair<UINT, LPARAM>> keys;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message == WM_KEYDOWN || message == WM_CHAR) keys.emplace_back(static_cast<UINT>(wParam), lParam);
      return CWnd::WindowProc(message, wParam, lParam);
    }
  } current;
  // The window is a child of the host and no pane of the grid. Keys that arrive here were sent on
  // because the callback names this window as current, not because of its place in the grid.
  ASSERT_TRUE(current.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD, CRect(0, 0, 10, 10), &host, 9));
  CWnd* made = nullptr;
  splitter::SetPaneNavigation({[&] { return &current; }, [&](CWnd* page) { made = page; }});
  grid.SendMessage(WM_KEYDOWN, VK_F5, 0);
  grid.SendMessage(WM_CHAR, 'a', 0);
  ASSERT_EQ(2u, current.keys.size());
  // The key was sent with an LPARAM of 0 and arrives with this mark. From a plain splitter,
  // further down, the numeric pad key arrives with 0.
  EXPECT_EQ(static_cast<LPARAM>(0xFFFF0000u), current.keys[0].second);
  EXPECT_EQ(static_cast<UINT>('a'), current.keys[1].first);
  EXPECT_EQ(&current, made) << "the page is made current first";

  // A plain splitter keeps its keys, but the numeric pad goes to the page.
  grid.SetBarStyle(splitter::Plain);
  current.keys.clear();
  grid.SendMessage(WM_KEYDOWN, VK_NUMPAD5, 0);
  ASSERT_EQ(1u, current.keys.size());
  EXPECT_EQ(0, current.keys[0].second);
  // VK_F5 was passed on while the bar style was that of a page grid. With the plain style it is
  // kept back, so the count stays at 1.
  grid.SendMessage(WM_KEYDOWN, VK_F5, 0);
  EXPECT_EQ(1u, current.keys.size());
  EXPECT_TRUE(grid.m_bKeyTracking);
  // The callbacks refer to locals of this test and are held program-wide, so they have to go
  // before the locals do.
  splitter::SetPaneNavigation({});
  current.DestroyWindow();
}

// A page a page file may name that shows one pane of its own when it
// applies its request. It stands under a name of the view-class registry
// ("CViewMenuPage", whose own class shows no panes) while the test runs.
class CSplitTestPanePage : public CViewCutPage {
 public:
  static CRuntimeClass classCSplitTestPanePage;
  CRuntimeClass* GetRuntimeClass() const override { return &classCSplitTestPanePage; }
  static CObject* PASCAL CreateObject() { return new CSplitTestPanePage; }
  std::unique_ptr<CCutBase> pane;
  // May run more than once but makes one pane. A second one would free the first while the page's
  // object list still pointed to it, because the page owns the pane and the list just refers to
  // it.
  void ApplyRequest() override {
    if (pane) return;
    pane = std::make_unique<CCutBase>(RECT{0, 0, 10, 10});
    AddObject(pane.get());
    activePane = pane.get();
  }
  // The pane is destroyed before the base class's destructor runs. Emptying the list first keeps
  // the base from finding a pointer to a pane that is gone.
  ~CSplitTestPanePage() override { RemoveAllObjects(); }
};
// named as the registry knows it, not entered in the list of classes
CRuntimeClass CSplitTestPanePage::classCSplitTestPanePage = {"CViewMenuPage",
                                                             static_cast<int>(sizeof(CSplitTestPanePage)),
                                                             0xFFFF,
                                                             &CSplitTestPanePage::CreateObject,
                                                             RUNTIME_CLASS(CViewCutPage),
                                                             nullptr};

namespace {
// RUNTIME_CLASS joins "class" and the type's name to find the static member, so the member has to
// be called classCSplitTestPanePage. The name stored inside the record is a different matter.
CRuntimeClass* PanePageStoredAs() { return RUNTIME_CLASS(CSplitTestPanePage); }

// The registry holds the stand-in while it lives, then what it held.
struct PanePageRegistered {
  CRuntimeClass* before = GetViewClass("CViewMenuPage");
  PanePageRegistered() { RegisterViewClass(PanePageStoredAs()); }
  ~PanePageRegistered() {
    if (before) RegisterViewClass(before);
  }
};
}  // namespace

TEST(PageFile, TheActivePanesDataReachesThePaneOfTheRebuiltPage) {
  PanePageRegistered registered;
  const std::string path = TempPath("_pane.qte");
  {
    Frame frame;
    CQVSplitViewBase unit;
    ASSERT_TRUE(unit.CreateView(&frame, CRect(0, 0, 400, 300), 1));
    auto* page = dynamic_cast<CSplitTestPanePage*>(unit.CreateTabPage(PanePageStoredAs(), "明细", true, -1));
    ASSERT_TRUE(page);
    // Called by hand because a page made in a tab has no pane yet, and the next line needs one.
    page->ApplyRequest();
    // The rectangle differs from the one the pane is made with, 0, 0, 10, 10. The 333 and 222
    // found after the load can therefore have come from the file alone.
    page->pane->SetRect(RECT{5, 6, 333, 222}, nullptr);
    ASSERT_TRUE(SavePageViews(path.c_str(), {&unit}));
  }
  Frame frame;
  CQVSplitViewBase unit;
  ASSERT_TRUE(unit.CreateView(&frame, CRect(0, 0, 400, 300), 1));
  // The pane exists once the page has applied its request, so the load has to do that before it
  // hands the stored pane data over. In the other order there would be no pane to take it.
  ASSERT_TRUE(LoadPageViews(path.c_str(), {&unit}));
  auto* page = dynamic_cast<CSplitTestPanePage*>(unit.GetActivePage());
  ASSERT_TRUE(page && page->pane);
  RECT rect;
  page->pane->GetObjectRect(rect);
  EXPECT_EQ(333, rect.right);
  EXPECT_EQ(222, rect.bottom);
  remove(path.c_str());
}
