// The tool dialogs the pages' panes open, as the pages reach them once they
// are installed: the interval statistics of a trend pane's range and the
// line-study list.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/user_test.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/tools/AreaStatistics.h"
#include "quotation/tools/ToolDialogs.h"
#include "support.h"
#include "quotation/trend/StockTrendPane.h"
#include "quotation/views/PageFrame.h"
#include "quotation/views/tests/page_frame.h"
#include "quotation/views/PaneDialogs.h"
#include "quotation/views/ViewCutPage.h"

namespace {

using Frame = pagetest::PageFrame;

class ToolDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallToolDialogs();
    platform::test::ClearMessageBoxes();
    platform::test::SetMessageBoxHandler([](const std::string&, const std::string&, UINT) { return IDOK; });
  }
  void TearDown() override {
    platform::test::SetMessageBoxHandler(nullptr);
    cutpage::SetStatisticsDialog(nullptr);
    panedialogs::SetLineStudyList(nullptr);
  }
};

}  // namespace

// A trend pane's range on a trend page shows the short statistics with the
// instrument and the range, and says it is not built yet; the line-study
// list opens only over one of the page's figures.
TEST_F(ToolDialogs, TheStatisticsOfAPanesRangeAndTheLineStudyListShowWhatTheyWereGiven) {
  Frame frame;
  CViewCutPage page;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 300, 200), 1));
  StockUserInfo gold;
  gold.codeInfo.type = 0x6100;
  SetFixedText(gold.codeInfo.code, sizeof gold.codeInfo.code, "AUTD");
  page.currentStock = &gold;
  page.pageKind = 3;
  CCutStockTrend trend(RECT{0, 0, 300, 200}, &page, &gold, 0x3000);
  trend.ChangeStockTo(&gold);
  ASSERT_GE(static_cast<int>(trend.m_pPoints.size()), 10);
  for (int i = 0; i < 10; ++i) trend.m_pPoints[i].lPrice = 39000 + i;
  trend.m_nCount = 10;

  SetFixedText(gold.name, sizeof gold.name, "黄金");
  std::string caption;
  bool tickFace = false;
  tooltest::WhenShown(nullptr, [&](HWND box) {
    char text[64] = {};
    ::GetWindowText(box, text, sizeof text);
    caption = text;
    tickFace = ::GetDlgItem(box, CAreaStatisticsDlg::Tabs) != nullptr;
    ::SendMessage(box, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(0, page.OnObjectCommand(cutpage::RangeStatisticsNotify, &trend));
  EXPECT_FALSE(tooltest::StepsPending());
  EXPECT_EQ("黄金 区间统计", caption);
  EXPECT_TRUE(tickFace) << "a trend page shows the ticks' face";

  // the line-study list opens only over a figure of the page
  const auto& boxes = platform::test::MessageBoxes();
  int record = 1;
  EXPECT_EQ(0, page.OnObjectCommand(cutpage::LineStudyListNotify, &record));
  EXPECT_EQ(0u, boxes.size());
  page.currentStock = nullptr;
}

// The K-line pages use the bars' face, the others the ticks'.
TEST(AreaStatisticsFaces, TheTemplatesOfThePageKinds) {
  StockUserInfo gold;
  CAreaStatisticsDlg shortOne(&gold, nullptr);
  EXPECT_EQ(21039, shortOne.TemplateId());
  CAreaStatisticsDlg full(&gold, nullptr, 0, true, nullptr);
  EXPECT_EQ(10220, full.TemplateId());
}
