// The communication object and the exported functions.
#include "quotecomm/Communication.h"

#include <cstring>
#include <new>

#include <algorithm>
#include <mutex>

#include "platform/idtable.h"
#include "quotecomm/CommApp.h"
#include "quotecomm/CommDialogs.h"
#include "quotecomm/CommSupport.h"
#include "quotecomm/ControlColours.h"
#include "quotecomm/DataInterface.h"
#include "quotecomm/DialUp.h"
#define DUPLEXA_EXPORTS
#include "quotecomm/QuoteComm.h"
#include "quotecomm/ServerTest.h"

namespace quotecomm {

const char* const ErrorBadHandle = "非法的通讯句柄";
const char* const ErrorDisconnected = "连接断开";
const char* const ErrorGeneral = "一般性错误";
const char* const ErrorMemory = "内存不足";
const char* const ErrorRawTunnel = "不支持此代理类型：HTTP隧道(原始数据)不能放入请求行";

namespace {

constexpr int OptionShowStatusWindow = 5;
// The option flags of a call that addresses the library, in their order of
// precedence.
constexpr intptr_t OptionSettingsSheet = 0x02;
constexpr intptr_t OptionSpeedTest = 0x08;
constexpr intptr_t OptionReloadSite = 0x04;
constexpr intptr_t OptionLoginDialog = 0x01;
constexpr intptr_t OptionAdvancedSheet = 0x10;
constexpr int DelphiSend = 0x101;
constexpr int DelphiNoop1 = 0x201;
constexpr int DelphiNoop2 = 0xA03;
constexpr int DelphiNoSend = 0x100000;
constexpr int InterfaceClose = 0x100005;

// Record fields may be filled to the last byte with no terminator, so the length is bounded by the
// field's size.
std::string FixedText(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

}  // namespace

namespace {
CQVCommunication* g_communication = nullptr;

// When the library is unloaded (or the process ends) an object with no
// session left goes with it. One with sessions still open stays: at process
// exit the thread's socket state is gone before this runs, and the system
// closes the sockets itself.
__attribute__((destructor)) void FreeIdleCommunication() {
  if (g_communication && g_communication->Idle()) {
    delete g_communication;
    g_communication = nullptr;
  }
}
}  // namespace

// Creates the object on first use. The lock covers the creation; calls made on the returned object
// are not serialised by it.
CQVCommunication& Communication() {
  static std::mutex making;
  std::lock_guard<std::mutex> hold(making);
  if (!g_communication) g_communication = new CQVCommunication;
  return *g_communication;
}

CQVCommunication::~CQVCommunication() { DeleteAll(); }

// The list is swapped out before the first delete, so while a session's destructor runs Find no
// longer reports any of them as live.
void CQVCommunication::DeleteAll() {
  std::vector<CSession*> sessions;
  sessions.swap(m_sessions);
  for (CSession* s : sessions) delete s;
}

// Runs at the start of each Find, so a released session is freed at the first handle lookup after
// its connection has stopped being in use.
void CQVCommunication::PurgeReleased() {
  for (auto it = m_released.begin(); it != m_released.end();) {
    if ((*it)->Connection() && (*it)->Connection()->InUse()) {
      ++it;
      continue;
    }
    delete *it;
    it = m_released.erase(it);
  }
}

// Resolving the handle is not enough: the pointer must also be in m_sessions. A session waiting in
// m_released still exists, but its handle is refused here. The resolved pointer is compared and
// not dereferenced.
CSession* CQVCommunication::Find(uint32_t handle) {
  PurgeReleased();
  CSession* s = platform::ResolveAs<CSession>(handle);
  if (!s) return nullptr;
  for (CSession* live : m_sessions)
    if (live == s) return s;
  return nullptr;
}

int CQVCommunication::Init(const char* profile) {
  Settings();
  m_lastError.clear();
  if (profile && *profile) SetProfileFile(profile);
  return 1;
}

int CQVCommunication::Connect(SiteRecord* site, int useSystemSettings, const ProxyInfo* proxy, const uint8_t* extra,
                              int extraLength, bool hostMode) {
  // Refused before any dialling, so a record without address or port never brings up a dial-up
  // connection.
  if (!site || site->address[0] == 0 || site->port == 0) return 0;
  std::string entry;
  const uint8_t* common = Settings().common;
  // In host mode the caller's argument alone decides; otherwise the common record does, and its
  // browser setting takes precedence over its dial-up entry. An empty entry means that nothing is
  // dialled.
  if (hostMode) {
    if (useSystemSettings) GetSystemDialEntry(entry);
  } else if (common[CommonUseBrowserSettings]) {
    GetSystemDialEntry(entry);
  } else if (common[CommonUseDialUp]) {
    entry = FixedText(reinterpret_cast<const char*>(common + CommonDialEntry), 128);
  }
  // without a dial-up service on the system the step is skipped
  if (!entry.empty() && DialUpAvailable() && !DialUp(entry)) return 0;
  return CreateSession(site, useSystemSettings, proxy, extra, extraLength, hostMode);
}

// Picks the login, then the proxy, then registers the session and opens it. Returns 1 on success
// and 0 on failure; the handle itself goes out through the site's handle slot or through
// LastCreated.
int CQVCommunication::CreateSession(SiteRecord* site, int useSystemSettings, const ProxyInfo* proxy,
                                    const uint8_t* extra, int extraLength, bool hostMode) {
  std::string user, password;
  if (site->flags & FlagSiteCredentials) {
    user = FixedText(site->user, sizeof site->user);
    password = FixedText(site->password, sizeof site->password);
  } else {
    // The common record is read again before its login is taken, and the pointer to it is fetched
    // after the reload.
    ReloadCommonSiteRecord();
    const uint8_t* common = Settings().common;
    user = FixedText(reinterpret_cast<const char*>(common + CommonLoginUser), 64);
    password = FixedText(reinterpret_cast<const char*>(common + CommonLoginPassword), 64);
  }
  m_lastError.clear();
  uint32_t* slot = platform::ResolveAs<uint32_t>(site->handleSlot);
  // Cleared before anything can fail, so that a failed connect does not leave the handle of an
  // earlier session in the host's slot.
  if (slot) *slot = 0;
  std::string address = FixedText(site->address, sizeof site->address);
  if (address.empty() || site->port == 0) return 0;
  HWND host = static_cast<HWND>(platform::Resolve(site->hostWindow));
  CSession* session = new (std::nothrow) CSession(host, Settings().notifyMessage);
  if (!session) {
    m_lastError = ErrorMemory;
    return 0;
  }
  if (hostMode) {
    session->m_extra = extra;
    session->m_extraLength = extraLength;
  }
  ProxyInfo chosen;
  bool useProxy = false;
  const uint8_t* common = Settings().common;
  // The same precedence as for dialling: the caller's choice in host mode, otherwise browser
  // settings before the stored proxy. If no branch sets useProxy, Open gets a null proxy.
  if (hostMode) {
    if (useSystemSettings) useProxy = GetSystemProxy(chosen, -1) != 0;
    else if (proxy) chosen = *proxy, useProxy = true;
  } else if (common[CommonUseBrowserSettings]) {
    useProxy = GetSystemProxy(chosen, -1) != 0;
  } else if (common[CommonUseProxy]) {
    ProxyRecord record;
    // Copied into a local record because its place inside the byte block need not suit the
    // structure's alignment.
    memcpy(&record, common + CommonCurrentProxy, sizeof record);
    chosen.user = FixedText(record.user, sizeof record.user);
    chosen.password = FixedText(record.password, sizeof record.password);
    chosen.host = FixedText(record.address, sizeof record.address);
    chosen.port = record.port;
    chosen.type = record.type;
    useProxy = true;
  }
  // Tested here because the type may have come from the caller, the system or the common record.
  // The session is not listed yet and the slot still holds 0, so deleting it is all the undoing
  // needed.
  if (useProxy && chosen.type == ProxyTunnelRaw) {
    delete session;
    m_lastError = ErrorRawTunnel;
    return 0;
  }
  // Slot and list are filled before Open, so a lookup by this handle already succeeds while Open
  // is running.
  if (slot) *slot = session->Handle();
  m_sessions.push_back(session);
  CExSession* opened = session->Open(address, site->port, user, password, site->flags, useProxy ? &chosen : nullptr,
                                     static_cast<int>(site->serverKind), hostMode ? nullptr : site);
  // Takes back the registration made above: the session leaves the list and the slot returns to 0
  // before the object is deleted.
  if (!opened) {
    auto it = std::find(m_sessions.begin(), m_sessions.end(), session);
    if (it != m_sessions.end()) m_sessions.erase(it);
    if (slot) *slot = 0;
    delete session;
    m_lastError = ErrorGeneral;
    return 0;
  }
  // Set on success alone, since XQVConnect reads it to turn the plain 1 into a handle.
  m_lastCreated = session;
  return 1;
}

int CQVCommunication::IsConnect(uint32_t handle) {
  m_lastError.clear();
  CSession* s = Find(handle);
  if (!s) {
    m_lastError = ErrorBadHandle;
    return 0;
  }
  return s->IsConnect() ? 1 : 0;
}

// Returns 1 when the close is put off, and the session then stays listed. Returns 0 both for an
// unknown handle and for a finished close; the last error tells them apart, being set in the first
// case and cleared in the second.
int CQVCommunication::Disconnect(uint32_t handle) {
  CSession* s = Find(handle);
  if (!s) {
    m_lastError = ErrorBadHandle;
    return 0;
  }
  if (s->Close() == 1) return 1;  // a notification runs: the close follows it
  m_lastError.clear();
  DestroySession(s);
  AskHangUp();
  return 0;
}

// A session that is not listed is ignored, so a second call for one already released does nothing.
void CQVCommunication::DestroySession(CSession* session) {
  auto it = std::find(m_sessions.begin(), m_sessions.end(), session);
  if (it == m_sessions.end()) return;
  m_sessions.erase(it);
  // Keeps LastCreated from handing out a session that is about to be deleted.
  if (m_lastCreated == session) m_lastCreated = nullptr;
  if (session->Connection() && session->Connection()->InUse()) {
    // released from inside one of its own events: closed now, deleted later
    session->Connection()->RequestClose();
    m_released.push_back(session);
    return;
  }
  delete session;
}

int CQVCommunication::SendData(uint32_t handle, const void* data, int length) {
  m_lastError.clear();
  CSession* s = Find(handle);
  if (!s) {
    m_lastError = ErrorBadHandle;
    return 0;
  }
  // A session that is live but not yet ready is reported as disconnected, and nothing is passed to
  // Send.
  if (s->GetStatus() != StateReady) {
    m_lastError = ErrorDisconnected;
    return 0;
  }
  int r = s->Send(data, length, SendFramed);
  if (r == 0) m_lastError = ErrorGeneral;
  return r;
}

// Sends nothing: a live session is destroyed, and the answer is 0 whether or not the handle was
// known. The last error is left as it was.
int CQVCommunication::SendFile(uint32_t handle) {
  CSession* s = Find(handle);
  if (s) DestroySession(s);
  return 0;
}

int CQVCommunication::GetLastError(char* buffer, int length) const {
  if (m_lastError.empty()) return 0;
  // Without a usable buffer the call still answers whether an error is pending. Reading the text
  // does not clear it.
  if (!buffer || length <= 0) return 1;
  // One byte is kept for the terminator: with a length of 5, at most 4 bytes of text are copied.
  // The cut is by bytes, not characters.
  size_t n = std::min(m_lastError.size(), static_cast<size_t>(length - 1));
  memcpy(buffer, m_lastError.data(), n);
  buffer[n] = 0;
  return 1;
}

// Two calls in one: with first, second and fifth all zero it addresses the status window or one
// session's trace level; otherwise fourth holds option flags for the library and fifth may point
// to a site record.
int CQVCommunication::SetCommOptions(intptr_t first, intptr_t second, intptr_t third, intptr_t fourth, intptr_t fifth) {
  if (first == 0 && second == 0 && fifth == 0) {
    if (fourth == OptionShowStatusWindow) {
      const DuplexaStatusRequest* request = reinterpret_cast<const DuplexaStatusRequest*>(third);
      // The session handle and the value are both required; a third element, the parent window, is
      // optional and is looked at only if the program has no main window.
      if (!request || request->count < 2) return 0;
      const uint32_t* list = platform::ResolveAs<uint32_t>(request->list);
      if (!list) return 0;
      // the program's main window owns the window; a host without one names its own
      HWND parent = nullptr;
      if (CWnd* main = AfxGetMainWnd()) parent = main->GetSafeHwnd();
      if (!parent && request->count >= 3) parent = static_cast<HWND>(platform::Resolve(list[2]));
      return ShowCommStatusWindow(Find(list[0]), static_cast<int>(list[1]), parent);
    }
    // Here third is a session handle and fourth its trace level. Level 0 also closes the status
    // window, through SetTraceLevel.
    if (third == 0) return 0;
    // a handle that is not live is ignored
    if (CSession* s = Find(static_cast<uint32_t>(third))) s->SetTraceLevel(static_cast<int>(fourth));
    return 1;
  }
  m_lastError.clear();
  SiteRecord* site = reinterpret_cast<SiteRecord*>(fifth);
  // The first matching flag wins and the others are dropped: 0x09 runs the speed test and never
  // reaches the login dialog.
  if (fourth & OptionSettingsSheet) return ShowCommSettingsSheet(site, "", true, true) ? 1 : 0;
  if (fourth & OptionSpeedTest) {
    RunServerTest(nullptr, nullptr, 0, nullptr);
    return 1;
  }
  if (fourth & OptionReloadSite) {
    ReloadCommonSiteRecord();
    // Answers 0 although the reload was done, so the result does not tell it from an unknown
    // option.
    return 0;
  }
  if (fourth & OptionLoginDialog) {
    if (!site) return 0;
    ReloadCommonSiteRecord();
    return ShowLoginDialog(site) ? 1 : 0;
  }
  if (fourth & OptionAdvancedSheet) return ShowCommSettingsSheet(site, "高级设置", false, true) ? 1 : 0;
  return 0;
}

// Gives -1 for a handle that is not live, which keeps that case apart from a status of 0.
int CQVCommunication::GetConnectStatus(uint32_t handle) {
  CSession* s = Find(handle);
  return s ? s->GetStatus() : -1;
}

}  // namespace quotecomm

using quotecomm::Communication;
using namespace quotecomm;

extern "C" {

int QelCommInit(const char* profile, int) { return Communication().Init(profile); }

// The result is 1 or 0, not a handle; the host finds the handle in the slot named by its record.
int QelConnect(void* siteRecord) {
  quotecomm::Settings();
  return Communication().Connect(static_cast<quotecomm::SiteRecord*>(siteRecord), 0, nullptr, nullptr, 0, false);
}

uint32_t XQVConnect(const char* address, int port, uint16_t flags, void* hostWindow, int useSystemSettings,
                    const char* proxyUser, const char* proxyPassword, const char* proxyHost, int proxyPort,
                    int proxyType, const void* extra, int extraLength) {
  quotecomm::Settings();
  if (!address) return 0;
  // the record lives with the session: the host's record is not kept
  static quotecomm::SiteRecord record;
  // The record is static and still holds the previous call's values. The zeroing also supplies the
  // terminator, as strncpy below stops one byte short of the field.
  memset(&record, 0, sizeof record);
  strncpy(record.address, address, sizeof record.address - 1);
  record.port = static_cast<uint16_t>(port);
  record.flags = flags;
  record.hostWindow = platform::IdOf(hostWindow);
  quotecomm::ProxyInfo proxy;
  // A proxy needs both a host and a port; if either is missing, the other proxy arguments are
  // ignored and null is passed on.
  bool withProxy = proxyHost && *proxyHost && proxyPort != 0;
  if (withProxy) {
    proxy.user = proxyUser ? proxyUser : "";
    proxy.password = proxyPassword ? proxyPassword : "";
    proxy.host = proxyHost;
    proxy.port = proxyPort;
    proxy.type = proxyType;
  }
  if (!Communication().Connect(&record, useSystemSettings, withProxy ? &proxy : nullptr,
                               static_cast<const uint8_t*>(extra), extraLength, true))
    return 0;
  quotecomm::CSession* s = Communication().LastCreated();
  return s ? s->Handle() : 0;
}

int QelIsConnect(uint32_t session) { return Communication().IsConnect(session); }
int QelDisconnect(uint32_t session) { return Communication().Disconnect(session); }
int QelSendData(uint32_t session, const void* data, int length) {
  return Communication().SendData(session, data, length);
}
int QelSendFile(uint32_t session, int) { return Communication().SendFile(session); }
int QelGetLastError(char* buffer, int length) { return Communication().GetLastError(buffer, length); }
int QelGetConnectStatus(uint32_t session, int) { return Communication().GetConnectStatus(session); }

int QelSetCommOptions(intptr_t first, intptr_t second, intptr_t third, intptr_t fourth, intptr_t fifth) {
  return Communication().SetCommOptions(first, second, third, fourth, fifth);
}

// The last two arguments are ignored and the fifth is passed as 0, so no site record can be given
// this way. Any nonzero result becomes 1.
int XQVSetCommOptions(intptr_t first, intptr_t second, intptr_t third, intptr_t fourth, intptr_t, intptr_t) {
  return Communication().SetCommOptions(first, second, third, fourth, 0) != 0 ? 1 : 0;
}

int XQVReadRecvData(uint32_t session, void* buffer, int length) {
  quotecomm::CSession* s = Communication().Find(session);
  return s ? s->ReadRecvData(buffer, length) : 0;
}

int QelDelphiConnect(const DuplexaRequest* request) {
  if (!request || request->data == 0) return 0;
  // Must come before the mask: 0x100000 & 0xFFFF is 0, which would otherwise end in the -1 for
  // unknown codes.
  if (request->code == DelphiNoSend) return 0;
  // Only the low 16 bits select the action, so 0x30101 sends just as 0x101 does.
  int code = request->code & 0xFFFF;
  if (code == DelphiSend)
    return Communication().SendData(request->session, platform::Resolve(request->data), request->length);
  if (code == DelphiNoop1 || code == DelphiNoop2) return 0;
  return -1;
}

int XQVInterFace(int code, intptr_t data, intptr_t length, intptr_t client) {
  quotecomm::Settings();
  quotecomm::CDataInterfaceDlg* window = quotecomm::DataInterfaceWindow(true);
  if (!window) return 0;
  // The request lives on this stack frame. That works because SendMessage returns only after the
  // window has handled it; a posted message would leave a dangling pointer.
  quotecomm::DataInterfaceRequest request{static_cast<uint32_t>(code), data, static_cast<int32_t>(length),
                                          reinterpret_cast<HWND>(client)};
  UINT message = quotecomm::Settings().notifyMessage;
  return static_cast<int>(window->SendMessage(message, message, reinterpret_cast<LPARAM>(&request)));
}

int QelSrvTest(const char* settingsFile, int flags, void* combo) {
  return quotecomm::RunServerTest(nullptr, settingsFile, flags, static_cast<HWND*>(combo));
}
void SetControlColor(int mode, const void* colours) { quotecomm::SetControlColours(mode, colours); }
int Qel_XQV(int, int, int) { return 0; }

}  // extern "C"
