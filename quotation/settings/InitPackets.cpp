/*
 * Moves the handling of initialisation packets off the caller's thread and makes it independent of
 * the caller's buffer. QueueInitPacket copies the packet into a heap record, queues its pointer
 * and starts a thread; RunInitThread there calls CDataInitThread::InitInstance, which pops one
 * record, has it handled and frees it. One lock guards the queue and the handler, a second one the
 * count of running threads that WaitForThreads watches. The shared objects are function-local
 * statics, made on first use.
 */
#include "quotation/settings/InitPackets.h"

#include <string.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/idtable.h"
#include "platform/winbase.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/shell/InitialData.h"

namespace initpackets_local {

// The queued copy of a packet: the record and its own data bytes.
struct Queued {
  // Its data field holds the id of the buffer of bytes, so bytes must not be resized once the id
  // is taken.
  quotepackets::CommNotifyData record{};
  std::vector<uint8_t> bytes;
};

std::mutex& QueueLock() {
  static std::mutex lock;
  return lock;
}
std::deque<Queued*>& Queue() {
  static std::deque<Queued*> queue;
  return queue;
}
initpackets::Handler& TheHandler() {
  static initpackets::Handler handler;
  return handler;
}

// The threads started and not yet ended.
std::mutex& ThreadsLock() {
  static std::mutex lock;
  return lock;
}
std::condition_variable& ThreadsEnded() {
  static std::condition_variable ended;
  return ended;
}
int& RunningThreads() {
  static int running = 0;
  return running;
}

void Free(Queued* queued) {
  if (!queued) return;
  // The id is released first, while the buffer it stands for still exists.
  if (queued->record.data) platform::ReleaseIdNumber(queued->record.data);
  delete queued;
}

DWORD WINAPI RunInitThread(LPVOID) {
  {
    // one packet and the thread ends
    CDataInitThread thread;
    thread.m_bAutoDelete = FALSE;
    thread.InitInstance();
  }
  std::lock_guard<std::mutex> hold(ThreadsLock());
  --RunningThreads();
  ThreadsEnded().notify_all();
  return 0;
}

}  // namespace initpackets_local

using namespace initpackets_local;

void initpackets::SetHandler(Handler handler) {
  std::lock_guard<std::mutex> hold(QueueLock());
  TheHandler() = std::move(handler);
}

int initpackets::QueuedCount() {
  std::lock_guard<std::mutex> hold(QueueLock());
  return static_cast<int>(Queue().size());
}

bool initpackets::WaitForThreads(DWORD ms) {
  std::unique_lock<std::mutex> hold(ThreadsLock());
  return ThreadsEnded().wait_for(hold, std::chrono::milliseconds(ms), [] { return RunningThreads() == 0; });
}

bool QueueInitPacket(const quotepackets::CommNotifyData* packet) {
  if (!packet) return false;
  auto* queued = new Queued;
  queued->record = *packet;
  queued->record.data = 0;
  const uint8_t* data = packet->data ? platform::ResolveAs<uint8_t>(packet->data) : nullptr;
  if (data && packet->total > 0) {
    queued->bytes.assign(data, data + packet->total);
    queued->record.data = platform::IdOf(queued->bytes.data());
  }
  {
    std::lock_guard<std::mutex> hold(QueueLock());
    Queue().push_back(queued);
  }
  {
    std::lock_guard<std::mutex> hold(ThreadsLock());
    // Counted before the thread exists, so that WaitForThreads cannot report zero while it is
    // starting; a failed start takes the count back.
    ++RunningThreads();
  }
  HANDLE thread = ::CreateThread(nullptr, 0, &RunInitThread, nullptr, CREATE_SUSPENDED, nullptr);
  if (!thread) {
    {
      std::lock_guard<std::mutex> hold(QueueLock());
      auto& queue = Queue();
      // Searched by pointer, since other packets may have been queued behind this one. If a
      // running thread has already taken it, nothing matches and it is not freed twice.
      for (auto it = queue.begin(); it != queue.end(); ++it)
        if (*it == queued) {
          queue.erase(it);
          Free(queued);
          break;
        }
    }
    std::lock_guard<std::mutex> hold(ThreadsLock());
    --RunningThreads();
    ThreadsEnded().notify_all();
    WriteRunLogFailure("InitPackets", __LINE__, "the thread of an initialisation packet could not be started");
    return false;
  }
  ::SetThreadPriority(thread, THREAD_PRIORITY_HIGHEST);
  ::ResumeThread(thread);
  ::CloseHandle(thread);
  return true;
}

BOOL CDataInitThread::InitInstance() {
  // Held through the handler call. The mutex is not recursive, so a handler must not call
  // QueueInitPacket, QueuedCount or SetHandler.
  std::lock_guard<std::mutex> hold(QueueLock());
  if (Queue().empty()) return FALSE;
  Queued* queued = Queue().front();
  Queue().pop_front();
  // An exception must not leave the thread function, and Free below has to run after a failed
  // handler too.
  try {
    if (TheHandler()) TheHandler()(&queued->record);
    else qshell::ProcessInitPacket(&queued->record, nullptr);
  } catch (...) {
    WriteRunLogFailure("InitPackets", __LINE__, "an initialisation packet's handler failed");
  }
  Free(queued);
  return FALSE;
}
