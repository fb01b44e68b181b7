#pragma once
// The running processes of this user: a list of them with the program file
// each runs, the process that runs a given program file, and the end of
// one. The list comes from the system's process table (/proc), read when
// the manager is initialised, so that a system without it only makes
// `InitPSAPI` answer false. A process of another user is never listed and
// never ended. Any thread; a manager object is not shared between threads.
#include <afx.h>
#include <stdint.h>

#include <string>
#include <vector>

struct ProcessEntry {
  DWORD processId = 0;
  char path[260] = {0};  // the program file, written the Windows way
  char name[256] = {0};  // its file name and extension
};
static_assert(sizeof(ProcessEntry) == 520, "process record");

class ProcessManager {
 public:
  // The system's process table; another folder stands in for it in tests.
  explicit ProcessManager(const char* table = "/proc") : table_(table ? table : "") {}
  ~ProcessManager() { FreePSAPI(); }
  ProcessManager(const ProcessManager&) = delete;
  ProcessManager& operator=(const ProcessManager&) = delete;

  // True when the process table can be read (the other calls answer false
  // or 0 until it can).
  bool InitPSAPI();
  void FreePSAPI();
  bool IsReady() const { return ready_; }

  // With no array and capacity 0 only the number of processes is reported;
  // otherwise at most `capacity` records are filled and their number
  // reported. The processes are this user's, in the table's order; one
  // whose program file cannot be read keeps empty texts. False when the
  // table cannot be read or the arguments do not fit together.
  bool EnumProcessList(ProcessEntry* list, int capacity, int* count) const;
  // The first listed process, other than this one, whose program file is
  // `path` (without regard to case; "X.exe" also matches the file "X"); 0
  // when there is none.
  DWORD FindProcessByPath(const char* path) const;
  // Every such process, in the table's order.
  std::vector<DWORD> FindProcessesByPath(const char* path) const;
  // The first listed process (this one included) whose program file has
  // the name `name` (without regard to case, ".exe" as above); 0 for none.
  DWORD FindProcessByName(const char* name) const;
  // Ends the process with exit code 0 at once; false (the last error set)
  // for this process, one of another user or one that is gone.
  bool ForceExit(DWORD processId) const;
  // Asks the process to end in order (it may finish what it does first);
  // the same refusals as ForceExit.
  bool AskToEnd(DWORD processId) const;

  // Whether the process runs under this user (false when it is gone).
  static bool IsOwnProcess(DWORD processId);

 private:
  std::string table_;
  bool ready_ = false;
};
