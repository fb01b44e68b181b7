// What the running market program asks its quote server for after the
// login, and what the analysis reports of its menus run over: the files of
// the download list land where the program keeps received files, and an
// interval report opened from the market quote page goes over the gold
// market, not over an empty range.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/tests/child_environment.h"
#include "platform/winstr.h"
#include "../../../tradeapi/tests/peers.h"
#include "quotation/shell/tests/sim_program_fixture.h"

namespace after_login_program {

using testsupport::ReadFile;
using testsupport::WriteFile;

class AfterLoginProgramTest : public spawnedprogram::SimProgramTest<> {};

// The system notice of the download list is asked for at the login and
// kept whole in DownloadDataTemp. Its answer comes before the pushes the
// run waits for, so it is in when the run ends.
TEST_F(AfterLoginProgramTest, TheNoticeOfTheDownloadListIsAskedForAtTheLoginAndKeptInTheDownloadFolder) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: login 1 asked for 1 files of the download list\n")) << out;
  const std::string notice = ReadFile(bin_ + "DownloadDataTemp/notice.txt");
  EXPECT_EQ(0u, notice.find("【系统公告】\r\n")) << platform::GbkToUtf8(notice);
  EXPECT_NE(std::string::npos, notice.find("模拟行情服务器")) << platform::GbkToUtf8(notice);
}

// "区间分析-涨跌幅度" from the market quote page, with no range chosen: the
// report goes over the gold bourse's whole list, every contract a row.
TEST_F(AfterLoginProgramTest, AnIntervalReportFromTheQuotePageRunsOverTheGoldMarket) {
  // the history warning ticked away before
  ASSERT_TRUE(WriteFile(bin_ + "Setting/again.ini", "[强弱排序报价分析]\n33554432=0\n33554432-answer=1\n"));
  int status = 0;
  // the market's day history in the store, so that the run has bars
  const std::string download =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=30036", "QUOTATION_DOWNLOAD_DEMO=1"});
  ASSERT_NE(std::string::npos, download.find(platform::GbkToUtf8("instruments: 顺利完成\n"))) << download;
  const std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLOSE_MODALS=1", "QUOTATION_PAGE_COMMANDS=29924"});
  EXPECT_EQ(0, status) << out;
  const std::string ended =
      platform::GbkToUtf8("Quotation: the report \"区间分析-涨跌幅度\" over \"黄金全部\" ended with ");
  const size_t at = out.find(ended);
  ASSERT_NE(std::string::npos, at) << out;
  EXPECT_EQ(8, atoi(out.c_str() + at + ended.size())) << out.substr(at, 300);
  EXPECT_EQ(std::string::npos, out.find("\" over \"\" ended")) << out;
}

}  // namespace after_login_program
