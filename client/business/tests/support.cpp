/*
 * Points the client's process-wide singletons at throwaway folders and a local trading server, so
 * tests can drive the real login. The folder scope swaps the configuration's paths and puts the
 * previous ones back when it ends. The log helpers read one log file shared by the whole process,
 * which is why callers compare positions instead of whole contents. SimServer has to be started
 * before Login, since the address is built from its port. ServerTest does both in SetUp, when its
 * folder member has already switched the paths.
 */
#include "support.h"

#include <spawn.h>
#include <stdlib.h>
#include <unistd.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>

#include "client/business/BusinessGlobals.h"
#include "client/business/InstMgr.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/IniSection.h"
#include "client/foundation/MyLog.h"
#include "client/trade/TradeHandler.h"

extern char** environ;

// As the program does at start, the business data gives the trade handling
// its services before any test runs.
namespace {
const bool g_businessServicesInstalled = (InstallBusinessServices(), true);
}  // namespace

namespace businesstest {

ProgramFolderScope::ProgramFolderScope() : ProgramFolderScope(std::string()) {}

// Member order matters: m_dir is built before m_path, which may take its path from it, and
// m_previous is read before the body changes the paths. A given folder must end with "/", because
// file names are appended directly.
ProgramFolderScope::ProgramFolderScope(const std::string& folder)
    : m_path(folder.empty() ? m_dir.Path() : folder), m_previous(CConfigMgr::Instance().GetInstallDir()) {
  CConfigMgr::Instance().BuildPaths(m_path);
}

ProgramFolderScope::~ProgramFolderScope() { CConfigMgr::Instance().BuildPaths(m_previous); }

std::string ProgramFolderScope::ServerData() const { return testsupport::ReadFile(m_path + "ServerData.ini"); }

void ProgramFolderScope::WriteServerData(const std::string& text) const {
  testsupport::WriteFile(m_path + "ServerData.ini", text);
}

ArrayListMsg ParseList(const std::string& text) { return ArrayListMsg(text, 0); }

HashtableMsg ParseTable(const std::string& text) { return HashtableMsg(text); }

namespace {
CMyLog& OpenedLog() {
  static testsupport::TempDir dir;
  // Runs once, on the first call, and after dir, whose path it needs.
  static bool opened = [] {
    CMyLog& log = CMyLog::Instance();
    log.SetNameMode(1);
    return log.SetBaseName(dir.File("client")) && log.Open();
  }();
  (void)opened;
  return CMyLog::Instance();
}

std::string LogText() {
  CMyLog& log = OpenedLog();
  // Drained first, since the text is taken from the file and not from the logger.
  log.Drain(10000);
  return testsupport::ReadFile(log.FileName());
}

}  // namespace

std::size_t LogMark() { return LogText().size(); }

std::string LogSince(std::size_t mark) {
  const std::string text = LogText();
  // The test also keeps substr from throwing on a mark past the end. With mark 120 and 150 bytes
  // of log, the last 30 come back.
  return mark < text.size() ? text.substr(mark) : std::string();
}

bool SimServer::Start(const std::vector<std::string>& extra) {
  const std::string certs = testsupport::ProgramCertFolder();
  std::vector<std::string> args = {"--cert-dir", certs};
  args.insert(args.end(), extra.begin(), extra.end());
  return !certs.empty() && m_server.Start(args, m_data.Path());
}

void SimServer::Answer(const std::string& code, const std::string& text) {
  const std::string file = m_data.File(code + ".txt");
  if (text.empty()) std::remove(file.c_str());
  else testsupport::WriteFile(file, text);
}

// Connects, authenticates, then logs in, and returns the first non-zero result; `login` is passed
// to the last step only.
int SimServer::Login(RspLogin& login, const std::string& user) {
  CConfigMgr::Instance().m_Timeout = 5;
  CCommHandler& comm = CCommHandler::Instance();
  // The handler is a singleton, so an api left by an earlier test is cleared before connecting to
  // this server's port.
  comm.SetApi(nullptr);
  RspHeader header;
  comm.InitHeader(header);
  TradeApiSettings settings;
  settings.ip_info = "127.0.0.1:" + std::to_string(m_server.Port());
  const int started = CTradeHandler::Instance().InitTradeApi(header, settings);
  if (started != 0) return started;
  const std::string digest = CTradeHandler::HashPassword("Secret#01", false);
  RspAuthenticate authentication;
  ReqAuthenticate authenticate;
  authenticate.user_id = user;
  authenticate.user_pwd = digest;
  authenticate.validate_code = "8341";  // what the server's picture shows
  const int authenticated = CTradeHandler::Instance().Authenticate(authentication, authenticate, 2);
  if (authenticated != 0) return authenticated;
  CIniSection info;
  // SetValue takes the value first and the key second.
  info.SetValue("0001", "bank_no");
  info.SetValue("V1.0", "ver_num");
  info.SetValue("0", "login_mode");
  ReqLogin request;
  request.user_id = user;
  request.user_pwd = digest;
  return CTradeHandler::Instance().Login(login, request, info, 2);
}

std::vector<std::string> SimServer::Requests(const std::string& code) const {
  std::vector<std::string> lines;
  const std::string log = m_server.Log();
  std::size_t position = 0;
  while (position < log.size()) {
    std::size_t end = log.find('\n', position);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(position, end - position);
    // The space after the code makes the match exact: "100" does not match a line with " code=1002
    // ".
    if (line.find(" REQ ") != std::string::npos && line.find(" code=" + code + " ") != std::string::npos)
      lines.push_back(line);
    position = end + 1;
  }
  return lines;
}

void ServerTest::SetUp() {
  // A skip or a failed assertion here also keeps the test body from running.
  if (testsupport::TradeServer::Binary().empty()) GTEST_SKIP() << "tradesrv is not built";
  ASSERT_TRUE(server.Start());
  ASSERT_EQ(server.Login(login), 0) << login.rsp_code << " " << login.rsp_msg;
}

}  // namespace businesstest

void AddTableInst(const std::string& id, int marketKind, double tick, bool active) {
  InstInfo info;
  info.key = InstKey(id, 1);
  info.marketKind = marketKind;
  info.tick = tick;
  info.active = active;
  CInstMgr::Instance().AddInst(info);
}
