// Instrument lists of the market records: the start-up answer, the market
// files and the position search.
#include <string.h>

#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/helpers/TextHelpers.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/Pinyin.h"

namespace {

// The image is 4 zero bytes, 8 of code, 16 of name, 16 of pyjc and three 4-byte fields, 56 in all.
// A block adds a 32-byte name at offset 56, which makes 88.
constexpr int StockFileRecordSize = 56;
constexpr int BlockFileRecordSize = 88;
// Buffers are declared one byte longer than this and zero-filled, so a copy cut at the limit still
// ends in a zero.
constexpr int WorkBufferSize = 32;
constexpr int CodeKeyLength = 6;
constexpr int NameKeyLength = 32;
constexpr int PyjcKeyLength = 4;
constexpr int MaxAnswerKinds = 59;
constexpr int DisplayNameLength = 18;
constexpr int LogLineOfUnknownMarket = 4811;

// While this is null, ClearStocks drops the entries of positionMap without releasing their
// objects.
void (*g_releasePositionObject)(void*) = nullptr;

// Packs the whole key, type and code together, into one integer for detachIndex_. CodeInfo must
// not grow past 8 bytes, or the copy would overrun `bits`.
uint64_t KeyBits(const CodeInfo& key) {
  uint64_t bits = 0;
  memcpy(&bits, &key, sizeof key);
  return bits;
}

void TrimTrailingSpace(char* text) {
  size_t length = strlen(text);
  while (length > 0 &&
         (text[length - 1] == ' ' || text[length - 1] == '\t' || text[length - 1] == '\r' || text[length - 1] == '\n'))
    text[--length] = 0;
}

// A key as the indexes store it: without trailing blanks (as the search
// removes them from what it looks for, so "2A01  " is found), lower-cased
// unless its last byte belongs to a double-byte character.
CString IndexKey(const char* text, int limit) {
  char work[WorkBufferSize + 1] = {};
  strncpy(work, text ? text : "", limit < WorkBufferSize ? limit : WorkBufferSize);
  // Trimming has to come before the test of the last byte: "2A01  " becomes "2A01" here and "2a01"
  // below.
  TrimTrailingSpace(work);
  size_t length = strlen(work);
  if (length > 0 && ((unsigned char)work[length - 1] & 0x80)) return work;
  ChangeAsciiCase(work, LetterCase::Lower);
  return work;
}

// The image of a record in the market file.
void WriteRecordImage(const StockUserInfo& record, char* image, bool block) {
  // Bytes 0 to 3 stay zero and ReadRecordImage skips them. With `block` false just 56 bytes are
  // cleared, so in a block market the caller's buffer must already hold zeros in the last 32.
  memset(image, 0, block ? BlockFileRecordSize : StockFileRecordSize);
  memcpy(image + 4, &record.codeInfo, 8);
  memcpy(image + 12, record.name, 16);
  memcpy(image + 28, record.pyjc, 16);
  memcpy(image + 44, &record.prevClose, 4);
  memcpy(image + 48, &record.reserved, 4);
  memcpy(image + 52, &record.fiveDayVolume, 4);
  // The cast holds for a StockUserBlock alone, so `block` must be false for a plain record.
  if (block) memcpy(image + 56, static_cast<const StockUserBlock&>(record).blockName, 32);
}

// Mirrors WriteRecordImage offset by offset; change both together, with the record sizes. The text
// fields are copied raw and gain no terminator here.
void ReadRecordImage(const char* image, StockUserInfo& record, bool block) {
  memcpy(&record.codeInfo, image + 4, 8);
  memcpy(record.name, image + 12, 16);
  memcpy(record.pyjc, image + 28, 16);
  memcpy(&record.prevClose, image + 44, 4);
  memcpy(&record.reserved, image + 48, 4);
  memcpy(&record.fiveDayVolume, image + 52, 4);
  if (block) memcpy(static_cast<StockUserBlock&>(record).blockName, image + 56, 32);
}

// Trims blanks at both ends and keeps at most 18 characters, so the last two bytes of the 20-byte
// field remain zero.
void TrimDisplayNames(CQVBourseInfo& record) {
  for (int slot = 0; slot < KindSlotCount; ++slot) {
    char* field = record.kindNames[slot];
    field[19] = 0;
    CString text(field);
    text.Trim(' ');
    memset(field, 0, 20);
    if (!text.IsEmpty()) strncpy(field, text.Left(DisplayNameLength), DisplayNameLength);
  }
}

void LogUnknownMarket(const CQVBourseInfo& record) {
  CString description;
  description.Format("服务器端无效的市场类别%s！", FixedText(record.name, sizeof record.name).GetString());
  WriteRunLogFailure("StockManager", LogLineOfUnknownMarket, description);
}

}  // namespace

void SetPositionObjectRelease(void (*release)(void* object)) { g_releasePositionObject = release; }

// ---------------------------------------------------------------- the record

CQVBourseInfo::CQVBourseInfo(short type) : marketType(type) {
  // Clears the BourseBlock part alone; marketType lies outside it and keeps the value just set.
  memset(static_cast<BourseBlock*>(this), 0, sizeof(BourseBlock));
  codeMap.Create(0);
  nameMap.Create(0);
  pyjcMap.Create(0);
  // AddStockKeys puts one cell into all three maps. Only codeMap may delete it; an owning name or
  // pinyin map would delete it a second time.
  nameMap.SetNotOwning(1);
  pyjcMap.SetNotOwning(1);
}

CQVBourseInfo::~CQVBourseInfo() { ClearStocks(); }

// Trusts that the head and its kinds lie within the received bytes; BuildMarketFromAnswer checks
// that before calling. The count is brought into 0 to KindSlotCount before it sizes the copy into
// `kinds`.
void CQVBourseInfo::CopyHeader(const MarketAnswerHead* head) {
  memset(static_cast<BourseBlock*>(this), 0, sizeof(BourseBlock));
  memcpy(name, head->name, sizeof name);
  type = head->type;
  kindCount = head->kindCount > KindSlotCount ? (short)KindSlotCount : head->kindCount;
  if (kindCount < 0) kindCount = 0;
  date = head->date;
  crc = head->crc;
  const char* received = reinterpret_cast<const char*>(head + 1);
  memcpy(kinds, received, sizeof(KindRecord) * kindCount);
  // The names get their own copy, so TrimDisplayNames can edit kindNames while `kinds` keeps the
  // text as received.
  for (int slot = 0; slot < kindCount; ++slot) memcpy(kindNames[slot], kinds[slot].name, 20);
}

bool CQVBourseInfo::IsBlockMarket() const { return GetMarketBourse(marketType) == Bourse::Blocks; }

int CQVBourseInfo::GetRecordSize() const { return IsBlockMarket() ? BlockFileRecordSize : StockFileRecordSize; }

// The list of a block market must hold StockUserBlock objects, because the image functions cast to
// that type when asked for a block.
StockUserInfo* CQVBourseInfo::NewBlankRecord() const {
  return IsBlockMarket() ? new StockUserBlock : new StockUserInfo;
}

// Null can also mean a place inside the list whose record FindAndDetach has taken out, so callers
// have to test the result.
StockUserInfo* CQVBourseInfo::GetStock(int position) const {
  if (!stocks || position < 0 || position >= (int)stocks->size()) return nullptr;
  return (*stocks)[position];
}

std::vector<StockUserInfo*>* CQVBourseInfo::EnsureStockCount(int count) {
  // Positions are 16-bit: 70000 becomes 4464, and 65536 becomes 0, which answers null before
  // anything is changed.
  count &= 0xFFFF;
  if (count == 0) return nullptr;
  // The maps are made anew even when the count is unchanged, so the caller must add the keys again
  // after this call.
  codeMap.Create(count);
  nameMap.Create(count);
  pyjcMap.Create(count);
  nameMap.SetNotOwning(1);
  pyjcMap.SetNotOwning(1);
  if (count == stockCount && stocks) return stocks;
  ForgetDetachIndex();
  // The vector only grows here. With a smaller count the surplus records stay in it, where
  // FindAndDetach can still reach them by code.
  if (!stocks) stocks = new std::vector<StockUserInfo*>;
  while ((int)stocks->size() < count) stocks->push_back(NewBlankRecord());
  stockCount = count;
  return stocks;
}

// Appends blank records and leaves the key maps alone, since existing positions do not move. 0
// means there was no list or nothing to add.
int CQVBourseInfo::GrowStockList(int count) {
  if (stockCount >= count || !stocks) return 0;
  ForgetDetachIndex();
  while ((int)stocks->size() < count) stocks->push_back(NewBlankRecord());
  stockCount = count;
  return count;
}

int CQVBourseInfo::SetStockListSize(int count) {
  if (count < 0) count = 0;
  if (!stocks) stocks = new std::vector<StockUserInfo*>;
  ForgetDetachIndex();
  while ((int)stocks->size() < count) stocks->push_back(NewBlankRecord());
  // Shrinking deletes from the end. The key maps are not touched, so the key of a removed place
  // still gives its position, for which GetStock answers null.
  while ((int)stocks->size() > count) {
    delete stocks->back();
    stocks->pop_back();
  }
  stockCount = count;
  return count;
}

void CQVBourseInfo::ClearStocks() {
  stockCount = 0;
  ForgetDetachIndex();
  if (stocks) {
    for (StockUserInfo* record : *stocks) delete record;
    delete stocks;
    stocks = nullptr;
  }
  // The two maps that merely refer to cells are emptied first, so neither is left pointing at a
  // cell that codeMap has deleted.
  nameMap.RemoveAll();
  pyjcMap.RemoveAll();
  codeMap.RemoveAll();
  CString key;
  void* object = nullptr;
  for (POSITION at = positionMap.GetStartPosition(); at;) {
    positionMap.GetNextAssoc(at, key, object);
    if (g_releasePositionObject) g_releasePositionObject(object);
  }
  positionMap.RemoveAll();
}

StockUserInfo* CQVBourseInfo::FindAndDetach(const CodeInfo* key, bool remove) {
  if (!stocks || !key) return nullptr;
  // The index from code to position is built on the first search and serves the later ones, which
  // spares a scan of the list for each instrument. Anything that moves records must call
  // ForgetDetachIndex. When two records share a code, emplace keeps the first position.
  if (detachIndex_.empty()) {
    detachIndex_.reserve(stocks->size());
    for (int position = 0; position < (int)stocks->size(); ++position)
      if (StockUserInfo* record = (*stocks)[position]) detachIndex_.emplace(KeyBits(record->codeInfo), position);
  }
  auto found = detachIndex_.find(KeyBits(*key));
  if (found == detachIndex_.end()) return nullptr;
  StockUserInfo* record = (*stocks)[found->second];
  // The place is set to null rather than erased, so other positions hold. The record now belongs
  // to the caller, and ReplaceList will not delete it with the old list.
  if (remove) {
    (*stocks)[found->second] = nullptr;
    detachIndex_.erase(found);
  }
  return record;
}

void CQVBourseInfo::ReplaceList(std::vector<StockUserInfo*>& newList) {
  ForgetDetachIndex();
  if (!stocks) stocks = new std::vector<StockUserInfo*>;
  // Deletes what is still in the old list; detached places are null, and deleting null does
  // nothing. A record wanted in `newList` must therefore have been detached first.
  for (StockUserInfo* record : *stocks) delete record;
  stocks->swap(newList);
  // After the swap `newList` holds pointers to deleted records, so they are dropped without
  // another delete.
  newList.clear();
  stockCount = (int)stocks->size();
}

int CQVBourseInfo::AddStockKeys(const char* code, const char* stockName, const char* letters, int position) {
  int* cell = new int(position);
  // The code decides: when it is already present the cell is deleted and neither name nor letters
  // are added. A repeated name keeps its first position, and the refused cell is still owned by
  // codeMap.
  if (codeMap.AddText(IndexKey(code, CodeKeyLength), cell)) {
    nameMap.AddText(IndexKey(stockName, NameKeyLength), cell);
    if (letters && *letters) pyjcMap.AddText(IndexKey(letters, 16), cell);
  } else {
    delete cell;
  }
  return 1;
}

int CQVBourseInfo::FindPosition(const char* text, int flags) const {
  if (!stocks || (uint16_t)marketType == Bourse::Reserved || !text || !*text) return -1;
  int limit = 0;
  const CQVStockPosMap* index = nullptr;
  // When several flags are set the last match wins: Pyjc over Name, Name over Code.
  if (flags & FindFlag::Code) limit = CodeKeyLength, index = &codeMap;
  if (flags & FindFlag::Name) limit = NameKeyLength, index = &nameMap;
  if (flags & FindFlag::Pyjc) limit = PyjcKeyLength, index = &pyjcMap;
  if (!index) return -1;
  char work[WorkBufferSize + 1] = {};
  strncpy(work, text, limit);
  // Cuts a padded code at its first blank, so "2A01  " is looked up as "2a01", the form IndexKey
  // stores.
  if (char* blank = strchr(work, ' ')) *blank = 0;
  ChangeAsciiCase(work, LetterCase::Lower);
  int* cell = index->LookupText(work);
  if (!cell) {
    TrimTrailingSpace(work);
    cell = index->LookupText(work);
  }
  if (!cell) {
    // IndexKey leaves the case of a key ending in a double-byte character, so a name with capital
    // letters can be missed in lower case and found by this retry.
    ChangeAsciiCase(work, LetterCase::Upper);
    cell = index->LookupText(work);
  }
  if (!cell) {
    TrimTrailingSpace(work);
    cell = index->LookupText(work);
  }
  // The cast keeps a found position in 0 to 65535, so a negative answer can only mean not found.
  return cell ? (int)(uint16_t)*cell : -1;
}

// ---------------------------------------------------------------- the answer

int GetMarketAnswerStockCount(const void* data, int length) {
  if (!data || length < (int)sizeof(MarketAnswerHead)) return -1;
  const MarketAnswerHead* head = static_cast<const MarketAnswerHead*>(data);
  if (head->kindCount < 0) return -1;
  // Summed in 64 bits and compared with `length` before the count is read. The count follows the
  // last kind and is fetched by memcpy, as that place need not be aligned.
  long long countAt = (long long)sizeof(MarketAnswerHead) + (long long)head->kindCount * sizeof(KindRecord);
  if (countAt + 4 > length) return -1;
  uint32_t count = 0;
  memcpy(&count, static_cast<const char*>(data) + countAt, 4);
  return (int)(count & 0xFFFF);
}

int GetMarketAnswerSize(const void* data, int length) {
  int count = GetMarketAnswerStockCount(data, length);
  if (count < 0) return 0;
  const MarketAnswerHead* head = static_cast<const MarketAnswerHead*>(data);
  long long size = (long long)sizeof(MarketAnswerHead) + (long long)head->kindCount * sizeof(KindRecord) + 4 +
                   (long long)count * sizeof(AnswerStockRecord);
  // Gives the bytes the answer occupies, which may be fewer than `length`; 0 means malformed or
  // cut short.
  return size <= length ? (int)size : 0;
}

// Reuses the records of instruments the market already had, found by code, so their addresses
// survive the new list. The new list is built apart and put in place by ReplaceList at the end.
int BuildMarketFromAnswer(const void* data, int length, int count, CQVBourseInfo** out, BuildProgressObserver observer,
                          int takeVolume) {
  if (!data || length < (int)sizeof(MarketAnswerHead)) return 0;
  const MarketAnswerHead* head = static_cast<const MarketAnswerHead*>(data);
  CQVBourseInfo* record = GetBourseInfoOfType(head->type);
  if (!record) {
    record = new CQVBourseInfo(head->type);
    if (!AddBourseInfo(record)) {
      LogUnknownMarket(*record);
      delete record;
      return 0;
    }
  }
  // The head, its kinds and the announced instruments must lie within the
  // bytes received.
  int kindsEnd = (int)sizeof(MarketAnswerHead) + (head->kindCount > 0 ? head->kindCount : 0) * (int)sizeof(KindRecord);
  if (head->date <= 0 || head->kindCount < 1 || head->kindCount > MaxAnswerKinds || kindsEnd + 4 > length) return 0;
  const KindRecord* receivedKinds = reinterpret_cast<const KindRecord*>(head + 1);
  const KindRecord& lastKind = receivedKinds[head->kindCount - 1];
  // The last kind ends where the list ends: firstIndex 1200 with stockCount 300 announces 1500
  // instruments.
  int announced = lastKind.firstIndex + lastKind.stockCount;
  if (announced <= 0) return 0;
  if (count < 0 || (long long)kindsEnd + 4 + (long long)count * (long long)sizeof(AnswerStockRecord) > length) return 0;

  record->CopyHeader(head);
  TrimDisplayNames(*record);
  int taken = count < announced ? count : announced;
  // With no instrument to take, the header has been renewed, the old list stays and `out` is not
  // written.
  if (taken <= 0) return 1;
  // Must precede the loop: it empties the key maps that AddStockKeys fills again, while the old
  // records stay available for FindAndDetach.
  if (!record->EnsureStockCount(taken)) return 0;

  const AnswerStockRecord* received =
      reinterpret_cast<const AnswerStockRecord*>(static_cast<const char*>(data) + kindsEnd + 4);
  std::vector<StockUserInfo*> list;
  list.reserve(taken);
  for (int j = 0; j < taken; ++j) {
    const AnswerStockRecord& source = received[j];
    StockUserInfo* stock = record->FindAndDetach(&source.codeInfo, true);
    if (!stock) stock = record->IsBlockMarket() ? new StockUserBlock : new StockUserInfo;
    list.push_back(stock);
    stock->codeInfo = source.codeInfo;
    memcpy(stock->name, source.name, sizeof stock->name);
    // The letters are derived from the new name and must be ready before AddStockKeys indexes
    // them.
    MakeStockPyjc(stock->name, stock->pyjc);
    stock->prevClose = source.prevClose;
    stock->fiveDayVolume = takeVolume ? source.fiveDayVolume : 0;
    // `j` equals the record's place in `list`, so the keys are right once ReplaceList has made
    // that list the market's.
    record->AddStockKeys(stock->codeInfo.GetCode(), stock->GetName(), stock->GetPyjc(), j);
    // A false answer stops after the current instrument. The shorter list still replaces the old
    // one, and the result is 1.
    if (observer && !observer(j, taken, j == 0, "")) break;
  }
  if (out) *out = record;
  record->ReplaceList(list);
  return 1;
}

// ---------------------------------------------------------------- market files

int LoadMarketFile(CQVBourseInfo* record) {
  if (!record) return 0;
  CFile file;
  if (!file.Open(GetMarketFilePath(record, "int"), CFile::modeReadWrite | CFile::shareDenyNone)) return 0;
  ULONGLONG fileLength = file.GetLength();
  int version = 0;
  uint32_t count = 0;
  const ULONGLONG recordsAt = 4 + sizeof(BourseBlock) + 4;
  if (fileLength <= 8 || file.Read(&version, 4) != 4 || version != MarketFileVersion || fileLength < recordsAt)
    return 0;  // a file of another version stays as it is
  BourseBlock block;
  if (file.Read(&block, sizeof block) != sizeof block || file.Read(&count, 4) != 4) return 0;
  if (block.kindCount < 0 || block.kindCount > KindSlotCount) return 0;
  const int recordSize = record->GetRecordSize();
  ULONGLONG available = (fileLength - recordsAt) / recordSize;
  // A count beyond what the file holds is cut: 100 announced with bytes for 80 records gives 80.
  if (count > available) count = (uint32_t)available;
  record->Block() = block;
  if (!record->EnsureStockCount((int)count)) return 1;
  std::vector<char> image(recordSize);
  // Has the same type as the list's records, so the block name can be read into it.
  StockUserInfo* scratch = record->IsBlockMarket() ? new StockUserBlock : new StockUserInfo;
  for (int position = 0; position < (int)(count & 0xFFFF); ++position) {
    if (file.Read(image.data(), recordSize) != (UINT)recordSize) break;
    ReadRecordImage(image.data(), *scratch, record->IsBlockMarket());
    StockUserInfo* stock = record->GetStock(position);
    // The image has been read by now, so skipping an empty place keeps file and positions in step.
    if (!stock) continue;
    stock->Copy(scratch);
    record->AddStockKeys(scratch->codeInfo.GetCode(), FixedText(scratch->name, sizeof scratch->name),
                         scratch->GetPyjc(), position);
  }
  delete scratch;
  return 1;
}

// The file is written under a temporary name (which the "*.int" search of
// ReadStockByFile does not see) and takes the market file's name only once
// it is whole: a write the disk refuses answers 0 and leaves the previous
// file, if any, as it was.
int SaveMarketFile(const CQVBourseInfo* record) {
  if (!record) return 0;
  const uint32_t count = record->stocks ? (uint32_t)record->stocks->size() : 0;
  const int recordSize = record->GetRecordSize();
  std::vector<char> images((size_t)recordSize * count);
  for (uint32_t position = 0; position < count; ++position) {
    // An empty place is written as a blank plain record, so the instruments after it keep their
    // positions in the file.
    StockUserInfo blank;
    const StockUserInfo* stock = (*record->stocks)[position];
    WriteRecordImage(stock ? *stock : blank, images.data() + (size_t)position * recordSize,
                     stock && record->IsBlockMarket());
  }
  // version, the market's block, the count, the records
  std::vector<char> bytes(4 + sizeof(BourseBlock) + 4 + images.size());
  const int version = MarketFileVersion;
  memcpy(bytes.data(), &version, 4);
  memcpy(bytes.data() + 4, static_cast<const BourseBlock*>(record), sizeof(BourseBlock));
  memcpy(bytes.data() + 4 + sizeof(BourseBlock), &count, 4);
  if (!images.empty()) memcpy(bytes.data() + 8 + sizeof(BourseBlock), images.data(), images.size());
  if (!WriteWholeFile(GetMarketFilePath(record, "int"), bytes.data(), (UINT)bytes.size())) return 0;
  // Without a list the file holds the market's block and no instrument.
  return record->stocks ? 1 : 0;
}

int SaveMarketFileOfType(short type) { return SaveMarketFile(GetBourseInfoOfType(type)); }

void ReadStockByFile(const char* folder) {
  CString path = folder && *folder ? CString(folder) : GetSystemPath(FolderKind::InitDat);
  if (path.Right(1) != "\\") path += "\\";
  WIN32_FIND_DATA entry;
  HANDLE find = FindFirstFile(path + "*.int", &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      // Takes the leading number of the file name as the market type: "4352.int" gives 0x1100. A
      // name without leading digits gives 0 and is passed over.
      int number = atoi(entry.cFileName);
      if ((number & 0xFFFF) == 0) continue;
      short type = (short)number;
      CQVBourseInfo* record = GetBourseInfoOfType(type);
      if (!record) {
        record = new CQVBourseInfo(type);
        if (!AddBourseInfo(record)) {
          delete record;
          continue;
        }
      }
      LoadMarketFile(record);
      // Runs after the load, which may have replaced the market's kinds with those of the file.
      AssignKindCommandIds(type);
    } while (FindNextFile(find, &entry));
    FindClose(find);
  }
  SetupAllKinds(0x1140);
}

int CollectStockList(std::vector<StockUserInfo*>* list, uint16_t marketClass) {
  int counted = 0;
  for (CQVBourseInfo* record : AllBourseInfo()) {
    uint16_t bourse = GetMarketBourse(record->marketType);
    if (bourse == Bourse::Reserved || bourse == Bourse::Blocks || !record->stocks) continue;
    if (marketClass != 0 && GetMarketClass(record->marketType) != marketClass) continue;
    for (StockUserInfo* stock : *record->stocks) {
      if (!stock) continue;
      if (list) list->push_back(stock);
      else ++counted;
    }
  }
  // With a list the result is its whole size, including entries it held before the call. The
  // records still belong to their markets.
  return list ? (int)list->size() : counted;
}
