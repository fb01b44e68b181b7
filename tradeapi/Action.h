#pragma once
// Lifecycle of the long-connection components (reactor, communication
// object, connector) and the connector thread that opens a long connection.
#include <atomic>
#include <string>
#include <vector>

#include "tradeapi/UtilityBridge.h"
#include "utility/ThreadInferface.h"

// Made (0), initialised (1), started (2), stopped (3), finished (4). A
// stopped component may start again, a finished one be initialised again.
class CAction {
 public:
  enum { ST_MADE = 0, ST_INIT = 1, ST_STARTED = 2, ST_STOPPED = 3, ST_FINISHED = 4 };
  enum { OP_INIT = 1, OP_START = 2, OP_STOP = 3, OP_FINISH = 4 };

  CAction() : m_nState(ST_MADE) {}
  virtual ~CAction() {}
  virtual int Init(CConfig* config) = 0;
  virtual void Finish() = 0;
  virtual int Start() = 0;
  virtual void Stop() = 0;
  // Moves to the operation's state when allowed. Finishing a component that
  // is not stopped calls its Stop first (outside the state lock, so that a
  // thread being joined by Stop may still read the state).
  virtual bool Transit(int operation);
  // One step back: 1->0, 2->1, 3->2, 4->3.
  virtual void Rollback();
  int State() const { return m_nState.load(); }

 protected:
  std::atomic<int> m_nState;
  CVeltraMutex m_csState;
};

class CProtocolCommClient;

struct tagServerAddr {
  std::string strAddress;
  int nPort;
};

// Opens the TCP connection of a long connection on request: tries the
// servers of "ip_port" in turn, with a pause growing 5, 10, ... 30 seconds
// between attempts on a single server, and hands the connected,
// non-blocking socket (or the failure) to its owner's OnConnect.
class CConnector : public CWorkThread, public CAction {
 public:
  explicit CConnector(CProtocolCommClient* owner);
  ~CConnector() override;

  int Init(CConfig* config) override;
  void Finish() override;
  int Start() override;
  void Stop() override;
  // Asks the waiting thread for one connection.
  void NotifyConnect();
  int End() override;
  int ThreadEntry() override;

  const std::vector<tagServerAddr>& Servers() const { return m_vecServers; }

 private:
  // Sleeps up to `ms`, returning early when the thread is being stopped.
  void Nap(int ms);
  std::string CurrentText();

  std::vector<tagServerAddr> m_vecServers;
  std::atomic<unsigned int> m_nCurrent;
  CProtocolCommClient* m_pOwner;
  CCondMutex m_cond;
  CVeltraSem m_semStarted;
  bool m_bRequested;  // a request that came while the thread was not waiting
};
