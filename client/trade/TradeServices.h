#pragma once
// What the trade handling needs of the session context and the client log
// until those exist: the kept session values, the tip store and a log sink.
#include <string>

#include "client/foundation/TipsStore.h"

struct RspLogin;

// Log line at level 1 with its source tag; goes to the installed sink, the
// client log (CMyLog) unless another one is installed; installing none
// restores the client log.
using TradeLogSink = void (*)(const char* tag, const std::string& line);
void SetTradeLogSink(TradeLogSink sink);
void TradeLog(const char* tag, const char* format, ...);

// A tip record of the given kind: id -1, unread, no pop-up.
PromptMsg MakePromptMsg(int kind);
void ResetPromptMsg(PromptMsg& msg);

// Values the session keeps from authentication and login.
class CTradeSession {
 public:
  static CTradeSession& Instance();
  void SetSessionInfo(const std::string& id, const std::string& key);
  std::string GetSessionId();
  std::string GetSessionKey();
  void SetLoginPwd(const std::string& digest);
  std::string GetLoginPwd();
  void SetLoginInfo(const RspLogin& login);
  std::string GetUserId();
  std::string GetBranchId();
  void SetBankNo(const std::string& no);
  std::string GetBankNo();
  // Stores the tip in the tip store; returns true.
  bool AddPrompt(const PromptMsg& tip);
  void Reset();

 private:
  CVeltraMutex m_lock;
  std::string m_sessionId, m_sessionKey, m_loginPwd, m_userId, m_branchId, m_bankNo;
};
