/*
 * Draws several kinds of MFC button and tracks their hover state, default-button flag and colours.
 * CCustomButtonBase and CMyButton turn themselves into owner-drawn buttons when subclassed and
 * join the scheme group; a scheme message reloads colours, and DrawItem paints from the stored
 * tables. Mouse handlers only change a hover flag and invalidate, so the next paint shows the
 * result. CGuiColorButton keeps its native button type, paints in WM_PAINT and ends its hover by
 * polling a timer. The default flag must be read from the style before the owner-draw type
 * overwrites it.
 */
#include "client/controls/Buttons.h"

#include "client/controls/DrawHelpers.h"
#include "client/controls/SchemeLink.h"

namespace {
constexpr DWORD kOwnerDrawStyles = 0x0600000B;  // BS_OWNERDRAW, WS_CLIPCHILDREN, WS_CLIPSIBLINGS
// Marks the WM_MOUSEMOVE that the WM_MOUSELEAVE case sends to its own window. A real move carries
// only key and button flags in wParam, so it can't equal this value.
constexpr LPARAM kLeaveMarker = LPARAM(0xFFFFFFFF);
constexpr UINT_PTR kHoverTimer = 1;
constexpr UINT kHoverTimerPeriod = 10;

// Sends, rather than posts, the BN_CLICKED a mouse click would give, so the parent's handler has
// finished when this returns.
void SendClick(HWND button) {
  ::SendMessage(::GetParent(button), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(button), BN_CLICKED),
                reinterpret_cast<LPARAM>(button));
}

bool IsEnterOrSpace(const MSG* msg) {
  return msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_SPACE);
}
}  // namespace

void CDefaultButtonState::Init(HWND button) {
  // The low four bits hold the button type, and BS_OWNERDRAW occupies the same bits. Init
  // therefore has to run before the style is changed, or the default type is already lost.
  m_default = (::GetWindowLong(button, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON;
}

// Records a push or default type and swaps it for BS_OWNERDRAW, keeping the higher style bits.
// Style 0x01 (BS_DEFPUSHBUTTON) sets the flag and comes back as 0x0B; a type other than these two
// leaves the flag alone.
WPARAM CDefaultButtonState::OnSetStyle(WPARAM style) {
  const WPARAM type = style & 0x0F;
  if (type == BS_DEFPUSHBUTTON || type == BS_PUSHBUTTON) m_default = type == BS_DEFPUSHBUTTON;
  return (style & ~WPARAM(0x0F)) | BS_OWNERDRAW;
}

// The dialog manager finds the current default button through these codes. It can't read that from
// the style, where the type is BS_OWNERDRAW.
UINT CDefaultButtonState::DialogCode() const {
  return DLGC_BUTTON | (m_default ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

int LookTableIndex(UINT look) {
  // An equality test is enough here because LookOf returns kLookDisabled without a focus bit. The
  // other looks may carry kLookFocus and need bit tests: 0x14 is pressed with focus and gives 2.
  if (look == kLookDisabled) return 3;
  if (look & kLookNormal) return 0;
  if (look & kLookHover) return 1;
  if (look & kLookPressed) return 2;
  return 0;
}

BEGIN_MESSAGE_MAP(CCustomButtonBase, CButton)
ON_WM_DESTROY()
ON_MESSAGE(BM_SETSTYLE, OnSetStyle)
ON_WM_GETDLGCODE()
ON_MESSAGE(kMsgColorSchemeChanged, OnColorSchemeChanged)
END_MESSAGE_MAP()

CCustomButtonBase::CCustomButtonBase()
    : m_backColor(::GetSysColor(COLOR_BTNFACE)),
      m_frameColors{0x6C6669, 0x8A8386, 0x2C2B2C, 0xCCCCCC},
      m_fillColors{0x6C6669, 0xABA8A6, 0x5F5D5C, ::GetSysColor(COLOR_BTNFACE)},
      m_textColors{0xFFFFFF, 0xC26C2D, 0xC26C2D, 0xCCCCCC},
      m_font(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))) {
  // An empty frame means that the look has no picture; CSkinButton then leaves just the
  // background.
  for (RECT& frame : m_stateFrames) frame = RECT{0, 0, 0, 0};
}

// Neither font is deleted here, so the caller keeps ownership and must keep the new one alive
// while the button uses it. Null is accepted: DrawFace then leaves the DC's font in place.
HFONT CCustomButtonBase::SetTextFont(HFONT font) {
  HFONT previous = m_font;
  m_font = font;
  return previous;
}

// The argument order is the index order of LookTableIndex. This setter and the next two don't
// invalidate, so new colours appear at the next paint.
void CCustomButtonBase::SetBorderColors(COLORREF normal, COLORREF hover, COLORREF pressed, COLORREF disabled) {
  m_frameColors[0] = normal, m_frameColors[1] = hover, m_frameColors[2] = pressed, m_frameColors[3] = disabled;
}

void CCustomButtonBase::SetFillColors(COLORREF normal, COLORREF hover, COLORREF pressed, COLORREF disabled) {
  m_fillColors[0] = normal, m_fillColors[1] = hover, m_fillColors[2] = pressed, m_fillColors[3] = disabled;
}

void CCustomButtonBase::SetTextColors(COLORREF normal, COLORREF hover, COLORREF pressed, COLORREF disabled) {
  m_textColors[0] = normal, m_textColors[1] = hover, m_textColors[2] = pressed, m_textColors[3] = disabled;
}

// The colour lasts until the next LoadColors, which overwrites it with the scheme's "clrbk" during
// set-up and on every scheme change.
COLORREF CCustomButtonBase::SetBackColor(COLORREF color) {
  const COLORREF previous = m_backColor;
  m_backColor = color;
  return previous;
}

HBITMAP CCustomButtonBase::SetStateImage(HBITMAP bitmap, int count) {
  // Null doesn't clear the image: the current one stays and null is returned.
  if (!bitmap) return nullptr;
  HBITMAP previous = m_stateImage;
  m_stateImage = bitmap;
  count = count < 1 ? 1 : (count > kLooks ? kLooks : count);
  SIZE size{0, 0};
  GetBitmapSize(bitmap, size);
  // A bitmap 120 pixels wide with count 3 gives frames 0-40, 40-80 and 80-120, and the disabled
  // look gets an empty one. Integer division leaves any remainder unused at the right edge.
  const int width = size.cx / count;
  for (int i = 0; i < kLooks; ++i)
    m_stateFrames[i] = i < count ? RECT{i * width, 0, (i + 1) * width, size.cy} : RECT{0, 0, 0, 0};
  return previous;
}

// Needs an existing window, which becomes the tooltip's parent and its tool. The tooltip is
// created on the first call and later calls replace its text; `enable` just decides whether mouse
// moves are relayed. Null text means the button's caption.
void CCustomButtonBase::SetToolTip(BOOL enable, const char* text) {
  m_toolTipOn = enable;
  m_toolTipText = text ? text : GetWindowString(m_hWnd);
  if (!m_toolTip.GetSafeHwnd()) {
    m_toolTip.Create(this, 0);
    m_toolTip.AddTool(this, m_toolTipText.c_str());
  }
  m_toolTip.UpdateTipText(m_toolTipText.c_str(), this);
}

BOOL CCustomButtonBase::PreTranslateMessage(MSG* msg) {
  // The tooltip gets no mouse messages of its own for this tool, so moves are relayed to it before
  // they are dispatched to the button.
  if (m_toolTipOn && m_toolTip.GetSafeHwnd() && msg->message == WM_MOUSEMOVE) {
    m_toolTip.Activate(TRUE);
    m_toolTip.RelayEvent(msg);
  }
  return CButton::PreTranslateMessage(msg);
}

void CCustomButtonBase::SetUp() {
  // Set-up runs once per object and needs a live window, so the group is not joined twice.
  if (m_setUp || !::IsWindow(m_hWnd)) return;
  m_setUp = true;
  m_defaultState.Init(m_hWnd);
  // Nothing is removed first, which works for the two push types: 0x00 and 0x01 both become 0x0B
  // when OR-ed with BS_OWNERDRAW.
  ModifyStyle(0, kOwnerDrawStyles);
  JoinGroup(kGroupColorScheme, m_hWnd);
  LoadColors();
}

void CCustomButtonBase::PreSubclassWindow() {
  CButton::PreSubclassWindow();
  SetUp();
}

BOOL CCustomButtonBase::PreCreateWindow(CREATESTRUCT& cs) {
  // A window made by Create is set up when it is subclassed during its
  // creation; its style gets the owner-draw bits here.
  cs.style |= kOwnerDrawStyles;
  return CButton::PreCreateWindow(cs);
}

// Just the background follows the scheme. The frame, fill and text tables keep what the
// constructor or the setters gave them.
void CCustomButtonBase::LoadColors() {
  m_backColor = SchemeColor("clrbk");
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

LRESULT CCustomButtonBase::OnSetStyle(WPARAM style, LPARAM redraw) {
  // The changed style has to be passed explicitly. Default() would resend the original wParam and
  // the button would lose its owner-draw type.
  return DefWindowProc(BM_SETSTYLE, m_defaultState.OnSetStyle(style), redraw);
}

LRESULT CCustomButtonBase::OnColorSchemeChanged(WPARAM, LPARAM) {
  LoadColors();
  return 1;
}

void CCustomButtonBase::OnDestroy() {
  CButton::OnDestroy();
  // The handle is still valid after the base handler, since MFC detaches it later, at
  // WM_NCDESTROY.
  LeaveGroup(kGroupColorScheme, m_hWnd);
}

LRESULT CCustomButtonBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE:
      if (LPARAM(wParam) != kLeaveMarker && !m_hover) {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 1};
        // Leave tracking fires once, so it is requested again on each entry. The flag takes the
        // call's result: if tracking fails, the button doesn't stay hovered with no leave message
        // to end it.
        m_hover = ::_TrackMouseEvent(&track);
        OnMouseEnter();
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
      }
      break;
    case WM_MOUSELEAVE:
      // The flag is cleared before the move below is sent through this same procedure, so the
      // marker test alone keeps that move from starting a new hover.
      m_hover = 0;
      ::SendMessage(m_hWnd, WM_MOUSEMOVE, WPARAM(kLeaveMarker), kLeaveMarker);
      OnMouseLeave();
      ::InvalidateRect(m_hWnd, nullptr, FALSE);
      break;
    case WM_ERASEBKGND:
      // Reports the background as erased, because DrawItem fills the whole item; erasing first
      // would flicker.
      return 1;
    default:
      break;
  }
  return CButton::WindowProc(message, wParam, lParam);
}

// Disabled overrides everything. Otherwise pressed replaces hover, and a default button counts as
// pressed even when nobody holds it down. A hovered default button with focus gives 4 | 0x10 =
// 0x14.
UINT CCustomButtonBase::LookOf(UINT itemState) const {
  if (!::IsWindowEnabled(m_hWnd)) return kLookDisabled;
  UINT look = m_hover ? kLookHover : kLookNormal;
  if (m_defaultState.IsDefault()) itemState |= ODS_DEFAULT;
  if (itemState & (ODS_SELECTED | ODS_DEFAULT)) look = kLookPressed;
  if (itemState & ODS_FOCUS) look |= kLookFocus;
  return look;
}

void CCustomButtonBase::DrawItem(LPDRAWITEMSTRUCT item) {
  const UINT look = LookOf(item->itemState);
  CDC dc;
  dc.Attach(item->hDC);
  CRect rect(item->rcItem);
  // The background goes first because a face may leave parts of it showing, as a skin without a
  // frame for the look does.
  DrawBackground(&dc, &rect);
  DrawFace(&dc, &rect, look);
  // The DC belongs to the sender of the message; without Detach the CDC destructor would delete
  // it.
  dc.Detach();
}

void CCustomButtonBase::DrawBackground(CDC* dc, CRect* item) { FillRectColor(dc->GetSafeHdc(), *item, m_backColor); }

void CCustomButtonBase::DrawFace(CDC* dc, CRect* item, UINT look) {
  HDC hdc = dc->GetSafeHdc();
  const int index = LookTableIndex(look);
  FillRectColor(hdc, *item, m_fillColors[index]);
  FrameRectColor(hdc, *item, m_frameColors[index]);
  const COLORREF oldColor = ::SetTextColor(hdc, m_textColors[index]);
  ::SetBkMode(hdc, TRANSPARENT);
  HGDIOBJ oldFont = m_font ? ::SelectObject(hdc, m_font) : nullptr;
  RECT text = *item;
  ::InflateRect(&text, -2, -2);
  // Moving just the left and top edges by 2 shifts centred text by 1: a span of 2 to 98 has its
  // centre at 50, and 4 to 98 has it at 51.
  if (look & kLookPressed) {
    text.left += 2;
    text.top += 2;
  }
  const std::string caption = GetWindowString(m_hWnd);
  ::DrawText(hdc, caption.c_str(), -1, &text, m_textFormat);
  ::SetTextColor(hdc, oldColor);
  if (oldFont) ::SelectObject(hdc, oldFont);
  if (look & kLookFocus) {
    RECT focus = *item;
    ::InflateRect(&focus, -2, -2);
    ::DrawFocusRect(hdc, &focus);
  }
}

// With an image set, the base face is skipped, so the caption, colour frame and focus rectangle
// are not drawn.
void CSkinButton::DrawFace(CDC* dc, CRect* item, UINT look) {
  if (!m_stateImage) {
    CCustomButtonBase::DrawFace(dc, item, look);
    return;
  }
  const RECT& frame = m_stateFrames[LookTableIndex(look)];
  if (::IsRectEmpty(&frame)) return;
  DrawBitmapAlpha(dc->GetSafeHdc(), item->left, item->top, item->Width(), item->Height(), &m_stateImage, frame.left,
                  frame.top, frame.right - frame.left, frame.bottom - frame.top, 255);
}

BEGIN_MESSAGE_MAP(CMyButton, CButton)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_ERASEBKGND()
ON_MESSAGE(kMsgColorSchemeChanged, OnColorSchemeChanged)
ON_MESSAGE(kMsgFontsChanged, OnFontsChanged)
ON_MESSAGE(BM_SETSTYLE, OnSetStyle)
ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

DWORD CMyButton::SetColor(int slot, COLORREF color, BOOL repaint) {
  constexpr DWORD kInvalidSlot = 3;
  if (slot < 0 || slot >= kColorSlots) return kInvalidSlot;
  m_colors[slot] = color;
  // Colours may be stored before the window exists. LoadColors calls this seven times with repaint
  // on, and the invalidations merge into one WM_PAINT.
  if (repaint && ::IsWindow(m_hWnd)) ::InvalidateRect(m_hWnd, nullptr, FALSE);
  return 0;
}

void CMyButton::PreSubclassWindow() {
  LoadStyle();
  JoinGroup(kGroupColorScheme, m_hWnd);
  JoinGroup(kGroupFonts, m_hWnd);
  CButton::PreSubclassWindow();
  // The button paints itself: the gradient face of the scheme.
  m_defaultState.Init(m_hWnd);
  // The type bits are cleared before BS_OWNERDRAW is set, so any earlier type ends as 0x0B. Init
  // has already saved whether it was the default one.
  ModifyStyle(0x0F, BS_OWNERDRAW);
}

LRESULT CMyButton::OnSetStyle(WPARAM style, LPARAM redraw) {
  return DefWindowProc(BM_SETSTYLE, m_defaultState.OnSetStyle(style), redraw);
}

int CMyButton::OnCreate(LPCREATESTRUCT) { return int(Default()); }

void CMyButton::OnDestroy() {
  CButton::OnDestroy();
  LeaveGroup(kGroupColorScheme, m_hWnd);
  LeaveGroup(kGroupFonts, m_hWnd);
}

// The font is kept by the control, not in a member; DrawItem gets it back with WM_GETFONT.
void CMyButton::LoadStyle() {
  ::SendMessage(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(SchemeFont("System")), TRUE);
  LoadColors();
}

void CMyButton::LoadColors() {
  SetColor(kFocusFrame, SchemeColor("BtnSelBorder"));
  SetColor(kFrame, SchemeColor("BtnBorder"));
  SetColor(kGradientTop, SchemeColor("BtnStartBk"));
  SetColor(kGradientBottom, SchemeColor("BtnStopBk"));
  SetColor(kHoverText, SchemeColor("BtnMouseInText"));
  SetColor(kText, SchemeColor("BtnText"));
  SetColor(kFocusText, SchemeColor("BtnText"));
}

LRESULT CMyButton::OnColorSchemeChanged(WPARAM, LPARAM) {
  LoadColors();
  return 1;
}

LRESULT CMyButton::OnFontsChanged(WPARAM, LPARAM) {
  ::SendMessage(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(SchemeFont("System")), TRUE);
  return 1;
}

// Enter would otherwise go to the dialog's default button; here the button that receives the key
// is clicked. Returning TRUE stops dispatch, so the native handling of Space doesn't click a
// second time.
BOOL CMyButton::PreTranslateMessage(MSG* msg) {
  if (IsEnterOrSpace(msg)) {
    SendClick(m_hWnd);
    return TRUE;
  }
  return CButton::PreTranslateMessage(msg);
}

void CMyButton::OnMouseMove(UINT flags, CPoint point) {
  POINT screen = point;
  ::ClientToScreen(m_hWnd, &screen);
  // A move with the left button held never starts a hover, but it ends one only when the pointer
  // is off the window. Pressing a hovered button therefore keeps the highlight, and dragging away
  // from it removes it.
  const bool over = !(flags & MK_LBUTTON) && ::WindowFromPoint(screen) == m_hWnd;
  if (over && !m_mouseOver) {
    m_mouseOver = true;
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
    ::_TrackMouseEvent(&track);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
  } else if (!over && m_mouseOver && ::WindowFromPoint(screen) != m_hWnd) {
    m_mouseOver = false;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
  }
  Default();
}

void CMyButton::OnMouseLeave() {
  // A drag off the button may already have cleared the flag in OnMouseMove, and then no repaint is
  // needed.
  if (m_mouseOver) {
    m_mouseOver = false;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
  }
  Default();
}

void CMyButton::DrawItem(LPDRAWITEMSTRUCT item) {
  HDC dc = item->hDC;
  const RECT rect = item->rcItem;
  TRIVERTEX vertices[2] = {};
  vertices[0].x = rect.left;
  vertices[0].y = rect.top;
  // GradientFill takes 16-bit channels, so each 8-bit value moves to the high byte: 0xFF becomes
  // 0xFF00.
  vertices[0].Red = COLOR16(GetRValue(m_colors[kGradientTop]) << 8);
  vertices[0].Green = COLOR16(GetGValue(m_colors[kGradientTop]) << 8);
  vertices[0].Blue = COLOR16(GetBValue(m_colors[kGradientTop]) << 8);
  vertices[1].x = rect.right;
  vertices[1].y = rect.bottom;
  vertices[1].Red = COLOR16(GetRValue(m_colors[kGradientBottom]) << 8);
  vertices[1].Green = COLOR16(GetGValue(m_colors[kGradientBottom]) << 8);
  vertices[1].Blue = COLOR16(GetBValue(m_colors[kGradientBottom]) << 8);
  GRADIENT_RECT mesh{0, 1};
  ::GradientFill(dc, vertices, 2, &mesh, 1, GRADIENT_FILL_RECT_V);
  const bool focused = (item->itemState & ODS_FOCUS) != 0;
  const bool pressed = (item->itemState & ODS_SELECTED) != 0;
  FrameRectColor(dc, rect, m_colors[focused ? kFocusFrame : kFrame]);

  const std::string caption = GetWindowString(m_hWnd);
  HFONT font = reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0));
  HGDIOBJ oldFont = font ? ::SelectObject(dc, font) : nullptr;
  // DT_VCENTER works just for single lines, so the wrapped caption is measured first and centred
  // by hand. Text of 40 by 16 in a button of 100 by 30 starts at left 30, top 7.
  RECT measured = rect;
  ::DrawText(dc, caption.c_str(), -1, &measured, DT_CALCRECT | DT_CENTER | DT_WORDBREAK);
  const int textWidth = measured.right - measured.left, textHeight = measured.bottom - measured.top;
  RECT text;
  text.left = rect.left + (rect.right - rect.left - textWidth) / 2;
  text.top = rect.top + (rect.bottom - rect.top - textHeight) / 2;
  text.right = text.left + textWidth;
  text.bottom = text.top + textHeight;
  if (pressed) ::OffsetRect(&text, 1, 1);
  ::SetBkMode(dc, TRANSPARENT);
  // Disabled text looks engraved: a highlight copy one pixel down and right, then the
  // shadow-coloured text over it from the DrawText shared with the enabled case.
  if (item->itemState & ODS_DISABLED || !::IsWindowEnabled(m_hWnd)) {
    RECT raised = text;
    ::OffsetRect(&raised, 1, 1);
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    ::DrawText(dc, caption.c_str(), -1, &raised, DT_CENTER | DT_WORDBREAK);
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNSHADOW));
  } else {
    ::SetTextColor(dc, m_colors[(m_mouseOver || pressed) ? kHoverText : kText]);
  }
  ::DrawText(dc, caption.c_str(), -1, &text, DT_CENTER | DT_WORDBREAK);
  if (oldFont) ::SelectObject(dc, oldFont);
}

BOOL CMyCheckButton::PreTranslateMessage(MSG* msg) {
  if (IsEnterOrSpace(msg)) {
    // The check changes before the click is sent, so the parent's handler reads the new state. An
    // indeterminate box becomes checked.
    SetCheck(GetCheck() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    SendClick(m_hWnd);
    return TRUE;
  }
  return CButton::PreTranslateMessage(msg);
}

BEGIN_MESSAGE_MAP(CGuiColorButton, CButton)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_ENABLE()
ON_WM_MOUSEMOVE()
ON_WM_TIMER()
END_MESSAGE_MAP()

void CGuiColorButton::SetNormalColors(COLORREF fill, COLORREF text) {
  // The three colour setters only store; the caller has to invalidate a visible button.
  m_normalFill = fill;
  m_normalText = text;
}

void CGuiColorButton::SetCheckedColors(COLORREF fill, COLORREF text) {
  m_checkedFill = fill;
  m_checkedText = text;
}

void CGuiColorButton::SetHoverColors(COLORREF fill, COLORREF text) {
  m_hoverFill = fill;
  m_hoverText = text;
}

void CGuiColorButton::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  const UINT state = GetState();
  // The low two bits of the state are the check state: 1 is checked and 2 indeterminate, and both
  // use the checked colours.
  const bool checked = (state & 0x3) != 0;
  const bool enabled = IsWindowEnabled() != FALSE;
  const UINT type = GetStyle() & 0xFF;
  const bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
  HPEN pen = ::CreatePen(PS_SOLID, 1, enabled ? m_frameColor : ::GetSysColor(COLOR_INACTIVEBORDER));
  COLORREF fill = checked ? m_checkedFill : m_normalFill;
  // Later tests win: hover overrides checked, and disabled overrides both. The text colour below
  // follows the same order.
  if (m_hover) fill = m_hoverFill;
  if (!enabled) fill = ::GetSysColor(COLOR_BTNFACE);
  HBRUSH brush = ::CreateSolidBrush(fill);
  HGDIOBJ oldPen = ::SelectObject(dc, pen);
  // The old pen and brush are selected back before the new ones are deleted, since GDI objects
  // must not be deleted while selected into a DC.
  HGDIOBJ oldBrush = ::SelectObject(dc, brush);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  ::Rectangle(dc, client.left, client.top, client.right, client.bottom);
  if (radio) ::DrawEdge(dc, &client, GetCheck() == BST_CHECKED ? EDGE_SUNKEN : EDGE_ETCHED, BF_RECT);
  ::SelectObject(dc, oldPen);
  ::SelectObject(dc, oldBrush);
  ::DeleteObject(pen);
  ::DeleteObject(brush);
  const std::string caption = GetWindowString(m_hWnd);
  if (!caption.empty()) {
    COLORREF color = checked ? m_checkedText : m_normalText;
    if (m_hover) color = m_hoverText;
    if (!enabled) color = ::GetSysColor(COLOR_GRAYTEXT);
    ::SetTextColor(dc, color);
    // A null result means the system font, which a fresh DC already has selected.
    HFONT font = reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0));
    HGDIOBJ oldFont = font ? ::SelectObject(dc, font) : nullptr;
    ::SetBkMode(dc, TRANSPARENT);
    RECT text = client;
    if ((state & BST_PUSHED) && !radio) {
      text.left += 2;
      text.top += 2;
    }
    ::DrawText(dc, caption.c_str(), -1, &text, m_textFormat);
    if (oldFont) ::SelectObject(dc, oldFont);
  }
  ::EndPaint(m_hWnd, &ps);
}

void CGuiColorButton::OnEnable(BOOL) {
  Default();
  Invalidate();
  UpdateWindow();
}

void CGuiColorButton::OnMouseMove(UINT, CPoint point) {
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  const bool inside = ::PtInRect(&client, point) != FALSE;
  if (inside && m_hover) return;  // already hovered: the move goes no further
  if (inside) {
    m_hover = 1;
    Invalidate();
    UpdateWindow();
    // This timer is what ends the hover, since the button asks for no WM_MOUSELEAVE.
    SetTimer(kHoverTimer, kHoverTimerPeriod);
  }
  Default();
}

void CGuiColorButton::OnTimer(UINT_PTR id) {
  if (id == kHoverTimer) {
    const DWORD position = ::GetMessagePos();
    // The position is in screen coordinates and the macros keep the sign, which matters on
    // monitors left of or above the primary one.
    POINT point{GET_X_LPARAM(position), GET_Y_LPARAM(position)};
    ::ScreenToClient(m_hWnd, &point);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    // Once the pointer is outside, the timer stops; with the flag cleared, the next move inside
    // starts it again.
    if (!::PtInRect(&client, point)) {
      m_hover = 0;
      Invalidate();
      UpdateWindow();
      KillTimer(kHoverTimer);
    }
  }
  Default();
}
