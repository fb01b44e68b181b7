// The insert-content items and menu, and the menu flattener.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "quotation/views/InsertContent.h"

namespace {

// Checks a registry of menu items looked up by id, the menus built from it, and the walk that
// turns a nested menu into a flat list of text, id and level. The registry outlives a single test:
// building it or asking for the content menu fills it, a lookup reads it, and destroying empties
// it until the menu is asked for again. The helper here runs the walk from level 0, and the menu
// test tallies its list by id.
std::vector<OutMenuInfo> Flatten(CMenu* menu, bool skipDisabled = false) {
  std::vector<OutMenuInfo> list;
  int count = 0;
  // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and so need a
  // void function.
  EXPECT_TRUE(ListMenuItems(list, count, menu, 0, skipDisabled));
  EXPECT_EQ(static_cast<int>(list.size()), count);
  return list;
}

CString CodeOf(const DisplayRequest& request) { return FixedText(request.code.code, sizeof request.code.code); }

}  // namespace

TEST(InsertContent, ItemsByIdCarryTheirTemplates) {
  BuildInsertContentMenu();
  // 40535 lies between the registered ids 40533 and 40536, so the lookup has to match the id
  // exactly, not a range.
  EXPECT_EQ(nullptr, FindInsertContent(40535));
  EXPECT_EQ(nullptr, FindInsertContent(12345));
  struct Case {
    int32_t id;
    const char* text;
    const char* viewClass;
    int32_t kind;
    uint32_t flags;
    const char* code;
  } cases[] = {
      {40536, "日线图", "CViewQuote", 105, 6, "000001"},
      {40533, "走势图", "CViewQuote", 96, 48, "000001"},
      {40537, "大盘分析", "CViewQuote", 17, 0, "1A0001"},
      {40531, "行情报价表", "CViewReport", 130, 6, "1A0001"},  // registered only
      {40584, "成交明细表", "CViewDetail", 80, 96, "000001"},
      {40585, "分价表", "CViewDetail", 80, 96, "000001"},
      {40542, "分笔明细", "CViewRight", 0, 40010, "000001"},
      {40553, "股票信息", "CViewRight", 0, 0, "000001"},
      {40563, "港股信息", "CViewRight", 0, 0, "0001"},
      // The gold group's own ids.
      {40581, "报价", "CViewRight", 0, 40026, "000001"},
      {40586, "多空统计表", "CViewRight", 0, 40028, "000001"},
      {40587, "黄金信息", "CViewRight", 0, 0, "9001"},
  };
  for (const Case& c : cases) {
    const InsertContentItem* item = FindInsertContent(c.id);
    // Stops the test here on a missing item, because the checks below dereference it.
    ASSERT_NE(nullptr, item) << c.id;
    EXPECT_EQ(CString(c.text), item->text) << c.id;
    EXPECT_EQ(CString(c.viewClass), item->viewClass) << c.id;
    EXPECT_EQ(c.kind, item->request.kind) << c.id;
    if (c.id != 40531) {
      EXPECT_EQ(c.flags, item->request.flags) << c.id;
      EXPECT_EQ(CString(c.code), CodeOf(item->request)) << c.id;
    }
    // The item's own flags are apart from its request's: 40536 has 6 in the request and 0 here.
    EXPECT_EQ(0, item->flags) << c.id;
  }
  EXPECT_EQ(0x1101, static_cast<uint16_t>(FindInsertContent(40584)->request.code.type));
  EXPECT_EQ(0x6100, static_cast<uint16_t>(FindInsertContent(40594)->request.code.type));
  EXPECT_EQ(272, FindInsertContent(40532)->request.kind);
}

TEST(InsertContent, TheMenuListsEachIdOnceButTheSharedInformationEntries) {
  CMenu* menu = GetInsertContentMenu();
  ASSERT_NE(nullptr, menu);
  std::vector<OutMenuInfo> list = Flatten(menu);
  std::vector<std::string> top;
  std::map<int32_t, int> uses;
  // The heading of a sub-menu is listed with id -1, so headings stay out of the tally.
  for (const OutMenuInfo& entry : list)
    if (entry.id != -1) ++uses[entry.id];
  // The content pop-up's own entries, in order.
  for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
    // Goes by position through the outermost level alone, so a pop-up gives just its heading,
    // while the flat list also holds what is inside.
    CString text;
    menu->GetMenuString(i, text, MF_BYPOSITION);
    top.push_back(std::string(text));
  }
  EXPECT_EQ((std::vector<std::string>{"行情报价表", "走势图", "多日分时图", "日线图", "大盘分析", "成交明细表",
                                      "股票信息", "港股信息", "股证信息", "期货信息", "外汇信息", "黄金信息"}),
            top);
  EXPECT_EQ(4, uses[40542]);  // "分笔明细" in four groups
  EXPECT_EQ(5, uses[40543]);
  EXPECT_EQ(6, uses[40544]);
  for (const auto& use : uses)
    if (use.first < 40542 || use.first > 40544) {
      EXPECT_EQ(1, use.second) << use.first;
    }
  EXPECT_EQ(1, uses[40584]);  // only "成交明细表"
  // Has to come after the loop over the tally: operator[] inserts a missing id with 0, which the
  // loop would then report as not 1.
  EXPECT_EQ(0, uses[40585]);  // registered, not listed
  EXPECT_EQ(1, uses[40586]);

  // Each call hands out a fresh copy with the same entries.
  CMenu* again = GetInsertContentMenu();
  ASSERT_NE(nullptr, again);
  EXPECT_EQ(list.size(), Flatten(again).size());
  ASSERT_NE(nullptr, GetUnitMenu());
  CString text;
  CMenu* first = GetUnitMenu()->GetSubMenu(0);
  ASSERT_NE(nullptr, first);
  first->GetMenuString(first->GetMenuItemCount() - 1, text, MF_BYPOSITION);
  EXPECT_EQ(CString("插入内容"), text);
}

TEST(InsertContent, DestroyingForgetsEveryItemAndTheNextUseRebuilds) {
  BuildInsertContentMenu();
  DestroyInsertContentMenu();
  // A lookup does not rebuild the registry, and neither does asking for the unit menu; asking for
  // the content menu does.
  EXPECT_EQ(nullptr, FindInsertContent(40536));
  EXPECT_EQ(nullptr, GetUnitMenu());
  ASSERT_NE(nullptr, GetInsertContentMenu());
  EXPECT_NE(nullptr, FindInsertContent(40536));
}

TEST(InsertContent, TheSixteenthEntryStartsANewColumnAndALaterIdReplaces) {
  CMenu menu;
  menu.CreatePopupMenu();
  DisplayRequest request;
  for (int i = 0; i < 31; ++i) AddInsertContentItem(50000 + i, "项", request, "CViewQuote", &menu, nullptr);
  // Columns hold 15 entries: positions 0 to 14, 15 to 29, then 30. With 31 entries the second
  // break shows too.
  for (UINT i = 0; i < 31; ++i)
    EXPECT_EQ(i == 15 || i == 30, (menu.GetMenuState(i, MF_BYPOSITION) & MF_MENUBREAK) != 0) << i;
  request.kind = 7;
  // With a null menu the item is registered without being appended anywhere, and the lookup by id
  // then gives this text and kind.
  AddInsertContentItem(50000, "新", request, "CViewDetail", nullptr, nullptr);
  EXPECT_EQ(CString("新"), FindInsertContent(50000)->text);
  EXPECT_EQ(7, FindInsertContent(50000)->request.kind);
}

TEST(MenuList, SubMenusSeparatorsLevelsAndSkippedItems) {
  CMenu menu, sub;
  menu.CreatePopupMenu();
  sub.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, 100, "甲");
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING | MF_GRAYED, 101, "灰");
  sub.AppendMenu(MF_STRING | MF_GRAYED, 200, "子灰");
  sub.AppendMenu(MF_STRING, 201, "子");
  // A pop-up is appended by its handle, passed where a command has its id; without the detach that
  // follows, both CMenu destructors would destroy that handle.
  menu.AppendMenu(MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(sub.GetSafeHmenu()), "组");
  sub.Detach();  // owned by `menu` now

  auto rows = [](const std::vector<OutMenuInfo>& list) {
    std::vector<std::string> out;
    for (const OutMenuInfo& e : list)
      out.push_back(std::string(e.text) + "/" + std::to_string(e.id) + "/" + std::to_string(e.level));
    return out;
  };
  std::vector<OutMenuInfo> list;
  int count = 0;
  // Positions count the skipped entry as well: the sub-menu is at position 3 behind the grayed
  // one, so its entries get level 4. The 7 passed in goes to the outer command and separator,
  // while the heading gets -1.
  ASSERT_TRUE(ListMenuItems(list, count, &menu, 7, true));
  // The grayed command is skipped at the top, but never inside a sub-menu;
  // the sub-menu's entries take its position + 1 as their level.
  EXPECT_EQ((std::vector<std::string>{"甲/100/7", "-/0/7", "组/-1/-1", "子灰/200/4", "子/201/4"}), rows(list));
  EXPECT_EQ(5, count);
  // A null menu is refused, and the count keeps the 5 of the call before.
  EXPECT_FALSE(ListMenuItems(list, count, nullptr, 0, false));
  EXPECT_EQ(5, count);
}
