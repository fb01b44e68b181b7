#pragma once
// The quote server: one listening port on loopback, one thread per
// connection. A connection speaks framed packets, or HTTP tunnel requests
// when its first bytes are "GET ". See README.md.
#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "sim/quotesrv/marketdata.h"
#include "sim/quotesrv/noticeanswers.h"
#include "sim/quotesrv/protocol.h"

namespace quotesrv {

struct Config {
  int port = 0;
  std::string bind = "127.0.0.1";
  std::string portFile;
  std::string dataDir;
  std::string logPath;
  std::string user;  // empty: every user is accepted
  std::string password;
  std::string digestKey = "quintelbrax";
  std::string login = "accept";  // accept, refuse, notice, silent
  std::string refuseText = "用户名或密码错误";
  bool probes = true;       // the login answer says the server answers probes
  int compressLimit = 148;  // answers longer than this go packed
  int split = 0;            // write answers in pieces of this many bytes (0: whole)
  int pushes = 3;           // pushes sent for each subscription
  std::string cookieErrno = "0";
  bool loginFiles = false;     // send block, formula, plug-in, settings and ex-rights files after a login
  bool financeUpdate = false;  // push the shares' latest finance figures (0x0801) after a login
  uint64_t seed = 20260101;    // the simulated market's seed, as the trading server's
  int stallAfter = 0;          // the first answer after the login stops after this many bytes (0: never)
  int delayMs = 0;             // answers after the login wait this long
  int loginDelayMs = 0;        // the login answer waits this long
  int trendPoints = -1;        // minutes in a trend answer (-1: the whole day; the rest come as 0x0A06 pushes)
  int today = 0;               // the trading date YYYYMMDD (0: the clock's local date at the start)
  bool stocks = false;         // also serve a Shanghai A-share kind and its index (report requests 0x0202 too)
  bool hongKong = false;       // also serve a Hong Kong stock
  bool futures = false;        // also serve a futures bourse of three commodity contracts
  bool outerMarket = false;    // also serve an outer market of three world indices
  bool addedOnly = false;      // serve the markets added above alone, none of the folder's
  NoticeOptions notices;       // the notices sent after a login
};

class Server {
 public:
  explicit Server(const Config& config) : m_config(config) {}
  ~Server();
  // Opens the market data and the listening socket; false with a message.
  bool Start(std::string& error);
  int Port() const { return m_port; }
  // Serves until a signal or Stop; then closes every connection and joins.
  void Run();
  static void StopFromSignal();

 private:
  struct Connection {
    int fd = -1;
    std::thread thread;
    Bytes in;
    bool loggedIn = false;  // only a login is answered until a login is accepted
    bool stalled = false;   // the stall of --stall-after has happened
    bool tunnel = false;    // answers go out as HTTP answers, one per packet
    // The minutes of today the real-time and trend pushes of this session
    // have brought (-1: none yet): its later answers of today stand where the
    // pushes left off, and its later pushes go on from there.
    int minutesPushed = -1;
    std::atomic<bool> done{false};
  };
  void Serve(Connection* c);
  void ServeFramed(Connection* c);
  void ServeTunnel(Connection* c);
  // The answers to one payload (already unpacked), in order.
  void Answer(Connection* c, const Bytes& payload, std::vector<Bytes>& answers, int depth);
  void AnswerLogin(Connection* c, const Bytes& payload, bool plain, std::vector<Bytes>& answers);
  // `quoteMinutes`: the minutes of today the quote answers, the rankings and
  // the bars stand at (-1: the whole day); `pushed`: the session's pushes
  // have brought them, so the day bars end with today's so far.
  Bytes AnswerRequest(const Bytes& request, int quoteMinutes, bool pushed = false);
  void Subscribe(Connection* c, const Bytes& request, std::vector<Bytes>& answers);
  bool ReadMore(Connection* c);
  // Inflates a packed payload in place; false when it does not inflate.
  bool UnpackPayload(Bytes& payload);
  bool Write(Connection* c, const Bytes& bytes);
  Bytes Wrap(const Bytes& answer, bool tunnel);
  void Log(const std::string& line);

  Config m_config;
  MarketData m_market;
  int m_listen = -1;
  int m_port = 0;
  std::mutex m_logLock;
  std::list<std::unique_ptr<Connection>> m_connections;
  // Tunnel logins by client address: a proxy may carry each request on a
  // connection of its own, so a tunnel login outlives its connection.
  std::mutex m_tunnelLock;
  std::set<std::string> m_tunnelLogins;
  std::string PeerAddress(int fd) const;
};

}  // namespace quotesrv
