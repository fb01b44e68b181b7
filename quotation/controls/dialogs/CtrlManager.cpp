/*
 * Replaces the look of push buttons by attaching a drawing object to each window, and detaches it
 * again. SkinAll walks a parent's direct children and SkinControl decides which ones qualify; the
 * manager's map then owns the button objects, keyed by window handle. A skinned button tracks
 * hover and press in its window procedure and invalidates itself, and DrawItem paints from those
 * two flags. Objects must be detached before they are deleted, since deleting an attached one
 * destroys the window.
 */
#include "quotation/controls/dialogs/CtrlManager.h"

#include <strings.h>

#include "quotation/controls/dialogs/DataTip.h"

IMPLEMENT_DYNAMIC(CQelShadeButton, CButton)

// ---- the shade button ----------------------------------------------------------
CQelShadeButton::CQelShadeButton() : m_crText(::GetSysColor(COLOR_BTNTEXT)) {}

BOOL CQelShadeButton::SubclassOwnerDraw(HWND window) {
  BOOL ok = SubclassWindow(window);
  if (ok) ::SetWindowLong(window, GWL_STYLE, ::GetWindowLong(window, GWL_STYLE) | BS_OWNERDRAW);
  return ok;
}

// State 2 while pressed skips the fill, so the colour drawn before it stays, but the frame is
// still drawn.
int CQelShadeButton::DrawBackground(HDC hdc, const RECT& rect, int state) {
  if (!hdc) return 0;
  int color = COLOR_BTNFACE;
  if (state == 1) color = COLOR_WINDOW;
  if (state == 2) color = COLOR_INFOBK;
  if (!(state == 2 && m_bPressed)) ::FillRect(hdc, &rect, ::GetSysColorBrush(color));
  HBRUSH black = ::CreateSolidBrush(RGB(0, 0, 0));
  ::FrameRect(hdc, &rect, black);
  ::DeleteObject(black);
  return 1;
}

void CQelShadeButton::DrawItem(LPDRAWITEMSTRUCT item) {
  // During a press the pushed state must follow the mouse. When the two differ, SetState corrects
  // the button, which makes it redraw, so this call stops without painting.
  if (m_bPressed && ::GetCapture() == m_hWnd) {
    POINT pt;
    ::GetCursorPos(&pt);
    const bool over = ::WindowFromPoint(pt) == m_hWnd;
    const bool pushed = (GetState() & BST_PUSHED) != 0;
    if (over && !pushed) {
      SetState(TRUE);
      return;
    }
    if (!over && pushed) {
      SetState(FALSE);
      return;
    }
  }
  CDC* dc = CDC::FromHandle(item->hDC);
  CString caption;
  GetWindowText(caption);
  dc->SetBkMode(TRANSPARENT);
  HGDIOBJ font = ::GetStockObject(DEFAULT_GUI_FONT);
  HGDIOBJ old = font ? ::SelectObject(item->hDC, font) : nullptr;
  RECT rect = item->rcItem;
  if (item->itemState & ODS_DISABLED) {
    DrawBackground(item->hDC, rect, 0);
    dc->SetTextColor(::GetSysColor(COLOR_GRAYTEXT));
  } else {
    // The layers go on in order: a held button uses the face colour even under the mouse, and the
    // focus colour then covers the hover colour. The caption comes last, or the fills would hide
    // it.
    DrawBackground(item->hDC, rect, (item->itemState & ODS_SELECTED) ? 0 : m_bHover ? 1 : 0);
    if (item->itemState & ODS_FOCUS) DrawBackground(item->hDC, rect, 2);
    dc->SetTextColor(m_crText);
  }
  dc->DrawText(caption, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (old) ::SelectObject(item->hDC, old);
}

LRESULT CQelShadeButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      // DrawBackground fills the whole button, so erasing it first would just flicker.
      return TRUE;
    case BM_SETSTYLE:
      // The dialog manager moves the default-button look between push
      // buttons; an owner-drawn one stays owner-drawn.
      wParam = (wParam & ~WPARAM(0xF)) | BS_OWNERDRAW;
      break;
    case WM_LBUTTONDOWN: {
      // Hover tracking is cancelled for the press; the next mouse move without a press arms it
      // again.
      if (m_bHover) {
        TRACKMOUSEEVENT tme{sizeof tme, TME_CANCEL | TME_LEAVE, m_hWnd, 0};
        if (::TrackMouseEvent(&tme)) m_bHover = FALSE;
      }
      m_bPressed = TRUE;
      LRESULT r = CButton::WindowProc(message, wParam, lParam);
      // A real press carries MK_LBUTTON in wParam, so two zeros mean a press sent by code. No
      // release follows that one, so the click is reported to the parent here. The handle is
      // tested because the base call may have destroyed the window.
      if (wParam == 0 && lParam == 0 && m_hWnd) {
        if (HWND parent = ::GetParent(m_hWnd))
          ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(m_hWnd), BN_CLICKED), 0);
      }
      return r;
    }
    case WM_LBUTTONUP:
      m_bPressed = FALSE;
      Invalidate(TRUE);
      break;
    case WM_LBUTTONDBLCLK:
      // The second press of a double click is handled as an ordinary press, so fast clicking loses
      // no clicks.
      SendMessage(WM_LBUTTONDOWN, wParam, lParam);
      return 0;
    case WM_MOUSEMOVE: {
      CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      PopupDataTip(point.x, point.y, "", m_strTip, DTF_CONFIGTEXT, this, FALSE);
      // Looking up the tip text sends a message to the parent, whose handler may destroy this
      // button.
      if (!m_hWnd) return 0;
      // Dragging off a held button releases its look and dragging back pushes it in again, as long
      // as it holds the capture.
      if (m_bPressed && ::GetCapture() == m_hWnd) {
        POINT screen = point;
        ClientToScreen(&screen);
        const bool over = ::WindowFromPoint(screen) == m_hWnd;
        const bool pushed = (GetState() & BST_PUSHED) != 0;
        if (over != pushed) {
          SetState(over);
          Invalidate(TRUE);
        }
      } else if (!m_bHover) {
        // The system reports one WM_MOUSELEAVE per request, so tracking is asked for anew each
        // time hover begins.
        TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, m_hWnd, 0};
        if (::TrackMouseEvent(&tme)) {
          m_bHover = TRUE;
          Invalidate(TRUE);
        }
      }
      break;
    }
    case WM_KILLFOCUS:
      if (::GetCapture() == m_hWnd) {
        ::ReleaseCapture();
        m_bPressed = FALSE;
      }
      break;
    case WM_MOUSELEAVE:
      m_bHover = FALSE;
      Invalidate(TRUE);
      return 0;
    default:
      break;
  }
  return CButton::WindowProc(message, wParam, lParam);
}

// ---- the manager ----------------------------------------------------------------
CQelCtrlManager::~CQelCtrlManager() {
  for (auto& entry : m_map) {
    if (entry.second->m_hWnd) entry.second->Unsubclass();
    delete entry.second;
  }
}

// Of the low four style bits, the values 0, 1 and 8 pass. The test for bit 2 rejects check boxes,
// for instance, bit 4 rejects three-state buttons, and the pair 9 rejects automatic radio buttons.
// Owner-drawn buttons (0xB) fail as well, so a skinned button isn't taken twice.
bool CQelCtrlManager::IsPlainPushButton(DWORD style) {
  if ((style & 0xB) == 0xB || (style & 7) == 7 || (style & BS_FLAT) || (style & 3) == 3 || (style & 2) ||
      (style & 5) == 5 || (style & 9) == 9 || (style & 4))
    return false;
  return true;
}

CQelShadeButton* CQelCtrlManager::Find(HWND window) const {
  auto it = m_map.find(window);
  return it == m_map.end() ? nullptr : it->second;
}

void CQelCtrlManager::SkinAll(CWnd* parent) {
  if (!parent || !parent->m_hWnd) return;
  for (HWND child = ::GetWindow(parent->m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (!(::GetWindowLong(child, GWL_STYLE) & WS_CHILD)) continue;
    char name[65] = "";
    ::GetClassName(child, name, 64);
    // Nested dialogs are passed over by their class name, and their own children aren't visited.
    if (strcasecmp(name, "#32770") == 0) continue;
    SkinControl(CWnd::FromHandle(child), name);
  }
}

int CQelCtrlManager::SkinControl(CWnd* window, LPCSTR className) {
  if (!window || !window->m_hWnd) return 0;
  HWND h = window->m_hWnd;
  // A window already tied to a permanent object, such as a dialog's member control, can't take a
  // second one and keeps its own.
  if (CWnd::FromHandlePermanent(h) || m_map.count(h)) return 0;
  char name[65] = "";
  if (className) {
    strncpy(name, className, 64);
  } else {
    ::GetClassName(h, name, 64);
  }
  if (strcasecmp(name, "Button") != 0) return 0;
  if (!IsPlainPushButton(DWORD(::GetWindowLong(h, GWL_STYLE)))) return 0;
  auto* button = new CQelShadeButton;
  if (!button->SubclassOwnerDraw(h)) {
    delete button;
    return 0;
  }
  // From here the map owns the object, until UnskinControl, UnskinAll or the destructor deletes
  // it.
  m_map[h] = button;
  return 1;
}

int CQelCtrlManager::UnskinControl(CWnd* window) {
  if (!window) return 0;
  auto it = m_map.find(window->m_hWnd);
  if (it == m_map.end()) return 0;
  CQelShadeButton* button = it->second;
  m_map.erase(it);
  if (button->m_hWnd) button->Unsubclass();
  delete button;
  return 1;
}

// Walks the windows, not the map, so erasing an entry doesn't disturb the walk. Call it while the
// children exist: a button that is no longer under this parent isn't found.
void CQelCtrlManager::UnskinAll(CWnd* parent) {
  if (m_map.empty() || !parent || !parent->m_hWnd) return;
  for (HWND child = ::GetWindow(parent->m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (!(::GetWindowLong(child, GWL_STYLE) & WS_CHILD)) continue;
    auto it = m_map.find(child);
    if (it == m_map.end()) continue;
    CQelShadeButton* button = it->second;
    m_map.erase(it);
    if (button->m_hWnd) button->Unsubclass();
    delete button;
  }
}

void AFXAPI DDX_QelControl(CDataExchange* dx, int id, CWnd& control) {
  // Data exchange runs on each UpdateData, but a control is attached once; later passes end here.
  if (control.m_hWnd) return;
  HWND h = dx->PrepareCtrl(id);
  if (!h) return;
  BOOL ok;
  // A shade button also needs the owner-draw style, without which DrawItem would not be called.
  if (auto* shade = dynamic_cast<CQelShadeButton*>(&control)) ok = shade->SubclassOwnerDraw(h);
  else ok = control.SubclassWindow(h);
  if (!ok) AfxThrowNotSupportedException();
}
