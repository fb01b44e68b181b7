// Handles, waits, events, mutexes, semaphores, critical sections, threads
// and thread-local slots.
#include <pthread.h>
#include <sched.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <map>
#include <unordered_set>
#include "kobject.h"
#include "shared.h"
#include "platform/paths.h"
#include "platform/waits.h"

namespace platform {

namespace {
std::unordered_set<KObject*>& Live() { return Shared().live; }
#define g_liveLock (Shared().liveLock)
}  // namespace

// One lock covers the state of waitable objects, so a wait on several of them can test and take
// them in one step. With a lock per object, a wait for all could see two events set and lose one
// before taking the other.
std::mutex& WaitLock() { return Shared().waitLock; }

// Called with the wait lock held. A waiter sleeps either on its condition variable or, when it
// also watches a descriptor, in poll() on its eventfd, so both are signalled. Waking only makes it
// look again; it promises nothing about the object.
void Waiter::Wake() {
  cv.notify_all();
  if (fd >= 0) {
    const uint64_t one = 1;
    ssize_t written = write(fd, &one, sizeof one);
    (void)written;  // a full counter wakes it as well
  }
}

// The caller holds WaitLock(), which also guards the `waiters` lists. Every waiter is woken, even
// when just one can win: the first to get the lock acquires the object, and the others find it
// taken and sleep again.
void NotifyWaiters(KObject* o) {
  for (Waiter* w : o->waiters) w->Wake();
}

// Takes no extra reference: the one the object was made with becomes the handle's own. The handle
// is the object's address, valid for as long as that address is in the live set.
HANDLE AddObject(KObject* o) {
  std::lock_guard<std::mutex> g(g_liveLock);
  Live().insert(o);
  return (HANDLE)o;
}

// Turns a handle into a counted reference, which the caller gives back with Unref. The value is
// looked up as a plain address before anything is read through it, so a closed or made-up handle
// yields null and ERROR_INVALID_HANDLE rather than a read of freed memory.
KObject* RefHandle(HANDLE h) {
  KObject* o = (KObject*)h;
  std::lock_guard<std::mutex> g(g_liveLock);
  if (!h || h == INVALID_HANDLE_VALUE || !Live().count(o)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  o->refs.fetch_add(1);
  return o;
}

void Unref(KObject* o) {
  if (!o) return;
  bool last;
  {
    std::lock_guard<std::mutex> g(g_liveLock);
    // The count falls and the object leaves the live set under the same lock that RefHandle takes.
    // Otherwise RefHandle could find an object whose count had just reached zero and hand out a
    // reference to something about to be deleted.
    last = o->refs.fetch_sub(1) == 1;
    if (last) Live().erase(o);
  }
  // Deleted outside the lock because destructors of named objects take the name lock, while
  // FindNamed takes the live lock with the name lock held. Deleting inside would take the two in
  // opposite orders and could deadlock.
  if (last) delete o;
}

}  // namespace platform

using namespace platform;

// ---------------------------------------------------------------- thread ids

namespace {
// Ids step by 4 from 1000: 1000, 1004, 1008. Zero must not be handed out, as it means "no id yet"
// in the thread's slot and "no owner" in a mutex.
DWORD NewThreadId() { return Shared().nextThreadId.fetch_add(4); }
void SetThreadIdOfThisThread(DWORD id) { pthread_setspecific(Shared().threadIdKey, (void*)(uintptr_t)id); }
}  // namespace

// Threads made by CreateThread get their id before they run any caller code. Any other thread,
// such as the main one, has an empty slot that reads as 0 and is numbered on its first call here.
DWORD GetCurrentThreadId() {
  DWORD id = (DWORD)(uintptr_t)pthread_getspecific(Shared().threadIdKey);
  if (!id) {
    id = NewThreadId();
    SetThreadIdOfThisThread(id);
  }
  return id;
}

// ---------------------------------------------------------------- named objects

namespace {
// Names are shared within the process; a named mutex also takes a lock file
// so that a second process creating the same name learns that it exists.
std::map<std::string, KObject*>& Names() { return Shared().names; }
#define g_nameLock (Shared().nameLock)

// "Global\Foo", "Local\Foo" and "Foo" all become "Foo" and so name the same object. The comparison
// is case-sensitive and removes one prefix at most.
std::string StripNamespace(const char* name) {
  std::string n = name;
  if (n.compare(0, 7, "Global\\") == 0) n = n.substr(7);
  else if (n.compare(0, 6, "Local\\") == 0) n = n.substr(6);
  return n;
}

void Unname(KObject* o) {
  if (o->name.empty()) return;
  std::lock_guard<std::mutex> g(g_nameLock);
  auto it = Names().find(o->name);
  // The entry may already belong to a successor. Once the last reference is gone, but before this
  // runs, a create under the same name finds the old object dead and puts its own in the table;
  // erasing without the comparison would drop that new entry.
  if (it != Names().end() && it->second == o) Names().erase(it);
}

// Looks up a name; returns a new reference when found (with the type check).
// Called with g_nameLock held.
KObject* FindNamed(const std::string& n, KType want, bool* wrongType) {
  *wrongType = false;
  auto it = Names().find(n);
  if (it == Names().end()) return nullptr;
  if (it->second->type != want) {
    *wrongType = true;
    return nullptr;
  }
  // Null here, with `wrongType` false, means the object has lost its last reference and is waiting
  // in its destructor for the name lock. Callers treat the name as free. RefHandle has set the
  // last error by then, so they set it again.
  return RefHandle((HANDLE)it->second);
}

// A create under a name that is taken, called with g_nameLock held: true when
// the name answers the call, with `*answer` a new handle to the object of
// that name (ERROR_ALREADY_EXISTS) or null when the name belongs to another
// kind of object (ERROR_INVALID_HANDLE); false when the name is free.
bool NameTaken(const std::string& n, KType want, HANDLE* answer) {
  bool wrong;
  if (KObject* o = FindNamed(n, want, &wrong)) {
    SetLastError(ERROR_ALREADY_EXISTS);
    *answer = (HANDLE)o;
    return true;
  }
  if (wrong) {
    SetLastError(ERROR_INVALID_HANDLE);
    *answer = nullptr;
    return true;
  }
  return false;
}

// Makes an object with `make`, under the name when one is given, where an
// object of that name answers instead when there is one.
template <class Make>
HANDLE CreateMaybeNamed(LPCSTR name, KType type, Make make) {
  if (name && *name) {
    std::string n = StripNamespace(name);
    // Held from the lookup until the new object is in the live set. Two threads creating the same
    // name therefore cannot both find it free, and nobody can look up a named object that
    // RefHandle would still refuse.
    std::lock_guard<std::mutex> g(g_nameLock);
    HANDLE taken;
    if (NameTaken(n, type, &taken)) return taken;
    KObject* o = make();
    o->name = n;
    Names()[n] = o;
    // Callers tell a new object from an existing one by the last error alone, so success must
    // clear whatever an earlier call, or the failed lookup above, left behind.
    SetLastError(ERROR_SUCCESS);
    return AddObject(o);
  }
  SetLastError(ERROR_SUCCESS);
  return AddObject(make());
}

// Opens the object of a name: a new handle, or null with ERROR_FILE_NOT_FOUND
// (no such name) or ERROR_INVALID_HANDLE (another kind of object).
HANDLE OpenNamed(LPCSTR name, KType want) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::lock_guard<std::mutex> g(g_nameLock);
  bool wrong;
  KObject* o = FindNamed(StripNamespace(name), want, &wrong);
  if (!o) SetLastError(wrong ? ERROR_INVALID_HANDLE : ERROR_FILE_NOT_FOUND);
  return (HANDLE)o;
}
}  // namespace

// ---------------------------------------------------------------- events

namespace {
// The state is `signaled` plus the pulses recorded in individual waiters. A pulse leaves
// `signaled` false, so a thread that starts waiting afterwards does not see it, while one already
// registered finds the event in its own list.
struct EventObject : KObject {
  EventObject(bool manual, bool initial) : KObject(KType::Event), manual(manual), signaled(initial) {}
  ~EventObject() override { Unname(this); }
  bool manual;
  bool signaled;
  bool Waitable() const override { return true; }
  bool Pulsed(Waiter* w) const {
    for (KObject* p : w->pulsed)
      if (p == this) return true;
    return false;
  }
  bool Signaled(DWORD, Waiter* w) override { return signaled || (w && Pulsed(w)); }
  bool Acquire(DWORD, Waiter* w) override {
    if (w) {
      // A pulse is used up first and leaves `signaled` alone: if the event was set again after the
      // pulse, that signal is still there for another wait. The false returned means "not
      // abandoned", which only a mutex can report otherwise.
      for (size_t i = 0; i < w->pulsed.size(); ++i)
        if (w->pulsed[i] == this) {
          w->pulsed.erase(w->pulsed.begin() + i);
          return false;
        }
    }
    if (!manual) signaled = false;
    return false;
  }
};

// Owner, count and the abandoned flag change under the wait lock. `owner` 0 means free, and the
// owning thread always finds the mutex signaled, which is what lets it lock again without
// blocking. `lockFd` is -1 unless this object holds the name's lock file.
struct MutexObject : KObject {
  MutexObject() : KObject(KType::Mutex) {}
  ~MutexObject() override {
    Unname(this);
    if (lockFd >= 0) close(lockFd);
  }
  DWORD owner = 0;
  LONG count = 0;
  bool abandoned = false;
  int lockFd = -1;
  bool Waitable() const override { return true; }
  bool Signaled(DWORD tid, Waiter*) override { return owner == 0 || owner == tid; }
  bool Acquire(DWORD tid, Waiter*) override;
};

struct SemaphoreObject : KObject {
  SemaphoreObject(LONG c, LONG m) : KObject(KType::Semaphore), count(c), max(m) {}
  ~SemaphoreObject() override { Unname(this); }
  LONG count;
  LONG max;
  bool Waitable() const override { return true; }
  bool Signaled(DWORD, Waiter*) override { return count > 0; }
  bool Acquire(DWORD, Waiter*) override {
    --count;
    return false;
  }
};

// Mutexes a thread owns, so that they are marked abandoned when it ends.
struct OwnedMutexes {
  std::vector<MutexObject*> list;
  ~OwnedMutexes() {
    std::vector<MutexObject*> held;
    {
      // The mutexes are freed and their waiters woken under the wait lock, but the references are
      // dropped after it, from a swapped-out list, so that no destructor runs with the lock held.
      std::lock_guard<std::mutex> g(WaitLock());
      for (MutexObject* m : list) {
        m->owner = 0;
        m->count = 0;
        m->abandoned = true;
        NotifyWaiters(m);
      }
      held.swap(list);
    }
    for (MutexObject* m : held) Unref(m);  // the references owning took
  }
};
thread_local OwnedMutexes t_owned;

// Must run on the thread that `tid` names, with the wait lock held, because it records the mutex
// in the calling thread's own list. Taking a free mutex adds a reference and sets the count to 1;
// the owner taking it again only raises the count, say from 1 to 2. Abandonment is reported once,
// to the first thread that acquires it.
bool MutexObject::Acquire(DWORD tid, Waiter*) {
  bool wasAbandoned = abandoned;
  abandoned = false;
  if (owner != tid) {
    owner = tid;
    count = 0;
    refs.fetch_add(1);  // kept while owned
    t_owned.list.push_back(this);
  }
  ++count;
  return wasAbandoned;
}
}  // namespace

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCSTR lpName) {
  return CreateMaybeNamed(lpName, KType::Event, [&] { return new EventObject(bManualReset != 0, bInitialState != 0); });
}

HANDLE OpenEventA(DWORD, BOOL, LPCSTR lpName) { return OpenNamed(lpName, KType::Event); }

static BOOL ChangeEvent(HANDLE h, int op) {
  auto* e = RefAs<EventObject>(h, KType::Event);
  if (!e) return FALSE;
  {
    std::lock_guard<std::mutex> g(WaitLock());
    // Setting wakes all waiters even for an auto-reset event. The first to look acquires it and
    // clears `signaled`, and the rest go back to sleep. Resetting wakes nobody, since it can end
    // no wait.
    if (op == 0) {
      e->signaled = true;
      NotifyWaiters(e);
    } else if (op == 1) {
      e->signaled = false;
    } else {
      // Pulse: release the threads waiting now (one for an auto-reset
      // event) and leave the event reset.
      for (Waiter* w : e->waiters) {
        w->pulsed.push_back(e);
        w->Wake();
        if (!e->manual) break;
      }
      e->signaled = false;
    }
  }
  Unref(e);
  return TRUE;
}
BOOL SetEvent(HANDLE h) { return ChangeEvent(h, 0); }
BOOL ResetEvent(HANDLE h) { return ChangeEvent(h, 1); }
BOOL PulseEvent(HANDLE h) { return ChangeEvent(h, 2); }

// ---------------------------------------------------------------- mutexes

namespace {
// A lock file per mutex name, in the user's runtime folder.
int TakeNameLock(const std::string& n, bool* heldElsewhere) {
  *heldElsewhere = false;
  const char* rt = getenv("XDG_RUNTIME_DIR");
  std::string dir = rt && *rt ? rt : "/tmp";
  std::string file = dir + "/BullionSuite-" + std::to_string(getuid()) + "-mutex-";
  static const char hex[] = "0123456789abcdef";
  // Writing each byte as two hex digits keeps slashes and other special characters out of the
  // path: "A/b" becomes "412f62".
  for (unsigned char c : n) {
    file += hex[c >> 4];
    file += hex[c & 15];
  }
  if (file.size() > 240) file.resize(240);
  // Close-on-exec matters because an flock belongs to the open file, not to the process: a started
  // program that inherited the descriptor would keep the name taken after this process ended.
  int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  // Without a lock file the mutex still works inside this process. `heldElsewhere` stays false, so
  // the create reports a new name.
  if (fd < 0) return -1;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    *heldElsewhere = true;
    close(fd);
    return -1;
  }
  // The descriptor stays open as the mark that the name is in use. The mutex's destructor closes
  // it, and the kernel does so if the process dies, so a crash leaves no stale claim even though
  // the file remains.
  return fd;
}
}  // namespace

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCSTR lpName) {
  MutexObject* m = nullptr;
  bool existed = false;
  if (lpName && *lpName) {
    std::string n = StripNamespace(lpName);
    std::lock_guard<std::mutex> g(g_nameLock);
    HANDLE taken;
    if (NameTaken(n, KType::Mutex, &taken)) return taken;  // the initial-owner request is ignored, as on Windows
    m = new MutexObject;
    m->name = n;
    m->lockFd = TakeNameLock(n, &existed);
    Names()[n] = m;
  } else {
    m = new MutexObject;
  }
  HANDLE h = AddObject(m);
  // When another process holds the name, the caller gets a mutex of its own with
  // ERROR_ALREADY_EXISTS and does not own it, just as when the name is taken within this process.
  if (bInitialOwner && !existed) {
    std::lock_guard<std::mutex> g(WaitLock());
    m->Acquire(GetCurrentThreadId(), nullptr);
  }
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

HANDLE OpenMutexA(DWORD, BOOL, LPCSTR lpName) { return OpenNamed(lpName, KType::Mutex); }

BOOL ReleaseMutex(HANDLE h) {
  auto* m = RefAs<MutexObject>(h, KType::Mutex);
  if (!m) return FALSE;
  bool ok = false, dropOwnerRef = false;
  {
    std::lock_guard<std::mutex> g(WaitLock());
    if (m->owner == GetCurrentThreadId() && m->count > 0) {
      ok = true;
      // Only the release matching the first acquire frees the mutex: with a count of 2 the first
      // call leaves 1 and the thread still owns it. At 0 it leaves the thread's list, so the end
      // of the thread cannot mark it abandoned.
      if (--m->count == 0) {
        m->owner = 0;
        auto& l = t_owned.list;
        for (size_t i = 0; i < l.size(); ++i)
          if (l[i] == m) {
            l.erase(l.begin() + i);
            break;
          }
        dropOwnerRef = true;
        NotifyWaiters(m);
      }
    }
  }
  // Two references may go: the one ownership held and the one this call took. Both wait until the
  // lock is released, because dropping the last one deletes the object.
  if (dropOwnerRef) Unref(m);
  Unref(m);
  if (!ok) SetLastError(ERROR_NOT_OWNER);
  return ok ? TRUE : FALSE;
}

// ---------------------------------------------------------------- semaphores

HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES, LONG lInitialCount, LONG lMaximumCount, LPCSTR lpName) {
  if (lMaximumCount <= 0 || lInitialCount < 0 || lInitialCount > lMaximumCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateMaybeNamed(lpName, KType::Semaphore, [&] { return new SemaphoreObject(lInitialCount, lMaximumCount); });
}

BOOL ReleaseSemaphore(HANDLE h, LONG lReleaseCount, LPLONG lpPreviousCount) {
  auto* s = RefAs<SemaphoreObject>(h, KType::Semaphore);
  if (!s) return FALSE;
  bool ok;
  {
    std::lock_guard<std::mutex> g(WaitLock());
    // Written as a subtraction because `count + lReleaseCount` could overflow. With max 10 and
    // count 8, releasing 2 passes (8 <= 8) and releasing 3 fails (8 <= 7), leaving the count
    // untouched: it is all or nothing.
    ok = lReleaseCount > 0 && s->count <= s->max - lReleaseCount;
    if (ok) {
      if (lpPreviousCount) *lpPreviousCount = s->count;
      s->count += lReleaseCount;
      NotifyWaiters(s);
    }
  }
  Unref(s);
  if (!ok) SetLastError(lReleaseCount > 0 ? ERROR_TOO_MANY_POSTS : ERROR_INVALID_PARAMETER);
  return ok ? TRUE : FALSE;
}

// ---------------------------------------------------------------- waits

namespace {
// Whether the descriptor can be read now (or has met its end or an error,
// which a read tells).
bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && p.revents;
}

// The wait of WaitForMultipleObjects on `nCount` objects, also ended by
// `wake` (WAIT_OBJECT_0 + nCount) when one is given and by the descriptor
// `fd` becoming readable (WAIT_OBJECT_0 + nCount + 1) when it is >= 0.
DWORD WaitObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, HANDLE wake, int fd, DWORD dwMilliseconds) {
  // Holding a reference to each object for the whole wait keeps it alive if another thread closes
  // the handle meanwhile. One bad handle fails the call before anything is acquired, and the
  // references gathered so far are returned.
  std::vector<KObject*> objs;
  objs.reserve(nCount + 1);
  const DWORD total = nCount + (wake ? 1 : 0);
  for (DWORD i = 0; i < total; ++i) {
    KObject* o = RefHandle(i < nCount ? lpHandles[i] : wake);
    if (!o || !o->Waitable()) {
      if (o) Unref(o);
      for (KObject* p : objs) Unref(p);
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    objs.push_back(o);
  }
  KObject* const wakeObj = wake ? objs.back() : nullptr;
  const DWORD tid = GetCurrentThreadId();
  // For INFINITE this value is meaningless; each use below checks for that first.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(dwMilliseconds);
  DWORD result = WAIT_TIMEOUT;
  bool polled = false;
  // Some objects change state without notifying waiters. If one is in the set, sleeps are cut to
  // 20 ms and the objects are looked at again after each.
  for (KObject* o : objs) polled = polled || o->Polled();
  Waiter w;
  {
    std::unique_lock<std::mutex> lk(WaitLock());
    bool registered = false;
    for (;;) {
      // A wait for all with no objects would be met at once, so an `nCount` of 0 takes the other
      // branch, where only `wake`, the descriptor or the timeout can end it.
      if (bWaitAll && nCount > 0) {
        bool all = true;
        for (DWORD i = 0; i < nCount; ++i)
          if (!objs[i]->Signaled(tid, &w)) {
            all = false;
            break;
          }
        // Nothing is taken until every object is signaled in the same pass under the lock, so a
        // waiting thread never holds part of the set. If several mutexes were abandoned, the
        // result names the lowest index.
        if (all) {
          bool ab = false;
          int abIndex = 0;
          for (DWORD i = 0; i < nCount; ++i)
            if (objs[i]->Acquire(tid, &w) && !ab) {
              ab = true;
              abIndex = (int)i;
            }
          result = ab ? WAIT_ABANDONED_0 + abIndex : WAIT_OBJECT_0;
          break;
        }
      } else {
        bool done = false;
        // The lowest signaled index wins and only that object is acquired. An abandoned mutex at
        // index 2 gives WAIT_ABANDONED_0 + 2.
        for (DWORD i = 0; i < nCount; ++i)
          if (objs[i]->Signaled(tid, &w)) {
            result = (objs[i]->Acquire(tid, &w) ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
            done = true;
            break;
          }
        if (done) break;
      }
      // Looked at after the caller's objects, and the descriptor after that, so when several are
      // ready the objects are reported first.
      if (wakeObj && wakeObj->Signaled(tid, &w)) {
        wakeObj->Acquire(tid, &w);
        result = WAIT_OBJECT_0 + nCount;
        break;
      }
      if (fd >= 0 && Readable(fd)) {
        result = WAIT_OBJECT_0 + nCount + 1;
        break;
      }
      if (dwMilliseconds == 0) break;
      if (!registered) {
        if (fd >= 0) {
          w.fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
          if (w.fd < 0) {
            result = WAIT_FAILED;
            SetLastError(ErrnoToWinError(errno));
            break;
          }
        }
        // Registration happens once, under the same lock as the look above, so a change cannot
        // slip in between looking and sleeping. The list holds the address of a local variable,
        // which is why every way out of the loop passes the removal below.
        for (KObject* o : objs) o->waiters.push_back(&w);
        registered = true;
      }
      if (fd >= 0) {
        // Asleep in poll() on the descriptor and on the waiter's own eventfd,
        // which every change to the objects writes (under the lock, after
        // this thread registered and looked): none is lost.
        int timeout = -1;
        if (dwMilliseconds != INFINITE || polled) {
          auto until = deadline;
          if (polled) {
            auto soon = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
            if (dwMilliseconds == INFINITE || soon < until) until = soon;
          }
          auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
          // (rounded up, so that the deadline has passed when it wakes)
          timeout = left.count() < 0 ? 0 : (int)std::min<long long>(left.count() + 1, 0x7FFFFFFF);
        }
        // poll() does not release the lock as a condition variable does. Holding it here would
        // stop every thread that tries to signal one of these objects.
        lk.unlock();
        pollfd p[2] = {{w.fd, POLLIN, 0}, {fd, POLLIN, 0}};
        poll(p, 2, timeout);
        uint64_t count;
        // Reading resets the eventfd to zero, and the next read fails because it is non-blocking,
        // ending the loop. An undrained counter would make each later poll() return at once and
        // turn the wait into a spin.
        while (read(w.fd, &count, sizeof count) > 0) {
        }
        lk.lock();
        // Zero turns the next pass into a final look: it still takes an object that became ready,
        // and otherwise leaves with WAIT_TIMEOUT.
        if (dwMilliseconds != INFINITE && std::chrono::steady_clock::now() >= deadline) dwMilliseconds = 0;
      } else if (dwMilliseconds == INFINITE && !polled) {
        w.cv.wait(lk);
      } else {
        auto until = deadline;
        if (polled) {
          auto soon = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
          if (dwMilliseconds == INFINITE || soon < until) until = soon;
        }
        w.cv.wait_until(lk, until);
        // At the deadline: one last look, since a signal may have come with it.
        if (dwMilliseconds != INFINITE && std::chrono::steady_clock::now() >= deadline) dwMilliseconds = 0;
      }
    }
    if (registered)
      for (KObject* o : objs) {
        auto& v = o->waiters;
        // One entry is removed per element of `objs`, matching the one pushed for it, so an object
        // listed twice is cleared in two passes.
        for (size_t i = 0; i < v.size(); ++i)
          if (v[i] == &w) {
            v.erase(v.begin() + i);
            break;
          }
      }
    w.pulsed.clear();
  }
  if (w.fd >= 0) close(w.fd);
  for (KObject* o : objs) Unref(o);
  return result;
}
}  // namespace

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds) {
  if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || !lpHandles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  return WaitObjects(nCount, lpHandles, bWaitAll, nullptr, -1, dwMilliseconds);
}

DWORD platform::WaitForObjectsOrWake(DWORD count, const HANDLE* handles, BOOL waitAll, HANDLE wake,
                                     DWORD milliseconds) {
  return WaitForObjectsOrWake(count, handles, waitAll, wake, -1, milliseconds);
}

DWORD platform::WaitForObjectsOrWake(DWORD count, const HANDLE* handles, BOOL waitAll, HANDLE wake, int fd,
                                     DWORD milliseconds) {
  // Unlike WaitForMultipleObjects this accepts a count of 0, with null handles, because the
  // required `wake` object gives the wait something to end on.
  if (count > MAXIMUM_WAIT_OBJECTS || (count && !handles)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  if (!wake) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  return WaitObjects(count, handles, waitAll, wake, fd, milliseconds);
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  return WaitForMultipleObjects(1, &hHandle, FALSE, dwMilliseconds);
}
DWORD WaitForSingleObjectEx(HANDLE hHandle, DWORD dwMilliseconds, BOOL) {
  return WaitForSingleObject(hHandle, dwMilliseconds);
}

// ---------------------------------------------------------------- critical sections

void InitializeCriticalSection(LPCRITICAL_SECTION cs) {
  pthread_mutexattr_t a;
  pthread_mutexattr_init(&a);
  // Recursive, because a thread may enter a section it already holds; a default mutex could block
  // it against itself.
  pthread_mutexattr_settype(&a, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&cs->mutex, &a);
  pthread_mutexattr_destroy(&a);
  cs->LockCount = -1;
  cs->RecursionCount = 0;
  cs->OwningThread = 0;
  cs->initialized = true;
}
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD) {
  InitializeCriticalSection(cs);
  return TRUE;
}
void DeleteCriticalSection(LPCRITICAL_SECTION cs) {
  if (!cs->initialized) return;
  pthread_mutex_destroy(&cs->mutex);
  cs->initialized = false;
}
void EnterCriticalSection(LPCRITICAL_SECTION cs) {
  pthread_mutex_lock(&cs->mutex);
  // Written only after the mutex is held, so these fields have one writer at a time.
  cs->OwningThread = GetCurrentThreadId();
  ++cs->RecursionCount;
}
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs) {
  if (pthread_mutex_trylock(&cs->mutex) != 0) return FALSE;
  cs->OwningThread = GetCurrentThreadId();
  ++cs->RecursionCount;
  return TRUE;
}
void LeaveCriticalSection(LPCRITICAL_SECTION cs) {
  // Only the owner touches the counts, so no other lock is needed.
  if (cs->RecursionCount <= 0) return;
  // The owner is cleared before the unlock, as the next thread may store its own id the moment the
  // mutex is free. After two enters, the first leave keeps the owner and only the second clears
  // it.
  if (--cs->RecursionCount == 0) cs->OwningThread = 0;
  pthread_mutex_unlock(&cs->mutex);
}

// ---------------------------------------------------------------- threads

namespace platform {
// Kept alive by two references, the handle's and the running thread's, so closing the handle does
// not disturb the thread, and the exit code can be read after the thread has ended.
struct ThreadObject : KObject {
  ThreadObject() : KObject(KType::Thread) {}
  DWORD id = 0;
  bool done = false;
  bool suspended = false;
  DWORD exitCode = STILL_ACTIVE;
  int priority = THREAD_PRIORITY_NORMAL;
  LPTHREAD_START_ROUTINE start = nullptr;
  LPVOID param = nullptr;
  bool Waitable() const override { return true; }
  bool Signaled(DWORD, Waiter*) override { return done; }
};
}  // namespace platform

namespace {
thread_local ThreadObject* t_self = nullptr;

// Marks the thread finished however it ends (return or ExitThread).
struct ThreadEnd {
  // Null in threads that CreateThread did not start, where the destructor does nothing. Otherwise
  // it owns the running thread's reference. The exit code is stored before `done`, in one locked
  // step, so whoever sees the thread finished sees its code too.
  ThreadObject* t = nullptr;
  DWORD code = 0;
  ~ThreadEnd() {
    if (!t) return;
    {
      std::lock_guard<std::mutex> g(WaitLock());
      t->exitCode = code;
      t->done = true;
      NotifyWaiters(t);
    }
    Unref(t);
  }
};
thread_local ThreadEnd t_end;

void* ThreadMain(void* arg) {
  auto* t = (ThreadObject*)arg;
  SetThreadIdOfThisThread(t->id);
  t_self = t;
  t_end.t = t;
  {
    std::unique_lock<std::mutex> lk(WaitLock());
    // A thread created suspended really starts, but parks here before calling the caller's
    // routine. The loop is needed because a wake-up may be spurious; `suspended` turning false is
    // what counts.
    if (t->suspended) {
      Waiter w;
      t->waiters.push_back(&w);
      while (t->suspended) w.cv.wait(lk);
      auto& v = t->waiters;
      for (size_t i = 0; i < v.size(); ++i)
        if (v[i] == &w) {
          v.erase(v.begin() + i);
          break;
        }
    }
  }
  DWORD code = t->start(t->param);
  t_end.code = code;
  return nullptr;
}
}  // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T dwStackSize, LPTHREAD_START_ROUTINE lpStartAddress,
                    LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId) {
  if (!lpStartAddress) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* t = new ThreadObject;
  t->id = NewThreadId();
  t->start = lpStartAddress;
  t->param = lpParameter;
  t->suspended = (dwCreationFlags & CREATE_SUSPENDED) != 0;
  // Must be taken before the thread starts: it could finish, and drop this reference, before
  // pthread_create even returns here.
  t->refs.fetch_add(1);  // the running thread's reference
  HANDLE h = AddObject(t);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // Nothing joins these threads. Waiting for one goes through `done` and its waiters, so detaching
  // lets the system reclaim the thread by itself.
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  // A size of 0 keeps the system's default. Small requests are raised to 64 KB, so 4096 becomes
  // 65536.
  if (dwStackSize) pthread_attr_setstacksize(&attr, dwStackSize < 65536 ? 65536 : dwStackSize);
  pthread_t pt;
  int rc = pthread_create(&pt, &attr, ThreadMain, t);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    // No thread will run to drop its reference, so both go here, the thread's and the handle's,
    // which deletes the object.
    Unref(t);
    Unref(t);
    SetLastError(rc == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : ErrnoToWinError(rc));
    return nullptr;
  }
  if (lpThreadId) *lpThreadId = t->id;
  return h;
}

// Suspension is a flag, not a count: the result is 1 if the thread was still parked and 0 if not,
// and one call always lets it go. Threads waiting for it to end are woken too, find `done` false
// and sleep on.
DWORD ResumeThread(HANDLE h) {
  auto* t = RefAs<ThreadObject>(h, KType::Thread);
  if (!t) return (DWORD)-1;
  DWORD prev;
  {
    std::lock_guard<std::mutex> g(WaitLock());
    prev = t->suspended ? 1 : 0;
    t->suspended = false;
    NotifyWaiters(t);
  }
  Unref(t);
  return prev;
}

BOOL GetExitCodeThread(HANDLE h, LPDWORD lpExitCode) {
  auto* t = RefAs<ThreadObject>(h, KType::Thread);
  if (!t) return FALSE;
  {
    std::lock_guard<std::mutex> g(WaitLock());
    if (lpExitCode) *lpExitCode = t->done ? t->exitCode : STILL_ACTIVE;
  }
  Unref(t);
  return TRUE;
}

BOOL SetThreadPriority(HANDLE h, int nPriority) {
  if (h == GetCurrentThread()) return TRUE;
  auto* t = RefAs<ThreadObject>(h, KType::Thread);
  if (!t) return FALSE;
  {
    std::lock_guard<std::mutex> g(WaitLock());
    // The value is only stored for GetThreadPriority to report; the scheduler is not told.
    t->priority = nPriority;
  }
  Unref(t);
  return TRUE;
}

int GetThreadPriority(HANDLE h) {
  if (h == GetCurrentThread()) return THREAD_PRIORITY_NORMAL;
  auto* t = RefAs<ThreadObject>(h, KType::Thread);
  if (!t) return THREAD_PRIORITY_ERROR_RETURN;
  int p;
  {
    std::lock_guard<std::mutex> g(WaitLock());
    p = t->priority;
  }
  Unref(t);
  return p;
}

void ExitThread(DWORD dwExitCode) {
  // Stored first because pthread_exit does not return: it runs the thread's thread-local
  // destructors, and ThreadEnd publishes this code there. The assignment at the end of ThreadMain
  // is never reached on this path.
  t_end.code = dwExitCode;
  pthread_exit(nullptr);
}

BOOL TerminateThread(HANDLE, DWORD) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

// A fixed value that is not an object's address and is not in the live set, so functions that
// accept it must compare for it before looking the handle up. It needs no closing.
HANDLE GetCurrentThread() { return (HANDLE)(LONG_PTR)-2; }

DWORD GetThreadId(HANDLE h) {
  if (h == GetCurrentThread()) return GetCurrentThreadId();
  auto* t = RefAs<ThreadObject>(h, KType::Thread);
  if (!t) return 0;
  DWORD id = t->id;
  Unref(t);
  return id;
}

void Sleep(DWORD ms) {
  if (ms == 0) {
    sched_yield();
    return;
  }
  if (ms == INFINITE) {
    for (;;) pause();
  }
  // 1500 ms becomes 1 s and 500000000 ns. When a signal interrupts it, nanosleep writes the time
  // left into the same variable, so the loop sleeps only the remainder.
  struct timespec ts = {(time_t)(ms / 1000), (long)(ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}
DWORD SleepEx(DWORD ms, BOOL) {
  Sleep(ms);
  return 0;
}
BOOL SwitchToThread() {
  sched_yield();
  return TRUE;
}

// ---------------------------------------------------------------- closing

namespace platform {
// Files, finds and snapshots release their resources in their destructors;
// closing drops the handle's reference.
}

BOOL CloseHandle(HANDLE h) {
  if (h == GetCurrentThread() || h == GetCurrentProcess()) return TRUE;
  KObject* o = RefHandle(h);
  if (!o) return FALSE;
  // Find handles are refused here: only the reference just taken is returned, and the handle stays
  // valid.
  if (o->type == KType::Find) {
    Unref(o);
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Unref(o);  // the reference RefHandle took
  Unref(o);  // the handle's own
  return TRUE;
}

// The duplicate has the same value as the source and differs only in the count, so each must be
// closed once. With DUPLICATE_CLOSE_SOURCE the new reference replaces the source's and the count
// ends where it began. The process arguments are ignored.
BOOL DuplicateHandle(HANDLE, HANDLE hSource, HANDLE, LPHANDLE lpTarget, DWORD, BOOL, DWORD dwOptions) {
  if (!lpTarget) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  KObject* o = RefHandle(hSource);
  if (!o) return FALSE;
  *lpTarget = (HANDLE)o;  // the new reference belongs to the duplicate
  if (dwOptions & DUPLICATE_CLOSE_SOURCE) Unref(o);
  return TRUE;
}

// ---------------------------------------------------------------- thread-local slots

// Slots are POSIX thread keys, shared by the whole process.
DWORD TlsAlloc() {
  pthread_key_t k;
  // The key has no destructor, so whatever a thread stored is left alone when it ends; freeing it
  // is the caller's job.
  if (pthread_key_create(&k, nullptr) != 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return TLS_OUT_OF_INDEXES;
  }
  return (DWORD)k;
}
BOOL TlsFree(DWORD i) {
  if (pthread_key_delete((pthread_key_t)i) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}
LPVOID TlsGetValue(DWORD i) {
  // Null is a legitimate stored value, so callers check the last error to tell it from a failure.
  // It must therefore be cleared here.
  SetLastError(ERROR_SUCCESS);
  return pthread_getspecific((pthread_key_t)i);
}
BOOL TlsSetValue(DWORD i, LPVOID v) {
  if (pthread_setspecific((pthread_key_t)i, v) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}
