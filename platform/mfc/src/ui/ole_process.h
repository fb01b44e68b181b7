#pragma once
// What drag and drop and the clipboard keep once per process.
//
// Every program and every shared library that carries the window half of
// the framework has its own copy of it, and so its own handle maps. The
// drop targets, the clipboard's source, the start of a drag and the drag
// loop's timer window are the process's, though: a drag begun in a library
// must find the program's targets and the other way round. These functions
// keep default visibility, so that a library's copy binds to the program's
// (the first definition in the process, exported with the program's other
// window-layer symbols) and all copies work on the program's state.
#include <afxole.h>

#define AFX_OLE_PROCESS_WIDE __attribute__((visibility("default")))

// The copy of the framework a pointer belongs to: the address of a byte
// each copy has once (hidden, so that it stays each copy's own).
extern const char afxOleModuleTag __attribute__((visibility("hidden")));

// A registered target, with the copy that registered it: its window
// objects are that copy's, so it alone turns the window into the CWnd the
// target is called with.
struct AfxOleTargetEntry {
  COleDropTarget* target;
  CWnd* (*wndOf)(HWND);
  const void* module;
};

// Where the mouse was when the drag started (the calling thread's).
struct AfxOleDragStart {
  bool known;
  POINT point;
};

extern "C" {
// FALSE when another target holds the window and the window is alive.
AFX_OLE_PROCESS_WIDE BOOL platform_mfc_ole_register(HWND hWnd, const AfxOleTargetEntry* entry);
AFX_OLE_PROCESS_WIDE void platform_mfc_ole_revoke(HWND hWnd, COleDropTarget* target);
// The target of hWnd or of its nearest registered ancestor; FALSE when none.
AFX_OLE_PROCESS_WIDE BOOL platform_mfc_ole_find(HWND hWnd, HWND* phFound, AfxOleTargetEntry* entry);

// The clipboard's source: taken (and cleared), set, read, or forgotten when
// it is deleted.
AFX_OLE_PROCESS_WIDE COleDataSource* platform_mfc_ole_take_clipboard();
AFX_OLE_PROCESS_WIDE void platform_mfc_ole_set_clipboard(COleDataSource* source, const void* module);
AFX_OLE_PROCESS_WIDE COleDataSource* platform_mfc_ole_clipboard();
AFX_OLE_PROCESS_WIDE void platform_mfc_ole_source_gone(COleDataSource* source);

// A copy of the framework going with its library: its targets are
// forgotten and its clipboard source is deleted while its code is there.
AFX_OLE_PROCESS_WIDE void platform_mfc_ole_forget_module(const void* module);

AFX_OLE_PROCESS_WIDE AfxOleDragStart* platform_mfc_ole_drag_start();
// A hidden window for the drag loop's timers, of a class whose procedure
// stays as long as the process.
AFX_OLE_PROCESS_WIDE HWND platform_mfc_ole_create_tracker();
}
