/*
 * Manages the parse tree's memory, turns a call's argument subtree into a flat list, and collects
 * errors separately for each thread. A node's flag bits say what it owns, and its destructor,
 * FreeTree and CopyTree all follow them. ReportError appends to the calling thread's list, which
 * ClearErrors empties and ErrorListScope sets aside for a nested run. The default data source is
 * shared by the process, but a thread can put its own in front.
 */
#include "formulary/engine/ParseNodes.h"

#include <platform/winuser.h>

#include <vector>

#include "formulary/engine/DataSource.h"
#include "formulary/engine/ValueNodes.h"

FunctionParam::FunctionParam() : m_pArgs(new FunctionArgs) {}

FunctionParam::~FunctionParam() {
  // The argument nodes belong to the call node's tree; only the list goes.
  delete m_pArgs;
}

LineReference::~LineReference() {
  // An unbound reference only points at its target, which belongs to someone else.
  if (m_bBound) delete m_pTarget;
}

CExpValue* LineReference::GetBoundValue() const { return m_bBound ? static_cast<CExpValue*>(m_pTarget) : nullptr; }

void ContextReference::Release() {
  delete m_pSource;
  m_pSource = nullptr;
}

// The payload is an untyped pointer, so the code must confirm its type before the cast, and the
// ownership bit alone is not enough. Children are not freed here; FreeTree does that.
nodElement::~nodElement() {
  if (flags & NODE_OWNS_TEXT) delete m_pText;
  if ((flags & NODE_OWNS_CALL) && code == NODE_CALL) delete static_cast<FunctionParam*>(payload);
  if ((flags & NODE_OWNS_LINE_REFERENCE) && code == NODE_LINE_REFERENCE) delete static_cast<LineReference*>(payload);
  if ((flags & NODE_OWNS_CONTEXT) && code == NODE_CONTEXT) delete static_cast<ContextReference*>(payload);
}

void nodElement::SetText(LPCSTR text) {
  // The old text goes before the new one is built, so text must not point into it.
  if (flags & NODE_OWNS_TEXT) delete m_pText;
  m_pText = new CString(text ? text : "");
  flags |= NODE_OWNS_TEXT;
}

void FreeTree(nodElement* node) {
  if (!node) return;
  FreeTree(node->left);
  FreeTree(node->right);
  node->left = node->right = nullptr;
  delete node;
}

// Texts that a node owns are duplicated, but payloads are shared: the copy loses the three
// ownership bits so that a payload is deleted once. The original must therefore outlive any use of
// the copy's payloads.
nodElement* CopyTree(const nodElement* node) {
  if (!node) return nullptr;
  nodElement* copy = new nodElement;
  copy->code = node->code;
  copy->flags = node->flags & ~(NODE_OWNS_CALL | NODE_OWNS_LINE_REFERENCE | NODE_OWNS_CONTEXT);
  copy->payload = node->payload;
  if (node->flags & NODE_OWNS_TEXT) copy->m_pText = new CString(node->m_pText ? *node->m_pText : CString());
  else copy->m_dValue = node->m_dValue;
  copy->left = CopyTree(node->left);
  copy->right = CopyTree(node->right);
  return copy;
}

// Follows the left links only, so names in right subtrees are not found; the match nearest the
// start wins.
nodElement* FindNamedNode(nodElement* node, LPCSTR name) {
  if (!name || !*name) return nullptr;
  for (; node; node = node->left) {
    LPCSTR text = node->GetText();
    if (text && CString(text).CompareNoCase(name) == 0) return node;
  }
  return nullptr;
}

BOOL TreeContainsCode(const nodElement* node, const BYTE* codes, int count) {
  if (!node) return FALSE;
  for (int i = 0; i < count; i++)
    if (node->code == codes[i]) return TRUE;
  return TreeContainsCode(node->left, codes, count) || TreeContainsCode(node->right, codes, count);
}

namespace {

// Lists nest to the left, so the walk meets the last argument first and inserts at the front. For
// ((a, b), c) the list grows as c, then b c, then a b c.
void WalkArguments(nodElement* node, FunctionArgs* list) {
  if (!node) return;
  if (node->code == NODE_LIST) {
    if (node->right) list->InsertAt(0, node->right);
    if (node->left && node->left->code != NODE_LIST) list->InsertAt(0, node->left);
  }
  // Stops at a nested call, so the arguments of an inner g(b, c) do not join those of the outer
  // function.
  if (node->code == NODE_CALL || node->code == NODE_LINE_REFERENCE) return;
  WalkArguments(node->left, list);
  WalkArguments(node->right, list);
}

}  // namespace

void FlattenArguments(nodElement* root, FunctionArgs* list) {
  if (!list) return;
  WalkArguments(root, list);
  // A lone argument has no list node around it, so the root itself is the argument.
  if (list->Count() == 0) list->Append(root);
}

BOOL CheckArgumentCount(const CFunExpresion* function, const FunctionArgs* list) {
  if (!function || !list) return FALSE;
  if (function->IsStyle(VALUE_VARIABLE_ARGUMENTS)) return list->Count() >= function->m_nArgumentCount;
  return list->Count() == function->m_nArgumentCount;
}

BOOL HasItems(const FunctionArgs* list) { return list && list->Count() > 0; }

nodErrorInfo::~nodErrorInfo() {
  delete m_pText1;
  delete m_pText2;
}

void nodErrorInfo::Init(int errorCode, int begin, int end, LPCSTR text1, LPCSTR text2) {
  m_nCode = errorCode;
  m_nBegin = begin;
  m_nEnd = end;
  delete m_pText1;
  delete m_pText2;
  // An empty text is stored as null, the same as none.
  m_pText1 = text1 && *text1 ? new CString(text1) : nullptr;
  m_pText2 = text2 && *text2 ? new CString(text2) : nullptr;
}

namespace {

using ErrorList = std::vector<nodErrorInfo*>;

void FreeErrorList(ErrorList* list) {
  if (!list) return;
  for (auto it = list->rbegin(); it != list->rend(); ++it) delete *it;
  delete list;
}

// The calling thread's list, freed when the thread ends.
struct ThreadErrorList {
  ErrorList* list = nullptr;
  // The pointer is cleared, so that a static object destroyed later on this
  // thread (at program exit) that clears the errors finds none.
  ~ThreadErrorList() {
    FreeErrorList(list);
    list = nullptr;
  }
};
thread_local ThreadErrorList threadErrors;

// These three hold one value for the whole process, unlike threadErrors.
HWND errorWindow = nullptr;
CQVDataSource* defaultDataSource = nullptr;
void* firstHostHook = nullptr;

}  // namespace

// Takes ownership: the record is deleted with the thread's list, so the window that receives it
// must not delete it.
void ReportError(nodErrorInfo* record) {
  if (!record) return;
  if (!threadErrors.list) threadErrors.list = new ErrorList;
  threadErrors.list->push_back(record);
  // Only a compilation on the window's own thread shows its errors at once; a
  // worker thread never waits on a window.
  HWND window = errorWindow;
  if (window && IsWindow(window) && GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId())
    SendMessage(window, kErrorWindowMessage, 0, (LPARAM)record);
}

void ReportError(int errorCode, int begin, int end, LPCSTR text1, LPCSTR text2) {
  nodErrorInfo* record = new nodErrorInfo;
  record->Init(errorCode, begin, end, text1, text2);
  ReportError(record);
}

void ClearErrors() {
  FreeErrorList(threadErrors.list);
  threadErrors.list = nullptr;
}

int ErrorCount() { return threadErrors.list ? (int)threadErrors.list->size() : 0; }

BOOL HasErrors() { return ErrorCount() > 0; }

// The pointer is good only until the list is cleared or its scope ends.
const nodErrorInfo* GetError(int index) {
  if (index < 0 || index >= ErrorCount()) return nullptr;
  return (*threadErrors.list)[index];
}

void SetErrorWindow(HWND window) { errorWindow = window; }

// Sets the thread's errors aside and starts with none. The destructor discards what was reported
// inside the scope and brings the earlier list back, so scopes must end on the thread that opened
// them, innermost first.
ErrorListScope::ErrorListScope() : m_pSaved(threadErrors.list) { threadErrors.list = nullptr; }

ErrorListScope::~ErrorListScope() {
  FreeErrorList(threadErrors.list);
  threadErrors.list = static_cast<ErrorList*>(m_pSaved);
}

void SetHostDefaults(CQVDataSource* defaultSource, void* hook) {
  defaultDataSource = defaultSource;
  firstHostHook = hook;
}

namespace {
thread_local CQVDataSource* threadDefaultDataSource = nullptr;
}  // namespace

void SetThreadDefaultDataSource(CQVDataSource* source) { threadDefaultDataSource = source; }

CQVDataSource* GetThreadDefaultDataSource() { return threadDefaultDataSource; }

// Setting the thread's source to null returns that thread to the process default.
CQVDataSource* GetDefaultDataSource() { return threadDefaultDataSource ? threadDefaultDataSource : defaultDataSource; }

void* GetFirstHostHook() { return firstHostHook; }
