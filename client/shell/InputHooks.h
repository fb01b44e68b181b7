#pragma once
// Thread hooks of the user-interface thread that pass the keyboard's and the
// mouse's input events to the listeners registered with them (the main
// window's idle watch, the panels' tab kit). One instance each, made on
// first use; the hook stays installed while no listener is registered.
// Listeners are not owned; any thread may add or remove them, and a
// listener may remove and add itself while it is called.
#include <set>

#include <afxwin.h>

#include "utility/VeltraMutex.h"

class MouseHook {
 public:
  class Notify {
   public:
    virtual ~Notify() = default;
    // Movement over the client or the non-client area.
    virtual void OnMouseMove(const MOUSEHOOKSTRUCT&) {}
    virtual void OnLButtonDown(const MOUSEHOOKSTRUCT&) {}
    virtual void OnLButtonUp(const MOUSEHOOKSTRUCT&) {}
    virtual void OnMButtonDown(const MOUSEHOOKSTRUCT&) {}
    virtual void OnRButtonDown(const MOUSEHOOKSTRUCT&) {}
  };
  // The instance of the process; its hook is installed for the calling
  // thread on first use.
  static MouseHook& Instance();
  // False only when the registry cannot grow; adding a listener twice
  // changes nothing.
  bool Add(Notify* listener);
  void Remove(Notify* listener);
  bool Contains(Notify* listener);

 private:
  MouseHook();
  ~MouseHook();
  static LRESULT CALLBACK Procedure(int code, WPARAM wParam, LPARAM lParam);
  void Dispatch(UINT message, const MOUSEHOOKSTRUCT& data);

  HHOOK m_hook = nullptr;
  CVeltraMutex m_lock;
  std::set<Notify*> m_listeners;
};

class KeyboardHook {
 public:
  class Notify {
   public:
    virtual ~Notify() = default;
    // A key going down (auto-repeat included): the hook's wParam and lParam.
    virtual void OnKeyDown(WPARAM virtualKey, LPARAM keyData) = 0;
  };
  static KeyboardHook& Instance();
  bool Add(Notify* listener);
  void Remove(Notify* listener);
  bool Contains(Notify* listener);

 private:
  KeyboardHook();
  ~KeyboardHook();
  static LRESULT CALLBACK Procedure(int code, WPARAM wParam, LPARAM lParam);
  void Dispatch(WPARAM wParam, LPARAM lParam);

  HHOOK m_hook = nullptr;
  CVeltraMutex m_lock;
  std::set<Notify*> m_listeners;
};
