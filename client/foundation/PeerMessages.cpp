/*
 * Tells a host window in another process about events, and tells the client's own windows when the
 * connection state flips. Sending builds a short text and waits for the host's answer. A state
 * change is logged and then posted to a window group, and a repeated state does neither.
 */
#include "PeerMessages.h"

#include <cstdio>

#include "MsgNotifyMgr.h"
#include "MyLog.h"
#include "platform/winuser.h"

CCopyDataSender& CCopyDataSender::Instance() {
  static CCopyDataSender s;
  return s;
}

std::string CCopyDataSender::FormatText(intptr_t senderWnd, int code) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%lld %d", static_cast<long long>(senderWnd), code);
  return buf;
}

int CCopyDataSender::Send(intptr_t senderWnd, int code) {
  // Read once, so the zero test and the send use the same handle even if the target changes
  // meanwhile.
  const intptr_t target = m_target;
  if (target == 0) return 0;
  HWND hwnd = reinterpret_cast<HWND>(target);
  // The host window belongs to another process, for which IsWindow of this
  // window layer answers false; a window that has gone away makes the send
  // itself return 0 without delivering anything.
  std::string text = FormatText(senderWnd, code);
  COPYDATASTRUCT cds;
  cds.dwData = 12;
  // The count leaves out the terminating zero: handle 1234 with code 7 sends the six bytes "1234
  // 7".
  cds.cbData = static_cast<DWORD>(text.size());
  cds.lpData = &text[0];
  return static_cast<int>(::SendMessage(hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)));
}

CConnectStateMgr& CConnectStateMgr::Instance() {
  static CConnectStateMgr m;
  return m;
}

namespace {
void WriteToClientLog(int level, const char* source, const std::string& text) {
  CMyLog::Instance().Log(source, __LINE__, level, 0, "%s", text.c_str());
}
}  // namespace

CConnectStateMgr::CConnectStateMgr() : m_log(&WriteToClientLog) {}

void CConnectStateMgr::SetLogSink(std::function<void(int, const char*, const std::string&)> sink) {
  // Calling an empty std::function throws, so m_log must hold a callable at all times.
  m_log = sink ? std::move(sink) : std::function<void(int, const char*, const std::string&)>(&WriteToClientLog);
}

void CConnectStateMgr::HandleConnectStateChange(const std::string& value) {
  const short now = value == "1" ? 1 : 0;
  // Swapping in one step lets only one of two threads reporting the same change get past the test
  // below.
  const short old = m_state.exchange(now);
  if (old == now) return;
  char buf[160];
  std::snprintf(buf, sizeof buf, "长连接状态变更：当前状态ID：%d，上一次状态ID：%d", now, old);
  m_log(1, "CConnectStateMgr::HandleConnectStateChange", buf);
  CMsgNotifyMgr::Instance().Notify(30, 3067, static_cast<WPARAM>(now), 0, true);
}
