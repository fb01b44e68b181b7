#pragma once
// The program's first quote session on the communication manager's
// connection holder of the gold class: the quote communication library
// ("Duplexa.dll", loaded by name through the data link's binder) logs in to
// one server and the initial data is asked for once the session is up; its
// markets go to the stock manager on the main thread. The library's
// notifications ("QEL Comm Data") reach the main frame, which relays them
// to the active page and then to the program's quote session
// (commlink::QuoteSession): it splits containers, shows the servers'
// notices, stamps the login and hands the files of the login to their
// handler, and passes every other answer here (OnAnswer). What the server
// answers is also saved to the local store by the session's rule
// (commlink::SavesToStore). While the link is wanted, the holder's own
// one-second timer on the main frame watches the session: it probes it
// while it is up, and a session that went down (the server closed it, a
// probe, a connect or a login that failed or was never answered) is
// dialled again on the next server in turn (the one given, those a server
// moved the session to, then the gold servers of the site list), ten
// seconds after each try; a server that moves the session elsewhere has it
// dialled there at once. The link follows what the holder's ticks did.
// Main thread only.
#include <windows.h>
#include <stdint.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "quotation/datalink/CommManager.h"
#include "quotation/datalink/LibraryBinders.h"
#include "quotation/shell/ShellRules.h"

class CQVDiskCommunication;
namespace quotepackets {
struct CommNotifyData;
}

namespace qshell {

struct QuoteServer {
  std::string name;  // the server's section in the site list ("": the one given)
  std::string address;
  int port = 0;
  std::string user = "guest";
  std::string password = "guest";
};

// "host:port"; false for anything else (a port outside 1-65535).
bool ParseServer(const std::string& text, QuoteServer* server);

class CQuoteLink {
 public:
  enum class State { Unbound, Idle, Connecting, LoggedIn, Listed, Priced, Failed };

  CQuoteLink();
  ~CQuoteLink();
  CQuoteLink(const CQuoteLink&) = delete;
  CQuoteLink& operator=(const CQuoteLink&) = delete;

  // Whether the library could be loaded and bound.
  bool Bound() const { return m_state != State::Unbound; }
  // Initialises the library with the program's communication profile and
  // starts the login on the holder, whose timer runs on `host` (the main
  // frame, which hands its ticks to the manager) and which gets the
  // notifications. False (with Error()) when the library is missing or
  // refuses the connection. Once the profile was taken the link is wanted:
  // the holder dials it again whenever it is down, until Disconnect, on the
  // server given and the gold servers of the site list in turn.
  bool Connect(const QuoteServer& server, const CString& profile, HWND host);
  // A "QEL Comm Data" notification (lParam of the message): the session's
  // state (login, failure, loss); true when it changed what the link knows.
  bool OnNotify(LPARAM lParam);
  // An answer of the session (a container's member by itself) that the
  // program's quote session handed on; true when it changed what the link
  // knows.
  bool OnAnswer(const quotepackets::CommNotifyData& note);
  // A server moved the session `session` to host:port: it is closed and
  // dialled there at once (the same login), and joins the holder's own
  // servers tried in turn; a move within MoveWaitSeconds of the one before
  // is dialled there after the wait of a failed try. False when the session
  // is not the link's.
  bool MoveTo(const std::string& host, int port, uint32_t session);
  static constexpr int MoveWaitSeconds = 10;
  // How many moves the link followed.
  int Moves() const { return m_moves; }
  // The link's connection (the manager's holder of the gold class), null
  // before Connect; its session handle (0: none).
  commlink::CommConnection* Connection() const;
  uint32_t Session() const;
  // Closes the session and stops the holder's timer; the link is no longer
  // dialled again.
  void Disconnect();
  // What a tick of the holder did (the manager's tick handler).
  void OnHolderTick(commlink::CommThreadData& holder, commlink::TickEvent event);
  // Called when a tick of the holder changed the link's state (a try given
  // up or made, the link left down).
  void SetTickHandler(std::function<void()> handler) { m_tickHandler = std::move(handler); }
  // Called for every information answer (0x0501-0x0504) the link has
  // saved (saved: whether a file was written); the pages see the answer
  // after it.
  void SetInformationHandler(std::function<void(uint16_t type, bool saved)> handler) {
    m_informationHandler = std::move(handler);
  }
  // The road of the other classes' parts of the session's subscription of
  // pushes: the class of the live session that serves an instrument (0 the
  // link's own, QuoteSession::StoreRoute a class that is down) and the send
  // on a class's session. Without it the link subscribes every instrument.
  // Each class's part goes out when it changed, or when that session's
  // subscription was replaced since (ForgetPushPart), the others stay.
  void SetClassRoad(std::function<int(const CodeInfo& code)> classOf,
                    std::function<int(const void* packet, int length, int flags, int marketClass)> toClass) {
    m_classOf = std::move(classOf);
    m_toClass = std::move(toClass);
  }
  // The session of a class (0 the link's own) took a subscription of
  // pushes on another road (a chart's batch), or lost it: its part of the
  // session's subscription goes out at the next renewal.
  void ForgetPushPart(int marketClass);
  // The session of a class took `subscription` (its code list at its
  // login): its part goes out again only when it differs; the other
  // classes' parts are renewed (those that changed go).
  void KeepPushPart(int marketClass, const std::vector<uint8_t>& subscription);
  // How many times the session logged in, the reconnects among them.
  int Logins() const { return m_logins; }
  // Whether the last try was refused (the login or a proxy); the link is
  // then not dialled again until the next Connect.
  bool Refused() const { return m_refused; }
  // Whether the link is dialled again when it is down.
  bool Wanted() const { return m_wanted; }
  // Whether the link stays down because "断线时自动重连" is unticked.
  bool HeldDown() const { return m_heldDown; }
  // Whether the user closed the link (the status menu's "断开"): it stays
  // down until the user connects it again.
  bool UserDown() const { return m_userDown; }
  // The page frames' send routine: a request (or a request container) of
  // the pages on the session, once logged in and only from the thread that
  // made the link; a request for the local store alone (flag 8) does not go
  // out. The bytes are sent before the call returns. The number sent, 0
  // when nothing went out. A request the server does not take (none logged
  // in, the send gave nothing, or the store alone) goes to the local store,
  // which answers at once on its own session.
  int SendRequest(const void* packet, int length, int flags, int market);
  // The local store's session (0: none), opened by the program for the
  // window that takes the link's notifications.
  void SetStore(CQVDiskCommunication* store, uint32_t session) {
    m_store = store;
    m_storeSession = session;
  }
  // Whether a notification came on the local store's session.
  bool IsLocalAnswer(const void* notification) const;
  // Asks again for the page instrument's trend (the frame's data refresh);
  // false while there is nothing to ask for.
  bool RefreshPage();
  // The market class of the link's connection holder.
  static constexpr int MarketClass = 8;
  // The status of the last initial-data answer (0 applied, -1 refused).
  int32_t InitStatus() const { return m_initStatus; }

  State GetState() const { return m_state; }
  const std::string& Error() const { return m_error; }
  // The server given, or the one of the holder's turn that logged in last.
  const QuoteServer& Server() const { return m_server; }
  const std::vector<ListedInstrument>& Instruments() const { return m_instruments; }
  // The first page's instrument (the deferred gold contract when listed,
  // else the first one), and its trend and day history once they came.
  const std::string& PageInstrument() const { return m_pageInstrument; }
  const TrendOfDay& Trend() const { return m_trend; }
  const std::vector<HistoryDay>& History() const { return m_history; }
  // How many days of history the page asks for.
  static constexpr uint16_t HistoryDays = 120;
  // The send flag of a request for the local store alone.
  static constexpr int StoreOnlyFlag = 0x0008;
  // How many of the server's answers went to the local store to be saved
  // (every one but the pushes and the information files, which are saved
  // on their own, while "自动从本地盘读取数据" is on or missing).
  int SavedToStore() const { return m_saved; }
  // Keeps a complete answer of another class's session in the local store
  // as the link keeps its own: the files and information texts the store
  // always keeps are saved at once, the rest goes to the store by the
  // session's rule (commlink::SavesToStore). Nothing of the store's own
  // session. True when something was saved or handed to the store.
  bool KeepInStore(const quotepackets::CommNotifyData& note);

 private:
  std::unique_ptr<binders::CApiCommunication> m_api;  // the library's presence and last error
  State m_state = State::Unbound;
  QuoteServer m_server;
  std::string m_error;
  std::vector<ListedInstrument> m_instruments;
  std::string m_pageInstrument;
  TrendOfDay m_trend;
  std::vector<HistoryDay> m_history;
  int32_t m_initStatus = 1;
  DWORD m_thread = 0;
  CQVDiskCommunication* m_store = nullptr;
  uint32_t m_storeSession = 0;
  int m_saved = 0;

  CString m_profile;
  HWND m_host = nullptr;
  bool m_wanted = false;
  bool m_refused = false;
  bool m_heldDown = false;
  bool m_userDown = false;
  int m_logins = 0;
  int m_moves = 0;
  std::chrono::steady_clock::time_point m_lastMove;
  std::function<void()> m_tickHandler;
  std::function<void(uint16_t, bool)> m_informationHandler;
  std::function<int(const CodeInfo&)> m_classOf;
  std::function<int(const void*, int, int, int)> m_toClass;
  // the part of the session's subscription each class's session took last
  std::map<int, std::vector<uint8_t>> m_pushParts;

  bool LoggedIn() const;
  commlink::CommThreadData* Holder() const;
  bool Dial(commlink::CommThreadData& holder, int wait);
  void ReleaseSession();
  void Lost(const std::string& why);
  void SendPacket(const std::vector<uint8_t>& packet);
  void SaveToStore(const quotepackets::CommNotifyData& note, const uint8_t* bytes);
  void RequestPageData();
  void RequestDownloadFiles();
};

}  // namespace qshell
