/*
 * Guards the lifecycle steps of the long-connection components and runs the thread that opens TCP
 * connections on request. Init fills the server list, Start launches the thread and waits for its
 * semaphore, and NotifyConnect raises a flag under m_cond. ThreadEntry picks the flag up and tries
 * the servers in turn until one connects or the thread is stopped, passing each attempt's result
 * to the owner's OnConnect. The thread reads the server list without a lock, so the list must not
 * change while it runs.
 */
#include "tradeapi/Action.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tradeapi/Diag.h"
#include "tradeapi/ProtocolComm.h"
#include "tradeapi/TcpShortComm.h"
#include "tradeapi/strutils.h"

using tradeapi_diag::Report;

bool CAction::Transit(int operation) {
  m_csState.Lock();
  const int state = m_nState.load();
  bool allowed = false;
  switch (operation) {
    case OP_INIT:
      allowed = state == ST_MADE || state == ST_FINISHED;
      break;
    case OP_START:
      allowed = state == ST_INIT || state == ST_STOPPED;
      break;
    case OP_STOP:
      allowed = state == ST_STARTED;
      break;
    case OP_FINISH:
      // Finishing is allowed from every other state, also from one that was never started.
      allowed = state != ST_FINISHED;
      break;
    default:
      break;
  }
  if (!allowed) {
    m_csState.Unlock();
    return false;
  }
  if (operation == OP_FINISH && state != ST_STOPPED) {
    m_csState.Unlock();
    // The connector's Stop calls Transit itself, which takes the state lock again. From ST_STARTED
    // it passes through ST_STOPPED; from ST_MADE or ST_INIT it is refused and does nothing.
    Stop();
    m_csState.Lock();
  }
  // Each operation code equals the state it leads to, so the code is stored as the new state; the
  // two enums must stay in step.
  m_nState.store(operation);
  m_csState.Unlock();
  return true;
}

void CAction::Rollback() {
  CVeltraGuard guard(m_csState);
  int state = m_nState.load();
  // ST_MADE is the floor, so a rollback there changes nothing.
  if (state > ST_MADE) m_nState.store(state - 1);
}

// ------------------------------------------------------------------ CConnector

CConnector::CConnector(CProtocolCommClient* owner)
    : m_nCurrent(0), m_pOwner(owner), m_semStarted(0), m_bRequested(false) {}

CConnector::~CConnector() {
  if (IsWorking()) {
    EndThread();
  }
  // ThreadEntry uses the members, so they must not be destroyed before the thread has left it.
  Wait();
}

int CConnector::Init(CConfig* config) {
  if (!config) return -1;
  if (!Transit(OP_INIT)) return -1;
  m_vecServers.clear();
  m_nCurrent = 0;
  std::string text;
  // A missing or unusable list is no error here: Init still returns 0, and ThreadEntry later finds
  // the list empty and ends.
  if (config->GetProperty("ip_port", text) == 0) {
    for (const std::string& part : strutils::explodeQuoted(",", text)) {
      std::vector<std::string> pieces = strutils::explodeQuoted(":", part);
      if (pieces.size() != 2) continue;
      std::string addr = strutils::trim(pieces[0]);
      std::string port = strutils::trim(pieces[1]);
      if (addr.empty() || port.empty()) continue;
      // A port that is not a number becomes 0 through atoi; the entry is kept, but ConnectOnce
      // refuses it at each attempt.
      m_vecServers.push_back(tagServerAddr{addr, atoi(port.c_str())});
    }
  }
  return 0;
}

void CConnector::Finish() { Transit(OP_FINISH); }

int CConnector::Start() {
  if (!Transit(OP_START)) return -1;
  if (BeginThread() != 0) return -1;
  // The thread posts while it holds m_cond, so a NotifyConnect made after Start cannot get the
  // mutex before the thread waits or has moved on to a request.
  m_semStarted.P();
  return 0;
}

void CConnector::Stop() {
  if (Transit(OP_STOP)) EndThread();
}

void CConnector::NotifyConnect() {
  Report(tradeapi_diag::E_SYSINFO, "NotifyConnect");
  m_cond.Lock();
  // Set under the mutex that the thread holds while testing it, so the signal cannot fall between
  // test and wait. Several calls before the thread looks merge into one request.
  m_bRequested = true;
  m_cond.Signal();
  m_cond.Unlock();
}

std::string CConnector::CurrentText() {
  // An empty list has to be caught before the modulo below, which would divide by zero.
  if (m_vecServers.empty()) return ":0";
  const tagServerAddr& s = m_vecServers[m_nCurrent.load() % m_vecServers.size()];
  return s.strAddress + ":" + std::to_string(s.nPort);
}

int CConnector::End() {
  Report(tradeapi_diag::E_SYSINFO, "Signal Connector[%s] end!", CurrentText().c_str());
  m_cond.Lock();
  // Wakes a thread that waits for a request. It goes back to waiting unless IsStopping() is
  // already true, so the stop must be flagged before this signal.
  m_cond.SignalAll();
  m_cond.Unlock();
  Report(tradeapi_diag::E_SYSINFO, "Wait Connector[%s] end!", CurrentText().c_str());
  Wait();
  return 0;
}

void CConnector::Nap(int ms) {
  // Sleeping in steps of 50 ms lets a stop take effect within about one step, even in a pause of
  // seconds.
  for (int waited = 0; waited < ms && !IsStopping(); waited += 50) usleep(50 * 1000);
}

namespace {
// Pauses between rounds over several refusing servers: the first, doubled
// after each further round up to the longest.
const int kFirstRoundPauseMs = 500;
const int kLongestRoundPauseMs = 4000;

bool ConnectOnce(int fd, const tagServerAddr& server) {
  sockaddr_in sa;
  memset(&sa, 0, sizeof sa);
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<uint16_t>(server.nPort));
  // The cast above wraps a port outside 16 bits, 65537 becoming 1, so the range is checked on the
  // original number before connecting.
  if (server.nPort <= 0 || server.nPort > 65535) return false;
  if (inet_pton(AF_INET, server.strAddress.c_str(), &sa.sin_addr) != 1) {
    std::string resolved = ResolveAddress(server.strAddress);
    if (inet_pton(AF_INET, resolved.c_str(), &sa.sin_addr) != 1) return false;
  }
  return ConnectWithin(fd, sa, kConnectSeconds * 1000);
}
}  // namespace

int CConnector::ThreadEntry() {
  if (m_vecServers.empty()) {
    Report(tradeapi_diag::E_ERROR, "配置错误,线程退出!");
    // Start is blocked on this semaphore, so the early exit must post it too, or Start would never
    // return.
    m_semStarted.V();
    return -1;
  }
  try {
    m_cond.Lock();
    m_semStarted.V();
    while (!IsStopping()) {
      while (!m_bRequested && !IsStopping()) m_cond.Wait();
      m_bRequested = false;
      if (IsStopping()) break;
      // A request is handled with the mutex released, so that a close
      // handler asking for the next connection never waits for attempts.
      m_cond.Unlock();
      time_t start = time(nullptr);
      int pause = 0;
      size_t failedInRound = 0;
      int roundPauseMs = 0;
      bool connected = false;
      int fd = -1;
      while (!IsStopping() && !connected) {
        if (fd < 0) {
          fd = ::socket(AF_INET, SOCK_STREAM, 0);
          if (fd < 0) {
            Report(tradeapi_diag::E_ERROR, "Error at Connect socket()\n");
            Nap(5000);
            continue;
          }
        }
        // The elapsed time is looked at every 2 seconds, so a pause of 5 lasts about 6.
        if (time(nullptr) - start < pause) {
          Nap(2000);
          continue;
        }
        const tagServerAddr server = m_vecServers[m_nCurrent.load() % m_vecServers.size()];
        bool ok = false;
        try {
          ok = ConnectOnce(fd, server);
        } catch (...) {
          Report(tradeapi_diag::E_ERROR, "Unknown exception!%s:%d", server.strAddress.c_str(), server.nPort);
          ok = false;
        }
        if (!ok) {
          ::close(fd);
          // Makes the next pass open a new socket, since one whose connect failed cannot be reused
          // portably.
          fd = -1;
          Report(tradeapi_diag::E_WARNING, "连[%s:%d]失败", server.strAddress.c_str(), server.nPort);
          m_pOwner->OnConnect(-1, "127.0.0.1", 0, server.strAddress, server.nPort, -1);
          if (m_vecServers.size() == 1) {
            pause += 5;
            // Waits run 5, 10, ... 30 seconds and then start over at 5. The first attempt of a
            // request has no wait, as pause begins at 0.
            if (pause > 30) pause = 5;
          }
          start = time(nullptr);
          m_nCurrent.store((m_nCurrent.load() + 1) % static_cast<unsigned>(m_vecServers.size()));
          if (m_vecServers.size() > 1 && ++failedInRound == m_vecServers.size()) {
            // Every server refused once: pause before the next round, a
            // little longer each time, instead of trying again at once.
            failedInRound = 0;
            // Gives 500, 1000, 2000 and then 4000 ms for each further round; a new request starts
            // at 500 again.
            roundPauseMs = std::min(roundPauseMs ? roundPauseMs * 2 : kFirstRoundPauseMs, kLongestRoundPauseMs);
            Nap(roundPauseMs);
          }
          continue;
        }
        Report(tradeapi_diag::E_SYSINFO, "与[%s:%d]的连接成功", server.strAddress.c_str(), server.nPort);
        connected = true;
        sockaddr_in local;
        socklen_t len = sizeof local;
        std::string localAddr;
        int localPort = 0;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) == 0) {
          char text[INET_ADDRSTRLEN] = {0};
          inet_ntop(AF_INET, &local.sin_addr, text, sizeof text);
          localAddr = text;
          localPort = ntohs(local.sin_port);
        }
        int flags = fcntl(fd, F_GETFL, 0);
        // Done before OnConnect, so the owner gets the socket already non-blocking.
        fcntl(fd, F_SETFL, flags | O_NONBLOCK);
        // The index moves on after a success as well: if the second of three servers connects, the
        // next request begins with the third.
        m_nCurrent.store((m_nCurrent.load() + 1) % static_cast<unsigned>(m_vecServers.size()));
        m_pOwner->OnConnect(fd, localAddr, localPort, server.strAddress, server.nPort, 0);
        fd = -1;  // the owner has it now
      }
      // Closes a socket left over when a stop ends the attempts; one handed to the owner has been
      // set to -1 and is not touched.
      if (fd >= 0) ::close(fd);
      m_cond.Lock();
      m_bRequested = false;  // requests made while trying are not counted
    }
    m_cond.Unlock();
  } catch (const std::exception& e) {
    Report(tradeapi_diag::E_ERROR, "exception:%s! m_bEndThread=%s,%s", e.what(), IsStopping() ? "true" : "false",
           CurrentText().c_str());
    return -1;
  } catch (...) {
    Report(tradeapi_diag::E_ERROR, "Unknown exception! m_bEndThread=%s,%s", IsStopping() ? "true" : "false",
           CurrentText().c_str());
    return -1;
  }
  Report(tradeapi_diag::E_SYSINFO, "Connector[%s] Thread exit!", CurrentText().c_str());
  return 0;
}
