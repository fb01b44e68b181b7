#pragma once
// Helpers of the calculation service's tests: formulas in the engine's
// shared map, day bars, a fixture data link, instruments, a window that
// records the service's reports, and a message pump that waits for an
// event.
#include <windows.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "formulary/engine/SelectionCondition.h"
#include "quotation/indicators/CalcDataLink.h"
#include "quotation/indicators/CalcRecords.h"
#include "quotation/indicators/tests/formulas.h"

namespace indicators {
namespace testing {

// Day bars from `firstDate` (yyyymmdd) on consecutive calendar days with
// the closes given (open = close - 0.5), prices in thousandths.
constexpr int PriceUnit = 1000;
std::vector<store::StockDay> DayBars(int32_t firstDate, const std::vector<double>& closes);
// The calendar day `days` after a date.
int32_t AddDays(int32_t date, int days);

// Histories, finance fields and tradable shares by code text.
class FixtureLink : public CalcDataLink {
 public:
  std::map<std::string, std::vector<store::StockDay>> histories;
  std::map<std::string, std::map<int, double>> finance;
  std::map<std::string, double> shares;
  std::atomic<int> reads{0};
  // Called on each history read (on the reading thread).
  std::function<void()> onRead;

  bool ReadHistory(const HistoryAsk& request, bool option, std::vector<store::StockDay>& bars) override;
  bool ReadDayHistory(const CodeInfo& code, std::vector<store::StockDay>& bars) override;
  int PriceUnit(const CodeInfo&) override { return testing::PriceUnit; }
  int PriceDecimals(const CodeInfo&) override { return 2; }
  double FinanceValue(const CodeInfo& code, int fieldId) override;
  double RealTimeValue(const CodeInfo& code, int fieldId) override;
  double TradableShares(const CodeInfo& code) override;
  // The store's snapshots by code.
  std::map<std::string, store::StockSnapshot> snapshots;
  bool Snapshot(const CodeInfo& code, store::StockSnapshot& snapshot) override;
};

// Instrument entries of the gold market (0x6100) with the codes given.
class Instruments {
 public:
  StockUserInfo* Add(const char* code, const char* name = "");
  std::vector<StockUserInfo*> list;

 private:
  std::vector<std::unique_ptr<StockUserInfo>> owned_;
};

// What a report said, copied while the window handled it.
struct Received {
  WPARAM code = 0;
  LPARAM raw = 0;
  // 4
  int index = -1, total = -1, selected = -1;
  bool hasResult = false;
  double value = 0;
  std::string item;  // the code of the instrument, or the block's name
  std::vector<std::string> selectedCodes;
  // per holder: column id -> value or text
  std::vector<std::map<int, double>> values;
  std::vector<std::map<int, std::string>> texts;
  // 30
  int first = 0, last = 0;
  std::vector<std::pair<int, std::string>> columns;
  // 15
  int position = -1;
  std::vector<double> numbers;
  // 27
  bool hit = false;
  int alarmIndex = -1;
  std::string hitCode, hitText;
};

// A window that records "Compile Data" and answers hits with `hitAnswer`.
class RecordingWindow {
 public:
  RecordingWindow();
  ~RecordingWindow();
  HWND hwnd() const { return window_; }
  void Destroy();
  std::vector<Received> received;
  LRESULT hitAnswer = 1;
  // Called after each report was recorded.
  std::function<void(const Received&)> onReport;
  std::vector<WPARAM> Codes() const;
  size_t Count(WPARAM code) const;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Record(WPARAM code, LPARAM record);
  HWND window_ = nullptr;
};

// Dispatches this thread's messages until `done` or the time-out; whether
// `done` came.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 20000);

// A condition on a formula line: comparison `type` (0 greater, 1 less, ...)
// with value1.
std::unique_ptr<SingleSelCondition> MakeCondition(const char* formula, const char* line, int type, const char* value1,
                                                  int kind = 1, int period = 6);
// A combined condition of groups; each group a list of conditions, all
// flag and window days.
struct GroupSpec {
  std::vector<const SingleSelCondition*> conditions;
  int all = 0;
  int windowFrom = 0;
  int windowTo = 0;
};
std::unique_ptr<UnionSelCondition> MakeGroups(const std::vector<GroupSpec>& groups);

}  // namespace testing
}  // namespace indicators
