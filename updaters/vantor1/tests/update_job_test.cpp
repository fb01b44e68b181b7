// The update job against nginx on loopback: downloads held for retry, the
// client ended after the question, an installation that is whole or rolled
// back, and stops that end a download waiting on a silent server or name
// server.
#include <gtest/gtest.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "UpdateHelpers.h"
#include "UpdateJob.h"
#include "platform/winstr.h"
#include "support.h"

using namespace updtest;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Records what the job reports; answers as the test says.
class RecordingView : public UpdateView {
 public:
  void AppendText(const std::string& text) override { texts.push_back(text); }
  void SetButtonState(int state) override { states.push_back(state); }
  void SetFileText(const std::string&) override {}
  void FileProgress(long long received, long long total) override {
    if (onProgress) onProgress(received, total);
  }
  void FileDone(bool ok) override { done.push_back(ok); }
  bool WaitForRetry() override {
    ++retries;
    if (beforeRetry) beforeRetry();
    return true;
  }
  bool AskToCloseClient(bool mandatory) override {
    ++questions;
    return answer;
  }
  void ShowError(const std::string& text) override { errors.push_back(text); }
  void SetWaitCursor(bool) override {}
  bool Said(const std::string& text) const {
    for (const std::string& t : texts)
      if (t == text) return true;
    return false;
  }
  std::vector<std::string> texts, errors;
  std::vector<int> states;
  std::vector<bool> done;
  int retries = 0, questions = 0;
  bool answer = true;
  std::function<void()> beforeRetry;
  std::function<void(long long, long long)> onProgress;
};

class Job : public Version2Install {
 protected:
  // Stopping the job, as closing the window does, ends a download that
  // waits at once, once `stalled` is ready: it neither waits for the
  // timeout nor asks for a retry.
  void StopWhenStalled(const std::string& serverUrl, std::future<void> stalled);
  // On a server gone silent after half its answer, not at the receive
  // timeout.
  void StopAfterTheHalf(const std::string& serverUrl);
  const std::string half = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + std::string(50, 'x');
  RecordingView view;
};

TEST_F(Job, TheRunningClientIsAskedToEndAndEveryChangedFileIsInstalled) {
  ClientNotes notes;
  testsupport::Child client;
  ASSERT_TRUE(client.Start({install.File("Corvane.exe")}));
  ASSERT_EQ("run", notes.Next());
  UpdateJob job(TheUpdateSettings(), view);
  ASSERT_EQ(kPrepareFiles, job.Prepare());
  ASSERT_EQ(3u, job.Files().size());  // the readme has the same stamp
  EXPECT_TRUE(view.Said("Setting\\cfg.ini"));
  job.Run();
  EXPECT_EQ(kResultUpdated, TheUpdateSettings().Result());
  EXPECT_EQ(1, view.questions);
  EXPECT_EQ("ended", notes.Next());  // asked to end, not killed
  EXPECT_EQ(std::vector<bool>({true, true, true}), view.done);
  EXPECT_TRUE(view.Said("升级成功!"));
  EXPECT_EQ(kButtonOpenClient, view.states.back());
  EXPECT_EQ(newClient, ReadFile(install.File("Corvane.exe")));
  struct stat st;
  ASSERT_EQ(0, stat(install.File("Corvane.exe").c_str(), &st));
  EXPECT_TRUE(st.st_mode & S_IXUSR);  // still a program
  EXPECT_EQ("[a]\r\nb=2\r\n", ReadFile(install.File("Setting/cfg.ini")));
  EXPECT_EQ("新", ReadFile(install.File(platform::GbkToUtf8("新文件.txt"))));
  EXPECT_EQ("old readme", ReadFile(install.File("readme.txt")));
  EXPECT_EQ(serverIni, ReadFile(install.File("update.ini")));
  EXPECT_EQ(serverList, ReadFile(install.File("UpdateFiles.xml")));
  EXPECT_NE(0, access(install.File("Corvane.exe.upd-old").c_str(), F_OK));
}

TEST_F(Job, AFailedFileIsFetchedAgainAfterRetry) {
  unlink(server.File("up/Setting/cfg.ini").c_str());
  view.beforeRetry = [&] { WriteFile(server.File("up/Setting/cfg.ini"), "[a]\r\nb=2\r\n"); };
  UpdateJob job(TheUpdateSettings(), view);
  ASSERT_EQ(kPrepareFiles, job.Prepare());
  job.Run();
  EXPECT_EQ(1, view.retries);
  EXPECT_TRUE(view.Said("下载失败, 请重试!"));
  EXPECT_EQ(std::vector<bool>({true, false, true, true}), view.done);
  EXPECT_EQ(std::vector<int>({kButtonRetry, kButtonsNone, kButtonOpenClient}), view.states);
  EXPECT_EQ(kResultUpdated, TheUpdateSettings().Result());
  EXPECT_EQ("[a]\r\nb=2\r\n", ReadFile(install.File("Setting/cfg.ini")));
}

TEST_F(Job, AFileThatDiffersFromTheListIsNotInstalled) {
  WriteFile(server.File("up/Corvane.exe"), "tampered");
  int attempts = 0;
  view.beforeRetry = [&] {
    if (++attempts == 2) WriteFile(server.File("up/Corvane.exe"), newClient);
  };
  UpdateJob job(TheUpdateSettings(), view);
  ASSERT_EQ(kPrepareFiles, job.Prepare());
  job.Run();
  EXPECT_EQ(2, view.retries);
  EXPECT_EQ(newClient, ReadFile(install.File("Corvane.exe")));
  // The log tells the server's answer from the file's fault.
  const std::string log = ReadFile(install.File("Update.log"));
  EXPECT_EQ(std::string::npos, log.find("http请求返回码: -4")) << log;
  EXPECT_NE(std::string::npos, log.find("Corvane.exe 失败[-4]")) << log;
  EXPECT_NE(std::string::npos, log.find("http请求返回码: 200")) << log;
}

TEST_F(Job, KeepingTheClientReplacesNothing) {
  testsupport::Child client;
  ClientNotes notes;
  ASSERT_TRUE(client.Start({install.File("Corvane.exe")}));
  ASSERT_EQ("run", notes.Next());
  view.answer = false;
  UpdateJob job(TheUpdateSettings(), view);
  ASSERT_EQ(kPrepareFiles, job.Prepare());
  job.Run();
  EXPECT_EQ(kResultCancelled, TheUpdateSettings().Result());
  EXPECT_TRUE(view.Said("用户取消升级!"));
  EXPECT_TRUE(client.Running());
  ExpectVersion1();
  EXPECT_EQ(newClient, ReadFile(install.File("TempUpdate/Download/Corvane.exe")));  // kept until Vantor1 ends
}

TEST_F(Job, AFailureDuringTheInstallPutsEveryFileBack) {
  // The last program file cannot be replaced: the ones before it return.
  WriteFile(install.File(platform::GbkToUtf8("新文件.txt")), "旧");
  chmod(install.File(platform::GbkToUtf8("新文件.txt")).c_str(), 0444);
  UpdateJob job(TheUpdateSettings(), view);
  ASSERT_EQ(kPrepareFiles, job.Prepare());
  job.Run();
  EXPECT_EQ(kResultNotUpdated, TheUpdateSettings().Result());
  ASSERT_EQ(1u, view.errors.size());
  EXPECT_EQ("替换文件失败! 可能是当前系统用户没有权限", view.errors[0]);
  EXPECT_TRUE(view.Said("升级失败!"));
  ExpectVersion1();
  EXPECT_EQ("旧", ReadFile(install.File(platform::GbkToUtf8("新文件.txt"))));
  EXPECT_NE(0, access(install.File("Corvane.exe.upd-new").c_str(), F_OK));
}

TEST_F(Job, NothingToUpdateAndUnreadableLists) {
  WriteFile(install.File("UpdateFiles.xml"), List("2", "2", "1"));
  {
    UpdateJob job(TheUpdateSettings(), view);
    EXPECT_EQ(kPrepareNothing, job.Prepare());
    EXPECT_TRUE(view.Said("没有文件可更新!"));
    EXPECT_EQ(kResultUpdated, TheUpdateSettings().Result());
    EXPECT_EQ(serverIni, ReadFile(install.File("update.ini")));
  }
  // Nothing to download, but the new lists cannot take their places: the
  // version is not reached, and not shown as reached.
  TheUpdateSettings().Reset();
  const std::string installed = ReadFile(install.File("update.ini"));
  ASSERT_TRUE(UseServerSettings(serverIni + "Constraint=0\r\n"));
  chmod(install.File("update.ini").c_str(), 0444);
  {
    RecordingView seen;
    UpdateJob job(TheUpdateSettings(), seen);
    EXPECT_EQ(kPrepareNothing, job.Prepare());
    EXPECT_TRUE(seen.Said("替换升级信息文件失败!"));
    EXPECT_EQ(kResultNotUpdated, TheUpdateSettings().Result());
    EXPECT_EQ(installed, ReadFile(install.File("update.ini")));
    EXPECT_EQ(kButtonOpenClient, seen.states.back());
  }
  chmod(install.File("update.ini").c_str(), 0644);
  TheUpdateSettings().Reset();
  WriteFile(install.File("TempUpdate/UpdateFiles.xml"), "<files/>");
  UpdateJob broken(TheUpdateSettings(), view);
  EXPECT_EQ(kPrepareFailed, broken.Prepare());
  EXPECT_TRUE(view.Said("读取失败!"));
  EXPECT_EQ(kResultNotFinished, TheUpdateSettings().Result());
}

// With the update key installed the job reads only a list whose signature
// verifies, whoever put it in the temporary folder.
TEST_F(Job, WithTheUpdateKeyAnUnsignedOrChangedListInstallsNothing) {
  TempDir keys;
  ASSERT_TRUE(MakeSigningKey(keys.Path())) << "openssl failed";
  CopyProgram(keys.File("key.pub"), install.File("update.pub"));
  std::string list = install.File("TempUpdate/UpdateFiles.xml");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "no signature" : "changed after signing");
    if (round == 1) {
      WriteFile(list + ".sig", SignFile(keys.Path(), list));
      WriteFile(list, ReadFile(list) + " ");
    }
    RecordingView seen;
    UpdateJob job(TheUpdateSettings(), seen);
    EXPECT_EQ(kPrepareFailed, job.Prepare());
    EXPECT_TRUE(seen.Said("读取失败!"));
    EXPECT_TRUE(seen.done.empty());
  }
  // Signed, but naming files without their digest: those are vouched for by nothing.
  WriteFile(list, serverList);
  WriteFile(list + ".sig", SignFile(keys.Path(), list));
  {
    RecordingView seen;
    UpdateJob job(TheUpdateSettings(), seen);
    EXPECT_EQ(kPrepareFailed, job.Prepare());
  }
  ExpectVersion1();
  WriteFile(list, "<catalogs><catalog><item name=\"Corvane.exe\" updatedate=\"2\" md5=\"" + Md5(newClient) +
                      "\"/></catalog></catalogs>");
  WriteFile(list + ".sig", SignFile(keys.Path(), list));
  UpdateJob job(TheUpdateSettings(), view);
  EXPECT_EQ(kPrepareFiles, job.Prepare());
}

// A server list that would install its own settings file is refused before
// anything is fetched: the local settings stay, so the update is offered
// again next time.
TEST_F(Job, AListNamingTheSettingsFilesInstallsNothing) {
  std::string localIni = ReadFile(install.File("update.ini"));
  WriteFile(server.File("up/update.ini"), "[Update]\r\nVERSION=2\r\n");
  WriteFile(install.File("TempUpdate/UpdateFiles.xml"),
            serverList.substr(0, serverList.rfind("</catalogs>")) +
                "<catalog><item name=\"update.ini\" updatedate=\"9\"/></catalog></catalogs>");
  UpdateJob job(TheUpdateSettings(), view);
  EXPECT_EQ(kPrepareFailed, job.Prepare());
  EXPECT_TRUE(view.done.empty());
  EXPECT_EQ(localIni, ReadFile(install.File("update.ini")));
  EXPECT_EQ(kResultNotFinished, TheUpdateSettings().Result());
  ExpectVersion1();
}

// A body that stops short tells the user why before the retry is offered:
// the server closed the connection, or receiving failed.
TEST_F(Job, ABodyCutShortSaysWhetherTheServerClosedOrReceivingFailed) {
  struct Case {
    const char* what;
    bool reset;
    const char* error;
  } cases[] = {
      {"closed by the server", false, "服务器已经关闭连接"},
      {"connection reset", true, "接收数据超时!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::promise<void> halfSeen;
    std::future<void> half = halfSeen.get_future();
    testsupport::LoopbackServer peer([&](int fd) {
      std::string request;
      while (request.find("\r\n\r\n") == std::string::npos) {
        std::string byte = testsupport::RecvFd(fd, 1, 10000);
        if (byte.empty()) return;
        request += byte;
      }
      testsupport::SendAllFd(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + std::string(50, 'x'));
      if (!c.reset) return;  // closed in order after the half
      half.wait();           // the client has the half: reset the connection
      linger hard{1, 0};
      setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    });
    ASSERT_TRUE(UseServerSettings("[Update]\r\nVERSION=2\r\nIP=http://127.0.0.1:" + std::to_string(peer.Port()) +
                                  "/up/\r\nAppName=Corvane.exe\r\n"));
    RecordingView seen;
    bool signalled = false;
    seen.onProgress = [&](long long received, long long) {
      if (received == 50 && !signalled) {
        signalled = true;
        halfSeen.set_value();
      }
    };
    UpdateJob job(TheUpdateSettings(), seen);
    seen.beforeRetry = [&] { job.Stop(); };
    ASSERT_EQ(kPrepareFiles, job.Prepare());
    job.Run();
    EXPECT_EQ(std::vector<std::string>({c.error}), seen.errors);
    EXPECT_EQ(std::vector<bool>({false}), seen.done);
    EXPECT_TRUE(seen.Said("下载失败, 请重试!"));
    EXPECT_EQ(1, seen.retries);
    if (!signalled) halfSeen.set_value();
  }
  ExpectVersion1();
}

void Job::StopWhenStalled(const std::string& serverUrl, std::future<void> stalled) {
  ASSERT_TRUE(UseServerSettings("[Update]\r\nVERSION=2\r\nIP=" + serverUrl + "/up/\r\nAppName=Corvane.exe\r\n"));
  UpdateJob job(TheUpdateSettings(), view);
  ASSERT_EQ(kPrepareFiles, job.Prepare());
  std::future<void> run = std::async(std::launch::async, [&] { job.Run(); });
  ASSERT_EQ(std::future_status::ready, stalled.wait_for(std::chrono::seconds(10)));
  job.Stop();
  // Well below the receive timeout and the resolver's, both 10 seconds.
  EXPECT_EQ(std::future_status::ready, run.wait_for(std::chrono::seconds(4)));
  run.wait();
  EXPECT_TRUE(view.errors.empty());  // a stop is no failure to tell
  EXPECT_EQ(0, view.retries);
  EXPECT_EQ(std::vector<bool>({false}), view.done);
  ExpectVersion1();
}

void Job::StopAfterTheHalf(const std::string& serverUrl) {
  std::promise<void> halfSeen;
  bool signalled = false;
  view.onProgress = [&](long long received, long long) {
    if (received == 50 && !signalled) {
      signalled = true;
      halfSeen.set_value();
    }
  };
  StopWhenStalled(serverUrl, halfSeen.get_future());
}

TEST_F(Job, StoppingEndsADownloadFromASilentServerAtOnce) {
  testsupport::LoopbackServer peer([&](int fd) {
    std::string request;
    while (request.find("\r\n\r\n") == std::string::npos) {
      std::string byte = testsupport::RecvFd(fd, 1, 10000);
      if (byte.empty()) return;
      request += byte;
    }
    testsupport::SendAllFd(fd, half);
    testsupport::RecvFd(fd, 1, 30000);  // silent until the client goes
  });
  StopAfterTheHalf("http://127.0.0.1:" + std::to_string(peer.Port()));
}

// Over TLS the stop reaches the connection the HTTPS client holds.
TEST_F(Job, StoppingEndsAnHttpsDownloadFromASilentServerAtOnce) {
  testsupport::TempDir tls;
  ASSERT_TRUE(MakeTlsFiles(tls.Path())) << "openssl failed";
  WriteFile(install.File("security.ini"), "[Update]\r\nCAFile=" + tls.File("ca.pem") + "\r\n");
  TlsPeer peer;
  ASSERT_TRUE(peer.Start(tls.File("server.pem"), tls.File("server.key"))) << "openssl s_server did not start";
  ASSERT_TRUE(peer.Send(half));  // sent once the client has connected
  StopAfterTheHalf("https://127.0.0.1:" + std::to_string(peer.Port()));
}

// While the server's name is looked up, before any connection: the lookup
// is left, directly and through a proxy alike (both look the name up here).
TEST_F(Job, StoppingEndsADownloadWhoseServerNameIsStillLookedUpAtOnce) {
  for (bool throughProxy : {false, true}) {
    SCOPED_TRACE(throughProxy ? "through a proxy" : "directly");
    ProxySettings proxy{};
    strcpy(proxy.address, "127.0.0.1");
    proxy.port = 1;  // never reached
    proxy.kind = kProxySocks5;
    g_proxySettings = throughProxy ? &proxy : nullptr;
    view = RecordingView();
    SilentResolver resolver;
    StopWhenStalled("http://updates.example.test:8080", resolver.Asked());
    g_proxySettings = nullptr;
  }
}

}  // namespace
