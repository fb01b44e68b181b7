#pragma once
// The quote alarm calculator: the watched instruments with their break
// prices and marks, the condition mask and thresholds, the evaluation of
// real-time answers (0x0201) and pushes (0x0A03) into alarm events, and the
// settings file "Setting\HqAlarm.Dat" that keeps conditions, instruments
// and the pop-up flag between runs.
//
// The settings file (little-endian, no signature): the eight thresholds
// (doubles, in the order of Threshold), the instrument count (i32), the
// mask (u32), a reserved i32 (0), per instrument its code text (archive
// string), code type (u16), upper and lower break prices (doubles), high
// mark, low mark and last total volume (i32 each), and last the pop-up
// flag (i32). Main thread only.
#include <afx.h>
#include <stdint.h>

#include <memory>
#include <vector>

#include "quotation/foundation/stocks/CodeInfo.h"

// One watched instrument. The marks are raw prices (price x 10^decimals).
struct HqAlarmStockPriData {
  CodeInfo code{};
  double upPrice = 0;    // currency units
  double downPrice = 0;  // currency units
  int32_t highMark = 0;
  int32_t lowMark = 0;
  int32_t lastVolume = -1;  // total volume of the last quote evaluated

  // Break prices at the previous close (currency units) +/- ratio; both
  // marks at the previous close in raw units.
  void Init(const CodeInfo& key, double previousClose, double ratio);
  void Serialize(CArchive& archive);
};

// One alarm event.
struct HqAlarmData {
  CodeInfo code{};
  int time = 0;  // HHMM of the trading day
  double price = 0;
  int32_t volume = 0;  // hands of the last deal
  CString reason;      // the conditions that fired, joined by "|"

  bool operator==(const HqAlarmData& other) const;
  CString TimeText() const;  // "09:30"
  CString NameText() const;  // the instrument's name, "___" when unknown
  CString CodeText() const;
};

// Digits, at most one point and a leading "-"; the empty text passes.
bool IsNumberText(const CString& text);

// A price in currency units as the instrument shows its prices: with its
// own number of decimals.
CString AlarmPriceText(const CodeInfo& code, double price);

namespace hqalarm {
// Bits of the condition mask.
enum Condition : uint32_t {
  NewHigh = 0x001,
  NewLow = 0x002,
  Halt = 0x004,
  Rise = 0x008,
  VolumeRatio = 0x010,
  BigDealRiseFall = 0x020,
  BigDealLimit = 0x040,
  BigDealShare = 0x080,
  OrderDifference = 0x100,
  Fall = 0x200,
  OrderRatio = 0x400,
};
constexpr uint32_t DefaultMask = 2043;
// Indexes of the thresholds.
enum Threshold {
  RisePercent,
  FallPercent,
  VolumeRatioValue,
  BigDealRatio,
  BigDealLimitValue,  // 万元
  BigDealSharePercent,
  OrderRatioPercent,
  OrderDifferenceValue,
  ThresholdCount
};
extern const double DefaultThresholds[ThresholdCount];
// The settings file's place: "Setting\HqAlarm.Dat" of the program folder.
CString SettingsFilePath();
// The process-wide pop-up flag: non-zero opens the alarm list when an alarm
// fires. 0 at start, then what the settings file holds.
int PopUpFlag();
void SetPopUpFlag(int flag);
// Offsets in a real-time entry: its code, the 24-byte block (minute since
// the open at 8, hands of the last deal as volume at 12) and the record
// from 32 (open, high, low, last, total volume, amount, five bid and five
// ask price/volume pairs, shares per lot).
namespace entry {
constexpr int Minute = 8, LastDeal = 12, Record = 32;
constexpr int Open = 0, High = 4, Low = 8, Last = 12, Volume = 16, Amount = 20, Bids = 24, Asks = 64, Lot = 104;
}  // namespace entry
}  // namespace hqalarm

class CHqAlarmCalc {
 public:
  // Defaults, then the settings file when `load` (a missing or damaged file
  // leaves the defaults).
  explicit CHqAlarmCalc(bool load = true);
  // Saves the settings file.
  ~CHqAlarmCalc();
  CHqAlarmCalc(const CHqAlarmCalc&) = delete;
  CHqAlarmCalc& operator=(const CHqAlarmCalc&) = delete;

  // False when the file could not be opened for writing.
  bool SaveFile(const CString& path) const;
  // False when the file is missing (defaults stay) or damaged (it is
  // deleted; what was read before the fault stays).
  bool LoadFile(const CString& path);

  // Evaluates every record of a real-time answer or push: 1 when a new
  // event was added, 0 otherwise.
  int CalcAnswer(const void* answer, int length);
  // Evaluates one entry (code, block, record of `length` bytes in all);
  // true when it raised an event (into `event`).
  bool CalcStock(const uint8_t* entry, int length, HqAlarmData& event);
  void ClearAlarmData() { fired.clear(); }
  HqAlarmStockPriData* FindAlarmStock(const CodeInfo& code);

  uint32_t mask = hqalarm::DefaultMask;
  double thresholds[hqalarm::ThresholdCount];
  std::vector<HqAlarmStockPriData> prices;
  std::vector<std::unique_ptr<HqAlarmData>> fired;

 private:
  bool m_save;
};
