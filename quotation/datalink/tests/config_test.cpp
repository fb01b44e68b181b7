// Site and server configuration: the letter form of binary values, the site
// record and server entries through a GBK "Communication.ini", the rotation
// over a class's servers and the HTTP information site.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <set>
#include <string>

#include "platform/paths.h"
#include "quotation/datalink/SiteConfig.h"
#include "quotation/datalink/tests/support.h"
#include "quotation/foundation/helpers/SystemPaths.h"

using namespace siteconfig;

namespace {

// Zeroing the record first and copying at most size minus one bytes leaves a closing zero in each
// text field. It also fixes the remaining bytes, which matters because entries go to the file as
// raw binary records. CurrentServerWithItsOwnOrTheCommonLogin relies on the login option of 2 set
// here.
ConnectInfo Server(const char* name, const char* address, uint16_t port, const char* user = "",
                   const char* password = "") {
  ConnectInfo entry;
  memset(&entry, 0, sizeof entry);
  strncpy(entry.name, name, sizeof entry.name - 1);
  strncpy(entry.address, address, sizeof entry.address - 1);
  strncpy(entry.user, user, sizeof entry.user - 1);
  strncpy(entry.password, password, sizeof entry.password - 1);
  entry.port = port;
  entry.loginOption = 2;
  return entry;
}

class SiteConfiguration : public ::testing::Test {
 protected:
  // Members are built in the order of their declaration, so the program folder exists before
  // DefaultConfigFile() is asked for the path. Swapping the two lines would ask too early.
  TestProgramFolder folder;
  CString file = DefaultConfigFile();
};

TEST(LetterForm, BothFormsRoundTripEveryByte) {
  const uint8_t e5 = 0xE5;
  // Both forms write the low half of the byte first, as an offset from 'A'. Signed, 0xE5 is -27:
  // the remainder by 16 is -11, giving '6', and the quotient is -1, giving '@'. Unsigned, the
  // halves are 5 and 14, giving 'F' and 'O'.
  EXPECT_EQ(EncodeLettersSigned(&e5, 1), "6@");
  EXPECT_EQ(EncodeLettersUnsigned(&e5, 1), "FO");
  uint8_t all[256];
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
  // One decoder serves both forms: an offset below 'A' is simply negative, and -11 + 16 * -1 gives
  // -27, which is 0xE5 again as a byte.
  for (const CString& text : {EncodeLettersSigned(all, 256), EncodeLettersUnsigned(all, 256)}) {
    uint8_t back[256] = {};
    ASSERT_EQ(DecodeLetters(text, back, sizeof back), 256);
    EXPECT_EQ(memcmp(back, all, sizeof all), 0);
  }
  uint8_t small[2] = {};
  EXPECT_EQ(DecodeLetters("FOFOFO", small, 2), 2) << "decoding stops when the buffer is full";
  EXPECT_EQ(DecodeLetters("FOF", small, 2), 1) << "an odd last character is not a byte";
}

TEST_F(SiteConfiguration, SiteRecordRoundTripsThroughTheFile) {
  SiteInfo site;
  InitSiteInfo(site);
  EXPECT_EQ(ReadSiteInfo(site, file), 1) << "a missing file leaves the record as prepared";
  // Class 0 is the answer for a file that does not exist. A file whose record cannot be read gives
  // 1 instead, as the test of the older settings shows.
  EXPECT_EQ(GetSiteMarketClass(file), 0);
  strcpy(site.serverNames[0], "行情主站");
  strcpy(site.goldServerName, "黄金一号");
  strcpy(site.tradingServerName, "交易站点");
  site.randomFlags[1] = 1;
  site.goldRandomFlag = 1;
  // Reading gives class 1 to a site without a class and moves older settings not yet marked as
  // moved. Setting a class here, and settingsMigrated below, keeps both changes away, so the whole
  // records can be compared.
  site.classBytes[0] = 1;
  site.classBytes[6] = 8;
  strcpy(site.commonPassword, "密码Secret");
  site.settingsMigrated = 1;
  memset(site.unused3, 0xA5, sizeof site.unused3);  // bytes of the library come back as they were
  ASSERT_TRUE(WriteSiteInfo(site, file));

  SiteInfo read;
  InitSiteInfo(read);
  EXPECT_GT(ReadSiteInfo(read, file), 0);
  // Compares the raw records, so bytes behind the text terminators count too. It holds because
  // both records start from InitSiteInfo(), and because reading puts the common password back into
  // its field.
  EXPECT_EQ(memcmp(&read, &site, sizeof site), 0);
  // A class picks its own name field: 1 the first of serverNames, 8 the gold server, 7 the trading
  // server, while 9 has none and gives an empty name. Random flags follow the same scheme, so
  // class 2 reads randomFlags[1].
  EXPECT_EQ(GetClassServerName(read, 1), "行情主站");
  EXPECT_EQ(GetClassServerName(read, 8), "黄金一号");
  EXPECT_EQ(GetClassServerName(read, 7), "交易站点");
  EXPECT_EQ(GetClassServerName(read, 9), "");
  EXPECT_EQ(GetClassRandomFlag(read, 2), 1);
  EXPECT_EQ(GetClassRandomFlag(read, 8), 1);
  // The 9 combines the two class bytes set above, 1 and 8.
  EXPECT_EQ(GetSiteMarketClass(file), 9);

  // the value is stored in the signed letter form, never as plain text
  std::string text = ReadFileBytes(platform::NativePath(file));
  EXPECT_EQ(text.find("Secret"), std::string::npos);
  EXPECT_NE(text.find("[站点公共信息]"), std::string::npos);
}

// The passwords of the records never reach the file: they are kept in the
// user's secret store and come back on reading; an older file that holds
// one in letters is read as it is and loses it at its next write.
TEST_F(SiteConfiguration, PasswordsLiveInTheSecretStoreAndNotInTheFile) {
  // Reads the stored record directly, because ReadServerEntry() would fill the password in again
  // and hide what the file really holds. Section and key are both the server's name.
  auto rawServer = [&](const char* section) {
    ConnectInfo raw;
    memset(&raw, 0, sizeof raw);
    ReadIniBinary(section, section, &raw, ServerEntrySize, file);
    return std::string(raw.password);
  };
  auto rawSite = [&] {
    SiteInfo raw;
    memset(&raw, 0, sizeof raw);
    ReadIniBinary(SiteSection, SiteSection, &raw, sizeof raw, file);
    // The bars keep the three password fields apart, so a record with none of them reads as "||".
    return std::string(raw.commonPassword) + "|" + raw.settings.password + "|" + raw.olderSettings.password;
  };
  ASSERT_TRUE(WriteServerEntry(Server("行情一", "127.0.0.1", 7001, "trader", "登录pw1"), file));
  ASSERT_TRUE(WriteServerEntry(Server("行情二", "127.0.0.2", 7002, "trader", "pw2"), file));
  EXPECT_EQ(rawServer("行情一"), "");
  EXPECT_EQ(rawServer("行情二"), "");
  ConnectInfo entry;
  ASSERT_TRUE(ReadServerEntry("行情一", entry, 1, file));
  EXPECT_STREQ(entry.password, "登录pw1");
  EXPECT_STREQ(entry.user, "trader");
  ASSERT_TRUE(ReadServerEntry("行情二", entry, 1, file));
  EXPECT_STREQ(entry.password, "pw2");

  SiteInfo site;
  InitSiteInfo(site);
  // Marked as moved, so that reading does not replace the proxy settings, and their password, with
  // the empty older ones.
  site.settingsMigrated = 1;
  strcpy(site.commonPassword, "common");
  strcpy(site.settings.password, "proxy");
  ASSERT_TRUE(WriteSiteInfo(site, file));
  EXPECT_EQ(rawSite(), "||");
  SiteInfo read;
  InitSiteInfo(read);
  ASSERT_GT(ReadSiteInfo(read, file), 0);
  EXPECT_STREQ(read.commonPassword, "common");
  EXPECT_STREQ(read.settings.password, "proxy");

  // A file written before: the password in letters is read, then moved out.
  ConnectInfo old = Server("行情三", "127.0.0.3", 7003, "u", "old-pw");
  // Writing the record directly skips the step in which WriteServerEntry() takes the password out,
  // and so reproduces the older kind of file.
  ASSERT_TRUE(WriteIniBinary("行情三", "行情三", &old, ServerEntrySize, file));
  ASSERT_TRUE(ReadServerEntry("行情三", entry, 1, file));
  EXPECT_STREQ(entry.password, "old-pw");
  // The entry just read still carries the password, so writing it back moves it to the secret
  // store and leaves the field in the file empty.
  ASSERT_TRUE(WriteServerEntry(entry, file));
  EXPECT_EQ(rawServer("行情三"), "");
  ASSERT_TRUE(ReadServerEntry("行情三", entry, 1, file));
  EXPECT_STREQ(entry.password, "old-pw");

  // A password cleared is forgotten; another profile keeps its own.
  ASSERT_TRUE(WriteServerEntry(Server("行情二", "127.0.0.2", 7002, "trader", ""), file));
  ASSERT_TRUE(ReadServerEntry("行情二", entry, 1, file));
  EXPECT_STREQ(entry.password, "");
  // The second file has a server of the same name with another password. Both must survive, so a
  // secret has to be kept per file as well as per server name.
  CString other = folder.Windows() + "Other.ini";
  ASSERT_TRUE(WriteServerEntry(Server("行情一", "127.0.0.9", 7009, "other", "elsewhere"), other));
  ASSERT_TRUE(ReadServerEntry("行情一", entry, 1, file));
  EXPECT_STREQ(entry.password, "登录pw1");
  ASSERT_TRUE(ReadServerEntry("行情一", entry, 1, other));
  EXPECT_STREQ(entry.password, "elsewhere");
  // "pw" occurs in all three server passwords written to this file, so one search covers them as
  // plain text. The letter form is covered by the direct reads above.
  EXPECT_EQ(ReadFileBytes(platform::NativePath(file)).find("pw"), std::string::npos);
}

TEST_F(SiteConfiguration, ReadingMovesTheOlderSettingsOnceAndGivesAClass) {
  SiteInfo site;
  InitSiteInfo(site);
  strcpy(site.olderSettings.user, "proxyuser");
  strcpy(site.olderSettings.address, "127.0.0.1");
  site.olderSettings.port = 3128;
  site.olderSettings.type = 2;
  ASSERT_TRUE(WriteSiteInfo(site, file));
  SiteInfo read;
  InitSiteInfo(read);
  ASSERT_GT(ReadSiteInfo(read, file), 0);
  // The unary plus passes a promoted copy of the number instead of a reference to the record's
  // field. A byte then also prints as a number when the check fails.
  EXPECT_EQ(+read.settingsMigrated, 1);
  EXPECT_STREQ(read.settings.user, "proxyuser");
  EXPECT_STREQ(read.settings.address, "127.0.0.1");
  EXPECT_EQ(+read.settings.port, 3128);
  EXPECT_EQ(+read.settings.type, 2);
  EXPECT_EQ(+read.classBytes[0], 1) << "a site of no class is a quote site";
  EXPECT_EQ(GetSiteMarketClass(file), 1);
  // A null value deletes the key, so the file is still there but its site record is gone.
  WritePrivateProfileStringA(SiteSection, SiteSection, nullptr, file);
  EXPECT_EQ(GetSiteMarketClass(file), 1) << "an unreadable record counts as class 1";
}

TEST_F(SiteConfiguration, ServersOfAClassAndTheirRotation) {
  ASSERT_TRUE(WriteServerEntry(Server("行情一", "127.0.0.1", 7001), file));
  ASSERT_TRUE(WriteServerEntry(Server("期货一", "127.0.0.2", 7002), file));
  ASSERT_TRUE(WriteServerEntry(Server("行情二", "127.0.0.3", 7003), file));
  ASSERT_TRUE(WriteServerEntry(Server("行情代理", "127.0.0.4", 7004), file));
  ASSERT_TRUE(WriteServerEntry(Server("行情三", "127.0.0.5", 7005), file));
  // a section whose stored name is of another class than its section name
  ConnectInfo odd = Server("期货二", "127.0.0.6", 7006);
  // WriteServerEntry() takes the section from the entry's name, so only a direct write can make
  // the two differ.
  WriteIniBinary("行情四", "行情四", &odd, ServerEntrySize, file);
  SiteInfo site;
  // Gives the file a site section, which the listing has to pass over.
  InitSiteInfo(site);
  WriteSiteInfo(site, file);

  CStringArray names;
  // The stored name decides the class, not the section name. Section 行情四 holds 期货二, so it is
  // missing from class 1 and is the second server of class 2. Names come in the order they were
  // written.
  ASSERT_EQ(ListServers(names, 1, file), 3);
  EXPECT_EQ(names[0], "行情一");
  EXPECT_EQ(names[1], "行情二");
  EXPECT_EQ(names[2], "行情三");
  EXPECT_EQ(ListServers(names, 2, file), 2);
  EXPECT_EQ(ListServers(names, AnyServerClass, file), 5) << "every server, never the site or a proxy";
  EXPECT_EQ(ListServers(names, 9, file), 0);

  ConnectInfo entry;
  // The server after 行情一 in the file is 期货一, but the rotation stays within the class and goes on
  // to 行情二.
  ASSERT_TRUE(NextServer("行情一", entry, 1, file));
  EXPECT_STREQ(entry.address, "127.0.0.3");
  ASSERT_TRUE(NextServer("行情三", entry, 1, file)) << "the last wraps to the first";
  EXPECT_STREQ(entry.address, "127.0.0.1");
  EXPECT_FALSE(NextServer("行情代理", entry, 1, file)) << "a proxy section is no server";
  EXPECT_FALSE(NextServer("外汇一", entry, 1, file));
  ASSERT_TRUE(ChooseRandomServer(entry, 2, file));
  // Four bytes are the two characters 期货 in GBK, so either server of class 2 passes.
  EXPECT_EQ(strncmp(entry.name, "期货", 4), 0);
  EXPECT_FALSE(ChooseRandomServer(entry, 4, file));
  // Choices made one after another spread over the class's servers.
  std::set<std::string> chosen;
  // With even and independent choices, the chance that 64 of them miss one of three servers is
  // about 3 * (2/3)^64, or 2 in 100 billion, so the check does not fail by bad luck.
  for (int i = 0; i < 64; ++i) {
    ASSERT_TRUE(ChooseRandomServer(entry, 1, file));
    chosen.insert(entry.name);
  }
  EXPECT_EQ(chosen.size(), 3u) << "64 choices in a row took only some of the three servers";
}

TEST_F(SiteConfiguration, CurrentServerWithItsOwnOrTheCommonLogin) {
  ASSERT_TRUE(WriteServerEntry(Server("黄金一号", "127.0.0.9", 7009, "owner", "ownpass"), file));
  ConnectInfo record;
  memset(&record, 0, sizeof record);
  EXPECT_FALSE(ReadCurrentServer(record, 8, nullptr, file)) << "no site record yet";
  // Creates the site record if there is none and enters the server's name for class 8.
  // ReadCurrentServer() then follows that name to the server's entry.
  ASSERT_TRUE(SetCurrentServer("黄金一号", 8, file));
  ASSERT_TRUE(ReadCurrentServer(record, 8, nullptr, file));
  EXPECT_STREQ(record.address, "127.0.0.9");
  EXPECT_EQ(+record.port, 7009);
  EXPECT_STREQ(record.user, "owner");
  EXPECT_EQ(+record.loginOption, 2);

  SiteInfo site;
  InitSiteInfo(site);
  // Loads the stored record first, so that the copy in memory still names the gold server. The
  // common login set below is never written; it takes effect through the pointer passed to
  // ReadCurrentServer().
  ReadSiteInfo(site, file);
  site.commonLogin = 1;
  strcpy(site.commonUser, "common");
  strcpy(site.commonPassword, "commonpass");
  site.commonOption = 7;
  ASSERT_TRUE(ReadCurrentServer(record, 8, &site, file));
  EXPECT_STREQ(record.user, "common");
  EXPECT_STREQ(record.password, "commonpass");
  EXPECT_EQ(+record.loginOption, 7);

  // without a file the record's own address and port decide
  CString missing = folder.Windows() + "none.ini";
  memset(&record, 0, sizeof record);
  EXPECT_FALSE(ReadCurrentServer(record, 1, nullptr, missing));
  strcpy(record.address, "127.0.0.1");
  record.port = 80;
  EXPECT_TRUE(ReadCurrentServer(record, 1, nullptr, missing));
}

TEST_F(SiteConfiguration, ConfigBaseAndTheInformationSite) {
  CQVConfigBase config;
  EXPECT_EQ(config.GetFileName(), file);
  EXPECT_EQ(KeyPrefix(), "Socket/Http/Https");
  config.WriteInt("节", "数", -5);
  EXPECT_EQ(config.ReadInt("节", "数", 0), -5);
  config.WriteString("节", "文", "行情");
  EXPECT_EQ(config.ReadString("节", "文"), "行情");
  const uint8_t bytes[] = {0x00, 0x7F, 0x80, 0xFF};
  config.WriteBinary("节", "值", bytes, 4);
  // Low half first in the unsigned form: 0x7F gives 'P' and 'H', 0x80 gives 'A' and 'I'. The
  // signed form would turn 0xFF into "@A" instead of "PP".
  EXPECT_EQ(config.ReadString("节", "值"), "AAPHAIPP");
  std::vector<uint8_t> back;
  ASSERT_TRUE(config.ReadBinary("节", "值", back));
  EXPECT_EQ(back, std::vector<uint8_t>(bytes, bytes + 4));
  EXPECT_FALSE(config.ReadBinary("节", "无", back));

  HttpServer server;
  EXPECT_EQ(ReadHttpServer(InfoSiteSection, server, -1, file), -1);
  // The information section only names the current server's section. The entries are in that
  // section, under keys that end in their index.
  WritePrivateProfileStringA(InfoSiteSection, "Socket/Http/Https_Cur_Server", "资讯服务器", file);
  WritePrivateProfileStringA("资讯服务器", "Socket/Http/Https_Name0", "本机", file);
  WritePrivateProfileStringA("资讯服务器", "Socket/Http/Https_Address0", "127.0.0.1:8080", file);
  WritePrivateProfileStringA("资讯服务器", "Socket/Http/Https_HttpVirtualPath0", "news/", file);
  // With -1 as the index asked for, the result is the index of the entry found, here 0, or -1 if
  // there is none, as above.
  ASSERT_EQ(ReadHttpServer(InfoSiteSection, server, -1, file), 0);
  EXPECT_EQ(server.name, "本机");
  EXPECT_EQ(server.address, "127.0.0.1:8080");
  EXPECT_EQ(server.virtualPath, "news/");
  // No port key was written, so the default stands. The 8080 in the address stays part of the
  // address text and is not taken as the port.
  EXPECT_EQ(server.port, DefaultHttpPort);
}

}  // namespace
