// The conversion of list fields by kind, warehouse names from the warehouse
// table among them.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "client/business/StorInfoMgr.h"
#include "client/foundation/Formatting.h"
#include "tradeapi/NestedMsg.h"

namespace {

TEST(FormatFieldValue, ByKind) {
  CStorInfoMgr::GetInstance().LoadFromTable(HashtableMsg("stor_id｜stor_name｜∧002ˇ上海库ˇ｜001ˇ上海库ˇ｜∧"));
  const std::pair<int, std::pair<const char*, const char*>> cases[] = {
      {2, {"1234.5", "1,234.50"}},
      {3, {"1.5E3", "1500.00"}},
      {4, {"20240105", "2024-01-05"}},
      {5, {"93015", "9:30:15"}},
      {7, {"002", "上海库"}},
      {7, {"999", "999"}},  // unknown warehouse: unchanged
      {11, {"2345678", "2,345,678.00"}},
      {12, {"1.005", "1.01"}},
      {13, {"0.1234", "12.34%"}},
      {15, {"report.pdf", "report"}},
      {16, {"1.5", "1.5"}},
      {2, {"", ""}},  // an empty value is never converted
  };
  for (const auto& c : cases) {
    ColumnFormat f;
    f.kind = c.first;
    std::string v = c.second.first;
    FormatFieldValue(f, v);
    EXPECT_EQ(v, c.second.second) << "kind " << c.first << " of " << c.second.first;
  }
  // Codes without a loaded code table keep their codes, trimmed and joined
  // (a table that no load brought: the code table tests load theirs into the
  // same process-wide tables).
  ColumnFormat code;
  code.kind = 1;
  std::string v = "a, b";
  FormatFieldValue(code, v);
  EXPECT_EQ(v, "a, b");  // no code table named
  code.SetCodeTable("b_unloaded");
  FormatFieldValue(code, v);
  EXPECT_EQ(v, "a,b");
  EXPECT_EQ(CStorInfoMgr::GetStorId("上海库"), "001");
  EXPECT_EQ(CStorInfoMgr::GetStorId("北京库"), "");
  EXPECT_EQ(FormatFieldByName("anything", "20240105"), "20240105");
  CStorInfoMgr::GetInstance().Clear();
}

}  // namespace
