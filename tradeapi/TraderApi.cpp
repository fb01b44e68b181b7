/*
 * Takes a client through start-up, authentication, login and logout, with g_apiState as the gate:
 * 0 at first, 1 after InitApi, 2 after authentication or with a directly supplied server table, 4
 * after login, and 0 again after logout. Requests go through HandleReqAndRsp to a connection point
 * of the shared CCommHandler. A result of 0 means that a reply arrived; only the reply code
 * "00000000" inside it moves the state on, so callers must read the reply as well.
 */
#include "tradeapi/TraderApi.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <winsock2.h>

#include "tradeapi/ApiLog.h"
#include "tradeapi/ApiState.h"
#include "tradeapi/ConnectPoint.h"
#include "tradeapi/strutils.h"

namespace {

struct tagAuthAddr {
  std::string strAddress;
  std::string strPort;
};

std::atomic<int> g_apiState{0};
std::mutex g_addrLock;
std::vector<tagAuthAddr> g_authList;

std::string Param(const PACKET_INFO& info, const char* key) {
  auto it = info.m_mapParam.find(key);
  return it == info.m_mapParam.end() ? std::string() : it->second;
}

// Pieces that do not split into exactly two parts are skipped. Names are resolved before the lock
// is taken, so a slow lookup does not block readers. The old list is replaced even when nothing
// usable was found.
int BuildAuthList(const std::string& text) {
  std::vector<tagAuthAddr> list;
  for (const std::string& piece : strutils::explode(",", text)) {
    std::vector<std::string> parts = strutils::explode(":", piece);
    if (parts.size() != 2) continue;
    list.push_back(tagAuthAddr{ResolveAddress(parts[0]), parts[1]});
  }
  std::lock_guard<std::mutex> guard(g_addrLock);
  g_authList.swap(list);
  return static_cast<int>(g_authList.size());
}

// Parses into the caller's handler, so further fields of the same reply can be read from it
// afterwards.
std::string ReplyCode(const std::string& reply, CRspPacketHandler& rsp) {
  rsp.ReadReply(reply.data(), static_cast<unsigned int>(reply.size()));
  return rsp.GetRspCode();
}

}  // namespace

namespace tradeapi {
int ApiState() { return g_apiState.load(); }

void Shutdown() {
  CCommHandler::Instance().Shutdown();
  CVeltraTimerMgrImp::Instance()->Stop();
}
}  // namespace tradeapi

int CNexloTraderApi::InitApi(std::string& out, const PACKET_INFO& info) {
  WSADATA wsa;
  WSAStartup(0x0101, &wsa);
  const std::string ipInfo = Param(info, "ip_info");
  if (BuildAuthList(ipInfo) == 0) {
    out = "解析服务器失败或者无可用服务器";
    return -1;
  }
  CCommHandler& handler = CCommHandler::Instance();
  handler.SetProxy(atoi(Param(info, "proxy_type").c_str()), Param(info, "proxy_ip"),
                   atoi(Param(info, "proxy_port").c_str()), Param(info, "proxy_user"), Param(info, "proxy_password"));
  handler.AddReceiver(&CBroadcastReceiver::Instance());
  // Envelope settings may come with the start-up parameters; each one that
  // is absent keeps its current value (the servers' defaults).
  tradeapi::EnvelopeSettings envelope = tradeapi::GetEnvelopeSettings();
  const std::pair<const char*, std::string*> settings[] = {{"des_key", &envelope.strDesKey},
                                                           {"des_iv", &envelope.strDesIv},
                                                           {"cert_password", &envelope.strCertPassword},
                                                           {"risk_id", &envelope.strRiskId},
                                                           {"cert_folder", &envelope.strCertFolder}};
  bool changed = false;
  // An empty value counts as absent and does not overwrite the current setting.
  for (const auto& s : settings) {
    auto it = info.m_mapParam.find(s.first);
    if (it != info.m_mapParam.end() && !it->second.empty()) {
      *s.second = it->second;
      changed = true;
    }
  }
  if (changed) tradeapi::SetEnvelopeSettings(envelope);
  apilog::Setup(Param(info, "is_log"), tradeapi::ProgramFolder());
  apilog::LogFormat("ip配置信息:%s", ipInfo.c_str());
  // Set last, so Authenticate is refused until the address list and proxy are in place; a failed
  // start leaves the state as it was.
  g_apiState.store(1);
  apilog::LogText("初始化成功");
  return 0;
}

int CNexloTraderApi::Authenticate(std::string& out, const std::string& request, const PACKET_INFO& info) {
  if (g_apiState.load() != 1) {
    out = "未初始化成功，不允许发此交易！";
    return -4;
  }
  std::vector<tagAuthAddr> list;
  {
    // Working on a copy keeps the lock from being held during network exchanges.
    std::lock_guard<std::mutex> guard(g_addrLock);
    list = g_authList;
  }
  // No server to ask is a failure, never a success.
  if (list.empty()) {
    out = "解析服务器失败或者无可用服务器";
    return -1;
  }
  CCommHandler& handler = CCommHandler::Instance();
  int rc = -1;
  // Servers are tried in order until one answers. An answer that rejects the request also ends the
  // loop, since rc covers only the exchange.
  for (const tagAuthAddr& addr : list) {
    handler.BuildAuthPoint(addr.strAddress, addr.strPort);
    rc = HandleReqAndRsp(out, request, info);
    if (rc == 0) break;
  }
  // Other requests leave the state at 1, so they can be repeated; only "8006" loads the server
  // table and session.
  if (info.m_sApiName != "8006") return rc;
  if (rc == 0) {
    CRspPacketHandler rsp;
    if (ReplyCode(out, rsp) == "00000000") {
      HashtableMsg table;
      rsp.FindTableField(table, "htm_server_list");
      handler.LoadServerTable(table);
      handler.SetSession(rsp.GetFieldValue("session_id"), rsp.GetFieldValue("session_key"));
      g_apiState.store(2);
    }
  }
  return rc;
}

int CNexloTraderApi::Login(std::string& out, const std::string& request, const PACKET_INFO& info) {
  CCommHandler& handler = CCommHandler::Instance();
  const std::string serverInfo = Param(info, "server_info");
  // A supplied table replaces authentication and sets the state to 2 whatever it was before.
  if (!serverInfo.empty()) {
    HashtableMsg table(serverInfo);
    if (table.size() == 0) {
      out = "直连模式服务器配置有误";
      return -1;
    }
    handler.LoadServerTable(table);
    tradeapi::SetDirectLogin(1);
    g_apiState.store(2);
  }
  if (g_apiState.load() != 2) {
    out = "未认证成功，不允许登陆！";
    return -4;
  }
  // The points must exist before the request is sent, as HandleReqAndRsp looks one up. Query and
  // risk points follow only after an accepted login; otherwise the state stays 2 and login can be
  // retried.
  handler.BuildTradePoints();
  int rc = HandleReqAndRsp(out, request, info);
  if (rc == 0) {
    CRspPacketHandler rsp;
    if (ReplyCode(out, rsp) == "00000000") {
      handler.SetLoginUser(rsp.GetFieldValue("user_id"));
      handler.BuildQueryPoint();
      handler.BuildRiskPoint();
      if (Param(info, "OpenYC") == "1") handler.OpenBroadcast();
      g_apiState.store(4);
    }
  }
  return rc;
}

// Returns -3 when the interface has no point. After a failed exchange it asks for a server switch
// but does not resend; out is then unchanged.
int CNexloTraderApi::HandleReqAndRsp(std::string& out, const std::string& request, const PACKET_INFO& info) {
  std::shared_ptr<CConnectPointSync> point = CCommHandler::Instance().Point(info.m_nInterface);
  if (!point) return -3;
  CTradePacket req(std::string(request.c_str()));
  CTradePacket reply;
  int rc = point->SendRecv(req, reply, info.m_nTimeout);
  if (rc != 0) {
    CCommHandler::Instance().SwitchServer();
    return rc;
  }
  out = reply.Data();
  return 0;
}

// A rejected logout keeps state 4, so it can be tried again.
int CNexloTraderApi::Logout(std::string& out, const std::string& request, const PACKET_INFO& info) {
  if (g_apiState.load() != 4) {
    out = "未登陆成功，无法签退！";
    return -4;
  }
  int rc = HandleReqAndRsp(out, request, info);
  if (rc == 0) {
    CRspPacketHandler rsp;
    if (ReplyCode(out, rsp) == "00000000") g_apiState.store(0);
  }
  return rc;
}

// Both failures return -1; only the text in out tells them apart.
int CNexloTraderApi::SubscribeYC(std::string& out) {
  if (g_apiState.load() != 4) {
    out = "未登陆成功，不允许订阅广播！";
    return -1;
  }
  if (CCommHandler::Instance().OpenBroadcast() != 0) {
    out = "打开广播接口失败！";
    return -1;
  }
  return 0;
}

// Hands a plain pointer to this object to the same receiver that InitApi adds to the handler.
void CNexloBroadcast::Regist() { CBroadcastReceiver::Instance().Regist(this); }

void CNexloBroadcast::OnRevPacket(const std::string packet) {}
