#pragma once
// The binders of the libraries the market program loads by name at run
// time: the quote communication library ("Duplexa.dll"), the formula
// library ("Formulary.dll") and the outside download library
// ("Download.dll"), and the information requests that go over HTTP through
// the download library. A binder keeps the module and one function pointer
// per export, forwards each call through its pointer and answers a fixed
// default (0; -1 for the connection status) while the library or the
// export is missing. Main thread only.
#include <afx.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "quotation/datalink/SiteConfig.h"

namespace binders {

// Names under which the libraries are loaded; tests point them elsewhere.
extern std::string CommunicationLibraryName;  // "Duplexa.dll"
extern std::string CompileLibraryName;        // "Formulary.dll"
extern std::string DownloadLibraryName;       // "Download.dll"

// What the binders return while unbound.
constexpr int UnboundResult = 0;
constexpr int UnboundStatus = -1;

// The quote communication binder. The module and its pointers are shared by
// every binder: each construction loads the library and binds them again,
// each destruction frees the library once, so the library stays loaded
// while a binder lives. Sessions are the library's 32-bit handles.
class CApiCommunication : public CObject {
 public:
  CApiCommunication();
  ~CApiCommunication() override;
  CApiCommunication(const CApiCommunication&) = delete;
  CApiCommunication& operator=(const CApiCommunication&) = delete;

  virtual int CommInit(const char* configurationPath, siteconfig::ConnectInfo* record);
  virtual int Connect(siteconfig::ConnectInfo* record);
  virtual int IsConnect(uint32_t session);
  virtual int Disconnect(uint32_t session);
  virtual int SendData(uint32_t session, const void* data, int length);
  virtual int SendFile(uint32_t session, int value);
  virtual int GetLastError(char* buffer, int length);
  virtual int SetCommOptions(int value, siteconfig::ConnectInfo* record, HWND window, int flag,
                             siteconfig::ConnectInfo* second);
  virtual void SetControlColor(int value, const void* colours);
  virtual int GetConnectStatus(uint32_t session, int value);

  // Whether the library is loaded (by any binder).
  static bool IsLoaded();
};

// The formula library binder; bound by Load, on the first OpenExpress at the
// latest.
class CApiCompile {
 public:
  CApiCompile() = default;
  ~CApiCompile();
  CApiCompile(const CApiCompile&) = delete;
  CApiCompile& operator=(const CApiCompile&) = delete;

  // 1 when bound (already or now), 0 when the library cannot be loaded.
  int Load();
  void CloseCompile(intptr_t value);
  intptr_t OpenExpress(intptr_t code, intptr_t request);
  intptr_t OpenCompile(intptr_t a, intptr_t b, intptr_t c);
  intptr_t OnMessage(intptr_t a, intptr_t b, intptr_t c);
  void SetControlColor(int value, const void* colours);
  intptr_t FindExpression(intptr_t value);
  bool IsBound() const { return module_ != nullptr; }

 private:
  HMODULE module_ = nullptr;
  void (*closeCompile_)(intptr_t) = nullptr;
  intptr_t (*openExpress_)(intptr_t, intptr_t) = nullptr;
  intptr_t (*openCompile_)(intptr_t, intptr_t, intptr_t) = nullptr;
  intptr_t (*onMessage_)(intptr_t, intptr_t, intptr_t) = nullptr;
  void (*setControlColor_)(int, const void*) = nullptr;
  FARPROC showExpression_ = nullptr;  // bound, never called
  intptr_t (*findExpression_)(intptr_t) = nullptr;
};

// The records handed to the download library's OperatorA. Each opens with
// its size so the library can tell them apart.
struct DownloadItem {
  const char* name;
  const char* request;  // the address followed by the letter form of the packet
};
struct DownloadStart {
  int32_t size;  // sizeof(DownloadStart)
  const char* applicationText;
  const char* siteSection;
  int32_t value;  // 0xA0000
};
struct DownloadTask {
  int32_t size;  // sizeof(DownloadTask)
  const char* address;
  const char* downloadFolder;
  int32_t first;  // 1
  HWND window;
  const char* completionMessage;  // "QEL_DOWNLOADDATA_Other_MSG"
  int32_t second;                 // 1
  const char* programFolder;
  const char* downloadFolderAgain;
  int32_t itemCount;
  const DownloadItem* items;
};
constexpr int32_t DownloadStartValue = 0xA0000;

class CApiDownLoad {
 public:
  CApiDownLoad() = default;
  ~CApiDownLoad();
  CApiDownLoad(const CApiDownLoad&) = delete;
  CApiDownLoad& operator=(const CApiDownLoad&) = delete;

  int Load();
  // OperatorA(record); 0 while unbound.
  intptr_t Operate(const void* record);

 private:
  HMODULE module_ = nullptr;
  FARPROC start_ = nullptr;
  FARPROC end_ = nullptr;
  intptr_t (*operate_)(const void*) = nullptr;
  FARPROC setOption_ = nullptr;
};

// The application object's text the download module is started with; null
// while there is no application object (information requests then go to
// the loopback defaults).
void SetApplicationText(const char* text);
// The single download binder, made, bound and started on first use.
CApiDownLoad* GetDownloadModule();
// Releases the download binder (at exit, and between tests).
void ReleaseDownloadModule();
// The main window that download completions are posted to.
void SetMainWindow(HWND window);

// The base address of information requests.
CString BuildInfoUrl(const char* command = "QelInfoCommand", const char* defaultPath = "info/Info.dll?",
                     const char* file = nullptr);

// The items of an information request: {name, request text}. Empty for a
// packet the rules give no item, and for counts that run past the packet.
struct InfoItem {
  std::string name;
  std::string request;
};
std::vector<InfoItem> BuildInfoItems(const void* packet, int length, const CString& address);
// Hands an information request to the download module; false when nothing
// was handed over.
bool SendInfoRequest(const void* packet, int length, const char* file = nullptr);

}  // namespace binders
