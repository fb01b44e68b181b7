// Text splitting, number texts, identity numbers, Base64 and the scrambler,
// serial numbers, header fields, split-layout nodes, the shared constants and
// the language tables.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "client/foundation/Base64Coder.h"
#include "client/foundation/CheckIdCard.h"
#include "client/foundation/LanguageTables.h"
#include "client/foundation/NumText.h"
#include "client/foundation/SeqNumHander.h"
#include "client/foundation/SplitNode.h"
#include "client/foundation/TextConst.h"
#include "client/foundation/TextSplit.h"
#include "tradeapi/NestedMsg.h"

namespace {

using Pieces = std::vector<std::string>;

// One row of input and flags: append adds the text after the last separator, and skip drops empty
// pieces.
struct SplitCase {
  const char* text;
  const char* sep;
  bool append;
  bool skip;
  Pieces expected;
};

// Without append, "a,b,,c" gives "a", "b" and an empty piece, because "c" is not closed by a
// separator. An empty text with append still gives one empty piece, while an empty separator gives
// none at all.
TEST(SplitString, PiecesByFlags) {
  const SplitCase cases[] = {
      {"a,b,,c", ",", false, false, {"a", "b", ""}},
      {"a,b,,c", ",", true, true, {"a", "b", "c"}},
      {"a,b,,c", ",", true, false, {"a", "b", "", "c"}},
      {"1∧22∧x∧", "∧", true, true, {"1", "22", "x"}},
      {"", ",", true, false, {""}},
      {"abc", "", true, false, {}},
      // A two-byte separator matches only as a whole: A1 A1 is not A1 C4.
      {"x\xA1\xA1y∧z", "∧", true, true, {"x\xA1\xA1y", "z"}},
  };
  for (const SplitCase& c : cases) {
    Pieces out;
    SplitString(c.text, c.sep, &out, c.append, c.skip);
    EXPECT_EQ(out, c.expected) << c.text << " at " << c.sep;
  }
}

TEST(SplitString, AppendsWithoutClearing) {
  Pieces out{"old"};
  // The text ends in a separator and append is off, so no empty piece follows "b".
  SplitString("a;b;", ";", &out, false, false);
  EXPECT_EQ(out, (Pieces{"old", "a", "b"}));
}

// Cuts before the nth separator counted from the end: with n = 2 the path loses "\b\prog.exe". A
// text without the separator, or n = 0, comes back whole.
TEST(LeftOfNthLastChar, CutsAtBackslash) {
  EXPECT_EQ(LeftOfNthLastChar("C:\\a\\b\\prog.exe", '\\', 1), "C:\\a\\b");
  EXPECT_EQ(LeftOfNthLastChar("C:\\a\\b\\prog.exe", '\\', 2), "C:\\a");
  EXPECT_EQ(LeftOfNthLastChar("prog.exe", '\\', 1), "prog.exe");
  EXPECT_EQ(LeftOfNthLastChar("C:\\a\\b", '\\', 0), "C:\\a\\b");
  // Fewer occurrences than asked for: the text before the first one.
  EXPECT_EQ(LeftOfNthLastChar("C:\\a\\b", '\\', 5), "C:");
}

// The arguments after the value are decimals, width, fill character and side. The decimals do not
// affect whole numbers, and a width of 0xFFFF leaves the text unpadded.
TEST(NumText, Writing) {
  EXPECT_EQ(IntToStr(7, 2, 5, '0', 'R'), "00007");
  // 'L' puts the text on the left and fills behind it, so a zero fill changes how the number
  // reads: 7 becomes 70000.
  EXPECT_EQ(IntToStr(7, 2, 5, '0', 'L'), "70000");
  EXPECT_EQ(IntToStr(-15, 2, 0xFFFF, ' ', 'L'), "-15");
  EXPECT_EQ(DoubleToStr(2.5, 3, 0xFFFF, ' ', 'x'), "2.500");
  EXPECT_EQ(DoubleToStr(1.5, 8, 0xFFFF, ' ', 'L'), "1.50000000");
  EXPECT_EQ(DoubleToStr(20, 8, 0xFFFF, ' ', 'L'), "20.00000000");
  // 1.25 is held exactly in binary, so one decimal is a tie and goes to the even digit, 1.2; three
  // fill characters then bring it to width 6.
  EXPECT_EQ(DoubleToStr(1.25, 1, 6, '*', 'r'), "***1.2");
}

// Reading takes the longest number at the start of the text and stops at the first character that
// does not fit; a text with no number at the start gives 0.
TEST(NumText, Reading) {
  EXPECT_EQ(StrToInt("12abc", 10), 12);
  EXPECT_EQ(StrToInt("ff", 16), 255);
  EXPECT_EQ(StrToInt("17", 8), 15);
  EXPECT_EQ(StrToInt("abc", 10), 0);
  EXPECT_EQ(StrToInt("", 10), 0);
  // The largest 32-bit unsigned value, which a signed conversion could not hold.
  EXPECT_EQ(StrToUInt("4294967295", 10), 4294967295u);
  EXPECT_DOUBLE_EQ(StrToDouble("  3.25", 10), 3.25);
  EXPECT_DOUBLE_EQ(StrToDouble("x", 10), 0.0);
}

struct IdCase {
  const char* id;
  bool valid;
  const char* why;
};

// Traces the check character of the first row: the 17 digits, weighted 7, 9, 10, 5, 8, 4, 2, 1, 6,
// 3, 7, 9, 10, 5, 8, 4, 2, sum to 167, which leaves 2 modulo 11, and 2 stands for X. The row for
// 29 February 1900 sums to 121, remainder 0, which fits its check digit 1, so only the date can
// reject it. Fifteen-digit numbers have no check character, so changing their last digit keeps
// them valid.
TEST(CheckIdCard, TableOfNumbers) {
  const IdCase cases[] = {
      {"11010519491231002X", true, "check character X"},
      {"11010519491231002x", false, "lower-case x"},
      {"110105194912310021", false, "wrong check character"},
      {"32010219800107006X", true, "another X"},
      {"110101198002290018", true, "29 February 1980"},
      {"110101190002290011", false, "29 February 1900"},
      {"110101200002290018", true, "29 February 2000"},
      {"440304198501010013", true, "plain valid number"},
      {"440304198501000018", false, "day 00"},
      {"110101198504310015", false, "31 April"},
      {"110101198501320015", false, "32 January"},
      {"110101198500010011", false, "month 00"},
      {"110101198513010010", false, "month 13"},
      {"100101198501010015", false, "region 10"},
      {"990101198501010010", false, "region 99"},
      {"4403041985010100A3", false, "letter among the digits"},
      {"110105491231002", true, "15 digits"},
      {"110105491231003", true, "15 digits, other check character"},
      {"11010549123100", false, "14 characters"},
      {"44030419850101001", false, "17 characters"},
      {"4403041985010100133", false, "19 characters"},
      {"", false, "empty"},
  };
  CCheckIdCard check;
  for (const IdCase& c : cases) EXPECT_EQ(check.CheckIdNumber(c.id), c.valid) << c.id << " (" << c.why << ")";
}

TEST(CheckIdCard, WidensFifteenDigits) {
  CCheckIdCard check;
  // "19" goes in after the six region digits and the check character is added at the end. A wrong
  // length or a letter gives an empty string.
  EXPECT_EQ(check.Convert15To18("110105491231002"), "11010519491231002X");
  EXPECT_EQ(check.Convert15To18("11010549123100"), "");
  EXPECT_EQ(check.Convert15To18("1101054912310a2"), "");
  EXPECT_TRUE(check.IsValidDate("2024", "02", "29"));
  EXPECT_FALSE(check.IsValidDate("2023", "02", "29"));
  EXPECT_FALSE(check.IsValidDate("2024", "01", "00"));
}

TEST(Base64, Rfc4648Vectors) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& c : cases) {
    const std::string plain = c.first;
    EXPECT_EQ(CBase64Decoder::EncodeToString(reinterpret_cast<const unsigned char*>(plain.data()),
                                             static_cast<int>(plain.size())),
              c.second);
    const std::string text = c.second;
    // Filled with 0xEE so that bytes the decoder did not write cannot pass for a result. The extra
    // byte gives the buffer a valid address even for the empty text.
    std::vector<unsigned char> buf(text.size() + 1, 0xEE);
    CBase64Decoder decoder;
    const int n = decoder.Decode(text.c_str(), buf.data(), static_cast<int>(text.size()));
    // The result is cut by the returned count, as decoded bytes may hold zeros and need no
    // terminator.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf.data()), static_cast<size_t>(n)), plain);
  }
}

TEST(Base64, DecodeRefusesOutsideCharactersAndIgnoresHighBit) {
  CBase64Decoder decoder;
  unsigned char buf[16];
  // A blank or line break spoils the whole text and the count is 0, although the first four
  // characters alone would decode. Base64Decode of the string helpers differs: it keeps what came
  // before the blank.
  EXPECT_EQ(decoder.Decode("Zm9v Zg==", buf, 9), 0);
  EXPECT_EQ(decoder.Decode("Zm9v\r\nZg==", buf, 10), 0);
  EXPECT_EQ(decoder.Decode(nullptr, buf, 4), 0);
  EXPECT_EQ(decoder.Decode("Zm9v", buf, 0), 0);

  std::string high = "Zm9vYmFy";
  // Sets the top bit of each character, so 'Z' turns from 0x5A into 0xDA; the decoder has to drop
  // that bit before its lookup.
  for (char& c : high) c = static_cast<char>(static_cast<unsigned char>(c) | 0x80);
  const int n = decoder.Decode(high.c_str(), buf, static_cast<int>(high.size()));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), static_cast<size_t>(n)), "foobar");
}

// A block is a 12-byte header followed by the data, all XORed with the repeated key. Five data
// bytes make 17. Bytes 0 to 3 hold the mark, 4 to 7 the data length with the low byte first, and 8
// to 11 are zero.
TEST(Encryption, BlockLayoutAndKeyRepeat) {
  CEncryption enc;
  const unsigned char data[5] = {1, 2, 3, 4, 5};
  int size = -1;
  EXPECT_EQ(enc.Encrypt(data, 5, &size), nullptr);  // no key yet
  // An empty key counts as no key; there would be nothing to repeat over the data.
  enc.SetKey("");
  EXPECT_EQ(enc.Encrypt(data, 5, &size), nullptr);

  const char key[] = "KEY-OF-12-BY";  // 12 bytes
  enc.SetKey(key);
  const unsigned char* block = enc.Encrypt(data, 5, &size);
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(size, 17);
  unsigned char plain[17];
  // The same XOR restores the plain block, with the key starting again at byte 12.
  for (int i = 0; i < 17; ++i) plain[i] = block[i] ^ static_cast<unsigned char>(key[i % 12]);
  EXPECT_EQ(std::memcmp(plain, "ENCN", 4), 0);
  EXPECT_EQ(plain[4], 5);
  EXPECT_EQ(plain[5] | plain[6] | plain[7], 0);
  EXPECT_EQ(plain[8] | plain[9] | plain[10] | plain[11], 0);
  EXPECT_EQ(std::memcmp(plain + 12, data, 5), 0);
  // Byte 12 is scrambled with key byte 0.
  EXPECT_EQ(block[12], data[0] ^ static_cast<unsigned char>(key[0]));
  enc.Release();
  EXPECT_EQ(enc.Encrypt(data, 5, &size), nullptr);  // the key went with the release
}

struct NextCase {
  int radix;
  const char* start;
  const char* next;
};

// The result keeps the length of the start text, not the width given to Init: "0f" becomes "10".
// When all digits overflow, the number restarts as zeros in the full width, so "99999" becomes
// eight zeros.
TEST(SeqNumHander, CountsInItsRadix) {
  const NextCase cases[] = {
      {16, "3fa9c01b", "3fa9c01c"},
      {16, "0000000f", "00000010"},
      {16, "0000009f", "000000a0"},
      {16, "ffffffff", "00000000"},
      {16, "09", "0a"},
      {16, "0f", "10"},
      {10, "9", "00000000"},
      {10, "10000", "10001"},
      {10, "99999", "00000000"},
      {36, "0z", "10"},
      {36, "09", "0a"},
      {2, "0101", "0110"},
  };
  for (const NextCase& c : cases) {
    CSeqNumHander seq;
    seq.Init(8, c.radix, c.start);
    EXPECT_EQ(seq.Next(), c.next) << c.start << " in radix " << c.radix;
  }
}

// A radix of 1 and a width of 0 are ignored. "0f" going to "10" shows that the radix is still 16,
// and the overflow of "ff" into eight zeros shows the width.
TEST(SeqNumHander, SettersIgnoreUnusableValues) {
  CSeqNumHander seq;
  seq.Init(8, 16, "0f");
  seq.SetRadix(1);
  seq.SetWidth(0);
  EXPECT_EQ(seq.Next(), "10");
  seq.SetStart("ff");
  EXPECT_EQ(seq.Next(), "00000000");  // width still 8
}

// The overflow of "9" restarts with as many zeros as the width, here none, and counting on from an
// empty text leaves it empty.
TEST(SeqNumHander, NeverInitialisedWrapsToEmpty) {
  CSeqNumHander seq;  // width 0, radix 10, "0"
  seq.SetStart("9");
  EXPECT_EQ(seq.Next(), "");
  EXPECT_EQ(seq.Next(), "");
}

TEST(SeqNumHander, RandomStartsOfOneSecondAgree) {
  // An empty start text asks for a random one that depends on the current second. Two objects may
  // fall on either side of a second's change, so the comparison gets three attempts.
  for (int attempt = 0; attempt < 3; ++attempt) {
    CSeqNumHander a, b;
    a.Init(8, 16, "");
    b.Init(8, 16, "");
    if (a.Value() != b.Value()) continue;  // the second changed in between
    ASSERT_EQ(a.Value().size(), 8u);
    // Only lower-case digits of radix 16 may appear, the form that counting also produces.
    EXPECT_EQ(a.Value().find_first_not_of("0123456789abcdef"), std::string::npos);
    return;
  }
  FAIL() << "random starts within one second differ";
}

TEST(ReqHeaderFields, FixedWidthFields) {
  ReqHeaderFields h;
  h.SetField8("ABCDEFGHIJKL");
  // Longer text is cut to the ten characters the field holds.
  EXPECT_STREQ(h.field8, "ABCDEFGHIJ");
  h.SetField8("");
  // An empty text leaves the field as it was instead of clearing it.
  EXPECT_STREQ(h.field8, "ABCDEFGHIJ");
  h.SetField8("XY");
  EXPECT_STREQ(h.field8, "XY");  // the whole field is cleared first
  h.SetField10("            ");
  EXPECT_EQ(h.GetField10(), "");
  h.SetField10("  B01  ");
  // Reading trims the blanks, but the field itself keeps them, as the formatted text below shows.
  EXPECT_EQ(h.GetField10(), "B01");
  h.SetField6("22");
  h.SetField7("2 ");
  strcpy(h.field4, "8001");

  // Field 8 is filled with blanks on the right, to ten characters.
  EXPECT_EQ(FormatHeaderField(h, 8), "XY        ");
  EXPECT_EQ(FormatHeaderField(h, 4), "8001");
  // Padded on the left to twelve: the stored text has seven characters with its own blanks, so
  // five more go in front.
  EXPECT_EQ(FormatHeaderField(h, 10), "       B01  ");
  h.SetField6("2");
  EXPECT_EQ(FormatHeaderField(h, 6), " 2");

  // Room for two characters and the terminator, the most that a copy of width 2 writes.
  char dest[3];
  CopyHeaderField(dest, sizeof(dest), "abcdef", 2);
  EXPECT_STREQ(dest, "ab");
}

// Codes 3 and 5 mean the first side, 4 and 6 the second; 3 and 4 give orientation 1, 5 and 6
// orientation 2. Any other code tested gives 0 for both.
TEST(SplitNode, DockCodesAndOrientation) {
  for (int code = 0; code <= 7; ++code) {
    const int side = (code == 3 || code == 5) ? 1 : (code == 4 || code == 6) ? 2 : 0;
    const int orient = (code == 3 || code == 4) ? 1 : (code == 5 || code == 6) ? 2 : 0;
    EXPECT_EQ(SplitNode::SideOfDockCode(code), side) << code;
    EXPECT_EQ(SplitNode::OrientationOfDockCode(code), orient) << code;
  }
  SplitNode n;
  n.orientation = 1;
  n.splitPos = 200;
  EXPECT_EQ(n.SetOrientationFromDockCode(5), 2);
  // A bar position measured along one axis has no meaning along the other, so a change of
  // orientation resets it.
  EXPECT_EQ(n.splitPos, 0);
  SplitNode unset;
  unset.orientation = 0;
  unset.splitPos = 200;
  EXPECT_EQ(unset.SetOrientationFromDockCode(5), 2);
  // With no orientation set before, the position was not measured along another axis and is kept.
  EXPECT_EQ(unset.splitPos, 200);
}

TEST(SplitNode, PartsAndPanes) {
  // Invented addresses that point to no window: the methods called here may copy and compare them
  // but must not follow them.
  CWnd* a = reinterpret_cast<CWnd*>(0x1000);
  CWnd* b = reinterpret_cast<CWnd*>(0x2000);
  SplitNode child;
  SplitNode n;
  n.secondChild = &child;
  EXPECT_EQ(n.CountUsedParts(), 1);
  // Starts as a non-null pointer to show that GetPart clears it for an empty part.
  void* content = &n;
  EXPECT_EQ(n.GetPart(1, &content), 0);
  EXPECT_EQ(content, nullptr);
  EXPECT_EQ(n.GetPart(2, &content), 2);
  EXPECT_EQ(content, &child);
  n.secondChild = nullptr;
  EXPECT_EQ(n.GetPart(2, &content), 0);

  // Code 3 fills the first slot and code 6 the second, whatever orientation the codes imply.
  n.SetPaneByDockCode(a, 3);
  n.SetPaneByDockCode(b, 6);
  EXPECT_EQ(n.CountFilledSlots(), 2);
  EXPECT_EQ(n.CountUsedParts(), 2);
  // A pane that is in neither slot gives 0 and changes nothing; otherwise the result is the number
  // of the part it was taken from.
  EXPECT_EQ(n.RemovePane(reinterpret_cast<CWnd*>(0x3000)), 0);
  EXPECT_EQ(n.CountFilledSlots(), 2);
  n.SwapParts();
  EXPECT_EQ(n.firstPane, b);
  // The swap moved this pane from the first slot to the second, hence 2.
  EXPECT_EQ(n.RemovePane(a), 2);
  EXPECT_EQ(n.secondPane, nullptr);
  // Code 3 asks for room on the first side. The old pane stays in both slots until a new one takes
  // its place.
  n.MakeRoom(3);  // first part's content copied into the second
  EXPECT_EQ(n.secondPane, b);
  EXPECT_EQ(n.firstPane, b);
  // Both slots hold the same pane at this point, and only the first is replaced, which completes
  // the insertion.
  n.ReplacePane(b, a);
  EXPECT_EQ(n.firstPane, a);
  EXPECT_EQ(n.secondPane, b);

  SplitNode* owned = new SplitNode;
  n.firstChild = owned;
  n.RemoveChild(owned, true);
  EXPECT_EQ(n.firstChild, nullptr);
}

// With orientation 1 the parts lie side by side and widths count; with 2 they lie one above the
// other and heights count. Part 0 means the whole node, 1 the first part and 2 the second.
TEST(SplitNode, GeometryFollowsOrientation) {
  SplitNode n;
  n.orientation = 1;
  n.whole = {0, 0, 300, 100};
  n.first = {0, 0, 100, 100};
  n.bar = {100, 0, 104, 100};
  n.second = {104, 0, 300, 100};
  n.minFirstWidth = 20;
  n.minSecondWidth = 30;
  n.minFirstHeight = 5;
  EXPECT_EQ(n.GetMinSize(1), 20);
  EXPECT_EQ(n.GetMinSize(2), 30);
  // The sum of both minimum widths, 20 + 30; the 4 units of the bar are not included.
  EXPECT_EQ(n.GetMinSize(0), 50);
  EXPECT_EQ(n.GetExtent(0), 300);
  EXPECT_EQ(n.GetExtent(2), 196);
  // The bar keeps its thickness of 4: its left edge goes from 100 to 110, so the second part
  // begins at 114. The stored position follows the bar.
  n.MoveBar(10);
  EXPECT_EQ(n.bar.left, 110);
  EXPECT_EQ(n.first.right, 110);
  EXPECT_EQ(n.second.left, 114);
  EXPECT_EQ(n.splitPos, 110);
  // The far edge belongs to the second part; the first keeps its size.
  n.GrowAtEnd(5);
  EXPECT_EQ(n.whole.right, 305);
  EXPECT_EQ(n.second.right, 305);
  EXPECT_EQ(n.first.right, 110);

  n.orientation = 2;
  n.whole = {0, 0, 100, 300};
  n.first = {0, 0, 100, 100};
  n.bar = {0, 100, 100, 104};
  n.second = {0, 104, 100, 300};
  EXPECT_EQ(n.GetMinSize(1), 5);
  // A negative distance moves the bar up: 100 becomes 80, and the second part starts at 84.
  n.MoveBar(-20);
  EXPECT_EQ(n.first.bottom, 80);
  EXPECT_EQ(n.second.top, 84);
  EXPECT_EQ(n.splitPos, 80);
  // The near edge belongs to the first part; the second stays at the bar.
  n.GrowAtStart(3);
  EXPECT_EQ(n.whole.top, 3);
  EXPECT_EQ(n.first.top, 3);
  EXPECT_EQ(n.second.top, 84);
}

// The separators are compared as bytes, so the check does not depend on the encoding of this
// source file.
TEST(TextConst, BytesAndSpellings) {
  EXPECT_EQ(SEP_LEVEL0, "\xA1\xC4");
  EXPECT_EQ(SEP_LEVEL1, "\xA3\xFC");
  EXPECT_EQ(SEP_LEVEL2, "\xA1\xA6");
  EXPECT_EQ(SEP_LEVEL3, "\xA1\xA7");
  const std::string levels[4] = {SEP_LEVEL0, SEP_LEVEL1, SEP_LEVEL2, SEP_LEVEL3};
  // The index in the array is the nesting level, so the order of its entries matters.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(std::string(NESTED_SEPARATORS[i]), levels[i]);
  // Values of stored file formats, letter for letter.
  EXPECT_EQ(CLRKEY_clrListSpliter, "clrListSpliter");
  EXPECT_EQ(CLRKEY_clrPriceSpliter, "clrPriceSpliter");
  EXPECT_EQ(CLRKEY_DepthBlockHighLightBorder, "DepthBlockHighLightBorder");
  EXPECT_EQ(COLKEY_DefaultColumnIndexs, "DefaultColumnIndexs");
  EXPECT_EQ(COLKEY_UserColumnIndexs, "UserColumnIndexs");
  EXPECT_EQ(CLRKEY_clrbk, "clrbk");
  EXPECT_EQ(CLRKEY_CustomInfoBK, "CustomInfoBK");
  // The colour key and the font key below differ in their first two letters; both spellings must
  // stay as they are.
  EXPECT_EQ(CLRKEY_PFRound, "PFRound");
  EXPECT_EQ(FONTKEY_FPRound, "FPRound");
  EXPECT_EQ(ANSWER_OK, "00000000");
  EXPECT_EQ(ANSWER_BROADCAST_OK, "RSP000000");
  EXPECT_EQ(EXCH_CODE_KIND4_BUY, "4044");
  EXPECT_EQ(EXCH_CODE_KIND4_SELL, "4043");
  EXPECT_EQ(RISK_GRADE_CALL_DEBT, "61");
  EXPECT_EQ(TIMER_PRE_ORDER, "PreOrderTimer");
}

// The row count is deduced from the array, so the whole table is walked. The set drops repeated
// keys, so its size is the number of different keys.
template <class Texts, size_t N>
std::set<std::string> KeysOf(const LanguageRow<Texts> (&rows)[N]) {
  std::set<std::string> keys;
  for (const auto& r : rows) keys.insert(r.key);
  return keys;
}

TEST(LanguageTables, RowsAndDefaults) {
  EXPECT_EQ(KeysOf(kLoginRows).size(), 10u);
  EXPECT_EQ(KeysOf(kCustomRows).size(), 78u);
  EXPECT_EQ(KeysOf(kSystemRows).size(), 37u);
  EXPECT_EQ(KeysOf(kMenuRows).size(), 132u);
  EXPECT_EQ(KeysOf(kTipsRows).size(), 9u);
  // Keys that differ only in case are different rows.
  const auto custom = KeysOf(kCustomRows);
  for (const char* k : {"Cancel", "cancel", "Close", "close", "Query", "query", "Refresh", "refresh"})
    EXPECT_TRUE(custom.count(k)) << k;
  const auto menu = KeysOf(kMenuRows);
  for (const char* k : {"Notice seq", "Notice Title", "No Read Notice"}) EXPECT_TRUE(menu.count(k)) << k;
  EXPECT_STREQ(kTipsRows[0].key, "tip");
  // Written as bytes, this pins the encoding in which the table's texts are stored.
  EXPECT_STREQ(kTipsRows[0].chineseDefault, "\xCC\xE1\xCA\xBE");  // 提示
  EXPECT_STREQ(kSystemRows[0].chineseDefault, "黄金交易系统");
  // An empty default would leave a menu entry without text.
  for (const auto& r : kMenuRows) EXPECT_NE(std::strlen(r.chineseDefault), 0u) << r.key;
}

}  // namespace

#include "client/foundation/ActionPara.h"

namespace {

// A flag that was never set reads as empty, just like one set to an empty text, but setting it
// still adds an entry. So two entries remain: the sound and the mode, whose second value replaced
// the first.
TEST(SharedAccessors, Flags) {
  ActionPara action;
  EXPECT_EQ(action.GetFlag("sound.wav"), "");
  action.SetFlag("sound.wav", "");
  action.SetFlag("mode", "1");
  action.SetFlag("mode", "2");
  EXPECT_EQ(action.flags.size(), 2u);
  EXPECT_EQ(action.GetFlag("mode"), "2");
}

}  // namespace

namespace {

TEST(Base64, EncodeIntoAProcessHeapBlock) {
  CBase64Decoder coder;
  const unsigned char data[] = {'f', 'o', 'o', 'b'};
  char* text = coder.Encode(data, 4);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "Zm9vYg==");
  // The caller owns the text and must give it back to the process heap; delete or free would not
  // match how it was allocated.
  HeapFree(GetProcessHeap(), 0, text);
  EXPECT_EQ(coder.Encode(nullptr, 4), nullptr);
}

}  // namespace
