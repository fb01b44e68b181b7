// The shared input rules and list fillers: certificate lengths, the order
// instruction combo's selection rules, warehouse, offset-variety and ETF
// filters, and price spins by tick.
#include <gtest/gtest.h>

#include "client/business/InputLimits.h"
#include "client/business/StorInfoMgr.h"
#include "client/business/VarietyTables.h"
#include "client/business/tests/fill.h"
#include "client/controls/DataCombos.h"
#include "client/controls/ScrollEditEx.h"
#include "client/foundation/AppContext.h"

namespace {

// The fillers work on real controls, so each test gets a hidden parent window with a live
// drop-down list in it.
class InputLimits : public ::testing::Test {
 protected:
  void SetUp() override {
    // The class is registered anew for each test. A repeated registration fails and leaves the
    // first in place, which is why the result isn't checked.
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &::DefWindowProc;
    wc.lpszClassName = "CbLimitsParent";
    ::RegisterClass(&wc);
    parent.Attach(
        ::CreateWindowEx(0, "CbLimitsParent", "", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 0, 150, 200), &parent, 10));
  }
  void TearDown() override {
    // The combo goes first, because destroying the parent would destroy its child windows too.
    // Detach then frees the wrapper from the handle before the window is destroyed.
    combo.DestroyWindow();
    ::DestroyWindow(parent.Detach());
  }
  // Reads the entries by selecting them one after another, so the last one stays selected. Check a
  // selection before calling this.
  std::vector<std::string> Codes() {
    std::vector<std::string> codes;
    for (int i = 0; i < combo.GetCount(); ++i) {
      combo.SetCurSel(i);
      codes.push_back(combo.GetCurData());
    }
    return codes;
  }
  CWnd parent;
  CDataComb combo;
};

TEST_F(InputLimits, CertificateLengthsAndOrderInstructions) {
  // The empty code and the unknown 9 both get the default of 20.
  const std::pair<const char*, int> lengths[] = {{"", 20},  {"1", 14}, {"2", 32}, {"s", 18}, {"h", 7},
                                                 {"w", 30}, {"x", 30}, {"t", 30}, {"3", 11}, {"9", 20}};
  for (const auto& row : lengths) EXPECT_EQ(CertNumMaxLength(row.first), row.second) << row.first;

  FillOrderCmdCombo(&combo, 3, false);
  EXPECT_EQ(combo.GetCurData(), "0");
  // Instruction 4 is listed for trade kind 3 but not for kind 2, so the refill has to drop it.
  ASSERT_TRUE(combo.SelectByData("4"));
  FillOrderCmdCombo(&combo, 2, false);
  EXPECT_EQ(combo.GetCurData(), "0") << "a choice no longer listed falls back to the plain limit order";
  EXPECT_EQ(combo.GetCount(), 3);
  FillOrderCmdCombo(&combo, 1, true);
  combo.SetCurSel(-1);
  FillOrderCmdCombo(&combo, 3, true);
  EXPECT_EQ(combo.GetCurSel(), -1) << "with the empty entry nothing is chosen";
  // Trade kind 7 has no instructions, which leaves just the empty entry.
  FillOrderCmdCombo(&combo, 7, true);
  EXPECT_EQ(Codes(), (std::vector<std::string>{""}));

  FillTakeModeCombo(&combo);
  EXPECT_EQ(Codes(), (std::vector<std::string>{"0", "1", "2"}));
  // A combo without a window and a null pointer must both be tolerated; these calls pass by
  // returning.
  CDataComb unmade;
  FillTakeModeCombo(&unmade);
  FillOrderCmdCombo(nullptr, 3, false);
}

TEST_F(InputLimits, WarehouseOffsetAndEtfFilters) {
  CStorInfoMgr::GetInstance().LoadFromTable(
      HashtableMsg("stor_id｜stor_name｜city_code｜∧S1ˇ一号库ˇ0101ˇ｜S2ˇ二号库ˇ2001,3301ˇ｜S3ˇ三号库ˇ0201ˇ｜"));
  // The text 01 occurs in the city codes of all three warehouses (0101, 2001, 0201), while 33
  // occurs only in the second code of S2, so a list of several codes is searched beyond its first.
  FillStorCombo(&combo, "01");
  EXPECT_EQ(Codes(), (std::vector<std::string>{"", "S1", "S2", "S3"}));
  FillStorCombo(&combo, "33");
  EXPECT_EQ(Codes(), (std::vector<std::string>{"", "S2"}));

  GetOffsetVarietyList().ParseOffsetVarieties(HashtableMsg(
      "offset_id｜offset_name｜is_exch｜offset_prod_stat｜∧O1ˇ甲ˇ1ˇ1ˇ｜O2ˇ乙ˇ1ˇ2ˇ｜O3ˇ丙ˇ1ˇ3ˇ｜O4ˇ丁ˇ0ˇ3ˇ｜"));
  // Account type 2 gets the varieties of state 1 or 3, type 3 those of state 2 or 3, and type 1
  // none. O4 has state 3 but is_exch 0, so it is never listed.
  const std::pair<const char*, std::vector<std::string>> byAccount[] = {
      {"1", {}}, {"2", {"O1", "O3"}}, {"3", {"O2", "O3"}}};
  for (const auto& row : byAccount) {
    RspLogin login;
    login.acct_type = row.first;
    // The last login stays in the application context after the loop. Its date is the final
    // subscription day of E1 and one day past that of E2.
    login.exch_date = "20261215";
    CAppContext::Instance().SetLoginInfo(login);
    FillOffsetVarietyComboByAcct(&combo, false);
    EXPECT_EQ(Codes(), row.second) << row.first;
  }

  GetEtfVarietyMgr().ParseEtfFunds(
      HashtableMsg("etf_id｜etf_name｜etf_sub_state｜subs_rede_flag｜start_subscription_date｜end_subscription_date｜∧"
                   "E1ˇ金一ˇ0ˇ1ˇ20261201ˇ20261215ˇ｜E2ˇ金二ˇ0ˇ1ˇ20261201ˇ20261214ˇ｜E3ˇ金三ˇ1ˇ3ˇˇˇ｜"));
  FillEtfVarietyCombo(&combo, false, "020");
  EXPECT_EQ(Codes(), (std::vector<std::string>{"E1"})) << "the last subscription day still lists it";
  CString text;
  combo.GetLBText(0, text);
  EXPECT_STREQ(text.GetString(), "金一[E1]");
  // E3 has no subscription dates and is still listed for 024; the true adds the empty entry in
  // front.
  FillEtfVarietyCombo(&combo, true, "024");
  EXPECT_EQ(Codes(), (std::vector<std::string>{"", "E3"}));
  // An empty business code turns the filter off, so even E2, whose subscription has ended,
  // appears.
  FillEtfVarietyCombo(&combo, false, "");
  EXPECT_EQ(Codes(), (std::vector<std::string>{"E1", "E2", "E3"}));
  GetEtfVarietyMgr().ClearEtfFunds();
  GetOffsetVarietyList().ClearOffsetVarieties();
  CStorInfoMgr::GetInstance().Clear();
}

TEST_F(InputLimits, PriceSpinsFollowTheTick) {
  tablefill::ResetTables();
  tablefill::AddInst("SpinAu", 1, 0.05);
  tablefill::AddInst("SpinBig", 1, 1);
  CScrollEditEx spin;
  // The control attaches to an already created window, as it would to one from a dialog.
  ASSERT_TRUE(spin.SubclassWindow(::CreateWindowEx(0, "ScrollEditEx", "", WS_CHILD | WS_VISIBLE, 0, 30, 120, 24,
                                                   parent.m_hWnd, HMENU(11), AfxGetInstanceHandle(), nullptr)));
  // One call sets step, decimals and range from the tick: 0.05 shows 300.1 as 300.10, and a tick
  // of 1 shows no decimals.
  EXPECT_TRUE(SetPriceSpinByTick(&spin, "SpinAu"));
  EXPECT_DOUBLE_EQ(spin.GetStep(), 0.05);
  spin.SetValue(300.1);
  EXPECT_EQ(spin.GetText(), "300.10") << "two decimals";
  EXPECT_TRUE(SetPriceSpinByTick(&spin, "SpinBig"));
  EXPECT_DOUBLE_EQ(spin.GetStep(), 1);
  spin.SetValue(300);
  EXPECT_EQ(spin.GetText(), "300");
  // Starting at -1 proves that GetRange wrote the lower limit of 0.
  double low = -1, high = -1;
  spin.GetRange(low, high);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 100000000);
  spin.DestroyWindow();
  tablefill::ResetTables();

  // Keys are equal only if both parts match, so the repeated A goes and A with second part 2
  // stays.
  std::vector<InstKey> keys = {InstKey("A"), InstKey("B"), InstKey("A"), InstKey("A", 2)};
  RemoveDuplicates(keys);
  EXPECT_EQ(keys.size(), 3u);
}

}  // namespace
