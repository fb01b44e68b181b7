// What a page frame knows of its pages through the page views: the pane
// command of "Compile Update Data" reaches every page of the active page's
// pane list and the page itself last, the frame's active quote view,
// page view and current pane are the frame's page state, the quote
// requests the frame collects are its active page's, and a page shown with
// the activation flag becomes the frame's current page with its right-hand
// panel following it; a favourite dropped on the frame reaches the active
// page's pane as formula groups.
#include <gtest/gtest.h>

#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formulary/engine/LineRecords.h"
#include "quotation/foundation/config/Favorites.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/RequestBatch.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/foundation/tests/test_market.h"
#include "formulary/engine/LineRecords.h"
#include "quotation/shell/FrameServices.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/FramePanes.h"
#include "quotation/shell/FrameServices.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/tests/pump_until.h"
#include "quotation/views/PageFrame.h"
#include "quotation/views/PagePanes.h"
#include "quotation/views/PageTableHost.h"
#include "quotation/views/TabManagerView.h"
#include "quotation/views/ViewCutPage.h"

namespace {

std::vector<std::string> g_commands;

// A pane that logs the commands it takes, builds a four-byte request under
// the asker's serial and shows an instrument.
class LoggingPane : public CQVDrawObj {
 public:
  explicit LoggingPane(const char* name) : CQVDrawObj(RECT{0, 0, 100, 100}), name_(name) {
    Show(1, nullptr);
    memset(&stock.codeInfo, 0, sizeof stock.codeInfo);
    stock.codeInfo.type = 0x1101;
    memcpy(stock.codeInfo.code, "600000", 6);
  }
  int OnCommand(UINT command, CQVView*) override {
    g_commands.push_back(name_ + " " + std::to_string(command));
    return 1;
  }
  void* MakeAskData(void*, int serial, int, int16_t* length, int, int, int) override {
    serials.push_back(serial);
    *length = 4;
    return new uint8_t[4]{uint8_t(serial), 1, 2, 3};
  }
  StockUserInfo* GetStock() override { return &stock; }
  std::string name_;
  std::vector<int> serials;
  StockUserInfo stock;
};

// A right-hand panel manager as a chart page asks it: the market, the
// panel type and the instrument it follows.
class PanelPane : public LoggingPane, public PanelRolePane {
 public:
  PanelPane() : LoggingPane("panel") {}
  short PanelCodeType() const override { return codeType; }
  void SetPanelCodeType(short type) override { codeType = type; }
  int PanelType() const override { return panelType; }
  void SetPanelType(int type) override { panelType = type; }
  const StockUserInfo* PanelStock() const override { return shown; }
  void ShowPanelStock(StockUserInfo* stock) override { shown = stock; }
  short codeType = 0x6101;
  int panelType = -1;
  StockUserInfo* shown = nullptr;
};

// A page that keeps the formula groups it hands to its panes.
class GroupsPage : public CViewCutPage {
 public:
  LRESULT PassToPane(CQVBase* pane, WPARAM code, LPARAM record) override {
    if (code == tabstrip::PaneGroupsCode && record) {
      groupPanes.push_back(pane);
      paneGroups.push_back(*reinterpret_cast<const FormulaGroupList*>(record));
    }
    return 0;
  }
  std::vector<CQVBase*> groupPanes;
  std::vector<FormulaGroupList> paneGroups;
};

class PagePanesTest : public ::testing::Test {
 protected:
  // The page frames' hooks doing nothing.
  static qshell::FrameHooks FixtureHooks() {
    qshell::FrameHooks hooks;
    hooks.openFormulary = [](HWND) { return false; };
    hooks.connectAll = [](CQVChildFrame*) { return true; };
    return hooks;
  }
  void SetUp() override {
    InstallPageTableHost();
    InstallPagePanes();
    g_commands.clear();
    qshell::SetFrameHooks(FixtureHooks());
    qshell::ResetFirstFrameFlags();
    main_ = new CMainFrame;
    ASSERT_TRUE(main_->CreateMainFrame("Quotation"));
    app_.m_pMainWnd = main_;
    frame_ = new CChildFrame;
    qshell::FramePage record;
    record.name = "分析";
    ASSERT_TRUE(frame_->CreatePageFrame(main_, record));
    // the frame's page tree: the root page and two pages in its array
    for (auto [page, id] : {std::pair{&root_, 1}, {&left_, 2}, {&right_, 3}}) {
      ASSERT_TRUE(page->CreateView(frame_, CRect(0, 0, 300, 200), id));
    }
    for (auto [page, pane] : {std::pair{&root_, &rootPane_}, {&left_, &leftPane_}, {&right_, &rightPane_}}) {
      page->AddObject(pane);
      page->activePane = pane;
    }
    state_.pages = {&left_, &root_, &right_};
    state_.frameView = &root_;
    RegisterPageFrame(frame_, &state_);
  }
  void TearDown() override {
    // A request batch still held back leaves now, while the panes whose
    // instruments its push list names live, and on no test's send routine.
    qshell::SetFrameHooks(FixtureHooks());
    EXPECT_TRUE(PumpUntil([] { return GetPendingBatchCount() == 0; }));
    UnregisterPageFrame(frame_);
    for (CViewCutPage* page : {&root_, &left_, &right_}) {
      page->RemoveAllObjects();
      page->DestroyWindow();
    }
    RemovePagePanes();
    RemovePageTableHost();
    qshell::RecordActiveChildFrame(nullptr);
    qshell::SetFrameHooks(qshell::FrameHooks());
    app_.m_pMainWnd = nullptr;
    main_->DestroyWindow();
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  TempProgramFolder folder_;
  CWinApp app_{"Quotation"};
  CMainFrame* main_ = nullptr;
  CChildFrame* frame_ = nullptr;
  GroupsPage root_, left_, right_;
  LoggingPane rootPane_{"root"}, leftPane_{"left"}, rightPane_{"right"};
  CPageFrameState state_;
};

TEST_F(PagePanesTest, CompileUpdateDataReachesEveryPaneOfTheActivePageAndThePageLast) {
  EXPECT_EQ(&root_, frame_->GetActiveQuoteView()) << "before any pane is current the root page";
  EXPECT_EQ(&root_, frame_->GetActiveCutPage());
  EXPECT_EQ(nullptr, frame_->GetCurrentPane());
  // the main frame hands the message to every page frame
  main_->SendMessage(RegisteredMessage(MessageId::CompileUpdateData), 29100, 0);
  EXPECT_EQ((std::vector<std::string>{"left 29100", "right 29100", "root 29100"}), g_commands);

  // a pane made current is the frame's current pane and the view asked last
  g_commands.clear();
  frame_->SetActivePane(&right_);
  EXPECT_EQ(&right_, state_.currentPage);
  EXPECT_EQ(&right_, frame_->GetCurrentPane());
  EXPECT_EQ(&right_, frame_->GetActiveCutPage());
  frame_->SendMessage(RegisteredMessage(MessageId::CompileUpdateData), 29101, 0);
  EXPECT_EQ((std::vector<std::string>{"left 29101", "root 29101", "right 29101"}), g_commands);

  // the pane refresh redraws the pages instead of reaching their panes
  g_commands.clear();
  EXPECT_EQ(0, frame_->RefreshPanePages());
  frame_->RedrawAllPanes();
  EXPECT_TRUE(g_commands.empty());

  // a pane whose window went is no longer current: the root page again
  right_.DestroyWindow();
  EXPECT_EQ(nullptr, frame_->GetCurrentPane());
  EXPECT_EQ(&root_, frame_->GetActiveCutPage());
  frame_->SendMessage(RegisteredMessage(MessageId::CompileUpdateData), 29102, 0);
  EXPECT_EQ((std::vector<std::string>{"left 29102", "root 29102"}), g_commands);

  // an activation makes the frame's page current again
  state_.currentPage = nullptr;
  auto* other = new CChildFrame;
  qshell::FramePage record;
  record.name = "另一页";
  ASSERT_TRUE(other->CreatePageFrame(main_, record));
  other->MDIActivate();
  EXPECT_EQ(nullptr, state_.currentPage);
  frame_->MDIActivate();
  EXPECT_EQ(&root_, state_.currentPage);
  EXPECT_EQ(&root_, frame_->GetCurrentPane());

  // without the page views a frame has no page to tell
  g_commands.clear();
  RemovePagePanes();
  EXPECT_EQ(nullptr, frame_->GetActiveCutPage());
  frame_->SendMessage(RegisteredMessage(MessageId::CompileUpdateData), 29103, 0);
  EXPECT_TRUE(g_commands.empty());
}

// Makes a frame a split page; the frame is no SplitFrame, so its page id is
// reached through the member, not through a cast of the frame.
struct SplitFrame : CChildFrame {
  static void BecomeSplitPage(CChildFrame* frame) { frame->*(&SplitFrame::m_nPageId) = qshell::SplitPageId; }
};

TEST_F(PagePanesTest, TheFrameCollectsItsActivePagesRequestAndInstrument) {
  frame_->SetActivePane(&left_);
  StockList stocks;
  RequestList requests;
  LengthList lengths;
  CQVBaseMainFrame& base = *frame_;
  EXPECT_EQ(1, base.MakeViewRequests(&stocks, 9, &requests, &lengths));
  ASSERT_EQ(1u, requests.size());
  ASSERT_EQ(1u, lengths.size());
  EXPECT_EQ(4, lengths[0]);
  EXPECT_EQ(9, requests[0][0]) << "under the asker's serial";
  EXPECT_EQ((std::vector<int>{9}), leftPane_.serials);
  EXPECT_EQ((StockList{&leftPane_.stock}), stocks);
  for (uint8_t* packet : requests) delete[] packet;

  // the frame's own request and view are its active page's
  int16_t length = 0;
  uint8_t* own = frame_->MakeAskData(12, &length);
  ASSERT_NE(nullptr, own);
  EXPECT_EQ(4, length);
  EXPECT_EQ(12, own[0]);
  delete[] own;
  EXPECT_EQ(&left_, frame_->GetActiveChartView());
  EXPECT_EQ(left_.GetDisplayRequest(), base.GetViewRequest());
  leftPane_.serials.clear();
  leftPane_.serials.push_back(9);

  // the push stocks of a batch: the instrument once, and no request built
  // (the pane would take the batch's serial as its own)
  EXPECT_EQ(1, base.GetPushStocks(&stocks, 10, nullptr, nullptr));
  EXPECT_EQ((std::vector<int>{9}), leftPane_.serials);

  // a split page asks each page of its pane list
  stocks.clear();
  requests.clear();
  lengths.clear();
  SplitFrame::BecomeSplitPage(frame_);
  EXPECT_EQ(3, base.MakeViewRequests(&stocks, 11, &requests, &lengths));
  EXPECT_EQ(3u, requests.size());
  EXPECT_EQ((StockList{&leftPane_.stock, &rootPane_.stock, &rightPane_.stock}), stocks);
  for (uint8_t* packet : requests) delete[] packet;
}

TEST_F(PagePanesTest, TheFramesCommandsReachTheActivePageAndItsInstrument) {
  frame_->SetActivePane(&right_);
  // a pane command of the menus goes to the active page's pane
  frame_->SendMessage(WM_COMMAND, 29180);
  EXPECT_EQ((std::vector<std::string>{"right 29180"}), g_commands);
  EXPECT_EQ(&rightPane_.stock, frame_->CurrentContract());
  // the self-selected block takes the page's instrument and gives it back
  std::filesystem::create_directories(folder_.Native("Block"));
  ASSERT_EQ(1, GetPublicData()->ModifyBlockFile("自选板块", 2, nullptr, nullptr, false));
  EXPECT_FALSE(frame_->InSelfBlock(&rightPane_.stock));
  frame_->SendMessage(WM_COMMAND, 30008);
  EXPECT_TRUE(frame_->InSelfBlock(&rightPane_.stock));
  frame_->SendMessage(WM_COMMAND, 30008);
  EXPECT_FALSE(frame_->InSelfBlock(&rightPane_.stock));
}

// A user who never had a block of their own: the first add makes its file.
TEST_F(PagePanesTest, TheFirstAddToTheUsersOwnBlockMakesItsFile) {
  frame_->SetActivePane(&right_);
  std::filesystem::create_directories(folder_.Native("Block"));
  const std::string file = folder_.Native("Block/自选板块.blk");
  std::filesystem::remove(file);
  frame_->SendMessage(WM_COMMAND, 30008);
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(4u + 8u, std::filesystem::file_size(file));
  EXPECT_TRUE(frame_->InSelfBlock(&rightPane_.stock));
}

// A command opened in a frame's page: the page's request takes the dragged
// instrument (the record is cleared), else the first major index the stock
// manager knows; the multi-contract displays leave the request alone.
TEST_F(PagePanesTest, APageCommandShowsTheDraggedInstrumentElseTheMajorIndex) {
  frame_->SetActivePane(&left_);
  // the frame's document view, which the commands go to
  struct DocumentView : CView {
    void OnDraw(CDC*) override {}
  };
  auto* documentView = new DocumentView;  // deleted with its window
  ASSERT_TRUE(documentView->Create(nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), frame_, 77));
  frame_->CMDIChildWnd::SetActiveView(documentView, FALSE);
  CodeInfo dragged{};
  dragged.type = 0x6101;
  memcpy(dragged.code, "AUTD", 4);
  CompileDragData drag;
  qshell::SetDragRecordCode(drag, dragged);
  left_.displayRequest.code = CodeInfo{};
  EXPECT_EQ(1, frame_->OpenPageByCommand(29180, nullptr, &drag));
  EXPECT_EQ(0x6101, left_.displayRequest.code.type);
  EXPECT_STREQ("AUTD", std::string(left_.displayRequest.code.code, 6).c_str());
  EXPECT_EQ(0, qshell::DragRecordCode(drag).code[0]) << "the record was taken";

  // no drag: the index, when the program knows one
  quotetests::TestMarket indexes(0x1100, {"000001"});
  EXPECT_EQ(1, frame_->OpenPageByCommand(29181));
  EXPECT_STREQ("000001", std::string(left_.displayRequest.code.code, 6).c_str());
  left_.displayRequest.code = dragged;
  EXPECT_EQ(1, frame_->OpenPageByCommand(29867));
  EXPECT_EQ(0x6101, left_.displayRequest.code.type) << "the multi-contract display keeps the request";
  frame_->CMDIChildWnd::SetActiveView(nullptr, FALSE);
  documentView->DestroyWindow();
}

// The frame's data refresh asks its page's data again: the active page's
// requests with a new serial on the frame's send routine; on a split page
// the current pane refreshes itself for its instrument (page command 41),
// and without a current pane every pane is asked.
TEST_F(PagePanesTest, TheFramesRefreshAsksItsPagesDataAgain) {
  qshell::RecordActiveChildFrame(frame_);
  int sent = 0;
  qshell::FrameHooks hooks = qshell::GetFrameHooks();
  hooks.sendRequest = [&](const void*, int length, int, int) {
    ++sent;
    return length;
  };
  int observed = 0;
  hooks.refreshData = [&](CQVChildFrame*) { ++observed; };
  qshell::SetFrameHooks(hooks);
  auto pumpUntilSent = [&](int count) {
    const DWORD deadline = ::GetTickCount() + 5000;
    MSG msg;
    while (sent < count && ::GetTickCount() < deadline)
      if (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&msg);
      else ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  };

  frame_->SetActivePane(&left_);
  frame_->RefreshData();
  EXPECT_EQ(1, observed) << "the program's hook still hears of it";
  ASSERT_EQ(1u, leftPane_.serials.size()) << "the active page was asked";
  EXPECT_TRUE(rootPane_.serials.empty() && rightPane_.serials.empty());
  pumpUntilSent(1);
  EXPECT_EQ(1, sent) << "its request left on the frame's send routine";

  // while the page data is loading nothing is asked
  qshell::SetPageLoading(false);
  frame_->RefreshData();
  qshell::SetPageLoading(true);
  EXPECT_EQ(1u, leftPane_.serials.size());
  EXPECT_EQ(1, observed);

  // the split page: its current pane refreshes itself
  SplitFrame::BecomeSplitPage(frame_);
  // (the pages of this frame name no link list: every page is linked)
  frame_->SetActivePane(&right_);
  const int before = sent;
  frame_->RefreshData();
  ASSERT_EQ(1u, rightPane_.serials.size());
  EXPECT_EQ(rightPane_.serials.back(), leftPane_.serials.back()) << "its linked pages under its serial";
  EXPECT_GT(sent, before) << "sent at once";
  // without a current pane every pane of the page is asked, under one serial
  state_.currentPage = nullptr;
  const size_t asked[3] = {leftPane_.serials.size(), rootPane_.serials.size(), rightPane_.serials.size()};
  const int batches = sent;
  frame_->RefreshData();
  EXPECT_EQ(asked[0] + 1, leftPane_.serials.size());
  EXPECT_EQ(asked[1] + 1, rootPane_.serials.size());
  EXPECT_EQ(asked[2] + 1, rightPane_.serials.size());
  EXPECT_EQ(leftPane_.serials.back(), rightPane_.serials.back());
  EXPECT_EQ(leftPane_.serials.back(), rootPane_.serials.back());
  EXPECT_NE(rightPane_.serials[0], rightPane_.serials.back()) << "a new serial";
  pumpUntilSent(batches + 1);
  EXPECT_EQ(batches + 1, sent);
  // a page the frame does not show (a unit another one's zoom hides) is
  // not asked; the frame's other pages are
  left_.ShowWindow(SW_HIDE);
  frame_->RefreshData();
  left_.ShowWindow(SW_SHOW);
  EXPECT_EQ(asked[0] + 1, leftPane_.serials.size()) << "the hidden page";
  EXPECT_EQ(asked[1] + 2, rootPane_.serials.size());
  EXPECT_EQ(asked[2] + 2, rightPane_.serials.size());
}

// A page the frame did not show (a unit another one's zoom hid) asks for
// its data once it shows again, the others not again; one still hidden, or
// one shown all along, asks nothing.
TEST_F(PagePanesTest, APageShownAgainAsksForItsData) {
  qshell::RecordActiveChildFrame(frame_);
  left_.ShowWindow(SW_HIDE);
  const std::vector<CViewCutPage*> hidden = right_.HiddenFramePages();
  EXPECT_EQ(std::vector<CViewCutPage*>{&left_}, hidden);
  EXPECT_EQ(0, right_.AskPagesShownAgain(hidden)) << "still hidden";
  EXPECT_TRUE(leftPane_.serials.empty());
  left_.ShowWindow(SW_SHOW);
  EXPECT_EQ(1, right_.AskPagesShownAgain(hidden));
  EXPECT_EQ(1u, leftPane_.serials.size());
  EXPECT_TRUE(rootPane_.serials.empty() && rightPane_.serials.empty()) << "shown all along";
  EXPECT_EQ(0, right_.AskPagesShownAgain(hidden, &left_)) << "asked already";
  EXPECT_TRUE(right_.HiddenFramePages().empty());
}

// The insert and delete commands of a split page's unit: 29993 splits the
// unit the current page lies in with the new unit on the left, the pages
// going right; 29998 gives the current page's half the unit's whole
// space; 29997 closes the unit of the current page again; 29996 splits it
// into rows with the new unit below.
TEST_F(PagePanesTest, TheInsertAndDeleteCommandsSplitAndCloseTheCurrentPagesUnit) {
  auto* unit = new CQVSplitViewBase;
  unit->SetAutoDelete(true);
  ASSERT_TRUE(unit->CreateView(frame_, CRect(0, 0, 600, 400), 9));
  CViewCutPage* a = unit->CreateTabPage(RUNTIME_CLASS(CViewCutPage), "A", true, -1);
  ASSERT_NE(nullptr, a);
  frame_->SetActivePane(a);
  ASSERT_EQ(a, frame_->GetActiveCutPage());

  frame_->SendMessage(WM_COMMAND, 29993);  // 左插入
  ASSERT_TRUE(unit->IsSplit());
  EXPECT_EQ(2, unit->m_pSplitter->GetColumnCount());
  auto* right = dynamic_cast<CQVTabManagerView*>(unit->m_pSecondPage);
  ASSERT_NE(nullptr, right);
  EXPECT_EQ(right, a->GetParent()) << "the page went into the right half, the new unit is the left one";

  // 29998: the half of the current page takes the unit's whole width
  frame_->SetActivePane(a);
  frame_->SendMessage(WM_COMMAND, 29998);
  EXPECT_EQ(1, unit->m_pSplitter->GetColumnCount()) << "the left half is hidden, the current page's has the width";
  EXPECT_EQ(1, unit->m_pFirstPage->IsAtMinimumSize());
  frame_->SendMessage(WM_COMMAND, 29998);
  EXPECT_EQ(2, unit->m_pSplitter->GetColumnCount()) << "a second 29998 shows the left half again";

  // 29997 (删除单元) on the new left unit closes it: the page's half stays
  CViewCutPage* left = unit->m_pFirstPage;
  ASSERT_NE(nullptr, left);
  frame_->SetActivePane(left);
  const HWND unitWindow = unit->GetSafeHwnd();  // the unit deletes itself with its window
  frame_->SendMessage(WM_COMMAND, 29997);
  EXPECT_TRUE(::IsWindow(right->GetSafeHwnd()));
  EXPECT_EQ(right, a->GetParent());
  EXPECT_FALSE(::IsWindow(unitWindow)) << "the split unit went, its kept half in its place";
  // 29996 (下插入): the kept unit splits into rows, its page staying above
  frame_->SetActivePane(a);
  frame_->SendMessage(WM_COMMAND, 29996);
  ASSERT_TRUE(right->IsSplit());
  EXPECT_EQ(2, right->m_pSplitter->GetRowCount());
  EXPECT_EQ(right->m_pFirstPage, a->GetParent());
  right->DestroyWindow();
}

}  // namespace

namespace {

TEST_F(PagePanesTest, APageShownWithTheActivationFlagBecomesCurrentAndItsPanelFollowsIt) {
  PanelPane panel;
  right_.AddObject(&panel);
  right_.SetRolePane(&panel);
  root_.LinkPages(&right_);
  root_.pageKind = 3;  // a trend page
  CQVBaseMainFrame& base = *frame_;

  // the frame's active page (the root page) is activated: it becomes the
  // current page and the panel takes its market and instrument
  EXPECT_EQ(nullptr, state_.currentPage);
  EXPECT_EQ(0, base.OnPageShown(nullptr, 0));
  EXPECT_EQ(&root_, state_.currentPage);
  EXPECT_EQ(0x1101, panel.codeType);
  EXPECT_EQ(&rootPane_.stock, panel.shown);

  // a page named by the notification is activated instead; the panel keeps
  // what it shows for a page that is not a trend page
  panel.shown = nullptr;
  EXPECT_EQ(0, base.OnPageShown(&left_, 0));
  EXPECT_EQ(&left_, state_.currentPage);
  EXPECT_EQ(nullptr, panel.shown);

  // with the flag set the panel is not handed the instrument
  EXPECT_EQ(0, base.OnPageShown(&root_, 1));
  EXPECT_EQ(&root_, state_.currentPage);
  EXPECT_EQ(nullptr, panel.shown);

  // a request shown with the activation flag has the frame activate its
  // active page; without the flag the frame is not told
  root_.frame = &base;
  DisplayRequest request;
  request.kind = 112;
  request.code = rootPane_.stock.codeInfo;
  for (bool activate : {false, true}) {
    state_.currentPage = nullptr;
    root_.ShowRequest(&request, true, activate, 0, false);
    EXPECT_EQ(activate ? &root_ : nullptr, state_.currentPage) << activate;
  }

  // without the page views nothing is activated
  state_.currentPage = &left_;
  RemovePagePanes();
  EXPECT_EQ(0, base.OnPageShown(&root_, 0));
  EXPECT_EQ(&left_, state_.currentPage);
  root_.LinkPages(nullptr);
  right_.SetRolePane(nullptr);
}

TEST_F(PagePanesTest, AFavouriteDroppedOnTheFrameReachesTheActivePagesPaneAsItsFormulaGroups) {
  const CString profile = folder_.Windows("Setting/Orionel.ini");
  app_.m_pszProfileName = profile;
  WriteFileBytes(folder_.Native("Setting/Orionel.ini"), "");
  WriteFavoriteEntry("常用", "MACD,DIF,DEA;RSI");
  WriteFavoriteEntry("空的", "");
  frame_->SetActivePane(&root_);
  auto drop = [&](const char* name) {
    CompileDragData record;
    record.SetName(name);
    return frame_->SendMessage(RegisteredMessage(MessageId::CompileDragData), qshell::DragAction::Favourites,
                               reinterpret_cast<LPARAM>(&record));
  };
  EXPECT_EQ(1, drop("常用"));
  ASSERT_EQ(1u, root_.paneGroups.size());
  EXPECT_EQ(&rootPane_, root_.groupPanes[0]);
  const FormulaGroupList& groups = root_.paneGroups[0];
  ASSERT_EQ(2u, groups.size());
  EXPECT_EQ(CString("MACD"), groups[0].name);
  EXPECT_EQ((std::vector<CString>{"DIF", "DEA"}), groups[0].formulas);
  EXPECT_EQ(CString("RSI"), groups[1].name);
  EXPECT_TRUE(groups[1].formulas.empty());
  // an empty favourite is there with no groups; a missing one sends nothing
  EXPECT_EQ(1, drop("空的"));
  ASSERT_EQ(2u, root_.paneGroups.size());
  EXPECT_TRUE(root_.paneGroups[1].empty());
  EXPECT_EQ(0, drop("没有"));
  EXPECT_EQ(2u, root_.paneGroups.size());
  app_.m_pszProfileName = nullptr;
}

}  // namespace
