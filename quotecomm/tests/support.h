#pragma once
// Helpers of the library's tests: a host window on this thread that records
// every notification, the simulated quote server, and site records.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "tradeapi/tests/peers.h"
#include "quotecomm/CommRecords.h"
#include "quotecomm/Session.h"
#include "tradeapi/tests/support.h"  // TempDir, Child, LoopbackServer

namespace quotetest {

using quotecomm::Bytes;
using quotecomm::CommNotifyData;

struct Notice {
  CommNotifyData record;
  Bytes data;        // the packet of kinds 32 and 64
  std::string text;  // the text of kinds 2 and 256
  bool posted = false;
};

class Host {
 public:
  Host();
  ~Host();
  HWND Window() const { return m_window; }
  // A site record for 127.0.0.1:port whose notifications come here.
  quotecomm::SiteRecord Site(int port, uint16_t flags, const std::string& user = "trader",
                             const std::string& password = "secret", uint32_t serverKind = 272);
  uint32_t Session() const { return m_slot; }
  // Pumps this thread's messages until done() or the time is up (the
  // PumpUntil below).
  bool PumpUntil(const std::function<bool()>& done, unsigned ms = 20000);
  bool WaitFor(int kind, int status = -1, unsigned ms = 20000);
  int Count(int kind, int status = -1) const;
  // Complete answers received, in order.
  std::vector<Bytes> Answers() const;
  std::vector<Notice> notices;
  // Relay reports of outside hosts: code (0 ready, 1 data, 2 error, 3 closed) and value.
  std::vector<std::pair<int, LPARAM>> relays;
  // Called for every notification; its result is the message's result.
  std::function<LRESULT(const Notice&)> onNotice;

 private:
  static LRESULT CALLBACK Procedure(HWND, UINT, WPARAM, LPARAM);
  HWND m_window = nullptr;
  uint32_t m_slot = 0;
};

// Runs this thread's messages until done() holds or `ms` pass, woken every
// 50 ms to look at the time. A quit it meets is posted again for the loop
// that ends the program, as the program's own inner loops do, and the wait
// stops there.
bool PumpUntil(const std::function<bool()>& done, unsigned ms = 20000);

class QuoteServer {
 public:
  bool Start(const std::vector<std::string>& extra = {});
  int Port() const { return m_port; }
  // Holds the server stopped (connections are still accepted by the system
  // and their bytes wait) until Release(); the object releases it as it ends.
  void Hold();
  void Release();
  ~QuoteServer() { Release(); }
  std::string Log() const { return testsupport::ReadFile(m_dir.File("server.log")); }
  const testsupport::TempDir& Folder() const { return m_dir; }

 private:
  testsupport::TempDir m_dir;
  testsupport::Child m_child;
  int m_port = 0;
  bool m_held = false;
};

// A profile (Communication.ini) in its own folder, made the library's profile.
class Profile {
 public:
  Profile();
  std::string Path() const { return m_dir.File("Communication.ini"); }
  void Set(const char* key, const std::string& value);
  // Makes the common site record use this proxy.
  void UseProxy(int type, int port, const std::string& user = "", const std::string& password = "",
                const std::string& host = "127.0.0.1");
  void External(int on);
  const testsupport::TempDir& Folder() const { return m_dir; }

 private:
  void Apply();
  testsupport::TempDir m_dir;
};

// A request head of the gold market for a code.
Bytes Request(uint16_t type, const char* code = "AU9999", int payload = 8);
uint16_t TypeOf(const Bytes& packet);

}  // namespace quotetest
