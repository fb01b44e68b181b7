// Files, tables and commentary items the quote servers send: where they
// are kept, what they start, and the names and settings they may not touch.
#include <gtest/gtest.h>

#include <cstring>

#include "quotation/datalink/BlockConvert.h"
#include "quotation/datalink/ReceivedFiles.h"
#include "quotation/datalink/tests/support.h"
#include "quotation/foundation/config/InfoPaths.h"
#include "quotation/foundation/config/StandardConfig.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/helpers/TextHelpers.h"
#include "quotation/foundation/stocks/FinanceData.h"

namespace {

using ReceivedBytes = std::vector<uint8_t>;

// A 0x0505 (or 0x0504) answer from its layout: the stamp at 16, the name
// at 160, the source path at 224, the byte count at 416, the data at 420.
ReceivedBytes ReceivedFileAnswer(const std::string& source, const std::string& data, uint16_t type = 0x0505) {
  // Bytes not written below stay zero, so the code at 8, the key at 32 and the name at 160 are
  // blank until a test fills them in.
  ReceivedBytes answer(420 + data.size(), 0);
  memcpy(answer.data(), &type, 2);
  // The sixteen bytes run from 0xA0 to 0xAF without repeating, so a shifted or shortened stamp
  // shows at its first or last byte.
  for (int i = 0; i < 16; ++i) answer[16 + i] = static_cast<uint8_t>(0xA0 + i);
  // At most 191 bytes are copied, so byte 415 stays zero and the path is terminated before the
  // count at 416.
  memcpy(answer.data() + 224, source.data(), std::min<size_t>(source.size(), 191));
  const int32_t count = static_cast<int32_t>(data.size());
  memcpy(answer.data() + 416, &count, 4);
  memcpy(answer.data() + 420, data.data(), data.size());
  return answer;
}

// The tests read the result as 1 when the file was taken and 0 when it was refused.
int Save(const ReceivedBytes& answer) {
  return received::SaveInformationFile(answer.data(), static_cast<int>(answer.size()));
}

class ReceivedFiles : public ::testing::Test {
 protected:
  // The received flags outlive a single test, so they are reset here; otherwise a sysblock file
  // from an earlier test would count as the first half of the pair. The folder member is already
  // constructed when this body runs.
  ReceivedFiles() { received::ResetReceivedFlags(); }
  // This body runs before the folder member is destroyed, so a conversion still under way is
  // waited for while its folder exists. The two tables are global and would otherwise carry their
  // entries into the next test.
  ~ReceivedFiles() override {
    blocks::WaitBlockConversion(30000, true);
    ClearFinanceTable(true);
    ClearChuQuanTable(true);
  }
  // The result of the read is not checked here. Callers compare the returned text with what they
  // expect, so an unreadable file is meant to show up there.
  std::string Setting(const std::string& name) {
    std::vector<char> bytes;
    ReadWholeFile(folder.Windows() + "Setting\\" + name.c_str(), bytes);
    return std::string(bytes.begin(), bytes.end());
  }
  TestProgramFolder folder;
};

// Names that carry a directory part are refused outright, not reduced to their last part, and so
// are the empty name and welcome.htm. Of the stored ones, the dll goes to DownloadDataTemp and the
// others to Setting.
TEST_F(ReceivedFiles, EachFileGoesToItsFolderUnderItsBareName) {
  const struct {
    const char* source;
    const char* stored;  // below the program folder, or null when nothing is stored
  } cases[] = {
      {"welcome.htm", nullptr},
      {"news.htm", "Setting\\news.htm"},
      {"guide.chm", "Setting\\guide.chm"},  // stored, never opened
      {"hkstatic.dat", "Setting\\hkstatic.dat"},
      {"plugin.dll", "DownloadDataTemp\\plugin.dll"},
      {"..\\Setting\\x.ini", nullptr},
      {"sub/x.dat", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    // The expected result follows from the table: 1 when a stored path is given, 0 when it is
    // null.
    EXPECT_EQ(c.stored ? 1 : 0, Save(ReceivedFileAnswer(c.source, "data")));
    if (c.stored) {
      std::vector<char> bytes;
      ASSERT_TRUE(ReadWholeFile(folder.Windows() + c.stored, bytes));
      EXPECT_EQ("data", std::string(bytes.begin(), bytes.end()));
    }
  }
  // A result of 0 does not prove that the disk was left alone, so the folders are looked at as
  // well.
  EXPECT_FALSE(PathExists(folder.Windows() + "Setting\\welcome.htm"));
  EXPECT_FALSE(PathExists(folder.Windows() + "x.ini"));
  // the stamp of a stored file is recorded beside it
  uint8_t stamp[16] = {};
  // The stamp is looked up by file name in DownLoadCfg.cfg within the same folder, not in the
  // stored file itself.
  ASSERT_NE(0, ReadFileStamp(stamp, folder.Windows() + "Setting\\", "news.htm", "DownLoadCfg.cfg"));
  EXPECT_EQ(0xA0, stamp[0]);
  EXPECT_EQ(0xAF, stamp[15]);
}

// Two kinds of refusal are covered: a settings file that is already there and did not come from
// the servers (mine.ini), and names that are refused for what they are. After each refusal the old
// text must still be in place.
TEST_F(ReceivedFiles, SettingsPushesNeverReplaceTheUsersSettings) {
  CreateDirectoryPath(folder.Windows() + "Setting\\", 1);
  WriteFileBytes(folder.Native("Setting/mine.ini"), "[a]\r\nb=1\r\n");
  WriteFileBytes(folder.Native("Setting/Communication.ini"), "[站点公共信息]\r\n");
  EXPECT_EQ(0, Save(ReceivedFileAnswer("mine.ini", "[a]\r\nb=2\r\n")));
  EXPECT_EQ(0, Save(ReceivedFileAnswer("Communication.ini", "[x]\r\n")));
  // Orionel.ini does not exist at this point, so its refusal cannot come from a file being in the
  // way; the check below shows that none was created.
  EXPECT_EQ(0, Save(ReceivedFileAnswer("Orionel.ini", "[x]\r\n")));
  EXPECT_EQ(0, Save(ReceivedFileAnswer("DownLoadCfg.cfg", "[x]\r\n")));
  EXPECT_EQ("[a]\r\nb=1\r\n", Setting("mine.ini"));
  EXPECT_EQ("[站点公共信息]\r\n", Setting("Communication.ini"));
  EXPECT_FALSE(PathExists(folder.Windows() + "Setting\\Orionel.ini"));
  // a file the servers sent may be sent again
  EXPECT_EQ(1, Save(ReceivedFileAnswer("serversetting.ini", "[s]\r\nk=1\r\n")));
  // The second text differs from the first (k=2 instead of k=1), so the comparison below tells a
  // real replacement from a push that was accepted but not written.
  EXPECT_EQ(1, Save(ReceivedFileAnswer("serversetting.ini", "[s]\r\nk=2\r\n")));
  EXPECT_EQ("[s]\r\nk=2\r\n", Setting("serversetting.ini"));
}

// The conversion needs both sysblock.dat and SYSBLOCK.ini. The test sends them one at a time and
// looks for b.blk, named after the key b, after each step.
TEST_F(ReceivedFiles, TheTwoSysblockFilesStartOneConversion) {
  std::string codes;
  for (const char* code : {"600000", "600001"}) {
    // A record of the code list is 12 bytes, the 8-byte code and four zero bytes, so two codes
    // make 24 bytes.
    const CodeInfo key = MakeCode(0x1101, code);
    codes.append(reinterpret_cast<const char*>(&key), 8);
    codes.append(4, '\0');
  }
  InstallSink sink;
  // The window has to be set before the first save, since the messages counted below are sent to
  // it.
  received::SetReceivedFilesWindow(sink.Window());
  ASSERT_EQ(1, Save(ReceivedFileAnswer("sysblock.dat", codes)));
  // Wait first, then look: without the wait, a conversion that was started by mistake might not
  // have written its file yet and the check would pass.
  ASSERT_TRUE(blocks::WaitBlockConversion(30000, false));
  EXPECT_FALSE(PathExists(folder.Windows() + "Block\\b.blk")) << "the code list alone starts nothing";
  ASSERT_EQ(1, Save(ReceivedFileAnswer("SYSBLOCK.ini", "[g]\r\nb=0,2\r\n")));
  ASSERT_TRUE(blocks::WaitBlockConversion(30000, false));
  EXPECT_EQ(20u, ReadFileBytes(folder.Native("Block/b.blk")).size());
  sink.Drain();
  ASSERT_EQ(1u, sink.others.size());
  // With the old result deleted, a second conversion would be visible as a new b.blk.
  DeleteFile(folder.Windows() + "Block\\b.blk");
  ASSERT_EQ(1, Save(ReceivedFileAnswer("sysblock.dat", codes)));
  ASSERT_TRUE(blocks::WaitBlockConversion(30000, false));
  EXPECT_FALSE(PathExists(folder.Windows() + "Block\\b.blk")) << "a further file alone starts none";
  ASSERT_EQ(1, Save(ReceivedFileAnswer("clientversion.ini", "[v]\r\n")));
  sink.Drain();
  // One message came from the conversion, and clientversion.ini adds the second, whose value is 9.
  // The repeated sysblock.dat adds none.
  ASSERT_EQ(2u, sink.others.size());
  EXPECT_EQ(9u, sink.others.back().second);
  // The sink is local to this test, so its window must not stay registered after it.
  received::SetReceivedFilesWindow(nullptr);
}

// Both tables are held in memory and looked up by code. Installing one also records the market's
// date, 20240110, under the table's name in the LastUpdated section of Orionel.ini.
TEST_F(ReceivedFiles, FinanceAndExRightsTablesAreReplacedAndStamped) {
  AddMarket(0x1100, 20240110, {MakeCode(0x1101, "600000")});
  // The finance table starts with a 20-byte head. A record is then 8 bytes of code, 4 zero bytes
  // and 39 floats: 8 + 4 + 156 = 168.
  std::string finance(20, '\0');
  const CodeInfo code = MakeCode(0x1101, "600000");
  finance.append(reinterpret_cast<const char*>(&code), 8);
  finance.append(4, '\0');
  for (int i = 0; i < 39; ++i) {
    const float value = static_cast<float>(i);
    finance.append(reinterpret_cast<const char*>(&value), 4);
  }
  EXPECT_EQ(168u, finance.size() - 20);
  EXPECT_EQ(1, Save(ReceivedFileAnswer("curfinance.fin", finance)));
  HisFinanceData* data = FindHisFinanceData(&code);
  ASSERT_TRUE(data);
  // The float at position i holds the value i, so 2.0 in items[0] means that the first two floats
  // of the record are not part of items.
  EXPECT_EQ(2.0f, data->items[0]);
  // The finance table is taken into memory and leaves no file in the download folder.
  EXPECT_FALSE(PathExists(folder.Windows() + "DownloadDataTemp\\curfinance.fin"));
  EXPECT_EQ(20240110,
            GetPrivateProfileInt("LastUpdated", "curfinance.fin", 0, folder.Windows() + "Setting\\Orionel.ini"));

  std::string exRights;
  exRights.append(reinterpret_cast<const char*>(&code), 8);
  exRights.append(8, '\0');
  // The date is packed with the year from bit 20, the month from bit 16 and the day from bit 11;
  // 2023, 6 and 15 must come back as 20230615.
  const uint32_t packed = (2023u << 20) | (6u << 16) | (15u << 11);
  const float values[] = {0.0f, -1.0f, 5.0f, 0.25f};
  exRights.append(reinterpret_cast<const char*>(&packed), 4);
  exRights.append(reinterpret_cast<const char*>(values), 16);
  exRights.append("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8);
  received::InstallReceivedTables(exRights.data(), static_cast<int>(exRights.size()), "exright.dat");
  ChuQuanArray* events = FindChuQuanArray(&code);
  ASSERT_TRUE(events);
  ASSERT_EQ(1, events->GetSize());
  EXPECT_EQ(20230615, events->Event(0)->date);
  EXPECT_FLOAT_EQ(-5.25f, events->Event(0)->offset);
  EXPECT_EQ(20240110, GetPrivateProfileInt("LastUpdated", "exright.dat", 0, folder.Windows() + "Setting\\Orionel.ini"));

  // Answers cut short keep both tables as they are.
  received::InstallReceivedTables(exRights.data(), static_cast<int>(exRights.size()) - 12, "exright.dat");
  // The table is cut from 44 to 32 bytes, which removes the eight 0xFF bytes and the last float.
  // The array is looked up again because the earlier pointer need not survive an install.
  ASSERT_TRUE(FindChuQuanArray(&code));
  EXPECT_EQ(1, FindChuQuanArray(&code)->GetSize());
  // 100 bytes hold the 20-byte head and 80 bytes of a 168-byte record, so not one record is whole.
  EXPECT_EQ(0, Save(ReceivedFileAnswer("curfinance.fin", finance.substr(0, 100))));
  ASSERT_TRUE(FindHisFinanceData(&code));
  EXPECT_EQ(2.0f, FindHisFinanceData(&code)->items[0]);
}

// The second and third parts of the key name the folders, and a title is put before the file name
// with a dash. A 0x0504 text ignores the key and goes to the user's folder. A blank code type, or
// ".." as folder or title, stores nothing.
TEST_F(ReceivedFiles, InformationTextsGoToTheirInstrumentsFolders) {
  auto answer = [](uint16_t type, const std::string& infoKey, const std::string& name, const std::string& source,
                   uint16_t codeType) {
    ReceivedBytes bytes = ReceivedFileAnswer(source, "text", type);
    const CodeInfo code = MakeCode(codeType, "600000");
    memcpy(bytes.data() + 8, &code, sizeof code);
    memcpy(bytes.data() + 32, infoKey.data(), infoKey.size());
    memcpy(bytes.data() + 160, name.data(), name.size());
    return bytes;
  };
  const CString info = GetSystemPath(FolderKind::InfoData);
  const struct {
    ReceivedBytes answer;
    CString stored;  // empty: nothing is stored
  } cases[] = {
      {answer(0x0503, "%s;wsat;F10;infopath.ini", "公告", "a\\b\\c.txt", 0x1101), info + "wsat\\F10\\公告-c.txt"},
      {answer(0x0501, "%s;wsat;F10;", "", "x/y.txt", 0x1101), info + "wsat\\F10\\y.txt"},
      {answer(0x0504, "", "", "dir\\u.txt", 0x1101), GetUserInfoFolder() + "u.txt"},
      {answer(0x0502, "%s;wsat;F10;infopath.ini", "", "z.txt", 0), CString()},
      {answer(0x0501, "%s;..;F10;infopath.ini", "", "z.txt", 0x1101), CString()},
      {answer(0x0503, "%s;wsat;F10;infopath.ini", "..", "z.txt", 0x1101), CString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((const char*)c.stored);
    EXPECT_EQ(c.stored.IsEmpty() ? 0 : 1, Save(c.answer));
    if (!c.stored.IsEmpty()) {
      std::vector<char> bytes;
      ASSERT_TRUE(ReadWholeFile(c.stored, bytes));
      EXPECT_EQ("text", std::string(bytes.begin(), bytes.end()));
    }
  }
}

// A commentary item from its layout: ids at 0 and 4, title at 8, flag at
// 72, text length at 74, text from 76.
std::string Item(uint32_t first, uint32_t second, const std::string& title, uint16_t flag, const std::string& text) {
  std::string item(76, '\0');
  memcpy(&item[0], &first, 4);
  memcpy(&item[4], &second, 4);
  // The title field is 64 bytes, from 8 to 71; a longer title is cut so that it cannot run into
  // the flag.
  memcpy(&item[8], title.data(), std::min<size_t>(title.size(), 64));
  memcpy(&item[72], &flag, 2);
  const uint16_t length = static_cast<uint16_t>(text.size());
  memcpy(&item[74], &length, 2);
  // An item without text still carries one zero byte after its head, while its length field says
  // 0.
  return item + (text.empty() ? std::string(1, '\0') : text);
}

TEST_F(ReceivedFiles, CommentaryItemsKeepOneIndexPerServer) {
  CreateDirectoryPath(folder.Windows() + "Setting\\", 1);
  // The answer's kind, 5, is looked up as a key in this section. The value is cut at the semicolon
  // and trimmed, which gives 早盘 as the name of both the index file and the text folder.
  WriteFileBytes(folder.Native("Setting/serversetting.ini"), "[实时解盘-264]\r\n5= 早盘 ;x\r\n");
  auto answer = [](const std::vector<std::string>& items) {
    std::string bytes(20, '\0');
    const uint16_t kind = 5, count = static_cast<uint16_t>(items.size());
    memcpy(&bytes[16], &kind, 2);
    memcpy(&bytes[18], &count, 2);
    for (const std::string& item : items) bytes += item;
    return ReceivedBytes(bytes.begin(), bytes.end());
  };
  const CString index = GetFavoritesFolder("实时解盘\\") + "早盘.fav";
  auto entries = [&index] {
    std::vector<char> bytes;
    ReadWholeFile(index, bytes);
    // An index entry takes 520 bytes, so the file size gives the number of entries, and a missing
    // file counts as none.
    return bytes.size() / 520;
  };
  ReceivedBytes first = answer({Item(7, 1, "标题", 0, "正文一"), Item(7, 2, "", 1, "短")});
  EXPECT_EQ(2, received::SaveCommentary(first.data(), static_cast<int>(first.size())));
  EXPECT_EQ(2u, entries());
  std::vector<char> text;
  // The text file is named by the two ids written one after the other: 7 and 1 give 71.cnt.
  ASSERT_TRUE(ReadWholeFile(GetFavoritesFolder("实时解盘\\") + "早盘\\71.cnt", text));
  EXPECT_EQ("正文一", std::string(text.begin(), text.end()));
  // the same item again writes its text but no second entry
  ReceivedBytes again = answer({Item(7, 1, "标题", 0, "正文二")});
  received::SaveCommentary(again.data(), static_cast<int>(again.size()));
  EXPECT_EQ(2u, entries());
  ASSERT_TRUE(ReadWholeFile(GetFavoritesFolder("实时解盘\\") + "早盘\\71.cnt", text));
  EXPECT_EQ("正文二", std::string(text.begin(), text.end()));
  // another first id empties the index first
  ReceivedBytes other = answer({Item(8, 1, "新", 0, "x")});
  received::SaveCommentary(other.data(), static_cast<int>(other.size()));
  EXPECT_EQ(1u, entries());
}

}  // namespace
