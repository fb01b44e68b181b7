/*
 * Runs the client through one login and one screenshot without a user, when an environment
 * variable names the picture's path. A thread timer calls OnStep, which asks the application
 * context for the current main window and hands it to the login step or the main window step. Both
 * steps share g_demo, whose flags let each of them act once, while AnswerBox answers the message
 * boxes. The constructor fills g_demo before the timer starts, and the destructor stops the timer
 * before freeing it, because OnStep uses it unchecked.
 */
#include "client/shell/DemoDriver.h"

#include <cstdio>
#include <cstdlib>

#include "client/foundation/AppContext.h"
#include "client/shell/CorvaneDlg.h"
#include "client/shell/LoginDlg.h"
#include "client/shell/ShellResource.h"
#include "platform/user_test.h"
#include "platform/winstr.h"

namespace {
constexpr UINT kStepMs = 250;
// Paints of the main window settle over a few steps before the picture.
constexpr int kMainWindowSettleSteps = 4;
// The demonstration gives up after this many steps (a minute).
constexpr int kMaxSteps = 240;

struct DemoState {
  std::string screenshot, user, password, code;
  int step = 0;
  int mainSeen = 0;
  bool typed = false;
  bool shot = false;
  bool busy = false;
  UINT_PTR timer = 0;
};
DemoState* g_demo = nullptr;

// A variable set to an empty string counts as unset, so the default applies.
std::string Env(const char* name, const char* def) {
  const char* value = getenv(name);
  return value && *value ? value : def;
}

void TypeInto(HWND dialog, int id, const std::string& text) {
  HWND control = platform::test::FindControl(dialog, id);
  if (!control) return;
  platform::test::Click(control);
  platform::test::Type(text.c_str());
}

void DriveLogin(CLoginDlg* login) {
  DemoState& d = *g_demo;
  HWND dialog = login->GetSafeHwnd();
  if (d.typed || login->GetSerialNo().empty()) return;  // the verification picture is still on its way
  // Set before the typing, so no later step submits the form a second time.
  d.typed = true;
  TypeInto(dialog, IDC_LOGIN_ACCOUNT, d.user);
  TypeInto(dialog, IDC_LOGIN_PASSWORD, d.password);
  TypeInto(dialog, IDC_LOGIN_CODE, d.code);
  std::fprintf(stderr, "Corvane: logging in as %s\n", d.user.c_str());
  platform::test::Click(platform::test::FindControl(dialog, IDOK));
}

void DriveMain(CCorvaneDlg* main) {
  DemoState& d = *g_demo;
  // Counts the steps that find the main window: the first three return and the fourth takes the
  // picture, about 750 ms after the first.
  if (d.shot || ++d.mainSeen < kMainWindowSettleSteps) return;
  d.shot = true;
  if (platform::test::SaveWindowPNG(main->GetSafeHwnd(), d.screenshot.c_str()))
    std::printf("Corvane: main window screenshot: %s\n", d.screenshot.c_str());
  else std::fprintf(stderr, "Corvane: the screenshot could not be written to %s\n", d.screenshot.c_str());
  std::fflush(stdout);
  // Ends as a user does: Esc in the main window asks the exit question,
  // which is answered Yes.
  main->SetFocus();
  platform::test::Key(VK_ESCAPE);
}

void CALLBACK OnStep(HWND, UINT, UINT_PTR, DWORD) {
  DemoState& d = *g_demo;
  // The click or key sent below may run a modal loop that delivers this timer again; such nested
  // steps are dropped and not counted.
  if (d.busy) return;
  d.busy = true;
  if (++d.step > kMaxSteps) {
    std::fprintf(stderr, "Corvane: the demonstration did not reach the main window\n");
    std::exit(3);
  }
  CWnd* wnd = CAppContext::Instance().GetMainWnd();
  if (auto* main = dynamic_cast<CCorvaneDlg*>(wnd)) DriveMain(main);
  else if (auto* login = dynamic_cast<CLoginDlg*>(wnd)) DriveLogin(login);
  d.busy = false;
}

int AnswerBox(const std::string& text, const std::string& caption, UINT type) {
  std::fprintf(stderr, "Corvane: [%s] %s\n", platform::GbkToUtf8(caption).c_str(), platform::GbkToUtf8(text).c_str());
  // The low four bits hold the button set: MB_YESNO | MB_ICONQUESTION is 0x24, masked to 4, so the
  // answer is IDYES.
  switch (type & 0xF) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
      return IDYES;
    default:
      return IDOK;
  }
}
}  // namespace

CDemoDriver::CDemoDriver() {
  const std::string screenshot = Env("CORVANE_DEMO_SCREENSHOT", "");
  if (screenshot.empty()) return;
  m_active = true;
  g_demo = new DemoState;
  g_demo->screenshot = screenshot;
  g_demo->user = Env("CORVANE_DEMO_USER", "demo01");
  g_demo->password = Env("CORVANE_DEMO_PASSWORD", "demo1234");
  g_demo->code = Env("CORVANE_DEMO_CODE", "8341");
  platform::test::SetMessageBoxHandler(&AnswerBox);
  // Without a window the system picks the timer id, so the returned one is kept for KillTimer.
  g_demo->timer = SetTimer(nullptr, 0, kStepMs, &OnStep);
}

CDemoDriver::~CDemoDriver() {
  if (!m_active) return;
  KillTimer(nullptr, g_demo->timer);
  platform::test::SetMessageBoxHandler({});
  delete g_demo;
  g_demo = nullptr;
}
