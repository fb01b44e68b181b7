/*
 * Keeps a formula record's state around its parsing and evaluation: making and freeing it, keeping
 * its names, copying it from several sources and storing it. A record holds texts and settings,
 * which last, and runtime state (variables, parameters, parse tree, data source), which each way
 * of refilling it discards through ResetRuntime before new parameters go in. The filling methods
 * end by putting the two closing NUL characters back on the text. A sub-expression borrows its
 * parent's maps and data source, and FindSymbol climbs the parent chain when its own names do not
 * match.
 */
#include "formulary/engine/Expression.h"

#include <mbstring.h>

#include "formulary/engine/ArithmeticTree.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/Recurrences.h"
#include "formulary/engine/StoredCounts.h"
#include "formulary/engine/ValueNodes.h"

IMPLEMENT_DYNCREATE(CExpressionBase, CObject)
IMPLEMENT_DYNCREATE(CExpression, CExpressionBase)

namespace {

constexpr int kRecordVersion = 1;
constexpr char kArchiveMarker[] = "HowAreYou!";
constexpr char kFullWidthSemicolon[] = "；";

// The key under which maps of a formula keep a name: upper case, full-width
// letters and digits made ASCII.
CString MakeMapKey(LPCSTR name) {
  // A null name becomes the empty key.
  CString key(name ? name : "");
  key.MakeUpper();
  return NormalizeName(key);
}

}  // namespace

CExpression::CExpression()
    : m_pVariables(nullptr),
      m_pParams(nullptr),
      m_pParentVariables(nullptr),
      m_pReserved(nullptr),
      m_pParentParams(nullptr),
      m_pParent(nullptr),
      m_nPos(0),
      m_pRoot(nullptr),
      m_wDisabledPeriods(0),
      m_wDefaultPeriod(PERIOD_DAY),
      m_cKind(0),
      m_dwStyle(STYLE_OWN_PANE),
      m_pSourceRef(nullptr) {}

// The parent, its maps and the data source holder are borrowed, so their pointers are only
// cleared; the tree, the variables and the own parameters are released.
CExpression::~CExpression() {
  FreeCompiled();
  DeleteParams();
  m_pParentVariables = nullptr;
  m_pParentParams = nullptr;
  m_pParent = nullptr;
  m_pSourceRef = nullptr;
}

// Leaves the parent pointers and all texts alone. Once the own parameters are gone, GetParamVar
// falls back to the parent's.
void CExpression::ResetRuntime() {
  FreeCompiled();
  DeleteParams();
  m_pSourceRef = nullptr;
}

void CExpression::DeleteParams() { m_pParams = ClearMap(m_pParams, TRUE); }

// Reads through the holder on each call, so a source changed in the holder is seen by every
// expression sharing it.
CQVDataSource* CExpression::GetOwnDataSource() { return m_pSourceRef ? m_pSourceRef->m_pSource : nullptr; }

CString CExpression::GetKey() const { return MakeFormulaKey(m_cKind, m_strName); }

// Going through the plain C string stops the copy at the first NUL, which drops the two
// terminators that m_strText counts in its length.
CString CExpression::GetText() const { return CString(m_strText.GetString()); }

CString CExpression::RestOfText() const {
  // The cursor may be -1, which IsCompiled accepts as a compiled state, so both ends are checked.
  if (m_nPos < 0 || m_nPos >= m_strText.GetLength()) return CString();
  return CString(m_strText.GetString() + m_nPos);
}

// The comparison is case-sensitive, and a null text counts as an empty one.
bool PasswordMatches(const CString& stored, LPCSTR given) { return stored.Compare(given ? given : "") == 0; }

int CExpression::CheckPassword(LPCSTR text) const { return PasswordMatches(m_strPassword, text) ? 1 : 0; }

int GetTypeImageIndex(int kind) {
  switch (kind) {
    case KIND_SELECTION:
      return 3;
    case KIND_TRADING_SYSTEM:
      return 4;
    case KIND_COLOURED_KLINE:
      return 8;
    case KIND_FIFTH:
      return 27;
    case KIND_SIXTH:
      return 9;
    // Technical formulas land here too, as does a kind of 0.
    default:
      return 7;
  }
}

// ---------------------------------------------------------------- parameters and variables

int CExpression::GetParamCount() const {
  CMapVariabile* params = GetParamVar();
  return params ? (int)params->GetCount() : 0;
}

void CExpression::AddParam(LPCSTR name, CValue* value) {
  // Once this map exists it hides the parent's parameters from GetParamVar altogether, even for
  // names it lacks.
  if (!m_pParams) m_pParams = new CMapVariabile;
  m_pParams->AddValue(MakeMapKey(name), value);
}

// The copy gives this record a value of its own, so two formulas never hold the same parameter
// object.
void CExpression::AddNumericCopy(LPCSTR name, CValue* value) {
  CNumericValue* copy = new CNumericValue;
  copy->CopyFrom(value);
  AddParam(name, copy);
}

void CExpression::AddVariable(LPCSTR name, CValue* value) {
  if (!m_pVariables) m_pVariables = new CMapVariabile;
  m_pVariables->AddValue(MakeMapKey(name), value);
}

// Values are cut to whole numbers toward zero: parameters 5 and 10.7 give "5,10". A missing value
// prints as 0.
CString CExpression::GetParamValuesText(CExpression* formula) {
  CString text;
  CMapVariabile* params = formula ? formula->GetParamVar() : nullptr;
  if (!params) return text;
  for (int i = 0; i < params->GetOrderCount(); i++) {
    CValue* value = params->GetOrderAt(i);
    if (i > 0) text += ",";
    text.AppendFormat("%d", (int)(value ? value->GetValue(nullptr) : 0.0));
  }
  return text;
}

CString CExpression::GetFirstOutputParamsText() const {
  if (!m_pVariables) return CString();
  int drawn = 0;
  m_pVariables->CountFlagged(drawn);
  if (drawn == 0) return CString();
  // Only the variable first in order is examined; if it is not a formula line the result is empty,
  // whatever the later ones are.
  CValue* first = m_pVariables->GetOrderAt(0);
  CExpValue* line = first && first->IsStyle(VALUE_FORMULA) ? static_cast<CExpValue*>(first) : nullptr;
  return line ? GetParamValuesText(line->GetExpression()) : CString();
}

// Searches this record's own variables only; FindSymbol is the lookup that goes on to parents.
CValue* CExpression::FindVariable(LPCSTR name) const {
  CValue* value = nullptr;
  if (!m_pVariables || !m_pVariables->Lookup(MakeMapKey(name), value)) return nullptr;
  return value;
}

CValue* CExpression::GetVariableAt(int index) const { return m_pVariables ? m_pVariables->GetOrderAt(index) : nullptr; }

void CExpression::FreeCompiled() {
  DropKeptAverage(this);
  DropKeptCall(this);
  // The variables' trees share payloads with the formula's own tree, so the
  // variables go first.
  m_pVariables = ClearMap(m_pVariables, TRUE);
  FreeTree(m_pRoot);
  m_pRoot = nullptr;
  // IsCompiled is true for a root or for a cursor of -1, so both must be reset before the record
  // counts as uncompiled.
  m_nPos = 0;
}

// Takes over root, which FreeCompiled later frees, so the caller must not keep it in another tree.
// The parent must outlive this record. Its map pointers are taken as they are now: a map the
// parent creates later is not seen through them, though FindSymbol still reaches it through
// m_pParent.
void CExpression::AttachToParent(CExpression* parent, nodElement* root) {
  // Must come first, since it would free a newly set root and clear the data source.
  ResetRuntime();
  if (parent) {
    m_pSourceRef = parent->m_pSourceRef;
    m_pParentVariables = parent->m_pVariables;
    m_pParentParams = parent->m_pParams;
    m_cKind = parent->m_cKind;
  }
  m_pParent = parent;
  m_pRoot = root;
}

// With a kind other than -1, only the shared formulas are searched. With -1, the scopes below are
// tried here and then in each parent in turn.
CValue* CExpression::FindSymbol(LPCSTR name, int& code, int kind) {
  CString key(name ? name : "");
  key.MakeUpper();
  const SharedFormulaMaps& shared = GetSharedMaps();
  CValue* value = nullptr;
  if (kind != -1) {
    if (LookupExpression(shared.formulas, key, kind, value)) {
      code = SYMBOL_FORMULA;
      return value;
    }
    // The code is left unset here, so after a search by kind the caller must test the returned
    // pointer.
    return nullptr;
  }
  struct Scope {
    CMapVariabile* map;
    int code;
  };
  // The order is the precedence: shared globals and functions win over the formula's own names,
  // and a variable hides a parameter of the same name.
  const Scope scopes[] = {{shared.globals, SYMBOL_GLOBAL},
                          {shared.functions, SYMBOL_FUNCTION},
                          {m_pVariables, SYMBOL_VARIABLE},
                          {m_pParams, SYMBOL_PARAMETER}};
  for (const Scope& scope : scopes) {
    if (scope.map && scope.map->Lookup(key, value)) {
      code = scope.code;
      return value;
    }
  }
  if (m_pParent) return m_pParent->FindSymbol(key, code, -1);
  code = SYMBOL_NONE;
  return nullptr;
}

int CExpression::Find(LPCSTR searchText, CString& fullText, DWORD fields) {
  CString text = GetText();
  // Each label follows the text it belongs to. This string is filled even when there is nothing to
  // search for.
  fullText = GetKey() + "公式全名" + m_strDescription + "公式描述" + m_strNotes + "公式注释" + m_strEidolon +
             "参数精灵" + text + "公式表达式";
  if (!searchText) return 0;
  const CString* texts[] = {&m_strName, &m_strDescription, &m_strNotes, &m_strEidolon, &text};
  const DWORD masks[] = {FIND_NAME, FIND_DESCRIPTION, FIND_NOTES, FIND_EIDOLON, FIND_TEXT};
  for (int i = 0; i < 5; i++) {
    if (!(fields & masks[i])) continue;
    // Only the formula's side is upper-cased, so searchText must already be in upper case to match
    // letters.
    CString upper = *texts[i];
    upper.MakeUpper();
    // The multibyte search steps by whole characters, so the second byte of a double-byte
    // character is not mistaken for an ASCII letter.
    if (_mbsstr((const unsigned char*)upper.GetString(), (const unsigned char*)searchText)) return 1;
  }
  return 0;
}

// ---------------------------------------------------------------- copies

void CExpression::CopyFrom(CExpression* source) {
  if (!source || source->m_strName.IsEmpty()) return;
  try {
    m_cKind = source->m_cKind;
    m_dwStyle = source->m_dwStyle;
    m_strPassword = source->m_strPassword;
    // GetText leaves the terminators off; copying m_strText directly would end up with four after
    // AppendTerminators.
    m_strText = source->GetText();
    // A record that already has a name keeps it, which lets a formula be copied under a new name.
    if (m_strName.IsEmpty()) m_strName = source->m_strName;
    m_strDescription = source->m_strDescription;
    m_strNotes = source->m_strNotes;
    m_strEidolon = source->m_strEidolon;
    m_strExtra = source->m_strExtra;
    m_wDisabledPeriods = source->m_wDisabledPeriods;
    m_wDefaultPeriod = source->m_wDefaultPeriod;
    // Deletes this record's parameters before the source's are read, so the source must be a
    // different record.
    ResetRuntime();
    if (CMapVariabile* params = source->GetParamVar()) {
      for (int i = 0; i < params->GetOrderCount(); i++) {
        CValue* value = params->GetOrderAt(i);
        CString name = params->GetKeyByValue(value);
        if (name.IsEmpty()) continue;
        AddNumericCopy(name, value);
      }
    }
    AppendTerminators();
  } catch (CException* e) {
    e->Delete();
  }
}

void CExpression::ImportForeign(const ForeignExpress* source) {
  if (!source || !source->m_pType) return;
  try {
    struct KindOfType {
      int type;
      BYTE kind;
      DWORD style;
    };
    // Type 3, for example, gives a technical formula on the main chart. A type not in the table
    // leaves both kind and style at 0.
    static const KindOfType kinds[] = {{4, KIND_TECHNICAL, STYLE_OWN_PANE},
                                       {3, KIND_TECHNICAL, STYLE_MAIN_CHART},
                                       {5, KIND_COLOURED_KLINE, 0},
                                       {1, KIND_TRADING_SYSTEM, 0},
                                       {0, KIND_SELECTION, 0}};
    int type = 0;
    memcpy(&type, source->m_pType + 4, sizeof(type));
    m_dwStyle = 0;
    m_cKind = 0;
    for (const KindOfType& entry : kinds) {
      if (entry.type != type) continue;
      m_cKind = entry.kind;
      m_dwStyle = entry.style;
    }
    m_strPassword.Empty();
    auto textOf = [](const ForeignTextHolder* holder) {
      return holder && holder->m_pszText ? CString(holder->m_pszText) : CString();
    };
    // A missing holder keeps the present text, while a holder with a null string empties it.
    if (source->m_pText) m_strText = textOf(source->m_pText);
    if (source->m_pDescription) m_strDescription = textOf(source->m_pDescription);
    if (source->m_pNotes) m_strNotes = textOf(source->m_pNotes);
    if (source->m_pEidolonRecord) {
      ForeignTextHolder holder;
      // Byte 9 is not aligned for a pointer, hence the copy instead of a cast.
      memcpy(&holder, source->m_pEidolonRecord + 9, sizeof(holder));
      m_strEidolon = textOf(&holder);
    }
    m_strExtra.Empty();
    m_wDisabledPeriods = 0;
    m_wDefaultPeriod = 0;
    ResetRuntime();
    if (source->m_pParams) {
      for (INT_PTR i = 0; i < source->m_pParams->GetSize(); i++) {
        const ForeignParam& param = source->m_pParams->GetAt(i);
        // A name may fill all 16 bytes without a closing NUL, so its length is bounded by the
        // field.
        CString name(param.m_szName, (int)strnlen(param.m_szName, sizeof(param.m_szName)));
        if (name.IsEmpty()) continue;
        CNumericValue* value = new CNumericValue;
        const float range[3] = {param.m_fMin, param.m_fMax, param.m_fValue};
        value->SetRange(range);
        AddParam(name, value);
      }
    }
    AppendTerminators();
  } catch (CException* e) {
    e->Delete();
  }
}

// Turns this record into the called formula as seen from one call, with the call's arguments as
// its parameters. Does nothing if the call is already bound. For parameters N=5 and M=10 and an
// argument tree for N only, N becomes an expression and M a numeric copy of 10.
void CExpression::Instantiate(CExpression* caller, LineReference* call) {
  CExpression* source = call ? static_cast<CExpression*>(call->m_bBound ? nullptr : call->m_pTarget) : nullptr;
  if (!caller || !source) return;
  try {
    m_cKind = source->m_cKind;
    m_dwStyle = source->m_dwStyle;
    m_strText = source->GetText();
    m_strPassword.Empty();
    m_strDescription.Empty();
    m_strNotes.Empty();
    m_strEidolon.Empty();
    m_strExtra.Empty();
    m_wDisabledPeriods = 0;
    m_wDefaultPeriod = 0;
    ResetRuntime();
    if (CMapVariabile* params = source->GetParamVar()) {
      for (int i = 0; i < params->GetOrderCount(); i++) {
        CValue* value = params->GetOrderAt(i);
        CString name = params->GetKeyByValue(value);
        // The argument is copied because the new expression frees its tree, while the call node
        // keeps its own.
        nodElement* argument = CopyTree(call->m_args.Item(i));
        if (argument) {
          CExpression* expression = new CExpression;
          expression->AddStyle(STYLE_ARGUMENT);
          // Attached to the caller, not to this record, so names inside the argument mean what
          // they mean where the call is written.
          expression->AttachToParent(caller, argument);
          CExpValue* bound = new CExpValue(expression);
          bound->AddStyle(VALUE_ARGUMENT);
          AddParam(name, bound);
          continue;
        }
        AddNumericCopy(name, value);
      }
    }
    AppendTerminators();
  } catch (CException* e) {
    e->Delete();
  }
}

// ---------------------------------------------------------------- stored form

void CExpression::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    CString text = GetText();
    int length = text.GetLength();
    // Text longer than one byte is closed with a semicolon unless it ends in the ASCII or
    // full-width one: "A:CLOSE" is stored as "A:CLOSE;". The formula in memory is not changed.
    if (length > 1 && text[length - 1] != ';' && text.Right(2) != kFullWidthSemicolon) text += ";";
    ar << (int)kRecordVersion << m_cKind;
    ar << m_strName << m_strPassword << text << m_strDescription << m_strNotes << m_strEidolon << m_strExtra;
    ar << m_wDisabledPeriods << m_wDefaultPeriod << m_dwStyle;
    // Counts only the record's own parameters; those GetParamVar would borrow from a parent are
    // not stored.
    int count = m_pParams && m_pParams->m_pOrder ? m_pParams->GetOrderCount() : 0;
    ar << count;
    for (int i = 0; i < count; i++) {
      CValue* value = m_pParams->GetOrderAt(i);
      ar << m_pParams->GetKeyByValue(value);
      value->Serialize(ar);
    }
    return;
  }
  ResetRuntime();
  int version = 0;
  // These reads must keep the order and types of the writes above, or existing files can no longer
  // be read. Archive exceptions pass on to the caller, unlike in the copying methods.
  ar >> version >> m_cKind;
  ar >> m_strName >> m_strPassword >> m_strText >> m_strDescription >> m_strNotes >> m_strEidolon >> m_strExtra;
  ar >> m_wDisabledPeriods >> m_wDefaultPeriod >> m_dwStyle;
  int count = ReadStoredCount(ar, kMinimumStoredParameter);
  for (int i = 0; i < count; i++) {
    CString name;
    ar >> name;
    // The map owns the value before it reads, so a damaged archive loses nothing.
    CNumericValue* value = new CNumericValue;
    AddParam(name, value);
    value->Serialize(ar);
  }
  AppendTerminators();
}

FormulaArchiveHeader::FormulaArchiveHeader() : m_nCount(0), m_nVersion(kCurrentVersion), m_strMarker(kArchiveMarker) {}

// Reading replaces the version set by the constructor with the file's, which is what
// IsCurrentVersion then compares.
void FormulaArchiveHeader::Serialize(CArchive& ar) {
  if (ar.IsStoring()) ar << m_nCount << m_nVersion << m_strMarker;
  else ar >> m_nCount >> m_nVersion >> m_strMarker;
}
