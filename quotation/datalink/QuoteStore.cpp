/*
 * Serves the local store side of the quote link: it answers requests from the data kept on disk
 * and writes the answers of servers back into that data. A request enters at AnswerRequest, which
 * unpacks a container, and goes through DispatchRequest to the builder of its type; the finished
 * packet leaves through PostAnswer as two synchronous window messages. Server answers enter at
 * OnLinkSave and go through SaveAnswer to the writer of their type. Both directions share the
 * trend file of each market, opened on demand by GetMarketTrendFile, and one table of layouts that
 * tells where each trend type keeps its fields. Stored trend points are therefore put together
 * from several answer types and taken apart again for each request. A receiver window must be set,
 * or the answers built are dropped.
 */
#include "quotation/datalink/QuoteStore.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/idtable.h"
#include "quotation/datalink/DataExtraction.h"
#include "quotation/datalink/ReceivedFiles.h"
#include "quotation/foundation/helpers/Periods.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/AnswerTypes.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/FinanceData.h"
#include "quotation/foundation/stocks/StockManager.h"

using quotepackets::ReadI32;
using quotepackets::ReadU16;
using quotepackets::WriteI32;
using quotepackets::WriteU16;

namespace {

// The head of requests and answers: the type at 0, an index byte at 2, the key at 4, the CodeInfo
// at 8 and a signed count at 16, with the payload from 20 on.
constexpr int HeadSize = 20;
constexpr int PositionRecordSize = store::PositionExSize;
// The room a trend answer has between its quote at 44 and its first point at 208, which is 164
// bytes. RealTimeBytes uses it as its upper bound.
constexpr int TrendAnswerRealTimeBytes = 164;
constexpr int TrendAnswerPointsAt = 208;
constexpr int FieldsAnswerPointsAt = 100;
constexpr int FieldsAnswerRealTimeBytes = 80;
constexpr int HistoryEntrySize = 32;
// Stand in as the sort value of an instrument without one, so that it lands at the end of the
// ranking in either direction: the largest number when ascending, the smallest when descending.
constexpr int32_t MissingAscending = 0x7FFFFFFF;
constexpr int32_t MissingDescending = static_cast<int32_t>(0x80000000u);
// With this selection the ranking request carries its own codes, a count at 32 and the codes from
// 36 on, instead of naming a market.
constexpr uint16_t SelectListedCodes = 0x0800;
// Below this value a selection must equal the code type exactly; from it on only the high byte
// counts, so 0x1300 takes every type from 0x1300 to 0x13FF.
constexpr uint16_t FirstKindSelection = 0x1300;
constexpr int KindMinutesLimit = 1440;
constexpr int ShortDayPoints = 241;

// May stay null, which counts as no connection: history requests are then answered from disk.
int (*g_connectedCounter)() = nullptr;
store::FuturesCodeMapper g_futuresMapper = nullptr;

// Nothing is saved for an answer without a code type or for an instrument
// the stock index does not know.
bool HasAnswerStock(const CodeInfo& code) { return code.type != 0 && GetStockByCodeInfo(&code, 0) != nullptr; }

using store::CodeAt;
using store::HeadCount;
using store::ReadPositionRecord;

// The real-time record size of an instrument, bounded by what an entry holds.
int RealTimeBytes(const CodeInfo& code) { return std::min(GetRealTimeDataSize(&code, 0), TrendAnswerRealTimeBytes); }

// What a trend answer's quote shares with the real-time record: the high,
// the low, the last price and the volume (or bid and ask), from 4 on.
constexpr int TrendQuotePreviousClose = 0;
// The first four bytes differ in meaning, as the answer has the previous close there. They are
// left out of the copy in both directions, or saving would put a previous close into the stored
// real-time record.
constexpr int TrendQuoteSharedFrom = 4;
// Sixteen bytes are four values: high, low, last and volume. Foreign exchange (0x8000) has bid and
// ask in place of the volume, five values, hence 20.
int TrendQuoteSharedBytes(const CodeInfo& code) { return (code.type & 0xF000) == 0x8000 ? 20 : 16; }
// The outer and inner volume a trend answer's summary block carries.
constexpr int TrendSummarySidesAt = 8;
constexpr int TrendSummarySidesBytes = 8;
// False for foreign exchange (0x8000) and Hong Kong (0x2000): for these SaveTrendAnswerRecords
// leaves the stored bytes 8 to 15 as they are.
bool TrendSummaryHasSides(const CodeInfo& code) {
  const int market = code.type & 0xF000;
  return market != 0x8000 && market != 0x2000;
}

// The fields a trend answer sets in a stored point: answer offset inside an
// entry, point offset and width.
struct PointField {
  int from;
  int to;
  int width;
};
// Describes how one trend type packs its points. Building and saving read the same row, so a
// change here alters both; data already stored keeps the old point offsets.
struct TrendLayout {
  uint16_t type;
  int countAt;
  int countWidth;
  int entriesAt;
  int entrySize;
  std::vector<PointField> fields;
};

// Null for a type without a row. AnswerTrend and AnswerTrendFields use the result without a test,
// so each type that DispatchRequest sends them needs a row here. The types fill different parts of
// a stored point: Trend the bytes 0 to 7, BuySell 12 to 19, Holding 20 to 23. The table is static,
// so the pointer stays valid.
const TrendLayout* FindTrendLayout(uint16_t type) {
  static const std::vector<TrendLayout> layouts = {
      {answertype::Trend, 16, 2, 208, 8, {{0, 0, 4}, {4, 4, 4}}},
      {answertype::OverlayTrend, 16, 2, 208, 8, {{0, 0, 4}, {4, 4, 4}}},
      {answertype::BuySell, 16, 2, 20, 8, {{0, 12, 4}, {4, 16, 4}}},
      {answertype::Holding, 16, 2, 20, 4, {{0, 20, 4}}},
      {answertype::LeadIndex, 96, 2, 100, 16, {{0, 0, 4}, {4, 4, 4}, {8, 24, 2}, {10, 26, 2}, {12, 28, 2}}},
      {answertype::IndexBullBear, 96, 2, 100, 16, {{0, 0, 4}, {4, 4, 4}, {8, 24, 2}, {10, 26, 2}, {12, 28, 2}}},
      {answertype::IndexTrend, 96, 2, 100, 8, {{0, 0, 4}, {4, 4, 4}}},
      {answertype::IndexAdl, 96, 2, 100, 12, {{0, 0, 4}, {4, 4, 4}, {8, 32, 4}}},
      {answertype::IndexBuySell, 96, 2, 100, 16, {{0, 0, 4}, {4, 4, 4}, {8, 12, 4}, {12, 16, 4}}},
  };
  for (const TrendLayout& layout : layouts)
    if (layout.type == type) return &layout;
  return nullptr;
}

// Writes the answer's fields of each stored point, entry after entry.
void CopyPointFields(const TrendLayout& layout, const std::vector<uint8_t>& block, int points, uint8_t* out) {
  for (int i = 0; i < points; ++i) {
    const uint8_t* point = block.data() + store::TickAreaSize + store::TrendPointSize * i;
    for (const PointField& field : layout.fields)
      memcpy(out + layout.entrySize * i + field.from, point + field.to, field.width);
  }
}

// One instrument of a ranking: its code, the extra value of the column and
// its stored position record.
struct WorkRecord {
  CodeInfo code;
  int32_t extra = 0;
  uint8_t entry[PositionRecordSize] = {};
  // `offset` counts bytes in the real-time record, not fields: 4 is the high, 8 the low, 12 the
  // last price and 16 the volume.
  int32_t RealTime(int offset) const { return ReadI32(entry + EntryRealTimeOffsetOf() + offset); }
  static int EntryRealTimeOffsetOf() { return store::EntryRealTimeOffset; }
};

// Runs before SortValueOf, which reads the result as `extra`. An instrument missing from the stock
// index gets 0 for the columns based on its previous close or five-day volume, and the columns
// that divide by it then report no value.
int32_t ExtraValueOf(int column, const WorkRecord& work) {
  StockUserInfo* stock = GetStockByCodeInfo(&work.code, 0);
  switch (column) {
    case 10049:
    case 10050:
    case 10057:
    case 10059:
    case 10070:
      return stock ? stock->prevClose : 0;
    case 10052:
      // The other record starts at 16 in the entry; this is its second 32-bit value.
      return ReadI32(work.entry + 16 + 4);
    case 10060:
    case 10123:
      return stock ? stock->fiveDayVolume : 0;
    default:
      return 0;
  }
}

// The sort value of a work record; false when it has none. `known` is false
// for a column this store cannot rank by.
bool SortValueOf(int column, const WorkRecord& work, int32_t& value, bool& known) {
  known = true;
  const int64_t extra = work.extra, price = work.RealTime(12), volume = work.RealTime(16);
  const int field = GetRealTimeValueIndex(column);
  // The column is a plain field of the real-time record. It has a value even when the field is 0,
  // so such instruments are ranked by 0 and not moved to the end.
  if (field >= 0) {
    value = work.RealTime(4 * field);
    return true;
  }
  HisFinanceData record;
  const HisFinanceData* finance = CopyHisFinanceData(&work.code, record) ? &record : nullptr;
  switch (column) {
    // Today's volume against the average scaled to the elapsed minutes. With a five-day volume of
    // 48000 and 120 minutes the divisor is 240, and a volume of 480 gives 2. Shanghai's clock is
    // used for instruments of other markets too. The division is a whole one: 20000 after one
    // minute gives a divisor of 0, and the instrument has no value yet.
    case 10060: {
      const KindRecord* kind = GetKindInfo(static_cast<short>(Bourse::Shanghai));
      const int64_t factor = kind && kind->elapsedMinutes ? kind->elapsedMinutes : 1;
      const int64_t divisor = extra * factor / 24000;
      if (divisor == 0 || price < 1) return false;
      value = static_cast<int32_t>(volume / divisor);
      return true;
    }
    // Volume per ten thousand tradable shares: 50000000 shares become 5000, and a volume of 12000
    // gives 2, the fraction cut off. A share count of 10000 or less is taken as it is. Without
    // finance data the count is 0 and there is no value.
    case 10122: {
      double shares = finance ? finance->GetTradableShares(&work.code) : 0;
      if (shares == InvalidQuoteValue) shares = 0;
      if (shares > 10000) shares /= 10000;
      if (price < 1 || shares == 0) return false;
      value = static_cast<int32_t>(static_cast<double>(volume) / shares);
      return true;
    }
    // Only zero or invalid earnings leave the instrument without a value; negative earnings give a
    // negative ratio, which takes part in the ranking.
    case 10124: {
      const double earnings = finance ? finance->GetItem(11195) : 0;
      if (price < 1 || earnings == 0 || earnings == InvalidQuoteValue) return false;
      value = static_cast<int32_t>(static_cast<double>(price) / earnings);
      return true;
    }
    case 10050:
      if (price == 0 || extra == 0) return false;
      value = static_cast<int32_t>((price - extra) * 10000);
      return true;
    case 10052:
    case 10175:
    case 10059:
    case 10155:
    case 10123:
      value = work.extra;
      return true;
    // The change against the previous close in ten-thousandths: 1050 after 1000 gives 500, that is
    // 5 percent. The 64-bit operands keep the product from overflowing.
    case 10057:
      if (price == 0 || extra == 0) return false;
      value = static_cast<int32_t>((price - extra) * 10000 / extra);
      return true;
    // Each instrument gets the same value, so the stable sort leaves them in the order they were
    // gathered. The column still counts as known, so the page is answered.
    case 10065:
    case 10066:
      value = 0;
      return true;
    // The amount is stored as a float among integers, so its bytes are copied into one instead of
    // being read through RealTime. An amount of 5000 on a volume of 100 gives 500000.
    case 10069: {
      if (volume == 0) return false;
      float amount;
      memcpy(&amount, work.entry + store::EntryRealTimeOffset + 20, sizeof amount);
      value = static_cast<int32_t>(static_cast<double>(amount) * 10000 / static_cast<double>(volume));
      return true;
    }
    // The day's range against the previous close in ten-thousandths: a high of 1060 and a low of
    // 1010 after a close of 1000 give 500.
    case 10070:
      if (extra < 1 || price < 1) return false;
      value = static_cast<int32_t>((static_cast<int64_t>(work.RealTime(4)) - work.RealTime(8)) * 10000 / extra);
      return true;
    // Sums five levels for each side, 8 bytes apart: buying from 28, selling from 68. With 600 to
    // buy and 400 to sell, 10072 gives the difference 200 and 10071 its share of the total in
    // ten-thousandths, 2000. An instrument without a price has no value even when it has orders.
    case 10071:
    case 10072: {
      int64_t buy = 0, sell = 0;
      for (int i = 0; i < 5; ++i) {
        buy += work.RealTime(28 + 8 * i);
        sell += work.RealTime(68 + 8 * i);
      }
      if (price < 1) return false;
      if (column == 10072) {
        value = static_cast<int32_t>(buy - sell);
        return true;
      }
      if (buy + sell < 1) return false;
      value = static_cast<int32_t>((buy - sell) * 10000 / (buy + sell));
      return true;
    }
    // AnswerRanking gives up the whole request on this, as opposed to a missing value, which only
    // moves one instrument to the end.
    default:
      known = false;
      return false;
  }
}

}  // namespace

void SetHistoryConnectedCounter(int (*counter)()) { g_connectedCounter = counter; }

namespace store {

// Signed on purpose: a positive count is a number of 8-byte codes, a negative one the payload's
// size in bytes.
int16_t HeadCount(const uint8_t* packet) { return static_cast<int16_t>(ReadU16(packet + 16)); }

// Copies because packet offsets need not be aligned for CodeInfo. The caller makes sure that the
// bytes are there.
CodeInfo CodeAt(const uint8_t* at) {
  CodeInfo code;
  memcpy(&code, at, sizeof code);
  return code;
}

// `out` must hold PositionRecordSize bytes. Callers zero it first, as some go on after a false
// result and send what the buffer holds.
bool ReadPositionRecord(const CodeInfo& code, uint8_t* out) {
  CQVTrendFile* file = GetMarketTrendFile(code);
  return file && file->ReadEntry(&code, out, PositionRecordSize);
}

// `type` 0 accepts every type. With a minimum of 12, a count of -12 passes once 32 bytes have
// arrived, while a count of 1 announces only 8 bytes and is refused. A count of 0 passes only when
// no payload is needed.
bool CheckRequestSize(const void* packet, int length, int minimum, uint16_t type) {
  if (!packet || length < HeadSize) return false;
  const uint8_t* bytes = static_cast<const uint8_t*>(packet);
  if (type != 0 && ReadU16(bytes) != type) return false;
  const int count = HeadCount(bytes);
  const int payload = count > 0 ? 8 * count : -count;
  if (count == 0 && minimum > 0) return false;
  // the builder reads `minimum` bytes of payload: they must have arrived,
  // whatever the count announces
  return payload >= minimum && HeadSize + minimum <= length;
}

// Creates the market's file object on first use and keeps it in the bourse record, so callers must
// not delete it. When attaching fails the object stays and the next call tries again. Null also
// for a type without a bourse.
CQVTrendFile* GetMarketTrendFile(const CodeInfo& code) {
  CQVBourseInfo* bourse = GetBourseInfoOfType(code.type);
  if (!bourse) return nullptr;
  if (!bourse->trendFile) bourse->trendFile = new CQVTrendFile();
  if (!bourse->trendFile->HasOpenFile() && !bourse->trendFile->Attach(bourse, 0)) return nullptr;
  return bourse->trendFile;
}

// The savers write the other record at offset 0, whereas a position record read back has it at 16:
// offsets for writing do not count the front of the entry.
BOOL WriteEntryPartOfCode(const CodeInfo& code, const void* data, int offset, int length) {
  CQVTrendFile* file = data ? GetMarketTrendFile(code) : nullptr;
  return file && file->WriteEntryPart(&code, data, offset, length);
}

// One point per trading minute and one more for the opening, but at least 241: 240 minutes give
// 241 points, 330 give 331. A kind with more than 1440 minutes is cut to 1440 in the shared kind
// record itself, so other readers of that record see the change.
int TrendCapacity(const CodeInfo& code) {
  KindRecord* kind = GetKindInfo(code.type);
  int minutes = kind ? kind->totalMinutes : 0;
  if (kind && minutes > KindMinutesLimit) kind->totalMinutes = static_cast<uint16_t>(minutes = KindMinutesLimit);
  return minutes > ShortDayPoints ? minutes + 1 : ShortDayPoints;
}

// The payload has the period at 0, the period type at 10 and the code at 12, the same places
// ReadHistoryData uses. `records` run from oldest to newest and must be the whole series, because
// the file is replaced and not extended.
BOOL SaveAfterCloseData(const void* payload, const StockDay* records, int count) {
  if (!payload || !records || count < 1) {
    WriteRunLog("盘后数据保存:数据为空");
    return FALSE;
  }
  const uint8_t* request = static_cast<const uint8_t*>(payload);
  int16_t period = static_cast<int16_t>(ReadU16(request));
  const uint16_t periodType = ReadU16(request + 10);
  // With the option set the period decides; otherwise only the three base types are accepted and
  // the period itself is not looked at here.
  const bool typeAccepted =
      ServerOptions::Test(SavedPeriodsOption)
          ? IsSavedPeriod(period)
          : periodType == StoreType::Day || periodType == StoreType::FiveMinute || periodType == StoreType::OneMinute;
  if (!typeAccepted) {
    WriteRunLog("盘后数据保存:类型错误");
    return FALSE;
  }
  const CodeInfo code = HistoryCodeOf(CodeAt(request + 12));
  CString path;
  GetStoreFilePath(path, &code, periodType, PathKind::Normal, "", &period);
  if (path.IsEmpty()) {
    WriteRunLog("盘后数据保存:行情数据没有初始化或代码不存在");
    return FALSE;
  }
  if (periodType == StoreType::OneMinute && period != 1) return FALSE;
  const int kept = std::min(count, MaximumHistoryRecords);
  CFile file;
  // Creating truncates an existing file, so all checks that can refuse the data come before this.
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) {
    WriteRunLog(CString("盘后数据保存:文件不能打开") + path);
    return FALSE;
  }
  try {
    // the newest records are kept when there are more than a file holds
    file.Write(records + (count - kept), static_cast<UINT>(kept * sizeof(StockDay)));
  } catch (CFileException* e) {
    WriteStoreException("QVDiskWriteData", __LINE__, e);
    return FALSE;
  }
  return TRUE;
}

void SetFuturesCodeMapper(FuturesCodeMapper mapper) { g_futuresMapper = mapper; }

// Saving and ReadHistoryData both pass their code through here, so that they meet in the same
// file; a mapping applied on one side only would hide the saved history.
CodeInfo HistoryCodeOf(const CodeInfo& code) {
  CodeInfo mapped = code;
  // The mapper writes into a copy, and when it declines, the untouched code is returned, whatever
  // it left in the copy.
  if (g_futuresMapper && GetMarketClass(code.type) == MarketClass::Futures && g_futuresMapper(&code, &mapped))
    return mapped;
  return code;
}

}  // namespace store

CQVDisk::CQVDisk(HWND window, UINT message) : window_(window), message_(message) { store::InitStoreRoots(); }

void CQVDisk::SetReceiver(HWND window, UINT message) {
  window_ = window;
  message_ = message;
}

// Goes into each notification, so that the receiver can tell the store's answers from those of a
// connection. It is a number of the id table, not an address, and stays valid until the destructor
// releases it.
uint32_t CQVDisk::Session() const { return platform::IdOf(const_cast<CQVDisk*>(this)); }

// Returns 0 only for a container that is cut short; anything else gives 1, whether or not an
// answer was found. `answerAlways` is passed on to each member.
int CQVDisk::AnswerRequest(const void* packet, int length, int answerAlways) {
  const uint8_t* bytes = static_cast<const uint8_t*>(packet);
  if (!bytes || length < 2) return 1;
  if (ReadU16(bytes) != quotepackets::PacketContainer) {
    DispatchRequest(bytes, length, answerAlways);
    return 1;
  }
  if (length < 18) return 0;
  const int members = ReadU16(bytes + 16);
  // All lengths are added up before the first member is answered, so a broken container is refused
  // as a whole. Two members of 28 and 36 bytes need 18 + 4 + 28 + 36 = 86 bytes, the first
  // starting at 22 and the second at 50. The sum has 64 bits because 65535 members of 65535 bytes
  // exceed an int.
  int64_t needed = 18 + 2 * static_cast<int64_t>(members);
  if (length < needed) return 0;
  for (int i = 0; i < members; ++i) needed += ReadU16(bytes + 18 + 2 * i);
  if (length < needed) return 0;
  int at = 18 + 2 * members;
  for (int i = 0; i < members; ++i) {
    const int memberLength = ReadU16(bytes + 18 + 2 * i);
    DispatchRequest(bytes + at, memberLength, answerAlways);
    at += memberLength;
  }
  return 1;
}

// Returns -2 for a packet shorter than its head announces, otherwise 0, even when nothing is
// posted because the store lacks the data.
int CQVDisk::DispatchRequest(const void* packet, int length, int answerAlways) {
  const uint8_t* request = static_cast<const uint8_t*>(packet);
  if (!request || length < HeadSize) return -2;
  const uint16_t type = ReadU16(request);
  // The group is the low five bits of the type's high byte: 0x0501 is in group 5, and the top
  // three bits are ignored.
  const int group = (type >> 8) & 0x1F;
  // While a connection takes the request, the store answers only the information group and the
  // commentary, so the views do not get two answers to the rest.
  if (!answerAlways && group != 0x05 && type != answertype::PushCommentary) return 0;
  const int count = HeadCount(request);
  // Three codes need 20 + 24 = 44 bytes. A negative count needs at least 28, enough for the one
  // code that most builders read at 20.
  const int minimum = count < 0 ? 28 : HeadSize + 8 * count;
  if (length < minimum) return -2;
  switch (type) {
    case answertype::RealTime:
      AnswerRealTimeList(request, length);
      break;
    case answertype::SortedPage:
      AnswerRanking(request, length);
      break;
    case answertype::Trend:
    case answertype::OverlayTrend:
    case answertype::BuySell:
    case answertype::Holding:
      AnswerTrend(request, length);
      break;
    case answertype::TicksOfLength:
      AnswerRecentTicks(request, length);
      break;
    case answertype::LeadIndex:
    case answertype::IndexTrend:
    case answertype::IndexAdl:
    case answertype::IndexBullBear:
    case answertype::IndexBuySell:
      AnswerTrendFields(request, length);
      break;
    case answertype::Initialise:
      AnswerIndexSummary(request, length);
      break;
    case answertype::ListReport:
      AnswerFieldReport(request, length);
      break;
    case answertype::CompositeRanking:
      AnswerDataFile(request, length);
      break;
    case answertype::DayTrend:
      AnswerTrendHistory(request, length);
      break;
    case answertype::TickTrend:
    case answertype::Ticks:
    case answertype::HistoryTicks:
    case answertype::IndexDetail:
    case answertype::Values:
      AnswerTicks(request, length);
      break;
    case answertype::StockBook:
      AnswerOrders(request, length);
      break;
    case answertype::InfoIndex:
    case answertype::InfoIndexReversed:
    case answertype::InfoText:
    case answertype::InfoCustom:
      AnswerInformation(request, length);
      break;
    case answertype::FinanceHistory:
      AnswerFinance(request, length);
      break;
    case answertype::BigOrders:
      AnswerBigOrders(request, length);
      break;
    default:
      // The remaining types of group 4 are history requests, answered from disk only while no
      // connection is up, even when the caller asks for an answer always.
      if (group == 4 && !(g_connectedCounter && g_connectedCounter() > 0)) AnswerHistory(request, length);
      break;
  }
  return 0;
}

// Echoes what the requester matches an answer by: type, index, key and code. Byte 3 becomes 0, and
// the count at 16 is left to the caller. `answer` must have at least 16 bytes.
void CQVDisk::CopyHead(uint8_t* answer, const uint8_t* request) {
  memset(answer, 0, 16);
  memcpy(answer, request, 2);           // type
  answer[2] = request[2];               // index
  memcpy(answer + 4, request + 4, 12);  // key and CodeInfo
}

// Imitates a reception from a server: first the head with the total size, then the complete data.
// SendMessage returns only after the receiver has handled the message, which is why a local record
// and buffer are enough; a posted message would find them gone.
void CQVDisk::PostAnswer(const std::vector<uint8_t>& answer) {
  if (answer.empty() || !window_ || !IsWindow(window_)) return;
  // The answer lives in this call's own buffer for as long as the views
  // read it, whatever they ask for meanwhile.
  std::vector<uint8_t> copy(answer);
  // The notification carries an id of the buffer, not its address. The id is released at the end
  // of this call, so a receiver that wants the data later must copy it.
  const uint32_t dataId = platform::IdOf(copy.data());
  quotepackets::CommNotifyData notify{};
  notify.size = sizeof notify;
  notify.session = Session();
  notify.kind = quotepackets::NotifyReceive;
  notify.status = quotepackets::StatusHead;
  notify.total = static_cast<int32_t>(copy.size());
  notify.data = dataId;
  SendMessage(window_, message_, 0, reinterpret_cast<LPARAM>(&notify));
  // Handling the first message may have destroyed the window. The fields are set again because the
  // receiver had the record itself and could change it.
  if (IsWindow(window_)) {
    notify.status = quotepackets::StatusComplete;
    notify.done = static_cast<int32_t>(copy.size());
    notify.total = static_cast<int32_t>(copy.size());
    notify.data = dataId;
    SendMessage(window_, message_, 0, reinterpret_cast<LPARAM>(&notify));
  }
  platform::ReleaseIdNumber(dataId);
}

// Unlike GetMarketTrendFile this opens nothing: it fails until something else has opened the
// market's file. A block with ticks but no points is a success with a count of 0, and a partial
// point at the end is not counted.
bool CQVDisk::ReadTrendBlock(const CodeInfo& code, std::vector<uint8_t>& block, int& pointCount) const {
  pointCount = 0;
  block.clear();
  CQVBourseInfo* bourse = GetBourseInfoOfType(code.type);
  if (!bourse || !bourse->trendFile || !bourse->trendFile->HasOpenFile()) return false;
  if (!bourse->trendFile->ReadData(&code, block, nullptr, 0)) return false;
  if (static_cast<int>(block.size()) > store::TickAreaSize)
    pointCount = (static_cast<int>(block.size()) - store::TickAreaSize) / store::TrendPointSize;
  return true;
}

void CQVDisk::AnswerTrend(const uint8_t* request, int length) {
  if (!store::CheckRequestSize(request, length, 8)) return;
  const uint16_t type = ReadU16(request);
  const CodeInfo code = CodeAt(request + 20);
  std::vector<uint8_t> block;
  int points = 0;
  if (!ReadTrendBlock(code, block, points)) return;
  const TrendLayout* layout = FindTrendLayout(type);
  std::vector<uint8_t> answer(static_cast<size_t>(layout->entriesAt + layout->entrySize * points), 0);
  CopyHead(answer.data(), request);
  WriteU16(answer.data() + 16, static_cast<uint16_t>(points));
  // Only Trend and OverlayTrend start their points at 208 and have the other record at 20 and the
  // quote at 44 before them. BuySell and Holding begin their points at 20, where these copies
  // would overwrite them.
  if (layout->entriesAt == TrendAnswerPointsAt) {
    uint8_t entry[PositionRecordSize] = {};
    ReadPositionRecord(code, entry);
    memcpy(answer.data() + 20, entry + 16, store::OtherRecordSize);
    store::PutTrendAnswerQuote(code, entry, answer.data() + 44);
  }
  CopyPointFields(*layout, block, points, answer.data() + layout->entriesAt);
  PostAnswer(answer);
}

// Differs from AnswerTrend in what follows the 16 bytes of the head: the real-time record takes 16
// to 95, so the count moves to 96 and the points start at 100.
void CQVDisk::AnswerTrendFields(const uint8_t* request, int length) {
  if (!store::CheckRequestSize(request, length, 8)) return;
  const CodeInfo code = CodeAt(request + 20);
  std::vector<uint8_t> block;
  int points = 0;
  if (!ReadTrendBlock(code, block, points)) return;
  const TrendLayout* layout = FindTrendLayout(ReadU16(request));
  std::vector<uint8_t> answer(static_cast<size_t>(FieldsAnswerPointsAt + layout->entrySize * points), 0);
  CopyHead(answer.data(), request);
  uint8_t entry[PositionRecordSize] = {};
  ReadPositionRecord(code, entry);
  memcpy(answer.data() + 16, entry + store::EntryRealTimeOffset, FieldsAnswerRealTimeBytes);
  WriteU16(answer.data() + 96, static_cast<uint16_t>(points));
  CopyPointFields(*layout, block, points, answer.data() + FieldsAnswerPointsAt);
  PostAnswer(answer);
}

void CQVDisk::AnswerRecentTicks(const uint8_t* request, int length) {
  // Twelve bytes are the code at 20 and the number of ticks wanted at 28.
  if (!store::CheckRequestSize(request, length, 12)) return;
  const CodeInfo code = CodeAt(request + 20);
  std::vector<uint8_t> block;
  int points = 0;
  if (!ReadTrendBlock(code, block, points)) return;
  const int wanted = static_cast<int16_t>(ReadU16(request + 28));
  // A negative wish becomes 0, and a request for 0 ticks is still answered, with the head alone.
  const int ticks =
      std::max(0, std::min({wanted, store::TicksInBlock, static_cast<int>(block.size()) / store::TickSize}));
  std::vector<uint8_t> answer(static_cast<size_t>(HeadSize + store::TickSize * ticks), 0);
  CopyHead(answer.data(), request);
  WriteU16(answer.data() + 16, static_cast<uint16_t>(ticks));
  if (ticks > 0) memcpy(answer.data() + HeadSize, block.data(), static_cast<size_t>(store::TickSize * ticks));
  PostAnswer(answer);
}

// Entries are packed without gaps, and their size depends on the instrument: 8 bytes of code, the
// other record and its own real-time size. A reader has to walk them in order to find the next
// one.
void CQVDisk::AnswerRealTimeList(const uint8_t* request, int length) {
  const int count = HeadCount(request);
  if (count < 1) return;
  std::vector<uint8_t> answer(static_cast<size_t>(HeadSize + store::RankingEntrySize * (count + 1)), 0);
  CopyHead(answer.data(), request);
  WriteU16(answer.data() + 16, static_cast<uint16_t>(count));
  size_t at = HeadSize;
  for (int i = 0; i < count && HeadSize + 8 * (i + 1) <= length; ++i) {
    const CodeInfo code = CodeAt(request + HeadSize + 8 * i);
    const int size = RealTimeBytes(code);
    // An invalid code ends the list, while a valid one without stored data is passed over and
    // takes no room. The head keeps the number asked for, and the end of the buffer stays zero.
    if (!IsValidCode(&code) || size == 0) break;
    uint8_t entry[PositionRecordSize] = {};
    if (!ReadPositionRecord(code, entry)) continue;
    memcpy(answer.data() + at, &code, sizeof code);
    memcpy(answer.data() + at + 8, entry + 16, store::OtherRecordSize);
    memcpy(answer.data() + at + 8 + store::OtherRecordSize, entry + store::EntryRealTimeOffset, size);
    at += 8 + store::OtherRecordSize + size;
  }
  PostAnswer(answer);
}

// Gathers the instruments, gives each a sort value, sorts and sends one page. The request has the
// selection at 20, the first place at 22, the number of places at 24, the direction at 26 and the
// column at 28. Nothing is posted when the page is empty.
void CQVDisk::AnswerRanking(const uint8_t* request, int length) {
  if (!store::CheckRequestSize(request, length, 24)) return;
  const uint16_t selection = ReadU16(request + 20);
  const int first = static_cast<int16_t>(ReadU16(request + 22));
  const int number = static_cast<int16_t>(ReadU16(request + 24));
  const bool descending = request[26] != 0;
  const int column = static_cast<int16_t>(ReadU16(request + 28));
  if (first < 0 || number < 1) return;

  std::vector<WorkRecord> work;
  if (selection == SelectListedCodes) {
    const int listed = length >= 34 ? static_cast<int16_t>(ReadU16(request + 32)) : 0;
    // The announced number is not relied on: the loop also stops where the packet ends.
    for (int i = 0; i < listed && 36 + 8 * (i + 1) <= length; ++i) {
      WorkRecord record;
      record.code = CodeAt(request + 36 + 8 * i);
      if (ReadPositionRecord(record.code, record.entry)) work.push_back(record);
    }
  } else {
    CQVBourseInfo* bourse = GetBourseInfoOfType(static_cast<short>(selection));
    // Opens the market's file before the loop, using the first instrument's code, so that an
    // unreadable market ends the request at once.
    if (!bourse || !bourse->stocks ||
        !store::GetMarketTrendFile(bourse->stocks->empty() ? CodeInfo{} : (*bourse->stocks)[0]->codeInfo))
      return;
    for (StockUserInfo* stock : *bourse->stocks) {
      if (!stock) continue;
      const uint16_t type = static_cast<uint16_t>(stock->codeInfo.type);
      const bool chosen = selection < FirstKindSelection ? type == selection : (type & 0xFF00) == (selection & 0xFF00);
      if (!chosen) continue;
      WorkRecord record;
      record.code = stock->codeInfo;
      if (ReadPositionRecord(record.code, record.entry)) work.push_back(record);
    }
  }
  // With 25 instruments, first 10 and number 20 give last 25 and a count of 15; a page starting
  // behind the end gives none.
  const int last = std::min(first + number, static_cast<int>(work.size()));
  const int count = last - first;
  if (count <= 0) return;

  // Sorts small pairs that point into `work`, so the large records are not moved and `hasValue`
  // keeps matching by index.
  std::vector<std::pair<int, int32_t>> order;  // work index, sort value
  std::vector<bool> hasValue(work.size(), false);
  for (size_t i = 0; i < work.size(); ++i) {
    work[i].extra = ExtraValueOf(column, work[i]);
    int32_t value = 0;
    bool known = true;
    hasValue[i] = SortValueOf(column, work[i], value, known);
    if (!known) return;  // a column the store cannot rank by
    order.emplace_back(static_cast<int>(i), hasValue[i] ? value : (descending ? MissingDescending : MissingAscending));
  }
  // Stable, so equal values keep the order of gathering. Pages are requested one at a time and
  // sorted anew each time; without a fixed order among equals an instrument could appear on two of
  // them or on none.
  std::stable_sort(order.begin(), order.end(), [descending](const auto& a, const auto& b) {
    return descending ? a.second > b.second : a.second < b.second;
  });

  std::vector<uint8_t> answer(static_cast<size_t>(HeadSize + store::RankingEntrySize * (count + 1)), 0);
  CopyHead(answer.data(), request);
  // Replaces the code echoed by CopyHead with that of the first instrument gathered, which is not
  // necessarily the first in the ranking.
  memcpy(answer.data() + 8, &work[0].code, sizeof(CodeInfo));
  WriteU16(answer.data() + 16, static_cast<uint16_t>(count));
  size_t at = HeadSize;
  for (int position = first; position < last; ++position) {
    const WorkRecord& record = work[static_cast<size_t>(order[static_cast<size_t>(position)].first)];
    const int size = RealTimeBytes(record.code);
    memcpy(answer.data() + at, &record.code, sizeof record.code);
    // An instrument without a value keeps its place and its code, but its records stay zero.
    if (hasValue[static_cast<size_t>(order[static_cast<size_t>(position)].first)]) {
      memcpy(answer.data() + at + 8, record.entry + 16, store::OtherRecordSize);
      memcpy(answer.data() + at + 8 + store::OtherRecordSize, record.entry + store::EntryRealTimeOffset, size);
    }
    at += 8 + store::OtherRecordSize + size;
  }
  PostAnswer(answer);
}

void CQVDisk::AnswerHistory(const uint8_t* request, int length) {
  if (!store::CheckRequestSize(request, length, 20)) return;
  std::vector<uint8_t> payload(request + HeadSize, request + HeadSize + 20);
  // The number of records wanted; a request for none gets no answer.
  if (ReadU16(payload.data() + 8) == 0) return;
  // the store serves a chart's first request, not its pages of older records
  std::vector<store::StockDay> records;
  if (!ReadHistoryData(payload.data(), store::HistoryMode::FirstRequest, records)) return;
  // The head's count is a signed 16-bit value, so no more than 32767 entries can be announced.
  const int count = static_cast<int>(std::min<size_t>(records.size(), 0x7FFF));
  std::vector<uint8_t> answer(static_cast<size_t>(HeadSize + HistoryEntrySize * count), 0);
  CopyHead(answer.data(), request);
  // Replaces the type echoed from the request: whichever type of group 4 was asked for, the answer
  // is a history packet.
  WriteU16(answer.data(), quotepackets::PacketHistoryAnalysis);
  WriteU16(answer.data() + 16, static_cast<uint16_t>(count));
  for (int i = 0; i < count; ++i)
    memcpy(answer.data() + HeadSize + HistoryEntrySize * i, &records[static_cast<size_t>(i)], HistoryEntrySize);
  PostAnswer(answer);
}

// The payload has the period at 0, the records held at 2, the number wanted at 8, the period type
// at 10 and the code at 12. FirstRequest refuses a caller that already holds records,
// PageBeforeHeld returns the ones just before those, and WholeFile ignores both numbers. `records`
// is empty after a failure.
bool CQVDisk::ReadHistoryData(const void* payloadBytes, int mode, std::vector<store::StockDay>& records) {
  records.clear();
  if (!payloadBytes) return false;
  const uint8_t* payload = static_cast<const uint8_t*>(payloadBytes);
  const int held = static_cast<int16_t>(ReadU16(payload + 2));
  const int wanted = static_cast<int16_t>(ReadU16(payload + 8));
  if (mode == store::HistoryMode::FirstRequest && held > 0) return false;
  if (mode == store::HistoryMode::PageBeforeHeld && (held < 0 || wanted < 1)) return false;
  int16_t period = static_cast<int16_t>(ReadU16(payload));
  const uint16_t periodType = ReadU16(payload + 10);
  const CodeInfo code = store::HistoryCodeOf(CodeAt(payload + 12));
  CString path;
  store::GetStoreFilePath(path, &code, periodType, store::PathKind::Normal, "", &period);
  std::vector<store::StockDay> stored;
  // an oversized file keeps its newest records (the reader cuts it)
  if (path.IsEmpty() || !store::ReadHistoryFile(path, stored)) return false;
  const int total = static_cast<int>(stored.size());
  if (mode == store::HistoryMode::PageBeforeHeld) {
    if (held >= total) return false;
    // Records run from oldest to newest, and the held ones are the newest. With 500 stored, 200
    // held and 100 wanted, the page is 300 - 100 = 200 up to but not including 300. Near the start
    // of the file the page gets shorter.
    const int end = total - held;
    const int begin = std::max(0, end - wanted);
    stored = std::vector<store::StockDay>(stored.begin() + begin, stored.begin() + end);
  }
  if (stored.empty()) return false;
  // Only WholeFile hands the requested period to the extraction; the other modes pass 1.
  const int16_t extractedPeriod = mode == store::HistoryMode::WholeFile ? period : 1;
  store::ExtractionRequest extraction{code, extractedPeriod, static_cast<int16_t>(periodType)};
  const std::vector<store::StockDay>* result =
      store::GetDataExtraction().Extract(stored.data(), static_cast<int>(stored.size()), &extraction, 0, 0);
  if (!result || result->empty()) return false;
  records = *result;
  return true;
}

// `codeRecord` is not a bare CodeInfo: the code is read at 20, as in a request packet, so at least
// 28 bytes must be there. Asks for day records with period 1.
bool CQVDisk::ReadAllHistory(const void* codeRecord, std::vector<store::StockDay>& records) {
  records.clear();
  if (!codeRecord) return false;
  uint8_t payload[20] = {};
  WriteU16(payload, 1);
  WriteU16(payload + 10, store::StoreType::Day);
  memcpy(payload + 12, static_cast<const uint8_t*>(codeRecord) + 20, sizeof(CodeInfo));
  return ReadHistoryData(payload, store::HistoryMode::WholeFile, records);
}

// Takes a store type at 0 and the code at 20. Returns the records as the file has them: no
// extraction, and the code is used as given, without HistoryCodeOf.
bool CQVDisk::ReadWholeHistoryFile(const void* requestBytes, std::vector<store::StockDay>& records) {
  records.clear();
  if (!requestBytes) return false;
  const uint8_t* request = static_cast<const uint8_t*>(requestBytes);
  const CodeInfo code = CodeAt(request + 20);
  CString path;
  store::GetStoreFilePath(path, &code, ReadU16(request));
  return !path.IsEmpty() && store::ReadHistoryFile(path, records);
}

BOOL CQVDisk::Open(const CString&, const install::ProgressChannel&) { return TRUE; }

// The result points to a member that the next call overwrites, so a caller must copy what it wants
// to keep. Null when the file is missing or unreadable.
const std::vector<store::StockDay>* CQVDisk::ReadDayRecords(const CodeInfo& code, int) {
  uint8_t request[28] = {};
  WriteU16(request, store::StoreType::Day);
  memcpy(request + 20, &code, sizeof code);
  return ReadWholeHistoryFile(request, dayRecords_) ? &dayRecords_ : nullptr;
}

// ---- saving

void CQVDisk::OnLinkSave(const quotepackets::StoreCommand& command) {
  const void* packet = platform::Resolve(command.packet);
  // A command to save has the length in both fields; one where they differ, or whose id no longer
  // resolves, is dropped.
  if (!packet || command.length < 1 || command.option != command.length) return;
  try {
    SaveAnswer(packet, command.length);
  } catch (...) {
    // saving is best effort; the answer has reached the views already
  }
}

int CQVDisk::SaveAnswer(const void* packet, int length) {
  const uint8_t* answer = static_cast<const uint8_t*>(packet);
  if (!answer || length < HeadSize) {
    WriteRunLog("实时数据保存:数据头错误");
    return 0;
  }
  const CodeInfo code = CodeAt(answer + 8);
  switch (ReadU16(answer)) {
    case answertype::RealTime:
    // These lists name an instrument in each entry, so the code in the head is not checked against
    // the stock index as it is for the types about one instrument.
    case answertype::SortedPage:
      return SaveRealTimeList(answer, length);
    case answertype::Trend:
    case answertype::OverlayTrend:
    case answertype::BuySell:
    case answertype::Holding:
    case answertype::TicksOfLength:
    case answertype::LeadIndex:
    case answertype::IndexTrend:
    case answertype::IndexAdl:
    case answertype::IndexBullBear:
    case answertype::IndexBuySell:
      if (!HasAnswerStock(code)) return 0;
      return MergeTrendAnswer(answer, length);
    case answertype::ListReport:
      return SaveFieldReport(answer, length);
    case answertype::CompositeRanking:
      return SaveDataFile(answer, length);
    case answertype::DayTrend:
    case answertype::RateDayTrend:
      return HasAnswerStock(code) ? SaveTrendHistory(answer, length) : 0;
    case answertype::TickTrend:
    case answertype::Ticks:
    case answertype::IndexDetail:
      return HasAnswerStock(code) ? SaveTicks(answer, length) : 0;
    case answertype::StockBook:
      return HasAnswerStock(code) ? SaveOrders(answer, length) : 0;
    case answertype::FinanceHistory:
      return HasAnswerStock(code) ? SaveFinance(answer, length) : 0;
    case answertype::BigOrders:
      return SaveBigOrders(answer, length);
    case answertype::InfoIndex:
    case answertype::InfoIndexReversed:
    case answertype::InfoText:
    case answertype::InfoCustom:
    case answertype::ServerFile:
      return received::SaveInformationFile(answer, length);
    case answertype::PushCommentary:
      return received::SaveCommentary(answer, length) > 0;
    default:
      return 0;
  }
}

// Walks the same packed entries that AnswerRealTimeList and AnswerRanking produce. Returns 1 when
// at least one entry was stored.
int CQVDisk::SaveRealTimeList(const uint8_t* answer, int length) {
  const int count = HeadCount(answer);
  int at = HeadSize, saved = 0;
  for (int i = 0; i < count; ++i) {
    if (at + 8 > length) break;
    const CodeInfo code = CodeAt(answer + at);
    const int size = RealTimeBytes(code);
    // The size of an entry follows from its code, so after one that is not recognised the start of
    // the next is unknown and the walk must end. An entry cut off by the end of the packet is not
    // stored.
    if (!IsValidCode(&code) || size == 0 || at + 8 + store::OtherRecordSize + size > length) break;
    store::WriteEntryPartOfCode(code, answer + at + 8 + store::OtherRecordSize, store::RealTimeEntryPart, size);
    if (store::WriteEntryPartOfCode(code, answer + at + 8, 0, store::OtherRecordSize)) ++saved;
    at += 8 + store::OtherRecordSize + size;
  }
  return saved > 0;
}

// Brings an answer into the stored points without losing what other types put there. Returns 0
// when the answer has no usable ticks or points.
int CQVDisk::MergeTrendAnswer(const uint8_t* answer, int length) {
  const uint16_t type = ReadU16(answer);
  const CodeInfo code = CodeAt(answer + 8);
  if (type == answertype::TicksOfLength) {
    const int ticks = length >= 20 ? ReadI32(answer + 16) : 0;
    // Calculated in 64 bits, as a large announced number would overflow an int and pass the test.
    if (ticks < 1 || HeadSize + static_cast<int64_t>(ticks) * store::TickSize > length) return 0;
    return WriteTrendBlock(code, nullptr, nullptr, answer + HeadSize, ticks, nullptr, 0);
  }
  const TrendLayout* layout = FindTrendLayout(type);
  if (!layout || length < layout->countAt + 2) return 0;
  const int capacity = store::TrendCapacity(code);
  int count = static_cast<int16_t>(ReadU16(answer + layout->countAt));
  // Counts only entries that arrived: a Trend answer of 248 bytes has room for (248 - 208) / 8 =
  // 5, even if it announces 240.
  count = std::min(count, (length - layout->entriesAt) / layout->entrySize);
  if (count < 1) return 0;
  count = std::min(count, capacity);
  // The index types form a run of numbers from LeadIndex to IndexBuySell; a type added inside that
  // range must also have the real-time record at 16.
  if (type >= answertype::LeadIndex && type <= answertype::IndexBuySell && length >= 16 + FieldsAnswerRealTimeBytes)
    store::WriteEntryPartOfCode(code, answer + 16, store::RealTimeEntryPart, FieldsAnswerRealTimeBytes);
  std::vector<uint8_t> block;
  int stored = 0;
  // When nothing is stored or the file is not open, `stored` stays 0 and the points start from
  // zeros.
  ReadTrendBlock(code, block, stored);
  std::vector<uint8_t> points(static_cast<size_t>(store::TrendPointSize * count), 0);
  for (int i = 0; i < count; ++i) {
    uint8_t* point = points.data() + store::TrendPointSize * i;
    // Starts from the stored point and then overwrites only the fields this type carries, so a
    // BuySell answer keeps the prices of an earlier Trend answer. Stored points beyond `count` are
    // not carried over.
    if (i < stored)
      memcpy(point, block.data() + store::TickAreaSize + store::TrendPointSize * i, store::TrendPointSize);
    const uint8_t* entry = answer + layout->entriesAt + layout->entrySize * i;
    for (const PointField& field : layout->fields) memcpy(point + field.to, entry + field.from, field.width);
  }
  const bool withRecords = type == answertype::Trend || type == answertype::OverlayTrend;
  if (withRecords && length < TrendAnswerPointsAt) return 0;
  if (withRecords) store::SaveTrendAnswerRecords(code, answer + 20, answer + 44);
  return WriteTrendBlock(code, nullptr, nullptr, nullptr, 0, points.data(), count);
}

// Writes a block of either ticks or points; ticks win when both are given. `other` is written only
// together with `realTime`. Exceptions end here and become FALSE.
BOOL CQVDisk::WriteTrendBlock(const CodeInfo& code, const void* realTime, const void* other, const void* ticks,
                              int tickCount, const void* points, int pointCount) {
  try {
    if (realTime) store::WriteEntryPartOfCode(code, realTime, store::RealTimeEntryPart, RealTimeBytes(code));
    if (realTime && other) store::WriteEntryPartOfCode(code, other, 0, store::OtherRecordSize);
    const int capacity = store::TrendCapacity(code);
    std::vector<uint8_t> buffer(static_cast<size_t>(store::TickAreaSize + store::TrendPointSize * capacity), 0);
    if (ticks && tickCount > 0) {
      const int kept = std::min(tickCount, store::TicksInBlock);
      // Skips the oldest ticks at the front when there are more than the block holds.
      const uint8_t* from = static_cast<const uint8_t*>(ticks) + store::TickSize * (tickCount - kept);
      memcpy(buffer.data(), from, static_cast<size_t>(store::TickSize * kept));
      // Keeps the length passed to WriteData down to the tick area.
      pointCount = 0;
    } else {
      if (!points || pointCount < 1) return FALSE;
      pointCount = std::min(pointCount, capacity);
      memcpy(buffer.data() + store::TickAreaSize, points, static_cast<size_t>(store::TrendPointSize * pointCount));
    }
    CQVTrendFile* file = store::GetMarketTrendFile(code);
    if (!file) return FALSE;
    // Passes the length in use and the size of a full day's block; the unused rest of the buffer
    // is zero.
    return file->WriteData(&code, buffer.data(), store::TickAreaSize + store::TrendPointSize * pointCount,
                           static_cast<int>(buffer.size()));
  } catch (CException* e) {
    store::WriteStoreException("QVDiskWriteData", __LINE__, e);
    return FALSE;
  } catch (...) {
    return FALSE;
  }
}

// Frees the session number, so that it no longer leads to a destroyed object.
CQVDisk::~CQVDisk() { platform::ReleaseId(this); }

namespace store {

// Writes only the bytes that mean the same in the answer and in the stored records, and leaves the
// rest as the last full record set it. Of the quote these are the bytes 4 to 19, or 4 to 23 for
// foreign exchange. Either pointer may be null.
void SaveTrendAnswerRecords(const CodeInfo& code, const uint8_t* summary, const uint8_t* quote) {
  if (summary && TrendSummaryHasSides(code))
    WriteEntryPartOfCode(code, summary + TrendSummarySidesAt, TrendSummarySidesAt, TrendSummarySidesBytes);
  if (quote)
    WriteEntryPartOfCode(code, quote + TrendQuoteSharedFrom, RealTimeEntryPart + TrendQuoteSharedFrom,
                         TrendQuoteSharedBytes(code));
}

// The reverse of the quote part of SaveTrendAnswerRecords. `position` is a whole position record
// and `quote` needs up to 24 bytes. The previous close comes from the stock index, since saving
// does not store it, and is 0 for an unknown instrument.
void PutTrendAnswerQuote(const CodeInfo& code, const uint8_t* position, uint8_t* quote) {
  const StockUserInfo* stock = GetStockByCodeInfo(&code, 0);
  WriteI32(quote + TrendQuotePreviousClose, stock ? stock->prevClose : 0);
  memcpy(quote + TrendQuoteSharedFrom, position + EntryRealTimeOffset + TrendQuoteSharedFrom,
         static_cast<size_t>(TrendQuoteSharedBytes(code)));
}

}  // namespace store
