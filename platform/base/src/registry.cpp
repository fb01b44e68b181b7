// The registry store. Each store file holds lines
//   K <tab> key path (hex)
//   V <tab> key path (hex) <tab> value name (hex) <tab> type <tab> data (hex)
// with the bytes kept exactly (GBK names and texts). A change rewrites the
// file atomically. Key and value names compare without regard to case.
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <vector>
#include "platform/paths.h"
#include "shared.h"
#include "platform/winbase.h"
#include "platform/winreg.h"
#include "platform/winstr.h"

using namespace platform;

namespace {

// Keeps registry keys and values in one text file per hive and serves the Reg* calls from them.
// Calls on stored data go through WithStore, which turns the handle into a hive and a path, takes
// the locks, parses the whole file into a Store and passes it to the caller's lambda; a lambda
// that changes the Store must call SaveStore itself. No parsed copy outlives a call, so a handle
// carries just a hive and a path, and a key may be gone by its next use. Lookups compare names
// through RegistryFold, which lowers ASCII letters and keeps the byte length.
std::string RegistryFold(const std::string& s) {
  std::string r = s;
  for (size_t i = 0; i < r.size(); ++i) {
    unsigned char c = (unsigned char)r[i];
    // The second byte of a GBK character can fall in the range of 'A' to 'Z', so both bytes are
    // skipped; lowering it would make a different character.
    if (IsGbkLead(c) && i + 1 < r.size()) {
      ++i;
      continue;
    }
    if (c >= 'A' && c <= 'Z') r[i] = (char)(c + 32);
  }
  return r;
}

// Hex keeps tabs and line breaks inside names and data from being taken for the file's separators:
// "A" followed by a tab becomes "4109".
std::string Hex(const std::string& s) {
  static const char h[] = "0123456789abcdef";
  std::string r;
  for (unsigned char c : s) {
    r += h[c >> 4];
    r += h[c & 15];
  }
  return r;
}
// Accepts both letter cases and takes an empty text as valid. On a bad digit `out` holds the bytes
// decoded so far, so callers must drop it when the result is false.
bool Unhex(const std::string& s, std::string* out) {
  if (s.size() % 2) return false;
  out->clear();
  auto nib = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (size_t i = 0; i < s.size(); i += 2) {
    int a = nib(s[i]), b = nib(s[i + 1]);
    if (a < 0 || b < 0) return false;
    *out += (char)(a << 4 | b);
  }
  return true;
}

// `data` holds the raw bytes as the caller gave them, with a closing zero only if the caller
// counted one in.
struct Value {
  std::string name;
  DWORD type;
  std::string data;
};
struct Key {
  std::string path;  // as first written
  // The order is that of creation and is kept in the file; RegEnumValueA's index counts along it.
  std::vector<Value> values;
};
struct Store {
  // Being sorted, the map puts a parent before its subkeys, both when the file is written and when
  // children are listed.
  std::map<std::string, Key> keys;  // by folded path
};

#define g_regLock (Shared().regLock)

enum Hive { kUser, kMachine };

// A non-empty PLATFORM_REGISTRY_DIR moves both hives into that folder. Otherwise the user's hive
// lies in the user's configuration folder and the machine's beside the program.
std::string StoreFile(Hive h) {
  const char* dir = getenv("PLATFORM_REGISTRY_DIR");
  if (dir && *dir) return std::string(dir) + (h == kUser ? "/registry.dat" : "/registry-machine.dat");
  if (h == kUser) return UserConfigFolder() + "/registry.dat";
  return NativePath(ProgramFolder().c_str()) + "/registry-machine.dat";
}

// Every operation holds the store's lock from its read to its write, so
// that two programs changing the store lose nothing.
struct StoreLock {
  explicit StoreLock(Hive h) : lock(StoreFile(h)) {}
  NamedFileLock lock;
};

// A missing file gives an empty store. Lines that do not parse are skipped, and since a save
// writes out just what was loaded, the next change drops them from the file.
Store LoadStore(Hive h) {
  Store s;
  std::ifstream in(StoreFile(h), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    std::string part;
    while (std::getline(ss, part, '\t')) f.push_back(part);
    std::string path;
    if (f.size() >= 2 && Unhex(f[1], &path)) {
      // A V line also creates its key, so a value does not depend on a K line before it.
      Key& k = s.keys[RegistryFold(path)];
      // The first spelling read is the one kept; later lines that differ only in case join the
      // same key.
      if (k.path.empty()) k.path = path;
      if (f[0] == "V" && f.size() >= 4) {
        Value v;
        if (!Unhex(f[2], &v.name)) continue;
        v.type = (DWORD)strtoul(f[3].c_str(), nullptr, 10);
        // Empty data leaves a line ending in a tab, for which getline yields no fifth field. Four
        // fields are therefore a valid value with empty data.
        if (f.size() >= 5 && !Unhex(f[4], &v.data)) continue;
        k.values.push_back(v);
      }
    }
  }
  return s;
}

// Writes the whole hive, not just the changed key. Must run under the store's lock taken before
// LoadStore, or another program's change made in between would be overwritten.
LONG SaveStore(Hive h, const Store& s) {
  std::string out;
  for (const auto& kv : s.keys) {
    out += "K\t" + Hex(kv.second.path) + "\n";
    for (const Value& v : kv.second.values)
      out +=
          "V\t" + Hex(kv.second.path) + "\t" + Hex(v.name) + "\t" + std::to_string(v.type) + "\t" + Hex(v.data) + "\n";
  }
  std::string file = StoreFile(h);
  if (!ReplaceFileContents(file, out)) return ERROR_ACCESS_DENIED;
  return ERROR_SUCCESS;
}

// An open key: its hive and full path ("" for the root of a hive).
struct OpenKey {
  Hive hive;
  std::string path;
};
// The set of live handles, which tells a real handle from a stray pointer. It has no lock of its
// own, so g_regLock must be held. It is never destroyed, so it can still be used while the process
// exits.
std::set<OpenKey*>& OpenKeys() {
  static auto* s = new std::set<OpenKey*>;
  return *s;
}

// The hive and the path of a handle; false for a bad handle.
bool Resolve(HKEY h, Hive* hive, std::string* path) {
  uintptr_t v = (uintptr_t)h;
  // Predefined roots arrive either as plain 32-bit values or sign-extended to 64 bits, such as
  // 0xFFFFFFFF80000001; the low 32 bits are the same in both forms.
  if ((v & 0xFFFFFFFF00000000ULL) == 0xFFFFFFFF00000000ULL || (v >= 0x80000000 && v <= 0x80000006)) {
    uint32_t r = (uint32_t)v;
    // Several roots share a hive file; the root's name at the start of each path keeps their keys
    // apart.
    switch (r) {
      case 0x80000000:
        *hive = kUser;
        *path = "HKEY_CLASSES_ROOT";
        return true;
      case 0x80000001:
        *hive = kUser;
        *path = "HKEY_CURRENT_USER";
        return true;
      case 0x80000002:
        *hive = kMachine;
        *path = "HKEY_LOCAL_MACHINE";
        return true;
      case 0x80000003:
        *hive = kUser;
        *path = "HKEY_USERS";
        return true;
      case 0x80000005:
        *hive = kMachine;
        *path = "HKEY_CURRENT_CONFIG";
        return true;
      default:
        return false;
    }
  }
  auto* k = (OpenKey*)h;
  // The pointer is looked up before it is followed, so a handle already closed is refused without
  // touching freed memory.
  if (!OpenKeys().count(k)) return false;
  *hive = k->hive;
  *path = k->path;
  return true;
}

// A path without a backslash is just a root's name, such as "HKEY_CURRENT_USER".
bool IsRoot(const std::string& path) { return path.find('\\') == std::string::npos; }

// Empty parts are dropped, so leading, doubled and trailing backslashes do not matter:
// "\\A\\\\B\\" in C notation adds the same as "A\\B".
std::string Join(const std::string& base, const char* sub) {
  std::string r = base;
  if (!sub) return r;
  std::string s = sub;
  size_t i = 0;
  while (i < s.size()) {
    size_t j = s.find('\\', i);
    if (j == std::string::npos) j = s.size();
    if (j > i) r += "\\" + s.substr(i, j - i);
    i = j + 1;
  }
  return r;
}

// The caller must hold g_regLock; the handle is freed by RegCloseKey.
HKEY NewHandle(Hive hive, const std::string& path) {
  auto* k = new OpenKey{hive, path};
  OpenKeys().insert(k);
  return (HKEY)k;
}

// Roots exist even when the store is empty, since they are never written to it.
bool KeyExists(const Store& s, const std::string& path) { return IsRoot(path) || s.keys.count(RegistryFold(path)); }

// A null name means the unnamed value, stored under "". The pointer is good only until the key's
// values change.
Value* FindValue(Key& k, const char* name) {
  std::string n = name ? name : "";
  for (Value& v : k.values)
    if (RegistryFold(v.name) == RegistryFold(n)) return &v;
  return nullptr;
}

// Names of the direct subkeys, in folded path order and in their stored spelling.
std::vector<std::string> Children(const Store& s, const std::string& path) {
  std::string prefix = RegistryFold(path) + "\\";
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (const auto& kv : s.keys) {
    if (kv.first.compare(0, prefix.size(), prefix) != 0) continue;
    // Folding keeps the length, so the folded prefix's size also cuts the path as first written.
    std::string rest = kv.second.path.substr(prefix.size());
    std::string child = rest.substr(0, rest.find('\\'));
    // A child turns up once for itself and once for each key below it, and not always in a row:
    // "a-b" sorts between "a" and "a\c". Hence a set, not a comparison with the last name.
    if (seen.insert(RegistryFold(child)).second) out.push_back(child);
  }
  return out;
}

// Runs `use(hive, path, store)` on the store holding the key `hKey` names,
// `subKey` (none for the key itself) joined to its path, under the registry's
// lock and the store's lock; ERROR_INVALID_HANDLE for a bad handle.
template <class Use>
LONG WithStore(HKEY hKey, LPCSTR subKey, Use use) {
  // Taken before Resolve because the handle set needs it, and held while `use` runs. The mutex is
  // not recursive, so `use` must not call any Reg* function that locks.
  std::lock_guard<std::mutex> g(g_regLock);
  Hive hive;
  std::string base;
  if (!Resolve(hKey, &hive, &base)) return ERROR_INVALID_HANDLE;
  std::string path = Join(base, subKey);
  StoreLock storeLock(hive);
  Store s = LoadStore(hive);
  return use(hive, path, s);
}

}  // namespace

LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  return WithStore(hKey, lpSubKey, [&](Hive hive, const std::string& path, Store& s) -> LONG {
    if (!KeyExists(s, path)) return ERROR_FILE_NOT_FOUND;
    *phkResult = NewHandle(hive, path);
    return ERROR_SUCCESS;
  });
}

LONG RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
  return RegOpenKeyExA(hKey, lpSubKey, 0, KEY_ALL_ACCESS, phkResult);
}

LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY phkResult,
                     LPDWORD lpdwDisposition) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  return WithStore(hKey, lpSubKey, [&](Hive hive, const std::string& path, Store& s) -> LONG {
    bool existed = KeyExists(s, path);
    if (!existed) {
      // Every missing key on the way is made.
      size_t pos = 0;
      // For "HKEY_CURRENT_USER\A\B" the parts are the root, which is skipped, then
      // "HKEY_CURRENT_USER\A", then the whole path.
      for (;;) {
        pos = path.find('\\', pos + 1);
        std::string part = pos == std::string::npos ? path : path.substr(0, pos);
        if (!IsRoot(part) && !s.keys.count(RegistryFold(part))) s.keys[RegistryFold(part)].path = part;
        if (pos == std::string::npos) break;
      }
      // Saved before the handle is made, so a failed write returns no handle and leaves *phkResult
      // null.
      LONG r = SaveStore(hive, s);
      if (r != ERROR_SUCCESS) return r;
    }
    if (lpdwDisposition) *lpdwDisposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    *phkResult = NewHandle(hive, path);
    return ERROR_SUCCESS;
  });
}

LONG RegCreateKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
  return RegCreateKeyExA(hKey, lpSubKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, phkResult, nullptr);
}

LONG RegCloseKey(HKEY hKey) {
  std::lock_guard<std::mutex> g(g_regLock);
  Hive hive;
  std::string path;
  if (!Resolve(hKey, &hive, &path)) return ERROR_INVALID_HANDLE;
  auto* k = (OpenKey*)hKey;
  // A predefined root resolves but is not in the set, so closing it succeeds and frees nothing.
  if (OpenKeys().erase(k)) delete k;
  return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
  return WithStore(hKey, nullptr, [&](Hive, const std::string& path, Store& s) -> LONG {
    auto it = s.keys.find(RegistryFold(path));
    // A root has no stored values. For any other path the handle was opened earlier, so a missing
    // key means it has been deleted since.
    if (it == s.keys.end()) return IsRoot(path) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
    Value* v = FindValue(it->second, lpValueName);
    if (!v) return ERROR_FILE_NOT_FOUND;
    if (lpType) *lpType = v->type;
    DWORD size = (DWORD)v->data.size();
    // Without a size pointer there is no buffer either, so the call just reports that the value
    // exists and its type.
    if (!lpcbData) return ERROR_SUCCESS;
    if (!lpData) {
      *lpcbData = size;
      return ERROR_SUCCESS;
    }
    // The buffer stays untouched and the caller learns the size to retry with.
    if (*lpcbData < size) {
      *lpcbData = size;
      return ERROR_MORE_DATA;
    }
    memcpy(lpData, v->data.data(), size);
    // A text stored without its zero still comes back ended when there is room.
    if ((v->type == REG_SZ || v->type == REG_EXPAND_SZ) && (size == 0 || v->data.back() != 0) && *lpcbData > size)
      lpData[size] = 0;
    *lpcbData = size;
    return ERROR_SUCCESS;
  });
}

LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData) {
  if (!lpData && cbData) return ERROR_INVALID_PARAMETER;
  return WithStore(hKey, nullptr, [&](Hive hive, const std::string& path, Store& s) -> LONG {
    // Values cannot be put on a root, which has no entry in the store.
    if (IsRoot(path)) return ERROR_ACCESS_DENIED;
    auto it = s.keys.find(RegistryFold(path));
    if (it == s.keys.end()) return ERROR_KEY_DELETED;
    std::string data(lpData ? (const char*)lpData : "", cbData);
    if (Value* v = FindValue(it->second, lpValueName)) {
      // Type and data are both replaced; the name's stored spelling and its place in the order
      // stay.
      v->type = dwType;
      v->data = data;
    } else {
      it->second.values.push_back(Value{lpValueName ? lpValueName : "", dwType, data});
    }
    return SaveStore(hive, s);
  });
}

LONG RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
  return WithStore(hKey, nullptr, [&](Hive hive, const std::string& path, Store& s) -> LONG {
    auto it = s.keys.find(RegistryFold(path));
    if (it == s.keys.end()) return ERROR_FILE_NOT_FOUND;
    auto& vals = it->second.values;
    std::string n = RegistryFold(lpValueName ? lpValueName : "");
    for (size_t i = 0; i < vals.size(); ++i)
      if (RegistryFold(vals[i].name) == n) {
        // Later values move down one index, which matters to a caller deleting while it
        // enumerates.
        vals.erase(vals.begin() + (long)i);
        return SaveStore(hive, s);
      }
    return ERROR_FILE_NOT_FOUND;
  });
}

LONG RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
  if (!lpSubKey || !*lpSubKey) return ERROR_INVALID_PARAMETER;
  return WithStore(hKey, lpSubKey, [&](Hive hive, const std::string& path, Store& s) -> LONG {
    if (IsRoot(path) || !s.keys.count(RegistryFold(path))) return ERROR_FILE_NOT_FOUND;
    // A key with subkeys is refused, so callers must delete from the deepest key upwards. Handles
    // still open on the deleted key remain valid to close.
    if (!Children(s, path).empty()) return ERROR_ACCESS_DENIED;
    s.keys.erase(RegistryFold(path));
    return SaveStore(hive, s);
  });
}

LONG RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD, LPSTR, LPDWORD,
                   LPFILETIME lpftLastWriteTime) {
  if (!lpName || !lpcchName) return ERROR_INVALID_PARAMETER;
  return WithStore(hKey, nullptr, [&](Hive, const std::string& path, Store& s) -> LONG {
    // The list is built anew for each index, so keys added or removed between calls shift the
    // numbering.
    std::vector<std::string> kids = Children(s, path);
    if (dwIndex >= kids.size()) return ERROR_NO_MORE_ITEMS;
    const std::string& n = kids[dwIndex];
    // On entry the count includes room for the closing zero, on return it does not: "Soft" needs 5
    // and reports 4.
    if (*lpcchName < n.size() + 1) return ERROR_MORE_DATA;
    memcpy(lpName, n.c_str(), n.size() + 1);
    *lpcchName = (DWORD)n.size();
    // The store keeps no write times, so the current time is given.
    if (lpftLastWriteTime) GetSystemTimeAsFileTime(lpftLastWriteTime);
    return ERROR_SUCCESS;
  });
}

LONG RegEnumKeyA(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName) {
  // A copy, because RegEnumKeyExA writes the name's length back; here that length is dropped.
  DWORD n = cchName;
  return RegEnumKeyExA(hKey, dwIndex, lpName, &n, nullptr, nullptr, nullptr, nullptr);
}

LONG RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD, LPDWORD lpType,
                   LPBYTE lpData, LPDWORD lpcbData) {
  if (!lpValueName || !lpcchValueName) return ERROR_INVALID_PARAMETER;
  return WithStore(hKey, nullptr, [&](Hive, const std::string& path, Store& s) -> LONG {
    auto it = s.keys.find(RegistryFold(path));
    if (it == s.keys.end() || dwIndex >= it->second.values.size()) return ERROR_NO_MORE_ITEMS;
    const Value& v = it->second.values[dwIndex];
    // The count comes back without the closing zero, so callers must reset it before each call;
    // reusing it for the same name would end here.
    if (*lpcchValueName < v.name.size() + 1) return ERROR_MORE_DATA;
    memcpy(lpValueName, v.name.c_str(), v.name.size() + 1);
    *lpcchValueName = (DWORD)v.name.size();
    if (lpType) *lpType = v.type;
    if (lpcbData) {
      // The name, its length and the type are already written when this fails. With no data buffer
      // the size alone is reported.
      if (lpData && *lpcbData < v.data.size()) {
        *lpcbData = (DWORD)v.data.size();
        return ERROR_MORE_DATA;
      }
      if (lpData) memcpy(lpData, v.data.data(), v.data.size());
      *lpcbData = (DWORD)v.data.size();
    }
    return ERROR_SUCCESS;
  });
}

// Nothing is pending, since each change is saved before its call returns.
LONG RegFlushKey(HKEY) { return ERROR_SUCCESS; }
