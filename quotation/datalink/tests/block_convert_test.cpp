// Block conversion: the server's block definitions and code list become
// block files of the block folder.
#include <gtest/gtest.h>

#include <cstring>

#include "quotation/datalink/BlockConvert.h"
#include "quotation/datalink/tests/support.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/config/StandardConfig.h"
#include "quotation/foundation/helpers/SystemPaths.h"

namespace {

// A code list of `count` 12-byte records: code type 0x1101, codes 600000 + i.
std::string CodeList(int count) {
  // Each record is a CodeInfo of 8 bytes and 4 bytes of filler. The conversion has to step by 12
  // but copy only 8.
  std::string bytes;
  for (int i = 0; i < count; ++i) {
    char text[16];
    snprintf(text, sizeof text, "%06d", 600000 + i);
    const CodeInfo code = MakeCode(0x1101, text);
    bytes.append(reinterpret_cast<const char*>(&code), sizeof code);
    // The filler is not zero, so a copy that ran on into it would differ from the expected block.
    bytes.append(4, '\x7F');
  }
  return bytes;
}

// Builds the expected block: a four-byte head, then the 8-byte code of each record in the range.
// For start 3 and count 2 the codes come from offsets 36 and 48 of the list.
std::string BlockBytes(const std::string& codes, int start, int count) {
  // The length is given because the text holds zero bytes, at which the plain constructor would
  // stop. Low byte first, 0x78 and 0x03 make 0x0378.
  std::string bytes("\x78\x03\0\0", 4);  // 888
  for (int i = start; i < start + count; ++i) bytes += codes.substr(static_cast<size_t>(i) * 12, 8);
  return bytes;
}

class BlockConversion : public ::testing::Test {
 protected:
  void Write(const std::string& definition, const std::string& codes) {
    // The folder has to exist before the two files can be written into it.
    CreateDirectoryPath(folder.Windows() + "Setting\\", 1);
    WriteFileBytes(folder.Native("Setting/sysblock.ini"), definition);
    WriteFileBytes(folder.Native("Setting/sysblock.dat"), codes);
  }
  blocks::BlockConvertParams Params(HWND window = nullptr) {
    blocks::BlockConvertParams params;
    params.definitionPath = folder.Windows() + "Setting\\sysblock.ini";
    params.codeListPath = folder.Windows() + "Setting\\sysblock.dat";
    params.targetFolder = folder.Windows() + "Block\\";
    params.window = window;
    params.message = RegisteredMessage(MessageId::DownloadQv);
    return params;
  }
  // Through the layer: block names are GBK in memory.
  std::string Block(const std::string& name) {
    std::vector<char> bytes;
    // The result of the read is not looked at, so a missing block and an empty one both give "".
    // HasBlock tells them apart.
    ReadWholeFile(folder.Windows() + "Block\\" + name.c_str() + ".blk", bytes);
    return std::string(bytes.begin(), bytes.end());
  }
  bool HasBlock(const std::string& name) { return PathExists(folder.Windows() + "Block\\" + name.c_str() + ".blk"); }
  TestProgramFolder folder;
};

TEST_F(BlockConversion, WritesEachBlockFromItsRangeAndCopiesTheDefinitions) {
  const std::string codes = CodeList(6);
  // A value is the first record and the number of records. The list also carries a space before a
  // number, a count of zero, a single number and three numbers.
  Write("[行业]\r\n银行=3,2\r\n全部= 0,6\r\n空=0,0\r\n[概念]\r\n无逗号=12\r\n三段=1,2,3\r\n", codes);
  ASSERT_EQ(1, blocks::ConvertBlocks(Params()));
  EXPECT_EQ(BlockBytes(codes, 3, 2), Block("银行"));
  // Four bytes of head and two codes of 8 bytes.
  EXPECT_EQ(20u, Block("银行").size());
  EXPECT_EQ(BlockBytes(codes, 0, 6), Block("全部"));
  // An empty range still gets the four-byte head, unlike the malformed values below, whose files
  // have no bytes at all.
  EXPECT_EQ(BlockBytes(codes, 0, 0), Block("空"));
  // a value that is not two numbers leaves its block file empty
  EXPECT_TRUE(HasBlock("无逗号"));
  EXPECT_EQ("", Block("无逗号"));
  EXPECT_EQ("", Block("三段"));
  EXPECT_EQ(ReadFileBytes(folder.Native("Setting/sysblock.ini")), ReadFileBytes(folder.Native("Block/block.def")));
}

TEST_F(BlockConversion, RefusesRangesOutsideTheListAndNamesWithFolders) {
  const std::string codes = CodeList(4);
  // With four records, 3,2 would end at record 5 and is refused, while 2,2 ends exactly at 4 and
  // is accepted.
  Write("[g]\r\n越界=3,2\r\n负数=-1,2\r\n好的=2,2\r\n..\\逃出=0,1\r\n上/级=0,1\r\n", codes);
  // The conversion still answers 1: a refused entry does not stop the ones after it.
  ASSERT_EQ(1, blocks::ConvertBlocks(Params()));
  EXPECT_EQ("", Block("越界"));
  EXPECT_EQ("", Block("负数"));
  EXPECT_EQ(BlockBytes(codes, 2, 2), Block("好的"));
  // The two places the names would reach if they were used as paths: one folder above Block, and a
  // folder inside it.
  EXPECT_FALSE(PathExists(folder.Windows() + "逃出.blk"));
  EXPECT_FALSE(PathExists(folder.Windows() + "Block\\上\\级.blk"));
}

TEST_F(BlockConversion, QuotesInANameBecomeApostrophesAlsoInTheCopy) {
  const std::string codes = CodeList(3);
  Write("[g]\r\n\"新\"股=1,1\r\n", codes);
  ASSERT_EQ(1, blocks::ConvertBlocks(Params()));
  EXPECT_EQ(BlockBytes(codes, 1, 1), Block("'新'股"));
  CString value;
  // The copy has to use the same name as the block file, or a name read from block.def would not
  // lead to its file.
  ReadIniString("g", "'新'股", value, folder.Windows() + "Block\\block.def");
  EXPECT_STREQ("1,1", value);
  EXPECT_FALSE(ReadIniString("g", "\"新\"股", value, folder.Windows() + "Block\\block.def"));
}

TEST_F(BlockConversion, AStrayCodeListOrMissingFileWritesNoBlock) {
  const struct {
    const char* what;
    std::string definition, codes;
    bool removeCodes;
  } cases[] = {
      {"25-byte code list", "[g]\r\na=0,1\r\n", CodeList(2) + "x", false},
      {"no sections", "", CodeList(2), false},
      {"no code list", "[g]\r\na=0,1\r\n", CodeList(2), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write(c.definition, c.codes);
    // Write makes both files, so the code list is taken away only afterwards.
    if (c.removeCodes) DeleteFile(folder.Windows() + "Setting\\sysblock.dat");
    EXPECT_EQ(0, blocks::ConvertBlocks(Params()));
    EXPECT_FALSE(HasBlock("a"));
  }
}

TEST_F(BlockConversion, RunsOnAThreadOfItsOwnAndPostsItsEnd) {
  const std::string codes = CodeList(3);
  Write("[g]\r\nb=0,3\r\n", codes);
  InstallSink sink;
  ASSERT_TRUE(blocks::StartBlockConversion(Params(sink.Window())));
  // The wait comes before the drain, because the message is sure to be in the queue only once the
  // conversion has ended.
  ASSERT_TRUE(blocks::WaitBlockConversion(30000, false));
  sink.Drain();
  ASSERT_EQ(1u, sink.others.size());
  EXPECT_EQ(RegisteredMessage(MessageId::DownloadQv), sink.others[0].first);
  EXPECT_EQ(blocks::ConversionDoneStep, sink.others[0].second);
  EXPECT_EQ(BlockBytes(codes, 0, 3), Block("b"));
}

}  // namespace
