// The tables' context menus and setting dialogs: the report header menu
// with its field sets, the detail body menu only when the program holds it,
// other tables asking the page around them, the ranking menu with its
// blocks, and what the tables do after the two setting dialogs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quotation/chart/ChartItems.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/grid/CompositeRanking.h"
#include "quotation/grid/QVGridTable.h"
#include "quotation/grid/TableHost.h"
#include "support.h"

namespace {

// The entries of a popup, "id text" each, submenus as "[text: ...]".
std::string Entries(CMenu* popup) {
  // Calls itself for submenus, so a nested menu becomes one string that can be compared whole. For
  // example, a submenu with one entry gives "[text: 26258 自选股; ]". A submenu's own entry shows no
  // id.
  std::string out;
  for (int i = 0; i < popup->GetMenuItemCount(); ++i) {
    CString text;
    popup->GetMenuString(i, text, MF_BYPOSITION);
    if (CMenu* sub = popup->GetSubMenu(static_cast<int>(i))) out += "[" + std::string(text) + ": " + Entries(sub) + "]";
    else out += std::to_string(popup->GetMenuItemID(static_cast<int>(i))) + " " + std::string(text) + "; ";
  }
  return out;
}

// Keeps what a table would show instead of showing it.
template <class Base>
class Recording : public Base {
 public:
  // Turns the popup into text at once, while it still exists. Really showing it would hold the
  // test up until someone closed the menu.
  void TrackTableMenu(CMenu* popup, CPoint, CWnd* owner) override {
    shown.push_back(Entries(popup));
    owners.push_back(owner);
  }
  int IsReportTable() override { return report; }
  int IsDetailTable() override { return detail; }
  CString GetDefaultTabTitle() override { return tab; }
  int ApplyFieldSet(const CString& name) override {
    applied.push_back(std::string(name));
    return 1;
  }
  std::vector<std::string> shown;
  std::vector<CWnd*> owners;
  std::vector<std::string> applied;
  int report = 0, detail = 0;
  CString tab;
};

class MenuHost : public TableHost {
 public:
  MenuHost() { InstallTableHost(this); }
  ~MenuHost() override { InstallTableHost(nullptr); }
  CWnd* GetActiveChildFrame() override { return frame; }
  bool ShowParentPageMenu(CWnd*, CPoint point) override {
    pageMenus.push_back(point);
    return true;
  }
  // The ids count up from the first one the table hands over: the ranking menu passes 26258, so
  // the two blocks get 26258 and 26259.
  void BuildBlockMenu(CMenu* menu, UINT first) override {
    menu->AppendMenu(MF_STRING, first, "自选股");
    menu->AppendMenu(MF_STRING, first + 1, "有色金属");
  }
  // Counted before the answer is given, so cancelled dialogs count too.
  bool RunTableSettingDialog(CWnd*) override {
    ++tableDialogs;
    return answer;
  }
  bool RunColumnSettingDialog(CWnd*, const CString& group, const CString& title) override {
    columnDialogs.push_back(std::string(group) + "/" + std::string(title));
    return answer;
  }
  CWnd* frame = nullptr;
  std::vector<CPoint> pageMenus;
  int tableDialogs = 0;
  std::vector<std::string> columnDialogs;
  // What both dialogs answer: true as if confirmed, false as if cancelled.
  bool answer = true;
};

class TableMenus : public ::testing::Test {
 protected:
  // Gives any kind of table three empty rows and returns it with its own type, so a test can still
  // reach the members that Recording adds.
  template <class Table>
  Table* Make(Table* table) {
    table->AddColumn(ColumnId::Name);
    table->AddColumn(ColumnId::Price);
    EXPECT_NE(0u, table->Create(CRect(0, 0, 400, 300), &host, 0));
    GridTableInit setup;
    setup.rows = 3;
    table->InitTable(setup);
    return table;
  }
  TestLook look;
  TempProgramFolder folder;
  HostWindow host;
  MenuHost menus;
};

TEST_F(TableMenus, OnlyReportTablesShowTheHeaderMenu) {
  auto* table = Make(new Recording<CQVGridTable>);
  table->OnHeaderContextMenu(10, 5, "现价");
  EXPECT_TRUE(table->shown.empty()) << "a plain table has no header menu";
  table->report = 1;
  table->OnHeaderContextMenu(10, 5, "现价");
  ASSERT_EQ(table->shown.size(), 1u);
  // rfind with position 0 tests the beginning only, so the entries after the first can change
  // without breaking this test.
  EXPECT_EQ(table->shown[0].rfind("27442 设置显示字段; ", 0), 0u) << table->shown[0];
  EXPECT_EQ(table->owners[0], table);
}

TEST_F(TableMenus, DetailTablesNeedTheirMenuAndOthersAskThePage) {
  auto* detail = Make(new Recording<CQVGridTable>);
  detail->detail = 1;
  detail->OnContextMenu(30, 40);
  EXPECT_TRUE(detail->shown.empty()) << "menu 26017 is not among the program's resources";
  // A detail table without its menu shows nothing at all; it does not fall back to the page's menu
  // as the plain table below does.
  EXPECT_TRUE(menus.pageMenus.empty());
  auto* other = Make(new Recording<CQVGridTable>);
  other->OnContextMenu(30, 40);
  ASSERT_EQ(menus.pageMenus.size(), 1u);
  EXPECT_EQ(menus.pageMenus[0], CPoint(30, 40));
}

TEST_F(TableMenus, TheRankingMenuOffersTheBlocksForTheActiveFrame) {
  CWnd frame;
  frame.Create(nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), &host, 5);
  auto* table = Make(new Recording<CQelGridTableSpe>);
  table->OnContextMenu(0, 0);
  EXPECT_TRUE(table->shown.empty()) << "no active child frame, no menu";
  menus.frame = &frame;
  table->OnContextMenu(0, 0);
  ASSERT_EQ(table->shown.size(), 1u);
  EXPECT_EQ(table->shown[0],
            "30020 返回\tEsc; 30024 分时走势\tF5; 30023 技术分析\tF5; 30025 品种资料\tF10; 30056 所属板块...\tCtrl+R; "
            "[加入到板块...\tCtrl+Z: 26258 自选股; 26259 有色金属; ]");
  // The commands of this menu go to the active frame, unlike the header menu, which the table owns
  // itself.
  EXPECT_EQ(table->owners[0], &frame);
  // The blocks are global and outlast this test, so their owner is cleared to keep later tests
  // from finding this test's table.
  for (CompositeRankingBlock& block : g_CompositeRankingBlocks) block.owner = nullptr;
}

TEST_F(TableMenus, TheSettingDialogsApplyTheFieldSetAndTheColumnDefinitions) {
  auto* table = Make(new Recording<CQVGridTable>);
  table->tab = "黄金";
  menus.answer = false;
  table->OnTableCommand(27442);
  EXPECT_TRUE(table->applied.empty()) << "cancelled";
  menus.answer = true;
  table->OnTableCommand(27442);
  EXPECT_EQ(table->applied, (std::vector<std::string>{"黄金"}));
  table->tab = "";
  table->OnTableCommand(27442);
  EXPECT_EQ(table->applied.size(), 1u) << "no tab title, no field set";
  // The cancelled run and the one without a tab title are counted too: the dialog opens each time,
  // and just what follows it differs.
  EXPECT_EQ(menus.tableDialogs, 3);

  // The column settings of the right-clicked 现价.
  const int price = table->FindColumnIndex(ColumnId::Price);
  // Stands in for the right click on a heading, which is what normally stores this column.
  table->m_nMenuColumn = static_cast<short>(price);
  ColumnItem* item = table->GetColumnItem(price);
  ASSERT_NE(item, nullptr);
  ColProperty* definition = item->GetProperty();
  ASSERT_NE(definition, nullptr);
  // Kept so that the definition can be put back after the check; later steps and other tables may
  // read the same one.
  const signed char width = definition->width;
  const int before = table->GetColumnWidth(price);
  // The recording dialog edits nothing, so the change is made beforehand. The command must then
  // carry it from the definition to the column.
  definition->width = static_cast<signed char>(width + 10);
  table->OnTableCommand(27443);
  ASSERT_EQ(menus.columnDialogs.size(), 1u);
  EXPECT_EQ(menus.columnDialogs[0], std::string(GetColumnGroupName(ColumnId::Price)) + "/现价");
  EXPECT_GT(table->GetColumnWidth(price), before) << "the definition's new width";
  definition->width = width;
  // the definition's colour item colours the column's cells; automatic takes it away
  GetPublicData()->InitProperties();
  // Must hold before back() is called, which is undefined on an empty list.
  ASSERT_FALSE(GetPublicData()->GetColorList().empty());
  ColorProperty* colour = GetPublicData()->GetColorList().back();
  // The definition names its colour by id, not by its place in the list.
  definition->colourIndex = colour->id;
  table->OnTableCommand(27443);
  // The item points at the colour inside the property instead of holding a copy, so the addresses
  // are compared.
  EXPECT_EQ(item->textColorRef, &colour->colour);
  definition->colourIndex = -1;
  table->OnTableCommand(27443);
  EXPECT_EQ(item->textColorRef, nullptr);
  table->m_nMenuColumn = 40;  // no such column
  table->OnTableCommand(27443);
  // The three are the width, colour and automatic runs. Column 40 has no item, so the command ends
  // before the dialog opens.
  EXPECT_EQ(menus.columnDialogs.size(), 3u) << "nothing without a column item";
}

}  // namespace
