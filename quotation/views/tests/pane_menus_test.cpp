// The pane menus a page chooses by its unit kind, and the resources of the
// right-hand panel's and the index pages' menus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quotation/views/ViewCutPage.h"

namespace pane_menus_tests {

class KindPage : public CViewCutPage {
 public:
  bool right = false;
  bool IsRightHandView() const override { return right; }
};

std::vector<UINT> ItemIds(UINT menuId) {
  CMenu menu;
  std::vector<UINT> ids;
  if (!menu.LoadMenu(menuId)) return ids;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return ids;
  for (int i = 0; i < popup->GetMenuItemCount(); ++i) ids.push_back(popup->GetMenuItemID(i));
  return ids;
}

// The index pages show 大盘分析 whatever their pane names; a right-hand view
// shows its panel's menu on kind 15, and on kinds 3 and 4 (or before it
// knows the kind of the page it serves) where its pane names none;
// everything else keeps the pane's own (-1: none).
TEST(PaneMenus, TheUnitKindChoosesThePanesMenu) {
  const struct {
    int kind;
    bool right;
    int paneMenu;
    int expected;
  } cases[] = {
      {6, false, -1, 26036},     {9, false, 24400, 26036}, {7, true, -1, 26036},     {15, true, 26039, 26007},
      {15, false, 26039, 26039}, {3, true, -1, 26007},     {3, true, 26006, 26006},  {4, true, -1, 26007},
      {5, true, -1, -1},         {3, false, -1, -1},       {4, false, 24400, 24400}, {17, true, -1, -1},
      {0, true, -1, 26007},      {0, false, -1, -1},
  };
  for (const auto& c : cases) {
    KindPage page;
    page.pageKind = c.kind;
    page.right = c.right;
    EXPECT_EQ(c.expected, page.PaneMenuId(c.paneMenu)) << "kind " << c.kind << (c.right ? " right-hand" : "");
  }
}

// An index display shown on a chart page makes it a unit of that index's
// kind: the index menu, but not for the displays of no unit (24, 33, 34).
TEST(PaneMenus, AnIndexDisplayShownOnAChartPageGivesTheIndexMenu) {
  const struct {
    int32_t display;
    int unit;
  } cases[] = {{16, 6}, {18, 9}, {21, 7}, {27, 9}, {29, 6}, {32, 7}, {24, 4}, {33, 4}, {34, 4}, {105, 4}};
  for (const auto& c : cases) {
    KindPage page;
    page.pageKind = 4;
    page.displayRequest.kind = c.display;
    EXPECT_EQ(c.unit, page.MenuUnitKind()) << c.display;
    EXPECT_EQ(c.unit == 4 ? 24400 : 26036, page.PaneMenuId(24400)) << c.display;
  }
}

// The right-hand panel's sub-pages in their order, and the nineteen index
// displays whose checks the index pages set (28449 + the display kind).
TEST(PaneMenus, ThePanelAndIndexMenusHoldTheirCommands) {
  EXPECT_EQ((std::vector<UINT>{40001, 40002, 40003, 40004, 40034, 40030, 40032, 40008}),
            ItemIds(cutpage::RightPanelMenu));
  std::vector<UINT> displays;
  for (UINT id : ItemIds(cutpage::IndexAnalysisMenu))
    if (id != 0) displays.push_back(id);
  ASSERT_EQ(19u, displays.size());
  for (size_t i = 0; i < displays.size(); ++i)
    EXPECT_EQ(cutpage::IndexAnalysisCheckBase + cutpage::FirstIndexDisplayKind + i, displays[i]) << i;
  EXPECT_EQ(cutpage::FirstIndexDisplay, displays.front());
  EXPECT_EQ(cutpage::LastIndexDisplay, displays.back());
}

}  // namespace pane_menus_tests
