// The quote table's keys, buttons and timers, and the paths of opening an
// instrument's chart, against recording frames and page views.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <string>
#include <vector>

#include "formulary/engine/LineRecords.h"
#include "quotation/controls/dialogs/Edits.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/grid/QVGridTable.h"
#include "quotation/grid/TableHost.h"
#include "support.h"

namespace {

// One message as Recorder saw it. The name is copied out of the drag record while the message is
// being handled, so a test can read it after the sender's record is gone.
struct Seen {
  UINT message;
  WPARAM wParam;
  std::string name;  // of a drag record
};

// A window that records commands and registered messages.
class Recorder : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Registered window messages have numbers from 0xC000 upwards. Everything else, such as the
    // creation and destruction messages, goes on to CWnd, so the window still lives and dies
    // normally and the log holds just what the tests ask about.
    if (message == WM_COMMAND || message >= 0xC000) {
      Seen seen{message, wParam, ""};
      // lParam is read as a drag record for this one message. For other messages it may not be a
      // pointer at all, and a null lParam leaves the name empty.
      if (message == RegisteredMessage(MessageId::CompileDragData) && lParam)
        seen.name = reinterpret_cast<const CompileDragData*>(lParam)->m_szName;
      log.push_back(seen);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<Seen> log;
};

// A tab control that answers the table's key record and may change its key.
class KeyTabs : public CQelTabCtrl {
 public:
  // The table sends its key inside a DWORD record whose element 2 is the key code. The key is
  // stored before it is replaced, so `keys` shows what the table sent, while the replacement
  // travels back through the same record for the sender to read after the call returns.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == RegisteredMessage(MessageId::ParentMsg)) {
      DWORD* record = reinterpret_cast<DWORD*>(lParam);
      keys.push_back(record[2]);
      if (rewrite) record[2] = rewrite;
      return answer;
    }
    return CQelTabCtrl::WindowProc(message, wParam, lParam);
  }
  std::vector<DWORD> keys;
  // Nonzero means the host has taken the key and the table must do nothing more with it; zero lets
  // the table go on with whatever key the record now holds.
  LRESULT answer = 0;
  // Zero leaves the key in the record as it came.
  DWORD rewrite = 0;
};

// Records what the table asks of the shell and the pages.
class PagesHost : public TableHost {
 public:
  // The object is the installed table host for as long as it lives, and its destructor takes it
  // out again. Two of these alive at once would replace each other.
  PagesHost() { InstallTableHost(this); }
  ~PagesHost() override { InstallTableHost(nullptr); }
  CWnd* GetActiveChildFrame() override { return active; }
  CWnd* OpenDefaultPage(StockUserInfo* stock) override {
    calls.push_back("default " + std::string(stock->GetCode()));
    return defaultFrame;
  }
  CWnd* GetActivePageView(CWnd*) override { return view; }
  // `option` is a bit mask: the answer is 1 as soon as one of the asked bits is set in `inPlace`,
  // so a test turns an option on by storing its bit there.
  int TestViewOption(CWnd*, DWORD option) override { return (inPlace & option) ? 1 : 0; }
  int PageTakesTrendCommand(CWnd*) override { return takesTrend; }
  // Keeps the code, the length of the list and the mode in one string, for example "show AU0001 3
  // mode 0" when the three rows of a table go along.
  void ShowStock(CWnd*, StockUserInfo* stock, const CArray<StockUserInfo*, StockUserInfo*>& list, int mode) override {
    calls.push_back("show " + std::string(stock->GetCode()) + " " + std::to_string(list.GetSize()) + " mode " +
                    std::to_string(mode));
  }
  // Only command 30024 can have a page name. An empty answer sends the table down the default page
  // path instead of OpenPageInFrame.
  CString GetPageNameForCommand(UINT command, StockUserInfo*) override { return command == 30024 ? pageName : ""; }
  CWnd* OpenPageInFrame(CWnd*, const CString& name) override {
    calls.push_back("page " + std::string(name));
    return defaultFrame;
  }
  void SetPageLoading(bool on) override { calls.push_back(on ? "loading on" : "loading off"); }
  void RefreshPanes(CWnd*) override { calls.push_back("refresh"); }
  void ShowPageContextMenu(CWnd*, UINT menu, CPoint) override { calls.push_back("menu " + std::to_string(menu)); }
  CWnd* OpenSystemPage(int page, int options) override {
    calls.push_back("system " + std::to_string(page) + " " + std::to_string(options));
    return defaultFrame;
  }
  void ShowUserBlock(CWnd*) override { calls.push_back("own block"); }
  // Kept apart from `calls`, so tests that compare `calls` exactly are not disturbed by pane
  // activation.
  void SetActivePane(CWnd* frame, CWnd* pane) override { activated.push_back({frame, pane}); }
  std::vector<std::pair<CWnd*, CWnd*>> activated;

  CWnd* active = nullptr;
  CWnd* defaultFrame = nullptr;
  CWnd* view = nullptr;
  DWORD inPlace = 0;
  int takesTrend = 0;
  CString pageName;
  std::vector<std::string> calls;
};

// A table whose child frame is chosen by the test; the null default stands for a table that lies
// in no child frame.
class FramedTable : public CQVGridTable {
 public:
  CWnd* GetChildFrame() override { return frame; }
  CWnd* frame = nullptr;
};

// The fixture's members are destroyed in reverse order of declaration, so the table host is
// uninstalled before the host window goes. Keep `look` and `host` ahead of `pages` and the
// recorders, which are created as children of `host`.
class TableInput : public ::testing::Test {
 protected:
  void SetUp() override {
    frame.Create(nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), &host, 7);
    other.Create(nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), &host, 8);
    pageView.Create(nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), &host, 9);
    for (int i = 0; i < 3; ++i) {
      stocks[i].codeInfo.type = 0x6100;
      // Seven is six characters and the terminator: the codes come out as AU0000, AU0001 and
      // AU0002, which the tests use to tell which row was opened.
      std::snprintf(stocks[i].codeInfo.code, 7, "AU%04d", i);
      std::snprintf(stocks[i].name, sizeof stocks[i].name, "n%d", i);
    }
  }
  // Builds a table in two passes: the first InitTable sets up the empty grid with its columns,
  // then the stocks are handed over and a second InitTable with RowList fills the rows. With
  // `rows` 0 the second pass is left out and the table stays empty. `rows` may not exceed 3, the
  // size of `stocks`. No test deletes the result; one that ends it early calls DestroyWindow.
  FramedTable* Table(CWnd* parent, int rows = 3) {
    FramedTable* table = new FramedTable;
    table->AddColumn(ColumnId::Name);
    table->AddColumn(ColumnId::Price);
    EXPECT_NE(0u, table->Create(CRect(0, 0, 400, 300), parent, 0));
    GridTableInit setup;
    table->InitTable(setup);
    CArray<StockUserInfo*, StockUserInfo*> list;
    for (int i = 0; i < rows; ++i) list.Add(&stocks[i]);
    if (rows) table->SetRowStocks(list);
    GridTableInit fill;
    fill.options = TableInit::RowList;
    if (rows) table->InitTable(fill);
    return table;
  }

  TestLook look;
  HostWindow host;
  PagesHost pages;
  Recorder frame, other, pageView;
  StockUserInfo stocks[3];
};

TEST_F(TableInput, TheHostSeesTheKeyFirstAndMayTakeOrChangeIt) {
  KeyTabs tabs;
  ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &host, 3));
  FramedTable* table = Table(&tabs);
  // Row 0 is the heading, so row 1 holds the first stock, AU0000.
  table->SetFocusCell(1, 0);
  tabs.answer = 1;
  table->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(tabs.keys, std::vector<DWORD>{VK_RETURN});
  EXPECT_TRUE(pages.calls.empty()) << "taken by the host: nothing else happens";

  tabs.answer = 0;
  // With answer 0 the table carries on, but with the key now in the record: 'A' goes in and F5
  // comes out.
  tabs.rewrite = VK_F5;
  table->SendMessage(WM_KEYDOWN, 'A', 0);
  // No default frame is set, so opening stops after three calls: "loading off", "default AU0000"
  // and "loading on". That puts the default page at index 1.
  ASSERT_EQ(pages.calls.size(), 3u) << "the key became F5 and opened the chart";
  EXPECT_EQ(pages.calls[1], "default AU0000");
}

TEST_F(TableInput, MinusSwitchesAutoScrollAndTheTickWrapsThePages) {
  FramedTable* table = Table(&host, 0);
  // 109 is the minus of the number pad and 189 the one of the main keyboard. Both drive the same
  // switch, so the first press turns scrolling on in mode 3 and the second, though a different
  // key, turns it off (-1).
  table->SendMessage(WM_KEYDOWN, 109, 0);
  EXPECT_EQ(table->GetAutoScrollMode(), 3);
  table->SendMessage(WM_KEYDOWN, 189, 0);
  EXPECT_EQ(table->GetAutoScrollMode(), -1);

  FramedTable* paged = new FramedTable;
  paged->AddColumn(ColumnId::Name);
  // The window is 127 pixels high, far too low for 40 rows, so the rows spread over several pages.
  ASSERT_NE(0u, paged->Create(CRect(0, 0, 400, 27 + 5 * 20), &host, 0));
  paged->SetPaging(TRUE);
  GridTableInit setup;
  paged->InitTable(setup);
  std::vector<StockUserInfo> many(40);
  CArray<StockUserInfo*, StockUserInfo*> list;
  // The list keeps pointers into the vector, so `many` must not grow or be reallocated from here
  // on.
  for (StockUserInfo& stock : many) list.Add(&stock);
  paged->SetRowStocks(list);
  GridTableInit fill;
  fill.options = TableInit::RowList;
  paged->InitTable(fill);
  ASSERT_GT(paged->GetPageCount(), 2);
  // Pages count from 0, so the last one is the count less one. Setting it directly saves turning
  // through the pages.
  paged->m_nCurPage = paged->GetPageCount() - 1;
  paged->SetAutoScroll(3);
  // The tick is sent by hand, which spares the test from waiting for the real timer.
  paged->SendMessage(WM_TIMER, 30041, 0);
  EXPECT_EQ(paged->GetCurrentPage(), 0) << "from the last page to the first";
  paged->ShowWindow(SW_HIDE);
  paged->SendMessage(WM_TIMER, 30041, 0);
  EXPECT_EQ(paged->GetAutoScrollMode(), -1) << "a hidden table stops scrolling";
}

// The 自动换页(秒) setting, kept as the settings keep it.
class AutoPageLook : public TestLook {
 public:
  // Setting 26165 is answered from `text`; other ids, and this one too when `present` is false,
  // are left to TestLook.
  bool GetSettingProperty(int id, GridSettingProperty* out) override {
    if (id != 26165 || !present) return TestLook::GetSettingProperty(id, out);
    out->id = id;
    out->text = text;
    return true;
  }
  // Writes into the same `text` that is read above, so a test sees at once what the table put
  // back. False means nothing was stored.
  bool SetSettingText(int id, const char* value) override {
    if (id != 26165 || !present) return false;
    text = value;
    return true;
  }
  bool present = true;
  CString text;
};

TEST_F(TableInput, AnAutoPageSettingThatGivesNoTimeBecomesOneSecond) {
  AutoPageLook pageLook;
  FramedTable* table = Table(&host, 0);
  // "0" and "abc" yield no usable time, so modes 3 and 2 write "1" back, while "2.5" is kept as it
  // is. Mode 1 does not touch the setting: "0" is still "0" afterwards. The mode itself is taken
  // in all four cases.
  struct Case {
    bool present;
    const char* text;
    int mode;
    const char* after;
  } cases[] = {{true, "0", 3, "1"}, {true, "abc", 2, "1"}, {true, "2.5", 3, "2.5"}, {true, "0", 1, "0"}};
  for (const Case& c : cases) {
    pageLook.present = c.present;
    pageLook.text = c.text;
    table->SetAutoScroll(c.mode);
    EXPECT_STREQ(c.after, pageLook.text) << c.text << " in mode " << c.mode;
    EXPECT_EQ(table->GetAutoScrollMode(), c.mode);
  }
  pageLook.present = false;
  table->SetAutoScroll(3);
  EXPECT_EQ(table->GetAutoScrollMode(), 3) << "without the setting a second is taken";
  // Switches scrolling off again, so no page timer is left running when the test ends.
  table->SetAutoScroll(-1);
}

TEST_F(TableInput, TheRedrawTimerWaitsForItsFrame) {
  FramedTable* table = Table(&host);
  table->frame = &frame;
  pages.active = &other;
  // The redraw timer's id is the table's own address, which tells it from timer 30041. The period
  // of 100 seconds keeps a real tick from coming in between the two sent by hand.
  table->m_nRedrawTimer = table->SetTimer(reinterpret_cast<UINT_PTR>(table), 100000, nullptr);
  table->SendMessage(WM_TIMER, reinterpret_cast<WPARAM>(table), 0);
  // The tick is not used up: the timer stays set, so the redraw is put off until the table's frame
  // is the active one.
  EXPECT_NE(table->m_nRedrawTimer, 0u) << "another frame is active";
  pages.active = &frame;
  table->SendMessage(WM_TIMER, reinterpret_cast<WPARAM>(table), 0);
  EXPECT_EQ(table->m_nRedrawTimer, 0u);
}

// The cases run one after another on the same recorders, so each depends on what the earlier ones
// left in `frame.log` and `pages.calls`. With a table given, OpenContractChart returns null even
// when the chart is opened; what it did has to be read from the recorders. Without a table it
// returns the frame it opened.
TEST_F(TableInput, ChartOpeningPaths) {
  StockUserBlock block;
  block.codeInfo.type = 0x1401;
  std::memcpy(block.codeInfo.code, "BK0001", 6);
  std::strncpy(block.blockName, "有色金属", sizeof block.blockName);
  StockUserInfo index;
  index.codeInfo.type = 0x1100;  // an index of the Shanghai market
  std::memcpy(index.codeInfo.code, "1A0001", 6);
  FramedTable* table = Table(&host);
  table->frame = &frame;
  pages.active = &frame;
  pages.defaultFrame = &other;
  pages.view = &pageView;

  EXPECT_EQ(CQVGridTable::OpenContractChart(nullptr, table, nullptr, 0), nullptr);
  EXPECT_EQ(CQVGridTable::OpenContractChart(&block, table, nullptr, VK_F5), nullptr);
  EXPECT_TRUE(frame.log.empty()) << "F5 on a block does nothing";
  // Return on a block opens no page: the frame gets a drag record that carries the block's name,
  // with 4101 as wParam.
  EXPECT_EQ(CQVGridTable::OpenContractChart(&block, table, nullptr, VK_RETURN), nullptr);
  ASSERT_EQ(frame.log.size(), 1u);
  EXPECT_EQ(frame.log[0].message, RegisteredMessage(MessageId::CompileDragData));
  EXPECT_EQ(frame.log[0].wParam, 4101u);
  EXPECT_EQ(frame.log[0].name, "有色金属");

  // This bit makes the chart open in place: the page view is sent command 30024 itself, provided
  // that it takes the trend command. With takesTrend 0 nothing is sent and nothing is opened
  // elsewhere either.
  pages.inPlace = 0x1000000;
  EXPECT_EQ(CQVGridTable::OpenContractChart(&stocks[0], table, &pageView, 0), nullptr);
  EXPECT_TRUE(pageView.log.empty()) << "the drawing object does not ask for the trend";
  pages.takesTrend = 1;
  EXPECT_EQ(CQVGridTable::OpenContractChart(&stocks[0], table, &pageView, 0), nullptr);
  ASSERT_EQ(pageView.log.size(), 1u);
  EXPECT_EQ(pageView.log[0].wParam, 30024u);
  // Without the bit, the cases that follow open their chart through a frame again.
  pages.inPlace = 0;

  EXPECT_EQ(CQVGridTable::OpenContractChart(&index, table, nullptr, VK_RETURN), nullptr);
  // `calls` has not been cleared up to here, so the exact match also shows that the block and
  // in-place cases asked nothing of the pages. The list handed over is the table's three stocks,
  // although the index is not one of them.
  EXPECT_EQ(pages.calls, (std::vector<std::string>{"loading off", "default 1A0001", "loading on",
                                                   "show 1A0001 3 mode 0", "refresh"}));
  pages.calls.clear();
  EXPECT_EQ(CQVGridTable::OpenContractChart(&index, nullptr, nullptr, VK_RETURN), &other) << "no table: the frame";

  pages.calls.clear();
  // A page name for 30024 replaces the default page: the page is opened by its name, with no
  // loading switch before or after it and no refresh at the end.
  pages.pageName = "分时走势";
  EXPECT_EQ(CQVGridTable::OpenContractChart(&stocks[1], table, nullptr, VK_RETURN), nullptr);
  EXPECT_EQ(pages.calls, (std::vector<std::string>{"page 分时走势", "show AU0001 3 mode 0"}));
  pages.calls.clear();
  // Loading is switched on again even if no frame comes back. Otherwise a failed opening would
  // leave it off.
  pages.defaultFrame = nullptr;
  pages.pageName = "";
  EXPECT_EQ(CQVGridTable::OpenContractChart(&stocks[1], table, nullptr, VK_RETURN), nullptr);
  EXPECT_EQ(pages.calls, (std::vector<std::string>{"loading off", "default AU0001", "loading on"}))
      << "no frame opened: nothing shown";
}

// A table inside a page view with a container, in a host that records the
// unit toggle of the split view around it.
class ContainedTable : public FramedTable {
 public:
  CWnd* GetPageView() override { return page; }
  // 1 stands for a container found around the page, 0 for none.
  int FindContainer() override { return container; }
  CWnd* page = nullptr;
  int container = 1;
};
class SplitHost : public PagesHost {
 public:
  StockUserInfo* GetPageStock(CWnd*) override { return stock; }
  // Records whether a window came along, so a call with null cannot pass for a proper "unit".
  bool ToggleSplitUnit(CWnd* window) override {
    calls.push_back(window ? "unit" : "unit of nothing");
    return true;
  }
  StockUserInfo* stock = nullptr;
};

// Runs the same double click with a container and without one; the chart opening itself leaves
// calls in both rounds, so the unit toggle is told apart by its place and its number.
TEST(TableSplitUnit, ADoubleClickInAContainedPageTableTogglesTheUnitBeforeOpeningTheChart) {
  TestLook look;
  HostWindow host;
  CWnd pageView;
  pageView.Create(nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), &host, 9);
  StockUserInfo stock;
  stock.codeInfo.type = 0x6100;
  std::memcpy(stock.codeInfo.code, "AU9999", 6);
  std::strncpy(stock.name, "gold", sizeof stock.name);
  for (int container : {1, 0}) {
    // Made inside the loop, so each round has a newly installed host with empty `calls`.
    SplitHost split;
    split.stock = &stock;
    ContainedTable* table = new ContainedTable;
    table->AddColumn(ColumnId::Name);
    table->AddColumn(ColumnId::Price);
    ASSERT_NE(0u, table->Create(CRect(0, 0, 300, 200), &host, 0));
    GridTableInit setup;
    setup.rows = 3;
    table->InitTable(setup);
    table->page = &pageView;
    table->container = container;
    CRect cell;
    // The click point is taken from the cell's own rectangle, so the test does not depend on
    // column widths or row heights.
    table->GetCellRect(1, 1, &cell);
    table->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(cell.CenterPoint().x, cell.CenterPoint().y));
    // Has to come before calls[0] is read, which would be undefined on an empty vector.
    ASSERT_FALSE(split.calls.empty()) << container;
    EXPECT_EQ(split.calls[0] == "unit", container == 1) << split.calls[0];
    EXPECT_EQ(std::count(split.calls.begin(), split.calls.end(), "unit"), container)
        << "once, and only with a container";
    // The table goes while the host of this round is still installed.
    table->DestroyWindow();
  }
}

// Counts what the table posts.
class CountingRequests : public QuoteRequests {
 public:
  CountingRequests() { InstallQuoteRequests(this); }
  ~CountingRequests() override { InstallQuoteRequests(nullptr); }
  bool PostRequestPackets(BYTE, const std::vector<RequestPacket>& packets, int) override {
    // Counts packets, not calls: one call with three packets adds three.
    posted += static_cast<int>(packets.size());
    return true;
  }
  int posted = 0;
};

TEST_F(TableInput, FunctionKeysReachTheFrameAndTheOwnBlockPage) {
  FramedTable* table = Table(&host);
  table->SendMessage(WM_KEYDOWN, VK_F12, 0);
  // Windows delivers F10 as a system key because it also activates the menu bar, so it is sent as
  // WM_SYSKEYDOWN here.
  table->SendMessage(WM_SYSKEYDOWN, VK_F10, 0);
  table->SendMessage(WM_KEYDOWN, VK_F6, 0);
  EXPECT_TRUE(frame.log.empty()) << "no active frame: the keys do nothing";
  // F6 opens its system page even without an active frame. That page gives back no frame here, and
  // the own block is not shown.
  EXPECT_EQ(pages.calls, std::vector<std::string>{"system 26201 1"});
  pages.calls.clear();
  pages.active = &frame;
  pages.defaultFrame = &other;
  pages.view = &pageView;
  table->SendMessage(WM_KEYDOWN, VK_F12, 0);
  table->SendMessage(WM_SYSKEYDOWN, VK_F10, 0);
  table->SendMessage(WM_SYSKEYDOWN, VK_F9, 0);
  table->SendMessage(WM_KEYDOWN, VK_F6, 0);
  // Four keys were pressed but two reach the frame: F6 goes through the pages, and F9 sends it
  // nothing.
  ASSERT_EQ(frame.log.size(), 2u);
  EXPECT_EQ(frame.log[0].wParam, 28912u) << "order entry";
  EXPECT_EQ(frame.log[1].wParam, 30025u) << "contract information";
  EXPECT_EQ(pages.calls, (std::vector<std::string>{"system 26201 1", "own block"}));

  // Installed only now, so packets posted by the table earlier in the test are not in the count.
  CountingRequests requests;
  table->SendMessage(WM_USER + 100, 1, 0);
  EXPECT_EQ(requests.posted, 0) << "wParam 1 is the display hook";
  table->SendMessage(WM_USER + 100, 0, 0);
  EXPECT_EQ(requests.posted, 1);
}

TEST_F(TableInput, ARightClickBelowAnEmptyTableAsksThePageForItsMenu) {
  FramedTable* table = Table(&host, 0);
  // This is the window the table turns to for the page's menu when the click hits no row.
  table->m_pDropTargetWnd = &pageView;
  table->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(100, 200));
  EXPECT_EQ(pages.calls, std::vector<std::string>{"menu 31906"});
  CRect heading;
  table->GetCellRect(0, 1, &heading);
  // A click on the heading just stores the column; the page is not asked for its menu again, so
  // `calls` keeps its single entry.
  table->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(heading.CenterPoint().x, heading.CenterPoint().y));
  EXPECT_EQ(table->m_nMenuColumn, 1) << "a heading remembers its column for the menu";
  EXPECT_EQ(pages.calls.size(), 1u);
  EXPECT_TRUE(pages.activated.empty()) << "no child frame, no pane to activate";
}

TEST_F(TableInput, ARightClickMakesTheTablesPageTheActivePaneOfItsFrame) {
  // Both a window and a grid page view, so the table can recognise its parent as the page it lies
  // in.
  class PageView : public CWnd, public GridPageView {
   public:
    CRect GetDrawRect() override { return CRect(0, 0, 400, 300); }
  } page;
  page.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &host, 10);
  FramedTable* inPage = Table(&page);
  inPage->frame = &frame;
  inPage->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(100, 200));
  ASSERT_EQ(pages.activated.size(), 1u);
  EXPECT_EQ(pages.activated[0].first, &frame);
  // The pair holds CWnd pointers, so `page` is compared by its CWnd base.
  EXPECT_EQ(pages.activated[0].second, &page) << "the page the table lies in";
  inPage->DestroyWindow();

  FramedTable* alone = Table(&host);
  alone->frame = &frame;
  alone->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(100, 200));
  ASSERT_EQ(pages.activated.size(), 2u);
  // The frame is told in this case too, but with a null pane.
  EXPECT_EQ(pages.activated[1].second, nullptr) << "outside a page there is no page to activate";
}

}  // namespace
