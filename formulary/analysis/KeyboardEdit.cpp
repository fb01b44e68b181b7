#include "formulary/analysis/KeyboardEdit.h"

#include "formulary/analysis/KeyboardList.h"
#include "quotation/foundation/helpers/MessagePump.h"

BOOL CKeyboardEdit::Create(const RECT& rect, CWnd* parent, Owner* owner) {
  m_owner = owner;
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_UPPERCASE | ES_AUTOHSCROLL | ES_WANTRETURN;
  if (!CWnd::CreateEx(WS_EX_CLIENTEDGE, "Edit", "", style, rect, parent, kEditId)) return FALSE;
  SetLimitText(kTypedLimit);
  return TRUE;
}

CString CKeyboardEdit::Text() const {
  CString text;
  GetWindowText(text);
  return text;
}

// What the wizard writes into the edit (the key that opened it, characters
// relayed from the list) shows upper case as what is typed in it does (the
// edit's upper-case style folds set text too), so a period command typed
// without Shift is one.
void CKeyboardEdit::SetText(const CString& text) { SetWindowText(text); }

void CKeyboardEdit::CaretToEnd() {
  const int end = GetWindowTextLength();
  SetSel(end, end);
}

// True when the key is handled here and goes no further.
bool CKeyboardEdit::OnKeyDown(UINT key) {
  switch (key) {
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_DELETE:
      return false;
    case VK_BACK:
      if (GetWindowTextLength() > 0) return false;
      if (m_owner) m_owner->BackOut();
      return true;
    default:
      break;
  }
  CWnd* wizard = GetParent();
  if (wizard) wizard->SendMessage(kMsgKeyRelay, key, reinterpret_cast<LPARAM>(m_hWnd));
  if (key != VK_RETURN) return false;
  MSG next;
  messagepump::TakeMessage(next, m_hWnd, WM_CHAR, WM_CHAR);
  return true;
}

LRESULT CKeyboardEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_WANTALLKEYS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
      if (OnKeyDown(UINT(wParam))) return 0;
      break;
    case WM_CHAR:
      // keys the wizard took leave no character behind
      if (wParam == VK_RETURN || wParam == VK_ESCAPE) return 0;
      break;
    default:
      break;
  }
  return CQelEdit::WindowProc(message, wParam, lParam);
}
