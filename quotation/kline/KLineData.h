#pragma once
// The K-line data road: the bar record of the K-line charts, the request
// parameters and the 0x402 request, the length-checked reading of the
// K-line answers, the merging of received records into an item's sorted
// block, the merged trend bars, the re-dating of night-session minute
// records and the count of older records to ask for.
//
// Every count an answer carries is checked against the answer's length
// before records are read, and every count that goes out in a request is
// computed in 32 bits and clamped, so a large period never wraps.
#include <stdint.h>
#include <string.h>
#include <time.h>

#include <vector>

#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

#pragma pack(push, 1)
// A bar. The first 32 bytes travel in answers and in the local store; the
// flags and the mark are the client's own.
struct KLineBar {
  uint32_t date;  // YYYYMMDD, or (year - 1990) * 10^8 + MMDDhhmm in minute periods
  int32_t open;
  int32_t high;
  int32_t low;
  int32_t close;
  int32_t amount;  // amount, or holding for futures-like instruments
  uint32_t volume;
  int32_t extra;
  uint16_t flags;
  int16_t spare;
  uint32_t mark;  // id of the bar's entry in the pane's mark array, 0 for none
};

// The parameters of the K-line request; the pane keeps them and sends them
// as the first 20 bytes of the request's payload.
struct KLineRequestParams {
  int16_t multiplier;   // base records per bar
  int16_t storedCount;  // records received from the local store since the last reset
  int32_t start;        // records already received from the server; -1 none older
  uint16_t count;       // base records asked for
  uint16_t baseType;    // 16 day, 48 five-minute, 192 one-minute, 224 second records
  CodeInfo code;
};
#pragma pack(pop)
static_assert(sizeof(KLineBar) == 40, "a bar is 40 bytes");
static_assert(sizeof(KLineRequestParams) == 20, "the K-line parameters are 20 bytes");

constexpr int KLineAnswerRecordSize = 32;
// Base record types of minute bars.
constexpr uint16_t MinuteRecords = 192;
constexpr uint16_t FiveMinuteRecords = 48;
constexpr uint16_t BarFromStore = 0x0800;
// A bar made or changed by real-time pushes: it is never saved to the store.
constexpr uint16_t BarFromPush = 0x1000;

namespace KLineType {
constexpr uint16_t Request = answertype::HistoryAnalysis;
constexpr uint16_t Records = answertype::History;
constexpr uint16_t MoreRecords = answertype::HistoryAnalysis;
constexpr uint16_t RecordsWithStart = answertype::HistoryWithStart;
constexpr uint16_t NewStart = answertype::NewStart;
constexpr uint16_t NoOlder = answertype::NoOlder;
constexpr uint16_t RealTime = answertype::RealTime;
constexpr uint16_t Push = answertype::Push;
}  // namespace KLineType

// The period table: base type, base records per bar and name of a period
// kind 1 to 10. Kind 9 takes its kind of base record and count from the
// multi-period settings.
struct MultiPeriodSetting {
  int kind = 0;  // 0 days, 1 minutes, 2 seconds
  int days = 10, minutes = 3, seconds = 3;
};
struct KLinePeriodInfo {
  int16_t multiplier = 0;
  uint16_t baseType = 0;
  int multiMode = 0;
  const char* name = "";
};
// False for a kind outside 1 to 10.
bool GetKLinePeriodInfo(int kind, KLinePeriodInfo& info, const MultiPeriodSetting& multi = MultiPeriodSetting());
inline bool IsMinutePeriod(int kind) { return (kind >= 1 && kind <= 5) || kind == 10; }

// ---- dates
bool IsValidDayDate(uint32_t date);
bool IsValidMinuteDate(uint32_t date);
// MMDDhhmmss of a multi-period of seconds: a month and day of the day rule,
// hours at most 24, minutes and seconds at most 60.
bool IsValidSecondDate(uint32_t date);
// A record enters the received records only with a valid date and positive prices.
bool IsValidBar(const KLineBar& bar, bool minute);
// The packed date of a calendar time for a period kind (minute form for
// minute periods, YYYYMMDD for day periods).
uint32_t PackDate(int kind, int year, int month, int day, int hour, int minute);

// The time of a seconds date (MMDDhhmmss, which carries no year) in the
// year that puts it nearest `near`: a bar of 31 December stays before a
// quote of 1 January.
time_t SecondsDateTime(uint32_t date, time_t near);

// The distance of two packed dates of a period kind as calendar times
// (minute form for kinds 1 to 5 and 10, YYYYMMDD for 6 to 9), in units of
// 100 nanoseconds; 0 for other kinds. Kind 9 of minutes (`multiMode` 1)
// carries the minute form; of seconds (2) MMDDhhmmss, whose year is the one
// nearest `secondsNear`.
int64_t PackedDateDistance(int kind, uint32_t a, uint32_t b, int multiMode = 0, time_t secondsNear = 0);
// The index of the first record of that date, else of the nearest one (the
// later on a tie); 0 without records.
int FindNearestDate(const std::vector<KLineBar>& records, uint32_t date, int kind, int multiMode = 0,
                    time_t secondsNear = 0);

// ---- requests
// The real-time request: the head and one code (28 bytes, size 1).
std::vector<uint8_t> BuildRealTimeRequest(const CodeInfo& code, uint8_t serial, uint32_t key);
// The 44-byte K-line request for `code` with the parameters as they stand.
std::vector<uint8_t> BuildKLineRequestBytes(const KLineRequestParams& params, const CodeInfo& code, uint8_t serial,
                                            uint32_t key);
// count * multiplier in 32 bits; above 0x7FFF it becomes 32000.
uint16_t ScaledRequestCount(int count, int multiplier);
// The first request of an overlay asks for count + start records from 0.
uint16_t OverlayFirstCount(int count, int start);

// ---- answers
struct KLineAnswer {
  uint16_t type = 0;
  uint8_t serial = 0;
  uint32_t key = 0;
  CodeInfo code{};
  int32_t newStart = 0;  // 0x409 and 0x20C
  int declared = 0;      // the record count the answer states
  std::vector<KLineBar> records;
};
// False for a packet shorter than the answer head or an unknown type. The
// records read are at most what the answer's length holds.
bool ReadKLineAnswer(const uint8_t* data, size_t length, KLineAnswer& out);

// ---- merging
// Both leave `received` unchanged when the merge gives nothing. The records
// of a multi-period of seconds (MMDDhhmmss) are ordered by their times in
// the year nearest `secondsNear` (0: they are not).
void MergeDayRecords(std::vector<KLineBar>& received, const std::vector<KLineBar>& answer, time_t secondsNear = 0);
void MergeMinuteRecords(std::vector<KLineBar>& received, const std::vector<KLineBar>& answer);
// The newest records a refresh asked for, of any period: they take the
// place of every held record of their first record's time and later (a
// bar the pushes built for the day or minute the server now answers, also
// where its time falls after the server's newest), the earlier records
// stay. `received` is unchanged when the answer holds no valid record.
void ReplaceNewestRecords(std::vector<KLineBar>& received, const std::vector<KLineBar>& answer, bool minute,
                          time_t secondsNear = 0);
// Chart mode 28749: runs of bars moving one way merge into one bar.
void MergeTrendBars(std::vector<KLineBar>& working);
// A minute record of a kind 0x6100 instrument: records from 20:00 on belong
// to the day before (a move over January 1st takes the year before). A record
// at 13:30 shows at the close of the section before when the kind's
// `sections` (11 pairs of opening and closing minutes, -1 after the last;
// null: unknown) open one at 13:30, so it never lands on a bar of its own.
constexpr int NightFrom = 20 * 60;
constexpr int AfternoonOpenAfterBreak = 13 * 60 + 30;
uint32_t RedateNightRecord(uint32_t date, const short* sections);

// ---- older history
struct HistoryState {
  int32_t start = 0;
  int morePending = 0;
};
// Base records to ask for when the user moves past the oldest bar; 0 while a
// request is outstanding or when the server has no older records.
int GetMoreHistoryCount(HistoryState& state, int periodKind, int multiDays = 10);

// ---- the newest bar from real-time pushes
// The fields of a push entry's real-time record the K-line panes read.
struct RealTimeQuote {
  int32_t open = 0, high = 0, low = 0, newest = 0;
  uint32_t volume = 0;     // cumulative
  int32_t amountBits = 0;  // cumulative amount or holding: float bits for futures-like instruments
  int32_t lotSize = 0, extra = 0;
};
// What the bar arithmetic needs to know of the instrument.
struct QuoteKind {
  uint16_t codeType = 0;
  bool futuresLike = false;  // amounts are floats and holdings
  bool listedSpot = false;   // the listed spot contracts of market 0x6000
  int volumeDivisor = 1;     // 0 becomes 1
  int amountFactor = 1;
  int priceUnit = 1000;
  // kind 9: its kind of base record (0 days, 1 minutes, 2 seconds) and the
  // base records per bar
  int multiMode = 0;
  int multiplier = 1;
};
// The last cumulative totals a pane saw in pushes. `counted`: they are the
// base the next push counts on from (the pane's real-time answer or a push
// gave them), though they may be 0.
struct PushTotals {
  uint32_t lastVolume = 0;
  float lastAmount = 0;
  bool counted = false;
};
float QuoteAmount(const RealTimeQuote& quote, bool futuresLike);
// What the pushes of an instrument are read with: futures-like (class
// 0x4000; 0x5000 but kind 0x5100; 0x6000 but the listed spot contracts and
// kind 0x6300), the volume divisor (1 for classes 0x8000 and 0x6000 and for
// stock-market indexes, which take an amount factor of 100; the record's
// lot size for kind 10 of bourse 0x1100; else the code's lot size; 0 is 1).
QuoteKind MakeQuoteKind(const CodeInfo& code, int priceUnit, int32_t recordLotSize);
// A minute index raised to the end of its bar for minute periods.
int RaiseToBarEnd(int minuteIndex, int periodKind);
// The packed date of a time for a period kind.
// Kind 9 of minutes (`multiMode` 1) takes the minute form, of seconds (2)
// MMDDhhmmss.
uint32_t TimeToPackedDate(time_t when, int periodKind, int multiMode = 0);
// The period of the bars pushes build for a period kind: the received
// records of a week, a month and a multi-period of days or minutes are the
// day or one-minute records the pane turns into longer bars, so pushes
// keep those (6, 1); where the server sends the longer bars themselves
// (`serverBars`), and for other kinds, the kind itself.
int PushedBarPeriod(int periodKind, int multiMode, bool serverBars);
// Fills `bar` from a quote at `quoteTime`; answers 1 when the quote starts a
// new bar. A minute bar ends at its date: a quote of a later minute starts
// the next one, any other goes into it. `barStart` is the start of the
// current bar of a multi-period of minutes or seconds (0: none yet, and the
// first quote past the newest bar's date starts the next bar; a seconds
// date, which carries no year, is taken in the year nearest the quote's,
// so a quote of 1 January follows a bar of 31 December). A week,
// month or multi-day bar adds the volume and amount pushed since the last
// quote (a day's totals that start again add the new day's).
int BuildBarFromQuote(KLineBar& bar, const RealTimeQuote& quote, time_t quoteTime, int periodKind, time_t& barStart,
                      PushTotals& totals, const QuoteKind& kind);
// Prices as their reciprocals in price units (u * u / v); records without a
// positive price keep it.
void InvertPrices(std::vector<KLineBar>& bars, int priceUnit);
