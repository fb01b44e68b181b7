/*
 * Implements the values that formulas are built from: numbers, whole formulas or selection
 * conditions, and built-in functions. The style word decides how the untyped m_pData is read, so a
 * held object must be freed before the mode bits change. A formula is compiled on demand under one
 * recursive lock, then evaluated through its root. Stored formula values are read by
 * LoadFromArchive, which takes the marker byte and leaves the rest to Serialize. Function nodes
 * fetch their help texts from a settings file when asked and run their handler through Invoke.
 */
#include "formulary/engine/ValueNodes.h"

#include <mbstring.h>
#include <platform/paths.h>

#include <mutex>

#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/LineRecords.h"
#include "formulary/engine/SelectionCondition.h"

IMPLEMENT_DYNCREATE(CValue, CObject)
IMPLEMENT_DYNCREATE(CNumericValue, CValue)
IMPLEMENT_DYNCREATE(CExpValue, CValue)
IMPLEMENT_DYNCREATE(CFunExpresion, CValue)

CValue::~CValue() {
  // Subclasses free their own typed data; what is left is raw memory.
  if (m_pData) ::operator delete(m_pData);
}

// ---------------------------------------------------------------- numeric values

CNumericValue::CNumericValue() { m_dwStyle = VALUE_NUMERIC; }

CNumericValue::~CNumericValue() {
  // The number is deleted as a double and the pointer set to null, because the base destructor
  // runs next and would free m_pData a second time.
  delete static_cast<double*>(m_pData);
  m_pData = nullptr;
  delete m_pMax;
  delete m_pMin;
  delete m_pStep;
  delete m_pDescription;
}

void CNumericValue::SetNumber(double*& slot, double value) {
  if (!slot) slot = new double;
  *slot = value;
}

void CNumericValue::SetValue(double value) {
  // SetNumber may allocate and needs a double pointer by reference, so the untyped m_pData goes
  // through a local and is written back.
  double* slot = static_cast<double*>(m_pData);
  SetNumber(slot, value);
  m_pData = slot;
}
void CNumericValue::SetMax(double value) { SetNumber(m_pMax, value); }
void CNumericValue::SetMin(double value) { SetNumber(m_pMin, value); }
void CNumericValue::SetStep(double value) { SetNumber(m_pStep, value); }

void CNumericValue::SetDescription(LPCSTR text) {
  if (!m_pDescription) m_pDescription = new CString;
  *m_pDescription = text ? text : "";
}

double CNumericValue::GetValue(CalcContext* ctx) { return m_pData ? *static_cast<double*>(m_pData) : 0.0; }
double CNumericValue::GetMax() const { return m_pMax ? *m_pMax : 0.0; }
double CNumericValue::GetMin() const { return m_pMin ? *m_pMin : 0.0; }
double CNumericValue::GetStep() const { return m_pStep ? *m_pStep : 0.0; }
CString CNumericValue::GetDescription() const { return m_pDescription ? *m_pDescription : CString(); }

void CNumericValue::SetRange(const float range[3]) {
  if (!range) return;
  SetMin(range[0]);
  SetMax(range[1]);
  SetValue(range[2]);
}

// The description is not copied. A limit or step that is unset in the source reads as 0 and
// becomes a set 0 here.
void CNumericValue::CopyFrom(CValue* source) {
  if (!source || !source->IsStyle(VALUE_NUMERIC)) return;
  CNumericValue* numeric = static_cast<CNumericValue*>(source);
  SetValue(numeric->GetValue(nullptr));
  SetMax(numeric->GetMax());
  SetMin(numeric->GetMin());
  SetStep(numeric->GetStep());
}

void CNumericValue::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // The order value, maximum, minimum, description, step is the stored format, and the reading
    // below must match it. Unset numbers are written as 0, so after loading HasValue is true even
    // if no value was set before.
    ar << GetValue(nullptr) << GetMax() << GetMin() << GetDescription() << GetStep();
    return;
  }
  double value = 0, maximum = 0, minimum = 0, step = 0;
  CString description;
  ar >> value >> maximum >> minimum >> description;
  SetValue(value);
  SetMax(maximum);
  SetMin(minimum);
  SetDescription(description);
  SetStep(0.0);
  ar >> step;
  SetStep(step);
}

// ---------------------------------------------------------------- formula values

CExpValue::CExpValue() { m_dwStyle = VALUE_FORMULA; }

CExpValue::CExpValue(CExpression* formula) : CExpValue() { m_pData = formula; }

CExpValue::~CExpValue() {
  DeleteHeld();
  ClearMap(m_pParams, TRUE);
}

// Picks the type to delete from the style word, so it must run while the style still describes the
// object held. Setting m_pData to null keeps the base destructor from freeing it again.
void CExpValue::DeleteHeld() {
  if (IsConditionMode()) delete static_cast<UnionSelCondition*>(m_pData);
  else delete static_cast<CObject*>(m_pData);
  m_pData = nullptr;
}

CExpression* CExpValue::GetExpression() const {
  if (IsConditionMode() || !m_pData) return nullptr;
  CObject* object = static_cast<CObject*>(m_pData);
  return object->IsKindOf(RUNTIME_CLASS(CExpression)) ? static_cast<CExpression*>(object) : nullptr;
}

UnionSelCondition* CExpValue::GetCondition() const {
  return IsConditionMode() ? static_cast<UnionSelCondition*>(m_pData) : nullptr;
}

void CExpValue::SetExpression(CExpression* formula) {
  DeleteHeld();
  m_dwStyle &= ~VALUE_CONDITION;
  m_dwStyle |= VALUE_FORMULA;
  m_pData = formula;
}

// The old object goes first, under the old style. The whole style word is then replaced, which
// drops the users' bits such as VALUE_DRAWN_LINE; SetExpression keeps those.
void CExpValue::SetCondition(UnionSelCondition* condition) {
  DeleteHeld();
  m_dwStyle = VALUE_CONDITION;
  m_pData = condition;
}

// Storing writes a marker byte but loading does not read one, so a stored value must be loaded
// through LoadFromArchive, which has consumed the marker already. An empty value or a temporary
// formula is stored as the marker 0 alone.
void CExpValue::Serialize(CArchive& ar) {
  if (IsConditionMode()) {
    UnionSelCondition* condition = GetCondition();
    if (ar.IsStoring()) {
      ar << (BYTE)(condition ? EXPVALUE_CONDITION : EXPVALUE_NONE);
      if (condition) condition->Serialize(ar);
      return;
    }
    // The new condition is attached before it is read, so if reading throws, this value still owns
    // it and frees it.
    if (!condition) m_pData = condition = new UnionSelCondition;
    condition->Serialize(ar);
    return;
  }
  CExpression* formula = GetExpression();
  if (ar.IsStoring()) {
    if (!formula || formula->IsStyle(STYLE_TEMPORARY)) {
      ar << (BYTE)EXPVALUE_NONE;
      return;
    }
    ar << (BYTE)EXPVALUE_FORMULA;
    formula->Serialize(ar);
    return;
  }
  if (!formula) {
    DeleteHeld();
    m_pData = formula = new CExpression;
  }
  formula->Serialize(ar);
}

CExpValue* CExpValue::LoadFromArchive(CArchive& ar) {
  BYTE marker = 0;
  ar >> marker;
  if (marker == EXPVALUE_NONE) return nullptr;
  if (marker != EXPVALUE_FORMULA && marker != EXPVALUE_CONDITION) AfxThrowArchiveException(CArchiveException::badClass);
  CExpValue* value = new CExpValue;
  // The style must be set before Serialize, which chooses its branch by it. If reading throws, the
  // partly loaded value is deleted and the exception passes on.
  if (marker == EXPVALUE_CONDITION) value->SetStyle(VALUE_CONDITION);
  try {
    value->Serialize(ar);
  } catch (...) {
    delete value;
    throw;
  }
  return value;
}

// A condition has no number and gives -1. A formula that does not compile or has no root gives
// kNoValue.
double CExpValue::GetValue(CalcContext* ctx) {
  if (IsConditionMode()) return -1.0;
  double result = kNoValue;
  CExpression* formula = GetCompiledExpression();
  if (formula && formula->GetRoot()) formula->CalcRoot(&result, ctx);
  return result;
}

int CExpValue::CalcSeries(FormulaLineData** result, int start, int end, CalcContext* ctx) {
  CExpression* formula = GetExpression();
  if (!formula) return 0;
  m_call.m_nStart = start;
  m_call.m_nCount = end;
  int calculated = formula->CalcSeries(result, start, end, ctx, &m_call);
  // The pointer is borrowed from the caller's record and is not freed here; it is good only as
  // long as that record keeps its buffer.
  if (result && *result) m_call.m_pValues = (*result)->m_pValues;
  return calculated;
}

void CExpValue::Reparse() {
  if (CExpression* formula = GetExpression()) formula->Parse();
}

CObject* CExpValue::GetObject() {
  if (IsConditionMode()) return nullptr;
  return GetExpression();
}

std::recursive_mutex& CompileMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

CExpression* CExpValue::GetCompiledExpression() {
  CExpression* formula = GetExpression();
  if (!formula) return nullptr;
  // A formula of the shared map is compiled once, by one thread: the others
  // wait and bind to the finished tree. Compiling a formula compiles the
  // formulas it refers to, so the lock is taken again on the same thread.
  std::lock_guard<std::recursive_mutex> lock(CompileMutex());
  // IsCompiled is asked inside the lock, so a thread that waited finds the finished tree and does
  // not compile again. A result of 0 from Compile means success.
  if (formula->IsCompiled() || formula->Compile() == 0) return formula;
  return nullptr;
}

void CExpValue::FreeCompiled() {
  if (IsConditionMode()) return;
  if (CExpression* formula = GetExpression()) formula->FreeCompiled();
  // The formula itself stays; only what was derived from it goes.
  m_call = SeriesCall();
  m_pParams = ClearMap(m_pParams, TRUE);
}

void CExpValue::Clear() {
  if (IsConditionMode()) {
    DeleteHeld();
    m_dwStyle = VALUE_CONDITION;
    return;
  }
  DeleteHeld();
  m_call = SeriesCall();
  m_pParams = ClearMap(m_pParams, TRUE);
  m_dwStyle = VALUE_FORMULA;
}

CString CExpValue::GetMapKey() {
  if (IsConditionMode()) {
    UnionSelCondition* condition = GetCondition();
    return condition ? CString("5") + condition->m_strName : CString();
  }
  CExpression* formula = GetExpression();
  return formula ? formula->GetKey() : CString();
}

int CExpValue::Find(LPCSTR text, CString& out, DWORD fields) {
  CExpression* formula = GetExpression();
  return formula ? formula->Find(text, out, fields) : 0;
}

void CExpValue::CopyFrom(CExpression* source) {
  if (IsConditionMode() || !source) return;
  if (!m_pData) m_pData = new CExpression;
  if (CExpression* formula = GetExpression()) formula->CopyFrom(source);
}

void CExpValue::ImportFrom(const ForeignExpress* record) {
  if (IsConditionMode() || !record) return;
  if (!m_pData) m_pData = new CExpression;
  if (CExpression* formula = GetExpression()) formula->ImportForeign(record);
}

void CExpValue::AddParam(CValue* value) {
  if (IsConditionMode() || !value) return;
  if (!m_pParams) m_pParams = new CMapVariabile;
  CString name;
  // The number is the count before the insertion, so the first value becomes PARAM0 and the next
  // PARAM1.
  name.Format("Param%i", (int)m_pParams->GetCount());
  name.MakeUpper();
  m_pParams->InsertValue(name, value, 0);
}

// Gives the held formula a new name and moves this value to the matching key of the map. Each
// check comes before the first change, so a refused rename leaves formula and map as they were.
// Names differing only in case count as the same.
int CExpValue::Rename(LPCSTR newName, CMapVariabile* formulas) {
  CExpression* formula = GetExpression();
  if (!formula || !newName || !*newName || !formulas) return RENAME_NOTHING;
  CString name(newName);
  name.MakeUpper();
  if (name.CompareNoCase(formula->GetName()) == 0) return RENAME_SAME_NAME;
  CValue* existing = nullptr;
  if (LookupExpression(formulas, name, formula->m_cKind, existing)) return RENAME_TAKEN;
  // The old key must be taken before SetName, since the entry is removed under it and added again
  // under the key GetKey gives afterwards.
  CString oldKey = formula->GetKey();
  if (!formulas->Lookup(oldKey, existing)) return RENAME_NOT_IN_MAP;
  CValue* global = nullptr;
  // If formulas is the shared map itself, a name in use has already returned RENAME_TAKEN, so
  // RENAME_DONE_GLOBAL arises only for another map.
  bool globalHolds = LookupExpression(GetSharedMaps().formulas, name, formula->m_cKind, global) != FALSE;
  formula->SetName(name);
  formulas->RemoveKey(oldKey);
  formulas->SetAt(formula->GetKey(), this);
  return globalHolds ? RENAME_DONE_GLOBAL : RENAME_DONE;
}

// ---------------------------------------------------------------- built-in functions

namespace {

// Reading help takes this lock while helpMutex is held. Code holding this one must not ask for
// helpMutex, or two threads could block each other.
std::mutex settingsMutex;
CString settingsFolder;
// Function nodes are shared by every formula; their help texts load lazily.
std::recursive_mutex helpMutex;

struct CategoryRange {
  WORD first;
  WORD last;
  int category;
};
constexpr CategoryRange kCategories[] = {
    {203, 221, 1}, {224, 232, 2}, {235, 253, 3},  {256, 264, 4},  {267, 275, 5},  {278, 291, 6},  {294, 302, 7},
    {305, 313, 8}, {316, 324, 9}, {327, 355, 10}, {102, 200, 12}, {358, 391, 13}, {394, 422, 11},
};

constexpr DWORD kHelpBufferSize = 1024;

// The section is the function's name and the key is that name with a suffix. For a function MA,
// the section MA holds its description under MA, its help under MA0 and its usage under MA1. Texts
// are cut at 1023 characters. A null section would make the Windows call list the section names,
// so it is refused first.
CString ReadFunctionHelp(LPCSTR section, LPCSTR key) {
  if (!section || !*section) return CString();
  CString path = GetFormulaSettingsFolder() + "FunctionHelp.cfg";
  char buffer[kHelpBufferSize] = {};
  GetPrivateProfileString(section, key, "", buffer, kHelpBufferSize, path);
  return CString(buffer);
}

}  // namespace

void SetFormulaSettingsFolder(LPCSTR folder) {
  std::lock_guard<std::mutex> lock(settingsMutex);
  settingsFolder = folder ? folder : "";
}

CString GetFormulaSettingsFolder() {
  std::lock_guard<std::mutex> lock(settingsMutex);
  if (!settingsFolder.IsEmpty()) return settingsFolder;
  return CString(platform::ProgramFolder().c_str()) + "Setting\\";
}

CFunExpresion::CFunExpresion() { m_dwStyle = VALUE_FUNCTION; }

CFunExpresion::CFunExpresion(WORD id, LPCSTR name, short argumentCount, FunctionHandler handler)
    : m_wId(id), m_nCategory(CategoryOf(id)), m_nArgumentCount(argumentCount), m_pHandler(handler) {
  m_dwStyle = VALUE_FUNCTION;
  if (name && *name) m_pName = new CString(name);
}

CFunExpresion::~CFunExpresion() {
  delete m_pName;
  delete m_pHelp;
  delete m_pDescription;
}

// Both ends of a range belong to it: 203 and 221 give category 1, while 222 lies between two
// ranges and gives 0.
int CFunExpresion::CategoryOf(WORD id) {
  for (const CategoryRange& range : kCategories)
    if (id >= range.first && id <= range.last) return range.category;
  return 0;
}

int CFunExpresion::SetParamCount(short count) {
  m_nArgumentCount = count;
  return 0;
}

int CFunExpresion::SetName(const CString* name) {
  if (!name) return 0;
  delete m_pName;
  m_pName = new CString(*name);
  return 0;
}

void CFunExpresion::LoadHelpText() {
  std::lock_guard<std::recursive_mutex> lock(helpMutex);
  CString help = ReadFunctionHelp(GetName(), CString(GetName()) + "0");
  if (!m_pHelp) m_pHelp = new CString;
  *m_pHelp = help;
}

CString CFunExpresion::GetHelpText() {
  std::lock_guard<std::recursive_mutex> lock(helpMutex);
  // LoadHelpText takes helpMutex again, which works because the mutex is recursive. An empty help
  // text is read again at the next call, whereas GetDescription reads once and keeps even an empty
  // result.
  if (!m_pHelp || m_pHelp->IsEmpty()) LoadHelpText();
  return *m_pHelp;
}

CString CFunExpresion::GetDescription() {
  std::lock_guard<std::recursive_mutex> lock(helpMutex);
  if (!m_pDescription) m_pDescription = new CString(ReadFunctionHelp(GetName(), GetName()));
  return *m_pDescription;
}

CString CFunExpresion::GetUsageText() const { return ReadFunctionHelp(GetName(), CString(GetName()) + "1"); }

// Builds the text to insert for a call and returns an offset counted from the length of the name.
// A function MA with two arguments and no usage text gives "MA( , )" and 4, the position just
// after "( ".
int CFunExpresion::GetInsertText(CString& out) {
  out = GetName();
  int length = out.GetLength();
  if (length == 0) return 0;
  CString usage = GetUsageText();
  if (!usage.IsEmpty()) {
    out = usage;
    return length + 1;
  }
  if (m_nArgumentCount <= 0) return length + 1;
  out += "( ";
  if (m_nArgumentCount == 1) {
    out += " )";
  } else {
    for (int i = 0; i < m_nArgumentCount - 1; i++) out += ", ";
    out += ")";
  }
  return length + 2;
}

// Only the node's own texts are turned to upper case, so text must arrive in upper case to match
// letters. out receives the name, description and help joined by "-" whether or not anything
// matched.
int CFunExpresion::Find(LPCSTR text, CString& out, DWORD fields) {
  out.Empty();
  if (!text) return 0;
  CString texts[3] = {GetName(), GetDescription(), GetHelpText()};
  const DWORD masks[3] = {FIND_NAME, FIND_DESCRIPTION, FIND_NOTES};
  int found = 0;
  for (int i = 0; i < 3 && !found; i++) {
    if (!(fields & masks[i])) continue;
    CString upper = texts[i];
    upper.MakeUpper();
    if (_mbsstr((const unsigned char*)upper.GetString(), (const unsigned char*)text)) found = 1;
  }
  out = texts[0];
  if (!texts[1].IsEmpty()) out += "-" + texts[1];
  if (!texts[2].IsEmpty()) out += "-" + texts[2];
  return found;
}

int CFunExpresion::Invoke(CExpression* formula, FunctionArgs* args, CalcContext* ctx, double* result) {
  if (!m_pHandler) return 0;
  int status = -1;
  DoubleValue value;
  m_pHandler(&value, formula, args, ctx, &status);
  if (result) *result = value.m_dValue;
  // The number has been copied out by now, so releasing the handler's buffer does not affect the
  // result.
  FreeHostBuffer(&value);
  return status;
}
