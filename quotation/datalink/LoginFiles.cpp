/*
 * Takes the file and table answers a server sends around login, checks their sizes and names, and
 * writes them to disk or merges them into the loaded instrument tables. HandleFileAnswer picks a
 * handler by the answer's type; the handlers share one Frame, set through SetFrame, that holds the
 * window, the session key and optional callbacks. In the other direction RequestConfiguredFiles
 * builds the requests for listed files, and the plug-in stamp it sends is read back from the
 * layout SaveFormulaFile wrote. MergeCommunicationSettings and BuildVersionList maintain two
 * settings files, and most saving ends in SaveAnswerFile, which reports failure as an empty path.
 */
#include "quotation/datalink/LoginFiles.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "formulary/engine/LineRecords.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/datalink/StorePaths.h"
#include "quotation/foundation/config/InfoPaths.h"
#include "quotation/foundation/config/ModuleVersions.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/config/StandardConfig.h"
#include "quotation/foundation/config/TextConstants.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/AnswerTypes.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/FinanceData.h"
#include "quotation/foundation/stocks/StockManager.h"

namespace loginfiles {

// BuildVersionList uses this only up to its last slash, so a value ending in "exe/list.txt" is cut
// to "exe/" before a module name is added.
CString UpdateAddressPrefix = "http://127.0.0.1/update/exe/";

namespace {

using quotepackets::ReadI32;
using quotepackets::ReadU16;

constexpr int FormulaFolderKind = 23;
constexpr uint16_t TradingBourse = 0x1100;
// One finance record is the instrument code in the first 8 bytes, the valid word at 8 and 156
// bytes of values at 12: 8 + 4 + 156 = 168.
constexpr int FinanceRecordSize = 168;
constexpr int FinanceValuesSize = 156;
constexpr int ExRightsHeadSize = 16;
// The date and four 4-byte figures. The head before a run of records is 16 bytes, of which only
// the CodeInfo part is read.
constexpr int ExRightsRecordSize = 20;
constexpr int TableDataAt = 420;
constexpr int TableLengthAt = 416;
// Every line starts with ';', so the profile functions that later add sections to this file treat
// the text as comment.
constexpr const char* VersionListHeader =
    ";说明\r\n;按Ctrl+Shift+Alt+F11快键产生此版本信息文件\r\n;如使用HTTP升级方式，那么请正确设置其URL路径\r\n;"
    "如果全用TCP方式下载，那么可直接将此文件内容使用到升级配置中\r\n";

// Made on first use with empty callbacks; each callback is therefore tested before it is called,
// and handlers still work when SetFrame has not run.
Frame& TheFrame() {
  static Frame frame;
  return frame;
}
// Whether count bytes starting at offset at lie inside length. The count comes from the answer, so
// it is compared with length - at; at + count could overflow. With length 300 and at 284, a count
// of 16 fits and 17 does not.
bool Fits(int length, int at, int32_t count) { return count >= 0 && at >= 0 && count <= length - at; }

// Records the trading bourse's current date under "LastUpdated" in the application profile.
// Without a bourse entry, or while its date is still 0, the old stamp stays.
void WriteStamp(const char* key) {
  CQVBourseInfo* bourse = GetBourseInfo(static_cast<short>(TradingBourse));
  if (bourse && bourse->date != 0) WriteIniInt("LastUpdated", key, bourse->date, store::GetApplicationProfilePath());
}

// Layout: key at 4, block name at 16 (32 bytes), data size at 48, data from 52. The name becomes
// part of a path, so it is checked before the path is formed. The window is told only after the
// file has been written.
int SaveBlock(const uint8_t* answer, int length) {
  if (length < 52 || ReadI32(answer + 4) != BlockAnswerKey) return 0;
  const CString name = store::FixedText(answer + 16, 32);
  const int32_t size = ReadI32(answer + 48);
  if (!store::IsSafePathPart(name, name.GetLength()) || !Fits(length, 52, size)) return 0;
  CString path;
  path.Format("%s%s.BLK", (const char*)GetSystemPath(FolderKind::Block), (const char*)name);
  if (SaveAnswerFile(answer + 52, size, path).IsEmpty()) return 0;
  const Frame& frame = TheFrame();
  if (frame.window) {
    // the record names the block, as the receiver reads it during the call
    CompileDragData record;
    strncpy(record.m_szName, name, sizeof record.m_szName - 1);
    SendMessage(frame.window, RegisteredMessage(MessageId::CompileDragData), BlockReceivedNotice,
                reinterpret_cast<LPARAM>(&record));
  }
  return 1;
}

// Layout: name at 24 (256 bytes), size at 280, data from 284. A ".fun" file is written unchanged
// and offered to the import callback; any other name is written in the split plug-in layout that
// GetLocalFileStamp reads.
int SaveFormulaFile(const uint8_t* answer, int length) {
  constexpr int DataAt = 284;
  if (length < DataAt) return 0;
  const CString name = store::FixedText(answer + 24, 256);
  const int32_t size = ReadI32(answer + 280);
  if (!store::IsSafePathPart(name, name.GetLength()) || !Fits(length, DataAt, size)) return 0;
  const CString path = GetSystemPath(FormulaFolderKind) + name;
  const uint8_t* data = answer + DataAt;
  if (name.GetLength() > 4 && name.Right(4).CompareNoCase(".fun") == 0) {
    if (SaveAnswerFile(data, size, path).IsEmpty()) return 0;
    // imported as formula text by the formula library; nothing here runs it
    if (TheFrame().importFormulas) TheFrame().importFormulas(path);
    return 1;
  }
  // a plug-in is stored in its split form, never loaded
  std::string head(reinterpret_cast<const char*>(answer), static_cast<size_t>(std::min(length, PluginTrailerSize)));
  // An answer shorter than the trailer is padded with zeros, so head and trailer have a fixed size
  // and the offsets after them can be computed.
  head.resize(PluginTrailerSize, '\0');
  std::string trailer = head;
  // The trailer is the answer's head with its name field, bytes 24 to 279, overwritten by the
  // first 256 data bytes. Bytes 20 to 23 stay as received, and they are the stamp
  // GetLocalFileStamp returns.
  if (size > 256) trailer.replace(24, 256, reinterpret_cast<const char*>(data), 256);
  // An odd size leaves the extra byte in the second part: 1001 gives half 500 and rest 501. The
  // file is then half, 500 bytes, trailer, rest, 501 bytes, head.
  const int32_t half = size / 2, rest = size - half;
  std::string stored;
  stored.append(reinterpret_cast<const char*>(&half), 4);
  stored.append(reinterpret_cast<const char*>(data), static_cast<size_t>(half));
  stored += trailer;
  stored.append(reinterpret_cast<const char*>(&rest), 4);
  stored.append(reinterpret_cast<const char*>(data) + half, static_cast<size_t>(rest));
  stored += head;
  return SaveAnswerFile(stored.data(), static_cast<int>(stored.size()), path).IsEmpty() ? 0 : 1;
}

// Returns 1 when at least one record was taken in. The count is read as signed 16-bit, so a
// negative one runs no loop, and a record that would pass the end of the answer stops it.
int UpdateFinance(const uint8_t* answer, int length) {
  if (length < 20) return 0;
  const int count = static_cast<int16_t>(ReadU16(answer + 16));
  int updated = 0;
  for (int i = 0; i < count; ++i) {
    const int at = 20 + i * FinanceRecordSize;
    if (at + FinanceRecordSize > length) break;
    CodeInfo code;
    memcpy(&code, answer + at, sizeof code);
    // a code the table lacks gets an entry of its own, once a table exists
    const bool changed = ChangeHisFinanceData(&code, [&](HisFinanceData& data) {
      data.valid = ReadI32(answer + at + 8);
      memcpy(data.head, answer + at + 12, FinanceValuesSize);
    });
    if (changed) ++updated;
  }
  WriteStamp("curfinance.fin");
  LoadCurFinanceFile(GetSettingFilePath("curfinance.fin"));
  return updated > 0;
}

// The servers send an instrument's whole list at every login, and the list
// loaded at start already holds what an earlier login sent: a day the list
// has takes the received figures (its switch stays as the user set it),
// rather than adjusting the bars twice; a new day goes in date order.
void MergeExRightsEvent(ChuQuanArray& events, const ChuQuanData& received) {
  // Going backwards, later ends as the index of the first event with a later date. For dates
  // 20200101, 20210101, 20220101 and a received 20200601 it goes 3, 2, 1, and the event is
  // inserted at 1. With no later date it stays at the size, which appends.
  INT_PTR later = events.GetSize();
  for (INT_PTR i = events.GetSize() - 1; i >= 0; --i) {
    ChuQuanData* event = events.Event(i);
    if (!event) continue;
    if (event->date == received.date) {
      // The whole record is overwritten by the assignment, so the user's switch has to be saved
      // before it and put back after.
      const int32_t valid = event->valid;
      *event = received;
      event->valid = valid;
      return;
    }
    if (event->date > received.date) later = i;
  }
  events.InsertAt(later, new ChuQuanData(received));
}

// The payload is a series of instruments, each a 16-byte head followed by 20-byte records and a
// closing -1; another -1 where a head would start ends the series.
int AppendExRights(const uint8_t* answer, int length) {
  if (length < 20) return 0;
  const int32_t payload = ReadI32(answer + 16);
  // A payload length that does not fit the answer is ignored and the end of the answer bounds the
  // parse instead.
  const int end = Fits(length, 20, payload) ? 20 + payload : length;
  int at = 20, appended = 0;
  while (at + ExRightsHeadSize <= end && ReadI32(answer + at) != -1) {
    CodeInfo code;
    memcpy(&code, answer + at, sizeof code);
    at += ExRightsHeadSize;
    ChuQuanArray* events = FindChuQuanArray(&code);
    if (!events) {
      // the table is made on first use: from its Setting file, else empty
      LoadChuQuanFile("");
      if (!FindChuQuanArray(&code)) {
        const char emptyTable[12] = {};
        const CString path = SaveAnswerFile(emptyTable, sizeof emptyTable, nullptr);
        if (!path.IsEmpty()) LoadChuQuanFile(path);
      }
      events = FindChuQuanArray(&code);
    }
    // The loop ends at the -1 mark or at a record that is cut short. The mark needs only 4 bytes,
    // so it is tested before the full record size.
    while (at + 4 <= end && ReadI32(answer + at) != -1 && at + ExRightsRecordSize <= end) {
      ChuQuanData received;
      received.date = ReadI32(answer + at);
      memcpy(&received.bonus, answer + at + 4, 4);
      memcpy(&received.rights, answer + at + 8, 4);
      memcpy(&received.rightsPrice, answer + at + 12, 4);
      memcpy(&received.dividend, answer + at + 16, 4);
      received.ratio = ExRightsFactor(received.bonus, received.rights);
      // The cash part of the adjustment: with rights 2, rights price 5 and dividend 1 the offset
      // is 2 * 5 - 1 = 9.
      received.offset = received.rights * received.rightsPrice - received.dividend;
      if (events) MergeExRightsEvent(*events, received);
      ++appended;
      at += ExRightsRecordSize;
    }
    // Steps over the -1 mark. After a cut-off record this also ends the outer loop: at + 20 was
    // past end, so the new at + 16 is too, and leftover bytes are not taken for an instrument
    // head.
    at += 4;
  }
  WriteStamp("exright.dat");
  LoadChuQuanFile(GetSettingFilePath("default.PWR"));
  return appended > 0;
}

// Both table answers carry their length at 416 and data from 420. The ex-rights table goes through
// the shared temporary file, because LoadChuQuanFile reads from a path, and is stamped only once
// it has loaded.
int SaveTable(uint16_t type, const uint8_t* answer, int length) {
  if (length < TableDataAt) return 0;
  const int32_t size = ReadI32(answer + TableLengthAt);
  if (!Fits(length, TableDataAt, size)) return 0;
  if (type == answertype::ExRightsFile) {
    const CString path = SaveAnswerFile(answer + TableDataAt, size, nullptr);
    if (path.IsEmpty()) return 0;
    if (LoadChuQuanFile(path) < 1) return 0;
    WriteStamp("exright.dat");
    return 1;
  }
  // The system block archive is kept as it came and never unpacked: its
  // files would land in the setting folder beside the profile and
  // "Communication.ini", which a server may not replace, and nothing reads
  // them from there (the block conversion starts from received "sysblock"
  // files only).
  return SaveAnswerFile(answer + TableDataAt, size, GetSettingFilePath("sysblock")).IsEmpty() ? 0 : 1;
}

constexpr int PushEntrySize = 32;
constexpr int UpdateEntrySize = 32;
// Entries begin at 36, though the count sits at 16. Of each 32-byte entry only the first 16 are
// read: the code, the previous close at 8 and the five-day volume at 12.
constexpr int UpdateEntriesAt = 36;

// The list is refreshed once after all entries, and also when the answer held none; the result is
// 1 only if an entry was passed on.
int UpdatePushList(const uint8_t* answer, int length) {
  const Frame& frame = TheFrame();
  if (length < 20 || !frame.updatePushList) return 0;
  const int count = static_cast<int16_t>(ReadU16(answer + 16));
  int updated = 0;
  for (int i = 0; i < count && 20 + (i + 1) * PushEntrySize <= length; ++i, ++updated)
    frame.updatePushList(answer + 20 + i * PushEntrySize);
  if (frame.refreshPushList) frame.refreshPushList();
  return updated > 0;
}

// Previous close (instrument 44, entry 44) and five-day volume (instrument
// 52, entry 48) are replaced when both differ.
int ApplyInstrumentUpdates(const uint8_t* answer, int length) {
  if (length < 20) return 0;
  const int count = static_cast<int16_t>(ReadU16(answer + 16));
  bool changed = false;
  for (int j = 0; j < count; ++j) {
    const int at = UpdateEntriesAt + j * UpdateEntrySize;
    // Only the 16 bytes that are read must be present, so a last entry without its tail still
    // counts.
    if (at + 16 > length) break;
    CodeInfo code;
    memcpy(&code, answer + at, sizeof code);
    StockUserInfo* stock = GetStockByCodeInfo(&code, 0);
    if (!stock) continue;
    const int32_t previousClose = ReadI32(answer + at + 8);
    const int32_t fiveDayVolume = ReadI32(answer + at + 12);
    if (stock->fiveDayVolume == fiveDayVolume || stock->prevClose == previousClose) continue;
    stock->prevClose = previousClose;
    stock->fiveDayVolume = fiveDayVolume;
    if (TheFrame().updateInstrument) TheFrame().updateInstrument(stock);
    changed = true;
  }
  // The panes are refreshed once per answer, not per instrument, and only if something changed.
  if (changed && TheFrame().refreshPanes) TheFrame().refreshPanes();
  return changed;
}

// The page file waits with a placeholder text until its list arrives; the
// list is asked for with the stamp of the page the program has.
int RequestInformationList() {
  // Returns 0 only when the page name is refused. Without a send callback it still returns 1, with
  // the placeholder file in place.
  const Frame& frame = TheFrame();
  const CString page = frame.infoPagePrefix + InformationPageName;
  if (!store::IsSafePathPart(page, page.GetLength())) return 0;
  char stamp[32] = {};
  GetPrivateProfileString("LastUpdated", page, "0", stamp, sizeof stamp, store::GetApplicationProfilePath());
  const CString path = GetSettingFilePath(page);
  if (GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES) WriteTextFile("正在下载,请稍候......", path);
  if (!frame.sendRequest) return 1;
  CString text;
  text.Format("2,1,\r\nvc_user_no,l_crc_zx,\r\n%s,%d,\r\n", (const char*)frame.siteUser, atoi(stamp));
  std::vector<uint8_t> request(24 + static_cast<size_t>(text.GetLength()) + 1, 0);
  const uint16_t type = InformationListType;
  const int32_t length = text.GetLength();
  memcpy(request.data(), &type, 2);
  memcpy(request.data() + 4, &frame.key, 4);
  // The size field counts 8-byte units after the 20-byte head, rounded up. A 40-character text
  // makes 65 bytes: (65 - 20 + 7) / 8 = 6 units, and the request is then padded to 20 + 48 = 68.
  const uint16_t units = static_cast<uint16_t>((request.size() - 20 + 7) / 8);
  memcpy(request.data() + 16, &units, 2);
  memcpy(request.data() + 20, &length, 4);
  memcpy(request.data() + 24, (const char*)text, static_cast<size_t>(length));
  request.resize(20 + units * 8u, 0);
  frame.sendRequest(request);
  return 1;
}

// A missing file leaves the time all zero, so callers must look at found: two missing files would
// otherwise compare as equal.
FILETIME LastWriteTime(const CString& path, bool& found) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  found = GetFileAttributesEx(path, GetFileExInfoStandard, &data) != FALSE;
  return data.ftLastWriteTime;
}

// Failure is silent; for the version list it only means the times differ and the next call
// rebuilds it.
void SetLastWriteTime(const CString& path, const FILETIME& time) {
  HANDLE file = CreateFile(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  SetFileTime(file, nullptr, nullptr, &time);
  CloseHandle(file);
}

}  // namespace

void SetFrame(const Frame& frame) { TheFrame() = frame; }

// Nonzero means the answer was stored or applied. Queued initialisation data and the information
// list notice return 0 although they were acted on, so 0 does not mean the answer was ignored.
int HandleFileAnswer(const uint8_t* answer, int length, bool loggedIn) {
  if (!answer || length < static_cast<int>(sizeof(quotepackets::AskDataHead))) return 0;
  const uint16_t type = ReadU16(answer);
  switch (type) {
    case answertype::BlockFile:
      return SaveBlock(answer, length);
    case answertype::FileTransfer:
      return SaveFormulaFile(answer, length);
    case answertype::CommunicationSettings:
      if (!loggedIn) return 0;
      // The merge returns -1, 0 or 1; the comparison turns both successes, 0 (merged) and 1
      // (forced), into 1.
      return MergeCommunicationSettings(answer, length) >= 0;
    case answertype::ExRightsFile:
    case answertype::SystemBlocks:
      return SaveTable(type, answer, length);
    case answertype::Finance:
      return UpdateFinance(answer, length);
    case answertype::ExRights:
      return AppendExRights(answer, length);
    case answertype::PushLean:
      return UpdatePushList(answer, length);
    case answertype::InstrumentUpdates:
      return ApplyInstrumentUpdates(answer, length);
    case answertype::Initialise:
      // The queue gets its own copy, so it does not depend on the caller's buffer after this
      // returns.
      if (TheFrame().queueInitData) TheFrame().queueInitData(std::vector<uint8_t>(answer, answer + length));
      return 0;
    case answertype::InformationPage:
      return RequestInformationList();
    case answertype::InformationList: {
      const Frame& frame = TheFrame();
      // The key at offset 4 must be the current session's, the same one RequestInformationList
      // writes into its request; a list for another session is dropped.
      if (frame.window && static_cast<uint32_t>(ReadI32(answer + 4)) == frame.key)
        PostMessage(frame.window, RegisteredMessage(MessageId::GetQelMain), frame.messageId + InformationListOffset, 0);
      return 0;
    }
    default:
      return 0;
  }
}

namespace {
// What the formula-file answer (0x0708) keeps: a formula file as it came, a
// plug-in in its stamped layout, both in the formula folder.
bool IsFormulaOrPluginFile(const CString& name) {
  if (name.GetLength() < 4) return false;
  const CString extension = name.Right(4);
  return extension.CompareNoCase(".fun") == 0 || extension.CompareNoCase(".dll") == 0;
}

// Any other file is asked for whole (0x0505), and its answer is saved by
// its name as it came (in Setting or DownloadDataTemp); only a plain file
// name is asked for, as only such an answer is saved.
bool AddWholeFileRequest(std::vector<std::vector<uint8_t>>& batch, const CString& name, int serverKind) {
  if (!store::IsSafePathPart(name, name.GetLength())) return false;
  int length = 0;
  unsigned char* ask = BuildFileDownloadAsk(name, 0, length, true, 0);
  if (!ask) return false;
  // The returned array belongs to this function: its bytes are copied into the vector and then
  // freed with delete[].
  std::vector<uint8_t> request(ask, ask + length);
  delete[] ask;
  quotepackets::SetRequestMarketClass(request.data(), length, serverKind);
  batch.push_back(std::move(request));
  return true;
}
}  // namespace

// Adds one request per usable entry to batch and returns how many were added. An entry is cut at
// its first colon and trimmed, so "a.fun:3" asks for "a.fun"; blank entries are skipped.
int RequestConfiguredFiles(std::vector<std::vector<uint8_t>>& batch, const std::vector<CString>& downloadList,
                           int serverKind) {
  constexpr int RequestLength = 292;
  constexpr int PayloadLength = RequestLength - 20;
  constexpr uint16_t FileListKind = 13;
  constexpr int NameAt = 36;
  constexpr int NameLength = 256;
  int added = 0;
  for (const CString& entry : downloadList) {
    CString name = entry;
    const int colon = name.Find(':');
    if (colon >= 0) name = name.Left(colon);
    name.Trim();
    if (name.IsEmpty()) continue;
    if (!IsFormulaOrPluginFile(name)) {
      if (AddWholeFileRequest(batch, name, serverKind)) ++added;
      continue;
    }
    std::vector<uint8_t> request(RequestLength, 0);
    quotepackets::WriteU16(request.data(), answertype::FileTransfer);
    quotepackets::WriteU16(request.data() + 16, static_cast<uint16_t>(PayloadLength));
    quotepackets::WriteU16(request.data() + 20, FileListKind);
    // For a plug-in this is the stamp of the stored copy; it is 0 for a formula file and for a
    // plug-in that is absent or not in the split layout.
    quotepackets::WriteI32(request.data() + 24, GetLocalFileStamp(name));
    // At most 255 characters are copied into the zeroed 256-byte field, so the name stays
    // terminated.
    memcpy(request.data() + NameAt, static_cast<const char*>(name), std::min(name.GetLength(), NameLength - 1));
    quotepackets::SetRequestMarketClass(request.data(), RequestLength, serverKind);
    batch.push_back(std::move(request));
    ++added;
  }
  return added;
}

// Reads the stamp back from a plug-in stored by SaveFormulaFile: skip the 4-byte half and that
// many bytes, then take bytes 20 to 23 of the trailer. With half 500 the trailer starts at 504 and
// the stamp at 524. Each length is checked against the file size first, and a failure gives 0.
int32_t GetLocalFileStamp(const char* name) {
  const CString text = name ? name : "";
  if (text.GetLength() < 4 || text.Right(4).CompareNoCase(".dll") != 0) return 0;
  if (!store::IsSafePathPart(text, text.GetLength())) return 0;
  std::vector<char> bytes;
  if (!ReadWholeFile(GetSystemPath(FormulaFolderKind) + text, bytes) || bytes.size() < 4) return 0;
  int32_t half = 0;
  memcpy(&half, bytes.data(), 4);
  if (half < 1 || static_cast<size_t>(half) > bytes.size()) return 0;
  const size_t trailer = 4 + static_cast<size_t>(half);
  if (trailer + PluginTrailerSize > bytes.size()) return 0;
  int32_t stamp = 0;
  memcpy(&stamp, bytes.data() + trailer + 20, 4);
  return stamp;
}

// Returns the path written, or an empty string on failure. A null or empty path means "temp.txt"
// in the Setting folder, which the next such save overwrites, so callers load it at once. Length 0
// makes an empty file, but data must still not be null.
CString SaveAnswerFile(const void* data, int length, const char* path) {
  if (!data || length < 0) return "";
  const CString target = path && *path ? CString(path) : GetSettingFilePath("temp.txt");
  CFile file;
  if (!file.Open(target, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) return "";
  try {
    if (length > 0) file.Write(data, static_cast<UINT>(length));
    // Closed inside the try block because closing can throw as well, and the save must then count
    // as failed.
    file.Close();
  } catch (CException* e) {
    e->Delete();
    return "";
  }
  return target;
}

BOOL WriteTextFile(const char* text, const char* path) {
  return !SaveAnswerFile(text ? text : "", text ? static_cast<int>(strlen(text)) : 0, path).IsEmpty();
}

// Merges a received settings text into the named file. Returns -1 when refused or failed, 0 when
// merged key by key, and 1 when the server's text forced its sections. Layout: name at 20, size at
// 276, text from 280.
int MergeCommunicationSettings(const uint8_t* answer, int length) {
  constexpr int DataAt = 280;
  if (!answer || length < DataAt) return -1;
  const CString name = store::FixedText(answer + 20, 256);
  const int32_t size = ReadI32(answer + 276);
  // the target is a bare settings file of the Setting folder, never the user's profile
  if (!store::IsSafePathPart(name, name.GetLength()) || !Fits(length, DataAt, size)) return -1;
  if (name.GetLength() < 4 || name.Right(4).CompareNoCase(".ini") != 0) return -1;
  CString profile = ProfileFileName;
  // Reduces the profile path to its file name. Without a slash both searches give -1, and Mid(0)
  // keeps the whole text.
  profile = profile.Mid(std::max(profile.ReverseFind('\\'), profile.ReverseFind('/')) + 1);
  if (name.CompareNoCase(profile) == 0) return -1;
  const CString target = GetSystemPath(FolderKind::Setting) + name;
  const char* text = reinterpret_cast<const char*>(answer + DataAt);
  CString version, forced;
  ReadIniBuffer(SiteSection, "当前版本号", &version, nullptr, text, size);
  ReadIniBuffer(SiteSection, "强制使用服务器配置", &forced, nullptr, text, size);
  CStringArray sections;
  ReadIniBuffer(nullptr, nullptr, nullptr, &sections, text, size);
  const bool force = atoi(forced) != 0;
  // what a write that fails half-way puts back
  std::vector<char> previous;
  const bool existed = GetFileAttributes(target) != INVALID_FILE_ATTRIBUTES;
  // An existing file that cannot be read is refused before anything is changed, since it could not
  // be put back later.
  if (existed && !ReadWholeFile(target, previous)) return -1;
  if (force && existed) CopyFile(target, target + "Bak", FALSE);
  bool written = WritePrivateProfileString(SiteSection, "当前版本号", version, target) != FALSE;
  for (INT_PTR s = 0; written && s < sections.GetSize(); ++s) {
    // Of the site section only the version number, written above, is taken over; the other local
    // values in it are kept, even when forced.
    if (sections[s].CompareNoCase(SiteSection) == 0) continue;
    // a forced configuration replaces the server's sections whole
    if (force) WritePrivateProfileString(sections[s], nullptr, nullptr, target);
    CStringArray keys;
    ReadIniBuffer(sections[s], nullptr, nullptr, &keys, text, size);
    for (INT_PTR k = 0; written && k < keys.GetSize(); ++k) {
      CString value;
      ReadIniBuffer(sections[s], keys[k], &value, nullptr, text, size);
      written = WritePrivateProfileString(sections[s], keys[k], value, target) != FALSE;
    }
  }
  if (!written) {
    // the settings stay as they were before the push (a backup of an
    // earlier push never replaces them)
    std::vector<char> now;
    // A file that did not exist is removed again; an existing one is rewritten only if its bytes
    // really changed.
    if (!existed) DeleteFile(target);
    else if (!ReadWholeFile(target, now) || now != previous)
      WriteWholeFile(target, previous.data(), static_cast<UINT>(previous.size()));
    return -1;
  }
  return force ? 1 : 0;
}

// Brings "HqVersion.dat" up to date with the program's modules and, when not interactive, appends
// its entries to list without clearing it. An interactive call always rebuilds, reports in a
// message box and fills no list.
BOOL BuildVersionList(std::vector<VersionEntry>* list, bool interactive) {
  const CString versionList = GetSettingFilePath("HqVersion.dat");
  const CString updater = GetProgramPath() + "AutoExe.exe";
  bool listFound = false, updaterFound = false;
  const FILETIME listTime = LastWriteTime(versionList, listFound);
  const FILETIME updaterTime = LastWriteTime(updater, updaterFound);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  const bool listEmpty = !GetFileAttributesEx(versionList, GetFileExInfoStandard, &data) ||
                         (data.nFileSizeLow == 0 && data.nFileSizeHigh == 0);
  // The list counts as current when its write time equals that of "AutoExe.exe", the time a
  // rebuild gives it below. Both files must exist and the list must hold something.
  const bool upToDate =
      !interactive && listFound && updaterFound && !listEmpty && memcmp(&listTime, &updaterTime, sizeof listTime) == 0;
  if (!upToDate) {
    if (!WriteTextFile(VersionListHeader, versionList)) return FALSE;
    const CString prefix = UpdateAddressPrefix.Left(UpdateAddressPrefix.ReverseFind('/') + 1);
    for (const char* pattern : {"*.exe", "*.dll"}) {
      CPtrArray items;
      ListModuleVersionsEx(GetProgramPath() + pattern, &items);
      for (INT_PTR i = 0; i < items.GetSize(); ++i) {
        auto* item = static_cast<ModuleVersionItem*>(items[i]);
        // The first three characters of the version text are dropped, so "abc1.0" becomes "1.0"; a
        // text of three or fewer gives an empty version. The length is bounded because the field
        // may lack a terminator.
        const char* version = strnlen(item->version, sizeof item->version) > 3 ? item->version + 3 : "";
        const CString shown(version, static_cast<int>(strnlen(version, sizeof item->version - 3)));
        WritePrivateProfileString("version", item->fileName, shown, versionList);
        WritePrivateProfileString("HTTP", item->fileName, prefix + item->fileName, versionList);
        WritePrivateProfileString("TCP", item->fileName, item->fileName, versionList);
        // The array holds plain pointers and does not free them, so each item is deleted here
        // after its last use.
        delete item;
      }
    }
    if (!interactive) {
      // Must come after the last profile write, which would move the file time again. Without the
      // updater the current time is used, and the next call rebuilds because updaterFound is
      // false.
      FILETIME stamp = updaterTime;
      if (!updaterFound) {
        SYSTEMTIME now;
        GetSystemTime(&now);
        SystemTimeToFileTime(&now, &stamp);
      }
      SetLastWriteTime(versionList, stamp);
    } else {
      MessageBox(nullptr, "文件产生成功: " + versionList, "", MB_OK);
    }
  }
  if (interactive || !list) return TRUE;
  CStringArray keys;
  ReadIniKeys("version", keys, versionList);
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
    VersionEntry entry{keys[i], {}};
    CString value;
    ReadIniString("version", keys[i], value, versionList);
    strncpy(entry.version, value, 16);
    list->push_back(entry);
  }
  return TRUE;
}

}  // namespace loginfiles
