/*
 * Takes a new delivery password twice and sets it for one take sheet. The caller gives the sheet
 * number through SetSheetNo before the dialog is confirmed. OnConfirm runs CheckNewPassword, which
 * leaves the typed texts in m_new and m_confirm, and then sends m_new with the sheet number. Wipe
 * overwrites both members at the next check, after a success, when the window is destroyed and in
 * the destructor.
 */
#include "client/services/ResetTakeGoodPswDlg.h"

#include <cstdio>

#include "client/controls/InputLimits.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ColorFontMgr.h"
#include "client/foundation/IniSection.h"
#include "client/messages/MsgSystem.h"
#include "client/services/MoneyResource.h"
#include "client/trade/ResultModes.h"
#include "client/trade/TradeHandler.h"

namespace {

// An empty text passes, so CheckNewPassword tests for emptiness first.
bool TakePasswordAllDigits(const std::string& text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string TakePasswordSectionText(const char* section, const char* key, const char* text) {
  CIniSection texts;
  texts.LoadLanguageSection(section);
  return texts.GetString(key, text);
}
}  // namespace

BEGIN_MESSAGE_MAP(CResetTakeGoodPswDlg, CBaseDialog)
ON_BN_CLICKED(IDOK, OnConfirm)
ON_BN_CLICKED(IDC_RT_NEW_KEYS, OnKeysButton)
ON_BN_CLICKED(IDC_RT_CONFIRM_KEYS, OnKeysButton)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CResetTakeGoodPswDlg::CResetTakeGoodPswDlg(CWnd* parent, bool hosted)
    : CBaseDialog(IDD_RESET_TAKE_PWD, parent, hosted) {}

CResetTakeGoodPswDlg::~CResetTakeGoodPswDlg() { Wipe(); }

void CResetTakeGoodPswDlg::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_RT_NEW, m_newEdit);
  DDX_Control(exchange, IDC_RT_CONFIRM, m_confirmEdit);
}

BOOL CResetTakeGoodPswDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  // Created and attached to the dialog before the edits are set up, because both receive its raw
  // pointer; the dialog keeps ownership.
  m_messagePass.reset(new CWndMsgPassHandle);
  m_messagePass->SubclassWindow(m_hWnd);
  InitPasswordEdit(&m_newEdit, m_messagePass.get());
  InitPasswordEdit(&m_confirmEdit, m_messagePass.get());
  for (int id : {IDC_RT_L_NEW, IDC_RT_L_CONFIRM})
    if (CWnd* label = GetDlgItem(id)) label->ModifyStyle(0, SS_CENTERIMAGE);
  return TRUE;
}

void CResetTakeGoodPswDlg::LoadTexts() {
  SetWindowText("提货密码重置");
  SetDlgItemText(IDC_RT_L_NEW, TakePasswordSectionText("System", "ModifyPsw_NewPsw", "新密码：").c_str());
  SetDlgItemText(IDC_RT_L_CONFIRM, TakePasswordSectionText("System", "ModifyPsw_ConfirmPsw", "确认密码：").c_str());
  SetDlgItemText(IDOK, TakePasswordSectionText("Custom", "Confirm", "确定").c_str());
  SetDlgItemText(IDCANCEL, TakePasswordSectionText("Custom", "Cancel", "取消").c_str());
}

void CResetTakeGoodPswDlg::ApplyFonts() {
  CFontObj* font = CFontMgr::Instance().GetFont("Dialog");
  if (!font) return;
  // Walks the direct children only. The FALSE in WM_SETFONT means that no child is asked to redraw
  // at once.
  for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
    child->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font->GetSafeHandle()), FALSE);
}

void CResetTakeGoodPswDlg::OnDestroy() {
  // The handle is on the stack of this message: it goes with the object.
  if (m_messagePass) m_messagePass->UnsubclassWindow();
  Wipe();
  CBaseDialog::OnDestroy();
}

// Zeros go over the characters before clear(), which alone would only drop the length. Repeated
// calls are harmless.
void CResetTakeGoodPswDlg::Wipe() {
  for (std::string* text : {&m_new, &m_confirm}) {
    text->assign(text->size(), '\0');
    text->clear();
  }
}

bool CResetTakeGoodPswDlg::CheckNewPassword() {
  CString text;
  m_newEdit.GetPassword(text);
  // Overwrites the previous attempt before the new text is stored in the same members.
  Wipe();
  m_new = text.GetString();
  m_confirmEdit.GetPassword(text);
  m_confirm = text.GetString();
  text.Empty();
  CAppContext& context = CAppContext::Instance();
  // Reports a failure, moves the focus to the edit concerned and returns false for the caller to
  // pass on; plain selects ShowMessage instead of the titled box.
  auto fail = [&](const std::string& message, int focus, bool plain) {
    if (plain) context.ShowMessage(message);
    else context.ShowMessageBox(message, "提示", this, MB_OK);
    if (CWnd* edit = GetDlgItem(focus)) edit->SetFocus();
    return false;
  };
  if (m_new.empty()) return fail("密码不能为空", IDC_RT_NEW, false);
  if (!TakePasswordAllDigits(m_new)) return fail("密码必须为数字", IDC_RT_NEW, false);
  if (m_confirm.empty()) return fail("确认密码不能为空", IDC_RT_CONFIRM, false);
  if (!TakePasswordAllDigits(m_confirm)) return fail("确认密码必须为数字", IDC_RT_CONFIRM, false);
  // Testing the length of the confirmation is enough, because the texts must also match below:
  // "12345" with "123456" passes here and fails the comparison.
  if (m_confirm.size() != size_t(kPasswordLength)) {
    char message[64];
    std::snprintf(message, sizeof message, "提货密码必须为%d位数字！", kPasswordLength);
    return fail(message, IDC_RT_CONFIRM, true);
  }
  if (m_new != m_confirm) return fail("两次输入的密码不一致", IDC_RT_CONFIRM, false);
  return true;
}

void CResetTakeGoodPswDlg::OnConfirm() {
  if (!CheckNewPassword()) return;
  ReqResetTakePassword req;
  req.sheet_no = m_sheetNo;
  req.new_take_pwd = m_new;
  RspOperFlag rsp;
  const int result = CTradeHandler::Instance().ResetTakePassword(rsp, req, kShowFailures);
  // The request's copy is zeroed before the result is examined, so a failed call leaves none
  // behind either.
  req.new_take_pwd.assign(req.new_take_pwd.size(), '\0');
  // On failure the dialog stays open with the edits as typed, ready for another attempt.
  if (result != 0) return;
  CAppContext::Instance().ShowMessage(TakePasswordSectionText("ResetTakeGoodPswDlg", "SuccessModify", "重置密码成功"));
  Wipe();
  m_newEdit.ClearText();
  m_confirmEdit.ClearText();
  EndDialog(IDOK);
}
