// The page's context menu as it is completed for what the page shows.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "quotation/grid/QVGridCtrl.h"
#include "quotation/views/ViewCutPage.h"

namespace page_menu_tests {

// A report table of a given class name, with rows or without.
class NamedGrid : public CQVGridCtrl {
 public:
  // The runtime class is filled in by hand so that one C++ type can appear under whatever class
  // name a case needs, with CQVGridCtrl still as its base. Only the pointer to the name is kept,
  // so the string must outlive the grid; the tests pass literals.
  NamedGrid(const char* className, int rows, int fields) : fields_(fields) {
    runtime_ = {className, static_cast<int>(sizeof(NamedGrid)), 0xFFFF,
                nullptr,   &CQVGridCtrl::classCQVGridCtrl,      nullptr};
    // One row more than asked for, because the first is the fixed heading: `rows` 3 makes four
    // rows, and 0 leaves the heading alone.
    SetRowCount(rows + 1);
    SetFixedRowCount(1);
  }
  CRuntimeClass* GetRuntimeClass() const override { return const_cast<CRuntimeClass*>(&runtime_); }
  int CanSwitchFieldSet() override { return fields_; }

 private:
  CRuntimeClass runtime_;
  int fields_;
};

// A page whose table is set from outside. One pointer drives both answers: while `grid` is null
// the page is no report page and has no table. The page does not own the grid.
class ReportPage : public CViewCutPage {
 public:
  CWnd* grid = nullptr;
  bool IsReportPage() const override { return grid != nullptr; }
  CWnd* GetTableGrid() override { return grid; }
};

// The menu's texts in order, "-" for a separator, a sub-menu as "[text]".
std::vector<std::string> Texts(CMenu* menu) {
  std::vector<std::string> texts;
  for (int at = 0; at < menu->GetMenuItemCount(); ++at) {
    CString text;
    menu->GetMenuString(at, text, MF_BYPOSITION);
    if (menu->GetMenuState(at, MF_BYPOSITION) & MF_SEPARATOR) texts.push_back("-");
    else if (menu->GetSubMenu(at)) texts.push_back("[" + std::string(text) + "]");
    else texts.push_back(std::string(text));
  }
  return texts;
}

// Loads a fresh menu on each call, so the changes made for one case cannot leak into the next. The
// texts are copied out before the local menu is destroyed. A menu that fails to load yields a
// marker text, which shows up as a plain mismatch in the test.
std::vector<std::string> Completed(ReportPage& page, UINT menuId) {
  CMenu menu;
  if (!menu.LoadMenu(menuId) || !menu.GetSubMenu(0)) return {"<no menu>"};
  page.CompletePageMenu(menu.GetSubMenu(0), menuId);
  return Texts(menu.GetSubMenu(0));
}

}  // namespace page_menu_tests

using namespace page_menu_tests;

TEST(PageContextMenu, MenuIdsPassTheFramesMapping) {
  // The first four ids move up by one and the last three stay as they are. 24601 appears on both
  // sides, so mapping an id that was already mapped changes nothing.
  const struct {
    UINT given, loaded;
  } cases[] = {{24300, 24301}, {24400, 24401}, {24600, 24601}, {24610, 24611},
               {26036, 26036}, {26030, 26030}, {24601, 24601}};
  for (const auto& c : cases) EXPECT_EQ(c.loaded, pagemenu::MapMenuId(c.given)) << c.given;
  CViewCutPage page;
  EXPECT_EQ(31906u, page.PageMenuId(31906)) << "a page of its own keeps the table menu";
  EXPECT_EQ(24601u, page.PageMenuId(0));
}

TEST(PageContextMenu, TheReportTablesBringTheirOwnItems) {
  // the page menu without a table loses the field items, the separator at
  // position 9 and the unit operations
  {
    ReportPage page;
    const std::vector<std::string> expected = {
        "返回\tEsc",    "-", "品种资料", "所属板块", "[加入到板块]", "加入到自选板块\tIns",
        "批量加入板块", "-", "全屏显示", "打印",     "打印预览"};
    EXPECT_EQ(expected, Completed(page, 24601));
  }
  // The lists are compared item by item, separators included, so the two neighbouring "-" of
  // CGridPhaseReport are part of the expected result. CGridIntensityReport appears under both menu
  // ids because its two items come in a different order in each.
  const struct {
    const char* grid;
    int rows;
    UINT menu;
    std::vector<std::string> expected;
  } cases[] = {
      {"CGridIntensityReport",
       3,
       31906,
       {"返回（&B）", "-", "设定强度参数", "时间股票设置", "-", "加入到自选板块\tIns", "批量加入板块"}},
      {"CGridTechSortResult",
       3,
       31906,
       {"返回（&B）", "-", "时间股票设置", "更改分析指标", "添加分析指标", "-", "加入到自选板块\tIns", "批量加入板块"}},
      {"CGridPhaseReport", 3, 31906, {"返回（&B）", "-", "-", "加入到自选板块\tIns", "批量加入板块"}},
      // an empty table is filled from a file instead of in batches
      {"CQVGridCtrl", 0, 31906, {"返回（&B）", "-", "加入到自选板块\tIns", "从文件导入..."}},
      {"CGridIntensityReport",
       3,
       24601,
       {"返回\tEsc", "-", "品种资料", "所属板块", "[加入到板块]", "加入到自选板块\tIns", "批量加入板块", "-",
        "设置显示字段...", "-", "时间股票设置", "设定强度参数", "全屏显示", "-", "打印", "打印预览"}},
  };
  for (const auto& c : cases) {
    // The grid is declared before the page that points to it, so it is destroyed after the page.
    NamedGrid grid(c.grid, c.rows, 1);
    ReportPage page;
    page.grid = &grid;
    EXPECT_EQ(c.expected, Completed(page, c.menu)) << c.grid << " " << c.menu;
  }
}

TEST(PageContextMenu, AUserBlocksReportOffersItsBlockOperations) {
  NamedGrid grid("CQVGridCtrl", 2, 0);
  ReportPage page;
  page.grid = &grid;
  // The flags must be set before the menu is completed. With them a filled table offers both the
  // file import and the batch add, where the cases above show just one of the two.
  page.displayRequest.flags = 0x8300;
  const std::vector<std::string> texts = Completed(page, 31906);
  const std::vector<std::string> expected = {"返回（&B）",    "-",           "从板块中删除", "自选板块",
                                             "从文件导入...", "批量加入板块"};
  EXPECT_EQ(expected, texts) << "the self-block item gives way to the block's own";
}
