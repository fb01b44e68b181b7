#include "formulary/manager/DialogTemplates.h"

#include <dlfcn.h>

#include <cstring>
#include <vector>

namespace {
const char g_anchor = 0;

// Where the style word sits: after version, signature, help id and extended
// style in the extended layout, first in the plain one.
size_t StyleOffset(const BYTE* bytes) {
  WORD version = (WORD)(bytes[0] | bytes[1] << 8);
  WORD signature = (WORD)(bytes[2] | bytes[3] << 8);
  return version == 1 && signature == 0xFFFF ? 12 : 0;
}
}  // namespace

HINSTANCE FormularyModule() {
  static HINSTANCE module = [] {
    Dl_info info{};
    if (!::dladdr(&g_anchor, &info) || !info.dli_fname) return (HINSTANCE) nullptr;
    HMODULE own = ::GetModuleHandle(info.dli_fname);
    return own == ::GetModuleHandle(nullptr) ? (HINSTANCE) nullptr : (HINSTANCE)own;
  }();
  return module;
}

HMENU LoadFormularyMenu(UINT id) {
  HMENU menu = ::LoadMenu(FormularyModule(), MAKEINTRESOURCE(id));
  if (!menu && FormularyModule()) menu = ::LoadMenu(nullptr, MAKEINTRESOURCE(id));
  return menu;
}

LPCDLGTEMPLATE FindFormularyTemplate(UINT id) {
  HINSTANCE module = FormularyModule();
  HRSRC found = ::FindResource(module, MAKEINTRESOURCE(id), RT_DIALOG);
  if (!found && module) found = ::FindResource(nullptr, MAKEINTRESOURCE(id), RT_DIALOG);
  return found ? (LPCDLGTEMPLATE)::LockResource(::LoadResource(module, found)) : nullptr;
}

BOOL CreateFromTemplate(CDialog& dialog, UINT id, CWnd* parent, DWORD style) {
  LPCDLGTEMPLATE found = FindFormularyTemplate(id);
  if (!found) return FALSE;
  if (!style) return dialog.CreateIndirect(found, parent);
  HRSRC resource = ::FindResource(FormularyModule(), MAKEINTRESOURCE(id), RT_DIALOG);
  if (!resource) resource = ::FindResource(nullptr, MAKEINTRESOURCE(id), RT_DIALOG);
  DWORD size = resource ? ::SizeofResource(FormularyModule(), resource) : 0;
  if (size < 16) return FALSE;
  std::vector<BYTE> copy((const BYTE*)found, (const BYTE*)found + size);
  size_t at = StyleOffset(copy.data());
  DWORD original = 0;
  memcpy(&original, &copy[at], sizeof original);
  // The font bit says the template holds a font: it stays while the window
  // is made, and the window then takes exactly the style asked for.
  DWORD building = (style & ~WS_VISIBLE) | (original & DS_SETFONT);
  memcpy(&copy[at], &building, sizeof building);
  if (!dialog.CreateIndirect((LPCDLGTEMPLATE)copy.data(), parent)) return FALSE;
  DWORD visible = dialog.GetStyle() & WS_VISIBLE;
  ::SetWindowLongPtr(dialog.GetSafeHwnd(), GWL_STYLE, (LONG_PTR)((style & ~WS_VISIBLE) | visible));
  return TRUE;
}
