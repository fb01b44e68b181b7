#pragma once
// The one object through which the trading client exchanges every
// transaction with the trading servers: packet header, serial numbers,
// default timeout and the route of each transaction code to a connection
// kind of the trading API library.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "client/foundation/ConfigMgr.h"
#include "client/foundation/SeqNumHander.h"
#include "client/foundation/Simulator.h"
#include "client/messages/Messages.h"
#include "client/messages/TradePacket.h"
#include "client/trade/TradeServices.h"
#include "tradeapi/TraderApi.h"
#include "utility/VeltraMutex.h"

// The library calls the handler makes. Installed with CCommHandler::SetApi,
// it takes the place of the library (tests script replies with it); without
// one the handler calls the library itself.
class ITraderApiCalls {
 public:
  virtual ~ITraderApiCalls() = default;
  virtual int InitApi(std::string& out, const PACKET_INFO& info) = 0;
  virtual int Authenticate(std::string& out, const std::string& req, const PACKET_INFO& info) = 0;
  virtual int Login(std::string& out, const std::string& req, const PACKET_INFO& info) = 0;
  virtual int HandleReqAndRsp(std::string& out, const std::string& req, const PACKET_INFO& info) = 0;
};

// Answer of the local simulator in simulation mode; without one installed the
// handler asks the simulator for its canned answer (AnswerSimulated).
using SimulatorAnswerFn = int (*)(CRspPacket& reply, CReqPacket& request, const std::string& code);

// The simulator's canned answer of a request packet into the answer packet:
// its return code (trimmed) and its body pairs. Always 0: the exchange
// counts as sent and answered.
inline int AnswerSimulated(CRspPacket& answer, CTradePacket& request, const std::string& code) {
  std::string rspCode, body;
  CSimulator::CannedAnswer(
      [&request](const std::string& key) {
        std::string v;
        request.FindField(key, v);
        return v;
      },
      code, rspCode, body);
  answer.SetRspCode(rspCode);
  answer.ParseBody(body);
  return 0;
}

// Pairs a caller adds to a request packet besides its record (the query
// conditions of the paged queries), in order.
using ExtraPairs = std::vector<std::pair<std::string, std::string>>;

// Result of a transaction that failed before anything was sent: a code with
// no route, or a request field that cannot travel.
enum { kLocalFailure = -9 };

// Seconds a paged query waits for its answer, whatever the default timeout.
constexpr int kPagedQueryTimeout = 180;

class CCommHandler : public CNexloTraderApi {
 public:
  CCommHandler();
  ~CCommHandler();

  static CCommHandler& Instance();

  bool InitHeader(RspHeader& out);
  void InitRouteTable();
  int GetRouteKind(const std::string& code) const;
  void SetHeaderUserId(const std::string& id) { header.SetUserId(id); }
  void SetHeaderBranchId(const std::string& id) { header.SetBranchId(id); }
  std::string GetHeaderUserId() const { return header.GetUserId(); }
  std::string GetHeaderBranchId() const { return header.GetBranchId(); }
  int GetDefaultTimeout() const { return m_timeout; }
  void SetDefaultTimeout(int seconds) { m_timeout = seconds; }
  const std::map<std::string, int>& Routes() const { return m_routes; }

  int SendAndReceive(CRspPacket& reply, CReqPacket& request, PACKET_INFO& info);

  // Steps shared by every transaction: stamp the header, encode, exchange
  // (or ask the simulator), decode.
  template <class Req, class Rsp>
  int HandlePacketCommon(const Transaction<Req, Rsp>& t, Rsp& rsp, const Req& req, const std::string& code,
                         CReqPacket& packet, PACKET_INFO& info);

  // One transaction with a timeout argument (0: the default).
  template <class Req, class Rsp>
  int DoTransaction(const Transaction<Req, Rsp>& t, Rsp& rsp, const Req& req, const std::string& code, int timeout) {
    CReqPacket packet;
    PACKET_INFO info;
    info.m_nTimeout = timeout > m_timeout ? timeout : m_timeout;
    return HandlePacketCommon(t, rsp, req, code, packet, info);
  }
  // The paged form: the pairs are set in the packet before the record is
  // encoded, so a record field of the same key wins. A pair whose value
  // would break the packet is refused like a record field. A paged query
  // waits kPagedQueryTimeout seconds, whatever the default.
  template <class Req, class Rsp>
  int DoTransaction(const Transaction<Req, Rsp>& t, Rsp& rsp, const Req& req, const std::string& code,
                    const ExtraPairs& pairs) {
    CReqPacket packet;
    for (const auto& pair : pairs) {
      if (!IsSendableValue(pair.second, FieldKind::Text)) {
        rsp.rsp_code = "CE000002";
        rsp.rsp_msg = UnsendableValueMessage(pair.first);
        TradeLog("CCommHandler::DoTransaction", "请求报文%s未发送：%s", code.c_str(), rsp.rsp_msg.c_str());
        return kLocalFailure;
      }
      packet.SetField(pair.first, pair.second);
    }
    PACKET_INFO info;
    info.m_nTimeout = kPagedQueryTimeout;
    return HandlePacketCommon(t, rsp, req, code, packet, info);
  }
  // The login form: the caller's descriptor, raised to the default.
  template <class Req, class Rsp>
  int DoTransaction(const Transaction<Req, Rsp>& t, Rsp& rsp, const Req& req, const std::string& code,
                    PACKET_INFO& info) {
    CReqPacket packet;
    if (m_timeout > info.m_nTimeout) info.m_nTimeout = m_timeout;
    return HandlePacketCommon(t, rsp, req, code, packet, info);
  }

  // Library calls, through the installed replacement when there is one.
  void SetApi(ITraderApiCalls* api) { m_api = api; }
  void SetSimulator(SimulatorAnswerFn fn) { m_sim = fn; }
  int CallInitApi(std::string& out, const PACKET_INFO& info);

  PacketHeader header;

 private:
  int CallExchange(std::string& out, const std::string& req, const PACKET_INFO& info);

  CSeqNumHander m_seq;
  int m_timeout = 5;
  std::map<std::string, int> m_routes;
  CVeltraMutex m_headerLock;
  ITraderApiCalls* m_api = nullptr;
  SimulatorAnswerFn m_sim = nullptr;
};

// Which library call a code goes through: 1 authentication, 2 login, 3 the
// request/reply exchange.
int ApiCallOfCode(const std::string& code);

template <class Req, class Rsp>
int CCommHandler::HandlePacketCommon(const Transaction<Req, Rsp>& t, Rsp& rsp, const Req& req, const std::string& code,
                                     CReqPacket& packet, PACKET_INFO& info) {
  m_headerLock.Lock();
  header.SetTransCode(code.substr(0, 4));
  header.SetSeqNo(m_seq.Next());
  packet.CopyHeader(header);
  m_headerLock.Unlock();

  const EncodeResult enc = t.Encode(req, packet);
  info.m_sApiName = code;
  CRspPacket reply;
  if (!enc) {
    // A value that would break the packet is refused before sending.
    rsp.rsp_code = "CE000002";
    rsp.rsp_msg = enc.message;
    TradeLog("CCommHandler::HandlePacketCommon", "请求报文%s未发送：%s", code.c_str(), enc.message.c_str());
    return kLocalFailure;
  }
  int result;
  if (CConfigMgr::Instance().IsSimulationMode()) {
    unsigned int len = 0;
    const char* text = packet.Encode(len);
    TradeLog("CCommHandler::HandlePacketCommon", "请求报文%s", MaskPacketText(std::string(text, len)).c_str());
    result = m_sim ? m_sim(reply, packet, code) : AnswerSimulated(reply, packet, code);
  } else {
    result = SendAndReceive(reply, packet, info);
    if (result != 0) {
      rsp.rsp_code = reply.GetRspCode();
      rsp.rsp_msg = reply.GetRspMsg();
      return result;
    }
  }
  rsp.rsp_code = reply.GetRspCode();
  t.Decode(rsp, reply);
  return result;
}
