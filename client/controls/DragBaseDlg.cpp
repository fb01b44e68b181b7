/*
 * Connects OLE drag and drop, the outline of the drop position and the dockable pages through
 * window messages. The drop target sends each callback to the window it was called for, and the
 * pages pass outline and dock messages on to the outline, panels and splitter held by CDragMgr. A
 * page joins the draggable-pages group in OnInitDialog and leaves it in PostNcDestroy. Its tab
 * title is built from its page kind and shortcut label, and is refreshed when the shortcuts
 * change.
 */
#include "client/controls/DragBaseDlg.h"

#include <string>

#include "client/business/CodeTexts.h"
#include "client/controls/DragMgr.h"
#include "client/controls/MyTabCtrl.h"
#include "client/controls/TabPanel.h"
#include "client/controls/SchemeLink.h"
#include "client/foundation/HotKeyMgr.h"
#include "client/foundation/MsgNotifyMgr.h"

namespace {
// The layered-window call, looked up at run time as older systems lack it.
using SetLayeredAttributesFn = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);
constexpr BYTE kOutlineAlpha = 128;
constexpr DWORD kLayeredColorKey = 0x1;
constexpr DWORD kLayeredAlpha = 0x2;
constexpr DWORD kOutlineStyle = 0xD0000000;  // WS_POPUP | WS_CHILD | WS_VISIBLE
constexpr int kOutlineFrames = 4;
const char* const kOutlineClass = "CorvaneDragOutline";

// A one-pixel halftone frame: every other pixel of the edge.
void DrawHalftoneFrame(CDC& dc, const CRect& r) {
  // Small outlines shrink to nothing before the last frame, and nothing may be drawn then.
  if (r.Width() <= 0 || r.Height() <= 0) return;
  const COLORREF dark = RGB(0, 0, 0);
  for (int x = r.left; x < r.right; ++x) {
    // A pixel is dark when x + y is even, so nested frames interlock as a checkerboard: a frame at
    // (0,0) starts its top edge with x = 0, 2, 4 and the next, at (1,1), with x = 1, 3, 5. Right
    // and bottom are exclusive, hence the - 1 for those edges.
    if (((x + r.top) & 1) == 0) dc.SetPixel(x, r.top, dark);
    if (((x + r.bottom - 1) & 1) == 0) dc.SetPixel(x, r.bottom - 1, dark);
  }
  for (int y = r.top; y < r.bottom; ++y) {
    if (((r.left + y) & 1) == 0) dc.SetPixel(r.left, y, dark);
    if (((r.right - 1 + y) & 1) == 0) dc.SetPixel(r.right - 1, y, dark);
  }
}
}  // namespace

// --- COleDropTargetEx --------------------------------------------------------

IMPLEMENT_DYNAMIC(COleDropInfo, CObject)

DROPEFFECT COleDropTargetEx::OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) {
  COleDropInfo info(data, keyState, 0, 0, point);
  // SendMessage returns only after the handler has run, so info can live on the stack; a handler
  // must not keep the pointer.
  wnd->SendMessage(kMsgDragEnter, reinterpret_cast<WPARAM>(&info), 0);
  // The effect is a move whatever the handler returns.
  return DROPEFFECT_MOVE;
}

DROPEFFECT COleDropTargetEx::OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) {
  COleDropInfo info(data, keyState, 0, 0, point);
  wnd->SendMessage(kMsgDragOver, reinterpret_cast<WPARAM>(&info), 0);
  return DROPEFFECT_MOVE;
}

BOOL COleDropTargetEx::OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, CPoint point) {
  COleDropInfo info(data, 0, effect, 0, point);
  wnd->SendMessage(kMsgDrop, reinterpret_cast<WPARAM>(&info), 0);
  return DROPEFFECT_MOVE;
}

// The framework tries this before OnDrop and goes on to OnDrop only for a result of -1, so a drop
// it delivers arrives as kMsgDropEx.
DROPEFFECT COleDropTargetEx::OnDropEx(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, DROPEFFECT effects,
                                      CPoint point) {
  COleDropInfo info(data, 0, effect, effects, point);
  wnd->SendMessage(kMsgDropEx, reinterpret_cast<WPARAM>(&info), 0);
  return DROPEFFECT_MOVE;
}

void COleDropTargetEx::OnDragLeave(CWnd* wnd) { wnd->SendMessage(kMsgDragLeave, 0, 0); }

// --- CDragDashWnd ------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDragDashWnd, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_NCHITTEST()
END_MESSAGE_MAP()

bool CDragDashWnd::Create(CWnd* owner) {
  WNDCLASS wc = {};
  // The window class is registered once per process; later outlines find it here and reuse it.
  if (!::GetClassInfo(AfxGetInstanceHandle(), kOutlineClass, &wc)) {
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.lpszClassName = kOutlineClass;
    if (!::RegisterClass(&wc)) return false;
  }
  const CRect empty(0, 0, 0, 0);
  // The window starts with an empty rectangle, so nothing shows until ShowAt gives it a size.
  if (!CreateEx(0, kOutlineClass, "", kOutlineStyle, empty, owner, 0)) return false;
  ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // The layered style has to be set before the attributes below can take effect.
  ModifyStyleEx(0, WS_EX_LAYERED);
  if (HMODULE user = ::LoadLibrary("User32.DLL")) {
    auto setAttributes = reinterpret_cast<SetLayeredAttributesFn>(::GetProcAddress(user, "SetLayeredWindowAttributes"));
    // Pixels in the key colour disappear and the rest is drawn at 128 of 255, about half opaque.
    // Create succeeds even where the function is not available.
    if (setAttributes) setAttributes(m_hWnd, m_keyColor, kOutlineAlpha, kLayeredColorKey | kLayeredAlpha);
  }
  // Registration needs a window handle, so it follows the creation.
  m_dropTarget.Register(this);
  return true;
}

void CDragDashWnd::ShowAt(const RECT& rect) {
  if (!GetSafeHwnd()) return;
  const bool empty = rect.right <= rect.left || rect.bottom <= rect.top;
  // SW_SHOWNA shows the outline without activating it, so the window being dragged from keeps the
  // focus.
  ShowWindow(empty ? SW_HIDE : SW_SHOWNA);
  MoveWindow(&rect, TRUE);
}

void CDragDashWnd::OnPaint() {
  CPaintDC dc(this);
  CRect r;
  GetClientRect(&r);
  CBrush fill;
  fill.CreateSolidBrush(m_keyColor);
  // Filling with the key colour makes the inside transparent, leaving only the dotted frames
  // visible.
  dc.FillRect(&r, &fill);
  // Each pass draws one pixel further in. An outline 6 pixels square gets three frames, of sizes
  // 6, 4 and 2; the fourth is empty and skipped.
  for (int frame = 0; frame < kOutlineFrames; ++frame) {
    DrawHalftoneFrame(dc, r);
    r.DeflateRect(1, 1);
  }
}

// OnPaint covers the whole client area, so erasing first would only add flicker.
BOOL CDragDashWnd::OnEraseBkgnd(CDC*) { return TRUE; }

LRESULT CDragDashWnd::OnNcHitTest(CPoint) {
  // The outline's inside is colour-keyed away, so the pointer reaches the
  // tab control beneath it, which is the drop target.
  return HTTRANSPARENT;
}

void CDragDashWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // The frames follow the edges, so the whole window is repainted; otherwise dots from the old
  // size would remain inside.
  Invalidate(TRUE);
}

// --- CDragBaseDlg ------------------------------------------------------------

IMPLEMENT_DYNAMIC(CTabPopupBaseDlg, CDialog)
IMPLEMENT_DYNAMIC(CDragBaseDlg, CTabPopupBaseDlg)

BEGIN_MESSAGE_MAP(CDragBaseDlg, CTabPopupBaseDlg)
ON_MESSAGE(kMsgShowDragOutline, OnShowDragOutline)
ON_MESSAGE(kMsgDockCommand, OnDockCommand)
ON_MESSAGE(kMsgActivatePageKind, OnActivatePageKind)
ON_MESSAGE(kMsgShortcutsChanged, OnShortcutsChanged)
ON_WM_SIZE()
END_MESSAGE_MAP()

CDragBaseDlg::CDragBaseDlg(CWnd* parent) : CTabPopupBaseDlg(parent) {}

CDragBaseDlg::CDragBaseDlg(UINT templateId, CWnd* parent, bool hosted) : CTabPopupBaseDlg(templateId, parent, hosted) {}

BOOL CDragBaseDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  // The handle is kept separately because MFC has already cleared m_hWnd when PostNcDestroy runs.
  m_registeredHandle = m_hWnd;
  CMsgNotifyMgr::Instance().Register(kGroupDraggablePages, m_hWnd);
  return TRUE;
}

void CDragBaseDlg::PostNcDestroy() {
  // Null when OnInitDialog never ran, in which case there is nothing to unregister.
  if (m_registeredHandle) {
    CMsgNotifyMgr::Instance().Unregister(kGroupDraggablePages, m_registeredHandle);
    m_registeredHandle = nullptr;
  }
  // The base call comes last so that no member is touched after it.
  CTabPopupBaseDlg::PostNcDestroy();
}

// A size message can arrive before the splitter has a window, and a splitter placed under another
// parent is left alone.
void CDragBaseDlg::OnSize(UINT type, int cx, int cy) {
  CTabPopupBaseDlg::OnSize(type, cx, cy);
  // A host panel's splitter fills it.
  if (m_splitter.GetSafeHwnd() && ::GetParent(m_splitter.GetSafeHwnd()) == m_hWnd)
    m_splitter.MoveWindow(0, 0, cx, cy, TRUE);
}

void CDragBaseDlg::ApplyColors() {
  const COLORREF color = SchemeColor("clrSplitter");
  m_splitter.SetColors(color, color);
  m_splitter.RecreateBrushes();
}

CString CDragBaseDlg::PageTitle() const {
  CString title;
  title.Format("%s%s", GetTabTitle(m_pageKind).c_str(),
               static_cast<const char*>(CHotKeyMgr::Instance().GetKeyLabel(m_pageKind)));
  return title;
}

// FromHandlePermanent creates no temporary wrapper, so the result is null unless the parent is a
// window with a lasting CMyTabCtrl object. Callers take null to mean that the page is not in a tab
// control.
CMyTabCtrl* CDragBaseDlg::ParentTabCtrl() const {
  const HWND parent = ::GetParent(m_hWnd);
  if (!::IsWindow(parent)) return nullptr;
  return dynamic_cast<CMyTabCtrl*>(CWnd::FromHandlePermanent(parent));
}

void CDragBaseDlg::SetOwnTabTitle(const CString& title) {
  CMyTabCtrl* tabCtrl = ParentTabCtrl();
  if (!tabCtrl) return;
  const int index = tabCtrl->IndexOfWindow(this);
  if (index < 0) return;
  tabCtrl->SetTabText(index, title);
  // The new text may need a different tab width, so the tabs are laid out again.
  tabCtrl->Relayout();
}

LRESULT CDragBaseDlg::OnShowDragOutline(WPARAM wParam, LPARAM) {
  if (!m_dockEnabled) return -1;
  CDragDashWnd* outline = CDragMgr::Instance().GetDragOutline();
  // wParam is read as a pointer during this call, so the sender's rectangle must still exist when
  // the message is handled.
  if (outline && outline->GetSafeHwnd() && wParam) outline->ShowAt(*reinterpret_cast<const RECT*>(wParam));
  return 1;
}

LRESULT CDragBaseDlg::OnDockCommand(WPARAM wParam, LPARAM lParam) {
  if (!m_dockEnabled) return -1;
  // Actions above the known range are acknowledged and ignored, as are the unlisted values that
  // reach the default case.
  if (lParam > kDockRelayout) return 1;
  CDragMgr& manager = CDragMgr::Instance();
  switch (lParam) {
    case kDockPanelEmptied:
      if (wParam) {
        auto* panel = reinterpret_cast<CTabPanel*>(wParam);
        // The panel is taken off its layout node before the manager removes it, and the relayout
        // comes last so that it works without the panel. A null wParam skips the removal but still
        // lays out.
        manager.ClearPanelFromNode(panel);
        manager.RemovePanel(panel);
      }
      if (CSSplitter* splitter = manager.GetSplitter()) splitter->Relayout();
      break;
    case kDockPageLeft:
    case kDockRelayout:
      if (CSSplitter* splitter = manager.GetSplitter(); splitter && splitter->GetSafeHwnd()) splitter->Relayout();
      break;
    default:
      break;
  }
  return 1;
}

LRESULT CDragBaseDlg::OnActivatePageKind(WPARAM wParam, LPARAM) {
  // A page of another kind answers 1 and does nothing, so the message may go to several pages.
  if (int(wParam) != m_pageKind) return 1;
  CMyTabCtrl* tabCtrl = ParentTabCtrl();
  if (!tabCtrl) return 1;
  tabCtrl->ActivateTab(this);
  // The receivers get the address of this local string, so they must copy the title to keep it
  // beyond the message.
  const std::string title = static_cast<const char*>(PageTitle());
  CMsgNotifyMgr::Instance().Notify(kGroupTabPanels, kMsgTabBecameCurrent, reinterpret_cast<WPARAM>(&title), 0);
  return 1;
}

LRESULT CDragBaseDlg::OnShortcutsChanged(WPARAM, LPARAM) {
  CString padded;
  // Two spaces go on each side of the tab text, as in "  竞价行情(F1)  ", while OnActivatePageKind
  // passes the title on without them.
  padded.Format("%s%s%s", "  ", static_cast<const char*>(PageTitle()), "  ");
  SetOwnTabTitle(padded);
  return 1;
}
