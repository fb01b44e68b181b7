/*
 * Turns key presses on one thread into command messages for a notification group. The table maps a
 * key code to its entry; it is filled from three parallel lists in an ini file or, if it is still
 * empty after that, from the built-in bindings, and saving writes the same three lists back. The
 * hook procedure hands each press to the owning manager, which adds one held modifier, looks up
 * the code and notifies the group. All instances share one hook, so only the one that installed it
 * receives keys.
 */
#include "client/foundation/HotKeyMgr.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "client/foundation/ConfigMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/foundation/TextSplit.h"

namespace {
const char kSection[] = "Info";
const char kIdsKey[] = "AllColumnIDs";
const char kNamesKey[] = "AllColumnNames";
const char kTypesKey[] = "AllTypes";
const char kHotKeySep[] = "∧";

// The one keyboard hook of the process and the table it serves.
HHOOK g_hook = nullptr;
// Set and cleared together with g_hook; the hook procedure has no object of its own and reaches
// the table through this pointer.
CHotKeyMgr* g_hookOwner = nullptr;
DWORD (*g_tickSource)() = nullptr;

DWORD Now() { return g_tickSource ? g_tickSource() : GetTickCount(); }

struct DefaultKey {
  int key;
  const char* name;
  int command;
};
// Codes above 65535 include Alt: 1179718 is 18 * 65536 + 70, Alt with "F". The name leaves the
// modifier out because KeyLabel adds it.
const DefaultKey kDefaults[] = {
    {112, "F1", 0},     {113, "F2", 1},     {114, "F3", 10},    {115, "F4", 9},     {116, "F5", 7},
    {117, "F6", 2},     {118, "F7", 4},     {119, "F8", 3},     {120, "F9", 5},     {121, "F10", 6},
    {122, "F11", 8},    {123, "F12", 11},   {1179718, "F", 12}, {1179728, "P", 13}, {1179729, "Q", 14},
    {1179731, "S", 15}, {1179720, "H", 16},
};

std::vector<std::string> SplitList(const std::string& text) {
  std::vector<CString> parts;
  SplitCString(&parts, CString(text.c_str()), CString(kHotKeySep), true, true);
  std::vector<std::string> out;
  out.reserve(parts.size());
  for (const CString& p : parts) out.emplace_back(static_cast<LPCSTR>(p));
  return out;
}
}  // namespace

// The repeat interval starts at construction, so by the system clock a bound key pressed within
// the first 100 ms sends nothing.
CHotKeyMgr::CHotKeyMgr() : m_lastTrigger(GetTickCount()) {}

CHotKeyMgr::~CHotKeyMgr() {
  // Without this the hook would go on calling HandleKey on a destroyed object.
  if (g_hookOwner == this) RemoveHook();
}

CHotKeyMgr& CHotKeyMgr::Instance() {
  static CHotKeyMgr mgr;
  return mgr;
}

void CHotKeyMgr::SetTickSource(DWORD (*source)()) { g_tickSource = source; }

std::string CHotKeyMgr::KeyName(int key) {
  // Drops the modifier, so the codes of Q and Alt+Q both give "Q".
  int vk = key & 0xFFFF;
  if (vk >= VK_F1 && vk <= VK_F1 + 11) return "F" + std::to_string(vk - VK_F1 + 1);
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return std::string(1, static_cast<char>(vk));
  return std::string();
}

short CHotKeyMgr::KeyFromName(const std::string& name) {
  if (name.empty()) return 0;
  for (int i = 1; i <= 12; ++i)
    if (name == "F" + std::to_string(i)) return static_cast<short>(VK_F1 + i - 1);
  // The first byte equals the virtual-key code only for digits and capital letters: "Q" gives 81,
  // its own key, while "q" gives 113, the code of F2.
  return static_cast<short>(static_cast<signed char>(name[0]));
}

std::string CHotKeyMgr::KeyLabel(const HotKeyEntry& entry) {
  switch (entry.key >> 16) {
    case VK_MENU:
      return "Alt+" + entry.name;
    case VK_CONTROL:
      return "Ctrl+" + entry.name;
    case VK_SHIFT:
      return "Shift+" + entry.name;
    default:
      return entry.name;
  }
}

CString CHotKeyMgr::GetKeyLabel(int command) {
  CVeltraGuard g(m_lock);
  CString label;
  for (const auto& kv : m_table) {
    if (kv.second.command == command) {
      label.Format("(%s)", KeyLabel(kv.second).c_str());
      break;
    }
  }
  return label;
}

void CHotKeyMgr::SetHotKey(const HotKeyEntry& entry, int oldKey) {
  CVeltraGuard g(m_lock);
  // Erasing comes first so that an entry rebound under the same key survives; in the other order
  // it would delete itself. A binding already stored under the new key is replaced.
  m_table.erase(oldKey);
  m_table[entry.key] = entry;
}

bool CHotKeyMgr::GetHotKey(int key, HotKeyEntry& out) {
  CVeltraGuard g(m_lock);
  auto it = m_table.find(key);
  if (it == m_table.end()) return false;
  out = it->second;
  return true;
}

bool CHotKeyMgr::GetCommand(int key, int& command) {
  CVeltraGuard g(m_lock);
  auto it = m_table.find(key);
  if (it == m_table.end()) return false;
  command = it->second.command;
  return true;
}

std::map<int, HotKeyEntry> CHotKeyMgr::GetAll() {
  // Returns a copy, so callers can walk it without holding the lock.
  CVeltraGuard g(m_lock);
  return m_table;
}

void CHotKeyMgr::SetDefaults() {
  CVeltraGuard g(m_lock);
  for (const DefaultKey& d : kDefaults) m_table[d.key] = HotKeyEntry{d.key, d.name, d.command};
}

void CHotKeyMgr::Clear() {
  CVeltraGuard g(m_lock);
  m_table.clear();
}

void CHotKeyMgr::Load() { LoadFrom(CConfigMgr::Instance().GetSettingIniPath("ShortCutKey")); }
void CHotKeyMgr::Load(const std::string& file) { LoadFrom(file); }

void CHotKeyMgr::LoadFrom(const std::string& file) {
  CVeltraGuard g(m_lock);
  const CConfigMgr& cfg = CConfigMgr::Instance();
  std::vector<std::string> ids = SplitList(cfg.ReadIniString(kSection, kIdsKey, file, ""));
  std::vector<std::string> names = SplitList(cfg.ReadIniString(kSection, kNamesKey, file, ""));
  std::vector<std::string> types = SplitList(cfg.ReadIniString(kSection, kTypesKey, file, ""));
  // Lists of different lengths come from a damaged file: take none of it.
  if (ids.size() != names.size() || ids.size() != types.size()) return;
  // The lists run in parallel: ids 112 and 1179718, names F1 and F, types 0 and 12 bind F1 to
  // command 0 and Alt+F to 12. Entries merge into the table, and the later of two equal ids wins.
  for (size_t i = 0; i < ids.size(); ++i) {
    HotKeyEntry e;
    e.key = atoi(ids[i].c_str());
    e.name = names[i];
    e.command = atoi(types[i].c_str());
    m_table[e.key] = e;
  }
}

void CHotKeyMgr::LoadOrDefault() {
  Load();
  // An empty table decides, not the outcome of the read: entries stored before the call are enough
  // to keep the defaults out.
  if (GetAll().empty()) SetDefaults();
}

void CHotKeyMgr::LoadOrDefault(const std::string& file) {
  Load(file);
  if (GetAll().empty()) SetDefaults();
}

bool CHotKeyMgr::Save() { return Save(CConfigMgr::Instance().GetSettingIniPath("ShortCutKey")); }

bool CHotKeyMgr::Save(const std::string& file) {
  std::string ids, names, types;
  {
    // The lock covers only the building of the texts; the file is written after its release, so
    // key lookups don't wait for the disk.
    CVeltraGuard g(m_lock);
    char buf[32];
    for (const auto& kv : m_table) {
      snprintf(buf, sizeof buf, "%d", kv.second.key);
      ids += buf;
      ids += kHotKeySep;
      names += kv.second.name;
      names += kHotKeySep;
      snprintf(buf, sizeof buf, "%d", kv.second.command);
      types += buf;
      types += kHotKeySep;
    }
  }
  const CConfigMgr& cfg = CConfigMgr::Instance();
  bool ok = cfg.WriteIniString(kSection, kIdsKey, file, ids);
  // The write stands before && so that it is still attempted after an earlier one failed; one
  // failure makes the result false.
  ok = cfg.WriteIniString(kSection, kNamesKey, file, names) && ok;
  ok = cfg.WriteIniString(kSection, kTypesKey, file, types) && ok;
  return ok;
}

bool CHotKeyMgr::InstallHook() {
  LoadOrDefault();
  // The empty path tells the other overload that the table is already loaded.
  return InstallHook(std::string());
}

bool CHotKeyMgr::InstallHook(const std::string& file) {
  if (!file.empty()) LoadOrDefault(file);
  // Comes after the load, so a repeated call still reads the file again. Another instance gets
  // false until the owner removes its hook.
  if (g_hook) return g_hookOwner == this;
  // The module handle can be null because both the hooked thread and the procedure belong to this
  // process.
  g_hook = SetWindowsHookEx(WH_KEYBOARD, &CHotKeyMgr::KeyboardHookProc, nullptr, GetCurrentThreadId());
  if (!g_hook) return false;
  g_hookOwner = this;
  return true;
}

void CHotKeyMgr::RemoveHook() {
  if (g_hook && g_hookOwner == this) {
    UnhookWindowsHookEx(g_hook);
    g_hook = nullptr;
    g_hookOwner = nullptr;
  }
}

bool CHotKeyMgr::IsHookInstalled() const { return g_hook != nullptr && g_hookOwner == this; }

LRESULT CALLBACK CHotKeyMgr::KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam) {
  // Bit 31 marks a key being released: only presses count.
  if (!(static_cast<DWORD>(lParam) & 0x80000000u) && g_hookOwner) g_hookOwner->HandleKey(wParam);
  // The key always goes on to the window; it is never swallowed.
  return CallNextHookEx(g_hook, code, wParam, lParam);
}

void CHotKeyMgr::HandleKey(WPARAM wParam) {
  const int vk = static_cast<int>(wParam);
  auto down = [](int k) { return (GetAsyncKeyState(k) & 0x8000) != 0; };
  // A modifier is not combined with itself, and Alt goes before Ctrl, Ctrl before Shift:
  // Ctrl+Alt+Q is looked up as Alt+Q. Ctrl+Q gives 17 * 65536 + 81 = 1114193.
  int key = vk;
  if (vk != VK_MENU && down(VK_MENU)) key = MakeKey(vk, VK_MENU);
  else if (vk != VK_CONTROL && down(VK_CONTROL)) key = MakeKey(vk, VK_CONTROL);
  else if (vk != VK_SHIFT && down(VK_SHIFT)) key = MakeKey(vk, VK_SHIFT);

  // While a modal dialog has disabled the main window, shortcuts do nothing.
  bool enabled = true;
  if (CWnd* main = AfxGetMainWnd()) {
    HWND h = main->GetSafeHwnd();
    if (h && IsWindow(h)) enabled = IsWindowEnabled(h) != FALSE;
  }
  const DWORD now = Now();
  int command = 0;
  // Unbound keys leave here without touching m_lastTrigger, so they don't delay the next shortcut.
  if (!enabled || !GetCommand(key, command)) return;
  // The interval is shared by all keys: a different shortcut within 100 ms of the last is dropped
  // too. Unsigned subtraction survives the wrap of the tick count: from 0xFFFFFFF0 to 50 gives 66.
  if (static_cast<int>(now - m_lastTrigger) <= kRepeatMs) return;
  m_lastTrigger = now;
  CMsgNotifyMgr::Instance().Notify(kNotifyGroup, kCommandMsg, static_cast<WPARAM>(command), 0);
}
