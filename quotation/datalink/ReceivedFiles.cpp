/*
 * Turns server answers that carry files or commentary into files on disk and starts whatever their
 * arrival calls for. SaveAlwaysSavedAnswer sorts an answer by its type word: file answers go to
 * SaveInformationFile, which picks folder and name, writes the bytes and then the stamp, while
 * commentary goes item by item through SaveInfoItem. The finance and ex-rights tables take another
 * path: they are rebuilt in a temporary file and handed to their loaders. The arrival flags and
 * the window to notify are function statics shared between calls without a lock, so the calls
 * belong on one thread.
 */
#include "quotation/datalink/ReceivedFiles.h"

#include "platform/winuser.h"

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "quotation/datalink/BlockConvert.h"
#include "quotation/datalink/InstallProgress.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/datalink/StorePaths.h"
#include "quotation/foundation/config/InfoPaths.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/config/StandardConfig.h"
#include "quotation/foundation/config/TextConstants.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/helpers/TextHelpers.h"
#include "quotation/foundation/stocks/AnswerTypes.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/FinanceData.h"

namespace received {

namespace {

using quotepackets::ReadI32;
using quotepackets::ReadU16;

constexpr const char* StampFileName = "DownLoadCfg.cfg";
constexpr const char* CommentarySection = "实时解盘";
// The order matters: FindInfoServer walks this list from the front and keeps the first server it
// finds, so section 263 wins over 264 when both hold the key.
constexpr int CommentaryKinds[] = {263, 264, 265, 258, 267, 266};
// An item is this head followed by its text. The head holds two 32-bit numbers at 0 and 4, the
// title at 8, the flag at 72 and the text length at 74.
constexpr int ItemHeadSize = 76;
constexpr int ItemTitleLength = 64;
constexpr int ItemShortTextLength = 80;
// The file name shares the entry's 80-byte field with the short text; stopping at 79 leaves a zero
// byte behind it.
constexpr int ItemFileNameLength = 79;
constexpr int FinanceReceivedHead = 20;
constexpr int FinanceReceivedRecord = 168;
constexpr int FinanceValuesSize = 156;
constexpr int FinanceFileHead = 8;
constexpr int ExRightsFileHead = 12;
constexpr int ExRightsStockHead = 16;
constexpr int ExRightsRecord = 20;
constexpr uint16_t TradingBourse = 0x1100;
constexpr int DownloadDataTempKind = 8;
constexpr const char* DefaultInfoPathFile = "infopath.ini";

// Which halves of the "sysblock" pair have arrived since the last conversion was started or the
// flags were reset.
struct Flags {
  bool definition = false;
  bool codeList = false;
};
Flags& SysblockFlags() {
  static Flags flags;
  return flags;
}
// Null until SetReceivedFilesWindow is called; until then OnFileReceived posts no message for
// "clientversion.ini".
HWND& FilesWindow() {
  static HWND window = nullptr;
  return window;
}

// Cuts at the last dot, so "a.b.ini" gives "a.b"; a name without a dot comes back whole.
CString BaseName(const CString& name) {
  const int dot = name.ReverseFind('.');
  return dot < 0 ? name : name.Left(dot);
}

// The dot stays in the result, which is why callers compare with ".ini" and not "ini".
CString Extension(const CString& name) {
  const int dot = name.ReverseFind('.');
  return dot < 0 ? CString() : name.Mid(dot);
}

// Without a separator both searches give -1, and Mid(0) then returns the whole name.
CString ProfileName() {
  CString name = ProfileFileName;
  const int slash = std::max(name.ReverseFind('\\'), name.ReverseFind('/'));
  return name.Mid(slash + 1);
}

// Replaces any file at the path; length 0 leaves an empty file. A write that fails midway returns
// false but may already have truncated the old content.
bool WriteWholeFile(const CString& path, const void* data, int length) {
  CFile file;
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) return false;
  try {
    if (length > 0) file.Write(data, static_cast<UINT>(length));
    file.Close();
  } catch (CException* e) {
    // MFC throws exceptions by pointer, so the handler that ends one must also delete it.
    e->Delete();
    return false;
  }
  return true;
}

// A pushed settings file may replace only what the servers sent before.
bool MayReplaceSettings(const CString& folder, const CString& name) {
  // These three names are refused whatever is on disk. The stamp file is among them because the
  // test below relies on its records.
  if (name.CompareNoCase(ProfileName()) == 0 || name.CompareNoCase("Communication.ini") == 0 ||
      name.CompareNoCase(StampFileName) == 0)
    return false;
  if (GetFileAttributes(folder + name) == INVALID_FILE_ATTRIBUTES) return true;
  // An existing file needs a stamp to be replaced. SaveInformationFile writes one after each file
  // it saves, so a file that came from a server can be sent again.
  uint8_t stamp[FileStampSize];
  return ReadFileStamp(stamp, folder, name, StampFileName) != 0;
}

void WriteStamp(int32_t date, const char* key) {
  if (date != 0) WriteIniInt("LastUpdated", key, date, store::GetApplicationProfilePath());
}

// Gives 0 when the bourse is not known; WriteStamp then writes nothing and the earlier date stays
// in the profile.
int32_t TradingDate() {
  CQVBourseInfo* bourse = GetBourseInfo(static_cast<short>(TradingBourse));
  return bourse ? bourse->date : 0;
}

// Seconds of the local midnight of a packed date (year bits 20-31, month
// 16-19, day 11-15), the form of the ex-rights file.
int32_t TimeOfPackedDate(uint32_t packed) {
  // Example: 0x7E837800 unpacks to year 2024, month 3, day 15, which become tm_year 124, tm_mon 2
  // and tm_mday 15.
  struct tm local {};
  local.tm_year = static_cast<int>(packed >> 20) - 1900;
  local.tm_mon = static_cast<int>((packed >> 16) & 0xF) - 1;
  local.tm_mday = static_cast<int>((packed >> 11) & 0x1F);
  local.tm_hour = 12;
  // A negative value lets mktime work out whether daylight saving applies on that date.
  local.tm_isdst = -1;
  return static_cast<int32_t>(mktime(&local));
}

// Rebuilds the answer in the layout of the finance file: 8 zero bytes, then 166 bytes a record,
// made of 4 zero bytes, the 6 bytes from offset 2 and the 156 values bytes from offset 12.
int InstallFinance(const uint8_t* data, int length) {
  std::vector<char> file(FinanceFileHead, 0);
  // A tail shorter than a record is dropped: 406 bytes hold the 20-byte head and two records up to
  // 356, and the last 50 are ignored.
  for (int at = FinanceReceivedHead; at + FinanceReceivedRecord <= length; at += FinanceReceivedRecord) {
    char record[4 + 6 + FinanceValuesSize] = {};
    memcpy(record + 4, data + at + 2, 6);
    memcpy(record + 10, data + at + 12, FinanceValuesSize);
    file.insert(file.end(), record, record + sizeof record);
  }
  // The loader takes a path, so the rebuilt table goes through a file under a name of its own,
  // deleted whether or not loading worked.
  const CString temporary = GetSystemPath(FolderKind::Setting) + "curfinance.fin.received";
  if (!WriteWholeFile(temporary, file.data(), static_cast<int>(file.size()))) return 0;
  const int loaded = LoadCurFinanceFile(temporary);
  DeleteFile(temporary);
  return loaded > 0;
}

// The input is a run of stocks, each a 16-byte head, its 20-byte events and a closing -1; a -1
// where a head would start ends the run. The output keeps that shape behind 12 zero bytes, with
// each event's date converted.
int InstallExRights(const uint8_t* data, int length) {
  std::vector<char> file(ExRightsFileHead, 0);
  int at = 0;
  auto append = [&file](const void* bytes, size_t size) {
    file.insert(file.end(), static_cast<const char*>(bytes), static_cast<const char*>(bytes) + size);
  };
  while (at + ExRightsStockHead <= length && ReadI32(data + at) != -1) {
    append(data + at, ExRightsStockHead);
    at += ExRightsStockHead;
    // The bound for four bytes is tested before they are read. The last test stops at a partial
    // event, which the check after the loop then rejects.
    while (at + 4 <= length && ReadI32(data + at) != -1 && at + ExRightsRecord <= length) {
      const int32_t time = TimeOfPackedDate(static_cast<uint32_t>(ReadI32(data + at)));
      append(&time, sizeof time);
      append(data + at + 4, ExRightsRecord - 4);
      at += ExRightsRecord;
    }
    // A stock whose events are cut off is an answer cut short: the current
    // table stays, as for a cut file.
    if (at + 4 > length || ReadI32(data + at) != -1) return 0;
    const int32_t end = -1;
    append(&end, sizeof end);
    at += 4;
  }
  const CString temporary = GetSystemPath(FolderKind::Setting) + "default.PWR.received";
  if (!WriteWholeFile(temporary, file.data(), static_cast<int>(file.size()))) return 0;
  const int loaded = LoadChuQuanFile(temporary);
  DeleteFile(temporary);
  return loaded > 0;
}

}  // namespace

void SetReceivedFilesWindow(HWND window) { FilesWindow() = window; }

void ResetReceivedFlags() { SysblockFlags() = Flags(); }

int InstallReceivedTables(const void* data, int length, const char* fileName) {
  if (!data || length <= 0 || !fileName) return 0;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  int replaced = 0;
  if (CString(fileName).CompareNoCase("curfinance.fin") == 0) replaced = InstallFinance(bytes, length);
  else if (CString(fileName).CompareNoCase("exright.dat") == 0) replaced = InstallExRights(bytes, length);
  // Stamped only after a successful load, so a failed answer leaves the date of the table still in
  // use.
  if (replaced) WriteStamp(TradingDate(), fileName);
  return replaced;
}

int SaveInformationFile(const uint8_t* answer, int length) {
  if (!answer || length < InfoDataOffset) return 0;
  const uint16_t type = ReadU16(answer);
  const CString source = store::FixedText(answer + InfoSourcePathOffset, InfoSourcePathLength);
  const int32_t count = ReadI32(answer + InfoByteCountOffset);
  // The length test above keeps the subtraction from going negative. An answer of 520 bytes may
  // announce up to 100 bytes of data; more is refused before anything is written.
  if (count < 0 || count > length - InfoDataOffset) return 0;
  CString folder;
  CString name = source;
  if (type >= answertype::InfoIndex && type <= answertype::InfoCustom) {
    // the file-name part of the server's path, in the instrument's
    // information folder (the user's for 0x0504); an item is kept under its
    // title, without the characters no file name holds, as the store looks
    // for it again
    name = store::CleanInfoFileName(source);
    if (type == answertype::InfoText)
      name = store::InfoItemFileName(store::FixedText(answer + InfoNameOffset, InfoSourcePathOffset - InfoNameOffset),
                                     source);
    // The test runs on the finished name, since that is what gets appended to the folder.
    if (!store::IsSafePathPart(name, name.GetLength())) return 0;
    if (type == answertype::InfoCustom) {
      folder = GetUserInfoFolder();
    } else {
      CodeInfo code;
      memcpy(&code, answer + 8, sizeof code);
      CString format, section, key, file;
      SplitInfoKey(store::FixedText(answer + InfoKeyOffset, InfoNameOffset - InfoKeyOffset), format, section, key,
                   file);
      format.Trim();
      section.Trim();
      key.Trim();
      file.Trim();
      if (file.IsEmpty()) file = DefaultInfoPathFile;
      // An answer whose code or key leads to no folder ends here, before any file is touched.
      if (code.type == 0 || !ResolveInfoCodePath(&code, format, nullptr, &folder, section, key, file, nullptr))
        return 0;
    }
  } else if (type == answertype::ServerFile) {
    // a server names a file, never a folder
    if (!store::IsSafePathPart(source, source.GetLength())) return 0;
    if (source.CompareNoCase("welcome.htm") == 0) return 0;
    // These two are converted rather than stored as sent. Returning here also skips the file stamp
    // and OnFileReceived below.
    if (source.CompareNoCase("curfinance.fin") == 0 || source.CompareNoCase("exright.dat") == 0)
      return InstallReceivedTables(answer + InfoDataOffset, count, source);
    const CString extension = Extension(source);
    const bool setting = extension.CompareNoCase(".cfg") == 0 || extension.CompareNoCase(".htm") == 0 ||
                         extension.CompareNoCase(".ini") == 0 || extension.CompareNoCase(".chm") == 0 ||
                         BaseName(source).CompareNoCase("sysblock") == 0 || source.CompareNoCase("hkstatic.dat") == 0;
    folder = GetSystemPath(setting ? FolderKind::Setting : DownloadDataTempKind);
    const bool settings = extension.CompareNoCase(".cfg") == 0 || extension.CompareNoCase(".ini") == 0;
    // Must come before the write, because opening with modeCreate would already empty the user's
    // file.
    if (settings && !MayReplaceSettings(folder, source)) {
      store::WriteStoreFault("QVDiskWriteData", __LINE__, "Refused settings push " + source);
      return 0;
    }
  } else {
    return 0;
  }
  const CString path = folder + name;
  if (!WriteWholeFile(path, answer + InfoDataOffset, count)) {
    store::WriteStoreFault("QVDiskWriteData", __LINE__, path);
    return 0;
  }
  // Written only after the data is on disk, so a failed write records no new stamp. It is also
  // what lets MayReplaceSettings accept the next push of this file.
  WriteFileStamp(answer + StampOffset, folder, name, StampFileName);
  if (type == answertype::ServerFile) OnFileReceived(answer, length);
  return 1;
}

int SaveAlwaysSavedAnswer(const uint8_t* answer, int length) {
  if (!answer || length < 2) return 0;
  const uint16_t type = ReadU16(answer);
  // The range test relies on the information types and ServerFile having consecutive values.
  if (type >= answertype::InfoIndex && type <= answertype::ServerFile) return SaveInformationFile(answer, length);
  if (type == answertype::PushCommentary) return SaveCommentary(answer, length) > 0 ? 1 : 0;
  return 0;
}

void OnFileReceived(const uint8_t* answer, int length) {
  if (!answer || length < InfoDataOffset) return;
  const CString source = store::FixedText(answer + InfoSourcePathOffset, InfoSourcePathLength);
  if (BaseName(source).CompareNoCase("sysblock") == 0) {
    Flags& flags = SysblockFlags();
    // Any "sysblock" file that does not end in ".ini" counts as the code list. The two may arrive
    // in either order.
    if (Extension(source).CompareNoCase(".ini") == 0) flags.definition = true;
    else flags.codeList = true;
    if (flags.definition && flags.codeList) {
      // Cleared before the conversion starts, so the next one again waits for both files.
      flags = Flags();
      blocks::BlockConvertParams params;
      const CString setting = GetSystemPath(FolderKind::Setting);
      params.definitionPath = setting + "sysblock.ini";
      params.codeListPath = setting + "sysblock.dat";
      params.targetFolder = GetSystemPath(FolderKind::Block);
      params.window = FilesWindow();
      params.message = RegisteredMessage(MessageId::DownloadQv);
      blocks::StartBlockConversion(params);
    }
  } else if (source.CompareNoCase("clientversion.ini") == 0 && FilesWindow()) {
    PostMessage(FilesWindow(), RegisteredMessage(MessageId::DownloadData), install::ClientVersionStep, 0);
  }
}

CString FindInfoServer(CString& out, int kind, CStringArray* list, int& kindOut) {
  // With no match the result is empty and kindOut keeps the value the caller gave it.
  out.Empty();
  const CString file = GetSystemPath(FolderKind::Setting) + "serversetting.ini";
  CString key;
  key.Format("%d", kind);
  for (int serverKind : CommentaryKinds) {
    CString section;
    section.Format("%s-%d", CommentarySection, serverKind);
    if (list) {
      CStringArray values;
      ReadIniSectionValues(section, values, file);
      for (INT_PTR i = 0; i < values.GetSize(); ++i) {
        // Only the part before the first semicolon is the server's name.
        CString name = values[i].SpanExcluding(";");
        name.Trim();
        list->Add(name);
      }
    }
    CString value;
    // Once a server is found the later sections are still visited, because the list collects names
    // from every one of them.
    if (out.IsEmpty() && ReadIniString(section, key, value, file) && !value.IsEmpty()) {
      out = value.SpanExcluding(";");
      out.Trim();
      kindOut = serverKind;
    }
  }
  return out;
}

int SaveInfoItem(const uint8_t* item, int available, const CString& server, int kind) {
  if (!item || available < ItemHeadSize) return 0;
  const int textLength = ReadU16(item + 74);
  // The text must fit in what is left of the answer; a cut item is refused whole.
  if (ItemHeadSize + textLength > available) return 0;
  const uint32_t first = static_cast<uint32_t>(ReadI32(item));
  const uint32_t second = static_cast<uint32_t>(ReadI32(item + 4));
  const uint16_t flag = ReadU16(item + 72);
  const uint8_t* text = item + ItemHeadSize;
  // a server name becomes a folder name: only a bare one is taken
  const CString name = server.IsEmpty() || !store::IsSafePathPart(server, server.GetLength()) ? "none" : server;
  const CString commentary = GetFavoritesFolder("实时解盘\\");
  // Texts go into a folder named after the server; the index that lists them is the ".fav" file of
  // the same name beside that folder.
  const CString folder = commentary + name + "\\";
  CreateDirectoryPath(folder, 1);

  // Layout of an index entry: flag at 1, the two numbers at 3 and 7, title at 11, short text or
  // file name at 75, kind at 254, information key at 264. Unfilled bytes stay zero.
  uint8_t entry[CommentaryEntrySize] = {};
  entry[1] = static_cast<uint8_t>(flag);
  memcpy(entry + 3, &first, 4);
  memcpy(entry + 7, &second, 4);
  const uint16_t serverKind = static_cast<uint16_t>(kind);
  memcpy(entry + 254, &serverKind, 2);
  CString title = store::FixedText(item + 8, ItemTitleLength);
  try {
    // With flag 1 up to 80 bytes of text live in the entry itself; otherwise the text gets its own
    // file and the entry holds that file's name.
    if (flag == 1) {
      memcpy(entry + 75, text, static_cast<size_t>(std::min(textLength, ItemShortTextLength)));
    } else {
      if (title.IsEmpty()) title = store::FixedText(text, std::min(textLength, ItemTitleLength));
      CString fileName;
      fileName.Format("%u%u.cnt", first, second);
      fileName = fileName.Left(ItemFileNameLength);
      memcpy(entry + 75, (const char*)fileName, static_cast<size_t>(fileName.GetLength()));
      CFile file;
      if (!file.Open(folder + fileName, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) return 0;
      file.Write(text, static_cast<UINT>(textLength));
      file.Close();
    }
    memcpy(entry + 11, (const char*)title, static_cast<size_t>(std::min(title.GetLength(), ItemTitleLength)));
    const CString infoKey = JoinInfoKey("%sF10资讯路径", CommentarySection, name, "");
    // At most 255 bytes are copied (520 - 264 - 1), which leaves a closing zero.
    memcpy(entry + 264, (const char*)infoKey,
           static_cast<size_t>(std::min(infoKey.GetLength(), CommentaryEntrySize - 264 - 1)));

    CFile index;
    // modeNoTruncate keeps the entries already in the file, which the duplicate search below
    // needs.
    if (!index.Open(commentary + name + ".fav", CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite |
                                                    CFile::typeBinary | CFile::shareDenyNone))
      return 0;
    const ULONGLONG size = index.GetLength();
    std::vector<uint8_t> entries(static_cast<size_t>(size));
    if (size > 0) index.Read(entries.data(), static_cast<UINT>(size));
    // Both numbers and the title must match for an item to count as present. It is then reported
    // as saved without a second entry.
    for (size_t at = 0; at + CommentaryEntrySize <= entries.size(); at += CommentaryEntrySize) {
      if (memcmp(entries.data() + at + 3, entry + 3, 8) == 0 &&
          store::FixedText(entries.data() + at + 11, ItemTitleLength).CompareNoCase(title) == 0)
        return 1;
    }
    // The index holds entries of one first number at a time: when the new item's differs from that
    // of the first entry, the index is emptied before the append.
    if (entries.size() >= CommentaryEntrySize && memcmp(entries.data() + 3, entry + 3, 4) != 0) index.SetLength(0);
    index.SeekToEnd();
    index.Write(entry, sizeof entry);
    index.Close();
  } catch (CFileException* e) {
    store::WriteStoreFault("QVDiskWriteData", __LINE__, store::DescribeFileException(e));
    e->Delete();
    return 0;
  } catch (CException* e) {
    store::WriteStoreFault("QVDiskWriteData", __LINE__, "MemoryException");
    e->Delete();
    return 0;
  }
  return 1;
}

int SaveCommentary(const uint8_t* answer, int length) {
  if (!answer || length < 20) return 0;
  const int kind = ReadU16(answer + 16);
  const int count = ReadU16(answer + 18);
  CString server;
  int serverKind = kind;
  FindInfoServer(server, kind, nullptr, serverKind);
  int at = 20, saved = 0;
  for (int i = 0; i < count && at + ItemHeadSize <= length; ++i) {
    const int textLength = ReadU16(answer + at + 74);
    saved += SaveInfoItem(answer + at, length - at, server, kind);
    // An item without text still takes one byte after its head, so the step is 77; with 30 bytes
    // of text it is 106. Refused items are stepped over too.
    at += ItemHeadSize + (textLength == 0 ? 1 : textLength);
  }
  return saved;
}

}  // namespace received
