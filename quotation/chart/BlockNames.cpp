// The block operations of the chart settings: a block's instruments, the
// names of the blocks of a kind, membership and the edits of a block and
// its ini entries. Block names come from users and from the downloaded
// block.def: a name that could leave the block folder or is not a plain
// file name is refused (IsValidBlockName) and no file is touched for it.
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

#include <vector>

#include "platform/paths.h"
#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/config/StandardConfig.h"
#include "quotation/foundation/helpers/BlockFiles.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/foundation/stocks/Pinyin.h"
#include "quotation/foundation/stocks/StockManager.h"

namespace {

constexpr char SelfBlock[] = "自选板块";
constexpr char UserSection[] = "自定义板块";
constexpr char ConditionBlock[] = "条件选股";
// A block file is a 4-byte magic followed by entries of this size, each the raw bytes of a
// CodeInfo: three stocks take 4 + 3 * 8 = 28 bytes.
constexpr int EntrySize = 8;

enum EditMode { AddEmptyKey = 2, DeleteEverywhere = 3, DeleteInSection = 4 };

CString BlockFolder() { return GetSystemPath(FolderKind::Block); }

CString Trimmed(const char* name) {
  CString text = name ? name : "";
  text.Trim();
  return text;
}

bool ReadFile(const CString& path, std::vector<char>& bytes) { return ReadWholeFile(path, bytes); }

// Fewer than four bytes fill just the first part of the value and the rest stays zero.
int32_t FirstInt(const std::vector<char>& bytes) {
  int32_t value = 0;
  memcpy(&value, bytes.data(), bytes.size() < 4 ? bytes.size() : 4);
  return value;
}

// Rewrites a block of the older layout (165, then 12-byte entries with the
// code at bytes 2 to 7) in the current one through a temporary file, so a
// failure leaves the old file whole. Codes no market knows are dropped.
bool ConvertOldBlock(const CString& path, const std::vector<char>& old) {
  constexpr int OldEntrySize = 12;
  // The division drops an incomplete last entry: 45 bytes give (45 - 4) / 12 = 3 entries.
  const int count = (static_cast<int>(old.size()) - 4) / OldEntrySize;
  std::vector<char> converted(4);
  int32_t magic = BlockFileMagic;
  memcpy(converted.data(), &magic, 4);
  for (int i = 0; i < count; ++i) {
    CodeInfo key;
    memset(&key, 0, sizeof key);  // code type 0: any market
    memcpy(key.code, old.data() + 4 + i * OldEntrySize + 2, sizeof key.code);
    StockUserInfo* stock = GetStockByCodeInfo(&key, 0);
    if (!stock) continue;
    // The entry is taken from the stock that was found, because the lookup key has code type 0 and
    // the current layout stores the real type.
    const char* bytes = reinterpret_cast<const char*>(&stock->codeInfo);
    converted.insert(converted.end(), bytes, bytes + EntrySize);
  }
  return WriteWholeFile(path, converted.data(), static_cast<UINT>(converted.size()));
}

}  // namespace

bool CPublicData::IsValidBlockName(const char* name) {
  CString text = Trimmed(name);
  // The length counts bytes, not characters. Refusing a leading dot also rules out ".." as a name.
  if (text.IsEmpty() || text.GetLength() > 64 || text[0] == '.') return false;
  for (int i = 0; i < text.GetLength(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F || strchr("\\/:*?\"<>|", c)) return false;
    // A GBK lead byte carries a trail byte that may look like a separator.
    if (c >= 0x81 && c <= 0xFE && i + 1 < text.GetLength()) ++i;
  }
  return true;
}

CString CPublicData::GetBlockDefPath(bool system) { return BlockFolder() + (system ? "block.def" : "UsrDefblock.def"); }

// Works in two ways. With testOnly and a code it answers 1 or 0 for membership, without looking
// any stock up. Otherwise it appends the known stocks and their names to whichever outputs are
// given and returns how many it found, which may be fewer than the file's entries.
int CPublicData::LoadBlockStocks(std::vector<StockUserInfo*>* stocks, const char* name, bool testOnly,
                                 const CodeInfo* code, CStringArray* names) {
  if (!IsValidBlockName(name)) return 0;
  CString path = GetBlockFilePath(name);
  std::vector<char> bytes;
  if (!ReadFile(path, bytes) || bytes.empty()) return 0;
  // A file in the older layout is recognised by its first two bytes, rewritten in place and read
  // again, since the buffer still holds the old bytes. So even a membership test can change the
  // file on disk.
  if (bytes.size() < 4 || FirstInt(bytes) != BlockFileMagic) {
    int16_t head = 0;
    memcpy(&head, bytes.data(), bytes.size() < 2 ? bytes.size() : 2);
    if (head != OldBlockFileMagic) return 0;
    if (!ConvertOldBlock(path, bytes)) return 0;
    if (!ReadFile(path, bytes) || bytes.size() < 4 || FirstInt(bytes) != BlockFileMagic) return 0;
  }
  const int count = (static_cast<int>(bytes.size()) - 4) / EntrySize;
  // Membership compares the raw eight bytes, so the code type has to match as well as the text,
  // and case counts.
  if (testOnly && code) {
    for (int i = 0; i < count; ++i)
      if (memcmp(bytes.data() + 4 + i * EntrySize, code, EntrySize) == 0) return 1;
    return 0;
  }
  int found = 0;
  for (int i = 0; i < count; ++i) {
    CodeInfo key;
    memcpy(&key, bytes.data() + 4 + i * EntrySize, EntrySize);
    StockUserInfo* stock = GetStockByCodeInfo(&key, 0);
    if (!stock) continue;
    if (stocks) stocks->push_back(stock);
    if (names) names->Add(stock->GetName());
    ++found;
  }
  return found;
}

int CPublicData::GetBlockNames(int kind, CStringArray* names, const char* search) {
  // Just the low four bits choose the kind: 241 is 0xF1 and gives 1, 242 gives 2 and 243 gives 3,
  // so the short and long forms are equivalent.
  switch (kind & 0xF) {
    case 241 & 0xF: {
      // The count starts at 1 for the self block, which is listed first whether or not the ini has
      // it; the loop skips its key so that it does not appear twice.
      int count = 1;
      if (names) names->Add(SelfBlock);
      CStringArray keys;
      ReadIniKeys(UserSection, keys, GetBlockDefPath(false));
      for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
        if (keys[i].CompareNoCase(SelfBlock) == 0) continue;
        if (names) names->Add(keys[i]);
        ++count;
      }
      return count;
    }
    case 242 & 0xF: {
      int count = 0;
      CString path = GetBlockDefPath(true);
      CStringArray sections;
      ReadIniKeys(nullptr, sections, path);
      for (INT_PTR s = 0; s < sections.GetSize(); ++s) {
        // The user section is left out here, because its blocks belong to the first kind.
        if (sections[s] == UserSection) continue;
        CStringArray keys;
        ReadIniKeys(sections[s], keys, path);
        for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
          if (names) names->Add(keys[i]);
          ++count;
        }
      }
      return count;
    }
    case 243 & 0xF: {
      if (names) names->Add(SelfBlock);
      // A search ends with 1 at the first match, leaving names filled up to that point.
      if (search && CString(SelfBlock).CompareNoCase(search) == 0) return 1;
      WIN32_FIND_DATAA data;
      HANDLE find = FindFirstFileA(BlockFolder() + "*.*", &data);
      if (find == INVALID_HANDLE_VALUE) return names ? static_cast<int>(names->GetSize()) : 0;
      do {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        CString file = data.cFileName;
        int dot = file.Find('.');
        // The extension starts after the first dot, so "a.blk" is taken while "a.b.blk" has the
        // extension "b.blk" and is passed over.
        if (dot < 0 || file.Mid(dot + 1).CompareNoCase("blk") != 0) continue;
        CString block = file.Left(dot);
        if (block.IsEmpty() || block == ConditionBlock || block == SelfBlock) continue;
        if (search && block.CompareNoCase(search) == 0) {
          // The search handle has to be closed on this early way out too.
          FindClose(find);
          return 1;
        }
        if (names) names->Add(block);
      } while (FindNextFileA(find, &data));
      FindClose(find);
      // The answer is the size of the array, including anything the caller had put in it. Without
      // an array, a search that finds nothing gives 0.
      return names ? static_cast<int>(names->GetSize()) : 0;
    }
    default:
      return 0;
  }
}

bool CPublicData::IsUserBlock(const char* name) {
  CString text = name ? name : "";
  if (text.IsEmpty()) return false;
  CStringArray names;
  // The self block is part of this list even when the ini has no key for it, so it counts as a
  // user block.
  GetBlockNames(241, &names, nullptr);
  for (INT_PTR i = 0; i < names.GetSize(); ++i)
    if (names[i].CompareNoCase(text) == 0) return true;
  return false;
}

int CPublicData::FindBlocksContaining(const StockUserInfo* stock, CStringArray& result, const char* group) {
  if (!stock) return 0;
  CStringArray candidates;
  // With a group, the candidates are its keys in the system and user definitions together; without
  // one, they are the self block and the block files in the folder.
  if (group && *group) {
    ReadIniKeys(group, candidates, GetBlockDefPath(true));
    CStringArray user;
    ReadIniKeys(group, user, GetBlockDefPath(false));
    candidates.Append(user);
  } else {
    GetBlockNames(243, &candidates, nullptr);
  }
  for (INT_PTR i = 0; i < candidates.GetSize(); ++i)
    if (LoadBlockStocks(nullptr, candidates[i], true, &stock->codeInfo, nullptr)) result.Add(candidates[i]);
  // Matches are appended, so the number includes entries that result held before the call.
  return static_cast<int>(result.GetSize());
}

int CPublicData::AppendToBlock(const char* name, const std::vector<const StockUserInfo*>& stocks, bool create) {
  CString path = GetBlockFilePath(name);
  std::vector<char> bytes;
  bool exists = ReadFile(path, bytes);
  if (!exists && !create) return 0;
  // A file with another header is refused, so that 8-byte entries are not added behind the older
  // 12-byte ones.
  if (bytes.size() > 2 && FirstInt(bytes) != BlockFileMagic) return 0;
  // The "r+b" mode keeps what an existing file holds, whereas "w+b" would empty it.
  FILE* file = fopen(platform::NativePath(path).c_str(), exists ? "r+b" : "w+b");
  if (!file) return 0;
  fseek(file, 0, SEEK_END);
  // An empty file, such as ModifyBlockFile leaves for a new block, gets its magic here before the
  // first entry.
  if (bytes.empty()) {
    int32_t magic = BlockFileMagic;
    fwrite(&magic, 4, 1, file);
  }
  // The file is closed before the loop because LoadBlockStocks reads it again by its path and must
  // find the header there.
  fclose(file);
  for (const StockUserInfo* stock : stocks) {
    // Each entry is written and closed before the next test, so a stock that occurs twice in the
    // input is stored once.
    if (!stock || LoadBlockStocks(nullptr, name, true, &stock->codeInfo, nullptr)) continue;
    file = fopen(platform::NativePath(path).c_str(), "ab");
    if (!file) return 0;
    fwrite(&stock->codeInfo, EntrySize, 1, file);
    fclose(file);
  }
  return 1;
}

// Operation 0 adds the first stock to an existing block, 1 adds a whole list and creates the file
// if needed, 2 makes or empties a block, 3 deletes it, and 4 and 5 remove or add its key in a
// group. An invalid name is refused before any message is sent or file touched.
int CPublicData::ModifyBlockFile(const char* name, int operation, const std::vector<const StockUserInfo*>* stocks,
                                 const char* group, bool system) {
  if (!IsValidBlockName(name)) return 0;
  CString block = Trimmed(name);
  CString ini = GetBlockDefPath(system);
  // The frames hear that a block changes.
  CQVBaseMainFrame* frame = GetBaseMainFrame(nullptr);
  // SendMessage returns after the window has handled the message, so the receiver runs while the
  // block is still unchanged.
  if (HWND window = frame ? frame->GetFrameHwnd() : nullptr)
    SendMessage(window, RegisteredMessage(MessageId::CompileData), 45, 0);
  const bool hasGroup = group && *group;
  switch (operation) {
    case 0: {
      if (!stocks || stocks->empty() || !stocks->front()) return 0;
      std::vector<const StockUserInfo*> one{stocks->front()};
      return AppendToBlock(block, one, false) ? 1 : 0;
    }
    case 1:
      if (!stocks) return 0;
      AppendToBlock(block, *stocks, true);
      // The answer is the number of stocks handed in, those already in the block included.
      return static_cast<int>(stocks->size());
    case 2: {
      if (hasGroup) EditIniKey(block, group, ini, AddEmptyKey, nullptr, nullptr);
      // Opening with "wb" creates the file or cuts it to zero length; the magic follows with the
      // first AppendToBlock.
      FILE* file = fopen(platform::NativePath(GetBlockFilePath(block)).c_str(), "wb");
      if (!file) return 0;
      fclose(file);
      return 1;
    }
    case 3:
      DeleteFileA(GetBlockFilePath(block));
      // The key is removed from the user definitions whatever the system argument says.
      EditIniKey(block, nullptr, GetBlockDefPath(false), DeleteEverywhere, nullptr, nullptr);
      return 1;
    case 4:
      // Here and in operation 5 just the ini entry changes: the block file stays as it is, and the
      // answer is 0.
      if (hasGroup) EditIniKey(block, group, ini, DeleteInSection, nullptr, nullptr);
      return 0;
    case 5:
      if (hasGroup) EditIniKey(block, group, ini, AddEmptyKey, nullptr, nullptr);
      return 0;
    default:
      return 0;
  }
}

// ---- block.def and its kept copy

namespace {

constexpr char KeptSuffix[] = ".def";
constexpr char UserBlockInfoFile[] = "UsrblockInfo.dat";
constexpr uint16_t BlockKindType = 0x1401;
constexpr char BlockKindName[] = "热门板块报价表";

// The modification time stands for the creation time of the kept copy: the
// file system keeps no settable creation time.
bool FileTime(const CString& path, struct timespec& time) {
  struct stat status;
  if (stat(platform::NativePath(path).c_str(), &status) != 0) return false;
  time = status.st_mtim;
  return true;
}

void LogFailure(int line, const char* text) {
  CString entry;
  entry.Format("模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s", "DrawBaseLib", "PublicData", line, text);
  WriteRunLog(entry);
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
  // Nanoseconds count as well, so a rewrite within the same second is still noticed.
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Every key of every section with an empty value, in file order.
std::string NamesOnly(const CString& path) {
  std::string text;
  CStringArray sections;
  ReadIniKeys(nullptr, sections, path);
  for (int i = 0; i < sections.GetSize(); ++i) {
    text += "[" + std::string(sections[i]) + "]\r\n";
    CStringArray keys;
    ReadIniKeys(sections[i], keys, path);
    for (int n = 0; n < keys.GetSize(); ++n) text += std::string(keys[n]) + "=\r\n";
  }
  return text;
}

}  // namespace

// Strips block.def down to section and key names and keeps the full text as block.def.def. Equal
// modification times mark a finished clean: the last step gives the kept copy the time of the new
// block.def, so the next call returns at once until block.def is replaced. Each path answers 1,
// failures included.
int CPublicData::CleanBlockDefinitions() {
  const CString current = GetBlockDefPath(true);
  const CString kept = current + KeptSuffix;
  struct timespec currentTime {
  }, keptTime{};
  const bool hasCurrent = FileTime(current, currentTime);
  const bool hasKept = FileTime(kept, keptTime);
  if (hasCurrent && hasKept && SameTime(currentTime, keptTime)) return 1;
  // The new names are read before anything moves, and block.def is written
  // whole under its name at the end: an interrupted clean leaves either the
  // old file or the kept copy to clean from next time.
  if (hasCurrent) {
    // MoveFile does not replace an existing target, so the earlier kept copy has to go first.
    DeleteFileA(kept);
    MoveFileA(current, kept);
  } else if (!hasKept) {
    // With neither file there is nothing to clean, so both definition files are created empty.
    platform::ReplaceFileContents(platform::NativePath(current), std::string());
    platform::ReplaceFileContents(platform::NativePath(BlockFolder() + UserBlockInfoFile), std::string());
    return 1;
  }
  platform::ReplaceFileContents(platform::NativePath(BlockFolder() + UserBlockInfoFile), std::string());
  // If this write fails, the kept copy is still there, and a later call that finds no block.def
  // builds from it.
  if (!platform::ReplaceFileContents(platform::NativePath(current), NamesOnly(kept))) return 1;
  struct timespec made {};
  bool ok = FileTime(current, made);
  if (ok) {
    // The first slot is the access time, which UTIME_OMIT leaves alone; the second sets the
    // modification time that the check at the top compares.
    struct timespec times[2] = {{0, UTIME_OMIT}, made};
    ok = utimensat(AT_FDCWD, platform::NativePath(kept).c_str(), times, 0) == 0;
  }
  if (!ok) {
    CString cause;
    cause.Format("File:%s, cause:%d, Oserror:%d", (const char*)kept, 0, errno);
    LogFailure(783, cause);
  }
  return 1;
}

// ---- the block market

namespace {

int PackedFileDate(const CString& path, bool& ok) {
  struct timespec time {};
  ok = FileTime(path, time);
  if (!ok) return 0;
  time_t seconds = time.tv_sec;
  struct tm local {};
  localtime_r(&seconds, &local);
  // tm_year counts from 1900 and tm_mon from 0: the fields 100, 0 and 9 give 2000 * 10000 + 1 *
  // 100 + 9 = 20000109. The result has day precision in local time, so two changes on one day look
  // alike.
  return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

void SetBlockRecord(CQVBourseInfo* market, int position, const CString& name) {
  StockUserInfo* record = market->GetStock(position);
  if (!record) return;
  CString code;
  // The code is made from the position: 0 gives BK0001 and 41 gives BK0042. The remainder keeps it
  // at four digits, so position 9999 gives BK0000.
  code.Format("BK%04d", (position + 1) % 10000);
  memset(&record->codeInfo, 0, sizeof record->codeInfo);
  record->codeInfo.type = static_cast<short>(market->marketType | 1);
  memcpy(record->codeInfo.code, (const char*)code, sizeof record->codeInfo.code);
  // The cast holds just for the block market, whose records are StockUserBlock; its blockName
  // field is filled from the uncut name.
  if (market->IsBlockMarket()) {
    StockUserBlock* block = static_cast<StockUserBlock*>(record);
    SetFixedText(block->blockName, sizeof block->blockName, name);
  }
  SetFixedText(record->name, sizeof record->name, name.Left(sizeof record->name));
  memset(record->pyjc, 0, sizeof record->pyjc);
  // The last argument packs two numbers, 8 in the upper half and the name's length in bytes in the
  // lower: a 12-byte name gives 0x0008000C.
  MakePyjc(name, record->pyjc, (8 << 16) | (name.GetLength() & 0xFFFF));
  record->prevClose = 0;
  record->fiveDayVolume = 0;
  // The keys are added last because they take the pyjc text made just above.
  market->AddStockKeys(code, name, record->pyjc, position);
}

// Describes the whole market as one kind starting at index 0. It copies stockCount, so it has to
// run again whenever records are added; both callers do so as their last step.
void SetBlockKind(CQVBourseInfo* market) {
  market->kindCount = 1;
  KindRecord& kind = market->kinds[0];
  memset(&kind, 0, sizeof kind);
  SetFixedText(kind.name, sizeof kind.name, BlockKindName);
  kind.type = static_cast<short>(BlockKindType);
  kind.stockCount = static_cast<uint16_t>(market->stockCount);
  kind.firstIndex = 0;
  kind.priceUnit = 1;
  kind.sections[0] = -1;
  SetFixedText(market->kindNames[0], sizeof market->kindNames[0], BlockKindName);
}

CString BlockRecordName(const StockUserInfo* record) { return record ? record->GetName() : CString(); }

}  // namespace

bool CPublicData::BuildBlockMarket(bool rebuild) {
  const CString user = GetBlockDefPath(false);
  CString self;
  // Makes sure the self block has a key in the user definitions, with "-" as a value that is not
  // empty.
  if (!::ReadIniString(UserSection, SelfBlock, self, user) || self.IsEmpty())
    ::WriteIniString(UserSection, SelfBlock, "-", user);
  CQVBourseInfo* market = GetBourseInfo(static_cast<short>(Bourse::Blocks));
  if (!market) return false;
  StockListRebuild listRebuild;  // the views' block records are looked up again
  bool dated = false;
  const int date = PackedFileDate(GetBlockDefPath(true), dated);
  if (dated && !rebuild) {
    // Same day and a filled market: the records stay and just the missing user blocks are added.
    // The result is then that of AppendUserBlocks, where false can simply mean that nothing was
    // new.
    if (date == market->date && market->stockCount > 0) return AppendUserBlocks(market);
    if (date != market->date) market->ClearStocks();
  }
  if (dated) {
    // The date is stored before the build. If the build then yields no stocks, the stockCount test
    // above keeps the next call from taking the market as finished.
    market->date = date;
  } else {
    LogFailure(527, "得到时间错误");
  }
  // This serves the case where block.def has no readable time: a list built earlier is kept,
  // unless a rebuild was asked for.
  if (!rebuild && market->stockCount > 0) return true;
  market->ClearStocks();
  CStringArray names;
  GetBlockNames(243, &names, nullptr);
  if (names.GetSize() == 0) return false;
  // The records have to exist before the loop, because SetBlockRecord fills what GetStock returns
  // and skips a position without a record.
  if (!market->EnsureStockCount(static_cast<int>(names.GetSize()))) return false;
  for (int i = 0; i < names.GetSize(); ++i) SetBlockRecord(market, i, names[i]);
  SetBlockKind(market);
  return true;
}

bool CPublicData::AppendUserBlocks(CQVBourseInfo* market) {
  if (!market) return false;
  CStringArray names;
  GetBlockNames(241, &names, nullptr);
  std::vector<CString> fresh;
  for (int i = 0; i < names.GetSize(); ++i) {
    bool present = false;
    // Names are compared by their first 32 bytes, so two that differ only after that count as the
    // same block.
    for (int n = 0; n < market->stockCount && !present; ++n)
      present = BlockRecordName(market->GetStock(n)).Left(32) == names[i].Left(32);
    if (!present) fresh.push_back(names[i]);
  }
  if (fresh.empty()) return false;
  // The old count is taken before the list grows, so new records follow the existing ones, whose
  // positions and codes stay: with 40 records, two new blocks go to positions 40 and 41 as BK0041
  // and BK0042.
  const int first = market->stockCount;
  if (!market->stocks) return false;
  market->GrowStockList(first + static_cast<int>(fresh.size()));
  for (size_t i = 0; i < fresh.size(); ++i) SetBlockRecord(market, first + static_cast<int>(i), fresh[i]);
  SetBlockKind(market);
  return true;
}
