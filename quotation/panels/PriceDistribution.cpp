/*
 * Builds a table of volume by price from tick lists, tick pushes and real-time records.
 * OnCommNotify checks an answer and passes its ticks to AddTicks or its record to
 * AddRealTimeRecord; both turn running totals into increments against previousTotal_, find or
 * insert the price with FindRow and finish in ShowRows. Drawing then goes from the page through
 * DrawRow to RowText for the text, and through DrawCellItem to BarScale for the side bars. Volumes
 * are stored as received and divided by the lot size on the way out.
 */
#include "quotation/panels/PriceDistribution.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <new>

#include "platform/idtable.h"
#include "quotation/chart/ChartHelpers.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/grid/ColProperty.h"
#include "quotation/grid/QuoteRequests.h"
#include "quotation/grid/TableAnswers.h"
#include "quotation/panels/QuoteTableBase.h"
#include "quotation/panels/TickTable.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

IMPLEMENT_DYNCREATE(CGridSpread, CGridTableDetailBase)

BEGIN_MESSAGE_MAP(CGridSpread, CGridTableDetailBase)
ON_WM_CREATE()
ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {
constexpr int SpreadAnswerKind = 4;
constexpr UINT SpreadCellFlags = 5;  // by column id, redrawn
}  // namespace

// Creation by run-time class needs a constructor without arguments; this one starts with no owner
// window.
CGridSpread::CGridSpread() : CGridSpread(nullptr) {}

CGridSpread::CGridSpread(CWnd* owner) {
  m_pOwnerWnd = owner;
  SetRequestedGroups(1);
}

CGridSpread::~CGridSpread() { ClearLevels(); }

int CGridSpread::OnCreate(LPCREATESTRUCT create) {
  // Returning -1 makes the framework give up creating the window.
  if (CGridTableDetailBase::OnCreate(create) == -1) return -1;
  SetSectionCount(1);
  return 0;
}

void CGridSpread::OnSize(UINT type, int cx, int cy) {
  CGridTableDetailBase::OnSize(type, cx, cy);
  DistributeWidths();
}

// The split runs after the base has filled the page, so it works from the widths the other columns
// have by then.
void CGridSpread::FillPageRows(const PAGEINFO& page) {
  CGridTableDetailBase::FillPageRows(page);
  DistributeWidths();
}

// Splits what the other columns leave equally between the two side columns, less 2 pixels. With a
// client width of 400 and 198 taken by the others, each side gets (400 - 198 - 2) / 2 = 100. When
// the others already fill the window the share is held at 0. Without a window or without both side
// columns nothing changes.
void CGridSpread::DistributeWidths() {
  if (!GetSafeHwnd()) return;
  const int outer = FindColumnIndex(SpreadColumn::Outer), inner = FindColumnIndex(SpreadColumn::Inner);
  if (outer < 0 || inner < 0) return;
  CRect client;
  GetClientRect(&client);
  int others = 0;
  for (int col = 0; col < m_nColCount; ++col)
    if (col != outer && col != inner) others += GetColumnWidth(col);
  const int share = std::max(0, (client.Width() - others - 2) / 2);
  SetColumnWidth(outer, share);
  SetColumnWidth(inner, share);
  Refresh();
}

// The table's own five columns are put in, in this order, before the layout is applied to them.
void CGridSpread::ResetColumnMap(const CString& layout) {
  DeleteColumns(-1, -1);
  for (int id :
       {SpreadColumn::Price, SpreadColumn::Volume, SpreadColumn::Share, SpreadColumn::Outer, SpreadColumn::Inner})
    AddColumn(id);
  // the side columns are bars with their text beside them
  for (int id : {SpreadColumn::Outer, SpreadColumn::Inner})
    if (ColumnItem* item = GetColumnById(id))
      if (item->maskRef)
        *item->maskRef = (*item->maskRef & ~(ColumnAttr::HorzBar | ColumnAttr::VertBar)) | ColumnAttr::Graphic;
  CQVGridTable::ResetColumnMap(layout);
}

// Gives both side columns one common scale, so a bar in one can be compared with a bar in the
// other. The side with the wider span supplies both bounds, and the lower bound is 0 unless a
// volume is negative. With a largest inner of 900, a largest outer of 1550 and a lot of 100,
// largest becomes 15 and smallest 0; the division is between integers, so part lots are dropped.
bool CGridSpread::BarScale(double& largest, double& smallest) const {
  if (rows_.empty()) return false;
  int32_t innerMax = rows_[0].inner, innerMin = rows_[0].inner, outerMax = rows_[0].outer, outerMin = rows_[0].outer;
  for (const SpreadRow& row : rows_) {
    innerMax = std::max(innerMax, row.inner);
    innerMin = std::min(innerMin, row.inner);
    outerMax = std::max(outerMax, row.outer);
    outerMin = std::min(outerMin, row.outer);
  }
  if (!innerMax && !innerMin && !outerMax && !outerMin) return false;
  innerMin = std::min(innerMin, 0);
  outerMin = std::min(outerMin, 0);
  int32_t high = innerMax, low = innerMin;
  if (innerMax - innerMin == 0 && outerMax - outerMin == 0 && outerMax > high) high = outerMax;
  if (outerMax - outerMin > innerMax - innerMin) {
    high = outerMax;
    low = outerMin;
  }
  const int lot = LotSize();
  largest = high / lot;
  smallest = low / lot;
  return true;
}

int CGridSpread::DrawCellItem(CDC* dc, GridCellItem* item, RECT rect, int erase, DWORD mode, ColumnItem* column,
                              CFont* font, CFont* underline) {
  // A side cell becomes a bar when it lies below the heading rows, its column still has the
  // Graphic attribute set in ResetColumnMap and BarScale finds a volume. Other cells go to the
  // base as plain text.
  const bool side = column && (column->columnId == SpreadColumn::Outer || column->columnId == SpreadColumn::Inner);
  double largest = 0, smallest = 0;
  // the bar painter draws the text beside the bar through this same entry
  if (side && !inBar_ && item && item->row >= m_nFixedRowCount && (column->Attributes() & ColumnAttr::Graphic) &&
      BarScale(largest, smallest)) {
    inBar_ = true;
    const int drawn = DrawBarCell(dc, item, rect, erase, mode, column, font, underline, largest, smallest);
    // Left set, the flag would turn later side cells into plain text.
    inBar_ = false;
    return drawn;
  }
  return CGridTableDetailBase::DrawCellItem(dc, item, rect, erase, mode, column, font, underline);
}

// At least 1, because the result is used as a divisor.
int CGridSpread::LotSize() const { return m_pStock ? std::max(1, GetLotSize(&m_pStock->codeInfo, 0)) : 1; }

RequestPacket CGridSpread::MakeAskData(BYTE serial, CArray<StockUserInfo*, StockUserInfo*>* rows,
                                       std::vector<RequestPacket>* extras) {
  RequestPacket packet;
  if (!m_pStock) return packet;
  auto make = [&](uint16_t type) { return InstrumentRequest(type, serial); };
  packet = make(answertype::Ticks);
  if (rows) rows->Add(m_pStock);
  // Hong Kong instruments also ask for the tick push, since OnCommNotify does not take real-time
  // records for them.
  if (extras && GetMarketClass(m_pStock->codeInfo.type) == MarketClass::HongKong)
    extras->push_back(make(answertype::PushTicks));
  return packet;
}

// Binary search that needs rows_ in descending price order. When the price is missing it returns
// the index at which inserting keeps that order. With 1030, 1020 and 1000, a search for 1010 looks
// at 1020, moves low to 2, looks at 1000, moves high to 2 and returns 2 with found false.
int CGridSpread::FindRow(int32_t price, bool& found) const {
  int low = 0, high = static_cast<int>(rows_.size());
  while (low < high) {
    const int middle = (low + high) / 2;
    if (rows_[static_cast<size_t>(middle)].price == price) {
      found = true;
      return middle;
    }
    if (rows_[static_cast<size_t>(middle)].price > price) low = middle + 1;
    else high = middle;
  }
  found = false;
  return low;
}

// Leaves previousTotal_ alone; a caller that starts a new list has to zero it as well.
void CGridSpread::ClearLevels() {
  memset(lastRecord_, 0, sizeof lastRecord_);
  memset(lastTick_, 0, sizeof lastTick_);
  rows_.clear();
  rows_.shrink_to_fit();
}

// Adds ticks to the rows. Outside the Hong Kong class a tick carries the day's running volume, so
// what traded is the difference from previousTotal_: totals of 100, 250 and 250 give 100, then
// 150, then a skipped tick. For Hong Kong a tick carries its own volume, so the totals are zeroed
// before each one and the whole figure counts.
void CGridSpread::AddTicks(const StockTick* ticks, int count) {
  if (!ticks || count <= 0 || !m_pStock) return;
  const KindRecord* kind = GetKindInfo(m_pStock->codeInfo.type);
  const int dayLength = kind && kind->totalMinutes ? kind->totalMinutes : 240;
  const bool perTrade = GetMarketClass(m_pStock->codeInfo.type) == MarketClass::HongKong;
  for (int i = 0; i < count; ++i) {
    const StockTick& tick = ticks[i];
    if (tick.price == 0) continue;
    StockTick last;
    memcpy(&last, lastTick_, sizeof last);
    if (perTrade) {
      previousTotal_ = 0;
      last.volume = 0;
    }
    // An unchanged total means nothing traded. The exception is a tick at or after the end of the
    // session (the kind's totalMinutes, or 240 when it has none) whose price differs: it is let
    // through and can open a row with no volume.
    if (tick.volume == last.volume && !(tick.minute >= dayLength && tick.price != last.price)) continue;
    const int64_t increment = static_cast<int64_t>(tick.volume) - previousTotal_;
    bool found = false;
    const int at = FindRow(tick.price, found);
    if (!found) {
      try {
        rows_.insert(rows_.begin() + at, SpreadRow{tick.price, 0, 0, 0});
      } catch (const std::bad_alloc&) {
        CString line;
        line.Format("模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s", "Tessel", "GridSpread", 377,
                    "malloc memory fail...");
        WriteRunLog(line);
        // Stops at the tick that found no memory; the rows built so far are still shown.
        break;
      }
    }
    // Taken after the insert, which may move the vector's storage and would leave an earlier
    // reference dangling.
    SpreadRow& row = rows_[static_cast<size_t>(at)];
    row.volume += static_cast<int32_t>(increment);
    // A falling total lowers the row's volume, but the side volumes take nothing from it.
    const int32_t share = static_cast<int32_t>(std::max<int64_t>(0, increment));
    // The side is judged by distance: a price nearer the ask goes to outer, one nearer the bid to
    // inner. The difference is taken in 64 bits so it cannot overflow.
    const int64_t toAsk = llabs(static_cast<int64_t>(tick.price) - tick.ask);
    const int64_t toBid = llabs(static_cast<int64_t>(tick.price) - tick.bid);
    if (toAsk == toBid) {
      row.outer += share / 2;
      row.inner += share / 2;
    } else if (toAsk < toBid) {
      row.outer += share;
    } else {
      row.inner += share;
    }
    memcpy(lastTick_, &tick, sizeof tick);
    memcpy(lastRecord_ + 16, &tick.volume, 4);
    memcpy(lastRecord_ + 24, &tick.bid, 4);
    memcpy(lastRecord_ + 64, &tick.ask, 4);
    previousTotal_ = shareBase_ = tick.volume;
  }
  ShowRows();
}

// An entry is an 8-byte code, further data up to byte 32, then a record whose size depends on the
// code. The record is copied into a zero-filled buffer, so fields beyond a short record read as 0.
// If the running volume goes from 5000 to 5300 at a price equal to the ask, that row gains 300 in
// volume and 300 in outer.
void CGridSpread::AddRealTimeRecord(const BYTE* entry, int count) {
  if (!entry || !m_pStock) return;
  const CodeInfo& code = m_pStock->codeInfo;
  const bool futures = HasFuturesLayout(code);
  for (int i = 0; i < count; ++i) {
    CodeInfo entryCode;
    memcpy(&entryCode, entry, 8);
    const int size = GetRealTimeDataSize(&entryCode, 0);
    uint8_t record[164] = {};
    memcpy(record, entry + 32, static_cast<size_t>(std::max(0, std::min<int>(size, sizeof record))));
    const int32_t price = tabletext::Read<int32_t>(record, 12);
    const uint32_t volume = tabletext::Read<uint32_t>(record, 16);
    const int64_t increment = static_cast<int64_t>(volume) - previousTotal_;
    bool found = false;
    const int at = FindRow(price, found);
    if (!found) {
      // a price without new volume takes no row
      if (increment < 1) return;
      rows_.insert(rows_.begin() + at, SpreadRow{price, 0, 0, 0});
    }
    SpreadRow& row = rows_[static_cast<size_t>(at)];
    row.volume += static_cast<int32_t>(increment);
    // Index records add to the row's volume alone; their volume is not divided between bid and
    // ask.
    if (!IsIndexCode(code.type) && increment > 0) {
      const int32_t bid = tabletext::Read<int32_t>(record, futures ? 84 : 24);
      const int32_t ask = tabletext::Read<int32_t>(record, futures ? 124 : 64);
      const int64_t toAsk = llabs(static_cast<int64_t>(price) - ask), toBid = llabs(static_cast<int64_t>(price) - bid);
      const int32_t share = static_cast<int32_t>(increment);
      // On a tie outer takes the remainder, so the whole increment is placed: 101 gives inner 50
      // and outer 51.
      if (toAsk == toBid) {
        row.inner += share / 2;
        row.outer += share - share / 2;
      } else if (toAsk < toBid) {
        row.outer += share;
      } else {
        row.inner += share;
      }
      memcpy(lastRecord_, record, sizeof lastRecord_);
    }
    previousTotal_ = shareBase_ = volume;
    entry += 32 + size;
  }
  ShowRows();
}

// Without a window the rows are still kept and RowText can read them. With no rows no pages are
// built, but a current page is filled again.
void CGridSpread::ShowRows() {
  if (!GetSafeHwnd()) return;
  const int total = static_cast<int>(rows_.size()) + m_nFixedRowCount;
  if (total > m_nFixedRowCount) BuildPages(total, m_nFixedRowCount, 0);
  if (PAGEINFO* page = GetCurRowData()) FillPageRows(*page);
}

CString CGridSpread::RowText(int index, int columnId) const {
  CString text;
  if (index < 0 || index >= static_cast<int>(rows_.size()) || !m_pStock) return text;
  const SpreadRow& row = rows_[static_cast<size_t>(index)];
  const int lot = LotSize();
  // The percentage is of the sum over the rows, not of the total last received: 250 in a sum of
  // 1000 shows 25.00.
  int64_t sum = 0;
  for (const SpreadRow& one : rows_) sum += one.volume;
  switch (columnId) {
    case SpreadColumn::Price:
      return tabletext::Long(row.price, m_pStock->prevClose, GetPriceUnit(&m_pStock->codeInfo),
                             GetPriceDecimals(&m_pStock->codeInfo));
    case SpreadColumn::Volume:
      text.Format(" %d", row.volume / lot);
      return text;
    case SpreadColumn::Share:
      if (sum > 0) text.Format(" %4.2f  ", row.volume * 100.0 / static_cast<double>(sum));
      return text;
    case SpreadColumn::Outer:
      // the marks give the side columns the rise and fall colours
      if (sum > 0) text.Format("+%d", row.outer / lot);
      return text;
    case SpreadColumn::Inner:
      if (sum > 0) text.Format("-%d", row.inner / lot);
      return text;
    default:
      return text;
  }
}

void CGridSpread::DrawRow(int row, int pageRow, long, int, long) {
  // pageRow counts the heading rows too, so with one heading row, page row 1 shows rows_[0].
  const int index = pageRow - m_nFixedRowCount;
  if (index < 0 || index >= static_cast<int>(rows_.size()) || !m_pStock) return;
  for (int id :
       {SpreadColumn::Price, SpreadColumn::Volume, SpreadColumn::Share, SpreadColumn::Outer, SpreadColumn::Inner}) {
    const CString text = RowText(index, id);
    // Empty text ends the row. When the volumes sum to 0, the price and volume are written and the
    // three columns after them stay blank.
    if (text.IsEmpty()) break;
    SetCellText(CellTextRecord{row, id, text, static_cast<WORD>(SpreadCellFlags), 0});
  }
}

// Reorders rows_ itself. The sort is stable, so rows with equal keys keep their present order, and
// a column without a key leaves the order as it was. Share divides by the same shareBase_ for each
// row, so it orders the rows as Volume does.
void CGridSpread::SortRecords(int columnId) {
  auto key = [this, columnId](const SpreadRow& row) -> double {
    switch (columnId) {
      case SpreadColumn::Price:
        return row.price;
      case SpreadColumn::Volume:
        return row.volume;
      case SpreadColumn::Inner:
        return row.inner;
      case SpreadColumn::Outer:
        return row.outer;
      case SpreadColumn::Share:
        return shareBase_ ? row.volume * 100.0 / shareBase_ : 0;
      default:
        return 0;
    }
  };
  const bool ascending = IsSortAscending();
  std::stable_sort(rows_.begin(), rows_.end(), [&](const SpreadRow& a, const SpreadRow& b) {
    return ascending ? key(a) < key(b) : key(a) > key(b);
  });
  CGridTableDetailBase::SortRecords(columnId);
}

void CGridSpread::OnCommNotify(int kind, const BYTE* answer, size_t length) {
  if (kind != SpreadAnswerKind || !answer || length < 16 || !m_pStock) return;
  // its own answer though another page or pane asked after it (a frame's
  // refresh moves the program's serial on while the answer is under way)
  if (!TakesAnswer(answer, length)) return;
  const CodeInfo& code = m_pStock->codeInfo;
  if (GetMarketClass(code.type) == MarketClass::Forex) return;
  const uint16_t type = tabletext::Read<uint16_t>(answer, 0);
  // Real-time pushes are taken before the own-answer and header-code checks, which the tick list
  // and tick push must pass.
  if (type == answertype::Push) {
    // For Hong Kong previousTotal_ holds just the last tick's own volume, so the subtraction in
    // AddRealTimeRecord would not give what traded.
    if (GetMarketClass(code.type) == MarketClass::HongKong) return;
    const BYTE* entry = nullptr;
    if (FindStockRecords(answer, length, &entry, m_pStock, nullptr) < 0 || !entry) return;
    AddRealTimeRecord(entry, 1);
    return;
  }
  if (!IsOwnAnswer(answer, length, this)) return;
  CodeInfo head;
  memcpy(&head, answer + 8, 8);
  if (!::IsSameCode(head, code)) return;
  if (type == answertype::PushTicks) {
    const int offset = FindStockRecordOffset(answer, length, m_pStock);
    if (offset < 0) return;
    const size_t at = 20 + static_cast<size_t>(offset);
    const int32_t count = tabletext::Read<int32_t>(answer, static_cast<int>(at + 8));
    // The entry holds its tick count at byte 8 and 24-byte ticks from byte 12. A count that runs
    // past the answer drops the push whole.
    if (count < 1 || at + 12 + 24 * static_cast<size_t>(count) > length) return;
    std::vector<StockTick> ticks(static_cast<size_t>(count));
    memcpy(ticks.data(), answer + at + 12, 24 * ticks.size());
    AddTicks(ticks.data(), count);
  } else if (type == answertype::Ticks) {
    const int32_t count = tabletext::Read<int32_t>(answer, 16);
    const size_t fitting = count > 0 ? std::min<size_t>(static_cast<size_t>(count), (length - 20) / 24) : 0;
    // A tick list replaces the rows, where a push adds to them. previousTotal_ has to go back to 0
    // too, or the first tick would be measured against the old total.
    ClearLevels();
    previousTotal_ = 0;
    std::vector<StockTick> ticks(fitting);
    if (fitting) memcpy(ticks.data(), answer + 20, 24 * fitting);
    AddTicks(ticks.data(), static_cast<int>(fitting));
    // AddTicks returns before its own ShowRows when there are no ticks, so the page is refilled
    // here.
    if (!fitting) ShowRows();
  } else {
    return;
  }
  if (GetSafeHwnd()) Refresh();
}
