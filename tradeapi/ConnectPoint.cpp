/*
 * Builds the connection points, moves them between server rows and hands broadcasts to the client.
 * CCommHandler makes each short point from a table row and the stored proxy values, so the proxy
 * and the server table have to be set before the points are built. A broadcast climbs from
 * CProtocolConnectPoint::OnRecvPacket through CCommHandler::Forward to the receivers, where
 * CBroadcastReceiver turns it into text. m_csHandler guards the handler's shared state and is
 * released before work that can wait or call back: moving points, running receivers and stopping
 * the link.
 */
#include "tradeapi/ConnectPoint.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "tradeapi/ApiLog.h"
#include "tradeapi/Diag.h"
#include "tradeapi/ApiState.h"
#include "tradeapi/TraderApi.h"
#include "utility/VeltraTimer.h"

using tradeapi_diag::Report;

// ----------------------------------------------------------- CBroadcastReceiver

CBroadcastReceiver& CBroadcastReceiver::Instance() {
  static CBroadcastReceiver* receiver = new CBroadcastReceiver;  // kept until unload
  return *receiver;
}

void CBroadcastReceiver::OnPacket(CPacket* packet) {
  if (!packet) return;
  unsigned int length = 0;
  const char* bytes = packet->Encode(length);
  if (!bytes) return;
  // Loaded once, so the test and the call use the same pointer even if Regist changes it in
  // between. The text ends at the first zero byte or at length, whichever comes first.
  CNexloBroadcast* target = m_pTarget.load();
  if (target) target->OnRevPacket(std::string(bytes, strnlen(bytes, length)));
}

// ------------------------------------------------------- CProtocolConnectPoint

int CProtocolConnectPoint::Init(CConfig* config) {
  if (!config) return -1;
  m_pConfig = config;
  // Overwrites m_pComm, so Finish has to come before another Init. The object is bound to this
  // point before its own Init, and the config is passed on by pointer, so it must outlive the
  // link.
  m_pComm = CreateComm();
  if (!m_pComm) return -1;
  m_pComm->Bind(this);
  return m_pComm->Init(config);
}

int CProtocolConnectPoint::Start() { return m_pComm ? m_pComm->Start() : -1; }

int CProtocolConnectPoint::Stop() {
  if (m_pComm) m_pComm->Stop();
  return 0;
}

// Clearing m_pComm lets a second call return 0 at once. CloseBroadcast relies on this: it calls
// Finish and then deletes the point, whose destructor calls it again.
int CProtocolConnectPoint::Finish() {
  if (!m_pComm) return 0;
  m_pComm->Finish();
  DestroyComm(m_pComm);
  m_pComm = nullptr;
  return 0;
}

int CProtocolConnectPoint::OnRecvPacket(CPacket* packet) {
  if (!m_pManager) return -1;
  ++m_nUp;
  return m_pManager->Forward(packet, m_nPointId);
}

int CProtocolConnectPoint::SendPacket(CPacket* packet) {
  if (!m_pComm) return -1;
  ++m_nSent;
  return m_pComm->SendPacket(packet);
}

// The id is copied, so the caller's variable may go away. A null manager is logged but still
// stored, and OnRecvPacket then returns -1.
void CProtocolConnectPoint::Bind(CProtocolCpMgr* manager, int& pointId) {
  if (!manager) Report(tradeapi_diag::E_ERROR, "cast null");
  m_pManager = manager;
  m_nPointId = pointId;
}

// ---------------------------------------------------------------- CCommHandler

CCommHandler& CCommHandler::Instance() {
  static CCommHandler* handler = new CCommHandler;  // kept until unload
  return *handler;
}

// The risk row starts at -1 so that the first BuildRiskPoint takes row 0.
CCommHandler::CCommHandler()
    : m_pBroadcast(nullptr), m_nRiskRow(-1), m_nCurrentRow(0), m_nTargetPort(0), m_nProxyType(0), m_nProxyPort(0) {}

// Only stores the values: points already built keep the proxy they got in MakeShort.
void CCommHandler::SetProxy(int type, const std::string& address, int port, const std::string& user,
                            const std::string& password) {
  CVeltraGuard guard(m_csHandler);
  m_nProxyType = type;
  m_strProxyAddr = address;
  m_nProxyPort = port;
  m_strProxyUser = user;
  m_strProxyPassword = password;
}

void CCommHandler::SetSession(const std::string& id, const std::string& key) {
  CVeltraGuard guard(m_csHandler);
  m_strSessionId = id;
  m_strSessionKey = key;
}

void CCommHandler::SetLoginUser(const std::string& userId) {
  CVeltraGuard guard(m_csHandler);
  m_strLoginUser = userId;
  if (m_pBroadcastConfig) m_pBroadcastConfig->SetProperty("user_id", userId);
}

std::string CCommHandler::LoginUser() {
  CVeltraGuard guard(m_csHandler);
  return m_strLoginUser;
}

int CCommHandler::CurrentRow() {
  CVeltraGuard guard(m_csHandler);
  return m_nCurrentRow;
}

int CCommHandler::RiskRow() {
  CVeltraGuard guard(m_csHandler);
  return m_nRiskRow;
}

unsigned int CCommHandler::RowCount() {
  CVeltraGuard guard(m_csHandler);
  return m_table.size();
}

HashtableMsg CCommHandler::Table() {
  CVeltraGuard guard(m_csHandler);
  return m_table;
}

// Takes no lock itself; the callers hold m_csHandler. A row outside the table gives an empty map,
// in which the callers' lookups with [] yield empty strings.
std::map<std::string, std::string> CCommHandler::Row(int row) {
  if (row < 0 || static_cast<unsigned int>(row) >= m_table.size()) return {};
  return m_table.GetMap(static_cast<unsigned int>(row));
}

void CCommHandler::LoadServerTable(HashtableMsg table) {
  CVeltraGuard guard(m_csHandler);
  m_table.clear();
  static const char* kResolved[] = {"broadcast_ip", "query_ip", "risk_broadcast_ip", "trans_ip", "risk_trans_ip"};
  for (unsigned int i = 0; i < table.size(); ++i) {
    std::map<std::string, std::string> row = table.GetMap(i);
    // Names are resolved only for direct connections. With a proxy this machine connects to the
    // proxy alone, so the server names stay as given.
    if (m_nProxyType == 0) {
      for (const char* key : kResolved) {
        auto it = row.find(key);
        if (it != row.end()) it->second = ResolveAddress(it->second);
      }
    }
    m_table.InsertMap(row);
  }
}

template <class T>
std::shared_ptr<CConnectPointSync> CCommHandler::MakeShort(CConfig* config) {
  std::shared_ptr<CTcpShortCpCli<T>> point = std::make_shared<CTcpShortCpCli<T>>();
  point->Init(config);
  point->SetProxy(m_nProxyType, m_strProxyAddr, m_nProxyPort, m_strProxyUser, m_strProxyPassword);
  return point;
}

int CCommHandler::BuildAuthPoint(const std::string& address, const std::string& port) {
  CVeltraGuard guard(m_csHandler);
  CConfigImpl* config = new CConfigImpl;
  config->SetProperty("ip", address);
  config->SetProperty("port", port);
  std::shared_ptr<CConnectPointSync> point = MakeShort<CProcessInterfaceB1C>(config);
  // The point takes over the config made above, which belongs to no section of m_store. The cast
  // holds because MakeShort was called with the same process type.
  static_cast<CTcpShortCpCli<CProcessInterfaceB1C>*>(point.get())->OwnConfig(config);
  m_pAuth = point;
  return 1;
}

int CCommHandler::BuildTradePoints() {
  CVeltraGuard guard(m_csHandler);
  CConfig* section = m_store.GetProperties("IFB2C");
  if (!section) return -1;
  std::map<std::string, std::string> row = Row(m_nCurrentRow);
  section->SetProperty("ip", row["trans_ip"]);
  section->SetProperty("port", row["trans_port"]);
  section->SetProperty("SessionID", m_strSessionId);
  // Both points use one section but have their own socket and exchange lock, so two trade
  // exchanges can run at the same time.
  m_pTrade = MakeShort<CProcessInterfaceB2C>(section);
  m_pTrade2 = MakeShort<CProcessInterfaceB2C>(section);
  return 0;
}

int CCommHandler::BuildQueryPoint() {
  CVeltraGuard guard(m_csHandler);
  CConfig* section = m_store.GetProperties("IFB3C");
  if (!section) return -1;
  std::map<std::string, std::string> row = Row(m_nCurrentRow);
  section->SetProperty("ip", row["query_ip"]);
  section->SetProperty("port", row["query_port"]);
  section->SetProperty("SessionID", m_strSessionId);
  m_pQuery = MakeShort<CProcessInterfaceB3C>(section);
  return 0;
}

int CCommHandler::BuildRiskPoint() {
  CVeltraGuard guard(m_csHandler);
  if (m_table.size() == 0) return -1;
  CConfig* section = m_store.GetProperties("IFB4C");
  if (!section) return -1;
  // Each call moves on by one row and wraps: with three rows, successive calls take rows 0, 1, 2
  // and 0 again, independently of m_nCurrentRow.
  if (m_nRiskRow < 0 || static_cast<unsigned int>(m_nRiskRow) + 1 >= m_table.size()) m_nRiskRow = 0;
  else ++m_nRiskRow;
  std::map<std::string, std::string> row = Row(m_nRiskRow);
  section->SetProperty("ip", row["risk_trans_ip"]);
  section->SetProperty("port", row["risk_trans_port"]);
  m_pRisk = MakeShort<CProcessInterfaceB4C>(section);
  return 0;
}

// The caller shares ownership, so an exchange still running on a point outlives its replacement by
// a Build function.
std::shared_ptr<CConnectPointSync> CCommHandler::Point(int iface) {
  CVeltraGuard guard(m_csHandler);
  switch (iface) {
    case 1:
      return m_pAuth;
    case 2:
      return m_pTrade;
    case 3:
      return m_pQuery;
    case 4:
      return m_pRisk;
    default:
      return nullptr;
  }
}

std::shared_ptr<CConnectPointSync> CCommHandler::SecondTradePoint() {
  CVeltraGuard guard(m_csHandler);
  return m_pTrade2;
}

// Picks the next row and copies the pointers under m_csHandler, then moves the points without it,
// because SetServer can wait for a whole exchange. With three rows the order is 0, 1, 2, 0; with
// one row or none nothing changes. The authentication point and the broadcast link are left alone.
void CCommHandler::SwitchServer() {
  std::shared_ptr<CConnectPointSync> trade, trade2, query, risk;
  std::map<std::string, std::string> row;
  int next;
  {
    CVeltraGuard guard(m_csHandler);
    if (m_table.size() <= 1) return;
    next =
        (m_nCurrentRow >= 0 && static_cast<unsigned int>(m_nCurrentRow) + 1 < m_table.size()) ? m_nCurrentRow + 1 : 0;
    m_nCurrentRow = next;
    row = Row(next);
    trade = m_pTrade;
    trade2 = m_pTrade2;
    query = m_pQuery;
    risk = m_pRisk;
  }
  if (!row.empty()) {
    // Each point changes under its own exchange lock, so an exchange in
    // flight finishes on the old server and the next one uses the new.
    if (trade) trade->SetServer(row["trans_ip"], atoi(row["trans_port"].c_str()));
    if (trade2) trade2->SetServer(row["trans_ip"], atoi(row["trans_port"].c_str()));
    if (query) query->SetServer(row["query_ip"], atoi(row["query_port"].c_str()));
    if (risk) risk->SetServer(row["risk_trans_ip"], atoi(row["risk_trans_port"].c_str()));
  }
  apilog::LogFormat("切换到下一个服务器，服务器位置：%d", next);
}

// Adding a receiver twice has no effect, so it gets each packet once. The list does not own its
// receivers and has no removal, so they must live as long as packets can arrive.
void CCommHandler::AddReceiver(CPacketReceiver* receiver) {
  CVeltraGuard guard(m_csHandler);
  if (m_vecReceivers) {
    for (CPacketReceiver* r : *m_vecReceivers)
      if (r == receiver) return;
  }
  // The list is replaced, never changed in place: a broadcast being handed
  // on keeps the list it took.
  auto next = std::make_shared<std::vector<CPacketReceiver*>>(m_vecReceivers ? *m_vecReceivers
                                                                             : std::vector<CPacketReceiver*>());
  next->push_back(receiver);
  m_vecReceivers = std::move(next);
}

int CCommHandler::Forward(CPacket* packet, int& pointId) {
  if (pointId > 4) return -1;
  if (tradeapi_diag::Enabled()) {
    if (CBroadcastPacket* bp = dynamic_cast<CBroadcastPacket*>(packet))
      Report(tradeapi_diag::E_ERROR, "ApiName:%s", bp->GetFieldValue("ApiName").c_str());
  }
  std::shared_ptr<const std::vector<CPacketReceiver*>> receivers;
  {
    CVeltraGuard guard(m_csHandler);
    receivers = m_vecReceivers;
  }
  // Runs without m_csHandler, so a receiver may call back into the handler.
  if (receivers) {
    for (CPacketReceiver* r : *receivers) r->OnPacket(packet);
  }
  return 0;
}

// The pointers are taken out under the lock but the link is stopped outside it, since notices
// raised meanwhile pass through Forward, which needs m_csHandler. oldConfig is freed on return,
// after the point that reads it by pointer is deleted.
void CCommHandler::CloseBroadcast() {
  CBroadcastPoint* old = nullptr;
  std::unique_ptr<CConfigImpl> oldConfig;
  {
    CVeltraGuard guard(m_csHandler);
    old = m_pBroadcast;
    m_pBroadcast = nullptr;
    oldConfig.swap(m_pBroadcastConfig);
  }
  if (old) {
    old->Stop();
    old->Finish();
    delete old;
  }
}

int CCommHandler::OpenBroadcast() {
  std::unique_ptr<CConfigImpl> config(new CConfigImpl);
  std::vector<std::string> list;
  {
    CVeltraGuard guard(m_csHandler);
    for (unsigned int i = 0; i < m_table.size(); ++i) {
      std::map<std::string, std::string> row = Row(static_cast<int>(i));
      list.push_back(row["broadcast_ip"] + ":" + row["broadcast_port"]);
      m_strTargetAddr = row["broadcast_ip"];
      m_nTargetPort = atoi(row["broadcast_port"].c_str());
    }
    if (m_nProxyType != 0) {
      // Through a proxy the link dials the proxy itself, so ip_port holds that one address; the
      // target values are for the tunnel request in ProxyHandshake.
      config->SetProperty("ip_port", m_strProxyAddr + ":" + std::to_string(m_nProxyPort));
      config->SetProperty("target_ip", m_strTargetAddr);
      config->SetProperty("target_port", std::to_string(m_nTargetPort));
      config->SetProperty("proxy_ip", m_strProxyAddr);
      config->SetProperty("proxy_port", std::to_string(m_nProxyPort));
      config->SetProperty("proxy_user", m_strProxyUser);
      config->SetProperty("proxy_password", m_strProxyPassword);
    } else {
      config->SetProperty("ip_port", list);
    }
    config->SetProperty("proxy_type", std::to_string(m_nProxyType));
    config->SetProperty("user_id", m_strLoginUser);
    config->SetProperty("user_type", "2");
  }
  // One broadcast link at a time: an earlier one is stopped first, so that
  // no broadcast arrives twice.
  CloseBroadcast();
  CBroadcastPoint* point = new CBroadcastPoint;
  // The highest id that Forward accepts.
  int id = 4;
  point->Bind(this, id);
  if (point->Init(config.get()) != 0) {
    delete point;
    return -1;
  }
  // Started before the link, because the link's OnConnect sets up the heartbeat timer.
  CVeltraTimerMgrImp::Instance()->Start();
  {
    CVeltraGuard guard(m_csHandler);
    // Stored before Start, so SetLoginUser and CloseBroadcast already reach the new link. If Start
    // fails, the point stays here until the next CloseBroadcast.
    m_pBroadcast = point;
    m_pBroadcastConfig = std::move(config);
  }
  // Whatever the library started is stopped at process exit, before the
  // reactor and the timer manager go away.
  static std::once_flag once;
  // call_once keeps reopened links from registering the exit handler again.
  std::call_once(once, [] { atexit([] { tradeapi::Shutdown(); }); });
  return point->Start() == 0 ? 0 : -1;
}

// The link goes first, while the reactor it is registered with still runs. A repeated call finds
// no link left to close.
void CCommHandler::Shutdown() {
  CloseBroadcast();
  CSelectorIo::Instance()->Shutdown();
}
