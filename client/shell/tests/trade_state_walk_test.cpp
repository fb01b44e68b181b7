// The trading state window in the real client against the simulated
// exchange, on a small and a large screen.
#include <gtest/gtest.h>

#include <string>

#include "client/controls/ScrollList.h"
#include "exchange_fixture.h"

namespace {

class TradeStateWalk : public shelltest::ExchangeClientTest {};

// Each market's list reads whole, its headers and its cells (the deferred
// market's "现货延期交收" and "mAu(T+D)" among them), without scrolling, on
// an 800 by 600 and on a 1280 by 1024 screen.
TEST_F(TradeStateWalk, EveryMarketsListReadsWholeOnSmallAndLargeScreens) {
  for (const char* size : {"800x600", "1280x1024"}) {
    SCOPED_TRACE(size);
    const std::string out =
        Run(size, {"CORVANE_DEMO_WINDOWS=1032", "CORVANE_DEMO_PRESS=1032:1075?,1032:1077?,1032:1076?"}, "state");
    EXPECT_NE(out.find("command 1032 control 1075 lists 2 rows"), std::string::npos) << out;
    EXPECT_NE(out.find(u8"command 1032 control 1077 row 2: 现货延期交收 | mAu(T+D) | 连续交易\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("command 1032 control 1076 lists"), std::string::npos) << out;
    EXPECT_EQ(out.find("command 1032 list "), std::string::npos) << out;
    EXPECT_EQ(out.find("command 1032 row "), std::string::npos) << out;
  }
}

// An installation whose program wrote the column file itself before, with
// its generator's plain widths, reads each market's list whole on an 800 by
// 600 screen too.
TEST_F(TradeStateWalk, TheInstallationsOwnColumnFileReadsWholeOnASmallScreen) {
  ASSERT_EQ(CListCtlEx::WriteDefaultColumns((bin + "List/TradeState.ini").c_str(), {"Market", "Inst", "InstState"},
                                            {"市场", "合约代码", "交易状态"}),
            1);
  const std::string out =
      Run("800x600", {"CORVANE_DEMO_WINDOWS=1032", "CORVANE_DEMO_PRESS=1032:1075?,1032:1077?,1032:1076?"}, "state");
  EXPECT_NE(out.find(u8"command 1032 control 1077 row 2: 现货延期交收 | mAu(T+D) | 连续交易\n"), std::string::npos)
      << out;
  EXPECT_EQ(out.find("command 1032 list "), std::string::npos) << out;
  EXPECT_EQ(out.find("command 1032 row "), std::string::npos) << out;
}

}  // namespace
