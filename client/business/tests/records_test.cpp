// The instrument and fee-rate records from the rows of the server's answers.
#include <gtest/gtest.h>

#include "client/business/InstMgr.h"
#include "client/business/InstRecords.h"

namespace {

// The text must end with "∧", which closes the one outer row; value 0 of the parsed list is then
// the row with its cells.
ArrayListMsg Row(const std::string& text) {
  ArrayListMsg list;
  list.Parse(text, 0);
  return list.GetValue(0);
}

// The table row and the list row describe the same instrument with the cells in a different order:
// the tick is the seventh cell in the table and the fifth in the list. Both must give equal
// records.
TEST(InstRecordsTest, InstrumentFromTableAndListRows) {
  HashtableMsg table;
  table.Parse(
      "prod_code｜prod_name｜variety_type｜market_id｜measure_unit｜exch_unit｜tick｜upper_limit_value｜"
      "lower_limit_value｜active_flag｜variety_id｜prod_group_id｜∧"
      "Au(T+D)ˇ黄金延期ˇ3ˇ02ˇ1000ˇ克ˇ0.01ˇ0.1ˇ0.1ˇ1ˇV1ˇG1ˇ｜Ag(T+D)ˇ白银延期ˇ1ˇ02ˇ1ˇ千克ˇ1ˇ0ˇ0ˇ0ˇV2ˇG2ˇ｜");
  const InstInfo au = InstInfo::FromTableRow(table, 0);
  EXPECT_EQ(au.key, InstKey("Au(T+D)", 1));
  EXPECT_EQ(au.prodName, "黄金延期");
  // The server's codes are not kept as they come: variety type 3 is stored as 2, and market "02"
  // as 1.
  EXPECT_EQ(au.varietyType, 2);
  EXPECT_EQ(au.marketKind, 1);
  EXPECT_DOUBLE_EQ(au.measureUnit, 1000);
  // The measure unit 1000 is divided by 1000 here, giving 1. The silver row is not of that type
  // and keeps its measure unit as the price unit.
  EXPECT_DOUBLE_EQ(au.priceUnit, 1) << "variety type 2: thousands";
  EXPECT_DOUBLE_EQ(au.tick, 0.01);
  EXPECT_TRUE(au.active);
  EXPECT_EQ(au.varietyId, "V1");
  EXPECT_EQ(au.prodGroupId, "G1");
  const InstInfo ag = InstInfo::FromTableRow(table, 1);
  EXPECT_DOUBLE_EQ(ag.priceUnit, ag.measureUnit);
  EXPECT_FALSE(ag.active);

  InstInfo fromList;
  ASSERT_TRUE(InstInfo::FromListRow(Row("Au(T+D)｜黄金延期｜3｜V1｜0.01｜0.1｜0.1｜1｜克｜1000｜02｜G1｜∧"), fromList));
  EXPECT_EQ(fromList.key, au.key);
  EXPECT_EQ(fromList.prodName, au.prodName);
  EXPECT_EQ(fromList.varietyType, au.varietyType);
  EXPECT_EQ(fromList.marketKind, au.marketKind);
  EXPECT_DOUBLE_EQ(fromList.priceUnit, au.priceUnit);
  EXPECT_EQ(fromList.exchUnit, au.exchUnit);
  EXPECT_EQ(fromList.prodGroupId, au.prodGroupId);

  // Eleven cells are a whole row without a product group.
  InstInfo eleven;
  ASSERT_TRUE(InstInfo::FromListRow(Row("Au(T+D)｜黄金延期｜3｜V1｜0.01｜0.1｜0.1｜1｜克｜1000｜02｜∧"), eleven));
  EXPECT_EQ(eleven.marketKind, 1);
  EXPECT_EQ(eleven.prodGroupId, "");

  // A short row is refused and the record left as it was.
  InstInfo kept;
  kept.prodName = "kept";
  // Three cells are too few, and the refusal must come before any field is written.
  EXPECT_FALSE(InstInfo::FromListRow(Row("Au(T+D)｜黄金延期｜3｜∧"), kept));
  EXPECT_EQ(kept.prodName, "kept");

  // A new record: market kind 1 in its key, active, zero numbers.
  const InstInfo fresh;
  EXPECT_EQ(fresh.key.marketKind, 1);
  EXPECT_TRUE(fresh.active);
  EXPECT_EQ(fresh.tick, 0);
}

// Seven cells make a whole row. The "x" and "y" cells are fillers that no check looks at, and the
// mode is stored one lower than sent, 2 becoming 1.
TEST(InstRecordsTest, FareRateFromAListRow) {
  FareRateEntry e;
  ASSERT_TRUE(FareRateEntry::FromListRow(Row("Au(T+D)｜x｜101｜y｜2｜按比例｜0.0008｜∧"), e));
  EXPECT_EQ(e.key, InstKey("Au(T+D)", 1));
  EXPECT_EQ(e.fareItem, "101");
  EXPECT_EQ(e.fareMode, 1);
  EXPECT_EQ(e.fareText, "按比例");
  EXPECT_DOUBLE_EQ(e.rate, 0.0008);
  const FareRateEntry copy = e;
  EXPECT_EQ(copy.fareText, e.fareText);
  EXPECT_DOUBLE_EQ(copy.rate, e.rate);
  FareRateEntry shortRow;
  // Six cells, the rate missing: the row is refused and the rate stays at its initial 0.
  EXPECT_FALSE(FareRateEntry::FromListRow(Row("Au(T+D)｜x｜101｜y｜2｜按比例｜∧"), shortRow));
  EXPECT_EQ(shortRow.rate, 0);
}

}  // namespace
