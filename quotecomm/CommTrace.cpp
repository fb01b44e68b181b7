// The communication trace: packets sent and received once the session is
// ready, appended to the trace file of the connection.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>

#include "platform/paths.h"
#include "quotecomm/CommApp.h"
#include "quotecomm/CommSupport.h"
#include "quotecomm/Session.h"

namespace quotecomm {

namespace {
constexpr int TraceShort = 1;
constexpr int TraceWhole = 2;
constexpr int TraceHighest = 4;
constexpr int ShortTraceBytes = 13;
constexpr uint8_t RecordEnd[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
}  // namespace

void CloseStatusWindow();

void CExSession::SetTraceLevel(int level) {
  if (level == 0) CloseStatusWindow();
  m_traceLevel = level;
}

void CExSession::Trace(bool sent, const uint8_t* bytes, int length) {
  if (!bytes || length <= 0 || m_traceLevel < TraceShort || m_traceLevel > TraceHighest || m_traceFailed) return;
  if (!m_traceFile) {
    std::string name = TraceFileName();
    std::string path = platform::NativePath(name.c_str());
    // a file another connection object has open for writing is not shared
    int fd = open(path.c_str(), O_RDWR | O_CREAT, 0644);
    if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0 || ftruncate(fd, 0) != 0) {
      if (fd >= 0) close(fd);
      m_traceFailed = true;
      return;
    }
    m_traceFile = fdopen(fd, "w+b");
    if (!m_traceFile) {
      close(fd);
      m_traceFailed = true;
      return;
    }
  }
  char head[96];
  snprintf(head, sizeof head, "%s: %d-%d : %d : ", sent ? "S" : "R", GetTodayNumber(), GetTimeNumber(), length);
  size_t headLength = strlen(head);
  if (headLength) --headLength;  // written without its closing blank
  int count = m_traceLevel == TraceWhole ? length : std::min(length, ShortTraceBytes);
  fseek(m_traceFile, 0, SEEK_END);
  fwrite(head, 1, headLength, m_traceFile);
  fwrite(bytes, 1, static_cast<size_t>(count), m_traceFile);
  fwrite(RecordEnd, 1, sizeof RecordEnd, m_traceFile);
  fflush(m_traceFile);
}

}  // namespace quotecomm
