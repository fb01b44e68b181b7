// Pair packets: frames byte for byte, and the reading of trade replies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include "tradeapi/NestedMsg.h"
#include "tradeapi/Packet.h"
#include "tradeapi/strutils.h"

using std::string;

namespace {
string Encode(CBroadcastPacket& p) {
  unsigned int len = 0;
  const char* bytes = p.Encode(len);
  return string(bytes, len);
}
CBroadcastPacket Decoded(const string& frame) {
  CBroadcastPacket p;
  p.Decode(frame.data(), static_cast<unsigned int>(frame.size()));
  return p;
}
}  // namespace

TEST(BroadcastPacketFrame, EncodeTable) {
  CBroadcastPacket test("ConnectTest");
  EXPECT_EQ(Encode(test), "00000021#ApiName=ConnectTest#");
  CBroadcastPacket state("ConState");
  state.SetField("con_state", "1");
  EXPECT_EQ(Encode(state), "00000030#ApiName=ConState#con_state=1#");
  CBroadcastPacket empty;
  EXPECT_EQ(Encode(empty), "00000001#");
  EXPECT_EQ(empty.ToString("|", ":"), "|");
}

TEST(BroadcastPacketFrame, DecodeTable) {
  struct Case {
    string frame;
    string reencoded;
  } cases[] = {
      {"00000021#ApiName=ConnectTest#", "00000021#ApiName=ConnectTest#"},
      // pairs come back in ascending key order after a fresh length
      {"00000099#con_state=0#ApiName=ConState#", "00000030#ApiName=ConState#con_state=0#"},
      {"00000000#k=1#k=2#", "00000005#k=2#"},                // the last value wins
      {"00000000#v=\"a#b\"#", "00000007#v=a#b#"},            // quoted "#" kept, quotes lost
      {"00000000#e=#=x#noequals#", "00000007#=x#e=#"},       // empty key and value kept
      {"00000000#a=b=c#", "00000007#a=b=c#"},                // first "=" splits
      {"0000000", "00000001#"},                              // shorter than the digits
      {string("00000000#a=1#\0b=2#", 18), "00000005#a=1#"},  // text ends at a zero byte
  };
  for (const Case& c : cases) {
    CBroadcastPacket p = Decoded(c.frame);
    EXPECT_EQ(Encode(p), c.reencoded) << c.frame;
  }
}

TEST(BroadcastPacketFields, CommandRouteAndTrimmedLookup) {
  CBroadcastPacket p = Decoded("00000000#ApiName=onOrder#Ts_NodeID=N7# sp =1#");
  EXPECT_EQ(p.GetCmdID(), "onOrder");
  EXPECT_EQ(p.RouteKey(), "N7");
  string v;
  EXPECT_EQ(p.FindField(v, " ApiName\t"), 0);
  EXPECT_EQ(v, "onOrder");
  EXPECT_EQ(p.FindField(v, "missing"), -1);
  EXPECT_EQ(v, "");
  EXPECT_EQ(p.GetFieldValue(" sp "), "1");  // exactly as passed
  EXPECT_EQ(p.GetFieldValue("sp"), "");
  EXPECT_EQ(Decoded("00000000#x=1#").RouteKey(), "");
  EXPECT_EQ(Decoded("00000000#x=1#").GetCmdID(), "");
}

TEST(BroadcastPacketFields, ParsePairsResultAndDecodeAdds) {
  CBroadcastPacket p("A");
  EXPECT_EQ(p.ParsePairs("no pairs here", "#", "="), -1);
  EXPECT_EQ(p.Pairs().size(), 1u);
  p.Decode("00000000#b=2#", 13);
  EXPECT_EQ(p.Pairs().size(), 2u);  // added to what was there
  CBroadcastPacket copy(p);
  EXPECT_EQ(Encode(copy), Encode(p));
  CBroadcastPacket assigned;
  assigned = p;
  EXPECT_EQ(assigned.GetCmdID(), "A");
}

TEST(BroadcastPacketFields, TableField) {
  CBroadcastPacket p;
  p.SetField("htm_server_list", "trans_ip｜trans_port｜∧127.0.0.1ˇ9000ˇ｜∧");
  HashtableMsg t;
  EXPECT_EQ(p.FindTableField(t, "htm_server_list"), 0);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t.GetInt(0, "trans_port"), 9000);
  EXPECT_EQ(p.FindTableField(t, "absent"), -1);
}

TEST(BroadcastPacketFrame, GbkValuesPassUnchanged) {
  // GBK texts, also one whose trail byte is an ASCII "|", travel unchanged.
  CBroadcastPacket p;
  p.SetField("msg", "委托成功\x81|");
  CBroadcastPacket back = Decoded(Encode(p));
  EXPECT_EQ(back.GetFieldValue("msg"), "委托成功\x81|");
}

TEST(RspPacketHandler, ReadsReturnCodeAndPairs) {
  // 8 length digits, a 64-character header whose return code sits at
  // offset 52 of the reply, then the pairs.
  string header(64, ' ');
  header.replace(44, 8, "00000000");
  string reply = "00000000" + header + "#session_id=S1#user_id=U9#";
  CRspPacketHandler h;
  h.ReadReply(reply.data(), static_cast<unsigned int>(reply.size()));
  EXPECT_EQ(h.GetRspCode(), "00000000");
  EXPECT_EQ(h.GetFieldValue("session_id"), "S1");
  EXPECT_EQ(h.GetFieldValue("user_id"), "U9");

  CRspPacketHandler shortReply;
  string cut = reply.substr(0, 70);
  shortReply.ReadReply(cut.data(), static_cast<unsigned int>(cut.size()));
  EXPECT_EQ(shortReply.GetRspCode(), "");
  EXPECT_TRUE(shortReply.Pairs().empty());
}

TEST(TradePacket, CarriesBytesUnchanged) {
  CTradePacket p(
      string("0000000412\0"
             "4",
             12));
  unsigned int len = 0;
  const char* b = p.Encode(len);
  EXPECT_EQ(string(b, len), string("0000000412\0"
                                   "4",
                                   12));
  p.Decode(nullptr, 0);
  EXPECT_EQ(p.Data(), "");
}

namespace {

// Random frame text: letters, GBK characters and, when asked, quotes,
// backslashes, the separators and trail bytes 0x5C (which the library reads
// as a backslash: it matches at any byte).
string RandomText(std::mt19937& rng, int length, bool marks) {
  static const char kPlain[] = "abcXYZ019 .,-_()";
  static const char kMarks[] = "\"\\#=ntx";
  string out;
  for (int i = 0; i < length; ++i) {
    const unsigned pick = rng() % 10;
    if (pick < 5) {
      out += kPlain[rng() % (sizeof kPlain - 1)];
    } else if (pick < 8 || !marks) {
      out += static_cast<char>(0x81 + rng() % 0x7E);
      unsigned trail = 0x40 + rng() % 0xBF;
      if (trail == 0x5C && !marks) trail = 0x5D;
      out += static_cast<char>(trail);
    } else {
      out += kMarks[rng() % (sizeof kMarks - 1)];
    }
  }
  return out;
}

TEST(BroadcastPacketFields, ReadingAgreesWithTheQuotedSplitOnAnyText) {
  // Any text gives the pairs that the quoted split and the first "=" of
  // each item give, the last of a repeated key winning.
  std::mt19937 rng(11);
  for (int round = 0; round < 3000; ++round) {
    const string text = RandomText(rng, static_cast<int>(rng() % 80), true);
    std::map<string, string> expect;
    for (const string& item : strutils::explodeQuoted("#", text)) {
      const size_t at = item.find('=');
      if (at != string::npos) expect[item.substr(0, at)] = item.substr(at + 1);
    }
    CPairPacket packet;
    EXPECT_EQ(packet.ParsePairs(text, "#", "="), expect.empty() ? -1 : 0) << text;
    EXPECT_EQ(packet.Pairs(), expect) << text;
    CBroadcastPacket frame;
    const string framed = "00000000" + text;
    frame.Decode(framed.data(), static_cast<unsigned>(framed.size()));
    EXPECT_EQ(frame.Pairs(), expect) << text;
  }
}

TEST(BroadcastPacketFrame, RandomPacketsTravelThereAndBackUnchanged) {
  // Encode, decode, encode: the same frame for GBK keys and values without
  // the marks the frame has no escape for.
  std::mt19937 rng(12);
  for (int round = 0; round < 300; ++round) {
    CBroadcastPacket packet("onRtnOrder");
    const int fields = 1 + static_cast<int>(rng() % 40);
    for (int f = 0; f < fields; ++f)
      packet.SetField(RandomText(rng, 1 + static_cast<int>(rng() % 10), false),
                      RandomText(rng, static_cast<int>(rng() % 40), false));
    const string frame = Encode(packet);
    CBroadcastPacket back = Decoded(frame);
    EXPECT_EQ(back.Pairs(), packet.Pairs()) << "round " << round;
    EXPECT_EQ(Encode(back), frame) << "round " << round;
  }
}

}  // namespace

namespace {

TEST(BroadcastPacketFrame, ReEncodingGivesTheCanonicalFrameWhateverCame) {
  // A decoded frame is given back as it came only when it is what its
  // pairs encode to; any other gives the encoder's own frame, and a change
  // after decoding shows in the next encoding.
  const char* const bodies[] = {
      "#a=1#b=2#",      "#b=2#a=1#",  "#a=1#a=2#",     "#a=\"1\"#b=2#",  "#a=1##b=2#",
      "#a=1#junk#b=2#", "x#a=1#b=2#", "#a=1#b=2",      "#a=1#b=2##",     "#",
      "#a=x\\y#",       "#=1#a=2#",   "#a=1=2#b=#c=#", "#a=\xB5\x5C#b#", "#a=\\#b=2#",
  };
  for (const char* body : bodies) {
    for (bool rightDigits : {true, false}) {
      char digits[16];
      snprintf(digits, sizeof digits, "%08u", static_cast<unsigned>(strlen(body)) + (rightDigits ? 0 : 1));
      CBroadcastPacket decoded = Decoded(digits + string(body));
      CBroadcastPacket rebuilt;
      for (const auto& kv : decoded.Pairs()) rebuilt.SetField(kv.first, kv.second);
      EXPECT_EQ(Encode(decoded), Encode(rebuilt)) << body << " " << rightDigits;
      decoded.SetField("zz", "9");
      rebuilt.SetField("zz", "9");
      EXPECT_EQ(Encode(decoded), Encode(rebuilt)) << body << " " << rightDigits << " after a change";
    }
  }
}

}  // namespace

namespace {

// Pairs "k<n>" = "v<n>" (every fifth value quoted with a "#" inside, which
// the reading rewrites) in the orders a frame may bring them: the reading
// gives each key its last value whatever the order.
struct OrderCase {
  const char* name;
  std::vector<int> keys;
};

std::vector<OrderCase> OrderCases() {
  std::mt19937 rng(13);
  std::vector<int> rising(1500), shuffled(1500), repeated;
  for (int i = 0; i < 1500; ++i) rising[i] = shuffled[i] = i;
  std::shuffle(shuffled.begin(), shuffled.end(), rng);
  for (int i = 0; i < 3000; ++i) repeated.push_back(static_cast<int>(rng() % 200));
  std::vector<int> stretches(rising.begin() + 700, rising.end());  // two ordered stretches
  stretches.insert(stretches.end(), rising.begin(), rising.begin() + 700);
  std::vector<int> reversed(rising.rbegin(), rising.rend());
  std::vector<int> stepped;  // "k0" "k1" ... "k10": the byte order breaks at each new digit
  for (int i = 0; i < 1500; i += 7) stepped.push_back(i);
  return {{"one pair", {5}},          {"in key order", rising},       {"two ordered stretches", stretches},
          {"reversed", reversed},     {"shuffled", shuffled},         {"shuffled with repeats", repeated},
          {"numbered keys", stepped}, {"one key repeated", {3, 3, 3}}};
}

TEST(BroadcastPacketFields, PairsInAnyOrderKeepTheLastValueOfEachKey) {
  for (const OrderCase& c : OrderCases()) {
    SCOPED_TRACE(c.name);
    string body = "#";
    std::map<string, string> expect;
    for (size_t i = 0; i < c.keys.size(); ++i) {
      const string key = "k" + std::to_string(c.keys[i]);
      const string value = "v" + std::to_string(i);
      body += key + "=" + (i % 5 == 0 ? "\"" + value + "#\"" : value) + "#";
      expect[key] = i % 5 == 0 ? value + "#" : value;
    }
    const CBroadcastPacket decoded = Decoded("00000000" + body);
    EXPECT_EQ(decoded.Pairs(), expect);
    EXPECT_EQ(decoded.PairCount(), expect.size());
    for (const auto& kv : expect) ASSERT_EQ(decoded.GetFieldValue(kv.first), kv.second) << kv.first;
    EXPECT_EQ(decoded.GetFieldValue("k"), "");
    EXPECT_EQ(decoded.GetFieldValue("k99999"), "");
    CPairPacket parsed;
    parsed.SetField("k0", "before");  // read into a packet already written to
    parsed.SetField("a", "kept");
    ASSERT_EQ(parsed.ParsePairs(body, "#", "="), 0);
    std::map<string, string> merged = expect;
    merged.emplace("k0", "before");
    merged["a"] = "kept";
    EXPECT_EQ(parsed.Pairs(), merged);
  }
}

TEST(BroadcastPacketFields, ThreadsReadingOnePacketSeeTheSamePairs) {
  // Reading changes nothing in a packet: two threads may look up and write
  // out one decoded packet at once.
  const OrderCase shuffled = OrderCases()[4];
  string body = "#";
  for (int key : shuffled.keys) body += "k" + std::to_string(key) + "=" + std::to_string(key * 3) + "#";
  const CBroadcastPacket packet = Decoded("00000000" + body);
  const string text = CBroadcastPacket(packet).ToString("#", "=");
  auto read = [&](bool* same) {
    for (int key : shuffled.keys)
      if (packet.GetFieldValue("k" + std::to_string(key)) != std::to_string(key * 3)) *same = false;
    if (CBroadcastPacket(packet).ToString("#", "=") != text) *same = false;
  };
  bool firstSame = true, secondSame = true;
  std::thread first(read, &firstSame), second(read, &secondSame);
  first.join();
  second.join();
  EXPECT_TRUE(firstSame);
  EXPECT_TRUE(secondSame);
}

}  // namespace
