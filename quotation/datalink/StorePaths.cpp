/*
 * Turns an instrument, a type and a period into a path below two root folders, and reads and trims
 * the history files kept there. The roots load from the profile on the first request and stay
 * cached until ResetStoreRoots. GetStoreFilePath picks the market folder, then a row of the folder
 * tables, then the code and extension, creating table folders on the way. File errors end up in
 * the run log as one formatted line.
 */
#include "quotation/datalink/StorePaths.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "quotation/foundation/config/TextConstants.h"
#include "quotation/foundation/helpers/SystemPaths.h"

namespace store {

namespace {

constexpr const char* RootsSection = "数据读取路径";
constexpr const char* DataRootKey = "盘后数据";
constexpr const char* IntradayRootKey = "盘中数据";
constexpr int ProfileValueLength = 1024;
constexpr int MarketNameLength = 128;
constexpr int CodeLength = 6;
constexpr int ShortCodeSkip = 2;
constexpr int ShortCodeLength = 4;

// Once ready, both roots end in a backslash, so callers append folder names directly.
struct Roots {
  bool ready = false;
  CString data;
  CString intraday;
};
Roots& StoreRoots() {
  static Roots roots;
  return roots;
}

MarketNameSource& NameSource() {
  static MarketNameSource source = nullptr;
  return source;
}

// An empty result tells InitStoreRoots to use its folder under the program path; other values get
// a closing backslash if they lack one.
CString ReadRoot(const CString& profile, const char* key) {
  char value[ProfileValueLength] = {};
  GetPrivateProfileStringA(RootsSection, key, "", value, sizeof value, profile);
  CString root(value);
  root.Trim();
  if (root.IsEmpty()) {
    WritePrivateProfileStringA(RootsSection, key, "", profile);
  } else if (root.Right(1) != "\\") {
    root += "\\";
  }
  return root;
}

// Building a path therefore also creates its folder on disk, even when the caller just wants to
// read.
void AddFolder(CString& path, const char* folder) {
  path += folder;
  CreateDirectoryPath(path, 1);
}

struct PeriodFolder {
  int16_t period;
  const char* folder;
  const char* extension;
};
constexpr PeriodFolder DayFolders[] = {
    {1, "day\\", ".day"},        {7, "week\\", ".week"},   {30, "month\\", ".month"},
    {90, "season\\", ".season"}, {360, "year\\", ".year"},
};
// Periods count five-minute steps: 3 is 15 minutes and 24 is 120.
constexpr PeriodFolder MinuteFolders[] = {
    {1, "min\\", ".nmn"},   {3, "min15\\", ".15"},    {6, "min30\\", ".30"},
    {12, "min60\\", ".60"}, {24, "min120\\", ".120"},
};

// A null or unlisted period falls back to the first row, so the order of the tables matters: in
// DayFolders 7 gives week, while 5 gives day.
template <size_t N>
const PeriodFolder& FolderOfPeriod(const PeriodFolder (&table)[N], const int16_t* period) {
  for (const PeriodFolder& entry : table)
    if (period && *period == entry.period) return entry;
  return table[0];
}

struct TypeFolder {
  uint16_t type;
  const char* folder;
  const char* extension;
};
constexpr TypeFolder CodeFolders[] = {
    {StoreType::OneMinute, "min1\\", ".1"},          {StoreType::TrendHistory, "tend\\", ".ten"},
    {StoreType::TrendHistoryAlso, "tend\\", ".ten"}, {StoreType::TickHistory, "TICK\\", ".tik"},
    {StoreType::ShortTickHistory, "TICK\\", ".tik"}, {StoreType::OrderHistory, "tend\\", ".bso"},
    {StoreType::Finance, "FINANCE\\", ".fin"},       {StoreType::BaseText, "BASE\\", ".txt"},
};
// The extension column holds the whole file name here, because these files carry no instrument
// code.
constexpr TypeFolder RootFiles[] = {
    {StoreType::Notice, "", "notice.txt"},     {StoreType::ShanghaiNew, "", "shNew.txt"},
    {StoreType::ShenzhenNew, "", "szNew.txt"}, {StoreType::QlNew, "", "qlNew.txt"},
    {StoreType::QsNew, "", "qsNew.txt"},       {StoreType::QtNew, "", "qtNew.txt"},
};

template <size_t N>
const TypeFolder* FindType(const TypeFolder (&table)[N], uint16_t type) {
  for (const TypeFolder& entry : table)
    if (entry.type == type) return &entry;
  return nullptr;
}

}  // namespace

CString GetApplicationProfilePath() {
  CString name = ProfileFileName;
  if (name.Find('\\') < 0 && name.Find('/') < 0) name = GetSystemPath(FolderKind::Setting) + name;
  return name;
}

void InitStoreRoots() {
  Roots& roots = StoreRoots();
  if (roots.ready) return;
  // Later calls return at once, so a changed profile goes unnoticed until ResetStoreRoots.
  roots.ready = true;
  CString profile = GetApplicationProfilePath();
  roots.data = ReadRoot(profile, DataRootKey);
  roots.intraday = ReadRoot(profile, IntradayRootKey);
  if (roots.data.IsEmpty()) roots.data = GetProgramPath() + "data\\";
  if (roots.intraday.IsEmpty()) roots.intraday = GetProgramPath() + "LOND\\dat\\";
  CreateDirectoryPath(roots.data + "qsinfo\\", 1);
  CreateDirectoryPath(roots.data + "OTHER\\", 1);
  CreateDirectoryPath(roots.intraday, 1);
}

const CString& GetDataRoot() {
  InitStoreRoots();
  return StoreRoots().data;
}

const CString& GetIntradayRoot() {
  InitStoreRoots();
  return StoreRoots().intraday;
}

// Assigns in place: references handed out by GetDataRoot stay valid, but read empty until the
// roots are loaded again.
void ResetStoreRoots() { StoreRoots() = Roots(); }

void SetMarketNameSource(MarketNameSource source) { NameSource() = source; }

CString FixedText(const uint8_t* at, int size) {
  const char* text = reinterpret_cast<const char*>(at);
  return CString(text, static_cast<int>(strnlen(text, static_cast<size_t>(size))));
}

namespace {
bool IsGbkLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
// The text without the characters no file name holds, GBK-aware.
CString WithoutNameCharacters(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (IsGbkLead(c) && i + 1 < text.size()) {
      // Both bytes of a GBK character are copied unchecked, since a second byte of 0x5C would
      // otherwise be dropped as a backslash and break the character.
      out += text.substr(i++, 2);
    } else if (c && !strchr("/\\:*?\"<>|", c)) {
      out += static_cast<char>(c);
    }
  }
  return CString(out.c_str());
}
}  // namespace

CString CleanInfoFileName(const char* path) {
  const std::string text = path ? path : "";
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (IsGbkLead(c) && i + 1 < text.size()) ++i;
    else if (c == '\\' || c == '/') start = i + 1;
  }
  CString name = WithoutNameCharacters(text.substr(start));
  // Tested after the cleaning, because a name such as ".?" becomes "." only then.
  if (name == "." || name == "..") name.Empty();
  return name;
}

// Title "A/B" with path "x\c?.txt" gives "AB-c.txt"; a null title or path counts as empty text.
CString InfoItemFileName(const char* title, const char* path) {
  return WithoutNameCharacters(title ? title : "") + "-" + CleanInfoFileName(path);
}

bool IsSafePathPart(const char* text, int length) {
  if (!text || length <= 0) return false;
  std::string part(text, strnlen(text, static_cast<size_t>(length)));
  if (part.empty()) return false;
  // GBK trail bytes can be 0x5C ('\\'); a lead byte takes its trail byte along
  for (size_t i = 0; i < part.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(part[i]);
    if (c >= 0x81 && i + 1 < part.size()) {
      ++i;
      continue;
    }
    if (c == '\\' || c == '/' || c == ':') return false;
  }
  return part.find("..") == std::string::npos;
}

CString GetMarketFolderName(short codeType) {
  CString hex;
  // The cast and %hx keep the name to 16 bits: type 0x1200 gives "1200", and a negative type gives
  // four digits.
  hex.Format("%hx", static_cast<unsigned short>(codeType));
  if (!NameSource()) return hex;
  char name[MarketNameLength] = {};
  NameSource()(codeType, name, sizeof name);
  // Ends the text even if the source filled the whole buffer.
  name[sizeof name - 1] = 0;
  if (!IsSafePathPart(name, sizeof name)) return hex;
  return CString(name);
}

// For type Day, period 7 and code 600000 the result is data root, market folder,
// "week\600000.week". An empty result means the code was refused, so callers must check for it
// before opening a file. A type found in no table gives the code without folder or extension.
CString GetStoreFilePath(CString& out, const CodeInfo* code, uint16_t type, int kind, const char* base,
                         const int16_t* period) {
  out.Empty();
  const bool hasBase = base && *base;
  if (code && !hasBase) {
    out = GetDataRoot() + GetMarketFolderName(code->type) + "\\";
  } else if (hasBase) {
    out = base;
  } else {
    out = GetDataRoot();
  }
  // A given base is taken as the finished folder unless the kind is FolderUnderBase; without the
  // folder step, day and minute files get no extension either.
  const bool addFolder = !hasBase || kind == PathKind::FolderUnderBase;
  CString extension;
  bool withCode = code != nullptr;
  if (type == StoreType::Day || type == StoreType::FiveMinute) {
    const PeriodFolder& entry = FolderOfPeriod(type == StoreType::Day ? DayFolders : MinuteFolders, period);
    if (addFolder) {
      AddFolder(out, entry.folder);
      extension = entry.extension;
    }
  } else if (const TypeFolder* entry = FindType(CodeFolders, type)) {
    if (addFolder) AddFolder(out, entry->folder);
    extension = entry->extension;
  } else if (type == StoreType::Information || type == StoreType::BigOrders) {
    // The result is a folder, not a file; the caller adds the file name.
    if (addFolder) AddFolder(out, "OTHER\\");
    withCode = false;
  } else if (const TypeFolder* file = FindType(RootFiles, type)) {
    out = GetDataRoot();
    extension = file->extension;
    withCode = false;
  }
  if (withCode) {
    const char* start = code->code;
    int length = CodeLength;
    // For code types 0x1200 to 0x12FF the short form drops the first two characters: "601234"
    // becomes "1234".
    if (kind == PathKind::ShortCode && (static_cast<uint16_t>(code->type) & 0xFF00) == 0x1200) {
      start += ShortCodeSkip;
      length = ShortCodeLength;
    }
    CString text(start, static_cast<int>(strnlen(start, static_cast<size_t>(length))));
    if (!IsSafePathPart(text, text.GetLength())) {
      out.Empty();
      return out;
    }
    out += text;
  }
  // Must come before the extension, so that a code padded with blanks, "1234  ", gives "1234.day".
  out.TrimRight();
  out += extension;
  return out;
}

void KeepNewestRecords(std::vector<StockDay>& records) {
  // 2000000 / 40 allows 50000 records, so the count of 10000 is the limit that applies. Records
  // run oldest first, so the surplus is cut from the front.
  constexpr size_t limit = std::min<size_t>(MaximumHistoryRecords, MaximumHistoryBytes / sizeof(StockDay));
  if (records.size() > limit) records.erase(records.begin(), records.end() - static_cast<ptrdiff_t>(limit));
}

bool ReadHistoryFile(const char* path, std::vector<StockDay>& records) {
  records.clear();
  CFile file;
  // Opened for writing too, because a read may rewrite the file; no lock is taken here, so the
  // caller must hold StoreFilesLock.
  if (!path || !file.Open(path, CFile::modeReadWrite | CFile::typeBinary | CFile::shareDenyNone)) return false;
  try {
    const ULONGLONG length = file.GetLength();
    const ULONGLONG whole = length / sizeof(StockDay);
    constexpr ULONGLONG limit = std::min<ULONGLONG>(MaximumHistoryRecords, MaximumHistoryBytes / sizeof(StockDay));
    const ULONGLONG keep = std::min(whole, limit);
    if (keep == 0) return false;
    records.resize(static_cast<size_t>(keep));
    // Skips the oldest surplus: 10003 whole records put the start at 3 * 40 = 120 bytes. A
    // 100-byte file has 2 whole records, so 80 bytes are read and the last 20 dropped.
    file.Seek(static_cast<LONGLONG>((whole - keep) * sizeof(StockDay)), CFile::begin);
    const UINT bytes = static_cast<UINT>(keep * sizeof(StockDay));
    if (file.Read(records.data(), bytes) != bytes) {
      records.clear();
      return false;
    }
    if (keep * sizeof(StockDay) != length) {
      // the file is too long or ends in a torn record: keep the newest whole ones
      file.SetLength(0);
      // The position still stands where the read ended; writing there would leave a gap at the
      // start of the emptied file.
      file.Seek(0, CFile::begin);
      file.Write(records.data(), bytes);
    }
    return true;
  } catch (CFileException* e) {
    WriteStoreFault("QVDisk", __LINE__, DescribeFileException(e));
    e->Delete();
    records.clear();
    return false;
  }
}

void WriteStoreFault(const char* source, int line, const char* description) {
  CString entry;
  entry.Format("模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s", "QVDiskLib", source ? source : "", line,
               description ? description : "");
  WriteRunLog(entry);
}

CString DescribeFileException(const CFileException* e) {
  CString text;
  // The cast is needed because Format takes variable arguments, where a CString is not converted
  // by itself.
  if (e) text.Format("File:%s, cause:%d, Oserror:%d", (const char*)e->m_strFileName, e->m_cause, (int)e->m_lOsError);
  return text;
}

void WriteStoreException(const char* source, int line, CException* e) {
  if (!e) return;
  // Any exception that is not a file exception is logged as a memory exception.
  if (auto* fileError = dynamic_cast<CFileException*>(e))
    WriteStoreFault(source, line, DescribeFileException(fileError));
  else WriteStoreFault(source, line, "MemoryException");
  // The caller must not delete or use the exception afterwards.
  e->Delete();
}

}  // namespace store
