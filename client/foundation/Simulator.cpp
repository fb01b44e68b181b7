/*
 * Produces canned request answers and simulated broadcasts. A request goes from AnswerRequest
 * through CannedAnswer, which picks ini sections by request code, into a SimAnswer. Order events
 * go from the Notify methods through the matching Build method to Deliver, which hands them to the
 * installed sink. Separately, the replay provider's passes fill a queue that TakeNext drains. The
 * sink, the order path hooks and the provider's queue each have their own mutex, and hooks and
 * sink are copied under the lock and called after it is released.
 */
#include "Simulator.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>

#include "ConfigMgr.h"
#include "FileUtils.h"
#include "IniSection.h"
#include "NumText.h"
#include "StringUtils.h"

#include <windows.h>

namespace {

// Guards g_sink, which SetSink replaces and Deliver copies.
std::mutex g_sinkLock;
std::function<void(const SimBroadcast&)> g_sink;

std::string Direction(int side) { return side == 1 ? "b" : side == 2 ? "s" : ""; }

// The flags do not follow the order of the kinds: 5 gives "3" and 6 gives "4", but 7 gives "2".
// BuildOrder and BuildMatch call this just for kinds 3 to 7, so they never reach the default.
std::string OffsetText(int kind) {
  switch (kind) {
    case 3:
      return "0";
    case 4:
      return "1";
    case 7:
      return "2";
    case 5:
      return "3";
    case 6:
      return "4";
    default:
      return "";
  }
}

// As the pair packet writes a double field: eight decimals.
std::string DoubleText(double v) { return DoubleToStr(v, 8); }

}  // namespace

void SimAnswer::SetRspCode(const std::string& code) { rspCode = TrimString(code); }

// Cuts at each "#" and splits a pair at its first "=", so "a=1#b=x=y#" stores a as "1" and b as
// "x=y". Pieces without "=" are skipped, which covers the empty piece after a closing "#". Fields
// already in the map stay unless a pair overwrites them.
int SimAnswer::ParseBody(const std::string& body) {
  int stored = 0;
  size_t pos = 0;
  while (pos <= body.size()) {
    size_t end = body.find('#', pos);
    std::string pair = body.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    size_t eq = pair.find('=');
    if (eq != std::string::npos) {
      fields[pair.substr(0, eq)] = pair.substr(eq + 1);
      ++stored;
    }
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return stored > 0 ? 0 : -1;
}

// Unlike ParseBody, the first pair with the key wins. A line of eight characters or fewer has no
// pairs and gives an empty text, so callers cannot tell an absent field from an empty one.
std::string BroadcastLineField(const std::string& line, const std::string& key) {
  // Pairs follow the eight-digit length; each ends with "#".
  std::string body = line.size() > 8 ? line.substr(8) : std::string();
  size_t pos = 0;
  while (pos < body.size()) {
    size_t end = body.find('#', pos);
    std::string pair = body.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    size_t eq = pair.find('=');
    if (eq != std::string::npos && pair.compare(0, eq, key) == 0 && eq == key.size()) return pair.substr(eq + 1);
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return std::string();
}

// ---- paths and answers ----

std::string CSimulator::GetBrcFolder() {
  // Room for 260 characters and the terminator; snprintf cuts off a longer path instead of
  // overrunning the buffer.
  char buf[261];
  std::snprintf(buf, sizeof buf, "%s%s\\Brc\\", CConfigMgr::Instance().GetInstallDir().c_str(), "Simulate");
  return buf;
}

std::string CSimulator::GetDataIniPath() {
  char buf[261];
  std::snprintf(buf, sizeof buf, "%s%s\\%s", CConfigMgr::Instance().GetInstallDir().c_str(), "Simulate", "Data.ini");
  return buf;
}

void CSimulator::ReadDataIni(std::string& out, const std::string& key, const std::string& section) {
  CIniSection ini;
  // When the section cannot be loaded, out keeps its old value, so callers that test for empty
  // must clear it first, as CannedAnswer does.
  if (ini.Load(GetDataIniPath(), section) == 0) ini.GetValue(out, key);
}

void CSimulator::GetRspCode(std::string& out, const std::string& section) { ReadDataIni(out, "rsp_code", section); }
void CSimulator::GetRspBody(std::string& out, const std::string& section) { ReadDataIni(out, "rsp_body", section); }

// Picks the most specific ini section. For most codes it joins code and oper_flag, so code "1234"
// with oper_flag "2" reads section "1234_2"; 6002 uses the query_id alone and 9030 uses the
// para_id.
std::string CSimulator::AnswerSection(const std::function<std::string(const std::string&)>& field,
                                      const std::string& code) {
  if (code == "6002") return field("query_id");
  if (code == "9030") return "9030_" + field("para_id");
  return code + "_" + field("oper_flag");
}

// Return code and body fall back separately from the specific section to the one named by the bare
// code. An answer can therefore take its return code from "1234_2" and its body from "1234".
void CSimulator::CannedAnswer(const std::function<std::string(const std::string&)>& field, const std::string& code,
                              std::string& rspCode, std::string& body) {
  const std::string section = AnswerSection(field, code);
  rspCode.clear();
  GetRspCode(rspCode, section);
  if (rspCode.empty()) GetRspCode(rspCode, code);
  // The same text as ANSWER_OK, so a request with no canned code counts as successful.
  if (rspCode.empty()) rspCode = "00000000";
  body.clear();
  GetRspBody(body, section);
  if (body.empty()) GetRspBody(body, code);
}

// Returns 0 even when the body holds no pairs; the caller sees the outcome in the answer's rspCode
// and fields.
int CSimulator::AnswerRequest(SimAnswer& answer, const std::function<std::string(const std::string&)>& field,
                              const std::string& code) {
  std::string rspCode, body;
  CannedAnswer(field, code, rspCode, body);
  answer.SetRspCode(rspCode);
  answer.ParseBody(body);
  return 0;
}

// ---- simulated order path ----

SimBroadcast CSimulator::BuildOrder(const SimOrder& o, const std::string& rspMsg, const std::string& rspCode) {
  SimBroadcast b;
  auto& f = b.fields;
  f["buyOrSell"] = Direction(o.side);
  // Kinds outside 3 to 7 get no such key at all, rather than an empty value. The spelling
  // offSetFlag differs from BuildMatch's offsetFlag, and map keys are case-sensitive.
  if (o.tradeKind >= 3 && o.tradeKind <= 7) f["offSetFlag"] = OffsetText(o.tradeKind);
  f["instID"] = o.instId;
  f["price"] = DoubleText(o.price);
  f["amount"] = std::to_string(o.amount);
  f["orderNo"] = o.orderNo;
  f["localOrderNo"] = o.localOrderNo;
  f["applyTime"] = o.applyTime;
  f["remainAmount"] = std::to_string(o.remainAmount);
  f["status"] = o.status;
  f["RspMsg"] = rspMsg;
  f["RspCode"] = rspCode;
  switch (o.tradeKind) {
    case 1:
      b.handler = BroadcastOp::onSpotOrder;
      break;
    case 2:
      b.handler = BroadcastOp::onForwardOrder;
      break;
    case 8:
      b.handler = BroadcastOp::onDeferDeliveryAppOrder;
      break;
    case 9:
      b.handler = BroadcastOp::onMiddleAppOrder;
      break;
    // Takes kinds 3 to 7 and also any unknown number.
    default:
      b.handler = BroadcastOp::onDeferOrder;
      break;
  }
  return b;
}

// Carries only the identifying fields. The kinds are divided as in BuildOrder, so an order and its
// cancellation reach matching operations; a new kind needs a case in both.
SimBroadcast CSimulator::BuildCancel(const SimOrder& o) {
  SimBroadcast b;
  b.fields["instID"] = o.instId;
  b.fields["orderNo"] = o.orderNo;
  b.fields["localOrderNo"] = o.localOrderNo;
  switch (o.tradeKind) {
    case 1:
      b.handler = BroadcastOp::onSpotOrderCancel;
      break;
    case 2:
      b.handler = BroadcastOp::onForwardOrderCancel;
      break;
    case 8:
      b.handler = BroadcastOp::onDeferDeliveryAppOrderCancel;
      break;
    case 9:
      b.handler = BroadcastOp::onMiddleAppOrderCancel;
      break;
    default:
      b.handler = BroadcastOp::onDeferOrderCancel;
      break;
  }
  return b;
}

SimBroadcast CSimulator::BuildMatch(const SimMatch& m) {
  SimBroadcast b;
  auto& f = b.fields;
  f["buyOrSell"] = Direction(m.side);
  if (m.tradeKind >= 3 && m.tradeKind <= 7) f["offsetFlag"] = OffsetText(m.tradeKind);
  else if (m.tradeKind == 9) f["middleFlag"] = "1";
  f["instID"] = m.instId;
  f["price"] = DoubleText(m.price);
  f["amount"] = std::to_string(m.amount);
  f["orderNo"] = m.orderNo;
  f["localOrderNo"] = m.localOrderNo;
  f["matchTime"] = m.matchTime;
  f["matchNo"] = m.matchNo;
  switch (m.tradeKind) {
    case 1:
      b.handler = BroadcastOp::onSpotMatch;
      break;
    case 2:
      b.handler = BroadcastOp::onForwardMatch;
      break;
    // Kinds 8 and 9 have separate order operations but share this match operation; the middleFlag
    // set above marks kind 9.
    case 8:
    case 9:
      b.handler = BroadcastOp::onDeferDeliveryAppMatch;
      break;
    default:
      b.handler = BroadcastOp::onDeferMatch;
      break;
  }
  return b;
}

void CSimulator::SetSink(std::function<void(const SimBroadcast&)> sink) {
  std::lock_guard<std::mutex> g(g_sinkLock);
  g_sink = std::move(sink);
}

// The sink runs on the caller's thread, outside the lock. It may therefore call SetSink or a
// Notify method itself, which would deadlock on the non-recursive mutex if the lock were still
// held. Without a sink the broadcast is dropped.
static void Deliver(const SimBroadcast& b) {
  std::function<void(const SimBroadcast&)> sink;
  {
    std::lock_guard<std::mutex> g(g_sinkLock);
    sink = g_sink;
  }
  if (sink) sink(b);
}

void CSimulator::NotifyOrder(const SimOrder& o, const std::string& msg, const std::string& code) {
  Deliver(BuildOrder(o, msg, code));
}
void CSimulator::NotifyCancel(const SimOrder& o) { Deliver(BuildCancel(o)); }
void CSimulator::NotifyMatch(const SimMatch& m) { Deliver(BuildMatch(m)); }

namespace {
std::mutex g_pathLock;
std::function<void()> g_pathStart, g_pathEnd;  // under g_pathLock

// The parameter is a reference to one of the globals, so it may be read only under the lock; the
// copy is then run without it, which lets a hook call SetOrderPath.
void RunPathHook(const std::function<void()>& hook) {
  std::function<void()> run;
  {
    std::lock_guard<std::mutex> g(g_pathLock);
    run = hook;
  }
  if (run) run();
}
}  // namespace

void CSimulator::SetOrderPath(std::function<void()> start, std::function<void()> end) {
  std::lock_guard<std::mutex> g(g_pathLock);
  g_pathStart = std::move(start);
  g_pathEnd = std::move(end);
}

void CSimulator::Start() {
  // The folder is set before the thread begins so that the first pass already lists the right
  // files.
  CSimBrcProvider::Instance().SetFolder(GetBrcFolder());
  CSimBrcProvider::Instance().BeginThread();
  RunPathHook(g_pathStart);
}

void CSimulator::StopProvider() { CSimBrcProvider::Instance().EndThread(); }
void CSimulator::StopOrderPath() { RunPathHook(g_pathEnd); }
void CSimulator::StopAll() {
  StopProvider();
  StopOrderPath();
}

// ---- broadcast replay ----

CSimBrcProvider& CSimBrcProvider::Instance() {
  // Built on first use; the language makes this initialisation thread-safe.
  static CSimBrcProvider p;
  return p;
}

CSimBrcProvider::~CSimBrcProvider() {
  // Ending the thread cannot be left to the base destructor: by then the queue, the mutex and this
  // class's Step override are gone.
  EndThread();
  Wait();
}

void CSimBrcProvider::SetFolder(const std::string& folder) {
  std::lock_guard<std::mutex> g(m_lock);
  m_folder = folder;
}

size_t CSimBrcProvider::QueueSize() {
  std::lock_guard<std::mutex> g(m_lock);
  return m_queue.size();
}

// One pass: a full queue is emptied and nothing is read, otherwise one random file is loaded; both
// cases end with the pause.
void CSimBrcProvider::RunOnce() {
  bool full;
  {
    std::lock_guard<std::mutex> g(m_lock);
    // Checked only before loading, so a long file can take the queue well past 99 lines; the next
    // pass then discards whatever is left.
    full = m_queue.size() > 99;
    if (full) m_queue.clear();
  }
  if (!full) {
    std::string folder;
    {
      // The folder is copied so that the slow directory listing does not hold up TakeNext.
      std::lock_guard<std::mutex> g(m_lock);
      folder = m_folder;
    }
    std::vector<std::string> files;
    ListFilesRecursive(files, folder);
    if (!files.empty()) {
      // The Microsoft runtime keeps rand's state per thread, so a seed set on another thread would
      // have no effect here.
      srand(static_cast<unsigned>(timeGetTime()));
      const std::string& file = files[static_cast<size_t>(rand()) % files.size()];
      // Picking a file of another type uses up the pass without queuing anything.
      if (GetFileExtension(file) == "txt") {
        CIniSection ini;
        std::list<std::string> lines;
        if (ini.LoadLines(file, "") == 0) ini.GetLines("", lines);
        std::lock_guard<std::mutex> g(m_lock);
        for (const std::string& line : lines) {
          std::string seq = BroadcastLineField(line, "seqNo");
          // A line with a seqNo is queued once in the provider's lifetime, even if its file is
          // picked again; lines without one are queued every time.
          if (!seq.empty()) {
            bool seen = false;
            for (const auto& s : m_seen)
              if (s == seq) seen = true;
            if (seen) continue;
            m_seen.push_back(seq);
          }
          m_queue.push_back(line);
        }
      }
    }
  }
  // Sleeps in slices of at most 50 ms so that a stop request is noticed quickly; a pause of 120 ms
  // runs as 50, 50 and 20.
  for (int slept = 0; slept < m_sleepMs && !IsStopRequested(); slept += 50)
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(50, m_sleepMs - slept)));
}

void CSimBrcProvider::TakeNext(std::string& out, int waitMs) {
  out.clear();
  // Sleeps before taking the lock, so the replay thread can add lines meanwhile. The full wait
  // passes even if a line is already queued.
  if (waitMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
  std::lock_guard<std::mutex> g(m_lock);
  if (!m_queue.empty()) {
    out = m_queue.front();
    m_queue.pop_front();
  }
}
