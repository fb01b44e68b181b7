// The statement windows against the trading server: the two transactions of
// a query, the statement window they open, its confirm button, its size,
// and what closing it does; the report view's renders and scrolling.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/base/tests/suite_paths.h"
#include "client/controls/SchemeLink.h"
#include "client/controls/tests/support.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/queries/ReportPreview.h"
#include "client/queries/StatementDlgs.h"
#include "client/foundation/MessageBoxSeam.h"
#include "platform/mfc/tests/pdf_info.h"
#include "platform/mfc/tests/ui_steps.h"
#include "platform/paths.h"
#include "platform/user_test.h"
#include "support.h"

namespace {

using queriestest::PairValue;
using queriestest::RequestPairs;

// Reads the simulator's stock answer to one transaction, so "6005" gives
// sim/tradesrv/data/6005.txt. Tests use it both to load the normal answers and to put one back
// after making that transaction fail.
std::string SimAnswer(const char* code) {
  return testsupport::ReadFile(suitepaths::SourceDir() + "/sim/tradesrv/data/" + code + ".txt");
}

std::string Caption(CWnd* wnd) {
  CString text;
  wnd->GetWindowText(text);
  return text.GetString();
}

// The fixture owns the two query windows, and DestroyWindow alone is not enough for them: their
// C++ objects live until TearDown or the next reset. The CReportDlg windows that tests make with
// new are not held here, so each test has to end its own with DestroyWindow.
class Statements : public queriestest::QueryServerTest {
 protected:
  void SetUp() override {
    QueryServerTest::SetUp();
    // A fatal failure or a skip in the base SetUp returns only from that function, so it has to be
    // asked about before the server is used.
    if (HasFatalFailure() || IsSkipped()) return;
    // A test that wants a refusal calls Answer again with the same code, which replaces the answer
    // set here.
    for (const char* code : {"6005", "6007", "2201"}) server.Answer(code, SimAnswer(code));
    // The default day is one on which a confirm button is possible: the statement of 20260105 lies
    // before the exchange date 20260106, so with state "0" the answer to 2201 decides.
    CAppContext::Instance().SetExchDate("20260106");
    CAppContext::Instance().SetLastExchDate("20260105");
    CAppContext::Instance().SetStoredText("0");
  }
  void TearDown() override {
    // The casts give the braced list one element type. IsWindow is asked because a test may
    // already have closed the window, as confirming a statement does. The windows have to go
    // before the objects are released below.
    for (CWnd* wnd : {static_cast<CWnd*>(daily.get()), static_cast<CWnd*>(monthly.get())})
      if (wnd && ::IsWindow(wnd->GetSafeHwnd())) wnd->DestroyWindow();
    daily.reset();
    monthly.reset();
    QueryServerTest::TearDown();
  }
  // Opens a fresh daily query window and hands out a reference to it; the fixture keeps the
  // ownership, and another call ends the window returned before. It uses EXPECT_TRUE because the
  // ASSERT macros need a function that returns void.
  CQueryDailyStatementDlg& Daily() {
    daily.reset(new CQueryDailyStatementDlg(nullptr, false));
    EXPECT_TRUE(daily->CreateWindowNow());
    return *daily;
  }
  // Presses a button by sending its command. SendMessage returns only after the handler has run,
  // so the checks that follow can read the server's requests and the opened window without pumping
  // messages.
  void Query(CWnd& dlg, int button) { dlg.SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0); }
  std::unique_ptr<CQueryDailyStatementDlg> daily;
  std::unique_ptr<CQueryMonthlyStatementDlg> monthly;
};

TEST_F(Statements, ADailyQueryFetchesTheSettingsAndTheDataAndOpensOneStatementWindow) {
  CQueryDailyStatementDlg& dlg = Daily();
  EXPECT_EQ(Caption(&dlg), "日结单查询");
  Query(dlg, CQueryDailyStatementDlg::kIdQuery);
  const auto settings = server.Requests("6005");
  ASSERT_EQ(settings.size(), 1u) << server.Log();
  auto pairs = RequestPairs(settings[0]);
  EXPECT_EQ(PairValue(pairs, "oper_flag"), "1");
  EXPECT_EQ(PairValue(pairs, "report_id"), "RptAcctSettleCollectTrader");
  EXPECT_EQ(PairValue(pairs, "c_rdlc_ver"), "");
  const auto data = server.Requests("6007");
  ASSERT_EQ(data.size(), 1u);
  pairs = RequestPairs(data[0]);
  EXPECT_EQ(PairValue(pairs, "exch_date"), "20260105") << "the last exchange date";
  // Looks for one name within the list, so the order and number of the other data sources are left
  // open.
  EXPECT_NE(PairValue(pairs, "alm_ds_list").find("AcctSettleMatchFlow"), std::string::npos)
      << "the data sources of the settings go back";

  CReportDlg* statement = dlg.GetStatementDlg();
  ASSERT_TRUE(statement && ::IsWindow(statement->GetSafeHwnd()));
  EXPECT_EQ(Caption(statement), "日结单查询");
  EXPECT_EQ(statement->GetReportTitle(), "2026年01月05日客户日结单");
  CRect window;
  statement->GetWindowRect(&window);
  EXPECT_EQ(window.Width(), 980);
  EXPECT_EQ(window.Height(), 650);
  ASSERT_TRUE(statement->GetView());
  // The cast is unchecked and relies on the window having been opened for a daily statement.
  auto* report = static_cast<CRYJDReport*>(statement->GetView()->Current());
  EXPECT_EQ(report->GetTitle(), "2026年01月05日客户日结单");
  EXPECT_EQ(report->Table(CRYJDReport::kMatch).GetCellText(0, 1), "M0000001");
  EXPECT_EQ(report->NetText(), "-359.13");
  EXPECT_TRUE(statement->IsConfirmShown()) << "statement before the exchange date, confirmed in 2000";

  // A second query only focuses the open window, even for another day.
  Query(dlg, CQueryDailyStatementDlg::kIdQuery);
  // The count includes the first query, so a 1 here means that the second click sent nothing.
  EXPECT_EQ(server.Requests("6005").size(), 1u);
  EXPECT_EQ(dlg.GetStatementDlg(), statement);

  // Confirming sends 2201 with flag 2, tells the user and closes both windows.
  MessageBoxStandIn::Reset();
  statement->SendMessage(WM_COMMAND, MAKEWPARAM(CReportDlg::kIdConfirm, BN_CLICKED), 0);
  const auto confirms = server.Requests("2201");
  // The first 2201 went out when the statement opened, to ask whether it was confirmed; the
  // second, at index 1, is the confirmation itself.
  ASSERT_EQ(confirms.size(), 2u);
  pairs = RequestPairs(confirms[1]);
  EXPECT_EQ(PairValue(pairs, "oper_flag"), "2");
  EXPECT_EQ(PairValue(pairs, "affirm_date"), "20260105");
  EXPECT_EQ(PairValue(pairs, "acct_no"), CAppContext::Instance().GetUserId());
  EXPECT_EQ(MessageBoxStandIn::LastText(), "日结单确认成功！");
  // The query window has dropped its pointer, so the local statement pointer must not be used from
  // here on.
  EXPECT_EQ(dlg.GetStatementDlg(), nullptr);
  // The fixture still holds the dialog object, so it can be asked even though its window has
  // closed.
  EXPECT_FALSE(dlg.IsWindowVisible()) << "the query window closed with it";
}

// Each case opens a statement directly, without a query window, and varies three inputs: the
// affirm date answered by 2201, the exchange date and the stored state. For the daily statement of
// 20260105, an affirm date of 20260101 counts as unconfirmed and 20260105 as confirmed.
// Unconfirmed, it shows the button before the exchange date; on that date it needs state 7, and
// after it even state 7 does not help.
TEST_F(Statements, TheConfirmButtonShowsOnlyForAnUnconfirmedDueDailyStatement) {
  struct Case {
    const char* name;
    bool daily;
    const char* answer;  // of 2201 with flag 1
    const char* exchDate;
    const char* state;
    bool shown;
  };
  // The text ends in an open affirm_date, which the next line completes with either date.
  const std::string asked = "@code=00000000\noper_flag=1\naffirm_date=";
  const std::string early = asked + "20260101\n", same = asked + "20260105\n";
  // The cases keep bare pointers into the two strings above, so those strings have to outlive the
  // table.
  const Case cases[] = {
      {"before the exchange date, unconfirmed", true, early.c_str(), "20260106", "0", true},
      {"before the exchange date, confirmed", true, same.c_str(), "20260106", "0", false},
      {"on the exchange date", true, early.c_str(), "20260105", "0", false},
      {"on the exchange date, state 7", true, early.c_str(), "20260105", "7", true},
      {"after the exchange date, state 7", true, early.c_str(), "20260104", "7", false},
      {"the query refused", true, "@code=HJ9999\nrsp_msg=失败\n", "20260106", "0", false},
      {"monthly", false, early.c_str(), "20260206", "7", false},
  };
  for (const Case& c : cases) {
    server.Answer("2201", c.answer);
    CAppContext::Instance().SetExchDate(c.exchDate);
    CAppContext::Instance().SetStoredText(c.state);
    // The server's log grows from case to case, so the requests of one case are the difference
    // from this count.
    const std::size_t before = server.Requests("2201").size();
    auto* statement = new CReportDlg(nullptr);
    ASSERT_TRUE(statement->CreateWindowNow());
    // A daily statement takes an eight-digit day and a monthly one a six-digit month. Empty report
    // data will do, as only the button and the title are looked at.
    statement->ShowStatement(c.daily, RspQueryReportData(), c.daily ? "20260105" : "202601");
    EXPECT_EQ(statement->IsConfirmShown(), c.shown) << c.name;
    // A daily statement asks once in every case, also where the exchange date alone rules the
    // button out; a monthly one does not ask at all.
    EXPECT_EQ(server.Requests("2201").size() - before, c.daily ? 1u : 0u) << c.name;
    if (!c.daily) {
      EXPECT_EQ(statement->GetReportTitle(), "2026年01月客户月结单");
    }
    statement->DestroyWindow();
  }
}

TEST_F(Statements, FailuresOpenNoWindowAndOnlyAFailedSettingsQueryShowsTheTimeout) {
  CQueryDailyStatementDlg& dlg = Daily();
  server.Answer("6005", "@code=HJ9999\nrsp_msg=无此报表\n");
  MessageBoxStandIn::Reset();
  Query(dlg, CQueryDailyStatementDlg::kIdQuery);
  EXPECT_EQ(MessageBoxStandIn::LastText(), "交易超时");
  // A refused settings query ends the attempt, so the data transaction is not sent.
  EXPECT_TRUE(server.Requests("6007").empty());
  EXPECT_EQ(dlg.GetStatementDlg(), nullptr);

  // With the settings answered again, the refusal moves to the second step, and the query window
  // can be used once more after its first failure.
  server.Answer("6005", SimAnswer("6005"));
  server.Answer("6007", "@code=HJ9999\nrsp_msg=数据未生成\n");
  MessageBoxStandIn::Reset();
  Query(dlg, CQueryDailyStatementDlg::kIdQuery);
  // This is the only 6007 so far, because the first attempt stopped before it.
  EXPECT_EQ(server.Requests("6007").size(), 1u);
  // Rules out the timeout text only; whether another message appears is left open.
  EXPECT_NE(MessageBoxStandIn::LastText(), "交易超时");
  EXPECT_EQ(dlg.GetStatementDlg(), nullptr);
}

// The main window's own statement: a failed fetch of either step says so
// and opens nothing.
TEST_F(Statements, TheMainWindowsStatementTellsAFailedFetch) {
  for (const char* code : {"6005", "6007"}) {
    // Both answers are restored before one is refused, so exactly one step fails in each pass.
    // Otherwise 6005 would still be refused when the turn of 6007 comes.
    server.Answer("6005", SimAnswer("6005"));
    server.Answer("6007", SimAnswer("6007"));
    server.Answer(code, "@code=HJ9999\nrsp_msg=失败\n");
    MessageBoxStandIn::Reset();
    MessageBoxStandIn::SetAnswer(IDOK);
    EXPECT_EQ(ShowSettlementReport(nullptr), nullptr) << code;
    EXPECT_EQ(MessageBoxStandIn::LastText(), "交易超时") << code;
  }
  // Only 6007 needs restoring, since the last pass had already put 6005 back.
  server.Answer("6007", SimAnswer("6007"));
  CReportDlg* shown = ShowSettlementReport(nullptr);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->GetReportTitle(), "2026年01月05日客户日结单") << "the last exchange date";
  // While the statement is open, another call returns the same window instead of a second one.
  EXPECT_EQ(ShowSettlementReport(nullptr), shown);
  shown->DestroyWindow();
}

TEST_F(Statements, TheMonthlyQueryAsksForTheMonthBeforeWithSixDigits) {
  struct Case {
    const char* exchDate;
    const char* sent;
  };
  // January checks the step back over the year, 20260115 giving 202512. October checks the leading
  // zero, 20261003 giving 202609, and December a month that keeps two digits, 202611.
  for (const Case& c : {Case{"20260115", "202512"}, Case{"20261003", "202609"}, Case{"20261203", "202611"}}) {
    // The exchange date has to be set before the dialog is made, as no month is entered by the
    // test.
    CAppContext::Instance().SetExchDate(c.exchDate);
    monthly.reset(new CQueryMonthlyStatementDlg(nullptr, false));
    ASSERT_TRUE(monthly->CreateWindowNow());
    EXPECT_EQ(Caption(monthly.get()), "月结单查询");
    Query(*monthly, CQueryMonthlyStatementDlg::kIdQuery);
    const auto data = server.Requests("6007");
    ASSERT_FALSE(data.empty());
    // The log holds the requests of the earlier passes too, so the last one belongs to this pass.
    EXPECT_EQ(PairValue(RequestPairs(data.back()), "exch_date"), c.sent) << c.exchDate;
    EXPECT_EQ(PairValue(RequestPairs(server.Requests("6005").back()), "report_id"), "RptAcctSettleCollectMonthTrader");
    ASSERT_TRUE(monthly->GetStatementDlg());
    EXPECT_FALSE(monthly->GetStatementDlg()->IsConfirmShown());
    monthly->DestroyWindow();  // takes its statement window along
  }
  EXPECT_TRUE(server.Requests("2201").empty()) << "a monthly statement is never confirmed";
}

TEST_F(Statements, TheWindowShrinksToAShortFirstPageAndTheViewRendersTwicePerResize) {
  auto* statement = new CReportDlg(nullptr);
  ASSERT_TRUE(statement->CreateWindowNow());
  RspQueryReportData data;
  statement->ShowStatement(false, data, "202601");
  struct Case {
    int firstPage, height;
  };
  // A first page of 500 gives a window of 600, which is 100 more; 550 gives 650, the height it
  // already has; and 0 leaves the height as it is.
  for (const Case& c : {Case{500, 600}, Case{550, 650}, Case{0, 650}}) {
    // Puts the full size back, since the case with 500 leaves the window at 600 and the next one
    // would start from there.
    statement->SetWindowPos(nullptr, 0, 0, 980, 650, SWP_NOMOVE | SWP_NOZORDER);
    // Sent by hand in place of the view's own message, so that the first page's bottom can be
    // chosen freely.
    statement->SendMessage(kMsgReportHeight, c.firstPage, 0);
    CRect window;
    statement->GetWindowRect(&window);
    EXPECT_EQ(window.Height(), c.height) << c.firstPage;
  }
  CReportView* view = statement->GetView();
  ASSERT_TRUE(view);
  // Earlier paints have already counted, so the resize is measured from here: the first two paints
  // after it render, the third does not.
  const int renders = view->GetRenderCount();
  view->SetWindowPos(nullptr, 0, 0, 700, 300, SWP_NOMOVE | SWP_NOZORDER);
  view->UpdateWindow();
  view->UpdateWindow();
  EXPECT_EQ(view->GetRenderCount(), renders + 2);
  view->UpdateWindow();
  EXPECT_EQ(view->GetRenderCount(), renders + 2) << "later paints copy the image";
  statement->DestroyWindow();
}

}  // namespace

namespace {

TEST_F(Statements, ThePreviewStandsInForItsOwnerPrintsWithoutClosingAndGivesTheViewBack) {
  auto* statement = new CReportDlg(nullptr);
  ASSERT_TRUE(statement->CreateWindowNow());
  statement->ShowStatement(false, RspQueryReportData(), "202601");
  ASSERT_TRUE(statement->GetView());
  statement->GetView()->SetPrintMode(kPrintPreview);
  statement->SendMessage(WM_COMMAND, MAKEWPARAM(CReportDlg::kIdPreview, BN_CLICKED), 0);
  CPrintFrame* frame = statement->GetPreviewFrame();
  ASSERT_TRUE(frame && frame->IsMade());
  EXPECT_EQ(Caption(frame).rfind("打印预览", 0), 0u);
  EXPECT_TRUE(frame->IsWindowVisible());
  EXPECT_FALSE(statement->IsWindowVisible()) << "the preview stands in for its owner";
  auto* preview = dynamic_cast<CPreviewPrint*>(frame->GetActiveView());
  ASSERT_TRUE(preview);
  ASSERT_TRUE(preview->m_pPreviewInfo);
  EXPECT_EQ(preview->m_pPreviewInfo->GetMaxPage(), 1u);
  // The report that the frame prints from; its title and type show that it is the monthly
  // statement again.
  CReportBase* printed = frame->GetPrintView()->Current();
  ASSERT_TRUE(printed);
  EXPECT_EQ(printed->GetTitle(), "2026年01月客户月结单");
  EXPECT_EQ(printed->GetReportType(), kReportMonthly);

  // Printing from the preview: mode 2, to a file, and the preview stays.
  testsupport::TempDir out;
  // The step below is a lambda without captures, so it can name the file only if the variable is
  // static. It is assigned on its own line because a static initializer would run only once.
  static std::string file;
  file = out.File("statement.pdf");
  // The steps are set up before the print command because the print dialog runs inside the
  // SendMessage below, which does not return until the dialog is answered. They choose printing to
  // a file, enter the path and press OK.
  Steps({[](HWND h) {
    platform::test::Click(platform::test::FindControl(h, IDC_PRINT_TOFILE));
    ::SetDlgItemText(h, IDC_PRINT_FILE, platform::WindowsPath(file).c_str());
    platform::test::Click(platform::test::FindControl(h, IDOK));
  }});
  preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_PRINT, 0);
  EXPECT_EQ(pdftest::PdfInfo(file, "Pages:"), "1");
  EXPECT_EQ(printed->GetPrintMode(), kPrintFromPreview);
  ASSERT_TRUE(::IsWindow(frame->GetSafeHwnd())) << "printing leaves the preview open";
  EXPECT_EQ(statement->GetPreviewFrame(), frame);

  // Closing: the owner shows again and its view is back on the screen.
  preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE, 0);
  // The command has closed the preview by the time it returns, so neither the frame nor the
  // preview may be used after this.
  EXPECT_EQ(statement->GetPreviewFrame(), nullptr);
  EXPECT_TRUE(statement->IsWindowVisible());
  // The statement's own report is back in screen mode, so it paints to the window again.
  EXPECT_EQ(statement->GetView()->Current()->GetPrintMode(), kPrintScreen);
  statement->DestroyWindow();
}

}  // namespace

namespace {

// The take-delivery form printed from its preview: one A4 page, drawn at the
// printer's resolution.
TEST(TakeGoodsPreview, TheFormPrintsAsOnePageFromItsPreview) {
  CWnd owner;
  // The owner is created visible, as otherwise its hiding and showing again could not be seen.
  ASSERT_TRUE(owner.CreateEx(0, "Static", "提货", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
  RspAlmList sheet;
  std::string row;
  // Builds one row of 40 fields, each ended by ｜ and the row by ∧. Field 9 is the one number, so
  // the row runs T8｜1000｜T10; the weight of 1.00 checked below is that 1000 divided by 1000.
  for (int i = 0; i < 40; ++i) row += (i == 9 ? std::string("1000") : "T" + std::to_string(i)) + "｜";
  sheet.list = businesstest::ParseList(row + "∧");
  CPrintFrame* frame = OpenTakeGoodsPreview(&owner, sheet);
  ASSERT_TRUE(frame);
  EXPECT_FALSE(owner.IsWindowVisible());
  auto* preview = dynamic_cast<CPreviewPrint*>(frame->GetActiveView());
  ASSERT_TRUE(preview && preview->m_pPreviewInfo);
  EXPECT_EQ(preview->m_pPreviewInfo->GetMaxPage(), 1u);
  auto* form = dynamic_cast<CTakeGoodsReport*>(frame->GetPrintView()->Current());
  ASSERT_TRUE(form);
  EXPECT_EQ(form->Weight(), "1.00");

  testsupport::TempDir out;
  static std::string file;
  file = out.File("form.pdf");
  Steps({[](HWND h) {
    platform::test::Click(platform::test::FindControl(h, IDC_PRINT_TOFILE));
    ::SetDlgItemText(h, IDC_PRINT_FILE, platform::WindowsPath(file).c_str());
    platform::test::Click(platform::test::FindControl(h, IDOK));
  }});
  preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_PRINT, 0);
  EXPECT_EQ(pdftest::PdfInfo(file, "Pages:"), "1");
  // A4 is 210 mm wide, which is 595.28 points at 72 to the inch. Comparing three characters leaves
  // the decimals out of it.
  EXPECT_EQ(pdftest::PdfInfo(file, "Page size:").substr(0, 3), "595") << "A4";
  EXPECT_GT(form->GetPageWidth(), 900) << "laid out on the printer's page";
  // The temporary directory does not keep the form, so setting this variable to a directory saves
  // a copy there for looking at.
  if (const char* keep = getenv("REPORT_KEEP_PICTURES"))
    testsupport::WriteFile(std::string(keep) + "/form.pdf", testsupport::ReadFile(file));
  preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE, 0);
  EXPECT_TRUE(owner.IsWindowVisible());
  // The owner lives on the stack, so its window is destroyed before the object goes.
  owner.DestroyWindow();
}

}  // namespace

namespace {

// The report view's scroll bars: a line step is a page; the horizontal bar
// ignores the thumb-position and end requests; a wheel notch is a page.
TEST_F(Statements, TheReportViewScrollsAPageALineAndItsBarsDiffer) {
  RspQueryReportData data;
  for (int i = 0; i < 60; ++i) data.AcctSettleMatchFlow.InsertMap({{"match_no", "M" + std::to_string(i)}});
  auto* statement = new CReportDlg(nullptr);
  ASSERT_TRUE(statement->CreateWindowNow());
  statement->ShowStatement(false, data, "202601");
  CReportView* view = statement->GetView();
  ASSERT_TRUE(view);
  view->SetWindowPos(nullptr, 0, 0, 700, 300, SWP_NOMOVE | SWP_NOZORDER);
  // The view renders on each of the first two paints after a resize, so both are run before the
  // scroll range is read.
  view->UpdateWindow();
  view->UpdateWindow();
  CRect client;
  view->GetClientRect(&client);
  // The first field is the structure's size, which Windows needs to be filled in before the call.
  SCROLLINFO vertical = {sizeof vertical, SIF_ALL};
  view->GetScrollInfo(SB_VERT, &vertical);
  ASSERT_GT(vertical.nMax, client.Height()) << "60 matches are taller than the view";
  EXPECT_EQ(static_cast<int>(vertical.nPage), client.Height());
  struct Case {
    const char* name;
    int bar;
    int request, thumb;
    int from, expected;  // -1: the bar's maximum
  };
  const int page = client.Height();
  const Case cases[] = {
      {"line down", SB_VERT, SB_LINEDOWN, 0, 0, page},
      {"line up below 0", SB_VERT, SB_LINEUP, 0, 10, 0},
      {"thumb position", SB_VERT, SB_THUMBPOSITION, 123, 0, 123},
      {"thumb track", SB_VERT, SB_THUMBTRACK, 77, 0, 77},
      {"bottom", SB_VERT, SB_BOTTOM, 0, 0, -1},
      {"top", SB_VERT, SB_TOP, 0, 200, 0},
      {"horizontal thumb position ignored", SB_HORZ, SB_THUMBPOSITION, 50, 0, 0},
      {"horizontal bottom ignored", SB_HORZ, SB_BOTTOM, 0, 0, 0},
      {"horizontal thumb track", SB_HORZ, SB_THUMBTRACK, 50, 0, 50},
  };
  for (const Case& c : cases) {
    // Sets the starting position directly, without a scroll message, so that each case is
    // independent of where the one before ended.
    view->SetScrollPos(c.bar, c.from, FALSE);
    // The low word carries the request and the high word the thumb position, which matters only
    // for the two thumb requests.
    view->SendMessage(c.bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(c.request, c.thumb), 0);
    SCROLLINFO info = {sizeof info, SIF_ALL};
    view->GetScrollInfo(c.bar, &info);
    // The thumb covers a page, so the furthest position lies below nMax: with nMax 999 and a page
    // of 300 it is 700.
    const int maximum = info.nMax - static_cast<int>(info.nPage) + 1;
    EXPECT_EQ(view->GetScrollPos(c.bar), c.expected < 0 ? maximum : c.expected) << c.name;
  }
  view->SetScrollPos(SB_VERT, 0, FALSE);
  // The wheel distance is a signed value in the high word, and a negative one scrolls down. The
  // cast keeps its 16 bits, so -120 travels as 65416.
  view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  EXPECT_EQ(view->GetScrollPos(SB_VERT), page) << "one notch, one page";
  view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  EXPECT_EQ(view->GetScrollPos(SB_VERT), 0);
  // A report shorter than the view has no vertical range.
  statement->ShowStatement(false, RspQueryReportData(), "202601");
  // The view is fetched again, because the second ShowStatement may have put another one in place.
  view = statement->GetView();
  view->SetWindowPos(nullptr, 0, 0, 700, 2000, SWP_NOMOVE | SWP_NOZORDER);
  view->UpdateWindow();
  view->UpdateWindow();
  // Starting from -1 keeps a range that was not filled in from passing as 0.
  int low = -1, high = -1;
  view->GetScrollRange(SB_VERT, &low, &high);
  EXPECT_EQ(high, 0);
  statement->DestroyWindow();
}

}  // namespace

namespace {

// Pumps until `done` holds, for at most five seconds.
template <class Done>
bool PumpUntil(Done done) {
  // Makes up to 500 rounds of 10 ms and asks before each one, so a condition that already holds
  // costs no waiting. The condition is evaluated once more for the result and so must bear being
  // asked repeatedly.
  for (int i = 0; i < 500 && !done(); ++i) platform::test::PumpFor(10);
  return done();
}

// The view tells its parent the bottom of the first page once, after its
// first tick, and neither later ticks nor resizes tell it again.
TEST(ReportViewHeight, TheFirstPagesBottomIsPostedToTheParentOnce) {
  ParentWindow parent;
  auto* view = new CReportView;
  view->SetReportType(kReportDaily);
  view->SetPrintMode(kPrintScreen);
  ASSERT_TRUE(view->CreateView(&parent, RspQueryReportData(), "2026年01月05日客户日结单"));
  view->SetWindowPos(nullptr, 0, 0, 380, 280, SWP_NOZORDER);
  view->ShowWindow(SW_SHOW);
  // Counts anew on each call, since the parent's list grows while messages are pumped.
  auto heights = [&] { return std::count(parent.messages.begin(), parent.messages.end(), kMsgReportHeight); };
  ASSERT_TRUE(PumpUntil([&] { return heights() > 0; })) << "no height message";
  for (int resize = 0; resize < 2; ++resize) {
    const int renders = view->GetRenderCount();
    // The widths are 300 and then 320, so each pass really changes the size and makes the view
    // render again.
    view->SetWindowPos(nullptr, 0, 0, 300 + 20 * resize, 200, SWP_NOMOVE | SWP_NOZORDER);
    // Waiting for both renders gives a second height message the time to arrive before the count
    // is checked.
    ASSERT_TRUE(PumpUntil([&] { return view->GetRenderCount() >= renders + 2; })) << "resize " << resize;
  }
  EXPECT_EQ(heights(), 1);
  view->DestroyWindow();
}

// After a scheme change the month's drop button takes the background colour
// again in its face and focus frame; its arrow follows the scheme's text
// colour of the dialog, and shows on the face also where the buttons' own
// text colour is the background (white on white in the shipped schemes).
TEST_F(Statements, TheMonthlyDropButtonTakesTheBackgroundAgainAfterASchemeChange) {
  // The buttons' text colour equals the background, so an arrow drawn in it would vanish. The red
  // start colour differs from the background, so a face that took it would fail the check.
  SchemeColors scheme({{"clrbk", RGB(1, 2, 3)},
                       {"BtnText", RGB(1, 2, 3)},
                       {"clrText", RGB(40, 50, 60)},
                       {"BtnStartBk", RGB(200, 0, 0)}});
  monthly.reset(new CQueryMonthlyStatementDlg(nullptr, false));
  ASSERT_TRUE(monthly->CreateWindowNow());
  CMyButton& drop = monthly->GetDropButton();
  // The first pass checks the colours taken at creation, the second those taken after a scheme
  // change.
  for (COLORREF back : {RGB(1, 2, 3), RGB(9, 8, 7)}) {
    const COLORREF text = back == RGB(1, 2, 3) ? RGB(40, 50, 60) : RGB(70, 80, 90);
    if (back != RGB(1, 2, 3)) {
      scheme.Set("clrbk", back);
      scheme.Set("BtnText", back);
      scheme.Set("clrText", text);
      // The new colours are all in place before the notice goes out, as the button takes them up
      // in answer to it.
      CMsgNotifyMgr::Instance().Notify(kGroupColorScheme, kMsgColorSchemeChanged, 0, 0);
    }
    for (int slot : {CMyButton::kFocusFrame, CMyButton::kGradientTop, CMyButton::kGradientBottom})
      EXPECT_EQ(drop.GetColor(slot), back) << "slot " << slot;
    EXPECT_EQ(drop.GetColor(CMyButton::kText), text);
    // The painted face holds the arrow in the text colour.
    monthly->ShowWindow(SW_SHOW);
    drop.RedrawWindow();
    platform::test::Pump();
    CRect face;
    drop.GetClientRect(&face);
    int arrow = 0;
    // Leaves out the outermost pixels, where the frame is, and counts those of exactly the text
    // colour. More than 3 are asked for, so a stray match is not enough.
    for (int y = 1; y < face.bottom - 1; ++y)
      for (int x = 1; x < face.right - 1; ++x) arrow += platform::test::WindowPixel(drop.m_hWnd, x, y) == text;
    EXPECT_GT(arrow, 3) << "scheme background " << back;
  }
}

// The frame's close box ends the preview as its bar's close button does.
TEST_F(Statements, ThePreviewClosedByItsFrameGivesTheWindowAndTheScreenViewBack) {
  auto* statement = new CReportDlg(nullptr);
  ASSERT_TRUE(statement->CreateWindowNow());
  statement->ShowStatement(true, RspQueryReportData(), "20260105");
  ASSERT_TRUE(statement->GetView());
  statement->SendMessage(WM_COMMAND, MAKEWPARAM(CReportDlg::kIdPreview, BN_CLICKED), 0);
  CPrintFrame* frame = statement->GetPreviewFrame();
  ASSERT_TRUE(frame && frame->IsMade());
  EXPECT_FALSE(statement->IsWindowVisible());
  // While the preview is open, its frame is the application's main window. The check is passed
  // over where the test runs without an application object.
  if (CWinApp* app = AfxGetApp()) {
    EXPECT_EQ(app->m_pMainWnd, frame);
  }
  // The handle is kept because the frame object may be gone once it has closed, while IsWindow can
  // still be asked about the handle.
  const HWND frameWindow = frame->GetSafeHwnd();
  frame->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  platform::test::Pump();
  EXPECT_FALSE(::IsWindow(frameWindow));
  EXPECT_EQ(statement->GetPreviewFrame(), nullptr);
  EXPECT_TRUE(statement->IsWindowVisible());
  if (CWinApp* app = AfxGetApp()) {
    EXPECT_EQ(app->m_pMainWnd, static_cast<CWnd*>(statement));
  }
  EXPECT_EQ(statement->GetView()->Current()->GetPrintMode(), kPrintScreen);
  statement->DestroyWindow();
}

}  // namespace

namespace {

// The preview's bar follows its commands at once: paging and zooming enable
// and disable their buttons without waiting for an idle moment.
TEST_F(Statements, ThePreviewBarFollowsPagingAndZoomingAtOnce) {
  RspQueryReportData data;
  for (int i = 0; i < 120; ++i) data.AcctSettleMatchFlow.InsertMap({{"match_no", "M" + std::to_string(i)}});
  auto* statement = new CReportDlg(nullptr);
  ASSERT_TRUE(statement->CreateWindowNow());
  statement->ShowStatement(false, data, "202601");
  statement->SendMessage(WM_COMMAND, MAKEWPARAM(CReportDlg::kIdPreview, BN_CLICKED), 0);
  CPrintFrame* frame = statement->GetPreviewFrame();
  ASSERT_TRUE(frame && frame->IsMade());
  auto* preview = dynamic_cast<CPreviewPrint*>(frame->GetActiveView());
  ASSERT_TRUE(preview && preview->m_pPreviewInfo && preview->m_pToolBar);
  ASSERT_GE(preview->m_pPreviewInfo->GetMaxPage(), 2u) << "120 matches take more than a page";
  const HWND bar = preview->m_pToolBar->GetSafeHwnd();
  // Finds a button by its command identifier as a child of the bar and asks for its state afresh
  // on each call.
  auto enabled = [&](int id) { return ::IsWindowEnabled(::GetDlgItem(bar, id)) != 0; };
  EXPECT_FALSE(enabled(AFX_ID_PREVIEW_PREV));
  EXPECT_TRUE(enabled(AFX_ID_PREVIEW_NEXT));
  // No messages are pumped between a command and its checks. Pumping could let an idle update set
  // the buttons and hide a bar that lags behind.
  preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NEXT, 0);
  EXPECT_EQ(preview->GetCurrentPage(), 2u);
  EXPECT_TRUE(enabled(AFX_ID_PREVIEW_PREV));
  preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_PREV, 0);
  EXPECT_FALSE(enabled(AFX_ID_PREVIEW_PREV));
  // The preview opens at its smallest zoom, so zooming out becomes possible only after zooming in.
  EXPECT_FALSE(enabled(AFX_ID_PREVIEW_ZOOMOUT));
  preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_ZOOMIN, 0);
  EXPECT_TRUE(enabled(AFX_ID_PREVIEW_ZOOMOUT));
  preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE, 0);
  EXPECT_TRUE(statement->IsWindowVisible());
  statement->DestroyWindow();
}

}  // namespace

namespace {

// A statement window that goes by other ways than its close button (with
// its owner, say) is forgotten by its query window, whose next query opens
// a new one; a preview whose statement went meanwhile closes alone.
TEST_F(Statements, AStatementWindowThatWentIsForgottenAndItsPreviewClosesAlone) {
  CQueryDailyStatementDlg& query = Daily();
  Query(query, CQueryDailyStatementDlg::kIdQuery);
  CReportDlg* first = query.GetStatementDlg();
  ASSERT_TRUE(first);
  first->DestroyWindow();
  // The query window must hold no pointer to the destroyed statement, or the next query would try
  // to focus it.
  EXPECT_EQ(query.GetStatementDlg(), nullptr);
  Query(query, CQueryDailyStatementDlg::kIdQuery);
  CReportDlg* second = query.GetStatementDlg();
  ASSERT_TRUE(second && ::IsWindow(second->GetSafeHwnd()));
  // The second query fetched the data again rather than reusing what the first had brought.
  EXPECT_EQ(server.Requests("6007").size(), 2u);

  second->SendMessage(WM_COMMAND, MAKEWPARAM(CReportDlg::kIdPreview, BN_CLICKED), 0);
  CPrintFrame* frame = second->GetPreviewFrame();
  ASSERT_TRUE(frame && frame->IsMade());
  const HWND frameWindow = frame->GetSafeHwnd();
  second->DestroyWindow();
  // With its statement gone, the preview has no owner exactly when the application has no main
  // window; comparing the two conditions makes the check hold in either setting.
  EXPECT_EQ(frame->GetOwnerWnd() == nullptr, CAppContext::Instance().GetMainWnd() == nullptr);
  auto* preview = dynamic_cast<CPreviewPrint*>(frame->GetActiveView());
  ASSERT_TRUE(preview);
  // Closing now has no statement to show again and must still end the frame.
  preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE, 0);
  EXPECT_FALSE(::IsWindow(frameWindow));
  EXPECT_EQ(query.GetStatementDlg(), nullptr);
}

}  // namespace
