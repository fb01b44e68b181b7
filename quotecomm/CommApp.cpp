// Start-up and settings of the library.
#include "quotecomm/CommApp.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "platform/paths.h"
#include "quotation/datalink/SiteConfig.h"
#include "quotation/foundation/helpers/MarketTimeZone.h"
#include "quotecomm/CommSupport.h"
#include "quotecomm/DialUp.h"
#include "quotecomm/SiteNames.h"

namespace quotecomm {

const char* const ProfileSection = "行情站点信息";

namespace {

const char* const CommonSection = "站点公共信息";
const char* const ExternalSection = "外部验证连接转发";
const char* const InternetSettings = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
const char* const DefaultDigestKey = "quintelbrax";
const char* const DefaultCookieAccount = "96374";
const char* const DefaultTraceFile = "CommData.dat";
constexpr int MigrationFlagOffset = CommonProxyMoved;
constexpr int OldProxyOffset = 1046;
// The old block runs from byte 1046 through 1198, which makes 153 bytes.
constexpr int OldProxySize = 1195 + 4 - 1046;
constexpr int MainLoginFirst = 906;
constexpr int MainLoginLast = 912;
constexpr int MainLoginTrading = 1335;

// The separator stays at the end so that a file name can be appended directly; a path without one
// gives an empty folder, hence a relative file name.
std::string Folder(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A key that is present but empty also yields the fallback. The buffer limits a value to 511
// bytes.
std::string ProfileText(const char* key, const char* fallback) {
  char value[512];
  GetPrivateProfileString(ProfileSection, key, fallback, value, sizeof value, Settings().profile.c_str());
  return value[0] ? value : fallback;
}

// Existence is tested by opening for reading, so a file that cannot be opened counts as absent.
bool FileExists(const std::string& path) {
  FILE* f = fopen(platform::NativePath(path.c_str()).c_str(), "rb");
  if (f) fclose(f);
  return f != nullptr;
}

void ReadExternalSwitch(LibrarySettings& s) {
  s.externalVerification =
      static_cast<int>(GetPrivateProfileInt(ExternalSection, ExternalSection, 0, s.orionel.c_str()));
}

bool g_started = false;

// The quote servers count time in Beijing time: the zone is settled when the
// library is loaded, on the thread that loads it, never on the first use of
// the settings, which may come from any thread while others read the time.
// The market program has settled it before it loads the library, and then
// nothing changes here.
struct LoadTimeZone {
  LoadTimeZone() { UseMarketTimeZone(); }
};
const LoadTimeZone g_zone;

}  // namespace

LibrarySettings& Settings() {
  static LibrarySettings settings;
  if (!g_started) {
    // Set before the work below because ReloadCommonSiteRecord calls Settings() again; that inner
    // call must get the half-filled object back instead of starting over without end.
    g_started = true;
    AfxSocketInit();
    settings.notifyMessage = RegisterWindowMessage("QEL Comm Data");
    RegisterWindowMessage("QEL VPK HqjyData");
    RegisterWindowMessage("DLL MSG NOTIFY");
    RegisterWindowMessage("DOWNLOAD_QV_MESSAGE");
    std::string folder = SettingsFolder();
    // Both paths must be in place before the two reads that follow, which take them from the
    // settings.
    settings.profile = folder + "Communication.ini";
    settings.orionel = folder + "Orionel.ini";
    ReloadCommonSiteRecord();
    ReadExternalSwitch(settings);
  }
  return settings;
}

void SetProfileFile(const std::string& path) {
  // Runs the start-up first if it has not happened yet, so its default paths are replaced here and
  // cannot overwrite the host's choice later.
  LibrarySettings& s = Settings();
  s.profile = path;
  std::string folder = Folder(path);
  s.orionel = folder + "Orionel.ini";
  // another profile: nothing of the previous one's site record stays
  memset(s.common, 0, sizeof s.common);
  ReloadCommonSiteRecord();
  ReadExternalSwitch(s);
}

int ReloadCommonSiteRecord() {
  LibrarySettings& s = Settings();
  // Leaves before the record is cleared, so a missing file keeps what is in memory; SetProfileFile
  // clears the record itself for that reason.
  if (!FileExists(s.profile)) return 1;
  memset(s.common, 0, sizeof s.common);
  int count = ReadIniBinary(CommonSection, CommonSection, s.common, sizeof s.common, s.profile.c_str());
  // With nothing read the record stays all zero, and neither the migration nor the login default
  // below is applied.
  if (count == 0) return 0;
  // the passwords the market program keeps beside the file
  siteconfig::RestorePasswords(s.profile.c_str(), CommonSection, s.common, count, siteconfig::SitePasswords, 3);
  int32_t migrated = 0;
  memcpy(&migrated, s.common + MigrationFlagOffset, 4);
  // A zero flag means the proxy block still lies at its old offset. It is copied to
  // CommonCurrentProxy and the flag set, so a record saved afterwards is not moved again. The
  // change is made in memory only; memmove allows the two ranges to overlap.
  if (migrated == 0) {
    migrated = 1;
    memcpy(s.common + MigrationFlagOffset, &migrated, 4);
    memmove(s.common + CommonCurrentProxy, s.common + OldProxyOffset, OldProxySize);
  }
  // a window handle a file still holds names no window of this run
  memset(s.common + CommonTradeWindow, 0, 4);
  // At least one of bytes 906 to 912 or byte 1335 has to be nonzero; when all are zero, byte 906
  // is switched on.
  bool mainLogin = s.common[MainLoginTrading] != 0;
  for (int i = MainLoginFirst; i <= MainLoginLast; ++i) mainLogin = mainLogin || s.common[i] != 0;
  if (!mainLogin) s.common[MainLoginFirst] = 1;
  return count;
}

std::string DigestKey() {
  std::string key = ProfileText("登录摘要密钥", DefaultDigestKey);
  // A key shorter than seven bytes is replaced as a whole by the default.
  return key.size() >= 7 ? key : DefaultDigestKey;
}

std::string CookieAccount() {
  std::string account = ProfileText("外部验证帐号", DefaultCookieAccount);
  // Only exactly five ASCII digits are accepted: "12345" passes, while "1234" and "12a45" give the
  // default.
  bool digits = account.size() == 5;
  for (char c : account) digits = digits && c >= '0' && c <= '9';
  return digits ? account : DefaultCookieAccount;
}

int InitialTraceLevel() {
  return static_cast<int>(GetPrivateProfileInt(ProfileSection, "写通信", 0, Settings().profile.c_str()));
}

std::string TraceFileName() { return ProfileText("写通信文件", DefaultTraceFile); }

int GetSystemProxy(ProxyInfo& proxy, int type) {
  // The second lookup runs only when the first finds nothing; proxy.type then tells which one
  // succeeded.
  if (type == -1) return GetSystemProxy(proxy, 1) || GetSystemProxy(proxy, 0);
  HKEY key;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, InternetSettings, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    WriteModuleLog("CommApp", __LINE__, "open regedit HKEY_CURRENT_USER error");
    return 0;
  }
  DWORD enabled = 0, size = sizeof enabled;
  if (RegQueryValueEx(key, "ProxyEnable", nullptr, nullptr, reinterpret_cast<BYTE*>(&enabled), &size) !=
      ERROR_SUCCESS) {
    WriteModuleLog("CommApp", __LINE__, "RegQueryValueEx regedit HKEY_CURRENT_USER - ProxyEnable error");
    RegCloseKey(key);
    return 0;
  }
  if (enabled == 0) {
    RegCloseKey(key);
    return 0;
  }
  char server[1024] = {0};
  // One byte is held back so that the zeroed buffer still ends the string when the registry value
  // is stored without its terminator. A longer value makes the query fail, and the result is 0.
  size = sizeof server - 1;
  LONG read = RegQueryValueEx(key, "ProxyServer", nullptr, nullptr, reinterpret_cast<BYTE*>(server), &size);
  // Closed before the result is checked, so no return below has to release the key.
  RegCloseKey(key);
  if (read != ERROR_SUCCESS) {
    WriteModuleLog("CommApp", __LINE__, "RegQueryValueEx regedit HKEY_CURRENT_USER - ProxyServer error");
    return 0;
  }
  std::vector<std::string> entries;
  std::string text = server;
  // Splits at semicolons and drops empty pieces: "http=a:80;;socks=b:1080" gives two entries.
  // Without a further semicolon the end is the text's length, and the next start lies past it,
  // which ends the loop.
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) entries.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (entries.empty()) return 0;
  std::string entry;
  // A lone entry such as "proxy:8080" need not name a protocol and is used for whichever type was
  // asked; with several entries, the first one containing the type's word is taken.
  if (entries.size() == 1) {
    entry = entries[0];
  } else {
    const char* word = type == 1 ? "http" : "socks";
    for (auto& e : entries)
      if (e.find(word) != std::string::npos) {
        entry = e;
        break;
      }
    if (entry.empty()) return 0;
  }
  size_t equals = entry.find('=');
  // Cuts the protocol prefix: "http=proxy:8080" becomes "proxy:8080", then host "proxy" and port
  // 8080.
  if (equals != std::string::npos) entry = entry.substr(equals + 1);
  size_t colon = entry.find(':');
  if (colon == std::string::npos || entry.find(':', colon + 1) != std::string::npos) return 0;
  proxy.host = entry.substr(0, colon);
  proxy.port = atoi(entry.c_str() + colon + 1);
  proxy.type = type;
  return 1;
}

int GetSystemDialEntry(std::string& entry) {
  // Cleared first, so each failure below leaves the caller an empty name.
  entry.clear();
  HKEY key;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, InternetSettings, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    WriteModuleLog("CommApp", __LINE__, "open regedit HKEY_CURRENT_USER error");
    return 0;
  }
  DWORD autodial = 0, size = sizeof autodial;
  LONG read = RegQueryValueEx(key, "EnableAutodial", nullptr, nullptr, reinterpret_cast<BYTE*>(&autodial), &size);
  // The handle variable is reused for the second key, so the first key has to be closed here.
  RegCloseKey(key);
  if (read != ERROR_SUCCESS || autodial == 0) {
    if (read != ERROR_SUCCESS) WriteModuleLog("CommApp", __LINE__, "");
    return 0;
  }
  if (RegOpenKeyEx(HKEY_CURRENT_USER, "RemoteAccess", 0, KEY_READ, &key) != ERROR_SUCCESS) {
    WriteModuleLog("CommApp", __LINE__, "open regedit RemoteAccess error");
    return 0;
  }
  char name[260] = {0};
  // As with the proxy server text, the last byte stays zero to end the name.
  size = sizeof name - 1;
  read = RegQueryValueEx(key, "InternetProfile", nullptr, nullptr, reinterpret_cast<BYTE*>(name), &size);
  RegCloseKey(key);
  if (read != ERROR_SUCCESS) {
    WriteModuleLog("CommApp", __LINE__, "RegQueryValueEx regedit HKEY_CURRENT_USER - InternetProfile error");
    return 0;
  }
  entry = name;
  return 1;
}

bool DialUpAvailable() { return GetRasProvider() != nullptr; }

bool DialUp(const std::string& entry) {
  // without a dial-up service the step is skipped, as where the dial-up
  // functions cannot be bound
  if (!DialUpAvailable()) return false;
  return DialEntry(entry);
}

int ReadProxyRecord(const char* name, ProxyRecord& record, const char* file) {
  std::string path = file ? file : Settings().profile;
  // The name is tested for null before strncmp reads it, and only sections starting with "代理" are
  // read; otherwise the caller's record is left as it was.
  if (!name || !FileExists(path) || strncmp(name, "代理", strlen("代理")) != 0) return 0;
  int read = ReadIniBinary(name, name, &record, sizeof record, path.c_str());
  // Passwords are restored only into a record that was actually read, and only the count read is
  // passed on as its size.
  if (read > 0)
    siteconfig::RestorePasswords(path.c_str(), name, reinterpret_cast<uint8_t*>(&record), read,
                                 siteconfig::ProxyPasswords, 1);
  return read;
}

int WriteProxyRecord(const char* name, const ProxyRecord& record, const char* file) {
  std::string path = file ? file : Settings().profile;
  // Uses the same password table and count as ReadProxyRecord; the two must stay in step, or a
  // written record would not get its password back on reading.
  return siteconfig::WriteRecordWithPasswords(name, &record, sizeof record, path.c_str(), siteconfig::ProxyPasswords, 1)
             ? 1
             : 0;
}

}  // namespace quotecomm
