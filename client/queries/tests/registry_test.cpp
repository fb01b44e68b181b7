// The field format registry and the column formats built from it.
#include <gtest/gtest.h>

#include "client/queries/FieldRegistry.h"
#include "client/queries/ListBase.h"

namespace {

// The map is compared whole, so a field moved from one kind to another fails even when the total
// stays 160, and so does a kind outside 1 to 15. The expected counts add up to the same 160, so a
// new field means raising both its kind's count and the total.
TEST(FieldRegistry, HoldsEveryFieldOnceWithTheKindsCountedByKind) {
  std::map<int, int> perKind;
  for (const auto& field : FieldRegistry()) ++perKind[field.second];
  EXPECT_EQ(FieldRegistry().size(), 160u);
  const std::map<int, int> expected = {{1, 53}, {2, 42}, {3, 2},   {4, 22}, {5, 9},  {6, 2},  {7, 1}, {8, 1},
                                       {9, 1},  {10, 5}, {11, 15}, {12, 4}, {13, 1}, {14, 1}, {15, 1}};
  EXPECT_EQ(perKind, expected);
  EXPECT_EQ(ListOverrides().size(), 6u);
  size_t aliasRows = 0;
  // The rows are summed over the lists, so a row dropped from one list is noticed even though the
  // number of lists stays at 20.
  for (const auto& list : ListAliases()) aliasRows += list.second.size();
  EXPECT_EQ(ListAliases().size(), 20u);
  EXPECT_EQ(aliasRows, 54u);
}

// The order of a column's lookup: alias of the list, then the list's
// override, then the registry, else 0.
TEST(FieldRegistry, AColumnIsLookedUpByAliasOverrideRegistryAndElseShownAsReceived) {
  struct Case {
    const char* list;
    const char* column;
    int kind;
    const char* codeTable;
  } cases[] = {
      {"FpCustBreach", "volume", kFmtText, ""},
      {"AcctMatchFlow", "volume", kFmtMoney, ""},
      {"ConditionOrderTradeHis", "o_date", kFmtTime, ""},
      {"AcctEntrFlow", "o_date", kFmtDate, ""},
      {"LendTakeInFlow", "stat", kFmtCode, "b_sheet_stat"},
      {"LendFlow", "stat", kFmtNum, ""},
      {"ForexPledgeFlow", "d_date", kFmtDate, ""},
      {"PrepareCoverEntr", "m_exch_time", kFmtTime, ""},
      {"ForexFlow", "in_account_flag", kFmtCode, "yes_no"},
      {"AcctHisBankForexFlow", "in_account_flag", kFmtCode, "yes_no"},
      {"AcctEntrFlow", "prod_code", kFmtVariety, ""},
      {"AcctEntrFlow", "prod_code3", kFmtProdCode, ""},
      {"AcctEntrFlow", "term_type", kFmtCode, "term_type"},
      {"AcctEntrFlow", "Term_Type", kFmtNum, ""},  // names are compared exactly
      {"", "volume", kFmtMoney, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.list) + "/" + c.column);
    // The format text is empty here, so the list and the column alone decide. The column volume
    // shows the order at work: it is money for AcctMatchFlow and for an empty list name, but text
    // for FpCustBreach.
    const ColumnFormat format = BuildColumnFormat("", c.column, c.list);
    EXPECT_EQ(format.kind, c.kind);
    EXPECT_EQ(format.GetCodeTable(), c.codeTable);
  }
  EXPECT_EQ(GetFieldFormat("volume", "FpCustBreach"), kFmtText);
}

// A query mode's format text wins over the registry.
TEST(FieldRegistry, FormatTextsNameTheirKindWithoutRegardToCaseAndMayNameACodeTable) {
  struct Case {
    const char* text;
    int kind;
    const char* codeTable;
  } cases[] = {
      {"FmtCode:term_type", kFmtCode, "term_type"},
      {"fmtdate", kFmtDate, ""},
      {"FMTNUMZERO", kFmtMoney, ""},
      {"Foo", kFmtText, ""},
      {"FmtCode:1;是:yes_no", kFmtCode, "yes_no"},
      {"FmtCode:1;是:0;否", kFmtCode, ""},
      {" FmtTime :x", kFmtTime, "x"},
      {"::", kFmtText, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Column and list are the same for each case, so only the text can change the result. A last
    // piece with a semicolon, as in 0;否, is a code-and-text pair and leaves the code table empty;
    // one without, as in yes_no, names the table.
    const ColumnFormat format = BuildColumnFormat(c.text, "exch_date", "AcctEntrFlow");
    EXPECT_EQ(format.kind, c.kind);
    EXPECT_EQ(format.GetCodeTable(), c.codeTable);
  }
  // The code-and-text pairs are kept, not used for display.
  const ColumnFormat pairs = BuildColumnFormat("FmtCode:1;是:0;否:yes_no", "x", "");
  // Three pieces follow the kind, 1;是 and 0;否 and yes_no, and the count of 3 takes in the code
  // table's name.
  EXPECT_EQ(pairs.options.size(), 3u);
}

}  // namespace
