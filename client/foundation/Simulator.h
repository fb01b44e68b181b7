#pragma once
// Offline mode: every request is answered from Simulate\Data.ini, broadcasts
// are replayed from the text files below Simulate\Brc, and the simulated
// order path gets its order, cancellation and match broadcasts built here.
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "BroadcastTable.h"
#include "client/foundation/ThreadBase.h"

// What a canned answer fills in: the return code (trimmed) and the body
// fields, parsed from key=value# pairs (a later key replaces an earlier one).
struct SimAnswer {
  std::string rspCode;
  std::map<std::string, std::string> fields;
  void SetRspCode(const std::string& code);
  int ParseBody(const std::string& body);  // 0 when a pair was stored, -1 otherwise
};

// The order and match records of the simulated order path, reduced to the
// fields the broadcasts carry.
struct SimOrder {
  std::string instId;
  int side = 0;       // 1 buy, 2 sell
  int tradeKind = 0;  // 1 spot, 2 forward, 3..7 deferred, 8 delivery application, 9 neutral
  double price = 0;
  int amount = 0;
  std::string orderNo, localOrderNo;
  int remainAmount = 0;
  std::string status, applyTime;
};

struct SimMatch {
  std::string instId;
  int side = 0;
  int tradeKind = 0;
  double price = 0;
  int amount = 0;
  std::string orderNo, localOrderNo, matchNo, matchTime;
};

// A simulated broadcast: the handler operation and the pair fields.
struct SimBroadcast {
  BroadcastOp handler;
  std::map<std::string, std::string> fields;
};

// The broadcast replay thread: each pass queues the lines of one broadcast
// file picked at random, then pauses.
class CSimBrcProvider : public CThreadBase {
 public:
  static CSimBrcProvider& Instance();
  CSimBrcProvider() = default;
  ~CSimBrcProvider() override;

  void SetFolder(const std::string& folder);
  void RunOnce();
  void Step() override { RunOnce(); }
  // Waits `waitMs` (500 in the receiver's loop), then moves the oldest
  // queued line to `out` (empty when none).
  void TakeNext(std::string& out, int waitMs = 500);
  size_t QueueSize();
  // Between passes; 1000 ms normally.
  void SetPassSleep(int ms) { m_sleepMs = ms; }

 private:
  std::mutex m_lock;
  std::deque<std::string> m_queue;
  std::string m_folder;
  std::vector<std::string> m_seen;
  std::atomic<int> m_sleepMs{1000};
};

class CSimulator {
 public:
  static std::string GetBrcFolder();
  static std::string GetDataIniPath();
  // The replay, and the simulated order path when one is installed.
  static void Start();
  static void StopProvider();
  static void StopAll();
  // The simulated order path belongs to the trade handling, which installs
  // its start and end (the path's thread) before the offline mode starts;
  // without them Start runs the replay alone.
  static void SetOrderPath(std::function<void()> start, std::function<void()> end);
  static void StopOrderPath();
  static int GetTickInterval() { return 1000; }

  // The request's fields are read through `field` (missing fields empty).
  static int AnswerRequest(SimAnswer& answer, const std::function<std::string(const std::string&)>& field,
                           const std::string& code);
  // Return code (success when none is canned) and body of a request.
  static void CannedAnswer(const std::function<std::string(const std::string&)>& field, const std::string& code,
                           std::string& rspCode, std::string& body);
  static std::string AnswerSection(const std::function<std::string(const std::string&)>& field,
                                   const std::string& code);
  static void ReadDataIni(std::string& out, const std::string& key, const std::string& section);
  static void GetRspCode(std::string& out, const std::string& section);
  static void GetRspBody(std::string& out, const std::string& section);

  static SimBroadcast BuildOrder(const SimOrder& o, const std::string& rspMsg, const std::string& rspCode);
  static SimBroadcast BuildCancel(const SimOrder& o);
  static SimBroadcast BuildMatch(const SimMatch& m);

  // Where the built broadcasts go (the broadcast handler's operations).
  static void SetSink(std::function<void(const SimBroadcast&)> sink);
  static void NotifyOrder(const SimOrder& o, const std::string& rspMsg, const std::string& rspCode);
  static void NotifyCancel(const SimOrder& o);
  static void NotifyMatch(const SimMatch& m);
};

// The value of a field in a broadcast line ("00000123key=value#key2=v#"),
// empty when absent.
std::string BroadcastLineField(const std::string& line, const std::string& key);
