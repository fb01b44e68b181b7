/*
 * Runs a simulated trading counter over TCP: one thread per connection answers a framed request or
 * keeps a broadcast link open, while lines from stdin or a control port change its behaviour.
 * Start binds the ports and must succeed before Run, whose loop accepts connections, opens or
 * closes the listener and reaps finished threads. A connection's first frame decides whether it
 * gets one reply or stays as a link; what requests, market steps and push commands produce reaches
 * the links through SendFrame. mu_ guards the connection list, the modes and the faults, pushMu_
 * the push threads, and stop_ ends the loops.
 */
#include "sim/tradesrv/server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "sim/tradesrv/answers.h"
#include "sim/tradesrv/envelope.h"
#include "sim/tradesrv/wire.h"

namespace tradesrv {

namespace {

// StopFromSignal writes to the second end and Run polls the first, so a stop request ends the poll
// at once rather than after its 200 ms.
int g_sigPipe[2] = {-1, -1};
volatile sig_atomic_t g_stopRequested = 0;  // also covers a signal before the pipe exists
// Now() counts seconds from here. Log stamps, waits and bstallUntil_ share this scale, so setting
// the wall clock does not move them.
const auto kStart = std::chrono::steady_clock::now();
// Request bodies longer than this are cut in the log.
constexpr std::size_t kLogBody = 1 << 20;

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now() - kStart).count(); }

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> w;
  std::istringstream in(line);
  std::string s;
  while (in >> s) w.push_back(s);
  return w;
}

// Text after the first n words of a line.
std::string RestAfter(const std::string& line, int n) {
  // Each round skips blanks and then one word. For "push 10 5 a b" and n = 3 the result is "a b";
  // with too few words it is empty.
  std::size_t i = 0;
  for (int k = 0; k < n; ++k) {
    i = line.find_first_not_of(" \t", i);
    if (i == std::string::npos) return std::string();
    i = line.find_first_of(" \t", i);
    if (i == std::string::npos) return std::string();
  }
  i = line.find_first_not_of(" \t", i);
  return i == std::string::npos ? std::string() : Trim(line.substr(i));
}

// Writes a temporary file beside the target and renames it over it, so whoever polls for the file
// sees either nothing new or the whole text. The inner block closes the stream, and so flushes it,
// before the rename.
bool WriteFileAtomic(const std::string& path, const std::string& text) {
  std::string tmp = path + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f << text;
    if (!f) return false;
  }
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

// The time `daysBack` days before the exchange's now (`daysAhead` days
// after the clock's) in the form `fmt`.
std::string Today(const char* fmt, int daysAhead, int daysBack = 0) {
  // Whole days are added to the clock in seconds: 3 days ahead and 1 back gives now plus 2 days.
  // The result is then formatted in local time.
  std::time_t t = std::time(nullptr) + std::time_t(daysAhead - daysBack) * 24 * 60 * 60;
  std::tm tm{};
  localtime_r(&t, &tm);
  char b[32];
  std::strftime(b, sizeof b, fmt, &tm);
  return b;
}

// Cuts or pads to exactly w bytes, because packet fields sit at fixed offsets and one byte too
// many would shift all that follow. Fit("00", 8, true) gives "00" and six blanks; with left false
// the blanks come first.
std::string Fit(std::string s, std::size_t w, bool left) {
  if (s.size() > w) s.resize(w);
  std::string pad(w - s.size(), ' ');
  return left ? s + pad : pad + s;
}

}  // namespace

// One accepted connection of either kind, control or trade. It is shared between conns_, its own
// thread and whoever took it from LongConns; Reap joins the thread and then closes fd.
struct Conn {
  int fd = -1;
  long id = 0;
  std::string peer;
  std::thread th;
  std::atomic<bool> done{false};
  // Set once the first frame proves to be a broadcast frame. Control and one-request connections
  // keep it false, which is how LongConns leaves them out.
  std::atomic<bool> isLong{false};
  std::atomic<bool> accepted{false};
  std::string user;  // of the broadcast login, set before `accepted`
  std::mutex wmu;    // one frame at a time on a long connection
};

// Counters for the "stats" command. They are atomic because connection, market and push threads
// raise them without holding a lock.
struct Server::Stats {
  std::atomic<long> conn{0}, req{0}, req1{0}, req2{0}, req3{0}, req4{0}, badreq{0}, replied{0}, faults{0}, bconn{0},
      blogin{0}, baccept{0}, brefuse{0}, ctest{0}, ctestrsp{0}, brecv{0}, pushed{0}, delivered{0};
};

// The configured modes are copied into members because control commands change them later under
// mu_, while cfg_ keeps the starting values.
Server::Server(Config cfg) : cfg_(std::move(cfg)), stats_(new Stats) {
  replyMode_ = cfg_.reply;
  bloginMode_ = cfg_.blogin;
  busers_ = cfg_.busers;
  lastSessionId_ = cfg_.sessionId;
  if (cfg_.exchange) exchange_.reset(new Exchange(cfg_.exchangeCfg));
  // The desks get a function instead of a number: the day offset is asked of the exchange at each
  // call, so a change there reaches them. Without an exchange it is 0.
  pledges_.reset(new PledgeDesk([this] { return exchange_ ? exchange_->DaysAhead() : 0; }));
  fixing_.reset(new FixingDesk([this] { return exchange_ ? exchange_->DaysAhead() : 0; }));
  if (!cfg_.fixingSessions.empty()) fixing_->SetSessions(cfg_.fixingSessions);
  fixing_->SetMarket(cfg_.exchange);
  // The states as they stand at the start are told to each link at its
  // login; the clock's steps tell every link only the phases that begin
  // later (a link that came before the first step heard the phases' news as
  // if they had just begun).
  fixing_->States(true);
  takes_.reset(new TakeDesk([this] { return exchange_ ? exchange_->DaysAhead() : 0; }));
  etfs_.reset(new EtfDesk([this] { return exchange_ ? exchange_->DaysAhead() : 0; }));
}

// Joins no threads: Run does that before it returns, so a server that was run must have left Run
// before it is destroyed.
Server::~Server() {
  if (lfd_ >= 0) ::close(lfd_);
  if (holdFd_ >= 0) ::close(holdFd_);
  if (cfd_ >= 0) ::close(cfd_);
  if (log_) std::fclose(log_);
}

// Keeps to an assignment and write(), which a signal handler may call; locks, logging or notifying
// a condition variable are not allowed there. The pipe is non-blocking, so a full one cannot hang
// the handler. The "quit" command takes the same way.
void Server::StopFromSignal() {
  g_stopRequested = 1;
  if (g_sigPipe[1] >= 0) {
    char c = 1;
    ssize_t r = ::write(g_sigPipe[1], &c, 1);
    (void)r;
  }
}

// Needs a numeric IPv4 address in cfg_.bind, as inet_pton resolves no names. On failure the socket
// is closed and *fd and *port stay as they were.
bool Server::OpenListener(int* fd, int* port, int wantPort) {
  int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  int one = 1;
  ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(wantPort));
  if (::inet_pton(AF_INET, cfg_.bind.c_str(), &a.sin_addr) != 1 ||
      ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s, 128) != 0) {
    ::close(s);
    return false;
  }
  // Asked back from the socket because wantPort may be 0, for which the system picks a free port.
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  *fd = s;
  *port = ntohs(a.sin_port);
  return true;
}

// Binds the port without listening and keeps it for the server's life. While the listener is
// closed by "refuse", clients are turned away but the number stays reserved, so "accept" can open
// the same port again. Both sockets need SO_REUSEADDR for that.
bool Server::HoldPort(int wantPort) {
  int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  // the listeners bind beside it (it never listens)
  int one = 1;
  ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(wantPort));
  socklen_t len = sizeof a;
  if (::inet_pton(AF_INET, cfg_.bind.c_str(), &a.sin_addr) != 1 ||
      ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    ::close(s);
    return false;
  }
  holdFd_ = s;
  port_ = ntohs(a.sin_port);
  return true;
}

// Opens everything that can fail before any thread exists, so the members can be set here without
// locks. On false the caller gets the reason on stderr for the log, fault and listen steps; the
// sockets opened so far are closed by the destructor.
bool Server::Start() {
  if (::pipe2(g_sigPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  if (!cfg_.logPath.empty()) {
    log_ = std::fopen(cfg_.logPath.c_str(), "ab");
    if (!log_) {
      std::fprintf(stderr, "tradesrv: cannot open log %s\n", cfg_.logPath.c_str());
      return false;
    }
  }
  // Faults from the configuration go through the same parser as the control command. The word
  // "fault" is put in front because FaultCommand expects the mode at index 1.
  for (const std::string& f : cfg_.faults) {
    std::string r = FaultCommand(Words("fault " + f));
    if (r.compare(0, 2, "OK") != 0) {
      std::fprintf(stderr, "tradesrv: --fault %s: %s\n", f.c_str(), r.c_str());
      return false;
    }
  }
  // HoldPort comes first and stores the real number in port_, which the listener then binds: with
  // port 0 configured, both end up on the one the system picked.
  if (!HoldPort(cfg_.port) || !OpenListener(&lfd_, &port_, port_)) {
    std::fprintf(stderr, "tradesrv: cannot listen on %s:%d: %s\n", cfg_.bind.c_str(), cfg_.port, std::strerror(errno));
    return false;
  }
  listening_ = true;
  if (cfg_.control && !OpenListener(&cfd_, &cport_, cfg_.controlPort)) {
    std::fprintf(stderr, "tradesrv: cannot listen for control on %d\n", cfg_.controlPort);
    return false;
  }
  // the port file last: whoever waits for it finds the control port's too
  if (cfd_ >= 0 && !cfg_.controlPortFile.empty() &&
      !WriteFileAtomic(cfg_.controlPortFile, std::to_string(cport_) + "\n"))
    return false;
  if (!cfg_.portFile.empty() && !WriteFileAtomic(cfg_.portFile, std::to_string(port_) + "\n")) return false;
  if (cfd_ >= 0) std::printf("CONTROL %d\n", cport_);
  std::printf("PORT %d\n", port_);
  // Needed when stdout is a pipe, where the lines would otherwise sit in the buffer. The listener
  // is already open by then, so a client that connects on reading PORT is queued until Run accepts
  // it.
  std::fflush(stdout);
  Log("START port=" + std::to_string(port_));
  return true;
}

// Stamps each line with milliseconds since the start and flushes it, so the file can be followed
// live. Callers may hold mu_, as Run does; Log must therefore never take mu_ itself.
void Server::Log(const std::string& line) {
  if (!log_) return;
  std::lock_guard<std::mutex> g(logMu_);
  std::fprintf(log_, "%ld %s\n", static_cast<long>(Now() * 1000), line.c_str());
  std::fflush(log_);
}

// The thread that calls this owns the listening sockets: it alone opens, closes and accepts on
// them after Start. It returns only when the connection, push, market and stdin threads have
// ended.
void Server::Run() {
  stdinThread_ = std::thread([this] { StdinLoop(); });
  if (exchange_) marketThread_ = std::thread([this] { MarketLoop(); });
  long nextId = 1;
  while (!stop_ && !g_stopRequested) {
    {
      std::lock_guard<std::mutex> g(mu_);
      // Carries out what "refuse" or "accept" asked for. Command sets just wantListen_ and waits
      // on cv_ until listening_ agrees, so the socket is never closed while this thread polls it.
      if (!wantListen_ && lfd_ >= 0) {
        ::close(lfd_);
        lfd_ = -1;
        Log("REFUSE");
      } else if (wantListen_ && lfd_ < 0) {
        // A copy takes the port that comes back, so port_ is not rewritten. If the bind fails,
        // lfd_ stays negative and the next round tries again.
        int p = port_;
        if (OpenListener(&lfd_, &p, port_)) Log("ACCEPT");
      }
      listening_ = lfd_ >= 0;
    }
    cv_.notify_all();
    pollfd p[3];
    int n = 0;
    p[n++] = {g_sigPipe[0], POLLIN, 0};
    int li = -1, ci = -1;
    if (lfd_ >= 0) li = n, p[n++] = {lfd_, POLLIN, 0};
    if (cfd_ >= 0) ci = n, p[n++] = {cfd_, POLLIN, 0};
    // The 200 ms limit bounds how long a change of wantListen_ and a finished connection wait to
    // be noticed.
    int r = ::poll(p, static_cast<nfds_t>(n), 200);
    if (r > 0 && (p[0].revents & POLLIN)) break;
    for (int which : {li, ci}) {
      if (which < 0 || !(p[which].revents & POLLIN)) continue;
      sockaddr_in a{};
      socklen_t len = sizeof a;
      int fd = ::accept4(p[which].fd, reinterpret_cast<sockaddr*>(&a), &len, SOCK_CLOEXEC);
      if (fd < 0) continue;
      int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      auto c = std::make_shared<Conn>();
      c->fd = fd;
      c->id = nextId++;
      char ip[INET_ADDRSTRLEN] = "";
      ::inet_ntop(AF_INET, &a.sin_addr, ip, sizeof ip);
      c->peer = std::string(ip) + ":" + std::to_string(ntohs(a.sin_port));
      // Held while the connection is listed and its thread is started, so that nobody walking
      // conns_ meets an entry whose th is still being assigned.
      std::lock_guard<std::mutex> g(mu_);
      conns_.push_back(c);
      if (which == li) {
        ++stats_->conn;
        c->th = std::thread([this, c] { Serve(c); });
      } else {
        c->th = std::thread([this, c] { ServeControl(c); });
      }
    }
    Reap(false);
  }
  // stop_ goes first, since every loop tests it; the two notifications then wake the threads that
  // sleep on a condition variable. Reap(true) cuts the sockets to end blocked reads.
  stop_ = true;
  cv_.notify_all();
  pushCv_.notify_all();
  Log("STOP");
  Reap(true);
  std::list<std::thread> pushes;
  {
    // The list is swapped out and joined without the lock, because each PushLoop takes pushMu_ as
    // its last step and would otherwise never finish.
    std::lock_guard<std::mutex> g(pushMu_);
    pushes.swap(pushThreads_);
  }
  for (auto& t : pushes) t.join();
  if (marketThread_.joinable()) marketThread_.join();
  if (stdinThread_.joinable()) stdinThread_.join();
}

namespace {
// Local time as minutes since midnight: 09:30 gives 570.
int MinuteOfDay() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return tm.tm_hour * 60 + tm.tm_min;
}
}  // namespace

// Steps the exchange and the fixing desk tickRate times a second and sends out what they report.
// The rate is held at 0.01 or more, so the period is at most 100 seconds and a rate of 0 does not
// divide by zero.
void Server::MarketLoop() {
  const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(1.0 / std::max(cfg_.tickRate, 0.01)));
  auto due = std::chrono::steady_clock::now() + period;
  while (!stop_) {
    {
      // Run notifies cv_ in every round for the refuse and accept commands. The predicate looks at
      // stop_ alone, so those wake-ups do not cause an early step.
      std::unique_lock<std::mutex> g(mu_);
      cv_.wait_until(g, due, [this] { return stop_.load(); });
    }
    if (stop_) break;
    if (std::chrono::steady_clock::now() < due) continue;
    // Counted from the planned time, not from now, so the rate does not drift. After a slow step
    // the following ones run at once until the schedule is caught up.
    due += period;
    std::vector<Push> pushes;
    exchange_->Step(MinuteOfDay(), &pushes);
    fixing_->Step(&pushes);
    Deliver(pushes);
  }
}

// Without `only` the pushes go to all links with an accepted login; with it they go to that link,
// as for the market picture after a login. Push order is kept on every link.
void Server::Deliver(const std::vector<Push>& pushes, const std::shared_ptr<Conn>& only) {
  if (pushes.empty()) return;
  std::vector<std::shared_ptr<Conn>> links = only ? std::vector<std::shared_ptr<Conn>>{only} : LongConns(true);
  for (const Push& p : pushes) {
    for (const auto& c : links) {
      // An empty user means everyone; otherwise only links logged in under that very id get the
      // push.
      if (!p.user.empty() && c->user != p.user) continue;
      if (SendFrame(c, p.pairs)) ++stats_->delivered;
    }
    // Quotes are many: the log keeps the orders, matches and cancellations.
    if (p.pairs.find("Quotation#") == std::string::npos)
      Log("BPUSH user=" + (p.user.empty() ? std::string("*") : p.user) + " body=" + p.pairs);
  }
}

// Removes finished connections, or with `all` every one. Run calls it each round, so threads and
// sockets do not pile up.
void Server::Reap(bool all) {
  std::list<std::shared_ptr<Conn>> gone;
  {
    std::lock_guard<std::mutex> g(mu_);
    for (auto it = conns_.begin(); it != conns_.end();) {
      if (all || (*it)->done) {
        // Wakes a thread that is blocked reading or writing on this socket; without it the join
        // below could wait for the peer.
        if (all) ::shutdown((*it)->fd, SHUT_RDWR);
        gone.push_back(*it);
        it = conns_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Joined without mu_, because connection threads take that lock themselves. The descriptor is
  // closed after the join, so its number cannot be given to a new socket while its thread still
  // uses it.
  for (auto& c : gone) {
    if (c->th.joinable()) c->th.join();
    ::close(c->fd);
  }
}

// Returns shared copies, so callers can send without holding mu_ and a slow client does not block
// the accept loop. A link may close in between; sending to it then simply counts as not delivered.
std::vector<std::shared_ptr<Conn>> Server::LongConns(bool acceptedOnly) {
  std::vector<std::shared_ptr<Conn>> v;
  std::lock_guard<std::mutex> g(mu_);
  for (auto& c : conns_)
    if (c->isLong && !c->done && (!acceptedOnly || c->accepted)) v.push_back(c);
  return v;
}

void Server::WaitSeconds(double s, const std::shared_ptr<Conn>& c) {
  // s == 0 waits until the peer goes away (or the server stops).
  double end = Now() + s;
  while (!stop_ && (s == 0 || Now() < end)) {
    pollfd p{c->fd, POLLIN, 0};
    int ms = s == 0 ? 200 : static_cast<int>(std::min(0.2, end - Now()) * 1000) + 1;
    // Whatever the client sends meanwhile is read and dropped. The read is there to notice the end
    // of the connection: 0 bytes or a real error ends the wait early.
    if (::poll(&p, 1, ms) > 0) {
      char b[256];
      ssize_t k = ::recv(c->fd, b, sizeof b, MSG_DONTWAIT);
      if (k == 0 || (k < 0 && errno != EAGAIN && errno != EINTR)) return;  // peer gone
    }
  }
}

// Finds the first fault that fits and uses it up once. An empty code with iface 0 is the call made
// at accept and matches "drop" faults alone; the other modes match requests alone. A fault with no
// code or iface fits all of them.
bool Server::TakeFault(const std::string& code, int iface, Fault* out) {
  bool atAccept = code.empty() && iface == 0;
  std::lock_guard<std::mutex> g(mu_);
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if ((it->mode == "drop") != atAccept) continue;
    if (!atAccept && ((!it->code.empty() && it->code != code) || (it->iface && it->iface != iface))) continue;
    // A skipped hit still lets later faults in the list match. "close code=8001 skip=1 n=2" passes
    // the first 8001 request, closes the second and third, and is then erased.
    if (it->skip > 0) {
      --it->skip;
      continue;
    }
    *out = *it;
    // A negative count never reaches 0, so such a fault stays until "fault none".
    if (it->remaining > 0 && --it->remaining == 0) faults_.erase(it);
    return true;
  }
  return false;
}

// Thread body of a trade connection. It reads the first frame, eight length digits and that many
// bytes, and picks the protocol by its content. Setting done is the last act, as it lets Reap join
// the thread and close the socket.
void Server::Serve(std::shared_ptr<Conn> c) {
  Fault f;
  if (TakeFault("", 0, &f)) {
    ++stats_->faults;
    Log("FAULT mode=drop peer=" + c->peer);
    c->done = true;
    return;
  }
  char d[8];
  IoResult r = ReadFull(c->fd, d, 8, cfg_.idleMs, &stop_);
  unsigned long n = 0;
  std::string why;
  if (r == IoResult::Ok && !ParseLength(d, &n, &why)) {
    ++stats_->badreq;
    Log("BADREQ reason=length-" + why + " peer=" + c->peer);
    r = IoResult::Error;
  }
  std::string body;
  if (r == IoResult::Ok) {
    body.resize(n);
    r = ReadFull(c->fd, &body[0], n, cfg_.idleMs, &stop_);
    if (r != IoResult::Ok) {
      ++stats_->badreq;
      Log("BADREQ reason=cut peer=" + c->peer);
    }
  }
  if (r == IoResult::Ok) {
    // A broadcast frame is readable pairs such as "#user_id=7#". Request bodies begin with a
    // header or ciphertext, and the check for control bytes keeps binary data that happens to
    // start with '#' out.
    bool pairs = body[0] == '#' && body.find('=') != std::string::npos;
    for (std::size_t i = 0; pairs && i < body.size(); ++i)
      if (static_cast<unsigned char>(body[i]) < 0x20) pairs = false;
    if (pairs) {
      ServeLong(c, body);
    } else {
      // ServeShort wants the whole packet, digits included, because its offsets (8 for the header,
      // 72 for the pairs) count from there.
      body.insert(0, d, 8);
      ServeShort(c, std::move(body));
    }
  }
  c->done = true;
}

// Answers one request in stages: find the envelope and unwrap it, choose an answer, build the
// reply packet, wrap it, then send it with any fault applied. In each envelope req ends up as
// eight digits, a 64-byte header and the pairs.
void Server::ServeShort(std::shared_ptr<Conn> c, std::string frame) {
  // body: the bytes after the length digits, at frame[8..].
  const std::size_t blen = frame.size() - 8;
  const char* body = frame.data() + 8;
  int iface = 0;
  std::string env, id, req;
  if (blen > 9 && body[0] == '2') {
    // "2", the sender's id, then the ciphertext: the id's length is found by
    // trying each split whose rest opens to a framed packet.
    for (std::size_t k = 0; k <= 64 && k + 1 + 8 <= blen; ++k) {
      std::size_t rest = blen - 1 - k;
      if (rest % 8 != 0) continue;
      // The first block alone gives the packet's length digits, and with
      // them the ciphertext length that standard padding yields.
      std::string head, plain, why;
      unsigned long v = 0;
      // Padding always adds 1 to 8 bytes. For v = 100 the packet has 108 bytes, so the ciphertext
      // must have (108 / 8 + 1) * 8 = 112; any other length rules this split out without
      // decrypting the rest.
      if (!Des3(false, cfg_.desKey, cfg_.desIv, frame.substr(9 + k, 8), &head, false) ||
          !ParseLength(head.data(), &v, &why) || ((v + 8) / 8 + 1) * 8 != rest)
        continue;
      // The digits of a wrong split could fit by chance, so the full decryption must also succeed
      // and give exactly the announced length.
      if (Des3(false, cfg_.desKey, cfg_.desIv, frame.substr(9 + k), &plain) && plain.size() >= 8 &&
          v + 8 == plain.size()) {
        id = frame.substr(9, k);
        req = std::move(plain);
        iface = id == cfg_.riskId ? 4 : 2;
        env = "des";
        break;
      }
    }
  }
  // A plain request has '#' right behind its 64-byte header. Ciphertext can have that byte there
  // by chance, so the header must also be free of control bytes.
  if (!iface && blen >= 65 && body[64] == '#') {
    bool text = true;
    for (std::size_t i = 0; i < 64; ++i)
      if (static_cast<unsigned char>(body[i]) < 0x20) text = false;
    if (text) {
      iface = 3;
      env = "plain";
      req = std::move(frame);
    }
  }
  // Tried last, as a length that is a multiple of 128 is the only outward sign of this envelope.
  if (!iface && blen % 128 == 0) {
    RsaKeys keys;
    std::string err, plain;
    if (!keys.Load(cfg_.serverKey, cfg_.clientCert, &err)) {
      Log("BADREQ reason=keys " + err);
    } else if (keys.Decrypt(frame.substr(8), &plain) && plain.size() >= 64) {
      iface = 1;
      env = "rsa";
      // The decrypted text carries no length digits; they are added so that the code below can use
      // the same offsets for every envelope. The reply drops them again before encrypting.
      req = Len8(plain.size()) + plain;
    }
  }
  TradeHeader h;
  if (!iface || !ParseTradeHeader(req, &h)) {
    ++stats_->badreq;
    Log("BADREQ reason=undecodable len=" + std::to_string(blen) + " peer=" + c->peer);
    return;
  }
  std::map<std::string, std::string> reqPairs = PairMap(req, 72);
  const std::size_t pairLen = req.size() - 72;
  ++stats_->req;
  // iface is 1 to 4 here, as 0 has returned above.
  std::atomic<long>* per[] = {&stats_->req1, &stats_->req2, &stats_->req3, &stats_->req4};
  ++*per[iface - 1];
  Log("REQ iface=" + std::to_string(iface) + " env=" + env + " code=" + h.transCode + " id=" + (id.empty() ? "-" : id) +
      " seq=" + h.seq + " user=" + h.userId + " branch=" + h.branchId + " body=" +
      (pairLen <= kLogBody ? req.substr(72) : req.substr(72, kLogBody) + "...(" + std::to_string(pairLen) + " bytes)"));

  Answer a;
  std::string source, err;
  // A broken answer file still produces a reply, with code 99999998 and the error in rsp_msg, so
  // the client sees the cause instead of a timeout.
  if (!LoadAnswer(cfg_.dataDir, h.transCode, &a, &source, &err)) {
    Log("ANSWERERR code=" + h.transCode + " " + err);
    a = Answer();
    a.code = "99999998";
    a.pairs = {{"rsp_msg", "数据文件有误:" + err}};
  }
  std::vector<Push> exchangePushes;
  std::string exchangeText;
  // When the exchange handles a code, its answer replaces the one just loaded. Its broadcasts are
  // only collected here and sent after the reply.
  if (exchange_ &&
      exchange_->Handle(h.transCode, Trim(h.userId), reqPairs, MinuteOfDay(), &exchangeText, &exchangePushes)) {
    a = Answer();
    if (!ParseAnswer(exchangeText, &a, &err)) {
      Log("ANSWERERR code=" + h.transCode + " exchange " + err);
      a.code = "99999998";
      a.pairs = {{"rsp_msg", "模拟交易所应答有误:" + err}};
    }
    source = "exchange";
  } else if (exchange_ && h.transCode == "8001") {
    // An accepted login names the customer's account by its customer
    // number, as the customer information does.
    const std::vector<std::string> own = exchange_->OwnNumbers(reqPairs.count("user_id") ? reqPairs["user_id"] : "");
    if (!own.empty()) {
      bool named = false;
      for (auto& kv : a.pairs)
        if (kv.first == "acct_no") kv.second = own[0], named = true;
      if (!named) a.pairs.emplace_back("acct_no", own[0]);
    }
  }
  // The side desks answer their codes where neither an answer file nor
  // the exchange (whose refusals stand) did. They act for the session's
  // own customer only: with the exchange a session without a login is
  // refused, and the pledge desk keeps to the customer's registrations.
  // What they answer echoes parts of the request, written as lines: a
  // value with a line break is refused before any desk sees it.
  const bool pledgeCode = pledges_->Serves(h.transCode), fixingCode = FixingDesk::Serves(h.transCode),
             takeCode = TakeDesk::Serves(h.transCode), etfCode = EtfDesk::Serves(h.transCode);
  // The source text tells who answered so far: a name with ".txt" is an answer file, which wins
  // over the desks.
  if ((pledgeCode || fixingCode || takeCode || etfCode) && source.find(".txt") == std::string::npos &&
      source != "exchange") {
    const std::string user = Trim(h.userId);
    const bool lineBreak = HoldsLineBreak(reqPairs);
    std::string text, desk;
    if (lineBreak) {
      text = "@code=HJ100104\noper_flag=1\nrsp_msg=请求内容含有换行符\n";
      desk = "desks";
    } else if (exchange_ &&
               (pledgeCode || takeCode || (etfCode && h.transCode != "4510") ||
                FixingDesk::ActsForCustomer(h.transCode)) &&
               !exchange_->Knows(user)) {
      // This login check applies only with an exchange; without one there are no sessions to ask
      // about, and the desks answer anybody.
      text = "@code=HJ100103\noper_flag=1\nrsp_msg=用户未登录，请先登录\n";
      desk = "desks";
    } else if (pledgeCode) {
      pledges_->Handle(h.transCode, exchange_ ? exchange_->OwnNumbers(user) : std::vector<std::string>(), reqPairs,
                       &text);
      desk = "pledges";
    } else if (fixingCode) {
      // The desk keeps what a customer asks for (the order continuation)
      // under the customer number the request names: a request that names
      // the session's customer by its login id names the same customer.
      // The fixing market's broadcasts follow the answer as an order's do.
      std::map<std::string, std::string> asked = reqPairs;
      const std::vector<std::string> own = exchange_ ? exchange_->OwnNumbers(user) : std::vector<std::string>();
      auto acct = asked.find("acct_no");
      if (acct != asked.end() && own.size() > 1 && acct->second == own[1]) acct->second = own[0];
      fixing_->Handle(h.transCode, user, asked, &text, &exchangePushes);
      desk = "fixing";
    } else if (etfCode) {
      etfs_->Handle(h.transCode, user, exchange_ ? exchange_->OwnNumbers(user) : std::vector<std::string>(), reqPairs,
                    &text);
      desk = "etfs";
    } else {
      takes_->Handle(h.transCode, user, reqPairs, &text);
      desk = "takes";
    }
    a = Answer();
    if (!ParseAnswer(text, &a, &err)) {
      Log("ANSWERERR code=" + h.transCode + " " + desk + " " + err);
      a.code = "99999998";
      a.pairs = {{"rsp_msg", "模拟柜台应答有误:" + err}};
    }
    source = desk;
  }
  std::string sessionId;
  {
    std::lock_guard<std::mutex> g(mu_);
    sessionId = lastSessionId_;
  }
  const int daysAhead = exchange_ ? exchange_->DaysAhead() : 0;
  std::map<std::string, std::string> vars = {{"host", cfg_.bind},
                                             {"port", std::to_string(port_)},
                                             {"session_id", cfg_.sessionId},
                                             {"session_key", cfg_.sessionKey},
                                             {"code", h.transCode},
                                             {"seq", h.seq},
                                             {"date", Today("%Y%m%d", daysAhead)},
                                             {"last_date", Today("%Y%m%d", daysAhead, 1)},
                                             {"time", Today("%H%M%S", daysAhead)},
                                             {"iface", std::to_string(iface)}};

  Fault f;
  // A fault set by command goes before the one named in the answer itself, which has the form
  // "stall 3": mode, then argument.
  bool hasFault = TakeFault(h.transCode, iface, &f);
  if (!hasFault && !a.fault.empty()) {
    std::vector<std::string> w = Words(a.fault);
    f.mode = w.empty() ? "" : w[0];
    f.arg = w.size() > 1 ? w[1] : "";
    hasFault = !f.mode.empty();
  }
  if (hasFault) {
    ++stats_->faults;
    Log("FAULT mode=" + f.mode + (f.arg.empty() ? "" : " arg=" + f.arg) + " code=" + h.transCode);
  }

  // The reply packet: the request's header up to the branch id, the return
  // code, blanks, then the pairs in key order.
  std::map<std::string, std::string> out;
  // The map sorts the pairs by key and keeps the last value where an answer names a key twice.
  for (auto& kv : ReplyPairs(a, reqPairs)) out[kv.first] = Expand(kv.second, vars, reqPairs);
  // Four MiB of one letter compress to a small body, so a short frame unpacks into a very large
  // packet.
  if (hasFault && f.mode == "bigzip") out["sim_pad"] = std::string(4 << 20, 'A');
  auto sid = out.find("session_id");
  if (sid != out.end() && h.transCode == "8006") {
    // Remembered for later requests: a DES reply to a request that carried no id of its own is
    // sent under this session id.
    std::lock_guard<std::mutex> g(mu_);
    lastSessionId_ = sid->second;
  }
  // The first 44 header bytes are echoed. Within them the user id takes bytes 18 to 27 and the
  // branch id 32 to 43, which the answer may overwrite at the same width.
  std::string hdr = req.substr(8, 44);
  if (a.hasUserId) hdr.replace(18, 10, Fit(Expand(a.userId, vars, reqPairs), 10, true));
  if (a.hasBranchId) hdr.replace(32, 12, Fit(Expand(a.branchId, vars, reqPairs), 12, false));
  std::string rbody = "#";
  for (auto& kv : out) rbody += kv.first + "=" + kv.second + "#";
  // 44 header bytes, 8 for the code and 12 blanks make 64, so with the length digits the pairs
  // begin at byte 72, as in a request.
  std::string rest = hdr + Fit(Expand(a.code, vars, reqPairs), 8, true) + std::string(12, ' ') + rbody;
  std::string R = Len8(rest.size()) + rest;

  std::string mode = a.reply.empty() ? std::string() : a.reply;
  if (mode.empty()) {
    std::lock_guard<std::mutex> g(mu_);
    mode = replyMode_;
  }
  // These faults damage one particular wrapping, so they force the mode they need, whatever the
  // answer or the "reply" command chose.
  if (hasFault && (f.mode == "badgzip" || f.mode == "bigzip")) mode = "gzip";
  if (hasFault && f.mode == "badpad" && mode != "des3") mode = "des";

  std::string W;
  // An RSA request is answered in RSA whatever the mode says; the mode matters for the other
  // interfaces.
  if (iface == 1) {
    RsaKeys keys;
    std::string ct;
    if (!keys.Load(cfg_.serverKey, cfg_.clientCert, &err) || !keys.Encrypt(R.substr(8), &ct)) {
      Log("REPLYERR reason=rsa " + err);
      return;
    }
    W = Len8(ct.size()) + ct;
  } else if (mode == "gzip") {
    std::string gz;
    GzipCompress(R, &gz);
    if (hasFault && f.mode == "badgzip") {
      // A gzip stream ends with four bytes of CRC and four of length. The sixth byte from the end
      // lies in the CRC, so the data unpacks but fails the check.
      if (f.arg == "crc") gz[gz.size() - 6] ^= 0x5A;  // breaks the trailer's check value
      else gz.resize(gz.size() * 2 / 3);              // stream ends early
    }
    W = Len8(1 + gz.size()) + '\x01' + gz;
  } else if (mode == "des" || mode == "des3") {
    // A DES request gets its own id back; otherwise the last session id is used.
    std::string wid = (iface == 2 || iface == 4) && env == "des" ? id : sessionId;
    std::string ct;
    if (hasFault && f.mode == "badpad") {
      std::string p = R;
      // Fills up to a multiple of 8 by hand, because the call below adds no padding: 107 bytes get
      // 5 zeros, 112 get 8 more.
      p.append(8 - p.size() % 8, '\0');  // a last byte of 0 is no valid padding
      Des3(true, cfg_.desKey, cfg_.desIv, p, &ct, false);
    } else {
      Des3(true, cfg_.desKey, cfg_.desIv, R, &ct);
    }
    // The length counts the marker, the id and the ciphertext: 1 + 10 + 112 = 123. The marker is
    // the byte 2 or 3, not the digit that a request uses; apart from it both modes are the same.
    W = Len8(1 + wid.size() + ct.size()) + (mode == "des" ? '\x02' : '\x03') + wid + ct;
  } else {
    W = R;
  }

  double wait = a.delay;
  // A stall without an argument gives 0, which WaitSeconds takes as "until the peer goes away".
  if (hasFault && f.mode == "stall") wait = std::atof(f.arg.c_str());
  if (wait > 0 || (hasFault && f.mode == "stall")) WaitSeconds(wait, c);
  if (stop_) return;
  if (hasFault && f.mode == "close") {
    ::shutdown(c->fd, SHUT_RDWR);
    // The exchange has taken the request; only its answer is lost, so the
    // broadcasts of what it did go out all the same.
    Deliver(exchangePushes);
    return;
  }
  if (hasFault && f.mode == "short") {
    // With no argument half the frame goes out; "short 20" sends the first 20 bytes, or all if
    // there are fewer. The digits still announce the full length.
    std::size_t k = f.arg.empty() ? W.size() / 2 : std::min<std::size_t>(std::atol(f.arg.c_str()), W.size());
    W.resize(k);
  }
  if (hasFault && f.mode == "badlen") {
    // Only the digits change, the bytes behind them stay. For a frame of 208 bytes "less"
    // announces 100 and the default 300, where 200 would be right.
    std::string d;
    if (f.arg == "zero") d = "00000000";
    else if (f.arg == "huge") d = "99999999";
    else if (f.arg == "nondigit") d = "12AB5678";
    else if (f.arg == "less") d = Len8((W.size() - 8) / 2);
    else d = Len8(W.size() - 8 + 100);  // "more": claims bytes that never come
    W.replace(0, 8, d);
  }
  if (WriteAll(c->fd, W.data(), W.size())) ++stats_->replied;
  Log("REPLY iface=" + std::to_string(iface) + " code=" + h.transCode + " wrap=" + (iface == 1 ? "rsa" : mode) +
      " bytes=" + std::to_string(W.size()) + " source=" + source);
  // The broadcasts of an order follow its answer.
  Deliver(exchangePushes);
  // Let the client read everything before the socket goes away.
  ::shutdown(c->fd, SHUT_WR);
  // Closing a socket with unread input makes TCP send a reset, which can destroy a reply still
  // under way. So the sending side is shut first and the read waits, for a limited time, for the
  // client to close.
  char tmp[512];
  ReadFull(c->fd, tmp, sizeof tmp, 2000, &stop_);
}

// Market, push and connection threads may send on one link at the same time; the lock keeps their
// frames from mixing. The frame is built before it is taken.
bool Server::SendFrame(const std::shared_ptr<Conn>& c, const std::string& body) {
  std::string w = Len8(body.size()) + body;
  std::lock_guard<std::mutex> g(c->wmu);
  return WriteAll(c->fd, w.data(), w.size());
}

// Handles one frame of a link and returns whether the link should live on. A frame with no ApiName
// but with a user_id is a login; the rest are connection tests or messages that are merely logged.
bool Server::HandleLongFrame(const std::shared_ptr<Conn>& c, const std::string& body) {
  std::map<std::string, std::string> m = PairMap(body);
  auto get = [&](const char* k) {
    auto it = m.find(k);
    return it == m.end() ? std::string() : it->second;
  };
  std::string api = get("ApiName");
  if (api.empty() && m.count("user_id")) {
    ++stats_->blogin;
    std::string mode;
    bool known;
    {
      std::lock_guard<std::mutex> g(mu_);
      mode = bloginMode_;
      // An empty list admits everyone, which is also what "busers *" sets.
      known = busers_.empty() || busers_.count(get("user_id"));
    }
    // again_flag only has to be present, it may be empty; the other three need a value.
    bool complete =
        !get("user_id").empty() && AllDigits(get("user_key")) && !get("user_type").empty() && m.count("again_flag");
    bool ok = mode == "accept" && complete && known;
    Log("BLOGIN user_id=" + get("user_id") + " user_type=" + get("user_type") + " user_key=" + get("user_key") +
        " again_flag=" + get("again_flag") + " result=" + (mode == "accept" ? (ok ? "accept" : "refuse") : mode) +
        " body=" + body);
    // No answer and accepted untouched: the link stays open, but pushes for accepted links pass it
    // by.
    if (mode == "silent") return true;
    if (mode == "close") return false;
    if (ok) ++stats_->baccept;
    else ++stats_->brefuse;
    // The order matters: delivering threads look at accepted first and then read user without a
    // lock.
    c->user = get("user_id");
    c->accepted = ok;
    std::string msg = ok ? "登录成功" : (complete ? "用户无权订阅广播" : "认证报文不完整");
    const bool sent =
        SendFrame(c, std::string("#ApiName=RspLogin#RspCode=") + (ok ? "0000" : "0001") + "#RspMsg=" + msg + "#");
    // A new link of the exchange sees the market as it stands: the quotes and
    // the delivery quotes, then the instruments' trading states and the
    // fixing-price instruments' states and what their running sessions
    // have told (reference prices, quotes, statistics and fixing prices as
    // they stand) with its customer's own declarations in them, then the
    // customers' position
    // statistics and its customer's risk degree.
    if (sent && ok && exchange_) {
      // Collected in full and then sent to this link alone, in the order of the calls. Links that
      // logged in earlier do not get it again.
      std::vector<Push> market;
      exchange_->Quotes(&market);
      exchange_->Deliveries(&market);
      exchange_->States(MinuteOfDay(), &market);
      for (const std::string& state : fixing_->States(false)) market.push_back({"", state});
      for (const std::string& told : fixing_->SessionsTold()) market.push_back({"", told});
      // The link's customer's own declarations of the running sessions, so
      // that a new login lists them as the one before did.
      std::vector<std::string> names = exchange_->OwnNumbers(c->user);
      names.push_back(c->user);
      for (std::string& told : fixing_->DeclarationsTold(names)) market.push_back({c->user, std::move(told)});
      exchange_->PositionStatistics(&market);
      exchange_->Risk(c->user, &market);
      Deliver(market, c);
    }
    // A refused login also keeps the link, so the client can log in again on it.
    return sent;
  }
  if (api == "ConnectTest") {
    ++stats_->ctest;
    Log("BRECV api=ConnectTest");
    return SendFrame(c, "#ApiName=ConnectTestRsp#");
  }
  if (api == "ConnectTestRsp") {
    ++stats_->ctestrsp;
    Log("BRECV api=ConnectTestRsp");
    return true;
  }
  ++stats_->brecv;
  Log("BRECV api=" + api + " body=" + body);
  return true;
}

// Keeps a broadcast link alive and reads its frames until the peer closes, a frame is bad or the
// server stops. Broadcasts go out from other threads meanwhile.
void Server::ServeLong(std::shared_ptr<Conn> c, const std::string& firstBody) {
  c->isLong = true;
  ++stats_->bconn;
  Log("BCONN peer=" + c->peer);
  bool alive = HandleLongFrame(c, firstBody);
  while (alive && !stop_) {
    double until;
    {
      std::lock_guard<std::mutex> g(mu_);
      until = bstallUntil_;
    }
    // With the bytes left unread the receive window fills up, so the client feels a server that
    // has stopped reading. Sending to it goes on.
    if (Now() < until) {  // reads stalled: leave the bytes in the socket
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    pollfd p{c->fd, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    {
      std::lock_guard<std::mutex> g(mu_);
      if (Now() < bstallUntil_) continue;  // stalled while waiting
    }
    char d[8];
    if (ReadFull(c->fd, d, 8, -1, &stop_) != IoResult::Ok) break;
    unsigned long n = 0;
    std::string why;
    if (!ParseLength(d, &n, &why)) {
      Log("BBADFRAME reason=length-" + why + " peer=" + c->peer);
      break;
    }
    std::string body(n, '\0');
    if (ReadFull(c->fd, &body[0], n, -1, &stop_) != IoResult::Ok) break;
    alive = HandleLongFrame(c, body);
  }
  // Takes the link out of the broadcasts before its socket is shut, as done is set only after the
  // return to Serve.
  c->accepted = false;
  ::shutdown(c->fd, SHUT_RDWR);
  Log("BCLOSE peer=" + c->peer);
}

// Sends n broadcasts at `rate` a second, or without pause at rate 0. Runs on its own thread, so
// the command that started it can answer at once.
void Server::PushLoop(long n, double rate, std::vector<std::string> templates) {
  auto t0 = std::chrono::steady_clock::now();
  for (long i = 0; i < n && !stop_; ++i) {
    if (rate > 0) {
      // Each time is computed from the start, so delays do not add up: at 50 a second, number 100
      // is due after 2 seconds.
      auto due =
          t0 + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(i / rate));
      // Sleeps at most 200 ms at a time, so that a long gap does not hold up the stop.
      while (!stop_ && std::chrono::steady_clock::now() < due)
        std::this_thread::sleep_until(std::min(due, std::chrono::steady_clock::now() + std::chrono::milliseconds(200)));
    }
    // Starts over at the first template when n is larger than the list.
    std::string t = templates[static_cast<std::size_t>(i) % templates.size()];
    // The prefix "to=all " sends to links without an accepted login too; it is cut off before the
    // frame is built.
    bool toAll = false;
    if (t.compare(0, 7, "to=all ") == 0) toAll = true, t = t.substr(7);
    // seq_ runs on across all pushes of the server, while ${i} starts at 1 in each of them.
    long s = ++seq_;
    long us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
                  .count();
    std::map<std::string, std::string> vars = {
        {"seq", std::to_string(s)}, {"i", std::to_string(i + 1)}, {"n", std::to_string(n)}, {"us", std::to_string(us)}};
    std::string body = Expand(t, vars, {});
    if (body.empty() || body[0] != '#') body = "#" + body;
    if (body.back() != '#') body += "#";
    for (auto& c : LongConns(!toAll))
      if (SendFrame(c, body)) ++stats_->delivered;
    ++stats_->pushed;
  }
  // Tells "waitpush" that this one is over. The thread itself stays in pushThreads_ until Run
  // joins it.
  std::lock_guard<std::mutex> g(pushMu_);
  --activePushes_;
  pushCv_.notify_all();
}

// Takes the words of "fault MODE [ARG] [n=] [code=] [skip=] [iface=]" and appends a fault; options
// may come in any order and the first word without a known prefix is the argument. Everything is
// checked before the list is touched, so an error changes nothing.
std::string Server::FaultCommand(const std::vector<std::string>& w) {
  static const std::set<std::string> modes = {"drop",   "close",   "short",  "stall",
                                              "badlen", "badgzip", "bigzip", "badpad"};
  if (w.size() < 2) return "ERR fault needs a mode";
  if (w[1] == "none") {
    std::lock_guard<std::mutex> g(mu_);
    faults_.clear();
    return "OK faults cleared";
  }
  if (!modes.count(w[1])) return "ERR unknown fault " + w[1];
  Fault f;
  f.mode = w[1];
  for (std::size_t i = 2; i < w.size(); ++i) {
    const std::string& s = w[i];
    if (s.compare(0, 2, "n=") == 0) f.remaining = std::atoi(s.c_str() + 2);
    else if (s.compare(0, 5, "code=") == 0) f.code = s.substr(5);
    else if (s.compare(0, 5, "skip=") == 0) f.skip = std::atoi(s.c_str() + 5);
    else if (s.compare(0, 6, "iface=") == 0) f.iface = std::atoi(s.c_str() + 6);
    else if (f.arg.empty()) f.arg = s;
    else return "ERR unexpected " + s;
  }
  // With 0 the fault would never be erased, since TakeFault counts down only from positive
  // numbers.
  if (f.remaining == 0) return "ERR n must be positive";
  if (f.mode == "badlen" && !f.arg.empty() && f.arg != "zero" && f.arg != "huge" && f.arg != "nondigit" &&
      f.arg != "less" && f.arg != "more")
    return "ERR badlen takes zero, huge, nondigit, less or more";
  std::lock_guard<std::mutex> g(mu_);
  faults_.push_back(f);
  return "OK fault " + f.mode;
}

// Runs one line from stdin or a control connection and returns one line that starts with OK or
// ERR. It may be called from several threads at once, so each branch locks what it changes, and
// some wait before they answer.
std::string Server::Command(const std::string& line) {
  std::vector<std::string> w = Words(line);
  if (w.empty()) return "ERR empty";
  const std::string& cmd = w[0];
  if (cmd == "ping") return "OK pong";
  if (cmd == "port") return "OK " + std::to_string(port_);
  if (cmd == "stats") {
    Stats& s = *stats_;
    std::ostringstream o;
    o << "OK conn=" << s.conn << " req=" << s.req << " req1=" << s.req1 << " req2=" << s.req2 << " req3=" << s.req3
      << " req4=" << s.req4 << " badreq=" << s.badreq << " replied=" << s.replied << " faults=" << s.faults
      << " bconn=" << s.bconn << " bactive=" << LongConns(false).size() << " blogin=" << s.blogin
      << " baccept=" << s.baccept << " brefuse=" << s.brefuse << " ctest=" << s.ctest << " ctestrsp=" << s.ctestrsp
      << " brecv=" << s.brecv << " pushed=" << s.pushed << " delivered=" << s.delivered;
    return o.str();
  }
  if (cmd == "fault") return FaultCommand(w);
  if (cmd == "state") {
    if (!exchange_) return "ERR no exchange";
    if (w.size() != 2) return "ERR state USER";
    return exchange_->State(w[1]);
  }
  if (cmd == "sections") {
    if (!exchange_) return "ERR no exchange";
    // Parsed into a local first, so a malformed list leaves the running sections as they are.
    std::vector<simmarket::Section> sections;
    if (w.size() != 2 || !simmarket::ParseSections(w[1], &sections)) return "ERR sections HHMM-HHMM,...";
    exchange_->SetSections(sections);
    return "OK sections " + w[1];
  }
  if (cmd == "endday") {
    if (!exchange_) return "ERR no exchange";
    // The broadcasts go out before the reply, so whoever reads OK knows they have been sent.
    std::vector<Push> pushes;
    const std::string day = exchange_->EndDay(&pushes);
    Deliver(pushes);
    return "OK endday " + day;
  }
  if (cmd == "risknotice") {
    if (!exchange_) return "ERR no exchange";
    if (w.size() != 2) return "ERR risknotice USER";
    const std::string no = exchange_->IssueRiskNotice(w[1]);
    return no.empty() ? "ERR no customer " + w[1] : "OK risknotice " + no;
  }
  if (cmd == "delivery" || cmd == "middle") {
    if (!exchange_) return "ERR no exchange";
    std::vector<simmarket::Section> sections;
    if (w.size() != 2 || !simmarket::ParseSections(w[1], &sections)) return "ERR " + cmd + " HHMM-HHMM,...";
    exchange_->SetApplicationSections(cmd == "delivery", sections);
    return "OK " + cmd + " " + w[1];
  }
  if (cmd == "reply") {
    if (w.size() != 2 || (w[1] != "plain" && w[1] != "gzip" && w[1] != "des" && w[1] != "des3"))
      return "ERR reply plain|gzip|des|des3";
    std::lock_guard<std::mutex> g(mu_);
    replyMode_ = w[1];
    return "OK reply " + w[1];
  }
  if (cmd == "refuse" || cmd == "accept") {
    std::unique_lock<std::mutex> g(mu_);
    wantListen_ = cmd == "accept";
    // wait_for releases mu_, which Run needs to switch the listener. If the port cannot be opened
    // in 5 seconds the command fails, though wantListen_ stays set and Run keeps trying.
    bool ok = cv_.wait_for(g, std::chrono::seconds(5), [this] { return stop_ || listening_ == wantListen_; });
    return ok && listening_ == wantListen_ ? "OK " + cmd : "ERR " + cmd + " failed";
  }
  if (cmd == "blogin") {
    if (w.size() != 2 || (w[1] != "accept" && w[1] != "refuse" && w[1] != "silent" && w[1] != "close"))
      return "ERR blogin accept|refuse|silent|close";
    std::lock_guard<std::mutex> g(mu_);
    bloginMode_ = w[1];
    return "OK blogin " + w[1];
  }
  if (cmd == "busers") {
    if (w.size() != 2) return "ERR busers id,id,...|*";
    std::lock_guard<std::mutex> g(mu_);
    busers_.clear();
    if (w[1] != "*")
      for (auto& u : SplitGbk(w[1], ','))
        if (!u.empty()) busers_.insert(u);
    return "OK busers";
  }
  if (cmd == "push" || cmd == "pushfile") {
    std::vector<std::string> templates;
    long n = 0;
    double rate = 0;
    if (cmd == "push") {
      if (w.size() < 2) return "ERR push N [RATE] [PAIRS]";
      n = std::atol(w[1].c_str());
      if (w.size() > 2) rate = std::atof(w[2].c_str());
      // Pairs are taken from the fourth word on, so a rate must be given before them: "push 10 0
      // ApiName=X". Blanks inside the pairs survive, as the line is not rebuilt from its words.
      std::string t = RestAfter(line, 3);
      templates.push_back(t.empty() ? "ApiName=onSimPush#seq=${seq}#i=${i}#ts=${us}" : t);
    } else {
      if (w.size() < 2) return "ERR pushfile PATH [RATE]";
      std::ifstream f(w[1], std::ios::binary);
      if (!f) return "ERR cannot read " + w[1];
      std::string l;
      // One broadcast per line, each sent once; empty lines and those starting with ';' are left
      // out.
      while (std::getline(f, l)) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (!l.empty() && l[0] != ';') templates.push_back(l);
      }
      if (templates.empty()) return "ERR no broadcasts in " + w[1];
      n = static_cast<long>(templates.size());
      if (w.size() > 2) rate = std::atof(w[2].c_str());
    }
    if (n <= 0 || rate < 0) return "ERR bad count or rate";
    // The count is raised before the thread starts, so a "waitpush" right after this reply cannot
    // find 0 and return too early. The thread gets its own copy of the templates.
    std::lock_guard<std::mutex> g(pushMu_);
    ++activePushes_;
    pushThreads_.emplace_back([this, n, rate, templates] { PushLoop(n, rate, templates); });
    return "OK push " + std::to_string(n);
  }
  if (cmd == "waitpush") {
    std::unique_lock<std::mutex> g(pushMu_);
    while (activePushes_ > 0 && !stop_) pushCv_.wait_for(g, std::chrono::milliseconds(200));
    return "OK pushed=" + std::to_string(stats_->pushed.load());
  }
  if (cmd == "bdrop") {
    auto v = LongConns(false);
    // Shut down, not closed: each link's own thread sees the end and finishes, and Reap closes the
    // descriptor.
    for (auto& c : v) ::shutdown(c->fd, SHUT_RDWR);
    Log("BDROP count=" + std::to_string(v.size()));
    return "OK dropped=" + std::to_string(v.size());
  }
  if (cmd == "bstall") {
    if (w.size() != 2) return "ERR bstall SECONDS";
    double s = std::atof(w[1].c_str());
    std::lock_guard<std::mutex> g(mu_);
    // 0 or a negative number lifts a running stall, because Now() is never below 0.
    bstallUntil_ = s > 0 ? Now() + s : 0;
    return "OK bstall";
  }
  if (cmd == "bping") {
    int k = 0;
    for (auto& c : LongConns(false))
      if (SendFrame(c, "#ApiName=ConnectTest#")) ++k;
    return "OK pinged=" + std::to_string(k);
  }
  if (cmd == "bsend") {  // one frame of pairs, to every long connection
    std::string body = RestAfter(line, 1);
    if (body.empty()) return "ERR bsend PAIRS";
    if (body[0] != '#') body = "#" + body;
    if (body.back() != '#') body += "#";
    int k = 0;
    for (auto& c : LongConns(false))
      if (SendFrame(c, body)) ++k;
    return "OK sent=" + std::to_string(k);
  }
  if (cmd == "braw") {  // bytes as given (C escapes), no framing added
    std::string text = RestAfter(line, 1), raw;
    for (std::size_t i = 0; i < text.size(); ++i) {
      // A backslash at the very end is kept as it is.
      if (text[i] != '\\' || i + 1 >= text.size()) {
        raw += text[i];
        continue;
      }
      char e = text[++i];
      // "\s" allows a leading blank, which RestAfter would skip. "\x41" gives "A"; with fewer than
      // two hex digits, as in "\x4", the backslash is dropped and "x4" remains. Any other
      // character stands for itself, so "\\" is one backslash.
      if (e == 'n') raw += '\n';
      else if (e == 'r') raw += '\r';
      else if (e == 's') raw += ' ';
      else if (e == 'x' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
        raw += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else raw += e;
    }
    if (raw.empty()) return "ERR braw BYTES";
    int k = 0;
    for (auto& c : LongConns(false)) {
      // Taken even without framing, so that the raw bytes land between two frames and not inside
      // one.
      std::lock_guard<std::mutex> g(c->wmu);
      if (WriteAll(c->fd, raw.data(), raw.size())) ++k;
    }
    return "OK sent=" + std::to_string(k);
  }
  if (cmd == "quit") {
    // Only asks Run to stop; this thread goes on and can still return its reply.
    StopFromSignal();
    return "OK bye";
  }
  return "ERR unknown command " + cmd;
}

// Serves one control connection with a reply line per command, in order. A slow command such as
// "waitpush" holds up this connection alone.
void Server::ServeControl(std::shared_ptr<Conn> c) {
  std::string buf;
  char b[1024];
  while (!stop_) {
    pollfd p{c->fd, POLLIN, 0};
    if (::poll(&p, 1, 200) <= 0) continue;
    ssize_t k = ::recv(c->fd, b, sizeof b, 0);
    if (k <= 0) break;
    // TCP keeps no line borders: a read may bring half a command or several. The rest stays in buf
    // until its newline arrives.
    buf.append(b, static_cast<std::size_t>(k));
    std::size_t nl;
    while ((nl = buf.find('\n')) != std::string::npos) {
      std::string line = buf.substr(0, nl);
      buf.erase(0, nl + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (Trim(line).empty()) continue;
      std::string r = Command(line) + "\n";
      if (!WriteAll(c->fd, r.data(), r.size())) break;
    }
  }
  c->done = true;
}

// The same line protocol on stdin, with replies on stdout. It polls in steps of 200 ms because a
// blocking read would keep Run from joining this thread at the stop. The end of stdin ends this
// loop, not the server.
void Server::StdinLoop() {
  std::string buf;
  char b[1024];
  while (!stop_) {
    pollfd p{0, POLLIN, 0};
    int r = ::poll(&p, 1, 200);
    if (r < 0 && errno != EINTR) return;
    if (r <= 0) continue;
    ssize_t k = ::read(0, b, sizeof b);
    if (k <= 0) return;  // no stdin: the control port (or signals) remain
    buf.append(b, static_cast<std::size_t>(k));
    std::size_t nl;
    while ((nl = buf.find('\n')) != std::string::npos) {
      std::string line = buf.substr(0, nl);
      buf.erase(0, nl + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (Trim(line).empty()) continue;
      std::string reply = Command(line);
      std::printf("%s\n", reply.c_str());
      std::fflush(stdout);
    }
  }
}

}  // namespace tradesrv
