#pragma once
// The local store object: answers quote requests from the store's files in
// the layout a quote server would use, and saves received answers into
// those files. Answers reach the bound window as "QEL Comm Data"
// notifications of the store's own session (kind 32, status 1 and then 4),
// so views cannot tell stored answers from received ones. Each answer is
// built in a buffer of its own call: a view that asks again while an
// answer is being delivered gets a fresh answer and leaves the one it is
// reading untouched. Saving is best effort; a fault ends the save of that
// answer. Main thread only.
#include <windows.h>
#include "platform/winuser.h"
#include <stdint.h>

#include <vector>

#include "quotation/datalink/DayImport.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/datalink/StorePaths.h"
#include "quotation/datalink/TrendFile.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/foundation/stocks/FinanceData.h"

namespace store {

// Sizes of the trend block and of the records an index entry keeps.
constexpr int TrendPointSize = 36;
constexpr int TickSize = 24;
constexpr int TicksInBlock = 18;
constexpr int OtherRecordSize = 24;
constexpr int EntryRealTimeOffset = 40;  // in the 310-byte position record
constexpr int RealTimeEntryPart = 24;    // entry-part offset of the real-time record
constexpr int RealTimeSize = 112;
constexpr int RankingEntrySize = 296;
constexpr int MaximumTrendPoints = 1441;

// True when the packet exists, its type is `type` (any when 0), its
// payload (count x 8 bytes, or -count bytes) holds at least `minimum` bytes
// and those bytes are within the packet's length.
bool CheckRequestSize(const void* packet, int length, int minimum, uint16_t type = 0);

// The trend file of the instrument's market, attached on first use; null
// when the market has no bourse information or the file cannot be opened.
CQVTrendFile* GetMarketTrendFile(const CodeInfo& code);
BOOL WriteEntryPartOfCode(const CodeInfo& code, const void* data, int offset, int length);
// The points capacity of the instrument's trend block.
int TrendCapacity(const CodeInfo& code);

// Writes a history file whose whole new contents are the records; false
// (with a run-log line) for no records, a wrong period or no path.
BOOL SaveAfterCloseData(const void* payload, const StockDay* records, int count);

// Prepares the trend file of a market (dropping one of an earlier trading
// day first when `rebuild` is set) and loads its index over the market's
// instruments; true when the index was loaded.
BOOL OpenMarketTrendFile(CQVBourseInfo* bourse, BOOL rebuild);
// Prepares the trend file of every known market.
void OpenAllMarketTrendFiles();

// The code under which a futures contract's history is stored; until a
// mapper is set every instrument keeps its own code.
typedef BOOL (*FuturesCodeMapper)(const CodeInfo* code, CodeInfo* out);
void SetFuturesCodeMapper(FuturesCodeMapper mapper);
CodeInfo HistoryCodeOf(const CodeInfo& code);

// Reading modes of the history reader.
namespace HistoryMode {
constexpr int PageBeforeHeld = 0;  // the page before the records the caller holds
constexpr int WholeFile = 1;
constexpr int FirstRequest = 2;  // the whole file, only for a caller holding none
}  // namespace HistoryMode

// What the store knows of one instrument at once, for the charts and the
// formula host.
#pragma pack(push, 1)
struct StockSnapshotRecord {
  uint8_t stock[56];      // the instrument record's stored fields
  uint8_t other[24];      // the other record of its position entry
  uint8_t realTime[112];  // its real-time record
  uint8_t reserved[52];
};
#pragma pack(pop)
static_assert(sizeof(StockSnapshotRecord) == 244, "the snapshot record is 244 bytes");
struct StockSnapshot {
  StockSnapshotRecord record{};
  double financeValue = 0;  // finance column 11195
  double tradableShares = 0;
  int trendPoints = 0;  // trend points of the code type
};
// Fills the caller's snapshot of the instrument; false when its market has
// no open trend file or its position record cannot be read.
bool GetStockSnapshot(const CodeInfo& code, StockSnapshot& snapshot);

// Shared by the answer builders and the saves.
CodeInfo CodeAt(const uint8_t* at);
int16_t HeadCount(const uint8_t* packet);
// The stored 310-byte position record of the instrument.
bool ReadPositionRecord(const CodeInfo& code, uint8_t* out);

// Today's trend answers (0x0301 and 0x0302: summary block at 20, quote at
// 44; 0x0305: at 16 and 40) carry records of their own layout. The 24-byte
// summary holds of the other record only the day's outer and inner volume
// (at 8 and 12; nothing for the Hong Kong and foreign-exchange classes,
// whose block has no volume sides). The quote starts with the previous
// close where the real-time record has its open, then the high, the low,
// the last price and the cumulative volume (a foreign-exchange
// instrument's bid and ask in place of the volume), nothing after. Saving
// one writes only those fields over the stored records, so the open,
// amount, book, lot size, the last deal's time and volume and the trades
// stay those of the real-time answers and pushes.
void SaveTrendAnswerRecords(const CodeInfo& code, const uint8_t* summary, const uint8_t* quote);
// The quote of a trend answer as the server lays it out, from the stored
// 310-byte position record (20 bytes, or 24 for the foreign-exchange class).
void PutTrendAnswerQuote(const CodeInfo& code, const uint8_t* position, uint8_t* quote);

}  // namespace store

class CQVDisk : public dayfiles::CDataManagerBase {
 public:
  CQVDisk() = default;
  CQVDisk(HWND window, UINT message);
  virtual ~CQVDisk();

  // 1 when the packet was taken, 0 when a container is shorter than its
  // member table announces.
  int AnswerRequest(const void* packet, int length, int answerAlways);
  // 0 when handled or ignored, -2 when shorter than its head announces.
  int DispatchRequest(const void* packet, int length, int answerAlways);
  // Saves one answer by its type; 1 when something was written.
  int SaveAnswer(const void* answer, int length);
  // A save command of the link (command 3089); faults are swallowed.
  void OnLinkSave(const quotepackets::StoreCommand& command);

  // Reads the instrument's trend block; the points follow the tick area.
  bool ReadTrendBlock(const CodeInfo& code, std::vector<uint8_t>& block, int& pointCount) const;
  // Writes the parts that are given; false after a fault or with nothing to write.
  BOOL WriteTrendBlock(const CodeInfo& code, const void* realTime, const void* other, const void* ticks, int tickCount,
                       const void* points, int pointCount);
  // Reads a history file by mode (see HistoryMode) and extracts the
  // request's period into `records`; false when nothing came out.
  // `payload` is the history request: period number at 0, records held at
  // 2, records wanted at 8, period type at 10, CodeInfo at 12.
  bool ReadHistoryData(const void* payload, int mode, std::vector<store::StockDay>& records);
  // The whole day history of the instrument whose CodeInfo is at offset 20
  // of the code record.
  bool ReadAllHistory(const void* codeRecord, std::vector<store::StockDay>& records);
  // Every whole record of the instrument's history file (the request's
  // period type at 0, CodeInfo at 20).
  bool ReadWholeHistoryFile(const void* request, std::vector<store::StockDay>& records);

  // The finance record and the ex-rights events of an instrument, from the
  // program's finance tables.
  static HisFinanceData* GetFinanceData(const CodeInfo& code) { return FindHisFinanceData(&code); }
  static int GetExRightsData(const CodeInfo& code, CPtrArray& events) { return GetChuQuanData(&code, events); }

  // The reader interface of installs: the store opens on any path and
  // gives an instrument's day file, valid until its next read.
  BOOL Open(const CString& path, const install::ProgressChannel& progress) override;
  const std::vector<store::StockDay>* ReadDayRecords(const CodeInfo& code, int priceUnit) override;

  // The session id that answers carry (a registered key of the id table).
  uint32_t Session() const;

  // How answers are delivered; the window's message by default. Tests and
  // the benchmark may take them directly.
  void SetReceiver(HWND window, UINT message);

 private:
  void PostAnswer(const std::vector<uint8_t>& answer);
  static void CopyHead(uint8_t* answer, const uint8_t* request);

  void AnswerTrend(const uint8_t* request, int length);
  void AnswerTrendFields(const uint8_t* request, int length);
  void AnswerRecentTicks(const uint8_t* request, int length);
  void AnswerRealTimeList(const uint8_t* request, int length);
  void AnswerRanking(const uint8_t* request, int length);
  void AnswerHistory(const uint8_t* request, int length);
  // answers of the other types
  void AnswerIndexSummary(const uint8_t* request, int length);
  void AnswerFieldReport(const uint8_t* request, int length);
  void AnswerDataFile(const uint8_t* request, int length);
  void AnswerTrendHistory(const uint8_t* request, int length);
  void AnswerTicks(const uint8_t* request, int length);
  void AnswerOrders(const uint8_t* request, int length);
  void AnswerInformation(const uint8_t* request, int length);
  void AnswerFinance(const uint8_t* request, int length);
  void AnswerBigOrders(const uint8_t* request, int length);

  int MergeTrendAnswer(const uint8_t* answer, int length);
  int SaveRealTimeList(const uint8_t* answer, int length);
  // saves of the other types
  int SaveFieldReport(const uint8_t* answer, int length);
  int SaveDataFile(const uint8_t* answer, int length);
  int SaveTrendHistory(const uint8_t* answer, int length);
  int SaveTicks(const uint8_t* answer, int length);
  int SaveOrders(const uint8_t* answer, int length);
  int SaveFinance(const uint8_t* answer, int length);
  int SaveBigOrders(const uint8_t* answer, int length);

  HWND window_ = nullptr;
  UINT message_ = 0;
  std::vector<store::StockDay> dayRecords_;
};

// Whether any market class is connected; the store answers history
// requests only while none is. Set by the communication manager.
void SetHistoryConnectedCounter(int (*counter)());
