// The page view: answers reaching the page, the other pages of the frame's
// array and the linked page; ChangeStock by display kind; the refresh
// period; the wheel passed on once and turned into paging keys.
#include <gtest/gtest.h>
#include <afxpriv.h>

#include <string>
#include <vector>

#include "quotation/views/ViewCutPage.h"

#include "quotation/chart/ChartItems.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/datalink/CommManager.h"
#include "quotation/trend/StockTrendPane.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/views/PageFrame.h"
#include "quotation/foundation/config/RegisteredMessages.h"

using namespace cutpage;

// A grid control window that deletes itself with its window (grid_maker.cpp:
// the grid's header does not sit beside the chart's).
CWnd* MakeGridWindow(CWnd* parent, UINT id);

namespace {

class Pane : public CQVDrawObj {
 public:
  Pane() : CQVDrawObj(RECT{0, 0, 100, 100}) { Show(1, nullptr); }
  int answers = 0, notices = 0;
  bool throws = false;
  void OnNotifyData(const void*, CQVView*) override { ++notices; }
  std::vector<UINT> keys;
  void OnAnswerData(const void*, CQVView*) override {
    ++answers;
    if (throws) throw new CException();
  }
  int OnKeyDown(UINT key, UINT, UINT, CQVView*) override {
    keys.push_back(key);
    return 1;
  }
};

class Page : public CViewCutPage {
 public:
  bool report = false, right = false;
  CWnd* under = nullptr;
  CWnd* table = nullptr;
  int applied = 0, prepared = 0;
  bool IsReportPage() const override { return report; }
  bool IsRightHandView() const override { return right; }
  CWnd* GetTableGrid() override { return table; }
  void ApplyRequest() override { ++applied; }
  void PrepareData() override { ++prepared; }
  CWnd* WindowUnder(CPoint) override { return under; }
};

class Parent : public CWnd {
 public:
  Parent() { CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 800, 600, nullptr, 0); }
  ~Parent() override { DestroyWindow(); }
};

// The paging keys and wheel messages posted to a window, taken off its queue.
std::vector<std::string> Posted(HWND window) {
  std::vector<std::string> out;
  MSG msg;
  while (::PeekMessage(&msg, window, WM_KEYFIRST, WM_MOUSEWHEEL, PM_REMOVE)) {
    if (msg.message == WM_KEYDOWN)
      out.push_back(msg.wParam == VK_PRIOR  ? "PgUp"
                    : msg.wParam == VK_NEXT ? "PgDn"
                    : msg.wParam == VK_UP   ? "Up"
                    : msg.wParam == VK_DOWN ? "Down"
                                            : "?");
    if (msg.message == WM_MOUSEWHEEL) out.push_back("wheel " + std::to_string(LOWORD(msg.wParam)));
  }
  return out;
}

class CutPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (Page* page : {&one, &two, &linked}) ASSERT_TRUE(page->CreateView(&parent, CRect(0, 0, 300, 200), 1));
    for (auto [page, pane] : {std::pair{&one, &paneOne}, {&two, &paneTwo}, {&linked, &paneLinked}}) {
      page->AddObject(pane);
      page->activePane = pane;
    }
  }
  void TearDown() override {
    for (Page* page : {&one, &two, &linked}) page->RemoveAllObjects();
  }
  Parent parent;
  Page one, two, linked;
  Pane paneOne, paneTwo, paneLinked;
};

StockUserInfo MakeStock(uint16_t type, const char* code) {
  StockUserInfo stock;
  memset(&stock.codeInfo, 0, sizeof stock.codeInfo);
  stock.codeInfo.type = static_cast<short>(type);
  SetFixedText(stock.codeInfo.code, sizeof stock.codeInfo.code, code);
  return stock;
}

}  // namespace

TEST_F(CutPageTest, AnAnswerReachesThePageItsArrayAndTheLinkedPage) {
  std::vector<CViewCutPage*> array{&one, &two};
  one.SetPageArray(&array);
  Pane role;
  linked.SetRolePane(&role);
  one.SetLinkedPage(&linked);
  int answer = 0;
  EXPECT_EQ(NotTaken, one.SendMessage(RegisteredMessage(MessageId::CommData), 0, reinterpret_cast<LPARAM>(&answer)));
  EXPECT_EQ(1, paneOne.answers);
  EXPECT_EQ(1, paneTwo.answers);
  // The linked page: its own panes, and its role pane through this page.
  EXPECT_EQ(1, paneLinked.answers);
  EXPECT_EQ(1, role.answers);
  // A page without an active pane passes nothing to its objects.
  two.activePane = nullptr;
  EXPECT_EQ(NotTaken, two.OnAnswerData(&answer));
  EXPECT_EQ(1, paneTwo.answers);
  // An exception on the way is caught; the pages after it miss the answer.
  two.activePane = &paneTwo;
  paneOne.throws = true;
  EXPECT_EQ(NotTaken, one.SendMessage(RegisteredMessage(MessageId::CommData), 0, reinterpret_cast<LPARAM>(&answer)));
  EXPECT_EQ(2, paneOne.answers);
  EXPECT_EQ(1, paneTwo.answers);
}

TEST_F(CutPageTest, ChangeStockByDisplayKind) {
  StockUserInfo index = MakeStock(0x1100, "999999"), stock = MakeStock(0x1101, "600000");
  struct Case {
    const char* name;
    int32_t kind;
    uint32_t flags;
    const StockUserInfo* given;
    int32_t kindAfter;
    uint32_t flagsAfter;
    bool taken;
  } cases[] = {
      {"trend, fit, index", 96, 0x10006, &index, 96, 6, false},
      {"trend, index", 96, 0x6, &index, 40, 48, true},
      {"trend, stock", 96, 0x10006, &stock, 96, 6, true},
      {"index display, fit, stock", 20, 0x10007, &stock, 20, 7, false},
      {"index display, stock", 20, 0x7, &stock, 96, 48, true},
      {"index display, fit, index", 20, 0x10007, &index, 40, 48, true},
      {"K-line", 105, 0x10006, &index, 105, 6, true},
      {"special, fit", 160, 0x10001, &stock, 160, 1, false},
      {"special, switch 2", 160, 0x20001, &stock, 160, 1, false},
      {"special, no switch", 160, 0x1, &stock, 160, 1, true},
      {"negative kind", -3, 0x1, &stock, -3, 1, true},
      {"other kind", 200, 0x10001, &stock, 96, 48, true},
      {"kind 0, index", 0, 0x1, &index, 40, 48, true},
      {"kind 0, stock", 0, 0x1, &stock, 96, 48, true},
  };
  for (const Case& c : cases) {
    one.displayRequest.kind = c.kind;
    one.displayRequest.flags = c.flags & 0xFFFF;
    one.displayRequest.code = MakeStock(0x6101, "AUTD").codeInfo;
    EXPECT_EQ(1, one.ChangeStock(c.given, c.flags, nullptr)) << c.name;
    EXPECT_EQ(c.kindAfter, one.displayRequest.kind) << c.name;
    EXPECT_EQ(c.flagsAfter, one.displayRequest.flags) << c.name;
    EXPECT_EQ(c.taken, one.displayRequest.code.type == c.given->codeInfo.type) << c.name;
  }
  // The request is applied, and prepared when the low half of the flags
  // asks for it.
  one.applied = one.prepared = 0;
  one.ChangeStock(&stock, 0x10000, nullptr);
  EXPECT_EQ(1, one.applied);
  EXPECT_EQ(0, one.prepared);
  one.ChangeStock(&stock, 0x1, nullptr);
  EXPECT_EQ(1, one.prepared);
  // A report page and a missing instrument do nothing.
  EXPECT_EQ(0, one.ChangeStock(nullptr, 1, nullptr));
  one.report = true;
  EXPECT_EQ(0, one.ChangeStock(&stock, 1, nullptr));
}

TEST_F(CutPageTest, TheRefreshPeriodComesFromItsSettingAndTheTimerRefreshesThePane) {
  GetPublicData()->InitProperties();
  QelSettingProperty* item = GetPublicData()->GetSettingProperty(RefreshSetting);
  ASSERT_NE(nullptr, item);
  for (const char* missing : {"0", "", "x"}) {
    item->value = missing;
    one.SetAutoRefresh(true);
    EXPECT_EQ(CString("1"), item->value) << missing;
    EXPECT_EQ(1000u, one.RefreshPeriod()) << missing;
  }
  item->value = "3";
  one.SetAutoRefresh(true);
  EXPECT_EQ(3000u, one.RefreshPeriod());
  EXPECT_TRUE(one.IsAutoRefresh());
  one.SendMessage(WM_TIMER, RefreshTimer, 0);
  EXPECT_EQ(std::vector<UINT>{RefreshKey}, paneOne.keys);
  one.SetAutoRefresh(false);
  EXPECT_FALSE(one.IsAutoRefresh());
  // A page without a pane keeps no timer.
  two.activePane = nullptr;
  two.SetAutoRefresh(true);
  EXPECT_FALSE(two.IsAutoRefresh());
}

TEST_F(CutPageTest, TheWheelIsPassedOnOnceAndPagesTrendPages) {
  one.pageKind = 3;
  EXPECT_EQ(0, one.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 240), 0));
  EXPECT_EQ((std::vector<std::string>{"PgUp", "PgUp"}), Posted(one.GetSafeHwnd()));
  one.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
  EXPECT_EQ((std::vector<std::string>{"PgDn"}), Posted(one.GetSafeHwnd()));
  // A page of another kind, or of sub-kind 2, does not page.
  two.pageKind = 1;
  two.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 240), 0);
  EXPECT_TRUE(Posted(two.GetSafeHwnd()).empty());
  one.pageSubKind = 2;
  one.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 240), 0);
  EXPECT_TRUE(Posted(one.GetSafeHwnd()).empty());
  one.pageSubKind = 0;

  // Over another page the wheel goes there, marked; a marked wheel is
  // handled where it arrives and never passed on again.
  two.pageKind = 3;
  one.under = &two;
  two.under = &one;
  EXPECT_EQ(1, one.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, 120), 0));
  EXPECT_TRUE(Posted(one.GetSafeHwnd()).empty());
  MSG msg;
  ASSERT_TRUE(::PeekMessage(&msg, two.GetSafeHwnd(), WM_MOUSEWHEEL, WM_MOUSEWHEEL, PM_REMOVE));
  EXPECT_EQ(UINT(MK_SHIFT | PassedOnWheel), LOWORD(msg.wParam));
  ::DispatchMessage(&msg);
  EXPECT_EQ((std::vector<std::string>{"PgUp"}), Posted(two.GetSafeHwnd()));
  EXPECT_TRUE(Posted(one.GetSafeHwnd()).empty());
}

// A page opened from no page file keeps no kind of its own: the kind of
// what it shows decides, so a K-line page (page type 4) pages with the wheel
// and a page showing nothing of a chart kind does not.
TEST_F(CutPageTest, APageOfNoKindOfItsOwnPagesByTheKindItShows) {
  const struct {
    int shown;
    std::vector<std::string> posted;
  } cases[] = {{4, {"PgDn"}}, {3, {"PgDn"}}, {0, {}}, {10, {}}};
  for (const auto& c : cases) {
    one.pageKind = 0;
    one.SetPageType(c.shown);
    one.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(c.posted, Posted(one.GetSafeHwnd())) << "page type " << c.shown;
  }
  // a kind of its own still comes first
  one.pageKind = 1;
  one.SetPageType(4);
  one.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  EXPECT_TRUE(Posted(one.GetSafeHwnd()).empty());
}

// The right-hand view hands a first-hand wheel to the page it follows and
// pages nothing itself; a table inside the right-hand view hands the wheel
// to that view; a report page turns notches into Up and Down for its table.
TEST_F(CutPageTest, TheRightHandViewItsTablesAndReportPagesTakeTheWheelTheirWay) {
  linked.right = true;
  linked.pageKind = 3;
  linked.SetLinkedPage(&one);
  EXPECT_EQ(0, linked.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 240), 0));
  EXPECT_TRUE(Posted(linked.GetSafeHwnd()).empty()) << "the right-hand view does not page";
  EXPECT_EQ((std::vector<std::string>{"wheel 61440"}), Posted(one.GetSafeHwnd()));
  // a marked wheel is not passed on again
  linked.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(PassedOnWheel, 120), 0);
  EXPECT_TRUE(Posted(one.GetSafeHwnd()).empty());
  EXPECT_TRUE(Posted(linked.GetSafeHwnd()).empty());

  // a table of the right-hand view: its window sits in a holder inside the view
  CWnd holder;
  ASSERT_TRUE(holder.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD, CRect(0, 0, 100, 100), &linked, 7));
  CWnd* grid = MakeGridWindow(&holder, 8);
  ASSERT_NE(nullptr, grid);
  two.under = grid;
  EXPECT_EQ(1, two.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0));
  EXPECT_EQ((std::vector<std::string>{"wheel 61440"}), Posted(linked.GetSafeHwnd()));
  // a table elsewhere is no reason to pass the wheel on
  linked.right = false;
  two.pageKind = 1;
  EXPECT_EQ(0, two.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0));
  EXPECT_TRUE(Posted(linked.GetSafeHwnd()).empty());

  // a report page: its table takes the focus, one arrow key per notch
  two.under = nullptr;
  two.report = true;
  CWnd table;
  ASSERT_TRUE(table.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &two, 9));
  two.table = &table;
  two.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-240)), 0);
  EXPECT_EQ((std::vector<std::string>{"Down", "Down"}), Posted(two.GetSafeHwnd()));
  EXPECT_EQ(table.GetSafeHwnd(), ::GetFocus());
  two.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  EXPECT_EQ((std::vector<std::string>{"Up"}), Posted(two.GetSafeHwnd()));
  two.table = nullptr;
  grid->DestroyWindow();  // the grid deletes itself with its window
}

namespace {
// A pane that records the mouse calls it gets, with their logical points.
class MousePane : public CQVDrawObj {
 public:
  MousePane() : CQVDrawObj(RECT{0, 0, 400, 300}) { Show(1, nullptr); }
  std::vector<std::string> calls;
  int takes = 0;
  void Record(const char* what, int x, int y) {
    calls.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
  }
  int OnLButtonDown(UINT, int x, int y, CQVView*) override {
    Record("down", x, y);
    return takes;
  }
  int OnLButtonUp(UINT, int x, int y, CQVView*) override {
    Record("up", x, y);
    return takes;
  }
  int OnLButtonDblClk(UINT, int x, int y, CQVView*) override {
    Record("double", x, y);
    return takes;
  }
  int OnMouseMove(UINT, int x, int y, CQVView*) override {
    Record("move", x, y);
    return takes;
  }
  int OnRButtonDown(UINT, int x, int y, CQVView*, int) override {
    Record("right down", x, y);
    return takes;
  }
  int OnRButtonUp(UINT, int x, int y, CQVView*, int) override {
    Record("right up", x, y);
    return takes;
  }
};
class HelpPage : public Page {
 public:
  std::vector<std::string> tips;
  void ShowHelpTip(const CString& id, const CString& text, CPoint) override {
    tips.push_back(std::string(id) + ": " + std::string(text));
  }
};
class CommandWindow : public Parent {
 public:
  std::vector<UINT> commands;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) commands.push_back(LOWORD(wParam));
    return CWnd::WindowProc(message, wParam, lParam);
  }
};
}  // namespace

// The mouse of a page in its frame: the frame makes it its current page and
// its active pane takes the presses in logical units; context help shows the
// pane's text on a left click and leaves the mode on a right click.
TEST(CutPageMouse, ThePagesActivePaneTakesThePressesAndContextHelpShowsItsText) {
  Parent parent;
  CPageFrameState state;
  RegisterPageFrame(&parent, &state);
  HelpPage page;
  ASSERT_TRUE(page.CreateView(&parent, CRect(0, 0, 400, 300), 1));
  page.OnActivateView(TRUE);
  MousePane pane;
  page.activePane = &pane;
  const CPoint device = page.LogicalToDevice(CPoint(100, 50));
  const LPARAM at = MAKELPARAM(device.x, device.y);
  const std::string logical = " 100,50";
  page.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  EXPECT_EQ(&page, state.currentPage);
  EXPECT_EQ(&page, g_pCurCutPage);
  page.SendMessage(WM_LBUTTONUP, 0, at);
  page.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(device.x + 1, device.y));
  page.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(device.x + 1, device.y));  // the same point: nothing
  page.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  page.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, at);
  page.SendMessage(WM_RBUTTONUP, 0, at);
  ASSERT_EQ(6u, pane.calls.size());
  EXPECT_EQ("down" + logical, pane.calls[0]);
  EXPECT_EQ("up" + logical, pane.calls[1]);
  EXPECT_EQ(0u, pane.calls[2].find("move "));
  EXPECT_EQ("double" + logical, pane.calls[3]);
  EXPECT_EQ("right down" + logical, pane.calls[4]);
  EXPECT_EQ("right up" + logical, pane.calls[5]);
  // a draw mode in the upper half keeps the press from the pane
  pane.calls.clear();
  page.m_nDrawMode = 0x10000;
  page.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  EXPECT_TRUE(pane.calls.empty());
  page.m_nDrawMode = 0;
  page.SendMessage(WM_LBUTTONUP, 0, at);

  // context help: no press, the help text on release, the mode left
  GetPublicData()->chartFlags |= 0x10000000;
  pane.SetHelpID("");
  pane.calls.clear();
  page.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  page.SendMessage(WM_LBUTTONUP, 0, at);
  EXPECT_TRUE(pane.calls.empty());
  EXPECT_TRUE(page.tips.empty());  // no help id: no tip
  EXPECT_FALSE(CViewCutPage::InContextHelp());
  // a right click leaves the mode through the main window's command
  CommandWindow main;
  CWinThread* thread = AfxGetThread();
  CWnd* before = thread ? thread->m_pMainWnd : nullptr;
  if (thread) thread->m_pMainWnd = &main;
  GetPublicData()->chartFlags |= 0x10000000;
  page.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, at);
  page.SendMessage(WM_RBUTTONUP, 0, at);
  EXPECT_TRUE(pane.calls.empty());
  if (thread) {
    EXPECT_EQ(std::vector<UINT>{57669}, main.commands);
  }
  if (thread) thread->m_pMainWnd = before;
  // without a main window the mode is left at once
  if (thread) thread->m_pMainWnd = nullptr;
  page.SendMessage(WM_RBUTTONUP, 0, at);
  EXPECT_FALSE(CViewCutPage::InContextHelp());
  if (thread) thread->m_pMainWnd = before;
  GetPublicData()->chartFlags &= ~uint64_t(0x10000000);

  // without a page frame a press does nothing
  UnregisterPageFrame(&parent);
  pane.calls.clear();
  page.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  page.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, at);
  EXPECT_TRUE(pane.calls.empty());
  page.SendMessage(WM_LBUTTONUP, 0, at);
  page.activePane = nullptr;
  g_pCurCutPage = nullptr;
}

namespace {
// A page that records the context menus it is asked for.
class MenuPage : public Page {
 public:
  std::vector<std::string> menus;
  void ShowPageMenu(UINT flags, int x, int y) override { Record("page", flags, x, y); }
  void ShowPaneMenu(UINT flags, int x, int y) override { Record("pane", flags, x, y); }
  void Record(const char* which, UINT flags, int x, int y) {
    menus.push_back(std::string(which) + " " + std::to_string(flags) + " " + std::to_string(x) + "," +
                    std::to_string(y));
  }
};
}  // namespace

// The right button: a pane that does not take the release gets its menu
// where the pointer is, a page without panes its page menu; a panning pane
// keeps panning until it is marked for leaving, when the release ends the
// pan mode; the menu key is a release with no flags.
// The first-click flag: while it is clear a press only sets it again (and
// a move sets it); a click activates the page in its frame and gives it the
// focus (the keys pressed next are the clicked page's, also when another
// page of the frame had them), except a click that names no top-level
// window, and a page of sub-kind 2 sets the flag so its activating click
// reaches the pane.
TEST(CutPageMouse, TheFirstClickFlagAndTheMouseActivation) {
  Parent parent;
  CPageFrameState state;
  RegisterPageFrame(&parent, &state);
  HelpPage page, other;
  ASSERT_TRUE(page.CreateView(&parent, CRect(0, 0, 400, 300), 1));
  ASSERT_TRUE(other.CreateView(&parent, CRect(0, 300, 400, 600), 2));
  page.OnActivateView(TRUE);
  MousePane pane;
  page.activePane = &pane;
  const CPoint device = page.LogicalToDevice(CPoint(100, 50));
  const LPARAM at = MAKELPARAM(device.x, device.y);
  page.m_bFlag = 0;
  page.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  EXPECT_TRUE(pane.calls.empty()) << "the first click only sets the flag";
  EXPECT_EQ(1, page.m_bFlag);
  page.SendMessage(WM_LBUTTONUP, 0, at);
  page.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  ASSERT_EQ(2u, pane.calls.size());
  EXPECT_EQ("down 100,50", pane.calls[1]);
  page.SendMessage(WM_LBUTTONUP, 0, at);
  page.m_bFlag = 0;
  page.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(device.x + 3, device.y));
  EXPECT_EQ(1, page.m_bFlag) << "a move sets the flag";

  struct Case {
    const char* name;
    bool topLevel;
    int subKind;
    int flagAfter;
    bool activated;
  } cases[] = {
      {"no top-level window", false, 2, 0, false},
      {"a page", true, 0, 0, true},
      {"a page of sub-kind 2", true, 2, 1, true},
  };
  for (const Case& c : cases) {
    page.m_bFlag = 0;
    page.pageSubKind = c.subKind;
    state.activeView = nullptr;
    other.SetFocus();
    const LRESULT result = page.SendMessage(WM_MOUSEACTIVATE, c.topLevel ? WPARAM(parent.GetSafeHwnd()) : 0,
                                            MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
    EXPECT_EQ(c.topLevel ? MA_ACTIVATE : 0, result) << c.name;
    EXPECT_EQ(c.flagAfter, page.m_bFlag) << c.name;
    EXPECT_EQ(c.activated ? &page : nullptr, state.activeView) << c.name;
    EXPECT_EQ(c.activated ? page.GetSafeHwnd() : other.GetSafeHwnd(), ::GetFocus()) << c.name;
  }
  page.pageSubKind = 0;
  page.activePane = nullptr;
  UnregisterPageFrame(&parent);
}

// A split page frame that keeps the index of its current split view.
class SplitFrameState : public CPageFrameState {
 public:
  int16_t index = -1;
  int16_t* SplitViewIndex() override { return &index; }
};

// An embedded page with a top bar in a split frame: a click makes it the
// frame's active view and current page, focused, and the frame keeps its
// bar's index; again with the same index nothing happens. Other pages and
// frames are left alone. A host window set by an embedding program gets the
// focus at the end.
TEST(CutPageMouse, AnEmbeddedPageTakesOverItsSplitFrameAndTheHostWindowTakesTheFocus) {
  Parent parent;
  SplitFrameState state;
  RegisterPageFrame(&parent, &state);
  HelpPage page, other;
  for (HelpPage* p : {&page, &other}) ASSERT_TRUE(p->CreateView(&parent, CRect(0, 0, 400, 300), 1));
  CWnd bar;
  ASSERT_TRUE(bar.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 20), &page, 7));
  page.m_pTopBar = &bar;
  page.OnActivateView(TRUE);
  other.SetFocus();
  EXPECT_FALSE(page.ActivateInSplitFrame()) << "not embedded";
  page.m_dwViewStyle |= 0x1000000;
  page.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 50));
  EXPECT_EQ(7, state.index);
  EXPECT_EQ(&page, state.activeView);
  EXPECT_EQ(&page, state.currentPage);
  EXPECT_EQ(page.GetSafeHwnd(), ::GetFocus());
  page.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(50, 50));
  other.SetFocus();
  EXPECT_FALSE(page.ActivateInSplitFrame()) << "the frame's current split view already";
  EXPECT_EQ(other.GetSafeHwnd(), ::GetFocus());
  // A plain frame has no split index.
  CPageFrameState plain;
  RegisterPageFrame(&parent, &plain);
  state.index = -1;
  EXPECT_FALSE(page.ActivateInSplitFrame());
  RegisterPageFrame(&parent, &state);
  // Without a host window the focus stays; with one its top-level window
  // takes it.
  EXPECT_EQ(nullptr, GetTopLevelMainWnd());
  SetTopLevelHostWindow(bar.GetSafeHwnd());
  page.FocusMainWindow();
  EXPECT_EQ(&parent, GetTopLevelMainWnd());
  EXPECT_EQ(parent.GetSafeHwnd(), ::GetFocus());
  SetTopLevelHostWindow(nullptr);
  page.m_pTopBar = nullptr;
  UnregisterPageFrame(&parent);
}

// A right-hand panel's release goes to its pane; a pane that does not take
// it gets the pane menu at the release's point, never the page menu.
TEST(CutPageMouse, TheRightHandPanelsReleaseOpensThePaneMenu) {
  Parent parent;
  CPageFrameState state;
  RegisterPageFrame(&parent, &state);
  MenuPage page;
  page.right = true;
  ASSERT_TRUE(page.CreateView(&parent, CRect(0, 0, 400, 300), 1));
  const LPARAM at = MAKELPARAM(30, 40);
  page.SendMessage(WM_RBUTTONUP, 0, at);
  EXPECT_TRUE(page.menus.empty()) << "no pane, no menu";
  MousePane pane;
  page.activePane = &pane;
  page.SendMessage(WM_RBUTTONUP, 0, at);
  EXPECT_EQ(1u, pane.calls.size());
  EXPECT_EQ(std::vector<std::string>{"pane 0 30,40"}, page.menus);
  page.menus.clear();
  pane.takes = 1;
  page.SendMessage(WM_RBUTTONUP, 0, at);
  EXPECT_TRUE(page.menus.empty());
  page.activePane = nullptr;
  UnregisterPageFrame(&parent);
}

TEST(CutPageMouse, TheRightButtonPansAndOpensThePageAndPaneMenus) {
  Parent parent;
  CPageFrameState state;
  RegisterPageFrame(&parent, &state);
  MenuPage page;
  ASSERT_TRUE(page.CreateView(&parent, CRect(0, 0, 400, 300), 1));
  parent.ShowWindow(SW_SHOW);
  MousePane pane;
  page.activePane = &pane;
  CPoint screen(120, 80);
  page.ClientToScreen(&screen);
  ::SetCursorPos(screen.x, screen.y);
  const LPARAM at = MAKELPARAM(30, 40);

  page.SendMessage(WM_RBUTTONUP, MK_SHIFT, at);
  EXPECT_EQ(1u, pane.calls.size());
  EXPECT_EQ(std::vector<std::string>{"pane 4 120,80"}, page.menus);
  // a pane that takes the release shows its own
  page.menus.clear();
  pane.takes = 1;
  page.SendMessage(WM_RBUTTONUP, 0, at);
  EXPECT_TRUE(page.menus.empty());

  // panning: the press still reaches the pane, the release does not
  pane.calls.clear();
  pane.AddStyle(PanPaneStyle);
  page.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, at);
  page.SendMessage(WM_RBUTTONUP, 0, at);
  ASSERT_EQ(1u, pane.calls.size());
  EXPECT_EQ(0u, pane.calls[0].find("right down"));
  EXPECT_EQ(PanPaneStyle, pane.GetStyle() & PanPaneStyle);
  EXPECT_TRUE(page.menus.empty());
  // marked for leaving: the release ends the pan mode, with no menu
  pane.AddStyle(PanLeavingStyle);
  page.SendMessage(WM_RBUTTONUP, 0, at);
  EXPECT_EQ(0u, pane.GetStyle() & (PanPaneStyle | PanLeavingStyle));
  EXPECT_TRUE(page.menus.empty());
  EXPECT_EQ(1u, pane.calls.size());

  // no pane: the page menu at the release point; the menu key at the pointer
  page.activePane = nullptr;
  page.SendMessage(WM_RBUTTONUP, 0, at);
  page.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(page.GetSafeHwnd()), MAKELPARAM(-1, -1));
  EXPECT_EQ((std::vector<std::string>{"page 0 30,40", "page 0 120,80"}), page.menus);
  // a report page without a pane leaves the menu to its pane menu
  page.menus.clear();
  page.report = true;
  page.SendMessage(WM_RBUTTONUP, 0, at);
  EXPECT_EQ(std::vector<std::string>{"pane 0 120,80"}, page.menus);
  // the right-hand view has no menus here
  page.menus.clear();
  page.report = false;
  page.right = true;
  page.SendMessage(WM_RBUTTONUP, 0, at);
  EXPECT_TRUE(page.menus.empty());
  UnregisterPageFrame(&parent);
  g_pCurCutPage = nullptr;
}

// In context-help mode a left click on a pane shows the pane's help text
// pinned in the program's data tip, titled with the help id, at the click.
TEST(CutPageMouse, ContextHelpShowsThePanesTextPinnedInTheDataTip) {
  TempProgramFolder folder;
  WriteFileBytes(folder.Native("Setting/HelpID.cfg"), "[走势图]\r\n分时走势的说明\r\n[其它]\r\n");
  Parent parent;
  CPageFrameState state;
  RegisterPageFrame(&parent, &state);
  Page page;
  ASSERT_TRUE(page.CreateView(&parent, CRect(0, 0, 400, 300), 1));
  parent.ShowWindow(SW_SHOW);
  page.OnActivateView(TRUE);
  MousePane pane;
  pane.SetHelpID("[走势图]");
  page.activePane = &pane;
  GetPublicData()->chartFlags |= 0x10000000;
  page.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(50, 60));
  EXPECT_FALSE(CViewCutPage::InContextHelp());
  EXPECT_TRUE(pane.calls.empty());
  // the program's one tip window, shown at once with the text in its body
  HWND tip = ::FindWindow("CQVDataTip", nullptr);
  ASSERT_NE(nullptr, tip);
  EXPECT_TRUE(::IsWindowVisible(tip));
  char body[128] = {0};
  ::GetDlgItemText(tip, 10001, body, sizeof body);
  EXPECT_NE(std::string::npos, std::string(body).find("分时走势的说明")) << body;
  CPublicData::HideDataTip();
  EXPECT_FALSE(::IsWindowVisible(tip));
  page.activePane = nullptr;
  UnregisterPageFrame(&parent);
  g_pCurCutPage = nullptr;
}

namespace {
// A control bar that takes a strip of 20 pixels at the top of its parent.
class TopStrip : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SIZEPARENT) {
      auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
      RECT strip = layout->rect;
      strip.bottom = strip.top + 20;
      AfxRepositionWindow(layout, m_hWnd, &strip);
      layout->rect.top += 20;
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};
// A pane that keeps the rectangle it is given.
class SizedPane : public CQVDrawObj {
 public:
  SizedPane() : CQVDrawObj(RECT{0, 0, 0, 0}) { Show(1, nullptr); }
  std::vector<CRect> given;
  int SetRect(const RECT& rect, CQVView* view) override {
    given.emplace_back(rect);
    return CQVDrawObj::SetRect(rect, view);
  }
};
CRect ClientRectIn(CWnd* window, CWnd* parent) {
  CRect rect;
  window->GetWindowRect(&rect);
  parent->ScreenToClient(&rect);
  return rect;
}
}  // namespace

// Sizing a page places its control bars, the child of id 0xE900 in what
// they leave, the tool bar at the bottom, and gives the active pane the
// drawing rectangle; minimising or an empty size moves nothing.
TEST(CutPageLayout, SizingPlacesTheBarsTheToolBarAndTheActivePane) {
  Parent parent;
  Page page;
  ASSERT_TRUE(page.CreateView(&parent, CRect(0, 0, 400, 300), 1));
  TopStrip strip;
  ASSERT_TRUE(strip.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &page, 100));
  CWnd leftOver;
  ASSERT_TRUE(leftOver.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &page,
                                AFX_IDW_PANE_FIRST));
  CWnd tools;
  ASSERT_TRUE(tools.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD, CRect(0, 0, 50, 24), &page, 200));
  page.m_pToolBar = &tools;
  page.m_dwViewStyle |= 0x10;  // the tool bar shown, at the bottom
  SizedPane pane;
  page.activePane = &pane;

  page.MoveWindow(0, 0, 500, 320);
  EXPECT_EQ(CRect(0, 0, 500, 20), ClientRectIn(&strip, &page));
  EXPECT_EQ(CRect(0, 20, 500, 320), ClientRectIn(&leftOver, &page));
  EXPECT_EQ(CRect(0, 296, 500, 320), ClientRectIn(&tools, &page));
  EXPECT_TRUE(tools.GetStyle() & WS_VISIBLE);
  CRect drawing;
  page.GetViewDrawRect(drawing);
  ASSERT_FALSE(pane.given.empty());
  EXPECT_EQ(drawing, pane.given.back());
  RECT kept;
  pane.GetObjectRect(kept);
  EXPECT_EQ(drawing, CRect(kept));

  // minimised: the bars stay, the panes are laid out again
  pane.given.clear();
  page.SendMessage(WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(100, 100));
  EXPECT_EQ(CRect(0, 20, 500, 320), ClientRectIn(&leftOver, &page));
  EXPECT_EQ(1u, pane.given.size());
  // no size: nothing at all
  pane.given.clear();
  page.SendMessage(WM_SIZE, SIZE_RESTORED, 0);
  EXPECT_TRUE(pane.given.empty());
  page.activePane = nullptr;
  page.m_pToolBar = nullptr;
}

namespace {
class Table : public PageTableWindow {
 public:
  CWnd* TableWindow() override { return nullptr; }
  BOOL CreateTable(CWnd*, const DisplayRequest&, const RECT&, UINT) override { return FALSE; }
  void SetHostPage(CViewCutPage*) override {}
  void SetTableRequest(const DisplayRequest&, int) override {}
  int LoadRequest(const DisplayRequest&, bool) override { return 0; }
  void RelayoutTable() override {}
  CWnd* GetTableGrid() override { return nullptr; }
  CString GetTableTitle() override { return " "; }
  int TakeNotification(const void*) override { return ++taken; }
  void RefreshRows() override { ++refreshes; }
  int taken = 0;
  void RedrawTable() override { ++redraws; }
  int refreshes = 0, redraws = 0;
};
class RedrawPane : public Pane {
 public:
  void Redraw(CQVView*) override { ++redraws; }
  int redraws = 0;
};
class PreparingPage : public CViewCutPage {
 public:
  bool report = false;
  std::vector<std::string> steps;
  bool IsReportPage() const override { return report; }
  void ApplyRequest() override { steps.push_back("apply"); }
  void PrepareData() override {
    steps.push_back("prepare");
    CViewCutPage::PrepareData();
  }
};
}  // namespace

// A binder that answers every call: the connection below never reaches a
// library.
class SilentBinder : public binders::CApiCommunication {
 public:
  int Disconnect(uint32_t) override { return 1; }
  int IsConnect(uint32_t) override { return 0; }
};

// Notices of the information connection are no answers: only its data
// notices reach the objects (through their notice entry) and the linked
// page's role pane, even on a page without an active pane; a report page
// gives the other answers to its table and answers with the table's result.
TEST_F(CutPageTest, TheInformationConnectionsNoticesAndAReportPagesAnswersTakeTheirOwnWay) {
  commlink::CCommDataManager& manager = commlink::GetManager();
  manager.relay = true;
  manager.startTimers = false;
  manager.SetBinderFactory([] { return std::make_unique<SilentBinder>(); });
  commlink::CommThreadData* holder = manager.CreateHolder(InformationClass, parent.GetSafeHwnd());
  ASSERT_TRUE(holder && holder->connection);
  holder->connection->session = 0x77;
  Pane role;
  linked.SetRolePane(&role);
  one.SetLinkedPage(&linked);
  one.activePane = nullptr;
  quotepackets::CommNotifyData note{};
  note.size = sizeof note;
  note.session = 0x77;
  struct Case {
    int32_t kind;
    int notices;
  } cases[] = {{8, 0}, {InformationDataKind, 1}, {32, 1}, {InformationDataKind, 2}};
  for (const Case& c : cases) {
    note.kind = c.kind;
    EXPECT_EQ(0, one.OnAnswerData(&note)) << c.kind;
    EXPECT_EQ(c.notices, paneOne.notices) << c.kind;
    EXPECT_EQ(c.notices, role.notices) << c.kind;
  }
  EXPECT_EQ(0, paneOne.answers + role.answers) << "a notice is no answer";
  EXPECT_EQ(0, paneLinked.notices) << "the linked page's own objects hear it from its own page";
  // Another session's notification is an answer.
  note.session = 0x78;
  one.activePane = &paneOne;
  EXPECT_EQ(NotTaken, one.OnAnswerData(&note));
  EXPECT_EQ(1, paneOne.answers);
  EXPECT_EQ(1, role.answers);
  // A report page: the table's result; its objects get nothing.
  Table table;
  one.report = true;
  one.m_pTableWnd = &table;
  EXPECT_EQ(1, one.OnAnswerData(&note));
  EXPECT_EQ(2, one.OnAnswerData(&note));
  EXPECT_EQ(1, paneOne.answers);
  // A notice of the information connection never reaches the table.
  note.session = 0x77;
  EXPECT_EQ(0, one.OnAnswerData(&note));
  EXPECT_EQ(2, table.taken);
  one.m_pTableWnd = nullptr;
  one.report = false;
  // A trend pane that takes an answer gives its newest minute to the program.
  CCutStockTrend trend(RECT{0, 0, 100, 100}, &two, nullptr, 0);
  trend.Show(1, nullptr);
  trend.m_pPoints.assign(3, TrendPriceRecord{0, 0, 0, 0});
  trend.m_pPoints.back().lPrice = 42170;
  two.AddObject(&trend);
  note.session = 0x78;
  EXPECT_EQ(NotTaken, two.OnAnswerData(&note));
  EXPECT_EQ(42170, GetLatestTrendValue());
  trend.m_pPoints.clear();
  two.OnAnswerData(&note);
  EXPECT_EQ(0, GetLatestTrendValue()) << "no data";
  two.RemoveObject(&trend);
  manager.Shutdown();
  manager.relay = false;
  EXPECT_EQ(nullptr, manager.FindConnection(InformationClass));
}

TEST(CutPageData, PreparingRefreshingAndRedrawingReachTheTableOrTheActivePane) {
  Parent parent;
  PreparingPage page;
  ASSERT_TRUE(page.CreateView(&parent, CRect(0, 0, 300, 200), 1));
  Table table;
  page.m_pTableWnd = &table;
  // A report page: its table refreshes its rows and redraws; the data wait.
  page.report = true;
  page.RefreshDisplay();
  EXPECT_EQ((std::vector<std::string>{"apply", "prepare"}), page.steps);
  EXPECT_EQ(1, table.refreshes);
  EXPECT_TRUE(page.m_bDataPending);
  page.Redraw(1, 1);
  EXPECT_EQ(1, table.redraws);
  EXPECT_FALSE(page.HasNoPane());
  // A page with an active pane: the pane redraws, no data are pending.
  page.report = false;
  page.m_bDataPending = false;
  RedrawPane pane;
  page.AddObject(&pane);
  page.activePane = &pane;
  page.PrepareData();
  EXPECT_FALSE(page.m_bDataPending);
  page.Redraw(0, 0);
  EXPECT_EQ(1, pane.redraws);
  EXPECT_EQ(1, table.redraws);
  page.activePane = nullptr;
  EXPECT_TRUE(page.HasNoPane());
  page.RemoveAllObjects();
  page.m_pTableWnd = nullptr;
}

// With an active pane the page's request takes the profile's multi-period
// settings: the type, then the count of that type (or its default).
TEST(CutPageData, PreparingAPaneTakesTheMultiPeriodOfTheProfile) {
  TempProgramFolder folder;
  CWinApp app("Quotation");
  const CString profile = folder.Windows("Setting/Orionel.ini");
  app.m_pszProfileName = profile;
  Parent parent;
  PreparingPage page;
  ASSERT_TRUE(page.CreateView(&parent, CRect(0, 0, 300, 200), 1));
  Pane pane;
  page.AddObject(&pane);
  page.activePane = &pane;
  struct Case {
    const char* profile;
    int type, count;
  } cases[] = {
      {"", 0, 10},
      {"[多日线天数]\r\n多日线天数=20\r\n多分钟=7\r\n", 0, 20},
      {"[多日线天数]\r\n多周期类型=1\r\n", 1, 3},
      {"[多日线天数]\r\n多周期类型=1\r\n多分钟=15\r\n多日线天数=20\r\n", 1, 15},
      {"[多日线天数]\r\n多周期类型=2\r\n多秒钟=30\r\n多分钟=15\r\n", 2, 30},
      {"[多日线天数]\r\n多周期类型=5\r\n多分钟=15\r\n", 5, 10},
  };
  for (const Case& c : cases) {
    WriteFileBytes(folder.Native("Setting/Orionel.ini"), c.profile);
    page.displayRequest.multiPeriodType = -1;
    page.displayRequest.multiPeriodCount = -1;
    page.PrepareData();
    EXPECT_EQ(c.type, page.displayRequest.multiPeriodType) << c.profile;
    EXPECT_EQ(c.count, page.displayRequest.multiPeriodCount) << c.profile;
  }
  EXPECT_FALSE(page.m_bDataPending);
  // Without a pane the request is left alone.
  page.activePane = nullptr;
  page.displayRequest.multiPeriodCount = -1;
  page.PrepareData();
  EXPECT_EQ(-1, page.displayRequest.multiPeriodCount);
  page.RemoveAllObjects();
}

TEST(CutPageData, WhatAPageDrawsAndWhenItIsSettled) {
  Parent parent;
  PreparingPage page, other;
  for (PreparingPage* p : {&page, &other}) ASSERT_TRUE(p->CreateView(&parent, CRect(0, 0, 300, 200), 1));
  EXPECT_TRUE(page.DrawsContent());
  page.report = true;
  EXPECT_FALSE(page.DrawsContent());
  page.report = false;
  // Both halves of a split and no active pane: nothing of its own.
  page.m_pFirstPage = &other;
  page.m_pSecondPage = &other;
  EXPECT_FALSE(page.DrawsContent());
  Pane pane;
  page.activePane = &pane;
  EXPECT_TRUE(page.DrawsContent());
  page.activePane = nullptr;
  page.m_pFirstPage = page.m_pSecondPage = nullptr;

  struct Case {
    int kind;
    bool report, ownLink;
    int settled;
  } cases[] = {
      {0, false, false, 0}, {3, false, false, 0}, {17, false, false, 0}, {1, false, false, 1},
      {2, false, false, 1}, {0, true, false, 1},  {3, false, true, 1},
  };
  for (const Case& c : cases) {
    page.pageKind = c.kind;
    page.report = c.report;
    page.m_pLinkPage = c.ownLink ? &page : nullptr;
    EXPECT_EQ(c.settled, page.IsPageSettled()) << c.kind << c.report << c.ownLink;
  }
  page.m_pLinkPage = nullptr;
  page.report = false;
  // The frame's pages: every window among them settled.
  EXPECT_EQ(1, page.EveryPageSettled());
  std::vector<CViewCutPage*> array{&page, &other};
  page.SetPageArray(&array);
  page.pageKind = 1;
  other.pageKind = 3;
  EXPECT_EQ(0, page.EveryPageSettled());
  other.pageKind = 2;
  EXPECT_EQ(1, page.EveryPageSettled());
  EXPECT_EQ(nullptr, page.GetMainFrameOfPage());  // in no page frame
}
