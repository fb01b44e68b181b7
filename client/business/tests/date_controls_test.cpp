// Date texts of date-time controls on a dialog, and controls set to the
// exchange date and to now.
#include <gtest/gtest.h>

#include <ctime>

#include "client/business/DateControls.h"
#include "client/foundation/AppContext.h"

namespace {

constexpr int kDateId = 1201;

class DateControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &::DefWindowProc;
    wc.lpszClassName = "CbDateParent";
    ::RegisterClass(&wc);
    dialog.Attach(
        ::CreateWindowEx(0, "CbDateParent", "", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(date.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 120, 24), &dialog, kDateId));
    savedDate = CAppContext::Instance().GetLastExchDate();
    savedDay = CAppContext::Instance().GetExchDate();
  }
  void TearDown() override {
    CAppContext::Instance().SetLastExchDate(savedDate);
    CAppContext::Instance().SetExchDate(savedDay);
    date.DestroyWindow();
    ::DestroyWindow(dialog.Detach());
  }
  CWnd dialog;
  CDateTimeCtrl date;
  std::string savedDate, savedDay;
};

TEST_F(DateControlsTest, ExchangeDateAndNowReadBackAsDayText) {
  CAppContext::Instance().SetLastExchDate("20261204");
  SetDateCtrlToExchDate(&date);
  EXPECT_EQ(GetDlgDateText(&dialog, kDateId), "20261204");

  // A date that is not eight characters long is the time value 0.
  CAppContext::Instance().SetLastExchDate("2026124");
  SetDateCtrlToExchDate(&date);
  char epoch[16];
  const std::time_t zero = 0;
  std::strftime(epoch, sizeof epoch, "%Y%m%d", std::localtime(&zero));
  EXPECT_EQ(GetDlgDateText(&dialog, kDateId), epoch);

  EXPECT_NE(SetDlgDateToNow(&dialog, kDateId), 0);
  char today[16];
  const std::time_t now = std::time(nullptr);
  std::strftime(today, sizeof today, "%Y%m%d", std::localtime(&now));
  EXPECT_EQ(GetDlgDateText(&dialog, kDateId), today);
}

// The exchange's day, which may lie ahead of the clock's; the clock's day
// while the login gave no day.
TEST_F(DateControlsTest, TheExchangesDayOrTheClocksWithoutOne) {
  char today[16];
  const std::time_t now = std::time(nullptr);
  std::strftime(today, sizeof today, "%Y%m%d", std::localtime(&now));
  const struct {
    const char* day;
    std::string shown;
  } cases[] = {
      {"20301231", "20301231"}, {"20240229", "20240229"}, {"", today}, {"2026123", today}, {"2026x231", today}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.day);
    CAppContext::Instance().SetExchDate(c.day);
    CAppContext::Instance().SetLastExchDate("20000101");
    EXPECT_NE(SetDlgDateToExchDay(&dialog, kDateId), 0);
    EXPECT_EQ(GetDlgDateText(&dialog, kDateId), c.shown);
  }
  EXPECT_EQ(SetDlgDateToExchDay(&dialog, kDateId + 1), 0);
  EXPECT_EQ(SetDlgDateToExchDay(nullptr, kDateId), 0);
}

// A week before the exchange's day (a query's first day), across a month
// and a year; a week before the clock's day while the login gave none.
TEST_F(DateControlsTest, DaysBeforeTheExchangesDay) {
  std::time_t weekAgo = std::time(nullptr);
  std::tm local{};
  localtime_r(&weekAgo, &local);
  local.tm_mday -= 7;
  local.tm_isdst = -1;
  weekAgo = std::mktime(&local);
  char before[16];
  std::strftime(before, sizeof before, "%Y%m%d", std::localtime(&weekAgo));
  const struct {
    const char* day;
    std::string shown;
  } cases[] = {{"20240305", "20240227"}, {"20250103", "20241227"}, {"20240315", "20240308"}, {"", before}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.day);
    CAppContext::Instance().SetExchDate(c.day);
    EXPECT_NE(SetDlgDateToExchDay(&dialog, kDateId, 7), 0);
    EXPECT_EQ(GetDlgDateText(&dialog, kDateId), c.shown);
  }
}

TEST_F(DateControlsTest, MissingWindowsGiveNothing) {
  CWnd none;
  EXPECT_EQ(GetDlgDateText(nullptr, kDateId), "");
  EXPECT_EQ(GetDlgDateText(&none, kDateId), "");
  EXPECT_EQ(GetDlgDateText(&dialog, kDateId + 1), "");
  EXPECT_EQ(SetDlgDateToNow(&dialog, kDateId + 1), 0);
  EXPECT_EQ(SetDlgDateToNow(nullptr, kDateId), 0);
  CDateTimeCtrl unmade;
  SetDateCtrlToExchDate(&unmade);
  SetDateCtrlToExchDate(nullptr);
}

}  // namespace
