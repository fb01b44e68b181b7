#pragma once
// Dialog templates built in code, in the binary layout CreateDialogIndirect
// reads: the framework's own dialogs (file, colour, font and print
// dialogs, property sheet frames) are laid out here in dialog units.
#include <afxwin.h>

#include <string>
#include <vector>

#include "platform/winstr.h"

namespace afxdlg {

class Template {
 public:
  // The dialog itself; the font is "MS Shell Dlg" 9 points (the suite's
  // fontconfig maps it onto the CJK dialog font).
  Template(LPCSTR caption, short cx, short cy,
           DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK) {
    word(LOWORD(style));
    word(HIWORD(style));
    word(0);
    word(0);
    countAt_ = w_.size();
    word(0);
    word(0);  // x
    word(0);  // y
    word((WORD)cx);
    word((WORD)cy);
    word(0);  // no menu
    word(0);  // standard class
    text(caption);
    word(9);
    text("MS Shell Dlg");
  }
  // One control of a predefined class (ordinal 0x80 button ... 0x85 combo
  // box) or of a named class.
  Template& item(WORD ordinalClass, LPCSTR cls, LPCSTR txt, WORD id, short x, short y, short cx, short cy, DWORD style,
                 DWORD ex = 0) {
    if (w_.size() % 2) word(0);  // items start on DWORD boundaries
    style |= WS_CHILD | WS_VISIBLE;
    word(LOWORD(style));
    word(HIWORD(style));
    word(LOWORD(ex));
    word(HIWORD(ex));
    word((WORD)x);
    word((WORD)y);
    word((WORD)cx);
    word((WORD)cy);
    word(id);
    if (ordinalClass) {
      word(0xFFFF);
      word(ordinalClass);
    } else {
      text(cls);
    }
    text(txt ? txt : "");
    word(0);  // no creation data
    w_[countAt_]++;
    return *this;
  }
  Template& button(LPCSTR t, WORD id, short x, short y, short cx, short cy, DWORD style = BS_PUSHBUTTON | WS_TABSTOP) {
    return item(0x80, nullptr, t, id, x, y, cx, cy, style);
  }
  Template& edit(WORD id, short x, short y, short cx, short cy, DWORD style = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP) {
    return item(0x81, nullptr, "", id, x, y, cx, cy, style);
  }
  Template& label(LPCSTR t, WORD id, short x, short y, short cx, short cy, DWORD style = SS_LEFT) {
    return item(0x82, nullptr, t, id, x, y, cx, cy, style);
  }
  Template& list(WORD id, short x, short y, short cx, short cy, DWORD style) {
    return item(0x83, nullptr, "", id, x, y, cx, cy, style | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY);
  }
  Template& combo(WORD id, short x, short y, short cx, short cy, DWORD style = CBS_DROPDOWNLIST) {
    return item(0x85, nullptr, "", id, x, y, cx, cy, style | WS_VSCROLL | WS_TABSTOP);
  }
  Template& custom(LPCSTR cls, LPCSTR t, WORD id, short x, short y, short cx, short cy, DWORD style) {
    return item(0, cls, t, id, x, y, cx, cy, style);
  }
  LPCDLGTEMPLATE get() {
    // kept DWORD aligned
    buf_.assign((const DWORD*)nullptr, (const DWORD*)nullptr);
    buf_.resize((w_.size() * 2 + 3) / 4);
    memcpy(buf_.data(), w_.data(), w_.size() * 2);
    return (LPCDLGTEMPLATE)buf_.data();
  }

 private:
  void word(WORD v) { w_.push_back(v); }
  void text(LPCSTR s) {
    for (char16_t c : platform::GbkToUtf16(s ? s : "")) w_.push_back((WORD)c);
    w_.push_back(0);
  }
  std::vector<WORD> w_;
  std::vector<DWORD> buf_;
  size_t countAt_ = 0;
};

}  // namespace afxdlg
