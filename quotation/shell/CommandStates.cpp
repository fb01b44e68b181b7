// The command states of the page frames and their run-time menus.
#include "quotation/shell/CommandStates.h"

#include <afxext.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "platform/winstr.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/controls/bars/DlgToolBar.h"
#include "quotation/controls/menus/ButtonXP.h"
#include "quotation/foundation/config/StandardConfig.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/FrameCommands.h"
#include "quotation/shell/LineStudyBar.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/MenuFunctions.h"
#include "quotation/shell/StatusWnd.h"

namespace qshell {
namespace {

// Made on first use: the page views install theirs while the program's
// objects are constructed.
PageStateReader& PageReader() {
  static PageStateReader reader;
  return reader;
}
PageMenuFiller& ChartMenuFiller() {
  static PageMenuFiller filler;
  return filler;
}
// An ordinary global, unlike the two function-local objects above, so SetConnectionCounter relies
// on static construction being over when it is called.
std::function<int()> g_connectionCounter;

bool IsChartKind(int kind) { return kind == 4 || kind == 5; }

bool InRange(UINT id, UINT first, UINT last) { return id >= first && id <= last; }

// The bourses whose instruments have no Gann views.
bool GannRefused(uint16_t codeType) {
  // The high byte alone decides: 0x1405 is masked to 0x1400 and refused, 0x1105 becomes 0x1100 and
  // passes.
  const uint16_t bourse = codeType & 0xFF00;
  return bourse == 0x1400 || bourse == 0x1800 || bourse == 0x2400 || bourse == 0x2800;
}

bool ExportableKind(int kind) {
  return kind == 96 || kind == 105 || kind == 117 || (kind >= 130 && kind <= 133) || kind == 153 ||
         (kind >= 161 && kind <= 163) || (kind >= 16 && kind <= 40);
}

// The display kind that ReportDisplayKind also returns for the commands 29883 and 29907. It is
// compared with the stored request's kind, not with the page's base kind.
constexpr int HotBlockAnalysis = 144;

}  // namespace

// ApplyFrameCommandState asks this before its own rules and returns at once on true. So without a
// page these commands are only enabled, and their cases in the switch are reached only when a page
// is present.
bool EnabledWithoutPage(UINT id) {
  static const UINT ids[] = {28637, 29797, 29905, 29936, 29937, 29939, 30009, 30020, 30023, 30024, 30025, 30028, 30056};
  if (InRange(id, 29247, 29252)) return true;
  for (UINT one : ids)
    if (one == id) return true;
  return false;
}

void ApplyFrameCommandState(CCmdUI* cmd, const CommandPageState& page, const CommandFrameState& frame) {
  if (!cmd) return;
  const UINT id = cmd->m_nID;
  // The page's own update hook has already set this command; applying a frame rule as well would
  // overwrite its answer.
  if (page.present && page.handledByPage) return;
  if (!page.present && EnabledWithoutPage(id)) {
    cmd->Enable(TRUE);
    return;
  }
  const uint64_t flags = frame.chartFlags;
  const int kind = page.pageKind;
  // A tool-bar button's update carries no menu, so the texts guarded by this flag are set on menu
  // items only.
  const bool inMenu = cmd->m_pMenu != nullptr;
  switch (id) {
    case 29796:
      cmd->SetCheck(frame.mainToolBar ? 1 : 0);
      return;
    case 29797:
      cmd->SetCheck(frame.lineToolBarVisible ? 1 : 0);
      return;
    case 29798:
      // The marquee runs over the alarm notice, so the command is left untouched unless both
      // exist. With the status bar hidden it is disabled and unchecked, even if the marquee itself
      // counts as visible.
      if (frame.marqueeExists && frame.alarmNoticeExists) {
        cmd->Enable(frame.statusBarVisible);
        cmd->SetCheck(frame.statusBarVisible && frame.marqueeVisible ? 1 : 0);
      }
      return;
    case 29799:
      cmd->SetCheck(frame.window29799Visible ? 1 : 0);
      return;
    case 29800:
      cmd->SetCheck(frame.statusBarVisible ? 1 : 0);
      return;
    case 29802:
      // Returning here leaves the command as it is, which differs from disabling it. The cases
      // that pass page.present into Enable do disable it when there is no page.
      if (!page.present) return;
      cmd->Enable(IsChartKind(kind));
      if (IsChartKind(kind)) cmd->SetCheck((flags & 0x200) ? 1 : 0);
      return;
    case 29803:
      cmd->SetCheck(0);
      return;
    case 29804:
      cmd->Enable(page.present && page.hasActivePane);
      if (inMenu) cmd->SetText(page.present && page.autoPaging ? "停止自动换页" : "自动换页");
      return;
    case 29812:
      cmd->SetCheck(frame.alarmsOn ? 1 : 0);
      return;
    case 29867:
    case 29868:
      if (page.present) cmd->Enable(page.storedKind != HotBlockAnalysis);
      return;
    case 29873:
    case 29874:
    case 29885:
    case 29935:
    case 29992:
      if (!page.present) return;
      cmd->Enable(IsChartKind(kind));
      // Only 29992 is a toggle; the other four commands of this group just need a chart page.
      if (id == 29992) cmd->SetCheck(page.panMode ? 1 : 0);
      return;
    case 29884:
      cmd->Enable(page.present && page.hasCurrentInstrument);
      return;
    case 29888:
    case 30087:
    case 30088:
      cmd->Enable(page.present && !GannRefused(page.currentCodeType));
      return;
    case 29892:
      if (page.present) cmd->SetCheck(page.tenPercentAxis ? 1 : 0);
      return;
    case 29936:
      // 29936, 29937 and 29939 share two bits: 0x40000 alone checks 29936, both bits (0xC0000)
      // check 29937, neither checks 29939. Exactly one mark shows as long as 0x80000 is set only
      // together with 0x40000.
      cmd->SetCheck((flags & 0x40000) && !(flags & 0x80000) ? 1 : 0);
      return;
    case 29937:
      cmd->SetCheck((flags & 0x80000) ? 1 : 0);
      return;
    case 29939:
      cmd->SetCheck((flags & 0x40000) ? 0 : 1);
      return;
    case 29985: {
      if (!inMenu) return;
      // An existing bar answers for itself; the stored flag 0x80 counts only while the frame has
      // no such bar window.
      const bool shown = frame.rightBarExists ? frame.rightBarVisible : (flags & 0x80) != 0;
      cmd->SetText(shown ? "隐藏右边信息栏" : "显示右边信息栏");
      return;
    }
    case 30007:
      cmd->SetText((flags & 0x100) ? "关闭全屏显示\tALT+ENTER" : "全屏显示\tALT+ENTER");
      return;
    case 30016:
      // -1 means nobody counts the connections, and the command is then left alone; a real count
      // of 0 disables it.
      if (frame.connections >= 0) cmd->Enable(frame.connections >= 1);
      return;
    case 30020:
    case 30028:
      if (page.present && page.menuPage) cmd->Enable(page.menuPageCanReturn);
      return;
    case 28716:
    case 30023:
      if (!page.present) return;
      // The hot-block test must come first, because it overrides the page-kind rules of both
      // commands. After it, 28716 is enabled for kinds 3 to 7 and 30023 for every kind but 4 and
      // 5.
      if (page.storedKind == HotBlockAnalysis) cmd->Enable(FALSE);
      else if (id == 28716) cmd->Enable(kind >= 3 && kind <= 7);
      else cmd->Enable(!IsChartKind(kind));
      return;
    case 30024:
      if (!page.present) return;
      // Kind 3 depends on its active pane: one of the two style bits is enough. Without an active
      // pane kind 3 falls to the second rule, which disables it along with kinds 6 to 9.
      if (kind == 3 && page.hasActivePane) cmd->Enable((page.paneStyle & (0x400000 | 0x200000)) != 0);
      else cmd->Enable(!(kind == 3 || (kind >= 6 && kind <= 9)));
      return;
    case 28402:
    case 28407:
      // the detail and the price table: none for the hot-block analysis
      if (page.present && page.storedKind == HotBlockAnalysis) cmd->Enable(FALSE);
      return;
    case 30025:
      if (!page.present || !page.hasStoredRequest) return;
      if (page.storedKind == HotBlockAnalysis) {
        cmd->Enable(FALSE);
      } else {
        const uint16_t bourse = page.storedCodeType & 0xFF00;
        // In the bourses 0x1100 and 0x1200 the low four bits must not be zero: 0x1103 enables the
        // command, 0x1110 disables it. Instruments of other bourses are not tested further.
        cmd->Enable((bourse == 0x1100 || bourse == 0x1200) ? (page.storedCodeType & 0x0F) != 0 : TRUE);
      }
      return;
    case 30035:
      // Only the top four bits are compared, so 0x1101 and 0x1801 both pass while 0x2101 does not.
      cmd->Enable(page.present && page.hasCurrentInstrument && (page.currentCodeType & 0xF000) == 0x1000 &&
                  !page.currentIsIndex);
      return;
    case 30038:
      if (page.present) cmd->Enable(page.tableMode != -1);
      return;
    case 30039:
    case 30040:
    case 30042:
    case 30043: {
      if (!page.present) return;
      // The ids skip 30041, so the mode cannot be had by subtracting a base. A page without a
      // table reports -1, which matches no mode and leaves all four unmarked.
      const int mode = id == 30039 ? 0 : id == 30040 ? 1 : id == 30042 ? 2 : 3;
      cmd->SetRadio(page.tableMode == mode);
      return;
    }
    case 30049: {
      if (!page.present) return;
      // a page without a page record (an instrument's page, the chart
      // page) is of the kind its view shows
      const int shown = kind != 0 ? kind : page.shownKind;
      // Style 0x400000 works the opposite way from 30024: there it enables the command, here it
      // disables it.
      if (shown == 3 && page.hasActivePane) cmd->Enable(!(page.paneStyle & 0x400000));
      else cmd->Enable(shown == 4);
      return;
    }
    case 30051:
      if (page.present) cmd->Enable(ExportableKind(page.currentKind));
      return;
    case 30081:
      if (page.present) cmd->Enable(kind >= 3 && kind <= 9);
      return;
    case 30082:
      if (page.present) cmd->Enable(IsChartKind(kind));
      return;
    default:
      break;
  }
  if (InRange(id, 29855, 29864)) {
    // The ids map straight to periods: 29855 is period 1 and 29864 is period 10. Any other period
    // clears the mark on all ten.
    if (page.present) cmd->SetRadio(page.period == static_cast<int>(id - 29854));
  } else if (InRange(id, 29948, 29958)) {
    const int shown = kind != 0 ? kind : page.shownKind;
    if (page.present) cmd->Enable(shown == 3 || shown == 4 || shown == 15);
  } else if (InRange(id, 30095, 30123)) {
    // a page without a page record (the chart page) is of the kind its
    // view shows
    if (page.present) cmd->Enable(IsChartKind(kind != 0 ? kind : page.shownKind));
  }
}

void SetPageStateReader(PageStateReader reader) { PageReader() = std::move(reader); }
void ReadCommandPageState(CQVChildFrame* frame, CommandPageState& state) {
  // Without a reader or a frame the record keeps what the caller put in it; a fresh one then says
  // that no page is present.
  if (PageReader() && frame) PageReader()(frame, state);
}
void SetConnectionCounter(std::function<int()> counter) { g_connectionCounter = std::move(counter); }
void SetIndicatorChartMenuFiller(PageMenuFiller filler) { ChartMenuFiller() = std::move(filler); }

// Works on the menu that holds the command itself, so an update that stands for a sub-menu is
// turned away. The command stays where it is and everything behind it counts as the old list, so
// no fixed item may be placed after it.
void RebuildIndicatorChartMenu(CQVChildFrame* frame, CCmdUI* cmd) {
  if (!cmd || !cmd->m_pMenu || cmd->m_pSubMenu) return;
  CMenu* menu = cmd->m_pMenu;
  const UINT index = cmd->m_nIndex, indexMax = cmd->m_nIndexMax;
  const int items = menu->GetMenuItemCount();
  // Items are deleted by position below, so the index must really name this command; a stale one
  // would remove the wrong entries.
  if (items <= 0 || index >= static_cast<UINT>(items) || menu->GetMenuItemID(static_cast<int>(index)) != cmd->m_nID)
    return;
  // Deleting from the end keeps the positions in front unchanged: with the command at 3 in a menu
  // of 8, positions 7 down to 4 go. A failed deletion ends the loop, as the count would otherwise
  // never fall.
  while (menu->GetMenuItemCount() > static_cast<int>(index) + 1)
    if (!menu->DeleteMenu(static_cast<UINT>(menu->GetMenuItemCount() - 1), MF_BYPOSITION)) break;
  if (ChartMenuFiller() && frame) ChartMenuFiller()(frame, menu);
  // The caller's loop walks the menu through these two fields, so they are put back after the
  // filler has run.
  cmd->m_nIndex = index;
  cmd->m_nIndexMax = indexMax;
}

namespace {

// The user block list in `menu` at `at`; while there is no block the
// command "自选板块..." stays in its place, so that the list is filled again
// once there is one (an empty pop-up is never updated again). The number of
// blocks listed.
int RebuildUserBlockList(CMenu* menu, UINT at, bool menuBar) {
  // The command's text has to be read now, because RebuildUserBlockMenu deletes the command before
  // it fills the list.
  CString command;
  menu->GetMenuString(UserBlockCommand, command, MF_BYCOMMAND);
  const int added = RebuildUserBlockMenu(menu, at, menuBar, GetSystemPath(FolderKind::Block) + "UsrDefblock.def");
  if (added == 0)
    menu->InsertMenu(at, MF_BYPOSITION | MF_STRING, UserBlockCommand,
                     command.IsEmpty() ? CString("自选板块...") : command);
  return added;
}

}  // namespace

void UpdateFrameCommand(CQVChildFrame* frame, CCmdUI* cmd) {
  if (!cmd) return;
  // A pop-up is updated under the id of its first item. That is the command while there are no
  // blocks and the first list id once there are some, so both ids lead here.
  if ((cmd->m_nID == UserBlockCommand || cmd->m_nID == UserBlockFirstId) && cmd->m_pSubMenu) {
    // the pop-up of the list, updated through its first item as the menu
    // that holds it opens: the list goes into the pop-up, not beside it
    RebuildUserBlockList(cmd->m_pSubMenu, 0, false);
    return;
  }
  if ((cmd->m_nID == UserBlockCommand || cmd->m_nID == UserBlockFirstId) && cmd->m_pMenu) {
    CWnd* main = AfxGetMainWnd();
    // Comparing the menu handles tells the main window's bar from a pop-up, which decides whether
    // the blocks are inserted in place or appended.
    const bool menuBar = main && ::GetMenu(main->GetSafeHwnd()) == cmd->m_pMenu->GetSafeHmenu();
    const UINT at = cmd->m_nIndex;
    const int added = RebuildUserBlockList(cmd->m_pMenu, at, menuBar);
    // the update loop goes on behind the list
    cmd->m_nIndexMax = static_cast<UINT>(cmd->m_pMenu->GetMenuItemCount());
    // The loop adds one after this call, so the index is set to the last item dealt with. In a
    // menu bar with the list at 5 and 3 blocks it becomes 7 and the loop goes on at 8; in a pop-up
    // it is the last item, which ends the loop.
    cmd->m_nIndex = menuBar ? at + static_cast<UINT>(added > 0 ? added - 1 : 0) : cmd->m_nIndexMax - 1;
    // The index is unsigned, so in an empty menu the subtraction above would wrap round to a huge
    // value.
    if (cmd->m_nIndexMax == 0) cmd->m_nIndex = 0;
    return;
  }
  if (cmd->m_nID == IndicatorChartCommand) {
    RebuildIndicatorChartMenu(frame, cmd);
    return;
  }
  CommandPageState page;
  if (PageReader() && frame) PageReader()(frame, page);
  CommandFrameState state;
  // Without a counter the default -1 stays, which the rule of 30016 takes as unknown.
  if (g_connectionCounter) state.connections = g_connectionCounter();
  if (CPublicData* data = GetPublicData()) state.chartFlags = data->chartFlags;
  if (auto* main = dynamic_cast<CFrameWnd*>(AfxGetMainWnd())) {
    CControlBar* status = main->GetControlBar(4099);
    state.statusBarVisible = status && ::IsWindow(status->GetSafeHwnd()) && status->IsWindowVisible();
    // the tool button column is the program's main tool bar
    CControlBar* tools = main->GetControlBar(BarKindMain);
    state.mainToolBar = tools && ::IsWindow(tools->GetSafeHwnd()) && tools->IsWindowVisible();
    // with the tool band, the band switched on too
    if (auto* withBand = dynamic_cast<CMainFrame*>(main)) state.mainToolBar = withBand->IsMainToolBarShown();
    state.lineToolBarVisible = IsLineStudyBarShown(main);
    // the status window is the alarm notice; its marquee scrolls over it
    auto* frameWnd = dynamic_cast<CMainFrame*>(main);
    auto* statusWnd = frameWnd ? dynamic_cast<CQVStatusWnd*>(frameWnd->GetStatusWindow()) : nullptr;
    // Each of these three values requires the one before it, so the status window is not asked for
    // its marquee when the window is missing or already destroyed.
    state.alarmNoticeExists = statusWnd && ::IsWindow(statusWnd->GetSafeHwnd());
    state.marqueeExists = state.alarmNoticeExists && statusWnd->Marquee();
    state.marqueeVisible = state.marqueeExists && statusWnd->MarqueeShown();
  }
  if (frame) {
    CControlBar* right = frame->GetControlBar(4096);
    state.rightBarExists = right && ::IsWindow(right->GetSafeHwnd());
    state.rightBarVisible = state.rightBarExists && right->IsWindowVisible();
    // The alarm switch and the right bar come from the child frame, so without one they keep their
    // defaults of off and absent.
    state.alarmsOn = frame->AlarmsOn();
  }
  ApplyFrameCommandState(cmd, page, state);
}

BOOL BuildFuturesCategoryMenu(CMenu* menu) {
  if (!menu) return FALSE;
  CQVBourseInfo* first = FindBourseExactly(0x2100);
  CQVBourseInfo* second = FindBourseExactly(0x2200);
  if (!first && !second) return FALSE;
  for (CQVBourseInfo* market : {first, second}) {
    if (!market) continue;
    // Both limits are needed: kindCount is data, while KindSlotCount bounds the slots that may be
    // read.
    for (int k = 0; k < market->kindCount && k < KindSlotCount; ++k) {
      char text[21] = {0};
      // At most 20 bytes go into a zeroed buffer of 21, so the text is terminated even if the name
      // fills its field. The kind's own name serves when the separate name is empty.
      memcpy(text, market->kindNames[k][0] ? market->kindNames[k] : market->kinds[k].name, 20);
      CString name(text);
      name.Trim();
      // The count is read as a signed 16-bit number, so values from 0x8000 up turn negative and
      // are skipped just like zero.
      if (name.IsEmpty() || static_cast<int16_t>(market->kinds[k].stockCount) <= 0) continue;
      // The kind's command id is moved to another base with its offset kept: 26640 gives 27108 + 3
      // = 27111.
      const int id = CategoryCommandBase + (static_cast<int>(market->kindCommandIds[k]) - KindCommandBase);
      menu->AppendMenu(MF_STRING, static_cast<UINT_PTR>(id), name);
    }
  }
  return TRUE;
}

BOOL BuildIndicatorCategoryMenu(CMenu* menu, int buttonId, const CString& techList) {
  if (!menu) return FALSE;
  if (buttonId == FuturesCategoryButton) return BuildFuturesCategoryMenu(menu);
  const char* section = buttonId == 28775 ? "趋势指标" : buttonId == 28776 ? "摆动指标" : "量仓指标";
  CStringArray keys;
  ReadIniKeys(section, keys, techList);
  int n = 0;
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
    char value[128] = {0};
    GetPrivateProfileStringA(section, keys[i], "", value, sizeof value, techList);
    // A key without a value uses up no id: if the first key is empty and the second is not, the
    // second gets buttonId + 0.
    if (!value[0]) continue;
    menu->AppendMenu(MF_STRING, static_cast<UINT_PTR>(buttonId + n), keys[i] + "\t" + value);
    ++n;
  }
  return TRUE;
}

namespace {

// Connects the menu buttons of the controls to the program's active page, its settings and its
// formula table. The menus are built by the routines above when a button asks for them.
class ProgramButtonHost : public ButtonXPHost {
 public:
  CWnd* ActiveChildFrame() override { return GetActiveChildFrame(); }
  bool CurrentStockType(CWnd* child, short& type) override {
    CQVView* view = FindFramePageView(child);
    StockUserInfo* stock = view ? view->GetCurrentStock() : nullptr;
    // On false the caller's type is left unwritten, so the result has to be checked before the
    // type is used.
    if (!stock) return false;
    type = static_cast<short>(stock->codeInfo.type);
    return true;
  }
  void BuildIndicatorMenu(CMenu& menu, UINT command) override {
    BuildIndicatorCategoryMenu(&menu, static_cast<int>(command), GetSettingFilePath("TechList.ini"));
  }
  void BuildMarketKindMenu(CMenu& menu) override {
    // The futures branch returns before the list file is read, so no path is needed here.
    BuildIndicatorCategoryMenu(&menu, FuturesCategoryButton, CString());
  }
  void* FindIndicator(const CString& name) override {
    CPublicData* data = GetPublicData();
    return data ? data->GetExpression(name, 1) : nullptr;
  }
  UINT TrackMenu(CMenu& menu, UINT flags, CPoint at, CWnd* owner) override {
    // With QUOTATION_TRACE set, the items are also printed, converted from GBK to UTF-8; the
    // pop-up is then tracked by the base class either way.
    if (getenv("QUOTATION_TRACE")) {
      std::string shown;
      for (int i = 0; i < static_cast<int>(menu.GetMenuItemCount()); ++i) {
        CString text;
        menu.GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
        shown += (shown.empty() ? "" : " | ") + platform::GbkToUtf8(text.GetString());
      }
      printf("Quotation: the tool button's pop-up lists %s\n", shown.empty() ? "nothing" : shown.c_str());
      fflush(stdout);
    }
    return ButtonXPHost::TrackMenu(menu, flags, at, owner);
  }
};

}  // namespace

void InstallToolButtonHost() {
  // SetButtonXPHost receives a pointer, and the static object outlives this call and keeps its
  // address.
  static ProgramButtonHost host;
  SetButtonXPHost(&host);
}

std::vector<CString> UserBlockMenuItems(const CString& userBlocks) {
  std::vector<CString> items;
  CStringArray keys;
  ReadIniKeys("自定义板块", keys, userBlocks);
  // 29842 - 29832 + 1 = 11 ids are reserved, so further keys are dropped rather than given ids
  // that belong to other commands.
  const size_t most = UserBlockLastId - UserBlockFirstId + 1;
  for (INT_PTR i = 0; i < keys.GetSize() && items.size() < most; ++i) items.push_back(keys[i]);
  return items;
}

// The position is taken before the old entries go and is not corrected afterwards. It must
// therefore be that of the command or of the first list item, so that nothing in front of it is
// removed.
int RebuildUserBlockMenu(CMenu* menu, UINT position, bool menuBar, const CString& userBlocks) {
  if (!menu) return 0;
  menu->DeleteMenu(UserBlockCommand, MF_BYCOMMAND);
  // The whole id range is tried, since the earlier list may have been longer than the new one; an
  // id that is not in the menu simply fails to delete.
  for (UINT id = UserBlockFirstId; id <= UserBlockLastId; ++id) menu->DeleteMenu(id, MF_BYCOMMAND);
  const std::vector<CString> items = UserBlockMenuItems(userBlocks);
  UINT id = UserBlockFirstId;
  for (const CString& item : items) {
    // Advancing the position with each insertion keeps the blocks in file order; inserting at a
    // fixed position would reverse them. A pop-up ignores the position and gets them at its end.
    if (menuBar) menu->InsertMenu(position++, MF_BYPOSITION | MF_STRING, id++, item);
    else menu->AppendMenu(MF_STRING, id++, item);
  }
  return static_cast<int>(items.size());
}

}  // namespace qshell
