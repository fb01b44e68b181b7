// The default store of formula sources: escaping, long texts, protection.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "formulary/manager/FormulaDefaults.h"

namespace {

TEST(FormulaDefaults, TextsComeBackAsTheyWere) {
  const char* texts[] = {
      "MA5:MA(CLOSE,5);\r\nMA10:MA(CLOSE,10);",
      "A:=1;{?????}\r\nB:A;",  // the old line-break mark inside a source
      "X:\"a?b\\c\";\nY:1;\rZ:2;",
      "均线:MA(C,5);",
  };
  for (const char* text : texts) {
    EXPECT_EQ(std::string(text), std::string(UnescapeDefaultText(EscapeDefaultText(text)))) << text;
    // The escaped text must stay on one line; -1 means neither \r nor \n was found.
    EXPECT_EQ(-1, EscapeDefaultText(text).FindOneOf("\r\n")) << text;
  }
  // A value as the file has always held it.
  EXPECT_EQ("A:1;\r\nB:2;", std::string(UnescapeDefaultText("A:1;?????B:2;")));
}

TEST(FormulaDefaults, StoreReadsLongTextsAndSkipsProtectedOnes) {
  // mkdtemp writes the name over the X's in place, so this is a writable array and folder is
  // copied from it only afterwards.
  char pattern[] = "/tmp/fmgr-defaults-XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(pattern));
  std::string folder = pattern;
  CString path = (folder + "/FomulaDefault.cfg").c_str();
  FormulaDefaultStore store(path);

  std::string longText;
  while (longText.size() < 5000) longText += "MA(CLOSE,5)+\r\n";
  // Each piece has 14 characters, so the loop stops after 358 of them at 5012, and the text ends
  // at 5014.
  longText += "1;";
  ASSERT_TRUE(store.Write("1LONG", longText.c_str(), false));
  EXPECT_EQ(longText, std::string(store.Read("1LONG", "")));

  EXPECT_FALSE(store.Write("1SECRET", "C>O;", true));
  // The second argument comes back when nothing is stored, so the refused write reads just like
  // 1NONE, which was never written.
  EXPECT_EQ("as loaded", std::string(store.Read("1SECRET", "as loaded")));
  EXPECT_EQ("as loaded", std::string(store.Read("1NONE", "as loaded")));
  system(("rm -rf '" + folder + "'").c_str());
}

}  // namespace
