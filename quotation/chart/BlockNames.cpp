// The block operations of the chart settings: a block's instruments, the
// names of the blocks of a kind, membership and the edits of a block and
// its ini entries. Block names come from users and from the downloaded
// block.def: a name that could leave the block folder or is not a plain
// file name is refused (IsValidBlockName) and no file is touched for it.
#include <stdio.h>
#include <string.h>

#include <vector>

#include "platform/paths.h"
#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/config/StandardConfig.h"
#include "quotation/foundation/helpers/BlockFiles.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/foundation/stocks/StockManager.h"

namespace {

constexpr char SelfBlock[] = "自选板块";
constexpr char UserSection[] = "自定义板块";
constexpr char ConditionBlock[] = "条件选股";
constexpr int EntrySize = 8;

enum EditMode { AddEmptyKey = 2, DeleteEverywhere = 3, DeleteInSection = 4 };

CString BlockFolder() { return GetSystemPath(FolderKind::Block); }

CString Trimmed(const char* name) {
  CString text = name ? name : "";
  text.Trim();
  return text;
}

bool ReadFile(const CString& path, std::vector<char>& bytes) { return ReadWholeFile(path, bytes); }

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
    const char* bytes = reinterpret_cast<const char*>(&stock->codeInfo);
    converted.insert(converted.end(), bytes, bytes + EntrySize);
  }
  CString temporary = path + ".tmp";
  CFile file;
  if (!file.Open(temporary, CFile::modeCreate | CFile::modeWrite)) return false;
  try {
    file.Write(converted.data(), static_cast<UINT>(converted.size()));
    file.Close();
  } catch (CException* error) {
    error->Delete();
    file.Abort();
    DeleteFileA(temporary);
    return false;
  }
  if (!MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileA(temporary);
    return false;
  }
  return true;
}

}  // namespace

bool CPublicData::IsValidBlockName(const char* name) {
  CString text = Trimmed(name);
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

int CPublicData::LoadBlockStocks(std::vector<StockUserInfo*>* stocks, const char* name, bool testOnly,
                                 const CodeInfo* code, CStringArray* names) {
  if (!IsValidBlockName(name)) return 0;
  CString path = GetBlockFilePath(name);
  std::vector<char> bytes;
  if (!ReadFile(path, bytes) || bytes.empty()) return 0;
  if (bytes.size() < 4 || FirstInt(bytes) != BlockFileMagic) {
    int16_t head = 0;
    memcpy(&head, bytes.data(), bytes.size() < 2 ? bytes.size() : 2);
    if (head != OldBlockFileMagic) return 0;
    if (!ConvertOldBlock(path, bytes)) return 0;
    if (!ReadFile(path, bytes) || bytes.size() < 4 || FirstInt(bytes) != BlockFileMagic) return 0;
  }
  const int count = (static_cast<int>(bytes.size()) - 4) / EntrySize;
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
  switch (kind & 0xF) {
    case 241 & 0xF: {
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
      if (search && CString(SelfBlock).CompareNoCase(search) == 0) return 1;
      WIN32_FIND_DATAA data;
      HANDLE find = FindFirstFileA(BlockFolder() + "*.*", &data);
      if (find == INVALID_HANDLE_VALUE) return names ? static_cast<int>(names->GetSize()) : 0;
      do {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        CString file = data.cFileName;
        int dot = file.Find('.');
        if (dot < 0 || file.Mid(dot + 1).CompareNoCase("blk") != 0) continue;
        CString block = file.Left(dot);
        if (block.IsEmpty() || block == ConditionBlock || block == SelfBlock) continue;
        if (search && block.CompareNoCase(search) == 0) {
          FindClose(find);
          return 1;
        }
        if (names) names->Add(block);
      } while (FindNextFileA(find, &data));
      FindClose(find);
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
  GetBlockNames(241, &names, nullptr);
  for (INT_PTR i = 0; i < names.GetSize(); ++i)
    if (names[i].CompareNoCase(text) == 0) return true;
  return false;
}

int CPublicData::FindBlocksContaining(const StockUserInfo* stock, CStringArray& result, const char* group) {
  if (!stock) return 0;
  CStringArray candidates;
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
  return static_cast<int>(result.GetSize());
}

int CPublicData::AppendToBlock(const char* name, const std::vector<const StockUserInfo*>& stocks, bool create) {
  CString path = GetBlockFilePath(name);
  std::vector<char> bytes;
  bool exists = ReadFile(path, bytes);
  if (!exists && !create) return 0;
  if (bytes.size() > 2 && FirstInt(bytes) != BlockFileMagic) return 0;
  FILE* file = fopen(platform::NativePath(path).c_str(), exists ? "r+b" : "w+b");
  if (!file) return 0;
  fseek(file, 0, SEEK_END);
  if (bytes.empty()) {
    int32_t magic = BlockFileMagic;
    fwrite(&magic, 4, 1, file);
  }
  fclose(file);
  for (const StockUserInfo* stock : stocks) {
    if (!stock || LoadBlockStocks(nullptr, name, true, &stock->codeInfo, nullptr)) continue;
    file = fopen(platform::NativePath(path).c_str(), "ab");
    if (!file) return 0;
    fwrite(&stock->codeInfo, EntrySize, 1, file);
    fclose(file);
  }
  return 1;
}

int CPublicData::ModifyBlockFile(const char* name, int operation, const std::vector<const StockUserInfo*>* stocks,
                                 const char* group, bool system) {
  if (!IsValidBlockName(name)) return 0;
  CString block = Trimmed(name);
  CString ini = GetBlockDefPath(system);
  // The frames hear that a block changes.
  CQVBaseMainFrame* frame = GetBaseMainFrame(nullptr);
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
      return static_cast<int>(stocks->size());
    case 2: {
      if (hasGroup) EditIniKey(block, group, ini, AddEmptyKey, nullptr, nullptr);
      FILE* file = fopen(platform::NativePath(GetBlockFilePath(block)).c_str(), "wb");
      if (!file) return 0;
      fclose(file);
      return 1;
    }
    case 3:
      DeleteFileA(GetBlockFilePath(block));
      EditIniKey(block, nullptr, GetBlockDefPath(false), DeleteEverywhere, nullptr, nullptr);
      return 1;
    case 4:
      if (hasGroup) EditIniKey(block, group, ini, DeleteInSection, nullptr, nullptr);
      return 0;
    case 5:
      if (hasGroup) EditIniKey(block, group, ini, AddEmptyKey, nullptr, nullptr);
      return 0;
    default:
      return 0;
  }
}
