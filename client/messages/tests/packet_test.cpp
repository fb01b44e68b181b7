// The trade packet: request text, reply reading, pair splitting, broadcast
// packets, the log form and the success test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "client/foundation/ConfigMgr.h"
#include "client/messages/TradePacket.h"
#include "support.h"

using msgtest::MakeReply;
using msgtest::SessionHeader;

namespace {

// Pins the fixed layout byte by byte. The length counts what follows its own 8 digits: 64 bytes of
// header fields and the single "#" of an empty body make 65, and the whole text has 73 bytes. The
// code "1001_1" is cut to its first four characters.
TEST(TradePacket, EmptyRequestHasExactHeaderAndBody) {
  CReqPacket req;
  req.CopyHeader(SessionHeader("1001_1", "12", "ABCDEFGHIJKL", "B0001"));
  const std::string expected = std::string("00000065") +
                               "      12"
                               "1"
                               "1001"
                               "1"
                               "22"
                               "2 "
                               "ABCDEFGHIJ"  // cut to 10, left-justified
                               "    "
                               "       B0001"  // right-justified in 12
                               "          "
                               "          "
                               "#";
  EXPECT_EQ(req.ToString(), expected);
  unsigned int len = 0;
  // Encode returns a pointer and a length; the text is taken by that length, not up to a
  // terminating zero. Both ways of getting the text have to agree.
  const char* chars = req.Encode(len);
  EXPECT_EQ(std::string(chars, len), expected);
  EXPECT_EQ(len, 73u);
}

TEST(TradePacket, ShortUserIdIsPaddedOnTheRight) {
  CReqPacket req;
  req.CopyHeader(SessionHeader("8001", "1", "u01", ""));
  // The user id starts at 26, after 8 digits of length and fields of 8, 1, 4, 1, 2 and 2 bytes.
  // The branch starts at 40, after the 10 bytes of the id and 4 blanks, and an empty branch fills
  // its 12 bytes with blanks.
  EXPECT_EQ(req.ToString().substr(26, 10), "u01       ");
  EXPECT_EQ(req.ToString().substr(40, 12), std::string(12, ' '));
}

// An empty code leaves the earlier one in place, so a header field cannot be cleared by setting
// "". Too long a text is cut without an error: 15 digits of branch become the first 12.
TEST(TradePacket, HeaderSetterIgnoresEmptyAndCutsLongTexts) {
  PacketHeader h;
  h.SetTransCode("K004_1");
  EXPECT_STREQ(h.hdr_trans_code, "K004");
  h.SetTransCode("");
  EXPECT_STREQ(h.hdr_trans_code, "K004");
  h.SetUserId("  u01\t");
  EXPECT_EQ(h.GetUserId(), "u01");
  h.SetBranchId("123456789012345");
  EXPECT_EQ(h.GetBranchId(), "123456789012");
}

TEST(TradePacket, BodyIsInByteOrderOfKeysAndLastSetWins) {
  CReqPacket req;
  req.CopyHeader(SessionHeader("1020", "1", "u01", ""));
  req.SetField("zeta", "1");
  // Keys are ordered by byte value, so "A" (0x41) comes before "a" (0x61), and the two spellings
  // are two separate fields.
  req.SetField("Alpha", "2");  // upper case sorts before lower case
  req.SetField("alpha", "3");
  req.SetField("zeta", "4");
  req.SetIntField("neg", -3);
  // Numbers set as double go out with eight decimals, so 0.1 becomes "0.10000000". Setting zeta
  // twice leaves one field with the later value.
  req.SetDoubleField("price", 0.1);
  req.SetDoubleField("half", 1.5);
  EXPECT_EQ(req.FormatBody(), "#Alpha=2#alpha=3#half=1.50000000#neg=-3#price=0.10000000#zeta=4#");
  const std::string text = req.ToString();
  char len[16];
  // The length prefix is the size of the text without its own 8 digits, padded with zeros to 8
  // places.
  std::snprintf(len, sizeof len, "%08d", static_cast<int>(text.size() - 8));
  EXPECT_EQ(text.substr(0, 8), len);
}

TEST(TradePacket, ReplyShorterThanTheHeaderIsRefused) {
  const std::string reply = MakeReply("00000000", "#rsp_msg=ok#");
  // The sample must be longer than the longest length tried, so that each call reads only bytes
  // that exist.
  ASSERT_GT(reply.size(), 71u);
  struct Case {
    std::size_t length;
    int result;
  };
  // 70 is one byte short, and 71 is the first length accepted. The length argument decides,
  // although the buffer behind it is longer.
  for (const Case& c : {Case{0, -1}, Case{70, -1}, Case{71, 0}}) {
    SCOPED_TRACE(c.length);
    CRspPacket rsp;
    rsp.SetField("kept", "1");
    EXPECT_EQ(rsp.Decode(reply.data(), static_cast<unsigned int>(c.length)), c.result);
    if (c.result != 0) {
      EXPECT_EQ(rsp.GetRspCode(), "");
      // A refused reply leaves the earlier fields in the packet. Callers therefore have to look at
      // the result first, or they may take old fields for new ones.
      EXPECT_EQ(rsp.Fields().size(), 1u);
    } else {
      EXPECT_EQ(rsp.GetRspCode(), "00000000");
    }
  }
}

TEST(TradePacket, ReplyHeaderAndCodeAreRead) {
  const std::string reply = MakeReply("HJ1180", "#rsp_msg=成功#x=1#", "u01", "4011");
  CRspPacket rsp;
  ASSERT_EQ(rsp.Decode(reply.data(), static_cast<unsigned int>(reply.size())), 0);
  // The header keeps the code padded to 8 bytes, as the check on hdr_f shows, while GetRspCode
  // returns it without the blanks. The success test compares exactly, so it needs the trimmed
  // form.
  EXPECT_EQ(rsp.GetRspCode(), "HJ1180");  // trimmed
  EXPECT_EQ(rsp.GetRspMsg(), "成功");
  EXPECT_EQ(rsp.Header().GetUserId(), "u01");
  EXPECT_EQ(rsp.Header().GetBranchId(), "B0001");
  EXPECT_STREQ(rsp.Header().hdr_trans_code, "4011");
  EXPECT_STREQ(rsp.Header().hdr_f, "HJ1180  ");
  EXPECT_EQ(rsp.Fields().size(), 2u);
}

// A reply without rsp_msg is still decoded with result 0. The missing message reads as an empty
// text, and the code comes from the header, so it does not depend on the body.
TEST(TradePacket, ReplyWithoutMessageHasEmptyMessageButItsCode) {
  const std::string reply = MakeReply("99999999", "#a=1#");
  CRspPacket rsp;
  ASSERT_EQ(rsp.Decode(reply.data(), static_cast<unsigned int>(reply.size())), 0);
  EXPECT_EQ(rsp.GetRspMsg(), "");
  EXPECT_EQ(rsp.GetRspCode(), "99999999");
}

// A GBK character whose second byte is 0x5C, the backslash.
const std::string kTrail5C = "淺";

TEST(PairSplit, Chunks) {
  // These two checks guard the test itself: the literal must be compiled as GBK. In UTF-8 the
  // character would take three bytes, and the cases about the trail byte would no longer test
  // anything.
  ASSERT_EQ(kTrail5C.size(), 2u);
  ASSERT_EQ(kTrail5C[1], '\\');
  struct Case {
    const char* name;
    std::string body;
    std::vector<std::pair<std::string, std::string>> fields;
  };
  // Expected fields stand in key order, not in the order of the body, because they are compared
  // with a sorted map. In the escape case "\t" becomes a tab, "\\" one backslash and octal 101 the
  // letter A. In the case with a quote after the trail byte, that byte must not escape the quote,
  // which has to open so that the "#" inside it does not split the value.
  const std::vector<Case> cases = {
      {"duplicate key keeps the later value", "#a=1#b=2#a=3#", {{"a", "3"}, {"b", "2"}}},
      {"equals inside a value", "#k=x=y=#", {{"k", "x=y="}}},
      {"chunk without equals is skipped", "#junk#k=v#", {{"k", "v"}}},
      {"empty value", "#k=#", {{"k", ""}}},
      {"empty key", "#=v#", {{"", "v"}}},
      {"quoted hash stays in one chunk", "#k=\"a#b\"#n=1#", {{"k", "a#b"}, {"n", "1"}}},
      {"escapes are resolved", "#k=a\\tb\\\\c\\101#", {{"k", "a\tb\\cA"}}},
      {"unknown escape keeps the backslash", "#k=a\\qb#", {{"k", "a\\qb"}}},
      {"GBK value", "#rsp_msg=查询成功#", {{"rsp_msg", "查询成功"}}},
      {"trail byte 5C is no escape", "#remark=" + kTrail5C + "#name=张三#", {{"name", "张三"}, {"remark", kTrail5C}}},
      {"trail byte 5C before a quote", "#a=" + kTrail5C + "\"x#y\"#b=1#", {{"a", kTrail5C + "x#y"}, {"b", "1"}}},
      {"last chunk without hash", "#a=1#b=2", {{"a", "1"}, {"b", "2"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPairPacket p;
    EXPECT_EQ(p.ParseFields(c.body, "#", "="), 0);
    // Held in one local so that both iterators below come from the same map.
    const CPairPacket::FieldMap fields = p.Fields();
    std::vector<std::pair<std::string, std::string>> got(fields.begin(), fields.end());
    EXPECT_EQ(got, c.fields);
  }
}

// Without a single pair the result is -1 and the fields already there stay, for a text of plain
// chunks as well as for an empty one.
TEST(PairSplit, TextWithoutPairsFailsAndKeepsOldFields) {
  CPairPacket p;
  p.SetField("old", "1");
  EXPECT_EQ(p.ParseFields("#nothing#here#", "#", "="), -1);
  EXPECT_EQ(p.ParseFields("", "#", "="), -1);
  EXPECT_EQ(p.GetFieldValue("old"), "1");
}

TEST(PairSplit, SplitKeepsEmptyChunksAndMultiByteSeparators) {
  // The splitter drops nothing: two separators in a row give an empty chunk, one at the end gives
  // a last empty chunk, and an empty text gives one empty chunk. Empty chunks disappear only
  // later, in the pair reading, since they hold no "=".
  EXPECT_EQ(SplitQuotedGbk("a##b#", "#"), (std::vector<std::string>{"a", "", "b", ""}));
  EXPECT_EQ(SplitQuotedGbk("", "#"), (std::vector<std::string>{""}));
  // "∧" is A1 C4; "∧" must not match across the bytes of two characters.
  EXPECT_EQ(SplitQuotedGbk("甲∧乙", "∧"), (std::vector<std::string>{"甲", "乙"}));
}

TEST(PairPacket, Getters) {
  CPairPacket p;
  p.SetField("rsp_msg", "ok");
  // SetField and GetFieldValue take the key as it is, blanks included, but FindField trims it. A
  // key stored with blanks around it can thus be read by the one and not by the other.
  p.SetField(" spaced ", "s");
  p.SetField("n", "12abc");
  p.SetField("d", "x1");
  std::string text = "old";
  EXPECT_EQ(p.FindField("  rsp_msg\t", text), 0);
  EXPECT_EQ(text, "ok");
  EXPECT_EQ(p.FindField(" spaced ", text), -1);  // the key is trimmed before lookup
  // A failed FindField empties the text it was given, so a default placed there beforehand is
  // lost.
  EXPECT_EQ(text, "");
  EXPECT_EQ(p.GetFieldValue(" spaced "), "s");
  EXPECT_EQ(p.GetFieldValue("spaced"), "");

  int i = 7;
  EXPECT_EQ(p.FindIntField("missing", i), -1);
  // The number getter behaves differently from the text one: for a missing field the value is left
  // alone, so a default of 7 survives.
  EXPECT_EQ(i, 7);
  EXPECT_EQ(p.FindIntField("n", i), 0);
  // Reading stops at the first character that is no digit, so "12abc" counts as 12 and as found.
  EXPECT_EQ(i, 12);
  double d = 2.5;
  // The result only tells that the field exists. For "x1" it is 0 and the value becomes 0.0, which
  // looks the same as a real zero.
  EXPECT_EQ(p.FindDoubleField("d", d), 0);  // no number at the start
  EXPECT_EQ(d, 0.0);

  HashtableMsg table;
  EXPECT_EQ(p.GetTableField("missing", table), -1);
  ArrayListMsg list;
  EXPECT_EQ(p.GetListField("missing", list), -1);
}

// Guards the writing side: a "#" or "=" in a value, a "=" in a key or an empty key would change
// how the pairs split. It is stricter than reading, which accepts "k=x=y=" and keeps "x=y=" as the
// value. A trail byte 0x5C is part of a character and passes.
TEST(PairPacket, CheckFieldsRefusesPairBreakingTexts) {
  struct Case {
    std::string key, value;
    bool ok;
  };
  for (const Case& c : {Case{"remark", "北京路1号", true}, Case{"remark", "a#b", false}, Case{"remark", "a=b", false},
                        Case{"a=b", "1", false}, Case{"", "1", false}, Case{"name", kTrail5C, true}}) {
    SCOPED_TRACE(c.key + "/" + c.value);
    CPairPacket p;
    p.SetField(c.key, c.value);
    std::string message;
    EXPECT_EQ(p.CheckFields(message), c.ok ? 0 : -1);
    // The message is filled exactly when the fields are refused, so its presence can stand for the
    // failure.
    EXPECT_EQ(message.empty(), c.ok);
  }
}

TEST(BroadcastPacket, DecodeAndCommand) {
  CBroadcastPacket shortOne;
  // Eight digits and nothing after them: there is no pair to read, and the command is empty rather
  // than an error.
  shortOne.Decode("00000012");
  EXPECT_TRUE(shortOne.Fields().empty());
  EXPECT_EQ(shortOne.GetCmdID(), "");

  CBroadcastPacket b;
  b.Decode("00000030#ApiName=onSysInit#exch_date=20260101#");
  // The command is the value of ApiName, an ordinary pair. In a broadcast the pairs follow the
  // length digits directly, with no header between them.
  EXPECT_EQ(b.GetCmdID(), "onSysInit");
  EXPECT_EQ(b.GetFieldValue("exch_date"), "20260101");
}

TEST(LogForm, SecretValuesAreMasked) {
  // Keys are matched whatever their case, and a value is masked up to the next "#", so "x=y"
  // vanishes as a whole. The last pair shows that only the key counts: the word pwd as a value
  // stays. The mask has a fixed width and does not give away the length.
  const std::string text = "00000099#user_pwd=abc#Session_ID=S1#fund_PWD=x=y#dy_password=1#user_id=u01#note=pwd#";
  EXPECT_EQ(MaskPacketText(text),
            "00000099#user_pwd=******#Session_ID=******#fund_PWD=******#dy_password=******"
            "#user_id=u01#note=pwd#");

  struct Case {
    const char* key;
    bool masked;
  };
  // Pairs of similar names fix the border: account_no is masked but acct_no and in_account_flag
  // are not, and cert_id is masked but cert_type_id is not. A looser match on parts of the name
  // would break the second half of the table.
  const Case cases[] = {
      {"cert_num", true},     {"c_cert_num", true},      {"cert_id", true},
      {"account_no", true},   {"bind_account_no", true}, {"second_class_card_hstm", true},
      {"mobile_phone", true}, {"phone", true},           {"check_code", true},
      {"verify_code", true},  {"app_pwd", true},         {"new_take_pwd", true},
      {"acct_no", false},     {"cert_type_id", false},   {"in_account_flag", false},
      {"exch_date", false},
  };
  for (const Case& c : cases) {
    // The same value is used for each key, so a difference in the outcome can only come from the
    // key.
    const std::string field = std::string("#") + c.key + "=4403011990#";
    const std::string want = c.masked ? std::string("#") + c.key + "=******#" : field;
    EXPECT_EQ(MaskPacketText(field), want) << c.key;
  }
}

TEST(LogForm, DecodeLogsOnlyWithTraceBitAndMasked) {
  // Static so that the sink, a lambda without captures, can reach it. It outlives the test, which
  // is why it is cleared in each round.
  static std::vector<std::string> lines;
  SetPacketLogSink([](const char*, const std::string& line) { lines.push_back(line); });
  const std::string reply = MakeReply("00000000", "#session_key=K#rsp_msg=ok#");
  CConfigMgr& cfg = CConfigMgr::Instance();
  // The configuration is one shared object, so the old mask is kept here and put back at the end
  // for the tests that follow.
  const long saved = cfg.m_print;
  struct Case {
    long mask;
    std::size_t lines;
  };
  // Only the lowest bit turns the line on: 11 is 8 + 2 + 1 and logs, 8 alone does not.
  for (const Case& c : {Case{0, 0}, Case{8, 0}, Case{11, 1}, Case{1, 1}}) {
    SCOPED_TRACE(c.mask);
    lines.clear();
    cfg.m_print = c.mask;
    CRspPacket rsp;
    rsp.Decode(reply.data(), static_cast<unsigned int>(reply.size()));
    ASSERT_EQ(lines.size(), c.lines);
    if (c.lines) {
      EXPECT_EQ(lines[0].find("session_key=K"), std::string::npos);
      EXPECT_NE(lines[0].find("session_key=******"), std::string::npos);
    }
  }
  cfg.m_print = saved;
  SetPacketLogSink(nullptr);
}

TEST(SuccessTest, OnlyTheThreeCodesWithResultZero) {
  struct Case {
    int result;
    const char* code;
    bool success;
  };
  // The code has to match exactly: seven zeros, a trailing blank and lower case all fail. A good
  // code does not make up for a result other than 0, be it -1 or 1.
  const Case cases[] = {
      {0, "00000000", true}, {0, "HJ0000", true},   {0, "HJ1180", true},     {-1, "00000000", false},
      {1, "HJ0000", false},  {0, "0000000", false}, {0, "00000000 ", false}, {0, "hj0000", false},
      {0, "HJ1181", false},  {0, "", false},        {0, "Local001", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + "/" + std::to_string(c.result));
    EXPECT_EQ(CheckResult(c.result, c.code), c.success ? 0 : -1);
  }
  // IsSuccessCode looks at the code alone, without a call result. "HJ118" shows that the beginning
  // of a good code is not enough.
  EXPECT_TRUE(IsSuccessCode("HJ1180"));
  EXPECT_FALSE(IsSuccessCode("HJ118"));
}

}  // namespace

namespace {

// A random GBK text: ASCII letters, digits and marks, double-byte characters
// of any lead and trail (the trail 0x5C included) and, when asked, quotes,
// backslashes and the separators themselves.
std::string RandomGbk(std::mt19937& rng, int length, bool anyMark) {
  static const char kPlain[] = "abcXYZ019 .,-_()+:;";
  static const char kMarks[] = "\"\\#=";
  std::string out;
  for (int i = 0; i < length; ++i) {
    // Five picks in ten give an ASCII character, four a double-byte one and the last a mark.
    // Without marks that last pick gives a double-byte character too. length counts characters, so
    // the text can have up to twice as many bytes.
    const unsigned pick = rng() % 10;
    if (pick < 5) {
      // The - 1 leaves out the terminating zero of the array.
      out += kPlain[rng() % (sizeof kPlain - 1)];
    } else if (pick < 9 || !anyMark) {
      // The lead byte runs from 0x81 to 0xFE, since the remainder is at most 0x7D.
      out += static_cast<char>(0x81 + rng() % 0x7E);
      unsigned trail = 0x40 + rng() % 0xBF;
      // Trail bytes run from 0x40 to 0xFE, but 0x7F is no valid one. Turning it into 0x5C also
      // makes the backslash byte, the hard case for the reader, come up twice as often.
      if (trail == 0x7F) trail = 0x5C;
      out += static_cast<char>(trail);
    } else {
      out += kMarks[rng() % (sizeof kMarks - 1)];
    }
  }
  return out;
}

TEST(PairSplit, RandomRecordsTravelThereAndBackUnchanged) {
  // Encode, read back as a reply, encode again: the body is the same bytes,
  // for GBK keys and values of every kind that can travel.
  std::mt19937 rng(20261215);
  for (int round = 0; round < 200; ++round) {
    CReqPacket request;
    request.CopyHeader(SessionHeader("1020", "7", "u01", "B0001"));
    const int fields = 1 + static_cast<int>(rng() % 40);
    for (int f = 0; f < fields; ++f) {
      // At least one character, because CheckFields refuses an empty key. Values may be empty.
      std::string key = RandomGbk(rng, 1 + static_cast<int>(rng() % 12), false);
      std::string value = RandomGbk(rng, static_cast<int>(rng() % 30), false);
      for (std::string* text : {&key, &value})
        for (char& c : *text)
          if (c == ' ') c = '_';  // keys are read trimmed
      request.SetField(key, value);
    }
    std::string refused;
    ASSERT_EQ(request.CheckFields(refused), 0) << refused;
    unsigned length = 0;
    const char* encoded = request.Encode(length);
    const std::string text(encoded, length);
    const std::string body = request.FormatBody();
    // The body starts after 8 digits of length and 64 bytes of header.
    ASSERT_EQ(text.substr(8 + 64), body);

    CRspPacket reply;
    const std::string wire = MakeReply("00000000", body);
    ASSERT_EQ(reply.Decode(wire.data(), static_cast<unsigned>(wire.size())), 0);
    EXPECT_EQ(reply.FormatBody(), body) << "round " << round;
    CReqPacket again;
    again.CopyHeader(SessionHeader("1020", "7", "u01", "B0001"));
    // The second request takes its fields from the reply alone, and its header is made from the
    // same arguments. The whole text must therefore match, length digits included.
    for (const auto& kv : reply.Fields()) again.SetField(kv.first, kv.second);
    unsigned againLength = 0;
    const char* againText = again.Encode(againLength);
    EXPECT_EQ(std::string(againText, againLength), text) << "round " << round;
  }
}

TEST(PairSplit, FieldsInAnyOrderKeepTheLastValueOfEachKey) {
  // Replies bring their fields in key order, in ordered stretches or in any
  // order, as plain text or with quoted values; a packet written to after
  // the reading keeps what it read.
  std::mt19937 rng(21);
  std::vector<int> rising(800), shuffled(800), repeated;
  for (int i = 0; i < 800; ++i) rising[i] = shuffled[i] = i;
  std::shuffle(shuffled.begin(), shuffled.end(), rng);
  // 1600 picks among only 90 keys, so a key comes up about 18 times on average and the reading has
  // to keep its last value.
  for (int i = 0; i < 1600; ++i) repeated.push_back(static_cast<int>(rng() % 90));
  std::vector<int> stretches(rising.begin() + 300, rising.end());
  // Keys 300 to 799 followed by 0 to 299: two rising runs with one step back between them.
  stretches.insert(stretches.end(), rising.begin(), rising.begin() + 300);
  const std::vector<std::pair<const char*, std::vector<int>>> orders = {
      {"in key order", rising}, {"two ordered stretches", stretches}, {"shuffled", shuffled}, {"repeats", repeated}};
  for (const auto& [name, keys] : orders) {
    for (const bool quoted : {false, true}) {
      SCOPED_TRACE(std::string(name) + (quoted ? ", quoted" : ", plain"));
      std::string body = "#";
      // The comparator has to be the one of the packet's own map, as two maps compare only when
      // their types are the same.
      std::map<std::string, std::string, std::less<>> expect;
      for (std::size_t i = 0; i < keys.size(); ++i) {
        // The number has no leading zeros, and keys are ordered as text: field_10 sorts before
        // field_2.
        const std::string key = "field_" + std::to_string(keys[i]);
        const std::string value = "黄金" + std::to_string(i);
        // In the quoted rounds every third value is put in quotes with a "#" inside. For i = 3 the
        // body has "黄金3#" in quotes, and the field must read 黄金3# without them.
        body += key + "=" + (quoted && i % 3 == 0 ? "\"" + value + "#\"" : value) + "#";
        expect[key] = quoted && i % 3 == 0 ? value + "#" : value;
      }
      CRspPacket reply;
      const std::string wire = MakeReply("00000000", body);
      ASSERT_EQ(reply.Decode(wire.data(), static_cast<unsigned>(wire.size())), 0);
      EXPECT_EQ(reply.Fields(), expect);
      for (const auto& kv : expect) ASSERT_EQ(reply.GetFieldValue(kv.first), kv.second) << kv.first;
      // The common beginning of all keys is itself no key, so a lookup must not accept a partial
      // match.
      EXPECT_EQ(reply.GetFieldValue("field_"), "");
      // Writing after a reading must change this one field and leave the others as read.
      reply.SetField("field_0", "changed");
      expect["field_0"] = "changed";
      EXPECT_EQ(reply.Fields(), expect);
      reply.ClearFields();
      // After clearing, only the new pairs may show up, and they come out sorted although they
      // were read in the other order.
      EXPECT_EQ(reply.ParseFields("#b=2#a=1#", "#", "="), 0);
      EXPECT_EQ(reply.FormatBody(), "#a=1#b=2#");
    }
  }
}

TEST(PairSplit, ReadingAgreesWithTheQuotedSplitterOnAnyText) {
  // Any text, quotes, escapes and separators included, gives the fields
  // that the quoted splitter and the first "=" of each chunk give.
  std::mt19937 rng(7);
  for (int round = 0; round < 2000; ++round) {
    const std::string text = RandomGbk(rng, static_cast<int>(rng() % 60), true);
    std::map<std::string, std::string, std::less<>> expect;
    // Builds the expected fields in the slow, plain way from the public splitter, so the pair
    // reader is checked against a second path. Its chunks already have their quotes and escapes
    // resolved.
    for (const std::string& chunk : SplitQuotedGbk(text, "#")) {
      // The first "=" that begins a character.
      std::size_t at = std::string::npos;
      for (std::size_t i = 0; i < chunk.size();) {
        if (chunk[i] == '=') {
          at = i;
          break;
        }
        const unsigned char c = static_cast<unsigned char>(chunk[i]);
        // A valid lead byte with a valid trail byte is stepped over as one character. A lead byte
        // at the end of the chunk, or one before an invalid trail, counts as a single byte.
        const bool wide =
            i + 1 < chunk.size() && c >= 0x81 && c <= 0xFE && static_cast<unsigned char>(chunk[i + 1]) >= 0x40 &&
            static_cast<unsigned char>(chunk[i + 1]) != 0x7F && static_cast<unsigned char>(chunk[i + 1]) <= 0xFE;
        i += wide ? 2 : 1;
      }
      // Everything after the first "=" is the value, further "=" included. A later chunk with the
      // same key replaces the earlier one, and a chunk without "=" adds nothing.
      if (at != std::string::npos) expect[chunk.substr(0, at)] = chunk.substr(at + 1);
    }
    CPairPacket packet;
    // The result is -1 exactly when no chunk gave a pair, which covers the empty text too. The
    // text is printed on failure because it is random.
    EXPECT_EQ(packet.ParseFields(text, "#", "="), expect.empty() ? -1 : 0) << text;
    EXPECT_EQ(packet.Fields(), expect) << text;
  }
}

}  // namespace
