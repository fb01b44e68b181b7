#include "quotation/panels/GridTrendDetail.h"

#include <string.h>

#include <algorithm>
#include <utility>

#include "platform/idtable.h"
#include "quotation/chart/RequestBatch.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/grid/QuoteRequests.h"
#include "quotation/grid/TableAnswers.h"
#include "quotation/panels/QuoteTableBase.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

IMPLEMENT_DYNCREATE(CGridTrendDetail, CGridTableDetailBase)

using tabletext::Double;
using tabletext::Long;
using tabletext::Read;

namespace {
constexpr int kTickAnswerKind = 4;
constexpr WORD kTickAnswer = answertype::Ticks, kTickPush = answertype::PushTicks, kTickRealTimePush = answertype::Push;
constexpr WORD kTickCellFlags = 5;  // by column id, redrawn
constexpr DWORD kTickRowsOption = 0x80000;
constexpr int kTickForexGroups = 3;
constexpr uint16_t kTickHongKongAllTicksBourse = 0x2300;
constexpr int kTickHongKongPlainMark = 'A';
// Offsets in a real-time push entry (the code, the 24-byte common part,
// then the record).
constexpr int kTickEntryMinute = 8, kTickEntrySecond = 10, kTickEntryPrice = 44, kTickEntryTotal = 48;
constexpr int kTickEntryInterest = 52, kTickStockBid = 56, kTickStockAsk = 96, kTickFuturesBid = 116,
              kTickFuturesAsk = 156;
constexpr int kTickLargestEntry = 32 + 164;

uint8_t TickDirection(const StockTick& tick) { return tick.price >= tick.ask ? 1 : 0; }

// Whether `later` comes before `earlier` within one hour of the day (its
// minute earlier, or the same minute and its second earlier).
bool TickEarlierInSameHour(short type, const StockTick& earlier, const StockTick& later) {
  CTime first, second;
  if (!MinuteIndexToTime(first, type, earlier.minute, 0) || !MinuteIndexToTime(second, type, later.minute, 0))
    return false;
  if (first.GetHour() != second.GetHour()) return false;
  if (second.GetMinute() != first.GetMinute()) return second.GetMinute() < first.GetMinute();
  return later.seconds < earlier.seconds;
}

bool TickSameMoment(const StockTick& a, const StockTick& b) {
  return a.minute == b.minute && a.seconds == b.seconds && a.price == b.price;
}
}  // namespace

CGridTrendDetail::CGridTrendDetail() : CGridTrendDetail(nullptr) {}

CGridTrendDetail::CGridTrendDetail(CWnd* owner) {
  m_pOwnerWnd = owner;
  SetHelpID("[F1分笔成交明细]");
}

void CGridTrendDetail::ClearRecords() {
  m_ticks.clear();
  m_ticks.shrink_to_fit();
}

bool CGridTrendDetail::ShowsInterest() const {
  if (!m_pStock) return false;
  const CodeInfo& code = m_pStock->codeInfo;
  const uint16_t market = GetMarketClass(code.type);
  if (market == MarketClass::Futures) return true;
  return market == MarketClass::Gold && !IsListedSpotCode(code) &&
         GetMarketBourse(code.type) != Bourse::InternationalGold;
}

void CGridTrendDetail::ResetColumnMap(const CString& layout) {
  DeleteColumns(-1, -1);
  AddColumn(TickDetailColumn::Time);
  AddColumn(TickDetailColumn::Price);
  if (m_pStock && GetMarketClass(m_pStock->codeInfo.type) == MarketClass::Forex) {
    SetSectionCount(kTickForexGroups);
  } else if (m_pStock) {
    AddColumn(TickDetailColumn::Volume);
    const CodeInfo& code = m_pStock->codeInfo;
    if (GetMarketClass(code.type) == MarketClass::Futures || IsDeferredContract(code.type, code.code)) {
      AddColumn(TickDetailColumn::InterestChange);
      AddColumn(TickDetailColumn::OpenClose);
    }
  }
  CQVGridTable::ResetColumnMap(layout);
}

void CGridTrendDetail::SetStock(const void* openRecord) {
  CGridTableDetailBase::SetStock(openRecord);
  if (m_pStock) m_lotSize = std::max(1, GetLotSize(&m_pStock->codeInfo, 0));
}

RequestPacket CGridTrendDetail::MakeAskData(BYTE serial, CArray<StockUserInfo*, StockUserInfo*>* rows,
                                            std::vector<RequestPacket>* extras) {
  RequestPacket packet;
  if (!m_pStock) return packet;
  auto make = [&](uint16_t type) { return InstrumentRequest(type, serial); };
  packet = make(kTickAnswer);
  if (rows) rows->Add(m_pStock);
  if (extras && GetMarketClass(m_pStock->codeInfo.type) == MarketClass::HongKong) extras->push_back(make(kTickPush));
  return packet;
}

void CGridTrendDetail::OnCommNotify(int kind, const BYTE* answer, size_t length) {
  if (kind != kTickAnswerKind || !answer || length < 16 || !m_pStock) return;
  // its own answer though another page or pane asked after it (a frame's
  // refresh moves the program's serial on while the answer is under way)
  if (!TakesAnswer(answer, length)) return;
  const uint16_t type = Read<uint16_t>(answer, 0);
  if (type == kTickRealTimePush) {
    const BYTE* entry = nullptr;
    if (FindStockRecords(answer, length, &entry, m_pStock, nullptr) < 0 || !entry) return;
    AddPushTick(entry, length - static_cast<size_t>(entry - answer));
    return;
  }
  if (type == kTickPush) {
    const int offset = FindStockRecordOffset(answer, length, m_pStock);
    if (offset < 0) return;
    const size_t at = 20 + static_cast<size_t>(offset);
    if (at + 12 > length) return;
    const int32_t count = Read<int32_t>(answer, static_cast<int>(at + 8));
    if (count < 1) return;
    const size_t fitting = std::min<size_t>(static_cast<size_t>(count), (length - at - 12) / sizeof(StockTick));
    std::vector<StockTick> ticks(fitting);
    if (fitting) memcpy(ticks.data(), answer + at + 12, sizeof(StockTick) * fitting);
    AddPushedTicks(ticks.data(), static_cast<int>(fitting));
    return;
  }
  if (type != kTickAnswer || !IsOwnAnswer(answer, length, this) || length < 20) return;
  CodeInfo head;
  memcpy(&head, answer + 8, sizeof head);
  if (!::IsSameCode(head, m_pStock->codeInfo)) return;
  const int32_t count = Read<int32_t>(answer, 16);
  if (count < 1) return;
  const size_t fitting = std::min<size_t>(static_cast<size_t>(count), (length - 20) / sizeof(StockTick));
  std::vector<StockTick> ticks(fitting);
  if (fitting) memcpy(ticks.data(), answer + 20, sizeof(StockTick) * fitting);
  LoadTicks(ticks.data(), static_cast<int>(fitting));
}

void CGridTrendDetail::LoadTicks(const StockTick* ticks, int count) {
  if (!m_pStock || !ticks || count < 1) return;
  ClearRecords();
  const CodeInfo& code = m_pStock->codeInfo;
  const uint16_t market = GetMarketClass(code.type);
  auto take = [&](StockTick tick) {
    tick.direction = TickDirection(tick);
    m_ticks.push_back(tick);
  };
  if (market == MarketClass::HongKong) {
    const bool zeros = GetMarketBourse(code.type) == kTickHongKongAllTicksBourse;
    for (int i = 0; i < count; ++i)
      if (ticks[i].volume != 0 || zeros) take(ticks[i]);
    m_lastTotal = 0;
  } else if (market == MarketClass::Forex) {
    for (int i = 0; i < count; ++i)
      if (i == 0 || ticks[i].minute >= ticks[i - 1].minute) take(ticks[i]);
    m_lastTotal = 0;
  } else {
    const KindRecord* kindRecord = GetKindInfo(code.type);
    const StockTick* last = nullptr;  // the reference record walking along
    for (int i = 0; i < count; ++i) {
      const StockTick& tick = ticks[i];
      if (last && tick.volume != last->volume &&
          static_cast<uint32_t>(tick.volume - last->volume) < static_cast<uint32_t>(m_lotSize)) {
        last = &tick;  // less than a lot traded since
        continue;
      }
      if ((last && tick.volume == last->volume) || tick.volume == 0) {
        // a record without new volume is taken only as the day's closing
        // price after the trading minutes
        if ((last && last->price == tick.price) || !kindRecord || tick.minute < kindRecord->totalMinutes) {
          last = &tick;
          continue;
        }
      }
      if (last && (TickSameMoment(*last, tick) || TickEarlierInSameHour(code.type, *last, tick))) continue;
      StockTick copy = tick;
      if (last) {
        if (copy.volume < last->volume) continue;
        copy.volume = tick.volume - last->volume;
      }
      last = &tick;
      take(copy);
    }
    m_lastTotal = ticks[count - 1].volume;
  }
  ResetRows();
}

void CGridTrendDetail::AddPushTick(const BYTE* entry, size_t length) {
  if (!m_pStock || !entry) return;
  CodeInfo entryCode;
  if (length < sizeof entryCode) return;
  memcpy(&entryCode, entry, sizeof entryCode);
  const int size = GetRealTimeDataSize(&entryCode, 32);
  uint8_t bytes[kTickLargestEntry] = {};
  memcpy(bytes, entry, std::min<size_t>({length, static_cast<size_t>(std::max(size, 0)), sizeof bytes}));
  const CodeInfo& code = m_pStock->codeInfo;
  const uint16_t market = GetMarketClass(code.type);
  const uint32_t total = Read<uint32_t>(bytes, kTickEntryTotal);
  if (market == MarketClass::Futures || market == MarketClass::Foreign || market == MarketClass::Gold) {
    if (total == m_lastTotal || total == 0) return;
    if (m_lastTotal < 1) {
      m_lastTotal = total;
      return;
    }
  } else if (market != MarketClass::Forex) {
    if (total == m_lastTotal || total == 0) return;
  }
  StockTick tick{};
  tick.minute = Read<uint16_t>(bytes, kTickEntryMinute);
  tick.seconds = Read<uint8_t>(bytes, kTickEntrySecond);
  tick.price = Read<int32_t>(bytes, kTickEntryPrice);
  if (m_ticks.size() >= 2) {
    const StockTick& last = m_ticks.back();
    if (TickSameMoment(last, tick) || TickEarlierInSameHour(code.type, last, tick)) return;
  }
  tick.volume = total - m_lastTotal;
  m_lastTotal = total;
  if (market != MarketClass::Forex) {
    const bool futures = HasFuturesLayout(code);
    tick.bid = Read<int32_t>(bytes, futures ? kTickFuturesBid : kTickStockBid);
    tick.ask = Read<int32_t>(bytes, futures ? kTickFuturesAsk : kTickStockAsk);
    if (futures) tick.interest = Read<int32_t>(bytes, kTickEntryInterest);
  }
  tick.direction = TickDirection(tick);
  AppendTick(tick);
}

void CGridTrendDetail::AddPushedTicks(const StockTick* ticks, int count) {
  if (!m_pStock || !ticks || count < 1) return;
  m_lotSize = std::max(1, GetLotSize(&m_pStock->codeInfo, 0));
  for (int i = 0; i < count; ++i) {
    if (!m_ticks.empty() && ticks[i].minute < m_ticks.back().minute) break;
    StockTick tick = ticks[i];
    tick.direction = TickDirection(tick);
    AppendTick(tick);
  }
}

void CGridTrendDetail::AppendTick(const StockTick& tick) {
  m_ticks.push_back(tick);
  if (!GetSafeHwnd()) return;
  ShowAppendedRecord(static_cast<int>(m_ticks.size()), GetPriceUnit(&m_pStock->codeInfo),
                     GetPriceDecimals(&m_pStock->codeInfo), m_pStock->prevClose);
}

void CGridTrendDetail::ResetRows() {
  GridTableInit setup;
  setup.options = kTickRowsOption;
  setup.rows = static_cast<int>(m_ticks.size());
  InitTable(setup);
}

CString CGridTrendDetail::CellTextOf(int index, int columnId) {
  CString text;
  if (!m_pStock || index < 0 || index >= static_cast<int>(m_ticks.size())) return text;
  const CodeInfo& code = m_pStock->codeInfo;
  const int unit = GetPriceUnit(&code), decimals = GetPriceDecimals(&code);
  const long close = m_pStock->prevClose;
  StockTick& tick = m_ticks[static_cast<size_t>(index)];
  const StockTick* previous = index > 0 ? &m_ticks[static_cast<size_t>(index) - 1] : nullptr;
  if (tick.price == 0) tick.price = previous ? previous->price : close;
  switch (columnId) {
    case TickDetailColumn::Time: {
      if (GetMarketClass(code.type) == MarketClass::HongKong && tick.interest != kTickHongKongPlainMark) {
        int roll = 0;
        const int minute = TrendIndexToMinute(code.type, tick.minute, roll);
        text.Format("%02d:%02d%c", minute / 60, minute % 60, static_cast<char>(tick.interest));
        return text;
      }
      CTime time;
      if (!MinuteIndexToTime(time, code.type, tick.minute, 0)) return text;
      text.Format("%02d:%02d:%02d", time.GetHour(), time.GetMinute(), tick.seconds);
      return text;
    }
    case TickDetailColumn::Price:
      return Long(tick.price, close, unit, decimals);
    case TickDetailColumn::Change:
      return Long(tick.price - close, 0, unit, decimals);
    case TickDetailColumn::Bid:
      return Long(tick.bid, close, unit, decimals);
    case TickDetailColumn::Ask:
      return Long(tick.ask, close, unit, decimals);
    case TickDetailColumn::Volume: {
      text = Double(tick.volume, 0, m_lotSize, 0);
      if (!text.IsEmpty()) text.SetAt(0, !previous ? ' ' : tick.price < tick.ask ? '-' : '+');
      return text;
    }
    case TickDetailColumn::InterestChange:
      if (!ShowsInterest()) return text;
      if (!previous) return CString(" ");
      return Long(tick.interest - previous->interest, 0, 1, 0);
    case TickDetailColumn::OpenClose: {
      if (!ShowsInterest()) return text;
      if (!previous) return CString(" ");
      const char sign = tick.price < tick.ask ? '-' : '+';
      text.Format("%c %s", sign,
                  OpenCloseText(static_cast<int>(tick.volume), tick.interest - previous->interest, tick.direction));
      return text;
    }
    default:
      return text;
  }
}

void CGridTrendDetail::DrawRow(int row, int pageRow, long, int, long) {
  const int index = pageRow - m_nFixedRowCount;
  if (!m_pStock || index < 0 || index >= static_cast<int>(m_ticks.size())) return;
  for (int id : {TickDetailColumn::Time, TickDetailColumn::Price, TickDetailColumn::Change, TickDetailColumn::Bid,
                 TickDetailColumn::Ask, TickDetailColumn::Volume, TickDetailColumn::InterestChange,
                 TickDetailColumn::OpenClose}) {
    if (FindColumnIndex(id) < 0) continue;
    const CString text = CellTextOf(index, id);
    if (id == TickDetailColumn::Time && text.IsEmpty()) return;  // a time the day does not hold
    SetCellText(CellTextRecord{row, id, text, kTickCellFlags, 0});
  }
}

double CGridTrendDetail::GetSortValue(const void* record, const void*, int columnId) {
  const auto* tick = static_cast<const StockTick*>(record);
  if (!tick) return 0;
  const long close = m_pStock ? m_pStock->prevClose : 0;
  switch (columnId) {
    case TickDetailColumn::Time:
      return tick->minute;
    case TickDetailColumn::Price:
      return tick->price;
    case TickDetailColumn::Change:
      return static_cast<double>(tick->price) - close;
    case TickDetailColumn::Bid:
      return tick->bid;
    case TickDetailColumn::Ask:
      return tick->ask;
    case TickDetailColumn::Volume:
      return tick->volume;
    case TickDetailColumn::InterestChange:
      return tick->interest;
    default:
      return 0;
  }
}

void CGridTrendDetail::SortRecords(int columnId) {
  std::vector<std::pair<double, StockTick>> keyed;
  keyed.reserve(m_ticks.size());
  for (size_t i = 0; i < m_ticks.size(); ++i)
    keyed.emplace_back(GetSortValue(&m_ticks[i], i ? &m_ticks[i - 1] : nullptr, columnId), m_ticks[i]);
  const bool ascending = IsSortAscending();
  std::sort(keyed.begin(), keyed.end(),
            [ascending](const auto& a, const auto& b) { return ascending ? a.first < b.first : a.first > b.first; });
  for (size_t i = 0; i < keyed.size(); ++i) m_ticks[i] = keyed[i].second;
  CGridTableDetailBase::SortRecords(columnId);
}
