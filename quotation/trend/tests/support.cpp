/*
 * Sets up what the trend tests run on: markets with fixed sessions, a pane whose host calls are
 * recorded in the fixture, and byte images of server answers and pushes. Answers start from a
 * common head carrying the request serial and the owner's key as they stand when built, so build
 * an answer after the request it is for. Pushes leave both at zero.
 */
#include "quotation/trend/tests/support.h"

#include <gtest/gtest.h>
#include <string.h>

#include "quotation/chart/RequestBatch.h"
#include "quotation/foundation/stocks/BourseInfo.h"

namespace {
// Copies the value in host byte order, which also allows unaligned offsets. A write past the end
// grows the buffer with zeros, so a wrong offset changes the packet's length instead of failing.
template <typename T>
void Put(Bytes& bytes, size_t at, T value) {
  if (bytes.size() < at + sizeof value) bytes.resize(at + sizeof value, 0);
  memcpy(bytes.data() + at, &value, sizeof value);
}

Bytes Head(uint16_t type, const CQVBase& owner, const CodeInfo& code, size_t size) {
  Bytes bytes(size, 0);
  Put<uint16_t>(bytes, 0, type);
  // Advancing by 0 reads the serial without moving it; one byte is kept, so serial 257 is stored
  // as 1.
  bytes[2] = static_cast<uint8_t>(AdvanceRequestSerial(0));
  Put<uint32_t>(bytes, 4, owner.GetRequestKey());
  Put<CodeInfo>(bytes, 8, code);
  return bytes;
}
}  // namespace

CQVBourseInfo* AddTrendMarket(uint16_t type, const std::vector<std::string>& codes, int minutes) {
  // The bourse is the type's high byte: 0x6101 is added as a kind of bourse 0x6100.
  return AddTrendKinds(type & 0xFF00, {TestKind{type, codes}}, minutes);
}

CQVBourseInfo* AddTrendKinds(uint16_t bourse, const std::vector<TestKind>& kinds, int minutes) {
  CQVBourseInfo* market = AddTestMarket(bourse, kinds);
  market->date = TradingDate;
  for (const TestKind& entry : kinds) {
    KindRecord* kind = GetKindInfo(static_cast<short>(entry.type));
    kind->totalMinutes = static_cast<uint16_t>(minutes);
    // Slots left over from an earlier table would read as further sessions, so all are set to -1
    // first. The two pairs below span 120 each, 240 together; totalMinutes comes from the argument
    // and is not derived from them.
    for (short& section : kind->sections) section = -1;
    kind->sections[0] = 570;
    kind->sections[1] = 690;
    kind->sections[2] = 780;
    kind->sections[3] = 900;
  }
  for (int i = 0; i < market->GetStockCount(); ++i) {
    StockUserInfo* stock = market->GetStock(i);
    SetFixedText(stock->name, sizeof stock->name, stock->GetCode());
    stock->prevClose = 1000;
  }
  return market;
}

StockUserInfo* StockOf(uint16_t type, const char* code) {
  const CodeInfo key = MakeCode(type, code);
  return GetStockByCodeInfo(&key, 0);
}

void TrendFixture::SetUp() {
  folder = std::make_unique<ChartTestFolder>();
  AddTrendMarket(SpotType, {"AU9999", "AG9999", "AU9995", "PT9995"});
  AddTrendMarket(DeferredType, {"AUTD", "AGTD", "MAUTD"});
  TrendHost& host = GetTrendHost();
  host.postRequests = [this](int, RequestList& requests, LengthList& lengths, const StockList&, uint32_t) {
    std::vector<Bytes> batch;
    // The bytes are copied, so a test can read a request after the caller's buffers are gone. Each
    // call adds one batch, keeping requests posted together apart from later ones.
    for (size_t i = 0; i < requests.size(); ++i) batch.emplace_back(requests[i], requests[i] + lengths[i]);
    posted.push_back(batch);
  };
  host.messageBox = [this](const char* text, const char* caption, UINT) {
    boxes.push_back(std::string(caption) + "|" + text);
    return IDOK;
  };
  host.runLog = [this](const char* text) { logLines.push_back(text); };
  host.showDataTip = [this](const char* title, const char* text) {
    dataTips.push_back(std::string(title) + "|" + text);
    return 1;
  };
}

void TrendFixture::TearDown() {
  // The pane goes first, while the host callbacks and the folder still exist. The callbacks
  // capture this fixture, so the host is reset before the fixture dies.
  pane.reset();
  GetTrendHost() = TrendHost{};
  folder.reset();
}

CCutStockTrend* TrendFixture::MakePane(StockUserInfo* stock, uint32_t style) {
  EXPECT_NE(stock, nullptr) << "the stock is in the market table";
  // The fixture owns the pane: the returned pointer is good until the next MakePane or TearDown. A
  // new pane is constructed before the one it replaces is destroyed.
  pane = std::make_unique<CCutStockTrend>(RECT{}, &view, stock, style);
  pane->SetRect(RECT{0, 0, 484, 400}, &view);
  return pane.get();
}

// Records of 8 bytes follow a 208-byte head, so three points make 232 bytes. A negative declared
// writes the true count; another value lets the head claim more or fewer points than the packet
// holds.
Bytes MinuteAnswer(uint16_t type, const CQVBase& owner, const CodeInfo& code, int32_t previousClose, int32_t high,
                   int32_t low, const std::vector<MinutePoint>& points, int declared, int32_t settlement) {
  Bytes bytes = Head(type, owner, code, 208 + 8 * points.size());
  Put<int16_t>(bytes, 16, static_cast<int16_t>(declared < 0 ? points.size() : declared));
  Put<int32_t>(bytes, 44, previousClose);
  Put<int32_t>(bytes, 48, high);
  Put<int32_t>(bytes, 52, low);
  Put<int32_t>(bytes, 68, settlement);
  for (size_t i = 0; i < points.size(); ++i) {
    Put<int32_t>(bytes, 208 + 8 * i, points[i].price);
    Put<uint32_t>(bytes, 212 + 8 * i, points[i].cumulative);
  }
  return bytes;
}

Bytes PairAnswer(const CQVBase& owner, const CodeInfo& code, const std::vector<std::pair<int32_t, int32_t>>& pairs) {
  Bytes bytes = Head(0x0303, owner, code, 20 + 8 * pairs.size());
  Put<int16_t>(bytes, 16, static_cast<int16_t>(pairs.size()));
  for (size_t i = 0; i < pairs.size(); ++i) {
    Put<int32_t>(bytes, 20 + 8 * i, pairs[i].first);
    Put<int32_t>(bytes, 24 + 8 * i, pairs[i].second);
  }
  return bytes;
}

Bytes HoldingAnswer(const CQVBase& owner, const CodeInfo& code, const std::vector<int32_t>& holdings) {
  Bytes bytes = Head(0x060B, owner, code, 20 + 4 * holdings.size());
  Put<int16_t>(bytes, 16, static_cast<int16_t>(holdings.size()));
  for (size_t i = 0; i < holdings.size(); ++i) Put<int32_t>(bytes, 20 + 4 * i, holdings[i]);
  return bytes;
}

// Unlike the minute answer, the count is 32 bits wide at 204 and the previous close sits at 40.
// Each 24-byte record holds minute, price and running total; its last 12 bytes stay zero.
Bytes TickAnswer(const CQVBase& owner, const CodeInfo& code, int32_t previousClose,
                 const std::vector<std::pair<int16_t, MinutePoint>>& ticks, int32_t declared) {
  Bytes bytes = Head(0x0305, owner, code, 208 + 24 * ticks.size());
  Put<int32_t>(bytes, 40, previousClose);
  Put<int32_t>(bytes, 204, declared < 0 ? static_cast<int32_t>(ticks.size()) : declared);
  for (size_t i = 0; i < ticks.size(); ++i) {
    Put<int16_t>(bytes, 208 + 24 * i, ticks[i].first);
    Put<int32_t>(bytes, 212 + 24 * i, ticks[i].second.price);
    Put<uint32_t>(bytes, 216 + 24 * i, ticks[i].second.cumulative);
  }
  return bytes;
}

// The one previousClose fills both fields at 20 and 24, so a test cannot tell from this answer
// which of them was read.
Bytes DayAnswer(const CQVBase& owner, const CodeInfo& code, int32_t date, int32_t previousClose,
                const std::vector<MinutePoint>& points) {
  Bytes bytes = Head(0x0304, owner, code, 192 + 20 * points.size());
  Put<int32_t>(bytes, 16, date);
  Put<int32_t>(bytes, 20, previousClose);
  Put<int32_t>(bytes, 24, previousClose);
  Put<int16_t>(bytes, 188, static_cast<int16_t>(points.size()));
  for (size_t i = 0; i < points.size(); ++i) {
    Put<int32_t>(bytes, 192 + 20 * i, points[i].price);
    Put<uint32_t>(bytes, 196 + 20 * i, points[i].cumulative);
  }
  return bytes;
}

Bytes IndexAnswer(const CQVBase& owner, const CodeInfo& code, int32_t previousClose,
                  const std::vector<MinutePoint>& points) {
  Bytes bytes = Head(0x0703, owner, code, 100 + 8 * points.size());
  Put<int32_t>(bytes, 16, previousClose);
  Put<int16_t>(bytes, 96, static_cast<int16_t>(points.size()));
  for (size_t i = 0; i < points.size(); ++i) {
    Put<int32_t>(bytes, 100 + 8 * i, points[i].price);
    Put<uint32_t>(bytes, 104 + 8 * i, points[i].cumulative);
  }
  return bytes;
}

Bytes RealTimePush(const std::vector<PushEntry>& entries) {
  Bytes bytes(20, 0);
  Put<uint16_t>(bytes, 0, 0x0A01);
  Put<int32_t>(bytes, 16, static_cast<int32_t>(entries.size()));
  for (const PushEntry& e : entries) {
    const size_t at = bytes.size();
    // An entry's length depends on its code, so entries are appended one by one, each starting
    // where the buffer ended before.
    const int size = GetRealTimeDataSize(&e.code, 32);
    bytes.resize(at + static_cast<size_t>(size), 0);
    Put<CodeInfo>(bytes, at, e.code);
    Put<int32_t>(bytes, at + 8, e.minute);
    Put<int32_t>(bytes, at + 36, e.high);
    Put<int32_t>(bytes, at + 40, e.low);
    Put<int32_t>(bytes, at + 44, e.price);
    Put<uint32_t>(bytes, at + 48, e.cumulative);
    Put<int32_t>(bytes, at + 52, e.holding);
    // The check keeps book values inside the entry, since Put would otherwise lengthen the packet
    // and shift the next entry. With a size of 72, offsets 60 and 68 are written and 76 onward
    // skipped.
    for (int offset : {60, 68, 76, 84, 92, 100, 108, 116, 124})
      if (offset + 4 <= size) Put<int32_t>(bytes, at + offset, e.book);
  }
  return bytes;
}

Bytes TrendPushAnswer(const CodeInfo& code, int16_t minute, int32_t price, int32_t volume) {
  // A 20-byte head, 12 bytes for the code and the field at 28, then one 24-byte record at 32 with
  // the same field offsets as a tick answer's.
  Bytes bytes(20 + 12 + 24, 0);
  Put<uint16_t>(bytes, 0, 0x0A06);
  Put<int32_t>(bytes, 16, 1);
  Put<CodeInfo>(bytes, 20, code);
  Put<int32_t>(bytes, 28, 1);
  Put<int16_t>(bytes, 32, minute);
  Put<int32_t>(bytes, 36, price);
  Put<int32_t>(bytes, 40, volume);
  return bytes;
}
