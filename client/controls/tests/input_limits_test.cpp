// The shared input rules and list fillers: certificate lengths, the order
// instruction combo's selection rules, warehouse, offset-variety and ETF
// filters, the seats, and price spins by tick.
#include <gtest/gtest.h>

#include <functional>

#include "client/controls/InputLimits.h"
#include "client/business/AcctQueryCache.h"
#include "client/business/StorInfoMgr.h"
#include "client/business/VarietyTables.h"
#include "client/business/tests/fill.h"
#include "client/business/tests/support.h"
#include "client/controls/DataCombos.h"
#include "client/controls/ScrollEditEx.h"
#include "client/foundation/AppContext.h"

namespace {

// A drop-down data combo on a pop-up parent of its own.
struct ComboOnParent {
  // The parent has to exist before the combo, which is created as its child. The result is that of
  // the combo alone.
  bool Create() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &::DefWindowProc;
    // Later fixtures register the same class name again. That call fails and its result is
    // ignored, since the first registration still serves.
    wc.lpszClassName = "CbLimitsParent";
    ::RegisterClass(&wc);
    parent.Attach(
        ::CreateWindowEx(0, "CbLimitsParent", "", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr));
    return combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 0, 150, 200), &parent, 10) != FALSE;
  }
  // The combo goes first, while its parent still exists. The parent's handle is detached before it
  // is destroyed, so the wrapper no longer holds it. The checks cover a Create that stopped
  // halfway.
  ~ComboOnParent() {
    if (combo.GetSafeHwnd()) combo.DestroyWindow();
    if (parent.GetSafeHwnd()) ::DestroyWindow(parent.Detach());
  }
  CWnd parent;
  CDataComb combo;
};

class InputLimits : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(window.Create()); }
  // Data can be read only for the current entry, so each one is selected in turn. This leaves the
  // last entry selected; check the selection before calling it.
  std::vector<std::string> Codes() {
    std::vector<std::string> codes;
    for (int i = 0; i < combo.GetCount(); ++i) {
      combo.SetCurSel(i);
      codes.push_back(combo.GetCurData());
    }
    return codes;
  }
  ComboOnParent window;
  // Refers into the window member, which therefore has to be declared before it.
  CDataComb& combo = window.combo;
};

TEST_F(InputLimits, CertificateLengthsAndOrderInstructions) {
  // The empty code and the unlisted code 9 both give the default length of 20.
  const std::pair<const char*, int> lengths[] = {{"", 20},  {"1", 14}, {"2", 32}, {"s", 18}, {"h", 7},
                                                 {"w", 30}, {"x", 30}, {"t", 30}, {"3", 11}, {"9", 20}};
  for (const auto& row : lengths) EXPECT_EQ(CertNumMaxLength(row.first), row.second) << row.first;

  FillOrderCmdCombo(&combo, 3, false);
  EXPECT_EQ(combo.GetCurData(), "0");
  // Instruction 4 is in the list for 3 but not in the list for 2, so the refill below cannot keep
  // it.
  ASSERT_TRUE(combo.SelectByData("4"));
  FillOrderCmdCombo(&combo, 2, false);
  EXPECT_EQ(combo.GetCurData(), "0") << "a choice no longer listed falls back to the plain limit order";
  EXPECT_EQ(combo.GetCount(), 3);
  FillOrderCmdCombo(&combo, 1, true);
  // The selection is cleared so that the refill has no earlier choice to restore.
  combo.SetCurSel(-1);
  FillOrderCmdCombo(&combo, 3, true);
  EXPECT_EQ(combo.GetCurSel(), -1) << "with the empty entry nothing is chosen";
  // No instruction is listed for 7, which leaves just the empty entry.
  FillOrderCmdCombo(&combo, 7, true);
  EXPECT_EQ(Codes(), (std::vector<std::string>{""}));

  FillTakeModeCombo(&combo);
  EXPECT_EQ(Codes(), (std::vector<std::string>{"0", "1", "2"}));
  // This combo has no window, and the call after the next passes no combo at all. Both calls only
  // have to return.
  CDataComb unmade;
  FillTakeModeCombo(&unmade);
  FillOrderCmdCombo(nullptr, 3, false);
}

TEST_F(InputLimits, WarehouseOffsetAndEtfFilters) {
  CStorInfoMgr::GetInstance().LoadFromTable(
      HashtableMsg("stor_id｜stor_name｜city_code｜∧S1ˇ一号库ˇ0101ˇ｜S2ˇ二号库ˇ2001,3301ˇ｜S3ˇ三号库ˇ0201ˇ｜"));
  // A filter names a whole city code of the comma-separated list.
  const std::pair<const char*, std::vector<std::string>> byCity[] = {
      {"", {"", "S1", "S2", "S3"}}, {"0101", {"", "S1"}}, {"3301", {"", "S2"}},
      {"2001", {"", "S2"}},         {"01", {""}},         {"330", {""}}};
  // S2 is found by either of its two codes. 01 is the end of 0101 and 330 the start of 3301, and
  // neither matches, so a plain substring search would fail here.
  for (const auto& row : byCity) {
    FillStorCombo(&combo, row.first);
    EXPECT_EQ(Codes(), row.second) << row.first;
  }

  // The last column decides which account type sees a variety: 1 goes to type 2, 2 to type 3, and
  // 3 to both. O4 also has 3 but is marked as not exchangeable, and no account lists it.
  GetOffsetVarietyList().ParseOffsetVarieties(HashtableMsg(
      "offset_id｜offset_name｜is_exch｜offset_prod_stat｜∧O1ˇ甲ˇ1ˇ1ˇ｜O2ˇ乙ˇ1ˇ2ˇ｜O3ˇ丙ˇ1ˇ3ˇ｜O4ˇ丁ˇ0ˇ3ˇ｜"));
  const std::pair<const char*, std::vector<std::string>> byAccount[] = {
      {"1", {}}, {"2", {"O1", "O3"}}, {"3", {"O2", "O3"}}};
  for (const auto& row : byAccount) {
    RspLogin login;
    login.acct_type = row.first;
    // The filler reads the account type from the stored login, so each row logs in first. The
    // exchange date set here stays in force for the fund filters below.
    login.exch_date = "20261215";
    CAppContext::Instance().SetLoginInfo(login);
    FillOffsetVarietyComboByAcct(&combo, false);
    EXPECT_EQ(Codes(), row.second) << row.first;
  }

  GetEtfVarietyMgr().ParseEtfFunds(
      HashtableMsg("etf_id｜etf_name｜etf_sub_state｜subs_rede_flag｜start_subscription_date｜end_subscription_date｜∧"
                   "E1ˇ金一ˇ0ˇ1ˇ20261201ˇ20261215ˇ｜E2ˇ金二ˇ0ˇ1ˇ20261201ˇ20261214ˇ｜E3ˇ金三ˇ1ˇ3ˇˇˇ｜"));
  // E1 ends on the exchange date itself and is listed; E2 ended the day before and is not. E3 has
  // another state and no dates.
  FillEtfVarietyCombo(&combo, false, "020");
  EXPECT_EQ(Codes(), (std::vector<std::string>{"E1"})) << "the last subscription day still lists it";
  CString text;
  combo.GetLBText(0, text);
  EXPECT_STREQ(text.GetString(), "金一[E1]");
  FillEtfVarietyCombo(&combo, true, "024");
  EXPECT_EQ(Codes(), (std::vector<std::string>{"", "E3"}));
  // Without a business code neither state nor dates filter, so the expired E2 is listed too.
  FillEtfVarietyCombo(&combo, false, "");
  EXPECT_EQ(Codes(), (std::vector<std::string>{"E1", "E2", "E3"}));
  // These tables are shared by the whole process and would otherwise carry over into later tests.
  GetEtfVarietyMgr().ClearEtfFunds();
  GetOffsetVarietyList().ClearOffsetVarieties();
  CStorInfoMgr::GetInstance().Clear();
}

// An empty seat list is filled from the seat the login named before the
// combo lists it; a list already held is listed as it is.
TEST_F(InputLimits, TheSeatComboFillsAnEmptySeatListFromTheLoginsSeat) {
  CAcctQueryCache& seats = CAcctQueryCache::GetInstance();
  // The list must be empty here, or the filler would show what it holds and never look at the
  // login.
  seats.SetSeatList({});
  RspLogin login;
  login.member_id = "M001";
  login.member_name = "演示会员";
  CAppContext::Instance().SetLoginInfo(login);
  FillSeatCombo(&combo, true);
  EXPECT_EQ(Codes(), (std::vector<std::string>{"", "M001"}));
  CString text;
  combo.GetLBText(1, text);
  EXPECT_STREQ(text.GetString(), "演示会员");
  // The login still names M001, yet the combo now shows only the two seats held.
  seats.SetSeatList({{"S01", "一号席位"}, {"S02", "二号席位"}});
  FillSeatCombo(&combo, false);
  EXPECT_EQ(Codes(), (std::vector<std::string>{"S01", "S02"}));
  seats.SetSeatList({});
  CAppContext::Instance().Reset();
}

// A new login naming another seat, or another customer's login, drops the
// seats learned before: the combo lists the new login's seat. The same
// login keeps the list it has.
TEST_F(InputLimits, TheSeatComboListsTheNewLoginsSeat) {
  CAcctQueryCache& seats = CAcctQueryCache::GetInstance();
  seats.SetSeatList({});
  const auto logIn = [](const char* user, const char* seat) {
    RspLogin login;
    login.user_id = user;
    login.member_id = seat;
    login.member_name = std::string(seat) + "会员";
    CAppContext::Instance().SetLoginInfo(login);
  };
  // The login comes before the seat list, because a login that differs from the previous one would
  // drop the list just set.
  logIn("demo01", "M001");
  seats.SetSeatList({{"M001", "演示会员"}, {"S02", "二号席位"}});
  // The rows build on each other, each compared with the login before it. The first repeats demo01
  // with M001 and keeps both seats; the second changes only the seat, the third only the user, and
  // the fourth only the seat again.
  const struct {
    const char* user;
    const char* seat;
    std::vector<std::string> listed;
  } logins[] = {{"demo01", "M001", {"M001", "S02"}},
                {"demo01", "M003", {"M003"}},
                {"demo02", "M003", {"M003"}},
                {"demo02", "M004", {"M004"}}};
  for (const auto& login : logins) {
    SCOPED_TRACE(std::string(login.user) + " " + login.seat);
    logIn(login.user, login.seat);
    FillSeatCombo(&combo, false);
    EXPECT_EQ(Codes(), login.listed);
  }
  seats.SetSeatList({});
  CAppContext::Instance().Reset();
}

TEST_F(InputLimits, PriceSpinsFollowTheTick) {
  tablefill::ResetTables();
  // The last argument is the tick, which sets both the step and the decimals shown: 0.05 gives
  // 300.10, while 1 gives 300.
  tablefill::AddInst("SpinAu", 1, 0.05);
  tablefill::AddInst("SpinBig", 1, 1);
  CScrollEditEx spin;
  ASSERT_TRUE(spin.SubclassWindow(::CreateWindowEx(0, "ScrollEditEx", "", WS_CHILD | WS_VISIBLE, 0, 30, 120, 24,
                                                   window.parent.m_hWnd, HMENU(11), AfxGetInstanceHandle(), nullptr)));
  EXPECT_TRUE(SetPriceSpinByTick(&spin, "SpinAu"));
  EXPECT_DOUBLE_EQ(spin.GetStep(), 0.05);
  spin.SetValue(300.1);
  EXPECT_EQ(spin.GetText(), "300.10") << "two decimals";
  EXPECT_TRUE(SetPriceSpinByTick(&spin, "SpinBig"));
  EXPECT_DOUBLE_EQ(spin.GetStep(), 1);
  spin.SetValue(300);
  EXPECT_EQ(spin.GetText(), "300");
  // Starting at -1 shows that both limits are really written, since the lower one is expected to
  // be 0.
  double low = -1, high = -1;
  spin.GetRange(low, high);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 100000000);
  spin.DestroyWindow();
  tablefill::ResetTables();

  // The second A repeats the first and is dropped. A with 2 differs in its other part and stays,
  // so four keys become three.
  std::vector<InstKey> keys = {InstKey("A"), InstKey("B"), InstKey("A"), InstKey("A", 2)};
  RemoveDuplicates(keys);
  EXPECT_EQ(keys.size(), 3u);
}

// The four offset-collateral fillers against the trading server: each
// query sends its request, the own list takes the answer and the combo is
// filled from it; a refused query empties the list; without the query the
// list is kept.
class OffsetFillers : public businesstest::ServerTest {
 protected:
  // An assertion or skip inside the base set-up returns only from that function, so its outcome is
  // checked here before the window is made.
  void SetUp() override {
    businesstest::ServerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(window.Create());
  }
  // Joins text and data with a slash, so an empty entry reads as a lone slash. Like the other
  // walk, it moves the selection to the last entry.
  std::vector<std::string> Entries() {
    std::vector<std::string> entries;
    for (int i = 0; i < combo.GetCount(); ++i) {
      CString text;
      combo.GetLBText(i, text);
      combo.SetCurSel(i);
      entries.push_back(std::string(text.GetString()) + "/" + combo.GetCurData());
    }
    return entries;
  }
  ComboOnParent window;
  CDataComb& combo = window.combo;
};

TEST_F(OffsetFillers, EachQueryFillsItsOwnListAndARefusalEmptiesIt) {
  server.Answer("1031", "@code=00000000\n@table currencyconfig_result\nvariety_id|variety_name\nV1|美元\n@end\n");
  server.Answer("3602", "@code=00000000\n@table htm_result\noffset_type_id|offset_type_name\nT1|现汇\n@end\n");
  server.Answer("3601", "@code=00000000\n@table offsetconfig_result\noffseted_id|offseted_type\nG1|外币\n@end\n");
  server.Answer("3801", "@code=00000000\n@list alm_code_list\n1|已申请\n2|已生效\n@end\n");
  // Each row pairs a request code with its filler. The filler's last argument asks for the empty
  // entry, so the first two rows expect a slash in front. The fields are matched with their #
  // marks on both sides, so G1 would not match a longer value such as G12.
  struct {
    const char* code;
    std::function<void(bool query)> fill;
    std::vector<std::string> entries;
    std::vector<std::string> fields;
  } rows[] = {
      {"1031",
       [&](bool q) { FillOffsetVarietiesCombo(&combo, "G1", "T1", q, true); },
       {"/", "美元/V1"},
       {"#offseted_id=G1#", "#offset_type_id=T1#"}},
      {"3602", [&](bool q) { FillOffsetSubTypesCombo(&combo, "G1", q, true); }, {"/", "现汇/T1"}, {"#offseted_id=G1#"}},
      {"3601", [&](bool q) { FillOffsetGoodsCombo(&combo, q, false); }, {"外币/G1"}, {"#oper_flag=1#"}},
      {"3801", [&](bool q) { FillOffsetStateCombo(&combo, q, false); }, {"已申请/1", "已生效/2"}, {"#oper_flag=5#"}},
  };
  // Three rounds per row, in this order: a query that fills the list, a fill without a query that
  // shows the kept list, and a refused query. The second round means something only because the
  // first has filled the list.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.code);
    row.fill(true);
    EXPECT_EQ(Entries(), row.entries);
    // This has to stop the test on failure, because the loop below reads the first request.
    ASSERT_EQ(server.Requests(row.code).size(), 1u);
    for (const std::string& field : row.fields)
      EXPECT_NE(server.Requests(row.code)[0].find(field), std::string::npos) << field;
    row.fill(false);
    EXPECT_EQ(Entries(), row.entries) << "without the query the list is kept";
    // The count is still one, so the fill without a query sent nothing.
    EXPECT_EQ(server.Requests(row.code).size(), 1u);
    server.Answer(row.code, "");
    row.fill(true);
    // A refused query: nothing but the empty entry, where there is one.
    EXPECT_EQ(Entries().size(), row.entries[0] == "/" ? 1u : 0u) << "a refused query empties the list";
  }
}

}  // namespace
