#pragma once
// The process's filter of unhandled exceptions: a fault the program does
// not handle (a bad address, a bus or arithmetic fault, an illegal
// instruction, an abort) calls the filter on the faulting thread, on a
// stack of its own. EXCEPTION_EXECUTE_HANDLER ends the process at once
// (exit code 128 + the signal); EXCEPTION_CONTINUE_SEARCH lets the fault
// take its default course. The filter runs inside a signal handler: it may
// use only what is safe there (open, write, close, backtrace).
#include "platform/wintypes.h"

#define EXCEPTION_EXECUTE_HANDLER 1
#define EXCEPTION_CONTINUE_SEARCH 0

#define EXCEPTION_ACCESS_VIOLATION 0xC0000005u
#define EXCEPTION_IN_PAGE_ERROR 0xC0000006u
#define EXCEPTION_ILLEGAL_INSTRUCTION 0xC000001Du
#define EXCEPTION_INT_DIVIDE_BY_ZERO 0xC0000094u
#define EXCEPTION_NONCONTINUABLE_EXCEPTION 0xC0000025u
#define STATUS_FATAL_APP_EXIT 0x40000015u

#define EXCEPTION_MAXIMUM_PARAMETERS 15

struct EXCEPTION_RECORD {
  DWORD ExceptionCode;
  DWORD ExceptionFlags;
  EXCEPTION_RECORD* ExceptionRecord;
  void* ExceptionAddress;
  DWORD NumberParameters;
  ULONG_PTR ExceptionInformation[EXCEPTION_MAXIMUM_PARAMETERS];  // [0] the signal, [1] the faulting address
};
typedef EXCEPTION_RECORD* PEXCEPTION_RECORD;

struct EXCEPTION_POINTERS {
  PEXCEPTION_RECORD ExceptionRecord;
  void* ContextRecord;  // the signal's ucontext_t
};
typedef EXCEPTION_POINTERS* PEXCEPTION_POINTERS;
typedef LONG(WINAPI* LPTOP_LEVEL_EXCEPTION_FILTER)(EXCEPTION_POINTERS*);

// Installs the filter (null: none) and returns the one before.
LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter);
