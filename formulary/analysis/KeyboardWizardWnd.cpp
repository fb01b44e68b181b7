/*
 * Runs the wizard's pop-up window: it builds the child controls, routes their keys to one handler
 * and turns the chosen row or typed text into a message for the program. Changes in the edit go to
 * the list as search text, while keys from the edit and the list arrive through OnKeyRelay, where
 * Enter leads to Deliver and then Send. Deliver fills the one shared record, and Send passes it
 * synchronously to the report window or, without one, to the main window. Hiding goes through
 * Show, which also clears the edit, and a timer hides an unpinned wizard that has lost the focus.
 */
#include "formulary/analysis/KeyboardWizardWnd.h"

#include "formulary/manager/DialogTemplates.h"
#include "formulary/manager/FormularyState.h"
#include "quotation/foundation/config/RegisteredMessages.h"

namespace {

constexpr char kWizardClass[] = "CWndKeyboard";
constexpr char kWizardTitle[] = "键盘精灵";
constexpr UINT kPinUpBitmap = 28595;
constexpr UINT kPinDownBitmap = 28594;
constexpr UINT kCloseBitmap = 140;
constexpr UINT_PTR kFocusTimer = 1;
constexpr UINT kFocusTimerMs = 800;
// A COLORREF is laid out as 0x00BBGGRR, so 0xFF0000 is pure blue, not red.
constexpr COLORREF kTitleColour = 0xFF0000;
constexpr int kButtonSize = 15;

// A button image of the library's own resources (of the program when the
// library's code is linked into it).
void SetButtonImage(CQelButton& button, UINT id) {
  auto load = [id](HINSTANCE module) {
    return (HBITMAP)::LoadImage(module, MAKEINTRESOURCE(id), IMAGE_BITMAP, 0, 0,
                                LR_LOADMAP3DCOLORS | LR_CREATEDIBSECTION);
  };
  HBITMAP bitmap = load(FormularyModule());
  if (!bitmap && FormularyModule()) bitmap = load(nullptr);
  if (bitmap) button.SetBitmaps(bitmap, TRUE);
  else button.ShowWindow(SW_HIDE);
}

}  // namespace

CWndKeyboard::CWndKeyboard() {
  // System colour brushes belong to Windows, so the destructor rightly leaves this one undeleted.
  m_brush = ::GetSysColorBrush(COLOR_BTNFACE);
  WNDCLASS wc{};
  // The class is registered once per module; a later wizard finds it and skips this. DefWindowProc
  // is enough here because MFC puts its own procedure in place while CreateEx runs.
  if (!::GetClassInfo(AfxGetInstanceHandle(), kWizardClass, &wc)) {
    wc.style = CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = m_brush;
    wc.lpszClassName = kWizardClass;
    ::RegisterClass(&wc);
  }
  m_record.Reset();
}

// The window is destroyed here, while the child members still exist and messages still reach this
// class's WindowProc. In the base destructor both would be gone.
CWndKeyboard::~CWndKeyboard() {
  if (m_hWnd) DestroyWindow();
}

BOOL CWndKeyboard::CreateWizard(HWND host) {
  // The host and mode are set before CreateEx, which runs OnCreate inside the call. The mode
  // starts at 0x800, so Style() reports 0xA20 once 0x200 and 0x20 are added.
  m_host = host;
  m_mode |= kWizardLayout | kWizardFixed;
  // The empty rectangle is only a start, since OnCreate sets the real size. A -1 from OnCreate
  // makes this call fail, and the factory then returns null.
  if (!CreateEx(WS_EX_TOOLWINDOW, kWizardClass, "", WS_POPUP | WS_BORDER | WS_THICKFRAME, CRect(0, 0, 0, 0),
                CWnd::FromHandle(host), 0))
    return FALSE;
  ShowWindow(SW_HIDE);
  return TRUE;
}

IKeyboardWizard* MakeKeyboardWizard(HWND host) {
  auto* wizard = new CWndKeyboard;
  if (!wizard->CreateWizard(host)) {
    delete wizard;
    return nullptr;
  }
  return wizard;
}

// Builds the children in a needed order: the list comes before the edit because the edit borrows
// its font and the window's size follows from its preferred size. Returning -1 cancels the
// creation of the whole window.
int CWndKeyboard::OnCreate() {
  const CRect none(0, 0, kButtonSize, kButtonSize);
  m_pin.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, none, this, kPinId);
  SetButtonImage(m_pin, kPinUpBitmap);
  m_pin.SetTooltipText("总是显示");
  m_close.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, none, this, kCloseId);
  SetButtonImage(m_close, kCloseBitmap);
  m_close.SetTooltipText("关闭");
  const DWORD listStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS |
                          LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT;
  if (!m_list.Create(listStyle, CRect(0, 0, 10, 10), this, CKeyboardDataList::kListId)) return -1;
  if (!m_edit.Create(CRect(0, 0, 10, 10), this, this)) return -1;
  m_edit.SetFont(CFont::FromHandle(HFONT(m_list.SendMessage(WM_GETFONT))), FALSE);
  const CSize list = m_list.GetPreferredSize();
  // This is the client area, which AdjustWindowRectEx then enlarges by the borders. A preferred
  // list size of 200 by 160 gives a client of 204 by 197 (15 + 160 + 22).
  CRect frame(0, 0, list.cx + 4, kBand + list.cy + kEditBand);
  ::AdjustWindowRectEx(&frame, GetStyle(), FALSE, GetExStyle());
  SetWindowPos(nullptr, 0, 0, frame.Width(), frame.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetTimer(kFocusTimer, kFocusTimerMs, nullptr);
  return 0;
}

void CWndKeyboard::Layout() {
  // A size message may come before the list exists, and there is nothing to place then.
  if (!m_list.m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  m_pin.MoveWindow(0, 0, kButtonSize - 1, kButtonSize - 1);
  m_close.MoveWindow(client.right - kButtonSize, client.top, kButtonSize, kButtonSize);
  // In a client 197 high the list covers rows 15 to 174 and the edit starts at 176, which leaves
  // one free row between them. Changing kBand or kEditBand must be matched in OnCreate's size sum.
  m_list.MoveWindow(client.left, client.top + kBand, client.Width(), client.Height() - kBand - kEditBand);
  m_edit.MoveWindow(client.left, client.bottom - (kEditBand - 1), client.Width(), kEditBand - 1);
}

void CWndKeyboard::OnPaint() {
  PAINTSTRUCT paint;
  CDC* dc = BeginPaint(&paint);
  CRect client;
  GetClientRect(&client);
  CRect band(client.left + kBand, client.top, client.right - kBand, client.top + kBand);
  ::FillRect(dc->m_hDC, &band, m_brush);
  if (m_mode & kWizardLayout) {
    CFont* old = dc->SelectObject(CFont::FromHandle(HFONT(m_list.SendMessage(WM_GETFONT))));
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(kTitleColour);
    CRect text = band;
    text.OffsetRect(0, -1);
    dc->DrawText(kWizardTitle, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The old font goes back before EndPaint because the selected one belongs to the list.
    dc->SelectObject(old);
  }
  EndPaint(&paint);
}

HWND CWndKeyboard::MainWindow() const {
  if (m_host && ::IsWindow(m_host)) return m_host;
  HWND host = Library().hostWindow;
  return host && ::IsWindow(host) ? host : nullptr;
}

void CWndKeyboard::FocusMain() {
  if (HWND main = MainWindow()) ::SetFocus(main);
}

// For SW_HIDE and SW_SHOW the result says whether the state changed. For other commands it is
// ShowWindow's own result, which tells whether the window was visible before.
BOOL CWndKeyboard::Show(int command) {
  const bool visible = IsWindowVisible() != FALSE;
  if (command == SW_HIDE) {
    if (!visible) return FALSE;
    m_edit.SetText("");
    ShowWindow(SW_HIDE);
    return TRUE;
  }
  if (command == SW_SHOW) {
    if (visible) return FALSE;
    ShowWindow(SW_SHOW);
    return TRUE;
  }
  return ShowWindow(command);
}

void CWndKeyboard::HideWizard() { Show(SW_HIDE); }

void CWndKeyboard::ClearTyped() {
  m_edit.SetText("");
  m_edit.SetFocus();
  m_list.ClearLastFound();
}

void CWndKeyboard::SetPinned(bool pinned) {
  if (pinned) m_mode |= kWizardPinned;
  else m_mode &= ~kWizardPinned;
  SetButtonImage(m_pin, pinned ? kPinDownBitmap : kPinUpBitmap);
  m_pin.Invalidate();
}

// Unlike OnEscape, this prefers the report window for the focus and hides the wizard even when it
// is pinned.
void CWndKeyboard::BackOut() {
  HideWizard();
  HWND back = m_target && ::IsWindow(m_target) ? m_target : MainWindow();
  if (back) ::SetFocus(back);
}

void CWndKeyboard::OnEscape() {
  m_edit.SetText("");
  m_list.ClearLastFound();
  // The main window gets the focus first in either case; a pinned wizard stays open and takes it
  // straight back into the edit.
  FocusMain();
  if (Pinned()) m_edit.SetFocus();
  else HideWizard();
}

void CWndKeyboard::AddRelayedCharacter(UINT key) {
  CString added;
  if (key > 127) {
    // Bytes above 127 are held until a pair is complete, so 0xD6 followed by 0xD0 is added as one
    // two-byte character. The edit stays unchanged after the first byte.
    m_pending[m_pendingCount++] = BYTE(key);
    if (m_pendingCount < 2) return;
    added = CString(reinterpret_cast<const char*>(m_pending), 2);
    m_pendingCount = 0;
  } else {
    added = CString(char(key));
  }
  CString text = m_edit.Text();
  if (key == VK_BACK) {
    if (!text.IsEmpty()) text = text.Left(text.GetLength() - 1);
  } else {
    text += added;
  }
  m_edit.SetText(text);
  m_edit.SetFocus();
  m_edit.CaretToEnd();
}

LRESULT CWndKeyboard::OnKeyRelay(UINT key, HWND from) {
  if (key == VK_ESCAPE) {
    OnEscape();
    return 1;
  }
  if (from == m_edit.m_hWnd) {
    switch (key) {
      case VK_RETURN: {
        // The text is copied before the edit is cleared, because Deliver judges a period command
        // by its argument and not by the edit.
        const CString typed = m_edit.Text();
        m_edit.SetSavedText(typed);
        m_edit.SetText("");
        Deliver(typed);
        return 1;
      }
      case VK_PRIOR:
      case VK_NEXT:
      case VK_UP:
      case VK_DOWN:
        if (m_list.GetCount() == 0) return 0;
        // The key is sent on after the focus moves, so the first press already acts on the list
        // instead of only switching to it.
        m_list.SetFocus();
        m_list.SendMessage(WM_KEYDOWN, key, 0);
        return 1;
      default:
        return 1;
    }
  }
  if (from == m_list.m_hWnd) {
    switch (key) {
      case VK_RETURN: {
        // the text typed now, not the one of the last Enter, decides a
        // period command
        const CString typed = m_edit.Text();
        Deliver(typed);
        m_edit.SetSavedText(typed);
        m_edit.SetText("");
        return 1;
      }
      case VK_PRIOR:
      case VK_NEXT:
      case VK_END:
      case VK_HOME:
      case VK_UP:
      case VK_DOWN:
      case 10:
      case 11:
        return 0;
      case VK_LEFT:
      case VK_RIGHT:
        m_edit.SetFocus();
        return 0;
      default:
        AddRelayedCharacter(key);
        return 1;
    }
  }
  return 0;
}

// SendMessage returns only after the receiver has handled the record. The next delivery resets and
// reuses that record, so a receiver must copy what it wants to keep. Without a live target the
// choice is dropped.
void CWndKeyboard::Send(WPARAM wParam, LPARAM lParam) {
  HWND target = m_target && ::IsWindow(m_target) ? m_target : MainWindow();
  if (target) ::SendMessage(target, RegisteredMessage(MessageId::CompileDragData), wParam, lParam);
}

void CWndKeyboard::Deliver(const CString& typed) {
  if (!Pinned()) HideWizard();
  m_record.Reset();
  // A period command wins over the list's rows: with the prefix D, "D30" is sent as typed whatever
  // is selected, while "D" alone falls through to the selected row.
  if (IsParamCommand(typed, m_list.ParamPrefixes())) {
    m_record.SetName(typed);
    m_record.m_nType = KeyboardChoice::Period;
    Send(KeyboardChoice::Period, reinterpret_cast<LPARAM>(&m_record));
    return;
  }
  if (m_list.GetCount() == 0) return;
  int selected = m_list.GetCurSel();
  // With no selection the first row counts as chosen.
  if (selected < 0) selected = 0;
  const KeyboardRow* row = m_list.RowAt(selected);
  if (!row) return;
  CString text = row->text;
  text.Trim();
  switch (row->kind) {
    case kRowInstrument:
      // The key stored in the row is copied, so the instrument pointer is not followed here.
      memcpy(m_record.m_nValues, &row->code, sizeof row->code);
      m_record.m_nType = KeyboardChoice::Instrument;
      Send(KeyboardChoice::Instrument, reinterpret_cast<LPARAM>(&m_record));
      return;
    case kRowIndicator:
      // a formula deleted since the search is not handed on
      if (!m_list.HasFormula(row->formula)) return;
      m_record.m_nType = KeyboardChoice::Indicator;
      // The formula pointer itself travels as lParam; the record only notes the type for Record().
      Send(KeyboardChoice::Indicator, reinterpret_cast<LPARAM>(row->formula));
      return;
    case kRowDisplay:
      if (row->entry && row->entry->display)
        memcpy(m_record.m_item.m_bytes, row->entry->display->bytes, sizeof m_record.m_item.m_bytes);
      m_record.m_nType = KeyboardChoice::Display;
      Send(KeyboardChoice::Display, reinterpret_cast<LPARAM>(&m_record));
      return;
    case kRowPeriod:
      return;
    default:
      break;
  }
  // The remaining rows are told apart by their text. "AB $CD" has both a blank and a dollar sign
  // and sends "CD" as a page; "AB name" sends the shortcut "AB"; a text without a blank is sent
  // whole.
  const int blank = text.Find(' ');
  const int dollar = text.Find('$');
  if (blank >= 0 && dollar >= 0) {
    m_record.SetName(text.Mid(dollar + 1));
    m_record.m_nType = KeyboardChoice::Page;
    Send(KeyboardChoice::Page, reinterpret_cast<LPARAM>(&m_record));
    return;
  }
  m_record.SetName(blank >= 0 ? text.Left(blank) : text);
  m_record.m_nType = KeyboardChoice::Shortcut;
  // The wParam is the instrument code although the record says Shortcut, so the receiver has to
  // look at m_nType to tell the two apart.
  Send(KeyboardChoice::Instrument, reinterpret_cast<LPARAM>(&m_record));
}

void CWndKeyboard::OnTimer() {
  if (!IsWindowVisible()) return;
  HWND main = MainWindow();
  // This test comes before the pin test, so a minimised main window hides even a pinned wizard.
  if (main && ::IsIconic(main)) {
    HideWizard();
    ::SetFocus(main);
    return;
  }
  if (Pinned()) return;
  // GetFocus returns null when another thread's window has the focus, and that also counts as
  // having left the wizard.
  HWND focus = ::GetFocus();
  for (HWND own : {m_hWnd, m_list.m_hWnd, m_edit.m_hWnd, m_pin.m_hWnd, m_close.m_hWnd})
    if (focus && focus == own) return;
  HideWizard();
}

void CWndKeyboard::OnCommand(UINT id, UINT code) {
  if (id == CKeyboardEdit::kEditId && code == EN_CHANGE) {
    m_list.SetSearchText(m_edit.Text());
    return;
  }
  if (code != BN_CLICKED) return;
  if (id == kPinId) {
    if (Pinned()) {
      SetPinned(false);
      HideWizard();
    } else {
      SetPinned(true);
    }
    m_edit.SetFocus();
  } else if (id == kCloseId) {
    HideWizard();
    FocusMain();
    // Closing also removes the pin, so the next opening starts unpinned.
    SetPinned(false);
  }
}

LRESULT CWndKeyboard::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      if (CWnd::WindowProc(message, wParam, lParam) == -1) return -1;
      return OnCreate();
    case kMsgKeyRelay:
      return OnKeyRelay(UINT(wParam), reinterpret_cast<HWND>(lParam));
    case WM_KEYDOWN:
      // Escape also produces a WM_CHAR with the same value 27, which the next case drops so that
      // OnEscape runs once per press.
      if (wParam == VK_ESCAPE) {
        OnEscape();
        return 0;
      }
      break;
    case WM_CHAR:
      // typed while the window itself has the focus: as if from the list
      if (wParam != VK_ESCAPE) OnKeyRelay(UINT(wParam), m_list.m_hWnd);
      return 0;
    case WM_TIMER:
      if (wParam == kFocusTimer) {
        OnTimer();
        return 0;
      }
      break;
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_SIZE:
      Layout();
      break;
    case WM_SHOWWINDOW:
      // every way of hiding clears the edit (the list idles on its rows)
      if (!wParam && m_edit.m_hWnd) m_edit.SetText("");
      break;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && m_edit.m_hWnd) {
        // The default handling gives the focus to the window itself, so it must run before the
        // edit takes the focus.
        CWnd::WindowProc(message, wParam, lParam);
        m_edit.SetFocus();
        return 0;
      }
      break;
    case WM_NCHITTEST: {
      // the window's own surface drags it, as a caption does
      const LRESULT hit = CWnd::WindowProc(message, wParam, lParam);
      return hit == HTCLIENT ? HTCAPTION : hit;
    }
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_DESTROY:
      KillTimer(kFocusTimer);
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
