// The menu helpers: copying a menu tree (futures left out of owner-drawn
// menus) and the command-state update over a tree.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <map>
#include <vector>

#include "quotation/controls/dialogs/SheetBases.h"
#include "quotation/shell/MenuFillers.h"
#include "quotation/shell/MenuFunctions.h"

using namespace qshell;

namespace {

// "text/id" per entry, a sub-menu's entries in brackets after it.
std::string Describe(CMenu* menu) {
  std::string out;
  for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
    CString text;
    menu->GetMenuString(i, text, MF_BYPOSITION);
    UINT id = menu->GetMenuItemID(static_cast<int>(i));
    if (!out.empty()) out += " ";
    if (id == static_cast<UINT>(-1)) {
      out += std::string(text) + "[" + Describe(menu->GetSubMenu(static_cast<int>(i))) + "]";
    } else if (id == 0) {
      out += "-";
    } else {
      out += std::string(text) + "/" + std::to_string(id);
    }
  }
  return out;
}

template <class Menu>
void FillSource(Menu& source) {
  source.CreatePopupMenu();
  CMenu inner, futures;
  inner.CreatePopupMenu();
  futures.CreatePopupMenu();
  inner.AppendMenu(MF_STRING, 11, "黄金");
  inner.AppendMenu(MF_STRING, 12, "期货报价");
  futures.AppendMenu(MF_STRING, 21, "甲");
  source.AppendMenu(MF_STRING, 1, "走势图");
  source.AppendMenu(MF_SEPARATOR, 0, nullptr);
  source.AppendMenu(MF_STRING, 2, "期货走势");
  source.AppendMenu(MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(inner.Detach()), "行情");
  source.AppendMenu(MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(futures.Detach()), "期货信息");
}

void DeleteAll(std::vector<CMenu*>& created) {
  for (CMenu* menu : created) {
    menu->Detach();
    delete menu;
  }
  created.clear();
}

}  // namespace

TEST(CopyMenuItems, OwnerDrawnSourcesLoseFuturesAtEveryLevelUnlessKept) {
  struct Case {
    bool ownerDrawn, keepFutures;
    const char* expected;
  } cases[] = {
      {false, false, "走势图/1 - 期货走势/2 行情[黄金/11 期货报价/12] 期货信息[甲/21]"},
      {true, true, "走势图/1 - 期货走势/2 行情[黄金/11 期货报价/12] 期货信息[甲/21]"},
      {true, false, "走势图/1 - 行情[黄金/11]"},
  };
  for (const Case& c : cases) {
    CMenu plain;
    CQelMenu ownerDrawn;
    CMenu* source = c.ownerDrawn ? static_cast<CMenu*>(&ownerDrawn) : &plain;
    if (c.ownerDrawn) FillSource(ownerDrawn);
    else FillSource(plain);
    CMenu destination;
    destination.CreatePopupMenu();
    std::vector<CMenu*> created{&destination};  // emptied by reset -1, not deleted
    EXPECT_EQ(1, CopyMenuItems(created, &destination, source, -1, c.keepFutures));
    EXPECT_EQ(c.expected, Describe(&destination)) << c.ownerDrawn << c.keepFutures;
    EXPECT_EQ(std::string(c.expected).find("期货信息[") != std::string::npos ? 2u : 1u, created.size());
    EXPECT_NE(&destination, created.front());
    DeleteAll(created);
  }
  std::vector<CMenu*> created;
  CMenu menu;
  menu.CreatePopupMenu();
  EXPECT_EQ(0, CopyMenuItems(created, &menu, nullptr, 0, false));
  EXPECT_EQ(0, CopyMenuItems(created, nullptr, &menu, 0, false));
}

namespace {

// A window that handles the state of command 1 only (checked) and records
// every id whose state was asked.
class StateTarget : public CWnd {
 public:
  std::vector<UINT> asked;
  BOOL OnCmdMsg(UINT id, int code, void* extra, void* info) override {
    if (code == static_cast<int>(CN_UPDATE_COMMAND_UI)) {
      asked.push_back(id);
      if (id == 1) {
        static_cast<CCmdUI*>(extra)->SetCheck(1);
        return TRUE;
      }
    }
    return CWnd::OnCmdMsg(id, code, extra, info);
  }
};

}  // namespace

TEST(UpdateMenuCommandUI, AllUpdatesTheTreeOtherwiseOnlyTheLastItem) {
  CMenu menu;
  FillSource(menu);
  StateTarget target;
  UpdateMenuCommandUI(&menu, &target, true);
  EXPECT_EQ((std::vector<UINT>{1, 2, 11, 12, 21}), target.asked);
  EXPECT_TRUE(menu.GetMenuState(1, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_TRUE(menu.GetMenuState(2, MF_BYCOMMAND) & MF_GRAYED);  // nobody handles it

  // Without `all` only the last item counts, and a last sub-menu is not
  // entered.
  target.asked.clear();
  UpdateMenuCommandUI(&menu, &target, false);
  EXPECT_TRUE(target.asked.empty());
  CMenu flat;
  flat.CreatePopupMenu();
  flat.AppendMenu(MF_STRING, 5, "a");
  flat.AppendMenu(MF_STRING, 6, "b");
  UpdateMenuCommandUI(&flat, &target, false);
  EXPECT_EQ((std::vector<UINT>{6}), target.asked);
  UpdateMenuCommandUI(&flat, nullptr, true);
  UpdateMenuCommandUI(nullptr, &target, true);
}

namespace menu_info_config_tests {

// The tree of a menu as lines: "id text", a separator "-", popups indented.
void ListMenu(CMenu* menu, const std::string& indent, std::vector<std::string>& lines) {
  for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
    CString text;
    menu->GetMenuString(UINT(i), text, MF_BYPOSITION);
    if (CMenu* sub = menu->GetSubMenu(i)) {
      lines.push_back(indent + "> " + text.GetString());
      ListMenu(sub, indent + "  ", lines);
    } else if (menu->GetMenuState(UINT(i), MF_BYPOSITION) & MF_SEPARATOR) {
      lines.push_back(indent + "-");
    } else {
      lines.push_back(indent + std::to_string(menu->GetMenuItemID(i)) + " " + text.GetString());
    }
  }
}

// InfoTreeConfig.ini: after a separator the keys of 添加资料子菜单 stand in
// the menu itself and those of a path section in its popups (an existing
// title found at any depth, a missing one made); the system sections are
// left out, a separator key makes a separator, the numbers run from 28514;
// a second build replaces the first; without the file only the placeholder
// goes.
TEST(InfoConfigMenu, TheSectionsOfTheFileBuildItemsInThePlaceholdersMenu) {
  char path[] = "/tmp/infoconfigXXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  const std::string text =
      "[添加资料子菜单]\nP=1\nQ=2\n[行业-钢铁]\nR=3\n菜单分割条=\nS=4\n[添加主菜单-资讯]\nX=5\n[_系统信息_]\nY=6\n[空]"
      "\n";
  ASSERT_EQ(ssize_t(text.size()), write(fd, text.data(), text.size()));
  close(fd);

  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, 100, "资料");
  menu.AppendMenu(MF_STRING, qshell::InfoConfigPlaceholder, "服务端没有定制项目");
  CCmdUI cmd;
  cmd.m_pMenu = &menu;
  cmd.m_nID = qshell::InfoConfigPlaceholder;
  cmd.m_nIndex = 1;
  cmd.m_nIndexMax = 2;
  EXPECT_EQ(4, qshell::BuildInfoConfigMenu(&cmd, path));
  std::vector<std::string> lines;
  ListMenu(&menu, "", lines);
  const std::vector<std::string> expected = {"100 资料", "-",           "28514 P", "28515 Q",    "> 行业",
                                             "  > 钢铁", "    28516 R", "    -",   "    28517 S"};
  EXPECT_EQ(expected, lines);
  EXPECT_EQ(UINT(menu.GetMenuItemCount()), cmd.m_nIndexMax);

  // the next build finds its own items at the placeholder's place
  cmd.m_nIndex = 1;
  EXPECT_EQ(4, qshell::BuildInfoConfigMenu(&cmd, path));
  lines.clear();
  ListMenu(&menu, "", lines);
  EXPECT_EQ(expected, lines) << "built once, not twice";

  unlink(path);
  CMenu plain;
  plain.CreatePopupMenu();
  plain.AppendMenu(MF_STRING, 100, "资料");
  plain.AppendMenu(MF_STRING, qshell::InfoConfigPlaceholder, "服务端没有定制项目");
  CCmdUI none;
  none.m_pMenu = &plain;
  none.m_nID = qshell::InfoConfigPlaceholder;
  none.m_nIndex = 1;
  none.m_nIndexMax = 2;
  EXPECT_EQ(0, qshell::BuildInfoConfigMenu(&none, path));
  EXPECT_EQ(1, plain.GetMenuItemCount()) << "without the file the placeholder goes";
}

// InfoTree.ini: only the sections of "添加主菜单" count; their keys replace
// the placeholder (numbered from 28574 across the sections, "菜单分割条" a
// separator), a path's titles are found among the items (equal or
// contained, without case), the first missing title is a new popup at the
// top of the last menu reached and the rest of the path is ignored; without
// such a section, or with sections without keys, the placeholder stays.
TEST(InfoTreeMenu, TheMainMenuSectionsOfTheFileReplaceThePlaceholder) {
  const struct {
    const char* name;
    std::string text;
    int made;
    std::vector<std::string> expected;
  } cases[] = {
      {"items and a separator",
       "[添加主菜单]\nA=1\n菜单分割条=\nB=2\n",
       2,
       {"> 资讯", "  100 公告板", "28574 A", "-", "28575 B"}},
      {"a new popup inside an existing one",
       "[添加主菜单-资讯-公告]\nC=1\n",
       1,
       {"> 资讯", "  > 公告", "    28574 C", "  100 公告板"}},
      {"a title found by what it contains", "[添加主菜单-讯]\nD=1\n", 1, {"> 资讯", "  100 公告板", "  28574 D"}},
      {"a missing first title, the rest ignored",
       "[ 添加主菜单-X-Y ]\nE=1\nF=2\n[其他]\nG=3\n[添加主菜单]\nH=4\n",
       3,
       {"> X", "  28574 E", "  28575 F", "> 资讯", "  100 公告板", "28576 H"}},
      {"no section of the main menu", "[其他]\nA=1\n", 0, {"> 资讯", "  100 公告板", "28573 无定义"}},
      {"a section without keys", "[添加主菜单-Z]\n", 0, {"> 资讯", "  100 公告板"}},
  };
  for (const auto& c : cases) {
    char path[] = "/tmp/infotreeXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ssize_t(c.text.size()), write(fd, c.text.data(), c.text.size()));
    close(fd);
    CMenu menu, news;
    menu.CreatePopupMenu();
    news.CreatePopupMenu();
    news.AppendMenu(MF_STRING, 100, "公告板");
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(news.Detach()), "资讯");
    menu.AppendMenu(MF_STRING, qshell::InfoTreePlaceholder, "无定义");
    CCmdUI cmd;
    cmd.m_pMenu = &menu;
    cmd.m_nID = qshell::InfoTreePlaceholder;
    cmd.m_nIndex = 1;
    cmd.m_nIndexMax = 2;
    EXPECT_EQ(c.made, qshell::BuildInfoTreeMenu(&cmd, path)) << c.name;
    std::vector<std::string> lines;
    ListMenu(&menu, "", lines);
    EXPECT_EQ(c.expected, lines) << c.name;
    EXPECT_EQ(UINT(menu.GetMenuItemCount()), cmd.m_nIndexMax) << c.name;
    EXPECT_LT(cmd.m_nIndex, cmd.m_nIndexMax) << c.name;
    unlink(path);
  }
}

// The external programs of the profile replace the menu's placeholder and
// the entries of the last opening, in the order of their ids; an entry
// without a name or path, or marked hidden (0x2 of the sixth field, also
// after empty fields), is left out; without any entry the placeholder
// stays.
TEST(ExternalProgramMenu, TheProfilesEntriesReplaceThePlaceholder) {
  std::map<std::string, std::string> profile = {
      {"28902", "记事本;/usr/bin/editor"},
      {"28903", "隐藏;/bin/x;;;;2"},
      {"28904", ";/bin/y"},
      {"28905", "无名;无"},
      {"28907", "计算;/bin/calc;-a;3;/bin;1"},
      {"28911", "最后;/bin/last;;;;"},
  };
  auto read = [&](const char* key) {
    auto found = profile.find(key);
    return found == profile.end() ? CString() : CString(found->second.c_str());
  };
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, qshell::FirstExternalProgramItem, "无");
  for (int opening = 0; opening < 2; ++opening) {
    CCmdUI cmd;
    cmd.m_pMenu = &menu;
    cmd.m_nID = qshell::FirstExternalProgramItem;
    cmd.m_nIndex = 0;
    cmd.m_nIndexMax = UINT(menu.GetMenuItemCount());
    EXPECT_EQ(3, qshell::FillExternalProgramMenu(&cmd, read));
    std::vector<std::string> lines;
    ListMenu(&menu, "", lines);
    EXPECT_EQ((std::vector<std::string>{"28902 记事本", "28907 计算", "28911 最后"}), lines) << opening;
    EXPECT_EQ(UINT(menu.GetMenuItemCount()), cmd.m_nIndexMax);
  }
  profile.clear();
  CMenu empty;
  empty.CreatePopupMenu();
  empty.AppendMenu(MF_STRING, qshell::FirstExternalProgramItem, "无");
  CCmdUI none;
  none.m_pMenu = &empty;
  none.m_nID = qshell::FirstExternalProgramItem;
  none.m_nIndexMax = 1;
  EXPECT_EQ(0, qshell::FillExternalProgramMenu(&none, read));
  EXPECT_EQ(1, empty.GetMenuItemCount());
}

}  // namespace menu_info_config_tests
