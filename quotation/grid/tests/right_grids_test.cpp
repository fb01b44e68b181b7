// The small grids of the right-side panels: the ex-rights rows of an
// instrument and what the grids leave to their panel.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "quotation/chart/ChartItems.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/stocks/FinanceData.h"
#include "quotation/grid/RightGrids.h"
#include "support.h"
#include "platform/paths.h"
#include "quotation/foundation/helpers/SystemPaths.h"

namespace {

// A panel that records the messages its grid sends it.
class Panel : public CWnd {
 public:
  // Keeps only double clicks and key presses, so that creation, size and paint messages do not
  // change the counts the tests check. Each message still goes on to CWnd.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_LBUTTONDBLCLK || message == WM_KEYDOWN) seen.push_back({message, wParam, lParam});
    return CWnd::WindowProc(message, wParam, lParam);
  }
  struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  std::vector<Seen> seen;
};

// Bonus, rights and dividend are given per share and shown per ten shares: 0.05 becomes 派0.5 and
// 0.25 becomes 配2.5, while the price 5.5 stays as it is. A part that is zero is left out together
// with its label, so an event without parts is just its date.
TEST(ExRightsText, PartsWithoutTrailingZeros) {
  struct Case {
    int date;
    double bonus, rights, price, dividend;
    const char* text;
  } cases[] = {
      {20080516, 0.3, 0, 0, 0.05, "08/05/16 10送3 10派0.5元"},
      {20100701, 0, 0.25, 5.5, 0, "10/07/01 10配2.5 配价5.5元"},
      {20100701, 0, 0.3, 5, 0, "10/07/01 10配3 配价5元"},
      {19991231, 0.1234, 0, 0, 0, "99/12/31 10送1.234"},
      {20000102, 0, 0, 0, 0, "00/01/02"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(std::string(CGridRightPlacing::FormatEvent(c.date, c.bonus, c.rights, c.price, c.dividend)), c.text)
        << c.text;
}

class RightGrids : public ::testing::Test {
 protected:
  RightGrids() {
    // An empty ex-rights file gives the program its (empty) table.
    std::ofstream(platform::NativePath(GetSettingFilePath("default.PWR")), std::ios::binary) << std::string(16, '\0');
    // The file must already lie in the temporary program folder when the table is loaded.
    LoadChuQuanFile("");
    panel.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 300), &host, 1);
    grid = new CGridRightPlacing;
    grid->Create(CRect(0, 0, 200, 300), &panel, 1003, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP);
    grid->SetUp();
    stock.codeInfo.type = 0x1101;
    std::memcpy(stock.codeInfo.code, "600000", 6);
  }
  // The table belongs to the program and not to the fixture. Without this call the events of one
  // test could still be there in the next.
  ~RightGrids() override { ClearChuQuanTable(true); }
  // Replaces the events of the test's instrument. A failed ASSERT in here leaves only this helper;
  // the calling test goes on.
  void Events(const std::vector<int>& dates) {
    ChuQuanArray* events = FindChuQuanArray(&stock.codeInfo);
    ASSERT_NE(events, nullptr);
    // The array holds plain pointers, so the old events are deleted while it still lists them;
    // after RemoveAll they could no longer be reached through it.
    for (INT_PTR i = 0; i < events->GetSize(); ++i) delete events->Event(i);
    events->RemoveAll();
    for (int date : dates) {
      ChuQuanData* event = new ChuQuanData;
      event->date = date;
      // As a float 0.3 is slightly more than 0.3, and the row must still read 10送3 without stray
      // digits.
      event->bonus = 0.3f;
      events->Add(event);
    }
  }

  // The order of these members matters: the folder and the host exist before the constructor body
  // writes the file and creates the panel, and the panel is destroyed before its host.
  TestLook look;
  TempProgramFolder folder;
  HostWindow host;
  Panel panel;
  CGridRightPlacing* grid = nullptr;
  StockUserInfo stock;
};

TEST_F(RightGrids, OneRowPerEventBelowAHeading) {
  Events({20080516, 20090601, 20100701});
  grid->ShowEvents(&stock);
  // Row 0 is the heading, so three events give four rows and the first event stands in row 1.
  ASSERT_EQ(grid->GetRowCount(), 4);
  EXPECT_EQ(std::string(grid->GetItemText(1, 0)), "08/05/16 10送3");
  EXPECT_EQ(std::string(grid->GetItemText(3, 0)), "10/07/01 10送3");
  RECT rect{};
  EXPECT_EQ(grid->SkipCellText(nullptr, 1, 0, rect, nullptr, nullptr), 0) << "the first event is drawn";

  Events({20120101});
  grid->ShowEvents(&stock);
  ASSERT_EQ(grid->GetRowCount(), 2) << "the rows of earlier events go";
  EXPECT_EQ(std::string(grid->GetItemText(1, 0)), "12/01/01 10送3");
  grid->ShowEvents(&stock);
  EXPECT_EQ(grid->GetRowCount(), 2) << "the same instrument again: the same rows";

  Events({});
  grid->ShowEvents(&stock);
  EXPECT_EQ(grid->GetRowCount(), 1) << "only the heading";
}

TEST_F(RightGrids, DoubleClicksAndThePadKeysGoToThePanel) {
  grid->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(12, 34));
  // 107 and 109 are the key codes of plus and minus on the number pad. No message loop runs before
  // the count is checked, so the grid has to pass the messages on while it handles them.
  grid->SendMessage(WM_KEYDOWN, 107, 0);
  grid->SendMessage(WM_KEYDOWN, 109, 0);
  ASSERT_EQ(panel.seen.size(), 3u);
  EXPECT_EQ(panel.seen[0].message, static_cast<UINT>(WM_LBUTTONDBLCLK));
  EXPECT_EQ(panel.seen[0].lParam, MAKELPARAM(12, 34));
  EXPECT_EQ(panel.seen[1].wParam, 107u);
  EXPECT_EQ(panel.seen[2].wParam, 109u);
  grid->SendMessage(WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(panel.seen.size(), 3u) << "other keys stay with the grid";
  EXPECT_EQ(grid->ShowVertScrollBar(), 0);
  EXPECT_EQ(grid->ShowHorzScrollBar(), 0);
  EXPECT_EQ(grid->GetCurrentStock(), nullptr) << "no frame, no page";
  GetPublicData()->InitProperties();
  FontProperty* font = GetPublicData()->FindFontProperty(2023);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(grid->GetFontOverride(), font->font) << "the small grids' font of the chart settings";
  EXPECT_EQ(grid->GetCellFont(1, 0), font->font);

  Events({20080516, 20090601});
  grid->ShowEvents(&stock);
  // Selects the rows by a direct call, without mouse or keys; the state bit has to stay clear even
  // then.
  grid->SetRowsSelected(nullptr, 1, 2, 1, 0);
  EXPECT_FALSE(grid->GetItemState(1, 0) & 0x02) << "rows are never shown selected";
}

}  // namespace
