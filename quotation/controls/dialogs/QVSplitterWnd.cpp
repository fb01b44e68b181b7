/*
 * Lays out, paints and navigates a splitter whose panes are pages or ordinary windows.
 * RecalcLayout keeps the first row and column in proportion for the PageHalves style, working from
 * the client area of its last proportional layout. Keys reaching the splitter go to the current
 * page, while keys reported by a pane arrive as a registered message and may move to a
 * neighbouring pane. Colours, bar width and the navigation and zoom callbacks are shared by all
 * splitters, so the callbacks must be installed before keys or proportional layout can use them.
 */
#include "quotation/controls/dialogs/QVSplitterWnd.h"

#include <math.h>

#include <algorithm>
#include <vector>

#include "quotation/foundation/config/RegisteredMessages.h"

IMPLEMENT_DYNAMIC(CQVSplitterWnd, CSplitterWnd)

namespace {

int g_splitBarWidth = 2;
// Built on first use, so it can be set or read safely during static initialisation elsewhere.
std::function<bool(CWnd*)>& AutoZoomTest() {
  static std::function<bool(CWnd*)> test;
  return test;
}
splitter::PaneNavigation& Navigation() {
  static splitter::PaneNavigation navigation;
  return navigation;
}
constexpr LPARAM ForwardedKey = static_cast<LPARAM>(0xFFFF0000u);
constexpr UINT FirstPadKey = 96, LastPadKey = 105, FirstPageKey = 130, LastPageKey = 155;

// Relies on the order of the style values: a style added between PageGrid and PageHalves would
// pass its keys on as well.
bool PassesKeysOn(int style) { return style >= splitter::PageGrid && style <= splitter::PageHalves; }

// The proportional size of the first row or column: its share of the last
// layout applied to the new size, half the new size when that share gives
// nothing or (with more than one cell) no room for the others.
int ProportionalFirst(int current, int ideal, int previous, int now, int count) {
  // A current size of -1 marks a size set anew since the last layout, so the ideal size counts
  // instead.
  const int before = current == -1 ? ideal : current;
  // With 200 of 800 and a new size of 1000 this gives 250; a previous 0 would give 0 and fall back
  // to 500. The caller makes sure that previous is not zero.
  int first = static_cast<int>(lround(static_cast<double>(before) / previous * now));
  if (first <= 0 || (count > 1 && first >= now)) first = now / 2;
  return first;
}

}  // namespace

namespace splitter {
int GetSplitBarWidth() { return g_splitBarWidth; }
// Widths below 1 become 1. A splitter copies the width in SetBarStyle, so existing ones keep
// theirs until that is called again.
void SetSplitBarWidth(int width) { g_splitBarWidth = width < 1 ? 1 : width; }
COLORREF& SplitterColour() {
  static COLORREF colour = RGB(128, 0, 0);
  return colour;
}
COLORREF& AlternativeBarColour() {
  static COLORREF colour = RGB(64, 64, 64);
  return colour;
}
COLORREF& BorderColour() {
  static COLORREF colour = RGB(128, 0, 0);
  return colour;
}
bool& RightPanelShown() {
  static bool shown = true;
  return shown;
}
void SetAutoZoomTest(std::function<bool(CWnd*)> test) { AutoZoomTest() = std::move(test); }
void SetPaneNavigation(PaneNavigation navigation) { Navigation() = std::move(navigation); }
}  // namespace splitter

CQVSplitterWnd::CQVSplitterWnd() : m_pBarColor(&splitter::SplitterColour()) {
  m_cxSplitter = m_cySplitter = 1;
  m_cxSplitterGap = m_cySplitterGap = 1;
  m_cxBorderShare = m_cyBorderShare = 0;
  m_cxBorder = m_cyBorder = 0;
}

CQVSplitterWnd::~CQVSplitterWnd() {
  // The window must go while this class's WindowProc is still in force; in the base destructor
  // WM_DESTROY would no longer reach ReleasePageViews.
  if (m_hWnd) DestroyWindow();
}

BOOL CQVSplitterWnd::CreateView(int row, int col, CRuntimeClass* viewClass, SIZE size, CCreateContext* context) {
  if (!m_hWnd || row < 0 || row >= m_nRows || col < 0 || col >= m_nCols || !viewClass) return FALSE;
  // Panes are found by child id, so a cell that already has a window is refused.
  if (GetDlgItem(IdFromRowCol(row, col))) return FALSE;
  CObject* object = viewClass->CreateObject();
  // The object is made first only to learn its type. A class that is no page is dropped again, and
  // the framework creates its own instance.
  auto* page = dynamic_cast<SplitPageView*>(object);
  if (!page) {
    delete object;
    return CSplitterWnd::CreateView(row, col, viewClass, size, context);
  }
  m_pColInfo[col].nIdealSize = size.cx;
  m_pRowInfo[row].nIdealSize = size.cy;
  if (!page->CreateInPane(this, CRect(CPoint(0, 0), CSize(size)), IdFromRowCol(row, col))) {
    delete object;
    return FALSE;
  }
  return TRUE;
}

void CQVSplitterWnd::RecalcLayout() {
  if (!m_hWnd || !m_pRowInfo) return;
  bool proportional = false;
  if (m_nBarStyle == splitter::PageHalves) {
    CWnd* frame = GetParentFrame();
    // A splitter without a parent frame scales in proportion; one inside a frame does so only when
    // the installed test agrees.
    proportional = !frame || (AutoZoomTest() && AutoZoomTest()(this));
  }
  if (!proportional) {
    CSplitterWnd::RecalcLayout();
    return;
  }
  CRect client;
  GetClientRect(&client);
  // Without an earlier layout there is no share to scale, so the ideal sizes are used as they
  // stand.
  if (!m_rectLastLayout.IsRectEmpty() && m_rectLastLayout.Width() > 0 && m_rectLastLayout.Height() > 0 &&
      client.Width() > 0 && client.Height() > 0) {
    const int width = ProportionalFirst(m_pColInfo[0].nCurSize, m_pColInfo[0].nIdealSize, m_rectLastLayout.Width(),
                                        client.Width(), m_nCols);
    // The base layout works from ideal sizes, so the scaled ones are stored before it runs. Going
    // from 800 to 1000 wide with a first column of 200 gives 250, and 750 for the second.
    m_pColInfo[0].nIdealSize = width;
    for (int col = 1; col < m_nCols; ++col) m_pColInfo[col].nIdealSize = client.Width() - width;
    const int height = ProportionalFirst(m_pRowInfo[0].nCurSize, m_pRowInfo[0].nIdealSize, m_rectLastLayout.Height(),
                                         client.Height(), m_nRows);
    m_pRowInfo[0].nIdealSize = height;
    for (int row = 1; row < m_nRows; ++row) m_pRowInfo[row].nIdealSize = client.Height() - height;
  }
  CSplitterWnd::RecalcLayout();
  // Kept for the next resize, which takes its shares from this size.
  m_rectLastLayout = client;
}

void CQVSplitterWnd::OnDrawSplitter(CDC* dc, ESplitType type, const CRect& rect) {
  // The framework passes no device context when it only wants the area repainted later.
  if (!dc) {
    ::RedrawWindow(m_hWnd, &rect, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN);
    return;
  }
  if (type == splitBorder) {
    // Two nested one-pixel frames make a border two pixels thick.
    CRect frame = rect;
    dc->Draw3dRect(frame, splitter::BorderColour(), splitter::BorderColour());
    frame.DeflateRect(1, 1);
    dc->Draw3dRect(frame, splitter::BorderColour(), splitter::BorderColour());
    return;
  }
  COLORREF colour = splitter::SplitterColour();
  // Only GridWithPanel uses the splitter's own bar colour, and a gap of 3 replaces even that with
  // the border colour.
  if (m_nBarStyle == splitter::GridWithPanel)
    colour = m_cxSplitterGap == 3 ? splitter::BorderColour() : (m_pBarColor ? *m_pBarColor : colour);
  dc->FillSolidRect(rect, colour);
}

void CQVSplitterWnd::SetRowInfo(int row, int ideal, int minimum) {
  CSplitterWnd::SetRowInfo(row, ideal, minimum);
  // Forgetting the current size makes the next proportional layout start from the new ideal
  // instead of the old laid-out size.
  if (m_pRowInfo && row >= 0 && row < m_nRows && ideal >= 0 && minimum >= 0) m_pRowInfo[row].nCurSize = -1;
}

void CQVSplitterWnd::SetColumnInfo(int col, int ideal, int minimum) {
  CSplitterWnd::SetColumnInfo(col, ideal, minimum);
  if (m_pColInfo && col >= 0 && col < m_nCols && ideal >= 0 && minimum >= 0) m_pColInfo[col].nCurSize = -1;
}

BOOL CQVSplitterWnd::RelayoutPanes(BOOL) {
  // FALSE leaves the layout to the framework's WM_SIZE handling, which calls RecalcLayout, unless
  // WindowProc stops it for a fixed pane.
  if (m_nBarStyle == splitter::PageHalves) return FALSE;
  RecalcLayout();
  return TRUE;
}

BOOL CQVSplitterWnd::OnSizeChanged(UINT type, int cx, int cy) {
  // A minimised or empty window is not laid out, so the pane sizes last until it is restored.
  return type != SIZE_MINIMIZED && cx > 0 && cy > 0 && RelayoutPanes();
}

void CQVSplitterWnd::SetBarStyle(int style, COLORREF* colour) {
  m_nBarStyle = style;
  // The pointer is kept, not the colour: it must outlive the splitter, and later changes to the
  // colour show at the next repaint. Null keeps the earlier pointer.
  if (colour) m_pBarColor = colour;
  if (style == splitter::PageHalves) {
    const int width = splitter::GetSplitBarWidth();
    m_cxSplitter = m_cySplitter = m_cxSplitterGap = m_cySplitterGap = width;
  }
  if (m_hWnd) Invalidate();
}

CWnd* CQVSplitterWnd::FindNeighbourPane(CWnd* page, char direction) {
  std::vector<CWnd*> walk;
  const bool byRows = direction == 'R' || direction == 'L';
  if (direction != 'R' && direction != 'L' && direction != 'B' && direction != 'T') return nullptr;
  const int outer = byRows ? m_nRows : m_nCols, inner = byRows ? m_nCols : m_nRows;
  // In a 2 by 2 grid 'R' walks (0,0), (0,1), (1,0), (1,1), so the right neighbour of (0,1) is
  // (1,0). 'B' walks down the columns, and 'L' and 'T' reverse the walks.
  for (int a = 0; a < outer; ++a)
    for (int b = 0; b < inner; ++b) walk.push_back(byRows ? GetPane(a, b) : GetPane(b, a));
  if (direction == 'L' || direction == 'T') std::reverse(walk.begin(), walk.end());
  for (size_t i = 0; i + 1 < walk.size(); ++i)
    if (walk[i] == page) return walk[i + 1];
  // The last pane wraps round to the first, and a page not in the grid also gets the first. A
  // single pane is its own neighbour, which the caller must check for.
  return walk.empty() ? nullptr : walk.front();
}

BOOL CQVSplitterWnd::ReplacePane(CWnd* old, CWnd* page) {
  int row = 0, col = 0;
  if (!old || !page || !IsChildPane(old, &row, &col)) return FALSE;
  page->SetParent(this);
  // The old window keeps its parent and the same id, so the caller has to move or destroy it
  // before the cell is looked up again.
  page->SetDlgCtrlID(IdFromRowCol(row, col));
  return TRUE;
}

bool CQVSplitterWnd::PassToCurrentPage(UINT message, WPARAM wParam) {
  if (!PassesKeysOn(m_nBarStyle) || !Navigation().currentPage) return false;
  CWnd* page = Navigation().currentPage();
  if (!page || !::IsWindow(page->GetSafeHwnd())) return false;
  // The page is made current before it gets the key, so that it handles the key as the current
  // page.
  if (Navigation().makeCurrent) Navigation().makeCurrent(page);
  page->SendMessage(message, wParam, ForwardedKey);
  return true;
}

// Returns 1 when the key moved to another pane and 0 when it did not; what is not meant for
// navigation goes up to the parent, whose answer is returned.
LRESULT CQVSplitterWnd::OnParentMessage(WPARAM wParam, LPARAM lParam) {
  const auto* record = reinterpret_cast<const ParentKeyRecord*>(lParam);
  CWnd* parent = GetParent();
  if (!record || !parent) return 0;
  if (record->kind != WM_KEYDOWN) return parent->SendMessage(RegisteredMessage(MessageId::ParentMsg), wParam, lParam);
  // a page names itself by its window, a table by its object
  CWnd* sender = nullptr;
  for (int row = 0; row < m_nRows && !sender; ++row)
    for (int col = 0; col < m_nCols && !sender; ++col)
      if (CWnd* pane = GetPane(row, col);
          pane && (reinterpret_cast<WPARAM>(pane) == wParam || reinterpret_cast<WPARAM>(pane->m_hWnd) == wParam))
        sender = pane;
  const bool fromPane = sender != nullptr;
  // The parameter may be an object pointer instead of a window handle, so it is tested before
  // being treated as one.
  if (!sender && ::IsWindow(reinterpret_cast<HWND>(wParam))) sender = CWnd::FromHandle(reinterpret_cast<HWND>(wParam));
  const bool fromPage = dynamic_cast<SplitPageView*>(sender) != nullptr;
  // a table of the splitter's own sends the keys it has: it is the pane
  // the user works in, whatever page its frame holds current
  CWnd* current = fromPane && !fromPage ? sender : (Navigation().currentPage ? Navigation().currentPage() : nullptr);
  if (!current) return 0;
  const bool shift = ::GetKeyState(VK_SHIFT) < 0;
  char direction = 0;
  switch (record->key) {
    case VK_TAB:
      direction = shift ? 'L' : 'R';
      break;
    case VK_LEFT:
      direction = 'L';
      break;
    case VK_UP:
      direction = 'T';
      break;
    case VK_RIGHT:
      direction = 'R';
      break;
    case VK_DOWN:
      direction = 'B';
      break;
    default:
      return parent->SendMessage(RegisteredMessage(MessageId::ParentMsg), wParam, lParam);
  }
  // Plain arrow keys belong to the page itself and go up to the parent. Pages are changed with Tab
  // or Shift and an arrow, while a table's arrows navigate without Shift.
  if (record->key != VK_TAB && fromPage && !shift)
    return parent->SendMessage(RegisteredMessage(MessageId::ParentMsg), wParam, lParam);
  CWnd* target = FindNeighbourPane(current, direction);
  if (!target || target == current) return 0;
  if (fromPage) {
    current->Invalidate(FALSE);
    target->Invalidate(FALSE);
  }
  // a pane that takes the focus itself says whether the key leaves its
  // neighbour (Up and Down only from the neighbour's first or last row)
  if (auto* pane = dynamic_cast<SplitPaneFocus*>(target)) {
    if (!pane->TakeFocusFrom(current, record->key)) return 0;
  } else if (Navigation().makeCurrent) {
    Navigation().makeCurrent(target);
  }
  if (fromPage) target->SetFocus();
  return 1;
}

void CQVSplitterWnd::ReleasePageViews() {
  for (int row = 0; row < m_nRows; ++row)
    for (int col = 0; col < m_nCols; ++col) {
      CWnd* pane = GetPane(row, col);
      if (!pane || !::IsWindow(pane->GetSafeHwnd())) continue;
      auto* page = dynamic_cast<SplitPageView*>(pane);
      // In the page styles a page only gives up its services and its window is left to the normal
      // destruction of children; panes that are not pages are destroyed here.
      if (page && PassesKeysOn(m_nBarStyle)) page->ReleasePageServices();
      else if (!page) pane->DestroyWindow();
    }
}

LRESULT CQVSplitterWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisteredMessage(MessageId::ParentMsg)) return OnParentMessage(wParam, lParam);
  switch (message) {
    case WM_SIZE: {
      const BOOL laidOut = OnSizeChanged(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
      // The halves' layout stands: the framework's layout after it, by the
      // panes' ideal sizes, would undo it at every size change (the first
      // half keeping its width, the second taking all the change; a pane
      // of fixed size losing it).
      if (m_nBarStyle == splitter::PageHalves && (laidOut || HasFixedPane())) return 0;
      break;
    }
    case WM_KEYDOWN:
      if (PassToCurrentPage(WM_KEYDOWN, wParam)) return 0;
      if (wParam == VK_RETURN) {
        m_bKeyTracking = FALSE;
        break;
      }
      if (wParam == VK_ESCAPE) {
        if (CWnd* frame = GetParentFrame()) frame->SendMessage(WM_KEYDOWN, wParam, ForwardedKey);
        return 0;
      }
      if ((wParam >= FirstPadKey && wParam <= LastPadKey) || (wParam >= FirstPageKey && wParam <= LastPageKey)) {
        // Reached only when the key was not passed on above. The key is used up even if there is
        // no current page.
        if (CWnd* page = Navigation().currentPage ? Navigation().currentPage() : nullptr)
          page->SendMessage(WM_KEYDOWN, wParam, 0);
        return 0;
      }
      m_bKeyTracking = TRUE;
      break;
    case WM_CHAR:
    case WM_SYSCHAR:
      if (PassToCurrentPage(message, wParam)) return 0;
      break;
    case WM_MOUSEMOVE:
      if (!m_bMouseTracking) return 0;
      break;
    case WM_LBUTTONDOWN:
      // The bars can be dragged only while m_bMouseTracking is set; otherwise the press never
      // reaches the framework.
      if (!m_bMouseTracking) return 0;
      m_bKeyTracking = FALSE;
      break;
    case WM_LBUTTONUP: {
      m_bKeyTracking = FALSE;
      // Ending the drag stores the new ideal size and lays out again. With the old rectangle still
      // set, a proportional layout would overwrite it with the size from before the drag.
      m_rectLastLayout.SetRectEmpty();
      const LRESULT result = CSplitterWnd::WindowProc(message, wParam, lParam);
      OnAfterTrack();
      if (m_nBarStyle == splitter::GridWithPanel && m_nCols >= 2)
        splitter::RightPanelShown() = m_pColInfo[1].nCurSize > 0;
      return result;
    }
    case WM_KILLFOCUS:
      if (m_nBarStyle == splitter::Plain) Invalidate();
      break;
    case WM_DESTROY:
      // Must run before the base class handles the message, while the panes still have their
      // windows.
      ReleasePageViews();
      break;
    default:
      break;
  }
  return CSplitterWnd::WindowProc(message, wParam, lParam);
}
