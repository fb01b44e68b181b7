#pragma once
// Dated history files of the local store: one file per instrument and kind
// (minute trend, buy and sell orders, ticks) holding up to 250 trading days.
// A 28-byte head (file id, creation time, version 2003, used entries,
// record size, entry size, capacity), a fixed index area of dated entries
// kept sorted by date, and the days' record blocks. A day keeps its block
// while it fits; a day that grows moves to the end of the file and the
// blocks behind it close up. With the index full, a new day takes the place
// (and the block) of the oldest one. File faults write one run-log line and
// make the operation return 0. Main thread only.
#include <afx.h>
#include <stdint.h>

#include <memory>
#include <vector>

namespace store {

#pragma pack(push, 1)
struct HisDataHead {
  int32_t fileId;
  int64_t created;  // seconds since 1970-01-01 UTC
  int32_t version;
  int32_t usedEntries;
  uint16_t recordSize;
  uint16_t entrySize;
  int32_t indexEntries;
};

class CHisDataIndex {
 public:
  virtual ~CHisDataIndex() = default;
  // Data offset set, records present and within the block's capacity.
  virtual bool IsValid(const uint8_t* entry) const;
};

class CHisTrendDataIndex : public CHisDataIndex {
 public:
  // Also: the appended part repeats the date and ends in a positive word.
  bool IsValid(const uint8_t* entry) const override;
};
#pragma pack(pop)
static_assert(sizeof(HisDataHead) == 28, "the history file head is 28 bytes");

namespace HisFileId {
constexpr int32_t Orders = 20031001;
constexpr int32_t Trend = 20031002;
constexpr int32_t Ticks = 20031003;
constexpr int32_t ShortTicks = 20031004;
constexpr int32_t Unused = 20031006;
}  // namespace HisFileId
constexpr int32_t HisFileVersion = 2003;
constexpr int HisDataHeadSize = 28;
constexpr int HisIndexEntrySize = 16;
constexpr int HisTrendEntrySize = 192;

// The fields of an index entry in the index area.
struct HisEntryView {
  int32_t date;
  int32_t dataOffset;
  uint16_t recordCount;
  uint16_t capacity;
};
HisEntryView ReadHisEntry(const uint8_t* entry);

class CHisDataBaseFile {
 public:
  CHisDataBaseFile(const char* path, int32_t fileId);
  ~CHisDataBaseFile();
  CHisDataBaseFile(const CHisDataBaseFile&) = delete;
  CHisDataBaseFile& operator=(const CHisDataBaseFile&) = delete;

  BOOL Load();
  // One day's records: `date` > 0 a date, 0 today, < 0 counts back from the
  // latest day before today (-1). `start` = -1 reads the whole day, else
  // the `count` records that end `start` records before the day's end.
  BOOL ReadDay(std::vector<uint8_t>* buffer, void* entryOut, int32_t date, int start, int count, int32_t today);
  BOOL WriteDay(const void* records, int count, const void* entryTemplate, int32_t date);
  void Close();

  const HisDataHead& Head() const { return head_; }
  const std::vector<uint8_t>& IndexArea() const { return index_; }
  bool IsOpen() const { return file_ != nullptr; }

 private:
  uint8_t* Entry(int i) { return index_.data() + static_cast<size_t>(i) * head_.entrySize; }
  bool EntryIsValid(const uint8_t* entry) const;
  bool HasDate(const uint8_t* entry) const;
  void Fault(int line, CException* e);

  std::unique_ptr<CFile> file_;
  std::vector<uint8_t> index_;
  HisDataHead head_{};
  CString path_;
};

}  // namespace store
