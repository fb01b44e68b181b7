#pragma once
// Watching the messages of a window one does not own, by replacing its
// window procedure.
//
// CWndMsgPassHandle subclasses one window and shows every message of it to
// its handlers just before and just after the window's own procedure runs
// (the password dialogs let their keyboard edits learn of a drag this way).
// A process-wide map from window to handle object routes the shared
// replacement procedure; it exists from CreateHandleMap to DestroyHandleMap.
//
// CWndProcDataMgr is a process-wide, lock-guarded registry of windows that
// several objects hook at once while the window procedure is replaced only
// once: each record keeps the procedure the window had before it was first
// hooked and the objects that hooked it, in order.
//
// Both are used on the user-interface thread; the registry alone may be
// read from other threads, and hands out copies for that.
#include <list>
#include <map>

#include <windows.h>
#include "platform/winuser.h"
#include "utility/VeltraMutex.h"

// What a watcher of a subclassed window implements. The results are ignored:
// a handler sees a message but cannot stop, change or answer it.
class IMsgPassHandleInterface {
 public:
  virtual int OnMsgProcBegin(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
  virtual int OnMsgProcEnd(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;

 protected:
  ~IMsgPassHandleInterface() = default;
};

class CWndMsgPassHandle {
 public:
  CWndMsgPassHandle() = default;
  // Owners call UnsubclassWindow first: the destructor does not restore
  // the window procedure.
  ~CWndMsgPassHandle() = default;
  CWndMsgPassHandle(const CWndMsgPassHandle&) = delete;
  CWndMsgPassHandle& operator=(const CWndMsgPassHandle&) = delete;

  // FALSE, changing nothing, for a handle that is no window or a window
  // that another handle object has subclassed already.
  BOOL SubclassWindow(HWND window);
  // Puts the saved procedure back while the window exists and forgets the
  // window; the handlers stay.
  void UnsubclassWindow();
  // Appends the handler unless it is there already (not owned).
  void AddHandler(IMsgPassHandleInterface* handler);
  // Appends a window that is sent the two registered notifications around
  // each message (wParam and lParam of the message); not owned.
  void AddListenerWindow(HWND listener);
  HWND GetHwnd() const { return m_window; }

  LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK MsgPassWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  static void CreateHandleMap();
  static void DestroyHandleMap();
  static bool HasHandleMap() { return s_handleMap != nullptr; }
  static CWndMsgPassHandle* FindHandle(HWND window);

 private:
  static bool InsertHandle(HWND window, CWndMsgPassHandle* handle);
  static void EraseHandle(CWndMsgPassHandle* handle);

  HWND m_window = nullptr;
  WNDPROC m_savedProcedure = nullptr;
  std::list<HWND> m_listenerWindows;
  std::list<IMsgPassHandleInterface*> m_handlers;

  static std::map<HWND, CWndMsgPassHandle*>* s_handleMap;
};

// One hooked window: the procedure it had before the first hook and the
// hooking objects in the order they came (the same object may come twice).
struct WndProcData {
  WNDPROC firstProcedure = nullptr;
  std::list<void*> listeners;
};

class CWndProcDataMgr {
 public:
  static CWndProcDataMgr& Instance();
  virtual ~CWndProcDataMgr();

  // The record of the window, or null. The pointer is valid only while no
  // other thread removes the window's last listener.
  WndProcData* Find(HWND window);
  // Copies the window's record into `data` and answers its number of
  // listeners; 0, leaving `data` as it is, when the window has none.
  int GetProcData(HWND window, WndProcData& data);
  bool Contains(HWND window);
  // Appends the listener to the window's record, creating the record with
  // the procedure when the window has none (the procedure is ignored
  // otherwise).
  void Add(HWND window, void* listener, WNDPROC procedure);
  // Erases the first occurrence of the listener; the record goes with its
  // last listener. The window's procedure is left as it is.
  void Remove(HWND window, void* listener);

 private:
  CWndProcDataMgr() = default;
  std::map<HWND, WndProcData*> m_records;
  CVeltraMutex m_lock;
};
