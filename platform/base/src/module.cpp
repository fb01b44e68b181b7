// Libraries over dlopen. "Name.dll" (or "Name") is found as "libName.so" or
// "Name.so" beside the program, then in the current folder, matched
// without regard to case; a name with a folder is looked for there only.
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>
#include "names.h"
#include "platform/paths.h"
#include "platform/sysmodule.h"
#include "platform/winbase.h"

using namespace platform;

namespace {

// Answers the Win32 module calls from two sources: shared objects opened with dlopen, and built-in
// modules whose functions RegisterSystemProc has entered by name. An HMODULE is therefore a dlopen
// handle or the address of a SystemModule entry, and FreeLibrary and GetProcAddress sort out the
// second kind before calling the dl functions. Names become a list of existing files first; the
// built-in modules come after, so a library file found for a name is preferred. The program's own
// handle is opened once and kept.
void* MainHandle() {
  static void* h = dlopen(nullptr, RTLD_NOW);
  return h;
}

bool IsFile(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The files a library name may stand for, best first.
std::vector<std::string> Candidates(const char* name) {
  std::string n = name;
  std::string folder, file;
  size_t sep = n.find_last_of("\\/");
  if (sep != std::string::npos) {
    folder = n.substr(0, sep + 1);
    file = n.substr(sep + 1);
  } else {
    file = n;
  }
  std::vector<std::string> names;
  if (EndsWithNoCase(file, ".so") || file.find(".so.") != std::string::npos) {
    names.push_back(file);
  } else {
    std::string base = file;
    if (EndsWithNoCase(base, ".dll")) base = base.substr(0, base.size() - 4);
    else if (!base.empty() && base.back() == '.') base.pop_back();  // "Name." means no extension
    // "Foo.dll" is tried as libFoo.so, Foo.so and Foo.dll, all in the program's folder before the
    // current one.
    names.push_back("lib" + base + ".so");
    names.push_back(base + ".so");
    names.push_back(file);
  }
  std::vector<std::string> folders;
  if (!folder.empty()) {
    folders.push_back(folder);
  } else {
    folders.push_back(ProgramFolder());
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) folders.push_back(WindowsPath(cwd) + "\\");
  }
  std::vector<std::string> out;
  for (const auto& f : folders)
    for (const auto& nm : names) {
      std::string p = NativePath((f + nm).c_str());
      if (IsFile(p)) out.push_back(p);
    }
  return out;
}

// The system libraries the layers implement: per module (lower case, no
// ".dll") its exports by name. A module's handle is its entry's address.
struct SystemModule {
  std::map<std::string, void*> procs;
};
std::mutex& SystemLock() {
  static std::mutex m;
  return m;
}
// The map's nodes stay put as others are added, which handles rely on, being entry addresses;
// entries are never erased. It is made on first use, so static initialisers can fill it in any
// order.
std::map<std::string, SystemModule>& SystemModules() {
  static std::map<std::string, SystemModule> modules;
  return modules;
}
// "C:\Sys\KERNEL32.DLL" and "kernel32" both give "kernel32". A bare ".dll" is kept whole, as the
// length test wants something in front of it.
std::string SystemKey(const char* name) {
  std::string n = name ? name : "";
  size_t sep = n.find_last_of("\\/");
  if (sep != std::string::npos) n = n.substr(sep + 1);
  for (char& c : n) c = (char)tolower((unsigned char)c);
  if (n.size() > 4 && n.compare(n.size() - 4, 4, ".dll") == 0) n.resize(n.size() - 4);
  return n;
}
SystemModule* FindSystemModule(const char* name) {
  std::lock_guard<std::mutex> l(SystemLock());
  auto it = SystemModules().find(SystemKey(name));
  return it == SystemModules().end() ? nullptr : &it->second;
}
// Compares addresses without reading through h, so any handle may be tested. Takes SystemLock
// itself, which is not recursive, so call it with the lock free.
bool IsSystemHandle(HMODULE h) {
  std::lock_guard<std::mutex> l(SystemLock());
  for (auto& m : SystemModules())
    if ((HMODULE)&m.second == h) return true;
  return false;
}

}  // namespace

bool platform::RegisterSystemProc(const char* module, const char* name, void* fn) {
  std::lock_guard<std::mutex> l(SystemLock());
  SystemModules()[SystemKey(module)].procs[name] = fn;
  return true;
}

HMODULE LoadLibraryExA(LPCSTR lpLibFileName, HANDLE, DWORD) {
  if (!lpLibFileName || !*lpLibFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::vector<std::string> files = Candidates(lpLibFileName);
  if (files.empty()) {
    if (SystemModule* system = FindSystemModule(lpLibFileName)) return (HMODULE)system;
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  std::string why;
  // The first file that opens wins. Once files exist, the built-in modules are not tried, even if
  // none of the files opens.
  for (const auto& f : files) {
    if (void* h = dlopen(f.c_str(), RTLD_NOW | RTLD_LOCAL)) return (HMODULE)h;
    const char* e = dlerror();
    // Copied at once, since a later dl call may overwrite dlerror's text. Only the last file's
    // reason survives the loop and picks the error code.
    why = e ? e : "";
  }
  SetLastError(why.find("invalid ELF header") != std::string::npos || why.find("wrong ELF class") != std::string::npos
                   ? ERROR_BAD_EXE_FORMAT
                   : ERROR_MOD_NOT_FOUND);
  return nullptr;
}

HMODULE LoadLibraryA(LPCSTR lpLibFileName) { return LoadLibraryExA(lpLibFileName, nullptr, 0); }

BOOL FreeLibrary(HMODULE h) {
  if (!h) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Neither kind is counted per load, so there is nothing to release. Closing the main handle
  // would drop the one reference that MainHandle() shares out.
  if ((void*)h == MainHandle() || IsSystemHandle(h)) return TRUE;
  if (dlclose((void*)h) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

FARPROC GetProcAddress(HMODULE h, LPCSTR name) {
  if ((uintptr_t)name <= 0xFFFF) {  // by ordinal: not offered
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  if (h && IsSystemHandle(h)) {
    std::lock_guard<std::mutex> l(SystemLock());
    const auto& procs = ((SystemModule*)h)->procs;
    auto it = procs.find(name);
    if (it == procs.end()) {
      SetLastError(ERROR_PROC_NOT_FOUND);
      return nullptr;
    }
    FARPROC f;
    // Copies the bits, as C++ does not promise a cast from void* to a function pointer.
    memcpy(&f, &it->second, sizeof f);
    return f;
  }
  // Without a handle the search covers the program and globally opened libraries; LoadLibraryExA
  // opens with RTLD_LOCAL, which does not add a library to that scope.
  void* mod = h ? (void*)h : MainHandle();
  dlerror();
  void* p = dlsym(mod, name);
  if (!p) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  FARPROC f;
  memcpy(&f, &p, sizeof f);
  return f;
}

HMODULE GetModuleHandleA(LPCSTR lpModuleName) {
  if (!lpModuleName) return (HMODULE)MainHandle();
  for (const auto& f : Candidates(lpModuleName)) {
    if (void* h = dlopen(f.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
      dlclose(h);  // NOLOAD took a reference; the module stays loaded
      return (HMODULE)h;
    }
  }
  if (SystemModule* system = FindSystemModule(lpModuleName)) return (HMODULE)system;
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
  std::string path;
  if (!hModule || (void*)hModule == MainHandle()) {
    path = ProgramPath();
  } else {
    struct link_map* lm = nullptr;
    if (dlinfo((void*)hModule, RTLD_DI_LINKMAP, &lm) != 0 || !lm || !lm->l_name || !*lm->l_name) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return 0;
    }
    char real[4096];
    path = WindowsPath(realpath(lm->l_name, real) ? real : lm->l_name);
  }
  if (!lpFilename || nSize == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // With nSize 10, a 9-character path fits and gives 9; a longer one is cut to 9 characters and a
  // NUL and gives 10, so a result equal to nSize means the path was cut.
  if (path.size() + 1 > nSize) {
    memcpy(lpFilename, path.data(), nSize - 1);
    lpFilename[nSize - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
  }
  memcpy(lpFilename, path.c_str(), path.size() + 1);
  SetLastError(ERROR_SUCCESS);
  return (DWORD)path.size();
}
