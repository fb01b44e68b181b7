/*
 * Requests an SMS code and runs the countdown on the owner's button. Attach must come first,
 * because the owner and control ids it stores are used by all later steps. RequestCode starts the
 * timer, the owner feeds its ticks to OnTimer, and GiveButtonBack or Stop ends the count.
 * m_counting tells a live countdown from a stray tick.
 */
#include "client/services/PhoneCodeRequester.h"

#include <cstdio>

#include "client/foundation/AppContext.h"
#include "client/messages/MsgAccount.h"
#include "client/trade/ResultModes.h"
#include "client/trade/TradeHandler.h"

const char kGetCodeCaption[] = "获取验证码";

namespace {
constexpr int kSendCodeOperation = 2;
}  // namespace

void CPhoneCodeRequester::Attach(CWnd* owner, int buttonId, int codeEditId, Style style) {
  m_owner = owner;
  m_buttonId = buttonId;
  m_codeEditId = codeEditId;
  m_style = style;
}

int CPhoneCodeRequester::RequestSessionCode(std::string& message, const std::string& operation) {
  ReqCloseAccount req;
  req.oper_flag = kSendCodeOperation;
  req.acct_no = CAppContext::Instance().GetAcctNo();
  RspHeader rsp;
  const int result = CTradeHandler::Instance().CloseAccount(rsp, req, operation, kNoTipOfItsOwn);
  message = rsp.rsp_msg;
  return result;
}

// Looks the button up on each use and returns null once the owner window is gone, so no control
// pointer is kept that could go stale.
CWnd* CPhoneCodeRequester::Button() const {
  if (!m_owner || !::IsWindow(m_owner->GetSafeHwnd())) return nullptr;
  return m_owner->GetDlgItem(m_buttonId);
}

void CPhoneCodeRequester::RequestCode() {
  CWnd* button = Button();
  if (!button || m_counting) return;
  std::string message;
  // A request set by the window replaces the default one; either way 0 means success.
  const int result = m_request ? m_request(message) : RequestSessionCode(message, m_operation);
  CAppContext& context = CAppContext::Instance();
  if (result != 0) {
    context.ShowMessageBox(m_failureText + message, m_failureCaption, m_owner, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  m_remaining = kValiditySeconds;
  m_counting = true;
  button->EnableWindow(FALSE);
  if (m_style == kWaitCaption) {
    char text[32];
    // The caption shows 120 at once and leaves 119 for the first tick. Tick 119 shows 1, and tick
    // 120 finds 0 and gives the button back.
    std::snprintf(text, sizeof text, "等待%d秒", m_remaining--);
    button->SetWindowText(text);
  }
  m_owner->SetTimer(kTimerId, kTimerPeriod, nullptr);
  // The timer already runs, so the countdown does not wait for this box to be closed. The 120 in
  // the text is written out and must change together with kValiditySeconds.
  context.ShowMessageBox("已发送验证码至绑定的手机，请在120秒内输入，过期失效！", "验证码获取", m_owner,
                         MB_OK | MB_ICONEXCLAMATION);
}

bool CPhoneCodeRequester::OnTimer(UINT_PTR id) {
  if (id != kTimerId) return false;
  // KillTimer does not remove a WM_TIMER already queued, so a late tick can arrive after Stop; it
  // is swallowed here.
  if (!m_counting) {
    if (m_owner && ::IsWindow(m_owner->GetSafeHwnd())) m_owner->KillTimer(kTimerId);
    return true;
  }
  CWnd* button = Button();
  if (!button) {
    Stop();
    return true;
  }
  char text[32];
  if (m_style == kWaitCaption) {
    if (m_remaining > 0) {
      std::snprintf(text, sizeof text, "等待%d秒", m_remaining--);
      button->SetWindowText(text);
    } else {
      GiveButtonBack();
    }
    return true;
  }
  std::snprintf(text, sizeof text, "%d", m_remaining--);
  button->SetWindowText(text);
  if (m_remaining < 1) GiveButtonBack();
  return true;
}

void CPhoneCodeRequester::GiveButtonBack() {
  Stop();
  if (CWnd* button = Button()) {
    button->SetWindowText(kGetCodeCaption);
    button->EnableWindow(TRUE);
  }
}

void CPhoneCodeRequester::Stop() {
  m_counting = false;
  m_remaining = 0;
  if (m_owner && ::IsWindow(m_owner->GetSafeHwnd())) m_owner->KillTimer(kTimerId);
}

void CPhoneCodeRequester::Reset() {
  GiveButtonBack();
  if (m_owner && ::IsWindow(m_owner->GetSafeHwnd()) && m_owner->GetDlgItem(m_codeEditId))
    m_owner->SetDlgItemText(m_codeEditId, "");
}
