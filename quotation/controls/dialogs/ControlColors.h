#pragma once
// The control colour table the market program fills from its colour
// settings and lends to its formula library (SetControlColor): eight
// entries of a background and a foreground colour with a solid brush of the
// background. The brushes belong to whoever made the table; a copy makes
// brushes of its own.
#include "platform/wintypes.h"

struct ControlColorEntry {
  COLORREF background = 0;
  COLORREF foreground = 0;
  HBRUSH brush = nullptr;
};
constexpr int ControlColorEntryCount = 8;
struct ControlColorTable {
  ControlColorEntry entries[ControlColorEntryCount];
};
