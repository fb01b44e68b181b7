// Docking: the dock bars along a site's edges hold bars in rows; a bar taken
// off them floats in a mini frame; the site lays them out like any bar.
#include <algorithm>
#include <climits>

#include "ctrlbar_impl.h"

// Control bars are docked, floated, laid out, shown and saved here, around one flat list per dock
// bar, m_arrBars, in which nulls separate the rows. The Afx functions pick a dock bar or a mini
// frame and call DockControlBar, which updates the list, the window parent and the style;
// CalcFixedLayout then walks the list and places the windows. A floating dock bar is laid out by
// its mini frame, the others through their site. Dock bars must exist, from AfxEnableDocking,
// before a bar can dock by ID, and loading a saved state goes through the same dock, float and
// show calls.
IMPLEMENT_DYNAMIC(CDockBar, CControlBar)
IMPLEMENT_DYNCREATE(CMiniDockFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CDockBar, CControlBar)
ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateFloating)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CMiniDockFrameWnd, CWnd)
ON_WM_CLOSE()
ON_WM_NCLBUTTONDOWN()
ON_WM_NCLBUTTONDBLCLK()
ON_WM_SIZE()
END_MESSAGE_MAP()

using namespace afxbar;

namespace {

// The dock bars of a site in the order they are made and searched.
const struct {
  // The order matters: with a dock bar ID of 0, AfxDockControlBar takes the first entry that the
  // bar allows and the site has, so a bar allowed at the top and the left goes to the top.
  UINT id;
  DWORD style;
} kDockBars[4] = {{AFX_IDW_DOCKBAR_TOP, CBRS_TOP},
                  {AFX_IDW_DOCKBAR_BOTTOM, CBRS_BOTTOM},
                  {AFX_IDW_DOCKBAR_LEFT, CBRS_LEFT},
                  {AFX_IDW_DOCKBAR_RIGHT, CBRS_RIGHT}};

CWnd* siteOf(CControlBar* bar) { return bar->m_pDockSite; }

// Window rectangle of h in parent's client coordinates, the space in which Insert and
// CalcFixedLayout compare and place bars.
CRect rectIn(HWND h, HWND parent) {
  CRect r;
  ::GetWindowRect(h, &r);
  ::MapWindowPoints(nullptr, parent, (LPPOINT)&r, 2);
  return r;
}

}  // namespace

// ---- CDockBar ----

CDockBar::CDockBar(BOOL bFloating) : m_bFloating(bFloating) {
  m_cxLeftBorder = m_cxRightBorder = m_cyTopBorder = m_cyBottomBorder = 0;
  // Index 0 stays a null, so each row lies between two nulls and the walks can start at 1. Bars A
  // and B in one row and C in the next are stored as {null, A, B, null, C, null}.
  m_arrBars.push_back(nullptr);
}

CDockBar::~CDockBar() {
  // the bars outlive their dock bar: they just forget it
  for (void* p : m_arrBars)
    if (p) static_cast<CControlBar*>(p)->m_pDockBar = nullptr;
  // The back pointers are cleared first, since Win32 destroys the child windows along with this
  // one.
  if (m_hWnd) DestroyWindow();
}

BOOL CDockBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  // dock bars draw no borders of their own: the bars in them do
  m_dwStyle = (dwStyle & CBRS_ALL) & ~CBRS_BORDER_ANY;
  // The CBRS bits travel in the same DWORD as the window styles, so they are kept in m_dwStyle and
  // masked out of what Win32 gets.
  DWORD ws = (dwStyle & ~CBRS_ALL) | WS_CHILD;
  return CWnd::Create(barClass(), nullptr, ws, CRect(0, 0, 0, 0), pParentWnd, nID);
}

// Counts hidden bars too but not the row separators: {null, A, B, null} gives 2. DockControlBar
// relies on 0 meaning that a floating frame has nothing left to hold.
int CDockBar::GetDockedCount() const {
  int n = 0;
  for (void* p : m_arrBars) n += p != nullptr;
  return n;
}

int CDockBar::GetDockedVisibleCount() const {
  int n = 0;
  for (void* p : m_arrBars)
    if (p && static_cast<CControlBar*>(p)->IsVisible()) ++n;
  return n;
}

// While a bar is moved within one dock bar the list holds it twice; nPosExclude skips the new
// entry so that the old one is found.
int CDockBar::FindBar(CControlBar* pBar, int nPosExclude) const {
  for (int i = 0; i < (int)m_arrBars.size(); ++i)
    if (i != nPosExclude && m_arrBars[i] == pBar) return i;
  return -1;
}

void CDockBar::ShowAll(BOOL bShow) {
  for (void* p : m_arrBars)
    if (p) static_cast<CControlBar*>(p)->DelayShow(bShow);
}

// Finds the index at which the caller must insert pBar, adding a separator when a new row is
// needed; it doesn't insert the bar itself. ptMid is in client coordinates and is compared with
// where the bars' windows are now.
int CDockBar::Insert(CControlBar* pBar, CRect rect, CPoint ptMid) {
  const bool horz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0 || m_bFloating;
  // rows as index ranges with their extent across the dock bar
  struct Row {
    // For {null, A, B, null, C, null} the rows are 1 to 2 and 4 to 4.
    int first, last;  // indices of the bars; last+1 is the NULL after the row
    int lo, hi;
  };
  std::vector<Row> rows;
  int start = 1;
  for (int i = 1; i < (int)m_arrBars.size(); ++i) {
    if (m_arrBars[i]) continue;
    if (i > start) {
      // lo and hi start crossed over, so a row in which no bar gets measured keeps lo above hi and
      // is dropped below.
      Row row{start, i - 1, INT_MAX, INT_MIN};
      for (int j = start; j < i; ++j) {
        auto* b = static_cast<CControlBar*>(m_arrBars[j]);
        // The bar being moved must not count, or its old place would attract it back to its own
        // row.
        if (b == pBar || !b->m_hWnd) continue;
        CRect r = rectIn(b->m_hWnd, m_hWnd);
        row.lo = std::min(row.lo, horz ? (int)r.top : (int)r.left);
        row.hi = std::max(row.hi, horz ? (int)r.bottom : (int)r.right);
      }
      if (row.lo <= row.hi) rows.push_back(row);
    }
    start = i + 1;
  }
  // The coordinate across the rows picks the row, the one along them picks the place in it. With
  // rows at 0 to 26 and 26 to 52, a midpoint at y = 30 passes the first row and falls into the
  // second.
  const int across = horz ? ptMid.y : ptMid.x, along = horz ? ptMid.x : ptMid.y;
  for (const Row& row : rows) {
    if (across < row.lo) {
      // a new row before this one
      m_arrBars.insert(m_arrBars.begin() + row.first, nullptr);
      return row.first;
    }
    if (across < row.hi) {
      // into the row, ordered along it
      int pos = row.last + 1;
      for (int j = row.first; j <= row.last; ++j) {
        auto* b = static_cast<CControlBar*>(m_arrBars[j]);
        if (b == pBar || !b->m_hWnd) continue;
        CRect r = rectIn(b->m_hWnd, m_hWnd);
        // The bar goes before the first one whose middle lies beyond the point. With bars at 0 to
        // 100 and 100 to 200, a point at 120 is past 50 but short of 150, so it lands between
        // them; past both middles, pos stays on the separator and the bar ends the row.
        if (along < (horz ? r.left + r.Width() / 2 : r.top + r.Height() / 2)) {
          pos = j;
          break;
        }
      }
      return pos;
    }
  }
  // a new row after the others
  m_arrBars.push_back(nullptr);
  // The index of the new last null is returned, so inserting there puts the bar in front of it:
  // {null, A, null} ends up as {null, A, null, bar, null}.
  return (int)m_arrBars.size() - 1;
}

// Moves a bar here from wherever it was. lpRect is in screen coordinates; null means a new last
// row. The new list entry is made before the old one is removed, and the caller has to run the
// layout afterwards.
void CDockBar::DockControlBar(CControlBar* pBar, LPCRECT lpRect) {
  if (!pBar || !pBar->m_hWnd) return;
  CRect rect;
  if (lpRect) {
    rect = *lpRect;
    ScreenToClient(&rect);
  }
  int pos;
  if (lpRect) {
    pos = Insert(pBar, rect, rect.CenterPoint());
    m_arrBars.insert(m_arrBars.begin() + pos, pBar);
  } else {
    // a row of its own at the end
    m_arrBars.push_back(pBar);
    // The closing null keeps the row rule: {null} becomes {null, bar, null}, and size - 2 gives
    // the bar's index, 1.
    m_arrBars.push_back(nullptr);
    pos = (int)m_arrBars.size() - 2;
  }
  // Saved now because m_pDockBar is cleared by RemoveControlBar and then overwritten.
  CDockBar* old = pBar->m_pDockBar;
  if (::GetParent(pBar->m_hWnd) != m_hWnd) pBar->SetParent(this);
  // at the place it was dropped, or at the start of its new row
  if (lpRect) pBar->SetWindowPos(nullptr, rect.left, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  else pBar->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Within the same dock bar the old entry is removed and pos protects the new one. This clears
  // m_pDockBar, which is why the pointer is set only afterwards.
  if (old == this) RemoveControlBar(pBar, pos);
  else if (old) old->RemoveControlBar(pBar);
  pBar->m_pDockBar = this;
  // The alignment comes from the dock bar, so the bar's previous edge and floating flag must go
  // first or both edges would be set at once.
  DWORD style = pBar->m_dwStyle & ~(CBRS_ALIGN_ANY | CBRS_FLOATING);
  style |= m_bFloating ? (CBRS_FLOATING | (m_dwStyle & CBRS_ALIGN_ANY)) : (m_dwStyle & CBRS_ALIGN_ANY);
  pBar->SetBarStyle(style);
  // a floating frame left without bars goes
  if (old && old != this && old->m_bFloating && old->GetDockedCount() == 0) {
    // By now the bar's window has been given its new parent; destroyed earlier, the frame would
    // have taken that window with it.
    if (CWnd* frame = old->GetParent()) frame->DestroyWindow();
  }
}

void CDockBar::ReDockControlBar(CControlBar* pBar, LPCRECT lpRect) { DockControlBar(pBar, lpRect); }

BOOL CDockBar::RemoveControlBar(CControlBar* pBar, int nPosExclude, int) {
  int i = FindBar(pBar, nPosExclude);
  if (i < 0) return FALSE;
  // After the erase, index i holds what followed the bar. Removing A from {null, A, null, B, null}
  // leaves two nulls side by side at 0 and 1, and one of them is dropped; in {null, A, B, null} B
  // moves up and the separators stay.
  m_arrBars.erase(m_arrBars.begin() + i);
  // a row left empty goes with it
  if (i < (int)m_arrBars.size() && !m_arrBars[i] && !m_arrBars[i - 1] && i > 0) m_arrBars.erase(m_arrBars.begin() + i);
  // Cleared only if it still points here, so a bar that already belongs to another dock bar keeps
  // that link.
  if (pBar->m_pDockBar == this) pBar->m_pDockBar = nullptr;
  return TRUE;
}

void CDockBar::RemovePlaceHolder(CControlBar*) {}

// Measures the rows and, unless m_bLayoutQuery is set, also moves the bars to their places. The
// size returned covers the visible bars, before any stretching.
CSize CDockBar::CalcFixedLayout(BOOL bStretch, BOOL bHorzArg) {
  const bool horz = m_bFloating ? true : (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
  (void)bHorzArg;
  AFX_SIZEPARENTPARAMS layout{};
  // A query must leave the windows alone, so it gets no deferred batch. The list size is a
  // sufficient count, as it includes the separators too.
  layout.hDWP = m_bLayoutQuery ? nullptr : ::BeginDeferWindowPos((int)m_arrBars.size());
  CPoint pt(0, 0);
  CSize total(0, 0);
  int rowExtent = 0;
  for (size_t i = 1; i < m_arrBars.size(); ++i) {
    auto* bar = static_cast<CControlBar*>(m_arrBars[i]);
    if (!bar) {
      // end of a row: the next one starts below (or right of) it
      if (horz) {
        // The next row clears the tallest bar of this one: heights of 26 and 30 move pt.y down by
        // 30.
        pt.y += rowExtent;
        pt.x = 0;
      } else {
        pt.x += rowExtent;
        pt.y = 0;
      }
      rowExtent = 0;
      continue;
    }
    // Hidden bars keep their list entry but take no room, so a row of hidden bars adds nothing to
    // the extent.
    if (!bar->m_hWnd || !bar->IsVisible()) continue;
    DWORD mode;
    if (m_bFloating) mode = (bar->m_dwStyle & CBRS_SIZE_DYNAMIC) ? (LM_HORZ | LM_MRUWIDTH) : LM_HORZ;
    else mode = horz ? (LM_HORZ | LM_HORZDOCK) : LM_VERTDOCK;
    CSize size = bar->CalcDynamicLayout(-1, mode);
    // A length of 32767 in an 800 wide layout rectangle becomes 800. While m_rectLayout is still
    // empty nothing is cut, or the bar would shrink to zero.
    if (!m_bFloating && bar->m_dwStyle & CBRS_SIZE_DYNAMIC) {
      // a bar that fills the strip stops at the frame's edge
      if (horz && size.cx > m_rectLayout.Width() && m_rectLayout.Width() > 0) size.cx = m_rectLayout.Width();
      if (!horz && size.cy > m_rectLayout.Height() && m_rectLayout.Height() > 0) size.cy = m_rectLayout.Height();
    }
    // bars keep the place they were put at, after the ones before them
    CRect cur = rectIn(bar->m_hWnd, m_hWnd);
    CRect r;
    if (horz) {
      // Gaps are kept but overlaps are not: with the previous bar ending at 100, a bar at 150
      // stays there and one at 40 is pushed to 100. Floating bars are packed without gaps.
      int x = m_bFloating ? pt.x : std::max(pt.x, (int)cur.left);
      r.SetRect(x, pt.y, x + size.cx, pt.y + size.cy);
      pt.x = r.right;
      rowExtent = std::max(rowExtent, (int)size.cy);
      total.cx = std::max(total.cx, r.right);
      // Uses the extent of the row so far, so the last row counts even though pt.y hasn't moved
      // past it.
      total.cy = std::max(total.cy, pt.y + rowExtent);
    } else {
      int y = std::max(pt.y, (int)cur.top);
      r.SetRect(pt.x, y, pt.x + size.cx, y + size.cy);
      pt.y = r.bottom;
      rowExtent = std::max(rowExtent, (int)size.cx);
      total.cy = std::max(total.cy, r.bottom);
      total.cx = std::max(total.cx, pt.x + rowExtent);
    }
    if (!m_bLayoutQuery) AfxRepositionWindow(&layout, bar->m_hWnd, &r);
  }
  if (layout.hDWP) ::EndDeferWindowPos(layout.hDWP);
  // The long side is reported as 32767 to claim the whole edge; a floating dock bar keeps its real
  // size because its frame is fitted around it.
  if (bStretch && !m_bFloating) {
    if (horz) total.cx = 32767;
    else total.cy = 32767;
  }
  return total;
}

LRESULT CDockBar::OnSizeParent(WPARAM wParam, LPARAM lParam) {
  auto* layout = (AFX_SIZEPARENTPARAMS*)lParam;
  // A null hDWP means that the site only asks for sizes. The flag and the rectangle are inputs to
  // CalcFixedLayout, so both must be set before the base handler runs.
  m_bLayoutQuery = layout->hDWP == nullptr;
  m_rectLayout = layout->rect;
  LRESULT r = CControlBar::OnSizeParent(wParam, lParam);
  // Reset so that a direct call of CalcFixedLayout moves windows again.
  m_bLayoutQuery = FALSE;
  return r;
}

void CDockBar::DoPaint(CDC*) {}

// Floating bars live in popup frames and aren't child windows of the site, so a dock bar of the
// site hands the idle update on to them.
LRESULT CDockBar::OnIdleUpdateFloating(WPARAM wParam, LPARAM lParam) {
  OnIdleUpdateCmdUI(wParam, lParam);
  CWnd* site = siteOf(this);
  if (m_bFloating || !site || !site->m_hWnd) return 0;
  for (const auto& d : kDockBars) {
    // The first dock bar found in table order does the forwarding, so that with four of them a
    // floating bar isn't updated four times per idle pass.
    HWND first = ::GetDlgItem(site->m_hWnd, d.id);
    if (!first) continue;
    if (first != m_hWnd) return 0;  // another dock bar of the site does it
    break;
  }
  // Gathered before any message is sent, so liveBars() isn't being walked while handlers run.
  std::vector<CControlBar*> floating;
  for (CControlBar* bar : liveBars())
    if (!bar->IsDockBar() && siteOf(bar) == site && bar->IsFloating()) floating.push_back(bar);
  for (CControlBar* bar : floating)
    if (bar->m_hWnd) bar->SendMessage(WM_IDLEUPDATECMDUI, wParam, lParam);
  return 0;
}

// ---- CMiniDockFrameWnd ----

CMiniDockFrameWnd::CMiniDockFrameWnd() : m_wndDockBar(TRUE) {}

BOOL CMiniDockFrameWnd::Create(CWnd* pParent, DWORD dwBarStyle) {
  static LPCSTR cls =
      AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), ::GetSysColorBrush(COLOR_BTNFACE));
  m_pDockSite = pParent;
  // A popup is owned by a top-level window, so a site that is itself a child is climbed until a
  // window without WS_CHILD is reached.
  HWND owner = pParent ? pParent->m_hWnd : nullptr;
  while (owner && (::GetWindowLong(owner, GWL_STYLE) & WS_CHILD)) owner = ::GetParent(owner);
  const DWORD ws = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  if (!CreateEx(WS_EX_TOOLWINDOW, cls, nullptr, ws, 0, 0, 0, 0, owner, nullptr)) return FALSE;
  DWORD style = (dwBarStyle & CBRS_ALIGN_ANY) ? (dwBarStyle & CBRS_ALIGN_ANY) : CBRS_ALIGN_TOP;
  if (!m_wndDockBar.Create(this, WS_CHILD | WS_VISIBLE | style, AFX_IDW_DOCKBAR_FLOAT)) {
    DestroyWindow();
    return FALSE;
  }
  // The dock bar's parent is the mini frame, but its site is the real one.
  m_wndDockBar.m_pDockSite = pParent;
  return TRUE;
}

// Works from the inside out: the bars give the dock bar's size, that gives the client area, and
// the frame is sized around it. Call it after the bars in the frame change, or the frame keeps its
// old size.
void CMiniDockFrameWnd::RecalcLayout(BOOL) {
  if (!m_hWnd || !m_wndDockBar.m_hWnd) return;
  CSize size = m_wndDockBar.CalcFixedLayout(FALSE, TRUE);
  m_wndDockBar.SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  // The adjusted rectangle gets a negative left and top, so its width and height are used rather
  // than its corner.
  CRect r(0, 0, size.cx, size.cy);
  ::AdjustWindowRectEx(&r, GetStyle(), FALSE, GetExStyle());
  SetWindowPos(nullptr, 0, 0, r.Width(), r.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // the caption is the text of the (first) bar
  for (void* p : m_wndDockBar.m_arrBars) {
    if (!p) continue;
    CString text;
    static_cast<CControlBar*>(p)->GetWindowText(text);
    SetWindowText(text);
    break;
  }
}

void CMiniDockFrameWnd::OnSize(UINT nType, int cx, int cy) { CWnd::OnSize(nType, cx, cy); }

// The base handler isn't called, so the frame is not destroyed. Once the last visible bar is
// hidden, AfxShowControlBar hides the frame too, and showing a bar brings it back.
void CMiniDockFrameWnd::OnClose() {
  // closing the floating frame hides its bars
  for (void* p : m_wndDockBar.m_arrBars)
    if (p) AfxShowControlBar(m_pDockSite, static_cast<CControlBar*>(p), FALSE, FALSE);
}

static CControlBar* firstBar(CDockBar& dock) {
  for (void* p : dock.m_arrBars)
    if (p) return static_cast<CControlBar*>(p);
  return nullptr;
}

// A press on the caption starts our own drag. Skipping the base call keeps Windows from entering
// its move loop, in which the bar could not dock.
void CMiniDockFrameWnd::OnNcLButtonDown(UINT nHitTest, CPoint pt) {
  CControlBar* bar = firstBar(m_wndDockBar);
  if (nHitTest == HTCAPTION && bar && bar->m_pDockContext) {
    bar->m_pDockContext->StartDrag(pt);
    return;
  }
  CWnd::OnNcLButtonDown(nHitTest, pt);
}

// Double-clicking the caption docks the bar again; the default handling of a caption double-click
// is skipped.
void CMiniDockFrameWnd::OnNcLButtonDblClk(UINT nHitTest, CPoint pt) {
  CControlBar* bar = firstBar(m_wndDockBar);
  if (nHitTest == HTCAPTION && bar && bar->m_pDockContext) {
    bar->m_pDockContext->ToggleDocking();
    return;
  }
  CWnd::OnNcLButtonDblClk(nHitTest, pt);
}

// ---- the dock site ----

void AFXAPI AfxEnableDocking(CWnd* pSite, DWORD dwDockStyle) {
  if (!pSite || !pSite->m_hWnd) return;
  for (const auto& d : kDockBars) {
    if (!(d.style & dwDockStyle & CBRS_ALIGN_ANY)) continue;
    // An edge that already has its dock bar is left as it is, so the function can be called again
    // to add further edges.
    if (::GetDlgItem(pSite->m_hWnd, d.id)) continue;
    auto* dock = new CDockBar;
    // No pointer is kept here, so the object is to be deleted along with its window.
    dock->m_bAutoDelete = TRUE;
    if (!dock->Create(pSite, WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CHILD | WS_VISIBLE | d.style, d.id)) {
      delete dock;
      continue;
    }
    dock->m_pDockSite = pSite;
  }
}

CControlBar* AFXAPI AfxGetControlBar(CWnd* pSite, UINT nID) {
  if (!pSite) return nullptr;
  for (CControlBar* bar : liveBars()) {
    if (!bar->m_hWnd || ::GetDlgCtrlID(bar->m_hWnd) != (int)nID) continue;
    // A floating or docked bar isn't a direct child of the site and is found by its m_pDockSite;
    // the parent test finds a bar that has no dock site yet.
    if (siteOf(bar) == pSite || ::GetParent(bar->m_hWnd) == pSite->m_hWnd) return bar;
  }
  return nullptr;
}

void AFXAPI AfxDockControlBar(CWnd* pSite, CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect) {
  if (!pSite || !pBar || !pDockBar) return;
  if (!pBar->m_pDockSite) pBar->m_pDockSite = pSite;
  // The mini frame must be resized around its new contents; the site's own edges are laid out only
  // in the other branch.
  if (pDockBar->m_bFloating) {
    pDockBar->DockControlBar(pBar, lpRect);
    if (CWnd* frame = pDockBar->GetParent()) {
      if (auto* mini = dynamic_cast<CMiniDockFrameWnd*>(CWnd::FromHandlePermanent(frame->m_hWnd))) mini->RecalcLayout();
    }
    return;
  }
  pDockBar->DockControlBar(pBar, lpRect);
  recalcSite(pSite);
}

void AFXAPI AfxDockControlBar(CWnd* pSite, CControlBar* pBar, UINT nDockBarID, LPCRECT lpRect) {
  if (!pSite || !pBar || !pBar->m_hWnd) return;
  CDockBar* dock = nullptr;
  for (const auto& d : kDockBars) {
    // A given ID must match exactly, while 0 accepts an edge that the bar's m_dwDockStyle allows.
    if (nDockBarID ? d.id != nDockBarID : !(pBar->m_dwDockStyle & d.style & CBRS_ALIGN_ANY)) continue;
    dock = dynamic_cast<CDockBar*>(CWnd::FromHandlePermanent(::GetDlgItem(pSite->m_hWnd, d.id)));
    if (dock) break;
  }
  if (!dock) return;  // the site has no such dock bar, or the bar docks nowhere
  AfxDockControlBar(pSite, pBar, dock, lpRect);
}

void AFXAPI AfxFloatControlBar(CWnd* pSite, CControlBar* pBar, CPoint point, DWORD dwStyle) {
  if (!pSite || !pBar || !pBar->m_hWnd) return;
  if (!pBar->m_pDockSite) pBar->m_pDockSite = pSite;
  CMiniDockFrameWnd* frame = nullptr;
  // a bar alone in its floating frame moves with it
  if (pBar->m_pDockBar && pBar->m_pDockBar->m_bFloating && pBar->m_pDockBar->GetDockedCount() == 1)
    frame = dynamic_cast<CMiniDockFrameWnd*>(pBar->m_pDockBar->GetParent());
  if (!frame) {
    frame = new CMiniDockFrameWnd;
    if (!frame->Create(pSite, dwStyle)) {
      delete frame;
      return;
    }
    // Noted before DockControlBar replaces m_pDockBar. The site needs a new layout only if one of
    // its edges lost the bar.
    const bool wasDocked = pBar->m_pDockBar && !pBar->m_pDockBar->m_bFloating;
    frame->m_wndDockBar.DockControlBar(pBar);
    if (wasDocked) recalcSite(pSite);
  }
  frame->SetWindowPos(nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  frame->RecalcLayout();
  // Tests the bar's own style bit, because the bar can't be visible on screen while its new frame
  // is still hidden. SW_SHOWNA leaves the activation where it is.
  if (pBar->GetStyle() & WS_VISIBLE) frame->ShowWindow(SW_SHOWNA);
  // when it docks again it goes back where it was
  if (pBar->m_pDockContext) pBar->m_pDockContext->m_ptMRUFloatPos = point;
}

// Shows or hides a bar together with what surrounds it: a mini frame is hidden with its last
// visible bar and otherwise resized, while for other bars the site is laid out again. A delayed
// request is honoured only for a CFrameWnd; with another site the change is made at once.
void AFXAPI AfxShowControlBar(CWnd* pSite, CControlBar* pBar, BOOL bShow, BOOL bDelay) {
  if (!pBar || !pBar->m_hWnd) return;
  if (bDelay && dynamic_cast<CFrameWnd*>(pSite ? pSite : siteOf(pBar))) {
    // a frame shows or hides it when it lays its bars out at idle time
    pBar->DelayShow(bShow);
  } else {
    pBar->SetWindowPos(
        nullptr, 0, 0, 0, 0,
        SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | (bShow ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    pBar->DelayShow(bShow);  // forget a contrary delayed request
  }
  if (pBar->IsFloating()) {
    CWnd* frame = pBar->m_pDockBar->GetParent();
    int visible = pBar->m_pDockBar->GetDockedVisibleCount();
    if (frame) {
      if (visible == 0) frame->ShowWindow(SW_HIDE);
      else {
        if (auto* mini = dynamic_cast<CMiniDockFrameWnd*>(frame)) mini->RecalcLayout();
        frame->ShowWindow(SW_SHOWNA);
      }
    }
    return;
  }
  recalcSite(pSite ? pSite : siteOf(pBar), bDelay != FALSE);
}

// ---- bar state in the profile ----

void AFXAPI AfxSaveBarState(CWnd* pSite, LPCSTR lpszProfileName) {
  CWinApp* app = AfxGetApp();
  if (!pSite || !app || !lpszProfileName) return;
  int n = 0;
  for (CControlBar* bar : liveBars()) {
    if (bar->IsDockBar() || !bar->m_hWnd || siteOf(bar) != pSite) continue;
    CString section;
    // n advances only for bars that are written, so the sections run without gaps from Bar0, which
    // is how AfxLoadBarState counts them.
    section.Format("%s-Bar%d", lpszProfileName, n++);
    app->WriteProfileInt(section, "BarID", ::GetDlgCtrlID(bar->m_hWnd));
    app->WriteProfileInt(section, "Visible", bar->IsVisible() ? 1 : 0);
    app->WriteProfileInt(section, "Floating", bar->IsFloating() ? 1 : 0);
    // Zero stands for floating or undocked, and the loader then doesn't dock the bar.
    int dockId = bar->m_pDockBar && !bar->m_pDockBar->m_bFloating ? ::GetDlgCtrlID(bar->m_pDockBar->m_hWnd) : 0;
    app->WriteProfileInt(section, "DockID", dockId);
    CRect r;
    bar->GetWindowRect(&r);
    // A floating bar is saved at its frame's screen position, a docked one relative to its dock
    // bar, so that moving the main window doesn't matter.
    if (bar->IsFloating()) {
      if (CWnd* frame = bar->m_pDockBar->GetParent()) frame->GetWindowRect(&r);
    } else if (bar->m_pDockBar) {
      bar->m_pDockBar->ScreenToClient(&r);
    }
    app->WriteProfileInt(section, "XPos", r.left);
    app->WriteProfileInt(section, "YPos", r.top);
    app->WriteProfileInt(section, "MRUWidth", (int)bar->m_nMRUWidth);
  }
  CString summary;
  summary.Format("%s-Summary", lpszProfileName);
  app->WriteProfileInt(summary, "Bars", n);
  app->WriteProfileInt(summary, "ScreenCX", ::GetSystemMetrics(SM_CXSCREEN));
  app->WriteProfileInt(summary, "ScreenCY", ::GetSystemMetrics(SM_CYSCREEN));
}

void AFXAPI AfxLoadBarState(CWnd* pSite, LPCSTR lpszProfileName) {
  CWinApp* app = AfxGetApp();
  if (!pSite || !app || !lpszProfileName) return;
  CString summary;
  summary.Format("%s-Summary", lpszProfileName);
  // Without a saved summary the count is 0 and the bars stay as they are.
  int n = (int)app->GetProfileInt(summary, "Bars", 0);
  for (int i = 0; i < n; ++i) {
    CString section;
    section.Format("%s-Bar%d", lpszProfileName, i);
    UINT id = app->GetProfileInt(section, "BarID", 0);
    // The bars must already exist with the IDs they had when saved; an entry that finds no bar is
    // skipped.
    CControlBar* bar = id ? AfxGetControlBar(pSite, id) : nullptr;
    if (!bar || bar->IsDockBar()) continue;
    // Restored before the bar floats, since a dynamic bar's floating layout asks for its most
    // recent width.
    bar->m_nMRUWidth = app->GetProfileInt(section, "MRUWidth", (int)bar->m_nMRUWidth);
    CPoint pos((int)app->GetProfileInt(section, "XPos", 0), (int)app->GetProfileInt(section, "YPos", 0));
    if (app->GetProfileInt(section, "Floating", 0)) {
      AfxFloatControlBar(pSite, bar, pos, CBRS_ALIGN_TOP);
    } else if (UINT dockId = app->GetProfileInt(section, "DockID", 0)) {
      CWnd* dock = pSite->GetDlgItem(dockId);
      CRect r;
      bar->GetWindowRect(&r);
      // Keeps the present size at the saved place: 300,200 to 500,230 with a saved position of
      // 10,0 becomes 0,0 to 200,30 and then 10,0 to 210,30. It is turned into screen coordinates
      // next, as DockControlBar expects.
      r.OffsetRect(-r.left, -r.top);
      r.OffsetRect(pos);
      if (dock) dock->ClientToScreen(&r);
      AfxDockControlBar(pSite, bar, dockId, dock ? &r : nullptr);
    }
    AfxShowControlBar(pSite, bar, app->GetProfileInt(section, "Visible", 1) != 0, FALSE);
  }
}

// ---- the frame's side ----

CControlBar* CFrameWnd::GetControlBar(UINT nID) { return AfxGetControlBar(this, nID); }
void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay) {
  AfxShowControlBar(this, pBar, bShow, bDelay);
}
void CFrameWnd::EnableDocking(DWORD dwDockStyle) { AfxEnableDocking(this, dwDockStyle); }
void CFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID, LPCRECT lpRect) {
  AfxDockControlBar(this, pBar, nDockBarID, lpRect);
}
void CFrameWnd::DockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect) {
  // A null dock bar turns into ID 0, the first edge that the bar allows.
  if (pDockBar) AfxDockControlBar(this, pBar, pDockBar, lpRect);
  else AfxDockControlBar(this, pBar, 0u, lpRect);
}
void CFrameWnd::FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle) {
  AfxFloatControlBar(this, pBar, point, dwStyle);
}
void CFrameWnd::SaveBarState(LPCSTR lpszProfileName) const {
  AfxSaveBarState(const_cast<CFrameWnd*>(this), lpszProfileName);
}
void CFrameWnd::LoadBarState(LPCSTR lpszProfileName) { AfxLoadBarState(this, lpszProfileName); }
