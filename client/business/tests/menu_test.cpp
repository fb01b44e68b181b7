// The function menu: a menu file filtered by the commands that may be shown,
// the per-command rules and the customer's rights; the tree built from the
// rights list when there is no usable file; the customer-menu query.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "client/business/MenuMgr.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "support.h"

using namespace businesstest;
using std::string;

namespace {

bool MenuTextHas(const string& text, const string& part) { return text.find(part) != string::npos; }

const char kMenuFile[] =
    "<?xml version=\"1.0\" encoding=\"GBK\"?>\n"
    "<main_menu>\n"
    "  <item id=\"\" menu_name=\"交易\" menu_key=\"M010000\">\n"
    "    <item id=\"10\" menu_name=\"持仓\" menu_key=\"M020100\" show=\"1\" short_cut=\"112\" menu_name_id=\"Posi\"/>\n"
    "    <item id=\"94\" menu_name=\"从不显示\" show=\"1\"/>\n"
    "    <item id=\"33\" menu_name=\"调试窗口\" show=\"1\"/>\n"
    "    <item id=\"70\" menu_name=\"定价交易\" show=\"1\"/>\n"
    "    <!-- a comment is no node and does not end the walk -->\n"
    "    <item id=\"52\" menu_name=\"代理客户\" show=\"1\"/>\n"
    "    <item id=\"16\" menu_name=\"有权的\" custom=\"1\" menu_key=\"M040000\" show=\"1\"/>\n"
    "    <item id=\"17\" menu_name=\"无权的\" custom=\"1\" menu_key=\"M099999\" show=\"1\"/>\n"
    "    <item id=\"2\" menu_name=\"文件不显示\" show=\"0\"/>\n"
    "    <item id=\"999\" menu_name=\"未列出的命令\" show=\"1\"/>\n"
    "    <item id=\"87\" menu_name=\"充抵品质押申请\" show=\"1\"/>\n"
    "  </item>\n"
    "  <ITEM ID=\"6\" MENU_NAME=\"查询\" show=\"1\" mode_create=\"1\" query_id=\"Q1\" unknown=\"x\">\n"
    "    <item id=\"7\" menu_name=\"子项\"/>\n"
    "    text that ends the walk over this level\n"
    "    <item id=\"8\" menu_name=\"读不到\"/>\n"
    "  </ITEM>\n"
    "</main_menu>\n";

// The commands of the tree that are shown, in tree order.
void CollectShown(const MenuItem& item, std::vector<int>& out) {
  for (const auto& child : item.children) {
    if (child->command != 0 && child->show) out.push_back(child->command);
    CollectShown(*child, out);
  }
}

std::vector<int> Shown() {
  std::vector<int> out;
  if (const MenuItem* root = CMenuMgr::GetInstance().GetRoot()) CollectShown(*root, out);
  return out;
}

void SetAcctType(const string& type) {
  RspLogin login;
  login.acct_type = type;
  CAppContext::Instance().SetLoginInfo(login);
}

class MenuFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mkdir((folder.Path() + "Setting").c_str(), 0755), 0);
    testsupport::WriteFile(folder.Path() + "Setting/Menu.xml", kMenuFile);
  }
  void TearDown() override {
    CConfigMgr::Instance().m_DebugWindow = false;
    SetAcctType("");
    CMenuMgr::GetInstance().Clear();
  }
  ProgramFolderScope folder;
};

// The file's items filtered by the showable commands, the debug option, the
// account type and the rights; the walk over a level ends at the first node
// that is not an "item" element.
TEST_F(MenuFile, ShownCommandsByRightsAndRules) {
  struct {
    const char* name;
    const char* rights;
    bool debugWindow;
    const char* acctType;
    std::vector<int> shown;
  } cases[] = {
      {"rights without the custom item's code", "M040000｜∧M020100｜∧", false, "1", {1034, 1094, 1040, 1030, 1031}},
      {"no rights: custom items stay", "", true, "2", {1034, 1057, 1094, 1076, 1040, 1041, 1030, 1031}},
      {"rows without a code give no rights", "｜∧", false, "2", {1034, 1094, 1076, 1040, 1041, 1030, 1031}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    CConfigMgr::Instance().m_DebugWindow = row.debugWindow;
    SetAcctType(row.acctType);
    ASSERT_TRUE(CMenuMgr::GetInstance().Initialize(ParseList(row.rights)));
    EXPECT_EQ(Shown(), row.shown);
  }

  CMenuMgr& menus = CMenuMgr::GetInstance();
  const MenuItem* position = menus.GetMenuItem(1034);
  ASSERT_NE(position, nullptr);
  EXPECT_EQ(position->menuName, "持仓");
  EXPECT_EQ(position->menuNameId, "Posi");
  EXPECT_EQ(position->shortcut, 112);
  EXPECT_EQ(position->parent->menuKey, "M010000");
  EXPECT_EQ(position->parent->parent, menus.GetRoot());
  const MenuItem* query = menus.GetMenuItem(1030);
  ASSERT_NE(query, nullptr);
  EXPECT_TRUE(query->modeCreate);
  EXPECT_EQ(query->queryId, "Q1");
  EXPECT_EQ(query->shortcut, -1);
  EXPECT_FALSE(menus.IsMenuShown(1118)) << "1116 to 1124 are never shown";
  EXPECT_FALSE(menus.IsMenuShown(2023)) << "a command outside the showable list";
  EXPECT_FALSE(menus.IsMenuShown(1111)) << "the forex collateral pledge is none of them either";
  EXPECT_FALSE(menus.IsMenuShown(1026)) << "the file's show=\"0\" stays";
  EXPECT_EQ(menus.GetMenuItem(0), nullptr);
  EXPECT_EQ(menus.GetMenuItem(1032), nullptr) << "items after the text are not read";
  EXPECT_EQ(menus.GetRoot()->children.size(), 2u);
  EXPECT_EQ(menus.GetRoot()->children[1]->children.size(), 1u);
}

// Without a usable file the tree comes from rows of ten cells of the rights
// list; unknown codes are logged and skipped; an unknown parent ends the
// build, and only attached items are reachable by command.
TEST(MenuFallback, TreeFromTheRightsList) {
  ProgramFolderScope folder;  // no Menu.xml
  CMenuMgr& menus = CMenuMgr::GetInstance();
  EXPECT_FALSE(menus.Initialize(ArrayListMsg()));
  EXPECT_EQ(menus.GetRoot(), nullptr);

  const std::size_t mark = LogMark();
  ASSERT_TRUE(
      menus.Initialize(ParseList("M070000｜报表｜｜｜｜｜｜｜Q0｜｜∧"
                                 "M070100｜日报｜M070000｜｜｜｜cls.report.Daily｜｜｜｜∧"
                                 "M070200｜月报｜M070000｜｜｜｜｜｜RptMonth｜｜∧"
                                 "M070300｜结算｜M070000｜｜｜｜｜｜RptAcctSettleCollectTrader｜｜∧"
                                 "M999999｜未配置｜｜｜｜｜｜｜Q9｜｜∧"
                                 "M070400｜九列｜M070000｜｜｜｜｜｜Q4｜∧"
                                 "M080000｜查询｜｜｜｜｜｜｜Q8｜｜∧")));
  EXPECT_TRUE(MenuTextHas(LogSince(mark), "未配置权限菜单项[菜单ID: M999999]数据")) << LogSince(mark);
  const MenuItem* root = menus.GetRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->menuName, "权限菜单");
  EXPECT_TRUE(root->modeCreate);
  ASSERT_EQ(root->children.size(), 2u);
  const MenuItem& reports = *root->children[0];
  ASSERT_EQ(reports.children.size(), 3u);
  EXPECT_EQ(reports.children[0]->queryId, "Daily");
  EXPECT_EQ(reports.children[0]->command, 1041);
  EXPECT_EQ(menus.GetMenuItem(1041), nullptr) << "an item named by its class is not reached by command";
  ASSERT_NE(menus.GetMenuItem(1042), nullptr);
  EXPECT_EQ(menus.GetMenuItem(1042)->parent, &reports);
  EXPECT_TRUE(menus.GetMenuItem(1042)->modeCreate);
  EXPECT_EQ(menus.GetMenuItem(1044), nullptr);
  EXPECT_EQ(root->children[1]->menuKey, "M080000");

  // The parent comes later: the build stops, and the dropped item is not
  // reachable by its command.
  EXPECT_FALSE(
      menus.Initialize(ParseList("M070200｜月报｜M070000｜｜｜｜｜｜RptMonth｜｜∧"
                                 "M070000｜报表｜｜｜｜｜｜｜Q0｜｜∧")));
  EXPECT_EQ(menus.GetMenuItem(1042), nullptr);
  ASSERT_NE(menus.GetRoot(), nullptr);
  EXPECT_TRUE(menus.GetRoot()->children.empty());
  menus.Clear();
}

// A menu file without "main_menu", or no file: the rights list decides.
TEST(MenuFallback, UnusableFiles) {
  ProgramFolderScope folder;
  ASSERT_EQ(mkdir((folder.Path() + "Setting").c_str(), 0755), 0);
  const ArrayListMsg rights = ParseList("M020100｜持仓｜｜｜｜｜｜｜Q｜｜∧");
  for (const char* file : {"<menu><item id=\"10\"/></menu>", "<main_menu><item id=\"10\"", ""}) {
    SCOPED_TRACE(file);
    testsupport::WriteFile(folder.Path() + "Setting/Menu.xml", file);
    ASSERT_TRUE(CMenuMgr::GetInstance().Initialize(rights));
    EXPECT_EQ(CMenuMgr::GetInstance().GetRoot()->menuName, "权限菜单");
    EXPECT_NE(CMenuMgr::GetInstance().GetMenuItem(1034), nullptr);
  }
  CMenuMgr::GetInstance().Clear();
}

using CustomerMenus = ServerTest;

// The customer-menu list is queried while it is empty (a failure gives an
// empty list), then kept; the request sends the scope as the digit "1".
TEST_F(CustomerMenus, QueriedUntilObtainedThenKept) {
  CMenuMgr& menus = CMenuMgr::GetInstance();
  ArrayListMsg out = ParseList("stale｜∧");
  menus.GetCustMenuList(out);
  EXPECT_EQ(out.size(), 0u);
  server.Answer("1012", "@code=00000000\n@list alm_menu_info\nM040000|出入金\nM050000|报表\n@end\n");
  menus.GetCustMenuList(out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out.GetStringEx(1, 1), "报表");
  menus.GetCustMenuList(out);
  const auto requests = server.Requests("1012");
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_TRUE(MenuTextHas(requests[1], "#apply_scope=1#")) << requests[1];
  EXPECT_TRUE(MenuTextHas(requests[1], "#oper_flag=3#")) << requests[1];
}

}  // namespace
