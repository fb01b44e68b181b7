/*
 * Keeps dated blocks of fixed-size records in one file, found through an index that is held in
 * memory. The constructor opens the file and sets the head expected for its kind; Load then reads
 * the stored head and index, or starts the file anew. Load has to succeed first, because ReadDay
 * and WriteDay refuse to work on an empty index_. ReadDay picks an entry and reads from its block,
 * while WriteDay finds or claims an entry, makes room for the block, writes the records and then
 * saves the sorted index with the head. All of them share head_, index_ and the position of file_.
 */
#include "quotation/datalink/HistoryFile.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "quotation/datalink/QuotePackets.h"
#include "quotation/datalink/StorePaths.h"
#include "quotation/foundation/helpers/RecordSort.h"

namespace store {

using quotepackets::ReadI32;
using quotepackets::ReadU16;
using quotepackets::WriteI32;
using quotepackets::WriteU16;

namespace {

constexpr const char* HistorySourceName = ".\\HisDataBaseFile";
// Byte positions inside an index entry. The trend fields lie behind the 16 bytes that all kinds
// have in common, the last of them at 192 - 4 = 188.
constexpr int DateOffset = 4;
constexpr int DataOffsetOffset = 8;
constexpr int CountOffset = 12;
constexpr int CapacityOffset = 14;
constexpr int TrendDateOffset = 16;
constexpr int TrendValidOffset = HisTrendEntrySize - 4;

struct KindSizes {
  int32_t fileId;
  int32_t entries;
  uint16_t recordSize;
  uint16_t entrySize;
};
// These sizes fix where the blocks begin: 28 + 250 * 16 = 4028 for ticks, 28 + 250 * 192 = 48028
// for the trend. Changing a row makes Load reject, and empty, the files already stored with the
// former sizes.
constexpr KindSizes Kinds[] = {
    {HisFileId::Orders, 250, 96, HisIndexEntrySize}, {HisFileId::Trend, 250, 20, HisTrendEntrySize},
    {HisFileId::Ticks, 250, 24, HisIndexEntrySize},  {HisFileId::ShortTicks, 250, 16, HisIndexEntrySize},
    {HisFileId::Unused, 12, 16, HisIndexEntrySize},
};

void HistoryEncodeHead(const HisDataHead& head, uint8_t* out) {
  WriteI32(out, head.fileId);
  WriteI32(out + 4, static_cast<int32_t>(head.created & 0xFFFFFFFF));
  WriteI32(out + 8, static_cast<int32_t>(head.created >> 32));
  WriteI32(out + 12, head.version);
  WriteI32(out + 16, head.usedEntries);
  WriteU16(out + 20, head.recordSize);
  WriteU16(out + 22, head.entrySize);
  WriteI32(out + 24, head.indexEntries);
}

HisDataHead DecodeHead(const uint8_t* in) {
  HisDataHead head{};
  head.fileId = ReadI32(in);
  // The low half goes through uint32_t so that a set top bit is not sign-extended over the high
  // half.
  head.created =
      static_cast<int64_t>(static_cast<uint32_t>(ReadI32(in + 4))) | (static_cast<int64_t>(ReadI32(in + 8)) << 32);
  head.version = ReadI32(in + 12);
  head.usedEntries = ReadI32(in + 16);
  head.recordSize = ReadU16(in + 20);
  head.entrySize = ReadU16(in + 22);
  head.indexEntries = ReadI32(in + 24);
  return head;
}

// Writes bytes 4 to 15 only; the first word and the appended part of a trend entry stay as they
// are.
void SetEntry(uint8_t* entry, const HisEntryView& view) {
  WriteI32(entry + DateOffset, view.date);
  WriteI32(entry + DataOffsetOffset, view.dataOffset);
  WriteU16(entry + CountOffset, view.recordCount);
  WriteU16(entry + CapacityOffset, view.capacity);
}

}  // namespace

HisEntryView ReadHisEntry(const uint8_t* entry) {
  return {ReadI32(entry + DateOffset), ReadI32(entry + DataOffsetOffset), ReadU16(entry + CountOffset),
          ReadU16(entry + CapacityOffset)};
}

bool CHisDataIndex::IsValid(const uint8_t* entry) const {
  HisEntryView v = ReadHisEntry(entry);
  return v.dataOffset > 0 && v.recordCount != 0 && v.capacity >= v.recordCount;
}

bool CHisTrendDataIndex::IsValid(const uint8_t* entry) const {
  return CHisDataIndex::IsValid(entry) && ReadI32(entry + TrendDateOffset) == ReadI32(entry + DateOffset) &&
         ReadI32(entry + TrendValidOffset) > 0;
}

// When the path is null or cannot be opened, file_ stays null and Load, ReadDay and WriteDay
// return FALSE. An existing file keeps its contents here.
CHisDataBaseFile::CHisDataBaseFile(const char* path, int32_t fileId) : path_(path ? path : "") {
  file_ = std::make_unique<CFile>();
  if (!path || !file_->Open(path, CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate | CFile::typeBinary |
                                      CFile::shareDenyNone)) {
    file_.reset();
    return;
  }
  head_.fileId = fileId;
  head_.created = static_cast<int64_t>(time(nullptr));
  head_.version = HisFileVersion;
  head_.usedEntries = 0;
  for (const KindSizes& kind : Kinds) {
    if (kind.fileId != fileId) continue;
    head_.indexEntries = kind.entries;
    head_.recordSize = kind.recordSize;
    head_.entrySize = kind.entrySize;
    return;
  }
  // The sizes stay 0 for an unknown id, so Load returns before it touches the file.
  CString text;
  text.Format("Unknown history file id %d", fileId);
  WriteStoreFault(HistorySourceName, __LINE__, text);
}

CHisDataBaseFile::~CHisDataBaseFile() { Close(); }

void CHisDataBaseFile::Fault(int line, CException* e) { WriteStoreException(HistorySourceName, line, e); }

// The file is opened only in the constructor, so after this the object cannot be loaded again.
void CHisDataBaseFile::Close() {
  index_.clear();
  if (!file_) return;
  try {
    file_->Close();
  } catch (CFileException* e) {
    WriteStoreFault(HistorySourceName, __LINE__, "Close file fialed!");
    e->Delete();
  }
  file_.reset();
}

BOOL CHisDataBaseFile::Load() {
  if (!file_) return FALSE;
  index_.clear();
  if (head_.recordSize == 0 || head_.entrySize == 0 || head_.indexEntries <= 0) return FALSE;
  try {
    uint8_t bytes[HisDataHeadSize] = {};
    file_->Seek(0, CFile::begin);
    UINT got = file_->Read(bytes, sizeof bytes);
    HisDataHead stored = DecodeHead(bytes);
    // The stored head must match the expected one in kind, version and sizes, since the offsets
    // are computed from them. The creation time is taken over unchecked.
    const bool accepted = got == sizeof bytes && stored.usedEntries >= 0 && stored.usedEntries <= stored.indexEntries &&
                          stored.recordSize != 0 && stored.entrySize != 0 &&
                          stored.indexEntries == head_.indexEntries && stored.recordSize == head_.recordSize &&
                          stored.entrySize == head_.entrySize && stored.fileId == head_.fileId &&
                          stored.version == head_.version;
    if (accepted) {
      head_ = stored;
    } else {
      // A new, empty file comes this way too. For a file with another head this drops all its
      // stored days.
      file_->SetLength(0);
      HistoryEncodeHead(head_, bytes);
      file_->Seek(0, CFile::begin);
      file_->Write(bytes, sizeof bytes);
    }
    // The zero fill matters when the read comes up short: a new file has just its 28-byte head,
    // and the whole index then reads as unused entries.
    index_.assign(static_cast<size_t>(head_.entrySize) * head_.indexEntries, 0);
    file_->Seek(HisDataHeadSize, CFile::begin);
    file_->Read(index_.data(), static_cast<UINT>(index_.size()));
    return TRUE;
  } catch (CException* e) {
    Fault(__LINE__, e);
    index_.clear();
    return FALSE;
  }
}

bool CHisDataBaseFile::EntryIsValid(const uint8_t* entry) const {
  if (head_.fileId == HisFileId::Trend) return CHisTrendDataIndex().IsValid(entry);
  return CHisDataIndex().IsValid(entry);
}

bool CHisDataBaseFile::HasDate(const uint8_t* entry) const {
  int32_t date = ReadI32(entry + DateOffset);
  return date > 0 && (date & 0xFFFF) != 0;
}

BOOL CHisDataBaseFile::ReadDay(std::vector<uint8_t>* buffer, void* entryOut, int32_t date, int start, int count,
                               int32_t today) {
  if (!file_ || index_.empty() || head_.usedEntries <= 0 || (!buffer && !entryOut)) return FALSE;
  const int used = head_.usedEntries;
  int chosen = -1;
  // Counting back relies on the index being sorted by date. With 10 entries and the last one
  // before today, -1 becomes 0 and picks entry 9; if the last one is today's, -1 picks entry 8.
  // Counting back by as many days as there are entries gives -1, which is refused below.
  if (date < 0) {
    uint8_t* last = Entry(used - 1);
    if (ReadI32(last + DateOffset) < today) ++date;
    // (a date from a request may be as far back as INT32_MIN)
    if (EntryIsValid(last) && -static_cast<int64_t>(date) <= used) chosen = used - 1 + date;
  } else {
    const int32_t wanted = date == 0 ? today : date;
    for (int i = 0; i < used && chosen < 0; ++i)
      if (ReadI32(Entry(i) + DateOffset) == wanted) chosen = i;
  }
  if (chosen < 0 || chosen >= head_.indexEntries) return FALSE;
  uint8_t* entry = Entry(chosen);
  if (!HasDate(entry)) return FALSE;
  HisEntryView view = ReadHisEntry(entry);
  if (start == -1) {
    count = view.recordCount;
    start = 0;
  }
  if (start < 0 || count < 0) return FALSE;
  count = std::min<int>(count, view.recordCount);
  // `start` counts from the end of the day: with 240 records, start 10 and count 20, the first 210
  // are passed over and records 210 to 229 are read.
  int64_t position = view.dataOffset + static_cast<int64_t>(head_.recordSize) * (view.recordCount - start - count);
  position = std::max<int64_t>(position, view.dataOffset);
  // The caller's memory must hold a whole entry, 192 bytes for the trend and 16 for the other
  // kinds. It is filled even if reading the records fails afterwards.
  if (entryOut) memcpy(entryOut, entry, head_.entrySize);
  if (!buffer) return TRUE;
  try {
    buffer->assign(static_cast<size_t>(head_.recordSize) * count, 0);
    if (buffer->empty()) return FALSE;
    file_->Seek(position, CFile::begin);
    UINT got = file_->Read(buffer->data(), static_cast<UINT>(buffer->size()));
    // A short read is cut to whole records: 100 bytes of 24-byte ticks leave 4 records, or 96
    // bytes.
    buffer->resize(got / head_.recordSize * head_.recordSize);
    return !buffer->empty();
  } catch (CException* e) {
    Fault(__LINE__, e);
    buffer->clear();
    return FALSE;
  }
}

// Stores a day's records as a whole, replacing what the date held before. `entryTemplate` may be
// null; otherwise it must supply a full entry of the kind's size.
BOOL CHisDataBaseFile::WriteDay(const void* records, int count, const void* entryTemplate, int32_t date) {
  if (!file_ || index_.empty() || !records || count < 1) return FALSE;
  // a day's record count and block capacity are 16-bit fields
  if (count > 0xFFFF) return FALSE;
  try {
    const int64_t indexEnd = HisDataHeadSize + static_cast<int64_t>(head_.entrySize) * head_.indexEntries;
    int found = -1;
    for (int i = 0; i < head_.usedEntries && found < 0; ++i)
      if (HasDate(Entry(i)) && ReadI32(Entry(i) + DateOffset) == date) found = i;
    if (found < 0) {
      if (head_.usedEntries < head_.indexEntries) {
        found = head_.usedEntries++;
        // Capacity 0 marks an entry that has no block yet, so the growth step below gives it one.
        SetEntry(Entry(found), {0, static_cast<int32_t>(file_->GetLength()), 0, 0});
      } else {
        // The oldest day gives up its entry and its block; the new day
        // reuses the block, so a full file does not grow day by day.
        found = 0;
        HisEntryView oldest = ReadHisEntry(Entry(0));
        memset(Entry(0), 0, head_.entrySize);
        SetEntry(Entry(0), {0, oldest.dataOffset, 0, oldest.capacity});
      }
    }
    uint8_t* entry = Entry(found);
    HisEntryView view = ReadHisEntry(entry);
    // In a file with only its head the end is at 28, inside the index area. The block is pushed
    // behind that area, to 4028 for ticks, or the index write would overwrite it.
    if (view.dataOffset < indexEnd) {
      view.dataOffset = static_cast<int32_t>(std::max<ULONGLONG>(file_->GetLength(), indexEnd));
      view.capacity = 0;
    }
    if (view.capacity < count) {
      const int64_t blockSize = static_cast<int64_t>(head_.recordSize) * view.capacity;
      const int64_t fileLength = static_cast<int64_t>(file_->GetLength());
      const int64_t blockEnd = view.dataOffset + blockSize;
      // The blocks behind move down over the outgrown one. Ticks with capacity 10 at 4028 take 240
      // bytes; in a file of 5000 the 732 bytes from 4268 move to 4028, the length becomes 4760,
      // and the day's new block starts there.
      if (blockSize > 0 && blockEnd < fileLength) {
        std::vector<uint8_t> tail(static_cast<size_t>(fileLength - blockEnd));
        file_->Seek(blockEnd, CFile::begin);
        file_->Read(tail.data(), static_cast<UINT>(tail.size()));
        file_->Seek(view.dataOffset, CFile::begin);
        file_->Write(tail.data(), static_cast<UINT>(tail.size()));
        file_->SetLength(static_cast<ULONGLONG>(fileLength - blockSize));
        for (int i = 0; i < head_.usedEntries; ++i) {
          if (i == found) continue;
          uint8_t* other = Entry(i);
          HisEntryView o = ReadHisEntry(other);
          if (o.dataOffset < 1 || o.recordCount == 0 || o.capacity < o.recordCount) break;
          // Only blocks that lay behind the removed one have moved, so only their offsets shrink.
          if (o.dataOffset > view.dataOffset)
            WriteI32(other + DataOffsetOffset, o.dataOffset - static_cast<int32_t>(blockSize));
        }
      } else if (blockSize > 0) {
        // the last block of the file grows where it is
        file_->SetLength(static_cast<ULONGLONG>(view.dataOffset));
      }
      view.dataOffset = static_cast<int32_t>(std::max<ULONGLONG>(file_->GetLength(), indexEnd));
    }
    if (entryTemplate) {
      // The template matters for the part behind the first 16 bytes; its date, offset, count and
      // capacity are overwritten below.
      memcpy(entry, entryTemplate, head_.entrySize);
    }
    view.date = date;
    view.recordCount = static_cast<uint16_t>(count);
    // Capacity never shrinks here: a day of 80 records in a block for 100 keeps the 100, and can
    // grow back without moving.
    if (view.capacity < count) view.capacity = static_cast<uint16_t>(count);
    WriteI32(entry, 0);
    SetEntry(entry, view);
    file_->Seek(view.dataOffset, CFile::begin);
    file_->Write(records, static_cast<UINT>(count) * head_.recordSize);
    // Sorting moves the entries, so `entry` and `found` may stand for another day from here on.
    // Unused entries behind the last used one are left out; their zero dates would sort to the
    // front.
    SortRecordDesc sort{index_.data(),        static_cast<short>(head_.entrySize), DateOffset, SortKeyType::Int, 0,
                        head_.usedEntries - 1};
    QuickSortAscending(&sort);
    uint8_t bytes[HisDataHeadSize];
    HistoryEncodeHead(head_, bytes);
    file_->Seek(0, CFile::begin);
    file_->Write(bytes, sizeof bytes);
    // The index follows the head directly in the file, so no seek is needed. It is written whole
    // because the sort and the shifted offsets may have changed many entries.
    file_->Write(index_.data(), static_cast<UINT>(index_.size()));
    return TRUE;
  } catch (CException* e) {
    Fault(__LINE__, e);
    return FALSE;
  }
}

}  // namespace store
