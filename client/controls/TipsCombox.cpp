/*
 * Adds hover tips and disabled entries to a combo box. The combos share one popup tip window, one
 * font and the maps that lead from a subclassed window to its former procedure and its owner.
 * Mouse messages of the list and the edit part arrive in static procedures, which look up the
 * owner, let it choose and place the tip, and pass on to the former procedure what they do not
 * swallow. Hover and leave notices plus the mouse capture decide when a tip appears and goes; a
 * timer hides it as well.
 */
#include "client/controls/TipsCombox.h"

#include <map>

#include "client/controls/DrawHelpers.h"
#include "client/controls/SchemeLink.h"

namespace {
constexpr UINT kTipTextFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;  // 0x825
// With DT_CALCRECT the text is only measured, not drawn.
constexpr UINT kTipsMeasureFormat =
    DT_CALCRECT | DT_WORDBREAK | DT_SINGLELINE | DT_CENTER | DT_NOPREFIX | DT_EDITCONTROL | DT_VCENTER;  // 0x2C35
constexpr COLORREF kTipBackground = 0x00FFFFFF;
constexpr COLORREF kTipFrame = 0x00000000;
constexpr int kTipMargin = 2;
constexpr int kListTipOffsetX = 2;
constexpr int kListTipOffsetY = 20;

// What every tips combo of the process shares.
struct SharedTipState {
  HWND tipWindow = nullptr;
  HFONT font = nullptr;
  // Holds an entry for each window subclassed here, the tip window included; CallPrevious depends
  // on it.
  std::map<HWND, WNDPROC> previousProcedures;
  // Combo parts only; the tip window has no owner.
  std::map<HWND, CTipsCombox*> owners;
  // The list entry whose tip was last shown, -1 for none. It keeps moves within one entry from
  // showing the tip again.
  int shownEntry = -1;
  // Nonzero from the request for hover and leave notices until a leave is handled.
  int trackingArmed = 0;
};

SharedTipState& Shared() {
  static SharedTipState state;
  return state;
}

void KeepOnDesktop(RECT& rect) {
  RECT desktop;
  ::GetClientRect(::GetDesktopWindow(), &desktop);
  const int width = rect.right - rect.left;
  // The right edge is corrected first and the left last, so a tip wider than the desktop keeps its
  // beginning visible. On a desktop 1920 wide, 1900 to 2000 becomes 1820 to 1920. The vertical
  // position is not changed.
  if (rect.right > desktop.right) {
    rect.right = desktop.right;
    rect.left = rect.right - width;
  }
  if (rect.left < desktop.left) {
    rect.left = desktop.left;
    rect.right = rect.left + width;
  }
}

// The bounds come by value, so the caller's rectangle stays as it was and the measured one is
// returned.
RECT MeasureText(HWND window, const CString& text, RECT bounds, UINT format) {
  HDC dc = ::GetDC(Shared().tipWindow ? Shared().tipWindow : window);
  HGDIOBJ old = ::SelectObject(dc, Shared().font);
  ::DrawText(dc, text.GetString(), text.GetLength(), &bounds, format);
  ::SelectObject(dc, old);
  ::ReleaseDC(Shared().tipWindow ? Shared().tipWindow : window, dc);
  return bounds;
}

CString WindowText(HWND window) { return CString(GetWindowString(window).c_str()); }

CTipsCombox* OwnerOf(HWND part) {
  auto found = Shared().owners.find(part);
  return found == Shared().owners.end() ? nullptr : found->second;
}

// Asks for hover and leave notices of the window unless they are asked for.
void ArmTracking(HWND window) {
  if (Shared().trackingArmed) return;
  TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, window, HOVER_DEFAULT};
  ::TrackMouseEvent(&track);
  Shared().trackingArmed = 1;
}

void Subclass(HWND window, WNDPROC procedure) {
  // A second subclassing would store our own procedure as the former one, and CallPrevious would
  // then call itself without end.
  if (!window || Shared().previousProcedures.count(window)) return;
  Shared().previousProcedures[window] =
      reinterpret_cast<WNDPROC>(::SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
}
}  // namespace

BEGIN_MESSAGE_MAP(CTipsCombox, CBaseComboBox)
ON_WM_CREATE()
ON_WM_MOUSEMOVE()
ON_MESSAGE(WM_MOUSEHOVER, OnMouseHover)
ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CTipsCombox::CTipsCombox() {
  SharedTipState& shared = Shared();
  // The first combo creates the font and the tip window, and later ones reuse them. The window is
  // made again if it has been destroyed in the meantime.
  if (!shared.font) {
    LOGFONT font{};
    ::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    shared.font = ::CreateFontIndirect(&font);
  }
  if (!::IsWindow(shared.tipWindow)) {
    const char* className = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), nullptr, nullptr);
    shared.tipWindow =
        ::CreateWindowEx(WS_EX_TOOLWINDOW, className, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    Subclass(shared.tipWindow, TipProc);
  }
}

CTipsCombox::~CTipsCombox() {
  ForgetPart(m_info.hwndList);
  // Where the item window is the combo itself, no separate edit part was subclassed.
  if (m_info.hwndItem != m_hWnd) ForgetPart(m_info.hwndItem);
  SharedTipState& shared = Shared();
  // If only the tip window's entry is left, no other combo has subclassed parts. The window is
  // destroyed before the map is cleared, because TipProc still needs its former procedure for the
  // closing messages. The font stays for later combos.
  if (shared.previousProcedures.size() == 1 && shared.previousProcedures.count(shared.tipWindow)) {
    ::DestroyWindow(shared.tipWindow);
    shared.previousProcedures.clear();
    shared.owners.clear();
    shared.tipWindow = nullptr;
  }
  m_disabledItems.RemoveAll();
}

HWND CTipsCombox::TipWindow() { return ::IsWindow(Shared().tipWindow) ? Shared().tipWindow : nullptr; }

int CTipsCombox::ShownEntry() { return Shared().shownEntry; }

// A part that is still a window gets its own procedure back, so that it
// never runs through a map that no longer knows it.
void CTipsCombox::ForgetPart(HWND part) {
  SharedTipState& shared = Shared();
  auto found = shared.previousProcedures.find(part);
  if (!part || found == shared.previousProcedures.end()) return;
  // A handle that is no longer a window cannot take its procedure back; just its entries are
  // dropped.
  if (::IsWindow(part)) ::SetWindowLongPtr(part, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(found->second));
  shared.previousProcedures.erase(found);
  shared.owners.erase(part);
}

void CTipsCombox::PreSubclassWindow() {
  CBaseComboBox::PreSubclassWindow();
  // Serves a combo that already exists, for example one from a dialog template. For one being
  // created, OnCreate tries again.
  SubclassParts();
}

int CTipsCombox::OnCreate(LPCREATESTRUCT create) {
  // The combo's own creation code must run first, as it makes the list and edit windows that are
  // subclassed next.
  const int result = int(Default());
  SubclassParts();
  return result;
}

void CTipsCombox::SubclassParts() {
  // Once the list is known a further call does nothing. A failed query leaves m_info untouched, so
  // the next call can try again.
  if (!m_tipsEnabled || m_info.hwndList) return;
  COMBOBOXINFO info{sizeof(COMBOBOXINFO)};
  if (!::GetComboBoxInfo(m_hWnd, &info)) return;
  m_info = info;
  m_buttonRect = info.rcButton;
  Subclass(info.hwndList, ListProc);
  Shared().owners[info.hwndList] = this;
  if (info.hwndItem && info.hwndItem != m_hWnd) {
    Subclass(info.hwndItem, EditProc);
    Shared().owners[info.hwndItem] = this;
  }
}

LRESULT CTipsCombox::CallPrevious(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto found = Shared().previousProcedures.find(window);
  // Messages for a window without a stored procedure still get the system's default handling.
  if (found == Shared().previousProcedures.end() || !found->second)
    return ::DefWindowProc(window, message, wParam, lParam);
  return ::CallWindowProc(found->second, window, message, wParam, lParam);
}

// The tip is placed in screen coordinates without taking the focus. Setting the timer under the
// same id restarts it, so each new tip gets its full display time.
void CTipsCombox::ShowTip(const CString& text, RECT rect) {
  HWND tip = Shared().tipWindow;
  if (!::IsWindow(tip)) return;
  ::SetWindowText(tip, text.GetString());
  ::ShowWindow(tip, SW_HIDE);
  KeepOnDesktop(rect);
  ::SetWindowPos(tip, HWND_TOPMOST, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
  ::SetTimer(tip, kHideTimer, kTipShowMs, nullptr);
}

void CTipsCombox::HideTip() {
  if (::IsWindow(Shared().tipWindow)) ::ShowWindow(Shared().tipWindow, SW_HIDE);
}

void CTipsCombox::TrackMouse(HWND window, LPARAM point) {
  RECT client;
  ::GetClientRect(window, &client);
  const POINT at{GET_X_LPARAM(point), GET_Y_LPARAM(point)};
  // While the mouse is captured, moves outside the window arrive here too. They are turned into a
  // leave message, which hides the tip and clears the flag, so that ArmTracking can ask for
  // notices again.
  if (!::PtInRect(&client, at)) ::SendMessage(window, WM_MOUSELEAVE, 0, 0);
  ArmTracking(window);
}

void CTipsCombox::OnPartMouseLeave() {
  // Forgetting the entry lets its tip appear again when the mouse comes back to it.
  Shared().shownEntry = -1;
  Shared().trackingArmed = 0;
  HideTip();
}

LRESULT CALLBACK CTipsCombox::TipProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = ::BeginPaint(window, &paint);
      RECT client;
      ::GetClientRect(window, &client);
      FillRectColor(dc, client, kTipBackground);
      FrameRectColor(dc, client, kTipFrame);
      const CString text = WindowText(window);
      HGDIOBJ old = ::SelectObject(dc, Shared().font);
      ::SetBkMode(dc, TRANSPARENT);
      ::DrawText(dc, text.GetString(), text.GetLength(), &client, kTipTextFormat);
      ::SelectObject(dc, old);
      ::EndPaint(window, &paint);
      break;
    }
    case WM_TIMER:
      ::KillTimer(window, wParam);
      ::ShowWindow(window, SW_HIDE);
      break;
    case WM_SHOWWINDOW:
      // Hiding a visible tip, by timer or by a leave, also gives up the capture that was taken
      // when it was shown.
      if (!wParam) ::ReleaseCapture();
      break;
  }
  return CallPrevious(window, message, wParam, lParam);
}

LRESULT CALLBACK CTipsCombox::EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CTipsCombox* combo = OwnerOf(window);
  switch (message) {
    case WM_MOUSEMOVE:
      TrackMouse(window, lParam);
      break;
    case WM_MOUSEHOVER:
      // The owner is missing once ForgetPart has removed the window from the map.
      if (combo) combo->OnEditHover(window);
      break;
    case WM_MOUSELEAVE:
      OnPartMouseLeave();
      break;
  }
  return CallPrevious(window, message, wParam, lParam);
}

LRESULT CALLBACK CTipsCombox::ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CTipsCombox* combo = OwnerOf(window);
  RECT client;
  ::GetClientRect(window, &client);
  // Has a meaning only for the mouse messages below; for others lParam holds something else and
  // the point goes unused.
  const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_MOUSEMOVE:
      if (::PtInRect(&client, at)) {
        if (combo) combo->OnListMouseMove(window, lParam);
      } else {
        ::SendMessage(window, WM_MOUSELEAVE, 0, 0);
      }
      ArmTracking(window);
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (combo && ::PtInRect(&client, at)) {
        // The low word is the entry and the high word is nonzero when the point lies outside the
        // list. Asking the former procedure avoids another pass through this one.
        const LRESULT item = CallPrevious(window, LB_ITEMFROMPOINT, 0, lParam);
        // Returning here keeps the click from the list, so a disabled entry is not chosen.
        if (!HIWORD(item) && combo->IsDisabled(int(LOWORD(item)))) return 1;
      }
      break;
    case WM_CAPTURECHANGED:
      // The list's own procedure does not get to see capture changes, which this class causes
      // itself by taking and releasing the capture for its tips.
      return 1;
    case WM_MOUSELEAVE:
      OnPartMouseLeave();
      break;
  }
  return CallPrevious(window, message, wParam, lParam);
}

bool CTipsCombox::IsDisabled(int index) const {
  for (INT_PTR i = 0; i < m_disabledItems.GetSize(); ++i)
    if (int(m_disabledItems[i]) == index) return true;
  return false;
}

CString CTipsCombox::TipOf(int index, const CString& fallback) const {
  CString tip;
  // Without a selection the index is -1 and the fallback is used.
  if (index >= 0 && m_itemTips.Lookup(index, tip)) return tip;
  return fallback;
}

void CTipsCombox::OnMouseMove(UINT flags, CPoint point) {
  TrackMouse(m_hWnd, MAKELPARAM(point.x, point.y));
  Default();
}

LRESULT CTipsCombox::OnMouseHover(WPARAM, LPARAM) {
  if (!m_tipsEnabled) return 0;
  const int selected = GetCurSel();
  // The tip text is settled in three stages: the window text, replaced by the selected entry's
  // text if there is one, replaced in turn by a tip stored for that entry.
  CString text = WindowText(m_hWnd);
  if (selected >= 0) GetLBText(selected, text);
  text = TipOf(selected, text);
  RECT client;
  GetClientRect(&client);
  ::InflateRect(&client, -kTipMargin, -kTipMargin);
  // Leaves out the width of the drop-down button, so that the box is measured against the text
  // area.
  client.right -= m_buttonRect.right - m_buttonRect.left;
  RECT rect = MeasureText(m_hWnd, text, client, kTipsMeasureFormat);
  rect.bottom = client.bottom;
  ::InflateRect(&rect, kTipMargin, kTipMargin);
  ClientToScreen(&rect);
  ::OffsetRect(&rect, client.right - client.left, 0);
  KeepOnDesktop(rect);
  // With the capture, moves outside the combo still reach TrackMouse, which then ends the tip.
  SetCapture();
  const int height = rect.bottom - rect.top;
  // The tip goes one box height lower: a box from 300 to 324 puts it at 324 to 348.
  ShowTip(text, RECT{rect.left, rect.bottom, rect.right, rect.bottom + height});
  return 0;
}

LRESULT CTipsCombox::OnMouseLeave(WPARAM, LPARAM) {
  // The shown entry belongs to the list and is left alone here.
  Shared().trackingArmed = 0;
  HideTip();
  return 0;
}

void CTipsCombox::OnLButtonDown(UINT flags, CPoint point) {
  // The capture held for the tip is released before the combo handles the click and does its own
  // mouse handling.
  if (TipWindow() && ::IsWindowVisible(TipWindow())) ::ReleaseCapture();
  Default();
}

BOOL CTipsCombox::OnMouseWheel(UINT flags, short delta, CPoint point) {
  // The combo moves the selection first, and the loop then steps off a disabled entry in the same
  // direction. With entry 3 disabled, turning down from 2 lands on 3 and goes on to 4. At either
  // end of the list no further step is made.
  Default();
  const int step = delta < 0 ? 1 : -1;
  int selected = GetCurSel();
  for (INT_PTR i = 0; i < m_disabledItems.GetSize(); ++i) {
    if (int(m_disabledItems[i]) != selected) continue;
    const int next = selected + step;
    if (next < 0 || next >= GetCount()) break;
    selected = next;
    SetCurSel(selected);
  }
  return TRUE;
}

void CTipsCombox::OnEditHover(HWND edit) {
  const CString text = WindowText(edit);
  RECT client;
  ::GetClientRect(edit, &client);
  RECT measured = MeasureText(edit, text, RECT{client.left, client.top, client.right, client.bottom},
                              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  // A text that fits into the edit field needs no tip.
  if (measured.right - measured.left <= client.right - client.left) {
    HideTip();
    return;
  }
  // The tip takes the height of the field and lies over it, widened by the margin, so the full
  // text appears in place.
  measured.bottom = client.bottom;
  ::InflateRect(&measured, kTipMargin, kTipMargin);
  ::MapWindowPoints(edit, nullptr, reinterpret_cast<POINT*>(&measured), 2);
  ::SetCapture(edit);
  ShowTip(text, measured);
}

void CTipsCombox::OnListMouseMove(HWND list, LPARAM point) {
  const LRESULT item = CallPrevious(list, LB_ITEMFROMPOINT, 0, point);
  if (HIWORD(item)) return;
  const int index = int(LOWORD(item));
  // Moves within the same entry end here; otherwise the tip would be hidden and shown again at
  // each of them.
  if (index == Shared().shownEntry) return;
  Shared().shownEntry = index;
  CString entry;
  const int length = int(CallPrevious(list, LB_GETTEXTLEN, WPARAM(index), 0));
  // An error result is negative and an empty entry gives 0; both leave the text empty. The buffer
  // needs one more character for the terminator.
  if (length > 0) {
    CallPrevious(list, LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(entry.GetBuffer(length + 1)));
    entry.ReleaseBuffer();
  }
  const CString text = TipOf(index, entry);
  SIZE extent{};
  GetTextExtentSize(text.GetString(), Shared().font, nullptr, extent);
  // The capture lets ListProc notice when the mouse leaves the list.
  if (::GetCapture() != list) ::SetCapture(list);
  // Placed to the right of and below the pointer, so that the pointer does not cover the text: a
  // move at 10, 30 puts the corner at 12, 50 in list coordinates.
  POINT corner{GET_X_LPARAM(point) + kListTipOffsetX, GET_Y_LPARAM(point) + kListTipOffsetY};
  ::ClientToScreen(list, &corner);
  ShowTip(text, RECT{corner.x, corner.y, corner.x + extent.cx + kTipMargin, corner.y + extent.cy + kTipMargin});
}

void CTipsCombox::DrawItem(LPDRAWITEMSTRUCT item) {
  // For an empty combo the item number is -1 in unsigned form, which the cast makes visible.
  if (int(item->itemID) < 0 || int(item->itemID) >= GetCount()) return;
  HDC dc = item->hDC;
  const COLORREF oldText = ::GetTextColor(dc);
  const COLORREF oldBack = ::GetBkColor(dc);
  // A disabled entry is not highlighted, even while the list reports it as selected.
  const bool selected = (item->itemState & ODS_SELECTED) && !IsDisabled(int(item->itemID));
  if (selected) {
    ::SetTextColor(dc, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
    ::SetBkColor(dc, ::GetSysColor(COLOR_HIGHLIGHT));
    FillRectColor(dc, item->rcItem, ::GetSysColor(COLOR_HIGHLIGHT));
  } else {
    FillRectColor(dc, item->rcItem, oldBack);
  }
  // Comes after the highlight colours, so that grey text wins in a disabled control.
  if (item->itemState & ODS_DISABLED) ::SetTextColor(dc, ::GetSysColor(COLOR_GRAYTEXT));
  CString text;
  GetLBText(int(item->itemID), text);
  RECT rect = item->rcItem;
  ::DrawText(dc, text.GetString(), text.GetLength(), &rect, kTipTextFormat);
  ::SetTextColor(dc, oldText);
  ::SetBkColor(dc, oldBack);
}
