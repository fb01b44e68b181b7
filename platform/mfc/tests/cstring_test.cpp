// CString on GBK text: the searching and case functions must step over
// double-byte characters, whose trail byte may look like "\\", "|", "a" ...
#include <afx.h>
#include <gtest/gtest.h>

#include "afx_test_util.h"

#include <cstring>
#include <functional>
#include <string>

namespace {

// "\x81\x5C" and "\xD5\x5C" are GBK characters whose trail byte is "\\";
// "\x81\x7C" ends in "|"; "\x81\x61" ends in "a"; "\xBD\xF0" is 金.
const char kSlashTrail[] = "\x81\x5C";
const char kBarTrail[] = "\x81\x7C";
const char kLowerTrail[] = "\x81\x61";

// Builds the result from pointer and length, so zero bytes inside the text survive. Comparing
// CStrings directly would stop at the first zero.
std::string Bytes(const CString& s) { return std::string(s.GetString(), s.GetLength()); }

TEST(CStringGbk, SourceLiteralsAreGbk) {
  // The literal is two bytes only when the compiler emits narrow strings as GBK; in UTF-8 the same
  // character takes three. The later cases that write 金 directly depend on this.
  CString s("金");
  ASSERT_EQ(s.GetLength(), 2);
  // The casts matter where char is signed: 0xBD would otherwise compare as a negative number.
  EXPECT_EQ((unsigned char)s[0], 0xBD);
  EXPECT_EQ((unsigned char)s[1], 0xF0);
}

struct SearchCase {
  const char* name;
  std::string text;
  std::function<int(const CString&)> op;
  // A byte offset, not a character count, so a double-byte character moves what follows it by two;
  // -1 means no match.
  int expected;
};

TEST(CStringGbk, SearchesNeverMatchTrailBytes) {
  const std::string slash = kSlashTrail, bar = kBarTrail;
  // In the first row the bytes are 81 5C 78 5C 79. The 5C at offset 1 is a trail byte, so the
  // match is at 3. With text 81 5C 5C and start 1, the search begins on a trail byte and must
  // still answer 2, not 1. In the ReverseFind row the final 5C at offset 8 belongs to the last
  // character, which leaves 6.
  const SearchCase cases[] = {
      {"Find char skips trail \\", slash + "x\\y", [](const CString& s) { return s.Find('\\'); }, 3},
      {"Find char only trail", slash + bar, [](const CString& s) { return s.Find('\\'); }, -1},
      {"Find char trail |", bar + "|", [](const CString& s) { return s.Find('|'); }, 2},
      {"Find char from start inside char", slash + "\\", [](const CString& s) { return s.Find('\\', 1); }, 2},
      {"Find string at boundary", "a" + slash + "\\b", [](const CString& s) { return s.Find("\\b"); }, 3},
      {"Find string not across char", slash + "b", [](const CString& s) { return s.Find("\\b"); }, -1},
      {"Find double-byte char", "ab金c", [](const CString& s) { return s.Find("金"); }, 2},
      {"ReverseFind skips trail", "c:\\dir\\" + slash, [](const CString& s) { return s.ReverseFind('\\'); }, 6},
      {"ReverseFind none", slash, [](const CString& s) { return s.ReverseFind('\\'); }, -1},
      {"FindOneOf skips trail", slash + "/x", [](const CString& s) { return s.FindOneOf("\\/"); }, 2},
      {"FindOneOf double-byte set", "ab金", [](const CString& s) { return s.FindOneOf("金"); }, 2},
      {"Find empty text", "", [](const CString& s) { return s.Find('a'); }, -1},
      {"Find start past end", "abc", [](const CString& s) { return s.Find('a', 5); }, -1},
  };
  for (const auto& c : cases) {
    CString s(c.text.data(), (int)c.text.size());
    // The case name goes into the message because a failed EXPECT lets the loop carry on with the
    // next row.
    EXPECT_EQ(c.op(s), c.expected) << c.name;
  }
}

struct ChangeCase {
  const char* name;
  std::string text;
  // Edits the string in place; whatever count or reference the CString function returns is
  // dropped, and only the resulting bytes are checked.
  std::function<void(CString&)> op;
  std::string expected;
};

TEST(CStringGbk, ChangesKeepDoubleByteCharactersWhole) {
  const std::string slash = kSlashTrail, lower = kLowerTrail, bar = kBarTrail;
  // In the MakeLower row 0x41 is "A" by value but a trail byte by position, so it stays while Z
  // changes. Remove turns 81 7C 7C 61 7C into 81 7C 61. MakeReverse swaps characters, yet the two
  // bytes of 金 keep their order. Delete treats index -3 as 0 and still removes one byte, giving
  // "bc". When adding rows, mind that a hex escape swallows hex digits that follow it; "Z" ends
  // one, "B" would not.
  const ChangeCase cases[] = {
      {"MakeUpper keeps trail a", "ab" + lower + "c", [](CString& s) { s.MakeUpper(); }, "AB" + lower + "C"},
      {"MakeLower keeps trail", "AB\x81\x41Z", [](CString& s) { s.MakeLower(); }, "ab\x81\x41z"},
      {"Replace char skips trail", slash + "\\", [](CString& s) { s.Replace('\\', '/'); }, slash + "/"},
      {"Replace string skips trail", "x" + slash + "\\\\", [](CString& s) { s.Replace("\\\\", "/"); },
       "x" + slash + "/"},
      {"Replace grows", "a,b,c", [](CString& s) { s.Replace(",", ", "); }, "a, b, c"},
      {"Replace by empty", "a--b--", [](CString& s) { s.Replace("--", ""); }, "ab"},
      {"Remove skips trail", bar + "|a|", [](CString& s) { s.Remove('|'); }, bar + "a"},
      {"TrimRight keeps char", "x" + slash + "\\\\", [](CString& s) { s.TrimRight('\\'); }, "x" + slash},
      {"TrimRight set", "x" + bar + "||", [](CString& s) { s.TrimRight("|"); }, "x" + bar},
      {"TrimLeft double-byte set", "金金ab", [](CString& s) { s.TrimLeft("金"); }, "ab"},
      {"Trim white space", " \t 金 \r\n", [](CString& s) { s.Trim(); }, "金"},
      {"MakeReverse keeps chars", "a金b", [](CString& s) { s.MakeReverse(); }, "b金a"},
      {"Insert clamps index", "ab", [](CString& s) { s.Insert(10, "c"); }, "abc"},
      {"Delete clamps count", "abcdef", [](CString& s) { s.Delete(4, 100); }, "abcd"},
      {"Delete negative index", "abc", [](CString& s) { s.Delete(-3, 1); }, "bc"},
  };
  for (const auto& c : cases) {
    CString s(c.text.data(), (int)c.text.size());
    c.op(s);
    EXPECT_EQ(Bytes(s), c.expected) << c.name;
  }
}

TEST(CStringGbk, TokenizeSplitsOnlyOnWholeCharacters) {
  // The bytes are 61 81 5C 5C 5C 62 5C 81 7C. Only the 5C at offsets 3, 4 and 6 are delimiters,
  // and the two adjacent ones produce no empty token between them.
  std::string text = std::string("a") + kSlashTrail + "\\\\b\\" + kBarTrail;
  CString s(text.data(), (int)text.size());
  int pos = 0;
  std::vector<std::string> tokens;
  // The position carries the state from call to call. It is not yet -1 when the last token is
  // returned, only after the call that finds nothing more, so the loop can test it before storing
  // a token.
  for (CString t = s.Tokenize("\\", pos); pos != -1; t = s.Tokenize("\\", pos)) tokens.push_back(Bytes(t));
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[0], std::string("a") + kSlashTrail);
  EXPECT_EQ(tokens[1], "b");
  EXPECT_EQ(tokens[2], kBarTrail);
}

TEST(CStringGbk, TokenizeEdges) {
  int pos = 0;
  CString empty;
  EXPECT_TRUE(empty.Tokenize(",", pos).IsEmpty());
  EXPECT_EQ(pos, -1);
  CString onlyDelims(",,,");
  // The call before left -1 here, so the position has to be set back before another string is
  // split.
  pos = 0;
  EXPECT_TRUE(onlyDelims.Tokenize(",", pos).IsEmpty());
  EXPECT_EQ(pos, -1);
  // With no delimiters the rest is one token, then the end.
  CString s("abc");
  pos = 1;
  EXPECT_EQ(s.Tokenize("", pos), "bc");
  EXPECT_TRUE(s.Tokenize("", pos).IsEmpty());
  EXPECT_EQ(pos, -1);
}

TEST(CStringGbk, CompareNoCaseFoldsAsciiOnly) {
  EXPECT_EQ(CString("Data.INI").CompareNoCase("data.ini"), 0);
  EXPECT_EQ(CString("金ABC").CompareNoCase("金abc"), 0);
  // A trail byte "A" (0x41) and "a" (0x61) are different characters.
  EXPECT_NE(CString("\x81\x41").CompareNoCase("\x81\x61"), 0);
  EXPECT_LT(CString("a").Compare("b"), 0);
  EXPECT_GT(CString("\xB0\xA1").Compare("z"), 0);  // bytes compare unsigned
  EXPECT_TRUE(CString("abc") == "abc");
  EXPECT_TRUE(CString() == "");
}

TEST(CStringBytes, ExtractionCountsBytesAndClamps) {
  // The bytes are a, b, BD, F0, c, d at offsets 0 to 5, so 金 is exactly Mid(2, 2) and Left(4) ends
  // just after it.
  CString s("ab金cd");
  EXPECT_EQ(s.GetLength(), 6);
  EXPECT_EQ(s.Left(4), "ab金");
  EXPECT_EQ(s.Right(2), "cd");
  EXPECT_EQ(s.Mid(2, 2), "金");
  EXPECT_EQ(s.Mid(4), "cd");
  EXPECT_EQ(s.Left(-1), "");
  EXPECT_EQ(s.Left(100), s);
  EXPECT_EQ(s.Mid(100), "");
  // Only the start is clamped to 0; the count stays 2, so two bytes come back.
  EXPECT_EQ(s.Mid(-5, 2), "ab");
  EXPECT_EQ(s.Right(100), s);
  EXPECT_EQ(s.SpanIncluding("ab"), "ab");
  EXPECT_EQ(s.SpanExcluding("金"), "ab");
}

TEST(CStringBytes, FormatFollowsPrintf) {
  CString s;
  // "%05.2f" rounds to 3.14 and pads with a zero to five places, giving 03.14.
  s.Format("%s=%d;%05.2f;%x;%c", "金", -12, 3.14159, 255, 'z');
  EXPECT_EQ(s, "金=-12;03.14;ff;z");
  // The Windows size prefixes (the compiler's format check does not know them).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
  s.Format("%I64d|%I64u", (long long)-5000000000LL, (unsigned long long)18000000000ULL);
#pragma GCC diagnostic pop
  // Both values lie outside 32 bits, so a prefix that was ignored or read as a smaller size would
  // show up as different digits.
  EXPECT_EQ(s, "-5000000000|18000000000");
  // The string may be an argument of its own Format.
  s = "ab";
  // The argument points into the buffer that Format replaces, so the new text must be complete
  // before the old one is overwritten or released.
  s.Format("[%s]", s.GetString());
  EXPECT_EQ(s, "[ab]");
  s.AppendFormat("%d", 7);
  EXPECT_EQ(s, "[ab]7");
  std::string big(5000, 'x');
  s.Format("%s", big.c_str());
  EXPECT_EQ(s.GetLength(), 5000);
}

TEST(CStringBytes, BuffersAndEmbeddedZeros) {
  CString s;
  char* p = s.GetBuffer(10);
  strcpy(p, "hello");
  // Without an argument the length is measured up to the first zero, which is needed because
  // strcpy wrote behind the object's back. It becomes 5 although 10 were asked for.
  s.ReleaseBuffer();
  EXPECT_EQ(s.GetLength(), 5);
  p = s.GetBufferSetLength(3);
  EXPECT_EQ(std::string(p, 3), "hel");
  s.ReleaseBuffer(2);
  EXPECT_EQ(s, "he");
  // Two zero bytes appended count in the length, as stored texts need.
  CString t("a;");
  t.AppendChar('\0');
  t.AppendChar('\0');
  EXPECT_EQ(t.GetLength(), 4);
  EXPECT_EQ(t, "a;");  // comparison stops at the first zero
  // Copying has to go by the stored length; measuring up to the first zero would give 2.
  CString copy(t);
  EXPECT_EQ(copy.GetLength(), 4);
}

TEST(CStringBytes, AliasingAppendsAndAssignments) {
  CString s("abc");
  // The source is the string's own buffer, which may have to move to make room for six characters.
  s += s;
  EXPECT_EQ(s, "abcabc");
  s = s.Mid(1, 2);
  EXPECT_EQ(s, "bc");
  // Inserts "bc" into itself after the first byte: b, then bc, then c.
  s.Insert(1, s.GetString());
  EXPECT_EQ(s, "bbcc");
  // The source starts one byte inside the destination, so the two ranges overlap.
  s = s.GetString() + 1;
  EXPECT_EQ(s, "bcc");
  CString moved(std::move(s));
  EXPECT_EQ(moved, "bcc");
  EXPECT_TRUE(s.IsEmpty());
}

TEST(CStringBytes, BadIndexesRaiseInvalidArgument) {
  CString s("ab");
  // Index 2 equals the length and is refused, so the terminating zero cannot be overwritten
  // through SetAt; index 1 is the last one accepted.
  EXPECT_EQ(afxtest::ThrownCause<CInvalidArgException>([&] { s.SetAt(2, 'x'); }), 0);
  EXPECT_EQ(afxtest::ThrownCause<CInvalidArgException>([&] { s.GetAt(-1); }), 0);
  EXPECT_EQ(afxtest::ThrownCause<CInvalidArgException>([&] { s.SetAt(1, 'x'); }), afxtest::kNoThrow);
  EXPECT_EQ(s, "ax");
}

TEST(CStringBytes, WideTextConvertsToGbk) {
  const WCHAR w[] = {0x91D1, 'A', 0};  // 金A
  CString s(w);
  EXPECT_EQ(s, "金A");
}

}  // namespace

// A library carries its own copy of the class, with an empty buffer of its
// own: a string that comes from it empty is released, assigned and grown
// without that buffer being freed or written.
TEST(CStringModules, AnotherModulesEmptyBufferIsNeverFreed) {
  // Imitates the block behind a string: length and capacity directly in front of the text. A
  // capacity of 0 marks it as not owned. A change to the real header must be repeated here.
  static struct {
    int length = 0;
    int capacity = 0;
    char text[4] = {};
  } foreign;
  // Step 0 only destroys the string, step 1 assigns to it, and step 2 appends to it.
  for (int step = 0; step < 3; ++step) {
    alignas(CString) unsigned char storage[sizeof(CString)];
    char* data = foreign.text;
    // Plants the foreign pointer without running a constructor. This works only while the text
    // pointer is the first thing stored in a CString.
    memcpy(storage, &data, sizeof data);
    CString& s = *reinterpret_cast<CString*>(storage);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(0, s.GetAllocLength());
    if (step == 1) s = "abc";
    if (step == 2) s += "grown";
    EXPECT_EQ(step == 0 ? "" : step == 1 ? "abc" : "grown", std::string(s));
    // Raw storage gets no automatic destructor call, so it is made by hand; an attempt to free the
    // foreign buffer would happen here.
    s.~CString();
  }
  EXPECT_EQ(0, foreign.length);
  EXPECT_EQ(0, foreign.capacity);
  EXPECT_EQ('\0', foreign.text[0]);
  // A buffer asked for while empty is owned, however small.
  CString asked;
  // Even a request for 0 characters must give a writable place for the terminator, not the shared
  // empty buffer. A capacity of at least 1 tells the two apart.
  asked.GetBuffer(0)[0] = '\0';
  asked.ReleaseBuffer();
  EXPECT_GE(asked.GetAllocLength(), 1);
  asked = "x";
  EXPECT_EQ("x", std::string(asked));
}
