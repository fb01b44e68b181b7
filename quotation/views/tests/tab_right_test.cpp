// The tabs of the right-hand view's strip: which panels an instrument's
// market and the page's panel type offer, when the tabs are rebuilt, and
// the right-hand view following its page with them.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "quotation/chart/ChartSettings.h"
#include "quotation/views/TabRight.h"
#include "quotation/views/ViewRight.h"
#include "quotation/views/tests/page_frame.h"

namespace tab_right_tests {

// Drives CTabRight, and the CViewRight that holds a strip, through rebuilds and checks the labels,
// panel ids and selection that result. The tests that depend on the cost distribution first pin
// its bit in the shared chart flags with CostBit, because the strip's answer changes with it. The
// market goes in as a code type and the page as a kind number. Names joins the labels into one
// string, so a single comparison checks both their text and their order. The last test takes the
// same steps through the right-hand view inside a page frame.
CString Names(const CTabRight& strip) {
  CString names;
  for (const RightTabItem& tab : strip.Tabs()) names += tab.text;
  return names;
}

// Clears the cost-distribution bit of the chart settings for a test, and
// sets it when asked; the flags come back after.
class CostBit {
 public:
  // The whole flag word is saved before the body touches it, so the destructor brings back the
  // other bits along with this one.
  explicit CostBit(bool hide) : saved_(GetPublicData()->chartFlags) {
    if (hide) GetPublicData()->chartFlags |= 0x200000;
    else GetPublicData()->chartFlags &= ~uint64_t(0x200000);
  }
  ~CostBit() { GetPublicData()->chartFlags = saved_; }

 private:
  uint64_t saved_;
};

// One row holds the three arguments of RebuildTabs, the state of the cost bit, and the labels, ids
// and return value expected. codeType is unsigned because a value such as 0x8100 does not fit a
// positive short.
struct RebuildCase {
  const char* what;
  BOOL isIndex;
  int kind;
  uint16_t codeType;
  bool hideCost;
  const char* names;
  std::vector<int> ids;
  int result;
};

TEST(TabRight, TheTabsFollowTheMarketAndThePanelType) {
  const RebuildCase cases[] = {
      {"a share in kind 4",
       FALSE,
       4,
       0x1101,
       false,
       "笔势指配财值成",
       {40001, 40003, 40004, 40032, 40030, 40034, 40008},
       0},
      {"a share in kind 4, cost hidden",
       FALSE,
       4,
       0x1101,
       true,
       "笔势指配财值",
       {40001, 40003, 40004, 40032, 40030, 40034},
       0},
      {"a share in a tick kind", FALSE, 3, 0x1201, false, "笔指配财值", {40001, 40004, 40032, 40030, 40034}, 0},
      {"forex in a tick kind", FALSE, 15, 0x8100, false, "笔", {40001}, 1},
      {"forex in kind 4", FALSE, 4, 0x8100, false, "笔势", {40001, 40003}, 1},
      {"an index in kind 3", TRUE, 3, 0x1100, false, "", {}, 0},
      {"an index in kind 9", TRUE, 9, 0x1100, false, "", {}, 0},
      {"an index in kind 4", TRUE, 4, 0x1100, false, "势", {40003}, 0},
      {"Hong Kong in kind 4", FALSE, 4, 0x2101, false, "笔势买卖关值", {40001, 40003, 40014, 40015, 40018, 40020}, 0},
      {"Hong Kong kind 3 instrument",
       FALSE,
       4,
       0x2103,
       false,
       "笔势买卖关值",
       {40001, 40003, 40014, 40015, 40018, 40023},
       0},
      {"futures in kind 4", FALSE, 4, 0x4101, false, "笔势", {40025, 40003}, 0},
      {"gold in a tick kind", FALSE, 6, 0x6100, false, "笔值", {40025, 40024}, 0},
      {"gold in kind 4", FALSE, 4, 0x6100, false, "笔势值", {40001, 40003, 40024}, 0},
  };
  for (const RebuildCase& c : cases) {
    // Made before the strip and destroyed at the end of the round, so one row's bit does not reach
    // the next row.
    CostBit cost(c.hideCost);
    CTabRight strip;
    // As a short, 0x8100 becomes -32512, so the forex rows also show that the market is recognised
    // from a negative value.
    EXPECT_EQ(strip.RebuildTabs(c.isIndex, c.kind, static_cast<short>(c.codeType)), c.result) << c.what;
    EXPECT_EQ(Names(strip), CString(c.names)) << c.what;
    EXPECT_EQ(strip.PanelIds(), c.ids) << c.what;
    EXPECT_EQ(strip.GetCurSel(), c.ids.empty() ? -1 : 0) << c.what << ": the first tab is chosen";
  }
}

TEST(TabRight, TheSameMarketAndKindKeepTheTabsAndTheChoice) {
  CostBit cost(false);
  CTabRight strip;
  strip.RebuildTabs(FALSE, 4, 0x1101);
  // Index 3 is panel 40032. Being away from the default 0, it would be seen to fall back if the
  // strip were rebuilt.
  strip.SetCurSel(3);
  // another instrument of the same market: nothing rebuilt
  EXPECT_EQ(strip.RebuildTabs(FALSE, 4, 0x1201), 0);
  EXPECT_EQ(strip.GetCurSel(), 3);
  EXPECT_EQ(strip.CurrentPanel(), 40032);
  // another market rebuilds, and so does another kind
  strip.RebuildTabs(FALSE, 4, 0x2101);
  EXPECT_EQ(strip.GetCurSel(), 0);
  EXPECT_EQ(strip.PanelIds().back(), 40020);
  // Again a choice other than 0, so that the change from kind 4 to kind 3 is seen to reset it.
  strip.SetCurSel(2);
  strip.RebuildTabs(FALSE, 3, 0x2101);
  EXPECT_EQ(strip.GetCurSel(), 0);
  EXPECT_EQ(Names(strip), CString("笔买卖关值"));
  // an index of that market and kind is rebuilt for all that
  strip.RebuildTabs(TRUE, 3, 0x2101);
  EXPECT_TRUE(strip.Tabs().empty());
}

TEST(TabRight, AddingAndNamingTabs) {
  CTabRight strip;
  EXPECT_TRUE(strip.AddTab("笔", 40001, -1));
  // True comes back though nothing is added, so the result says that the panel has a tab, not that
  // one was made.
  EXPECT_TRUE(strip.AddTab("X", 40001, 0)) << "a panel with a tab already";
  EXPECT_EQ(strip.Tabs().size(), 1u);
  EXPECT_EQ(strip.Tabs()[0].text, CString("笔"));
  // Panel -1 turns into id 40000, and the position 0 puts it before 40001.
  strip.AddPanelTab(-1, 0);
  EXPECT_EQ(strip.PanelIds(), (std::vector<int>{40000, 40001}));
  EXPECT_EQ(strip.FindTabByPanel(40001), 1);
  EXPECT_EQ(strip.FindTabByPanel(40002), -1);
  strip.SetCurSel(5);
  EXPECT_EQ(strip.GetCurSel(), -1) << "an index out of range chooses nothing";

  EXPECT_EQ(CTabRight::GetPanelName(40008, FALSE), CString("成本分布"));
  EXPECT_EQ(CTabRight::GetPanelName(40008, TRUE), CString("成"));
  EXPECT_EQ(CTabRight::GetPanelName(40031, FALSE), CString("买卖盘"));
  EXPECT_EQ(CTabRight::GetPanelName(40039, TRUE), CString("ETF"));
  EXPECT_EQ(CTabRight::GetPanelName(40005, TRUE), CString());
}

TEST(TabRight, TheOwnersDefaultSetLeavesOutTheCostDistributionWhereItDoesNotBelong) {
  struct {
    int pageKind;
    bool hideCost;
    std::vector<int> ids;
  } const cases[] = {
      {10, false, {40001, 40004, 40034, 40032, 40008, 40030}},
      {10, true, {40001, 40004, 40034, 40032, 40030}},
      {3, false, {40001, 40004, 40034, 40032, 40030}},
      {0, false, {40001, 40004, 40034, 40032, 40030}},
  };
  for (const auto& c : cases) {
    CostBit cost(c.hideCost);
    CTabRight strip;
    // A null list asks for the default set. The result is the number of tabs: 6 for page kind 10
    // with the bit clear, 5 in the other rows.
    EXPECT_EQ(strip.SetOwnerView(nullptr, c.pageKind), static_cast<int>(c.ids.size()));
    EXPECT_EQ(strip.PanelIds(), c.ids) << "page kind " << c.pageKind;
  }
  CTabRight listed;
  const std::vector<int> ids = {40003, 40001, 40003};
  // The second 40003 is dropped, so three ids give two tabs in the order in which they first
  // appear.
  EXPECT_EQ(listed.SetOwnerView(&ids, 10), 2) << "one tab per panel";
  EXPECT_EQ(listed.PanelIds(), (std::vector<int>{40003, 40001}));
}

TEST(TabRight, TheRightViewRebuildsItsStripForThePageItServes) {
  CostBit cost(false);
  pagetest::PageFrame frame;
  std::unique_ptr<CWnd> made(CViewRight::MakeInPanel(&frame, 2));
  auto* right = dynamic_cast<CViewRight*>(made.get());
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(right->StripTabs(), CViewRight::DefaultTabs());
  EXPECT_EQ(right->TabLabel(40008), CString("成"));

  // a page without an instrument: a share that is no index
  right->RebuildStrip(FALSE, 4, 0x1000);
  EXPECT_EQ(right->StripTabs(), (std::vector<int>{40001, 40003, 40004, 40032, 40030, 40034, 40008}));
  EXPECT_EQ(right->CurrentTab(), 40001);
  // The view chooses by panel id, not by index. 40030 is not the first tab, so its survival below
  // shows that the strip was kept.
  right->OnTabChosen(40030);
  right->RebuildStrip(FALSE, 4, 0x1201);
  EXPECT_EQ(right->CurrentTab(), 40030) << "the same market keeps the chosen tab";
  right->RebuildStrip(TRUE, 4, 0x1100);
  EXPECT_EQ(right->StripTabs(), (std::vector<int>{40003}));
  EXPECT_EQ(right->CurrentTab(), 40003);
  right->RebuildStrip(TRUE, 3, 0x1100);
  EXPECT_TRUE(right->StripTabs().empty());
  EXPECT_EQ(right->CurrentTab(), 0);
  // The view answers with panel ids, so 0 can stand for no tab; the strip itself works with
  // indices and uses -1.
  EXPECT_EQ(right->TabAt(CPoint(5, 5)), 0) << "an empty strip hits no tab";
  // The window goes before the unique_ptr frees its object, and before the frame, which was
  // declared earlier and so outlives both.
  made->DestroyWindow();
}

}  // namespace tab_right_tests
