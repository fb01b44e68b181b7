// The shell's periphery: the update check against a real HTTP server on
// loopback (directly and through tinyproxy, microsocks and dante) with a
// fake updater, the crash report of a faulting child, and the write-data
// queue's stop protocol.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wininet.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/paths.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/controls/dialogs/DataTip.h"
#include "quotation/shell/CrashDump.h"
#include "quotation/shell/StartModules.h"
#include "quotation/shell/UpdateCheck.h"
#include "quotation/shell/WriteDataManager.h"
#include "../../../tradeapi/tests/peers.h"
#include "../../../tradeapi/tests/support.h"

using namespace qshell;
using testsupport::TempDir;

namespace {

// Looks every 20 ms until the file is there or the time is up. The last look catches a file made
// during the final sleep, and with a timeout of 0 it is the one look taken. True says that the
// file exists, not that its content has been written, so a reader may still have to wait for the
// bytes.
bool WaitForFile(const std::string& path, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (access(path.c_str(), F_OK) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return access(path.c_str(), F_OK) == 0;
}

// The text is read as a decimal number, not as parts between dots: "3.10" gives 3100 and so lies
// below "3.9" with 3900. A fourth decimal is dropped, so "1.0004" equals "1.0", and text without a
// number counts as 0.
TEST(UpdateCheck, VersionsCompareInThousandths) {
  struct Case {
    const char* text;
    int number;
  } cases[] = {{"3.99", 3990}, {"3.991", 3991}, {"1.0", 1000}, {"1", 1000}, {"1.0004", 1000},
               {"3.9", 3900},  {"3.10", 3100},  {"", 0},       {"abc", 0},  {"-1", -999}};
  for (const Case& c : cases) EXPECT_EQ(c.number, VersionNumber(c.text)) << c.text;
}

// Types 0 and 5 share the plain SOCKS prefix, 2 has its own, and 1 and 3 get none. The comparison
// is exact, so a lost trailing blank fails it too.
TEST(UpdateCheck, TheProxyTextCarriesThePrefixOfItsTypeAndATrailingBlank) {
  struct Case {
    int type;
    const char* text;
  } cases[] = {{0, "SOCKS=h:81 "}, {5, "SOCKS=h:81 "}, {2, "SOCKS5=h:81 "}, {1, "h:81 "}, {3, "h:81 "}};
  for (const Case& c : cases) {
    UpdateProxy proxy;
    proxy.type = c.type;
    proxy.host = "h";
    proxy.port = 81;
    EXPECT_STREQ(c.text, UpdateProxyText(proxy)) << c.type;
  }
}

// A python HTTP server over a folder of update.ini files, a program folder
// with a fake Vantor1 that records its arguments.
class UpdateServer : public ::testing::Test {
 protected:
  // The port is not fixed: it is read from the server's own log, so that log must be written
  // before any address can be built. A skip here still runs TearDown, which needs no server.
  void SetUp() override {
    const std::string python = testsupport::FindProgram("python3");
    if (python.empty()) GTEST_SKIP() << "python3 is not there";
    ASSERT_TRUE(http_.Start(testsupport::HttpServerCommand(python, site_.Path()), site_.File("server.log")));
    port_ = testsupport::HttpServerPort(site_.File("server.log"), 10000);
    ASSERT_GT(port_, 0) << testsupport::ReadFile(site_.File("server.log"));
    record_ = program_.File("vantor1.args");
    const std::string fake = program_.File("Vantor1");
    // Each argument goes on a line of its own, so the record shows how the command line was split
    // as well as what it held. The shell creates the record before the loop writes to it, which
    // leaves a moment when the file exists but is empty.
    testsupport::WriteFile(fake, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + record_ + "\"\n");
    chmod(fake.c_str(), 0755);
    // The announcement outlives a single check, so one left set by an earlier test would make the
    // UpdateAnnounced expectations here meaningless.
    ResetUpdateFlag();
  }
  void TearDown() override {
    ResetUpdateFlag();
    // the check's proxy is the process's: the next test starts without it
    INTERNET_PROXY_INFO direct{INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr};
    InternetSetOption(nullptr, INTERNET_OPTION_PROXY, &direct, sizeof direct);
  }
  CString Folder() const { return platform::WindowsPath(program_.Path()).c_str(); }
  std::string Address(const std::string& sub = "") const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + sub;
  }
  // Writes the program folder's update.ini, which holds the installed version and where to ask.
  // Server() writes a file of the same name into the served folder, and the check compares the two
  // versions.
  void Local(const std::string& version, const std::string& address) {
    testsupport::WriteFile(program_.File("update.ini"), "[Update]\nVERSION=" + version + "\nIP=" + address + "\n");
  }
  void Server(const std::string& version) {
    testsupport::WriteFile(site_.File("update.ini"), "[Update]\nVERSION=" + version + "\n");
  }
  // Runs one check; true when the fake updater was started with " 1".
  bool Check(const UpdateProxy& proxy = UpdateProxy()) {
    // A record left by an earlier check would satisfy the wait below although no updater was
    // started this time.
    unlink(record_.c_str());
    const bool announced = RunUpdateCheck(Folder(), proxy);
    if (!announced) return false;
    EXPECT_TRUE(UpdateAnnounced());
    EXPECT_TRUE(WaitForFile(record_, 10000));
    std::string args;
    // The file can be seen before its content, so the read is repeated up to 100 times at 20 ms,
    // about two seconds, until something is there. The argument " 1" must arrive as the single
    // word 1.
    for (int i = 0; i < 100 && (args = testsupport::ReadFile(record_)).empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ("1\n", args);
    return true;
  }
  TempDir site_, program_;
  testsupport::Child http_;
  int port_ = 0;
  std::string record_;
};

TEST_F(UpdateServer, AHigherServerVersionStartsTheUpdaterAndOthersStartNothing) {
  struct Case {
    const char* local;
    const char* server;  // null: the server has no file
    bool starts;
  } cases[] = {
      {"3.99", "3.991", true}, {"3.9", "3.10", false},   {"1", "1.0004", false},
      {"2.5", "2.5", false},   {"3.99", nullptr, false},  // 404
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.local) + " " + (c.server ? c.server : "missing"));
    ResetUpdateFlag();
    // Clears the file of the case before, so that the null case really gets a 404. The program
    // folder is kept through the loop: the copy downloaded for 2.5 must survive that failed last
    // case, as the check after the loop expects.
    unlink(site_.File("update.ini").c_str());
    if (c.server) Server(c.server);
    Local(c.local, Address());
    EXPECT_EQ(c.starts, Check());
    EXPECT_EQ(c.starts, UpdateAnnounced());
    EXPECT_EQ(c.starts, access(record_.c_str(), F_OK) == 0);
  }
  // the downloaded copy stays in the program folder
  EXPECT_NE(std::string::npos, testsupport::ReadFile(program_.File("updatetmp.ini")).find("VERSION=2.5"));
}

TEST_F(UpdateServer, NoAddressOrABadOneEndsTheCheckQuietly) {
  // The server offers a version far above the local 1.0, so a check that starts nothing can be put
  // down to the address and not to the comparison.
  Server("9.9");
  for (const std::string& address :
       {std::string(""), std::string("not a url/"), std::string("ftp://127.0.0.1/"), Address(std::string(300, 'a'))}) {
    SCOPED_TRACE(address.substr(0, 40));
    Local("1.0", address);
    EXPECT_FALSE(Check());
    EXPECT_FALSE(UpdateAnnounced());
  }
  // a local file without a version counts as 1.0
  testsupport::WriteFile(program_.File("update.ini"), "[Update]\nIP=" + Address() + "\n");
  // 1.0 against 9.9 is 1000 against 9900, so the updater starts. It also shows that the server was
  // answering all along while the addresses above failed.
  EXPECT_TRUE(Check());
}

TEST_F(UpdateServer, TheCheckGoesThroughTheSiteRecordsHttpAndSocksProxies) {
  testsupport::HttpProxy tinyproxy;
  testsupport::Socks5Proxy microsocks, microsocksAuth;
  testsupport::Socks4Proxy dante;
  ASSERT_TRUE(tinyproxy.Start());
  ASSERT_TRUE(microsocks.Start());
  ASSERT_TRUE(microsocksAuth.Start("user", "secret"));
  ASSERT_TRUE(dante.Start());
  // The server's version is higher in all the cases below, so whether the updater starts depends
  // on the transfer alone.
  Server("3.991");
  Local("3.99", Address());
  // the switch off: straight to the server, the proxy fields unused
  const testsupport::RefusingPort nothingThere;
  // The fields name a port that refuses connections. If they were used in spite of the switch,
  // this check would fail.
  UpdateProxy off;
  off.host = "127.0.0.1";
  off.port = nothingThere.Port();
  EXPECT_TRUE(Check(off));
  struct Case {
    const char* name;
    int type, port;
    const char* user;
    const char* password;
    bool starts;
  } cases[] = {
      {"HTTP proxy", 1, tinyproxy.Port(), "", "", true},
      {"SOCKS5", 2, microsocks.Port(), "", "", true},
      {"SOCKS5 with a password", 2, microsocksAuth.Port(), "user", "secret", true},
      {"SOCKS5 with a wrong password", 2, microsocksAuth.Port(), "user", "wrong", false},
      {"SOCKS4 (type 0)", 0, dante.Port(), "", "", true},
      {"SOCKS4 (type 5)", 5, dante.Port(), "", "", true},
      {"a proxy that is not there", 1, nothingThere.Port(), "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetUpdateFlag();
    UpdateProxy proxy;
    proxy.on = true;
    proxy.type = c.type;
    proxy.host = "127.0.0.1";
    proxy.port = c.port;
    proxy.user = c.user;
    proxy.password = c.password;
    // The server can be reached directly from here, so the two failing cases also show that a
    // refused or absent proxy is not silently passed by with a direct connection.
    EXPECT_EQ(c.starts, Check(proxy));
  }
}

// A server that answers with a status of its choice, or cuts its body.
std::function<void(int)> Answer(const std::string& text) {
  // The text is captured by value because the handler runs after this function has returned, when
  // a reference to the caller's temporary would dangle.
  return [text](int fd) {
    testsupport::RecvFd(fd, 1, 2000);  // the request has come
    testsupport::SendAllFd(fd, text);
  };
}

// The result must follow the announced length and the status, not the mere arrival of bytes: the
// cut answer promises 5000 bytes, sends the 21 of the body and has to give 0.
TEST(UpdateDownload, ABrokenTransferOrAnErrorStatusFails) {
  TempDir dir;
  const std::string body = "[Update]\nVERSION=9.0\n";
  struct Case {
    const char* name;
    std::string answer;
    int result;
  } cases[] = {
      {"whole", "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body, 1},
      {"cut short", "HTTP/1.0 200 OK\r\nContent-Length: 5000\r\n\r\n" + body, 0},
      {"moved, nowhere to go", "HTTP/1.0 301 Moved\r\nContent-Length: 0\r\n\r\n", 0},
      {"server error", "HTTP/1.0 500 Oops\r\nContent-Length: 0\r\n\r\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::LoopbackServer server(Answer(c.answer));
    const std::string file = dir.File("got.ini");
    // The cases share one file name. Without this, the bytes of the whole transfer could pass for
    // the part left by the cut one.
    unlink(file.c_str());
    const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/update.ini";
    EXPECT_EQ(c.result, DownloadHttpFile(url.c_str(), platform::WindowsPath(file).c_str(), UpdateProxy()));
    // The case is picked by its name, so renaming "cut short" in the table would drop this check
    // without a failure. A caller has to go by the result, since a failed transfer can leave a
    // file that reads like a good one.
    if (c.result || std::string(c.name) == "cut short") {
      EXPECT_EQ(body, testsupport::ReadFile(file));  // a cut transfer leaves its part
    }
  }
}

// The server's update.ini is read up to its limit: one byte more fails the
// check, whether the answer announced its length or only ended.
TEST(UpdateDownload, AServerUpdateIniOverItsLimitStartsNothing) {
  TempDir program;
  const CString folder = platform::WindowsPath(program.Path()).c_str();
  // The closing semicolon opens an ini comment, so the filler that follows brings the file to its
  // size without touching the version.
  const std::string head = "[Update]\nVERSION=9.0\n;";
  struct Case {
    const char* name;
    size_t size;
    bool announced, starts;
  } cases[] = {
      {"at the limit, announced", UpdateIniLimit, true, true},
      {"over it, announced", UpdateIniLimit + 1, true, false},
      {"at the limit, to the end of the connection", UpdateIniLimit, false, true},
      {"over it, to the end of the connection", UpdateIniLimit + 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The head counts towards the size: with its 22 bytes the filler is c.size - 22, and the body
    // comes to exactly the limit or one byte more.
    const std::string body = head + std::string(c.size - head.size(), 'x');
    const std::string length = c.announced ? "Content-Length: " + std::to_string(body.size()) + "\r\n" : "";
    const std::string answer = "HTTP/1.0 200 OK\r\n" + length + "\r\n" + body;
    // The handler holds the answer by reference. That works because the answer is declared before
    // the server and so is destroyed after it in each round.
    testsupport::LoopbackServer server([&answer](int fd) {
      // the whole request first, so that the end of the answer is no reset
      std::string request;
      while (request.find("\r\n\r\n") == std::string::npos) {
        const std::string more = testsupport::RecvFd(fd, 1, 2000);
        if (more.empty()) return;
        request += more;
      }
      testsupport::SendAllFd(fd, answer);
    });
    testsupport::WriteFile(program.File("update.ini"),
                           "[Update]\nVERSION=1.0\nIP=http://127.0.0.1:" + std::to_string(server.Port()) + "/\n");
    // The last expectation of the loop asks whether this file exists, so the copy of an accepted
    // case must be gone before the next one runs.
    unlink(program.File("updatetmp.ini").c_str());
    ResetUpdateFlag();
    int started = 0;
    // The third argument takes the place of starting the updater. The test counts its calls, so
    // the folder needs no Vantor1.
    EXPECT_EQ(c.starts, RunUpdateCheck(folder, UpdateProxy(), [&](const CString&, const char*) { ++started; }));
    EXPECT_EQ(c.starts ? 1 : 0, started);
    EXPECT_EQ(c.starts, UpdateAnnounced());
    // a refused answer leaves no part of itself behind
    EXPECT_EQ(c.starts, access(program.File("updatetmp.ini").c_str(), F_OK) == 0);
  }
  ResetUpdateFlag();
}

TEST(UpdateCheckWorker, StartsOnceAndStopJoinsIt) {
  TempDir program;
  // With an empty IP there is nothing to fetch, so the worker ends without the network. The test
  // is left with the start, the join and a second stop that finds no worker.
  testsupport::WriteFile(program.File("update.ini"), "[Update]\nVERSION=1.0\nIP=\n");
  ResetUpdateFlag();
  StartUpdateCheck(platform::WindowsPath(program.Path()).c_str());
  StopUpdateCheck();
  EXPECT_TRUE(UpdateCheckFinished());
  EXPECT_FALSE(UpdateAnnounced());
  StopUpdateCheck();  // none runs
}

// The mutex, the condition and the flag are declared before the server, so they outlive the
// handler that refers to them.
TEST(UpdateCheckWorker, AStopEndsACheckWaitingOnASilentServerAtOnce) {
  std::mutex lock;
  std::condition_variable changed;
  bool asked = false;
  testsupport::LoopbackServer server([&](int fd) {
    testsupport::RecvFd(fd, 1, 5000);
    {
      std::lock_guard<std::mutex> hold(lock);
      asked = true;
    }
    changed.notify_all();
    // Sends nothing but keeps the connection open, so the client is left waiting for an answer.
    // The read comes back early when the client closes.
    testsupport::RecvFd(fd, 1 << 20, 8000);  // silent until the client goes
  });
  TempDir program;
  testsupport::WriteFile(program.File("update.ini"),
                         "[Update]\nVERSION=1.0\nIP=http://127.0.0.1:" + std::to_string(server.Port()) + "/\n");
  ResetUpdateFlag();
  StartUpdateCheck(platform::WindowsPath(program.Path()).c_str());
  {
    std::unique_lock<std::mutex> hold(lock);
    // Stopping before the request has arrived would prove nothing about a waiting transfer. The
    // predicate also covers a request that came before this wait began.
    ASSERT_TRUE(changed.wait_for(hold, std::chrono::seconds(10), [&] { return asked; }));
  }
  const auto started = std::chrono::steady_clock::now();
  // The two seconds allowed lie below the five of the transfer and the eight of the silent server,
  // so a stop that merely waited for either to run out would fail.
  StopUpdateCheck();
  // the transfer's own bound is five seconds a step
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
  EXPECT_TRUE(UpdateCheckFinished());
  EXPECT_FALSE(UpdateAnnounced());
}

// ---- the crash report

// Runs `body` in a child process in `folder`; its exit status.
int RunFaultingChild(const std::string& folder, void (*body)()) {
  // The fault has to end a process, so it happens in a fork and the test reads the outcome. What
  // comes back is the raw wait status, to be taken apart with WIFEXITED, WIFSIGNALED and their
  // kin.
  pid_t child = fork();
  if (child == 0) {
    struct rlimit none = {0, 0};
    setrlimit(RLIMIT_CORE, &none);
    // The writers are given a bare name, so the report lands in the current folder. Exit code 90
    // tells a failed change of folder from a body that returned, which gives 0.
    if (chdir(folder.c_str()) != 0) _exit(90);
    body();
    // Reached when the body did not fault. _exit leaves out the exit handlers and buffered output
    // that the fork copied from the test process.
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

// A real invalid store, through a pointer the compiler cannot see is null;
// the undefined-behaviour checker, which would stop the process before the
// fault, is told that this one is meant.
__attribute__((noinline, no_sanitize("undefined"))) void StoreThroughNull() {
  // Both volatiles count: the outer one makes the compiler load the pointer instead of assuming
  // its value, the inner one keeps the store from being dropped.
  volatile int* volatile nowhere = nullptr;
  *nowhere = 7;
}

// Both writers are alive at the fault, so the test can tell that the name given last is the one
// used.
void FaultAfterTwoWriters() {
  static CCrashDumpWriter first("MainAppQuotation");
  static CCrashDumpWriter second("QuoteApp");
  StoreThroughNull();
}

// The inner block ends the writer's life before the fault, so its destructor must have taken the
// name back by then.
void FaultAfterTheNameWasFreed() {
  { CCrashDumpWriter gone("QuoteApp"); }
  StoreThroughNull();
}

TEST(CrashDump, AFaultingChildLeavesItsReportUnderTheLastName) {
  TempDir folder;
  const int status = RunFaultingChild(folder.Path(), FaultAfterTwoWriters);
  ASSERT_TRUE(WIFEXITED(status)) << status;  // ended by the filter, not by the signal
  // 128 plus the signal number is the shell's convention for a death by signal; with SIGSEGV as 11
  // this is 139.
  EXPECT_EQ(128 + SIGSEGV, WEXITSTATUS(status));
  const std::string report = testsupport::ReadFile(folder.File("QuoteApp.dmp"));
  // Position 0 means the report begins with this text. 0xC0000005 is the Windows code for an
  // access violation, and the address 0x0 is the null that was stored through.
  EXPECT_EQ(0u, report.find("exception 0xC0000005 at 0x0\nsignal 11\nprocess ")) << report;
  EXPECT_NE(std::string::npos, report.find("stack:\n"));
  EXPECT_NE(0, access(folder.File("MainAppQuotation.dmp").c_str(), F_OK));
}

TEST(CrashDump, WithoutANameTheFaultTakesItsDefaultCourse) {
  TempDir folder;
  const int status = RunFaultingChild(folder.Path(), FaultAfterTheNameWasFreed);
  // the course of a process that never had a writer: the signal, or the
  // address checker's own report and end in a sanitizer build
  const int untouched = RunFaultingChild(folder.Path(), StoreThroughNull);
#if !defined(__SANITIZE_ADDRESS__)
  ASSERT_TRUE(WIFSIGNALED(untouched));
  EXPECT_EQ(SIGSEGV, WTERMSIG(untouched));
#endif
  EXPECT_FALSE(WIFEXITED(untouched) && WEXITSTATUS(untouched) == 0) << untouched;
  // Equal raw statuses mean that a destroyed writer leaves the process faulting just as one that
  // never had a writer, whichever way this build ends it.
  EXPECT_EQ(untouched, status);
  EXPECT_NE(0, access(folder.File("QuoteApp.dmp").c_str(), F_OK));
}

// ---- the write-data queue

struct CountedItem : CWriteDataItem {
  // Counts itself in and out, so a count of 0 at the end shows that each item was deleted. The
  // counter is held by reference and must outlive the items.
  explicit CountedItem(std::atomic<int>& alive) : alive_(alive) { ++alive_; }
  ~CountedItem() override { --alive_; }
  std::atomic<int>& alive_;
};

class WriteQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    // Puts the run log under the temporary folder, where RunLog reads it. The short stop pause
    // keeps the test with the stubborn writer from taking long.
    UseProgramFolder(platform::WindowsPath(folder_.Path()).c_str());
    manager_.SetStopPause(1);
  }
  std::string RunLog() { return testsupport::ReadFile(folder_.File("Setting/runlog.dat")); }
  TempDir folder_;
  CWriteDataManager manager_;
};

TEST_F(WriteQueue, StopWithoutAWriterReturnsAtOnceAndLogsNothing) {
  const auto start = std::chrono::steady_clock::now();
  manager_.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
  // State 0 means no writer, 1 a running one and -1 a requested stop. A new manager is at 0, so
  // Stop has nobody to wait for.
  EXPECT_TRUE(manager_.IsState(0));
  EXPECT_EQ("", RunLog());
  manager_.ClearQueue();  // empty: nothing
  EXPECT_EQ(nullptr, manager_.PopFront());
}

// PopFront hands the item over and the caller deletes it, while ClearQueue deletes what is still
// queued. Of three items two are deleted here and one by the queue, which brings the count to 0.
TEST_F(WriteQueue, ItemsComeOutOldestFirstAndWhatIsLeftIsDeleted) {
  std::atomic<int> alive{0};
  auto* a = new CountedItem(alive);
  auto* b = new CountedItem(alive);
  ASSERT_TRUE(manager_.PushBack(a));
  ASSERT_TRUE(manager_.PushBack(b));
  ASSERT_TRUE(manager_.PushBack(new CountedItem(alive)));
  EXPECT_EQ(a, manager_.PopFront());
  delete a;
  EXPECT_EQ(b, manager_.PopFront());
  delete b;
  manager_.ClearQueue();
  EXPECT_EQ(0, alive.load());
}

TEST_F(WriteQueue, StopWaitsForAWriterThatHonoursTheProtocol) {
  std::atomic<int> alive{0};
  std::atomic<int> stored{0};
  // Set before the thread starts, so that Stop is sure to find a writer to wait for.
  ASSERT_TRUE(manager_.SetState(1));
  for (int i = 0; i < 50; ++i) manager_.PushBack(new CountedItem(alive));
  std::thread writer([&] {
    while (!manager_.IsState(-1)) {
      if (CWriteDataItem* item = manager_.PopFront()) {
        delete item;
        ++stored;
      } else {
        std::this_thread::yield();
      }
    }
    // This is the writer's answer to the stop, and it comes after its last touch of the queue.
    // Items still queued when -1 was seen stay there for ClearQueue.
    manager_.SetState(0);
  });
  // Stop has to come before the join: the writer leaves its loop on the -1 that Stop sets, so
  // joining first would hang.
  manager_.Stop();
  EXPECT_TRUE(manager_.IsState(0));
  writer.join();
  manager_.ClearQueue();
  EXPECT_EQ(0, alive.load());
  EXPECT_EQ("", RunLog());
}

TEST_F(WriteQueue, AWriterThatNeverStopsLeavesOneRunLogLineAndTheCloseGoesOn) {
  ASSERT_TRUE(manager_.SetState(1));
  std::atomic<bool> end{false};
  std::thread stubborn([&] {
    while (!end) {
      // Writing 1 over the -1 means that the state never becomes 0, the answer Stop waits for.
      if (manager_.IsState(-1)) manager_.SetState(1);  // ignores the stop
      std::this_thread::yield();
    }
  });
  // Must return although the writer is still running; the flag that ends the thread is not set
  // until afterwards.
  manager_.Stop();
  end = true;
  stubborn.join();
  const std::string log = RunLog();  // GBK, as the literals
  EXPECT_NE(std::string::npos, log.find("行：127")) << log;
  EXPECT_NE(std::string::npos, log.find("写数据线程停止出现异常,位置二"));
  // The log names two positions, and a writer that ignores the stop must be reported at the second
  // and not at the first.
  EXPECT_EQ(std::string::npos, log.find("位置一"));
  manager_.SetState(0);
}

}  // namespace

// The data tip's tuning for the frame's settings test (frame_test.cpp).
struct TipTuning {
  // Declared outside the unnamed namespace so that another test source can link to the two
  // functions below; a declaration of this struct there has to match it.
  int lines, delay;
};
TipTuning GetTipTuning() { return TipTuning{DataTipSettings().maxLines, DataTipSettings().hoverDelay}; }
// Changes the settings shared by the whole process, so a test should read them first and put them
// back. The values are cut to 16 bits: 65536 would become 0.
void SetTipTuning(TipTuning tuning) {
  DataTipSettings().maxLines = static_cast<WORD>(tuning.lines);
  DataTipSettings().hoverDelay = static_cast<WORD>(tuning.delay);
}

namespace {
// A file that cannot be opened gives the same empty text as an empty one, and CopyFile counts on
// this to report a missing source.
std::string ReadAll(const std::string& path) {
  std::string text;
  if (FILE* f = fopen(path.c_str(), "rb")) {
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    fclose(f);
  }
  return text;
}
bool CopyFile(const std::string& from, const std::string& to) {
  const std::string bytes = ReadAll(from);
  FILE* f = fopen(to.c_str(), "wb");
  if (!f || bytes.empty()) return false;
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
  return true;
}
}  // namespace

TEST(StartModules, OnlyTheTwoNamedModulesOfThePluginFolderAreCalled) {
  char exe[1024] = {};
  // readlink writes no terminator. Leaving out the last byte of the zeroed buffer keeps the path a
  // valid string.
  ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
  std::string here(exe);
  // Keeps the path up to and including the last slash, so the probe library has to lie beside the
  // test program.
  here = here.substr(0, here.find_last_of('/') + 1);
  const std::string probe = here + "libShellStartModuleProbe.so";
  testsupport::TempDir program;
  CString folder = platform::WindowsPath(program.Path()).c_str();
  if (folder.Right(1) != "\\") folder += "\\";
  // Nothing there: both calls are silent.
  EXPECT_EQ(qshell::ModuleCall::Missing, qshell::LoadResourceLibrary(folder));
  EXPECT_EQ(qshell::ModuleCall::Missing, qshell::RegisterControlFile(folder));
  // The modules' names beside the program, outside the plug-in folder, are
  // not looked at.
  ASSERT_TRUE(CopyFile(probe, program.File("libQuoteRes.so")));
  ASSERT_TRUE(CopyFile(probe, program.File("libQuoteCtl.so")));
  EXPECT_EQ(qshell::ModuleCall::Missing, qshell::LoadResourceLibrary(folder));
  EXPECT_EQ(qshell::ModuleCall::Missing, qshell::RegisterControlFile(folder));
  // In the plug-in folder each is called once per start-up call.
  ASSERT_EQ(0, mkdir(program.File("Plugins").c_str(), 0755));
  ASSERT_TRUE(CopyFile(probe, program.File("Plugins/libQuoteRes.so")));
  EXPECT_EQ(qshell::ModuleCall::Called, qshell::LoadResourceLibrary(folder));
  // The control module is not there yet, so having the resource module beside it must not count
  // for this call.
  EXPECT_EQ(qshell::ModuleCall::Missing, qshell::RegisterControlFile(folder));
  ASSERT_TRUE(CopyFile(probe, program.File("Plugins/libQuoteCtl.so")));
  EXPECT_EQ(qshell::ModuleCall::Called, qshell::RegisterControlFile(folder));
  // The exact text shows two calls in this order and none from the earlier attempts. The resource
  // module is passed the folder with its closing backslash, which is why one was added above.
  EXPECT_EQ("QelLoad " + std::string(folder.GetString()) + " 0\nDllRegisterServer\n",
            ReadAll(program.File("Plugins/calls.txt")));
  // Another module of the folder is never loaded by these calls.
  ASSERT_EQ(0, ::remove(program.File("Plugins/libQuoteRes.so").c_str()));
  ASSERT_TRUE(CopyFile(probe, program.File("Plugins/libOther.so")));
  // Missing again although the same library was called earlier in this process: each call goes by
  // the file that is in the folder now.
  EXPECT_EQ(qshell::ModuleCall::Missing, qshell::LoadResourceLibrary(folder));
}
