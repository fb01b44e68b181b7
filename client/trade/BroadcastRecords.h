#pragma once
// Typed records of the pushed broadcasts (orders, cancellations, matches,
// instrument states and notices) and their decoders.
#include <cstring>
#include <string>

#include "client/business/TradeRecords.h"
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

struct InstStateInfo { std::string instID, tradeState, SequenceNo; };

// Turns an instrument number into its id (empty when unknown); none set:
// every number is unknown.
using InstNoLookup = std::string (*)(const std::string& instNo);
void SetInstNoLookup(InstNoLookup fn);

void ParseOrder(OrderRecord& r, const CPairPacket& p);
void ParseCancel(OrderCancelRecord& r, const CPairPacket& p);
void ParseMatch(MatchRecord& r, const CPairPacket& p);
void ParseInstState(InstStateInfo& r, const CPairPacket& p);
