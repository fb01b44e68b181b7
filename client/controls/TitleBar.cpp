/*
 * Draws the caption strip and turns mouse actions on it into messages for the parent window.
 * OnCreate builds the child controls, the colours and the brush; from then on sizing and painting
 * run DrawCaption for the surface and LayoutButtons for the button rectangles. Hover, press,
 * release and the drag area are tested against those rectangles, so a layout has to come first.
 * Mouse handlers go through Default into DefWindowProc, where a press on the free caption becomes
 * a move or a size toggle. Scheme and font changes arrive through groups joined in OnCreate and
 * left in OnDestroy.
 */
#include "client/controls/TitleBar.h"

#include <algorithm>
#include <cstring>

#include "client/controls/DrawHelpers.h"
#include "client/controls/SchemeLink.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/GDIMgr.h"

namespace {
// The title is taken as 8 pixels a byte; 67 more keep it clear of the
// buttons.
constexpr int kPixelsPerTitleByte = 8;
constexpr int kTitleReserve = 67;
// Page kinds whose activation opens the menus 0 to 4.
constexpr int kFirstMenuPage = 12;
constexpr int kLastMenuPage = 16;
constexpr DWORD kMenuBarStyle = 0x50001844;  // child, visible; flat, list, no divider, no resize

bool BarContains(const RECT& rect, POINT point) { return ::PtInRect(&rect, point) != FALSE; }
}  // namespace

BEGIN_MESSAGE_MAP(CTitleBar, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_CTLCOLOR()
ON_MESSAGE(kMsgActivatePage, OnActivatePage)
ON_MESSAGE(kMsgColorSchemeChanged, OnColorSchemeChanged)
ON_MESSAGE(kMsgFontsChanged, OnFontsChanged)
END_MESSAGE_MAP()

CTitleBar::~CTitleBar() {
  // The map owns the loaded bitmaps. OnDestroy frees only the brush, so they last until the object
  // itself goes.
  for (auto& entry : m_bitmaps)
    if (entry.second.second) ::DeleteObject(entry.second.second);
  if (m_backgroundBrush) ::DeleteObject(m_backgroundBrush);
}

BOOL CTitleBar::CreateBar(CWnd* parent, const RECT& rect, UINT id) {
  // CS_DBLCLKS makes Windows send WM_LBUTTONDBLCLK, which DefWindowProc needs for its size toggle.
  // With no class brush the system erases nothing, and DrawCaption fills the background.
  const char* className = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), nullptr);
  // WS_CLIPCHILDREN keeps DrawCaption, which paints across the full width, from drawing over the
  // menu bar and the buttons.
  return Create(className, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect, parent, id);
}

int CTitleBar::GetMenuBarWidth() { return CConfigMgr::Instance().GetMenuBarWidth(); }

int CTitleBar::OnCreate(LPCREATESTRUCT create) {
  if (CWnd::OnCreate(create) == -1) return -1;
  // m_buttonsShown and m_menu decide here which children exist, so both must be set before
  // CreateBar. The buttons start with an empty rectangle; LayoutButtons later gives them their
  // place and bitmap.
  if (m_buttonsShown) {
    const struct {
      CStatic* button;
      UINT id;
    } buttons[] = {{&m_closeButton, kCloseId}, {&m_maxButton, kMaxId}, {&m_minButton, kMinId}};
    for (const auto& entry : buttons) {
      // A static without SS_NOTIFY is transparent to hit testing, so mouse messages over a button
      // reach this window's own handlers.
      entry.button->Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, entry.id);
      entry.button->ModifyStyle(0, SS_BITMAP | SS_CENTERIMAGE);
    }
  }
  if (m_menu) {
    CRect bar(0, 0, GetMenuBarWidth(), kBarHeight);
    // Keeps the icon's square free: the bar starts at x 22 and ends at 22 plus its width.
    bar.OffsetRect(kBarHeight, 0);
    m_menuBar.Create(kMenuBarStyle, bar, this, kMenuBarId);
    m_menuBar.SetMenu(m_menu);
    m_menuBar.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(SchemeFont("MenuFont")), TRUE);
    ApplyMenuBarColors();
  }
  SetColors(SchemeColor("clrTitleBarBk"), SchemeColor("clrTitleBarText"), SchemeColor("clrMenuSelBk"));
  // Must follow SetColors, which fills m_backgroundColor; before that the colour is still 0, which
  // is black.
  m_backgroundBrush = ::CreateSolidBrush(m_backgroundColor);
  // Joined last, so that a change message finds the controls, colours and brush in place.
  JoinGroup(kGroupPages, m_hWnd);
  JoinGroup(kGroupColorScheme, m_hWnd);
  JoinGroup(kGroupFonts, m_hWnd);
  return 0;
}

void CTitleBar::OnDestroy() {
  CWnd::OnDestroy();
  LeaveGroup(kGroupPages, m_hWnd);
  LeaveGroup(kGroupColorScheme, m_hWnd);
  LeaveGroup(kGroupFonts, m_hWnd);
  if (m_backgroundBrush) ::DeleteObject(m_backgroundBrush);
  // Cleared so that the destructor does not delete the same brush again.
  m_backgroundBrush = nullptr;
}

// Does not touch the brush: OnCreate and OnColorSchemeChanged make it afterwards from the colour
// stored here.
void CTitleBar::SetColors(COLORREF background, COLORREF text, COLORREF menuSelection) {
  m_backgroundColor = background;
  m_textColor = text;
  m_menuSelColor = menuSelection;
  ApplyMenuBarColors();
}

void CTitleBar::ApplyMenuBarColors() {
  // Without a menu no bar is created, yet SetColors still calls this.
  if (!::IsWindow(m_menuBar.m_hWnd)) return;
  const COLORREF selectedText = SchemeColor("clrMenuSelText");
  m_menuBar.SetNormalText(m_textColor);
  m_menuBar.SetNormalBack(m_backgroundColor);
  m_menuBar.SetHotText(selectedText);
  m_menuBar.SetPressedText(selectedText);
  m_menuBar.SetHotBack(m_menuSelColor);
  m_menuBar.SetPressedBack(m_menuSelColor);
  m_menuBar.Invalidate();
}

// Colours a menu and then, by recursion, its submenus. The cast gives null for a null pointer or a
// plain CMenu, which ends that branch. FromHandlePermanent returns only objects already attached
// to a handle, so a submenu without its own CMenuXP is skipped along with everything below it.
void CTitleBar::ApplyMenuColors(CMenu* menu) {
  CMenuXP* xp = dynamic_cast<CMenuXP*>(menu);
  if (!xp || !xp->m_hMenu) return;
  xp->SetBackground(SchemeColor("clrTitleBarBk"));
  xp->SetSelectedBackground(SchemeColor("clrMenuSelBk"));
  xp->SetTextColour(SchemeColor("clrTitleBarText"));
  const int count = ::GetMenuItemCount(xp->m_hMenu);
  for (int position = 0; position < count; ++position)
    if (HMENU sub = ::GetSubMenu(xp->m_hMenu, position)) ApplyMenuColors(CMenu::FromHandlePermanent(sub));
}

// Walks the menu tree like ApplyMenuColors, with the same stops, but sets the font.
void CTitleBar::ApplyMenuFont(CMenu* menu) {
  CMenuXP* xp = dynamic_cast<CMenuXP*>(menu);
  if (!xp || !xp->m_hMenu) return;
  xp->SetMenuFont(SchemeFont("MenuFont"));
  const int count = ::GetMenuItemCount(xp->m_hMenu);
  for (int position = 0; position < count; ++position)
    if (HMENU sub = ::GetSubMenu(xp->m_hMenu, position)) ApplyMenuFont(CMenu::FromHandlePermanent(sub));
}

bool CTitleBar::ParentMaximised() const {
  CWnd* parent = GetParent();
  return parent && parent->IsZoomed();
}

// A number other than close or maximise falls through to minimise; GetButtonRect and EnableButton
// choose the same way.
CStatic& CTitleBar::ButtonStatic(int button) {
  return button == kCloseButton ? m_closeButton : button == kMaxButton ? m_maxButton : m_minButton;
}

RECT CTitleBar::GetButtonRect(int button) const {
  return button == kCloseButton ? m_closeRect : button == kMaxButton ? m_maxRect : m_minRect;
}

UINT CTitleBar::GetButtonBitmap(int button) const {
  // Uses find rather than the index operator, so that asking does not add an empty entry.
  const auto found = m_bitmaps.find(button);
  return found == m_bitmaps.end() ? 0 : found->second.first;
}

// Loads and shows a bitmap unless that number is already showing, which keeps repeated layouts and
// mouse moves cheap. A failed load leaves a null handle in the entry, so the next call with the
// same number tries again.
void CTitleBar::SetButtonBitmap(int button, UINT bitmapId) {
  CStatic& target = ButtonStatic(button);
  if (!::IsWindow(target.m_hWnd)) return;
  auto& shown = m_bitmaps[button];
  if (shown.first == bitmapId && shown.second) return;
  HBITMAP bitmap = ::LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(bitmapId));
  target.SetBitmap(bitmap);
  // The static shows the new bitmap now; the one it showed can go.
  if (shown.second) ::DeleteObject(shown.second);
  shown = {bitmapId, bitmap};
}

void CTitleBar::LayoutButtons() {
  RECT client;
  GetClientRect(&client);
  // Below the frame's thickness, but never above the bar's top edge.
  const int top = std::max(0, ::GetSystemMetrics(SM_CYFRAME) - 8);
  // Placed from the right edge inwards, a step being 19 + 3 = 22 pixels. In a client 1000 wide,
  // close spans 981 to 1000, maximise 959 to 978 and minimise 937 to 956.
  m_closeRect = RECT{client.right - kButtonSize, top, client.right, top + kButtonSize};
  m_maxRect = m_closeRect;
  ::OffsetRect(&m_maxRect, -(kButtonSize + kButtonGap), 0);
  m_minRect = m_maxRect;
  ::OffsetRect(&m_minRect, -(kButtonSize + kButtonGap), 0);
  const std::pair<int, const RECT*> places[] = {
      {kCloseButton, &m_closeRect}, {kMaxButton, &m_maxRect}, {kMinButton, &m_minRect}};
  for (const auto& place : places) {
    CStatic& button = ButtonStatic(place.first);
    if (::IsWindow(button.m_hWnd)) button.MoveWindow(place.second->left, place.second->top, kButtonSize, kButtonSize);
  }
  SetButtonBitmap(kCloseButton, kCloseNormal);
  // The picture depends on the parent's state, so a layout is needed after each maximise or
  // restore made from here.
  SetButtonBitmap(kMaxButton, ParentMaximised() ? kRestoreNormal : kMaxNormal);
  SetButtonBitmap(kMinButton, kMinNormal);
}

int CTitleBar::TitleLeft() {
  RECT client;
  GetClientRect(&client);
  const int textWidth = kPixelsPerTitleByte * int(m_title.size());
  const int height = client.bottom - client.top;
  // Half of what the icon, menu bar, title and reserve leave over. For a width of 1000, height 22,
  // menu bar 300 and a 20-byte title: (1000 - (22 + 300 + 160 + 67)) / 2 = 225, so the title
  // starts at 300 + 225 = 525.
  const int space = ((client.right - client.left) - (height + GetMenuBarWidth() + textWidth + kTitleReserve)) / 2;
  return space <= 0 ? -1 : GetMenuBarWidth() + space;
}

// Paints through its own window DC instead of a paint DC, so OnSize and DefWindowProc can call it
// outside WM_PAINT.
void CTitleBar::DrawCaption() {
  RECT client;
  GetClientRect(&client);
  HDC dc = ::GetDC(m_hWnd);
  const RECT band = {0, 0, client.right, kBarHeight};
  FillRectColor(dc, band, m_backgroundColor);
  const int height = client.bottom - client.top;
  m_iconRect = RECT{0, 0, height, height};
  if (HICON icon = CGDIMgr::Instance().GetMainIcon())
    ::DrawIconEx(dc, 0, 0, icon, height, height, 0, nullptr, DI_NORMAL | DI_COMPAT);
  ::SetTextColor(dc, m_textColor);
  const int left = TitleLeft();
  if (left >= 0) {
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    HFONT font = SchemeFont("SysTitle");
    HGDIOBJ oldFont = font ? ::SelectObject(dc, font) : nullptr;
    SIZE text = {0, 0};
    ::GetTextExtentPoint32(dc, m_title.c_str(), int(m_title.size()), &text);
    ::TextOut(dc, left, client.top + (height - text.cy) / 2, m_title.c_str(), int(m_title.size()));
    if (oldFont) ::SelectObject(dc, oldFont);
    ::SetBkMode(dc, oldMode);
  }
  ::ReleaseDC(m_hWnd, dc);
}

bool CTitleBar::IsOnCaption(POINT client) const {
  if (!m_buttonsShown) return false;
  RECT area;
  GetClientRect(&area);
  // The caption ends at the leftmost enabled button. With minimise disabled, its rectangle counts
  // as caption and can be dragged; with all three disabled the caption runs to the right edge.
  const RECT* leftmost = m_minEnabled     ? &m_minRect
                         : m_maxEnabled   ? &m_maxRect
                         : m_closeEnabled ? &m_closeRect
                                          : nullptr;
  const int right = leftmost ? leftmost->left : area.right;
  return client.x >= area.left && client.y >= area.top && client.x < right && client.y < kCaptionDepth;
}

void CTitleBar::EnableButton(int button, bool enabled) {
  (button == kCloseButton ? m_closeEnabled : button == kMaxButton ? m_maxEnabled : m_minEnabled) = enabled;
}

void CTitleBar::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  DrawCaption();
  // OnCreate makes the minimise button last, so its window stands for the whole set.
  if (::IsWindow(m_minButton.m_hWnd)) LayoutButtons();
}

// The empty paint object only validates the update region, without which WM_PAINT would keep
// coming; the drawing follows through DrawCaption.
void CTitleBar::OnPaint() {
  { CPaintDC paint(this); }
  if (::IsWindow(m_menuBar.m_hWnd)) m_menuBar.Invalidate();
  DrawCaption();
  if (m_buttonsShown) LayoutButtons();
}

// Handles at most one hover change per message, in the order close, minimise, maximise. Moving
// straight from close to maximise resets close on the first message and lights maximise on the
// next.
void CTitleBar::OnMouseMove(UINT flags, CPoint point) {
  if (m_buttonsShown) {
    const bool maximised = ParentMaximised();
    if (BarContains(m_closeRect, point) && !m_closeHover) {
      SetButtonBitmap(kCloseButton, kCloseHover);
      m_closeHover = true;
    } else if (!BarContains(m_closeRect, point) && m_closeHover) {
      SetButtonBitmap(kCloseButton, kCloseNormal);
      m_closeHover = false;
    } else if (BarContains(m_minRect, point) && !m_minHover) {
      SetButtonBitmap(kMinButton, kMinHover);
      m_minHover = true;
    } else if (BarContains(m_minRect, point) || !m_minHover) {
      if (BarContains(m_maxRect, point) && !m_maxHover) {
        SetButtonBitmap(kMaxButton, maximised ? kRestoreHover : kMaxHover);
        m_maxHover = true;
      } else if (!BarContains(m_maxRect, point) && m_maxHover) {
        SetButtonBitmap(kMaxButton, maximised ? kRestoreNormal : kMaxNormal);
        m_maxHover = false;
      }
    } else {
      SetButtonBitmap(kMinButton, kMinNormal);
      m_minHover = false;
    }
  }
  Default();
}

void CTitleBar::OnLButtonDown(UINT flags, CPoint point) {
  if (m_buttonsShown) {
    // Stores the address of the rectangle member, not a copy, so OnLButtonUp can tell the buttons
    // apart by pointer and tests the current position. It is set before Default, which may start a
    // move of the parent.
    if (m_closeEnabled && BarContains(m_closeRect, point)) m_pressed = &m_closeRect;
    else if (m_maxEnabled && BarContains(m_maxRect, point)) m_pressed = &m_maxRect;
    else if (m_minEnabled && BarContains(m_minRect, point)) m_pressed = &m_minRect;
    else m_pressed = nullptr;
  }
  Default();
}

void CTitleBar::OnLButtonUp(UINT flags, CPoint point) {
  Default();
  const RECT* pressed = m_pressed;
  // Cleared before anything is sent, so a press is used up by one release. The button acts only if
  // the release is still inside its rectangle.
  m_pressed = nullptr;
  CWnd* parent = GetParent();
  if (!pressed || !parent || !BarContains(*pressed, point)) return;
  if (pressed == &m_closeRect && m_closeEnabled) {
    parent->SendMessage(WM_CLOSE, 0, 0);
  } else if (pressed == &m_maxRect && m_maxEnabled) {
    parent->SendMessage(WM_SYSCOMMAND, ParentMaximised() ? SC_RESTORE : SC_MAXIMIZE, MAKELPARAM(point.x, point.y));
    // The parent may have destroyed this window while handling the command.
    if (::IsWindow(m_hWnd)) LayoutButtons();
  } else if (pressed == &m_minRect && m_minEnabled) {
    parent->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  }
}

HBRUSH CTitleBar::OnCtlColor(CDC* dc, CWnd* wnd, UINT kind) {
  CWnd::OnCtlColor(dc, wnd, kind);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(m_textColor);
  // The caller only borrows the brush; it stays owned by this object.
  return m_backgroundBrush;
}

BOOL CTitleBar::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // A menu's or an accelerator's command, or a control's click, goes to the
  // main window; a button's drawn press, release or double click, or another
  // control notice, is no command.
  const bool command = !lParam || HIWORD(wParam) == BN_CLICKED;
  if (id >= 1025 && command && GetParent()) {
    // Passes on the bare id, without notification code or control handle, so the parent sees it as
    // a menu command. Ids below 1025 stay with the base class.
    GetParent()->SendMessage(WM_COMMAND, id, 0);
    return TRUE;
  }
  return CWnd::OnCommand(wParam, lParam);
}

LRESULT CTitleBar::OnActivatePage(WPARAM wParam, LPARAM) {
  if (!::IsWindow(m_menuBar.m_hWnd)) return 0;
  const int pageKind = int(wParam);
  // Page kind 12 opens menu 0 and 16 opens menu 4; other kinds only move the focus to the bar.
  if (pageKind >= kFirstMenuPage && pageKind <= kLastMenuPage) m_menuBar.OpenMenu(pageKind - kFirstMenuPage);
  // Checked again because the bar may be gone once OpenMenu returns.
  if (::IsWindow(m_menuBar.m_hWnd)) m_menuBar.SetFocus();
  return 1;
}

LRESULT CTitleBar::OnColorSchemeChanged(WPARAM, LPARAM) {
  SetColors(SchemeColor("clrTitleBarBk"), SchemeColor("clrTitleBarText"), SchemeColor("clrMenuSelBk"));
  // The old brush has the previous colour, so it is replaced after SetColors has stored the new
  // one.
  if (m_backgroundBrush) ::DeleteObject(m_backgroundBrush);
  m_backgroundBrush = ::CreateSolidBrush(m_backgroundColor);
  ApplyMenuColors(::IsWindow(m_menuBar.m_hWnd) ? m_menuBar.GetMenu() : m_menu);
  Invalidate();
  return 1;
}

LRESULT CTitleBar::OnFontsChanged(WPARAM, LPARAM) {
  if (::IsWindow(m_menuBar.m_hWnd))
    m_menuBar.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(SchemeFont("MenuFont")), TRUE);
  ApplyMenuFont(::IsWindow(m_menuBar.m_hWnd) ? m_menuBar.GetMenu() : m_menu);
  Invalidate();
  return 1;
}

// Default handling runs first, then a left press or double-click on the caption is handed to the
// parent. Presses arrive here through Default in OnLButtonDown. The hit test needs client
// coordinates, the messages to the parent screen ones, hence the two points.
LRESULT CTitleBar::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CWnd::DefWindowProc(message, wParam, lParam);
  if (!::IsWindow(m_hWnd) || (message != WM_LBUTTONDOWN && message != WM_LBUTTONDBLCLK)) return result;
  POINT cursor;
  ::GetCursorPos(&cursor);
  POINT client = cursor;
  ScreenToClient(&client);
  CWnd* parent = GetParent();
  if (!parent || !IsOnCaption(client)) return result;
  if (message == WM_LBUTTONDOWN) {
    // The main window moves as if its own caption were dragged.
    parent->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(cursor.x, cursor.y));
  } else {
    parent->SendMessage(WM_SYSCOMMAND, ParentMaximised() ? SC_RESTORE : SC_MAXIMIZE, MAKELPARAM(cursor.x, cursor.y));
    // The parent's handling may have destroyed this window; if not, the caption is redrawn at once
    // in its new state.
    if (!::IsWindow(m_hWnd)) return result;
    DrawCaption();
    if (m_buttonsShown) LayoutButtons();
    if (::IsWindow(m_menuBar.m_hWnd)) m_menuBar.Invalidate();
  }
  return result;
}
