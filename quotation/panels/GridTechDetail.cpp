/*
 * Loads price bars in portions and shows them as table rows. MakeAskData sends m_request, whose
 * start field counts the bars received so far; OnCommNotify checks the answer, advances that field
 * and hands the bars to MergeBars. There m_loaded is kept clean and in date order, and m_shown is
 * rebuilt from it with the averages, so sorting touches m_shown alone. m_moreWanted decides
 * whether RefreshData asks again, and m_rememberedRow brings the view back near its old place
 * after older bars have come in. SetStock must run first, as it supplies both instrument and
 * period.
 */
#include "quotation/panels/GridTechDetail.h"

#include <string.h>

#include <algorithm>

#include "platform/idtable.h"
#include "quotation/foundation/helpers/Drawing.h"
#include "quotation/foundation/helpers/Periods.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/grid/QuoteRequests.h"
#include "quotation/grid/TableAnswers.h"
#include "quotation/panels/QuoteTableBase.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

IMPLEMENT_DYNCREATE(CGridTechDetail, CGridTableDetailBase)

using tabletext::Double;
using tabletext::Long;
using tabletext::Read;

namespace {
constexpr int kBarAnswerKind = 4;
constexpr WORD kBarDayBars = answertype::History, kBarPeriodBars = answertype::HistoryAnalysis;
constexpr int kBarRequestSize = 44, kBarPeriodRequestAt = 20;
// The period request: multiplier, counter, start, bars wanted, type, code.
constexpr int kBarMultiplierAt = 0, kBarCounterAt = 2, kBarStartAt = 4, kBarWantedAt = 8, kBarTypeAt = 10,
              kBarCodeAt = 12;
constexpr int kBarAnswerBarSize = 32, kBarsAt = 20;
constexpr int kBarFewestBars = 24, kBarDefaultBars = 50;
// Flag bit of a bar that may open a date but never replaces a bar already held for it.
constexpr int16_t kBarProvisional = 0x800;
constexpr DWORD kBarSmallScreenStyle = 0x80000;
constexpr DWORD kBarRowsOption = 0x100000;
constexpr WORD kBarCellFlags = 5;
constexpr int kBarAveraged = 5;
constexpr int kBarMultiKindAt = 8;  // the open record's third 32-bit field
// The periods whose bars carry a time of day.
bool BarIsMinutePeriod(int period, int multiKind) {
  // Period 9 counts as a minute period only when the open record's multiKind is 1.
  return (period >= 1 && period <= 5) || (period == 9 && multiKind == 1);
}
}  // namespace

CGridTechDetail::CGridTechDetail() : CGridTechDetail(nullptr) {}

CGridTechDetail::CGridTechDetail(CWnd* owner) {
  m_pOwnerWnd = owner;
  // The groups are requested here because the base's OnCreate reads the number when the window is
  // made.
  if (IsSmallScreen()) {
    SetRequestedGroups(1);
    m_dwGridStyle |= kBarSmallScreenStyle;
  } else {
    SetRequestedGroups(2);
  }
  SetHelpID("[F1日线成交明细]");
}

void CGridTechDetail::ResetColumnMap(const CString& layout) {
  DeleteColumns(-1, -1);
  for (int id : {DayDetailColumn::Time, DayDetailColumn::Change, DayDetailColumn::Open, DayDetailColumn::High,
                 DayDetailColumn::Low, DayDetailColumn::Close, DayDetailColumn::Volume, DayDetailColumn::AverageClose,
                 DayDetailColumn::AverageVolume})
    AddColumn(id);
  m_nFixedColCount = 1;  // the time stays while the others scroll
  CQVGridTable::ResetColumnMap(layout);
}

void CGridTechDetail::SetStock(const void* openRecord) {
  // The base goes first: the period below is read from the setting it stores. With a null record
  // the setting is unchanged, yet the request still starts over.
  CGridTableDetailBase::SetStock(openRecord);
  const int32_t start = -1;
  memset(m_request, 0, sizeof m_request);
  memcpy(m_request + kBarStartAt, &start, 4);
  m_moreWanted = true;
  m_rememberedRow = -1;
  m_period = GetTableSetting()[kSettingKindOffset];
  PeriodInfo info;
  if (GetPeriodInfo(m_period, info)) m_periodName = info.name;
}

// -1 after SetStock, 0 once the first request is built, then the number of bars received.
int32_t CGridTechDetail::GetStartPosition() const { return Read<int32_t>(m_request, kBarStartAt); }

RequestPacket CGridTechDetail::MakeAskData(BYTE serial, CArray<StockUserInfo*, StockUserInfo*>* rows,
                                           std::vector<RequestPacket>*) {
  RequestPacket packet;
  if (!m_pStock) return packet;
  PeriodInfo info;
  GetPeriodInfo(m_period, info);
  memcpy(m_request + kBarMultiplierAt, &info.multiplier, 2);
  memcpy(m_request + kBarTypeAt, &info.dataType, 2);
  memcpy(m_request + kBarCodeAt, &m_pStock->codeInfo, 8);
  int32_t start = GetStartPosition();
  int wanted = 0;
  if (start > 0) {
    wanted = std::max(0, m_nRowCount - m_nFixedRowCount);
  } else {
    start = 0;
    // Turns the initial -1 into 0, since OnCommNotify adds the received bars to this field: 120
    // bars must give 120, not 119.
    memcpy(m_request + kBarStartAt, &start, 4);
    CRect client(0, 0, 0, 0);
    if (GetSafeHwnd()) GetClientRect(&client);
    const int rowHeight = std::max(1, m_nDefaultRowHeight);
    // Three screenfuls: a client height of 400, 2 groups and rows of 20 give 400 * 2 * 3 / 20 =
    // 120 bars. Without a window the height is 0 and the default below applies.
    wanted = client.Height() * std::max<int>(1, m_nSectionCount) * 3 / rowHeight;
  }
  // Small results jump to the default: 23 becomes 50, while 24 stays 24.
  if (wanted < kBarFewestBars) wanted = kBarDefaultBars;
  const int16_t count = static_cast<int16_t>(wanted);
  memcpy(m_request + kBarWantedAt, &count, 2);
  packet.assign(kBarRequestSize, 0);
  const uint16_t type = kBarPeriodBars;
  memcpy(packet.data(), &type, 2);
  packet[2] = serial;
  const uint32_t key = platform::IdOf(this);
  memcpy(packet.data() + 4, &key, 4);
  memcpy(packet.data() + 8, &m_pStock->codeInfo, 8);
  packet[16] = 3;
  // The 20-byte period request fills bytes 20 to 39; the last four stay zero.
  memcpy(packet.data() + kBarPeriodRequestAt, m_request, sizeof m_request);
  if (rows) rows->Add(m_pStock);
  m_nAskSerial = serial;
  return packet;
}

void CGridTechDetail::RefreshData() {
  // The flag drops only when an answer is accepted, so until then another call asks again.
  if (m_moreWanted) RequestRealTimeData();
}

void CGridTechDetail::OnPageKey(UINT key) {
  PAGEINFO* page = GetCurRowData();
  // Taken before the page moves, so it holds the first row of the page being left. From then on
  // GetPagingOption returns 0.
  m_rememberedRow = page ? page->firstRow : -1;
  if (key == VK_NEXT && m_nCurPage >= m_nPageCount - 1) return;  // the last page stays
  // There is no page above the first, so the key only asks for older bars.
  if (key == VK_PRIOR && m_nCurPage <= 0) {
    m_moreWanted = true;
    RefreshData();
    return;
  }
  CGridTableDetailBase::OnPageKey(key);
  // Asks one page ahead: moving up from page 2 to page 1 already wants more bars, from 3 to 2 does
  // not.
  if ((key == VK_PRIOR && m_nCurPage <= 1) || key == VK_HOME) m_moreWanted = true;
  if (GetCurRowData()) SetFocusCell(m_nFixedRowCount, m_nFixedColCount);
  RefreshData();
}

void CGridTechDetail::OnCommNotify(int kind, const BYTE* answer, size_t length) {
  if (kind != kBarAnswerKind || !answer || length < static_cast<size_t>(kBarsAt) || !m_pStock) return;
  // its own answer though another page or pane asked after it (a frame's
  // refresh moves the program's serial on while the answer is under way)
  if (!TakesAnswer(answer, length)) return;
  const uint16_t type = Read<uint16_t>(answer, 0);
  if ((type != kBarDayBars && type != kBarPeriodBars) || !IsOwnAnswer(answer, length, this)) return;
  CodeInfo head;
  memcpy(&head, answer + 8, sizeof head);
  if (!::IsSameCode(head, m_pStock->codeInfo)) return;
  // An answer without bars clears the flag too, so asking stops until a paging key sets it again.
  m_moreWanted = false;
  const int32_t count = Read<int32_t>(answer, 16);
  // The stated count is capped by the bytes present: with 340 bytes and a count of 12, (340 - 20)
  // / 32 gives 10 bars. A zero or negative count gives none.
  const int fitting =
      count > 0 ? static_cast<int>(std::min<size_t>(static_cast<size_t>(count), (length - kBarsAt) / kBarAnswerBarSize))
                : 0;
  const int16_t counter = static_cast<int16_t>(Read<int16_t>(m_request, kBarCounterAt) + fitting);
  memcpy(m_request + kBarCounterAt, &counter, 2);
  // Counts bars as received, including those MergeBars drops or merges, because the next request
  // continues behind them.
  const int32_t start = GetStartPosition() + fitting;
  memcpy(m_request + kBarStartAt, &start, 4);
  MergeBars(answer + kBarsAt, fitting);
}

void CGridTechDetail::MergeBars(const BYTE* records, int count) {
  // New bars go behind the held ones and the sort is stable, so among bars of equal date the newer
  // arrival comes later and can replace the earlier.
  std::vector<store::StockDay> joined = m_loaded;
  for (int i = 0; i < count; ++i) {
    // Only 32 bytes are copied in; the braces zero the rest of the record.
    store::StockDay day{};
    memcpy(&day, records + static_cast<size_t>(i) * kBarAnswerBarSize, kBarAnswerBarSize);
    joined.push_back(day);
  }
  // the first answer too: a bar without prices is never shown
  std::stable_sort(joined.begin(), joined.end(),
                   [](const store::StockDay& a, const store::StockDay& b) { return a.date < b.date; });
  std::vector<store::StockDay> merged;
  for (const store::StockDay& day : joined) {
    if (day.date == 0 || day.open <= 0 || day.high <= 0 || day.low <= 0 || day.close <= 0) continue;
    if (!merged.empty() && merged.back().date == day.date) {
      if (!(day.flags & kBarProvisional)) merged.back() = day;
      continue;
    }
    merged.push_back(day);
  }
  m_loaded.swap(merged);
  const int before = static_cast<int>(m_shown.size());
  // Rebuilt in date order, since each average needs its neighbours. The first four bars have too
  // few before them and keep their own close and volume as averages.
  m_shown.clear();
  for (const store::StockDay& day : m_loaded)
    m_shown.push_back(ShownBar{day, day.close, static_cast<int32_t>(day.volume)});
  // Closes of 1000, 1010, 1020, 1030 and 1040 sum to 5100 and average 1020; the division drops any
  // fraction. The 64-bit sums keep five large values from overflowing.
  for (size_t i = kBarAveraged - 1; i < m_shown.size(); ++i) {
    int64_t closes = 0, volumes = 0;
    for (size_t j = i + 1 - kBarAveraged; j <= i; ++j) {
      closes += m_shown[j].day.close;
      volumes += m_shown[j].day.volume;
    }
    m_shown[i].averageClose = static_cast<int32_t>(closes / kBarAveraged);
    m_shown[i].averageVolume = static_cast<int32_t>(volumes / kBarAveraged);
  }
  // Older bars push the rows down. Growing from 100 to 160 bars moves row 1 to 1 + 160 - 100 - 1 =
  // 60, which with one fixed row is the newest of the 60 added.
  if (m_rememberedRow >= 0) m_rememberedRow += static_cast<int>(m_shown.size()) - before - 1;
  ShowBars();
}

void CGridTechDetail::ShowBars() {
  GridTableInit setup;
  setup.options = kBarRowsOption;
  setup.rows = static_cast<int>(m_shown.size());
  InitTable(setup);
  // Must follow InitTable, which resets the rows and with them the page shown.
  if (m_rememberedRow > 0) {
    GoToRow(m_rememberedRow, 1);
    SetFocusCell(m_nFixedRowCount, m_nFixedColCount);
  }
}

CString CGridTechDetail::CellTextOf(int index, int columnId) const {
  CString text;
  if (!m_pStock || index < 0 || index >= static_cast<int>(m_shown.size())) return text;
  const ShownBar& bar = m_shown[static_cast<size_t>(index)];
  const CodeInfo& code = m_pStock->codeInfo;
  const int unit = GetPriceUnit(&code), decimals = GetPriceDecimals(&code);
  const long close = m_pStock->prevClose;
  switch (columnId) {
    case DayDetailColumn::Time: {
      const int multiKind = Read<int32_t>(GetTableSetting(), kBarMultiKindAt) == 1 ? 1 : 0;
      const int32_t date = bar.day.date;
      // A minute bar dated 501021530 reads 2015/01/02 15:30; a day bar dated 20150102 reads
      // 2015/01/02.
      if (BarIsMinutePeriod(m_period, multiKind)) {
        // YMMDDhhmm with the last digit of the year first
        text.Format("%03d%01d/%02d/%02d %02d:%02d", 201, date / 100000000, date / 1000000 % 100, date / 10000 % 100,
                    date / 100 % 100, date % 100);
      } else {
        text.Format("%04d/%02d/%02d", date / 10000, date / 100 % 100, date % 100);
      }
      return text;
    }
    case DayDetailColumn::Change:
      // Change within the bar, from its open to its close, not against the bar before.
      return Long(bar.day.close - bar.day.open, 0, unit, decimals);
    case DayDetailColumn::Open:
      return Long(bar.day.open, close, unit, decimals);
    case DayDetailColumn::High:
      return Long(bar.day.high, close, unit, decimals);
    case DayDetailColumn::Low:
      return Long(bar.day.low, close, unit, decimals);
    case DayDetailColumn::Close:
      return Long(bar.day.close, close, unit, decimals);
    case DayDetailColumn::Volume:
      return Double(bar.day.volume, 0, 1, 0);
    case DayDetailColumn::AverageClose:
      return Long(bar.averageClose, 0, unit, decimals);
    case DayDetailColumn::AverageVolume:
      return Double(bar.averageVolume, 0, 1, 0);
    default:
      return text;
  }
}

void CGridTechDetail::DrawRow(int row, int pageRow, long, int, long) {
  // Page rows count the fixed rows, so with one fixed row page row 1 is bar 0. Beyond the bars the
  // cells stay as FillPageRows cleared them.
  const int index = pageRow - m_nFixedRowCount;
  if (!m_pStock || index < 0 || index >= static_cast<int>(m_shown.size())) return;
  for (int id : {DayDetailColumn::Time, DayDetailColumn::Change, DayDetailColumn::Open, DayDetailColumn::High,
                 DayDetailColumn::Low, DayDetailColumn::Close, DayDetailColumn::Volume, DayDetailColumn::AverageClose,
                 DayDetailColumn::AverageVolume})
    SetCellText(CellTextRecord{row, id, CellTextOf(index, id), kBarCellFlags, 0});
}

double CGridTechDetail::GetSortValue(const ShownBar& bar, int columnId) const {
  switch (columnId) {
    case DayDetailColumn::Time:
      return bar.day.date;
    case DayDetailColumn::Change:
      // Widened before subtracting, so the difference cannot overflow an integer.
      return static_cast<double>(bar.day.close) - bar.day.open;
    case DayDetailColumn::Open:
      return bar.day.open;
    case DayDetailColumn::High:
      return bar.day.high;
    case DayDetailColumn::Low:
      return bar.day.low;
    case DayDetailColumn::Close:
      return bar.day.close;
    case DayDetailColumn::Volume:
      return bar.day.volume;
    case DayDetailColumn::AverageClose:
      return bar.averageClose;
    case DayDetailColumn::AverageVolume:
      return bar.averageVolume;
    default:
      // Equal for every bar, so the stable sort leaves the order as it is for an unknown column.
      return 0;
  }
}

void CGridTechDetail::SortRecords(int columnId) {
  const bool ascending = IsSortAscending();
  std::stable_sort(m_shown.begin(), m_shown.end(), [&](const ShownBar& a, const ShownBar& b) {
    // Both directions compare strictly, so bars with equal values keep their present order.
    return ascending ? GetSortValue(a, columnId) < GetSortValue(b, columnId)
                     : GetSortValue(a, columnId) > GetSortValue(b, columnId);
  });
  // Redraws the current page, so it has to follow the sort.
  CGridTableDetailBase::SortRecords(columnId);
}
