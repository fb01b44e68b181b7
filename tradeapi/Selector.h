#pragma once
// The process-wide reactor of the long connections: one thread waits on
// every registered socket and hands each ready socket to one of a pool of
// worker threads, which call the socket's communication object. A
// registration fires once; the communication object registers again when it
// wants the next event.
//
// The wait is the kernel's wait set (epoll) with one-shot registrations: a
// socket registered from any thread is watched at once, in the wait already
// under way, so a worker that has read a socket dry registers it again
// without waking the reactor. A one-byte datagram on the reactor's own
// loopback socket wakes the wait to end it. The number of registrations per
// kind keeps its limit of 64; descriptors of any number are safe.
#include <deque>
#include <map>
#include <vector>

#include "tradeapi/Action.h"
#include "tradeapi/UtilityBridge.h"
#include "utility/Singleton.h"
#include "utility/ThreadInferface.h"

class CProtocolProcess;
class CProtocolComm;

// One registered connection.
struct tagConnection {
  CProtocolProcess* pProcess;
  CProtocolComm* pComm;
  int nSocket;
};

struct tagAioEvent {
  enum { READ = 0, WRITE = 1 };
  int nSocket;
  int nKind;
  tagConnection* pRecord;  // null for the reactor's own signal socket
};

class CAio : public virtual CAction {
 public:
  CAio() {}
  ~CAio() override;
  virtual int Register(const tagAioEvent& event) = 0;
  virtual void UnregisterEvent(const tagAioEvent& event) { Unregister(event.nSocket); }
  virtual void Unregister(int sock) = 0;
  // Drops every queued event of the object and waits until no worker is
  // inside one of its handlers; afterwards nothing calls the object.
  virtual void Forget(CProtocolComm* comm) {}

  // Records are recycled: the oldest free one, or a new one.
  tagConnection* GetRecord();
  void PutRecord(tagConnection* record);

 private:
  std::deque<tagConnection*> m_queFree;
  CVeltraMutex m_csPool;
};

class CSelectorIo;

class CSelectorWorker : public CWorkThread {
 public:
  CSelectorWorker(int number, CSelectorIo* owner) : m_nNumber(number), m_pOwner(owner) {}
  int ThreadEntry() override;
  int End() override;
  void Wake();

 private:
  int m_nNumber;
  CSelectorIo* m_pOwner;
  CCondMutex m_cond;
};

class CSelector : public CWorkThread, public CAio {
 public:
  enum { MAX_FDS = 64 };
  CSelector();
  ~CSelector() override;

  int Init(CConfig* config) override;
  void Finish() override;
  int Start() override;
  void Stop() override;
  int Register(const tagAioEvent& event) override;
  void Unregister(int sock) override;
  void Signal();

  int ThreadEntry() override;
  int End() override;

  virtual void Handle(int worker) = 0;
  virtual void Dispatch(const tagAioEvent& event) = 0;
  virtual int UdpSocket(int& port, int& sock) = 0;

  int WorkerCount() const { return m_nWorkers; }
  int SignalPort() const { return m_nSignalPort; }
  // Ends the reactor and worker threads and closes both sockets (at unload).
  void Shutdown();

 protected:
  // Watches the socket for the kinds it is registered for (under the
  // selector lock).
  void Arm(int sock);

  CConfig* m_pConfig;
  int m_nWorkers;
  std::vector<CSelectorWorker*> m_vecWorkers;
  std::vector<CVeltraMutex*> m_vecQueueLocks;
  std::vector<std::deque<tagAioEvent>> m_vecQueues;
  std::vector<CProtocolComm*> m_vecHandling;  // per worker, under its queue lock
  int m_nNextWorker;
  int m_nReadCount, m_nWriteCount;
  std::map<int, tagAioEvent> m_mapRead, m_mapWrite;
  CCondMutex m_csSelector;
  int m_nSignalSocket;
  int m_nSignalPort;
  int m_nSendSocket;
  CVeltraMutex m_csSend;
  // The kernel's wait set of the registered sockets (epoll).
  int m_nWaitSet;
  bool m_bThreads;
};

class CSelectorIo : public CSelector, public CSingleton<CSelectorIo> {
  friend class CSingleton<CSelectorIo>;

 public:
  void Handle(int worker) override;
  void Dispatch(const tagAioEvent& event) override;
  int UdpSocket(int& port, int& sock) override;
  void Finish() override;
  void Forget(CProtocolComm* comm) override;
  bool HasQueued(int worker);

 protected:
  CSelectorIo() {}
  ~CSelectorIo() override { Shutdown(); }
};
