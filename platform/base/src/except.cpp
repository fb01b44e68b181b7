// The unhandled-exception filter over the fault signals.
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>

#include "platform/winexcept.h"

namespace {

// Turns fault signals into calls of one process-wide filter. SetUnhandledExceptionFilter swaps the
// filter and installs or removes OnFault as the handler; OnFault builds an exception record
// through CodeOf, runs the filter, and either ends the process or hands the signal back to the
// earlier handling. kFaultSignals and g_previous are matched by index, so their order must agree.
const int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kSignalCount = sizeof kFaultSignals / sizeof kFaultSignals[0];

std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> g_filter{nullptr};
struct sigaction g_previous[kSignalCount];
bool g_installed = false;
// A stack of its own for the filter, so that a stack overflow still reaches
// it (for the thread that installed the filter).
char* g_altStack = nullptr;

DWORD CodeOf(int signal, int code) {
  switch (signal) {
    case SIGSEGV:
      return EXCEPTION_ACCESS_VIOLATION;
    case SIGBUS:
      return EXCEPTION_IN_PAGE_ERROR;
    case SIGFPE:
      return code == FPE_INTDIV ? EXCEPTION_INT_DIVIDE_BY_ZERO : EXCEPTION_NONCONTINUABLE_EXCEPTION;
    case SIGILL:
      return EXCEPTION_ILLEGAL_INSTRUCTION;
    default:
      return STATUS_FATAL_APP_EXIT;
  }
}

void Restore(int signal) {
  for (size_t i = 0; i < kSignalCount; ++i)
    if (kFaultSignals[i] == signal) sigaction(signal, &g_previous[i], nullptr);
}

void OnFault(int signal, siginfo_t* info, void* context) {
  LPTOP_LEVEL_EXCEPTION_FILTER filter = g_filter.load();
  if (filter) {
    EXCEPTION_RECORD record;
    memset(&record, 0, sizeof record);
    record.ExceptionCode = CodeOf(signal, info ? info->si_code : 0);
    record.ExceptionAddress = info ? info->si_addr : nullptr;
    record.NumberParameters = 2;
    record.ExceptionInformation[0] = (ULONG_PTR)signal;
    record.ExceptionInformation[1] = info ? (ULONG_PTR)info->si_addr : 0;
    EXCEPTION_POINTERS pointers{&record, context};
    // _exit skips atexit handlers and stream flushing, which could fault again in a broken
    // process; SIGSEGV, 11 on Linux, gives exit status 139. Other filter results fall through.
    if (filter(&pointers) == EXCEPTION_EXECUTE_HANDLER) _exit(128 + signal);
  }
  // the default course: the signal again, with the handling there was before
  Restore(signal);
  // This signal is blocked while its handler runs, so the raised one is delivered once OnFault
  // returns, to the restored handling.
  raise(signal);
}

}  // namespace

LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter) {
  LPTOP_LEVEL_EXCEPTION_FILTER before = g_filter.exchange(filter);
  // Without the g_installed test a second filter would save OnFault itself as the previous
  // handling, and Restore would then bring it back.
  if (filter && !g_installed) {
    if (!g_altStack) {
      const size_t size = 64 * 1024;
      g_altStack = static_cast<char*>(malloc(size));
      if (g_altStack) {
        stack_t stack{};
        stack.ss_sp = g_altStack;
        stack.ss_size = size;
        sigaltstack(&stack, nullptr);
      }
    }
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_sigaction = OnFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < kSignalCount; ++i) sigaction(kFaultSignals[i], &action, &g_previous[i]);
    g_installed = true;
  } else if (!filter && g_installed) {
    for (size_t i = 0; i < kSignalCount; ++i) sigaction(kFaultSignals[i], &g_previous[i], nullptr);
    g_installed = false;
  }
  return before;
}
