#pragma once
// Selection conditions: a comparison on a formula output line or a quote
// field (SingleSelCondition), the members of a combined condition
// (UnionSelConditionSub) and the combined condition itself
// (UnionSelCondition), with their stored form and deep copies. A combined
// condition owns its members and each member owns its conditions.
#include <afx.h>

enum SelComparison : BYTE {
  COMPARE_GREATER = 0,
  COMPARE_LESS = 1,
  COMPARE_EQUAL = 2,
  COMPARE_BETWEEN = 3,
  COMPARE_CROSS_ABOVE = 4,
  COMPARE_CROSS_BELOW = 5,
  COMPARE_CROSS_ABOVE_AFTER = 6,
  COMPARE_CROSS_BELOW_AFTER = 7,
  COMPARE_NONE = 255,
};

// The kind of a condition on a quote field.
constexpr int kQuoteFieldCondition = 18;

class SelConditionItem {
 public:
  void Copy(const SelConditionItem* source);
  void Serialize(CArchive& ar);
  // "大于12.5", "介于1与2之间", ...; empty without a comparison.
  void GetDescription(CString& out) const;
  BYTE m_cType = COMPARE_NONE;
  CString m_strValue1;
  CString m_strValue2;
};

class SingleSelCondition {
 public:
  SingleSelCondition() = default;
  virtual ~SingleSelCondition() = default;
  // "[日线]技术指标:MACD(12,26,9)指标线DIF大于0" and the like; empty for an
  // unknown kind, or without kindText for a formula kind.
  virtual void GetDescription(CString& out, const CString* kindText) const;
  virtual int Reserved(int) const { return 0; }
  void Copy(const SingleSelCondition* source);
  void Serialize(CArchive& ar);
  CString m_strName;
  int m_nKind = (int)0x80000000;
  WORD m_wPeriod = 64;
  CString m_strLine;
  SelConditionItem m_item;
};

class UnionSelConditionSub {
 public:
  UnionSelConditionSub();
  ~UnionSelConditionSub();
  UnionSelConditionSub(const UnionSelConditionSub&) = delete;
  UnionSelConditionSub& operator=(const UnionSelConditionSub&) = delete;
  void Copy(const UnionSelConditionSub* source);
  void Serialize(CArchive& ar);
  void DeleteConditions();
  CString m_strName;
  WORD m_wValues[3] = {};
  int m_nValue = 0;
  BYTE m_cValue = 0;
  CArray<SingleSelCondition*, SingleSelCondition*>* m_pConditions;
};

class UnionSelCondition {
 public:
  UnionSelCondition();
  ~UnionSelCondition();
  UnionSelCondition(const UnionSelCondition&) = delete;
  UnionSelCondition& operator=(const UnionSelCondition&) = delete;
  void Copy(const UnionSelCondition* source);
  void Serialize(CArchive& ar);
  void DeleteMembers();
  CString m_strName;
  CArray<UnionSelConditionSub*, UnionSelConditionSub*>* m_pMembers;
};

// The periods the selection dialogs offer: type 1-9 is index 0-8 of
// "1分钟线" ... "多日线".
constexpr int kPeriodCount = 9;
constexpr int kDefaultPeriodType = 6;
void FillPeriodCombo(HWND combo);
int PeriodIndexFromName(LPCSTR name);
CString PeriodNameFromType(int type, int* index);
// The names of the comparisons 0-5.
const char* const* GetOperatorNames(int& count);
