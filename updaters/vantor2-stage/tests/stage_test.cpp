// Vantor2-stage end to end in a program folder of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support.h"

using namespace updtest;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Runs the built stage program in a temporary install whose updater and main program are both
// copies of a fake client. The fakes report their start, arguments and end through notes, so the
// order of notes.Next() calls checks the order of events. File contents and log.txt show what the
// stage did to the staged file.
class Stage : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CopyProgram(BuiltProgram("Vantor2-stage"), install.File("Vantor2-stage.exe")));
    MakeFolders(install.File("update"));
    ASSERT_TRUE(CopyProgram(BuiltProgram("updaters_fake_client"), install.File("Corvane.exe")));
    ASSERT_TRUE(CopyProgram(BuiltProgram("updaters_fake_client"), install.File("Vantor1.exe")));
    WriteFile(
        install.File("update.ini"),
        "[Update]\r\nVantor1=Vantor1.exe -x\r\nAppName=Corvane.exe\r\nCallAppStr=Corvane.exe \"a b\" UUPDATE\r\n");
  }
  // The main program is launched by the stage and not held by a Child here, so programs are ended
  // by folder.
  void TearDown() override {
    EndProgramsIn(install.Path());
    EndProgramsIn(other.Path());
  }
  int Run() { return RunProgram(install.File("Vantor2-stage.exe"), {}); }
  TempDir install, other;
  ClientNotes notes;
};

TEST_F(Stage, TheStagedUpdaterReplacesTheRunningOneAndTheMainProgramStarts) {
  // The added bytes make the staged file differ from the installed one, so the later comparison
  // proves that it was replaced.
  std::string staged = ReadFile(install.File("Vantor1.exe")) + "new";
  WriteFile(install.File("update/Vantor1.exe"), staged);
  testsupport::Child running, sameName;
  ASSERT_TRUE(running.Start({install.File("Vantor1.exe"), "UPDATE"}));
  EXPECT_EQ("run|UPDATE", notes.Next());
  // A program of the same name elsewhere is not this install's.
  ASSERT_TRUE(CopyProgram(BuiltProgram("updaters_fake_client"), other.File("Vantor1.exe")));
  ASSERT_TRUE(sameName.Start({other.File("Vantor1.exe"), "OTHER"}));
  EXPECT_EQ("run|OTHER", notes.Next());

  EXPECT_EQ(0, Run());
  // "ended" before the next "run" shows that the old updater was gone before the main program
  // started; the quoted "a b" arrives as one argument.
  EXPECT_EQ("ended", notes.Next());
  EXPECT_EQ("run|a b|UUPDATE", notes.Next());
  EXPECT_EQ(staged, ReadFile(install.File("Vantor1.exe")));
  EXPECT_NE(0, access(install.File("update/Vantor1.exe").c_str(), F_OK));
  EXPECT_TRUE(sameName.Running());
  std::string log = ReadFile(install.File("log.txt"));
  for (const char* line : {"\tVantor2启动\r\n", "\tVantor2 查找文件\r\n", "\tFileExist=1\r\n",
                           "\t检测到Vantor1需要升级\r\n", "\t关闭Vantor1进程\r\n", "\t复制文件成功\r\n"})
    EXPECT_NE(std::string::npos, log.find(line)) << line;
}

TEST_F(Stage, WithoutAStagedFileARunningMainProgramIsLeftAlone) {
  testsupport::Child client;
  ASSERT_TRUE(client.Start({install.File("Corvane.exe")}));
  EXPECT_EQ("run", notes.Next());
  EXPECT_EQ(0, Run());
  std::string log = ReadFile(install.File("log.txt"));
  EXPECT_NE(std::string::npos, log.find("\tFileExist=0\r\n"));
  EXPECT_EQ(std::string::npos, log.find("启动主程序"));  // nothing was started
}

TEST_F(Stage, AFailedCopyKeepsTheStagedFile) {
  WriteFile(install.File("update/Vantor1.exe"), "new");
  // A folder takes the name of the temporary copy, and its subfolder keeps it from being empty, so
  // CopyFileA fails.
  MakeFolders(install.File("Vantor1.exe.upd-new/blocker"));  // the copy cannot be made
  EXPECT_EQ(0, Run());
  EXPECT_EQ("new", ReadFile(install.File("update/Vantor1.exe")));
  EXPECT_NE(std::string::npos, ReadFile(install.File("log.txt")).find("\t复制文件失败\r\n"));
  // The main program is started even though the replacement failed.
  EXPECT_EQ("run|a b|UUPDATE", notes.Next());
}

}  // namespace
