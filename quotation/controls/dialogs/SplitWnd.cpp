/*
 * Arranges the panes of a splitter that can hold further splitters, and hides, drags or locks
 * them. The direction flag set at construction decides whether columns or rows are the main line,
 * and most methods pick their arrays by it. Layout requests first let FollowLock save or restore
 * the base layout's state, and then go to the base class, to plain CSplitterWnd, or to the
 * ratio-based layout in RelayoutPanes. A finished drag runs through Track, RelayoutPanes and
 * SaveRatio, in that order. Hiding a pane renumbers the control IDs and lowers the row or column
 * count, so indices mean the visible grid while a pane is hidden.
 */
#include "quotation/controls/dialogs/SplitWnd.h"

#include <algorithm>
#include <set>

#include "quotation/foundation/config/RegisteredMessages.h"

namespace {
SplitHost* g_splitHost = nullptr;
// Rounds to the nearest whole number for values from 0 up, for example 33.5 to 34; the cast alone
// would cut to 33.
int Round(double v) { return int(v + 0.5); }
// The splitters alive: one that goes is taken out of its outer splitter's
// nested pointers, so none is left pointing at it.
std::set<ST_SplitterWnd*>& LiveSplitters() {
  static std::set<ST_SplitterWnd*> live;
  return live;
}
}  // namespace

SplitHost& GetSplitHost() {
  static SplitHost standIn;
  return g_splitHost ? *g_splitHost : standIn;
}
void SetSplitHost(SplitHost* host) { g_splitHost = host; }

// ---- the two-pane splitter -------------------------------------------------
IMPLEMENT_DYNCREATE(ST_SplitterWnd, CQVSplitterWnd)

ST_SplitterWnd::ST_SplitterWnd(int id, BOOL byColumns) : m_byColumns(BYTE(byColumns ? 1 : 0)), m_id(id) {
  m_rcOverride.SetRectEmpty();
  m_rcRemembered.SetRectEmpty();
  LiveSplitters().insert(this);
}

ST_SplitterWnd::~ST_SplitterWnd() {
  // Leaves the set first, so the loop visits only other splitters.
  LiveSplitters().erase(this);
  for (ST_SplitterWnd* outer : LiveSplitters())
    for (ST_SplitterWnd*& nested : outer->m_pChildSplitter)
      if (nested == this) nested = nullptr;
}

BOOL ST_SplitterWnd::IsHiddenIndex(int index) const {
  return m_byColumns ? index == m_hiddenCol : index == m_hiddenRow;
}

// Gives null for a cell outside the current grid, where GetPane would assert. A hidden pane lies
// outside the lowered count and cannot be reached here.
CWnd* ST_SplitterWnd::GetPaneSafe(int row, int col) const {
  if (!m_hWnd || row < 0 || col < 0 || row >= m_nRows || col >= m_nCols) return nullptr;
  return GetPane(row, col);
}

// A pane split again across this splitter's line (rows in a column, columns
// in a row) is as wide (high) as each of its own panes: one of them locked
// in that direction fixes the whole pane, not only its minimum.
ST_SplitterWnd* ST_SplitterWnd::NestedAcross(int row, int col, bool width) const {
  const int index = m_byColumns ? col : row;
  if (index < 0 || index > 1) return nullptr;
  ST_SplitterWnd* nested = m_pChildSplitter[index];
  // The stored pointer counts only while its window exists and sits in the pane now at this cell;
  // hiding a pane renumbers the cells but not the nested pointers.
  if (!nested || !::IsWindow(nested->GetSafeHwnd()) || nested->GetParent() != GetPaneSafe(row, col)) return nullptr;
  // For a width the nested splitter must be split into rows, for a height into columns; otherwise
  // it is no match.
  return (nested->m_byColumns != 0) != width ? nested : nullptr;
}

// A pane is locked if it says so itself or if any pane of a splitter nested across it is, at any
// depth. Panes that do not implement SplitPaneSizing count as free.
BOOL ST_SplitterWnd::IsPaneFixedWidth(int row, int col) {
  auto* sizing = dynamic_cast<SplitPaneSizing*>(GetPaneSafe(row, col));
  if (sizing && sizing->IsFixedWidth()) return TRUE;
  if (ST_SplitterWnd* nested = NestedAcross(row, col, true))
    for (int r = 0; r < nested->m_nRows; r++)
      for (int c = 0; c < nested->m_nCols; c++)
        if (nested->IsPaneFixedWidth(r, c)) return TRUE;
  return FALSE;
}

BOOL ST_SplitterWnd::IsPaneFixedHeight(int row, int col) {
  auto* sizing = dynamic_cast<SplitPaneSizing*>(GetPaneSafe(row, col));
  if (sizing && sizing->IsFixedHeight()) return TRUE;
  if (ST_SplitterWnd* nested = NestedAcross(row, col, false))
    for (int r = 0; r < nested->m_nRows; r++)
      for (int c = 0; c < nested->m_nCols; c++)
        if (nested->IsPaneFixedHeight(r, c)) return TRUE;
  return FALSE;
}

bool ST_SplitterWnd::HasFixedPane() {
  for (int r = 0; r < m_nRows; r++)
    for (int c = 0; c < m_nCols; c++)
      if (IsPaneFixedWidth(r, c) || IsPaneFixedHeight(r, c)) return true;
  return false;
}

// Drops every minimum in this splitter and tells the panes to forget their own sizes; it does not
// lay out again.
void ST_SplitterWnd::ResetPaneSizes() {
  for (int c = 0; c < m_nCols; c++) m_pColInfo[c].nMinSize = 0;
  for (int r = 0; r < m_nRows; r++) m_pRowInfo[r].nMinSize = 0;
  for (int r = 0; r < m_nRows; r++)
    for (int c = 0; c < m_nCols; c++)
      if (auto* sizing = dynamic_cast<SplitPaneSizing*>(GetPaneSafe(r, c))) sizing->ResetSize();
}

// The length the panes share along the split, without the gaps: 406 wide with two columns and a
// gap of 6 leaves 400. With one pane hidden no gap is taken off.
int ST_SplitterWnd::PaneRoom() const {
  CRect inside;
  GetInsideRect(inside);
  return m_byColumns ? inside.Width() - (m_nCols - 1) * m_cxSplitterGap
                     : inside.Height() - (m_nRows - 1) * m_cySplitterGap;
}

void ST_SplitterWnd::RememberSizes() {
  for (ST_SplitterWnd* child : m_pChildSplitter)
    if (child) child->RememberSizes();
  if (m_hWnd) GetClientRect(&m_rcRemembered);
  // While a pane is hidden the arrays describe the reduced grid, so the sizes saved before hiding
  // must not be overwritten.
  if (m_hiddenCol >= 0 || m_hiddenRow >= 0) return;
  const int count = m_byColumns ? m_nCols : m_nRows;
  for (int i = 0; i < 2 && i < count; i++) {
    const CRowColInfo& info = m_byColumns ? m_pColInfo[i] : m_pRowInfo[i];
    m_savedCur[i] = info.nCurSize;
    m_savedMin[i] = info.nMinSize;
  }
}

// Takes one column out of the grid without destroying its windows. Only one can be hidden at a
// time, and the last visible one cannot be.
void ST_SplitterWnd::HideColumn(int index) {
  if (index < 0 || m_hiddenCol >= 0 || index >= m_nCols || m_nCols < 2) return;
  RememberSizes();
  m_hiddenCol = index;
  for (int row = 0; row < m_nRows; row++) {
    CWnd* hidden = GetPane(row, index);
    if (hidden) hidden->ShowWindow(SW_HIDE);
    // Panes are found by control ID, so those to the right move down one ID and the hidden pane is
    // parked on the last. Hiding column 0 of two gives column 1 the ID of column 0 and the hidden
    // pane that of column 1.
    for (int col = index + 1; col < m_nCols; col++)
      if (CWnd* pane = GetPane(row, col)) pane->SetDlgCtrlID(IdFromRowCol(row, col - 1));
    if (hidden) hidden->SetDlgCtrlID(IdFromRowCol(row, m_nCols - 1));
  }
  m_nCols--;
  // After the decrement m_nCols is the slot just beyond the grid, which keeps the hidden column's
  // size.
  m_pColInfo[m_nCols].nCurSize = m_pColInfo[index].nCurSize;
  RecalcLayout();
}

void ST_SplitterWnd::HideRow(int index) {
  if (index < 0 || m_hiddenRow >= 0 || index >= m_nRows || m_nRows < 2) return;
  RememberSizes();
  m_hiddenRow = index;
  for (int col = 0; col < m_nCols; col++) {
    CWnd* hidden = GetPane(index, col);
    if (hidden) hidden->ShowWindow(SW_HIDE);
    for (int row = index + 1; row < m_nRows; row++)
      if (CWnd* pane = GetPane(row, col)) pane->SetDlgCtrlID(IdFromRowCol(row - 1, col));
    if (hidden) hidden->SetDlgCtrlID(IdFromRowCol(m_nRows - 1, col));
  }
  m_nRows--;
  m_pRowInfo[m_nRows].nCurSize = m_pRowInfo[index].nCurSize;
  RecalcLayout();
}

void ST_SplitterWnd::ShowColumn() {
  if (m_hiddenCol < 0) return;
  // The count grows first, because the parked pane's ID belongs to the last column of the full
  // grid.
  m_nCols++;
  for (int row = 0; row < m_nRows; row++) {
    CWnd* parked = CWnd::FromHandle(::GetDlgItem(m_hWnd, IdFromRowCol(row, m_nCols - 1)));
    if (parked) parked->ShowWindow(SW_SHOWNA);
    // Runs from right to left so that each ID has been vacated before the next pane takes it; the
    // parked pane then gets its old place.
    for (int col = m_nCols - 2; col >= m_hiddenCol; col--)
      if (CWnd* pane = GetPane(row, col)) pane->SetDlgCtrlID(IdFromRowCol(row, col + 1));
    if (parked) parked->SetDlgCtrlID(IdFromRowCol(row, m_hiddenCol));
  }
  m_hiddenCol = -1;
  // Brings back the sizes saved on hiding; a negative entry means none was saved.
  for (int i = 0; i < 2 && i < m_nCols; i++)
    if (m_savedCur[i] >= 0) m_pColInfo[i].nCurSize = m_pColInfo[i].nIdealSize = m_savedCur[i];
  m_rcRemembered.SetRectEmpty();
  RelayoutPanes(FALSE);
}

void ST_SplitterWnd::ShowRow() {
  if (m_hiddenRow < 0) return;
  m_nRows++;
  for (int col = 0; col < m_nCols; col++) {
    CWnd* parked = CWnd::FromHandle(::GetDlgItem(m_hWnd, IdFromRowCol(m_nRows - 1, col)));
    if (parked) parked->ShowWindow(SW_SHOWNA);
    for (int row = m_nRows - 2; row >= m_hiddenRow; row--)
      if (CWnd* pane = GetPane(row, col)) pane->SetDlgCtrlID(IdFromRowCol(row + 1, col));
    if (parked) parked->SetDlgCtrlID(IdFromRowCol(m_hiddenRow, col));
  }
  m_hiddenRow = -1;
  for (int i = 0; i < 2 && i < m_nRows; i++)
    if (m_savedCur[i] >= 0) m_pRowInfo[i].nCurSize = m_pRowInfo[i].nIdealSize = m_savedCur[i];
  m_rcRemembered.SetRectEmpty();
  RelayoutPanes(FALSE);
}

// Hides the pane, or shows it again if it is the hidden one. While a different pane is hidden the
// call does nothing.
void ST_SplitterWnd::TogglePane(int index) {
  if (m_byColumns) {
    if (m_hiddenCol < 0) HideColumn(index);
    else if (m_hiddenCol == index) ShowColumn();
  } else {
    if (m_hiddenRow < 0) HideRow(index);
    else if (m_hiddenRow == index) ShowRow();
  }
}

// Shows a hidden pane first, whatever `keep` is. Otherwise it hides the row, or failing that the
// column, on the other side of `keep`.
void ST_SplitterWnd::ToggleMaximise(CWnd* keep) {
  if (m_hiddenCol >= 0) return ShowColumn();
  if (m_hiddenRow >= 0) return ShowRow();
  int row = 0, col = 0;
  if (!keep || !IsChildPane(keep, &row, &col)) return;
  if (m_nRows >= 2) HideRow(row == 0 ? 1 : 0);
  else if (m_nCols > 1) HideColumn(col == 0 ? 1 : 0);
}

// Sets or clears a pane's minimum in one direction and passes the request up, so that outer
// splitters can follow. `size` is changed on the way when it comes in below 1.
BOOL ST_SplitterWnd::SetPaneFixedSize(CWnd* pane, int& size, DWORD flags, BOOL width) {
  int row = 0, col = 0;
  if (!pane || !m_hWnd || !IsChildPane(pane, &row, &col)) return FALSE;
  CRowColInfo* info = width ? m_pColInfo : m_pRowInfo;
  const int index = width ? col : row;
  const DWORD flag = width ? 0x2000 : 0x4000;
  const bool orientation = width ? m_byColumns != 0 : m_byColumns == 0;
  const int count = width ? m_nCols : m_nRows;
  if (!(flags & flag)) {
    info[index].nMinSize = 0;
  } else if (orientation) {
    // A given size becomes the minimum. Otherwise the current size is locked, and the minimums are
    // added to `size` for the parent: with 0 passed in, a pane of 150 and a sibling minimum of 80,
    // it goes up as 230.
    if (size >= 1) {
      info[index].nMinSize = size;
    } else {
      info[index].nMinSize = info[index].nCurSize;
      for (int i = 0; i < 2 && i < count; i++) size += info[i].nMinSize;
    }
  }
  if (auto* parent = dynamic_cast<SplitPaneSizing*>(GetParent())) parent->SetPaneFixedSize(this, size, flags, width);
  return TRUE;
}

// Stores the first pane's share of the extent, for example 300 of 1000 as 0.3. An empty rectangle
// stands for the present client area.
void ST_SplitterWnd::SaveRatio(RECT rc) {
  if (m_nBarStyle != splitter::PageHalves || !m_pColInfo) return;
  CRect r(rc);
  if (r.IsRectEmpty() && m_hWnd) GetClientRect(&r);
  CRowColInfo* info = m_byColumns ? m_pColInfo : m_pRowInfo;
  const int count = m_byColumns ? m_nCols : m_nRows;
  int cur[2] = {0, 0};
  for (int i = 0; i < 2 && i < count; i++) cur[i] = info[i].nCurSize > 0 ? info[i].nCurSize : info[i].nIdealSize;
  int extent = m_byColumns ? r.Width() : r.Height();
  // Without a usable extent the sum of the pane sizes takes its place, and if that is 0 too the
  // split is even.
  if (extent < 1) extent = cur[0] + cur[1];
  m_fSplitRatio = extent < 1 ? 0.5f : float(cur[0]) / float(extent);
}

bool ST_SplitterWnd::UsesBaseLayout() { return m_bBaseLayout && !HasFixedPane(); }

// Acts only when the lock state changes. When a lock begins, the last layout rectangle and first
// sizes are put aside; when it ends they return, so the base layout carries on from where it
// stopped. It must run before the layout is chosen.
void ST_SplitterWnd::FollowLock() {
  if (!m_bBaseLayout || !m_pColInfo || !m_pRowInfo) return;
  const bool locked = HasFixedPane();
  if (locked && !m_baseSuspended) {
    m_baseSuspended = true;
    m_baseLastLayout = m_rectLastLayout;
    m_baseFirst[0] = m_pColInfo[0].nCurSize;
    m_baseFirst[1] = m_pRowInfo[0].nCurSize;
  } else if (!locked && m_baseSuspended) {
    m_baseSuspended = false;
    m_rectLastLayout = m_baseLastLayout;
    m_pColInfo[0].nCurSize = m_baseFirst[0];
    m_pRowInfo[0].nCurSize = m_baseFirst[1];
  }
}

void ST_SplitterWnd::RecalcLayout() {
  FollowLock();
  if (UsesBaseLayout()) return CQVSplitterWnd::RecalcLayout();
  // a proportional layout after a lock ends starts from the sizes then
  m_rectLastLayout.SetRectEmpty();
  CSplitterWnd::RecalcLayout();
}

// Returns FALSE only when an override rectangle is set. With keepSizes the sizes already in the
// arrays are placed as they are, which a drag relies on; otherwise they are worked out again from
// ratio, minimums and locks.
BOOL ST_SplitterWnd::RelayoutPanes(BOOL keepSizes) {
  FollowLock();
  if (!m_rcOverride.IsRectEmpty()) {
    CSplitterWnd::RecalcLayout();
    return FALSE;
  }
  if (UsesBaseLayout()) {
    RecalcLayout();
    return TRUE;
  }
  if (m_nBarStyle != splitter::PageHalves) {
    CSplitterWnd::RecalcLayout();
    return TRUE;
  }
  if (!m_hWnd || !m_pColInfo) return TRUE;
  const bool cols = m_byColumns != 0;
  CRowColInfo* along = cols ? m_pColInfo : m_pRowInfo;
  CRowColInfo* across = cols ? m_pRowInfo : m_pColInfo;
  const int count = cols ? m_nCols : m_nRows;
  CRect inside, client;
  GetInsideRect(inside);
  GetClientRect(&client);
  if (!keepSizes) {
    const int E = PaneRoom();
    if (count >= 2) {
      const int minA = along[0].nMinSize, minB = along[1].nMinSize, g = BarGap(cols);
      const BOOL fixedA = cols ? IsPaneFixedWidth(0, 0) : IsPaneFixedHeight(0, 0);
      const BOOL fixedB = cols ? IsPaneFixedWidth(0, 1) : IsPaneFixedHeight(1, 0);
      const double r = m_fSplitRatio;
      int A = 0, B = 0;
      if (minA == 0 && minB == 0) {
        // With no minimums the ratio decides: a room of 400 at 0.3 gives 120 and 280. For columns
        // the host's split mode can then override it: mode 1 gives the first pane nearly the whole
        // width, mode 2 gives it none, and mode 0 centres the bar if the first pane came out as 0.
        A = Round(E * r);
        int mode = 0;
        if (cols && GetSplitHost().FindSplitMode(this, mode)) {
          const int bar = GetSplitHost().SplitBarWidth();
          if (mode == 0 && A == 0) A = (client.Width() - bar - 1) / 2;
          else if (mode == 1) A = client.Width() - bar - 1;
          else if (mode == 2) A = 0;
        }
        B = E - A;
      } else if (fixedA && fixedB) {
        // Two locked panes share the surplus equally: a room of 400 with minimums 100 and 200
        // leaves 50 each, so 150 and 250. If less than one pixel each is left, both stay at their
        // minimums.
        const short spare = short((E - minA - minB) / 2);
        if (spare < 1) {
          A = minA;
          B = minB;
        } else {
          A = minA + spare;
          B = E - A;
        }
      } else if (minA == 0) {
        if (fixedB) {
          B = minB;
          A = std::max(E - B, g);
        } else {
          // The ratio holds unless it would squeeze the second pane below its minimum. With a room
          // of 400, ratio 0.75 and minimum 150, the second pane would get 100, so it gets 150 and
          // the first 250.
          A = std::max(Round(E * r), g);
          if (minB < E - A) {
            B = E - A;
          } else {
            B = minB;
            A = E - B;
          }
        }
      } else if (fixedA) {
        // A single locked pane keeps its minimum and the other takes the rest, but at least one
        // bar gap.
        A = minA;
        B = std::max(E - A, g);
      } else if (fixedB) {
        B = minB;
        A = std::max(E - B, g);
      } else {
        A = minA;
        B = E - A;
      }
      along[0].nCurSize = A;
      along[1].nCurSize = B;
    } else if (count == 1) {
      // The other pane is hidden, so this one gets all the room.
      along[0].nCurSize = E;
    }
    across[0].nCurSize = cols ? inside.Height() : inside.Width();
  }
  PlacePanes();
  return TRUE;
}

void ST_SplitterWnd::Track(int pos, int index, BOOL columns) {
  CRowColInfo* info = columns ? m_pColInfo : m_pRowInfo;
  const int count = columns ? m_nCols : m_nRows;
  if (index < 0 || index >= count) return;
  const int offset = columns ? (m_cxSplitterGap - m_cxSplitter) / 2 : (m_cySplitterGap - m_cySplitter) / 2;
  // Turns the tracker position into a pane size. With a gap of 7 and a bar of 3 the offset is 2,
  // so a tracker at 202 over a pane starting at 0 means 200.
  int ideal = pos - offset - (columns ? ColLeft(index) : RowTop(index));
  const bool dynamic = (GetStyle() & SPLS_DYNAMIC_SPLIT) != 0;
  if (ideal < info[index].nMinSize) {
    ideal = info[index].nMinSize;
    info[index].nIdealSize = ideal;
    // In a dynamic splitter, dragging a pane below its minimum removes it.
    if (dynamic && count > 1) {
      columns ? DeleteColumn(index) : DeleteRow(index);
      return;
    }
  } else if (index + 1 < count) {
    // The pane may grow only until its neighbour is at its minimum: sizes 200 and 200 with a
    // neighbour minimum of 150 allow 250.
    const int room = info[index].nCurSize + info[index + 1].nCurSize - info[index + 1].nMinSize;
    if (ideal > room) {
      ideal = room;
      info[index].nIdealSize = ideal;
      if (dynamic) {
        columns ? DeleteColumn(index + 1) : DeleteRow(index + 1);
        return;
      }
    }
  }
  info[index].nIdealSize = ideal;
  if (ideal < 1 || count != 2) return;
  // Without minimums the current sizes are set too, so that RelayoutPanes(TRUE) can place them
  // directly. The other pane gets the remainder: a room of 400 and a drag to 250 leave 150.
  if (info[0].nMinSize == 0 && info[1].nMinSize == 0) {
    const bool along = columns == (m_byColumns != 0);
    CRect inside;
    GetInsideRect(inside);
    const int room = along ? PaneRoom() : (columns ? inside.Width() : inside.Height()) - BarGap(columns);
    if (index == 0) {
      info[0].nCurSize = ideal;
      info[1].nCurSize = room - ideal;
    } else {
      info[1].nCurSize = ideal;
      info[0].nCurSize = room - ideal;
    }
  }
}

void ST_SplitterWnd::TrackColumnSize(int x, int col) { Track(x, col, TRUE); }
void ST_SplitterWnd::TrackRowSize(int y, int row) { Track(y, row, FALSE); }

void ST_SplitterWnd::StopTracking(BOOL accept) {
  if (!m_bTracking) return;
  // The tracker is drawn by inversion, so drawing it once more wipes it out.
  OnInvertTracker(m_rectTracker);
  if (m_bTracking2) OnInvertTracker(m_rectTracker2);
  m_bTracking = FALSE;
  ::ReleaseCapture();
  if (m_hWndFocusBefore && ::IsWindow(m_hWndFocusBefore)) ::SetFocus(m_hWndFocusBefore);
  m_hWndFocusBefore = nullptr;
  // Read before it is cleared, because the intersection case below still needs it.
  const BOOL both = m_bTracking2;
  m_bTracking2 = FALSE;
  if (!accept) return;
  const int ht = m_htTrack;
  if (ht == vSplitterBox) {
    SplitRow(m_rectTracker.top);
  } else if (ht == hSplitterBox) {
    SplitColumn(m_rectTracker.left);
  } else if (ht == bothSplitterBox) {
    const CRect col = m_rectTracker2;
    SplitRow(m_rectTracker.top);
    SplitColumn(col.left);
  } else if (ht >= vSplitterBar1 && ht <= vSplitterBar15) {
    TrackRowSize(m_rectTracker.top, ht - vSplitterBar1);
    RelayoutPanes(TRUE);
    // the halves keep the proportion the drag gave them through resizes
    SaveRatio(CRect());
  } else if (ht >= hSplitterBar1 && ht <= hSplitterBar15) {
    TrackColumnSize(m_rectTracker.left, ht - hSplitterBar1);
    RelayoutPanes(TRUE);
    SaveRatio(CRect());
  } else if (ht >= splitterIntersection1 && ht <= splitterIntersection225 && both) {
    // Intersections are numbered in rows of 15: an offset of 17 is row 1, column 2.
    const int row = (ht - splitterIntersection1) / 15, col = (ht - splitterIntersection1) % 15;
    const int x = m_rectTracker2.left;
    TrackRowSize(m_rectTracker.top, row);
    // The last column has no bar on its right to move.
    if (col < m_nCols - 1) TrackColumnSize(x, col);
    RecalcLayout();
  }
}

// Hands the registered data message to each pane of the visible grid and answers it here, so the
// base class does not see it. A zero lParam is dropped.
LRESULT ST_SplitterWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisteredMessage(MessageId::CommData)) {
    if (lParam != 0)
      for (int r = 0; r < m_nRows; r++)
        for (int c = 0; c < m_nCols; c++)
          if (CWnd* pane = GetPaneSafe(r, c); pane && pane->m_hWnd) pane->SendMessage(message, wParam, lParam);
    return 0;
  }
  return CQVSplitterWnd::WindowProc(message, wParam, lParam);
}
