/*
 * Cuts a received byte stream into packets by a configurable length field, and holds back outgoing
 * bytes that the connection does not take at once. InitLength has to store the rule before
 * GetPacketLength or OnRecvTcp uses it. Received bytes gather in the buffer given out by
 * RecvBuffer, and OnRecvTcp passes each complete packet to OnPacket. On the sending side,
 * SendPacket and SendData leave unsent bytes in m_pRest and m_queSend, which OnSend drains later;
 * m_csSend guards both.
 */
#include "tradeapi/TcpHandler.h"

#include <atomic>
#include <cstring>

#include "tradeapi/Diag.h"
#include "tradeapi/Packet.h"

using tradeapi_diag::Report;

// ------------------------------------------------------------------- CTcpHandler

int CTcpHandler::InitLength() {
  // GetLengthRule can be overridden, so this belongs after construction, when the derived class's
  // rule is the one called.
  GetLengthRule(&m_stRule);
  return 0;
}

void CTcpHandler::StandardRule(tagLengthRule* rule) {
  rule->nWidth = 8;
  rule->nOffset = 0;
  rule->nKind = 1;
  rule->nCountsWhole = 0;
  rule->nHeaderLength = 8;
}

// Returns the length of the whole packet, or 0 for a field that is zero, malformed or too large.
// The buffer must hold at least offset plus width bytes, as no size is passed. Under the standard
// rule 00000120 gives 120 + 8 = 128.
unsigned int CTcpHandler::GetPacketLength(const char* buffer) {
  if (!buffer) return 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(buffer) + m_stRule.nOffset;
  unsigned long long value = 0;
  switch (m_stRule.nKind) {
    case 0:
      if (m_stRule.nWidth == 1) {
        value = p[0];
      } else if (m_stRule.nWidth == 2) {
        value = (static_cast<unsigned>(p[0]) << 8) | p[1];
      } else if (m_stRule.nWidth == 4) {
        // Binary fields are big-endian: 00 00 01 02 gives 258. The top byte is widened first so
        // that its shift cannot reach an int's sign bit.
        value = (static_cast<unsigned long long>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
      } else {
        Report(tradeapi_diag::E_CRITICAL, "非法的长度字段尺寸: %d", m_stRule.nWidth);
        return 0;
      }
      break;
    case 1:
    case 2: {
      if (m_stRule.nWidth < 0 || m_stRule.nWidth >= 128) {
        Report(tradeapi_diag::E_CRITICAL, "非法的长度字段尺寸: %d", m_stRule.nWidth);
        return 0;
      }
      const unsigned base = m_stRule.nKind == 1 ? 10 : 16;
      // Digits only: no blanks, signs or prefixes, and never more than the
      // field's own bytes.
      for (int i = 0; i < m_stRule.nWidth; ++i) {
        unsigned char c = p[i];
        unsigned digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else break;
        value = value * base + digit;
        if (value > MAX_PACKET_LENGTH) break;  // already too long; no overflow
      }
      break;
    }
    default:
      Report(tradeapi_diag::E_CRITICAL, "非法的长度字段类型: %d", m_stRule.nKind);
      return 0;
  }
  // A zero field stays 0 instead of becoming the bare header length, so callers see it as an
  // error.
  if (m_stRule.nCountsWhole == 0 && value != 0) value += static_cast<unsigned>(m_stRule.nHeaderLength);
  if (value > MAX_PACKET_LENGTH) {
    Report(tradeapi_diag::E_ERROR, "Bad MSG PACK m_nLength = %llu!", value);
    return 0;
  }
  return static_cast<unsigned int>(value);
}

// --------------------------------------------------------------- CTcpHandlerLong

CTcpHandlerLong::CTcpHandlerLong() : m_stRecv{0, nullptr, 0}, m_nPacketLength(0) {}

CTcpHandlerLong::~CTcpHandlerLong() { delete[] m_stRecv.pBuffer; }

// The capacity counts only on the first call. Grow can replace pBuffer later, so a pointer to the
// bytes must not be kept across OnRecvTcp.
tagRecvBuffer* CTcpHandlerLong::RecvBuffer(unsigned int initialCapacity) {
  if (!m_stRecv.pBuffer) {
    m_stRecv.pBuffer = new char[initialCapacity];
    m_stRecv.nCapacity = initialCapacity;
    m_stRecv.nHeld = 0;
  }
  return &m_stRecv;
}

void CTcpHandlerLong::Discard() {
  m_stRecv.nHeld = 0;
  m_nPacketLength = 0;
}

// Replaces the buffer by one of exactly the packet length holding the
// unprocessed bytes from `from` on.
void CTcpHandlerLong::Grow(unsigned int from) {
  Report(tradeapi_diag::E_DEBUG, "目前分配的缓冲区长度(%u)小于报文长度(%u)", m_stRecv.nCapacity, m_nPacketLength);
  char* fresh = new char[m_nPacketLength];
  // Grow is called only while fewer bytes are held than the packet needs, so they fit the new
  // buffer.
  if (m_stRecv.nHeld) memcpy(fresh, m_stRecv.pBuffer + from, m_stRecv.nHeld);
  delete[] m_stRecv.pBuffer;
  m_stRecv.pBuffer = fresh;
  m_stRecv.nCapacity = m_nPacketLength;
}

int CTcpHandlerLong::OnRecvTcp() {
  const unsigned int need = static_cast<unsigned int>(m_stRule.nOffset + m_stRule.nWidth);
  if (!m_stRecv.pBuffer) return 0;
  // 0 means the length of the current packet is not known yet; once read, it is kept across calls
  // until the packet is complete.
  if (m_nPacketLength == 0) {
    if (m_stRecv.nHeld < need) return 0;
    m_nPacketLength = GetPacketLength(m_stRecv.pBuffer);
    if (m_nPacketLength == 0) {
      Report(tradeapi_diag::E_ERROR, "长度异常");
      Discard();
      return -1;
    }
  }
  if (m_stRecv.nHeld == m_nPacketLength) {
    int rc = OnPacket(m_stRecv.pBuffer, m_nPacketLength);
    // A refused packet stays in the buffer with its length, so the next call can offer it again.
    if (rc < 0) return -1;
    Discard();
    return 0;
  }
  if (m_stRecv.nHeld < m_nPacketLength) {
    if (m_stRecv.nCapacity < m_nPacketLength) Grow(0);
    return 0;
  }
  // More than one packet held: deliver them in place.
  unsigned int pos = 0;
  // nHeld counts the bytes from pos on. With 300 bytes held and packets of 128, two are delivered,
  // and the last 44 bytes move to the front with the third length already read.
  for (;;) {
    if (OnPacket(m_stRecv.pBuffer + pos, m_nPacketLength) < 0) {
      // Keep what was not delivered at the start of the buffer.
      memmove(m_stRecv.pBuffer, m_stRecv.pBuffer + pos, m_stRecv.nHeld);
      return -1;
    }
    pos += m_nPacketLength;
    m_stRecv.nHeld -= m_nPacketLength;
    if (m_stRecv.nHeld < need) {
      // The next length field is itself incomplete, so the next call has to read it; 0 also makes
      // the capacity test below choose the move.
      m_nPacketLength = 0;
      break;
    }
    m_nPacketLength = GetPacketLength(m_stRecv.pBuffer + pos);
    if (m_nPacketLength == 0) {
      Report(tradeapi_diag::E_ERROR, "长度异常");
      Discard();
      return -1;
    }
    if (m_stRecv.nHeld < m_nPacketLength) break;
  }
  if (m_stRecv.nHeld == 0) return 0;
  if (m_stRecv.nCapacity < m_nPacketLength) {
    Grow(pos);
  } else {
    memmove(m_stRecv.pBuffer, m_stRecv.pBuffer + pos, m_stRecv.nHeld);
  }
  return 0;
}

// ------------------------------------------------------------------- CAppProcess

namespace {
std::atomic<int> g_heartbeatInterval{16};

char* CopyBytes(const char* data, int length) {
  char* copy = new char[length > 0 ? length : 1];
  if (length > 0) memcpy(copy, data, static_cast<size_t>(length));
  return copy;
}
}  // namespace

int GetHeartbeatInterval() { return g_heartbeatInterval.load(); }
void SetHeartbeatInterval(int seconds) { g_heartbeatInterval.store(seconds); }

CAppProcess::CAppProcess()
    : m_pComm(nullptr),
      m_pRest(nullptr),
      m_nRestLength(0),
      m_nSocket(-1),
      m_nLocalPort(0),
      m_nPeerPort(0),
      m_timer(this),
      m_bTimerStarted(false),
      m_nOnSendCalls(0) {}

int CAppProcess::CProcessTimer::TimeOut(const std::string& key, unsigned long& interval) {
  if (!m_pOwner) return -1;
  // Whatever value holds after OnTimer becomes the timer's new interval.
  int value = static_cast<int>(interval);
  int rc = m_pOwner->OnTimer(value);
  interval = static_cast<unsigned long>(value);
  return rc;
}

int CAppProcess::StartTimer() {
  m_bTimerStarted = true;
  return CVeltraTimerMgrImp::Instance()->CreateTimer(&m_timer, static_cast<unsigned long>(GetHeartbeatInterval()),
                                                     "PTimer");
}

void CAppProcess::StopTimer() {
  CVeltraTimerMgrImp::Instance()->DestroyTimer(&m_timer, "PTimer");
  m_bTimerStarted = false;
}

CAppProcess::~CAppProcess() {
  // The timer manager must never call into a process that is gone.
  if (m_bTimerStarted) StopTimer();
  delete[] m_pRest;
  for (tagQueued& q : m_queSend) delete[] q.pBuffer;
}

void CAppProcess::SetPeerInfo(const std::string& localAddr, int localPort, const std::string& peerAddr, int peerPort) {
  m_strLocalAddr = localAddr;
  m_nLocalPort = localPort;
  m_strPeerAddr = peerAddr;
  m_nPeerPort = peerPort;
}

void CAppProcess::GetPeerInfo(std::string& localAddr, int& localPort, std::string& peerAddr, int& peerPort) {
  localAddr = m_strLocalAddr;
  localPort = m_nLocalPort;
  peerAddr = m_strPeerAddr;
  peerPort = m_nPeerPort;
}

int CAppProcess::ReportPeer(int value) {
  if (!m_pComm) return -1;
  std::string la, pa;
  int lp = 0, pp = 0;
  GetPeerInfo(la, lp, pa, pp);
  return m_pComm->ReportPeer(la, lp, pa, pp, value);
}

size_t CAppProcess::QueuedCount() {
  // A partly sent packet waits in m_pRest and is not counted, so 0 does not mean that everything
  // has been sent.
  CVeltraGuard guard(m_csSend);
  return m_queSend.size();
}

int CAppProcess::SendPacket(CPacket* packet) {
  if (!packet) return 0;
  unsigned int length = 0;
  const char* bytes = packet->Encode(length);
  if (!bytes || length == 0) return 0;
  CVeltraGuard guard(m_csSend);
  // New packets queue behind anything unsent, or they would overtake it or land inside a half-sent
  // packet. The lock is held on into SendData, which takes it again, so the mutex must be
  // recursive.
  if (!m_queSend.empty() || m_pRest) {
    m_queSend.push_back(tagQueued{CopyBytes(bytes, static_cast<int>(length)), static_cast<int>(length)});
    return -2;
  }
  return SendData(bytes, static_cast<int>(length));
}

int CAppProcess::SendData(const char* buffer, int length) {
  if (!m_pComm) {
    Report(tradeapi_diag::E_ERROR, "0 Comm");
    return -1;
  }
  CVeltraGuard guard(m_csSend);
  int rc = m_pComm->SendData(this, buffer, length);
  // If 600 of 1000 bytes are taken, the other 400 are copied to m_pRest. A result of -2 queues a
  // copy of the whole buffer and is still returned, so the caller must not send it again.
  if (rc > 0 && rc < length) {
    delete[] m_pRest;
    m_nRestLength = length - rc;
    m_pRest = CopyBytes(buffer + rc, m_nRestLength);
  } else if (rc == -2) {
    m_queSend.push_back(tagQueued{CopyBytes(buffer, length), length});
  }
  return rc;
}

int CAppProcess::OnSend(int) {
  CVeltraGuard guard(m_csSend);
  if (m_nOnSendCalls++ % 10 == 0)
    Report(tradeapi_diag::E_DEBUG, "OnSend(%d):%u", m_nSocket, static_cast<unsigned>(m_queSend.size()));
  if (!m_pComm) return 0;
  // The rest is the tail of a packet whose start has gone out, so it must be finished before the
  // queue is touched.
  if (m_pRest) {
    int rc = m_pComm->SendData(this, m_pRest, m_nRestLength);
    if (rc <= 0) return 0;
    if (rc < m_nRestLength) {
      memmove(m_pRest, m_pRest + rc, static_cast<size_t>(m_nRestLength - rc));
      m_nRestLength -= rc;
      return 0;
    }
    delete[] m_pRest;
    m_pRest = nullptr;
    m_nRestLength = 0;
  }
  while (!m_queSend.empty()) {
    tagQueued entry = m_queSend.front();
    int rc = m_pComm->SendData(this, entry.pBuffer, entry.nLength);
    // The entry is still at the front of the queue, so stopping here keeps it for the next call.
    if (rc <= 0) break;
    // m_pRest is null here, so it can take the tail. The entry then leaves the queue, which holds
    // only packets not yet begun.
    if (rc < entry.nLength) {
      m_nRestLength = entry.nLength - rc;
      m_pRest = CopyBytes(entry.pBuffer + rc, m_nRestLength);
      delete[] entry.pBuffer;
      m_queSend.pop_front();
      break;
    }
    delete[] entry.pBuffer;
    m_queSend.pop_front();
  }
  return 0;
}
