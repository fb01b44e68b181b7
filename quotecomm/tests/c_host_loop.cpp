// The window functions a C host needs, callable from C: a message-only host
// window that records the library's notifications, and the host's message
// loop. The C host uses the library itself only through the exports it binds
// by name.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/idtable.h"
#include "platform/winuser.h"
#include "quotation/datalink/QuotePackets.h"

namespace {

UINT g_notifyMessage = 0;
std::vector<int> g_kinds;
std::vector<std::vector<uint8_t>> g_answers;

constexpr int Received = 32;
constexpr int Complete = 4;

LRESULT CALLBACK HostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == g_notifyMessage && wParam == 0 && lParam) {
    const auto* record = reinterpret_cast<const quotepackets::CommNotifyData*>(lParam);
    g_kinds.push_back(record->kind);
    if (record->kind == Received && record->status == Complete && record->data) {
      const uint8_t* bytes = platform::ResolveAs<uint8_t>(record->data);
      if (bytes && record->total > 0) g_answers.emplace_back(bytes, bytes + record->total);
    }
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace

extern "C" {

// Creates the host window; its id for the site record, 0 on failure.
uint32_t CHostWindow(void) {
  g_notifyMessage = RegisterWindowMessage("QEL Comm Data");
  WNDCLASS wc{};
  wc.lpfnWndProc = HostProcedure;
  wc.lpszClassName = "QuoteCHost";
  RegisterClass(&wc);
  HWND host = CreateWindowEx(0, "QuoteCHost", "host", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr);
  return host ? platform::IdOf(host) : 0;
}

// Runs the message loop until a notification of `kind` has arrived (or,
// for kind 32, a complete answer) or `ms` pass; 1 when it arrived.
int CHostPumpUntil(int kind, unsigned ms) {
  DWORD start = GetTickCount();
  for (;;) {
    if (kind == Received ? !g_answers.empty() : std::find(g_kinds.begin(), g_kinds.end(), kind) != g_kinds.end())
      return 1;
    if (GetTickCount() - start > ms) return 0;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
}

// Copies the first complete answer into `buffer`; its length, 0 when none.
int CHostAnswer(uint8_t* buffer, int length) {
  if (g_answers.empty()) return 0;
  const std::vector<uint8_t>& a = g_answers.front();
  int n = static_cast<int>(a.size()) < length ? static_cast<int>(a.size()) : length;
  memcpy(buffer, a.data(), static_cast<size_t>(n));
  return static_cast<int>(a.size());
}

// The id of an address, for the 32-bit fields of the library's records.
uint32_t CHostIdOf(void* address) { return platform::IdOf(address); }

}  // extern "C"
