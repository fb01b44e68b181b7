// Update settings and the update file list: version comparison, the rules
// of "UpdateFiles.xml", the choice of files and the settings of a run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "UpdateHelpers.h"
#include "UpdateLists.h"
#include "UpdateSecurity.h"
#include "support.h"

using namespace updtest;

namespace {

// A version is read as a number and compared in thousandths: 1.05 is 1050 and 1.1 is 1100, while
// 1.10 equals 1.1. Text that is no number counts as 0, and 1.0001 and 1.0002 both come to 1000, so
// neither is newer.
TEST(Versions, CompareAsNumbersTimesAThousand) {
  struct Case {
    const char* local;
    const char* server;
    // True only if the server's version is strictly higher; equal versions need no update.
    bool newer;
  } cases[] = {
      {"1.05", "1.1", true},       {"1.1", "1.05", false}, {"1.10", "1.1", false},
      {"1.1", "1.10", false},      {"", "0.001", true},    {"", "", false},
      {"abc", "1", true},          {"2", "abc", false},    {"1.2", "1.20", false},
      {"1.0001", "1.0002", false},  // below a thousandth
  };
  for (const Case& c : cases) EXPECT_EQ(c.newer, IsNewerVersion(c.local, c.server)) << c.local << " -> " << c.server;
}

class ListTest : public ::testing::Test {
 protected:
  // Each call overwrites the same file, so a list has to be loaded before the next one is written.
  // The path comes back in the Windows form the loader takes.
  std::string Write(const std::string& xml) {
    std::string path = dir.File("UpdateFiles.xml");
    testsupport::WriteFile(path, xml);
    return Win(path);
  }
  TempDir dir;
};

TEST_F(ListTest, CatalogsItemsAndTheirFolders) {
  // Five elements give four entries. Only a catalog of type 2 puts its name before the file as a
  // folder: "Other\" of type 1 and the name of the folder element are dropped. Of several items in
  // one catalog only the first counts.
  std::string path = Write(
      "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<catalogs>\n"
      " <catalog type=\"2\" name=\"Setting\\\"><item name=\"a.ini\" updatedate=\"2014-05-03\"/>"
      "<item name=\"ignored.ini\" updatedate=\"x\"/></catalog>\n"
      " <catalog type=\"1\" name=\"Other\\\"><item name=\"b.dll\" updatedate=\"2014-06-01\"/></catalog>\n"
      " <folder type=\"2\" name=\"X\\\"><item name=\"c.exe\"/></folder>\n"
      " <catalog type=\"2\" name=\"Setting\\\"><other name=\"no.txt\"/></catalog>\n"
      " <catalog><item name=\"新版.txt\" updatedate=\"1\" size=\"12\" "
      "md5=\"0123456789ABCDEF0123456789abcdef\"/></catalog>\n"
      "</catalogs>\n");
  UpdateFileList list;
  ASSERT_TRUE(LoadUpdateFileList(&list, kNewList, path.c_str()));
  ASSERT_EQ(4u, list.newEntries.size());  // a catalog without an item names no file
  struct Expect {
    const char* catalog;
    const char* name;
    const char* date;
  } expect[] = {
      {"Setting\\", "a.ini", "2014-05-03"}, {"", "b.dll", "2014-06-01"}, {"", "c.exe", ""}, {"", "新版.txt", "1"}};
  // The entries keep the order of the document, and an attribute that is missing leaves an empty
  // string.
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(expect[i].catalog, list.newEntries[i]->catalog);
    EXPECT_EQ(expect[i].name, list.newEntries[i]->name);
    EXPECT_EQ(expect[i].date, list.newEntries[i]->updatedate);
  }
  EXPECT_EQ(12, list.newEntries[3]->size);
  // The digest is stored in lower case whatever the list has, so that it can be compared as text.
  EXPECT_EQ("0123456789abcdef0123456789abcdef", list.newEntries[3]->md5);
  // A size that is not given is -1, which keeps it apart from a file listed with 0 bytes.
  EXPECT_EQ(-1, list.newEntries[0]->size);
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  // Reserving the full length first avoids growing the string again and again for 300,000
  // repetitions. The count must not be negative, as the cast would make it huge.
  out.reserve(s.size() * (size_t)n);
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// One bad entry refuses the whole document instead of being passed over, so a run never works from
// part of a list.
TEST_F(ListTest, RefusedDocuments) {
  struct Case {
    const char* what;
    // Names are compared without regard to case and to the direction of slashes: "Update.INI" is
    // still the settings file, and "setting/A.ini" is the same destination as "Setting\" with
    // "a.ini". The 300,000 open elements would exhaust the stack of a parser that recursed without
    // a limit.
    std::string xml;
  } cases[] = {
      {"another first element", "<files><catalog><item name=\"a\"/></catalog></files>"},
      {"not XML", "<catalogs><catalog>"},
      {"empty file", ""},
      {"a folder going up", "<catalogs><catalog type=\"2\" name=\"..\\\"><item name=\"a\"/></catalog></catalogs>"},
      {"an absolute folder", "<catalogs><catalog type=\"2\" name=\"\\etc\\\"><item name=\"a\"/></catalog></catalogs>"},
      {"a folder without backslash",
       "<catalogs><catalog type=\"2\" name=\"Setting\"><item name=\"a\"/></catalog></catalogs>"},
      {"a name going up", "<catalogs><catalog><item name=\"..\\..\\x.exe\"/></catalog></catalogs>"},
      {"a drive", "<catalogs><catalog><item name=\"C:\\x.exe\"/></catalog></catalogs>"},
      {"a bad size", "<catalogs><catalog><item name=\"a\" size=\"-1\"/></catalog></catalogs>"},
      {"a bad digest", "<catalogs><catalog><item name=\"a\" md5=\"xyz\"/></catalog></catalogs>"},
      {"the update settings as a file", "<catalogs><catalog><item name=\"Update.INI\"/></catalog></catalogs>"},
      {"the file list as a file", "<catalogs><catalog><item name=\"updatefiles.xml\"/></catalog></catalogs>"},
      {"the update key as a file", "<catalogs><catalog><item name=\"Update.pub\"/></catalog></catalogs>"},
      {"the security settings as a file", "<catalogs><catalog><item name=\"security.ini\"/></catalog></catalogs>"},
      {"one destination twice",
       "<catalogs><catalog type=\"2\" name=\"Setting\\\"><item name=\"a.ini\"/></catalog>"
       "<catalog><item name=\"setting/A.ini\"/></catalog></catalogs>"},
      {"nesting past the limit", "<catalogs>" + Repeat("<x>", 40) + Repeat("</x>", 40) + "</catalogs>"},
      {"300,000 levels", "<catalogs>" + Repeat("<x>", 300000) + "</catalogs>"},
      {"a file over the size cap",
       "<catalogs>" + Repeat("<catalog><item name=\"a\"/></catalog><!--" + std::string(1000, 'p') + "-->", 5000) +
           "</catalogs>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UpdateFileList list;
    EXPECT_FALSE(LoadUpdateFileList(&list, kNewList, Write(c.xml).c_str()));
    // Some of these documents hold a valid entry before the one that is refused, so the entries
    // read up to then have to be dropped as well.
    EXPECT_TRUE(list.newEntries.empty());
  }
  UpdateFileList list;
  // A null path and a missing file are failures, unlike the empty catalogs element below, which is
  // a valid list that names nothing.
  EXPECT_FALSE(LoadUpdateFileList(&list, kNewList, nullptr));
  EXPECT_FALSE(LoadUpdateFileList(&list, kNewList, Win(dir.File("missing.xml")).c_str()));
  EXPECT_TRUE(LoadUpdateFileList(&list, kNewList, Write("<catalogs/>").c_str()));
  // Nesting as deep as the limit, comments and quoted '<' and '>' pass; the
  // local list may name the settings files (it is only compared).
  std::string deep = "<catalogs><catalog><item name=\"a>b\" updatedate=\"<\"/></catalog><!-- <x><x> -->" +
                     Repeat("<x>", 30) + Repeat("</x>", 30) + "</catalogs>";
  EXPECT_TRUE(LoadUpdateFileList(&list, kNewList, Write(deep).c_str()));
  // The nested elements and the comment add no entry; only the item "a>b" does.
  EXPECT_EQ(1u, list.newEntries.size());
  EXPECT_TRUE(LoadUpdateFileList(&list, kOldList,
                                 Write("<catalogs><catalog><item name=\"update.ini\"/></catalog></catalogs>").c_str()));
}

TEST_F(ListTest, FilesAreChosenByKeyAndStampAsText) {
  UpdateFileList list;
  ASSERT_TRUE(LoadUpdateFileList(&list, kOldList,
                                 Write("<catalogs>"
                                       "<catalog><item name=\"same.exe\" updatedate=\"2014-05-03\"/></catalog>"
                                       "<catalog><item name=\"same.exe\" updatedate=\"1999\"/></catalog>"
                                       "<catalog><item name=\"older.dll\" updatedate=\"2014-05-03\"/></catalog>"
                                       "<catalog><item name=\"month.dll\" updatedate=\"2014-5-01\"/></catalog>"
                                       "<catalog><item name=\"gone.dll\" updatedate=\"1\"/></catalog>"
                                       "</catalogs>")
                                     .c_str()));
  // Five catalogs give four keys, as same.exe stands there twice. The local list puts up with
  // that, while a new list that names one destination twice is refused.
  EXPECT_EQ(4u, list.oldEntries.size());
  EXPECT_EQ("2014-05-03", list.oldEntries["same.exe"]->updatedate);  // the first of a key stays
  // Loaded into the same object, since the old entries have to stay for the comparison below.
  ASSERT_TRUE(LoadUpdateFileList(&list, kNewList,
                                 Write("<catalogs>"
                                       "<catalog><item name=\"same.exe\" updatedate=\"2014-05-03\"/></catalog>"
                                       "<catalog><item name=\"older.dll\" updatedate=\"2014-05-04\"/></catalog>"
                                       "<catalog><item name=\"month.dll\" updatedate=\"2014-10-01\"/></catalog>"
                                       "<catalog type=\"2\" name=\"Setting\\\"><item name=\"same.exe\"/></catalog>"
                                       "</catalogs>")
                                     .c_str()));
  // Equal stamps skip; a later one is fetched; "2014-10" sorts before
  // "2014-5" as text and is skipped; another folder is another file.
  const bool expected[] = {false, true, false, true};
  // The walk goes over the new list alone, so gone.dll, which only the local list has, is not
  // looked at.
  for (size_t i = 0; i < 4; ++i) {
    const UpdateEntry* fresh = nullptr;
    // Returns the local entry with the same key, or null, and hands out the new entry through the
    // pointer. For Setting\same.exe there is no local entry, and the file is fetched although it
    // has no date.
    const UpdateEntry* old = FindOldEntry(list, i, &fresh);
    ASSERT_NE(nullptr, fresh);
    EXPECT_EQ(expected[i], NeedsDownload(*fresh, old)) << fresh->Key();
  }
  const UpdateEntry* none = nullptr;
  // Past the end both pointers are null. That differs from a file without a local counterpart,
  // where only the old entry is missing.
  EXPECT_EQ(nullptr, FindOldEntry(list, 4, &none));
  EXPECT_EQ(nullptr, none);
  // The folder's backslash turns into a slash, and the parts are joined to a base that already
  // ends in one.
  EXPECT_EQ("http://h/u/Setting/same.exe", EntryUrl("http://h/u/", *list.newEntries[3]));
}

TEST(EntryUrls, BackslashesBecomeSlashesButNotTrailBytes) {
  UpdateEntry e;
  e.catalog = "数据\\";  // GBK: the trail byte of some characters is 0x5C
  e.name = "表\\x.txt";
  std::string url = EntryUrl("http://h/", e);
  EXPECT_EQ("http://h/数据/表/x.txt", url.substr(0, 9) + url.substr(9));
  UpdateEntry trail;
  trail.name = "\x95\x5C.txt";  // a character whose trail byte is a backslash
  // Replacing every 0x5C byte would break this character in two. The text has to be walked
  // character by character, so that a byte after a GBK lead byte is left alone.
  EXPECT_EQ("http://h/\x95\x5C.txt", EntryUrl("http://h/", trail));
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitHelperLibrary();
    InitUpdatePaths(Win(dir.Path()).c_str());
    // The folder for the copies fetched from the server. The tests write into it directly in place
    // of a download.
    MakeFolders(dir.File("TempUpdate"));
    // The settings are one object shared by all tests, so what an earlier test read has to be
    // cleared.
    TheUpdateSettings().Reset();
  }
  void TearDown() override { ShutdownHelperLibrary(); }
  TempDir dir;
};

TEST_F(SettingsTest, ServerCopyGivesTheNewVersionAndTheLocalOneTheClient) {
  // The installed copy in the program folder, which supplies the current version and the name of
  // the client program.
  testsupport::WriteFile(dir.File("update.ini"), "[Update]\r\nVERSION=1.05\r\nAppName=Corvane.exe\r\n");
  testsupport::WriteFile(dir.File("TempUpdate/update.ini"),
                         "[Update]\r\nVERSION=1.1\r\nIP=http://127.0.0.1:8/up\r\nConstraint=1\r\n"
                         "HistoryLogFile=history.txt\r\nAppName=..\\..\\bin\\sh\r\n");
  UpdateSettings& s = TheUpdateSettings();
  ASSERT_TRUE(s.Read());
  EXPECT_EQ("1.05", s.CurrentVersion());
  EXPECT_EQ("1.1", s.NewVersion());
  // The address in the file has no slash at its end; one is added, so that file names can be
  // appended directly.
  EXPECT_EQ("http://127.0.0.1:8/up/", s.ServerUrl());
  EXPECT_TRUE(s.Constraint());
  EXPECT_EQ("history.txt", s.HistoryLogFile());
  EXPECT_EQ("Corvane.exe", s.ClientProgram());  // never the server's choice
  EXPECT_EQ(kResultNotFinished, s.Result());

  // A missing text is no lasting failure: the same call succeeds below once the file is in the
  // temporary folder, without another Read.
  EXPECT_FALSE(s.ReadHistoryText());  // not downloaded
  testsupport::WriteFile(dir.File("TempUpdate/history.txt"), "v1.1: 修正");
  EXPECT_TRUE(s.ReadHistoryText());
  EXPECT_STREQ("v1.1: 修正", s.HistoryText());
}

TEST_F(SettingsTest, DefaultsAndServerNamesOutsideTheInstall) {
  testsupport::WriteFile(dir.File("TempUpdate/update.ini"),
                         "[Update]\r\nVERSION=2\r\nHistoryLogFile=..\\..\\secret.txt\r\nAppName=Corvane.exe\r\n");
  UpdateSettings& s = TheUpdateSettings();
  ASSERT_TRUE(s.Read());
  // No local update.ini exists here and the server's copy has no IP, so the built-in address is
  // used.
  EXPECT_EQ(kDefaultServerUrl, s.ServerUrl());
  EXPECT_FALSE(s.Constraint());
  EXPECT_EQ("", s.HistoryLogFile());  // would leave the temporary folder
  EXPECT_EQ("", s.ClientProgram());   // no local name, and not installed
  EXPECT_FALSE(s.ReadHistoryText());
  testsupport::WriteFile(dir.File("Corvane.exe"), "x");
  // With a file of that name now in the program folder, reading the same settings again yields the
  // client program.
  ASSERT_TRUE(s.Read());
  EXPECT_EQ("Corvane.exe", s.ClientProgram());
}

// With the update key installed, the file list is fetched with its
// signature and kept only when it verifies.
TEST_F(SettingsTest, WithTheUpdateKeyOnlyASignedListIsKept) {
  // Two key pairs: the one in keys belongs to the installed public key, the other makes a
  // signature that is well formed but wrong.
  TempDir keys, server;
  ASSERT_TRUE(MakeSigningKey(keys.Path()) && MakeSigningKey(server.Path())) << "openssl failed";
  const std::string list = "<catalogs><catalog><item name=\"Corvane.exe\" updatedate=\"2\"/></catalog></catalogs>";
  testsupport::WriteFile(server.File("UpdateFiles.xml"), list);
  Nginx nginx;
  ASSERT_TRUE(nginx.Start(server.Path())) << "nginx did not start";
  testsupport::WriteFile(dir.File("TempUpdate/update.ini"), "[Update]\r\nVERSION=2\r\nIP=" + nginx.Url("/") + "\r\n");
  UpdateSettings& s = TheUpdateSettings();
  // Read has to come first, as it takes from the settings the address that FetchFiles downloads
  // from.
  ASSERT_TRUE(s.Read());
  std::string fetched = dir.File("TempUpdate/UpdateFiles.xml");
  // Signs the list as it is on the server at that moment, so a change to the list afterwards makes
  // the signature wrong until this is called again.
  auto signWith = [&](const std::string& keyFolder) {
    testsupport::WriteFile(server.File("UpdateFiles.xml.sig"), SignFile(keyFolder, server.File("UpdateFiles.xml")));
  };
  // No key: as before, no signature asked for.
  EXPECT_TRUE(s.FetchFiles());
  EXPECT_EQ(std::string::npos, nginx.AccessLog().find(".sig"));
  // Removes the unsigned copy, so that the checks for a missing file below speak of the later
  // fetches.
  unlink(fetched.c_str());

  // The presence of update.pub in the program folder is what turns the signature check on.
  CopyProgram(keys.File("key.pub"), dir.File("update.pub"));
  EXPECT_FALSE(s.FetchFiles());  // the server has no signature
  EXPECT_NE(0, access(fetched.c_str(), F_OK));
  signWith(server.Path());  // signed with another key
  EXPECT_FALSE(s.FetchFiles());
  EXPECT_NE(0, access(fetched.c_str(), F_OK));
  signWith(keys.Path());
  ASSERT_TRUE(s.FetchFiles());
  EXPECT_EQ(list, testsupport::ReadFile(fetched));
  // The signature is kept beside the list, so the pair can be checked again later.
  EXPECT_EQ(kSignatureValid, CheckUpdateSignature(Win(fetched), Win(fetched) + ".sig"));
  // One byte changed after signing.
  testsupport::WriteFile(server.File("UpdateFiles.xml"), list + " ");
  // The added space leaves the list valid as XML, so only the signature can refuse it. The copy
  // from the successful fetch is still there before this call and has to be gone after it.
  EXPECT_FALSE(s.FetchFiles());
  EXPECT_NE(0, access(fetched.c_str(), F_OK));
  // A key file that is no key refuses everything.
  testsupport::WriteFile(server.File("UpdateFiles.xml"), list);
  // The list is back to its signed bytes and the signature still fits it, so the key file is the
  // only thing wrong. It must not be treated like a missing key, which would drop the check.
  testsupport::WriteFile(dir.File("update.pub"), "not a key");
  EXPECT_FALSE(s.FetchFiles());
}

}  // namespace
