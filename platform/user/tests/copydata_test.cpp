// WM_COPYDATA between two processes of the suite: the test starts a copy of
// itself as the peer, finds the peer's window by class and caption, sends it
// a megabyte and gets an answer sent back while it waits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/base/tests/child_environment.h"
#include "platform/winuser.h"
#include "test_util.h"

namespace {

const char* kPeerEnv = "PLATFORM_USER_COPYDATA_PEER";

// The peer: a window that answers WM_COPYDATA with a checksum, and sends the
// first bytes back reversed to the sender's window before it returns.
LRESULT CALLBACK peerProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COPYDATA) {
    auto cds = (COPYDATASTRUCT*)lp;
    unsigned sum = 0;
    for (DWORD i = 0; i < cds->cbData; ++i) sum = sum * 31 + ((unsigned char*)cds->lpData)[i];
    char back[16];
    for (int i = 0; i < 16 && i < (int)cds->cbData; ++i) back[i] = ((char*)cds->lpData)[15 - i];
    COPYDATASTRUCT reply{cds->dwData + 1, 16, back};
    SendMessage((HWND)wp, WM_COPYDATA, (WPARAM)h, (LPARAM)&reply);
    return (LRESULT)sum;
  }
  if (m == WM_USER + 5) return (LRESULT)(wp + lp);
  if (m == WM_USER + 7) return (LRESULT)GetDesktopWindow();
  if (m == WM_USER + 8) {  // a post to the sender, then a send back
    PostMessage((HWND)wp, WM_USER + 9, 1, 2);
    return SendMessage((HWND)wp, WM_USER + 10, 3, 4) + 1;
  }
  if (m == WM_USER + 6) {  // answers, then the process ends at once
    PostQuitMessage(0);
    return 77;
  }
  if (m == WM_CLOSE) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProc(h, m, wp, lp);
}

struct PeerMain {
  PeerMain() {
    const char* title = getenv(kPeerEnv);
    if (!title) return;
    WNDCLASSEXA wc{sizeof(wc)};
    wc.lpfnWndProc = peerProc;
    wc.lpszClassName = "CopyDataPeer";
    RegisterClassEx(&wc);
    CreateWindowEx(0, "CopyDataPeer", title, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    SetTimer(nullptr, 0, 20000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(1); });  // never outlives the test
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
    _exit(0);
  }
} g_peerMain;

std::vector<char> g_back;
ULONG_PTR g_backData;

// Starts a copy of this program as the peer, with its window captioned
// `title`; 0 if it could not be started.
pid_t spawnPeer(const std::string& title) {
  std::string env = std::string(kPeerEnv) + "=" + title;
  suitepaths::ChildEnvironment envp({env});
  char exe[] = "/proc/self/exe";
  char* argv[] = {exe, nullptr};
  pid_t child;
  return posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, envp.Get()) == 0 ? child : 0;
}

HWND findPeer(const std::string& title) {
  HWND peer = nullptr;
  for (int i = 0; i < 1000 && !peer; ++i) {  // ten seconds for a busy machine
    peer = FindWindow("CopyDataPeer", title.c_str());
    if (!peer) Sleep(10);
  }
  return peer;
}

TEST(CopyDataTest, DataArrivesIntactBetweenProcesses) {
  std::string title = "peer-" + std::to_string(getpid());
  pid_t child = spawnPeer(title);
  ASSERT_NE(child, 0);
  HWND me = testutil::makeTop("copydata-main", WS_POPUP);
  testutil::g_answer = [](HWND, UINT m, WPARAM, LPARAM lp, bool* handled) -> LRESULT {
    if (m == WM_COPYDATA) {
      auto cds = (COPYDATASTRUCT*)lp;
      g_back.assign((char*)cds->lpData, (char*)cds->lpData + cds->cbData);
      g_backData = cds->dwData;
      *handled = true;
      return TRUE;
    }
    return 0;
  };
  HWND peer = findPeer(title);
  ASSERT_NE(peer, nullptr);
  EXPECT_FALSE(IsWindow(peer));  // not one of ours
  std::vector<char> data(1 << 20);
  for (size_t i = 0; i < data.size(); ++i) data[i] = (char)(i * 7 + (i >> 8));
  unsigned sum = 0;
  for (char c : data) sum = sum * 31 + (unsigned char)c;
  COPYDATASTRUCT cds{42, (DWORD)data.size(), data.data()};
  LRESULT r = SendMessage(peer, WM_COPYDATA, (WPARAM)me, (LPARAM)&cds);
  EXPECT_EQ((unsigned)r, sum);
  // the peer's answer came while we waited
  ASSERT_EQ(g_back.size(), 16u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(g_back[i], data[15 - i]);
  EXPECT_EQ(g_backData, 43u);
  // plain numeric messages travel too; pointer messages do not
  EXPECT_EQ(SendMessage(peer, WM_USER + 5, 2, 3), 5);
  EXPECT_EQ(SendMessage(peer, WM_SETTEXT, 0, (LPARAM) "x"), 0);
  EXPECT_TRUE(PostMessage(peer, WM_CLOSE, 0, 0));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // the peer has gone: nothing is sent and nothing is found
  EXPECT_EQ(SendMessage(peer, WM_COPYDATA, (WPARAM)me, (LPARAM)&cds), 0);
  EXPECT_EQ(FindWindow("CopyDataPeer", title.c_str()), nullptr);
  testutil::g_answer = nullptr;
  DestroyWindow(me);
}

// The answer to a sent message reaches the sender even when the peer's
// thread ends the process as soon as it has answered; so does a post that
// makes the peer end.
TEST(CopyDataTest, AnswersArriveFromAPeerThatEndsAtOnce) {
  for (int i = 0; i < 4; ++i) {
    std::string title = "peer-end-" + std::to_string(getpid()) + "-" + std::to_string(i);
    pid_t child = spawnPeer(title);
    ASSERT_NE(child, 0);
    HWND peer = findPeer(title);
    ASSERT_NE(peer, nullptr);
    if (i % 2) EXPECT_TRUE(PostMessage(peer, WM_CLOSE, 0, 0)) << i;
    else EXPECT_EQ(SendMessage(peer, WM_USER + 6, 0, 0), 77) << i;
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << i;
  }
}

// While a send to a peer waits, a post that arrives changes the queue
// without ending the wait and stays for the message loop; a plain message
// the peer sends back is answered at once.
TEST(CopyDataTest, ASendersWaitAnswersSendsAndKeepsPosts) {
  std::string title = "peer-wait-" + std::to_string(getpid());
  pid_t child = spawnPeer(title);
  ASSERT_NE(child, 0);
  HWND me = testutil::makeTop("copydata-wait", WS_POPUP);
  testutil::g_answer = [](HWND, UINT m, WPARAM wp, LPARAM lp, bool* handled) -> LRESULT {
    if (m != WM_USER + 10) return 0;
    *handled = true;
    return (LRESULT)(wp * 10 + lp);
  };
  HWND peer = findPeer(title);
  ASSERT_NE(peer, nullptr);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(SendMessage(peer, WM_USER + 8, (WPARAM)me, 0), 35) << i;
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, me, WM_USER + 9, WM_USER + 9, PM_REMOVE)) << i;
    EXPECT_EQ(m.wParam, 1u);
    EXPECT_EQ(m.lParam, 2);
    EXPECT_FALSE(PeekMessage(&m, me, WM_USER + 9, WM_USER + 9, PM_REMOVE)) << i;
  }
  EXPECT_TRUE(PostMessage(peer, WM_CLOSE, 0, 0));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  testutil::g_answer = nullptr;
  DestroyWindow(me);
}

// A post or send of a peer to a window of ours that no thread answers for
// (the desktop) is refused, and the process goes on answering.
TEST(CopyDataTest, APeersMessageToTheDesktopIsRefused) {
  std::string title = "peer-desktop-" + std::to_string(getpid());
  pid_t child = spawnPeer(title);
  ASSERT_NE(child, 0);
  HWND peer = findPeer(title);
  ASSERT_NE(peer, nullptr);
  HWND peersDesktop = (HWND)SendMessage(peer, WM_USER + 7, 0, 0);
  ASSERT_NE(peersDesktop, nullptr);
  EXPECT_FALSE(IsWindow(peersDesktop));  // not ours
  EXPECT_FALSE(PostMessage(peersDesktop, WM_USER, 1, 2));
  EXPECT_EQ(SendMessage(peersDesktop, WM_USER + 5, 2, 3), 0);
  EXPECT_EQ(SendMessage(peer, WM_USER + 5, 2, 3), 5);
  EXPECT_TRUE(PostMessage(peer, WM_CLOSE, 0, 0));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A process of another user may not deliver anything.
TEST(CopyDataTest, OtherUsersAreRefused) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  HWND me = testutil::makeTop("copydata-target", WS_POPUP);
  static bool got;
  got = false;
  testutil::g_answer = [](HWND, UINT m, WPARAM, LPARAM, bool* handled) -> LRESULT {
    if (m == WM_COPYDATA) got = true, *handled = true;
    return 0;
  };
  std::string dir = getenv("XDG_RUNTIME_DIR") && *getenv("XDG_RUNTIME_DIR")
                        ? std::string(getenv("XDG_RUNTIME_DIR")) + "/platform-windows"
                        : "/tmp/platform-windows-" + std::to_string(getuid());
  std::string path = dir + "/" + std::to_string(getpid()) + ".sock";
  ASSERT_EQ(access(path.c_str(), F_OK), 0);
  pid_t c = fork();
  if (c == 0) {
    // as nobody: even with a way in to the socket the connection is refused
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    if (connect(fd, (sockaddr*)&a, sizeof a) != 0) _exit(0);  // the folder keeps others out
    char req[48] = {};
    uint32_t magic = 0x44434C50;
    memcpy(req, &magic, 4);
    send(fd, req, sizeof req, MSG_NOSIGNAL);
    char rep[16];
    ssize_t n = recv(fd, rep, sizeof rep, 0);
    _exit(n > 0 ? 1 : 0);
  }
  int status = 0;
  for (int i = 0; i < 200; ++i) {
    platform::test::Pump();
    if (waitpid(c, &status, WNOHANG) == c) break;
    Sleep(5);
  }
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(got);
  testutil::g_answer = nullptr;
  DestroyWindow(me);
}

}  // namespace
