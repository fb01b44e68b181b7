#pragma once
// The communication status window ("通信状态"): a modeless diagnostic window
// that logs the connection events, every request sent and answer received
// with the readable name of its type, counts packets and bytes, and shows
// for each kind of push the seconds since it last arrived. It learns
// everything from the notifications the sessions send it. The library keeps
// at most one.
#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "quotation/datalink/QuotePackets.h"

namespace quotecomm {

class CSession;

class CDlgCommStatus {
 public:
  // Control ids.
  enum : int {
    LabelServer = 1068,
    LabelRequests = 11007,
    LabelBytesSent = 11009,
    LabelAnswers = 11008,
    LabelBytesReceived = 11010,
    LabelTransfer = 1070,
    Log = 11006,
    CheckUpdateOnSend = 11005,
    CheckTestPackets = 11014,
    CheckTickCount = 11015,
    CheckStopReceiving = 11016,
    CheckServerType = 11017,
    ButtonServers = 3,
    ButtonClose = 2,
    AgeIndexBar = 11011,
    AgeRealTime = 11012,
    AgeAlarm = 11013,
    AgeBroker = 11018,
    AgeTicks = 11019,
  };
  struct LogLine {
    std::string text;
    COLORREF colour;
  };

  CDlgCommStatus(HWND parent, const std::string& title, CDlgCommStatus** slot);
  ~CDlgCommStatus();
  HWND Window() const { return m_window; }
  void SetTestPacketFlag(int* flag);
  // The handler of "QEL Comm Data".
  void OnCommNotify(HWND host, const quotepackets::CommNotifyData* record);
  // A readable line for a packet of `length` bytes; reads nothing beyond it.
  std::string DescribePacket(const uint8_t* packet, int length, HWND host, bool sending);
  // The items of the "服务器->" menu: text and command (1 for all servers).
  std::vector<std::pair<std::string, uintptr_t>> ServerMenu() const;
  void ChooseServer(uintptr_t command);
  void OnTimer();
  void SetOption(int control, bool on);
  // Ends the window and deletes the object.
  void Close();

  const std::vector<LogLine>& LogLines() const { return m_log; }
  std::string Label(int control) const;

  static constexpr COLORREF SendStart = 0x5050F0;
  static constexpr COLORREF SendEnd = 0x0000F0;
  static constexpr COLORREF ReceiveStart = 0xFF5353;
  static constexpr COLORREF ReceiveEnd = 0xD50000;

 private:
  static LRESULT CALLBACK Procedure(HWND, UINT, WPARAM, LPARAM);
  void OnCommand(int control);
  void ReceiveStep(const quotepackets::CommNotifyData* r, const std::vector<uint8_t>& packet, HWND host);
  void SendStep(const quotepackets::CommNotifyData* r, const std::vector<uint8_t>& packet, HWND host);
  void Append(const std::string& text, COLORREF colour);
  void SetLabel(int control, const std::string& text);
  std::string Prefixed(const quotepackets::CommNotifyData* r, const std::string& line) const;
  std::string Ticked(const char* format, ...) const;
  void FillNames();

  HWND m_window = nullptr;
  CDlgCommStatus** m_slot;
  std::map<uint16_t, std::string> m_names;
  std::vector<LogLine> m_log;
  uint32_t m_monitored = 0;  // session handle, 0 for all
  int m_requests = 0, m_answers = 0;
  int m_bytesSent = 0, m_bytesReceived = 0;
  bool m_sendStart = true, m_receiveStart = true;
  std::map<uint16_t, int> m_ages;
  bool m_updateOnSend = false, m_tickCount = false, m_stopReceiving = false, m_serverType = false;
  int* m_testPackets = nullptr;
};

// The library's window, or null.
CDlgCommStatus* StatusWindow();

}  // namespace quotecomm
