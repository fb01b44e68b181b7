#include "client/shell/CorvaneDlg.h"

#include <cstdio>

#include "client/business/MenuMgr.h"
#include "client/business/OrderHandler.h"
#include "client/business/PreOrderMgr.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/GDIMgr.h"
#include "client/foundation/HotKeyMgr.h"
#include "client/foundation/IniSection.h"
#include "client/foundation/LanguageMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/foundation/MyLog.h"
#include "client/foundation/PeerMessages.h"
#include "client/shell/CommandWindows.h"
#include "client/shell/MessageBoxSeam.h"
#include "client/shell/ShellResource.h"
#include "client/shell/ThreadStop.h"
#include "client/trade/TradeHandler.h"

namespace {
constexpr UINT kAboutCommand = 16;
constexpr int kFirstCommand = 1025;
constexpr int kLastCommand = 65535;
constexpr int kLastTableCommand = 1157;
constexpr int kWarningCommand = 1058;

constexpr UINT kMsgRunWarningCommand = 3114;
constexpr UINT kMsgListColumns = 3036;
constexpr UINT kMsgIgnored = 3128;

constexpr int kCodeEmbed = 9997;
constexpr int kCodeShow = 9995;
constexpr int kCodeEnded = 9996;

constexpr int kNotifyIds[] = {51, 53, 33, 72, 8};

constexpr UINT_PTR kStartTimer = 1000;
constexpr UINT kStartTimerMs = 100;
constexpr UINT_PTR kLogCleanTimer = 1002;
constexpr UINT kLogCleanTimerMs = 90000;
constexpr UINT_PTR kPeriodicTimer = 1004;
constexpr UINT kPeriodicTimerMs = 900000;
constexpr UINT_PTR kPeriodicOnceTimer = 1005;
constexpr UINT kPeriodicOnceTimerMs = 3000;

constexpr int kHotKeyExport = 1001;
constexpr UINT kHotKeyModifierControl = 2;
constexpr UINT kHotKeyP = 80;

constexpr int kStatusBarHeight = 20;
// The placement flag that restores a minimised window maximised.
constexpr UINT kRestoreToMaximised = 0x0002;
constexpr int kMenuItemCommandBase = 1024;
// How long the end of the client waits for its threads.
constexpr unsigned kThreadStopWaitMs = 3000;

std::string LanguageText(const MenuItem& node) {
  const std::string text =
      node.menuNameId.empty() ? std::string() : CLanguageMgr::Instance().GetMenuText(node.menuNameId);
  return text.empty() ? node.menuName : text;
}

bool Ask(const char* titleKey, const char* titleDefault, const char* textKey, const char* textDefault) {
  CLanguageMgr& language = CLanguageMgr::Instance();
  return CAppContext::Instance().ShowMessageBox(language.GetTipsText(textKey, textDefault),
                                                language.GetTipsText(titleKey, titleDefault), nullptr,
                                                MB_YESNO | MB_ICONINFORMATION) == IDYES;
}

// Turns a child dialog into a free popup window with a caption.
void MakePopup(CWnd* window) {
  window->SetParent(nullptr);
  window->ModifyStyle(WS_CHILD, WS_POPUP | WS_CAPTION | WS_SYSMENU);
}
}  // namespace

bool FillMenuFromNode(HMENU menu, const MenuItem& node) {
  bool added = false;
  for (const auto& child : node.children) {
    if (!child->show) continue;
    if (!child->children.empty() || child->command == 0) {
      HMENU sub = CreatePopupMenu();
      if (!FillMenuFromNode(sub, *child)) {
        DestroyMenu(sub);
        continue;
      }
      std::string text = LanguageText(*child);
      if (child->shortcut != -1) text += CHotKeyMgr::Instance().GetKeyLabel(child->shortcut).GetString();
      AppendMenu(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(sub), text.c_str());
    } else {
      AppendMenu(menu, MF_STRING, static_cast<UINT_PTR>(child->command), LanguageText(*child).c_str());
    }
    added = true;
  }
  return added;
}

BEGIN_MESSAGE_MAP(CCorvaneDlg, CUnCaptionBaseDlg)
ON_WM_SIZE()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_WM_SYSCOMMAND()
ON_MESSAGE(WM_CLOSE, OnCloseMessage)
ON_COMMAND_RANGE(kFirstCommand, kLastCommand, OnCommandRange)
ON_MESSAGE(kMsgCommandWindowClosing, OnCommandWindowClosing)
ON_MESSAGE(kMsgListColumns, OnIgnored)
ON_MESSAGE(kMsgIgnored, OnIgnored)
ON_MESSAGE(kMsgRunWarningCommand, OnRunWarningCommand)
END_MESSAGE_MAP()

CCorvaneDlg::CCorvaneDlg(CWnd* parent) : CUnCaptionBaseDlg(IDD_CORVANE_DIALOG, parent), m_mainPanel(this) {}

CCorvaneDlg::~CCorvaneDlg() {
  DestroyCommandWindows();
  if (m_menuBar) DestroyMenu(m_menuBar);
}

void CCorvaneDlg::InitStyle() {
  CIniSection system;
  system.LoadLanguageSection("System");
  SetTitle(system.GetString("SystemTitle", "黄金交易系统"));
  if (m_menuBar) DestroyMenu(m_menuBar);
  m_menuBar = CreateMenu();
  if (MenuItem* root = CMenuMgr::GetInstance().GetRoot()) FillMenuFromNode(m_menuBar, *root);
  m_titleBar.SetMenuBar(m_menuBar);
}

BOOL CCorvaneDlg::OnInitDialog() {
  CUnCaptionBaseDlg::OnInitDialog();
  m_titleBar.SetMenuBar(m_menuBar);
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
  CCopyDataSender::Instance().Send(reinterpret_cast<intptr_t>(m_hWnd), kCodeEmbed);
  CAppContext::Instance().SetMainWnd(this);

  m_mainPanel.Create(IDD_MAIN_PANEL, this);
  const CustomTexts& custom = CLanguageMgr::Instance().Custom;
  auto title = [](const std::string& text, const char* def) { return text.empty() ? std::string(def) : text; };
  m_mainPanel.SetTabs({title(custom.TabTitleQt, "竞价行情")},
                      {title(custom.TabTitleTrade, "竞价下单"), title(custom.TabTitleEntryFlow, "报单流水"),
                       title(custom.TabTitleMatchFlow, "成交流水"), title(custom.TabTitlePosi, "持仓"),
                       title(custom.TabTitleStore, "库存"), title(custom.TabTitleFund, "资金"),
                       title(custom.TabTitlePreOrder, "预埋单")});
  m_mainPanel.ShowWindow(SW_SHOW);
  const CAppContext& context = CAppContext::Instance();
  const std::string status = "客户：" + context.GetUserId() + "  " + context.GetUserName() + "  " +
                             context.GetBranchName() + "  交易日：" + context.GetExchDate();
  m_statusBar.Create(status.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_CENTERIMAGE, CRect(0, 0, 10, 10), this);

  for (int id : kNotifyIds) CMsgNotifyMgr::Instance().Register(id, m_hWnd);

  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  placement.flags = kRestoreToMaximised;
  placement.showCmd = SW_SHOWMAXIMIZED;
  const RECT& normal = CConfigMgr::Instance().m_NormalPositionRect;
  placement.rcNormalPosition = {normal.left, normal.top, normal.left + normal.right, normal.top + normal.bottom};
  SetWindowPlacement(&placement);

  SetTimer(kStartTimer, kStartTimerMs, nullptr);
  SetTimer(kPeriodicOnceTimer, kPeriodicOnceTimerMs, nullptr);
  SetTimer(kPeriodicTimer, kPeriodicTimerMs, nullptr);
  ClearLogs();
  SetTimer(kLogCleanTimer, kLogCleanTimerMs, nullptr);

  CCopyDataSender::Instance().Send(reinterpret_cast<intptr_t>(m_hWnd), kCodeShow);
  CIniSection info;
  info.Load(CConfigMgr::Instance().GetConfigIniPath(), "Info");
  if (info.GetString("ListToExcel") == "1") {
    m_hotKeyRegistered = RegisterHotKey(m_hWnd, kHotKeyExport, kHotKeyModifierControl, kHotKeyP) != FALSE;
    if (!m_hotKeyRegistered) ShellMessageBox(nullptr, "热键Ctrl+P 冲突！", "", MB_OK);
  }
  Layout();
  return TRUE;
}

void CCorvaneDlg::Layout() {
  if (!m_mainPanel.m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  const bool linked = CAppContext::Instance().IsLinkMode();
  if (IsZoomed() || linked) ModifyStyle(WS_THICKFRAME, 0, SWP_FRAMECHANGED);
  else ModifyStyle(0, WS_THICKFRAME, SWP_FRAMECHANGED);
  const int top = linked ? 0 : CFrameTitleBar::kHeight;
  m_mainPanel.MoveWindow(0, top, client.Width(), client.Height() - top - kStatusBarHeight);
  m_statusBar.MoveWindow(0, client.Height() - kStatusBarHeight, client.Width(), kStatusBarHeight);
}

void CCorvaneDlg::OnSize(UINT type, int cx, int cy) {
  CUnCaptionBaseDlg::OnSize(type, cx, cy);
  Layout();
}

void CCorvaneDlg::OnSysCommand(UINT id, LPARAM lParam) {
  if ((id & 0xFFF0) == kAboutCommand) {
    CDialog about(IDD_ABOUTBOX, this);
    about.DoModal();
    return;
  }
  CUnCaptionBaseDlg::OnSysCommand(id, lParam);
}

void CCorvaneDlg::OnTimer(UINT_PTR id) {
  switch (id) {
    case kStartTimer:
      KillTimer(kStartTimer);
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
    default:
      break;
  }
}

// ---- the command window table ----

CWnd* CCorvaneDlg::FindCmdWnd(int key) {
  const auto it = m_cmdWnds.find(key);
  if (it == m_cmdWnds.end()) return nullptr;
  if (it->second && !::IsWindow(it->second->GetSafeHwnd())) {
    delete it->second;
    m_cmdWnds.erase(it);
    return nullptr;
  }
  return it->second;
}

void CCorvaneDlg::AddCmdWnd(int key, CWnd* window) {
  const auto it = m_cmdWnds.find(key);
  if (it != m_cmdWnds.end() && it->second != window) {
    if (::IsWindow(it->second->GetSafeHwnd())) it->second->DestroyWindow();
    delete it->second;
  }
  m_cmdWnds[key] = window;
}

void CCorvaneDlg::ShowCmdWnd(CWnd* window) {
  if (!window || !::IsWindow(window->GetSafeHwnd())) return;
  window->CenterWindow(this);
  ::SetWindowPos(window->GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
}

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
    m_cmdWnds.erase(m_cmdWnds.begin());
    if (window && ::IsWindow(window->GetSafeHwnd())) window->DestroyWindow();
    delete window;
  }
}

LRESULT CCorvaneDlg::OnCommandWindowClosing(WPARAM wParam, LPARAM) {
  CWnd* window = reinterpret_cast<CWnd*>(wParam);
  for (auto it = m_cmdWnds.begin(); it != m_cmdWnds.end(); ++it) {
    if (it->second != window) continue;
    m_cmdWnds.erase(it);
    if (::IsWindow(window->GetSafeHwnd())) window->DestroyWindow();
    delete window;
    break;
  }
  return 0;
}

LRESULT CCorvaneDlg::OnRunWarningCommand(WPARAM, LPARAM) {
  OnCommandRange(kWarningCommand);
  return 0;
}

// ---- command dispatch ----

void CCorvaneDlg::OpenStandard(int id, const std::string& caption, bool keepOnlyWhenMade) {
  CWnd* window = FindCmdWnd(id);
  if (!window) {
    auto* made = new CCommandWindow(this, caption, id);
    made->Create();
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
  // The generic query window of the queries subsystem, as a command window
  // with the item's name until that window is built.
  OpenStandard(id, LanguageText(node), false);
}

void CCorvaneDlg::OnCommandRange(UINT id) {
  const int command = static_cast<int>(id);
  if (const MenuItem* node = CMenuMgr::GetInstance().GetMenuItem(command)) {
    if (node->modeCreate) {
      OpenTemplateQuery(command, *node);
      return;
    }
  }
  if (command > kLastTableCommand) return;
  const CommandEntry& entry = FindCommand(command);
  switch (entry.kind) {
    case CommandKind::kNone:
      return;
    case CommandKind::kOpen:
    case CommandKind::kCustomerInfo:
    case CommandKind::kLegalDocs:
    case CommandKind::kDeliveryQuotes:
      OpenStandard(command, entry.caption, false);
      return;
    case CommandKind::kOpenIfMade:
    case CommandKind::kLegalDocsToSign:
      OpenStandard(command, entry.caption, true);
      return;
    case CommandKind::kExit:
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
      ShowCommandWindows(0);
      CAppContext::Instance().ShowMessage("锁屏功能将在后续版本中提供。");
      ShowCommandWindows(1);
      return;
    case CommandKind::kSeatSwitch:
      CAppContext::Instance().SwitchSeat("1");
      return;
    case CommandKind::kDeliveryContacts:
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

LRESULT CCorvaneDlg::OnCloseMessage(WPARAM, LPARAM lParam) {
  ConfirmExit(static_cast<short>(LOWORD(lParam)));
  return 0;
}

int CCorvaneDlg::ConfirmExit(int kind) {
  if (m_ending) return 0;
  // Local stop orders are the only kind this client keeps; the server stop
  // mode of the stop settings is not part of it yet.
  if (COrderHandler::Instance().HasOpenStopCandidate() &&
      !Ask("SysExitTips", "系统退出提示", "ExitWithOpenOrder",
           "系统中有未成交的开仓委托报单，退出系统后，若该报单成交，系统无法生成本地止损止盈条件单。确认退出Corvane系统"
           "吗？"))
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
  m_ending = true;
  RspHeader rsp;
  ReqLogout logout;
  logout.user_id = CAppContext::Instance().GetUserId();
  CTradeHandler::Instance().Logout(rsp, logout, 3);
  if (savePreOrders) CPreOrderMgr::Instance().SavePreOrders();
  else CPreOrderMgr::Instance().ClearSavedPreOrders();
  if (kind == kEndRestart || kind == kEndLogout) CAppContext::Instance().Restart();
  CCopyDataSender::Instance().Send(reinterpret_cast<intptr_t>(m_hWnd), kCodeEnded);
  EndDialog(IDOK);
  return 1;
}

void CCorvaneDlg::OnDestroy() {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (GetWindowPlacement(&placement)) {
    const RECT& r = placement.rcNormalPosition;
    CConfigMgr::Instance().m_NormalPositionRect = {r.left, r.top, r.right - r.left, r.bottom - r.top};
  }
  StopClientThreads(kThreadStopWaitMs);
  if (m_mainPanel.m_hWnd) m_mainPanel.DestroyWindow();
  DestroyCommandWindows();
  for (int id : kNotifyIds) CMsgNotifyMgr::Instance().Unregister(id, m_hWnd);
  KillTimer(kLogCleanTimer);
  CUnCaptionBaseDlg::OnDestroy();
  if (m_hotKeyRegistered) UnregisterHotKey(m_hWnd, kHotKeyExport);
}
