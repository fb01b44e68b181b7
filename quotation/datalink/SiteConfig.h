#pragma once
// The site and server configuration of the market program in
// "Communication.ini" of the setting folder: the letter form in which binary
// records are stored in ini values, the site record (current server and
// random-server flag of every market class, the common login, the settings
// blocks of the quote library), one section per quote server holding the
// first 830 bytes of its connect record, the rotation over a class's
// servers, and the keys of the HTTP information site.
//
// The letter form is an encoding, not a protection, so the passwords of the
// records (a server's login, the common login, the proxies') are kept in
// the per-user secret store, one secret per profile, section and field:
// the records written to the file carry them blank. A file written before
// still holding a password in letters is read as it is; its next write
// moves the password out. The quote library reads and writes the same
// records through the same functions. Nothing here writes a password,
// user name or record to a log.
// Main thread only.
#include <afx.h>
#include <afxcoll.h>
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "quotation/foundation/config/IniConfig.h"
#include "quotecomm/CommRecords.h"

namespace siteconfig {

// The settings block of the quote library as its current copy holds it:
// the proxy record the library reads.
using SettingsBlock = quotecomm::ProxyRecord;

#pragma pack(push, 1)
// The parameter block a quote connection is made from; its first 830 bytes
// are what a server section stores. 32-bit fields that hold a window or an
// address carry ids of the platform's id table.
struct ConnectInfo {
  char name[128];        // the server's section; begins with its class word
  uint8_t settings[64];  // settings area of the quote library
  uint8_t loginOption;
  char user[64];
  char password[64];
  uint8_t unused1[17];
  uint16_t port;  // 0: no server configured
  uint16_t connectFlags;
  uint32_t window;      // receives "QEL Comm Data"
  uint32_t handleSlot;  // where the library stores the session handle
  uint8_t unused2[2];
  int16_t saveMarker;  // 100: store as a server entry once connected
  int32_t serverKind;  // login type
  char address[128];
  uint16_t serverId;
  uint8_t unused3[2];
  int16_t extraLength;
  uint32_t extraData;
  uint8_t unused4[334];
  int16_t pendingLength;
  uint32_t pendingData;
  uint8_t unused5[4];
};

// The older copy of that block, with a short address.
struct OlderSettingsBlock {
  char user[64];
  char password[64];
  char address[17];
  int32_t port;
  int32_t type;
};

// The site record (section and key "站点公共信息").
struct SiteInfo {
  char serverNames[6][128];  // classes 1 to 6
  char goldServerName[128];  // class 8
  uint8_t unused1;
  uint8_t chooseAtFirstConnect;
  uint8_t commonLogin;
  uint8_t randomFlags[6];  // classes 1 to 6
  uint8_t goldRandomFlag;
  int8_t classBytes[7];       // the site's market class is their sum
  uint8_t autoSelectFastest;  // "且自动选择最快站点"
  // "断线时自动重连"; the communication manager also sets it whenever a
  // connection is given a server of its own
  uint8_t autoReconnect;
  uint8_t unused3[131];
  OlderSettingsBlock olderSettings;
  char commonUser[64];
  char commonPassword[64];
  uint8_t commonOption;
  uint8_t unused4[6];
  uint8_t tradingRandomFlag;  // class 7
  uint8_t unused5[6];
  int32_t settingsMigrated;
  SettingsBlock settings;
  char tradingServerName[128];  // class 7
};
#pragma pack(pop)

static_assert(sizeof(ConnectInfo) == 840, "ConnectInfo is 840 bytes");
static_assert(offsetof(ConnectInfo, user) == 193, "user at 193");
static_assert(offsetof(ConnectInfo, password) == 257, "password at 257");
static_assert(offsetof(ConnectInfo, port) == 338, "port at 338");
static_assert(offsetof(ConnectInfo, handleSlot) == 346, "handle slot at 346");
static_assert(offsetof(ConnectInfo, serverKind) == 354, "server kind at 354");
static_assert(offsetof(ConnectInfo, address) == 358, "address at 358");
static_assert(offsetof(ConnectInfo, extraLength) == 490, "extra length at 490");
static_assert(offsetof(ConnectInfo, pendingLength) == 830, "pending length at 830");
static_assert(sizeof(SiteInfo) == 1737, "SiteInfo is 1737 bytes");
static_assert(offsetof(SiteInfo, chooseAtFirstConnect) == 897, "choose flag at 897");
static_assert(offsetof(SiteInfo, classBytes) == 906, "class bytes at 906");
static_assert(offsetof(SiteInfo, olderSettings) == 1046, "older settings at 1046");
static_assert(offsetof(SiteInfo, olderSettings.address) == 1174, "older address at 1174");
static_assert(offsetof(SiteInfo, commonUser) == 1199, "common user at 1199");
static_assert(offsetof(SiteInfo, commonOption) == 1327, "common option at 1327");
static_assert(offsetof(SiteInfo, tradingRandomFlag) == 1334, "class 7 random flag at 1334");
static_assert(offsetof(SiteInfo, settingsMigrated) == 1341, "migration marker at 1341");
static_assert(offsetof(SiteInfo, settings) == 1345, "current settings at 1345");
static_assert(offsetof(SiteInfo, tradingServerName) == 1609, "class 7 server at 1609");

// Bytes of a connect record a server section stores.
constexpr int ServerEntrySize = 830;
// Longest ini value read, in characters.
constexpr int IniValueLength = 4095;
// The pseudo-class that accepts every server.
constexpr int AnyServerClass = 20;

extern const char* const SiteSection;      // "站点公共信息"
extern const char* const ProxyMark;        // "代理"
extern const char* const InfoSiteSection;  // "资讯站点"
extern const char* const InfoSiteLabel;    // "资讯"
// The process-wide prefix of the information-site keys.
const CString& KeyPrefix();
void SetKeyPrefix(const char* prefix);

// ---- the letter form
// Unsigned form: 'A' + low nibble, then 'A' + high nibble.
CString EncodeLettersUnsigned(const void* data, int length);
// Signed form: the byte as -128..127 gives 'A' + (v rem 16), 'A' + (v div 16).
CString EncodeLettersSigned(const void* data, int length);
// Decodes pairs of either form into at most `capacity` bytes; stops at a
// NUL first character or an odd last character. Returns the bytes decoded.
int DecodeLetters(const char* text, void* out, int capacity);

// ---- the ini mix-in
// Reads texts of at most IniValueLength - 1 characters, and binary values
// as the bytes the letters decode to.
class CQVConfigBase : public CQVIniConfig {
 public:
  CQVConfigBase();
  ~CQVConfigBase() override;
  CString ReadString(const char* section, const char* key, const char* defaultValue = nullptr) override;
  // The value decoded from letters into `data`; false when it is empty.
  BOOL ReadBinary(const char* section, const char* key, std::vector<uint8_t>& data) override;
  BOOL WriteBinary(const char* section, const char* key, const void* data, int length) override;
  // The file; empty means the setting folder's "Communication.ini".
  CString GetFileName() override;

  void* dialUpLibrary = nullptr;
  CString fileName;
};

// The setting folder's "Communication.ini".
CString DefaultConfigFile();

// ---- binary values
// Clears `length` bytes, reads the value and decodes at most `length` bytes;
// the number of characters read (0 when absent).
// A password field of a stored record: its place, its size and the name
// its secret is kept under.
struct PasswordField {
  int offset;
  int length;
  const char* name;
};
extern const PasswordField SitePasswords[3];    // the site record
extern const PasswordField ServerPasswords[1];  // a server section
extern const PasswordField ProxyPasswords[1];   // a proxy section ("代理…")
// The secret's name for a field of a section of a profile file.
std::string PasswordSecretName(const char* file, const char* section, const char* field);
// Before a record is written: the copy's password fields go to the secret
// store (an empty one forgets its secret) and are blanked. False when the
// store refused one, and then the record is not to be written.
bool SetPasswordsAside(const char* file, const char* section, uint8_t* copy, int length, const PasswordField* fields,
                       int count);
// After a record is read (`read` bytes of it): each password field the file
// left blank is filled from the secret store.
void RestorePasswords(const char* file, const char* section, uint8_t* record, int read, const PasswordField* fields,
                      int count);
// The record read or written with its passwords as above.
int ReadRecordWithPasswords(const char* section, void* record, int length, const char* file,
                            const PasswordField* fields, int count);
BOOL WriteRecordWithPasswords(const char* section, const void* record, int length, const char* file,
                              const PasswordField* fields, int count);

int ReadIniBinary(const char* section, const char* key, void* buffer, int length, const char* file);
BOOL WriteIniBinary(const char* section, const char* key, const void* data, int length, const char* file);

// ---- the site record
void InitSiteInfo(SiteInfo& site);
// 1 without reading when the file is missing; otherwise the characters read
// (0 when absent), after moving the older settings block once and making a
// site of no class a site of class 1.
int ReadSiteInfo(SiteInfo& site, const char* file = nullptr);
BOOL WriteSiteInfo(const SiteInfo& site, const char* file = nullptr);
// The site's class: 0 when the file is missing, 1 when the record cannot be
// read.
int GetSiteMarketClass(const char* file = nullptr);
CString GetClassServerName(const SiteInfo& site, int marketClass);
int GetClassRandomFlag(const SiteInfo& site, int marketClass);

// ---- servers
// The word a class's server names begin with ("" for other classes).
const char* ClassWord(int marketClass);
int ListServers(CStringArray& names, int marketClass, const char* file = nullptr);
bool ReadServerEntry(const char* section, ConnectInfo& entry, int marketClass, const char* file = nullptr);
BOOL WriteServerEntry(const ConnectInfo& record, const char* file = nullptr);
bool ChooseRandomServer(ConnectInfo& entry, int marketClass, const char* file = nullptr);
bool NextServer(const char* currentName, ConnectInfo& entry, int marketClass, const char* file = nullptr);
BOOL SetCurrentServer(const char* name, int marketClass, const char* file = nullptr);
bool ReadCurrentServer(ConnectInfo& record, int marketClass, const SiteInfo* site = nullptr,
                       const char* file = nullptr);
void CopyServerEntry(ConnectInfo& record, const ConnectInfo& entry, const SiteInfo& site);

// ---- the HTTP information site
struct HttpServer {
  CString name;
  CString address;
  CString virtualPath;
  int port = 8001;
};
constexpr int DefaultHttpPort = 8001;
// -1 when the server has no address, else the index read.
int ReadHttpServer(const char* siteSection, HttpServer& server, int index, const char* file = nullptr);

}  // namespace siteconfig
