#pragma once
// The trading client's function menu: a tree of items, each of which may
// carry a command id that the main window handles. Built once per login from
// the menu file Menu.xml of the Setting folder, filtered by the commands that
// may be shown, a few per-command rules and the customer's menu rights from
// the login answer; when the file cannot be used, the tree is built from the
// rights list with a built-in table of menu codes. Only items attached to the
// tree are reachable by command. The manager also keeps the customer-menu
// list of transaction 1012, fetched on first demand. User-interface thread
// only.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tradeapi/NestedMsg.h"

namespace pugi {
class xml_node;
}

struct MenuItem {
  std::string menuName;
  std::string menuNameId;
  std::string queryId;  // the query the item opens
  std::string menuKey;  // the rights code, such as "M020100"
  int shortcut = -1;
  int command = 0;  // 0: no command
  bool show = true;
  bool custom = false;      // shown only when the customer holds its right
  bool modeCreate = false;  // the command opens the generic query window
  int tableFlag = 0;
  MenuItem* parent = nullptr;
  std::vector<std::unique_ptr<MenuItem>> children;  // in file order
};

class CMenuMgr {
 public:
  static CMenuMgr& GetInstance();

  // The tree from the menu file filtered by the rights, else from the
  // rights list (BuildFromRights' result).
  bool Initialize(const ArrayListMsg& rights);
  // Reads the menu file; false when it is missing, malformed or does not
  // open with "main_menu".
  bool LoadMenuFile(const std::string& path);
  void ApplyRights(const std::vector<std::string>& rightsCodes);
  // The fallback tree: rows of exactly ten cells, every parent before its
  // children. False for an empty list, a row whose parent is unknown or a
  // row without a menu code; codes the built-in table lacks are logged and
  // skipped.
  bool BuildFromRights(const ArrayListMsg& rights);
  void Clear();

  MenuItem* GetRoot() const { return m_root.get(); }
  // Null for command 0 and for commands of no attached item.
  MenuItem* GetMenuItem(int command) const;
  bool IsMenuShown(int command) const;
  const std::map<int, MenuItem*>& GetCommandMap() const { return m_commands; }
  // The customer-menu list ("alm_menu_info" of 1012), queried while it is
  // empty; empty when the query failed.
  void GetCustMenuList(ArrayListMsg& out);

 private:
  void ParseItems(const pugi::xml_node& element, MenuItem* parent);
  std::unique_ptr<MenuItem> m_root;
  ArrayListMsg m_custMenuList;
  std::map<int, MenuItem*> m_commands;
};
