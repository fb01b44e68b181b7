// Fuzz target: a stored window layout of the main window as it is read back
// (the rows of the "layout" section), checked, and written again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "client/controls/DragMgr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  LayoutMap layout = ParseLayout(text);
  if (!layout.empty()) LayoutIsTree(layout, layout.begin()->first);
  LayoutPlacesPanel(layout);
  ParseLayout(FormatLayout(layout));
  ParseLayoutSide(text);
  return 0;
}
