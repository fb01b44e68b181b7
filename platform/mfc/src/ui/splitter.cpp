// CSplitterWnd: layout of rows and columns of panes, the bars between them,
// tracking a bar with the mouse or the keyboard, dynamic split and unsplit.
#include "mfc/ui/splitter.h"

#include <algorithm>

#include "mfc/ui/priv.h"
#include "mfc/ui/view.h"
#if __has_include("mfc/ui/doctempl.h")
#include "mfc/ui/doctempl.h"
#endif

// Keeps a window divided into a grid of child panes, each found through a control id made from its
// row and column. Every change ends in the same path: ideal sizes are stored per row and column,
// RecalcLayout turns them into current sizes, and PlacePanes moves panes and shared scroll bars
// and invalidates the bars. A drag starts with a hit code from HitTest, or one chosen by
// DoKeyboardSplit, runs through StartTracking, MoveTracker and StopTracking, and there becomes a
// split, a resize or a deletion. Positions are summed from the current sizes, so they hold only
// after a layout. The CView methods at the end are how a pane's commands reach its splitter.
IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
ON_WM_SETCURSOR()
ON_WM_MOUSEMOVE()
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_LBUTTONUP()
ON_WM_CANCELMODE()
ON_WM_KEYDOWN()
ON_WM_SIZE()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_ERASEBKGND()
ON_WM_CAPTURECHANGED()
ON_COMMAND(ID_WINDOW_SPLIT, OnSplitCmd)
END_MESSAGE_MAP()

namespace {

// Upper limit for rows and for columns. IsChildPane reads a pane id as row * 16 + column, so a
// larger grid would give two panes the same id.
const int kMaxPanes = 16;

// Lays n rows (or columns) out over `size` pixels with `gap` between them:
// each but the last gets its ideal size (none when the ideal is below the
// minimum), as far as room remains; the last takes the rest, unless the rest
// is below its minimum, when the one before it takes that too.
template <class Info>
void layout(Info* info, int n, int size, int gap) {
  // A lone row or column takes everything, whatever its ideal or minimum says, so an ideal of 0
  // does not hide the only pane.
  if (n == 1) {
    info[0].nCurSize = std::max(size, 0);
    return;
  }
  // With size 200, gap 7, a first ideal of 80 and minimums of 20, the first gets 80 and the last
  // 200 - 80 - 7 = 113. With an ideal of 180 only 13 would be left, below 20, so the first grows
  // to 193 and the last gets 0.
  int left = size;
  for (int i = 0; i < n - 1; ++i) {
    Info& p = info[i];
    // This writes to the stored ideal, not to a copy: a row hidden here stays hidden when the
    // window grows, until something gives it a new ideal size.
    if (p.nIdealSize < p.nMinSize) p.nIdealSize = 0;  // too small to be seen
    int cur = std::min(p.nIdealSize, std::max(left, 0));
    p.nCurSize = cur;
    // This can go below zero once the rows before have used up the room, which is why each later
    // use clamps it at 0.
    left -= cur + gap;
  }
  int last = std::max(left, 0);
  // In a static splitter the minimums start at 0, so this never applies until SetRowInfo or
  // SetColumnInfo raises them.
  if (last < info[n - 1].nMinSize) {
    info[n - 2].nCurSize += last;
    last = 0;
  }
  info[n - 1].nCurSize = last;
}

// The 50% grey pattern the tracker is inverted with.
HBRUSH halftoneBrush() {
  // Made at the first call and shared by all splitters from then on, including a null result, for
  // which OnInvertTracker has another way of drawing.
  static HBRUSH brush = [] {
    WORD bits[8];
    // Alternate lines are shifted by one pixel, which gives a checkerboard rather than vertical
    // stripes.
    for (int i = 0; i < 8; ++i) bits[i] = (i & 1) ? 0xAAAA : 0x5555;
    HBITMAP bmp = ::CreateBitmap(8, 8, 1, 1, bits);
    HBRUSH b = bmp ? ::CreatePatternBrush(bmp) : nullptr;
    return b;
  }();
  return brush;
}

// TRUE for hits whose drag moves up and down. The codes with a v belong to bars between rows,
// those with an h to bars between columns; an intersection or bothSplitterBox satisfies this test
// and isColTrack alike, so callers that need to tell them apart must test for those first.
bool isRowTrack(int ht) {
  return ht == CSplitterWnd::vSplitterBox || ht == CSplitterWnd::bothSplitterBox ||
         (ht >= CSplitterWnd::vSplitterBar1 && ht <= CSplitterWnd::vSplitterBar15) ||
         (ht >= CSplitterWnd::splitterIntersection1 && ht <= CSplitterWnd::splitterIntersection225);
}
bool isColTrack(int ht) {
  return ht == CSplitterWnd::hSplitterBox || ht == CSplitterWnd::bothSplitterBox ||
         (ht >= CSplitterWnd::hSplitterBar1 && ht <= CSplitterWnd::hSplitterBar15) ||
         (ht >= CSplitterWnd::splitterIntersection1 && ht <= CSplitterWnd::splitterIntersection225);
}

}  // namespace

// Bar and gap are both 7 here, so the (gap - splitter) / 2 corrections further on come to 0. They
// matter only when a derived class makes the gap wider than the bar.
CSplitterWnd::CSplitterWnd() {
  // a 3-pixel bar between two 2-pixel pane borders
  m_cxSplitter = m_cySplitter = 3 + 2 + 2;
  m_cxBorderShare = m_cyBorderShare = 0;
  m_cxSplitterGap = m_cySplitterGap = 3 + 2 + 2;
  m_cxBorder = m_cyBorder = 2;
}

CSplitterWnd::~CSplitterWnd() {
  delete[] m_pRowInfo;
  delete[] m_pColInfo;
}

// ---- creation ----

BOOL CSplitterWnd::CreateCommon(CWnd* pParentWnd, SIZE sizeMin, DWORD dwStyle, UINT nID) {
  // A creation that failed may have left arrays behind, and the new maximums may differ from the
  // old ones, so both are made afresh.
  delete[] m_pRowInfo;
  delete[] m_pColInfo;
  m_pRowInfo = new CRowColInfo[m_nMaxRows];
  m_pColInfo = new CRowColInfo[m_nMaxCols];
  // Entries are filled up to the maximum, not just for the rows that exist now: SplitRow reads the
  // minimum of the next row before that row is there.
  for (int i = 0; i < m_nMaxRows; ++i) m_pRowInfo[i] = {sizeMin.cy, 0, 0};
  for (int i = 0; i < m_nMaxCols; ++i) m_pColInfo[i] = {sizeMin.cx, 0, 0};
  // the splitter draws the pane borders itself and owns shared scroll bars
  DWORD createStyle = dwStyle & ~(WS_HSCROLL | WS_VSCROLL | WS_BORDER);
  // Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK, and OnLButtonDblClk would never
  // run.
  static LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), nullptr);
  if (!CWnd::Create(cls, nullptr, createStyle | WS_CHILD, CRect(0, 0, 0, 0), pParentWnd, nID)) return FALSE;
  // Must come after the window exists, since the scroll bars are created as its children.
  SetScrollStyle(dwStyle);
  return TRUE;
}

// Makes a splitter that starts with one pane and can be split by the user up to 2 by 2. A maximum
// of 1 by 1 is refused because there would be nothing to split. The view class in the context is
// remembered, as SplitRow and SplitColumn create later panes from it.
BOOL CSplitterWnd::Create(CWnd* pParentWnd, int nMaxRows, int nMaxCols, SIZE sizeMin, CCreateContext* pContext,
                          DWORD dwStyle, UINT nID) {
  if (m_hWnd || !pContext || !pContext->m_pNewViewClass) return FALSE;
  if (nMaxRows < 1 || nMaxRows > 2 || nMaxCols < 1 || nMaxCols > 2 || nMaxRows * nMaxCols < 2) return FALSE;
  m_nMaxRows = nMaxRows;
  m_nMaxCols = nMaxCols;
  // Only one row and one column exist at first; the maximums say how far they may grow. CreateView
  // checks against these counts, so they must be set before it is called.
  m_nRows = m_nCols = 1;
  m_pDynamicViewClass = pContext->m_pNewViewClass;
  if (!CreateCommon(pParentWnd, sizeMin, dwStyle | SPLS_DYNAMIC_SPLIT, nID)) return FALSE;
  if (!CreateView(0, 0, m_pDynamicViewClass, CSize(0, 0), pContext)) {
    DestroyWindow();
    return FALSE;
  }
  m_pColInfo[0].nIdealSize = m_pRowInfo[0].nIdealSize = 0;
  return TRUE;
}

// Makes the fixed grid but no panes: the caller fills the cells with CreateView. Rows and columns
// equal their maximums, and the dynamic style is removed, so bars can be dragged but no row or
// column is added or deleted.
BOOL CSplitterWnd::CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID) {
  if (m_hWnd || nRows < 1 || nRows > kMaxPanes || nCols < 1 || nCols > kMaxPanes) return FALSE;
  m_nRows = m_nMaxRows = nRows;
  m_nCols = m_nMaxCols = nCols;
  return CreateCommon(pParentWnd, CSize(0, 0), dwStyle & ~SPLS_DYNAMIC_SPLIT, nID);
}

// Creates the pane of one cell as a child window whose id encodes the cell. It does no layout, so
// the pane keeps sizeInit until the next RecalcLayout.
BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext) {
  if (!m_hWnd || row < 0 || row >= m_nRows || col < 0 || col >= m_nCols || !pViewClass) return FALSE;
  if (GetDlgItem(IdFromRowCol(row, col))) return FALSE;  // the pane is already there
  // The sizes belong to the whole column and row: when several cells of a row are created in turn,
  // the height given last is the one that counts.
  m_pColInfo[col].nIdealSize = sizeInit.cx;
  m_pRowInfo[row].nIdealSize = sizeInit.cy;

  // Without a context the new view follows the active pane, and it gets its
  // initial update here since no frame will send it.
  BOOL sendInitialUpdate = FALSE;
  // Lives on the stack, so it is valid only while the pane is being created.
  CCreateContext own;
  if (!pContext) {
    own.m_pNewViewClass = pViewClass;
    // If the active pane is no CView, or there is none, the context carries the view class alone
    // and the new view starts without a document.
    if (auto* last = dynamic_cast<CView*>(GetActivePane())) {
      own.m_pLastView = last;
      own.m_pCurrentDoc = last->GetDocument();
      if (own.m_pCurrentDoc) own.m_pNewDocTemplate = own.m_pCurrentDoc->GetDocTemplate();
    }
    pContext = &own;
    sendInitialUpdate = TRUE;
  }
  // The class comes from the caller and need not be a window; an object of another kind is deleted
  // here, as no window will ever do so.
  CObject* obj = pViewClass->CreateObject();
  CWnd* pane = obj && obj->IsKindOf(RUNTIME_CLASS(CWnd)) ? static_cast<CWnd*>(obj) : nullptr;
  if (!pane) {
    delete obj;
    return FALSE;
  }
  // the view deletes itself when its window is destroyed, also on failure
  if (!pane->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(CPoint(0, 0), CSize(sizeInit)), this,
                    IdFromRowCol(row, col), pContext))
    return FALSE;
  // Sent only after creation has succeeded, when the view has its window and has taken what it
  // needs from the context.
  if (sendInitialUpdate) pane->SendMessage(WM_INITIALUPDATE);
  return TRUE;
}

BOOL CSplitterWnd::CreateScrollBarCtrl(DWORD dwStyle, UINT nID) {
  return ::CreateWindowEx(0, "ScrollBar", nullptr, dwStyle | WS_VISIBLE | WS_CHILD, 0, 0, 1, 1, m_hWnd,
                          (HMENU)(UINT_PTR)nID, AfxGetInstanceHandle(), nullptr) != nullptr;
}

DWORD CSplitterWnd::GetScrollStyle() const {
  return (m_bHasHScroll ? WS_HSCROLL : 0) | (m_bHasVScroll ? WS_VSCROLL : 0);
}

// Brings the shared scroll bars in line with the style. Only a change acts, so a repeated call
// creates no second control with the same id. Just the existing rows and columns are served;
// SplitRow and SplitColumn add the bar for a new one. No layout follows: new bars stay 1 by 1
// pixel until RecalcLayout.
void CSplitterWnd::SetScrollStyle(DWORD dwStyle) {
  BOOL wantH = (dwStyle & WS_HSCROLL) != 0, wantV = (dwStyle & WS_VSCROLL) != 0;
  if (wantH != m_bHasHScroll) {
    for (int col = 0; col < m_nCols; ++col) {
      if (wantH) CreateScrollBarCtrl(SBS_HORZ, AFX_IDW_HSCROLL_FIRST + col);
      else if (HWND sb = ::GetDlgItem(m_hWnd, AFX_IDW_HSCROLL_FIRST + col)) ::DestroyWindow(sb);
    }
    m_bHasHScroll = wantH;
  }
  if (wantV != m_bHasVScroll) {
    for (int row = 0; row < m_nRows; ++row) {
      if (wantV) CreateScrollBarCtrl(SBS_VERT, AFX_IDW_VSCROLL_FIRST + row);
      else if (HWND sb = ::GetDlgItem(m_hWnd, AFX_IDW_VSCROLL_FIRST + row)) ::DestroyWindow(sb);
    }
    m_bHasVScroll = wantV;
  }
}

// ---- rows, columns, panes ----

void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const {
  // The outputs are cleared first, so a bad index or a splitter not yet created yields 0 and 0.
  // The check uses the maximum, so a row that a later split may add can be asked about too.
  cyCur = cyMin = 0;
  if (row < 0 || row >= m_nMaxRows || !m_pRowInfo) return;
  cyCur = m_pRowInfo[row].nCurSize;
  cyMin = m_pRowInfo[row].nMinSize;
}

// Stores the sizes only; nothing moves until RecalcLayout. Negative sizes are ignored. An ideal
// below the minimum is accepted, but layout then turns it into 0 for any row but the last.
void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin) {
  if (row < 0 || row >= m_nMaxRows || !m_pRowInfo || cyIdeal < 0 || cyMin < 0) return;
  m_pRowInfo[row].nIdealSize = cyIdeal;
  m_pRowInfo[row].nMinSize = cyMin;
}

void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const {
  cxCur = cxMin = 0;
  if (col < 0 || col >= m_nMaxCols || !m_pColInfo) return;
  cxCur = m_pColInfo[col].nCurSize;
  cxMin = m_pColInfo[col].nMinSize;
}

void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin) {
  if (col < 0 || col >= m_nMaxCols || !m_pColInfo || cxIdeal < 0 || cxMin < 0) return;
  m_pColInfo[col].nIdealSize = cxIdeal;
  m_pColInfo[col].nMinSize = cxMin;
}

CWnd* CSplitterWnd::GetPane(int row, int col) const {
  if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols) return nullptr;
  return GetDlgItem(IdFromRowCol(row, col));
}

// Recognises a pane by two things: it is a direct child, and its id decodes to an existing cell.
// An offset of 17 from the first pane id is row 17 / 16 = 1, column 17 % 16 = 1. Scroll bars are
// children as well, and a window inside a nested splitter is not a direct child, so neither
// counts. The outputs are written only on success.
BOOL CSplitterWnd::IsChildPane(CWnd* pWnd, int* pRow, int* pCol) {
  if (!pWnd || !pWnd->m_hWnd || ::GetParent(pWnd->m_hWnd) != m_hWnd) return FALSE;
  int id = ::GetDlgCtrlID(pWnd->m_hWnd) - AFX_IDW_PANE_FIRST;
  if (id < 0 || id >= kMaxPanes * kMaxPanes || id / 16 >= m_nRows || id % 16 >= m_nCols) return FALSE;
  if (pRow) *pRow = id / 16;
  if (pCol) *pCol = id % 16;
  return TRUE;
}

CWnd* CSplitterWnd::GetActivePane(int* pRow, int* pCol) {
  // the frame's active view, else the pane that has (or holds) the focus
  CWnd* pane = nullptr;
  if (CFrameWnd* frame = GetParentFrame()) pane = frame->GetActiveView();
  // The frame's active view may lie in another splitter or deeper inside a pane. The search then
  // climbs from the focus window until it reaches a direct child of this one, or runs out of
  // parents.
  if (!pane || !IsChildPane(pane, pRow, pCol)) {
    HWND h = ::GetFocus();
    while (h && ::GetParent(h) != m_hWnd) h = ::GetParent(h);
    pane = h ? CWnd::FromHandle(h) : nullptr;
  }
  // The child reached from the focus may be a shared scroll bar, which is no pane.
  if (pane && !IsChildPane(pane, pRow, pCol)) pane = nullptr;
  return pane;
}

// A given window takes precedence over row and column, which are then not looked at.
void CSplitterWnd::SetActivePane(int row, int col, CWnd* pWnd) {
  CWnd* pane = pWnd ? pWnd : GetPane(row, col);
  if (!pane || !pane->m_hWnd) return;
  // a view becomes the frame's active view (which gives it the focus)
  CFrameWnd* frame = GetParentFrame();
  if (auto* view = dynamic_cast<CView*>(pane); view && frame) frame->SetActiveView(view);
  else pane->SetFocus();
}

// The direction is ignored because ActivateNext wraps round at both ends, so more than one cell is
// enough either way.
BOOL CSplitterWnd::CanActivateNext(BOOL) { return GetActivePane() != nullptr && m_nRows * m_nCols > 1; }

// Moves the activation one cell on, wrapping at the ends: in a 2 by 2 grid forward from (0,1)
// leads to (1,0), and from (1,1) to (0,0). The loop makes at most one full round, so when all
// other cells have no size it comes back to the pane it started from.
void CSplitterWnd::ActivateNext(BOOL bPrev) {
  int row = 0, col = 0;
  if (!GetActivePane(&row, &col)) return;
  // walk the grid row by row (backwards for bPrev), skipping panes that
  // have no room
  for (int n = 0; n < m_nRows * m_nCols; ++n) {
    if (bPrev) {
      if (--col < 0) {
        col = m_nCols - 1;
        if (--row < 0) row = m_nRows - 1;
      }
    } else if (++col >= m_nCols) {
      col = 0;
      if (++row >= m_nRows) row = 0;
    }
    if (m_pRowInfo[row].nCurSize > 0 && m_pColInfo[col].nCurSize > 0) break;
  }
  SetActivePane(row, col);
}

// ---- geometry ----

void CSplitterWnd::GetInsideRect(CRect& rect) const {
  GetClientRect(&rect);
  if (m_bHasVScroll) rect.right -= ::GetSystemMetrics(SM_CXVSCROLL);
  if (m_bHasHScroll) rect.bottom -= ::GetSystemMetrics(SM_CYHSCROLL);
  rect.InflateRect(-m_cxBorder, -m_cyBorder);
}

// Top of a row in client coordinates. With a border of 2 and a first row 100 high, row 1 starts at
// 2 + 100 + 7 = 109. Because it adds up current sizes, changing nCurSize moves every row below it.
int CSplitterWnd::RowTop(int row) const {
  CRect inside;
  GetInsideRect(inside);
  int y = inside.top;
  for (int r = 0; r < row && r < m_nRows; ++r) y += m_pRowInfo[r].nCurSize + m_cySplitterGap;
  return y;
}

int CSplitterWnd::ColLeft(int col) const {
  CRect inside;
  GetInsideRect(inside);
  int x = inside.left;
  for (int c = 0; c < col && c < m_nCols; ++c) x += m_pColInfo[c].nCurSize + m_cxSplitterGap;
  return x;
}

// To be called after any change of ideal sizes, counts or scroll bars. Before creation it does
// nothing. Sizes must be settled in both directions before PlacePanes, which reads only the
// results.
void CSplitterWnd::RecalcLayout() {
  if (!m_hWnd || !m_pRowInfo) return;
  CRect inside;
  GetInsideRect(inside);
  layout(m_pColInfo, m_nCols, inside.Width(), m_cxSplitterGap);
  layout(m_pRowInfo, m_nRows, inside.Height(), m_cySplitterGap);
  PlacePanes();
}

void CSplitterWnd::PlacePanes() {
  if (!m_hWnd || !m_pRowInfo) return;
  CRect client, inside;
  GetClientRect(&client);
  GetInsideRect(inside);
  AFX_SIZEPARENTPARAMS lay{};
  // Room for every pane plus one scroll bar for each row and each column. Collecting the moves
  // lets them take effect together instead of one by one.
  lay.hDWP = ::BeginDeferWindowPos((m_nCols + 1) * (m_nRows + 1) + 1);
  const bool dynamic = (GetStyle() & SPLS_DYNAMIC_SPLIT) != 0;
  if (m_bHasVScroll) {
    int cx = ::GetSystemMetrics(SM_CXVSCROLL);
    for (int row = 0; row < m_nRows; ++row) {
      HWND sb = ::GetDlgItem(m_hWnd, AFX_IDW_VSCROLL_FIRST + row);
      if (!sb) continue;
      // The first bar starts at the client edge and the last ends at the inside edge; between them
      // each spans its row and the border around it, so the bars line up with the panes.
      int top = row == 0 ? client.top : RowTop(row) - m_cyBorder;
      int bottom =
          row == m_nRows - 1 ? inside.bottom + m_cyBorder : RowTop(row) + m_pRowInfo[row].nCurSize + m_cyBorder;
      if (row == 0 && dynamic && m_nRows < m_nMaxRows) top += m_cySplitter;  // the split box sits above
      // A hidden row or a very small window could put the bottom above the top; the maximum makes
      // that an empty rectangle instead of a negative height.
      CRect r(client.right - cx, top, client.right, std::max(top, bottom));
      AfxRepositionWindow(&lay, sb, &r);
    }
  }
  if (m_bHasHScroll) {
    int cy = ::GetSystemMetrics(SM_CYHSCROLL);
    for (int col = 0; col < m_nCols; ++col) {
      HWND sb = ::GetDlgItem(m_hWnd, AFX_IDW_HSCROLL_FIRST + col);
      if (!sb) continue;
      int left = col == 0 ? client.left : ColLeft(col) - m_cxBorder;
      int right = col == m_nCols - 1 ? inside.right + m_cxBorder : ColLeft(col) + m_pColInfo[col].nCurSize + m_cxBorder;
      if (col == 0 && dynamic && m_nCols < m_nMaxCols) left += m_cxSplitter;  // the split box sits left of it
      CRect r(left, client.bottom - cy, std::max(left, right), client.bottom);
      AfxRepositionWindow(&lay, sb, &r);
    }
  }
  for (int row = 0; row < m_nRows; ++row) {
    for (int col = 0; col < m_nCols; ++col) {
      HWND pane = ::GetDlgItem(m_hWnd, IdFromRowCol(row, col));
      if (!pane) continue;
      int x = ColLeft(col), y = RowTop(row);
      CRect r(x, y, x + m_pColInfo[col].nCurSize, y + m_pRowInfo[row].nCurSize);
      AfxRepositionWindow(&lay, pane, &r);
    }
  }
  ::EndDeferWindowPos(lay.hDWP);
  // Without a device context this only invalidates the bars at their new places; OnPaint draws
  // them later.
  DrawAllSplitBars(nullptr, inside.right, inside.bottom);
}

// Turns a client point into a hit code. The split boxes are tested first because they lie among
// the scroll bars, outside the inside rectangle, where everything else is noHit. They exist only
// while another row or column can still be added.
int CSplitterWnd::HitTest(CPoint pt) const {
  CRect client, inside;
  GetClientRect(&client);
  GetInsideRect(inside);
  if (GetStyle() & SPLS_DYNAMIC_SPLIT) {
    if (m_bHasVScroll && m_nRows < m_nMaxRows) {
      CRect box(inside.right + m_cxBorder, client.top, client.right, client.top + m_cySplitter);
      if (box.PtInRect(pt)) return vSplitterBox;
    }
    if (m_bHasHScroll && m_nCols < m_nMaxCols) {
      CRect box(client.left, inside.bottom + m_cyBorder, client.left + m_cxSplitter, client.bottom);
      if (box.PtInRect(pt)) return hSplitterBox;
    }
  }
  if (pt.x < inside.left || pt.x >= inside.right || pt.y < inside.top || pt.y >= inside.bottom) return noHit;
  int rowBar = -1, colBar = -1;
  for (int row = 0; row < m_nRows - 1; ++row) {
    int y = RowTop(row) + m_pRowInfo[row].nCurSize;
    if (pt.y >= y && pt.y < y + m_cySplitterGap) rowBar = row;
  }
  for (int col = 0; col < m_nCols - 1; ++col) {
    int x = ColLeft(col) + m_pColInfo[col].nCurSize;
    if (pt.x >= x && pt.x < x + m_cxSplitterGap) colBar = col;
  }
  // Row and column are packed into one code: row bar 1 with column bar 2 gives 1 * 15 + 2 = 17
  // above the first intersection, and 17 / 15 and 17 % 15 give them back. With at most 16 panes
  // there are at most 15 bars each way, so the codes never overlap.
  if (rowBar >= 0 && colBar >= 0) return splitterIntersection1 + rowBar * 15 + colBar;
  if (rowBar >= 0) return vSplitterBar1 + rowBar;
  if (colBar >= 0) return hSplitterBar1 + colBar;
  return noHit;
}

// The tracker of a hit: a band as wide as the inside for rows, as high for
// columns; for an intersection the row band (the column band goes to
// m_rectTracker2 in StartTracking).
void CSplitterWnd::GetHitRect(int ht, CRect& rect) {
  CRect inside;
  GetInsideRect(inside);
  // Centres a bar that is narrower than the gap. TrackRowSize and SplitRow subtract the same
  // amount again, so these expressions have to change together.
  int dy = (m_cySplitterGap - m_cySplitter) / 2, dx = (m_cxSplitterGap - m_cxSplitter) / 2;
  if (ht == vSplitterBox || ht == bothSplitterBox) {
    rect.SetRect(inside.left, inside.top, inside.right, inside.top + m_cySplitter);
  } else if (ht == hSplitterBox) {
    rect.SetRect(inside.left, inside.top, inside.left + m_cxSplitter, inside.bottom);
  } else if (ht >= vSplitterBar1 && ht <= vSplitterBar15) {
    int row = ht - vSplitterBar1;
    int y = RowTop(row) + m_pRowInfo[row].nCurSize + dy;
    rect.SetRect(inside.left, y, inside.right, y + m_cySplitter);
  } else if (ht >= hSplitterBar1 && ht <= hSplitterBar15) {
    int col = ht - hSplitterBar1;
    int x = ColLeft(col) + m_pColInfo[col].nCurSize + dx;
    rect.SetRect(x, inside.top, x + m_cxSplitter, inside.bottom);
  } else if (ht >= splitterIntersection1 && ht <= splitterIntersection225) {
    GetHitRect(vSplitterBar1 + (ht - splitterIntersection1) / 15, rect);
  } else {
    rect.SetRectEmpty();
  }
}

// ---- tracking ----

void CSplitterWnd::StartTracking(int ht) {
  if (ht == noHit || m_bTracking) return;
  m_htTrack = ht;
  CRect inside;
  GetInsideRect(inside);
  GetHitRect(ht, m_rectTracker);
  m_bTracking2 = FALSE;
  // the tracker's top-left stays within m_rectLimit: between the bars (or
  // edges) on each side of the one being dragged
  m_rectLimit.SetRect(inside.left, inside.top, inside.right - m_cxSplitter, inside.bottom - m_cySplitter);
  // A bar may move from the top of its own row to the end of the next, not into the one after.
  // With three rows, the first two 100 and 80 high, bar 0 ranges from 2 to 109 + 80 - 7 = 182.
  auto limitRows = [&](int row) {
    m_rectLimit.top = RowTop(row);
    m_rectLimit.bottom =
        (row + 2 < m_nRows ? RowTop(row + 1) + m_pRowInfo[row + 1].nCurSize : inside.bottom) - m_cySplitter;
  };
  auto limitCols = [&](int col) {
    m_rectLimit.left = ColLeft(col);
    m_rectLimit.right =
        (col + 2 < m_nCols ? ColLeft(col + 1) + m_pColInfo[col + 1].nCurSize : inside.right) - m_cxSplitter;
  };
  if (ht >= vSplitterBar1 && ht <= vSplitterBar15) {
    limitRows(ht - vSplitterBar1);
  } else if (ht >= hSplitterBar1 && ht <= hSplitterBar15) {
    limitCols(ht - hSplitterBar1);
  } else if (ht >= splitterIntersection1 && ht <= splitterIntersection225) {
    int row = (ht - splitterIntersection1) / 15, col = (ht - splitterIntersection1) % 15;
    limitRows(row);
    limitCols(col);
    GetHitRect(hSplitterBar1 + col, m_rectTracker2);
    m_bTracking2 = TRUE;
  } else if (ht == bothSplitterBox) {
    GetHitRect(hSplitterBox, m_rectTracker2);
    m_bTracking2 = TRUE;
  }
  // The cursor is asked for its position because a keyboard start has no mouse message. The
  // distance between pointer and tracker edge is kept, so the band does not jump to the pointer at
  // the first move.
  CPoint pt;
  ::GetCursorPos(&pt);
  ScreenToClient(&pt);
  const CRect& colTracker = m_bTracking2 ? m_rectTracker2 : m_rectTracker;
  m_ptTrackOffset.x = isColTrack(ht) ? pt.x - colTracker.left : 0;
  m_ptTrackOffset.y = isRowTrack(ht) ? pt.y - m_rectTracker.top : 0;

  // Must be read before SetFocus below replaces it; StopTracking gives the focus back to this
  // window.
  m_hWndFocusBefore = ::GetFocus();
  m_bTracking = TRUE;
  SetCapture();
  SetFocus();  // Esc and the arrow keys come here while tracking
  // The tracker is drawn by inversion: a second call with the same rectangle removes it. From here
  // to StopTracking each band is on the screen exactly once, and every move has to keep to that.
  OnInvertTracker(m_rectTracker);
  if (m_bTracking2) OnInvertTracker(m_rectTracker2);
}

// Works out where each band should be, held within m_rectLimit, and redraws only a band that has
// really moved. Each is inverted at its old place, moved, and inverted at the new one; skipping
// the first step would leave a trail.
void CSplitterWnd::MoveTracker(CPoint pt) {
  CRect row = m_rectTracker, col = m_bTracking2 ? m_rectTracker2 : m_rectTracker;
  if (isRowTrack(m_htTrack)) {
    int y = std::max((int)m_rectLimit.top, std::min(pt.y - m_ptTrackOffset.y, (int)m_rectLimit.bottom));
    row.OffsetRect(0, y - row.top);
  }
  if (isColTrack(m_htTrack)) {
    int x = std::max((int)m_rectLimit.left, std::min(pt.x - m_ptTrackOffset.x, (int)m_rectLimit.right));
    col.OffsetRect(x - col.left, 0);
  }
  // At an intersection the two bands move independently, so a purely vertical move leaves the
  // column band untouched.
  if (m_bTracking2) {
    if (row != m_rectTracker) {
      OnInvertTracker(m_rectTracker);
      m_rectTracker = row;
      OnInvertTracker(m_rectTracker);
    }
    if (col != m_rectTracker2) {
      OnInvertTracker(m_rectTracker2);
      m_rectTracker2 = col;
      OnInvertTracker(m_rectTracker2);
    }
    return;
  }
  CRect next = isRowTrack(m_htTrack) ? row : col;
  if (next != m_rectTracker) {
    OnInvertTracker(m_rectTracker);
    m_rectTracker = next;
    OnInvertTracker(m_rectTracker);
  }
}

// Ends the drag by removing the bands and giving back capture and focus, then applies the result
// if accepted. A call without a drag does nothing, so mouse up, cancel and loss of capture may all
// end up here.
void CSplitterWnd::StopTracking(BOOL bAccept) {
  if (!m_bTracking) return;
  OnInvertTracker(m_rectTracker);
  if (m_bTracking2) OnInvertTracker(m_rectTracker2);
  m_bTracking = FALSE;  // before the capture goes, so that losing it does not stop twice
  ::ReleaseCapture();
  // The window that had the focus may have been destroyed during the drag.
  if (m_hWndFocusBefore && ::IsWindow(m_hWndFocusBefore)) ::SetFocus(m_hWndFocusBefore);
  m_hWndFocusBefore = nullptr;
  // The flag is cleared for the next drag but still needed below to tell whether m_rectTracker2
  // was in use.
  const BOOL both = m_bTracking2;
  m_bTracking2 = FALSE;
  if (!bAccept) return;

  const int ht = m_htTrack;
  if (ht == vSplitterBox) {
    SplitRow(m_rectTracker.top);
  } else if (ht == hSplitterBox) {
    SplitColumn(m_rectTracker.left);
  } else if (ht == bothSplitterBox) {
    CRect col = m_rectTracker2;
    // The row comes first, so SplitColumn then finds two rows and creates a pane in each.
    SplitRow(m_rectTracker.top);
    SplitColumn(col.left);
  } else if (ht >= vSplitterBar1 && ht <= vSplitterBar15) {
    TrackRowSize(m_rectTracker.top, ht - vSplitterBar1);
  } else if (ht >= hSplitterBar1 && ht <= hSplitterBar15) {
    TrackColumnSize(m_rectTracker.left, ht - hSplitterBar1);
  } else if (ht >= splitterIntersection1 && ht <= splitterIntersection225 && both) {
    int row = (ht - splitterIntersection1) / 15, col = (ht - splitterIntersection1) % 15;
    int x = m_rectTracker2.left;
    TrackRowSize(m_rectTracker.top, row);
    // TrackColumnSize looks at the column after this one, so the last column must not be passed
    // on.
    if (col < m_nCols - 1) TrackColumnSize(x, col);
  }
  // SplitRow and SplitColumn have laid out the window already; a plain resize has only stored a
  // new ideal size and takes effect here.
  RecalcLayout();
}

// y is the client position of the tracker's top: the row ends there.
void CSplitterWnd::TrackRowSize(int y, int row) {
  int size = y - (m_cySplitterGap - m_cySplitter) / 2 - RowTop(row);
  if (size < 0) size = 0;
  const bool dynamic = (GetStyle() & SPLS_DYNAMIC_SPLIT) != 0;
  // The following row keeps its own ideal, so with three or more rows it is the last one that
  // grows or shrinks.
  m_pRowInfo[row].nIdealSize = size;
  if (size < m_pRowInfo[row].nMinSize) {
    // dragged out of sight: a dynamic splitter loses the row
    m_pRowInfo[row].nIdealSize = 0;
    if (dynamic && m_nRows > 1) DeleteRow(row);
  } else if (m_pRowInfo[row].nCurSize + m_pRowInfo[row + 1].nCurSize < size + m_pRowInfo[row + 1].nMinSize) {
    // the row below has no room left
    if (dynamic && m_nRows > 1) DeleteRow(row + 1);
  }
}

// The same rule for columns: dragged below its minimum a column goes, and dragged too far to the
// right it takes the place of the next one.
void CSplitterWnd::TrackColumnSize(int x, int col) {
  int size = x - (m_cxSplitterGap - m_cxSplitter) / 2 - ColLeft(col);
  if (size < 0) size = 0;
  const bool dynamic = (GetStyle() & SPLS_DYNAMIC_SPLIT) != 0;
  m_pColInfo[col].nIdealSize = size;
  if (size < m_pColInfo[col].nMinSize) {
    m_pColInfo[col].nIdealSize = 0;
    if (dynamic && m_nCols > 1) DeleteColumn(col);
  } else if (m_pColInfo[col].nCurSize + m_pColInfo[col + 1].nCurSize < size + m_pColInfo[col + 1].nMinSize) {
    if (dynamic && m_nCols > 1) DeleteColumn(col + 1);
  }
}

// Starts a drag from the keyboard. Existing bars come before new splits, so the command moves a
// split that is there and offers a new one only in an undivided window. Nothing is split yet:
// Return or a mouse up accepts the position, Esc drops it.
BOOL CSplitterWnd::DoKeyboardSplit() {
  if (m_bTracking) return FALSE;
  int ht;
  if (m_nRows > 1 && m_nCols > 1) ht = splitterIntersection1;
  else if (m_nRows > 1) ht = vSplitterBar1;
  else if (m_nCols > 1) ht = hSplitterBar1;
  else if (m_nMaxRows > 1 && m_nMaxCols > 1) ht = bothSplitterBox;
  else if (m_nMaxRows > 1) ht = vSplitterBox;
  else if (m_nMaxCols > 1) ht = hSplitterBox;
  else return FALSE;
  StartTracking(ht);
  if (!m_bTracking) return FALSE;
  // A split that does not exist yet starts in the middle of the window.
  if (ht == vSplitterBox || ht == hSplitterBox || ht == bothSplitterBox) {
    CRect inside;
    GetInsideRect(inside);
    CRect row = m_rectTracker, col = m_bTracking2 ? m_rectTracker2 : m_rectTracker;
    // StartTracking has drawn the bands at the top left; they are removed there before the
    // rectangles change and drawn again in the middle.
    OnInvertTracker(m_rectTracker);
    if (m_bTracking2) OnInvertTracker(m_rectTracker2);
    if (isRowTrack(ht)) row.OffsetRect(0, inside.top + inside.Height() / 2 - m_cySplitter / 2 - row.top);
    if (isColTrack(ht)) col.OffsetRect(inside.left + inside.Width() / 2 - m_cxSplitter / 2 - col.left, 0);
    if (m_bTracking2) {
      m_rectTracker = row;
      m_rectTracker2 = col;
    } else {
      m_rectTracker = ht == hSplitterBox ? col : row;
    }
    OnInvertTracker(m_rectTracker);
    if (m_bTracking2) OnInvertTracker(m_rectTracker2);
  }
  // the pointer goes to the middle of the tracker(s) and moves with it
  const CRect& colTracker = m_bTracking2 ? m_rectTracker2 : m_rectTracker;
  CPoint pt(colTracker.left + colTracker.Width() / 2, m_rectTracker.top + m_rectTracker.Height() / 2);
  // The offset from StartTracking was measured from the pointer's old place. Taken again from the
  // middle of a 7-pixel bar it is 3, so the move message caused by SetCursorPos leaves the band
  // where it is.
  m_ptTrackOffset.x = isColTrack(ht) ? pt.x - colTracker.left : 0;
  m_ptTrackOffset.y = isRowTrack(ht) ? pt.y - m_rectTracker.top : 0;
  ClientToScreen(&pt);
  ::SetCursorPos(pt.x, pt.y);
  return TRUE;
}

// Inverts one band on the screen outside painting. Both ways of drawing undo themselves when
// repeated, which the tracking code relies on; an override has to keep that property.
void CSplitterWnd::OnInvertTracker(const CRect& rect) {
  if (rect.IsRectEmpty()) return;
  HDC dc = ::GetDC(m_hWnd);
  if (!dc) return;
  HBRUSH brush = halftoneBrush();
  if (brush) {
    HGDIOBJ old = ::SelectObject(dc, brush);
    ::PatBlt(dc, rect.left, rect.top, rect.Width(), rect.Height(), PATINVERT);
    ::SelectObject(dc, old);
  } else {
    ::PatBlt(dc, rect.left, rect.top, rect.Width(), rect.Height(), DSTINVERT);
  }
  ::ReleaseDC(m_hWnd, dc);
}

// ---- dynamic split and unsplit ----

BOOL CSplitterWnd::SplitRow(int cyBefore) {
  if (!(GetStyle() & SPLS_DYNAMIC_SPLIT) || m_nRows >= m_nMaxRows || !m_pDynamicViewClass) return FALSE;
  const int last = m_nRows - 1;
  // the last row is cut at cyBefore (client y of the new bar)
  int before = cyBefore - (m_cySplitterGap - m_cySplitter) / 2 - RowTop(last);
  int after = m_pRowInfo[last].nCurSize - before - m_cySplitterGap;
  if (before < m_pRowInfo[last].nMinSize || after < m_pRowInfo[last + 1].nMinSize) return FALSE;
  const int rowNew = m_nRows;
  // Raised before the panes are made, because CreateView and GetPane reject a row beyond the
  // count. Each failure below has to lower it again.
  ++m_nRows;
  if (m_bHasVScroll && !CreateScrollBarCtrl(SBS_VERT, AFX_IDW_VSCROLL_FIRST + rowNew)) {
    --m_nRows;
    return FALSE;
  }
  for (int col = 0; col < m_nCols; ++col) {
    // With no context the new view takes over the document of the active pane and gets its initial
    // update. The column's current width is passed since CreateView stores it as that column's
    // ideal.
    if (!CreateView(rowNew, col, m_pDynamicViewClass, CSize(m_pColInfo[col].nCurSize, after), nullptr)) {
      // The panes made so far are removed while the count is still raised; afterwards GetPane
      // would no longer find them.
      for (int c = 0; c < col; ++c)
        if (CWnd* p = GetPane(rowNew, c)) p->DestroyWindow();
      if (HWND sb = ::GetDlgItem(m_hWnd, AFX_IDW_VSCROLL_FIRST + rowNew)) ::DestroyWindow(sb);
      --m_nRows;
      return FALSE;
    }
  }
  // Set only when every pane exists, so a failed split leaves the old row's ideal height alone.
  m_pRowInfo[last].nIdealSize = before;
  m_pRowInfo[rowNew].nIdealSize = after;
  RecalcLayout();
  return TRUE;
}

// The counterpart of SplitRow: it cuts the last column at cxBefore, adds a pane in every row, and
// takes back the new panes, the scroll bar and the count if one of them cannot be created.
BOOL CSplitterWnd::SplitColumn(int cxBefore) {
  if (!(GetStyle() & SPLS_DYNAMIC_SPLIT) || m_nCols >= m_nMaxCols || !m_pDynamicViewClass) return FALSE;
  const int last = m_nCols - 1;
  int before = cxBefore - (m_cxSplitterGap - m_cxSplitter) / 2 - ColLeft(last);
  int after = m_pColInfo[last].nCurSize - before - m_cxSplitterGap;
  if (before < m_pColInfo[last].nMinSize || after < m_pColInfo[last + 1].nMinSize) return FALSE;
  const int colNew = m_nCols;
  ++m_nCols;
  if (m_bHasHScroll && !CreateScrollBarCtrl(SBS_HORZ, AFX_IDW_HSCROLL_FIRST + colNew)) {
    --m_nCols;
    return FALSE;
  }
  for (int row = 0; row < m_nRows; ++row) {
    if (!CreateView(row, colNew, m_pDynamicViewClass, CSize(after, m_pRowInfo[row].nCurSize), nullptr)) {
      for (int r = 0; r < row; ++r)
        if (CWnd* p = GetPane(r, colNew)) p->DestroyWindow();
      if (HWND sb = ::GetDlgItem(m_hWnd, AFX_IDW_HSCROLL_FIRST + colNew)) ::DestroyWindow(sb);
      --m_nCols;
      return FALSE;
    }
  }
  m_pColInfo[last].nIdealSize = before;
  m_pColInfo[colNew].nIdealSize = after;
  RecalcLayout();
  return TRUE;
}

void CSplitterWnd::DeleteView(int row, int col) {
  CWnd* pane = GetPane(row, col);
  if (!pane) return;
  // Activation moves on while the pane still exists, so the frame's active view is not a view
  // about to delete itself.
  if (GetActivePane() == pane) ActivateNext(FALSE);
  pane->DestroyWindow();
}

// Removes a row and closes the gap: its panes go, and those below take over ids, scroll bar and
// sizes one row up. The last remaining row is never removed. The count drops only at the end, as
// GetPane needs the old one to reach the rows being renumbered.
void CSplitterWnd::DeleteRow(int rowDelete) {
  if (!(GetStyle() & SPLS_DYNAMIC_SPLIT) || m_nRows < 2 || rowDelete < 0 || rowDelete >= m_nRows) return;
  int rowActive = 0, colActive = 0;
  if (GetActivePane(&rowActive, &colActive) && rowActive == rowDelete) {
    // The activation goes to the next row in the same column, or to row 0 after the last, before
    // any pane is destroyed.
    if (++rowActive >= m_nRows) rowActive = 0;
    SetActivePane(rowActive, colActive);
  }
  HWND scrollGone = m_bHasVScroll ? ::GetDlgItem(m_hWnd, AFX_IDW_VSCROLL_FIRST + rowDelete) : nullptr;
  for (int col = 0; col < m_nCols; ++col) {
    // The pane has to be gone before the one below gets its id; otherwise two children would share
    // an id and GetDlgItem could return the wrong one.
    DeleteView(rowDelete, col);
    for (int row = rowDelete + 1; row < m_nRows; ++row)
      if (CWnd* p = GetPane(row, col)) p->SetDlgCtrlID(IdFromRowCol(row - 1, col));
  }
  if (scrollGone) ::DestroyWindow(scrollGone);
  for (int row = rowDelete + 1; row < m_nRows; ++row) {
    if (HWND sb = m_bHasVScroll ? ::GetDlgItem(m_hWnd, AFX_IDW_VSCROLL_FIRST + row) : nullptr)
      ::SetDlgCtrlID(sb, AFX_IDW_VSCROLL_FIRST + row - 1);
    // Only the ideal and current sizes move up. The minimum stays with the position.
    m_pRowInfo[row - 1].nIdealSize = m_pRowInfo[row].nIdealSize;
    m_pRowInfo[row - 1].nCurSize = m_pRowInfo[row].nCurSize;
  }
  --m_nRows;
  RecalcLayout();
}

// Does for columns what DeleteRow does for rows, with the same order: activation first, then
// panes, scroll bars and sizes, the count last.
void CSplitterWnd::DeleteColumn(int colDelete) {
  if (!(GetStyle() & SPLS_DYNAMIC_SPLIT) || m_nCols < 2 || colDelete < 0 || colDelete >= m_nCols) return;
  int rowActive = 0, colActive = 0;
  if (GetActivePane(&rowActive, &colActive) && colActive == colDelete) {
    if (++colActive >= m_nCols) colActive = 0;
    SetActivePane(rowActive, colActive);
  }
  HWND scrollGone = m_bHasHScroll ? ::GetDlgItem(m_hWnd, AFX_IDW_HSCROLL_FIRST + colDelete) : nullptr;
  for (int row = 0; row < m_nRows; ++row) {
    DeleteView(row, colDelete);
    for (int col = colDelete + 1; col < m_nCols; ++col)
      if (CWnd* p = GetPane(row, col)) p->SetDlgCtrlID(IdFromRowCol(row, col - 1));
  }
  if (scrollGone) ::DestroyWindow(scrollGone);
  for (int col = colDelete + 1; col < m_nCols; ++col) {
    if (HWND sb = m_bHasHScroll ? ::GetDlgItem(m_hWnd, AFX_IDW_HSCROLL_FIRST + col) : nullptr)
      ::SetDlgCtrlID(sb, AFX_IDW_HSCROLL_FIRST + col - 1);
    m_pColInfo[col - 1].nIdealSize = m_pColInfo[col].nIdealSize;
    m_pColInfo[col - 1].nCurSize = m_pColInfo[col].nCurSize;
  }
  --m_nCols;
  RecalcLayout();
}

// ---- drawing ----

void CSplitterWnd::OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rectArg) {
  // Called without a device context from the layout: the area is marked for repainting, leaving
  // the panes alone, and nothing is drawn now.
  if (!pDC) {
    ::RedrawWindow(m_hWnd, &rectArg, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN);
    return;
  }
  CRect rect = rectArg;
  switch (nType) {
    case splitBorder:
      pDC->Draw3dRect(rect, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
      // Two nested one-pixel frames make up the 2-pixel pane border. The case returns before the
      // fill below, which would otherwise paint over the cell.
      rect.InflateRect(-1, -1);
      pDC->Draw3dRect(rect, ::GetSysColor(COLOR_WINDOWFRAME), ::GetSysColor(COLOR_BTNFACE));
      return;
    case splitBox:
      pDC->Draw3dRect(rect, ::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_WINDOWFRAME));
      rect.InflateRect(-1, -1);
      pDC->Draw3dRect(rect, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
      rect.InflateRect(-1, -1);
      break;
    case splitBar:
    case splitIntersection:
      break;
  }
  pDC->FillSolidRect(rect, ::GetSysColor(COLOR_BTNFACE));
}

// Draws or invalidates all bars; cxInside and cyInside are the right and bottom coordinates of the
// inside, not its width and height. The bars run on over the outer border, and the crossings come
// last so that they lie on top of both bars.
void CSplitterWnd::DrawAllSplitBars(CDC* pDC, int cxInside, int cyInside) {
  CRect inside;
  GetInsideRect(inside);
  for (int row = 0; row < m_nRows - 1; ++row) {
    int y = RowTop(row) + m_pRowInfo[row].nCurSize;
    OnDrawSplitter(pDC, splitBar, CRect(inside.left - m_cxBorder, y, cxInside + m_cxBorder, y + m_cySplitterGap));
  }
  for (int col = 0; col < m_nCols - 1; ++col) {
    int x = ColLeft(col) + m_pColInfo[col].nCurSize;
    OnDrawSplitter(pDC, splitBar, CRect(x, inside.top - m_cyBorder, x + m_cxSplitterGap, cyInside + m_cyBorder));
  }
  for (int row = 0; row < m_nRows - 1; ++row) {
    for (int col = 0; col < m_nCols - 1; ++col) {
      int x = ColLeft(col) + m_pColInfo[col].nCurSize, y = RowTop(row) + m_pRowInfo[row].nCurSize;
      OnDrawSplitter(pDC, splitIntersection, CRect(x, y, x + m_cxSplitterGap, y + m_cySplitterGap));
    }
  }
}

void CSplitterWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client, inside;
  GetClientRect(&client);
  GetInsideRect(inside);
  const bool dynamic = (GetStyle() & SPLS_DYNAMIC_SPLIT) != 0;
  // The corner between the two scroll bars belongs to neither of them and is filled here.
  if (m_bHasVScroll && m_bHasHScroll)
    OnDrawSplitter(&dc, splitBar,
                   CRect(inside.right + m_cxBorder, inside.bottom + m_cyBorder, client.right, client.bottom));
  if (dynamic && m_bHasVScroll && m_nRows < m_nMaxRows)
    OnDrawSplitter(&dc, splitBox,
                   CRect(inside.right + m_cxBorder, client.top, client.right, client.top + m_cySplitter));
  if (dynamic && m_bHasHScroll && m_nCols < m_nMaxCols)
    OnDrawSplitter(&dc, splitBox,
                   CRect(client.left, inside.bottom + m_cyBorder, client.left + m_cxSplitter, client.bottom));
  DrawAllSplitBars(&dc, inside.right, inside.bottom);
  // The borders have to follow the bars: a bar fills the whole 7-pixel gap, and the frames of the
  // panes on both sides then cover 2 pixels each, which leaves the 3 in the middle.
  if (m_cxBorder > 0 || m_cyBorder > 0) {
    for (int row = 0; row < m_nRows; ++row) {
      for (int col = 0; col < m_nCols; ++col) {
        int x = ColLeft(col), y = RowTop(row);
        CRect cell(x, y, x + m_pColInfo[col].nCurSize, y + m_pRowInfo[row].nCurSize);
        cell.InflateRect(m_cxBorder, m_cyBorder);
        OnDrawSplitter(&dc, splitBorder, cell);
      }
    }
  }
}

// ---- input ----

void CSplitterWnd::SetSplitCursor(int ht) {
  LPCSTR cursor = IDC_ARROW;
  // Tested first because an intersection also counts as a row track and would get the up-and-down
  // cursor.
  if (ht >= splitterIntersection1 && ht <= splitterIntersection225) cursor = IDC_SIZEALL;
  else if (isRowTrack(ht)) cursor = IDC_SIZENS;
  else if (isColTrack(ht)) cursor = IDC_SIZEWE;
  ::SetCursor(::LoadCursor(nullptr, cursor));
}

BOOL CSplitterWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  // Only the splitter's own surface is handled; over a pane or a scroll bar pWnd is that child,
  // and the base class decides.
  if (nHitTest == HTCLIENT && pWnd == this && !m_bTracking) {
    CPoint pt;
    ::GetCursorPos(&pt);
    ScreenToClient(&pt);
    SetSplitCursor(HitTest(pt));
    return TRUE;
  }
  return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

void CSplitterWnd::OnMouseMove(UINT, CPoint pt) {
  if (m_bTracking) MoveTracker(pt);
  else SetSplitCursor(HitTest(pt));
}

void CSplitterWnd::OnLButtonDown(UINT, CPoint pt) {
  // During a keyboard drag a click does not start a second one; the button going up then accepts
  // the position.
  if (m_bTracking) return;
  StartTracking(HitTest(pt));
}

void CSplitterWnd::OnLButtonUp(UINT, CPoint) { StopTracking(TRUE); }

void CSplitterWnd::OnLButtonDblClk(UINT, CPoint pt) {
  int ht = HitTest(pt);
  // Any drag still going on is dropped before the grid changes. The button-up that ends the double
  // click then finds no tracking and does nothing.
  StopTracking(FALSE);
  if (!(GetStyle() & SPLS_DYNAMIC_SPLIT)) return;
  // a double click on a split box splits in half; on a bar it takes the
  // split away, keeping the active pane
  if (ht == vSplitterBox) {
    SplitRow(RowTop(0) + m_pRowInfo[0].nCurSize / 2);
  } else if (ht == hSplitterBox) {
    SplitColumn(ColLeft(0) + m_pColInfo[0].nCurSize / 2);
  } else if (ht >= vSplitterBar1 && ht <= vSplitterBar15) {
    int rowDelete = ht - vSplitterBar1, row = -1;
    // The row above the bar goes unless it is the active one, in which case the row below goes.
    // With no active pane, row stays -1 and the upper one is removed.
    if (GetActivePane(&row, nullptr) && row == rowDelete) ++rowDelete;
    DeleteRow(rowDelete);
  } else if (ht >= hSplitterBar1 && ht <= hSplitterBar15) {
    int colDelete = ht - hSplitterBar1, col = -1;
    if (GetActivePane(nullptr, &col) && col == colDelete) ++colDelete;
    DeleteColumn(colDelete);
  } else if (ht >= splitterIntersection1 && ht <= splitterIntersection225) {
    int row = -1, col = -1;
    int rowDelete = (ht - splitterIntersection1) / 15, colDelete = (ht - splitterIntersection1) % 15;
    // Both answers are taken before anything is deleted, since deleting a row renumbers the panes.
    if (GetActivePane(&row, &col)) {
      if (row == rowDelete) ++rowDelete;
      if (col == colDelete) ++colDelete;
    }
    DeleteRow(rowDelete);
    DeleteColumn(colDelete);
  }
}

void CSplitterWnd::OnCancelMode() {
  CWnd::OnCancelMode();
  StopTracking(FALSE);
}

void CSplitterWnd::OnCaptureChanged(CWnd* pWnd) {
  // Another window has taken the mouse, so no button-up would arrive and the drag is given up.
  // StopTracking clears m_bTracking before it releases the capture, so its own release does not
  // pass this test.
  if (m_bTracking && (!pWnd || pWnd->m_hWnd != m_hWnd)) StopTracking(FALSE);
}

// While tracking, the arrow keys move the mouse pointer, and the mouse message that follows moves
// the tracker within its limits. The step is 16 pixels, or 1 with Ctrl. Other keys are swallowed
// until the drag ends; outside a drag all go to the base class.
void CSplitterWnd::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (!m_bTracking) {
    CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
    return;
  }
  CPoint pt;
  ::GetCursorPos(&pt);
  int step = ::GetKeyState(VK_CONTROL) < 0 ? 1 : 16;
  switch (nChar) {
    case VK_RETURN:
      StopTracking(TRUE);
      return;
    case VK_ESCAPE:
      StopTracking(FALSE);
      return;
    case VK_LEFT:
      pt.x -= step;
      break;
    case VK_RIGHT:
      pt.x += step;
      break;
    case VK_UP:
      pt.y -= step;
      break;
    case VK_DOWN:
      pt.y += step;
      break;
    default:
      return;
  }
  ::SetCursorPos(pt.x, pt.y);
}

void CSplitterWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  // A minimised or empty window is not laid out, so the current sizes from before remain.
  if (nType != SIZE_MINIMIZED && cx > 0 && cy > 0) RecalcLayout();
}

// A shared scroll bar scrolls every pane of its column (horizontal) or row.
void CSplitterWnd::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  // Without a control the message does not come from a shared bar, and there is no id to find the
  // column by.
  if (!pScrollBar) return;
  int col = ::GetDlgCtrlID(pScrollBar->m_hWnd) - AFX_IDW_HSCROLL_FIRST;
  if (col < 0 || col >= m_nCols) return;
  // Each pane gets the handle of the shared bar along with the message, so it can read and set the
  // position there. MAKEWPARAM carries only the low 16 bits of nPos.
  for (int row = 0; row < m_nRows; ++row)
    if (CWnd* p = GetPane(row, col)) p->SendMessage(WM_HSCROLL, MAKEWPARAM(nSBCode, nPos), (LPARAM)pScrollBar->m_hWnd);
}

void CSplitterWnd::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  if (!pScrollBar) return;
  int row = ::GetDlgCtrlID(pScrollBar->m_hWnd) - AFX_IDW_VSCROLL_FIRST;
  if (row < 0 || row >= m_nRows) return;
  for (int col = 0; col < m_nCols; ++col)
    if (CWnd* p = GetPane(row, col)) p->SendMessage(WM_VSCROLL, MAKEWPARAM(nSBCode, nPos), (LPARAM)pScrollBar->m_hWnd);
}

// Commands and notifications the splitter does not handle go on to the
// window it sits in (the frame), as if the panes had sent them there.
BOOL CSplitterWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (CWnd::OnCommand(wParam, lParam)) return TRUE;
  HWND parent = ::GetParent(m_hWnd);
  // The parent's answer is passed back, so the sender still learns whether anyone has handled the
  // command.
  return parent ? (BOOL)::SendMessage(parent, WM_COMMAND, wParam, lParam) : FALSE;
}

BOOL CSplitterWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (CWnd::OnNotify(wParam, lParam, pResult)) return TRUE;
  HWND parent = ::GetParent(m_hWnd);
  if (!parent) return FALSE;
  *pResult = ::SendMessage(parent, WM_NOTIFY, wParam, lParam);
  // Once the parent has been asked the notification counts as handled, whatever it answered; its
  // answer is in *pResult.
  return TRUE;
}

// ---- the views' side of splitting ----

CSplitterWnd* PASCAL CView::GetParentSplitter(const CWnd* pWnd, BOOL bAnyState) {
  if (!pWnd || !pWnd->m_hWnd) return nullptr;
  auto* split = dynamic_cast<CSplitterWnd*>(CWnd::FromHandlePermanent(::GetParent(pWnd->m_hWnd)));
  if (!split) return nullptr;
  // a splitter in a minimised window does not count unless asked
  if (!bAnyState)
    for (HWND h = split->m_hWnd; h; h = ::GetParent(h))
      if (::IsIconic(h)) return nullptr;
  return split;
}

// FALSE means the view is in no usable splitter, and lets the command go on to other handlers.
// With a splitter the command is used up even if no tracking starts.
BOOL CView::OnSplitCmd(UINT) {
  CSplitterWnd* split = GetParentSplitter(this, FALSE);
  if (!split) return FALSE;
  split->DoKeyboardSplit();
  return TRUE;
}

void CView::OnUpdateSplitCmd(CCmdUI* pCmdUI) {
  CSplitterWnd* split = GetParentSplitter(this, FALSE);
  // Disabled during a drag as well, when DoKeyboardSplit would refuse to start another.
  pCmdUI->Enable(split != nullptr && !split->IsTracking());
}

// Serves both pane commands: ID_PREV_PANE goes backwards, any other id forwards.
BOOL CView::OnNextPaneCmd(UINT nID) {
  CSplitterWnd* split = GetParentSplitter(this, FALSE);
  if (!split) return FALSE;
  split->ActivateNext(nID == ID_PREV_PANE);
  return TRUE;
}

void CView::OnUpdateNextPaneMenu(CCmdUI* pCmdUI) {
  CSplitterWnd* split = GetParentSplitter(this, FALSE);
  pCmdUI->Enable(split != nullptr && split->CanActivateNext(pCmdUI->m_nID == ID_PREV_PANE));
}
