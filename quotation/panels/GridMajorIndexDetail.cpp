/*
 * Lists an index minute by minute with its value, change, rises and falls, volumes and amounts.
 * MakeAskData builds the request; OnCommNotify hands the answer to LoadMinutes, which rebuilds
 * m_minutes, and a real-time push to AddPushMinute, which may append one row. Both leave the
 * latest running totals in the m_last fields, from which the next push derives the volume and
 * amount of its own minute. DrawRow and SortRecords work on the same m_minutes, through CellTextOf
 * and GetSortValue.
 */
#include "quotation/panels/GridMajorIndexDetail.h"

#include <string.h>

#include <algorithm>

#include "platform/idtable.h"
#include "quotation/foundation/helpers/Drawing.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/grid/QuoteRequests.h"
#include "quotation/grid/TableAnswers.h"
#include "quotation/panels/QuoteTableBase.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

IMPLEMENT_DYNCREATE(CGridMajorIndexDetail, CGridTableDetailBase)

BEGIN_MESSAGE_MAP(CGridMajorIndexDetail, CGridTableDetailBase)
ON_WM_CREATE()
END_MESSAGE_MAP()

using tabletext::Double;
using tabletext::Long;
using tabletext::Read;

namespace {
constexpr int kIndexAnswerKind = 4;
constexpr WORD kIndexMinutes = answertype::IndexDetail, kIndexPush = answertype::Push;
constexpr int kIndexRecordSize = 16, kIndexRecordsAt = 20;
constexpr int32_t kIndexFiveMinuteKind = 103;
constexpr DWORD kIndexSmallScreenStyle = 0x80000;
constexpr DWORD kIndexMinuteRowsOption = 0x200000;
constexpr WORD kIndexCellFlags = 5;
// Offsets in a real-time push entry of an index.
constexpr int kIndexEntryTime = 8, kIndexEntryValue = 44, kIndexEntryVolume = 48, kIndexEntryAmount = 52,
              kIndexEntryRises = 56, kIndexEntryFalls = 58;
// Covers the furthest field read from an entry, the falls at bytes 58 and 59, with room to spare.
constexpr int kIndexEntrySize = 32 + 80;

// A null result makes SetStock use the instrument's own name.
const char* IndexNameOf(int id) {
  switch (id) {
    case 16:
      return "上证30";
    case 19:
    case 28:
      return "A股指数";
    case 20:
    case 29:
      return "B股指数";
    case 24:
      // Inside the range of the default case, but meant to go by the instrument's own name.
      return nullptr;
    case 25:
      return "深综合指";
    case 26:
    case 27:
    case 30:
    case 31:
    case 32:
      return "深证指数";
    default:
      // Reached within the range only by 17, 18, 21, 22 and 23; ids outside 16 to 32 have no name
      // here.
      return id >= 16 && id <= 32 ? "上证指数" : nullptr;
  }
}
}  // namespace

CGridMajorIndexDetail::CGridMajorIndexDetail() : CGridMajorIndexDetail(nullptr) {}

CGridMajorIndexDetail::CGridMajorIndexDetail(CWnd* owner) {
  // The owner is stored here because the base constructor is not given it.
  m_pOwnerWnd = owner;
  if (IsSmallScreen()) {
    SetRequestedGroups(1);
    m_dwGridStyle |= kIndexSmallScreenStyle;
  } else {
    SetRequestedGroups(2);
  }
}

int CGridMajorIndexDetail::OnCreate(LPCREATESTRUCT create) {
  if (CGridTableDetailBase::OnCreate(create) == -1) return -1;
  SetSectionCount(1);
  return 0;
}

void CGridMajorIndexDetail::ResetColumnMap(const CString& layout) {
  DeleteColumns(-1, -1);
  // Relies on the column ids being consecutive from Time to Volume, as DrawRow does; an id put
  // between them becomes a column in both places.
  for (int id = IndexDetailColumn::Time; id <= IndexDetailColumn::Volume; ++id) AddColumn(id);
  m_nFixedColCount = 1;  // the time stays while the others scroll
  CQVGridTable::ResetColumnMap(layout);
}

void CGridMajorIndexDetail::SetStock(const void* openRecord) {
  CGridTableDetailBase::SetStock(openRecord);
  // Without an instrument the former index name stays.
  if (!m_pStock) return;
  const char* name = IndexNameOf(GetIndexId(&m_pStock->codeInfo));
  m_indexName = name ? CString(name) : m_pStock->GetName();
}

// Reads the setting anew at each call, so a change takes effect with the next load or push, not on
// rows already kept.
bool CGridMajorIndexDetail::FiveMinutes() const { return Read<int32_t>(GetTableSetting(), 0) == kIndexFiveMinuteKind; }

RequestPacket CGridMajorIndexDetail::MakeAskData(BYTE serial, CArray<StockUserInfo*, StockUserInfo*>* rows,
                                                 std::vector<RequestPacket>*) {
  RequestPacket packet;
  if (!m_pStock) return packet;
  // Layout of the 28 bytes: type at 0, serial at 2, the grid's id at 4, the code at 8, a 1 at 16
  // and the code again at 20.
  packet.assign(28, 0);
  const uint16_t type = kIndexMinutes;
  memcpy(packet.data(), &type, 2);
  packet[2] = serial;
  const uint32_t key = platform::IdOf(this);
  memcpy(packet.data() + 4, &key, 4);
  memcpy(packet.data() + 8, &m_pStock->codeInfo, 8);
  packet[16] = 1;
  memcpy(packet.data() + 20, &m_pStock->codeInfo, 8);
  if (rows) rows->Add(m_pStock);
  // Each packet built replaces the noted serial, even if the caller does not send it.
  m_nAskSerial = serial;
  return packet;
}

void CGridMajorIndexDetail::OnCommNotify(int kind, const BYTE* answer, size_t length) {
  if (kind != kIndexAnswerKind || !answer || length < 16 || !m_pStock) return;
  // its own answer though another page or pane asked after it (a frame's
  // refresh moves the program's serial on while the answer is under way)
  if (!TakesAnswer(answer, length)) return;
  const uint16_t type = Read<uint16_t>(answer, 0);
  // Pushes are handled before the test for an own answer, which applies only to the replies to
  // this grid's requests.
  if (type == kIndexPush) {
    const BYTE* entry = nullptr;
    if (FindStockRecords(answer, length, &entry, m_pStock, nullptr) < 0 || !entry) return;
    AddPushMinute(entry, length - static_cast<size_t>(entry - answer));
    return;
  }
  if (type != kIndexMinutes || !IsOwnAnswer(answer, length, this) || length < static_cast<size_t>(kIndexRecordsAt))
    return;
  CodeInfo head;
  memcpy(&head, answer + 8, sizeof head);
  if (!::IsSameCode(head, m_pStock->codeInfo)) return;
  const int16_t count = Read<int16_t>(answer, 16);
  // The stated count is cut to the whole records received: 240 in an answer of 1620 bytes gives
  // (1620 - 20) / 16 = 100. A count of 0 or less becomes 0, and LoadMinutes then empties the
  // table.
  const int fitting = count > 0 ? static_cast<int>(std::min<size_t>(static_cast<size_t>(count),
                                                                    (length - kIndexRecordsAt) / kIndexRecordSize))
                                : 0;
  LoadMinutes(answer + kIndexRecordsAt, fitting);
}

void CGridMajorIndexDetail::LoadMinutes(const BYTE* records, int count) {
  m_minutes.clear();
  const bool five = FiveMinutes();
  const IndexMinuteRecord* previous = nullptr;
  for (int i = 0; i < count; ++i) {
    const BYTE* r = records + static_cast<size_t>(i) * kIndexRecordSize;
    IndexMinuteRecord minute{};
    minute.value = Read<int32_t>(r, 0);
    minute.totalVolume = Read<uint32_t>(r, 4);
    minute.totalAmount = Read<float>(r, 8);
    minute.rises = Read<int16_t>(r, 12);
    minute.falls = Read<int16_t>(r, 14);
    // A minute without volume or amount gets no row. The previous pointer stays where it was, so
    // the next row's differences span the gap.
    if (minute.totalVolume == 0 || minute.totalAmount == 0) continue;
    // In five-minute mode positions 0, 5, 10 and so on are kept, and the last one whatever its
    // place: 13 records leave 0, 5, 10 and 12.
    if (five && i % 5 != 0 && i != count - 1) continue;
    // The position in the answer, not in m_minutes, so skipped records do not shift the times.
    minute.time = static_cast<int16_t>(i);
    // The records carry running totals: 1000 followed by 1800 gives 800 for the later row. The
    // first row kept takes its whole total. In five-minute mode the difference covers the minutes
    // left out as well.
    minute.minuteVolume = previous ? minute.totalVolume - previous->totalVolume : minute.totalVolume;
    minute.minuteAmount = previous ? minute.totalAmount - previous->totalAmount : minute.totalAmount;
    m_minutes.push_back(minute);
    // Taken afresh after each push_back, because a growing vector may move its elements and leave
    // an older pointer dangling.
    previous = &m_minutes.back();
  }
  // The last row kept gives AddPushMinute its starting totals.
  if (!m_minutes.empty()) {
    const IndexMinuteRecord& last = m_minutes.back();
    m_lastValue = last.value;
    m_lastVolume = last.totalVolume;
    m_lastAmount = last.totalAmount;
    m_lastRises = last.rises;
    m_lastFalls = last.falls;
  }
  ResetRows();
}

void CGridMajorIndexDetail::AddPushMinute(const BYTE* entry, size_t length) {
  if (!entry || !m_pStock) return;
  uint8_t bytes[kIndexEntrySize] = {};
  // Copies at most the buffer's size; bytes missing from a short entry read as zero.
  memcpy(bytes, entry, std::min<size_t>(length, sizeof bytes));
  const uint32_t volume = Read<uint32_t>(bytes, kIndexEntryVolume);
  const int16_t time = Read<int16_t>(bytes, kIndexEntryTime);
  // An unchanged running volume means no new trade, so there is no row to add.
  if (volume == m_lastVolume) return;
  // The first push of a minute makes its row. Later ones return before the m_last fields move, so
  // their volume is counted in the next row.
  if (!m_minutes.empty() && m_minutes.back().time == time) return;
  // Minutes 11 to 14 are passed over in five-minute mode, and their volume shows up in the row of
  // minute 15, again because the last totals were not touched.
  if (FiveMinutes() && time % 5 != 0) return;
  IndexMinuteRecord minute{};
  minute.time = time;
  minute.value = Read<int32_t>(bytes, kIndexEntryValue);
  minute.totalVolume = volume;
  minute.totalAmount = Read<float>(bytes, kIndexEntryAmount);
  minute.rises = Read<int16_t>(bytes, kIndexEntryRises);
  minute.falls = Read<int16_t>(bytes, kIndexEntryFalls);
  // Both differences have to be taken before the m_last fields below are overwritten.
  minute.minuteVolume = volume - m_lastVolume;
  minute.minuteAmount = minute.totalAmount - m_lastAmount;
  m_lastValue = minute.value;
  m_lastVolume = volume;
  m_lastAmount = minute.totalAmount;
  m_lastRises = minute.rises;
  m_lastFalls = minute.falls;
  m_minutes.push_back(minute);
  ShowAppendedRecord(static_cast<int>(m_minutes.size()));
}

void CGridMajorIndexDetail::ResetRows() {
  GridTableInit setup;
  setup.options = kIndexMinuteRowsOption;
  // Uses the size of m_minutes, so the rows have to be loaded first.
  setup.rows = static_cast<int>(m_minutes.size());
  InitTable(setup);
}

CString CGridMajorIndexDetail::CellTextOf(int index, int columnId) {
  CString text;
  if (!m_pStock || index < 0 || index >= static_cast<int>(m_minutes.size())) return text;
  IndexMinuteRecord& minute = m_minutes[static_cast<size_t>(index)];
  const CodeInfo& code = m_pStock->codeInfo;
  const int unit = GetPriceUnit(&code), decimals = GetPriceDecimals(&code);
  const long close = m_pStock->prevClose;
  // A missing value is filled from the row before, or from the previous close in the first row. It
  // is written into the record itself, so the sort and the next row see it too.
  if (minute.value == 0) minute.value = index > 0 ? m_minutes[static_cast<size_t>(index) - 1].value : close;
  switch (columnId) {
    case IndexDetailColumn::Time: {
      int roll = 0;
      // The trading minute becomes a clock time in minutes since midnight: 570 prints as 09:30.
      const int clock = TrendIndexToMinute(code.type, minute.time, roll);
      text.Format("%02d:%02d", clock / 60, clock % 60);
      return text;
    }
    case IndexDetailColumn::Value:
      return Long(minute.value, close, unit, decimals);
    case IndexDetailColumn::Change:
      // The difference is compared with 0, not with the close, because it is already relative.
      return Long(minute.value - close, 0, unit, decimals);
    case IndexDetailColumn::Percent:
      // A zero close would have to serve as the unit of the percentage, so this case shows zero
      // instead.
      if (minute.value == 0 || close == 0) return Long(0, 0, unit, decimals);
      // A value of 3030 on a close of 3000 gives 30 * 100 = 3000 over 3000, that is 1 percent.
      return Double(static_cast<double>(minute.value - close) * 100, 0, static_cast<int>(close), decimals);
    case IndexDetailColumn::Rises:
      return Long(minute.rises, 0, 1, 0);
    case IndexDetailColumn::Falls:
      return Long(minute.falls, 0, 1, 0);
    case IndexDetailColumn::TotalAmount:
      return Double(static_cast<double>(minute.totalAmount) * 100 / 10000, 0, 1, decimals);
    case IndexDetailColumn::Amount:
      return Double(static_cast<double>(minute.minuteAmount) / 10000, 0, 1, decimals);
    case IndexDetailColumn::TotalVolume:
      return Double(minute.totalVolume, 0, 100, 0);
    case IndexDetailColumn::Volume:
      return Double(minute.minuteVolume, 0, 100, 0);
    default:
      return text;
  }
}

void CGridMajorIndexDetail::DrawRow(int row, int pageRow, long, int, long) {
  // Takes off the fixed rows counted in pageRow; an index outside m_minutes draws nothing.
  const int index = pageRow - m_nFixedRowCount;
  if (!m_pStock || index < 0 || index >= static_cast<int>(m_minutes.size())) return;
  for (int id = IndexDetailColumn::Time; id <= IndexDetailColumn::Volume; ++id)
    SetCellText(CellTextRecord{row, id, CellTextOf(index, id), kIndexCellFlags, 0});
}

double CGridMajorIndexDetail::GetSortValue(const IndexMinuteRecord& minute, int columnId) const {
  // Without an instrument the close counts as 0, so change and percent then sort by the plain
  // value.
  const double close = m_pStock ? m_pStock->prevClose : 0;
  switch (columnId) {
    case IndexDetailColumn::Time:
      return minute.time;
    case IndexDetailColumn::Value:
      return minute.value;
    case IndexDetailColumn::Change:
      return minute.value - close;
    case IndexDetailColumn::Percent:
      // Not divided by the close: it is the same for each row, so leaving it out does not alter
      // the order.
      return (minute.value - close) * 100;
    case IndexDetailColumn::Rises:
      return minute.rises;
    case IndexDetailColumn::Falls:
      return minute.falls;
    case IndexDetailColumn::TotalAmount:
      return minute.totalAmount;
    case IndexDetailColumn::Amount:
      return minute.minuteAmount;
    case IndexDetailColumn::TotalVolume:
      return minute.totalVolume;
    case IndexDetailColumn::Volume:
      return minute.minuteVolume;
    default:
      return 0;
  }
}

void CGridMajorIndexDetail::SortRecords(int columnId) {
  const bool ascending = IsSortAscending();
  // Stable, so rows with equal keys, such as the same number of rises, keep the order they had.
  // The minute volumes and amounts are stored in the records and move with them.
  std::stable_sort(m_minutes.begin(), m_minutes.end(), [&](const IndexMinuteRecord& a, const IndexMinuteRecord& b) {
    return ascending ? GetSortValue(a, columnId) < GetSortValue(b, columnId)
                     : GetSortValue(a, columnId) > GetSortValue(b, columnId);
  });
  CGridTableDetailBase::SortRecords(columnId);
}
