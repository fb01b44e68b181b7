#pragma once
// Connection points: one per interface, each knowing the server, port and
// proxy to use. Short points run one request and reply per exchange in the
// caller's thread; the broadcast point keeps the long connection through its
// communication object. CCommHandler owns the points, the server table and
// the session values, moves the points to the next server row after a failed
// exchange, and passes broadcast packets to the receivers.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "tradeapi/BroadcastProcess.h"
#include "tradeapi/NestedMsg.h"
#include "tradeapi/Packet.h"
#include "tradeapi/ShortProcess.h"
#include "tradeapi/TcpShortComm.h"

class CNexloBroadcast;

class CConnectPointManager {
 public:
  virtual ~CConnectPointManager() {}
  virtual int Forward(CPacket* packet, int& pointId) = 0;
};

// The four notification hooks a communication object reports through.
class CProtocolCpMgr : public virtual CConnectPointManager {
 public:
  virtual int OnPointHook(int pointId) { return pointId > 4 ? -1 : 0; }
  virtual int OnPointConnect(int pointId, int sock, const std::string& localAddr, int localPort,
                             const std::string& peerAddr, int peerPort, int failure) {
    return 0;
  }
  virtual int OnPointReport(int pointId, const std::string& localAddr, int localPort, const std::string& peerAddr,
                            int peerPort, int value) {
    return 0;
  }
  virtual int OnPointClosed(int pointId, const std::string& localAddr, int localPort, const std::string& peerAddr,
                            int peerPort) {
    return pointId > 4 ? -1 : 0;
  }
};

class CPacketReceiver {
 public:
  virtual ~CPacketReceiver() {}
  virtual void OnPacket(CPacket* packet) = 0;
};

// Hands every broadcast to the registered client object as text.
class CBroadcastReceiver : public CPacketReceiver {
 public:
  CBroadcastReceiver() : m_pTarget(nullptr) {}
  void OnPacket(CPacket* packet) override;
  void Regist(CNexloBroadcast* target) { m_pTarget.store(target); }
  CNexloBroadcast* Target() const { return m_pTarget.load(); }
  static CBroadcastReceiver& Instance();

 private:
  std::atomic<CNexloBroadcast*> m_pTarget;
};

class CConnectPointSync {
 public:
  virtual ~CConnectPointSync() {}
  virtual int Init(CConfig* config) = 0;
  virtual void Close() = 0;
  virtual int SendRecv(CPacket& request, CPacket& reply, int timeoutSeconds) = 0;
  virtual void SetProxy(int kind, const std::string& address, int port, const std::string& user,
                        const std::string& password) = 0;
  // Moves the point to another server; waits for an exchange in flight.
  virtual void SetServer(const std::string& address, int port) = 0;
  virtual std::string ServerText() = 0;
};

template <class T>
class CTcpShortCpCli : public CConnectPointSync {
 public:
  CTcpShortCpCli() : m_pProcess(nullptr), m_pConfig(nullptr) {}
  ~CTcpShortCpCli() override { Close(); }

  int Init(CConfig* config) override {
    CVeltraGuard guard(m_csExchange);
    m_pConfig = config;
    if (m_comm.Init(config) != 0) return -1;
    delete m_pProcess;
    m_pProcess = new T;
    m_pProcess->Init(config);
    m_pProcess->SetComm(&m_comm);
    return 0;
  }

  void Close() override {
    CVeltraGuard guard(m_csExchange);
    m_comm.Close();
    delete m_pProcess;
    m_pProcess = nullptr;
  }

  // One exchange: connect (to the proxy, then through its tunnel, or
  // straight), send and collect the reply, close. 0, -1 no connection, -2
  // the exchange failed.
  int SendRecv(CPacket& request, CPacket& reply, int timeoutSeconds) override {
    CVeltraGuard guard(m_csExchange);
    int rc;
    if (m_comm.ProxyKind() != CTcpShortComm::PROXY_NONE) {
      rc = m_comm.Connect(m_comm.ProxyAddress(), m_comm.ProxyPort(), timeoutSeconds);
      if (rc == 0 && m_comm.ProxyHandshake(timeoutSeconds) != 0) rc = -1;
    } else {
      rc = m_comm.Connect(m_comm.ServerAddress(), m_comm.ServerPort(), timeoutSeconds);
    }
    if (rc != 0 || !m_pProcess) {
      m_comm.Close();
      return -1;
    }
    rc = m_pProcess->SendPacket(request, reply, timeoutSeconds);
    m_comm.Close();
    return rc == 0 ? 0 : -2;
  }

  void SetProxy(int kind, const std::string& address, int port, const std::string& user,
                const std::string& password) override {
    CVeltraGuard guard(m_csExchange);
    m_comm.SetProxy(kind, address, port, user, password);
  }

  void SetServer(const std::string& address, int port) override {
    CVeltraGuard guard(m_csExchange);
    m_comm.SetServer(address, port);
  }

  std::string ServerText() override {
    CVeltraGuard guard(m_csExchange);
    return m_comm.ServerAddress() + ":" + std::to_string(m_comm.ServerPort());
  }
  // A configuration made for this point alone lives as long as the point.
  void OwnConfig(CConfigImpl* config) { m_pOwned.reset(config); }

 private:
  std::unique_ptr<CConfigImpl> m_pOwned;
  T* m_pProcess;
  CConfig* m_pConfig;
  CTcpShortComm m_comm;
  CVeltraMutex m_csExchange;
};

class CConnectPointAsyn {
 public:
  virtual ~CConnectPointAsyn() {}
};

class CProtocolConnectPoint : public CConnectPointAsyn {
 public:
  CProtocolConnectPoint()
      : m_pManager(nullptr), m_nPointId(-1), m_pComm(nullptr), m_pConfig(nullptr), m_nUp(0), m_nSent(0) {}
  ~CProtocolConnectPoint() override {}

  virtual int Init(CConfig* config);
  virtual int Start();
  virtual int Stop();
  virtual int Finish();
  virtual int OnRecvPacket(CPacket* packet);
  virtual int SendPacket(CPacket* packet);
  virtual void Bind(CProtocolCpMgr* manager, int& pointId);
  virtual CProtocolCommImp* CreateComm() = 0;
  virtual void DestroyComm(CProtocolCommImp* comm) = 0;

  CProtocolCpMgr* Manager() const { return m_pManager; }
  int PointId() const { return m_nPointId; }
  long PacketsUp() const { return m_nUp.load(); }

 protected:
  CProtocolCpMgr* m_pManager;
  int m_nPointId;
  CProtocolCommImp* m_pComm;
  CConfig* m_pConfig;
  std::atomic<long> m_nUp;
  std::atomic<long> m_nSent;
};

class CProtocolConnectPointClient : public CProtocolConnectPoint {};

template <class T>
class CProtocolCpCli : public CProtocolConnectPointClient {
 public:
  ~CProtocolCpCli() override { Finish(); }
  CProtocolCommImp* CreateComm() override { return new CProtocolCommClientImp<T>; }
  void DestroyComm(CProtocolCommImp* comm) override { delete comm; }
  CProtocolCommClientImp<T>* Comm() { return static_cast<CProtocolCommClientImp<T>*>(m_pComm); }
};

typedef CProtocolCpCli<CProcessInterfaceYC> CBroadcastPoint;

class CCommHandler : public CProtocolCpMgr {
 public:
  static CCommHandler& Instance();

  int BuildAuthPoint(const std::string& address, const std::string& port);
  int BuildTradePoints();
  int BuildQueryPoint();
  int BuildRiskPoint();
  int OpenBroadcast();
  void LoadServerTable(HashtableMsg table);
  void SwitchServer();
  void AddReceiver(CPacketReceiver* receiver);
  int Forward(CPacket* packet, int& pointId) override;

  // The point of an interface (1 authentication, 2 trade, 3 query, 4 risk),
  // or null.
  std::shared_ptr<CConnectPointSync> Point(int iface);
  std::shared_ptr<CConnectPointSync> SecondTradePoint();

  void SetProxy(int type, const std::string& address, int port, const std::string& user, const std::string& password);
  void SetSession(const std::string& id, const std::string& key);
  // The user id the broadcast login sends; a running broadcast link takes it
  // at its next connection.
  void SetLoginUser(const std::string& userId);
  std::string LoginUser();

  int CurrentRow();
  int RiskRow();
  unsigned int RowCount();
  HashtableMsg Table();
  CBroadcastPoint* BroadcastPoint() { return m_pBroadcast; }
  CConfig* BroadcastConfig() { return m_pBroadcastConfig.get(); }

  // Stops the broadcast connection and the reactor threads (library unload).
  void Shutdown();

 private:
  CCommHandler();
  template <class T>
  std::shared_ptr<CConnectPointSync> MakeShort(CConfig* config);
  std::map<std::string, std::string> Row(int row);
  void CloseBroadcast();

  CVeltraMutex m_csHandler;
  CBroadcastPoint* m_pBroadcast;
  std::unique_ptr<CConfigImpl> m_pBroadcastConfig;
  std::shared_ptr<CConnectPointSync> m_pAuth, m_pTrade, m_pTrade2, m_pQuery, m_pRisk;
  int m_nRiskRow;
  int m_nCurrentRow;
  // Replaced as a whole when a receiver is added (see AddReceiver).
  std::shared_ptr<const std::vector<CPacketReceiver*>> m_vecReceivers;
  std::string m_strTargetAddr;
  int m_nTargetPort;
  CConfigImpl m_store;
  std::string m_strSessionId, m_strSessionKey;
  HashtableMsg m_table;
  int m_nProxyType;
  std::string m_strProxyAddr;
  int m_nProxyPort;
  std::string m_strProxyUser, m_strProxyPassword;
  std::string m_strLoginUser;
};
