#pragma once
// The day-data export: the store's day files (or minute files) of the
// Shanghai and Shenzhen stock markets, for a range of dates, merged into
// one ".dfx" file that an install reads again. The ".dfx" layout: a
// 20-byte head (magic 12344321, 64-bit creation time, number of source
// files found, 4000), one block per instrument (28-byte head: -1, the
// CodeInfo, 12 zero bytes, the data length; then 30-byte records: the
// first 28 bytes of a StockDay and its value at 28 as 16 bits), and the
// end marker (-1, 0). The merger works on the data root and the instrument
// list it is given, so it can run on an installing thread.
#include <stdint.h>

#include <vector>

#include <afx.h>

#include "quotation/datalink/InstallProgress.h"
#include "quotation/datalink/StorePaths.h"
#include "quotation/foundation/stocks/CodeInfo.h"

namespace dayfiles {

constexpr int32_t DfxMagic = 12344321;
constexpr int32_t DfxHeadTail = 4000;
constexpr int16_t ShanghaiType = 0x1100;
constexpr int16_t ShenzhenType = 0x1200;

#pragma pack(push, 1)
struct DfxHead {
  int32_t magic;
  int64_t created;
  int32_t fileCount;
  int32_t tail;
};
struct DfxBlockHead {
  int32_t marker;  // -1
  CodeInfo code;
  uint8_t zero[12];
  int32_t dataLength;
};
struct DfxRecord {
  int32_t date, open, high, low, close, amount;
  uint32_t volume;
  int16_t value;
};
#pragma pack(pop)
static_assert(sizeof(DfxHead) == 20, "the .dfx head is 20 bytes");
static_assert(sizeof(DfxBlockHead) == 28, "a .dfx block head is 28 bytes");
static_assert(sizeof(DfxRecord) == 30, "a .dfx record is 30 bytes");

// The export record of a history record, and back (value 0x7FFFFFFF).
DfxRecord ToDfxRecord(const store::StockDay& day);
// The whole 40-byte records of a history file; none for a missing or empty
// file or one that does not hold whole records. Never changes the file.
std::vector<store::StockDay> ReadDayFile(const CString& path);
// Year 1971-2038, a real month and day, not after today.
bool IsValidExportDate(int32_t date);

struct MergeParameters {
  int32_t start = 0;  // YYYYMMDD
  int32_t end = 0;    // an end date when above 9,999,999, else a number of days; 0: the first file's dates
  CString outputPath;
  int32_t unused = 0;
  int32_t minuteFlag = 0;
};

class CDataMerger : public CObject {
 public:
  // `dataRoot` is the store's data root; `instruments` the stock index at
  // the start (empty: every file of the source folders).
  CDataMerger(const CString& dataRoot, std::vector<CodeInfo> instruments);

  void SetProgressWindow(const install::ProgressChannel& progress) { progress_ = progress; }
  // The export; the text for the user's report.
  CString Run(const MergeParameters& parameters);

  const DfxHead& Head() const { return head_; }

 private:
  void CollectSources(bool minute);
  void BuildDateList(const MergeParameters& parameters);
  CString Export(const MergeParameters& parameters);
  // The export records of one date from a file's records.
  void RecordsOfDate(const std::vector<store::StockDay>& records, int32_t date, bool minute,
                     std::vector<DfxRecord>& out) const;

  install::ProgressChannel progress_;
  CString dataRoot_;
  std::vector<CodeInfo> instruments_;
  std::vector<CString> sources_;
  std::vector<int32_t> dates_;
  DfxHead head_{DfxMagic, 0, 0, DfxHeadTail};
  int32_t shanghaiCount_ = 0;
  int32_t shenzhenCount_ = 0;
  int32_t firstFileDates_ = 0;
};

}  // namespace dayfiles
