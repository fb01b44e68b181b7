#pragma once
// Start-up and settings of the quote library: Beijing time as the process's
// zone when the library is loaded (unless the host or the user settled one,
// quotation/foundation/helpers/MarketTimeZone.h), the profile file
// (Communication.ini in the settings folder unless the host names another),
// Orionel.ini beside it, the common site record, the login settings, the
// trace settings, the system's proxy settings from the registry, proxy
// records, and dial-up, which this system does not offer.
#include <cstdint>
#include <string>

#include "quotecomm/CommRecords.h"
#include "quotecomm/Session.h"

namespace quotecomm {

// Section of the library's own keys in its profile.
extern const char* const ProfileSection;

struct LibrarySettings {
  std::string profile;  // Communication.ini, or the file named by the host
  std::string orionel;  // Orionel.ini in the same folder
  uint8_t common[CommonSiteRecordSize] = {0};
  int externalVerification = 0;
  UINT notifyMessage = 0;  // "QEL Comm Data"
};

// The library's settings, started on first use.
LibrarySettings& Settings();
// Makes `path` the profile file (and its folder the one of Orionel.ini) and
// reads the settings again.
void SetProfileFile(const std::string& path);
// Reads the common site record from the profile; the read count, 1 when the
// file does not exist.
int ReloadCommonSiteRecord();

// Login settings: the digest key text ("quintelbrax") and the cookie
// account value ("96374") unless the profile says otherwise.
std::string DigestKey();
std::string CookieAccount();
// Trace settings of new connections: level ("写通信", 0) and file
// ("写通信文件", "CommData.dat").
int InitialTraceLevel();
std::string TraceFileName();

// The system's proxy settings; type -1 asks for HTTP, then SOCKS. 1 when found.
int GetSystemProxy(ProxyInfo& proxy, int type);
// The system's automatic dial-up entry; 1 when found.
int GetSystemDialEntry(std::string& entry);
// Dial-up needs a remote access provider, which this system does not have
// of its own: without one the step reports it is absent.
bool DialUpAvailable();
// The dial-up step for an entry: true when the entry is connected afterwards.
bool DialUp(const std::string& entry);

// Proxy records ("代理..." sections of the profile, or of `file`).
int ReadProxyRecord(const char* name, ProxyRecord& record, const char* file = nullptr);
int WriteProxyRecord(const char* name, const ProxyRecord& record, const char* file = nullptr);

}  // namespace quotecomm
