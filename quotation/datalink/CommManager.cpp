/*
 * Keeps one server connection per market class, dials it, watches it and redials it when it drops.
 * CCommDataManager owns the holders in a map by class. Window timers reach a holder's Tick through
 * OnTimer, which probes a live session or dials the next server; the library's notifications reach
 * OnCommData, which finds the holder by its session and passes the data to the receiver. A
 * disconnect can run notifications that take a stopped holder out of the map, so a loop over the
 * map must not go on after one. Connected states and coverage masks are mirrored process-wide only
 * for the manager that GetManager returns.
 */
#include "quotation/datalink/CommManager.h"

#include <sys/stat.h>

#include <cstring>

#include "platform/idtable.h"
#include "platform/paths.h"
#include "platform/winuser.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/MarketClasses.h"

namespace commlink {

const char* const ClassSwitchSection = "通讯设置-市场分类开关";
const char* const ProfileFileName = "Orionel.ini";

namespace {
bool g_probeSwitch = true;
CCommDataManager* g_processManager = nullptr;
constexpr int StatusConnectingFirst = 1;
constexpr int StatusConnectingSecond = 2;
// Sent as the length with no data, this makes Send a probe of the session instead of a transfer.
constexpr int ProbeLength = -1;
constexpr int FirstYear = 1971;
constexpr int LastYear = 2038;

void LogManagerLine(int line, const char* text) {
  CString entry;
  entry.Format("模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s", "QVTools", "CommDataManager", line, text);
  WriteRunLog(entry);
}

CString ConfigurationPath(const char* file) { return file ? CString(file) : siteconfig::DefaultConfigFile(); }

// Whether the configuration holds a site record at all.
bool HasSiteRecord(const char* file) {
  // Only the first character matters, so a buffer that cuts the value short is enough.
  char probe[4] = {0};
  ::GetPrivateProfileStringA(siteconfig::SiteSection, siteconfig::SiteSection, "", probe, sizeof probe,
                             ConfigurationPath(file));
  return probe[0] != 0;
}

// The class's current server in the site record. A configuration without a
// record gets none: a record made afresh would have every switch off,
// "断线时自动重连" among them.
void RecordCurrentServer(const char* name, int marketClass, const char* file) {
  if (HasSiteRecord(file)) siteconfig::SetCurrentServer(name, marketClass, file);
}

// The name is left out on purpose of the comparison: two entries with the same address and port
// are one server. The bounded compare also copes with an address that fills its array without a
// terminator.
bool SameServer(const siteconfig::ConnectInfo& one, const siteconfig::ConnectInfo& other) {
  return one.port == other.port && strncmp(one.address, other.address, sizeof one.address) == 0;
}

const char* const NoLoginAnswerText = "服务器没有应答登录";
}  // namespace

// The answer is cached, since Tick asks for it whenever a tried connection is down. The file is
// read again only when its path, modification time, size or inode differs from the last look. A
// missing file has its own values (time 0, size -1, inode 0), so its absence is cached too, and
// its later appearance is noticed.
bool CRedialSwitch::On(const CString& configuration) {
  struct stat st;
  const bool found = stat(platform::NativePath(configuration.GetString()).c_str(), &st) == 0;
  const int64_t time = found ? int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec : 0;
  const int64_t size = found ? int64_t(st.st_size) : -1;
  const uint64_t file = found ? uint64_t(st.st_ino) : 0;
  if (m_known && configuration == m_configuration && time == m_time && size == m_size && file == m_file) return m_on;
  m_configuration = configuration;
  m_time = time;
  m_size = size;
  m_file = file;
  m_known = true;
  ++m_reads;
  // Redialling is on unless a site record was read and says otherwise; a configuration without a
  // record, or one that fails to read, leaves it on.
  m_on = true;
  if (!HasSiteRecord(configuration)) return m_on;
  siteconfig::SiteInfo site;
  siteconfig::InitSiteInfo(site);
  if (siteconfig::ReadSiteInfo(site, configuration) > 0) m_on = site.autoReconnect != 0;
  return m_on;
}

// ---- date and code-type helpers

int16_t GetMarketBits(uint16_t codeType) { return static_cast<int16_t>(codeType & 0xF000); }

// Takes a plain year or a yyyymmdd number: 20240229 is reduced to 2024, a leap year, while 1900 is
// not one and 2000 is.
bool IsLeapYear(int yearOrDate) {
  const int year = yearOrDate >= 10000 ? yearOrDate / 10000 : yearOrDate;
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month counts from 0, so 1 is February and 3, 5, 8 and 10 are the months of 30 days. An index
// above 11 gives 30.
int DaysInMonth(int year, int monthIndex) {
  switch (monthIndex) {
    case 1:
      return IsLeapYear(year) ? 29 : 28;
    case 3:
    case 5:
    case 8:
    case 10:
      return 30;
    default:
      return monthIndex > 11 ? 30 : 31;
  }
}

// Local calendar date as yyyymmdd: tm_year 124, tm_mon 2 and tm_mday 5 give 2024 * 10000 + 3 * 100
// + 5 = 20240305.
int TimeToDateNumber(time_t time) {
  struct tm local {};
  localtime_r(&time, &local);
  return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

// Besides the calendar check, a date after today's local date is refused; today itself passes. The
// month is checked first because DaysInMonth would give a length even for an index outside the
// year.
bool IsValidDate(int date) {
  const int year = date / 10000, month = date / 100 % 100, day = date % 100;
  if (year < FirstYear || year > LastYear || month < 1 || month > 12) return false;
  if (day < 1 || day > DaysInMonth(year, month - 1)) return false;
  return date <= TimeToDateNumber(time(nullptr));
}

// Gives local midnight of the date, or 0 for one that IsValidDate refuses.
time_t DateToTime(int date) {
  if (!IsValidDate(date)) return 0;
  struct tm local {};
  local.tm_year = date / 10000 - 1900;
  local.tm_mon = date / 100 % 100 - 1;
  local.tm_mday = date % 100;
  // A negative value lets mktime work out whether daylight saving time applies on that day.
  local.tm_isdst = -1;
  return mktime(&local);
}

void SetProbeSwitch(bool on) { g_probeSwitch = on; }
bool ProbeSwitch() { return g_probeSwitch; }

// Class 7 and numbers outside 1 to 8 have no server kind and give 0.
int ServerKindOfClass(int marketClass) {
  switch (marketClass) {
    case 1:
      return 258;
    case 2:
      return 264;
    case 3:
      return 267;
    case 4:
      return 265;
    case 5:
      return 263;
    case 6:
      return 266;
    case 8:
      return 272;
    default:
      return 0;
  }
}

// The bit under which another class's connection can announce that it also serves this class.
// Classes 3 and 7 have none, so FindConnectionFor never finds them a substitute.
uint16_t CoverageBit(int marketClass) {
  switch (marketClass) {
    case 1:
      return 0x01;
    case 5:
      return 0x02;
    case 6:
      return 0x04;
    case 2:
      return 0x08;
    case 4:
      return 0x10;
    case 8:
      return 0x20;
    default:
      return 0;
  }
}

// ---- the connection

CommConnection::CommConnection(std::unique_ptr<binders::CApiCommunication> binder) : binder_(std::move(binder)) {
  // the library stores the session through this key, never a raw address
  info.handleSlot = platform::IdOf(&session);
}

// The session is closed first, while the ids of the session field and of the record still resolve;
// they are given up only afterwards.
CommConnection::~CommConnection() {
  if (binder_ && session) binder_->Disconnect(session);
  platform::ReleaseId(&session);
  platform::ReleaseId(&info);  // the record's id the library's start was given
}

int CommConnection::Init(const char* path) { return binder_ ? binder_->CommInit(path, &info) : 0; }

int CommConnection::Connect() {
  if (!binder_) return 0;
  // Pending data is handed over at each dial and not cleared here, so a redial carries it again.
  if (info.pendingLength > 0 && info.pendingData) {
    info.extraLength = info.pendingLength;
    info.extraData = info.pendingData;
  }
  return binder_->Connect(&info);
}

int CommConnection::IsConnected() { return binder_ && session ? binder_->IsConnect(session) : 0; }

// The session is forgotten whether or not the library reports success. Shutdown depends on this:
// after a failed close its next pass sees no session and removes the holder.
int CommConnection::Disconnect() {
  const int result = binder_ ? binder_->Disconnect(session) : 0;
  session = 0;
  return result;
}

int CommConnection::Send(const void* data, int length) {
  return binder_ && session ? binder_->SendData(session, data, length) : 0;
}

// Frees the library's side of a session through the SendFile call with 0. The session field keeps
// its value, so callers set it to 0 themselves.
int CommConnection::Release() { return binder_ ? binder_->SendFile(session, 0) : 0; }

// Without a binder the status is -1, which Tick does not take for a connection in progress.
int CommConnection::GetStatus() { return binder_ ? binder_->GetConnectStatus(session, 0) : -1; }

int CommConnection::Settings(int flag) {
  return binder_ ? binder_->SetCommOptions(0, &info, static_cast<HWND>(platform::Resolve(info.window)), flag, &info)
                 : 0;
}

// ---- the holder

CommThreadData::CommThreadData(CCommDataManager* owner, int cls, HWND notify, int kind)
    : manager(owner), window(notify), marketClass(cls), serverKind(kind) {}

// Besides ending the timer this writes to the manager's connected table, so a holder must be
// destroyed while its manager still exists.
CommThreadData::~CommThreadData() { SetTimer(false); }

// The holder's address serves as the timer id, and OnTimer finds the holder by it. The old timer
// is killed first in either case, so switching on twice leaves one timer with a fresh period. The
// connected table is brought up to date on the way.
void CommThreadData::SetTimer(bool on) {
  if (window) KillTimer(window, reinterpret_cast<UINT_PTR>(this));
  timerOn = on;
  if (on && window) ::SetTimer(window, reinterpret_cast<UINT_PTR>(this), TimerPeriodMs, nullptr);
  if (manager && connection) manager->SetConnectedState(marketClass, connection->session && connection->IsConnected());
}

// Marks the holder as closing for good: when the library then reports the close, OnCommData moves
// it from the map to the retired list.
void CommThreadData::Stop() {
  if (window) KillTimer(window, reinterpret_cast<UINT_PTR>(this));
  timerOn = false;
  stopped = true;
}

// One timer step. A countdown still running only loses one; otherwise the status decides: a login
// in progress is waited for, a live session is probed, and a dead one is redialled. Giving up on a
// login and a failed probe both close the session and fall through to the redial in the same tick.
void CommThreadData::Tick() {
  try {
    if (!connection || connection->info.port == 0 || connection->info.address[0] == 0) return;
    // closed by the user: left alone whoever switched the timer on again
    if (userDown) return;
    if (countdown > 0) {
      --countdown;
      return;
    }
    const int status = connection->GetStatus();
    // Ticks spent in countdown are not counted here. With a LoginWaitTicks of 5, four ticks would
    // return and the fifth would give up.
    if (status == StatusConnectingFirst || status == StatusConnectingSecond) {
      // a server that took the connection and never answers the login
      if (++connectingTicks < LoginWaitTicks) return;
      statusText = NoLoginAnswerText;
      connection->Disconnect();
      manager->SetConnectedState(marketClass, false);
      manager->Report(*this, TickEvent::GaveUp);
    } else if (connection->session && connection->IsConnected()) {
      connectingTicks = 0;
      if (!ProbeSwitch()) {
        manager->SetConnectedState(marketClass, true);
        return;
      }
      // After a good probe the next ones are spaced by this many skipped ticks; a failed one
      // clears it again.
      countdown = ProbeCountdown;
      if (connection->Send(nullptr, ProbeLength)) {
        manager->SetConnectedState(marketClass, true);
        return;
      }
      countdown = 0;
      connection->Disconnect();
      manager->SetConnectedState(marketClass, false);
      manager->Report(*this, TickEvent::ProbeFailed);
    }
    connectingTicks = 0;
    manager->SetConnectedState(marketClass, false);
    // down after a try: it stays down while the user does not want it
    // connected again
    if (tries > 0 && !manager->AutoReconnect()) {
      heldDown = true;
      SetTimer(false);
      manager->Report(*this, TickEvent::HeldDown);
      return;
    }
    // False means that no server could be read and nothing was dialled, so no dial is reported.
    if (Reconnect()) manager->Report(*this, TickEvent::Dialled);
  } catch (...) {
    // An exception ends this step only; it is kept from the caller and the timer runs on.
    LogManagerLine(__LINE__, "CommThreadData::TimerProc->这里出错了");
  }
}

// The one place where a holder dials; the connection must exist. `wait` is the number of ticks
// Tick lets pass before it looks at the status: with 3, the fourth tick looks. The result of the
// dial is not used, since a failure shows in the status at that later tick. Dialling also lifts
// the user's and the automatic hold.
void CommThreadData::ConnectNow(int wait) {
  // the session of a try that failed is the library's until it is freed
  if (connection->session && !connection->IsConnected()) {
    connection->Release();
    connection->session = 0;
  }
  countdown = wait;
  connectingTicks = 0;
  heldDown = false;
  userDown = false;
  ++tries;
  connection->Connect();
}

// The site record is read afresh at each redial, so changed settings count from the next try. The
// special first choice is made once, until a disconnect through ToggleConnection clears
// firstConnectDone.
bool CommThreadData::Reconnect() {
  siteconfig::SiteInfo site;
  siteconfig::InitSiteInfo(site);
  siteconfig::ReadSiteInfo(site, manager->ConfigurationOrNull());
  if (!firstConnectDone && site.chooseAtFirstConnect) {
    // Set before the choice, so when no current server can be read the next tick goes on to the
    // rotation instead of failing here again.
    firstConnectDone = true;
    return ChooseFirstServer(site);
  }
  RotateServer(site);
  return true;
}

// The first automatic connect: a random server of the class when the site
// asks for one, else the class's current server.
bool CommThreadData::ChooseFirstServer(const siteconfig::SiteInfo& site) {
  const char* file = manager->ConfigurationOrNull();
  if (siteconfig::GetClassRandomFlag(site, marketClass)) {
    siteconfig::ConnectInfo entry{};
    // When no random server is found, the dial goes to whatever the connection's record already
    // holds.
    if (siteconfig::ChooseRandomServer(entry, marketClass, file)) {
      siteconfig::CopyServerEntry(connection->info, entry, site);
      currentServer = entry.name;
      RecordCurrentServer(entry.name, marketClass, file);
    }
  } else if (!siteconfig::ReadCurrentServer(connection->info, marketClass, &site, file)) {
    return false;
  }
  ConnectNow(FirstConnectCountdown);
  return true;
}

// The next server of the class's list after the last one tried.
void CommThreadData::RotateServer(const siteconfig::SiteInfo& site) {
  // Good for one dial: the server in the record is tried once more, and the try after that moves
  // on.
  if (holdServer) {
    holdServer = false;
    ConnectNow(RotationCountdown);
    return;
  }
  if (!ownServers.empty()) return RotateOverOwnServers(site);
  const char* file = manager->ConfigurationOrNull();
  if (currentServer.empty())
    currentServer = static_cast<const char*>(siteconfig::GetClassServerName(site, marketClass));
  CStringArray names;
  const int count = siteconfig::ListServers(names, marketClass, file);
  // A current server that is not in the list leaves this at 0, the head of the list. With three
  // servers the one at index 2 is followed by (2 + 1) % 3 = 0, and a single server follows itself.
  int next = 0;
  for (int i = 0; i < count; ++i)
    if (names[i].CompareNoCase(currentServer.c_str()) == 0) next = (i + 1) % count;
  siteconfig::ConnectInfo entry{};
  // With an empty list or an unreadable entry the record stays as it is and is dialled again.
  if (count > 0 && siteconfig::ReadServerEntry(names[next], entry, marketClass, file)) {
    siteconfig::CopyServerEntry(connection->info, entry, site);
    currentServer = static_cast<const char*>(names[next]);
    RecordCurrentServer(names[next], marketClass, file);
  }
  ConnectNow(RotationCountdown);
}

// The turn over the holder's own servers, then the configured ones (each
// server once); a configured server without a login of its own logs in as
// the first own server does.
void CommThreadData::RotateOverOwnServers(const siteconfig::SiteInfo& site) {
  // The turn is built anew at each call, own servers in front. The caller makes sure that
  // ownServers is not empty, which front() and the remainder below rely on.
  const char* file = manager->ConfigurationOrNull();
  std::vector<siteconfig::ConnectInfo> turn = ownServers;
  const size_t own = turn.size();
  CStringArray names;
  siteconfig::ListServers(names, marketClass, file);
  for (int i = 0; i < names.GetSize(); ++i) {
    siteconfig::ConnectInfo entry{};
    // An entry without a port or an address cannot be dialled and gets no place in the turn.
    if (!siteconfig::ReadServerEntry(names[i], entry, marketClass, file) || !entry.port || !entry.address[0]) continue;
    bool known = false;
    for (const siteconfig::ConnectInfo& one : turn) known = known || SameServer(one, entry);
    if (known) continue;
    // User and password are taken together, so a borrowed login is never mixed with the entry's
    // own.
    if (!entry.user[0]) {
      memcpy(entry.user, ownServers.front().user, sizeof entry.user);
      memcpy(entry.password, ownServers.front().password, sizeof entry.password);
    }
    turn.push_back(entry);
  }
  // The place in the turn is found by address and port, not by name. With two own servers and two
  // added ones, index 3 is followed by 0; a server that is not in the turn leads to the first own
  // one.
  size_t next = 0;
  for (size_t i = 0; i < turn.size(); ++i)
    if (SameServer(turn[i], connection->info)) next = (i + 1) % turn.size();
  siteconfig::CopyServerEntry(connection->info, turn[next], site);
  // Bounded by the array's size, as the name may fill it without a terminator.
  currentServer.assign(turn[next].name, strnlen(turn[next].name, sizeof turn[next].name));
  // Places from `own` on came from the configuration; only those are recorded as current, because
  // an own server has no entry there to go back to.
  if (next >= own) RecordCurrentServer(currentServer.c_str(), marketClass, file);
  ConnectNow(RotationCountdown);
}

// ---- the manager

CCommDataManager::CCommDataManager()
    : factory_([] { return std::make_unique<binders::CApiCommunication>(); }), mainThread_(GetCurrentThreadId()) {}

CCommDataManager::~CCommDataManager() {
  // Closing comes before the global pointer is cleared, so that the states the holders write on
  // their way out still reach the process-wide table.
  Shutdown();
  if (g_processManager == this) g_processManager = nullptr;
}

std::string CCommDataManager::ProfileFile() const {
  if (!profile_.empty()) return profile_;
  return static_cast<const char*>(GetSystemPath(FolderKind::Setting) + ProfileFileName);
}

// The main thread is whichever one constructed the manager.
bool CCommDataManager::OnMainThread() const { return GetCurrentThreadId() == mainThread_; }

void CCommDataManager::CreateConfiguredConnections(HWND window, const ClassSwitches& on) {
  ClassSwitches listed = on;
  const char* file = ConfigurationOrNull();
  // Drops a wanted class for which the configuration lists no server; the list is not read for a
  // class that is not wanted.
  auto served = [file](bool wanted, int marketClass) {
    CStringArray names;
    return wanted && siteconfig::ListServers(names, marketClass, file) > 0;
  };
  listed.quotes = served(on.quotes, 1);
  listed.information = served(on.information, 3);
  listed.futures = served(on.futures, 2);
  listed.forex = served(on.forex, 4);
  listed.hongKong = served(on.hongKong, 5);
  listed.outer = served(on.outer, 6);
  listed.gold = served(on.gold, 8);
  CreateConnections(window, listed, false);
}

void CCommDataManager::CreateConnections(HWND window, const ClassSwitches& on, bool relayFlag,
                                         const ServerRecord* server) {
  // Set before any holder is made, because CreateHolder decides by it whether to start the library
  // and a timer.
  relay = relayFlag;
  // Quotes depend on the caller's switch alone; the other classes are also subject to the profile
  // below.
  if (on.quotes) CreateHolder(quotepackets::MarketQuotes, window, server);
  const std::string profile = ProfileFile();
  const std::pair<int, bool> others[] = {{3, on.information}, {2, on.futures}, {4, on.forex},
                                         {5, on.hongKong},    {6, on.outer},   {8, on.gold}};
  for (const auto& [marketClass, wanted] : others) {
    if (!wanted) continue;
    // A missing entry counts as 1, so a class is left out only when the profile says 0.
    if (GetPrivateProfileInt(ClassSwitchSection, siteconfig::ClassWord(marketClass), 1, profile.c_str()) == 0) continue;
    CreateHolder(marketClass, window, server);
  }
}

// A class has one holder: a second call returns the existing one unchanged, and its window and
// server are ignored. In relay mode the connection is neither initialised nor given a server or
// timer here; its session comes later with the relayed login in OnCommData.
CommThreadData* CCommDataManager::CreateHolder(int marketClass, HWND window, const ServerRecord* server) {
  auto found = holders_.find(marketClass);
  if (found != holders_.end()) return found->second.get();
  auto holder = std::make_unique<CommThreadData>(this, marketClass, window, ServerKindOfClass(marketClass));
  holder->connection = std::make_unique<CommConnection>(factory_());
  siteconfig::ConnectInfo& info = holder->connection->info;
  info.window = platform::IdOf(window);
  info.connectFlags = 8;
  info.saveMarker = 0;
  info.port = 0;
  info.serverKind = holder->serverKind;
  if (!relay) {
    const char* file = ConfigurationOrNull();
    if (!holder->connection->Init(file ? file : static_cast<const char*>(siteconfig::DefaultConfigFile()))) {
      // The holder still goes into the map, without a connection. That is why lookups can return
      // null for a class that has a holder.
      holder->connection.reset();
    } else {
      siteconfig::ReadCurrentServer(info, marketClass, nullptr, file);
      // A given server is laid over the configured one and so wins.
      if (server) {
        CopyServerRecord(reinterpret_cast<unsigned char*>(&info), *server, false);
        explicitServerGiven = true;
      }
      // Both fills above write into this record, so the fields that belong to this process and
      // holder are set again after them.
      info.window = platform::IdOf(window);
      info.handleSlot = platform::IdOf(&holder->connection->session);
      info.serverKind = holder->serverKind;
    }
  }
  CommThreadData* made = holder.get();
  // In the map before the timer starts, since OnTimer searches only there.
  holders_[marketClass] = std::move(holder);
  if (!relay && startTimers) made->SetTimer(true);
  return made;
}

// `holder` is filled even when the result is null because the holder has no connection; for an
// unknown class it is left untouched, so callers start it at null.
CommConnection* CCommDataManager::FindConnection(int marketClass, CommThreadData** holder) {
  auto found = holders_.find(marketClass);
  if (found == holders_.end()) return nullptr;
  if (holder) *holder = found->second.get();
  return found->second->connection.get();
}

// The class's own live connection comes first, then a live one of another class whose coverage has
// this class's bit. A class 1 connection with coverage 0x06 stands in for class 5 (0x02) and class
// 6 (0x04). `holder` then names the substitute's holder.
CommConnection* CCommDataManager::FindConnectionFor(int marketClass, CommThreadData** holder) {
  CommThreadData* own = nullptr;
  CommConnection* connection = FindConnection(marketClass, &own);
  if (connection && connection->session && connection->IsConnected()) {
    if (holder) *holder = own;
    return connection;
  }
  const uint16_t bit = CoverageBit(marketClass);
  for (auto& [cls, other] : holders_) {
    if (cls == marketClass || !other->connection || !bit) continue;
    if (other->connection->session && other->connection->IsConnected() && (other->coverage & bit)) {
      if (holder) *holder = other.get();
      return other->connection.get();
    }
  }
  return nullptr;
}

CommConnection* CCommDataManager::FindBySession(uint32_t session, int* marketClass, CommThreadData** holder) {
  for (auto& [cls, item] : holders_) {
    // Session 0 means no session and must not match the holders that are down.
    if (item->connection && session && item->connection->session == session) {
      if (marketClass) *marketClass = cls;
      if (holder) *holder = item.get();
      return item->connection.get();
    }
  }
  return nullptr;
}

CommThreadData* CCommDataManager::FindByServerKind(int serverKind) {
  for (auto& [cls, item] : holders_)
    if (item->serverKind == serverKind && item->connection) return item.get();
  return nullptr;
}

// Hands out one waiting class per call and clears its mark, so repeated calls go through them all
// until -1. A holder that still has a session keeps its mark for later.
int CCommDataManager::TakePendingResume() {
  for (auto& [cls, item] : holders_) {
    if (item->connection && !item->connection->session && item->pendingResume) {
      item->pendingResume = false;
      return cls;
    }
  }
  return -1;
}

int CCommDataManager::CountConnections(int* configured) {
  int connected = 0, others = 0;
  for (auto& [cls, item] : holders_) {
    // The second count takes only classes that are down but have both a port and a name.
    if (GetConnectedState(cls)) ++connected;
    else if (item->connection && item->connection->info.port && item->connection->info.name[0]) ++others;
  }
  if (configured) *configured = others;
  return connected;
}

void CCommDataManager::SetTimers(bool on, int classOrKind, bool byServerKind) {
  if (classOrKind == -1) {
    for (auto& [cls, item] : holders_) {
      // Set for switching on as well as off, and only when all classes are addressed;
      // TakePendingResume uses it up.
      item->pendingResume = true;
      item->SetTimer(on);
    }
    return;
  }
  CommThreadData* holder = nullptr;
  if (byServerKind) holder = FindByServerKind(classOrKind);
  else FindConnection(classOrKind, &holder);
  if (holder) holder->SetTimer(on);
}

// With -1 every connection is closed and left for its timer to dial again. Otherwise one class is
// switched: to another server when one is named, else from connected to closed or back.
void CCommDataManager::ToggleConnection(int marketClass, const char* serverName) {
  if (marketClass == -1) {
    // what a disconnect runs (the library's notifications among it) may
    // take a holder out of the map: each class is looked up in turn
    std::vector<int> classes;
    for (const auto& entry : holders_) classes.push_back(entry.first);
    for (const int cls : classes) {
      CommThreadData* item = nullptr;
      if (!FindConnection(cls, &item)) continue;
      item->firstConnectDone = false;
      item->coverage = 0;
      // every class is closed to be made again: none stays the user's
      // closed one, and one the user closed (its timer stopped then) is
      // dialled again by its timer with the others
      const bool closedByUser = item->userDown;
      item->userDown = false;
      item->connection->Disconnect();
      SetConnectedState(cls, false);
      // Looked up again because the disconnect may have removed the holder. userDown is already
      // cleared here, without which Tick would return before dialling.
      if (closedByUser && FindConnection(cls, &item)) item->SetTimer(true);
    }
    return;
  }
  CommThreadData* holder = nullptr;
  // The low four bits are the class; BuildStatusMenu puts the server's index above them. An offset
  // of 16 * 2 + 5 = 37 gives 37 & 15 = 5.
  CommConnection* connection = FindConnection(marketClass & 0x0F, &holder);
  if (!connection) return;
  const char* file = ConfigurationOrNull();
  if (serverName && !strstr(connection->info.name, serverName)) {
    connection->Disconnect();
    siteconfig::ConnectInfo entry{};
    if (siteconfig::ReadServerEntry(serverName, entry, holder->marketClass, file)) {
      siteconfig::SiteInfo site;
      siteconfig::InitSiteInfo(site);
      siteconfig::ReadSiteInfo(site, file);
      holder->currentServer = serverName;
      siteconfig::CopyServerEntry(connection->info, entry, site);
      RecordCurrentServer(serverName, holder->marketClass, file);
    }
  }
  // After a change of server the session is 0, so the new server is dialled below. Only a request
  // that kept the server reaches the closing branch.
  if (connection->session && connection->IsConnected()) {
    holder->firstConnectDone = false;
    holder->coverage = 0;
    connection->Disconnect();
    SetConnectedState(holder->marketClass, false);
    // the user's disconnect: it stays down, "断线时自动重连" or not, until
    // the user connects it again
    holder->userDown = true;
    holder->SetTimer(false);
    Report(*holder, TickEvent::UserClosed);
  } else {
    holder->ConnectNow(FirstConnectCountdown);
    holder->SetTimer(true);
    Report(*holder, TickEvent::Dialled);
  }
}

int CCommDataNotify::ConnectMarket(int marketClass, int, bool disconnectAllFirst) {
  if (!notifyManager_.FindConnection(marketClass)) return 0;
  if (disconnectAllFirst) notifyManager_.ToggleConnection(-1);
  // what a disconnect runs (the library's notifications among it) may take
  // the holder away: it is looked up again after each
  CommThreadData* holder = nullptr;
  CommConnection* connection = notifyManager_.FindConnection(marketClass, &holder);
  if (!connection) return 0;
  // The old session is closed before the record is filled anew, so the dial starts without one.
  if (connection->session) {
    connection->Disconnect();
    connection = notifyManager_.FindConnection(marketClass, &holder);
    if (!connection) return 0;
  }
  const char* file = notifyManager_.ConfigurationOrNull();
  // Without a current server nothing is dialled, and the class stays closed.
  if (!siteconfig::ReadCurrentServer(connection->info, marketClass, nullptr, file)) return 0;
  holder->ConnectNow(FirstConnectCountdown);
  return 1;
}

// One line per named connection, parted by line breaks. A closed one shows the reason of its last
// failure, such as an unanswered login, until a login clears it.
std::string CCommDataManager::GetStatusText() {
  std::string text;
  for (auto& [cls, item] : holders_) {
    if (!item->connection || !item->connection->info.name[0]) continue;
    if (!text.empty()) text += "\r\n";
    text += item->connection->info.name;
    text += "：";
    if (item->connection->session && item->connection->IsConnected()) {
      text += "连接";
      if (item->connection->info.serverId) text += " " + std::to_string(item->connection->info.serverId);
    } else {
      text += item->statusText.empty() ? std::string("断开") : item->statusText;
    }
  }
  return text;
}

std::vector<MenuItem> CCommDataManager::BuildStatusMenu(bool withCommands) {
  std::vector<MenuItem> menu;
  int connectedCount = 0;
  const char* file = ConfigurationOrNull();
  for (auto& [cls, item] : holders_) {
    if (!item->connection || !item->connection->info.name[0]) continue;
    const bool up = item->connection->session && item->connection->IsConnected();
    if (up) ++connectedCount;
    const std::string status = up ? " 已连接" : " 没有连接";
    const std::string action = up ? "断开" : "连接";
    CStringArray names;
    const int count = siteconfig::ListServers(names, cls, file);
    // A class with several servers gets a popup to choose from; with one or none it gets a plain
    // item whose id is the class itself and whose text is the action it would take.
    if (count > 1) {
      MenuItem popup;
      popup.text = std::string(item->connection->info.name) + status;
      for (int k = 0; k < count; ++k) {
        MenuItem server;
        // Index and class share the id: for k = 2 and class 5 it is MenuServerBase + 37. This
        // leaves room for classes up to 15.
        server.id = MenuServerBase + 16 * k + cls;
        server.text = static_cast<const char*>(names[k]);
        server.checked = names[k].CompareNoCase(item->connection->info.name) == 0;
        if (server.checked) server.text += status;
        popup.popup.push_back(server);
      }
      menu.push_back(popup);
    } else {
      MenuItem plain;
      plain.id = cls;
      plain.text = action + item->connection->info.name;
      menu.push_back(plain);
    }
  }
  if (withCommands) {
    // An empty item parts the classes from the commands, and is left out when no class stands
    // above it.
    if (!menu.empty()) menu.push_back(MenuItem{});
    if (connectedCount > 1) menu.push_back(MenuItem{MenuDisconnectAll, "断开所有", false, {}});
    menu.push_back(MenuItem{MenuSettings, "通讯设置...", false, {}});
    menu.push_back(MenuItem{MenuReconnectAll, "全部重新连接...", false, {}});
  }
  return menu;
}

LRESULT CCommDataManager::OnConnectionCommand(WPARAM parameter, CommConnection* connection) {
  switch (parameter) {
    case RelayConnect:
      return connection->Connect();
    case RelayIsConnected:
      return connection->session && connection->IsConnected() ? 1 : 0;
    default:
      return connection->Disconnect();
  }
}

// `value` is a connection for the relay commands and a notification for the rest, so the parameter
// has to be checked before the cast. Without relay, calls from other threads are dropped, which
// keeps the holders to the main thread.
LRESULT CCommDataManager::OnCommData(CCommDataNotify* receiver, WPARAM parameter, LPARAM value) {
  if (!relay && !OnMainThread()) return 0;
  if (!value) return 0;
  if (parameter >= RelayConnect && parameter <= RelayDisconnect)
    return OnConnectionCommand(parameter, reinterpret_cast<CommConnection*>(value));
  auto* notify = reinterpret_cast<quotepackets::CommNotifyData*>(value);
  if (relay && notify->kind == quotepackets::NotifyReady) {
    // a relayed login names the market class in the server-kind field
    CommThreadData* holder = nullptr;
    CommConnection* connection = FindConnection(notify->serverKind, &holder);
    if (!connection && !holder) return 0;
    if (connection) {
      notify->serverKind = holder->serverKind;
      // Ties the relayed session to the class's connection, so that the lookup by session below
      // finds it.
      connection->session = notify->session;
    }
  }
  if (!receiver) return 0;
  int marketClass = 0;
  CommThreadData* holder = nullptr;
  CommConnection* connection = FindBySession(notify->session, &marketClass, &holder);
  // A session that no holder knows is offered to both receivers, as its class cannot be told.
  if (!connection) {
    receiver->OnQuoteData(parameter, notify);
    receiver->OnInfoData(parameter, notify);
    return 0;
  }
  if (notify->kind == quotepackets::NotifyClosed && notify->status != 0) {
    // Release needs the session value, so it is cleared only afterwards.
    connection->Release();
    connection->session = 0;
    if (holder->stopped) {
      // a stopped holder is deleted with the others when the manager shuts down
      auto found = holders_.find(marketClass);
      // Kept alive instead of destroyed: `holder` and `connection` are still used below, and
      // Shutdown may be inside this connection's Disconnect.
      retired_.push_back(std::move(found->second));
      holders_.erase(found);
    }
  }
  if (notify->kind == quotepackets::NotifyReady) {
    SetConnectedState(marketClass, true);
    // what the last failure said is past once a login came
    holder->statusText.clear();
  }
  if ((notify->kind == quotepackets::NotifyReady || notify->kind == quotepackets::NotifyReceive) &&
      connection->info.saveMarker == SaveOnConnectMarker) {
    // The marker is cleared before writing, so a server is saved once, after it has answered, and
    // is stored without the marker.
    connection->info.saveMarker = 0;
    siteconfig::WriteServerEntry(connection->info, ConfigurationOrNull());
  }
  if (marketClass == quotepackets::MarketInformation) return receiver->OnInfoData(parameter, notify);
  // Trading and classes outside 1 to 8 have had their state updated above, but their data goes no
  // further.
  if (marketClass == quotepackets::MarketTrading || marketClass < 1 || marketClass > 8) return 0;
  return receiver->OnQuoteData(parameter, notify);
}

// Empties the map one holder at a time, starting from its beginning at each pass because closing a
// session can change it. The holders are collected and destroyed only after the map is empty.
void CCommDataManager::Shutdown() {
  std::vector<std::unique_ptr<CommThreadData>> removed = std::move(retired_);
  retired_.clear();
  while (!holders_.empty()) {
    auto first = holders_.begin();
    const int marketClass = first->first;
    CommThreadData* holder = first->second.get();
    if (holder->connection && holder->connection->session) {
      // Stop comes before Disconnect, so a close notification finds the holder marked and retires
      // it.
      holder->Stop();
      LogManagerLine(__LINE__, holder->connection->info.name);
      // a failed disconnect leaves the entry for the next pass, now without a session
      if (!holder->connection->Disconnect()) continue;
      // the close's notification may have retired the holder meanwhile
      first = holders_.find(marketClass);
      if (first == holders_.end()) continue;
    } else if (holder->connection) {
      holder->Stop();
    }
    removed.push_back(std::move(first->second));
    holders_.erase(first);
  }
  removed.clear();
  retired_.clear();  // those retired while closing
}

// Returns right after the step: Tick can close a session, and what that runs may change the map
// this loop walks. False means the timer id belongs to no holder.
bool CCommDataManager::OnTimer(UINT_PTR id) {
  for (auto& [cls, item] : holders_) {
    if (reinterpret_cast<UINT_PTR>(item.get()) != id) continue;
    item->Tick();
    return true;
  }
  return false;
}

bool CCommDataManager::AutoReconnect() { return redial_.On(ConfigurationPath(ConfigurationOrNull())); }

void CCommDataManager::SetConnectedState(int marketClass, bool on) {
  // Guards the table, as the class may come from a caller unchecked.
  if (marketClass < 0 || marketClass >= ClassTableSize) return;
  connected_[marketClass] = on;
  if (this == g_processManager) SetMarketClassState(marketClass, on ? 1 : 0);
}

bool CCommDataManager::GetConnectedState(int marketClass) const {
  return marketClass >= 0 && marketClass < ClassTableSize && connected_[marketClass];
}

void CCommDataManager::SetCoverage(int marketClass, uint16_t mask) {
  CommThreadData* holder = nullptr;
  FindConnection(marketClass, &holder);
  if (holder) holder->coverage = mask;
  // The process-wide mask is set even when the class has no holder.
  if (this == g_processManager) SetMarketClassMask(marketClass, mask);
}

// Resets this manager's connected table; the coverage kept in each holder is not touched.
void CCommDataManager::ClearTables() {
  memset(connected_, 0, sizeof connected_);
  if (this == g_processManager) SetMarketClassMask(-1, 0);
}

// The manager is made at the first call, and its constructor takes the calling thread as the main
// one, so that call must come from the thread that handles the notifications. Managers made
// elsewhere leave the process-wide tables alone.
CCommDataManager& GetManager() {
  static CCommDataManager manager;
  g_processManager = &manager;
  return manager;
}

}  // namespace commlink
