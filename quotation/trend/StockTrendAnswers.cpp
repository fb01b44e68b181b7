// The trend pane's requests and the answers and pushes that fill its arrays.
#include <math.h>

#include <algorithm>

#include "platform/idtable.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/RequestBatch.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/trend/StockTrendPane.h"

namespace {
// Answer offsets of the minute trend (0x301, 0x302).
constexpr int TrendCountAt = 16;
// The summary ends exactly where the quote begins (20 + 24 = 44), and a quote of 112 bytes ends at
// 156, well before the points at 208.
constexpr int SummaryAt = 20, SummarySize = 24;
constexpr int QuoteAt = 44, QuoteSize = 112, ForexQuoteSize = 24;
// Offsets from the answer's start, though the fields lie inside the quote: the previous close is
// the quote's first field and the settlement is at byte 24 of it. A forex quote is 24 bytes long
// and so ends just before the settlement.
constexpr int PrevCloseAt = 44, HighAt = 48, LowAt = 52, SettlementAt = 68;
// A point is an int32 price followed by a uint32 volume that counts up over the day (forex: the
// minute's own volume).
constexpr int TrendPointsAt = 208, TrendPointSize = 8;
// The pairs of 0x303 and the holdings of 0x60B.
constexpr int PairsAt = 20, PairSize = 8, HoldingsAt = 20;
// Ticks of 0x305.
constexpr int TickQuoteAt = 40, TickCountAt = 204, TicksAt = 208, TickSize = 24;
// Day trend of 0x304 / 0x309.
constexpr int DayRecordAt = 16, AnswerDayRecordSize = 176, DayRefAt = 20, DayQuoteAt = 24;
// In a day point the price is at 0, the volume at 4 and, at 8, a float that is read only when the
// average line comes from a rate.
constexpr int DayCountAt = 188, DayPointsAt = 192, DayPointSize = 20;
// ETF series of 0x306 / 0x308: a count at 16, then from 20 per series its
// id, two zero bytes, its value count and the values (int32 each).
constexpr int EtfSeriesAt = 20, EtfSeriesHead = 8;
// Series with these two ids also fill the pane's own price and volume arrays; other ids live in
// the ETF maps only.
constexpr uint16_t EtfPriceSeries = 0, EtfVolumeSeries = 1;
// Index trend of 0x703.
constexpr int IndexPrevCloseAt = 16, IndexCountAt = 96, IndexPointsAt = 100;
// A real-time push entry, from the entry's start.
constexpr int EntryMinute = 8, EntrySummary = 8, EntryQuote = 32, EntryQuoteSize = 112;
// The entry's quote starts at 32 and has the same layout as the answer's quote at 44: the high is
// 4 bytes into it in both (36 - 32 and 48 - 44).
constexpr int EntryHigh = 36, EntryLow = 40, EntryPrice = 44, EntryVolume = 48, EntryHolding = 52;
constexpr int EntryPrevClose5400 = 56, EntryRate = 74, EntryPrevClose6300 = 132;
// The int32 values at these five offsets, 8 bytes apart, are summed into the minute's buy volume;
// those of the next table make its sell volume.
constexpr int BidVolumes[] = {60, 68, 76, 84, 92};
constexpr int AskVolumes[] = {100, 108, 116, 124, 132};
// A trend push: a code, a count, then 24-byte points.
constexpr int TrendPushEntries = 20, TrendPushHead = 12, TrendPushPoint = 24;
// m_dayHead is laid out like the day record: date at 0, quote from 8, point count at 172 (188 -
// 16). The 24-byte summary is appended after the record's 176 bytes.
constexpr int HeadQuoteInDay = 8;  // the day record's quote fields start after date and reference
constexpr int TickGrowth = 100;
// Matches no case of the switch in MakeRequests and so selects its default, the full set of a
// normal pane.
constexpr int RequestedNone = 0;
constexpr uint16_t CodeType5400 = 0x5400;

// Copies the bytes instead of assigning through a cast pointer, so `at` needs no alignment. The
// caller must have sizeof(T) bytes there.
template <typename T>
void Put(uint8_t* at, T value) {
  memcpy(at, &value, sizeof value);
}
}  // namespace

// ---- requests

std::vector<uint8_t> CCutStockTrend::MakeDayRequest(int day, int length) {
  // From here on the average line is computed as amount over volume. While the flag is set,
  // TakeDayTrend and the real-time push derive it from a rate in the data instead.
  m_bRateAverage = 0;
  // `length` is that of the whole packet. What remains after the head must hold the code and the
  // 32-bit day behind it, at least 12 bytes.
  std::vector<uint8_t> payload(static_cast<size_t>(length - AskHeadSize), 0);
  memcpy(payload.data(), &m_pStock->codeInfo, sizeof(CodeInfo));
  // The day is 0 for today, negative for a number of days back, or a yyyymmdd date for a history
  // pane; see the callers in MakeRequests.
  Put<int32_t>(payload.data() + 8, day);
  // Cut to a byte before it is kept, because the packet carries a byte and TakeAnswer later
  // compares answers with m_nAskSerial.
  m_nAskSerial = static_cast<uint8_t>(AdvanceRequestSerial(0));
  return MakeAskPacketSized(TrendRequest::DayTrend, static_cast<uint8_t>(m_nAskSerial), GetRequestKey(),
                            m_pStock->codeInfo, payload, 2);
}

// The pane's mode is tested before `requested`: ETF sub-figure, ticks, several days, side pane,
// history day. The first that applies decides the packets and returns, so `requested` matters only
// for a normal minute pane. A null stock means the pane's own.
std::vector<std::vector<uint8_t>> CCutStockTrend::MakeRequests(StockUserInfo* stock, uint16_t requested) {
  std::vector<std::vector<uint8_t>> packets;
  if (!stock) stock = m_pStock;
  // The pane's own stock is needed even when another one is passed in, since MakeDayRequest reads
  // it without a test of its own.
  if (!stock || !m_pStock) return packets;
  const uint8_t serial = static_cast<uint8_t>(AdvanceRequestSerial(0));
  m_nAskSerial = serial;
  std::vector<uint8_t> code(sizeof(CodeInfo));
  memcpy(code.data(), &stock->codeInfo, sizeof(CodeInfo));
  auto plain = [&](uint16_t type, uint32_t key) { return MakeAskPacket(type, serial, key, stock->codeInfo, code); };
  if (m_nSubFigure == '4') {
    // Payload of an ETF request: the code in 8 bytes, the number of ids as uint16 at 8, then the
    // ids as uint16 from 10 on.
    auto etf = [&](uint16_t type, const std::vector<uint16_t>& ids) {
      std::vector<uint8_t> payload = code;
      payload.resize(payload.size() + 2 + 2 * ids.size(), 0);
      Put<uint16_t>(payload.data() + 8, static_cast<uint16_t>(ids.size()));
      for (size_t i = 0; i < ids.size(); ++i) Put<uint16_t>(payload.data() + 10 + 2 * i, ids[i]);
      // The size field is the payload length divided by 8, rounded down, plus one: two ids make 14
      // bytes and give 2, four ids make 18 bytes and give 3.
      const uint16_t size = static_cast<uint16_t>(((2 * ids.size() + 10) >> 3) + 1);
      return MakeAskPacketSized(type, serial, GetRequestKey(), stock->codeInfo, payload, size);
    };
    // Volume (1) and price (0) are asked for whatever the map holds, because TakeEtfSeries fills
    // the pane's own arrays from them. The loop skips both ids so that they are not asked for
    // twice.
    std::vector<uint16_t> ids{1, 0};
    for (const auto& entry : m_mapEtfSeries.Series())
      if (entry.first != 0 && entry.first != 1) ids.push_back(entry.first);
    packets.push_back(etf(TrendRequest::EtfSeries, ids));
    uint16_t defaults[4];
    m_mapEtfDefault.GetSelectedIds(defaults);
    packets.push_back(etf(TrendRequest::EtfDefault, {defaults, defaults + 4}));
    return packets;
  }
  if (IsStyle(TrendStyle::Tick)) {
    packets.push_back(plain(TrendRequest::TickTrend, GetRequestKey()));
    return packets;
  }
  if (IsStyle(TrendStyle::MultiDay)) {
    // m_bAskToday is cleared once today's minutes are taken, so a later request for more days does
    // not load today again.
    if (m_bAskToday) packets.push_back(MakeDayRequest(0, 40));
    // Only days not yet held are asked for: with 2 days kept and 5 wanted, the requests are for
    // days -3, -4 and -5.
    for (int i = static_cast<int>(m_arDays.size()); i < m_nPrevDays; ++i)
      packets.push_back(MakeDayRequest(-(i + 1), 40));
    while (static_cast<int>(m_arDays.size()) > m_nPrevDays) m_arDays.pop_back();
    return packets;
  }
  if (IsStyle(TrendStyle::SidePane)) {
    packets.push_back(MakeDayRequest(0, 36));
    return packets;
  }
  if (IsStyle(TrendStyle::HistoryDay)) {
    // The date shown is the first field of m_dayHead. It is copied out because the head is a plain
    // byte buffer.
    int32_t date = 0;
    memcpy(&date, m_dayHead, 4);
    packets.push_back(MakeDayRequest(date, 36));
    return packets;
  }
  switch (requested) {
    case TrendRequest::OverlayTrend: {
      // The overlay's own figure is the key when there is one, and by that key TakeOverlayAnswer
      // finds the figure again. With the pane's key the answer ends up in TakeOverlayTrend and
      // fills the pane's arrays.
      CDrawTStockTrendAdd* overlay = FindOverlay(stock);
      packets.push_back(plain(TrendRequest::OverlayTrend, overlay ? overlay->GetRequestKey() : GetRequestKey()));
      if (!overlay && m_nSubFigure == '3') packets.push_back(plain(TrendRequest::Holding, GetRequestKey()));
      break;
    }
    case TrendRequest::MinuteTrend:
    case TrendRequest::BuySell:
    case TrendRequest::Holding:
      packets.push_back(plain(requested, GetRequestKey()));
      break;
    // Day trends belong to the modes handled above; a normal pane gets an empty list for them.
    case TrendRequest::DayTrend:
    case TrendRequest::RateDayTrend:
      break;
    default:
      // The extra request follows the sub-figure. Sub-figure '2', the volume ratio, needs none:
      // VolumeRatioOf computes it from the minute volumes.
      packets.push_back(plain(TrendRequest::MinuteTrend, GetRequestKey()));
      if (m_nSubFigure == '1') packets.push_back(plain(TrendRequest::BuySell, GetRequestKey()));
      if (m_nSubFigure == '3') packets.push_back(plain(TrendRequest::Holding, GetRequestKey()));
      break;
  }
  return packets;
}

void CCutStockTrend::RequestData() {
  if (!ownView_ || !m_pStock) return;
  // The serial is stepped once for the whole batch and before the packets are built; the packet
  // makers pass a step of 0.
  const int serial = AdvanceRequestSerial(1);
  std::vector<std::vector<uint8_t>> packets = MakeRequests(nullptr, RequestedNone);
  StockList stocks;
  // Overlays are asked for only in a normal pane. In the other modes MakeRequests ignores the
  // stock's request type and would return the pane's whole set again for every overlay.
  const bool normal =
      !IsStyle(TrendStyle::Tick | TrendStyle::MultiDay | TrendStyle::SidePane | TrendStyle::HistoryDay) &&
      m_nSubFigure != '4';
  if (normal) {
    for (CDrawTStockTrendAdd* overlay : m_mapOverlays) {
      for (auto& packet : MakeRequests(&overlay->stock, TrendRequest::OverlayTrend)) packets.push_back(packet);
      // These are pointers to the overlays' own stocks, not copies, so the overlays must outlive
      // the posting below.
      stocks.push_back(&overlay->stock);
    }
  }
  if (IsStyle(TrendStyle::SidePane) && packets.empty()) return;
  RequestList requests;
  LengthList lengths;
  CopyRequestPackets(packets, requests, lengths);
  const uint32_t flags = IsStyle(TrendStyle::MultiDay) ? 2 : 1;
  // A poster installed in the trend host takes the place of the direct one; both get the same
  // arguments.
  if (GetTrendHost().postRequests) GetTrendHost().postRequests(serial, requests, lengths, stocks, flags);
  else PostRequestPackets(serial, requests, lengths, stocks, flags);
  // Buffers still in the list belong to this method and are freed here. A poster that keeps one
  // has to take it out of the list or null its entry, else it would be left with freed memory.
  for (uint8_t* left : requests) delete[] left;
}

// ---- common rules

int CCutStockTrend::AverageOf(int fallback) const {
  // Amount over volume, rounded to the nearest unit: 100 at 1000 and 300 at 1010 give 403000 / 400
  // = 1007.5, hence 1008. Forex, and a day without volume so far, get the fallback.
  if (m_dTotalVolume > 0 && MarketClassOf() != MarketClass::Forex)
    return static_cast<int>(m_dTotalAmount / m_dTotalVolume + 0.5);
  return fallback;
}

int CCutStockTrend::VolumeRatioOf(int index) const {
  // Without a five-day volume there is nothing to compare with, and the division below would be by
  // zero.
  if (!m_pStock || m_pStock->fiveDayVolume == 0) return 0;
  // The ratio compares with the minutes of one day, whatever the pane holds.
  const double minutes = m_nDayPoints - 1;
  // The result is in hundredths. With 241 day points, a running volume of 5000, a fiveDayVolume of
  // 10000 and index 119: 240 * 5000 * 100 / (120 * 10000) = 100, a ratio of 1.00. The modulo makes
  // the elapsed minutes start again at each day of a multi-day pane.
  return static_cast<int>(minutes * m_dTotalVolume * 100 /
                          ((index % m_nDayPoints + 1) * double(m_pStock->fiveDayVolume)));
}

// Hands the pane's arrays to its figures after a change. `first` is the first point to be worked
// out again; high and low of 0 mean that no day extremes are given; `sub` adds the buy/sell and
// holding figures. The records hold raw pointers into the vectors, so after arrays are reallocated
// they have to be handed over anew.
void CCutStockTrend::HandToFigures(int first, int high, int low, bool sub) {
  // today's high and low are not those of the days before it: the figure
  // takes the extremes of every day it holds
  if (IsStyle(TrendStyle::MultiDay)) high = low = 0;
  if (m_pStock && static_cast<uint16_t>(m_pStock->codeInfo.type) == CodeType5400 && (high || low)) {
    // The extreme farther from the reference moves out by its distance once more: reference 1000,
    // high 1030 and low 990 make the high 1060 and leave the low. A tie goes to the high.
    if (high - m_lRefPrice >= m_lRefPrice - low) high += high - m_lRefPrice;
    else low -= m_lRefPrice - low;
  }
  void* mainArrays[4] = {m_pPoints.data(), m_pAvgPrice.data(), nullptr, nullptr};
  // Where there is no amount, only the price series is counted, so the average in the second slot
  // is not announced to the figure.
  TrendDataRecord main{m_nCount, first, m_lRefPrice, high, low, HasNoAmount() ? 1 : 2, mainArrays};
  m_pTrendFigure->SetTrendData(main, ownView_);
  void* volumeArrays[2] = {m_pVolume.data(), m_pPoints.data()};
  TrendDataRecord volume{m_nCount, first, 0, 0, 0, 2, volumeArrays};
  m_pVolumeFigure->SetData(volume, ownView_);
  m_pVolumeFigure->SetPriceUnit(m_nVolumeUnit, 0, false);
  // every answer of minutes or ticks gives the volume ratio of its points
  void* ratioArrays[1] = {m_pVolumeRatio.data()};
  TrendDataRecord ratio{m_nCount, first, 0, 0, 0, 1, ratioArrays};
  m_pVolumeRatioFigure->SetData(ratio, ownView_);
  // Without `sub` the buy/sell and holding figures keep what they had. Of the sub-figures only the
  // volume ratio got new data, so only its cursor is set again.
  if (!sub) {
    if (m_nCursor >= 0 && m_nSubFigure == '2') m_pVolumeRatioFigure->SetCursor(m_nCursor, nullptr);
    return;
  }
  void* buySellArrays[2] = {m_pBuyVolume.data(), m_pSellVolume.data()};
  TrendDataRecord buySell{m_nCount, first, 0, 0, 0, 2, buySellArrays};
  m_pBuySellFigure->SetData(buySell, ownView_);
  m_pBuySellFigure->SetPriceUnit(m_nVolumeUnit, 0, false);
  void* holdingArrays[1] = {m_pHolding.data()};
  TrendDataRecord holding{m_nCount, first, 0, 0, 0, 1, holdingArrays};
  m_pHoldingFigure->SetData(&holding, ownView_);
  // The sub-figure is a character: '1' buy/sell, '2' volume ratio, '3' holding, '4' ETF. Only the
  // one on show gets the cursor.
  if (m_nCursor >= 0) {
    if (m_nSubFigure == '2') m_pVolumeRatioFigure->SetCursor(m_nCursor, nullptr);
    if (m_nSubFigure == '1') m_pBuySellFigure->SetCursor(m_nCursor, nullptr);
    if (m_nSubFigure == '3') m_pHoldingFigure->SetCursor(m_nCursor, nullptr);
  }
}

// Moves the reference price to the stock's previous close and returns a log text when the two
// differed. It has to run after any update of prevClose, or the scale stays on the old value.
CString CCutStockTrend::CheckRefPrice() {
  CString text;
  if (!m_pStock) return text;
  const int settlement = m_pStock->reserved, previous = m_pStock->prevClose;
  // A settlement counts as plausible within 20 percent of the previous close, limits excluded: for
  // 1000, from 801 to 1199. The test only chooses the message; the new reference is the previous
  // close in both cases.
  if (0.8 * previous < settlement && settlement < 1.2 * previous && m_lRefPrice != settlement)
    text.Format("该品种收到昨结有数据且不等于分时中线的数据，中线为：%d，品种昨结为:%d", m_lRefPrice, settlement);
  else if (m_lRefPrice != previous)
    text.Format("收到昨收更新数据旧m_lRefPrice=%d，新m_pStock->m_lPrevClose=%d", m_lRefPrice, previous);
  // A previous close of 0 means none is known, and the old reference stays.
  if (previous != 0) m_lRefPrice = previous;
  return text;
}

// ---- taking answers

void CCutStockTrend::OnAnswerData(const void* notification, CQVView* view) {
  const auto* note = static_cast<const quotepackets::CommNotifyData*>(notification);
  // Other kinds of notification, and receptions that are not complete, are dropped here, before
  // the data is resolved.
  if (!note || note->kind != quotepackets::NotifyReceive || note->status != quotepackets::StatusComplete) return;
  TakeAnswer(platform::Resolve(note->data), note->done, view);
}

// Filters an answer and passes it to the method for its type. The order matters: information
// answers are tried before the serial is checked, and overlays before the pane itself. Request
// answers must then also match the pane's key and code.
void CCutStockTrend::TakeAnswer(const void* data, int length, CQVView* view) {
  AnswerReader answer(data, length);
  if (answer.Length() < AnswerHeadSize || !m_pStock) return;
  if (TakeInfoAnswer(data, length, view)) return;
  // An answer of the pane's own newest requests is current for it, though a
  // page that asked later has moved the program's serial on.
  const bool ownNewest = IsAnswerOfSerial(data, m_nAskSerial) && IsOwnerOf(data);
  if (!IsCurrentAnswer(data) && !ownNewest) return;
  // A pane that has no view yet adopts the one the answer came through, since the figures are
  // given ownView_ with their data.
  if (view && !ownView_) ownView_ = view;
  // Only a trend keyed to an overlay is used up here. For a push the call updates the overlays and
  // returns 0, so that the pane takes the same push below.
  if (TakeOverlayAnswer(answer)) return;
  const uint16_t type = answer.Type();
  // Both tests are needed: the key tells whose request it was, the code whether the pane still
  // shows that stock.
  const bool own = IsOwnerOf(data) && IsAnswerForStock(data, m_pStock);
  switch (type) {
    case TrendRequest::MinuteTrend:
      if (own) TakeMinuteTrend(answer);
      break;
    case TrendRequest::OverlayTrend:
      if (own) TakeOverlayTrend(answer);
      break;
    case TrendRequest::BuySell:
      if (own) TakeBuySell(answer);
      break;
    case TrendRequest::Holding:
      if (own) TakeHolding(answer);
      break;
    case TrendRequest::TickTrend:
      // The mode is tested again because the pane may have left tick mode between the request and
      // its answer.
      if (own && IsStyle(TrendStyle::Tick)) TakeTicks(answer);
      break;
    case TrendRequest::DayTrend:
    case TrendRequest::RateDayTrend:
      if (own && IsStyle(TrendStyle::SidePane | TrendStyle::MultiDay | TrendStyle::HistoryDay)) TakeDayTrend(answer);
      break;
    case TrendRequest::IndexTrend:
      if (own && IsStyle(TrendStyle::SidePane | TrendStyle::IndexSidePane | TrendStyle::MultiDay))
        TakeIndexTrend(answer);
      break;
    case TrendRequest::EtfSeries:
    case TrendRequest::EtfDefault:
      if (own && m_nSubFigure == '4') TakeEtfSeries(answer);
      break;
    // Pushes are not tested for `own`: they can hold entries of several stocks, and both push
    // methods look up this pane's entry themselves.
    case TrendRequest::RealTimePush:
      TakeRealTimePush(answer);
      break;
    case TrendRequest::TrendPush:
      TakeTrendPush(answer);
      break;
    default:
      break;
  }
}

// Rebuilds today's minutes from a full answer. The volumes arrive as running totals and are stored
// as differences: 100, 250, 250 become 100, 150, 0. Average and volume ratio are computed along
// the way from the same running sums.
void CCutStockTrend::TakeMinuteTrend(const AnswerReader& answer) {
  // A pane turned to several days before today's answer came keeps its
  // days: today's minutes take their place after them.
  const bool days = IsStyle(TrendStyle::MultiDay);
  // In a multi-day pane the arrays are allocated only if they cannot hold even one day, because
  // the days already loaded lie in front of today's block.
  if (!days || m_nCapacity < m_nDayPoints) AllocPoints(m_nDayPoints);
  const int base = days ? TodayFirstPoint() : 0;
  const uint16_t market = MarketClassOf();
  const uint16_t bourse = GetMarketBourse(m_pStock->codeInfo.type);
  // For these markets a settlement in the answer replaces the previous close. This must come
  // before the reference price is set from prevClose at the end.
  if ((market == MarketClass::Futures || market == MarketClass::Foreign || market == MarketClass::Gold) &&
      !IsListedSpot() && bourse != Bourse::InternationalGold && bourse != Bourse::ForeignWhole &&
      answer.I32(SettlementAt) != 0)
    m_pStock->prevClose = answer.I32(SettlementAt);
  const int quoteSize = market == MarketClass::Forex ? ForexQuoteSize : QuoteSize;
  if (answer.Has(SummaryAt, SummarySize)) memcpy(m_dayHead + AnswerDayRecordSize, answer.At(SummaryAt), SummarySize);
  // Only as many bytes as the market's quote has are copied, and only if the answer holds them;
  // otherwise the quote already in the head stays.
  if (answer.Has(QuoteAt, quoteSize)) memcpy(m_dayHead + HeadQuoteInDay, answer.At(QuoteAt), quoteSize);
  const int points = answer.Fitting(TrendPointsAt, answer.I16(TrendCountAt), TrendPointSize);
  // The declared count is limited twice: by the bytes the answer holds and by the room behind
  // `base`.
  const int taken = std::min(points, m_nCapacity - base);
  m_nCount = base + taken;
  // the answer's quote holds no lot size: the instrument's
  m_nVolumeUnit = GetLotSize(&m_pStock->codeInfo, 0);
  m_dTotalVolume = m_dTotalAmount = 0;
  // The answer's previous close is preferred to the stock's; it stands in for a first minute that
  // has no price.
  const int previousClose = answer.I32(PrevCloseAt) > 0 ? answer.I32(PrevCloseAt) : m_pStock->prevClose;
  for (int i = 0; i < taken; ++i) {
    const int price = answer.I32(TrendPointsAt + TrendPointSize * i);
    const uint32_t cumulative = answer.U32(TrendPointsAt + TrendPointSize * i + 4);
    // Example: totals 100, 300, 250. At the third, 250 is below 300, so the second minute's 200 is
    // taken back and the sum returns to 100. The third minute then gets 250 - 100 = 150, and the
    // stored volumes again add up to 250.
    if (cumulative < m_dTotalVolume && i > 0) {
      // the cumulative volume fell: the point before gives its volume back
      m_dTotalVolume -= m_pVolume[base + i - 1];
      m_dTotalAmount -=
          static_cast<double>(static_cast<uint32_t>(m_pPoints[base + i - 1].lPrice)) * m_pVolume[base + i - 1];
      m_pVolume[base + i - 1] = 0;
    }
    // A minute without a price repeats the minute before, so the line has no drops to zero.
    if (price > 0) {
      m_pPoints[base + i] = TrendPriceRecord{price, 0, 0, 0};
    } else if (i == 0) {
      m_pPoints[base + i] = TrendPriceRecord{previousClose, 0, 0, 0};
    } else {
      m_pPoints[base + i] = m_pPoints[base + i - 1];
    }
    if (cumulative == 0) {
      m_pVolume[base + i] = 0;
    } else if (market == MarketClass::Forex) {
      // Forex volumes are not running totals; they are stored as they come and left out of
      // m_dTotalVolume.
      m_pVolume[base + i] = static_cast<int32_t>(cumulative);
    } else {
      const double difference = cumulative - m_dTotalVolume;
      if (difference < 0) {
        m_pVolume[base + i] = 0;
        m_dTotalVolume = 0;
      } else {
        m_pVolume[base + i] = static_cast<int32_t>(difference);
        m_dTotalVolume = cumulative;
      }
    }
    m_dTotalAmount += static_cast<double>(static_cast<uint32_t>(m_pPoints[base + i].lPrice)) * m_pVolume[base + i];
    // No traded average is drawn here: the average line lies flat on the previous close.
    if (market == MarketClass::Forex || bourse == 0x6400) {
      m_pAvgPrice[base + i] = previousClose;
    } else if (m_dTotalVolume > 0) {
      m_pAvgPrice[base + i] = AverageOf(previousClose);
    } else {
      // before the first trade the price line and the average are the previous close
      if (answer.I32(PrevCloseAt) > 0) m_pPoints[base + i].lPrice = answer.I32(PrevCloseAt);
      m_pAvgPrice[base + i] = m_pPoints[base + i].lPrice;
    }
    // Must follow the volume step, since VolumeRatioOf reads the running total up to this minute.
    m_pVolumeRatio[base + i] = VolumeRatioOf(base + i);
  }
  m_bTodayTaken = true;
  m_bAskToday = 0;
  m_lRefPrice = m_pStock->prevClose;
  // Without a reference price the scale has no centre, so the figures are left as they were. The
  // arrays are filled all the same.
  if (m_lRefPrice == 0) return;
  HandToFigures(0, answer.I32(HighAt), answer.I32(LowAt), false);
  BuildCalcDays(0);
  // Setting the page to -1 first makes page 0 a change for SetPage even if it was already showing.
  m_nPage = -1;
  SetPage(0);
}

// Takes an overlay trend that was asked for under the pane's own key, into the pane's arrays. A
// falling running total is not corrected backwards as in TakeMinuteTrend; it counts as no volume:
// 100, 80, 120 give 100, 0, 20.
void CCutStockTrend::TakeOverlayTrend(const AnswerReader& answer) {
  const int points = answer.Fitting(TrendPointsAt, answer.I16(TrendCountAt), TrendPointSize);
  // Nothing is allocated here, so the existing capacity limits the points.
  m_nCount = std::min(points, m_nCapacity);
  m_dTotalVolume = m_dTotalAmount = 0;
  const int previousClose = answer.I32(PrevCloseAt) > 0 ? answer.I32(PrevCloseAt) : m_pStock->prevClose;
  for (int i = 0; i < m_nCount; ++i) {
    const int price = answer.I32(TrendPointsAt + TrendPointSize * i);
    const uint32_t cumulative = answer.U32(TrendPointsAt + TrendPointSize * i + 4);
    int volume = 0;
    if (cumulative != 0 && cumulative > m_dTotalVolume) {
      volume = static_cast<int>(cumulative - m_dTotalVolume);
      m_dTotalVolume = cumulative;
    }
    // The minute before is repeated only if there was neither a trade nor a price; the first
    // minute takes the previous close instead.
    if (volume == 0 && price <= 0) m_pPoints[i] = i == 0 ? TrendPriceRecord{previousClose, 0, 0, 0} : m_pPoints[i - 1];
    else m_pPoints[i] = TrendPriceRecord{price, 0, 0, 0};
    m_pVolume[i] = volume;
    m_dTotalAmount += static_cast<double>(static_cast<uint32_t>(m_pPoints[i].lPrice)) * volume;
    m_pAvgPrice[i] = AverageOf(previousClose);
    m_pVolumeRatio[i] = VolumeRatioOf(i);
  }
  m_lRefPrice = m_pStock->prevClose;
  HandToFigures(0, answer.I32(HighAt), answer.I32(LowAt), false);
  m_nPage = -1;
  SetPage(0);
}

void CCutStockTrend::TakeBuySell(const AnswerReader& answer) {
  AllocPoints(m_nDayPoints);
  // Together with the next line the count is held to the smallest of the pairs in the answer, the
  // points of a day and the allocated room.
  m_nCount = std::min(answer.Fitting(PairsAt, answer.I16(TrendCountAt), PairSize), m_nDayPoints);
  m_nCount = std::min(m_nCount, m_nCapacity);
  for (int i = 0; i < m_nCount; ++i) {
    // A pair is the buy volume followed by the sell volume, both of the minute itself and not
    // running totals.
    m_pBuyVolume[i] = answer.I32(PairsAt + PairSize * i);
    m_pSellVolume[i] = answer.I32(PairsAt + PairSize * i + 4);
  }
  void* arrays[2] = {m_pBuyVolume.data(), m_pSellVolume.data()};
  m_pBuySellFigure->SetData(TrendDataRecord{m_nCount, 0, 0, 0, 0, 2, arrays}, ownView_);
  if (m_nSubFigure == '1') m_pBuySellFigure->SetCursor(m_nCursor, nullptr);
}

void CCutStockTrend::TakeHolding(const AnswerReader& answer) {
  AllocPoints(m_nDayPoints);
  m_nCount = std::min({answer.Fitting(HoldingsAt, answer.I16(TrendCountAt), 4), m_nDayPoints, m_nCapacity});
  int firstNonZero = -1;
  // Zeros are gaps, not holdings. Later ones repeat the value before; those at the start are
  // filled backwards once the first real value is met: 0, 0, 500, 0, 520 become 500, 500, 500,
  // 500, 520.
  for (int i = 0; i < m_nCount; ++i) {
    int value = answer.I32(HoldingsAt + 4 * i);
    if (value == 0 && i > 0) value = m_pHolding[i - 1];
    m_pHolding[i] = value;
    if (value != 0 && firstNonZero < 0) {
      firstNonZero = i;
      for (int j = 0; j < i; ++j) m_pHolding[j] = value;
    }
  }
  void* arrays[1] = {m_pHolding.data()};
  TrendDataRecord record{m_nCount, 0, 0, 0, 0, 1, arrays};
  m_pHoldingFigure->SetData(&record, ownView_);
  if (m_nSubFigure == '3') m_pHoldingFigure->SetCursor(m_nCursor, nullptr);
}

// Serves two answers. The default series only go into their own map, and the method then returns.
// The chosen series also fill the pane's price and volume arrays and redraw the figures.
void CCutStockTrend::TakeEtfSeries(const AnswerReader& answer) {
  const bool chosen = answer.Type() == TrendRequest::EtfSeries;
  ETFDataMap& map = chosen ? m_mapEtfSeries : m_mapEtfDefault;
  if (chosen) AllocPoints(m_nDayPoints);
  const int capacity = std::max(m_nCapacity, 0);
  const int series = std::max<int>(answer.I16(TrendCountAt), 0);
  // Kept in 64 bits because the counts come from the answer; 4 times a large declared count would
  // not fit in an int.
  int64_t at = EtfSeriesAt;
  bool prices = false;
  for (int k = 0; k < series && answer.Has(at, EtfSeriesHead); ++k) {
    const uint16_t id = answer.U16(at);
    const int declared = answer.I32(at + 4);
    const int held = answer.Fitting(at + EtfSeriesHead, declared, 4);
    const int used = std::min(held, capacity);
    auto value = [&](int i) { return answer.I32(at + EtfSeriesHead + 4 * static_cast<int64_t>(i)); };
    // Only series already in the map are stored. Others are still walked over, since their length
    // is needed to find the next one.
    if (ETFData* row = map.Find(id)) {
      row->Resize(capacity);
      for (int i = 0; i < used; ++i) row->values[i] = value(i);
    }
    if (chosen && id == EtfPriceSeries) {
      // the trade price is the pane's own price line
      prices = true;
      // The price series alone sets the pane's point count, whatever lengths the other series
      // have.
      m_nCount = used;
      for (int i = 0; i < used; ++i) {
        const int price = value(i);
        m_pPoints[i] = TrendPriceRecord{};
        // Missing prices repeat the last one, and the previous close before there is one: with a
        // close of 1000, the values 0, 1010, 0, 1012 become 1000, 1010, 1010, 1012.
        m_pPoints[i].lPrice = price > 0 ? price : i > 0 ? m_pPoints[i - 1].lPrice : m_pStock->prevClose;
      }
    } else if (chosen && id == EtfVolumeSeries) {
      // These are volumes per minute, so no differences are formed; negative values become 0.
      for (int i = 0; i < used; ++i) m_pVolume[i] = std::max(value(i), 0);
    }
    if (held < declared) break;  // the answer ends inside this series
    // A series takes 8 bytes of head and 4 per value: one of 241 values moves the position on by
    // 972.
    at += EtfSeriesHead + 4 * static_cast<int64_t>(held);
  }
  if (!chosen) return;
  // Without a price series there is nothing to draw against, so the figures are emptied through a
  // count of 0.
  if (!prices) m_nCount = 0;
  m_lRefPrice = m_pStock->prevClose;
  // the extremes of the prices and the series shown give the scales
  int high = 0, low = 0;
  // Here 0 means "not set yet". Values of 0 or less are passed over, or a gap would pull the low
  // down to zero.
  auto track = [&high, &low](int value) {
    if (value <= 0) return;
    high = high ? std::max(high, value) : value;
    low = low ? std::min(low, value) : value;
  };
  for (int i = 0; i < m_nCount; ++i) track(m_pPoints[i].lPrice);
  // The volume series is left out because its numbers are not prices and would ruin the scale.
  for (const auto& entry : m_mapEtfSeries.Series())
    if (entry.first != EtfVolumeSeries && entry.second)
      for (int i = 0; i < m_nCount && i < static_cast<int>(entry.second->values.size()); ++i)
        track(entry.second->values[i]);
  void* mainArrays[1] = {m_pPoints.data()};
  TrendDataRecord main{m_nCount, 0, m_lRefPrice, high, low, 1, mainArrays};
  m_pTrendFigure->SetTrendData(main, ownView_);
  void* volumeArrays[2] = {m_pVolume.data(), m_pPoints.data()};
  TrendDataRecord volume{m_nCount, 0, 0, 0, 0, 2, volumeArrays};
  m_pVolumeFigure->SetData(volume, ownView_);
  // The third slot carries the address of the map itself, not an array of values, and the second
  // is empty; the ETF figure has to read them in that form.
  void* etfArrays[3] = {m_pPoints.data(), nullptr, &m_mapEtfSeries};
  TrendDataRecord etf{m_nCount, 0, m_lRefPrice, high, low, 3, etfArrays};
  m_pEtfFigure->SetTrendData(etf, ownView_);
  m_nPage = -1;
  SetPage(0);
}

void CCutStockTrend::TakeTicks(const AnswerReader& answer) {
  const int count = answer.Fitting(TicksAt, answer.I32(TickCountAt), TickSize);
  // An answer without a whole tick leaves the arrays and figures untouched.
  if (count < 1) return;
  // The arrays are sized by the number of ticks, not by the minutes of a day; pushes enlarge them
  // later.
  AllocPoints(count);
  m_nCount = std::min(count, m_nCapacity);
  m_nVolumeUnit = GetLotSize(&m_pStock->codeInfo, 0);
  m_dTotalVolume = m_dTotalAmount = 0;
  const int fallback = answer.I32(TickQuoteAt) > 0 ? answer.I32(TickQuoteAt) : m_pStock->prevClose;
  for (int i = 0; i < m_nCount; ++i) {
    const int64_t at = TicksAt + TickSize * static_cast<int64_t>(i);
    // Ticks are not evenly spaced, so their position tells no time. The minute is kept in the
    // record's last field, and a tick that repeats the one before also repeats its minute.
    const int minute = answer.I16(at);
    const int price = answer.I32(at + 4);
    const uint32_t cumulative = answer.U32(at + 8);
    int volume = 0;
    if (cumulative != 0 && cumulative > m_dTotalVolume) {
      volume = static_cast<int>(cumulative - m_dTotalVolume);
      m_dTotalVolume = cumulative;
    }
    if (volume > 0 || price > 0) m_pPoints[i] = TrendPriceRecord{price, 0, 0, minute};
    else if (i == 0) m_pPoints[i] = TrendPriceRecord{fallback, 0, 0, minute};
    else m_pPoints[i] = m_pPoints[i - 1];
    m_pVolume[i] = volume;
    m_dTotalAmount += static_cast<double>(static_cast<uint32_t>(m_pPoints[i].lPrice)) * volume;
    m_pAvgPrice[i] = AverageOf(fallback);
    m_pVolumeRatio[i] = VolumeRatioOf(i);
  }
  m_lRefPrice = m_pStock->prevClose;
  // Zero extremes leave the scale to the ticks the figure holds.
  HandToFigures(0, 0, 0, false);
  m_nPage = -1;
  SetPage(0);
}

// Shows an index answer in the price and volume figures. It hands over the data itself instead of
// through HandToFigures, with the price as the only series, so no average line is given.
void CCutStockTrend::TakeIndexTrend(const AnswerReader& answer) {
  m_nCount = std::min(answer.Fitting(IndexPointsAt, answer.I16(IndexCountAt), TrendPointSize), m_nCapacity);
  m_dTotalVolume = m_dTotalAmount = 0;
  // The whole arrays are cleared, not only the first m_nCount points, so nothing of an earlier,
  // longer trend stays behind the new end.
  std::fill(m_pPoints.begin(), m_pPoints.end(), TrendPriceRecord{});
  std::fill(m_pVolume.begin(), m_pVolume.end(), 0);
  std::fill(m_pAvgPrice.begin(), m_pAvgPrice.end(), 0);
  const uint16_t market = MarketClassOf();
  const int fallback = answer.I32(IndexPrevCloseAt) > 0 ? answer.I32(IndexPrevCloseAt) : m_pStock->prevClose;
  for (int i = 0; i < m_nCount; ++i) {
    const int price = answer.I32(IndexPointsAt + TrendPointSize * i);
    const uint32_t cumulative = answer.U32(IndexPointsAt + TrendPointSize * i + 4);
    int volume = 0;
    if (cumulative == 0) {
      volume = 0;
    } else if (market == MarketClass::Forex) {
      volume = static_cast<int>(cumulative);
    } else if (cumulative > m_dTotalVolume) {
      volume = static_cast<int>(cumulative - m_dTotalVolume);
      m_dTotalVolume = cumulative;
    }
    // For forex only the price tells whether a minute has data; elsewhere a volume is enough.
    const bool priced = market == MarketClass::Forex ? price > 0 : (volume >= 1 || price > 0);
    if (priced) m_pPoints[i] = TrendPriceRecord{price, 0, 0, 0};
    else m_pPoints[i] = i == 0 ? TrendPriceRecord{fallback, 0, 0, 0} : m_pPoints[i - 1];
    m_pVolume[i] = volume;
    m_dTotalAmount += static_cast<double>(static_cast<uint32_t>(m_pPoints[i].lPrice)) * volume;
    m_pAvgPrice[i] = AverageOf(fallback);
  }
  m_lRefPrice = m_pStock->prevClose;
  void* mainArrays[1] = {m_pPoints.data()};
  m_pTrendFigure->SetTrendData(TrendDataRecord{m_nCount, 0, m_lRefPrice, 0, 0, 1, mainArrays}, ownView_);
  void* volumeArrays[2] = {m_pVolume.data(), m_pPoints.data()};
  m_pVolumeFigure->SetData(TrendDataRecord{m_nCount, 0, 0, 0, 0, 2, volumeArrays}, ownView_);
}

// Takes one day's trend. A multi-day pane files it among its days through InsertDay; side and
// history panes show just this day and replace what they had.
void CCutStockTrend::TakeDayTrend(const AnswerReader& answer) {
  int32_t date = answer.I32(DayRecordAt);
  // A negative date stands for the bourse's current one. If the bourse is unknown it stays
  // negative.
  if (date < 0)
    if (CQVBourseInfo* bourse = GetBourseInfoOfType(m_pStock->codeInfo.type)) date = bourse->date;
  // The head's date is read again later: by the history request, and by the side pane to decide
  // whether a push belongs to the day shown.
  memcpy(m_dayHead, &date, 4);
  const int16_t declared = answer.I16(DayCountAt);
  memcpy(m_dayHead + 172, &declared, 2);
  // the day's quote, from the previous close on, holds no lot size either;
  // the days of a multi-day pane count in the instrument's lots as well
  m_nVolumeUnit = GetLotSize(&m_pStock->codeInfo, 0);
  if (IsStyle(TrendStyle::MultiDay)) {
    InsertDay(answer);
  } else {
    m_nCount = std::min(answer.Fitting(DayPointsAt, declared, DayPointSize), m_nCapacity);
    m_dTotalVolume = m_dTotalAmount = 0;
    std::fill(m_pPoints.begin(), m_pPoints.end(), TrendPriceRecord{});
    std::fill(m_pVolume.begin(), m_pVolume.end(), 0);
    std::fill(m_pAvgPrice.begin(), m_pAvgPrice.end(), 0);
    const uint16_t market = MarketClassOf();
    const int reference = answer.I32(DayRefAt);
    const int fallback = answer.I32(DayQuoteAt) > 0 ? answer.I32(DayQuoteAt) : reference;
    for (int i = 0; i < m_nCount; ++i) {
      const int64_t at = DayPointsAt + DayPointSize * static_cast<int64_t>(i);
      const int price = answer.I32(at);
      const uint32_t value = answer.U32(at + 4);
      int volume = 0;
      // How the volume is read depends on the market. Values 100 and 150 are two separate volumes
      // for Hong Kong (total 250) and for forex (not totalled), but running totals elsewhere: 100,
      // then 50.
      if (value == 0) {
        volume = 0;
      } else if (market == MarketClass::HongKong) {
        volume = static_cast<int>(value);
        m_dTotalVolume += value;
      } else if (market == MarketClass::Forex) {
        volume = static_cast<int>(value);
      } else if (value > m_dTotalVolume) {
        volume = static_cast<int>(value - m_dTotalVolume);
        m_dTotalVolume = value;
      }
      if ((volume < 1 || market == MarketClass::Forex) && price < 1)
        m_pPoints[i] = i == 0 ? TrendPriceRecord{fallback, 0, 0, 0} : m_pPoints[i - 1];
      else m_pPoints[i] = TrendPriceRecord{price, 0, 0, 0};
      m_pVolume[i] = volume;
      m_dTotalAmount += static_cast<double>(static_cast<uint32_t>(m_pPoints[i].lPrice)) * volume;
      // The rate is the average's distance from the reference in ten-thousandths: 2500 on a
      // reference of 1000 gives 1.25 * 1000 = 1250.
      m_pAvgPrice[i] =
          m_bRateAverage ? static_cast<int>((answer.F32(at + 8) / 10000 + 1) * reference) : AverageOf(fallback);
    }
    m_strDate.Format("%04d/%02d/%02d", date / 10000, date / 100 % 100, date % 100);
  }
  // The reference depends on what is shown: a past day uses the reference close from its own
  // answer, not the stock's current previous close.
  if (IsStyle(TrendStyle::HistoryDay)) m_lRefPrice = answer.I32(DayRefAt);
  else if (IsStyle(TrendStyle::SidePane)) m_lRefPrice = m_pStock->reserved;
  else m_lRefPrice = m_pStock->prevClose;
  // Guards the scale against a missing reference in the answer or the stock's reserved field.
  if (m_lRefPrice <= 0) m_lRefPrice = m_pStock->prevClose;
  HandToFigures(0, 0, 0, true);
  m_nPage = -1;
  SetPage(0);
}

// Files one day into the arrays. m_arDays holds the heads of past days, oldest first, and day k
// has its points from k * per on. Heads and point blocks must be moved together. Today has no head
// there; its block follows the last past day.
void CCutStockTrend::InsertDay(const AnswerReader& answer) {
  const int n = std::min<int>(answer.Fitting(DayPointsAt, answer.I16(DayCountAt), DayPointSize), DayPointCount());
  CQVBourseInfo* bourse = GetBourseInfoOfType(m_pStock->codeInfo.type);
  // The bourse's date is needed to tell a past day from today.
  if (n < 1 || !bourse) return;
  const int per = DayPointCount();
  const int date = answer.I32(DayRecordAt);
  std::vector<uint8_t> head(224, 0);
  if (answer.Has(DayRecordAt, AnswerDayRecordSize)) memcpy(head.data(), answer.At(DayRecordAt), AnswerDayRecordSize);
  // A day that is already loaded keeps its place, and its points are overwritten.
  int start = -1;
  for (size_t k = 0; k < m_arDays.size(); ++k) {
    int32_t loaded = 0;
    memcpy(&loaded, m_arDays[k].data(), 4);
    if (loaded == date) start = static_cast<int>(k) * per;
  }
  // Anything not clearly before the bourse's date, including a date of 0 or less, is treated as
  // today.
  const bool past = date > 0 && date < bourse->date;
  if (start < 0 && past) {
    // j becomes the position of the first loaded day later than the new one, or the end if there
    // is none. Answers may thus come in any order.
    size_t j = m_arDays.size();
    for (size_t k = 0; k < m_arDays.size(); ++k) {
      int32_t loaded = 0;
      memcpy(&loaded, m_arDays[k].data(), 4);
      if (loaded > date) {
        j = k;
        break;
      }
    }
    if (static_cast<int>(m_arDays.size()) < m_nPrevDays) {
      m_arDays.insert(m_arDays.begin() + static_cast<long>(j), head);
      // The count is remembered before the insertion and set from that value afterwards, so it
      // grows by one day only if points lay behind the insertion place.
      const int saved = m_nCount;
      InsertPoints(static_cast<int>(j) * per, per);
      m_nCount = saved > static_cast<int>(j) * per ? saved + per : saved;
      start = static_cast<int>(j) * per;
    } else {
      if (j == 0) return;  // older than every kept day
      // the oldest day leaves, the days before the new one move down a day
      m_arDays.erase(m_arDays.begin());
      ErasePoints(0, per);
      // The removed block held the first `per` points. If fewer had been filled, the count would
      // turn negative without the limit.
      m_nCount = std::max(0, m_nCount - per);
      // Removing the oldest day shifts the position down by one. With A, B, C kept and a new day
      // between B and C, j is 2; after A leaves, the new day goes to 1, giving B, new, C. j is at
      // least 1 here because of the return above.
      const int at = static_cast<int>(j) - 1;
      InsertPoints(at * per, per);
      if (m_nCount > at * per) m_nCount += per;
      m_arDays.insert(m_arDays.begin() + at, head);
      start = at * per;
    }
  } else if (start < 0) {
    // Today's place follows from the number of past days: 4 days of 241 points put it at 964.
    start = static_cast<int>(m_arDays.size()) * per;
    if (m_nCapacity < start + per) {
      if (m_arDays.empty()) AllocPoints(per);
      else GrowPoints(start + per - m_nCapacity, m_nCapacity, -1);
    }
    memcpy(m_dayHead, head.data(), AnswerDayRecordSize);
  }
  const int dayClose = answer.I32(DayRefAt) > 0 ? answer.I32(DayRefAt) : m_pStock->prevClose;
  double volumeSum = 0, amountSum = 0, lastCumulative = 0;
  const int stored = std::min(n, m_nCapacity - start);
  for (int i = 0; i < stored; ++i) {
    const int64_t at = DayPointsAt + DayPointSize * static_cast<int64_t>(i);
    const int price = answer.I32(at);
    const double cumulative = answer.U32(at + 4);
    // After a fall the count goes on from the lower total: 100, 80, 120 give 100, 0, 40.
    int volume = cumulative == 0 ? 0 : static_cast<int>(cumulative - lastCumulative);
    if (volume < 0) volume = 0;
    if (cumulative != 0) lastCumulative = cumulative;
    const int p = start + i;
    if (volume > 0 || price > 0) m_pPoints[p] = TrendPriceRecord{price, 0, 0, 0};
    else m_pPoints[p] = i == 0 ? TrendPriceRecord{dayClose, 0, 0, 0} : m_pPoints[p - 1];
    m_pVolume[p] = volume;
    // The sums are local to this day, so its average line starts afresh instead of running on from
    // the day before.
    volumeSum += volume;
    amountSum += static_cast<double>(m_pPoints[p].lPrice) * volume;
    m_pAvgPrice[p] = volumeSum > 0 ? static_cast<int>(amountSum / volumeSum + 0.5) : dayClose;
  }
  // a short past day stays flat at its last point (no volume) up to the
  // next day, not at zero
  for (int p = start + stored; past && p < start + per && p < m_nCapacity; ++p) {
    m_pPoints[p] = p > start ? m_pPoints[p - 1] : TrendPriceRecord{dayClose, 0, 0, 0};
    m_pAvgPrice[p] = p > start ? m_pAvgPrice[p - 1] : dayClose;
    m_pVolume[p] = 0;
  }
  // Only today may set the pane's running totals; a past day arriving late would otherwise spoil
  // the increments of later pushes.
  if (!past) {
    m_bTodayTaken = true;
    m_bAskToday = 0;
    // today's pushes carry the day's running volume: they count on from the
    // answer's, not from nothing
    m_dTotalVolume = lastCumulative;
    m_dTotalAmount = amountSum;
  }
  // The larger value is kept, so that filling in an early day does not cut off the later ones.
  m_nCount = std::min(std::max(m_nCount, start + n), m_nCapacity);
}

// Fills the minutes from `from` up to but not including `to` when a push skips some: price and
// average stay level, volumes are 0. The arrays must already be allocated.
void CCutStockTrend::FillGap(int from, int to) {
  for (int i = from; i < to && i < m_nCapacity; ++i) {
    m_pPoints[i] = i > 0 ? m_pPoints[i - 1] : TrendPriceRecord{m_pStock->prevClose, 0, 0, 0};
    m_pPoints[i].nFlags = 0;
    m_pVolume[i] = 0;
    // Recomputed rather than copied: the total stands still while the elapsed minutes grow, so the
    // ratio sinks.
    m_pVolumeRatio[i] = VolumeRatioOf(i);
    m_pAvgPrice[i] = i > 0 ? m_pAvgPrice[i - 1] : m_pStock->prevClose;
    m_pBuyVolume[i] = m_pSellVolume[i] = 0;
  }
}

// Applies one real-time push. In tick mode it appends a point; otherwise it updates the minute it
// names or appends it, filling skipped ones. The volume in the entry is the day's running total,
// so m_dTotalVolume must be right beforehand.
void CCutStockTrend::TakeRealTimePush(const AnswerReader& answer) {
  const uint16_t market = MarketClassOf();
  if (market == MarketClass::HongKong || IsStyle(TrendStyle::HistoryDay) || m_nCapacity == 0 || m_pPoints.empty())
    return;
  // A side pane showing a former day must not take today's push. A date of 0 means no day has been
  // loaded yet.
  if (IsStyle(TrendStyle::SidePane)) {
    CQVBourseInfo* bourse = GetBourseInfoOfType(m_pStock->codeInfo.type);
    int32_t date = 0;
    memcpy(&date, m_dayHead, 4);
    if (bourse && date != 0 && date != bourse->date) return;
  }
  const void* found = nullptr;
  if (FindRealTimeEntry(answer.At(0), answer.Length(), &found, m_pStock, nullptr) < 0 || !found) return;
  // Turned back from a pointer into an offset, because the reader is addressed by offsets.
  const int64_t entry = static_cast<const uint8_t*>(found) - answer.At(0);
  if (!answer.Has(entry, EntryHolding + 4)) return;
  memcpy(m_dayHead + AnswerDayRecordSize, answer.At(entry + EntrySummary), SummarySize);
  // An entry at the end of the push may be shorter than a full quote; only the bytes present are
  // copied.
  const int quoteBytes = std::min<int>(market == MarketClass::Forex ? ForexQuoteSize : EntryQuoteSize,
                                       answer.Length() - static_cast<int>(entry) - EntryQuote);
  memcpy(m_dayHead + HeadQuoteInDay, answer.At(entry + EntryQuote), quoteBytes);
  // Kept because m_nCount may move below, and the figures need to know where the change began.
  const int before = m_nCount;
  const int price = answer.I32(entry + EntryPrice);
  const uint32_t cumulative = answer.U32(entry + EntryVolume);
  const int offset = TodayFirstPoint();
  int index = -1;
  if (IsStyle(TrendStyle::Tick)) {
    // The foreign-exchange record has the bid and ask rates where the others
    // have the day's volume: there a new rate is the tick, and it counts one
    // price change as its volume.
    if (market == MarketClass::Forex) {
      if (price <= 0 || (m_nCount > 0 && price == m_pPoints[m_nCount - 1].lPrice)) return;
    } else if (cumulative <= m_dTotalVolume) {
      return;
    }
    if (m_nCapacity - m_nCount < 3) GrowPoints(TickGrowth, m_nCount, -1);
    // The growth may not have given any room; the tick is then dropped.
    if (m_nCount >= m_nCapacity) return;
    index = m_nCount;
    const int volume = market == MarketClass::Forex ? 1 : static_cast<int>(cumulative - m_dTotalVolume);
    if (market != MarketClass::Forex) m_dTotalVolume = cumulative;
    if (price > 0 || volume != 0 || index == 0)
      m_pPoints[index] = TrendPriceRecord{price, 0, 0, answer.I32(entry + EntryMinute) & 0xFFFF};
    else m_pPoints[index] = m_pPoints[index - 1];
    m_pVolume[index] = volume;
    // The amount is kept from falling below zero.
    m_dTotalAmount = std::max(0.0, m_dTotalAmount + static_cast<double>(m_pPoints[index].lPrice) * volume);
    m_pAvgPrice[index] = AverageOf(m_pStock->prevClose);
    m_pVolumeRatio[index] = VolumeRatioOf(index);
    // the holding is an int32 in every mode, as the minute mode reads it;
    // the foreign-exchange record has the ask rate there and no holding
    const int holding = market == MarketClass::Forex ? 0 : answer.I32(entry + EntryHolding);
    m_pHolding[index] = holding != 0 ? holding : (index > 0 ? m_pHolding[index - 1] : 0);
    ++m_nCount;
  } else {
    // Only the low 16 bits are the minute. The offset moves it into today's block of a multi-day
    // pane.
    index = (answer.I32(entry + EntryMinute) & 0xFFFF) + offset;
    if (index < 0 || index >= m_nCapacity) return;
    if (index < m_nCount) {
      const int oldPrice = m_pPoints[index].lPrice;
      // The price is replaced, while the record's reserved field and tag stay.
      if (price > 0) m_pPoints[index] = TrendPriceRecord{price, 0, m_pPoints[index].reserved, m_pPoints[index].lTag};
      if (market == MarketClass::Forex) {
        // Forex has no volume here, so the minute counts its price changes instead.
        if (price != oldPrice) ++m_pVolume[index];
      } else if (cumulative > m_dTotalVolume) {
        // Several pushes can fall into one minute, so the difference is added: a total of 1200
        // after 1000 adds 200.
        const double increment = cumulative - m_dTotalVolume;
        m_pVolume[index] += static_cast<int>(increment);
        m_dTotalAmount += static_cast<double>(static_cast<uint32_t>(m_pPoints[index].lPrice)) * increment;
        m_dTotalVolume = cumulative;
      }
    } else {
      // With 50 points held and a push for index 53, points 50 to 52 are filled first.
      FillGap(m_nCount, index);
      const int volume =
          market == MarketClass::Forex ? 1 : static_cast<int>(std::max(0.0, cumulative - m_dTotalVolume));
      if (market != MarketClass::Forex && cumulative > m_dTotalVolume) m_dTotalVolume = cumulative;
      m_pPoints[index] = price > 0
                             ? TrendPriceRecord{price, 0, 0, 0}
                             : (index > 0 ? m_pPoints[index - 1] : TrendPriceRecord{m_pStock->prevClose, 0, 0, 0});
      m_pPoints[index].nFlags = 0;
      m_pVolume[index] = volume;
      m_dTotalAmount += static_cast<double>(static_cast<uint32_t>(m_pPoints[index].lPrice)) * volume;
      m_nCount = index + 1;
    }
    m_pAvgPrice[index] = m_bRateAverage
                             ? static_cast<int>((answer.I16(entry + EntryRate) / 10000.0 + 1) * m_pStock->prevClose)
                             : AverageOf(m_pStock->prevClose);
    if (market != MarketClass::Futures && market != MarketClass::Forex) {
      int buy = 0, sell = 0;
      for (int at : BidVolumes) buy += answer.I32(entry + at);
      for (int at : AskVolumes) sell += answer.I32(entry + at);
      // Unlike the volume, these sums are replaced: the minute shows the state of its last push.
      m_pBuyVolume[index] = buy;
      m_pSellVolume[index] = sell;
    }
    m_pVolumeRatio[index] = VolumeRatioOf(index);
    if ((market == MarketClass::Futures || market == MarketClass::Gold) && !IsListedSpot() &&
        GetMarketBourse(m_pStock->codeInfo.type) != Bourse::InternationalGold) {
      const int holding = answer.I32(entry + EntryHolding);
      m_pHolding[index] = holding != 0 ? holding : (index > 0 ? m_pHolding[index - 1] : 0);
    }
    // Recalculation starts one point before the first change: with 50 points before and index 53,
    // at 49.
    if (m_nPrevDays == 0) BuildCalcDays(std::max(0, std::min(before, index) - 1));
  }
  if (GetMarketBourse(m_pStock->codeInfo.type) == Bourse::InternationalGold &&
      answer.I32(entry + EntryPrevClose6300) != 0)
    m_pStock->prevClose = answer.I32(entry + EntryPrevClose6300);
  if (static_cast<uint16_t>(m_pStock->codeInfo.type) == CodeType5400 && answer.I32(entry + EntryPrevClose5400) != 0)
    m_pStock->prevClose = answer.I32(entry + EntryPrevClose5400);
  // Comes after the updates of prevClose just above, so that a new close reaches the scale with
  // this same push.
  const CString log = CheckRefPrice();
  if (!log.IsEmpty()) RunLog(1535, log);
  HandToFigures(std::max(before - 1, 0), answer.I32(entry + EntryHigh), answer.I32(entry + EntryLow), m_nPrevDays == 0);
  // Setting the cursor again at the same place lets it follow the changed values of its minute.
  if (index == m_nCursor && m_nCursor >= 0) SetCursor(m_nCursor, m_nCursorY, ownView_);
}

int CCutStockTrend::TodayFirstPoint() const {
  // Today is the last block of the arrays: a capacity of 1205 with 241 points a day gives 964. In
  // the other modes the day starts at 0.
  return IsStyle(TrendStyle::MultiDay) ? m_nCapacity - GetTrendPointCount(m_pStock->codeInfo.type) : 0;
}

void CCutStockTrend::TakeTrendPush(const AnswerReader& answer) {
  if (m_nCapacity == 0 || m_pPoints.empty()) return;
  // The offset found counts from the first entry, which is why the head's 20 bytes are added
  // below.
  const int offset = FindEntry12(answer.At(0), answer.Length(), m_pStock);
  if (offset < 0) return;
  const int64_t entry = TrendPushEntries + static_cast<int64_t>(offset);
  // Only the entry's first point is used, and it must lie in the push completely.
  if (answer.I32(entry + 8) < 1 || !answer.Has(entry + TrendPushHead, TrendPushPoint)) return;
  const int64_t point = entry + TrendPushHead;
  const int today = TodayFirstPoint();
  // a minute before today's first is no minute of today's, nor of a day before
  const int minute = answer.I16(point);
  if (minute < 0) return;
  const int index = minute + today;
  const int price = answer.I32(point + 4);
  const uint32_t pushed = answer.U32(point + 8);
  if (index < 0 || index >= m_nCapacity) return;
  const uint16_t market = MarketClassOf();
  double increment = 0;
  // These two markets push running totals, the others the new volume alone. With a total of 500, a
  // pushed 520 adds 20 here but 520 in the other branch.
  if (market == MarketClass::Foreign || market == MarketClass::Gold) {
    if (pushed != 0 && pushed > m_dTotalVolume) {
      increment = pushed - m_dTotalVolume;
      m_dTotalVolume = pushed;
    }
  } else {
    increment = pushed;
    m_dTotalVolume += pushed;
  }
  const int before = m_nCount;
  // A push for a minute already held changes that minute.
  if (index < m_nCount) {
    if (price > 0) m_pPoints[index].lPrice = price;
    m_pVolume[index] += static_cast<int>(increment);
    m_dTotalAmount += static_cast<double>(static_cast<uint32_t>(m_pPoints[index].lPrice)) * increment;
    // The present average is passed as fallback, so a market without a traded average keeps the
    // value it has.
    m_pAvgPrice[index] =
        m_dTotalVolume > 0 ? AverageOf(m_pAvgPrice[index]) : (index > 0 ? m_pAvgPrice[index - 1] : m_pStock->prevClose);
  } else {
    FillGap(m_nCount, index);
    m_pPoints[index] = price > 0 ? TrendPriceRecord{price, 0, 0, 0}
                                 : (index > 0 ? m_pPoints[index - 1] : TrendPriceRecord{m_pStock->prevClose, 0, 0, 0});
    m_pPoints[index].nFlags = 0;
    m_pVolume[index] = static_cast<int>(increment);
    m_dTotalAmount += static_cast<double>(static_cast<uint32_t>(m_pPoints[index].lPrice)) * increment;
    m_pAvgPrice[index] = AverageOf(m_pStock->prevClose);
    m_nCount = index + 1;
  }
  m_pVolumeRatio[index] = VolumeRatioOf(index);
  if (m_lRefPrice != m_pStock->prevClose) {
    CString text;
    text.Format("收到昨收更新数据旧m_lRefPrice=%d，新m_pStock->m_lPrevClose=%d", m_lRefPrice, m_pStock->prevClose);
    RunLog(1080, text);
    m_lRefPrice = m_pStock->prevClose;
  }
  // Starts at the changed minute or at the last old point, whichever is earlier: with 50 points
  // held, index 30 starts at 30 and index 53 at 49.
  HandToFigures(std::max(std::min(before, index + 1) - 1, 0), 0, 0, true);
  if (index == m_nCursor && m_nCursor >= 0) SetCursor(m_nCursor, m_nCursorY, ownView_);
}

// Returns 1 only for a trend whose key is one of the overlay figures, which ends its handling in
// TakeAnswer. Pushes update the overlays but return 0, because the pane needs them too.
int CCutStockTrend::TakeOverlayAnswer(const AnswerReader& answer) {
  if (m_mapOverlays.empty()) return 0;
  const uint16_t type = answer.Type();
  if (type == TrendRequest::RealTimePush) {
    for (CDrawTStockTrendAdd* overlay : m_mapOverlays) {
      if (overlay->overlayPoints.empty()) break;
      const void* found = nullptr;
      if (FindRealTimeEntry(answer.At(0), answer.Length(), &found, &overlay->stock, nullptr) < 0 || !found) return 0;
      const int64_t entry = static_cast<const uint8_t*>(found) - answer.At(0);
      const int index = answer.I32(entry + EntryMinute) & 0xFFFF;
      if (index >= m_nCapacity || index >= static_cast<int>(overlay->overlayPoints.size())) continue;
      const int price = answer.I32(entry + EntryPrice);
      const uint32_t cumulative = answer.U32(entry + EntryVolume);
      double increment = 0;
      if (cumulative != 0 && cumulative > overlay->totalVolume) {
        increment = cumulative - overlay->totalVolume;
        overlay->totalVolume = cumulative;
      }
      const int before = overlay->overlayCount;
      int at = index;
      if (index < overlay->overlayCount) {
        at = overlay->overlayCount - 1;
      } else {
        // Skipped minutes repeat the overlay's last price and average with no volume.
        for (int i = overlay->overlayCount; i < index; ++i) {
          overlay->overlayPoints[i] = i > 0 ? overlay->overlayPoints[i - 1] : TrendPriceRecord{};
          overlay->overlayVolume[i] = 0;
          overlay->overlayAverage[i] = i > 0 ? overlay->overlayAverage[i - 1] : overlay->stock.prevClose;
        }
        overlay->overlayCount = index + 1;
      }
      if (price > 0) overlay->overlayPoints[at].lPrice = price;
      overlay->overlayVolume[at] += static_cast<int>(increment);
      // Has to follow the price update, since the increment is valued at the price stored in the
      // point.
      overlay->totalAmount += static_cast<double>(overlay->overlayPoints[at].lPrice) * increment;
      overlay->overlayAverage[at] = overlay->totalVolume > 0
                                        ? static_cast<int>(overlay->totalAmount / overlay->totalVolume + 0.5)
                                        : overlay->stock.prevClose;
      void* arrays[2] = {overlay->overlayPoints.data(), overlay->overlayAverage.data()};
      overlay->SetTrendData(TrendDataRecord{overlay->overlayCount, std::max(before - 1, 0), overlay->stock.prevClose,
                                            answer.I32(entry + EntryHigh), answer.I32(entry + EntryLow), 2, arrays},
                            ownView_);
    }
    return 0;
  }
  if (type != TrendRequest::OverlayTrend) return 0;
  CDrawTStockTrendAdd* overlay = nullptr;
  for (CDrawTStockTrendAdd* candidate : m_mapOverlays)
    if (candidate->IsOwnerOf(answer.At(0))) overlay = candidate;
  if (!overlay) return 0;
  const int declared = answer.Fitting(TrendPointsAt, answer.I16(TrendCountAt), TrendPointSize);
  // The buffers have room for at least the pane's capacity even if the answer is shorter, because
  // later pushes write to minutes up to that limit.
  overlay->ResetBuffers(std::max(m_nCapacity, declared));
  overlay->SetDataCount(m_nCapacity);
  overlay->overlayCount = declared;
  overlay->totalVolume = overlay->totalAmount = 0;
  const int previousClose = answer.I32(PrevCloseAt) > 0 ? answer.I32(PrevCloseAt) : overlay->stock.prevClose;
  for (int i = 0; i < std::min(m_nCapacity, declared); ++i) {
    const int price = answer.I32(TrendPointsAt + TrendPointSize * i);
    const uint32_t cumulative = answer.U32(TrendPointsAt + TrendPointSize * i + 4);
    int volume = 0;
    if (cumulative != 0) {
      volume = static_cast<int>(cumulative - overlay->totalVolume);
      overlay->totalVolume = cumulative;
    }
    if (volume != 0 || price != 0) overlay->overlayPoints[i] = TrendPriceRecord{price, 0, 0, 0};
    else overlay->overlayPoints[i] = i == 0 ? TrendPriceRecord{previousClose, 0, 0, 0} : overlay->overlayPoints[i - 1];
    overlay->overlayVolume[i] = volume;
    overlay->totalAmount += static_cast<double>(overlay->overlayPoints[i].lPrice) * volume;
    overlay->overlayAverage[i] =
        overlay->totalVolume > 0 ? static_cast<int>(overlay->totalAmount / overlay->totalVolume + 0.5) : previousClose;
  }
  void* arrays[2] = {overlay->overlayPoints.data(), overlay->overlayAverage.data()};
  // The overlay is given its own previous close as reference, not the pane's.
  overlay->SetTrendData(TrendDataRecord{std::min(declared, m_nCapacity), 0, overlay->stock.prevClose,
                                        answer.I32(HighAt), answer.I32(LowAt), 2, arrays},
                        ownView_);
  if (ownView_) ownView_->RedrawObject(this);
  return 1;
}
