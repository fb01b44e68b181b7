#pragma once
// Helpers of the trend tests: a market of spot gold (0x6100) and deferred
// contracts (0x6200) in the market table, a view that counts its redraws, a
// trend pane on it whose requests, message boxes and log lines are kept,
// and the answers and pushes of the trend protocol as little-endian bytes.
#include <gtest/gtest.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "quotation/chart/ChartView.h"
#include "quotation/chart/tests/support.h"
#include "quotation/trend/StockTrendPane.h"

typedef std::vector<uint8_t> Bytes;

// One command the view was given, with what its argument said.
struct ViewCommandSeen {
  UINT command;
  void* argument;
  ViewCommandRecord record;  // for 97 and 98
  std::string text;          // for 30021: title|text
};

class TrendTestView : public CQVView {
 public:
  void RedrawObject(CQVBase* object) override {
    ++redraws;
    CQVView::RedrawObject(object);
  }
  int OnObjectCommand(UINT command, void* argument) override {
    ViewCommandSeen seen{command, argument, {}, {}};
    if ((command == 97 || command == 98) && argument) seen.record = *static_cast<ViewCommandRecord*>(argument);
    if (command == 30021 && argument) {
      const auto* tip = static_cast<const DataTipInfo*>(argument);
      seen.text = std::string(tip->title) + "|" + static_cast<const char*>(tip->text);
    }
    commands.push_back(seen);
    return command == 0 ? ownQuery : 1;
  }
  int redraws = 0;
  int ownQuery = 0;
  std::vector<ViewCommandSeen> commands;
};

constexpr uint16_t SpotType = 0x6100;
constexpr uint16_t DeferredType = 0x6200;
constexpr int TradingDate = 20260105;

// A market of the bourse with one kind of the codes: 240 trading minutes in
// two sections (09:30 - 11:30, 13:00 - 15:00) unless `minutes` says
// otherwise, price unit 1000.
CQVBourseInfo* AddTrendMarket(uint16_t type, const std::vector<std::string>& codes, int minutes = 240);
// The same with several kinds of one bourse.
CQVBourseInfo* AddTrendKinds(uint16_t bourse, const std::vector<TestKind>& kinds, int minutes = 240);
StockUserInfo* StockOf(uint16_t type, const char* code);

class TrendFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A pane of the stock with the style, given the rectangle.
  CCutStockTrend* MakePane(StockUserInfo* stock, uint32_t style = 0x3000);
  // Hands an answer to the pane.
  void Feed(const Bytes& answer) { pane->TakeAnswer(answer.data(), static_cast<int>(answer.size()), &view); }

  std::unique_ptr<ChartTestFolder> folder;
  TrendTestView view;
  std::unique_ptr<CCutStockTrend> pane;
  std::vector<std::vector<Bytes>> posted;
  std::vector<std::string> boxes;
  std::vector<std::string> logLines;
  std::vector<std::string> dataTips;
};

// ---- answers, addressed to an object's key with the current serial
struct MinutePoint {
  int32_t price;
  uint32_t cumulative;
};
Bytes MinuteAnswer(uint16_t type, const CQVBase& owner, const CodeInfo& code, int32_t previousClose, int32_t high,
                   int32_t low, const std::vector<MinutePoint>& points, int declared = -1, int32_t settlement = 0);
Bytes PairAnswer(const CQVBase& owner, const CodeInfo& code, const std::vector<std::pair<int32_t, int32_t>>& pairs);
Bytes HoldingAnswer(const CQVBase& owner, const CodeInfo& code, const std::vector<int32_t>& holdings);
Bytes TickAnswer(const CQVBase& owner, const CodeInfo& code, int32_t previousClose,
                 const std::vector<std::pair<int16_t, MinutePoint>>& ticks, int32_t declared = -1);
Bytes DayAnswer(const CQVBase& owner, const CodeInfo& code, int32_t date, int32_t previousClose,
                const std::vector<MinutePoint>& points);
Bytes IndexAnswer(const CQVBase& owner, const CodeInfo& code, int32_t previousClose,
                  const std::vector<MinutePoint>& points);
// A real-time push with one entry: minute, high, low, price, cumulative
// volume, holding, and the five bid and ask volumes all `book`.
struct PushEntry {
  CodeInfo code;
  int minute;
  int32_t high, low, price;
  uint32_t cumulative;
  int32_t holding = 0;
  int32_t book = 0;
};
Bytes RealTimePush(const std::vector<PushEntry>& entries);
Bytes TrendPushAnswer(const CodeInfo& code, int16_t minute, int32_t price, int32_t volume);
