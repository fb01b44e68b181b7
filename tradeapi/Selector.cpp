/*
 * Waits for socket events on one epoll thread and has a set of worker threads handle them.
 * Register stores an event per socket and kind; when it fires, the reactor thread removes it,
 * queues it for the next worker in turn and wakes that worker, which calls RecvData or OnWritable
 * on the record's communication object. A registration therefore serves one event and has to be
 * renewed. m_csSelector guards the maps and their counts, and each worker queue has its own lock.
 * A loopback datagram ends the wait when the reactor stops.
 */
#include "tradeapi/Selector.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tradeapi/Diag.h"
#include "tradeapi/ProtocolComm.h"

using tradeapi_diag::Report;

// ------------------------------------------------------------------------ CAio

CAio::~CAio() {
  // Only records back in the pool are freed here, so holders must put theirs back first.
  for (tagConnection* r : m_queFree) delete r;
}

tagConnection* CAio::GetRecord() {
  CVeltraGuard guard(m_csPool);
  if (m_queFree.empty()) return new tagConnection{nullptr, nullptr, -1};
  tagConnection* r = m_queFree.front();
  m_queFree.pop_front();
  return r;
}

// The record may be handed out again right away, so no queue or map may still refer to it; callers
// run Unregister and Forget first.
void CAio::PutRecord(tagConnection* record) {
  if (!record) return;
  CVeltraGuard guard(m_csPool);
  record->pProcess = nullptr;
  record->pComm = nullptr;
  record->nSocket = -1;
  m_queFree.push_back(record);
}

// ------------------------------------------------------------- CSelectorWorker

int CSelectorWorker::ThreadEntry() {
  m_cond.Lock();
  while (!IsStopping()) {
    // The queue is tested while m_cond is held, and Wake signals under the same lock after the
    // event was queued. So either the test sees the event or the signal finds the worker waiting.
    if (!m_pOwner->HasQueued(m_nNumber)) {
      m_cond.Wait();
      continue;
    }
    // The handlers run without this mutex, so waking a busy worker never
    // holds up the reactor.
    m_cond.Unlock();
    m_pOwner->Handle(m_nNumber);
    m_cond.Lock();
  }
  m_cond.Unlock();
  Report(tradeapi_diag::E_SYSINFO, "Selector worker thread exit no %d", m_nNumber);
  return 0;
}

void CSelectorWorker::Wake() {
  m_cond.Lock();
  m_cond.Signal();
  m_cond.Unlock();
}

int CSelectorWorker::End() {
  Report(tradeapi_diag::E_SYSINFO, "Signal Selector worker thread %d to exit", m_nNumber);
  Wake();
  Report(tradeapi_diag::E_SYSINFO, "Selector worker thread %d wait end", m_nNumber);
  Wait();
  return 0;
}

// ------------------------------------------------------------------- CSelector

CSelector::CSelector()
    : m_pConfig(nullptr),
      m_nWorkers(2),
      m_nNextWorker(0),
      m_nReadCount(0),
      m_nWriteCount(0),
      m_nSignalSocket(-1),
      m_nSignalPort(18008),
      m_nSendSocket(-1),
      m_nWaitSet(-1),
      m_bThreads(false) {}

CSelector::~CSelector() {
  for (CSelectorWorker* w : m_vecWorkers) delete w;
  for (CVeltraMutex* m : m_vecQueueLocks) delete m;
}

int CSelector::Init(CConfig* config) {
  if (!config) return -1;
  // A refused transition counts as success: the reactor is shared, and a later caller uses the one
  // already built.
  if (!Transit(OP_INIT)) return 0;
  m_pConfig = config;
  std::string text;
  CConfig* global = config->GetCfgGlobal() ? config->GetCfgGlobal() : config;
  int count = 0;
  if (global->GetProperty("cpu_num", text) == 0) {
    char* end = nullptr;
    long v = strtol(text.c_str(), &end, 10);
    if (end && end != text.c_str() && *end == '\0') count = static_cast<int>(v);
  }
  // The whole text must be a number from 1 to 128: "8" gives 8 workers, while "8x", "200" or a
  // missing entry gives 2.
  m_nWorkers = (count >= 1 && count <= 128) ? count : 2;
  if (UdpSocket(m_nSignalPort, m_nSignalSocket) != 0) {
    Report(tradeapi_diag::E_ERROR, "unbind udp sig");
    Rollback();
    return -1;
  }
  // The sending end is bound to loopback too, and the signal socket accepts
  // datagrams from it alone: nothing else can wake or feed the reactor.
  m_nSendSocket = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in sa;
  memset(&sa, 0, sizeof sa);
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof sa;
  // Binding to port 0 lets the system choose a port. getsockname reads it back so that the signal
  // socket can be connected to exactly that sender.
  if (m_nSendSocket < 0 || bind(m_nSendSocket, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
      getsockname(m_nSendSocket, reinterpret_cast<sockaddr*>(&sa), &len) != 0 ||
      connect(m_nSignalSocket, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    Report(tradeapi_diag::E_ERROR, "unbind udp sig");
    if (m_nSendSocket >= 0) ::close(m_nSendSocket);
    ::close(m_nSignalSocket);
    m_nSendSocket = m_nSignalSocket = -1;
    Rollback();
    return -1;
  }
  m_nWaitSet = epoll_create1(EPOLL_CLOEXEC);
  if (m_nWaitSet < 0) {
    Report(tradeapi_diag::E_ERROR, "Select err:%d", errno);
    ::close(m_nSendSocket);
    ::close(m_nSignalSocket);
    m_nSendSocket = m_nSignalSocket = -1;
    Rollback();
    return -1;
  }
  for (int i = 0; i < m_nWorkers; ++i) {
    m_vecWorkers.push_back(new CSelectorWorker(i, static_cast<CSelectorIo*>(this)));
    m_vecQueueLocks.push_back(new CVeltraMutex);
  }
  // The queues and handling slots are sized before any thread starts, because the threads index
  // them without a check.
  m_vecQueues.resize(static_cast<size_t>(m_nWorkers));
  m_vecHandling.assign(static_cast<size_t>(m_nWorkers), nullptr);
  for (CSelectorWorker* w : m_vecWorkers) w->BeginThread();
  BeginThread();
  m_bThreads = true;
  // The null record marks the signal socket. Its entry is not dispatched or dropped by Forget, so
  // the read count stays above zero and the reactor thread waits in epoll rather than on the
  // condition.
  Register(tagAioEvent{m_nSignalSocket, tagAioEvent::READ, nullptr});
  return 0;
}

void CSelector::Finish() {}
int CSelector::Start() { return Transit(OP_START) ? 0 : -1; }
void CSelector::Stop() { Transit(OP_STOP); }

// Returns -1 when the kind has reached MAX_FDS. Registering a socket again for the same kind
// replaces the entry without raising the count.
int CSelector::Register(const tagAioEvent& event) {
  m_csSelector.Lock();
  if (event.nKind == tagAioEvent::READ && m_nReadCount >= MAX_FDS) {
    m_csSelector.Unlock();
    Report(tradeapi_diag::E_ERROR, "no Read fd,now num %d,max num %d", m_nReadCount, (int)MAX_FDS);
    return -1;
  }
  if (event.nKind == tagAioEvent::WRITE && m_nWriteCount >= MAX_FDS) {
    m_csSelector.Unlock();
    Report(tradeapi_diag::E_ERROR, "no Write fd,now num %d,max num %d", m_nWriteCount, (int)MAX_FDS);
    return -1;
  }
  if (event.nKind != tagAioEvent::READ && event.nKind != tagAioEvent::WRITE) {
    m_csSelector.Unlock();
    return 0;
  }
  std::map<int, tagAioEvent>& map = event.nKind == tagAioEvent::READ ? m_mapRead : m_mapWrite;
  int& count = event.nKind == tagAioEvent::READ ? m_nReadCount : m_nWriteCount;
  // Taken before the count rises: the reactor thread sleeps on the condition only while both
  // counts are zero, so only the first registration has to signal it.
  const bool idle = m_nReadCount == 0 && m_nWriteCount == 0;
  if (map.find(event.nSocket) == map.end()) ++count;
  map[event.nSocket] = event;
  // Arming the socket takes effect in a wait already under way: no wake-up
  // is needed (the datagram only wakes the wait to end it).
  Arm(event.nSocket);
  if (idle) m_csSelector.Signal();
  m_csSelector.Unlock();
  return 0;
}

// Called with m_csSelector held, as it reads both maps. A socket has a single epoll entry, so both
// kinds go into one mask; arming only the new kind would drop the other.
void CSelector::Arm(int sock) {
  if (m_nWaitSet < 0) return;
  epoll_event watch{};
  watch.data.fd = sock;
  if (sock == m_nSignalSocket) {
    // The signal socket is watched for good (level-triggered).
    watch.events = EPOLLIN;
  } else {
    const bool read = m_mapRead.count(sock) != 0;
    const bool write = m_mapWrite.count(sock) != 0;
    if (!read && !write) {
      epoll_ctl(m_nWaitSet, EPOLL_CTL_DEL, sock, nullptr);
      return;
    }
    // One-shot: once an event is reported the socket is not watched
    // again until it is armed again.
    watch.events = (read ? EPOLLIN : 0u) | (write ? EPOLLOUT : 0u) | EPOLLONESHOT;
  }
  // Re-arming a known socket is tried first; ENOENT means epoll does not hold it yet, and it is
  // added.
  if (epoll_ctl(m_nWaitSet, EPOLL_CTL_MOD, sock, &watch) != 0 && errno == ENOENT)
    epoll_ctl(m_nWaitSet, EPOLL_CTL_ADD, sock, &watch);
}

// Events already queued for a worker are not touched here; Forget removes those.
void CSelector::Unregister(int sock) {
  m_csSelector.Lock();
  if (m_mapRead.erase(sock)) --m_nReadCount;
  if (m_mapWrite.erase(sock)) --m_nWriteCount;
  if (m_nWaitSet >= 0) epoll_ctl(m_nWaitSet, EPOLL_CTL_DEL, sock, nullptr);
  m_csSelector.Unlock();
}

void CSelector::Signal() {
  // Shutdown closes the sending socket under the same lock, so no datagram goes out on a closed
  // descriptor.
  CVeltraGuard guard(m_csSend);
  if (m_nSendSocket < 0) return;
  sockaddr_in sa;
  memset(&sa, 0, sizeof sa);
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sa.sin_port = htons(static_cast<uint16_t>(m_nSignalPort));
  if (sendto(m_nSendSocket, "s", 1, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 1 && errno != EAGAIN)
    Report(tradeapi_diag::E_ERROR, "Sig Err sock");
}

int CSelector::ThreadEntry() {
  // Room for MAX_FDS readers plus MAX_FDS writers, the most that can be registered, so one wait
  // can report them all.
  epoll_event ready[MAX_FDS * 2];
  while (!IsStopping()) {
    m_csSelector.Lock();
    while (m_nReadCount == 0 && m_nWriteCount == 0 && !IsStopping()) m_csSelector.Wait();
    m_csSelector.Unlock();
    if (IsStopping()) break;
    const int count = epoll_wait(m_nWaitSet, ready, MAX_FDS * 2, -1);
    if (count < 0) {
      if (errno == EINTR) continue;
      Report(tradeapi_diag::E_ERROR, "Select err:%d", errno);
      // Keeps a lasting error from turning the loop into a busy one.
      sleep(1);
      continue;
    }
    m_csSelector.Lock();
    for (int i = 0; i < count; ++i) {
      const int sock = ready[i].data.fd;
      const uint32_t events = ready[i].events;
      if (sock == m_nSignalSocket) {
        char buf[128];
        // The signal socket is level-triggered, so a datagram left unread would end the next wait
        // at once.
        while (recv(m_nSignalSocket, buf, sizeof buf, MSG_DONTWAIT) > 0) {
        }
        continue;
      }
      // A hang-up or error counts as both kinds, so whichever handler is registered runs and meets
      // the failure in its own recv or send.
      const bool readable = (events & (EPOLLIN | EPOLLHUP | EPOLLERR)) != 0;
      const bool writable = (events & (EPOLLOUT | EPOLLHUP | EPOLLERR)) != 0;
      if (readable) {
        // The socket may have been unregistered between the wait and the lock; it is then in
        // neither map and is skipped.
        auto it = m_mapRead.find(sock);
        if (it != m_mapRead.end() && it->second.pRecord) {
          tagAioEvent ev = it->second;
          m_mapRead.erase(it);
          --m_nReadCount;
          Dispatch(ev);
        }
      }
      // Read and write events of one socket can go to different workers and be handled at the same
      // time.
      if (writable) {
        auto it = m_mapWrite.find(sock);
        if (it != m_mapWrite.end()) {
          tagAioEvent ev = it->second;
          m_mapWrite.erase(it);
          --m_nWriteCount;
          Dispatch(ev);
        }
      }
      // The report disarmed the socket: a kind still registered (the other
      // kind, or one that did not fire) is armed again.
      if (m_mapRead.count(sock) || m_mapWrite.count(sock)) Arm(sock);
    }
    m_csSelector.Unlock();
    for (int i = 0; i < m_nWorkers; ++i) {
      if (static_cast<CSelectorIo*>(this)->HasQueued(i)) m_vecWorkers[static_cast<size_t>(i)]->Wake();
    }
  }
  Report(tradeapi_diag::E_SYSINFO, "Selector thread exit");
  return 0;
}

int CSelector::End() {
  // The thread may be in either of two waits: the condition is signalled for the one and the
  // datagram sent for the other.
  m_csSelector.Lock();
  m_csSelector.SignalAll();
  m_csSelector.Unlock();
  Signal();
  Wait();
  return 0;
}

void CSelector::Shutdown() {
  if (!m_bThreads) return;
  m_bThreads = false;
  m_csSelector.Lock();
  m_csSelector.Unlock();
  // The reactor thread ends before the workers, since it fills their queues and wakes them. The
  // sockets are closed only after all of these threads have ended.
  EndThread();
  for (CSelectorWorker* w : m_vecWorkers) w->EndThread();
  CVeltraGuard guard(m_csSend);
  if (m_nSendSocket >= 0) ::close(m_nSendSocket);
  if (m_nSignalSocket >= 0) ::close(m_nSignalSocket);
  if (m_nWaitSet >= 0) ::close(m_nWaitSet);
  // Signal and Arm test for -1 and do nothing while no reactor is built.
  m_nSendSocket = m_nSignalSocket = m_nWaitSet = -1;
  // Back to "made": a later long connection builds the reactor anew.
  for (CSelectorWorker* w : m_vecWorkers) delete w;
  for (CVeltraMutex* m : m_vecQueueLocks) delete m;
  m_vecWorkers.clear();
  m_vecQueueLocks.clear();
  m_vecQueues.clear();
  m_vecHandling.clear();
  m_csSelector.Lock();
  m_mapRead.clear();
  m_mapWrite.clear();
  m_nReadCount = m_nWriteCount = 0;
  m_nNextWorker = 0;
  m_csSelector.Unlock();
  // In this state Init can build everything again.
  m_nState.store(ST_MADE);
}

// ----------------------------------------------------------------- CSelectorIo

template class CSingleton<CSelectorIo>;

// Takes the first port from the "aio.io" list that can be bound; if none can, it fails without
// trying others. Without a list it makes up to 100 random tries.
int CSelectorIo::UdpSocket(int& port, int& sock) {
  int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (s < 0) return -1;
  auto tryBind = [s](int p) {
    sockaddr_in sa;
    memset(&sa, 0, sizeof sa);
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // never reachable from outside
    sa.sin_port = htons(static_cast<uint16_t>(p));
    // Text that is no number becomes 0 in atoi and is refused by the range test.
    return p > 0 && p < 65536 && bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
  };
  std::vector<std::string> ports;
  CConfig* global = m_pConfig ? (m_pConfig->GetCfgGlobal() ? m_pConfig->GetCfgGlobal() : m_pConfig) : nullptr;
  if (global && global->GetProperty("aio.io", ports) == 0) {
    for (const std::string& p : ports) {
      int v = atoi(p.c_str());
      if (tryBind(v)) {
        port = v;
        sock = s;
        return 0;
      }
    }
  } else {
    srand(static_cast<unsigned>(time(nullptr)));
    for (int i = 0; i < 100; ++i) {
      int r = rand() % 32768;
      // Spreads the ports over 30000 to 50000: r = 0 gives 30000, 16384 gives 40000 and 32767
      // gives 50000.
      int p = static_cast<int>(r / 32767.0 * 20000 + 30000);
      // Pauses at tries 1, 10, 20 and so on to 90, so a run that fails throughout sleeps about ten
      // seconds.
      if (i == 1 || (i > 1 && i % 10 == 0)) {
        Report(tradeapi_diag::E_SYSINFO, "rand=%d,port=%d,rand_max=%d,diff=%d", r, p, 32767, 20000);
        sleep(1);
      }
      if (tryBind(p)) {
        port = p;
        sock = s;
        return 0;
      }
    }
  }
  ::close(s);
  return -1;
}

// Runs with m_csSelector held by the reactor thread, which also protects m_nNextWorker. With two
// workers, events go to queues 0, 1, 0, 1.
void CSelectorIo::Dispatch(const tagAioEvent& event) {
  if (m_nNextWorker >= m_nWorkers) m_nNextWorker = 0;
  size_t w = static_cast<size_t>(m_nNextWorker);
  {
    CVeltraGuard guard(*m_vecQueueLocks[w]);
    m_vecQueues[w].push_back(event);
  }
  ++m_nNextWorker;
}

bool CSelectorIo::HasQueued(int worker) {
  size_t w = static_cast<size_t>(worker);
  CVeltraGuard guard(*m_vecQueueLocks[w]);
  return !m_vecQueues[w].empty();
}

void CSelectorIo::Handle(int worker) {
  const size_t w = static_cast<size_t>(worker);
  for (;;) {
    tagAioEvent ev;
    {
      CVeltraGuard guard(*m_vecQueueLocks[w]);
      if (m_vecQueues[w].empty()) {
        m_vecHandling[w] = nullptr;
        return;
      }
      ev = m_vecQueues[w].front();
      m_vecQueues[w].pop_front();
      // Set under the same lock as the removal, so Forget sees an event either in the queue or as
      // being handled, with no gap between.
      m_vecHandling[w] = ev.pRecord ? ev.pRecord->pComm : nullptr;
    }
    // One failing event must not end the worker: every event is guarded.
    try {
      if (!ev.pRecord) {
        Report(tradeapi_diag::E_ERROR, "NULL KEY,Thread %d", worker);
      } else if (!ev.pRecord->pComm) {
        Report(tradeapi_diag::E_ERROR, "NULL Comm,socke %d,Thread %d", ev.nSocket, worker);
        ::close(ev.nSocket);
      } else if (ev.nKind == tagAioEvent::WRITE) {
        ev.pRecord->pComm->OnWritable(ev.pRecord);
      } else {
        ev.pRecord->pComm->RecvData(ev.pRecord);
      }
    } catch (const std::exception& e) {
      Report(tradeapi_diag::E_ERROR, "exception:%s!Thread  no %d", e.what(), worker);
    } catch (...) {
      Report(tradeapi_diag::E_ERROR, "Unknown exception!Thread  no %d", worker);
    }
    {
      CVeltraGuard guard(*m_vecQueueLocks[w]);
      m_vecHandling[w] = nullptr;
    }
  }
}

// Drops the object's queued events and registrations for all its sockets, and waits until no
// worker is handling one of them. It must not be called from a handler of the same object, as it
// would wait for itself.
void CSelectorIo::Forget(CProtocolComm* comm) {
  if (!comm) return;
  for (size_t w = 0; w < m_vecQueueLocks.size(); ++w) {
    for (;;) {
      {
        CVeltraGuard guard(*m_vecQueueLocks[w]);
        std::deque<tagAioEvent>& q = m_vecQueues[w];
        for (auto it = q.begin(); it != q.end();) {
          if (it->pRecord && it->pRecord->pComm == comm) it = q.erase(it);
          else ++it;
        }
        // While a worker is still busy with the object, the queue is scanned again every
        // millisecond, which also catches events queued meanwhile.
        if (m_vecHandling[w] != comm) break;
      }
      usleep(1000);
    }
  }
  // Registrations of the object's sockets left in the maps are dropped too.
  m_csSelector.Lock();
  for (auto* map : {&m_mapRead, &m_mapWrite}) {
    for (auto it = map->begin(); it != map->end();) {
      if (it->second.pRecord && it->second.pRecord->pComm == comm) {
        if (map == &m_mapRead) --m_nReadCount;
        else --m_nWriteCount;
        it = map->erase(it);
      } else {
        ++it;
      }
    }
  }
  m_csSelector.Unlock();
}

void CSelectorIo::Finish() {
  // The reactor is shared by every long connection: each communication
  // object drops its own registrations when it stops (Forget), so finishing
  // one object leaves the others' registrations and the signal socket alone.
}
