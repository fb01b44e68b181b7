#include "client/trade/TradeServices.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "client/messages/Messages.h"
#include "utility/VeltraMutex.h"

namespace {
std::atomic<TradeLogSink> g_sink{nullptr};
}

void SetTradeLogSink(TradeLogSink sink) { g_sink.store(sink); }

void TradeLog(const char* tag, const char* format, ...)
{
    TradeLogSink sink = g_sink.load();
    if (!sink)
        return;
    va_list ap;
    va_start(ap, format);
    va_list copy;
    va_copy(copy, ap);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::vector<char> buf(n > 0 ? n + 1 : 1, '\0');
    if (n > 0)
        std::vsnprintf(buf.data(), buf.size(), format, ap);
    va_end(ap);
    sink(tag, std::string(buf.data()));
}

PromptMsg MakePromptMsg(int kind)
{
    PromptMsg m;
    m.kind = kind;
    return m;
}

void ResetPromptMsg(PromptMsg& m)
{
    m.id = -1;
    m.read = false;
    m.kind = 0;
}

CTradeSession& CTradeSession::Instance()
{
    static CTradeSession s;
    return s;
}

#define LOCKED(stmt) do { CVeltraGuard g(m_lock); stmt; } while (0)
void CTradeSession::SetSessionInfo(const std::string& id, const std::string& key) { LOCKED(m_sessionId = id; m_sessionKey = key); }
std::string CTradeSession::GetSessionId() { CVeltraGuard g(m_lock); return m_sessionId; }
std::string CTradeSession::GetSessionKey() { CVeltraGuard g(m_lock); return m_sessionKey; }
void CTradeSession::SetLoginPwd(const std::string& d) { LOCKED(m_loginPwd = d); }
std::string CTradeSession::GetLoginPwd() { CVeltraGuard g(m_lock); return m_loginPwd; }
void CTradeSession::SetLoginInfo(const RspLogin& l) { LOCKED(m_userId = l.user_id; m_branchId = l.branch_id); }
std::string CTradeSession::GetUserId() { CVeltraGuard g(m_lock); return m_userId; }
std::string CTradeSession::GetBranchId() { CVeltraGuard g(m_lock); return m_branchId; }
void CTradeSession::SetBankNo(const std::string& n) { LOCKED(m_bankNo = n); }
std::string CTradeSession::GetBankNo() { CVeltraGuard g(m_lock); return m_bankNo; }
bool CTradeSession::AddPrompt(const PromptMsg& tip)
{
    CTipsStore::Instance().Add(tip);
    return true;
}
void CTradeSession::Reset()
{
    LOCKED(m_sessionId.clear(); m_sessionKey.clear(); m_loginPwd.clear(); m_userId.clear();
           m_branchId.clear(); m_bankNo.clear());
}
