/*
 * Turns typed keys and on-screen key presses into records of a character store, while the edit
 * window itself holds asterisks. Both sources enter through WindowProc and end in InsertRecord or
 * DeleteBeforeCaret, which change the store, adjust m_count and rewrite the asterisks. The caret
 * among the asterisks picks the place in the store, so store, m_count and window text must change
 * together. The keyboard is a separate window, made along with the edit, shown by ShowKeyboard and
 * destroyed in onDestroy.
 */
#include "client/controls/OskEdit.h"

#include <imm.h>

#include <string>

#include "client/controls/CharCodes.h"
#include "client/controls/DrawHelpers.h"
#include "client/foundation/RegisteredMsgs.h"

namespace {
constexpr int kImageInsetDivisor = 10;

bool IsPunctuation(UINT c) {
  return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}
bool IsDigit(UINT c) { return c >= '0' && c <= '9'; }
bool IsLetter(UINT c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool KeyHeld(int key) { return ::GetKeyState(key) < 0; }

// The button: the square at the right end of the window rectangle (moved to
// the origin, less a plain border).
RECT ButtonRectIn(RECT window, LONG style) {
  ::OffsetRect(&window, -window.left, -window.top);
  // Example: a window 120 by 22 with WS_BORDER and borders of one pixel becomes (1, 1, 119, 21),
  // so side is 20 and the button spans x from 99 to 119.
  if (style & WS_BORDER) ::InflateRect(&window, -::GetSystemMetrics(SM_CXBORDER), -::GetSystemMetrics(SM_CYBORDER));
  const int side = window.bottom - window.top;
  return RECT{window.right - side, window.top, window.right, window.bottom};
}
}  // namespace

COskEdit::~COskEdit() {
  m_store.Clear();
  if (m_buttonImage) ::DeleteObject(m_buttonImage);
}

// Covers an edit attached to an existing dialog control, which gets no WM_CREATE through this
// class; onCreate covers a created one, and CreateKeyboard tolerates both running.
void COskEdit::PreSubclassWindow() {
  CreateKeyboard();
  CBaseEdit::PreSubclassWindow();
}

BOOL COskEdit::PreTranslateMessage(MSG* msg) { return CBaseEdit::PreTranslateMessage(msg); }

LRESULT COskEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The registered message numbers are known only at run time, so they cannot be case labels
  // below. The record in wParam changes owner here: InsertRecord stores it or deletes it.
  if (message == RegisteredMsgs::PopWndMsgChar()) {
    InsertRecord(reinterpret_cast<CProtectedChar*>(wParam));
    return 0;
  }
  if (message == RegisteredMsgs::PopWndBackspace()) {
    DeleteBeforeCaret();
    return 0;
  }
  switch (message) {
    case WM_CREATE:
      return onCreate(wParam, lParam);
    case WM_MOUSEMOVE:
      return onMouseMove(wParam);
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
      return onReselect();
    case WM_CONTEXTMENU:
    case WM_COPY:
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_UNDO:
      return 0;
    case WM_LBUTTONDOWN:
      return onLButtonDown(wParam, lParam);
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      return onNcLButtonDown(message, wParam, lParam);
    case WM_NCHITTEST:
      return onNcHitTest(lParam);
    case WM_NCCALCSIZE:
      return onNcCalcSize(wParam, lParam);
    case WM_KEYDOWN:
    case WM_KEYUP:
      return onKey(message, wParam);
    case WM_PAINT:
    case WM_NCPAINT:
      return onPaint(message, wParam, lParam);
    case WM_CHAR:
      onChar(UINT(wParam));
      return 0;
    case WM_SETFOCUS: {
      const LRESULT result = CBaseEdit::WindowProc(message, wParam, lParam);
      onSetFocus();
      return result;
    }
    case WM_KILLFOCUS: {
      const LRESULT result = CBaseEdit::WindowProc(message, wParam, lParam);
      onKillFocus();
      return result;
    }
    case WM_DESTROY: {
      const LRESULT result = CBaseEdit::WindowProc(message, wParam, lParam);
      onDestroy();
      return result;
    }
    default:
      return CBaseEdit::WindowProc(message, wParam, lParam);
  }
}

LRESULT COskEdit::onCreate(WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CBaseEdit::WindowProc(WM_CREATE, wParam, lParam);
  CreateKeyboard();
  return result;
}

void COskEdit::CreateKeyboard() {
  if (!m_hWnd || !::IsWindow(m_hWnd)) return;
  ::SetWindowLong(m_hWnd, GWL_STYLE, ::GetWindowLong(m_hWnd, GWL_STYLE) | ES_PASSWORD);
  // A password is typed key by key, never composed by an input method.
  ::ImmAssociateContext(m_hWnd, nullptr);
  if (m_keyboard.m_hWnd) return;
  m_keyboard.CreateKeyboard(m_hWnd);
  m_keyboard.SetTarget(m_hWnd);
}

LRESULT COskEdit::onReselect() {
  int start = 0, end = 0;
  GetSel(start, end);
  SetSel(start, end);
  return 0;
}

// No mouse move reaches the base class, so a drag with the button down cannot extend a selection.
LRESULT COskEdit::onMouseMove(WPARAM wParam) {
  if ((wParam & MK_LBUTTON) || KeyHeld(VK_SHIFT)) onReselect();
  return 0;
}

LRESULT COskEdit::onLButtonDown(WPARAM wParam, LPARAM lParam) {
  if (m_showOnClick && !IsKeyboardVisible()) ShowKeyboard(true);
  return CBaseEdit::WindowProc(WM_LBUTTONDOWN, wParam, lParam);
}

// A second click soon after the first arrives as a double click; it toggles
// the keyboard as well.
LRESULT COskEdit::onNcLButtonDown(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_buttonShown && PointInButton(lParam)) ShowKeyboard(!IsKeyboardVisible());
  return CBaseEdit::WindowProc(message, wParam, lParam);
}

LRESULT COskEdit::onNcHitTest(LPARAM lParam) {
  const LRESULT hit = CBaseEdit::WindowProc(WM_NCHITTEST, 0, lParam);
  // onNcCalcSize has cut the button out of the client area. HTBORDER makes a press there arrive as
  // WM_NCLBUTTONDOWN, which onNcLButtonDown handles.
  if ((hit == HTNOWHERE || hit == HTBORDER) && m_buttonShown && PointInButton(lParam)) return HTBORDER;
  return hit;
}

LRESULT COskEdit::onNcCalcSize(WPARAM wParam, LPARAM lParam) {
  if (m_buttonShown && lParam) {
    RECT* proposed = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
    const RECT button = ButtonRectIn(*proposed, ::GetWindowLong(m_hWnd, GWL_STYLE));
    // Done before the base class works out the client area. A button 20 wide takes 21 pixels, the
    // extra one being a gap beside the text.
    proposed->right -= (button.right - button.left) + 1;
  }
  return CBaseEdit::WindowProc(WM_NCCALCSIZE, wParam, lParam);
}

// No key message goes on to the base class, which is why the cursor keys, Delete and Shift+Insert
// have no effect. Typed characters still arrive, since WM_CHAR is produced by the message loop and
// not by this handler.
LRESULT COskEdit::onKey(UINT message, WPARAM key) {
  const bool down = message == WM_KEYDOWN;
  switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
      return KeyHeld(VK_SHIFT) ? 1 : 0;
    case VK_ESCAPE:
      ShowKeyboard(false);
      return 1;
    case VK_CANCEL:
    case VK_CONTROL:
      return 1;
    case VK_CAPITAL:
      if (down) return 0;
      m_keyboard.SetCaps(::GetKeyState(VK_CAPITAL) & 1);
      if (m_keyboard.m_hWnd) m_keyboard.Invalidate(FALSE);
      return 1;
    case VK_SHIFT:
      m_keyboard.SetShift(down ? 1 : 0);
      if (m_keyboard.m_hWnd) m_keyboard.Invalidate(FALSE);
      return 0;
    default:
      return 0;
  }
}

LRESULT COskEdit::onPaint(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_buttonShown) DrawButton();
  return CBaseEdit::WindowProc(message, wParam, lParam);
}

void COskEdit::onChar(UINT character) {
  // Without the Ctrl test, Ctrl+H would delete a character, as it arrives as the same code as
  // Backspace.
  if (m_readOnly || KeyHeld(VK_CONTROL)) return;
  if (character == kBackspace) {
    DeleteBeforeCaret();
    EmptyUndoBuffer();
    return;
  }
  bool accepted = false;
  if (IsPunctuation(character)) accepted = !m_symbolsRefused;
  else if (IsDigit(character)) accepted = true;
  else if (IsLetter(character)) accepted = !m_lettersRefused;
  if (!accepted) return;
  InsertRecord(CProtectedCharStore::MakeRecord(static_cast<unsigned char>(character)));
  EmptyUndoBuffer();
}

void COskEdit::onSetFocus() {
  int start = 0, end = 0;
  GetSel(start, end);
  SetSel(end, end);
  if (m_showOnClick && !IsKeyboardVisible()) ShowKeyboard(true);
}

void COskEdit::onKillFocus() {
  // A click on the keyboard does not lead here: that window refuses activation, so the edit keeps
  // the focus while its keys are used.
  if (IsKeyboardVisible()) ShowKeyboard(false);
}

void COskEdit::onDestroy() {
  // A pop-up created for a child window is owned by the child's top-level parent, so the keyboard
  // would outlive the edit if not destroyed here.
  if (m_keyboard.m_hWnd) m_keyboard.DestroyWindow();
  if (m_buttonImage) ::DeleteObject(m_buttonImage);
  m_buttonImage = nullptr;
}

// Takes ownership of the record: it is stored, or deleted when there is no window, the text is
// full or the caret lies beyond the counted characters.
void COskEdit::InsertRecord(CProtectedChar* record) {
  if (!record) return;
  if (!m_hWnd || !::IsWindow(m_hWnd) || m_count >= m_maxLength) {
    delete record;
    return;
  }
  int start = 0, end = 0;
  GetSel(start, end);
  if (start > m_count) {
    delete record;
    return;
  }
  // Store positions count from 1, caret positions from 0. With 4 characters and the caret after
  // the first, start is 1, the record goes to position 2 and the caret moves to 2.
  if (start == m_count) m_store.Append(record);
  else m_store.InsertAt(record, start + 1);
  ++m_count;
  ShowAsterisks(start + 1, end + 1);
}

void COskEdit::DeleteBeforeCaret() {
  if (!m_hWnd || !::IsWindow(m_hWnd) || m_count < 1) return;
  int start = 0, end = 0;
  GetSel(start, end);
  if (start == 0 || start > m_count) return;
  // The caret position equals the 1-based position of the character before it: with 4 characters
  // and the caret at 2, the second is removed and the caret goes to 1.
  m_store.RemoveAt(start);
  --m_count;
  ShowAsterisks(start - 1, end - 1);
}

void COskEdit::ShowAsterisks(int selStart, int selEnd) {
  SetWindowText(std::string(size_t(m_count), '*').c_str());
  SetSel(selStart, selEnd);
}

void COskEdit::GetPassword(CString& password) {
  // For 6 characters this is 11 zeroed bytes, while GetText is told 8; the spare zeros keep the
  // string terminated for the assignment.
  const SIZE_T size = SIZE_T(m_count) + 5;
  char* buffer = static_cast<char*>(::HeapAlloc(::GetProcessHeap(), HEAP_ZERO_MEMORY, size));
  if (!buffer) {
    password.Empty();
    return;
  }
  m_store.GetText(buffer, m_count + 2);
  password = buffer;
  SecureZeroMemory(buffer, size);
  ::HeapFree(::GetProcessHeap(), 0, buffer);
}

void COskEdit::ClearText() {
  m_store.Clear();
  m_count = 0;
  if (m_hWnd) {
    SetWindowText("");
    SetSel(0, 0);
  }
}

bool COskEdit::IsKeyboardVisible() const { return m_keyboard.m_hWnd && ::IsWindowVisible(m_keyboard.m_hWnd); }

bool COskEdit::ShowKeyboard(bool show) {
  if (!m_keyboard.m_hWnd) return false;
  if (!show) {
    m_keyboard.ShowWindow(SW_HIDE);
    return true;
  }
  if (::GetKeyState(VK_CAPITAL) & 1) m_keyboard.SetCaps(1);
  m_keyboard.PrepareShow();
  RECT window;
  GetWindowRect(&window);
  m_keyboard.SetWindowPos(nullptr, window.left + m_keyboardOffset.x, window.bottom + m_keyboardOffset.y, 0, 0,
                          SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  m_keyboard.Invalidate(FALSE);
  // Must follow the showing: onSetFocus then finds the keyboard visible and does not call
  // ShowKeyboard again.
  SetFocus();
  return true;
}

void COskEdit::ShowButton(int on) {
  if (on && !m_buttonImage) m_buttonImage = LoadPngResource(kButtonImage, AfxGetInstanceHandle());
  // Set before SetWindowPos, because SWP_FRAMECHANGED sends WM_NCCALCSIZE at once and onNcCalcSize
  // reads the flag to decide on the client width.
  m_buttonShown = on;
  if (m_hWnd)
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void COskEdit::HideButton(int hide) {
  ShowButton(!hide);
  if (m_hWnd) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE);
}

RECT COskEdit::ButtonRect() const {
  RECT window{};
  ::GetWindowRect(m_hWnd, &window);
  return ButtonRectIn(window, ::GetWindowLong(m_hWnd, GWL_STYLE));
}

bool COskEdit::PointInButton(LPARAM screenPoint) const {
  RECT window{};
  ::GetWindowRect(m_hWnd, &window);
  // A monitor left of the primary one gives negative x, and GET_X_LPARAM keeps the sign.
  // Subtracting the window origin matches the coordinates of ButtonRect.
  const POINT point{GET_X_LPARAM(screenPoint) - window.left, GET_Y_LPARAM(screenPoint) - window.top};
  const RECT button = ButtonRect();
  return ::PtInRect(&button, point) != FALSE;
}

void COskEdit::DrawButton() {
  HDC dc = ::GetWindowDC(m_hWnd);
  if (!dc) return;
  const RECT button = ButtonRect();
  FillRectColor(dc, button, m_buttonColor);
  FrameRectColor(dc, button, kButtonFrame);
  if (m_buttonImage) {
    const int inset = (button.right - button.left) / kImageInsetDivisor;
    RECT image = button;
    ::InflateRect(&image, -inset, -inset);
    SetHalftoneMode(dc);
    HBITMAP bitmap = m_buttonImage;
    DrawBitmapAlpha(dc, image.left, image.top, image.right - image.left, image.bottom - image.top, &bitmap, 0, 0, -1,
                    -1, 255);
  }
  ::ReleaseDC(m_hWnd, dc);
}

void COskEdit::RegisterWith(CWndMsgPassHandle* handle) {
  if (handle) handle->AddHandler(this);
}

int COskEdit::OnMsgProcBegin(HWND, UINT message, WPARAM, LPARAM) {
  // The keyboard is a window of its own and would stay behind when the dialog moves.
  if (message == WM_MOVING && IsKeyboardVisible()) ShowKeyboard(false);
  return 0;
}

int COskEdit::OnMsgProcEnd(HWND, UINT, WPARAM, LPARAM) { return 0; }
