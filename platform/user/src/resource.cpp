// Compiled resources: lookup by type and id, strings, accelerators, images.
#include "internal.h"
#include "platform/user_resources.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <link.h>

namespace user {
namespace {
// Keeps a process-wide list of the resource tables that modules register, and answers the Win32
// resource calls from it. A resource handle is the address of its table entry, and a loaded
// resource is that entry's data pointer, so nothing is copied between finding and reading.
// Strings, accelerators and images all start from FindResource and then decode the bytes or pass
// them on. One mutex guards the table list and another the cache of loaded accelerator tables.
struct Table {
  const platform::ResourceEntry* e;
  size_t n;
  std::string module;  // file of the module the table lives in
  const void* map;     // the module's link map, which names it exactly
};
std::mutex& resMutex() {
  static auto* m = new std::mutex;  // used by modules unloaded at exit
  return *m;
}
// Built on first use, so a registration made during static initialisation finds the list whatever
// the order of initialisers.
std::vector<Table>& tables() {
  static auto* v = new std::vector<Table>;
  return *v;
}

std::string upper(const char* s) {
  std::string r(s);
  for (auto& c : r) c = (char)toupper((unsigned char)c);
  return r;
}

// An entry goes by number or by name, never both: one with a name cannot be found by its number.
// "#12" is read as the number 12. Only the wanted name is upper-cased, so registered names must be
// in capitals already to match.
bool nameMatches(unsigned id, const char* name, LPCSTR want) {
  if (IS_INTRESOURCE(want)) return !name && id == (unsigned)(ULONG_PTR)want;
  if (want[0] == '#') return !name && id == (unsigned)atoi(want + 1);
  return name && upper(want) == name;
}

}  // namespace
}  // namespace user

// Keeps the pointer, not a copy, so the entries must outlive their registration. The anchor is an
// address inside the registering module, from which the loader gives the link map. Without one the
// map stays null: lookups can still reach the table, but no module counts as its owner.
void platform::RegisterResources(const ResourceEntry* e, size_t n, const void* anchor) {
  using namespace user;
  Dl_info info{};
  std::string file;
  struct link_map* map = nullptr;
  if (anchor && dladdr1(anchor, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) && info.dli_fname)
    file = info.dli_fname;
  std::lock_guard<std::mutex> g(resMutex());
  tables().push_back(Table{e, n, file, map});
}

// The table is recognised by its array's address, so this needs the same pointer that was
// registered.
void platform::UnregisterResources(const ResourceEntry* e) {
  using namespace user;
  std::lock_guard<std::mutex> g(resMutex());
  auto& v = tables();
  v.erase(std::remove_if(v.begin(), v.end(), [e](const Table& t) { return t.e == e; }), v.end());
}

using namespace user;

HRSRC FindResource(HMODULE mod, LPCSTR name, LPCSTR type) {
  if (!name || !type) {
    setError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // the module by its link map, as the tables name theirs (its file name
  // comes in another form than the one the tables were registered with)
  struct link_map* map = nullptr;
  // A null module, or one the loader gives no link map for, leaves this false, and a single pass
  // then searches every table in registration order.
  const bool byModule = mod && dlinfo((void*)mod, RTLD_DI_LINKMAP, &map) == 0 && map;
  std::lock_guard<std::mutex> g(resMutex());
  const platform::ResourceEntry* found = nullptr;
  // Separates the two failures: type present but name missing, or no entry of that type in the
  // tables searched.
  bool typeSeen = false;
  // the module's own tables first, then the others
  for (int pass = 0; pass < 2 && !found; ++pass)
    for (auto& t : tables()) {
      bool own = byModule && t.map == map;
      // With a known module, pass 0 takes only its own tables and pass 1 only the rest, so its own
      // entry wins over an equal one registered earlier by another module.
      if ((pass == 0) != own && byModule) continue;
      if (!byModule && pass == 1) continue;
      for (size_t i = 0; i < t.n; ++i) {
        auto& e = t.e[i];
        if (!nameMatches(e.type, e.typeName, type)) continue;
        typeSeen = true;
        if (nameMatches(e.id, e.name, name)) {
          found = &e;
          break;
        }
      }
      if (found) break;
    }
  if (!found) setError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
  return (HRSRC)found;
}

HRSRC FindResourceEx(HMODULE mod, LPCSTR type, LPCSTR name, WORD) { return FindResource(mod, name, type); }

// Unlike FindResource, this looks only at the tables of the module itself and never falls back to
// others. Named resources are reported first, in table order, then the numbered ones in ascending
// order.
BOOL EnumResourceNames(HMODULE mod, LPCSTR type, ENUMRESNAMEPROCA proc, LONG_PTR param) {
  if (!type || !proc) {
    setError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // a null module is the program's own file, as on Windows
  struct link_map* map = nullptr;
  if (dlinfo(mod ? (void*)mod : (void*)GetModuleHandle(nullptr), RTLD_DI_LINKMAP, &map) != 0 || !map) {
    setError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return FALSE;
  }
  // the names first, so that the callback runs without the tables' lock
  // (it may load what it is given)
  std::vector<std::string> names;
  std::vector<unsigned> ids;
  {
    std::lock_guard<std::mutex> g(resMutex());
    for (auto& t : tables()) {
      if (t.map != map) continue;
      for (size_t i = 0; i < t.n; ++i) {
        auto& e = t.e[i];
        if (!nameMatches(e.type, e.typeName, type)) continue;
        if (e.name) names.push_back(e.name);
        else ids.push_back(e.id);
      }
    }
  }
  // Several tables of one module may hold the same number; each is reported once, so 7, 3, 7
  // becomes 3, 7.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  if (names.empty() && ids.empty()) {
    setError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }
  // The callback gets a pointer into this local copy, valid only until the enumeration returns.
  for (std::string& name : names)
    if (!proc(mod, type, name.data(), param)) {
      setError(ERROR_RESOURCE_ENUM_USER_STOP);
      return FALSE;
    }
  for (unsigned id : ids)
    if (!proc(mod, type, MAKEINTRESOURCE(id), param)) {
      setError(ERROR_RESOURCE_ENUM_USER_STOP);
      return FALSE;
    }
  return TRUE;
}

HGLOBAL LoadResource(HMODULE, HRSRC r) {
  if (!r) {
    setError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  return (HGLOBAL)((const platform::ResourceEntry*)r)->data;
}
// The handle is already the data's address, so locking has nothing to do and freeing nothing to
// release; FALSE from FreeResource means success in Win32.
LPVOID LockResource(HGLOBAL h) { return h; }
DWORD SizeofResource(HMODULE, HRSRC r) { return r ? (DWORD)((const platform::ResourceEntry*)r)->size : 0; }
BOOL FreeResource(HGLOBAL) { return FALSE; }

// Strings are stored in blocks of sixteen: the block number is id / 16 + 1 and the position in it
// id % 16. Id 100 is therefore string 4 of block 7. Returns the bytes copied, without the
// terminator, or 0 on failure with the buffer left empty.
int LoadString(HINSTANCE inst, UINT id, LPSTR buf, int cch) {
  if (!buf || cch <= 0) {
    setError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  buf[0] = 0;
  HRSRC r = FindResource(inst, MAKEINTRESOURCE((id >> 4) + 1), RT_STRING);
  if (!r) return 0;
  // A block of sixteen strings can come from several scripts linked into
  // one module: the string is taken from the first block that has it.
  std::vector<const platform::ResourceEntry*> blocks{(const platform::ResourceEntry*)r};
  {
    // Taken only after FindResource has returned, since that locks the same non-recursive mutex.
    std::lock_guard<std::mutex> g(resMutex());
    for (auto& t : tables())
      for (size_t i = 0; i < t.n; ++i)
        if (&t.e[i] != blocks[0] && nameMatches(t.e[i].type, t.e[i].typeName, RT_STRING) &&
            nameMatches(t.e[i].id, t.e[i].name, MAKEINTRESOURCE((id >> 4) + 1)))
          blocks.push_back(&t.e[i]);
  }
  const BYTE* p = nullptr;
  WORD n = 0;
  for (const platform::ResourceEntry* b : blocks) {
    const BYTE* q = (const BYTE*)b->data;
    const BYTE* end = q + b->size;
    bool ok = true;
    // Each string is a 16-bit length followed by that many 16-bit units, with no terminator, so
    // earlier strings must be stepped over one by one. An empty slot still takes its two length
    // bytes.
    for (UINT i = 0; i < (id & 15) && ok; ++i) {
      WORD k;
      if (q + 2 > end) ok = false;
      else {
        memcpy(&k, q, 2);
        q += 2 + 2 * k;
      }
    }
    if (!ok || q + 2 > end) continue;
    WORD k;
    memcpy(&k, q, 2);
    // A zero length means this block lacks the string, so the search goes on to the next block.
    if (k && q + 2 + 2 * k <= end) {
      p = q + 2;
      n = k;
      break;
    }
  }
  if (!n) {
    setError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  std::vector<WCHAR> w(n);
  memcpy(w.data(), p, 2 * n);
  std::string s = wideToGbk(w.data(), n);
  // truncated to the buffer without splitting a double-byte character
  size_t len = 0;
  while (len < s.size()) {
    // A byte from 0x81 up with another after it counts as a pair. With room for 4 bytes and two
    // double-byte characters, the first brings len to 2, the second would need 4 of the 3 usable
    // bytes, and 2 is returned.
    size_t step = ((unsigned char)s[len] >= 0x81 && len + 1 < s.size()) ? 2 : 1;
    if (len + step > (size_t)cch - 1) break;
    len += step;
  }
  memcpy(buf, s.data(), len);
  buf[len] = 0;
  return (int)len;
}

// ------------------------------------------------------------------ accelerators

struct HACCEL__ {
  std::vector<ACCEL> v;
};
static std::mutex g_accelMutex;
// Owns the tables made from resources, keyed by entry address. Those from CreateAcceleratorTable
// are not in it and belong to the caller until destroyed.
static std::map<HRSRC, std::unique_ptr<HACCEL__>> g_accelCache;

HACCEL CreateAcceleratorTable(LPACCEL a, int n) {
  if (!a || n <= 0) {
    setError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto t = new HACCEL__;
  t->v.assign(a, a + n);
  return t;
}

HACCEL LoadAccelerators(HINSTANCE inst, LPCSTR name) {
  HRSRC r = FindResource(inst, name, RT_ACCELERATOR);
  if (!r) return nullptr;
  // cached per resource: loading twice gives the same table, as on Windows
  std::lock_guard<std::mutex> g(g_accelMutex);
  auto& cache = g_accelCache;
  auto it = cache.find(r);
  if (it != cache.end()) return it->second.get();
  const BYTE* p = (const BYTE*)LockResource(LoadResource(inst, r));
  DWORD size = SizeofResource(inst, r);
  auto t = new HACCEL__;
  // Records are 8 bytes, of which the first six are used: flags, key and command. Bit 0x80 marks
  // the last record and is masked out of the stored flags; a trailing partial record is ignored.
  for (DWORD off = 0; off + 8 <= size; off += 8) {
    WORD f, k, c;
    memcpy(&f, p + off, 2);
    memcpy(&k, p + off + 2, 2);
    memcpy(&c, p + off + 4, 2);
    t->v.push_back(ACCEL{(BYTE)(f & 0x7F), k, c});
    if (f & 0x80) break;
  }
  cache[r].reset(t);
  return t;
}

BOOL DestroyAcceleratorTable(HACCEL a) {
  if (!a) return FALSE;
  std::lock_guard<std::mutex> g(g_accelMutex);
  for (auto& kv : g_accelCache)
    if (kv.second.get() == a) return TRUE;  // loaded tables are shared and stay
  delete a;
  return TRUE;
}

int CopyAcceleratorTable(HACCEL a, LPACCEL dst, int n) {
  if (!a) return 0;
  // A null destination asks for the number of entries, so a caller can size its buffer first.
  if (!dst) return (int)a->v.size();
  int k = std::min<int>(n, (int)a->v.size());
  std::copy(a->v.begin(), a->v.begin() + k, dst);
  return k;
}

int TranslateAccelerator(HWND hwnd, HACCEL a, LPMSG m) {
  if (!a || !m || !IsWindow(hwnd)) return 0;
  bool key = m->message == WM_KEYDOWN || m->message == WM_SYSKEYDOWN;
  bool chr = m->message == WM_CHAR || m->message == WM_SYSCHAR;
  if (!key && !chr) return 0;
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0, alt = GetKeyState(VK_MENU) < 0;
  for (auto& e : a->v) {
    if (e.fVirt & FVIRTKEY) {
      if (!key || e.key != m->wParam) continue;
      // Modifiers must match exactly: an entry for Ctrl+S does not fire while Shift is held too.
      if (((e.fVirt & FSHIFT) != 0) != shift || ((e.fVirt & FCONTROL) != 0) != ctrl || ((e.fVirt & FALT) != 0) != alt)
        continue;
    } else {
      // Character entries check Alt alone, because Shift and Ctrl have already shaped the
      // character.
      if (!chr || e.key != (m->wParam & 0xFF)) continue;
      if (((e.fVirt & FALT) != 0) != alt) continue;
    }
    // The 1 in the high word tells the receiver that the command came from an accelerator. A
    // disabled or minimised window gets no command, yet the key still counts as handled.
    if (IsWindowEnabled(hwnd) && !IsIconic(hwnd)) SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(e.cmd, 1), 0);
    return 1;
  }
  return 0;
}

// ------------------------------------------------------------------ images

HANDLE LoadImage(HINSTANCE inst, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
  if (!name) return nullptr;
  if (flags & LR_LOADFROMFILE) return PlatformLoadImageFile(name, type, cx, cy, flags);
  LPCSTR rt = type == IMAGE_BITMAP ? RT_BITMAP : type == IMAGE_ICON ? RT_GROUP_ICON : RT_GROUP_CURSOR;
  HRSRC r = FindResource(inst, name, rt);
  // The group is tried first; a lone image under the same name is the fallback.
  if (!r && type == IMAGE_ICON) r = FindResource(inst, name, RT_ICON);
  if (!r && type == IMAGE_CURSOR) r = FindResource(inst, name, RT_CURSOR);
  if (!r) {
    // Stock cursors and icons come last, so a registered resource with the same number takes
    // precedence.
    if (!inst && type == IMAGE_CURSOR && IS_INTRESOURCE(name)) return LoadCursor(nullptr, name);
    if (!inst && type == IMAGE_ICON && IS_INTRESOURCE(name)) return LoadIcon(nullptr, name);
    return nullptr;
  }
  return PlatformLoadImageMemory(LockResource(LoadResource(inst, r)), SizeofResource(inst, r), type, cx, cy, flags);
}

HBITMAP LoadBitmap(HINSTANCE inst, LPCSTR name) { return (HBITMAP)LoadImage(inst, name, IMAGE_BITMAP, 0, 0, 0); }
