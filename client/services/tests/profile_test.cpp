// The delivery password reset dialog and the mobile number change window
// inside the real main window logged in to the simulated trading server:
// their checks, the G501 and K005 requests, and what stays after a refusal.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/base/tests/suite_paths.h"
#include "client/business/CodeTableMgr.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/services/ChangeInfo.h"
#include "client/services/ContactMaint.h"
#include "client/services/CusInfoDlg.h"
#include "client/services/MoneyInstall.h"
#include "client/services/MoneyResource.h"
#include "client/services/ResetTakeGoodPswDlg.h"
#include "client/services/UserInfoDlg.h"
#include "client/panels/MainPanelSet.h"
#include "client/shell/CorvaneDlg.h"
#include "client/shell/ServiceWindows.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/shell/tests/support.h"
#include "client/trade/CommHandler.h"
#include "client/trade/TradeHandler.h"
#include "platform/user_test.h"
#include "utility/MD5.h"

using shelltest::RequestField;

namespace {

struct ProfileBox {
  std::string text, caption;
};
// The box function has no captures to write through, so the boxes are collected here. Tests clear
// the list before a step whose boxes they count.
std::vector<ProfileBox> g_profileBoxes;
int ProfileRecordBox(HWND, const char* text, const char* caption, UINT) {
  g_profileBoxes.push_back({text, caption});
  return IDOK;
}

const char kProfileDone[] = "@code=00000000\nrsp_msg=操作成功\noper_flag=1\n";
// The message text matters: the mobile change window has to repeat it after its own wording.
const char kProfileRefused[] = "@code=HJ9999\nrsp_msg=提货单状态不允许\n";

class ProfileWindows : public ::testing::Test {
 protected:
  // The server must run before the folder takes its address, and the context is reset before the
  // login fills it. The certificate and bank account are set after the login, and the service
  // windows are installed last, so that the tests can open them by command.
  void SetUp() override {
    ASSERT_TRUE(m_server.Start());
    m_server.Answer("G501", kProfileDone);
    m_server.Answer("K005", kProfileDone);
    m_folder.reset(new shelltest::ClientFolder(m_server.Address()));
    CConfigMgr& config = CConfigMgr::Instance();
    config.m_Timeout = 5;
    // Each record after the heading is a code and its name. The code 2 set below therefore has to
    // appear as 护照 in the mobile change window.
    config.WriteIniString("OpenAccount", "CerType", config.GetSettingIniPath("Data"),
                          "cert_id｜cert_name｜∧1ˇ身份证ˇ｜2ˇ护照ˇ｜3ˇ军官证ˇ｜");
    CCommHandler::Instance().SetApi(nullptr);
    CAppContext::Instance().Reset();
    MessageBoxStandIn::Reset();
    g_profileBoxes.clear();
    SetShellMessageBoxPresenter(&ProfileRecordBox);
    shelltest::LogIn(m_server, &m_login);
    // A fatal failure inside the login helper only returns from the helper, so SetUp has to look
    // for it and stop by itself.
    if (HasFatalFailure()) return;
    CAppContext::Instance().SetCertInfo("2", "E12345678");
    CAppContext::Instance().SetBankAccountNo("6222000011112222");
    InstallAccountMoneyWindows();
  }
  void TearDown() override {
    UninstallAccountMoneyWindows();
    SetShellMessageBoxPresenter(nullptr);
    MessageBoxStandIn::Reset();
  }
  static void Click(CWnd* dialog, int id) {
    // The message carries the control's handle as a real button notification does. The control
    // must exist, since its pointer is used unchecked.
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                        reinterpret_cast<LPARAM>(dialog->GetDlgItem(id)->m_hWnd));
  }
  static std::string Text(CWnd* dialog, int id) { return platform::test::Text(dialog->GetDlgItem(id)->m_hWnd); }
  static void TypePassword(CWnd* dialog, int id, const std::string& password) {
    auto* edit = static_cast<COskEdit*>(dialog->GetDlgItem(id));
    // Typed characters are added to what the edit holds, so the previous row's password is removed
    // first.
    edit->ClearText();
    for (unsigned char ch : password) edit->SendMessage(WM_CHAR, ch, 1);
  }
  static int Count(CWnd* dialog, int id) { return static_cast<COskEdit*>(dialog->GetDlgItem(id))->GetCharCount(); }

  shelltest::Server m_server;
  std::unique_ptr<shelltest::ClientFolder> m_folder;
  // The login answer is kept so that a test can log the same user in again with one field altered.
  RspLogin m_login;
};

TEST_F(ProfileWindows, TheDeliveryPasswordResetChecksDigitsAndLengthThenSendsG501) {
  EXPECT_TRUE(shelltest::RunInMainWindow([&](CCorvaneDlg& main) {
    CResetTakeGoodPswDlg dialog(nullptr, false);
    // The sheet number is handed over before the window is created and has to come back in the
    // request's sheet_no.
    dialog.SetSheetNo("TS20261216001");
    ASSERT_TRUE(dialog.Create(IDD_RESET_TAKE_PWD, &main));
    CString caption;
    dialog.GetWindowText(caption);
    EXPECT_EQ(std::string(caption.GetString()), "提货密码重置");
    // The rows follow the order of the checks. "123456" with "12345b" is reported for the letter
    // and not for the difference, so the confirmation's digits are checked before the comparison.
    // "12345" twice is equal and all digits, which leaves only the length to fail.
    struct Case {
      const char* password;
      const char* confirmation;
      const char* message;
      int focus;
    } cases[] = {
        {"", "", "密码不能为空", IDC_RT_NEW},
        {"12a456", "", "密码必须为数字", IDC_RT_NEW},  // before the confirmation is looked at
        {"123456", "", "确认密码不能为空", IDC_RT_CONFIRM},
        {"123456", "12345b", "确认密码必须为数字", IDC_RT_CONFIRM},
        {"12345", "12345", "提货密码必须为6位数字！", IDC_RT_CONFIRM},
        {"123456", "123457", "两次输入的密码不一致", IDC_RT_CONFIRM},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.message);
      TypePassword(&dialog, IDC_RT_NEW, c.password);
      TypePassword(&dialog, IDC_RT_CONFIRM, c.confirmation);
      // Four rows in succession expect the focus on the confirmation. Moving it to OK first makes
      // each row prove its own move instead of inheriting the last one.
      dialog.GetDlgItem(IDOK)->SetFocus();
      g_profileBoxes.clear();
      Click(&dialog, IDOK);
      ASSERT_EQ(g_profileBoxes.size(), 1u);
      EXPECT_EQ(g_profileBoxes[0].text, c.message);
      EXPECT_EQ(::GetFocus(), dialog.GetDlgItem(c.focus)->m_hWnd);
    }
    // Every row above stopped at a local check, so nothing was sent.
    EXPECT_TRUE(m_server.Requests("G501").empty());

    // A refused reset keeps both passwords; a second confirm sends again.
    m_server.Answer("G501", kProfileRefused);
    TypePassword(&dialog, IDC_RT_NEW, "246802");
    TypePassword(&dialog, IDC_RT_CONFIRM, "246802");
    Click(&dialog, IDOK);
    ASSERT_EQ(m_server.Requests("G501").size(), 1u);
    EXPECT_EQ(Count(&dialog, IDC_RT_NEW), 6);
    EXPECT_EQ(Count(&dialog, IDC_RT_CONFIRM), 6);
    m_server.Answer("G501", kProfileDone);
    g_profileBoxes.clear();
    // Nothing is typed in between: this click works only because the refusal left both edits
    // filled.
    Click(&dialog, IDOK);
    const auto sent = m_server.Requests("G501");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(RequestField(sent[1], "oper_flag"), "1");
    EXPECT_EQ(RequestField(sent[1], "sheet_no"), "TS20261216001");
    EXPECT_EQ(RequestField(sent[1], "new_take_pwd"), "246802");
    EXPECT_EQ(RequestField(sent[1], "acct_no"), CAppContext::Instance().GetUserId());
    ASSERT_FALSE(g_profileBoxes.empty());
    EXPECT_EQ(g_profileBoxes.back().text, "重置密码成功");
    // Success empties both edits, in contrast to the refusal above, which left six characters in
    // each.
    EXPECT_EQ(Count(&dialog, IDC_RT_NEW), 0);
    EXPECT_EQ(Count(&dialog, IDC_RT_CONFIRM), 0);
    dialog.DestroyWindow();
  }));
}

TEST_F(ProfileWindows, TheMobileChangeTakesElevenCharactersAndSendsTheShownValues) {
  EXPECT_TRUE(shelltest::RunInMainWindow([&](CCorvaneDlg& main) {
    // The window is opened the way a menu would do it, by a command to the main window, and then
    // looked up under the same command.
    main.SendMessage(WM_COMMAND, kChangeMobileCommand, 0);
    auto* window = dynamic_cast<CChangeInfo*>(main.FindCmdWnd(kChangeMobileCommand));
    // The cast gives null both for no window and for one of another class. The assertion then
    // leaves the lambda before the pointer is used.
    ASSERT_NE(window, nullptr);
    CAppContext& context = CAppContext::Instance();
    EXPECT_EQ(Text(window, IDC_CM_ACCT_NO), context.GetAcctNo());
    EXPECT_EQ(Text(window, IDC_CM_CERT_NUM), "E12345678");
    EXPECT_EQ(Text(window, IDC_CM_CERT_TYPE), "护照");
    for (int id : {IDC_CM_ACCT_NO, IDC_CM_CERT_NUM, IDC_CM_CERT_TYPE})
      EXPECT_FALSE(::IsWindowEnabled(window->GetDlgItem(id)->m_hWnd)) << id;
    // The first row has a valid number and the second a valid password, so each misses one thing.
    // The third number has ten digits, one short of the eleven required.
    struct Case {
      const char* password;
      const char* mobile;
      const char* message;
    } cases[] = {
        {"", "13812345678", "请输入资金密码"},
        {"fund8888", "", "手机号不能为空"},
        {"fund8888", "1381234567", "手机号长度不对"},
    };
    for (const Case& c : cases) {
      window->SetDlgItemText(IDC_CM_FUND_PWD, c.password);
      window->SetDlgItemText(IDC_CM_MOBILE, c.mobile);
      g_profileBoxes.clear();
      Click(window, IDOK);
      ASSERT_EQ(g_profileBoxes.size(), 1u);
      EXPECT_EQ(g_profileBoxes[0].text, c.message);
      EXPECT_EQ(g_profileBoxes[0].caption, "信息输入有误");
    }
    EXPECT_TRUE(m_server.Requests("K005").empty());
    // Sixteen characters of fund password fit.
    EXPECT_EQ(window->GetDlgItem(IDC_CM_FUND_PWD)->SendMessage(EM_GETLIMITTEXT), 16);

    // A refused change keeps the window open with the number.
    m_server.Answer("K005", kProfileRefused);
    // The password is exactly sixteen characters long, the edit's limit, and its digest is checked
    // over that full length below.
    window->SetDlgItemText(IDC_CM_FUND_PWD, "fund8888fund8888");
    window->SetDlgItemText(IDC_CM_MOBILE, "13812345678");
    Click(window, IDOK);
    // The window's own wording is followed by the rsp_msg of the refusal.
    EXPECT_EQ(g_profileBoxes.back().text, "手机号修改失败，错误信息：提货单状态不允许");
    EXPECT_EQ(main.FindCmdWnd(kChangeMobileCommand), window);
    EXPECT_EQ(Text(window, IDC_CM_MOBILE), "13812345678");

    m_server.Answer("K005", kProfileDone);
    Click(window, IDOK);
    const auto sent = m_server.Requests("K005");
    ASSERT_EQ(sent.size(), 2u);
    const std::string& line = sent[1];
    EXPECT_EQ(RequestField(line, "oper_flag"), "1");
    EXPECT_EQ(RequestField(line, "acct_no"), context.GetAcctNo());
    // The request carries the certificate's code, although the window shows its name 护照.
    EXPECT_EQ(RequestField(line, "cert_type"), "2");
    EXPECT_EQ(RequestField(line, "cert_num"), "E12345678");
    EXPECT_EQ(RequestField(line, "account_no"), "6222000011112222");
    EXPECT_EQ(RequestField(line, "mobile_phone"), "13812345678");
    EXPECT_EQ(RequestField(line, "fund_pwd"), MD5::ToMD5("fund8888fund8888", 16));
    EXPECT_EQ(g_profileBoxes.back().text, "手机号修改成功，请记住您的新绑定手机号。");
    // Success closes the window, so the pointer held above is not used past this point.
    EXPECT_EQ(main.FindCmdWnd(kChangeMobileCommand), nullptr);
  }));
}

TEST_F(ProfileWindows, AContactsPhoneChangeSendsTheWholeListAndAReloadForgetsTheContact) {
  // A contact in the answer is name, number, certificate type and phone. The request puts the type
  // before the number, so "B｜120｜j｜132" goes back as "B｜j｜120｜" and the phone.
  m_server.Answer(
      "G202",
      "@code=00000000\nrsp_msg=查询成功\nalm_takeman_info=A｜110｜s｜131｜∧B｜120｜j｜132｜∧C｜130｜x｜133｜∧\n");
  // The contacts are a corporate customer's.
  RspLogin corporate = m_login;
  corporate.acct_type = "2";
  // The login kept by SetUp is reused with only the account type changed, and put into the context
  // before the page is made.
  CAppContext::Instance().SetLoginInfo(corporate);
  EXPECT_TRUE(shelltest::RunInMainWindow([&](CCorvaneDlg& main) {
    // The lookup gives the installed maker for this command, which is called with the main window
    // as parent. The pointer owns the object, while the window itself is destroyed by hand at the
    // end.
    std::unique_ptr<CWnd> made(InstalledServiceWindow(kContactMaintCommand)(&main));
    auto* page = dynamic_cast<CContactMaint*>(made.get());
    ASSERT_NE(page, nullptr);
    CMulLanListCtl& list = page->ContactListCtl();
    // The first column is joined into one string, so a single comparison covers both the number of
    // rows and their order.
    auto names = [&] {
      std::string text;
      for (int row = 0; row < list.GetItemCount(); ++row) text += list.GetItemText(row, 0).GetString();
      return text;
    };
    // The server sent A, B and C, and the list shows the last one at the top.
    EXPECT_EQ(names(), "CBA");
    EXPECT_EQ(std::string(list.GetItemText(0, 1).GetString()), "x");  // an unknown code shows itself
    EXPECT_EQ(std::string(list.GetItemText(1, 1).GetString()), "军官证");
    // The limit holds for typed text only; SetDlgItemText can go past it, so the limit has to be
    // asked for directly.
    EXPECT_EQ(page->GetDlgItem(IDC_CT_MOBILE)->SendMessage(EM_GETLIMITTEXT), 11);
    // Without a click the fields are empty.
    g_profileBoxes.clear();
    Click(page, IDOK);
    EXPECT_EQ(g_profileBoxes.back().text, "请输入客户号");

    // Row 1 is B in the reversed list. The click fills the fields and makes B the contact whose
    // phone the next OK replaces.
    page->OnContactClick(1);
    EXPECT_EQ(Text(page, IDC_CT_NAME), "B");
    EXPECT_EQ(Text(page, IDC_CT_CERT_NUM), "120");
    EXPECT_EQ(Text(page, IDC_CT_MOBILE), "132");
    page->SetDlgItemText(IDC_CT_MOBILE, "13900000000");
    // The reload after the change brings a fourth contact at the top.
    m_server.Answer("G202",
                    "@code=00000000\nrsp_msg=成功\nalm_takeman_info=A｜110｜s｜131｜∧B｜120｜j｜13900000000｜∧"
                    "C｜130｜x｜133｜∧D｜140｜h｜134｜∧\n");
    Click(page, IDOK);
    // The query and the change share the G202 number, so the changes are picked out by operation
    // 2. The requests are read again at each call, which lets the same lambda be used after every
    // click.
    auto changes = [&] {
      std::vector<std::string> lines;
      for (const std::string& line : m_server.Requests("G202"))
        if (RequestField(line, "oper_flag") == "2") lines.push_back(line);
      return lines;
    };
    ASSERT_EQ(changes().size(), 1u);
    // All contacts are sent from the top row down, and only B has the phone from the edit.
    EXPECT_EQ(RequestField(changes()[0], "almCorpContact"),
              "C｜x｜130｜133｜∧B｜j｜120｜13900000000｜∧A｜s｜110｜131｜∧");
    // D arrived last in the reloaded list and therefore stands first.
    EXPECT_EQ(names(), "DCBA");
    // The fields still hold B, but the reload forgot it: a second OK sends
    // the list as it is, with no contact's phone replaced.
    page->SetDlgItemText(IDC_CT_MOBILE, "13500000000");
    Click(page, IDOK);
    ASSERT_EQ(changes().size(), 2u);
    EXPECT_EQ(RequestField(changes()[1], "almCorpContact"),
              "D｜h｜140｜134｜∧C｜x｜130｜133｜∧B｜j｜120｜13900000000｜∧A｜s｜110｜131｜∧");
    // A click below the rows forgets the contact too.
    page->OnContactClick(0);
    // The click before this one chose D. If the click outside the rows did not drop that choice,
    // the next OK would put 13600000000 in D's record.
    page->OnContactClick(-1);
    page->SetDlgItemText(IDC_CT_MOBILE, "13600000000");
    Click(page, IDOK);
    ASSERT_EQ(changes().size(), 3u);
    // Equal lists show that the number in the edit went to nobody.
    EXPECT_EQ(RequestField(changes()[2], "almCorpContact"), RequestField(changes()[1], "almCorpContact"));
    made->DestroyWindow();
  }));
}

TEST_F(ProfileWindows, TheCustomerInformationShowsCodeNamesAndAgainAfterAModification) {
  // The tables of this test alone (a load starts from empty tables).
  const ArrayListMsg codes(
      std::string("acct_type｜1｜个人｜∧cus_level｜A｜一级｜∧acct_stat｜0｜正常｜∧cert_type｜s｜身份证｜∧"), 0);
  // Each record names its table, a code and the text for it. The account state table gets only the
  // code 0, so the state 9 used below has no name.
  CCodeTableMgr::Instance().Load(&codes);
  CustBaseInfo info;
  const char* values[16] = {"G001", "S01",       "1",      "张三",  "C001",        "A",     "9",        "s",
                            "110",  "上海路1号", "200000", "021-1", "13800000000", "a@b.c", "20260102", "代理一"};
  // Fields count from 0 and the labels below from 1, so fields[12], the mobile number, is shown by
  // label 13.
  for (int i = 0; i < 16; ++i) info.fields[i] = values[i];
  CAppContext::Instance().SetCustBaseInfo(info);
  int modifications = 0;
  int answer = IDCANCEL;
  // The runner takes the place of the modification window. It changes the record in the context
  // whatever it answers, so the labels after a cancel show that the window reads the context again
  // only on IDOK.
  CCusInfoDlg::SetModifyRunner([&] {
    ++modifications;
    CustBaseInfo changed = info;
    changed.fields[12] = "13900000000";
    CAppContext::Instance().SetCustBaseInfo(changed);
    return answer;
  });
  EXPECT_TRUE(shelltest::RunInMainWindow([&](CCorvaneDlg& main) {
    main.SendMessage(WM_COMMAND, kCusInfoCommand, 0);
    auto* window = dynamic_cast<CCusInfoDlg*>(main.FindCmdWnd(kCusInfoCommand));
    ASSERT_NE(window, nullptr);
    // The value labels are two ids apart: position 1 is the first id itself and position 13 is 24
    // above it.
    auto label = [&](int position) { return Text(window, IDC_CI_FIRST + 2 * (position - 1)); };
    EXPECT_EQ(label(1), "G001");
    EXPECT_EQ(label(3), "个人");
    EXPECT_EQ(label(6), "一级");
    EXPECT_EQ(label(7), "9");  // no name in its table: the code
    EXPECT_EQ(label(8), "身份证");
    EXPECT_EQ(label(13), "13800000000");
    // The eight digits of the stored date are shown with dashes between year, month and day.
    EXPECT_EQ(label(15), "2026-01-02");
    EXPECT_EQ(label(16), "代理一");
    // Cancel in the modification leaves the labels; OK shows the new record.
    Click(window, IDC_CI_MODIFY);
    EXPECT_EQ(label(13), "13800000000");
    answer = IDOK;
    Click(window, IDC_CI_MODIFY);
    EXPECT_EQ(label(13), "13900000000");
    // The runner was called for the cancelled click too, so the unchanged label was not due to a
    // click that did nothing.
    EXPECT_EQ(modifications, 2);
  }));
  // The runner refers to locals of this test and has to be removed before they end.
  CCusInfoDlg::SetModifyRunner(nullptr);
}

// Twelve times fifteen characters give 180, with spaces where a line can break, far too much for
// one line of the narrow page.
std::string LongName() {
  std::string name;
  for (int i = 0; i < 12; ++i) name += "Golden Trading ";
  return name;
}

TEST_F(ProfileWindows, TheAccountPageShowsSixRowsOrEightWithABoundCardAndWrapsLongValues) {
  m_server.Answer("1020",
                  "@code=00000000\nrsp_msg=查询成功\nc_acct_no=G0001\nc_account_no=6222000011112222\n"
                  "c_cust_abbr=" +
                      LongName() + "\nc_acct_stat=Z\n");
  // With bind_stat 0 there is no bound card, and the page keeps to its six basic rows.
  m_server.Answer("K009", "@code=00000000\nrsp_msg=查询成功\nbind_stat=0\n");
  EXPECT_TRUE(shelltest::RunInMainWindow([&](CCorvaneDlg& main) {
    std::unique_ptr<CWnd> plain(InstalledServiceWindow(kUserInfoCommand)(&main));
    auto* page = dynamic_cast<CUserInfoDlg*>(plain.get());
    ASSERT_NE(page, nullptr);
    // The height of the page without a card is kept for comparison with the page that has one.
    CRect plainWindow;
    page->GetWindowRect(&plainWindow);
    CClientDC dc(page);
    // The layout takes its area as an argument, so a width of 300 can be tried whatever size the
    // window has.
    const CRect narrow(0, 0, 300, 400);
    auto rows = page->LayoutRows(&dc, narrow);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0].value, "G0001");
    EXPECT_EQ(rows[3].value, "Z");  // a state without a name shows its code
    // The long name wraps inside its column and pushes the next row down.
    EXPECT_GT(rows[2].valueRect.Height(), rows[1].valueRect.Height());
    // A margin of 20 stays free at the right, so the value may reach 280 at most.
    EXPECT_LE(rows[2].valueRect.right, narrow.right - 20);
    // The next row starts from the bottom of the wrapped value and not at a fixed step, so long
    // values cannot run into the row below.
    EXPECT_EQ(rows[3].labelRect.top, rows[2].valueRect.bottom + CUserInfoDlg::kRowGap);
    EXPECT_EQ(rows[0].labelRect.left, 40);
    EXPECT_EQ(rows[0].valueRect.left, rows[0].labelRect.right + 20);

    // The card answer is changed before the second page is made, because a page asks for it while
    // it is being created.
    m_server.Answer("K009",
                    "@code=00000000\nrsp_msg=查询成功\nbind_stat=1\nbind_account_no=6217000099998888\n"
                    "bind_bank_name=他行\n");
    std::unique_ptr<CWnd> bound(InstalledServiceWindow(kUserInfoCommand)(&main));
    auto* boundPage = dynamic_cast<CUserInfoDlg*>(bound.get());
    ASSERT_NE(boundPage, nullptr);
    CRect boundWindow;
    boundPage->GetWindowRect(&boundWindow);
    // The window grows by a fixed amount to make room for the two card rows.
    EXPECT_EQ(boundWindow.Height() - plainWindow.Height(), CUserInfoDlg::kBindExtraHeight);
    CClientDC boundDc(boundPage);
    rows = boundPage->LayoutRows(&boundDc, narrow);
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[6].value, "6217000099998888");
    EXPECT_EQ(rows[7].value, "他行");

    // A refused card answer says so once and keeps the bind rows hidden.
    m_server.Answer("K009", "@code=HJ9999\nrsp_msg=系统繁忙\n");
    g_profileBoxes.clear();
    std::unique_ptr<CWnd> failed(InstalledServiceWindow(kUserInfoCommand)(&main));
    // Making the page was enough to bring up the box; no click is involved.
    ASSERT_EQ(g_profileBoxes.size(), 1u);
    EXPECT_EQ(g_profileBoxes[0].text, "查询客户开户信息失败，失败信息：系统繁忙");
    CClientDC failedDc(failed.get());
    // Without a usable card answer the page falls back to the same six rows as for a customer with
    // no card.
    EXPECT_EQ(dynamic_cast<CUserInfoDlg*>(failed.get())->LayoutRows(&failedDc, narrow).size(), 6u);
    for (CWnd* window : {plain.get(), bound.get(), failed.get()}) window->DestroyWindow();
  }));
}

}  // namespace
