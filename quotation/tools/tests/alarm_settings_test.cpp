// The alarm settings sheet: the conditions page's checks and file, the
// instruments page's copy, and OK against Cancel.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formulary/engine/LineRecords.h"
#include "platform/user_test.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/tools/AlarmSettings.h"
#include "quotation/tools/ToolSupport.h"
#include "support.h"

namespace alarm_settings_tests {

using namespace hqalarm;

// Runs the settings sheet modally, with its message boxes answered by the fixture. Each box's text
// goes into told and answer is returned as the pressed button, so a test can check which messages
// came and choose the reply.
class AlarmSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::test::SetMessageBoxHandler([this](const std::string& text, const std::string&, UINT) {
      told.push_back(text);
      return answer;
    });
    // With 1000 units to a price of 1 this is a close of 400.00, from which an added instrument
    // gets 420.00 and 380.00, 5% either way.
    market.Stock("AU9999")->prevClose = 400000;
    // the instruments' prices have two decimals
    GetKindInfo(static_cast<short>(0x8101))->decimals = 2;
  }
  void TearDown() override {
    // The handler captures this fixture, so it is removed before the fixture goes.
    platform::test::SetMessageBoxHandler(nullptr);
    // The pop-up flag is not part of a test's calculator, so a test that turns it on would
    // otherwise pass it on to the next one.
    SetPopUpFlag(0);
  }
  // Sends the instruments page the keyboard wizard's instrument.
  static LRESULT Drop(CHQAlarmSetPageStock& page, const StockUserInfo* stock) {
    // The record can live on the stack because SendMessage returns only after the page has handled
    // it.
    CompileDragData record;
    tools::MakeCodeRecord(record, stock->codeInfo);
    return page.SendMessage(tools::CompileDragDataMessage(), 0, reinterpret_cast<LPARAM>(&record));
  }
  static CString Text(CWnd& page, UINT id) {
    CString text;
    page.GetDlgItemText(id, text);
    return text;
  }
  tooltest::ProgramFolder folder;
  tooltest::Market market{0x8101, {"AU9999", "AG9999"}};
  std::vector<std::string> told;
  // Read at each box, so a test can change it while the sheet is open.
  int answer = IDOK;
};

// The conditions page shows the calculator; a bad text of a ticked box
// stops OK with its message and puts the default in; an empty text counts
// as 0; OK writes the file; reset changes the controls only.
TEST_F(AlarmSheet, ConditionsAreCheckedAndStoredOnOK) {
  CHqAlarmCalc calc(false);
  // 3 differs from the default of 5, so the page must have read the calculator, and a reset to
  // 5.00 can be told from it.
  calc.thresholds[FallPercent] = 3;
  HWND rise = nullptr;
  CHQAlarmSetSheet sheet("预警设置", nullptr, &calc);
  const INT_PTR result =
      tooltest::RunModal([&] { return sheet.DoModal(); }, "预警设置",
                         [&](HWND box) {
                           CHQAlarmSetPageCon& page = sheet.Conditions();
                           EXPECT_STREQ("3.00", Text(page, 10172).GetString());
                           EXPECT_EQ(BST_UNCHECKED, page.IsDlgButtonChecked(10133)) << "the halt box";
                           EXPECT_EQ(BST_CHECKED, page.IsDlgButtonChecked(10140)) << "the order ratio box";
                           EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(box, ID_APPLY_NOW)));
                           // Two bad texts at once: OK stops at the first, so only the message for
                           // the rise appears.
                           page.SetDlgItemText(10171, "1.2.3");
                           page.SetDlgItemText(10174, "abc");
                           ::SendMessage(box, WM_COMMAND, IDOK, 0);
                           EXPECT_EQ(std::vector<std::string>{"请输入正确的涨幅数据"}, told);
                           EXPECT_EQ(5.0, calc.thresholds[RisePercent]);
                           rise = page.GetDlgItem(10171)->GetSafeHwnd();
                           page.SendMessage(WM_COMMAND, MAKEWPARAM(CHQAlarmSetPageCon::ResetButton, BN_CLICKED), 0);
                           EXPECT_STREQ("5.00", Text(page, 10171).GetString()) << "reset fills the controls";
                           EXPECT_EQ(3.0, calc.thresholds[FallPercent]) << "reset leaves the calculator";
                           ::SetWindowText(rise, " -1 ");
                           page.SetDlgItemText(10174, "abc");
                           page.CheckDlgButton(10140, BST_UNCHECKED);  // its bad text no longer counts
                           page.SetDlgItemText(10175, "");
                           ::SendMessage(box, WM_COMMAND, IDOK, 0);
                         });
  EXPECT_EQ(IDOK, result);
  EXPECT_EQ(-1.0, calc.thresholds[RisePercent]);
  EXPECT_EQ(0.0, calc.thresholds[OrderDifferenceValue]);
  // This is the 5.00 that reset put into the box, stored only by the second OK; until then the
  // calculator still held 3.
  EXPECT_EQ(5.0, calc.thresholds[FallPercent]);
  EXPECT_EQ(DefaultMask & ~OrderRatio, calc.mask);
  // Still the one message of the first OK: the second raised none.
  EXPECT_EQ(1u, told.size());
  EXPECT_EQ(80u, tooltest::ReadBytes(folder.Setting("HqAlarm.Dat")).size());
}

// The instruments page adds by the wizard's record (once per instrument),
// edits, deletes and clears its own copy; OK hands it and the pop-up box
// over, Cancel keeps the calculator's list.
TEST_F(AlarmSheet, InstrumentsAreACopyUntilOK) {
  CHqAlarmCalc calc(false);
  HqAlarmStockPriData held;
  held.Init(market.Stock("AG9999")->codeInfo, 598.5, 0.05);
  calc.prices.push_back(held);
  // Both passes use the same calculator. The cancelled one deletes AG9999 and adds AU9999 on the
  // page, and the second must find AG9999 alone again.
  for (const bool confirm : {false, true}) {
    CHQAlarmSetSheet sheet("预警设置", nullptr, &calc);
    tooltest::RunModal([&] { return sheet.DoModal(); }, "预警设置",
                       [&](HWND box) {
                         // A property page's window is created when the page is first shown, so
                         // the instruments page has to be activated before its list and buttons
                         // are used.
                         sheet.SetActivePage(1);
                         CHQAlarmSetPageStock& page = sheet.Instruments();
                         ASSERT_TRUE(::IsWindow(page.GetSafeHwnd()));
                         EXPECT_EQ((std::vector<std::string>{"AG9999"}), tooltest::Rows(page.List()));
                         EXPECT_EQ((std::vector<std::string>{"628.43"}), tooltest::Rows(page.List(), 2));
                         EXPECT_EQ(1, Drop(page, market.Stock("AU9999")));
                         EXPECT_EQ((std::vector<std::string>{"AG9999", "AU9999"}), tooltest::Rows(page.List()));
                         EXPECT_EQ((std::vector<std::string>{"AG9999名", "AU9999名"}), tooltest::Rows(page.List(), 1));
                         EXPECT_EQ((std::vector<std::string>{"628.43", "420.00"}), tooltest::Rows(page.List(), 2));
                         EXPECT_EQ((std::vector<std::string>{"568.57", "380.00"}), tooltest::Rows(page.List(), 3));
                         // The texts collect over both passes; clearing them here leaves just the
                         // duplicate's message to compare.
                         told.clear();
                         // A duplicate is answered with 1 like an added instrument, so the result
                         // does not tell them apart; the message and the unchanged row count do.
                         EXPECT_EQ(1, Drop(page, market.Stock("AU9999")));
                         EXPECT_EQ(std::vector<std::string>{"加入股票AU9999名(AU9999)不成功:已经存在!"}, told);
                         EXPECT_EQ(2, page.List().GetItemCount());
                         EXPECT_EQ(-1, page.SendMessage(tools::CompileDragDataMessage(), 0, 0));
                         // delete the first row; clearing asked and refused keeps the rest
                         tooltest::SelectRow(page.List(), 0);
                         page.SendMessage(WM_COMMAND, MAKEWPARAM(CHQAlarmSetPageStock::DeleteButton, BN_CLICKED), 0);
                         EXPECT_EQ((std::vector<std::string>{"AU9999"}), tooltest::Rows(page.List()));
                         // IDNO refuses the question of the clear button; IDOK is put back
                         // afterwards for the boxes of the next pass.
                         answer = IDNO;
                         page.SendMessage(WM_COMMAND, MAKEWPARAM(CHQAlarmSetPageStock::ClearButton, BN_CLICKED), 0);
                         EXPECT_EQ(1, page.List().GetItemCount());
                         answer = IDOK;
                         // CheckDlgButton changes the box without notifying the page, so the click
                         // is sent as well.
                         page.CheckDlgButton(CHQAlarmSetPageStock::PopUpBox, BST_CHECKED);
                         page.SendMessage(WM_COMMAND, MAKEWPARAM(CHQAlarmSetPageStock::PopUpBox, BN_CLICKED), 0);
                         ::SendMessage(box, WM_COMMAND, confirm ? IDOK : IDCANCEL, 0);
                       });
    if (!confirm) {
      ASSERT_EQ(1u, calc.prices.size()) << "cancel keeps the instruments";
      EXPECT_STREQ("AG9999", calc.prices[0].code.GetCode().GetString());
      // The ticked box takes effect only with OK, so cancelling leaves the flag at 0.
      EXPECT_EQ(0, PopUpFlag());
    }
  }
  ASSERT_EQ(1u, calc.prices.size());
  EXPECT_STREQ("AU9999", calc.prices[0].code.GetCode().GetString());
  // The new instrument's high mark starts at its previous close, in price units rather than as
  // 400.00.
  EXPECT_EQ(400000, calc.prices[0].highMark);
  EXPECT_EQ(1, PopUpFlag());
}

// Without rows, delete, modify and clear are off; modify without a
// selection asks for one.
TEST_F(AlarmSheet, ButtonsFollowTheRows) {
  CHqAlarmCalc calc(false);
  CHQAlarmSetSheet sheet("预警设置", nullptr, &calc);
  tooltest::RunModal([&] { return sheet.DoModal(); }, "预警设置",
                     [&](HWND box) {
                       sheet.SetActivePage(1);
                       CHQAlarmSetPageStock& page = sheet.Instruments();
                       for (UINT id : {CHQAlarmSetPageStock::DeleteButton, CHQAlarmSetPageStock::ModifyButton,
                                       CHQAlarmSetPageStock::ClearButton})
                         EXPECT_FALSE(page.GetDlgItem(id)->IsWindowEnabled()) << id;
                       Drop(page, market.Stock("AU9999"));
                       EXPECT_TRUE(page.GetDlgItem(CHQAlarmSetPageStock::ModifyButton)->IsWindowEnabled());
                       // Takes the selection from each row, so that modify finds none whatever the
                       // add left selected.
                       for (int row = 0; row < page.List().GetItemCount(); ++row)
                         page.List().SetItemState(row, 0, LVIS_SELECTED);
                       page.SendMessage(WM_COMMAND, MAKEWPARAM(CHQAlarmSetPageStock::ModifyButton, BN_CLICKED), 0);
                       EXPECT_EQ(std::vector<std::string>{"请先选择一支股票!"}, told);
                       ::SendMessage(box, WM_COMMAND, IDCANCEL, 0);
                     });
  // The added AU9999 was only in the page's copy, which Cancel drops.
  EXPECT_TRUE(calc.prices.empty());
}

}  // namespace alarm_settings_tests
