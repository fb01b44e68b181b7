#pragma once
// The colours of the library's controls, as the host hands them over with
// SetControlColor: two leading values, then for each kind of control its
// background, its foreground and a brush. With mode 1 the library keeps the
// host's record and reads it at every use; otherwise it copies the colours
// and makes brushes of its own.
#include <windows.h>

#include <cstdint>

#include "platform/wingdi.h"
#include "platform/winuser.h"

namespace quotecomm {

struct ControlColourEntry {
  COLORREF background;
  COLORREF foreground;
  uint32_t brush;  // the host's brush; the library uses its own
};

struct ControlColourRecord {
  uint32_t leading[2];
  ControlColourEntry entries[8];
};
static_assert(sizeof(ControlColourRecord) == 104, "two values and eight entries of three");

// The kinds of control, in the record's order.
enum ControlKind : int {
  ControlStatic = 0,
  ControlEdit,
  ControlListBox,
  ControlScrollBar,
  ControlButton,
  ControlTree,
  ControlList,
  ControlTabMenu,
};

void SetControlColours(int mode, const void* record);
// The colours of a kind: false while the host has set none.
bool ControlColours(int kind, COLORREF& background, COLORREF& foreground);
// A solid brush of the kind's background, owned by the library; null while
// no colours are set.
HBRUSH ControlBrush(int kind);
// Forgets the host's colours and the library's brushes.
void ClearControlColours();
// Answers a WM_CTLCOLOR* message for a window of the library: sets the text
// colour and background of the device context and gives the kind's brush;
// null (let the window procedure go on) while no colours are set.
HBRUSH ColourControl(UINT message, HDC dc);

}  // namespace quotecomm
