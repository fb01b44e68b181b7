#pragma once
// Helpers of the shell's tests: a program folder of the client's own in a
// temporary folder (config.ini with the enciphered address of the server,
// the login types, the menu) and the trading server on loopback with the
// certificates the trading library reads from the test program's folder.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "client/messages/MsgLogin.h"
#include "peers.h"

class CCorvaneDlg;

namespace shelltest {

// The trading server with answer files in its own data folder and a request
// log.
class Server {
 public:
  // `control`: also opens the control port (broadcasts on demand, Cmd);
  // `extra`: further options of the server (the exchange's, for one).
  bool Start(bool control = false, const std::vector<std::string>& extra = {});
  int Port() const { return m_port; }
  // One control command and its one-line answer.
  std::string Cmd(const std::string& line) const;
  std::string Address() const { return "127.0.0.1:" + std::to_string(m_port); }
  void Answer(const std::string& code, const std::string& gbkText);
  // Request lines of the log for a transaction code.
  std::vector<std::string> Requests(const std::string& code) const;
  std::string Log() const;

 private:
  testsupport::TempDir m_dir;
  testsupport::Child m_child;
  int m_port = 0;
};

// A program folder for the client: config.ini pointing at `serverList`
// (enciphered with the default key), Setting/LoginType.ini with two login
// types, Setting/Menu.xml and Setting/Layout.ini from the demonstration; the
// configuration manager takes it as the client's folder.
class ClientFolder {
 public:
  explicit ClientFolder(const std::string& serverList, const std::string& extraInfo = "");
  const std::string& Path() const { return m_dir.Path(); }
  std::string File(const std::string& name) const { return m_dir.File(name); }

 private:
  testsupport::TempDir m_dir;
};

// Starts the trading library against the server and logs the customer in
// (demo01 unless told); the login answer goes to `answer` when given.
void LogIn(Server& server, RspLogin* answer = nullptr, const std::string& user = "demo01",
           const std::string& password = "demo1234");

// The demonstration's answer file of a transaction (K010, 8001, ...), and
// the codes of every answer file it ships.
std::string DemoAnswer(const std::string& code);
std::vector<std::string> DemoAnswerCodes();
bool Has(const std::string& text, const std::string& part);
// Runs this test program again for the one test `filter` with `marker` set
// in its environment; true when it passed.
using testsupport::RunInOwnProcess;

// The value of "#key=" in a request line as the server logs it ("<none>"
// when it has none).
std::string RequestField(const std::string& line, const std::string& key);

// Starts the server, makes a client folder for it and logs demo01 in, with
// the shell's seams and the context reset.
void StartLoggedInClient(Server& server, std::unique_ptr<ClientFolder>& folder);

// Runs the real main window modally, taking `steps` in turn at the idles of
// its loop (a step answering false is taken again at the next idle); the
// number of steps taken.
size_t RunMainWindowSteps(const std::vector<std::function<bool(CCorvaneDlg&)>>& steps);

// Runs `body` once inside the real main window's modal loop, then closes the
// window without the exit question; false when the body never ran.
bool RunInMainWindow(const std::function<void(CCorvaneDlg&)>& body);

// How `RunFromMainLoop` ends the main window after its step: forced, without
// the exit question, or through the exit command as the user quits.
enum class MainEnd { kForced, kExitCommand };

// Runs `step` once from the real main window's own loop (from a timer, not
// inside the modal handler, so that the modal dialogs the step opens come to
// the handler too), then ends the window as `end` says. Each other modal
// dialog is handed to `*onModal` when it holds a handler, which is used once.
// False when the step never ran.
bool RunFromMainLoop(const std::function<void(CCorvaneDlg&)>& step, std::function<void(HWND)>* onModal = nullptr,
                     MainEnd end = MainEnd::kForced);

// Runs `action` from the current loop once it is idle again.
void Later(std::function<void()> action);

}  // namespace shelltest
