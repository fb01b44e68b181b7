/*
 * Tests library loading and module paths, and checks that a library carrying its own copy of the
 * platform layer works on the same process state as the program. Most tests load the probe
 * library, fetch its exports by name and call them through typed pointers. They then compare what
 * the library sees with what the program sees, in both directions, for last errors, registered
 * names, events, ids and global memory. The probe must lie beside the test program.
 */
#include <windows.h>
#include "platform/atoms.h"
#include <string>
#include "platform/idtable.h"
#include "platform/paths.h"
#include "test_util.h"

namespace {

TEST(Modules, MissingLibraryReports126) {
  SetLastError(0);
  EXPECT_EQ(nullptr, LoadLibraryA("Missing.dll"));
  EXPECT_EQ((DWORD)ERROR_MOD_NOT_FOUND, GetLastError());
  EXPECT_EQ(nullptr, LoadLibraryA("C:\\nowhere\\Missing.dll"));
  EXPECT_EQ((DWORD)ERROR_MOD_NOT_FOUND, GetLastError());
}

TEST(Modules, PresentLibraryResolvesExportsByName) {
  // libPlatformProbe.so sits beside the test program; the name differs in case.
  for (const char* name : {"PlatformProbe.dll", "platformprobe.DLL", "PlatformProbe"}) {
    SCOPED_TRACE(name);
    HMODULE h = LoadLibraryA(name);
    ASSERT_NE(nullptr, h);
    auto add = (int (*)(int, int))GetProcAddress(h, "ProbeAdd");
    ASSERT_NE(nullptr, add);
    EXPECT_EQ(5, add(2, 3));
    SetLastError(0);
    EXPECT_EQ(nullptr, GetProcAddress(h, "NoSuchExport"));
    EXPECT_EQ((DWORD)ERROR_PROC_NOT_FOUND, GetLastError());
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(h, path, sizeof path);
    ASSERT_GT(n, 0u);
    // The path names the file really loaded, whichever of the three spellings was asked for, and
    // uses backslashes.
    EXPECT_NE(std::string::npos, std::string(path).find("\\libPlatformProbe.so"));
    EXPECT_TRUE(FreeLibrary(h));
  }
  // With a folder, only that folder is searched.
  std::string beside = platform::ProgramFolder() + "PlatformProbe.dll";
  HMODULE h = LoadLibraryA(beside.c_str());
  EXPECT_NE(nullptr, h);
  if (h) FreeLibrary(h);
}

TEST(Modules, ProgramPathAndTruncation) {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  ASSERT_GT(n, 0u);
  std::string p(path, n);
  EXPECT_EQ('\\', p[0]);
  EXPECT_EQ(std::string::npos, p.find('/'));
  EXPECT_EQ("platform_base_tests", p.substr(p.rfind('\\') + 1));
  // The + 1 keeps the final backslash, which ProgramFolder also returns; the test above relies on
  // it when it appends a file name directly.
  EXPECT_EQ(p.substr(0, p.rfind('\\') + 1), platform::ProgramFolder());
  // Five bytes hold four characters and the terminator. A cut path returns the buffer size, 5,
  // instead of a length, and sets the error.
  char small[5];
  EXPECT_EQ(5u, GetModuleFileNameA(nullptr, small, sizeof small));
  EXPECT_EQ((DWORD)ERROR_INSUFFICIENT_BUFFER, GetLastError());
  EXPECT_EQ(p.substr(0, 4), small);
}

}  // namespace

namespace {

// A name gets one number in the process, whichever copy registers it first.
TEST(Modules, RegisteredNamesAreSharedByLibraryCopies) {
  HMODULE h = LoadLibraryA("PlatformProbe.dll");
  ASSERT_NE(nullptr, h);
  auto registerName = (UINT(*)(const char*))GetProcAddress(h, "ProbeRegisterName");
  ASSERT_TRUE(registerName);
  UINT program = platform::RegisterSharedName("Module Test Alpha");
  // Each side registers one name first and the other side then looks it up, so sharing is checked
  // both ways.
  UINT library = registerName("Module Test Beta");
  // Registered names are numbered from 0xC000 up, and 0 means that no name was registered.
  EXPECT_GE(program, 0xC000u);
  EXPECT_NE(program, library);
  EXPECT_EQ(registerName("module test alpha"), program);
  EXPECT_EQ(platform::RegisterSharedName("Module Test Beta"), library);
  EXPECT_EQ(platform::RegisterSharedName(""), 0u);
  EXPECT_EQ(registerName(nullptr), 0u);
  FreeLibrary(h);
}

// The library's copy of the layer and the program's share one state.
TEST(Modules, LibraryCopiesShareTheProcessState) {
  HMODULE h = LoadLibraryA("PlatformProbe.dll");
  ASSERT_NE(nullptr, h);
  auto setErr = (void (*)(DWORD))GetProcAddress(h, "ProbeSetLastError");
  auto getErr = (DWORD(*)())GetProcAddress(h, "ProbeGetLastError");
  auto tid = (DWORD(*)())GetProcAddress(h, "ProbeThreadId");
  auto makeEvent = (HANDLE(*)())GetProcAddress(h, "ProbeCreateEvent");
  auto wait = (DWORD(*)(HANDLE, DWORD))GetProcAddress(h, "ProbeWait");
  auto idOf = (uint32_t(*)(void*))GetProcAddress(h, "ProbeIdOf");
  auto text = (HGLOBAL(*)(const char*))GetProcAddress(h, "ProbeGlobalText");
  // A null pointer here would crash at its first call, so all seven are checked beforehand.
  ASSERT_TRUE(setErr && getErr && tid && makeEvent && wait && idOf && text);

  // The two directions use different codes, so a value left over from the first cannot pass the
  // second.
  setErr(ERROR_SHARING_VIOLATION);
  EXPECT_EQ((DWORD)ERROR_SHARING_VIOLATION, GetLastError());
  SetLastError(ERROR_FILE_EXISTS);
  EXPECT_EQ((DWORD)ERROR_FILE_EXISTS, getErr());
  EXPECT_EQ(GetCurrentThreadId(), tid());

  HANDLE ev = makeEvent();
  ASSERT_NE(nullptr, ev);
  // The probe creates the event unsignalled and with manual reset. The program sets it and the
  // library's wait sees that, so the handle is valid in both copies.
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(ev, 0));
  EXPECT_TRUE(SetEvent(ev));
  EXPECT_EQ(WAIT_OBJECT_0, wait(ev, 0));
  EXPECT_TRUE(CloseHandle(ev));

  int object = 0;
  EXPECT_EQ(platform::IdOf(&object), idOf(&object));
  platform::ReleaseId(&object);

  // The library allocates the block, but the caller owns it and must free it.
  HGLOBAL g = text("剪贴板");
  EXPECT_STREQ("剪贴板", (const char*)GlobalLock(g));
  GlobalUnlock(g);
  EXPECT_EQ(nullptr, GlobalFree(g));
  FreeLibrary(h);
}

}  // namespace
