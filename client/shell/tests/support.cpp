/*
 * Runs the shell's tests against a real trading server: it starts `tradesrv` as a child in a
 * temporary folder, points the client's configuration at it, logs in and drives the main window
 * from test code. The server comes first, since its address holds a port known only once it
 * listens, and the client folder is written from that address. The window runners install a modal
 * handler, block in `DoModal` while that handler feeds them test code, and clear it afterwards.
 * Configuration, communication and trade handling are process-wide singletons, so their state
 * carries over from one test to the next.
 */
#include "support.h"

#include "platform/base/tests/suite_paths.h"
#include "client/shell/CorvaneDlg.h"
#include "platform/user_test.h"

#include <sys/stat.h>
#include <unistd.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>

#include <dirent.h>

#include <gtest/gtest.h>

#include "client/business/BusinessGlobals.h"
#include "client/panels/MainPanelSet.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/foundation/IniSection.h"
#include "client/shell/ServerList.h"
#include "client/trade/CommHandler.h"
#include "client/trade/TradeHandler.h"
#include "file_wait.h"

extern char** environ;

// As the program does at start, the business data gives the trade handling
// its services and the panels give the main window its panels before any
// test runs.
namespace {
const bool g_servicesInstalled = (InstallBusinessServices(), InstallMainPanelSet(), true);
}  // namespace

using namespace testsupport;

namespace shelltest {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Port 0 leaves the choice of port to the server, so the real number has to be read back from the
// port file. `m_port` is set only at the end, and a text that is no number gives 0 and so false.
bool Server::Start(bool control, const std::vector<std::string>& extra) {
  const std::string bin = ProgramFolder() + "tradesrv";
  const std::string certs = ProgramCertFolder();
  if (access(bin.c_str(), X_OK) != 0 || certs.empty()) return false;
  mkdir(m_dir.File("data").c_str(), 0755);
  const std::string portFile = m_dir.File("port");
  std::vector<std::string> args = {
      bin,      "--port",          "0", "--port-file", portFile, "--cert-dir", certs, "--log", m_dir.File("srv.log"),
      "--data", m_dir.File("data")};
  if (control) args.insert(args.end(), {"--control-port", "0", "--control-port-file", m_dir.File("ctl")});
  args.insert(args.end(), extra.begin(), extra.end());
  if (!m_child.Start(args, m_dir.File("out.log"))) return false;
  // The port file is written whole once the server listens.
  std::string text;
  // The closing newline marks the number as complete: "51" of a half-written "51234" is not taken
  // for the port.
  if (!AwaitFile(
          portFile, [](const std::string& t) { return !t.empty() && t.back() == '\n'; }, 15000, &text,
          [this] { return m_child.Running(); }))
    return false;
  m_port = atoi(text.c_str());
  return m_port > 0;
}

// Needs a server started with `control`, as the port comes from the `ctl` file, read anew on each
// call. Every command has its own connection. The answer keeps its newline; when reading ends
// early it is whatever came so far, perhaps nothing.
std::string Server::Cmd(const std::string& line) const {
  const int fd = ConnectLoopback(atoi(ReadFile(m_dir.File("ctl")).c_str()));
  if (fd < 0) return "ERR connect";
  SendAllFd(fd, line + "\n");
  std::string answer;
  while (answer.size() < 4096 && answer.find('\n') == std::string::npos) {
    const std::string got = RecvFd(fd, 1, 2000);
    if (got.empty()) break;
    answer += got;
  }
  close(fd);
  return answer;
}

// Start creates the `data` folder, so call this after it.
void Server::Answer(const std::string& code, const std::string& text) {
  WriteFile(m_dir.File("data/" + code + ".txt"), text);
}

std::string Server::Log() const { return ReadFile(m_dir.File("srv.log")); }

std::vector<std::string> Server::Requests(const std::string& code) const {
  std::vector<std::string> out;
  const std::string log = Log();
  size_t pos = 0;
  while (pos < log.size()) {
    size_t end = log.find('\n', pos);
    // A last line without a newline still counts; `pos` then passes the end and stops the loop.
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(pos, end - pos);
    // The spaces around the code make the match exact: "510" does not find a line with " code=5101
    // ".
    if (Has(line, " REQ ") && Has(line, " code=" + code + " ")) out.push_back(line);
    pos = end + 1;
  }
  return out;
}

// A failed ASSERT leaves only this function: the caller runs on and `answer` stays untouched. The
// login reuses the user and hashed password of the authentication.
void LogIn(Server& server, RspLogin* answer, const std::string& user, const std::string& password) {
  TradeApiSettings s;
  s.ip_info = server.Address();
  RspHeader started;
  CCommHandler::Instance().InitHeader(started);
  ASSERT_EQ(CTradeHandler::Instance().InitTradeApi(started, s), 0);
  ReqAuthenticate auth;
  auth.user_id = user;
  auth.user_pwd = CTradeHandler::HashPassword(password, false);
  RspAuthenticate authRsp;
  ASSERT_EQ(CTradeHandler::Instance().Authenticate(authRsp, auth, 3), 0) << server.Log();
  ReqLogin login;
  login.user_id = auth.user_id;
  login.user_pwd = auth.user_pwd;
  RspLogin loginRsp;
  CIniSection info;
  ASSERT_EQ(CTradeHandler::Instance().Login(loginRsp, login, info, 3), 0) << server.Log();
  if (answer) *answer = loginRsp;
}

namespace {
const std::string kDemoFolder = suitepaths::SourceDir() + "/client/shell/demo/";
}

std::string DemoAnswer(const std::string& code) { return ReadFile(kDemoFolder + code + ".txt"); }

// The codes come in the order the directory yields them, and the list is empty when the folder
// cannot be opened.
std::vector<std::string> DemoAnswerCodes() {
  std::vector<std::string> codes;
  DIR* folder = opendir(kDemoFolder.c_str());
  if (!folder) return codes;
  while (const dirent* entry = readdir(folder)) {
    const std::string name = entry->d_name;
    // "K010.txt" gives "K010"; a file named just ".txt" is passed over.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0)
      codes.push_back(name.substr(0, name.size() - 4));
  }
  closedir(folder);
  return codes;
}

// `extraInfo` continues the [info] section unless it opens one of its own. The files are written
// before the configuration manager is pointed at the folder and loads its options.
ClientFolder::ClientFolder(const std::string& serverList, const std::string& extraInfo) {
  mkdir(m_dir.File("Setting").c_str(), 0755);
  WriteFile(m_dir.File("config.ini"), "[info]\nip_info=" + EncipherServerList(serverList, kDefaultServerListKey) +
                                          "\nbank_no=0001\nver_num=V1.0\n" + extraInfo);
  const std::string demo = suitepaths::SourceDir() + "/client/shell/demo/Setting/";
  WriteFile(m_dir.File("Setting/LoginType.ini"), ReadFile(demo + "LoginType.ini"));
  WriteFile(m_dir.File("Setting/Menu.xml"), ReadFile(demo + "Menu.xml"));
  WriteFile(m_dir.File("Setting/Layout.ini"), ReadFile(demo + "Layout.ini"));
  CConfigMgr::Instance().BuildPaths(m_dir.Path());
  CConfigMgr::Instance().LoadUserOptions();
}

// The leading "#" keeps "date" from matching inside "#end_date=". In "#oper_flag=1#acct_no=7" the
// key "acct_no" gives "7", as a value without a closing "#" runs to the end of the line.
std::string RequestField(const std::string& line, const std::string& key) {
  const std::string mark = "#" + key + "=";
  const size_t at = line.find(mark);
  if (at == std::string::npos) return "<none>";
  const size_t start = at + mark.size();
  return line.substr(start, line.find('#', start) - start);
}

void StartLoggedInClient(Server& server, std::unique_ptr<ClientFolder>& folder) {
  ASSERT_TRUE(server.Start());
  folder.reset(new ClientFolder(server.Address()));
  // Set after the folder's options are loaded, so that loading cannot overwrite it.
  CConfigMgr::Instance().m_Timeout = 5;
  CCommHandler::Instance().SetApi(nullptr);
  CAppContext::Instance().Reset();
  MessageBoxStandIn::Reset();
  LogIn(server);
}

// One of the steps must close the window, because nothing here does and `DoModal` returns only
// then. While another dialog is modal no step is taken.
size_t RunMainWindowSteps(const std::vector<std::function<bool(CCorvaneDlg&)>>& steps) {
  CCorvaneDlg main;
  size_t next = 0;
  platform::test::SetModalHandler([&](HWND modal) {
    if (modal != main.GetSafeHwnd() || next >= steps.size()) return;
    if (steps[next](main)) ++next;
  });
  main.DoModal();
  // The handler refers to locals of this call, so it must not outlive them.
  platform::test::SetModalHandler({});
  return next;
}

bool RunInMainWindow(const std::function<void(CCorvaneDlg&)>& body) {
  CCorvaneDlg main;
  bool ran = false;
  platform::test::SetModalHandler([&](HWND modal) {
    if (modal != main.GetSafeHwnd() || ran) return;
    // Set before the body runs, so a loop the body opens cannot start it a second time.
    ran = true;
    body(main);
    main.SendMessage(WM_CLOSE, 0, kEndForced);
  });
  main.DoModal();
  platform::test::SetModalHandler({});
  return ran;
}

namespace {

// The main menu's exit command.
constexpr int kExitCommand = 1029;

// Holds one action only: a second `Later` before the timer fires replaces the first, and the spare
// timer then finds nothing to run.
std::function<void()> g_later;
void CALLBACK RunLater(HWND, UINT, UINT_PTR timer, DWORD) {
  ::KillTimer(nullptr, timer);
  // Emptied before the call, so the action may itself call `Later`.
  auto action = std::move(g_later);
  g_later = nullptr;
  if (action) action();
}

}  // namespace

void Later(std::function<void()> action) {
  g_later = std::move(action);
  ::SetTimer(nullptr, 0, 0, &RunLater);
}

bool RunFromMainLoop(const std::function<void(CCorvaneDlg&)>& step, std::function<void(HWND)>* onModal, MainEnd end) {
  CCorvaneDlg main;
  bool done = false;
  platform::test::SetModalHandler([&](HWND modal) {
    if (modal == main.GetSafeHwnd()) {
      if (done) return;
      // Set when the step is queued, not when it has run; otherwise each idle until the timer
      // fires would queue it again.
      done = true;
      Later([&] {
        step(main);
        if (end == MainEnd::kExitCommand) main.SendMessage(WM_COMMAND, kExitCommand, 0);
        else main.SendMessage(WM_CLOSE, 0, kEndForced);
      });
      return;
    }
    if (onModal && *onModal) {
      // Taken out and cleared before the call, so the handler can put a follow-up in `*onModal`
      // for the next dialog.
      auto act = std::move(*onModal);
      *onModal = nullptr;
      act(modal);
    }
  });
  main.DoModal();
  platform::test::SetModalHandler({});
  return done;
}

}  // namespace shelltest
