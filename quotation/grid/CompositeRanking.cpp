/*
 * Asks for the ranking blocks and turns each block's part of the answer into table rows. SetBlock
 * ties a table to its block; until then the table builds no request and ignores answers.
 * MakeRankingRequest derives the row count from the table's height and leaves it in
 * g_CompositeRankingRows, which OnRankingAnswer uses as its upper limit, so the request has to
 * come first. The answer fills the list of row stocks, then the rows are laid out from it and the
 * cell texts written, which DrawCell paints later. Neighbouring tables share one focus row, which
 * MoveFocusTo carries from one to the other.
 */
#include "quotation/grid/CompositeRanking.h"

#include <cstring>

#include "platform/idtable.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/grid/GridLook.h"
#include "quotation/grid/TableAnswers.h"
#include "quotation/grid/TableHost.h"
#include "quotation/grid/ValueFormat.h"

namespace {
// The block table keeps the addresses of these two arrays, so a title changes by rewriting the
// array in place. 32 bytes are enough for any minute count: ten digits, six characters of up to
// three bytes and the terminator make 29.
char g_fastRiseTitle[32] = "快速涨幅排名";
char g_fastFallTitle[32] = "快速跌幅排名";
constexpr int kRowHeight = 21;
constexpr int kDefaultRows = 9;
constexpr int kAmount = 10067;
constexpr WORD kAmountMask = 0x100;
constexpr UINT kPriceFlags = 0x11;
constexpr DWORD kRankingFocusRowState = 34;
constexpr UINT kTitleFormat = 0x825;
constexpr int kValueGridColumn = 2;
constexpr int kCompositeRankingPage = 29867;

// Copies the bytes because a field of the answer need not be aligned for its type. The caller
// checks the length first.
template <class T>
T Read(const BYTE* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}
}  // namespace

// The kind is the position in this table, but the mask bits follow another order: kind 1 has 0x004
// and kind 3 has 0x002. Together the nine bits make 0x1FF, the mask of the request.
CompositeRankingBlock g_CompositeRankingBlocks[kCompositeRankingBlocks] = {
    {"今日涨幅排名", 0, 0x001, nullptr}, {g_fastRiseTitle, 1, 0x004, nullptr}, {"今日委比前几名", 2, 0x010, nullptr},
    {"今日跌幅排名", 3, 0x002, nullptr}, {g_fastFallTitle, 4, 0x008, nullptr}, {"今日委比后几名", 5, 0x020, nullptr},
    {"今日震幅排名", 6, 0x040, nullptr}, {"今日量比排名", 7, 0x080, nullptr},  {"今日总金额排名", 8, 0x100, nullptr},
};
WORD g_CompositeRankingRows = kDefaultRows;

void SetCompositeRankingMinutes(int minutes) {
  if (minutes > 0) {
    std::snprintf(g_fastRiseTitle, sizeof g_fastRiseTitle, "%d分钟涨幅排名", minutes);
    std::snprintf(g_fastFallTitle, sizeof g_fastFallTitle, "%d分钟跌幅排名", minutes);
  } else {
    std::snprintf(g_fastRiseTitle, sizeof g_fastRiseTitle, "%s", "快速涨幅排名");
    std::snprintf(g_fastFallTitle, sizeof g_fastFallTitle, "%s", "快速跌幅排名");
  }
}

IMPLEMENT_DYNCREATE(CQelGridTableSpe, CQVGridTable)

BEGIN_MESSAGE_MAP(CQelGridTableSpe, CQVGridTable)
ON_WM_CREATE()
END_MESSAGE_MAP()

CQelGridTableSpe::CQelGridTableSpe() { SetHelpID("[综合排名报表]"); }

// The row height is set only once the window exists; MakeRankingRequest divides by it to find how
// many rows fit.
int CQelGridTableSpe::OnCreate(LPCREATESTRUCT create) {
  const int result = CQVGridCtrl::OnCreate(create);
  if (result != -1) m_nDefaultRowHeight = kRowHeight;
  return result;
}

// The link runs both ways. With a null block the table builds no request, ignores answers and
// draws no title.
void CQelGridTableSpe::SetBlock(CompositeRankingBlock* block) {
  m_pBlock = block;
  if (block) block->owner = this;
}

void CQelGridTableSpe::InitRows() {
  GridTableInit setup;
  setup.options = TableInit::RowList;
  setup.fourthCount = 1;
  InitTable(setup);
}

// The order matters: name, price and value become grid columns 0, 1 and 2, and DrawCell relies on
// the value being at kValueGridColumn. The amount column's id serves as the value column for
// whatever the block ranks.
void CQelGridTableSpe::ResetColumnMap(const CString& layout) {
  DeleteColumns(-1, -1);
  AddColumn(ColumnId::Name);
  AddColumn(ColumnId::Price);
  AddColumn(kAmount);
  m_nValueColumnId = kAmount;
  CQVGridTable::ResetColumnMap(layout);
}

// The market class comes from the table setting, so the row list and the extras are not used.
RequestPacket CQelGridTableSpe::MakeAskData(BYTE serial, CArray<StockUserInfo*, StockUserInfo*>*,
                                            std::vector<RequestPacket>*) {
  WORD category;
  std::memcpy(&category, m_TableSetting + kSettingCodeOffset, sizeof category);
  return MakeRankingRequest(serial, category);
}

RequestPacket CQelGridTableSpe::MakeRankingRequest(BYTE serial, WORD marketClass) {
  if (!m_pBlock) return {};
  // Zero-filled, so the fields that are not written below go out as 0.
  RequestPacket packet(kCompositeRankingRequestSize, 0);
  const WORD type = kCompositeRankingRequest;
  std::memcpy(&packet[0], &type, 2);
  packet[2] = serial;
  const DWORD requester = platform::IdOf(this);
  std::memcpy(&packet[4], &requester, 4);
  // Any class with bit 0x40 is replaced, so 0x0041 becomes 0x1301. This has to come before the
  // class is written to the head and again to the body.
  if (marketClass & 0x40) marketClass = 0x1301;
  std::memcpy(&packet[8], &marketClass, 2);
  const WORD count = 2;
  std::memcpy(&packet[16], &count, 2);
  BYTE* body = &packet[kAnswerHeadSize];
  std::memcpy(body, &marketClass, 2);
  int rows = kDefaultRows;
  CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr;
  if (parent && parent->GetParent() && m_nDefaultRowHeight > 0) {
    CRect grid;
    GetGridRect(&grid);
    // The half pixel keeps an exact multiple from counting its last row, and one more row is taken
    // off. With rows of 21, a height of 231 gives 230.5 / 21 = 10, less 1 = 9 rows; a height of
    // 210 gives 8.
    rows = static_cast<int>((grid.Height() * 1.0 - 0.5) / m_nDefaultRowHeight) - 1;
  }
  // A table too low for one row asks for the default count: a height of 40 gives 1 - 1 = 0 and so
  // 9.
  if (rows < 1) rows = kDefaultRows;
  g_CompositeRankingRows = static_cast<WORD>(rows);
  std::memcpy(body + 2, &g_CompositeRankingRows, 2);
  const WORD mask = kCompositeRankingMask;
  std::memcpy(body + 4, &mask, 2);
  return packet;
}

void CQelGridTableSpe::OnRankingAnswer(const BYTE* answer, size_t length, int kind) {
  // The length test also covers the reads at 16 and 18 below, since the records begin at 24.
  if (!m_pBlock || !answer || length < kCompositeRankingRecordsOffset) return;
  // Tested before the row list is cut, so an answer for another block leaves this table as it is.
  if (Read<WORD>(answer + 16) != static_cast<WORD>(m_pBlock->mask)) return;
  TruncateRowStocks();
  // Read as signed: a negative count passes both limits unchanged and the loop below does not run.
  int count = Read<short>(answer + 18);
  if (count > g_CompositeRankingRows) count = g_CompositeRankingRows;
  // Whole records only: a length of 184 has room for (184 - 24) / 16 = 10, and 190 bytes still
  // give 10.
  const size_t room = (length - kCompositeRankingRecordsOffset) / kCompositeRankingRecordSize;
  if (count > static_cast<int>(room)) count = static_cast<int>(room);
  struct Ranked {
    long price;
    long value;
  };
  // Grows in step with the row stocks. A record that is skipped enters neither list, so entry k
  // belongs to row m_nFixedRowCount + k.
  std::vector<Ranked> ranked;
  for (int i = 0; i < count; ++i) {
    const BYTE* record = answer + kCompositeRankingRecordsOffset + kCompositeRankingRecordSize * i;
    CodeInfo code;
    std::memcpy(&code, record, sizeof code);
    if (!code.type) continue;
    StockUserInfo* stock = GetStockByCodeInfo(&code, 0);
    if (!stock) continue;
    AddRowStock(stock);
    ranked.push_back({Read<int32_t>(record + 8), Read<int32_t>(record + 12)});
  }
  if (ranked.empty()) return;
  InitRows();
  const int valueCol = FindColumnIndex(m_nValueColumnId);
  const int priceCol = FindColumnIndex(ColumnId::Price);
  CWnd* frame = GetTableHost().GetActiveChildFrame();
  // Only the current pane of the active frame gets a first focus cell, and only if it has no valid
  // one, so a refresh does not move the user's focus.
  if (frame && GetTableHost().GetCurrentPane(frame) == this && !IsValid(m_FocusCell.row, m_FocusCell.col))
    SetFocusCell(m_nFixedRowCount, m_nFixedColCount);
  for (size_t k = 0; k < ranked.size(); ++k) {
    const int row = m_nFixedRowCount + static_cast<int>(k);
    StockUserInfo* stock = GetRowStockByIndex(row);
    if (!stock || row >= m_nRowCount) break;
    const long unit = GetPriceUnit(&stock->codeInfo);
    const int decimals = GetPriceDecimals(&stock->codeInfo);
    for (int col = 0; col < m_nColCount; ++col) {
      FillBaseCell(row, col, GetCell(row, col), stock, -1, 0, nullptr);
      if (row == m_FocusCell.row) SetItemState(row, col, kRankingFocusRowState);
    }
    char text[kValueTextSize];
    // Without a price the previous close is shown, and it is then compared with itself.
    const long price = ranked[k].price ? ranked[k].price : stock->prevClose;
    FormatLongValue(price, stock->prevClose, unit, decimals, text, 0);
    // The column is an index from FindColumnIndex, not a column id, so the ById bit is taken out
    // of the flags.
    if (priceCol >= 0) SetCellText({row, priceCol, text, static_cast<WORD>(kPriceFlags & ~CellSet::ById), 0});
    if (valueCol < 0 || kind > 8) continue;
    // Kinds 0, 1, 3 and 4 are percentages with the instrument's own decimals, 2, 5 and 6
    // percentages with two decimals, 7 and 8 plain numbers with two decimals.
    if (kind <= 1 || kind == 3 || kind == 4)
      FormatLongValue(ranked[k].value, 0, 100, decimals, text, ValueFlag::Percent);
    else if (kind == 2 || kind == 5 || kind == 6) FormatLongValue(ranked[k].value, 0, 100, 2, text, ValueFlag::Percent);
    else FormatLongValue(ranked[k].value, 0, 100, 2, text, 0);
    SetCellText({row, valueCol, text, static_cast<WORD>(kPriceFlags & ~CellSet::ById), 0});
  }
  UpdateScrollBars();
  FitColumnsToWidth();
  ExpandColumnsToFit();
  Refresh();
}

// The tests come first, so a return of 0 leaves both tables untouched.
int CQelGridTableSpe::MoveFocusTo(CQVGridTable* other, UINT key) {
  if (!GetTableHost().GetActiveChildFrame() || !other || other == this) return 0;
  if (!::IsWindow(GetSafeHwnd()) || !::IsWindow(other->GetSafeHwnd())) return 0;
  const CCellID focus = other->GetFocusCell();
  if (!other->IsValid(focus.row, focus.col)) return 0;
  const int otherFixed = other->GetFixedRowCount();
  // An arrow moves the focus on only from the edge. With one fixed row and ten rows in all, down
  // works from row 9 and up from row 1; key 0 passes from any row.
  if (other->GetRowCount() > otherFixed) {
    if (key == VK_DOWN && focus.row != other->GetRowCount() - 1) return 0;
    if (key == VK_UP && focus.row != otherFixed) return 0;
  }
  // The old table gives up its focus cell first and repaints that row, so two tables don't show a
  // focus row at once.
  other->SetFocusCell(-1, -1);
  other->RedrawRow(focus.row);
  int row = focus.row;
  // Up enters at the last row, down at the first data row. Key 0 keeps the row number, cut to the
  // table: from row 9 into a table of 6 rows it lands on row 5.
  if (key == VK_UP) row = m_nRowCount - 1;
  else if (key == VK_DOWN) row = m_nFixedRowCount;
  else if (row >= m_nRowCount) row = m_nRowCount - 1;
  // A table without data rows gets no focus cell, but it still takes the window focus and the
  // result is 1.
  if (row >= m_nFixedRowCount && row < m_nRowCount) {
    if (!IsCellVisible(row, focus.col)) EnsureCellVisible(row, focus.col, -1, -1);
    SetFocusCell(row, focus.col);
    RedrawRow(row);
  }
  Invalidate();
  SetFocus();
  other->Invalidate();
  return 1;
}

// The cast gives null for a null window or one that is no quote table. The current pane changes
// only after the focus row has moved.
int CQelGridTableSpe::TakeFocusFrom(CWnd* previous, UINT key) {
  auto* other = dynamic_cast<CQVGridTable*>(previous);
  if (!other || !MoveFocusTo(other, key)) return 0;
  TableHost& host = GetTableHost();
  if (CWnd* frame = host.GetActiveChildFrame()) host.SetCurrentPane(frame, this);
  return 1;
}

// Adds to what the array already holds, and the result is the array's whole size, earlier entries
// included.
int CQelGridTableSpe::GetAllRowStocks(CArray<StockUserInfo*, StockUserInfo*>* out) {
  if (!out) return 0;
  for (int row = m_nFixedRowCount; row < m_nRowCount; ++row)
    if (StockUserInfo* stock = GetRowStock(row)) out->Add(stock);
  return static_cast<int>(out->GetSize());
}

int CQelGridTableSpe::DrawCell(CDC* dc, int row, int col, RECT rect, CGridCell* cell, int erase, DWORD mode,
                               ColumnItem*, DWORD* formatRef, CFont* font, CFont* underline) {
  if (!dc) return 0;
  // The heading cell's item data holds the ColumnItem of the column; it is used in place of the
  // one passed in.
  ColumnItem* own = reinterpret_cast<ColumnItem*>(GetItemData(0, col));
  GridCellItem item;
  item.row = row;
  item.col = col;
  item.maskRef = MakeDefaultColorRef(CellMask::OrdinaryPainting);
  if (cell) {
    item.text = cell->text;
    item.state = cell->state;
    item.data = cell->data;
    // A format given by the caller wins over the column's own; with neither, the reference stays
    // null.
    item.formatRef = formatRef ? formatRef : (own ? own->GetDataFormatRef() : nullptr);
    item.textColorRef = NoColorRef();
    item.backColorRef = NoColorRef();
  } else if (!own || !GetItemForDrawing(&item, own, formatRef)) {
    return 0;
  }
  const bool amounts = m_pBlock && static_cast<WORD>(m_pBlock->mask) == kAmountMask;
  ColumnItem* painted = (col == kValueGridColumn && !amounts) ? nullptr : own;
  return DrawCellItem(dc, &item, rect, erase, mode, painted, font, underline);
}

int CQelGridTableSpe::DrawTitleRow(CDC* dc, int left, int top, int right, int bottom, CFont* font) {
  if (!m_pBlock || !dc) return 0;
  CFont* old = font ? dc->SelectObject(font) : nullptr;
  dc->SetTextColor(GetGridLook().GetColor(GridColor::FixedRowText));
  CRect rect(left, top, right, bottom);
  dc->DrawText(m_pBlock->title, -1, &rect, kTitleFormat);
  if (old) dc->SelectObject(old);
  return 0;
}

// F5 acts as a double click. The message carries VK_F5 where the mouse flags would be and position
// 0, and the key does not reach the base class.
void CQelGridTableSpe::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (key == VK_F5) {
    SendMessage(WM_LBUTTONDBLCLK, VK_F5, 0);
    return;
  }
  CQVGridTable::OnKeyDown(key, repeat, flags);
}

void CQelGridTableSpe::OnLButtonDown(UINT flags, CPoint point) {
  CQVGridTable::OnLButtonDown(flags, point);
  TableHost& host = GetTableHost();
  CWnd* frame = host.GetActiveChildFrame();
  if (!frame) return;
  // Read before SetCurrentPane replaces it, or the table that had the focus row would be lost. If
  // it is this very table, MoveFocusTo does nothing.
  CWnd* previous = host.GetCurrentPane(frame);
  host.SetCurrentPane(frame, this);
  if (previous && previous->IsKindOf(RUNTIME_CLASS(CQVGridTable))) MoveFocusTo(static_cast<CQVGridTable*>(previous), 0);
}

CellRange* CQelGridTableSpe::GetVisibleRange(CellRange* out, RECT* areaOut) {
  CRect area;
  GetGridRect(&area);
  const CCellID topLeft = GetTopLeftCell();
  const int fixedHeight = GetFixedRowHeight();
  const int height = GetRowHeight(topLeft.row);
  int lastRow = topLeft.row;
  bool measured = false;
  // Heights 0 and -1 are kept out of the division. Without a usable height the last row stays the
  // top row and is passed on as not measured.
  if (topLeft.row >= 0 && topLeft.row < m_nRowCount && height != 0 && height != -1) {
    // With rows of 21, a fixed height of 21 and top row 1, a bottom of 227 gives 1 + 189 / 21 =
    // 10; at 226 the division gives 8 and the last row is 9.
    lastRow = topLeft.row + (area.bottom - fixedHeight - height + 4) / height;
    measured = true;
  }
  if (lastRow > m_nRowCount - 1) lastRow = m_nRowCount - 1;
  return FillVisibleRange(out, areaOut, area, topLeft, lastRow, measured);
}

CWnd* CQelGridTableSpe::GetChildFrame() { return GetTableHost().OpenSystemPage(kCompositeRankingPage, 0); }

void CQelGridTableSpe::OnContextMenu(int, int) {
  constexpr UINT kRankingMenu = 26030;
  constexpr UINT kFirstBlockCommand = 26258;
  CMenu menu;
  if (!menu.LoadMenu(kRankingMenu)) return;
  CMenu* popup = menu.GetSubMenu(0);
  CWnd* frame = GetTableHost().GetActiveChildFrame();
  if (!popup || !frame) return;
  for (int i = 0; i < popup->GetMenuItemCount(); ++i) {
    CString text;
    popup->GetMenuString(i, text, MF_BYPOSITION);
    CMenu* blocks = popup->GetSubMenu(static_cast<int>(i));
    // The submenu is found by its text, so the menu resource must keep these words. Its entries
    // are deleted at position 0 again and again because the rest move up after each one.
    if (!blocks || text.Find("加入到板块") < 0) continue;
    while (blocks->GetMenuItemCount() > 0) blocks->DeleteMenu(0, MF_BYPOSITION);
    GetTableHost().BuildBlockMenu(blocks, kFirstBlockCommand);
  }
  CPoint screen;
  ::GetCursorPos(&screen);
  // The popup belongs to the local CMenu, which destroys it when the function returns.
  TrackTableMenu(popup, screen, frame);
}
