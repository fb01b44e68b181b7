#include "quotation/shell/QuoteLink.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>

#include "platform/idtable.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/datalink/CommManager.h"
#include "quotation/datalink/LoginFiles.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/datalink/QuoteSession.h"
#include "quotation/datalink/ReceivedFiles.h"
#include "quotation/datalink/SiteConfig.h"
#include "quotation/datalink/StoreLink.h"
#include "quotation/grid/PushSubscription.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/InitialData.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/QuoteLinkSession.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

namespace qshell {

namespace {
constexpr uint16_t SiteCredentials = 0x0800;
constexpr uint16_t Inflate = 0x4000;
constexpr int32_t GoldServerKind = 272;
constexpr int LoggedInKind = 4;
constexpr int ReceivedKind = 32;
constexpr int CompleteStatus = 4;
// The instrument the first page shows when the server lists it.
const char* const PageInstrumentCode = "AUTD";

constexpr int GoldClass = CQuoteLink::MarketClass;
// The connection's name when the server was given by address alone.
const char* const GivenServerName = "黄金行情";
constexpr int FailedKind = 2;
constexpr int ClosedKind = 8;
// Ticks of the holder to wait after a try before the next one: after the
// first connect or a move, and after a move that came too soon.
constexpr int FirstWaitTicks = commlink::FirstConnectCountdown;
constexpr int RetryWaitTicks = commlink::RotationCountdown;

template <size_t N>
void Put(char (&field)[N], const std::string& text) {
  strncpy(field, text.c_str(), N - 1);
  field[N - 1] = 0;
}
}  // namespace

bool ParseServer(const std::string& text, QuoteServer* server) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
  const std::string port = text.substr(colon + 1);
  if (port.find_first_not_of("0123456789") != std::string::npos || port.size() > 5) return false;
  const int number = atoi(port.c_str());
  if (number < 1 || number > 65535) return false;
  server->address = text.substr(0, colon);
  server->port = number;
  return true;
}

CQuoteLink::CQuoteLink() : m_api(new binders::CApiCommunication), m_thread(GetCurrentThreadId()) {
  m_state = binders::CApiCommunication::IsLoaded() ? State::Idle : State::Unbound;
}

CQuoteLink::~CQuoteLink() {
  Disconnect();
  // the manager is the program's: only the handler this link set goes
  if (m_state != State::Unbound) commlink::GetManager().ClearTickHandler(this);
}

commlink::CommConnection* CQuoteLink::Connection() const {
  return m_state == State::Unbound ? nullptr : commlink::GetManager().FindConnection(GoldClass);
}

commlink::CommThreadData* CQuoteLink::Holder() const {
  commlink::CommThreadData* holder = nullptr;
  if (m_state != State::Unbound) commlink::GetManager().FindConnection(GoldClass, &holder);
  return holder;
}

uint32_t CQuoteLink::Session() const {
  const commlink::CommConnection* connection = Connection();
  return connection ? connection->session : 0;
}

bool CQuoteLink::Connect(const QuoteServer& server, const CString& profile, HWND host) {
  m_server = server;
  if (m_state == State::Unbound) {
    m_error = "the quote communication library is missing";
    return false;
  }
  // the manager's holder of the class; its timer starts with the first try
  commlink::CCommDataManager& manager = commlink::GetManager();
  if (!manager.FindConnection(GoldClass)) {
    manager.SetConfigurationFile(static_cast<const char*>(profile));
    const bool startTimers = manager.startTimers;
    manager.startTimers = false;
    manager.CreateHolder(GoldClass, host);
    manager.startTimers = startTimers;
  }
  commlink::CommThreadData* holder = Holder();
  if (!holder || !holder->connection) {
    m_error = "the quote communication library refused its profile";
    m_state = State::Failed;
    return false;
  }
  manager.SetTickHandler(
      this, [this](commlink::CommThreadData& one, commlink::TickEvent event) { OnHolderTick(one, event); });
  m_profile = profile;
  m_host = host;
  m_refused = false;
  m_heldDown = false;
  m_userDown = false;
  // the connect record of the server given: the holder's first own server,
  // tried in turn with the gold servers of the site list (an entry without
  // its own login name logs in as this one)
  siteconfig::ConnectInfo given;
  memset(&given, 0, sizeof given);
  Put(given.name, server.name.empty() ? std::string(GivenServerName) : server.name);
  Put(given.user, server.user);
  Put(given.password, server.password);
  Put(given.address, server.address);
  given.port = static_cast<uint16_t>(server.port);
  holder->ownServers.assign(1, given);
  holder->firstConnectDone = true;  // the first connect is this one
  holder->holdServer = false;
  holder->currentServer = given.name;
  siteconfig::ConnectInfo& record = holder->connection->info;
  memset(&record, 0, sizeof record);
  record = given;
  record.connectFlags = SiteCredentials | Inflate;
  record.window = platform::IdOf(host);
  record.handleSlot = platform::IdOf(&holder->connection->session);
  record.serverKind = GoldServerKind;
  m_wanted = true;
  return Dial(*holder, FirstWaitTicks);
}

bool CQuoteLink::Dial(commlink::CommThreadData& holder, int wait) {
  ReleaseSession();
  m_state = State::Connecting;
  holder.ConnectNow(wait);
  holder.SetTimer(true);
  if (!holder.connection->session) {
    char text[256] = {0};
    m_api->GetLastError(text, sizeof text);
    m_error = text[0] ? text : "连接站点失败";
    m_state = State::Failed;
    return false;
  }
  return true;
}

void CQuoteLink::ReleaseSession() {
  GetPushSubscription().DropSender(this);
  commlink::CommConnection* connection = Connection();
  if (!connection) return;
  commlink::GetManager().SetConnectedState(GoldClass, false);
  if (!connection->session) return;
  connection->Release();  // the library frees the session
  connection->session = 0;
}

void CQuoteLink::Lost(const std::string& why) {
  if (!why.empty()) m_error = why;
  m_state = State::Failed;
  GetPushSubscription().DropSender(this);
}

void CQuoteLink::OnHolderTick(commlink::CommThreadData& holder, commlink::TickEvent event) {
  if (holder.marketClass != GoldClass || m_state == State::Unbound) return;
  switch (event) {
    case commlink::TickEvent::GaveUp:
      Lost(holder.statusText);
      break;
    case commlink::TickEvent::ProbeFailed:
      Lost("连接断开");
      break;
    case commlink::TickEvent::HeldDown:
      // down, and the user does not want it dialled again: it stays down
      m_heldDown = true;
      m_wanted = false;
      if (LoggedIn()) Lost("连接断开");
      break;
    case commlink::TickEvent::UserClosed:
      // the user closed the session (the status menu): it stays down until
      // the user connects it again
      m_userDown = true;
      m_wanted = false;
      m_heldDown = false;
      GetPushSubscription().DropSender(this);
      m_error.clear();
      m_state = State::Idle;
      break;
    case commlink::TickEvent::Dialled:
      // the holder dials (a connection the status menu switched on too)
      m_wanted = true;
      m_heldDown = false;
      m_userDown = false;
      GetPushSubscription().DropSender(this);
      if (holder.connection->session) {
        m_state = State::Connecting;
      } else {
        char text[256] = {0};
        m_api->GetLastError(text, sizeof text);
        Lost(text[0] ? text : "连接站点失败");
      }
      break;
  }
  if (m_tickHandler) m_tickHandler();
}

bool CQuoteLink::OnNotify(LPARAM lParam) {
  const auto* note = reinterpret_cast<const quotepackets::CommNotifyData*>(lParam);
  const uint32_t session = Session();
  if (!note || m_state == State::Unbound || (session && note->session && note->session != session)) return false;
  if (IsLocalAnswer(note)) return false;  // the store's answers are the pages' own
  if (note->kind == FailedKind || note->kind == ClosedKind) {
    // what an earlier session (released already) still reports is past
    if (!session || note->session != session) return false;
    const State before = m_state;
    if (note->kind == FailedKind) {
      const char* text = note->value ? platform::ResolveAs<char>(note->value) : nullptr;
      Lost(text && *text ? text : "连接失败");
      // a refusal (the server's or the proxy's) is not tried again: the
      // same login would be refused every time
      if (note->status != 0) {
        m_refused = true;
        m_wanted = false;
        commlink::GetManager().SetTimers(false, GoldClass);
      }
      return true;
    }
    // the library has closed the session (the manager releases it), and
    // the holder's timer dials again
    commlink::GetManager().SetConnectedState(GoldClass, false);
    if (before != State::Failed) Lost("连接断开");
    return true;
  }
  if (note->kind == LoggedInKind) {
    m_state = State::LoggedIn;
    m_error.clear();
    // the server of the holder's turn that took the session
    if (const commlink::CommConnection* connection = Connection()) {
      const siteconfig::ConnectInfo& record = connection->info;
      m_server.name.assign(record.name, strnlen(record.name, sizeof record.name));
      m_server.address.assign(record.address, strnlen(record.address, sizeof record.address));
      m_server.port = record.port;
    }
    ++m_logins;
    // the session's subscriptions of pushes leave here; a new session has
    // none, nor are the other classes' ones known to be what was sent
    m_pushParts.clear();
    GetPushSubscription().SetSender(this, [this](const std::vector<uint8_t>& request) {
      // each class's codes subscribe on the session of their class (the
      // outer markets', the futures', the foreign exchange's), as the
      // pages' requests leave; the gold codes on this session, and those
      // of a class that is down on none (the store answers them)
      PushSubscriptionRoad road;
      road.link = [this](const void* packet, int length) {
        commlink::CommConnection* connection = Connection();
        return connection && connection->session && LoggedIn() && connection->Send(packet, length) > 0;
      };
      road.classOf = m_classOf;
      road.session = m_toClass;
      road.routed = [this](int marketClass, int codes, bool sent) {
        if (!sent || !getenv("QUOTATION_TRACE")) return;
        if (marketClass)
          printf(
              "Quotation: the pushes of %d instruments of market class %d were subscribed on their class's session\n",
              codes, marketClass);
        else printf("Quotation: login %d subscribed the pushes of %d instruments\n", m_logins, codes);
        fflush(stdout);
      };
      // the stand-in's parts (no view shows an instrument yet) are no
      // view's: the first view's parts go out whatever they name
      if (GetPushSubscription().SendingStandIn()) m_pushParts.clear();
      else road.lastSent = &m_pushParts;
      road.unchanged = [](int marketClass, int codes) {
        if (!getenv("QUOTATION_TRACE")) return;
        printf(
            "Quotation: the pushes of %d instruments on the session of market class %d stay subscribed as they were\n",
            codes, marketClass ? marketClass : MarketClass);
        fflush(stdout);
      };
      return SendPushSubscription(road, request);
    });
    SendPacket(BuildInstrumentListRequest());
    RequestDownloadFiles();
    return true;
  }
  return false;
}

bool CQuoteLink::OnAnswer(const quotepackets::CommNotifyData& answer) {
  const quotepackets::CommNotifyData* note = &answer;
  const uint32_t session = Session();
  if (m_state == State::Unbound || !session || note->session != session) return false;
  if (note->kind == ReceivedKind && note->status == CompleteStatus && note->data) {
    const uint8_t* bytes = platform::ResolveAs<uint8_t>(note->data);
    // the server's market data goes to the local store as well, so that it
    // is there when no server is (the always-saved files are saved below)
    if (bytes && !quotepackets::IsAlwaysSavedType(bytes, note->total)) SaveToStore(*note, bytes);
    // a file the server sends (the finance and ex-rights tables among them)
    // is saved or installed as the local store does; so are the
    // information texts and commentary items, which the store always
    // keeps, before the pages see them
    if (bytes && quotepackets::IsAlwaysSavedType(bytes, note->total)) {
      const uint16_t type = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
      const bool saved = received::SaveAlwaysSavedAnswer(bytes, note->total) > 0;
      if (type == answertype::ServerFile) return true;
      if (type != answertype::PushCommentary && m_informationHandler) m_informationHandler(type, saved);
      return false;
    }
    std::vector<ListedInstrument> list;
    if (bytes && ParseInstrumentList(bytes, note->total, list)) {
      // The markets go to the stock manager here, on the main thread.
      ApplyInitData(bytes, note->total, note->done ? note->done : note->total, note->session, &m_initStatus, nullptr);
      // the market is initialised: the holder probes the session again
      commlink::SetProbeSwitch(true);
      m_instruments = std::move(list);
      m_state = State::Listed;
      // The page's trend and history first, then the prices as pushes: of
      // every view's instruments, or, while no view shows one yet, of the
      // listed ones the status ticker follows (each view subscribes anew
      // once it shows its instruments).
      RequestPageData();
      std::vector<CodeInfo> listed;
      for (const ListedInstrument& instrument : m_instruments) {
        CodeInfo code{};
        code.type = static_cast<short>(instrument.codeType);
        strncpy(code.code, instrument.code.c_str(), sizeof code.code);
        listed.push_back(code);
      }
      GetPushSubscription().Renew(listed);
      return true;
    }
    TrendOfDay trend;
    if (bytes && ParseTrendAnswer(bytes, note->total, trend) && trend.code == m_pageInstrument) {
      m_trend = std::move(trend);
      return true;
    }
    std::string code;
    std::vector<HistoryDay> days;
    if (bytes && ParseHistoryAnswer(bytes, note->total, code, days) && code == m_pageInstrument) {
      m_history = std::move(days);
      return true;
    }
    if (bytes && !m_instruments.empty() && ApplyPush(bytes, note->total, m_instruments)) {
      m_state = State::Priced;
      return true;
    }
    return false;
  }
  return false;
}

void CQuoteLink::SaveToStore(const quotepackets::CommNotifyData& note, const uint8_t* bytes) {
  if (!m_store || !m_storeSession) return;
  CString value;
  const bool known = LookupSetting(commlink::AutoStoreSetting, &value);
  if (!commlink::SavesToStore(bytes, note.total, known ? static_cast<const char*>(value) : nullptr)) return;
  const quotepackets::StoreCommand command = commlink::SaveAnswerCommand(note.data, note.total);
  m_store->Send(m_storeSession, &command, sizeof command);
  ++m_saved;
}

bool CQuoteLink::KeepInStore(const quotepackets::CommNotifyData& note) {
  if (m_state == State::Unbound || note.kind != ReceivedKind || note.status != CompleteStatus || !note.data ||
      IsLocalAnswer(&note))
    return false;
  const uint8_t* bytes = platform::ResolveAs<uint8_t>(note.data);
  if (!bytes || note.total < 2) return false;
  if (quotepackets::IsAlwaysSavedType(bytes, note.total)) return received::SaveAlwaysSavedAnswer(bytes, note.total) > 0;
  const int before = m_saved;
  SaveToStore(note, bytes);
  return m_saved > before;
}

bool CQuoteLink::LoggedIn() const {
  return m_state == State::LoggedIn || m_state == State::Listed || m_state == State::Priced;
}

int CQuoteLink::SendRequest(const void* packet, int length, int flags, int) {
  if (!packet || length <= 0 || GetCurrentThreadId() != m_thread) return 0;
  int sent = 0;
  commlink::CommConnection* connection = Connection();
  if (!(flags & StoreOnlyFlag) && connection && connection->session && LoggedIn()) {
    sent = connection->Send(packet, length);
    if (sent < 0) sent = 0;
    // a batch that replaced the session's subscription: the next one goes out
    if (sent && CarriesPushSubscription(static_cast<const uint8_t*>(packet), length)) ForgetPushPart(0);
  }
  if (!sent && m_store && m_storeSession) {
    // the store answers what no server takes, whatever its kind
    std::vector<uint8_t> copy(static_cast<const uint8_t*>(packet), static_cast<const uint8_t*>(packet) + length);
    const quotepackets::StoreCommand command =
        commlink::AnswerRequestCommand(platform::IdOf(copy.data()), length, true);
    m_store->Send(m_storeSession, &command, sizeof command);
    platform::ReleaseId(copy.data());
  }
  return sent;
}

void CQuoteLink::ForgetPushPart(int marketClass) {
  m_pushParts.erase(marketClass == MarketClass ? 0 : marketClass);
  GetPushSubscription().Forget();
}

void CQuoteLink::KeepPushPart(int marketClass, const std::vector<uint8_t>& subscription) {
  m_pushParts[marketClass == MarketClass ? 0 : marketClass] = subscription;
  // the other parts are split anew now (that class's codes are its
  // session's again): only those that changed go
  GetPushSubscription().Forget();
  GetPushSubscription().Renew();
}

bool CQuoteLink::IsLocalAnswer(const void* notification) const {
  const auto* note = static_cast<const quotepackets::CommNotifyData*>(notification);
  return note && m_storeSession && note->session == m_storeSession;
}

void CQuoteLink::SendPacket(const std::vector<uint8_t>& packet) {
  commlink::CommConnection* connection = Connection();
  if (connection) connection->Send(packet.data(), static_cast<int>(packet.size()));
}

void CQuoteLink::RequestPageData() {
  const ListedInstrument* chosen = m_instruments.empty() ? nullptr : &m_instruments.front();
  for (const ListedInstrument& instrument : m_instruments)
    if (instrument.code == PageInstrumentCode) chosen = &instrument;
  if (!chosen) return;
  m_pageInstrument = chosen->code;
  SendPacket(BuildTrendRequest(chosen->codeType, chosen->code));
  SendPacket(BuildHistoryRequest(chosen->codeType, chosen->code, HistoryDays));
}

void CQuoteLink::RequestDownloadFiles() {
  // the files of the chart settings' download list, after every login;
  // their answers are saved as the server sends them
  std::vector<std::vector<uint8_t>> batch;
  loginfiles::RequestConfiguredFiles(batch, GetPublicData()->DownloadFileList(), GoldServerKind);
  for (const std::vector<uint8_t>& request : batch) SendPacket(request);
  if (getenv("QUOTATION_TRACE") && !batch.empty())
    printf("Quotation: login %d asked for %d files of the download list\n", m_logins, static_cast<int>(batch.size()));
}

bool CQuoteLink::RefreshPage() {
  if (m_state != State::Listed && m_state != State::Priced) return false;
  for (const ListedInstrument& instrument : m_instruments)
    if (instrument.code == m_pageInstrument) {
      SendPacket(BuildTrendRequest(instrument.codeType, instrument.code));
      return true;
    }
  return false;
}

bool CQuoteLink::MoveTo(const std::string& host, int port, uint32_t session) {
  commlink::CommThreadData* holder = Holder();
  if (!holder || !session || session != Session() || host.empty() || port < 1 || port > 65535) return false;
  siteconfig::ConnectInfo& record = holder->connection->info;
  siteconfig::ConnectInfo moved;
  memset(&moved, 0, sizeof moved);
  memcpy(moved.name, record.name, sizeof moved.name);
  memcpy(moved.user, record.user, sizeof moved.user);
  memcpy(moved.password, record.password, sizeof moved.password);
  Put(moved.address, host);
  moved.port = static_cast<uint16_t>(port);
  bool known = false;
  for (const siteconfig::ConnectInfo& one : holder->ownServers)
    known = known || (one.port == moved.port && host == one.address);
  if (!known) holder->ownServers.push_back(moved);
  Put(record.address, host);
  record.port = moved.port;
  m_server.name.clear();
  m_server.address = host;
  m_server.port = port;
  Lost("服务器转移了连接");
  // servers that keep moving the session between them (each to the other)
  // would have it dialled without pause: a move soon after the last one is
  // followed after the wait of a failed try
  const auto now = std::chrono::steady_clock::now();
  const bool hurried = m_moves > 0 && now - m_lastMove < std::chrono::seconds(MoveWaitSeconds);
  ++m_moves;
  m_lastMove = now;
  if (hurried) {
    ReleaseSession();
    holder->countdown = RetryWaitTicks;
    holder->holdServer = true;
    holder->SetTimer(true);
  } else {
    Dial(*holder, FirstWaitTicks);
  }
  if (m_tickHandler) m_tickHandler();
  return true;
}

void CQuoteLink::Disconnect() {
  m_wanted = false;
  if (m_state != State::Unbound) commlink::GetManager().SetTimers(false, GoldClass);
  ReleaseSession();
  if (m_state != State::Unbound) m_state = State::Idle;
}

}  // namespace qshell
