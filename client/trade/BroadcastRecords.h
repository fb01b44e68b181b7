#pragma once
// Typed records of the pushed broadcasts (orders, cancellations, matches,
// instrument states, delivery quotations, risk and system notices and
// position statistics) and their decoders.
#include <cstring>
#include <string>

#include "client/trade/TradeRecords.h"
#include "client/foundation/TipsStore.h"
#include "client/messages/TradePacket.h"

struct StateBlock {
  unsigned char slots[3][16];
  StateBlock() { std::memset(slots, 0, sizeof(slots)); }
};

struct OrderRecord : OrderParam {
  std::string localOrderNo, orderNo;
  int remainAmount = 0;
  std::string status, applyTime, rspMsg;
  StateBlock state;
};

struct MatchRecord : OrderParam {
  std::string localOrderNo, orderNo, matchNo, matchKey, matchTime;
  StateBlock state;
};

struct OrderCancelRecord {
  InstKey key;
  std::string orderNo, localOrderNo, rspMsg, status;
};

struct InstStateInfo {
  std::string instID, tradeState, SequenceNo;
};

// Application lots of a deferred-delivery quotation.
struct DeliveryQuoteLots {
  std::string instID;
  int bidLot = 0, askLot = 0, midBidLot = 0, midAskLot = 0;
};

struct RiskDegreeInfo {
  int oper_flag = 0;
  std::string risk_degree1, risk_degree2, risk_grade, AcctNos;
};

// Two texts each, laid out like the common response header.
struct ForceLogoutInfo {
  std::string session_id, hint_msg;
};
struct SysInitInfo {
  std::string old_exch_date, new_exch_date;
};

struct SysStatInfo {
  std::string sys_date, exch_date, m_sys_stat, b_sys_stat;
};

// Position statistics of one product (the wind vane) are a WindVaneRecord
// of the tips store; ParseWindVane reads one from its broadcast.
void ParseWindVane(WindVaneRecord& r, const CPairPacket& p);

// Turns an instrument number into its id (empty when unknown); none set:
// every number is unknown.
using InstNoLookup = std::string (*)(const std::string& instNo);
void SetInstNoLookup(InstNoLookup fn);

void ParseOrder(OrderRecord& r, const CPairPacket& p);
void ParseCancel(OrderCancelRecord& r, const CPairPacket& p);
void ParseMatch(MatchRecord& r, const CPairPacket& p);
void ParseInstState(InstStateInfo& r, const CPairPacket& p);
void ParseDeliveryQuoteLots(DeliveryQuoteLots& r, const CPairPacket& p);
void ParseRiskDegree(RiskDegreeInfo& r, const CPairPacket& p);
void ParseForceLogout(ForceLogoutInfo& r, const CPairPacket& p);
void ParseSysInit(SysInitInfo& r, const CPairPacket& p);
void ParseSysStat(SysStatInfo& r, const CPairPacket& p);
