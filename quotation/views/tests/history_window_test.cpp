// The history day window: one window for the program with its page frame
// split into the day's chart and the detail panel, its first place and the
// place it keeps, hiding instead of closing, and the day steps.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "quotation/controls/dialogs/QVSplitterWnd.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/views/HistoryWindow.h"
#include "quotation/views/ViewCutPage.h"
#include "quotation/views/ViewRight.h"
#include "platform/user_test.h"

namespace history_window_tests {

CString Caption(CWnd* window) {
  CString text;
  window->GetWindowText(text);
  return text;
}

class HistoryWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mkdir(folder_.Native("Setting").c_str(), 0755);
    profile_ = folder_.Windows("Setting/Orionel.ini");
    app_.m_pszProfileName = profile_;
    qshell::FrameHooks hooks;
    hooks.openFormulary = [](HWND) { return false; };
    qshell::SetFrameHooks(hooks);
    SetFixedText(gold_.codeInfo.code, sizeof gold_.codeInfo.code, "AUTD");
    gold_.codeInfo.type = 0x6100;
  }
  void TearDown() override {
    DestroyHistoryWindow();
    history::SetDateDialog(nullptr);
    qshell::SetFrameHooks(qshell::FrameHooks());
    qshell::RecordActiveChildFrame(nullptr);
    app_.m_pszProfileName = nullptr;
  }
  CHisFrameWnd* Open(int32_t date, int32_t* step = nullptr) {
    HistoryRequest day;
    day.date = date;
    day.cursorStep = step;
    day.stock = &gold_;
    CHisFrameWnd* frame = ShowHistoryWindow(TRUE);
    if (frame) frame->OpenHistoryDay(history::RequestCode, &day);
    return frame;
  }
  int32_t Day() {
    CHisFrameWnd* frame = ShowHistoryWindow(FALSE);
    return frame && frame->Request() ? frame->Request()->date : 0;
  }

  TempProgramFolder folder_;
  CWinApp app_{"Quotation"};
  CString profile_;
  StockUserInfo gold_;
};

// The first window stands 600 x 500 in the middle of the screen with its
// frame split into the day's chart and a 200-pixel detail panel, linked to
// each other; the window takes the day as its caption. Its place is kept
// when it goes and the next window stands there.
TEST_F(HistoryWindowTest, TheFirstWindowIsCentredSplitAndTheNextKeepsItsPlace) {
  CHisFrameWnd* frame = Open(20261216);
  ASSERT_NE(nullptr, frame);
  CHisMainWnd* window = GetHistoryMainWindow();
  ASSERT_NE(nullptr, window);
  EXPECT_EQ(frame, window->m_pHisFrame);
  EXPECT_TRUE(window->IsWindowVisible());
  EXPECT_TRUE(frame->IsWindowVisible());
  EXPECT_EQ(CString("2026/12/16 三"), frame->Title());
  EXPECT_EQ(0, Caption(window).Find(frame->Title())) << "the window's caption";
  CRect place;
  window->GetWindowRect(&place);
  EXPECT_EQ(600, place.Width());
  EXPECT_EQ(500, place.Height());
  const CRect screen(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  EXPECT_LE(std::abs(place.CenterPoint().x - screen.CenterPoint().x), 1);
  EXPECT_LE(std::abs(place.CenterPoint().y - screen.CenterPoint().y), 1);

  ASSERT_NE(nullptr, frame->Splitter());
  EXPECT_EQ(1, frame->Splitter()->GetRowCount());
  EXPECT_EQ(2, frame->Splitter()->GetColumnCount());
  ASSERT_NE(nullptr, frame->DayView());
  ASSERT_NE(nullptr, frame->DetailView());
  EXPECT_EQ(frame->DayView(), frame->Splitter()->GetPane(0, 0));
  EXPECT_EQ(frame->DetailView(), frame->Splitter()->GetPane(0, 1));
  EXPECT_EQ(frame->DetailView(), frame->DayView()->GetLinkedPage());
  EXPECT_EQ(frame->DayView(), frame->DetailView()->GetLinkedPage());
  EXPECT_EQ(history::DayKind, frame->DayView()->displayRequest.kind);
  EXPECT_EQ(history::DayFlags & 0xFFFF, frame->DayView()->displayRequest.flags & 0xFFFF) << "the intraday trend";
  EXPECT_EQ(std::string("AUTD"), std::string(frame->DayView()->displayRequest.code.GetCode()));
  EXPECT_EQ(2, frame->DayView()->pageSubKind);
  EXPECT_EQ(history::DetailTab, frame->DetailView()->CurrentTab());
  CRect detail, client;
  frame->DetailView()->GetWindowRect(&detail);
  frame->GetClientRect(&client);
  EXPECT_LE(history::DetailWidth - frame->Splitter()->GetGap(), detail.Width()) << "the rest beside the bar";
  EXPECT_GE(history::DetailWidth, detail.Width());
  EXPECT_EQ(client.Height(), detail.Height());

  window->MoveWindow(40, 30, 640, 480);
  DestroyHistoryWindow();
  EXPECT_EQ(nullptr, GetHistoryMainWindow());
  EXPECT_EQ(nullptr, ShowHistoryWindow(FALSE));

  ASSERT_NE(nullptr, Open(20261217));
  GetHistoryMainWindow()->GetWindowRect(&place);
  EXPECT_EQ(CRect(40, 30, 680, 510), place) << "the place it was left at";
}

// The close box hides the window, and so does a close; the next day shows
// the same window again, and a view showing another request outside the
// window hides it too.
TEST_F(HistoryWindowTest, ClosingHidesTheOneWindowAndTheNextDayShowsItAgain) {
  ASSERT_NE(nullptr, Open(20261216));
  CHisMainWnd* window = GetHistoryMainWindow();
  window->SendMessage(WM_NCLBUTTONDOWN, HTCLOSE, 0);
  EXPECT_FALSE(window->IsWindowVisible());
  ASSERT_NE(nullptr, Open(20261215));
  EXPECT_EQ(window, GetHistoryMainWindow());
  EXPECT_TRUE(window->IsWindowVisible());
  window->SendMessage(WM_CLOSE);
  EXPECT_EQ(window, GetHistoryMainWindow());
  EXPECT_FALSE(window->IsWindowVisible());

  ASSERT_NE(nullptr, Open(20261214));
  CViewCutPage outside;
  EXPECT_EQ(window, outside.GetHistoryWindow());
  HideHistoryWindow();
  EXPECT_FALSE(window->IsWindowVisible());
}

// The previous and next day commands and Page Up and Page Down step the
// calendar's days (back from the first of March of a leap year to the 29th
// of February); a step clears the chart's cursor step.
TEST_F(HistoryWindowTest, TheDayStepsFollowTheCalendar) {
  CHisFrameWnd* frame = Open(20240301);
  ASSERT_NE(nullptr, frame);
  CHisMainWnd* window = GetHistoryMainWindow();
  window->SendMessage(WM_COMMAND, history::PreviousDayCommand);
  EXPECT_EQ(20240229, Day());
  EXPECT_EQ(CString("2024/02/29 四"), frame->Title());
  EXPECT_EQ(0, Caption(window).Find(frame->Title()));
  window->SendMessage(WM_COMMAND, history::NextDayCommand);
  EXPECT_EQ(20240301, Day());
  frame->SendMessage(WM_KEYDOWN, VK_PRIOR, 0);
  EXPECT_EQ(20240229, Day());
  frame->SendMessage(WM_KEYDOWN, VK_NEXT, 0);
  frame->SendMessage(WM_KEYDOWN, VK_NEXT, 0);
  EXPECT_EQ(20240302, Day());

  struct Case {
    int32_t from;
    int days;
    int32_t to;
  };
  const Case cases[] = {
      {20231231, 1, 20240101}, {20240101, -1, 20231231}, {20230301, -1, 20230228},
      {20240228, 1, 20240229}, {20241027, 1, 20241028},  {20240331, 1, 20240401},
  };
  for (const Case& c : cases) EXPECT_EQ(c.to, ShiftPackedDay(c.from, c.days)) << c.from << " " << c.days;

  // Escape with the day's chart as the frame's page is the page's; without
  // one the frame hides its window
  frame->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_TRUE(window->IsWindowVisible());
}

// The date of the date dialog opens that day; a cancelled dialog or the
// same date changes nothing, nor does the command without a dialog.
TEST_F(HistoryWindowTest, TheChosenDateOpensOnlyWhenTheDialogGivesAnotherDay) {
  int32_t step = 3;
  CHisFrameWnd* frame = Open(20261216, &step);
  ASSERT_NE(nullptr, frame);
  EXPECT_EQ(3, frame->CursorStep());
  CHisMainWnd* window = GetHistoryMainWindow();
  window->ShiftHistoryDay(0);
  EXPECT_EQ(20261216, Day()) << "no dialog";

  struct Case {
    bool ok;
    int shift;
    int32_t expected;
  };
  const Case cases[] = {{false, -3, 20261216}, {true, 0, 20261216}, {true, -5, 20261211}};
  for (const Case& c : cases) {
    time_t shown = 0;
    history::SetDateDialog([&](CWnd* parent, time_t& day) {
      shown = day;
      day += static_cast<time_t>(c.shift) * 86400;
      return c.ok;
    });
    window->ShiftHistoryDay(0);
    EXPECT_NE(0, shown) << "preset to the day";
    EXPECT_EQ(c.expected, Day()) << c.ok << " " << c.shift;
  }
  EXPECT_EQ(0, frame->CursorStep()) << "a new day has no cursor step";
  EXPECT_EQ(nullptr, frame->Request()->cursorStep);
}

}  // namespace history_window_tests
