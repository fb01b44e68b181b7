// The notice pop-ups on their own: where they come from by the side of the
// task bar, how they slide in, stay and leave, and the texts of the risk
// notice window.
#include <gtest/gtest.h>

#include <functional>

#include "client/shell/NoticePopups.h"
#include "platform/user_test.h"

namespace {

bool NoticesPumpUntil(const std::function<bool()>& condition, int rounds = 1000) {
  for (int i = 0; i < rounds && !condition(); ++i) platform::test::PumpFor(10);
  return condition();
}

TEST(NoticePopups, TheTaskBarsSideDecidesWhereThePopupComesFromAndStops) {
  const SIZE screen = {1000, 800};
  const int w = 200, h = 100;
  struct {
    const char* name;
    RECT work;
    PopupPath::Side side;
    int direction, step;
    POINT start, shown;
  } rows[] = {
      {"bottom", {0, 0, 1000, 770}, PopupPath::kBottom, 4, h, {800, 770}, {800, 670}},
      {"none", {0, 0, 1000, 800}, PopupPath::kBottom, 4, h, {800, 800}, {800, 700}},
      {"right", {0, 0, 960, 800}, PopupPath::kRight, 3, w, {960, 700}, {760, 700}},
      {"left", {40, 0, 1000, 800}, PopupPath::kLeft, 2, w, {-160, 700}, {40, 700}},
      {"top", {0, 30, 1000, 800}, PopupPath::kTop, 1, h, {800, -70}, {800, 30}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const PopupPath path = PopupPathFor(row.work, screen, w, h);
    EXPECT_EQ(path.side, row.side);
    EXPECT_EQ(path.direction, row.direction);
    EXPECT_EQ(path.step, row.step);
    EXPECT_EQ(path.start.x, row.start.x);
    EXPECT_EQ(path.start.y, row.start.y);
    EXPECT_EQ(path.shown.x, row.shown.x);
    EXPECT_EQ(path.shown.y, row.shown.y);
  }
}

// A pop-up on a desktop of the test's choosing.
class DesktopPopup : public CPoupMessageExDlg {
 public:
  RECT work = {0, 0, 960, 800};
  SIZE screen = {1000, 800};

 protected:
  void GetDesktop(RECT& w, SIZE& s) override {
    w = work;
    s = screen;
  }
};

RECT WindowRect(CWnd& window) {
  RECT rc;
  ::GetWindowRect(window.GetSafeHwnd(), &rc);
  return rc;
}

// With the task bar on the right the keep flag does not keep it: it comes
// in from the right in one tick, stays and leaves, and its window ends.
TEST(NoticePopups, FromTheRightThePopupStaysItsTimeAndLeavesAlthoughKept) {
  DesktopPopup popup;
  ASSERT_TRUE(popup.CreatePopup(nullptr));
  popup.SetStatementNotice();
  const RECT before = WindowRect(popup);
  const int w = before.right - before.left, h = before.bottom - before.top;
  popup.ShowPopup(100, 300, 100, 2, true);
  EXPECT_EQ(WindowRect(popup).left, 960) << "starts outside the work area";
  EXPECT_TRUE(popup.IsWindowVisible());
  ASSERT_TRUE(NoticesPumpUntil([&] { return popup.GetState() == CPopupMessageDlg::kStaying; }));
  EXPECT_EQ(WindowRect(popup).left, 960 - w);
  EXPECT_EQ(WindowRect(popup).top, 800 - h);
  ASSERT_TRUE(NoticesPumpUntil([&] { return !::IsWindow(popup.GetSafeHwnd()); }));
  EXPECT_EQ(popup.GetState(), CPopupMessageDlg::kClosing);
  // A pop-up whose window has gone is not shown again.
  popup.ShowPopup(100, 300, 100, 2, true);
  EXPECT_EQ(popup.GetState(), CPopupMessageDlg::kClosing);
}

// From the bottom with the keep flag it stays in the corner until closed; a
// second notice meanwhile replaces the first one's record.
TEST(NoticePopups, FromTheBottomAKeptPopupStaysUntilClosedAndTakesTheNextNotice) {
  DesktopPopup popup;
  popup.work = {0, 0, 1000, 770};
  ASSERT_TRUE(popup.CreatePopup(nullptr));
  RiskNotice first;
  first.title = "第一条";
  popup.SetRiskNotice(first);
  EXPECT_EQ(popup.GetText(), "    系统向您发送了一条风险通知，请查看！");
  CString caption;
  popup.GetWindowText(caption);
  EXPECT_EQ(caption, CString("风险通知"));
  popup.ShowPopup(100, 200, 100, 2, true);
  ASSERT_TRUE(NoticesPumpUntil([&] { return popup.GetState() == CPopupMessageDlg::kKept; }));
  const RECT rc = WindowRect(popup);
  EXPECT_EQ(rc.right, 1000);
  EXPECT_EQ(rc.bottom, 770);
  RiskNotice second;
  second.title = "第二条";
  popup.SetRiskNotice(second);
  popup.ShowPopup(100, 200, 100, 2, true);
  platform::test::PumpFor(500);
  EXPECT_EQ(popup.GetState(), CPopupMessageDlg::kKept) << "the stay time has passed";
  EXPECT_EQ(popup.GetRiskNotice().title, "第二条");
  popup.SendMessage(WM_CLOSE);
  EXPECT_FALSE(::IsWindow(popup.GetSafeHwnd()));
  EXPECT_EQ(popup.GetState(), CPopupMessageDlg::kClosing);
}

TEST(NoticePopups, TheRiskNoticeWindowShowsPercentAndTheDatePart) {
  struct {
    const char* fraction;
    const char* percent;
  } degrees[] = {{"0.8532", "85%"}, {"1.2", "120%"}, {"0.005", "1%"}, {"", "0%"}};
  for (const auto& row : degrees) EXPECT_EQ(CRiskNotifyDlg::RiskDegreeText(row.fraction), row.percent) << row.fraction;
  EXPECT_EQ(CRiskNotifyDlg::DateText("20261216103000"), "2026-12-16");
  EXPECT_EQ(CRiskNotifyDlg::DateText("20261216"), "2026-12-16");
}

}  // namespace
