#pragma once
// Shortcut keys of the trading panels: the table that binds a key (with at
// most one modifier) to a command number, its settings file, and the
// keyboard hook of the user-interface thread that sends the bound command to
// the windows of the shortcut notification group.
//
// A key code holds the virtual-key code in its low 16 bits and the modifier's
// own virtual-key code (16 Shift, 17 Ctrl, 18 Alt) shifted left by 16 bits.
#include <afxwin.h>
#include <windows.h>

#include <map>
#include <string>

#include "utility/VeltraMutex.h"

struct HotKeyEntry {
  int key = 0;
  std::string name;
  int command = 0;
};

class CHotKeyMgr {
 public:
  // Notification group of the windows that carry out shortcut commands and
  // the message they get (wParam = command, lParam = 0).
  static constexpr int kNotifyGroup = 51;
  static constexpr UINT kCommandMsg = 3136;
  // A key that repeats while held down triggers at most once in this time.
  static constexpr int kRepeatMs = 100;

  CHotKeyMgr();
  virtual ~CHotKeyMgr();
  CHotKeyMgr(const CHotKeyMgr&) = delete;
  CHotKeyMgr& operator=(const CHotKeyMgr&) = delete;

  // The process-wide table.
  static CHotKeyMgr& Instance();

  static int MakeKey(int vk, int modifierVk = 0) { return (modifierVk << 16) | (vk & 0xFFFF); }

  // "F1" to "F12" for the function keys; a letter or digit key gives its
  // character; anything else gives an empty text.
  static std::string KeyName(int key);
  // "F1" to "F12" (exact case) give 112 to 123; another name gives its
  // first byte (sign-extended); an empty name gives 0.
  static short KeyFromName(const std::string& name);

  // The key as the user presses it: its name after the modifier, "Alt+",
  // "Ctrl+" or "Shift+" (the stored name is the key's alone).
  static std::string KeyLabel(const HotKeyEntry& entry);
  // "(label)" of the first key (in key-code order) bound to the command, for
  // example "(F5)" or "(Ctrl+Q)", or an empty text.
  CString GetKeyLabel(int command);
  // Removes the entry of `oldKey` when there is one, then stores the entry
  // under its own key code.
  void SetHotKey(const HotKeyEntry& entry, int oldKey);
  bool GetHotKey(int key, HotKeyEntry& out);
  bool GetCommand(int key, int& command);
  std::map<int, HotKeyEntry> GetAll();
  // Stores the built-in bindings (without clearing the table first).
  void SetDefaults();
  void Clear();

  // Settings file "Setting\ShortCutKey.ini", section "Info". The overloads
  // with a path read or write that file instead.
  void Load();
  void Load(const std::string& file);
  void LoadOrDefault();
  void LoadOrDefault(const std::string& file);
  bool Save();
  bool Save(const std::string& file);

  // Loads the table (or the defaults) and hooks the keyboard of the calling
  // thread. A second call keeps the hook that is already installed.
  bool InstallHook();
  bool InstallHook(const std::string& file);
  void RemoveHook();
  bool IsHookInstalled() const;

  static LRESULT CALLBACK KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam);

  // The tick source of the repeat rule; GetTickCount unless replaced (for
  // tests). Pass nullptr to restore it.
  static void SetTickSource(DWORD (*source)());

 private:
  void HandleKey(WPARAM vk);
  void LoadFrom(const std::string& file);

  std::map<int, HotKeyEntry> m_table;
  CVeltraMutex m_lock;
  DWORD m_lastTrigger;
};
