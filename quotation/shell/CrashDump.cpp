// The crash report. The filter runs inside the fault's signal handler, so
// it builds the file name and the report with async-signal-safe calls only.
#include "quotation/shell/CrashDump.h"

#include <execinfo.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

namespace {

// Swapped whole by exchange, so an old copy is freed by just the caller that took it out, while
// the filter reads whatever pointer is current.
std::atomic<char*> g_keptName{nullptr};

void Put(int fd, const char* text) { (void)!write(fd, text, strlen(text)); }

// Digits come out lowest first and are then turned round: 0x1A2 is gathered as 2, A, 1. The do
// loop runs once for zero, giving "0x0"; sixteen digits, the prefix and the terminator fill the 19
// bytes exactly.
void PutHex(int fd, unsigned long long value) {
  char digits[19] = "0x";
  char reversed[16];
  int n = 0;
  do {
    reversed[n++] = "0123456789ABCDEF"[value & 0xF];
    value >>= 4;
  } while (value && n < 16);
  for (int i = 0; i < n; ++i) digits[2 + i] = reversed[n - 1 - i];
  digits[2 + n] = 0;
  Put(fd, digits);
}

// The sign is dropped in unsigned arithmetic, because negating the smallest long long as a signed
// value would overflow.
void PutNumber(int fd, long long value) {
  char text[24];
  int n = 0;
  bool negative = value < 0;
  unsigned long long v = negative ? -(unsigned long long)value : (unsigned long long)value;
  do {
    text[n++] = (char)('0' + v % 10);
    v /= 10;
  } while (v);
  if (negative) text[n++] = '-';
  char out[24];
  for (int i = 0; i < n; ++i) out[i] = text[n - 1 - i];
  out[n] = 0;
  Put(fd, out);
}

}  // namespace

CCrashDumpWriter::CCrashDumpWriter(const char* name) {
  char* copy = strdup(name ? name : "");
  free(g_keptName.exchange(copy));
  void* warm[1];
  backtrace(warm, 1);  // loads the unwinder now rather than in the filter
  SetUnhandledExceptionFilter(TopLevelExceptionFilter);
}

CCrashDumpWriter::~CCrashDumpWriter() { free(g_keptName.exchange(nullptr)); }

const char* CCrashDumpWriter::KeptName() { return g_keptName.load(); }

LONG WINAPI CCrashDumpWriter::TopLevelExceptionFilter(EXCEPTION_POINTERS* pointers) {
  const char* name = g_keptName.load();
  if (!name) return EXCEPTION_CONTINUE_SEARCH;  // nothing to name the file by
  char path[260];
  if (!getcwd(path, sizeof path)) return EXCEPTION_CONTINUE_SEARCH;
  const size_t folder = strlen(path), length = strlen(name);
  // Counts the two slashes, ".dmp" and the terminator: a folder of 200 bytes leaves room for a
  // name of 53, since 200 + 2 + 53 + 4 + 1 is 260.
  if (folder + 2 + length + 4 + 1 > sizeof path) return EXCEPTION_CONTINUE_SEARCH;
  memcpy(path + folder, "//", 2);
  memcpy(path + folder + 2, name, length);
  memcpy(path + folder + 2 + length, ".dmp", 5);
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return EXCEPTION_CONTINUE_SEARCH;
  // Without a record the report is still written, with zeros for code, address and signal.
  const EXCEPTION_RECORD* record = pointers ? pointers->ExceptionRecord : nullptr;
  Put(fd, "exception ");
  PutHex(fd, record ? record->ExceptionCode : 0);
  Put(fd, " at ");
  PutHex(fd, record ? (unsigned long long)(uintptr_t)record->ExceptionAddress : 0);
  Put(fd, "\nsignal ");
  PutNumber(fd, record && record->NumberParameters > 0 ? (long long)record->ExceptionInformation[0] : 0);
  Put(fd, "\nprocess ");
  PutNumber(fd, getpid());
  Put(fd, "\nthread ");
  PutNumber(fd, (long long)syscall(SYS_gettid));
  Put(fd, "\nstack:\n");
  void* frames[64];
  const int depth = backtrace(frames, 64);
  // Writes the frames straight to the descriptor; backtrace_symbols would allocate its result with
  // malloc, which a fault inside the heap could block.
  backtrace_symbols_fd(frames, depth, fd);
  const bool written = depth > 0;
  close(fd);
  return written ? EXCEPTION_EXECUTE_HANDLER : EXCEPTION_CONTINUE_SEARCH;
}
