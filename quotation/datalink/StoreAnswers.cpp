// The store's answers to the index summary, field report, data file,
// trend history, tick, order, information, finance and big-order
// requests, and the instrument snapshot. Each answer is laid out as a quote
// server lays out the answer of the same type and built in a buffer of its
// own call.
#include <algorithm>
#include <cstring>

#include "quotation/datalink/HistoryFile.h"
#include "quotation/datalink/MassDataFile.h"
#include "quotation/datalink/QuoteStore.h"
#include "quotation/datalink/ReceivedFiles.h"
#include "quotation/foundation/config/InfoPaths.h"
#include "quotation/foundation/helpers/BlockFiles.h"
#include "quotation/foundation/helpers/Periods.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/AnswerTypes.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/FinanceData.h"
#include "quotation/foundation/stocks/StockManager.h"

using quotepackets::ReadI32;
using quotepackets::ReadU16;
using quotepackets::WriteI32;
using quotepackets::WriteU16;
using store::CodeAt;
using store::ReadPositionRecord;

namespace {

constexpr int AnswerHeadSize = 20;
constexpr int OtherRecordAt = 16;  // in the 310-byte position record
constexpr int SummaryEntrySize = 32;
constexpr int SummaryLength = 84;
constexpr int MajorIndexIds[] = {18, 27};
constexpr int DataFileAlignment = 16;
constexpr int DataFileRemainder = 8;
constexpr int AnswerTrendHistoryAppendedAt = 16;
constexpr int TrendHistoryAppendedSize = 176;
// The appended bytes run from 16 to 191 (16 + 176 = 192), so this count lies inside them and has
// to be written after they are copied.
constexpr int AnswerTrendHistoryCountAt = 188;
constexpr int AnswerTrendHistoryPointsAt = 192;
constexpr int AnswerTickAnswerCountAt = 204;
constexpr int AnswerTickAnswerTicksAt = 208;
constexpr int AnswerShortTickSize = 16;
constexpr int EmptyTickAnswerLength = 68;
constexpr int AnswerOrderRecordSize = 96;
constexpr int AnswerFinanceRecordSize = 160;
constexpr int BigOrderTextAt = 24;
constexpr int BigOrderTextSize = 128;
// The 128 text bytes copied to offset 16 end right here, and the records follow the 32-bit count
// at 148.
constexpr int AnswerBigOrderCountAt = 144;
constexpr int AnswerBigOrderRecordsAt = 148;
constexpr int AnswerFieldMaskBits = 28;
constexpr int AnswerOtherFieldBits = 6;
constexpr uint16_t SelectBlockCodes = 0x0400;
constexpr uint16_t AnswerSelectListedCodes = 0x0800;
// Selections below this value match an instrument's type exactly; from here on they match by code
// kind and one flag bit.
constexpr uint16_t AnswerFirstKindSelection = 0x1300;
constexpr int FinanceSnapshotColumn = 11195;

// Information requests: where their texts lie (the answer's layout is the
// received information files').
constexpr int InfoStartAt = 24;
constexpr int InfoEndAt = 28;
constexpr int InfoKeyAt = 36;
constexpr int InfoKeySize = 128;
constexpr int InfoNameAt = 164;
constexpr int InfoNameSize = 64;
constexpr int InfoPathAt = 228;
constexpr int InfoPathSize = 192;
constexpr const char* AnswerReportInfoKey = "%s报表资讯路径";

// The market's trend file when the market is known and its file is open.
CQVTrendFile* OpenTrendFileOf(short codeType) {
  // Null covers an unknown market, a market without a trend file object and one whose file is not
  // open, so callers need a single test.
  CQVBourseInfo* bourse = GetBourseInfoOfType(codeType);
  return bourse && bourse->trendFile && bourse->trendFile->HasOpenFile() ? bourse->trendFile : nullptr;
}

// One day of an instrument's dated history file of the answer type, with
// its index entry; `date` 0 is the market's trading date.
bool ReadStoredDay(const CodeInfo& code, uint16_t type, int32_t fileId, int32_t date, int start, int count,
                   std::vector<uint8_t>& records, uint8_t* entry) {
  // The market is needed even for an explicit date, because its trading date is handed to ReadDay
  // together with the requested one.
  CQVBourseInfo* bourse = GetBourseInfoOfType(code.type);
  CString path;
  if (!bourse || store::GetStoreFilePath(path, &code, type).IsEmpty()) return false;
  store::CHisDataBaseFile file(path, fileId);
  return file.Load() && file.ReadDay(&records, entry, date, start, count, bourse->date);
}

// The instruments a field report selects, each with its stored position record.
struct SelectedEntry {
  CodeInfo code;
  uint8_t entry[store::PositionExSize];
};

// Fills `out` in the order of the source, whether that is the request's list, a block file or the
// market's instruments. Codes are packed 8 bytes apart.
void SelectInstruments(uint16_t selection, const uint8_t* listed, int listedCount, const char* blockName,
                       std::vector<SelectedEntry>& out) {
  auto add = [&out](const CodeInfo& code) {
    SelectedEntry selected{};
    selected.code = code;
    // An instrument without a readable position record is dropped here, so the result can be
    // shorter than the list asked for.
    if (ReadPositionRecord(code, selected.entry)) out.push_back(selected);
  };
  if (selection == AnswerSelectListedCodes) {
    for (int i = 0; i < listedCount; ++i) add(CodeAt(listed + 8 * i));
  } else if (selection == SelectBlockCodes) {
    GlobalMemBuffer holder;
    const int count = ReadBlockCodes(holder, blockName);
    if (count < 1) return;
    // The codes stay in the holder's global memory, so they are used only between lock and unlock.
    // A failed lock leaves the pointer null and the loop does not run.
    const uint8_t* codes = static_cast<const uint8_t*>(GlobalLock(holder.GetHandle()));
    for (int i = 0; codes && i < count; ++i) add(CodeAt(codes + 8 * i));
    if (codes) GlobalUnlock(holder.GetHandle());
  } else {
    CQVBourseInfo* bourse = GetBourseInfoOfType(static_cast<short>(selection));
    if (!bourse || !bourse->stocks) return;
    for (StockUserInfo* stock : *bourse->stocks) {
      if (!stock) continue;
      const uint16_t type = static_cast<uint16_t>(stock->codeInfo.type);
      bool chosen;
      if (selection < AnswerFirstKindSelection) {
        chosen = type == selection;
      } else {
        // One flag bit decides next to the kind: 0x100 if the selection has it, otherwise 0x200.
        // Selection 0x1300 takes types of its kind with 0x100 set and ignores their 0x200;
        // selection 0x1400 takes those with 0x200 clear.
        const uint16_t bit = (selection & 0x100) ? 0x100 : 0x200;
        chosen = GetCodeKind(static_cast<short>(type)) == GetCodeKind(static_cast<short>(selection)) &&
                 (type & bit) == (selection & bit);
      }
      if (chosen) add(stock->codeInfo);
    }
  }
}

// The slots of a field report entry: mask 1 names real-time fields by
// their numbers (some bits stand for fields the store keeps none of, their
// slot stays zero), mask 2 the other record's values.
bool IsStoredRealTimeField(int bit) { return bit <= 11 || (bit >= 16 && bit <= 21) || bit == 26; }

// Returns the bytes written: 8 for the code plus 4 for each set bit in range, lowest bit first.
// First mask 0x1005 and second mask 0x1 give 8 + 12 + 4 = 24 bytes; bit 12 is not stored, so its
// slot at 16 stays as it was. The caller must therefore pass a zeroed buffer with room for the
// whole entry.
int WriteFieldEntry(uint8_t* out, const SelectedEntry& selected, uint32_t firstMask, uint32_t secondMask) {
  memcpy(out, &selected.code, sizeof selected.code);
  int at = 8;
  const uint8_t* realTime = selected.entry + store::EntryRealTimeOffset;
  const uint8_t* other = selected.entry + OtherRecordAt;
  for (int bit = 0; bit < AnswerFieldMaskBits; ++bit) {
    if (!(firstMask & (1u << bit))) continue;
    if (IsStoredRealTimeField(bit)) memcpy(out + at, realTime + 4 * bit, 4);
    // The position advances for fields the store does not keep as well; otherwise every later
    // value would slide into the wrong slot.
    at += 4;
  }
  for (int bit = 0; bit < AnswerOtherFieldBits; ++bit) {
    if (!(secondMask & (1u << bit))) continue;
    // The first value is 16 bits wide in the record and is sign-extended to fill its slot: 0xFFFF
    // goes out as -1.
    if (bit == 0) WriteI32(out + at, static_cast<int16_t>(ReadU16(other)));
    else memcpy(out + at, other + 4 * bit, 4);
    at += 4;
  }
  return at;
}

}  // namespace

namespace store {

bool GetStockSnapshot(const CodeInfo& code, StockSnapshot& snapshot) {
  // Cleared before any test, so a caller that gets false holds an empty snapshot and not values of
  // an earlier instrument.
  snapshot = StockSnapshot{};
  if (!OpenTrendFileOf(code.type)) return false;
  uint8_t entry[PositionExSize] = {};
  if (!ReadPositionRecord(code, entry)) return false;
  // An instrument missing from the stock list still gets its quote: the stored fields stay zero
  // and the call succeeds.
  if (StockUserInfo* stock = GetStockByCodeInfo(&code, 0)) {
    // the record's stored fields, as the market file keeps them
    uint8_t* out = snapshot.record.stock;
    memcpy(out + 4, &stock->codeInfo, sizeof stock->codeInfo);
    memcpy(out + 12, stock->name, sizeof stock->name);
    memcpy(out + 28, stock->pyjc, sizeof stock->pyjc);
    WriteI32(out + 44, stock->prevClose);
    WriteI32(out + 48, stock->reserved);
    WriteI32(out + 52, stock->fiveDayVolume);
  }
  memcpy(snapshot.record.other, entry + OtherRecordAt, OtherRecordSize);
  memcpy(snapshot.record.realTime, entry + EntryRealTimeOffset, RealTimeSize);
  HisFinanceData record;
  // The finance record is copied into a local, and the pointer only tells whether that copy was
  // made. Without one, both finance figures stay at their cleared values.
  if (const HisFinanceData* finance = CopyHisFinanceData(&code, record) ? &record : nullptr) {
    const double value = finance->GetItem(FinanceSnapshotColumn);
    const double shares = finance->GetTradableShares(&code);
    // The marker for "no value" becomes 0 here, so users of the snapshot need not know
    // InvalidQuoteValue.
    snapshot.financeValue = value == InvalidQuoteValue ? 0 : value;
    snapshot.tradableShares = shares == InvalidQuoteValue ? 0 : shares;
  }
  snapshot.trendPoints = GetTrendPointCount(code.type);
  return true;
}

}  // namespace store

void CQVDisk::AnswerIndexSummary(const uint8_t* request, int) {
  // The length is fixed at 20 + 2 * 32 = 84 bytes. An index that cannot be found leaves zeros at
  // the end and does not shorten the answer.
  std::vector<uint8_t> answer(SummaryLength, 0);
  CopyHead(answer.data(), request);
  // Written after CopyHead, so the answer goes out under this type and not the one in the request.
  WriteU16(answer.data(), answertype::PushLean);
  WriteU16(answer.data() + 16, 2);
  int entries = 0;
  for (int id : MajorIndexIds) {
    // the index itself, never the default instrument in its place
    short indexType = 0;
    const CString indexCode = GetMajorIndexCode(id, indexType);
    StockUserInfo* stock = indexCode.IsEmpty() ? nullptr : FindStock(indexCode, indexType, FindFlag::Code, 0);
    if (!stock) continue;
    const CodeInfo code = stock->codeInfo;
    // An index of an unknown market cancels the whole answer, while a market whose trend file is
    // closed only loses its own entry.
    if (!GetBourseInfoOfType(code.type)) return;
    if (!OpenTrendFileOf(code.type)) continue;
    // The slot is taken before the position record is read. If that read fails, the entry keeps
    // its code and zero values, and the next index uses the following slot.
    uint8_t* out = answer.data() + AnswerHeadSize + SummaryEntrySize * entries++;
    memcpy(out, &code, sizeof code);
    uint8_t entry[store::PositionExSize] = {};
    if (!ReadPositionRecord(code, entry)) continue;
    const uint8_t* realTime = entry + store::EntryRealTimeOffset;
    memcpy(out + 8, realTime + 12, 12);  // two 32-bit values and the floating one
    int at = 20;
    // Six 16-bit values picked from scattered places fill bytes 20 to 31, the end of the 32-byte
    // entry.
    for (int offset : {24, 26, 42, 44, 46, 58}) {
      memcpy(out + at, realTime + offset, 2);
      at += 2;
    }
  }
  PostAnswer(answer);
}

// Reads the two masks at 20 and 24, the selection at 28, the code count at 30 and the codes from
// 32. SelectInstruments gathers the records first, so the buffer can be sized before
// WriteFieldEntry fills it.
void CQVDisk::AnswerFieldReport(const uint8_t* request, int length) {
  if (!store::CheckRequestSize(request, length, 20)) return;
  const uint32_t firstMask = static_cast<uint32_t>(ReadI32(request + 20));
  const uint32_t secondMask = static_cast<uint32_t>(ReadI32(request + 24));
  const uint16_t selection = ReadU16(request + 28);
  // The announced count is cut to the whole codes the request really holds: 80 bytes have room for
  // (80 - 32) / 8 = 6, so 10 becomes 6. A negative count becomes 0.
  const int listed = std::max(0, std::min<int>(static_cast<int16_t>(ReadU16(request + 30)), (length - 32) / 8));
  // a market selection needs the market's open trend file; listed and
  // block codes are read from the trend files of their own markets
  const bool bySelectedCodes = selection == AnswerSelectListedCodes || selection == SelectBlockCodes;
  if (!bySelectedCodes && !OpenTrendFileOf(static_cast<short>(selection))) return;
  // At most 63 bytes are copied into the zeroed buffer, so the name stays terminated even when the
  // request fills the field.
  char blockName[64] = {};
  if (selection == SelectBlockCodes && length > 36)
    memcpy(blockName, request + 36, std::min<size_t>(sizeof blockName - 1, static_cast<size_t>(length - 36)));
  std::vector<SelectedEntry> selected;
  SelectInstruments(selection, request + 32, listed, blockName, selected);
  // each entry carries four bytes per selected field
  const int entrySize = 8 + GetMaskedValuesSize(firstMask & ((1u << AnswerFieldMaskBits) - 1)) +
                        GetMaskedValuesSize(secondMask & ((1u << AnswerOtherFieldBits) - 1));
  // Room for every selected instrument is reserved, with the same mask limits WriteFieldEntry
  // uses. Bits beyond 28 and 6 must not count on either side.
  std::vector<uint8_t> answer(static_cast<size_t>(28 + entrySize * static_cast<int>(selected.size())), 0);
  CopyHead(answer.data(), request);
  WriteI32(answer.data() + 16, static_cast<int32_t>(firstMask));
  WriteI32(answer.data() + 20, static_cast<int32_t>(secondMask));
  int at = 28;
  if (firstMask != 0 || secondMask != 0) {
    for (const SelectedEntry& entry : selected) {
      // Futures are left out only here, after the buffer was sized, so the unused tail has to be
      // trimmed below.
      if ((static_cast<uint16_t>(entry.code.type) & 0xFF00) == MarketClass::Futures) continue;
      at += WriteFieldEntry(answer.data() + at, entry, firstMask, secondMask);
    }
  }
  answer.resize(static_cast<size_t>(at));
  // This is the byte length of the entries, not their number. Three instruments of 24 bytes with
  // one future among them reserve 100 bytes, are trimmed to 76 and store 48 here. With both masks
  // zero it is 0.
  WriteI32(answer.data() + 24, at - 28);
  PostAnswer(answer);
}

// The file on disk is already a complete answer: it is sent whole and only its head is replaced by
// the request's. The number at offset 26 of the request, in decimal, ends the file's path.
void CQVDisk::AnswerDataFile(const uint8_t* request, int length) {
  if (!store::CheckRequestSize(request, length, 8, answertype::CompositeRanking)) return;
  const short codeType = static_cast<short>(ReadU16(request + 20));
  if (static_cast<int16_t>(ReadU16(request + 22)) < 1 || ReadU16(request + 24) == 0) return;
  CString path;
  path.Format("%s%d", (const char*)store::CMassDataFile::MassDataPath(codeType, store::StoreType::Information),
              static_cast<int16_t>(ReadU16(request + 26)));
  CString text;
  CFile file;
  // Sharing is left open, so a writer of the same file is not blocked while the answer is read.
  if (!file.Open(path, CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone)) {
    text.Format("打开81文件:%s失败", (const char*)path);
    store::WriteStoreFault("QVDisk", __LINE__, text);
    return;
  }
  std::vector<uint8_t> answer;
  try {
    const ULONGLONG fileLength = file.GetLength();
    if (fileLength == 0) {
      text.Format("81文件长度<=于0:%s失败", (const char*)path);
      store::WriteStoreFault("QVDisk", __LINE__, text);
      return;
    }
    // a file shorter than an answer head cannot carry the request's head
    if (fileLength % DataFileAlignment != DataFileRemainder || fileLength < AnswerHeadSize ||
        fileLength > static_cast<ULONGLONG>(quotepackets::MaximumPacketLength)) {
      text.Format("81文件长度不合法:%s失败", (const char*)path);
      store::WriteStoreFault("QVDisk", __LINE__, text);
      return;
    }
    answer.resize(static_cast<size_t>(fileLength));
    if (file.Read(answer.data(), static_cast<UINT>(answer.size())) != answer.size()) {
      text.Format("读入81文件:%s失败", (const char*)path);
      store::WriteStoreFault("QVDisk", __LINE__, text);
      return;
    }
  } catch (CException* e) {
    store::WriteStoreException("QVDisk", __LINE__, e);
    return;
  }
  CopyHead(answer.data(), request);
  PostAnswer(answer);
}

// Sends one stored day of trend points, 20 bytes each, behind the extra data that follows the
// day's index entry. The date comes from offset 28, and 0 means the market's trading date. A day
// of 240 points gives 192 + 4800 = 4992 bytes.
void CQVDisk::AnswerTrendHistory(const uint8_t* request, int length) {
  if (!store::CheckRequestSize(request, length, 12, answertype::DayTrend)) return;
  uint8_t entry[store::HisTrendEntrySize] = {};
  std::vector<uint8_t> points;
  if (!ReadStoredDay(CodeAt(request + 20), store::StoreType::TrendHistory, store::HisFileId::Trend,
                     ReadI32(request + 28), -1, 0, points, entry))
    return;
  const int count = static_cast<int>(points.size()) / 20;
  std::vector<uint8_t> answer(static_cast<size_t>(AnswerTrendHistoryPointsAt) + points.size(), 0);
  CopyHead(answer.data(), request);
  memcpy(answer.data() + AnswerTrendHistoryAppendedAt, entry + store::HisIndexEntrySize, TrendHistoryAppendedSize);
  // Must come after the copy above, which also covers offset 188 and would overwrite the count.
  WriteU16(answer.data() + AnswerTrendHistoryCountAt, static_cast<uint16_t>(count));
  memcpy(answer.data() + AnswerTrendHistoryPointsAt, points.data(), points.size());
  PostAnswer(answer);
}

// Serves several tick requests through one path. They differ in the record size, in the day and
// range they may name, and in whether a quote precedes the ticks.
void CQVDisk::AnswerTicks(const uint8_t* request, int length) {
  const uint16_t type = ReadU16(request);
  // This type is answered with its head and zeros alone, before any instrument is looked up.
  if (type == answertype::Values) {
    std::vector<uint8_t> answer(EmptyTickAnswerLength, 0);
    CopyHead(answer.data(), request);
    PostAnswer(answer);
    return;
  }
  if (!store::CheckRequestSize(request, length, type == answertype::HistoryTicks ? 16 : 8,
                               type == answertype::IndexDetail ? type : 0))
    return;
  const CodeInfo code = CodeAt(request + 20);
  // Only a history request names its own day and range. The others keep date 0 with start -1 and
  // count 0, the same range AnswerTrendHistory passes.
  int32_t date = 0;  // the trading day
  int start = -1, count = 0;
  if (type == answertype::HistoryTicks) {
    // A negative date is treated like 0 and so falls back to the trading day.
    date = std::max(0, ReadI32(request + 32));
    start = static_cast<int16_t>(ReadU16(request + 28));
    count = static_cast<int16_t>(ReadU16(request + 30));
  }
  uint8_t entry[store::HisIndexEntrySize] = {};
  uint8_t position[store::PositionExSize] = {};
  // Only the TickTrend answer carries quote data, so only it needs the open trend file and the
  // position record. For other types the record stays zero and is not used.
  if (type == answertype::TickTrend && (!OpenTrendFileOf(code.type) || !ReadPositionRecord(code, position))) return;
  std::vector<uint8_t> ticks;
  if (!ReadStoredDay(code, store::StoreType::TickHistory,
                     type == answertype::IndexDetail ? store::HisFileId::ShortTicks : store::HisFileId::Ticks, date,
                     start, count, ticks, entry))
    return;
  const int recordSize = type == answertype::IndexDetail ? AnswerShortTickSize : store::TickSize;
  // TickTrend puts its count at 204 and its ticks at 208; the other types put them at 16 and 20. A
  // hundred 16-byte short ticks therefore make an answer of 1620 bytes.
  const int at = type == answertype::TickTrend ? AnswerTickAnswerTicksAt : AnswerHeadSize;
  std::vector<uint8_t> answer(static_cast<size_t>(at) + ticks.size(), 0);
  CopyHead(answer.data(), request);
  const int32_t records = static_cast<int32_t>(ticks.size()) / recordSize;
  if (type == answertype::TickTrend) {
    memcpy(answer.data() + 16, position + OtherRecordAt, store::OtherRecordSize);
    store::PutTrendAnswerQuote(code, position, answer.data() + 40);
    WriteI32(answer.data() + AnswerTickAnswerCountAt, records);
  } else {
    WriteI32(answer.data() + 16, records);
  }
  memcpy(answer.data() + at, ticks.data(), ticks.size());
  PostAnswer(answer);
}

// The request holds the start at 28, the count at 30 and the date at 32. Nothing is posted when
// the day cannot be read.
void CQVDisk::AnswerOrders(const uint8_t* request, int length) {
  if (!store::CheckRequestSize(request, length, 16, answertype::StockBook)) return;
  uint8_t entry[store::HisIndexEntrySize] = {};
  std::vector<uint8_t> records;
  if (!ReadStoredDay(CodeAt(request + 20), store::StoreType::OrderHistory, store::HisFileId::Orders,
                     ReadI32(request + 32), static_cast<int16_t>(ReadU16(request + 28)),
                     static_cast<int16_t>(ReadU16(request + 30)), records, entry))
    return;
  std::vector<uint8_t> answer(28 + records.size(), 0);
  CopyHead(answer.data(), request);
  memcpy(answer.data() + 16, request + 28, 4);  // the start and count asked for
  // The date comes from the index entry that was found, so a request with date 0 learns which day
  // it received.
  WriteI32(answer.data() + 20, store::ReadHisEntry(entry).date);
  WriteI32(answer.data() + 24, static_cast<int32_t>(records.size() / AnswerOrderRecordSize));
  memcpy(answer.data() + 28, records.data(), records.size());
  PostAnswer(answer);
}

// Finds the text in three steps: the key is split into its parts, these give a folder, and the
// file name is joined to it. A failure at any step ends the call without an answer.
void CQVDisk::AnswerInformation(const uint8_t* request, int length) {
  // The path field ends at 228 + 192 = 420, and the second test makes sure that all of it lies
  // inside the request.
  if (!store::CheckRequestSize(request, length, 400) || length < InfoPathAt + InfoPathSize) return;
  const uint16_t type = ReadU16(request);
  const CodeInfo code = CodeAt(request + 8);
  const CString infoKey = store::FixedText(request + InfoKeyAt, InfoKeySize);
  const CString name = store::FixedText(request + InfoNameAt, InfoNameSize);
  // File names are built from this result below and not from the request's raw text; keep it so
  // when adding another lookup.
  const CString fileName = store::CleanInfoFileName(store::FixedText(request + InfoPathAt, InfoPathSize));
  CString format, section, key, settings;
  SplitInfoKey(infoKey, format, section, key, settings);
  if ((type == answertype::InfoIndex || type == answertype::InfoIndexReversed) && format == AnswerReportInfoKey) return;
  CString folder;
  // Custom information lies in the user's folder, so the instrument and the key play no part in
  // finding it.
  if (type == answertype::InfoCustom) {
    folder = GetUserInfoFolder();
  } else if (!ResolveInfoCodePath(&code, format, nullptr, &folder, section, key, settings, nullptr)) {
    return;
  }
  if (!folder.IsEmpty() && folder.Right(1) != "\\") folder += "\\";
  std::vector<char> text;
  bool read = false;
  if (type == answertype::InfoText) {
    // A file of the item's own is tried first; the shared file, with its start and end offsets, is
    // used only when that one cannot be read.
    const CString combined = store::InfoItemFileName(name, fileName);
    read = !combined.IsEmpty() && ReadWholeFile(folder + combined, text);
    if (!read && !fileName.IsEmpty() && ReadWholeFile(folder + fileName, text)) {
      // the item's part of the shared file
      const int size = static_cast<int>(text.size());
      int start = ReadI32(request + InfoStartAt);
      // A start outside the file falls back to 0. A start equal to the size is kept and gives an
      // empty text, which is not answered.
      if (start < 0 || start > size) start = 0;
      int amount = ReadI32(request + InfoEndAt) - start;
      // An end at or before the start, or past the file, means the rest of the file. With 1000
      // bytes, start 200 and end 500 give bytes 200 to 499, while end 0 gives 200 to 999.
      if (amount < 1 || amount > size - start) amount = size - start;
      text = std::vector<char>(text.begin() + start, text.begin() + start + amount);
      read = true;
    }
  } else {
    read = !fileName.IsEmpty() && ReadWholeFile(folder + fileName, text);
  }
  if (!read || text.empty()) return;
  // Two zero bytes follow the text. They are part of the packet but not of the byte count stored
  // below.
  std::vector<uint8_t> answer(static_cast<size_t>(received::InfoDataOffset) + text.size() + 2, 0);
  CopyHead(answer.data(), request);
  memcpy(answer.data() + received::InfoKeyOffset, request + InfoKeyAt, InfoKeySize);
  memcpy(answer.data() + received::InfoNameOffset, request + InfoNameAt, InfoNameSize);
  WriteI32(answer.data() + received::InfoByteCountOffset, static_cast<int32_t>(text.size()));
  memcpy(answer.data() + received::InfoDataOffset, text.data(), text.size());
  PostAnswer(answer);
}

void CQVDisk::AnswerFinance(const uint8_t* request, int length) {
  if (!store::CheckRequestSize(request, length, 0, answertype::FinanceHistory)) return;
  const CodeInfo code = CodeAt(request + 8);
  CString path;
  std::vector<char> records;
  if (store::GetStoreFilePath(path, &code, store::StoreType::Finance).IsEmpty() || !ReadWholeFile(path, records))
    return;
  // Only whole 160-byte records count. A file of 350 bytes gives 2 records and an answer of 20 +
  // 320 = 340 bytes; the last 30 bytes are left out.
  const int count = static_cast<int>(records.size()) / AnswerFinanceRecordSize;
  if (count < 1) return;
  std::vector<uint8_t> answer(static_cast<size_t>(AnswerHeadSize + AnswerFinanceRecordSize * count), 0);
  CopyHead(answer.data(), request);
  WriteU16(answer.data() + 16, static_cast<uint16_t>(count));
  memcpy(answer.data() + AnswerHeadSize, records.data(), static_cast<size_t>(AnswerFinanceRecordSize * count));
  PostAnswer(answer);
}

void CQVDisk::AnswerBigOrders(const uint8_t* request, int length) {
  // The fixed part ends at 156 and the 16-bit market ids follow it. A request of 164 bytes holds
  // at most 4 of them, so an announced count of 10 is cut to 4 and a negative one to 0.
  if (!store::CheckRequestSize(request, length, 138, answertype::BigOrders) || length < 156) return;
  // the ids the request can hold, whatever count it announces
  const int ids = std::max(0, std::min(ReadI32(request + 152), (length - 156) / 2));
  std::vector<uint8_t> records;
  for (int i = 0; i < ids; ++i) {
    std::vector<uint8_t> market;
    // Each market's data is cut to whole records before it is appended; a partial one would shift
    // all records of the next market. A market that cannot be read adds nothing.
    if (store::CMassDataFile::ReadMarketRecords(market, static_cast<short>(ReadU16(request + 156 + 2 * i))))
      records.insert(records.end(), market.begin(),
                     market.begin() + static_cast<long>(market.size() / store::MassRecordSize * store::MassRecordSize));
  }
  std::vector<uint8_t> answer(static_cast<size_t>(AnswerBigOrderRecordsAt) + records.size(), 0);
  CopyHead(answer.data(), request);
  memcpy(answer.data() + 16, request + BigOrderTextAt, BigOrderTextSize);
  // Counts the records of all markets together. With none found the answer is still posted, with
  // the request's text and a count of 0.
  WriteI32(answer.data() + AnswerBigOrderCountAt, static_cast<int32_t>(records.size() / store::MassRecordSize));
  if (!records.empty()) memcpy(answer.data() + AnswerBigOrderRecordsAt, records.data(), records.size());
  PostAnswer(answer);
}
