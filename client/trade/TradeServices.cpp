/*
 * Gives the trade code a replaceable log line, prompt records with their starting values, and a
 * session object that forwards its work. TradeLog formats the text in the calling thread, then
 * hands it to whichever sink the atomic pointer holds at that moment. CTradeSession passes its
 * calls on to the CAppContext singleton, so what is set through it is also there for code that
 * asks the context directly.
 */
#include "client/trade/TradeServices.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "client/foundation/AppContext.h"
#include "client/foundation/MyLog.h"
#include "client/messages/Messages.h"
#include "utility/VeltraMutex.h"

namespace {
// The client log, at level 1 under the line's source tag.
void ClientLogSink(const char* tag, const std::string& line) {
  // The finished line goes in as an argument to "%s", so a percent sign in it is not read as a
  // format.
  CMyLog::Instance().Log(tag, 0, 1, 0, "%s", line.c_str());
}
std::atomic<TradeLogSink> g_sink{&ClientLogSink};
}  // namespace

void SetTradeLogSink(TradeLogSink sink) { g_sink.store(sink ? sink : &ClientLogSink); }

void TradeLog(const char* tag, const char* format, ...) {
  TradeLogSink sink = g_sink.load();
  if (!sink) return;
  va_list ap;
  va_start(ap, format);
  va_list copy;
  // Measuring the length uses up an argument list, so the first pass works on a copy and leaves ap
  // for the second.
  va_copy(copy, ap);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  // The extra byte holds the terminator: "abc" measures 3 and needs 4. An empty text or a format
  // error, where n is negative, sends an empty line to the sink.
  std::vector<char> buf(n > 0 ? n + 1 : 1, '\0');
  if (n > 0) std::vsnprintf(buf.data(), buf.size(), format, ap);
  va_end(ap);
  sink(tag, std::string(buf.data()));
}

PromptMsg MakePromptMsg(int kind) {
  PromptMsg m;
  m.kind = kind;
  return m;
}

void ResetPromptMsg(PromptMsg& m) {
  m.id = -1;
  m.read = false;
  m.kind = 0;
}

CTradeSession& CTradeSession::Instance() {
  static CTradeSession s;
  return s;
}

// The session values live in the client's login context; these calls forward
// to it.
void CTradeSession::SetSessionInfo(const std::string& id, const std::string& key) {
  CAppContext::Instance().SetAuthInfo(id, key);
}
std::string CTradeSession::GetSessionId() { return CAppContext::Instance().GetSessionId(); }
std::string CTradeSession::GetSessionKey() { return CAppContext::Instance().GetSessionKey(); }
void CTradeSession::SetLoginPwd(const std::string& d) { CAppContext::Instance().SetLoginPwd(d); }
std::string CTradeSession::GetLoginPwd() { return CAppContext::Instance().GetLoginPwd(); }
void CTradeSession::SetLoginInfo(const RspLogin& l) { CAppContext::Instance().SetLoginInfo(l); }
std::string CTradeSession::GetUserId() { return CAppContext::Instance().GetUserId(); }
std::string CTradeSession::GetBranchId() { return CAppContext::Instance().GetBranchId(); }
void CTradeSession::SetBankNo(const std::string& n) { CAppContext::Instance().SetBankNo(n); }
std::string CTradeSession::GetBankNo() { return CAppContext::Instance().GetBankNo(); }
bool CTradeSession::AddPrompt(const PromptMsg& tip) { return CAppContext::Instance().AddPrompt(tip); }
void CTradeSession::Reset() { CAppContext::Instance().Reset(); }
