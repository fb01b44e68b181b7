#pragma once
// Notifications to the market program's window that hosts the trading
// window, and the state of the long broadcast connection.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include <windows.h>

// Sends "%d %d" (sender window, code) in one WM_COPYDATA with dwData 12 to
// the host window given at start; nothing when the client runs stand-alone.
class CCopyDataSender {
 public:
  static CCopyDataSender& Instance();
  // Window handles of this window layer are pointer-wide (a window of
  // another process carries its process id in the upper half), so the
  // target is kept at full width.
  void SetTargetWnd(intptr_t hwnd) { m_target = hwnd; }
  intptr_t GetTargetWnd() const { return m_target; }
  // The result of the send, or 0 when nothing was sent.
  int Send(intptr_t senderWnd, int code);
  // "%d %d" of the sender handle and the code, the handle in full signed
  // decimal (identical to "%d" for handles that fit in 32 bits).
  static std::string FormatText(intptr_t senderWnd, int code);

 private:
  std::atomic<intptr_t> m_target{0};
};

class CConnectStateMgr {
 public:
  CConnectStateMgr();
  static CConnectStateMgr& Instance();
  // `value` is the "con_state" field of a "ConState" broadcast.
  void HandleConnectStateChange(const std::string& value);
  short IsConnected() const { return m_state.load(); }
  // Where the change lines go: the client log (CMyLog) unless another sink
  // is installed; installing none restores the client log.
  void SetLogSink(std::function<void(int level, const char* source, const std::string& text)> sink);

 private:
  // Written by the broadcast thread and read by the window thread.
  std::atomic<short> m_state{0};
  std::function<void(int, const char*, const std::string&)> m_log;
};
