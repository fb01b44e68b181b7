#include "quotation/controls/menus/ButtonXP.h"

#include "quotation/controls/dialogs/SheetBases.h"
#include "quotation/controls/menus/DrawUtils.h"
#include "quotation/controls/menus/MenuXP.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/TextHelpers.h"

IMPLEMENT_DYNAMIC(CButtonXP, CButton)

namespace {
ButtonXPHost g_standIn;
ButtonXPHost* g_host = nullptr;
}  // namespace

ButtonXPHost& GetButtonXPHost() { return g_host ? *g_host : g_standIn; }
void SetButtonXPHost(ButtonXPHost* host) { g_host = host; }

UINT ButtonXPHost::TrackMenu(CMenu& menu, UINT flags, CPoint at, CWnd* owner) {
  CQelMenu tracked;
  tracked.Attach(menu.m_hMenu);
  UINT r = UINT(tracked.TrackPopupMenu(flags, at.x, at.y, owner));
  // The handle belongs to the caller's menu and is only lent to tracked. Without the Detach the
  // destructor of tracked would destroy it while that menu still holds it.
  tracked.Detach();
  return r;
}

void CButtonXP::PreSubclassWindow() {
  CButton::PreSubclassWindow();
  // The low four bits hold the button type as a number, not as flags, so they are cleared first:
  // type 6 (BS_AUTO3STATE) merged with 11 (BS_OWNERDRAW) would give 15.
  ModifyStyle(0x0F, BS_OWNERDRAW);
  m_hover.SetOwner(m_hWnd, CHoverTrack::RepaintOwner);
}

void CButtonXP::DrawItem(LPDRAWITEMSTRUCT item) {
  CRect clip;
  ::GetClipBox(item->hDC, &clip);
  CBufferDC dc(item->hDC, clip);
  CFont* oldFont = dc.SelectObject(CFont::FromHandle(HFONT(::GetStockObject(DEFAULT_GUI_FONT))));
  const bool disabled = (item->itemState & ODS_DISABLED) != 0;
  const bool pressed = (item->itemState & ODS_SELECTED) != 0;
  const bool hover = m_hover.IsHovering();
  COLORREF pen, brush;
  // Disabled wins over hover and press. Here pen and brush are equal, so the rectangle shows no
  // border; a lightness of 200 moves 20 percent of the way to 255 and becomes 211.
  if (disabled || (!hover && !pressed)) {
    pen = brush = ShadeColor(::GetSysColor(COLOR_BTNFACE), 20, 0);
  } else {
    pen = ::GetSysColor(COLOR_HIGHLIGHT);
    brush = pressed ? ShadeColor(::GetSysColor(COLOR_HIGHLIGHT), 50, -50)
                    : ShadeColor(::GetSysColor(COLOR_HIGHLIGHT), 80, -66);
  }
  const COLORREF text = disabled  ? ::GetSysColor(COLOR_GRAYTEXT)
                        : pressed ? COLORREF(0xF0F0F0)
                        : hover   ? COLORREF(0x000000)
                                  : ::GetSysColor(COLOR_BTNTEXT);
  CRect rect(item->rcItem);
  {
    // The block ends the life of pen and brush early, and both are selected out before that, since
    // a GDI object must not be deleted while a DC holds it.
    CPen p(PS_SOLID, 1, pen);
    CBrush b(brush);
    CPen* op = dc.SelectObject(&p);
    CBrush* ob = dc.SelectObject(&b);
    dc.Rectangle(&rect);
    dc.SelectObject(op);
    dc.SelectObject(ob);
  }
  dc.SetBkMode(TRANSPARENT);
  CString caption;
  GetWindowText(caption);
  if (hover) {
    // the caption stands out above its shadow
    CRect shadow = rect;
    shadow.OffsetRect(1, 1);
    dc.SetTextColor(0xB4B4B4);
    dc.DrawText(caption, &shadow, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The frame is already drawn, so only the caption moves. It ends up two pixels up and left of
    // its shadow.
    rect.OffsetRect(-1, -1);
  }
  dc.SetTextColor(text);
  dc.DrawText(caption, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  dc.SelectObject(oldFont);
}

// A true result makes WindowProc swallow the press, so CButton never starts a click. That also
// holds when the menu fails to load or the user chooses nothing.
bool CButtonXP::OnLButtonDown() {
  ButtonXPHost& host = GetButtonXPHost();
  CRect window;
  GetWindowRect(&window);
  const CPoint at(window.left, window.bottom);
  CWnd* child = host.ActiveChildFrame();
  switch (m_nCommand) {
    case ID_ANALYSIS_PERIOD: {
      CMenu periods;
      if (!periods.LoadMenu(PeriodMenuId)) return true;
      CMenu* popup = periods.GetSubMenu(0);
      if (!popup) return true;
      short type = 0;
      // The top four bits of the type must be 8. A short such as 0x8100 is negative and widens to
      // 0xFFFF8100, but the mask still leaves 0x8000.
      const bool forex = child && host.CurrentStockType(child, type) && (type & 0xF000) == 0x8000;
      if (!forex) popup->DeleteMenu(Period180Minutes, MF_BYCOMMAND);
      const UINT chosen = host.TrackMenu(*popup, TPM_RIGHTBUTTON | TPM_RETURNCMD, at, child);
      if (chosen && child) child->SendMessage(WM_COMMAND, chosen);
      return true;
    }
    case ID_TREND_INDICATORS:
    case ID_OSCILLATORS:
    case ID_VOLUME_INDICATORS: {
      if (!child) return true;
      CMenu menu;
      menu.CreatePopupMenu();
      host.BuildIndicatorMenu(menu, m_nCommand);
      SetOwnerDrawMenu(child, menu.m_hMenu, true, false);
      // TPM_NONOTIFY keeps the menu from notifying the child frame, which gets the formula message
      // below instead of a command.
      const UINT chosen = host.TrackMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at, child);
      if (!chosen) return true;
      CString text;
      menu.GetMenuString(chosen, text, MF_BYCOMMAND);
      // an item is the indicator list's entry, the formula's name and its
      // description after a tab: the name is the formula, as the menu's
      // own command takes it
      CStringArray parts;
      // An entry that does not split into two parts, or whose name the host does not know, sends
      // nothing.
      if (SplitString(text, "\t", parts) >= 2)
        if (void* formula = host.FindIndicator(parts[0]))
          child->SendMessage(RegisteredMessage(MessageId::CompileDragData), DragFormulaKind, LPARAM(formula));
      return true;
    }
    case ID_MARKET_KINDS: {
      CMenu menu;
      menu.CreatePopupMenu();
      host.BuildMarketKindMenu(menu);
      const UINT chosen = host.TrackMenu(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD, at, child);
      if (chosen && child) child->SendMessage(WM_COMMAND, chosen);
      return true;
    }
    default:
      return false;
  }
}

LRESULT CButtonXP::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE: {
      LRESULT r = CButton::WindowProc(message, wParam, lParam);
      m_hover.NoteMouseMove(m_hWnd);
      return r;
    }
    case WM_MOUSELEAVE:
      m_hover.NoteMouseLeave(m_hWnd);
      return 0;
    case WM_LBUTTONDOWN:
      if (OnLButtonDown()) return 0;
      break;
    default:
      break;
  }
  return CButton::WindowProc(message, wParam, lParam);
}
