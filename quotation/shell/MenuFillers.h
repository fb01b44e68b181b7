#pragma once
// Popup menus filled from market and page data: the placeholder item of a
// popup is replaced, when the popup opens, by items made from the futures
// kinds and special categories, the open page frames or the user's pages.
// The current index and the index maximum of the command-update record are
// moved so the menu loop continues behind the new items. Main thread only.
#include <afxwin.h>
#include <stdint.h>

#include <functional>
#include <vector>

class StockUserInfo;

namespace qshell {

// 28513 ("服务端没有定制项目"): the information configuration menu of
// InfoTreeConfig.ini (the Setting folder's unless a file is given). The
// placeholder and the items of the previous build at and after it go; with
// any section a separator follows, then for every section (but those that
// begin with "添加主菜单" or "_系统信息_") with keys: the keys of
// "添加资料子菜单" (without case) in the menu itself, those of any other
// section in the popups its name gives ("行业-钢铁": 钢铁 inside 行业, found
// at any depth or made); "菜单分割条" is a separator; the items are numbered
// from 28514 in the order of sections and keys; a menu left empty gets the
// placeholder back. The number of items made.
constexpr UINT InfoConfigPlaceholder = 28513;
constexpr UINT FirstInfoConfigCommand = 28514;
int BuildInfoConfigMenu(CCmdUI* cmd, const char* iniPath = nullptr);
// 28573 ("无定义"): the information menu of InfoTree.ini (the Setting
// folder's unless a file is given). Only the sections whose trimmed name
// begins with "添加主菜单" count; without one the placeholder stays. The
// placeholder goes and each such section with keys adds them, numbered from
// 28574 in the order of sections and keys ("菜单分割条": a separator): to
// the menu itself for "添加主菜单", else to the popup the further parts of
// its name give ("添加主菜单-资讯-公告": 公告 inside 资讯, each title looked
// up among the items of the menu reached, equal or contained without case).
// The first title not found names a new popup, inserted at the top of the
// last menu reached; the parts after it are ignored. The number of items.
constexpr UINT InfoTreePlaceholder = 28573;
constexpr UINT FirstInfoTreeCommand = 28574;
int BuildInfoTreeMenu(CCmdUI* cmd, const char* iniPath = nullptr);
// The value of the key behind an item those two menus numbered (the
// information page it opens), walked in the same order as they were built;
// empty for an id they do not give.
constexpr UINT LastInfoConfigCommand = InfoTreePlaceholder - 1;
constexpr UINT LastInfoTreeCommand = 28691;
CString InfoConfigItemValue(UINT id, const char* iniPath = nullptr);
CString InfoTreeItemValue(UINT id, const char* iniPath = nullptr);

constexpr UINT FuturesKindPlaceholder = 30047;
constexpr UINT WindowListPlaceholder = 29157;
constexpr UINT FirstWindowCommand = 29158;
constexpr UINT UserPagePlaceholder = 29115;
constexpr UINT FirstUserPageCommand = 29116;
constexpr int FuturesKindBase = 26576;

// 30047: the futures kinds (from the second on, then the first as 26576)
// and the special categories of "@期货特别分类@" in Block/UsrDefblock.def.
void FillFuturesKindMenu(CCmdUI* cmd);
// 30059 / 30060: the ranking items of the Shanghai and Shenzhen kinds
// (0x1100, 0x1200; not index kinds nor of bit 0x40; appended, "无" when none)
// or of the Hong Kong kinds (0x2100, 0x2200; inserted at the running
// position); command id = the kind's command id + 471, a separator after
// the first market's items.
constexpr UINT AShareRankingPlaceholder = 30059;
constexpr UINT HongKongRankingPlaceholder = 30060;
constexpr int RankingCommandOffset = 471;
void FillRankingMenu(CCmdUI* cmd);
// The categories of every exchange of a market class (code type AND
// 0xF000): one item per category with a name and an instrument, its command
// id; `columnBreak` starts a new column with a bar at the first item,
// `separators` puts one after each exchange that added items (not after the
// last), `leadingSeparator` one before them all (not with `columnBreak`). A
// class without exchanges gives the item "无" (command 0) and 0. The number
// of items and separators added.
int AppendMarketCategories(CMenu* menu, uint16_t marketClass, bool columnBreak, bool separators, bool leadingSeparator);
// 30048: the items from position 3 on go; then the categories of the
// classes 0x1000, 0x2000, 0x4000, 0x5000, 0x8000 and 0x6000, a separator
// between two classes when the earlier one added items.
constexpr UINT MarketClassPlaceholder = 30048;
void FillMarketClassMenu(CCmdUI* cmd);
// 30058: the table window's block menu: the user's blocks (the self-
// selected block first, then the keys of "自定义板块" of UsrDefblock.def) in
// the placeholder's place, command ids from 26237, the block the active
// page shows checked; "无" (command 0) without blocks.
// "港股指数" (40822, and 40831 when the pop-up opens again): every item of
// the pop-up goes; the names of the indexes on the current page of the Hong
// Kong index bourse follow with the ids from 40831, or "无" (40822) when
// there are none.
// The kinds popups "黄金分类", "沪深分类", "港股分类", "期货分类", "外盘分类"
// and "外汇分类" (their placeholders 28762 to 28767): every item goes, then
// the kinds of the popup's market class follow (the foreign markets without
// their first kind).
constexpr UINT FirstKindsPopupPlaceholder = 28762;
constexpr UINT LastKindsPopupPlaceholder = 28767;
void FillKindsPopup(CCmdUI* cmd);

// The colour scheme items 28880 to 28888: in place of the items there were
// (and of the menu's placeholder "无", 28879), the names of the colour
// schemes (at most nine, without duplicates), the current one checked; a
// menu left empty gets the placeholder back. ColourSchemeNames gives those
// names.
constexpr UINT ColourSchemePlaceholder = 28879;
constexpr UINT FirstColourSchemeItem = 28880;
constexpr UINT LastColourSchemeItem = 28889;
std::vector<CString> ColourSchemeNames();
void FillColourSchemeItems(CCmdUI* cmd);

// The font scheme items 28890 to 28899: in place of the items from the
// update's place to the menu's end (the menu's placeholder "无", 28878,
// among them), the names of the font schemes (at most ten, without
// duplicates), the current one checked; without a scheme the placeholder
// stays. FontSchemeNames gives those names; the commands 28890 to 28900
// choose the scheme of that number (28890 the first).
constexpr UINT FontSchemePlaceholder = 28878;
constexpr UINT FirstFontSchemeItem = 28890;
constexpr UINT LastFontSchemeItem = 28900;
constexpr size_t MostFontSchemes = 10;
std::vector<CString> FontSchemeNames();
void FillFontSchemeItems(CCmdUI* cmd);

// 28902 ("无"): the external programs of the profile's section "外部程序"
// (keys "28902" to "28911", "name;path;text;number;folder;flags"; an entry
// without a name or path, or with the flag 0x2, is not shown): the items
// 28902 to 28911 go and the entries follow at the end of the menu with
// their names. Without an entry the placeholder stays. `profile` reads a
// key of the section. The number of items.
constexpr UINT FirstExternalProgramItem = 28902, LastExternalProgramItem = 28911;
int FillExternalProgramMenu(CCmdUI* cmd, const std::function<CString(const char* key)>& profile);

constexpr UINT HKIndexPlaceholder = 40822;
constexpr UINT FirstHKIndexCommand = 40831;
constexpr UINT LastHKIndexCommand = 40930;
void FillHKIndexMenu(CCmdUI* cmd);
// The index a command of that pop-up names on the current page; null when
// the page is not valid or the command lies beyond it.
StockUserInfo* HKIndexOfCommand(UINT id);

constexpr UINT BlockMenuPlaceholder = 30058;
constexpr UINT FirstUserBlockCommand = 26237;
constexpr int UserBlockCommandCount = 20;
void FillBlockMenu(CCmdUI* cmd, const CString& shownBlock);
// 29157/29158: the frames of the open-page registry, "%i、[%s]%s" when the
// fixed tab name holds a "-", else "%i、%s" with the filed name; the active
// page checked.
void FillWindowListMenu(CCmdUI* cmd);
// 29115: the user's pages shown in the main menu, "%i、%s\t%s" with the
// shortcut text. `names` are the page names of the store in file order.
void FillUserPageMenu(CCmdUI* cmd, const std::vector<CString>& names);

// 41123-41222: the service tree of ServiceTree.ini is for users of
// function level 1 or more; below that its popup holds only the item
// "请登陆!用户功能限制" (41122, which does nothing).
constexpr UINT ServiceTreeLoginItem = 41122;
constexpr const char* ServiceTreeLoginText = "请登陆!用户功能限制";
void FillServiceTreeMenu(CCmdUI* cmd, int functionLevel);

}  // namespace qshell
