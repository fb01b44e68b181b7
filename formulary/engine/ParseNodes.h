#pragma once
// Parse-node records of compiled formulas, the payloads that hang from call
// nodes, the tree operations of the compiler, and the list of compile and
// evaluation errors.
//
// A node owns its children and, by its flags, its name text and its payload;
// a copied tree (CopyTree) shares the payloads of its source without owning
// them, so freeing the copy leaves the source intact. The error list belongs
// to the calling thread: each compilation or calculation sees only its own
// errors, so formulas may be compiled and evaluated on several threads.
#include <afx.h>

#include "formulary/engine/FormulaValue.h"

class CFunExpresion;
class CExpValue;
class CValue;

// Node codes: below 128 the operator's ASCII character, above it token numbers.
enum NodeCode : BYTE {
  NODE_NOT = 33,
  NODE_MULTIPLY = 42,
  NODE_ADD = 43,
  NODE_SUBTRACT = 45,
  NODE_DIVIDE = 47,
  NODE_LESS = 60,
  NODE_EQUAL = 61,
  NODE_GREATER = 62,
  NODE_CONSTANT = 64,
  NODE_POWER = 94,
  NODE_IDENTIFIER = 96,
  NODE_ABSOLUTE = 124,
  NODE_SIN = 151,
  NODE_COS = 152,
  NODE_EXP = 153,
  NODE_SQRT = 154,
  NODE_LOGX = 155,
  NODE_TG = 156,
  NODE_CTG = 157,
  NODE_ASIN = 158,
  NODE_ACOS = 159,
  NODE_ATAN = 160,
  NODE_GREATER_EQUAL = 161,
  NODE_LESS_EQUAL = 162,
  NODE_NOT_EQUAL = 163,
  NODE_OR = 164,
  NODE_AND = 165,
  NODE_SEQUENCE = 166,
  NODE_LIST = 167,
  NODE_VARIABLE = 168,
  NODE_LINE = 169,
  NODE_CALL = 170,
  NODE_LINE_REFERENCE = 171,
  NODE_CONTEXT = 172,
  NODE_INVALID_COMPARE = 255,
};

enum NodeFlags : BYTE {
  NODE_OWNS_TEXT = 0x01,
  NODE_CHECK_MARK = 0x02,
  NODE_OWNS_CALL = 0x04,
  NODE_OWNS_LINE_REFERENCE = 0x08,
  NODE_OWNS_CONTEXT = 0x10,
  NODE_STRING_CONSTANT = 0x20,
};

// Holder whose first member is a data source; a formula's data-source
// reference points to one.
struct DataSourceHolder {
  CQVDataSource* m_pSource = nullptr;
};

// The payload of a built-in function call.
class FunctionParam {
 public:
  FunctionParam();
  virtual ~FunctionParam();
  CFunExpresion* m_pFunction = nullptr;
  FunctionArgs* m_pArgs;
};

// The payload of a reference to a line of another formula. While the compiler
// instantiates the referenced formula, m_pTarget is that formula; afterwards
// it is the bound CExpValue, which the record owns.
class LineReference {
 public:
  LineReference() = default;
  ~LineReference();
  LineReference(const LineReference&) = delete;
  LineReference& operator=(const LineReference&) = delete;
  CExpValue* GetBoundValue() const;
  CObject* m_pTarget = nullptr;
  bool m_bBound = false;
  CString m_strLine;
  FunctionArgs m_args;
};

// The payload of a call on another instrument's or period's data.
struct ContextReference : DataSourceHolder {
  ContextReference() = default;
  explicit ContextReference(CQVDataSource* source) { m_pSource = source; }
  ~ContextReference() { Release(); }
  ContextReference(const ContextReference&) = delete;
  ContextReference& operator=(const ContextReference&) = delete;
  void Release();
};

class nodElement {
 public:
  nodElement() : m_dValue(0.0) {}
  virtual ~nodElement();
  nodElement(const nodElement&) = delete;
  nodElement& operator=(const nodElement&) = delete;

  nodElement* left = nullptr;
  nodElement* right = nullptr;
  BYTE code = 0;
  BYTE flags = 0;
  void* payload = nullptr;
  union {
    double m_dValue;
    CString* m_pText;
  };

  // The owned name text, or null.
  LPCSTR GetText() const { return (flags & NODE_OWNS_TEXT) && m_pText ? m_pText->GetString() : nullptr; }
  void SetText(LPCSTR text);
  double GetConstant() const { return (flags & NODE_OWNS_TEXT) ? 0.0 : m_dValue; }
  FunctionParam* GetFunctionParam() const { return code == NODE_CALL ? static_cast<FunctionParam*>(payload) : nullptr; }
  LineReference* GetLineReference() const {
    return code == NODE_LINE_REFERENCE ? static_cast<LineReference*>(payload) : nullptr;
  }
  ContextReference* GetContextReference() const {
    return code == NODE_CONTEXT ? static_cast<ContextReference*>(payload) : nullptr;
  }
};

void FreeTree(nodElement* node);
nodElement* CopyTree(const nodElement* node);
// The first node along the chain of left links whose name equals name,
// ignoring case.
nodElement* FindNamedNode(nodElement* node, LPCSTR name);
BOOL TreeContainsCode(const nodElement* node, const BYTE* codes, int count);
// Collects the arguments of a call (a chain of list nodes) in source order.
void FlattenArguments(nodElement* root, FunctionArgs* list);
BOOL CheckArgumentCount(const CFunExpresion* function, const FunctionArgs* list);
BOOL HasItems(const FunctionArgs* list);

// One compile or evaluation error.
class nodErrorInfo {
 public:
  nodErrorInfo() = default;
  ~nodErrorInfo();
  nodErrorInfo(const nodErrorInfo&) = delete;
  nodErrorInfo& operator=(const nodErrorInfo&) = delete;
  void Init(int errorCode, int begin, int end, LPCSTR text1, LPCSTR text2);
  LPCSTR GetText1() const { return m_pText1 ? m_pText1->GetString() : ""; }
  LPCSTR GetText2() const { return m_pText2 ? m_pText2->GetString() : ""; }

  int m_nCode = 0;
  int m_nBegin = 0;
  int m_nEnd = 0;
  CString* m_pText1 = nullptr;
  CString* m_pText2 = nullptr;
};

// The window that receives each new error record with this message.
constexpr UINT kErrorWindowMessage = 1125;

// The error list of the calling thread. ReportError takes the record.
void ReportError(nodErrorInfo* record);
void ReportError(int errorCode, int begin, int end, LPCSTR text1 = nullptr, LPCSTR text2 = nullptr);
void ClearErrors();
int ErrorCount();
BOOL HasErrors();
const nodErrorInfo* GetError(int index);
void SetErrorWindow(HWND window);

// Keeps the calling thread's error list aside for the life of the scope (the
// compiler compiles a referenced formula without mixing its errors in).
class ErrorListScope {
 public:
  ErrorListScope();
  ~ErrorListScope();
  ErrorListScope(const ErrorListScope&) = delete;
  ErrorListScope& operator=(const ErrorListScope&) = delete;

 private:
  void* m_pSaved;
};

// The default data source and the first host hook, handed over by the host.
void SetHostDefaults(CQVDataSource* defaultSource, void* hook);
CQVDataSource* GetDefaultDataSource();
// The data source a calculation thread's formulas fall back on instead of
// the process-wide one (the charts', which their own thread reloads): none
// puts the process-wide one back for the calling thread.
void SetThreadDefaultDataSource(CQVDataSource* source);
// The calling thread's own default data source, null when it set none.
CQVDataSource* GetThreadDefaultDataSource();
void* GetFirstHostHook();
