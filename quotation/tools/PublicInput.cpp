/*
 * Asks for one line of text in a modal dialog and hands it back only once it passes the checks.
 * AskText wraps Run, which stores the settings that OnInitDialog applies and OnOK checks against.
 * A refused text shows a message and leaves the dialog open. One hook, shared by all dialogs of
 * this type, is reached through a message the dialog posts to itself.
 */
#include "quotation/tools/PublicInput.h"

namespace {

constexpr UINT InputOpenedMessage = WM_APP + 0x52;

std::function<void(CDlgPublicInput&)>& InputOpenedHook() {
  static std::function<void(CDlgPublicInput&)> hook;
  return hook;
}

}  // namespace

void CDlgPublicInput::SetOpenedHook(std::function<void(CDlgPublicInput&)> hook) { InputOpenedHook() = std::move(hook); }

LRESULT CDlgPublicInput::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == InputOpenedMessage) {
    // a copy: the hook may replace itself
    if (auto hook = InputOpenedHook()) hook(*this);
    return 0;
  }
  return CQelBaseDialog::WindowProc(message, wParam, lParam);
}

CDlgPublicInput::CDlgPublicInput(CWnd* parent) : CQelBaseDialog(TemplateId, parent) {}

void CDlgPublicInput::DoDataExchange(CDataExchange* dx) {
  CQelBaseDialog::DoDataExchange(dx);
  DDX_Text(dx, TextEdit, m_text);
}

// A null string leaves the member as it was. The name list is kept by pointer, so it must live
// until DoModal returns.
INT_PTR CDlgPublicInput::Run(const char* caption, const char* prompt, const char* initial, const CStringArray* names,
                             DWORD styles) {
  if (caption) m_caption = caption;
  if (prompt) m_prompt = prompt;
  if (initial) m_text = initial;
  m_names = names;
  m_styles = styles;
  return DoModal();
}

BOOL CDlgPublicInput::OnInitDialog() {
  // The data exchange puts m_text into the edit here, so the selection below finds it.
  CQelBaseDialog::OnInitDialog();
  if (!m_caption.IsEmpty()) SetWindowText(m_caption);
  if (!m_prompt.IsEmpty()) SetDlgItemText(PromptLabel, m_prompt);
  if (CWnd* edit = GetDlgItem(TextEdit)) {
    if (m_styles) edit->ModifyStyle(0, m_styles);
    edit->SetFocus();
    edit->SendMessage(EM_SETSEL, 0, -1);
    edit->SendMessage(EM_SCROLLCARET, 0, 0);
  }
  // Posted rather than called, so the hook runs after OnInitDialog has returned and messages are
  // being handled.
  if (InputOpenedHook()) PostMessage(InputOpenedMessage);
  // FALSE keeps the focus set on the edit above.
  return FALSE;
}

void CDlgPublicInput::OnOK() {
  CString typed;
  GetDlgItemText(TextEdit, typed);
  // Stored before the checks, so a refused text stays here too; Text() counts only after IDOK.
  m_text = typed;
  // Signs and points are refused as well: "-5" and "1.5" fail, "007" passes. An empty text passes
  // this loop and is caught below.
  if (m_styles & ES_NUMBER) {
    for (int i = 0; i < m_text.GetLength(); ++i)
      if (m_text[i] < '0' || m_text[i] > '9') {
        MessageBox("请输入数字", "错误", MB_OK | MB_ICONINFORMATION);
        return;
      }
  }
  if (m_text.IsEmpty()) {
    MessageBox("不允许空字符串", "错误", MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (m_names)
    for (INT_PTR i = 0; i < m_names->GetSize(); ++i)
      if (m_names->GetAt(i) == m_text) {
        MessageBox("该命名已经存在，请重新输入", "错误", MB_OK | MB_ICONINFORMATION);
        if (CWnd* edit = GetDlgItem(TextEdit)) {
          edit->SetFocus();
          edit->SendMessage(EM_SETSEL, 0, -1);
        }
        return;
      }
  EndDialog(IDOK);
}

namespace tools {

bool AskText(CWnd* parent, const char* caption, const char* prompt, const char* initial, const CStringArray* names,
             DWORD styles, CString& text) {
  CDlgPublicInput dialog(parent);
  if (dialog.Run(caption, prompt, initial, names, styles) != IDOK) return false;
  // Reached only after OK, so a cancelled dialog leaves the caller's text unchanged.
  text = dialog.Text();
  return true;
}

}  // namespace tools
