/*
 * Decodes key-value packets into the typed broadcast records. Small readers copy a field only when
 * it is present, so a record keeps its earlier value for a missing one; the parsers build on this
 * to try a second or third key name for the same value. An instrument given only by number is
 * turned into an id through a lookup function that can be installed at any time. The parsers do
 * not report failure: a caller sees a missing field as an empty text or a zero.
 */
#include "client/trade/BroadcastRecords.h"

#include <atomic>

namespace {
// Atomic because the function may be installed on one thread while broadcasts are parsed on
// another.
std::atomic<InstNoLookup> g_lookup{nullptr};

// FindField returns 0 on success. Reading into a local first keeps out unchanged on a miss, but a
// field that is present and empty does overwrite it.
void Text(const CPairPacket& p, const char* key, std::string& out) {
  std::string v;
  if (p.FindField(key, v) == 0) out = v;
}
void Int(const CPairPacket& p, const char* key, int& out) {
  int v = 0;
  if (p.FindIntField(key, v) == 0) out = v;
}
void Dbl(const CPairPacket& p, const char* key, double& out) {
  double v = 0;
  if (p.FindDoubleField(key, v) == 0) out = v;
}
// Tells presence, not content: an empty field counts as present.
bool Has(const CPairPacket& p, const char* key) {
  std::string v;
  return p.FindField(key, v) == 0;
}
// The id field wins; the number is tried only when the id is missing or empty. With no lookup
// installed the id stays empty.
void InstId(const CPairPacket& p, std::string& id) {
  Text(p, "instID", id);
  if (id.empty()) {
    std::string no;
    Text(p, "instNo", no);
    if (Has(p, "instNo")) {
      // Loaded once, so the null test and the call use the same pointer even if another is stored
      // in between.
      const InstNoLookup fn = g_lookup.load();
      id = fn ? fn(no) : std::string();
    }
  }
}
}  // namespace

void SetInstNoLookup(InstNoLookup fn) { g_lookup.store(fn); }

void ParseOrder(OrderRecord& r, const CPairPacket& p) {
  InstId(p, r.key.instId);
  Dbl(p, "price", r.price);
  // The second key is read only when the first gave nothing usable, and a miss leaves the value as
  // it was. The amounts below work alike: amount 0 with quantity 5 gives 5, and without quantity
  // it stays 0.
  if (r.price <= 0) Dbl(p, "Price", r.price);
  Int(p, "amount", r.amount);
  if (r.amount < 1) Int(p, "quantity", r.amount);
  Text(p, "order_type", r.text);
  Text(p, "orderNo", r.orderNo);
  if (Has(p, "localOrderNo")) Text(p, "localOrderNo", r.localOrderNo);
  else Text(p, "localOrderID", r.localOrderNo);
  Text(p, "applyTime", r.applyTime);
  Int(p, "remainAmount", r.remainAmount);
  if (r.remainAmount < 1) Int(p, "remainQuantity", r.remainAmount);
  Text(p, "status", r.status);
  if (r.status.empty()) Text(p, "orderStatus", r.status);
  Text(p, "RspMsg", r.rspMsg);
  std::string code;
  Text(p, "RspCode", code);
  // Must come after the status is read, because a failing code overrides it. A packet with no code
  // keeps its own status.
  if (!code.empty() && code != "RSP000000") r.status = "2";
}

void ParseCancel(OrderCancelRecord& r, const CPairPacket& p) {
  InstId(p, r.key.instId);
  Text(p, "orderNo", r.orderNo);
  Text(p, "localOrderNo", r.localOrderNo);
  Text(p, "status", r.status);
  if (r.status.empty()) Text(p, "orderStatus", r.status);
  Text(p, "RspMsg", r.rspMsg);
  if (r.localOrderNo.empty()) Text(p, "localOrderID", r.localOrderNo);
}

void ParseMatch(MatchRecord& r, const CPairPacket& p) {
  InstId(p, r.key.instId);
  Dbl(p, "price", r.price);
  if (r.price <= 0) Dbl(p, "matchPrice", r.price);
  Int(p, "amount", r.amount);
  if (r.amount == 0) Int(p, "volume", r.amount);
  // The last of three names for the amount: with amount 0, no volume and tradeVolume 3, the result
  // is 3.
  if (r.amount == 0 || r.amount < 1) Int(p, "tradeVolume", r.amount);
  Text(p, "matchTime", r.matchTime);
  Text(p, "matchNo", r.matchNo);
  Text(p, "orderNo", r.orderNo);
  Text(p, "localOrderNo", r.localOrderNo);
  // Joined once both parts are read: match "15" of order "820" gives "15820".
  r.matchKey = r.matchNo + r.orderNo;
}

void ParseInstState(InstStateInfo& r, const CPairPacket& p) {
  Text(p, "instID", r.instID);
  Text(p, "tradeState", r.tradeState);
  Text(p, "SequenceNo", r.SequenceNo);
}

void ParseDeliveryQuoteLots(DeliveryQuoteLots& r, const CPairPacket& p) {
  Text(p, "instID", r.instID);
  Int(p, "bidLot", r.bidLot);
  Int(p, "askLot", r.askLot);
  Int(p, "midBidLot", r.midBidLot);
  Int(p, "midAskLot", r.midAskLot);
}

void ParseRiskDegree(RiskDegreeInfo& r, const CPairPacket& p) {
  // The flag is the only number here; the degrees and the grade stay texts as sent.
  Int(p, "oper_flag", r.oper_flag);
  Text(p, "risk_degree1", r.risk_degree1);
  Text(p, "risk_degree2", r.risk_degree2);
  Text(p, "risk_grade", r.risk_grade);
  Text(p, "AcctNos", r.AcctNos);
}

void ParseForceLogout(ForceLogoutInfo& r, const CPairPacket& p) {
  Text(p, "session_id", r.session_id);
  Text(p, "hint_msg", r.hint_msg);
}

void ParseSysInit(SysInitInfo& r, const CPairPacket& p) {
  Text(p, "old_exch_date", r.old_exch_date);
  Text(p, "new_exch_date", r.new_exch_date);
}

void ParseSysStat(SysStatInfo& r, const CPairPacket& p) {
  Text(p, "sys_date", r.sys_date);
  Text(p, "exch_date", r.exch_date);
  Text(p, "m_sys_stat", r.m_sys_stat);
  Text(p, "b_sys_stat", r.b_sys_stat);
}

void ParseWindVane(WindVaneRecord& r, const CPairPacket& p) {
  // All figures are kept as the texts received, without conversion or range check.
  Text(p, "prod_code", r.prod_code);
  Text(p, "memo", r.memo);
  Text(p, "moreStorPer", r.moreStorPer);
  Text(p, "openMoreStorAvg", r.openMoreStorAvg);
  Text(p, "haveMoreSotrAvg", r.haveMoreSotrAvg);  // the wire key is spelt so
  Text(p, "haveMoreStorPer", r.haveMoreStorPer);
  Text(p, "nullStorPer", r.nullStorPer);
  Text(p, "openNullStorAvg", r.openNullStorAvg);
  Text(p, "haveNullStorAvg", r.haveNullStorAvg);
  Text(p, "haveNullStorPer", r.haveNullStorPer);
  Text(p, "lookPer", r.lookPer);
}
