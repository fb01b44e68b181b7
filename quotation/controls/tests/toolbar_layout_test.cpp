// The customizable toolbar's wrapping and fitting, its labels and the label
// mode of the profile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quotation/controls/bars/ToolBarLayout.h"
#include "support.h"

namespace {
// b: a 20 x 22 button, s: an 8 wide separator, c: a 50 wide control
// placeholder, h: a hidden button. A separator that ends a row measures 0 wide.
std::vector<TBBUTTON> Bar(const std::string& kinds) {
  std::vector<TBBUTTON> bar;
  int id = 100;
  for (char k : kinds) {
    TBBUTTON b{};
    b.fsState = TBSTATE_ENABLED;
    b.idCommand = ++id;
    if (k == 's') b.fsStyle = BTNS_SEP, b.idCommand = 0;
    if (k == 'c') b.fsStyle = BTNS_SEP;
    if (k == 'h') b.fsState |= TBSTATE_HIDDEN;
    bar.push_back(b);
  }
  return bar;
}

CSize Measure(const TBBUTTON* buttons, int i) {
  const TBBUTTON& b = buttons[i];
  if (IsControlPlaceholder(b)) return CSize(50, 22);
  if (IsSeparator(b)) return (b.fsState & TBSTATE_WRAP) ? CSize(0, 8) : CSize(8, 22);
  return CSize(20, 22);
}

// The row ends, as indexes.
std::vector<int> Marks(const std::vector<TBBUTTON>& bar) {
  std::vector<int> marks;
  for (size_t i = 0; i < bar.size(); ++i)
    if (bar[i].fsState & TBSTATE_WRAP) marks.push_back(int(i));
  return marks;
}

TEST(ToolbarWrap, SeparatorsArePreferredAndPlaceholdersAreNeverRowEnds) {
  struct Case {
    const char* kinds;
    int width;
    std::vector<int> marks;
  } cases[] = {
      {"bbbsbbb", 1000, {}},     {"bbbsbbb", 80, {3}},  // the separator, not the button that overflows
      {"bbbbbb", 50, {1, 3}},                           // no separator: the button before the overflow
      {"bbcbb", 60, {1, 3}},                            // the placeholder itself is never marked
      {"cbb", 30, {1}},                                 // nothing before the placeholder: it stays on the row
      {"bbsbhbsbb", 70, {2, 6}},                        // hidden buttons take no room
      {"bbbb", 0, {0, 1, 2}},                           // width 0: one button a row
  };
  for (const Case& c : cases) {
    std::vector<TBBUTTON> bar = Bar(c.kinds);
    bar[0].fsState |= TBSTATE_WRAP;  // stale marks are cleared
    int rows = WrapButtons(bar.data(), int(bar.size()), c.width, Measure);
    EXPECT_EQ(Marks(bar), c.marks) << c.kinds << " at " << c.width;
    EXPECT_EQ(rows, int(c.marks.size()) + 1) << c.kinds;
    for (int m : c.marks) EXPECT_FALSE(IsControlPlaceholder(bar[m]));
  }
}

TEST(ToolbarWrap, MeasuredSizeCountsRowsAndTheSeparatorsBetweenThem) {
  std::vector<TBBUTTON> bar = Bar("bbbsbbb");
  WrapButtons(bar.data(), int(bar.size()), 1000, Measure);
  EXPECT_EQ(MeasureButtons(bar.data(), int(bar.size()), 22, Measure), CSize(128, 22));
  WrapButtons(bar.data(), int(bar.size()), 80, Measure);
  // Two rows of 60 with the ending separator's 8 between them.
  EXPECT_EQ(MeasureButtons(bar.data(), int(bar.size()), 22, Measure), CSize(60, 52));
}

TEST(ToolbarFit, AWidthKeepsItsRowCountAtTheNarrowestWrapAndAHeightIsMet) {
  std::vector<TBBUTTON> bar = Bar("bbsbbsbb");
  FitButtons(bar.data(), int(bar.size()), 100, false, 22, Measure);
  EXPECT_EQ(Marks(bar), (std::vector<int>{5}));
  FitButtons(bar.data(), int(bar.size()), 1000, false, 22, Measure);
  EXPECT_TRUE(Marks(bar).empty());
  // Fit to a height: the tallest wrap that fits in 60 has two rows.
  FitButtons(bar.data(), int(bar.size()), 60, true, 22, Measure);
  CSize size = MeasureButtons(bar.data(), int(bar.size()), 22, Measure);
  EXPECT_LE(size.cy, 60);
  EXPECT_EQ(Marks(bar).size(), 1u);
}

TEST(ToolbarLabels, TheTipPartOfTheCommandStringIsTheLabel) {
  struct Case {
    const char* text;
    const char* label;
  } cases[] = {{"打开文件\n打开", "打开"}, {"打开", "打开"}, {"a\nb\nc", "c"}, {"", ""}, {"提示\n", ""}};
  for (const Case& c : cases) EXPECT_STREQ(ToolbarLabelFromString(c.text), c.label) << c.text;
}

TEST(ToolbarLabels, TheStoredModeReadsBackAndMinusOneOrNoneMeansNoLabels) {
  ProgramFolder folder;
  CString profile = CString(folder.SettingFile("Orionel.ini").c_str());
  CWinApp app("QuoteTest");
  app.m_pszProfileName = profile;
  EXPECT_EQ(ReadToolbarLabelMode(), kLabelsNone);
  for (int stored : {0, 1, 2, -1, 7}) {
    app.WriteProfileInt("工具条", "工具条-DispText", stored);
    EXPECT_EQ(ReadToolbarLabelMode(), stored >= 0 && stored <= 2 ? stored : kLabelsNone) << stored;
  }
  WriteToolbarLabelMode(kLabelsShown);
  EXPECT_EQ(app.GetProfileInt("工具条", "工具条-DispText", -5), 0);
}

TEST(ToolbarState, TheHeadHoldsIconSizeThenLabelModeLittleEndian) {
  BYTE head[kToolbarStateHeadSize];
  WriteToolbarStateHead(head, 1, 2);
  const BYTE expected[] = {1, 0, 0, 0, 2, 0, 0, 0};
  EXPECT_EQ(std::vector<BYTE>(head, head + 8), std::vector<BYTE>(expected, expected + 8));
}
}  // namespace
