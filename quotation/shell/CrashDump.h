#pragma once
// The crash report of the market program: a fault that nothing handles
// writes a report into the current folder (start-up makes it the program
// folder) as "<folder>//<name>.dmp", the name being the one given to the
// last CCrashDumpWriter made, and ends the process. The program makes two
// writers at static initialisation ("MainAppQuotation", then "QuoteApp"),
// so "QuoteApp.dmp" is the one written. The report holds the fault's code
// and address, the process and thread and the stack of the faulting
// thread. Nothing is shown to the user.
#include <windows.h>

#include "platform/winexcept.h"

class CCrashDumpWriter {
 public:
  // Keeps a copy of the name (for every writer) and installs the filter.
  explicit CCrashDumpWriter(const char* name);
  // Forgets the kept name; a fault after that writes no report.
  ~CCrashDumpWriter();
  CCrashDumpWriter(const CCrashDumpWriter&) = delete;
  CCrashDumpWriter& operator=(const CCrashDumpWriter&) = delete;

  // The process's filter: EXCEPTION_EXECUTE_HANDLER (the process ends)
  // when the report was written, EXCEPTION_CONTINUE_SEARCH otherwise.
  static LONG WINAPI TopLevelExceptionFilter(EXCEPTION_POINTERS* pointers);
  // The name in force (null when none).
  static const char* KeptName();
};
