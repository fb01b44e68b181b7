#pragma once
// The outside modules the program calls at start when they are present: the
// resource library (its QelLoad is called once with the program folder and
// 0; QelGetFile is bound and not called) and the ActiveX control file, whose
// DllRegisterServer runs and which is freed again. Only the two fixed names
// below, and only from the fixed "Plugins" folder of the program folder, are
// ever loaded: no setting names the code that runs. A missing module or
// export, or a failing registration, is no error. Main thread only.
#include <afx.h>

namespace qshell {

// The folder below the program folder and the names it may hold.
extern const char* const StartModuleFolder;    // "Plugins"
extern const char* const ResourceLibraryName;  // "QuoteRes.dll"
extern const char* const ControlFileName;      // "QuoteCtl.dll"

// What a start-up call did.
enum class ModuleCall { Missing, NoExport, Called, Failed };

// Loads the resource library of `programFolder` (ends with a separator),
// calls QelLoad(programFolder, 0) and frees the library.
ModuleCall LoadResourceLibrary(const CString& programFolder);
// Registers the control file of `programFolder` when it is there.
ModuleCall RegisterControlFile(const CString& programFolder);

}  // namespace qshell
