/*
 * Runs the client end of the long broadcast link: the tunnel through a proxy, the login, the
 * heartbeat and the sorting of received packets. CProtocolCommClientImp::OnConnect sets the order:
 * Init, ProxyHandshake, registration with the reactor, then OnConnect here, which sends the login
 * and starts the timer. OnPacket answers link traffic itself and passes other packets up through
 * m_pComm, the path the ConState notices also take. m_csSend guards the send queue and the failure
 * and refusal counts, while m_bLogin and m_nTicks are atomic.
 */
#include "tradeapi/BroadcastProcess.h"

#include <cstdlib>
#include <ctime>
#include <exception>
#include <mutex>

#include "tradeapi/ApiState.h"
#include "tradeapi/Diag.h"
#include "tradeapi/TcpShortComm.h"

using tradeapi_diag::Report;

CProcessInterfaceYC::CProcessInterfaceYC()
    : m_nTargetPort(0),
      m_nProxyType(0),
      m_nProxyPort(0),
      m_nHasCredentials(0),
      m_bLogin(0),
      m_pConfig(nullptr),
      m_nTicks(0),
      m_nFailures(0),
      m_nRefusedSeconds(-1) {
  InitLength();
}

CProcessInterfaceYC::~CProcessInterfaceYC() {
  if (m_bTimerStarted) StopTimer();
}

unsigned char CProcessInterfaceYC::IsLogin() { return m_bLogin.load(); }

unsigned int CProcessInterfaceYC::HeartbeatFailures() {
  CVeltraGuard guard(m_csSend);
  return m_nFailures;
}

// Runs again at each successful connect, before the handshake. The config is kept by pointer and
// must outlive its use here. A proxy_type that is no number becomes 0 through atoi, which means a
// direct connection.
int CProcessInterfaceYC::Init(CConfig* config) {
  if (!config) return -1;
  // The user is read at every connection, so a later login of another user
  // logs the broadcast link in with that user's id.
  config->GetProperty("user_type", m_strUserType);
  config->GetProperty("user_id", m_strUserId);
  m_pConfig = config;
  std::string text;
  config->GetProperty("proxy_type", text);
  m_nProxyType = atoi(text.c_str());
  if (m_nProxyType > 0) {
    config->GetProperty("target_ip", m_strTargetAddr);
    config->GetProperty("target_port", text);
    m_nTargetPort = atoi(text.c_str());
    config->GetProperty("proxy_ip", m_strProxyAddr);
    config->GetProperty("proxy_port", text);
    m_nProxyPort = atoi(text.c_str());
    config->GetProperty("proxy_user", m_strProxyUser);
    config->GetProperty("proxy_password", m_strProxyPassword);
    m_nHasCredentials = m_strProxyUser.empty() ? 0 : 1;
  }
  SetHeartbeatInterval(tradeapi::BroadcastHeartbeatSeconds());
  return 0;
}

int CProcessInterfaceYC::ProxyHandshake() {
  if (m_nProxyType < CTcpShortComm::PROXY_HTTP || m_nProxyType > CTcpShortComm::PROXY_SOCKS5) return 0;
  // The short connection's tunnel code runs on the long connection's socket:
  // the same requests, and every reply is read and judged.
  CTcpShortComm tunnel;
  tunnel.SetServer(m_strTargetAddr, m_nTargetPort);
  tunnel.SetProxy(m_nProxyType, m_strProxyAddr, m_nProxyPort > 0 ? m_nProxyPort : 1, m_strProxyUser,
                  m_strProxyPassword);
  // The tunnel object only borrows the socket. Detach has to follow on success and failure alike,
  // because the caller goes on to register or close the socket through this process.
  tunnel.Attach(GetSocket());
  int rc = tunnel.ProxyHandshake();
  tunnel.Detach();
  if (rc != 0) Report(tradeapi_diag::E_ERROR, "proxy tunnel to %s:%d refused", m_strTargetAddr.c_str(), m_nTargetPort);
  return rc;
}

std::string CProcessInterfaceYC::RandomKey() {
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  srand(static_cast<unsigned>(time(nullptr)));
  // The digits are added from the lowest place up: draws of 7 and 2 followed by seven zeros give 7
  // + 20, sent as "27", so the text can be shorter than nine digits.
  unsigned long key = 0, scale = 1;
  for (int i = 0; i < 9; ++i) {
    key += static_cast<unsigned long>(rand() % 10) * scale;
    scale *= 10;
  }
  return std::to_string(key);
}

// The caller holds m_csSend. Zero or a positive result counts as success; a negative one becomes
// -1.
int CProcessInterfaceYC::SendFrame(CBroadcastPacket& packet) {
  // In order behind whatever is still queued for a full socket.
  int rc = CAppProcess::SendPacket(&packet);
  return rc < 0 ? -1 : 0;
}

int CProcessInterfaceYC::SendLogin() {
  CBroadcastPacket login;
  login.SetField("user_key", RandomKey());
  login.SetField("user_type", m_strUserType);
  login.SetField("user_id", m_strUserId);
  login.SetField("again_flag", "0");
  CVeltraGuard guard(m_csSend);
  int rc = SendFrame(login);
  Report(tradeapi_diag::E_PROINFO, "与服务器连接成功,发送认证报文,%s", login.ToString("#", "=").c_str());
  return rc;
}

int CProcessInterfaceYC::SendConnectTest() {
  CBroadcastPacket test("ConnectTest");
  CVeltraGuard guard(m_csSend);
  return SendFrame(test);
}

int CProcessInterfaceYC::SendConnectTestRsp() {
  CBroadcastPacket rsp("ConnectTestRsp");
  CVeltraGuard guard(m_csSend);
  return SendFrame(rsp);
}

int CProcessInterfaceYC::OnConnect() {
  Report(tradeapi_diag::E_PROINFO, "YC OnConnect socket (%d) %s:%d", GetSocket(), m_strPeerAddr.c_str(), m_nPeerPort);
  {
    CVeltraGuard guard(m_csSend);
    // The communication object reuses this process after a reconnect, so counts left from the old
    // link must not carry over to the new one.
    m_nTicks = 0;
    m_nFailures = 0;
    m_nRefusedSeconds = -1;
  }
  // The link counts as usable only once the server accepts the login
  // (OnRspLogin); until then no notice goes out.
  m_bLogin.store(0);
  if (SendLogin() == 0) StartTimer();
  return 0;
}

int CProcessInterfaceYC::OnRspLogin(CBroadcastPacket& packet) {
  std::string code, msg;
  packet.FindField(code, "RspCode");
  packet.FindField(msg, "RspMsg");
  Report(tradeapi_diag::E_PROINFO, "TS认证应答:%s,%s", code.c_str(), msg.c_str());
  if (code == "0000") {
    {
      CVeltraGuard guard(m_csSend);
      m_nRefusedSeconds = -1;
    }
    if (m_bLogin.exchange(1) == 0) NotifyConState("1");
  } else {
    // A refused link is not usable: say so, and send the login again after
    // the delay (OnTimer) rather than sit without login or heartbeat.
    m_bLogin.store(0);
    {
      CVeltraGuard guard(m_csSend);
      // Starts the wait at 0. With 3-second ticks OnTimer counts 3, then 6, and as 6 passes
      // RELOGIN_DELAY_SECONDS (5) the login goes out on the second tick.
      m_nRefusedSeconds = 0;
    }
    NotifyConState("0");
  }
  return 0;
}

int CProcessInterfaceYC::OnPacket(const char* data, unsigned int length) {
  CBroadcastPacket packet;
  packet.Decode(data, length);
  m_nTicks.store(0);
  std::string name;
  packet.FindField(name, "ApiName");
  if (name == "RspLogin") return OnRspLogin(packet);
  if (name == "ConnectTest") return SendConnectTestRsp();
  if (name == "ConnectTestRsp") return 0;
  if (tradeapi_diag::Enabled()) Report(tradeapi_diag::E_PROINFO, "YC %s", packet.ToString("#", "=").c_str());
  if (m_pComm) m_pComm->OnRecvPacket(&packet);
  return 0;
}

// The first tick after a packet finds m_nTicks at 0 and only counts it up; the next quiet tick
// sends a ConnectTest. With 3-second ticks the test thus leaves about 3 to 6 seconds after the
// last packet.
int CProcessInterfaceYC::OnTimer(int& interval) {
  bool closeNow = false;
  bool loginAgain = false;
  int result = 0;
  {
    CVeltraGuard guard(m_csSend);
    if (m_nRefusedSeconds >= 0) {
      m_nRefusedSeconds += interval > 0 ? interval : GetHeartbeatInterval();
      if (m_nRefusedSeconds >= RELOGIN_DELAY_SECONDS) {
        m_nRefusedSeconds = -1;
        loginAgain = true;
      }
    }
    if (m_nTicks.load() == 0) {
      // Traffic since the last tick: the link is alive.
      m_nFailures = 0;
      interval = GetHeartbeatInterval();
    } else if (m_bLogin.load() != 0) {
      // SendConnectTest locks m_csSend again on this thread, so the lock must stay re-entrant. One
      // successful send sets m_nFailures back to 0; the eighth failure in a row closes the link.
      if (SendConnectTest() == 0) {
        m_nFailures = 0;
      } else if (++m_nFailures >= HEARTBEAT_FAILURE_LIMIT) {
        m_bLogin.store(0);
        closeNow = true;
        result = -1;
      }
    }
    ++m_nTicks;
  }
  // Acts after m_csSend is released, because the notice runs the receivers' code.
  if (closeNow) {
    NotifyConState("0");
    if (m_pComm) m_pComm->Close(this);
  } else if (loginAgain) {
    Report(tradeapi_diag::E_PROINFO, "认证被拒绝,重新发送认证报文");
    SendLogin();
  }
  return result;
}

void CProcessInterfaceYC::OnClose() {
  m_bLogin.store(0);
  Report(tradeapi_diag::E_PROINFO, "YC OnClose socket (%d) %s:%d", GetSocket(), m_strPeerAddr.c_str(), m_nPeerPort);
  StopTimer();
  {
    // Nothing queued for the old socket may go out on the next one.
    CVeltraGuard guard(m_csSend);
    for (tagQueued& q : m_queSend) delete[] q.pBuffer;
    m_queSend.clear();
    delete[] m_pRest;
    m_pRest = nullptr;
    m_nRestLength = 0;
    // Drops a half-received frame, so that its bytes are not joined to the next connection's data.
    m_stRecv.nHeld = 0;
    m_nPacketLength = 0;
  }
  NotifyConState("0");
}

int CProcessInterfaceYC::OnSend(int unused) {
  // Sends the tail of a partly sent frame and the queued frames, in order.
  return CAppProcess::OnSend(unused);
}

// The notice is made locally and climbs the same path as a received broadcast. The packet lives on
// this stack frame, so a receiver must not keep the pointer.
void CProcessInterfaceYC::NotifyConState(const char* value) {
  CBroadcastPacket state("ConState");
  state.SetField("con_state", value);
  if (m_pComm) m_pComm->OnRecvPacket(&state);
}

// A null packet and one of another class both fail the cast and return -1; exceptions end here as
// -1 too.
int CProcessInterfaceYC::SendPacket(CPacket* packet) {
  try {
    CBroadcastPacket* bp = dynamic_cast<CBroadcastPacket*>(packet);
    if (!bp) {
      Report(tradeapi_diag::E_ERROR, "packet error!");
      return -1;
    }
    CVeltraGuard guard(m_csSend);
    return SendFrame(*bp);
  } catch (const std::exception& e) {
    Report(tradeapi_diag::E_ERROR, "exception:%s!", e.what());
  } catch (...) {
    Report(tradeapi_diag::E_ERROR, "Unknown exception!");
  }
  return -1;
}
