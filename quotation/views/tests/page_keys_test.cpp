// The page's key table: F5 between trend and K-line by display kind, F7 and
// F8 through the periods (a period handed over whole by the frame's period
// commands), the request a key made shown by the frame's current page,
// Insert and F12 as the frame's commands; the key a trend pane hands on;
// F3 and F4 as the lead index displays, the keyboard wizard's shortcut
// numbers as the keys they stand for (not with Ctrl), and an instrument
// handed to the chart to overlay.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "quotation/chart/ChartItems.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/trend/StockTrendPane.h"
#include "quotation/views/PageFrame.h"
#include "quotation/views/ViewCutPage.h"

using namespace cutpage;

namespace page_keys_tests {

// A pane that shows one instrument and keeps the keys it sees.
class StockPane : public CQVDrawObj {
 public:
  StockPane() : CQVDrawObj(RECT{0, 0, 100, 100}) {
    Show(1, nullptr);
    memset(&stock.codeInfo, 0, sizeof stock.codeInfo);
    stock.codeInfo.type = 0x1101;
    SetFixedText(stock.codeInfo.code, sizeof stock.codeInfo.code, "600000");
  }
  StockUserInfo* GetStock() override { return withStock ? &stock : nullptr; }
  int OnKeyDown(UINT key, UINT, UINT, CQVView*) override {
    keys.push_back(key);
    return 0;
  }
  StockUserInfo stock;
  bool withStock = true;
  std::vector<UINT> keys;
};

// A page whose showing of a request is counted, not built.
class KeyPage : public CViewCutPage {
 public:
  int ShowRequest(DisplayRequest* request, bool, bool, int, bool) override {
    shown.push_back(*request);
    displayRequest = *request;
    return 0;
  }
  void PrepareData() override { ++prepared; }
  int OnIndexDisplay(UINT id) override {
    indexDisplays.push_back(id);
    return 1;
  }
  CWnd* OpenSystemPageById(int id) override {
    opened.push_back(id);
    return analysis;
  }
  std::vector<DisplayRequest> shown;
  std::vector<UINT> indexDisplays;
  std::vector<int> opened;
  CWnd* analysis = nullptr;
  int prepared = 0;
};

// The page frame window: it keeps the commands it is given.
class FrameWindow : public CWnd {
 public:
  FrameWindow() {
    CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 800, 600, nullptr, 0);
    RegisterPageFrame(this, &state);
  }
  ~FrameWindow() override {
    UnregisterPageFrame(this);
    DestroyWindow();
  }
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    commands.push_back(LOWORD(wParam));
    return TRUE;
  }
  CPageFrameState state;
  std::vector<UINT> commands;
};

class PageKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (KeyPage* page : {&page, &other}) {
      ASSERT_TRUE(page->CreateView(&frame, CRect(0, 0, 300, 200), 1));
      frame.state.pages.push_back(page);
    }
    page.AddObject(&pane);
    page.activePane = &pane;
    frame.state.currentPage = &page;
  }
  void TearDown() override {
    for (KeyPage* one : {&page, &other}) one->RemoveAllObjects();
  }
  void Show(int32_t kind, uint32_t flags) {
    page.displayRequest = DisplayRequest();
    page.displayRequest.kind = kind;
    page.displayRequest.flags = flags;
    page.shown.clear();
  }
  LRESULT Key(UINT key, UINT repeat = 1, UINT high = 0) {
    return page.SendMessage(WM_KEYDOWN, key, MAKELPARAM(repeat, high));
  }
  FrameWindow frame;
  KeyPage page, other;
  StockPane pane;
};

}  // namespace page_keys_tests

using namespace page_keys_tests;

TEST(PageKeyPeriods, TheNextAndThePreviousPeriod) {
  const struct {
    int from, next, previous;
  } cases[] = {{1, 2, 9}, {4, 5, 3}, {5, 6, 4}, {6, 7, 5}, {7, 8, 6}, {9, 1, 8}, {10, 6, 6}, {0, 6, 6}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.next, NextKLinePeriod(c.from)) << c.from;
    EXPECT_EQ(c.previous, PreviousKLinePeriod(c.from)) << c.from;
  }
}

TEST_F(PageKeysTest, FFiveTurnsTheRequestByItsKindAndThePageShowsIt) {
  const struct {
    int32_t kind;
    uint32_t flags;
    int32_t kindAfter;  // 0: nothing shown
    uint32_t flagsAfter;
  } cases[] = {
      {96, 0x30, 105, 0x06},             // a trend becomes the day K-line
      {96, 0x1234, 105, 0x1206},         // the sub-figure's high byte stays
      {105, 0x30007, 96, 0x30},          // a K-line becomes the trend
      {105, 0x1207, 96, 0x1230},         //
      {114, 0, 96, 0x30},                // a special display too
      {16, 0x00020010, 36, 0x00000006},  // an index display becomes its index K-line
      {40, 0x00000010, 36, 0x00000006},  //
      {24, 0x10, 0, 0},                  // the multi-index displays stay
      {33, 0x10, 0, 0},                  //
      {34, 0x10, 0, 0},                  //
      {35, 0x10, 0, 0},                  //
      {130, 0x8100, 0, 0},               // a report has no chart to turn
  };
  for (const auto& c : cases) {
    Show(c.kind, c.flags);
    pane.keys.clear();
    Key(VK_F5);
    if (!c.kindAfter) {
      EXPECT_TRUE(page.shown.empty()) << c.kind;
      EXPECT_EQ(std::vector<UINT>{VK_F5}, pane.keys) << c.kind << ": the pane has the key";
      continue;
    }
    ASSERT_EQ(1u, page.shown.size()) << c.kind;
    EXPECT_EQ(c.kindAfter, page.shown[0].kind) << c.kind;
    EXPECT_EQ(c.flagsAfter, page.shown[0].flags) << c.kind;
    EXPECT_EQ(0x1101, page.shown[0].code.type) << "the current instrument";
    EXPECT_TRUE(pane.keys.empty()) << c.kind << ": the key was the page's";
  }
  EXPECT_EQ(7, page.prepared) << "each page shown asks for its data";
}

TEST_F(PageKeysTest, FSevenAndFEightStepThePeriodOrTakeTheOneHandedOver) {
  const UINT parent = RegisteredMessage(MessageId::ParentMsg) & 0xFFFF;
  const struct {
    UINT key, repeat, high;
    int32_t kind;
    uint32_t flags;
    int32_t kindAfter;
    uint32_t flagsAfter;
  } cases[] = {
      {VK_F8, 1, 0, 105, 0x30005, 105, 0x30006},        // 5 to the day
      {VK_F8, 1, 0, 105, 0x30009, 105, 0x30001},        // the multi-day back to one minute
      {VK_F7, 1, 0, 105, 0x30001, 105, 0x30009},        //
      {VK_F7, 1, 0, 105, 0x30007, 105, 0x30006},        //
      {VK_F8, 1, 0, 96, 0x30, 105, 0x06},               // F8 on a trend is F5
      {VK_F7, 1, 0, 96, 0x30, 105, 0x30001},            // F7 on a trend: the first period
      {VK_F7, 1, 0, 96, 0x1230, 105, 0x31201},          // with its low half's high byte
      {VK_F8, parent, 7, 105, 0x30006, 105, 0x30007},   // the frame's week
      {VK_F8, parent, 10, 105, 0x30006, 105, 0x3000A},  // its 180 minutes
      {VK_F8, parent, 2, 96, 0x30, 105, 0x30002},       // a trend takes the period too
      {VK_F8, 3, 3, 105, 0x30006, 105, 0x30007},        // equal arguments are no F8 period
      {VK_F7, 3, 3, 105, 0x30006, 105, 0x30003},        // but F7's
      {VK_F8, parent, 11, 105, 0x30006, 105, 0x30007},  // no period beyond 10
  };
  for (const auto& c : cases) {
    Show(c.kind, c.flags);
    Key(c.key, c.repeat, c.high);
    ASSERT_EQ(1u, page.shown.size()) << c.key << " " << c.high << " on " << c.kind;
    EXPECT_EQ(c.kindAfter, page.shown[0].kind) << c.key << " " << c.high << " on " << c.kind;
    EXPECT_EQ(c.flagsAfter, page.shown[0].flags) << c.key << " " << c.high << " on " << c.kind;
  }
  // without a current instrument F8 does nothing of its own
  pane.withStock = false;
  Show(105, 0x30006);
  Key(VK_F8);
  EXPECT_TRUE(page.shown.empty());
}

TEST_F(PageKeysTest, AKeyRequestIsShownByTheFramesCurrentPageAndInsertAndFTwelveAreTheFramesCommands) {
  // the key came to a page that is not the frame's current one
  frame.state.currentPage = &other;
  Show(96, 0x30);
  Key(VK_F5);
  EXPECT_TRUE(page.shown.empty());
  ASSERT_EQ(1u, other.shown.size());
  EXPECT_EQ(105, other.shown[0].kind);
  EXPECT_EQ(1, other.prepared);
  EXPECT_EQ(96, page.displayRequest.kind) << "the page that passed the key on keeps its request";
  // Insert and F12 are commands of the page's frame, which the pane never sees
  pane.keys.clear();
  Key(VK_INSERT);
  Key(VK_F12);
  EXPECT_EQ((std::vector<UINT>{30008, 28912}), frame.commands);
  EXPECT_TRUE(pane.keys.empty());
  // a key the table does not know is the pane's
  Key(VK_LEFT);
  EXPECT_EQ(std::vector<UINT>{VK_LEFT}, pane.keys);
}

TEST_F(PageKeysTest, APanningPaneKeepsTheKeys) {
  pane.AddStyle(PanPaneStyle);
  Show(105, 0x30006);
  Key(VK_F5);
  EXPECT_TRUE(page.shown.empty());
  EXPECT_EQ(std::vector<UINT>{VK_F5}, pane.keys);
}

// Enter on a trend pane with no code it knows: the pane hands its page the
// key it stands for, F5, which turns the trend to the day K-line once the
// pane's own key is done; a command without a key does nothing.
TEST_F(PageKeysTest, TheKeyATrendPaneHandsOnForAnUnknownCodeIsThePagesF5) {
  Show(96, 0x30);
  EXPECT_EQ(0, page.OnObjectCommand(ViewCommand::UnknownCode, nullptr));
  EXPECT_EQ(1, page.OnObjectCommand(ViewCommand::UnknownCode, reinterpret_cast<void*>(uintptr_t{VK_F5})));
  EXPECT_TRUE(page.shown.empty()) << "not inside the pane's key";
  MSG msg;
  while (::PeekMessage(&msg, page.GetSafeHwnd(), 0, 0, PM_REMOVE)) ::DispatchMessage(&msg);
  ASSERT_EQ(1u, page.shown.size());
  EXPECT_EQ(105, page.shown[0].kind);
  EXPECT_EQ(0x06u, page.shown[0].flags);
}

namespace page_keys_tests {
// Ctrl held (the thread's key state) while it lives.
struct CtrlHeld {
  CtrlHeld() { Set(0x80); }
  ~CtrlHeld() { Set(0); }
  static void Set(BYTE state) {
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    keys[VK_CONTROL] = state;
    ::SetKeyboardState(keys);
  }
};

void Type(const char* text) {
  qshell::TypedInput& typed = qshell::GetTypedInput();
  typed.Clear();
  strncpy(typed.text, text, sizeof typed.text - 1);
}

// A pane that keeps the drop records the page hands it.
class DropPane : public CCutBase {
 public:
  int ApplyDropData(int first, const void* second) override {
    const auto* record = static_cast<const CutDropRecord*>(second);
    drops.push_back({first, record->kind, record->payload, record->sender});
    return 1;
  }
  struct Drop {
    int first;
    int32_t kind;
    void* payload;
    CWnd* sender;
  };
  std::vector<Drop> drops;
};
}  // namespace page_keys_tests

// F3 and F4 show the Shanghai and the Shenzhen lead index (28467, 28476)
// on the page, not for a request of kind 1; a part of a page hands the key
// to the technical-analysis page, which shows the display itself. The
// wizard's "03" and "04" with Enter are those keys; Ctrl+Enter leaves the
// key to the pane.
TEST_F(PageKeysTest, FThreeAndFFourShowTheLeadIndexDisplaysAlsoAsTheWizardsNumbers) {
  Show(105, 0x30006);
  Key(VK_F3);
  Key(VK_F4);
  EXPECT_EQ((std::vector<UINT>{28467, 28476}), page.indexDisplays);
  EXPECT_TRUE(pane.keys.empty()) << "the keys were the page's";
  Show(1, 0);
  page.indexDisplays.clear();
  Key(VK_F3);
  EXPECT_TRUE(page.indexDisplays.empty());

  Show(96, 0x30);
  for (const char* typed : {"03", "04"}) {
    Type(typed);
    Key(VK_RETURN);
    EXPECT_STREQ("", qshell::GetTypedInput().text) << "the number is read once";
  }
  EXPECT_EQ((std::vector<UINT>{28467, 28476}), page.indexDisplays);
  page.indexDisplays.clear();
  pane.keys.clear();
  {
    CtrlHeld ctrl;
    Type("03");
    Key(VK_RETURN);
  }
  EXPECT_TRUE(page.indexDisplays.empty());
  EXPECT_EQ(std::vector<UINT>{VK_RETURN}, pane.keys) << "Ctrl+Enter is the pane's";
  Type("");

  // a part of a page: the technical-analysis page in its own frame
  FrameWindow analysisFrame;
  KeyPage analysisPage;
  ASSERT_TRUE(analysisPage.CreateView(&analysisFrame, CRect(0, 0, 300, 200), 1));
  analysisFrame.state.pages.push_back(&analysisPage);
  analysisFrame.state.currentPage = &analysisPage;
  page.analysis = &analysisFrame;
  page.m_dwViewStyle |= 2;
  Show(105, 0x10006);
  Key(VK_F4);
  EXPECT_EQ(std::vector<int>{-1}, page.opened);
  EXPECT_TRUE(page.indexDisplays.empty());
  EXPECT_EQ(std::vector<UINT>{28476}, analysisPage.indexDisplays);
  // the technical-analysis page is the page itself, or none opens
  analysisFrame.state.currentPage = &page;
  Key(VK_F3);
  EXPECT_EQ(std::vector<UINT>{28467}, page.indexDisplays);
  page.analysis = nullptr;
  page.indexDisplays.clear();
  Key(VK_F3);
  EXPECT_TRUE(page.indexDisplays.empty());
  page.m_dwViewStyle &= ~2u;
  analysisPage.DestroyWindow();
}

// An instrument handed to the page to overlay ({13, the page, the
// instrument}, as 叠加品种 and the wizard's choice with Ctrl send it) goes
// to the active pane as a drop of that instrument on the price figure
// (0x20000); a record of another kind or without an instrument does not.
TEST_F(PageKeysTest, AnInstrumentToOverlayGoesToTheActivePanesPriceFigure) {
  DropPane chart;
  page.activePane = &chart;
  StockUserInfo stock;
  OverlayStockRecord record;
  record.view = &page;
  record.stock = &stock;
  EXPECT_EQ(1, page.SendMessage(ChartModeMessage, OverlayStockFlag, reinterpret_cast<LPARAM>(&record)));
  OverlayStockRecord empty;
  empty.view = &page;
  page.SendMessage(ChartModeMessage, OverlayStockFlag, reinterpret_cast<LPARAM>(&empty));
  OverlayStockRecord other = record;
  other.code = 12;
  page.SendMessage(ChartModeMessage, OverlayStockFlag, reinterpret_cast<LPARAM>(&other));
  page.activePane = &pane;
  ASSERT_EQ(1u, chart.drops.size());
  EXPECT_EQ(0x20000, chart.drops[0].first);
  EXPECT_EQ(13, chart.drops[0].kind);
  EXPECT_EQ(&stock, chart.drops[0].payload);
}
