#pragma once
// Translations between the server's codes, the client's small integer kinds
// and the texts the user sees. Stateless; each map returns the stated
// fall-back value when nothing matches.
#include <string>

#include "client/business/PreOrderInfo.h"
#include "client/business/TradeRecords.h"

class CSGEFareMgr;

std::string GetBsCode(int bs);
int BsCodeToBs(const std::string& code);
int GetOppositeBs(int bs);
std::string GetOrderCode(const TradeType& tradeType);
int TradeKindToMarketIndex(int kind);
std::string GetMarketId(int index);
int MarketIdToIndex(const std::string& id);
std::string GetMarketIdName(int index);
std::string GetVarietyTypeCode(int kind);
int VarietyTypeCodeToKind(const std::string& code);
std::string GetVarietyTypeName(int kind);
std::string KindToOffsetFlag(int kind);
int OffsetFlagToKind(const std::string& code);
int MiddleFlagToKind(const std::string& code);
bool IsDeferredTradeKind(int kind);
bool IsNonSpotKind(int marketKind);
bool IsMarketOrderType(const std::string& code);
// The exchange fee manager for market class 1; none for any other class.
CSGEFareMgr* GetExchFareMgr(int marketClass);
int FareModeToIndex(const std::string& code);
int TwoFlagsToIndex(bool a, bool b);

// Server conditional orders (4074).
std::string EncodeTriggerCondition(int compareCode);
int DecodeTriggerCondition(const std::string& text);
std::string EncodeTriggerValueType(int priceType);
int DecodeTriggerValueType(const std::string& text);

std::string GetCompareOpText(int code);
int ComparePriceOp(double a, double b);
std::string GetCompareTypeText(int priceType);
std::string GetPreOrderKindText(int kind, bool serverFlag);
// The kind text of the pre-order with its server flag.
std::string GetPreOrderTypeText(const PreOrderInfo& preOrder);
std::string GetOrderKindText(const std::string& localOrderNo);
std::string GetPosiSideText(bool isLong);
std::string GetTabTitle(int id);
std::string GetShortcutText(unsigned int shortcut, const std::string& keyText);
// The grade's text and the colour key that paints it.
void GetRiskDegreeText(const std::string& grade, std::string& text, std::string& colourKey);
std::string GetTradeTypeName(const TradeType& tradeType);
std::string StripMarketPrefix(const std::string& name, int marketIndex);

bool MatchOrderStateFilter(const std::string& state, int filter);
bool IsOrderableInState(const TradeType& tradeType, const std::string& state);

bool IsAlnumText(const std::string& text);
bool IsValidIdCardNo(const std::string& text);
bool CheckPasswordRule(const std::string& password, std::string& error);
