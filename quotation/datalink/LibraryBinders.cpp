/*
 * Binds three libraries at run time by looking up their functions by name, so the program runs
 * without them and calls to a missing function return a fixed "unbound" value. The communication
 * bindings are shared by all binders and counted, while the formula and download binders each hold
 * their own module. The second half turns an information packet into a web address and named
 * items, and passes them as one task to the download library. That module is created on first use,
 * so the application text must be set before then.
 */
#include "quotation/datalink/LibraryBinders.h"

#include <windows.h>

#include <cstring>
#include <memory>

#include "platform/idtable.h"

#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/helpers/TextHelpers.h"

namespace binders {

// Read at the moment of loading, so a changed name has no effect on a library that is already
// bound.
std::string CommunicationLibraryName = "Duplexa.dll";
std::string CompileLibraryName = "Formulary.dll";
std::string DownloadLibraryName = "Download.dll";

namespace {

// ---- the shared bindings of the communication binder
struct CommunicationExports {
  HMODULE module = nullptr;
  int loads = 0;  // binders holding a load of the library
  int (*commInit)(const char*, int) = nullptr;
  int (*connect)(void*) = nullptr;
  int (*isConnect)(uint32_t) = nullptr;
  int (*disconnect)(uint32_t) = nullptr;
  int (*sendData)(uint32_t, const void*, int) = nullptr;
  int (*sendFile)(uint32_t, int) = nullptr;
  int (*getLastError)(char*, int) = nullptr;
  int (*setCommOptions)(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) = nullptr;
  void (*setControlColor)(int, const void*) = nullptr;
  int (*getConnectStatus)(uint32_t, int) = nullptr;
};
CommunicationExports& Shared() {
  static CommunicationExports exports;
  return exports;
}

// A null module or a missing export gives a null pointer, which callers test before the call. The
// cast is unchecked, so each pointer type must match the signature of the library's function.
template <class Function>
void Bind(HMODULE module, const char* name, Function& pointer) {
  pointer = module ? reinterpret_cast<Function>(GetProcAddress(module, name)) : nullptr;
}

// Also serves to clear: with a null module every pointer becomes null.
void BindCommunication(CommunicationExports& e) {
  Bind(e.module, "QelCommInit", e.commInit);
  Bind(e.module, "QelConnect", e.connect);
  Bind(e.module, "QelIsConnect", e.isConnect);
  Bind(e.module, "QelDisconnect", e.disconnect);
  Bind(e.module, "QelSendData", e.sendData);
  Bind(e.module, "QelSendFile", e.sendFile);
  Bind(e.module, "QelGetLastError", e.getLastError);
  Bind(e.module, "QelSetCommOptions", e.setCommOptions);
  Bind(e.module, "SetControlColor", e.setControlColor);
  Bind(e.module, "QelGetConnectStatus", e.getConnectStatus);
}

// Which binders hold a load: a construction whose load failed frees nothing.
// Never destroyed: a binder held by a static object (the application's)
// goes after the statics made later than it, this list among them.
std::vector<const CApiCommunication*>& HoldingBinders() {
  static auto* holders = new std::vector<const CApiCommunication*>;
  return *holders;
}

}  // namespace

// Each successful LoadLibrary raises the system's count for the library, and loads follows it.
// With two binders loads is 2; after the first goes the pointers stay valid, and after the second
// they are cleared.
CApiCommunication::CApiCommunication() {
  CommunicationExports& e = Shared();
  HMODULE module = LoadLibraryA(CommunicationLibraryName.c_str());
  if (module) {
    e.module = module;
    ++e.loads;
    HoldingBinders().push_back(this);
  } else if (e.loads == 0) {
    e.module = nullptr;
  }
  BindCommunication(e);
}

CApiCommunication::~CApiCommunication() {
  CommunicationExports& e = Shared();
  auto& holders = HoldingBinders();
  for (auto it = holders.begin(); it != holders.end(); ++it) {
    // A binder whose load failed is not in the list, so it frees nothing and cannot take away the
    // load of another.
    if (*it != this) continue;
    holders.erase(it);
    FreeLibrary(e.module);
    if (--e.loads == 0) {
      e.module = nullptr;
      // The last release may unmap the library's code, so the pointers are cleared and later calls
      // return the unbound value.
      BindCommunication(e);
    }
    break;
  }
}

// Tells of the shared module, so it is true for every binder while one of them holds a load.
bool CApiCommunication::IsLoaded() { return Shared().module != nullptr; }

int CApiCommunication::CommInit(const char* path, siteconfig::ConnectInfo* record) {
  auto f = Shared().commInit;
  // The library takes an int here, too small for a pointer on a 64-bit build, so the record goes
  // as the number from platform::IdOf. SetCommOptions has wide parameters and passes the pointers
  // themselves.
  return f ? f(path, static_cast<int>(platform::IdOf(record))) : UnboundResult;
}
int CApiCommunication::Connect(siteconfig::ConnectInfo* record) {
  auto f = Shared().connect;
  return f ? f(record) : UnboundResult;
}
int CApiCommunication::IsConnect(uint32_t session) {
  auto f = Shared().isConnect;
  return f ? f(session) : UnboundResult;
}
int CApiCommunication::Disconnect(uint32_t session) {
  auto f = Shared().disconnect;
  return f ? f(session) : UnboundResult;
}
int CApiCommunication::SendData(uint32_t session, const void* data, int length) {
  auto f = Shared().sendData;
  return f ? f(session, data, length) : UnboundResult;
}
int CApiCommunication::SendFile(uint32_t session, int value) {
  auto f = Shared().sendFile;
  return f ? f(session, value) : UnboundResult;
}
int CApiCommunication::GetLastError(char* buffer, int length) {
  auto f = Shared().getLastError;
  return f ? f(buffer, length) : UnboundResult;
}
int CApiCommunication::SetCommOptions(int value, siteconfig::ConnectInfo* record, HWND window, int flag,
                                      siteconfig::ConnectInfo* second) {
  auto f = Shared().setCommOptions;
  return f ? f(value, reinterpret_cast<intptr_t>(record), reinterpret_cast<intptr_t>(window), flag,
               reinterpret_cast<intptr_t>(second))
           : UnboundResult;
}
void CApiCommunication::SetControlColor(int value, const void* colours) {
  if (auto f = Shared().setControlColor) f(value, colours);
}
int CApiCommunication::GetConnectStatus(uint32_t session, int value) {
  auto f = Shared().getConnectStatus;
  // Uses UnboundStatus where the other calls use UnboundResult, so callers must test for that
  // value.
  return f ? f(session, value) : UnboundStatus;
}

// ---- the formula library

CApiCompile::~CApiCompile() {
  if (module_) FreeLibrary(module_);
}

// May be called again at any time: a loaded library gives 1 at once, and after a failure the next
// call tries anew. A missing export does not fail the load, it only leaves that one pointer null.
int CApiCompile::Load() {
  if (module_) return 1;
  module_ = LoadLibraryA(CompileLibraryName.c_str());
  if (!module_) return 0;
  Bind(module_, "QelCloseCompile", closeCompile_);
  Bind(module_, "QelOpenExpress", openExpress_);
  Bind(module_, "QelOpenCompile", openCompile_);
  Bind(module_, "QelOnMessage", onMessage_);
  Bind(module_, "SetControlColor", setControlColor_);
  Bind(module_, "QVShowExpression", showExpression_);
  Bind(module_, "QVFindExpression", findExpression_);
  return 1;
}

void CApiCompile::CloseCompile(intptr_t value) {
  if (closeCompile_) closeCompile_(value);
}
intptr_t CApiCompile::OpenExpress(intptr_t code, intptr_t request) {
  // This call loads the library on demand. The other calls of this class do not, and give the
  // unbound value or do nothing until a load has succeeded.
  if (!openExpress_) Load();
  return openExpress_ ? openExpress_(code, request) : UnboundResult;
}
intptr_t CApiCompile::OpenCompile(intptr_t a, intptr_t b, intptr_t c) {
  return openCompile_ ? openCompile_(a, b, c) : UnboundResult;
}
intptr_t CApiCompile::OnMessage(intptr_t a, intptr_t b, intptr_t c) {
  return onMessage_ ? onMessage_(a, b, c) : UnboundResult;
}
void CApiCompile::SetControlColor(int value, const void* colours) {
  if (setControlColor_) setControlColor_(value, colours);
}
intptr_t CApiCompile::FindExpression(intptr_t value) {
  return findExpression_ ? findExpression_(value) : UnboundResult;
}

// ---- the download library

CApiDownLoad::~CApiDownLoad() {
  if (module_) FreeLibrary(module_);
}

// Works like CApiCompile::Load: 1 means that the library is present, not that each function was
// found.
int CApiDownLoad::Load() {
  if (module_) return 1;
  module_ = LoadLibraryA(DownloadLibraryName.c_str());
  if (!module_) return 0;
  Bind(module_, "QelStart", start_);
  Bind(module_, "QelEnd", end_);
  Bind(module_, "OperatorA", operate_);
  Bind(module_, "QelSetOption", setOption_);
  return 1;
}

// Both the start record and the download tasks go through this one function, each with its own
// size filled in.
intptr_t CApiDownLoad::Operate(const void* record) { return operate_ ? operate_(record) : UnboundResult; }

namespace {

// One state for the whole process, without a lock.
struct DownloadState {
  std::unique_ptr<CApiDownLoad> module;
  bool hasApplication = false;
  std::string applicationText;
  HWND mainWindow = nullptr;
};
DownloadState& Download() {
  static DownloadState state;
  return state;
}

constexpr const char* LoopbackAddress = "127.0.0.1";
constexpr const char* CompletionMessage = "QEL_DOWNLOADDATA_Other_MSG";
constexpr const char* FormulaItemName = "下载公式";
constexpr int InfoNameLength = 16;

// Takes the text up to the first zero byte, or the whole field if there is none, so a name that
// fills all 16 bytes keeps its last character.
std::string FixedField(const uint8_t* p, int size) {
  const char* text = reinterpret_cast<const char*>(p);
  return std::string(text, strnlen(text, static_cast<size_t>(size)));
}

}  // namespace

void SetApplicationText(const char* text) {
  // Kept apart from the text so that an empty text still counts as set. Only null turns
  // BuildInfoUrl to the loopback address.
  Download().hasApplication = text != nullptr;
  Download().applicationText = text ? text : "";
}

void SetMainWindow(HWND window) { Download().mainWindow = window; }

// The object is kept even if its library did not load, and Operate then returns the unbound value.
// The start record goes out once per module, so a text set later is not passed on until the module
// has been released and created again.
CApiDownLoad* GetDownloadModule() {
  DownloadState& state = Download();
  if (!state.module) {
    state.module = std::make_unique<CApiDownLoad>();
    state.module->Load();
    DownloadStart start{};
    start.size = sizeof start;
    start.applicationText = state.applicationText.c_str();
    start.siteSection = siteconfig::InfoSiteSection;
    start.value = DownloadStartValue;
    state.module->Operate(&start);
  }
  return state.module.get();
}

// Pointers from GetDownloadModule are invalid after this. The next call to it makes a new module
// and sends the start record again.
void ReleaseDownloadModule() { Download().module.reset(); }

CString BuildInfoUrl(const char* command, const char* defaultPath, const char* file) {
  // Called for its effect alone: it makes sure the module has been started before the server
  // settings are read.
  GetDownloadModule();
  CString url = "http://";
  if (!Download().hasApplication) return url + LoopbackAddress + "/info/Info.dll?GetInfo&";
  siteconfig::HttpServer server;
  if (siteconfig::ReadHttpServer(siteconfig::InfoSiteSection, server, -1, file) < 0)
    return url + LoopbackAddress + "/info/Info.dll?Info&";
  CString path = server.virtualPath.IsEmpty() ? CString(defaultPath ? defaultPath : "") : server.virtualPath;
  if (path.IsEmpty()) return url + server.address + "/";
  if (command && *command) return url + server.address + "/" + path + command + "&";
  return url + server.address + "/" + path;
}

// Items of one packet differ only in their name; each carries the same request, the address
// followed by the whole packet as text.
std::vector<InfoItem> BuildInfoItems(const void* packet, int length, const CString& address) {
  std::vector<InfoItem> items;
  if (!packet || length < 2) return items;
  const uint8_t* p = static_cast<const uint8_t*>(packet);
  // The type is little-endian: bytes 02 01 give 0x0102, whose group is 0x100 and whose low digit
  // is 2.
  const uint16_t type = static_cast<uint16_t>(p[0] | (p[1] << 8));
  const std::string request = std::string(address) + std::string(EncodeBinaryText(packet, length));
  auto nameAt = [&](int offset, int size) {
    // A name that would reach past the packet is dropped. At offset 16 with 16 bytes the packet
    // must have at least 32, so one of 31 gives no item.
    if (offset + size <= length) items.push_back({FixedField(p + offset, size), request});
  };
  constexpr int ListCountOffset = 20;
  constexpr int ListCodesOffset = 22;
  constexpr int CodeInfoSize = 8;
  constexpr int CodeTextOffset = 2;
  constexpr int CodeTextLength = 6;
  const int group = type & 0xF00;
  // These groups are tested before the low digit, so a type of 0x0902 is handled here whatever its
  // last digit says.
  if (group == 0x900 || group == 0xA00) {
    nameAt(16, InfoNameLength);
  } else if (group == 0xB00) {
    nameAt(28, InfoNameLength);
  } else if ((type & 0xF) == 2 && group == 0x100) {
    if (length < ListCountOffset + 4) return items;
    int32_t count = static_cast<int32_t>(p[20] | (p[21] << 8) | (p[22] << 16) | (static_cast<uint32_t>(p[23]) << 24));
    // a count that the packet cannot hold gives no item at all
    if (count < 0 || count > (length - ListCodesOffset) / CodeInfoSize) return items;
    // Each entry is 8 bytes with its text 2 bytes in, so the first code is read at 24 and the
    // second at 32.
    for (int i = 0; i < count; ++i) nameAt(ListCodesOffset + i * CodeInfoSize + CodeTextOffset, CodeTextLength);
  } else if ((type & 0xF) == 2 && group == 0x200) {
    nameAt(16 + CodeTextOffset, CodeTextLength);
  } else if ((type & 0xF) == 9) {
    items.push_back({FormulaItemName, request});
  }
  return items;
}

bool SendInfoRequest(const void* packet, int length, const char* file) {
  if (!packet || length < 1) return false;
  CString address = BuildInfoUrl("QelInfoCommand", "info/Info.dll?", file);
  std::vector<InfoItem> items = BuildInfoItems(packet, length, address);
  CApiDownLoad* module = GetDownloadModule();
  if (!module) return false;
  std::vector<DownloadItem> list;
  // The strings stay in items, which is not changed again before the call below returns, so these
  // pointers remain valid for the whole call.
  for (const InfoItem& item : items) list.push_back({item.name.c_str(), item.request.c_str()});
  CString downloadFolder = GetSystemPath(8);
  CString programFolder = GetProgramPath();
  // The braces set the fields that are not assigned below to zero or their defaults.
  DownloadTask task{};
  task.size = sizeof task;
  task.address = address;
  task.downloadFolder = downloadFolder;
  task.first = 1;
  // Null until SetMainWindow has been called, so that call belongs before the first request.
  task.window = Download().mainWindow;
  task.completionMessage = CompletionMessage;
  task.second = 1;
  task.programFolder = programFolder;
  task.downloadFolderAgain = downloadFolder;
  // A packet that yields no item is still sent, with a count of 0.
  task.itemCount = static_cast<int32_t>(list.size());
  task.items = list.data();
  return module->Operate(&task) != 0;
}

}  // namespace binders
