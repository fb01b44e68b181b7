#pragma once
// Dialog templates of the library: asked of the library's module, then of
// every module, and created with a style of the caller's choosing (the
// manager is a child or a pop-up by open mode).
#include <afxwin.h>

// The library's module handle (null when its code is linked into a program).
HINSTANCE FormularyModule();
// A menu of the library's resources (then of every module), or null.
HMENU LoadFormularyMenu(UINT id);
// The template of id, or null.
LPCDLGTEMPLATE FindFormularyTemplate(UINT id);
// Creates dialog modeless from template id under parent; a non-zero style
// replaces the template's window style.
BOOL CreateFromTemplate(CDialog& dialog, UINT id, CWnd* parent, DWORD style = 0);
