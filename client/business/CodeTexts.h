#pragma once
// Translations between the server's codes, the client's small integer kinds
// and the texts the user sees. Stateless; each map returns the stated
// fall-back value when nothing matches.
#include <string>

#include "client/trade/PreOrderInfo.h"
#include "client/trade/TradeCodes.h"
#include "client/trade/TradeRecords.h"

class CSGEFareMgr;

std::string GetMarketIdName(int index);
std::string GetVarietyTypeCode(int kind);
int VarietyTypeCodeToKind(const std::string& code);
std::string GetVarietyTypeName(int kind);
// The exchange fee manager for market class 1; none for any other class.
CSGEFareMgr* GetExchFareMgr(int marketClass);
int FareModeToIndex(const std::string& code);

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
