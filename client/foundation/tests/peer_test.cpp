/*
 * Tests that coded texts reach a window of another process, that connection state changes are
 * logged and posted, and that registered message numbers agree. For the first, the test starts
 * this same executable again with two environment variables set. A static object in that child
 * sees them before main runs, turns the process into a host window and exits without running a
 * test. The parent finds the window by title, sends to it and reads the log file the child writes.
 * It must find the window before sending, and wait for the child's end before trying a dead
 * target.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include "platform/base/tests/child_environment.h"
#include "../PeerMessages.h"
#include "../MsgNotifyMgr.h"
#include "../MyLog.h"
#include "../RegisteredMsgs.h"
#include "support.h"
#include "wnd_fixture.h"

namespace {
const char* kPeerEnv = "CF_MARKET_PEER";  // "<title>|<log file>"

// The market program's host window, run in a child process: it appends each
// WM_COPYDATA text (with its dwData) to a log file.
LRESULT CALLBACK HostProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COPYDATA) {
    auto cds = reinterpret_cast<COPYDATASTRUCT*>(lp);
    // Taken by length, not up to a terminator, so a terminator counted by the sender would show in
    // the log.
    std::string line(static_cast<const char*>(cds->lpData), cds->cbData);
    // The temporary stream closes at the end of this statement, so the line is in the file before
    // the sender gets its reply and reads it.
    std::ofstream(getenv("CF_MARKET_LOG"), std::ios::app) << cds->dwData << ":" << line << "\n";
    return 77;
  }
  if (m == WM_CLOSE) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProc(h, m, wp, lp);
}

struct HostMain {
  HostMain() {
    const char* title = getenv(kPeerEnv);
    // In the parent the variable is not set, so construction ends here and the tests run as usual.
    if (!title) return;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = "CfMarketHost";
    RegisterClass(&wc);
    CreateWindowEx(0, "CfMarketHost", title, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // Ends the child after 20 seconds if no WM_CLOSE arrives, so a failed parent leaves no process
    // behind.
    SetTimer(nullptr, 0, 20000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(1); });
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
    // Leaves without returning to start-up, so main and the tests never run in the child.
    _exit(0);
  }
} g_hostMain;
}  // namespace

TEST(PeerMessages, StandAloneSendsNothing) {
  CCopyDataSender s;
  EXPECT_EQ(s.GetTargetWnd(), 0);
  EXPECT_EQ(s.Send(5, 9997), 0);
  EXPECT_EQ(CCopyDataSender::FormatText(-42, 9996), "-42 9996");
}

TEST(PeerMessages, HostWindowInAnotherProcessReceivesCodes) {
  TempDir dir;
  // The process id keeps test runs at the same time from finding each other's window.
  std::string title = "market-" + std::to_string(getpid());
  std::string log = dir / "host.log";
  std::string e1 = std::string(kPeerEnv) + "=" + title, e2 = "CF_MARKET_LOG=" + log;
  suitepaths::ChildEnvironment envp({e1, e2});
  char exe[] = "/proc/self/exe";
  char* argv[] = {exe, nullptr};
  pid_t child;
  ASSERT_EQ(posix_spawn(&child, exe, nullptr, nullptr, argv, envp.Get()), 0);
  HWND host = nullptr;
  // The child needs time to start: up to 500 tries 10 ms apart, about five seconds.
  for (int i = 0; i < 500 && !host; ++i) {
    host = FindWindow("CfMarketHost", title.c_str());
    if (!host) usleep(10000);
  }
  ASSERT_NE(host, nullptr);

  CCopyDataSender s;
  s.SetTargetWnd(reinterpret_cast<intptr_t>(host));
  struct {
    int sender, code;
  } sends[] = {{1234, 9997}, {1234, 9995}, {-7, 9996}};
  // 77 is what HostProc returns, so Send passes the receiver's answer back.
  for (auto& c : sends) EXPECT_EQ(s.Send(c.sender, c.code), 77);
  EXPECT_EQ(ReadFileBytes(log), "12:1234 9997\n12:1234 9995\n12:-7 9996\n");

  PostMessage(host, WM_CLOSE, 0, 0);
  int status = 0;
  // Once the child is reaped its window is surely gone, though the sender still holds the old
  // handle.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The host has gone: nothing is sent, no error.
  EXPECT_EQ(s.Send(1234, 9998), 0);
  EXPECT_EQ(ReadFileBytes(log), "12:1234 9997\n12:1234 9995\n12:-7 9996\n");
}

TEST(ConnectState, ChangesAreLoggedOnceAndPostedToGroup30) {
  RecordingWindows wnds;
  RecordingWindows::Clear();
  HWND w = wnds.Create();
  CMsgNotifyMgr::Instance().Register(30, w);
  CConnectStateMgr mgr;
  std::vector<std::string> lines;
  mgr.SetLogSink([&](int level, const char* src, const std::string& t) {
    EXPECT_EQ(level, 1);
    EXPECT_STREQ(src, "CConnectStateMgr::HandleConnectStateChange");
    lines.push_back(t);
  });
  // "0" equals the starting state and the second "1" repeats the first, so neither reports; "yes"
  // and the last "0" together give one change.
  for (const char* v : {"0", "1", "1", "yes", "0"}) mgr.HandleConnectStateChange(v);
  // The changes are posted, not sent, so the window records them when the queue is pumped.
  platform::test::Pump();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "长连接状态变更：当前状态ID：1，上一次状态ID：0");
  EXPECT_EQ(lines[1], "长连接状态变更：当前状态ID：0，上一次状态ID：1");
  auto log = RecordingWindows::Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].msg, 3067u);
  EXPECT_EQ(log[0].wParam, 1u);
  EXPECT_EQ(log[1].wParam, 0u);
  EXPECT_EQ(mgr.IsConnected(), 0);
  DestroyWindow(w);
}

// With no sink installed, or after one is taken away again, the change lines
// reach the client log.
TEST(ConnectState, ChangesReachTheClientLogUnlessAnotherSinkIsSet) {
  TempDir dir;
  CMyLog& log = CMyLog::Instance();
  log.SetNameMode(1);
  ASSERT_TRUE(log.SetBaseName(dir / "client"));
  ASSERT_TRUE(log.Open());
  CConnectStateMgr fresh;
  fresh.HandleConnectStateChange("1");
  CConnectStateMgr restored;
  int elsewhere = 0;
  restored.SetLogSink([&](int, const char*, const std::string&) { ++elsewhere; });
  restored.HandleConnectStateChange("1");
  restored.SetLogSink(nullptr);
  // The first change of this object went to the sink, so a line from 1 to 0 in the file can only
  // come from here.
  restored.HandleConnectStateChange("0");
  ASSERT_TRUE(log.Drain(10000));
  platform::test::Pump();
  EXPECT_EQ(elsewhere, 1);
  const std::string text = ReadFileBytes(log.FileName());
  EXPECT_NE(text.find("长连接状态变更：当前状态ID：1，上一次状态ID：0\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("长连接状态变更：当前状态ID：0，上一次状态ID：1\r\n"), std::string::npos) << text;
}

TEST(RegisteredMessages, RegisteredByNameAndSameInEveryInstance) {
  int n = 0;
  const RegisteredMsgs::Entry* all = RegisteredMsgs::All(&n);
  ASSERT_EQ(n, 9);
  std::set<UINT> numbers;
  for (int i = 0; i < n; ++i) {
    // RegisterWindowMessage hands out numbers from 0xC000 to 0xFFFF; a lower one would mean that
    // registration failed.
    EXPECT_GE(*all[i].number, 0xC000u) << all[i].name;
    EXPECT_EQ(RegisterWindowMessage(all[i].name), *all[i].number) << all[i].name;
    numbers.insert(*all[i].number);
  }
  // Nine different numbers for nine entries show that no two entries share a name.
  EXPECT_EQ(numbers.size(), 9u);
  EXPECT_EQ(RegisteredMsgs::GroupControl(), RegisterWindowMessage("CGroupControl::sm_uMsgGroupControl"));
}
