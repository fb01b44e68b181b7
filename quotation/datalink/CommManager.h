#pragma once
// The communication manager: one connection holder per enabled market
// class, each with its quote connection and a one-second reconnect timer.
// It finds the connection that serves a request (its own class's, else a
// connected one whose login coverage includes the class), rotates through
// a class's configured servers while its connection is down, probes live
// connections, routes the library's notifications to the frames, and
// builds the connection summary and status menu. Ticks are driven by the
// window timer (the notify window hands its WM_TIMER to OnTimer) or, in
// tests, by calling Tick. A try that a server takes and never answers with
// a login is given up after LoginWaitTicks; a connection that is down stays
// down while "断线时自动重连" of the site record is unticked, and one the
// user closed stays down until the user connects it. Main thread only: the thread
// that made the manager is its main thread, and notifications from other
// threads are ignored unless the manager relays for another module copy.
// The date and code-type helpers that several parts of the program share
// live here too.
#include <windows.h>
#include <stdint.h>
#include <time.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "quotation/datalink/LibraryBinders.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/datalink/SiteConfig.h"

// A server as the settings dialogs and the main frame pass it.
struct ServerRecord;

namespace commlink {

// The market classes 0 to 8 of the program-wide tables.
constexpr int ClassTableSize = 9;

// ---- date and code-type helpers
// The market bits of a code type (AND 0xF000) as a signed 16-bit value.
int16_t GetMarketBits(uint16_t codeType);
// Years 1971 to 2038, a real month and day, and not later than today.
bool IsValidDate(int date);
// Days of a month given by its index 0 to 11; 30 for an index above 11.
int DaysInMonth(int year, int monthIndex);
// A year, or a date YYYYMMDD (divided by 10000 first).
bool IsLeapYear(int yearOrDate);
// Local midnight of a date YYYYMMDD; 0 for a date IsValidDate refuses.
time_t DateToTime(int date);
// The local date of a time as YYYYMMDD.
int TimeToDateNumber(time_t time);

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

// Parameters of "QEL Comm Data" from a relaying copy of the library: the
// message carries a connection object to connect, to ask about or to
// disconnect.
constexpr WPARAM RelayConnect = 1024;
constexpr WPARAM RelayIsConnected = 1025;
constexpr WPARAM RelayDisconnect = 1026;

// The save marker of a connect record that is stored as a server entry once
// its connection is up.
constexpr int16_t SaveOnConnectMarker = 100;

// The profile section that switches market classes on and off, and the
// profile's file name in the setting folder.
extern const char* const ClassSwitchSection;  // "通讯设置-市场分类开关"
extern const char* const ProfileFileName;     // "Orionel.ini"

// The probe switch: on after a non-empty initialisation answer, off while
// an initialisation request is under way.
void SetProbeSwitch(bool on);
bool ProbeSwitch();

// "断线时自动重连" of a configuration's site record. The record is read on
// the first question and again only once the file has changed (its time,
// size or file); a configuration without the record, or one whose record
// cannot be read, says yes.
class CRedialSwitch {
 public:
  bool On(const CString& configuration);
  // How many times the record was read.
  int Reads() const { return m_reads; }

 private:
  CString m_configuration;
  bool m_known = false;
  bool m_on = true;
  int64_t m_time = 0;
  int64_t m_size = -1;
  uint64_t m_file = 0;
  int m_reads = 0;
};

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
  // Shows the library's communication settings; non-zero when confirmed.
  int Settings(int flag);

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
  // Kills the timer and marks the holder stopped (it is deleted once its
  // session is released).
  void Stop();
  // One timer tick; faults are logged, never thrown.
  void Tick();
  // Connects on the connect record as it stands (a session left from a
  // failed try is freed first), then waits `wait` ticks.
  void ConnectNow(int wait);

  // Ticks a connect or a login may take, after the countdown, before the
  // try is given up.
  static constexpr int LoginWaitTicks = 20;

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
  bool stopped = false;
  int connectingTicks = 0;  // ticks the present try has been connecting
  // the next reconnect stays on the connect record's server (one a server
  // moved the session to) instead of going on to the next one
  bool holdServer = false;
  // down and left down: "断线时自动重连" is unticked (cleared by a connect)
  bool heldDown = false;
  // closed by the user (the status menu's "断开"): not dialled again, its
  // timer's ticks do nothing, until a connect (the user's, or every
  // class's) clears it
  bool userDown = false;
  // servers that are not in the configuration (the one the program was
  // given, those a server moved the session to): tried in turn before the
  // configured servers of the class
  std::vector<siteconfig::ConnectInfo> ownServers;

 private:
  int tries = 0;  // connects made
  // false when no connect was made
  bool Reconnect();
  bool ChooseFirstServer(const siteconfig::SiteInfo& site);
  void RotateServer(const siteconfig::SiteInfo& site);
  void RotateOverOwnServers(const siteconfig::SiteInfo& site);
};

class CCommDataManager;

// The notification interface of the child frames: the manager hands it the
// library's notifications of the quote classes (slot 1) and of the
// information class (slot 2).
class CCommDataNotify {
 public:
  explicit CCommDataNotify(CCommDataManager& manager) : notifyManager_(manager) {}
  virtual ~CCommDataNotify() = default;
  // Points the class's connection at the class's current server and
  // connects it (optionally after disconnecting every class); 1 when the
  // connect was made.
  virtual int ConnectMarket(int marketClass, int unused, bool disconnectAllFirst);
  virtual LRESULT OnQuoteData(WPARAM parameter, quotepackets::CommNotifyData* notify) = 0;
  virtual LRESULT OnInfoData(WPARAM, quotepackets::CommNotifyData*) { return 1; }

 protected:
  CCommDataManager& notifyManager_;
};

// The market classes CreateConnections may open.
struct ClassSwitches {
  bool quotes = false;
  bool information = false;
  bool futures = false;
  bool forex = false;
  bool hongKong = false;
  bool outer = false;
  bool gold = false;
};

// A status menu item: identifier (0 for a separator), text, check mark and
// the items of its popup.
struct MenuItem {
  UINT id = 0;
  std::string text;
  bool checked = false;
  std::vector<MenuItem> popup;
};

// What a tick did to a holder that its owner may want to show.
enum class TickEvent {
  GaveUp,       // the present try took too long and was closed
  ProbeFailed,  // the probe of a live connection failed: it was closed
  HeldDown,     // down, and left down: its timer stopped
  Dialled,      // a new try was started (by a tick, or by the user's connect)
  UserClosed,   // the user closed the connection: it stays down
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
  // The configuration file, or null for the setting folder's own.
  const char* ConfigurationOrNull() const { return configuration_.empty() ? nullptr : configuration_.c_str(); }
  // The program's profile ("Orionel.ini" of the setting folder by default).
  void SetProfileFile(const std::string& path) { profile_ = path; }
  std::string ProfileFile() const;

  // Creates the holders of the switched-on classes in the order 1, 3, 2, 4,
  // 5, 6, 8; every class but 1 must also be on in the profile's class
  // switches. A given server replaces the configured server's login, address
  // and port. The relay flag is kept for every later call.
  void CreateConnections(HWND window, const ClassSwitches& on, bool relayFlag, const ServerRecord* server = nullptr);
  // CreateConnections (no relay) of the switched-on classes whose servers
  // the configuration lists: a class without a server gets no holder.
  void CreateConfiguredConnections(HWND window, const ClassSwitches& on);
  // Creates the holder of a class (an existing one is kept).
  CommThreadData* CreateHolder(int marketClass, HWND window, const ServerRecord* server = nullptr);
  CommConnection* FindConnection(int marketClass, CommThreadData** holder = nullptr);
  CommConnection* FindConnectionFor(int marketClass, CommThreadData** holder = nullptr);
  CommConnection* FindBySession(uint32_t session, int* marketClass = nullptr, CommThreadData** holder = nullptr);
  CommThreadData* FindByServerKind(int serverKind);
  int TakePendingResume();
  int CountConnections(int* configured = nullptr);
  // -1: every holder's timer (and every pending-resume byte); otherwise the
  // holder of the class, or of the server kind.
  void SetTimers(bool on, int classOrKind = -1, bool byServerKind = false);
  // -1: every connection is closed (to be dialled again by its timer) and
  // none stays closed by the user: the timer of one the user had closed
  // runs again, so it comes back with the others. A class: to the named server first when
  // given; a live connection is closed and stays closed (the user's
  // disconnect), one that is down is connected and its timer started.
  void ToggleConnection(int marketClass, const char* serverName = nullptr);
  std::string GetStatusText();
  std::vector<MenuItem> BuildStatusMenu(bool withCommands);
  // A "QEL Comm Data" message: the relay parameters 1024 to 1026 carry a
  // connection object; otherwise the value is a notification. Kind 4 marks
  // the class connected, kind 8 with a status releases the session (and
  // retires a stopped holder); then the receiver's quote slot is called
  // for the quote classes and its information slot for class 3.
  LRESULT OnCommData(CCommDataNotify* receiver, WPARAM parameter, LPARAM value);
  void Shutdown();
  // A window timer of the notify window: the tick of the holder it names;
  // false when no holder has that id.
  bool OnTimer(UINT_PTR id);
  // Whether a connection that is down is connected again.
  bool AutoReconnect();
  // Told of what a tick did (see TickEvent).
  std::function<void(CommThreadData& holder, TickEvent event)> tickHandler;
  // The tick handler of an owner; cleared only by the owner that set it
  // last (another one may have taken the manager since).
  void SetTickHandler(const void* owner, std::function<void(CommThreadData&, TickEvent)> handler) {
    tickHandler = std::move(handler);
    tickHandlerOwner_ = owner;
  }
  void ClearTickHandler(const void* owner) {
    if (!owner || owner != tickHandlerOwner_) return;
    tickHandler = nullptr;
    tickHandlerOwner_ = nullptr;
  }
  void Report(CommThreadData& holder, TickEvent event) {
    if (tickHandler) tickHandler(holder, event);
  }

  // The connected state of the classes 0 to 8; the process's manager keeps
  // the program-wide table as well.
  void SetConnectedState(int marketClass, bool on);
  bool GetConnectedState(int marketClass) const;
  // The coverage mask of a class; the process's manager keeps the
  // program-wide table.
  void SetCoverage(int marketClass, uint16_t mask);
  // Clears the coverage and connected-state tables.
  void ClearTables();
  // Whether the calling thread is the one that made the manager.
  bool OnMainThread() const;

  bool startTimers = true;
  bool relay = false;
  bool failureTip = false;
  bool explicitServerGiven = false;
  const std::map<int, std::unique_ptr<CommThreadData>>& Holders() const { return holders_; }

 private:
  LRESULT OnConnectionCommand(WPARAM parameter, CommConnection* connection);
  BinderFactory factory_;
  const void* tickHandlerOwner_ = nullptr;
  std::string configuration_;
  std::string profile_;
  std::map<int, std::unique_ptr<CommThreadData>> holders_;
  std::vector<std::unique_ptr<CommThreadData>> retired_;
  bool connected_[ClassTableSize] = {};
  DWORD mainThread_;
  CRedialSwitch redial_;
};

// The process's manager, made on first use.
CCommDataManager& GetManager();

}  // namespace commlink
