#pragma once
// The arithmetic of WM_HSCROLL and WM_VSCROLL requests that the scrolling
// controls share.
#include "common.h"

namespace ctl {

// The position a scroll request asks for: from `pos`, a line or a page up or
// down, the start (0), the end (`last`), or the thumb (`thumb()`, asked only
// for SB_THUMBTRACK and SB_THUMBPOSITION). False for a request that moves
// nothing (SB_ENDSCROLL); the caller clamps the result.
template <class Thumb>
bool scrollRequest(UINT code, int pos, int line, int page, int last, Thumb thumb, int* out) {
  switch (code) {
    case SB_LINEUP:
      *out = pos - line;
      break;  // SB_LINELEFT
    case SB_LINEDOWN:
      *out = pos + line;
      break;  // SB_LINERIGHT
    case SB_PAGEUP:
      *out = pos - page;
      break;  // SB_PAGELEFT
    case SB_PAGEDOWN:
      *out = pos + page;
      break;  // SB_PAGERIGHT
    case SB_TOP:
      *out = 0;
      break;  // SB_LEFT
    case SB_BOTTOM:
      *out = last;
      break;  // SB_RIGHT
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      *out = thumb();
      break;
    default:
      return false;
  }
  return true;
}

// The thumb position of a scroll request: the message carries 16 bits of it,
// the bar keeps all 32, so the bar's track position wins where it agrees with
// the message.
inline int thumbPos32(HWND h, int bar, WPARAM wp) {
  SCROLLINFO si{sizeof(si), SIF_TRACKPOS};
  GetScrollInfo(h, bar, &si);
  return (si.nTrackPos & 0xFFFF) == (int)HIWORD(wp) ? si.nTrackPos : (int)HIWORD(wp);
}

}  // namespace ctl
