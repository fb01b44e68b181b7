/*
 * Holds the shared steps of the trade facade and its login sequence. A transaction runs through
 * CCommHandler, its result is reduced to an outcome where 0 is success, the display mode decides
 * whether the user is told, and a log line records it. Authenticate has to come before Login,
 * which sends the session id stored by it; a successful Login then fills the session and the
 * packet header and loads the match history. Client serial numbers come from one atomic counter,
 * seeded from the user id and the clock.
 */
#include "client/trade/TradeHandler.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <limits>

#include "client/trade/HisMatchNo.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/HotKeyMgr.h"
#include "client/foundation/LanguageMgr.h"
#include "client/foundation/MessageBoxSeam.h"
#include "utility/MD5.h"

CTradeHandler& CTradeHandler::Instance() {
  static CTradeHandler handler;
  return handler;
}

// Mode 0 reports both outcomes, 1 only success and 2 only failure. Other values, kNoTipOfItsOwn
// among them, are silent.
bool CTradeHandler::NeedShowResult(int outcome, int mode) {
  switch (mode) {
    case 0:
      return true;
    case 1:
      return outcome == 0;
    case 2:
      return outcome != 0;
    default:
      return false;
  }
}

void CTradeHandler::ShowResultTip(int outcome, int kind, int popup, const std::string& operation, const RspHeader& rsp,
                                  int append) {
  PromptMsg tip = MakePromptMsg(kind);
  tip.popup = popup;
  tip.title = append ? operation + (outcome == 0 ? "成功" : "失败") : operation;
  tip.body = "提示信息：" + rsp.rsp_msg + "\r\n";
  CTradeSession::Instance().AddPrompt(tip);
}

void CTradeHandler::LogReqResult(const std::string& code, int result, const RspHeader& rsp) {
  TradeLog("CTradeHandler::LogReqResult", "请求报文%s，请求结果：%d，返回码：%s，返回信息：%s", code.c_str(), result,
           rsp.rsp_code.c_str(), rsp.rsp_msg.c_str());
}

std::string CTradeHandler::HashPassword(const std::string& password, bool shortForm) {
  const std::string d = MD5::ToMD5(password.data(), static_cast<unsigned int>(password.size()));
  // The short form is characters 8 to 23 of the digest text, counted from 0.
  return shortForm ? d.substr(8, 16) : d;
}

// The session holds user_pwd as Authenticate or Login received it, so the comparison can succeed
// only if the caller had put the long digest there, not the typed text.
int CTradeHandler::VerifyLoginPassword(const std::string& typed) {
  return HashPassword(typed, false) == CTradeSession::Instance().GetLoginPwd() ? 0 : -1;
}

namespace {
// Whether a dotted IPv4 text names no address another host could reach:
// loopback (127.0.0.0/8), the unspecified address, or no address at all.
bool IsUnusableAddress(const std::string& text) {
  in_addr address{};
  if (inet_pton(AF_INET, text.c_str(), &address) != 1) return true;
  const std::uint32_t host = ntohl(address.s_addr);
  constexpr std::uint32_t kLoopbackNet = 0x7F000000u;
  constexpr std::uint32_t kNetMask8 = 0xFF000000u;
  return host == 0 || (host & kNetMask8) == kLoopbackNet;
}

std::string AddressText(const sockaddr* address) {
  char text[INET_ADDRSTRLEN] = {0};
  const auto* sin = reinterpret_cast<const sockaddr_in*>(address);
  // The cast needs an AF_INET address, and both callers restrict their lists to that family. A
  // failed conversion gives an empty text, which IsUnusableAddress rejects.
  return inet_ntop(AF_INET, &sin->sin_addr, text, sizeof(text)) ? text : "";
}

std::vector<std::string> InterfaceAddresses() {
  std::vector<std::string> out;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return out;
  for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    // ifa_addr can be null for an interface without an address, so it is tested before the family
    // is read.
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
    if (!(entry->ifa_flags & IFF_UP) || (entry->ifa_flags & IFF_LOOPBACK)) continue;
    out.push_back(AddressText(entry->ifa_addr));
  }
  freeifaddrs(list);
  return out;
}

std::vector<std::string> ResolvedAddresses() {
  std::vector<std::string> out;
  char name[256] = {0};
  // The last byte stays zero, so a truncated host name is still terminated.
  if (gethostname(name, sizeof(name) - 1) != 0) return out;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // Naming one socket type keeps the resolver from listing the same address once per type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &list) != 0) return out;
  for (const addrinfo* entry = list; entry; entry = entry->ai_next) out.push_back(AddressText(entry->ai_addr));
  freeaddrinfo(list);
  return out;
}
}  // namespace

std::string CTradeHandler::PickLocalIp(const std::vector<std::string>& interfaceAddresses,
                                       const std::vector<std::string>& resolvedAddresses) {
  // The order of the two lists is the preference: a resolved address is considered only when no
  // interface address is usable.
  for (const auto* addresses : {&interfaceAddresses, &resolvedAddresses})
    for (const std::string& address : *addresses)
      if (!IsUnusableAddress(address)) return address;
  return std::string();
}

std::string CTradeHandler::GetLocalIp() {
  // The resolver is asked only when no interface has an address to give.
  const std::string address = PickLocalIp(InterfaceAddresses(), {});
  return address.empty() ? PickLocalIp({}, ResolvedAddresses()) : address;
}

std::string CTradeHandler::NextClientSerialNo() {
  // fetch_add returns the old value in one atomic step, so concurrent callers get different
  // numbers. A counter of 255 yields "ff" and becomes 256.
  const std::uint64_t v = m_serial.fetch_add(1);
  char buf[32];
  std::snprintf(buf, sizeof(buf), "%llx", static_cast<unsigned long long>(v));
  return buf;
}

void CTradeHandler::SeedFrom(const std::string& userId, const std::string& timeDigits) {
  const std::string text = userId + timeDigits;
  // A text without a leading digit leaves the counter as it was. Otherwise the digits up to the
  // first other character count: "12" and "05093015" give 1205093015.
  if (text.empty() || text[0] < '0' || text[0] > '9') return;
  std::uint64_t value = 0;
  const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  for (char c : text) {
    if (c < '0' || c > '9') break;
    const unsigned d = static_cast<unsigned>(c - '0');
    // A number past the 64-bit range keeps its lowest digits that fit:
    // leading digits are dropped rather than the counter wrapping.
    if (value > (max - d) / 10) value %= 1000000000000000000ULL;
    // After a reduction value has at most 18 digits, so this result stays below 10^19, within the
    // 64-bit limit of about 1.8 * 10^19.
    value = value * 10 + d;
  }
  m_serial.store(value);
}

void CTradeHandler::InitSerialSeed() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char digits[16];
  std::snprintf(digits, sizeof(digits), "%02d%02d%02d%02d", tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  // On the 5th at 09:30:15 the digits are "05093015". The user id is read from the session at this
  // point, so it must have been stored before.
  SeedFrom(CTradeSession::Instance().GetUserId(), digits);
}

int CTradeHandler::InitTradeApi(RspHeader& rsp, const TradeApiSettings& s) {
  PACKET_INFO info;
  info.m_mapParam["ip_info"] = s.ip_info;
  info.m_mapParam["is_log"] = s.is_log;
  // With type "0" the proxy parameters are left out of the map altogether, not passed as empty
  // texts.
  if (s.proxy_type != "0") {
    info.m_mapParam["proxy_type"] = s.proxy_type;
    info.m_mapParam["proxy_ip"] = s.proxy_ip;
    info.m_mapParam["proxy_port"] = s.proxy_port;
    info.m_mapParam["proxy_user"] = s.proxy_user;
    info.m_mapParam["proxy_password"] = s.proxy_password;
  }
  std::string error;
  const int result = CCommHandler::Instance().CallInitApi(error, info);
  if (result == 0) {
    // InitTradeApi fills the answer header itself, so the caller can read a code and a message as
    // it would after a transaction.
    rsp.rsp_code = "00000000";
    rsp.rsp_msg = "初始化成功";
  } else {
    rsp.rsp_code = "CE000001";
    rsp.rsp_msg = error.empty() ? "初始化失败" : error;
  }
  return result;
}

int CTradeHandler::GetServerCaptcha(RspGetServerCaptcha& rsp, ReqGetServerCaptcha& req, int) {
  // The caller's display mode is ignored: 3 is the mode without a tip, so the operation needs no
  // title.
  return Run(tx::GetServerCaptcha, rsp, req, "K010", 0, 3, "");
}

int CTradeHandler::Authenticate(RspAuthenticate& rsp, ReqAuthenticate& req, int mode) {
  CCommHandler::Instance().SetHeaderUserId(req.user_id);
  req.oper_flag = 1;
  req.user_type = "2";
  req.login_ip = GetLocalIp();
  const int result = CCommHandler::Instance().DoTransaction(tx::Authenticate, rsp, req, "8006", 0);
  const int outcome = CheckResult(result, rsp.rsp_code);
  if (NeedShowResult(outcome, mode)) ShowResultTip(outcome, 10, 1, "认证", rsp, 1);
  if (outcome == 0) {
    // Stored only on success; a failed attempt leaves the former session values and password in
    // place.
    CTradeSession::Instance().SetSessionInfo(rsp.session_id, rsp.session_key);
    CTradeSession::Instance().SetLoginPwd(req.user_pwd);
  }
  LogReqResult("8006", result, rsp);
  return outcome;
}

int CTradeHandler::Login(RspLogin& rsp, ReqLogin& req, const CIniSection& ini, int mode) {
  req.oper_flag = 1;
  req.user_type = "2";
  ini.GetValue(req.bank_no, "bank_no");
  ini.GetValue(req.ver_num, "ver_num");
  CTradeSession::Instance().SetLoginPwd(req.user_pwd);
  req.login_ip = GetLocalIp();
  req.session_id = CTradeSession::Instance().GetSessionId();
  req.login_server_code = "M006";

  PACKET_INFO info;
  const std::string servers = ini.GetString("htm_server_list");
  // The server list goes along only in login mode "1" and when it is not empty; otherwise the
  // packet has no server_info entry.
  if (ini.GetString("login_mode") == "1" && !servers.empty()) info.m_mapParam["server_info"] = servers;
  info.m_nTimeout = 60;
  const int result = CCommHandler::Instance().DoTransaction(tx::Login, rsp, req, "8001", info);
  const int outcome = CheckResult(result, rsp.rsp_code);
  // Login tells its outcome in a message box, where Authenticate adds a prompt tip; the display
  // mode is read the same way.
  if (NeedShowResult(outcome, mode)) {
    const std::string text = "\r\n提示信息：" + rsp.rsp_msg + "\r\n";
    const std::string caption = std::string("登录") + (outcome == 0 ? "成功" : "失败");
    CAppContext::Instance().ShowMessageBox(text, caption, nullptr, MB_OK | MB_ICONEXCLAMATION);
  }
  LogReqResult("8001", outcome, rsp);
  if (outcome == 0) {
    CLanguageMgr::Instance().LoadAllTexts();
    CConfigMgr::Instance().WriteLanguage();
    CHotKeyMgr::Instance().InstallHook();
    // The session takes the answer before the log line below reads the user id back from it.
    CTradeSession::Instance().SetLoginInfo(rsp);
    CTradeSession::Instance().SetBankNo(req.bank_no);
    CCommHandler::Instance().SetHeaderUserId(rsp.user_id);
    CCommHandler::Instance().SetHeaderBranchId(rsp.branch_id);
    // After the login answer: the history is kept per exchange date.
    CHisMatchNo::Instance().LoadHistory();
    // Fixed asterisks take the place of the session id, which keeps the real one out of the log.
    TradeLog("CTradeHandler::Login", "客户%s登录成功，登陆SessionID：%s", CTradeSession::Instance().GetUserId().c_str(),
             "******");
  }
  return outcome;
}

int CTradeHandler::Logout(RspHeader& rsp, ReqLogout& req, int mode) {
  req.oper_flag = 1;
  req.session_id = CTradeSession::Instance().GetUserId();
  // Logout has nothing to store from its answer, so the standard sequence of Run is enough;
  // Authenticate and Login spell the steps out because they update the session in between.
  return Run(tx::Logout, rsp, req, "8002", 0, mode, "退出");
}
