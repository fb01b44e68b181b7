// The update check at start.
#include "quotation/shell/UpdateCheck.h"

#include <shellapi.h>
#include <stdlib.h>
#include <string.h>
#include <wininet.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "quotation/datalink/SiteConfig.h"

namespace qshell {
namespace {

const char* const UpdateSection = "Update";
const char* const Agent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; InfoPath.1)";
// The proxy switch of the site record (a byte before its older settings).
constexpr size_t SiteProxySwitch = 1045;
// The longest server address the check uses: the "IP" buffer holds 255
// characters; a longer value is not cut into another address.
constexpr int AddressLength = 255;
// A check at start must not hold up the program's end: each transfer step
// waits at most this long.
constexpr DWORD TransferTimeoutMs = 5000;

std::atomic<bool> g_updateFlag{false};
std::atomic<bool> g_updateStop{false};
std::atomic<bool> g_finished{false};
std::mutex g_threadLock;
std::thread g_thread;
// The check's open session, closed by a stop so that a transfer waiting on
// a silent server ends at once rather than after its time bound.
std::mutex g_sessionLock;
HINTERNET g_checkSession = nullptr;

std::string FieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

struct InternetHandle {
  HINTERNET h = nullptr;
  ~InternetHandle() {
    if (h) InternetCloseHandle(h);
  }
};

}  // namespace

int VersionNumber(const char* text) {
  const double value = atof(text ? text : "");
  return static_cast<int>((value + 0.0005) * 1000.0);
}

UpdateProxy ReadUpdateProxy(const char* file) {
  UpdateProxy proxy;
  siteconfig::SiteInfo site;
  siteconfig::InitSiteInfo(site);
  const CString path = file ? CString(file) : siteconfig::DefaultConfigFile();
  if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return proxy;
  if (siteconfig::ReadSiteInfo(site, path) <= 0) return proxy;
  const auto* bytes = reinterpret_cast<const uint8_t*>(&site);
  proxy.on = bytes[SiteProxySwitch] != 0;
  proxy.type = site.settings.type;
  proxy.host = FieldText(site.settings.address, sizeof site.settings.address);
  proxy.port = site.settings.port;
  proxy.user = FieldText(site.settings.user, sizeof site.settings.user);
  proxy.password = FieldText(site.settings.password, sizeof site.settings.password);
  return proxy;
}

CString UpdateProxyText(const UpdateProxy& proxy) {
  const char* prefix = (proxy.type == 0 || proxy.type == 5) ? "SOCKS=" : proxy.type == 2 ? "SOCKS5=" : "";
  CString text;
  text.Format("%s%s:%d ", prefix, proxy.host.c_str(), proxy.port);
  return text;
}

int DownloadHttpFile(const char* url, const char* localFile, const UpdateProxy& proxy) {
  return DownloadHttpFile(url, localFile, proxy, HttpProgress());
}

namespace {

// Publishes a session in the check's slot for its life; a session opened
// after the stop is refused.
struct PublishedSession {
  bool published = false;
  bool Publish(HINTERNET session) {
    std::lock_guard<std::mutex> lock(g_sessionLock);
    if (g_updateStop) return false;
    g_checkSession = session;
    return published = true;
  }
  ~PublishedSession() {
    if (!published) return;
    std::lock_guard<std::mutex> lock(g_sessionLock);
    g_checkSession = nullptr;
  }
};

// `limit` > 0: an answer longer than that many bytes fails, announced or
// not (nothing past the limit is written, and a file begun is removed).
int Download(const char* url, const char* localFile, const UpdateProxy& proxy, const HttpProgress& progress,
             bool stoppable, DWORD limit) {
  if (!url || !localFile) return 0;
  char host[256] = {0}, path[2048] = {0};
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.lpszHostName = host;
  parts.dwHostNameLength = sizeof host;
  parts.lpszUrlPath = path;
  parts.dwUrlPathLength = sizeof path;
  char extra[1024] = {0};
  parts.lpszExtraInfo = extra;
  parts.dwExtraInfoLength = sizeof extra;
  if (!InternetCrackUrl(url, 0, 0, &parts) || parts.nScheme != INTERNET_SCHEME_HTTP) return 0;
  CString object = CString(path[0] ? path : "/") + extra;

  InternetHandle session;
  session.h = InternetOpen(Agent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  if (!session.h) return 0;
  PublishedSession published;
  if (stoppable && !published.Publish(session.h)) return 0;
  DWORD timeout = TransferTimeoutMs;
  InternetSetOption(session.h, INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof timeout);
  InternetSetOption(session.h, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
  if (proxy.on) {
    // process-wide, as the program's other internet uses see it
    const CString text = UpdateProxyText(proxy);
    INTERNET_PROXY_INFO info{INTERNET_OPEN_TYPE_PROXY, text, nullptr};
    InternetSetOption(nullptr, INTERNET_OPTION_PROXY, &info, sizeof info);
  }
  InternetHandle connection;
  connection.h =
      InternetConnect(session.h, host, parts.nPort, nullptr, nullptr, INTERNET_SERVICE_HTTP, INTERNET_FLAG_NO_UI, 0);
  if (!connection.h) return 0;
  if (!proxy.user.empty()) {
    InternetSetOption(connection.h, INTERNET_OPTION_PROXY_USERNAME, const_cast<char*>(proxy.user.c_str()),
                      static_cast<DWORD>(proxy.user.size() + 1));
    InternetSetOption(connection.h, INTERNET_OPTION_PROXY_PASSWORD, const_cast<char*>(proxy.password.c_str()),
                      static_cast<DWORD>(proxy.password.size() + 1));
  }
  LPCSTR accept[] = {"*/*", nullptr};
  InternetHandle request;
  request.h = HttpOpenRequest(connection.h, "GET", object, "HTTP/1.0", nullptr, accept,
                              INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_UI, 0);
  if (!request.h) return 0;
  const char header[] = "Content-Type: text/xml; charset=utf-8\r\n";
  if (!HttpSendRequest(request.h, header, static_cast<DWORD>(strlen(header)), nullptr, 0)) return 0;
  char status[1024] = {0};
  DWORD statusLength = sizeof status - 1;
  if (!HttpQueryInfo(request.h, HTTP_QUERY_STATUS_CODE, status, &statusLength, nullptr)) return 0;
  const int code = atoi(status);
  if (code < 200 || code > 299) return 0;
  DWORD total = 0, totalLength = sizeof total;
  if (!HttpQueryInfo(request.h, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &total, &totalLength, nullptr))
    total = 0;
  if (limit && total > limit) return 0;

  HANDLE file = CreateFileA(localFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  int result = 0;
  DWORD done = 0;
  static thread_local char piece[65535];
  for (;;) {
    DWORD read = 0;
    if (!InternetReadFile(request.h, piece, sizeof piece, &read)) break;
    if (read == 0) {
      result = 1;
      break;
    }
    if (limit && read > limit - done) break;
    DWORD written = 0;
    if (!WriteFile(file, piece, read, &written, nullptr) || written != read) break;
    done += written;
    if (progress && !progress(done, total)) break;
  }
  CloseHandle(file);
  // a bounded answer that failed (cut, or past its limit) leaves nothing of
  // itself to be read as the whole
  if (!result && limit) DeleteFileA(localFile);
  return result;
}

}  // namespace

int DownloadHttpFile(const char* url, const char* localFile, const UpdateProxy& proxy, const HttpProgress& progress) {
  return Download(url, localFile, proxy, progress, false, 0);
}

bool RunUpdateCheck(const CString& folder, const UpdateProxy& proxy, const UpdaterStart& start) {
  const CString localIni = folder + "update.ini";
  char text[256] = {0};
  GetPrivateProfileStringA(UpdateSection, "VERSION", "1.0", text, sizeof text, localIni);
  const int local = VersionNumber(text);

  char address[AddressLength + 2] = {0};
  const DWORD length = GetPrivateProfileStringA(UpdateSection, "IP", "", address, sizeof address, localIni);
  if (length > static_cast<DWORD>(AddressLength)) return false;  // an address this long is not one
  const CString url = CString(address) + "update.ini";

  int remote = 0;
  const CString downloaded = folder + "updatetmp.ini";
  if (!g_updateStop && Download(url, downloaded, proxy, HttpProgress(), true, UpdateIniLimit)) {
    char server[256] = {0};
    GetPrivateProfileStringA(UpdateSection, "VERSION", "1.0", server, sizeof server, downloaded);
    remote = VersionNumber(server);
  }
  if (remote <= local || g_updateStop) return false;
  g_updateFlag = true;
  CString program;
  program.Format("%sVantor1.exe", static_cast<const char*>(folder));
  if (start) start(program, " 1");
  else ShellExecuteA(nullptr, nullptr, program, " 1", nullptr, SW_SHOW);
  return true;
}

bool UpdateAnnounced() { return g_updateFlag; }
void ResetUpdateFlag() { g_updateFlag = false; }

void StartUpdateCheck(const CString& folder) {
  std::lock_guard<std::mutex> lock(g_threadLock);
  if (g_thread.joinable()) return;
  g_updateStop = false;
  g_finished = false;
  // the site record is read here, before the worker starts
  const UpdateProxy proxy = ReadUpdateProxy();
  const std::string copy = static_cast<const char*>(folder);
  g_thread = std::thread([copy, proxy] {
    RunUpdateCheck(CString(copy.c_str()), proxy);
    g_finished = true;
  });
}

void StopUpdateCheck() {
  std::lock_guard<std::mutex> lock(g_threadLock);
  {
    std::lock_guard<std::mutex> session(g_sessionLock);
    g_updateStop = true;
    // the worker's own close of it afterwards is refused, harmlessly
    if (g_checkSession) InternetCloseHandle(g_checkSession);
  }
  if (g_thread.joinable()) g_thread.join();
}

bool UpdateCheckFinished() { return g_finished; }

}  // namespace qshell
