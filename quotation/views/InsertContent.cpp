/*
 * Builds the menu of contents that can be inserted and remembers, for each command id, the display
 * request and view class that belong to it. The menu is built once, on the first request, into a
 * lasting original; callers get a fresh copy of it each time, and the id the user picks is looked
 * up in the item table. Menus, items and the current copy live in one shared state, which
 * DestroyInsertContentMenu empties so that the next request builds again. Some ids are registered
 * without a menu entry and can only be found by lookup.
 */
#include "quotation/views/InsertContent.h"

#include <string.h>

#include <map>
#include <memory>

#include "quotation/shell/MenuFunctions.h"
#include "quotation/shell/ReportTemplate.h"

namespace insertcontent {
const char* const MenuText = "插入内容";
}
const char* const SeparatorText = "-";

namespace {

using namespace insertcontent;

// The information ids that keep the command ids of the first group in
// every group, and those ids.
struct SharedInfo {
  int32_t info;
  int32_t command;
};
// The first group does not read this table, so the ids must equal what its counter gives: from
// 40541 for its first entry, the next three, 40010, 40002 and 40003, get 40542, 40543 and 40544.
const SharedInfo SharedInfos[] = {{40010, 40542}, {40002, 40543}, {40003, 40544}};

struct InfoTitle {
  int32_t info;
  const char* title;
};
const InfoTitle InfoTitles[] = {
    {40000, "报价"},     {40002, "分价表"},   {40003, "走势"},       {40004, "指数"},     {40008, "成本分布"},
    {40010, "分笔明细"}, {40012, "报价"},     {40013, "买卖盘"},     {40014, "买-号"},    {40015, "卖-号"},
    {40016, "买-名"},    {40017, "卖-名"},    {40018, "相关证券"},   {40019, "静态数据"}, {40020, "值"},
    {40021, "报价"},     {40022, "静态数据"}, {40023, "值"},         {40024, "值"},       {40025, "分笔明细"},
    {40026, "报价"},     {40027, "报价"},     {40028, "多空统计表"}, {40030, "财务指标"}, {40031, "买卖盘"},
    {40032, "配股"},     {40034, "值"},       {40039, "ETF"},        {40040, "标题"},
};

// The counter starts at firstId and skips shared entries. The code is for the request of the
// pop-up itself; the entries inside use "000001".
struct InfoGroup {
  const char* title;
  int32_t firstId;
  std::vector<int32_t> infos;
  const char* code;
  int32_t popupId;
  // Ids the last entry and the pop-up take in place of the counter's, where
  // the counter would reach ids other items hold.
  int32_t lastEntryId;
};
// When a list changes, the ids have to be counted again. The second group has 12 entries, 3 of
// them shared, so it uses 40554 to 40562 and its pop-up takes 40563. In the last group the fourth
// counted entry would get 40584, which the detail table holds, so it takes 40586.
const InfoGroup InfoGroups[] = {
    {"股票信息",
     40541,
     {40000, 40010, 40002, 40003, 40004, 40030, 40031, 40032, 40008, 40034, 40039, 40040},
     "000001",
     40553,
     0},
    {"港股信息",
     40554,
     {40012, 40010, 40002, 40003, 40013, 40014, 40015, 40016, 40017, 40018, 40019, 40020},
     "0001",
     40563,
     0},
    {"股证信息", 40566, {40021, 40010, 40002, 40003, 40022, 40023}, "9001", 40569, 0},
    {"期货信息", 40572, {40026, 40025, 40002, 40003, 40024, 40028}, "9001", 40576, 0},
    {"外汇信息", 40578, {40027, 40010, 40003}, "9001", 40579, 0},
    {"黄金信息", 40581, {40026, 40025, 40002, 40003, 40024, 40028}, "9001", 40587, 40586},
};

// The four quote tables take 40591 to 40594, right below the id of their pop-up.
constexpr int32_t FirstSubMenuId = 40591;
constexpr int32_t QuoteTablePopupId = 40595;
constexpr int32_t DetailTradesId = 40584;
constexpr int32_t DetailPricesId = 40585;
constexpr int DetailTrades = 112;
constexpr int DetailPrices = 113;
constexpr uint16_t DetailCodeType = 0x1101;

const char* InfoTitleOf(int32_t info) {
  for (const InfoTitle& entry : InfoTitles)
    if (entry.info == info) return entry.title;
  return "";
}

// The unit menu owns the handles of the pop-ups attached below it, while subMenus owns only their
// CMenu objects. The content pointer refers to one of those objects. Items are held by pointer, so
// a found item stays in place while others are added.
struct MenuState {
  bool built = false;
  std::map<int32_t, std::unique_ptr<InsertContentItem>> items;
  std::unique_ptr<CMenu> unitMenu;
  CMenu* content = nullptr;  // the pop-up "插入内容" inside the unit menu
  std::vector<std::unique_ptr<CMenu>> subMenus;
  std::vector<CMenu*> lastCopies;
  std::unique_ptr<CMenu> lastCopy;
  std::function<void(DisplayRequest&, int)> adjustDetail;
};

// Never destroyed: the copies of the last menu shown are held by plain
// pointers and go only with the next copy or DestroyInsertContentMenu.
MenuState& State() {
  static MenuState* state = new MenuState;
  return *state;
}

// The returned pointer stays valid as the list grows, because the list holds pointers. The pop-up
// has to be attached to the menu tree, which later destroys its handle.
CMenu* NewPopup() {
  auto menu = std::make_unique<CMenu>();
  menu->CreatePopupMenu();
  State().subMenus.push_back(std::move(menu));
  return State().subMenus.back().get();
}

void SetCode(DisplayRequest& request, const char* code) {
  SetFixedText(request.code.code, sizeof request.code.code, code);
}

void DestroyLastCopies() {
  MenuState& state = State();
  // The sub-menus go with the copy that holds them.
  for (CMenu* menu : state.lastCopies) {
    // The CMenu destructor would destroy the handle, which the top copy destroys together with its
    // sub-menus; detaching first avoids doing it twice.
    menu->Detach();
    delete menu;
  }
  state.lastCopies.clear();
  if (state.lastCopy) state.lastCopy->DestroyMenu();
  state.lastCopy.reset();
}

// The request is changed in place from entry to entry: the information id travels in its flags,
// and its code type stays as the caller left it.
void BuildInformationGroups(DisplayRequest& request, CMenu* content) {
  bool firstGroup = true;
  for (const InfoGroup& group : InfoGroups) {
    CMenu* menu = NewPopup();
    int32_t counter = group.firstId;
    for (size_t index = 0; index < group.infos.size(); ++index) {
      const int32_t info = group.infos[index];
      request.kind = 0;
      request.flags = static_cast<uint32_t>(info);
      SetCode(request, "000001");
      int32_t id = 0;
      // A shared entry does not advance the counter. In the third group 40021 gets 40566, three
      // shared entries follow, and 40022 gets 40567. Registering a shared id again replaces its
      // item with an equal one.
      for (const SharedInfo& shared : SharedInfos)
        if (!firstGroup && shared.info == info) id = shared.command;
      if (id == 0) id = counter++;
      if (group.lastEntryId && index + 1 == group.infos.size()) id = group.lastEntryId;
      AddInsertContentItem(id, InfoTitleOf(info), request, "CViewRight", menu, nullptr);
    }
    request.kind = 0;
    request.flags = 0;
    SetCode(request, group.code);
    // Windows reports no command id for a pop-up, but registering one lets the group as a whole be
    // looked up by popupId.
    AddInsertContentItem(group.popupId, group.title, request, "CViewRight", content, menu);
    firstGroup = false;
  }
}

}  // namespace

// The adjuster runs only while the menu is built. One set later takes effect after
// DestroyInsertContentMenu and the next build, and destroying the menu keeps it.
void SetDetailRequestAdjuster(std::function<void(DisplayRequest&, int)> adjuster) {
  State().adjustDetail = std::move(adjuster);
}

// Registers the item even without a menu. An id already in use gets the new item and the old one
// is deleted, so pointers found earlier for that id are no longer valid.
void AddInsertContentItem(int32_t id, const char* text, const DisplayRequest& request, const char* viewClass,
                          CMenu* menu, CMenu* subMenu, uint16_t flags) {
  auto item = std::make_unique<InsertContentItem>();
  item->flags = flags;
  item->id = id;
  item->text = text;
  item->request = request;
  item->viewClass = viewClass;
  State().items[id] = std::move(item);
  if (!menu) return;
  UINT count = menu->GetMenuItemCount();
  // An entry whose position is a multiple of EntriesPerColumn starts a new column, except the one
  // at position 0.
  UINT breakFlag = count != 0 && count % EntriesPerColumn == 0 ? MF_MENUBREAK : 0;
  if (subMenu)
    menu->InsertMenu(count, MF_BYPOSITION | MF_POPUP | MF_STRING | breakFlag,
                     reinterpret_cast<UINT_PTR>(subMenu->GetSafeHmenu()), text);
  else menu->InsertMenu(count, MF_BYPOSITION | MF_STRING | breakFlag, static_cast<UINT_PTR>(id), text);
}

void BuildInsertContentMenu() {
  MenuState& state = State();
  if (state.built) return;
  state.built = true;

  // The unit menu's first pop-up receives the content pop-up; without the
  // menu resource the unit menu is one empty pop-up.
  state.unitMenu = std::make_unique<CMenu>();
  if (!state.unitMenu->LoadMenu(UnitMenuId) || !state.unitMenu->GetSubMenu(0)) {
    state.unitMenu->DestroyMenu();
    state.unitMenu->CreateMenu();
    state.unitMenu->AppendMenu(MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(NewPopup()->GetSafeHmenu()), "");
  }
  state.content = NewPopup();
  state.unitMenu->GetSubMenu(0)->AppendMenu(MF_POPUP | MF_STRING,
                                            reinterpret_cast<UINT_PTR>(state.content->GetSafeHmenu()), MenuText);
  CMenu* content = state.content;

  // One request serves the whole build, and each step sets only the fields it changes, so moving a
  // step can change what later items carry.
  DisplayRequest request;
  SetCode(request, "000001");
  qshell::FillReportTemplate(request, qshell::QuoteTableCategory);
  CMenu* quoteTables = NewPopup();
  const struct {
    const char* text;
    uint16_t codeType;
  } quoteTableEntries[] = {{"期货报价", 0x4201}, {"外盘报价", 0x5100}, {"外汇报价", 0x8100}, {"黄金报价", 0x6100}};
  int32_t counter = FirstSubMenuId;
  for (const auto& entry : quoteTableEntries) {
    request.code.type = static_cast<short>(entry.codeType);
    AddInsertContentItem(counter++, entry.text, request, "CViewReport", quoteTables, nullptr);
  }
  SetCode(request, "000001");
  AddInsertContentItem(QuoteTablePopupId, "行情报价表", request, "CViewReport", content, quoteTables);

  qshell::FillReportTemplate(request, qshell::QuoteTableCategory);
  // Without a menu these two are only registered: their ids can be looked up but do not appear in
  // the content menu.
  AddInsertContentItem(40531, "行情报价表", request, "CViewReport", nullptr, nullptr);
  qshell::FillReportTemplate(request, qshell::RankingTableCategory);
  AddInsertContentItem(40532, "排名报价表", request, "CViewReport", nullptr, nullptr);

  const struct {
    int32_t kind;
    uint32_t flags;
    const char* code;
    const char* text;
    int32_t id;
  } chartEntries[] = {{96, 48, nullptr, "走势图", 40533},
                      {115, 48, nullptr, "多日分时图", 40534},
                      {105, 6, nullptr, "日线图", 40536},
                      {17, 0, "1A0001", "大盘分析", 40537}};
  for (const auto& entry : chartEntries) {
    request.kind = entry.kind;
    request.flags = entry.flags;
    // A null code keeps "000001" from before. The last entry changes it, which is why the code is
    // set again after the loop.
    if (entry.code) SetCode(request, entry.code);
    AddInsertContentItem(entry.id, entry.text, request, "CViewQuote", content, nullptr);
  }

  request.kind = 80;
  request.flags = 96;
  SetCode(request, "000001");
  request.code.type = static_cast<short>(DetailCodeType);
  if (state.adjustDetail) state.adjustDetail(request, DetailTrades);
  AddInsertContentItem(DetailTradesId, "成交明细表", request, "CViewDetail", content, nullptr);
  // The adjuster may have changed the request for the first table, so type and code are set again
  // before the second.
  request.code.type = static_cast<short>(DetailCodeType);
  SetCode(request, "000001");
  if (state.adjustDetail) state.adjustDetail(request, DetailPrices);
  AddInsertContentItem(DetailPricesId, "分价表", request, "CViewDetail", nullptr, nullptr);

  BuildInformationGroups(request, content);
}

// The returned menu belongs to this module and lives until the next call or
// DestroyInsertContentMenu; the caller must not destroy it.
CMenu* GetInsertContentMenu() {
  DestroyLastCopies();
  BuildInsertContentMenu();
  MenuState& state = State();
  state.lastCopy = std::make_unique<CMenu>();
  state.lastCopy->CreatePopupMenu();
  qshell::CopyMenuItems(state.lastCopies, state.lastCopy.get(), state.content, -1, true);
  return state.lastCopy.get();
}

// Does not build the menu, so before the first build it finds only items that were added directly.
const InsertContentItem* FindInsertContent(int32_t id) {
  auto found = State().items.find(id);
  return found == State().items.end() ? nullptr : found->second.get();
}

// Null before the first build and after DestroyInsertContentMenu.
CMenu* GetUnitMenu() { return State().unitMenu.get(); }

void DestroyInsertContentMenu() {
  MenuState& state = State();
  DestroyLastCopies();
  if (state.unitMenu) state.unitMenu->DestroyMenu();  // with its pop-ups
  // The handles went with the unit menu, so the objects let go of them before their destructors
  // run. This has to come after DestroyMenu and before the list is cleared.
  for (auto& menu : state.subMenus) menu->Detach();
  state.subMenus.clear();
  state.unitMenu.reset();
  state.content = nullptr;
  state.items.clear();
  state.built = false;
}

// Appends to the list and adds to the count without resetting either. For a menu with A and a
// pop-up B holding C, listed at level 0, A gets level 0, B gets id and level -1, and C gets level
// 2, the position of B plus one. The level therefore names the parent entry and not the depth.
bool ListMenuItems(std::vector<OutMenuInfo>& list, int& count, CMenu* menu, int16_t level, bool skipDisabled) {
  if (!menu || !menu->GetSafeHmenu()) return false;
  const UINT items = menu->GetMenuItemCount();
  // A failed count comes back as -1, a huge unsigned number; the second condition then keeps the
  // loop from running.
  for (UINT index = 0; index < items && items != static_cast<UINT>(-1); ++index) {
    OutMenuInfo entry{};
    UINT id = menu->GetMenuItemID(static_cast<int>(index));
    UINT state = menu->GetMenuState(index, MF_BYPOSITION);
    menu->GetMenuString(index, entry.text, sizeof entry.text, MF_BYPOSITION);
    entry.state = state;
    if (id == static_cast<UINT>(-1)) {
      entry.id = -1;
      entry.level = -1;
      list.push_back(entry);
      ++count;
      // Entries inside a pop-up are listed even when disabled, whatever the caller asked for; the
      // pop-up itself is not skipped either.
      ListMenuItems(list, count, menu->GetSubMenu(static_cast<int>(index)), static_cast<int16_t>(index + 1), false);
      continue;
    }
    // Tested before the disabled state, so a separator stays in the list even when disabled
    // entries are skipped.
    if (id == 0 && (state & MF_SEPARATOR)) {
      strcpy(entry.text, SeparatorText);
    } else if (skipDisabled && (state & (MF_GRAYED | MF_DISABLED))) {
      continue;
    }
    entry.id = static_cast<int32_t>(id);
    entry.level = level;
    list.push_back(entry);
    ++count;
  }
  return true;
}
