// The chart settings' objects of the formula library: its three tables, the
// data source and the formula lookups.
#include "formulary/engine/DataSource.h"
#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/ValueNodes.h"
#include "quotation/chart/ChartSettings.h"

namespace {
constexpr DWORD DataSourceOptions = 0x120000;

constexpr char RecentSection[] = "日线分析";
constexpr char RecentKey[] = "底部技术指标列表";
constexpr DWORD CommonFlag = 0x1;

CString AppProfile() {
  CWinApp* app = AfxGetApp();
  return app && app->m_pszProfileName ? CString(app->m_pszProfileName) : CString();
}

// Values of the formula table may be made by the formula library's own copy
// of the engine, so they are told by their style, not their type.
CExpression* FormulaOf(CValue* value) {
  CExpValue* formula = AsFormulaValue(value);
  return formula ? formula->GetExpression() : nullptr;
}

// Takes every entry of value out of the list's order, the neighbours of a
// removed one included.
void DropFromOrder(CMapVariabile* list, const CValue* value) {
  if (!list->m_pOrder) return;
  for (INT_PTR i = list->m_pOrder->GetSize() - 1; i >= 0; --i)
    if (list->m_pOrder->GetAt(i) == value) list->m_pOrder->RemoveAt(i);
}

// The common list is keyed by the names its formulas had when they joined;
// a formula renamed since is entered again under its present name, so that
// it is found, and left, by that name and no new formula of its old name
// finds its entry. An entry whose formula is gone leaves the order, and of
// two entries that now share a key the first one stays.
void RekeyCommonList(CMapVariabile* list) {
  list->RemoveAll();
  if (!list->m_pOrder) return;
  for (INT_PTR i = 0; i < list->m_pOrder->GetSize();) {
    CValue* value = list->m_pOrder->GetAt(i);
    CExpression* formula = value ? FormulaOf(value) : nullptr;
    CString key = formula ? MakeFormulaKey(formula->m_cKind, formula->GetName()) : CString();
    CValue* present = nullptr;
    if (!formula || list->Lookup(key, present)) {
      list->m_pOrder->RemoveAt(i);
      continue;
    }
    list->SetAt(key, value);
    ++i;
  }
}

CValue* FindFormulaValue(CMapVariabile* table, const char* name, int kind) {
  if (!table || !name) return nullptr;
  CString upper(name);
  upper.MakeUpper();
  CValue* value = nullptr;
  if (!LookupExpression(table, upper, kind, value)) return nullptr;
  return value;
}
}  // namespace

void CPublicData::CreateFormulaObjects() { dataSource_ = new CQVDataSource(nullptr, DataSourceOptions); }

void CPublicData::DeleteFormulaObjects() {
  delete commonList_;  // the formula tables own the values
  commonList_ = nullptr;
  ClearMap(formulaTable_, TRUE);
  ClearMap(secondTable_, TRUE);
  ClearMap(thirdTable_, TRUE);
  formulaTable_ = secondTable_ = thirdTable_ = nullptr;
  delete dataSource_;
  dataSource_ = nullptr;
}

void CPublicData::AddFormulaObjects() {
  formulaTable_ = new CMapVariabile;
  secondTable_ = new CMapVariabile;
  thirdTable_ = new CMapVariabile;
  sharedObjects_.push_back(formulaTable_);
  sharedObjects_.push_back(secondTable_);
  sharedObjects_.push_back(thirdTable_);
  // The library calls it through this very type.
  FormulaChangeCallback callback = &CPublicData::CommonIndicatorCallback;
  void* callbackSlot = nullptr;
  memcpy(&callbackSlot, &callback, sizeof callbackSlot);
  sharedObjects_.push_back(callbackSlot);
  sharedObjects_.push_back(dataSource_);
}

CExpression* CPublicData::GetExpression(const char* name, int kind) const {
  return FormulaOf(FindFormulaValue(formulaTable_, name, kind));
}

CMapVariabile* CPublicData::GetExpressionParams(const char* name, int kind) const {
  CExpression* expression = GetExpression(name, kind);
  return expression ? expression->GetParamVar() : nullptr;
}

CMapVariabile* CPublicData::GetSettingVariableMap() {
  if (!commonList_) commonList_ = new CMapVariabile;
  return commonList_;
}

int CPublicData::CommonIndicatorCallback(void* object, int, int, char action) {
  CPublicData* settings = GetPublicData();
  CMapVariabile* list = settings->GetSettingVariableMap();
  if (action == '+' || action == '-') RekeyCommonList(list);
  switch (action) {
    case '+': {
      CValue* value = static_cast<CValue*>(object);
      CExpression* formula = value ? FormulaOf(value) : nullptr;
      if (!formula || formula->m_cKind != KIND_TECHNICAL) break;
      formula->AddStyle(CommonFlag);
      CString key = MakeFormulaKey(formula->m_cKind, formula->GetName());
      CValue* present = nullptr;
      if (list->Lookup(key, present)) break;
      list->SetAt(key, value);
      if (!list->m_pOrder) list->m_pOrder = new CArray<CValue*, CValue*>;
      list->m_pOrder->Add(value);
      break;
    }
    case '-': {
      CValue* value = static_cast<CValue*>(object);
      CExpression* formula = value ? FormulaOf(value) : nullptr;
      CValue* found = nullptr;
      if (!formula || !LookupExpression(list, formula->GetName(), formula->m_cKind, found)) break;
      formula->RemoveStyle(CommonFlag);
      list->RemoveKey(list->GetKeyByValue(found));
      DropFromOrder(list, found);
      break;
    }
    case 'd':
      list->RemoveAll();
      if (list->m_pOrder) list->m_pOrder->RemoveAll();
      break;
    case '!': {
      CString profile = AppProfile();
      if (!profile.IsEmpty()) WritePrivateProfileStringA(RecentSection, nullptr, nullptr, profile);
      break;
    }
    case '&': {
      CExpression* formula = static_cast<CExpression*>(object);
      if (!formula) return 0;
      CString profile = AppProfile();
      if (profile.IsEmpty()) break;
      // A missing key is an empty list: its own name is no indicator.
      char buffer[4096] = {};
      GetPrivateProfileStringA(RecentSection, RecentKey, "", buffer, sizeof buffer, profile);
      CStringArray pieces;
      SplitText(buffer, ";", pieces);
      CString name = formula->GetName(), text;
      for (INT_PTR i = 0; i < pieces.GetSize(); ++i)
        if (!pieces[i].IsEmpty() && pieces[i].CompareNoCase(name) != 0) text += pieces[i] + ";";
      text += name + ";";
      WritePrivateProfileStringA(RecentSection, RecentKey, text, profile);
      break;
    }
    default:
      break;
  }
  return 1;
}

CString CPublicData::GetCommonIndicatorName(int index) {
  if (!commonList_ || index < 0 || index >= commonList_->GetOrderCount()) return CString();
  CExpression* formula = FormulaOf(commonList_->GetOrderAt(index));
  return formula ? formula->GetName() : CString();
}

CString CPublicData::GetAdjacentCommonIndicator(const char* name, bool next) {
  const int count = commonList_ ? commonList_->GetOrderCount() : 0;
  if (count == 0) return CString();
  int chosen = -1;
  for (int i = 0; i < count && name; ++i) {
    CExpression* formula = FormulaOf(commonList_->GetOrderAt(i));
    if (!formula || formula->GetName().CompareNoCase(name) != 0) continue;
    int candidate = next ? (i + 1 < count ? i + 1 : 0) : (i > 0 ? i - 1 : count - 1);
    if (FormulaOf(commonList_->GetOrderAt(candidate))) chosen = candidate;
    break;
  }
  if (chosen < 0) chosen = next ? count - 1 : 0;
  CExpression* formula = FormulaOf(commonList_->GetOrderAt(chosen));
  return formula ? formula->GetName() : CString();
}

uint32_t GetExpressionStyleBits(const CExpression* expression) { return expression ? expression->GetStyle() : 0; }
