/*
 * Feeds hand-written "#key=value#" bodies through the broadcast record parsers and compares the
 * decoded members with expected values. The order, cancel and match tests pass the packet to a
 * parser directly. The notice test picks one of the render functions for each row; it decodes into
 * a fresh record and joins the members into one string, so a single comparison covers the whole
 * record. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "client/trade/BroadcastRecords.h"

namespace {

CPairPacket Pk(const std::string& body) {
  CPairPacket p;
  p.ParseFields(body, "#", "=");
  return p;
}

// The rows pin when a second key is used. A price of 0 or -1 gives way to Price, but an empty
// localOrderNo still wins over localOrderID, which counts only when the first key is absent. An
// empty status falls back to orderStatus. RspCode HJ1 turns status "o" into "2", while RSP000000
// or an empty code leaves it alone.
TEST(BroadcastRecordsTest, OrderFallbacks) {
  struct {
    const char* body;
    double price;
    const char* local;
    const char* status;
  } rows[] = {
      {"#price=0#Price=5.25#localOrderID=L1#status=o#", 5.25, "L1", "o"},
      {"#price=-1#Price=6#localOrderNo=#localOrderID=L2#status=o#RspCode=RSP000000#", 6, "", "o"},
      {"#price=7#status=#orderStatus=p#RspCode=#", 7, "", "p"},
      {"#price=7#status=o#RspCode=HJ1#", 7, "", "2"},
  };
  for (const auto& r : rows) {
    OrderRecord o;
    ParseOrder(o, Pk(r.body));
    EXPECT_DOUBLE_EQ(o.price, r.price) << r.body;
    EXPECT_EQ(o.localOrderNo, r.local) << r.body;
    EXPECT_EQ(o.status, r.status) << r.body;
  }
}

TEST(BroadcastRecordsTest, CancelAndMatch) {
  OrderCancelRecord c;
  // Unlike in an order, an empty localOrderNo here does fall back to localOrderID.
  ParseCancel(c, Pk("#localOrderNo=#localOrderID=L9#orderNo=O1#"));
  EXPECT_EQ(c.localOrderNo, "L9");

  MatchRecord m;
  // An amount of 0 yields to tradeVolume, and the key is matchNo followed by orderNo with nothing
  // between them.
  ParseMatch(m, Pk("#amount=0#tradeVolume=3#matchNo=M1#orderNo=O9#"));
  EXPECT_EQ(m.amount, 3);
  EXPECT_EQ(m.matchKey, "M1O9");
  MatchRecord n;
  // A negative amount is a real value here: -2 stays although volume offers 5.
  ParseMatch(n, Pk("#amount=-2#volume=5#"));
  EXPECT_EQ(n.amount, -2);

  // The slots must be copied by value: the 7 written into the copy reaches a copy of that copy but
  // not the source.
  MatchRecord copy = m;
  copy.state.slots[2][15] = 7;
  MatchRecord again = copy;
  EXPECT_EQ(again.state.slots[2][15], 7);
  EXPECT_EQ(m.state.slots[2][15], 0);
}

// Decodes a packet into one record and shows its members in order, "|"-joined.
using Render = std::string (*)(const CPairPacket&);

// Empty parts keep their separator, so a missing member shows as a gap and cannot shift the ones
// after it; two empty parts give "|".
std::string Join(std::initializer_list<std::string> parts) {
  std::string out;
  bool first = true;
  for (const std::string& s : parts) {
    out += (first ? "" : "|") + s;
    first = false;
  }
  return out;
}
std::string Lots(const CPairPacket& p) {
  DeliveryQuoteLots r;
  ParseDeliveryQuoteLots(r, p);
  return Join({r.instID, std::to_string(r.bidLot), std::to_string(r.askLot), std::to_string(r.midBidLot),
               std::to_string(r.midAskLot)});
}
// Only oper_flag is a number; the degrees stay text, so 85.5 comes out exactly as it was sent.
std::string Risk(const CPairPacket& p) {
  RiskDegreeInfo r;
  ParseRiskDegree(r, p);
  return Join({std::to_string(r.oper_flag), r.risk_degree1, r.risk_degree2, r.risk_grade, r.AcctNos});
}
std::string Logout(const CPairPacket& p) {
  ForceLogoutInfo r;
  ParseForceLogout(r, p);
  return Join({r.session_id, r.hint_msg});
}
std::string Init(const CPairPacket& p) {
  SysInitInfo r;
  ParseSysInit(r, p);
  return Join({r.old_exch_date, r.new_exch_date});
}
std::string Stat(const CPairPacket& p) {
  SysStatInfo r;
  ParseSysStat(r, p);
  return Join({r.sys_date, r.exch_date, r.m_sys_stat, r.b_sys_stat});
}
std::string Posi(const CPairPacket& p) {
  WindVaneRecord r;
  ParseWindVane(r, p);
  return Join({r.prod_code, r.memo, r.moreStorPer, r.openMoreStorAvg, r.haveMoreSotrAvg, r.haveMoreStorPer,
               r.nullStorPer, r.openNullStorAvg, r.haveNullStorAvg, r.haveNullStorPer, r.lookPer});
}

TEST(BroadcastRecordsTest, NoticeRecords) {
  struct {
    Render decode;
    const char* body;
    const char* shown;
  } rows[] = {
      {Lots, "#instID=Au(T+D)#bidLot=3#askLot=4#midBidLot=5#midAskLot=6#", "Au(T+D)|3|4|5|6"},
      // Missing keys stay as constructed; a value that is no number reads 0.
      {Lots, "#askLot=x#midAskLot=-2#", "|0|0|0|-2"},
      {Risk, "#oper_flag=2#risk_degree1=85.5#risk_degree2=90#risk_grade=3#AcctNos=A1,A2#", "2|85.5|90|3|A1,A2"},
      {Risk, "#risk_grade=1#", "0|||1|"},
      {Logout, "#session_id=S7#hint_msg=重复登录#", "S7|重复登录"},
      {Logout, "#hint_msg=#", "|"},
      {Init, "#old_exch_date=20261214#new_exch_date=20261215#", "20261214|20261215"},
      {Init, "#new_exch_date=20261215#", "|20261215"},
      {Stat, "#sys_date=20261215#exch_date=20261216#m_sys_stat=1#b_sys_stat=2#", "20261215|20261216|1|2"},
      {Stat, "", "|||"},
      {Posi,
       "#prod_code=Ag(T+D)#memo=m#moreStorPer=60#openMoreStorAvg=5.1#haveMoreSotrAvg=5.2#"
       "haveMoreStorPer=55#nullStorPer=30#openNullStorAvg=5.3#haveNullStorAvg=5.4#"
       "haveNullStorPer=25#lookPer=10#",
       "Ag(T+D)|m|60|5.1|5.2|55|30|5.3|5.4|25|10"},
      // The holding-long average is read only under the wire's own spelling.
      {Posi, "#prod_code=Au99.99#haveMoreStorAvg=9#lookPer=abc#", "Au99.99||||||||||abc"},
  };
  for (const auto& r : rows) EXPECT_EQ(r.decode(Pk(r.body)), r.shown) << r.body;
}

}  // namespace
