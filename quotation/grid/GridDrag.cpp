// Dragging a heading sideways moves its column; dragging a row by its name
// cell moves the row within the grid or drops it on the grid's drop
// target. While the button is held a drag window with the cell follows
// the cursor and a marker shows where the drop lands: an inverted line
// before the target column, a frame around the target row's first cell.
// Escape, the right button or a lost capture end the drag; only a drag
// that moved acts.
#include <afxcmn.h>

#include "quotation/grid/DragWnd.h"
#include "quotation/foundation/helpers/MessagePump.h"
#include "quotation/grid/QVGridCtrl.h"

namespace {
constexpr char kDragClassName[] = "QELDragWnd";
// Timer id and interval in milliseconds for scrolling while a heading is dragged.
constexpr UINT_PTR kDragAutoScrollTimer = 513;
constexpr UINT kDragAutoScrollElapse = 25;
// The value of m_nMouseState that makes a drag a row drag; with other values the drag code treats
// it as a column drag.
constexpr int kRowDragState = 13;
constexpr int kColumnDragState = 14;
constexpr UINT kDropMessage = WM_USER + 101;
constexpr int kMarkerWidth = 3;
// The line marker is invalidated this many pixels wider on both sides than it was drawn.
constexpr int kMarkerSlack = 2;
constexpr DWORD kDragWindowMode = 3;

// Sent by address with kDropMessage. It lives on the stack of DragColumnOrRow, so a receiver may
// use the pointer only until it returns from the message.
struct DropRecord {
  int kind;
  CQVGridCtrl* source;
  void* payload;
};

// Inverts each channel, so RGB(10, 20, 30) becomes RGB(245, 235, 225) and a marker stands out from
// a light or dark background.
COLORREF DragInverse(COLORREF color) {
  return RGB(255 - GetRValue(color), 255 - GetGValue(color), 255 - GetBValue(color));
}
}  // namespace

// ---- the drag window

BEGIN_MESSAGE_MAP(CQELDragWnd, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

const char* CQELDragWnd::ClassName() { return kDragClassName; }

// Registers the window class on first use; later objects find it and return at once. This must
// happen before Create, which names the class.
CQELDragWnd::CQELDragWnd() {
  HINSTANCE instance = AfxGetInstanceHandle();
  WNDCLASS existing;
  if (::GetClassInfo(instance, kDragClassName, &existing)) return;
  WNDCLASS wc{};
  wc.style = CS_SAVEBITS;
  // MFC subclasses the window while CreateEx runs, so the message map works although the class
  // itself names DefWindowProc.
  wc.lpfnWndProc = ::DefWindowProc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kDragClassName;
  if (!::RegisterClass(&wc)) AfxThrowResourceException();
}

CQELDragWnd::~CQELDragWnd() = default;

// Creates the window hidden; DragColumnOrRow shows it later. `cell` is in screen coordinates,
// `bound` in the grid's client coordinates. WS_DISABLED keeps the window from taking mouse input
// under the cursor.
BOOL CQELDragWnd::Create(const RECT& cell, const RECT& bound, CQVGridCtrl* grid, int row, int col, int rowMode,
                         int reserved) {
  m_pGrid = grid;
  m_nRow = row;
  m_nCol = col;
  m_nRowMode = rowMode;
  m_nReserved = reserved;
  if (!CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kDragClassName, nullptr, WS_POPUP | WS_DISABLED, cell.left, cell.top,
                cell.right - cell.left, cell.bottom - cell.top, nullptr, 0))
    return FALSE;
  if (!rowMode && grid && grid->GetSafeHwnd()) {
    // A heading moves only sideways.
    CRect area = bound;
    grid->ClientToScreen(&area);
    CRect window;
    grid->GetWindowRect(&window);
    // Full width of the grid but only the height of the heading. The clip applies to the whole
    // desktop until PostNcDestroy lifts it.
    const CRect clip(window.left, area.top, window.right, area.bottom);
    ::ClipCursor(&clip);
  }
  return TRUE;
}

void CQELDragWnd::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CDC memory;
  CBitmap picture;
  // Without a memory bitmap the cell is drawn straight to the screen, which may flicker but still
  // shows it.
  if (!memory.CreateCompatibleDC(&paint) || !picture.CreateCompatibleBitmap(&paint, client.Width(), client.Height())) {
    OnDraw(&paint);
    return;
  }
  CBitmap* old = memory.SelectObject(&picture);
  memory.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
  OnDraw(&memory);
  paint.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  // The bitmap has to leave the DC before both are destroyed at the end of the scope.
  memory.SelectObject(old);
}

// Lets the grid draw its own cell at the size of this window, so the window holds no picture and
// each paint shows the cell's current state.
void CQELDragWnd::OnDraw(CDC* dc) {
  if (!m_pGrid || !m_pGrid->IsKindOf(RUNTIME_CLASS(CQVGridCtrl))) return;
  CRect client;
  GetClientRect(&client);
  m_pGrid->DrawFixedCell(dc, m_nRow, m_nCol, client, 0, kDragWindowMode, nullptr, nullptr, nullptr, nullptr);
}

// Last call for a destroyed window: lifts the cursor clip and frees the object. The object must
// therefore come from new and must not be touched after DestroyWindow.
void CQELDragWnd::PostNcDestroy() {
  ::ClipCursor(nullptr);
  CWnd::PostNcDestroy();
  delete this;
}

// ---- the grid's drag

int CQVGridCtrl::DragColumnOrRow(UINT, int x, int y) {
  // Runs the whole drag in a message loop of its own and returns only when it is over. The result
  // is 1 if a heading was dropped on another column or a row drag moved, otherwise 0.
  const bool rowMode = m_nMouseState == kRowDragState;
  const CCellID pressed = m_ButtonDownCell;
  m_bDragEscaped = false;
  CRect cell;
  if (!GetSafeHwnd() || !GetCellRect(pressed.row, pressed.col, &cell)) return 0;
  // A drag needs the button held; a press that is already over is a click.
  if (::GetKeyState(VK_LBUTTON) >= 0) return 0;
  CRect bound = cell;
  void* payload = nullptr;
  if (rowMode) {
    // Rows cannot be dragged while the sort key is stale, from the fixed rows, or on a page after
    // the first.
    if (IsSortKeyStale() || pressed.row < m_nFixedRowCount || (m_bPaging && m_nCurPage > 0)) return 0;
    GetClientRect(&bound);
    if (ColumnItem* column = GetColumnDef(pressed.col); column && column->columnId != ColumnId::Name) return 0;
    payload = GetRowDragPayload(pressed.row);
    if (!payload) return 0;
  }
  CRect screenCell = cell;
  ClientToScreen(&screenCell);
  CQELDragWnd* window = new CQELDragWnd;
  if (!window->Create(screenCell, bound, this, pressed.row, pressed.col, rowMode ? 1 : 0, 0)) {
    delete window;
    return 0;
  }
  // Capture brings mouse messages to the grid even when the cursor is outside it, and losing it is
  // what stops the loop below.
  if (::GetCapture() != GetSafeHwnd()) SetCapture();
  const CPoint press(x, y);
  CPoint last = press;
  bool moved = false;
  bool shown = false;
  int target = -1;
  CRect marker(0, 0, 0, 0);
  MSG message;
  while (::GetCapture() == GetSafeHwnd() && messagepump::NextMessage(message)) {
    if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) {
      if (message.wParam == VK_ESCAPE) {
        // Clearing moved turns the code after the loop into mere cleanup.
        moved = false;
        m_bDragEscaped = true;
        break;
      }
      // Other keys are swallowed, so no keyboard command can run in the middle of a drag.
      continue;
    }
    if (message.message == WM_MOUSEMOVE) {
      // The signed macros matter: under capture, a cursor left of or above the grid gives negative
      // coordinates.
      last = CPoint(GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam));
      if (last != press) moved = true;
      CPoint screen = last;
      ClientToScreen(&screen);
      CRect place;
      window->GetWindowRect(&place);
      const int width = place.Width(), height = place.Height();
      // Centres the window on the cursor: an 80 by 20 window with the cursor at (500, 300) goes to
      // (460, 290).
      window->SetWindowPos(nullptr, screen.x - width / 2, screen.y - height / 2, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      if (!shown && (last.x > press.x || last.y > press.y)) {
        window->ShowWindow(SW_SHOWNOACTIVATE);
        shown = true;
      }
      window->GetWindowRect(&place);
      // The column target follows from the left edge of the drag window, not from the cursor. For
      // rows this only updates the marker and returns -1.
      target = DrawDropMarker(&marker, place, &message);
      continue;
    }
    if (message.message == WM_LBUTTONUP || message.message == WM_RBUTTONDOWN) {
      last = CPoint(GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam));
      break;
    }
    ::TranslateMessage(&message);
    ::DispatchMessage(&message);
  }
  if (::GetCapture() == GetSafeHwnd()) ::ReleaseCapture();
  StopAutoScroll();
  // Also deletes the window object through PostNcDestroy and frees the cursor.
  window->DestroyWindow();
  // The marker was painted directly on the screen, so the grid has to repaint that area to remove
  // it.
  if (!marker.IsRectEmpty()) {
    if (!rowMode) marker.InflateRect(kMarkerSlack, 0);
    InvalidateRect(&marker, FALSE);
  }
  int result = 0;
  if (moved) {
    if (!rowMode) {
      if (target != -1 && target != pressed.col) {
        MoveColumn(pressed.col, target);
        result = 1;
      }
    } else {
      CRect client;
      GetClientRect(&client);
      if (client.PtInRect(last)) {
        const CCellID over = CellFromPoint(last, 1);
        if (IsValid(over.row, over.col) && over.row >= m_nFixedRowCount) MoveRow(pressed.row, over.row, 0);
      } else if (AllowsDropOutside() && HasDropTarget()) {
        // SendMessage waits for the receiver, which keeps the record on the stack valid for the
        // whole call.
        DropRecord record{1, this, payload};
        m_pDropTargetWnd->SendMessage(kDropMessage, reinterpret_cast<WPARAM>(GetSafeHwnd()),
                                      reinterpret_cast<LPARAM>(&record));
      }
      result = 1;
    }
  }
  m_nMouseState = 0;
  return result;
}

// Finds the drop position and moves the marker there. `marker` holds the rectangle now on screen
// and is empty when there is none; the caller keeps it between calls. Returns the target column,
// or -1 for none and for row drags.
int CQVGridCtrl::DrawDropMarker(CRect* marker, const CRect& dragWindow, const MSG* message) {
  const bool rowMode = m_nMouseState == kRowDragState;
  CRect client;
  GetClientRect(&client);
  CDC* dc = GetDC();
  if (!dc) return -1;
  const COLORREF inverse = DragInverse(GetTextBkColor());
  int result = -1;
  CRect next(0, 0, 0, 0);
  if (!rowMode) {
    CPoint edge(dragWindow.left, dragWindow.top);
    ScreenToClient(&edge);
    CellRange visible;
    GetVisibleRange(&visible);
    const int first = std::max<int>(GetTopLeftCell().col, m_nFixedColCount);
    for (int col = first; col <= visible.maxCol && col < m_nColCount; ++col) {
      POINT origin;
      if (!GetCellOrigin(0, col, &origin)) continue;
      const int width = GetColumnWidth(col);
      // The edge belongs to a column when it is within half that column's width of its left
      // border. With the border at 200 and a width of 80, that is 161 to 239.
      const bool inside = edge.x > origin.x - width / 2 && edge.x < origin.x + width / 2;
      // The scan gets to the last visible column only if no earlier one took the marker. If the
      // edge is not near that one either, the timer starts; its messages are dispatched by the
      // drag loop.
      if (inside || col != visible.maxCol) {
        if (m_nAutoScrollTimer) StopAutoScroll();
      } else if (!m_nAutoScrollTimer) {
        m_nAutoScrollTimer = SetTimer(kDragAutoScrollTimer, kDragAutoScrollElapse, nullptr);
      }
      // The dragged column is no target for itself.
      if (col == m_ButtonDownCell.col) continue;
      const bool pastLast = col == m_nColCount - 1 && edge.x + dragWindow.Width() > origin.x + width;
      if (!inside && !pastLast) continue;
      const int at = inside ? origin.x - 1 : origin.x + width - 1;
      next = CRect(at, client.top, at + kMarkerWidth, client.bottom + ::GetSystemMetrics(SM_CYHSCROLL) + 1);
      result = col;
      break;
    }
    if (next != *marker) {
      if (!marker->IsRectEmpty()) {
        CRect old = *marker;
        old.InflateRect(kMarkerSlack, 0);
        // The old marker must be gone before the new one is drawn. UpdateWindow paints at once; a
        // paint left pending could wipe out the new line.
        InvalidateRect(&old, FALSE);
        UpdateWindow();
      }
      if (!next.IsRectEmpty()) dc->FillSolidRect(&next, inverse);
      *marker = next;
    }
  } else {
    // Row drags go by the cursor position in the message, not by the drag window.
    CPoint point = message ? CPoint(GET_X_LPARAM(message->lParam), GET_Y_LPARAM(message->lParam)) : CPoint(0, 0);
    const CCellID over = CellFromPoint(point, 1);
    if (IsValid(over.row, over.col) && over.row != m_ButtonDownCell.row && GetCellRect(over.row, 0, &next)) {
      if (next != *marker) {
        if (!marker->IsRectEmpty()) {
          InvalidateRect(marker, FALSE);
          UpdateWindow();
        }
        // The same colour for both edges gives a plain frame.
        dc->Draw3dRect(&next, inverse, inverse);
        *marker = next;
      }
    }
  }
  ReleaseDC(dc);
  return result;
}

// Returns a new image list with a picture of the focus cell, which the caller must delete, or null
// without a window, a cell rectangle or a list. The hot spot is the cell's width and height, its
// lower right corner.
CImageList* CQVGridCtrl::CreateDragImage(CPoint* hotSpot) {
  CDC* dc = GetSafeHwnd() ? GetDC() : nullptr;
  if (!dc) return nullptr;
  CRect cell;
  if (!GetCellRect(m_FocusCell.row, m_FocusCell.col, &cell)) {
    ReleaseDC(dc);
    return nullptr;
  }
  if (hotSpot) *hotSpot = CPoint(cell.Width(), cell.Height());
  CImageList* list = new CImageList;
  if (!list->Create(cell.Width(), cell.Height(), ILC_MASK | ILC_COLOR24, 1, 1)) {
    delete list;
    ReleaseDC(dc);
    return nullptr;
  }
  CDC memory;
  CBitmap picture;
  memory.CreateCompatibleDC(dc);
  picture.CreateCompatibleBitmap(dc, cell.Width(), cell.Height());
  CBitmap* old = memory.SelectObject(&picture);
  const CRect area(0, 0, cell.Width(), cell.Height());
  DrawCell(&memory, m_FocusCell.row, m_FocusCell.col, area, GetCell(m_FocusCell.row, m_FocusCell.col), 1, 0, nullptr,
           nullptr, nullptr, nullptr);
  // ImageList Add needs a bitmap that is not selected into any DC.
  memory.SelectObject(old);
  // Pixels in the background colour become transparent. The list keeps its own copy, so the local
  // bitmap may go.
  list->Add(&picture, GetTextBkColor());
  ReleaseDC(dc);
  return list;
}
