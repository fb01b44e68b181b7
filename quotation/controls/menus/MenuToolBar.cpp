/*
 * Draws a menu bar as a child window and opens the submenus of a loaded menu under its items.
 * Opening is indirect: mouse and key handlers call RequestPopup, which records the position and
 * posts messages, and the bar's WM_RBUTTONDOWN then runs TrackPopup. While a popup is up, a
 * message filter hook watches its menu loop and asks for a neighbour on arrow keys or mouse
 * movement; a keyboard hook handles Alt outside it. Both hooks find the bar through g_pMenuToolBar
 * and share the open position and mode flags as globals, so they serve one bar at a time on its
 * own thread.
 */
#include "quotation/controls/menus/MenuToolBar.h"

#include <algorithm>

#include "quotation/foundation/helpers/Drawing.h"

IMPLEMENT_DYNAMIC(CMenuToolBar, CWnd)

CMenuToolBar* g_pMenuToolBar = nullptr;
// Position of the popup that is open or asked for. RequestPopup sets it before the popup appears;
// -1 means none.
int g_nOpenMenuIndex = -1;
bool g_bMenuOpenRequest = false;
// TrackPopup clears this before its menu loop and reads it afterwards. The arrow keys set it in
// between, which keeps the highlight although the cursor is not over the bar.
bool g_bMenuOpenedByKey = false;
bool g_bMenuKeyMode = false;

namespace {
HHOOK g_keyboardHook = nullptr;
HHOOK g_msgFilterHook = nullptr;
// A popup opened by Alt with a letter opens on its first item: a Down stroke
// is queued for its menu loop as it starts.
bool g_selectFirstOnOpen = false;

// Opening and cancelling must agree on the owner: WM_CANCELMODE ends a menu loop only at the
// window that owns the menu, so TrackPopup, RequestPopup and ClosePopup all ask here.
CWnd* PopupOwner(CWnd* bar) {
  CWnd* main = AfxGetMainWnd();
  return main && main->m_hWnd ? main : bar->GetTopLevelParent();
}

bool CursorOverBar(CMenuToolBar* bar) {
  POINT pt;
  ::GetCursorPos(&pt);
  // Asks for the topmost window at the point, so a popup lying over the bar does not count as the
  // bar.
  return ::WindowFromPoint(pt) == bar->m_hWnd;
}
}  // namespace

CMenuToolBar::~CMenuToolBar() {
  // Destroying the window runs WM_DESTROY in WindowProc, which removes the keyboard hook and
  // empties the mnemonic table. That has to come before the items are deleted, as the table points
  // into their array.
  if (m_hWnd) DestroyWindow();
  if (m_hFont) ::DeleteObject(m_hFont);
  delete[] m_pItems;
  if (g_pMenuToolBar == this) g_pMenuToolBar = nullptr;
}

BOOL CMenuToolBar::Create(CWnd* parent, UINT id, UINT menuId) {
  if (!m_menu.LoadMenu(menuId)) return 0;
  int count = m_menu.GetMenuItemCount();
  if (count <= 0) {
    m_menu.DestroyMenu();
    return 0;
  }
  if (m_hFont) ::DeleteObject(m_hFont);
  m_hFont = CreateFontHandle(12, "宋体", 0);
  // The items are measured before the bar's window exists, because its size follows from them;
  // hence a screen DC with the bar's font.
  CClientDC screen(nullptr);
  HGDIOBJ oldFont = m_hFont ? ::SelectObject(screen.m_hDC, m_hFont) : nullptr;
  delete[] m_pItems;
  m_pItems = new CTitleMenuItem[count];
  m_nItems = count;
  m_mnemonics.RemoveAll();
  int x = 0;
  for (int i = 0; i < count; ++i) {
    CTitleMenuItem& item = m_pItems[i];
    m_menu.GetMenuString(i, item.m_text, MF_BYPOSITION);
    CRect r(0, 0, 0, 0);
    screen.DrawText(item.m_text, &r, DT_CALCRECT | DT_SINGLELINE);
    // The text is drawn centred, so the 18 pixels leave 9 on each side. A text 40 wide makes an
    // item of 58, and the next one starts at 58.
    r.right += 18;
    r.bottom = r.top + 30;
    r.OffsetRect(x, 0);
    x += r.Width();
    item.m_rect = r;
    item.m_position = i;
    // The last ampersand counts: a text ending in "(&F)" registers F. The character is stored as
    // written while the keyboard hook looks up capitals, and of two items with the same character
    // the later one wins.
    int amp = item.m_text.ReverseFind('&');
    // A text ending in an ampersand registers its terminating zero.
    if (amp >= 0) m_mnemonics.SetAt(BYTE(amp + 1 < item.m_text.GetLength() ? item.m_text[amp + 1] : 0), &item);
  }
  if (oldFont) ::SelectObject(screen.m_hDC, oldFont);
  CRect bar(0, 0, m_pItems[count - 1].m_rect.right, m_pItems[count - 1].m_rect.bottom);
  BOOL created = CWnd::Create(nullptr, "菜单栏", WS_CHILD | WS_VISIBLE, bar, parent, id);
  g_pMenuToolBar = this;
  InstallMenuKeyboardHook();
  return created;
}

// PtInRect leaves out the right and bottom edges, so a point on the edge shared by two items
// belongs to the right-hand one.
CTitleMenuItem* CMenuToolBar::HitTest(CPoint point) {
  for (int i = 0; i < m_nItems; ++i)
    if (m_pItems[i].m_rect.PtInRect(point)) return &m_pItems[i];
  return nullptr;
}

void CMenuToolBar::SetItemState(CTitleMenuItem* item, int state) {
  if (!item) return;
  // Resetting the former item first keeps one highlight on the bar, and also works when item is
  // the current one. A null item returns above and changes nothing.
  if (m_pCurrent) m_pCurrent->SetState(CTitleMenuItem::Normal);
  m_pCurrent = item;
  item->SetState(state);
  if (m_hWnd) InvalidateRect(nullptr, FALSE);
}

void CMenuToolBar::SetItemStateAt(int position, int state) { SetItemState(Item(position), state); }

// A popup may still be running its own menu loop, so nothing is opened here. The posted
// WM_CANCELMODE ends that loop, and the message posted after it makes the bar open the recorded
// position.
void CMenuToolBar::RequestPopup(int position) {
  g_bMenuOpenRequest = true;
  g_nOpenMenuIndex = position;
  PopupOwner(this)->PostMessage(WM_CANCELMODE);
  PostMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(400, 400));
}

void CMenuToolBar::TrackPopup() {
  // The filter hook lives only as long as the popup: it is set before the blocking TrackPopupMenu
  // call and removed right after it.
  if (!g_msgFilterHook)
    g_msgFilterHook = ::SetWindowsHookEx(WH_MSGFILTER, MenuMsgFilterProc, nullptr, ::GetCurrentThreadId());
  CTitleMenuItem* item = Item(g_nOpenMenuIndex);
  CMenu* popup = item ? m_menu.GetSubMenu(g_nOpenMenuIndex) : nullptr;
  if (popup) {
    // A copy, since ClientToScreen changes it and the item's own rectangle must stay in client
    // coordinates for hit tests and painting.
    CRect r = item->m_rect;
    ClientToScreen(&r);
    g_bMenuOpenedByKey = false;
    if (g_selectFirstOnOpen) {
      ::keybd_event(VK_DOWN, 0, 0, 0);
      ::keybd_event(VK_DOWN, 0, KEYEVENTF_KEYUP, 0);
    }
    g_selectFirstOnOpen = false;
    // Returns when the menu closes. Without TPM_RETURNCMD the chosen command goes to the owner
    // window as WM_COMMAND.
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, r.left, r.bottom, PopupOwner(this));
  }
  if (g_msgFilterHook) ::UnhookWindowsHookEx(g_msgFilterHook);
  g_msgFilterHook = nullptr;
  // The bar may have been destroyed during the menu loop, so the handle is tested first. The
  // highlight goes unless an arrow key was used or the cursor is on the bar, where the next popup
  // is likely to follow.
  if (!g_bMenuOpenedByKey && m_hWnd && !CursorOverBar(this)) ResetMenuMode();
  g_bMenuOpenedByKey = false;
}

void CMenuToolBar::ClosePopup() {
  PopupOwner(this)->PostMessage(WM_CANCELMODE);
  // Needs the open position, so it comes before the reset to -1.
  SetItemStateAt(g_nOpenMenuIndex, CTitleMenuItem::Hot);
  g_nOpenMenuIndex = -1;
}

void CMenuToolBar::ResetMenuMode() {
  if (m_pCurrent) m_pCurrent->SetState(CTitleMenuItem::Normal);
  m_pCurrent = nullptr;
  g_bMenuKeyMode = false;
  m_bMenuMode = FALSE;
  m_nReleaseCount = 0;
  if (m_hWnd) InvalidateRect(nullptr, FALSE);
}

void CMenuToolBar::FocusItem(int position) {
  SetItemStateAt(position, CTitleMenuItem::Hot);
  // With the focus on the bar, WM_KILLFOCUS can end keyboard mode as soon as the user goes
  // elsewhere.
  SetFocus();
}

void CMenuToolBar::SelectPrevItem() {
  // With no current item both directions start at item 0. Otherwise they wrap: of three items,
  // left of 0 is 2 and right of 2 is 0.
  int at = m_pCurrent ? m_pCurrent->m_position - 1 : 0;
  if (at < 0) at = m_nItems - 1;
  SetItemStateAt(at, CTitleMenuItem::Hot);
}

void CMenuToolBar::SelectNextItem() {
  int at = m_pCurrent ? m_pCurrent->m_position + 1 : 0;
  if (at >= m_nItems) at = 0;
  SetItemStateAt(at, CTitleMenuItem::Hot);
}

void CMenuToolBar::OpenHotItem() {
  if (!m_pCurrent) return;
  RequestPopup(m_pCurrent->m_position);
  SetItemState(m_pCurrent, CTitleMenuItem::Pressed);
}

void CMenuToolBar::OpenPrevPopup() {
  // Counts from the open popup, not from the highlighted item. RequestPopup then overwrites the
  // open position, so it is read first.
  int at = g_nOpenMenuIndex - 1;
  if (at < 0) at = m_nItems - 1;
  RequestPopup(at);
  SetItemStateAt(at, CTitleMenuItem::Pressed);
}

void CMenuToolBar::OpenNextPopup() {
  int at = g_nOpenMenuIndex + 1;
  if (at >= m_nItems) at = 0;
  RequestPopup(at);
  SetItemStateAt(at, CTitleMenuItem::Pressed);
}

CTitleMenuItem* CMenuToolBar::LookupMnemonic(char c) {
  CTitleMenuItem* item = nullptr;
  // The cast matches the key made in Create; a plain char above 127 could be negative and miss.
  return m_mnemonics.Lookup(BYTE(c), item) ? item : nullptr;
}

void CMenuToolBar::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CDC memory;
  // The bar is composed in memory and copied in one step, so the background is never seen without
  // its items.
  memory.CreateCompatibleDC(&paint);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&paint, std::max<int>(client.Width(), 1), std::max<int>(client.Height(), 1));
  CBitmap* oldBitmap = memory.SelectObject(&bitmap);
  memory.FillSolidRect(&client, m_clrBack);
  memory.SetBkMode(TRANSPARENT);
  HGDIOBJ oldFont = m_hFont ? ::SelectObject(memory.m_hDC, m_hFont) : nullptr;
  for (int i = 0; i < m_nItems; ++i) {
    const CTitleMenuItem& item = m_pItems[i];
    COLORREF text = m_clrText, fill = m_clrBack, frame = m_clrBack;
    if (item.IsState(CTitleMenuItem::Hot)) text = m_clrTextHot, fill = m_clrFillHot, frame = m_clrFrameHot;
    // Tested after Hot, so the pressed colours win if both tests hold.
    if (item.IsState(CTitleMenuItem::Pressed))
      text = m_clrTextPressed, fill = m_clrFillPressed, frame = m_clrFramePressed;
    CRect r = item.m_rect;
    memory.FillSolidRect(&r, fill);
    CBrush frameBrush(frame);
    memory.FrameRect(&r, &frameBrush);
    memory.SetTextColor(text);
    memory.DrawText(item.m_text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  if (oldFont) ::SelectObject(memory.m_hDC, oldFont);
  paint.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  // The bitmap is declared after the memory DC and so destroyed before it; it has to be out of the
  // DC by then.
  memory.SelectObject(oldBitmap);
}

LRESULT CMenuToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The casts to short keep coordinates left of or above the bar negative.
  CPoint point(short(LOWORD(lParam)), short(HIWORD(lParam)));
  switch (message) {
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_DESTROY:
      RemoveMenuKeyboardHook();
      m_mnemonics.RemoveAll();
      m_menu.DestroyMenu();
      break;
    case WM_MOUSEMOVE: {
      // Windows sends one WM_MOUSELEAVE for each request, so tracking is asked for again at the
      // first move after a leave.
      if (!m_bTrackingLeave) {
        TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 1};
        ::TrackMouseEvent(&tme);
        m_bTrackingLeave = TRUE;
      }
      if (m_bButtonHeld) break;
      CTitleMenuItem* hit = HitTest(point);
      // In menu mode the item under the cursor shows as pressed, otherwise as hot.
      if (hit && hit != m_pCurrent) SetItemState(hit, m_bMenuMode ? CTitleMenuItem::Pressed : CTitleMenuItem::Hot);
      m_pCurrent = hit;
      break;
    }
    case WM_MOUSELEAVE:
      // In menu mode the cursor leaves the bar for the popup, so the highlight stays on its item.
      if (!m_bMenuMode) {
        if (m_pCurrent) m_pCurrent->SetState(CTitleMenuItem::Normal);
        m_pCurrent = nullptr;
        InvalidateRect(nullptr, FALSE);
      }
      m_bTrackingLeave = FALSE;
      m_bButtonHeld = FALSE;
      break;
    case WM_LBUTTONDOWN:
      g_bMenuOpenedByKey = false;
      SetFocus();
      m_bButtonHeld = TRUE;
      if (m_pCurrent) {
        // A press in menu mode ends the mode and asks for no new popup; otherwise it starts the
        // mode. The request is only posted, so the item is shown as pressed before its menu opens.
        if (m_bMenuMode) {
          m_bMenuMode = FALSE;
        } else {
          m_bMenuMode = TRUE;
          RequestPopup(m_pCurrent->m_position);
        }
        SetItemState(m_pCurrent, CTitleMenuItem::Pressed);
      }
      break;
    case WM_LBUTTONUP:
      // Alt with a letter sets the count to 1. From then until ResetMenuMode, button releases are
      // merely counted and neither end menu mode nor change the highlight.
      if (m_nReleaseCount == 0) {
        m_bMenuMode = FALSE;
        SetItemState(m_pCurrent, CTitleMenuItem::Hot);
      } else {
        ++m_nReleaseCount;
      }
      m_bButtonHeld = FALSE;
      break;
    case WM_RBUTTONDOWN:
      if (g_bMenuOpenRequest) {
        TrackPopup();
        // The menu loop may have outlived the window, hence the test of the handle.
        if (m_hWnd) SendMessage(WM_RBUTTONUP, wParam, lParam);
      }
      return 0;
    case WM_KILLFOCUS:
      g_bMenuOpenedByKey = false;
      ResetMenuMode();
      break;
    case WM_USER + 1: {
      if (CTitleMenuItem* item = Item(g_nOpenMenuIndex)) {
        // Changes the item alone: m_pCurrent and the menu mode stay as they are.
        item->SetState(CTitleMenuItem::Normal);
        InvalidateRect(nullptr, FALSE);
      }
      return 0;
    }
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// ---- hooks -------------------------------------------------------------------
void InstallMenuKeyboardHook() {
  // Removing first means that a second Create replaces the hook and does not leave two running.
  RemoveMenuKeyboardHook();
  g_keyboardHook = ::SetWindowsHookEx(WH_KEYBOARD, MenuKeyboardHookProc, nullptr, ::GetCurrentThreadId());
}

void RemoveMenuKeyboardHook() {
  if (g_keyboardHook) ::UnhookWindowsHookEx(g_keyboardHook);
  g_keyboardHook = nullptr;
}

LRESULT CALLBACK MenuKeyboardHookProc(int code, WPARAM wParam, LPARAM lParam) {
  CMenuToolBar* bar = g_pMenuToolBar;
  if (code == HC_ACTION && bar && bar->m_hWnd) {
    // Bit 31 is set for a release, bit 30 when the key was already down and bit 29 while Alt is
    // held.
    bool released = (lParam & 0x80000000) != 0;
    bool repeat = (lParam & 0x40000000) != 0;
    bool alt = (lParam & 0x20000000) != 0;
    UINT vk = UINT(wParam);
    if (!released) {
      // Leaving out repeats makes a held key ask for its popup once.
      if (alt && !repeat && ((vk >= 'A' && vk <= 'Z') || (vk >= 'a' && vk <= 'z'))) {
        char letter = char(vk >= 'a' ? vk - 'a' + 'A' : vk);
        if (CTitleMenuItem* item = bar->LookupMnemonic(letter)) {
          g_bMenuOpenedByKey = true;
          bar->RequestPopup(item->m_position);
          // Set after the request without harm, since the posted message is handled only once this
          // hook has returned.
          g_selectFirstOnOpen = true;
          bar->SetItemState(item, CTitleMenuItem::Pressed);
          bar->m_nReleaseCount = 1;
          bar->SetFocus();
          // A nonzero result swallows the key, so the focused window does not see it as well. A
          // letter with no item falls through to the next hook.
          return 1;
        }
      } else if (g_bMenuKeyMode) {
        // Left and Right move the highlight and still travel on, while Down is swallowed once it
        // has opened the item.
        if (vk == VK_LEFT) bar->SelectPrevItem();
        if (vk == VK_RIGHT) bar->SelectNextItem();
        if (vk == VK_DOWN && !g_bMenuOpenRequest) {
          bar->OpenHotItem();
          return 1;
        }
      }
    } else if (vk == VK_MENU && bar->InMenuMode()) {
      // Alt's release toggles keyboard mode; that release is the bar's own.
      g_bMenuKeyMode = !g_bMenuKeyMode;
      if (g_bMenuKeyMode) bar->FocusItem(0);
      else bar->ResetMenuMode();
      return 1;
    }
    // Every other key release goes on to its window.
  }
  return ::CallNextHookEx(g_keyboardHook, code, wParam, lParam);
}

LRESULT CALLBACK MenuMsgFilterProc(int code, WPARAM wParam, LPARAM lParam) {
  CMenuToolBar* bar = g_pMenuToolBar;
  // For a message filter hook lParam points to the MSG that the menu loop is about to handle;
  // returning 1 keeps it from the menu.
  const MSG* msg = reinterpret_cast<const MSG*>(lParam);
  if (code >= 0 && bar && bar->m_hWnd && msg) {
    // With Alt still held the keys arrive as system keys.
    if (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) {
      switch (msg->wParam) {
        case VK_ESCAPE:
          bar->ClosePopup();
          return 1;
        case VK_LEFT:
        case VK_RIGHT:
          g_bMenuOpenedByKey = true;
          // With the cursor over the bar the key is swallowed but switches nothing.
          if (!CursorOverBar(bar)) {
            if (msg->wParam == VK_LEFT) bar->OpenPrevPopup();
            else bar->OpenNextPopup();
          }
          return 1;
      }
    } else if (msg->message == WM_MOUSEMOVE) {
      // MSG holds screen coordinates, while HitTest expects the bar's own.
      CPoint pt = msg->pt;
      bar->ScreenToClient(&pt);
      CTitleMenuItem* item = bar->HitTest(pt);
      // RequestPopup records the new position at once, so further moves over the same item do not
      // ask again.
      if (item && item->m_position != g_nOpenMenuIndex) {
        bar->RequestPopup(item->m_position);
        bar->SetItemState(item, CTitleMenuItem::Pressed);
        return 1;
      }
    }
  }
  return ::CallNextHookEx(g_msgFilterHook, code, wParam, lParam);
}
