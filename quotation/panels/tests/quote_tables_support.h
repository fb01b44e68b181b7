#pragma once
// What the quote tables' tests share: a market of stocks with trading
// sections, a view with a frame that keeps the commands it is given,
// answers wrapped in the notification the data link sends, and the
// records the answers carry.
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/idtable.h"
#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/RequestBatch.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/tests/test_market.h"
#include "quotation/panels/TickTable.h"

namespace tabletests {

// A market of one kind whose trading day runs 9:30-11:30 and 13:00-15:00.
class SessionMarket {
 public:
  SessionMarket(uint16_t kindType, const std::vector<const char*>& codes, uint16_t priceUnit)
      : market_(kindType, codes, priceUnit) {
    if (KindRecord* kind = GetKindInfo(static_cast<short>(kindType))) {
      const short sections[] = {570, 690, 780, 900};
      for (short& value : kind->sections) value = -1;
      memcpy(kind->sections, sections, sizeof sections);
      kind->totalMinutes = 240;
    }
    if (CQVBourseInfo* bourse = GetBourseInfoOfType(static_cast<short>(kindType))) bourse->date = 20261218;
  }

 private:
  quotetests::TestMarket market_;
};

// A frame that notes the commands its objects give it.
class NotingFrame : public CQVBaseMainFrame {
 public:
  int OnFrameCommand(int command, void* data) override {
    commands.emplace_back(command, data);
    if (command == 3344 && data) memcpy(pick, data, sizeof pick);
    return 1;
  }
  StockUserInfo* GetStockList(const DisplayRequest* request, int* count, StockList* list, int* position) override {
    if (list) list->insert(list->end(), listed.begin(), listed.end());
    if (count) *count = static_cast<int>(listed.size());
    return listed.empty() ? nullptr : listed.front();
  }
  std::vector<std::pair<int, void*>> commands;
  uint8_t pick[65] = {};
  StockList listed;
};

// A view without a window whose frame is a NotingFrame.
struct FramedView {
  FramedView() {
    GetPublicData()->InitProperties();
    SetBaseMainFrame(&view, &frame);
  }
  ~FramedView() { SetBaseMainFrame(&view, nullptr); }
  CQVView view;
  NotingFrame frame;
};

// An answer as the data link hands it to the views.
class Notified {
 public:
  explicit Notified(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {
    note_.size = sizeof note_;
    note_.kind = quotepackets::NotifyReceive;
    note_.status = quotepackets::StatusComplete;
    note_.data = platform::IdOf(bytes_.data());
    note_.done = static_cast<int32_t>(bytes_.size());
  }
  ~Notified() { platform::ReleaseId(bytes_.data()); }
  const void* get() const { return &note_; }

 private:
  std::vector<uint8_t> bytes_;
  quotepackets::CommNotifyData note_{};
};

template <typename T>
void Put(std::vector<uint8_t>& bytes, size_t offset, T value) {
  if (bytes.size() < offset + sizeof value) bytes.resize(offset + sizeof value);
  memcpy(bytes.data() + offset, &value, sizeof value);
}

// The 16-byte head of an answer of `type` for `code`, carrying the
// program's current serial.
inline std::vector<uint8_t> AnswerHead(uint16_t type, const CodeInfo& code, uint32_t key = 0) {
  std::vector<uint8_t> bytes(16, 0);
  Put(bytes, 0, type);
  bytes[2] = static_cast<uint8_t>(AdvanceRequestSerial(0));
  Put(bytes, 4, key);
  Put(bytes, 8, code);
  return bytes;
}

// A request of `type` for one instrument as the panes send it: the head
// with the program's current serial and the key, then the one code.
inline std::vector<uint8_t> Request(uint16_t type, const CodeInfo& code, uint32_t key = 0) {
  std::vector<uint8_t> request = AnswerHead(type, code, key);
  request.resize(28, 0);
  Put<int16_t>(request, 16, 1);
  Put(request, 20, code);
  return request;
}

// A real-time entry: the code, the extra block and the record.
inline std::vector<uint8_t> Entry(const CodeInfo& code, const std::vector<uint8_t>& extra,
                                  const std::vector<uint8_t>& record) {
  std::vector<uint8_t> bytes(8, 0);
  memcpy(bytes.data(), &code, 8);
  std::vector<uint8_t> block = extra;
  block.resize(24, 0);
  bytes.insert(bytes.end(), block.begin(), block.end());
  bytes.insert(bytes.end(), record.begin(), record.end());
  return bytes;
}

// A real-time answer (0x0201) or push (0x0A01) of the entries.
inline std::vector<uint8_t> RealTime(uint16_t type, const CodeInfo& code,
                                     const std::vector<std::vector<uint8_t>>& entries) {
  std::vector<uint8_t> bytes = AnswerHead(type, code);
  Put<int32_t>(bytes, 16, static_cast<int32_t>(entries.size()));
  for (const auto& entry : entries) bytes.insert(bytes.end(), entry.begin(), entry.end());
  return bytes;
}

inline StockTick Tick(uint16_t minute, int32_t price, uint32_t volume, int32_t bid = 0, int32_t ask = 0,
                      int32_t interest = 0) {
  StockTick tick{};
  tick.minute = minute;
  tick.price = price;
  tick.volume = volume;
  tick.bid = bid;
  tick.ask = ask;
  tick.interest = interest;
  return tick;
}

// A tick list answer (0x0601, 0x0603, 0x0604).
inline std::vector<uint8_t> TickList(uint16_t type, const CodeInfo& code, const std::vector<StockTick>& ticks,
                                     uint32_t key = 0) {
  std::vector<uint8_t> bytes = AnswerHead(type, code, key);
  Put<int32_t>(bytes, 16, static_cast<int32_t>(ticks.size()));
  for (size_t i = 0; i < ticks.size(); ++i) Put(bytes, 20 + 24 * i, ticks[i]);
  return bytes;
}

// A tick push (0x0A06) with one entry.
inline std::vector<uint8_t> TickPush(const CodeInfo& code, const std::vector<StockTick>& ticks) {
  std::vector<uint8_t> bytes = AnswerHead(0x0A06, code);
  Put<int32_t>(bytes, 16, 1);
  Put(bytes, 20, code);
  Put<int32_t>(bytes, 28, static_cast<int32_t>(ticks.size()));
  for (size_t i = 0; i < ticks.size(); ++i) Put(bytes, 32 + 24 * i, ticks[i]);
  return bytes;
}

inline CodeInfo Code(uint16_t type, const char* text) {
  CodeInfo code{};
  code.type = static_cast<short>(type);
  memcpy(code.code, text, std::min(sizeof code.code, strlen(text)));
  return code;
}

}  // namespace tabletests
