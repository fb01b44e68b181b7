// Block files.
#include "quotation/foundation/helpers/BlockFiles.h"

#include <stdio.h>
#include <string.h>

#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/StockManager.h"

namespace {

// Turns block files into raw records or instrument pointers. Both readers build the path from the
// block name, load the whole file, check the leading magic and derive the record count from the
// file size. Only the reader of instruments accepts the older layout: it rewrites the file on
// disk, loads it again and goes on as with a current one.
constexpr int RecordSize = 8;
constexpr int OldRecordSize = 12;
constexpr int HeadSize = 4;
constexpr const char* SourceName = "BlockFiles";

int32_t FirstWord(const std::vector<char>& bytes) {
  int32_t value = 0;
  // Bytes absent from a file shorter than four stay zero, so the comparison with the magic is
  // defined for it too.
  memcpy(&value, bytes.data(), bytes.size() < 4 ? bytes.size() : 4);
  return value;
}

// Rewrites a file of the older layout in the current one: a known code
// takes the key the instrument tables know, an unknown one keeps its code.
bool ConvertOldBlockFile(const CString& path, const std::vector<char>& old) {
  // The division drops an incomplete last record: 30 old bytes give (30 - 4) / 12 = 2 records,
  // written as 4 + 2 * 8 = 20 bytes.
  int count = ((int)old.size() - HeadSize) / OldRecordSize;
  std::vector<char> converted(HeadSize + (size_t)(count > 0 ? count : 0) * RecordSize);
  int32_t magic = BlockFileMagic;
  memcpy(converted.data(), &magic, HeadSize);
  for (int i = 0; i < count; ++i) {
    CodeInfo key;
    // The whole key is cleared first, because for an unknown code everything but the code is
    // written out as zero.
    memset(&key, 0, sizeof key);
    memcpy(key.code, old.data() + HeadSize + i * OldRecordSize + 2, sizeof key.code);
    if (StockUserInfo* known = GetStockByCodeInfo(&key, 0)) key = known->codeInfo;
    memcpy(converted.data() + HeadSize + i * RecordSize, &key, RecordSize);
  }
  return WriteWholeFile(path, converted.data(), (UINT)converted.size());
}

}  // namespace

void* GlobalMemBuffer::Alloc(int size) {
  // The old block goes first, so pointers from an earlier call are dead even when this one returns
  // null.
  Free();
  if (size < 1) return nullptr;
  handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (SIZE_T)size);
  return handle ? GlobalLock(handle) : nullptr;
}

void GlobalMemBuffer::Free() {
  if (!handle) return;
  GlobalUnlock(handle);
  GlobalFree(handle);
  handle = nullptr;
}

void TraceFailure(const char* text, const char* sourceFile, int line) {}

CString GetBlockFilePath(const char* name) {
  CString trimmed = name ? name : "";
  trimmed.Trim();
  if (trimmed.IsEmpty()) return CString();
  return GetSystemPath(FolderKind::Block) + trimmed + ".blk";
}

int ReadBlockCodes(GlobalMemBuffer& buffer, const char* name) {
  CString path = GetBlockFilePath(name);
  if (path.IsEmpty()) return 0;
  std::vector<char> bytes;
  if (!ReadWholeFile(path, bytes) || bytes.size() < 5) return 0;
  if (FirstWord(bytes) != BlockFileMagic) {
    TraceFailure("板块格式不对", SourceName, __LINE__);
    return 0;
  }
  int count = ((int)bytes.size() - HeadSize) / RecordSize;
  if (count < 1) return 0;
  void* records = buffer.Alloc(count * RecordSize);
  if (!records) {
    TraceFailure("memeroy out", SourceName, __LINE__);
    return 0;
  }
  // The block stays locked on return; Free unlocks it, so the buffer object must outlive any use
  // of the records.
  memcpy(records, bytes.data() + HeadSize, (size_t)count * RecordSize);
  return count;
}

int ReadBlockStocks(std::vector<StockUserInfo*>* stocks, const char* name) {
  CString path = GetBlockFilePath(name);
  if (path.IsEmpty()) return 0;
  std::vector<char> bytes;
  if (!ReadWholeFile(path, bytes) || bytes.empty()) return 0;
  if (FirstWord(bytes) != BlockFileMagic) {
    // The older magic has only 16 bits; the two bytes after it belong to other data and would
    // spoil a 32-bit comparison.
    int16_t head = 0;
    memcpy(&head, bytes.data(), bytes.size() < 2 ? bytes.size() : 2);
    if (head != OldBlockFileMagic || !ConvertOldBlockFile(path, bytes)) return 0;
    // The bytes in memory still hold 12-byte records, so the converted file must be loaded before
    // counting in steps of 8.
    if (!ReadWholeFile(path, bytes) || bytes.empty()) return 0;
  }
  int count = ((int)bytes.size() - HeadSize) / RecordSize;
  int resolved = 0;
  for (int i = 0; i < count; ++i) {
    CodeInfo key;
    memcpy(&key, bytes.data() + HeadSize + i * RecordSize, RecordSize);
    StockUserInfo* stock = GetStockByCodeInfo(&key, 1);
    // Unknown codes are appended as well, which keeps the appended entries in step with the file's
    // records and equal to the returned number.
    if (stocks) stocks->push_back(stock);
    ++resolved;
  }
  return resolved;
}
