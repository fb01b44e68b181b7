/*
 * Formats printf-style messages into a single string on the calling thread and queues it for
 * writing.
 */
#include "client/foundation/MyLog.h"

#include <cstdarg>
#include <cstdio>
#include <string>

CMyLog& CMyLog::Instance() {
  static CMyLog log;
  return log;
}

int CMyLog::Log(const char* source, int line, int level, int reserved, const char* format, ...) {
  (void)source;
  (void)line;
  (void)reserved;
  if (level < m_nLevel || format == nullptr) return 1;

  // Sized from the formatted length, so a long message is kept whole.
  va_list args;
  va_start(args, format);
  va_list again;
  // The measuring pass uses up args, so the writing pass needs its own copy. The extra byte in
  // text holds the terminator and is cut off before queuing.
  va_copy(again, args);
  int length = vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (length > 0) {
    std::string text(static_cast<size_t>(length) + 1, '\0');
    vsnprintf(&text[0], text.size(), format, again);
    text.resize(static_cast<size_t>(length));
    Enqueue(text);
  }
  va_end(again);
  return 1;
}
