/*
 * Turns SIGTERM into a close message for the frame window, and can ask other running processes of
 * a program to close. The signal handler only posts a semaphore; a watcher thread waits on it and
 * posts the message. WatchCloseRequests and StopCloseRequests set up and take down this chain
 * under one lock.
 */
#include "quotation/shell/CloseRequest.h"

#include <errno.h>
#include <semaphore.h>
#include <signal.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "quotation/foundation/helpers/ProcessManager.h"
#include "quotation/shell/ShellRules.h"

namespace qshell {

namespace {

sem_t g_wake;
std::atomic<bool> g_stop{false};
std::atomic<HWND> g_frame{nullptr};
// Not a static object: a process that ends without stopping the watcher
// (an exit from deep inside) must not be ended again by its destructor.
std::thread* g_watcher = nullptr;
std::mutex g_lock;  // starting and stopping
bool g_started = false;
struct sigaction g_previous {};

void OnTerminate(int) { sem_post(&g_wake); }  // async-signal-safe

void Watch() {
  for (;;) {
    // A signal can interrupt the wait without a post, so EINTR waits again.
    while (sem_wait(&g_wake) != 0 && errno == EINTR) {
    }
    if (g_stop) return;
    if (HWND frame = g_frame) ::PostMessage(frame, CloseRequestMessage, 0, 0);
  }
}

void Log(const CString& file, const CString& line) { AppendLogFile(line, line.GetLength(), file, true); }

}  // namespace

bool WatchCloseRequests(HWND frame) {
  std::lock_guard<std::mutex> hold(g_lock);
  // A later call while the watcher runs only changes the target window.
  g_frame = frame;
  if (g_started) return true;
  if (sem_init(&g_wake, 0, 0) != 0) return false;
  g_stop = false;
  try {
    g_watcher = new std::thread(Watch);
  } catch (...) {
    sem_destroy(&g_wake);
    return false;
  }
  struct sigaction action {};
  action.sa_handler = OnTerminate;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  // Installed last, so no signal can post to a semaphore that is not initialised.
  sigaction(SIGTERM, &action, &g_previous);
  g_started = true;
  return true;
}

void StopCloseRequests() {
  std::lock_guard<std::mutex> hold(g_lock);
  if (!g_started) return;
  // The order matters: restore the old handler, set the flag before waking the watcher, and join
  // it before the semaphore is destroyed.
  sigaction(SIGTERM, &g_previous, nullptr);
  g_stop = true;
  sem_post(&g_wake);
  g_watcher->join();
  delete g_watcher;
  g_watcher = nullptr;
  sem_destroy(&g_wake);
  g_frame = nullptr;
  g_started = false;
}

int AskProgramProcessesToClose(const CString& programPath, const char* question, HWND owner, const CString& logFile) {
  const std::vector<DWORD> running = FindProgramProcesses(programPath);
  CString line;
  if (running.empty()) return 0;
  // No is the default button; every answer but Yes is logged for each process and returns 0.
  if (::MessageBoxA(owner, question, "提示", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
    for (DWORD process : running) {
      line.Format("未关闭 nProcess:%i", static_cast<int>(process));
      Log(logFile, line);
    }
    return 0;
  }
  int asked = 0;
  ProcessManager manager;
  manager.InitPSAPI();
  for (DWORD process : running) {
    // only this user's processes, asked to end in order
    if (manager.AskToEnd(process)) {
      ++asked;
      line.Format("成功关闭 nProcess:%i", static_cast<int>(process));
    } else {
      line.Format("ForceExit错误号:%i,nProcess:%i", static_cast<int>(GetLastError()), static_cast<int>(process));
    }
    Log(logFile, line);
  }
  return asked;
}

}  // namespace qshell
