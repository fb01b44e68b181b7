/*
 * Reads day data from two kinds of block files that are held whole in memory. Open loads the file,
 * checks its head and lets BuildIndex map each instrument to the place and length of its block;
 * the read methods then look up one instrument and convert its records. CDfxFile reuses this path
 * and replaces the steps that depend on the layout: head check, block length, block head and
 * record conversion. Returned pointers lead to buffers inside the reader, which the next read of
 * the same kind overwrites, so callers must copy what they want to keep.
 */
#include "quotation/datalink/DayImport.h"

#include <cmath>
#include <cstring>
#include <ctime>

#include "quotation/foundation/helpers/SystemPaths.h"

namespace dayfiles {

namespace {

constexpr int ImportCodeLength = 6;
constexpr int DadCodeTextOffset = 4;
constexpr int DadCodeTextLength = 8;
constexpr int ShortShenzhenCode = 5;
constexpr int32_t NoValue = 0x7FFFFFFF;
constexpr int32_t BlockMarker = -1;

bool EndsWithNoCase(const CString& text, const char* ending) {
  const int length = static_cast<int>(strlen(ending));
  return text.GetLength() >= length && text.Right(length).CompareNoCase(ending) == 0;
}

int32_t Truncate(double value) {
  // A cast of NaN or of a number outside the int32 range is undefined in C++, so NaN becomes 0 and
  // large numbers stop at the limits. Other values are cut toward zero, 12.9 to 12.
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(value);
}

}  // namespace

int32_t LocalDateOfTime(int64_t seconds) {
  const time_t value = static_cast<time_t>(seconds);
  struct tm local {};
  // The date depends on the time zone of the machine; a time that can't be converted gives 0.
  if (!localtime_r(&value, &local)) return 0;
  return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

CDadFile::CDadFile() : blockHeadSize_(DadBlockHeadSize), recordSize_(DadRecordSize) {}

bool CDadFile::HasBytes(int64_t offset, int64_t count) const {
  return offset >= 0 && count >= 0 && offset + count <= static_cast<int64_t>(bytes_.size());
}

// Gives 0 outside the file, so a read past the end is never taken for the marker -1.
int32_t CDadFile::ReadI32(int64_t offset) const {
  int32_t value = 0;
  if (HasBytes(offset, sizeof value)) memcpy(&value, bytes_.data() + offset, sizeof value);
  return value;
}

// Only the high byte of the type and up to six code characters count, so types 0x1100 and 0x1101
// with the same code find the same block. strnlen is needed because a full code may have no
// terminator.
std::pair<uint16_t, std::string> CDadFile::Key(const CodeInfo& code) {
  return {static_cast<uint16_t>(code.type) & 0xFF00, std::string(code.code, strnlen(code.code, ImportCodeLength))};
}

BOOL CDadFile::Open(const CString& path, const install::ProgressChannel& progress) {
  // Cleared before any test, so a failed open leaves nothing of the previous file; an empty path
  // therefore just closes the reader and succeeds.
  bytes_.clear();
  index_.clear();
  if (path.IsEmpty()) return TRUE;
  if (!EndsWithNoCase(path, Extension())) return FALSE;
  std::vector<char> bytes;
  if (!ReadWholeFile(path, bytes)) return FALSE;
  bytes_.assign(bytes.begin(), bytes.end());
  if (!CheckHead()) {
    bytes_.clear();
    return FALSE;
  }
  BuildIndex(path, progress);
  return TRUE;
}

void CDadFile::BuildIndex(const CString& path, const install::ProgressChannel& progress) {
  const int64_t length = static_cast<int64_t>(bytes_.size());
  // Skips the file head in steps of 4 bytes up to the first marker; the 20-byte .dfx head takes
  // five steps.
  int64_t offset = 0;
  while (HasBytes(offset, 4) && ReadI32(offset) != BlockMarker) offset += 4;
  const CString name = path.Mid(path.ReverseFind('\\') + 1);
  progress.Progress(install::ProgressState::Working, static_cast<int32_t>(length), 0, name);
  // A stop by the user or a block that fails a test ends the index early. The blocks entered
  // before it stay readable, and Open still returns TRUE.
  while (progress.Continue() && offset < length) {
    // NextBlock moves offset on to the following block, so the start of this one is kept first.
    const int64_t blockOffset = offset;
    const int32_t dataLength = NextBlock(offset);
    CodeInfo code{};
    if (dataLength <= 0 || !ReadBlockHead(blockOffset, code)) break;
    const int64_t after = blockOffset + blockHeadSize_ + dataLength;
    // A block counts only if all its bytes are there and either the file ends right after it or
    // another marker follows. This catches a cut-off file and a wrong length.
    const bool whole = HasBytes(blockOffset, blockHeadSize_ + static_cast<int64_t>(dataLength)) &&
                       ReadI32(blockOffset) == BlockMarker &&
                       (after == length || (HasBytes(after, 4) && ReadI32(after) == BlockMarker));
    if (!whole) break;
    // emplace does not replace an existing key, so the first of two blocks for one instrument
    // wins.
    index_.emplace(Key(code), IndexEntry{blockOffset, dataLength});
    progress.Progress(install::ProgressState::Working, static_cast<int32_t>(length), static_cast<int32_t>(offset),
                      name);
  }
}

int32_t CDadFile::NextBlock(int64_t& offset) const {
  if (ReadI32(offset) != BlockMarker || !HasBytes(offset, 4)) return 0;
  const int64_t length = static_cast<int64_t>(bytes_.size());
  // The length is found by searching for the next marker, one record at a time and starting after
  // the first record: with three records the third probe hits it. If the file ends inside a
  // record, probe lands beyond the end and BuildIndex drops the block.
  int64_t probe = offset + blockHeadSize_ + recordSize_;
  while (probe < length && !(HasBytes(probe, 4) && ReadI32(probe) == BlockMarker)) probe += recordSize_;
  const int64_t data = probe - offset - blockHeadSize_;
  offset = probe;
  return data > INT32_MAX ? 0 : static_cast<int32_t>(data);
}

BOOL CDadFile::ReadBlockHead(int64_t blockOffset, CodeInfo& code) const {
  if (!HasBytes(blockOffset, DadCodeTextOffset + DadCodeTextLength)) return FALSE;
  const char* text = reinterpret_cast<const char*>(bytes_.data() + blockOffset + DadCodeTextOffset);
  // The text may fill all 8 bytes without a terminator, so its length is bounded.
  CString value(text, static_cast<int>(strnlen(text, DadCodeTextLength)));
  value.TrimRight();
  if (value.GetLength() < 2) return FALSE;
  CString prefix = value.Left(2);
  prefix.MakeUpper();
  CString number = value.Mid(2);
  code = CodeInfo{};
  if (prefix == "SH") {
    code.type = static_cast<short>(ShanghaiType);
  } else if (prefix == "SZ") {
    code.type = static_cast<short>(ShenzhenType);
    // Short Shenzhen numbers get two leading zeros: "SZ0001" becomes 000001.
    if (number.GetLength() <= ShortShenzhenCode) number = "00" + number;
  } else {
    // An unknown market prefix ends the indexing at this block, since BuildIndex stops on FALSE.
    return FALSE;
  }
  memcpy(code.code, (const char*)number, std::min(number.GetLength(), ImportCodeLength));
  return TRUE;
}

const std::vector<uint8_t>* CDadFile::ReadBlockData(const CodeInfo& code) {
  auto found = index_.find(Key(code));
  if (found == index_.end() || found->second.length <= 0) return nullptr;
  const int64_t at = found->second.offset + blockHeadSize_;
  if (!HasBytes(at, found->second.length)) return nullptr;
  // The copy replaces the block of the previous call, whose pointer then shows the new data.
  block_.assign(bytes_.begin() + at, bytes_.begin() + at + found->second.length);
  return &block_;
}

const std::vector<store::StockDay>* CDadFile::ReadDayRecords(const CodeInfo& code, int priceUnit) {
  const std::vector<uint8_t>* block = ReadBlockData(code);
  if (!block) return nullptr;
  // A unit of zero or less would wipe out or negate the prices, so 1 is used; with unit 100 a
  // price of 12.5 becomes 1250.
  if (priceUnit <= 0) priceUnit = 1;
  const bool index = IsIndexCode(code.type);
  days_.clear();
  // Bytes at the end that don't make a whole record are ignored.
  for (size_t at = 0; at + sizeof(DadRecord) <= block->size(); at += sizeof(DadRecord)) {
    DadRecord record;
    memcpy(&record, block->data() + at, sizeof record);
    store::StockDay day{};
    day.date = LocalDateOfTime(record.time);
    day.open = Truncate(static_cast<double>(record.open) * priceUnit);
    day.high = Truncate(static_cast<double>(record.high) * priceUnit);
    day.low = Truncate(static_cast<double>(record.low) * priceUnit);
    day.close = Truncate(static_cast<double>(record.close) * priceUnit);
    day.volume = static_cast<uint32_t>(Truncate(record.volume));
    // For an index the bytes of the amount are copied as they are, without conversion to a whole
    // number.
    if (index) memcpy(&day.amount, &record.amount, sizeof day.amount);
    else day.amount = Truncate(record.amount);
    days_.push_back(day);
  }
  return days_.empty() ? nullptr : &days_;
}

const std::vector<uint8_t>* CDadFile::ReadRecords32(const CodeInfo& code) {
  const std::vector<uint8_t>* block = ReadBlockData(code);
  if (!block) return nullptr;
  records32_.clear();
  for (size_t at = 0; at + sizeof(DadRecord) <= block->size(); at += sizeof(DadRecord)) {
    uint8_t record[32];
    memcpy(record, block->data() + at, sizeof record);
    int32_t seconds = 0;
    memcpy(&seconds, record, sizeof seconds);
    // The time at the start of the record is replaced by a YYYYMMDD date in the same four bytes.
    const int32_t date = LocalDateOfTime(seconds);
    memcpy(record, &date, sizeof date);
    // Bytes 28 and 29 are where a .dfx record keeps its 16-bit value; they are zero here.
    record[28] = record[29] = 0;
    records32_.insert(records32_.end(), record, record + sizeof record);
  }
  return &records32_;
}

CDfxFile::CDfxFile() {
  // The base constructor has already set the sizes of the other layout; BuildIndex and
  // ReadBlockData work with these members, so they must match this one.
  blockHeadSize_ = sizeof(DfxBlockHead);
  recordSize_ = sizeof(DfxRecord);
}

// More than 19 bytes means that the 20-byte head is complete.
bool CDfxFile::CheckHead() const { return bytes_.size() > 19 && ReadI32(0) == DfxMagic; }

int32_t CDfxFile::NextBlock(int64_t& offset) const {
  if (!HasBytes(offset, sizeof(DfxBlockHead))) return 0;
  DfxBlockHead head;
  memcpy(&head, bytes_.data() + offset, sizeof head);
  if (head.marker != BlockMarker || head.dataLength <= 0) return 0;
  // The length comes from the block head, so no search is needed. Whether that many bytes exist is
  // checked by BuildIndex afterwards.
  offset += sizeof head + static_cast<int64_t>(head.dataLength);
  return head.dataLength;
}

BOOL CDfxFile::ReadBlockHead(int64_t blockOffset, CodeInfo& code) const {
  if (!HasBytes(blockOffset, sizeof(DfxBlockHead))) return FALSE;
  memcpy(&code, bytes_.data() + blockOffset + 4, sizeof code);
  return TRUE;
}

const std::vector<store::StockDay>* CDfxFile::ReadDayRecords(const CodeInfo& code, int priceUnit) {
  (void)priceUnit;  // the export holds the store's own units
  const std::vector<uint8_t>* block = ReadBlockData(code);
  if (!block) return nullptr;
  days_.clear();
  for (size_t at = 0; at + sizeof(DfxRecord) <= block->size(); at += sizeof(DfxRecord)) {
    store::StockDay day{};
    memcpy(&day, block->data() + at, 28);
    // The 16-bit value in the file is not carried over; each record gets the fixed marker instead.
    day.value = NoValue;
    days_.push_back(day);
  }
  return days_.empty() ? nullptr : &days_;
}

const std::vector<uint8_t>* CDfxFile::ReadRecords32(const CodeInfo& code) {
  const std::vector<uint8_t>* block = ReadBlockData(code);
  if (!block) return nullptr;
  records32_.clear();
  for (size_t at = 0; at + sizeof(DfxRecord) <= block->size(); at += sizeof(DfxRecord)) {
    records32_.insert(records32_.end(), block->begin() + at, block->begin() + at + sizeof(DfxRecord));
    // Two zero bytes pad the 30-byte record to the 32 bytes that the base class also delivers.
    records32_.insert(records32_.end(), 2, 0);
  }
  return &records32_;
}

}  // namespace dayfiles
