#pragma once
// Name servers on loopback that the process's lookups started while one
// lives ask: one that reads queries and answers none, and one that finds
// every name at 127.0.0.1 (at once, or each answer a while after its query,
// as a far name server does).
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "platform/hostlookup.h"

namespace platform {
namespace test {

class SilentResolver {
 public:
  SilentResolver() {
    m_socket = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_socket, (sockaddr*)&a, sizeof a);
    socklen_t n = sizeof a;
    getsockname(m_socket, (sockaddr*)&a, &n);
    SetLookupNameServer(&a);
    m_thread = std::thread([this] {
      char query[512];
      if (recv(m_socket, query, sizeof query, 0) > 0) m_asked.set_value();
      while (recv(m_socket, query, sizeof query, 0) > 0) {
      }
    });
  }
  ~SilentResolver() {
    SetLookupNameServer(nullptr);
    shutdown(m_socket, SHUT_RDWR);  // wakes the reader
    m_thread.join();
    close(m_socket);
  }
  SilentResolver(const SilentResolver&) = delete;
  SilentResolver& operator=(const SilentResolver&) = delete;
  // Ready once the first query has come.
  std::future<void> Asked() { return m_asked.get_future(); }

 private:
  int m_socket = -1;
  std::promise<void> m_asked;
  std::thread m_thread;
};

// Answers every question for an IPv4 address with 127.0.0.1 (and others
// with no record), so that any name leads to loopback.
class LoopbackResolver {
 public:
  explicit LoopbackResolver(int answerAfterMs = 0) {
    m_socket = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_socket, (sockaddr*)&a, sizeof a);
    socklen_t n = sizeof a;
    getsockname(m_socket, (sockaddr*)&a, &n);
    SetLookupNameServer(&a);
    m_thread = std::thread([this, answerAfterMs] {
      unsigned char q[512];
      sockaddr_in from{};
      socklen_t fromLength = sizeof from;
      ssize_t got;
      while ((got = recvfrom(m_socket, q, sizeof q, 0, (sockaddr*)&from, &fromLength)) > 0) {
        if (answerAfterMs > 0) {
          std::unique_lock<std::mutex> hold(m_lock);
          if (m_ending.wait_for(hold, std::chrono::milliseconds(answerAfterMs), [this] { return m_ended; })) break;
        }
        const std::string answer = Answer(q, (size_t)got);
        if (!answer.empty()) sendto(m_socket, answer.data(), answer.size(), 0, (sockaddr*)&from, fromLength);
        fromLength = sizeof from;
      }
    });
  }
  ~LoopbackResolver() {
    SetLookupNameServer(nullptr);
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_ended = true;
    }
    m_ending.notify_all();          // ends a wait before an answer
    shutdown(m_socket, SHUT_RDWR);  // wakes the reader
    m_thread.join();
    close(m_socket);
  }
  LoopbackResolver(const LoopbackResolver&) = delete;
  LoopbackResolver& operator=(const LoopbackResolver&) = delete;

 private:
  // The reply to one query: its question, and for an A question of class
  // IN one record pointing back at that name.
  static std::string Answer(const unsigned char* q, size_t n) {
    if (n < 12) return "";
    size_t end = 12;
    while (end < n && q[end]) end += q[end] + 1u;
    if (end + 5 > n) return "";
    end += 5;  // the root label, the type and the class
    const bool address = q[end - 4] == 0 && q[end - 3] == 1 && q[end - 2] == 0 && q[end - 1] == 1;
    std::string r(reinterpret_cast<const char*>(q), end);
    r[2] = (char)(0x80 | (q[2] & 0x01));  // an answer, recursion as asked
    r[3] = (char)0x80;                    // recursion available, no error
    r[4] = 0, r[5] = 1;                   // one question
    r[6] = 0, r[7] = address ? 1 : 0;
    r[8] = r[9] = r[10] = r[11] = 0;
    if (address) {
      const unsigned char record[] = {0xc0, 0x0c, 0, 1, 0, 1, 0, 0, 0, 60, 0, 4, 127, 0, 0, 1};
      r.append(reinterpret_cast<const char*>(record), sizeof record);
    }
    return r;
  }

  int m_socket = -1;
  std::mutex m_lock;
  std::condition_variable m_ending;
  bool m_ended = false;
  std::thread m_thread;
};

}  // namespace test
}  // namespace platform
