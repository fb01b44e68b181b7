#pragma once
// The records of the stock alarm: one alarm condition (CAdvancedAlarmData:
// a formula condition, the stocks or the block it watches, its options),
// the calculation entry handed to the market program for it
// (AlarmCalcData), one alarm raised (AlarmDisplayData), the packed time of
// an alarm (AlarmTimeCode) and the one calculation period of all
// conditions. The conditions live in "AlarmCondition.dat", the records in
// "AlarmInfo.dat", both in the Setting folder, in the class library's
// archive form (strings with a length prefix, numbers little-endian).
//
// An entry is the market program's alarm item itself (its alarm thread
// reads the array of entries, `indicators::AlarmItem`), with the owned
// request and the condition's sound file added: the thread reads an
// entry's request, stocks and period and writes its active word and, on
// the first entry, its pass count. The stock pointers are the host's
// records and are never freed here.
//
// A file that ends early or cannot be made raises the class library's
// archive or file exception; the callers of Serialize decide what to show.
#include <afx.h>

#include <memory>
#include <vector>

#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/indicators/CalcRecords.h"

class SingleSelCondition;
class UnionSelCondition;

// Bits of a condition's flags.
constexpr WORD ALARM_BLOCK = 0x0001;        // "监控板块": watches the block named
constexpr WORD ALARM_SOUND = 0x0002;        // "发出声音"
constexpr WORD ALARM_POPUP = 0x0004;        // "弹出预警框" (stored and edited only)
constexpr WORD ALARM_KEEP = 0x0008;         // "预警后保持监控"
constexpr WORD ALARM_DEFAULT_BIT = 0x0040;  // set by default, carried unchanged
constexpr WORD ALARM_ACTIVE = 0x4000;       // takes part when alarming starts
constexpr WORD ALARM_MONITORING = 0x8000;   // monitored now
constexpr WORD kDefaultAlarmFlags = 0xC04E;
// The bits the condition editor's check boxes set.
constexpr WORD kAlarmOptionBits = ALARM_BLOCK | ALARM_SOUND | ALARM_POPUP | ALARM_KEEP;

// Bits of a record's flags.
constexpr WORD ALARMREC_NEW = 0x0001;  // raised since the manager was last hidden

// Bits of the manager's options word.
constexpr WORD ALARMOPT_SAVE_RECORDS = 0x0001;
constexpr WORD ALARMOPT_SHARE_SOUND = 0x0002;
constexpr WORD kDefaultAlarmOptions = ALARMOPT_SAVE_RECORDS | ALARMOPT_SHARE_SOUND;

// The parts of an AlarmTimeCode: month × 1000000 + day × 10000 + hour ×
// 100 + minute.
constexpr int kAlarmTimeMonth = 1000000, kAlarmTimeDay = 10000, kAlarmTimeHour = 100;
// The code characters of a key.
constexpr int kAlarmCodeLength = 6;

// The kinds of a condition.
constexpr int kAlarmKindUnion = 0;
constexpr int kAlarmKindSingle = 1;

// The flags word of an alarm entry's request.
constexpr uint16_t kAlarmRequestFlags = 0x0010;

// The files and the default sound, in the Setting folder.
extern const char* const kAlarmConditionFile;  // "AlarmCondition.dat"
extern const char* const kAlarmRecordFile;     // "AlarmInfo.dat"
extern const char* const kAlarmSoundFile;      // "AlarmSound.wav"
// The archive buffer of both files.
constexpr UINT kAlarmArchiveBuffer = 4096;
// The Setting folder + "AlarmSound.wav".
CString DefaultAlarmSound();

// The calculation period in seconds of every condition (5 at load); each
// condition written carries it, each read sets it.
extern int AlarmCalcPeriod;
constexpr int kDefaultAlarmPeriod = 5;

using AlarmStocks = std::vector<StockUserInfo*>;

// The stock record the host keeps for a code ("Compile Data" 19 to the
// host window), or null without a host or for a code it does not know
// (the host's default instrument, which it gives for an unknown code, is
// not taken for it).
StockUserInfo* AlarmStockOfCode(const CodeInfo& code);
// The code characters of a key up to the first zero byte (at most six).
CString AlarmCodeText(const CodeInfo& code);
// Today's date as the number yyyymmdd.
int32_t AlarmToday();

class CAdvancedAlarmData {
 public:
  CAdvancedAlarmData();
  ~CAdvancedAlarmData();
  CAdvancedAlarmData(const CAdvancedAlarmData&) = delete;
  CAdvancedAlarmData& operator=(const CAdvancedAlarmData&) = delete;

  // Flags 0xC04E, alarm count 0, kind single, the default sound.
  void Reset();
  // Forgets the stocks and deletes both condition objects.
  void Clear();
  // Take ownership of the object, deleting the one held before; 0 (and no
  // change) for null, else 1.
  int SetUnionCondition(UnionSelCondition* condition);
  int SetSingleCondition(SingleSelCondition* condition);
  // Copy the stock pointers in or out; 0 for a null array, else 1.
  int SetStocks(const AlarmStocks* stocks);
  int GetStocks(AlarmStocks* stocks) const;
  // Stores or loads one condition record. Loading asks the host for each
  // stock (AlarmStockOfCode) and drops the ones it does not know.
  void Serialize(CArchive& ar);

  CString m_strName;
  AlarmStocks m_stocks;  // the host's records, not owned
  CString m_strBlock;
  WORD m_wFlags = kDefaultAlarmFlags;
  int m_nAlarmCount = 0;
  CString m_strSound;
  UnionSelCondition* m_pUnion = nullptr;    // owned; used with kind 0
  SingleSelCondition* m_pSingle = nullptr;  // owned; used with other kinds
  int m_nKind = kAlarmKindSingle;
};

// One calculation entry. The alarm item's members stand for the entry's
// fields: `definition` the request (owned here), `instruments` the stocks,
// `enabled` the active word, `cycles` the pass count, `firstGroup` and
// `endGroup` the range of the host's prepared items (0 to 1; the host's
// thread sets them when it builds its items), `interval` the period.
struct AlarmCalcData : indicators::AlarmItem {
  AlarmCalcData();
  ~AlarmCalcData();
  AlarmCalcData(const AlarmCalcData&) = delete;
  AlarmCalcData& operator=(const AlarmCalcData&) = delete;

  // Makes the request of a condition: alarm flags, its single and combined
  // objects (not owned), today as end date, the rest zero.
  void SetRequest(const CAdvancedAlarmData& condition);
  const indicators::FormulaCalcRequest* Request() const { return request_.get(); }

  CString m_strSound;

 private:
  std::unique_ptr<indicators::FormulaCalcRequest> request_;
};

// month × 1000000 + day × 10000 + hour × 100 + minute of the local time now.
int AlarmTimeCodeNow();

class AlarmDisplayData {
 public:
  // An empty record (now, condition index -1, new) for null, else a copy.
  explicit AlarmDisplayData(const AlarmDisplayData* hit = nullptr);
  // A copy of the host's hit record, its entry included.
  explicit AlarmDisplayData(const indicators::AlarmHit& hit);

  // "03-07 09:05" for 7 March at 09:05.
  static CString FormatTime(int time);
  CString FormatTime() const { return FormatTime(m_nTime); }
  CString CodeText() const { return AlarmCodeText(m_code); }
  // Stores (clearing ALARMREC_NEW, in memory too) or loads one record; a
  // loaded record has no entry.
  void Serialize(CArchive& ar);

  int m_nTime = 0;
  CodeInfo m_code{};
  CString m_strDescription;
  CString m_strCondition;
  std::vector<double> m_averages;  // five-, ten- and twenty-day averages
  int m_nCondition = -1;
  WORD m_wFlags = ALARMREC_NEW;
  AlarmCalcData* m_pSource = nullptr;  // the entry that raised it, not owned
};
