// The whole update on a private X server: the installed version 1 runs its
// client; Vantor2 fetches the missing Vantor1 from nginx and starts it; the
// user presses "更新", then "升级", then "打开客户端" on the real windows;
// the client is ended, the files and both lists are replaced, and the
// client runs again with "UUPDATE". Also: a file missing on the server at
// first is fetched by "重试"; with equal versions nothing is shown.
#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support.h"
#include "xserver.h"
// after the X headers
#include <X11/keysym.h>

using namespace updtest;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

constexpr unsigned kWindowWaitMs = 20000;
constexpr unsigned kStepMs = 20;
constexpr unsigned kRetryWaitMs = 1000;  // before Space is pressed again

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class XserverRun : public Version2Install {
 protected:
  void SetUp() override {
    Version2Install::SetUp();
    if (!x.Start()) GTEST_SKIP() << x.Why();
  }
  // A viewable top-level window with this title, or 0.
  Window FindWindow(const std::string& title) {
    Window root = DefaultRootWindow(x.Dpy()), parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(x.Dpy(), root, &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i)
      if (x.Viewable(children[i]) && x.Utf8Property(children[i], "_NET_WM_NAME") == platform::GbkToUtf8(title))
        found = children[i];
    if (children) XFree(children);
    return found;
  }
  Window WaitForWindow(const std::string& title, unsigned ms = kWindowWaitMs) {
    Window found = 0;
    xtest::WaitFor([&] { return (found = FindWindow(title)) != 0; }, [] { usleep(kStepMs * 1000); }, ms);
    return found;
  }
  // Presses Space over the window once the keys go to it: the focused
  // button is clicked.
  void PressSpaceOn(Window window) {
    RECT r;
    ASSERT_TRUE(x.Geometry(window, &r));
    x.MoveTo((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ASSERT_TRUE(x.WaitForFocus(window, kWindowWaitMs)) << Log();
    x.Key(XK_space);
    x.Sync();
  }
  // Runs a program with the X server as its display, not headless.
  int RunOnDisplay(const std::string& path, const std::vector<std::string>& arguments) {
    std::string headless = getenv("PLATFORM_HEADLESS") ? getenv("PLATFORM_HEADLESS") : "";
    unsetenv("PLATFORM_HEADLESS");
    setenv("DISPLAY", x.Name().c_str(), 1);
    int code = RunProgram(path, arguments);
    if (!headless.empty()) setenv("PLATFORM_HEADLESS", headless.c_str(), 1);
    return code;
  }
  // The install knows its server and runs its client; the server offers
  // `version` and Vantor1.
  void ServeAndRunClient(const std::string& localVersion) {
    WriteFile(install.File("update.ini"),
              "[Update]\r\nVERSION=" + localVersion + "\r\nIP=" + nginx.Url("/up/") +
                  "\r\nAppName=Corvane.exe\r\n[Vantor1]\r\nVERSION=1\r\nAppName=Vantor1.exe\r\n");
    ASSERT_TRUE(DeleteTree(TempUpdateFolder, kDeleteFolder));
    serverIni += "[Vantor1]\r\nVERSION=1\r\n";
    WriteFile(server.File("up/update.ini"), serverIni);
    WriteFile(server.File("up/UpdateFiles.xml"), serverList);
    ASSERT_TRUE(CopyProgram(BuiltProgram("Vantor1"), server.File("up/Vantor1.exe")));
    ASSERT_TRUE(CopyProgram(BuiltProgram("Vantor2"), install.File("Vantor2.exe")));
    ASSERT_TRUE(client.Start({install.File("Corvane.exe")}));
    ASSERT_EQ("run", notes.Next());
  }
  // After "升级": "打开客户端" takes the focus once the files are in place,
  // and the client is started again; its note, or "".
  std::string OpenTheClient() {
    std::string restarted;
    for (int attempt = 0; attempt < 20 && restarted.empty(); ++attempt) {
      if (Window shown = FindWindow("程序更新")) PressSpaceOn(shown);
      restarted = notes.Next(1000);
    }
    return restarted;
  }
  void ExpectRestartedVersion2(const std::string& restarted) {
    EXPECT_EQ("run|UUPDATE", restarted);
    ExpectVersion2();
    EXPECT_EQ(std::vector<std::string>({"run", "ended", "run|UUPDATE"}), Lines(install.File("client-runs.txt")));
    // Vantor1 ends and removes its working folder.
    EXPECT_TRUE(xtest::WaitFor([&] { return access(install.File("TempUpdate").c_str(), F_OK) != 0; },
                               [] { usleep(kStepMs * 1000); }, kWindowWaitMs));
    // its last log line may come after the folder went
    EXPECT_TRUE(xtest::WaitFor(
        [&] { return ReadFile(install.File("Update.log")).find("Vantor1.exe 退出!") != std::string::npos; },
        [] { usleep(kStepMs * 1000); }, kWindowWaitMs))
        << ReadFile(install.File("Update.log"));
  }
  std::string Log() { return ReadFile(install.File("Update.log")); }
  ClientNotes notes;
  testsupport::Child client;
  xtest::Server x;
};

TEST_F(XserverRun, Version1IsUpdatedToVersion2AndTheClientRestartedWithUUPDATE) {
  ServeAndRunClient("1");
  EXPECT_EQ(0, RunOnDisplay(install.File("Vantor2.exe"), {"UPDATE"}));
  EXPECT_EQ(ReadFile(server.File("up/Vantor1.exe")), ReadFile(install.File("Vantor1.exe")));
  Window main = WaitForWindow("程序更新");
  ASSERT_NE(0u, main) << Log();
  PressSpaceOn(main);  // "更新" has the focus
  Window question = WaitForWindow("提示");
  ASSERT_NE(0u, question) << Log();
  PressSpaceOn(question);  // "升级"
  EXPECT_EQ("ended", notes.Next());
  ExpectRestartedVersion2(OpenTheClient());
}

TEST_F(XserverRun, AFailedFileIsFetchedAgainByRetry) {
  ServeAndRunClient("1");
  unlink(server.File("up/Setting/cfg.ini").c_str());
  EXPECT_EQ(0, RunOnDisplay(install.File("Vantor2.exe"), {"UPDATE"}));
  Window main = WaitForWindow("程序更新");
  ASSERT_NE(0u, main) << Log();
  PressSpaceOn(main);  // "更新"
  ASSERT_TRUE(xtest::WaitFor([&] { return Log().find("下载失败") != std::string::npos; },
                             [] { usleep(kStepMs * 1000); }, kWindowWaitMs));
  WriteFile(server.File("up/Setting/cfg.ini"), "[a]\r\nb=2\r\n");
  // "重试" has the focus once it is shown; the question follows the downloads.
  Window question = 0;
  for (int attempt = 0; attempt < 20 && !question; ++attempt) {
    PressSpaceOn(main);
    question = WaitForWindow("提示", kRetryWaitMs);
  }
  ASSERT_NE(0u, question) << Log();
  PressSpaceOn(question);
  EXPECT_EQ("ended", notes.Next());
  ExpectRestartedVersion2(OpenTheClient());
  // Asked for twice: missing, then there.
  const std::string log = nginx.AccessLogWith("GET /up/Setting/cfg.ini HTTP/1.1\" 200");
  EXPECT_EQ(1u, Count(log, "GET /up/Setting/cfg.ini HTTP/1.1\" 404")) << log;
  EXPECT_EQ(1u, Count(log, "GET /up/Setting/cfg.ini HTTP/1.1\" 200")) << log;
}

TEST_F(XserverRun, EqualVersionsShowNoWindowAndLeaveTheClient) {
  ServeAndRunClient("2.0");
  EXPECT_EQ(0, RunOnDisplay(install.File("Vantor2.exe"), {"UPDATE"}));
  EXPECT_EQ(std::string::npos, Log().find("执行更新程序")) << Log();  // Vantor1 is not started
  EXPECT_EQ(0u, FindWindow("程序更新"));
  EXPECT_TRUE(client.Running());
  EXPECT_EQ(std::vector<std::string>({"run"}), Lines(install.File("client-runs.txt")));
}

}  // namespace
