// Vantor2 end to end: a program folder with its settings, an nginx with the
// server's settings and first-stage updater, and the real Vantor2 program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "support.h"

using namespace updtest;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Runs the real Vantor2 program in a temporary install folder against a local nginx, and judges it
// by its exit code, its log, the files it leaves and the notes of the fake client that plays the
// first stage. SetUp prepares the served folder and default server versions; a test then writes
// its settings with Local, calls Run and searches Update.log with Has. Local takes its default
// address from nginx, so nginx must already be started. Has searches the whole log, so a line from
// an earlier run can satisfy a later check unless the log is deleted in between.
class SecondStage : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeFolders(server.File("up"));
    ASSERT_TRUE(nginx.Start(server.Path()));
    ASSERT_TRUE(CopyProgram(BuiltProgram("Vantor2"), install.File("Vantor2.exe")));
    // The server's first stage: the fake client, which notes "run|UPDATE".
    ASSERT_TRUE(CopyProgram(BuiltProgram("updaters_fake_client"), server.File("up/Vantor1.exe")));
    Server("2.0", "1.5");
  }
  void Server(const std::string& version, const std::string& firstStage) {
    WriteFile(
        server.File("up/update.ini"),
        "[Update]\r\nVERSION=" + version + "\r\nAppName=Corvane.exe\r\n[Vantor1]\r\nVERSION=" + firstStage + "\r\n");
  }
  // An empty url means the folder that nginx serves; tests of failing downloads pass their own.
  void Local(const std::string& version, const std::string& firstStage, const std::string& url = "") {
    WriteFile(install.File("update.ini"), "[Update]\r\nVERSION=" + version +
                                              "\r\nIP=" + (url.empty() ? nginx.Url("/up/") : url) +
                                              "\r\n[Vantor1]\r\nVERSION=" + firstStage + "\r\nAppName=Vantor1.exe\r\n");
  }
  // A started first stage can outlive Vantor2, so it is ended here, while the install folder still
  // exists: members are destroyed only after TearDown.
  void TearDown() override { EndProgramsIn(install.Path()); }
  int Run() { return RunProgram(install.File("Vantor2.exe"), {"UPDATE"}); }
  std::string Log() { return ReadFile(install.File("Update.log")); }
  bool Has(const std::string& text) { return Log().find(text) != std::string::npos; }
  bool Exists(const std::string& name) { return access(install.File(name).c_str(), F_OK) == 0; }
  // Destruction runs in reverse order of declaration, so nginx goes before the folder it serves.
  TempDir server, install;
  Nginx nginx;
  ClientNotes notes;
};

TEST_F(SecondStage, NoLocalSettingsOnlyLogs) {
  // The exit code is 0 even though the pass fails; the result of the pass is the number in the
  // last log line, here 1.
  EXPECT_EQ(0, Run());
  std::vector<std::string> lines = Lines(install.File("Update.log"));
  ASSERT_EQ(3u, lines.size());
  EXPECT_NE(std::string::npos, lines[0].find("[    正常] Vantor2.exe 程序开启!"));
  EXPECT_NE(std::string::npos, lines[1].find("[    失败] 重要文件[" + Win(install.File("update.ini")) + "]丢失"));
  EXPECT_NE(std::string::npos, lines[2].find("Vantor2.exe 程序退出[1]!"));
  EXPECT_FALSE(Exists("TempUpdate"));
}

TEST_F(SecondStage, AMissingFirstStageIsFetchedAndStartedWhenTheClientIsOld) {
  // Client 1.05 is below the server's 2.0, which calls for a start. The first stage is fetched
  // because its file is missing, not because 1.0 is below 1.5.
  Local("1.05", "1.0");
  EXPECT_EQ(0, Run());
  EXPECT_EQ("run|UPDATE", notes.Next());
  EXPECT_EQ(ReadFile(server.File("up/Vantor1.exe")), ReadFile(install.File("Vantor1.exe")));
  struct stat st;
  ASSERT_EQ(0, stat(install.File("Vantor1.exe").c_str(), &st));
  // An HTTP download carries no file mode, so Vantor2 has to set the execute bit itself before it
  // can start the file.
  EXPECT_TRUE(st.st_mode & S_IXUSR);
  EXPECT_TRUE(Has("升级服务地址 " + nginx.Url("/up/")));
  EXPECT_TRUE(Has("客户端版本：1.05, 服务器端版本：2.0"));
  EXPECT_FALSE(Has("服务器端Vantor1.exe版本"));  // no comparison for a missing one
  EXPECT_TRUE(Has("Vantor2.exe 程序退出[0]!"));
  // The server's settings stay for Vantor1.
  EXPECT_EQ(ReadFile(server.File("up/update.ini")), ReadFile(install.File("TempUpdate/update.ini")));
  EXPECT_TRUE(Exists("TempUpdate/Download"));
}

TEST_F(SecondStage, VersionsDecide) {
  struct Case {
    const char* what;
    const char* localClient;
    const char* serverClient;
    const char* localFirst;
    const char* serverFirst;
    bool started, refreshed;
  } cases[] = {
      {"equal client versions", "2.00", "2.0", "1.5", "1.5", false, false},
      {"a newer first stage only", "2", "2", "1.4", "1.5", false, true},
      {"both newer", "1.9", "2", "1.5", "1.50001", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Server(c.serverClient, c.serverFirst);
    Local(c.localClient, c.localFirst);
    // This script differs from the server's program, so comparing bytes after the run shows
    // whether it was replaced. It leaves no note, so a start is read from the log.
    WriteFile(install.File("Vantor1.exe"), "#!/bin/sh\nexit 0\n");
    chmod(install.File("Vantor1.exe").c_str(), 0755);
    EXPECT_EQ(0, Run());
    bool refreshed = ReadFile(install.File("Vantor1.exe")) == ReadFile(server.File("up/Vantor1.exe"));
    EXPECT_EQ(c.refreshed, refreshed);
    if (c.started) EXPECT_TRUE(Has("执行更新程序 " + Win(install.File("Vantor1.exe"))));
    else EXPECT_FALSE(Exists("TempUpdate"));
    unlink(install.File("Update.log").c_str());
  }
}

TEST_F(SecondStage, AnUnreachableServerCleansUp) {
  const testsupport::RefusingPort dead;
  Local("1", "1", "http://127.0.0.1:" + std::to_string(dead.Port()) + "/up/");
  EXPECT_EQ(0, Run());
  EXPECT_TRUE(Has("[    失败] 下载文件 "));
  EXPECT_TRUE(Has("Vantor2.exe 清理临时目录!"));
  EXPECT_TRUE(Has("Vantor2.exe 程序退出[1]!"));
  EXPECT_FALSE(Exists("TempUpdate"));
  // A status other than 200 is the error of the line.
  Local("1", "1", nginx.Url("/nothing/"));
  EXPECT_EQ(0, Run());
  // The log still holds the first run, but that run never got an HTTP status, so 404 can only come
  // from the second.
  EXPECT_TRUE(Has("update.ini 失败[404]"));
}

TEST_F(SecondStage, ARunningFirstStageIsLeftAlone) {
  Local("1", "1");
  ASSERT_TRUE(CopyProgram(BuiltProgram("updaters_fake_client"), install.File("Vantor1.exe")));
  testsupport::Child first;
  ASSERT_TRUE(first.Start({install.File("Vantor1.exe"), "UPDATE"}));
  // The note proves that the first stage is up before Vantor2 looks for it.
  EXPECT_EQ("run|UPDATE", notes.Next());
  MakeFolders(install.File("TempUpdate"));
  // The marker file shows that the pass stops before it clears TempUpdate, which the running first
  // stage may be using.
  WriteFile(install.File("TempUpdate/keep.txt"), "x");
  EXPECT_EQ(0, Run());
  EXPECT_TRUE(Has("[    失败] [" + Win(install.File("Vantor1.exe")) + "]已经在运行"));
  EXPECT_TRUE(Has("Vantor2.exe 程序退出[0]!"));
  EXPECT_TRUE(Exists("TempUpdate/keep.txt"));
}

// Where the server's settings give the first stage's size and digest, only
// that file is installed and started.
TEST_F(SecondStage, TheFirstStageMustMatchTheServersSizeAndDigest) {
  std::string firstStage = ReadFile(server.File("up/Vantor1.exe"));
  std::string good = "Size=" + std::to_string(firstStage.size()) + "\r\nMD5=" + Md5(firstStage) + "\r\n";
  // The text ends inside the [Vantor1] section, so the Size and MD5 lines appended to it land
  // there.
  std::string settings = "[Update]\r\nVERSION=2.0\r\nAppName=Corvane.exe\r\n[Vantor1]\r\nVERSION=1.5\r\n";
  // The failing cases give one key each, so a wrong size or a wrong digest must be enough alone,
  // and a malformed digest must refuse the file rather than count as absent.
  struct Case {
    const char* what;
    std::string check;
    bool installed;  // a missing first stage is fetched
  } cases[] = {
      {"matching", good, true},
      {"another digest", "MD5=" + Md5("other") + "\r\n", false},
      {"another size", "Size=5\r\n", false},
      {"a malformed digest", "MD5=xyz\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unlink(install.File("Vantor1.exe").c_str());
    unlink(install.File("Update.log").c_str());
    WriteFile(server.File("up/update.ini"), settings + c.check);
    Local("1.0", "1.0");
    EXPECT_EQ(0, Run());
    EXPECT_EQ(c.installed, Exists("Vantor1.exe"));
    EXPECT_EQ(c.installed, Has("执行更新程序")) << Log();
    if (c.installed) {
      EXPECT_EQ("run|UPDATE", notes.Next());
    }
    // A fake client left running would make the next case end early as already running.
    EndProgramsIn(install.Path());
  }
  // An installed first stage of the same version that differs from the
  // server's description is not started.
  WriteFile(server.File("up/update.ini"), settings + good);
  WriteFile(install.File("Vantor1.exe"), "#!/bin/sh\nexit 0\n");
  chmod(install.File("Vantor1.exe").c_str(), 0755);
  unlink(install.File("Update.log").c_str());
  // Equal versions, 1.5 on both sides, mean no download, so the installed file itself must be
  // checked; client 1.0 against 2.0 would otherwise start it.
  Local("1.0", "1.5");
  EXPECT_EQ(0, Run());
  EXPECT_FALSE(Has("执行更新程序")) << Log();
  EXPECT_TRUE(Has("与服务器端的校验信息不符")) << Log();
  EXPECT_FALSE(Exists("TempUpdate"));
}

// With the update key installed, the first stage is fetched and started
// only as the signed file list describes it; the unsigned settings vouch
// for nothing.
TEST_F(SecondStage, WithTheUpdateKeyTheSignedListVouchesForTheFirstStage) {
  TempDir keys;
  ASSERT_TRUE(MakeSigningKey(keys.Path())) << "openssl failed";
  CopyProgram(keys.File("key.pub"), install.File("update.pub"));
  std::string first = ReadFile(server.File("up/Vantor1.exe"));
  // Writes the list before signing it, since the signature covers the exact bytes of the file.
  auto list = [&](const std::string& md5) {
    WriteFile(
        server.File("up/UpdateFiles.xml"),
        "<catalogs><catalog><item name=\"Vantor1.exe\" updatedate=\"1\" md5=\"" + md5 + "\"/></catalog></catalogs>");
    WriteFile(server.File("up/UpdateFiles.xml.sig"), SignFile(keys.Path(), server.File("up/UpdateFiles.xml")));
  };
  struct Case {
    const char* what;
    std::function<void()> serve;
    bool started;
  } cases[] = {
      {"no signature", [&] { WriteFile(server.File("up/UpdateFiles.xml"), "<catalogs/>"); }, false},
      {"a list that does not name the first stage",
       [&] {
         // The signature is valid here, so the refusal must come from the missing entry.
         WriteFile(server.File("up/UpdateFiles.xml"), "<catalogs/>");
         WriteFile(server.File("up/UpdateFiles.xml.sig"), SignFile(keys.Path(), server.File("up/UpdateFiles.xml")));
       },
       false},
      {"a signed digest of another program", [&] { list(Md5("other")); }, false},
      {"a list changed after signing",
       [&] {
         list(Md5(first));
         // One added space leaves the listed digest correct but breaks the signature.
         WriteFile(server.File("up/UpdateFiles.xml"), ReadFile(server.File("up/UpdateFiles.xml")) + " ");
       },
       false},
      {"the signed digest of the first stage", [&] { list(Md5(first)); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts without a signature, so one from an earlier case cannot count for it.
    unlink(server.File("up/UpdateFiles.xml.sig").c_str());
    c.serve();
    Local("1.05", "1.0");
    unlink(install.File("Vantor1.exe").c_str());
    EXPECT_EQ(0, Run());
    if (c.started) {
      EXPECT_EQ("run|UPDATE", notes.Next());
      EXPECT_EQ(first, ReadFile(install.File("Vantor1.exe")));
    } else {
      EXPECT_FALSE(Exists("Vantor1.exe"));
      EXPECT_FALSE(Exists("TempUpdate"));
      EXPECT_TRUE(Has("Vantor2.exe 程序退出[1]!"));
    }
    unlink(install.File("Update.log").c_str());
  }
  // An installed first stage that the signed list does not describe is not run.
  list(Md5("other"));
  WriteFile(install.File("Vantor1.exe"), "#!/bin/sh\nexit 0\n");
  chmod(install.File("Vantor1.exe").c_str(), 0755);
  Local("1.05", "1.5");
  EXPECT_EQ(0, Run());
  EXPECT_FALSE(Has("执行更新程序"));
}

}  // namespace
