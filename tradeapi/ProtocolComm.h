#pragma once
// Communication object of a long connection: owns the connector thread,
// registers the connected socket and its process with the reactor, reads
// arriving bytes into the process's buffer, sends on its behalf, closes
// broken connections (handled by its close worker about 4 seconds later)
// and asks the connector for a new connection after a close.
#include <atomic>
#include <deque>
#include <map>
#include <string>

#include "tradeapi/Action.h"
#include "tradeapi/Selector.h"
#include "tradeapi/TcpHandler.h"

class CProtocolConnectPoint;

class CProtocolCommImp : public CProtocolComm, public CAction {
 public:
  CProtocolCommImp();
  ~CProtocolCommImp() override;

  int Init(CConfig* config) override;
  void Finish() override;
  int Start() override;
  void Stop() override;

  int SendPacket(CPacket* packet) override = 0;
  int OnRecvPacket(CPacket* packet) override;
  void Close(CProtocolProcess* process) override;
  int OnWritable(tagConnection* record) override;
  int SendData(CProtocolProcess* process, const char* buffer, int length) override;
  int RecvData(tagConnection* record) override;
  virtual CProtocolConnectPoint* Bind(CProtocolConnectPoint* point);
  int ReportPeer(const std::string& localAddr, int localPort, const std::string& peerAddr, int peerPort,
                 int value) override;
  virtual CAio* CreateAio() = 0;
  virtual void CloseProcess(CProtocolProcess* process) = 0;
  virtual int ReportClosed(const std::string& localAddr, int localPort, const std::string& peerAddr, int peerPort);

  // Registers the process's socket for reading (watch) or only records it.
  int RegisterAio(CProtocolProcess* process, bool watch = true);
  size_t ConnectionCount();

 protected:
  // The handling of a closed connection (on the close worker).
  void Handle(tagConnection* record);

  class CProtocolCommWorker : public CWorkThread {
   public:
    explicit CProtocolCommWorker(CProtocolCommImp* owner) : m_pOwner(owner) {}
    int ThreadEntry() override;
    int End() override;
    void Queue(tagConnection* record);

   private:
    struct tagEntry {
      long long llQueued;
      tagConnection* pRecord;
    };
    CProtocolCommImp* m_pOwner;
    std::deque<tagEntry> m_queEntries;
    CCondMutex m_cond;
  };

  CAio* m_pAio;
  CProtocolConnectPoint* m_pPoint;
  CProtocolCommWorker m_worker;
  std::map<int, tagConnection*> m_mapConnections;
  CVeltraMutex m_csConnections;
};

class CConnector;

class CProtocolCommClient : public CProtocolCommImp {
 public:
  enum { CONNECTED = 1, NOT_CONNECTED = 2 };
  CProtocolCommClient();
  ~CProtocolCommClient() override;

  int Init(CConfig* config) override;
  int Start() override;
  void Stop() override;
  void Finish() override;
  virtual int OnConnect(int sock, const std::string& localAddr, int localPort, const std::string& peerAddr,
                        int peerPort, int failure);
  int ConnState() const { return m_nConnState.load(); }
  CConnector* Connector() { return m_pConnector; }

 protected:
  CConfig* m_pConfig;
  std::atomic<int> m_nConnState;
  CConnector* m_pConnector;
};

// Seconds a closed connection waits before it is handled.
const int CLOSE_DELAY_SECONDS = 4;
