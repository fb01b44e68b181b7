/*
 * Translates between the client's small integers and the server's text codes, often as a pair of
 * maps, one for each direction. The functions keep no state, and input that fits no entry yields a
 * fall-back value instead of an error. Not every pair is an exact inverse, so a value sent through
 * both maps can come back changed.
 */
#include "client/trade/TradeCodes.h"

std::string GetBsCode(int bs) { return bs == 1 ? "b" : bs == 2 ? "s" : ""; }

int BsCodeToBs(const std::string& c) { return c == "b" ? 1 : c == "s" ? 2 : 0; }

int GetOppositeBs(int bs) { return bs == 1 ? 2 : bs == 2 ? 1 : 0; }

std::string GetOrderCode(const TradeType& t) {
  // For the kinds listed, a side other than 1 takes the second code, even an unset side of 0.
  // Kinds 5, 6 and 7 have no code here and give an empty text.
  const bool buy = t.bs == 1;
  switch (t.kind) {
    case 1:
      return buy ? "4011" : "4012";
    case 2:
      return buy ? "4021" : "4022";
    case 3:
      return buy ? "4041" : "4042";
    case 4:
      return buy ? "4044" : "4043";
    case 8:
      return buy ? "4045" : "4046";
    case 9:
      return buy ? "4047" : "4048";
    case 10:
      return buy ? "4110" : "4112";
    default:
      return "";
  }
}

int TradeKindToMarketIndex(int kind) {
  switch (kind) {
    case 1:
      return 0;
    case 2:
      return 2;
    case 0:
      return 7;
    case 10:
      return 6;
    // The deferred kinds 3 to 9 land here together with unknown ones.
    default:
      return 1;
  }
}

std::string GetMarketId(int index) {
  // Index 1 is "02" and index 2 is "01", as in MarketIdToIndex. That map has no entry for "03" and
  // "99", so indexes 3 and 4 come back as 7.
  static const char* ids[] = {"00", "02", "01", "03", "99", "05", "60"};
  return index >= 0 && index <= 6 ? ids[index] : "";
}

int MarketIdToIndex(const std::string& id) {
  if (id == "00") return 0;
  if (id == "01") return 2;
  if (id == "02") return 1;
  if (id == "05") return 5;
  if (id == "60") return 6;
  return 7;
}

std::string KindToOffsetFlag(int kind) {
  switch (kind) {
    case 3:
      return "0";
    case 4:
      return "1";
    case 5:
      return "3";
    case 6:
      return "4";
    case 7:
      return "2";
    default:
      return "";
  }
}

int OffsetFlagToKind(const std::string& c) {
  if (c == "0") return 3;
  if (c == "1") return 4;
  if (c == "2") return 7;
  if (c == "3") return 5;
  if (c == "4") return 6;
  return 0;
}

int MiddleFlagToKind(const std::string& c) { return c == "0" ? 8 : c == "1" ? 9 : 0; }

bool IsDeferredTradeKind(int kind) { return kind >= 3 && kind <= 9; }

bool IsNonSpotKind(int marketKind) { return marketKind != 0 && marketKind != 2; }

bool IsMarketOrderType(const std::string& c) { return c == "3" || c == "4" || c == "5"; }

// Both set gives 0, only a gives 1, only b gives 2, neither gives 3.
int TwoFlagsToIndex(bool a, bool b) { return a && b ? 0 : a ? 1 : b ? 2 : 3; }

std::string EncodeTriggerCondition(int code) { return code == 1 ? "0" : code == 2 ? "1" : code == 3 ? "2" : ""; }

int DecodeTriggerCondition(const std::string& t) { return t == "0" ? 1 : t == "1" ? 2 : t == "2" ? 3 : 0; }

std::string EncodeTriggerValueType(int type) { return type == 1 ? "2" : type == 2 ? "0" : type == 3 ? "1" : ""; }

int DecodeTriggerValueType(const std::string& t) { return t == "2" ? 1 : t == "0" ? 2 : t == "1" ? 3 : 26; }
