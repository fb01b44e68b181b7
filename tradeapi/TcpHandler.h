#pragma once
// Length framing of the trading protocol and the application process of a
// long connection.
//
// Every packet starts with a length field. CTcpHandler holds its rule and
// computes a packet's total length from the first bytes; CTcpHandlerLong cuts
// a byte stream into packets; CAppProcess sends packets through its
// communication object and queues what the socket could not take.
#include <deque>
#include <string>

#include "tradeapi/UtilityBridge.h"

class CPacket;
class CProtocolProcess;

// Length rule: width, offset, kind (0 big-endian number, 1 decimal text,
// 2 hexadecimal text), whether the value counts the whole packet, and the
// header length added to a non-zero value that counts only what follows.
struct tagLengthRule {
  int nWidth;
  int nOffset;
  int nKind;
  int nCountsWhole;
  int nHeaderLength;
};

// Largest total packet length accepted.
const unsigned int MAX_PACKET_LENGTH = 83886080u;

class CTcpHandler {
 public:
  CTcpHandler() : m_stRule{0, 0, 0, 0, 0} {}
  virtual ~CTcpHandler() {}
  virtual int InitLength();
  virtual void GetLengthRule(tagLengthRule* rule) = 0;
  // Total length of the packet at the start of `buffer`, or 0 when it cannot
  // be determined. Reads exactly offset + width bytes.
  virtual unsigned int GetPacketLength(const char* buffer);

  // The rule every process of this library uses: eight decimal digits at the
  // start, counting the bytes after them.
  static void StandardRule(tagLengthRule* rule);

 protected:
  tagLengthRule m_stRule;
};

// Receive-buffer descriptor shared with the communication object: it reads
// into buffer + held, at most capacity - held bytes, and raises held.
struct tagRecvBuffer {
  unsigned int nCapacity;
  char* pBuffer;
  unsigned int nHeld;
};

class CTcpHandlerLong : public virtual CTcpHandler {
 public:
  CTcpHandlerLong();
  ~CTcpHandlerLong() override;
  CTcpHandlerLong(const CTcpHandlerLong&) = delete;
  CTcpHandlerLong& operator=(const CTcpHandlerLong&) = delete;

  virtual int OnPacket(const char* data, unsigned int length) = 0;
  // Cuts complete packets out of the receive buffer; 0, or -1 after a length
  // error (the buffer is emptied) or a failing OnPacket.
  int OnRecvTcp();
  // Makes the buffer on first use.
  tagRecvBuffer* RecvBuffer(unsigned int initialCapacity);

 protected:
  tagRecvBuffer m_stRecv;
  unsigned int m_nPacketLength;

 private:
  void Grow(unsigned int from);
  void Discard();
};

// Communication object of a long connection, as far as a process and the
// reactor need it (the implementation is CProtocolCommImp).
struct tagConnection;
class CProtocolComm {
 public:
  virtual ~CProtocolComm() {}
  virtual int SendPacket(CPacket* packet) { return -1; }
  // A packet the process passes up; handed to the bound connection point.
  virtual int OnRecvPacket(CPacket* packet) { return -1; }
  // Begins closing the connection of that process.
  virtual void Close(CProtocolProcess* process) {}
  // The reactor's calls for a write and a read event.
  virtual int OnWritable(tagConnection* record) { return -1; }
  virtual int RecvData(tagConnection* record) { return -1; }
  // Sends once: the count sent, -2 when the socket would block, or another
  // negative error.
  virtual int SendData(CProtocolProcess* process, const char* buffer, int length) = 0;
  // Hands the peer information and one value on to the connection point's
  // manager; -1 where the object has no manager to hand them to.
  virtual int ReportPeer(const std::string& localAddr, int localPort, const std::string& peerAddr, int peerPort,
                         int value) {
    return -1;
  }
};

class CProtocolProcess {
 public:
  virtual ~CProtocolProcess() {}
  virtual int SendPacket(CPacket* packet) = 0;
  virtual void OnClose() = 0;
  virtual int Init(CConfig* config) = 0;
  virtual int OnRecv() = 0;
  virtual int OnHook(int a, int b) = 0;
  virtual tagRecvBuffer* GetRecvBuffer() = 0;
  virtual int OnSend(int unused) = 0;
  virtual void SetComm(CProtocolComm* comm) = 0;
  virtual int GetSocket() = 0;
  virtual void SetSocket(int sock) = 0;
  virtual void SetPeerInfo(const std::string& localAddr, int localPort, const std::string& peerAddr, int peerPort) = 0;
  virtual void GetPeerInfo(std::string& localAddr, int& localPort, std::string& peerAddr, int& peerPort) = 0;
};

// Library-wide heartbeat interval in seconds used by StartTimer (16 at load).
int GetHeartbeatInterval();
void SetHeartbeatInterval(int seconds);

class CAppProcess : public virtual CProtocolProcess {
 public:
  CAppProcess();
  ~CAppProcess() override;
  CAppProcess(const CAppProcess&) = delete;
  CAppProcess& operator=(const CAppProcess&) = delete;

  int SendPacket(CPacket* packet) override;
  int OnSend(int unused) override;
  void SetComm(CProtocolComm* comm) override { m_pComm = comm; }
  int GetSocket() override { return m_nSocket; }
  void SetSocket(int sock) override { m_nSocket = sock; }
  void SetPeerInfo(const std::string& localAddr, int localPort, const std::string& peerAddr, int peerPort) override;
  void GetPeerInfo(std::string& localAddr, int& localPort, std::string& peerAddr, int& peerPort) override;

  // Passes the peer information with `value` to the communication object.
  virtual int ReportPeer(int value);
  // Called by the process timer; the interval may be changed by reference.
  virtual int OnTimer(int& interval) { return 0; }

  int SendData(const char* buffer, int length);
  size_t QueuedCount();
  // Registers the process timer under "PTimer" with the heartbeat interval
  // on the process-wide timer manager; the manager's result.
  int StartTimer();
  void StopTimer();

  class CProcessTimer : public CVeltraTimer {
   public:
    explicit CProcessTimer(CAppProcess* owner) : m_pOwner(owner) {}
    int TimeOut(const std::string& key, unsigned long& interval) override;
    void OnNotify(void* param) override {}
    virtual ~CProcessTimer() {}

   private:
    CAppProcess* m_pOwner;
  };

 protected:
  struct tagQueued {
    char* pBuffer;
    int nLength;
  };

  CProtocolComm* m_pComm;
  std::deque<tagQueued> m_queSend;
  char* m_pRest;
  int m_nRestLength;
  int m_nSocket;
  std::string m_strLocalAddr;
  int m_nLocalPort;
  std::string m_strPeerAddr;
  int m_nPeerPort;
  CProcessTimer m_timer;
  bool m_bTimerStarted;
  CVeltraMutex m_csSend;
  unsigned int m_nOnSendCalls;
};
