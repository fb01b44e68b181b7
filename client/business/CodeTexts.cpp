/*
 * Maps server codes and small integer kinds to each other and to display texts. Fixed pairs are
 * switches or comparison chains, server-defined names come from CCodeTableMgr and wording that
 * depends on the language from CLanguageMgr, so those two must be filled before their texts are
 * useful. The rest are small predicates on order states, instrument states and typed text. Nothing
 * is stored between calls.
 */
#include "client/business/CodeTexts.h"

#include <cmath>
#include <cstdio>

#include "client/business/FareMgr.h"
#include "client/business/CodeTableMgr.h"
#include "client/foundation/CheckIdCard.h"
#include "client/foundation/HotKeyMgr.h"
#include "client/foundation/LanguageMgr.h"

std::string GetMarketIdName(int index) { return CCodeTableMgr::GetCodeName("b_market_id", GetMarketId(index)); }

// Kinds 2 and 3 cross over: kind 2 is code "3" and kind 3 is code "2". VarietyTypeCodeToKind
// undoes exactly this mapping, so the two must be changed together.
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

// Index 3 stands for every other code, the empty one included, so callers get an index from 0 to 3
// in all cases.
int FareModeToIndex(const std::string& c) {
  if (c == "1") return 0;
  if (c == "2") return 1;
  if (c == "3") return 2;
  return 3;
}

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

// Answers in the codes of GetCompareOpText, but only 3, 4 or 5: 4.99 against 5.00 gives 4 ("<"),
// while 5.0005 against 5.00 lies within the 0.001 tolerance and gives 3 ("=").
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
  // The second character from the end decides: "1285" has '8' there and is a forced-cover order,
  // "1125" has '2' and is a failed one. The length check keeps size() - 2 from wrapping round on
  // shorter numbers, which count as normal.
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
    // Id 17 has no title and falls to the empty text, so the ids are not contiguous here.
    case 18:
      return l.Custom.TabTitleQuoQt;
    default:
      return "";
  }
}

std::string GetShortcutText(unsigned int shortcut, const std::string& key) {
  HotKeyEntry entry;
  entry.key = static_cast<int>(shortcut);
  entry.name = key;
  return CHotKeyMgr::KeyLabel(entry);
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
  // An unlisted grade is shown as its raw code in a colour key of its own, so a new server grade
  // stays visible.
  text = g;
  colour = "RiskDegree4";
}

std::string StripMarketPrefix(const std::string& name, int marketIndex) {
  const char* prefix = marketIndex == 0   ? "现货实盘"
                       : marketIndex == 1 ? "现货延期交收"
                       : marketIndex == 2 ? "现货即期"
                                          : nullptr;
  // A market index outside 0 to 2 has no prefix, and the name passes unchanged.
  if (!prefix) return name;
  const std::string p(prefix);
  // Only a name that opens with the prefix loses it: a match further in
  // could start on the second byte of a GBK character or cut the name's own
  // words, and the name then stays whole.
  if (name.compare(0, p.size(), p) != 0) return name;
  return name.substr(p.size());
}

std::string GetTradeTypeName(const TradeType& t) {
  // When the table lacks the order code, GetCodeName returns the code itself, which does not open
  // with a prefix and so comes through whole.
  return StripMarketPrefix(CCodeTableMgr::GetCodeName("exch_code", GetOrderCode(t)), t.GetMarketIndex());
}

// Filter 0 lets every state through, even unknown ones; a filter number above 3 or below 0 matches
// nothing, so a list using it would be empty.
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

// The state needed depends on the order kind: state "3" admits kinds 3 and 4 but not 1 or 2, and
// state "7" admits 3, 4 and 8. Kinds without a case, such as 5 to 7, are refused in every state.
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
  // The ranges are spelled out so that the result does not depend on the locale; bytes of Chinese
  // characters with the high bit set fail them.
  for (unsigned char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  return true;
}

bool IsValidIdCardNo(const std::string& text) { return CCheckIdCard().CheckIdNumber(text); }

bool CheckPasswordRule(const std::string&, std::string&) { return true; }
