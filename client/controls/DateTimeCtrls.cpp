/*
 * Gives date pickers, spin buttons and group boxes custom colours and drawing. The date picker and
 * the group box join the colour-scheme window group when they are subclassed, reload their colours
 * on the scheme message and leave the group on destruction. The spin button joins no group and
 * uses the colours its owner sets. CGroupBoxList puts CGroupBox objects over existing dialog
 * children and has to detach them before deleting them.
 */
#include "client/controls/DateTimeCtrls.h"

#include <cstring>
#include <string>

#include "client/controls/DrawHelpers.h"
#include "client/controls/SchemeLink.h"

namespace {
constexpr float kSpinArrowScale = 0.4f;
// Lowers the top edge of the frame so that the caption, drawn from the top of the window, lies
// across it.
constexpr int kGroupFrameTop = 6;
constexpr int kGroupCaptionIndent = 6;
constexpr COLORREF kGroupOuterDefault = 0x444444;
constexpr COLORREF kGroupInnerDefault = 0xFFFFFF;
constexpr DWORD kButtonTypeMask = 7;
constexpr WORD kUiStateClear = 2;
}  // namespace

BEGIN_MESSAGE_MAP(CBaseDateTimeCtrl, CDateTimeCtrl)
ON_WM_DESTROY()
ON_MESSAGE(kMsgColorSchemeChanged, OnColorSchemeChanged)
END_MESSAGE_MAP()

void CBaseDateTimeCtrl::PreSubclassWindow() {
  CDateTimeCtrl::PreSubclassWindow();
  // MFC calls PreSubclassWindow both for created and for subclassed windows, so the border and
  // group are set up either way.
  Attach(m_hWnd);
}

void CBaseDateTimeCtrl::Attach(HWND hwnd) {
  CCustomBorder::Attach(hwnd);
  JoinGroup(kGroupColorScheme, hwnd);
  LoadColors();
}

void CBaseDateTimeCtrl::LoadColors() { LoadEditBorderColors(*this); }

void CBaseDateTimeCtrl::OnDestroy() {
  CDateTimeCtrl::OnDestroy();
  // m_hWnd is still valid after the base call, since MFC clears it only at WM_NCDESTROY.
  LeaveGroup(kGroupColorScheme, m_hWnd);
}

LRESULT CBaseDateTimeCtrl::OnColorSchemeChanged(WPARAM, LPARAM) {
  LoadColors();
  return 1;
}

BEGIN_MESSAGE_MAP(CBaseSpinButtonCtrl, CSpinButtonCtrl)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CBaseSpinButtonCtrl::CBaseSpinButtonCtrl()
    : m_arrowBrush(::CreateSolidBrush(kSpinArrowDefault)),
      m_buttonBrush(::CreateSolidBrush(kSpinButtonDefault)),
      m_backColor(::GetSysColor(COLOR_BTNFACE)) {}

CBaseSpinButtonCtrl::~CBaseSpinButtonCtrl() {
  ::DeleteObject(m_arrowBrush);
  ::DeleteObject(m_buttonBrush);
}

// The control owns its brush, so the old one is deleted before it is replaced. Nothing is redrawn
// here; the colour shows at the next DrawButtons.
void CBaseSpinButtonCtrl::SetButtonColor(COLORREF color) {
  ::DeleteObject(m_buttonBrush);
  m_buttonBrush = ::CreateSolidBrush(color);
}

void CBaseSpinButtonCtrl::SetArrowColor(COLORREF color) {
  ::DeleteObject(m_arrowBrush);
  m_arrowBrush = ::CreateSolidBrush(color);
}

// With an odd length the middle pixel belongs to neither button: a height of 21 gives half = 10,
// so the buttons cover rows 0 to 9 and 11 to 20, and row 10 shows m_backColor.
void CBaseSpinButtonCtrl::GetButtonRects(RECT& first, RECT& second) const {
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  first = second = client;
  if (GetStyle() & UDS_HORZ) {
    const int half = (client.right - client.left) / 2;
    first.right = client.left + half;
    second.left = client.right - half;
  } else {
    const int half = (client.bottom - client.top) / 2;
    first.bottom = client.top + half;
    second.top = client.bottom - half;
  }
}

void CBaseSpinButtonCtrl::DrawButtons() {
  // GetDC is used instead of BeginPaint because the mouse handlers also draw through here, outside
  // WM_PAINT.
  HDC window = ::GetDC(m_hWnd);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  // Everything is drawn off screen and copied in one step, so the partly drawn stages are not
  // seen.
  CMDC memory(m_hWnd, client.right, client.bottom);
  HDC dc = memory.GetSafeHdc();
  FillRectColor(dc, client, m_backColor);
  RECT first, second;
  GetButtonRects(first, second);
  const bool horizontal = (GetStyle() & UDS_HORZ) != 0;
  ::FillRect(dc, &first, m_buttonBrush);
  if (horizontal) DrawTriangleLeft(dc, m_arrowBrush, first, kSpinArrowScale, m_pressed == 0 ? 1 : 0);
  else DrawTriangleUp(dc, m_arrowBrush, first, kSpinArrowScale, m_pressed == 0 ? 1 : 0);
  ::FillRect(dc, &second, m_buttonBrush);
  if (horizontal) DrawTriangleRight(dc, m_arrowBrush, second, kSpinArrowScale, m_pressed == 1 ? 1 : 0);
  else DrawTriangleDown(dc, m_arrowBrush, second, kSpinArrowScale, m_pressed == 1 ? 1 : 0);
  memory.BitBltTo(window, client);
  ::ReleaseDC(m_hWnd, window);
}

void CBaseSpinButtonCtrl::OnPaint() {
  // The stock painting also validates the update region. DrawButtons does not, so without this
  // call WM_PAINT would keep coming.
  Default();
  DrawButtons();
}

void CBaseSpinButtonCtrl::OnLButtonDown(UINT, CPoint point) {
  // The control handles the press first; the flat buttons then cover whatever it drew.
  Default();
  RECT first, second;
  GetButtonRects(first, second);
  // A point in the gap between the buttons hits neither and leaves kNoButton.
  m_pressed = ::PtInRect(&first, point) ? 0 : ::PtInRect(&second, point) ? 1 : kNoButton;
  DrawButtons();
}

void CBaseSpinButtonCtrl::OnLButtonUp(UINT, CPoint) {
  Default();
  // The pressed state ends wherever the pointer is released.
  m_pressed = kNoButton;
  DrawButtons();
}

BEGIN_MESSAGE_MAP(CGroupBox, CStatic)
ON_WM_PAINT()
ON_MESSAGE(WM_UPDATEUISTATE, OnUpdateUiState)
ON_WM_DESTROY()
ON_MESSAGE(kMsgColorSchemeChanged, OnColorSchemeChanged)
END_MESSAGE_MAP()

CGroupBox::CGroupBox()
    : m_outerBrush(::CreateSolidBrush(kGroupOuterDefault)),
      m_innerBrush(::CreateSolidBrush(kGroupInnerDefault)),
      m_captionBack(::GetSysColor(COLOR_BTNFACE)) {}

CGroupBox::~CGroupBox() { DeleteBrushes(); }

void CGroupBox::DeleteBrushes() {
  if (m_outerBrush) ::DeleteObject(m_outerBrush);
  if (m_innerBrush) ::DeleteObject(m_innerBrush);
  // Clearing the handles lets LoadColors and the destructor both call this without deleting a
  // brush twice.
  m_outerBrush = m_innerBrush = nullptr;
}

void CGroupBox::PreSubclassWindow() {
  CStatic::PreSubclassWindow();
  JoinGroup(kGroupColorScheme, m_hWnd);
  LoadColors();
}

void CGroupBox::LoadColors() {
  DeleteBrushes();
  m_outerBrush = ::CreateSolidBrush(SchemeColor("clrGroupBoxLine1"));
  m_innerBrush = ::CreateSolidBrush(SchemeColor("clrGroupBoxLine2"));
  m_captionBack = SchemeColor("clrbk");
  m_captionColor = SchemeColor("clrText");
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CGroupBox::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  // The frame comes first because the caption's opaque text background has to cover the line
  // behind it.
  DrawFrame(dc, &client);
  DrawCaption(dc, &client);
  ::EndPaint(m_hWnd, &ps);
}

// FrameRect draws one pixel wide, so the frames sit side by side: in a 100 by 50 client area the
// outer one spans (0,6) to (100,50) and the inner one (1,7) to (99,49).
void CGroupBox::DrawFrame(HDC dc, const RECT* client) {
  RECT r = *client;
  r.top += kGroupFrameTop;
  ::FrameRect(dc, &r, m_outerBrush);
  ::InflateRect(&r, -1, -1);
  ::FrameRect(dc, &r, m_innerBrush);
}

void CGroupBox::DrawCaption(HDC dc, const RECT* client) {
  char text[256] = "";
  ::GetWindowText(m_hWnd, text, sizeof text);
  // Without a caption the top line stays unbroken.
  if (!text[0]) return;
  // A null font means the system font, which the device context already has, so nothing is
  // selected or restored.
  HFONT font = reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0));
  HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
  ::SetTextColor(dc, m_captionColor);
  ::SetBkColor(dc, m_captionBack);
  RECT r = *client;
  // The indent on both sides keeps the corners of the frame visible; a caption too long for the
  // rest ends in an ellipsis.
  r.left += kGroupCaptionIndent;
  r.right -= kGroupCaptionIndent;
  ::DrawText(dc, text, -1, &r, DT_WORD_ELLIPSIS);
  if (old) ::SelectObject(dc, old);
}

LRESULT CGroupBox::OnUpdateUiState(WPARAM wParam, LPARAM) {
  if (LOWORD(wParam) == kUiStateClear) ::InvalidateRect(m_hWnd, nullptr, FALSE);
  return 0;
}

void CGroupBox::OnDestroy() {
  CStatic::OnDestroy();
  LeaveGroup(kGroupColorScheme, m_hWnd);
}

LRESULT CGroupBox::OnColorSchemeChanged(WPARAM, LPARAM) {
  LoadColors();
  return 1;
}

void CGroupBoxList::SkinGroupBoxes(HWND dialog) {
  // Boxes from an earlier call are permanent window objects, which SkinGroupBox refuses, so they
  // are released before the children are walked.
  ReleaseGroupBoxes();
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) SkinGroupBox(child);
}

BOOL CGroupBoxList::SkinGroupBox(HWND child) {
  // A child that already has its own permanent object keeps it, as a window can be attached to
  // only one.
  if (CWnd::FromHandlePermanent(child)) return FALSE;
  if ((::GetWindowLong(child, GWL_STYLE) & kButtonTypeMask) != BS_GROUPBOX) return FALSE;
  auto* box = new CGroupBox;
  // Only attached boxes enter the list; a failed one is deleted at once.
  if (!box->SubclassWindow(child)) {
    delete box;
    return FALSE;
  }
  m_boxes.push_back(box);
  return TRUE;
}

void CGroupBoxList::ReleaseGroupBoxes() {
  for (CGroupBox* box : m_boxes) {
    // A box whose window is already destroyed has left the group in OnDestroy, so only the object
    // remains to delete.
    if (::IsWindow(box->GetSafeHwnd())) {
      // The window stays without its object: it leaves the scheme group.
      LeaveGroup(kGroupColorScheme, box->GetSafeHwnd());
      // Detaching comes before the delete because the CWnd destructor destroys a window that is
      // still attached.
      box->UnsubclassWindow();
    }
    delete box;
  }
  m_boxes.clear();
}
