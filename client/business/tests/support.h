#pragma once
// Helpers of the business data layer's tests: a program folder of the test's
// own, the client log, nested values from their text, the simulated trading
// server with a direct login through the real trading library, and a test
// run again in a process of its own.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "client/messages/MsgLogin.h"
#include "peers.h"
#include "platform/base/tests/temp_folder.h"
#include "tradeapi/NestedMsg.h"

// Gives the stop-settings stand-in an instrument's settings (the control is
// defined with the stand-in).
struct StopPLInstSetting;

// Files an instrument in the client's instrument table (which keeps the
// first record of an id for the whole process).
void AddTableInst(const std::string& id, int marketKind, double tick, bool active = true);

namespace businesstest {

// While it lives, the configuration's paths point into a program folder: a
// fresh one, or the one given.
class ProgramFolderScope {
 public:
  ProgramFolderScope();
  explicit ProgramFolderScope(const std::string& folder);
  ~ProgramFolderScope();
  ProgramFolderScope(const ProgramFolderScope&) = delete;
  ProgramFolderScope& operator=(const ProgramFolderScope&) = delete;

  const std::string& Path() const { return m_path; }  // ends with "/"
  // The server-table cache file's text.
  std::string ServerData() const;
  void WriteServerData(const std::string& text) const;

 private:
  testsupport::TempDir m_dir;
  std::string m_path;
  std::string m_previous;
};

ArrayListMsg ParseList(const std::string& text);
HashtableMsg ParseTable(const std::string& text);

// The client log, opened once into a temporary folder: the position of its
// end, and what was written after a position.
std::size_t LogMark();
std::string LogSince(std::size_t mark);

// The trading server on loopback with an answer folder of its own, and the
// client's authentication and login to it.
class SimServer {
 public:
  // `extra`: further command-line arguments of the server.
  bool Start(const std::vector<std::string>& extra = {});
  // The answer file of a transaction code; an empty text removes it (the
  // server then refuses the code).
  void Answer(const std::string& code, const std::string& text);
  // Result of the login road; the answer in `login`.
  int Login(RspLogin& login, const std::string& user = "u01");
  // The request lines the server logged for a code, in order.
  std::vector<std::string> Requests(const std::string& code) const;
  std::string Log() const { return m_server.Log(); }

 private:
  testsupport::TempDir m_data;
  testsupport::TradeServer m_server;
};

// A test with a program folder of its own and a client logged in to a
// simulated trading server (the login answer in `login`).
class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  ProgramFolderScope folder;
  SimServer server;
  RspLogin login;
};

// Runs this test program again for the tests matching `filter`, with the
// environment variable `marker` set to `value`; true when they passed.
using testsupport::RunInOwnProcess;

}  // namespace businesstest

// Helpers of the business data layer's tests: a window registered for
// notification groups that keeps what it is sent, a fixed local time zone,
// and a program folder of its own with the offline mode's canned answers.
#include <windows.h>

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include <utility>
#include <vector>

#include "client/foundation/MsgNotifyMgr.h"
#include "platform/winuser.h"

namespace businesstest {

// A window of the window layer registered for notification groups; it keeps
// every message it is sent from WM_USER up, with its parameters.
class NotifyRecorder {
 public:
  struct Message {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
  };
  explicit NotifyRecorder(std::vector<int> groups) : m_groups(std::move(groups)) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &Proc;
    wc.lpszClassName = "TradeNotifyRecorder";
    RegisterClass(&wc);
    m_hwnd = CreateWindowEx(0, "TradeNotifyRecorder", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    for (int g : m_groups) CMsgNotifyMgr::Instance().Register(g, m_hwnd);
    Messages().clear();
  }
  ~NotifyRecorder() {
    for (int g : m_groups) CMsgNotifyMgr::Instance().Unregister(g, m_hwnd);
    DestroyWindow(m_hwnd);
  }
  // The messages of that number received so far.
  std::vector<Message> Of(UINT msg) const {
    std::vector<Message> out;
    for (const Message& m : Messages())
      if (m.msg == msg) out.push_back(m);
    return out;
  }
  void Clear() { Messages().clear(); }

 private:
  static std::vector<Message>& Messages() {
    static std::vector<Message> messages;
    return messages;
  }
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg >= WM_USER) Messages().push_back({msg, w, l});
    return DefWindowProc(h, msg, w, l);
  }
  std::vector<int> m_groups;
  HWND m_hwnd = nullptr;
};

// While it lives, local time is China Standard Time, which has no daylight
// saving.
class FixedZone {
 public:
  FixedZone() {
    const char* old = std::getenv("TZ");
    m_had = old != nullptr;
    if (m_had) m_old = old;
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
  }
  ~FixedZone() {
    if (m_had) setenv("TZ", m_old.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  bool m_had = false;
  std::string m_old;
};

// A temporary program folder, removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder() : m_folder("business") {
    if (!m_folder.path().empty()) m_path = m_folder.path() + "/";
  }
  const std::string& Path() const { return m_path; }
  std::string File(const std::string& name) const { return m_path + name; }
  void Write(const std::string& name, const std::string& text) const {
    const std::size_t slash = name.rfind('/');
    if (slash != std::string::npos) mkdir((m_path + name.substr(0, slash)).c_str(), 0755);
    std::ofstream(m_path + name, std::ios::binary) << text;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(m_path + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  suitepaths::TempFolder m_folder;
  std::string m_path;
};

}  // namespace businesstest
