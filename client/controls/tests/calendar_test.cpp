// The month calendar popup: the current month without a preset, the year
// buttons that change only the shown year until a month is picked, the
// "year/month" text written into the target, the place under the target,
// and hiding when a window outside it becomes active.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/base/tests/suite_paths.h"
#include "platform/base/tests/temp_folder.h"
#include "client/controls/MonCalendarDlg.h"
#include "client/foundation/ConfigMgr.h"
#include "support.h"

namespace {
class CalendarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        target.CreateEx(WS_EX_CLIENTEDGE, "Edit", "", WS_CHILD | WS_VISIBLE, CRect(100, 20, 220, 44), &parent, 81));
    ::GetLocalTime(&now);
  }
  // The popup's window goes before the objects of its buttons do, so that
  // each button leaves the scheme groups it joined.
  void TearDown() override {
    if (::IsWindow(calendar.m_hWnd)) calendar.DestroyWindow();
  }
  void Create() {
    calendar.SetTarget(&target);
    ASSERT_TRUE(calendar.Create(CMonCalendarDlg::kTemplate, &parent));
    calendar.ShowWindow(SW_SHOW);
    PumpTranslated(parent.m_hWnd);
  }
  // Clicks at alternating heights, so that two presses in a row are no
  // double click.
  void Press(int id) {
    HWND button = ::GetDlgItem(calendar.m_hWnd, id);
    RECT client;
    ::GetClientRect(button, &client);
    upper = !upper;
    platform::test::Click(button, client.right / 2, upper ? client.bottom / 4 : client.bottom * 3 / 4);
    PumpTranslated(parent.m_hWnd);
  }
  bool upper = false;
  std::string YearMonth(int year, int month) { return std::to_string(year) + "/" + std::to_string(month); }
  ParentWindow parent;
  CEdit target;
  CMonCalendarDlg calendar{&parent};
  SYSTEMTIME now{};
};
}  // namespace

TEST_F(CalendarTest, WithoutAPresetItShowsTheCurrentYearAndMonth) {
  SchemeColors scheme({{"clrbk", RGB(20, 30, 40)}, {"clrText", RGB(200, 210, 220)}});
  Create();
  EXPECT_EQ(TextOf(::GetDlgItem(calendar.m_hWnd, CMonCalendarDlg::kYearField)), std::to_string(now.wYear));
  EXPECT_EQ(TextOf(target.m_hWnd), YearMonth(now.wYear, now.wMonth));
  for (int month = 1; month <= 12; ++month)
    EXPECT_EQ(calendar.MonthButton(month).GetColor(CMyButton::kGradientTop),
              month == now.wMonth ? CMonCalendarDlg::kSelectedColor : RGB(20, 30, 40))
        << "month " << month;
  EXPECT_EQ(calendar.MonthButton(1).GetColor(CMyButton::kText), RGB(200, 210, 220));
  // Month captions come from the language file, each defaulting to its key.
  const std::string january = TextOf(calendar.MonthButton(1).m_hWnd);
  EXPECT_FALSE(january.empty());
  // Centred under the target.
  RECT targetRect, popup;
  target.GetWindowRect(&targetRect);
  calendar.GetWindowRect(&popup);
  EXPECT_EQ(popup.top, targetRect.bottom);
  EXPECT_EQ(popup.left, targetRect.left + ((targetRect.right - targetRect.left) - (popup.right - popup.left)) / 2);
}

TEST_F(CalendarTest, YearButtonsChangeTheYearOnlyWhenAMonthIsPicked) {
  calendar.SetYearMonth(2024, 11);
  Create();
  EXPECT_EQ(TextOf(target.m_hWnd), "2024/11");
  Press(CMonCalendarDlg::kNextYear);
  Press(CMonCalendarDlg::kNextYear);
  Press(CMonCalendarDlg::kMonthButtons[2]);  // March
  EXPECT_EQ(TextOf(target.m_hWnd), "2026/3");
  EXPECT_FALSE(calendar.IsWindowVisible());
  int year = 0, month = 0;
  calendar.GetYearMonth(year, month);
  EXPECT_EQ(year, 2026);
  EXPECT_EQ(month, 3);
  EXPECT_EQ(calendar.MonthButton(3).GetColor(CMyButton::kGradientTop), CMonCalendarDlg::kSelectedColor);

  // "<" without a pick leaves the stored year; the next showing shows it.
  calendar.ShowWindow(SW_SHOW);
  PumpTranslated(parent.m_hWnd);
  Press(CMonCalendarDlg::kPreviousYear);
  EXPECT_EQ(TextOf(::GetDlgItem(calendar.m_hWnd, CMonCalendarDlg::kYearField)), "2025");
  calendar.ShowWindow(SW_HIDE);
  calendar.ShowWindow(SW_SHOW);
  PumpTranslated(parent.m_hWnd);
  EXPECT_EQ(TextOf(::GetDlgItem(calendar.m_hWnd, CMonCalendarDlg::kYearField)), "2026");
  calendar.GetYearMonth(year, month);
  EXPECT_EQ(year, 2026);
  EXPECT_EQ(TextOf(target.m_hWnd), "2026/3");
}

TEST_F(CalendarTest, HidesWhenAnOutsideWindowBecomesActive) {
  calendar.SetYearMonth(2024, 5);
  Create();
  calendar.SetActiveWindow();
  PumpTranslated(parent.m_hWnd);
  ASSERT_TRUE(calendar.IsWindowVisible());
  // A click on a month button keeps the activation inside: the pick is made.
  Press(CMonCalendarDlg::kMonthButtons[0]);
  EXPECT_EQ(TextOf(target.m_hWnd), "2024/1");
  calendar.ShowWindow(SW_SHOW);
  calendar.SetActiveWindow();
  PumpTranslated(parent.m_hWnd);
  ASSERT_TRUE(calendar.IsWindowVisible());
  parent.SetActiveWindow();
  PumpTranslated(parent.m_hWnd);
  EXPECT_FALSE(calendar.IsWindowVisible());
  EXPECT_EQ(TextOf(target.m_hWnd), "2024/1");
}

// The program folder's language file, as the client ships it, names the
// months in Chinese.
TEST_F(CalendarTest, TheShippedLanguageFileNamesTheMonths) {
  const std::string old = CConfigMgr::Instance().GetInstallDir();
  const suitepaths::TempFolder folder("calendar");
  const std::string& pattern = folder.path();
  ASSERT_FALSE(pattern.empty());
  ::mkdir((pattern + "/Chinese").c_str(), 0700);
  std::ifstream shipped(suitepaths::SourceDir() + "/client/shell/demo/Chinese/Common.ini", std::ios::binary);
  std::stringstream bytes;
  bytes << shipped.rdbuf();
  ASSERT_FALSE(bytes.str().empty());
  std::ofstream(pattern + "/Chinese/Common.ini", std::ios::binary) << bytes.str();
  CConfigMgr::Instance().BuildPaths(pattern);
  Create();
  const char* const months[] = {"一月", "二月", "三月", "四月", "五月",   "六月",
                                "七月", "八月", "九月", "十月", "十一月", "十二月"};
  for (int month = 1; month <= 12; ++month)
    EXPECT_EQ(TextOf(calendar.MonthButton(month).m_hWnd), months[month - 1]) << month;
  if (!old.empty()) CConfigMgr::Instance().BuildPaths(old);
}
