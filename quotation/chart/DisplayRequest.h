#pragma once
// DisplayRequest: the 80-byte record by which a view or a frame is told what
// to show (display kind, flags, instrument, name and twelve 16-bit values).
// The formula engine and the indicator calculation build the same record.
#include <afx.h>
#include <stdint.h>
#include <string.h>

#include "quotation/foundation/stocks/CodeInfo.h"

// The list kind of a request: its flags AND 0xF00.
namespace ListKind {
constexpr uint32_t Mask = 0xF00;
constexpr uint32_t CodeTypes = 0x100;
constexpr uint32_t Block = 0x200;
constexpr uint32_t UserBlock = 0x300;
constexpr uint32_t Nothing = 0x700;
}  // namespace ListKind

constexpr int DisplayValueCount = 12;

#pragma pack(push, 1)
struct DisplayRequest {
  int32_t kind;
  uint32_t flags;
  CodeInfo code;
  char name[32];
  int16_t values[DisplayValueCount];
  // The multi-period settings a page takes from the profile before its
  // panes ask for data: the type (0 days, 1 minutes, 2 seconds) and the
  // number of base periods per bar. Kept last, so every other field keeps
  // its place; page files do not store them.
  int32_t multiPeriodType;
  int16_t multiPeriodCount;
  uint8_t reserved[2];  // not read by the chart library

  // Clears what the record's constructor clears; the rest is left alone.
  DisplayRequest() { Clear(); }
  void Clear() {
    kind = 0;
    flags = 0;
    memset(&code, 0, sizeof code);
    name[0] = 0;
    memset(values, 0, sizeof values);
    multiPeriodType = 0;
    multiPeriodCount = 0;
  }
  uint32_t GetListKind() const { return flags & ListKind::Mask; }
  // The name, at most 32 characters.
  CString GetName() const { return FixedText(name, sizeof name); }
};
#pragma pack(pop)
static_assert(sizeof(DisplayRequest) == 80, "DisplayRequest is 80 bytes");
