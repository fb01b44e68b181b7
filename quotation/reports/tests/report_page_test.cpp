// The market quote report page with the program's report window: the page
// view makes the window through the maker the report windows install, a
// request shown in the page opens its table there, and a page that names no
// table shows the gold spot market's quotes once a session answers.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "platform/idtable.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/grid/QVGridCtrl.h"
#include "quotation/grid/QuoteRequests.h"
#include "quotation/panels/GridTrendDetail.h"
#include "quotation/reports/ReportFeed.h"
#include "quotation/reports/ReportServices.h"
#include "quotation/reports/TableBaseWnd.h"
#include "quotation/views/ViewDetail.h"
#include "quotation/views/ViewReport.h"

namespace reportpage {
std::shared_ptr<void> ListGoldMarket();
int GridRows(CWnd* grid);
}  // namespace reportpage

namespace {

class Parent : public CWnd {
 public:
  Parent() { CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 800, 600, nullptr, 0); }
  ~Parent() override { DestroyWindow(); }
};

const char* ClassOf(CWnd* window) { return window ? window->GetRuntimeClass()->m_lpszClassName : "none"; }

// The types of the requests the tables post, in order.
class PostedRequestTypes : public QuoteRequests {
 public:
  PostedRequestTypes() { InstallQuoteRequests(this); }
  ~PostedRequestTypes() override { InstallQuoteRequests(nullptr); }
  bool PostRequestPackets(BYTE, const std::vector<RequestPacket>& packets, int) override {
    for (const RequestPacket& packet : packets)
      if (packet.size() >= 2) types.push_back(packet[0] | packet[1] << 8);
    return true;
  }
  std::vector<int> types;
};

DisplayRequest GoldSpot(int32_t kind = 130) {
  DisplayRequest request;
  request.kind = kind;
  request.flags = kind == 130 ? 0x8100 : 0x140;
  request.code.type = static_cast<short>(0x6100);
  return request;
}

class ReportPage : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program's quote link holds the quote library for the program's
    // life; the feed's binder alone would unload it with the page, and with
    // it the library's session table, which lives as long as the library.
    static auto* const programLink = new binders::CApiCommunication;
    (void)programLink;
    InstallReportWindows();
  }
  void TearDown() override { InstallPageTableMaker(nullptr); }
  std::shared_ptr<void> market = reportpage::ListGoldMarket();
  Parent parent;
};

TEST_F(ReportPage, TheReportPageShowsItsRequestInTheReportWindowItMade) {
  auto* page = new CViewReport;
  page->SetAutoDelete(true);
  ASSERT_TRUE(page->CreateView(&parent, CRect(0, 0, 500, 300), 1));
  ASSERT_NE(nullptr, page->m_pTableWnd);
  EXPECT_STREQ("CTableBaseWnd", ClassOf(page->m_pTableWnd->TableWindow()));
  EXPECT_EQ(101, page->m_pTableWnd->TableWindow()->GetDlgCtrlID());
  EXPECT_EQ(nullptr, page->GetTableGrid()) << "nothing is shown yet";
  DisplayRequest request;
  request.kind = 130;
  request.flags = 0x8100;
  request.code.type = static_cast<short>(0x6100);
  EXPECT_EQ(1, page->ShowRequestInPage(&request, 0, TRUE));
  EXPECT_STREQ("CGridTableReport", ClassOf(page->GetTableGrid()));
  EXPECT_EQ(3, reportpage::GridRows(page->GetTableGrid()));
  EXPECT_EQ(CString("现货"), page->GetPageTitle());
  // the table fills the page
  CRect rect;
  page->m_pTableWnd->TableWindow()->GetClientRect(&rect);
  EXPECT_EQ(CRect(0, 0, 500, 300), rect);
  page->DestroyWindow();
}

// The report window tells its grid the page view it lies in: the page takes
// the rows dragged out of the grid and shows the menu of a right click on
// its rows, and the server's sorted pages reach the grid; a window moved
// out of a page view leaves the grid without one.
TEST_F(ReportPage, TheReportTablesGridKnowsItsPageView) {
  auto* page = new CViewReport;
  page->SetAutoDelete(true);
  ASSERT_TRUE(page->CreateView(&parent, CRect(0, 0, 500, 300), 1));
  DisplayRequest request;
  request.kind = 130;
  request.flags = 0x8100;
  request.code.type = static_cast<short>(0x6100);
  ASSERT_EQ(1, page->ShowRequestInPage(&request, 0, TRUE));
  auto* grid = dynamic_cast<CQVGridCtrl*>(page->GetTableGrid());
  ASSERT_NE(nullptr, grid);
  EXPECT_TRUE(grid->HasDropTarget());
  EXPECT_EQ(page, grid->m_pDropTargetWnd);
  auto* window = dynamic_cast<CTableBaseWnd*>(page->m_pTableWnd->TableWindow());
  ASSERT_NE(nullptr, window);
  EXPECT_EQ(page, window->SetParentView(&parent)) << "the previous parent";
  EXPECT_FALSE(grid->HasDropTarget()) << "the test's window is no page view";
  window->SetParentView(page);
  EXPECT_EQ(page, grid->m_pDropTargetWnd);
  page->DestroyWindow();
}

TEST_F(ReportPage, APageWithoutATableShowsTheGoldSpotMarketOnceASessionAnswers) {
  auto* page = new CViewReport;
  page->SetAutoDelete(true);
  ASSERT_TRUE(page->CreateView(&parent, CRect(0, 0, 500, 300), 1));
  std::string answer(20, '\0');  // an answer of nobody's
  quotepackets::CommNotifyData note{};
  note.kind = quotepackets::NotifyReceive;
  note.status = quotepackets::StatusComplete;
  note.data = platform::IdOf(&answer[0]);
  note.total = note.done = static_cast<int32_t>(answer.size());
  page->OnCommData(0, reinterpret_cast<LPARAM>(&note));
  EXPECT_EQ(nullptr, page->GetTableGrid()) << "no session named yet";
  note.session = 7;
  page->OnCommData(0, reinterpret_cast<LPARAM>(&note));
  EXPECT_STREQ("CGridTableReport", ClassOf(page->GetTableGrid()));
  EXPECT_EQ(3, reportpage::GridRows(page->GetTableGrid()));
  EXPECT_EQ(CString("现货"), page->GetPageTitle());
  platform::ReleaseId(&answer[0]);
  page->DestroyWindow();
  EXPECT_EQ(short(0x6100), ChooseReportMarket());
  EXPECT_EQ(130, MarketReportRecord(0x8100).kind);
  EXPECT_EQ(0x8100u, MarketReportRecord(0x8100).flags);
}

// The prompt of a page without a table asks for a click: the click shows
// the page's table, the listed gold spot market's for a page that names no
// table; a page whose request is of a kind this window does not show stays
// on its prompt.
TEST_F(ReportPage, AClickOnThePromptOfAPageWithoutATableShowsItsQuotes) {
  struct Case {
    const char* name;
    int32_t kind;
    const char* grid;
    int rows;
  };
  const Case cases[] = {
      {"a page that names no table", 0, "CGridTableReport", 3},
      {"a page of the gold spot market", 130, "CGridTableReport", 3},
      {"a page of the detail table", 104, "none", 0},
  };
  for (const Case& c : cases) {
    auto* page = new CViewReport;
    page->SetAutoDelete(true);
    ASSERT_TRUE(page->CreateView(&parent, CRect(0, 0, 500, 300), 1)) << c.name;
    if (c.kind) {
      DisplayRequest request;
      request.kind = c.kind;
      request.flags = 0x8100;
      request.code.type = static_cast<short>(0x6100);
      page->m_pTableWnd->SetTableRequest(request, 0);
    }
    CWnd* table = page->m_pTableWnd->TableWindow();
    ASSERT_EQ(nullptr, page->GetTableGrid()) << c.name;
    table->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(250, 150));
    table->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(250, 150));
    EXPECT_STREQ(c.grid, ClassOf(page->GetTableGrid())) << c.name;
    EXPECT_EQ(c.rows, page->GetTableGrid() ? reportpage::GridRows(page->GetTableGrid()) : 0) << c.name;
    page->DestroyWindow();
  }
}

// The page's data step (the message that asks for it, as the refresh of
// the page's data does) has the table ask the server for the data of all
// its rows again; a page without a table asks nothing.
TEST_F(ReportPage, ThePagesDataStepAsksTheServerForAllTheTablesRowsAgain) {
  auto* page = new CViewReport;
  page->SetAutoDelete(true);
  ASSERT_TRUE(page->CreateView(&parent, CRect(0, 0, 500, 300), 1));
  PostedRequestTypes requests;
  page->SendMessage(cutpage::PrepareDataMessage, 0, 0);
  EXPECT_TRUE(requests.types.empty()) << "no table yet";
  DisplayRequest request = GoldSpot();
  ASSERT_EQ(1, page->ShowRequestInPage(&request, 0, TRUE));
  requests.types.clear();  // the opening's own
  page->SendMessage(cutpage::PrepareDataMessage, 0, 0);
  EXPECT_EQ(std::vector<int>{0x0201}, requests.types) << "the real-time request of the rows";
  EXPECT_TRUE(page->m_bDataPending);
  page->DestroyWindow();
}

// A request shown in the detail page from another page is shown there twice
// (each time shown, laid out and its data asked): the page's table keeps the
// grid it made for it, whose asks replace each other while they wait, so the
// server is asked once for the instrument's ticks, under that grid's key.
// Another instrument gets a grid of its own, asked once too.
TEST_F(ReportPage, TheDetailPageShownItsRequestTwiceAsksForItsTicksOnceThroughOneGrid) {
  ASSERT_EQ(RUNTIME_CLASS(CGridTrendDetail), CRuntimeClass::FromName("CGridTrendDetail"));
  ProgramQuoteRequests requests;
  std::vector<RequestPacket> sent;
  requests.SetSender([&](const RequestPacket& packet) {
    sent.push_back(packet);
    return true;
  });
  struct Installed {
    explicit Installed(QuoteRequests* requests) { InstallQuoteRequests(requests); }
    ~Installed() { InstallReportServices(); }  // the program's requests again
  } installed(&requests);
  auto* page = new CViewDetail;
  page->SetAutoDelete(true);
  ASSERT_TRUE(page->CreateView(&parent, CRect(0, 0, 500, 300), 1));
  // the asks that left, by their type and key, once nothing waits
  auto asked = [&] {
    const DWORD until = ::GetTickCount() + 10000;
    for (MSG message; requests.PendingBatches() > 0 && static_cast<int>(until - ::GetTickCount()) > 0;)
      if (::PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&message);
      else ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    std::vector<std::pair<int, uint32_t>> asks;
    for (const RequestPacket& packet : sent) {
      uint32_t key = 0;
      if (packet.size() >= 8) memcpy(&key, packet.data() + 4, sizeof key);
      asks.push_back({packet[0] | packet[1] << 8, key});
    }
    sent.clear();
    return asks;
  };
  // shown twice, as from another page; the grid of each showing
  auto show = [&](const char* code) {
    DisplayRequest ticks;
    ticks.kind = 97;
    ticks.code.type = static_cast<short>(0x6100);
    strncpy(ticks.code.code, code, sizeof ticks.code.code);
    std::vector<HWND> grids;
    for (int run = 0; run < 2; ++run) {
      EXPECT_EQ(1, page->ShowRequest(&ticks, true, true, 0, false)) << code << " " << run;
      page->Relayout(0, 0, 0, 0, -1);
      page->ApplyRequest();
      CWnd* grid = page->GetTableGrid();
      EXPECT_STREQ("CGridTrendDetail", ClassOf(grid)) << code << " " << run;
      grids.push_back(grid ? grid->GetSafeHwnd() : nullptr);
    }
    EXPECT_EQ(grids[0], grids[1]) << code << ": the grid of the first showing stays";
    return grids[1];
  };
  const HWND gold = show("AU9999");
  ASSERT_NE(nullptr, gold);
  const uint32_t goldKey = platform::IdOf(page->GetTableGrid());
  EXPECT_EQ((std::vector<std::pair<int, uint32_t>>{{0x0601, goldKey}}), asked());
  // what the table shows is the request of its grid, the kind as it opens it
  struct Case {
    const char* name;
    int32_t kind;
    const char* code;
    uint32_t flags;
    bool shows;
  };
  const Case cases[] = {
      {"the same", 97, "AU9999", 0, true},         {"a kind the window opens as the same", 100, "AU9999", 0, true},
      {"the price table", 98, "AU9999", 0, false}, {"another instrument", 97, "AU9995", 0, false},
      {"other flags", 97, "AU9999", 1, false},
  };
  for (const Case& c : cases) {
    DisplayRequest request;
    request.kind = c.kind;
    request.flags = c.flags;
    request.code.type = static_cast<short>(0x6100);
    strncpy(request.code.code, c.code, sizeof request.code.code);
    EXPECT_EQ(c.shows, page->m_pTableWnd->ShowsRequest(request)) << c.name;
  }
  const HWND silver = show("AG9999");
  EXPECT_NE(gold, silver) << "a grid of its own";
  EXPECT_FALSE(::IsWindow(gold));
  EXPECT_EQ((std::vector<std::pair<int, uint32_t>>{{0x0601, platform::IdOf(page->GetTableGrid())}}), asked());
  page->DestroyWindow();
}

// A key typed on the market quote page goes to its table: the page gives
// the table the focus when the table is made after the page took the focus
// (shown in the page, made by the session's first answer, by a click on
// the prompt); a table made while the focus is elsewhere leaves it there.
TEST_F(ReportPage, ATableMadeWhileThePageHasTheFocusTakesIt) {
  struct Case {
    const char* name;
    bool pageFocused;
    void (*make)(CViewReport* page);
  };
  const Case cases[] = {
      {"a request shown in the page", true,
       [](CViewReport* page) {
         DisplayRequest request = GoldSpot();
         page->ShowRequestInPage(&request, 0, TRUE);
       }},
      {"the session's first answer", true,
       [](CViewReport* page) {
         std::string answer(20, '\0');
         quotepackets::CommNotifyData note{};
         note.kind = quotepackets::NotifyReceive;
         note.status = quotepackets::StatusComplete;
         note.session = 7;
         note.data = platform::IdOf(&answer[0]);
         note.total = note.done = static_cast<int32_t>(answer.size());
         page->OnCommData(0, reinterpret_cast<LPARAM>(&note));
         platform::ReleaseId(&answer[0]);
       }},
      {"a click on the prompt", true,
       [](CViewReport* page) {
         CWnd* table = page->m_pTableWnd->TableWindow();
         table->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(250, 150));
         table->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(250, 150));
       }},
      {"the focus elsewhere", false,
       [](CViewReport* page) {
         DisplayRequest request = GoldSpot();
         page->ShowRequestInPage(&request, 0, TRUE);
       }},
  };
  parent.ShowWindow(SW_SHOWNA);
  for (const Case& c : cases) {
    auto* page = new CViewReport;
    page->SetAutoDelete(true);
    ASSERT_TRUE(page->CreateView(&parent, CRect(0, 0, 500, 300), 1)) << c.name;
    CWnd* focused = c.pageFocused ? static_cast<CWnd*>(page) : &parent;
    focused->SetFocus();
    ASSERT_EQ(focused->GetSafeHwnd(), ::GetFocus()) << c.name;
    c.make(page);
    CWnd* grid = page->GetTableGrid();
    ASSERT_STREQ("CGridTableReport", ClassOf(grid)) << c.name;
    EXPECT_EQ(c.pageFocused ? grid->GetSafeHwnd() : parent.GetSafeHwnd(), ::GetFocus()) << c.name;
    page->DestroyWindow();
  }
}

}  // namespace
