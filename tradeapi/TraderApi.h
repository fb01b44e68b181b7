#pragma once
// The exported classes of the trading API library: CNexloTraderApi carries
// every trading request, CNexloBroadcast is the base of the client's
// broadcast receiver. All state lives in the library, once per process.
#include <map>
#include <string>

#include "tradeapi/ApiExport.h"

// What the client passes with every call; the library only reads it.
struct PACKET_INFO {
  std::string m_sApiName;  // transaction code, e.g. "8006"
  short m_nInterface = 0;  // 1 authentication, 2 trade, 3 query, 4 risk
  int m_nTimeout = 5;      // seconds to wait for a reply
  std::map<std::string, std::string> m_mapParam;
};

class VELTRAAPI_API CNexloTraderApi {
 public:
  CNexloTraderApi() {}
  ~CNexloTraderApi() {}

  int InitApi(std::string& out, const PACKET_INFO& info);
  int Authenticate(std::string& out, const std::string& request, const PACKET_INFO& info);
  int Login(std::string& out, const std::string& request, const PACKET_INFO& info);
  int HandleReqAndRsp(std::string& out, const std::string& request, const PACKET_INFO& info);
  int Logout(std::string& out, const std::string& request, const PACKET_INFO& info);
  int SubscribeYC(std::string& out);
};

class VELTRAAPI_API CNexloBroadcast {
 public:
  CNexloBroadcast() {}
  // Makes this object the one receiver of broadcasts.
  void Regist();
  // One broadcast or connection-state notice as pair-packet text; called on
  // the library's threads, possibly concurrently.
  virtual void OnRevPacket(const std::string packet);
  ~CNexloBroadcast() {}
};
