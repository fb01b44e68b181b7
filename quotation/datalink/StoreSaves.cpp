// Saving the field report, data file, trend history, tick, order, finance
// and big-order answers into the store's files, and preparing the
// markets' trend files. Every save reads only the bytes the answer holds:
// a count that announces more than arrived is cut to what arrived.
#include <algorithm>
#include <cstring>

#include "quotation/datalink/HistoryFile.h"
#include "quotation/datalink/MassDataFile.h"
#include "quotation/datalink/QuoteStore.h"
#include "quotation/foundation/helpers/Periods.h"
#include "quotation/foundation/stocks/AnswerTypes.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"

using quotepackets::ReadI32;
using quotepackets::ReadU16;
using quotepackets::WriteI32;
using quotepackets::WriteU16;
using store::CodeAt;

namespace {

// The constants ending in "At" are byte offsets from the start of an answer; those ending in
// "Size" are the lengths of its head or of one record. A count field lies just before its records,
// so 204 for the tick count goes with 208 for the ticks.
constexpr int SavedHeadSize = 20;
constexpr int FieldReportEntriesAt = 28;
constexpr int FieldReportLimit = 10000;
// Mask bits from 28 up are dropped before unpacking, so the last real-time value lands at 4 * 27 =
// 108 and the copies end at byte 112 of the real-time part.
constexpr int SavedFieldMaskBits = 28;
constexpr int SavedOtherFieldBits = 6;
constexpr int DataFileHeadBytes = 24;
constexpr int DataFileUnit = 16;
constexpr int SavedTrendHistoryAppendedAt = 16;
constexpr int SavedTrendHistoryCountAt = 188;
constexpr int SavedTrendHistoryPointsAt = 192;
constexpr int TrendHistoryPointSize = 20;
constexpr int TickAnswerOtherAt = 16;
constexpr int TickAnswerQuoteAt = 40;
constexpr int SavedTickAnswerCountAt = 204;
constexpr int SavedTickAnswerTicksAt = 208;
constexpr int SavedShortTickSize = 16;
constexpr int OrderRecordsAt = 28;
constexpr int SavedOrderRecordSize = 96;
constexpr int SavedFinanceRecordSize = 160;
constexpr int SavedBigOrderCountAt = 144;
constexpr int SavedBigOrderRecordsAt = 148;

// How many records of `size` bytes from `at` the answer holds, at most `count`.
int RecordsHeld(int length, int at, int size, int count) {
  // The division drops a record cut off at the end. An order answer of 300 bytes announcing 5
  // records gives (300 - 28) / 96 = 2. A negative count gives 0.
  if (count < 1 || length <= at) return 0;
  return std::min(count, (length - at) / size);
}

// Unpacks one field report entry over the records given: the code, then
// the real-time fields of mask 1 and the other record's values of mask 2,
// four bytes each; null when the entry runs past `end`.
const uint8_t* UnpackFieldEntry(const uint8_t* entry, const uint8_t* end, uint32_t firstMask, uint32_t secondMask,
                                uint8_t* realTime, uint8_t* other, CodeInfo& code) {
  // The entry is measured before anything is copied, so an entry that runs past the end leaves
  // both buffers and the code as they were.
  const int size = 8 + GetMaskedValuesSize(firstMask) + GetMaskedValuesSize(secondMask);
  if (end - entry < size) return nullptr;
  code = CodeAt(entry);
  const uint8_t* at = entry + 8;
  for (int bit = 0; bit < SavedFieldMaskBits; ++bit) {
    // Values are packed in the answer but spread out in the record: the bit chooses the target
    // slot, while the source moves on just for bits that are set. Mask 5 (bits 0 and 2) puts the
    // first value at 0 and the second at 8.
    if (!(firstMask & (1u << bit))) continue;
    memcpy(realTime + 4 * bit, at, 4);
    at += 4;
  }
  for (int bit = 0; bit < SavedOtherFieldBits; ++bit) {
    if (!(secondMask & (1u << bit))) continue;
    if (bit == 0) memcpy(other, at, 2);  // the first value is 16 bits wide
    else memcpy(other + 4 * bit, at, 4);
    // The 16-bit value also takes four bytes in the answer, so the step is the same for every bit.
    at += 4;
  }
  return at;
}

// Creates a file (replacing an old one) holding the two parts; the open
// fault is logged when a text is given.
bool CreateStoreFile(const CString& path, const uint8_t* first, int firstLength, const uint8_t* second,
                     int secondLength, const char* openFault) {
  CFile file;
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) {
    if (openFault) store::WriteStoreFault("QVDiskWriteData", __LINE__, openFault);
    return false;
  }
  try {
    // A length of 0 skips its part, which lets a caller with one block pass null for the other.
    if (firstLength > 0) file.Write(first, static_cast<UINT>(firstLength));
    if (secondLength > 0) file.Write(second, static_cast<UINT>(secondLength));
    // Closing inside the try makes a fault raised by the close count as a failed save.
    file.Close();
    return true;
  } catch (CException* e) {
    store::WriteStoreException("QVDiskWriteData", __LINE__, e);
    return false;
  }
}

// Opens and loads a dated history file of the instrument for an answer type.
bool OpenHistoryFile(std::unique_ptr<store::CHisDataBaseFile>& file, const CodeInfo& code, uint16_t type,
                     int32_t fileId) {
  CString path;
  if (store::GetStoreFilePath(path, &code, type).IsEmpty()) return false;
  file = std::make_unique<store::CHisDataBaseFile>(path, fileId);
  // When the load fails, the file object has already been handed over, so callers must go by the
  // return value and not by whether the pointer is set.
  return file->Load() != FALSE;
}

}  // namespace

// Updates stored position records in place, entry by entry, and returns 1 when at least one was
// written, not how many. Entries for indexes, for markets that are not stock markets or for
// instruments without a stored record are stepped over.
int CQVDisk::SaveFieldReport(const uint8_t* answer, int length) {
  if (length < FieldReportEntriesAt) return 0;
  const uint32_t firstMask = static_cast<uint32_t>(ReadI32(answer + 16)) & ((1u << SavedFieldMaskBits) - 1);
  const uint32_t secondMask = static_cast<uint32_t>(ReadI32(answer + 20)) & ((1u << SavedOtherFieldBits) - 1);
  const int total = ReadI32(answer + 24);
  if (total < 1 || total > FieldReportLimit) return 0;
  const uint8_t* at = answer + FieldReportEntriesAt;
  // The total is a length in bytes, not a number of entries. With a total of 200 in an answer of
  // 150 bytes, the entries end at byte 150 and not at 228.
  const uint8_t* end = answer + std::min(length, FieldReportEntriesAt + total);
  int saved = 0;
  while (at < end) {
    uint8_t position[store::PositionExSize] = {};
    CodeInfo code{};
    // This first pass is needed for the code, which says what record to read, and for the start of
    // the next entry. The values are unpacked a second time once the stored record is in the
    // buffer.
    const uint8_t* next =
        UnpackFieldEntry(at, end, firstMask, secondMask, position + store::EntryRealTimeOffset, position + 16, code);
    // Entries have no marker to find the next one by, so a cut entry ends the loop. What was saved
    // before it stands.
    if (!next) break;
    if (GetMarketClass(code.type) == MarketClass::Stocks && !IsIndexCode(code.type) &&
        store::ReadPositionRecord(code, position)) {
      // fields the masks do not name keep their stored values
      UnpackFieldEntry(at, end, firstMask, secondMask, position + store::EntryRealTimeOffset, position + 16, code);
      store::WriteEntryPartOfCode(code, position + store::EntryRealTimeOffset, store::RealTimeEntryPart,
                                  store::RealTimeSize);
      if (store::WriteEntryPartOfCode(code, position + 16, 0, store::OtherRecordSize)) ++saved;
    }
    at = next;
  }
  return saved > 0;
}

int CQVDisk::SaveDataFile(const uint8_t* answer, int length) {
  const int units = static_cast<int16_t>(ReadU16(answer + 16));
  const int blocks = static_cast<int16_t>(ReadU16(answer + 18));
  if (units < 1 || blocks < 1 || length < DataFileHeadBytes) return 0;
  // Each set bit of the units word stands for one 16-byte field in every block. Units 5 (two bits)
  // and 10 blocks want 10 * 2 * 16 = 320 bytes.
  const int fields = __builtin_popcount(static_cast<uint16_t>(units));
  const int64_t wanted = static_cast<int64_t>(blocks) * fields * DataFileUnit;
  // The cut is by bytes, not whole blocks: if 320 are wanted and the answer is 200 long, 176 are
  // written. An answer of just the head gives a file of 24 bytes.
  const int body = static_cast<int>(std::min<int64_t>(wanted, length - DataFileHeadBytes));
  CString path;
  path.Format("%s%d",
              (const char*)store::CMassDataFile::MassDataPath(static_cast<short>(ReadU16(answer + 8)),
                                                              store::StoreType::Information),
              static_cast<int16_t>(ReadU16(answer + 22)));
  return CreateStoreFile(path, answer, DataFileHeadBytes, answer + DataFileHeadBytes, body, "打开81文件失败");
}

int CQVDisk::SaveTrendHistory(const uint8_t* answer, int length) {
  if (length < SavedTrendHistoryPointsAt) return 0;
  const CodeInfo code = CodeAt(answer + 8);
  const int count =
      RecordsHeld(length, SavedTrendHistoryPointsAt, TrendHistoryPointSize, ReadU16(answer + SavedTrendHistoryCountAt));
  std::unique_ptr<store::CHisDataBaseFile> file;
  if (count < 1 || !OpenHistoryFile(file, code, store::StoreType::TrendHistory, store::HisFileId::Trend)) return 0;
  // The index part of the entry stays zero here; the answer supplies what follows it. The date
  // passed to WriteDay is the first four bytes of that same stretch.
  uint8_t entry[store::HisTrendEntrySize] = {};
  memcpy(entry + store::HisIndexEntrySize, answer + SavedTrendHistoryAppendedAt,
         store::HisTrendEntrySize - store::HisIndexEntrySize);
  return file->WriteDay(answer + SavedTrendHistoryPointsAt, count, entry,
                        ReadI32(answer + SavedTrendHistoryAppendedAt));
}

int CQVDisk::SaveTicks(const uint8_t* answer, int length) {
  const uint16_t type = ReadU16(answer);
  const CodeInfo code = CodeAt(answer + 8);
  CQVBourseInfo* bourse = GetBourseInfoOfType(code.type);
  if (!bourse) return 0;
  // A plain tick answer has its count at 16 and its ticks at 20. A tick trend answer puts the
  // other record and the quote first, which moves both.
  int countAt = 16, ticksAt = SavedHeadSize;
  if (type == answertype::TickTrend) {
    if (length < SavedTickAnswerTicksAt) return 0;
    // These records are saved before the ticks are counted, so they are kept even when the answer
    // brings no ticks.
    store::SaveTrendAnswerRecords(code, answer + TickAnswerOtherAt, answer + TickAnswerQuoteAt);
    countAt = SavedTickAnswerCountAt;
    ticksAt = SavedTickAnswerTicksAt;
  }
  const int size = type == answertype::IndexDetail ? SavedShortTickSize : store::TickSize;
  const int count = RecordsHeld(length, ticksAt, size, ReadI32(answer + countAt));
  std::unique_ptr<store::CHisDataBaseFile> file;
  if (count < 1 ||
      !OpenHistoryFile(file, code, store::StoreType::TickHistory,
                       type == answertype::IndexDetail ? store::HisFileId::ShortTicks : store::HisFileId::Ticks))
    return 0;
  // The ticks are filed under the market's current date; no date is read from the answer.
  return file->WriteDay(answer + ticksAt, count, nullptr, bourse->date);
}

int CQVDisk::SaveOrders(const uint8_t* answer, int length) {
  if (length < OrderRecordsAt) return 0;
  const CodeInfo code = CodeAt(answer + 8);
  CQVBourseInfo* bourse = GetBourseInfoOfType(code.type);
  if (!bourse) return 0;
  int32_t date = ReadI32(answer + 20);
  // A date of 0 stands for the market's current day, so the comparison below covers it too.
  if (date == 0) date = bourse->date;
  const int announced = ReadI32(answer + 24);
  const int count = RecordsHeld(length, OrderRecordsAt, SavedOrderRecordSize, announced);
  std::unique_ptr<store::CHisDataBaseFile> file;
  if (count < 1 || !OpenHistoryFile(file, code, store::StoreType::OrderHistory, store::HisFileId::Orders)) return 0;
  if (date == bourse->date) {
    // a day still trading only grows: an answer with fewer records is older
    uint8_t entry[store::HisIndexEntrySize] = {};
    std::vector<uint8_t> stored;
    // If 500 records are stored and 480 arrive, the stored day is kept; an equal or larger count
    // replaces it. Other days are written without this comparison.
    if (file->ReadDay(&stored, entry, date, -1, 0, bourse->date) && count < store::ReadHisEntry(entry).recordCount)
      return 0;
  }
  return file->WriteDay(answer + OrderRecordsAt, count, nullptr, date);
}

int CQVDisk::SaveFinance(const uint8_t* answer, int length) {
  const CodeInfo code = CodeAt(answer + 8);
  // The count is read as signed, so values above 32767 turn negative and save nothing.
  const int count =
      RecordsHeld(length, SavedHeadSize, SavedFinanceRecordSize, static_cast<int16_t>(ReadU16(answer + 16)));
  CString path;
  if (count < 1 || store::GetStoreFilePath(path, &code, store::StoreType::Finance).IsEmpty()) return 0;
  // The records replace the instrument's whole finance file, without the answer's head. No fault
  // text is given, so a failed open is not logged.
  return CreateStoreFile(path, answer + SavedHeadSize, count * SavedFinanceRecordSize, nullptr, 0, nullptr);
}

int CQVDisk::SaveBigOrders(const uint8_t* answer, int length) {
  if (length < SavedBigOrderRecordsAt) return 0;
  const int count =
      RecordsHeld(length, SavedBigOrderRecordsAt, store::MassRecordSize, ReadU16(answer + SavedBigOrderCountAt));
  return count > 0 && store::CMassDataFile::SaveRecords(answer + SavedBigOrderRecordsAt, count);
}

namespace store {

BOOL OpenMarketTrendFile(CQVBourseInfo* bourse, BOOL rebuild) {
  if (!bourse) return FALSE;
  if (rebuild) RemoveStaleMinuteFile(bourse);
  const CString path = GetMinuteFilePath(bourse, "fen");
  if (path.IsEmpty()) return FALSE;
  if (!bourse->trendFile) {
    bourse->trendFile = new CQVTrendFile(bourse, 0);
  } else if (!bourse->trendFile->HasOpenFile() || GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) {
    // a file that was closed or dropped is opened (and made) again
    bourse->trendFile->Close();
    // Close has to come first: Attach returns at once while the market's file is open and loaded,
    // and Open keeps a file it already holds.
    bourse->trendFile->Attach(bourse, 0);
  }
  // The file stays open when there are no instruments yet, so a later call can go straight on to
  // loading the index.
  if (!bourse->stocks || bourse->stocks->empty()) return FALSE;
  TrendFileHead head{TrendFileMagic, bourse->date, TrendFileMark, 0};
  // The head's count of 0 is filled in by LoadIndex from the instrument list. Both 0 (nothing
  // loaded) and -1 (a fault on the way) count as failure.
  return bourse->trendFile->LoadIndex(&head, *bourse->stocks, 0) == 1;
}

void OpenAllMarketTrendFiles() {
  // Results are ignored, so a market that fails does not keep the others from being opened.
  for (CQVBourseInfo* bourse : AllBourseInfo()) OpenMarketTrendFile(bourse, FALSE);
}

}  // namespace store
