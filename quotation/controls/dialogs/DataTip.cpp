/*
 * Shows one shared tip window with a title strip, a text body and pin and close buttons.
 * PopupDataTip finds the text and calls ShowTip, which stores position and text, measures them
 * through SetTipText and starts a timer; OnTimer then calls PopUp if the mouse has stayed put.
 * Pinned requests skip the delay. Keyboard and mouse hooks of the thread hide the tip on the
 * screen when a key is used or the mouse leaves it, unless its style protects it from the mouse.
 * The file's globals hold the current tip, the visible tip, the hooks and the colours, so all
 * callers share them.
 */
#include "quotation/controls/dialogs/DataTip.h"

#include <cstdlib>

#include "quotation/controls/dialogs/QelButton.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/Drawing.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/helpers/TextHelpers.h"

IMPLEMENT_DYNAMIC(CQVDataTip, CWnd)

namespace {
constexpr int TitleHeight = 15;
const char* const PinOpenTip = "打开总是显示锁定";
const char* const PinLockedTip = "取消总是显示锁定";

CQVDataTip* g_tip = nullptr;      // what GetDataTip hands out
CQVDataTip* g_visible = nullptr;  // the tip on the screen
// The hooks are set by a constructor that finds none and removed by the destructor that brings
// this count to zero.
short g_instances = 0;
HHOOK g_keyboardHook = nullptr, g_mouseHook = nullptr;
bool g_classRegistered = false;
HBRUSH g_classBrush = nullptr;
HBRUSH g_bodyBrush = nullptr;
// These point at colours owned by the caller, so a colour passed to SetTipStyle must outlive its
// use here. Null selects the default.
const COLORREF* g_bk = nullptr;
const COLORREF* g_text = nullptr;
const COLORREF* g_titleBk = nullptr;
const COLORREF* g_titleText = nullptr;
// The defaults, captured when the first tip is made.
COLORREF g_defaultBk, g_defaultText;

UINT OpenDataTipMessage() { return RegisteredMessage(MessageId::OpenDataTip); }

bool Valid(CQVDataTip* tip) { return tip && tip->m_hWnd && ::IsWindow(tip->m_hWnd); }

// Hides even a locked or pinned tip, since the style isn't tested here. F1 and Shift leave it up.
LRESULT CALLBACK KeyboardHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code >= 0 && wParam != VK_F1 && wParam != VK_SHIFT && wParam != VK_LSHIFT && wParam != VK_RSHIFT && g_visible)
    g_visible->HideTip();
  return ::CallNextHookEx(g_keyboardHook, code, wParam, lParam);
}

// Watches the mouse for the whole thread, so a tip goes away whichever window the mouse is over.
// Locked and pinned tips are exempt.
LRESULT CALLBACK MouseHook(int code, WPARAM wParam, LPARAM lParam) {
  auto* data = reinterpret_cast<MOUSEHOOKSTRUCT*>(lParam);
  CQVDataTip* tip = g_visible;
  if (code >= 0 && Valid(tip) && data && wParam != WM_LBUTTONDBLCLK && !(tip->Style() & (DTF_LOCKED | DTF_PINNED))) {
    CRect w;
    tip->GetWindowRect(&w);
    CRect hover = w;
    const DataTipTunables& t = DataTipSettings();
    // The tip stands a gap away from the mouse, so the rectangle is grown to include the spot the
    // mouse rests on. Otherwise the first small move would hide the tip.
    if (!(tip->Style() & DTF_ATPOINT)) {
      hover.left -= t.gapX + 1;
      hover.top -= t.gapY + 1;
      hover.right += t.flipMarginX;
      hover.bottom += t.flipMarginY;
    } else if (tip->Style() & DTF_BOTTOMALIGN) {
      // A bottom-aligned tip lies above its point, so the slack goes below it: with a bottom edge
      // at 300, the mouse may go down to 319.
      hover.bottom += 20;
    } else if (tip->Style() & DTF_TOPALIGN) {
      hover.top -= 20;
    }
    const UINT m = UINT(wParam);
    if (m == WM_MOUSEMOVE || m == WM_NCMOUSEMOVE) {
      // Moves are tested against the grown rectangle but clicks against the real window, so a
      // click in the slack does hide the tip.
      if (!hover.PtInRect(data->pt)) tip->HideTip();
    } else if (m == WM_LBUTTONDOWN || m == WM_LBUTTONUP || m == WM_RBUTTONDOWN || m == WM_RBUTTONUP ||
               (m >= WM_NCLBUTTONDOWN && m <= WM_NCRBUTTONUP)) {
      if (!w.PtInRect(data->pt)) tip->HideTip();
    }
  }
  return ::CallNextHookEx(g_mouseHook, code, wParam, lParam);
}

void RemakeBodyBrush(COLORREF color) {
  if (g_bodyBrush) ::DeleteObject(g_bodyBrush);
  g_bodyBrush = ::CreateSolidBrush(color);
}

// Gives the tip a font of its own, so the caller may delete the one it passed. Null when there is
// nothing to copy or creation fails.
CFont* CopyFont(CFont* from) {
  LOGFONT lf{};
  if (!from || !from->GetLogFont(&lf)) return nullptr;
  auto* font = new CFont;
  if (!font->CreateFontIndirect(&lf)) {
    delete font;
    return nullptr;
  }
  return font;
}
}  // namespace

// One changeable set for the module. ShowTip writes the flip margins and SetTipText the line
// height, so these aren't just settings made at start.
DataTipTunables& DataTipSettings() {
  static DataTipTunables tunables;
  return tunables;
}

CQVDataTip* CQVDataTip::VisibleTip() { return g_visible; }

CString DialogTipFilePath() {
  // Taken anew each time, so that a program folder moved after start (tests,
  // tools) is followed.
  return GetSystemPath(FolderKind::Setting) + "DialogTip.cfg";
}

// ---- the body -------------------------------------------------------------------
LRESULT CTipEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN: {
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(&pt);
      // A press on the text is passed on as a press on the tip's caption, which lets the user drag
      // the tip by its body. Not calling the edit control also keeps it from taking the focus or
      // starting a selection.
      if (CWnd* parent = GetParent()) parent->PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(pt.x, pt.y));
      return 0;
    }
    case WM_MOUSEMOVE:
      return 0;
    case WM_SETCURSOR:
      ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
      return TRUE;
    default:
      return CEdit::WindowProc(message, wParam, lParam);
  }
}

// ---- the tip ------------------------------------------------------------------------
CQVDataTip::CQVDataTip() : m_dx(DataTipSettings().gapX), m_dy(DataTipSettings().gapY) {
  m_titleFont = CreateFontObject("Arial", 12, FontObjectFlag::Bold);
  m_textFont = CreateFontObject("Arial", 12, 0);
  // The defaults are read once, together with the brush made from them, and stay the same for
  // later tips.
  if (!g_classBrush) {
    g_defaultBk = ::GetSysColor(COLOR_INFOBK);
    g_defaultText = ::GetSysColor(COLOR_INFOTEXT);
    g_classBrush = ::CreateSolidBrush(g_defaultBk);
  }
  if (!g_classRegistered) {
    WNDCLASS wc{};
    wc.style = CS_SAVEBITS | CS_DBLCLKS;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = g_classBrush;
    wc.lpszClassName = "CQVDataTip";
    // the program and the formula library each carry the tip: a class the
    // other one registered first serves as well
    if (!::RegisterClass(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) AfxThrowResourceException();
    g_classRegistered = true;
  }
  // With the current thread's id the hooks see the input of this thread alone, so tips must be
  // made on the thread that runs the windows.
  if (!g_keyboardHook) g_keyboardHook = ::SetWindowsHookEx(WH_KEYBOARD, KeyboardHook, nullptr, ::GetCurrentThreadId());
  if (!g_mouseHook) g_mouseHook = ::SetWindowsHookEx(WH_MOUSE, MouseHook, nullptr, ::GetCurrentThreadId());
  g_instances++;
}

CQVDataTip::~CQVDataTip() {
  if (--g_instances == 0) {
    if (g_keyboardHook) ::UnhookWindowsHookEx(g_keyboardHook);
    if (g_mouseHook) ::UnhookWindowsHookEx(g_mouseHook);
    g_keyboardHook = g_mouseHook = nullptr;
  }
  // The globals are cleared before the window goes, so nothing run during its destruction can
  // reach this half-dead object through them.
  if (g_visible == this) g_visible = nullptr;
  if (g_tip == this) g_tip = nullptr;
  if (m_hWnd) DestroyWindow();
  delete m_pEdit;
  // This comes after the window's destruction, when the buttons' handles are dead and just need
  // detaching.
  RemoveAllButtons();
  delete m_titleFont;
  delete m_textFont;
}

BOOL CQVDataTip::DestroyWindow() {
  if (m_showTimer && m_hWnd) ::KillTimer(m_hWnd, m_showTimer);
  m_showTimer = 0;
  return CWnd::DestroyWindow();
}

void CQVDataTip::PostNcDestroy() {
  if (g_visible == this) g_visible = nullptr;
  m_created = FALSE;
}

const COLORREF* CQVDataTip::GetBkColor() { return g_bk ? g_bk : &g_defaultBk; }
const COLORREF* CQVDataTip::GetTextColor() { return g_text ? g_text : &g_defaultText; }
const COLORREF* CQVDataTip::GetTitleBkColor() { return g_titleBk ? g_titleBk : &g_defaultBk; }
const COLORREF* CQVDataTip::GetTitleTextColor() { return g_titleText ? g_titleText : &g_defaultText; }

// Makes the window hidden and with no height; SetTipText and Layout give it its real size later.
// The first argument isn't used. False when the window can't be made, and then there is no body
// and there are no buttons.
BOOL CQVDataTip::CreateTip(CWnd*, DWORD style) {
  m_style = style;
  m_width = 130;
  m_height = 0;
  RemakeBodyBrush(*GetBkColor());
  m_created = CreateEx(WS_EX_TOOLWINDOW, "CQVDataTip", "", WS_POPUP | WS_CLIPSIBLINGS | WS_BORDER, 0, 0, 130, 0,
                       nullptr, nullptr);
  if (!m_created) return FALSE;
  m_pEdit = new CTipEdit;
  m_pEdit->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
                  CRect(0, 0, m_width, 0), this, DataTipBodyId);
  if (m_textFont) m_pEdit->SetFont(m_textFont, TRUE);
  // The buttons come after the window, because GetButton creates their windows only when the tip
  // has one.
  GetButton(DataTipPinId);
  GetButton(DataTipCloseId);
  return m_created;
}

// Null arguments leave the present setting alone. Fonts are copied and owned by the tip, while the
// colours are kept as the caller's pointers.
void CQVDataTip::SetTipStyle(CFont* textFont, CFont* titleFont, const COLORREF* bk, const COLORREF* text,
                             const COLORREF* titleBk, const COLORREF* titleText) {
  if (bk) g_bk = bk;
  if (text) g_text = text;
  if (titleBk) g_titleBk = titleBk;
  if (titleText) g_titleText = titleText;
  if (titleFont) {
    delete m_titleFont;
    m_titleFont = CopyFont(titleFont);
  }
  if (textFont) {
    delete m_textFont;
    m_textFont = CopyFont(textFont);
    if (m_textFont && m_hWnd) {
      SetFont(m_textFont, TRUE);
      if (m_pEdit && m_pEdit->m_hWnd) m_pEdit->SetFont(m_textFont, TRUE);
      CClientDC dc(this);
      // The old font goes back before the DC is released, as a font still selected can't be
      // deleted properly.
      CFont* old = dc.SelectObject(m_textFont);
      DataTipSettings().lineHeight = dc.GetTextExtent("A").cy;
      dc.SelectObject(old);
    }
    RemakeBodyBrush(*GetBkColor());
  }
  if (m_hWnd) Invalidate();
}

CQelButton* CQVDataTip::FindButton(UINT id) {
  auto it = m_buttons.find(WORD(id));
  return it == m_buttons.end() ? nullptr : it->second;
}

// Creates the button on first use and returns the same object afterwards; ids other than pin and
// close give null.
CQelButton* CQVDataTip::GetButton(UINT id) {
  if (CQelButton* b = FindButton(id)) return b;
  if (id != DataTipPinId && id != DataTipCloseId) return nullptr;
  auto* button = new CQelButton;
  m_buttons[WORD(id)] = button;
  if (m_hWnd) {
    CRect client;
    GetClientRect(&client);
    // Pin at the left, close at the right: in a client area 128 wide, close spans 114 to 128.
    // WM_SIZE moves it when the width changes.
    CRect r = id == DataTipPinId ? CRect(0, 0, 14, 14) : CRect(client.right - 14, 0, client.right, 14);
    button->Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, r, this, id);
    button->SetFlatStyle(3);
    button->LoadBitmaps(id == DataTipPinId ? DataTipPinOpenBitmap : DataTipCloseBitmap);
    button->SetTooltipText(id == DataTipPinId ? PinOpenTip : "关闭提示");
  }
  return button;
}

void CQVDataTip::RemoveAllButtons() {
  for (auto& entry : m_buttons) {
    CQelButton* b = entry.second;
    // The windows go with the tip window; the objects let go of them.
    if (b->m_hWnd && !::IsWindow(b->m_hWnd)) b->Detach();
    delete b;
  }
  m_buttons.clear();
}

// The pin switches the lock on and off and swaps its image and tip text to match. Close hides the
// tip, which also drops the lock.
void CQVDataTip::OnTipButton(UINT id) {
  CQelButton* pin = FindButton(DataTipPinId);
  if (id == DataTipPinId) {
    if (!(m_style & DTF_LOCKED)) {
      m_style |= DTF_LOCKED;
      if (pin) {
        pin->LoadBitmaps(DataTipPinPushedBitmap);
        pin->SetTooltipText(PinLockedTip);
      }
    } else {
      m_style &= ~DTF_LOCKED;
      if (pin) {
        pin->SetTooltipText(PinOpenTip);
        pin->LoadBitmaps(DataTipPinOpenBitmap);
      }
    }
    if (pin && pin->m_hWnd) pin->Invalidate();
  } else if (id == DataTipCloseId) {
    HideTip();
  }
}

// Records the request and usually just starts the timer. The order is fixed: SetTipText lays the
// window out from m_style, m_x and m_y, and the placement below needs the width and height it
// computes.
void CQVDataTip::ShowTip(int x, int y, const CString& title, const CString& text, CWnd* owner, DWORD flags) {
  // A lock set by the user survives a new request, whatever flags that brings.
  m_style = flags | (m_style & DTF_LOCKED);
  // Going through the pin's own handler keeps the button's image in step with the lock.
  if ((flags & DTF_PINNED) && !(m_style & DTF_LOCKED)) OnTipButton(DataTipPinId);
  // A point needs the DTF_ATPOINT flag and a positive x; otherwise the mouse position is used.
  if (!(flags & DTF_ATPOINT) || x <= 0) {
    POINT pt;
    if (!::GetCursorPos(&pt)) return;
    x = pt.x;
    y = pt.y;
  }
  // Repeated mouse messages at the same spot end here, so they don't restart the delay. New text
  // for an unchanged spot is ignored too, unless the request is pinned.
  if (x == m_x && y == m_y && !(flags & DTF_PINNED)) return;
  m_x = x;
  m_y = y;
  m_title = title;
  SetTipText(text);
  if (flags & DTF_PINNED) {
    PopUp();
    return;
  }
  // A locked tip on the screen has its new text already and stays where the user left it.
  if (m_hWnd && IsWindowVisible() && (m_style & DTF_LOCKED)) return;
  if (m_showTimer && m_hWnd) ::KillTimer(m_hWnd, m_showTimer);
  m_showTimer = 0;
  DataTipTunables& t = DataTipSettings();
  if (!(flags & DTF_ATPOINT)) {
    CRect ownerRect;
    if (owner && owner->m_hWnd) owner->GetWindowRect(&ownerRect);
    else ::GetWindowRect(::GetDesktopWindow(), &ownerRect);
    CRect r(x, y, x + m_width + 14, y + m_height + 14);
    r.InflateRect(4, 2);
    if (r.right > ownerRect.right) {
      // Moves the tip left when it would pass the owner's edge. With x 900, width 130 and an owner
      // ending at 1000, r.right is 1048 and m_dx is 1000 - 1048 - 12 = -60. The tip's left edge
      // becomes 900 - 4 - 60 = 836 and its right edge 974.
      m_dx = ownerRect.right - r.right - 12;
      t.flipMarginX = 10;
    } else {
      m_dx = t.gapX;
      t.flipMarginX = 0;
    }
    if (r.bottom > ownerRect.bottom) {
      m_dy = ownerRect.bottom - r.bottom - 12;
      t.flipMarginY = 10;
    } else {
      m_dy = t.gapY;
      t.flipMarginY = 0;
    }
  }
  if (m_hWnd) {
    const UINT_PTR id = UINT_PTR(this);
    // Setting the timer anew at each new position means the tip waits until the mouse rests. The
    // object's address serves as timer id, which OnTimer checks.
    m_showTimer = ::SetTimer(m_hWnd, id, (flags & DTF_ATPOINT) ? 250 : t.hoverDelay, nullptr);
  }
}

void CQVDataTip::SetTipText(CString text) {
  m_text = text;
  CStringArray pieces;
  SplitString(text, "\r", pieces);
  CString longest;
  for (int i = 0; i < pieces.GetSize(); i++) {
    CString piece = pieces[i];
    piece.Remove('\n');
    // The longest line is chosen by its character count, and only that one is measured in pixels.
    // A shorter line of wider letters may therefore wrap.
    if (piece.GetLength() > longest.GetLength()) longest = piece;
  }
  DataTipTunables& t = DataTipSettings();
  int width = m_width;
  if (m_pEdit && m_pEdit->m_hWnd && m_textFont) {
    CClientDC dc(m_pEdit);
    CFont* old = dc.SelectObject(m_textFont);
    CSize size = dc.GetTextExtent(longest.IsEmpty() ? CString("A") : longest);
    dc.SelectObject(old);
    t.lineHeight = size.cy;
    // Text 300 pixels wide gives 316. The limits below then apply: at least 130, at most half the
    // desktop's width.
    width = (longest.IsEmpty() ? 0 : size.cx) + 16;
  }
  CRect desktop;
  ::GetWindowRect(::GetDesktopWindow(), &desktop);
  if (width < 130) width = 130;
  if (width > desktop.Width() / 2) width = desktop.Width() / 2;
  m_width = width;
  int lines = 1;
  if (m_pEdit && m_pEdit->m_hWnd) {
    // The body gets its new width before the text and the line count, because the count depends on
    // where the lines wrap.
    m_pEdit->SetWindowPos(nullptr, 0, 0, width + 4, m_rcEdit.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_pEdit->SetWindowText(text);
    lines = int(m_pEdit->SendMessage(EM_GETLINECOUNT));
    if (lines > t.maxLines) {
      m_pEdit->ShowScrollBar(SB_VERT, TRUE);
      // Past the limit the tip stops growing and the rest is reached by scrolling.
      lines = t.maxLines;
    } else {
      m_pEdit->ShowScrollBar(SB_VERT, FALSE);
    }
  }
  // Three lines of 14 pixels give 3 * 14 + 15 = 57, the 15 being the title strip.
  m_height = lines * t.lineHeight + TitleHeight;
  // A tip at a point is laid out in PopUp, once its alignment is known.
  if (!(m_style & DTF_ATPOINT)) Layout(CPoint(0, 0));
}

void CQVDataTip::Layout(CPoint pt) {
  if (!m_hWnd) return;
  // The point (0, 0) stands for the stored position.
  if (pt == CPoint(0, 0)) pt = CPoint(m_x, m_y);
  if (m_style & DTF_LOCKED) {
    // A locked tip changes size but keeps its place; m_dx and m_dy are not applied.
    SetWindowPos(nullptr, 0, 0, m_width, m_height + 2, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    CRect r(pt.x, pt.y, pt.x + m_width, pt.y + m_height);
    r.InflateRect(4, 2);
    r.OffsetRect(m_dx, m_dy);
    SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  GetClientRect(&m_rcEdit);
  m_rcEdit.top += TitleHeight;
  if (m_pEdit && m_pEdit->m_hWnd) m_pEdit->MoveWindow(&m_rcEdit);
  if (m_style & DTF_LOCKED) {
    CRect strip;
    GetClientRect(&strip);
    // Leaves out the pin button at the left and redraws the rest of the strip, so a new title
    // shows at once.
    strip.left += 15;
    strip.bottom = strip.top + TitleHeight;
    RedrawWindow(&strip);
  }
}

void CQVDataTip::PopUp() {
  if (!m_hWnd) return;
  // Another visible tip goes; this one is only moved, so a pin it was just
  // given by a pinned request stays.
  if (g_visible && g_visible != this) g_visible->HideTip();
  int left = m_x, top = m_y;
  CWnd* main = AfxGetMainWnd();
  // The point is an anchor here: right alignment with x 500 and width 130 starts the tip at 370.
  // If an edge leaves the main window's client area, the tip is shifted by the excess plus 2, so a
  // right edge of 1010 against 1000 gives -12.
  if (m_style & DTF_ATPOINT) {
    CRect mainRect(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    if (main && main->m_hWnd) {
      main->GetClientRect(&mainRect);
      main->ClientToScreen(&mainRect);
    }
    const int w = m_width, h = m_height;
    if (m_style & DTF_RIGHTALIGN) left = m_x - w;
    else if (m_style & DTF_HCENTER) left = m_x - w / 2;
    if (m_style & DTF_BOTTOMALIGN) top = m_y - h;
    else if (m_style & DTF_VCENTER) top = m_y - h / 2;
    const int right = left + w, bottom = top + h;
    m_dx = left < mainRect.left ? mainRect.left - left + 2 : right > mainRect.right ? mainRect.right - right - 2 : 0;
    m_dy = top < mainRect.top ? mainRect.top - top + 2 : bottom > mainRect.bottom ? mainRect.bottom - bottom - 2 : 0;
    Layout(CPoint(left, top));
  }
  // The 4 and 2 match the margin that Layout adds around the tip, so both arrive at the same
  // corner.
  CPoint pos(left - 4 + m_dx, top - 2 + m_dy);
  CSize box(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  if (main && main->m_hWnd) {
    CRect client;
    main->GetClientRect(&client);
    box = client.Size();
  }
  if (pos.x + m_width + 2 > box.cx) pos.x = box.cx - m_width - 2;
  if (pos.y + m_height + 2 > box.cy) pos.y = box.cy - m_height - 2;
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, pos.x, pos.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // The window was shown without being activated, so typing still goes to the window the user was
  // in. Everything is painted at once instead of waiting for the queue.
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  // From now on the hooks act on this tip.
  g_visible = this;
}

// Also cancels a pending show and drops the lock with its pin image, so the next tip starts
// unlocked.
void CQVDataTip::HideTip() {
  if (!m_hWnd) return;
  ShowWindow(SW_HIDE);
  if (m_showTimer) ::KillTimer(m_hWnd, m_showTimer);
  m_showTimer = 0;
  if (m_style & DTF_LOCKED) {
    if (CQelButton* pin = FindButton(DataTipPinId)) {
      pin->LoadBitmaps(DataTipPinOpenBitmap);
      pin->SetTooltipText(PinOpenTip);
    }
    m_style &= ~DTF_LOCKED;
  }
  if (g_visible == this) g_visible = nullptr;
}

void CQVDataTip::OnTimer(UINT_PTR id) {
  if (id != UINT_PTR(this)) return;
  ::KillTimer(m_hWnd, m_showTimer);
  // The timer repeats by nature, so it is stopped on its first tick.
  m_showTimer = 0;
  POINT pt{0, 0};
  // A hover tip appears only if the mouse is exactly where the request was made; after any move
  // the request lapses. A tip at a point doesn't depend on the mouse.
  if ((m_style & DTF_ATPOINT) || (::GetCursorPos(&pt) && pt.x == m_x && pt.y == m_y)) PopUp();
}

// Paints just the title strip, since the edit control covers the rest. The buttons are windows of
// their own.
void CQVDataTip::OnPaint() {
  CPaintDC dc(this);
  CRect strip;
  GetClientRect(&strip);
  strip.bottom = strip.top + TitleHeight;
  dc.FillSolidRect(&strip, *GetTitleBkColor());
  CFont* old = m_titleFont ? dc.SelectObject(m_titleFont) : nullptr;
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(*GetTitleTextColor());
  dc.DrawText(m_title, &strip, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (old) dc.SelectObject(old);
}

LRESULT CQVDataTip::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Here the registered message carries a DataTipInfo in lParam and the owner's handle in wParam;
  // dialogs use the same message to ask for their key. A message number of 0 is ruled out, as it
  // would match WM_NULL.
  if (message == OpenDataTipMessage() && message) {
    auto* info = reinterpret_cast<const DataTipInfo*>(lParam);
    if (!info || info->text.IsEmpty()) return 0;
    ShowTip(0, 0, info->title, info->text, CWnd::FromHandle(HWND(wParam)), 0);
    return 1;
  }
  switch (message) {
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_TIMER:
      OnTimer(UINT_PTR(wParam));
      return 0;
    case WM_LBUTTONDOWN: {
      LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(&pt);
      // Acts as a press on a caption, so the tip can be dragged by its strip although it has no
      // real caption. The message is posted, so this handler returns before the drag begins.
      PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(pt.x, pt.y));
      return r;
    }
    case WM_LBUTTONUP:
      return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      if (m_pEdit && HWND(lParam) == m_pEdit->m_hWnd) {
        ::SetTextColor(HDC(wParam), *GetTextColor());
        ::SetBkColor(HDC(wParam), *GetBkColor());
        // The brush stays the property of this code; the edit control just paints with it.
        return LRESULT(g_bodyBrush);
      }
      break;
    case WM_COMMAND:
      // The range admits more ids than there are buttons; OnTipButton ignores those it doesn't
      // know.
      if (LOWORD(wParam) >= 4096 && LOWORD(wParam) <= 4352 && HIWORD(wParam) == BN_CLICKED) {
        OnTipButton(LOWORD(wParam));
        return 0;
      }
      break;
    case WM_SIZE: {
      LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      const int cx = LOWORD(lParam), cy = HIWORD(lParam);
      CQelButton* close = FindButton(DataTipCloseId);
      if (std::abs(cx) + std::abs(cy) >= 1 && close && close->m_hWnd) {
        CRect client;
        GetClientRect(&client);
        close->SetWindowPos(nullptr, client.right - 14, client.top, 14, 14, SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return r;
    }
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// ---- free functions ---------------------------------------------------------------
CQVDataTip* GetDataTip() {
  if (g_tip && Valid(g_tip)) return g_tip;
  if (g_tip) {
    CQVDataTip* stale = g_tip;
    g_tip = nullptr;
    delete stale;
  }
  auto* tip = new CQVDataTip;
  tip->CreateTip(AfxGetMainWnd(), 0);
  g_tip = tip;
  return tip;
}

void SetDataTipStyle(CFont* textFont, CFont* titleFont, const COLORREF* bk, const COLORREF* text,
                     const COLORREF* titleBk, const COLORREF* titleText) {
  if (CQVDataTip* tip = GetDataTip()) tip->SetTipStyle(textFont, titleFont, bk, text, titleBk, titleText);
}

CQVDataTip* PopupDataTip(int x, int y, CString title, CString text, DWORD flags, CWnd* wnd, BOOL hide) {
  if (hide) {
    // Tests the existing tip directly, since GetDataTip would create one just to hide it.
    if (Valid(g_tip)) g_tip->HideTip();
    return nullptr;
  }
  CQVDataTip* tip = GetDataTip();
  if (!tip) return nullptr;
  // Without DTF_CONFIGTEXT the text is shown as given, even if empty.
  if (!(flags & DTF_CONFIGTEXT)) {
    tip->ShowTip(x, y, title, text, wnd, flags);
    return tip;
  }
  if (wnd && wnd->m_hWnd) {
    if (title.IsEmpty()) wnd->GetWindowText(title);
    if (text.IsEmpty()) {
      CString key;
      key.Format("%i", wnd->GetDlgCtrlID());
      CString section;
      if (CWnd* parent = wnd->GetParent())
        parent->SendMessage(OpenDataTipMessage(), 0, reinterpret_cast<LPARAM>(&section));
      if (section.IsEmpty()) return nullptr;
      // The file's text is cut to 255 characters.
      char value[256] = "";
      ::GetPrivateProfileString(section, key, "", value, sizeof value, DialogTipFilePath());
      text = value;
      // A control without an entry gets one holding its caption, ready to be edited. For control
      // 1001 with the caption "Save", the first hover writes 1001=Save; later hovers read "Save",
      // find it equal to the title and show nothing until someone changes the entry.
      if (text.IsEmpty()) ::WritePrivateProfileString(section, key, title, DialogTipFilePath());
      if (text.CompareNoCase(title) == 0) text.Empty();
    }
  }
  // With no text nothing is shown, but the caller still gets the tip. The main window is passed as
  // owner, so the tip is fitted to its edges and not to the small control's.
  if (!text.IsEmpty()) tip->ShowTip(x, y, title, text, AfxGetMainWnd(), flags);
  return tip;
}
