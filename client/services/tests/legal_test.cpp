// The row builder, the legal documents and the business types: the rows of
// their requests, the signing and business type windows inside the real main
// window logged in to the simulated trading server, and the documents' files
// fetched from an https server on loopback.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "client/business/AcctQueryCache.h"
#include "client/business/CodeTableMgr.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/FileUtils.h"
#include "client/services/BusiTypeDlg.h"
#include "client/services/LegalDocInfoDlg.h"
#include "client/services/LegalDocSignDlg.h"
#include "client/services/LegalDocs.h"
#include "client/services/CustomerInstall.h"
#include "client/services/LegalResource.h"
#include "client/services/LegalRows.h"
#include "client/services/QueryLegalDocSignFlowDlg.h"
#include "client/services/ListRow.h"
#include "client/panels/MainPanelSet.h"
#include "client/shell/CorvaneDlg.h"
#include "client/foundation/ContextServices.h"
#include "client/trade/TradeHandler.h"
#include "client/shell/ServiceWindows.h"
#include "client/services/tests/support.h"
#include "client/shell/tests/support.h"
#include "client/trade/CommHandler.h"
#include "platform/paths.h"
#include "platform/user_test.h"
#include "updaters/common/tests/support.h"  // nginx and the TLS files

using shelltest::RequestField;

namespace {

// Both names refer to storage kept by the recorder, not to copies, so a test sees every box
// recorded so far. Because the list keeps growing, the tests clear it just before the click whose
// messages they count, and they set the answer before the click that asks a question.
std::vector<servicestest::Box>& g_legalBoxes = servicestest::BoxRecorder::Boxes();
int& g_legalAnswer = servicestest::BoxRecorder::Answer();
using servicestest::Click;
using servicestest::Text;

// A row of "alm_busi_info": seat, business type, document, version, signed
// flag, fixed flag and state at their positions, the rest filler.
std::string BusiRow(const std::string& seat, const std::string& busi, const std::string& legal,
                    const std::string& signedFlag, const std::string& fixed, const std::string& state,
                    const std::string& version = "1.0") {
  // Sixteen cells, counted from 0: seat at 1, business type at 2, document at 5, version at 7,
  // effective date at 9, grace days at 10, signed flag at 11, fixed flag at 14 and state at 15.
  // The code under test reads cells by position, so adding or dropping a filler moves the ones
  // after it.
  return "x|" + seat + "|" + busi + "|名" + busi + "|描述" + busi + "|" + legal + "|文本" + legal + "|" + version +
         "|x|20260101|30|" + signedFlag + "|x|x|" + fixed + "|" + state;
}

std::string BusiAnswer(const std::vector<std::string>& rows) {
  std::string text = "@code=00000000\nrsp_msg=查询成功\noper_flag=3\n@list alm_busi_info\n";
  for (const std::string& row : rows) text += row + "\n";
  return text + "@end\n";
}

const char kLegalDone[] = "@code=00000000\nrsp_msg=操作成功\noper_flag=1\n";

// Reads a column by its id from the top row down. Comparing the result with a literal list
// therefore checks the number of rows, their order and their text in one step, and an empty list
// gives an empty vector.
std::vector<std::string> Column(CListControl& list, const char* key) {
  std::vector<std::string> cells;
  for (int row = 0; row < list.GetItemCount(); ++row) cells.push_back(CellText(list, row, key));
  return cells;
}

using Cells = std::vector<std::string>;

// The row of cells written with "|" as an in-memory row.
ArrayListMsg Row(const std::string& cells) {
  std::string text;
  for (size_t i = 0; i < cells.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(cells[i]);
    // A double-byte character can have 0x7C, the code of "|", as its second byte, so a lead byte
    // is copied together with the byte after it and that byte is not tested as a separator. The
    // i++ here skips the lead byte and the loop's own ++i skips the second one.
    if (c >= 0x81 && i + 1 < cells.size()) {
      text += cells.substr(i++, 2);
    } else {
      text += c == '|' ? std::string(NESTED_SEPARATORS[1]) : std::string(1, cells[i]);
    }
  }
  // The separator added at the end closes the last cell. The 1 has to match the index of the
  // separator used above, as the text holds the cells of one row and not a list of rows.
  return ArrayListMsg(text + NESTED_SEPARATORS[1], 1);
}

}  // namespace

TEST(ListRowBuilder, TextsAndListsKeepTheirOrderAndKinds) {
  CListRow row;
  row.Add("a");
  ArrayListMsg inner("p∧q∧", 0);
  row.AddValue(inner);
  row.Add(std::string("b"));
  // An empty text and a null pointer must each still take a place in the row. If either were
  // skipped, the cells after it would move to other positions, which is how the server and the
  // windows tell them apart.
  row.Add(CString(""));
  row.Add(static_cast<const char*>(nullptr));
  ASSERT_EQ(row.size(), 5u);
  // (0,0), (1,0), (0,1): the second text is the second text value.
  EXPECT_EQ(row.GetStringEx(0), "a");
  // The index counts texts and lists together. Asking for a text where a list stands gives an
  // empty string and does not slide on to the next text, so "b" stays at 2.
  EXPECT_EQ(row.GetStringEx(1), "");  // a list, not a text
  EXPECT_EQ(row.GetValue(1).size(), 2u);
  EXPECT_EQ(row.GetStringEx(2), "b");
  EXPECT_EQ(row.GetStringEx(3), "");
  ArrayListMsg outer;
  outer.AddValue(row);
  EXPECT_EQ(outer.GetStringEx(0, 2), "b");
  // Separators follow the depth at which a value ends up, not the one it was parsed with. The
  // inner list was read with "∧", but inside a row inside a list it is written with "ˇ". The two
  // empty cells show as the bare "｜" after that of "b".
  EXPECT_EQ(outer.ToString(), "a｜pˇqˇ｜b｜｜｜∧");
}

// The fixed flag decides first: the first case is unsigned and not opened and would otherwise ask
// twice over. After that the state decides: "1" asks whatever the signed flag says, "2" asks only
// when the flag is "0", and "3" does not ask even when unsigned.
TEST(BusinessRows, WhatNeedsSigning) {
  struct Case {
    const char* signedFlag;
    const char* fixed;
    const char* state;
    bool needs;
  } cases[] = {
      {"0", "1", "1", false},                          // fixed: never asks
      {"1", "0", "1", true},                           // not opened: asks even when marked signed
      {"0", "0", "1", true},  {"1", "0", "2", false},  // opened and signed
      {"0", "0", "2", true},                           // opened, this version unsigned
      {"0", "0", "3", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.signedFlag) + c.fixed + c.state);
    EXPECT_EQ(NeedsSigning(Row(BusiRow("S1", "B1", "L1", c.signedFlag, c.fixed, c.state))), c.needs);
  }
}

TEST(LegalPdfPage, EveryPlaceholderTakesTheEscapedName) {
  // The "XXX.pd" at the end is one letter short of the placeholder and must come through
  // unchanged, so a partial match at the end of the text is neither replaced nor cut off.
  EXPECT_EQ(FillPdfPage("<a href=\"XXX.pdf\">XXX.pdf</a>XXX.pd", "L1_2.pdf"),
            "<a href=\"L1_2.pdf\">L1_2.pdf</a>XXX.pd");
  EXPECT_EQ(FillPdfPage("[XXX.pdf]", "a&b<c>\"'.pdf"), "[a&amp;b&lt;c&gt;&quot;&#39;.pdf]");
  LegalDocRef doc;
  doc.legal_id = "L1";
  doc.version = "2.0";
  EXPECT_EQ(GetLegalPdfFileName(doc), "L1_2.0.pdf");
  // The id becomes part of a path on disk, so one with a slash, a backslash or a space, or an
  // empty one, gives no name at all instead of a cleaned one. The empty result is the sign of
  // failure that a caller has to check.
  for (const char* bad : {"..\\x", "../x", "a b", "", "a/b"}) {
    doc.legal_id = bad;
    EXPECT_EQ(GetLegalPdfFileName(doc), "") << bad;
  }
}

namespace {

// Each test gets its own https file server, trading server, client folder and login. The
// configuration, application context and window registrations are singletons of the process, so
// SetUp puts them into a known state and TearDown takes back what was installed.
class LegalWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(updtest::MakeTlsFiles(m_tls.Path()));
    const std::string root = m_files.Path();
    mkdir((root + "docs").c_str(), 0755);
    testsupport::WriteFile(root + "docs/L1.pdf", kPdf);
    // This file is served successfully under a .pdf name but holds HTML, so only a look at the
    // content can tell that it is not a document.
    testsupport::WriteFile(root + "docs/page.pdf", "<html>not a document</html>");
    ASSERT_TRUE(m_nginx.Start(root, m_tls.File("server.pem"), m_tls.File("server.key")));
    ASSERT_TRUE(m_server.Start());
    // Signing (1505) and changing business types (1504) succeed unless a test sets another answer.
    // A test that opens a window has to set the 1011 answer itself.
    m_server.Answer("1505", kLegalDone);
    m_server.Answer("1504", kLegalDone);
    // The folder's configuration holds the addresses of both servers, so both must be running
    // before it is made. The CA file lets the client verify the certificate that the loopback
    // server presents.
    m_folder.reset(new shelltest::ClientFolder(
        m_server.Address(),
        "file_server_path=" + m_nginx.Url("/docs/") + "\nfile_server_ca=" + m_tls.File("ca.pem") + "\n"));
    CConfigMgr::Instance().m_Timeout = 5;
    CCommHandler::Instance().SetApi(nullptr);
    CAppContext::Instance().Reset();
    m_boxes.reset(new servicestest::BoxRecorder);
    shelltest::LogIn(m_server);
    // A fatal assertion inside LogIn returns only from LogIn. Without this check SetUp would go on
    // and read a seat from a session that was never logged in.
    if (HasFatalFailure()) return;
    // The session's seat: the login's until a seat switch chooses another.
    m_seat = CAppContext::Instance().GetSessionText();
    InstallCustomerServiceWindows();
  }
  // GoogleTest runs this even after SetUp has failed, so each step has to cope with a fixture that
  // is only partly built. The empty functions matter because a test's sign runner holds references
  // to that test's local variables, which are gone by the time the next test runs.
  void TearDown() override {
    UninstallCustomerServiceWindows();
    SetLegalDocTransfer({});
    CBusiTypeDlg::SetSignRunner({});
    m_boxes.reset();
  }
  std::string Native(const std::string& windowsPath) const { return platform::NativePath(windowsPath.c_str()); }
  // Sets the details answer for request 1300. Counted from 0, the document is at cell 0, the
  // effective date at 2, the grace days at 5 and the file name at 11. The row names L1 whatever
  // document is asked for.
  void AnswerDocument(const std::string& fileName) {
    m_server.Answer("1300",
                    "@code=00000000\nrsp_msg=查询成功\noper_flag=3\n@list alm_legal_info\n"
                    "L1|x|20260301|x|x|45|x|x|x|x|x|" +
                        fileName + "\n@end\n");
  }

  static constexpr const char* kPdf = "%PDF-1.4\n1 0 obj << >> endobj\ntrailer << >>\n%%EOF\n";
  // Members are destroyed in reverse order, so the client folder goes before the trading server
  // and nginx goes before the directories that hold its documents and certificate. Keep the
  // directories declared first.
  testsupport::TempDir m_tls, m_files;
  updtest::Nginx m_nginx;
  std::unique_ptr<servicestest::BoxRecorder> m_boxes;
  shelltest::Server m_server;
  std::unique_ptr<shelltest::ClientFolder> m_folder;
  std::string m_seat;
};

}  // namespace

TEST_F(LegalWindows, TheSigningWindowListsByModeSignsTheTickedAndEndsAsItsModeSays) {
  // Six rows of which three may show. B3 is not opened, B4 belongs to another seat and B5 has too
  // few cells to be read, so each of them is left out without a message.
  m_server.Answer("1011", BusiAnswer({BusiRow(m_seat, "B1", "L1", "0", "0", "2"),
                                      BusiRow(m_seat, "B2", "L2", "1", "0", "2"),   // signed
                                      BusiRow(m_seat, "B3", "L3", "0", "0", "1"),   // not opened
                                      BusiRow("OTHER", "B4", "L4", "0", "0", "2"),  // another seat
                                      "x|" + m_seat + "|B5|short", BusiRow(m_seat, "B6", "L6", "0", "0", "2")}));
  EXPECT_TRUE(shelltest::RunInMainWindow([&](CCorvaneDlg& main) {
    main.OnCommandRange(kLegalDocSignCommand);
    auto* window = static_cast<CLegalDocSignDlg*>(main.FindCmdWnd(kLegalDocSignCommand));
    ASSERT_NE(window, nullptr);
    CString caption;
    window->GetWindowText(caption);
    EXPECT_EQ(std::string(caption.GetString()), "最新法律文本签订");
    const auto sent = m_server.Requests("1011");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(RequestField(sent[0], "oper_flag"), "3");
    EXPECT_EQ(RequestField(sent[0], "member_id"), m_seat);
    CColCtrlList& list = window->DocList();
    EXPECT_EQ(Column(list, "legal_id"), (Cells{"L1", "L2", "L6"}));
    // The cell holds the state of the tick: "0" for no box because the document is signed, "1" for
    // an unticked box and "2" for a ticked one.
    EXPECT_EQ(Column(list, "select"), (Cells{"1", "0", "1"}));
    EXPECT_EQ(Column(list, "effective_date"), (Cells{"2026-01-01", "2026-01-01", "2026-01-01"}));

    // Nothing ticked: nothing sent.
    Click(window, IDC_LS_SIGN);
    ASSERT_EQ(g_legalBoxes.size(), 1u);
    EXPECT_EQ(g_legalBoxes[0].text, "请至少选择一项法律文本进行签约!");
    // A click on a signed row's tick cell changes nothing; another column
    // ticks nothing.
    const int tick = list.FindColumnById("select");
    window->ToggleTick(1, tick);
    window->ToggleTick(0, list.FindColumnById("version"));
    // Three toggles take the row from "1" to "2", back to "1" and to "2" again, which shows that a
    // tick can be taken off as well as set.
    window->ToggleTick(2, tick);
    window->ToggleTick(2, tick);
    window->ToggleTick(2, tick);
    EXPECT_EQ(Column(list, "select"), (Cells{"1", "0", "2"}));
    g_legalBoxes.clear();
    Click(window, IDC_LS_SIGN);
    const auto signs = m_server.Requests("1505");
    ASSERT_EQ(signs.size(), 1u);
    EXPECT_EQ(RequestField(signs[0], "oper_flag"), "1");
    EXPECT_EQ(RequestField(signs[0], "member_id"), m_seat);
    // One group for each ticked row, made of business type, document and version, each closed by
    // "｜" and the group by "∧". L1 was left unticked and must not appear.
    EXPECT_EQ(RequestField(signs[0], "alm_sign_info"), "B6｜L6｜1.0｜∧");
    ASSERT_EQ(g_legalBoxes.size(), 1u);
    EXPECT_EQ(g_legalBoxes[0].text, "签订成功");
    // A successful signing turns the row from ticked "2" into signed "0", so it cannot be ticked
    // and sent a second time. L1 stays open for signing.
    EXPECT_EQ(Column(list, "select"), (Cells{"1", "0", "0"}));

    // A refused signing leaves the ticks.
    m_server.Answer("1505", "@code=HJ9999\nrsp_msg=不可签约\n");
    // The answer is replaced only now, after the successful signing above. Row 0 is ticked,
    // refused by the server and must stay at "2", so the user can try again without choosing anew.
    window->ToggleTick(0, tick);
    Click(window, IDC_LS_SIGN);
    EXPECT_EQ(Column(list, "select"), (Cells{"2", "0", "0"}));
  }));
}

TEST_F(LegalWindows, TheReminderEndsAtOnceWithNothingUnsignedAndTheBusinessModeNeedsEveryTick) {
  // The only document is already signed, so the reminder has nothing to show. The window count is
  // compared as well, because a window that could no longer be found by its command might still be
  // held by the main window.
  m_server.Answer("1011", BusiAnswer({BusiRow(m_seat, "B2", "L2", "1", "0", "2")}));
  EXPECT_TRUE(shelltest::RunInMainWindow([&](CCorvaneDlg& main) {
    const size_t before = main.CommandWindowCount();
    main.OnCommandRange(kLegalDocRemindCommand);
    EXPECT_EQ(main.FindCmdWnd(kLegalDocRemindCommand), nullptr);
    EXPECT_EQ(main.CommandWindowCount(), before);

    // With an unsigned document the reminder stays, and 1121 shows it.
    m_server.Answer("1011", BusiAnswer({BusiRow(m_seat, "B1", "L1", "0", "0", "2")}));
    main.OnCommandRange(kLegalDocRemindCommand);
    CWnd* reminder = main.FindCmdWnd(kLegalDocRemindCommand);
    ASSERT_NE(reminder, nullptr);
    // The reminder already on screen serves this command too. No second window is registered under
    // the signing command, so looking it up by that command finds nothing.
    main.OnCommandRange(kLegalDocSignCommand);
    EXPECT_EQ(main.FindCmdWnd(kLegalDocSignCommand), nullptr);

    // Business mode: the rows handed over, all unticked; OK only with all.
    ArrayListMsg preset;
    // B7 is marked signed and not opened, a row that the ordinary signing window would leave out.
    // Here the rows come from the caller and are shown without that filter, and the signed flag
    // does not spare the user the tick.
    preset.AddValue(Row(BusiRow(m_seat, "B7", "L7", "1", "0", "1")));
    preset.AddValue(Row(BusiRow(m_seat, "B8", "L8", "0", "0", "2")));
    CLegalDocSignDlg business(nullptr, false);
    business.SetMode(CLegalDocSignDlg::kBusiness);
    // Mode, seat and rows have to be set before Create, because the list is filled while the
    // window is being created.
    business.SetSeat(m_seat);
    business.SetPresetRows(preset);
    // The server keeps every request since the start of the test, so the count is taken just
    // before Create and compared just after it. An equal count shows that the handed rows took the
    // place of a query.
    const size_t queries = m_server.Requests("1011").size();
    ASSERT_TRUE(business.Create(&main));
    EXPECT_EQ(m_server.Requests("1011").size(), queries);
    CString caption;
    business.GetWindowText(caption);
    EXPECT_EQ(std::string(caption.GetString()), "业务相关法律文本签订");
    EXPECT_EQ(Column(business.DocList(), "select"), (Cells{"1", "1"}));
    const int tick = business.DocList().FindColumnById("select");
    business.ToggleTick(0, tick);
    g_legalBoxes.clear();
    Click(&business, IDC_LS_SIGN);
    ASSERT_EQ(g_legalBoxes.size(), 1u);
    EXPECT_EQ(g_legalBoxes[0].text, "业务开通必须要签约所有相应的法律文本才能进行!");
    business.ToggleTick(1, tick);
    Click(&business, IDC_LS_SIGN);
    // In this mode the button only ends the window with IDOK once both rows are ticked. No signing
    // request goes out, so the result code is all that the caller receives.
    EXPECT_EQ(business.m_nModalResult, IDOK);
    EXPECT_TRUE(m_server.Requests("1505").empty());
    business.DestroyWindow();
  }));
}

TEST_F(LegalWindows, BusinessTypesAreAskedPerSeatAndAChangeSignsFirstAndConfirmsAnEmptyList) {
  // The answer depends on the seat in the request. The one for S01 also carries B9, a row of S02,
  // to show that the window filters by seat itself and does not rely on the server to do so.
  m_server.Answer("1011",
                  "@code=00000000\nrsp_msg=ok\n"
                  "@if req.member_id=S01\n@list alm_busi_info\n" +
                      BusiRow("S01", "B1", "L1", "1", "1", "2") + "\n" + BusiRow("S01", "B2", "L2", "1", "0", "2") +
                      "\n" + BusiRow("S01", "B3", "L3", "1", "0", "1") + "\n" +
                      BusiRow("S02", "B9", "L9", "1", "0", "2") + "\n@end\n@endif\n" +
                      "@if req.member_id=S02\n@list alm_busi_info\n" + BusiRow("S02", "B4", "L4", "0", "0", "1") +
                      "\n@end\n@endif\n");
  std::vector<ArrayListMsg> signingAsked;
  int signingResult = IDCANCEL;
  // Stands in for the signing window and records the rows it was handed. The result is captured by
  // reference, so the test can decline first and accept later with the same runner. The seat check
  // also means that the later change on S02 must not come here.
  CBusiTypeDlg::SetSignRunner([&](const std::string& seat, const ArrayListMsg& rows) {
    EXPECT_EQ(seat, "S01");
    signingAsked.push_back(rows);
    return signingResult;
  });
  EXPECT_TRUE(shelltest::RunInMainWindow([&](CCorvaneDlg& main) {
    // No seat known (a login that names none, no customer query): the
    // window says so and stays for closing.
    RspLogin seatless;
    seatless.user_id = CAppContext::Instance().GetUserId();
    CAppContext::Instance().SetLoginInfo(seatless);
    CBusiTypeDlg lonely(nullptr, false);
    ASSERT_TRUE(lonely.Create(&main));
    ASSERT_EQ(g_legalBoxes.size(), 1u);
    EXPECT_EQ(g_legalBoxes[0].text, "查询席位信息失败，请重新打开窗口");
    EXPECT_EQ(lonely.SeatCombo().GetCount(), 0);
    lonely.DestroyWindow();

    // The session's seat is none of these: the window waits for a choice.
    RspLogin seated = seatless;
    seated.member_id = "M001";
    CAppContext::Instance().SetLoginInfo(seated);
    // The seats are set after the login information, because a login by another customer replaces
    // the list. M001 is not among the two, so no seat is preselected, nothing is asked and both
    // buttons stay disabled.
    CAcctQueryCache::GetInstance().SetSeatList({{"S01", "一号席位"}, {"S02", "二号席位"}});
    main.OnCommandRange(kBusiTypeCommand);
    auto* window = static_cast<CBusiTypeDlg*>(main.FindCmdWnd(kBusiTypeCommand));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(m_server.Requests("1011").empty());
    EXPECT_EQ(window->SeatCombo().GetCount(), 2);
    EXPECT_FALSE(window->GetDlgItem(IDC_BT_BIND)->IsWindowEnabled());
    EXPECT_FALSE(window->GetDlgItem(IDC_BT_MODIFY)->IsWindowEnabled());

    // Each seat is asked for itself and shows only its own rows, the fixed
    // one without a box.
    window->SeatCombo().SelectByData("S02");
    // Choosing an entry from code sends no selection change notification, so the test calls the
    // handler that a user's choice would trigger.
    window->OnSeatChange();
    auto asked = m_server.Requests("1011");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(RequestField(asked[0], "oper_flag"), "3");
    EXPECT_EQ(RequestField(asked[0], "member_id"), "S02");
    EXPECT_EQ(Column(window->BusiList(), "busi_id"), (Cells{"B4"}));
    window->SeatCombo().SelectByData("S01");
    window->OnSeatChange();
    asked = m_server.Requests("1011");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(RequestField(asked[1], "member_id"), "S01");
    CColCtrlList& list = window->BusiList();
    EXPECT_EQ(Column(list, "busi_id"), (Cells{"B1", "B2", "B3"}));
    // B1 is fixed and has no box, "0". B2 is opened and starts ticked, "2". B3 is not opened and
    // starts unticked, "1".
    EXPECT_EQ(Column(list, "state"), (Cells{"0", "2", "1"}));
    EXPECT_TRUE(window->GetDlgItem(IDC_BT_BIND)->IsWindowEnabled());
    EXPECT_FALSE(window->GetDlgItem(IDC_BT_MODIFY)->IsWindowEnabled());
    window->OnSeatChange();  // kept: asked once per seat
    EXPECT_EQ(m_server.Requests("1011").size(), 2u);

    // Opening B3 (marked signed, not opened) asks for its signature; a
    // declined signing sends nothing and keeps the ticks.
    const int tick = list.FindColumnById("state");
    window->ToggleTick(2, tick);
    window->ToggleTick(0, tick);  // fixed: stays
    g_legalBoxes.clear();
    Click(window, IDC_BT_BIND);
    ASSERT_EQ(signingAsked.size(), 1u);
    // Of the three types only B3 needs a signature: B1 is fixed, and B2 is opened with its version
    // signed. The runner gets the whole row, which is why the business type is found at cell 2.
    ASSERT_EQ(signingAsked[0].size(), 1u);
    EXPECT_EQ(signingAsked[0].GetStringEx(0, 2), "B3");
    ASSERT_EQ(g_legalBoxes.size(), 1u);
    EXPECT_EQ(g_legalBoxes[0].text, "您要开通的业务存在未签订的法律文本，需要签订法律文本后才能完成!");
    EXPECT_TRUE(m_server.Requests("1504").empty());
    EXPECT_EQ(Column(list, "state"), (Cells{"0", "2", "2"}));

    signingResult = IDOK;
    g_legalBoxes.clear();
    Click(window, IDC_BT_BIND);
    auto changes = m_server.Requests("1504");
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(RequestField(changes[0], "oper_flag"), "2");
    EXPECT_EQ(RequestField(changes[0], "member_id"), "S01");
    // The request lists every type that is to be open, not only the change. B1 goes along although
    // it has no box to tick. Unlike in a signing request, the groups carry no version.
    EXPECT_EQ(RequestField(changes[0], "alm_busi_info"), "B1｜L1｜∧B2｜L2｜∧B3｜L3｜∧");
    ASSERT_FALSE(g_legalBoxes.empty());
    // The notice about unsigned documents comes first again, so the success message is the last
    // box and not the only one.
    EXPECT_EQ(g_legalBoxes.back().text, "席位绑定成功");
    EXPECT_TRUE(window->IsSeatBound("S01"));
    EXPECT_FALSE(window->GetDlgItem(IDC_BT_BIND)->IsWindowEnabled());
    EXPECT_TRUE(window->GetDlgItem(IDC_BT_MODIFY)->IsWindowEnabled());
    EXPECT_EQ(m_server.Requests("1011").size(), 3u);  // the server's state again
    // B3 goes back to unticked because the scripted server still reports it as not opened. The
    // list shows what the server says after a change and not what was ticked before it.
    EXPECT_EQ(Column(list, "state"), (Cells{"0", "2", "1"}));

    // An opened, signed type with the fixed one sends without the signing
    // window.
    signingAsked.clear();
    Click(window, IDC_BT_MODIFY);
    EXPECT_TRUE(signingAsked.empty());
    changes = m_server.Requests("1504");
    ASSERT_EQ(changes.size(), 2u);
    // The button decides the flag: binding a seat sends "2" and modifying a bound one sends "1".
    // B3 is missing from the list because its tick was lost with the reload.
    EXPECT_EQ(RequestField(changes[1], "oper_flag"), "1");
    EXPECT_EQ(RequestField(changes[1], "alm_busi_info"), "B1｜L1｜∧B2｜L2｜∧");

    // Nothing left open on a seat: sent only once confirmed, with an empty
    // list.
    window->SeatCombo().SelectByData("S02");
    window->OnSeatChange();
    window->ToggleTick(0, tick);
    // The second toggle takes the first one back, from "1" to "2" to "1", so the seat is left with
    // nothing chosen.
    window->ToggleTick(0, tick);
    g_legalAnswer = IDNO;
    g_legalBoxes.clear();
    Click(window, IDC_BT_BIND);
    ASSERT_EQ(g_legalBoxes.size(), 1u);
    EXPECT_EQ(g_legalBoxes[0].text, "未选择任何业务类型，确定要关闭该席位的全部业务类型吗？");
    EXPECT_EQ(m_server.Requests("1504").size(), 2u);
    g_legalAnswer = IDYES;
    // The refusal must leave everything as it was, so the same click with the other answer now
    // sends the request. The empty list is sent as an empty field and asks for no signature.
    Click(window, IDC_BT_BIND);
    changes = m_server.Requests("1504");
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(RequestField(changes[2], "oper_flag"), "2");
    EXPECT_EQ(RequestField(changes[2], "member_id"), "S02");
    EXPECT_EQ(RequestField(changes[2], "alm_busi_info"), "");
  }));
  // The seat list outlives the test, so it is emptied here. The line stands outside the lambda
  // because a failed ASSERT in there returns only from the lambda, and this still has to run.
  CAcctQueryCache::GetInstance().SetSeatList({});
}

// After a plain login the seat list holds the seat the login named, by its
// member's name, and the business types window opens on it and asks for its
// business types at once.
TEST_F(LegalWindows, TheBusinessTypesOfAPlainLoginShowTheLoginsSeat) {
  // Seats left by an earlier test would hide the point of this one, which is that the login alone
  // fills the list.
  CAcctQueryCache::GetInstance().SetSeatList({});
  InstallTradeHandlingServices();  // as the program does: the context asks the server
  m_server.Answer("1011", "@code=00000000\nrsp_msg=ok\n@list alm_busi_info\n" +
                              BusiRow("M001", "B1", "L1", "1", "0", "2") + "\n@end\n");
  RspLogin login;
  login.user_id = CAppContext::Instance().GetUserId();
  login.member_id = "M001";
  login.member_name = "一号会员";
  CAppContext::Instance().SetLoginInfo(login);
  EXPECT_TRUE(shelltest::RunInMainWindow([&](CCorvaneDlg& main) {
    main.OnCommandRange(kBusiTypeCommand);
    auto* window = static_cast<CBusiTypeDlg*>(main.FindCmdWnd(kBusiTypeCommand));
    ASSERT_NE(window, nullptr);
    // The streamed text is evaluated only when the expectation fails, so reading the first box is
    // not reached while the list is empty.
    EXPECT_TRUE(g_legalBoxes.empty()) << g_legalBoxes[0].text;
    ASSERT_EQ(window->SeatCombo().GetCount(), 1);
    EXPECT_EQ(window->SeatCombo().GetCurData(), "M001");
    CString shown;
    window->SeatCombo().GetLBText(window->SeatCombo().GetCurSel(), shown);
    EXPECT_EQ(std::string(shown.GetString()), "一号会员");
    const auto asked = m_server.Requests("1011");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(RequestField(asked[0], "member_id"), "M001");
    EXPECT_EQ(Column(window->BusiList(), "busi_id"), (Cells{"B1"}));
    // The seat's only type is already opened, so it counts as bound without any change made in
    // this window, and the user is offered to modify it and not to bind it.
    EXPECT_TRUE(window->IsSeatBound("M001"));
    EXPECT_FALSE(window->GetDlgItem(IDC_BT_BIND)->IsWindowEnabled());
    EXPECT_TRUE(window->GetDlgItem(IDC_BT_MODIFY)->IsWindowEnabled());
  }));
  EXPECT_TRUE(m_server.Requests("2012").empty()) << "the login named the seat";
  CAcctQueryCache::GetInstance().SetSeatList({});
  UninstallTradeServices();
}

// The seats learned under one customer's login are not another's: after
// that one's login the business types window lists the seat its own login
// named.
TEST_F(LegalWindows, TheBusinessTypesAfterAnotherCustomersLoginShowThatLoginsSeat) {
  InstallTradeHandlingServices();
  m_server.Answer("1011", "@code=00000000\nrsp_msg=ok\n@list alm_busi_info\n" +
                              BusiRow("M003", "B1", "L1", "1", "0", "2") + "\n@end\n");
  RspLogin first;
  first.user_id = "first01";
  first.member_id = "M001";
  first.member_name = "一号会员";
  CAppContext::Instance().SetLoginInfo(first);
  // The two seats are put in under the first customer. The second login must drop them along with
  // M001, so exactly one entry, M003, may be left.
  CAcctQueryCache::GetInstance().SetSeatList({{"S01", "一号席位"}, {"S02", "二号席位"}});
  RspLogin second = first;
  second.user_id = "second02";
  second.member_id = "M003";
  second.member_name = "三号会员";
  CAppContext::Instance().SetLoginInfo(second);
  EXPECT_TRUE(shelltest::RunInMainWindow([&](CCorvaneDlg& main) {
    main.OnCommandRange(kBusiTypeCommand);
    auto* window = static_cast<CBusiTypeDlg*>(main.FindCmdWnd(kBusiTypeCommand));
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->SeatCombo().GetCount(), 1);
    EXPECT_EQ(window->SeatCombo().GetCurData(), "M003");
  }));
  CAcctQueryCache::GetInstance().SetSeatList({});
  UninstallTradeServices();
}

TEST_F(LegalWindows, ADocumentIsFetchedOverHttpsOnceAndOnlyAWholePdfIsKept) {
  // A transfer that fails ends its window, as a user's cancel would.
  SetLegalDocTransfer(
      [](HWND window, const std::string& source, const std::string& path, int option, const std::atomic<int>& cancel) {
        // The real transfer still runs, so the fetch goes through https. The wrapper only reacts
        // to a failure, by posting the cancel command: posting returns at once, without waiting
        // for the window to handle it.
        const bool done = TransferLegalDoc(window, source, path, option, cancel);
        if (!done) ::PostMessage(window, WM_COMMAND, IDCANCEL, 0);
        return done;
      });
  EXPECT_TRUE(shelltest::RunInMainWindow([&](CCorvaneDlg&) {
    const std::string folder = Native(CConfigMgr::Instance().GetReportPath() + "LegalPdf\\");
    LegalDocRef doc;
    doc.legal_id = "L1";
    doc.version = "2.0";
    AnswerDocument("L1.pdf");
    ASSERT_TRUE(FetchLegalDoc(doc));
    const auto asked = m_server.Requests("1300");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(RequestField(asked[0], "oper_flag"), "3");
    EXPECT_EQ(RequestField(asked[0], "legal_id"), "L1");
    EXPECT_EQ(RequestField(asked[0], "legal_version"), "2.0");
    EXPECT_EQ(RequestField(asked[0], "tole_day"), "0");
    EXPECT_EQ(doc.grace_days, "45");
    EXPECT_EQ(doc.effective_date, "20260301");
    EXPECT_EQ(doc.file_name, "L1.pdf");
    // The local name is built from document id and version, not from the name the server gave, so
    // two versions of a document do not share a file.
    EXPECT_EQ(Native(doc.local_path), folder + "L1_2.0.pdf");
    EXPECT_EQ(testsupport::ReadFile(folder + "L1_2.0.pdf"), kPdf);
    EXPECT_NE(m_nginx.AccessLogWith("/docs/L1.pdf").find("GET /docs/L1.pdf"), std::string::npos);

    // A file already there is taken without the file server.
    AnswerDocument("missing.pdf");
    // The details now name a file that the file server does not have, so a download would fail.
    // Success therefore shows that the stored L1_2.0.pdf was used.
    ASSERT_TRUE(FetchLegalDoc(doc));
    EXPECT_EQ(m_nginx.AccessLog().find("missing.pdf"), std::string::npos);

    // A 404, a page that is no PDF and an unsafe name leave no file.
    struct Case {
      const char* file;
      // Each case has its own id, since L1 is already stored and would succeed without a transfer.
      // In the last one the file on the server is good and only the id makes the local name
      // unusable.
      const char* id;
    } cases[] = {{"missing.pdf", "L2"}, {"page.pdf", "L3"}, {"L1.pdf", "..\\L4"}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.file);
      g_legalBoxes.clear();
      AnswerDocument(c.file);
      LegalDocRef other = doc;
      other.legal_id = c.id;
      // The copy still carries the path of L1. Unless it is cleared first, the check below could
      // not tell whether a failed fetch leaves a path behind.
      other.local_path.clear();
      EXPECT_FALSE(FetchLegalDoc(other));
      ASSERT_EQ(g_legalBoxes.size(), 1u);
      EXPECT_EQ(g_legalBoxes[0].text, "法律文本下载失败！");
      EXPECT_TRUE(other.local_path.empty());
    }
    EXPECT_FALSE(FileExists(folder + "L2_2.0.pdf"));
    EXPECT_FALSE(FileExists(folder + "L2_2.0.pdf.part"));
    EXPECT_FALSE(FileExists(folder + "L3_2.0.pdf"));
    EXPECT_FALSE(FileExists(folder + "L3_2.0.pdf.part"));

    // A short details row opens nothing and says nothing.
    g_legalBoxes.clear();
    // Three cells do not reach the grace days at 5 or the file name at 11. The row is rejected
    // before a transfer starts, so the message about a failed download must not appear.
    m_server.Answer("1300", "@code=00000000\nrsp_msg=ok\n@list alm_legal_info\nL1|x|20260301\n@end\n");
    EXPECT_FALSE(FetchLegalDoc(doc));
    EXPECT_TRUE(g_legalBoxes.empty());
  }));
}

TEST_F(LegalWindows, AFolderThatCannotBeMadeFailsTheDownloadAndThePageIsWrittenEscaped) {
  const std::string report = Native(CConfigMgr::Instance().GetReportPath());
  mkdir(report.c_str(), 0755);
  // A plain file of that name keeps the directory from being made. The folder function reports
  // this with an empty string, and the download has to fail on it and not write to a path without
  // a folder.
  testsupport::WriteFile(report + "LegalPdf", "a file in the folder's place");
  EXPECT_EQ(GetLegalPdfFolder(), "");
  LegalDocRef doc;
  doc.legal_id = "L1";
  doc.version = "1";
  EXPECT_FALSE(DownloadLegalDoc(doc));
  // The blocking file has to go before the page is written, as the page is stored in that same
  // folder.
  unlink((report + "LegalPdf").c_str());

  // The browser page: its three failures, then the page with the name.
  g_legalBoxes.clear();
  EXPECT_FALSE(ShowPdfPage(doc, nullptr));
  // A missing template and an empty one are told apart: the first call had no file to open, while
  // this one opens it and finds no data.
  testsupport::WriteFile(report + "pdf.html", "");
  EXPECT_FALSE(ShowPdfPage(doc, nullptr));
  ASSERT_EQ(g_legalBoxes.size(), 2u);
  EXPECT_EQ(g_legalBoxes[0].text, "打开模板文件失败");
  EXPECT_EQ(g_legalBoxes[1].text, "模板文件数据错误");
  testsupport::WriteFile(report + "pdf.html", "<embed src=\"XXX.pdf\"><a href=\"XXX.pdf\">");
  ::setenv("PLATFORM_OPENER", "/bin/true", 1);
  // The opener is a program that does nothing and succeeds, so the page is written and handed over
  // without a browser starting.
  EXPECT_TRUE(ShowPdfPage(doc, nullptr));
  ::unsetenv("PLATFORM_OPENER");
  EXPECT_EQ(testsupport::ReadFile(report + "LegalPdf/pdf.html"), "<embed src=\"L1_1.pdf\"><a href=\"L1_1.pdf\">");
}

TEST_F(LegalWindows, TheDetailsWindowShowsItsModesRowsAndViewHandsTheFileToTheOpener) {
  const std::string folder = Native(GetLegalPdfFolder());
  // The file is stored in advance under the name built from id and version, so viewing needs no
  // download and the test can concentrate on the opener.
  testsupport::WriteFile(folder + "L1_2.0.pdf", kPdf);
  // The opener writes what it was given into a pipe the test reads.
  const std::string pipe = m_files.File("opened");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // The reading end is opened before the opener runs, because a shell that writes to a pipe waits
  // until someone reads it. O_NONBLOCK lets this open return although there is no writer yet.
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const std::string opener = m_files.File("opener.sh");
  testsupport::WriteFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" > '" + pipe + "'\n");
  chmod(opener.c_str(), 0755);
  LegalDocRef doc;
  doc.legal_id = "L1";
  doc.version = "2.0";
  doc.legal_name = "风险揭示书";
  doc.busi_name = "延期交易";
  doc.grace_days = "30";
  doc.effective_date = "20260101";
  EXPECT_TRUE(shelltest::RunInMainWindow([&](CCorvaneDlg& main) {
    for (int mode : {CLegalDocInfoDlg::kFromSigning, CLegalDocInfoDlg::kFromQuery}) {
      SCOPED_TRACE(mode);
      CLegalDocInfoDlg dialog;
      dialog.SetMode(mode);
      dialog.SetDoc(doc);
      ASSERT_TRUE(dialog.Create(IDD_LEGAL_DOC_INFO, &main));
      // Reads the control's own style bit. IsWindowVisible would also depend on whether the parent
      // window is shown.
      auto visible = [&](int id) { return (dialog.GetDlgItem(id)->GetStyle() & WS_VISIBLE) != 0; };
      auto text = [&](int id) { return platform::test::Text(dialog.GetDlgItem(id)->m_hWnd); };
      EXPECT_EQ(visible(IDC_LI_ID), mode == CLegalDocInfoDlg::kFromQuery);
      for (int id : {IDC_LI_NAME, IDC_LI_BUSI, IDC_LI_DATE, IDC_LI_GRACE})
        EXPECT_EQ(visible(id), mode == CLegalDocInfoDlg::kFromSigning) << id;
      EXPECT_TRUE(visible(IDC_LI_VERSION));
      EXPECT_TRUE(visible(IDC_LI_FILE));
      EXPECT_FALSE(visible(IDC_LI_BROWSER));
      EXPECT_EQ(text(IDC_LI_GRACE), "30天");
      EXPECT_EQ(text(IDC_LI_DATE), "2026-01-01");
      EXPECT_EQ(text(IDC_LI_FILE), "L1_2.0.pdf");
      // The rows shown follow one another from the top.
      CRect id, name, version, file;
      dialog.GetDlgItem(IDC_LI_L_ID)->GetWindowRect(&id);
      dialog.GetDlgItem(IDC_LI_L_NAME)->GetWindowRect(&name);
      dialog.GetDlgItem(IDC_LI_L_VERSION)->GetWindowRect(&version);
      dialog.GetDlgItem(IDC_LI_L_FILE)->GetWindowRect(&file);
      // Version and file are neighbours in both modes, so their distance is the height of one row.
      // With the id shown, version is one row below it. With name, business, date and grace shown,
      // version is four rows below the name, which has moved up to the top where the hidden id
      // label stands.
      const int step = file.top - version.top;
      if (mode == CLegalDocInfoDlg::kFromQuery) {
        EXPECT_EQ(version.top - id.top, step);
      } else {
        EXPECT_EQ(name.top, id.top);
        EXPECT_EQ(version.top - name.top, 4 * step);
      }
      dialog.DestroyWindow();
    }

    // No opener: the message; an opener gets the file's full path.
    CLegalDocInfoDlg dialog;
    dialog.SetDoc(doc);
    ASSERT_TRUE(dialog.Create(IDD_LEGAL_DOC_INFO, &main));
    ::setenv("PLATFORM_OPENER", "/nonexistent/opener", 1);
    g_legalBoxes.clear();
    Click(&dialog, IDC_LI_VIEW);
    ASSERT_EQ(g_legalBoxes.size(), 1u);
    EXPECT_EQ(g_legalBoxes[0].text, "找不到PDF文档的打开方式, 请安装PDF文档阅读器后再查看！");
    ::setenv("PLATFORM_OPENER", opener.c_str(), 1);
    g_legalBoxes.clear();
    Click(&dialog, IDC_LI_VIEW);
    ::unsetenv("PLATFORM_OPENER");
    EXPECT_TRUE(g_legalBoxes.empty());
    std::string handed;
    while (handed.find('\n') == std::string::npos) {
      pollfd wait = {reader, POLLIN, 0};
      // The opener runs as its own process, so the text may come late or in pieces. Each wait is
      // limited to ten seconds, and an end of file before the first byte only means that no writer
      // is connected. The loop ends at the newline that the script prints after the path.
      if (poll(&wait, 1, 10000) <= 0) break;
      char buffer[512];
      const ssize_t got = read(reader, buffer, sizeof(buffer));
      if (got > 0) handed.append(buffer, size_t(got));
      else if (got == 0 && handed.empty()) continue;
      else break;
    }
    close(reader);
    EXPECT_EQ(handed, folder + "L1_2.0.pdf\n");
    dialog.DestroyWindow();
  }));
}

TEST_F(LegalWindows, TheSignedDocumentsArePagedWithTheirDatesFormattedAndOpenTheSelectedDetails) {
  const std::vector<CString> ids = {"legal_name", "legal_id", "busi_name", "version_id", "effective_date", "sign_date"};
  const std::vector<CString> names = {"名称", "编号", "业务", "版本", "生效日期", "签约日期"};
  mkdir(m_folder->File("List").c_str(), 0755);
  // The column file has to exist before the window opens, as the list takes its columns from
  // there. The ids are written in the same order as the cells in the answer below.
  ASSERT_EQ(CListCtlEx::WriteDefaultColumns(CConfigMgr::Instance().GetListIniPath("CustLastLegalDocument").c_str(), ids,
                                            names),
            1);
  // Two irregular values are put in on purpose. The sign date "2026121" has seven digits and must
  // be shown as it came, not cut into a wrong date. The second row ends after three cells, and its
  // other columns must be empty.
  m_server.Answer("6002",
                  "@code=00000000\nrsp_msg=ok\noper_flag=1\npaginal_num=20\ncurr_page=1\npage_count=1\n"
                  "@list alm_result\n风险揭示书|L1|延期|2.0|20260101|2026121\n协议|L2|现货\n@end\n");
  // The refusal keeps the details window from opening, so the click further down returns to the
  // test.
  m_server.Answer("1300", "@code=HJ9999\nrsp_msg=无此文本\n");
  const ArrayListMsg pageSizes("paginal_num｜20｜20条/页｜∧", 0);
  CCodeTableMgr::Instance().Load(&pageSizes);
  EXPECT_TRUE(shelltest::RunInMainWindow([&](CCorvaneDlg& main) {
    main.OnCommandRange(kLegalDocSignedCommand);
    auto* window = static_cast<CQueryLegalDocSignFlowDlg*>(main.FindCmdWnd(kLegalDocSignedCommand));
    ASSERT_NE(window, nullptr);
    CString caption;
    window->GetWindowText(caption);
    EXPECT_EQ(std::string(caption.GetString()), "已签订法律文本");
    EXPECT_FALSE(window->GetList().IsSortable());
    // The details button stands right of the query button, as large.
    CRect query, detail;
    window->GetDlgItem(kIdQuery)->GetWindowRect(&query);
    window->GetDlgItem(IDC_LQ_DETAIL)->GetWindowRect(&detail);
    EXPECT_EQ(detail.left, query.right + 10);
    EXPECT_EQ(detail.top, query.top);
    EXPECT_EQ(detail.Width(), query.Width());

    g_legalBoxes.clear();
    Click(window, IDC_LQ_DETAIL);
    ASSERT_EQ(g_legalBoxes.size(), 1u);
    EXPECT_EQ(g_legalBoxes[0].text, "请选择要查看的项");

    window->SendMessage(WM_COMMAND, MAKEWPARAM(kIdQuery, BN_CLICKED), 0);
    const auto asked = m_server.Requests("6002");
    // Only the latest request is looked at, so the test does not depend on how often the window
    // has asked.
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(RequestField(asked.back(), "query_id"), "CustLastLegalDocument");
    CMulLanListCtl& list = window->GetList();
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(Column(list, "effective_date"), (Cells{"2026-01-01", ""}));
    EXPECT_EQ(Column(list, "sign_date"), (Cells{"2026121", ""}));
    EXPECT_EQ(Column(list, "busi_name"), (Cells{"延期", "现货"}));
    EXPECT_EQ(Column(list, "version_id"), (Cells{"2.0", ""}));

    // The selected row's document is asked for; a refused answer opens
    // nothing more than the trade handler's tip.
    list.SetSelectionMark(0);
    Click(window, IDC_LQ_DETAIL);
    const auto details = m_server.Requests("1300");
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(RequestField(details[0], "legal_id"), "L1");
    EXPECT_EQ(RequestField(details[0], "legal_version"), "2.0");
  }));
}
