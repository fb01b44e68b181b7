// Pair packets: frames byte for byte, and the reading of trade replies.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tradeapi/NestedMsg.h"
#include "tradeapi/Packet.h"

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
