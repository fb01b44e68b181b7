#pragma once
// The communication manager: one connection holder per enabled market
// class, each with its quote connection and a one-second reconnect timer.
// It finds the connection that serves a request (its own class's, else a
// connected one whose login coverage includes the class), rotates through
// a class's configured servers while its connection is down, probes live
// connections, routes the library's notifications to the frames, and
// builds the connection summary and status menu. Ticks are driven by the
// window timer or, in tests, by calling Tick. Main thread only.
#include <windows.h>
#include <stdint.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "quotation/datalink/LibraryBinders.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/datalink/SiteConfig.h"

namespace commlink {

// Server kinds (login types) of the market classes; 0 for class 7.
int ServerKindOfClass(int marketClass);
// The coverage bit of a class in a login mask; 0 for classes 3 and 7.
uint16_t CoverageBit(int marketClass);

// Countdowns of the reconnect timer, in ticks.
constexpr int FirstConnectCountdown = 3;
constexpr int RotationCountdown = 10;
constexpr int ProbeCountdown = 10;
constexpr UINT TimerPeriodMs = 1000;

// Menu identifiers of the status menu.
constexpr UINT MenuServerBase = 0x1000;
constexpr UINT MenuDisconnectAll = 100;
constexpr UINT MenuSettings = 110;
constexpr UINT MenuReconnectAll = 200;

// The probe switch: on after a non-empty initialisation answer, off while
// an initialisation request is under way.
void SetProbeSwitch(bool on);
bool ProbeSwitch();

class CommConnection {
 public:
  explicit CommConnection(std::unique_ptr<binders::CApiCommunication> binder);
  ~CommConnection();
  CommConnection(const CommConnection&) = delete;
  CommConnection& operator=(const CommConnection&) = delete;

  int Init(const char* configurationPath);
  int Connect();
  int IsConnected();
  int Disconnect();
  int Send(const void* data, int length);
  int Release();
  int GetStatus();

  uint32_t session = 0;  // the library's handle; 0 without a session
  siteconfig::ConnectInfo info{};

 private:
  std::unique_ptr<binders::CApiCommunication> binder_;
};

class CCommDataManager;

class CommThreadData {
 public:
  CommThreadData(CCommDataManager* manager, int marketClass, HWND window, int serverKind);
  ~CommThreadData();

  void SetTimer(bool on);
  // One timer tick; faults are logged, never thrown.
  void Tick();

  CCommDataManager* manager;
  HWND window;
  int marketClass;
  int serverKind;
  bool pendingResume = true;
  std::unique_ptr<CommConnection> connection;
  bool timerOn = false;
  std::string currentServer;
  bool firstConnectDone = false;
  int countdown = 0;
  std::string statusText;
  uint16_t coverage = 0;

 private:
  void Reconnect();
};

// A status menu item: identifier (0 for a separator), text, check mark and
// the items of its popup.
struct MenuItem {
  UINT id = 0;
  std::string text;
  bool checked = false;
  std::vector<MenuItem> popup;
};

class CCommDataManager {
 public:
  // Makes a binder for each new connection; the quote library's by default.
  using BinderFactory = std::function<std::unique_ptr<binders::CApiCommunication>()>;

  CCommDataManager();
  virtual ~CCommDataManager();

  void SetBinderFactory(BinderFactory factory) { factory_ = std::move(factory); }
  void SetConfigurationFile(const std::string& path) { configuration_ = path; }
  const std::string& ConfigurationFile() const { return configuration_; }

  // Creates the holder of a class (an existing one is kept).
  CommThreadData* CreateHolder(int marketClass, HWND window);
  CommConnection* FindConnection(int marketClass, CommThreadData** holder = nullptr);
  CommConnection* FindConnectionFor(int marketClass, CommThreadData** holder = nullptr);
  CommConnection* FindBySession(uint32_t session, int* marketClass = nullptr, CommThreadData** holder = nullptr);
  int TakePendingResume();
  int CountConnections(int* configured = nullptr);
  void SetTimers(bool on);
  void ToggleConnection(int marketClass, const char* serverName = nullptr);
  std::string GetStatusText();
  std::vector<MenuItem> BuildStatusMenu(bool withCommands);
  // A "QEL Comm Data" notification: kind 4 marks the class connected, kind
  // 8 with a status releases the session; then the receiver is called with
  // the notification's class (quote classes and information alike).
  LRESULT OnCommData(const std::function<LRESULT(int marketClass, quotepackets::CommNotifyData&)>& receiver,
                     WPARAM parameter, quotepackets::CommNotifyData* notify);
  void Shutdown();

  // The connected state of the classes 0 to 8.
  void SetConnectedState(int marketClass, bool on);
  bool GetConnectedState(int marketClass) const;

  bool startTimers = true;
  bool relay = false;
  const std::map<int, std::unique_ptr<CommThreadData>>& Holders() const { return holders_; }

 private:
  BinderFactory factory_;
  std::string configuration_;
  std::map<int, std::unique_ptr<CommThreadData>> holders_;
  bool connected_[9] = {};
};

CCommDataManager& GetManager();

}  // namespace commlink
