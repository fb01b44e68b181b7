/*
 * One dialog does three jobs, chosen by the mode given at construction: binding or changing an
 * own-bank card, doing the same for another bank's card, and unbinding the latter. OnInitDialog
 * first arranges the controls for the mode, then LoadInfo fills them from the card query and
 * decides which can be used. OnConfirm checks the input, sends the request of the mode and, on
 * success, runs LoadInfo again so that the window shows the new state. The code requester's
 * countdown gets its ticks through OnTimer and is stopped in OnDestroy.
 */
#include "client/services/TransferFundAcctMaintain.h"

#include "client/controls/InputLimits.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/MyLog.h"
#include "client/messages/MsgAccount.h"
#include "client/messages/MsgReference.h"
#include "client/services/AccountResource.h"
#include "client/services/OpenAcctChecks.h"
#include "client/trade/ResultModes.h"
#include "client/trade/TradeHandler.h"

namespace {
constexpr int kMaintainCardInfoOperation = 1;
constexpr int kSecondClassOperation = 2;
constexpr int kMaintainBindOperation = 1;
constexpr int kUnbindOperation = 2;
constexpr int kCardLength = 30;
constexpr int kMaintainMobileLength = 11;
constexpr int kMaintainCodeLength = 6;
const char kBound[] = "1";
const char kBlockedAccountType[] = "1";
// Indexed by m_mode, so the order must follow the Mode enum: index 2 is the unbinding title. A
// mode outside 0 to 2 would read past the array.
const char* const kMaintainTitles[] = {"本行卡维护（新增/变更）", "他行卡维护（新增/变更）", "他行卡解绑"};
const char kNotice[] = "温馨提示：若您采用银行账号登录客户端，请使用变更成功后的新卡进行登录。";

std::string CertTypeName(const std::string& code) {
  if (code == "s") return "身份证";
  if (code == "j") return "军官证";
  if (code == "h") return "护照";
  // An unknown code is shown as it came, and an empty one, as after a failed query, leaves the
  // field blank.
  return code;
}
}  // namespace

BEGIN_MESSAGE_MAP(CTransferFundAcctMaintain, CBaseDialog)
ON_BN_CLICKED(IDOK, OnConfirm)
ON_BN_CLICKED(IDC_BC_GET_CODE, OnGetCode)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CTransferFundAcctMaintain::CTransferFundAcctMaintain(CWnd* parent, int mode, bool hosted)
    : CBaseDialog(IDD_CARD_MAINTAIN, parent, hosted), m_mode(mode) {}

CTransferFundAcctMaintain::~CTransferFundAcctMaintain() = default;

BOOL CTransferFundAcctMaintain::Create(CWnd* parent) { return CDialog::Create(IDD_CARD_MAINTAIN, parent); }

void CTransferFundAcctMaintain::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_BC_BANK, m_bank);
  DDX_Control(exchange, IDC_BC_SECOND_CLASS, m_secondClass);
  DDX_Control(exchange, IDC_BC_CARD, m_card);
  DDX_Control(exchange, IDC_BC_MOBILE, m_mobile);
  DDX_Control(exchange, IDC_BC_GET_CODE, m_getCode);
}

BOOL CTransferFundAcctMaintain::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SetWindowText(kMaintainTitles[m_mode]);
  SetDlgItemText(IDC_BC_NOTICE, kNotice);
  Show({IDC_BC_NOTICE}, false);
  m_code.Attach(this, IDC_BC_GET_CODE, IDC_BC_MOBILE, CPhoneCodeRequester::kNumberCaption);
  // The layout must precede LoadInfo: in own-bank mode it hides both card inputs, and LoadInfo
  // then shows the one that fits the answer.
  ApplyModeLayout();
  LoadInfo();
  return TRUE;
}

void CTransferFundAcctMaintain::OnDestroy() {
  m_code.Stop();
  // The child edits still exist while the parent handles WM_DESTROY, so the code can still be
  // overwritten here. Only the unbinding mode keeps a code in that edit; in the other-bank mode it
  // holds a phone number.
  if (m_mode == kUnbindOther) WipeCode();
  CBaseDialog::OnDestroy();
}

void CTransferFundAcctMaintain::OnTimer(UINT_PTR id) {
  // A tick the requester does not claim goes on to the base class.
  if (!m_code.OnTimer(id)) CBaseDialog::OnTimer(id);
}

void CTransferFundAcctMaintain::OnGetCode() { m_code.RequestCode(); }

// Puts a control's top left corner on the anchor's and keeps its size. The rectangles come in
// screen coordinates, while MoveWindow on a child expects the parent's client coordinates, hence
// the conversion. If either control is missing, nothing moves.
void CTransferFundAcctMaintain::MoveTo(int id, int anchorId) {
  CWnd* control = GetDlgItem(id);
  CWnd* anchor = GetDlgItem(anchorId);
  if (!control || !anchor) return;
  CRect rect, at;
  control->GetWindowRect(&rect);
  anchor->GetWindowRect(&at);
  ScreenToClient(&rect);
  ScreenToClient(&at);
  rect.OffsetRect(at.left - rect.left, at.top - rect.top);
  control->MoveWindow(&rect);
}

// Starts from the full dialog template and takes away what the mode does not need, closing the
// gaps in units of kStep. It shifts controls relative to where they stand, so it may run only once
// per window; a second run would move them again.
void CTransferFundAcctMaintain::ApplyModeLayout() {
  m_card.SetModeAndLength(FilterRules::kDigits, kCardLength);
  m_card.SendMessage(EM_LIMITTEXT, kCardLength, 0);
  int steps = 0;
  if (m_mode == kOwnBank) {
    // Both card inputs are hidden here, because which one is wanted depends on the second-class
    // list that LoadInfo fetches.
    Show({IDC_BC_L_MOBILE, IDC_BC_MOBILE, IDC_BC_L_OTHER_ACCT, IDC_BC_OTHER_ACCT, IDC_BC_L_OTHER_BANK,
          IDC_BC_OTHER_BANK, IDC_BC_L_BANK, IDC_BC_BANK, IDC_BC_GET_CODE, IDC_BC_CARD, IDC_BC_SECOND_CLASS},
         false);
    if (CWnd* group = GetDlgItem(IDC_BC_MAINTAIN_GROUP)) {
      CRect rect;
      group->GetWindowRect(&rect);
      ScreenToClient(&rect);
      rect.bottom -= kStep;
      group->MoveWindow(&rect);
    }
    Move({IDOK, IDCANCEL}, -kStep);
    // The bank row is hidden in this mode, so the card label and both card inputs take its place.
    // The edit and the combo share one spot and must not be visible together.
    MoveTo(IDC_BC_L_CARD, IDC_BC_L_BANK);
    MoveTo(IDC_BC_CARD, IDC_BC_BANK);
    MoveTo(IDC_BC_SECOND_CLASS, IDC_BC_BANK);
    steps = 1;
  } else if (m_mode == kOtherBank) {
    Show({IDC_BC_GET_CODE, IDC_BC_SECOND_CLASS}, false);
    m_mobile.SetModeAndLength(FilterRules::kDigits, kMaintainMobileLength);
    m_mobile.SendMessage(EM_LIMITTEXT, kMaintainMobileLength, 0);
  } else {
    Show({IDC_BC_L_OTHER_ACCT, IDC_BC_OTHER_ACCT, IDC_BC_L_OTHER_BANK, IDC_BC_OTHER_BANK, IDC_BC_L_OWN_ACCT,
          IDC_BC_OWN_ACCT, IDC_BC_SECOND_CLASS},
         false);
    // Unbinding uses the mobile number edit for the SMS code, so it gets another label and a limit
    // of 6 digits instead of 11.
    SetDlgItemText(IDC_BC_L_MOBILE, "短信验证码");
    SetDlgItemText(IDOK, "解绑");
    m_mobile.SetModeAndLength(FilterRules::kDigits, kMaintainCodeLength);
    m_mobile.SendMessage(EM_LIMITTEXT, kMaintainCodeLength, 0);
    if (CWnd* group = GetDlgItem(IDC_BC_CUST_GROUP)) {
      CRect rect;
      group->GetWindowRect(&rect);
      ScreenToClient(&rect);
      // Two rows go from the customer group, so the group shrinks by 60 and everything below it
      // moves up by the same 60.
      rect.bottom -= 2 * kStep;
      group->MoveWindow(&rect);
    }
    Move({IDC_BC_MAINTAIN_GROUP, IDOK, IDCANCEL, IDC_BC_L_CARD, IDC_BC_L_BANK, IDC_BC_L_MOBILE, IDC_BC_CARD,
          IDC_BC_MOBILE, IDC_BC_BANK, IDC_BC_GET_CODE},
         -2 * kStep);
    steps = 2;
  }
  if (steps != 0) {
    CRect window;
    GetWindowRect(&window);
    // The window loses the height that the controls gave up: 30 in own-bank mode, 60 when
    // unbinding, nothing for another bank's card.
    SetWindowPos(nullptr, 0, 0, window.Width(), window.Height() - steps * kStep,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// Runs at opening and after each successful request, so it clears both combos first; otherwise
// their entries would pile up.
void CTransferFundAcctMaintain::LoadInfo() {
  m_bank.ClearItems();
  m_secondClass.ClearItems();
  m_secondClass.SetWindowText("");
  CAppContext& context = CAppContext::Instance();
  ReqAcctNo req;
  req.oper_flag = kMaintainCardInfoOperation;
  req.acct_no = context.GetAcctNo();
  RspQueryOpenCardInfo info;
  if (CTradeHandler::Instance().QueryOpenCardInfo(info, req, "查询开户卡信息", kNoTipOfItsOwn) != 0) {
    context.ShowMessage("查询客户开户信息失败，失败信息：" + info.rsp_msg, this);
    // The window goes on with an empty answer.
    info = RspQueryOpenCardInfo();
  }
  SetDlgItemText(IDC_BC_CUST_ID, context.GetCustId().c_str());
  SetDlgItemText(IDC_BC_CUST_NAME, context.GetUserName().c_str());
  SetDlgItemText(IDC_BC_CERT_TYPE, CertTypeName(info.cert_type_id).c_str());
  SetDlgItemText(IDC_BC_CERT_NUM, info.cert_num.c_str());
  SetDlgItemText(IDC_BC_OWN_ACCT, info.account_no.c_str());
  const bool bound = info.bind_stat == kBound;
  SetDlgItemText(IDC_BC_OTHER_ACCT, bound ? info.bind_account_no.c_str() : "");
  SetDlgItemText(IDC_BC_OTHER_BANK, bound ? info.bind_bank_name.c_str() : "");
  const bool blocked = info.account_type == kBlockedAccountType;
  if (m_mode == kOwnBank) {
    Show({IDC_BC_NOTICE}, !info.account_no.empty());
    // The second-class accounts are asked for only when no other bank's card is bound.
    if (!bound) {
      ReqAcctNo second;
      second.oper_flag = kSecondClassOperation;
      second.acct_no = context.GetAcctNo();
      RspQueryOpenCardInfo accounts;
      if (CTradeHandler::Instance().QueryOpenCardInfo(accounts, second, "查询客户二类户信息", kNoTipOfItsOwn) != 0) {
        context.ShowMessage("查询客户二类户信息失败，失败信息：" + accounts.rsp_msg, this);
      } else {
        const HashtableMsg& rows = accounts.second_class_card_hstm;
        for (unsigned row = 0; row < rows.size(); ++row)
          m_secondClass.InsertItem(int(row), rows.GetString(row, "value").c_str(), rows.GetString(row, "key").c_str());
      }
    }
    // With at least one account to choose from, the combo takes the place of the plain edit. A
    // failed or empty query leaves the count at 0 and shows the edit.
    const bool choice = m_secondClass.GetCount() > 0;
    Show({IDC_BC_SECOND_CLASS}, choice);
    Show({IDC_BC_CARD}, !choice);
  } else if (m_mode == kOtherBank) {
    if (bound) {
      // A customer with a bound card gets that card's bank as the sole entry, so a change stays
      // within the same bank; the full list is loaded only for a first binding.
      m_bank.InsertItem(0, info.bind_bank_name.c_str(), info.bind_bank_code.c_str());
      m_bank.SetCurSel(0);
    } else {
      LoadBankList();
    }
    if (blocked) Enable({IDC_BC_MOBILE, IDC_BC_GET_CODE, IDOK, IDC_BC_BANK, IDC_BC_CARD}, false);
  } else {
    // The card to unbind is the one already bound, so bank and number are filled in for display
    // and cannot be edited.
    Enable({IDC_BC_BANK, IDC_BC_CARD}, false);
    if (bound) {
      m_bank.InsertItem(0, info.bind_bank_name.c_str(), info.bind_bank_code.c_str());
      m_bank.SetCurSel(0);
      SetDlgItemText(IDC_BC_CARD, info.bind_account_no.c_str());
    } else {
      SetDlgItemText(IDC_BC_CARD, "");
    }
    const bool open = bound && !blocked;
    Enable({IDC_BC_MOBILE, IDOK}, open);
    // A reload during a running countdown must not enable the button early. This is also why
    // OnConfirm resets the requester before it calls LoadInfo.
    Enable({IDC_BC_GET_CODE}, open && !m_code.IsCounting());
  }
}

void CTransferFundAcctMaintain::LoadBankList() {
  ReqQueryCodeTable req;
  req.oper_flag = 1;
  req.code_type = "bank_list_info";
  RspHtmTable rsp;
  if (CTradeHandler::Instance().QueryCodeTableEx(rsp, req, kShowFailures) != 0) {
    const std::string text = "银行列表获取失败，失败信息：" + rsp.rsp_msg;
    CAppContext::Instance().ShowMessageBox(text, "信息获取失败", this, MB_OK | MB_ICONEXCLAMATION);
    CMyLog::Instance().Log("CTransferFundAcctMaintain::LoadBankList", __LINE__, 1, 0, text.c_str());
    return;
  }
  // The list position is counted apart from the row, so the skipped bank leaves no gap: with it in
  // row 1 of three, the others go to positions 0 and 1.
  int index = 0;
  for (unsigned row = 0; row < rsp.table.size(); ++row) {
    const std::string code = rsp.table.GetString(row, "code_id");
    // The customer's own bank is maintained in mode 0.
    if (code == kOwnBankCode) continue;
    m_bank.InsertItem(index++, rsp.table.GetString(row, "code_desc").c_str(), code.c_str());
  }
}

std::string CTransferFundAcctMaintain::CardNumber() const {
  if (m_mode != kOwnBank || m_secondClass.GetCount() == 0) return Text(IDC_BC_CARD);
  // A class-II account picked from the list is sent by its account number;
  // a number typed in goes as typed.
  const std::string typed = Text(IDC_BC_SECOND_CLASS);
  const int selected = m_secondClass.GetCurSel();
  if (selected >= 0) {
    CString shown;
    m_secondClass.GetLBText(selected, shown);
    // A selection may outlast an edit of the text, so the selected entry counts only while the
    // text still equals it. If one digit is changed after picking, the typed text is returned.
    if (typed == shown.GetString()) return m_secondClass.GetCurData();
  }
  return typed;
}

// Reports only the first missing entry, in the order of the checks, and tests for emptiness alone;
// a number's length or form is not judged here.
bool CTransferFundAcctMaintain::CheckInput() {
  const char* message = nullptr;
  if (m_mode == kOwnBank) {
    if (CardNumber().empty()) message = "请输入或选择银行卡号";
  } else if (m_mode == kOtherBank) {
    if (m_bank.GetCurData().empty()) message = "请选择银行卡所属行";
    else if (Text(IDC_BC_CARD).empty()) message = "请输入银行卡号";
    else if (Text(IDC_BC_MOBILE).empty()) message = "请输入预留手机号";
  } else {
    if (Text(IDC_BC_CARD).empty()) message = "请输入银行卡号";
    else if (Text(IDC_BC_MOBILE).empty()) message = "请输入短信验证码";
  }
  if (!message) return true;
  CAppContext::Instance().ShowMessage(message, this);
  return false;
}

void CTransferFundAcctMaintain::WipeCode() {
  if (!m_mobile.GetSafeHwnd()) return;
  const int length = m_mobile.GetWindowTextLength();
  // Overwrites the text with as many spaces before emptying it, so a six-digit code is replaced by
  // six spaces first.
  if (length > 0) m_mobile.SetWindowText(std::string(size_t(length), ' ').c_str());
  m_mobile.SetWindowText("");
}

void CTransferFundAcctMaintain::OnConfirm() {
  if (!CheckInput()) return;
  CAppContext& context = CAppContext::Instance();
  CTradeHandler& handler = CTradeHandler::Instance();
  RspHeader rsp;
  std::string failure, success;
  int result = 0;
  if (m_mode == kOwnBank) {
    ReqBindHnBankCard req;
    req.oper_flag = kMaintainBindOperation;
    req.acct_no = context.GetAcctNo();
    req.account_no = CardNumber();
    result = handler.BindHnBankCard(rsp, req, "Halden卡绑定", kNoTipOfItsOwn);
    failure = "Halden卡绑定失败，失败信息：";
    // The field still shows the state before the request, since LoadInfo runs later: an empty own
    // account means that this was a first binding, any other that it was a change.
    success = Text(IDC_BC_OWN_ACCT).empty() ? "本行卡绑定成功" : "本行卡变更成功";
  } else {
    ReqBindOtherBankCard req;
    req.acct_no = context.GetAcctNo();
    req.bind_account_no = Text(IDC_BC_CARD);
    req.bind_bank_no = m_bank.GetCurData();
    if (m_mode == kOtherBank) {
      req.oper_flag = kMaintainBindOperation;
      req.bind_mobile_phone = Text(IDC_BC_MOBILE);
      const bool first = Text(IDC_BC_OTHER_ACCT).empty();
      result = handler.BindOtherBankCard(rsp, req, "他行卡绑定", kNoTipOfItsOwn);
      failure = first ? "他行卡绑定失败，失败信息：" : "他行卡变更失败，失败信息：";
      success = first ? "他行卡绑定成功" : "他行卡变更成功";
    } else {
      req.oper_flag = kUnbindOperation;
      req.dy_password = Text(IDC_BC_MOBILE);
      result = handler.BindOtherBankCard(rsp, req, "他行卡解绑", kNoTipOfItsOwn);
      // The request's copy of the code is overwritten once the call has returned, whether or not
      // it succeeded.
      req.dy_password.assign(req.dy_password.size(), '\0');
      failure = "他行卡解绑失败，失败信息：";
      success = "他行卡解绑成功";
    }
  }
  if (result != 0) {
    context.ShowMessage(failure + rsp.rsp_msg, this);
    // After a failure the window is left as it is, so the user can correct the entry and confirm
    // again.
    return;
  }
  context.ShowMessage(success, this);
  // A used code is gone with its countdown.
  if (m_mode == kUnbindOther) m_code.Reset();
  LoadInfo();
}
