// Folder kinds, folder creation and deletion, and the run log's size rule.
#include <gtest/gtest.h>
#include <afxwin.h>
#include <unistd.h>

#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/tests/support.h"

// Paths are asked for by kind number and checked twice: as the Windows text the program gets, and
// through the native path on disk. GetSystemPath usually creates the folder it names, so asking is
// itself a change to the disk. Each test works in its own temporary program folder, and the later
// ones cover creating and deleting whole trees and the emptying of the run log.
TEST(Paths, FolderKindsNameTheirFolderAndCreateIt) {
  TempProgramFolder program;
  // Kind 0 is the one case here that depends on the code type. Kinds 27 and -1 end in the same
  // folder as kind 9.
  struct Case {
    int kind;
    short codeType;
    const char* folder;
  } cases[] = {
      {0, 0, "Block/"},         {0, 0x1101, "HQBlock/"}, {0, (short)0x8100, "WHBlock/"},
      {4, 0, "Setting/"},       {9, 0, "Default/"},      {27, 0, "Default/"},
      {-1, 0, "Default/"},      {19, 0, "InitDat/"},     {21, 0, "修改数据/"},
      {26, 0, "SplitSetting/"},
  };
  for (const Case& c : cases) {
    CString path = GetSystemPath(c.kind, c.codeType);
    EXPECT_EQ(std::string(path), std::string(program.Windows(c.folder))) << "kind " << c.kind;
    EXPECT_TRUE(FileExists(program.Native(c.folder))) << "kind " << c.kind;
  }
}

TEST(Paths, KindSeventeenIsAFileInItsOwnFolder) {
  TempProgramFolder program;
  CString path = GetSystemPath(17);
  EXPECT_EQ(std::string(path), std::string(program.Windows("UserDefineIndex/UserDefineIndex.dat")));
  EXPECT_TRUE(FileExists(program.Native("UserDefineIndex")));
  // Only the folder is made; the file is left for whoever writes it.
  EXPECT_FALSE(FileExists(program.Native("UserDefineIndex/UserDefineIndex.dat")));
}

TEST(Paths, InformationFolderNeedsTheApplicationAndIsKept) {
  TempProgramFolder program;
  EXPECT_EQ(std::string(GetSystemPath(11)), "");
  std::string profile = program.Native("Setting/Orionel.ini");
  WriteFileBytes(profile, "[数据读取路径]\r\n当前缺省资讯数据路径=tdx\r\n");
  // Constructing the application object makes it the current one, which the information path
  // needs; before this line the answer was empty.
  CWinApp app("QuoteTest");
  CString profilePath = program.Windows("Setting/Orionel.ini");
  // The application holds a pointer into this string and not a copy, so the string must stay
  // unchanged while the profile is read.
  app.m_pszProfileName = profilePath;
  EXPECT_EQ(std::string(GetSystemPath(11)), std::string(program.Windows("InfoData/tdx/")));
  // The path was kept from the first successful reading, so the changed profile has no effect.
  WriteFileBytes(profile, "[数据读取路径]\r\n当前缺省资讯数据路径=other\\\r\n");
  EXPECT_EQ(std::string(GetSystemPath(11)), std::string(program.Windows("InfoData/tdx/")));
  EXPECT_FALSE(FileExists(program.Native("InfoData/tdx")));
}

TEST(Paths, EveryLevelIsCreatedAndDeletedWithItsContents) {
  TempProgramFolder program;
  WriteFileBytes(program.Native("a/keep.txt"), "x");
  EXPECT_EQ(CreateDirectoryPath(program.Windows("a/b/c"), 1), 1);
  EXPECT_TRUE(FileExists(program.Native("a/b/c")));
  // A folder that already exists counts as success.
  EXPECT_EQ(CreateDirectoryPath(program.Windows("a/b/c"), 1), 1);

  WriteFileBytes(program.Native("a/b/c/deep.dat"), "12345");
  WriteFileBytes(program.Native("a/b/other.dat"), "1");
  EXPECT_TRUE(DeleteDirectory(program.Windows("a/")));
  EXPECT_FALSE(FileExists(program.Native("a")));
  // An empty path is refused, while a folder that is already missing counts as deleted.
  EXPECT_FALSE(DeleteDirectory(""));
  EXPECT_TRUE(DeleteDirectory(program.Windows("missing")));
}

TEST(Paths, RunLogIsEmptiedOnlyBeyondItsLimit) {
  TempProgramFolder program;
  std::string log = program.Native("Setting/runlog.dat");
  WriteRunLog("first");
  std::string line = ReadFileBytes(log);
  // A line is 19 characters of date and time, a tab, the text, and a line end of two bytes.
  ASSERT_EQ(line.size(), 19u + 1 + 5 + 2);
  EXPECT_EQ(line[4], '-');
  EXPECT_EQ(line.substr(19), "\tfirst\r\n");

  for (long long size : {(long long)RunLogSizeLimit, (long long)RunLogSizeLimit + 1}) {
    ASSERT_EQ(truncate(log.c_str(), size), 0);
    WriteRunLog("next");
    // "next" is one letter shorter than "first", hence the minus one. A log exactly at the limit
    // is appended to; one byte more and it is emptied first, leaving just the new line.
    long long expected = size > RunLogSizeLimit ? (long long)line.size() - 1 : size + (long long)line.size() - 1;
    EXPECT_EQ(FileSize(log), expected) << "size " << size;
  }
}
