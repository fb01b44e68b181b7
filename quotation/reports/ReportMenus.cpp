/*
 * Builds pop-up menus from the kind tables of the bourses and from the ranking section of the
 * profile, then shows them and reports the choice. An entry's menu id is the command itself, so no
 * table maps choices back. ShowMarketMenu and ShowRankMenu ask ContextOf for what to check, append
 * their entries, and pass the pop-up through TrackMenu, after which the chosen id is sent to the
 * owner. The context lookup and the tracker are process-wide function objects; install them before
 * a menu is shown for them to take effect.
 */
#include "quotation/reports/ReportMenus.h"

#include <string.h>

#include <algorithm>

#include "quotation/chart/ChartSettings.h"
#include "quotation/datalink/SiteConfig.h"
#include "quotation/foundation/config/TextConstants.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/views/BlockMenu.h"

namespace reportmenus {

namespace {
constexpr short kAllIndices = 0x1140;
constexpr short kShanghai = 0x1100;
// A half-open range: slots 30 to 35 are read, 36 is not.
constexpr int kFirstIndexCategory = 30, kCategoryLimit = 36;
constexpr int kNameChars = 20;
// Both count ranking keys, not menu lines; a key with both commands gives two lines, so 15 keys
// can fill 30.
constexpr int kFullColumnEvery = 15, kPopupBarEvery = 20;

MenuContextLookup& ContextLookup() {
  static MenuContextLookup lookup;
  return lookup;
}

MenuTracker& Tracker() {
  static MenuTracker tracker;
  return tracker;
}

// The buffer has one zeroed byte more than the field, so a name that fills all 20 bytes still
// ends. A name of blanks trims to empty, which the callers skip.
CString KindName(const CQVBourseInfo* bourse, int index) {
  char name[kNameChars + 1] = {};
  memcpy(name, bourse->kinds[index].name, kNameChars);
  CString text(name);
  text.Trim();
  return text;
}

bool Contains(const std::vector<short>& list, short value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}
}  // namespace

const std::vector<DefaultRanking>& DefaultRankings() {
  static const std::vector<DefaultRanking> rankings = {{"涨幅排名", 10057},     {"成交价震幅排名", 10070},
                                                       {"成交量排名", 10051},   {"成交量变化(量比)排名", 10060},
                                                       {"资金流向排名", 10067}, {"买卖量差(委比)排名", 10071}};
  return rankings;
}

std::vector<CString> RankKeys() {
  std::vector<CString> keys;
  CStringArray found;
  if (CPublicData::GetIniSectionKeys(RankSection, found, ProfileFileName, nullptr))
    for (INT_PTR i = 0; i < found.GetSize(); ++i) keys.push_back(found[i]);
  return keys;
}

// The value holds two letters per byte, so a result under 152 is refused. The item is cleared
// before the read; a caller cannot rely on its former contents after false.
bool ReadRankItem(const CString& key, RankMenuItem* item) {
  if (!item) return false;
  memset(item, 0, sizeof *item);
  return siteconfig::ReadIniBinary(RankSection, key, item, sizeof *item, ProfileFileName) >=
         static_cast<int>(2 * sizeof *item);
}

bool AppendCategories(CMenu* menu, short codeType, short marked, const std::vector<short>& excluded) {
  if (!menu) return false;
  CQVBourseInfo* bourse = GetBourseInfoOfType(codeType == kAllIndices ? kShanghai : codeType);
  if (!bourse || bourse->kindCount <= 0) return false;
  bool added = false;
  const int count = std::min<int>(bourse->kindCount, KindSlotCount);
  const int first = codeType == kAllIndices ? kFirstIndexCategory : 0;
  // The index slots are walked whatever kindCount says, so there the blank names are what drops
  // unused slots.
  const int end = codeType == kAllIndices ? std::min(kCategoryLimit, KindSlotCount) : count;
  for (int i = first; i < end; ++i) {
    const KindRecord& kind = bourse->kinds[i];
    const CString name = KindName(bourse, i);
    if (name.IsEmpty()) continue;
    if (codeType == kAllIndices) {
      // Here the excluded list is matched against the code kind, while the other branch matches it
      // against the full code type.
      if (Contains(excluded, static_cast<short>(GetCodeKind(kind.type)))) continue;
    } else if (kind.stockCount == 0 || Contains(excluded, kind.type)) {
      continue;
    }
    const int command = static_cast<int>(bourse->kindCommandIds[i]);
    // Id 0 would be read as no choice by whoever tracks the menu, so such an entry is left out.
    if (command <= 0) continue;
    const bool check = codeType == kAllIndices ? (kind.type & 0xFF) == marked : kind.type == marked;
    menu->AppendMenu(MF_STRING | (check ? MF_CHECKED : 0), static_cast<UINT>(command), name);
    added = true;
  }
  return added;
}

int AppendMarketCategories(CMenu* menu, uint16_t market, bool columnBreak, bool separators, bool leadingSeparator) {
  if (!menu) return 0;
  std::vector<CQVBourseInfo*> bourses;
  CollectMarketStocks(market, bourses);
  if (bourses.empty()) {
    // The placeholder is not counted: 0 tells the caller that no category was added, though the
    // menu has one line more.
    menu->AppendMenu(MF_STRING, 0, "无");
    return 0;
  }
  int appended = 0;
  // With a column break the first category opens a new column, which already divides it from what
  // stands above.
  if (leadingSeparator && !columnBreak) {
    menu->AppendMenu(MF_SEPARATOR);
    ++appended;
  }
  bool first = true;
  for (size_t b = 0; b < bourses.size(); ++b) {
    CQVBourseInfo* bourse = bourses[b];
    int ofBourse = 0;
    for (int i = 0; i < std::min<int>(bourse->kindCount, KindSlotCount); ++i) {
      const CString name = KindName(bourse, i);
      if (name.IsEmpty() || bourse->kinds[i].stockCount == 0) continue;
      UINT flags = MF_STRING;
      if (columnBreak && first) flags |= MF_MENUBREAK | MF_MENUBARBREAK;
      first = false;
      menu->AppendMenu(flags, bourse->kindCommandIds[i], name);
      ++appended;
      ++ofBourse;
    }
    // Separators count in the result: exchanges with 3 and 2 categories, a leading separator and
    // no column break give 1 + 3 + 1 + 2 = 7.
    if (separators && ofBourse > 0 && b + 1 < bourses.size()) {
      menu->AppendMenu(MF_SEPARATOR);
      ++appended;
    }
  }
  return appended;
}

int FindRankCommand(int32_t columnId, const std::vector<CString>& keys) {
  for (const CString& key : keys) {
    RankMenuItem item;
    // Only the first readable item of the column decides; if both its commands are 0 the answer is
    // -1 and later keys are not tried.
    if (!ReadRankItem(key, &item) || item.columnId != columnId) continue;
    if (item.commandA != 0) return item.commandA;
    if (item.commandB != 0) return item.commandB;
    return -1;
  }
  return -1;
}

// Installing an empty function brings the default back: a context without a record and with sort
// column -1, so nothing is marked.
void InstallMenuContext(MenuContextLookup lookup) { ContextLookup() = std::move(lookup); }

MenuContext ContextOf(CWnd* owner) { return ContextLookup() ? ContextLookup()(owner) : MenuContext(); }

void InstallMenuTracker(MenuTracker tracker) { Tracker() = std::move(tracker); }

UINT TrackMenu(CMenu* popup, CPoint point, CWnd* owner) {
  if (!popup || !popup->GetSafeHmenu()) return 0;
  if (Tracker()) return Tracker()(popup, point, owner);
  // TPM_RETURNCMD makes the call return the chosen id instead of posting WM_COMMAND, so the caller
  // has to deliver it.
  const UINT chosen = static_cast<UINT>(
      popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, point.x, point.y, owner));
  return chosen;
}

namespace {
// Shows the pop-up and hands the choice to the owner.
void ShowAndSend(CMenu* popup, CPoint point, CWnd* owner) {
  const UINT chosen = TrackMenu(popup, point, owner);
  // The send is synchronous: the owner's handler has finished before the menu function returns. A
  // menu closed without a choice gives 0 and sends nothing.
  if (chosen && owner && owner->GetSafeHwnd()) owner->SendMessage(WM_COMMAND, chosen, 0);
}
}  // namespace

int ShowMarketMenu(int mode, CPoint point, CWnd* owner, const std::vector<short>& codeTypes,
                   const std::vector<short>& excluded, const CString& text) {
  const MenuContext context = ContextOf(owner);
  // The mask looks at one hex digit of the category: 0x8100 gives 0x100 and marks the code type,
  // 0x8200 gives 0x200 and marks none.
  const short marked = context.hasRecord && (context.category & 0xF00) == 0x100 ? context.codeType : short(0);
  CMenu menu;
  menu.CreatePopupMenu();
  bool previousAdded = false;
  for (short type : codeTypes) {
    // The line is drawn before a type only if the one before it added entries. If the second of
    // three types is empty, a single line divides the first from the third.
    if (previousAdded) menu.AppendMenu(MF_SEPARATOR);
    previousAdded = AppendCategories(&menu, type, marked, excluded);
  }
  UINT firstId = 0;
  if (mode == UserBlockMode) firstId = blockmenu::UserBlocks;
  else if (mode == SystemBlockMode) firstId = blockmenu::SystemBlocks;
  (void)text;  // the system blocks' title ("查看系统板块" by default) heads no item here
  // NoBlockMode leaves the first id at 0, and the menu then holds categories only.
  if (firstId) {
    CString markedBlock;
    if (context.hasRecord && (context.category == 0x8200 || context.category == 0x8300))
      markedBlock = context.blockName;
    if (menu.GetMenuItemCount() > 0) menu.AppendMenu(MF_SEPARATOR | MF_MENUBREAK);
    BuildBlockMenu(&menu, firstId, markedBlock.IsEmpty() ? nullptr : markedBlock.GetString());
    if (menu.GetMenuItemCount() > 1) menu.RemoveMenu(0, MF_BYPOSITION);
  }
  ShowAndSend(&menu, point, owner);
  return 1;
}

int ShowRankMenu(CPoint point, CWnd* owner, RankMenuTarget* target, bool simple) {
  if (target && (!target->menu || !target->menu->GetSafeHmenu())) return 0;
  const MenuContext context = ContextOf(owner);
  const std::vector<CString> keys = RankKeys();
  if (simple) {
    CMenu menu;
    menu.CreatePopupMenu();
    for (const DefaultRanking& ranking : DefaultRankings()) {
      const int command = FindRankCommand(ranking.columnId, keys);
      if (command <= 0) continue;
      const bool check = context.sortColumnId == ranking.columnId;
      menu.AppendMenu(MF_STRING | (check ? MF_CHECKED : 0), static_cast<UINT>(command), ranking.text);
    }
    ShowAndSend(&menu, point, owner);
    return 1;
  }
  if (target && keys.empty()) return 0;
  CMenu own;
  CMenu* menu = target ? target->menu : nullptr;
  if (!menu) {
    own.CreatePopupMenu();
    menu = &own;
  } else {
    // Deletes by id, one per key from firstId up; an id the menu does not hold makes the call fail
    // without effect.
    for (size_t i = 0; i < keys.size(); ++i) menu->DeleteMenu(target->firstId + static_cast<UINT>(i), MF_BYCOMMAND);
  }
  // Runs over the lines shown, not the keys: a key with both commands takes 1 and 2, and a next
  // key with only B takes 3.
  int number = 1;
  int at = target ? target->insertAt : 0;
  bool inserted = false;
  for (size_t k = 0; k < keys.size(); ++k) {
    RankMenuItem item;
    if (!ReadRankItem(keys[k], &item)) continue;
    const bool sorted = context.sortColumnId == item.columnId;
    for (int side = 0; side < 2; ++side) {
      const int command = side == 0 ? item.commandA : item.commandB;
      if (command == 0) continue;
      char texts[33] = {};
      memcpy(texts, side == 0 ? item.textA : item.textB, 32);
      CString label;
      label.Format("%i、%s", number++, texts);
      UINT flags = MF_STRING;
      // Side 0 is the descending entry, checked when ascending is false; side 1 is checked when it
      // is true. So at most one side of an item is marked.
      if (sorted && (side == 0) != context.ascending) flags |= MF_CHECKED;
      if (target) {
        if (k > 0 && k % kFullColumnEvery == 0 && side == 0) flags |= MF_MENUBREAK;
        // The position advances with each insertion; a fixed one would reverse the entries.
        menu->InsertMenu(static_cast<UINT>(at++), flags | MF_BYPOSITION, static_cast<UINT>(command), label);
      } else {
        if (side == 0 && k > 0 && k % kPopupBarEvery == 0) flags |= MF_MENUBREAK | MF_MENUBARBREAK;
        if (side == 1 && k > 0 && k % kFullColumnEvery == 0) flags |= MF_MENUBREAK;
        menu->AppendMenu(flags, static_cast<UINT>(command), label);
      }
      inserted = true;
    }
  }
  if (target) {
    if (inserted) menu->InsertMenu(static_cast<UINT>(at), MF_SEPARATOR | MF_BYPOSITION);
    // This is the count of the whole menu, including entries the caller had there before.
    target->itemCount = static_cast<int>(menu->GetMenuItemCount());
    return 1;
  }
  ShowAndSend(menu, point, owner);
  return 1;
}

}  // namespace reportmenus
