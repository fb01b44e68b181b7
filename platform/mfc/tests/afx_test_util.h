#pragma once
// Helpers for tests of code that throws framework exceptions (pointers).
#include <afx.h>

#include <string>

namespace afxtest {

inline int CauseOf(CFileException* e) { return e->m_cause; }
inline int CauseOf(CArchiveException* e) { return e->m_cause; }
inline int CauseOf(CException*) { return 0; }

const int kNoThrow = -1;
const int kOtherException = -2;

// Runs f; the cause of the E it raised (0 for exceptions without a cause),
// kNoThrow when it returned, kOtherException for another framework exception.
// The exception is deleted either way.
template <class E, class F>
int ThrownCause(F f) {
  try {
    f();
  } catch (E* e) {
    int c = CauseOf(e);
    e->Delete();
    return c;
  } catch (CException* e) {
    e->Delete();
    return kOtherException;
  }
  return kNoThrow;
}

inline std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace afxtest
