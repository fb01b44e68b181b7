#pragma once
// Kernel objects behind HANDLEs: files, finds, events, mutexes, semaphores,
// threads, processes and snapshots. A HANDLE is the object's address; the
// table of live objects turns a stale or foreign handle into
// ERROR_INVALID_HANDLE instead of a crash.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>
#include "platform/winbase.h"

namespace platform {

enum class KType { File, Find, Event, Mutex, Semaphore, Thread, Process, Snapshot };

struct Waiter;

struct KObject {
  explicit KObject(KType t) : type(t) {}
  virtual ~KObject() = default;
  const KType type;
  std::atomic<int> refs{1};
  std::string name;  // named synchronisation objects
  // Everything below is guarded by WaitLock().
  std::vector<Waiter*> waiters;
  virtual bool Waitable() const { return false; }
  // Objects whose state changes without a notification (another program's
  // process) are looked at again every few milliseconds while waited for.
  virtual bool Polled() const { return false; }
  // Whether a wait by thread tid would be satisfied now.
  virtual bool Signaled(DWORD tid, Waiter* w) { return false; }
  // Consumes the signal for a satisfied wait; true when it was abandoned.
  virtual bool Acquire(DWORD tid, Waiter* w) { return false; }
};

struct Waiter {
  std::condition_variable cv;
  std::vector<KObject*> pulsed;  // events pulsed while this waiter waited
  // A wait that also watches a descriptor sleeps in poll() instead of on
  // `cv`: it is told through this eventfd (-1: none).
  int fd = -1;
  // Wakes the waiter; call with WaitLock() held.
  void Wake();
};

std::mutex& WaitLock();
// Wakes the waiters of o; call with WaitLock() held.
void NotifyWaiters(KObject* o);

// Registers a new object (refs 1) and returns its handle.
HANDLE AddObject(KObject* o);
// Takes a reference on the object behind h when it is live and (when
// want is given) of that type; else sets ERROR_INVALID_HANDLE and returns
// nullptr.
KObject* RefHandle(HANDLE h);
template <class T>
T* RefAs(HANDLE h, KType want) {
  KObject* o = RefHandle(h);
  if (o && o->type != want) {
    void Unref(KObject*);
    Unref(o);
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return static_cast<T*>(o);
}
void Unref(KObject* o);

// The descriptor behind a file handle (for handing to a child process), or
// -1 when h is not a file.
int FileDescriptor(HANDLE h);

}  // namespace platform
