/*
 * Drives the client's main window: it builds the panels, bars and menus, then routes commands,
 * messages and timers to handlers that open, dock, hide or end things. Windows opened by command
 * are kept as owned raw pointers in m_cmdWnds, one per key, and a later request shows the kept one
 * again. OnInitDialog creates the panels before it registers for notices and starts the timers.
 * Layout places the bars, boxes and main panel whenever sizes or options change. Ordinary ends go
 * through ConfirmExit, a forced logout closes the dialog directly, and OnDestroy then stops the
 * threads and takes the windows down.
 */
#include "client/shell/CorvaneDlg.h"

#include <algorithm>
#include <cstdio>

#include "client/business/InstMgr.h"
#include "client/business/MenuMgr.h"
#include "client/business/OrderHandler.h"
#include "client/business/PreOrderMgr.h"
#include "client/business/StopPLMgr.h"
#include "client/controls/BaseDialog.h"
#include "client/controls/ListBaseDlg.h"
#include "client/controls/MyTabCtrl.h"
#include "client/controls/OptionPageMessage.h"
#include "client/controls/TabPanel.h"
#include "client/shell/PanelPages.h"
#include "client/business/CodeTexts.h"
#include "client/business/DayOrders.h"
#include "client/controls/SchemeLink.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/ExcelWriter.h"
#include "client/foundation/GDIMgr.h"
#include "client/foundation/HotKeyMgr.h"
#include "client/foundation/IniSection.h"
#include "client/foundation/LanguageMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/foundation/MyLog.h"
#include "client/foundation/PeerMessages.h"
#include "client/foundation/TipsStore.h"
#include "client/shell/AccountServices.h"
#include "client/shell/CommandWindows.h"
#include "client/shell/DockRequest.h"
#include "client/shell/LockScreenDlg.h"
#include "client/shell/ModifyPwdDlg.h"
#include "client/shell/ListColumnDlg.h"
#include "client/shell/SeatSwitchDlg.h"
#include "client/shell/PromptWindows.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/shell/ServiceWindows.h"
#include "client/shell/SettingsWindows.h"
#include "client/shell/ShellMessages.h"
#include "client/shell/ShellResource.h"
#include "client/shell/ThreadStop.h"
#include "client/trade/BroadcastRecords.h"
#include "client/trade/DelayReqHandler.h"
#include "client/trade/WorkThreadHandler.h"
#include "client/trade/TradeHandler.h"

namespace {
// A system menu id must leave its low four bits free and stay below 0xF000, where the predefined
// commands begin; 16 is 0x10 and meets both.
constexpr UINT kAboutCommand = 16;

// The about box: the program's name and version beside the application's
// icon, which it draws into its picture box at the box's size (the icon is
// loaded at start, larger than the box).
class CAboutDlg : public CDialog {
 public:
  explicit CAboutDlg(CWnd* parent) : CDialog(IDD_ABOUTBOX, parent) {}

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_DRAWITEM && wParam == IDC_ABOUT_ICON) {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (HICON icon = CGDIMgr::Instance().GetMainIcon()) {
        const CRect box(item->rcItem);
        // The smaller side keeps the icon square, and half of the spare length centres it: a box
        // of 48 by 40 gives side 40, drawn 4 pixels in from the left and 0 from the top.
        const int side = std::min(box.Width(), box.Height());
        ::DrawIconEx(item->hDC, box.left + (box.Width() - side) / 2, box.top + (box.Height() - side) / 2, icon, side,
                     side, 0, nullptr, DI_NORMAL);
      }
      return TRUE;
    }
    return CDialog::WindowProc(message, wParam, lParam);
  }
};
constexpr int kFirstCommand = 1025;
constexpr int kLastCommand = 65535;
// FindCommand is asked only for numbers up to this one. A higher command has an effect only when a
// service window, a menu item with modeCreate or the close trial claims it.
constexpr int kLastTableCommand = 1157;
constexpr int kWarningCommand = 1058;

constexpr UINT kMsgRunWarningCommand = 3114;
constexpr ULONG_PTR kCopyDataKind = 12;
constexpr DWORD kMaxInstIdBytes = 32;
constexpr UINT kMsgListColumns = 3036;
constexpr UINT kMsgIgnored = 3128;
constexpr UINT kMsgSystemOptionsChanged = 3049;
constexpr int kCacheClearingCommand = 1053;
constexpr int kOptionsCommand = 1054;

constexpr int kCodeEmbed = 9997;
constexpr int kCodeEnded = 9996;
constexpr int kCodeFrameDisabled = 9992;
constexpr int kCodePopupHidden = 9994;
constexpr UINT kMsgTabPopupShown = 3167;

constexpr UINT kMsgForcedLogout = 3071;
constexpr UINT_PTR kIdleTimer = 1001;
// One tick a minute: the countdown is loaded from m_AutoLockScreenFreeTime and loses one per tick,
// so that setting counts minutes.
constexpr UINT kIdleTimerMs = 60000;

// The long link's state (group 30) besides the notices of the layout.
constexpr int kNotifyIds[] = {51, 53, 33, 72, 8, 62, 30};
constexpr UINT kMsgLinkState = 3067;
// Position statistics (group 62): a product's first one brings its box.
constexpr UINT kMsgPositionStatistics = 3157;
constexpr int kPositionBoxWidth = 157;

constexpr UINT_PTR kStartTimer = 1000;
constexpr UINT kStartTimerMs = 100;
constexpr UINT_PTR kLogCleanTimer = 1002;
constexpr UINT kLogCleanTimerMs = 90000;
constexpr UINT_PTR kPeriodicTimer = 1004;
constexpr UINT kPeriodicTimerMs = 900000;
// Runs the same OnMainTimer(0) as the periodic timer, but once after 3 seconds, so the first run
// does not wait for the 15 minutes of the repeating timer.
constexpr UINT_PTR kPeriodicOnceTimer = 1005;
constexpr UINT kPeriodicOnceTimerMs = 3000;

constexpr int kHotKeyExport = 1001;
constexpr UINT kHotKeyModifierControl = 2;
constexpr UINT kHotKeyP = 80;
constexpr UINT kHotKeyF1 = 112;

constexpr int kStatusBarHeight = 20;
constexpr int kInfoBarHeight = 43;
// The notice pop-ups' slide timings.
constexpr UINT kNoticeSlideInMs = 500;
constexpr UINT kNoticeShownMs = 3000;
constexpr UINT kNoticeSlideOutMs = 500;
// The placement flag that restores a minimised window maximised.
constexpr UINT kRestoreToMaximised = 0x0002;
constexpr int kMenuItemCommandBase = 1024;
// The first five menus of the bar carry a fixed caption and the key label
// of their shortcut function; they are items 1 to 5 of the bar.
struct FixedMenuCaption {
  const char* key;
  const char* text;
  int shortcut;
};
// The index is the menu's position in the bar, so the order here must match the order of the menus
// that the bar is built with.
constexpr FixedMenuCaption kFixedMenuCaptions[] = {{"System", "系统", 12},
                                                   {"Operation", "操作", 13},
                                                   {"DataInquery", "数据查询", 14},
                                                   {"Setting", "设置", 15},
                                                   {"Helps", "帮助", 16}};
constexpr int kFixedMenuCount = sizeof kFixedMenuCaptions / sizeof kFixedMenuCaptions[0];
// How long the end of the client waits for its threads.
constexpr unsigned kThreadStopWaitMs = 3000;

// Takes the language file's text when the item has a name id and that text is not empty; otherwise
// the item's own menuName stands.
std::string LanguageText(const MenuItem& node) {
  const std::string text =
      node.menuNameId.empty() ? std::string() : CLanguageMgr::Instance().GetMenuText(node.menuNameId);
  return text.empty() ? node.menuName : text;
}

// Without mayCancel the box has just an OK button and the result is true however it is closed, so
// a caller can use the same test for a question and for a mere notice.
bool Ask(const char* titleKey, const char* titleDefault, const char* textKey, const char* textDefault,
         bool mayCancel = true) {
  CLanguageMgr& language = CLanguageMgr::Instance();
  const int answer = CAppContext::Instance().ShowMessageBox(language.GetTipsText(textKey, textDefault),
                                                            language.GetTipsText(titleKey, titleDefault), nullptr,
                                                            (mayCancel ? MB_YESNO : MB_OK) | MB_ICONINFORMATION);
  return !mayCancel || answer == IDYES;
}

// A list control's captions and cells as the export reads them.
class ListControlSource : public IListSource {
 public:
  // Holds a reference, not a copy: the list control must outlive this source, and the cells are
  // read at the time the export asks for them.
  explicit ListControlSource(CListControl& list) : m_list(list) {}
  int GetColumnCount() const override { return m_list.GetColumnCount(); }
  std::string GetColumnText(int column) const override {
    CListControl::ColumnLook look;
    // The caption is copied into the returned string before look goes out of scope; a column that
    // cannot be read gives an empty caption.
    return m_list.ReadColumn(column, look) ? look.caption.GetString() : "";
  }
  int GetRowCount() const override { return m_list.GetItemCount(); }
  std::string GetItemText(int row, int column) const override { return m_list.GetItemText(row, column).GetString(); }

 private:
  CListControl& m_list;
};

// Turns a child dialog into a free popup window with a caption.
void MakePopup(CWnd* window) {
  // The client size is taken before the style changes, because it is the size the content must
  // still have once the title bar has been added.
  CRect content;
  window->GetClientRect(&content);
  window->SetParent(nullptr);
  // The frame is drawn anew with the title bar, which comes around the
  // content: the content keeps its size.
  if (!window->ModifyStyle(WS_CHILD, WS_POPUP | WS_CAPTION | WS_SYSMENU, SWP_FRAMECHANGED)) return;
  CRect frame, inner;
  window->GetWindowRect(&frame);
  window->GetClientRect(&inner);
  // The frame grows by what the client area lost. A child of 400 by 300 whose client area shrinks
  // to 394 by 271 under the new frame is set to 406 by 329, which brings the client area back to
  // 400 by 300.
  if (inner.Size() != content.Size())
    window->SetWindowPos(nullptr, 0, 0, frame.Width() + content.Width() - inner.Width(),
                         frame.Height() + content.Height() - inner.Height(),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
}  // namespace

// Returns a raw pointer that the caller has to pass on to a parent menu or delete itself, as
// FillMenuFromNode does with a submenu that stays empty.
CMenuXP* NewMenu() {
  auto* menu = new CMenuXP(SchemeColor("clrbk"), SchemeColor("clrText"), SchemeColor("clrMenuSelBk"));
  menu->CreatePopupMenu();
  return menu;
}

// Walks the menu tree depth first and skips hidden items. The result tells whether anything was
// appended, which lets the level above drop a submenu with no visible entry.
bool FillMenuFromNode(CMenuXP& menu, const MenuItem& node) {
  bool added = false;
  for (const auto& child : node.children) {
    if (!child->show) continue;
    // An item without a command is treated as a submenu even when it has no children; the
    // recursion then adds nothing and the item is left out.
    if (!child->children.empty() || child->command == 0) {
      CMenuXP* sub = NewMenu();
      // The submenu has not been attached to the parent yet, so nothing else refers to it and it
      // is deleted here.
      if (!FillMenuFromNode(*sub, *child)) {
        delete sub;
        continue;
      }
      std::string text = LanguageText(*child);
      if (child->shortcut != -1) text += CHotKeyMgr::Instance().GetKeyLabel(child->shortcut).GetString();
      menu.AppendPopup(MF_STRING, sub, new CMenuXPText(0, text.c_str()));
    } else {
      menu.AppendItem(MF_STRING, new CMenuXPText(child->command, LanguageText(*child).c_str()));
    }
    added = true;
  }
  return added;
}

namespace {
// Every page kind's built-in name and shortcut function (-1 none).
struct PageKindName {
  const char* name;
  int shortcut;
};
// The index is the page kind, 0 to 15, so entries cannot be reordered or removed without changing
// the kinds. PageKindTitle takes its range check from the size of this array.
constexpr PageKindName kPageKindNames[] = {{"竞价行情", 0},  {"竞价下单", 1},  {"库存", 2},          {"资金", 3},
                                           {"持仓", 4},      {"预埋单", 5},    {"服务器预埋单", 6},  {"报单流水", 7},
                                           {"成交流水", 8},  {"报价下单", 9},  {"多档行情", 10},     {"交收行情", 11},
                                           {"闪电下单", 17}, {"条件下单", -1}, {"报价成交行情", -1}, {"报价行情", 18}};
constexpr int kConditionalOrderKind = kPageConditionalOrders;
constexpr int kQuoteTraderKind = 14;
constexpr int kQuoteDrivenKind = 15;

// An empty result makes PageKindTitle fall back to the built-in name. The conditional order page
// gives an empty one on purpose and so keeps its built-in name in every language.
std::string LanguageTabTitle(int kind) {
  const CustomTexts& custom = CLanguageMgr::Instance().Custom;
  switch (kind) {
    case kConditionalOrderKind:
      return std::string();
    case kQuoteTraderKind:
      return custom.TabTitleQuoTrader;
    case kQuoteDrivenKind:
      return custom.TabTitleQuoQt;
    case 12:
      return custom.TabTitleBriskBuy;
    default:
      return GetTabTitle(kind);
  }
}
}  // namespace

// Joins the title and the key label. Kind 12 gives TabTitleBriskBuy, or the built-in name when
// that is empty, followed by the label of function 17; kind 13 gets no label because its shortcut
// is -1; kinds below 0 or above 15 give an empty string.
std::string PageKindTitle(int kind) {
  if (kind < 0 || kind >= static_cast<int>(sizeof kPageKindNames / sizeof kPageKindNames[0])) return std::string();
  std::string title = LanguageTabTitle(kind);
  if (title.empty()) title = kPageKindNames[kind].name;
  if (kPageKindNames[kind].shortcut >= 0)
    title += CHotKeyMgr::Instance().GetKeyLabel(kPageKindNames[kind].shortcut).GetString();
  return title;
}

// WM_CLOSE is mapped as a plain message because the handler needs lParam, which carries the kind
// of end; the usual ON_WM_CLOSE handler gets no parameters. The command range starts at 1025 and
// takes in every higher command id.
BEGIN_MESSAGE_MAP(CCorvaneDlg, CUnCaptionBaseDlg)
ON_WM_SIZE()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_WM_SYSCOMMAND()
ON_MESSAGE(WM_CLOSE, OnCloseMessage)
ON_COMMAND_RANGE(kFirstCommand, kLastCommand, OnCommandRange)
ON_MESSAGE(kMsgCommandWindowClosing, OnCommandWindowClosing)
ON_MESSAGE(kMsgShowPrompt, OnShowPrompt)
ON_WM_COPYDATA()
ON_MESSAGE(kMsgShowPromptList, OnShowPromptList)
ON_MESSAGE(kMsgListColumns, OnIgnored)
ON_MESSAGE(kMsgIgnored, OnIgnored)
ON_MESSAGE(kMsgRunWarningCommand, OnRunWarningCommand)
ON_MESSAGE(kMsgOpenCloseTrial, OnCloseTrialRequest)
ON_MESSAGE(kMsgShortcutsChanged, OnShortcutsChanged)
ON_MESSAGE(kMsgColorSchemeChanged, OnColorSchemeChanged)
ON_MESSAGE(kMsgSystemOptionsChanged, OnSystemOptionsChanged)
ON_MESSAGE(kMsgShowOptionPage, OnShowOptionPage)
ON_MESSAGE(kMsgPopupSuppression, OnPopupSuppression)
ON_MESSAGE(kMsgForcedLogout, OnForcedLogout)
ON_MESSAGE(WM_HOTKEY, OnHotKey)
ON_MESSAGE(kMsgDockWindow, OnDockWindow)
ON_MESSAGE(kMsgPositionStatistics, OnPositionStatistics)
ON_MESSAGE(kMsgLinkState, OnLinkState)
ON_MESSAGE(kCommandDeliveryQtPlace, OnPlaceDeliveryQuotes)
ON_MESSAGE(kMsgTabPopupShown, OnTabPopupShown)
ON_MESSAGE(kMsgSettlementReport, OnSettlementReport)
ON_MESSAGE(kMsgRiskNotice, OnRiskNotice)
ON_MESSAGE(kMsgShowRiskNotice, OnShowRiskNotice)
END_MESSAGE_MAP()

CCorvaneDlg::CCorvaneDlg(CWnd* parent)
    : CUnCaptionBaseDlg(IDD_CORVANE_DIALOG, parent), m_panels(MakeMainPanels()), m_mainPanel(this, this) {}

// After a normal end OnDestroy has emptied the table already and this does nothing; it frees the
// objects when OnDestroy did not run.
CCorvaneDlg::~CCorvaneDlg() { DestroyCommandWindows(); }

// Builds the caption and the menu bar from the language file and the menu tree. Without a menu
// root the bar is still set, but empty.
void CCorvaneDlg::InitStyle() {
  CIniSection system;
  system.LoadLanguageSection("System");
  SetTitle(system.GetString("SystemTitle", "黄金交易系统"));
  CMenuXP* bar = new CMenuXP(SchemeColor("clrbk"), SchemeColor("clrText"), SchemeColor("clrMenuSelBk"));
  bar->CreateMenu();
  if (MenuItem* root = CMenuMgr::GetInstance().GetRoot()) FillMenuFromNode(*bar, *root);
  SetMenuBar(bar);
}

BOOL CCorvaneDlg::OnInitDialog() {
  CUnCaptionBaseDlg::OnInitDialog();
  CString about;
  if (about.LoadString(IDS_ABOUTBOX) && !about.IsEmpty()) {
    if (CMenu* sys = GetSystemMenu(FALSE)) {
      sys->AppendMenu(MF_SEPARATOR);
      sys->AppendMenu(MF_STRING, kAboutCommand, about);
    }
  }
  HICON icon = CGDIMgr::Instance().GetMainIcon();
  SetIcon(icon, TRUE);
  SetIcon(icon, FALSE);
  // The handle goes out at the start of the setup with the embed code and again near its end with
  // the show code, so the other program hears of the window before it is told to show it.
  CCopyDataSender::Instance().Send(reinterpret_cast<intptr_t>(m_hWnd), kCodeEmbed);
  CAppContext::Instance().SetMainWnd(this);

  // The seat switch of command 1123 is this folder's dialog.
  CSeatSwitchDlg::Install();
  // So is the lists' column editor of their design mode.
  CTestListColSetDlg::Install();
  CreatePanels();
  CConfigMgr& config = CConfigMgr::Instance();
  // Embedded in the market program the client has no information bar.
  if (CAppContext::Instance().IsLinkMode()) config.m_ShowFundInfo = false;
  m_infoBar.ShowWindow(config.m_ShowFundInfo ? SW_SHOW : SW_HIDE);

  // Registration comes after CreatePanels, so a notice that leads to a layout or a new box finds
  // the main panel and the bars in place. OnDestroy unregisters the same list of ids.
  for (int id : kNotifyIds) CMsgNotifyMgr::Instance().Register(id, m_hWnd);
  // The starting state is read here because OnLinkState works on changes: a loss is noted only
  // when the link was known to be up before.
  m_linkUp = CConnectStateMgr::Instance().IsConnected() == 1;

  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  placement.flags = kRestoreToMaximised;
  placement.showCmd = SW_SHOWMAXIMIZED;
  const RECT& normal = config.m_NormalPositionRect;
  // The saved rectangle holds a width and a height in its right and bottom fields. A stored 100,
  // 50, 1200, 800 becomes the corners 100, 50, 1300, 850; OnDestroy does the reverse.
  placement.rcNormalPosition = {normal.left, normal.top, normal.left + normal.right, normal.top + normal.bottom};
  // Shown maximised without the frame, so that the panels are laid out
  // once, at the size they keep.
  if (placement.showCmd == SW_SHOWMAXIMIZED) ModifyStyle(WS_THICKFRAME, 0);
  SetWindowPlacement(&placement);

  SetTimer(kStartTimer, kStartTimerMs, nullptr);
  SetTimer(kPeriodicOnceTimer, kPeriodicOnceTimerMs, nullptr);
  SetTimer(kPeriodicTimer, kPeriodicTimerMs, nullptr);
  // The timer's first tick comes only after 90 seconds, so the first cleaning is called directly.
  ClearLogs();
  SetTimer(kLogCleanTimer, kLogCleanTimerMs, nullptr);

  CCopyDataSender::Instance().Send(reinterpret_cast<intptr_t>(m_hWnd), kCodeShow);
  // Read through the profile, as every other site option: its section name
  // is matched whatever its case (the shipped file spells it "info").
  if (config.ReadIniString("Info", "ListToExcel", config.GetConfigIniPath(), "0") == "1") {
    // RegisterHotKey claims the key for the whole desktop and fails when another program holds it.
    // The result is remembered: after a failure OnHotKey ignores the message and OnDestroy has
    // nothing to release.
    m_hotKeyRegistered = RegisterHotKey(m_hWnd, kHotKeyExport, kHotKeyModifierControl, kHotKeyP) != FALSE;
    if (!m_hotKeyRegistered)
      ShellMessageBox(nullptr, "热键Ctrl+P 冲突！", CLanguageMgr::Instance().System.SystemTitle.c_str(), MB_OK);
  }
  StartIdleWatch();
  Layout();
  return TRUE;
}

void CCorvaneDlg::CreatePanels() {
  // Every page window exists before the main panel builds its layout.
  m_panels->Create(this);
  // The server's conditional orders, the quick order and the quote-driven
  // market's lists, from their folder.
  for (int kind : {kPageServerPreOrders, kPageQuickOrder, kPageQuoteDeals, kPageQuotedPrices}) {
    // These four pages are optional: a kind without an installed maker is skipped, and
    // ExistingPanelWindow later answers null for it.
    const PanelPageMaker maker = InstalledPanelPage(kind);
    if (!maker) continue;
    std::unique_ptr<CWnd> page(maker(this));
    // A page whose window could not be made stays in the local pointer and is freed at the end of
    // this round; just those with a live window move into m_installedPages.
    if (page && ::IsWindow(page->GetSafeHwnd())) {
      page->ShowWindow(SW_HIDE);
      m_installedPages[kind] = std::move(page);
    }
  }
  m_quoteDrivenFeed.Start(this);
  m_mainPanel.Create(IDD_MAIN_PANEL, this);
  m_mainPanel.ShowWindow(SW_SHOW);
  m_infoBar.CreateBar(this);
  // Grown fund figures may leave the position-statistics boxes less room.
  m_infoBar.OnFixedWidthChanged([this] { Layout(); });
  m_statusBar.CreateBar(this);
  m_statusBar.ShowWindow(SW_SHOW);
}

// ---- the panels lent to the layout ----

CWnd* CCorvaneDlg::ExistingPanelWindow(int kind) {
  // Looks up without making anything, from three sources: the main panels by kind, the command
  // window table for the delivery quotes, and m_installedPages for the optional pages.
  CWnd* window = nullptr;
  switch (kind) {
    case kPageQuotation:
    case kPageTrade:
    case kPageStore:
    case kPageFund:
    case kPagePosition:
    case kPagePreOrder:
    case kPageEntryFlow:
    case kPageMatchFlow:
    case kPageMultiQuote:
    case kPageOrderBoards:
    case kConditionalOrderKind:
      window = m_panels->Page(kind);
      break;
    case kPageDeliveryQuote:
      window = FindCmdWnd(kKeyDeliveryQuotes);
      break;
    case kPageServerPreOrders:
    case kPageQuickOrder:
    case kPageQuoteDeals:
    case kPageQuotedPrices: {
      const auto found = m_installedPages.find(kind);
      window = found == m_installedPages.end() ? nullptr : found->second.get();
      break;
    }
    default:
      return nullptr;
  }
  // A page object can outlive its window, so the handle is tested too; callers get either a live
  // window or null.
  return window && ::IsWindow(window->GetSafeHwnd()) ? window : nullptr;
}

// The delivery quotes are the one kind made on demand; any other kind without a window gives null.
CWnd* CCorvaneDlg::GetPanelWindow(int kind) {
  if (kind == kPageDeliveryQuote && !ExistingPanelWindow(kind)) return MakeDeliveryQuotes();
  return ExistingPanelWindow(kind);
}

void CCorvaneDlg::GetPanelKind(CWnd* window, int& kind) {
  if (!window || !window->GetSafeHwnd()) return;
  // The search goes through ExistingPanelWindow rather than GetPanelWindow, so asking for a
  // window's kind does not create the delivery quotes as a side effect. Without a match, kind
  // keeps the value the caller put in.
  for (int candidate = 0; candidate < kPageKindCount; ++candidate) {
    CWnd* page = ExistingPanelWindow(candidate);
    if (page && page->GetSafeHwnd() == window->GetSafeHwnd()) {
      kind = candidate;
      return;
    }
  }
}

void CCorvaneDlg::GetPageKindsOfWindow(std::vector<int>& kinds, CWnd* page) {
  // GetPanelKind leaves its argument alone when nothing matches, so -1 must be set first to tell
  // an unknown window from kind 0.
  int kind = -1;
  GetPanelKind(page, kind);
  if (kind >= 0) kinds.push_back(kind);
}

// A kind without a window is left out, so the list of pages can be shorter than the list of kinds
// and the two must not be matched by index.
void CCorvaneDlg::GetPagesOfKinds(TabPageList& pages, const std::vector<int>& kinds) {
  pages.clear();
  for (int kind : kinds)
    if (CWnd* window = GetPanelWindow(kind)) pages.emplace_back(window, CString(PageKindTitle(kind).c_str()));
}

CWnd* CCorvaneDlg::MakeDeliveryQuotes() {
  CWnd* quotes = m_panels->MakeDeliveryQuotes(this);
  if (!quotes) return nullptr;
  AddCmdWnd(kKeyDeliveryQuotes, quotes);
  return quotes;
}

// A window already made goes to its tab when the configuration has it in the main window;
// otherwise it becomes a popup, as a newly made one does.
void CCorvaneDlg::OpenDeliveryQuotes() {
  CWnd* quotes = FindCmdWnd(kKeyDeliveryQuotes);
  CConfigMgr& config = CConfigMgr::Instance();
  if (!quotes) {
    quotes = MakeDeliveryQuotes();
    if (!quotes) return;
    // A new window has no tab yet, so the option is reset; the test below then takes the floating
    // branch.
    config.m_DeliveryQtInMain = false;
  }
  if (config.m_DeliveryQtInMain) {
    quotes->ModifyStyle(0, WS_CHILD);
    if (auto* tabs = dynamic_cast<CMyTabCtrl*>(quotes->GetParent())) tabs->ActivateTab(quotes);
    return;
  }
  MakePopup(quotes);
  ShowCmdWnd(quotes);
}

// ---- layout ----

void CCorvaneDlg::Layout() {
  // A size message can come before CreatePanels has made the main panel; there is nothing to place
  // then, and OnInitDialog calls Layout again at its end.
  if (!m_mainPanel.m_hWnd) return;
  const bool linked = CAppContext::Instance().IsLinkMode();
  // A changed frame resizes the client area, and the layout of that size
  // runs inside the change: the sizes below are taken after it.
  if (IsZoomed() || linked) ModifyStyle(WS_THICKFRAME, 0, SWP_FRAMECHANGED);
  else ModifyStyle(0, WS_THICKFRAME, SWP_FRAMECHANGED);
  CRect client;
  GetClientRect(&client);
  int top = kTitleBarHeight;
  if (linked) {
    // In link mode the panels start at the top edge, without room for a title bar, and the
    // information bar's option is switched off again in case something turned it on.
    top = 0;
    CConfigMgr::Instance().m_ShowFundInfo = false;
  }
  if (CConfigMgr::Instance().m_ShowFundInfo && m_infoBar.m_hWnd) {
    // The position-statistics boxes from the right edge, the last one
    // rightmost; the information bar takes what they leave. Where the
    // boxes would leave the bar less than its name and fund figures, they
    // narrow, each no narrower than its parts need; where even that is too
    // much, the first ones made are left out.
    std::vector<CWnd*> boxes;
    for (PositionBox& box : m_positionBoxes)
      if (box.window && ::IsWindow(box.window->GetSafeHwnd())) boxes.push_back(box.window.get());
    // This is the width the boxes may share after the information bar's fixed cells. It can be
    // negative in a narrow window; no box then passes the test against its least width, and all
    // are hidden.
    const int room = client.Width() - m_infoBar.FixedCellsWidth();
    size_t shown = boxes.size();
    int width = kPositionBoxWidth;
    for (; shown > 0; --shown) {
      // With a room of 400 and three boxes each gets 133. If the widest need is 120, three are
      // shown at 133; if it is 140, the count drops to two, and 400 / 2 is capped at the full 157.
      width = std::min(kPositionBoxWidth, room / static_cast<int>(shown));
      if (width >= kPositionBoxWidth) break;
      int least = 0;
      // The boxes kept are the last ones in the list, so the least width is taken over that tail
      // alone; a box that reports no need counts with the full 157.
      for (size_t i = boxes.size() - shown; i < boxes.size(); ++i) {
        const int needed = m_panels->WindVaneLeastWidth(boxes[i], kInfoBarHeight);
        least = std::max(least, needed > 0 ? needed : kPositionBoxWidth);
      }
      if (width >= least) break;
    }
    int right = client.Width();
    // Counts down from the last box, moving right leftwards by one width each time. The value left
    // in right after the loop is the width of the information bar.
    for (size_t i = boxes.size(); i-- > 0;) {
      if (i < boxes.size() - shown) {
        boxes[i]->ShowWindow(SW_HIDE);
        continue;
      }
      right -= width;
      boxes[i]->SetWindowPos(nullptr, right, top, width, kInfoBarHeight, SWP_NOZORDER | SWP_SHOWWINDOW);
    }
    m_infoBar.MoveWindow(0, top, std::max(0, right), kInfoBarHeight);
    top += kInfoBarHeight;
  } else {
    for (PositionBox& box : m_positionBoxes)
      if (box.window && ::IsWindow(box.window->GetSafeHwnd())) box.window->ShowWindow(SW_HIDE);
  }
  m_mainPanel.MoveWindow(0, top, client.Width(), client.Height() - top - kStatusBarHeight);
  if (m_statusBar.m_hWnd)
    m_statusBar.MoveWindow(0, client.Height() - kStatusBarHeight, client.Width(), kStatusBarHeight);
}

void CCorvaneDlg::OnSize(UINT type, int cx, int cy) {
  CUnCaptionBaseDlg::OnSize(type, cx, cy);
  Layout();
  // The idle time ran out while minimised: the lock comes with the window.
  if (m_lockPending && (type == SIZE_RESTORED || type == SIZE_MAXIMIZED)) {
    m_lockPending = false;
    // Posted rather than called, so the lock screen's modal loop starts after this size message
    // has been handled and not inside it.
    PostMessage(WM_COMMAND, kFirstCommand, 0);
  }
}

// ---- option changes ----

LRESULT CCorvaneDlg::OnShortcutsChanged(WPARAM, LPARAM) {
  CMenu* bar = GetMenuBar();
  // A bar with fewer than five items does not have the fixed menus in places 0 to 4, so nothing is
  // changed.
  if (!bar || !bar->m_hMenu || ::GetMenuItemCount(bar->m_hMenu) < kFixedMenuCount) return 1;
  CIniSection texts;
  texts.LoadLanguageSection("Menu");
  for (int position = 0; position < kFixedMenuCount; ++position) {
    // A command item in these places has no menu to keep and stays as it is.
    HMENU sub = ::GetSubMenu(bar->m_hMenu, position);
    if (!sub) continue;
    const FixedMenuCaption& fixed = kFixedMenuCaptions[position];
    const std::string caption =
        texts.GetString(fixed.key, fixed.text) + CHotKeyMgr::Instance().GetKeyLabel(fixed.shortcut).GetString();
    MENUITEMINFO info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA | MIIM_FTYPE;
    ::GetMenuItemInfo(bar->m_hMenu, static_cast<UINT>(position), TRUE, &info);
    // Only an owner-drawn entry carries a CMenuXPItem in its data; for any other entry the value
    // must not be read as one.
    CMenuXPItem* previous = (info.fType & MF_OWNERDRAW) ? CMenuXPItem::FromData(info.dwItemData) : nullptr;
    auto* item = new CMenuXPText(position + 1, caption.c_str());
    if (!::ModifyMenu(bar->m_hMenu, static_cast<UINT>(position), MF_BYPOSITION | MF_POPUP | MF_OWNERDRAW,
                      reinterpret_cast<UINT_PTR>(sub), reinterpret_cast<LPCSTR>(item))) {
      // The menu did not take the new caption, so it is freed here, and the old one stays because
      // the menu still points to it.
      delete item;
      continue;
    }
    // The menu owns its items' data: the replaced caption goes now.
    delete previous;
  }
  if (m_titleBar.m_hWnd) m_titleBar.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  return 1;
}

LRESULT CCorvaneDlg::OnColorSchemeChanged(WPARAM, LPARAM) {
  CMenu* bar = GetMenuBar();
  if (bar && bar->m_hMenu) {
    const int count = ::GetMenuItemCount(bar->m_hMenu);
    for (int position = 0; position < count; ++position) {
      HMENU sub = ::GetSubMenu(bar->m_hMenu, position);
      // FromHandlePermanent finds just menus that have a lasting object; the cast gives null for a
      // plain item or another menu class, which is skipped.
      auto* menu = sub ? dynamic_cast<CMenuXP*>(CMenu::FromHandlePermanent(sub)) : nullptr;
      if (!menu) continue;
      menu->SetBackground(SchemeColor("clrbk"));
      menu->SetSelectedBackground(SchemeColor("clrMenuSelBk"));
      menu->SetTextColour(SchemeColor("clrText"));
    }
  }
  Invalidate();
  return 1;
}

LRESULT CCorvaneDlg::OnSystemOptionsChanged(WPARAM, LPARAM) {
  // Layout comes first because in link mode it switches m_ShowFundInfo off, and the next line
  // reads that option.
  Layout();
  if (m_infoBar.m_hWnd) m_infoBar.ShowWindow(CConfigMgr::Instance().m_ShowFundInfo ? SW_SHOW : SW_HIDE);
  return 1;
}

void CCorvaneDlg::OnSysCommand(UINT id, LPARAM lParam) {
  // Windows uses the low four bits of a system command for itself, so they are masked off before
  // the comparison.
  if ((id & 0xFFF0) == kAboutCommand) {
    CAboutDlg about(this);
    about.DoModal();
    return;
  }
  CUnCaptionBaseDlg::OnSysCommand(id, lParam);
}

// ---- timers ----

void CCorvaneDlg::OnTimer(UINT_PTR id) {
  switch (id) {
    case kStartTimer:
      // A window timer repeats until it is killed. It is stopped before the notices are shown, as
      // the password change may keep this call open for longer than 100 ms.
      KillTimer(kStartTimer);
      ShowStartNotices();
      break;
    case kLogCleanTimer:
      ClearLogs();
      break;
    case kPeriodicTimer:
      CAppContext::Instance().OnMainTimer(0);
      break;
    case kPeriodicOnceTimer:
      KillTimer(kPeriodicOnceTimer);
      CAppContext::Instance().OnMainTimer(0);
      break;
    case kIdleTimer:
      OnIdleTick();
      break;
    default:
      break;
  }
}

// The pop-up of `key`; one whose window has gone is made again.
CPoupMessageExDlg* CCorvaneDlg::NoticePopup(int key) {
  if (auto* popup = dynamic_cast<CPoupMessageExDlg*>(FindCmdWnd(key))) {
    // A popup that is already sliding out is not reused. Its window is destroyed here, and its
    // object is deleted when AddCmdWnd puts the new popup under the same key.
    if (popup->GetState() != CPopupMessageDlg::kClosing) return popup;
    popup->DestroyWindow();
  }
  auto* popup = new CPoupMessageExDlg(this);
  if (!popup->CreatePopup(this)) {
    delete popup;
    return nullptr;
  }
  AddCmdWnd(key, popup);
  return popup;
}

void CCorvaneDlg::ShowNoticePopup(CPoupMessageExDlg* popup) {
  popup->ShowPopup(kNoticeSlideInMs, kNoticeShownMs, kNoticeSlideOutMs, 2, true);
  // Shown first and hidden at once while popups are suppressed, which also puts the window on the
  // list that is enabled again later.
  if (m_popupsSuppressed) SuppressPopup(popup->GetSafeHwnd());
}

void CCorvaneDlg::ShowStartNotices() {
  CAppContext& context = CAppContext::Instance();
  if (context.GetNoAffirmRptNum() > 0) {
    if (CPoupMessageExDlg* notice = NoticePopup(kKeyNoticePopup)) {
      notice->SetStatementNotice();
      ShowNoticePopup(notice);
    }
  }
  CWnd* bulletins = m_panels->UnreadBulletins();
  // The bulletin window is created only when there are unread bulletins and it has no window yet,
  // so a second call does not open it twice.
  if (context.GetNoReadBulletinList().size() > 0 && bulletins && !bulletins->GetSafeHwnd()) {
    if (m_panels->CreateUnreadBulletins(this)) {
      MakePopup(bulletins);
      bulletins->ShowWindow(SW_SHOW);
      bulletins->CenterWindow();
      if (m_popupsSuppressed) SuppressPopup(bulletins->GetSafeHwnd());
    }
  }
  // The server asks for new passwords: both are changed at once, before
  // the customer goes on (who may also decline and go on).
  if (context.IsPasswordChangeDue()) RunPasswordChange(this);
}

void CCorvaneDlg::SuppressPopup(HWND popup) {
  if (!::IsWindow(popup)) return;
  ::EnableWindow(popup, FALSE);
  ::ShowWindow(popup, SW_HIDE);
  // The lock covers just the list; the calls on the window above are made without holding it.
  CVeltraGuard guard(m_suppressedLock);
  m_suppressed.push_back(popup);
}

std::vector<HWND> CCorvaneDlg::SuppressedPopups() {
  CVeltraGuard guard(m_suppressedLock);
  // Returns a copy, so callers can enable or show the windows without holding the lock.
  return m_suppressed;
}

// ---- the command window table ----

CWnd* CCorvaneDlg::FindCmdWnd(int key) {
  const auto it = m_cmdWnds.find(key);
  if (it == m_cmdWnds.end()) return nullptr;
  // An entry whose window has been destroyed is cleaned up on lookup: the object is deleted and
  // the key freed, so the caller sees null and makes a new window. A pointer taken earlier for
  // that key is invalid after this.
  if (it->second && !::IsWindow(it->second->GetSafeHwnd())) {
    delete it->second;
    m_cmdWnds.erase(it);
    return nullptr;
  }
  return it->second;
}

// The table takes ownership of window. A different window under the same key is destroyed and
// deleted first; adding the same window again changes nothing.
void CCorvaneDlg::AddCmdWnd(int key, CWnd* window) {
  const auto it = m_cmdWnds.find(key);
  if (it != m_cmdWnds.end() && it->second != window) {
    if (::IsWindow(it->second->GetSafeHwnd())) it->second->DestroyWindow();
    delete it->second;
  }
  m_cmdWnds[key] = window;
}

// make runs only when no live window is kept under the key, and its result is stored only when it
// is not null, so a failed attempt is repeated at the next request.
CWnd* CCorvaneDlg::KeptOrMadeCmdWnd(int key, const std::function<CWnd*()>& make) {
  CWnd* window = FindCmdWnd(key);
  if (!window) {
    window = make();
    if (window) AddCmdWnd(key, window);
  }
  return window;
}

void CCorvaneDlg::ShowCmdWnd(CWnd* window) {
  if (!window || !::IsWindow(window->GetSafeHwnd())) return;
  window->CenterWindow(this);
  // On a screen smaller than the window its caption and its left edge stay
  // on the work area, where the user can take it; a window that can be
  // sized is made no larger than the work area; a dialog that cannot be
  // sized shrinks to it and scrolls its content.
  RECT work{};
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  if (auto* dialog = dynamic_cast<CBaseDialog*>(window); dialog && !::IsRectEmpty(&work)) dialog->FitToArea(work);
  CRect rect;
  window->GetWindowRect(&rect);
  if (!::IsRectEmpty(&work) && (window->GetStyle() & WS_CHILD) == 0) {
    int width = rect.Width(), height = rect.Height();
    if (window->GetStyle() & WS_THICKFRAME) {
      width = std::min<int>(width, work.right - work.left);
      height = std::min<int>(height, work.bottom - work.top);
    }
    // The outer max lets the left edge win. On a work area from 0 to 1920 a window 1000 wide at
    // 1100 moves to 920; one 2200 wide would come to -280 and is put at 0 instead.
    const int x = std::max<int>(work.left, std::min<int>(rect.left, work.right - width));
    const int y = std::max<int>(work.top, std::min<int>(rect.top, work.bottom - height));
    if (x != rect.left || y != rect.top || width != rect.Width() || height != rect.Height())
      window->SetWindowPos(nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ::SetWindowPos(window->GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
}

// Disables as well as hides, so that the command windows take no input behind the lock screen;
// show brings both back.
void CCorvaneDlg::ShowCommandWindows(int show) {
  for (auto& entry : m_cmdWnds) {
    CWnd* window = entry.second;
    if (!window || !::IsWindow(window->GetSafeHwnd())) continue;
    window->EnableWindow(show != 0);
    window->ShowWindow(show ? SW_SHOW : SW_HIDE);
  }
}

void CCorvaneDlg::DestroyCommandWindows() {
  while (!m_cmdWnds.empty()) {
    CWnd* window = m_cmdWnds.begin()->second;
    // The entry goes before the window is destroyed: a closing message sent by the dying window
    // then finds no entry, and the object is not deleted twice. The loop reads begin() anew each
    // round because the table may change meanwhile.
    m_cmdWnds.erase(m_cmdWnds.begin());
    if (window && ::IsWindow(window->GetSafeHwnd())) window->DestroyWindow();
    delete window;
  }
}

LRESULT CCorvaneDlg::OnCommandWindowClosing(WPARAM wParam, LPARAM) {
  CWnd* window = reinterpret_cast<CWnd*>(wParam);
  for (auto it = m_cmdWnds.begin(); it != m_cmdWnds.end(); ++it) {
    if (it->second != window) continue;
    // Erased first for the same reason as in DestroyCommandWindows: whatever the window sends
    // while it is being destroyed must not find it in the table again.
    m_cmdWnds.erase(it);
    if (::IsWindow(window->GetSafeHwnd())) window->DestroyWindow();
    delete window;
    // The sender is gone: it must not close itself as well.
    return 1;
  }
  // The window is not in the table, so the sender keeps the task of closing itself.
  return 0;
}

LRESULT CCorvaneDlg::OnShowPrompt(WPARAM sequence, LPARAM) {
  // A prompt that comes while popups are suppressed or the client is busy is not shown, and
  // because this returns before MarkRead, it is not marked as read here.
  if (m_popupsSuppressed || CAppContext::Instance().IsBusy()) return 0;
  auto* tips = dynamic_cast<CTipsDlg*>(FindCmdWnd(kKeyPromptTips));
  if (!tips) {
    tips = new CTipsDlg(this);
    if (!tips->CreateTips(this)) {
      delete tips;
      return 0;
    }
    MakePopup(tips);
    // A free window with this style gets its own taskbar button.
    tips->ModifyStyleEx(0, WS_EX_APPWINDOW);
    AddCmdWnd(kKeyPromptTips, tips);
  }
  const int id = static_cast<int>(sequence);
  tips->ShowTip(id);
  CTipsStore::Instance().MarkRead(id);
  // Sent after MarkRead, so that a receiver which reads the prompts again on this notice finds the
  // new state.
  CMsgNotifyMgr::Instance().Notify(kGroupPrompts, kMsgPromptsChanged, sequence, 0, true);
  tips->ShowWindow(SW_SHOW);
  tips->SetForegroundWindow();
  tips->BringWindowToTop();
  return 0;
}

BOOL CCorvaneDlg::OnCopyData(CWnd* sender, COPYDATASTRUCT* data) {
  const intptr_t peer = CCopyDataSender::Instance().GetTargetWnd();
  const intptr_t from = sender ? reinterpret_cast<intptr_t>(sender->GetSafeHwnd()) : 0;
  // Data is taken only from the window that the sender object has as its target; without such a
  // target, or from any other window, the message is refused and logged.
  if (!data || peer == 0 || from != peer) {
    CMyLog::Instance().Log("CCorvaneDlg::OnCopyData", __LINE__, 1, 0, "%s", "忽略非行情客户端发来的数据");
    return FALSE;
  }
  if (data->dwData != kCopyDataKind || !data->lpData || data->cbData == 0 || data->cbData > kMaxInstIdBytes)
    return FALSE;
  std::string id(static_cast<const char*>(data->lpData), data->cbData);
  // Cuts the id at the first zero byte: eight bytes with a six-character id and two zeros give six
  // characters. Without a zero byte find returns npos and the whole text is kept, which is why the
  // string is built with its length.
  id = id.substr(0, id.find('\0'));
  OrderParam order;
  order.key = InstKey(id, 1);
  if (id.empty() || !CInstMgr::Instance().FindInst(order.key)) {
    CMyLog::Instance().Log("CCorvaneDlg::OnCopyData", __LINE__, 1, 0, "通过行情客户端所选合约品种[%s]无效", id.c_str());
    return FALSE;
  }
  CMsgNotifyMgr::Instance().Notify(kGroupOrderProposal, kMsgOrderProposal, reinterpret_cast<WPARAM>(&order), 0);
  return TRUE;
}

LRESULT CCorvaneDlg::OnShowPromptList(WPARAM, LPARAM filter) {
  auto* list = dynamic_cast<CQueryTipsDlg*>(FindCmdWnd(kKeyPromptList));
  if (!list) {
    list = new CQueryTipsDlg(this);
    if (!list->CreateList(this)) {
      delete list;
      return 0;
    }
    MakePopup(list);
    AddCmdWnd(kKeyPromptList, list);
  }
  ShowCmdWnd(list);
  // Set on each request, also for a list that was already open, so the latest filter applies.
  list->SetFilter(static_cast<int>(filter));
  return 0;
}

LRESULT CCorvaneDlg::OnSettlementReport(WPARAM, LPARAM) {
  // The daily statement of the last exchange date, without a query window.
  OpenInstalledSettlementReport(this);
  return 0;
}

LRESULT CCorvaneDlg::OnRiskNotice(WPARAM record, LPARAM) {
  const auto* notice = reinterpret_cast<const RiskNotice*>(record);
  if (!notice) return 0;
  // One popup serves all risk notices: a new record replaces the content of the one still showing,
  // and a new popup is made when that one is closing or gone.
  if (CPoupMessageExDlg* popup = NoticePopup(kKeyRiskPopup)) {
    popup->SetRiskNotice(*notice);
    ShowNoticePopup(popup);
  }
  return 0;
}

LRESULT CCorvaneDlg::OnShowRiskNotice(WPARAM record, LPARAM) {
  const auto* notice = reinterpret_cast<const RiskNotice*>(record);
  if (!notice) return -1;
  CRiskNotifyDlg dialog(this);
  dialog.SetRecord(*notice);
  // Modal, so the record behind wParam must stay valid until the dialog has been closed; the
  // sender has to wait for the answer.
  dialog.DoModal();
  return 0;
}

LRESULT CCorvaneDlg::OnRunWarningCommand(WPARAM, LPARAM) {
  OnCommandRange(kWarningCommand);
  return 0;
}

// ---- command dispatch ----

void CCorvaneDlg::OpenStandard(int id, const std::string& caption, bool keepOnlyWhenMade) {
  // The makers are tried from special to general: a kept window, one installed for the command,
  // the password change by its template, and last the general command window. Each result goes
  // into the table under the command number.
  CWnd* window = FindCmdWnd(id);
  if (!window) {
    // The windows of the command, where they are built.
    CWnd* query = MakeInstalledCommandWindow(id, this);
    if (query) {
      MakePopup(query);
      AddCmdWnd(id, query);
      ShowCmdWnd(query);
      return;
    }
    // The password changes.
    const CommandEntry& entry = FindCommand(id);
    if (entry.templateId == IDD_MODIFY_PWD) {
      auto* change = new CModifyPwdDlg(entry.mode, this, true);
      if (!change->CreateWindowNow(this)) {
        delete change;
        return;
      }
      MakePopup(change);
      AddCmdWnd(id, change);
      ShowCmdWnd(change);
      return;
    }
    auto* made = new CCommandWindow(this, caption, id);
    made->Create();
    // Success is judged by the window handle; an object without a window must not enter the table.
    if (!::IsWindow(made->GetSafeHwnd())) {
      delete made;
      if (keepOnlyWhenMade) return;
      return;
    }
    MakePopup(made);
    AddCmdWnd(id, made);
    window = made;
  }
  ShowCmdWnd(window);
}

void CCorvaneDlg::OpenTemplateQuery(int id, const MenuItem& node) {
  // The template query of the item's query id; shown again when it lives.
  CWnd* window = FindCmdWnd(id);
  if (!window) {
    window = MakeTemplateQueryWindow(node.queryId, LanguageText(node), this);
    if (!window) return;
    MakePopup(window);
    AddCmdWnd(id, window);
  }
  ShowCmdWnd(window);
}

bool CCorvaneDlg::OpenSettingsWindow(int id) {
  const SettingsWindowMakers& makers = InstalledSettingsWindows();
  const auto& make = id == kOptionsCommand ? makers.makeOptions : makers.makeCacheClearing;
  // False means that no maker is installed, and OnCommandRange goes on to its other ways of
  // handling the command.
  if (!make) return false;
  if (CWnd* window = KeptOrMadeCmdWnd(id, [&] { return make(this); })) ShowCmdWnd(window);
  return true;
}

bool CCorvaneDlg::OpenServiceWindow(int id) {
  const ServiceWindowMaker make = InstalledServiceWindow(id);
  if (!make) return false;
  if (CWnd* window = KeptOrMadeCmdWnd(id, [&] { return make(this); })) ShowCmdWnd(window);
  // True even when the maker gave no window: the command belongs to this maker, so OnCommandRange
  // must not open a general window for it as well.
  return true;
}

LRESULT CCorvaneDlg::OnShowOptionPage(WPARAM pageId, LPARAM) {
  const SettingsWindowMakers& makers = InstalledSettingsWindows();
  // Both functions are needed to open the options at a given page; without them the options
  // command is run the ordinary way and the page number is dropped.
  if (!makers.makeOptions || !makers.showOptionPage) {
    OnCommandRange(kOptionsCommand);
    return 1;
  }
  CWnd* window = KeptOrMadeCmdWnd(kOptionsCommand, [&] { return makers.makeOptions(this); });
  if (!window) return 1;
  // The page is chosen before the window is shown, so a window that was open at another page
  // changes over as well.
  makers.showOptionPage(window, static_cast<int>(pageId));
  ShowCmdWnd(window);
  return 1;
}

CWnd* CCorvaneDlg::OpenCloseTrial(const OrderParam* order) {
  // The message number serves as the table key too, so the request by message and the command with
  // the same number share one window.
  CWnd* trial = FindCmdWnd(kMsgOpenCloseTrial);
  if (!trial) {
    trial = m_panels->MakeCloseTrial(this);
    if (!trial) return nullptr;
    MakePopup(trial);
    AddCmdWnd(kMsgOpenCloseTrial, trial);
  }
  // With an order the trial is filled from it; without one it is started plain. This also happens
  // to a window that was already open.
  if (order) m_panels->PresetCloseTrial(trial, *order);
  else m_panels->StartCloseTrial(trial);
  ShowCmdWnd(trial);
  return trial;
}

LRESULT CCorvaneDlg::OnCloseTrialRequest(WPARAM wParam, LPARAM) {
  OpenCloseTrial(reinterpret_cast<const OrderParam*>(wParam));
  return 0;
}

void CCorvaneDlg::OnCommandRange(UINT id) {
  const int command = static_cast<int>(id);
  // The checks run from particular to general and the first taker ends the call: settings, service
  // windows, the close trial, template queries of the menu, and then the command table.
  if ((command == kOptionsCommand || command == kCacheClearingCommand) && OpenSettingsWindow(command)) return;
  if (OpenServiceWindow(command)) return;
  if (command == static_cast<int>(kMsgOpenCloseTrial)) {
    OpenCloseTrial(nullptr);
    return;
  }
  if (const MenuItem* node = CMenuMgr::GetInstance().GetMenuItem(command)) {
    if (node->modeCreate) {
      OpenTemplateQuery(command, *node);
      return;
    }
  }
  // The menu may carry numbers above the table's last one, 1157; those that nobody has claimed by
  // now are ignored.
  if (command > kLastTableCommand) return;
  const CommandEntry& entry = FindCommand(command);
  switch (entry.kind) {
    case CommandKind::kNone:
      return;
    case CommandKind::kOpen:
    case CommandKind::kCustomerInfo:
    case CommandKind::kLegalDocs:
      OpenStandard(command, entry.caption, false);
      return;
    case CommandKind::kDeliveryQuotes:
      OpenDeliveryQuotes();
      return;
    case CommandKind::kOpenIfMade:
    case CommandKind::kLegalDocsToSign:
      OpenStandard(command, entry.caption, true);
      return;
    case CommandKind::kExit:
      // Sent as WM_CLOSE with the kind in lParam, so the menu takes the same path through
      // OnCloseMessage and ConfirmExit as a close from elsewhere.
      SendMessage(WM_CLOSE, 0, kEndExit);
      return;
    case CommandKind::kLogout:
      SendMessage(WM_CLOSE, 0, kEndLogout);
      return;
    case CommandKind::kHelp: {
      const std::string help = CConfigMgr::Instance().GetInstallDir() + "help.chm";
      ShellExecuteA(nullptr, "open", help.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
      return;
    }
    case CommandKind::kLockScreen:
      RunLockScreen();
      return;
    case CommandKind::kSeatSwitch:
      CAppContext::Instance().SwitchSeat("1");
      return;
    case CommandKind::kDeliveryContacts:
      // Open to accounts of type "2" only; the others get a message and no window.
      if (CAppContext::Instance().GetAcctType() != "2") {
        CAppContext::Instance().ShowMessage("此功能仅供法人客户操作");
        return;
      }
      OpenStandard(command, entry.caption, false);
      return;
  }
}

// ---- ending ----

void CCorvaneDlg::OnCancel() { ConfirmExit(kEndExit); }

// The kind is read from the low word as a signed number: 0xFFFF arrives as -1.
LRESULT CCorvaneDlg::OnCloseMessage(WPARAM, LPARAM lParam) {
  // 1 when the client ends (the lock screen goes only then).
  return ConfirmExit(static_cast<short>(LOWORD(lParam)));
}

int CCorvaneDlg::ConfirmExit(int kind) {
  // An end already under way is not asked about again; 0 tells the sender that this request did
  // not end the client.
  if (m_ending) return 0;
  const bool serverStops = CStopPLMgr::Instance().IsServerMode();
  const bool openStopOrders = COrderHandler::Instance().HasOpenStopCandidate();
  // A forced end (the account is closed) only tells of the open orders.
  const bool mayCancel = kind != kEndForced;
  if (!serverStops && openStopOrders &&
      !Ask("SysExitTips", "系统退出提示", "ExitWithOpenOrder",
           "系统中有未成交的开仓委托报单，退出系统后，若该报单成交，系统无法生成本地止损止盈条件单。确认退出Corvane系统"
           "吗？",
           mayCancel))
    return 0;
  if (serverStops && openStopOrders &&
      !Ask("SysExitTips", "系统退出提示", "ExitWithServerOpenOrder",
           "系统中有未成交的开仓委托报单，退出系统后，若该报单成交，系统无法生成自动止损止盈条件单并存放于服务器。确认"
           "退出"
           "Corvane系统吗？",
           mayCancel))
    return 0;
  bool savePreOrders = false;
  if (CPreOrderMgr::Instance().HasUnsentPreOrders())
    savePreOrders =
        Ask("SysExitTips", "系统退出提示", "SavePreOrder", "当前存在未发送的本地预埋单，是否保存配置文件？");
  switch (kind) {
    case kEndRestart:
      if (!Ask("SysRestartTips", "系统重启提示", "RestartCorvane", "确认重启系统？")) return 0;
      break;
    case kEndLogout:
      if (!Ask("SysLogOutTips", "系统注销提示", "LogOutCorvane", "确认注销系统？")) return 0;
      break;
    case kEndExit:
      if (!Ask("SysExitTips", "系统退出提示", "ExitCorvane", "确认退出交易？")) return 0;
      break;
    default:
      break;
  }
  // From here on nothing is asked. The flag is set before the logout, so that a close request
  // arriving during it returns at the top.
  m_ending = true;
  RspHeader rsp;
  ReqLogout logout;
  logout.user_id = CAppContext::Instance().GetUserId();
  CTradeHandler::Instance().Logout(rsp, logout, 3);
  if (savePreOrders) CPreOrderMgr::Instance().SavePreOrders();
  else CPreOrderMgr::Instance().ClearSavedPreOrders();
  if (kind == kEndRestart || kind == kEndLogout) CAppContext::Instance().Restart();
  // Sent while the window handle is still valid; EndDialog follows.
  CCopyDataSender::Instance().Send(reinterpret_cast<intptr_t>(m_hWnd), kCodeEnded);
  EndDialog(IDOK);
  return 1;
}

void CCorvaneDlg::OnDestroy() {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (GetWindowPlacement(&placement)) {
    const RECT& r = placement.rcNormalPosition;
    // Stored as position and size, the form OnInitDialog expects: corners 100, 50, 1300, 850
    // become 100, 50, 1200, 800. GetWindowPlacement gives the normal rectangle even while the
    // window is maximised.
    CConfigMgr::Instance().m_NormalPositionRect = {r.left, r.top, r.right - r.left, r.bottom - r.top};
  }
  // The threads are stopped before any panel or command window is destroyed, with a wait of up to
  // 3000 ms.
  StopClientThreads(kThreadStopWaitMs);
  if (m_mainPanel.m_hWnd) m_mainPanel.DestroyWindow();
  DestroyCommandWindows();
  // Pages floating on their own and the bulletin list have no parent to
  // take them along.
  for (CWnd* own : m_panels->Windows())
    if (own->GetSafeHwnd() && ::GetParent(own->GetSafeHwnd()) != m_hWnd) own->DestroyWindow();
  for (auto& page : m_installedPages)
    if (page.second->GetSafeHwnd() && ::GetParent(page.second->GetSafeHwnd()) != m_hWnd) page.second->DestroyWindow();
  for (int id : kNotifyIds) CMsgNotifyMgr::Instance().Unregister(id, m_hWnd);
  KillTimer(kLogCleanTimer);
  StopIdleWatch();
  CUnCaptionBaseDlg::OnDestroy();
  if (m_hotKeyRegistered) UnregisterHotKey(m_hWnd, kHotKeyExport);
  // An ended window is no one's owner or receiver any more.
  if (CAppContext::Instance().GetMainWnd() == this) CAppContext::Instance().SetMainWnd(nullptr);
}

// ---- the idle watch and the lock screen ----

void CCorvaneDlg::StartIdleWatch() {
  // One listener is put on both the keyboard and the mouse hook, and the countdown starts from its
  // full value. StopIdleWatch must run before the window goes, as it takes m_idleListener off the
  // hooks.
  KeyboardHook::Instance().Add(&m_idleListener);
  MouseHook& mouse = MouseHook::Instance();
  if (!mouse.Contains(&m_idleListener)) mouse.Add(&m_idleListener);
  m_idleLeft.store(CConfigMgr::Instance().m_AutoLockScreenFreeTime);
  if (m_hWnd) SetTimer(kIdleTimer, kIdleTimerMs, nullptr);
}

void CCorvaneDlg::StopIdleWatch() {
  if (m_hWnd) KillTimer(kIdleTimer);
  m_idleLeft.store(CConfigMgr::Instance().m_AutoLockScreenFreeTime);
  KeyboardHook::Instance().Remove(&m_idleListener);
  MouseHook::Instance().Remove(&m_idleListener);
}

void CCorvaneDlg::RestartIdleWatch() {
  StopIdleWatch();
  StartIdleWatch();
}

bool CCorvaneDlg::IsIdleWatchRunning() {
  // The watch counts as running only when the listener is on both hooks.
  return KeyboardHook::Instance().Contains(&m_idleListener) && MouseHook::Instance().Contains(&m_idleListener);
}

void CCorvaneDlg::OnIdleTick() {
  // With a setting of 2 the first tick leaves 1 and the second leaves 0, which locks. A setting of
  // 0 gives -1 at the first tick and is put back to 0.
  const int left = --m_idleLeft;
  if (left == 0) {
    // Stopped before the lock, so the countdown does not run on behind the lock screen. A
    // minimised window only notes the lock, and OnSize posts the command when the window comes
    // back.
    StopIdleWatch();
    if (IsIconic()) m_lockPending = true;
    else OnCommandRange(kFirstCommand);
  } else if (left < 0) {
    // An idle time of 0: the countdown never locks.
    m_idleLeft.store(CConfigMgr::Instance().m_AutoLockScreenFreeTime);
  }
}

void CCorvaneDlg::RunLockScreen() {
  ShowCommandWindows(0);
  CCopyDataSender::Instance().Send(reinterpret_cast<intptr_t>(m_hWnd), kCodeFrameDisabled);
  CLockScreenDlg lock(nullptr, false);
  lock.DoModal();
  // The client can end while the lock screen is open; the command windows are brought back only if
  // the main window still exists.
  if (m_hWnd) ShowCommandWindows(1);
}

LRESULT CCorvaneDlg::OnPopupSuppression(WPARAM operation, LPARAM flag) {
  // Operation 0 with flag 0 collects and disables the popups, operation 0 with another flag
  // enables them again, and operation 1 shows or hides the collected ones.
  if (operation == 0 && flag == 0) {
    std::vector<HWND> found;
    const DWORD self = ::GetCurrentProcessId();
    struct Search {
      DWORD process;
      std::vector<HWND>* found;
    } search{self, &found};
    ::EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
          auto* s = reinterpret_cast<Search*>(data);
          DWORD process = 0;
          ::GetWindowThreadProcessId(window, &process);
          char name[16] = {};
          ::GetClassName(window, name, sizeof name);
          const LONG style = ::GetWindowLong(window, GWL_STYLE);
          // Picks this process's visible popup windows of class #32770, which is the system's
          // dialog class, so free dialogs are found whether or not the command table knows them.
          if (process == s->process && ::IsWindowVisible(window) && (style & WS_POPUP) && std::string(name) == "#32770")
            s->found->push_back(window);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    {
      CVeltraGuard guard(m_suppressedLock);
      m_suppressed = found;
    }
    // From now on new notice popups are hidden and added to the list by SuppressPopup, and
    // OnShowPrompt does nothing.
    m_popupsSuppressed = true;
    for (HWND window : found) ::EnableWindow(window, FALSE);
  } else if (operation == 0) {
    m_popupsSuppressed = false;
    RestartIdleWatch();
    // Windows may have been closed since they were collected, so each handle is tested before use.
    for (HWND window : SuppressedPopups())
      if (::IsWindow(window)) ::EnableWindow(window, TRUE);
  } else if (operation == 1) {
    // The flag is passed on as the ShowWindow command: 0 hides the collected windows, 5 shows
    // them. Whether they are enabled does not change here.
    for (HWND window : SuppressedPopups())
      if (::IsWindow(window)) ::ShowWindow(window, static_cast<int>(flag));
  }
  return 1;
}

LRESULT CCorvaneDlg::OnForcedLogout(WPARAM record, LPARAM) {
  if (const auto* info = reinterpret_cast<const ForceLogoutInfo*>(record)) {
    CIniSection custom;
    custom.LoadLanguageSection("Custom");
    CAppContext::Instance().ShowMessageBox(info->hint_msg, custom.GetString("Close", "关闭"), nullptr,
                                           MB_OK | MB_ICONWARNING);
  }
  // The server has ended the session: nothing is asked and nothing sent.
  m_ending = true;
  // Ends the dialog without ConfirmExit; m_ending, set just before, turns away a close request
  // that still arrives.
  EndDialog(IDOK);
  return 0;
}

LRESULT CCorvaneDlg::OnHotKey(WPARAM id, LPARAM keys) {
  // WM_HOTKEY packs the modifier keys into the low word of lParam and the virtual key into the
  // high word.
  const UINT modifiers = LOWORD(keys);
  const UINT key = HIWORD(keys);
  if (static_cast<int>(id) != kHotKeyExport || modifiers != kHotKeyModifierControl || !m_hotKeyRegistered ||
      (key != kHotKeyP && key != kHotKeyF1))
    return 0;
  POINT pointer{};
  ::GetCursorPos(&pointer);
  HWND under = ::WindowFromPoint(pointer);
  if (!under) return 0;
  // FromHandlePermanent gives an object only for windows attached to one in this program; a list
  // of another program, or any other control, ends in the message below.
  auto* list = dynamic_cast<CListControl*>(CWnd::FromHandlePermanent(under));
  if (!list) {
    CAppContext::Instance().ShowMessage("鼠标所指位置并非可导出数据列表控件");
    return 0;
  }
  // A list built from a column file keeps its path; only such a list exports.
  auto* withColumns = dynamic_cast<CListCtlEx*>(list);
  const CString columnFile = withColumns ? withColumns->GetConfigPath() : CString();
  if (columnFile.IsEmpty()) {
    CAppContext::Instance().ShowMessage("当前表不能导出数据");
    return 0;
  }
  ExportListToExcel(ListControlSource(*list), columnFile, "导出数据");
  return 0;
}

LRESULT CCorvaneDlg::OnLinkState(WPARAM state, LPARAM) {
  const bool up = LOWORD(state) == 1;
  // Runs once per loss: the flag is cleared here, so a second "up" notice without a loss in
  // between asks for nothing.
  if (up && m_linkLost) {
    // The broadcasts of what happened while the link was away (orders,
    // matches, cancellations) never come: the funds and holdings are asked
    // again, and the day's orders and matches, off this thread, bring the
    // missed ones into the order book and its windows.
    m_linkLost = false;
    CMyLog::Instance().Log("CCorvaneDlg::OnLinkState", __LINE__, 1, 0, "%s",
                           "长连接恢复，重新查询资金、持仓和当日委托成交");
    CDelayReqHandler::Instance().RequestAllQueries();
    CWorkThreadHandler::Instance().QueueTask([] { CatchUpOrderBook(); });
  }
  // Only a change from up to down counts as a loss. The states up, down, down, up therefore lead
  // to one catch-up, at the last of them.
  if (!up && m_linkUp) m_linkLost = true;
  m_linkUp = up;
  return 0;
}

LRESULT CCorvaneDlg::OnPositionStatistics(WPARAM record, LPARAM) {
  const auto* info = reinterpret_cast<const WindVaneRecord*>(record);
  if (!info || info->prod_code.empty()) return 0;
  // One box per product: a further record for a product that has a box makes nothing new here.
  for (const PositionBox& box : m_positionBoxes)
    if (box.product == info->prod_code) return 0;
  std::unique_ptr<CWnd> window(m_panels->MakeWindVaneBox(info->prod_code, this));
  if (!window) return 0;
  // Made during this notification, the box has not heard it: it is told.
  window->SendMessage(kMsgPositionStatistics, record, 0);
  m_positionBoxes.push_back(PositionBox{info->prod_code, std::move(window)});
  // The new box has no place yet; Layout gives it the rightmost one and narrows the others or the
  // information bar to fit.
  Layout();
  return 0;
}

LRESULT CCorvaneDlg::OnDockWindow(WPARAM record, LPARAM) {
  const auto* request = reinterpret_cast<const DockRequest*>(record);
  if (!request || !request->window || !::IsWindow(request->window->GetSafeHwnd())) return -1;
  // A tab panel counts only while the layout still holds it: a gone one is
  // never touched.
  CDragMgr& layout = CDragMgr::Instance();
  const std::vector<CTabPanel*>& panels = layout.GetPanels();
  CTabPanel* panel = request->tabPanel;
  if (!panel || std::find(panels.begin(), panels.end(), panel) == panels.end() || !::IsWindow(panel->GetSafeHwnd()))
    panel = layout.FindTabPanel(request->groupId);
  if (!panel || !::IsWindow(panel->GetSafeHwnd())) return 0;
  CWnd* window = request->window;
  // The popup styles are swapped for the child style before SetParent, because a window that gets
  // a parent must be a child and not a popup.
  window->ModifyStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, WS_CHILD);
  window->SetParent(&panel->GetTabCtrl());
  CString text;
  window->GetWindowText(text);
  // The tab control sets two blanks on each side of the title.
  panel->AddPage(text, window);
  panel->GetTabCtrl().Relayout();
  panel->Invalidate();
  SetFocus();
  return 0;
}

LRESULT CCorvaneDlg::OnPlaceDeliveryQuotes(WPARAM hideAfterFloating, LPARAM) {
  CWnd* quotes = FindCmdWnd(kKeyDeliveryQuotes);
  // Nothing to place when the window was never opened; it is not made here, and the option takes
  // effect at the next opening.
  if (!quotes || !::IsWindow(quotes->GetSafeHwnd())) return 1;
  const std::string title = PageKindTitle(kPageDeliveryQuote);
  if (CConfigMgr::Instance().m_DeliveryQtInMain) {
    quotes->SetWindowText(title.c_str());
    quotes->ModifyStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_CHILD, SWP_FRAMECHANGED);
    DockRequest request;
    request.window = quotes;
    request.groupId = 0;
    // SendMessage returns only after OnDockWindow has finished, so the request can live on the
    // stack; posting it would leave a dangling pointer.
    SendMessage(kMsgDockWindow, reinterpret_cast<WPARAM>(&request), 0);
    return 1;
  }
  CConfigMgr& config = CConfigMgr::Instance();
  quotes->SetWindowText(config.ReadIniString("Menu", "DDQt", config.GetLanguageFilePath(), "交收行情").c_str());
  // The tab is removed before MakePopup, which takes the window out of its parent; afterwards
  // GetParent would no longer lead to the tab control.
  if (auto* tabs = dynamic_cast<CMyTabCtrl*>(quotes->GetParent())) tabs->RemoveTabOfWindow(quotes);
  MakePopup(quotes);
  if (hideAfterFloating) {
    quotes->ShowWindow(SW_HIDE);
  } else {
    quotes->CenterWindow();
    ShowCmdWnd(quotes);
  }
  return 1;
}

LRESULT CCorvaneDlg::OnTabPopupShown(WPARAM window, LPARAM hidden) {
  HWND popup = reinterpret_cast<HWND>(window);
  if (!::IsWindow(popup)) return 0;
  // Passes the popup's own handle, not the main window's, with the code for hidden or shown; a
  // popup that no longer exists is not reported.
  CCopyDataSender::Instance().Send(reinterpret_cast<intptr_t>(popup), hidden ? kCodePopupHidden : kCodeShow);
  return 0;
}
