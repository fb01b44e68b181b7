#pragma once
// The trading client's log: every call site formats its line on its own
// thread and hands it to the log writer, which appends it, stamped with the
// local time, to the log file on a thread of its own. Nothing is written until
// the log has been opened.
#include "tradeapi/LogBase.h"

class CMyLog : public CLogBase {
 public:
  CMyLog() : m_nLevel(1) {}

  // The process-wide log of the client.
  static CMyLog& Instance();

  // Formats the message and queues it; a level below the threshold is
  // dropped. The source name, line and reserved value only identify the call
  // site and are not written. Returns 1.
  int Log(const char* source, int line, int level, int reserved, const char* format, ...)
      __attribute__((format(printf, 6, 7)));

  void SetLevel(int level) { m_nLevel = level; }
  int GetLevel() const { return m_nLevel; }

 private:
  int m_nLevel;
};
