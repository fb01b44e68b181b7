// The pane notifications whose windows other parts of the program provide:
// the history window of a day (40003), the data-maintenance window
// (28729), the line-study list (30114) and the ex-rights dialog (30030).
#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/views/HistoryWindow.h"
#include "quotation/views/PageFrame.h"
#include "quotation/views/tests/page_frame.h"
#include "quotation/views/PaneDialogs.h"
#include "quotation/views/ViewCutPage.h"
#include "platform/user_test.h"

using namespace cutpage;

namespace {

using Frame = pagetest::PageFrame;

CString Caption(CWnd* window) {
  CString text;
  window->GetWindowText(text);
  return text;
}

}  // namespace

// A day's request opens the one history window on that day (its caption
// the date and the weekday), which keeps a copy of the request and the
// chart's cursor step; closing hides it and the next day shows it again.
TEST(PaneNotices, TheDayOfARequestOpensInTheOneHistoryWindow) {
  Frame frame;
  CViewCutPage page;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 300, 200), 1));
  StockUserInfo gold;
  SetFixedText(gold.codeInfo.code, sizeof gold.codeInfo.code, "AUTD");
  gold.codeInfo.type = 0x6100;

  HistoryRequest other;
  other.code = 40004;
  EXPECT_EQ(0, page.OnObjectCommand(HistoryDayNotify, &other));
  EXPECT_EQ(0, page.OnObjectCommand(HistoryDayNotify, nullptr));
  EXPECT_EQ(nullptr, ShowHistoryWindow(FALSE)) << "nothing without a day's request";

  int32_t step = 5;
  HistoryRequest day;
  day.date = 20261216;
  day.cursorStep = &step;
  day.stock = &gold;
  EXPECT_EQ(0, page.OnObjectCommand(HistoryDayNotify, &day));
  CHisFrameWnd* window = ShowHistoryWindow(FALSE);
  ASSERT_NE(nullptr, window);
  EXPECT_TRUE(window->IsWindowVisible());
  EXPECT_EQ(CString("2026/12/16 三"), Caption(window));
  ASSERT_NE(nullptr, window->Request());
  EXPECT_EQ(20261216, window->Request()->date);
  EXPECT_EQ(&gold, window->Request()->stock);
  EXPECT_EQ(5, window->CursorStep());

  window->SendMessage(WM_CLOSE);
  EXPECT_FALSE(window->IsWindowVisible()) << "hidden, not closed";
  EXPECT_EQ(window, ShowHistoryWindow(FALSE));
  day.date = 20261213;
  day.cursorStep = nullptr;
  EXPECT_EQ(0, page.OnObjectCommand(HistoryDayNotify, &day));
  EXPECT_EQ(window, ShowHistoryWindow(TRUE)) << "one for the program";
  EXPECT_TRUE(window->IsWindowVisible());
  EXPECT_EQ(CString("2026/12/13 日"), Caption(window));
  EXPECT_EQ(0, window->CursorStep());
  HideHistoryWindow();
  EXPECT_FALSE(window->IsWindowVisible());
  DestroyHistoryWindow();
  EXPECT_EQ(nullptr, ShowHistoryWindow(FALSE));
}

// The data-maintenance window the settings make becomes the one the
// record's holder keeps (the one it kept before is handed over); the
// line-study list gets the pane's record and the page; the ex-rights
// notification opens the modeless dialog for the page's instrument.
TEST(PaneNotices, TheMaintenanceStudyListAndExRightsWindowsOfThePane) {
  Frame frame;
  CViewCutPage page;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 300, 200), 1));

  panedialogs::DataEditRecord edit;
  EXPECT_EQ(0, page.OnObjectCommand(DataEditNotify, &edit)) << "no holder";
  CWnd* holder = nullptr;
  edit.holder = &holder;
  EXPECT_EQ(1, page.OnObjectCommand(DataEditNotify, &edit)) << "nothing installed: nothing made";
  EXPECT_EQ(nullptr, holder);
  CWnd first, second;
  std::vector<CWnd*> previous;
  panedialogs::SetDataMaintenanceMaker([&](CWnd** at, CViewCutPage* by, CWnd* kept) -> CWnd* {
    EXPECT_EQ(&holder, at);
    EXPECT_EQ(&page, by);
    previous.push_back(kept);
    return previous.size() == 1 ? &first : &second;
  });
  EXPECT_EQ(1, page.OnObjectCommand(DataEditNotify, &edit));
  EXPECT_EQ(&first, holder);
  EXPECT_EQ(1, page.OnObjectCommand(DataEditNotify, &edit));
  EXPECT_EQ(&second, holder);
  EXPECT_EQ((std::vector<CWnd*>{nullptr, &first}), previous);
  panedialogs::SetDataMaintenanceMaker(nullptr);

  int studyRecord = 7;
  std::vector<std::pair<const void*, CViewCutPage*>> lists;
  panedialogs::SetLineStudyList([&](const void* record, CViewCutPage* by) { lists.emplace_back(record, by); });
  EXPECT_EQ(0, page.OnObjectCommand(LineStudyListNotify, &studyRecord));
  ASSERT_EQ(1u, lists.size());
  EXPECT_EQ(&studyRecord, lists[0].first);
  EXPECT_EQ(&page, lists[0].second);
  panedialogs::SetLineStudyList(nullptr);

  StockUserInfo gold;
  SetFixedText(gold.codeInfo.code, sizeof gold.codeInfo.code, "AUTD");
  gold.codeInfo.type = 0x6100;
  page.currentStock = &gold;
  std::vector<std::pair<int, StockUserInfo*>> opened;
  panedialogs::SetExRightsDialog([&](int mode, StockUserInfo* stock) {
    opened.emplace_back(mode, stock);
    return 1;
  });
  EXPECT_EQ(1, page.OnObjectCommand(ExRightsNotify, nullptr));
  ASSERT_EQ(1u, opened.size());
  EXPECT_EQ(0, opened[0].first);
  EXPECT_EQ(&gold, opened[0].second);
  EXPECT_EQ(1, page.OpenAdvancedExRights(1, &gold));
  EXPECT_EQ(1, opened.back().first);
  panedialogs::SetExRightsDialog(nullptr);
  EXPECT_EQ(0, page.OpenAdvancedExRights(1, &gold));
  page.currentStock = nullptr;
}
