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
  BYTE m_cType = COMPARE_NONE;
  CString m_strValue1;
  CString m_strValue2;
};

class SingleSelCondition {
 public:
  SingleSelCondition() = default;
  virtual ~SingleSelCondition() = default;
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
