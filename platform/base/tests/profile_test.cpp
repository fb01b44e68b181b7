#include <windows.h>
#include <string>
#include <vector>
#include "platform/profiles.h"
#include "test_util.h"

namespace {

// A file with the awkward parts of real ini files: blanks, comments, a
// quoted value, CRLF endings, a second section of the same name, GBK text.
const char kSample[] =
    "; settings\r\n"
    "[Server]\r\n"
    "Host = 10.0.0.1 \r\n"
    "Port=8080\r\n"
    "Quoted=\"  padded  \"\r\n"
    ";Hidden=1\r\n"
    "Empty=\r\n"
    "Name=黄金\r\n"
    "\r\n"
    "[Other]\r\n"
    "Port=1\r\n"
    "[server]\r\n"
    "Port=9999\r\n";

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = dir_ / "app.ini";
    WriteFileBytes(file_, kSample);
  }
  std::string Get(const char* sec, const char* key, const char* def = "<def>", DWORD size = 256) {
    std::vector<char> buf(size + 1, '#');
    DWORD n = GetPrivateProfileStringA(sec, key, def, buf.data(), size, file_.c_str());
    EXPECT_EQ(strlen(buf.data()), n);
    return std::string(buf.data(), n);
  }
  TempDir dir_;
  std::string file_;
};

TEST_F(ProfileTest, ReadsWithWindowsRules) {
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"Server", "Host", "10.0.0.1"},      // blanks trimmed on both sides
      {"SERVER", "port", "8080"},          // names without regard to case, first section wins
      {"Server", "Quoted", "  padded  "},  // one pair of quotes removed, inside kept
      {"Server", "Empty", ""},             // present but empty: not the default
      {"Server", ";Hidden", "<def>"},      // a comment is not a key
      {"Server", "Missing", "<def>"},      // missing key
      {"Nowhere", "Port", "<def>"},        // missing section
      {"Other", "Port", "1"},
      {"Server", "Name", "黄金"},  // GBK bytes come back unchanged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(c.expected, Get(c.section, c.key));
  }
}

TEST_F(ProfileTest, MissingFileGivesDefaultWithTrailingBlanksTrimmed) {
  std::string missing = dir_ / "none.ini";
  char buf[32];
  DWORD n = GetPrivateProfileStringA("S", "K", "dflt  ", buf, sizeof buf, missing.c_str());
  EXPECT_EQ(4u, n);
  EXPECT_STREQ("dflt", buf);
  EXPECT_EQ((UINT)-7, GetPrivateProfileIntA("S", "K", -7, missing.c_str()));
  n = GetPrivateProfileStringA("S", "K", nullptr, buf, sizeof buf, missing.c_str());
  EXPECT_EQ(0u, n);
  EXPECT_STREQ("", buf);
}

TEST_F(ProfileTest, TruncatesToBufferSizeLessOne) {
  struct Case {
    DWORD size;
    const char* expected;
  } cases[] = {{1, ""}, {2, "8"}, {4, "808"}, {5, "8080"}, {6, "8080"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(c.expected, Get("Server", "Port", "", c.size));
  }
  // Never half a double-byte character.
  EXPECT_EQ("黄", Get("Server", "Name", "", 4));
  EXPECT_EQ("黄", Get("Server", "Name", "", 3));
}

TEST_F(ProfileTest, ListsSectionsAndKeysAsDoubleZeroLists) {
  char buf[256];
  DWORD n = GetPrivateProfileSectionNamesA(buf, sizeof buf, file_.c_str());
  EXPECT_EQ(std::string("Server\0Other\0server\0", 20), std::string(buf, n));
  EXPECT_EQ(0, buf[n]);

  n = GetPrivateProfileStringA("Server", nullptr, "", buf, sizeof buf, file_.c_str());
  EXPECT_EQ(std::string("Host\0Port\0Quoted\0Empty\0Name\0", 28), std::string(buf, n));

  // A list that does not fit ends in two zeros and reports size - 2.
  char small[8];
  memset(small, '#', sizeof small);
  n = GetPrivateProfileSectionNamesA(small, sizeof small, file_.c_str());
  EXPECT_EQ(6u, n);
  EXPECT_EQ(std::string("Server\0\0", 8), std::string(small, 8));

  n = GetPrivateProfileSectionA("Other", buf, sizeof buf, file_.c_str());
  EXPECT_EQ(std::string("Port=1\0", 7), std::string(buf, n));
}

TEST_F(ProfileTest, ReadsIntegers) {
  WriteFileBytes(file_, "[N]\nplain=42\nneg=-5\nlead=  12abc\nword=abc\nbig=4294967295\n");
  struct Case {
    const char* key;
    UINT expected;
  } cases[] = {{"plain", 42}, {"neg", (UINT)-5}, {"lead", 12}, {"word", 0}, {"big", 4294967295u}, {"none", 77}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(c.expected, GetPrivateProfileIntA("N", c.key, 77, file_.c_str()));
  }
}

TEST_F(ProfileTest, WritesKeepUntouchedLinesByteForByte) {
  ASSERT_TRUE(WritePrivateProfileStringA("server", "PORT", "81", file_.c_str()));
  std::string expected = kSample;
  // Only the first [Server]'s Port line changes; the stored key spelling stays.
  expected.replace(expected.find("Port=8080"), 9, "Port=81");
  EXPECT_EQ(expected, ReadFileBytes(file_));

  // A new key goes after the section's last non-blank line, in the file's
  // own line ending.
  ASSERT_TRUE(WritePrivateProfileStringA("Server", "New", "v", file_.c_str()));
  std::string withNew = expected;
  withNew.insert(withNew.find("\r\n\r\n[Other]") + 2, "New=v\r\n");
  EXPECT_EQ(withNew, ReadFileBytes(file_));

  // A new section goes at the end.
  ASSERT_TRUE(WritePrivateProfileStringA("区段", "键", "值", file_.c_str()));
  EXPECT_EQ(withNew + "[区段]\r\n键=值\r\n", ReadFileBytes(file_));
  EXPECT_EQ("值", Get("区段", "键"));
}

TEST_F(ProfileTest, DeletesKeysAndSections) {
  ASSERT_TRUE(WritePrivateProfileStringA("Server", "Quoted", nullptr, file_.c_str()));
  EXPECT_EQ("<def>", Get("Server", "Quoted"));
  EXPECT_EQ(std::string::npos, ReadFileBytes(file_).find("Quoted"));

  ASSERT_TRUE(WritePrivateProfileStringA("Other", nullptr, nullptr, file_.c_str()));
  std::string after = ReadFileBytes(file_);
  EXPECT_EQ(std::string::npos, after.find("[Other]"));
  EXPECT_NE(std::string::npos, after.find("[server]\r\nPort=9999\r\n"));
  // Deleting what is not there changes nothing and succeeds.
  ASSERT_TRUE(WritePrivateProfileStringA("Nowhere", "k", nullptr, file_.c_str()));
  EXPECT_EQ(after, ReadFileBytes(file_));
}

TEST_F(ProfileTest, SectionsMoveToTheEndInTheOrderNamedByteForByte) {
  // "server" names the first of the two sections of that name; a name that
  // is no section is passed over.
  const LPCSTR order[] = {"Other", "Missing", "server"};
  ASSERT_TRUE(PlatformMoveProfileSectionsToEnd(file_.c_str(), order, 3));
  EXPECT_EQ(
      "; settings\r\n"
      "[server]\r\nPort=9999\r\n"
      "[Other]\r\nPort=1\r\n"
      "[Server]\r\nHost = 10.0.0.1 \r\nPort=8080\r\nQuoted=\"  padded  \"\r\n;Hidden=1\r\nEmpty=\r\nName=黄金\r\n\r\n",
      ReadFileBytes(file_));
  std::string lf = dir_ / "lf.ini";
  WriteFileBytes(lf, "[A]\nk=1\n[B]\nx=3");  // the last line has no ending
  const LPCSTR first[] = {"B"};
  ASSERT_TRUE(PlatformMoveProfileSectionsToEnd(lf.c_str(), first, 1));
  EXPECT_EQ("[A]\nk=1\n[B]\nx=3\n", ReadFileBytes(lf));
  const LPCSTR none[] = {"Z"};
  std::string before = ReadFileBytes(lf);
  EXPECT_TRUE(PlatformMoveProfileSectionsToEnd(lf.c_str(), none, 1));
  EXPECT_EQ(before, ReadFileBytes(lf));
  EXPECT_FALSE(PlatformMoveProfileSectionsToEnd(nullptr, none, 1));
}

TEST_F(ProfileTest, WriteCreatesFileButNotFolder) {
  std::string fresh = dir_ / "new.ini";
  ASSERT_TRUE(WritePrivateProfileStringA("A", "k", "1", fresh.c_str()));
  EXPECT_EQ("[A]\r\nk=1\r\n", ReadFileBytes(fresh));

  std::string lf = dir_ / "lf.ini";
  WriteFileBytes(lf, "[A]\nk=1");  // LF endings, no final newline
  ASSERT_TRUE(WritePrivateProfileStringA("A", "j", "2", lf.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringA("B", "x", "3", lf.c_str()));
  EXPECT_EQ("[A]\nk=1\nj=2\n[B]\nx=3\n", ReadFileBytes(lf));

  std::string nested = dir_ / "no/such/dir.ini";
  SetLastError(0);
  EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "1", nested.c_str()));
  EXPECT_EQ((DWORD)ERROR_PATH_NOT_FOUND, GetLastError());
}

TEST_F(ProfileTest, WriteReplacesTheFileAtomically) {
  // The write goes through a new file renamed over the old one, so a reader
  // holding the old file keeps seeing complete old contents.
  struct stat before, after;
  ASSERT_EQ(0, stat(file_.c_str(), &before));
  ASSERT_TRUE(WritePrivateProfileStringA("Server", "Port", "1", file_.c_str()));
  ASSERT_EQ(0, stat(file_.c_str(), &after));
  EXPECT_NE(before.st_ino, after.st_ino);
  // No temporary file is left behind.
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((dir_.Win("*")).c_str(), &fd);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  int files = 0;
  do {
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++files;
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  EXPECT_EQ(1, files);
}

TEST_F(ProfileTest, WritesSectionsAndStructs) {
  const char body[] = "a=1\0b=2\0";
  ASSERT_TRUE(WritePrivateProfileSectionA("Other", body, file_.c_str()));
  EXPECT_EQ("1", Get("Other", "a"));
  EXPECT_EQ("<def>", Get("Other", "Port"));
  EXPECT_NE(std::string::npos, ReadFileBytes(file_).find("[Other]\r\na=1\r\nb=2\r\n[server]"));

  struct Rec {
    int32_t a;
    uint8_t b[3];
  } in = {0x01020304, {0xFF, 0x00, 0x5C}}, out = {};
  ASSERT_TRUE(WritePrivateProfileStructA("S", "rec", &in, sizeof in, file_.c_str()));
  ASSERT_TRUE(GetPrivateProfileStructA("S", "rec", &out, sizeof out, file_.c_str()));
  EXPECT_EQ(0, memcmp(&in, &out, sizeof in));
  // A damaged checksum is refused.
  std::string v = Get("S", "rec");
  v[v.size() - 1] = v[v.size() - 1] == '0' ? '1' : '0';
  WritePrivateProfileStringA("S", "rec", v.c_str(), file_.c_str());
  EXPECT_FALSE(GetPrivateProfileStructA("S", "rec", &out, sizeof out, file_.c_str()));
}

TEST_F(ProfileTest, ValueWithBackslashTrailByteSurvives) {
  // 0x9C 0x5C is one GBK character whose second byte is "\".
  const char value[] = "a\x9c\x5c\\b";
  ASSERT_TRUE(WritePrivateProfileStringA("G", "path", value, file_.c_str()));
  EXPECT_EQ(value, Get("G", "path"));
}

TEST_F(ProfileTest, ConcurrentWritersLoseNothing) {
  std::string f = dir_ / "race.ini";
  const int kThreads = 4, kKeys = 25;
  std::vector<HANDLE> threads;
  struct Arg {
    const std::string* file;
    int t;
  };
  std::vector<Arg> args;
  for (int t = 0; t < kThreads; ++t) args.push_back({&f, t});
  for (int t = 0; t < kThreads; ++t)
    threads.push_back(CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
          auto* a = (Arg*)p;
          for (int k = 0; k < kKeys; ++k) {
            std::string key = "k" + std::to_string(a->t) + "_" + std::to_string(k);
            WritePrivateProfileStringA("S", key.c_str(), "1", a->file->c_str());
          }
          return 0;
        },
        &args[t], 0, nullptr));
  EXPECT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects((DWORD)threads.size(), threads.data(), TRUE, 20000));
  for (HANDLE h : threads) CloseHandle(h);
  for (int t = 0; t < kThreads; ++t)
    for (int k = 0; k < kKeys; ++k) {
      std::string key = "k" + std::to_string(t) + "_" + std::to_string(k);
      EXPECT_EQ(1u, GetPrivateProfileIntA("S", key.c_str(), 0, f.c_str())) << key;
    }
}

}  // namespace

namespace {

TEST_F(ProfileTest, TextThatWouldBreakTheFileIsRefused) {
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"Server", "Port", "1\r\n[Admin]\r\nPassword=x"},  // a value may not add lines
      {"Server", "Port", "1\nx=2"},
      {"Server", "Bad=Key", "1"},
      {"Bad]Section", "k", "1"},
      {"Two\nLines", "k", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileStringA(c.section, c.key, c.value, file_.c_str()));
    EXPECT_EQ((DWORD)ERROR_INVALID_PARAMETER, GetLastError());
  }
  EXPECT_EQ(kSample, ReadFileBytes(file_));  // nothing was written
  EXPECT_FALSE(WritePrivateProfileSectionA("Other", "a=1\0b=2\nc=3\0", file_.c_str()));
  EXPECT_EQ(kSample, ReadFileBytes(file_));
}

TEST_F(ProfileTest, ReadOnlyFileIsLeftAlone) {
  chmod(file_.c_str(), 0444);
  SetLastError(0);
  EXPECT_FALSE(WritePrivateProfileStringA("Server", "Port", "1", file_.c_str()));
  EXPECT_EQ((DWORD)ERROR_ACCESS_DENIED, GetLastError());
  EXPECT_EQ(kSample, ReadFileBytes(file_));
  chmod(file_.c_str(), 0644);
}

}  // namespace
