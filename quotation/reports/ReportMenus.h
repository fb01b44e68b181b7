#pragma once
// The pop-up menus with which the user picks a market category, a block or
// a ranking for a quote table: the categories of a market's exchanges
// (each with its command id), the block menus, and the ranking menu of the
// items under "排名菜单项目" of the program's profile. A chosen entry is a
// command id the owner gets as WM_COMMAND. Main thread only.
#include <afxwin.h>
#include <stdint.h>

#include <functional>
#include <vector>

namespace reportmenus {

// One ranking item of the profile (76 bytes, stored as letter pairs):
// the column, the command of the descending ranking (A) and of the
// ascending one (B), and their texts.
#pragma pack(push, 1)
struct RankMenuItem {
  int32_t columnId;
  int32_t commandA;
  int32_t commandB;
  char textA[32];
  char textB[32];
};
#pragma pack(pop)
static_assert(sizeof(RankMenuItem) == 76, "a ranking menu item is 76 bytes");

constexpr const char* RankSection = "排名菜单项目";
// The block menus' modes.
constexpr int UserBlockMode = 768, SystemBlockMode = 512, NoBlockMode = 0;

struct DefaultRanking {
  const char* text;
  int32_t columnId;
};
// "涨幅排名" 10057, "成交价震幅排名" 10070, "成交量排名" 10051,
// "成交量变化(量比)排名" 10060, "资金流向排名" 10067,
// "买卖量差(委比)排名" 10071.
const std::vector<DefaultRanking>& DefaultRankings();

// The keys of the ranking section of the program's profile, and the item
// of one key (false when its value does not read as a whole record).
std::vector<CString> RankKeys();
bool ReadRankItem(const CString& key, RankMenuItem* item);

// Appends the categories of one exchange (0x1140: categories 30 to 35 of
// 0x1100 whose kind is not excluded; else every named category with
// instruments whose code type is not excluded), each checked whose code
// type is `marked`. Whether any item was added.
bool AppendCategories(CMenu* menu, short codeType, short marked, const std::vector<short>& excluded);
// Appends the categories of every exchange of a market (code type AND
// 0xF000) in display order; "无" (id 0) without an exchange. The items and
// separators appended.
int AppendMarketCategories(CMenu* menu, uint16_t market, bool columnBreak, bool separators, bool leadingSeparator);
// The command of the first ranking item of `keys` for the column: its A
// command, else its B command, else -1.
int FindRankCommand(int32_t columnId, const std::vector<CString>& keys);

// The table record the owner's active page shows (for the marks), and the
// sort column id and direction of its report grid; what the program
// installs (the stand-in knows none).
struct MenuContext {
  bool hasRecord = false;
  uint32_t category = 0;
  short codeType = 0;
  CString blockName;
  int sortColumnId = -1;  // -1: no column is current
  bool ascending = false;
};
using MenuContextLookup = std::function<MenuContext(CWnd* owner)>;
void InstallMenuContext(MenuContextLookup lookup);
MenuContext ContextOf(CWnd* owner);

// How a menu is shown (tests replace it): the chosen command, 0 for none.
using MenuTracker = std::function<UINT(CMenu* popup, CPoint point, CWnd* owner)>;
void InstallMenuTracker(MenuTracker tracker);
UINT TrackMenu(CMenu* popup, CPoint point, CWnd* owner);

// The category menu of the code types (and, by mode, the user's or the
// system blocks) at the point; the choice goes to the owner as WM_COMMAND.
// 1.
int ShowMarketMenu(int mode, CPoint point, CWnd* owner, const std::vector<short>& codeTypes,
                   const std::vector<short>& excluded, const CString& text);

// A menu to fill: its first command id, where to insert and its items.
struct RankMenuTarget {
  CMenu* menu = nullptr;
  UINT firstId = 0;
  int insertAt = 0;
  int itemCount = 0;
};
// The ranking menu: simple, the six default rankings found among the
// items; full, every item's A and B entries numbered "%i、%s" (into the
// target when given). 1; 0 for a target without a menu, or with a target
// and no items.
int ShowRankMenu(CPoint point, CWnd* owner, RankMenuTarget* target, bool simple);

}  // namespace reportmenus
