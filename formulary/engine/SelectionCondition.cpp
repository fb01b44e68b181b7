/*
 * Turns selection conditions into display text, copies them deeply and moves them to and from an
 * archive. The three levels nest: a combined condition passes Copy and Serialize down to its
 * members, each member to its conditions, and each condition to its comparison item. The two
 * container levels own what their pointer arrays hold, so loading and copying first delete the old
 * elements and then allocate new ones. Descriptions stop at the single condition, which looks its
 * formula up in the shared maps to show the parameters. The period helpers translate between
 * 1-based types, 0-based list positions and names.
 */
#include "formulary/engine/SelectionCondition.h"

#include <cstdlib>

#include <platform/winuser.h>

#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/StoredCounts.h"
#include "formulary/engine/ValueNodes.h"

namespace {

// The position is the period type less one. Conditions store the type, so reordering these names
// would change what stored conditions mean.
const char* const kPeriodNames[kPeriodCount] = {"1分钟线", "5分钟线", "15分钟线", "30分钟线", "60分钟线",
                                                "日线",    "周线",    "月线",     "多日线"};
constexpr int kOperatorCount = 6;
// Indexed directly by comparison codes 0 to 5; codes 6 and 7 have no entry here and are worded
// separately in GetDescription.
const char* const kOperatorNames[kOperatorCount] = {"大于", "小于", "等于", "介于", "上穿", "下破"};

}  // namespace

// Appends in table order without clearing the combo first. In an unsorted combo that was empty,
// the selected position plus one is the period type.
void FillPeriodCombo(HWND combo) {
  if (!combo || !IsWindow(combo)) return;
  for (const char* name : kPeriodNames) SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)name);
}

// Case is ignored. "日线" matches at position 5 and gives 6; a null or unknown name gives the
// default, which is also 6.
int PeriodIndexFromName(LPCSTR name) {
  for (int i = 0; name && i < kPeriodCount; i++)
    if (CString(kPeriodNames[i]).CompareNoCase(name) == 0) return i + 1;
  return kDefaultPeriodType;
}

// Types outside 1 to 9 give an empty name and position -1, so the default m_wPeriod of 64 is
// described with empty brackets.
CString PeriodNameFromType(int type, int* index) {
  bool known = type >= 1 && type <= kPeriodCount;
  if (index) *index = known ? type - 1 : -1;
  return known ? CString(kPeriodNames[type - 1]) : CString();
}

const char* const* GetOperatorNames(int& count) {
  count = kOperatorCount;
  return kOperatorNames;
}

void SelConditionItem::GetDescription(CString& out) const {
  out.Empty();
  CString first = FormatTrimZeros(m_strValue1), second = FormatTrimZeros(m_strValue2);
  switch (m_cType) {
    case COMPARE_GREATER:
    case COMPARE_LESS:
    case COMPARE_EQUAL:
    case COMPARE_CROSS_ABOVE:
    case COMPARE_CROSS_BELOW:
      out.Format("%s%s", kOperatorNames[m_cType], first.GetString());
      break;
    case COMPARE_BETWEEN:
      out.Format("%s%s与%s之间", kOperatorNames[m_cType], first.GetString(), second.GetString());
      break;
    case COMPARE_CROSS_ABOVE_AFTER:
      // Here the first value is a count of bars: atoi cuts it to a whole number, so "5.7" shows as
      // 5, and text that is no number as 0.
      out.Format("%s%i周期后上穿%s", "", atoi(m_strValue1), second.GetString());
      break;
    case COMPARE_CROSS_BELOW_AFTER:
      out.Format("%s%i周期后下破%s", "", atoi(m_strValue1), second.GetString());
      break;
    default:
      break;
  }
}

void SingleSelCondition::GetDescription(CString& out, const CString* kindText) const {
  out.Empty();
  CString params;
  CValue* found = nullptr;
  // The style is tested before the cast below; a formula that is not found only leaves the
  // parameters out of the text.
  if (LookupExpression(GetSharedMaps().formulas, m_strName, m_nKind, found) && found->IsStyle(VALUE_FORMULA)) {
    if (CExpression* formula = static_cast<CExpValue*>(found)->GetExpression()) {
      // A formula that was not compiled is compiled just to read its parameter values and released
      // afterwards, while one already compiled is left so for its other users.
      bool compiled = formula->IsCompiled();
      if (!compiled) {
        ErrorListScope ownErrors;
        formula->Compile();
      }
      params = CExpression::GetParamValuesText(formula);
      if (!compiled) formula->FreeCompiled();
    }
  }
  // Brackets are added only around actual parameters, so a formula without them does not show
  // "()".
  if (!params.IsEmpty()) params = "(" + params + ")";
  CString period = PeriodNameFromType(m_wPeriod, nullptr);
  CString item;
  m_item.GetDescription(item);
  switch (m_nKind) {
    case KIND_TECHNICAL:
      if (kindText)
        out.Format("[%s]%s:%s%s指标线%s%s", period.GetString(), kindText->GetString(), m_strName.GetString(),
                   params.GetString(), m_strLine.GetString(), item.GetString());
      break;
    // These kinds are described by the formula alone: neither the line name nor the comparison
    // appears.
    case KIND_SELECTION:
    case KIND_TRADING_SYSTEM:
    case KIND_COLOURED_KLINE:
      if (kindText)
        out.Format("[%s]%s:%s%s", period.GetString(), kindText->GetString(), m_strName.GetString(), params.GetString());
      break;
    case kQuoteFieldCondition:
      out.Format("%s:[%s]%s", m_strName.GetString(), m_strLine.GetString(), item.GetString());
      break;
    default:
      break;
  }
}

void SelConditionItem::Copy(const SelConditionItem* source) {
  if (!source) return;
  m_cType = source->m_cType;
  m_strValue1 = source->m_strValue1;
  m_strValue2 = source->m_strValue2;
}

// The order of the fields is the stored format, so both branches must change together.
void SelConditionItem::Serialize(CArchive& ar) {
  if (ar.IsStoring()) ar << m_cType << m_strValue1 << m_strValue2;
  else ar >> m_cType >> m_strValue1 >> m_strValue2;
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
  if (ar.IsStoring()) ar << m_strName << m_nKind << m_wPeriod << m_strLine;
  else ar >> m_strName >> m_nKind >> m_wPeriod >> m_strLine;
  m_item.Serialize(ar);
}

UnionSelConditionSub::UnionSelConditionSub() : m_pConditions(new CArray<SingleSelCondition*, SingleSelCondition*>) {}

UnionSelConditionSub::~UnionSelConditionSub() {
  DeleteConditions();
  delete m_pConditions;
}

// CArray does not delete what its pointers refer to, so that is done here; the emptied array stays
// usable for Copy and Serialize.
void UnionSelConditionSub::DeleteConditions() {
  for (INT_PTR i = 0; i < m_pConditions->GetSize(); i++) delete m_pConditions->GetAt(i);
  m_pConditions->RemoveAll();
}

// The source must be another object, since the own conditions are deleted before the source's are
// read. A null source changes nothing.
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
    // Added before it is read: if the archive throws midway, the array already owns the condition
    // and the destructor frees it.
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

// The count precedes the members, as loading needs it to know how many to read; each member then
// reads its own conditions the same way.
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
