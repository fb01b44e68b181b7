// The simulated trading server: one listening port that serves the four
// short-connection interfaces and the long broadcast connection, a
// line-based control channel, faults on request and a request log.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sim/tradesrv/exchange.h"
#include "sim/tradesrv/fixing.h"
#include "sim/tradesrv/etfs.h"
#include "sim/tradesrv/takes.h"
#include "sim/tradesrv/pledges.h"

namespace tradesrv {

struct Config {
  std::string bind = "127.0.0.1";
  int port = 0;
  std::string portFile;
  bool control = false;
  int controlPort = 0;
  std::string controlPortFile;
  std::string dataDir;
  std::string logPath;
  std::string serverKey, clientCert;  // PEM files
  std::string desKey = "581930617085246391570863";
  std::string desIv = "90715268";
  std::string riskId = "6357028419";
  std::string sessionId = "SIM0000000000001";
  std::string sessionKey = "SIMKEY0000000001";
  std::string reply = "plain";      // plain, gzip, des, des3
  int idleMs = 30000;               // a short connection that sends nothing is closed
  std::string blogin = "accept";    // accept, refuse, silent, close
  std::set<std::string> busers;     // accepted broadcast users; empty = any
  std::vector<std::string> faults;  // initial fault commands
  // The simulated exchange: orders, cancellations, the customers' state
  // and the market's quotes (off: the answer files alone).
  bool exchange = false;
  ExchangeConfig exchangeCfg;
  // The fixing-price sessions of the day, "PROD@HH:MM:SS,..." (empty: the defaults).
  std::string fixingSessions;
  double tickRate = 2;  // market steps a second
};

struct Conn;

class Server {
 public:
  explicit Server(Config cfg);
  ~Server();
  // Opens the listeners and prints CONTROL/PORT; false with a message on stderr.
  bool Start();
  // Serves until RequestStop() (from a signal handler: StopFromSignal()).
  void Run();
  static void StopFromSignal();

  // Runs one control command and returns the one-line answer.
  std::string Command(const std::string& line);

 private:
  struct Fault {
    std::string mode, arg;
    int remaining = -1;  // -1: until cleared
    int skip = 0;        // exchanges it matches that pass untouched first
    std::string code;
    int iface = 0;
  };
  struct Stats;

  bool OpenListener(int* fd, int* port, int wantPort);
  // Binds holdFd_ to the port (0: one the system picks) without listening.
  bool HoldPort(int wantPort);
  void Serve(std::shared_ptr<Conn> c);
  void ServeShort(std::shared_ptr<Conn> c, std::string frame);
  void ServeLong(std::shared_ptr<Conn> c, const std::string& firstBody);
  void ServeControl(std::shared_ptr<Conn> c);
  void StdinLoop();
  bool HandleLongFrame(const std::shared_ptr<Conn>& c, const std::string& body);
  bool SendFrame(const std::shared_ptr<Conn>& c, const std::string& body);
  void PushLoop(long n, double rate, std::vector<std::string> templates);
  bool TakeFault(const std::string& code, int iface, Fault* out);
  std::string FaultCommand(const std::vector<std::string>& w);
  void Log(const std::string& line);
  void Reap(bool all);
  std::vector<std::shared_ptr<Conn>> LongConns(bool acceptedOnly);
  void WaitSeconds(double s, const std::shared_ptr<Conn>& c);
  // Sends each broadcast to the accepted links of its customer (or all).
  void Deliver(const std::vector<Push>& pushes, const std::shared_ptr<Conn>& only = nullptr);
  void MarketLoop();

  Config cfg_;
  int lfd_ = -1, cfd_ = -1;
  // Bound to the listening port for the server's life, never listening: the
  // port stays the server's while it refuses connects, so that no other
  // program takes it meanwhile (a port the system hands out is never one
  // that a socket holds).
  int holdFd_ = -1;
  int port_ = 0, cport_ = 0;
  std::atomic<bool> stop_{false};

  std::mutex mu_;  // faults, settings, connections, session ids
  std::condition_variable cv_;
  std::list<std::shared_ptr<Conn>> conns_;
  std::vector<Fault> faults_;
  bool wantListen_ = true, listening_ = false;
  std::string replyMode_;
  std::string bloginMode_;
  std::set<std::string> busers_;
  std::string lastSessionId_;
  double bstallUntil_ = 0;  // monotonic seconds

  std::mutex pushMu_;
  std::condition_variable pushCv_;
  int activePushes_ = 0;
  std::list<std::thread> pushThreads_;
  std::atomic<long> seq_{0};

  std::mutex logMu_;
  std::FILE* log_ = nullptr;
  std::thread stdinThread_;
  std::unique_ptr<Stats> stats_;
  std::unique_ptr<Exchange> exchange_;
  std::unique_ptr<PledgeDesk> pledges_;
  std::unique_ptr<FixingDesk> fixing_;
  std::unique_ptr<TakeDesk> takes_;
  std::unique_ptr<EtfDesk> etfs_;
  std::thread marketThread_;
};

}  // namespace tradesrv
