// A host written in C++ with its own window layer and message loop, as the
// market program is: loads libDuplexa.so by name through LoadLibrary, binds
// its exports by name, logs in to the quote server given on the command line,
// asks for the instrument list and waits for the answer, pumping only its own
// loop. The library's windows and socket events must arrive in this loop.
// Prints "OK" and exits 0, or names the first fault and exits 1.
// usage: quotecomm_cpp_host <port> <profile file>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include "platform/idtable.h"
#include "platform/winuser.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotecomm/CommRecords.h"

namespace {

typedef int (*CommInitFunction)(const char*, int);
typedef int (*ConnectFunction)(void*);
typedef int (*SendDataFunction)(uint32_t, const void*, int);
typedef int (*SessionValueFunction)(uint32_t, int);
typedef int (*LastErrorFunction)(char*, int);

constexpr uint16_t SiteCredentials = 0x0800;
constexpr uint16_t Inflate = 0x4000;
constexpr int LoggedIn = 4;  // notification kind: the session is ready
constexpr int Received = 32;
constexpr int Complete = 4;
constexpr int ReadyStatus = 3;
constexpr uint16_t InstrumentList = 0x0101;
constexpr DWORD BoundMs = 20000;

UINT g_notifyMessage = 0;
int g_loggedIn = 0;
std::vector<std::vector<uint8_t>> g_answers;

LRESULT CALLBACK HostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == g_notifyMessage && wParam == 0 && lParam) {
    const auto* record = reinterpret_cast<const quotepackets::CommNotifyData*>(lParam);
    if (record->kind == LoggedIn) ++g_loggedIn;
    if (record->kind == Received && record->status == Complete && record->data) {
      const uint8_t* bytes = platform::ResolveAs<uint8_t>(record->data);
      if (bytes) g_answers.emplace_back(bytes, bytes + record->total);
    }
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

// Runs the host's own message loop until `done` holds or the bound passes.
template <typename Done>
bool LoopUntil(Done done) {
  DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > BoundMs) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  return true;
}

int Fail(const std::string& why) {
  printf("%s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Fail("usage: quotecomm_cpp_host <port> <profile>");
  HMODULE library = LoadLibraryA("Duplexa.dll");
  if (!library) return Fail("LoadLibrary: " + std::to_string(GetLastError()));
  auto commInit = reinterpret_cast<CommInitFunction>(GetProcAddress(library, "QelCommInit"));
  auto connect = reinterpret_cast<ConnectFunction>(GetProcAddress(library, "QelConnect"));
  auto sendData = reinterpret_cast<SendDataFunction>(GetProcAddress(library, "QelSendData"));
  auto release = reinterpret_cast<SessionValueFunction>(GetProcAddress(library, "QelSendFile"));
  auto status = reinterpret_cast<SessionValueFunction>(GetProcAddress(library, "QelGetConnectStatus"));
  auto lastError = reinterpret_cast<LastErrorFunction>(GetProcAddress(library, "QelGetLastError"));
  if (!commInit || !connect || !sendData || !release || !status || !lastError) return Fail("an export is missing");

  g_notifyMessage = RegisterWindowMessage("QEL Comm Data");
  WNDCLASS wc{};
  wc.lpfnWndProc = HostProcedure;
  wc.lpszClassName = "QuoteCppHost";
  RegisterClass(&wc);
  HWND host = CreateWindowEx(0, "QuoteCppHost", "host", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr);
  if (!host) return Fail("host window");

  if (commInit(argv[2], 0) != 1) return Fail("QelCommInit");
  uint32_t session = 0;
  quotecomm::SiteRecord site;
  memset(&site, 0, sizeof site);
  strcpy(site.user, "trader");
  strcpy(site.password, "secret");
  site.port = static_cast<uint16_t>(atoi(argv[1]));
  site.flags = SiteCredentials | Inflate;
  site.hostWindow = platform::IdOf(host);
  site.handleSlot = platform::IdOf(&session);
  site.serverKind = 272;
  strcpy(site.address, "127.0.0.1");
  if (connect(&site) != 1) {
    char text[256] = {0};
    lastError(text, sizeof text);
    return Fail(std::string("QelConnect: ") + text);
  }
  if (!LoopUntil([] { return g_loggedIn > 0; })) return Fail("no login notification in the host's loop");
  if (session == 0 || status(session, 0) != ReadyStatus) return Fail("the session is not ready after the login");

  std::vector<uint8_t> request(20, 0);  // the instrument list of the gold market
  request[0] = static_cast<uint8_t>(InstrumentList);
  request[1] = static_cast<uint8_t>(InstrumentList >> 8);
  request[9] = 0x61;
  if (sendData(session, request.data(), static_cast<int>(request.size())) != 1) return Fail("QelSendData");
  if (!LoopUntil([] { return !g_answers.empty(); })) return Fail("no answer in the host's loop");
  const std::vector<uint8_t>& answer = g_answers.front();
  if (answer.size() < 32 || (answer[0] | (answer[1] << 8)) != InstrumentList) return Fail("not the instrument list");
  if (answer.size() < 240 || answer[16] != 1 || memcmp(answer.data() + 234, "AU9999", 6) != 0)
    return Fail("not the gold market");

  release(session, 0);
  DestroyWindow(host);
  platform::ReleaseId(host);
  platform::ReleaseId(&session);
  printf("OK\n");
  return 0;
}
