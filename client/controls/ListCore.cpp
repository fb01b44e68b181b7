/*
 * Draws, sorts and colours the report lists and their header. A column click sorts a snapshot of
 * the cell texts, restores each row's data and lets the derived list move its cell colours along
 * with the rows. Painting goes into a kept bitmap: the list view is asked to paint there, calls
 * back into DrawItem for each row, and the result is copied to the screen below the header. Column
 * positions are measured once per paint and shared by its rows. Columns are also found by key,
 * through records the list owns.
 */
#include "client/controls/ListCore.h"

#include <algorithm>
#include <cstdlib>

#include "client/controls/DrawHelpers.h"
#include "client/controls/SchemeLink.h"

namespace {
constexpr int kHeaderTextBuffer = 256;
constexpr int kCellTextInset = kListCellTextInset;
constexpr int kHeaderTextInset = kListHeaderTextInset;
constexpr int kSortMarkSpace = 8;
constexpr COLORREF kSortTriangleColor = RGB(86, 125, 177);
// The wide form of the header's begin-track notification.
constexpr UINT kHeaderBeginTrackWide = HDN_FIRST - 26;
// The flags that make a list view measure its owner-drawn rows again.
constexpr UINT kRemeasureFlags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;

// HDF_LEFT is zero, so a format that could not be read counts as left-aligned. Whatever is neither
// left nor right is centred.
UINT FormatOfAlignment(int headerFormat) {
  switch (headerFormat & HDF_JUSTIFYMASK) {
    case HDF_LEFT:
      return kCellLeft;
    case HDF_RIGHT:
      return kCellRight;
    default:
      return kCellCentre;
  }
}

// Frees the memory without running a destructor. Row data that needs one requires another function
// in m_freeItemData.
void FreeRawItemData(void* data) { ::operator delete(data); }

bool IsListDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

// ---- BufferedPaint ----

CMDC* KeptBitmap::For(HWND window, CSize size) {
  // The bitmap is reused while the size stays the same and still holds the former picture, so a
  // caller must cover it completely. The old one is released before the new one is made.
  if (!m_bitmap || m_size != size) {
    m_bitmap.reset();
    m_bitmap.reset(new CMDC(window, size.cx, size.cy));
    m_size = size;
  }
  return m_bitmap.get();
}

// An empty client area leaves m_memory unset, which Present tests. A kept bitmap outlives this
// object, while m_own goes with it. The fill removes what an earlier paint left in a kept bitmap.
BufferedPaint::BufferedPaint(CWnd* window, COLORREF background, KeptBitmap* kept) : m_paint(window) {
  window->GetClientRect(&m_client);
  if (m_client.IsRectEmpty()) return;
  if (kept) {
    m_memory = kept->For(window->GetSafeHwnd(), m_client.Size());
  } else {
    m_own.reset(new CMDC(window->GetSafeHwnd(), m_client.Width(), m_client.Height()));
    m_memory = m_own.get();
  }
  m_memory->FillSolid(background);
}

// Nothing is copied to the screen until the paint handler calls this.
void BufferedPaint::Present() const {
  if (m_memory) m_memory->BitBltTo(Screen(), m_client);
}

// ---- CListHeaderCtrl ----

BEGIN_MESSAGE_MAP(CListHeaderCtrl, CHeaderCtrl)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_MESSAGE(HDM_LAYOUT, OnLayout)
END_MESSAGE_MAP()

BOOL CListHeaderCtrl::PreTranslateMessage(MSG* msg) {
  // Swallows double clicks, which on a divider would fit the column to its content and so could
  // open a hidden column.
  if (msg->message == WM_LBUTTONDBLCLK && msg->hwnd == m_hWnd) return TRUE;
  return CHeaderCtrl::PreTranslateMessage(msg);
}

BOOL CListHeaderCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

LRESULT CListHeaderCtrl::OnLayout(WPARAM, LPARAM lParam) {
  const LRESULT result = Default();
  auto* layout = reinterpret_cast<HDLAYOUT*>(lParam);
  if (result && layout && layout->prc && layout->pwpos) {
    // The default layout has already moved the top down by its own header height; this takes that
    // back and applies m_height. With a top of 0, a default height of 17 and m_height 24, the list
    // area first starts at 17 and then at 24.
    const int top = layout->prc->top - layout->pwpos->cy;
    layout->pwpos->cy = m_height;
    layout->prc->top = top + m_height;
  }
  return result;
}

void CListHeaderCtrl::OnPaint() {
  BufferedPaint paint(this, m_bk, &m_paintBuffer);
  if (paint.IsEmpty()) return;
  CDC* dc = paint.Memory();
  HDC hdc = dc->GetSafeHdc();
  HFONT font = m_font ? static_cast<HFONT>(m_font->GetSafeHandle())
                      : reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0));
  ScopedSelect selectedFont(hdc, font);
  CPen splitter(PS_SOLID, 1, m_splitter);
  ScopedSelect selectedPen(hdc, splitter.GetSafeHandle());
  ScopedSelect hollowBrush(hdc, ::GetStockObject(NULL_BRUSH));
  for (int item = GetItemCount() - 1; item >= 0; --item) {
    char text[kHeaderTextBuffer] = {0};
    HDITEM info{};
    info.mask = HDI_TEXT | HDI_FORMAT;
    info.pszText = text;
    info.cchTextMax = kHeaderTextBuffer;
    CRect rect;
    if (!GetItem(item, &info) || !GetItemRect(item, &rect)) continue;
    dc->Rectangle(&rect);
    // The fill is one pixel short at the right and bottom. It covers the left and top lines of the
    // rectangle just drawn and leaves the other two as dividers.
    dc->FillSolidRect(rect.left, rect.top, rect.Width() - 1, rect.Height() - 1, m_bk);
    dc->SetTextColor(m_text);
    dc->SetBkMode(TRANSPARENT);
    CRect textRect = rect;
    if (item == m_sortMark.column) {
      DrawSortTriangle(*dc, rect);
      textRect.left += kHeaderTextInset;
      // Keeps the text clear of the triangle: a header 24 pixels high gives up 24 / 2 + 8 = 20 at
      // the right.
      textRect.right -= rect.Height() / 2 + kSortMarkSpace;
    } else {
      textRect.DeflateRect(kHeaderTextInset, 0);
    }
    dc->DrawText(text, -1, &textRect, FormatOfAlignment(info.fmt));
  }
  paint.Present();
}

void CListHeaderCtrl::DrawSortTriangle(CDC& dc, CRect itemRect) const {
  itemRect.DeflateRect(kHeaderTextInset, 0);
  // A height of 24 gives halfWidth 7 and halfHeight 4: the triangle is 14 wide and runs from 8 to
  // 16 below the top, so it is centred. The height must be at least 12 for halfHeight to be above
  // zero.
  const int height = itemRect.Height();
  const int halfWidth = height / 4 + 1;
  const int halfHeight = height / 4 - 2;
  const POINT apex{itemRect.right - halfWidth, itemRect.top + (height - 2 * halfHeight) / 2};
  const int baseY = apex.y + 2 * halfHeight;
  // An ascending mark points up; a descending one is the same triangle
  // turned upside down within its bounds.
  POINT corners[3];
  if (m_sortMark.ascending) {
    corners[0] = apex;
    corners[1] = POINT{apex.x - halfWidth, baseY};
    corners[2] = POINT{apex.x + halfWidth, baseY};
  } else {
    corners[0] = POINT{apex.x, baseY};
    corners[1] = POINT{apex.x - halfWidth, apex.y};
    corners[2] = POINT{apex.x + halfWidth, apex.y};
  }
  HRGN region = ::CreatePolygonRgn(corners, 3, ALTERNATE);
  HBRUSH brush = ::CreateSolidBrush(kSortTriangleColor);
  ::FillRgn(dc.GetSafeHdc(), region, brush);
  ::DeleteObject(brush);
  ::DeleteObject(region);
}

// ---- CSortListCtrl ----

BEGIN_MESSAGE_MAP(CSortListCtrl, CListCtrl)
ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, OnColumnClick)
ON_MESSAGE(kMsgColorSchemeChanged, OnColorSchemeChanged)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CSortListCtrl::CSortListCtrl() { m_sortParam.owner = this; }

BOOL CSortListCtrl::IsColumnSortable(int) { return TRUE; }

// Called after a sort, when the row data is back in place. Element i is the former position of the
// row now at i.
void CSortListCtrl::OnRowsReordered(const std::vector<int>&) {}

void CSortListCtrl::PreSubclassWindow() {
  CListCtrl::PreSubclassWindow();
  Attach(m_hWnd);
}

// When MFC's saved procedure is the border's static one and the border belongs to this window, the
// border's member handler is called directly. In other cases the message follows the usual MFC
// path.
LRESULT CSortListCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pfnSuper == &CCustomBorder::BorderSubclassProc && GetBorderWindow() == m_hWnd)
    return BorderWndProc(message, wParam, lParam);
  return CListCtrl::DefWindowProc(message, wParam, lParam);
}

// Joining the colour-scheme group is undone in OnDestroy, which must leave with the same window
// handle.
void CSortListCtrl::Attach(HWND hwnd) {
  CCustomBorder::Attach(hwnd);
  JoinGroup(kGroupColorScheme, hwnd);
  LoadBorderColors();
}

void CSortListCtrl::LoadBorderColors() {
  SetOuterColor(SchemeColor("clrbk"));
  SetFrameColor(SchemeColor("clrFrameBorder"));
  SetFocusColor(SchemeColor("clrbk"));
  SetDisableColor(SchemeColor("clrEditDisable"));
  if (::IsWindow(m_hWnd)) Invalidate(FALSE);
}

LRESULT CSortListCtrl::OnColorSchemeChanged(WPARAM, LPARAM) {
  LoadBorderColors();
  return 1;
}

void CSortListCtrl::OnDestroy() {
  CListCtrl::OnDestroy();
  LeaveGroup(kGroupColorScheme, m_hWnd);
}

// IsColumnSortable decides for one column, m_sortable for the whole list. A refused column leaves
// *result untouched.
void CSortListCtrl::OnColumnClick(NMHDR* header, LRESULT* result) {
  const int column = reinterpret_cast<NMLISTVIEW*>(header)->iSubItem;
  if (!IsColumnSortable(column)) return;
  *result = 0;
  if (m_sortable) SortColumn(column, kSortToggle);
}

// The header item's lParam holds the sort state. A direction outside the known range asks for a
// turn: a stored 0 becomes descending, another value ascending. kSortToggle itself is stored as no
// sort and removes the image. The state actually set is returned.
int CSortListCtrl::SetHeaderSortState(CHeaderCtrl* header, int column, int direction) {
  char text[kHeaderTextBuffer] = {0};
  HDITEM item{};
  // SetItem writes back every field named in the mask, so the text, format and image have to be
  // read first.
  item.mask = HDI_TEXT | HDI_FORMAT | HDI_LPARAM | HDI_IMAGE;
  item.pszText = text;
  item.cchTextMax = kHeaderTextBuffer;
  if (!header || !header->GetItem(column, &item)) return kSortStateUnreadable;
  if (direction < kSortToggle || direction > kSortDescending)
    direction = item.lParam == 0 ? kSortDescending : kSortAscending;
  item.lParam = direction;
  if (direction == kSortToggle) {
    item.fmt &= ~(HDF_IMAGE | HDF_BITMAP_ON_RIGHT);
  } else {
    item.fmt |= HDF_IMAGE | HDF_BITMAP_ON_RIGHT;
    item.iImage = direction;
  }
  header->SetItem(column, &item);
  return direction;
}

void CSortListCtrl::SortColumn(int column, int direction) {
  CHeaderCtrl* header = GetHeaderCtrl();
  if (!header) return;
  const int columns = header->GetItemCount();
  for (int other = columns - 1; other >= 0; --other)
    if (other != column) SetHeaderSortState(header, other, kSortToggle);
  // kSortToggle - 1 lies outside the range of states and so makes SetHeaderSortState choose the
  // next direction.
  if (direction == kSortToggle) direction = SetHeaderSortState(header, column, kSortToggle - 1);
  m_sortParam.owner = this;
  m_sortParam.column = column;
  if (direction == kSortAscending) m_sortParam.ascending = 1;
  else if (direction == kSortDescending) m_sortParam.ascending = 0;
  else return;

  // Each row's item data is its position while the list view sorts, so
  // that the comparison finds the texts read here.
  const int rows = GetItemCount();
  // Holds the real row data during the sort. Until it is restored below, the rows carry plain
  // positions, so nothing in between may treat their data as pointers or free it.
  std::vector<DWORD_PTR> savedData(static_cast<size_t>(rows));
  m_sortTexts.assign(static_cast<size_t>(rows), CString());
  m_sortParam.numeric = 1;
  for (int row = 0; row < rows; ++row) {
    savedData[size_t(row)] = CListCtrl::GetItemData(row);
    m_sortTexts[size_t(row)] = GetItemText(row, column);
    if (!IsNumericText(m_sortTexts[size_t(row)])) m_sortParam.numeric = 0;
    CListCtrl::SetItemData(row, DWORD_PTR(row));
  }
  const bool lonelyColumn = columns == 1;
  if (lonelyColumn) InsertColumn(1, "");
  SortItems(&CSortListCtrl::CompareRows, reinterpret_cast<DWORD_PTR>(&m_sortParam));
  if (lonelyColumn) DeleteColumn(1);

  // After sorting, a row's data tells where it came from. For the texts "b", "a" sorted upwards,
  // the rows carry 1 and 0: row 0 gets savedData[1] back and oldPositions becomes {1, 0}.
  std::vector<int> oldPositions;
  oldPositions.reserve(size_t(rows));
  for (int row = 0; row < rows; ++row) {
    const int old = int(CListCtrl::GetItemData(row));
    oldPositions.push_back(old);
    if (old >= 0 && old < rows) CListCtrl::SetItemData(row, savedData[size_t(old)]);
  }
  m_sortTexts.clear();
  OnRowsReordered(oldPositions);
}

// Empty text counts as numeric, so blank cells do not turn a number column into a text sort. One
// cell that fails here makes the whole column sort as text.
BOOL CSortListCtrl::IsNumericText(const CString& text) {
  const int length = text.GetLength();
  if (length == 0) return TRUE;
  if (text[0] != '-' && !IsListDigit(text[0])) return FALSE;
  for (int i = 1; i < length; ++i) {
    const char c = text[i];
    if (!IsListDigit(c) && c != ',' && c != '-' && c != '.') return FALSE;
  }
  return TRUE;
}

// Drops commas and each minus sign after the first character: "1,234.5" gives 1234.5 and "12-05"
// gives 1205. Empty text gives 0.
double CSortListCtrl::NumericValue(const CString& text) {
  std::string digits;
  for (int i = 0; i < text.GetLength(); ++i) {
    const char c = text[i];
    if (c == ',' || (c == '-' && i > 0)) continue;
    digits += c;
  }
  return std::atof(digits.c_str());
}

// The list view passes the item data of two rows, which SortColumn has set to indexes into
// m_sortTexts. As a static callback it reaches the list through param->owner.
int CALLBACK CSortListCtrl::CompareRows(LPARAM a, LPARAM b, LPARAM sortParam) {
  const auto* param = reinterpret_cast<const SortParam*>(sortParam);
  const std::vector<CString>& texts = param->owner->m_sortTexts;
  if (a < 0 || b < 0 || size_t(a) >= texts.size() || size_t(b) >= texts.size()) return 0;
  const CString& first = texts[size_t(a)];
  const CString& second = texts[size_t(b)];
  if (!param->numeric) return param->ascending ? first.CompareNoCase(second) : second.CompareNoCase(first);
  const double x = NumericValue(first);
  const double y = NumericValue(second);
  // Compared rather than subtracted, because a difference such as 0.4 would become 0 as an int.
  const int order = x > y ? 1 : (x < y ? -1 : 0);
  return param->ascending ? order : -order;
}

// ---- CListControl ----

BEGIN_MESSAGE_MAP(CListControl, CSortListCtrl)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_MEASUREITEM_REFLECT()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_NCPAINT()
ON_WM_MOUSEWHEEL()
ON_MESSAGE(WM_SETFONT, OnSetFont)
ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, OnColumnClick)
ON_NOTIFY_REFLECT(LVN_ITEMCHANGING, OnItemChanging)
END_MESSAGE_MAP()

CListControl::CListControl() : m_freeItemData(&FreeRawItemData) {}

CListControl::~CListControl() { ClearColumnInfos(); }

void CListControl::AdjustCellFormat(UINT&, const CString&) {}

// An override whose texts can run past their cells must return false. FindCellRun then does not
// join the cells, and DrawItem fills each one before its text.
bool CListControl::CellTextStaysInside() const { return true; }

// An override can supply a larger record. The list owns what this returns and deletes it through a
// ColumnInfo pointer.
CListControl::ColumnInfo* CListControl::NewColumnInfo() { return new ColumnInfo; }

void CListControl::PreSubclassWindow() {
  CSortListCtrl::PreSubclassWindow();
  // While the window is being created its header does not exist yet; the
  // set-up then waits for WM_CREATE.
  if (::SendMessage(m_hWnd, LVM_GETHEADER, 0, 0)) SetUpList(false);
}

int CListControl::OnCreate(LPCREATESTRUCT create) {
  if (CSortListCtrl::OnCreate(create) == -1) return -1;
  SetUpList(true);
  return 0;
}

// Reached from PreSubclassWindow for an existing list and from OnCreate for a new one;
// m_headerSubclassed keeps the header from being subclassed twice. Owner drawing is what brings
// the rows to MeasureItem and DrawItem. Only a newly created list is given check boxes here.
void CListControl::SetUpList(bool created) {
  ModifyStyle(LVS_TYPEMASK | LVS_NOCOLUMNHEADER, LVS_REPORT | LVS_OWNERDRAWFIXED);
  const DWORD extended = LVS_EX_FULLROWSELECT | (created ? LVS_EX_CHECKBOXES : 0);
  SetExtendedStyle(GetExtendedStyle() | extended);
  if (!m_headerSubclassed) {
    HWND header = reinterpret_cast<HWND>(::SendMessage(m_hWnd, LVM_GETHEADER, 0, 0));
    if (header && m_header.SubclassWindow(header)) m_headerSubclassed = true;
  }
}

// The rows go while the window still exists, because the owned data can only be reached through
// them.
void CListControl::OnDestroy() {
  DeleteAllItems();
  m_paintBuffer.Reset();
  CSortListCtrl::OnDestroy();
}

void CListControl::MeasureItem(LPMEASUREITEMSTRUCT measure) { measure->itemHeight = UINT(m_itemHeight); }

// Sends the position message by hand with the present size, so nothing moves. The flags leave out
// SWP_NOSIZE, and the list view therefore treats it as a resize and asks for the row height again.
void CListControl::RemeasureRows() {
  if (!::IsWindow(m_hWnd)) return;
  CRect window;
  GetWindowRect(&window);
  WINDOWPOS position{m_hWnd, nullptr, 0, 0, window.Width(), window.Height(), kRemeasureFlags};
  SendMessage(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
}

void CListControl::SetItemHeight(int height) {
  m_itemHeight = height;
  RemeasureRows();
}

LRESULT CListControl::OnSetFont(WPARAM, LPARAM) {
  const LRESULT result = Default();
  RemeasureRows();
  return result;
}

// Only the pointer is kept, so the font object must live as long as the list uses it. Null is
// stored too and makes DrawingFont fall back to the window's font, which stays as it was. SetFont
// leads to OnSetFont and new row heights.
void CListControl::SetListFont(CFont* font) {
  m_listFont = font;
  if (::IsWindow(m_header.GetSafeHwnd())) m_header.SetHeaderFont(font);
  if (font && ::IsWindow(m_hWnd)) SetFont(font, TRUE);
}

void CListControl::Repaint() {
  if (::IsWindow(m_hWnd)) Invalidate();
}

void CListControl::SetOddRowColor(COLORREF color) {
  m_odd = color;
  Repaint();
}

void CListControl::SetEvenRowColor(COLORREF color) {
  m_even = color;
  Repaint();
}

void CListControl::SetSelectedColor(COLORREF color) {
  m_selected = color;
  Repaint();
}

void CListControl::SetGridLineColor(COLORREF color) {
  m_gridLine = color;
  // The frame is drawn in OnNcPaint, so it is asked for directly. The row separators take the new
  // colour at the next paint.
  if (::IsWindow(m_hWnd)) SendMessage(WM_NCPAINT, 1, 0);
}

// ---- rows ----

int CListControl::InsertItemWithData(int row, DWORD_PTR data) {
  const int inserted = CListCtrl::InsertItem(row, "");
  // When the insertion fails, the data is not stored and remains the caller's to free.
  if (inserted >= 0) CListCtrl::SetItemData(inserted, data);
  return inserted;
}

void* CListControl::GetRowData(int row) const { return reinterpret_cast<void*>(CListCtrl::GetItemData(row)); }

// The data pointer is read before the row goes and freed only if the row was really deleted.
BOOL CListControl::DeleteItem(int row) {
  if (!m_ownItemData) return CListCtrl::DeleteItem(row);
  void* data = GetRowData(row);
  const BOOL deleted = CListCtrl::DeleteItem(row);
  if (deleted && data) m_freeItemData(data);
  return deleted;
}

LRESULT CListControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if ((message == LVM_INSERTITEMA || message == LVM_SETITEMA) && lParam) {
    const auto* item = reinterpret_cast<const LVITEMA*>(lParam);
    // Watching the raw messages catches row data however it is set. The positions written during a
    // sort set the flag as well, which costs no more than an extra scan in DeleteAllItems.
    if ((item->mask & LVIF_PARAM) && item->lParam) m_rowsMayHoldData = true;
  }
  return CSortListCtrl::WindowProc(message, wParam, lParam);
}

BOOL CListControl::DeleteAllItems() {
  // One message for every row (a row at a time would lay the list out again
  // after each); the owned data goes once the rows no longer point at it.
  std::vector<void*> owned;
  // The scan is skipped when no row has received non-zero data since the last clearing.
  if (m_ownItemData && m_rowsMayHoldData) {
    const int rows = GetItemCount();
    owned.reserve(size_t(rows > 0 ? rows : 0));
    for (int row = 0; row < rows; ++row)
      if (void* data = GetRowData(row)) owned.push_back(data);
  }
  if (CListCtrl::DeleteAllItems()) m_rowsMayHoldData = false;
  if (m_freeItemData)
    for (void* data : owned) m_freeItemData(data);
  m_header.ClearSortMark();
  return TRUE;
}

int CListControl::GetSelectedCount() const {
  int selected = 0;
  POSITION position = GetFirstSelectedItemPosition();
  while (position) {
    GetNextSelectedItem(position);
    ++selected;
  }
  return selected;
}

int CListControl::GetColumnCount() const {
  CHeaderCtrl* header = GetHeaderCtrl();
  return header ? header->GetItemCount() : 0;
}

bool CListControl::ReadColumn(int column, ColumnLook& look) const {
  char caption[kHeaderTextBuffer] = {0};
  LVCOLUMN info{};
  info.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH;
  info.pszText = caption;
  info.cchTextMax = kHeaderTextBuffer;
  if (!GetColumn(column, &info)) return false;
  look.caption = caption;
  look.format = info.fmt;
  look.width = info.cx;
  return true;
}

// Without a header or with an unknown column the format stays 0, which means left-aligned.
UINT CListControl::GetColumnFormat(int column) const {
  HDITEM item{};
  item.mask = HDI_FORMAT;
  CHeaderCtrl* header = GetHeaderCtrl();
  if (header) header->GetItem(column, &item);
  return FormatOfAlignment(item.fmt);
}

// ---- cell colours ----

CListControl::GridColor* CListControl::FindCellColor(int row, int column) {
  // An entry with column -1 stands for the whole row. The first match wins, so the order in which
  // entries were added matters.
  for (GridColor& entry : m_cellColors)
    if (entry.row == row && (entry.column == column || entry.column == -1)) return &entry;
  return nullptr;
}

void CListControl::StoreCellColor(int row, int column, COLORREF text, COLORREF background) {
  if (GridColor* entry = FindCellColor(row, column)) {
    entry->text = text;
    entry->background = background;
  } else {
    m_cellColors.push_back(GridColor{row, column, text, background});
  }
  if (!::IsWindow(m_hWnd)) return;
  CRect bounds;
  const bool found = column < 0 ? GetItemRect(row, &bounds, LVIR_BOUNDS) != FALSE
                                : GetSubItemRect(row, column, LVIR_BOUNDS, bounds) != FALSE;
  if (found) InvalidateRect(&bounds, TRUE);
}

void CListControl::SetCellColor(int row, int column, COLORREF text, COLORREF background) {
  StoreCellColor(row, column, text, background);
}

void CListControl::SetCellColor(int row, const CString& key, COLORREF text, COLORREF background) {
  const int column = FindColumnById(key);
  if (column >= 0) StoreCellColor(row, column, text, background);
}

void CListControl::ClearCellColors() {
  std::lock_guard<std::mutex> hold(m_cellLock);
  m_cellColors.clear();
}

size_t CListControl::CellColorCount() const {
  std::lock_guard<std::mutex> hold(m_cellLock);
  return m_cellColors.size();
}

// Turns the list round to look up new positions by old ones. With oldPositions {2, 0, 1}, a colour
// stored for row 2 moves to row 0. Entries for rows outside the list keep their number.
void CListControl::OnRowsReordered(const std::vector<int>& oldPositions) {
  std::map<int, int> newPositionOf;
  for (size_t position = 0; position < oldPositions.size(); ++position)
    newPositionOf[oldPositions[position]] = int(position);
  for (GridColor& entry : m_cellColors) {
    auto found = newPositionOf.find(entry.row);
    if (found != newPositionOf.end()) entry.row = found->second;
  }
}

// ---- column keys ----

CListControl::ColumnInfo* CListControl::GetColumnInfo(int column) const {
  if (column < 0 || size_t(column) >= m_columns.size()) return nullptr;
  return m_columns[size_t(column)];
}

// A column without a record counts as locked, so its width cannot be dragged either.
bool CListControl::IsColumnLocked(int column) const {
  const ColumnInfo* info = GetColumnInfo(column);
  return !info || info->hidden;
}

CListControl::ColumnInfo* CListControl::FindColumnInfo(const CString& key) const {
  auto found = m_columnsByKey.find(key);
  return found == m_columnsByKey.end() ? nullptr : found->second;
}

CString CListControl::GetColumnKey(int column) const {
  for (const auto& entry : m_columnsByKey)
    if (entry.second->index == column) return entry.first;
  return CString();
}

int CListControl::FindColumnById(const CString& key) const {
  const ColumnInfo* info = FindColumnInfo(key);
  return info ? info->index : -1;
}

// The flag matters as much as the zero width: it makes IsColumnLocked refuse to let the user drag
// the column open.
void CListControl::HideColumn(const CString& key) {
  ColumnInfo* info = FindColumnInfo(key);
  if (!info) return;
  info->hidden = true;
  if (::IsWindow(m_hWnd)) SetColumnWidth(info->index, 0);
}

// Both containers hold the same records, and m_columns is the one that owns them.
void CListControl::ClearColumnInfos() {
  for (ColumnInfo* info : m_columns) delete info;
  m_columns.clear();
  m_columnsByKey.clear();
}

// GetColumnInfo looks records up by their place in m_columns, so columns must be added in index
// order. With a repeated key the map points to the newer record, while the older one stays in
// m_columns and is deleted with it.
void CListControl::AddColumnInfo(const CString& key, int index) {
  ColumnInfo* info = NewColumnInfo();
  info->index = index;
  info->hidden = false;
  m_columnsByKey[key] = info;
  m_columns.push_back(info);
}

CString CListControl::GetCellTextById(int row, const CString& key) const {
  const int column = FindColumnById(key);
  return column < 0 ? CString() : GetItemText(row, column);
}

// The text must match exactly, including case. A negative startRow counts as 0, and an unknown key
// gives -1.
int CListControl::FindRowByCellText(const CString& key, const CString& text, int startRow) const {
  const int column = FindColumnById(key);
  if (column < 0) return -1;
  for (int row = std::max(0, startRow), rows = GetItemCount(); row < rows; ++row)
    if (GetItemText(row, column) == text) return row;
  return -1;
}

// ---- input ----

void CListControl::OnColumnClick(NMHDR* header, LRESULT* result) {
  CSortListCtrl::OnColumnClick(header, result);
  m_header.SetSortMark(m_sortParam);
  if (::IsWindow(m_header.GetSafeHwnd())) m_header.Invalidate();
}

void CListControl::OnItemChanging(NMHDR*, LRESULT* result) { *result = 0; }

BOOL CListControl::OnMouseWheel(UINT flags, short delta, CPoint point) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  GetScrollInfo(SB_VERT, &info);
  // Scrolls only when the rows exceed a page. With rows 0 to 19 and a page of 25, 25 < 20 is false
  // and the wheel is swallowed; with a page of 10 it goes on to the base.
  if (int(info.nPage) < info.nMax - info.nMin + 1) return CSortListCtrl::OnMouseWheel(flags, delta, point);
  return TRUE;
}

BOOL CListControl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHEADER*>(lParam);
  // The header may send the notification in its ANSI or its wide form, so both codes are tested. A
  // result of 1 stops the drag before it starts.
  if (header && (header->hdr.code == HDN_BEGINTRACKA || header->hdr.code == kHeaderBeginTrackWide) &&
      IsColumnLocked(header->iItem)) {
    *result = 1;
    ::SetCursor(::LoadCursor(nullptr, IDC_CROSS));
    return TRUE;
  }
  return CSortListCtrl::OnNotify(wParam, lParam, result);
}

// Enter becomes a double-click notification and is swallowed, so it does not press a dialog's
// default button. The arrows notify with the neighbouring row first and then still reach the list
// view. Past either end, SendRowNotify drops the row.
BOOL CListControl::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->hwnd == m_hWnd) {
    if (msg->wParam == VK_RETURN && m_notifyEnter) {
      SendRowNotify(NM_DBLCLK, GetSelectionMark());
      return TRUE;
    }
    if (m_notifyArrows && msg->wParam == VK_UP) SendRowNotify(NM_CLICK, GetSelectionMark() - 1);
    else if (m_notifyArrows && msg->wParam == VK_DOWN) SendRowNotify(NM_CLICK, GetSelectionMark() + 1);
  }
  return CSortListCtrl::PreTranslateMessage(msg);
}

void CListControl::SendRowNotify(int code, int row) {
  if (row < 0 || row >= GetItemCount()) return;
  HWND parent = ::GetParent(m_hWnd);
  if (!parent) return;
  ListRowNotify notify{};
  notify.header.hwndFrom = m_hWnd;
  notify.header.idFrom = UINT_PTR(GetDlgCtrlID());
  notify.header.code = UINT(code);
  notify.row = row;
  m_sendingRowNotify = true;
  ::SendMessage(parent, WM_NOTIFY, WPARAM(code), reinterpret_cast<LPARAM>(&notify));
  m_sendingRowNotify = false;
}

// ---- drawing ----

BOOL CListControl::OnEraseBkgnd(CDC*) { return TRUE; }

void CListControl::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty()) return;
  // The rows are drawn into a bitmap the list keeps while its size stays;
  // the list view fills what lies below the header before it draws the
  // rows, so the bitmap needs no filling of its own.
  const HDC memory = m_paintBuffer.For(m_hWnd, client.Size())->GetSafeHdc();
  if (!memory) return;
  // The flag tells ColumnsForRow that the rows drawn during this call belong to one paint and may
  // share their measures. The measures are dropped before and after, since widths and scroll
  // position can change between paints.
  m_painting = true;
  m_paintColumns.measured = false;
  CSortListCtrl::DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(memory), 0);
  m_painting = false;
  m_paintColumns.measured = false;
  // The header is a child window that paints itself, so the copy starts below it.
  int headerHeight = 0;
  if (::IsWindow(m_header.GetSafeHwnd()) && m_header.IsWindowVisible()) {
    CRect header;
    m_header.GetWindowRect(&header);
    headerHeight = header.Height();
  }
  ::BitBlt(paint.GetSafeHdc(), 0, headerHeight, client.Width(), client.Height() - headerHeight, memory, 0, headerHeight,
           SRCCOPY);
  if (::IsWindow(m_header.GetSafeHwnd())) m_header.Invalidate();
}

// The frame is drawn on the parent. Rectangle leaves out the right and bottom edges of its bounds,
// so adding 1 puts those lines just outside the list: a list from (10, 10) to (110, 60) gets lines
// at x = 10 and 110 and y = 10 and 60.
void CListControl::OnNcPaint() {
  Default();
  CWnd* parent = GetParent();
  if (!parent) return;
  CRect frame;
  GetWindowRect(&frame);
  parent->ScreenToClient(&frame);
  frame.right += 1;
  frame.bottom += 1;
  CClientDC dc(parent);
  CPen pen(PS_SOLID, 1, m_gridLine);
  ScopedSelect selectedPen(dc.GetSafeHdc(), pen.GetSafeHandle());
  ScopedSelect hollowBrush(dc.GetSafeHdc(), ::GetStockObject(NULL_BRUSH));
  dc.Rectangle(&frame);
}

void CListControl::DrawItem(LPDRAWITEMSTRUCT draw) {
  const int row = int(draw->itemID);
  CDC* dc = CDC::FromHandle(draw->hDC);
  const CRect rowRect(draw->rcItem);
  COLORREF background = row % 2 == 0 ? m_even : m_odd;
  const UINT state = GetItemState(row, LVIS_FOCUSED | LVIS_SELECTED);
  // A focused row gets the full selection colour while the list has the keyboard focus and a
  // shifted one otherwise. The test after these two gives selected rows the full colour in either
  // case, as SetUpList turns on full-row selection.
  if ((state & LVIS_FOCUSED) && ::GetFocus() == m_hWnd) background = m_selected;
  else if (state & LVIS_FOCUSED) background = m_selected - kFocusedRowShift;
  if ((GetExtendedStyle() & ~DWORD(LVS_EX_CHECKBOXES)) && (state & LVIS_SELECTED)) background = m_selected;
  const COLORREF rowText = GetTextColor();

  ScopedSelect selectedFont(dc->GetSafeHdc(), DrawingFont());
  CBrush brush(background);
  const PaintColumns& columns = ColumnsForRow(row, rowRect);
  // Each cell is filled with the row's colour before its text is written.
  // While the cells lie side by side and keep their texts inside, one fill
  // of the row does for all of them, and none is needed where the list view
  // has just filled the rows in that colour. A cell too narrow for its
  // inset may spill its text over its neighbours: the cells written after
  // it are filled one by one again, as they would have been.
  bool cellsFilled = false;
  if (columns.oneRun) {
    cellsFilled = true;
    if (!m_painting || background != columns.listBackground) {
      CRect run(columns.runLeft, rowRect.top + columns.runTopOffset, columns.runRight,
                rowRect.bottom + columns.runBottomOffset);
      dc->FillRect(&run, &brush);
    }
  }
  for (int column = int(columns.cells.size()) - 1; column >= 0; --column) {
    const PaintColumns::Cell& place = columns.cells[size_t(column)];
    if (!place.valid) continue;
    CRect cell(place.left, rowRect.top + place.topOffset, place.right, rowRect.bottom + place.bottomOffset);
    // The label of column 0 starts after the check box or image; the fill has to reach back to the
    // row's edge.
    if (column == 0) cell.left = rowRect.left;
    if (cell.right <= columns.client.left || cell.left >= columns.client.right) continue;
    if (!cellsFilled) dc->FillRect(&cell, &brush);
    cell.DeflateRect(kCellTextInset, 0);
    if (cell.right <= cell.left) cellsFilled = false;
    const GridColor* entry = FindCellColor(row, column);
    dc->SetTextColor(entry ? entry->text : rowText);
    dc->SetBkMode(TRANSPARENT);
    // DrawCellText takes its format from this member, so it must be set before each call.
    m_textFormat = place.format;
    DrawCellText(dc, cell, column, row);
  }
  // Drawn last, because the cell fills would cover it.
  DrawRowSeparator(*dc, rowRect);
}

const CListControl::PaintColumns& CListControl::ColumnsForRow(int row, const CRect& rowRect) {
  // Within one paint every row has the same columns: they are measured at
  // the first row drawn. Outside a paint they are measured for each row.
  if (m_painting && m_paintColumns.measured) return m_paintColumns;
  PaintColumns& columns = m_paintColumns;
  GetClientRect(&columns.client);
  const int count = GetColumnCount();
  columns.cells.assign(size_t(count > 0 ? count : 0), PaintColumns::Cell{});
  for (int column = 0; column < count; ++column) {
    CRect cell;
    PaintColumns::Cell& place = columns.cells[size_t(column)];
    if (!GetSubItemRect(row, column, LVIR_LABEL, cell)) continue;
    place.valid = true;
    place.left = cell.left;
    place.right = cell.right;
    // Vertical places are kept relative to the row, so that the measures of the first row fit the
    // rows below it. Left and right are the same for each row and stay absolute.
    place.topOffset = cell.top - rowRect.top;
    place.bottomOffset = cell.bottom - rowRect.bottom;
    place.format = GetColumnFormat(column);
  }
  FindCellRun(columns, rowRect);
  // What the list view filled the rows with before this paint's first row.
  columns.listBackground = m_painting ? GetBkColor() : CLR_NONE;
  columns.measured = m_painting;
  return columns;
}

void CListControl::FindCellRun(PaintColumns& columns, const CRect& rowRect) {
  columns.oneRun = false;
  if (!CellTextStaysInside()) return;
  // The cells on screen, left to right, must follow each other without a gap
  // or an overlap and all span the same lines.
  std::vector<std::pair<int, int>> spans;
  for (size_t column = 0; column < columns.cells.size(); ++column) {
    const PaintColumns::Cell& place = columns.cells[column];
    if (!place.valid) continue;
    const int left = column == 0 ? rowRect.left : place.left;
    if (place.right <= columns.client.left || left >= columns.client.right) continue;
    if (!spans.empty() && (place.topOffset != columns.runTopOffset || place.bottomOffset != columns.runBottomOffset))
      return;
    columns.runTopOffset = place.topOffset;
    columns.runBottomOffset = place.bottomOffset;
    spans.emplace_back(left, place.right);
  }
  if (spans.empty()) return;
  // Sorted by position, because columns can be shown in another order than their indexes. Spans
  // 0-80, 80-200 and 200-260 join into one run from 0 to 260; a zero-width span 80-80 sorts before
  // 80-200 and does not break it. A gap leaves oneRun false.
  std::sort(spans.begin(), spans.end());
  for (size_t i = 1; i < spans.size(); ++i)
    if (spans[i].first != spans[i - 1].second) return;
  columns.runLeft = spans.front().first;
  columns.runRight = spans.back().second;
  columns.oneRun = true;
}

HFONT CListControl::DrawingFont() const {
  // A font object can exist without a handle; the window's own font is used then.
  if (m_listFont && m_listFont->GetSafeHandle()) return static_cast<HFONT>(m_listFont->GetSafeHandle());
  return reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0));
}

void CListControl::DrawRowSeparator(CDC& dc, const CRect& rowRect) const {
  CPen separator(PS_SOLID, 1, m_gridLine);
  ScopedSelect selectedPen(dc.GetSafeHdc(), separator.GetSafeHandle());
  dc.MoveTo(rowRect.left, rowRect.bottom - 1);
  dc.LineTo(rowRect.right, rowRect.bottom - 1);
}

// AdjustCellFormat changes a local copy, so an override's change holds for this cell alone.
void CListControl::DrawCellText(CDC* dc, CRect rect, int column, int row) {
  const CString text = GetItemText(row, column);
  UINT format = m_textFormat;
  AdjustCellFormat(format, text);
  dc->DrawText(text, &rect, format);
}
