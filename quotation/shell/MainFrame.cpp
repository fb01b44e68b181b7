#include "quotation/shell/MainFrame.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "quotation/chart/ChartSettings.h"
#include "quotation/controls/dialogs/DataTip.h"
#include "quotation/controls/menus/MenuXP.h"
#include "quotation/datalink/CommManager.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/shell/BossKey.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/CloseRequest.h"
#include "quotation/shell/DockBars.h"
#include "quotation/shell/FrameFunctions.h"
#include "quotation/shell/FrameServices.h"
#include "quotation/shell/OpenModals.h"
#include "quotation/shell/PageTabs.h"
#include "quotation/shell/ShellRules.h"
#include "quotation/shell/StatusWnd.h"
#include "quotation/shell/TitleButtons.h"
#include "quotation/shell/WindowTabs.h"

namespace qshell {

bool g_frameClosing = false;

namespace {
SettingLookup g_settingLookup;
// The last active page frame, kept by its window: the frame object may be
// gone (a frame deletes itself with its window) before anybody forgets it.
HWND g_lastActiveChild = nullptr;
ChildHook g_settingModeToggle;
std::function<void(UINT)> g_keyCommandWatch;
const char* const MainFrameClass = "CQVMainFrame";

void RegisterFrameClass() {
  WNDCLASS wc{};
  if (::GetClassInfo(AfxGetInstanceHandle(), MainFrameClass, &wc)) return;
  wc.style = WindowClassStyle;
  wc.lpfnWndProc = ::DefWindowProc;
  wc.hInstance = AfxGetInstanceHandle();
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = MainFrameClass;
  if (!::RegisterClass(&wc)) AfxThrowResourceException();
}

bool KeyDown(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

// Whether the window is a text field (an edit or a rich edit control).
bool TakesTypedText(HWND window) {
  char name[64] = {};
  if (!window || !::GetClassName(window, name, sizeof name)) return false;
  for (char* c = name; *c; ++c) *c = static_cast<char>(tolower(static_cast<unsigned char>(*c)));
  return strstr(name, "edit") != nullptr;
}

// The dock bars in the order of the table of their previous procedures.
const UINT DockBarIds[4] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT};
WNDPROC g_dockBarProcs[4] = {};
HWND g_dockBars[4] = {};

LRESULT CALLBACK DockBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const LONG_PTR entry = ::GetWindowLongPtr(window, GWLP_USERDATA);
  WNDPROC previous = entry >= 0 && entry < 4 ? g_dockBarProcs[entry] : nullptr;
  if (!previous) return ::DefWindowProc(window, message, wParam, lParam);
  const LRESULT result = ::CallWindowProc(previous, window, message, wParam, lParam);
  if (message == WM_PAINT) {
    RECT client;
    ::GetClientRect(window, &client);
    HDC dc = ::GetDC(window);
    HBRUSH brush = ::CreateSolidBrush(DockBarColour);
    ::FillRect(dc, &client, brush);
    ::DeleteObject(brush);
    ::ReleaseDC(window, dc);
  }
  return result;
}
}  // namespace

void SetFrameSettingLookup(SettingLookup lookup) { g_settingLookup = std::move(lookup); }

bool LookupSetting(uint32_t number, CString* value) {
  if (g_settingLookup) return g_settingLookup(number, value);
  QelSettingProperty* item = GetPublicData()->GetSettingProperty(number);
  if (!item) return false;
  if (value) *value = item->value;
  return true;
}

void SetSettingModeToggle(ChildHook hook) { g_settingModeToggle = std::move(hook); }

namespace {
// made on first use: the page views install theirs while the program's
// statics are still being made
ChildHook& AutoSwitchRestart() {
  static ChildHook hook;
  return hook;
}
float g_lastProgress = 0;
}  // namespace

void SetAutoSwitchRestart(ChildHook hook) { AutoSwitchRestart() = std::move(hook); }

void SetStatusProgress(float value) {
  if (auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
    if (auto* status = dynamic_cast<CQVStatusWnd*>(main->GetStatusWindow())) status->SetProgress(value);
  if (value != 0 || g_lastProgress != 0) g_lastProgress = value;
}

float LastStatusProgress() { return g_lastProgress; }

void RecordActiveChildFrame(CMDIChildWnd* child) { g_lastActiveChild = child ? child->GetSafeHwnd() : nullptr; }

CMDIChildWnd* GetActiveChildFrame(CFrameWnd* frame) {
  if (!frame) {
    CWnd* main = AfxGetMainWnd();
    frame = dynamic_cast<CFrameWnd*>(main);
  }
  if (!frame || !::IsWindow(frame->GetSafeHwnd())) return nullptr;
  if (auto* mdi = dynamic_cast<CMDIFrameWnd*>(frame)) {
    CMDIChildWnd* active = mdi->MDIGetActive();
    if (active && ::IsWindow(active->GetSafeHwnd())) return active;
  }
  if (g_lastActiveChild && !::IsWindow(g_lastActiveChild)) g_lastActiveChild = nullptr;
  return g_lastActiveChild ? dynamic_cast<CMDIChildWnd*>(CWnd::FromHandlePermanent(g_lastActiveChild)) : nullptr;
}

}  // namespace qshell

using namespace qshell;

IMPLEMENT_DYNCREATE(CMainFrame, CMDIFrameWnd)

#define REGISTERED(id) RegisteredMessageNumbers[int(MessageId::id)]

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_ENABLE()
ON_WM_TIMER()
ON_WM_COPYDATA()
ON_WM_SIZE()
ON_WM_GETMINMAXINFO()
ON_WM_NCCALCSIZE()
ON_WM_NCLBUTTONDBLCLK()
ON_WM_NCHITTEST()
ON_WM_ERASEBKGND()
ON_COMMAND(HelpTopicsCommand, OnHelpTopics)
ON_COMMAND(ID_CONTEXT_HELP, OnContextHelp)
ON_COMMAND(TabButtonId, OnPageTabButton)
ON_COMMAND_RANGE(PageTabFirstCommand, PageTabLastCommand, OnPageTabCommand)
ON_UPDATE_COMMAND_UI_RANGE(PageTabFirstCommand, PageTabLastCommand, OnUpdatePageTabCommand)
ON_REGISTERED_MESSAGE(REGISTERED(CommData), OnCommData)
ON_REGISTERED_MESSAGE(REGISTERED(WindowDataExchange), OnWindowDataExchange)
ON_REGISTERED_MESSAGE(REGISTERED(CompileData), OnCompileData)
ON_REGISTERED_MESSAGE(REGISTERED(CompileUpdateData), OnCompileUpdateData)
ON_REGISTERED_MESSAGE(REGISTERED(CompileDragData), OnRelayWithResult)
ON_REGISTERED_MESSAGE(REGISTERED(DownloadQv), OnRelayWithResult)
ON_REGISTERED_MESSAGE(REGISTERED(GetQelMain), OnRelayWithResult)
ON_REGISTERED_MESSAGE(REGISTERED(MenuSelect), OnRelayWithResult)
ON_REGISTERED_MESSAGE(REGISTERED(DownloadData), OnRelayWithResult)
ON_REGISTERED_MESSAGE(REGISTERED(DownloadDataOther), OnRelayWithoutResult)
ON_REGISTERED_MESSAGE(REGISTERED(InformationRequest), OnRelayWithoutResult)
ON_REGISTERED_MESSAGE(REGISTERED(UserSix), OnInstrumentRequest)
ON_REGISTERED_MESSAGE(REGISTERED(ChangeActiveTab), OnTabChanged)
ON_REGISTERED_MESSAGE(REGISTERED(RightButtonUpTab), OnTabRButtonUp)
ON_MESSAGE(WM_USER + 6, OnInstrumentRequest)
ON_MESSAGE(qshell::CloseRequestMessage, OnCloseRequest)
ON_REGISTERED_MESSAGE(REGISTERED(FloatToolBar), OnTitleButton)
ON_REGISTERED_MESSAGE(REGISTERED(ShowToolBar), OnToolBandShown)
ON_MESSAGE(WM_HOTKEY, OnHotKey)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() { RegisterFrameClass(); }

CMainFrame::~CMainFrame() {
  if (g_pMainToolBar == &m_wndMenuToolBar) g_pMainToolBar = nullptr;
}

BOOL CMainFrame::CreateMainFrame(const CString& defaultTitle) {
  m_strTitlePrefix = AfxGetApp()->GetProfileString("CLIENT_TITLE", "PREFIX_TITLE", "");
  if (m_strTitlePrefix.IsEmpty()) m_strTitlePrefix = defaultTitle;
  if (!Create(MainFrameClass, m_strTitlePrefix, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) return FALSE;
  // the keys of the menus (a program without the table still runs)
  LoadAccelTable(MAKEINTRESOURCE(MainFrameResource));
  return TRUE;
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
  if (m_nWindowMode & (8 | 2)) return CMDIFrameWnd::PreCreateWindow(cs);
  const BOOL ok = CMDIFrameWnd::PreCreateWindow(cs);
  cs.lpszClass = "CQVMainFrame";
  cs.style |= 3;
  cs.style &= ~(FWS_PREFIXTITLE | 0x4 | WS_CAPTION);
  return ok;
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpcs) {
  if (CMDIFrameWnd::OnCreate(lpcs) == -1) return -1;
  SetWindowText(m_strTitlePrefix);
  // The caption: the menu bar of the main menu, the title and the system
  // buttons. Without the main menu the frame is not made.
  CMenu menu;
  if (!menu.LoadMenu(MainMenuId)) return -1;
  menu.DestroyMenu();
  if (!m_wndTitleBar.Create(nullptr, "标题栏", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, TitleBarHeight), this, TitleBarId))
    return -1;
  // the market picture bar after the menu bar; a frame that cannot make
  // it is not made
  CWnd* title = ::IsWindow(m_wndTitleBar.m_sysButtons.GetSafeHwnd()) ? static_cast<CWnd*>(&m_wndTitleBar.m_sysButtons)
                                                                     : static_cast<CWnd*>(&m_wndTitleBar);
  if (!m_wndMarketBar.CreateIn(title, this, GetProgramPath())) return -1;
  PlaceMarketPictureBar();
  if (const char* profile = AfxGetApp() ? AfxGetApp()->m_pszProfileName : nullptr)
    CreateTitleButtons(m_wndTitleButtons, &m_wndTitleBar, this,
                       ReadTitleButtons(profile, [](const CString& line) { WriteRunLog(line); }));
  // The docking bars: the status panel at the bottom, the tool column and
  // the page tab strip. A frame without them still shows the pages.
  if (!CreateMainFrameBars(this, &m_pStatusWnd)) TRACE("the main frame's docking bars could not be made\n");
  // The tool band under the title bar, hidden until the first page asks
  // for the main tool bar; the frame goes on without it.
  if (!m_toolBand.Create(this, TitleBarHeight, AfxGetApp())) TRACE("the tool band could not be made\n");
  // The line-study bar, docked on its side and shown as the profile keeps
  // it; a frame that cannot make it is not made.
  if (!m_wndDrawLineBar.CreateIn(this, AfxGetApp())) return -1;
  // The menus' icons: the hidden tool bar, with or without its buttons.
  if (m_wndMenuToolBar.CreateEx(this, MenuToolBarControlStyle, MenuToolBarStyle, CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR)) {
    m_wndMenuToolBar.LoadBar(MenuToolBarResource);
    g_pMainToolBar = &m_wndMenuToolBar;
  }
  m_nWindowMode = 2;
  m_bThreadStateRecorded = true;
  ApplySystemSettings();
  CString restore;
  if (LookupSetting(SaveLayoutSetting, &restore) && !SettingBeginsWithOne(restore))
    PostMessage(WM_COMMAND, GoldQuotationCommand);
  ModifyStyle(WS_CAPTION, 0, SWP_FRAMECHANGED);
  ModifyStyleEx(WS_EX_STATICEDGE | WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE, 0, SWP_FRAMECHANGED);
  // the dock bars made so far (the trading area makes the bottom one later
  // and has it taken then)
  SubclassDockBars();
  // the window tabs above the pages
  RecreateTabManager(this);
  // the page tab bar at the left edge; the frame goes on without it
  if (!CreatePageTabBar(this, &m_wndTabBar)) TRACE("the page tab bar could not be made\n");
  return 0;
}

void CMainFrame::OnUpdateFrameTitle(BOOL addToTitle) {
  CMDIFrameWnd::OnUpdateFrameTitle(addToTitle);
  // the title bar paints the window's text: again, with the caption of the
  // page now in front
  CSysButtonDlg& title = m_wndTitleBar.m_sysButtons;
  if (::IsWindow(title.GetSafeHwnd())) title.Invalidate(FALSE);
}

void CMainFrame::OnPageTabCommand(UINT id) { RunPageTabCommand(this, &m_wndTabBar, id); }

void CMainFrame::OnUpdatePageTabCommand(CCmdUI* cmd) { UpdatePageTabCommand(&m_wndTabBar, cmd); }

LRESULT CMainFrame::OnTabChanged(WPARAM wParam, LPARAM lParam) { return OnWindowTabChanged(this, wParam, lParam); }

LRESULT CMainFrame::OnTabRButtonUp(WPARAM wParam, LPARAM lParam) { return OnWindowTabRButtonUp(this, wParam, lParam); }

void CMainFrame::ApplySystemSettings() {
  RegisterBossKey(m_hWnd);  // a failed registration is left out
  CString value;
  if (LookupSetting(TipLinesSetting, &value)) DataTipSettings().maxLines = static_cast<WORD>(atoi(value));
  if (LookupSetting(TipDelaySetting, &value) && atoi(value) != 0)
    DataTipSettings().hoverDelay = static_cast<WORD>(atoi(value));
  if (LookupSetting(AutoSwitchSetting, &value) && atoi(value) != 0 && AutoSwitchRestart())
    if (CMDIChildWnd* child = GetActiveChildFrame(this)) AutoSwitchRestart()(child);
}

void CMainFrame::OnSize(UINT nType, int cx, int cy) {
  if (nType == SIZE_MAXIMIZED) ModifyStyle(WS_THICKFRAME, 0);
  else if (nType == SIZE_RESTORED && !IsZoomed()) ModifyStyle(0, WS_THICKFRAME);
  // the docking bars ask for a new layout with WM_SIZE (0, 0)
  CRect client;
  GetClientRect(&client);
  if (::IsWindow(m_wndTitleBar.GetSafeHwnd())) m_wndTitleBar.MoveWindow(0, 0, client.Width(), TitleBarHeight);
  PlaceTitleButtons(m_wndTitleButtons, &m_wndTitleBar);
  PlaceMarketPictureBar();
  if (g_frameClosing) return;
  m_toolBand.Place();
  // The bars and the pages live below the title bar (RecalcLayout).
  CMDIFrameWnd::OnSize(nType, cx, cy);
}

void CMainFrame::SetPageToolBar(UINT toolBarId, int) {
  m_nPageToolBarId = toolBarId;
  if (m_bMainToolBarMade) return;
  m_bMainToolBarMade = true;
  CreateMainToolBar(toolBarId, 0);
}

int CMainFrame::CreateMainToolBar(UINT toolBarId, int) {
  if (g_frameClosing) return 0;
  m_toolBand.CreateMainToolBar(toolBarId);
  return 0;
}

int CMainFrame::SetToolBandShown(bool show) {
  m_toolBand.SetShown(show);
  if (CControlBar* column = GetControlBar(BarKindMain); column && ::IsWindow(column->GetSafeHwnd()))
    ShowControlBar(column, show ? TRUE : FALSE, FALSE);
  RecalcLayout();
  return 1;
}

bool CMainFrame::IsMainToolBarShown() {
  CControlBar* column = GetControlBar(BarKindMain);
  const bool hasColumn = column && ::IsWindow(column->GetSafeHwnd());
  if (!m_toolBand.Exists()) return hasColumn && column->IsWindowVisible();
  return m_toolBand.Shown() && (!hasColumn || column->IsWindowVisible());
}

void CMainFrame::RecalcLayout(BOOL) {
  if (m_bInRecalcLayout || !m_hWnd) return;
  m_bInRecalcLayout = TRUE;
  LayoutMainFrameBars(this, TitleBarHeight);
  m_bInRecalcLayout = FALSE;
}

void CMainFrame::OnGetMinMaxInfo(MINMAXINFO* info) {
  Default();
  RECT work;
  if (!(GetPublicData()->chartFlags & FullScreenState) && ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0)) {
    info->ptMaxPosition.x = work.left;
    info->ptMaxPosition.y = work.top;
    info->ptMaxSize.x = work.right - work.left;
    info->ptMaxSize.y = work.bottom - work.top;
  }
  info->ptMinTrackSize.x = MinTrackWidth;
  info->ptMinTrackSize.y = MinTrackHeight;
}

void CMainFrame::ChildConnect() {
  if (auto* child = dynamic_cast<CQVChildFrame*>(GetActiveChildFrame(this))) child->ConnectAll();
}

int CMainFrame::ChildStockQuery(int first, int second, int third, int fourth) {
  auto* child = dynamic_cast<CQVChildFrame*>(GetActiveChildFrame(this));
  return child ? static_cast<CQVBaseMainFrame*>(child)->Hook37(first, second, third, fourth) : 0;
}

void CMainFrame::ChildDisconnect() {
  if (auto* child = dynamic_cast<CQVChildFrame*>(GetActiveChildFrame(this))) child->DisconnectAll();
}

void CMainFrame::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS* params) {
  if ((m_nWindowMode & qshell::FramedWindowMode) && !(m_nWindowMode & qshell::AlternativeWindowMode)) {
    Default();
    return;
  }
  if (GetPublicData()->chartFlags & FullScreenState) return;  // the client is the whole window
  RECT& proposed = params->rgrc[0];
  if (!IsZoomed()) {
    Default();
  } else if (proposed.top < 0) {
    Default();
    proposed.top = 0;
    proposed.bottom -= 1;
  }
}

void CMainFrame::OnNcLButtonDblClk(UINT, CPoint) {
  GetPublicData()->chartFlags &= ~FullScreenState;
  Default();
}

LRESULT CMainFrame::OnNcHitTest(CPoint point) {
  if (::IsWindow(m_wndTitleBar.GetSafeHwnd())) {
    CRect bar;
    m_wndTitleBar.GetWindowRect(&bar);
    if (bar.PtInRect(point)) {
      // the menu bar, the market picture bar and the system buttons take
      // their own clicks
      CSysButtonDlg& sys = m_wndTitleBar.m_sysButtons;
      for (CWnd* own : {static_cast<CWnd*>(&m_wndTitleBar.m_menuBar), static_cast<CWnd*>(&m_wndMarketBar),
                        static_cast<CWnd*>(&sys.m_minimize), static_cast<CWnd*>(&sys.m_maximize),
                        static_cast<CWnd*>(&sys.m_restore), static_cast<CWnd*>(&sys.m_close)}) {
        CRect area;
        if (!::IsWindow(own->GetSafeHwnd()) || !own->IsWindowVisible()) continue;
        own->GetWindowRect(&area);
        if (area.PtInRect(point)) return HTCLIENT;
      }
      return HTCAPTION;
    }
  }
  return Default();
}

BOOL CMainFrame::OnEraseBkgnd(CDC*) { return TRUE; }

LRESULT CMainFrame::OnCloseRequest(WPARAM, LPARAM) {
  // Asked from outside (another copy, the session's end): no question.
  if (g_frameClosing) return 0;
  m_closeRequested = true;
  SendMessage(WM_CLOSE);
  return 0;
}

bool CMainFrame::CloseWaitsForHandler() {
  // A menu tracked inside a handler ends; the close comes again from the
  // loop after it.
  if (::EndMenu()) {
    PostMessage(WM_CLOSE);
    return true;
  }
  // A modal dialog or box of the frame's windows ends with Cancel; the
  // close comes again once it has enabled the frame, from the loop after
  // it. A frame disabled by no modal window of its own (the trading client
  // disabled it) closes at once, as before.
  if (IsWindowEnabled()) {
    // The frame stays enabled under a modal dialog of a window it does not
    // own (the formula library's windows own theirs, and the library's
    // objects go when the program ends): that one ends too, and the close
    // comes again from the loop after the handler.
    if (EndOwnedModalDialogs(nullptr) == 0) return false;
    PostMessage(WM_CLOSE);
    return true;
  }
  m_closeWaiting = true;
  if (EndOwnedModalDialogs(m_hWnd) > 0) return true;
  m_closeWaiting = false;
  return false;
}

void CMainFrame::OnEnable(BOOL enable) {
  CMDIFrameWnd::OnEnable(enable);
  if (!enable || !m_closeWaiting) return;
  m_closeWaiting = false;
  PostMessage(WM_CLOSE);
}

void CMainFrame::OnClose() {
  // A close that arrives from a loop inside a handler (a modal box or
  // dialog, a tracked menu) waits until that handler has returned: the
  // windows, views and documents it still uses stay until then.
  if (CloseWaitsForHandler()) return;
  CString prompt;
  if (!m_closeRequested && LookupSetting(ExitPromptSetting, &prompt) && SettingIsNonZero(prompt) &&
      ::MessageBoxA(m_hWnd, "是否退出系统？", "提示", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
    return;
  // the window tabs go first; the open pages are saved before the closing
  // flag, the bar state after
  DestroyTabManager();
  if (m_saveOpenPages) m_saveOpenPages();
  g_frameClosing = true;
  if (m_saveBarState) m_saveBarState();
  StopTradingWindowWatch();
  UnregisterBossKey(m_hWnd);
  // An orderly end: what the program keeps is written and the sessions are
  // closed before the loop ends, instead of the process ending itself.
  if (m_shutdown) m_shutdown();
  m_toolBand.Destroy();
  if (::IsWindow(m_wndTitleBar.GetSafeHwnd())) m_wndTitleBar.DestroyWindow();
  RestoreDockBars();
  CMDIFrameWnd::OnClose();
}

void CMainFrame::PlaceMarketPictureBar() {
  CWnd* parent = ::IsWindow(m_wndMarketBar.GetSafeHwnd()) ? m_wndMarketBar.GetParent() : nullptr;
  if (!parent) return;
  // just before the first shown system button, in the caption's free end
  // (the title buttons end 130 pixels from the right edge)
  CSysButtonDlg& sys = m_wndTitleBar.m_sysButtons;
  int right = -1;
  for (CWnd* button : {static_cast<CWnd*>(&sys.m_minimize), static_cast<CWnd*>(&sys.m_maximize),
                       static_cast<CWnd*>(&sys.m_restore), static_cast<CWnd*>(&sys.m_close)}) {
    if (!::IsWindow(button->GetSafeHwnd()) || !(button->GetStyle() & WS_VISIBLE)) continue;
    CRect area;
    button->GetWindowRect(&area);
    parent->ScreenToClient(&area);
    if (right < 0 || area.left < right) right = area.left;
  }
  if (right < 0) {
    CRect area;
    parent->GetClientRect(&area);
    right = area.right;
  }
  m_wndMarketBar.Place(std::max(0, right - MarketBarGap - MarketButtonWidth));
}

int CMainFrame::SubclassDockBars() {
  int taken = 0;
  for (int i = 0; i < 4; ++i) {
    HWND bar = m_hWnd ? ::GetDlgItem(m_hWnd, DockBarIds[i]) : nullptr;
    if (!bar || g_dockBars[i] == bar) continue;  // taken once
    g_dockBars[i] = bar;
    ::SetWindowLongPtr(bar, GWLP_USERDATA, i);
    g_dockBarProcs[i] =
        reinterpret_cast<WNDPROC>(::SetWindowLongPtr(bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DockBarProc)));
    ++taken;
  }
  return taken;
}

void CMainFrame::RestoreDockBars() {
  for (int i = 0; i < 4; ++i) {
    if (g_dockBars[i] && ::IsWindow(g_dockBars[i]) && g_dockBarProcs[i])
      ::SetWindowLongPtr(g_dockBars[i], GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_dockBarProcs[i]));
    g_dockBars[i] = nullptr;
    g_dockBarProcs[i] = nullptr;
  }
}

bool CMainFrame::StartTradingWindowWatch(std::function<void()> watch) {
  if (!m_hWnd || g_frameClosing || !watch) return false;
  m_tradingWatch = std::move(watch);
  return SetTimer(TradingWatchTimerId(), TradingWatchMs, nullptr) != 0;
}

void CMainFrame::StopTradingWindowWatch() {
  if (m_hWnd && m_tradingWatch) KillTimer(TradingWatchTimerId());
  m_tradingWatch = nullptr;
}

void CMainFrame::OnTimer(UINT_PTR id) {
  if (id == TradingWatchTimerId() && m_tradingWatch) {
    const std::function<void()> watch = m_tradingWatch;  // the watch may stop itself
    watch();
    return;
  }
  // the reconnect timers of the communication manager's connection holders
  if (commlink::GetManager().OnTimer(id)) return;
  Default();
}

LRESULT CMainFrame::OnTitleButton(WPARAM command, LPARAM text) { return RunTitleButtonText(this, command, text); }

LRESULT CMainFrame::OnToolBandShown(WPARAM, LPARAM) {
  // locked or unlocked, the band takes its room or gives it back
  m_toolBand.FollowMode();
  return 0;
}

LRESULT CMainFrame::OnHotKey(WPARAM id, LPARAM) {
  if (static_cast<int>(id) == BossKeyId) OnBossKey(this);
  return 0;
}

BOOL CMainFrame::OnCopyData(CWnd*, COPYDATASTRUCT* data) { return m_copyData ? m_copyData(data) != 0 : FALSE; }

BOOL CMainFrame::PreTranslateMessage(MSG* pMsg) {
  if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
  // The pages hand the focus to the main window after their clicks, so the
  // wheel, which goes to the focus window, rarely reaches the page it turns
  // over: it goes to the window under the cursor (the page views take it,
  // or pass it up to their parents).
  if (pMsg->message == WM_MOUSEWHEEL) {
    const POINT at{GET_X_LPARAM(pMsg->lParam), GET_Y_LPARAM(pMsg->lParam)};
    const HWND under = ::WindowFromPoint(at);
    if (under && under != pMsg->hwnd && ::IsChild(m_hWnd, under)) {
      ::SendMessage(under, WM_MOUSEWHEEL, pMsg->wParam, pMsg->lParam);
      return TRUE;
    }
  }
  // the page frame in front, when the message is not already its own
  // (those went through it on their way here)
  if (CMDIChildWnd* active = MDIGetActive()) {
    const HWND child = active->GetSafeHwnd();
    if (pMsg->hwnd != child && !::IsChild(child, pMsg->hwnd) && active->PreTranslateMessage(pMsg)) return TRUE;
  }
  if (pMsg->message < WM_KEYDOWN || pMsg->message > 0x109) return FALSE;
  const bool allThree = KeyDown(VK_CONTROL) && KeyDown(VK_MENU) && KeyDown(VK_SHIFT);
  if (allThree && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_BACK)) {
    // Enter toggles the page's setting mode: the page frames handle it.
    if (pMsg->wParam == VK_RETURN)
      if (CMDIChildWnd* child = GetActiveChildFrame(this))
        if (g_settingModeToggle) g_settingModeToggle(child);
    return TRUE;
  }
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F10 && !KeyDown(VK_CONTROL) && !KeyDown(VK_MENU)) {
    if (CMDIChildWnd* child = GetActiveChildFrame(this))
      if (CView* view = child->GetActiveView()) view->SendMessage(pMsg->message, pMsg->wParam, pMsg->lParam);
    return TRUE;
  }
  if (TranslateFrameKeys(pMsg)) return TRUE;
  // the page frames' own keys (Ctrl+F6, Ctrl+Tab) while no view stands in
  // for them
  if (!GetActiveView() && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN))
    if (m_hWndMDIClient && ::TranslateMDISysAccel(m_hWndMDIClient, pMsg)) return TRUE;
  return FALSE;
}

BOOL CMainFrame::TranslateFrameKeys(MSG* pMsg) {
  if (!m_hAccelTable) return FALSE;
  // Ctrl with a letter or digit in a text field is the field's (cut, copy,
  // paste, undo, select all)
  const bool letterOrDigit =
      (pMsg->wParam >= 'A' && pMsg->wParam <= 'Z') || (pMsg->wParam >= '0' && pMsg->wParam <= '9');
  if (pMsg->message == WM_KEYDOWN && letterOrDigit && KeyDown(VK_CONTROL) && !KeyDown(VK_MENU) &&
      TakesTypedText(pMsg->hwnd))
    return FALSE;
  return ::TranslateAccelerator(m_hWnd, m_hAccelTable, pMsg) != 0;
}

void qshell::SetKeyCommandWatch(std::function<void(UINT id)> watch) { g_keyCommandWatch = std::move(watch); }

BOOL CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == 1 && lParam == 0 && g_keyCommandWatch) g_keyCommandWatch(LOWORD(wParam));
  return CMDIFrameWnd::OnCommand(wParam, lParam);
}

LRESULT CMainFrame::Relay(WPARAM wParam, LPARAM lParam) {
  CMDIChildWnd* child = GetActiveChildFrame(this);
  if (!child || child == static_cast<CWnd*>(this)) return 0;
  const MSG* current = GetCurrentMessage();
  return child->SendMessage(current->message, wParam, lParam);
}

void CMainFrame::RelayToPagesBehind(WPARAM wParam, LPARAM lParam) {
  // the data link's notifications come with 0; nothing else is read here
  const auto* note = reinterpret_cast<const quotepackets::CommNotifyData*>(lParam);
  if (wParam != 0 || !note || note->kind != quotepackets::NotifyReceive || note->status != quotepackets::StatusComplete)
    return;
  CMDIChildWnd* active = GetActiveChildFrame(this);
  // the frames as they stand now: an answer may close one or open another
  std::vector<HWND> behind;
  for (HWND child = m_hWndMDIClient ? ::GetWindow(m_hWndMDIClient, GW_CHILD) : nullptr; child;
       child = ::GetWindow(child, GW_HWNDNEXT))
    if (!active || child != active->GetSafeHwnd())
      if (dynamic_cast<CQVChildFrame*>(CWnd::FromHandlePermanent(child))) behind.push_back(child);
  for (HWND child : behind)
    if (::IsWindow(child)) ::SendMessage(child, REGISTERED(CommData), wParam, lParam);
}

void CMainFrame::RelayAnswer(LPARAM notification) {
  if (!notification) return;
  CMDIChildWnd* child = GetActiveChildFrame(this);
  if (child && child != static_cast<CWnd*>(this)) child->SendMessage(REGISTERED(CommData), 0, notification);
  RelayToPagesBehind(0, notification);
  qshell::SendToCommDataReceivers(REGISTERED(CommData), 0, notification);
}

LRESULT CMainFrame::OnCommData(WPARAM wParam, LPARAM lParam) {
  Relay(wParam, lParam);
  RelayToPagesBehind(wParam, lParam);
  qshell::SendToCommDataReceivers(GetCurrentMessage()->message, wParam, lParam);
  // the program's quote session follows every notification, whichever
  // page is in front
  if (m_commData) m_commData(wParam, lParam);
  return 0;
}

LRESULT CMainFrame::OnWindowDataExchange(WPARAM wParam, LPARAM lParam) {
  Relay(wParam, lParam);
  return 0;
}

LRESULT CMainFrame::OnCompileData(WPARAM wParam, LPARAM lParam) {
  // The formula library asks for the shared objects when its manager starts.
  if (wParam == 0) return reinterpret_cast<LRESULT>(&GetPublicData()->GetSharedObjects());
  if (m_compileData) m_compileData(wParam, lParam);
  return Relay(wParam, lParam);
}

LRESULT CMainFrame::OnCompileUpdateData(WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  HWND child = m_hWndMDIClient ? ::GetWindow(m_hWndMDIClient, GW_CHILD) : nullptr;
  for (; child; child = ::GetWindow(child, GW_HWNDNEXT))
    result = ::SendMessage(child, REGISTERED(CompileUpdateData), wParam, lParam);
  return result;
}

LRESULT CMainFrame::OnRelayWithResult(WPARAM wParam, LPARAM lParam) { return Relay(wParam, lParam); }

LRESULT CMainFrame::OnRelayWithoutResult(WPARAM wParam, LPARAM lParam) {
  Relay(wParam, lParam);
  return 0;
}

LRESULT CMainFrame::OnInstrumentRequest(WPARAM wParam, LPARAM) {
  if (!m_bThreadStateRecorded) return 0;
  CMDIChildWnd* child = GetActiveChildFrame(this);
  if (!child) return 0;
  char code[7];
  CodeOfUserSixParameter(wParam, code);
  // a drag record of the instrument's code, as every sender of the message makes it
  if (StockUserInfo* stock = FindStock(code, 0, FindFlag::Code, 0)) SendShowCode(child, stock->codeInfo);
  return 0;
}

void CMainFrame::OnHelpTopics() {
  // (a page frame in front opens its own help first)
  const CString help = GetSystemPath(FolderKind::Setting) + "HELP.CHM";
  ::ShellExecuteA(m_hWnd, "open", help, nullptr, nullptr, SW_SHOWNORMAL);
}

void CMainFrame::OnContextHelp() {
  if (CMDIChildWnd* child = GetActiveChildFrame(this))
    if (child != static_cast<CWnd*>(this)) child->SendMessage(WM_COMMAND, ID_CONTEXT_HELP);
}
