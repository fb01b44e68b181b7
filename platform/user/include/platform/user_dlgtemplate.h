#pragma once
// A dialog template built in memory, in the layout DialogBoxIndirectParam and
// CreateDialogIndirectParam read: the layer's own dialogs (message boxes, the
// toolbar's customize dialog) are laid out with it in dialog units.
#include <string>
#include <vector>

#include "platform/winstr.h"
#include "platform/winuser.h"

namespace platform {
namespace ui {

struct DialogTemplateBuilder {
  std::vector<BYTE> b;
  size_t countAt = 0;
  WORD count = 0;
  void w(WORD v) { b.push_back(v & 0xFF), b.push_back(v >> 8); }
  void d(DWORD v) { w(v & 0xFFFF), w(v >> 16); }
  // A GBK text, stored as UTF-16 with its terminating zero.
  void s(const std::string& gbk) {
    for (char16_t c : platform::GbkToUtf16(gbk)) w((WORD)c);
    w(0);
  }
  void align() {
    while (b.size() % 4) b.push_back(0);
  }
  // The dialog: no menu, the standard class, and the font `face` of `pt`
  // points (give `style` DS_SETFONT for the font to count).
  void begin(DWORD style, int x, int y, int cx, int cy, const std::string& title, int pt, const std::string& face) {
    d(style);
    d(0);
    countAt = b.size();
    w(0);
    w(x), w(y), w(cx), w(cy);
    w(0);
    w(0);
    s(title);
    w(pt);
    s(face);
  }
  // A visible child of a predefined class (`atom` 0x80 button ... 0x85 combo
  // box), without creation data.
  void item(DWORD style, int x, int y, int cx, int cy, WORD id, WORD atom, const std::string& text) {
    align();
    d(style | WS_CHILD | WS_VISIBLE);
    d(0);
    w(x), w(y), w(cx), w(cy);
    w(id);
    w(0xFFFF), w(atom);
    s(text);
    w(0);
    ++count;
    b[countAt] = count & 0xFF;
    b[countAt + 1] = count >> 8;
  }
};

}  // namespace ui
}  // namespace platform
