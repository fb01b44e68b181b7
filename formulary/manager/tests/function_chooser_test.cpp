// The function chooser's lists and the template it inserts.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "formulary/engine/tests/support.h"
#include "formulary/manager/FunctionChooser.h"

namespace {

// Category 0 is the list of all functions, 1 to 11 are the real categories, and 12 is the first
// row past the end, where the caption and the function list both come back empty.
TEST(FunctionChooser, CategoriesListTheirFunctionsInTableOrder) {
  EngineSetup engine;
  EXPECT_EQ("所有函数", std::string(FunctionCategoryRow(0)));
  EXPECT_EQ("绘图函数", std::string(FunctionCategoryRow(11)));
  EXPECT_TRUE(FunctionCategoryRow(12).IsEmpty());

  std::vector<FunctionRow> all = FunctionRowsOfCategory(engine.functions, 0);
  ASSERT_FALSE(all.empty());
  size_t sum = 0;
  // Counting starts at 1 because list 0 already holds every function. The sum may stay below
  // all.size(), since a function without a category adds to list 0 alone.
  for (int category = 1; category < kFunctionCategoryCount; ++category) {
    for (const FunctionRow& row : FunctionRowsOfCategory(engine.functions, category))
      EXPECT_EQ(category, row.function->m_nCategory) << row.text.GetString();
    sum += FunctionRowsOfCategory(engine.functions, category).size();
  }
  // Functions without a category appear under "所有" only.
  EXPECT_LE(sum, all.size());
  EXPECT_TRUE(FunctionRowsOfCategory(engine.functions, 12).empty());

  // A hidden function leaves every list; the order of the others stays.
  all[0].function->AddStyle(kHiddenFunctionFlag);
  std::vector<FunctionRow> shown = FunctionRowsOfCategory(engine.functions, 0);
  ASSERT_EQ(all.size() - 1, shown.size());
  // Entry 0 was hidden, so shown[0] must be all[1], shown[1] all[2] and so on. The size assertion
  // before the loop keeps all[i + 1] in range.
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(all[i + 1].function, shown[i].function);
}

TEST(FunctionChooser, InsertTextOnlyForFunctions) {
  EngineSetup engine;
  CValue* ma = nullptr;
  ASSERT_TRUE(engine.functions->Lookup("MA", ma));
  CString text;
  // Starting at -1 means the later check for a caret above 0 passes only if the call has really
  // set it.
  int caret = -1;
  ASSERT_TRUE(FunctionInsertText(ma, text, caret));
  EXPECT_EQ(0, text.Find("MA"));
  EXPECT_GT(caret, 0);
  CNumericValue number;
  EXPECT_FALSE(FunctionInsertText(&number, text, caret));
  EXPECT_FALSE(FunctionInsertText(nullptr, text, caret));
}

}  // namespace
