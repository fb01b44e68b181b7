/*
 * Connects the library to a simulated quote server and records what it reports. A site record
 * carries the ids of the host's window and handle slot; notifications reach the window procedure,
 * which copies them into a list that the counting and waiting helpers search. Waiting runs the
 * test thread's message loop. Profile changes are written to file first and then taken up by a new
 * Init. The procedure finds its host through one global pointer, so only one host at a time can
 * record.
 */
#include "quotecomm/tests/support.h"

#include <signal.h>

#include <cstring>

#include "platform/idtable.h"
#include "platform/winuser.h"
#include "quotation/foundation/helpers/MessagePump.h"
#include "quotecomm/CommApp.h"
#include "quotecomm/CommSupport.h"
#include "quotecomm/Communication.h"

namespace quotetest {

namespace {
Host* g_host = nullptr;
constexpr UINT WakeMs = 50;
}  // namespace

Host::Host() {
  quotecomm::Settings();
  // Set before the window is created, because creation already sends messages through Procedure.
  g_host = this;
  WNDCLASS wc{};
  wc.lpfnWndProc = Procedure;
  wc.lpszClassName = "QuoteTestHost";
  RegisterClass(&wc);
  m_window = CreateWindowEx(0, "QuoteTestHost", "host", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

Host::~Host() {
  // Sessions go first, while the ids of the window and the slot still resolve and g_host still
  // points here.
  quotecomm::Communication().DeleteAll();
  DestroyWindow(m_window);
  platform::ReleaseId(m_window);
  platform::ReleaseId(&m_slot);
  g_host = nullptr;
}

LRESULT CALLBACK Host::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  UINT notify = quotecomm::Settings().notifyMessage;
  // Relay reports carry the message number plus a code in wParam: notify + 2 is stored as code 2.
  if (g_host && message == notify && wParam >= notify && wParam <= notify + 3) {
    g_host->relays.push_back({static_cast<int>(wParam - notify), lParam});
    return 0;
  }
  if (g_host && message == notify && wParam == 0 && lParam) {
    Notice n;
    n.record = *reinterpret_cast<const CommNotifyData*>(lParam);
    // Bytes and text are copied during the message, so tests do not depend on how long the library
    // keeps its buffers.
    if ((n.record.kind == 32 || n.record.kind == 64) && n.record.data) {
      const uint8_t* p = platform::ResolveAs<uint8_t>(n.record.data);
      if (p) n.data.assign(p, p + n.record.total);
    }
    if ((n.record.kind == 2 || n.record.kind == 256) && n.record.value) {
      const char* t = platform::ResolveAs<char>(n.record.value);
      if (t) n.text = t;
    }
    n.posted = n.record.kind == 8;
    g_host->notices.push_back(n);
    if (g_host->onNotice) return g_host->onNotice(g_host->notices.back());
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

quotecomm::SiteRecord Host::Site(int port, uint16_t flags, const std::string& user, const std::string& password,
                                 uint32_t serverKind) {
  quotecomm::SiteRecord s;
  memset(&s, 0, sizeof s);
  // The record is zeroed and the last byte is never written, so a name that is too long is cut and
  // still ends in a null.
  strncpy(s.user, user.c_str(), sizeof s.user - 1);
  strncpy(s.password, password.c_str(), sizeof s.password - 1);
  s.port = static_cast<uint16_t>(port);
  s.flags = flags;
  s.hostWindow = platform::IdOf(m_window);
  s.handleSlot = platform::IdOf(&m_slot);
  s.serverKind = serverKind;
  strcpy(s.address, "127.0.0.1");
  return s;
}

bool Host::PumpUntil(const std::function<bool()>& done, unsigned ms) { return quotetest::PumpUntil(done, ms); }

bool PumpUntil(const std::function<bool()>& done, unsigned ms) {
  const DWORD start = GetTickCount();
  const UINT_PTR timer = SetTimer(nullptr, 0, WakeMs, nullptr);
  bool reached = done();
  MSG msg;
  // The unsigned difference survives a wrap of the tick count: from 0xFFFFFFF0 to 0x10 is 32 ms.
  while (!reached && GetTickCount() - start < ms && messagepump::NextMessage(msg)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
    reached = done();
  }
  KillTimer(nullptr, timer);
  return reached || done();
}

int Host::Count(int kind, int status) const {
  int n = 0;
  for (auto& x : notices)
    if (x.record.kind == kind && (status < 0 || x.record.status == status)) ++n;
  return n;
}

// A matching notice already in the list satisfies this at once; to wait for a further one, compare
// counts instead.
bool Host::WaitFor(int kind, int status, unsigned ms) {
  int before = 0;
  (void)before;
  return PumpUntil([&] { return Count(kind, status) > 0; }, ms);
}

std::vector<Bytes> Host::Answers() const {
  std::vector<Bytes> out;
  for (auto& x : notices)
    if (x.record.kind == 32 && x.record.status == 4) out.push_back(x.data);
  return out;
}

bool QuoteServer::Start(const std::vector<std::string>& extra) {
  std::string bin = testsupport::ProgramFolder() + "quotesrv";
  // on a port the server picks itself and names in its port file, so that
  // no other program can take it between the naming and the binding
  const std::string portFile = m_dir.File("quotesrv.port");
  std::vector<std::string> argv = {bin, "--port", "0", "--port-file", portFile, "--log", m_dir.File("server.log")};
  argv.insert(argv.end(), extra.begin(), extra.end());
  if (!m_child.Start(argv, m_dir.File("out.log"))) return false;
  m_port = testsupport::PortOfPortFile(portFile, 10000);
  return m_port > 0;
}

void QuoteServer::Hold() {
  // A negative pid signals the whole process group. The check for a positive one matters, since
  // kill with 0 would stop the test's own group.
  if (m_child.Pid() > 0 && kill(-m_child.Pid(), SIGSTOP) == 0) m_held = true;
}

void QuoteServer::Release() {
  if (m_held && m_child.Pid() > 0) kill(-m_child.Pid(), SIGCONT);
  m_held = false;
}

Profile::Profile() { quotecomm::Communication().Init(Path().c_str()); }

void Profile::Set(const char* key, const std::string& value) {
  WritePrivateProfileString(quotecomm::ProfileSection, key, value.c_str(), Path().c_str());
  Apply();
}

void Profile::UseProxy(int type, int port, const std::string& user, const std::string& password,
                       const std::string& host) {
  // The record is written whole, so common settings already in the file are replaced, mostly by
  // zeros.
  uint8_t common[quotecomm::CommonSiteRecordSize] = {0};
  int32_t migrated = 1;
  memcpy(common + 1341, &migrated, 4);
  common[quotecomm::CommonUseProxy] = 1;
  quotecomm::ProxyRecord proxy{};
  strncpy(proxy.user, user.c_str(), sizeof proxy.user - 1);
  strncpy(proxy.password, password.c_str(), sizeof proxy.password - 1);
  strncpy(proxy.address, host.c_str(), sizeof proxy.address - 1);
  proxy.port = port;
  proxy.type = type;
  memcpy(common + quotecomm::CommonCurrentProxy, &proxy, sizeof proxy);
  quotecomm::WriteIniBinary("站点公共信息", "站点公共信息", common, sizeof common, Path().c_str());
  Apply();
}

void Profile::External(int on) {
  WritePrivateProfileString("外部验证连接转发", "外部验证连接转发", on ? "1" : "0", m_dir.File("Orionel.ini").c_str());
  Apply();
}

void Profile::Apply() { quotecomm::Communication().Init(Path().c_str()); }

// The type goes low byte first: 0x0301 becomes 01 03. Byte 16 counts units of eight payload bytes,
// so the default 8 gives a count of 1 in a 28-byte packet. It is set after the code is copied, so
// a code may have at most six characters.
Bytes Request(uint16_t type, const char* code, int payload) {
  Bytes p(20 + static_cast<size_t>(payload), 0);
  p[0] = static_cast<uint8_t>(type);
  p[1] = static_cast<uint8_t>(type >> 8);
  p[8] = 0x00;
  p[9] = 0x81;
  memcpy(p.data() + 10, code, strlen(code));
  p[16] = static_cast<uint8_t>(payload / 8);
  return p;
}

uint16_t TypeOf(const Bytes& packet) {
  return packet.size() < 2 ? 0 : static_cast<uint16_t>(packet[0] | (packet[1] << 8));
}

}  // namespace quotetest
