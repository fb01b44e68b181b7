// The tool dialogs the pages' panes open, as the pages reach them once they
// are installed: the interval statistics of a trend pane's range and the
// line-study list.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/user_test.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/tools/ToolDialogs.h"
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

  EXPECT_EQ(0, page.OnObjectCommand(cutpage::RangeStatisticsNotify, &trend));
  const auto& boxes = platform::test::MessageBoxes();
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ(CAreaStatisticsDlg::Title, boxes[0].caption);
  EXPECT_NE(std::string::npos, boxes[0].text.find("AUTD")) << boxes[0].text;
  EXPECT_NE(std::string::npos, boxes[0].text.find("10 笔")) << boxes[0].text;
  EXPECT_NE(std::string::npos, boxes[0].text.find("39000")) << boxes[0].text;
  EXPECT_NE(std::string::npos, boxes[0].text.find("尚未建成")) << boxes[0].text;

  // the line-study list opens only over a figure of the page
  int record = 1;
  EXPECT_EQ(0, page.OnObjectCommand(cutpage::LineStudyListNotify, &record));
  EXPECT_EQ(1u, boxes.size());
  page.currentStock = nullptr;
}

// The full template of the K-line pages says how the period counts.
TEST(AreaStatistics, TheTemplatesOfThePageKinds) {
  StockUserInfo gold;
  CAreaStatisticsDlg shortOne(&gold);
  EXPECT_EQ(21039, shortOne.TemplateId());
  CAreaStatisticsDlg full(&gold, nullptr, true);
  EXPECT_EQ(10220, full.TemplateId());
  EXPECT_NE(-1, full.Text().Find("按日周期"));
  EXPECT_NE(-1, CAreaStatisticsDlg(&gold, nullptr, false).Text().Find("按分钟周期"));
}
