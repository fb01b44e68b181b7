// The physical delivery page: the weight, take-day, password and date rules
// as tables, and the page inside the real main window logged in to the
// simulated trading server (take days, the form without them, apply,
// cancel, print into the preview and the gates on the selected sheet).
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <memory>

#include "client/business/CityInfoMgr.h"
#include "client/controls/tests/headings.h"
#include "client/business/CodeTableMgr.h"
#include "client/business/StorInfoMgr.h"
#include "client/business/VarietyTables.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/services/MoneyInstall.h"
#include "client/services/MoneyResource.h"
#include "client/services/TakeGoodDlg.h"
#include "client/services/TakeRules.h"
#include "client/panels/MainPanelSet.h"
#include "client/shell/CorvaneDlg.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/shell/tests/support.h"
#include "client/trade/CommHandler.h"
#include "client/trade/TradeHandler.h"
#include "platform/dialog_fit_test.h"
#include "platform/user_test.h"

using shelltest::RequestField;

namespace {

// The steps start at the minimum, not at zero. With minimum 30 and step 20, a weight of 70 is two
// steps above 30 and passes although it is no multiple of 20, while 40 is half a step above and
// fails. A step below 1 is reported as kNoStep even where the weight equals the minimum.
TEST(TakeRules, WeightsCountTheirStepsFromTheMinimum) {
  using F = TakeWeightFault;
  struct Case {
    int weight;
    double minimum, step;
    F fault;
  } cases[] = {
      {100, 100, 50, F::kNone},        {150, 100, 50, F::kNone},       {120, 100, 50, F::kOffStep},
      {50, 100, 50, F::kBelowMinimum}, {0, 100, 50, F::kBelowMinimum}, {30, 30, 20, F::kNone},
      {50, 30, 20, F::kNone},          {70, 30, 20, F::kNone},         {40, 30, 20, F::kOffStep},
      {100, 100, 0, F::kNoStep},       {100, 100, 0.5, F::kNoStep},    {100, 100, -50, F::kNoStep},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckTakeWeightValue(c.weight, c.minimum, c.step), c.fault)
        << c.weight << " min " << c.minimum << " step " << c.step;
}

TEST(TakeRules, TakeDaysInTheWindowKeepTheirOrder) {
  // The window runs from the start day to five days later: from the 16th it ends on the 21st, so
  // the 17th and 19th stay and the 22nd drops out.
  EXPECT_EQ(TakeDaysInWindow({"20261217", "20261219", "20261222"}, "20261216", 5),
            (std::vector<std::string>{"20261217", "20261219"}));
  // The days come back in the order given, here the 21st before the 16th. An entry that is no date
  // is left out and does not spoil the others.
  EXPECT_EQ(TakeDaysInWindow({"20261215", "20261221", "20261216", "bad", "20261231"}, "20261216", 5),
            (std::vector<std::string>{"20261221", "20261216"}));  // both ends included
  EXPECT_EQ(TakeDaysInWindow({"20261230", "20270102"}, "20261230", 5),
            (std::vector<std::string>{"20261230", "20270102"}));  // across the year
  // With an empty start, or one that is no calendar date such as month 13, there is no window, so
  // no day is returned.
  EXPECT_TRUE(TakeDaysInWindow({"20261217"}, "", 5).empty());
  EXPECT_TRUE(TakeDaysInWindow({"20261217"}, "20261399", 5).empty());
}

// The table follows the order of the checks: the password's own faults come before those of the
// confirmation. Two equal texts are not enough, since "12345" given twice still fails on its
// length.
TEST(TakeRules, DeliveryPasswordsAndQueryDates) {
  using F = TakePasswordFault;
  struct Case {
    const char* password;
    const char* confirmation;
    F fault;
  } cases[] = {{"", "", F::kPasswordEmpty},
               {"12a456", "", F::kPasswordNotDigits},
               {"123456", "", F::kConfirmationEmpty},
               {"123456", "12345x", F::kConfirmationNotDigits},
               {"12345", "12345", F::kConfirmationLength},
               {"123456", "123457", F::kDiffer},
               {"123456", "123456", F::kNone}};
  for (const Case& c : cases) EXPECT_EQ(CheckTakePasswordTexts(c.password, c.confirmation), c.fault) << c.password;
  // The first value may exceed the second by up to 43200; the last check shows that one more is
  // refused.
  EXPECT_TRUE(TakeQueryDatesValid(43200, 0));
  EXPECT_FALSE(TakeQueryDatesValid(86400, 0));
  EXPECT_FALSE(TakeQueryDatesValid(43201, 0));
}

// These are globals because the presenter is a plain function pointer that can carry no state of
// its own. SetUp resets them, so no answer or text reaches the next test.
std::vector<std::string> g_takeBoxes;
int g_takeYesNo = IDYES;
// The low four bits of the type hold the button set, the higher ones the icon and the default
// button. MB_YESNO | MB_ICONQUESTION is 0x24, and masking leaves 4, MB_YESNO. A test can therefore
// steer the yes/no questions while every other box is answered with OK.
int TakeAnswerByKind(HWND, const char* text, const char*, UINT type) {
  g_takeBoxes.push_back(text);
  return (type & 0xF) == MB_YESNO ? g_takeYesNo : IDOK;
}

// Gives the local date that many days from today as YYYYMMDD; negative counts lie in the past.
// Dates in the canned answers are built from it so that they keep their distance to today on
// whatever day the tests run.
std::string Day(int days) {
  std::time_t t = std::time(nullptr) + days * 86400;
  std::tm tm;
  localtime_r(&t, &tm);
  char text[16];
  std::strftime(text, sizeof text, "%Y%m%d", &tm);
  return text;
}

// The tests rely on the row order. Row 0 has no sheet number yet, so it can be neither printed nor
// given a new password. Row 1 is an applied sheet that can be printed and cancelled. Row 2 is of
// variety 211, which locks the password reset.
const char kSheets[] =
    "@code=00000000\nrsp_msg=查询成功\noper_flag=1\n@table htm_take_sheet_detail\n"
    "local_sheet_no|sheet_no|variety_id|app_amount|city_code|stor_id|stat|take_man|cert_type_id|cert_num\n"
    "L001||Au99.99|100|SH|S01|0|张三|s|110\n"
    "L002|T002|Au99.99|150|SH|S01|1|李四|s|120\n"
    "L003|T003|211|100|SH|S01|1|王五|s|130\n@end\n";

// Gives each test its own simulated server and a logged-in client with small code, variety, store
// and city tables. The tables and the message box presenter are process-wide, so whatever SetUp
// fills or installs must be undone in TearDown.
class TakeGoodPage : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.Start());
    // Canned replies are keyed by the request code. A test that needs another reply must replace
    // it before it opens the page, as the single-day test does.
    m_server.Answer("5101", kSheets);
    m_server.Answer("5103", "@code=00000000\nrsp_msg=查询成功\nalm_take_sheet_detail=T002｜张三｜黄金9999｜150｜∧\n");
    // Days 1 and 3 lie inside the page's window and day 6 beyond it, so two of the three are
    // offered.
    m_server.Answer("5041", "@code=00000000\nrsp_msg=查询成功\nalm_take_sheet_date=" + Day(1) + "｜∧" + Day(3) + "｜∧" +
                                Day(6) + "｜∧\n");
    // The folder is built from the server's address, so the server must have started first.
    m_folder.reset(new shelltest::ClientFolder(m_server.Address()));
    CConfigMgr::Instance().m_Timeout = 5;
    CCommHandler::Instance().SetApi(nullptr);
    CAppContext::Instance().Reset();
    MessageBoxStandIn::Reset();
    g_takeBoxes.clear();
    g_takeYesNo = IDYES;
    SetShellMessageBoxPresenter(&TakeAnswerByKind);
    shelltest::LogIn(m_server);
    // A failed ASSERT inside LogIn returns from that helper only; without this check the setup
    // would go on without a login.
    if (HasFatalFailure()) return;
    // The take days above count from today, so the exchange date has to be today as well, or they
    // would fall outside the expected window.
    CAppContext::Instance().SetExchDate(Day(0));
    CCodeTableMgr::Instance().LoadFromList(ArrayListMsg(
        std::string(
            "b_sheet_stat｜0｜未申报｜∧b_sheet_stat｜1｜申请成功｜∧cert_type｜s｜身份证｜∧cert_type｜h｜护照｜∧"),
        0));
    CVarietyMgr::GetInstance().Reset();
    // Variety 211 is loaded although the form does not offer it, because the third sheet of the
    // canned list refers to it.
    CVarietyMgr::GetInstance().ParseList(ArrayListMsg(
        std::string("Au99.99｜黄金9999｜金｜1｜100｜50｜g｜0｜∧211｜黄金100g｜金｜1｜100｜100｜g｜0｜∧"), 0));
    // Each store names its city, and the city list below names its stores. Both tables must agree:
    // S01 belongs to SH and S02 to SZ.
    CStorInfoMgr::GetInstance().LoadFromTable(
        HashtableMsg(std::string("stor_id｜stor_name｜city_code｜∧S01ˇ上海一号库ˇSHˇ｜S02ˇ深圳库ˇSZˇ｜")));
    CCityInfoMgr::Instance().LoadFromList(ArrayListMsg(std::string("SH｜上海｜S01｜S01｜∧SZ｜深圳｜S02｜S02｜∧"), 0));
    InstallAccountMoneyWindows();
  }
  void TearDown() override {
    UninstallAccountMoneyWindows();
    SetShellMessageBoxPresenter(nullptr);
    MessageBoxStandIn::Reset();
    CVarietyMgr::GetInstance().Reset();
    CStorInfoMgr::GetInstance().Clear();
    CCityInfoMgr::Instance().Clear();
  }
  // Opens the page through the main window's command handling, as the user does. The result is
  // null if no window is registered for the command or it is of another class, so callers assert
  // it before use.
  static CTakeGoodDlg* Open(CCorvaneDlg& main) {
    main.SendMessage(WM_COMMAND, kTakeGoodCommand, 0);
    return dynamic_cast<CTakeGoodDlg*>(main.FindCmdWnd(kTakeGoodCommand));
  }
  // The notification goes straight to the dialog and bypasses the button, so a disabled button
  // does not stop it. Whether a user could press the button has to be checked with Enabled.
  static void Click(CWnd* dialog, int id) {
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                        reinterpret_cast<LPARAM>(dialog->GetDlgItem(id)->m_hWnd));
  }
  // CB_SETCURSEL sends no CBN_SELCHANGE to the parent, so the notification is sent by hand;
  // without it the page would not learn of the choice.
  static void Select(CWnd* dialog, int id, int index) {
    CWnd* combo = dialog->GetDlgItem(id);
    combo->SendMessage(CB_SETCURSEL, index, 0);
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo->m_hWnd));
  }
  static bool Enabled(CWnd* dialog, int id) { return ::IsWindowEnabled(dialog->GetDlgItem(id)->m_hWnd) != FALSE; }
  // Reads the control's own style bit. IsWindowVisible would also depend on whether all the parent
  // windows are shown.
  static bool Visible(CWnd* dialog, int id) {
    return (::GetWindowLong(dialog->GetDlgItem(id)->m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0;
  }
  static std::string Text(CWnd* dialog, int id) { return platform::test::Text(dialog->GetDlgItem(id)->m_hWnd); }
  static int Count(CWnd* dialog, int id) { return int(dialog->GetDlgItem(id)->SendMessage(CB_GETCOUNT)); }
  // Setting the item state involves no mouse click, so the page's click handler is called
  // directly. It comes last, when both the selection and the mark already point to the row.
  static void SelectRow(CTakeGoodDlg* page, int row) {
    page->SheetListCtl().SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    page->SheetListCtl().SetSelectionMark(row);
    page->OnSheetListClick(row);
  }
  // The form filled as a customer fills it.
  static void Fill(CTakeGoodDlg* page, const char* selfDraw) {
    // The indexes matter: with this city and this store chosen, the apply test expects S01 in the
    // request.
    Select(page, IDC_TG_CITY, 1);
    Select(page, IDC_TG_STOR, 1);
    page->GetDlgItem(IDC_TG_VARIETY)->SendMessage(CB_SETCURSEL, 0);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TG_VARIETY, CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(page->GetDlgItem(IDC_TG_VARIETY)->m_hWnd));
    CWnd* man = page->GetDlgItem(IDC_TG_TAKE_MAN);
    // The name is added to the box first and then picked as its last entry, at count minus one, so
    // it does not matter how many names the box held before.
    man->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("赵六"));
    man->SendMessage(CB_SETCURSEL, man->SendMessage(CB_GETCOUNT) - 1);
    page->GetDlgItem(IDC_TG_CERT_TYPE)->SendMessage(CB_SETCURSEL, 0);
    page->SetDlgItemText(IDC_TG_CERT_NUM, "110101199001011234");
    // Both fields get the same six digits, which pass the password rules, so a refused application
    // points to the weight or the take day instead.
    page->SetDlgItemText(IDC_TG_PASSWORD, "135790");
    page->SetDlgItemText(IDC_TG_CONFIRM, "135790");
    page->SetDlgItemText(IDC_TG_SELF_DRAW, selfDraw);
  }
  // Request 5101 carries three operations told apart by oper_flag: 1 queries the list, 2 applies
  // and 3 cancels. Filtering by the flag lets a test count one kind without the others.
  std::vector<std::string> Sent(int operation) const {
    std::vector<std::string> lines;
    for (const std::string& line : m_server.Requests("5101"))
      if (RequestField(line, "oper_flag") == std::to_string(operation)) lines.push_back(line);
    return lines;
  }

  // Declared before the folder, so it is destroyed after it and outlives the folder that holds its
  // address.
  shelltest::Server m_server;
  std::unique_ptr<shelltest::ClientFolder> m_folder;
};

TEST_F(TakeGoodPage, TakeDaysInTheWindowAreOfferedAndTheWeightIsChecked) {
  EXPECT_TRUE(shelltest::RunInMainWindow([&](CCorvaneDlg& main) {
    CTakeGoodDlg* page = Open(main);
    ASSERT_NE(page, nullptr);
    // An ASSERT, because the next line takes the first element.
    ASSERT_EQ(m_server.Requests("5041").size(), 1u);
    EXPECT_EQ(RequestField(m_server.Requests("5041")[0], "search_num"), "10");
    EXPECT_EQ(page->InputPairCount(), 12u);
    ASSERT_EQ(Count(page, IDC_TG_TAKE_DAY), 2);
    // With more than one day on offer none is preselected, which is why applying without a choice
    // is refused further down.
    EXPECT_EQ(page->GetDlgItem(IDC_TG_TAKE_DAY)->SendMessage(CB_GETCURSEL), CB_ERR);
    EXPECT_TRUE(Enabled(page, IDC_TG_TAKE_DAY));
    // Variety 211 is not offered.
    EXPECT_EQ(Count(page, IDC_TG_VARIETY), 1);
    // 120 lies 20 above the minimum of 100, less than one step of 50, so the weight check must
    // stop the application.
    Fill(page, "120");
    EXPECT_EQ(Text(page, IDC_TG_HINT), "提货重量最小为100克，且为50的整数倍。");
    g_takeBoxes.clear();
    Click(page, IDC_TG_APPLY);
    ASSERT_FALSE(g_takeBoxes.empty());
    EXPECT_EQ(g_takeBoxes.back(), "输入（自提重量+交货重量）不满足步长要求");
    // 150 is one whole step above the minimum. The weight now passes and the missing take day is
    // reported, still without any request to the server.
    page->SetDlgItemText(IDC_TG_SELF_DRAW, "150");
    Click(page, IDC_TG_APPLY);
    EXPECT_EQ(g_takeBoxes.back(), "请选择提货日");
    EXPECT_TRUE(Sent(2).empty());
    // Index 1 is the second offered day, Day(3), which the request must carry.
    Select(page, IDC_TG_TAKE_DAY, 1);
    Click(page, IDC_TG_APPLY);
    const auto applied = Sent(2);
    ASSERT_EQ(applied.size(), 1u) << (g_takeBoxes.empty() ? "" : g_takeBoxes.back());
    EXPECT_EQ(RequestField(applied[0], "take_date"), Day(3));
    EXPECT_EQ(RequestField(applied[0], "app_amount"), "150");
    EXPECT_EQ(RequestField(applied[0], "stor_id"), "S01");
    EXPECT_EQ(RequestField(applied[0], "draw_type"), "0");
    EXPECT_EQ(RequestField(applied[0], "pickup_sourt"), "1");
    EXPECT_EQ(RequestField(applied[0], "take_man"), "赵六");
    // The list was queried again and the password emptied.
    EXPECT_EQ(Sent(1).size(), 1u);
    // Opening the page sends no list query, so the one counted above came from the successful
    // application, and it fills the list with the three canned rows.
    EXPECT_EQ(page->SheetListCtl().GetItemCount(), 3);
    EXPECT_EQ(Text(page, IDC_TG_PASSWORD), "");
  }));
}

TEST_F(TakeGoodPage, WithoutTakeDaysTheExchangeDateIsSentAndElevenPairsAreLaidOut) {
  CConfigMgr& config = CConfigMgr::Instance();
  // Has to be written before the page opens, since the page decides while opening whether to
  // request the take days and how many pairs to lay out.
  config.WriteIniString("info", "HJ.ShowTakeSheetDate", config.GetConfigIniPath(), "0");
  EXPECT_TRUE(shelltest::RunInMainWindow([&](CCorvaneDlg& main) {
    CTakeGoodDlg* page = Open(main);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(m_server.Requests("5041").empty());
    EXPECT_EQ(page->InputPairCount(), 11u);
    EXPECT_FALSE(Visible(page, IDC_TG_TAKE_DAY));
    // Three pairs a row, 265 pixels apart, the fourth on the next row.
    CRect first, second, fourth;
    // GetWindowRect gives screen coordinates, so only differences are compared; the place of the
    // main window on the screen does not matter.
    page->GetDlgItem(IDC_TG_CITY)->GetWindowRect(&first);
    page->GetDlgItem(IDC_TG_STOR)->GetWindowRect(&second);
    page->GetDlgItem(IDC_TG_TAKE_MAN)->GetWindowRect(&fourth);
    EXPECT_EQ(second.left - first.left, 265);
    EXPECT_EQ(fourth.left, first.left);
    EXPECT_EQ(fourth.top - first.top, 35);
    // 100 is exactly the minimum, zero steps above it, and is accepted.
    Fill(page, "100");
    Click(page, IDC_TG_APPLY);
    const auto applied = Sent(2);
    ASSERT_EQ(applied.size(), 1u) << (g_takeBoxes.empty() ? "" : g_takeBoxes.back());
    // With no take day to choose, the exchange date, set to today in SetUp, goes out in its place.
    EXPECT_EQ(RequestField(applied[0], "take_date"), Day(0));
  }));
  // Stands outside the lambda on purpose: a failed ASSERT in there leaves only the lambda, so the
  // setting is still put back.
  config.WriteIniString("info", "HJ.ShowTakeSheetDate", config.GetConfigIniPath(), "1");
}

// The captions keep their template widths where the page lays the pairs
// out, each showing its text whole.
TEST_F(TakeGoodPage, TheCaptionsOfTheLaidOutPairsShowTheirTextsWhole) {
  EXPECT_TRUE(shelltest::RunInMainWindow([&](CCorvaneDlg& main) {
    CTakeGoodDlg* page = Open(main);
    ASSERT_NE(page, nullptr);
    // Passes when no text is cut. Each cut text adds a failure of its own, so one run names all
    // the controls that are too narrow and by how much.
    for (const platform::test::CutText& cut : platform::test::CutTexts(page->m_hWnd))
      ADD_FAILURE() << "control " << cut.control << " \"" << platform::GbkToUtf8(cut.text) << "\" " << cut.shortfall;
  }));
}

// Without a column file the sheet list keeps the keys as column ids but
// shows captions a customer reads, not the keys, each whole.
TEST_F(TakeGoodPage, WithoutAColumnFileTheColumnsShowCaptions) {
  EXPECT_TRUE(shelltest::RunInMainWindow([&](CCorvaneDlg& main) {
    CTakeGoodDlg* page = Open(main);
    ASSERT_NE(page, nullptr);
    CMulLanListCtl& list = page->SheetListCtl();
    const struct {
      const char* key;
      const char* caption;
    } cases[] = {{"local_sheet_no", "本地提货单号"}, {"stat", "状态"}, {"rsp_msg", "信息"}};
    for (const auto& c : cases) {
      // The column is looked up by its key, so the check does not depend on the column order, and
      // a missing key ends the test before the index is used.
      const int column = list.FindColumnById(c.key);
      ASSERT_GE(column, 0) << c.key;
      char text[64] = {0};
      LVCOLUMN info{};
      // GetColumn fills just the parts named in the mask, and the text goes into the caller's
      // buffer, so both pointer and size must be set beforehand.
      info.mask = LVCF_TEXT;
      info.pszText = text;
      info.cchTextMax = sizeof text;
      ASSERT_TRUE(list.GetColumn(column, &info)) << c.key;
      EXPECT_STREQ(text, c.caption) << c.key;
    }
    // Each heading shows its whole caption.
    EXPECT_EQ(controlstest::HeadingsNotWhole(list.GetListHeader()), std::vector<std::string>{});
  }));
}

TEST_F(TakeGoodPage, ASingleTakeDayIsPreselectedAndLocked) {
  // Replaces the reply of SetUp before the page opens. Yesterday lies before the window and day 9
  // after it, which leaves Day(2) alone; with nothing to choose, the page selects it and disables
  // the box.
  m_server.Answer("5041", "@code=00000000\nrsp_msg=查询成功\nalm_take_sheet_date=" + Day(-1) + "｜∧" + Day(2) + "｜∧" +
                              Day(9) + "｜∧\n");
  EXPECT_TRUE(shelltest::RunInMainWindow([&](CCorvaneDlg& main) {
    CTakeGoodDlg* page = Open(main);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(Count(page, IDC_TG_TAKE_DAY), 1);
    EXPECT_EQ(page->GetDlgItem(IDC_TG_TAKE_DAY)->SendMessage(CB_GETCURSEL), 0);
    EXPECT_FALSE(Enabled(page, IDC_TG_TAKE_DAY));
    EXPECT_EQ(Text(page, IDC_TG_TAKE_DAY), Day(2));
  }));
}

TEST_F(TakeGoodPage, PrintCancelAndResetFollowTheSelectedSheet) {
  EXPECT_TRUE(shelltest::RunInMainWindow([&](CCorvaneDlg& main) {
    CTakeGoodDlg* page = Open(main);
    ASSERT_NE(page, nullptr);
    Click(page, IDC_TG_QUERY);
    ASSERT_EQ(page->SheetListCtl().GetItemCount(), 3);
    // The three rows asserted above show that the query was sent, so its first request can be
    // read. Untouched date fields span the last seven days up to today.
    const std::string start = RequestField(Sent(1)[0], "start_date");
    EXPECT_EQ(start, Day(-7));
    EXPECT_EQ(RequestField(Sent(1)[0], "end_date"), Day(0));
    // Nothing selected.
    g_takeBoxes.clear();
    Click(page, IDC_TG_PRINT);
    EXPECT_EQ(g_takeBoxes.back(), "当前没有选中项！");
    // No sheet number yet: the message, no request.
    SelectRow(page, 0);
    Click(page, IDC_TG_PRINT);
    EXPECT_EQ(g_takeBoxes.back(), "该提货单没有申请成功！不能打印");
    Click(page, IDC_TG_RESET_PWD);
    EXPECT_EQ(g_takeBoxes.back(), "该提货单没有申请成功！不能修改密码");
    EXPECT_TRUE(m_server.Requests("5103").empty());
    // Variety 211 disables the reset until another row is clicked.
    SelectRow(page, 2);
    EXPECT_FALSE(Enabled(page, IDC_TG_RESET_PWD));
    SelectRow(page, 1);
    EXPECT_TRUE(Enabled(page, IDC_TG_RESET_PWD));
    // Cancel: No sends nothing; Yes sends the local number and take man.
    g_takeYesNo = IDNO;
    // Row 1 is still selected from the step before, so this is the cancellation of L002.
    Click(page, IDC_TG_CANCEL_APPLY);
    EXPECT_TRUE(Sent(3).empty());
    g_takeYesNo = IDYES;
    Click(page, IDC_TG_CANCEL_APPLY);
    ASSERT_EQ(Sent(3).size(), 1u);
    EXPECT_EQ(RequestField(Sent(3)[0], "local_sheet_no"), "L002");
    EXPECT_EQ(RequestField(Sent(3)[0], "take_man"), "李四");
    // The first query came from the query button, the second follows the cancellation. Row 1 is
    // selected afresh before printing.
    EXPECT_EQ(Sent(1).size(), 2u);
    // Print an applied sheet: 5103 into the preview, and the page closes.
    SelectRow(page, 1);
    Click(page, IDC_TG_PRINT);
    ASSERT_EQ(m_server.Requests("5103").size(), 1u);
    EXPECT_EQ(RequestField(m_server.Requests("5103")[0], "sheet_no"), "T002");
    // Printing closes the page, so the page pointer must not be used from here on.
    EXPECT_EQ(main.FindCmdWnd(kTakeGoodCommand), nullptr);
    HWND preview = nullptr;
    // The page hands back no pointer to the preview, so the top-level windows are searched for a
    // visible MFC frame. FromHandlePermanent gives null for a handle without an MFC object, and
    // the dynamic_cast then skips that window.
    for (HWND w = ::GetWindow(::GetDesktopWindow(), GW_CHILD); w && !preview; w = ::GetWindow(w, GW_HWNDNEXT))
      if (::IsWindowVisible(w) && dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(w))) preview = w;
    ASSERT_NE(preview, nullptr);
    // The preview of the answered sheet, as the customer sees it.
    testsupport::TempDir pictures;
    ASSERT_TRUE(platform::test::SaveWindowPNG(preview, pictures.File("preview.png").c_str()));
    // A PNG file starts with one non-ASCII byte followed by the letters PNG, hence the offset of
    // 1.
    EXPECT_EQ(testsupport::ReadFile(pictures.File("preview.png")).substr(1, 3), "PNG");
    ::DestroyWindow(preview);  // closed as the customer closes it: the frame deletes itself
  }));
}

}  // namespace
