#include "client/business/CodeTexts.h"

#include <cmath>
#include <cstdio>

#include "client/business/FareMgr.h"
#include "client/business/CodeTableMgr.h"
#include "client/foundation/CheckIdCard.h"
#include "client/foundation/LanguageMgr.h"

std::string GetBsCode(int bs) { return bs == 1 ? "b" : bs == 2 ? "s" : ""; }
int BsCodeToBs(const std::string& c) { return c == "b" ? 1 : c == "s" ? 2 : 0; }
int GetOppositeBs(int bs) { return bs == 1 ? 2 : bs == 2 ? 1 : 0; }

std::string GetOrderCode(const TradeType& t) {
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
    default:
      return 1;
  }
}

std::string GetMarketId(int index) {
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

std::string GetMarketIdName(int index) { return CCodeTableMgr::GetCodeName("b_market_id", GetMarketId(index)); }

std::string GetVarietyTypeCode(int kind) {
  switch (kind) {
    case 1:
      return "1";
    case 2:
      return "3";
    case 3:
      return "2";
    case 4:
      return "4";
    default:
      return "";
  }
}

int VarietyTypeCodeToKind(const std::string& c) {
  if (c == "1") return 1;
  if (c == "3") return 2;
  if (c == "2") return 3;
  if (c == "4") return 4;
  return 0;
}

std::string GetVarietyTypeName(int kind) {
  return CCodeTableMgr::GetCodeName("b_variety_type", GetVarietyTypeCode(kind));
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

int FareModeToIndex(const std::string& c) {
  if (c == "1") return 0;
  if (c == "2") return 1;
  if (c == "3") return 2;
  return 3;
}

int TwoFlagsToIndex(bool a, bool b) { return a && b ? 0 : a ? 1 : b ? 2 : 3; }

std::string EncodeTriggerCondition(int code) { return code == 1 ? "0" : code == 2 ? "1" : code == 3 ? "2" : ""; }

int DecodeTriggerCondition(const std::string& t) { return t == "0" ? 1 : t == "1" ? 2 : t == "2" ? 3 : 0; }

std::string EncodeTriggerValueType(int type) { return type == 1 ? "2" : type == 2 ? "0" : type == 3 ? "1" : ""; }

int DecodeTriggerValueType(const std::string& t) { return t == "2" ? 1 : t == "0" ? 2 : t == "1" ? 3 : 26; }

std::string GetCompareOpText(int code) {
  switch (code) {
    case 1:
      return ">=";
    case 2:
      return "<=";
    case 3:
      return "=";
    case 4:
      return "<";
    case 5:
      return ">";
    default:
      return "";
  }
}

int ComparePriceOp(double a, double b) {
  if (std::fabs(a - b) <= 0.001) return 3;
  return a < b ? 4 : 5;
}

std::string GetCompareTypeText(int type) {
  const SystemTexts& s = CLanguageMgr::Instance().System;
  switch (type) {
    case 1:
      return s.LastPrice;
    case 2:
      return s.Bid1Price;
    case 3:
      return s.Ask1Price;
    case 24:
      return s.AskPrice;
    case 25:
      return s.BidPrice;
    default:
      return "";
  }
}

std::string GetPreOrderKindText(int kind, bool serverFlag) {
  std::string text;
  switch (kind) {
    case 1:
      text = "止损单";
      break;
    case 2:
      text = "止盈单";
      break;
    case 3:
      text = "手动预埋单";
      break;
    case 4:
      text = "自动预埋单";
      break;
    default:
      text = "条件单";
      break;
  }
  return text + (serverFlag ? "（服务器）" : "（本地）");
}

std::string GetPreOrderTypeText(const PreOrderInfo& preOrder) {
  return GetPreOrderKindText(preOrder.kind, preOrder.serverFlag != 0);
}

CSGEFareMgr* GetExchFareMgr(int marketClass) { return marketClass == 1 ? &CSGEFareMgr::Instance() : nullptr; }

std::string GetOrderKindText(const std::string& no) {
  const CustomTexts& c = CLanguageMgr::Instance().Custom;
  if (no.size() >= 2) {
    const char ch = no[no.size() - 2];
    if (ch == '2') return c.FailedOrder;
    if (ch == '8') return c.ForceCovOrder;
  }
  return c.NormalOrder;
}

std::string GetPosiSideText(bool isLong) {
  const CustomTexts& c = CLanguageMgr::Instance().Custom;
  return isLong ? c.LongPosi : c.ShortPosi;
}

std::string GetTabTitle(int id) {
  const CLanguageMgr& l = CLanguageMgr::Instance();
  switch (id) {
    case 0:
      return l.Custom.TabTitleQt;
    case 1:
      return l.Custom.TabTitleTrade;
    case 2:
      return l.Custom.TabTitleStore;
    case 3:
      return l.Custom.TabTitleFund;
    case 4:
      return l.Custom.TabTitlePosi;
    case 5:
      return l.Custom.TabTitlePreOrder;
    case 6:
      return l.Custom.TabTitleSerPreOrder;
    case 7:
      return l.Custom.TabTitleEntryFlow;
    case 8:
      return l.Custom.TabTitleMatchFlow;
    case 9:
      return l.Custom.TabTitleBlock;
    case 10:
      return l.Custom.TabTitleMulQt;
    case 11:
      return l.Custom.TabTitleDelQt;
    case 12:
      return l.Menu.System;
    case 13:
      return l.Menu.Operation;
    case 14:
      return l.Menu.DataInquery;
    case 15:
      return l.Menu.Setting;
    case 16:
      return l.Menu.Helps;
    case 18:
      return l.Custom.TabTitleQuoQt;
    default:
      return "";
  }
}

std::string GetShortcutText(unsigned int shortcut, const std::string& key) {
  switch (shortcut >> 16) {
    case 18:
      return "Alt+" + key;
    case 17:
      return "Ctrl+" + key;
    case 16:
      return "Shift+" + key;
    default:
      return key;
  }
}

void GetRiskDegreeText(const std::string& g, std::string& text, std::string& colour) {
  struct Row {
    const char* code;
    const char* text;
    const char* colour;
  };
  static const Row rows[] = {
      {"11", "正常", "RiskDegree1"},     {"21", "追保", "RiskDegree2"}, {"31", "相对强平", "RiskDegree3"},
      {"41", "绝对强平", "RiskDegree3"}, {"61", "追债", "RiskDegree2"}, {"51", "爆仓", "RiskDegree3"},
  };
  for (const Row& r : rows) {
    if (g == r.code) {
      text = r.text;
      colour = r.colour;
      return;
    }
  }
  text = g;
  colour = "RiskDegree4";
}

std::string StripMarketPrefix(const std::string& name, int marketIndex) {
  const char* prefix = marketIndex == 0   ? "现货实盘"
                       : marketIndex == 1 ? "现货延期交收"
                       : marketIndex == 2 ? "现货即期"
                                          : nullptr;
  if (!prefix) return name;
  const std::string p(prefix);
  // Only a name that opens with the prefix loses it: a match further in
  // could start on the second byte of a GBK character or cut the name's own
  // words, and the name then stays whole.
  if (name.compare(0, p.size(), p) != 0) return name;
  return name.substr(p.size());
}

std::string GetTradeTypeName(const TradeType& t) {
  return StripMarketPrefix(CCodeTableMgr::GetCodeName("exch_code", GetOrderCode(t)), t.GetMarketIndex());
}

bool MatchOrderStateFilter(const std::string& s, int filter) {
  switch (filter) {
    case 0:
      return true;
    case 1:
      return s == "o" || s == "p";
    case 2:
      return s == "2" || s == "3" || s == "d" || s == "s";
    case 3:
      return s == "c";
    default:
      return false;
  }
}

bool IsOrderableInState(const TradeType& t, const std::string& s) {
  switch (t.kind) {
    case 1:
    case 2:
      return s == "5";
    case 3:
    case 4:
      return s == "3" || s == "5" || s == "7";
    case 8:
      return s == "7";
    case 9:
      return s == "9";
    default:
      return false;
  }
}

bool IsAlnumText(const std::string& text) {
  if (text.empty()) return false;
  for (unsigned char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  return true;
}

bool IsValidIdCardNo(const std::string& text) { return CCheckIdCard().CheckIdNumber(text); }

bool CheckPasswordRule(const std::string&, std::string&) { return true; }
