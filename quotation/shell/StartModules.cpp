/*
 * Runs one exported function from each of two optional libraries at start. Both functions follow
 * the same path: load the file, look up the export, call it if found and free the library, so no
 * pointer into it may be kept.
 */
#include "quotation/shell/StartModules.h"

#include <windows.h>

namespace qshell {

const char* const StartModuleFolder = "Plugins";
const char* const ResourceLibraryName = "QuoteRes.dll";
const char* const ControlFileName = "QuoteCtl.dll";

namespace {

CString ModulePath(const CString& programFolder, const char* name) {
  // Adds no separator after the program folder, which must bring its own.
  return programFolder + StartModuleFolder + "\\" + name;
}

typedef int(__stdcall* QelLoadCall)(const char* folder, int flag);
typedef int(__stdcall* QelGetFileCall)(const char*, char*, int);
typedef long(__stdcall* RegisterServerCall)();

}  // namespace

ModuleCall LoadResourceLibrary(const CString& programFolder) {
  HMODULE module = ::LoadLibraryA(ModulePath(programFolder, ResourceLibraryName));
  if (!module) return ModuleCall::Missing;
  auto load = reinterpret_cast<QelLoadCall>(::GetProcAddress(module, "QelLoad"));
  auto getFile = reinterpret_cast<QelGetFileCall>(::GetProcAddress(module, "QelGetFile"));
  (void)getFile;  // bound, never called
  ModuleCall result = ModuleCall::NoExport;
  if (load) {
    // The library's answer is dropped, so Called says only that the call was made.
    load(programFolder, 0);
    result = ModuleCall::Called;
  }
  ::FreeLibrary(module);
  return result;
}

ModuleCall RegisterControlFile(const CString& programFolder) {
  HMODULE module = ::LoadLibraryA(ModulePath(programFolder, ControlFileName));
  if (!module) return ModuleCall::Missing;
  auto registerServer = reinterpret_cast<RegisterServerCall>(::GetProcAddress(module, "DllRegisterServer"));
  ModuleCall result = ModuleCall::NoExport;
  // Zero and positive results count as success, negative ones as Failed.
  if (registerServer) result = registerServer() >= 0 ? ModuleCall::Called : ModuleCall::Failed;
  ::FreeLibrary(module);
  return result;
}

}  // namespace qshell
