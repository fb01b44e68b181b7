// The corporate customer's information window of command 1116 inside the
// real main window logged in to the simulated trading server: the record of
// the corporate customer query laid out in its grid, and the change dialog's
// checks, its 2021 request and what the display shows afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/base/tests/suite_paths.h"
#include "client/business/CodeTableMgr.h"
#include "client/controls/LimitInputEdit.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/services/CusInfoDlg.h"
#include "client/services/CusInfoFRDlg.h"
#include "client/services/CustomerInstall.h"
#include "client/services/MoneyInstall.h"
#include "client/services/tests/support.h"
#include "client/panels/MainPanelSet.h"
#include "client/shell/CorvaneDlg.h"
#include "client/shell/tests/support.h"
#include "client/trade/CommHandler.h"
#include "platform/user_test.h"

using servicestest::Click;
using servicestest::Text;
using shelltest::RequestField;

namespace {

// Drives the corporate customer window and its change dialog with real window messages against a
// simulated server, then checks controls, message boxes and recorded requests. The fixture logs in
// and then replaces the login record with account type 2, so that command 1116 opens the corporate
// window. Each test sets the server's answers before Run, because opening the window sends query
// 2012. A dialog opened by a click is served by the handler in m_onModal, which must be set before
// that click. The box vector is shared by the tests, so it is cleared before boxes are counted.
std::vector<servicestest::Box>& g_corpBoxes = servicestest::BoxRecorder::Boxes();

// Rows hold name, certificate number and certificate type. The types s and h give two different
// number limits, and the third row shows that a picker without controls survives a change.
const char kPickers[] =
    "@list alm_takeman_info\n张三|110101199001011234|s\n李四|E1234567|h\n王五|310101198001011111|s\n@end\n";

// Puts the optional picker list after the key=value lines. An empty argument gives a record with
// no alm_takeman_info at all, the case of a customer without pickers.
std::string CorporateAnswer(const std::string& pickers) {
  return "@code=00000000\nrsp_msg=ok\noper_flag=1\nacct_no=demo01\nacct_type=2\ncust_abbr=金达\n"
         "cust_name=金达贵金属有限公司\ncert_type_id=s\ncert_num=91310000MA1234567X\nacct_stat=A\n"
         "area_code=310000\ncorp_prop_id=01\ncorp_code=C0001\norg_type=1\ncontacter=赵六\ntel=02161234567\n"
         "addr=上海市浦东新区一号\nopen_date=20200102\ninvoicereceiver=钱七\ninvoicereceiverphone=13900000000\n"
         "invoicereceiveraddress=上海市黄浦区二号\nis_legal_authorized=1\nbank_cust_no=B778\n" +
         pickers;
}

std::string CorpSimAnswer(const std::string& code) {
  return testsupport::ReadFile(suitepaths::SourceDir() + "/sim/tradesrv/data/" + code + ".txt");
}

class CorporateWindow : public ::testing::Test {
 protected:
  // The client folder needs the started server's address, and the context is reset before the
  // login fills it. The account type is replaced after the login, since user id and account number
  // are copied from the context.
  void SetUp() override {
    ASSERT_TRUE(m_server.Start());
    m_folder.reset(new shelltest::ClientFolder(m_server.Address()));
    CConfigMgr::Instance().m_Timeout = 5;
    CCommHandler::Instance().SetApi(nullptr);
    CAppContext::Instance().Reset();
    m_boxes.reset(new servicestest::BoxRecorder);
    shelltest::LogIn(m_server);
    // A fatal assertion inside LogIn leaves only that function, so the failure is tested here to
    // keep SetUp from going on without a login.
    if (HasFatalFailure()) return;
    RspLogin login;
    login.user_id = CAppContext::Instance().GetUserId();
    login.acct_no = CAppContext::Instance().GetAcctNo();
    login.acct_type = "2";
    CAppContext::Instance().SetLoginInfo(login);
    // An entry is table, code and name; ｜ closes a field and ∧ a row. The change test relies on
    // the order: certificate type s is at index 0 and corporate property 02 at index 1.
    const ArrayListMsg codes(
        "acct_type｜2｜法人客户｜∧cert_type｜s｜营业执照｜∧cert_type｜h｜港澳通行证｜∧acct_stat｜A｜正常｜∧"
        "area_code｜310000｜上海｜∧corp_prop｜01｜国有企业｜∧corp_prop｜02｜民营企业｜∧org_type｜1｜企业法人｜∧"
        "org_type｜2｜机关法人｜∧yes_no｜1｜是｜∧yes_no｜0｜否｜∧",
        0);
    CCodeTableMgr::Instance().Load(&codes);
    InstallAccountMoneyWindows();
    InstallCustomerServiceWindows();
  }
  // Undoes the installs in reverse order and empties the modal handler, so that none stays behind
  // after the objects it refers to are gone.
  void TearDown() override {
    UninstallCustomerServiceWindows();
    UninstallAccountMoneyWindows();
    platform::test::SetModalHandler({});
    m_boxes.reset();
  }
  // Runs the step from the main window's loop; a modal dialog the step
  // opens is handed to `m_onModal` once.
  void Run(const std::function<void(CCorvaneDlg&)>& step) { EXPECT_TRUE(shelltest::RunFromMainLoop(step, &m_onModal)); }
  // Returns null both when the command has no window and when its window is of another class, so
  // callers assert the pointer before using it.
  static CCusInfoFRDlg* Open(CCorvaneDlg& main) {
    main.SendMessage(WM_COMMAND, kCusInfoCommand, 0);
    return dynamic_cast<CCusInfoFRDlg*>(main.FindCmdWnd(kCusInfoCommand));
  }
  // Client coordinates do not depend on where the window stands, but they do shift when its
  // content scrolls. The id must belong to an existing control.
  static CRect Place(CWnd* dialog, int id) {
    CRect rect;
    dialog->GetDlgItem(id)->GetWindowRect(&rect);
    dialog->ScreenToClient(&rect);
    return rect;
  }
  // CB_SETCURSEL does not send CBN_SELCHANGE to the parent, so the notification is sent by hand.
  // Without it the dialog would not react to the new choice.
  static void Pick(CWnd* dialog, int comboId, int index) {
    CWnd* combo = dialog->GetDlgItem(comboId);
    combo->SendMessage(CB_SETCURSEL, index, 0);
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(comboId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo->m_hWnd));
  }

  std::function<void(HWND)> m_onModal;
  std::unique_ptr<servicestest::BoxRecorder> m_boxes;
  shelltest::Server m_server;
  std::unique_ptr<shelltest::ClientFolder> m_folder;
};

TEST_F(CorporateWindow, TheQueriedRecordIsLaidOutInTwoColumnsWithTwoPickersAndScrollsInStepsOf29) {
  m_server.Answer("2012", CorporateAnswer(kPickers));
  Run([&](CCorvaneDlg& main) {
    CCusInfoFRDlg* window = Open(main);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(platform::test::Text(window->m_hWnd), "法人客户信息查看");
    const auto asked = m_server.Requests("2012");
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(RequestField(asked.back(), "oper_flag"), "1");
    // The account field of the query carries the user id of the login, not its account number.
    EXPECT_EQ(RequestField(asked.back(), "acct_no"), CAppContext::Instance().GetUserId());

    // Codes by their names, the area with its code, the date formatted.
    struct Shown {
      int id;
      const char* text;
    } shown[] = {
        {1002, "客户号："},   {1003, "demo01"},        {1005, "法人客户"},           {1011, "营业执照"},
        {1015, "正常"},       {1017, "[310000]上海"},  {1019, "国有企业"},           {1023, "企业法人"},
        {1051, "2020-01-02"}, {1073, "张三"},          {1077, "营业执照"},           {1075, "110101199001011234"},
        {1079, "李四"},       {1083, "港澳通行证"},    {1081, "E1234567"},           {1085, "是"},
        {1087, "B778"},       {1072, "提金人姓名1："}, {1084, "是否法人书面授权："},
    };
    for (const Shown& s : shown) EXPECT_EQ(Text(window, s.id), s.text) << s.id;
    // 43 pairs (a third picker is not shown) and the button.
    EXPECT_EQ(window->CreatedCount(), 2 * 43 + 1);

    // Two columns of 150 + 3 + 300; a pair of kind 2 ends its row, one of
    // kind 1 stretches to the grid's right edge.
    EXPECT_EQ(Place(window, 1002), CRect(0, 0, 150, 24));
    // The value starts after the label's 150 and the gap of 3 and ends at 153 + 300 = 453. The
    // second column starts ten further, at 463.
    EXPECT_EQ(Place(window, 1003), CRect(153, 0, 453, 24));
    EXPECT_EQ(Place(window, 1004).left, 463);
    const int phoneRow = Place(window, 1027).top;
    // Rows are 27 apart: 24 of height and 3 of gap. The stretched pair starts at the left and ends
    // at 2 * 463 - 10 = 916, the right edge of the second column, which pushes the pair of 1031 to
    // the row after.
    EXPECT_EQ(Place(window, 1029).top, phoneRow + 27);
    EXPECT_EQ(Place(window, 1028).left, 0);
    EXPECT_EQ(Place(window, 1029).right, 2 * 463 - 10);
    EXPECT_EQ(Place(window, 1031).top, phoneRow + 2 * 27);
    CRect button = Place(window, CCusInfoFRDlg::kModifyButton);
    EXPECT_EQ(button.Width(), 70);
    EXPECT_EQ(button.Height(), 30);
    EXPECT_EQ(button.right, 2 * 463 - 10 + 5);

    // Taller than 500: the window keeps to 500 and scrolls by 29.
    CRect outer;
    window->GetWindowRect(&outer);
    EXPECT_EQ(outer.Height(), CCusInfoFRDlg::kMaxHeight);
    EXPECT_EQ(outer.Width(), 2 * 463 - 10 + 5 + 5 + 30);
    EXPECT_EQ(window->GetVerticalStep(), 29);
    const int top = Place(window, 1003).top;
    window->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(window->GetOffset().y, -29);
    EXPECT_EQ(Place(window, 1003).top, top - 29);

    // A second command shows the same window.
    main.SendMessage(WM_COMMAND, kCusInfoCommand, 0);
    EXPECT_EQ(main.FindCmdWnd(kCusInfoCommand), window);
  });
}

TEST_F(CorporateWindow, AFailedQueryShowsEmptyValuesAndNoPickers) {
  m_server.Answer("2012", "@code=HJ9999\nrsp_msg=查询失败\n");
  Run([&](CCorvaneDlg& main) {
    CCusInfoFRDlg* window = Open(main);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Text(window, 1003), "");
    EXPECT_EQ(Text(window, 1017), "[]");
    EXPECT_EQ(window->GetDlgItem(1073), nullptr);
    // Six pairs fewer than with pickers: name, number and certificate type for each of the two
    // that are shown.
    EXPECT_EQ(window->CreatedCount(), 2 * 37 + 1);
  });
}

TEST_F(CorporateWindow, AChangeIsCheckedInOrderSentWithItsNineFieldsAndKeepsAThirdPicker) {
  m_server.Answer("2012", CorporateAnswer(kPickers));
  Run([&](CCorvaneDlg& main) {
    CCusInfoFRDlg* window = Open(main);
    ASSERT_NE(window, nullptr);

    // Escape after edits leaves the display as it was.
    bool sawDialog = false;
    m_onModal = [&](HWND modal) {
      auto* change = dynamic_cast<CCusInfoFRModifyDlg*>(CWnd::FromHandlePermanent(modal));
      ASSERT_NE(change, nullptr);
      sawDialog = true;
      EXPECT_EQ(platform::test::Text(modal), "法人客户信息修改");
      change->SetDlgItemText(1007, "C9999");
      change->SendMessage(WM_COMMAND, IDCANCEL, 0);
    };
    Click(window, CCusInfoFRDlg::kModifyButton);
    EXPECT_TRUE(sawDialog);
    // The two windows number their controls differently: the company code is 1021 here and 1007 in
    // the dialog.
    EXPECT_EQ(Text(window, 1021), "C0001");
    EXPECT_TRUE(m_server.Requests("2021").empty());

    m_onModal = [&](HWND modal) {
      auto* change = dynamic_cast<CCusInfoFRModifyDlg*>(CWnd::FromHandlePermanent(modal));
      ASSERT_NE(change, nullptr);
      // The inputs hold the record; the pickers' number edits are limited
      // by their types, without emptying.
      EXPECT_EQ(Text(change, 1003), "国有企业");
      EXPECT_EQ(Text(change, 1019), "营业执照");
      EXPECT_EQ(Text(change, 1021), "110101199001011234");
      EXPECT_EQ(Text(change, 1027), "E1234567");
      auto* number1 = dynamic_cast<CLimitInputEdit*>(change->GetDlgItem(1021));
      auto* number2 = dynamic_cast<CLimitInputEdit*>(change->GetDlgItem(1027));
      ASSERT_TRUE(number1 && number2);
      EXPECT_EQ(number1->GetRules().maxLength, 18);
      EXPECT_EQ(number2->GetRules().maxLength, 7);
      EXPECT_EQ(change->GetDlgItem(1029)->SendMessage(CB_GETCOUNT, 0, 0), 2) << "no empty entry";

      // Each check in order, with its message and focus.
      struct Case {
        int id;
        const char* bad;
        const char* good;
        const char* message;
      } cases[] = {
          {1007, "", "C0002", "企业代码不能为空！"},
          {1009, "021 6123", " 02188888888 ", "请输入正确的联系电话！"},
          {1011, "", "孙八", "发票收件人不能为空！"},
          {1013, "139x", "13911111111", "请输入正确的发票收件人联系电话！"},
          {1015, "  ", "上海市静安区三号", "请输入有效的发票收件人联系地址！"},
          {1017, "", "周九", "提金人姓名1不能为空！"},
          {1021, "", "110101199202021234", "提金人证件号码1不能为空！"},
          {1023, "", "吴十", "提金人姓名2不能为空！"},
          {1027, "", "E7654321", "提金人证件号码2不能为空！"},
      };
      // All nine inputs are made bad first and then repaired one by one. Each click must report
      // the first input still bad, which proves the order of the checks, and the single box shows
      // that checking stops there.
      for (const Case& c : cases) change->SetDlgItemText(c.id, c.bad);
      for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        g_corpBoxes.clear();
        Click(change, CCusInfoFRModifyDlg::kOkButton);
        ASSERT_EQ(g_corpBoxes.size(), 1u);
        EXPECT_EQ(g_corpBoxes[0].text, c.message);
        EXPECT_EQ(::GetFocus(), change->GetDlgItem(c.id)->m_hWnd);
        change->SetDlgItemText(c.id, c.good);
      }
      // The ninth click was still refused and nothing is clicked after the last repair, so no
      // request can have left yet.
      EXPECT_TRUE(m_server.Requests("2021").empty());

      // A changed type empties its number and changes its length.
      Pick(change, 1025, 0);
      EXPECT_EQ(Text(change, 1027), "");
      EXPECT_EQ(number2->GetRules().maxLength, 18);
      change->SetDlgItemText(1027, "310101199303033333");
      Pick(change, 1003, 1);

      // A refused change keeps the dialog and its inputs.
      m_server.Answer("2021", "@code=HJ9999\nrsp_msg=不允许\n");
      Click(change, CCusInfoFRModifyDlg::kOkButton);
      EXPECT_TRUE(::IsWindow(modal));
      EXPECT_EQ(Text(change, 1009), " 02188888888 ");
      m_server.Answer("2021", CorpSimAnswer("2021"));
      g_corpBoxes.clear();
      // No input is touched after the refusal, so this second try sends what the first one left in
      // the dialog.
      Click(change, CCusInfoFRModifyDlg::kOkButton);
      ASSERT_FALSE(g_corpBoxes.empty());
      EXPECT_EQ(g_corpBoxes.back().text, "法人客户信息修改成功");
    };
    Click(window, CCusInfoFRDlg::kModifyButton);

    const auto sent = m_server.Requests("2021");
    ASSERT_EQ(sent.size(), 2u);
    const std::string& r = sent.back();
    CAppContext& context = CAppContext::Instance();
    EXPECT_EQ(RequestField(r, "oper_flag"), "1");
    EXPECT_EQ(RequestField(r, "acct_type"), "2");
    EXPECT_EQ(RequestField(r, "acct_no"), context.GetUserId());
    EXPECT_EQ(RequestField(r, "member_id"), context.GetSessionText());
    EXPECT_EQ(RequestField(r, "corp_prop_id"), "02");
    EXPECT_EQ(RequestField(r, "org_type"), "1");
    EXPECT_EQ(RequestField(r, "corp_code"), "C0002");
    EXPECT_EQ(RequestField(r, "tel"), " 02188888888 ") << "sent as typed";
    EXPECT_EQ(RequestField(r, "invoicereceiver"), "孙八");
    EXPECT_EQ(RequestField(r, "invoicereceiverphone"), "13911111111");
    EXPECT_EQ(RequestField(r, "invoicereceiveraddress"), "上海市静安区三号");
    EXPECT_EQ(RequestField(r, "is_legal_authorized"), "1");
    // The two shown pickers as changed, the third as the server had it.
    EXPECT_EQ(ArrayListMsg(RequestField(r, "alm_takeman_info"), 0).ToString(),
              ArrayListMsg("周九｜110101199202021234｜s｜∧吴十｜310101199303033333｜s｜∧"
                           "王五｜310101198001011111｜s｜∧",
                           0)
                  .ToString());
    for (const char* untouched : {"cust_name", "cert_num", "addr", "contacter", "mobile_phone", "mail"})
      EXPECT_EQ(RequestField(r, untouched), "") << untouched;

    // The display takes the change over.
    EXPECT_EQ(Text(window, 1019), "民营企业");
    EXPECT_EQ(Text(window, 1021), "C0002");
    EXPECT_EQ(Text(window, 1027), " 02188888888 ");
    EXPECT_EQ(Text(window, 1073), "周九");
    EXPECT_EQ(Text(window, 1079), "吴十");
    EXPECT_EQ(Text(window, 1083), "营业执照");
    EXPECT_EQ(window->Record().alm_takeman_info.size(), 3u);
  });
}

// Presses the button without editing anything: the record's own values pass the checks, and the
// picker checks do not apply when there are no picker inputs.
TEST_F(CorporateWindow, WithoutPickersTheChangeHasNoPickerInputsAndSendsAnEmptyList) {
  m_server.Answer("2012", CorporateAnswer(""));
  m_server.Answer("2021", CorpSimAnswer("2021"));
  Run([&](CCorvaneDlg& main) {
    CCusInfoFRDlg* window = Open(main);
    ASSERT_NE(window, nullptr);
    m_onModal = [&](HWND modal) {
      auto* change = dynamic_cast<CCusInfoFRModifyDlg*>(CWnd::FromHandlePermanent(modal));
      ASSERT_NE(change, nullptr);
      EXPECT_EQ(change->GetDlgItem(1017), nullptr);
      EXPECT_EQ(change->GetDlgItem(1019), nullptr);
      Click(change, CCusInfoFRModifyDlg::kOkButton);
    };
    Click(window, CCusInfoFRDlg::kModifyButton);
    const auto sent = m_server.Requests("2021");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(RequestField(sent[0], "alm_takeman_info"), "");
    EXPECT_EQ(RequestField(sent[0], "tel"), "02161234567");
  });
}

}  // namespace
