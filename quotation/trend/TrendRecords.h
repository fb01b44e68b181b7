#pragma once
// The records of the intraday trend charts: the 12-byte point of the trend
// panes, the record by which a pane hands an update to a figure, the
// 20-byte request head of every chart request, and a length-checked reader
// of the answers and pushes the panes take.
//
// Every read of an answer goes through AnswerReader, which answers 0 for a
// field that lies past the answer's length, and every count an answer
// carries is checked against the length before points are read: a short or
// lying answer gives fewer points, never a read past its end.
#include <stdint.h>
#include <string.h>

#include <vector>

#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

#pragma pack(push, 1)
struct TrendPriceRecord {
  int32_t lPrice;  // price in price units; 0 no price
  int16_t nFlags;  // bit 0: information-mine items at the point
  int16_t reserved;
  int32_t lTag;  // tick mode: the trend minute of the tick; else the item list id
};
#pragma pack(pop)
static_assert(sizeof(TrendPriceRecord) == 12, "a trend point is 12 bytes");

// What a pane hands a figure for one update. `arrays` points to up to four
// pointers whose meaning each figure states.
struct TrendDataRecord {
  int count = 0;
  int first = 0;
  int reference = 0;
  int high = 0;
  int low = 0;
  int arrayCount = 0;
  void** arrays = nullptr;
};

// Request types of the trend panes.
namespace TrendRequest {
constexpr uint16_t MinuteTrend = answertype::Trend;
constexpr uint16_t OverlayTrend = answertype::OverlayTrend;
constexpr uint16_t BuySell = answertype::BuySell;
constexpr uint16_t DayTrend = answertype::DayTrend;
constexpr uint16_t TickTrend = answertype::TickTrend;
constexpr uint16_t EtfSeries = answertype::EtfSeries;
constexpr uint16_t EtfDefault = answertype::EtfDefault;
constexpr uint16_t RateDayTrend = answertype::RateDayTrend;
constexpr uint16_t Holding = answertype::Holding;
constexpr uint16_t IndexTrend = answertype::IndexTrend;
constexpr uint16_t RealTimePush = answertype::Push;
constexpr uint16_t TrendPush = answertype::PushTicks;
}  // namespace TrendRequest

constexpr int AskHeadSize = 20;
constexpr int AnswerHeadSize = 16;

// A request: the head (type, serial, option 0, key, code, payload size in
// 8-byte units) and the payload. The size field is ceil(payload / 8).
std::vector<uint8_t> MakeAskPacket(uint16_t type, uint8_t serial, uint32_t key, const CodeInfo& code,
                                   const std::vector<uint8_t>& payload);
// The same with an explicit size field (the ETF requests count their own).
std::vector<uint8_t> MakeAskPacketSized(uint16_t type, uint8_t serial, uint32_t key, const CodeInfo& code,
                                        const std::vector<uint8_t>& payload, uint16_t size);

// Bounds-checked little-endian reads of one answer.
class AnswerReader {
 public:
  AnswerReader(const void* answer, int length)
      : bytes_(static_cast<const uint8_t*>(answer)), length_(answer && length > 0 ? length : 0) {}
  int Length() const { return length_; }
  bool Has(int64_t offset, int64_t size) const { return offset >= 0 && size >= 0 && offset + size <= length_; }
  int32_t I32(int64_t offset) const { return Read<int32_t>(offset); }
  uint32_t U32(int64_t offset) const { return Read<uint32_t>(offset); }
  int16_t I16(int64_t offset) const { return Read<int16_t>(offset); }
  uint16_t U16(int64_t offset) const { return Read<uint16_t>(offset); }
  float F32(int64_t offset) const { return Read<float>(offset); }
  uint16_t Type() const { return U16(0); }
  uint32_t Key() const { return U32(4); }
  CodeInfo Code() const { return Read<CodeInfo>(8); }
  const uint8_t* At(int64_t offset) const { return Has(offset, 0) ? bytes_ + offset : nullptr; }
  // How many of `count` records of `size` bytes from `offset` the answer
  // holds in full: the count capped by the length (0 for a negative count).
  int Fitting(int64_t offset, int64_t count, int64_t size) const;

 private:
  template <typename T>
  T Read(int64_t offset) const {
    T value{};
    if (bytes_ && Has(offset, sizeof(T))) memcpy(&value, bytes_ + offset, sizeof(T));
    return value;
  }
  const uint8_t* bytes_;
  int length_;
};

// The largest number of points a pane allocates for one answer: a tick day
// of a busy market, far above any trading day's minutes.
constexpr int MaximumTrendPoints = 20000;
