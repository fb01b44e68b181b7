// The grid window itself: construction, window class, creation, the message
// map, timers and destruction.
#include "quotation/grid/QVGridCtrl.h"
#include "quotation/grid/InPlaceEdit.h"

#include "quotation/grid/GridLook.h"

namespace {
constexpr char kGridClassName[] = "QELGridCtrl";
// Create increments this before use, so the first grid created with id 0 gets 1002.
UINT g_controlIdCounter = 1001;
constexpr int kHeaderHeightExtra = 4;
}  // namespace

IMPLEMENT_DYNCREATE(CQVGridCtrl, CWnd)

BEGIN_MESSAGE_MAP(CQVGridCtrl, CWnd)
ON_WM_PAINT()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_SIZE()
ON_WM_TIMER()
ON_WM_ERASEBKGND()
ON_WM_CREATE()
ON_WM_MOUSEWHEEL()
ON_WM_KEYDOWN()
ON_WM_CHAR()
ON_WM_GETDLGCODE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_SETCURSOR()
ON_WM_CAPTURECHANGED()
ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateEditCopy)
ON_COMMAND(ID_EDIT_CUT, OnEditCut)
ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, OnUpdateEditCut)
ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, OnUpdateEditPaste)
ON_COMMAND(ID_EDIT_SELECT_ALL, OnEditSelectAll)
ON_UPDATE_COMMAND_UI(ID_EDIT_SELECT_ALL, OnUpdateEditSelectAll)
ON_MESSAGE(WM_SETTINGCHANGE, OnSettingChangeMessage)
ON_NOTIFY(kEndCellEdit, kCellEditorId, OnEditorClosed)
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {
CBitmap g_cellIcons;
}  // namespace

// Null until a grid constructor has loaded the bitmap. After a failed load the handle stays empty
// and the next grid constructed tries again.
CBitmap* GetCellIconImage() { return g_cellIcons.GetSafeHandle() ? &g_cellIcons : nullptr; }

CQVGridCtrl::CQVGridCtrl(int rows, int cols, int fixedRows, int fixedCols)
    : m_dwGridStyle(GridStyle::Initial | GetGridLook().GetLargeTextFlags(0)) {
  RegisterWindowClass();
  if (!g_cellIcons.GetSafeHandle()) g_cellIcons.LoadBitmap(kCellIconBitmap);
  InitColumnDefinitions();
  SetRowCount(rows);
  SetColumnCount(cols);
  SetFixedRowCount(fixedRows);
  SetFixedColumnCount(fixedCols);
  m_SelectedCells.RemoveAll();
}

// Overrides of derived tables are no longer reached here, because their part of the object is
// already gone.
CQVGridCtrl::~CQVGridCtrl() {
  // DestroyWindow below ends in PostNcDestroy, which would delete the object a second time if this
  // flag were still set.
  m_bAutoDelete = 0;
  DeleteAllItems(0);
  if (GetSafeHwnd()) DestroyWindow();
  // Needed for a grid without a window, where no OnDestroy has run to free the queued rows.
  DeletePendingRows();
  FreePageInfos();
}

// Every constructor calls this, so a class that is already registered counts as success. A failed
// registration throws, so FALSE is never returned.
BOOL CQVGridCtrl::RegisterWindowClass() {
  HINSTANCE instance = AfxGetInstanceHandle();
  WNDCLASS existing;
  if (::GetClassInfo(instance, kGridClassName, &existing)) return TRUE;
  WNDCLASS wc{};
  // Windows sends double-click messages only to classes with CS_DBLCLKS, and OnLButtonDblClk
  // depends on them.
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = ::DefWindowProc;
  wc.hInstance = instance;
  wc.hbrBackground = (HBRUSH)(COLOR_3DFACE + 1);
  wc.lpszClassName = kGridClassName;
  if (!::RegisterClass(&wc)) AfxThrowResourceException();
  return TRUE;
}

// Returns the control id in use, or 0 when the window could not be created. The counter advances
// even when the caller gives an id of its own.
UINT CQVGridCtrl::Create(const RECT& rect, CWnd* parent, UINT id, DWORD style) {
  ++g_controlIdCounter;
  if (id == 0) id = g_controlIdCounter;
  if (!CWnd::Create(kGridClassName, nullptr, style, rect, parent, id)) return 0;
  // OnCreate has already run inside CWnd::Create, so the default sizes read from the profile are
  // in place when these loops use them.
  m_RowHeights.SetSize(m_nRowCount);
  m_ColWidths.SetSize(m_nColCount);
  for (int row = 0; row < m_nRowCount; ++row) m_RowHeights[row] = m_nDefaultRowHeight;
  for (int col = 0; col < m_nColCount; ++col) m_ColWidths[col] = GetDefaultColumnWidth(col);
  return id;
}

int CQVGridCtrl::OnCreate(LPCREATESTRUCT create) {
  if (CWnd::OnCreate(create) == -1) return -1;
  GridLook& look = GetGridLook();
  m_nDefaultRowHeight = look.GetProfileInt("表格行高度", 20);
  m_nDefaultColWidth = look.GetProfileInt("表格列宽度", 49);
  m_nHeaderRowHeight = look.GetProfileInt("表格头高度", 23) + kHeaderHeightExtra;
  // The group 0x400F covers the four line bits and Heading3D. It is cleared as a whole so that the
  // setting replaces the old line style instead of mixing with it.
  m_dwGridStyle &= ~GridStyle::LineGroup;
  m_dwGridStyle |= GetGridLineStyle();
  return 0;
}

// Reports the background as erased, so the class brush is not painted before OnPaint draws the
// grid, which would flicker.
BOOL CQVGridCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

// The timer ids are the grid's own address for the layout after a resize, the two stored ids and
// 513 for auto-scrolling. All but the last are one-shot and killed before their work runs. A
// stored id of 0 means no timer is running, hence the tests against 0.
void CQVGridCtrl::OnTimer(UINT_PTR id) {
  if (id == reinterpret_cast<UINT_PTR>(this)) {
    KillTimer(id);
    AdjustAfterResize(0);
  } else if (id != 0 && id == m_nRowDeleteTimer) {
    KillTimer(id);
    m_nRowDeleteTimer = 0;
    DeletePendingRows();
  } else if (id == 513) {
    OnAutoScrollTimer();
  } else if (id != 0 && id == m_nPageKeyTimer) {
    KillTimer(id);
    m_nPageKeyTimer = 0;
    OnAfterPageChange();
  }
}

// The queued rows are freed here at once, since their timer cannot fire after the window is gone.
void CQVGridCtrl::OnDestroy() {
  DeleteAllItems(0);
  if (m_nRowDeleteTimer) {
    KillTimer(m_nRowDeleteTimer);
    m_nRowDeleteTimer = 0;
  }
  DeletePendingRows();
  CWnd::OnDestroy();
}

BOOL CQVGridCtrl::OnMouseWheel(UINT, short delta, CPoint) {
  // One row per notch: the wheel moves the focus row as the arrow keys do.
  const int count = delta * m_nWheelLines / WHEEL_DELTA;
  const UINT key = count < 0 ? VK_DOWN : VK_UP;
  // With one line per notch, a delta of -240 gives a count of -2 and posts two VK_DOWN. The keys
  // are posted, not sent, so they are handled after this handler has returned.
  for (int i = 0; i < (count < 0 ? -count : count); ++i) PostMessage(WM_KEYDOWN, key, 0);
  return TRUE;
}

// The system's wheel setting is not read: a settings change puts the step back to one row per
// notch.
LRESULT CQVGridCtrl::OnSettingChangeMessage(WPARAM wParam, LPARAM lParam) {
  const LRESULT result = Default();
  m_nWheelLines = 1;
  return result;
}

LRESULT CQVGridCtrl::SendNotification(int row, int col, int code) {
  if (!(m_dwGridStyle & GridStyle::Notify) || !GetSafeHwnd()) return 0;
  CWnd* owner = GetOwner();
  if (!owner) owner = GetParent();
  if (!owner || !owner->GetSafeHwnd()) return 0;
  GridNotify notify{};
  notify.header.hwndFrom = GetSafeHwnd();
  notify.header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
  notify.header.code = static_cast<UINT>(code);
  notify.row = row;
  notify.column = col;
  // SendMessage returns only after the owner has handled the notification, so the record can live
  // on the stack. The owner must not keep its address.
  return owner->SendMessage(WM_NOTIFY, notify.header.idFrom, reinterpret_cast<LPARAM>(&notify));
}

// A grid with m_bAutoDelete set must come from new, as it deletes itself with its window. One held
// as a member or on the stack needs the flag cleared before its window is destroyed.
void CQVGridCtrl::PostNcDestroy() {
  if (m_bAutoDelete) delete this;
}

// Only the style bits change here; repainting is left to the caller.
void CQVGridCtrl::OnStyleSettingChanged(int changed) {
  if (!changed) return;
  m_dwGridStyle &= ~GridStyle::LineGroup;
  m_dwGridStyle |= GetGridLineStyle();
}

void CQVGridCtrl::SetStyleBits(DWORD bits, int redraw) {
  m_dwGridStyle |= bits;
  if (redraw) Refresh();
}

// Counts below 1 become 1. Any call, even with 1, also replaces the line style with 3D headings
// and no grid lines.
void CQVGridCtrl::SetSectionCount(int count) {
  m_nSectionCount = static_cast<short>(count < 1 ? 1 : count);
  m_dwGridStyle &= ~GridStyle::LineGroup;
  m_dwGridStyle |= GridStyle::Heading3D | GridStyle::LinesNone;
}

// The plain grid keeps no column definitions, so these lookups and edits answer null, -1 or 0
// until a derived table overrides them.
ColumnItem* CQVGridCtrl::FindColumnById(int, int*) { return nullptr; }
ColumnItem* CQVGridCtrl::GetColumnById(int) { return nullptr; }
int CQVGridCtrl::FindColumnIndex(int) { return -1; }
int CQVGridCtrl::InsertColumnById(int, int) { return 0; }
int CQVGridCtrl::InsertColumnCopy(int, int) { return 0; }
ColumnItem* CQVGridCtrl::GetColumnDef(int) { return nullptr; }
int CQVGridCtrl::DeleteColumnDef(int) { return 0; }

// The definition of a column travels as the item data of its cell in row 0, so an override of
// GetItemData must return a ColumnItem pointer or 0 there.
ColumnItem* CQVGridCtrl::GetColumnItem(int col) {
  if (col < 0 || col >= m_nColCount) return nullptr;
  return reinterpret_cast<ColumnItem*>(GetItemData(0, col));
}

// ---- focus and selection ----

void CQVGridCtrl::SetFocusCell(int row, int col) {
  // Only the old cell's mark is removed. The new cell does not get the Focused bit here, and
  // nothing is repainted.
  if (CGridCell* old = GetCell(m_FocusCell.row, m_FocusCell.col)) old->state &= ~CellState::Focused;
  m_FocusCell = CCellID(row, col);
}

// The map lists the selected cells, so only those are visited and not the whole grid. Entries
// whose cell no longer exists are skipped, and m_KeptSelection is left alone.
void CQVGridCtrl::ClearSelection() {
  POSITION pos = m_SelectedCells.GetStartPosition();
  while (pos) {
    DWORD key;
    CCellID cell;
    m_SelectedCells.GetNextAssoc(pos, key, cell);
    if (CGridCell* item = GetCell(cell.row, cell.col)) item->state &= ~(CellState::Selected | CellState::ShownSelected);
  }
  m_SelectedCells.RemoveAll();
}

void CQVGridCtrl::ClearSelectionAndFocus() {
  ClearSelection();
  SetFocusCell(-1, -1);
}

CWnd* CQVGridCtrl::CreateInPlaceEditor(const RECT& rect, DWORD style, UINT id, int row, int col, const CString& text,
                                       UINT firstKey) {
  return new CInPlaceEdit(this, rect, style, id, row, col, text, firstKey);
}

void CQVGridCtrl::OnEditorClosed(NMHDR* header, LRESULT* result) {
  *result = 0;
  if (!GetSafeHwnd()) return;
  const GridEditNotify* notify = reinterpret_cast<const GridEditNotify*>(header);
  const int row = notify->item.row;
  const int col = notify->item.col;
  const UINT key = static_cast<UINT>(notify->item.data);
  const CString text = notify->item.text;
  // The comparison has to come before OnEndEditCell, which stores the text and would make both
  // sides equal.
  if (key != VK_ESCAPE && text != GetItemText(row, col)) m_dwGridStyle |= GridStyle::Modified;
  OnEndEditCell(row, col, text);
  InvalidateCell(CCellID(row, col));
  SendNotification(row, col, kEndCellEdit);
  // The range runs from 0x21 to 0x28: Page Up, Page Down, End, Home and the four arrows. Such a
  // key first moves the focus, then editing goes on in the cell that m_FocusCell names afterwards.
  if (key >= VK_PRIOR && key <= VK_DOWN) {
    OnKeyDown(key, 0, 0);
    OnEditCell(m_FocusCell.row, m_FocusCell.col, key);
  }
}
