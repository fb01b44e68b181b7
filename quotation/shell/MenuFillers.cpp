/*
 * Rebuilds popup menus while the MFC menu-update loop walks them: a filler removes the placeholder
 * or earlier items, adds new ones from market kinds, style templates, blocks, open frames, user
 * pages or ini sections, and corrects m_nIndex and m_nIndexMax. The loop adds one to m_nIndex
 * after the handler, so the index is normally left on the last new item, not behind it. A record
 * with m_pSubMenu set updates the popup's own item in its parent menu and is ignored.
 * HKIndexOfCommand, InfoConfigItemValue and InfoTreeItemValue turn a command id back into its
 * source by reading that source again, which must still have the order it had at filling time.
 */
#include "quotation/shell/MenuFillers.h"

#include <algorithm>

#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/config/StandardConfig.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/HongKongData.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/FrameCommands.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/StyleTemplates.h"

namespace qshell {

namespace {

// Both operands are made signed before the subtraction; in unsigned arithmetic an index before
// `start` would become a huge position instead of being raised to 0.
int RunningPosition(const CCmdUI* cmd, UINT start) {
  const int position = static_cast<int>(cmd->m_nIndex) - static_cast<int>(start);
  return position < 0 ? 0 : position;
}

// Moves the caller's index on by one, so consecutive calls place their items one below the other
// in call order.
void Insert(CMenu* menu, UINT& index, UINT flags, UINT id, const CString& text) {
  menu->InsertMenu(index, MF_BYPOSITION | flags, id, text);
  ++index;
}

// Expects m_nIndex just behind the last new item. With new items at 3, 4 and 5 it comes in as 6
// and leaves as 5, and the loop's own step then reaches 6. The test keeps an index of 0 from
// wrapping round.
void Finish(CCmdUI* cmd) {
  if (cmd->m_nIndex > 0) --cmd->m_nIndex;
  cmd->m_nIndexMax = static_cast<UINT>(cmd->m_pMenu->GetMenuItemCount());
}

// Takes a fixed 20 bytes, so `name` must have that many readable. The 21st byte stays zero and
// ends a name that fills its whole field without a terminator.
CString TrimmedKindName(const char* name) {
  char text[21] = {0};
  memcpy(text, name, 20);
  CString out(text);
  out.Trim();
  return out;
}

}  // namespace

// Lists the later kinds first, then the first kind between separators, then the special
// categories. Without the futures bourse it returns before touching the menu, so the placeholder
// stays.
void FillFuturesKindMenu(CCmdUI* cmd) {
  if (!cmd || !cmd->m_pMenu || cmd->m_pSubMenu) return;
  CMenu* menu = cmd->m_pMenu;
  CQVBourseInfo* market = FindBourseExactly(FuturesMarket);
  if (!market) return;
  CStringArray categories;
  CPublicData::GetIniSectionKeys("@期货特别分类@", categories, GetSystemPath(FolderKind::Block) + "UsrDefblock.def",
                                 nullptr);
  // The kind arrays have KindSlotCount entries, so a larger kindCount is cut to that before it is
  // used as a loop bound.
  const int kinds = market->kindCount < KindSlotCount ? market->kindCount : KindSlotCount;
  // Upper bound for the ids to try below: one for each category, at most as many as the menu has
  // items, plus one for each kind.
  int toDelete = static_cast<int>(categories.GetSize());
  if (toDelete > menu->GetMenuItemCount()) toDelete = menu->GetMenuItemCount();
  toDelete += kinds;
  // Ids are tried upwards from the command being updated. If the first is not in the menu the loop
  // ends at once; a later gap is passed over, so the ids behind it are still removed.
  for (int i = 0; i < toDelete; ++i)
    if (!menu->DeleteMenu(cmd->m_nID + static_cast<UINT>(i), MF_BYCOMMAND) && i == 0) break;
  const UINT start = cmd->m_nIndex;
  UINT index = static_cast<UINT>(RunningPosition(cmd, 0));
  (void)start;
  if (kinds < 1) {
    menu->InsertMenu(0, MF_BYPOSITION | MF_STRING, 0, "服务端不支持期货数据源");
    cmd->m_nIndexMax = static_cast<UINT>(menu->GetMenuItemCount());
    return;
  }
  // Remembers whether a later kind was really added, since kinds with an empty name are skipped;
  // the separators around the first kind are needed only then.
  bool anyLater = false;
  for (int k = 1; k < kinds; ++k) {
    // The separate kindNames entry wins when it is not empty; otherwise the name in the kind
    // record is used. The other fillers choose in the same way.
    const CString name = TrimmedKindName(market->kindNames[k][0] ? market->kindNames[k] : market->kinds[k].name);
    if (name.IsEmpty()) continue;
    Insert(menu, index, MF_STRING, market->kindCommandIds[k], name);
    anyLater = true;
  }
  if (anyLater) Insert(menu, index, MF_SEPARATOR, 0, "");
  Insert(menu, index, MF_STRING, FuturesKindBase,
         TrimmedKindName(market->kindNames[0][0] ? market->kindNames[0] : market->kinds[0].name));
  if (anyLater) Insert(menu, index, MF_SEPARATOR, 0, "");
  // Category ids start behind the ids reserved for the kinds: with 5 kinds the first category gets
  // 26576 + 5 = 26581. Kinds skipped for an empty name still count here.
  for (INT_PTR c = 0; c < categories.GetSize(); ++c)
    Insert(menu, index, MF_STRING, static_cast<UINT>(FuturesKindBase + kinds + c), categories[c]);
  if (categories.GetSize() > 0) Insert(menu, index, MF_SEPARATOR, 0, "");
  cmd->m_nIndex = index;
  Finish(cmd);
}

// Walks the exchanges of the class and appends their kinds at the end of the menu. Two exchanges
// with 3 and 2 items and `separators` set return 6, because separators count too; callers use the
// sum to move their index.
int AppendMarketCategories(CMenu* menu, uint16_t marketClass, bool columnBreak, bool separators,
                           bool leadingSeparator) {
  if (!menu || !menu->GetSafeHmenu()) return 0;
  const std::vector<CQVBourseInfo*> markets = MarketsOfClass(marketClass);
  // The item "无" is not counted, so the result 0 tells the caller that no category was added even
  // though the menu has grown by one.
  if (markets.empty()) {
    menu->AppendMenu(MF_STRING, 0, "无");
    return 0;
  }
  int added = 0;
  if (leadingSeparator && !columnBreak) {
    menu->AppendMenu(MF_SEPARATOR);
    ++added;
  }
  bool first = true;
  for (size_t m = 0; m < markets.size(); ++m) {
    CQVBourseInfo* market = markets[m];
    int items = 0;
    for (int k = 0; k < market->kindCount && k < KindSlotCount; ++k) {
      const CString name = TrimmedKindName(market->kindNames[k][0] ? market->kindNames[k] : market->kinds[k].name);
      // The count is read as a signed 16-bit number, so a value with the top bit set, such as
      // 0x8000, is negative and hides the kind just as 0 does.
      if (name.IsEmpty() || static_cast<int16_t>(market->kinds[k].stockCount) <= 0) continue;
      UINT flags = MF_STRING;
      // `first` spans all exchanges, so the new column begins once, at the first item that passes
      // the tests, even when the first exchange adds nothing.
      if (columnBreak && first) flags |= MF_MENUBREAK | MF_MENUBARBREAK;
      first = false;
      menu->AppendMenu(flags, market->kindCommandIds[k], name);
      ++items;
    }
    added += items;
    if (separators && items > 0 && m + 1 < markets.size()) {
      menu->AppendMenu(MF_SEPARATOR);
      ++added;
    }
  }
  return added;
}

void FillMarketClassMenu(CCmdUI* cmd) {
  if (!cmd || !cmd->m_pMenu || cmd->m_pSubMenu) return;
  CMenu* menu = cmd->m_pMenu;
  // Removes from the end, so the three fixed items at the top keep their positions. A failed
  // deletion ends the loop, which would otherwise never finish.
  while (menu->GetMenuItemCount() > 3)
    if (!menu->DeleteMenu(static_cast<UINT>(menu->GetMenuItemCount() - 1), MF_BYPOSITION)) break;
  int added = 0;
  bool previousAdded = false;
  // The separator is added before the next class rather than after the current one, so none
  // follows the last class. A class that returned 0 has no separator behind it.
  for (uint16_t marketClass : {0x1000, 0x2000, 0x4000, 0x5000, 0x8000, 0x6000}) {
    if (previousAdded) {
      menu->AppendMenu(MF_SEPARATOR);
      ++added;
    }
    const int items = AppendMarketCategories(menu, marketClass, false, true, false);
    added += items;
    previousAdded = items > 0;
  }
  // The loop's own step supplies the last move: 12 added entries advance the index by 11.
  cmd->m_nIndex += static_cast<UINT>(added > 0 ? added - 1 : 0);
  cmd->m_nIndexMax = static_cast<UINT>(menu->GetMenuItemCount());
}

void FillKindsPopup(CCmdUI* cmd) {
  if (!cmd || !cmd->m_pMenu || cmd->m_pSubMenu || cmd->m_nID < FirstKindsPopupPlaceholder ||
      cmd->m_nID > LastKindsPopupPlaceholder)
    return;
  // The order must match the placeholder ids: 28764 - 28762 = 2 selects HongKongMarket. The range
  // test above keeps the index within the six entries.
  static const uint16_t classes[] = {GoldMarket,    StockMarket,   HongKongMarket,
                                     FuturesMarket, ForeignMarket, ForexMarket};
  const uint16_t marketClass = classes[cmd->m_nID - FirstKindsPopupPlaceholder];
  CMenu* menu = cmd->m_pMenu;
  // The deletion is part of the condition, so the loop ends when the menu is empty and also when
  // an item cannot be deleted.
  while (menu->GetMenuItemCount() > 0 && menu->DeleteMenu(0, MF_BYPOSITION)) {
  }
  // The result is tested first so that a lone "无" is not deleted. If the first exchange had just
  // the one kind, its separator would now head the menu, so that goes as well.
  if (AppendMarketCategories(menu, marketClass, false, true, false) > 0 && marketClass == ForeignMarket) {
    menu->DeleteMenu(0, MF_BYPOSITION);
    if (menu->GetMenuItemCount() > 0 && (menu->GetMenuState(0, MF_BYPOSITION) & MF_SEPARATOR))
      menu->DeleteMenu(0, MF_BYPOSITION);
  }
  cmd->m_nIndex = static_cast<UINT>(menu->GetMenuItemCount());
  cmd->m_nIndexMax = cmd->m_nIndex;
}

// Keeps the first of equal names in template order. The limit of nine matches the ids 28880 to
// 28888; the comparison for duplicates respects case, unlike the one that finds the current
// scheme.
std::vector<CString> ColourSchemeNames() {
  CStringArray all;
  GetTemplateNames(all, ColourTemplates);
  std::vector<CString> names;
  for (INT_PTR i = 0; i < all.GetSize() && names.size() < 9; ++i)
    if (std::find(names.begin(), names.end(), all[i]) == names.end()) names.push_back(all[i]);
  return names;
}

void FillColourSchemeItems(CCmdUI* cmd) {
  if (!cmd || !cmd->m_pMenu || cmd->m_pSubMenu || cmd->m_nID < ColourSchemePlaceholder ||
      cmd->m_nID > LastColourSchemeItem)
    return;
  CMenu* menu = cmd->m_pMenu;
  const UINT index = cmd->m_nIndex;
  // Goes from the bottom up, because deleting an item shifts those below it and a forward walk
  // would skip one after each deletion.
  for (int at = menu->GetMenuItemCount() - 1; at >= 0; --at) {
    // A popup item reports the id 0xFFFFFFFF, which lies outside the range, so submenus survive.
    const UINT id = menu->GetMenuItemID(at);
    if (id >= ColourSchemePlaceholder && id < LastColourSchemeItem)
      menu->DeleteMenu(static_cast<UINT>(at), MF_BYPOSITION);
  }
  CString current, font, keys;
  GetPublicData()->GetStyleTemplates(current, font, keys);
  const std::vector<CString> names = ColourSchemeNames();
  UINT at = index;
  for (size_t i = 0; i < names.size(); ++i) {
    const UINT checked = names[i].CompareNoCase(current) == 0 ? MF_CHECKED : 0;
    Insert(menu, at, MF_STRING | checked, FirstColourSchemeItem + static_cast<UINT>(i), names[i]);
  }
  // a menu of nothing but the list keeps "无" while there is no scheme: an
  // empty pop-up is never updated again
  if (names.empty() && menu->GetMenuItemCount() == 0) Insert(menu, at, MF_STRING, ColourSchemePlaceholder, "无");
  // With no names and `index` 0 this wraps round to the largest UINT, and the loop's increment
  // brings it back to 0, so the item now standing there is still updated.
  cmd->m_nIndex = at - 1;  // the loop goes on after the names
  cmd->m_nIndexMax = static_cast<UINT>(menu->GetMenuItemCount());
}

// Works like ColourSchemeNames with a limit of ten, which gives the ids 28890 to 28899.
std::vector<CString> FontSchemeNames() {
  CStringArray all;
  GetTemplateNames(all, FontTemplates);
  std::vector<CString> names;
  for (INT_PTR i = 0; i < all.GetSize() && names.size() < MostFontSchemes; ++i)
    if (std::find(names.begin(), names.end(), all[i]) == names.end()) names.push_back(all[i]);
  return names;
}

void FillFontSchemeItems(CCmdUI* cmd) {
  if (!cmd || !cmd->m_pMenu || cmd->m_pSubMenu) return;
  if (cmd->m_nID != FontSchemePlaceholder && (cmd->m_nID < FirstFontSchemeItem || cmd->m_nID > LastFontSchemeItem))
    return;
  const std::vector<CString> names = FontSchemeNames();
  // without a scheme the placeholder (or the last list) stays as it is
  if (names.empty()) return;
  CMenu* menu = cmd->m_pMenu;
  const UINT index = cmd->m_nIndex;
  // Everything from the updated item to the end goes, not just font items, so the font list has to
  // be the last part of its menu.
  for (int at = menu->GetMenuItemCount() - 1; at >= static_cast<int>(index); --at)
    menu->DeleteMenu(static_cast<UINT>(at), MF_BYPOSITION);
  CString colour, current, keys;
  GetPublicData()->GetStyleTemplates(colour, current, keys);
  for (size_t i = 0; i < names.size(); ++i) {
    const UINT checked = names[i].CompareNoCase(current) == 0 ? MF_CHECKED : 0;
    menu->AppendMenu(MF_STRING | checked, FirstFontSchemeItem + static_cast<UINT>(i), names[i]);
  }
  // the loop goes on after the names, which end the menu
  cmd->m_nIndexMax = static_cast<UINT>(menu->GetMenuItemCount());
  // `names` is not empty here, so the menu has at least one item and the subtraction cannot wrap.
  cmd->m_nIndex = cmd->m_nIndexMax - 1;
}

// Numbers the indexes by their place on the page, not in the whole list: with page.start 20 the
// entry 25 gets 40831 + 5 = 40836. HKIndexOfCommand reverses this.
void FillHKIndexMenu(CCmdUI* cmd) {
  if (!cmd || !cmd->m_pMenu || cmd->m_pSubMenu) return;
  CMenu* menu = cmd->m_pMenu;
  while (menu->GetMenuItemCount() > 0 && menu->DeleteMenu(0, MF_BYPOSITION)) {
  }
  const HKIndexPage page = GetHKIndexPage();
  int added = 0;
  if (page.start >= 0 && page.size > 0)
    for (int at = page.start; at < static_cast<int>(page.indexes.size()) && added < page.size; ++at) {
      // The id range holds 100 commands; a larger page is cut off here so that its items do not
      // run into ids beyond 40930.
      if (FirstHKIndexCommand + static_cast<UINT>(added) > LastHKIndexCommand) break;
      CString name = page.indexes[static_cast<size_t>(at)]->GetName();
      name.Trim();
      menu->AppendMenu(MF_STRING, FirstHKIndexCommand + static_cast<UINT>(added), name);
      ++added;
    }
  // Also guarantees one item, so the index computed below cannot wrap.
  if (added == 0) menu->AppendMenu(MF_STRING, HKIndexPlaceholder, "无");
  cmd->m_nIndex = static_cast<UINT>(menu->GetMenuItemCount()) - 1;
  cmd->m_nIndexMax = static_cast<UINT>(menu->GetMenuItemCount());
}

// Adds the offset to the start of the page current at the time of the call: 40836 gives offset 5,
// and with page.start 20 the entry 25. If the page has moved since the menu was filled, the same
// id names another index.
StockUserInfo* HKIndexOfCommand(UINT id) {
  if (id < FirstHKIndexCommand || id > LastHKIndexCommand) return nullptr;
  const HKIndexPage page = GetHKIndexPage();
  const int offset = static_cast<int>(id - FirstHKIndexCommand);
  if (page.start < 0 || page.size <= 0 || offset >= page.size) return nullptr;
  const int at = page.start + offset;
  return at < static_cast<int>(page.indexes.size()) ? page.indexes[static_cast<size_t>(at)] : nullptr;
}

// Replaces the updated item with the block names at the same position and leaves the other items
// of the menu in place.
void FillBlockMenu(CCmdUI* cmd, const CString& shownBlock) {
  if (!cmd || !cmd->m_pMenu || cmd->m_pSubMenu) return;
  CMenu* menu = cmd->m_pMenu;
  UINT index = cmd->m_nIndex;
  menu->DeleteMenu(cmd->m_nID, MF_BYCOMMAND);
  CStringArray names;
  GetPublicData()->GetBlockNames(241, &names, nullptr);
  int added = 0;
  // The limit of 20 keeps the ids within 26237 to 26256; further blocks are not listed.
  for (INT_PTR i = 0; i < names.GetSize() && added < UserBlockCommandCount; ++i) {
    // An empty `shownBlock` means that no block is checked.
    const UINT checked = !shownBlock.IsEmpty() && names[i].CompareNoCase(shownBlock) == 0 ? MF_CHECKED : 0;
    Insert(menu, index, MF_STRING | checked, FirstUserBlockCommand + static_cast<UINT>(added), names[i]);
    ++added;
  }
  if (added == 0) {
    Insert(menu, index, MF_STRING, 0, "无");
    added = 1;
  }
  // At least one item was inserted above, if only "无", so `index` is 1 or more and the subtraction
  // cannot wrap.
  cmd->m_nIndex = index - 1;
  cmd->m_nIndexMax = static_cast<UINT>(menu->GetMenuItemCount());
}

// Serves both ranking popups; the command id decides the pair of exchanges, the filters and
// whether items are appended or inserted.
void FillRankingMenu(CCmdUI* cmd) {
  if (!cmd || !cmd->m_pMenu || cmd->m_pSubMenu) return;
  CMenu* menu = cmd->m_pMenu;
  const bool aShares = cmd->m_nID == AShareRankingPlaceholder;
  // DeleteMenu removes one item per call, so it is repeated until no item has this id.
  while (menu->DeleteMenu(cmd->m_nID, MF_BYCOMMAND)) {
  }
  CQVBourseInfo* first = FindBourseExactly(aShares ? 0x1100 : 0x2100);
  CQVBourseInfo* second = FindBourseExactly(aShares ? 0x1200 : 0x2200);
  const UINT start = cmd->m_nIndex;
  UINT index = static_cast<UINT>(RunningPosition(cmd, start));
  int added = 0;
  // Both exchanges must be known; with just one of them no kind is listed.
  if (first && second && first->kindCount + second->kindCount > 0) {
    for (int m = 0; m < 2; ++m) {
      CQVBourseInfo* market = m == 0 ? first : second;
      int ofMarket = 0;
      for (int k = 0; k < market->kindCount && k < KindSlotCount; ++k) {
        const KindRecord& kind = market->kinds[k];
        if (static_cast<int16_t>(kind.stockCount) <= 0) continue;
        // Index kinds are dropped for both A-share exchanges but only for the first Hong Kong one;
        // those of 0x2200 stay in the list.
        if ((aShares || m == 0) && IsIndexCode(kind.type)) continue;
        if (aShares && (kind.type & 0x40)) continue;
        const CString name = TrimmedKindName(market->kindNames[k][0] ? market->kindNames[k] : kind.name);
        // The fixed offset keeps ranking commands apart from the kind's ordinary command: a kind
        // with command id 26600 gets 27071 here.
        const UINT id = static_cast<UINT>(market->kindCommandIds[k] + RankingCommandOffset);
        if (aShares) menu->AppendMenu(MF_STRING, id, name);
        else Insert(menu, index, MF_STRING, id, name);
        ++ofMarket;
      }
      if (m == 0 && ofMarket > 0) {
        if (aShares) menu->AppendMenu(MF_SEPARATOR, 0, "");
        else Insert(menu, index, MF_SEPARATOR, 0, "");
      }
      added += ofMarket;
    }
  }
  if (aShares && added == 0) menu->AppendMenu(MF_STRING, 0, "无");
  // Set behind the last item, so that Finish leaves it on the last one and the loop ends with this
  // handler.
  cmd->m_nIndex = static_cast<UINT>(menu->GetMenuItemCount());
  Finish(cmd);
}

void FillWindowListMenu(CCmdUI* cmd) {
  if (!cmd || !cmd->m_pMenu || cmd->m_pSubMenu) return;
  CMenu* menu = cmd->m_pMenu;
  // Deletes consecutive ids up to the first one not in the menu. This clears a whole earlier list
  // because the window items are numbered without gaps.
  for (UINT id = cmd->m_nID; menu->DeleteMenu(id, MF_BYCOMMAND); ++id) {
  }
  UINT index = cmd->m_nIndex;
  if (static_cast<int>(index) < 0) index = 0;
  int number = 0;
  CMDIChildWnd* active = GetActiveChildFrame();
  for (auto& entry : OpenPages()) {
    CQVChildFrame* frame = entry.second;
    // Frames whose window is gone and pages without a name are skipped before the count, so they
    // use up neither a shown number nor a command id.
    if (!frame || !::IsWindow(frame->GetSafeHwnd()) || frame->GetPageRecord().name.IsEmpty()) continue;
    ++number;
    const CString& tab = frame->GetPageRecord().fixedTabName;
    const int dash = tab.Find('-');
    CString text;
    // Splits at the first dash: a tab name "A-B-C" on the third listed frame gives "3、[A]B-C".
    if (dash >= 0) {
      text.Format("%i、[%s]%s", number, static_cast<const char*>(tab.Left(dash)),
                  static_cast<const char*>(tab.Mid(dash + 1)));
    } else {
      text.Format("%i、%s", number, static_cast<const char*>(entry.first));
    }
    const UINT check = static_cast<CWnd*>(frame) == static_cast<CWnd*>(active) ? MF_CHECKED : 0;
    // The id follows the shown number, not the place in the registry: the third listed frame gets
    // 29158 + 2 = 29160.
    Insert(menu, index, MF_STRING | check, FirstWindowCommand + static_cast<UINT>(number - 1), text);
  }
  cmd->m_nIndex = index;
  Finish(cmd);
}

// Lists those pages whose record can be found and is marked for the main menu. When there is
// nothing to show, the last item of the menu is removed as well, whatever it is.
void FillUserPageMenu(CCmdUI* cmd, const std::vector<CString>& names) {
  if (!cmd || !cmd->m_pMenu || cmd->m_pSubMenu) return;
  CMenu* menu = cmd->m_pMenu;
  auto deleteLast = [&] {
    const int count = menu->GetMenuItemCount();
    if (count > 0) menu->DeleteMenu(static_cast<UINT>(count - 1), MF_BYPOSITION);
  };
  if (names.empty()) {
    menu->DeleteMenu(cmd->m_nID, MF_BYCOMMAND);
    deleteLast();
    // Two items have been asked to go, the updated one and the last one, so the index steps back
    // by two, but not below 0.
    cmd->m_nIndex = cmd->m_nIndex >= 2 ? cmd->m_nIndex - 2 : 0;
    cmd->m_nIndexMax = static_cast<UINT>(menu->GetMenuItemCount());
    return;
  }
  for (size_t i = 0; i < names.size(); ++i) menu->DeleteMenu(cmd->m_nID + static_cast<UINT>(i), MF_BYCOMMAND);
  const PageServices& pages = GetPageServices();
  int number = 0;
  for (const CString& name : names) {
    FramePage record;
    // Without the findRecord service no page can be listed, which ends in the same way as having
    // no page marked for the menu. Skipped pages take no number.
    if (!pages.findRecord || !pages.findRecord(name, record) || !record.showInMainMenu) continue;
    ++number;
    CString text;
    text.Format("%i、%s\t%s", number, static_cast<const char*>(name), static_cast<const char*>(record.shortcut));
    menu->InsertMenu(cmd->m_nIndex, MF_BYPOSITION | MF_STRING, FirstUserPageCommand + static_cast<UINT>(number - 1),
                     text);
    // m_nIndex itself is the insertion point, so it has to advance to keep the pages in the order
    // of `names`.
    ++cmd->m_nIndex;
  }
  if (number == 0) {
    deleteLast();
    if (cmd->m_nIndex > 0) --cmd->m_nIndex;
  }
  Finish(cmd);
}

// Users of level 1 or more keep the menu as it is; below that all its items give way to the login
// notice.
void FillServiceTreeMenu(CCmdUI* cmd, int functionLevel) {
  if (!cmd || !cmd->m_pMenu || cmd->m_pSubMenu || functionLevel >= 1) return;
  CMenu* menu = cmd->m_pMenu;
  while (menu->GetMenuItemCount() > 0)
    if (!menu->DeleteMenu(0, MF_BYPOSITION)) break;
  menu->InsertMenu(0, MF_BYPOSITION | MF_STRING, ServiceTreeLoginItem, ServiceTreeLoginText);
  // the menu loop ends behind the one item
  cmd->m_nIndex = 0;
  cmd->m_nIndexMax = static_cast<UINT>(menu->GetMenuItemCount());
}

namespace {
constexpr const char* DirectSection = "添加资料子菜单";
// Compared exactly, without trimming. A separator takes no command id, so the builders and
// NumberedValue must treat this key alike or the numbers drift apart.
constexpr const char* SeparatorKey = "菜单分割条";

// Find gives 0 only when the marker stands at the very start, so a section that has the text
// further on is still used.
bool SectionIsUsed(const CString& name) {
  CString trimmed = name;
  trimmed.Trim();
  return trimmed.Find("添加主菜单") != 0 && trimmed.Find("_系统信息_") != 0;
}

// The sections of the file at `path` that `take` keeps, in file order.
std::vector<CString> SectionsOf(const CString& path, bool (*take)(const CString& name)) {
  CStringArray all;
  // A null section asks for the names of the sections instead of the keys of one.
  ReadIniKeys(nullptr, all, path);
  std::vector<CString> sections;
  for (int s = 0; s < all.GetSize(); ++s)
    if (take(all[s])) sections.push_back(all[s]);
  return sections;
}

// The information tree's main-menu sections ("添加主菜单...").
std::vector<CString> InfoTreeSections(const CString& path) {
  return SectionsOf(path, [](const CString& name) {
    CString trimmed = name;
    trimmed.Trim();
    return trimmed.Find("添加主菜单") == 0;
  });
}

// The popup of `title` among the items of `menu` or inside its popups (the
// first found, depth first); its item's menu and position in `owner` and
// `at`. Null when no item has the title.
CMenu* FindTitle(CMenu* menu, const CString& title, CMenu*& owner, int& at, int depth = 0) {
  // Returns the menu that holds the item, not the item's popup; the caller fetches that with
  // `owner` and `at`. The depth limit ends the search below nine levels of menus.
  if (!menu || depth > 8) return nullptr;
  const int count = menu->GetMenuItemCount();
  for (int i = 0; i < count; ++i) {
    CString text;
    menu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
    text.Trim();
    if (!text.IsEmpty() && text.CompareNoCase(title) == 0) {
      owner = menu;
      at = i;
      return menu;
    }
  }
  // Popups are entered only after all items of this menu have been compared, so a title here wins
  // over the same title further down.
  for (int i = 0; i < count; ++i)
    if (CMenu* sub = menu->GetSubMenu(i))
      if (FindTitle(sub, title, owner, at, depth + 1)) return owner;
  return nullptr;
}
}  // namespace

// Builds the menu section by section, walking or making the popups that a section name gives.
// `index` counts only items of the menu itself, because the update loop does not enter popups.
int BuildInfoConfigMenu(CCmdUI* cmd, const char* iniPath) {
  // the update of the popup's own item in its parent menu builds nothing
  if (!cmd || !cmd->m_pMenu || cmd->m_pSubMenu) return 0;
  CMenu* menu = cmd->m_pMenu;
  const CString path = iniPath ? CString(iniPath) : GetSettingFilePath("InfoTreeConfig.ini");
  CStringArray sections;
  ReadIniKeys(nullptr, sections, path);
  UINT index = cmd->m_nIndex;
  menu->DeleteMenu(InfoConfigPlaceholder, MF_BYCOMMAND);
  // the items of the previous build
  if (menu->GetMenuItemCount() >= static_cast<int>(index) + 2)
    while (menu->GetMenuItemCount() > static_cast<int>(index))
      if (!menu->DeleteMenu(index, MF_BYPOSITION)) break;
  if (sections.GetSize() > 0) {
    menu->AppendMenu(MF_SEPARATOR);
    ++index;
  }
  // Runs on across all sections, so an item's id gives its overall place among the non-separator
  // keys; NumberedValue counts in the same way.
  UINT next = FirstInfoConfigCommand;
  int made = 0;
  for (int s = 0; s < sections.GetSize(); ++s) {
    const CString& section = sections[s];
    if (!SectionIsUsed(section)) continue;
    CStringArray keys;
    if (!ReadIniKeys(section, keys, path) || keys.GetSize() == 0) continue;
    // menus by handle: the wrappers of a menu's popups are the layer's
    // temporary objects
    HMENU target = menu->GetSafeHmenu();
    // Trim changes its string, so it works on a copy and leaves the section name usable for
    // reading keys.
    const bool direct = CString(section).Trim().CompareNoCase(DirectSection) == 0;
    if (!direct) {
      int start = 0;
      // Each part moves `target` one step on: "行业-钢铁" goes from the menu to 行业 and then to 钢铁, and
      // the keys land in the popup reached last. Tokenize returns an empty string at the end,
      // which stops the loop.
      for (CString part = section.Tokenize("-", start); !part.IsEmpty(); part = section.Tokenize("-", start)) {
        part.Trim();
        CMenu* owner = nullptr;
        int at = -1;
        if (FindTitle(CMenu::FromHandle(target), part, owner, at)) {
          const HMENU ownerHandle = owner->GetSafeHmenu();
          if (HMENU sub = ::GetSubMenu(ownerHandle, at)) {
            target = sub;
            continue;
          }
          // an item of that title that is no popup gets a popup of its own
          const HMENU popup = ::CreatePopupMenu();
          // In the menu itself the new popup goes to the running position, in a nested menu to the
          // top.
          const UINT place = ownerHandle == menu->GetSafeHmenu() ? index : 0;
          ::InsertMenu(ownerHandle, place, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(popup), part);
          if (ownerHandle == menu->GetSafeHmenu()) ++index;
          target = popup;
          continue;
        }
        // Once attached with MF_POPUP the new popup belongs to the menu above it and is destroyed
        // with it, so the handle needs no release here.
        const HMENU popup = ::CreatePopupMenu();
        ::AppendMenu(target, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), part);
        if (target == menu->GetSafeHmenu()) ++index;
        target = popup;
      }
    }
    for (int k = 0; k < keys.GetSize(); ++k) {
      // the value is the item's payload, read with it
      CString value;
      ReadIniString(section, keys[k], value, path);
      if (keys[k] == SeparatorKey) {
        ::AppendMenu(target, MF_SEPARATOR, 0, nullptr);
      } else {
        ::AppendMenu(target, MF_STRING, next++, keys[k]);
        ++made;
      }
      if (target == menu->GetSafeHmenu()) ++index;
    }
  }
  // a menu of nothing but the configuration keeps its placeholder while
  // there is none: an empty pop-up is never updated again
  if (menu->GetMenuItemCount() == 0) {
    menu->AppendMenu(MF_STRING, InfoConfigPlaceholder, "服务端没有定制项目");
    // With `index` 1 the line below leaves m_nIndex at 0, and the loop's step ends it behind the
    // single placeholder.
    index = 1;
  }
  cmd->m_nIndex = index > 0 ? index - 1 : 0;
  cmd->m_nIndexMax = static_cast<UINT>(menu->GetMenuItemCount());
  return made;
}

namespace {
// The first item of `menu` whose trimmed text equals `title` or contains it
// (without case); -1 when none.
int FindTreeTitle(HMENU menu, const CString& title) {
  CString wanted = title;
  wanted.MakeLower();
  const int count = ::GetMenuItemCount(menu);
  // The first match by position wins, so an earlier item that merely contains the title is taken
  // before a later one that equals it. Separators have no text and are passed over.
  for (int i = 0; i < count; ++i) {
    CString text;
    CMenu::FromHandle(menu)->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
    text.Trim();
    text.MakeLower();
    if (!text.IsEmpty() && (text == wanted || text.Find(wanted) >= 0)) return i;
  }
  return -1;
}
}  // namespace

// Follows each section's titles through existing popups and adds the keys where they lead.
// FindTreeTitle looks only at the direct items of the menu reached, whereas FindTitle searches the
// levels below too.
int BuildInfoTreeMenu(CCmdUI* cmd, const char* iniPath) {
  // the update of the popup's own item in its parent menu builds nothing
  if (!cmd || !cmd->m_pMenu || cmd->m_pSubMenu) return 0;
  CMenu* menu = cmd->m_pMenu;
  const HMENU own = menu->GetSafeHmenu();
  const CString path = iniPath ? CString(iniPath) : GetSettingFilePath("InfoTree.ini");
  const std::vector<CString> sections = InfoTreeSections(path);
  if (sections.empty()) return 0;
  menu->DeleteMenu(InfoTreePlaceholder, MF_BYCOMMAND);
  // Steps back for the removed placeholder, then grows with each item put into this menu. A
  // placeholder at 4 gives 3; three new items at 4, 5 and 6 bring it to 6, the last of them.
  UINT index = cmd->m_nIndex > 0 ? cmd->m_nIndex - 1 : 0;
  UINT next = FirstInfoTreeCommand;
  int made = 0;
  for (const CString& section : sections) {
    CStringArray keys;
    if (!ReadIniKeys(section, keys, path) || keys.GetSize() == 0) continue;
    // the path of titles after the marker
    std::vector<CString> titles;
    int start = 0;
    bool marker = true;
    for (CString part = section.Tokenize("-", start); !part.IsEmpty(); part = section.Tokenize("-", start)) {
      // The first part is the marker that selected the section, not a menu title, so it is
      // dropped.
      if (marker) {
        marker = false;
        continue;
      }
      part.Trim();
      titles.push_back(part);
    }
    HMENU reached = own;
    CString missing;
    for (const CString& title : titles) {
      const int at = FindTreeTitle(reached, title);
      const HMENU sub = at >= 0 ? ::GetSubMenu(reached, at) : nullptr;
      // An item that matches but has no popup counts as missing too, since there is nothing to
      // descend into.
      if (!sub) {
        missing = title;
        break;
      }
      reached = sub;
    }
    // A new popup is filled first and attached after the key loop; until then no menu owns it.
    const HMENU target = missing.IsEmpty() ? reached : ::CreatePopupMenu();
    for (int k = 0; k < keys.GetSize(); ++k) {
      // the value is the item's payload, read with it
      CString value;
      ReadIniString(section, keys[k], value, path);
      if (keys[k] == SeparatorKey) {
        ::AppendMenu(target, MF_SEPARATOR, 0, nullptr);
      } else {
        ::AppendMenu(target, MF_STRING, next++, keys[k]);
        ++made;
      }
      if (target == own) ++index;
    }
    if (!missing.IsEmpty()) {
      ::InsertMenu(reached, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(target), missing);
      if (reached == own) ++index;
    }
  }
  cmd->m_nIndex = index;
  cmd->m_nIndexMax = static_cast<UINT>(menu->GetMenuItemCount());
  return made;
}

namespace {
// The value of the `wanted`-th item (from 0) the sections give, separators
// taking no number.
CString NumberedValue(const std::vector<CString>& sections, const CString& path, UINT wanted) {
  UINT n = 0;
  for (const CString& section : sections) {
    CStringArray keys;
    if (!ReadIniKeys(section, keys, path)) continue;
    for (int k = 0; k < keys.GetSize(); ++k) {
      if (keys[k] == SeparatorKey) continue;
      if (n++ != wanted) continue;
      CString value;
      ReadIniString(section, keys[k], value, path);
      return value.Trim();
    }
  }
  // Reached when the sections hold too few items; a key with an empty value gives the same result.
  return CString();
}
}  // namespace

// Reads the file again and filters its sections with SectionIsUsed, as BuildInfoConfigMenu does.
// If the file has changed since the menu was built, an id can lead to another item's value.
CString InfoConfigItemValue(UINT id, const char* iniPath) {
  if (id < FirstInfoConfigCommand || id > LastInfoConfigCommand) return CString();
  const CString path = iniPath ? CString(iniPath) : GetSettingFilePath("InfoTreeConfig.ini");
  return NumberedValue(SectionsOf(path, SectionIsUsed), path, id - FirstInfoConfigCommand);
}

CString InfoTreeItemValue(UINT id, const char* iniPath) {
  if (id < FirstInfoTreeCommand || id > LastInfoTreeCommand) return CString();
  const CString path = iniPath ? CString(iniPath) : GetSettingFilePath("InfoTree.ini");
  const std::vector<CString> sections = InfoTreeSections(path);
  return NumberedValue(sections, path, id - FirstInfoTreeCommand);
}

// Collects the entries before touching the menu, so that the old items stay when nothing is to be
// shown.
int FillExternalProgramMenu(CCmdUI* cmd, const std::function<CString(const char* key)>& profile) {
  if (!cmd || !cmd->m_pMenu || cmd->m_pSubMenu || !profile) return 0;
  CMenu* menu = cmd->m_pMenu;
  std::vector<std::pair<UINT, CString>> entries;
  for (UINT id = FirstExternalProgramItem; id <= LastExternalProgramItem; ++id) {
    CString key;
    key.Format("%u", id);
    const CString value = profile(key);
    ExternalEntry entry;
    if (!ParseExternalEntry(value, &entry)) continue;
    // the sixth field holds the flags; 0x2 keeps the entry out of the menu
    int at = 0;
    // Steps over five semicolons to the start of the sixth field; `at` becomes -1 when there are
    // fewer. Such an entry has empty flags, which read as 0, and is shown.
    for (int n = 0; n < 5 && at >= 0; ++n) {
      at = value.Find(';', at);
      if (at >= 0) ++at;
    }
    CString flags = at >= 0 ? value.Mid(at) : CString();
    if (flags.Find(';') >= 0) flags = flags.Left(flags.Find(';'));
    flags.Trim();
    // Tests the one bit: flags "2" and "3" hide the entry, "5" does not. Text that is no number
    // reads as 0.
    if (strtoul(flags, nullptr, 10) & 0x2) continue;
    // Keeps the id that is also the profile key, so a skipped entry leaves a gap and does not
    // renumber those after it.
    entries.emplace_back(id, entry.name);
  }
  if (entries.empty()) return 0;
  // The inner loop repeats the deletion because an id may stand in the menu more than once and
  // each call removes one item.
  for (UINT id = FirstExternalProgramItem; id <= LastExternalProgramItem; ++id)
    while (menu->DeleteMenu(id, MF_BYCOMMAND)) {
    }
  for (const auto& entry : entries) menu->AppendMenu(MF_STRING, entry.first, entry.second);
  // the loop goes on behind the entries
  cmd->m_nIndexMax = static_cast<UINT>(menu->GetMenuItemCount());
  cmd->m_nIndex = cmd->m_nIndexMax - 1;
  return static_cast<int>(entries.size());
}

}  // namespace qshell
