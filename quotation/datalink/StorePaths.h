#pragma once
// The layout of the local market-data store: the data root and intraday
// root read from the application profile, one folder per market below the
// data root, period folders with one history file per instrument, and the
// one rule (GetStoreFilePath) that turns an instrument, an answer type and
// a period into a file path. Codes and market names that reach a path come
// from quote answers: a code with a path separator, a drive colon or ".."
// gives no path at all, and a market name with them is replaced by the
// market's code type in hexadecimal. Also the 40-byte history record of
// the day and minute files, the bounded reading of those files, and the
// store's run-log line. Main thread only.
#include <afx.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "quotation/foundation/stocks/CodeInfo.h"

namespace store {

#pragma pack(push, 1)
// One bar of a day-based (date YYYYMMDD) or minute (MMDDhhmm) history file.
struct StockDay {
  int32_t date;
  int32_t open;
  int32_t high;
  int32_t low;
  int32_t close;
  int32_t amount;  // thousands of currency units (open interest of deferred contracts)
  uint32_t volume;
  int32_t value;
  int16_t flags;  // bit 0x80: the record carries flagValue
  int16_t spare;
  int32_t flagValue;
};
#pragma pack(pop)
static_assert(sizeof(StockDay) == 40, "StockDay is 40 bytes");
constexpr int16_t StockDayValueFlag = 0x80;

// History files hold at most this many records and bytes.
constexpr int MaximumHistoryRecords = 10000;
constexpr int MaximumHistoryBytes = 2000000;

// Answer and request types that pick a store file.
namespace StoreType {
constexpr uint16_t Day = 0x0010;
constexpr uint16_t FiveMinute = 0x0030;
constexpr uint16_t OneMinute = 0x00C0;
constexpr uint16_t Information = 0x0205;
constexpr uint16_t TrendHistory = 0x0304;
constexpr uint16_t TickHistory = 0x0305;
constexpr uint16_t TrendHistoryAlso = 0x0309;
constexpr uint16_t Notice = 0x0505;
constexpr uint16_t OrderHistory = 0x0602;
constexpr uint16_t ShortTickHistory = 0x0605;
constexpr uint16_t Finance = 0x0802;
constexpr uint16_t BigOrders = 0x0901;
constexpr uint16_t ShanghaiNew = 0x0B01;
constexpr uint16_t ShenzhenNew = 0x0B02;
constexpr uint16_t QlNew = 0x0B03;
constexpr uint16_t QsNew = 0x0B04;
constexpr uint16_t BaseText = 0x0B05;
constexpr uint16_t QtNew = 0x0B06;
}  // namespace StoreType

// Path kinds of GetStoreFilePath.
namespace PathKind {
constexpr int Normal = 0;
constexpr int ShortCode = 1;
constexpr int FolderUnderBase = 2;
}  // namespace PathKind

// The application profile: the profile file name of the settings code in
// the Setting folder (unless it is a path already).
CString GetApplicationProfilePath();

// The roots, read once per process (InitStoreRoots).
void InitStoreRoots();
const CString& GetDataRoot();
const CString& GetIntradayRoot();
// Forgets the roots so the next InitStoreRoots reads them again (tests).
void ResetStoreRoots();

// The market-name source of the settings code: fills `buffer` with the name
// of the code type's market. Until one is set every market is named by its
// code type in hexadecimal.
typedef char* (*MarketNameSource)(short codeType, char* buffer, int size);
void SetMarketNameSource(MarketNameSource source);
// The folder name of a code type's market.
CString GetMarketFolderName(short codeType);
// The text of a fixed-width field of a packet or record: up to its first
// zero byte, at most `size` bytes.
CString FixedText(const uint8_t* at, int size);
// Whether a text may name a file or folder of the store: not empty, no
// separator, drive colon or "..".
bool IsSafePathPart(const char* text, int length);
// The file-name part of an information path (after its last backslash or
// slash) without the characters / \ : * ? " < > |; a GBK character keeps both of
// its bytes (its second may be one of them). Empty for "." and "..".
CString CleanInfoFileName(const char* path);
// The file an item of an information index is kept in: its title without
// those characters, "-" and the cleaned file name of its path.
CString InfoItemFileName(const char* title, const char* path);

CString GetStoreFilePath(CString& out, const CodeInfo* code, uint16_t type, int kind = PathKind::Normal,
                         const char* base = "", const int16_t* period = nullptr);

// Reads a history file into `records`, oldest first. A file of more than
// MaximumHistoryRecords records (or MaximumHistoryBytes bytes) keeps its
// newest records and a torn last record is dropped; the file is rewritten so.
// False when the file is missing or holds no whole record.
bool ReadHistoryFile(const char* path, std::vector<StockDay>& records);
// Cuts a record list to the newest MaximumHistoryRecords before a save.
void KeepNewestRecords(std::vector<StockDay>& records);

// The store's fault line in the run log, module "QVDiskLib".
void WriteStoreFault(const char* source, int line, const char* description);
// "File:%s, cause:%d, Oserror:%d" of a file exception.
CString DescribeFileException(const CFileException* e);
// The fault line of a caught file exception (its description) or memory
// exception ("MemoryException"); deletes the exception.
void WriteStoreException(const char* source, int line, CException* e);

}  // namespace store
