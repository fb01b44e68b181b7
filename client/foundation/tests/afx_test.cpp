// The parts kept in framework strings: split functions on CString, the list
// names and the other framework-string constants.
#include <gtest/gtest.h>

#include <vector>

#include "client/foundation/TextConstUi.h"
#include "client/foundation/TextSplit.h"

namespace {

TEST(SplitCString, PiecesAndNumbers) {
  std::vector<CString> pieces{CString("old")};
  SplitCString(&pieces, "a,b,,c", ",", false, false);
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_TRUE(pieces[1] == CString("a"));
  EXPECT_TRUE(pieces[3] == CString(""));

  std::vector<int> numbers;
  SplitToInts("1∧22∧x∧", "∧", &numbers, true, true);
  EXPECT_EQ(numbers, (std::vector<int>{1, 22, 0}));
}

TEST(TextConstUi, SpellingsOfStoredNames) {
  EXPECT_TRUE(LIST_CustActivtiyFlow == CString("CustActivtiyFlow"));
  EXPECT_TRUE(LIST_ForexPledgeApple == CString("ForexPledgeApple"));
  EXPECT_TRUE(LIST_selinstlist == CString("selinstlist"));
  EXPECT_TRUE(TEXT_NO_VALUE == CString("--"));
  EXPECT_TRUE(TEXT_NO_TIME == CString("--:--:--"));
  EXPECT_TRUE(FOLDER_SIMULATE == CString("Simulate"));
}

}  // namespace
