#pragma once
// The process of the long broadcast connection and its communication
// object: proxy handshake, broadcast login, heartbeat, and every received
// packet passed up to the broadcast connection point; the "ConState"
// notices tell the client when the link is usable ("1") or lost ("0").
#include <string>
#include <unistd.h>

#include "tradeapi/Diag.h"

#include "tradeapi/Packet.h"
#include "tradeapi/ProtocolComm.h"
#include "tradeapi/TcpHandler.h"

class CAppProcessClient : public virtual CAppProcess {
 public:
  ~CAppProcessClient() override {}
};

class CTcpAppProcessClient : public CAppProcessClient, public virtual CTcpHandlerLong {
 public:
  ~CTcpAppProcessClient() override {}
  virtual int OnConnect() = 0;
};

// Consecutive failed heartbeat sends that close the connection.
const unsigned int HEARTBEAT_FAILURE_LIMIT = 8;
// Seconds after a refused login before the login is sent again.
const int RELOGIN_DELAY_SECONDS = 5;

class CProcessInterfaceYC : public CTcpAppProcessClient {
 public:
  CProcessInterfaceYC();
  ~CProcessInterfaceYC() override;

  virtual unsigned char IsLogin();
  virtual int SendConnectTest();
  virtual int SendConnectTestRsp();
  virtual int SendLogin();
  virtual int OnRspLogin(CBroadcastPacket& packet);

  int SendPacket(CPacket* packet) override;
  void OnClose() override;
  int Init(CConfig* config) override;
  int OnRecv() override { return OnRecvTcp(); }
  int OnHook(int, int) override { return 0; }
  tagRecvBuffer* GetRecvBuffer() override { return RecvBuffer(20480); }
  int OnSend(int unused) override;
  int OnTimer(int& interval) override;
  int OnConnect() override;
  void GetLengthRule(tagLengthRule* rule) override { StandardRule(rule); }
  int OnPacket(const char* data, unsigned int length) override;

  // Opens the tunnel through the configured proxy on the connected socket
  // and consumes the proxy's replies; 0 when no proxy is used or the tunnel
  // stands.
  int ProxyHandshake();
  int ProxyType() const { return m_nProxyType; }
  void NotifyConState(const char* value);
  unsigned int HeartbeatFailures();

  // The login's random key: nine random decimal digits as a number.
  static std::string RandomKey();

 private:
  int SendFrame(CBroadcastPacket& packet);

  std::string m_strTargetAddr;
  int m_nTargetPort;
  int m_nProxyType;
  std::string m_strProxyAddr;
  int m_nProxyPort;
  std::string m_strProxyUser;
  std::string m_strProxyPassword;
  int m_nHasCredentials;
  std::atomic<unsigned char> m_bLogin;
  CConfig* m_pConfig;
  // Timer ticks since the last packet; every packet sets it to 0 without a
  // lock, the timer reads and counts it under the send lock.
  std::atomic<unsigned int> m_nTicks;
  unsigned int m_nFailures;
  // Seconds of quiet timer ticks since the server refused the login; -1
  // while no refusal is pending.
  int m_nRefusedSeconds;
  std::string m_strUserType;
  std::string m_strUserId;
};

template <class T>
class CProtocolCommClientImp : public CProtocolCommClient {
 public:
  CProtocolCommClientImp() : m_pProcess(nullptr) {}
  ~CProtocolCommClientImp() override {
    Finish();
    CVeltraGuard guard(m_csProcess);
    delete m_pProcess;
    m_pProcess = nullptr;
  }

  void Finish() override {
    if (State() == ST_FINISHED) return;
    if (State() != ST_STOPPED) Stop();
    {
      CVeltraGuard guard(m_csProcess);
      delete m_pProcess;
      m_pProcess = nullptr;
    }
    CProtocolCommClient::Finish();
  }

  void Stop() override {
    if (State() != ST_STARTED) return;
    CProtocolCommClient::Stop();
  }

  int SendPacket(CPacket* packet) override {
    if (ConnState() != CONNECTED) {
      tradeapi_diag::Report(tradeapi_diag::E_SYSINFO, "Connetion has not been established!");
      return -1;
    }
    CVeltraGuard guard(m_csProcess);
    return m_pProcess ? m_pProcess->SendPacket(packet) : -1;
  }

  int OnConnect(int sock, const std::string& localAddr, int localPort, const std::string& peerAddr, int peerPort,
                int failure) override {
    if (State() != ST_STARTED) {
      tradeapi_diag::Report(tradeapi_diag::E_SYSINFO, "OnConnect but stopped!");
      if (failure == 0 && sock >= 0) ::close(sock);
      return 0;
    }
    if (failure == 0) {
      m_csProcess.Lock();
      if (!m_pProcess) m_pProcess = new T;
      T* process = m_pProcess;
      m_csProcess.Unlock();
      process->SetSocket(sock);
      process->SetPeerInfo(localAddr, localPort, peerAddr, peerPort);
      process->SetComm(this);
      process->Init(m_pConfig);
      // Through a proxy the tunnel is opened and its replies consumed before
      // the socket is watched, so that none of them reach the framing. A
      // failed tunnel is closed like a broken connection (and retried).
      if (process->ProxyHandshake() != 0) {
        if (RegisterAio(process, false) != 0) {
          ::close(sock);
          return -1;
        }
        Close(process);
        CProtocolCommClient::OnConnect(sock, localAddr, localPort, peerAddr, peerPort, -1);
        return 0;
      }
      if (RegisterAio(process) != 0) {
        ::close(sock);
        return -1;
      }
      CProtocolCommClient::OnConnect(sock, localAddr, localPort, peerAddr, peerPort, failure);
      process->OnConnect();
      return 0;
    }
    CProtocolCommClient::OnConnect(sock, localAddr, localPort, peerAddr, peerPort, failure);
    return 0;
  }

  CAio* CreateAio() override;

  void CloseProcess(CProtocolProcess* process) override {
    T* p = dynamic_cast<T*>(process);
    if (!p) {
      tradeapi_diag::Report(tradeapi_diag::E_ERROR, "ProtocolProcess is 0");
      return;
    }
    m_nConnState.store(NOT_CONNECTED);
    p->OnClose();
    if (State() == ST_STARTED && m_pConnector) m_pConnector->NotifyConnect();
  }

  T* Process() {
    CVeltraGuard guard(m_csProcess);
    return m_pProcess;
  }

 private:
  T* m_pProcess;
  CVeltraMutex m_csProcess;
};

template <class T>
CAio* CProtocolCommClientImp<T>::CreateAio() {
  return CSelectorIo::Instance();
}
