#pragma once
// The server's codes of sides, trade kinds, markets, offset flags, order
// types and conditional-order triggers (4074), and the client's small
// integer kinds and display modes they stand for. Stateless; each map
// returns the stated fall-back value when nothing matches.
#include <string>

#include "client/trade/TradeRecords.h"

std::string GetBsCode(int bs);
int BsCodeToBs(const std::string& code);
int GetOppositeBs(int bs);
std::string GetOrderCode(const TradeType& tradeType);
int TradeKindToMarketIndex(int kind);
std::string GetMarketId(int index);
int MarketIdToIndex(const std::string& id);
std::string KindToOffsetFlag(int kind);
int OffsetFlagToKind(const std::string& code);
int MiddleFlagToKind(const std::string& code);
bool IsDeferredTradeKind(int kind);
bool IsNonSpotKind(int marketKind);
bool IsMarketOrderType(const std::string& code);
int TwoFlagsToIndex(bool a, bool b);
std::string EncodeTriggerCondition(int compareCode);
int DecodeTriggerCondition(const std::string& text);
std::string EncodeTriggerValueType(int priceType);
int DecodeTriggerValueType(const std::string& text);
