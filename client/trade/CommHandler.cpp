#include "client/trade/CommHandler.h"

#include <cstdlib>

#include "client/foundation/LanguageMgr.h"
#include "client/trade/TradeServices.h"

namespace {

const char* const kAuthCodes[] = {"8006", "2999", "2998", "K001", "K002", "K004", "K006", "1001", "K010"};

struct RouteRow {
  int kind;
  const char* codes;
};

// Codes are separated by blanks. The last rows of kind 2 are codes of the
// same families as the trade-interface rows above them (10xx reference data,
// 20xx/22xx customer services, 40xx trade services, 50xx pledge and lending;
// then the seat's legal documents and business types beside the operators,
// the risk evaluation beside the other 30xx services, offset collateral
// beside forex settlement and the collateral varieties, fixing-price trading
// beside the fixing games, and points and activities beside the points
// queries).
const RouteRow kRoutes[] = {
    {1, "K001 K002 K010 K004 K006 8006 1001"},
    {2,
     "K004_1 K007 K008 K009 K005 K003 8001 3069 1001_1 G202 1002 1004 1005 1006 1007 1020 2022 2040 "
     "2201 3010 3021 3024 3101 4001 4110 4111 4112 4113 4011 4012 4021 4022 4041 4042 4043 4044 4045 "
     "4046 4047 4048 4061 4071 6005 6007 8030 8031 9010 9030 4074 3201 8002 9096 2012 4610 4612 4611 "
     "4510 4530 4551 4552 4553 5104 5105 5106 5034 5035 5036 5037 5041 5101 5103 5107 5108 5109 F000 "
     "F003 F111 F301 F401 F402 F405 F406 G501 5501"},
    {2, "1011 1012 1013 1014 1031 2001 2021 2031 2203 4000 4003 5019 5029"},
    {2, "1300 1504 1505 3053 3601 3602 3801 3803 4301 4401 4402 4405 7207 7213 7226 7229"},
    {3, "6001 6002"},
    {4, "3064 3099"},
};

std::string NetworkErrorText() { return CLanguageMgr::Instance().GetTipsText("NetworkErrow", "网络异常"); }

// The risk evaluation's check is also sent by the account opening, before
// anyone is authenticated: without a session the trade interface cannot
// carry it, so it goes over the authentication interface as the opening's
// own services do.
const char kRiskEvaluationCheck[] = "3053";
bool GoesUnauthenticated(const std::string& code) {
  return code == kRiskEvaluationCheck && CTradeSession::Instance().GetSessionId().empty();
}

}  // namespace

int ApiCallOfCode(const std::string& code) {
  for (const char* c : kAuthCodes)
    if (code == c) return 1;
  return code == "8001" ? 2 : 3;
}

CCommHandler::CCommHandler() = default;
CCommHandler::~CCommHandler() = default;

CCommHandler& CCommHandler::Instance() {
  static CCommHandler handler;
  return handler;
}

void CCommHandler::InitRouteTable() {
  for (const RouteRow& row : kRoutes) {
    const std::string codes(row.codes);
    std::size_t pos = 0;
    while (pos < codes.size()) {
      std::size_t end = codes.find(' ', pos);
      if (end == std::string::npos) end = codes.size();
      if (end > pos) m_routes[codes.substr(pos, end - pos)] = row.kind;
      pos = end + 1;
    }
  }
}

int CCommHandler::GetRouteKind(const std::string& code) const {
  const auto it = m_routes.find(code);
  return it == m_routes.end() ? 0 : it->second;
}

bool CCommHandler::InitHeader(RspHeader& out) {
  InitRouteTable();
  header = PacketHeader();
  header.SetB("1");
  header.SetA("1");
  header.SetC("22");
  header.SetD("2 ");
  header.SetE("    ");
  header.SetBranchId(std::string(12, ' '));
  header.SetF(std::string(10, ' '));
  header.SetG(std::string(10, ' '));
  m_seq.Init(8, 16, "");
  m_timeout = CConfigMgr::Instance().m_Timeout;
  out = RspHeader();
  return true;
}

int CCommHandler::CallInitApi(std::string& out, const PACKET_INFO& info) {
  return m_api ? m_api->InitApi(out, info) : InitApi(out, info);
}

int CCommHandler::CallExchange(std::string& out, const std::string& req, const PACKET_INFO& info) {
  const int call = GoesUnauthenticated(info.m_sApiName) ? 1 : ApiCallOfCode(info.m_sApiName);
  switch (call) {
    case 1:
      return m_api ? m_api->Authenticate(out, req, info) : Authenticate(out, req, info);
    case 2:
      return m_api ? m_api->Login(out, req, info) : Login(out, req, info);
    default:
      return m_api ? m_api->HandleReqAndRsp(out, req, info) : HandleReqAndRsp(out, req, info);
  }
}

int CCommHandler::SendAndReceive(CRspPacket& reply, CReqPacket& request, PACKET_INFO& info) {
  static const char* kTag = "CCommHandler::SendAndReceive";
  const std::string& code = info.m_sApiName;
  info.m_nInterface = static_cast<short>(GoesUnauthenticated(code) ? 1 : GetRouteKind(code));
  int result;
  if (info.m_nInterface == 0) {
    // Nothing would carry it: fail here, naming the code, instead of
    // letting the library refuse it as a server that did not answer.
    reply.SetResult("CE000001", "没有找到对应的处理接口！交易码：" + code);
    TradeLog(kTag, "交易码%s没有对应的处理接口，请求未发送", code.c_str());
    result = kLocalFailure;
  } else {
    const std::string text = request.ToString();
    if (CConfigMgr::Instance().HasTraceFlag(1)) TradeLog(kTag, "请求报文%s", MaskPacketText(text).c_str());
    else TradeLog(kTag, "发送请求报文%s", code.c_str());
    std::string answer;
    result = CallExchange(answer, text, info);
    if (result == -1) {
      reply.SetResult("Local001", NetworkErrorText());
    } else if (result != 0) {
      reply.SetResult("Local001", "服务器无响应");
    } else if (reply.Decode(answer.data(), static_cast<unsigned int>(answer.size())) < 0) {
      reply.SetResult("Local001", NetworkErrorText());
      result = -1;
    }
  }
  TradeLog(kTag, "处理响应报文%s，返回码：%s，返回信息：%s", code.c_str(), reply.GetRspCode().c_str(),
           reply.GetRspMsg().c_str());
  return result;
}
