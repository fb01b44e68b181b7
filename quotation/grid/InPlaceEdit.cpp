// The in-place cell editor.
#include "quotation/grid/InPlaceEdit.h"

namespace {
constexpr DWORD kEditorStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL;
constexpr int kWidthSlack = 5;
}  // namespace

BEGIN_MESSAGE_MAP(CInPlaceEdit, CQelEdit)
ON_WM_KEYDOWN()
ON_WM_KEYUP()
ON_WM_CHAR()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CInPlaceEdit::CInPlaceEdit(CWnd* parent, const RECT& rect, DWORD style, UINT id, int row, int col,
                           const CString& initialText, UINT firstKey)
    : m_nRow(row), m_nColumn(col), m_sInitialText(initialText), m_bExitOnArrows(firstKey != VK_LBUTTON) {
  // On failure the object exists without a window, and the steps below are skipped.
  if (!Create(style | kEditorStyle, rect, parent, id)) return;
  SetFont(parent->GetFont(), TRUE);
  SetWindowText(initialText);
  SetFocus();
  if (firstKey == VK_LBUTTON || firstKey == VK_RETURN || firstKey == VK_BACK) {
    // Start at the length and end at -1 leaves an empty selection behind the last character, which
    // is where the Backspace sent below must find the caret.
    SetSel(initialText.GetLength(), -1);
    SendMessage(EM_SCROLLCARET, 0, 0);
    if (firstKey == VK_BACK) SendMessage(WM_CHAR, VK_BACK, 0);
  } else {
    SetSel(0, -1);
    SendMessage(EM_SCROLLCARET, 0, 0);
    // The text is fully selected, so the character sent here replaces it. Codes from VK_SPACE to
    // VK_DOWN leave it selected and unchanged.
    if (firstKey < VK_SPACE || firstKey > VK_DOWN) SendMessage(WM_CHAR, firstKey, 0);
  }
}

// Key messages are dispatched straight to the editor, so dialog handling does not take Enter, Tab
// or Escape first.
BOOL CInPlaceEdit::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) {
    ::TranslateMessage(msg);
    ::DispatchMessage(msg);
    return TRUE;
  }
  if (msg->message == WM_SYSCHAR) return TRUE;
  return CQelEdit::PreTranslateMessage(msg);
}

void CInPlaceEdit::EndEdit(UINT key) {
  // Must be stored before the focus moves, because losing the focus runs FinishEdit, which reports
  // this key.
  m_nLastKey = key;
  if (CWnd* parent = GetParent()) parent->SetFocus();
  // A parent that already had the focus sends no loss of focus here.
  FinishEdit();
}

void CInPlaceEdit::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  switch (key) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      if (m_bExitOnArrows || (::GetKeyState(VK_CONTROL) & 0x8000)) {
        EndEdit(key);
        return;
      }
      break;
    case VK_ESCAPE:
      // Restored before the edit ends, since FinishEdit reads the text from the window.
      SetWindowText(m_sInitialText);
      EndEdit(VK_ESCAPE);
      return;
    default:
      break;
  }
  CQelEdit::OnKeyDown(key, repeat, flags);
}

void CInPlaceEdit::OnKeyUp(UINT key, UINT repeat, UINT flags) {
  if (key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE) {
    // Escape already ended the edit on key down, so its release may arrive before the window
    // closes.
    if (!m_bFinished) EndEdit(key);
    return;
  }
  CQelEdit::OnKeyUp(key, repeat, flags);
}

void CInPlaceEdit::OnChar(UINT ch, UINT repeat, UINT flags) {
  // The base class goes first so that the text measured below includes the new character.
  CQelEdit::OnChar(ch, repeat, flags);
  CString text;
  GetWindowText(text);
  CWindowDC dc(this);
  CFont* old = dc.SelectObject(GetFont());
  const int width = dc.GetTextExtent(text).cx + kWidthSlack;
  dc.SelectObject(old);
  CRect client;
  GetClientRect(&client);
  // The editor only grows; deleting text does not narrow it.
  if (width <= client.Width()) return;
  CRect rect;
  GetWindowRect(&rect);
  CWnd* parent = GetParent();
  // MoveWindow expects the parent's coordinates, while GetWindowRect gives those of the screen.
  parent->ScreenToClient(&rect);
  CRect parentClient;
  parent->GetClientRect(&parentClient);
  rect.right = std::min<LONG>(rect.left + width, parentClient.right);
  MoveWindow(&rect, TRUE);
}

void CInPlaceEdit::OnKillFocus(CWnd* next) {
  CQelEdit::OnKillFocus(next);
  FinishEdit();
}

void CInPlaceEdit::FinishEdit() {
  // Ending by a key and the loss of focus that follows notify once.
  if (m_bFinished || !GetSafeHwnd()) return;
  // Set before the owner is notified, because its handler may move the focus and lead back here.
  m_bFinished = true;
  GridEditNotify notify{};
  notify.header.hwndFrom = GetSafeHwnd();
  notify.header.idFrom = GetDlgCtrlID();
  notify.header.code = static_cast<UINT>(kEndCellEdit);
  notify.item.row = m_nRow;
  notify.item.col = m_nColumn;
  notify.item.maskRef = MakeDefaultColorRef(5);
  GetWindowText(notify.item.text);
  notify.item.data = m_nLastKey;
  CWnd* owner = GetOwner();
  if (!owner) owner = GetParent();
  // Sent synchronously, so the structure on the stack stays valid while the owner reads it.
  if (owner) owner->SendMessage(WM_NOTIFY, notify.header.idFrom, reinterpret_cast<LPARAM>(&notify));
  // Posted rather than done at once: closing leads to PostNcDestroy and delete, and the calling
  // handlers are still using this object.
  PostMessage(WM_CLOSE, 0, 0);
}

void CInPlaceEdit::PostNcDestroy() {
  CQelEdit::PostNcDestroy();
  // The editor must therefore be created with new, and no member may be touched after this line.
  delete this;
}
