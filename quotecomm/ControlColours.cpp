/*
 * Holds one set of control colours for the process and answers colour messages from it.
 * SetControlColours either keeps the host's pointer or copies the record; ControlColours reads
 * whichever is current, and ControlBrush and ColourControl build on that. Brushes are cached for
 * each kind and owned here, so callers must not delete them.
 */
#include "quotecomm/ControlColours.h"

#include <cstring>

namespace quotecomm {

namespace {

struct ColourSet {
  const ControlColourRecord* kept = nullptr;  // the host's record (mode 1)
  ControlColourRecord copy{};
  bool copied = false;
  HBRUSH brushes[8] = {};
  COLORREF brushColours[8] = {};
};

ColourSet& Colours() {
  static ColourSet set;
  return set;
}

// The host's record wins over the copy. Mode 1 with a null record therefore falls back to an
// earlier copy, or to no colours at all.
const ControlColourRecord* Current() {
  ColourSet& set = Colours();
  if (set.kept) return set.kept;
  return set.copied ? &set.copy : nullptr;
}

void DropBrush(int kind) {
  ColourSet& set = Colours();
  if (set.brushes[kind]) DeleteObject(set.brushes[kind]);
  set.brushes[kind] = nullptr;
}

}  // namespace

void SetControlColours(int mode, const void* record) {
  ColourSet& set = Colours();
  if (mode == 1) {
    // Only the pointer is stored, so the record must stay valid until it is replaced or cleared.
    set.kept = static_cast<const ControlColourRecord*>(record);
    return;
  }
  if (!record) return;
  memcpy(&set.copy, record, sizeof set.copy);
  set.copied = true;
  set.kept = nullptr;
  for (int kind = 0; kind < 8; ++kind) {
    // The old brush is deleted here, so a handle that ControlBrush gave out earlier is no longer
    // valid.
    DropBrush(kind);
    set.brushes[kind] = CreateSolidBrush(set.copy.entries[kind].background);
    set.brushColours[kind] = set.copy.entries[kind].background;
  }
}

void ClearControlColours() {
  ColourSet& set = Colours();
  for (int kind = 0; kind < 8; ++kind) DropBrush(kind);
  set.kept = nullptr;
  set.copied = false;
}

bool ControlColours(int kind, COLORREF& background, COLORREF& foreground) {
  const ControlColourRecord* record = Current();
  // On false neither output is written, so callers must test the result before using the colours.
  if (!record || kind < 0 || kind >= 8) return false;
  background = record->entries[kind].background;
  foreground = record->entries[kind].foreground;
  return true;
}

HBRUSH ControlBrush(int kind) {
  COLORREF background, foreground;
  if (!ControlColours(kind, background, foreground)) return nullptr;
  ColourSet& set = Colours();
  // a kept record may change under us: the brush follows its colour
  if (!set.brushes[kind] || set.brushColours[kind] != background) {
    // Reached on first use and after a colour change; an unchanged colour reuses the cached brush.
    DropBrush(kind);
    set.brushes[kind] = CreateSolidBrush(background);
    set.brushColours[kind] = background;
  }
  return set.brushes[kind];
}

HBRUSH ColourControl(UINT message, HDC dc) {
  int kind;
  switch (message) {
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORDLG:
      kind = ControlStatic;
      break;
    case WM_CTLCOLOREDIT:
      kind = ControlEdit;
      break;
    case WM_CTLCOLORLISTBOX:
      kind = ControlListBox;
      break;
    case WM_CTLCOLORSCROLLBAR:
      kind = ControlScrollBar;
      break;
    case WM_CTLCOLORBTN:
      kind = ControlButton;
      break;
    default:
      return nullptr;
  }
  COLORREF background, foreground;
  if (!ControlColours(kind, background, foreground)) return nullptr;
  SetTextColor(dc, foreground);
  SetBkColor(dc, background);
  return ControlBrush(kind);
}

}  // namespace quotecomm
