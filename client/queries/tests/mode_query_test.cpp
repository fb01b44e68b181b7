// The template query against the trading server: conditions made from the
// query mode, their values as request fields, the name-specific set-up, the
// date check, and the package purchase's checks.
#include <gtest/gtest.h>

#include <memory>

#include "client/business/QueryModes.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/controls/InstCodeCombo.h"
#include "client/queries/ModeQueryDlg.h"
#include "client/foundation/MessageBoxSeam.h"
#include "platform/user_test.h"
#include "support.h"

namespace {

using queriestest::PairValue;
using queriestest::RequestPairs;
using Texts = std::vector<std::string>;

// The separator follows each text, the last one included, and an empty list gives an empty string.
std::string Join(const Texts& texts, const std::string& sep) {
  std::string out;
  for (const std::string& t : texts) out += t + sep;
  return out;
}

// A query mode: id, title, its condition items (field, caption, kind), the
// result columns.
std::string Mode(const std::string& id, const std::string& title, const std::vector<Texts>& items, const Texts& ids) {
  // The separators nest: "¨" ends a part of a condition item, "ˇ" an item or a column, "｜" a
  // section, and the caller ends each mode with "∧". A separator used at the wrong level would
  // shift the parts that follow it.
  Texts itemTexts;
  for (const Texts& item : items) itemTexts.push_back(Join({item[0], item[1], "x.y." + item[2], "", ""}, "¨"));
  // The column ids fill two sections, and the last section gets one empty entry for each column,
  // so its length follows the ids.
  return Join({Join({id, title, "", "", ""}, "ˇ"), Join(itemTexts, "ˇ"), Join(ids, "ˇ"), Join(ids, "ˇ"), "xˇ", "yˇ",
               Join(Texts(ids.size(), ""), "ˇ")},
              "｜");
}

// Loads three modes made by hand: one with many kinds of condition, one with an ETF and an
// instrument, and one for the package purchase. Each test then opens the mode it needs.
class ModeQueries : public queriestest::QueryServerTest {
 protected:
  void SetUp() override {
    QueryServerTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    // Conditions come in pairs: a label without a field, then the control that carries it. The
    // first mode has seven pairs, among them one of an unknown kind and two for the same field,
    // order_no.
    const std::string modes =
        Mode("AcctFareDetail", "费用明细",
             {{"", "费用代码", "LabelQryImp"},
              {"fee_code", "", "CmbFeeCodeQryImp"},
              {"", "子费用", "LabelQryImp"},
              {"sub_fee_code", "", "CmbSubFeeCodeQryImp"},
              {"", "开始", "LabelQryImp"},
              {"start_date", "", "DateTimeStartQryImp"},
              {"", "结束", "LabelQryImp"},
              {"end_date", "", "DateTimeEndQryImp"},
              {"", "未知", "LabelQryImp"},
              {"odd", "", "NoSuchQryImp"},
              {"", "编号", "LabelQryImp"},
              {"order_no", "", "TextBoxQryImp"},
              {"", "编号2", "LabelQryImp"},
              {"order_no", "", "mode_ctrl_edit"}},
             {"fee_code", "fee_value"}) +
        "∧" +
        Mode("EtfEntrFlowAcct", "ETF委托",
             {{"", "ETF", "LabelQryImp"},
              {"etf_id", "", "mode_ctrl_edit"},
              {"", "合约", "LabelQryImp"},
              {"prod_code", "", "CmbProdCodeTFQryImp"}},
             {"etf_id"}) +
        "∧" +
        Mode("CustCanPurchasePackages", "可购套餐", {{"", "套餐", "LabelQryImp"}, {"package_id", "", "TextBoxQryImp"}},
             {"package_id", "package_name"}) +
        "∧";
    ArrayListMsg list;
    list.Parse(modes, 0);
    // The mode manager is shared by the whole process, so modes of an earlier test are removed
    // before these are loaded, and TearDown removes them again.
    CQueryModeMgr::GetInstance().Clear();
    CQueryModeMgr::GetInstance().Load(list);
    // The two rows are "01" with an empty second value, and one with both values empty. The wholly
    // empty row still counts as a row of the list.
    server.Answer("6002",
                  "@code=00000000\npaginal_num=20\ncurr_page=1\npage_count=1\n@list alm_result\n01|\n|\n@end\n");
  }
  void TearDown() override {
    if (dlg && dlg->GetSafeHwnd()) dlg->DestroyWindow();
    dlg.reset();
    CQueryModeMgr::GetInstance().Clear();
    QueryServerTest::TearDown();
  }
  // The modes have to be loaded before this is called. The fixture keeps the dialog and closes it
  // in TearDown. The check is not a fatal one because those can stand only in functions that
  // return nothing.
  CModeQueryDlg& Open(const std::string& id) {
    dlg.reset(new CModeQueryDlg(id, nullptr));
    EXPECT_TRUE(dlg->CreateWindowNow());
    return *dlg;
  }
  void Press(UINT id) { dlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  // Before the first request this gives no pairs, so a lookup in it finds no field.
  std::vector<std::pair<std::string, std::string>> LastRequest() {
    const auto lines = server.Requests("6002");
    return lines.empty() ? std::vector<std::pair<std::string, std::string>>() : RequestPairs(lines.back());
  }
  std::unique_ptr<CModeQueryDlg> dlg;
};

TEST_F(ModeQueries, TheModesConditionsBecomeControlsAndTheirValuesRequestFields) {
  CModeQueryDlg& window = Open("AcctFareDetail");
  EXPECT_EQ(platform::test::Text(window.GetSafeHwnd()), "费用明细");
  EXPECT_EQ(window.GetListId(), 39);
  // Six pairs made; the unknown kind's pair is dropped.
  EXPECT_EQ(window.Conditions().size(), 12u);
  // The mode holds 14 items, and losing this control together with its label leaves the 12 counted
  // above.
  EXPECT_EQ(window.FindCondition("odd"), nullptr);
  // The column file is written from the mode.
  EXPECT_EQ(window.GetList().GetColumnCount(), 2);
  Press(kIdQuery);
  const auto pairs = LastRequest();
  const std::string day = CAppContext::Instance().GetLastExchDate();
  EXPECT_EQ(PairValue(pairs, "query_id"), "AcctFareDetail");
  // Both date controls start on the last exchange day, so a query without any input covers that
  // one day.
  EXPECT_EQ(PairValue(pairs, "start_date"), day);
  EXPECT_EQ(PairValue(pairs, "end_date"), day);
  EXPECT_EQ(PairValue(pairs, "fee_code"), "");  // the empty first entry
  EXPECT_EQ(PairValue(pairs, "sub_fee_code"), "");
  // Two conditions of one field: the later control's value is sent.
  window.GetConditionControl("order_no")->SetWindowText("X9");
  // The other order_no control is still empty. If it were the one to count, the field would go out
  // empty.
  Press(kIdQuery);
  EXPECT_EQ(PairValue(LastRequest(), "order_no"), "X9");
  EXPECT_EQ(window.GetList().GetItemCount(), 2);
}

TEST_F(ModeQueries, AFeeCodeFillsTheSubFeeCombo) {
  CModeQueryDlg& window = Open("AcctFareDetail");
  auto* fee = static_cast<CCmbCodeTable*>(window.GetConditionControl("fee_code"));
  auto* sub = static_cast<CDataComb*>(window.GetConditionControl("sub_fee_code"));
  ASSERT_TRUE(fee && sub);
  // The cases go from many entries to none. A combo that was not emptied before each filling would
  // add up to 3, 4, 4 instead of 3, 1, 0.
  struct Case {
    const char* code;
    int entries;
  } cases[] = {{"01", 3}, {"06", 1}, {"", 0}};
  for (const Case& c : cases) {
    // A code is selected by its value. The empty case takes entry 0, which stands for no fee code.
    if (*c.code) fee->SelectCode(c.code);
    else fee->SetCurSel(0);
    // Selecting by code sends no notification, so the fee combo's change is reported by hand with
    // its own control id. The sub-fee combo is filled in response.
    window.SendMessage(WM_COMMAND, MAKEWPARAM(fee->GetDlgCtrlID(), CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(fee->GetSafeHwnd()));
    EXPECT_EQ(sub->GetCount(), c.entries) << c.code;
  }
}

TEST_F(ModeQueries, AStartAfterTheEndIsRefusedAndEqualDatesAreAccepted) {
  CModeQueryDlg& window = Open("AcctFareDetail");
  // The third member of SYSTEMTIME is the day of the week, left 0 here. The day of the month is
  // the fourth, so these are 5 and 6 January 2024.
  SYSTEMTIME day5 = {2024, 1, 0, 5, 0, 0, 0, 0}, day6 = {2024, 1, 0, 6, 0, 0, 0, 0};
  static_cast<CDateTimeCtrl*>(window.GetConditionControl("start_date"))->SetTime(&day6);
  static_cast<CDateTimeCtrl*>(window.GetConditionControl("end_date"))->SetTime(&day5);
  Press(kIdQuery);
  // The check comes before the request, so the refused range leaves no trace at the server.
  EXPECT_EQ(server.Requests("6002").size(), 0u);
  EXPECT_EQ(MessageBoxStandIn::LastText(), "开始日期不能晚于结束日期！");
  // The start moves back to the end's day. A range of one day is valid and is sent in the form
  // yyyymmdd.
  static_cast<CDateTimeCtrl*>(window.GetConditionControl("start_date"))->SetTime(&day5);
  Press(kIdQuery);
  EXPECT_EQ(PairValue(LastRequest(), "start_date"), "20240105");
}

// An ETF condition sends the ETF's id, an instrument of any kind its id.
TEST_F(ModeQueries, EtfAndInstrumentConditionsSendTheChosenIds) {
  CModeQueryDlg& window = Open("EtfEntrFlowAcct");
  EXPECT_EQ(window.GetListId(), 56);
  // The cast to the exact control class shows that the mode's kind was turned into the right
  // control, and gives access to its own selection methods.
  auto* etf = dynamic_cast<CDataComb*>(window.GetConditionControl("etf_id"));
  auto* inst = dynamic_cast<CCmbProcode*>(window.GetConditionControl("prod_code"));
  ASSERT_TRUE(etf && inst);
  // The entry has a shown name and an id behind it. The request below must carry the id, not the
  // name.
  etf->InsertItem(etf->GetCount(), "黄金ETF", "E518880");
  etf->SelectByData("E518880");
  inst->SelectInst(InstKey("Au(T+D)"));
  Press(kIdQuery);
  EXPECT_EQ(PairValue(LastRequest(), "etf_id"), "E518880");
  EXPECT_EQ(PairValue(LastRequest(), "prod_code"), "Au(T+D)");
}

TEST_F(ModeQueries, AQueryIdWithoutAModeHasNoConditionsAndStillAsks) {
  CModeQueryDlg& window = Open("NoSuchQuery");
  EXPECT_TRUE(window.Conditions().empty());
  // A query id with no list id of its own gets 0.
  EXPECT_EQ(window.GetListId(), 0);
  Press(kIdQuery);
  const auto pairs = LastRequest();
  EXPECT_EQ(PairValue(pairs, "query_id"), "NoSuchQuery");
  EXPECT_EQ(PairValue(pairs, "start_date"), "<none>");
}

TEST_F(ModeQueries, ThePackagePurchaseNeedsARowWithAPackageNumber) {
  // Replaces the fixture's answer by one row that has a package name but an empty number, the case
  // the second press has to refuse.
  server.Answer("6002", "@code=00000000\npaginal_num=20\ncurr_page=1\npage_count=1\n@list alm_result\n|无编号\n@end\n");
  CModeQueryDlg& window = Open("CustCanPurchasePackages");
  ASSERT_TRUE(window.GetOperationButton().GetSafeHwnd());
  EXPECT_EQ(platform::test::Text(window.GetOperationButton().GetSafeHwnd()), "购买");
  // Nothing has been queried yet, so there is no row to act on, and the first of the two checks
  // answers.
  Press(1010);
  EXPECT_EQ(MessageBoxStandIn::LastText(), "请选择要操作的项");
  Press(kIdQuery);
  ASSERT_EQ(window.GetList().GetItemCount(), 1);
  // Now a row is chosen and the first check passes. The empty number is found by the second.
  window.GetList().SetSelectionMark(0);
  Press(1010);
  EXPECT_EQ(MessageBoxStandIn::LastText(), "套餐编号为空！");
  // Neither press may have reached the purchase request.
  EXPECT_TRUE(server.Requests("7213").empty());
}

// 7213 goes out only when the confirmation box is answered OK.
TEST_F(ModeQueries, APackageIsBoughtOnlyAfterConfirmation) {
  server.Answer("6002",
                "@code=00000000\npaginal_num=20\ncurr_page=1\npage_count=1\n@list alm_result\nP01|金卡套餐\n@end\n");
  server.Answer("7213", "@code=00000000\nrsp_msg=成功\n");
  CModeQueryDlg& window = Open("CustCanPurchasePackages");
  Press(kIdQuery);
  window.GetList().SetSelectionMark(0);
  // The answers are used up in order, one for each confirmation: the first purchase is cancelled
  // and the second confirmed.
  std::vector<UINT> answers = {IDCANCEL, IDOK};
  size_t next = 0;
  std::vector<std::string> titles;
  platform::test::SetModalHandler([&](HWND modal) {
    // Once both answers are used the handler does nothing more, which keeps the index within the
    // list.
    if (next >= answers.size()) return;
    titles.push_back(platform::test::Text(modal));
    ::SendMessage(modal, WM_COMMAND, answers[next++], 0);
  });
  Press(1010);
  EXPECT_TRUE(server.Requests("7213").empty()) << "cancelled";
  Press(1010);
  // The handler refers to local variables of this test, so it is taken away as soon as the second
  // press is done.
  platform::test::SetModalHandler(nullptr);
  // Exactly one request after two presses: the confirmed one was sent, and once.
  ASSERT_EQ(server.Requests("7213").size(), 1u) << server.Log();
  const auto pairs = RequestPairs(server.Requests("7213")[0]);
  EXPECT_EQ(PairValue(pairs, "oper_flag"), "2");
  // The number comes from the first cell of the row chosen by the selection mark.
  EXPECT_EQ(PairValue(pairs, "package_id"), "P01");
  EXPECT_EQ(PairValue(pairs, "cust_id"), CAppContext::Instance().GetUserId());
  // Two titles mean that each press asked for confirmation exactly once.
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_EQ(titles[0], "套餐购买确认");
  EXPECT_EQ(MessageBoxStandIn::LastText(), "购买成功！");
}

}  // namespace

namespace {

// Every query id of the menu's template queries has its column-settings
// list id; other ids have 0. Some lists widen their labels.
TEST(ModeQueryIds, ListIdsAndLabelWidthsByQueryId) {
  // The last three entries expect 0. The final one differs from the first in case alone, so 25
  // against 0 shows that ids are compared with regard to case.
  const std::pair<const char*, int> ids[] = {{"AcctEntrFlow", 25},
                                             {"AcctMatchFlow", 26},
                                             {"PrepareCoverEntr", 27},
                                             {"AcctDeferPosiDetail", 28},
                                             {"AcctFundAutoInOutFlow", 29},
                                             {"AcctLargeSideDetail", 30},
                                             {"AcctEntrFlowHis", 32},
                                             {"AcctMatchFlowHis", 33},
                                             {"AcctDeferPosiHis", 34},
                                             {"AcctStorageHis", 35},
                                             {"AcctFundHis", 36},
                                             {"AcctFundFlow", 38},
                                             {"AcctFareDetail", 39},
                                             {"AcctHisEffectOffsetApply", 51},
                                             {"AcctHisOffsetApplyFlow", 52},
                                             {"AcctOffsetApplyFlow", 53},
                                             {"ConditionOrderTradeHis", 54},
                                             {"EtfBindListFlowAcct", 55},
                                             {"EtfEntrFlowAcct", 56},
                                             {"EtfEntrFlowAcctHis", 57},
                                             {"EtfMatchFlowAcct", 58},
                                             {"EtfMatchFlowAcctHis", 59},
                                             {"HisETFStorageFlowQuery", 60},
                                             {"HisAcctFundAutoInOutFlow", 62},
                                             {"HisBankCapitalFlow", 63},
                                             {"FpCustEntrFlow", 65},
                                             {"FpCustMatchFlow", 66},
                                             {"FpCustDelivery", 67},
                                             {"FpCustHisEntrFlow", 68},
                                             {"FpCustHisMatchFlow", 69},
                                             {"FpCustHisRefPrice", 70},
                                             {"FpCustPrice", 71},
                                             {"FpCustHisPrice", 72},
                                             {"FpCustRefPrice", 73},
                                             {"FpCustBreach", 74},
                                             {"FpCustPreDelivery", 75},
                                             {"FpCustRound", 76},
                                             {"ForexPledgeApple", 77},
                                             {"AcctHisBankForexFlow", 78},
                                             {"ActivityInfo", 81},
                                             {"CustParticipatedActivity", 82},
                                             {"CustCanParticipateActivity", 83},
                                             {"CustActivitySource", 84},
                                             {"CustUsedActivityDay", 85},
                                             {"CustUsedActivityHistory", 86},
                                             {"CustActivtiyFlow", 87},
                                             {"CustCanPurchasePackages", 89},
                                             {"CustPurchasedPackages", 90},
                                             {"CustUsedPackagesDay", 91},
                                             {"CustUsedPackagesHistory", 92},
                                             {"CustPurchasedFlow", 93},
                                             {"CustAdvanceFlowManager", 95},
                                             {"AcctDeferShortPreferential", 97},
                                             {"HisDeferFee", 98},
                                             {"AcctOffsetApplyFlowHis", 103},
                                             {"AcctForwardPosiHis", 0},
                                             {"AcctStorageDetailHis", 0},
                                             {"acctentrflow", 0}};
  // The query id is printed with a failure, since the line number is the same for the whole table.
  for (const auto& [name, id] : ids) EXPECT_EQ(ModeQueryListId(name), id) << name;
  // AcctEntrFlow stands for the lists that are not widened and keeps 90. The others range from 100
  // to 150.
  const std::pair<const char*, int> widths[] = {{"AcctHisBankForexFlow", 115},
                                                {"CustPurchasedPackages", 115},
                                                {"CustPurchasedFlow", 115},
                                                {"CustUsedActivityDay", 100},
                                                {"CustUsedActivityHistory", 100},
                                                {"CustCanParticipateActivity", 100},
                                                {"CustActivtiyFlow", 150},
                                                {"ActivityInfo", 110},
                                                {"AcctEntrFlow", 90}};
  for (const auto& [name, width] : widths) {
    // No window is created for these dialogs. Making the controls is enough to set the label
    // width, so it is read after that call.
    CModeQueryDlg window(name, nullptr, "");
    window.CreateControls();
    EXPECT_EQ(window.GetLabelMinWidth(), width) << name;
  }
}

}  // namespace
