// The account opening's transactions against the simulated trading server
// before any login (K001 services 5, 1, 2, 3, 4 and K002 services 1 and 2,
// answered from the server's sample files), the field map they fill and
// clear, the SMS page driven headless with its timer stepped by hand, and
// the wizard run from the login window of the real program.
#include <gtest/gtest.h>

#include <functional>

#include "platform/base/tests/suite_paths.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/services/AccountWizard.h"
#include "client/services/OpenAcctFlow.h"
#include "client/services/ServicesResource.h"
#include "client/services/VerifyTelDlg.h"
#include "client/services/AcctVerifyDlg.h"
#include "client/services/QuestionnaireDlg.h"
#include "client/services/OpenAccountDlg.h"
#include "client/shell/AccountServices.h"
#include "client/shell/LoginDlg.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/shell/ShellResource.h"
#include "client/shell/tests/AccountServicesControl.h"
#include "client/shell/tests/support.h"
#include "client/trade/CommHandler.h"
#include "client/trade/TradeHandler.h"
#include "client/trade/BroadcastHandler.h"
#include "client/services/AgreementDlg.h"
#include "client/services/MoneyResource.h"
#include "client/services/RiskResultDlg.h"
#include "client/services/ScrollMath.h"
#include <unistd.h>
#include "platform/user_test.h"

using platform::test::Click;
using platform::test::FindControl;
using shelltest::Has;
using testsupport::ReadFile;

namespace {

// Drives the account opening, from its transaction functions up to its modal pages, against a
// simulated server that each test starts afresh. A test scripts the server's answers by
// transaction code, runs a function or a page, and then checks three records: the requests the
// server logged, the field map that later steps read, and the boxes logged by ScriptedBox. Pages
// run in real modal loops, where a modal handler plays the customer, mostly with a 20 ms timer to
// keep the loop turning. Context, box presenter, modal handler and field map are shared by the
// process, so the fixture resets them.
std::string FlowSimAnswer(const std::string& code) {
  return ReadFile(suitepaths::SourceDir() + "/sim/tradesrv/data/" + code + ".txt");
}

// Message boxes answered from a queue (Yes/OK when it is empty) and logged.
struct FlowBox {
  // Owned copies, because the log is read long after the box call has returned, when the caller's
  // character buffers may be gone.
  std::string text, caption;
  UINT type;
};
// Global together with the answers because ScriptedBox is a free function with no argument for
// state. SetUp empties both, so no box or answer carries over into the next test.
std::vector<FlowBox> g_flowBoxes;
// Used up front to back, one per box of whatever kind. A test that queues answers must therefore
// count plain notices too: the cancel test of the SMS page puts IDOK for the sent notice before
// its IDNO and IDYES.
std::vector<int> g_answers;
// Returns at once without showing a window, so a page that asks a question goes on inside the same
// call and the test can read the box right after its click.
int ScriptedBox(HWND, const char* text, const char* caption, UINT type) {
  g_flowBoxes.push_back({text, caption, type});
  if (!g_answers.empty()) {
    const int answer = g_answers.front();
    g_answers.erase(g_answers.begin());
    return answer;
  }
  // The low four bits of the type hold the button set and the icon flags lie above them. MB_YESNO
  // | MB_ICONINFORMATION is 0x44, and 0x44 & 0xF gives 4, which is MB_YESNO, so the default is
  // IDYES. Other button sets get IDOK.
  return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
}

// One pair of a logged request.
bool Sent(const std::string& request, const std::string& key, const std::string& value) {
  // The # on both sides makes the match cover a whole pair: oper_flag=1 is not found in
  // oper_flag=11, and a key is not found at the tail of a longer key.
  return Has(request, "#" + key + "=" + value + "#");
}

// Nobody is logged in and the trading library is not started by the fixture. A test that sends
// transactions calls StartApi first, while the whole-wizard test leaves that to the login window.
// K001 and K002 answer from the sample files until a test replaces an answer.
class OpenAccount : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failure here ends SetUp and the test body is skipped, so no test talks to a server that is
    // not there.
    ASSERT_TRUE(m_server.Start()) << "tradesrv could not be started";
    m_server.Answer("K001", FlowSimAnswer("K001"));
    m_server.Answer("K002", FlowSimAnswer("K002"));
    CConfigMgr::Instance().m_Timeout = 5;
    // The handler is a singleton that outlives a test, so whatever API an earlier one set is
    // dropped before this test's server is used.
    CCommHandler::Instance().SetApi(nullptr);
    CAppContext::Instance().Reset();
    MessageBoxStandIn::Reset();
    g_flowBoxes.clear();
    g_answers.clear();
    SetShellMessageBoxPresenter(&ScriptedBox);
    // Cleared at both ends of a test because the map is global and several tests expect a field to
    // be empty until their own step fills it.
    ClearOpenAcctFields();
  }
  void TearDown() override {
    SetShellMessageBoxPresenter(nullptr);
    // The handlers capture locals of a test by reference. One left in place when an ASSERT stops a
    // test early would refer to variables that no longer exist.
    platform::test::SetModalHandler({});
    ClearOpenAcctFields();
  }
  // The trading library started as the login window starts it, no login.
  void StartApi() {
    TradeApiSettings s;
    s.ip_info = m_server.Address();
    RspHeader started;
    CCommHandler::Instance().InitHeader(started);
    // The ASSERT leaves only StartApi, not the test that called it, so after a failure here the
    // rest of the test still runs and may report failures that merely follow from this one.
    ASSERT_EQ(CTradeHandler::Instance().InitTradeApi(started, s), 0);
  }
  // Returns an empty string when no K001 has arrived, so that a Sent check on it fails normally
  // instead of back() being called on an empty vector.
  std::string LastK001() {
    const auto sent = m_server.Requests("K001");
    return sent.empty() ? "" : sent.back();
  }

  // A member of the fixture object, which is new for each test, so the counts of logged requests
  // start from zero every time.
  shelltest::Server m_server;
};

// Takes one card through services 5, 1, 2, 3 and 4. The order matters: each request after the card
// check carries values that the check put into the field map, such as the name, the client number
// and the mobile number.
TEST_F(OpenAccount, OwnBankCardFillsTheFieldMapAndLaterServicesReadIt) {
  StartApi();
  // Starts as true so that the false expected below can only have been set by the call.
  bool outside = true;
  ASSERT_EQ(QueryTradingTime(outside), 0) << m_server.Log();
  EXPECT_FALSE(outside);
  EXPECT_TRUE(Sent(LastK001(), "oper_flag", "5"));

  std::string message;
  CardInput card{kOwnBankCode, "6222020200001234", "110101199001011234"};
  ASSERT_EQ(VerifyCard(card, "1", "身份证", message), 0) << message << m_server.Log();
  std::string sent = LastK001();
  EXPECT_TRUE(Sent(sent, "oper_flag", "1") && Sent(sent, "account_no", card.cardNo) &&
              Sent(sent, "cert_type_id", "1") && Sent(sent, "cert_num", card.certNum))
      << sent;
  // The card input held neither a name nor a mobile number, so these come from the server's
  // answer, while the certificate type's name is the one passed to VerifyCard. other_control is 0
  // for the bank's own card and 1 for another bank's.
  EXPECT_EQ(OpenAcctField("cust_name"), "张三");
  EXPECT_EQ(OpenAcctField("mobile_phone"), "13812345678");
  EXPECT_EQ(OpenAcctField("branch_id"), "B0101");
  EXPECT_EQ(OpenAcctField("other_control"), "0");
  EXPECT_EQ(OpenAcctField("cert_type_name"), "身份证");

  ASSERT_EQ(SubmitRiskAnswers("A,C,B,D,A", message), 0);
  EXPECT_EQ(message, "您的风险承受能力为稳健型");
  sent = LastK001();
  // Only the answers were passed in. Name, client number and certificate number show that the
  // request was completed from the field map.
  EXPECT_TRUE(Sent(sent, "oper_flag", "2") && Sent(sent, "risk_answer", "A,C,B,D,A") &&
              Sent(sent, "cust_name", "张三") && Sent(sent, "ecif_client_no", "E0001") &&
              Sent(sent, "cert_num", card.certNum))
      << sent;

  ASSERT_EQ(RequestSmsCode(message), 0);
  // 5678 are the last four digits of the stored mobile number 13812345678.
  EXPECT_EQ(message, "已发送验证码至尾号为5678的手机，请在120秒内输入，过期失效！");
  ASSERT_EQ(VerifySmsCode("493021", message), 0);
  sent = LastK001();
  EXPECT_TRUE(Sent(sent, "otp_Oper_Flag", "VERIFY") && Sent(sent, "dy_Password", "493021") &&
              Sent(sent, "mobile_phone", "13812345678"))
      << sent;

  CustomerInput in;
  in.tel = "010-1";
  in.email = "a@b.cn";
  in.zipcode = "100000";
  in.provinceChosen = true;
  in.address = "长安街1号";
  in.loginPwd = in.loginPwd2 = "a1b2c3";
  in.fundPwd = in.fundPwd2 = "112233";
  // Type 1 goes with a manager number, which is sent as broker_id, and the branch stays the B0101
  // of the card check. Type 2, in the next test, sends the institution code as branch_id instead.
  in.custType = 1;
  in.managerNo = "M7";
  // Code and name of the province are passed beside the input: 11 is sent as area_code, and 北京 is
  // put in front of the address 长安街1号 to give 北京长安街1号.
  const SubmitResult result = SubmitAccount(in, "11", "北京");
  ASSERT_TRUE(result.accepted) << result.message;
  EXPECT_EQ(result.custId, "1020000001");
  sent = LastK001();
  EXPECT_TRUE(Sent(sent, "oper_flag", "4") && Sent(sent, "addr", "北京长安街1号") && Sent(sent, "area_code", "11") &&
              Sent(sent, "branch_id", "B0101") && Sent(sent, "broker_id", "M7") && Sent(sent, "open_fare", "60.00"))
      << sent;
  // Both passwords travel as 32-digit MD5 digests only.
  EXPECT_TRUE(Sent(sent, "exch_pwd", CTradeHandler::HashPassword("a1b2c3", false)));
  EXPECT_TRUE(Sent(sent, "fund_pwd", CTradeHandler::HashPassword("112233", false)));
  EXPECT_EQ(CTradeHandler::HashPassword("a1b2c3", false).size(), 32u);
  // Searches the server's whole log and not just the last request, so the plain login password may
  // not turn up in any earlier step either.
  EXPECT_FALSE(Has(m_server.Log(), "a1b2c3"));
}

// Checks two cards in a row without clearing the map between them. The first leaves branch B0101,
// which has to be gone after the second, or the account would be submitted under a branch that
// does not belong to the second card.
TEST_F(OpenAccount, AnotherBanksCardLeavesNoStaleBranch) {
  StartApi();
  std::string message;
  ASSERT_EQ(VerifyCard({kOwnBankCode, "6222", "110"}, "1", "身份证", message), 0) << message;
  ASSERT_EQ(OpenAcctField("branch_id"), "B0101");
  // For another bank's card the customer supplies mobile number and name, the fourth and fifth
  // members, which the own card's check takes from the server.
  ASSERT_EQ(VerifyCard({"000002", "6217", "120", "13900001111", "李四"}, "1", "身份证", message), 0) << message;
  const auto k002 = m_server.Requests("K002");
  // The count shows the routing: the own card's check went out as K001, and the bank code 000002
  // sent this one as K002.
  ASSERT_EQ(k002.size(), 1u);
  EXPECT_TRUE(Sent(k002[0], "oper_flag", "1") && Sent(k002[0], "cust_bank_code", "000002") &&
              Sent(k002[0], "mobile_phone", "13900001111"))
      << k002[0];
  EXPECT_EQ(OpenAcctField("other_control"), "1");
  // The same value as the card number given above, so on this path later requests that send the
  // client number carry the card's.
  EXPECT_EQ(OpenAcctField("ecif_client_no"), "6217");
  EXPECT_EQ(OpenAcctField("cust_name"), "李四");
  EXPECT_EQ(OpenAcctField("branch_id"), "");

  // The password confirmations stay unset and the submission is still accepted. Comparing them is
  // the data page's task, which DataPageRefusesAndAcceptsOutsideTradingTime covers.
  CustomerInput in;
  in.loginPwd = "a1b2c3";
  in.fundPwd = "112233";
  in.custType = 2;
  in.instCode = "I9";
  ASSERT_TRUE(SubmitAccount(in, "11", "北京").accepted);
  const auto open = m_server.Requests("K002");
  ASSERT_EQ(open.size(), 2u);
  // The first K002 was the card check, so the submission is the second. The institution code I9
  // fills the branch that the card check left empty.
  EXPECT_TRUE(Sent(open[1], "oper_flag", "2") && Sent(open[1], "acct_type", "2") && Sent(open[1], "branch_id", "I9"))
      << open[1];
}

TEST_F(OpenAccount, RefusalsKeepTheMapAndSubmissionCodesDecide) {
  StartApi();
  // Replaces the sample answer with a failing one. The code makes VerifyCard return non-zero, and
  // rsp_msg is appended to the function's own introduction in the message.
  m_server.Answer("K001", "@code=00000001\nrsp_msg=卡号与证件不符\n");
  std::string message;
  EXPECT_NE(VerifyCard({kOwnBankCode, "6222", "110"}, "1", "身份证", message), 0);
  EXPECT_EQ(message, "卡信息和证件校验失败，错误信息：卡号与证件不符");
  EXPECT_EQ(OpenAcctField("account_no"), "") << "nothing is stored on a refusal";

  // Each row pairs an answer with the outcome of the submission. HJ1180 counts as accepted and
  // leaves the message empty although the server sent text, HJ1181 passes the server's text on
  // unchanged, and the other code gets an introduction before it.
  struct {
    const char* name;
    const char* answer;
    bool accepted;
    const char* message;
  } rows[] = {
      {"HJ1180 is accepted although it failed", "@code=HJ1180\nrsp_msg=已受理\ncust_id=\n", true, ""},
      {"HJ1181 shows the message alone", "@code=HJ1181\nrsp_msg=重复开户\n", false, "重复开户"},
      {"other refusals", "@code=HJ9999\nrsp_msg=系统忙\n", false, "开户失败，错误信息：系统忙"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    m_server.Answer("K001", row.answer);
    // An entirely empty input still reaches the server, which shows that the function does not
    // check the fields itself and that the answer's code alone decides here.
    const SubmitResult result = SubmitAccount(CustomerInput(), "", "");
    EXPECT_EQ(result.accepted, row.accepted);
    EXPECT_EQ(result.message, row.message);
  }
}

// RunWizardChain returns the index of the page that did not pass, here 1, and the third page never
// runs. The map is cleared before the first page and again after the last one that ran.
TEST_F(OpenAccount, WizardChainStopsAtTheFirstPageNotPassedAndClearsTheMap) {
  std::vector<int> ran;
  auto page = [&](int n, bool passes) {
    return [&ran, n, passes] {
      ran.push_back(n);
      OpenAcctFieldMap().SetField("cert_num", "110");
      return passes;
    };
  };
  OpenAcctFieldMap().SetField("branch_id", "OLD");
  EXPECT_EQ(RunWizardChain({page(0, true), page(1, false), page(2, true)}), 1);
  EXPECT_EQ(ran, (std::vector<int>{0, 1}));
  EXPECT_EQ(OpenAcctField("cert_num"), "") << "the run's data do not outlive it";

  OpenAcctFieldMap().SetField("branch_id", "OLD");
  // Starts with a value the map cannot return here, so that a page that never ran is not mistaken
  // for one that saw an empty branch.
  std::string seen = "unset";
  RunWizardChain({[&] {
    seen = OpenAcctField("branch_id");
    return true;
  }});
  EXPECT_EQ(seen, "") << "a new run starts without an earlier run's branch";

  // The function returns true only for Yes: the first call takes IDNO and reports false, the
  // second takes IDYES and reports true.
  g_answers = {IDNO, IDYES};
  EXPECT_FALSE(AskCancelOpening(nullptr));
  EXPECT_TRUE(AskCancelOpening(nullptr));
  ASSERT_EQ(g_flowBoxes.size(), 2u);
  EXPECT_EQ(g_flowBoxes[0].text, "确定取消开户？");
  EXPECT_EQ(g_flowBoxes[0].caption, "取消开户提示");
  EXPECT_EQ(g_flowBoxes[0].type, static_cast<UINT>(MB_YESNO | MB_ICONINFORMATION));
}

// Runs the SMS page modally; `step` runs at each idle until it returns true,
// then the page is given up after a while.
int RunSmsPage(CVerifyTelDlg& page, std::function<bool(HWND)> step) {
  // The step may need several idles, so it is called again until it returns true. Only then does
  // the count begin, and 200 further idles with the page still open turn a hang into a failure.
  bool done = false;
  int idles = 0;
  platform::test::SetModalHandler([&](HWND modal) {
    if (modal != page.GetSafeHwnd()) return;
    if (!done) {
      done = step(modal);
    } else if (++idles == 200) {
      ADD_FAILURE() << "the page stayed open";
      ::EndDialog(modal, IDABORT);
    }
  });
  // A timer without a window ignores the id passed in and returns its own, which KillTimer needs.
  // Its ticks put messages into the loop every 20 ms, so that the loop keeps reaching idle while
  // nothing else happens.
  const UINT_PTR tick = SetTimer(nullptr, 0, 20, nullptr);
  const int result = static_cast<int>(page.DoModal());
  KillTimer(nullptr, tick);
  // The handler refers to locals of this function and has to go before they do.
  platform::test::SetModalHandler({});
  return result;
}

TEST_F(OpenAccount, SmsPageCountsDownOnItsButtonAndVerifies) {
  StartApi();
  // The page takes card and mobile number from the map, which the card check fills in a real run.
  // Here they are put in by hand.
  OpenAcctFieldMap().SetField("account_no", "6222020200001234");
  OpenAcctFieldMap().SetField("mobile_phone", "13812345678");
  CVerifyTelDlg page;
  std::vector<std::string> texts;
  const int result = RunSmsPage(page, [&](HWND m) {
    EXPECT_EQ(platform::test::Text(m), "手机动态码验证");
    // The card keeps its first and last four digits, and the mobile number its first three and
    // last four. The middle becomes four asterisks in both.
    EXPECT_EQ(platform::test::Text(FindControl(m, IDC_TEL_CARD_NO)), "6222****1234");
    EXPECT_EQ(platform::test::Text(FindControl(m, IDC_TEL_MOBILE)), "138****5678");
    HWND button = FindControl(m, IDC_TEL_GET_CODE);
    // Asks for the code, which sends the GET request, shows the notice and starts the countdown,
    // all before Click returns, so the button's caption can be read straight away.
    Click(button);
    EXPECT_FALSE(IsWindowEnabled(button));
    texts.push_back(platform::test::Text(button));
    // The clock stepped by hand: one timer message per second.
    for (int i = 0; i < CVerifyTelDlg::kValiditySeconds; ++i) {
      ::SendMessage(m, WM_TIMER, CVerifyTelDlg::kCountdownTimer, 0);
      texts.push_back(platform::test::Text(button));
    }
    EXPECT_TRUE(IsWindowEnabled(button));
    // An empty code is refused before anything is sent.
    Click(FindControl(m, IDOK));
    // The countdown has run out by now and the page still sends the code. Whether it is valid is
    // left to the server.
    SetWindowText(FindControl(m, IDC_TEL_CODE), "493021");
    Click(FindControl(m, IDOK));
    return true;
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(page.IsPassed());
  // One caption from the click and one after each of the 120 ticks. The first reads 120 seconds,
  // the one after 119 ticks reads 1 second, and the last tick brings back the original caption.
  ASSERT_EQ(texts.size(), 121u);
  EXPECT_EQ(texts[0], "等待120秒");
  EXPECT_EQ(texts[119], "等待1秒");
  EXPECT_EQ(texts[120], "获取验证码");
  ASSERT_GE(g_flowBoxes.size(), 2u);
  EXPECT_EQ(g_flowBoxes[0].text, "已发送验证码至尾号为5678的手机，请在120秒内输入，过期失效！");
  EXPECT_EQ(g_flowBoxes[1].text, "手机验证码不能为空！");
  const auto k001 = m_server.Requests("K001");
  // One request to get the code and one to verify it. The OK with an empty code would have made a
  // third.
  ASSERT_EQ(k001.size(), 2u);
  EXPECT_TRUE(Sent(k001[0], "otp_Oper_Flag", "GET"));
  EXPECT_TRUE(Sent(k001[1], "dy_Password", "493021"));
}

TEST_F(OpenAccount, SmsPageClosesMidCountdownAndCancelAsks) {
  StartApi();
  OpenAcctFieldMap().SetField("mobile_phone", "13812345678");
  CVerifyTelDlg page;
  g_answers = {IDOK, IDNO, IDYES};  // the sent notice, then No and Yes to cancelling
  bool stayed = false;
  const int result = RunSmsPage(page, [&](HWND m) {
    Click(FindControl(m, IDC_TEL_GET_CODE));
    ::SendMessage(m, WM_TIMER, CVerifyTelDlg::kCountdownTimer, 0);
    Click(FindControl(m, IDCANCEL));
    // Read between the two clicks, because the second cancel is answered Yes and closes the page.
    stayed = ::IsWindow(m) && ::IsWindowVisible(m);
    Click(FindControl(m, IDCANCEL));
    return true;
  });
  EXPECT_TRUE(stayed) << "No keeps the page";
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_FALSE(page.IsPassed());
  // 120 seconds less the one tick sent by hand. The value stays readable from the object after its
  // window has gone.
  EXPECT_EQ(page.RemainingSeconds(), 119) << "the countdown ended with the window";
}

// The Setting files the client ships for the account opening, copied into
// a client folder.
void CopyWizardSettings(const shelltest::ClientFolder& folder) {
  // The same name is used for reading from the source tree and for writing below Setting/, so it
  // has to match the shipped file letter for letter, Areement.ini included.
  for (const char* name : {"Data.ini", "RiskEvaluate.ini", "Fitness.ini", "Areement.ini", "Areement2.ini"})
    testsupport::WriteFile(folder.File(std::string("Setting/") + name),
                           ReadFile(suitepaths::SourceDir() + "/client/services/Setting/" + name));
}

// The click puts the focus in the field and the text then arrives as typing. Tests use it where
// the field's own input handling matters, such as dropping letters from a card number, which
// SetWindowText is not used to show.
void TypeInto(HWND dialog, int id, const std::string& text) {
  Click(FindControl(dialog, id));
  platform::test::Type(text.c_str());
}

// An option of a questionnaire chosen, wherever the page has scrolled it.
void Choose(HWND dialog, int id) { ::SendMessage(FindControl(dialog, id), BM_SETCHECK, BST_CHECKED, 0); }

// A button pressed as its click reports it (it may lie below the part of a
// scrolling page that shows).
void Press(HWND dialog, int id) {
  ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(FindControl(dialog, id)));
}

// The login window of the real program runs the installed wizard, and a
// customer walks every page against the simulated server: card check,
// risk evaluation with its scored result, experience, suitability,
// disclosure, SMS code, data entry and the result page.
TEST_F(OpenAccount, LoginWindowRunsTheWholeWizard) {
  // Declared first so that the folder with its settings is still there when the login window and
  // every page have closed.
  shelltest::ClientFolder folder(m_server.Address());
  CopyWizardSettings(folder);
  m_server.Answer("K010", shelltest::DemoAnswer("K010"));
  m_server.Answer("1001", FlowSimAnswer("1001"));
  m_server.Answer("K006", FlowSimAnswer("K006"));
  m_server.Answer("3053", FlowSimAnswer("3053"));
  InstallAccountServicesWindows();
  std::vector<std::string> pages;
  bool openPosted = false, loginCancelled = false;
  int idles = 0;
  std::string code;
  // Called at the idles of whichever modal window is running. Each wizard page is recognised by
  // its caption, noted once in pages and worked through in one go, so the sequence of captions
  // becomes the record of the walk.
  platform::test::SetModalHandler([&](HWND m) {
    const std::string caption = platform::test::Text(m);
    // The page in front has already been dealt with and is only waiting to close. After 300 such
    // idles it is given up, and the last box in the failure text usually tells what the page
    // objected to.
    if (!pages.empty() && pages.back() == caption) {
      if (++idles == 300) {
        ADD_FAILURE() << "stuck on " << caption
                      << "; last box: " << (g_flowBoxes.empty() ? "" : g_flowBoxes.back().text);
        ::EndDialog(m, IDABORT);
      }
      return;
    }
    idles = 0;
    // The login window is recognised by its open-account button and never enters pages. The first
    // time it starts the wizard. When it is in front again with pages noted, the wizard has ended
    // and it is cancelled.
    if (FindControl(m, IDC_LOGIN_OPEN_ACCOUNT)) {
      if (!openPosted) {
        // The message is posted so that the wizard's own modal loops start outside this handler,
        // and the flag is set first so that later idles do not start a second wizard.
        openPosted = true;
        ::PostMessage(m, WM_COMMAND, MAKEWPARAM(IDC_LOGIN_OPEN_ACCOUNT, BN_CLICKED),
                      reinterpret_cast<LPARAM>(FindControl(m, IDC_LOGIN_OPEN_ACCOUNT)));
      } else if (!loginCancelled && pages.size() > 0) {
        loginCancelled = true;
        Click(FindControl(m, IDCANCEL));
      }
      return;
    }
    // Noted before the page is worked on: should the handler be entered again during the steps
    // below, it finds the caption and does not repeat them.
    pages.push_back(caption);
    if (caption == "卡信息和证件校验") {
      HWND bank = FindControl(m, IDC_VERIFY_BANK);
      EXPECT_EQ(::SendMessage(bank, CB_GETCOUNT, 0, 0), 1);
      EXPECT_EQ(::SendMessage(FindControl(m, IDC_VERIFY_CERT_TYPE), CB_GETCOUNT, 0, 0), 3);
      EXPECT_FALSE(::IsWindowVisible(FindControl(m, IDC_VERIFY_PHONE))) << "the bank's own card asks no phone";
      Click(FindControl(m, IDOK));
      EXPECT_EQ(g_flowBoxes.empty() ? "" : g_flowBoxes.back().text, "银行卡号不能为空！");
      // The x is dropped, which leaves the eight digits 62220202. That is the number expected
      // later on the SMS page as 6222****0202, on the result page and in the K001 request.
      TypeInto(m, IDC_VERIFY_CARD, "6222x0202");
      EXPECT_EQ(platform::test::Text(FindControl(m, IDC_VERIFY_CARD)), "62220202") << "digits only";
      TypeInto(m, IDC_VERIFY_CERT_NUM, "110101199001011234");
      Click(FindControl(m, IDOK));
    } else if (caption == "风险评估调查") {
      // Five questions of 3, 3, 4, 4 and 3 options; ids run on from 1000.
      {
        int last = 999;
        while (FindControl(m, last + 1)) ++last;
        // The questions begin at 1000, 1003, 1006, 1010 and 1014, so an option's letter is its
        // distance from the start of its question: 1005 is C of the second and 1013 is D of the
        // fourth.
        EXPECT_EQ(last, 1016) << "five questions, 17 options";
      }
      // Answers the first, second and fourth question only, so that the first press of the button
      // is refused for the third and fifth.
      Choose(m, 1000);
      Choose(m, 1005);
      Choose(m, 1013);
      Press(m, IDC_RISK_NEXT);
      EXPECT_EQ(g_flowBoxes.empty() ? "" : g_flowBoxes.back().text, "当前有未完成的题目，请全部完成再提交！");
      // 1007 is B of the third question and 1014 is A of the fifth, which completes A,C,B,D,A, the
      // string expected in the K001 request.
      Choose(m, 1007);
      Choose(m, 1014);
      // Posted: the result window runs its own loop, outside this call.
      ::PostMessage(m, WM_COMMAND, MAKEWPARAM(IDC_RISK_NEXT, BN_CLICKED),
                    reinterpret_cast<LPARAM>(FindControl(m, IDC_RISK_NEXT)));
    } else if (caption == "测评结果") {
      // The server's score of 42 meets the requirement: signed, then confirmed.
      EXPECT_EQ(platform::test::Text(FindControl(m, IDC_RR_OPINION)),
                "评估意见：您的风险承受能力评级属于： 稳健 型\r\n\r\n您的贵金属交易风险承受能力符合投资要求。");
      EXPECT_FALSE(::IsWindowEnabled(FindControl(m, IDOK)));
      ::SendMessage(FindControl(m, IDC_RR_DECLARATION), BM_SETCHECK, BST_CHECKED, 0);
      // BM_SETCHECK changes the mark without telling the parent window. The click is therefore
      // reported separately, and only that lets the window enable its OK button.
      Press(m, IDC_RR_DECLARATION);
      Press(m, IDOK);
      EXPECT_EQ(g_flowBoxes.empty() ? "" : g_flowBoxes.back().text, "风险测评已生效");
    } else if (caption == "投资经验调查") {
      Choose(m, 1316);
      Press(m, IDOK);
    } else if (caption == "适合度调查") {
      // Six questions with two options each: the even ids 1000 to 1010 are the yes answers, all of
      // which are needed to pass.
      for (int id = 1000; id < 1012; id += 2) Choose(m, id);
      Press(m, IDOK);
    } else if (caption == "风险提示") {
      EXPECT_EQ(platform::test::Text(FindControl(m, IDC_TIPS_SIGNATURE)), "客户（签名)：张三");
      Click(FindControl(m, IDC_TIPS_UNDERSTOOD));
      Click(FindControl(m, IDOK));
    } else if (caption == "手机动态码验证") {
      EXPECT_EQ(platform::test::Text(FindControl(m, IDC_TEL_CARD_NO)), "6222****0202");
      // The code is typed without being requested first, so the server receives a VERIFY but no
      // GET. That is why only five K001 requests are expected below.
      TypeInto(m, IDC_TEL_CODE, "493021");
      Click(FindControl(m, IDOK));
    } else if (caption == "开户信息录入") {
      // Name, certificate type and fare are shown without having been typed here. They reach the
      // page through the field map.
      EXPECT_EQ(platform::test::Text(FindControl(m, IDC_OPEN_NAME)), "张三");
      EXPECT_EQ(platform::test::Text(FindControl(m, IDC_OPEN_CERT_TYPE)), "身份证");
      EXPECT_EQ(platform::test::Text(FindControl(m, IDC_OPEN_FARE)), "60.00");
      TypeInto(m, IDC_OPEN_TEL, "010-88886666");
      TypeInto(m, IDC_OPEN_EMAIL, "zhang@example.cn");
      TypeInto(m, IDC_OPEN_ZIP, "100000");
      HWND province = FindControl(m, IDC_OPEN_PROVINCE);
      // The third province is 广东. Selecting it by message does not notify the parent, so
      // CBN_SELCHANGE is sent by hand, and the page answers it by filling the list of cities.
      EXPECT_EQ(::SendMessage(province, CB_GETCOUNT, 0, 0), 3);
      ::SendMessage(province, CB_SETCURSEL, 2, 0);
      ::SendMessage(m, WM_COMMAND, MAKEWPARAM(IDC_OPEN_PROVINCE, CBN_SELCHANGE), reinterpret_cast<LPARAM>(province));
      EXPECT_EQ(::SendMessage(FindControl(m, IDC_OPEN_CITY), CB_GETCOUNT, 0, 0), 2) << "the cities of 广东";
      TypeInto(m, IDC_OPEN_ADDR, "天河路1号");
      Click(FindControl(m, IDC_OPEN_OWN_CUSTOMER));
      TypeInto(m, IDC_OPEN_LOGIN_PWD, "a1b2c3");
      TypeInto(m, IDC_OPEN_LOGIN_PWD2, "a1b2c3");
      TypeInto(m, IDC_OPEN_FUND_PWD, "112233");
      TypeInto(m, IDC_OPEN_FUND_PWD2, "112233");
      // Posted: the result page runs its own loop, outside this call.
      ::PostMessage(m, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(FindControl(m, IDOK)));
    } else if (caption == "开户成功") {
      // Kept for the check after the loop, as the control is gone once the page has closed.
      code = platform::test::Text(FindControl(m, IDC_SUS_CODE));
      EXPECT_EQ(platform::test::Text(FindControl(m, IDC_SUS_ACCOUNT)), "62220202");
      Click(FindControl(m, IDOK));
    }
  });
  CLoginDlg login;
  const UINT_PTR tick = SetTimer(nullptr, 0, 20, nullptr);
  login.DoModal();
  KillTimer(nullptr, tick);
  platform::test::SetModalHandler({});
  // Takes out what InstallAccountServicesWindows put in, so that later tests do not meet an
  // installed wizard.
  UninstallAccountServices();
  EXPECT_EQ(pages, (std::vector<std::string>{"卡信息和证件校验", "风险评估调查", "测评结果", "投资经验调查",
                                             "适合度调查", "风险提示", "手机动态码验证", "开户信息录入", "开户成功"}));
  // The evaluation put in force is the certificate's of the card check.
  const auto checks = m_server.Requests("3053");
  ASSERT_EQ(checks.size(), 1u) << m_server.Log();
  EXPECT_TRUE(Sent(checks[0], "oper_flag", "1") && Sent(checks[0], "Cert_type", "1") &&
              Sent(checks[0], "Cert_num", "110101199001011234"))
      << checks[0];
  EXPECT_EQ(code, "1020000001");
  const auto k001 = m_server.Requests("K001");
  // In order: trading time, card check, risk answers, SMS check and submission. The indexes below
  // rely on exactly this sequence.
  ASSERT_EQ(k001.size(), 5u) << m_server.Log();
  EXPECT_TRUE(Sent(k001[0], "oper_flag", "5"));
  EXPECT_TRUE(Sent(k001[1], "oper_flag", "1") && Sent(k001[1], "account_no", "62220202") &&
              Sent(k001[1], "cert_type_id", "1"))
      << k001[1];
  EXPECT_TRUE(Sent(k001[2], "risk_answer", "A,C,B,D,A")) << k001[2];
  EXPECT_TRUE(Sent(k001[3], "otp_Oper_Flag", "VERIFY"));
  // The submission gathers data from the whole walk: address and area code of the chosen province,
  // the branch from the card check, and the fund password as its digest.
  EXPECT_TRUE(Sent(k001[4], "oper_flag", "4") && Sent(k001[4], "addr", "广东天河路1号") &&
              Sent(k001[4], "area_code", "44") && Sent(k001[4], "branch_id", "B0101") &&
              Sent(k001[4], "fund_pwd", CTradeHandler::HashPassword("112233", false)))
      << k001[4];
  const auto banks = m_server.Requests("1001");
  ASSERT_EQ(banks.size(), 1u);
  EXPECT_TRUE(Sent(banks[0], "code_type", "bank_list_info"));
  // Searched through the whole log, because the position of the question among the boxes is not
  // what is tested.
  bool resultAsked = false;
  for (const FlowBox& box : g_flowBoxes)
    resultAsked = resultAsked || box.text == "确认已经记录您的黄金交易编码1020000001，是否关闭对话框？";
  EXPECT_TRUE(resultAsked);
  EXPECT_EQ(OpenAcctField("account_no"), "") << "nothing of the run stays in memory";
}

// Runs a page modally with `step` at its first idle (the page given up
// after a while); the page's result.
template <class Page>
int RunPage(Page& page, std::function<void(HWND)> step, std::function<void(HWND)> other = {}) {
  // The flag is set before the step is called, unlike in RunSmsPage. A step may open another modal
  // loop, which enters this handler again, and the step must not start twice.
  bool done = false;
  int idles = 0;
  platform::test::SetModalHandler([&](HWND modal) {
    if (modal != page.GetSafeHwnd()) {
      // Called at each idle of any window that is not the page, so a callback that should act once
      // has to keep track of that itself.
      if (other) other(modal);
      return;
    }
    if (!done) {
      done = true;
      step(modal);
    } else if (++idles == 200) {
      ::EndDialog(modal, IDABORT);
    }
  });
  const UINT_PTR tick = SetTimer(nullptr, 0, 20, nullptr);
  const int result = static_cast<int>(page.DoModal());
  KillTimer(nullptr, tick);
  platform::test::SetModalHandler({});
  return result;
}

// The page is switched from the bank's own card to another bank's, then fed one wrong input after
// another before a good one. Position and height are measured on both sides of the switch to check
// that the layout makes room.
TEST_F(OpenAccount, CardPageOffersAnotherBanksFieldsAndTheBankLimits) {
  shelltest::ClientFolder folder(m_server.Address());
  CopyWizardSettings(folder);
  m_server.Answer("1001", FlowSimAnswer("1001"));
  m_server.Answer("K006", FlowSimAnswer("K006"));
  StartApi();
  std::string limits;
  // Stands in for the window that lists the limits and keeps one name as proof that it received
  // the bank list. It refers to a local, so it is taken out again below.
  SetBankLimitsViewer([&](const HashtableMsg& banks) { limits = banks.GetString(1, "bank_name"); });
  CAcctVerifyDlg page;
  int okTop = 0, okTopOther = 0, height = 0, heightOther = 0;
  auto top = [](HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    return static_cast<int>(r.top);
  };
  auto tall = [](HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    return static_cast<int>(r.bottom - r.top);
  };
  const int result = RunPage(page, [&](HWND m) {
    EXPECT_EQ(page.BankList().size(), 3u) << "the bank list of 1001 stays in the page";
    okTop = top(FindControl(m, IDOK));
    height = tall(m);
    // The sample answers put only one bank into the combo box, so a second one with a different
    // code is added by hand. Selecting it needs the CBN_SELCHANGE sent below before the page
    // reacts.
    page.BankCombo().InsertItem(1, "Norvik银行", "000002");
    page.BankCombo().SetCurSel(1);
    ::SendMessage(m, WM_COMMAND, MAKEWPARAM(IDC_VERIFY_BANK, CBN_SELCHANGE),
                  reinterpret_cast<LPARAM>(FindControl(m, IDC_VERIFY_BANK)));
    EXPECT_TRUE(page.OtherBankFieldsShown());
    EXPECT_TRUE(::IsWindowVisible(FindControl(m, IDC_VERIFY_PHONE)));
    // Down from the three types offered for the bank's own card.
    EXPECT_EQ(::SendMessage(FindControl(m, IDC_VERIFY_CERT_TYPE), CB_GETCOUNT, 0, 0), 1) << "the first type only";
    okTopOther = top(FindControl(m, IDOK));
    heightOther = tall(m);
    EXPECT_EQ(platform::test::Text(FindControl(m, IDC_VERIFY_PHONE)), "请输入他行预留手机号码");
    SetWindowText(FindControl(m, IDC_VERIFY_CARD), "6217");
    SetWindowText(FindControl(m, IDC_VERIFY_CERT_NUM), "120");
    Press(m, IDOK);
    // The field holds the hint text at this point. The page must take that as empty, or the hint
    // would be sent as a mobile number.
    EXPECT_EQ(g_flowBoxes.empty() ? "" : g_flowBoxes.back().text, "请输入手机号") << "the placeholder is no number";
    TypeInto(m, IDC_VERIFY_PHONE, "13900001111");
    EXPECT_EQ(platform::test::Text(FindControl(m, IDC_VERIFY_PHONE)), "13900001111") << "the placeholder went";
    SetWindowText(FindControl(m, IDC_VERIFY_NAME), "李:四");
    Press(m, IDOK);
    EXPECT_EQ(g_flowBoxes.empty() ? "" : g_flowBoxes.back().text, "客户名称包含非法字符");
    ::SendMessage(m, WM_COMMAND, MAKEWPARAM(IDC_VERIFY_LIMITS, STN_CLICKED),
                  reinterpret_cast<LPARAM>(FindControl(m, IDC_VERIFY_LIMITS)));
    SetWindowText(FindControl(m, IDC_VERIFY_NAME), "李四");
    Press(m, IDOK);
  });
  SetBankLimitsViewer(nullptr);
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(page.IsPassed());
  // The OK button moves down by the same amount as the dialog grows, so its distance from the
  // lower edge stays as it was.
  EXPECT_EQ(okTopOther - okTop, CAcctVerifyDlg::kOtherBankShift);
  EXPECT_EQ(heightOther - height, CAcctVerifyDlg::kOtherBankShift);
  EXPECT_EQ(limits, "Norvik银行");
  const auto k002 = m_server.Requests("K002");
  // The two refused attempts sent nothing. Only the press with number and corrected name reached
  // the server.
  ASSERT_EQ(k002.size(), 1u);
  EXPECT_TRUE(Sent(k002[0], "cust_bank_code", "000002") && Sent(k002[0], "mobile_phone", "13900001111") &&
              Sent(k002[0], "cust_name", "李四"))
      << k002[0];
  EXPECT_EQ(OpenAcctField("other_control"), "1");
}

TEST_F(OpenAccount, CardPageEndsOutsideTradingTimeOrWithoutBanks) {
  shelltest::ClientFolder folder(m_server.Address());
  CopyWizardSettings(folder);
  StartApi();
  {
    m_server.Answer("K001", "@code=00000000\nisAdv=1\n");
    // The No answers the page's question about opening outside trading time, which ends the page.
    g_answers = {IDNO};
    CAcctVerifyDlg page;
    // The step is a trap: the page has to end itself before its first idle, so any call of the
    // step is a failure.
    EXPECT_EQ(RunPage(page, [](HWND) { ADD_FAILURE() << "the page was usable"; }), IDCANCEL);
    EXPECT_FALSE(page.IsPassed());
    ASSERT_FALSE(g_flowBoxes.empty());
    EXPECT_EQ(g_flowBoxes.back().caption, "开户提示");
    // The trading time is asked first, and a refusal there stops the page before it fetches the
    // banks.
    EXPECT_TRUE(m_server.Requests("1001").empty());
  }
  {
    // An empty bank list closes the page.
    m_server.Answer("K001", FlowSimAnswer("K001"));
    // The table has its header line but no rows. K001 was put back to the sample before this, so
    // that the time check passes and the page gets as far as the bank list.
    m_server.Answer("1001", "@code=00000000\n@table htm_code_list\ncode_id|code_desc\n@end\n");
    CAcctVerifyDlg page;
    EXPECT_EQ(RunPage(page, [](HWND) { ADD_FAILURE() << "the page was usable"; }), IDCANCEL);
    EXPECT_FALSE(page.IsPassed());
  }
}

TEST_F(OpenAccount, QuestionnairePagesGateOnTheirAnswers) {
  shelltest::ClientFolder folder(m_server.Address());
  CopyWizardSettings(folder);
  StartApi();
  OpenAcctFieldMap().SetField("cust_name", "张三");
  {
    // Five "是" of six do not pass; six do.
    CFitnessDlg page;
    const int result = RunPage(page, [&](HWND m) {
      EXPECT_EQ(page.Questions().size(), 6u);
      // Ids 1000 to 1008 are the yes answers of the first five questions, and 1011 is the no of
      // the sixth. Everything is answered, so the refusal comes from the no and not from a gap.
      for (int id = 1000; id < 1010; id += 2) Choose(m, id);
      Choose(m, 1011);
      Press(m, IDOK);
      EXPECT_EQ(g_flowBoxes.empty() ? "" : g_flowBoxes.back().text, "请确保是否已知晓风险！");
      ::SendMessage(FindControl(m, 1011), BM_SETCHECK, BST_UNCHECKED, 0);
      // BM_SETCHECK does not clear the other option of a pair as a click would, which is why 1011
      // was unset first.
      Choose(m, 1010);
      Press(m, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(page.IsPassed());
  }
  {
    // The forced logout ends the risk evaluation; the options carry their letters.
    CRiskEvaluateDlg page;
    std::vector<char> tags;
    const int result = RunPage(page, [&](HWND m) {
      EXPECT_GT(page.LineHeight(), 0);
      Choose(m, 1002);
      // Read before the logout message, while the option buttons still exist. 1002 is the third
      // option of the first question, hence C, and a question without an answer gives 0.
      tags = page.ChosenTags();
      ::SendMessage(m, CBroadcastHandler::kForceLogoutMsg, 0, 0);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(page.IsPassed());
    EXPECT_EQ(tags, (std::vector<char>{'C', 0, 0, 0, 0}));
  }
  {
    // No questionnaire file: nothing to evaluate, nothing sent.
    unlink(folder.File("Setting/RiskEvaluate.ini").c_str());
    CRiskEvaluateDlg page;
    RunPage(page, [&](HWND m) {
      // An evaluation with no questions counts as unfinished, so a missing file cannot lead to a
      // pass.
      Press(m, IDC_RISK_NEXT);
      EXPECT_EQ(g_flowBoxes.empty() ? "" : g_flowBoxes.back().text, "当前有未完成的题目，请全部完成再提交！");
      ::EndDialog(m, IDABORT);
    });
    EXPECT_TRUE(m_server.Requests("K001").empty());
  }
  {
    // The agreement: one label per line of its file, and one for the empty
    // line after its last line end.
    CAgreementDlg viewer;
    size_t labels = 0;
    RunPage(viewer, [&](HWND m) {
      labels = viewer.LabelCount();
      EXPECT_EQ(platform::test::Text(m), "代理个人客户贵金属交易业务协议书");
      Press(m, IDOK);
    });
    // Four lines in the file and the empty one after the last line end.
    EXPECT_EQ(labels, 5u);
  }
}

TEST_F(OpenAccount, RiskPageScrollsToTheFirstUnansweredQuestion) {
  shelltest::ClientFolder folder(m_server.Address());
  CopyWizardSettings(folder);
  StartApi();
  CRiskEvaluateDlg page;
  BarsShown bars;
  // Starting at 1 makes sure that a 0 found later was read from the page.
  POINT atStart = {1, 1}, afterWheel = {1, 1}, afterNext = {1, 1}, afterWheelUp = {1, 1};
  int optionTop = 0, optionTopScrolled = 0;
  auto top = [](HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    return static_cast<int>(r.top);
  };
  RunPage(page, [&](HWND m) {
    bars = page.GetBarsShown();
    atStart = page.GetScrollOffset();
    // Turned away from the user at the top: nothing moves.
    ::SendMessage(m, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    afterWheel = page.GetScrollOffset();
    optionTop = top(FindControl(m, 1006));
    // Answers the first two questions, which begin at 1000 and 1003. The third, beginning at 1006,
    // is then the first one open, and the top of its first option is measured before and after the
    // scrolling.
    Choose(m, 1000);
    Choose(m, 1003);
    Press(m, IDC_RISK_NEXT);
    afterNext = page.GetScrollOffset();
    optionTopScrolled = top(FindControl(m, 1006));
    ::SendMessage(m, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    afterWheelUp = page.GetScrollOffset();
    ::EndDialog(m, IDABORT);
  });
  EXPECT_TRUE(bars.vertical) << "the questionnaire is taller than the page";
  EXPECT_EQ(atStart.y, 0);
  EXPECT_EQ(afterWheel.y, 0);
  EXPECT_LT(afterNext.y, 0) << "the third question scrolled into view";
  EXPECT_EQ(afterNext.y % 20, 0) << "in steps of 20 pixels";
  // Offsets become negative as the page scrolls down. With an offset of -200 the option would lie
  // 200 pixels higher, so the difference of the two tops is 200.
  EXPECT_EQ(optionTop - optionTopScrolled, -afterNext.y) << "the options moved with the content";
  // A wheel delta of 120 is one notch and moves three steps of 20 pixels. From an offset of -200
  // it would lead to -140.
  EXPECT_EQ(afterWheelUp.y, afterNext.y + 60) << "three steps back up";
  EXPECT_EQ(g_flowBoxes.empty() ? "" : g_flowBoxes.back().text, "当前有未完成的题目，请全部完成再提交！");
  EXPECT_TRUE(m_server.Requests("K001").empty() || !Sent(m_server.Requests("K001").back(), "oper_flag", "2"));
}

// The result window run modally, the step given the window once it is up.
int RunRiskResult(const RiskEvalResult& result, const std::function<void(CRiskResult&)>& step) {
  // Has neither timer nor limit on idles, unlike RunPage. The step must bring about the closing of
  // the window, by a button or by EndDialog, or DoModal does not return.
  CRiskResult dialog(nullptr, result);
  bool ran = false;
  platform::test::SetModalHandler([&](HWND modal) {
    if (ran || modal != dialog.GetSafeHwnd()) return;
    // Set before the step, which may show further windows and so enter the handler again.
    ran = true;
    step(dialog);
  });
  const int answer = int(dialog.DoModal());
  platform::test::SetModalHandler({});
  EXPECT_TRUE(ran);
  return answer;
}

// The id has to belong to the dialog, since the control's handle is read straight through the
// pointer from GetDlgItem.
std::string ItemText(CWnd& dialog, int id) { return platform::test::Text(dialog.GetDlgItem(id)->m_hWnd); }

// The result window before anyone is logged in, as the account opening
// shows it: the certificate of the evaluation, or else the context's, goes
// with the check.
TEST_F(OpenAccount, TheRiskResultOffersTheQuestionnaireAgainBelowThirtySeven) {
  StartApi();
  // The certificate to fall back on. The evaluations with only a score and a level send this one,
  // and the evaluation that brings its own does not.
  CAppContext::Instance().SetCertInfo("2", "E12345678");
  m_server.Answer("3053", FlowSimAnswer("3053"));
  // 36 is the highest score that does not suffice. The window then hides the declaration and turns
  // its OK button into the offer to answer again.
  const int below = RunRiskResult({36, "稳健"}, [&](CRiskResult& dialog) {
    EXPECT_EQ(ItemText(dialog, IDC_RR_OPINION),
              "评估意见：您的风险承受能力评级属于： 稳健 型\r\n\r\n您的贵金属交易风险承受能力不符合贵金属投资要求。");
    EXPECT_EQ(ItemText(dialog, IDOK), "重做风险承受能力测评");
    EXPECT_TRUE(::IsWindowEnabled(dialog.GetDlgItem(IDOK)->m_hWnd));
    EXPECT_FALSE(::IsWindowVisible(dialog.GetDlgItem(IDC_RR_DECLARATION)->m_hWnd));
    CRect rect;
    dialog.GetDlgItem(IDOK)->GetWindowRect(&rect);
    EXPECT_GT(rect.Width(), 100);  // widened by the caption's width
    Press(dialog.m_hWnd, IDOK);
  });
  // The redo button is IDOK but ends the window with IDCANCEL, so a caller that gets IDOK knows
  // that the evaluation was accepted.
  EXPECT_EQ(below, IDCANCEL);
  EXPECT_TRUE(m_server.Requests("3053").empty());

  // 37 is the lowest sufficient score. OK stays disabled until the declaration is ticked and is
  // disabled again when the tick is removed.
  const int enough = RunRiskResult({37, "积极"}, [&](CRiskResult& dialog) {
    EXPECT_EQ(ItemText(dialog, IDOK), "确定");
    EXPECT_FALSE(::IsWindowEnabled(dialog.GetDlgItem(IDOK)->m_hWnd));
    EXPECT_TRUE(::IsWindowVisible(dialog.GetDlgItem(IDC_RR_DECLARATION)->m_hWnd));
    dialog.CheckDlgButton(IDC_RR_DECLARATION, BST_CHECKED);
    Press(dialog.m_hWnd, IDC_RR_DECLARATION);
    EXPECT_TRUE(::IsWindowEnabled(dialog.GetDlgItem(IDOK)->m_hWnd));
    dialog.CheckDlgButton(IDC_RR_DECLARATION, BST_UNCHECKED);
    Press(dialog.m_hWnd, IDC_RR_DECLARATION);
    EXPECT_FALSE(::IsWindowEnabled(dialog.GetDlgItem(IDOK)->m_hWnd));
    dialog.CheckDlgButton(IDC_RR_DECLARATION, BST_CHECKED);
    Press(dialog.m_hWnd, IDC_RR_DECLARATION);
    // Emptied so that the last box is sure to come from the press that follows.
    g_flowBoxes.clear();
    Press(dialog.m_hWnd, IDOK);
    ASSERT_FALSE(g_flowBoxes.empty());
    EXPECT_EQ(g_flowBoxes.back().text, "风险测评已生效");
  });
  EXPECT_EQ(enough, IDOK);
  auto sent = m_server.Requests("3053");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(Sent(sent[0], "oper_flag", "1") && Sent(sent[0], "Cust_id", CAppContext::Instance().GetUserId()) &&
              Sent(sent[0], "Cert_type", "2") && Sent(sent[0], "Cert_num", "E12345678"))
      << sent[0];

  // An evaluation not in force says so; the evaluation's own certificate goes.
  m_server.Answer("3053", "@code=00000000\nrsp_msg=查询成功\nIs_avail=0\n");
  // Gives the evaluation its own certificate, type 1, while the context still holds type 2, so the
  // request shows which of the two has precedence.
  RunRiskResult({40, "积极", "1", "110101199001011234"}, [&](CRiskResult& dialog) {
    dialog.CheckDlgButton(IDC_RR_DECLARATION, BST_CHECKED);
    Press(dialog.m_hWnd, IDC_RR_DECLARATION);
    Press(dialog.m_hWnd, IDOK);
    EXPECT_EQ(g_flowBoxes.back().text, "风险测评未生效");
  });
  sent = m_server.Requests("3053");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_TRUE(Sent(sent[1], "Cert_type", "1") && Sent(sent[1], "Cert_num", "110101199001011234")) << sent[1];

  // A refused check keeps the window open.
  m_server.Answer("3053", "@code=HJ9999\nrsp_msg=系统繁忙\n");
  bool stillOpen = false;
  platform::test::SetModalHandler({});
  RunRiskResult({40, "积极"}, [&](CRiskResult& dialog) {
    dialog.CheckDlgButton(IDC_RR_DECLARATION, BST_CHECKED);
    Press(dialog.m_hWnd, IDC_RR_DECLARATION);
    Press(dialog.m_hWnd, IDOK);
    // Read after the failed check and before the step closes the window itself. The answer of
    // DoModal is ignored because it is only the IDABORT given here.
    stillOpen = ::IsWindowVisible(dialog.m_hWnd) != FALSE;
    ::EndDialog(dialog.m_hWnd, IDABORT);
  });
  EXPECT_TRUE(stillOpen);
}

TEST(RiskScoreText, OnlyAWholeNumberIsAScore) {
  // The variable starts at 5 and must still be 5 after a text that is refused, so a caller's value
  // survives a failed reading.
  struct Case {
    const char* text;
    bool read;
    int score;
  } cases[] = {{"42", true, 42}, {"0", true, 0},  {"-3", true, -3}, {"+7", true, 7},   {"999999999", true, 999999999},
               {"", false, 5},   {"-", false, 5}, {"4x", false, 5}, {" 42", false, 5}, {"1234567890", false, 5},
               {"4.5", false, 5}};
  // One sign is allowed but needs a digit after it, and spaces, letters and decimal points are
  // refused. Nine digits are read and ten are not, even 1234567890, which would still fit a 32-bit
  // int.
  for (const Case& c : cases) {
    int score = 5;
    EXPECT_EQ(ReadRiskScore(c.text, score), c.read) << c.text;
    EXPECT_EQ(score, c.score) << c.text;
  }
}

// The risk evaluation page with the server's scored answers: a score below
// the threshold shows the result window, whose redo clears every answer; a
// result window closed at a sufficient score keeps them; an answer without
// a readable score shows the verdict and passes.
TEST_F(OpenAccount, RiskPageShowsTheScoredResultAndRedoesBelowTheThreshold) {
  shelltest::ClientFolder folder(m_server.Address());
  CopyWizardSettings(folder);
  StartApi();
  // The first two cases open the result window and differ in score and in how it is left. In the
  // third, 4x cannot be read as a score, so no window opens and the verdict alone lets the page
  // pass.
  struct Case {
    const char* name;
    const char* extra;  // pairs of the K001 answer beside its verdict
    bool window;        // the result window opens
    bool redo;          // its OK is pressed (else it is closed)
    bool passed;
    bool answersKept;
  } cases[] = {
      {"below the threshold", "risk_score=36\nrisk_level=保守\n", true, true, false, false},
      {"closed at a sufficient score", "risk_score=45\nrisk_level=积极\n", true, false, false, true},
      {"no readable score", "risk_score=4x\nrisk_level=积极\n", false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_server.Answer("K001", std::string("@code=00000000\nrsp_msg=评估完成\n") + c.extra);
    g_flowBoxes.clear();
    CRiskEvaluateDlg page;
    // These flags order the walk: answers once on the page, the result window once, then one look
    // at the page after it. Each is set before its action, so that a nested idle does not repeat
    // it.
    bool answered = false, windowSeen = false, afterWindow = false;
    std::string opinion;
    std::vector<char> tagsAfter;
    int idles = 0;
    platform::test::SetModalHandler([&](HWND modal) {
      if (modal != page.GetSafeHwnd()) {
        if (windowSeen) return;
        windowSeen = true;
        opinion = platform::test::Text(FindControl(modal, IDC_RR_OPINION));
        // Below the threshold IDOK is the redo button. The other case closes the window without
        // confirming anything.
        if (c.redo) Press(modal, IDOK);
        else ::EndDialog(modal, IDCANCEL);
        return;
      }
      if (!answered) {
        answered = true;
        // Gives A,C,B,D,A, the same choices as in the walk through the whole wizard.
        for (int id : {1000, 1005, 1007, 1013, 1014}) Choose(modal, id);
        // Posted: the result window runs its own loop, outside this call.
        ::PostMessage(modal, WM_COMMAND, MAKEWPARAM(IDC_RISK_NEXT, BN_CLICKED),
                      reinterpret_cast<LPARAM>(FindControl(modal, IDC_RISK_NEXT)));
        return;
      }
      if (windowSeen && !afterWindow) {
        // Back on the page after the result window: as the customer finds it.
        afterWindow = true;
        // The first idle on the page after the result window is the earliest moment at which a
        // redo has had its effect on the answers.
        tagsAfter = page.ChosenTags();
        ::EndDialog(modal, IDABORT);
      } else if (++idles == 100) {
        ::EndDialog(modal, IDABORT);
      }
    });
    // A tick keeps the loops turning while the windows wait.
    const UINT_PTR tick = SetTimer(nullptr, 0, 20, nullptr);
    const INT_PTR result = page.DoModal();
    KillTimer(nullptr, tick);
    platform::test::SetModalHandler({});
    EXPECT_EQ(windowSeen, c.window);
    EXPECT_EQ(page.IsPassed(), c.passed);
    // The IDABORT is the handler's own, given because a page that has not passed stays open. IDOK
    // can only come from the page.
    EXPECT_EQ(result, c.passed ? IDOK : IDABORT);
    if (c.window) {
      EXPECT_NE(opinion.find(c.redo ? "保守" : "积极"), std::string::npos) << opinion;
      const std::vector<char> kept = {'A', 'C', 'B', 'D', 'A'}, cleared(5, 0);
      EXPECT_EQ(tagsAfter, c.answersKept ? kept : cleared);
    } else {
      ASSERT_FALSE(g_flowBoxes.empty());
      EXPECT_EQ(g_flowBoxes.back().text, "评估完成");
      EXPECT_EQ(g_flowBoxes.back().caption, "风险评估提示");
    }
    // The check that puts an evaluation in force belongs to confirming a sufficient result, which
    // none of these cases does.
    EXPECT_TRUE(m_server.Requests("3053").empty()) << "nothing was put in force";
  }
}

// The data page filled as a customer would; `fundPwd2` the confirmation.
void FillDataPage(HWND m, const std::string& fundPwd2) {
  // Fills in everything except the institution code, which goes with the partner option chosen
  // below and is left to the caller. Passing 112233 makes the fund passwords agree, and any other
  // value makes them differ.
  TypeInto(m, IDC_OPEN_TEL, "010-88886666");
  TypeInto(m, IDC_OPEN_EMAIL, "zhang@example.cn");
  TypeInto(m, IDC_OPEN_ZIP, "100000");
  // The first province is 北京, which the submitted address begins with. The notification is sent by
  // hand because selecting by message gives none.
  HWND province = FindControl(m, IDC_OPEN_PROVINCE);
  ::SendMessage(province, CB_SETCURSEL, 0, 0);
  ::SendMessage(m, WM_COMMAND, MAKEWPARAM(IDC_OPEN_PROVINCE, CBN_SELCHANGE), reinterpret_cast<LPARAM>(province));
  TypeInto(m, IDC_OPEN_ADDR, "长安街1号");
  Click(FindControl(m, IDC_OPEN_PARTNER));
  TypeInto(m, IDC_OPEN_LOGIN_PWD, "a1b2c3");
  TypeInto(m, IDC_OPEN_LOGIN_PWD2, "a1b2c3");
  TypeInto(m, IDC_OPEN_FUND_PWD, "112233");
  TypeInto(m, IDC_OPEN_FUND_PWD2, fundPwd2);
}

TEST_F(OpenAccount, DataPageRefusesAndAcceptsOutsideTradingTime) {
  shelltest::ClientFolder folder(m_server.Address());
  CopyWizardSettings(folder);
  StartApi();
  // No card check runs in this test, so the page gets its card from here. The 0 marks the bank's
  // own card, for which the submission goes out as K001.
  OpenAcctFieldMap().SetField("account_no", "6222020200001234");
  OpenAcctFieldMap().SetField("other_control", "0");
  m_server.Answer("K001", "@code=HJ1181\nrsp_msg=重复开户\n");
  {
    // Mismatched passwords are refused before anything is sent; the
    // server's HJ1181 shows its message alone; the page stays.
    COpenAccountDlg page;
    const int result = RunPage(page, [&](HWND m) {
      // Differs from 112233 in the last digit, so the page has to compare the two entries and not
      // just their lengths.
      FillDataPage(m, "112234");
      Press(m, IDOK);
      EXPECT_EQ(g_flowBoxes.empty() ? "" : g_flowBoxes.back().text, "资金密码两次输入不一致！");
      EXPECT_TRUE(m_server.Requests("K001").empty());
      ::EndDialog(m, IDABORT);
    });
    EXPECT_EQ(result, IDABORT);
  }
  g_flowBoxes.clear();
  std::string resultCaption, resultText;
  {
    COpenAccountDlg page;
    const int result = RunPage(
        page,
        [&](HWND m) {
          FillDataPage(m, "112233");
          SetWindowText(FindControl(m, IDC_OPEN_INST), "I9");
          Press(m, IDOK);
          ASSERT_GE(g_flowBoxes.size(), 2u);
          // The press logs two boxes at the end: first the question whether the data are right,
          // answered OK by default, and then the refusal that came back from the server.
          EXPECT_EQ(g_flowBoxes[g_flowBoxes.size() - 2].text, "请确认信息是否填写正确。");
          EXPECT_EQ(g_flowBoxes.back().text, "重复开户");
          EXPECT_EQ(g_flowBoxes.back().caption, "开户结果提示");
          EXPECT_TRUE(::IsWindow(m)) << "the page stays for corrections";
          // Accepted outside trading time, although the transaction failed.
          m_server.Answer("K001", "@code=HJ1180\nrsp_msg=已受理，待交易所开户\n");
          ::PostMessage(m, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(FindControl(m, IDOK)));
        },
        [&](HWND result) {
          // The result page may reach idle several times. The caption, once stored, keeps the
          // button from being pressed again.
          if (resultCaption.empty()) {
            resultCaption = platform::test::Text(result);
            resultText = platform::test::Text(FindControl(result, IDC_SUS_CODE));
            Press(result, IDOK);
          }
        });
    EXPECT_EQ(result, IDOK);
  }
  // Not the caption 开户成功 of an account opened at once, which the walk through the whole wizard
  // ends with.
  EXPECT_EQ(resultCaption, "开户受理成功");
  EXPECT_EQ(resultText, "已受理，待交易所开户") << "the server's message instead of a code";
  bool acceptedAsked = false;
  for (const FlowBox& box : g_flowBoxes)
    acceptedAsked = acceptedAsked || (box.text == "是否关闭对话框？" && box.caption == "开户已受理");
  EXPECT_TRUE(acceptedAsked) << "the result page in its accepted form";
  const auto k001 = m_server.Requests("K001");
  // The refused submission and the accepted one. The attempt with differing passwords sent
  // nothing, so the accepted request is at index 1.
  ASSERT_EQ(k001.size(), 2u);
  EXPECT_TRUE(Sent(k001[1], "branch_id", "I9") && Sent(k001[1], "addr", "北京长安街1号")) << k001[1];
}

}  // namespace
