#include "formulary/engine/SelectionCondition.h"

#include "formulary/engine/StoredCounts.h"

void SelConditionItem::Copy(const SelConditionItem* source) {
  if (!source) return;
  m_cType = source->m_cType;
  m_strValue1 = source->m_strValue1;
  m_strValue2 = source->m_strValue2;
}

void SelConditionItem::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    ar << m_cType << m_strValue1 << m_strValue2;
  else
    ar >> m_cType >> m_strValue1 >> m_strValue2;
}

void SingleSelCondition::Copy(const SingleSelCondition* source) {
  if (!source) return;
  m_strName = source->m_strName;
  m_nKind = source->m_nKind;
  m_wPeriod = source->m_wPeriod;
  m_strLine = source->m_strLine;
  m_item.Copy(&source->m_item);
}

void SingleSelCondition::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    ar << m_strName << m_nKind << m_wPeriod << m_strLine;
  else
    ar >> m_strName >> m_nKind >> m_wPeriod >> m_strLine;
  m_item.Serialize(ar);
}

UnionSelConditionSub::UnionSelConditionSub() : m_pConditions(new CArray<SingleSelCondition*, SingleSelCondition*>) {}

UnionSelConditionSub::~UnionSelConditionSub() {
  DeleteConditions();
  delete m_pConditions;
}

void UnionSelConditionSub::DeleteConditions() {
  for (INT_PTR i = 0; i < m_pConditions->GetSize(); i++) delete m_pConditions->GetAt(i);
  m_pConditions->RemoveAll();
}

void UnionSelConditionSub::Copy(const UnionSelConditionSub* source) {
  if (!source) return;
  DeleteConditions();
  m_strName = source->m_strName;
  m_wValues[0] = source->m_wValues[0];
  m_wValues[1] = source->m_wValues[1];
  m_cValue = source->m_cValue;
  for (INT_PTR i = 0; i < source->m_pConditions->GetSize(); i++) {
    SingleSelCondition* condition = new SingleSelCondition;
    condition->Copy(source->m_pConditions->GetAt(i));
    m_pConditions->Add(condition);
  }
}

void UnionSelConditionSub::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_strName << m_wValues[0] << m_wValues[1] << m_wValues[2] << m_nValue << m_cValue;
    ar << (int)m_pConditions->GetSize();
    for (INT_PTR i = 0; i < m_pConditions->GetSize(); i++) m_pConditions->GetAt(i)->Serialize(ar);
    return;
  }
  DeleteConditions();
  ar >> m_strName >> m_wValues[0] >> m_wValues[1] >> m_wValues[2] >> m_nValue >> m_cValue;
  int count = ReadStoredCount(ar, kMinimumStoredCondition);
  for (int i = 0; i < count; i++) {
    SingleSelCondition* condition = new SingleSelCondition;
    m_pConditions->Add(condition);
    condition->Serialize(ar);
  }
}

UnionSelCondition::UnionSelCondition() : m_pMembers(new CArray<UnionSelConditionSub*, UnionSelConditionSub*>) {}

UnionSelCondition::~UnionSelCondition() {
  DeleteMembers();
  delete m_pMembers;
}

void UnionSelCondition::DeleteMembers() {
  for (INT_PTR i = 0; i < m_pMembers->GetSize(); i++) delete m_pMembers->GetAt(i);
  m_pMembers->RemoveAll();
}

void UnionSelCondition::Copy(const UnionSelCondition* source) {
  if (!source) return;
  DeleteMembers();
  m_strName = source->m_strName;
  for (INT_PTR i = 0; i < source->m_pMembers->GetSize(); i++) {
    UnionSelConditionSub* member = new UnionSelConditionSub;
    member->Copy(source->m_pMembers->GetAt(i));
    m_pMembers->Add(member);
  }
}

void UnionSelCondition::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_strName << (int)m_pMembers->GetSize();
    for (INT_PTR i = 0; i < m_pMembers->GetSize(); i++) m_pMembers->GetAt(i)->Serialize(ar);
    return;
  }
  DeleteMembers();
  ar >> m_strName;
  int count = ReadStoredCount(ar, kMinimumStoredMember);
  for (int i = 0; i < count; i++) {
    UnionSelConditionSub* member = new UnionSelConditionSub;
    m_pMembers->Add(member);
    member->Serialize(ar);
  }
}
