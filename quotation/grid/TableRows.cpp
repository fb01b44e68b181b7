// The quote table's row list services: the instruments of rows and of
// requests, moving and deleting rows of a block and the block file behind
// them, dragging an instrument out, the local sort and its clearing, the
// price pick, the hosted trading client, the block export and the clock
// text of trading minutes.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/paths.h"
#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/controls/dialogs/Edits.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/BlockFiles.h"
#include "quotation/foundation/helpers/MessagePump.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/grid/QVGridTable.h"
#include "quotation/grid/TableAnswers.h"
#include "quotation/grid/TableHost.h"

namespace {
constexpr DWORD kRowsClassMask = 0xF00;
constexpr DWORD kRowsClassBlock = 0x200;
constexpr DWORD kRowsClassList = 0x300;
constexpr char kOwnBlock[] = "自选板块";
constexpr DWORD kRowsSelectedBit = 0x02;
constexpr DWORD kMarkedForDelete = 0x10;
constexpr int kMaxVisibleRequest = 30;
constexpr int kDragInset = 2;
constexpr UINT kRowDragMessage = WM_USER + 101;
constexpr UINT kDragInsideCursor = 28542;
constexpr UINT kDragOutsideCursor = 28543;
constexpr UINT kRowsAutoScrollTimer = 30041;
constexpr int kBlockChangedNotice = 45;
constexpr char kExportFailed[] = "导出板块失败, 请重试!";

// The columns whose own cell GetPricePick takes as the price; a click on any other column falls
// back to the price column.
const int kPriceColumns[] = {10048, 10049, 10053, 10054, 10055, 10056, 10059, 10061, 10063, 10069,
                             10102, 10104, 10106, 10108, 10110, 10112, 10114, 10116, 10118, 10120};

bool IsPriceColumn(int id) {
  for (int price : kPriceColumns)
    if (price == id) return true;
  return false;
}

CodeInfo SettingCode(const BYTE* setting) {
  CodeInfo code;
  std::memcpy(&code, setting + kSettingCodeOffset, sizeof code);
  return code;
}

// The record handed to the drop target when a row is dragged out.
struct RowDragRecord {
  // DragRow sends 1 here.
  DWORD kind;
  CQVGridTable* table;
  StockUserInfo* stock;
};
}  // namespace

// ---- row list

void CQVGridTable::SetRowStocksFromRecords(const StockUserInfo* records, int count) {
  if (!records || count < 1) return;
  // The old rows go first, since the records below are appended to what the list still holds.
  TruncateRowStocks();
  const CodeInfo own = SettingCode(m_TableSetting);
  for (int i = 0; i < count; ++i) {
    // The list keeps pointers into the caller's array, so that array must stay in place for as
    // long as the rows are used.
    m_ayRowStock.Add(const_cast<StockUserInfo*>(&records[i]));
    // Only the first match counts, and only while no row is pending. The row is one more than the
    // index: record 0 is row 1.
    if (m_nPendingRow < 0 && IsSameCode(records[i].codeInfo, own)) m_nPendingRow = i + 1;
  }
}

// Appends to `out` without clearing it, and the result is the full size of `out`, including
// whatever it held before.
int CQVGridTable::GetAllRowStocks(CArray<StockUserInfo*, StockUserInfo*>* out) {
  if (!out) return 0;
  if (m_nSortColumn >= 0) {
    // A sorted grid shows its own order.
    for (int row = m_nFixedRowCount; row < m_nRowCount; ++row)
      if (StockUserInfo* stock = GetRowStock(row)) out->Add(stock);
  } else {
    for (INT_PTR i = 0; i < m_ayRowStock.GetSize(); ++i)
      if (m_ayRowStock[i]) out->Add(m_ayRowStock[i]);
  }
  return static_cast<int>(out->GetSize());
}

// Kind 1 gives all instruments, kind 2 the visible ones and any other kind the selected ones.
// Apart from kind 5, asking for the selection also clears it. The result is the size of `out`, not
// the number added.
int CQVGridTable::GetRequestRowStocks(CArray<StockUserInfo*, StockUserInfo*>* out, int kind) {
  if (!out) return 0;
  if (kind == 1) return GetAllRowStocks(out);
  if (kind == 2) {
    CellRange visible;
    GetVisibleRange(&visible);
    const int first = visible.minRow - 1 < 0 ? 0 : visible.minRow - 1;
    int count = visible.maxRow - visible.minRow + 1;
    const int listSize = static_cast<int>(m_ayRowStock.GetSize());
    // At the top of a list with at most three visible rows, the count comes from the list instead,
    // up to 30: a list of 12 gives 12, one of 200 gives 30.
    if (first == 0 && count <= 3) count = listSize < kMaxVisibleRequest ? listSize : kMaxVisibleRequest;
    m_nRequestFirst = first;
    m_nRequestEnd = first + count;
    // The end is pulled back when it passes both the grid and the list: from row 40 with 20 rows
    // asked and a list of 50, the end goes from 60 to 50 and the count to 10.
    if (m_nRowCount < m_nRequestEnd && listSize < m_nRequestEnd) {
      m_nRequestEnd = listSize;
      count = listSize - first;
    }
    if (count <= 0) return 0;
    m_nRequestCount = count + 1;
    // The loop includes `first + count`, one row more than the count, which is why m_nRequestCount
    // above is `count + 1`.
    for (int row = first; row <= first + count && row < m_nRowCount; ++row)
      if (StockUserInfo* stock = GetRowStock(row)) out->Add(stock);
    return static_cast<int>(out->GetSize());
  }
  const CellRange range = GetSelectedRange();
  if (!IsValidRange(range)) return 0;
  // Whether a row is selected is read from its first column after the fixed ones.
  for (int row = range.minRow; row <= range.maxRow; ++row)
    if (GetItemState(row, m_nFixedColCount) & kRowsSelectedBit)
      if (StockUserInfo* stock = GetRowStock(row)) out->Add(stock);
  if (kind != 5) {
    // The state bits are cleared cell by cell and both stored selections are emptied too, so that
    // the cells and the lists agree.
    for (int row = range.minRow; row <= range.maxRow; ++row)
      for (int col = range.minCol; col <= range.maxCol; ++col)
        SetItemState(row, col, GetItemState(row, col) & ~kRowsSelectedBit);
    m_SelectedCells.RemoveAll();
    m_KeptSelection.RemoveAll();
    InvalidateGridRect(nullptr, FALSE);
  }
  return static_cast<int>(out->GetSize());
}

// On failure `row` is left untouched, so the caller has to look at the result first. The search
// covers visible rows only.
int CQVGridTable::FindRowOfStock(const CodeInfo* code, int* row) {
  if (!code) return 0;
  const int found = FindRowOfStock(*code);
  if (found < 0) return 0;
  if (row) *row = found;
  return 1;
}

CString CQVGridTable::GetBlockName() const {
  return FixedText(reinterpret_cast<const char*>(m_TableSetting + kSettingNameOffset), kSettingNameSize);
}

// Only blocks and lists can be the own block. The names are compared without regard to case, and a
// standard name steps in when none is configured.
bool CQVGridTable::ShowsOwnBlock() const {
  const DWORD kind = GetSettingKind() & kRowsClassMask;
  if (kind != kRowsClassBlock && kind != kRowsClassList) return false;
  CString own = GetPublicData()->GetSelfBlockName();
  if (own.IsEmpty()) own = kOwnBlock;
  return GetBlockName().CompareNoCase(own) == 0;
}

// Writes the whole block: a 4-byte mark, then 8 bytes for each instrument, so three different ones
// make 28 bytes. The old file is replaced only once the new one is complete. Returns 0 if the name
// is refused or the writing fails.
int CQVGridTable::RewriteBlockFile(const char* name, const CArray<StockUserInfo*, StockUserInfo*>& stocks) {
  if (!CPublicData::IsValidBlockName(name)) return 0;
  const CString path = GetBlockFilePath(name);
  if (path.IsEmpty()) return 0;
  std::string bytes(4, '\0');
  const int32_t magic = BlockFileMagic;
  std::memcpy(&bytes[0], &magic, 4);
  for (INT_PTR i = 0; i < stocks.GetSize(); ++i) {
    const StockUserInfo* stock = stocks[i];
    if (!stock) continue;
    const std::string key(reinterpret_cast<const char*>(&stock->codeInfo), sizeof stock->codeInfo);
    bool seen = false;
    // The search goes in steps of 8 from offset 4 and so compares whole entries, not bytes that
    // straddle two of them. Of equal codes the first keeps its place.
    for (size_t at = 4; at + 8 <= bytes.size() && !seen; at += 8) seen = bytes.compare(at, 8, key) == 0;
    if (!seen) bytes += key;
  }
  const std::string target = platform::NativePath(path);
  const std::string temporary = target + ".new";
  FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return 0;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose stands first so that the file is closed even after a short write, and because buffered
  // bytes may fail only then. The rename is reached only when both went well; otherwise the
  // temporary file is removed.
  if (std::fclose(file) != 0 || !written || std::rename(temporary.c_str(), target.c_str()) != 0) {
    std::remove(temporary.c_str());
    return 0;
  }
  // The frames hear that a block changed, as with every block edit.
  CQVBaseMainFrame* frame = GetBaseMainFrame(nullptr);
  if (HWND window = frame ? frame->GetFrameHwnd() : nullptr)
    ::SendMessage(window, RegisteredMessage(MessageId::CompileData), kBlockChangedNotice, 0);
  return 1;
}

// `from` and `to` are positions in m_ayRowStock and must both exist. The third argument is not
// used.
int CQVGridTable::MoveRow(int from, int to, int) {
  const int size = static_cast<int>(m_ayRowStock.GetSize());
  if (from < 0 || from >= size || to < 0 || to >= size || from == to || !m_ayRowStock[from]) return 0;
  StockUserInfo* moved = m_ayRowStock[from];
  m_ayRowStock.RemoveAt(from);
  // The removal shifts everything behind `from` up by one, hence the `to - 1`. In A B C D, moving
  // 0 to 2 gives B A C D and moving 3 to 1 gives A D B C: the moved row lands in front of the one
  // that was at `to`.
  m_ayRowStock.InsertAt(from < to ? to - 1 : to, moved);
  const DWORD kind = GetSettingKind() & kRowsClassMask;
  const CString block = GetBlockName();
  if ((kind == kRowsClassBlock || kind == kRowsClassList) && !block.IsEmpty()) RewriteBlockFile(block, m_ayRowStock);
  // The pages are rebuilt around the current row, so the view stays where it was while the order
  // changes.
  BuildPages(m_nPagedRowCount, GetCurRowIndex(), 0);
  OnPageScrolled(0, 0);
  return 1;
}

// Begins a drag only from a fixed column of a data row, at least 2 pixels inside the cell, and
// then runs its own message loop until the button is released. Returns 1 if the pointer ended at
// another horizontal position.
int CQVGridTable::DragRow(UINT, int x, int y) {
  const CCellID cell = CellFromPoint(CPoint(x, y), 1);
  if (!IsValid(cell.row, cell.col) || cell.row < m_nFixedRowCount || cell.col >= m_nFixedColCount) return 0;
  CRect rect;
  if (!GetCellRect(cell.row, cell.col, &rect)) return 0;
  rect.DeflateRect(kDragInset, kDragInset);
  if (!rect.PtInRect(CPoint(x, y))) return 0;
  SetCapture();
  KillTimer(kRowsAutoScrollTimer);
  int dx = 0;
  CRect grid;
  GetGridRect(&grid);
  HINSTANCE resources = AfxGetResourceHandle();
  MSG message;
  // The loop also ends when another window takes the capture, as the button release would no
  // longer arrive here.
  while (::GetCapture() == GetSafeHwnd() && messagepump::NextMessage(message)) {
    if (message.message == WM_KEYDOWN) {
      if (message.wParam == VK_ESCAPE) break;
      continue;
    }
    if (message.message == WM_MOUSEMOVE) {
      // The coordinates are signed: with the mouse captured, positions left of or above the window
      // come in as negative numbers.
      const CPoint at(GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam));
      dx = at.x - x;
      HCURSOR cursor =
          ::LoadCursor(resources, MAKEINTRESOURCE(grid.PtInRect(at) ? kDragInsideCursor : kDragOutsideCursor));
      if (cursor) ::SetCursor(cursor);
      continue;
    }
    if (message.message == WM_LBUTTONUP || message.message == WM_RBUTTONDOWN) {
      dx = GET_X_LPARAM(message.lParam) - x;
      break;
    }
    ::TranslateMessage(&message);
    ::DispatchMessage(&message);
  }
  // Released only if still held here, so that a capture taken by another window is not disturbed.
  if (::GetCapture() == GetSafeHwnd()) ::ReleaseCapture();
  if (dx == 0) return 0;
  StockUserInfo* stock = GetCurrentStock();
  if (stock && HasDropTarget()) {
    // The record lives on the stack. SendMessage returns after the target has handled it, so the
    // target must not keep the pointer.
    RowDragRecord record{1, this, stock};
    m_pDropTargetWnd->SendMessage(kRowDragMessage, reinterpret_cast<WPARAM>(GetSafeHwnd()),
                                  reinterpret_cast<LPARAM>(&record));
  }
  return 1;
}

// Removes the selected rows in two passes, marking and then deleting, and rebuilds the block file
// from the rows that remain. The result is 0 in every case and says nothing about success.
int CQVGridTable::DeleteSelectedFromBlock(const char* name) {
  if (!name) return 0;
  const CellRange range = GetSelectedRange();
  if (!IsValidRange(range)) return 0;
  const int first = range.minRow < m_nFixedRowCount ? m_nFixedRowCount : range.minRow;
  for (int row = first; row <= range.maxRow; ++row)
    if (GetItemState(row, m_nFixedColCount) & kRowsSelectedBit) SetItemState(row, m_nFixedColCount, kMarkedForDelete);
  // Goes from the bottom up, because a deletion moves the rows below it: deleting row 3 before row
  // 5 would leave the second mark at row 4.
  for (int row = range.maxRow; row >= m_nFixedRowCount; --row)
    if (GetItemState(row, m_nFixedColCount) == kMarkedForDelete) DeleteRow(row);
  CArray<StockUserInfo*, StockUserInfo*> kept;
  for (int row = m_nFixedRowCount; row < m_nRowCount; ++row) {
    if (row <= range.maxRow)
      for (int col = range.minCol; col <= range.maxCol && col < m_nColCount; ++col)
        SetItemState(row, col, GetItemState(row, col) & ~kRowsSelectedBit);
    if (StockUserInfo* stock = GetRowStock(row)) kept.Add(stock);
  }
  // Anchor, focus and button cells may point at rows that are gone, so they return to the corner
  // before the redraw.
  m_AnchorCell = CCellID(0, 0);
  m_FocusCell = CCellID(0, 0);
  m_ButtonDownCell = CCellID(0, 0);
  m_SelectedCells.RemoveAll();
  m_KeptSelection.RemoveAll();
  Refresh();
  RewriteBlockFile(name, kept);
  return 0;
}

// Without a `stock` the current one is taken. Returns 0 if there is none, -1 if the block to store
// has no name, and 1 after the removal; a failed file write does not change the result.
int CQVGridTable::RemoveRowStock(int store, StockUserInfo* stock) {
  if (!stock) stock = GetCurrentStock();
  if (!stock) return 0;
  // Checked before anything is removed: a table without its block keeps
  // its rows and the instrument the trading window was told.
  const CString block = GetBlockName();
  if (store && block.IsEmpty()) return -1;
  // Both lists must lose the instrument: left in the whole list, it would come back as soon as
  // MakeAskData restores that list.
  for (auto* list : {&m_ayRowStock, &m_ayUnrankedStock})
    for (INT_PTR i = 0; i < list->GetSize(); ++i)
      if ((*list)[i] == stock) {
        list->RemoveAt(i);
        break;
      }
  // the block keeps the instruments the server's ranking leaves out
  if (store) RewriteBlockFile(block, m_ayUnrankedStock.IsEmpty() ? m_ayRowStock : m_ayUnrankedStock);
  // The table is set up again from the shortened list before new data is asked for, so the request
  // sees the new rows.
  GridTableInit setup;
  setup.options = TableInit::RowList;
  InitTable(setup);
  RequestRealTimeData();
  return 1;
}

// ---- sorting

int CQVGridTable::RequestTableData(int, int, int fallback) {
  QuoteRequests& requests = GetQuoteRequests();
  const BYTE serial = requests.AdvanceRequestSerial(1);
  RequestPacket packet = MakeAskData(serial, nullptr);
  // MakeAskData drops a sort that cannot be requested, so a second attempt can ask for the plain
  // data of the rows.
  if (packet.empty()) {
    if (fallback) RequestRealTimeData();
    return 0;
  }
  return requests.PostRequestPackets(serial, {packet}, 2) ? 1 : 0;
}

// Sets the same state as StartLocalSort, but leaves the columns alone and sends no request.
// m_nSortColumn is the first column after the fixed ones, while m_nLocalSortColumn holds the
// column id.
void CQVGridTable::SetLocalSort(int columnId, int ascending) {
  m_bSortAscending = static_cast<BYTE>(ascending);
  m_nSortColumn = static_cast<short>(m_nFixedColCount);
  m_nLocalSortColumn = columnId;
}

// Starts in descending order and rebuilds the columns before the request, because MakeAskData
// finds the sort id through the column at m_nSortColumn.
int CQVGridTable::StartLocalSort(int columnId) {
  m_bSortAscending = 0;
  m_nSortColumn = static_cast<short>(m_nFixedColCount);
  m_nLocalSortColumn = columnId;
  // A copy is passed, so the text stays whole even if the member changes during the rebuild.
  const CString layout = m_strColumnLayout;
  ResetColumnMap(layout);
  ResetColumnWidthById(columnId);
  Refresh();
  return RequestTableData(m_nSortColumn, -1, 1);
}

// Returns 0 when no sort is set. Otherwise the sort state is reset, the rows are put back in order
// and their data is requested.
int CQVGridTable::ClearSort() {
  if (m_nSortColumn == -1) return 0;
  m_nSortColumn = -1;
  m_SortKeyCache.Reset();
  if (m_nLocalSortColumn != -1) {
    m_nLocalSortColumn = -1;
    const CString layout = m_strColumnLayout;
    ResetColumnMap(layout);
    ResetColumnWidth(m_nFixedColCount);
  }
  m_bSortAscending = 1;
  // The code column serves as sort key for one request: MakeAskData sorts that column locally and
  // asks for plain data. Setting -1 afterwards leaves the table unsorted, with its rows in code
  // order.
  m_nSortColumn = static_cast<short>(GetColumnIndex(ColumnId::Code));
  RequestTableData(m_nSortColumn, -1, 1);
  m_nSortColumn = -1;
  return 1;
}

// ---- price pick and the trading client

int CQVGridTable::GetPricePick(int x, int y, PricePickRecord* record) {
  if (!record) return 0;
  const CCellID cell = CellFromPoint(CPoint(x, y), 1);
  if (!IsValid(cell.row, cell.col)) return 0;
  int col = cell.col;
  ColumnItem* item = GetColumnDef(col);
  // A click outside the price columns takes the price of the same row. If the table has no price
  // column, the text of the clicked cell is used.
  if (!item || !IsPriceColumn(item->columnId)) {
    int priceCol = -1;
    if (FindColumnById(ColumnId::Price, &priceCol) && priceCol >= 0) col = priceCol;
  }
  const CString text = GetItemText(cell.row, col);
  if (text.IsEmpty()) return 0;
  StockUserInfo* stock = GetRowStock(cell.row);
  if (!stock) return 0;
  // Cleared only after every check has passed, so a result of 0 leaves the caller's record as it
  // was.
  std::memset(record, 0, sizeof *record);
  record->kind = 0;
  record->code = stock->codeInfo;
  std::memcpy(record->name, stock->name, sizeof record->name);
  std::memcpy(record->secondText, stock->pyjc, sizeof record->secondText);
  record->prevClose = stock->prevClose;
  record->fiveDayVolume = stock->fiveDayVolume;
  // The cell shows a price below its reference with a "-": the price is the
  // magnitude.
  record->price = std::fabs(std::atof(text));
  return 1;
}

void CQVGridTable::NotifyTradeWindow() {
  CWnd* page = GetPageView();
  // With a page view its instrument is meant, otherwise the table's current one.
  StockUserInfo* stock = page ? GetTableHost().GetPageStock(page) : GetCurrentStock();
  HWND trade = GetTableHost().GetTradeWindow();
  if (!stock || !trade) return;
  const CString name = CPublicData::GetContractName(&stock->codeInfo);
  COPYDATASTRUCT data;
  data.dwData = 0;
  // The length does not count the terminating zero, so the receiver has to go by cbData. The text
  // belongs to a local string and is valid only during the call.
  data.cbData = static_cast<DWORD>(name.GetLength());
  data.lpData = const_cast<char*>(name.GetString());
  ::SendMessage(trade, WM_COPYDATA, reinterpret_cast<WPARAM>(GetSafeHwnd()), reinterpret_cast<LPARAM>(&data));
}

// ---- block export

CString CQVGridTable::FormatBlockExport(int* count) {
  CString text;
  int lines = 0;
  // Empty slots of the list are skipped and not counted, so `count` is the number of lines in the
  // text.
  for (INT_PTR i = 0; i < m_ayRowStock.GetSize(); ++i) {
    const StockUserInfo* stock = m_ayRowStock[i];
    if (!stock) continue;
    CString line;
    line.Format("%i %s %s\n", static_cast<int>(stock->codeInfo.type), stock->GetCode().GetString(),
                stock->GetName().GetString());
    text += line;
    ++lines;
  }
  if (count) *count = lines;
  return text;
}

// On cancel the result is false and `path` is not changed.
bool CQVGridTable::ChooseBlockExportFile(const CString& defaultName, CString* path) {
  CQelFileDialogBase dialog(FALSE, "txt", defaultName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                            "文本文件(*.txt)|*.txt||");
  if (dialog.DoModal() != IDOK) return false;
  *path = dialog.GetPathName();
  return true;
}

// Returns the number of lines exported, 0 for an empty block, or -1 if the dialog was cancelled or
// the file could not be opened.
int CQVGridTable::ExportBlock() {
  CString defaultName;
  TableHost& host = GetTableHost();
  // The dialog proposes the name of the instrument on the active page, or no name if one of these
  // steps finds nothing.
  if (CWnd* frame = host.GetActiveChildFrame())
    if (CWnd* page = host.GetActivePageView(frame))
      if (StockUserInfo* stock = host.GetPageStock(page)) defaultName = stock->GetName();
  CString path;
  if (!ChooseBlockExportFile(defaultName, &path)) return -1;
  BeginWaitCursor();
  int count = 0;
  const CString text = FormatBlockExport(&count);
  FILE* file = std::fopen(platform::NativePath(path).c_str(), "wb");
  if (!file) {
    EndWaitCursor();
    host.ShowMessage(kExportFailed);
    return -1;
  }
  // Text mode of the system this file is read on: every line ends in CR LF.
  CString stored = text;
  stored.Replace("\n", "\r\n");
  std::fwrite(stored.GetString(), 1, static_cast<size_t>(stored.GetLength()), file);
  std::fclose(file);
  EndWaitCursor();
  return count;
}

// ---- trading minutes

void CQVGridTable::FormatTradeMinute(CString* text, int minute, int firstLength, int secondStart, int firstStart) {
  if (!text) return;
  // The first minute after the first period is the one after the second
  // period opens (secondStart already counts that minute).
  const int clock = minute > firstLength ? secondStart + minute - firstLength - 1 : firstStart + minute;
  // With a first length of 120, a first start of 570 and a second start of 781, minute 120 gives
  // 690 or 11:30, and minute 121 gives 781 or 13:01.
  text->Format("%02d:%02d", clock / 60, clock % 60);
}

// Each output may be null. They are written only after the checks have passed, so a result of 0
// leaves them all unchanged.
int CQVGridTable::GetFirstPeriodRange(StockUserInfo* stock, int* length, int* start, int* end, time_t* startTime,
                                      time_t* endTime) {
  if (!stock) return 0;
  CQVBourseInfo* bourse = GetBourseInfoOfType(stock->codeInfo.type);
  if (!bourse || bourse->date <= 0) return 0;
  KindRecord* kind = GetKindInfo(stock->codeInfo.type);
  if (!kind) return 0;
  const int open1 = kind->sections[0], close1 = kind->sections[1], open2 = kind->sections[2];
  // Both ends count: a period from 570 to 690 is 121 minutes long.
  if (length) *length = close1 - open1 + 1;
  auto at = [&](int hour, int minute) {
    struct tm parts {};
    // The date is a decimal number of the form yyyymmdd: 20240315 gives year 124, month 2 and day
    // 15 in the terms of struct tm.
    parts.tm_year = bourse->date / 10000 - 1900;
    parts.tm_mon = bourse->date / 100 % 100 - 1;
    parts.tm_mday = bourse->date % 100;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    // A negative value lets mktime find out whether daylight saving time applies on that day.
    parts.tm_isdst = -1;
    return std::mktime(&parts);
  };
  const time_t first = at(open1 / 60, open1 % 60);
  // The second period is taken one minute after its opening, so 780 gives 13:01. An opening at
  // minute 59 becomes minute 60, which mktime carries into the next hour.
  const time_t second = at(open2 / 60, open2 % 60 + 1);
  if (startTime) *startTime = first;
  if (endTime) *endTime = second;
  auto minutes = [](time_t time) {
    struct tm parts {};
    // A time that cannot be converted gives -60, which no clock time can produce.
    if (time == static_cast<time_t>(-1) || !localtime_r(&time, &parts)) return -60;
    return parts.tm_hour * 60 + parts.tm_min;
  };
  if (start) *start = minutes(first);
  if (end) *end = minutes(second);
  return 1;
}
