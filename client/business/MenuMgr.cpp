/*
 * Builds the function menu as an owned tree plus a map from command id to tree item. Initialize
 * gathers the rights codes, then tries the menu file and narrows what it read with ApplyRights; if
 * the file cannot be used, BuildFromRights makes the tree from the rights rows and the built-in
 * table, with no later filter. Both builders begin with Clear, so item pointers handed out before
 * a rebuild are dead after it. The map holds raw pointers into the tree, so the two must be filled
 * and emptied together. The customer-menu list is separate and fetched on demand.
 */
#include "client/business/MenuMgr.h"

#include <strings.h>

#include <algorithm>

#include <cstdlib>
#include <pugixml.hpp>

#include "client/business/AlmHtmBase.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/MyLog.h"
#include "platform/paths.h"

namespace {
// Command ids of the menu file are its "id" plus this base.
constexpr int kCommandBase = 1024;
constexpr unsigned kRightsRowCells = 10;
constexpr unsigned kRightsKeyCell = 0;
constexpr unsigned kRightsNameCell = 1;
constexpr unsigned kRightsParentCell = 2;
constexpr unsigned kRightsClassCell = 6;
constexpr unsigned kRightsQueryCell = 8;
constexpr int kDebugWindowCommand = 1057;
// Commands 1076 to 1080 pass only when the account type equals the one below.
constexpr int kFirstAgentCommand = 1076;
constexpr int kLastAgentCommand = 1080;
constexpr char kAgentAcctType[] = "2";
// This range overrides the showable list: 1116 is listed there, yet PassesCommandRule still
// refuses it, as it does 1124 at the other end.
constexpr int kFirstHiddenCommand = 1116;
constexpr int kLastHiddenCommand = 1124;
// The line of the log entry for a menu code the built-in table lacks.
constexpr int kUnknownCodeLogLine = 278;

// The commands that may be shown at all.
constexpr int kShowableCommands[] = {1026, 1027, 1153, 1124, 1055, 1123, 1116, 1117, 1118, 1119, 1120, 1121, 1122, 1028,
                                     1040, 1025, 1071, 1029, 1146, 1147, 1148, 1030, 1031, 1032, 1033, 1034, 1149, 1150,
                                     1151, 1152, 1035, 1155, 1076, 1077, 1078, 1079, 1080, 1036, 1041, 1042, 1044, 1045,
                                     1154, 1046, 1047, 1048, 1049, 1051, 1093, 1052, 1142, 1086, 1144, 1145, 1037, 1038,
                                     1039, 1050, 1143, 1053, 1054, 1056, 1057,
                                     // the fixing-price trading and reference-price windows of gold and silver
                                     1094, 1095, 1156, 1157};

// What the client itself adds to a rights code in the fallback tree; the name, parent and query of
// the item come from the rights row.
struct BuiltInMenu {
  const char* code;
  int command;
  bool modeCreate;
  int tableFlag;
};
// Command 0 marks a code without a command of its own, such as M070000, which can still be the
// parent of other items.
constexpr BuiltInMenu kBuiltInMenus[] = {
    {"M010000", 0, false, 0},    {"M020100", 1034, false, 0}, {"M020200", 1149, false, 0}, {"M020201", 1150, false, 0},
    {"M020202", 1151, false, 0}, {"M020300", 1152, false, 0}, {"M030000", 1035, false, 0}, {"M030100", 1155, false, 0},
    {"M040000", 1030, false, 0}, {"M060000", 1040, true, 0},  {"M010400", 0, false, 0},    {"M010800", 0, false, 0},
    {"M070000", 0, true, 0},     {"M070100", 1041, true, 0},  {"M070200", 1042, true, 0},  {"M070300", 1044, true, 0},
    {"M070400", 1045, true, 0},  {"M070500", 1154, true, 0},  {"M080000", 0, true, 0},     {"M080100", 1046, true, 0},
    {"M080200", 1047, true, 0},  {"M080300", 1048, true, 0},  {"M080400", 1049, true, 0},  {"M080500", 1051, true, 0},
    {"M080700", 1086, true, 1},  {"M090000", 0, true, 0},     {"M090100", 1050, true, 0},  {"M090200", 1052, true, 0},
    {"M090300", 1037, true, 0},  {"M090400", 1038, true, 0},  {"M090500", 1039, true, 0},  {"M100000", 0, false, 0},
    {"M100200", 0, false, 0},    {"M100300", 0, false, 0},    {"M100400", 0, false, 0},    {"M100500", 0, false, 0},
    {"M100600", 0, false, 0},    {"M100100", 0, false, 0},
};

// Query ids of the fallback whose items are never reachable by command.
constexpr const char* kUnmappedQueries[] = {"RptAcctSettleCollectTrader", "RptAcctSettleCollectMonthTrader"};

// Ignores case, so an element written Item or ITEM is accepted as well.
bool SameName(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

bool IsItemElement(const pugi::xml_node& node) {
  return node.type() == pugi::node_element && SameName(node.name(), "item");
}

const BuiltInMenu* FindBuiltIn(const std::string& code) {
  for (const BuiltInMenu& menu : kBuiltInMenus)
    if (code == menu.code) return &menu;
  return nullptr;
}

bool IsShowable(int command) {
  for (int id : kShowableCommands)
    if (id == command) return true;
  return false;
}

// The per-command rules of a showable command.
bool PassesCommandRule(int command) {
  if (command == kDebugWindowCommand) return CConfigMgr::Instance().m_DebugWindow;
  if (command >= kFirstAgentCommand && command <= kLastAgentCommand)
    return CAppContext::Instance().GetAcctType() == kAgentAcctType;
  if (command >= kFirstHiddenCommand && command <= kLastHiddenCommand) return false;
  return true;
}

// Sets one field from one attribute; absent attributes leave the defaults of MenuItem, and other
// names are ignored. The flags are on only for the exact text 1, so an item without a show
// attribute stays shown, while show with an empty value or "true" hides it.
void ApplyAttribute(MenuItem& item, const pugi::xml_attribute& attribute) {
  const char* name = attribute.name();
  const std::string value = attribute.value();
  if (SameName(name, "id")) {
    // An id of 10 becomes command 1034. An empty id leaves command 0, which keeps the item out of
    // the command map.
    if (!value.empty()) item.command = atoi(value.c_str()) + kCommandBase;
  } else if (SameName(name, "menu_key")) {
    item.menuKey = value;
  } else if (SameName(name, "short_cut")) {
    if (!value.empty()) item.shortcut = atoi(value.c_str());
  } else if (SameName(name, "menu_name")) {
    item.menuName = value;
  } else if (SameName(name, "menu_name_id")) {
    item.menuNameId = value;
  } else if (SameName(name, "query_id")) {
    item.queryId = value;
  } else if (SameName(name, "show")) {
    item.show = value == "1";
  } else if (SameName(name, "custom")) {
    item.custom = value == "1";
  } else if (SameName(name, "mode_create")) {
    item.modeCreate = value == "1";
  }
}
}  // namespace

CMenuMgr& CMenuMgr::GetInstance() {
  static CMenuMgr mgr;
  return mgr;
}

bool CMenuMgr::Initialize(const ArrayListMsg& rights) {
  std::vector<std::string> codes;
  for (unsigned i = 0; i < rights.size(); ++i) {
    const ArrayListMsg row = rights.GetValue(i);
    // A code counts here whatever the length of its row, while BuildFromRights accepts full rows
    // only.
    if (row.size() >= 1 && !row.GetStringEx(kRightsKeyCell).empty()) codes.push_back(row.GetStringEx(kRightsKeyCell));
  }
  if (LoadMenuFile(CConfigMgr::Instance().GetMenuXmlPath())) {
    // Needed for a tree from the file only. Fallback items keep show at its default of true, as
    // the rights rows themselves decide which items exist.
    ApplyRights(codes);
    return true;
  }
  return BuildFromRights(rights);
}

bool CMenuMgr::LoadMenuFile(const std::string& path) {
  // Cleared before the file is tried, so a failed load leaves an empty menu and not the previous
  // one.
  Clear();
  pugi::xml_document document;
  if (!document.load_file(platform::NativePath(path.c_str()).c_str())) return false;
  // With its default options pugixml drops the declaration and comments, so the first child is the
  // root element even when the file begins with them.
  const pugi::xml_node menu = document.first_child();
  if (menu.type() != pugi::node_element || !SameName(menu.name(), "main_menu")) return false;
  m_root = std::make_unique<MenuItem>();
  ParseItems(menu, m_root.get());
  return true;
}

void CMenuMgr::ParseItems(const pugi::xml_node& element, MenuItem* parent) {
  // The walk ends at the first child that is not an item element; siblings after it are not read.
  for (pugi::xml_node child = element.first_child(); child && IsItemElement(child); child = child.next_sibling()) {
    auto item = std::make_unique<MenuItem>();
    for (const pugi::xml_attribute& attribute : child.attributes()) ApplyAttribute(*item, attribute);
    item->parent = parent;
    // The raw pointer stays good after the move: the same heap object changes owner, and growth of
    // the children vector moves only the owning pointers.
    MenuItem* attached = item.get();
    parent->children.push_back(std::move(item));
    // If two items carry the same command, the later one in the file takes the map entry.
    if (attached->command != 0) m_commands[attached->command] = attached;
    ParseItems(child, attached);
  }
}

// Only narrows what the file allows: an item already hidden is never shown again. It walks the
// command map, so items without a command keep the file's setting.
void CMenuMgr::ApplyRights(const std::vector<std::string>& rightsCodes) {
  for (auto& entry : m_commands) {
    MenuItem& item = *entry.second;
    if (item.command == 0 || !item.show) continue;
    item.show = IsShowable(item.command) && PassesCommandRule(item.command);
    if (item.show && item.custom && !item.menuKey.empty() && !rightsCodes.empty())
      item.show = std::find(rightsCodes.begin(), rightsCodes.end(), item.menuKey) != rightsCodes.end();
  }
}

bool CMenuMgr::BuildFromRights(const ArrayListMsg& rights) {
  Clear();
  if (rights.size() == 0) return false;
  m_root = std::make_unique<MenuItem>();
  m_root->menuName = "权限菜单";
  m_root->modeCreate = true;
  // Holds attached rows only, so a child finds its parent here just when the parent's row came
  // earlier and was not skipped.
  std::map<std::string, MenuItem*> byCode;
  for (unsigned i = 0; i < rights.size(); ++i) {
    const ArrayListMsg row = rights.GetValue(i);
    if (row.size() != kRightsRowCells) continue;
    auto item = std::make_unique<MenuItem>();
    item->menuKey = row.GetStringEx(kRightsKeyCell);
    item->menuName = row.GetStringEx(kRightsNameCell);
    item->queryId = row.GetStringEx(kRightsQueryCell);
    const std::string parentCode = row.GetStringEx(kRightsParentCell);
    const BuiltInMenu* builtIn = FindBuiltIn(item->menuKey);
    if (!builtIn) {
      CMyLog::Instance().Log("CMenuMgr::Initialize", kUnknownCodeLogLine, 1, 0, "未配置权限菜单项[菜单ID: %s]数据",
                             item->menuKey.c_str());
      continue;
    }
    item->command = builtIn->command;
    item->modeCreate = builtIn->modeCreate;
    item->tableFlag = builtIn->tableFlag;
    // Only an item whose row names a query outside kUnmappedQueries gets a map entry. One that
    // takes its query from the class name is in the tree but cannot be found by command.
    bool mapped = false;
    if (item->queryId.empty()) {
      const std::string className = row.GetStringEx(kRightsClassCell);
      const size_t dot = className.rfind('.');
      // Keeps the part after the last dot: a.b.Query gives Query, and a name without a dot is used
      // whole.
      item->queryId = dot == std::string::npos ? className : className.substr(dot + 1);
    } else {
      mapped = std::find(std::begin(kUnmappedQueries), std::end(kUnmappedQueries), item->queryId) ==
               std::end(kUnmappedQueries);
    }
    // A row with an empty parent code hangs directly under the root.
    MenuItem* parent = m_root.get();
    if (!parentCode.empty()) {
      const auto found = byCode.find(parentCode);
      if (found == byCode.end()) return false;
      parent = found->second;
    }
    if (item->menuKey.empty()) return false;
    // Mapped only once attached, so the command map never points at an
    // item that was dropped.
    item->parent = parent;
    MenuItem* attached = item.get();
    parent->children.push_back(std::move(item));
    byCode[attached->menuKey] = attached;
    if (mapped) m_commands[attached->command] = attached;
  }
  return true;
}

void CMenuMgr::Clear() {
  // The map goes first because its pointers lead into the tree that the next line destroys.
  m_commands.clear();
  m_root.reset();
}

MenuItem* CMenuMgr::GetMenuItem(int command) const {
  // BuildFromRights can map an item whose built-in command is 0, so key 0 may exist in the map and
  // has to be refused before the lookup.
  if (command == 0) return nullptr;
  const auto it = m_commands.find(command);
  return it == m_commands.end() ? nullptr : it->second;
}

bool CMenuMgr::IsMenuShown(int command) const {
  const MenuItem* item = GetMenuItem(command);
  return item && item->show;
}

void CMenuMgr::GetCustMenuList(ArrayListMsg& out) {
  if (m_custMenuList.size() == 0) {
    ReqQueryCustMenu request;
    request.oper_flag = 3;
    // The server's scope of the customer menus, sent as the digit.
    request.apply_scope = "1";
    RspQueryCustMenu answer;
    // The list is taken over only on result 0. After a failure, or a successful answer without
    // rows, it is still empty and the next call asks the server again.
    if (CTradeHandler::Instance().Run(tx::QueryCustMenu, answer, request, tx::QueryCustMenu.code, 0, kTipOnFailure,
                                      "客户菜单查询") == 0)
      m_custMenuList = answer.alm_menu_info;
  }
  out = m_custMenuList;
}
