#include <windows.h>
#include <mbstring.h>
#include <tchar.h>
#include <string>
#include "test_util.h"

namespace {

const unsigned char* U(const char* s) { return (const unsigned char*)s; }

// "淺" is 9C 5C in GBK: its second byte is "\".
const char kTrail5C[] = "\x9c\x5c";

TEST(Gbk, ConvertsBothWays) {
  std::string gbk = "黄金T+D 买入";
  bool ok = false;
  std::string utf8 = platform::GbkToUtf8(gbk, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ("\xe9\xbb\x84\xe9\x87\x91T+D \xe4\xb9\xb0\xe5\x85\xa5", utf8);
  EXPECT_EQ(gbk, platform::Utf8ToGbk(utf8, &ok));
  EXPECT_TRUE(ok);
  // A lone lead byte does not convert; the rest does.
  std::string broken = platform::GbkToUtf8("a\x81", &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ("a?", broken);

  WCHAR wide[16];
  int n = MultiByteToWideChar(CP_ACP, 0, "金", -1, wide, 16);
  EXPECT_EQ(2, n);
  EXPECT_EQ(0x91D1, wide[0]);
  EXPECT_EQ(0, wide[1]);
  char back[16];
  EXPECT_EQ(3, WideCharToMultiByte(CP_ACP, 0, wide, -1, back, sizeof back, nullptr, nullptr));
  EXPECT_STREQ("金", back);
  EXPECT_EQ(4, WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr));
  EXPECT_EQ(0, MultiByteToWideChar(CP_ACP, 0, "金价", -1, wide, 2));  // needs 3
  EXPECT_EQ((DWORD)ERROR_INSUFFICIENT_BUFFER, GetLastError());
}

// Invalid and cut characters become one whole replacement character each,
// so the characters after them keep their places, and the -1 form keeps
// its terminator.
TEST(Gbk, InvalidAndCutCharactersBothWays) {
  const struct {
    const char* what;
    std::string gbk;
    std::u16string wide;  // without the terminator
  } cases[] = {
      {"an invalid byte",
       std::string("\xff"
                   "AB"),
       u"?AB"},
      {"a lead byte with an invalid trail",
       std::string("\x81"
                   "\x20"
                   "B"),
       u"? B"},
      {"a character cut at the end",
       std::string("A"
                   "\xbd"),
       u"A?"},
      {"two invalid bytes around a character",
       std::string("\xff"
                   "金"
                   "\xff"),
       u"?\u91d1?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool ok = true;
    EXPECT_EQ(c.wide, platform::GbkToUtf16(c.gbk, &ok));
    EXPECT_FALSE(ok);
    WCHAR wide[16] = {};
    int n = MultiByteToWideChar(936, 0, c.gbk.c_str(), -1, wide, 16);
    ASSERT_EQ((int)c.wide.size() + 1, n);
    EXPECT_EQ(c.wide, std::u16string((const char16_t*)wide, (size_t)n - 1));
    EXPECT_EQ(0, wide[n - 1]);
  }
  // The other way: a lone surrogate is one replacement, the rest stays.
  const WCHAR lone[] = {u'A', 0xD800, u'B', 0x91D1, 0};
  char back[16] = {};
  int n = WideCharToMultiByte(936, 0, lone, -1, back, sizeof back, nullptr, nullptr);
  EXPECT_EQ(6, n);
  EXPECT_STREQ("A?B金", back);
  n = WideCharToMultiByte(CP_UTF8, 0, lone, -1, back, sizeof back, nullptr, nullptr);
  EXPECT_EQ(9, n);
  EXPECT_STREQ(
      "A\xef\xbf\xbd"
      "B\xe9\x87\x91",
      back);
}

TEST(Mbs, BackslashTrailByteIsPartOfTheCharacter) {
  std::string path = std::string("C:\\a") + kTrail5C + "\\b";
  // The last "\" separator is the real one, not the trail byte.
  const unsigned char* last = _mbsrchr(U(path.c_str()), '\\');
  ASSERT_NE(nullptr, last);
  EXPECT_EQ(path.size() - 2, (size_t)(last - U(path.c_str())));
  // Searching for "\" never lands inside the character.
  std::string word = std::string(kTrail5C) + "x";
  EXPECT_EQ(nullptr, _mbschr(U(word.c_str()), '\\'));
  EXPECT_EQ(nullptr, _mbsstr(U(word.c_str()), U("\\")));
  EXPECT_EQ(2u, _mbslen(U(word.c_str())));
  EXPECT_EQ(U(word.c_str()) + 2, _mbsinc(U(word.c_str())));
  EXPECT_EQ(U(word.c_str()), _mbsdec(U(word.c_str()), U(word.c_str()) + 2));
  EXPECT_EQ(word.c_str() + 2, CharNextA(word.c_str()));
  EXPECT_EQ(word.c_str(), CharPrevA(word.c_str(), word.c_str() + 2));

  char split[_MAX_DIR], name[_MAX_FNAME], ext[_MAX_EXT];
  _splitpath(path.c_str(), nullptr, split, name, ext);
  EXPECT_EQ(std::string("\\a") + kTrail5C + "\\", split);
  EXPECT_STREQ("b", name);
}

TEST(Mbs, CaseFoldingLeavesTrailBytesAlone) {
  // 0x81 0x61 is a GBK character whose second byte is "a".
  char s[] =
      "\x81\x61"
      "abc";
  _mbsupr((unsigned char*)s);
  EXPECT_STREQ(
      "\x81\x61"
      "ABC",
      s);
  _strlwr(s);
  EXPECT_STREQ(
      "\x81\x61"
      "abc",
      s);
  struct Case {
    const char* a;
    const char* b;
    size_t n;
    int sign;
  } cases[] = {
      {"LOG.TXT", "log.txt", 7, 0},   {"abc", "ABD", 2, 0},
      {"abc", "ABD", 3, -1},          {"\x81\x61", "\x81\x41", 2, 1},  // trail bytes differ: not the same character
      {"交易.TXT", "交易.txt", 8, 0}, {"b", "A", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    int r = _mbsnbicmp(U(c.a), U(c.b), c.n);
    EXPECT_EQ(c.sign, (r > 0) - (r < 0));
  }
  EXPECT_EQ(0, lstrcmpiA("Gold", "GOLD"));
  EXPECT_EQ(0, _stricmp("Gold", "gOLD"));
}

TEST(Mbs, CopiesNeverSplitACharacter) {
  unsigned char out[8];
  memset(out, 'x', sizeof out);
  _mbsnbcpy(out, U("a金b"), 2);
  EXPECT_EQ('a', out[0]);
  EXPECT_EQ(0, out[1]);  // the two bytes of 金 do not fit in the one left
  char buf[4];
  lstrcpynA(buf, "abcdef", sizeof buf);
  EXPECT_STREQ("abc", buf);
  EXPECT_EQ(EINVAL, strcpy_s(buf, sizeof buf, nullptr));
  EXPECT_EQ(ERANGE, strcpy_s(buf, sizeof buf, "toolong"));
  EXPECT_STREQ("", buf);
  EXPECT_EQ(-1, _snprintf(buf, sizeof buf, "%d", 12345));
  EXPECT_EQ(0, buf[3]);  // always ended, unlike the Windows original
  EXPECT_EQ(2, _snprintf(buf, sizeof buf, "%d", 12));
  EXPECT_EQ(2u, _tcslen(_T("ab")));
}

TEST(Crt, NumberTexts) {
  char buf[40];
  struct Case {
    long long v;
    int radix;
    const char* text;
  } cases[] = {{0, 10, "0"}, {-42, 10, "-42"}, {255, 16, "ff"}, {-1, 16, "ffffffff"}, {5, 2, "101"}};
  for (const Case& c : cases) EXPECT_STREQ(c.text, _itoa((int)c.v, buf, c.radix));
  EXPECT_STREQ("-9000000000", _i64toa(-9000000000LL, buf, 10));
  EXPECT_EQ(9000000000LL, _atoi64("9000000000"));
}

}  // namespace
