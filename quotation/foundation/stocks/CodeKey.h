#pragma once
// The 8-byte instrument key alone: a 16-bit code type and a six-character
// code (CodeInfo.h tells the code type's bits and declares the records). It
// needs nothing of the MFC layer, so the quote packets and the hosts of the
// quote library built without that layer use the program's own key; the
// member functions that answer texts or records are defined in CodeInfo.cpp
// and called where CodeInfo.h is included.
#include <stdint.h>

class CString;
class StockUserInfo;

#pragma pack(push, 1)
struct CodeInfo {
  short type;    // code type, little-endian
  char code[6];  // ASCII letters and digits, NUL-padded, no terminator when full

  // The code up to its first NUL, at most six characters.
  CString GetCode() const;
  // The code in the process-wide instrument text buffer (overwritten by the
  // next call; copy it at once, one thread only).
  const char* GetCodeText() const;
  bool IsKind(int kind) const;
  // The instrument record of this key, or the default instrument.
  StockUserInfo* GetStock() const;
};
#pragma pack(pop)
static_assert(sizeof(CodeInfo) == 8, "CodeInfo is 8 bytes");
