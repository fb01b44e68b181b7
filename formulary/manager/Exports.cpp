// The library's exports and its load-time state.
#define FORMULARY_EXPORTS
#include <cstring>

#include "formulary/engine/Expression.h"
#include "formulary/engine/LineRecords.h"
#include "formulary/manager/AnalysisTools.h"
#include "formulary/manager/Formulary.h"
#include "formulary/manager/FormulaManager.h"
#include "formulary/manager/FormularyApp.h"
#include "formulary/manager/FormularyState.h"
#include "platform/winuser.h"
#include "quotation/foundation/config/RegisteredMessages.h"

namespace {

constexpr DWORD kPopupManagerStyle = 0x80CF0000;
constexpr DWORD kChildManagerStyle = 0x40000000;
constexpr intptr_t kModeObject = 1;
constexpr intptr_t kModePopup = 2;
// The import of a formula file the program received (request 0x910 with a
// path in its first field and the import options in its first value).
constexpr WORD kImportReceivedFile = 0x910;
// The editor's start value of request 0xF00.
constexpr int kNewFormulaValue = 12;

intptr_t ManagerResult(CDlgFormulaMan* manager) {
  return Library().openMode != 0 ? reinterpret_cast<intptr_t>(manager)
                                 : reinterpret_cast<intptr_t>(manager->GetSafeHwnd());
}

// Creates the manager once (hidden); null when its window cannot be made.
CDlgFormulaMan* CreateManager(HWND parent) {
  FormularyApp();  // the library's application and its profile, once
  FormularyLibrary& lib = Library();
  if (lib.manager) return lib.manager;
  if (parent) lib.hostWindow = parent;
  DWORD style = kChildManagerStyle;
  if (lib.openMode == kModePopup) {
    style = kPopupManagerStyle;
    lib.openMode = 0;
  }
  CDlgFormulaMan* manager = new CDlgFormulaMan;
  if (!manager->CreateManager(lib.hostWindow, style)) {
    delete manager;
    return nullptr;
  }
  return manager;
}

// The export holder: destroys a manager left at unload, unless it runs the
// library's own application; frees the maps the library made, never the
// host's, and then the library's application object.
struct CCompExport {
  // The library's state is made first, so that it is still there when this
  // holder goes at unload (statics go in the reverse order of their making).
  CCompExport() { Library(); }
  ~CCompExport() {
    FormularyLibrary& lib = Library();
    if (lib.manager && lib.openMode != kModeObject && ::IsWindow(lib.manager->GetSafeHwnd()))
      lib.manager->DestroyWindow();
    lib.keyboardWizard.reset();
    if (lib.ownMaps) ReleaseOwnMaps();
    ReleaseFormularyApp();
  }
};
CCompExport g_export;

CString StringArgument(intptr_t name) {
  const CString* text = reinterpret_cast<const CString*>(name);
  return text ? CString(text->GetString()) : CString();
}

}  // namespace

extern "C" {

void QelCloseCompile(intptr_t) {
  FormularyLibrary& lib = Library();
  // the keyboard wizard (its list's worker joined) goes with the library's
  // close, while the program's windows still exist
  lib.keyboardWizard.reset();
  ReleaseControlColours();
  if (!lib.manager) return;
  lib.manager->SaveKindTrees();
  lib.manager->DestroyWindow();  // deletes the object and clears the reference
  lib.manager = nullptr;
}

intptr_t QelOpenCompile(intptr_t parent, intptr_t show, intptr_t mode) {
  FormularyLibrary& lib = Library();
  lib.openMode = mode;
  if (lib.manager) {
    lib.manager->ShowWindow(SW_SHOWNORMAL);
    return ManagerResult(lib.manager);
  }
  CDlgFormulaMan* manager = CreateManager(reinterpret_cast<HWND>(parent));
  if (!manager) return 0;
  const int* flag = show ? *reinterpret_cast<int* const*>(show) : nullptr;
  if (flag && *flag) manager->ShowWindow(SW_SHOWNORMAL);
  return ManagerResult(manager);
}

intptr_t QelOpenExpress(intptr_t arg, intptr_t requestAddress) {
  ExpressRequest* request = reinterpret_cast<ExpressRequest*>(requestAddress);
  if (!request) return 0;
  CDlgFormulaMan* manager = CreateManager(nullptr);
  if (!manager) return 0;
  WORD code = request->m_wCode;
  switch (code & 0xF00) {
    case 0x100:
      ::SendMessage(manager->GetSafeHwnd(), kMsgEditFormula, 2, reinterpret_cast<LPARAM>(request->m_pSecond));
      return 0;
    case 0x200:
      return manager->ShowFormulaNotes(static_cast<CExpression*>(request->m_pSecond));
    case 0x300:
      return manager->ShowFormulaParams(static_cast<CExpression*>(request->m_pSecond));
    case 0x400:
      return reinterpret_cast<intptr_t>(manager->CreateExternalTree(*request));
    case 0x500:
      return FeedKeyboardList(arg, *request);
    case 0x600:
      return ShowKeyboardWizard(arg, *request);
    case 0xD00:
      manager->OpenFind(0xFFFF, nullptr);
      return 0;
    case 0xF00:
      return reinterpret_cast<intptr_t>(manager->NewFormulaOfKind(KIND_TECHNICAL, kNewFormulaValue));
    default:
      break;
  }
  // a formula file the program received: the path and the import options;
  // the number of formulas that joined
  if (code == kImportReceivedFile) {
    const char* path = static_cast<const char*>(request->m_pFirst);
    if (!path || !*path || request->m_nValues[0] == 0) return 0;
    return manager->ImportReceivedFile(path, static_cast<WORD>(request->m_nValues[0]));
  }
  if (code == 0x2000) {
    manager->SaveKindTrees();
    return 0;
  }
  if (code == 0x3000) return 0;
  return OpenAnalysisTool(manager, arg, *request);
}

intptr_t QelOnMessage(intptr_t message, intptr_t wParam, intptr_t lParam) {
  FormularyLibrary& lib = Library();
  if (!lib.manager) return 0;
  HWND managerWindow = lib.manager->GetSafeHwnd();
  UINT msg = (UINT)message;
  if (msg == RegisteredMessage(MessageId::CompileDragData)) {
    if (!lParam || !wParam) return 0;
    if ((WPARAM)wParam == kDragRefreshItem) {
      ::SendMessage(managerWindow, msg, (WPARAM)wParam, (LPARAM)lParam);
      return 0;
    }
    CString text = StringArgument(wParam);
    return ReplaceFormulaSource(reinterpret_cast<CExpression*>(lParam), text);
  }
  if (msg == RegisteredMessage(MessageId::WindowDataExchange)) {
    struct Exchange {
      intptr_t window, message, wParam, lParam;
    };
    Exchange* record = reinterpret_cast<Exchange*>(lParam);
    if (!record || ::IsWindowVisible(managerWindow)) return 0;
    HWND focus = ::GetFocus();
    if (!focus || !::IsWindow(focus)) return 0;
    if (focus != managerWindow && !::IsChild(managerWindow, focus)) ::SetFocus(managerWindow);
    record->window = reinterpret_cast<intptr_t>(focus);
    ::SendMessage(focus, (UINT)record->message, (WPARAM)record->wParam, (LPARAM)record->lParam);
    return 1;
  }
  ::SendMessage(managerWindow, msg, (WPARAM)wParam, (LPARAM)lParam);
  return 0;
}

intptr_t QVShowExpression(intptr_t name) {
  CExpression* formula = FindExpressionByName(StringArgument(name));
  if (formula && Library().manager) Library().manager->ShowFormula(formula);
  return reinterpret_cast<intptr_t>(formula);
}

intptr_t QVFindExpression(intptr_t name) {
  return reinterpret_cast<intptr_t>(FindExpressionByName(StringArgument(name)));
}

void SetControlColor(int selector, const void* colours) {
  SetControlColours(selector, static_cast<const ControlColorTable*>(colours));
}

}  // extern "C"
