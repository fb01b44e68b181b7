// The alarm list's services and rows, and the alarm prices dialog's checks.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/user_test.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/tools/AlarmList.h"
#include "support.h"

using tooltest::Rows;

namespace {

// Builds one alarm on the heap; each test hands the pointer to the list's fired alarms, which hold
// it from then on. The time is the hour times 100 plus the minute, so 930 shows as 09:30.
HqAlarmData* Fired(const char* code, int time) {
  auto* alarm = new HqAlarmData;
  alarm->code.type = static_cast<short>(0x8101);
  // strncpy fills the rest of the field with zeros, but writes no terminator when the code is as
  // long as the field.
  strncpy(alarm->code.code, code, sizeof alarm->code.code);
  alarm->time = time;
  alarm->price = 392.5;
  alarm->volume = 12;
  alarm->reason = "上破";
  return alarm;
}

}  // namespace

// Without a page frame the switch is refused; the instruments with prices
// are handed out only while the alarms run; appending keeps the old rows
// and marks the new ones; 清空 is off without alarms.
TEST(AlarmList, ServicesAndRows) {
  tooltest::ProgramFolder folder;
  tooltest::Market gold{0x8101, {"AU9999"}};
  GetKindInfo(static_cast<short>(0x8101))->decimals = 2;
  CDlgHQAlarmList* list = CDlgHQAlarmList::Get(true);
  ASSERT_NE(nullptr, list);
  EXPECT_FALSE(list->IsWindowVisible());
  EXPECT_EQ(-1, list->OnCompileData(3, 0));
  // Service 5 tells whether the alarms run: -1 here, 1 once service 6 has started them.
  EXPECT_EQ(-1, list->OnCompileData(5, 0));
  HqAlarmStockPriData entry;
  entry.code = gold.Stock("AU9999")->codeInfo;
  list->Alarms().prices.push_back(entry);
  std::vector<StockUserInfo*> stocks;
  // The instrument is already in the list, yet service 7 answers 0 until service 6 has been called
  // with 1; the same call below then answers 1.
  EXPECT_EQ(0, list->OnCompileData(7, reinterpret_cast<LPARAM>(&stocks)));
  list->OnCompileData(6, 1);
  EXPECT_EQ(1, list->OnCompileData(5, 0));
  EXPECT_EQ(1, list->OnCompileData(7, reinterpret_cast<LPARAM>(&stocks)));
  EXPECT_FALSE(list->GetDlgItem(CDlgHQAlarmList::ClearButton)->IsWindowEnabled());
  list->Alarms().fired.emplace_back(Fired("AU9999", 930));
  list->FillList(false);
  // XX0000 is not in the test market, so no name is found for it and its name column shows "___".
  list->Alarms().fired.emplace_back(Fired("XX0000", 1405));
  list->FillList(true);
  EXPECT_EQ((std::vector<std::string>{"AU9999", "XX0000"}), Rows(list->List()));
  EXPECT_EQ((std::vector<std::string>{"AU9999名", "___"}), Rows(list->List(), 1));
  EXPECT_EQ((std::vector<std::string>{"09:30", "14:05"}), Rows(list->List(), 2));
  EXPECT_EQ((std::vector<std::string>{"392.50", "392.50"}), Rows(list->List(), 3)) << "the kind's two decimals";
  EXPECT_TRUE(list->GetDlgItem(CDlgHQAlarmList::ClearButton)->IsWindowEnabled());
  list->OnCompileData(6, 0);
  list->DestroyWindow();
  // Destroying the window also ends the shared list: Get(false) finds none and makes none.
  EXPECT_EQ(nullptr, CDlgHQAlarmList::Get(false));
}

// A gold contract's price and the reasons of one alarm joined by "|" are
// shown whole: their columns grow to their texts, the others keep theirs.
TEST(AlarmList, PricesAndJoinedReasonsShowWhole) {
  tooltest::ProgramFolder folder;
  tooltest::Market gold{0x8101, {"AU9999"}};
  CDlgHQAlarmList* list = CDlgHQAlarmList::Get(true);
  ASSERT_NE(nullptr, list);
  HqAlarmData* alarm = Fired("AU9999", 1500);
  alarm->price = 598.25;
  alarm->reason = "冲破上破价预警|大笔限值预警|大笔份额预警|创新低预警";
  list->Alarms().fired.emplace_back(alarm);
  list->FillList(false);
  CListCtrl& rows = list->List();
  EXPECT_EQ(50, rows.GetColumnWidth(2)) << "the time fits as it is";
  for (int column : {3, 5}) {
    SCOPED_TRACE(column);
    const CString text = rows.GetItemText(0, column);
    // The text has to leave more than 8 pixels of its column free, because the control draws a
    // cell's text with a margin.
    EXPECT_LT(rows.GetStringWidth(text), rows.GetColumnWidth(column) - 8) << text.GetString();
  }
  list->DestroyWindow();
}

// Checks the texts alone first, then the dialog as a user drives it. The minus sign passes
// IsPriceText, so -1 is refused only when OK looks at the value.
TEST(AlarmParam, ThePriceTexts) {
  EXPECT_TRUE(CDlgHQAlarmParam::IsPriceText("-1"));
  EXPECT_TRUE(CDlgHQAlarmParam::IsPriceText(""));
  EXPECT_TRUE(CDlgHQAlarmParam::IsPriceText("392.5"));
  EXPECT_FALSE(CDlgHQAlarmParam::IsPriceText("1.2.3"));
  EXPECT_FALSE(CDlgHQAlarmParam::IsPriceText("1-2"));
  std::vector<std::string> told;
  platform::test::SetMessageBoxHandler([&](const std::string& text, const std::string&, UINT) {
    told.push_back(text);
    return IDOK;
  });
  // the prices show the instrument's two decimals; one left as shown keeps
  // its whole value
  tooltest::ProgramFolder folder;
  tooltest::Market gold{0x8101, {"AU9999"}};
  GetKindInfo(static_cast<short>(0x8101))->decimals = 2;
  HqAlarmStockPriData alarm;
  // 598.5 with 5% either way gives 628.425 and 568.575, which the boxes show as 628.43 and 568.57.
  alarm.Init(gold.Stock("AU9999")->codeInfo, 598.5, 0.05);
  const double down = alarm.downPrice;
  // Both passes edit the same alarm, so the second opens with the 401.5 that the first one stored.
  for (const bool cleared : {false, true}) {
    CDlgHQAlarmParam dialog(nullptr, &alarm);
    CString shown[2];
    // The callback drives the open box: the OK with -1 only raises a message and leaves it open,
    // and the OK with 401.5 closes it.
    EXPECT_EQ(IDOK, tooltest::RunModal([&] { return dialog.DoModal(); }, "修改绝对预警条件",
                                       [&](HWND box) {
                                         char text[32] = {};
                                         ::GetDlgItemText(box, CDlgHQAlarmParam::UpEdit, text, sizeof text);
                                         shown[0] = text;
                                         ::GetDlgItemText(box, CDlgHQAlarmParam::DownEdit, text, sizeof text);
                                         shown[1] = text;
                                         ::SetDlgItemText(box, CDlgHQAlarmParam::UpEdit, "-1");
                                         ::SendMessage(box, WM_COMMAND, IDOK, 0);
                                         ::SetDlgItemText(box, CDlgHQAlarmParam::UpEdit, "401.5");
                                         if (cleared) ::SetDlgItemText(box, CDlgHQAlarmParam::DownEdit, "");
                                         ::SendMessage(box, WM_COMMAND, IDOK, 0);
                                       }));
    if (!cleared) {
      EXPECT_EQ(CString("628.43"), shown[0]);
      EXPECT_EQ(CString("568.57"), shown[1]);
      // Taking 568.57 back from the box would have changed the stored 568.575.
      EXPECT_EQ(down, alarm.downPrice) << "left as shown";
    } else {
      EXPECT_EQ(CString("401.50"), shown[0]);
      EXPECT_EQ(0.0, alarm.downPrice);
    }
    EXPECT_EQ(401.5, alarm.upPrice);
  }
  // One refusal of -1 in each pass.
  EXPECT_EQ((std::vector<std::string>{"上破价不能小于0,请重新输入!", "上破价不能小于0,请重新输入!"}), told);
  // The handler refers to the local told, so it has to be gone before the test returns.
  platform::test::SetMessageBoxHandler(nullptr);
}
