// The unhandled-exception filter: a faulting child process reaches it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include "platform/winexcept.h"

namespace {

int g_pipe = -1;
LONG g_answer = EXCEPTION_EXECUTE_HANDLER;

LONG WINAPI Filter(EXCEPTION_POINTERS* pointers) {
  DWORD code = pointers && pointers->ExceptionRecord ? pointers->ExceptionRecord->ExceptionCode : 0;
  (void)!write(g_pipe, &code, sizeof code);
  return g_answer;
}

void Fault(int kind) {
  if (kind == 0) {
    // a real access fault: a page nobody may touch (a store through a null
    // pointer is caught by the undefined-behaviour check before it faults)
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
  }
  if (kind == 1) abort();
}

TEST(UnhandledExceptionFilter, AFaultReachesTheFilterWhichEndsTheProcessOrLetsTheFaultGoOn) {
  struct Case {
    int fault;
    LONG answer;
    DWORD code;
    bool signalled;  // the default course: the child ends by the signal
    int signal;
  } cases[] = {
      {0, EXCEPTION_EXECUTE_HANDLER, EXCEPTION_ACCESS_VIOLATION, false, SIGSEGV},
      {0, EXCEPTION_CONTINUE_SEARCH, EXCEPTION_ACCESS_VIOLATION, true, SIGSEGV},
      {1, EXCEPTION_EXECUTE_HANDLER, STATUS_FATAL_APP_EXIT, false, SIGABRT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault * 10 + c.answer);
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      struct rlimit none = {0, 0};
      setrlimit(RLIMIT_CORE, &none);  // no core file of the default course
      close(fds[0]);
      g_pipe = fds[1];
      g_answer = c.answer;
      // the course a fault takes without the filter is the default one here,
      // also in a sanitizer build, whose own handlers would report it
      signal(SIGSEGV, SIG_DFL);
      signal(SIGABRT, SIG_DFL);
      EXPECT_EQ(nullptr, SetUnhandledExceptionFilter(Filter));
      Fault(c.fault);
      _exit(0);
    }
    close(fds[1]);
    DWORD code = 0;
    EXPECT_EQ((ssize_t)sizeof code, read(fds[0], &code, sizeof code));
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_EQ(c.code, code);
    if (c.signalled) {
      ASSERT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(c.signal, WTERMSIG(status));
    } else {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(128 + c.signal, WEXITSTATUS(status));
    }
  }
}

TEST(UnhandledExceptionFilter, ReturnsTheFilterBeforeAndNullRemovesIt) {
  EXPECT_EQ(nullptr, SetUnhandledExceptionFilter(Filter));
  EXPECT_EQ(Filter, SetUnhandledExceptionFilter(nullptr));
  EXPECT_EQ(nullptr, SetUnhandledExceptionFilter(nullptr));
}

}  // namespace
