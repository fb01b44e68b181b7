#include "formulary/manager/FormularyState.h"

#include <cstring>

#include "formulary/engine/Expression.h"
#include "formulary/manager/FormulaManager.h"
#include "formulary/manager/FormulaTree.h"
#include "formulary/engine/FunctionRegistry.h"
#include "formulary/engine/ParseNodes.h"
#include "formulary/engine/ValueNodes.h"
#include "platform/winuser.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/SystemPaths.h"

namespace {
// A function address handed over as a table element.
template <class Function>
Function FunctionFrom(void* element) {
  Function f;
  static_assert(sizeof f == sizeof element, "function and object pointers have one size");
  memcpy(&f, &element, sizeof f);
  return f;
}
}  // namespace

FormularyLibrary& Library() {
  static FormularyLibrary library;
  return library;
}

namespace {
// Maps of a host whose window has gone went with it: the library forgets
// them, and binds again to the host it serves next.
void ForgetGoneHost(FormularyLibrary& lib) {
  if (lib.ownMaps || !lib.boundHost || ::IsWindow(lib.boundHost)) return;
  PublishSharedMaps(nullptr, nullptr, nullptr);
  // the engine lets go of the host's data source, readers and window
  SetHostDefaults(nullptr, nullptr);
  SetRecordReaders(RecordReaders{});
  SetFormulaHost(nullptr);
  lib.formulaHost.reset();
  lib.formulas = lib.variables = lib.functions = nullptr;
  lib.changeCallback = nullptr;
  lib.boundHost = nullptr;
}
}  // namespace

void BindHostObjects(HWND parent) {
  FormularyLibrary& lib = Library();
  if (parent) lib.hostWindow = parent;
  ForgetGoneHost(lib);
  if (lib.formulas || lib.variables || lib.functions) return;
  const HostPointerArray* table = nullptr;
  if (lib.hostWindow)
    table = reinterpret_cast<const HostPointerArray*>(
        ::SendMessage(lib.hostWindow, RegisteredMessage(MessageId::CompileData), 0, 0));
  if (table && table->elements && table->count >= kHostTableMinimum) {
    int n = table->count;
    void** e = table->elements;
    lib.formulas = static_cast<CMapVariabile*>(e[0]);
    lib.variables = static_cast<CMapVariabile*>(e[1]);
    lib.functions = static_cast<CMapVariabile*>(e[2]);
    lib.boundHost = lib.hostWindow;
    lib.changeCallback = FunctionFrom<FormulaChangeCallback>(e[3]);
    // 4 and 5 are the host's formula data source and line-style list; the
    // library only hands them on to the helper settings (the line styles are
    // no hook to call). 7 is the first object the host's shell lends: the
    // string map of the linked-analysis menu texts.
    if (n > 5) lib.helperSettings[0] = e[4], lib.helperSettings[1] = e[5];
    // the data source the host's own engine falls back on is the library
    // engine's too (the host gives its engine no first hook)
    if (n > 5) SetHostDefaults(static_cast<CQVDataSource*>(e[4]), nullptr);
    if (n > 6) lib.hostImageList = e[6];
    if (n > 7) lib.hostStringMap = e[7];
    if (n > 9 && e[8] && e[9]) SetHostHooks(FunctionFrom<HostAllocHook>(e[8]), FunctionFrom<HostFreeHook>(e[9]));
    if (n > 10 && e[10]) lib.hostCommandMap = *static_cast<void**>(e[10]);
    if (n > 11 && e[11]) SetRecordReaders(*static_cast<const RecordReaders*>(e[11]));
  }
  // the library's engine asks the host window for its formulas' data
  if (lib.hostWindow) {
    lib.formulaHost.reset(new WindowFormulaHost(lib.hostWindow));
    SetFormulaHost(lib.formulaHost.get());
  }
  // A host that answers nothing, or a table whose maps are missing, leaves
  // the library with maps of its own.
  if (!lib.formulas || !lib.variables || !lib.functions) {
    lib.formulas = new CMapVariabile;
    lib.variables = new CMapVariabile;
    lib.functions = new CMapVariabile;
    lib.changeCallback = nullptr;
    lib.ownMaps = true;
  }
  // The host registers its own functions in its map; values made here would
  // outlive the library's code once it is unloaded.
  if (lib.ownMaps || lib.functions->GetCount() == 0) RegisterBuiltinFunctions(lib.functions);
  PublishSharedMaps(lib.formulas, lib.variables, lib.functions);
}

void ReleaseOwnMaps() {
  FormularyLibrary& lib = Library();
  if (!lib.ownMaps) return;
  PublishSharedMaps(nullptr, nullptr, nullptr);
  ClearMap(lib.formulas, TRUE);
  ClearMap(lib.variables, TRUE);
  ClearMap(lib.functions, TRUE);
  lib.formulas = lib.variables = lib.functions = nullptr;
  lib.ownMaps = false;
}

CExpression* FindExpressionByName(LPCSTR name) {
  FormularyLibrary& lib = Library();
  ForgetGoneHost(lib);
  CMapVariabile* map = lib.formulas;
  if (!map || !name || !*name) return nullptr;
  CString wanted(name);
  wanted.MakeUpper();
  CExpression* partial = nullptr;
  for (int i = 0; i < map->GetOrderCount(); ++i) {
    CExpValue* value = AsFormulaValue(map->GetOrderAt(i));
    if (!value || !value->IsStyle(VALUE_FORMULA)) continue;
    CExpression* formula = value->GetExpression();
    if (!formula) continue;
    CString own = formula->GetName();
    own.MakeUpper();
    if (own == wanted) return formula;
    if (!partial && own.Find(wanted) >= 0) partial = formula;
  }
  return partial;
}

int NotifyHostFormulaChange(CExpression* formula, char op) {
  FormularyLibrary& lib = Library();
  if (!lib.changeCallback) return 0;
  if (!formula) {
    lib.changeCallback(nullptr, 1, 0, op);
  } else if (op == '&' || op == '!') {
    lib.changeCallback(formula, 0, 0, op);
  } else {
    CValue* found = nullptr;
    if (LookupExpression(lib.formulas, formula->GetName(), formula->m_cKind, found))
      lib.changeCallback(found, 1, 0, op);
  }
  return 1;
}

void TellHostFormulaChanged(CExpression* formula) {
  HWND host = Library().hostWindow;
  if (!formula || !host || !::IsWindow(host)) return;
  ::SendMessage(host, RegisteredMessage(MessageId::CompileUpdateData), 0, reinterpret_cast<LPARAM>(formula));
}

void ShowInstrumentInHost(const CodeInfo& code) {
  CompileDragData drag;
  drag.Reset();
  int pair[2];
  memcpy(pair, &code, sizeof pair);
  drag.SetPair(pair);
  const UINT message = RegisteredMessage(MessageId::CompileDragData);
  HWND host = Library().hostWindow;
  if (host && ::IsWindow(host)) ::SendMessage(host, message, message, (LPARAM)&drag);
}

int ReplaceFormulaSource(CExpression* formula, LPCSTR text) {
  FormularyLibrary& lib = Library();
  if (!formula || !text) return 0;
  CValue* found = nullptr;
  if (!LookupExpression(lib.formulas, formula->GetName(), formula->m_cKind, found)) return 0;
  CExpValue* value = AsFormulaValue(found);
  if (!value) return 0;
  CExpression* fresh = new CExpression;
  if (fresh->SetText(text) != 0) {
    delete fresh;
    return 0;
  }
  CString name = formula->GetName();
  if (CExpression* old = value->GetExpression()) fresh->m_cKind = old->m_cKind;
  const CExpression* going = value->GetExpression();
  value->SetExpression(fresh);  // releases the old formula
  fresh->SetName(name);
  fresh->AddStyle(STYLE_OWN_PANE);
  if (lib.manager) lib.manager->FormulaObjectGoing(going, fresh);
  return 1;
}

CString SettingFolder() {
  FormularyLibrary& lib = Library();
  if (!lib.settingFolder.IsEmpty()) return lib.settingFolder;
  return GetSystemPath(FolderKind::Setting);
}

void ReleaseControlColours() {
  for (ControlColorEntry& entry : Library().colourCopy.entries)
    if (entry.brush) {
      ::DeleteObject(entry.brush);
      entry.brush = nullptr;
    }
}

void SetControlColours(int kind, const ControlColorTable* table) {
  FormularyLibrary& lib = Library();
  if (kind == 1) {
    lib.controlColours = table;
    return;
  }
  if (!table) return;
  ReleaseControlColours();
  for (int i = 0; i < ControlColorEntryCount; ++i) {
    ControlColorEntry& entry = lib.colourCopy.entries[i];
    entry.background = table->entries[i].background;
    entry.foreground = table->entries[i].foreground;
    entry.brush = ::CreateSolidBrush(entry.background);
  }
  lib.coloursCopied = true;
}
