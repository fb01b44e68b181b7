/*
 * Keeps the connection settings in an ini file: one site record and one record for each server,
 * every record a binary block written as letters under a key named like its section. Writing goes
 * through WriteRecordWithPasswords, which moves the passwords of a copy into the platform's secret
 * store before the block reaches the file; reading reverses this and fills them in again. The site
 * record names the current server of each market class, and that name is the section in which
 * ReadCurrentServer finds the entry. An empty or null file argument means the default file.
 */
#include "quotation/datalink/SiteConfig.h"

#include <windows.h>

#include <limits.h>
#include <stdio.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>

#include "platform/paths.h"
#include "platform/secrets.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/helpers/TextHelpers.h"

namespace siteconfig {

const char* const SiteSection = "站点公共信息";
const char* const ProxyMark = "代理";
const char* const InfoSiteSection = "资讯站点";
const char* const InfoSiteLabel = "资讯";

namespace {

constexpr int LetterBase = 'A';
constexpr int SectionListSize = 65536;
constexpr int GoldClass = 8;
constexpr int TradingClass = 7;
// Classes 1 to 6 index the arrays of the site record from 0; classes 7 and 8 have fields of their
// own.
constexpr int ClassSlots = 6;

// One prefix for the whole process. Constructing a CQVConfigBase sets it back to this text, so a
// different prefix has to be set after that.
CString& PrefixText() {
  static CString prefix = "Socket/Http/Https";
  return prefix;
}

CString FileOrDefault(const char* file) { return (file && *file) ? CString(file) : DefaultConfigFile(); }

bool FileExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// A GBK-aware search: a match must begin on a character boundary.
bool ContainsText(const char* text, const char* part) {
  size_t partLength = strlen(part);
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;) {
    if (strncmp(reinterpret_cast<const char*>(p), part, partLength) == 0) return true;
    // A GBK lead byte is skipped together with its second byte, so a match cannot start in the
    // middle of a character. A lead byte right before the end advances by one, which keeps the
    // terminator in view.
    p += (*p >= 0x81 && p[1]) ? 2 : 1;
  }
  return false;
}

// Zeroes the field first and keeps its last byte zero: 70 characters copied into a 64-byte field
// leave 63. The text limit allows a source without a terminator.
void CopyText(char* field, size_t size, const char* text, size_t textLimit) {
  memset(field, 0, size);
  size_t n = strnlen(text, textLimit);
  if (n >= size) n = size - 1;
  memcpy(field, text, n);
}

// Gives null for class 7, whose name GetClassServerName reads by itself, and for unknown classes.
char* ClassServerSlot(SiteInfo& site, int marketClass) {
  if (marketClass >= 1 && marketClass <= ClassSlots) return site.serverNames[marketClass - 1];
  if (marketClass == GoldClass) return site.goldServerName;
  return nullptr;
}

}  // namespace

const CString& KeyPrefix() { return PrefixText(); }
void SetKeyPrefix(const char* prefix) { PrefixText() = prefix ? prefix : ""; }

CString EncodeLettersUnsigned(const void* data, int length) {
  return data ? EncodeLetterPairs(data, length) : CString();
}

// Writes the remainder letter first, then the quotient, both from the signed byte. 79 gives 15 and
// 4, "PE"; -1 gives -1 and 0, "@A". Characters below 'A' are therefore normal in the text, and
// remainder plus 16 times quotient gives the byte back.
CString EncodeLettersSigned(const void* data, int length) {
  CString text;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  for (int i = 0; p && i < length; ++i) {
    int value = static_cast<int8_t>(p[i]);
    text += static_cast<char>(LetterBase + value % 16);
    text += static_cast<char>(LetterBase + value / 16);
  }
  return text;
}

int DecodeLetters(const char* text, void* out, int capacity) {
  if (!text || !out) return 0;
  return DecodeLetterPairs(text, static_cast<int>(strlen(text)), out, capacity);
}

CString DefaultConfigFile() { return GetSystemPath(FolderKind::Setting) + "Communication.ini"; }

// ---- the ini mix-in

CQVConfigBase::CQVConfigBase() { SetKeyPrefix("Socket/Http/Https"); }
CQVConfigBase::~CQVConfigBase() = default;

CString CQVConfigBase::GetFileName() {
  // The default path is filled in on first use and then kept in the member.
  if (fileName.IsEmpty()) fileName = DefaultConfigFile();
  return fileName;
}

CString CQVConfigBase::ReadString(const char* section, const char* key, const char* defaultValue) {
  // The buffer is one byte longer than the size passed on, so the text always ends in a zero; a
  // longer value is cut.
  std::vector<char> buffer(IniValueLength + 1, 0);
  GetPrivateProfileStringA(section, key, defaultValue ? defaultValue : "", buffer.data(), IniValueLength,
                           GetFileName());
  return CString(buffer.data());
}

BOOL CQVConfigBase::ReadBinary(const char* section, const char* key, std::vector<uint8_t>& data) {
  CString text = ReadString(section, key);
  data.clear();
  if (text.IsEmpty()) return FALSE;
  // Two letters make a byte, so ten letters reserve five. The second resize shrinks the vector to
  // what was really decoded; a lone letter gives no bytes and FALSE.
  data.resize(static_cast<size_t>(text.GetLength() / 2));
  data.resize(static_cast<size_t>(DecodeLetters(text, data.data(), static_cast<int>(data.size()))));
  return !data.empty();
}

BOOL CQVConfigBase::WriteBinary(const char* section, const char* key, const void* data, int length) {
  return WriteString(section, key, EncodeLettersUnsigned(data, length));
}

// ---- binary values

int ReadIniBinary(const char* section, const char* key, void* buffer, int length, const char* file) {
  // The result counts the characters read, not the bytes decoded; callers that need bytes halve
  // it. Clearing the buffer first leaves zeros behind a value shorter than the record.
  if (!buffer || length < 1) return 0;
  memset(buffer, 0, static_cast<size_t>(length));
  std::vector<char> text(IniValueLength + 1, 0);
  int read =
      static_cast<int>(GetPrivateProfileStringA(section, key, "", text.data(), IniValueLength, FileOrDefault(file)));
  if (read > 0) DecodeLetters(text.data(), buffer, length);
  return read;
}

// Null data encodes to an empty text, so the key is written with an empty value.
BOOL WriteIniBinary(const char* section, const char* key, const void* data, int length, const char* file) {
  return WritePrivateProfileStringA(section, key, EncodeLettersSigned(data, length), FileOrDefault(file));
}

// ---- passwords beside the file

const PasswordField SitePasswords[3] = {
    {static_cast<int>(offsetof(SiteInfo, olderSettings.password)), 64, "older-proxy"},
    {static_cast<int>(offsetof(SiteInfo, commonPassword)), 64, "common-login"},
    {static_cast<int>(offsetof(SiteInfo, settings) + offsetof(SettingsBlock, password)), 64, "proxy"},
};
// The last member becomes part of the secret's name: changing it would leave passwords already
// stored under a name nobody looks up.
const PasswordField ServerPasswords[1] = {{static_cast<int>(offsetof(ConnectInfo, password)), 64, "login"}};
const PasswordField ProxyPasswords[1] = {{static_cast<int>(offsetof(SettingsBlock, password)), 64, "proxy"}};

namespace {
// 64-bit FNV-1a: a stable short form of a long text for the secret's name.
uint64_t Fnv(const std::string& text, uint64_t seed) {
  // The seed is a parameter so that one text can be hashed twice into different halves of a
  // 128-bit name.
  uint64_t h = seed;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// realpath makes relative paths and links to one file agree on a single name. It fails for a file
// that does not exist, and the plain path is used then.
std::string ProfileIdentity(const char* file) {
  std::string path = platform::NativePath(FileOrDefault(file));
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved)) return resolved;
  return path;
}
}  // namespace

// The name depends on file, section and field, so renaming a section or moving the file leads to
// another secret. The line breaks keep the three parts from running together, as "ab" with "c" and
// "a" with "bc" would.
std::string PasswordSecretName(const char* file, const char* section, const char* field) {
  std::string key = ProfileIdentity(file) + '\n' + (section ? section : "") + '\n' + (field ? field : "");
  char name[80];
  snprintf(name, sizeof name, "quote-password-%016llx%016llx",
           static_cast<unsigned long long>(Fnv(key, 14695981039346656037ull)),
           static_cast<unsigned long long>(Fnv(key, 0x9e3779b97f4a7c15ull)));
  return name;
}

// Works on the caller's copy, field by field, and zeroes each password once it is stored. It stops
// at the first failure, when earlier fields may already have been stored.
bool SetPasswordsAside(const char* file, const char* section, uint8_t* copy, int length, const PasswordField* fields,
                       int count) {
  for (int i = 0; i < count; ++i) {
    const PasswordField& f = fields[i];
    if (f.offset + f.length > length) continue;
    char* at = reinterpret_cast<char*>(copy + f.offset);
    std::string value(at, strnlen(at, static_cast<size_t>(f.length)));
    std::string name = PasswordSecretName(file, section, f.name);
    // An empty password removes the secret; otherwise the next read would bring the old one back.
    bool ok = value.empty() ? platform::RemoveSecret(name) : platform::StoreSecret(name, value);
    if (!ok) return false;
    memset(at, 0, static_cast<size_t>(f.length));
  }
  return true;
}

void RestorePasswords(const char* file, const char* section, uint8_t* record, int read, const PasswordField* fields,
                      int count) {
  for (int i = 0; i < count; ++i) {
    const PasswordField& f = fields[i];
    // Only fields that lie wholly inside the bytes read are filled, so a shorter record gets no
    // password beyond its end.
    if (f.offset + f.length > read) continue;
    char* at = reinterpret_cast<char*>(record + f.offset);
    if (at[0]) continue;  // still in the file, from before
    std::string value;
    if (!platform::LoadSecret(PasswordSecretName(file, section, f.name), &value)) continue;
    // Copies at most 63 bytes into a 64-byte field, which leaves its last byte alone.
    memcpy(at, value.data(), std::min(value.size(), static_cast<size_t>(f.length - 1)));
  }
}

int ReadRecordWithPasswords(const char* section, void* record, int length, const char* file,
                            const PasswordField* fields, int count) {
  // The section name doubles as the key. Two characters make a byte, so 200 characters read mean
  // that 100 bytes of the record are valid for RestorePasswords.
  int read = ReadIniBinary(section, section, record, length, file);
  if (read > 0)
    RestorePasswords(file, section, static_cast<uint8_t*>(record), std::min(read / 2, length), fields, count);
  return read;
}

BOOL WriteRecordWithPasswords(const char* section, const void* record, int length, const char* file,
                              const PasswordField* fields, int count) {
  std::vector<uint8_t> copy(static_cast<const uint8_t*>(record), static_cast<const uint8_t*>(record) + length);
  // The && matters: if a password could not be stored, the file is not rewritten, since that would
  // replace its block with one whose password is blank.
  BOOL ok = SetPasswordsAside(file, section, copy.data(), length, fields, count) &&
            WriteIniBinary(section, section, copy.data(), length, file);
  // The copy can still hold passwords when setting them aside failed midway.
  std::fill(copy.begin(), copy.end(), 0);
  return ok;
}

// ---- the site record

void InitSiteInfo(SiteInfo& site) { memset(&site, 0, sizeof site); }

// Returns 1 without touching the record when the file is missing, 0 when it has no site record,
// otherwise the number of characters read. Callers should run InitSiteInfo first because of the
// first case.
int ReadSiteInfo(SiteInfo& site, const char* file) {
  CString path = FileOrDefault(file);
  if (!FileExists(path)) return 1;
  int read = ReadRecordWithPasswords(SiteSection, &site, sizeof site, path, SitePasswords, 3);
  if (read <= 0) return 0;
  // Copies the older settings block over once. The mark is set only in memory here, so the copy is
  // repeated at each read until the record is written back.
  if (site.settingsMigrated == 0) {
    site.settingsMigrated = 1;
    const OlderSettingsBlock& older = site.olderSettings;
    memcpy(site.settings.user, older.user, sizeof older.user);
    memcpy(site.settings.password, older.password, sizeof older.password);
    CopyText(site.settings.address, sizeof site.settings.address, older.address, sizeof older.address);
    site.settings.port = older.port;
    site.settings.type = older.type;
  }
  int sum = 0;
  for (int8_t b : site.classBytes) sum += b;
  // A record whose class bytes add up to zero gets the first class.
  if (sum == 0) site.classBytes[0] = 1;
  return read;
}

BOOL WriteSiteInfo(const SiteInfo& site, const char* file) {
  return WriteRecordWithPasswords(SiteSection, &site, sizeof site, FileOrDefault(file), SitePasswords, 3);
}

int GetSiteMarketClass(const char* file) {
  CString path = FileOrDefault(file);
  // Tested here because ReadSiteInfo answers 1 for a missing file, which would look like a record
  // that was read. So 0 means no file and 1 can mean no record.
  if (!FileExists(path)) return 0;
  SiteInfo site;
  InitSiteInfo(site);
  if (ReadSiteInfo(site, path) <= 0) return 1;
  int sum = 0;
  for (int8_t b : site.classBytes) sum += b;
  return sum;
}

CString GetClassServerName(const SiteInfo& site, int marketClass) {
  const char* slot =
      marketClass == TradingClass ? site.tradingServerName : ClassServerSlot(const_cast<SiteInfo&>(site), marketClass);
  // The length is bounded by 128 because a name that fills its field has no terminator.
  return slot ? CString(slot, static_cast<int>(strnlen(slot, 128))) : CString();
}

int GetClassRandomFlag(const SiteInfo& site, int marketClass) {
  if (marketClass >= 1 && marketClass <= ClassSlots) return site.randomFlags[marketClass - 1];
  if (marketClass == TradingClass) return site.tradingRandomFlag;
  if (marketClass == GoldClass) return site.goldRandomFlag;
  return 0;
}

// ---- servers

const char* ClassWord(int marketClass) {
  static const char* const words[] = {"", "行情", "期货", "资讯", "外汇", "港股", "外盘", "交易", "黄金"};
  if (marketClass >= 1 && marketClass <= GoldClass) return words[marketClass];
  return "";
}

namespace {

bool NameIsOfClass(const char* name, int marketClass) {
  if (marketClass == AnyServerClass) return true;
  const char* word = ClassWord(marketClass);
  // The class is told by the word the name begins with: class 1 takes names starting with "行情".
  // The test for an empty word keeps an unknown class from matching every name.
  return *word && strncmp(name, word, strlen(word)) == 0;
}

std::vector<CString> SectionNames(const char* path) {
  std::vector<CString> names;
  std::vector<char> buffer(SectionListSize, 0);
  DWORD got = GetPrivateProfileSectionNamesA(buffer.data(), SectionListSize, path);
  // The names lie one after another, each closed by a zero byte, and an empty name ends the list.
  for (DWORD at = 0; at < got && buffer[at];) {
    const char* name = buffer.data() + at;
    names.emplace_back(name);
    at += static_cast<DWORD>(strlen(name)) + 1;
  }
  return names;
}

}  // namespace

bool ReadServerEntry(const char* section, ConnectInfo& entry, int marketClass, const char* file) {
  // Servers share the file with other sections, so the site record and sections whose name
  // contains the proxy word are passed over.
  if (!section || !*section || strcmp(section, SiteSection) == 0 || ContainsText(section, ProxyMark)) return false;
  ConnectInfo read;
  memset(&read, 0, sizeof read);
  if (ReadRecordWithPasswords(section, &read, ServerEntrySize, FileOrDefault(file), ServerPasswords, 1) <= 0)
    return false;
  read.name[sizeof read.name - 1] = 0;
  if (!NameIsOfClass(read.name, marketClass)) return false;
  // Copied only after all tests, so the caller's entry is unchanged when the result is false.
  memcpy(&entry, &read, ServerEntrySize);
  return true;
}

int ListServers(CStringArray& names, int marketClass, const char* file) {
  names.RemoveAll();
  CString path = FileOrDefault(file);
  for (const CString& section : SectionNames(path)) {
    ConnectInfo entry;
    // Each section is decoded in full, stored password included, just to test its class; the list
    // holds section names, not entries.
    if (ReadServerEntry(section, entry, marketClass, path)) names.Add(section);
  }
  return static_cast<int>(names.GetSize());
}

BOOL WriteServerEntry(const ConnectInfo& record, const char* file) {
  // The record's name becomes its section, so saving under a new name adds a section and leaves
  // the old one in place.
  CString name(record.name, static_cast<int>(strnlen(record.name, sizeof record.name)));
  if (name.IsEmpty()) return FALSE;
  return WriteRecordWithPasswords(name, &record, ServerEntrySize, FileOrDefault(file), ServerPasswords, 1);
}

bool ChooseRandomServer(ConnectInfo& entry, int marketClass, const char* file) {
  CStringArray names;
  CString path = FileOrDefault(file);
  int count = ListServers(names, marketClass, path);
  if (count <= 0) return false;
  // One generator for the process, seeded once: seeding from the clock at
  // every call gave every choice within a second the same server (and
  // reset the process's rand() for everybody else).
  static std::mutex lock;
  static std::mt19937 pick{std::random_device{}()};
  int chosen;
  {
    std::lock_guard<std::mutex> hold(lock);
    // Both bounds are included: three servers give 0, 1 or 2.
    chosen = std::uniform_int_distribution<int>(0, count - 1)(pick);
  }
  return ReadServerEntry(names[chosen], entry, marketClass, path);
}

bool NextServer(const char* currentName, ConnectInfo& entry, int marketClass, const char* file) {
  CStringArray names;
  CString path = FileOrDefault(file);
  int count = ListServers(names, marketClass, path);
  for (int i = 0; currentName && i < count; ++i) {
    if (names[i].CompareNoCase(currentName) == 0)
      return ReadServerEntry(names[(i + 1) % count], entry, marketClass, path);
  }
  return false;
}

BOOL SetCurrentServer(const char* name, int marketClass, const char* file) {
  CString path = FileOrDefault(file);
  SiteInfo site;
  InitSiteInfo(site);
  // The result is not needed: without a file or record the change starts from a zeroed site.
  // Reading the whole record first matters, because the write below stores every field again and
  // an empty password would remove its secret.
  ReadSiteInfo(site, path);
  char* slot = ClassServerSlot(site, marketClass);
  if (slot) CopyText(slot, 128, name ? name : "", 128);
  return WriteSiteInfo(site, path);
}

void CopyServerEntry(ConnectInfo& record, const ConnectInfo& entry, const SiteInfo& site) {
  memcpy(record.name, entry.name, sizeof record.name);
  memcpy(record.address, entry.address, sizeof record.address);
  record.port = entry.port;
  // With the common login on, user, password and option come from the site record and those of the
  // server entry are ignored. Fields of the record not named in this function keep their values.
  if (site.commonLogin) {
    memcpy(record.user, site.commonUser, sizeof record.user);
    memcpy(record.password, site.commonPassword, sizeof record.password);
    record.loginOption = site.commonOption;
  } else {
    memcpy(record.user, entry.user, sizeof record.user);
    memcpy(record.password, entry.password, sizeof record.password);
    record.loginOption = entry.loginOption;
  }
}

bool ReadCurrentServer(ConnectInfo& record, int marketClass, const SiteInfo* site, const char* file) {
  CString path = FileOrDefault(file);
  // Without a file the record counts as usable if the caller already filled in address and port.
  if (!FileExists(path)) return record.address[0] != 0 && record.port != 0;
  SiteInfo read;
  if (site) {
    read = *site;
  } else {
    InitSiteInfo(read);
    if (ReadSiteInfo(read, path) <= 0) return false;
  }
  ConnectInfo entry;
  memset(&entry, 0, sizeof entry);
  // A class without a chosen server gives an empty name, which ReadServerEntry refuses. The
  // caller's record is still untouched at this point.
  if (!ReadServerEntry(GetClassServerName(read, marketClass), entry, marketClass, path)) return false;
  CopyServerEntry(record, entry, read);
  return true;
}

// ---- the HTTP information site

int ReadHttpServer(const char* siteSection, HttpServer& server, int index, const char* file) {
  CString path = FileOrDefault(file);
  std::vector<char> text(IniValueLength + 1, 0);
  auto read = [&](const char* section, const CString& key, const char* fallback) {
    text[0] = 0;
    GetPrivateProfileStringA(section, key, fallback, text.data(), IniValueLength, path);
    return CString(text.data());
  };
  CString section = siteSection ? siteSection : "";
  // A negative index means the current server: the given section then only names another section,
  // and entry 0 of that one is read.
  if (index < 0) {
    section = read(section, KeyPrefix() + "_Cur_Server", "");
    index = 0;
  }
  CString key;
  // With the default prefix and index 0 the key is "Socket/Http/Https_Name0"; the other keys
  // follow the same pattern.
  key.Format("%s_Name%d", (const char*)KeyPrefix(), index);
  server.name = read(section, key, "");
  key.Format("%s_Address%d", (const char*)KeyPrefix(), index);
  server.address = read(section, key, "");
  key.Format("%s_HttpVirtualPath%d", (const char*)KeyPrefix(), index);
  server.virtualPath = read(section, key, "");
  key.Format("%s_Port%d", (const char*)KeyPrefix(), index);
  server.port = static_cast<int>(GetPrivateProfileIntA(section, key, DefaultHttpPort, path));
  // An empty address alone decides on -1; the other fields of the server have been overwritten by
  // then.
  return server.address.IsEmpty() ? -1 : index;
}

}  // namespace siteconfig
