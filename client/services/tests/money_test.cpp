// The bank money windows inside the real program: the main window of a
// client logged in to the simulated trading server opens the fund transfer
// window from its command; the window lays itself out by the card answer
// (K009), checks its input, confirms and sends transfers (3101), lists
// today's transfers and counts the SMS code's seconds down.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/base/tests/suite_paths.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/messages/TradePacket.h"
#include "client/services/MoneyInstall.h"
#include "client/services/MoneyResource.h"
#include "client/services/PhoneCodeRequester.h"
#include "client/services/TransferFundDlg.h"
#include "client/panels/MainPanelSet.h"
#include "client/shell/CorvaneDlg.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/shell/ServiceWindows.h"
#include "client/shell/tests/support.h"
#include "client/trade/CommHandler.h"
#include "client/trade/TradeHandler.h"
#include "platform/user_test.h"
#include "utility/MD5.h"

using shelltest::RequestField;

namespace {

// One message box as the program asked for it. It is recorded instead of shown, so a test can
// compare the text and caption afterwards.
struct MoneyBox {
  std::string text, caption;
  UINT type;
};
// Grows in the order the boxes were raised. SetUp empties it, and a test empties it again before a
// step whose boxes it wants to see alone; calling back() on an empty list is undefined, so check
// for emptiness first.
std::vector<MoneyBox> g_moneyBoxes;
// The answer the next yes/no boxes get. A test sets IDNO to decline a confirmation, and SetUp puts
// IDYES back.
int g_moneyYesNo = IDYES;
// Stands in for the message box and returns at once, so no test waits for a user. It is installed
// by its address as a plain function, which is why its record and its answer are globals. Both
// strings must be non-null, since they are copied into std::string.
int MoneyAnswerByKind(HWND, const char* text, const char* caption, UINT type) {
  g_moneyBoxes.push_back({text, caption, type});
  // The low four bits of the type hold the button set; icon and default-button flags lie above
  // them. MB_YESNO with MB_ICONQUESTION is 0x24, and 0x24 & 0xF is 4, which is MB_YESNO. Other
  // button sets get IDOK.
  return (type & 0xF) == MB_YESNO ? g_moneyYesNo : IDOK;
}

// The card answer with the pay ways given as "key:value" entries.
std::string CardAnswer(const std::vector<std::string>& ways, const std::string& acctType) {
  // Plain fields come first, then the pay way table with its header row. With no ways the table
  // still opens and closes but has no rows, which the layout test uses as a case of its own.
  std::string text =
      "@code=00000000\nrsp_msg=查询成功\naccount_no=6222000011112222\nbind_stat=1\ntip_msg=请核对卡号\nacct_type=" +
      acctType + "\n@table pay_way\nkey|value\n";
  // Splits at the first colon: "2:短信验证" becomes the row "2|短信验证". An entry without a colon would
  // give its whole text twice, because npos + 1 wraps round to 0.
  for (const std::string& way : ways) text += way.substr(0, way.find(':')) + "|" + way.substr(way.find(':') + 1) + "\n";
  return text + "@end\n";
}

std::string MoneySimAnswer(const std::string& code) {
  return testsupport::ReadFile(suitepaths::SourceDir() + "/sim/tradesrv/data/" + code + ".txt");
}

// The controls of the transfer window's layouts that must never cover one
// another while both show.
const std::vector<int> kTransferLayoutIds = {IDC_TF_PAY_WAY,  IDC_TF_TIP,          IDC_TF_AMOUNT,      IDC_TF_CAPITAL,
                                             IDC_TF_CODE,     IDC_TF_GET_CODE,     IDC_TF_PASSWORD,    IDC_TF_DEPOSIT,
                                             IDC_TF_WITHDRAW, IDC_TF_REFRESH_FUND, IDC_TF_BALANCE,     IDC_TF_AVAIL,
                                             IDC_TF_CAN_GET,  IDC_TF_SHOW_FLOW,    IDC_TF_REFRESH_FLOW};

// The code other than 00000000 makes the request a failure, and rsp_msg is the reason the windows
// put at the end of their failure boxes.
const char kMoneyRefused[] = "@code=HJ9999\nrsp_msg=银行系统繁忙\n";

// Gives a test a running server with its answers set, a logged in client and recorded message
// boxes. A test does its work in a body passed to Run, and takes the transfer window from Open or
// Make; the static helpers work on either, since they need only the dialog and a control id.
class TransferWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.Start());
    // Two pay ways with account type 1 give the fullest layout: the choice of pay way and the SMS
    // code row both show. Most tests type a code, so they rely on this answer; the layout test
    // replaces it.
    m_server.Answer("K009", CardAnswer({"1:银行卡", "2:短信验证"}, "1"));
    m_server.Answer("K003", MoneySimAnswer("K003"));
    m_server.Answer("3101", MoneySimAnswer("3101"));
    m_server.Answer("1020", MoneySimAnswer("1020"));
    m_folder.reset(new shelltest::ClientFolder(m_server.Address()));
    CConfigMgr::Instance().m_Timeout = 5;
    // These singletons outlive a test, so what an earlier one left in them is dropped before the
    // login below fills them anew.
    CCommHandler::Instance().SetApi(nullptr);
    CAppContext::Instance().Reset();
    MessageBoxStandIn::Reset();
    g_moneyBoxes.clear();
    g_moneyYesNo = IDYES;
    // Set before the login, so that a box raised while logging in is recorded too.
    SetShellMessageBoxPresenter(&MoneyAnswerByKind);
    shelltest::LogIn(m_server);
    // A failed ASSERT inside LogIn leaves only that function, so the failure has to be asked for
    // here to keep SetUp from going on without a login.
    if (HasFatalFailure()) return;
    InstallAccountMoneyWindows();
  }
  // GoogleTest calls this even when SetUp ended early with a fatal failure, so these steps must
  // also work when the windows were not installed.
  void TearDown() override {
    UninstallAccountMoneyWindows();
    SetShellMessageBoxPresenter(nullptr);
    MessageBoxStandIn::Reset();
  }
  // A failed ASSERT in the body leaves the body alone: the test goes on with the statement after
  // Run.
  void Run(const std::function<void(CCorvaneDlg&)>& body) { EXPECT_TRUE(shelltest::RunInMainWindow(body)); }
  // SendMessage returns after the command has been handled, so the window can be looked up
  // straight away. The result is null if no window is kept for the command or it is of another
  // class; callers check it before use and do not delete it.
  static CTransferFundDlg* Open(CCorvaneDlg& main) {
    main.SendMessage(WM_COMMAND, kTransferFundCommand, 0);
    return dynamic_cast<CTransferFundDlg*>(main.FindCmdWnd(kTransferFundCommand));
  }
  // A window of its own made by the installed maker (the main window keeps
  // only the first).
  static std::unique_ptr<CWnd, void (*)(CWnd*)> Make(CCorvaneDlg& main) {
    // The window is destroyed while the object is still whole, so the derived class's handlers can
    // run, and the object is deleted after that. The main window is the parent, so the result has
    // to be released inside the body given to Run.
    return {InstalledServiceWindow(kTransferFundCommand)(&main), [](CWnd* window) {
              if (!window) return;
              window->DestroyWindow();
              delete window;
            }};
  }
  // Sends the dialog the notification a button would send and returns once the handler is done, so
  // results can be checked on the next line. The button itself is bypassed: a disabled one can be
  // "clicked" too, which the numbered countdown test uses.
  static void Click(CWnd* dialog, int id) {
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                        reinterpret_cast<LPARAM>(dialog->GetDlgItem(id)->m_hWnd));
  }
  // Reads the control's own style bit. IsWindowVisible would also ask the parents and say no for
  // each control of a dialog that is itself hidden.
  static bool Visible(CWnd* dialog, int id) {
    return (::GetWindowLong(dialog->GetDlgItem(id)->m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0;
  }
  static bool Enabled(CWnd* dialog, int id) { return ::IsWindowEnabled(dialog->GetDlgItem(id)->m_hWnd) != FALSE; }
  static std::string Text(CWnd* dialog, int id) { return platform::test::Text(dialog->GetDlgItem(id)->m_hWnd); }
  // The visible controls of the list that overlap another of them, as
  // "a/b" pairs of ids.
  static std::vector<std::string> Overlapping(CWnd* dialog, const std::vector<int>& ids) {
    std::vector<std::string> found;
    auto rectOf = [&](int id) {
      CRect rect;
      dialog->GetDlgItem(id)->GetWindowRect(&rect);
      return rect;
    };
    // The inner loop starts after the outer index, so a pair is reported once and no control is
    // compared with itself.
    for (size_t a = 0; a < ids.size(); ++a)
      for (size_t b = a + 1; b < ids.size(); ++b) {
        if (!Visible(dialog, ids[a]) || !Visible(dialog, ids[b])) continue;
        CRect both;
        // Both rectangles are in screen coordinates. Controls that merely touch do not count, as
        // IntersectRect returns zero for an empty common area: spans 0 to 10 and 10 to 20 share
        // none.
        if (both.IntersectRect(rectOf(ids[a]), rectOf(ids[b])))
          found.push_back(std::to_string(ids[a]) + "/" + std::to_string(ids[b]));
      }
    return found;
  }
  // Measured in the dialog's client area, so two dialogs at different places on the screen can be
  // compared.
  static int Top(CWnd* dialog, int id) {
    CRect rect;
    dialog->GetDlgItem(id)->GetWindowRect(&rect);
    dialog->ScreenToClient(&rect);
    return rect.top;
  }
  // Types byte by byte as a keyboard would, adding to what the edit already holds; clear it first
  // where a leftover matters. The unsigned char keeps a byte above 127 from becoming a negative
  // character code.
  static void TypePassword(CWnd* dialog, const std::string& password) {
    CWnd* edit = dialog->GetDlgItem(IDC_TF_PASSWORD);
    for (unsigned char ch : password) edit->SendMessage(WM_CHAR, ch, 1);
  }
  // The amount and code are replaced, but the password is added to, so the password edit should be
  // empty before the call.
  static void Fill(CWnd* dialog, const char* amount, const std::string& password, const char* code) {
    dialog->SetDlgItemText(IDC_TF_AMOUNT, amount);
    dialog->SendMessage(768, 0, 0);
    TypePassword(dialog, password);
    dialog->SetDlgItemText(IDC_TF_CODE, code);
  }
  // Code 3101 carries both transfers (oper_flag 3) and queries of today's flow (5), so a plain
  // count of its requests would mix them. The server's list covers the whole test: a second
  // transfer is found at index 1, after the first.
  std::vector<std::string> Sent(const std::string& code, int operation) const {
    std::vector<std::string> lines;
    for (const std::string& line : m_server.Requests(code))
      if (RequestField(line, "oper_flag") == std::to_string(operation)) lines.push_back(line);
    return lines;
  }

  shelltest::Server m_server;
  // A pointer because the folder needs the server's address, which SetUp has only after Start.
  // Being declared after the server, it is also destroyed before it.
  std::unique_ptr<shelltest::ClientFolder> m_folder;
};

// Each row pairs a card answer with the layout expected from it; shift is how far down the amount
// row moves when the pay way choice takes room above it. The windows come from Make because the
// main window would hand back its first one for each row.
TEST_F(TransferWindow, TheCardAnswerChoosesTheLayout) {
  struct Case {
    std::vector<std::string> ways;
    const char* acctType;
    bool choice, tip, input, codeRow, transfer;
    int shift;
  } cases[] = {
      {{"1:银行卡", "2:短信验证"}, "1", true, false, true, true, true, CTransferFundDlg::kControlShift},
      {{"1:银行卡"}, "1", false, false, true, false, true, 0},
      {{"1:银行卡", "2:短信验证"}, "2", false, false, true, false, true, 0},
      {{}, "1", true, true, false, false, false, 0},
      // Three ways change nothing: the template offers no choice and hides the tip.
      {{"1:银行卡", "2:短信验证", "3:柜台"}, "1", false, false, true, false, true, 0},
  };
  Run([&](CCorvaneDlg& main) {
    int templateTop = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.ways.size()) + " pay ways, acct_type " + c.acctType);
      // The answer has to be in place before the window is made, since the window lays itself out
      // by it at that time.
      m_server.Answer("K009", CardAnswer(c.ways, c.acctType));
      auto window = Make(main);
      ASSERT_TRUE(window);
      if (c.shift == 0 && templateTop == 0) templateTop = Top(window.get(), IDC_TF_AMOUNT);
      EXPECT_EQ(Visible(window.get(), IDC_TF_PAY_WAY), c.choice);
      EXPECT_EQ(Visible(window.get(), IDC_TF_L_PAY_WAY), c.choice);
      EXPECT_EQ(Visible(window.get(), IDC_TF_TIP), c.tip);
      EXPECT_EQ(Visible(window.get(), IDC_TF_AMOUNT), c.input);
      EXPECT_EQ(Visible(window.get(), IDC_TF_PASSWORD), c.input);
      EXPECT_EQ(Visible(window.get(), IDC_TF_CODE), c.codeRow);
      EXPECT_EQ(Visible(window.get(), IDC_TF_GET_CODE), c.codeRow);
      EXPECT_EQ(Enabled(window.get(), IDC_TF_DEPOSIT), c.transfer);
      EXPECT_EQ(Enabled(window.get(), IDC_TF_WITHDRAW), c.transfer);
      EXPECT_EQ(Text(window.get(), IDC_TF_TIP), "请核对卡号");
      EXPECT_EQ(Overlapping(window.get(), kTransferLayoutIds), std::vector<std::string>{});
      if (c.shift != 0) {
        // With a choice offered, the SMS way is selected from the start, which is why the code row
        // shows in this layout without a click.
        EXPECT_EQ(dynamic_cast<CTransferFundDlg*>(window.get())->SelectedPayWay(), "2");
        templateTop = 0;
        // The comma operator puts the one-way answer in place before Make runs. Both windows are
        // then open together, and the difference between their amount rows must be exactly the
        // shift.
        auto plain = (m_server.Answer("K009", CardAnswer({"1:银行卡"}, "1")), Make(main));
        EXPECT_EQ(Top(window.get(), IDC_TF_AMOUNT) - Top(plain.get(), IDC_TF_AMOUNT), c.shift);
      }
    }
  });
  // A refused card answer keeps the template's layout and says why.
  m_server.Answer("K009", kMoneyRefused);
  // Drops the boxes of the windows above, so the one checked at the end comes from the refused
  // answer.
  g_moneyBoxes.clear();
  Run([&](CCorvaneDlg& main) {
    CTransferFundDlg* window = Open(main);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(Visible(window, IDC_TF_CODE));
    EXPECT_TRUE(Enabled(window, IDC_TF_DEPOSIT));
    // No choice of account, and the tip box (over the amount row) stays hidden.
    EXPECT_FALSE(Visible(window, IDC_TF_PAY_WAY));
    EXPECT_FALSE(Visible(window, IDC_TF_L_PAY_WAY));
    EXPECT_FALSE(Visible(window, IDC_TF_TIP));
    EXPECT_EQ(Overlapping(window, kTransferLayoutIds), std::vector<std::string>{});
    ASSERT_FALSE(g_moneyBoxes.empty());
    EXPECT_EQ(g_moneyBoxes.back().text, "查询客户开户信息失败，失败信息：银行系统繁忙");
  });
}

TEST_F(TransferWindow, ADepositIsConfirmedInCapitalFiguresAndSentOnceWithTheDigest) {
  Run([&](CCorvaneDlg& main) {
    CTransferFundDlg* window = Open(main);
    ASSERT_NE(window, nullptr);
    Fill(window, "1234.5", "135790", "8341");
    EXPECT_EQ(Text(window, IDC_TF_CAPITAL), "壹仟贰佰叁拾肆元伍角");

    // No at the confirmation sends nothing and keeps the password and code.
    g_moneyYesNo = IDNO;
    // The confirmation is answered with No. The box quotes the amount as typed, followed by the
    // capital figures.
    Click(window, IDC_TF_DEPOSIT);
    ASSERT_FALSE(g_moneyBoxes.empty());
    EXPECT_EQ(g_moneyBoxes.back().text, "    转账金额为：1234.5 元, 壹仟贰佰叁拾肆元伍角, 确认要转账吗?");
    EXPECT_EQ(g_moneyBoxes.back().caption, "提示");
    EXPECT_TRUE(Sent("3101", 3).empty());
    EXPECT_EQ(Text(window, IDC_TF_CODE), "8341");

    g_moneyYesNo = IDYES;
    g_moneyBoxes.clear();
    // Nothing is filled in again: the digest and code found in this request are those typed before
    // the refused confirmation, which shows that both were kept.
    Click(window, IDC_TF_DEPOSIT);
    const auto sent = Sent("3101", 3);
    ASSERT_EQ(sent.size(), 1u) << m_server.Log();
    EXPECT_EQ(RequestField(sent[0], "access_way"), "1");
    // Compared as numbers, so that "1234.5" and "1234.50" would both do; 1234.5 is exact in a
    // double.
    EXPECT_EQ(std::atof(RequestField(sent[0], "exch_bal").c_str()), 1234.5);
    // The password travels as a digest of its 6 characters, never as typed text in this field.
    EXPECT_EQ(RequestField(sent[0], "fund_pwd"), MD5::ToMD5("135790", 6));
    EXPECT_EQ(RequestField(sent[0], "dy_password"), "8341");
    // The masked form of the packet must hide the digest as well as the code, not just the
    // password as typed.
    EXPECT_EQ(MaskPacketText(sent[0]).find(MD5::ToMD5("135790", 6)), std::string::npos);
    EXPECT_EQ(MaskPacketText(sent[0]).find("8341"), std::string::npos);
    ASSERT_FALSE(g_moneyBoxes.empty());
    EXPECT_EQ(g_moneyBoxes.back().text, "资金划转申请已发送，请稍后点击刷新查看资金是否到账...");
    // The flow is reloaded, the code, password and amount emptied.
    EXPECT_EQ(Sent("3101", 5).size(), 1u);
    EXPECT_EQ(Text(window, IDC_TF_AMOUNT), "");
    EXPECT_EQ(Text(window, IDC_TF_CODE), "");
    // The funds were refreshed from the 1020 answer.
    EXPECT_EQ(Text(window, IDC_TF_BALANCE), "100000.00");
    EXPECT_EQ(Text(window, IDC_TF_AVAIL), "98765.43");
    EXPECT_EQ(static_cast<COskEdit*>(window->GetDlgItem(IDC_TF_PASSWORD))->GetCharCount(), 0);

    // A withdrawal through the pay way without SMS sends no code.
    CWnd* combo = window->GetDlgItem(IDC_TF_PAY_WAY);
    // CB_SETCURSEL changes the selection without telling the parent, so the CBN_SELCHANGE that a
    // user's choice would cause is sent by hand. Without it the layout would not follow. Index 0
    // is the way with key 1.
    combo->SendMessage(CB_SETCURSEL, 0, 0);
    window->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TF_PAY_WAY, CBN_SELCHANGE), LPARAM(combo->m_hWnd));
    EXPECT_FALSE(Visible(window, IDC_TF_CODE));
    // The password has 16 characters, the longest length accepted. The code goes into an edit that
    // is now hidden, and must stay out of the request.
    Fill(window, "20", "135790123456abcd", "777");
    Click(window, IDC_TF_WITHDRAW);
    const auto later = Sent("3101", 3);
    // The deposit above still counts, so the withdrawal is the second entry. The two differ in
    // access_way: 1 for the deposit, 2 for the withdrawal.
    ASSERT_EQ(later.size(), 2u);
    EXPECT_EQ(RequestField(later[1], "access_way"), "2");
    EXPECT_EQ(RequestField(later[1], "dy_password"), "");
  });
}

// Each row has one wrong input and the rest right, so the message can be traced to that input.
// "13579" has five characters, one below the shortest length accepted.
TEST_F(TransferWindow, BadInputIsRefusedInOrderAndNothingIsSent) {
  struct Case {
    const char* amount;
    const char* password;
    const char* code;
    const char* message;
    bool amountFocused;
  } cases[] = {
      {"", "135790", "1", "金额不能为空", true},           {"0", "135790", "1", "发生金额必须大于0!", true},
      {"0.00", "135790", "1", "发生金额必须大于0!", true}, {"-5", "135790", "1", "发生金额必须大于0!", true},
      {"10", "", "1", "资金密码不能为空", false},          {"10", "13579", "1", "密码长度必须在6-16位之间！", false},
      {"10", "135790", "", "请输入验证码", false},
  };
  Run([&](CCorvaneDlg& main) {
    CTransferFundDlg* window = Open(main);
    ASSERT_NE(window, nullptr);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.amount) + "/" + c.password + "/" + c.code);
      // Typing adds to the edit, so without this the row with an empty password would still hold
      // the 135790 of the row before it.
      static_cast<COskEdit*>(window->GetDlgItem(IDC_TF_PASSWORD))->ClearText();
      // Takes the focus away from the amount edit, so the focus check below cannot pass on what an
      // earlier row left behind.
      window->GetDlgItem(IDC_TF_DEPOSIT)->SetFocus();
      // The amount edit filters typing; the text is set as a paste would.
      window->SetDlgItemText(IDC_TF_AMOUNT, c.amount);
      TypePassword(window, c.password);
      window->SetDlgItemText(IDC_TF_CODE, c.code);
      g_moneyBoxes.clear();
      Click(window, IDC_TF_DEPOSIT);
      // Exactly one box means that checking stopped at the refusal and no confirmation was asked
      // after it.
      ASSERT_EQ(g_moneyBoxes.size(), 1u);
      EXPECT_EQ(g_moneyBoxes[0].text, c.message);
      if (c.amountFocused) {
        EXPECT_EQ(::GetFocus(), window->GetDlgItem(IDC_TF_AMOUNT)->m_hWnd);
      }
    }
    EXPECT_TRUE(Sent("3101", 3).empty());
  });
}

TEST_F(TransferWindow, ARefusedTransferStillReloadsTheFlowAndGivesTheCodeButtonBack) {
  Run([&](CCorvaneDlg& main) {
    CTransferFundDlg* window = Open(main);
    ASSERT_NE(window, nullptr);
    Click(window, IDC_TF_GET_CODE);
    EXPECT_EQ(Text(window, IDC_TF_GET_CODE), "等待120秒");
    // Answers are set by code, so this one refuses the flow query that follows the transfer as
    // well as the transfer itself.
    m_server.Answer("3101", kMoneyRefused);
    Fill(window, "100", "135790", "8341");
    Click(window, IDC_TF_DEPOSIT);
    EXPECT_EQ(Sent("3101", 3).size(), 1u);
    EXPECT_EQ(Sent("3101", 5).size(), 1u);
    // The countdown had just started, so the caption can be back only because the failed transfer
    // ended it early. The used code is emptied too, and a new one can be asked for at once.
    EXPECT_EQ(Text(window, IDC_TF_GET_CODE), kGetCodeCaption);
    EXPECT_TRUE(Enabled(window, IDC_TF_GET_CODE));
    EXPECT_EQ(Text(window, IDC_TF_CODE), "");
    EXPECT_EQ(Text(window, IDC_TF_AMOUNT), "100");  // kept for a new attempt
  });
}

TEST_F(TransferWindow, TodaysFlowIsShownNewestFirstAndLoadedOnce) {
  m_server.Answer("3101",
                  "@code=00000000\nrsp_msg=查询成功\n@table htm_result\n"
                  "o_date|serial_no|access_way|exch_bal|in_account_flag|bk_seq_no|o_term_type\n"
                  "10:00:05.120|A|1|10|1|B1|01\n"
                  "11:30:00.000|B|2|20.5|0|B2|01\n"
                  "10:00:05.999|C|1|30|1|B3|01\n"
                  "09:15:00|D|2|40|1|B4|01\n@end\n");
  Run([&](CCorvaneDlg& main) {
    CTransferFundDlg* window = Open(main);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(Visible(window, IDC_TF_FLOW));
    CRect hidden;
    window->GetWindowRect(&hidden);
    // The first showing queries the flow and makes the window taller to fit the list.
    Click(window, IDC_TF_SHOW_FLOW);
    EXPECT_TRUE(Visible(window, IDC_TF_FLOW));
    EXPECT_EQ(Text(window, IDC_TF_SHOW_FLOW), "隐藏流水");
    CRect shown;
    window->GetWindowRect(&shown);
    EXPECT_GT(shown.Height(), hidden.Height());
    CMulLanListCtl& list = window->FlowListCtl();
    ASSERT_EQ(list.GetItemCount(), 4);
    // Equal times (cut before the ".") keep the reverse answer order.
    const char* order[] = {"B", "C", "A", "D"};
    // Column 1 holds the serial number. A and C both read 10:00:05 once cut, so C, which came
    // later in the answer, stands above A.
    for (int row = 0; row < 4; ++row) EXPECT_EQ(std::string(list.GetItemText(row, 1).GetString()), order[row]);
    EXPECT_EQ(std::string(list.GetItemText(0, 0).GetString()), "11:30:00");
    EXPECT_EQ(std::string(list.GetItemText(0, 3).GetString()), "20.50");
    // Hides the list and shows it again. The rows are kept, so the count of queries stays at one
    // until the refresh button asks for another.
    Click(window, IDC_TF_SHOW_FLOW);
    Click(window, IDC_TF_SHOW_FLOW);
    EXPECT_EQ(Sent("3101", 5).size(), 1u);
    Click(window, IDC_TF_REFRESH_FLOW);
    EXPECT_EQ(Sent("3101", 5).size(), 2u);
  });
}

TEST_F(TransferWindow, TheCodeButtonCountsDownAndIsGivenBackOnResetOrAtTheEnd) {
  Run([&](CCorvaneDlg& main) {
    CTransferFundDlg* window = Open(main);
    ASSERT_NE(window, nullptr);
    // Delivers the timer message directly, so two minutes of countdown run without waiting and the
    // number of ticks is exact.
    auto tick = [&] { window->SendMessage(WM_TIMER, CPhoneCodeRequester::kTimerId, 0); };
    // A refused request leaves the button as it was.
    m_server.Answer("K003", kMoneyRefused);
    Click(window, IDC_TF_GET_CODE);
    ASSERT_FALSE(g_moneyBoxes.empty());
    EXPECT_EQ(g_moneyBoxes.back().text, "请求验证码失败，失败信息：银行系统繁忙");
    EXPECT_EQ(g_moneyBoxes.back().caption, "请求验证码失败");
    EXPECT_TRUE(Enabled(window, IDC_TF_GET_CODE));
    EXPECT_EQ(Text(window, IDC_TF_GET_CODE), kGetCodeCaption);
    EXPECT_FALSE(window->CodeRequester().IsCounting());

    m_server.Answer("K003", MoneySimAnswer("K003"));
    Click(window, IDC_TF_GET_CODE);
    const auto asked = m_server.Requests("K003");
    // The refused request reached the server as well, hence two; the fields are checked on the
    // second.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(RequestField(asked.back(), "oper_flag"), "2");
    EXPECT_EQ(RequestField(asked.back(), "acct_no"), CAppContext::Instance().GetAcctNo());
    EXPECT_EQ(g_moneyBoxes.back().text, "已发送验证码至绑定的手机，请在120秒内输入，过期失效！");
    EXPECT_EQ(Text(window, IDC_TF_GET_CODE), "等待120秒");
    EXPECT_FALSE(Enabled(window, IDC_TF_GET_CODE));
    // The caption starts at 120 before the first tick and each tick takes one off, so 119 ticks
    // leave 1. The next tick gives the button back instead of showing 0.
    for (int i = 0; i < 119; ++i) tick();
    EXPECT_EQ(Text(window, IDC_TF_GET_CODE), "等待1秒");
    tick();
    EXPECT_EQ(Text(window, IDC_TF_GET_CODE), kGetCodeCaption);
    EXPECT_TRUE(Enabled(window, IDC_TF_GET_CODE));

    // A new request starts at 120 again; Reset gives the button back at once
    // and no later tick changes it.
    Click(window, IDC_TF_GET_CODE);
    tick();
    EXPECT_EQ(Text(window, IDC_TF_GET_CODE), "等待119秒");
    window->SetDlgItemText(IDC_TF_CODE, "1234");
    window->CodeRequester().Reset();
    EXPECT_EQ(Text(window, IDC_TF_GET_CODE), kGetCodeCaption);
    EXPECT_EQ(Text(window, IDC_TF_CODE), "");
    // Stands for a timer message still on its way when Reset was called: it must neither restart
    // the count nor touch the caption.
    tick();
    EXPECT_EQ(Text(window, IDC_TF_GET_CODE), kGetCodeCaption);
    EXPECT_TRUE(Enabled(window, IDC_TF_GET_CODE));
  });
}

// The numbered style on a window of its own: the caption stays until the
// first tick, which shows 120; the 120th shows 1 and gives the button back.
// A destroyed window leaves no countdown behind.
TEST_F(TransferWindow, TheNumberedCountdownEndsAtItsHundredAndTwentiethTick) {
  Run([&](CCorvaneDlg& main) {
    auto window = Make(main);
    ASSERT_TRUE(window);
    auto* dialog = dynamic_cast<CTransferFundDlg*>(window.get());
    CPhoneCodeRequester& code = dialog->CodeRequester();
    // Attaches the dialog's own requester again, now with the bare number as its caption instead
    // of the text with seconds.
    code.Attach(dialog, IDC_TF_GET_CODE, IDC_TF_CODE, CPhoneCodeRequester::kNumberCaption);
    int asked = 0;
    // Replaces the server request by a counter. The comma expression counts the call and returns
    // 0, which the requester takes as success and starts counting down.
    code.SetRequest([&](std::string&) { return ++asked, 0; });
    Click(dialog, IDC_TF_GET_CODE);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Text(dialog, IDC_TF_GET_CODE), kGetCodeCaption);
    EXPECT_FALSE(Enabled(dialog, IDC_TF_GET_CODE));
    Click(dialog, IDC_TF_GET_CODE);  // counting: nothing is asked
    EXPECT_EQ(asked, 1);
    auto tick = [&] { dialog->SendMessage(WM_TIMER, CPhoneCodeRequester::kTimerId, 0); };
    tick();
    EXPECT_EQ(Text(dialog, IDC_TF_GET_CODE), "120");
    // One tick has shown 120, and 118 more bring it to 2. That makes 119, so the tick after this
    // loop is the hundred and twentieth.
    for (int i = 0; i < 118; ++i) tick();
    EXPECT_EQ(Text(dialog, IDC_TF_GET_CODE), "2");
    tick();
    EXPECT_EQ(Text(dialog, IDC_TF_GET_CODE), kGetCodeCaption);
    EXPECT_TRUE(Enabled(dialog, IDC_TF_GET_CODE));
    Click(dialog, IDC_TF_GET_CODE);
    EXPECT_TRUE(code.IsCounting());
    dialog->DestroyWindow();  // the requester is the dialog's: asked before the dialog goes
    EXPECT_FALSE(code.IsCounting());
    // The deleter calls DestroyWindow again on a window already destroyed and then deletes the
    // object. The reference `code` must not be used after this.
    window.reset();
  });
}

}  // namespace
