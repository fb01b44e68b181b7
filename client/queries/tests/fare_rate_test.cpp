// The customer's fee-rate query against the trading server: the 2001 request
// and the list it fills.
#include <gtest/gtest.h>

#include <memory>

#include "client/foundation/AppContext.h"
#include "client/queries/FareRateQuery.h"
#include "client/queries/PageQuery.h"
#include "platform/user_test.h"
#include "support.h"

namespace {

using queriestest::Cell;
using queriestest::PairValue;
using queriestest::RequestPairs;

// Gives each test a fresh fee-rate window whose list has eight columns.
class FareRates : public queriestest::QueryServerTest {
 protected:
  // A fatal failure or a skip in the base set-up does not stop this function by itself, hence the
  // check. The list file is written before the window is created so that its columns are there to
  // load.
  void SetUp() override {
    QueryServerTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    queriestest::WriteListFile(
        "AcctFareFlowQuery",
        {"exch_date", "fare_date", "prod_code", "fare_code", "fare_name", "fare_mode", "fare_value", "fare_term"},
        {"日期", "费率日期", "合约", "费用", "名称", "方式", "费率", "期限"});
    dlg.reset(new CAcctFareFlowQueryDlg(nullptr, false));
    ASSERT_TRUE(dlg->CreateWindowNow());
  }
  // The pointer is null when the set-up stopped early. The window goes before the base fixture is
  // torn down.
  void TearDown() override {
    if (dlg && dlg->GetSafeHwnd()) dlg->DestroyWindow();
    dlg.reset();
    QueryServerTest::TearDown();
  }
  std::unique_ptr<CAcctFareFlowQueryDlg> dlg;
};

TEST_F(FareRates, OneQueryAsksForTheLastExchangeDateAndListsRowsOfEightValues) {
  // The answer mixes a full row, a row of seven values and a full row whose date has only seven
  // digits.
  server.Answer("2001",
                "@code=00000000\n@list alm_fare_info\n"
                "20240105|20240101|Au99.99|01|交易手续费|9|0.0005|1\n"
                "short|row|of|seven|values|x|y\n"
                "2024015|20240101|Ag(T+D)|02|递延费|9|0.1|2\n@end\n");
  EXPECT_EQ(platform::test::Text(dlg->GetSafeHwnd()), "实际费率查询");
  dlg->SendMessage(WM_COMMAND, MAKEWPARAM(kIdQuery, BN_CLICKED), 0);
  const auto lines = server.Requests("2001");
  ASSERT_EQ(lines.size(), 1u) << server.Log();
  const auto pairs = RequestPairs(lines[0]);
  EXPECT_EQ(PairValue(pairs, "oper_flag"), "1");
  EXPECT_EQ(PairValue(pairs, "exch_date"), CAppContext::Instance().GetLastExchDate());
  EXPECT_EQ(PairValue(pairs, "acct_no"), CAppContext::Instance().GetUserId());
  EXPECT_EQ(PairValue(pairs, "prod_code"), "") << "the empty entry: all instruments";
  CListCtrl& list = dlg->GetList();
  ASSERT_EQ(list.GetItemCount(), 2) << "the short row is skipped";
  // Eight digits gain dashes, while the seven-digit date of the other row stays as sent.
  EXPECT_EQ(Cell(list, 0, "exch_date"), "2024-01-05");
  // The rate is a fraction shown as a percentage with three decimals: 0.0005 times 100 gives
  // 0.050%.
  EXPECT_EQ(Cell(list, 0, "fare_value"), "0.050%");
  EXPECT_EQ(Cell(list, 0, "fare_mode"), "9") << "a code without a name";
  // List row 1 is the answer's third row, because the skipped one leaves no gap.
  EXPECT_EQ(Cell(list, 1, "exch_date"), "2024015");
  EXPECT_EQ(Cell(list, 1, "fare_value"), "10.000%");
  EXPECT_EQ(Cell(list, 1, "fare_term"), "2");
  // A failure empties the list.
  server.Answer("2001", "@code=HJ9999\nrsp_msg=失败\n");
  // The same window queries again, so the two rows from before must disappear.
  dlg->SendMessage(WM_COMMAND, MAKEWPARAM(kIdQuery, BN_CLICKED), 0);
  EXPECT_EQ(list.GetItemCount(), 0);
}

}  // namespace
