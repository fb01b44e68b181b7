// The bank card maintenance window inside the real main window logged in to
// the simulated trading server: the three modes' layouts and states by the
// card answer (K009), the bank list (1001_1, which travels as 1001), the checks, and the requests
// of binding, changing and unbinding (K007, K008).
#include "client/services/tests/AccountFixture.h"

#include "client/controls/DataCombos.h"
#include "client/services/AccountResource.h"
#include "client/services/TransferFundAcctMaintain.h"

using accounttest::AccountWindows;
using shelltest::RequestField;

namespace {

const char kCardsDone[] = "@code=00000000\nrsp_msg=操作成功\n";
const char kCardsRefused[] = "@code=HJ9999\nrsp_msg=卡号不存在\n";
// Three banks come from the server, but the other-bank window is expected to offer only the last
// two, so entry 1 of its list is 000003.
const char kBanks[] =
    "@code=00000000\nrsp_msg=查询成功\n@table htm_code_list\ncode_id|code_desc\n000001|Halden银行\n000002|Norvik银行\n"
    "000003|Castel银行\n@end\n";

// The card answer: operation 1 the card, operation 2 the class-II accounts.
std::string Cards(const std::string& bindStat, const std::string& accountType, const std::string& ownAccount,
                  bool secondClass) {
  // The bound card and its bank are sent even when bind_stat is 0. The unbound rows therefore
  // prove that the window goes by bind_stat and not by whether a number arrived.
  std::string text =
      "@code=00000000\nrsp_msg=查询成功\n@if req.oper_flag=1\ncert_type_id=s\ncert_num=110101199001011234\n"
      "account_no=" +
      ownAccount + "\naccount_type=" + accountType + "\nbind_stat=" + bindStat +
      "\nbind_account_no=6217000099998888\nbind_bank_code=000002\nbind_bank_name=Norvik银行\n@endif\n";
  // Each list entry pairs a full account number as key with a short text. The tests read the text
  // in the window and expect the key in the request.
  if (secondClass)
    text +=
        "@if req.oper_flag=2\n@table second_class_card_hstm\nkey|value\n6230000011110001|二类户 0001\n"
        "6230000011110002|二类户 0002\n@end\n@endif\n";
  return text;
}

// Reads the entries from the control by messages, so the tests compare what the user would see in
// the list, in its order.
std::vector<std::string> Entries(CWnd* dialog, int id) {
  CWnd* combo = dialog->GetDlgItem(id);
  std::vector<std::string> entries;
  const int count = int(combo->SendMessage(CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char text[256] = {};
    combo->SendMessage(CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    entries.push_back(text);
  }
  return entries;
}

class CardWindow : public AccountWindows {
 protected:
  // Default answers that let every operation succeed; a test replaces one by answering the same
  // code again. K009 is left to the tests, since it decides how the window opens.
  void SetUp() override {
    Start();
    m_server.Answer("1001", kBanks);
    m_server.Answer("K007", kCardsDone);
    m_server.Answer("K008", kCardsDone);
    m_server.Answer("K003", kCardsDone);
  }
};

// Opens a new window for each mix of command, binding and account type. Changing or unbinding a
// card is locked for account type 1, and unbinding is also locked when no card is bound.
TEST_F(CardWindow, TheModesFollowTheBindingAndTheAccountType) {
  struct Case {
    int command;
    const char *bindStat, *accountType, *ownAccount;
    bool secondClass;
    // Shown: the notice, the class-II choice, the card edit; enabled: the
    // code or mobile edit, the get-code button, OK; the bank entries.
    bool notice, choice, cardEdit, input, getCode, ok;
    std::vector<std::string> banks;
  } cases[] = {
      {kOwnCardCommand, "0", "0", "6222000011112222", true, true, true, false, true, true, true, {}},
      {kOwnCardCommand, "1", "0", "", true, false, false, true, true, true, true, {}},
      {kOwnCardCommand, "0", "0", "", false, false, false, true, true, true, true, {}},
      {kOtherCardCommand, "0", "0", "", false, false, false, true, true, false, true, {"Norvik银行", "Castel银行"}},
      {kOtherCardCommand, "1", "0", "", false, false, false, true, true, false, true, {"Norvik银行"}},
      {kOtherCardCommand, "1", "1", "", false, false, false, true, false, false, false, {"Norvik银行"}},
      {kUnbindCardCommand, "1", "0", "", false, false, false, true, true, true, true, {"Norvik银行"}},
      {kUnbindCardCommand, "0", "0", "", false, false, false, true, false, false, false, {}},
      {kUnbindCardCommand, "1", "1", "", false, false, false, true, false, false, false, {"Norvik银行"}},
  };
  Run([&](CCorvaneDlg& main) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.command) + " bind_stat " + c.bindStat + " account_type " + c.accountType);
      // The answer has to be in place before Make, because the state checked below is the one the
      // window opens with.
      m_server.Answer("K009", Cards(c.bindStat, c.accountType, c.ownAccount, c.secondClass));
      auto window = Make(main, c.command);
      // A fatal failure leaves only this lambda, and with it the remaining rows; the EXPECT checks
      // let the other rows go on.
      ASSERT_TRUE(window);
      CWnd* w = window.get();
      EXPECT_EQ(Visible(w, IDC_BC_NOTICE), c.notice);
      EXPECT_EQ(Visible(w, IDC_BC_SECOND_CLASS), c.choice);
      EXPECT_EQ(Visible(w, IDC_BC_CARD), c.cardEdit);
      EXPECT_EQ(Entries(w, IDC_BC_BANK), c.banks);
      if (c.command == kOwnCardCommand) {
        EXPECT_FALSE(Visible(w, IDC_BC_BANK));
        EXPECT_FALSE(Visible(w, IDC_BC_MOBILE));
        // The card row takes the bank row's place.
        EXPECT_EQ(Place(w, IDC_BC_CARD).top, Place(w, IDC_BC_BANK).top);
        EXPECT_EQ(Text(w, IDC_BC_OWN_ACCT), c.ownAccount);
        // Rows of the own card end here, so their input, getCode and ok values are not compared.
        continue;
      }
      // When unbinding, this same edit takes the SMS code instead of a mobile number, as its label
      // below shows; the input column covers both uses.
      EXPECT_EQ(Enabled(w, IDC_BC_MOBILE), c.input);
      EXPECT_EQ(Visible(w, IDC_BC_GET_CODE), c.command == kUnbindCardCommand);
      if (c.command == kUnbindCardCommand) {
        EXPECT_EQ(Enabled(w, IDC_BC_GET_CODE), c.getCode);
      }
      EXPECT_EQ(Enabled(w, IDOK), c.ok);
      // An unbound customer of the other-bank window also has a filled list, but no bank to
      // preselect, so bind_stat is tested as well.
      if (!c.banks.empty() && std::string(c.bindStat) == "1") {
        EXPECT_EQ(static_cast<CDataComb*>(w->GetDlgItem(IDC_BC_BANK))->GetCurData(), "000002");
        EXPECT_EQ(Text(w, IDC_BC_OTHER_BANK), "Norvik银行");
      }
      if (c.command == kUnbindCardCommand) {
        EXPECT_EQ(Text(w, IDOK), "解绑");
        EXPECT_EQ(Text(w, IDC_BC_L_MOBILE), "短信验证码");
        EXPECT_FALSE(Enabled(w, IDC_BC_CARD));
        EXPECT_FALSE(Visible(w, IDC_BC_OWN_ACCT));
        // Unbinding shows the bound number in a disabled edit, and nothing when bind_stat is 0,
        // although the answer carries a number then too.
        EXPECT_EQ(Text(w, IDC_BC_CARD), std::string(c.bindStat) == "1" ? "6217000099998888" : "");
      }
    }
  });
  // The window's text of its mode and the customer's certificate by name.
  m_server.Answer("K009", Cards("1", "0", "", false));
  Run([&](CCorvaneDlg& main) {
    auto window = Make(main, kOtherCardCommand);
    ASSERT_TRUE(window);
    EXPECT_EQ(platform::test::Text(window->m_hWnd), "他行卡维护（新增/变更）");
    // The answer holds only the type code s; the window has to show the name that belongs to it.
    EXPECT_EQ(Text(window.get(), IDC_BC_CERT_TYPE), "身份证");
    EXPECT_EQ(Text(window.get(), IDC_BC_CUST_ID), CAppContext::Instance().GetCustId());
  });
}

TEST_F(CardWindow, TheOwnBankCardIsBoundByTheChosenAccountAndReloaded) {
  m_server.Answer("K009", Cards("0", "0", "6222000011112222", true));
  Run([&](CCorvaneDlg& main) {
    // Opened by its command and not by Make, so that the main window knows it and FindCmdWnd can
    // return it.
    main.SendMessage(WM_COMMAND, kOwnCardCommand, 0);
    auto* window = dynamic_cast<CTransferFundAcctMaintain*>(main.FindCmdWnd(kOwnCardCommand));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(platform::test::Text(window->m_hWnd), "本行卡维护（新增/变更）");
    // Nothing is chosen yet, so the click must end at the message without a K007.
    Click(window, IDOK);
    EXPECT_EQ(LastBox(), "请输入或选择银行卡号");
    EXPECT_TRUE(m_server.Requests("K007").empty());

    // A chosen class-II account goes by its number; the change is named so.
    window->GetDlgItem(IDC_BC_SECOND_CLASS)->SendMessage(CB_SETCURSEL, 1, 0);
    Click(window, IDOK);
    ASSERT_EQ(m_server.Requests("K007").size(), 1u);
    const std::string sent = m_server.Requests("K007")[0];
    // Entry 1 is the second account, shown as "二类户 0002"; its key is sent, not that text.
    EXPECT_EQ(RequestField(sent, "account_no"), "6230000011110002");
    EXPECT_EQ(RequestField(sent, "acct_no"), CAppContext::Instance().GetAcctNo());
    EXPECT_EQ(LastBox(), "本行卡变更成功");
    // The reload lists each account once.
    EXPECT_EQ(Entries(window, IDC_BC_SECOND_CLASS), (std::vector<std::string>{"二类户 0001", "二类户 0002"}));

    // A number typed in goes as typed; a refusal says why and keeps it.
    m_server.Answer("K007", kCardsRefused);
    window->GetDlgItem(IDC_BC_SECOND_CLASS)->SetWindowText("6230000011119999");
    Click(window, IDOK);
    // The earlier binding is still recorded, so the latest request is the one to read.
    EXPECT_EQ(RequestField(m_server.Requests("K007").back(), "account_no"), "6230000011119999");
    EXPECT_EQ(LastBox(), "Halden卡绑定失败，失败信息：卡号不存在");
    EXPECT_EQ(Text(window, IDC_BC_SECOND_CLASS), "6230000011119999");
  });
}

// Walks through the checks by filling one field at a time: bank, card number, then mobile number.
// Each click must report the next missing field.
TEST_F(CardWindow, AnOtherBankCardIsCheckedThenBoundOrChanged) {
  m_server.Answer("K009", Cards("0", "0", "", false));
  Run([&](CCorvaneDlg& main) {
    auto window = Make(main, kOtherCardCommand);
    ASSERT_TRUE(window);
    CWnd* w = window.get();
    // The checks in their order; each stops before any request.
    Click(w, IDOK);
    EXPECT_EQ(LastBox(), "请选择银行卡所属行");
    w->GetDlgItem(IDC_BC_BANK)->SendMessage(CB_SETCURSEL, 1, 0);
    Click(w, IDOK);
    EXPECT_EQ(LastBox(), "请输入银行卡号");
    Type(w, IDC_BC_CARD, "62a17-000");
    // The edit drops the letter and the hyphen as they are typed, so "62a17-000" leaves 6217000.
    EXPECT_EQ(Text(w, IDC_BC_CARD), "6217000");
    Click(w, IDOK);
    EXPECT_EQ(LastBox(), "请输入预留手机号");
    Type(w, IDC_BC_MOBILE, "139000011112");
    // Twelve digits are typed and the edit keeps eleven.
    EXPECT_EQ(Text(w, IDC_BC_MOBILE), "13900001111");
    EXPECT_TRUE(m_server.Requests("K008").empty());
    Click(w, IDOK);
    // K008 serves both binding and unbinding, so the requests are told apart by oper_flag: 1
    // binds, 2 unbinds.
    ASSERT_EQ(Sent("K008", 1).size(), 1u);
    const std::string sent = Sent("K008", 1)[0];
    EXPECT_EQ(RequestField(sent, "bind_bank_no"), "000003");
    EXPECT_EQ(RequestField(sent, "bind_account_no"), "6217000");
    EXPECT_EQ(RequestField(sent, "bind_mobile_phone"), "13900001111");
    // Binding sends this field empty; only unbinding fills it with the SMS code.
    EXPECT_EQ(RequestField(sent, "dy_password"), "");
    EXPECT_EQ(LastBox(), "他行卡绑定成功");
  });
  // With a bound card the same operation is a change.
  m_server.Answer("K009", Cards("1", "0", "", false));
  m_server.Answer("K008", kCardsRefused);
  Run([&](CCorvaneDlg& main) {
    auto window = Make(main, kOtherCardCommand);
    ASSERT_TRUE(window);
    // No bank is chosen here, because the bound one is already selected when the window opens.
    Type(window.get(), IDC_BC_CARD, "6217000011112222");
    Type(window.get(), IDC_BC_MOBILE, "13900001111");
    Click(window.get(), IDOK);
    EXPECT_EQ(LastBox(), "他行卡变更失败，失败信息：卡号不存在");
    // The text is exactly what was typed, which shows two things: the edit did not start with the
    // bound number, and a refusal does not clear it.
    EXPECT_EQ(Text(window.get(), IDC_BC_CARD), "6217000011112222");
  });
}

TEST_F(CardWindow, UnbindingTakesTheCodeOnceAndLocksAfterwards) {
  m_server.Answer("K009", Cards("1", "0", "", false));
  Run([&](CCorvaneDlg& main) {
    auto window = Make(main, kUnbindCardCommand);
    ASSERT_TRUE(window);
    auto* w = static_cast<CTransferFundAcctMaintain*>(window.get());
    // Without a code the click stops at the message; the single K008 counted further down shows
    // that nothing was sent here.
    Click(w, IDOK);
    EXPECT_EQ(LastBox(), "请输入短信验证码");
    Click(w, IDC_BC_GET_CODE);
    EXPECT_TRUE(w->CodeRequester().IsCounting());
    EXPECT_EQ(Sent("K003", 2).size(), 1u);
    Type(w, IDC_BC_MOBILE, "4711235");
    // Seven digits are typed and six are kept, and those six are what the request must carry.
    EXPECT_EQ(Text(w, IDC_BC_MOBILE), "471123");
    // The card is unbound: the reload finds none and locks the window.
    m_server.Answer("K009", Cards("0", "0", "", false));
    // K009 is changed before the click because the reload runs inside it; with the old answer the
    // window would find the card still bound.
    Click(w, IDOK);
    ASSERT_EQ(Sent("K008", 2).size(), 1u);
    const std::string sent = Sent("K008", 2)[0];
    EXPECT_EQ(RequestField(sent, "dy_password"), "471123");
    // The user cannot edit the card here, so number and bank must come from the K009 answer read
    // at opening.
    EXPECT_EQ(RequestField(sent, "bind_account_no"), "6217000099998888");
    EXPECT_EQ(RequestField(sent, "bind_bank_no"), "000002");
    EXPECT_EQ(LastBox(), "他行卡解绑成功");
    // Success ends the countdown early, and the button must stay disabled all the same, since no
    // card is left to unbind.
    EXPECT_FALSE(w->CodeRequester().IsCounting());
    EXPECT_EQ(Text(w, IDC_BC_MOBILE), "");
    EXPECT_FALSE(Enabled(w, IDOK));
    EXPECT_FALSE(Enabled(w, IDC_BC_GET_CODE));
    EXPECT_EQ(Text(w, IDC_BC_CARD), "");
  });
}

// A failed bank list must not keep the window from opening: it comes up with an empty list, and
// the server's reason is shown.
TEST_F(CardWindow, AFailedBankListIsReportedAndLeavesNoChoice) {
  m_server.Answer("K009", Cards("0", "0", "", false));
  m_server.Answer("1001", "@code=HJ9999\nrsp_msg=码表服务不可用\n");
  Run([&](CCorvaneDlg& main) {
    auto window = Make(main, kOtherCardCommand);
    ASSERT_TRUE(window);
    EXPECT_TRUE(Entries(window.get(), IDC_BC_BANK).empty());
    bool reported = false;
    // Looks through all boxes instead of the last one, so that another message before or after
    // this one does not matter.
    for (const auto& box : Boxes())
      reported |= box.text == "银行列表获取失败，失败信息：码表服务不可用" && box.caption == "信息获取失败";
    EXPECT_TRUE(reported);
  });
}

}  // namespace
