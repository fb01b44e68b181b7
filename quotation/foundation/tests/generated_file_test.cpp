// The writer that ends every build-time generator: its exit status tells the
// build whether the file was written, and a failed write is never success.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmake/tools/GeneratedFile.h"
#include "quotation/foundation/tests/support.h"

TEST(GeneratedFileTest, ExitStatusSaysWhetherTheFileWasWritten) {
  TempProgramFolder folder;
  const std::string good = folder.Native("TechList.ini");
  const std::string missingFolder = folder.Native("no such folder/TechList.ini");
  const std::string text("[a]\r\nb=c\r\n\0d", 13);  // the bytes as they are, a NUL too
  struct Case {
    std::vector<std::string> args;
    int status;
    bool written;
  } cases[] = {
      {{"gen", good}, 0, true},           {{"gen"}, 2, false},               // no file named
      {{"gen", good, "extra"}, 2, false},                                    // more than one
      {{"gen", missingFolder}, 1, false}, {{"gen", "/dev/full"}, 1, false},  // the write itself fails
  };
  for (const Case& c : cases) {
    if (FileExists(good)) remove(good.c_str());
    std::vector<char*> argv;
    for (const std::string& arg : c.args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    EXPECT_EQ(c.status, WriteGeneratedFile(static_cast<int>(c.args.size()), argv.data(), text)) << c.args.size();
    EXPECT_EQ(c.written, FileExists(good)) << c.args.size();
    if (c.written) EXPECT_EQ(text, ReadFileBytes(good));
  }
}
