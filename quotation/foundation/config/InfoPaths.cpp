// Information paths and requests.
#include "quotation/foundation/config/InfoPaths.h"

#include <string.h>

#include "platform/idtable.h"
#include "quotation/foundation/config/StandardConfig.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/helpers/TextHelpers.h"

// Resolves an instrument or an information item to a server path, packs that path into a
// fixed-size request and unpacks index answers into records. SectionAndKey picks the ini entry,
// ReadPathParts splits its template, and the two resolve functions fill in exchange, code and item
// path. BuildInfoAskData puts the joined lookup key beside the path; ParseInfoIndexAnswer splits a
// key of the same form to check which view an answer belongs to. Resolving can touch the disk: an
// absent ini key is written back, and asking for a folder creates it.
const char* const CoarseNamesProvider = "综合资讯";
const char* const CommentarySection = "实时解盘";

namespace {

constexpr const char* InfoPathsFile = "infopath.ini";
constexpr const char* DefaultItemValue = "%s;%s;html";
constexpr const char* DownloadStateFile = "DownLoadCfg.cfg";
constexpr const char* ReportFormat = "%s报表资讯路径";
constexpr int CodeLength = 6;
// 0x503 & 0x1F00 gives 0x500 and passes, 0x1503 gives 0x1500 and fails; the switch in
// BuildInfoAskData then narrows the type further.
constexpr uint16_t InfoTypeMask = 0x1F00;
constexpr uint16_t InfoTypeBits = 0x500;
// Counted in 8-byte units: 50 * 8 = 400, the size of FileAskPayload, so the two must change
// together.
constexpr uint16_t InfoPayloadUnits = 50;
constexpr uint16_t FileDownloadPayloadUnits = 51;
constexpr int SecretClass = 3;
constexpr int PlainClass = 1;
constexpr int ClassShift = 2;
constexpr int MinimumClassAskLength = 28;
constexpr int RecordSize = sizeof(InfoRecord);
constexpr int AnswerHeaderSize = 16;
constexpr int CompleteAnswer = 4;
// The offsets fit a 16-byte head followed by the FileAskPayload layout: 16 + 16 bytes of state
// words = 32 for the key, 16 + 400 = 416 for the length, and the records after that 4-byte length.
constexpr int AnswerKeyOffset = 32;
constexpr int AnswerLengthOffset = 416;
constexpr int AnswerRecordsOffset = 420;
constexpr int GroupTitleLength = 62;

#pragma pack(push, 1)
// The notification record of "QEL Comm Data"; the answer travels as an id.
struct NotificationRecord {
  int32_t size;
  uint32_t session;
  int32_t kind;
  int32_t market;
  int32_t status;
  uint32_t value;
  // Taken as the byte size of the answer; the record offset and the stated data length are checked
  // against it.
  int32_t total;
  int32_t done;
  uint32_t data;
};
#pragma pack(pop)
static_assert(sizeof(NotificationRecord) == 36, "the notification record is 36 bytes");

CString TrimmedCode(const CodeInfo& code) {
  CString text = code.GetCode();
  text.Trim();
  return text;
}

// Replaces the first "%s" of a template by the text, literally.
CString FillPlace(const CString& templateText, const CString& value) {
  int place = templateText.Find("%s");
  if (place < 0) return templateText;
  return templateText.Left(place) + value + templateText.Mid(place + 2);
}

CString FileNamePart(const CString& path) {
  int cut = path.ReverseFind('\\');
  int slash = path.ReverseFind('/');
  if (slash > cut) cut = slash;
  return path.Mid(cut + 1);
}

// A folder name part taken from the ini file or the caller: one plain name.
bool IsPlainName(const CString& name) {
  return !name.IsEmpty() && name != "." && name != ".." && name.FindOneOf("\\/:") < 0;
}

bool SectionAndKey(const CodeInfo* code, const char* format, const char* section, const char* key, CString& sectionOut,
                   CString& keyOut) {
  // A given section or key wins over the derived one. With the format "%s分时资讯路径" and a Shanghai
  // fund the derived key is "上证基金分时资讯路径", or "上证分时资讯路径" under the coarse provider.
  sectionOut = section && *section ? CString(section) : GetInfoProvider();
  if (sectionOut.IsEmpty()) return false;
  keyOut = key ? key : "";
  if (keyOut.IsEmpty() && code && format) keyOut = FillPlace(format, GetInfoMarketName(code->type));
  return !keyOut.IsEmpty();
}

// The ini value of the key split at ";"; an absent key is written back
// empty and fails.
bool ReadPathParts(const CString& section, const CString& key, const char* file, CStringArray& parts) {
  CString value;
  if (!file || !*file) {
    // Part 1 of this value is a bare "%s", so an item's path passes through unchanged, and part 2
    // gives "html" as the extra.
    value = DefaultItemValue;
  } else {
    CString path = GetSettingFilePath(file);
    if (!ReadIniString(section, key, value, path)) {
      WriteIniString(section, key, "", path);
      return false;
    }
  }
  // Empty parts keep their places.
  int start = 0;
  for (;;) {
    int next = value.Find(';', start);
    parts.Add(value.Mid(start, next < 0 ? value.GetLength() - start : next - start));
    if (next < 0) break;
    start = next + 1;
  }
  return true;
}

bool ItemFolder(const CString& section, const CString& key, CString& folder) {
  // Both names become folder levels below InfoData, so a separator, a drive colon or ".." must not
  // get through.
  if (!IsPlainName(section) || !IsPlainName(key)) return false;
  folder = GetSystemPath(FolderKind::InfoData) + section + "\\" + key + "\\";
  CreateDirectoryPath(folder, 1);
  return true;
}

void CopyText(char* target, size_t size, const CString& text) {
  // Zeroing first and copying at most size - 1 bytes guarantees a terminator; a 64-byte title
  // keeps up to 63 bytes of text.
  memset(target, 0, size);
  strncpy(target, text, size - 1);
}

int ClassOfTreeFile(const char* file) {
  CString name = file ? file : "";
  return name.CompareNoCase("secrettree.ini") == 0 || name.CompareNoCase("baseinfotree.ini") == 0 ? SecretClass
                                                                                                  : PlainClass;
}

// Fills the state words from the download state of `name` in `folder`, when
// the name is a plain file name of that folder.
void ReadDownloadState(FileAskPayload& payload, const CString& folder, const CString& name) {
  if (!IsPlainName(name)) return;
  ReadFileStamp(payload.state, folder, name, DownloadStateFile);
}

}  // namespace

InfoGroup::~InfoGroup() {
  // CPtrArray holds void pointers and frees nothing they point to, so the records are cast back to
  // their type and deleted here.
  for (INT_PTR i = 0; i < records.GetSize(); ++i) delete static_cast<InfoRecord*>(records[i]);
}

// The returned texts become parts of ini keys through SectionAndKey, so changing one cuts the link
// to existing entries.
CString GetInfoMarketName(short codeType) {
  uint16_t marketClass = GetMarketClass(codeType);
  uint16_t bourse = GetMarketBourse(codeType);
  bool coarse = GetInfoProvider() == CoarseNamesProvider;
  uint16_t kind = GetCodeKind(codeType);
  switch (marketClass) {
    case MarketClass::HongKong:
      return "港股";
    case MarketClass::Stocks:
      if (bourse == Bourse::Shanghai) {
        if (!coarse && kind == 3) return "上证债券";
        if (!coarse && kind == 10) return "上证权证";
        if (!coarse && kind == 4) return "上证基金";
        return "上证";
      }
      if (bourse == Bourse::Shenzhen) {
        if (!coarse && kind == 3) return "深证债券";
        if (!coarse && kind == 10) return "深证权证";
        if (!coarse && kind == 4) return "深证基金";
        return "深证";
      }
      return "股票";
    case MarketClass::Futures:
      return "期货";
    case MarketClass::Forex:
      return "外汇";
    case MarketClass::Foreign:
      return "外盘";
    case MarketClass::Gold:
      return "黄金";
    default:
      return "未知";
  }
}

CString ExpandExchangeKeys(const CString& templateText, const CodeInfo* key) {
  if (!key) return templateText;
  CString exchange;
  uint16_t marketClass = GetMarketClass(key->type);
  if (marketClass == MarketClass::Stocks) {
    uint16_t bourse = GetMarketBourse(key->type);
    exchange = bourse == Bourse::Shanghai ? "shase" : bourse == Bourse::Shenzhen ? "sznse" : "";
  } else if (marketClass == MarketClass::Futures) {
    exchange = "future";
  } else if (marketClass == MarketClass::Forex) {
    exchange = "exchange";
  }
  // Lower-casing comes before the replacements, so "$CODE" and "%S" are recognised too, while the
  // inserted code keeps its own case. "$JYS\$CODE.txt" for the Shanghai code 123456 becomes
  // "shase\123456.txt".
  CString expanded = ChangeAsciiCase(templateText, LetterCase::Lower);
  expanded.Replace("$jys", exchange);
  expanded.Replace("$code", TrimmedCode(*key));
  return expanded;
}

CString JoinInfoKey(const char* format, const char* section, const char* key, const char* file) {
  CString joined;
  for (const char* part : {format, section, key, file}) {
    if (!joined.IsEmpty()) joined += ";";
    // A blank stands in for a missing part, so the text has four places and the emptiness test
    // above adds a ";" before each part but the first. SplitInfoKey trims the blank away again.
    joined += part && *part ? part : " ";
  }
  return joined;
}

void SplitInfoKey(const char* text, CString& format, CString& section, CString& key, CString& file) {
  CString* outputs[] = {&format, &section, &key, &file};
  CString rest = text ? text : "";
  int count = 0;
  for (CString* out : outputs) out->Empty();
  while (count < 4) {
    // The fourth piece is not searched for ";": it takes all the remaining text.
    int next = count < 3 ? rest.Find(';') : -1;
    *outputs[count] = next < 0 ? rest : rest.Left(next);
    outputs[count]->Trim();
    ++count;
    if (next < 0) break;
    rest = rest.Mid(next + 1);
  }
  // Applies only when the fourth place is absent: "a;b" gives format "a", section "b", an empty
  // key and this file. A fourth place that is present but blank stays empty, which ReadPathParts
  // answers with its built-in value.
  if (count < 4) file = InfoPathsFile;
}

bool IsConfinedInfoPath(const char* path) {
  if (!path || !*path || *path == '\\' || *path == '/') return false;
  CString text = path;
  if (text.Find(':') >= 0) return false;
  CStringArray parts;
  SplitString(text, "\\/", parts);
  for (INT_PTR i = 0; i < parts.GetSize(); ++i) {
    CString part = parts[i];
    // Trimming makes ".. " count as ".." as well; a name such as "a..b" is still accepted.
    part.Trim();
    if (part == "..") return false;
  }
  return true;
}

CString GetUserInfoFolder() { return GetFavoritesFolder("UsrDefInfo\\"); }

CString GetFavoritesFolder(const char* subFolder) {
  CString folder = GetSystemPath(FolderKind::InfoData) + (subFolder && *subFolder ? subFolder : "Favorites\\");
  if (folder.Right(1) != "\\") folder += "\\";
  CreateDirectoryPath(folder, 1);
  return folder;
}

bool ResolveInfoItemPath(const CodeInfo* code, const InfoRecord* item, const char* format, CString* path,
                         CString* folder, const char* section, const char* key, const char* file, CString* extra) {
  CString sectionName, keyName;
  if (!SectionAndKey(code, format, section, key, sectionName, keyName)) return false;
  if (path || extra) {
    CStringArray parts;
    if (!ReadPathParts(sectionName, keyName, file, parts) || parts.GetSize() < 2) return false;
    if (path && item) {
      // One byte longer than the field, so a path that fills all 80 bytes without a terminator
      // still ends in zero.
      char itemPath[sizeof item->path + 1] = {};
      memcpy(itemPath, item->path, sizeof item->path);
      // The item's path comes from the server: it must stay below the folder.
      if (!IsConfinedInfoPath(itemPath)) return false;
      // The template is expanded before the item's path goes in, so that path is neither
      // lower-cased nor searched for "$jys" and "$code". With a file given only its last name is
      // used: "news\a.txt" fills in as "a.txt".
      CString expanded = ExpandExchangeKeys(parts[1], code);
      *path = FillPlace(expanded, file && *file ? FileNamePart(itemPath) : CString(itemPath));
    }
    if (extra && parts.GetSize() >= 3) *extra = parts[2];
  }
  // Comes last, so a failed lookup or a refused item path creates no folder.
  if (folder && !ItemFolder(sectionName, keyName, *folder)) return false;
  return true;
}

bool ResolveInfoCodePath(const CodeInfo* code, const char* format, CString* path, CString* folder, const char* section,
                         const char* key, const char* file, CString* extra) {
  // An instrument path needs a named ini file; the built-in value of ReadPathParts is reached only
  // through items.
  if (!file || !*file) return false;
  CString sectionName, keyName;
  if (!SectionAndKey(code, format, section, key, sectionName, keyName)) return false;
  if (path || extra) {
    CStringArray parts;
    if (!ReadPathParts(sectionName, keyName, file, parts) || parts.GetSize() < 1) return false;
    if (path) {
      *path = ExpandExchangeKeys(parts[0], code);
      if (code) *path = FillPlace(*path, TrimmedCode(*code));
    }
    if (extra && parts.GetSize() >= 3) *extra = parts[2];
  }
  if (folder && !ItemFolder(sectionName, keyName, *folder)) return false;
  return true;
}

UserInfoRecord* ReadUserInfoFile(const char* path, int& count) {
  count = 0;
  std::vector<char> bytes;
  if (!path || !ReadWholeFile(path, bytes)) return nullptr;
  // A file of another size is not ours to judge: it is left as it is.
  if (bytes.empty() || bytes.size() % sizeof(UserInfoRecord) != 0) return nullptr;
  count = (int)(bytes.size() / sizeof(UserInfoRecord));
  UserInfoRecord* records = new UserInfoRecord[count];
  memcpy(records, bytes.data(), bytes.size());
  return records;
}

bool IsInUserInfoFile(const UserInfoRecord& record, const char* path) {
  int count = 0;
  UserInfoRecord* records = ReadUserInfoFile(path, count);
  if (!records) return false;
  // The name may fill its field without a terminator, so its length is bounded by the field size.
  CString name(record.name, (int)strnlen(record.name, sizeof record.name));
  bool found = false;
  for (int i = 0; i < count && !found; ++i) {
    CString other(records[i].name, (int)strnlen(records[i].name, sizeof records[i].name));
    found = records[i].first == record.first && records[i].second == record.second && other.CompareNoCase(name) == 0;
  }
  delete[] records;
  return found;
}

CString GetDownloadDisplayName(const FileAskPayload* payload) {
  if (!payload) return CString();
  CString title(payload->title, (int)strnlen(payload->title, sizeof payload->title));
  CString path(payload->path, (int)strnlen(payload->path, sizeof payload->path));
  // This text is also the name under which BuildInfoAskData looks up an item's download state.
  // Title "公告" with path "news\a.txt" gives "公告-a.txt"; a title containing a slash is no plain
  // name, so no state is read for it.
  return title + "-" + FileNamePart(path);
}

void SetInfoAskClass(unsigned char* request, int length, int itemKind) {
  if (!request || length < MinimumClassAskLength) return;
  int infoClass = 0;
  switch (itemKind) {
    case 258:
      infoClass = 1;
      break;
    case 264:
      infoClass = 2;
      break;
    case 267:
      infoClass = 3;
      break;
    case 265:
      infoClass = 4;
      break;
    case 263:
      infoClass = 5;
      break;
    case 266:
      infoClass = 6;
      break;
    case 272:
      infoClass = 8;
      break;
    default:
      break;
  }
  InfoAsk* ask = reinterpret_cast<InfoAsk*>(request);
  // Keeps the two low bits and replaces the class above them: kind 264 is class 2, stored as 2 <<
  // 2 = 8. An unlisted kind stores class 0.
  ask->classByte = (uint8_t)((ask->classByte & 0x03) | (infoClass << ClassShift));
}

unsigned char* BuildFileDownloadAsk(const char* path, uint8_t index, int& length, bool skipSavedState,
                                    int32_t firstState) {
  length = 0;
  if (!path || !*path) return nullptr;
  unsigned char* bytes = new unsigned char[FileDownloadAskSize]();
  InfoAsk* ask = reinterpret_cast<InfoAsk*>(bytes);
  ask->type = InfoAskType::FileDownload;
  ask->index = index;
  ask->payloadUnits = FileDownloadPayloadUnits;
  CString whole = path;
  CString file = FileNamePart(whole);
  // The folder keeps its trailing separator: "D:\x\a.dat" splits into "D:\x\" and "a.dat". Only
  // the file name goes into the request; the folder serves to find the saved state.
  CString folder = whole.Left(whole.GetLength() - file.GetLength());
  CopyText(ask->payload.path, sizeof ask->payload.path, file);
  if (!skipSavedState) {
    ReadDownloadState(ask->payload, folder, file);
    // Set after the read, which is given the same state array, and set whether or not a saved
    // state was found.
    ask->payload.state[3] = 1;
  }
  // Zero means no value from the caller, so a saved first word is then kept.
  if (firstState) ask->payload.state[0] = firstState;
  length = FileDownloadAskSize;
  return bytes;
}

unsigned char* BuildInfoAskData(const CodeInfo* code, uint8_t index, int& length, uint16_t type,
                                const char* formatOrPath, uint32_t requester, const InfoRecord* item,
                                const char* section, const char* key, const char* file) {
  length = 0;
  // FileDownload passes this test but has no case below and ends in null; BuildFileDownloadAsk
  // makes that request.
  if ((type & InfoTypeMask) != InfoTypeBits) return nullptr;
  unsigned char* bytes = new unsigned char[sizeof(InfoAsk)]();
  InfoAsk* ask = reinterpret_cast<InfoAsk*>(bytes);
  ask->type = type;
  ask->index = index;
  ask->classByte = (uint8_t)(ClassOfTreeFile(file) << ClassShift);
  ask->requester = requester;
  ask->payloadUnits = InfoPayloadUnits;
  FileAskPayload& payload = ask->payload;
  bool built = false;
  CString path, folder;
  switch (type) {
    case InfoAskType::CodeItems:
    case InfoAskType::CodeIndex:
      if (ResolveInfoCodePath(code, formatOrPath, &path, nullptr, section, key, file, nullptr)) {
        CopyText(payload.path, sizeof payload.path, path);
        if (code) ask->code = *code;
        CopyText(payload.infoKey, sizeof payload.infoKey, JoinInfoKey(formatOrPath, section, key, file));
        built = true;
      }
      break;
    case InfoAskType::Item:
    case InfoAskType::ItemPart:
      if (item && ResolveInfoItemPath(code, item, formatOrPath, &path, &folder, section, key, file, nullptr)) {
        // Commentary without a tree file takes its class from the item kind, replacing the one
        // stored from ClassOfTreeFile above. This must therefore run after classByte is first set.
        if (section && strcmp(section, CommentarySection) == 0 && !(file && *file))
          SetInfoAskClass(bytes, (int)sizeof(InfoAsk), item->kind);
        CopyText(payload.title, sizeof payload.title,
                 CString(item->title, (int)strnlen(item->title, sizeof item->title)));
        CopyText(payload.path, sizeof payload.path, path);
        if (code) ask->code = *code;
        CopyText(payload.infoKey, sizeof payload.infoKey, JoinInfoKey(formatOrPath, section, key, file));
        // Reads title and path back from the payload, so both must have been copied in by now.
        CString name = GetDownloadDisplayName(&payload);
        if (!name.IsEmpty()) ReadDownloadState(payload, folder, name);
        // The item's own range must win, so it is written after the saved state: start 1000 and
        // length 500 give 1000 and 1500.
        payload.state[1] = item->start;
        payload.state[2] = item->start + item->length;
        built = true;
      }
      break;
    case InfoAskType::UserItem:
      if (item) {
        CopyText(payload.title, sizeof payload.title,
                 CString(item->title, (int)strnlen(item->title, sizeof item->title)));
        CopyText(payload.path, sizeof payload.path, formatOrPath ? formatOrPath : "");
        // Called only for its side effect of creating the folder.
        GetUserInfoFolder();
        built = true;
      }
      break;
    default:
      break;
  }
  if (!built) {
    delete[] bytes;
    return nullptr;
  }
  length = (int)sizeof(InfoAsk);
  return bytes;
}

const InfoRecord* LocateInfoRecords(const unsigned char* data, int length, int& count) {
  count = 0;
  if (!data || length <= 0) return nullptr;
  bool headed = (length >= 6 && memcmp(data, "qvinfo", 6) == 0) ||
                (length >= 8 && (memcmp(data, "RIVEVARU", 8) == 0 || memcmp(data, "NewsSend", 8) == 0));
  int offset = -1;
  // Length decides the layout: 528 = 16 + 2 * 256 means a header and two records, 512 means two
  // records from the first byte. Bytes that open with a known mark but leave no remainder of 16
  // are refused. The result points into `data` and lives only as long as it does.
  if (length % RecordSize == AnswerHeaderSize) {
    offset = AnswerHeaderSize;
    count = (length - AnswerHeaderSize) / RecordSize;
  } else if (!headed && length % RecordSize == 0) {
    offset = 0;
    count = length / RecordSize;
  }
  if (offset < 0 || count <= 0) {
    count = 0;
    return nullptr;
  }
  return reinterpret_cast<const InfoRecord*>(data + offset);
}

bool ParseInfoIndexAnswer(int kind, const void* notification, CPtrArray* records, CPtrArray* groups,
                          bool validateOnly) {
  // With `validateOnly` both arrays may be null; the loop below then only counts refused paths for
  // the log.
  if (!records && !groups && !validateOnly) return false;
  if (!notification) return false;
  NotificationRecord notice;
  memcpy(&notice, notification, sizeof notice);
  if (notice.status != CompleteAnswer) return false;
  unsigned char* answer = platform::ResolveAs<unsigned char>(notice.data);
  if (!answer || notice.total < AnswerRecordsOffset) return false;
  uint16_t type = 0;
  memcpy(&type, answer, sizeof type);
  if (type != InfoAskType::CodeItems && type != InfoAskType::CodeIndex) return false;

  char* keyText = reinterpret_cast<char*>(answer + AnswerKeyOffset);
  constexpr int KeyCapacity = sizeof(FileAskPayload::infoKey);
  // An answer without a key is treated as a report answer, which only kind 130 accepts. The
  // default is written into the answer buffer itself, so later readers of that buffer see it too.
  if (!keyText[0]) CopyText(keyText, KeyCapacity, JoinInfoKey(ReportFormat, "", ReportFormat, InfoPathsFile));
  CString format, section, key, file;
  SplitInfoKey(CString(keyText, (int)strnlen(keyText, KeyCapacity)), format, section, key, file);
  if (format.IsEmpty()) return false;
  const char* wanted = nullptr;
  switch (kind) {
    case 80:
      wanted = "%sF10资讯路径";
      break;
    case 96:
      wanted = "%s分时资讯路径";
      break;
    case 101:
      wanted = "%s特色资讯路径";
      break;
    case 105:
      wanted = "%s盘后资讯路径";
      break;
    case 130:
      wanted = ReportFormat;
      break;
    default:
      return false;
  }
  if (format.CompareNoCase(wanted) != 0) return false;

  int32_t dataLength = 0;
  memcpy(&dataLength, answer + AnswerLengthOffset, sizeof dataLength);
  // The stated length must lie within the answer that arrived.
  if (dataLength <= 0 || dataLength > notice.total - AnswerRecordsOffset) return false;
  int count = 0;
  const InfoRecord* found = LocateInfoRecords(answer + AnswerRecordsOffset, dataLength, count);
  if (!found) return false;

  // The old records are freed only once the answer has passed its checks, so a refused answer
  // leaves the list intact. `groups` is not cleared but appended to.
  if (records) {
    for (INT_PTR i = 0; i < records->GetSize(); ++i) delete static_cast<InfoRecord*>(records->GetAt(i));
    records->RemoveAll();
  }
  InfoGroup* lastGroup = nullptr;
  int dropped = 0;
  for (int i = 0; i < count; ++i) {
    InfoRecord record;
    memcpy(&record, &found[i], sizeof record);
    char path[sizeof record.path + 1] = {};
    memcpy(path, record.path, sizeof record.path);
    if (!IsConfinedInfoPath(path)) {
      ++dropped;
      continue;
    }
    // The list and the group each get their own copy, so either can be freed without touching the
    // other.
    if (records) records->Add(new InfoRecord(record));
    if (groups && record.group != 0) {
      InfoRecord* copy = new InfoRecord(record);
      // Only the group's copy is shortened: a title of 63 or 64 bytes is cut to 62.
      if (strnlen(copy->title, sizeof copy->title) > GroupTitleLength) copy->title[GroupTitleLength] = 0;
      // Compares with the last group opened, so values 5, 7, 5 give three groups. Records with
      // value 0 or a refused path do not end a group: 5, 0, 5 gives one.
      if (!lastGroup || lastGroup->value != record.group) {
        lastGroup = new InfoGroup;
        lastGroup->value = record.group;
        groups->Add(lastGroup);
      }
      lastGroup->records.Add(copy);
    }
  }
  if (dropped) {
    CString line;
    line.Format("资讯索引中有%d条路径越出资讯目录的记录，已忽略", dropped);
    WriteRunLog(line);
  }
  return true;
}
