// The trend pane's text export: the heads of both kinds, the cells of
// prices above, at and below the previous close, a point without a price,
// volumes in lots, and the refusals.
#include <gtest/gtest.h>

#include "quotation/chart/BaseMainFrame.h"
#include "quotation/trend/tests/support.h"

namespace {

using ExportTest = TrendFixture;

TEST_F(ExportTest, TheTextFileOfBothKindsAndItsRefusals) {
  CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
  const CodeInfo code = p->m_pStock->codeInfo;
  Feed(MinuteAnswer(0x0301, *p, code, 1000, 1010, 990, {{1000, 100}, {1010, 12500}, {990, 12800}}));
  ASSERT_EQ(3, p->m_nCount);
  p->m_pPoints[2].lPrice = 0;  // a point without a price
  p->m_nVolumeUnit = 100;
  const std::string t0 = std::string(p->GetPointTimeText(0, 0).GetString()) + "\t",
                    t1 = std::string(p->GetPointTimeText(1, 0).GetString()) + "\t",
                    t2 = std::string(p->GetPointTimeText(2, 0).GetString()) + "\t";
  ASSERT_EQ(8u + 1, t0.size()) << "MMDDhhmm";
  const std::string body = "最新价\t涨跌幅\t均价\t量\r\n" + t0 + " 1.00\t －\t 1.00\t1\r\n" + t1 +
                           "1.01\t+0.01\t1.01\t124\r\n" + t2 + " －\t －\t1.01\t3\r\n";
  EXPECT_EQ("股票名称:AU9999\t股票代码:AU9999\r\n\r\n时间\t\t" + body, std::string(p->ExportText(0).GetString()));
  EXPECT_EQ("股票名称:\tAU9999\t股票代码:\tAU9999\r\n\r\n时间\t" + body, std::string(p->ExportText(1).GetString()));

  // the file: written with a main frame, refused without one
  const std::string path = folder->Native("trend.txt");
  EXPECT_EQ(-1, p->Export(path.c_str(), 0, nullptr));
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ("|保存失败", boxes[0]) << "no caption, the text";
  EXPECT_FALSE(FileExists(path));
  CQVBaseMainFrame frame;
  SetBaseMainFrame(&view, &frame);
  EXPECT_EQ(1, p->Export(path.c_str(), 1, nullptr));
  EXPECT_EQ(p->ExportText(1).GetString(), ReadFileBytes(path));
  EXPECT_EQ(-1, p->Export(folder->Native("no/such/folder/trend.txt").c_str(), 0, nullptr));
  EXPECT_EQ(2u, boxes.size());
  SetBaseMainFrame(&view, nullptr);
}

}  // namespace
