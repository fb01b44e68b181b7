#pragma once
// Readers of day-data files for installing: the foreign ".dad" format
// (blocks of a 32-byte head, whose 8 characters at 4 are "SH" or "SZ" and
// the code, and 36-byte records: 64-bit time, open, high, low, close,
// volume and amount as 32-bit floats, four bytes not read, each block
// opened by an int32 -1) and this system's ".dfx" export (DayExport.h).
// Opening a file indexes its instrument blocks; a block that is not whole
// (a short record, a length past the end) ends the index, and the blocks
// before it stay readable. Blocks are keyed by market and code, so the
// Shanghai and Shenzhen instruments of one code stay apart; data lengths
// are 32-bit. Record arrays stay valid until the reader's next read.
#include <stdint.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <afx.h>

#include "quotation/datalink/DayExport.h"
#include "quotation/datalink/InstallProgress.h"
#include "quotation/datalink/StorePaths.h"
#include "quotation/foundation/stocks/CodeInfo.h"

namespace dayfiles {

constexpr int DadBlockHeadSize = 32;
constexpr int DadRecordSize = 36;

#pragma pack(push, 1)
struct DadRecord {
  int64_t time;
  float open, high, low, close, volume, amount;
  uint8_t unused[4];
};
#pragma pack(pop)
static_assert(sizeof(DadRecord) == 36, "a .dad record is 36 bytes");

// A source of day records for installing, by instrument.
class CDataManagerBase {
 public:
  virtual ~CDataManagerBase() = default;
  virtual BOOL Open(const CString& path, const install::ProgressChannel& progress) = 0;
  // The instrument's day records; null when the source holds none.
  virtual const std::vector<store::StockDay>* ReadDayRecords(const CodeInfo& code, int priceUnit) = 0;
};

class CDadFile : public CDataManagerBase {
 public:
  CDadFile();
  BOOL Open(const CString& path, const install::ProgressChannel& progress) override;
  const std::vector<store::StockDay>* ReadDayRecords(const CodeInfo& code, int priceUnit) override;
  // Per record its first 32 bytes, the first int32 the record's date.
  virtual const std::vector<uint8_t>* ReadRecords32(const CodeInfo& code);
  // The block's data bytes; null when the code has no block.
  virtual const std::vector<uint8_t>* ReadBlockData(const CodeInfo& code);
  // The code of the block at the offset; false when there is none.
  virtual BOOL ReadBlockHead(int64_t blockOffset, CodeInfo& code) const;
  // The data length of the block at `offset`, which moves to the next
  // block; 0 when no block starts there.
  virtual int32_t NextBlock(int64_t& offset) const;

  int IndexedCount() const { return static_cast<int>(index_.size()); }

 protected:
  struct IndexEntry {
    int64_t offset;
    int32_t length;
  };
  bool HasBytes(int64_t offset, int64_t count) const;
  int32_t ReadI32(int64_t offset) const;
  virtual const char* Extension() const { return ".dad"; }
  virtual bool CheckHead() const { return true; }
  void BuildIndex(const CString& path, const install::ProgressChannel& progress);
  static std::pair<uint16_t, std::string> Key(const CodeInfo& code);

  int blockHeadSize_;
  int recordSize_;
  std::vector<uint8_t> bytes_;  // the open file
  std::map<std::pair<uint16_t, std::string>, IndexEntry> index_;
  std::vector<uint8_t> block_;
  std::vector<uint8_t> records32_;
  std::vector<store::StockDay> days_;
};

class CDfxFile : public CDadFile {
 public:
  CDfxFile();
  const std::vector<store::StockDay>* ReadDayRecords(const CodeInfo& code, int priceUnit) override;
  const std::vector<uint8_t>* ReadRecords32(const CodeInfo& code) override;
  BOOL ReadBlockHead(int64_t blockOffset, CodeInfo& code) const override;
  int32_t NextBlock(int64_t& offset) const override;

 protected:
  const char* Extension() const override { return ".dfx"; }
  bool CheckHead() const override;
};

// The local date YYYYMMDD of a time in seconds since 1970.
int32_t LocalDateOfTime(int64_t seconds);

}  // namespace dayfiles
