/*
 * Ties sockets to their processes and runs each connection from registration to close. A record
 * per socket sits in m_mapConnections under m_csConnections, and sending, re-registering and
 * closing all check or change that map under the lock. Reactor workers call RecvData and
 * OnWritable with the record. Close only takes the record out of the map and queues it; the close
 * worker later releases the socket, the process and the record. The client class adds a connector
 * thread and lets Transit decide whether Init, Start, Stop and Finish may run.
 */
#include "tradeapi/ProtocolComm.h"

#include <cerrno>
#include <chrono>
#include <exception>
#include <sys/socket.h>
#include <unistd.h>

#include "tradeapi/ConnectPoint.h"
#include "tradeapi/Diag.h"

using tradeapi_diag::Report;

namespace {
// The steady clock keeps the close delay unaffected by changes of the system time.
long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

// ------------------------------------------------------------ CProtocolCommImp

CProtocolCommImp::CProtocolCommImp() : m_pAio(nullptr), m_pPoint(nullptr), m_worker(this) {}

CProtocolCommImp::~CProtocolCommImp() {
  if (m_worker.IsWorking()) m_worker.EndThread();
}

int CProtocolCommImp::Init(CConfig* config) {
  m_pAio = CreateAio();
  if (!m_pAio) {
    Report(tradeapi_diag::E_CRITICAL, "No mem");
    return -1;
  }
  m_pAio->Init(config);
  return 0;
}

int CProtocolCommImp::Start() {
  if (m_pAio) m_pAio->Start();
  m_worker.BeginThread();
  return 0;
}

void CProtocolCommImp::Finish() {
  if (m_pAio) m_pAio->Finish();
}

// Swapping the map out under the lock makes every later SendData and Close find nothing, so each
// record belongs either to this call or to the close worker, not to both.
void CProtocolCommImp::Stop() {
  std::map<int, tagConnection*> open;
  {
    CVeltraGuard guard(m_csConnections);
    open.swap(m_mapConnections);
  }
  for (auto& e : open) {
    if (m_pAio) m_pAio->Unregister(e.first);
  }
  // No worker may be inside this object's handlers once the sockets close.
  if (m_pAio) m_pAio->Forget(this);
  for (auto& e : open) {
    {
      CVeltraGuard guard(m_csConnections);
      ::close(e.first);
    }
    // PutRecord clears pProcess, so the pointer is taken first.
    CProtocolProcess* process = e.second->pProcess;
    if (m_pAio) m_pAio->PutRecord(e.second);
    CloseProcess(process);
  }
  if (m_pAio) {
    Report(tradeapi_diag::E_SYSINFO, "Stop ReadWriteAio");
    m_pAio->Stop();
  }
  // Ended last: the worker handles what is still queued on its way out.
  m_worker.EndThread();
}

// Connections waiting for the close worker are not counted, since Close has already taken them out
// of the map.
size_t CProtocolCommImp::ConnectionCount() {
  CVeltraGuard guard(m_csConnections);
  return m_mapConnections.size();
}

int CProtocolCommImp::OnRecvPacket(CPacket* packet) {
  if (!m_pPoint) return -1;
  return m_pPoint->OnRecvPacket(packet);
}

// A null point is refused and leaves an earlier binding in place.
CProtocolConnectPoint* CProtocolCommImp::Bind(CProtocolConnectPoint* point) {
  if (!point) {
    Report(tradeapi_diag::E_ERROR, "cast CProtocolConnectPoint null");
    return nullptr;
  }
  m_pPoint = point;
  return point;
}

int CProtocolCommImp::ReportPeer(const std::string& localAddr, int localPort, const std::string& peerAddr, int peerPort,
                                 int value) {
  if (!m_pPoint || !m_pPoint->Manager()) return -1;
  return m_pPoint->Manager()->OnPointReport(m_pPoint->PointId(), localAddr, localPort, peerAddr, peerPort, value);
}

int CProtocolCommImp::ReportClosed(const std::string& localAddr, int localPort, const std::string& peerAddr,
                                   int peerPort) {
  if (!m_pPoint || !m_pPoint->Manager()) return -1;
  return m_pPoint->Manager()->OnPointClosed(m_pPoint->PointId(), localAddr, localPort, peerAddr, peerPort);
}

// Returns 0 once the socket is recorded and, with watch, registered for reading. On failure the
// map entry is undone and the record goes back to the pool, but the process is left to the caller.
int CProtocolCommImp::RegisterAio(CProtocolProcess* process, bool watch) {
  if (!m_pAio || !process) return -1;
  tagConnection* record = m_pAio->GetRecord();
  if (!record) {
    Report(tradeapi_diag::E_CRITICAL, "No mem");
    return -1;
  }
  record->pProcess = process;
  record->pComm = this;
  record->nSocket = process->GetSocket();
  // Recorded before the reactor can report the first event for it.
  {
    CVeltraGuard guard(m_csConnections);
    m_mapConnections[record->nSocket] = record;
  }
  if (!watch || m_pAio->Register(tagAioEvent{record->nSocket, tagAioEvent::READ, record}) == 0) return 0;
  std::string la, pa;
  int lp = 0, pp = 0;
  process->GetPeerInfo(la, lp, pa, pp);
  Report(tradeapi_diag::E_ERROR, "Register %d fail!%s:%d-%s:%d", record->nSocket, la.c_str(), lp, pa.c_str(), pp);
  {
    CVeltraGuard guard(m_csConnections);
    m_mapConnections.erase(record->nSocket);
  }
  m_pAio->PutRecord(record);
  return -1;
}

int CProtocolCommImp::OnWritable(tagConnection* record) {
  if (!record || !record->pProcess) return -1;
  return record->pProcess->OnSend(0);
}

// Returns the bytes sent, -2 when the socket would block, and -1 when it is not registered here or
// the send failed. After -2 or a short send, writing is watched and the rest stays with the
// caller: if 60 of 100 bytes go out, the result is 60 and the other 40 must be sent from OnSend.
int CProtocolCommImp::SendData(CProtocolProcess* process, const char* buffer, int length) {
  if (!process) return -1;
  const int sock = process->GetSocket();
  ssize_t sent;
  int error = 0;
  {
    // The socket is sent on only while it is registered here; the close
    // handling removes it and closes it under the same lock, so no send can
    // reach a closed (or reused) descriptor.
    CVeltraGuard guard(m_csConnections);
    auto it = m_mapConnections.find(sock);
    // The descriptor number alone is not enough, as it may by now belong to another process's
    // connection.
    if (it == m_mapConnections.end() || it->second->pProcess != process) return -1;
    do {
      // MSG_NOSIGNAL turns a send to a closed peer into an error instead of SIGPIPE; MSG_DONTWAIT
      // keeps the lock from being held by a blocking send.
      sent = ::send(sock, buffer, static_cast<size_t>(length), MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (sent < 0 && errno == EINTR);
    // Saved at once, because the calls below may change errno.
    error = errno;
    if (sent == length) return static_cast<int>(sent);
    if ((sent < 0 && (error == EAGAIN || error == EWOULDBLOCK)) || sent > 0) {
      if (m_pAio) m_pAio->Register(tagAioEvent{sock, tagAioEvent::WRITE, it->second});
      if (sent < 0) return -2;
      Report(tradeapi_diag::E_ERROR, "socket:%d:%s", sock, "not all data sended");
      return static_cast<int>(sent);
    }
  }
  Report(tradeapi_diag::E_ERROR, "socket:%d:sended err: %d:error code: %d", sock, static_cast<int>(sent), error);
  Close(process);
  return sent < 0 ? -1 : 0;
}

// Reads until the socket is drained. The reactor removed the read registration before handing the
// event over, so no second read event can arrive until this method registers the socket again.
int CProtocolCommImp::RecvData(tagConnection* record) {
  if (!record || !record->pProcess) return -1;
  CProtocolProcess* process = record->pProcess;
  for (;;) {
    tagRecvBuffer* buf = process->GetRecvBuffer();
    // OnRecv has to free space in the buffer. With no room left, recv would be asked for zero
    // bytes and its 0 would look like a close by the peer.
    if (!buf || buf->nHeld >= buf->nCapacity) {
      Report(tradeapi_diag::E_ERROR, "Recv error: %d", 0);
      Close(process);
      return 0;
    }
    ssize_t got = ::recv(record->nSocket, buf->pBuffer + buf->nHeld, buf->nCapacity - buf->nHeld, MSG_DONTWAIT);
    if (got > 0) {
      buf->nHeld += static_cast<unsigned int>(got);
      process->OnRecv();
      continue;
    }
    if (got == 0) {
      Close(process);
      return 0;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // OnRecv or another thread may have closed the connection meanwhile. Checking and
      // registering under one lock keeps a removed record from being watched again.
      CVeltraGuard guard(m_csConnections);
      auto it = m_mapConnections.find(record->nSocket);
      if (it != m_mapConnections.end() && it->second == record && m_pAio)
        m_pAio->Register(tagAioEvent{record->nSocket, tagAioEvent::READ, record});
      return 0;
    }
    Report(tradeapi_diag::E_ERROR, "Recv error: %d", errno);
    Close(process);
    return 0;
  }
}

// Repeated calls are harmless: only the call that finds the record queues it. The work is left to
// another thread because this may run inside a reactor handler, and Forget, which Handle calls,
// waits for such handlers to return.
void CProtocolCommImp::Close(CProtocolProcess* process) {
  tagConnection* found = nullptr;
  {
    CVeltraGuard guard(m_csConnections);
    for (auto it = m_mapConnections.begin(); it != m_mapConnections.end(); ++it) {
      if (it->second->pProcess == process) {
        found = it->second;
        m_mapConnections.erase(it);
        break;
      }
    }
  }
  if (found) m_worker.Queue(found);
}

void CProtocolCommImp::Handle(tagConnection* record) {
  if (m_pAio) {
    m_pAio->Unregister(record->nSocket);
    // A worker still reading the old socket finishes before it closes.
    m_pAio->Forget(this);
  }
  {
    CVeltraGuard guard(m_csConnections);
    ::close(record->nSocket);
  }
  std::string la, pa;
  int lp = 0, pp = 0;
  // The addresses are read before CloseProcess, while the process can still be asked.
  if (record->pProcess) record->pProcess->GetPeerInfo(la, lp, pa, pp);
  CloseProcess(record->pProcess);
  ReportClosed(la, lp, pa, pp);
  if (m_pAio) m_pAio->PutRecord(record);
}

void CProtocolCommImp::CProtocolCommWorker::Queue(tagConnection* record) {
  m_cond.Lock();
  m_queEntries.push_back(tagEntry{NowMs(), record});
  m_cond.Signal();
  m_cond.Unlock();
}

int CProtocolCommImp::CProtocolCommWorker::ThreadEntry() {
  try {
    m_cond.Lock();
    while (!IsStopping()) {
      while (m_queEntries.empty() && !IsStopping()) m_cond.Wait();
      if (IsStopping()) break;
      tagEntry entry = m_queEntries.front();
      m_queEntries.pop_front();
      m_cond.Unlock();
      // All entries wait equally long and are queued in time order, so the front one is due first.
      // One queued at 10000 ms is handled from 14000 ms on, or at once when stopping.
      long long due = entry.llQueued + CLOSE_DELAY_SECONDS * 1000LL;
      while (NowMs() < due && !IsStopping()) usleep(20 * 1000);
      // Caught here so that one failing record does not end the worker and strand the later ones.
      try {
        m_pOwner->Handle(entry.pRecord);
      } catch (...) {
        Report(tradeapi_diag::E_ERROR, "Unknown exception!");
      }
      m_cond.Lock();
    }
    // Stopping: whatever is still queued is handled at once.
    while (!m_queEntries.empty()) {
      tagEntry entry = m_queEntries.front();
      m_queEntries.pop_front();
      try {
        m_pOwner->Handle(entry.pRecord);
      } catch (...) {
        Report(tradeapi_diag::E_ERROR, "Unknown exception!");
      }
    }
    m_cond.Unlock();
  } catch (const std::exception& e) {
    Report(tradeapi_diag::E_ERROR, "exception:%s!", e.what());
    return -1;
  } catch (...) {
    Report(tradeapi_diag::E_ERROR, "Unknown exception!");
    return -1;
  }
  Report(tradeapi_diag::E_SYSINFO, "ProtocolThread exit!");
  return 0;
}

int CProtocolCommImp::CProtocolCommWorker::End() {
  // Signalling under the lock keeps the wake-up from falling between the loop's test of IsStopping
  // and its wait.
  m_cond.Lock();
  m_cond.SignalAll();
  m_cond.Unlock();
  Wait();
  return 0;
}

// --------------------------------------------------------- CProtocolCommClient

CProtocolCommClient::CProtocolCommClient() : m_pConfig(nullptr), m_nConnState(NOT_CONNECTED), m_pConnector(nullptr) {}

CProtocolCommClient::~CProtocolCommClient() {
  // Derived objects finish in their own destructors; this is the last guard.
  if (m_pConnector) {
    m_pConnector->Finish();
    delete m_pConnector;
    m_pConnector = nullptr;
  }
}

int CProtocolCommClient::Init(CConfig* config) {
  if (!Transit(OP_INIT)) return -1;
  m_pConfig = config;
  if (!m_pConnector) m_pConnector = new CConnector(this);
  m_pConnector->Init(config);
  return CProtocolCommImp::Init(config);
}

int CProtocolCommClient::Start() {
  if (!m_pConnector || !Transit(OP_START)) return -1;
  // The close worker runs before the first connection can close.
  CProtocolCommImp::Start();
  m_pConnector->Start();
  m_pConnector->NotifyConnect();
  return 0;
}

void CProtocolCommClient::Stop() {
  if (!Transit(OP_STOP) || !m_pConnector) return;
  Report(tradeapi_diag::E_SYSINFO, "Stop Connetor");
  // The connector stops first, before the base class empties the connection map.
  m_pConnector->Stop();
  CProtocolCommImp::Stop();
}

void CProtocolCommClient::Finish() {
  if (!Transit(OP_FINISH)) return;
  if (m_pConnector) {
    m_pConnector->Finish();
    delete m_pConnector;
    m_pConnector = nullptr;
  }
  CProtocolCommImp::Finish();
}

int CProtocolCommClient::OnConnect(int sock, const std::string& localAddr, int localPort, const std::string& peerAddr,
                                   int peerPort, int failure) {
  // Stored before the manager is told, so a handler that asks ConnState sees the new state.
  m_nConnState.store(failure != 0 ? NOT_CONNECTED : CONNECTED);
  CProtocolConnectPointClient* point = dynamic_cast<CProtocolConnectPointClient*>(m_pPoint);
  if (!point) {
    Report(tradeapi_diag::E_ERROR, "cast CProtocolConnectPointClient null");
    return -1;
  }
  if (!point->Manager()) return -1;
  return point->Manager()->OnPointConnect(point->PointId(), sock, localAddr, localPort, peerAddr, peerPort, failure);
}
