// Information paths, request records and index answers.
#include <gtest/gtest.h>
#include <string.h>

#include "platform/idtable.h"
#include "quotation/foundation/config/InfoPaths.h"
#include "quotation/foundation/config/StandardConfig.h"
#include "quotation/foundation/helpers/TextHelpers.h"
#include "quotation/foundation/tests/support.h"

namespace {

// The record starts zeroed and strncpy leaves the last byte of each text alone, so a text that is
// too long is cut and still ends in a NUL.
InfoRecord InfoItem(const char* title, const char* path, int32_t group = 0, int32_t start = 0, int32_t length = 0) {
  InfoRecord record{};
  strncpy(record.title, title, sizeof record.title - 1);
  strncpy(record.path, path, sizeof record.path - 1);
  record.group = group;
  record.start = start;
  record.length = length;
  return record;
}

// A provider chosen for the test, forgotten afterwards.
struct ProviderScope {
  // The provider is shared state. Leaving a scope sets the empty name, not the name that was set
  // before, so after a nested scope no provider is chosen.
  explicit ProviderScope(const char* name) { SetInfoProvider(name, false); }
  ~ProviderScope() { SetInfoProvider("", false); }
};

}  // namespace

TEST(InfoPaths, MarketNamesExchangeKeysAndInfoKeys) {
  ProviderScope provider("资讯甲");
  // The exchange gives the base name and some kinds add a suffix, as 0x1103 does for bonds; a type
  // that belongs to no known market is named 未知.
  struct Case {
    uint16_t type;
    const char* name;
  } cases[] = {{0x1101, "上证"},     {0x1103, "上证债券"}, {0x110A, "上证权证"}, {0x1104, "上证基金"}, {0x1201, "深证"},
               {0x1203, "深证债券"}, {0x1204, "深证基金"}, {0x1301, "股票"},     {0x2001, "港股"},     {0x4101, "期货"},
               {0x8101, "外汇"},     {0x5101, "外盘"},     {0x6101, "黄金"},     {0x3001, "未知"}};
  for (const Case& c : cases) EXPECT_EQ(std::string(GetInfoMarketName((short)c.type)), c.name) << std::hex << c.type;
  {
    // This provider's names stop at the exchange, so a bond and a fund lose the suffix they have
    // in the table above.
    ProviderScope coarse(CoarseNamesProvider);
    EXPECT_EQ(std::string(GetInfoMarketName(0x1103)), "上证");
    EXPECT_EQ(std::string(GetInfoMarketName(0x1204)), "深证");
  }

  CodeInfo shanghai = MakeKey(0x1101, "600000");
  // The exchange key becomes the folder shase and the rest of the template turns to lower case.
  // Without an instrument the text comes back untouched, capitals included.
  EXPECT_EQ(std::string(ExpandExchangeKeys("INFO\\$JYS\\$CODE.HTM", &shanghai)), "info\\shase\\600000.htm");
  EXPECT_EQ(std::string(ExpandExchangeKeys("INFO\\$JYS\\$CODE.HTM", nullptr)), "INFO\\$JYS\\$CODE.HTM");
  CodeInfo futures = MakeKey(0x4101, " CU06 ");
  // The code goes in without its blanks and keeps its capitals, although the template's own text
  // is lowered.
  EXPECT_EQ(std::string(ExpandExchangeKeys("$JYS/$code", &futures)), "future/CU06");
  // Double-byte characters whose trail byte is a capital letter stay whole.
  CString gbk =
      "\xB0"
      "A\xC6"
      "B.HTM";
  EXPECT_EQ(std::string(ExpandExchangeKeys(gbk, &shanghai)),
            "\xB0"
            "A\xC6"
            "B.htm");

  // An empty or null part is written as one blank, so the joined key has four parts whatever was
  // passed.
  EXPECT_EQ(std::string(JoinInfoKey("%sF10资讯路径", "", "上证F10资讯路径", nullptr)),
            "%sF10资讯路径; ;上证F10资讯路径; ");
  CString format, section, key, file;
  // Blanks around the parts are trimmed, and the file part missing here falls back to
  // infopath.ini.
  SplitInfoKey("%s盘后资讯路径 ; 甲 ;深证盘后资讯路径", format, section, key, file);
  EXPECT_EQ(std::string(section), "甲");
  EXPECT_EQ(std::string(key), "深证盘后资讯路径");
  EXPECT_EQ(std::string(file), "infopath.ini");
}

TEST(InfoPaths, ServerItemPathsStayBelowTheInformationFolder) {
  // Two dots inside a name such as x..y are allowed, since they do not climb. A part that is just
  // two dots is refused, even with blanks around it, as are the empty path, a leading slash and a
  // drive letter.
  for (const char* good : {"news\\a.htm", "f10/600000.txt", "x..y\\z"}) EXPECT_TRUE(IsConfinedInfoPath(good)) << good;
  for (const char* bad : {"", "\\etc\\passwd", "/etc/passwd", "C:\\boot.ini", "a\\..\\..\\b", "..", "a/ .. /b"})
    EXPECT_FALSE(IsConfinedInfoPath(bad)) << bad;
}

TEST(InfoPaths, ItemAndCodePathsResolveFromTheIniFile) {
  TempProgramFolder program;
  ProviderScope provider("资讯甲");
  CodeInfo shenzhen = MakeKey(0x1201, "000001");
  InfoRecord item = InfoItem("标题", "news\\2024\\a.htm");

  CString path, folder, extra;
  // With no ini file named, the item's own path is used as it is and the extra text is html. The
  // folder is made of the provider and the key with its market name filled in, and it is created
  // on the way.
  ASSERT_TRUE(ResolveInfoItemPath(&shenzhen, &item, "%s盘后资讯路径", &path, &folder, "", "", nullptr, &extra));
  EXPECT_EQ(std::string(path), "news\\2024\\a.htm");
  EXPECT_EQ(std::string(extra), "html");
  EXPECT_EQ(std::string(folder), std::string(program.Windows("InfoData\\资讯甲\\深证盘后资讯路径\\")));
  EXPECT_TRUE(FileExists(program.Native("InfoData/资讯甲/深证盘后资讯路径/")));

  // A server path that climbs out is refused.
  InfoRecord climbing = InfoItem("标题", "..\\..\\Setting\\runlog.dat");
  EXPECT_FALSE(ResolveInfoItemPath(&shenzhen, &climbing, "%s盘后资讯路径", &path, nullptr, "", "", nullptr, nullptr));

  // Values of the ini file are templates filled literally: "%d" and "%n"
  // stay as they are.
  WriteFileBytes(program.Native("Setting/infopath.ini"),
                 "[资讯甲]\r\n深证盘后资讯路径=code\\$JYS\\%s.%d;ITEM\\$JYS\\%s%n;txt\r\n");
  ASSERT_TRUE(ResolveInfoItemPath(&shenzhen, &item, "%s盘后资讯路径", &path, nullptr, nullptr, nullptr, "infopath.ini",
                                  &extra));
  EXPECT_EQ(std::string(path), "item\\sznse\\a.htm%n");
  EXPECT_EQ(std::string(extra), "txt");
  // The code path uses the first part, where %s stands for the code 000001.
  ASSERT_TRUE(
      ResolveInfoCodePath(&shenzhen, "%s盘后资讯路径", &path, nullptr, nullptr, nullptr, "infopath.ini", nullptr));
  EXPECT_EQ(std::string(path), "code\\sznse\\000001.%d");
  // Unlike an item, a code brings no path of its own, so without an ini file there is nothing to
  // fall back on.
  EXPECT_FALSE(ResolveInfoCodePath(&shenzhen, "%s盘后资讯路径", &path, nullptr, nullptr, nullptr, nullptr, nullptr));

  // A key asked for and missing is written back empty; the resolver fails.
  CodeInfo bond = MakeKey(0x1103, "010107");
  EXPECT_FALSE(ResolveInfoCodePath(&bond, "%s盘后资讯路径", &path, nullptr, nullptr, nullptr, "infopath.ini", nullptr));
  CStringArray keys;
  ReadIniKeys("资讯甲", keys, program.Windows("Setting/infopath.ini"));
  // One key was in the file from the start; the second is the bond's, added by the failed call
  // above.
  ASSERT_EQ(keys.GetSize(), 2);
  EXPECT_EQ(std::string(keys[1]), "上证债券盘后资讯路径");
  // A section that is no plain folder name gets no folder.
  EXPECT_FALSE(
      ResolveInfoItemPath(&shenzhen, &item, "%s盘后资讯路径", nullptr, &folder, "..", nullptr, nullptr, nullptr));
}

TEST(InfoPaths, RequestRecords) {
  TempProgramFolder program;
  ProviderScope provider("资讯甲");
  CodeInfo shanghai = MakeKey(0x1101, "600000");
  // Starts at -1 so that the zero expected after a failed build shows that the call itself set it.
  int length = -1;
  EXPECT_EQ(BuildInfoAskData(&shanghai, 1, length, 0x601, "%sF10资讯路径", 7, nullptr, "", "", "infopath.ini"),
            nullptr);
  EXPECT_EQ(length, 0);

  WriteFileBytes(program.Native("Setting/infopath.ini"), "[资讯甲]\r\n上证F10资讯路径=f10\\$code.txt;x\\%s\r\n");
  unsigned char* bytes = BuildInfoAskData(&shanghai, 9, length, InfoAskType::CodeItems, "%sF10资讯路径", 0x1234,
                                          nullptr, "", "", "BaseInfoTree.ini");
  EXPECT_EQ(bytes, nullptr);  // this tree file has no key there
  bytes = BuildInfoAskData(&shanghai, 9, length, InfoAskType::CodeItems, "%sF10资讯路径", 0x1234, nullptr, "", "",
                           "infopath.ini");
  ASSERT_NE(bytes, nullptr);
  // A full request is 420 bytes long, whatever the length of the texts in it.
  ASSERT_EQ(length, 420);
  const InfoAsk* ask = reinterpret_cast<const InfoAsk*>(bytes);
  EXPECT_EQ(ask->type, 0x501);
  EXPECT_EQ(ask->index, 9);
  // The class is stored above the two low bits, so class 1 appears as 4 and the commentary class 4
  // below as 16.
  EXPECT_EQ(ask->classByte, 1 << 2);
  EXPECT_EQ(ask->requester, 0x1234u);
  EXPECT_EQ(ask->payloadUnits, 50);
  EXPECT_EQ(memcmp(&ask->code, &shanghai, 8), 0);
  EXPECT_STREQ(ask->payload.path, "f10\\600000.txt");
  // The payload keeps the key as it was asked for, with %s unfilled and its empty parts as blanks,
  // in the form that JoinInfoKey writes.
  EXPECT_STREQ(ask->payload.infoKey, "%sF10资讯路径; ; ;infopath.ini");
  // The request is a new[] array that belongs to the caller.
  delete[] bytes;

  // An item request takes the item's title, its range and its saved state.
  InfoRecord item = InfoItem("公告", "news\\a.htm", 0, 100, 50);
  CString folder;
  ASSERT_TRUE(ResolveInfoItemPath(&shanghai, &item, "%sF10资讯路径", nullptr, &folder, "", "", nullptr, nullptr));
  // The first number must come back in the request as state[0]; the range in the other two is
  // taken from the item, not from here.
  const int32_t saved[4] = {77, 0, 0, 0};
  // The data file must exist beside its stamp, because a stamp without its file is not read back.
  // Its name is the item's title, a dash and the last part of the server path.
  WriteFileBytes(program.Native("InfoData/资讯甲/上证F10资讯路径/公告-a.htm"), "partial");
  ASSERT_TRUE(WriteFileStamp(saved, folder, "公告-a.htm", "DownLoadCfg.cfg"));
  bytes = BuildInfoAskData(&shanghai, 2, length, InfoAskType::Item, "%sF10资讯路径", 5, &item, "", "", nullptr);
  ASSERT_NE(bytes, nullptr);
  ask = reinterpret_cast<const InfoAsk*>(bytes);
  EXPECT_STREQ(ask->payload.title, "公告");
  EXPECT_STREQ(ask->payload.path, "news\\a.htm");
  EXPECT_EQ(ask->payload.state[0], 77);
  EXPECT_EQ(ask->payload.state[1], 100);
  // The range is sent as start and end, not as start and length: 100 + 50 is 150.
  EXPECT_EQ(ask->payload.state[2], 150);
  EXPECT_EQ(std::string(GetDownloadDisplayName(&ask->payload)), "公告-a.htm");
  delete[] bytes;
  // An item request cannot be built without the item.
  EXPECT_EQ(BuildInfoAskData(&shanghai, 2, length, InfoAskType::Item, "%sF10资讯路径", 5, nullptr, "", "", nullptr),
            nullptr);

  // Commentary items carry the class of their kind.
  item.kind = 265;
  bytes = BuildInfoAskData(&shanghai, 2, length, InfoAskType::ItemPart, "%sF10资讯路径", 5, &item, CommentarySection,
                           "k", nullptr);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(reinterpret_cast<const InfoAsk*>(bytes)->classByte, 4 << 2);
  delete[] bytes;

  // The file download request.
  EXPECT_EQ(BuildFileDownloadAsk("", 1, length, false, 0), nullptr);
  CString dataFolder = program.Windows("InfoData\\");
  WriteFileBytes(program.Native("InfoData/big.dat"), "x");
  // Without the restart flag the saved numbers go into the request and state[3] is 1. With the
  // flag set, the last argument, 9, becomes state[0] and state[3] is 0.
  const int32_t state[4] = {1, 2, 3, 0};
  ASSERT_TRUE(WriteFileStamp(state, dataFolder, "big.dat", "DownLoadCfg.cfg"));
  bytes = BuildFileDownloadAsk(dataFolder + "big.dat", 3, length, false, 0);
  ASSERT_NE(bytes, nullptr);
  ASSERT_EQ(length, FileDownloadAskSize);
  ask = reinterpret_cast<const InfoAsk*>(bytes);
  EXPECT_EQ(ask->type, 0x505);
  EXPECT_EQ(ask->requester, 0u);
  EXPECT_EQ(ask->payloadUnits, 51);
  // The folder part is taken off, so the request names the file relative to InfoData.
  EXPECT_STREQ(ask->payload.path, "big.dat");
  EXPECT_EQ(ask->payload.state[0], 1);
  EXPECT_EQ(ask->payload.state[2], 3);
  EXPECT_EQ(ask->payload.state[3], 1);
  delete[] bytes;
  bytes = BuildFileDownloadAsk(dataFolder + "big.dat", 3, length, true, 9);
  EXPECT_EQ(reinterpret_cast<const InfoAsk*>(bytes)->payload.state[0], 9);
  EXPECT_EQ(reinterpret_cast<const InfoAsk*>(bytes)->payload.state[3], 0);
  delete[] bytes;
}

TEST(InfoPaths, FileStampsFollowTheirDataFiles) {
  TempProgramFolder program;
  CString base = program.Windows("");
  unsigned char stamp[FileStampSize];
  // Bytes from 0xF0 upwards check that high values survive being stored in an ini file.
  for (int i = 0; i < FileStampSize; ++i) stamp[i] = (unsigned char)(0xF0 + i);
  WriteFileBytes(program.Native("data.bin"), "d");
  ASSERT_TRUE(WriteFileStamp(stamp, base, "data.bin", "stamps.ini"));
  unsigned char back[FileStampSize] = {};
  ASSERT_TRUE(ReadFileStamp(back, base, "data.bin", "stamps.ini"));
  EXPECT_EQ(memcmp(back, stamp, FileStampSize), 0);
  EXPECT_EQ(WriteFileStamp(nullptr, base, "data.bin", "stamps.ini"), 0);
  std::remove(program.Native("data.bin").c_str());
  // Reading the stamp of a data file that is gone fails and also removes its entry, so that a
  // later file of the same name does not inherit it.
  EXPECT_EQ(ReadFileStamp(back, base, "data.bin", "stamps.ini"), 0);
  EXPECT_EQ(ReadFileBytes(program.Native("stamps.ini")).find("data.bin"), std::string::npos);
}

TEST(InfoPaths, UserInformationFilesAreKept) {
  TempProgramFolder program;
  EXPECT_EQ(std::string(GetUserInfoFolder()), std::string(program.Windows("InfoData\\UsrDefInfo\\")));
  // Asking for the folder's name also creates it.
  EXPECT_TRUE(FileExists(program.Native("InfoData/UsrDefInfo/")));
  EXPECT_EQ(std::string(GetFavoritesFolder()), std::string(program.Windows("InfoData\\Favorites\\")));
  int count = -1;
  WriteFileBytes(program.Native("odd.dat"), std::string(1000, 'x'));
  // 1000 bytes are not accepted as a file of records: the result is null and the count is set to
  // zero.
  EXPECT_EQ(ReadUserInfoFile(program.Windows("odd.dat"), count), nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(FileSize(program.Native("odd.dat")), 1000);  // the user's file stays

  // The records are zeroed first because their raw bytes, unused name space included, are written
  // to the file.
  UserInfoRecord records[2] = {};
  records[0].first = 1, records[0].second = 2, strcpy(records[0].name, "MyNotes");
  records[1].first = 3, records[1].second = 4, strcpy(records[1].name, "其他");
  WriteFileBytes(program.Native("user.dat"), std::string((const char*)records, sizeof records));
  UserInfoRecord* read = ReadUserInfoFile(program.Windows("user.dat"), count);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(count, 2);
  delete[] read;
  UserInfoRecord probe{};
  // The name is compared without regard to case, while a different second number is enough for a
  // mismatch.
  probe.first = 1, probe.second = 2, strcpy(probe.name, "mynotes");
  EXPECT_TRUE(IsInUserInfoFile(probe, program.Windows("user.dat")));
  probe.second = 5;
  EXPECT_FALSE(IsInUserInfoFile(probe, program.Windows("user.dat")));
  EXPECT_FALSE(IsInUserInfoFile(probe, program.Windows("odd.dat")));
}

TEST(InfoPaths, IndexAnswersBecomeRecordsAndGroups) {
  // Records are 256 bytes long. 528 is a 16-byte head and two records, 512 is two records with no
  // head, and 300 fits neither form.
  std::vector<unsigned char> data(528, 0);
  int count = 0;
  EXPECT_EQ(LocateInfoRecords(data.data(), 528, count), (const InfoRecord*)(data.data() + 16));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(LocateInfoRecords(data.data(), 512, count), (const InfoRecord*)data.data());
  EXPECT_EQ(count, 2);
  EXPECT_EQ(LocateInfoRecords(data.data(), 300, count), nullptr);
  // Text at the front rules out the form without a head, where the first record would start there.
  // With 528 bytes the same text lies in the head and does no harm.
  memcpy(data.data(), "NewsSend", 8);
  EXPECT_EQ(LocateInfoRecords(data.data(), 512, count), nullptr);
  EXPECT_NE(LocateInfoRecords(data.data(), 528, count), nullptr);

  // An answer: head, key at 32, record length at 416, records from 420.
  InfoRecord items[4] = {InfoItem("一", "a.htm", 7), InfoItem("二", "b.htm", 7), InfoItem("三", "..\\x.htm", 7),
                         InfoItem(std::string(63, 'T').c_str(), "c.htm", 9)};
  std::vector<unsigned char> answer(420 + sizeof items, 0);
  uint16_t type = 0x501;
  memcpy(answer.data(), &type, 2);
  int32_t length = sizeof items;
  memcpy(answer.data() + 416, &length, 4);
  memcpy(answer.data() + 420, items, sizeof items);
  // The buffer's address is not put into the 32-bit field itself: the last number is an id that
  // stands for it, and the id is released at the end.
  int32_t notice[9] = {36, 1, 32, 1, 4, 0, (int32_t)answer.size(), (int32_t)answer.size(), 0};
  notice[8] = (int32_t)platform::IdOf(answer.data());

  CPtrArray records, groups;
  ASSERT_TRUE(ParseInfoIndexAnswer(130, notice, &records, &groups, false));
  // These bytes were zero before the call: the parse writes the key into the caller's buffer.
  EXPECT_STREQ((const char*)answer.data() + 32, "%s报表资讯路径; ;%s报表资讯路径;infopath.ini");
  ASSERT_EQ(records.GetSize(), 3);  // the climbing path is dropped
  EXPECT_STREQ(static_cast<InfoRecord*>(records[2])->path, "c.htm");
  // Items with the same group number share one group: 7 keeps two records, its third having been
  // dropped, and 9 has one.
  ASSERT_EQ(groups.GetSize(), 2);
  InfoGroup* first = static_cast<InfoGroup*>(groups[0]);
  InfoGroup* second = static_cast<InfoGroup*>(groups[1]);
  EXPECT_EQ(first->value, 7);
  EXPECT_EQ(first->records.GetSize(), 2);
  // The title went in with 63 characters and comes back one shorter.
  EXPECT_EQ(strlen(static_cast<InfoRecord*>(second->records[0])->title), 62u);
  EXPECT_FALSE(ParseInfoIndexAnswer(80, notice, &records, nullptr, false));  // another format
  EXPECT_FALSE(ParseInfoIndexAnswer(130, nullptr, &records, nullptr, false));
  EXPECT_FALSE(ParseInfoIndexAnswer(130, notice, nullptr, nullptr, false));
  // A stated length beyond the answer is refused.
  length = sizeof items + 256;
  memcpy(answer.data() + 416, &length, 4);
  EXPECT_FALSE(ParseInfoIndexAnswer(130, notice, &records, nullptr, false));
  notice[4] = 2;
  EXPECT_FALSE(ParseInfoIndexAnswer(130, notice, &records, nullptr, false));

  // Records and groups are allocated by the parse and freed by the caller, each once through its
  // own array.
  for (INT_PTR i = 0; i < records.GetSize(); ++i) delete static_cast<InfoRecord*>(records[i]);
  for (INT_PTR i = 0; i < groups.GetSize(); ++i) delete static_cast<InfoGroup*>(groups[i]);
  platform::ReleaseId(answer.data());
}
