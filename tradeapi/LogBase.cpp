/*
 * Passes log texts from callers to a writer thread that appends them to a file. Open builds the
 * name, opens the file and starts the thread; Enqueue queues a text and wakes it; Run takes the
 * texts out in order and writes them with the mutex released, so that callers need not wait for
 * the disk. One mutex guards the queue and its flags, and two condition variables signal new work
 * to the writer and an empty queue to Drain. The base name and name mode must be set before Open.
 */
#include "tradeapi/LogBase.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

int MyThreadInterface::Start() {
  try {
    m_thread = std::thread([this] { Run(); });
  } catch (...) {
    // As documented: 1 also when the thread could not be made.
  }
  return 1;
}

void MyThreadInterface::Join() {
  // A thread joining itself would fail, and one that was never made is not joinable.
  if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

CLogBase::CLogBase()
    : m_nNameMode(0), m_nStartHook(0), m_bStop(false), m_bWakeSignalled(false), m_hFile(-2), m_bWriting(false) {
  snprintf(m_szExt, sizeof m_szExt, "%s", ".log");
  m_szBaseName[0] = '\0';
  m_szFileName[0] = '\0';
}

CLogBase::~CLogBase() {
  // The writer is told to end and awaited, so it never outlives the object.
  {
    std::lock_guard<std::mutex> lock(m_csLock);
    m_bStop = true;
    // Run waits on this flag alone, so the stop flag without it would leave the thread asleep and
    // Join waiting forever.
    m_bWakeSignalled = true;
  }
  m_evWake.notify_all();
  Join();
  // Closed only after the join, since the writer uses the descriptor without the lock.
  if (m_hFile >= 0) ::close(m_hFile);
  m_queMsg.clear();
}

bool CLogBase::SetBaseName(const std::string& name) {
  if (name.size() >= NAME_LEN) return false;
  std::lock_guard<std::mutex> lock(m_csLock);
  memcpy(m_szBaseName, name.c_str(), name.size() + 1);
  return true;
}

bool CLogBase::IsOpen() const {
  std::lock_guard<std::mutex> lock(m_csLock);
  return m_hFile >= 0;
}

std::string CLogBase::FileName() const {
  std::lock_guard<std::mutex> lock(m_csLock);
  return m_szFileName;
}

bool CLogBase::Open() {
  std::unique_lock<std::mutex> lock(m_csLock);
  if (m_hFile >= 0) return true;
  if (m_nNameMode == 1) {
    time_t now = time(nullptr);
    struct tm lt;
    localtime_r(&now, &lt);
    char date[48];
    snprintf(date, sizeof date, "%04d%02d%02d", lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday);
    // Base "api" opened on 5 March 2024 gives "api20240305.log".
    int n = snprintf(m_szFileName, sizeof m_szFileName, "%s%s%s", m_szBaseName, date, m_szExt);
    if (n < 0 || n >= static_cast<int>(sizeof m_szFileName)) {
      m_szFileName[0] = '\0';  // a name that does not fit is refused, not cut
      m_hFile = -1;
      return false;
    }
  }
  int fd = ::open(m_szFileName, O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) fd = ::open(m_szFileName, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  m_hFile = fd < 0 ? -1 : fd;
  if (m_hFile < 0) return false;
  lock.unlock();
  Start();
  return true;
}

void CLogBase::Enqueue(const std::string& text) {
  {
    std::lock_guard<std::mutex> lock(m_csLock);
    if (m_hFile >= 0) m_queMsg.push_back(text);
    m_bWakeSignalled = true;
  }
  m_evWake.notify_one();
}

void CLogBase::WriteLine(const char* bytes, size_t length) {
  time_t now = time(nullptr);
  struct tm lt;
  localtime_r(&now, &lt);
  char stamp[32];
  strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S ", &lt);
  std::string line;
  // The stamp is 19 characters and a space, the line end 2 bytes.
  line.reserve(20 + length + 2);
  line += stamp;
  line.append(bytes, length);
  line += "\r\n";
  // One write per line, so that two processes appending to the same file
  // never interleave within a line. Errors are ignored.
  size_t done = 0;
  while (done < line.size()) {
    ssize_t n = ::write(m_hFile, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

void CLogBase::Run() {
  if (m_nStartHook) OnStartHook();
  std::unique_lock<std::mutex> lock(m_csLock);
  while (!m_bStop) {
    m_evWake.wait(lock, [this] { return m_bWakeSignalled; });
    m_bWakeSignalled = false;
    while (!m_queMsg.empty()) {
      std::string msg = std::move(m_queMsg.front());
      m_queMsg.pop_front();
      // With the lock released, the queue can be empty while its last line is still being written;
      // this flag lets Drain wait for that line too.
      m_bWriting = true;
      int fd = m_hFile;
      lock.unlock();
      if (fd >= 0) WriteLine(msg.data(), msg.size());
      lock.lock();
      m_bWriting = false;
    }
    m_evIdle.notify_all();
  }
}

bool CLogBase::Drain(int timeoutMs) {
  std::unique_lock<std::mutex> lock(m_csLock);
  // Without a thread nothing would empty the queue, so there is no point in waiting.
  if (!m_thread.joinable()) return m_queMsg.empty();
  return m_evIdle.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [this] { return m_queMsg.empty() && !m_bWriting; });
}
