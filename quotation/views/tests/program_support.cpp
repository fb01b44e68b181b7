/*
 * Builds the ground the tests of the real program stand on and runs the program there. SetUp
 * starts the X server, then the quote server, then fills the program folder; Command and
 * Environment turn these into arguments and variables, so they are of use only after it. Start and
 * Run pass both through StartProgram, which settles the tip of the day in the profile before the
 * program starts. Run waits for the end and reads the output file back, and tests take single
 * trace lines out of that text with LineAfter.
 */
#include "program_support.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/winbase.h"
#include "platform/winstr.h"
#include "../../../tradeapi/tests/support.h"

using namespace testsupport;

namespace programtest {

// The path ends in a slash, so callers append a file name directly. readlink writes no terminating
// zero, hence the string is built from the length it returns; when the link cannot be read, the
// current folder stands in.
std::string ProgramFolder() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "./";
  const std::string self(path, static_cast<size_t>(n));
  return self.substr(0, self.rfind('/') + 1);
}

bool StartProgram(Program& program, const std::vector<std::string>& argv, const std::vector<std::string>& env,
                  const std::string& out) {
  // The profile is found from the program's own path, so argv[0] has to name the program inside
  // its folder, not a bare name.
  const std::string profile = argv[0].substr(0, argv[0].rfind('/') + 1) + "Setting/Orionel.ini";
  // The default of -1 tells a missing key from a stored 0: a test that wrote StartUp itself,
  // whatever the choice, keeps its value.
  if (GetPrivateProfileIntA("Tip", "StartUp", -1, profile.c_str()) == static_cast<UINT>(-1) &&
      !WritePrivateProfileStringA("Tip", "StartUp", "1", profile.c_str()))
    return false;
  return program.Start(argv, env, out);
}

int WaitForEnd(Program& program) { return program.Wait(60); }

int RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& out) {
  Program program;
  return StartProgram(program, argv, env, out) ? WaitForEnd(program) : -1;
}

bool WaitForOutput(Program& program, const std::string& out, const std::string& text) {
  return program.AwaitOutputHolding(out, text, 60);
}

std::string LineAfter(const std::string& text, const std::string& head) {
  const size_t at = text.find(head);
  if (at == std::string::npos) return "";
  const size_t from = at + head.size();
  // Without a newline find gives npos, and the count npos - from still reaches past the end, so
  // substr returns the rest. With text "a: 5\nb" and head "a: ", from is 3 and the newline is at
  // 4, which leaves one character, "5".
  return text.substr(from, text.find('\n', from) - from);
}

// `bin` must end in a slash, since "SelfDir" is appended to it as it stands. The helper's empty
// string counts as success.
bool MakeProgramFolder(const std::string& bin) {
  if (!spawnedprogram::MakeProgramFolder(ProgramFolder(), bin).empty()) return false;
  std::error_code failed;
  std::filesystem::create_directories(bin + "SelfDir", failed);
  // create_directories also returns false when the folder is already there, so the error code
  // decides, not the return value.
  return !failed;
}

struct QuoteServer::Process {
  Child child;
};

QuoteServer::QuoteServer() : process_(new Process) {}

QuoteServer::~QuoteServer() {
  process_->child.Stop();
  delete process_;
}

bool QuoteServer::Start(const std::string& log) {
  // on a port the server picks itself and names in its port file
  const std::string portFile = log + ".port";
  std::remove(portFile.c_str());  // a port file of an earlier start names its port
  if (!process_->child.Start({ProgramFolder() + "quotesrv", "--port", "0", "--port-file", portFile, "--log", log}))
    return false;
  // Port() holds a usable number only after Start has returned true; until then it is 0.
  port_ = PortOfPortFile(portFile, 10000);
  return port_ > 0;
}

void ProgramTest::SetUp() {
  // The skip returns from SetUp at once, so neither server nor folder is made and the test body
  // does not run.
  if (!x_.Start()) GTEST_SKIP() << x_.Why();
  ASSERT_TRUE(server_.Start(dir_.File("quotesrv.log")));
  bin_ = dir_.File("bin/");
  ASSERT_TRUE(MakeProgramFolder(bin_));
}

std::vector<std::string> ProgramTest::Command(const std::vector<std::string>& more) const {
  std::vector<std::string> argv = {bin_ + "Quotation", "--server", "127.0.0.1:" + std::to_string(server_.Port())};
  argv.insert(argv.end(), more.begin(), more.end());
  return argv;
}

std::vector<std::string> ProgramTest::Environment(const std::vector<std::string>& more, bool screenshot) const {
  std::vector<std::string> env = {"DISPLAY=" + x_.Name(), "PLATFORM_HEADLESS=0", "PLATFORM_REGISTRY_DIR=" + dir_.Path(),
                                  "QUOTATION_TRACE=1"};
  if (screenshot) env.push_back("QUOTATION_SCREENSHOT=" + dir_.File("main.png"));
  env.insert(env.end(), more.begin(), more.end());
  return env;
}

bool ProgramTest::Start(Program& program, const std::string& out, const std::vector<std::string>& more,
                        const std::vector<std::string>& args, bool demonstration) {
  return StartProgram(program, Command(args), Environment(more, demonstration), out);
}

// The file is read even when the status is -1, so a failed check can still print what the program
// wrote before it was killed.
std::string ProgramTest::Run(const std::string& out, const std::vector<std::string>& more, int* status,
                             const std::vector<std::string>& args) {
  *status = RunProgram(Command(args), Environment(more), dir_.File(out));
  return ReadFile(dir_.File(out));
}

std::string ProgramTest::RunUsersPage(const std::string& name, const std::string& key, const std::string& commands,
                                      const std::string& out, int* status, const std::vector<std::string>& more) {
  const std::string record = "[" + name + "]\r\n快键=" + key + "\r\n描述=走势\r\n";
  // The file name is converted to UTF-8 for the disk, while the record inside stays in GBK. A
  // failed write comes back as status -1 with a message in place of the output, which the caller's
  // status check then prints.
  if (!testsupport::WriteFile(bin_ + platform::GbkToUtf8("SelfDir/页面设置.cfg"), record)) {
    *status = -1;
    return "the page's record could not be written";
  }
  std::vector<std::string> environment = {"QUOTATION_CHARTS=0",
                                          "QUOTATION_OPEN_PAGE=" + platform::GbkToUtf8(name.c_str()),
                                          "QUOTATION_PAGE_COMMANDS=" + commands};
  environment.insert(environment.end(), more.begin(), more.end());
  return Run(out, environment, status);
}

std::string ProgramTest::PageSavedHead(const std::string& name) {
  return platform::GbkToUtf8(("Quotation: page file " + name + ".qte saved: ").c_str());
}

}  // namespace programtest
