/*
 * Skins a dialog, scrolls its content and keeps its window within reach on the screen.
 * OnInitDialog applies colours, texts and fonts through virtual hooks and joins the notification
 * groups; the scheme messages run those hooks again, and OnDestroy undoes both. FitToArea or
 * SetScrollExtent sets m_extent, UpdateScrollBars turns it into bars, and ScrollTo is where the
 * position in m_scrolled changes. InitAutoLayout has to run before control pairs are added; OnSize
 * then feeds the layout managers.
 */
#include "client/controls/BaseDialog.h"

#include <algorithm>
#include <cstring>

#include "client/controls/BaseComboBox.h"
#include "client/controls/BaseEdit.h"
#include "client/controls/Buttons.h"
#include "client/controls/DrawHelpers.h"
#include "client/controls/LayoutMgr.h"
#include "client/controls/SchemeLink.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/GDIMgr.h"

namespace {
constexpr int kAutoHorizontalSpacing = 15;
constexpr int kAutoVerticalSpacing = 5;
constexpr int kMateLabelWidth = 100;
constexpr int kMateControlWidth = 150;
constexpr int kMateRowHeight = 30;
constexpr int kMateGap = 3;
constexpr int kMateSideMargin = 15;
constexpr int kMateBottomMargin = 10;
constexpr int kClassNameLength = 260;
// The low four bits of a button's style hold its type; the bits above them are flags.
constexpr DWORD kDialogButtonTypeMask = 0xF;
constexpr WPARAM kBigIcon = 1;
constexpr WPARAM kSmallIcon = 0;
}  // namespace

// WM_HELP goes to a handler that returns TRUE, so F1 stops here and does not reach MFC's own help
// handling.
BEGIN_MESSAGE_MAP(CBaseDialog, CDialog)
ON_WM_CTLCOLOR()
ON_MESSAGE(WM_HELP, OnHelpInfo)
ON_MESSAGE(kMsgColorSchemeChanged, OnColorSchemeChanged)
ON_MESSAGE(kMsgFontsChanged, OnFontsChanged)
ON_MESSAGE(kMsgReskin, OnReskin)
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_VSCROLL()
ON_WM_HSCROLL()
ON_WM_MOUSEWHEEL()
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CBaseDialog::CBaseDialog(UINT templateId, CWnd* parent, bool hosted)
    : CDialog(templateId, parent), m_okAllowed(1), m_cancelAllowed(1), m_hosted(hosted) {}

// With both flags 0, OnOK and OnCancel do nothing, so Enter or Escape does not close a panel
// inside its parent until SetOkAllowed or SetCancelAllowed permits it.
CBaseDialog::CBaseDialog(CWnd* parent)
    : CDialog(kEmptyChildDialogTemplate, parent), m_okAllowed(0), m_cancelAllowed(0), m_hosted(false) {}

// After OnDestroy the control list is empty and both managers are null, so these steps free
// nothing twice.
CBaseDialog::~CBaseDialog() {
  DeleteSkinnedControls();
  m_groupBoxes.ReleaseGroupBoxes();
  m_backBrush.DeleteObject();
  delete m_autoLayout;
  delete m_mateLayout;
}

// The old brush goes first because a CBrush must hold no handle when CreateSolidBrush attaches a
// new one. Neither this nor SetTextColor repaints; the new values show the next time OnCtlColor is
// asked.
void CBaseDialog::SetBkColor(COLORREF color) {
  m_backBrush.DeleteObject();
  m_backColor = color;
  m_backBrush.CreateSolidBrush(color);
}

void CBaseDialog::SetTextColor(COLORREF color) { m_textColor = color; }

BOOL CBaseDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  HICON icon = CGDIMgr::Instance().GetMainIcon();
  SendMessage(WM_SETICON, kBigIcon, reinterpret_cast<LPARAM>(icon));
  SendMessage(WM_SETICON, kSmallIcon, reinterpret_cast<LPARAM>(icon));
  CCustomBorder::Attach(m_hWnd);
  m_groupBoxes.SkinGroupBoxes(m_hWnd);
  // The colours are set before the hooks run, so that LoadTexts, ApplyColors and ApplyFonts can
  // already read them. ApplySkin calls ApplyColors again, so an override must bear being run
  // repeatedly.
  SetBkColor(SchemeColor("clrbk"));
  SetTextColor(SchemeColor("clrText"));
  LoadTexts();
  ApplyColors();
  ApplyFonts();
  ApplySkin();
  // The groups are joined last, so a scheme notification finds a dialog that has its first skin.
  // OnDestroy leaves the same two groups.
  JoinGroup(kGroupColorScheme, m_hWnd);
  JoinGroup(kGroupFonts, m_hWnd);
  return TRUE;
}

// Runs at start-up and again on scheme changes, so ReleaseSkin comes first to let a derived dialog
// drop what it made for the old skin. ApplyColors comes last, which lets an override replace the
// colours set here.
void CBaseDialog::ApplySkin() {
  ReleaseSkin();
  SetBkColor(SchemeColor("clrbk"));
  SetTextColor(SchemeColor("clrText"));
  SetOuterColor(SchemeColor("clrbk"));
  SetFrameColor(SchemeColor("clrFrameBorder"));
  SetFocusColor(SchemeColor("clrbk"));
  SetDisableColor(SchemeColor("clrEditDisable"));
  ApplyColors();
}

void CBaseDialog::SkinChildControls() { ::EnumChildWindows(m_hWnd, &CBaseDialog::SkinChildControl, LPARAM(this)); }

BOOL CALLBACK CBaseDialog::SkinChildControl(HWND child, LPARAM dialog) {
  auto* self = reinterpret_cast<CBaseDialog*>(dialog);
  // A window that already has a permanent MFC object, through data exchange or an earlier run, is
  // passed over, because it must not be subclassed twice. TRUE continues the enumeration.
  if (CWnd::FromHandlePermanent(child)) return TRUE;
  char className[kClassNameLength + 1] = "";
  ::GetClassName(child, className, kClassNameLength);
  // EnumChildWindows also visits deeper descendants, such as the edit inside a combo box. Their
  // parent is not this dialog, so they are left alone.
  if (::GetParent(child) != self->m_hWnd) return TRUE;
  CWnd* control = nullptr;
  if (strcasecmp(className, "Edit") == 0) {
    control = new CBaseEdit;
  } else if (strcasecmp(className, "ComboBox") == 0) {
    control = new CBaseComboBox;
  } else if (strcasecmp(className, "Button") == 0) {
    // Check boxes, radio buttons and group boxes are windows of class Button too. A style of
    // 0x50000007 masks to 7, a group box, and gets no skinned button.
    const DWORD type = DWORD(::GetWindowLong(child, GWL_STYLE)) & kDialogButtonTypeMask;
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) control = new CMyButton;
  } else if (strcasecmp(className, "SysDateTimePick32") == 0) {
    control = new CBaseDateTimeCtrl;
  }
  if (!control) return TRUE;
  // m_skinned owns the objects it holds until DeleteSkinnedControls; one that failed to subclass
  // has no other owner and is deleted at once.
  if (control->SubclassWindow(child)) self->m_skinned.push_back(control);
  else delete control;
  return TRUE;
}

// Existing managers are kept on a second call, but InitLayoutRules runs again. It comes after both
// managers exist, so an override can add its pairs there.
void CBaseDialog::InitAutoLayout() {
  if (!m_autoLayout) {
    m_autoLayout = new CControlAutoLayoutMgr(m_hWnd);
    m_autoLayout->SetSpacing(kAutoHorizontalSpacing, kAutoVerticalSpacing);
  }
  if (!m_mateLayout) {
    m_mateLayout = new CMateLayoutMgr(m_hWnd, kMateLabelWidth, kMateControlWidth, kMateRowHeight, kMateGap);
    m_mateLayout->SetSpacing(kAutoHorizontalSpacing, kAutoVerticalSpacing);
  }
  InitLayoutRules();
  PostClientSize();
}

// Without a manager the pair is dropped silently, so this belongs in InitLayoutRules or after
// InitAutoLayout. The same holds for AddMateCtrl and SetMateTopCtrl.
void CBaseDialog::AddAutoLayoutPair(int firstId, int secondId) {
  if (m_autoLayout) m_autoLayout->AddGroup(2, ::GetDlgItem(m_hWnd, firstId), ::GetDlgItem(m_hWnd, secondId));
}

void CBaseDialog::AddMateCtrl(int labelId, int controlId) {
  if (m_mateLayout) m_mateLayout->AddMate(::GetDlgItem(m_hWnd, labelId), ::GetDlgItem(m_hWnd, controlId));
}

void CBaseDialog::SetMateTopCtrl(int controlId) {
  if (!m_mateLayout) return;
  HWND control = ::GetDlgItem(m_hWnd, controlId);
  // The control's top edge becomes the top margin of the pairs: a control at y 40 gives margins of
  // 15, 15, 40 and 10. An id that is not found gives a top margin of 0.
  const RECT r = control ? RectInParent(control) : RECT{0, 0, 0, 0};
  m_mateLayout->SetMargins(kMateSideMargin, kMateSideMargin, r.top, kMateBottomMargin);
}

// Posts a WM_SIZE with the present client size, so the layout in OnSize runs once the current
// message is done, without the window really changing size.
void CBaseDialog::PostClientSize() {
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  PostMessage(WM_SIZE, 0, MAKELPARAM(client.right - client.left, client.bottom - client.top));
}

void CBaseDialog::DeleteSkinnedControls() {
  // Each window goes while its object is whole, so that it leaves its
  // notification groups; the object goes after.
  for (CWnd* control : m_skinned) {
    // A window may have gone before its object; then just the object is left to delete.
    if (::IsWindow(control->GetSafeHwnd())) control->DestroyWindow();
    delete control;
  }
  m_skinned.clear();
}

// The brush from the base class is dropped in favour of the stored one. The dialog keeps ownership
// of it, and the text background is transparent so that the brush shows through.
HBRUSH CBaseDialog::OnCtlColor(CDC* dc, CWnd* wnd, UINT kind) {
  CDialog::OnCtlColor(dc, wnd, kind);
  dc->SetBkMode(TRANSPARENT);
  dc->SetBkColor(m_backColor);
  dc->SetTextColor(m_textColor);
  return static_cast<HBRUSH>(m_backBrush.GetSafeHandle());
}

LRESULT CBaseDialog::OnColorSchemeChanged(WPARAM, LPARAM) {
  ApplySkin();
  Invalidate(TRUE);
  return 1;
}

LRESULT CBaseDialog::OnFontsChanged(WPARAM, LPARAM) {
  ApplyFonts();
  Invalidate(TRUE);
  return 1;
}

LRESULT CBaseDialog::OnReskin(WPARAM, LPARAM) {
  ApplySkin();
  ApplyFonts();
  Invalidate(TRUE);
  return 1;
}

void CBaseDialog::OnOK() {
  if (m_hosted) {
    CAppContext& context = CAppContext::Instance();
    // The close message takes precedence, and its result is ignored: the dialog stays open unless
    // the main window closes it.
    if (m_closeMessage != 0) {
      context.SendMainWndMsg(UINT(m_closeMessage), reinterpret_cast<WPARAM>(this), 0);
      return;
    }
    // A result of 0 means the main window did not take the request, so the dialog ends itself. The
    // m_okAllowed flag plays no part while hosted.
    if (context.SendMainWndMsg(kMsgCloseHostedDialog, reinterpret_cast<WPARAM>(this), 0) == 0) CDialog::OnOK();
    return;
  }
  if (m_okAllowed) CDialog::OnOK();
}

// Unlike OnOK, a hosted cancel does not look at m_closeMessage.
void CBaseDialog::OnCancel() {
  if (m_hosted) {
    if (CAppContext::Instance().SendMainWndMsg(kMsgCloseHostedDialog, reinterpret_cast<WPARAM>(this), 0) == 0)
      CDialog::OnCancel();
    return;
  }
  if (m_cancelAllowed) CDialog::OnCancel();
}

void CBaseDialog::OnDestroy() {
  // ReleaseSkin is called here because a virtual call from the base destructor would no longer
  // reach the derived override.
  ReleaseSkin();
  LeaveGroup(kGroupColorScheme, m_hWnd);
  LeaveGroup(kGroupFonts, m_hWnd);
  // WM_DESTROY reaches the parent before its children, so their windows still exist and can be
  // destroyed together with their objects.
  DeleteSkinnedControls();
  CDialog::OnDestroy();
  delete m_autoLayout;
  // The pointers are cleared because OnSize and the destructor still test or delete them.
  m_autoLayout = nullptr;
  delete m_mateLayout;
  m_mateLayout = nullptr;
}

void CBaseDialog::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  if (IsScrolling()) {
    UpdateScrollBars();
    // Controls are laid out over the whole content rather than the visible part: a client area of
    // 300 by 200 with an extent of 500 by 150 is laid out as 500 by 200.
    cx = std::max<int>(cx, m_extent.cx);
    cy = std::max<int>(cy, m_extent.cy);
  }
  if (m_autoLayout) m_autoLayout->Relayout(cx, cy, nullptr);
  if (m_mateLayout && m_mateLayout->GroupCount() > 0) {
    SIZE needed{0, 0};
    m_mateLayout->Relayout(cx, cy, &needed);
    // The bottom margin is taken off to get the edge of the last row: a needed height of 250 with
    // a margin of 10 gives 240.
    m_mateBottom = int(needed.cy) - m_mateLayout->GetMargins().bottom;
  }
}

void CBaseDialog::OnPaint() {
  PAINTSTRUCT ps;
  // BeginPaint validates the update region; without it WM_PAINT would keep coming.
  HDC paint = ::BeginPaint(m_hWnd, &ps);
  CMDC memory(m_hWnd, 0, 0);
  HDC dc = memory.GetSafeHdc();
  const int saved = ::SaveDC(dc);
  memory.FillSolid(SchemeColor("clrbk"));
  memory.PaintTo(paint, m_hWnd);
  ::RestoreDC(dc, saved);
  ::EndPaint(m_hWnd, &ps);
}

bool CBaseDialog::FitToArea(const RECT& area) {
  if (!::IsWindow(m_hWnd) || (GetStyle() & (WS_CHILD | WS_THICKFRAME)) != 0) return IsScrolling();
  CRect window, client;
  GetWindowRect(&window);
  GetClientRect(&client);
  const int width = area.right - area.left, height = area.bottom - area.top;
  if (width <= 0 || height <= 0 || (window.Width() <= width && window.Height() <= height)) return IsScrolling();
  // The full client size is taken before the window shrinks. When it already scrolls, the client
  // area is smaller than the content, so the earlier extent stays.
  if (!IsScrolling()) m_extent = SIZE{client.Width(), client.Height()};
  const int cx = std::min(window.Width(), width), cy = std::min(window.Height(), height);
  // The window moves just far enough to lie on the area: with an area of 0 to 1024, a window 300
  // wide at 900 goes to 724. The outer max lets the left edge win.
  const int x = std::max<int>(area.left, std::min<int>(window.left, area.right - cx));
  const int y = std::max<int>(area.top, std::min<int>(window.top, area.bottom - cy));
  SetWindowPos(nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
  UpdateScrollBars();
  return true;
}

namespace {
// How much of a caption on the work area lets the user take the window.
constexpr int kReachableCaption = 40;

// Whether the user can take the window by its caption (its top strip when
// it has none): the strip lies on the area from top to bottom, and enough
// of its width does.
bool CaptionReachable(const CRect& window, const RECT& area) {
  const int caption = std::max(1, ::GetSystemMetrics(SM_CYCAPTION));
  // With a caption of 23 and an area ending at 728, a top of 700 is in reach (723) and one of 710
  // is not (733).
  if (window.top < area.top || window.top + caption > area.bottom) return false;
  const LONG left = std::max<LONG>(window.left, area.left), right = std::min<LONG>(window.right, area.right);
  // A window narrower than 40 must have its full width on the area.
  return right - left >= std::min<LONG>(kReachableCaption, window.Width());
}
}  // namespace

void CBaseDialog::OnShowWindow(BOOL show, UINT status) {
  CDialog::OnShowWindow(show, status);
  if (!show || (GetStyle() & WS_CHILD) != 0) return;
  // A window of its own, wherever it is opened from, lies on the work area
  // as it is first shown: one that cannot be sized shrinks to it and
  // scrolls its content, one that can is made no larger than it and lays
  // itself out anew. Shown again, it stays where the user left it, partly
  // off the screen too, unless the user could no longer take it.
  RECT work{};
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  if (::IsRectEmpty(&work)) return;
  CRect window;
  GetWindowRect(&window);
  // The flag is set after the child and work area tests, so a showing that stops there does not
  // count as the first.
  const bool first = !m_shownBefore;
  m_shownBefore = true;
  const bool reachable = CaptionReachable(window, work);
  if (!first && reachable) return;
  if ((GetStyle() & WS_THICKFRAME) == 0) FitToArea(work);
  // FitToArea may have moved or shrunk the window, so its rectangle is read again.
  GetWindowRect(&window);
  int cx = window.Width(), cy = window.Height();
  if (GetStyle() & WS_THICKFRAME) {
    cx = std::min<int>(cx, work.right - work.left);
    cy = std::min<int>(cy, work.bottom - work.top);
  }
  // A window that fits is moved only when it could not be taken.
  const bool fits = cx <= work.right - work.left && cy <= work.bottom - work.top;
  if (reachable && fits && cx == window.Width() && cy == window.Height()) return;
  const int x = std::max<int>(work.left, std::min<int>(window.left, work.right - cx));
  const int y = std::max<int>(work.top, std::min<int>(window.top, work.bottom - cy));
  if (x == window.left && y == window.top && cx == window.Width() && cy == window.Height()) return;
  SetWindowPos(nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CBaseDialog::SetScrollExtent(SIZE extent) {
  if (extent.cx == m_extent.cx && extent.cy == m_extent.cy) return;
  m_extent = extent;
  UpdateScrollBars();
}

CRect CBaseDialog::GetLayoutRect() const {
  CRect client;
  ::GetClientRect(m_hWnd, &client);
  if (!IsScrolling()) return client;
  // Scrolled down by 80, a 300 by 200 client area over content of 300 by 500 gives a rectangle
  // from y -80 to 420.
  return CRect(-m_scrolled.x, -m_scrolled.y, -m_scrolled.x + std::max<int>(client.Width(), m_extent.cx),
               -m_scrolled.y + std::max<int>(client.Height(), m_extent.cy));
}

void CBaseDialog::UpdateScrollBars() {
  // Showing a bar sizes the client area, which comes back here.
  if (m_updatingBars) return;
  m_updatingBars = true;
  // A bar takes room from the client area, which may call for the other.
  for (int pass = 0; pass < 2; ++pass) {
    // Example: a 400 by 300 client area with an extent of 390 by 500 first gets the vertical bar.
    // If that leaves a width of 383, the second pass shows the horizontal one too.
    CRect client;
    GetClientRect(&client);
    ::ShowScrollBar(m_hWnd, SB_HORZ, client.Width() < m_extent.cx);
    ::ShowScrollBar(m_hWnd, SB_VERT, client.Height() < m_extent.cy);
  }
  CRect client;
  GetClientRect(&client);
  // Both arrays are indexed by the bar constant: SB_HORZ is 0 and SB_VERT is 1.
  const int pages[] = {client.Width(), client.Height()};
  const int extents[] = {int(m_extent.cx), int(m_extent.cy)};
  for (int bar : {SB_HORZ, SB_VERT}) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    // Windows lets a bar go up to nMax - nPage + 1: an extent of 500 with a page of 300 gives 499
    // - 300 + 1 = 200, the same limit ScrollTo keeps.
    info.nMax = extents[bar] - 1;
    info.nPage = UINT(std::max(0, pages[bar]));
    info.nPos = bar == SB_HORZ ? m_scrolled.x : m_scrolled.y;
    ::SetScrollInfo(m_hWnd, bar, &info, TRUE);
  }
  // A larger client area leaves less to scroll.
  const int most[] = {std::max(0, extents[0] - pages[0]), std::max(0, extents[1] - pages[1])};
  if (m_scrolled.x > most[0]) ScrollTo(SB_HORZ, most[0]);
  if (m_scrolled.y > most[1]) ScrollTo(SB_VERT, most[1]);
  m_updatingBars = false;
}

void CBaseDialog::ScrollTo(int bar, int pos) {
  CRect client;
  GetClientRect(&client);
  const int extent = bar == SB_HORZ ? m_extent.cx : m_extent.cy;
  const int page = bar == SB_HORZ ? client.Width() : client.Height();
  // The max is applied last, so content smaller than the page ends at 0 instead of a negative
  // position.
  pos = std::max(0, std::min(pos, extent - page));
  LONG& at = bar == SB_HORZ ? m_scrolled.x : m_scrolled.y;
  if (pos == at) return;
  // Moving from 50 to 80 gives -30, which shifts the content and its child windows up. The
  // position is stored before OnContentScrolled, so GetLayoutRect already returns the new place
  // there.
  const int delta = at - pos;
  at = pos;
  ::ScrollWindow(m_hWnd, bar == SB_HORZ ? delta : 0, bar == SB_VERT ? delta : 0, nullptr, nullptr);
  ::SetScrollPos(m_hWnd, bar, pos, TRUE);
  OnContentScrolled();
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

namespace {
// The position a scroll bar's code asks for, from `at` in a page of `page`.
int ScrollTarget(UINT code, UINT pos, int at, int page, int extent) {
  // The result may lie outside the content, as SB_BOTTOM does by returning the full extent;
  // ScrollTo brings it into range.
  switch (code) {
    case SB_LINEUP:
      return at - 20;
    case SB_LINEDOWN:
      return at + 20;
    case SB_PAGEUP:
      return at - page;
    case SB_PAGEDOWN:
      return at + page;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      return int(pos);
    case SB_TOP:
      return 0;
    case SB_BOTTOM:
      return extent;
    default:
      return at;
  }
}
}  // namespace

void CBaseDialog::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
  // A non-null bar is a scroll bar control in the dialog, not the window's own bar, and goes to
  // the base class.
  if (bar || !IsScrolling()) return CDialog::OnVScroll(code, pos, bar);
  CRect client;
  GetClientRect(&client);
  ScrollTo(SB_VERT, ScrollTarget(code, pos, m_scrolled.y, client.Height(), m_extent.cy));
}

void CBaseDialog::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  if (bar || !IsScrolling()) return CDialog::OnHScroll(code, pos, bar);
  CRect client;
  GetClientRect(&client);
  ScrollTo(SB_HORZ, ScrollTarget(code, pos, m_scrolled.x, client.Width(), m_extent.cx));
}

BOOL CBaseDialog::OnMouseWheel(UINT flags, short delta, CPoint at) {
  if (!IsScrolling()) return CDialog::OnMouseWheel(flags, delta, at);
  // One notch of 120 moves 60 pixels: 240 at position 200 scrolls back to 80.
  ScrollTo(SB_VERT, m_scrolled.y - delta / WHEEL_DELTA * 60);
  return TRUE;
}
