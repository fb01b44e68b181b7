#pragma once
// The trading client's facade for every transaction: the shared steps of the
// transaction operations (success test, tip, log line), password digests,
// the local address, client serial numbers, and API start and login.
#include <atomic>
#include <cstdint>
#include <string>

#include "client/foundation/IniSection.h"
#include "client/trade/CommHandler.h"

// What the login dialog hands to InitTradeApi.
struct TradeApiSettings {
    std::string ip_info;
    std::string net_agent;
    std::string proxy_type = "0";
    std::string proxy_ip;
    std::string proxy_port;
    std::string proxy_user;
    std::string proxy_password;
    int proxy_ie = 0;
    std::string is_log = "0";
};

class CTradeHandler {
public:
    static CTradeHandler& Instance();

    static bool NeedShowResult(int outcome, int mode);
    static int CheckResult(int result, const std::string& code) { return ::CheckResult(result, code); }
    static void ShowResultTip(int outcome, int kind, int popup, const std::string& operation,
                              const RspHeader& rsp, int append);
    static void LogReqResult(const std::string& code, int result, const RspHeader& rsp);
    static std::string HashPassword(const std::string& password, bool shortForm);
    static int VerifyLoginPassword(const std::string& typed);
    static std::string GetLocalIp();

    std::string NextClientSerialNo();
    void InitSerialSeed();
    // The seed rule on a given user id and eight time digits.
    void SeedFrom(const std::string& userId, const std::string& timeDigits);
    std::uint64_t SerialCounter() const { return m_serial.load(); }

    int InitTradeApi(RspHeader& rsp, const TradeApiSettings& settings);
    int GetServerCaptcha(RspGetServerCaptcha& rsp, ReqGetServerCaptcha& req, int mode);
    int Authenticate(RspAuthenticate& rsp, ReqAuthenticate& req, int mode);
    int Login(RspLogin& rsp, ReqLogin& req, const CIniSection& info, int mode);
    int Logout(RspHeader& rsp, ReqLogout& req, int mode);

    // The standard sequence of a transaction operation.
    template <class Req, class Rsp>
    int Run(const Transaction<Req, Rsp>& t, Rsp& rsp, Req& req, const std::string& code, int timeout,
            int mode, const std::string& operation)
    {
        const int result = CCommHandler::Instance().DoTransaction(t, rsp, req, code, timeout);
        const int outcome = CheckResult(result, rsp.rsp_code);
        if (NeedShowResult(outcome, mode))
            ShowResultTip(outcome, 10, 1, operation, rsp, 1);
        LogReqResult(code, result, rsp);
        return outcome;
    }

private:
    std::atomic<std::uint64_t> m_serial{0};
};
