#pragma once
// Helpers of the trade handling's tests: the loopback helpers of the trading
// library's tests, a scripted library that records each call, a log sink
// that keeps the trade log's lines, and the business tests' notification
// recorder.
#include <cstdio>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "client/business/tests/support.h"
#include "client/foundation/TipsStore.h"
#include "client/trade/CommHandler.h"
#include "tradeapi/tests/support.h"

namespace tradetest {

// Scripted library: records each call and answers with a set result and text.
struct ScriptedApi : ITraderApiCalls {
  std::mutex lock;
  struct Call {
    std::string op, code, request;
    int kind, timeout;
    std::map<std::string, std::string> params;
  };
  std::vector<Call> calls;
  int result = 0;
  std::string reply;  // empty: echo a reply for the request
  std::string code = "00000000";
  std::string body = "#rsp_msg=ok#";
  int InitApi(std::string& out, const PACKET_INFO& i) override { return Record("InitApi", out, "", i); }
  int Authenticate(std::string& out, const std::string& r, const PACKET_INFO& i) override {
    return Record("Authenticate", out, r, i);
  }
  int Login(std::string& out, const std::string& r, const PACKET_INFO& i) override {
    return Record("Login", out, r, i);
  }
  int HandleReqAndRsp(std::string& out, const std::string& r, const PACKET_INFO& i) override {
    return Record("HandleReqAndRsp", out, r, i);
  }
  int Record(const char* op, std::string& out, const std::string& r, const PACKET_INFO& i) {
    std::lock_guard<std::mutex> g(lock);
    calls.push_back({op, i.m_sApiName, r, i.m_nInterface, i.m_nTimeout, i.m_mapParam});
    if (result == 0 && !r.empty()) out = reply.empty() ? Answer(r, code, body) : reply;
    return result;
  }
  // A reply: the request's header bytes 8..51, the code at 52, blanks, body.
  static std::string Answer(const std::string& req, const std::string& code, const std::string& body) {
    std::string packet = req.substr(8, 44) + code + std::string(12, ' ') + body;
    char len[16];
    std::snprintf(len, sizeof(len), "%08zu", packet.size() + 8);
    return len + packet;
  }
};

// The value of a pair of a request packet text; `found` tells a missing key
// from an empty value.
inline std::string PairValue(const std::string& request, const std::string& key, bool* found = nullptr) {
  const std::string mark = "#" + key + "=";
  const std::size_t at = request.find(mark);
  if (found) *found = at != std::string::npos;
  if (at == std::string::npos) return std::string();
  const std::size_t start = at + mark.size();
  const std::size_t end = request.find('#', start);
  return request.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The tip stored last; an empty one when there is none.
inline PromptMsg LastTip() {
  std::list<PromptMsg> tips;
  CTipsStore::Instance().GetTips(tips, 0);
  return tips.empty() ? PromptMsg() : tips.back();
}

// Trade log lines as "tag|line", kept while installed.
class LogCapture {
 public:
  LogCapture() {
    SetTradeLogSink(&Sink);
    Clear();
  }
  ~LogCapture() { SetTradeLogSink(nullptr); }
  static void Clear() {
    std::lock_guard<std::mutex> g(Lock());
    Lines().clear();
  }
  static int Count(const std::string& part) {
    std::lock_guard<std::mutex> g(Lock());
    int n = 0;
    for (const auto& l : Lines()) n += l.find(part) != std::string::npos;
    return n;
  }
  static std::vector<std::string> All() {
    std::lock_guard<std::mutex> g(Lock());
    return Lines();
  }

 private:
  static std::mutex& Lock() {
    static std::mutex lock;
    return lock;
  }
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  static void Sink(const char* tag, const std::string& line) {
    std::lock_guard<std::mutex> g(Lock());
    Lines().push_back(std::string(tag) + "|" + line);
  }
};

using businesstest::NotifyRecorder;

}  // namespace tradetest
