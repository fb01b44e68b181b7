/*
 * Holds the client behind a modal password prompt. The constructor already messages the main
 * window about its pop-ups, before the dialog is shown. OnOK checks the input and, if it passes,
 * calls Unlock, which releases the pop-ups, notifies the market program and ends the dialog. The
 * system menu's close command is the other way out, and it ends the dialog only if the main window
 * agrees to close.
 */
#include "client/shell/LockScreenDlg.h"

#include "client/controls/InputLimits.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/IniSection.h"
#include "client/foundation/LanguageMgr.h"
#include "client/foundation/PeerMessages.h"
#include "client/shell/ShellMessages.h"
#include "client/shell/ShellResource.h"
#include "client/trade/TradeHandler.h"

namespace {
constexpr int kCodeFrameEnabled = 9993;
constexpr int kMinPasswordLength = 6;
constexpr int kMaxPasswordLength = 16;

void SendToMarketProgram(HWND window, int code) {
  CCopyDataSender::Instance().Send(reinterpret_cast<intptr_t>(window), code);
}

}  // namespace

BEGIN_MESSAGE_MAP(CLockScreenDlg, CBaseDialog)
ON_WM_SYSCOMMAND()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CLockScreenDlg::CLockScreenDlg(CWnd* parent, bool hosted) : CBaseDialog(IDD_LOCK_SCREEN, parent, hosted) {
  CAppContext& context = CAppContext::Instance();
  context.SendMainWndMsg(kMsgPopupSuppression, 0, 0);
  // Link mode leaves out this second message; Unlock sends its SW_SHOW counterpart in either mode.
  if (!context.IsLinkMode()) context.SendMainWndMsg(kMsgPopupSuppression, 1, 0);
}

void CLockScreenDlg::LoadTexts() {
  CIniSection texts;
  texts.LoadLanguageSection("LockScreen");
  SetDlgItemText(IDOK, texts.GetString("UnLock", "解锁").c_str());
  SetDlgItemText(IDC_LOCK_PROMPT, texts.GetString("InputLoginPwdUnLock", "请输入登录密码解锁").c_str());
}

BOOL CLockScreenDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  LoadTexts();
  m_password.SubclassDlgItem(IDC_LOCK_PASSWORD, this);
  // Attached to the dialog's own window, so OnDestroy has to detach it again.
  m_messagePass.SubclassWindow(m_hWnd);
  InitPasswordEdit(&m_password, &m_messagePass);
  if (CWnd* unused = GetDlgItem(IDC_LOCK_UNUSED)) {
    unused->ShowWindow(SW_HIDE);
    unused->EnableWindow(FALSE);
  }
  // Its own task-bar button: the main window may be hidden behind it.
  ModifyStyleEx(0, WS_EX_APPWINDOW);
  CenterWindow(CAppContext::Instance().GetMainWnd());
  m_password.SetFocus();
  // FALSE keeps the focus set above; with TRUE the dialog manager would give it to the first
  // control in the tab order.
  return FALSE;
}

void CLockScreenDlg::OnOK() {
  // Simulation mode skips every check, even the one for an empty field. Otherwise each failed
  // check shows a message and returns, which leaves the lock in place.
  if (!CConfigMgr::Instance().IsSimulationMode()) {
    CString typed;
    m_password.GetPassword(typed);
    const std::string password = typed.GetString();
    CLanguageMgr& language = CLanguageMgr::Instance();
    const int length = static_cast<int>(password.size());
    if (length == 0) {
      CAppContext::Instance().ShowMessageBox(TextOrDefault(language.GetTipsText("PwdIsNull", ""), "请输入密码！"),
                                             TextOrDefault(language.GetTipsText("Login", ""), "提示"), this,
                                             MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    // Both limits are included: lengths 6 and 16 go on to the verification, 5 and 17 are refused
    // here without it.
    if (length < kMinPasswordLength || length > kMaxPasswordLength) {
      CAppContext::Instance().ShowMessageBox(
          language.GetTipsText("PwdIsSixAndTen", "密码长度必须在6-16位之间！"),
          TextOrDefault(std::string(language.GetLoginText("LoginFailTitle").GetString()), "提示"), this,
          MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    if (CTradeHandler::VerifyLoginPassword(password) != 0) {
      CAppContext::Instance().ShowMessage(language.GetTipsText("UnLockPwdError", "密码错误！"), this);
      return;
    }
  }
  Unlock();
}

// Sends the constructor's two messages again with lParam 1 and SW_SHOW in place of 0. The market
// program is given m_hWnd, so both codes go out before the dialog ends.
void CLockScreenDlg::Unlock() {
  CAppContext& context = CAppContext::Instance();
  context.SendMainWndMsg(kMsgPopupSuppression, 0, 1);
  context.SendMainWndMsg(kMsgPopupSuppression, 1, SW_SHOW);
  SendToMarketProgram(m_hWnd, kCodeFrameEnabled);
  SendToMarketProgram(m_hWnd, kCodeShow);
  m_password.ClearText();
  EndDialog(IDOK);
}

void CLockScreenDlg::OnSysCommand(UINT id, LPARAM lParam) {
  CBaseDialog::OnSysCommand(id, lParam);
  // The system uses the low four bits of the command itself: 0xF062 is masked to 0xF060, which is
  // SC_CLOSE.
  switch (id & 0xFFF0) {
    case SC_CLOSE:
      // The main window asks whether the client ends; only then the lock goes.
      if (CAppContext::Instance().SendMainWndMsg(WM_CLOSE, 0, 0) == 1) {
        SendToMarketProgram(m_hWnd, kCodeFrameEnabled);
        EndDialog(IDOK);
      }
      break;
    case SC_RESTORE:
      SetForegroundWindow();
      break;
    default:
      break;
  }
}

void CLockScreenDlg::OnDestroy() {
  // Detached before the base class handles the message, while the window handle still exists.
  m_messagePass.UnsubclassWindow();
  CBaseDialog::OnDestroy();
}
